/*
 * test_race_strike.cpp: the elimination strike, the custom modes' fail
 * screen and the thunder clap, through a real race context on the test
 * disc.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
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
    // frame is the movie frame at which the answer comes. Tests that need the screen to stay open
    // pass 30000, far beyond the steps they run.
    explicit FailDisc(const char *answer, int frame = 3)
    {
        // This table gives the test car's name its code on the disc. It and the movie must be in
        // extra before write() puts the disc on file, or the race would not find them.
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
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
    // checks must catch a race that did not start.
    std::string msg;
    ASSERT_EQ(start_arcade(c, opponents, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c), 1);
    race_arm_custom_mode(c, 1, thunder);
    // The bound of 1200 steps is 20 s of race time, so a countdown that never ends fails the later
    // checks instead of hanging the test.
    for (int i = 0; i < 1200 && race_session_start_countdown(race_session_of(c), 0) > 0; i++)
        race_step(c, 1.0 / 60.0);
    race_step(c, 1.0 / 60.0);
}

std::string stderr_of(const std::function<void()> &run)
{
    // gtest allows one stderr capture at a time, so run must not start another, for example by
    // calling stderr_of itself.
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

bool has(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

} // namespace

TEST(RaceStrike, TheFailTimeTextKeepsItsTwoPatternsAndThePlaceholder)
{
    // 3723456 ms is 1 h, 2 min and 3.456 s. From 3600000 ms the pattern with hours applies, and
    // below it the minutes lead without a zero in front. The placeholder begins at 359999999 ms,
    // one millisecond short of 100 hours.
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
    // Four bytes hold three characters and the ending zero.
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
    // The strike's clock belongs to no context, as race_strike_seconds() takes none, so a strike
    // left by an earlier test has to be cleared first.
    race_strike_reset();
    start_elimination(c.c, 3, 1);
    // The key merely asks for the strike; its clock starts at the first custom_run_strike call in
    // the racing state.
    std::string out = stderr_of([&] { EXPECT_EQ(race_test_strike_key(c.c), 1); });
    EXPECT_TRUE(has(out, "custom modes: strike test (L) serial=")) << out;
    // a and b start at 7 so that the 0 and -1 written when the race ends can be told from values
    // never touched.
    int32_t state = APP_LOOP_MENU, a = 7, b = 7;
    custom_run_strike(c.c, nullptr, 1.0f / 60.0f, &state, &a, &b);
    EXPECT_EQ(race_strike_seconds(), -1.0f) << "outside the racing state the strike waits";
    state = APP_LOOP_RACING;
    out = stderr_of([&] { custom_run_strike(c.c, nullptr, 1.0f, &state, &a, &b); });
    EXPECT_TRUE(has(out, "custom modes: strike serial=")) << out;
    EXPECT_TRUE(has(out, " start\n")) << out;
    EXPECT_FLOAT_EQ(race_strike_seconds(), 0.05f) << "a frame of 1 s counts 0.05 s";
    // The frame that started the strike has already counted 0.05 s, so the count begins at 1. The
    // limit of 100 stops the loop if the state never changes.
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
    // The effect needs calls after the race is gone. Frames of 1/30 s lie under the 0.05 s cap and
    // count in full, so the remaining 2.1 s take 2.1 x 30 = 63 of them, after which the clock
    // reads -1.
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
    // One frame is enough here: with no effect to play, the clock never starts and the state
    // changes in the same call.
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
    // This race is started without arming elimination. Its countdown has not run out either, so
    // the refusal below shows that elimination is checked first.
    start_race(c);
    std::string out = stderr_of([&] {
        EXPECT_EQ(race_test_strike_key(c.c), 0);
        EXPECT_EQ(race_test_fail_key(c.c), 0);
    });
    EXPECT_TRUE(has(out, "custom modes: strike test (L) refused, elimination off\n")) << out;
    EXPECT_TRUE(has(out, "custom modes: fail test (K) refused, elimination off\n")) << out;
    // No step runs between arming and the keys, so the countdown is now the one reason left to
    // refuse.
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
        // Before a failure there is nothing to retry, and the call returns 0 with the reason in
        // msg.
        EXPECT_EQ(race_retry_failed_custom(c.c, msg, sizeof msg), 0);
        EXPECT_STREQ(msg, "no failed custom race");
        std::string out = stderr_of([&] {
            // The key marks the player as failed, and the step after it opens the screen. The 4
            // running cars are the player and three opponents.
            EXPECT_GT(race_test_fail_key(c.c), 0);
            race_step(c.c, 1.0 / 60.0);
        });
        EXPECT_TRUE(has(out, "custom modes: fail test (K) running=4\n")) << out;
        EXPECT_TRUE(has(out, "custom modes: fail screen open state=0 time=")) << out;
        ASSERT_EQ(race_has_fail_screen(c.c), 1) << k.answer;
        // The screen has just opened and its movie has not yet reached frame 3, where it answers.
        EXPECT_EQ(race_fail_screen_answered(c.c), 0);
        // Ten steps carry the movie past its answer frame.
        out = stderr_of([&] {
            for (int i = 0; i < 10; i++)
                race_step(c.c, 1.0 / 60.0);
        });
        std::string button = std::string("custom modes: fail screen button ") + (k.retry ? "RETRY" : "EXIT");
        EXPECT_TRUE(has(out, button)) << out;
        EXPECT_EQ(race_fail_screen_answered(c.c), 1);
        EXPECT_EQ(race_fail_screen_retry(c.c), k.retry);
        int retry = -1;
        // Taking the answer uses it up, so a caller polling once per frame acts on it a single
        // time. The two queries above leave it in place.
        EXPECT_EQ(race_fail_screen_take_answer(c.c, &retry), 1);
        EXPECT_EQ(retry, k.retry);
        EXPECT_EQ(race_fail_screen_take_answer(c.c, &retry), 0) << "reported once";
        if (!k.retry)
            continue;
        // The retry starts the same course and field of 4 again, but the scene is not loaded yet;
        // the caller has to do that, as after a first start.
        out = stderr_of([&] { EXPECT_EQ(race_retry_failed_custom(c.c, msg, sizeof msg), 1) << msg; });
        EXPECT_TRUE(has(out, "custom modes: fail retry race start course=" RACE_TEST_COURSE " field=4\n")) << out;
        EXPECT_EQ(race_has_fail_screen(c.c), 0) << "the preparation freed it";
        ASSERT_EQ(race_load_scene(c.c), 1);
        for (int i = 0; i < 1200 && race_session_start_countdown(race_session_of(c.c), 0) > 0; i++)
            race_step(c.c, 1.0 / 60.0);
        race_step(c.c, 1.0 / 60.0);
        // Nothing in this test arms the mode a second time. The key would return 0 with
        // elimination off, so a positive result shows that the retry armed it.
        EXPECT_GT(race_test_fail_key(c.c), 0) << "elimination is armed again";
    }
}

TEST(RaceStrike, WithoutTheMovieTheRaceGoesOnAndTheTestKeyWaitsForAScreen)
{
    FailDisc disc(nullptr);
    RaceContextPtr c(disc.path);
    start_elimination(c.c, 3, 1);
    std::string out = stderr_of([&] {
        // The key still works without a movie; it is the opening of the screen in the next step
        // that fails, and the session stays alive.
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
    // The value is a delay and a key code, and a delay of 0 is due at once. 13 is SDL's Return and
    // 27 its Escape; 12 is neither, and x is no number.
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
        // The movie must not answer by itself during the four steps, or the screen would close to
        // keys for another reason.
        FailDisc disc("retry", 30000);
        RaceContextPtr c(disc.path);
        start_elimination(c.c, 3, 1);
        ASSERT_GT(race_test_fail_key(c.c), 0);
        std::string out = stderr_of([&] {
            for (int i = 0; i < 4; i++)
                race_step(c.c, 1.0 / 60.0);
        });
        ASSERT_EQ(race_has_fail_screen(c.c), 1);
        // The text stops before the key code, so a press of a wrong key would be found too.
        const char *line = "custom modes: fail screen key ";
        size_t first = out.find(line);
        if (k.line) {
            EXPECT_TRUE(has(out, k.line)) << k.value << ": " << out;
            // The search goes on just behind the first match, so a second press in the later steps
            // would be caught.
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
    // At 48000 frames a second this is 5.2 s. The buffers hold twice as many samples because left
    // and right alternate.
    const int32_t frames = 249600;
    std::vector<int16_t> a((size_t)frames * 2), b((size_t)frames * 2), other((size_t)frames * 2);
    race_thunder_synthesize(7, a.data(), frames);
    race_thunder_synthesize(7, b.data(), frames);
    race_thunder_synthesize(8, other.data(), frames);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    int peak = 0;
    // The sums split at sample 96000, which is one second of two channels.
    double early = 0, late = 0;
    for (size_t i = 0; i < a.size(); i++) {
        peak = std::max(peak, std::abs((int)a[i]));
        (i < 2 * 48000 ? early : late) += std::abs((int)a[i]);
    }
    // 23197 / 32767 is 0.708. One step either way is allowed for rounding.
    EXPECT_NEAR(peak, 23197, 1);
    EXPECT_GT(early, 0.0);
    EXPECT_GT(late, 0.0) << "the later strikes sound after the first second";
    /* the serial whose main state starts at 0 takes the fixed states */
    uint32_t zero = 0x74597A89u; /* 0x9E3779B9 times the inverse of 0x9E3779B1 */
    // Multiplication binds before the exclusive or and wraps at 32 bits, so this checks that the
    // serial really brings the main state to 0.
    ASSERT_EQ(zero * 0x9E3779B1u ^ 0x9E3779B9u, 0u);
    race_thunder_synthesize(zero, other.data(), frames);
    peak = 0;
    for (int16_t v : other)
        peak = std::max(peak, std::abs((int)v));
    EXPECT_NEAR(peak, 23197, 1);
}

namespace {

uint32_t reference_xorshift(uint32_t *x)
{
    *x ^= *x << 13;
    *x ^= *x >> 17;
    *x ^= *x << 5;
    // Shifts and exclusive ors turn 0 into 0, so a state of 0 would give the same number for ever.
    if (*x == 0)
        *x = 0x6D2B79F5u;
    return *x;
}

/* The clap as the formulas give it, with exp and sin for every frame. */
std::vector<int16_t> reference_clap(uint32_t serial, int32_t frames)
{
    // s0 draws the three strikes' parameters, while the two entries of state feed the noise of the
    // left and right channels separately.
    uint32_t m = serial * 0x9E3779B1u, s0 = m ^ 0x9E3779B9u;
    uint32_t state[2] = {m ^ 0x3B26900Au, m ^ 0xFDEF4C2Cu};
    if (!state[0])
        state[0] = 0x1234567u;
    if (!state[1])
        state[1] = 0x7654321u;
    // This comes after the two checks above because it replaces all three states, whatever those
    // checks chose.
    if (!s0) {
        s0 = 0x6D2B79F5u;
        state[0] = 0xC83A9046u;
        state[1] = 0x0EF34C60u;
    }
    const double pi2 = 2.0 * M_PI, weight[3] = {0.6, 0.46, 0.32}, offset[3] = {1.7, 2.6, 3.5};
    double onset[3], attack[3], decay[3], omega[3], phase[2][3];
    for (int k = 0; k < 3; k++) {
        // The upper 24 bits divided by 2^24 give u from 0 up to but not including 1. One draw per
        // strike sets its onset, attack, decay, pitch and phase together.
        double u = (double)(reference_xorshift(&s0) >> 8) / 16777216.0;
        // The onsets build on each other: with u at 0.5 throughout they fall at 0.34, 0.99 and
        // 1.74 s. The loop must therefore run in order.
        onset[k] = k == 0 ? 0.3 + 0.08 * u : onset[k - 1] + (k == 1 ? 0.5 : 0.6) + 0.3 * u;
        attack[k] = 0.1 + 0.04 * k + 0.03 * u;
        decay[k] = 0.65 + 0.3 * k + 0.15 * u;
        omega[k] = pi2 * (34.0 + 4.0 * k + 5.0 * u);
        phase[0][k] = pi2 * u;
        phase[1][k] = pi2 * u + offset[k];
    }
    // These are the decay factors of two one-pole low-pass filters. Per frame the first moves
    // about 3.2 % of the way to its input and the second about 0.9 %, so the second keeps only the
    // deeper rumble.
    const double c1 = exp(-0.03272492), c2 = exp(-0.00916298);
    double low1[2] = {0, 0}, low2[2] = {0, 0}, previous[2] = {0, 0}, peak = 0;
    std::vector<double> mix((size_t)frames * 2);
    for (int32_t n = 0; n < frames; n++) {
        double t = n / 48000.0, body = 0, crack = 0, e[3];
        for (int k = 0; k < 3; k++) {
            double since = t - onset[k];
            // Before its onset a strike is silent; after it, the first factor lets it swell and
            // the second lets it die away.
            e[k] = since > 0 ? (1 - exp(-since / attack[k])) * exp(-since / decay[k]) : 0;
            body += weight[k] * e[k];
            // The extra 0.07 s decay confines the crack to the moments just after each onset.
            crack += (since > 0 ? exp(-since / 0.07) : 0) * weight[k] * e[k];
        }
        // The transient starts at t = 0, before the first onset at 0.3 s or later, so the clap is
        // heard from its first frame.
        double transient = 0.15 * exp(-t / 0.022) + 0.55 * (1 - exp(-t / 0.006)) * exp(-t / 0.18);
        for (int c = 0; c < 2; c++) {
            // Dividing 24 bits by 2^23 and taking off 1 gives noise from -1 up to but not
            // including 1.
            double w = (double)(reference_xorshift(&state[c]) >> 8) / 8388608.0 - 1;
            low1[c] += (w - low1[c]) * (1 - c1);
            // What the low-pass filter leaves out is the high part of the noise, so low1 has to be
            // updated first.
            double high = w - low1[c];
            low2[c] += (w - low2[c]) * (1 - c2);
            double tone = 0;
            for (int k = 0; k < 3; k++) {
                double p = phase[c][k], x = omega[k] * t;
                if (e[k] > 0)
                    tone += (0.55 * sin(1.5 * x + 0.7 * p) + sin(x + p) + 0.3 * sin(2.1 * x + 1.3 * p)) * e[k] * weight[k];
            }
            double sample = (0.85 * tone + 3.2 * low2[c]) * body + 0.35 * high * crack + transient * high;
            // The output is smoothed with the sample before it. previous keeps the raw sample, not
            // the smoothed one, and is replaced only after it has been used.
            mix[2 * (size_t)n + c] = 0.82 * sample + 0.18 * previous[c];
            previous[c] = sample;
            // One peak serves both channels, so the scaling keeps their balance. It is known only
            // after the last frame, which is why the rounding is a second pass.
            peak = std::max(peak, std::fabs(mix[2 * (size_t)n + c]));
        }
    }
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); i++)
        out[i] = (int16_t)std::lround(std::clamp(mix[i] * 23197.262 / peak, -32768.0, 32767.0));
    return out;
}

} // namespace

/* The fast synthesis against the formulas computed directly: a serial
 * with the usual states and the one whose main state starts at 0. */
TEST(RaceThunder, TheSynthesisFollowsTheFormulas)
{
    const int32_t frames = 249600;
    for (uint32_t serial : {3u, 0x74597A89u}) {
        std::vector<int16_t> fast((size_t)frames * 2);
        race_thunder_synthesize(serial, fast.data(), frames);
        std::vector<int16_t> want = reference_clap(serial, frames);
        int worst = 0;
        size_t differ = 0;
        for (size_t i = 0; i < want.size(); i++) {
            // Both samples are widened to int before the subtraction, so even opposite extremes do
            // not overflow.
            int d = std::abs(fast[i] - want[i]);
            worst = std::max(worst, d);
            differ += d != 0;
        }
        EXPECT_LE(worst, 1) << serial;
        // There are 499200 samples and the division gives 499, so at most 498 may differ.
        EXPECT_LT(differ, want.size() / 1000) << serial << ": samples off by one";
    }
}

namespace {

/* 22.05 kHz mono 8-bit PCM of `samples` frames, its data chunk claiming
 * `claimed` bytes. */
std::vector<uint8_t> wav_8bit(uint32_t samples, uint32_t claimed)
{
    // The bytes are written lowest first, as WAV requires, whatever the byte order of the machine.
    auto u32 = [](std::vector<uint8_t> &v, uint32_t x) {
        for (int i = 0; i < 4; i++)
            v.push_back((uint8_t)(x >> (8 * i)));
    };
    auto u16 = [](std::vector<uint8_t> &v, uint16_t x) {
        v.push_back((uint8_t)x);
        v.push_back((uint8_t)(x >> 8));
    };
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 bytes: of the 44-byte header 36 remain, plus the data.
    u32(v, 36 + claimed);
    for (char ch : std::string("WAVEfmt "))
        v.push_back((uint8_t)ch);
    u32(v, 16);
    // The fields are format 1 (PCM), one channel, 22050 samples and 22050 bytes a second, 1 byte a
    // frame and 8 bits a sample.
    u16(v, 1);
    u16(v, 1);
    u32(v, 22050);
    u32(v, 22050);
    u16(v, 1);
    u16(v, 8);
    for (char ch : std::string("data"))
        v.push_back((uint8_t)ch);
    u32(v, claimed);
    // 8-bit WAV samples are unsigned with silence at 128, so the tone runs between 28 and 228.
    for (uint32_t i = 0; i < samples; i++)
        v.push_back((uint8_t)(128 + 100 * std::sin(i * 0.05)));
    return v;
}

struct UserRoot {
    FixtureTempDir dir;
    std::string custom;
    UserRoot()
    {
        // Both variables are set so that the user folder lies in the temporary directory on Linux
        // and on Windows alike, and the tester's own files are not touched.
        fixture_set_env("XDG_DATA_HOME", dir.file("data").c_str());
        fixture_set_env("APPDATA", dir.file("data").c_str());
        char root[1024];
        // If no user root is found, custom stays empty, which the test checks before it writes a
        // file.
        if (plat_user_root_env(root, sizeof root))
            custom = std::string(root) + "custom/";
        plat_make_folders(custom.c_str());
    }
    ~UserRoot()
    {
        // The body of the destructor runs before dir is destroyed, so the variables are cleared
        // while the folder they name still exists.
        fixture_set_env("XDG_DATA_HOME", nullptr);
        fixture_set_env("APPDATA", nullptr);
    }
    void put(const std::string &name, const std::vector<uint8_t> &bytes) const
    {
        // Opening with "wb" empties the file, so each put replaces the sound of the case before.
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

    // 22050 samples at 22050 Hz last one second, which becomes 48000 frames at the output rate.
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
        // The take line is logged before the file is decoded, so it appears for bad files as well
        // and does not mean that the file was played.
        EXPECT_TRUE(has(out, "thunder take ")) << k.what;
        EXPECT_FALSE(has(out, "source=wav")) << k.what << ": " << out;
        EXPECT_TRUE(has(out, "source=synth") || has(out, "thunder convert")) << k.what << ": " << out;
    }
    /* a wav without samples plays nothing; SDL's loader keeps what a
     * truncated file holds */
    root.put("thunder.wav", wav_8bit(0, 0));
    // An empty but valid file counts as the user's choice: it gives silence, not the synthesis.
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "custom modes: thunder source=wav frames=0 played=0 seed=9\n")) << out;
    // Only the 1000 samples present count, not the 220500 claimed: 1000 x 48000 / 22050 = 2176.9,
    // cut to 2176.
    root.put("thunder.wav", wav_8bit(1000, 220500));
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "custom modes: thunder source=wav frames=2176 played=")) << out;
    /* a sound longer than a one-shot can hold is refused before its
     * conversion; a file too large is not read */
    std::vector<uint8_t> slow = wav_8bit(2000, 2000);
    // Bytes 24 to 27 hold the sample rate, lowest byte first. At 1 Hz the 2000 samples last 2000
    // s, which would be 96 million frames at 48 kHz.
    slow[24] = 1, slow[25] = slow[26] = slow[27] = 0; /* 1 frame a second */
    root.put("thunder.wav", slow);
    out = stderr_of([] { race_play_thunder(nullptr, 9); });
    EXPECT_TRUE(has(out, "custom modes: thunder convert failed: the sound is too long\n")) << out;
    EXPECT_FALSE(has(out, "source=")) << out;
    // A valid file is written first, so that its size of 40 MiB is the one reason for refusing it.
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
        // The inner block destroys the context and the disc before the window closes, since the
        // context may still hold pictures that belong to it.
        FailDisc disc("retry", 30000);
        RaceContextPtr c(disc.path);
        start_elimination(c.c, 3, 1);
        ASSERT_GT(race_test_fail_key(c.c), 0);
        // The capture keeps the log of the two steps out of the test's output; the text is thrown
        // away.
        testing::internal::CaptureStderr();
        race_step(c.c, 1.0 / 60.0);
        race_step(c.c, 1.0 / 60.0);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(race_has_fail_screen(c.c), 1);
        video_begin_frame();
        video_set_virtual_screen(640.0f, 448.0f);
        static const uint8_t red[4] = {200, 30, 30, 255};
        video_draw_quad(nullptr, 0.0f, 0.0f, 640.0f, 448.0f, 0.0f, 0.0f, 1.0f, 1.0f, red);
        // Quads are gathered before they are drawn, so the red must be flushed here to lie under
        // the fail screen as the last race picture.
        video_flush_quads();
        race_draw_fail_screen(c.c);
        video_flush_quads();
        int w = 0, h = 0;
        // The frame is read before video_end_frame() and handed over as a buffer that the test
        // frees itself.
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
            // Four bytes a pixel in rows of 640: the point (320, 240) starts at (240 x 640 + 320)
            // x 4 = 615680. The fourth byte, alpha, is not compared.
            const uint8_t *p = &pixels[((size_t)k.y * 640 + (size_t)k.x) * 4];
            for (int ch = 0; ch < 3; ch++)
                EXPECT_NEAR(p[ch], k.rgb[ch], 2) << k.what << " channel " << ch << ": " << (int)p[ch];
        }
        free(pixels);
    }
    ui_test_window_close();
}
