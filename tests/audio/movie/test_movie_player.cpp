/* The movie player: its lines, the picture rate of field and frame
 * movies on a clock of our choosing, late pictures, looping, its sound
 * through the music source on SDL's dummy driver (also when another user
 * takes the source), the closing statistics and its texture in a hidden
 * window. */
#include "movie_test_support.h"

#include "audio/music/music.h"
#include "platform/audio.h"
#include "platform/host/host.h"
#include "tests/ui/ui_window.h"
#include "tools/fixture/fixture_volume.h"

#include <SDL2/SDL.h>

#include <string.h>

namespace
{

// A fixed start makes each due time exact to the nanosecond. The tests that use it pass the time
// in themselves, so a slow machine can delay decoding but can't move a deadline.
const uint64_t kStart = 1000000000000ull; /* a monotonic time of our own */

// The time picture `picture` (from 0) is due after the first, at rate * 1000/1001 pictures a
// second, rounded down to whole nanoseconds: due(1, 60) is 16,683,333. The multiplication has to
// come first: due(7, 60) is 116,783,333, but seven times the rounded due(1, 60) is 2 ns less, and
// the tests check to 1 ns.
uint64_t due(uint64_t picture, int rate)
{
    return picture * 1001000000ull / (uint64_t)rate;
}

/* Waits (at most 5 s) until a decoded picture waits. */
bool wait_frames(MoviePlayer *m)
{
    for (int i = 0; i < 2500 && !movie_has_frames(m); i++)
        SDL_Delay(2);
    return movie_has_frames(m);
}

// A failed open comes back as a Player holding null, so callers compare it with nullptr before
// using it.
Player open(const std::vector<uint8_t> &movie, int fields, int loop, int track)
{
    return Player(movie_open_copy(movie.data(), movie.size(), fields, loop, track));
}

// Counts lines by how they start, so a check can leave out the parts that vary, such as timings
// after "mean_ms=".
size_t count_lines(const std::string &text, const std::string &start)
{
    return fixture_lines_starting(fixture_text_lines(text), start).size();
}

} // namespace

TEST(MoviePlayer, FieldMoviesShow5994PicturesASecondAndFrameMovies2997)
{
    for (int fields : {1, 0}) {
        SCOPED_TRACE(fields ? "fields" : "frames");
        int rate = fields ? 60 : 30;
        testing::internal::CaptureStderr();
        Player m = open(tool_movie(fields), fields, 0, 0);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(m, nullptr) << err;
        EXPECT_EQ(count_lines(err, std::string("movie: linked libav decoder ready (in-process), fields=") +
                                       (fields ? "1" : "0") + " repeat=0"),
                  1u)
            << err;
        EXPECT_EQ(count_lines(err, "movie: linked libav MPEG-2 decoder "), 1u) << err;
        // The clock has no zero until the first picture is shown; the advance at kStart below sets
        // it.
        EXPECT_EQ(movie_clock_at(m.get(), kStart), 0u) << "before the first picture";
        ASSERT_TRUE(wait_frames(m.get()));
        EXPECT_TRUE(movie_advance(m.get(), kStart));
        EXPECT_EQ(movie_get_frames_shown(m.get()), 1u);
        for (uint64_t k = 1; k < 8; k++) {
            // A decoded picture must be waiting before both checks. Otherwise the refusal 1 ns
            // early could come from an empty queue and prove nothing about the due time.
            ASSERT_TRUE(wait_frames(m.get()));
            EXPECT_FALSE(movie_advance(m.get(), kStart + due(k, rate) - 1)) << "picture " << k << " not yet due";
            EXPECT_TRUE(movie_advance(m.get(), kStart + due(k, rate))) << "picture " << k << " due";
            EXPECT_EQ(movie_get_frames_shown(m.get()), k + 1);
        }
        EXPECT_EQ(movie_clock_at(m.get(), kStart + due(7, rate)), due(7, rate));
        // In the frame movie picture 7 is the last one, and it has only just begun: its time runs
        // until due(8, 30).
        EXPECT_FALSE(movie_finished_at(m.get(), kStart + due(7, rate))) << "pictures remain";
    }
}

TEST(MoviePlayer, AStalledMovieGoesOnFromTheNextPicture)
{
    Player m = open(tool_movie(0), 0, 0, 0);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(wait_frames(m.get()));
    movie_advance(m.get(), kStart);
    /* the drawing thread stalled for a second: one picture, not a race
     * through the backlog */
    ASSERT_TRUE(wait_frames(m.get()));
    SDL_Delay(100); /* the ring fills */
    // One second at 29.97 a second is about 30 pictures, more than the 8 this movie has. An
    // advance that caught up with the clock would run through all that is decoded; the count of 2
    // below shows that it takes one.
    uint64_t later = kStart + 1000000000ull;
    EXPECT_TRUE(movie_advance(m.get(), later));
    EXPECT_EQ(movie_get_frames_shown(m.get()), 2u);
    ASSERT_TRUE(wait_frames(m.get()));
    /* picture 2 (counting from 0) is due one picture's time after picture 1 */
    uint64_t next = later + due(2, 30) - due(1, 30);
    EXPECT_FALSE(movie_advance(m.get(), next - 1));
    EXPECT_TRUE(movie_advance(m.get(), next));
    EXPECT_EQ(movie_get_frames_shown(m.get()), 3u);
}

TEST(MoviePlayer, AMovieFinishesAfterItsLastPictureHadItsTime)
{
    testing::internal::CaptureStderr();
    int shown = 0;
    bool early = true, finished = false;
    {
        // The player lives in a block of its own so that it is closed, and has printed its closing
        // statistics, before the captured text is read. A failed open skips the loops by the
        // checks of `m` instead of leaving the test, so the capture is still ended.
        Player m = open(tool_movie(0), 0, 0, 0);
        for (int k = 0; m && k < 8 && wait_frames(m.get()); k++)
            shown += movie_advance(m.get(), kStart + due((uint64_t)k, 30));
        // Picture 7 is due at 233,566,666 ns and holds the screen for one more picture's time, so
        // the movie ends at due(8, 30) = 266,933,333 ns.
        uint64_t end = kStart + due(8, 30);
        // The time asked about stays the same in each round, so only the player's own progress can
        // change the answer.
        for (int i = 0; m && i < 2500 && !movie_finished_at(m.get(), end); i++)
            SDL_Delay(2);
        // Asked after the wait for `end`, so that the 1 ns is what separates this answer from the
        // next.
        early = m && movie_finished_at(m.get(), end - 1);
        finished = m && movie_finished_at(m.get(), end);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, 8);
    EXPECT_FALSE(early) << "the last picture still shows";
    EXPECT_TRUE(finished);
    EXPECT_EQ(count_lines(err, "movie: linked libav decoded=8 mean_ms="), 1u) << err;
}

TEST(MoviePlayer, ALoopingMovieNeverFinishesAndHasNoSound)
{
    // The movie does carry track 1 and the open asks for it, so the missing audio line below comes
    // from looping and not from a missing track.
    std::vector<uint8_t> movie = fixture_movie_with_sound(tool_movie(0), 1, sound_track(440, 0.2));
    testing::internal::CaptureStderr();
    Player m = open(movie, 0, 1, 1);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(count_lines(err, "movie: linked libav decoder ready (in-process), fields=0 repeat=1"), 1u) << err;
    EXPECT_EQ(count_lines(err, "movie: linked libav audio track="), 0u) << err;
    // Twenty pictures are two full passes of the 8 and half of a third. The due times run on
    // across each restart without a gap.
    for (uint64_t k = 0; k < 20; k++) {
        ASSERT_TRUE(wait_frames(m.get()));
        ASSERT_TRUE(movie_advance(m.get(), kStart + due(k, 30)));
    }
    EXPECT_FALSE(movie_finished_at(m.get(), kStart + due(40, 30)));
}

TEST(MoviePlayer, TheSoundTrackByItsNumber)
{
    std::vector<uint8_t> movie = fixture_movie_with_sound(tool_movie(0), 2, sound_track(440, 0.25));
    testing::internal::CaptureStderr();
    Player two = open(movie, 0, 0, 2), one = open(movie, 0, 0, 1), none = open(movie, 0, 0, 0);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(two && one && none);
    /* 12,000 samples a channel in ADPCM frames of 28, in whole blocks of
     * 32 frames (an interleave of 512 bytes) */
    size_t frames = (12000 + 27) / 28;
    // 12,000 samples need 429 ADPCM frames, which round up to 14 blocks of 32, or 448 frames; at
    // 28 samples each the line must say 12,544.
    frames = (frames + 31) / 32 * 32 * 28;
    EXPECT_EQ(count_lines(err, "movie: linked libav audio track=2 frames=" + std::to_string(frames) + " stereo=48000"),
              1u)
        << err;
    EXPECT_EQ(count_lines(err, "movie: linked libav unsupported/missing audio track=1"), 1u) << err;
    EXPECT_EQ(count_lines(err, "movie: linked libav audio track="), 1u) << "none asked for track 0";
}

TEST(MoviePlayer, BadMoviesOpenNothing)
{
    uint8_t byte = 0;
    EXPECT_EQ(movie_open_copy(&byte, 0, 0, 0, 0), nullptr);
    // Only one byte stands behind the pointer, so the size has to be refused before any of the
    // data is read.
    EXPECT_EQ(movie_open_copy(&byte, MOVIE_SIZE_MAX + 1, 0, 0, 0), nullptr) << "over 512 MiB, never read";
    std::vector<uint8_t> noise(5000, 0x42);
    testing::internal::CaptureStderr();
    EXPECT_EQ(open(noise, 0, 0, 1), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "movie: linked libav decoder failed to initialize"), 1u) << err;
    movie_close(nullptr);
    EXPECT_EQ(movie_get_frames_shown(nullptr), 0u);
    EXPECT_EQ(movie_draw(nullptr, 0, 0, 1, 1, 1), 0);
}

class MovieSound : public ::testing::Test
{
  protected:
    void SetUp() override { fixture_set_env("SDL_AUDIODRIVER", "dummy"); }
    // The test's players are locals and already closed here. The audio device is closed before the
    // driver setting is changed back.
    void TearDown() override
    {
        audio_close();
        fixture_set_env("SDL_AUDIODRIVER", nullptr);
    }
};

TEST_F(MovieSound, ItsSoundTakesTheMusicSourceAtTheFirstPicture)
{
    std::vector<uint8_t> movie = fixture_movie_with_sound(tool_movie(0), 1, sound_track(440, 0.1));
    testing::internal::CaptureStderr();
    Player m = open(movie, 0, 0, 1);
    ASSERT_NE(m, nullptr);
    movie_set_music(m.get(), 1);
    ASSERT_TRUE(wait_frames(m.get()));
    // The real time is passed here, not kStart, because the sound plays in real time.
    EXPECT_TRUE(movie_advance(m.get(), plat_now_ns()));
    EXPECT_TRUE(audio_is_music_owner(m.get()));
    /* the clock is the music source's: it keeps counting past the sound's end */
    SDL_Delay(300);
    uint64_t clock = movie_clock_ns(m.get());
    EXPECT_GT(clock, 150000000ull);
    EXPECT_LT(clock, 2000000000ull);
    movie_set_music(m.get(), 0);
    EXPECT_FALSE(audio_is_music_owner(m.get())) << "forbidden: given back at once";
    EXPECT_GE(movie_clock_ns(m.get()), clock) << "the clock goes on";
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "movie: linked libav music output=playing"), 1u) << err;

    /* forbidden before the first picture: the source is never taken */
    Player silent = open(movie, 0, 0, 1);
    ASSERT_TRUE(wait_frames(silent.get()));
    EXPECT_TRUE(movie_advance(silent.get(), plat_now_ns()));
    EXPECT_FALSE(audio_is_music_owner(silent.get()));
}

/* The music player takes the music source back by design: it does so
 * while the movie's sound plays, plays a while and gives it up again. The
 * movie's clock goes on from its last sound time, and it still finishes. */
TEST_F(MovieSound, AMovieWhoseSourceTheMusicPlayerTakesStillFinishes)
{
    FixtureTempDir dir;
    FixtureVolume v;
    v.add_path("/bgm/us/ads.inf", fixture_mads({{"racing", {{"t.ads", "", "", ""}}}}), false);
    v.add_path("/bgm/us/t.ads", sound_track(300, 0.2), false);
    std::string disc = dir.write("VX8.VOL", v.build());
    MusicPlayer *music = music_player_create(disc.c_str());
    ASSERT_NE(music, nullptr);
    /* its track decoded beforehand, held while output is not allowed */
    for (int i = 0; i < 2500; i++) {
        // The last argument is the permission to play. With 0 the request can be repeated until
        // the track is ready without taking the source from anyone.
        music_player_request(music, "racing", 128, 1, 0, 1, 1, 0);
        if (!music_player_is_active(music))
            break;
        SDL_Delay(2);
    }
    std::vector<uint8_t> movie = fixture_movie_with_sound(tool_movie(0), 1, sound_track(440, 0.5));
    Player m = open(movie, 0, 0, 1);
    ASSERT_NE(m, nullptr);
    movie_set_music(m.get(), 1);
    int taken = 0, given_back = 0;
    uint64_t start = plat_now_ns();
    while (!movie_is_finished(m.get()) && plat_now_ns() - start < 5000000000ull) {
        movie_advance(m.get(), plat_now_ns());
        uint64_t shown = movie_get_frames_shown(m.get());
        // From the third picture the request is repeated on each pass until the music is stopped.
        // The movie's own 0.5 s of sound outlasts its 267 ms of pictures, so the source is taken
        // while that sound still plays.
        if (shown >= 3 && !given_back) {
            music_player_request(music, "racing", 128, 1, 0, 1, 1, 1);
            taken |= audio_is_music_owner(music);
        }
        // Two pictures later, about 67 ms, the music stops. `given_back` also ends the requests
        // above, which would otherwise start it again.
        if (shown >= 5 && taken && !given_back) {
            music_player_stop(music);
            given_back = 1;
        }
        SDL_Delay(2);
    }
    EXPECT_TRUE(taken);
    EXPECT_TRUE(given_back);
    EXPECT_TRUE(movie_is_finished(m.get()));
    EXPECT_EQ(movie_get_frames_shown(m.get()), 8u);
    // The nominal length is 267 ms. A clock that stood still after losing the source would keep
    // the loop going to its 5 s limit.
    EXPECT_LT(plat_now_ns() - start, 2000000000ull) << "8 pictures at 29.97 a second";
    music_player_destroy(music);
}

TEST(MovieDraw, ItsPicturesOnATexture)
{
    if (ui_test_window_open() != 0)
        GTEST_SKIP() << "no window";
    {
        Player m = open(tool_movie(0), 0, 0, 0);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(wait_frames(m.get()));
        EXPECT_EQ(movie_draw(m.get(), 0, 0, 640, 448, 1.0f), 1) << "the first picture";
        movie_free_texture(m.get());
        ASSERT_TRUE(wait_frames(m.get()));
        int drawn = 0;
        // With the texture freed there is nothing to draw until the next picture falls due, about
        // 33 ms after the first, so draws are repeated for up to a second.
        for (int i = 0; i < 100 && !drawn; i++) {
            drawn = movie_draw(m.get(), 0, 0, 640, 448, 0.5f);
            SDL_Delay(10);
        }
        EXPECT_EQ(drawn, 1) << "made again for the next picture";
        for (int i = 0; i < 500 && !movie_is_finished(m.get()); i++) {
            movie_draw(m.get(), 0, 0, 640, 448, 0.5f);
            SDL_Delay(5);
        }
        EXPECT_TRUE(movie_is_finished(m.get()));
        movie_free_texture(m.get());
        EXPECT_EQ(movie_draw(m.get(), 0, 0, 640, 448, 1.0f), 0) << "no picture to come, no texture";
    }
    ui_test_window_close();
}
