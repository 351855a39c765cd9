/* The PCM stream player over a disc of our own, on SDL's dummy driver:
 * one worker and one playback for a request repeated every frame, the
 * track a sequence picks, volumes, play-once tracks, a loading screen,
 * the music source taken by another user and taken back, the custom
 * music outside the menus; its music source called as the feeder thread
 * calls it. */
#include "music_test_support.h"

#include "platform/audio.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string.h>

namespace
{

/* Track i of "racing" is a constant level of 1000 x (i + 1) on the left and
 * its negative on the right, 0.2 s long; "broken" holds a file that is not
 * a track. */
struct PlayerDisc {
    FixtureTempDir dir;
    std::string path;
    std::vector<uint8_t> tracks[3];

    PlayerDisc()
    {
        FixtureVolume v;
        v.add_path("/bgm/us/ads.inf",
                   fixture_mads({racing_playlist(3),
                                 {"replay_theater", {{"track0.ads", "", "", ""}}},
                                 {"goal", {{"broken.ads", "", "", ""}}}}),
                   false);
        for (int i = 0; i < 3; i++) {
            std::vector<int16_t> level;
            for (int k = 0; k < 9600; k++) {
                level.push_back((int16_t)(1000 * (i + 1)));
                level.push_back((int16_t)(-1000 * (i + 1)));
            }
            tracks[i] = fixture_ads_track(level, 48000);
            v.add_path("/bgm/us/track" + std::to_string(i) + ".ads", tracks[i], true);
        }
        v.add_path("/bgm/us/broken.ads", std::vector<uint8_t>(100, 7), false);
        path = dir.write("VX8.VOL", v.build());
    }
    /* sample `i` (left, right, left, ...) of track `track` as decoded */
    int16_t sample(int track, size_t i) const
    {
        Track t(bgm_decode_ads(tracks[track].data(), tracks[track].size()));
        return bgm_track_pcm(t.get(), nullptr, nullptr)[i];
    }
};

class MusicPlayerTest : public ::testing::Test
{
  protected:
    PlayerDisc disc;
    MusicPlayer *player = nullptr;
    int32_t generation = 1;

    void SetUp() override
    {
        fixture_set_env("SDL_AUDIODRIVER", "dummy");
        player = music_player_create(disc.path.c_str());
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override
    {
        music_player_destroy(player);
        audio_close();
        fixture_set_env("SDL_AUDIODRIVER", nullptr);
    }

    void request(const char *name, int32_t volume, int32_t sequence, int32_t loop, int allowed)
    {
        music_player_request(player, name, volume, 12345, sequence, loop, generation, allowed);
    }
    /* Repeats the request frame by frame until `done` holds (at most 5 s). */
    template <typename Done>
    bool repeat(const char *name, int32_t volume, int32_t sequence, int32_t loop, int allowed, Done done)
    {
        for (int i = 0; i < 2500; i++) {
            request(name, volume, sequence, loop, allowed);
            if (done())
                return true;
            SDL_Delay(2);
        }
        return false;
    }
    /* The track decoded and waiting: requested with the output held. */
    bool decoded(const char *name, int32_t volume, int32_t sequence, int32_t loop = 1)
    {
        return repeat(name, volume, sequence, loop, 0, [&] { return !music_player_is_active(player); });
    }
    std::vector<int16_t> output(int frames)
    {
        std::vector<int16_t> out((size_t)frames * 2, 99);
        music_player_output(out.data(), frames, player);
        return out;
    }
};

size_t count_lines(const std::string &text, const std::string &line)
{
    size_t n = 0;
    for (const std::string &l : fixture_text_lines(text))
        n += l == line;
    return n;
}

} // namespace

TEST_F(MusicPlayerTest, TheSameRequestEveryFrameStartsOneWorkerAndPlaysOnce)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(repeat("racing", 128, 0, 1, 1, [&] { return audio_is_music_owner(player); }));
    EXPECT_TRUE(music_player_is_active(player));
    for (int i = 0; i < 50; i++) {
        request("racing", 128, 0, 1, 1);
        SDL_Delay(1);
    }
    EXPECT_TRUE(audio_is_music_owner(player));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_lines(out, "music: PCM/racing sequence=0, 48000 Hz"), 1u) << out;

    /* a broken track: one worker says so once, the player stays silent */
    testing::internal::CaptureStderr();
    for (int i = 0; i < 200; i++) {
        request("goal", 128, 0, 1, 1);
        SDL_Delay(1);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "music: cannot decode PCM/goal"), 1u) << err;
    EXPECT_FALSE(audio_is_music_owner(player));
    EXPECT_FALSE(music_player_is_active(player));
}

TEST_F(MusicPlayerTest, ASequencePicksItsTrackModuloTheCount)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(repeat("racing", 128, 7, 1, 1, [&] { return audio_is_music_owner(player); }));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_lines(out, "music: PCM/racing sequence=1, 48000 Hz"), 1u) << "7 of three: " << out;
    music_player_stop(player);
    EXPECT_FALSE(audio_is_music_owner(player));
    EXPECT_FALSE(music_player_is_active(player));

    /* a track of its own first, so that track 1 is loaded afresh */
    generation++;
    ASSERT_TRUE(decoded("racing", 128, 0));
    generation++;
    ASSERT_TRUE(decoded("racing", 128, 7));
    std::vector<int16_t> o = output(64);
    EXPECT_EQ(o[0], disc.sample(1, 0));
    EXPECT_EQ(o[1], disc.sample(1, 1));
    /* sequence -1: a pick from the clock and the generator (track 1 kept
     * where it was, another one from its start) */
    generation++;
    ASSERT_TRUE(decoded("racing", 128, -1));
    o = output(8);
    EXPECT_TRUE(o[0] == disc.sample(0, 0) || o[0] == disc.sample(1, 128) || o[0] == disc.sample(2, 0)) << o[0];
}

TEST_F(MusicPlayerTest, VolumesAreClampedAndTruncated)
{
    /* the volume the samples are scaled by, out of 128, truncated toward zero */
    const struct {
        int32_t volume, applied;
    } cases[] = {{200, 128}, {128, 128}, {64, 64}, {43, 43}, {-5, 0}};
    /* each case a track of its own, loaded afresh at its start */
    int track = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.volume);
        generation++;
        track = (track + 1) % 3;
        ASSERT_TRUE(decoded("racing", c.volume, track));
        const int left = disc.sample(track, 20), right = disc.sample(track, 21);
        ASSERT_GT(left, 0);
        ASSERT_LT(right, 0);
        std::vector<int16_t> o = output(32);
        EXPECT_EQ(o[20], left * c.applied / 128);
        EXPECT_EQ(o[21], right * c.applied / 128);
    }
    music_player_set_paused(player, 1);
    EXPECT_EQ(output(16), std::vector<int16_t>(32, 0)) << "paused: silence";
}

TEST_F(MusicPlayerTest, APlayOnceTrackEndsInSilenceAndInactivity)
{
    ASSERT_TRUE(repeat("racing", 128, 0, 0, 1, [&] { return audio_is_music_owner(player); }));
    EXPECT_TRUE(music_player_is_active(player));
    /* 0.2 s of track: it ends while the request goes on */
    EXPECT_TRUE(repeat("racing", 128, 0, 0, 1, [&] { return !music_player_is_active(player); }));
    EXPECT_TRUE(audio_is_music_owner(player)) << "the source is still the player's";
    EXPECT_EQ(output(16), std::vector<int16_t>(32, 0));
}

TEST_F(MusicPlayerTest, ALoadingScreenHoldsTheTrackAndAnotherUserMayTakeTheSource)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(decoded("racing", 128, 0));
    EXPECT_FALSE(audio_is_music_owner(player)) << "decoded, held while output is not allowed";
    ASSERT_TRUE(repeat("racing", 128, 0, 1, 1, [&] { return audio_is_music_owner(player); }));
    request("racing", 128, 0, 1, 0);
    EXPECT_FALSE(audio_is_music_owner(player));
    request("racing", 128, 0, 1, 1);
    EXPECT_TRUE(audio_is_music_owner(player)) << "allowed again: from the start";

    static int other;
    ASSERT_EQ(audio_play_music([](int16_t *out, int frames, void *) { memset(out, 0, (size_t)frames * 4); }, &other),
              0);
    request("racing", 128, 0, 1, 1);
    EXPECT_TRUE(audio_is_music_owner(player)) << "taken back";
    std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(out, "music: PCM/racing sequence=0, 48000 Hz"), 3u) << out;
    EXPECT_EQ(count_lines(out, "music: PCM/racing held while the screen loads"), 1u) << out;
    EXPECT_EQ(count_lines(err, "music: PCM/racing lost the music output; taking it back"), 1u) << err;

    /* a name of 64 characters is no request */
    request(std::string(64, 'r').c_str(), 128, 0, 1, 1);
    EXPECT_FALSE(audio_is_music_owner(player));
    EXPECT_FALSE(music_player_is_active(player));
}

TEST_F(MusicPlayerTest, CustomMusicIsOfferedOutsideTheMenus)
{
    audio_set_custom_music_hook(
        [](void *, int, int16_t *out, int frames, int, int) {
            for (int i = 0; i < frames * 2; i++)
                out[i] = 77;
            return frames;
        },
        nullptr);
    const struct {
        const char *name;
        int32_t loop, context;
        int16_t first;
    } cases[] = {
        {"racing", 0, 0, -1},         /* the menus: the disc's track */
        {"racing", 0, 1, 77},         /* racing by name */
        {"replay_theater", 0, 2, 77}, /* the replay theater by name */
        {"goal", 0, 1, 0},            /* another name, once: the track (none here) */
        {"goal", 1, 1, 77},           /* a looping request */
        {"goal", 0, 3, 77},           /* the slideshow always */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.context));
        generation++;
        music_player_set_context(player, c.context);
        ASSERT_TRUE(decoded(c.name, 128, 0, c.loop));
        std::vector<int16_t> o = output(8);
        EXPECT_EQ(o[0], c.first < 0 ? disc.sample(0, 0) : c.first);
    }
    audio_set_custom_music_hook(nullptr, nullptr);
}
