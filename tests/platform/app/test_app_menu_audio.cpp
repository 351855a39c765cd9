/* The menus' music and movies as start-up, the main loop and the shutdown
 * drive them (Xvfb, SDL's dummy audio): a recording menu table stands in
 * for the menus, a race table only counts the passes. Each run is a whole
 * app_main; the checks are the calls in order and what each pass handed
 * over. */
#include "platform/app/app.h"

#include "tools/fixture/fixture.h"
#include "tests/platform/app/app_test_run.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct AudioWorld;

struct AudioHost {
    AudioWorld *world = nullptr;
    int32_t index = 0;
    int32_t page = 0;
};

/* arcade: "TopRoot", "OtherRoot", "MovieRoot"; every other project one page */
std::vector<std::string> audio_pages(int32_t index)
{
    if (index == APP_PROJECT_ARCADE)
        return {"TopRoot", "OtherRoot", "MovieRoot"};
    return {"QuickRoot"};
}

struct AudioWorld {
    std::vector<std::string> calls;
    AudioHost hosts[APP_PROJECT_COUNT];
    /* what happens at the start of pass n (1 = the first pass) */
    std::map<int, std::function<void(AudioWorld &, MainLoopState *)>> at;
    int passes = 0, last_pass = 4;
    std::string route;              /* taken once */
    float strike = -1.0f;
    AppMovieStatus movies = {};     /* what the menus' movies answer */
    std::string finished_movie;     /* a movie that played to its end, taken once */
    std::string shot;               /* a screenshot path a pass may set */
    /* what start-up handed over */
    std::string image_path;
    double tempo = 0;
    MusicPlayer *player = nullptr;
    std::vector<int> output_allowed;
    std::vector<AppMusicPass> music;     /* every pass's music gating */
    std::vector<std::string> music_hosts; /* the project of each pass's host */

    void note(const std::string &s) { calls.push_back(s); }
    static AudioWorld *of(void *u) { return (AudioWorld *)u; }
    static AudioHost *host(MenuHost *h) { return (AudioHost *)h; }

    void install()
    {
        for (int32_t i = 0; i < APP_PROJECT_COUNT; i++) {
            hosts[i].world = this;
            hosts[i].index = i;
        }
        AppMenuHooks m = {};
        m.user = this;
        m.open_project = [](void *u, DiscVolume *, int32_t index) {
            of(u)->note(std::string("open ") + app_project_name(index));
            return (MenuHost *)&of(u)->hosts[index];
        };
        m.close = [](void *u, MenuHost *h) { of(u)->note(std::string("close ") + app_project_name(host(h)->index)); };
        m.enter_start_page = [](void *, MenuHost *h) {
            host(h)->page = 0;
            return 1;
        };
        m.current_page = [](void *, MenuHost *h) { return host(h)->page; };
        m.page_count = [](void *, MenuHost *h) { return (int32_t)audio_pages(host(h)->index).size(); };
        m.page_name = [](void *, MenuHost *h, int32_t page) {
            static std::string name;
            name = audio_pages(host(h)->index).at((size_t)page);
            return name.c_str();
        };
        m.take_route = [](void *u, MenuHost *, char *route, size_t size) {
            std::string &r = of(u)->route;
            if (r.empty())
                return 0;
            snprintf(route, size, "%s", r.c_str());
            r.clear();
            return 1;
        };
        m.draw = [](void *u, MenuHost *, int32_t *drawn, int32_t *not_drawn) {
            of(u)->note("draw");
            *drawn = 1;
            *not_drawn = 0;
        };
        m.activate_focused = [](void *u, MenuHost *) {
            of(u)->note("activate focused");
            return 1;
        };
        m.tick = [](void *u, MenuHost *) { of(u)->note("tick"); };
        m.start_menu_audio = [](void *u, const char *image_path, double tempo, MusicPlayer *player,
                                DiscVolume *) -> void * {
            AudioWorld *w = of(u);
            w->note("start menu audio");
            w->image_path = image_path ? image_path : "(null)";
            w->tempo = tempo;
            w->player = player;
            return w;
        };
        m.stop_menu_audio = [](void *u) { of(u)->note("stop menu audio"); };
        m.set_music_output_allowed = [](void *u, int allowed) {
            of(u)->note("output allowed");
            of(u)->output_allowed.push_back(allowed);
        };
        m.music_pass = [](void *u, MenuHost *h, const AppMusicPass *pass) {
            AudioWorld *w = of(u);
            w->note("music pass");
            w->music.push_back(*pass);
            w->music_hosts.push_back(h ? app_project_name(host(h)->index) : "-");
        };
        m.movies_begin_frame = [](void *u) { of(u)->note("movies begin"); };
        m.movies_end_frame = [](void *u) { of(u)->note("movies end"); };
        m.movies_clear_request = [](void *u) { of(u)->note("movies clear request"); };
        m.movies_music_off = [](void *u) { of(u)->note("movies music off"); };
        m.movies_status = [](void *u, AppMovieStatus *status) { *status = of(u)->movies; };
        app_set_menu_hooks(&m);

        AppRaceHooks r = {};
        r.user = this;
        r.exit_check = [](void *u, MainLoopState *loop) {
            AudioWorld *w = of(u);
            w->passes++;
            if (w->passes > w->last_pass)
                return 0;
            w->note("pass " + std::to_string(w->passes));
            auto it = w->at.find(w->passes);
            if (it != w->at.end())
                it->second(*w, loop);
            return 1;
        };
        r.strike_seconds = [](void *u) { return of(u)->strike; };
        app_set_race_hooks(&r);

        AppAudioHooks a = {};
        a.user = this;
        a.music_player_create = [](void *u, const char *) {
            of(u)->note("music player create");
            return (MusicPlayer *)u;
        };
        a.music_player_destroy = [](void *u, MusicPlayer *) { of(u)->note("music player destroy"); };
        a.movie_take_finished = [](void *u, char *name, size_t size, uint64_t *frames) {
            std::string &f = of(u)->finished_movie;
            if (f.empty())
                return 0;
            snprintf(name, size, "%s", f.c_str());
            *frames = 120;
            f.clear();
            return 1;
        };
        app_set_audio_hooks(&a);
    }
};

void clear_audio_tables()
{
    app_set_menu_hooks(nullptr);
    app_set_race_hooks(nullptr);
    app_set_audio_hooks(nullptr);
}

/* The calls between the start of pass n and the next pass (or the end). */
std::vector<std::string> pass_calls(const std::vector<std::string> &calls, int n)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string &c : calls) {
        if (c.rfind("pass ", 0) == 0) {
            if (in)
                break;
            in = c == "pass " + std::to_string(n);
            continue;
        }
        if (in)
            out.push_back(c);
    }
    return out;
}

int count_in(const std::vector<std::string> &calls, const std::string &s)
{
    int n = 0;
    for (const std::string &c : calls)
        n += c == s;
    return n;
}

class AppMenuAudio : public ::testing::Test {
  public:
    void SetUp() override
    {
        std::string no_display = app_test_prepare_run(dir, &image);
        if (!no_display.empty())
            GTEST_SKIP() << "the loop needs a display: " << no_display;
        clear_audio_tables();
    }
    void TearDown() override
    {
        clear_audio_tables();
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        fixture_set_env("APPDATA", nullptr);
    }
    int run(const std::vector<std::string> &more = {})
    {
        world.install();
        std::vector<std::string> args = {image, "arcade"};
        args.insert(args.end(), more.begin(), more.end());
        return app_test_run_main(args, &out, &err);
    }
    FixtureTempDir dir;
    std::string image;
    AudioWorld world;
    std::vector<std::string> out, err;
};

} // namespace

/* Start-up starts the menus' music and movies once, with the disc-track
 * player it just made; the shutdown stops them once, after the last pass
 * and before the player goes and the hosts close. The loop tells the
 * menus once, before its first pass, whether music may sound. */
TEST_F(AppMenuAudio, StartAndStopOnceAroundTheLoop)
{
    EXPECT_EQ(run({"--music-tempo", "1.25"}), 0);
    const std::vector<std::string> &c = world.calls;
    EXPECT_EQ(count_in(c, "start menu audio"), 1);
    EXPECT_EQ(count_in(c, "stop menu audio"), 1);
    EXPECT_TRUE(fixture_lines_in_order(c, {"music player create", "start menu audio", "open arcade", "output allowed", "pass 1",
                             "pass 4", "stop menu audio", "music player destroy", "close arcade"}))
        << testing::PrintToString(c);
    EXPECT_EQ(world.image_path, image);
    EXPECT_DOUBLE_EQ(world.tempo, 1.25);
    EXPECT_EQ(world.player, (MusicPlayer *)&world);
    EXPECT_EQ(world.output_allowed, std::vector<int>{1});
}

/* Every pass hands the menus its music once, for the current host, with
 * the loop's gating; the page music is forgotten on a change of project
 * and on arcade's TopRoot. */
TEST_F(AppMenuAudio, MusicGatingReachesTheMenusOncePerPass)
{
    struct Step {
        int pass;
        const char *what;
        std::function<void(AudioWorld &, MainLoopState *)> before;
        const char *project;
        int enabled, stream_allowed, forget;
    };
    const std::vector<Step> steps = {
        {1, "the first pass: a new project, arcade's TopRoot", nullptr, "arcade", 1, 1, 1},
        {2, "another page of the same project keeps the music",
         [](AudioWorld &w, MainLoopState *loop) { w.hosts[loop->project].page = 1; }, "arcade", 1, 1, 0},
        {3, "the movie page: no stream",
         [](AudioWorld &w, MainLoopState *loop) { w.hosts[loop->project].page = 2; }, "arcade", 1, 0, 0},
        {4, "an elimination strike shows: neither",
         [](AudioWorld &w, MainLoopState *loop) {
             w.hosts[loop->project].page = 1;
             w.strike = 0.5f;
         },
         "arcade", 0, 0, 0},
        {5, "back on TopRoot: forgotten again",
         [](AudioWorld &w, MainLoopState *loop) {
             w.strike = -1.0f;
             w.hosts[loop->project].page = 0;
         },
         "arcade", 1, 1, 1},
        {6, "a quick menu: its stream plays, the menu music does not; a new project",
         [](AudioWorld &w, MainLoopState *) { w.route = "quick-arcade"; }, "quick-arcade", 0, 1, 1},
        {7, "the same quick menu again", nullptr, "quick-arcade", 0, 1, 0},
        /* last: the shot is taken at the end of this pass, which ends the run */
        {8, "a screenshot run without --with-music: no stream",
         [](AudioWorld &w, MainLoopState *loop) { loop->shot_path = w.shot.c_str(); }, "quick-arcade", 0, 0, 0},
    };
    world.last_pass = (int)steps.size();
    world.shot = dir.file("shot.png");
    for (const Step &s : steps)
        if (s.before)
            world.at[s.pass] = s.before;
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(world.music.size(), steps.size()) << testing::PrintToString(world.calls);
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(count_in(pass_calls(world.calls, s.pass), "music pass"), 1);
        const AppMusicPass &p = world.music[(size_t)s.pass - 1];
        EXPECT_EQ(world.music_hosts[(size_t)s.pass - 1], s.project);
        EXPECT_EQ(p.enabled, s.enabled);
        EXPECT_EQ(p.stream_allowed, s.stream_allowed);
        EXPECT_EQ(p.forget_music, s.forget);
    }
}

/* The movies' frame begins before the menus draw and ends after, every
 * pass; entering the movie page clears the request once. */
TEST_F(AppMenuAudio, MovieFrameAroundTheDrawing)
{
    world.at[2] = [](AudioWorld &w, MainLoopState *loop) { w.hosts[loop->project].page = 2; };
    EXPECT_EQ(run(), 0);
    for (int pass = 1; pass <= 4; pass++) {
        SCOPED_TRACE(pass);
        std::vector<std::string> c = pass_calls(world.calls, pass);
        std::vector<std::string> movies;
        for (const std::string &s : c)
            if (s == "movies begin" || s == "draw" || s == "movies end" || s == "music pass" ||
                s == "movies clear request")
                movies.push_back(s);
        std::vector<std::string> want = {"music pass", "movies begin", "draw", "movies end"};
        if (pass == 2)
            want.insert(want.begin(), "movies clear request");
        EXPECT_EQ(movies, want);
    }
    EXPECT_EQ(count_in(world.calls, "movies clear request"), 1);
}

/* The movie page moves on when its movie ended (with the line) or, once
 * per request, when the movie its face asked for cannot play. */
TEST_F(AppMenuAudio, MoviePageEnds)
{
    struct Case {
        const char *what;
        std::function<void(AudioWorld &)> setup;
        int ends;               /* times the page moved on */
        std::vector<std::string> lines;
    };
    auto on_movie_page = [](AudioWorld &w) {
        w.at[1] = [](AudioWorld &x, MainLoopState *loop) { x.hosts[loop->project].page = 2; };
    };
    const std::vector<Case> cases = {
        {"a movie that played to its end",
         [](AudioWorld &w) { w.at[2] = [](AudioWorld &x, MainLoopState *) { x.finished_movie = "opening"; }; }, 1,
         {"movie: opening finished after 120 frames"}},
        {"a face whose movie cannot play: once for its request",
         [on_movie_page](AudioWorld &w) {
             on_movie_page(w);
             w.movies = AppMovieStatus{1, 1, 1, 1, 3, 3, 0};
         },
         1, {}},
        {"a new request that cannot play either ends again",
         [on_movie_page](AudioWorld &w) {
             on_movie_page(w);
             w.movies = AppMovieStatus{1, 1, 1, 1, 3, 3, 0};
             w.at[3] = [](AudioWorld &x, MainLoopState *) { x.movies.request_generation = x.movies.loaded_generation = 4; };
         },
         2, {}},
        {"a movie still loading, or playing, does not end",
         [on_movie_page](AudioWorld &w) {
             on_movie_page(w);
             w.movies = AppMovieStatus{1, 0, 0, 0, 3, 2, 2};
         },
         0, {}},
        {"no face drawn this frame: nothing is concluded",
         [on_movie_page](AudioWorld &w) {
             on_movie_page(w);
             w.movies = AppMovieStatus{0, 0, 1, 1, 3, 3, 0};
         },
         0, {}},
        {"a poster-only face on another page does not end it",
         [](AudioWorld &w) { w.movies = AppMovieStatus{1, 1, 1, 1, 3, 3, 0}; }, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        world = AudioWorld{};
        c.setup(world);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(count_in(world.calls, "activate focused"), c.ends) << testing::PrintToString(world.calls);
        EXPECT_EQ(count_in(world.calls, "movies music off"), c.ends);
        if (c.ends) {
            EXPECT_TRUE(fixture_lines_in_order(world.calls, {"movies end", "movies music off", "activate focused", "tick"}))
                << testing::PrintToString(world.calls);
        }
        for (const std::string &l : c.lines)
            EXPECT_EQ(count_in(out, l), 1) << testing::PrintToString(out);
    }
}
