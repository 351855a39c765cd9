/* The launcher's own audio: its effects and pieces from a disc of our
 * own, the crossfade clock, the effect voices, volumes and the custom
 * music for the launcher, called as the device's callback would call it;
 * and once on SDL's disk driver, its file measured by sox. */
#include "audio/launcher/launcher_testing.h"

#include "audio/sound/sound.h"
#include "platform/audio.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_sound.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace {

// The position in this list is the effect's number: the first test sets logged line k beside
// sequence k of the bank, and `voice_effect` reports 0 for "cursor" and 1 for "select".
const char *const kEffects[4] = {"cursor", "select", "ok", "cancel"};

/* A music bank on a looping 1 kHz sine, root 60. */
std::vector<uint8_t> music_bank()
{
    FixtureSoundBank b;
    b.music = true;
    // 8820 samples at 44100 Hz are 0.2 s, or 200 whole periods of the sine, so the loop joins
    // without a jump and the tone stays at 1 kHz.
    b.samples = {fixture_adpcm_encode(fixture_sine(1000, 44100, 8820, 20000), 0)};
    FixtureSoundProgram p;
    p.kind = 0;
    p.tones = {FixtureSoundTone{}};
    b.programs = {p};
    return b.build();
}

/* A sequence holding one key for `seconds` (whole half seconds). */
FixtureSequence piece(int key, double seconds)
{
    FixtureMidi m;
    m.control(0, 0, 7, 127);
    m.note_on(0, 0, key, 100);
    // With 480 ticks to a quarter note and MIDI's default tempo of 120 a minute, a second has 960
    // ticks: a 4 s piece lets its key go at tick 3840.
    m.note_off((uint32_t)(seconds * 960), 0, key);
    m.end(0);
    return {480, m.bytes};
}

/* The system bank: four sequences of one short note each, a key apart. */
std::vector<uint8_t> system_bank()
{
    FixtureSoundBank b;
    b.samples = {fixture_adpcm_encode(fixture_sine(1000, 44100, 4410, 16000))};
    FixtureSoundProgram p;
    // One program spans the keys 60 to 63 with a tone for each of them, so the key in a sequence
    // picks its tone.
    p.first = 60;
    p.last = 63;
    p.tones.assign(4, FixtureSoundTone{});
    b.programs = {p};
    for (int k = 0; k < 4; k++) {
        std::vector<uint8_t> s;
        fixture_se_note(s, (uint8_t)(60 + k), 127, 0, 0);
        fixture_se_end(s);
        b.sequences.push_back(s);
    }
    return b.build();
}

// A disc volume in a temporary directory, holding only the parts a test asks for. `bank` stays a
// member so that a test can render the same bytes itself and compare.
struct LauncherDisc {
    FixtureTempDir dir;
    std::string path;
    std::vector<uint8_t> bank = system_bank();

    /* map: the given pieces (none: no file); home: `home` pieces of 4 s */
    LauncherDisc(const std::vector<FixtureSequence> &map, int home = 0, bool effects = true)
    {
        FixtureVolume v;
        std::vector<uint8_t> music = music_bank();
        if (!map.empty()) {
            v.add_path("/music/us/map.ins", music, true);
            v.add_path("/music/us/map.sqt", fixture_ssqt(map), true);
        }
        if (home) {
            v.add_path("/music/us/home.ins", music, true);
            std::vector<FixtureSequence> pieces;
            // Each piece has its own key, from 62 up: seven pieces take 62 to 68.
            for (int i = 0; i < home; i++)
                pieces.push_back(piece(62 + i, 4));
            v.add_path("/music/us/home.sqt", fixture_ssqt(pieces), true);
        }
        if (effects) {
            // The table below gives "cursor", "select", "ok" and "cancel" the sequences 0 to 3 of
            // this bank, in the order of `kEffects`; change one and the other must follow.
            v.add_path("/sound/vx8sys.ins", bank, true);
            /* a race bank's "cursor" first: only the system bank's count */
            v.add_path("/sound/vx8se.inf",
                       fixture_vxse({{"cursor", 60, 9, 1, 1}, {"cursor", 60, 0, 1, 0}, {"select", 60, 1, 1, 0},
                                     {"ok", 60, 2, 1, 0}, {"cancel", 60, 3, 1, 0}, {"engine", 60, 1, 0, 0}}),
                       true);
        }
        path = dir.write("VX8.VOL", v.build());
    }
};

/* Variables for one test, cleared afterwards. */
struct Env {
    std::vector<std::string> names;
    void set(const char *name, const char *value)
    {
        fixture_set_env(name, value);
        names.push_back(name);
    }
    // Runs also when a failed ASSERT leaves the test early, so no variable reaches the next test.
    // A value from outside the run is cleared too, not put back.
    ~Env()
    {
        for (const std::string &n : names)
            fixture_set_env(n.c_str(), nullptr);
    }
};

// Takes a fresh copy on each call, so a wait condition that calls it sees the state move on.
LauncherAudioState state_of(LauncherAudio *a)
{
    LauncherAudioState s;
    launcher_audio_state(a, &s);
    return s;
}

/* Waits (at most 60 s) until the condition holds. */
template <class F> bool wait_for(F condition)
{
    for (int i = 0; i < 6000; i++) {
        // Tried before the first sleep, so a condition that already holds costs no time.
        if (condition())
            return true;
        SDL_Delay(10);
    }
    return false;
}

std::vector<std::string> lines_of(const std::string &text, const std::string &start)
{
    return fixture_lines_starting(fixture_text_lines(text), start);
}

} // namespace

// Checks the loader through its log: each effect's frame count and peak must equal those of a
// direct render of the same bank.
TEST(LauncherAudio, EffectsAndTheFirstPieceComeFromTheDisc)
{
    LauncherDisc disc({piece(60, 4)});
    Env env;
    env.set("KIVO_LAUNCHER_FIRST_TRACK", "map");
    // Starts before the launcher audio exists, since the effect lines are logged while it loads.
    testing::internal::CaptureStderr();
    LauncherAudio *a = launcher_audio_create(disc.path.c_str(), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(wait_for([&] { return launcher_audio_is_ready(a); }));
    // Destroyed before the capture is read, so that the text holds what was logged up to the end.
    launcher_audio_destroy(a);
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> effects = lines_of(err, "launcher audio: effect ");
    // An ASSERT, because the loop below indexes four lines.
    ASSERT_EQ(effects.size(), 4u) << err;
    for (int k = 0; k < 4; k++) {
        int16_t *pcm = nullptr;
        uint64_t frames = 0;
        ASSERT_TRUE(sound_render_sequence(disc.bank.data(), disc.bank.size(), (uint32_t)k, &pcm, &frames));
        int peak = 0;
        // Left and right samples alternate, two to a frame, and the peak is taken over both.
        for (uint64_t i = 0; i < frames * 2; i++)
            peak = abs(pcm[i]) > peak ? abs(pcm[i]) : peak;
        // The render hands its buffer to the caller, who frees it.
        free(pcm);
        EXPECT_EQ(effects[k], "launcher audio: effect " + std::string(kEffects[k]) + " " + std::to_string(frames) +
                                  " frames peak " + std::to_string(peak));
    }
    /* the first piece, and (with one piece on the disc) maybe already the
     * same one again, prepared to follow it */
    std::vector<std::string> playing = lines_of(err, "launcher audio: playing ");
    ASSERT_FALSE(playing.empty());
    for (const std::string &line : playing)
        EXPECT_EQ(line, "launcher audio: playing map 0");

    // No path at all gives no object, whereas a path to a file that isn't there gives a silent
    // one, as the next test shows.
    EXPECT_EQ(launcher_audio_create("", 0), nullptr);
    EXPECT_EQ(launcher_audio_create(nullptr, 0), nullptr);
}

TEST(LauncherAudio, WithoutADiscOnlySilenceAndNoEffects)
{
    FixtureTempDir dir;
    LauncherAudio *a = launcher_audio_create(dir.file("missing.iso").c_str(), 0);
    ASSERT_NE(a, nullptr);
    // Waits on the state's `ready`, which says that loading is over. `launcher_audio_is_ready`
    // also wants a piece to play, so here it stays false and waiting on it would use up the whole
    // 60 s.
    EXPECT_TRUE(wait_for([&] { return state_of(a).ready != 0; }));
    launcher_audio_play_effect(a, "ok");
    // Filled with 3, so the zeros expected below must have been written by the mix; 1024 stereo
    // frames are 2048 samples.
    std::vector<int16_t> out(2048, 3);
    launcher_audio_mix(a, out.data(), 1024);
    EXPECT_EQ(out, std::vector<int16_t>(2048, 0));
    EXPECT_FALSE(launcher_audio_is_ready(a));
    launcher_audio_destroy(a);
}

TEST(LauncherAudio, AMissingBankSilencesTheEffectsAndNoSequencesTheMusic)
{
    /* no system bank: the music plays, the effects never */
    LauncherDisc music_only({piece(60, 4)}, 0, false);
    testing::internal::CaptureStderr();
    LauncherAudio *a = launcher_audio_create(music_only.path.c_str(), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(wait_for([&] { return launcher_audio_is_ready(a); }));
    launcher_audio_play_effect(a, "ok");
    // -1 marks a free voice: an effect that was never loaded takes none.
    EXPECT_EQ(state_of(a).voice_effect[0], -1);
    std::vector<int16_t> out(2048);
    launcher_audio_mix(a, out.data(), 1024);
    // Fewer than 2048 zeros means that something sounded.
    EXPECT_NE(std::count(out.begin(), out.end(), 0), 2048) << "the music";
    launcher_audio_destroy(a);
    EXPECT_TRUE(lines_of(testing::internal::GetCapturedStderr(), "launcher audio: effect ").empty());

    /* no sequence file: no music, the effects still play */
    LauncherDisc effects_only({}, 0, true);
    a = launcher_audio_create(effects_only.path.c_str(), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(wait_for([&] { return state_of(a).ready != 0; }));
    // Mixed once before the effect is played: the silence here shows that what sounds afterwards
    // is the effect alone.
    launcher_audio_mix(a, out.data(), 1024);
    EXPECT_EQ(out, std::vector<int16_t>(2048, 0));
    launcher_audio_play_effect(a, "ok");
    launcher_audio_mix(a, out.data(), 1024);
    EXPECT_NE(std::count(out.begin(), out.end(), 0), 2048) << "the effect";
    EXPECT_FALSE(launcher_audio_is_ready(a)) << "no piece";
    launcher_audio_destroy(a);
}

TEST(LauncherAudio, ThePieceHandsOverAtItsSwitchedLengthWithAThreeSecondFade)
{
    /* a 30 s piece cut to 20 s: the fade into the next starts at 17 s */
    LauncherDisc disc({piece(60, 30)}, 7);
    Env env;
    env.set("KIVO_LAUNCHER_FIRST_TRACK", "map");
    env.set("KIVO_LAUNCHER_TRACK_SECONDS", "20");
    LauncherAudio *a = launcher_audio_create(disc.path.c_str(), 0);
    ASSERT_NE(a, nullptr);
    // The test mixes faster than real time, so the next piece must be ready first; otherwise the
    // first could reach its fade with nothing to fade into.
    ASSERT_TRUE(wait_for([&] { return state_of(a).has_next != 0; }));
    std::vector<int16_t> out(2048);
    uint64_t fade_start = 0, fade_end = 0;
    int16_t before = 0;
    // 1200 buffers are 25.6 s, enough to pass the end of the fade at 20 s; the bound stops the
    // loop if no fade comes.
    for (int call = 0; call < 1200 && !fade_end; call++) {
        launcher_audio_mix(a, out.data(), 1024);
        LauncherAudioState s = state_of(a);
        if (s.crossfading && !fade_start) {
            // Dated from the start of the buffer in which the fade is first seen, so one whole
            // buffer of it has been played by now.
            fade_start = (uint64_t)call * 1024;
            EXPECT_EQ(s.crossfade_position, 1024u);
        }
        // The fade is over once the next piece has become the current one, which also empties the
        // place for the next.
        if (fade_start && !s.crossfading && !s.has_next) {
            fade_end = (uint64_t)call * 1024 + 1024;
            EXPECT_EQ(s.frames_played, fade_end - fade_start) << "the new piece has played the fade";
        }
        if (!fade_start)
            before = out[0] ? out[0] : before;
    }
    EXPECT_NE(before, 0) << "the first piece played";
    /* the buffer in which 17 s are reached is blended whole */
    EXPECT_GE(fade_start + 1024, 17u * 48000);
    // 17 s are 816000 frames, inside buffer 796, which runs from 815104 to 816128. The fade is
    // therefore dated 815104, just before the mark.
    EXPECT_LE(fade_start, 17u * 48000);
    // 3 s are 144000 frames, or 140.6 buffers. The fade ends with the 141st, after 144384 frames,
    // hence the room of one buffer.
    EXPECT_GE(fade_end - fade_start, 144000u);
    EXPECT_LT(fade_end - fade_start, 144000u + 1024);
    launcher_audio_destroy(a);
}

TEST(LauncherAudio, TwoPiecesAlternate)
{
    LauncherDisc disc({piece(60, 4), piece(67, 4)});
    testing::internal::CaptureStderr();
    LauncherAudio *a = launcher_audio_create(disc.path.c_str(), 0);
    ASSERT_NE(a, nullptr);
    std::vector<int16_t> out(2048);
    int handovers = 0;
    bool had_next = false;
    for (int call = 0; call < 4000 && handovers < 4; call++) {
        // Before each buffer, waits for a prepared piece or a running fade, so that fast mixing
        // can't outrun the loading.
        wait_for([&] { return state_of(a).has_next || state_of(a).crossfading; });
        launcher_audio_mix(a, out.data(), 1024);
        LauncherAudioState s = state_of(a);
        // `has_next` going from set to clear means that the prepared piece has taken over, so each
        // fall counts as one handover.
        if (had_next && !s.has_next)
            handovers++;
        had_next = s.has_next;
    }
    launcher_audio_destroy(a);
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> playing = lines_of(err, "launcher audio: playing map ");
    // The first piece and four handovers make five lines. There may be one more, for a piece that
    // was prepared but not yet played.
    ASSERT_GE(playing.size(), 5u) << err;
    for (size_t i = 1; i < playing.size(); i++)
        EXPECT_NE(playing[i], playing[i - 1]) << "never the same piece twice in a row";
}

TEST(LauncherAudio, EffectVoicesVolumesAndTheCustomMusic)
{
    LauncherDisc disc({piece(60, 4)});
    LauncherAudio *a = launcher_audio_create(disc.path.c_str(), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(wait_for([&] { return launcher_audio_is_ready(a); }));
    /* eight voices; the ninth effect takes voice 0 */
    for (int i = 0; i < 8; i++)
        launcher_audio_play_effect(a, "cursor");
    std::vector<int16_t> out(2048);
    // Music first, effects second. At volume 0 the voices still move on, which the positions of
    // 1024 below rely on.
    launcher_audio_set_volumes(a, 0, 0);
    launcher_audio_mix(a, out.data(), 1024);
    // All eight voices are still sounding after 1024 frames, so "select" has to take over voice 0.
    // "whistle" is not in the table and must leave every voice as it was.
    launcher_audio_play_effect(a, "select");
    launcher_audio_play_effect(a, "whistle");
    // Read with no mix since "select" began, so its position is still 0.
    LauncherAudioState s = state_of(a);
    EXPECT_EQ(s.voice_effect[0], 1);
    EXPECT_EQ(s.voice_position[0], 0u);
    for (int v = 1; v < 8; v++) {
        EXPECT_EQ(s.voice_effect[v], 0) << v;
        EXPECT_EQ(s.voice_position[v], 1024u) << v;
    }
    EXPECT_EQ(out, std::vector<int16_t>(2048, 0)) << "both volumes 0";

    /* the music at 128 is a little above unity (128 / 120) */
    std::vector<int16_t> unity(2048), above(2048);
    // The effects stay at 0, so the voices still running can't disturb the comparison of the two
    // music levels.
    launcher_audio_set_volumes(a, 120, 0);
    launcher_audio_mix(a, unity.data(), 1024);
    launcher_audio_set_volumes(a, 500, 0); /* clamped to 128 */
    launcher_audio_mix(a, above.data(), 1024);
    // Peaks are compared, not single samples, because the two buffers follow each other in the
    // piece. Each holds about 21 periods of the sine, so both reach its crest.
    int peak_unity = 0, peak_above = 0;
    for (int i = 0; i < 2048; i++) {
        peak_unity = abs(unity[i]) > peak_unity ? abs(unity[i]) : peak_unity;
        peak_above = abs(above[i]) > peak_above ? abs(above[i]) : peak_above;
    }
    EXPECT_NEAR((double)peak_above / peak_unity, 128.0 / 120.0, 0.01);

    /* the custom music answers for the launcher (context 4), with the
     * music volume scaled to 128 and unscaled frames */
    struct Seen {
        // The starting -1 differs from each value expected below, so a hook that is never called
        // fails the checks.
        std::atomic<int> context{-1}, volume{-1}, paused{-1};
    } seen;
    audio_set_custom_music_hook(
        [](void *user, int context, int16_t *buffer, int frames, int volume, int paused) {
            Seen *s = (Seen *)user;
            s->context = context;
            s->volume = volume;
            s->paused = paused;
            for (int i = 0; i < frames * 2; i++)
                buffer[i] = 1000;
            return 1;
        },
        &seen);
    // 90 * 128 / 120 gives 96, the volume the hook should see. The frames it writes must come out
    // as exactly 1000, so the mix doesn't apply the volume a second time.
    launcher_audio_set_volumes(a, 90, 0);
    launcher_audio_mix(a, out.data(), 1024);
    // Taken out before the checks, and before `seen`, whose address the hook holds, goes out of
    // scope.
    audio_set_custom_music_hook(nullptr, nullptr);
    EXPECT_EQ(seen.context, 4);
    EXPECT_EQ(seen.volume, 90 * 128 / 120);
    EXPECT_EQ(seen.paused, 0);
    EXPECT_EQ(out, std::vector<int16_t>(2048, 1000));
    launcher_audio_destroy(a);
}

TEST(LauncherAudio, OnTheDiskDriverTheDeviceCarriesMusicAndEffects)
{
    LauncherDisc disc({piece(60, 4)});
    FixtureTempDir dir;
    std::string raw = dir.file("launcher.raw");
    const struct {
        const char *what;
        const char *probe;
        bool audible;
    } cases[] = {{"heard", nullptr, true}, {"probed and muted", "mute", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the variables of one case are cleared before the next
        // begins.
        Env env;
        env.set("SDL_AUDIODRIVER", "disk");
        env.set("SDL_DISKAUDIOFILE", raw.c_str());
        env.set("KIVO_LAUNCHER_FIRST_TRACK", "map");
        if (c.probe)
            env.set("KIVO_LAUNCHER_AUDIO_PROBE", c.probe);
        testing::internal::CaptureStderr();
        // The 1 asks for a real device; the other tests pass 0 and call the mix themselves.
        LauncherAudio *a = launcher_audio_create(disc.path.c_str(), 1);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(wait_for([&] { return launcher_audio_is_ready(a); }));
        launcher_audio_play_effect(a, "ok");
        // Here the device sets the pace, so the test has to let real time pass: 1.3 s leaves room
        // for the second of sound checked below.
        SDL_Delay(1300);
        launcher_audio_destroy(a);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("launcher audio: no device"), std::string::npos) << err;
        // A second is 48000 frames of two 16-bit samples, 192000 bytes. The size is checked for
        // the muted case too: its callbacks must run although nothing is heard.
        ASSERT_GT(fixture_read_file(raw).size(), 96000u * 2) << "about a second of callbacks";
        std::vector<int16_t> samples = fixture_read_pcm16_sounding(raw);
        // Muted, the sound is known only from the log, which must still report a peak and the
        // effect played.
        if (!c.audible) {
            EXPECT_TRUE(samples.empty()) << "silenced";
            EXPECT_FALSE(lines_of(err, "launcher audio: peak ").empty()) << err;
            EXPECT_FALSE(lines_of(err, "launcher audio: play ok").empty()) << err;
            continue;
        }
        // One second of stereo samples, since the measurement below reads up to 1 s into the file.
        ASSERT_LT(2u * 48000, samples.size());
        std::string wav = dir.file("launcher.wav");
        ASSERT_TRUE(fixture_wav_write(wav, samples.data(), samples.size() / 2, 2, 48000));
        std::map<std::string, double> stat;
        // The left channel from 0.5 s to 1 s, when the short effect has ended and the piece sounds
        // alone.
        ASSERT_TRUE(fixture_sox_stat(wav, "remix 1 trim 0.5 0.5", stat));
        EXPECT_NEAR(stat["Rough frequency"], 1000, 10);
        /* the piece's level, and the effect on top of it at the start */
        EXPECT_NEAR(stat["Maximum amplitude"], 20000 * 0.2 / 32768, 0.01);
        std::map<std::string, double> start;
        // The right channel's first 0.3 s, where the effect lies over the piece; its peak must be
        // at least half as high again.
        ASSERT_TRUE(fixture_sox_stat(wav, "remix 2 trim 0 0.3", start));
        EXPECT_GT(start["Maximum amplitude"], stat["Maximum amplitude"] * 1.5);
        EXPECT_TRUE(lines_of(err, "launcher audio: peak ").empty());
    }
}
