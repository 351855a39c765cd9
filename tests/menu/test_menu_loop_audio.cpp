/*
 * The menus' music and movies as the main loop reaches them through the
 * table the menus register: start-up's record, each pass's gating of the
 * page music and of the scripts' PCM stream, the jukebox, and the movie
 * frame. The sequence player renders at once; the PCM player, the music
 * output and the jukebox only record.
 */
#include "menu_test_support.h"

#include "platform/app/app.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

struct LoopAudioFake {
    int requests = 0, stops = 0, jukebox_updates = 0, plays = 0;
    std::string stream;
    bool jukebox_here = false;
};

LoopAudioFake *g_loop_fake;

/* one sequence per name "title", rendered far enough to play at once */
MenuAudioHooks loop_audio_hooks()
{
    MenuAudioHooks h = {};
    h.music_seq_count = [](void *, DiscVolume *, const char *name) { return strcmp(name, "title") == 0 ? 1u : 0u; };
    h.music_seq_open = [](void *, DiscVolume *, const char *name, uint32_t) {
        return strcmp(name, "title") == 0 ? (SequencePlayer *)new int(0) : nullptr;
    };
    h.music_seq_destroy = [](void *, SequencePlayer *p) { delete (int *)p; };
    h.music_seq_render_tempo = [](void *, SequencePlayer *, double, MenuSeqProgressFn progress, void *user) {
        progress(user, 8192);
        return 1;
    };
    h.audio_play_music = [](void *, MenuMusicSourceFn, void *owner) {
        g_loop_fake->plays += owner != nullptr;
        return 0;
    };
    h.music_player_request = [](void *, MusicPlayer *, const char *name, int32_t, uint64_t, int32_t, int32_t,
                                int32_t, int) {
        g_loop_fake->requests++;
        g_loop_fake->stream = name;
    };
    h.music_player_stop = [](void *, MusicPlayer *) { g_loop_fake->stops++; };
    h.music_player_is_active = [](void *, MusicPlayer *) { return 1; };
    h.jukebox_is_host = [](void *, MenuHost *) { return g_loop_fake->jukebox_here ? 1 : 0; };
    h.jukebox_update = [](void *, int) { g_loop_fake->jukebox_updates++; };
    return h;
}

class MenuLoopAudioTest : public MenuTest {
  public:
    LoopAudioFake fake;
    int player = 0;

    void SetUp() override
    {
        MenuTest::SetUp();
        g_loop_fake = &fake;
        MenuAudioHooks hooks = loop_audio_hooks();
        menu_set_audio_hooks(&hooks);
        add_pages("arcade", "ArcadeProject", {"TopRoot", "MovieRoot"});
        ASSERT_NE(open("arcade"), nullptr);
        menu_register_app_hooks();
        std::string image = dir.file("VX8.VOL");
        movies = app_menu_start_menu_audio(image.c_str(), 1.0, (MusicPlayer *)&player, nullptr);
    }
    void TearDown() override
    {
        app_menu_stop_menu_audio();
        app_set_menu_hooks(nullptr);
        menu_set_front_state(nullptr);
        menu_set_loading_pump(nullptr, nullptr);
        menu_set_audio_hooks(nullptr);
        MenuTest::TearDown();
    }
    void pass(int enabled, int stream_allowed, int forget = 0)
    {
        AppMusicPass p = {enabled, stream_allowed, forget};
        app_menu_music_pass(host, &p);
    }
    void request_stream(const char *group)
    {
        host->stream_requested = 1;
        snprintf(host->stream_group, sizeof host->stream_group, "%s", group);
        host->stream_volume = 120;
    }
    void *movies = nullptr;
};

} // namespace

/* Start-up's call makes both records current; the movie record is what
 * the page drawing is handed. The stop releases both. */
TEST_F(MenuLoopAudioTest, StartUpMakesBothRecords)
{
    EXPECT_NE(menu_get_menu_music(), nullptr);
    EXPECT_EQ(movies, (void *)menu_movie_state());
    EXPECT_NE(movies, nullptr);
    app_menu_stop_menu_audio();
    EXPECT_EQ(menu_get_menu_music(), nullptr);
    EXPECT_EQ(menu_movie_state(), nullptr);
}

/* The page music starts only with the loop's gating open: output allowed
 * (once) and music enabled (each pass) for the host handed over. */
TEST_F(MenuLoopAudioTest, PageMusicFollowsTheGating)
{
    const struct {
        const char *what;
        int output_allowed, enabled, plays;
    } cases[] = {
        {"both open", 1, 1, 1},
        {"a screenshot run without music", 0, 1, 0},
        {"menu music not allowed this pass", 1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app_menu_stop_menu_audio();
        std::string image = dir.file("VX8.VOL");
        app_menu_start_menu_audio(image.c_str(), 1.0, (MusicPlayer *)&player, nullptr);
        fake.plays = 0;
        app_menu_set_music_output_allowed(c.output_allowed);
        pass(c.enabled, 1);
        testing::internal::CaptureStdout();
        menu_set_page_music(host, "title");
        for (int i = 0; i < 2000 && fake.plays == 0; i++) {
            pass(c.enabled, 1);
            if (c.plays == 0 && i > 50)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fake.plays, c.plays);
        EXPECT_EQ(out.find("music: title sequence=0") != std::string::npos, c.plays == 1) << out;
    }
}

/* The scripts' PCM stream: the loop's own gating decides, not the menu
 * music's; a jukebox on this host takes over and the player stops. The
 * scripts hear whether their stream plays. */
TEST_F(MenuLoopAudioTest, TheStreamFollowsTheLoopsGating)
{
    const struct {
        const char *what;
        int enabled, stream_allowed;
        bool jukebox;
        int requests, stops, jukebox_updates, playing;
    } cases[] = {
        {"menus", 1, 1, false, 1, 0, 0, 1},
        {"a quick menu: no menu music, the stream plays", 0, 1, false, 1, 0, 0, 1},
        {"the movie page or a screenshot run: the player stops", 1, 0, false, 0, 1, 0, 0},
        {"the jukebox of this host", 1, 1, true, 0, 1, 1, 0},
    };
    app_menu_set_music_output_allowed(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fake = LoopAudioFake{};
        fake.jukebox_here = c.jukebox;
        request_stream("racing");
        host->stream_playing = -1;
        pass(c.enabled, c.stream_allowed);
        EXPECT_EQ(fake.requests, c.requests);
        EXPECT_EQ(fake.stops, c.stops);
        EXPECT_EQ(fake.jukebox_updates, c.jukebox_updates);
        EXPECT_EQ(host->stream_playing, c.playing);
        if (c.requests) {
            EXPECT_EQ(fake.stream, "racing");
        }
    }
}

/* The scripts' stream request prepares the PCM player at once, except on
 * the jukebox's own page, whose requests are catalog tracks. */
TEST_F(MenuLoopAudioTest, TheRequestHookLeavesTheJukeboxStreamAlone)
{
    for (bool jukebox : {false, true}) {
        SCOPED_TRACE(jukebox ? "the jukebox of this host" : "menus");
        host->stream_requested = 0;
        pass(1, 1);
        fake = LoopAudioFake{};
        fake.jukebox_here = jukebox;
        request_stream("racing");
        menu_prepare_page_music(host);
        EXPECT_EQ(fake.requests, jukebox ? 0 : 1);
    }
}

/* Around the drawing: a frame with no face drawn clears the request, so
 * the same face asks again (a new generation) on the next frame; a frame
 * with the face drawn keeps it. */
TEST_F(MenuLoopAudioTest, MovieFrameAroundTheDrawing)
{
    MenuMovieState *s = menu_movie_state();
    ASSERT_NE(s, nullptr);
    AppMovieStatus status;
    app_menu_movies_begin_frame();
    menu_draw_movie_face(s, "opening", 0, 0, 640, 448, 1.0f, 0, 1, 0);
    app_menu_movies_end_frame();
    app_menu_movies_status(&status);
    EXPECT_EQ(status.drawn, 1);
    uint32_t first = status.request_generation;
    EXPECT_GT(first, 0u);

    app_menu_movies_begin_frame();
    menu_draw_movie_face(s, "opening", 0, 0, 640, 448, 1.0f, 0, 1, 0);
    app_menu_movies_end_frame();
    app_menu_movies_status(&status);
    EXPECT_EQ(status.request_generation, first) << "drawn every frame: one request";

    app_menu_movies_begin_frame();
    app_menu_movies_end_frame();
    app_menu_movies_status(&status);
    EXPECT_EQ(status.drawn, 0);
    app_menu_movies_begin_frame();
    menu_draw_movie_face(s, "opening", 0, 0, 640, 448, 1.0f, 0, 1, 0);
    app_menu_movies_end_frame();
    app_menu_movies_status(&status);
    EXPECT_EQ(status.request_generation, first + 1) << "a frame without the face forgot the request";

    app_menu_movies_clear_request();
    app_menu_movies_begin_frame();
    menu_draw_movie_face(s, "opening", 0, 0, 640, 448, 1.0f, 0, 1, 0);
    app_menu_movies_end_frame();
    app_menu_movies_status(&status);
    EXPECT_EQ(status.request_generation, first + 2) << "entering the movie page asks again";
}
