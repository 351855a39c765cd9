/*
 * test_race_strike.cpp: the elimination strike, the custom modes' fail
 * screen and the thunder clap, through a real race context on the test
 * disc.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/app_loop.h"
#include "platform/host/host.h"
#include "platform/video.h"
#include "tests/ui/ui_window.h"
#include "ui/ui.h"
#include "tests/race/context/race_context_start.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_sound.h"
#include "tools/fixture/fixture_strb_screens.h"

namespace {

/* The test disc with the licence result movie as the fail screen's
 * (null: no movie). */
struct FailDisc {
    RaceHooks hooks;
    RaceDisc disc;
    std::string path;
    explicit FailDisc(const char *answer, int frame = 3)
    {
        std::vector<FixtureLabel> labels = {{RACE_TEST_CAR, disc.car}};
        disc.extra.push_back({std::string(DB_SPEC_DEFAULT_ROOT) + "/GENERIC_CAR.idi", fixture_vxid(labels)});
        if (answer)
            disc.extra.push_back({"/menu/US/result_license.strb", fixture_strb_answer_movie(answer, frame)});
        path = disc.write();
    }
};

/* A race of `opponents` + 1 cars with elimination armed, past its start
 * countdown. */
void start_elimination(RaceContext *c, int opponents, int thunder)
{
    std::string msg;
    ASSERT_EQ(start_arcade(c, opponents, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c), 1);
    race_arm_custom_mode(c, 1, thunder);
    for (int i = 0; i < 1200 && race_session_start_countdown(race_session_of(c), 0) > 0; i++)
        race_step(c, 1.0 / 60.0);
    race_step(c, 1.0 / 60.0);
}

std::string stderr_of(const std::function<void()> &run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

bool has(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

} // namespace

TEST(RaceStrike, TheFailTimeTextKeepsItsTwoPatternsAndThePlaceholder)
{
    struct Case {
        uint32_t ms;
        const char *text;
    } cases[] = {
        {3723456u, "1:02'03.456"},
        {83456u, "1'23.456"},
        {0u, "0'00.000"},
        {3600000u, "1:00'00.000"},
        {359999998u, "99:59'59.998"},
        {359999999u, "\x7f\x7f'\x7f\x7f.\x7f\x7f\x7f"},
    };
    for (const Case &k : cases) {
        char text[24];
        race_fail_time_text(k.ms, text, sizeof text);
        EXPECT_STREQ(text, k.text) << k.ms;
    }
    char small[4];
    race_fail_time_text(83456u, small, sizeof small);
    EXPECT_STREQ(small, "1'2") << "cut to the buffer";
}

/* A forced strike in the racing state: capped frames, the race ended at
 * 2 s in any case, the effect on to 4.1 s also outside the race. */
TEST(RaceStrike, TheThunderStrikeEndsTheRaceAtTwoSecondsOfCappedFrames)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    race_strike_reset();
    start_elimination(c.c, 3, 1);
    std::string out = stderr_of([&] { EXPECT_EQ(race_test_strike_key(c.c), 1); });
    EXPECT_TRUE(has(out, "custom modes: strike test (L) serial=")) << out;
    int32_t state = APP_LOOP_MENU, a = 7, b = 7;
    custom_run_strike(c.c, nullptr, 1.0f / 60.0f, &state, &a, &b);
    EXPECT_EQ(race_strike_seconds(), -1.0f) << "outside the racing state the strike waits";
    state = APP_LOOP_RACING;
    out = stderr_of([&] { custom_run_strike(c.c, nullptr, 1.0f, &state, &a, &b); });
    EXPECT_TRUE(has(out, "custom modes: strike serial=")) << out;
    EXPECT_TRUE(has(out, " start\n")) << out;
    EXPECT_FLOAT_EQ(race_strike_seconds(), 0.05f) << "a frame of 1 s counts 0.05 s";
    int frames = 1;
    while (state == APP_LOOP_RACING && frames < 100) {
        custom_run_strike(c.c, nullptr, 1.0f, &state, &a, &b);
        frames++;
    }
    EXPECT_EQ(frames, 40) << "2 s in frames of 0.05 s";
    EXPECT_EQ(state, APP_LOOP_MENU);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, -1);
    EXPECT_FALSE((race_session_of(c.c) != nullptr)) << "the race ended";
    out = stderr_of([&] {
        while (race_strike_seconds() >= 0.0f && frames < 200) {
            custom_run_strike(c.c, nullptr, 1.0f / 30.0f, &state, &a, &b);
            frames++;
        }
    });
    EXPECT_TRUE(has(out, " menu\n")) << out;
    EXPECT_FALSE(has(out, " black\n")) << "the race had already ended";
    EXPECT_EQ(frames, 40 + 63) << "from 2.0 s to 4.1 s in frames of 1/30 s";
}

TEST(RaceStrike, AStrikeWithoutThunderCutsTheRaceAtOnce)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    race_strike_reset();
    start_elimination(c.c, 3, 0);
    ASSERT_EQ(race_test_strike_key(c.c), 1);
    int32_t state = APP_LOOP_RACING, a = 7, b = 7;
    std::string out = stderr_of([&] { custom_run_strike(c.c, nullptr, 0.016f, &state, &a, &b); });
    EXPECT_TRUE(has(out, " cut\n")) << out;
    EXPECT_EQ(state, APP_LOOP_MENU);
    EXPECT_EQ(race_strike_seconds(), -1.0f);
    EXPECT_FALSE((race_session_of(c.c) != nullptr));
}

TEST(RaceStrike, TheTestKeysAreRefusedWithoutEliminationOrInTheCountdown)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    EXPECT_EQ(race_test_strike_key(c.c), 0) << "no race";
    start_race(c);
    std::string out = stderr_of([&] {
        EXPECT_EQ(race_test_strike_key(c.c), 0);
        EXPECT_EQ(race_test_fail_key(c.c), 0);
    });
    EXPECT_TRUE(has(out, "custom modes: strike test (L) refused, elimination off\n")) << out;
    EXPECT_TRUE(has(out, "custom modes: fail test (K) refused, elimination off\n")) << out;
    race_arm_custom_mode(c.c, 1, 1);
    out = stderr_of([&] {
        EXPECT_EQ(race_test_strike_key(c.c), 0);
        EXPECT_EQ(race_test_fail_key(c.c), 0);
    });
    EXPECT_TRUE(has(out, "custom modes: strike test (L) refused, countdown=")) << out;
    EXPECT_TRUE(has(out, "custom modes: fail test (K) refused, countdown=")) << out;
}

/* K fails the player; the next step opens the fail screen, whose movie
 * answers; RETRY prepares the same race again with elimination armed. */
TEST(RaceStrike, TheFailScreenAnswersAndRetriesTheSameRace)
{
    struct Case {
        const char *answer;
        int retry;
    } cases[] = {{"retry", 1}, {"exit", 0}};
    for (const Case &k : cases) {
        FailDisc disc(k.answer);
        RaceContextPtr c(disc.path);
        start_elimination(c.c, 3, 1);
        char msg[256];
        EXPECT_EQ(race_retry_failed_custom(c.c, msg, sizeof msg), 0);
        EXPECT_STREQ(msg, "no failed custom race");
        std::string out = stderr_of([&] {
            EXPECT_GT(race_test_fail_key(c.c), 0);
            race_step(c.c, 1.0 / 60.0);
        });
        EXPECT_TRUE(has(out, "custom modes: fail test (K) running=4\n")) << out;
        EXPECT_TRUE(has(out, "custom modes: fail screen open state=0 time=")) << out;
        ASSERT_EQ(race_has_fail_screen(c.c), 1) << k.answer;
        EXPECT_EQ(race_fail_screen_answered(c.c), 0);
        out = stderr_of([&] {
            for (int i = 0; i < 10; i++)
                race_step(c.c, 1.0 / 60.0);
        });
        std::string button = std::string("custom modes: fail screen button ") + (k.retry ? "RETRY" : "EXIT");
        EXPECT_TRUE(has(out, button)) << out;
        EXPECT_EQ(race_fail_screen_answered(c.c), 1);
        EXPECT_EQ(race_fail_screen_retry(c.c), k.retry);
        int retry = -1;
        EXPECT_EQ(race_fail_screen_take_answer(c.c, &retry), 1);
        EXPECT_EQ(retry, k.retry);
        EXPECT_EQ(race_fail_screen_take_answer(c.c, &retry), 0) << "reported once";
        if (!k.retry)
            continue;
        out = stderr_of([&] { EXPECT_EQ(race_retry_failed_custom(c.c, msg, sizeof msg), 1) << msg; });
        EXPECT_TRUE(has(out, "custom modes: fail retry race start course=" RACE_TEST_COURSE " field=4\n")) << out;
        EXPECT_EQ(race_has_fail_screen(c.c), 0) << "the preparation freed it";
        ASSERT_EQ(race_load_scene(c.c), 1);
        for (int i = 0; i < 1200 && race_session_start_countdown(race_session_of(c.c), 0) > 0; i++)
            race_step(c.c, 1.0 / 60.0);
        race_step(c.c, 1.0 / 60.0);
        EXPECT_GT(race_test_fail_key(c.c), 0) << "elimination is armed again";
    }
}

TEST(RaceStrike, WithoutTheMovieTheRaceGoesOnAndTheTestKeyWaitsForAScreen)
{
    FailDisc disc(nullptr);
    RaceContextPtr c(disc.path);
    start_elimination(c.c, 3, 1);
    std::string out = stderr_of([&] {
        EXPECT_GT(race_test_fail_key(c.c), 0);
        race_step(c.c, 1.0 / 60.0);
    });
    EXPECT_TRUE(has(out, "custom modes: fail screen unavailable\n")) << out;
    EXPECT_EQ(race_has_fail_screen(c.c), 0);
    EXPECT_TRUE((race_session_of(c.c) != nullptr));
    EXPECT_EQ(race_fail_screen_key(c.c, SDLK_RETURN), 0);
}

/* KIVO_FAIL_TEST_KEY presses once when due; malformed values do nothing. */
TEST(RaceStrike, TheFailTestKeyPressesOnceWhenDue)
{
    struct Case {
        const char *value;
        const char *line;
    } cases[] = {
        {"0:13", "custom modes: fail screen key 13\n"},
        {"0:27", "custom modes: fail screen key 27\n"},
        {"0:12", nullptr},
        {"x:13", nullptr},
    };
    for (const Case &k : cases) {
        EnvSwitch key("KIVO_FAIL_TEST_KEY", k.value);
        FailDisc disc("retry", 30000);
        RaceContextPtr c(disc.path);
        start_elimination(c.c, 3, 1);
        ASSERT_GT(race_test_fail_key(c.c), 0);
        std::string out = stderr_of([&] {
            for (int i = 0; i < 4; i++)
                race_step(c.c, 1.0 / 60.0);
        });
        ASSERT_EQ(race_has_fail_screen(c.c), 1);
        const char *line = "custom modes: fail screen key ";
        size_t first = out.find(line);
        if (k.line) {
            EXPECT_TRUE(has(out, k.line)) << k.value << ": " << out;
            EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "once";
        } else {
            EXPECT_EQ(first, std::string::npos) << k.value << ": " << out;
        }
        EXPECT_EQ(race_fail_screen_key(c.c, SDLK_ESCAPE), 1);
        EXPECT_EQ(race_fail_screen_key(c.c, SDLK_a), 0) << "not a fail screen key";
    }
}

/* The clap of a serial: byte-identical each time, its peak at 0.708 of
 * full scale, another serial another clap. */
TEST(RaceThunder, TheSynthesisIsDeterministicWithItsPeak)
{
    const int32_t frames = 249600;
    std::vector<int16_t> a((size_t)frames * 2), b((size_t)frames * 2), other((size_t)frames * 2);
    race_thunder_synthesize(7, a.data(), frames);
    race_thunder_synthesize(7, b.data(), frames);
    race_thunder_synthesize(8, other.data(), frames);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    int peak = 0;
    double early = 0, late = 0;
    for (size_t i = 0; i < a.size(); i++) {
        peak = std::max(peak, std::abs((int)a[i]));
        (i < 2 * 48000 ? early : late) += std::abs((int)a[i]);
    }
    EXPECT_NEAR(peak, 23197, 1);
    EXPECT_GT(early, 0.0);
    EXPECT_GT(late, 0.0) << "the later strikes sound after the first second";
    /* the serial whose main state starts at 0 takes the fixed states */
    uint32_t zero = 0x74597A89u; /* 0x9E3779B9 times the inverse of 0x9E3779B1 */
    ASSERT_EQ(zero * 0x9E3779B1u ^ 0x9E3779B9u, 0u);
    race_thunder_synthesize(zero, other.data(), frames);
    peak = 0;
    for (int16_t v : other)
        peak = std::max(peak, std::abs((int)v));
    EXPECT_NEAR(peak, 23197, 1);
}

namespace {

/* 22.05 kHz mono 8-bit PCM of `samples` frames, its data chunk claiming
 * `claimed` bytes. */
std::vector<uint8_t> wav_8bit(uint32_t samples, uint32_t claimed)
{
    auto u32 = [](std::vector<uint8_t> &v, uint32_t x) {
        for (int i = 0; i < 4; i++)
            v.push_back((uint8_t)(x >> (8 * i)));
    };
    auto u16 = [](std::vector<uint8_t> &v, uint16_t x) {
        v.push_back((uint8_t)x);
        v.push_back((uint8_t)(x >> 8));
    };
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    u32(v, 36 + claimed);
    for (char ch : std::string("WAVEfmt "))
        v.push_back((uint8_t)ch);
    u32(v, 16);
    u16(v, 1);
    u16(v, 1);
    u32(v, 22050);
    u32(v, 22050);
    u16(v, 1);
    u16(v, 8);
    for (char ch : std::string("data"))
        v.push_back((uint8_t)ch);
    u32(v, claimed);
    for (uint32_t i = 0; i < samples; i++)
        v.push_back((uint8_t)(128 + 100 * std::sin(i * 0.05)));
    return v;
}

struct UserRoot {
    FixtureTempDir dir;
    std::string custom;
    UserRoot()
    {
        fixture_set_env("XDG_DATA_HOME", dir.file("data").c_str());
        fixture_set_env("APPDATA", dir.file("data").c_str());
        char root[1024];
        if (plat_user_root_env(root, sizeof root))
            custom = std::string(root) + "custom/";
        plat_make_folders(custom.c_str());
    }
    ~UserRoot()
    {
        fixture_set_env("XDG_DATA_HOME", nullptr);
        fixture_set_env("APPDATA", nullptr);
    }
    void put(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        FILE *f = fopen((custom + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
};

} // namespace

TEST(RaceThunder, TheUsersWavPlaysAndBadFilesFallBackToTheSynthesis)
{
    UserRoot root;
    ASSERT_FALSE(root.custom.empty());
    std::string out = stderr_of([] { race_play_thunder(nullptr, 3); });
    EXPECT_TRUE(has(out, "custom modes: thunder source=synth frames=249600 played=")) << out;
    EXPECT_TRUE(has(out, "custom modes: thunder layers=4 frames=249600 peak=0.708 seed=")) << out;
    EXPECT_FALSE(has(out, "thunder take")) << out;

    root.put("thunder.wav", wav_8bit(22050, 22050));
    for (uint32_t serial = 1; serial <= 3; serial++) {
        out = stderr_of([&] { race_play_thunder(nullptr, serial); });
        EXPECT_TRUE(has(out, "custom modes: thunder take " + root.custom + "thunder.wav\n")) << out;
        EXPECT_TRUE(has(out, "custom modes: thunder source=wav frames=48000 played=")) << out;
        EXPECT_TRUE(has(out, " seed=" + std::to_string(serial) + "\n")) << out;
    }
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"empty", {}},
        {"not a wav", std::vector<uint8_t>(200, 'x')},
    };
    for (const Case &k : bad) {
        root.put("thunder.wav", k.bytes);
        out = stderr_of([] { race_play_thunder(nullptr, 9); });
        EXPECT_TRUE(has(out, "thunder take ")) << k.what;
        EXPECT_FALSE(has(out, "source=wav")) << k.what << ": " << out;
        EXPECT_TRUE(has(out, "source=synth") || has(out, "thunder convert")) << k.what << ": " << out;
    }
    /* a wav without samples plays nothing; SDL's loader keeps what a
     * truncated file holds */
    root.put("thunder.wav", wav_8bit(0, 0));
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "custom modes: thunder source=wav frames=0 played=0 seed=9\n")) << out;
    root.put("thunder.wav", wav_8bit(1000, 220500));
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "custom modes: thunder source=wav frames=2176 played=")) << out;
    /* a sound longer than a one-shot can hold is refused before its
     * conversion; a file too large is not read */
    std::vector<uint8_t> slow = wav_8bit(2000, 2000);
    slow[24] = 1, slow[25] = slow[26] = slow[27] = 0; /* 1 frame a second */
    root.put("thunder.wav", slow);
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "custom modes: thunder convert failed: the sound is too long\n")) << out;
    EXPECT_FALSE(has(out, "source=")) << out;
    root.put("thunder.wav", wav_8bit(1000, 1000));
    ASSERT_EQ(fixture_grow_sparse(root.custom + "thunder.wav", 40u << 20), 1);
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "source=synth")) << out;
    /* another format converts too */
    std::vector<int16_t> stereo(2 * 44100, 1000);
    ASSERT_TRUE(fixture_wav_write(root.custom + "thunder.wav", stereo.data(), 44100, 2, 44100));
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "custom modes: thunder source=wav frames=48000 played=")) << out;
}

/* The fail screen over the last race picture: the picture grabbed, the
 * screen covered in black and the movie's panel drawn over it. */
TEST(RaceStrike, TheFailScreenCoversTheRaceWithItsMovie)
{
    ASSERT_EQ(ui_test_window_open(), 0);
    ui_use_strb_video();
    {
        FailDisc disc("retry", 30000);
        RaceContextPtr c(disc.path);
        start_elimination(c.c, 3, 1);
        ASSERT_GT(race_test_fail_key(c.c), 0);
        testing::internal::CaptureStderr();
        race_step(c.c, 1.0 / 60.0);
        race_step(c.c, 1.0 / 60.0);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(race_has_fail_screen(c.c), 1);
        video_begin_frame();
        video_set_virtual_screen(640.0f, 448.0f);
        static const uint8_t red[4] = {200, 30, 30, 255};
        video_draw_quad(nullptr, 0.0f, 0.0f, 640.0f, 448.0f, 0.0f, 0.0f, 1.0f, 1.0f, red);
        video_flush_quads();
        race_draw_fail_screen(c.c);
        video_flush_quads();
        int w = 0, h = 0;
        uint8_t *pixels = video_read_frame(&w, &h);
        video_end_frame();
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        const struct {
            int x, y;
            int rgb[3];
            const char *what;
        } where[] = {{320, 240, {40, 40, 40}, "the movie's panel"},
                     {130, 150, {40, 40, 40}, "the panel's top left"},
                     {30, 30, {0, 0, 0}, "black over the race"},
                     {600, 460, {0, 0, 0}, "black below the race"}};
        for (const auto &k : where) {
            const uint8_t *p = &pixels[((size_t)k.y * 640 + (size_t)k.x) * 4];
            for (int ch = 0; ch < 3; ch++)
                EXPECT_NEAR(p[ch], k.rgb[ch], 2) << k.what << " channel " << ch << ": " << (int)p[ch];
        }
        free(pixels);
    }
    ui_test_window_close();
}
