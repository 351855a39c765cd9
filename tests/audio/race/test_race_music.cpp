/* The race music of a race sound on the race session's test disc: a disc
 * without engine layers, so the audio callback's output is the music
 * alone. Its "racing" playlist holds two short tones with a cue marker
 * each, "goal" one more; the configuration script enables both entries
 * of the race playlist, which the race shuffles. */
#include "audio/race/race_sound.h"

#include "audio/music/music.h"
#include "game/game.h"
#include "platform/audio.h"
#include "sim/core/guest_layout.h"
#include "sim/core/race_core.h"
#include "tests/audio/race/race_sound_disc.h"
#include "tools/fixture/fixture_adhoc.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_music.h"
#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// One synthetic track: a stereo sine of `hz` lasting `seconds`, stored on the disc as
// /bgm/us/`file`. Its length also fixes where its cue marker falls.
struct Tone {
    const char *file, *title;
    double hz, seconds;
};
// The tests budget their playback against the 0.25 s length: a peak(0.1) followed by a peak(0.3)
// is sure to run past the end. Changing the length shifts those budgets and the expected marker
// waits.
const Tone kRacing[2] = {{"race_a.ads", "Race A", 500, 0.25}, {"race_b.ads", "Race B", 900, 0.25}};
const Tone kGoal = {"goal.ads", "Goal", 300, 1.0};
// The sine's peak, and so the output's peak at gain 1. Level checks scale it and allow 300 either
// way: at gain 0.25 they expect 2500.
const double kAmplitude = 10000;

/* "" clears it */
void set_capture_no_music(const char *value)
{
#ifdef _WIN32
    _putenv_s("KIVO_CAPTURE_NO_MUSIC", value);
#else
    // setenv with an empty string would leave the variable defined but empty, so clearing needs
    // unsetenv. On Windows _putenv_s removes a variable when it is given an empty value.
    if (value[0])
        setenv("KIVO_CAPTURE_NO_MUSIC", value, 1);
    else
        unsetenv("KIVO_CAPTURE_NO_MUSIC");
#endif
}

std::vector<uint8_t> race_playlist_script()
{
    std::string error;
    std::vector<uint8_t> script =
        fixture_adhoc_assemble("unit main [] {\n" + fixture_race_playlist_listing(2) + "}\n", &error);
    // This has to be EXPECT: gtest's ASSERT macros return without a value, which does not compile
    // in a function that returns a vector.
    EXPECT_FALSE(script.empty()) << error;
    return script;
}

/* ads.inf with "racing" and "goal", their tracks and marker files, and
 * (with `playlist`) the configuration script */
std::vector<std::pair<std::string, std::vector<uint8_t>>> music_files(bool playlist)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    FixtureBgmPlaylist racing{"racing", {}}, goal{"goal", {}};
    // Adds a track to a playlist and writes both of its files. The playlists are captured by
    // reference, so ads.inf can only be built after the last call.
    auto add = [&](FixtureBgmPlaylist &list, const Tone &t) {
        list.tracks.push_back({t.file, t.title, "Test Artist", ""});
        files.push_back({std::string("/bgm/us/") + t.file,
                         fixture_ads_track(fixture_stereo_sine(t.hz, 48000, t.seconds, kAmplitude), 48000)});
        /* one cue marker at half the track */
        std::string adm = std::string("/bgm/us/") + t.file;
        // Swaps the last letter, so race_a.ads gets its markers from race_a.adm.
        adm.replace(adm.size() - 1, 1, "m");
        // Half the track in frames at 48000 Hz: 0.25 s gives 6000, which is 0.125 s in, and the
        // goal's 1 s gives 24000, which is 0.5 s in.
        files.push_back({adm, fixture_bmrk({(uint32_t)(t.seconds * 24000)}, 48000)});
    };
    for (const Tone &t : kRacing)
        add(racing, t);
    add(goal, kGoal);
    files.push_back({"/bgm/us/ads.inf", fixture_mads({racing, goal})});
    if (playlist)
        files.push_back({"/config/config-main.adc", race_playlist_script()});
    return files;
}

// A race session with its sound, driven by hand: listen() stands for a frame's update and peak()
// for the audio callback, so no sound is rendered unless a test asks for it. The sound is created
// from the session and therefore destroyed before it.
struct MusicRace {
    RaceHooks hooks;
    RaceSoundDisc files;
    RaceSession *session = nullptr;
    RaceSound *sound = nullptr;
    uint32_t context = 0;
    std::string printed;
    explicit MusicRace(int replaying = 0, bool playlist = true) : files(false, music_files(playlist))
    {
        RaceRequest r = files.disc.request(1);
        char msg[256];
        session = race_session_create(files.path.c_str(), &r, msg, sizeof msg);
        EXPECT_NE(session, nullptr) << msg;
        // If the session fails, sound stays null and context 0, so the tests check sound before
        // they go on.
        sound = session ? sound_race_create(files.path.c_str(), session, nullptr, replaying) : nullptr;
        context = session ? guest_read_u32(race_session_guest_race(session)) : 0;
        // A start timer above 0 keeps the race before its start, so no racing music begins until
        // start() brings it to 0.
        if (context)
            guest_write_i32(context + GUEST_CONTEXT_START_TIMER, 60);
    }
    ~MusicRace()
    {
        sound_race_destroy(sound);
        race_session_destroy(session);
    }
    // Runs one update and gathers what it prints in `printed`, which settle() and the tests read.
    // gtest allows a single stdout capture at a time, so a caller must not already be capturing.
    void listen(int32_t music_volume = 128)
    {
        float eye[3] = {0, 0, 0}, basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        testing::internal::CaptureStdout();
        sound_race_attach_listener(sound, session, eye, basis, 0, music_volume, 128);
        printed += testing::internal::GetCapturedStdout();
    }
    // This only queues the cue; the next listen() takes it.
    void cue(int32_t value) { sim_race_post_event(context + GUEST_CONTEXT_EVENTS, 24, value, 0); }
    /* the race's start timer reaching 0 */
    void start()
    {
        // One update with the timer still running and one with it at 0, so the sound sees the
        // timer change between two updates.
        listen();
        guest_write_i32(context + GUEST_CONTEXT_START_TIMER, 0);
        listen();
    }
    /* listener updates until the music's preparation is taken (at most
     * a few seconds of waiting for its thread) */
    void settle(size_t lines)
    {
        // `lines` is the total since the race was created, not a number of new ones: a second
        // track is awaited with settle(2). Running out of time is no failure here, so callers
        // check the result themselves.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count_lines() < lines && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
            listen();
        }
        listen();
    }
    size_t count_lines() const
    {
        size_t n = 0;
        for (size_t at = printed.find("race music: PCM/"); at != std::string::npos;
             at = printed.find("race music: PCM/", at + 1))
            n++;
        return n;
    }
    // Both title lines joined, as in "Race A / Test Artist", or an empty string when the sound
    // reports no title.
    std::string title()
    {
        char t[96] = "", second[96] = "";
        if (!sound_race_get_music_title(sound, t, sizeof t, second, sizeof second))
            return "";
        return std::string(t) + " / " + second;
    }
    // Measuring also moves the music on, in whole blocks of 800 frames (1/60 s): 0.05 s is three
    // blocks, while 0.01 s still renders a full one. Later positions in a test depend on every
    // earlier call.
    int peak(double seconds) { return race_sound_peak(sound, seconds); }
};

} // namespace

TEST(RaceMusic, TheStartPlaysRacingAndEachEndedTrackTheNextEntry)
{
    MusicRace race;
    ASSERT_NE(race.sound, nullptr);
    race.listen();
    race.listen();
    EXPECT_EQ(sound_race_music_playing(race.sound), -1) << "no music before the start";
    race.start();
    race.settle(1);
    EXPECT_EQ(race.printed, "race music: PCM/racing\n");
    EXPECT_EQ(sound_race_music_playing(race.sound), RACE_MUSIC_RACING);
    std::string first = race.title();
    EXPECT_TRUE(first == "Race A / Test Artist" || first == "Race B / Test Artist") << first;
    EXPECT_NEAR(race.peak(0.1), kAmplitude, 300);

    /* the first track's end: the other entry follows */
    race.peak(0.3);
    // The 0.4 s rendered so far exceed the track's 0.25 s. No listener update has run since, and
    // the callback alone does not bring in the next entry; the settle(2) below does.
    EXPECT_EQ(race.peak(0.05), 0) << "the track plays once";
    race.settle(2);
    EXPECT_EQ(race.count_lines(), 2u) << race.printed;
    EXPECT_NE(race.title(), first);
    // An empty title would also differ from the first one, so it is ruled out separately.
    EXPECT_NE(race.title(), "");
    EXPECT_NEAR(race.peak(0.1), kAmplitude, 300);
}

TEST(RaceMusic, CuesOutsideThePlaylistNumbersAreIgnored)
{
    MusicRace race;
    ASSERT_NE(race.sound, nullptr);
    for (int32_t value : {9, 37, -1, 1000}) {
        SCOPED_TRACE(value);
        race.cue(value);
        race.listen();
        // A second update would show a track whose preparation the first one had begun by mistake.
        race.listen();
        EXPECT_EQ(sound_race_music_playing(race.sound), -1);
        int32_t left = 0;
        EXPECT_FALSE(sim_race_take_event(race.context + GUEST_CONTEXT_EVENTS, 24, &left, 0)) << "the cue is taken";
    }
    EXPECT_EQ(race.printed, "");

    /* two cues of one frame: the last wins */
    race.cue(13);
    race.cue(11);
    race.listen();
    race.settle(1);
    // The comparison covers the whole text, so a line for the overridden cue 13 would fail it as
    // well.
    EXPECT_EQ(race.printed, "race music: PCM/goal\n");
    EXPECT_EQ(sound_race_music_playing(race.sound), RACE_MUSIC_GOAL);
    EXPECT_NEAR(race.peak(0.1), kAmplitude, 300) << "a goal sequence plays at the music level";
}

TEST(RaceMusic, AReplayPlaysRacingWhateverTheCue)
{
    MusicRace race(1);
    ASSERT_NE(race.sound, nullptr);
    // In a race this cue plays the goal track, as the test above shows. Here the start timer is
    // still at 60, so the cue alone sets off the racing music.
    race.cue(11);
    race.listen();
    race.settle(1);
    EXPECT_EQ(race.printed, "race music: PCM/racing\n");
    EXPECT_EQ(sound_race_music_playing(race.sound), RACE_MUSIC_RACING);
    EXPECT_NE(race.title(), "");
}

TEST(RaceMusic, AnInvalidPlaylistPlaysNoRacingTrack)
{
    MusicRace race(0, false);
    ASSERT_NE(race.sound, nullptr);
    race.start();
    // The line is printed even when no track can be picked, so this wait ends without running into
    // its deadline.
    race.settle(1);
    EXPECT_EQ(race.printed, "race music: PCM/racing\n");
    EXPECT_EQ(race.title(), "") << "no track, no title";
    EXPECT_EQ(race.peak(0.1), 0);
    // Not a number stands for no marker to wait for.
    EXPECT_TRUE(isnan(sound_race_music_marker_wait(race.sound, nullptr)));
}

TEST(RaceMusic, TheGainFollowsVolumeFadeAndSequence)
{
    struct Case {
        const char *what;
        int32_t volume;
        float elapsed, duration;
        int32_t cue; /* 0: racing from the start */
        float gain;
    } cases[] = {
        {"full volume", 128, 0, 0, 0, 1.0f},
        {"half volume", 64, 0, 0, 0, 0.5f},
        {"above full counts as full", 200, 0, 0, 0, 1.0f},
        {"music off", -1, 0, 0, 0, 0.0f},
        {"a quarter into the fade", 128, 1, 4, 0, 0.25f},
        {"a fade done", 128, -1, 4, 0, 1.0f},
        {"the goal ignores the volume", 64, 0, 0, 11, 1.0f},
        {"but not music off", -1, 0, 0, 11, 0.0f},
    };
    /* one race for the racing cases, one for the goal's */
    for (int32_t cue : {0, 11}) {
        MusicRace race;
        ASSERT_NE(race.sound, nullptr);
        if (cue)
            race.cue(cue);
        else
            race.start();
        // The six racing cases share one track and render one block each, 0.1 s in all, which
        // stays within its 0.25 s. Further cases must fit in the rest.
        race.settle(1);
        for (const Case &c : cases) {
            if (c.cue != cue)
                continue;
            SCOPED_TRACE(c.what);
            // The fade is two floats in the race context, elapsed and then duration: 1 of 4 gives
            // a gain of 0.25. A duration of 0 means no fade and a negative elapsed time a finished
            // one. Both are written before listen(), which works out the gain.
            guest_write_f32(race.context + GUEST_CONTEXT_MUSIC_FADE, c.elapsed);
            guest_write_f32(race.context + GUEST_CONTEXT_MUSIC_FADE + 4, c.duration);
            race.listen(c.volume);
            EXPECT_NEAR(sound_race_music_gain_value(race.sound), c.gain, 1e-4);
            EXPECT_NEAR(race.peak(0.01), kAmplitude * c.gain, 300);
        }
    }

    // The variable belongs to the whole process: it is set before the race is created and cleared
    // at the end, or the music of later tests would be silent too.
    set_capture_no_music("1");
    MusicRace race;
    race.start();
    race.settle(1);
    EXPECT_EQ(sound_race_music_gain_value(race.sound), 0.0f) << "a capture without music";
    EXPECT_EQ(race.peak(0.05), 0);
    set_capture_no_music("");
}

TEST(RaceMusic, SilentAndPausedMusicKeepTheirPlace)
{
    MusicRace race;
    ASSERT_NE(race.sound, nullptr);
    race.start();
    race.settle(1);
    race.listen();
    race.listen();
    ASSERT_EQ(race.count_lines(), 1u);
    int passed = 0;
    /* the marker at half of 0.25 s, waited for from 1/30 s ahead */
    EXPECT_NEAR(sound_race_music_marker_wait(race.sound, &passed), 0.125 - 1.0 / 30, 1e-3);

    /* silent: nothing heard, the track moves on */
    sound_race_set_music_silent(race.sound, 1);
    EXPECT_EQ(race.peak(0.05), 0);
    // The three silent blocks moved the track 0.05 s on, leaving 0.075 s to the marker.
    EXPECT_NEAR(sound_race_music_marker_wait(race.sound, &passed), 0.075 - 1.0 / 30, 2e-3);
    /* paused: nothing heard and it stays in place */
    sound_race_set_music_silent(race.sound, 0);
    sound_race_set_paused(race.sound, 1);
    EXPECT_EQ(race.peak(0.05), 0);
    EXPECT_NEAR(sound_race_music_marker_wait(race.sound, &passed), 0.075 - 1.0 / 30, 2e-3);
    sound_race_set_paused(race.sound, 0);
    EXPECT_GT(race.peak(0.05), 5000);

    /* a silent track still ends: the next racing track is prepared */
    sound_race_set_music_silent(race.sound, 1);
    // With the 0.05 s passed in silence and the 0.05 s heard, this makes 0.3 s, beyond the end of
    // the track.
    race.peak(0.2);
    race.settle(2);
    EXPECT_EQ(race.count_lines(), 2u) << race.printed;
}

namespace {

// Returning 0 frames declines and leaves the disc's music to be heard. Requiring volume 128 means
// that a peak of 1234 also shows the right volume reached the hook, and 1234 cannot be mistaken
// for the disc's 10000.
int custom_frames(void *, int kind, int16_t *out, int frames, int volume, int paused)
{
    if (kind != MUSIC_CONTEXT_RACING || volume != 128)
        return 0;
    for (int i = 0; i < 2 * frames; i++)
        out[i] = paused ? 0 : 1234;
    return frames;
}

int custom_title(void *, int kind, char *text, size_t size)
{
    if (kind != MUSIC_CONTEXT_RACING)
        return 0;
    snprintf(text, size, "My Song");
    return 1;
}

} // namespace

TEST(RaceMusic, CustomMusicStandsInWhileTheDiscTrackAdvances)
{
    MusicRace race;
    ASSERT_NE(race.sound, nullptr);
    AudioCustomMusicHooks hooks = {nullptr, custom_frames, custom_title};
    audio_set_custom_music_hooks(&hooks);
    race.cue(11);
    race.listen();
    race.settle(1);
    EXPECT_EQ(race.title(), "") << "no racing title before racing";
    EXPECT_NEAR(race.peak(0.05), kAmplitude, 300) << "the goal is the disc's";

    race.start();
    // Two lines in total: the goal's from before and now the racing track's.
    race.settle(2);
    EXPECT_EQ(race.title(), "My Song / Local music");
    EXPECT_EQ(race.peak(0.05), 1234);
    int passed = 0;
    EXPECT_NEAR(sound_race_music_marker_wait(race.sound, &passed), 0.075 - 1.0 / 30, 2e-3)
        << "the disc track went on underneath";
    // Removed in mid-race: the disc track is heard again from where it had got to. The hooks are
    // global, so this also keeps them out of later tests.
    audio_set_custom_music_hooks(nullptr);
    EXPECT_NEAR(race.peak(0.02), kAmplitude, 300);
}

TEST(RaceMusic, DestroyingJoinsAPreparation)
{
    MusicRace race;
    ASSERT_NE(race.sound, nullptr);
    race.start();
    sound_race_destroy(race.sound);
    // Keeps the destructor of MusicRace from destroying the same sound a second time.
    race.sound = nullptr;
    // start() ends with the update that begins the preparation. The line comes with a later
    // update, which never happens here.
    EXPECT_EQ(race.printed, "");
}

/* The race playlist of the save: a stored record of more than 128 entries
 * is rebuilt from the disc; a race stores the order it played on, a
 * replay plays the rebuilt one and leaves the save alone. */
TEST(RaceMusic, TheSavedPlaylistIsRebuiltAndStoredBack)
{
    struct Case {
        const char *what;
        int replaying;
        uint32_t stored; /* the stored record's count, 0 none */
        uint32_t after;  /* after the race, 0 none */
    } cases[] = {
        {"a race rebuilds and stores", 0, 129, 2},
        {"a replay stores nothing", 1, 129, 129},
        {"nothing stored: built and stored", 0, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        save_reset();
        save_open_folder(nullptr);
        BgmPlaylistState state = {};
        // 129 is the smallest count above the limit of 128. The entries stay zeroed, so a usable
        // title later can only come from a rebuilt playlist.
        state.count = c.stored;
        if (c.stored) {
            ASSERT_EQ(save_set_option_blob("bgm_playlist_kz7", &state, sizeof state), 1);
        }
        {
            // The inner block destroys the race before the save is read back, so whatever the race
            // stores has been stored by then.
            MusicRace race(c.replaying);
            ASSERT_NE(race.sound, nullptr);
            race.start();
            race.settle(1);
            EXPECT_NE(race.title(), "") << "a racing track of the rebuilt playlist";
        }
        // Starts zeroed, so the count would read 0 if nothing had been stored.
        BgmPlaylistState after = {};
        EXPECT_EQ(save_get_option_blob("bgm_playlist_kz7", &after, sizeof after), c.after != 0);
        EXPECT_EQ(after.count, c.after);
        if (c.after == 2) {
            // Only the first track was started, so exactly one of the two entries is marked,
            // whichever the shuffle put first.
            EXPECT_EQ(after.entries[0].played + after.entries[1].played, 1) << "one entry played";
        }
    }
    // Leaves no playlist behind for the tests that follow.
    save_reset();
}
