/* audio_register_hooks() also fills the disc music, stream player and
 * movie members of the menu host's table and the start-up's table: called
 * through the menu's and the start-up's own wrappers over a disc of our
 * own, with the menu's movie record drawing an ffmpeg-made movie in a
 * hidden window until its end is reported once. */
#include "audio/audio.h"

#include "audio/music/music.h"
#include "menu/menu_testing.h"
#include "platform/app/config/app_config.h"
#include "platform/audio.h"
#include "tests/ui/ui_window.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_ipua.h"
#include "tools/fixture/fixture_movie.h"
#include "tools/fixture/fixture_music.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <string.h>

namespace
{

// Writes a built volume to a temporary directory and keeps it open for one test. The directory is
// declared first and so destroyed last, after the destructor body has closed the volume inside it.
struct Disc {
    FixtureTempDir dir;
    std::string path;
    DiscVolume *disc = nullptr;
    explicit Disc(const FixtureVolume &v)
    {
        path = dir.write("VX8.VOL", v.build());
        // A failed open leaves null here, and each test asserts on it after construction, because
        // googletest's fatal assertions cannot be used in a constructor.
        disc = disc_open_volume(path.c_str(), nullptr);
    }
    ~Disc() { disc_close_volume(disc); }
};

// The index lists two tracks but the volume stores a file for a.ads alone. The expected count of 2
// therefore comes from the index, not from the files present.
FixtureVolume music_volume()
{
    FixtureVolume v;
    v.add_path("/bgm/us/ads.inf",
               fixture_mads({{"racing", {{"a.ads", "A title", "An artist", ""}, {"b.ads", "B", "", ""}}}}), false);
    v.add_path("/bgm/us/a.ads", fixture_ads_track(fixture_stereo_sine(500, 48000, 0.2, 9000), 48000), true);
    return v;
}

} // namespace

TEST(AudioTables, DiscMusicAndTheStreamPlayer)
{
    // Empties both tables first, so that hooks registered by an earlier test in the same process
    // cannot answer the calls below.
    menu_set_audio_hooks(nullptr);
    app_set_audio_hooks(nullptr);
    Disc d(music_volume());
    ASSERT_NE(d.disc, nullptr);
    uint8_t record[BGM_PLAYLIST_RECORD_SIZE];
    EXPECT_EQ(menu_audio_count_tracks(d.disc, "racing"), 0) << "before registration: the nothing-answers";
    EXPECT_EQ(app_music_player_create(d.path.c_str()), nullptr);
    audio_register_hooks();

    EXPECT_EQ(menu_audio_count_tracks(d.disc, "racing"), 2);
    char texts[3][128];
    ASSERT_TRUE(menu_audio_get_track_info(d.disc, 0, texts));
    EXPECT_STREQ(texts[1], "An artist");
    // The caller passes the size of its record, and one byte less is enough for the call to answer
    // 0.
    EXPECT_EQ(menu_audio_build_race_playlist(record, d.disc, sizeof record - 1), 0) << "a record of another size";
    EXPECT_EQ(menu_audio_build_race_playlist(record, d.disc, sizeof record), 0) << "no playlist script";
    EXPECT_EQ(menu_audio_build_slide_playlist(record, d.disc, sizeof record), 0);
    int32_t tracks[4];
    EXPECT_EQ(menu_audio_build_library(d.disc, tracks, 4), 0);
    // Equal seeds go through the table and through the direct call. Comparing the advanced seeds
    // as well as the results catches a substitute that returns a matching number without stepping
    // the state.
    uint32_t a = 77, b = 77;
    EXPECT_EQ(menu_audio_random_float(&a), music_random_float(&b)) << "the game's generator, not a stand-in";
    EXPECT_EQ(a, b);

    // SDL's dummy driver consumes audio without a sound card, so the player can run on any
    // machine.
    fixture_set_env("SDL_AUDIODRIVER", "dummy");
    MusicPlayer *player = app_music_player_create(d.path.c_str());
    ASSERT_NE(player, nullptr);
    menu_audio_player_set_context(player, 0);
    bool playing = false;
    // The request is repeated on each pass until the player owns the music output, for at most
    // 2,500 passes of 2 ms, about five seconds.
    for (int i = 0; i < 2500 && !playing; i++) {
        menu_audio_player_request(player, "racing", 128, 1, 0, 1, 1, 1);
        playing = audio_is_music_owner(player);
        SDL_Delay(2);
    }
    EXPECT_TRUE(playing);
    EXPECT_TRUE(menu_audio_player_is_active(player));
    // Stopping from the paused state must still give up the output and leave the player inactive.
    menu_audio_player_set_paused(player, 1);
    menu_audio_player_stop(player);
    EXPECT_FALSE(audio_is_music_owner(player));
    EXPECT_FALSE(menu_audio_player_is_active(player));
    // The player is stopped, then destroyed, and the device is closed last.
    app_music_player_destroy(player);
    audio_close();
    fixture_set_env("SDL_AUDIODRIVER", nullptr);
    menu_set_audio_hooks(nullptr);
    app_set_audio_hooks(nullptr);
}

TEST(AudioTables, TheMenuMovieRecordAnswersTheStartUpsQuestions)
{
    FixtureTempDir dir;
    std::string error;
    // Six is the frame count that the movie questions must report at the end. An empty result
    // means the movie could not be made, and the error text then goes into the assertion.
    std::vector<uint8_t> movie = fixture_movie_ffmpeg(dir, 6, false, &error);
    ASSERT_FALSE(movie.empty()) << error;
    FixtureVolume layer;
    layer.add_path("/mpeg/main/clip.pss", movie, false);
    Disc d(layer);
    ASSERT_NE(d.disc, nullptr);
    // The skip returns before any hook is registered, so it leaves no table filled for later
    // tests.
    if (ui_test_window_open() != 0)
        GTEST_SKIP() << "no window";
    audio_register_hooks();

    /* the menu's picture decode: the dummy pictures of a set fail whole */
    std::vector<uint8_t> set_bytes = fixture_ipua_write({{"p", 640, 448, 1, fixture_ipum_body(1, 300)}});
    PictureArchive set;
    ASSERT_TRUE(asset_open_ipua(&set, set_bytes.data(), set_bytes.size()));
    // A non-null starting value, so that finding null afterwards proves the failed decode wrote to
    // the output pointer.
    uint8_t *sentinel[1] = {};
    uint8_t **pictures = sentinel;
    EXPECT_EQ(menu_audio_movie_decode_pictures(&set, &pictures), 0);
    EXPECT_EQ(pictures, nullptr);

    MenuMovieState *record = menu_movies_create(d.disc);
    ASSERT_TRUE(menu_movies_start(record));
    // The app_movie questions take no record argument; they answer for the one set here. Before a
    // clip is drawn the name is empty, nothing is waiting and no frame count is available.
    menu_set_movie_state(record);
    EXPECT_STREQ(app_movie_name(), "");
    EXPECT_FALSE(app_movie_waiting());
    uint64_t frames = 99;
    EXPECT_FALSE(app_movie_frames(&frames));
    char name[64];
    int finished = 0, waited = 0;
    uint64_t reported = 0;
    // One pass stands for one menu frame: begin, draw, end, then the questions. At 4 ms a pass the
    // limit of 1,500 gives the movie about six seconds to finish.
    for (int i = 0; i < 1500 && !finished; i++) {
        menu_movies_begin_frame(record);
        menu_draw_movie_face(record, "clip", 0, 0, 640, 448, 1.0f, 0, 0, 0);
        menu_movies_end_frame(record);
        // Counts the passes spent waiting. This has to be sampled inside the loop, since the
        // answer is false again once the movie has played.
        waited += app_movie_waiting();
        // Taking the report also clears it: the loop ends on the first true, and the same question
        // after one more draw of the clip answers false.
        finished = app_movie_take_finished(name, sizeof name, &reported);
        SDL_Delay(4);
    }
    EXPECT_STREQ(app_movie_name(), "clip");
    EXPECT_GT(waited, 0) << "waiting for its first picture";
    EXPECT_FALSE(app_movie_waiting());
    ASSERT_TRUE(finished);
    EXPECT_STREQ(name, "clip");
    EXPECT_EQ(reported, 6u);
    ASSERT_TRUE(app_movie_frames(&frames));
    EXPECT_EQ(frames, 6u);
    menu_draw_movie_face(record, "clip", 0, 0, 640, 448, 1.0f, 0, 0, 0);
    EXPECT_FALSE(app_movie_take_finished(name, sizeof name, &reported)) << "reported once";
    // Withdrawn before the record is destroyed, so the questions are not left pointing at freed
    // memory.
    menu_set_movie_state(nullptr);
    menu_movies_destroy(record);
    ui_test_window_close();
    menu_set_audio_hooks(nullptr);
    app_set_audio_hooks(nullptr);
}
