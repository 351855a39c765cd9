/*
 * menu_front_support.h: what the tests of the front end's hooks share: a
 * hidden 640 x 480 window (Mesa under Xvfb) whose frames are read back, a
 * clock the test runs (each frame's sleep moves it on by one step and
 * may call the test), the shared dialog project "cursor", the front-end
 * state reset around each test, and input events put on SDL's queue.
 */
#ifndef KIVO_TESTS_MENU_FRONT_SUPPORT_H
#define KIVO_TESTS_MENU_FRONT_SUPPORT_H

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/video.h"

#include "tests/menu/menu_test_support.h"
#include "tests/ui/ui_window.h"

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

struct TestClock {
    uint64_t now = 5000000000000ull;
    uint64_t step = 16666667; /* one frame at 60 Hz */
    int sleeps = 0;
    std::function<void()> on_sleep;

    double seconds_since(uint64_t start) const { return (double)(now - start) / 1e9; }
};

/* A ColorFace of the layout text. */
inline std::string color_face(const std::string &name, float x, float y, float w, float h, int r, int g, int b,
                              const std::string &extra = "")
{
    char text[320];
    snprintf(text, sizeof text,
             "ColorFace { name string {\"%s\"} geometry rectangle {%g %g %g %g} color [1] { RGBA {%d %d %d 255} } "
             "%s }",
             name.c_str(), x, y, w, h, r, g, b, extra.c_str());
    return text;
}

inline std::string layout_children(const std::vector<std::string> &items)
{
    std::string s = "children [" + std::to_string(items.size()) + "] {\n";
    for (const std::string &i : items)
        s += "  " + i + "\n";
    return s + "}";
}

inline std::string layout_widget(const std::string &kind, const std::string &name, const std::string &body = "")
{
    return kind + " { name string {\"" + name + "\"} " + body + " }";
}

inline std::string geometry(float x, float y, float w, float h)
{
    char text[96];
    snprintf(text, sizeof text, "geometry rectangle {%g %g %g %g} ", x, y, w, h);
    return text;
}

/* The confirmation dialog page: a blue box of 300 x 152 at x 170 whose
 * parts the dialog moves and labels. */
inline FixtureMenuPage confirm_dialog_page()
{
    auto labelled = [](const std::string &name, float x) {
        return layout_widget("Button", name,
                             geometry(x, 4, 90, 30) +
                                 layout_children({layout_widget("TextFace", "label", geometry(0, 0, 90, 30))}));
    };
    std::string title = layout_widget(
        "Composite", "Title",
        geometry(0, 0, 300, 30) + layout_children({layout_widget("TextFace", "title", geometry(0, 0, 300, 30)),
                                                   layout_widget("Composite", "bg", geometry(0, 0, 300, 30)),
                                                   layout_widget("TextFace", "titleE", geometry(0, 0, 300, 30)),
                                                   layout_widget("Composite", "bgE", geometry(0, 0, 300, 30))}));
    std::string message = layout_widget(
        "Composite", "Message",
        geometry(0, 30, 300, 82) + layout_children({layout_widget("TextFace", "message",
                                                                  geometry(0, 16, 300, 50) + "font string {\"menu\"}"),
                                                    layout_widget("Composite", "caution", geometry(0, 0, 10, 10))}));
    std::string buttons = layout_widget(
        "Composite", "Buttons",
        geometry(0, 112, 300, 40) +
            layout_children({labelled("OK", 105),
                             layout_widget("Composite", "YesNo",
                                           geometry(0, 0, 300, 40) + layout_children({labelled("Yes", 40),
                                                                                      labelled("No", 170)}))}));
    std::string dialog = layout_widget("Composite", "Dialog",
                                       geometry(170, 100, 300, 152) +
                                           layout_children({color_face("bg", 0, 0, 300, 152, 0, 0, 255), title,
                                                            message, buttons}));
    return {"ConfirmDialog", geometry(0, 0, 640, 480) + layout_children({dialog}), {}};
}

/* The progress dialog page: a green box with a bar. */
inline FixtureMenuPage progress_dialog_page()
{
    std::string bar = layout_widget(
        "Composite", "Progress",
        geometry(20, 40, 260, 20) +
            layout_children({layout_widget("Composite", "Bar",
                                           geometry(0, 0, 260, 20) +
                                               layout_children({layout_widget("ProgressFace", "progress",
                                                                              geometry(0, 0, 260, 20))}))}));
    std::string dialog = layout_widget(
        "Composite", "Dialog",
        geometry(170, 0, 300, 120) +
            layout_children({color_face("bg", 0, 0, 300, 120, 0, 255, 0), bar,
                             layout_widget("Composite", "Message",
                                           layout_children({layout_widget("TextFace", "message")})),
                             layout_widget("Composite", "Button",
                                           layout_children({layout_widget("Button", "OK", geometry(0, 0, 40, 20))}))}));
    return {"ProgressDialog", geometry(0, 0, 640, 480) + layout_children({dialog}), {}};
}

class MenuFrontTest : public MenuTest {
  public:
    TestClock clock;
    UiProject *dialog_project = nullptr;
    uint8_t *pixels = nullptr;
    int width = 0, height = 0;
    std::vector<std::string> screenshots;

    static MenuFrontTest *front_current;

    void SetUp() override
    {
        MenuTest::SetUp();
        front_current = this;
        /* the schedules of waits and clocks are the program's: every test
         * runs far from the times of those before it in the process */
        static uint64_t epoch;
        clock.now = 5000000000000ull + ++epoch * 10000000000000ull;
        ASSERT_EQ(ui_test_window_open(), 0);
        video_set_virtual_screen(640, 480);
        MenuClockHooks hooks = {};
        hooks.user = &clock;
        hooks.now_ns = [](void *user) { return static_cast<TestClock *>(user)->now; };
        hooks.sleep_ms = [](void *user, uint32_t) {
            TestClock *c = static_cast<TestClock *>(user);
            c->sleeps++;
            c->now += c->step;
            if (c->on_sleep)
                c->on_sleep();
        };
        menu_set_clock_hooks(&hooks);
        *menu_front_state() = MainMenuFrontState{};
        menu_front_state()->save_screenshot = [](const char *path) {
            front_current->screenshots.push_back(path);
            return 1;
        };
        plat_set_dialog_answer(-1);
        fixture_menu_add_font(volume);
    }

    void TearDown() override
    {
        clock.on_sleep = nullptr;
        free(pixels);
        loading_fade_free();
        menu_close(host);
        host = nullptr;
        ui_destroy_project(dialog_project);
        *menu_front_state() = MainMenuFrontState{};
        menu_set_clock_hooks(nullptr);
        menu_set_race_hooks(nullptr);
        menu_set_render_hooks(nullptr);
        menu_set_showroom_hooks(nullptr);
        menu_set_frontend_hooks(nullptr);
        MenuTest::TearDown();
        video_shutdown();
        fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        front_current = nullptr;
    }

    /* The shared dialog project from the given pages (both dialogs by
     * default), opened after the other projects were added. */
    void add_dialog_project(const std::vector<FixtureMenuPage> &pages = {confirm_dialog_page(),
                                                                         progress_dialog_page()})
    {
        FixtureMenuProject p;
        p.name = "cursor";
        p.pages = pages;
        add(p);
    }

    void open_dialog_project()
    {
        open_disc();
        char error[256] = "";
        dialog_project = ui_load_project(disc, "cursor", error, sizeof error);
        ASSERT_NE(dialog_project, nullptr) << error;
        menu_front_state()->dialog_project = dialog_project;
    }

    UiWidget *dialog_widget(const std::vector<const char *> &names, const char *page = "ConfirmDialog")
    {
        UiWidget *w = ui_page_root(dialog_project, menu_dialog_page(dialog_project, page));
        for (const char *n : names)
            w = ui_find_child(w, n);
        return w;
    }

    /* the frame as drawn so far (also after its end) */
    void read_frame()
    {
        video_flush_quads();
        free(pixels);
        pixels = video_read_frame(&width, &height);
        ASSERT_NE(pixels, nullptr);
    }

    const uint8_t *at(int x, int y) const { return pixels + ((size_t)y * width + x) * 4; }

    /* The first row from the top whose pixel in column x has blue above
     * `threshold`, or -1. */
    int first_blue_row(int x, int threshold = 40) const
    {
        for (int y = 0; y < height; y++)
            if (at(x, y)[2] > threshold && at(x, y)[0] < threshold)
                return y;
        return -1;
    }

    static void push_key(SDL_Keycode key)
    {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.state = SDL_PRESSED;
        e.key.windowID = video_get_window() ? SDL_GetWindowID(video_get_window()) : 0;
        SDL_PushEvent(&e);
    }

    static void push_quit()
    {
        SDL_Event e = {};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

    /* Opens a project through the table with the front end's hooks. */
    MenuHost *open_by_index(int32_t index)
    {
        open_disc();
        menu_close(host);
        host = menu_open_project_by_index(disc, index);
        EXPECT_NE(host, nullptr);
        if (host)
            capture_script_lines(host);
        return host;
    }
};

inline MenuFrontTest *MenuFrontTest::front_current = nullptr;

/* A list into names of 64 bytes, at most `maximum` (a race session's
 * replay playlist). */
inline int32_t copy_replay_names(const std::vector<std::string> &from, char (*names)[64], int32_t maximum)
{
    int32_t n = 0;
    for (const std::string &name : from)
        if (n < maximum)
            snprintf(names[n++], 64, "%s", name.c_str());
    return n;
}

#endif
