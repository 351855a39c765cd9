/*
 * Menu movies with a fake movie player whose open sleeps: the loader
 * thread and its generations, posters from the course picture set, the
 * swap and the hand-back of the previous player, names refused, and the
 * switch that turns movies off.
 */
#include "menu_test_support.h"

#include "tools/fixture/fixture_ipua.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// What the fake's MoviePlayer pointers really point to; movie_close casts back to this type to
// delete it.
struct FakeMovie {
    std::vector<uint8_t> bytes;
    int32_t repeat;
};

// Shared between the loader thread and the test. The opened files are read and written under the
// lock, while the two counters are atomic so that tests can poll them without it.
struct MovieLog {
    std::mutex lock;
    std::vector<std::vector<uint8_t>> opened;
    std::atomic<int> closed{0};
    std::atomic<int> decoded{0};
    int open_ms = 20;
};

// The hooks have no captures and reach the current test's log through this pointer, so SetUp sets
// it before installing them.
MovieLog *g_movies_log;

MenuAudioHooks movie_hooks()
{
    MenuAudioHooks h = {};
    h.movie_open_copy = [](void *, const uint8_t *bytes, uint64_t size, int32_t, int32_t repeat, int32_t) {
        // Sleeps before taking the lock, so a slow open does not keep the test from reading the
        // log.
        std::this_thread::sleep_for(std::chrono::milliseconds(g_movies_log->open_ms));
        std::lock_guard<std::mutex> guard(g_movies_log->lock);
        g_movies_log->opened.emplace_back(bytes, bytes + size);
        return (MoviePlayer *)new FakeMovie{std::vector<uint8_t>(bytes, bytes + size), repeat};
    };
    h.movie_close = [](void *, MoviePlayer *m) {
        g_movies_log->closed++;
        delete (FakeMovie *)m;
    };
    // Reports frames at once, so an opened player never has to wait for its first picture.
    h.movie_has_frames_or_finished = [](void *, MoviePlayer *) { return 1; };
    h.movie_draw = [](void *, MoviePlayer *, float, float, float, float, float) { return 1; };
    // Hands out one zeroed buffer of 640 * 448 * 4 = 1146880 bytes for each picture in the set,
    // and counts the call so tests can tell whether posters were decoded.
    h.movie_decode_pictures = [](void *, const PictureArchive *set, uint8_t ***out) {
        g_movies_log->decoded++;
        *out = (uint8_t **)calloc(set->count, sizeof **out);
        for (uint32_t i = 0; i < set->count; i++)
            (*out)[i] = (uint8_t *)calloc(640 * 448, 4);
        return 1;
    };
    return h;
}

/* A program-stream pack header first, as ffmpeg's MPEG-PS muxer writes. */
std::vector<uint8_t> pss_bytes()
{
    std::vector<uint8_t> b = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01};
    // Body byte i is i * 7 modulo 256, so byte 37 is 3. With the ten header bytes the file has
    // 3010 bytes, and a cut or shortened read shows in the comparison.
    for (int i = 0; i < 3000; i++)
        b.push_back((uint8_t)(i * 7));
    return b;
}

// Tests call start() to build the volume and begin loading, then draw() once for each frame. The
// log is a member, so it is still there when TearDown closes the last players.
class MenuMovieTest : public ::testing::Test {
  public:
    FixtureTempDir dir;
    FixtureVolume layer;
    DiscVolume *disc = nullptr;
    MenuMovieState *state = nullptr;
    MovieLog log;

    void SetUp() override
    {
        g_movies_log = &log;
        MenuAudioHooks hooks = movie_hooks();
        menu_set_audio_hooks(&hooks);
        // The switch is reset after the variable is cleared, so an earlier test's setting does not
        // decide whether movies play in this one.
        fixture_set_env("KIVO_NO_MOVIES", nullptr);
        menu_movies_reset_switch();
    }
    void TearDown() override
    {
        // The movie state was created over the disc, so it goes first. The hooks stay until both
        // are gone, because closing a player goes through them.
        menu_movies_destroy(state);
        disc_close_volume(disc);
        menu_set_audio_hooks(nullptr);
        fixture_set_env("KIVO_NO_MOVIES", nullptr);
        menu_movies_reset_switch();
    }

    // Puts intro and garage on the disc as movies, and on request a picture set. An empty pictures
    // argument means a valid set with the single poster course_a, a name that has no movie file.
    void start(bool with_pictures, const std::vector<uint8_t> &pictures = {})
    {
        layer.add_path("/mpeg/main/intro.pss", pss_bytes(), false);
        layer.add_path("/mpeg/main/garage.pss", pss_bytes(), false);
        if (with_pictures)
            layer.add_path("/mpeg/main/course.ipic",
                           pictures.empty()
                               ? fixture_ipua_write({{"course_a", 640, 448, 1, fixture_ipum_body(1, 64)}})
                               : pictures,
                           false);
        disc = disc_open_volume(dir.write("LAYER1.VOL", layer.build()).c_str(), nullptr);
        ASSERT_NE(disc, nullptr);
        state = menu_movies_create(disc);
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(menu_movies_start(state), 1);
    }

    int draw(const char *name, int32_t repeat = 0)
    {
        return menu_draw_movie_face(state, name, 0, 0, 320, 224, 1.0f, 0, repeat, 0);
    }

    MenuMovieStatus status()
    {
        MenuMovieStatus s;
        menu_movies_status(state, &s);
        return s;
    }

    /* draws until the request was answered (or 5 s) */
    bool draw_until_answered(const char *name, int32_t repeat = 0)
    {
        // Drawing belongs in the loop: the frame makes the request and also swaps in the loaded
        // player, so waiting without drawing would never see it shown.
        for (int i = 0; i < 5000; i++) {
            draw(name, repeat);
            MenuMovieStatus s = status();
            // Loaded alone is not enough. The answer counts once the movie of this generation is
            // on screen, or once its load has failed, when there is nothing to swap in.
            if (s.loaded_generation == s.request_generation && (s.shown_generation == s.request_generation ||
                                                                 s.load_failed))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(MenuMovieTest, TheLoaderOpensTheWholeFileAndTheFaceSwapsItIn)
{
    start(false);
    EXPECT_EQ(draw("intro"), 0); /* nothing to show before the loader answers */
    ASSERT_TRUE(draw_until_answered("intro"));
    {
        // The lock ends with this block. Held any longer it would stop the loader at the open of
        // the next movie, and the wait for "garage" would run out.
        std::lock_guard<std::mutex> guard(log.lock);
        ASSERT_EQ(log.opened.size(), 1u);
        EXPECT_EQ(log.opened[0], pss_bytes());
        EXPECT_EQ(log.opened[0][3], 0xBA);
    }
    EXPECT_EQ(draw("intro"), 1);
    EXPECT_EQ(status().poster_only, 0);

    /* another movie: the old player fades out, goes back to the loader
     * and is closed there */
    ASSERT_TRUE(draw_until_answered("garage"));
    // Frames go on for up to 400 * 2 ms, since the old player has to fade out before it is handed
    // back.
    for (int i = 0; i < 400 && log.closed.load() == 0; i++) {
        draw("garage");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One close, for the intro; garage stays open and visible.
    EXPECT_EQ(log.closed.load(), 1);
    EXPECT_EQ(status().visible, 1);
}

TEST_F(MenuMovieTest, AProgramStreamFromTheSecondLayer)
{
    std::string pss = dir.file("intro.pss");
    // The movie is a real one made by ffmpeg, so the test is skipped where the command fails.
    if (fixture_run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 -t 0.2 -c:v mpeg2video "
                    "-f vob \"" + pss + "\"") != 0)
        GTEST_SKIP() << "ffmpeg cannot write MPEG-PS here";
    std::vector<uint8_t> movie = fixture_read_file(pss);
    ASSERT_GE(movie.size(), 4u);
    FixtureVolume l1;
    l1.add_path("/mpeg/main/intro.pss", movie, false);
    l1.pad_to = 0;
    // The first layer holds only an unrelated file, so the movie can come from nowhere but the
    // second.
    FixtureVolume l0;
    l0.add_path("/projects/none.txt", {1}, false);
    std::vector<uint8_t> image = fixture_iso_dual_layer({{"VX8.VOL;1", l0.build()}}, {{"VX8L1.VOL;1", l1.build()}});
    image.resize(image.size() + 1024 * 1024); /* the layer-1 scan reads whole MiB chunks */
    disc = disc_open_volume_layer1(dir.write("dual.iso", image).c_str(), nullptr);
    ASSERT_NE(disc, nullptr);
    state = menu_movies_create(disc);
    ASSERT_EQ(menu_movies_start(state), 1);
    ASSERT_TRUE(draw_until_answered("intro"));
    // Held to the end of the body and released before TearDown destroys the movie state.
    std::lock_guard<std::mutex> guard(log.lock);
    ASSERT_EQ(log.opened.size(), 1u);
    EXPECT_EQ(log.opened[0], movie);
    EXPECT_EQ(std::vector<uint8_t>(log.opened[0].begin(), log.opened[0].begin() + 4),
              (std::vector<uint8_t>{0x00, 0x00, 0x01, 0xBA}));
}

// Drawing the same face again keeps its generation, but a different repeat value makes a new
// request, which the loader has to answer as well.
TEST_F(MenuMovieTest, ChangingOnlyRepeatRaisesTheGeneration)
{
    start(false);
    draw("intro");
    uint32_t first = status().request_generation;
    draw("intro");
    EXPECT_EQ(status().request_generation, first);
    draw("intro", 1);
    EXPECT_EQ(status().request_generation, first + 1);
    ASSERT_TRUE(draw_until_answered("intro", 1));
}

TEST_F(MenuMovieTest, AMissingMovieKeepsItsPoster)
{
    start(true);
    // Waits up to 2 s for the picture set to reach the decoder, since the poster can only stand in
    // once there is one.
    for (int i = 0; i < 2000 && log.decoded.load() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    testing::internal::CaptureStderr();
    bool answered = draw_until_answered("course_a");
    // The capture ends before the ASSERT, so a failed wait does not leave stderr redirected for
    // the tests that follow.
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);
    EXPECT_NE(err.find("movie: cannot load course_a; skipping unavailable movie\n"), std::string::npos) << err;
    /* the answer may come in just after a frame: the next frame shows it */
    EXPECT_EQ(draw("course_a"), 1); /* the poster stands in */
    EXPECT_EQ(status().poster_only, 1);
    EXPECT_EQ(status().load_failed, 1);
}

TEST_F(MenuMovieTest, ACorruptPictureSetGivesNoPosters)
{
    std::vector<uint8_t> corrupt = fixture_ipua_write({{"course_a", 640, 448, 1, fixture_ipum_body(1, 64)}});
    // Cut to 20 bytes, the set is rejected before the decode hook is called, which the zero count
    // confirms. The missing movie is still answered, but no poster takes its place.
    corrupt.resize(20);
    start(true, corrupt);
    ASSERT_TRUE(draw_until_answered("course_a"));
    EXPECT_EQ(log.decoded.load(), 0);
    EXPECT_EQ(draw("course_a"), 0);
    EXPECT_EQ(status().poster_only, 1);
}

// Names with a path in them and names of 100 characters are refused at the draw itself, so no wait
// is needed before the checks.
TEST_F(MenuMovieTest, RefusedNamesDrawNothing)
{
    start(false);
    std::string hundred(100, 'a');
    for (const char *name : {"mpeg/intro", "..\\intro", hundred.c_str()}) {
        EXPECT_EQ(draw(name), 0) << name;
        EXPECT_EQ(status().poster_only, 1) << name;
    }
    // One character below the refused length: 99 is accepted and becomes a normal request, so
    // poster_only is 0.
    std::string ninety_nine(99, 'a');
    draw(ninety_nine.c_str());
    EXPECT_EQ(status().poster_only, 0);
}

TEST_F(MenuMovieTest, TheSwitchTurnsMoviesOff)
{
    fixture_set_env("KIVO_NO_MOVIES", "1");
    // SetUp has already reset the switch with the variable unset, so it must be reset again for
    // the new value to count.
    menu_movies_reset_switch();
    testing::internal::CaptureStderr();
    start(true);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(draw("intro"), 0);
    // One more query after three draws, to show that asking again does not repeat the message.
    menu_movies_disabled();
    std::string err = testing::internal::GetCapturedStderr();
    const std::string line =
        "movie: disabled by KIVO_NO_MOVIES=1 (or the no-movies file); the menu shows posters only\n";
    size_t at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    // Searching on from just past the first match finds a second copy if there is one; the line
    // may appear only once.
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << err;
    EXPECT_EQ(status().poster_only, 1);
    // The start still succeeds with movies off, but neither the picture set nor a movie file gets
    // as far as the hooks.
    EXPECT_EQ(log.decoded.load(), 0);
    std::lock_guard<std::mutex> guard(log.lock);
    EXPECT_TRUE(log.opened.empty());
}

} // namespace
