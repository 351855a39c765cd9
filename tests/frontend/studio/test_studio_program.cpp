/* The studio front-end as a person meets it: the program "kivo" on the
 * test disc in a real window under Xvfb, in launcher mode (launcher.ini
 * names the disc) and in studio view ("--studio"), clicks and keys sent
 * through the fixture's sender, and the pictures it writes checked where
 * the dock, the header and the START fade put their colours. */
#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_zip.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *at(int x, int y) const { return &rgba[4 * ((size_t)y * (size_t)w + (size_t)x)]; }
    bool near(int x, int y, const uint8_t rgb[3], int tolerance) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        const uint8_t *p = at(x, y);
        return abs(p[0] - rgb[0]) <= tolerance && abs(p[1] - rgb[1]) <= tolerance && abs(p[2] - rgb[2]) <= tolerance;
    }
    int brightest(int x0, int y0, int x1, int y1) const
    {
        int best = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); y++)
            for (int x = std::max(0, x0); x < std::min(w, x1); x++)
                best = std::max({best, (int)at(x, y)[0], (int)at(x, y)[1], (int)at(x, y)[2]});
        return best;
    }
};

Picture load(const std::string &path)
{
    Picture p;
    uint8_t *rgba = plat_load_png(path.c_str(), &p.w, &p.h);
    if (rgba)
        p.rgba.assign(rgba, rgba + (size_t)p.w * (size_t)p.h * 4);
    free(rgba);
    return p;
}

/* The canvas on a picture of the window, as the studio lays it out. */
struct Canvas {
    float s, ox, oy;
    explicit Canvas(const Picture &p)
    {
        s = std::max(0.4f, std::min((float)p.w / 640.0f, (float)p.h / 448.0f));
        ox = ((float)p.w - 640.0f * s) / 2.0f;
        oy = (float)p.h - 448.0f * s;
    }
    int x(float cx) const { return (int)lroundf(ox + cx * s); }
    int y(float cy) const { return (int)lroundf(oy + cy * s); }
};

/* The test disc car's first colour, as the showroom names it. */
const char kCarColourName[] = "Signal Orange  (1/2)";

/* A colour the interface draws at alpha (of 255) over the room behind it,
 * as the shot holds it. */
struct Over {
    uint8_t rgb[3];
    Over(const uint8_t colour[3], int alpha, const uint8_t *room)
    {
        for (int i = 0; i < 3; i++)
            rgb[i] = (uint8_t)lroundf(((float)colour[i] * (float)alpha + (float)room[i] * (float)(255 - alpha)) / 255.0f);
    }
};

/* The room where no interface stands: at the window's left edge, under
 * the header's texts and beside the pages' panel. */
const uint8_t *room_colour(const Picture &p, const Canvas &c)
{
    return p.at(2, c.y(250));
}

std::vector<std::string> lines_starting(const std::string &text, const std::string &start)
{
    std::vector<std::string> out;
    for (const std::string &line : fixture_text_lines(text))
        if (line.rfind(start, 0) == 0)
            out.push_back(line);
    return out;
}


/* Sends its input once the line shows, then waits for the next line. */
struct Steps {
    std::vector<std::pair<std::string, std::function<bool(FixtureRunning *)>>> steps;
    size_t at = 0;
    void operator()(FixtureRunning *p, const std::string &out, const std::string &err)
    {
        /* what a running program printed still has Windows' line ends */
        std::string text = out + err;
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        if (at < steps.size() && text.find(steps[at].first) != std::string::npos && steps[at].second(p))
            at++;
    }
};

class StudioProgram : public ::testing::Test {
  protected:
    void SetUp() override
    {
        run_root = dir.file("run/");
        root = fixture_program_user_root(run_root);
        std::filesystem::create_directories(std::filesystem::u8path(root));
    }
    void launcher_ini()
    {
        std::string text = std::string("disc=") + KIVO_FIXTURE_DISC_IMAGE + "\napi=opengl\n";
        FILE *f = plat_fopen((root + "launcher.ini").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    FixtureProgramRun run(const std::vector<std::string> &args,
                          const std::vector<std::pair<std::string, std::string>> &env,
                          std::function<void(FixtureRunning *, const std::string &, const std::string &)> step = {})
    {
        /* a first run opens the guide by itself; runs that do not test the
         * guide are past their first */
        bool guide = false;
        for (const auto &e : env)
            guide = guide || e.first == "KIVOSTUDIO_GUIDE_SHOT";
        std::string options = root + "options.ini";
        if (!guide && !std::filesystem::exists(std::filesystem::u8path(options))) {
            FILE *f = plat_fopen(options.c_str(), "wb");
            if (f) {
                fputs("launcher.guide_seen=1\n", f);
                fclose(f);
            }
        }
        FixtureProgramOptions o;
        o.root = run_root;
        o.env = env;
        o.timeout_seconds = 200;
        o.while_running = step;
        FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, args, o);
        EXPECT_FALSE(r.timed_out) << r.err;
        for (const char *bad : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        return r;
    }
    /* The dock in a picture: the band, the black under it and the four
     * icons in their colours at their slots. */
    void expect_dock(const Picture &p)
    {
        Canvas c(p);
        const uint8_t *room = room_colour(p, c);
        /* the band is the wall picture at 240 of 255 over the room; under it
         * black at the same alpha */
        const uint8_t brick[3] = {113, 66, 49}, mortar[3] = {188, 184, 177}, black[3] = {0, 0, 0};
        Over brick_over(brick, 240, room), mortar_over(mortar, 240, room), black_over(black, 240, room);
        int wall = 0;
        for (int x = 0; x < p.w; x += 7)
            wall += p.near(x, c.y(395), brick_over.rgb, 12) || p.near(x, c.y(395), mortar_over.rgb, 12);
        EXPECT_GT(wall, p.w / 7 * 3 / 4) << "the wall picture across the whole width";
        for (int x = 0; x < c.x(150); x += 5)
            ASSERT_TRUE(p.near(x, c.y(443), black_over.rgb, 6)) << "black under the band, beside the hint, at " << x;
        /* OPTIONS' ring (radius 19 of its 64) and EXIT's cross centre, dim */
        EXPECT_TRUE(p.near(c.x(256 + 19), c.y(364), kFixtureDiscStudioIcons[1].rgb, 70));
        EXPECT_TRUE(p.near(c.x(512), c.y(364), kFixtureDiscStudioIcons[3].rgb, 70));
        EXPECT_FALSE(p.near(c.x(256), c.y(364), kFixtureDiscStudioIcons[1].rgb, 70)) << "the ring's hole";
        /* the selected START's triangle, lifted 4 units and at full grey */
        EXPECT_TRUE(p.near(c.x(124), c.y(360), kFixtureDiscStudioIcons[0].rgb, 8));
        EXPECT_GT(p.brightest(c.x(240), c.y(428), c.x(400), c.y(444)), 180) << "the hint line";
    }
    FixtureTempDir dir;
    std::string run_root, root;
};

} // namespace

TEST_F(StudioProgram, StudioViewTracesTheArrowAndTakesItsFrontShot)
{
    std::string shot = dir.file("view.png");
    FixtureProgramRun r = run({KIVO_FIXTURE_DISC_IMAGE, "--studio", kFixtureDiscCar, "--shot", shot},
                              {{"KIVOSTUDIO_DOCK_TRACE", "1"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> ticks = lines_starting(r.out, "studio: dock cursor tick ");
    ASSERT_EQ(ticks.size(), 40u) << r.out;
    EXPECT_EQ(ticks[0], "studio: dock cursor tick  1  x=166.400 y=404.000 angle= 22.500");
    EXPECT_EQ(ticks[39], "studio: dock cursor tick 40  x=384.000 y=404.000 angle= -2.533");
    EXPECT_TRUE(fixture_has_line(r.out, "saved " + shot)) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, std::string("studio: ") + kFixtureDiscCar + " painted '" + kCarColourName + "'")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, std::string("studio: white room, ") + kFixtureDiscCar));
    EXPECT_TRUE(fixture_has_line(r.out, "studio: launcher audio NOT opened (disc -)")) << "studio view is silent";
    EXPECT_TRUE(fixture_has_line(r.out, "studio: dock START icon loaded from the disc"));
    EXPECT_NE(r.err.find("launcher: touch-mouse synthesis off"), std::string::npos);
    Picture p = load(shot);
    ASSERT_GT(p.w, 0);
    expect_dock(p);
}

TEST_F(StudioProgram, LauncherModeFrontShotShowsTheHeaderAndDock)
{
    launcher_ini();
    std::string shot = dir.file("front.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> painted;
    for (const std::string &line : fixture_text_lines(r.out))
        if (line.rfind("studio: ", 0) == 0 && line.find(" painted '") != std::string::npos)
            painted.push_back(line);
    EXPECT_EQ(painted.size(), 1u) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, std::string("studio: launcher audio opened (disc ") + KIVO_FIXTURE_DISC_IMAGE + ")"));
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960) << "the studio's own window";
    ASSERT_EQ(p.h, 720);
    expect_dock(p);
    /* the disc-ready dot, 7 units square, left of the disc line at y 21 */
    Canvas c(p);
    const uint8_t green[3] = {40, 170, 80};
    int dot = 0;
    for (int y = (int)(21 * c.s); y < (int)(28 * c.s); y++)
        for (int x = p.w / 2; x < p.w; x++)
            dot += p.near(x, y, green, 3);
    EXPECT_GT(dot, (int)(6 * c.s * 6 * c.s)) << "a green dot for the ready disc";
    EXPECT_LT(dot, (int)(8 * c.s * 8 * c.s));
}

TEST_F(StudioProgram, StartFadeWritesItsMiddleAndBlackPictures)
{
    launcher_ini();
    std::string prefix = dir.file("start");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_START_SHOT", prefix}});
    ASSERT_EQ(r.exit_code, 0) << "START with its pictures ends the program\n" << r.err;
    std::vector<std::string> fade = lines_starting(r.out, "studio: start fade ");
    ASSERT_GE(fade.size(), 17u) << r.out;
    EXPECT_EQ(fade[0], "studio: start fade 0.003");
    EXPECT_EQ(fade[14], "studio: start fade 0.500");
    EXPECT_TRUE(fixture_has_line(r.out, "studio: start fade mid -> " + prefix + "-mid.png"));
    EXPECT_TRUE(fixture_has_line(r.out, "studio: start fade black -> " + prefix + "-black.png"));
    EXPECT_EQ(r.err.find("launcher: START"), std::string::npos) << "no game after the pictures";
    Picture mid = load(prefix + "-mid.png"), black = load(prefix + "-black.png");
    ASSERT_GT(mid.w, 0);
    ASSERT_GT(black.w, 0);
    EXPECT_EQ(black.brightest(0, 0, black.w, black.h), 0) << "all black";
    Canvas c(mid);
    int band = mid.brightest(0, c.y(390), mid.w, c.y(392));
    EXPECT_GT(band, 40) << "the wall shows through at the middle";
    EXPECT_LT(band, 150) << "half dark";
}

TEST_F(StudioProgram, StartLaunchGoesOnIntoTheGameInTheSameWindow)
{
    launcher_ini();
    std::string shot = dir.file("game.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_START_LAUNCH", "1"}, {"KIVOSTUDIO_LAUNCH_SHOT", shot}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("launcher: START, save slot 0 active\n"), std::string::npos) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "saved " + shot)) << "the game's first menu in the same run";
    size_t studio_end = r.out.find("studio: white room, "), game = r.out.find("saved " + shot);
    EXPECT_LT(studio_end, game);
}

TEST_F(StudioProgram, ClickAndKeysMoveTheDockAndExitEnds)
{
    launcher_ini();
    /* the 960 x 720 window: scale 1.5, the canvas 48 pixels down */
    Steps steps;
    steps.steps.push_back({"studio: dock names in the disc's own face",
                           [](FixtureRunning *p) { return fixture_click_program(p, 450, 48 + 495); }});
    /* the click opens the options page, whose keys Escape hands back to the dock */
    steps.steps.push_back({"studio: dock OPTIONS\n", [](FixtureRunning *p) {
                               return fixture_press_keys_program(p, {"Escape", "Right", "Right"});
                           }});
    steps.steps.push_back(
        {"studio: dock EXIT\n", [](FixtureRunning *p) { return fixture_press_key_program(p, "Return"); }});
    FixtureProgramRun r = run({}, {}, std::ref(steps));
    EXPECT_EQ(steps.at, 3u) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> moves = lines_starting(r.out, "studio: dock ");
    std::vector<std::string> dock;
    for (const std::string &m : moves)
        if (m == "studio: dock OPTIONS" || m == "studio: dock MODS" || m == "studio: dock EXIT")
            dock.push_back(m);
    EXPECT_EQ(dock, (std::vector<std::string>{"studio: dock OPTIONS", "studio: dock MODS", "studio: dock EXIT"}))
        << r.out;
    EXPECT_NE(r.out.find("studio: white room, "), std::string::npos);
}

TEST_F(StudioProgram, LFreesTheCameraAndTheRigFileKeepsIt)
{
    launcher_ini();
    std::string rig_path = root + "studio-rig.txt", rig_while_free;
    Steps steps;
    steps.steps.push_back({"studio: dock names in the disc's own face",
                           [](FixtureRunning *p) { return fixture_press_key_program(p, "l"); }});
    steps.steps.push_back({"studio: camera free\nstudio rig: ", [&](FixtureRunning *p) {
                               std::vector<uint8_t> b = fixture_read_file(rig_path);
                               rig_while_free.assign(b.begin(), b.end());
                               return fixture_press_keys_program(p, {"Escape", "l"});
                           }});
    steps.steps.push_back(
        {"studio: camera locked\n", [](FixtureRunning *p) { return fixture_press_key_program(p, "Escape"); }});
    FixtureProgramRun r = run({}, {}, std::ref(steps));
    EXPECT_EQ(steps.at, 3u) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(rig_while_free.find("\ncamera_lock 0\n"), std::string::npos) << rig_while_free;
    EXPECT_NE(r.out.find("press L to unlock it. Every change is saved to "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("studio: dock EXIT\nstudio: camera locked"), std::string::npos)
        << "Esc does nothing on the dock while the camera is free";
    std::vector<uint8_t> b = fixture_read_file(rig_path);
    std::string rig(b.begin(), b.end());
    EXPECT_NE(rig.find("\ncamera_lock 1\n"), std::string::npos) << rig;
    EXPECT_NE(rig.find("\ncamera 9.0671 1.4608 1.9929\n"), std::string::npos) << "the rig was not moved";
}

TEST_F(StudioProgram, ShowcaseHidesTheDockAndShowsTheClock)
{
    launcher_ini();
    std::string shot = dir.file("showcase.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_CINE_AT", "30"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture p = load(shot);
    ASSERT_EQ(p.h, 720);
    Canvas c(p);
    const uint8_t *room = room_colour(p, c);
    const uint8_t brick[3] = {113, 66, 49};
    Over brick_over(brick, 240, room);
    int wall = 0;
    for (int x = 0; x < p.w; x++)
        wall += p.near(x, c.y(395), brick_over.rgb, 12);
    EXPECT_EQ(wall, 0) << "no dock while the showcase runs";
    const uint8_t accent[3] = {244, 36, 61};
    Over accent_over(accent, 235, room);
    int bar = 0;
    for (int x = 34; x < 60; x++)
        bar += p.near(x, 162, accent_over.rgb, 16);
    EXPECT_GT(bar, 20) << "the clock's accent bar under the date";
    EXPECT_GT(p.brightest(34, 20, 200, 60), 200) << "the time in its light ink";
}

TEST_F(StudioProgram, ModsPageUnpacksAndListsTheDroppedArchive)
{
    launcher_ini();
    std::filesystem::create_directories(std::filesystem::u8path(root + "mods"));
    std::vector<uint8_t> zip = fixture_zip({{"mod.txt", std::vector<uint8_t>{'n', 'a', 'm', 'e', ' ', 'C', 'a', 'r', 's'}}});
    FILE *f = plat_fopen((root + "mods/Cars.ZIP").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(zip.data(), 1, zip.size(), f);
    fclose(f);
    std::string shot = dir.file("mods.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_MODS", "2"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "studio: mods: Cars.ZIP unpacked")) << r.out;
    std::vector<uint8_t> ini = fixture_read_file(root + "mods.ini");
    EXPECT_NE(std::string(ini.begin(), ini.end()).find("\nCars\n"), std::string::npos) << "the first mod switched on";
    Picture p = load(shot);
    ASSERT_EQ(p.h, 720);
    Canvas c(p);
    const uint8_t panel[3] = {12, 13, 16};
    Over panel_over(panel, 175, room_colour(p, c));
    EXPECT_TRUE(p.near(c.x(320), c.y(300), panel_over.rgb, 12)) << "the page's panel over the room";
    /* the page stands in window units under the header: its first row's line at 136 */
    int line = (int)(136 * c.s);
    EXPECT_GT(p.brightest((int)(20 * c.s), line - (int)(10 * c.s), (int)(120 * c.s), line), 200)
        << "the cursor row's name";
}

TEST_F(StudioProgram, PreviewShotAndThePictureSet)
{
    std::string shot = dir.file("preview.png");
    FixtureProgramRun r = run({KIVO_FIXTURE_DISC_IMAGE, "--preview", kFixtureDiscCar, "--shot", shot}, {});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> ready = lines_starting(r.out, "preview: ready car=");
    ASSERT_EQ(ready.size(), 1u) << r.out;
    Picture p = load(shot);
    ASSERT_GT(p.w, 0);
    EXPECT_EQ(ready[0], std::string("preview: ready car=") + kFixtureDiscCar + " window=" + std::to_string(p.w) +
                            "x" + std::to_string(p.h));
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(r.out),
                                       {"saved " + shot, std::string("preview: ") + kFixtureDiscCar + " painted '" + kCarColourName + "'",
                                        std::string("preview: closed ") + kFixtureDiscCar}))
        << r.out;

    std::string prefix = dir.file("pic");
    FixtureProgramRun set = run({KIVO_FIXTURE_DISC_IMAGE, "--preview", kFixtureDiscCar, "--shot", shot},
                                {{"KIVO_PICTURE", prefix}});
    ASSERT_EQ(set.exit_code, 0) << set.err;
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(set.out),
                                       {"saved " + prefix + "-black.png", "saved " + prefix + "-white.png",
                                        std::string("preview: ") + kFixtureDiscCar + " picture -> " + prefix +
                                            "-{black,white}.png",
                                        std::string("preview: closed ") + kFixtureDiscCar}))
        << set.out;
    EXPECT_EQ(set.out.find("saved " + shot), std::string::npos) << "the picture set ignores --shot";
    EXPECT_GT(load(prefix + "-black.png").w, 0);
    EXPECT_GT(load(prefix + "-white.png").w, 0);
}

/* ------------------------------------------------------------------ */
/* The options page and the binding picker                              */

namespace {

/* The options page in the 960 x 720 window: the page rectangle from
 * (21, 120), its value column edge at 426, rows 28.125 apart from 204. */
const float kPageValueEdge = 426.0f, kPageFirstRow = 204.0f, kPageRowHeight = 28.125f;

int count_near(const Picture &p, int x0, int y0, int x1, int y1, const uint8_t rgb[3], int tolerance)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            n += p.near(x, y, rgb, tolerance);
    return n;
}

std::string file_text(const std::string &path)
{
    std::vector<uint8_t> b = fixture_read_file(path);
    return std::string(b.begin(), b.end());
}

void write_text(const std::string &path, const std::string &text)
{
    FILE *f = plat_fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

} // namespace

TEST_F(StudioProgram, OptionsPageRowsSwatchButtonAndFieldSizeInTheWindow)
{
    launcher_ini();
    write_text(root + "options.ini", "interface.preset_tools=1\nrace.field_size=24\n");
    std::string general = dir.file("general.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", general},
                                   {"KIVOSTUDIO_OPTIONS", "8"},
                                   {"KIVOSTUDIO_OPTIONS_ROW", "3"},
                                   {"KIVOSTUDIO_MOOD", "15"},
                                   {"KIVOSTUDIO_LAYOUT_TRACE", "1"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> trace = lines_starting(r.out, "STUDIO_ROW 0 ");
    ASSERT_EQ(trace.size(), 6u) << "Theme, Light Colour, Scene, the two preset rows, PC Preset\n" << r.out;
    for (const std::string &line : trace)
        EXPECT_NE(line.find(" left=42.000 right=426.000 "), std::string::npos) << line;
    Picture p = load(general);
    ASSERT_EQ(p.w, 960);
    /* the page's own dark over the room, under the rows */
    const uint8_t page[3] = {12, 13, 16};
    Over page_over(page, 205, room_colour(p, Canvas(p)));
    EXPECT_TRUE(p.near(100, 450, page_over.rgb, 6));
    /* Light Colour 15 % 10 = Green: its swatch at (276, 218.6), 13.5 pixels square */
    const uint8_t green[3] = {102, 255, 115};
    EXPECT_GT(count_near(p, 276, 219, 290, 232, green, 4), 140);
    EXPECT_EQ(count_near(p, 300, 219, 320, 232, green, 40), 0);
    /* the cursor on "Import preset...": its button's amber frame, right-aligned at 426 */
    const uint8_t amber[3] = {255, 204, 64};
    float line = kPageFirstRow + 3 * kPageRowHeight;
    EXPECT_GT(count_near(p, 422, (int)(line - 18), 427, (int)(line + 4), amber, 40), 10);
    EXPECT_EQ(count_near(p, 422, (int)(line + kPageRowHeight - 18), 427, (int)(line + kPageRowHeight + 4), amber, 40),
              0) << "only the cursor row's button is framed";

    /* TWEAKS scrolled to Field Size at 24 cars: the red label and its frame */
    std::string tweaks = dir.file("tweaks.png");
    FixtureProgramRun t = run({}, {{"KIVOSTUDIO_FRONT_SHOT", tweaks}, {"KIVOSTUDIO_OPTIONS", "6"},
                                   {"KIVOSTUDIO_OPTIONS_ROW", "14"}});
    ASSERT_EQ(t.exit_code, 0) << t.err;
    Picture q = load(tweaks);
    ASSERT_EQ(q.w, 960);
    const uint8_t red[3] = {235, 54, 54};
    /* fifteen rows, twelve in view: row 14 on the twelfth line */
    float field = kPageFirstRow + 11 * kPageRowHeight, top = field - 0.72f * kPageRowHeight;
    EXPECT_GT(count_near(q, 60, (int)top, 400, (int)top + 2, red, 10), 300) << "the frame's top line";
    EXPECT_GT(count_near(q, 27, (int)top + 4, 29, (int)(top + 20), red, 10), 12) << "its left line";
    EXPECT_GT(count_near(q, 42, (int)(field - 12), 300, (int)field + 2, red, 30), 40) << "the label";
    EXPECT_EQ(count_near(q, 42, (int)(field - 12 - kPageRowHeight), 300, (int)(field + 2 - kPageRowHeight), red, 30), 0)
        << "the row above in grey";
}

/* The page opened by the switch and closed from frame 40 on: the shot is
 * the room with START chosen, as if the page never stood there. */
TEST_F(StudioProgram, OptionsCloseAtEndsThePageAndChoosesStart)
{
    launcher_ini();
    std::string shot = dir.file("closed.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "8"},
                                   {"KIVOSTUDIO_OPTIONS_CLOSE_AT", "40"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960);
    const uint8_t page[3] = {12, 13, 16};
    Over page_over(page, 205, room_colour(p, Canvas(p)));
    EXPECT_FALSE(p.near(100, 450, page_over.rgb, 30)) << "no page over the room";
    EXPECT_TRUE(p.near(100, 450, room_colour(p, Canvas(p)), 12)) << "the room where the rows stood";
    expect_dock(p);
}

TEST_F(StudioProgram, OptionsPageArrowUnderThePointer)
{
    launcher_ini();
    std::string shot = dir.file("sound.png");
    /* once "Race Music" (SOUND's row 2) is drawn its value's width is
     * known: the pointer goes onto that value's "<" */
    float value_width = 0;
    bool moved = false;
    auto step = [&](FixtureRunning *p, const std::string &out, const std::string &) {
        size_t at = out.find("STUDIO_ROW 3 2 ");
        size_t v = at == std::string::npos ? at : out.find(" value=", at);
        if (moved || v == std::string::npos)
            return;
        value_width = strtof(out.c_str() + v + 7, nullptr);
        float line = kPageFirstRow + 2 * kPageRowHeight;
        /* below the arrow, so that the pointer's picture leaves it in view */
        moved = fixture_click_program(p, (int)(kPageValueEdge - value_width + 3), (int)(line + 6), false) == 1;
    };
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "3"},
                                   {"KIVOSTUDIO_LAYOUT_TRACE", "1"}}, step);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(moved) << r.out;
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960);
    /* the arrow's thin strokes blend with the box behind it */
    const uint8_t amber[3] = {255, 204, 64};
    float line = kPageFirstRow + 2 * kPageRowHeight, left = kPageValueEdge - value_width;
    EXPECT_GT(count_near(p, (int)left - 2, (int)(line - 16), (int)left + 14, (int)line + 2, amber, 50), 5)
        << "the amber left arrow on the pointer's row";
    EXPECT_EQ(count_near(p, (int)kPageValueEdge - 14, (int)(line - 16), (int)kPageValueEdge + 2, (int)line + 2, amber,
                         50),
              0)
        << "the right arrow stays grey";
    EXPECT_EQ(count_near(p, (int)left - 2, (int)(line - 16 - kPageRowHeight), (int)kPageValueEdge + 2,
                         (int)(line + 2 - kPageRowHeight), amber, 50),
              0);
}

/* Keeps the display's one pointer where it was: a case that moves it must
 * not leave it over the place where the next program's window opens,
 * which would take it as a motion of its own. */
struct PointerKept {
    int x = -1, y = -1;
    PointerKept()
    {
#ifndef _WIN32
        FILE *p = popen("xdotool getmouselocation 2>/dev/null", "r");
        if (p && fscanf(p, "x:%d y:%d", &x, &y) != 2)
            x = y = -1;
        if (p)
            pclose(p);
#endif
    }
    ~PointerKept()
    {
#ifndef _WIN32
        if (x >= 0 && y >= 0)
            EXPECT_EQ(system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)).c_str()), 0);
#endif
    }
};

/* The arrow test moves the display's own pointer: onto the cursor row's
 * "<" on frame 20, onto its ">" on frame 40; the shot after it shows the
 * right arrow lit and the left one white again. */
TEST_F(StudioProgram, ArrowTestPutsThePointerOnTheCursorRowsArrows)
{
    launcher_ini();
    PointerKept kept;
    std::string shot = dir.file("arrows.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "3"},
                                   {"KIVOSTUDIO_OPTIONS_ROW", "2"}, {"KIVOSTUDIO_ARROW_TEST", "1"},
                                   {"KIVOSTUDIO_LAYOUT_TRACE", "1"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> row = lines_starting(r.out, "STUDIO_ROW 3 2 ");
    ASSERT_EQ(row.size(), 1u) << r.out;
    size_t v = row[0].find(" value=");
    ASSERT_NE(v, std::string::npos);
    float value_width = strtof(row[0].c_str() + v + 7, nullptr);
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960);
    /* the pointer's own picture stands on the arrow it points at: the lit
     * box shows above its tip, the gold ink beside it */
    auto mean = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                sum += p.at(x, y)[0];
        return sum / ((x1 - x0) * (y1 - y0));
    };
    auto gold = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += p.at(x, y)[0] > 180 && p.at(x, y)[0] - p.at(x, y)[2] > 80;
        return n;
    };
    int line = (int)(kPageFirstRow + 2 * kPageRowHeight), left = (int)(kPageValueEdge - value_width);
    int edge = (int)kPageValueEdge, top = line - 18;
    double bar = mean(250, top, 300, top + 8);
    EXPECT_GT(mean(edge - 17, top, edge + 4, top + 8), bar + 15) << "the box behind the right arrow";
    EXPECT_NEAR(mean(left - 2, top, left + 12, top + 8), bar, 4) << "no box behind the left one";
    EXPECT_GT(gold(edge - 16, line - 16, edge + 2, line + 3), 3) << "the gold right arrow of Race Music";
    EXPECT_EQ(gold(left - 2, line - 16, left + 14, line + 3), 0) << "the left arrow white again";
    for (int other : {-1, 1})
        EXPECT_EQ(gold(left - 2, line - 16 + other * (int)kPageRowHeight, edge + 2,
                       line + 3 + other * (int)kPageRowHeight),
                  0)
            << "the rows beside it";
}

TEST_F(StudioProgram, OptionsKeysAndPickerWriteVideoIniWhenThePageCloses)
{
    launcher_ini();
    /* Brake on South / A, Gas on the right stick's up */
    const std::string before = "menu_bgm_volume_raw 0 120\nmenu_se_volume_raw 0 120\nrace_bgm_volume_raw 0 120\n"
                               "race_se_volume_raw 0 120\nreplay_bgm_volume_raw 0 120\nreplay_se_volume_raw 0 120\n"
                               "slide_bgm_volume_raw 0 120\npad_buttons_2p 2 9,-1,15,17,-1,1,-1,0,2,3,10,-1,7,6,4,5\n"
                               "pad_buttons_1p 2 9,-1,15,17,16,1,-1,0,2,3,10,8,7,6,5,-1\n"
                               "pad_analog_1p 2 -2,-1,-1,-1,4,-1\n";
    std::string game = root + "video.ini.game_options";
    write_text(game, before);
    const std::string after = "pad_buttons_2p 2 9,-1,15,17,-1,1,-1,0,2,3,10,-1,7,6,4,5\n"
                              "menu_bgm_volume_raw 0 120\nmenu_se_volume_raw 0 120\nrace_bgm_volume_raw 0 112\n"
                              "race_se_volume_raw 0 120\nreplay_bgm_volume_raw 0 120\nreplay_se_volume_raw 0 120\n"
                              "slide_bgm_volume_raw 0 120\n"
                              "pad_buttons_1p 2 9,-1,15,17,16,1,-1,0,2,3,10,8,7,6,4,-1\n"
                              "pad_analog_1p 2 -2,-1,-1,-1,-1,-1\n";
    std::string during;
    Steps steps;
    /* SOUND's Race Music one step down; Tab to CONTROLS, Gas's picker, four
     * up to South / A and confirmed; e and q there and back; Esc closes */
    steps.steps.push_back({"studio: dock names in the disc's own face", [](FixtureRunning *p) {
                               return fixture_press_keys_program(p, {"Left", "Tab", "Down", "Down", "Return", "Up",
                                                                     "Up", "Up", "Up", "Return", "e", "q", "Escape",
                                                                     "Right"});
                           }});
    steps.steps.push_back({"studio: dock MODS\n", [&](FixtureRunning *p) {
                               /* keys that came in one frame close the page
                                * after the dock's line is out, and the file
                                * is replaced whole: a moment for the write,
                                * the program still running */
                               for (int i = 0; i < 100 && (during = file_text(game)) != after; i++)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                               return fixture_press_keys_program(p, {"Right", "Return"});
                           }});
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_OPTIONS", "3"}, {"KIVOSTUDIO_OPTIONS_ROW", "2"}}, std::ref(steps));
    EXPECT_EQ(steps.at, 2u) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(during, after) << "written once the page closed";
    EXPECT_EQ(r.err.find("studio: sound/controller settings could not be saved"), std::string::npos) << r.err;

    /* a run that ends with the page open keeps the change as well */
    Steps left;
    left.steps.push_back({"studio: dock names in the disc's own face",
                          [](FixtureRunning *p) { return fixture_press_key_program(p, "Left"); }});
    FixtureProgramRun shot = run({}, {{"KIVOSTUDIO_FRONT_SHOT", dir.file("open.png")}, {"KIVOSTUDIO_OPTIONS", "3"},
                                      {"KIVOSTUDIO_OPTIONS_ROW", "2"}},
                                 std::ref(left));
    EXPECT_EQ(left.at, 1u);
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
    EXPECT_NE(file_text(game).find("\nrace_bgm_volume_raw 0 104\n"), std::string::npos) << file_text(game);
}

TEST_F(StudioProgram, BindingPickerSelfCheckAndItsList)
{
    launcher_ini();
    struct Case {
        const char *check;
        int exit_code;
        const char *line;
    } cases[] = {{"1", 0, "STUDIO_BINDING_INPUT PASS"}, {"2", 3, "STUDIO_BINDING_INPUT FAIL"}};
    for (const Case &c : cases) {
        FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", dir.file("check.png")},
                                       {"KIVOSTUDIO_OPTIONS", "4"},
                                       {"KIVOSTUDIO_BINDING_PICKER", "1"},
                                       {"KIVOSTUDIO_BINDING_CHECK", c.check}});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_TRUE(fixture_has_line(r.out, c.line)) << r.out;
    }
    /* Brake's list open: West / X, its button, is the twelfth entry:
     * the second column's sixth line */
    std::string shot = dir.file("picker.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "4"},
                                   {"KIVOSTUDIO_BINDING_PICKER", "13"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960);
    const uint8_t back[3] = {20, 22, 26}, bar[3] = {100, 90, 65};
    EXPECT_TRUE(p.near(300, 500, back, 3)) << "the picker covers the page";
    float line = kPageFirstRow + 5 * kPageRowHeight;
    EXPECT_TRUE(p.near(700, (int)(line - 12), bar, 3)) << "the current choice's bar";
    EXPECT_TRUE(p.near(300, (int)(line - 12), back, 3)) << "not in the first column";
}

TEST_F(StudioProgram, PanelInkAuditOnTheFrontShot)
{
    launcher_ini();
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", dir.file("ink.png")}, {"KIVOSTUDIO_PANEL_INK_AUDIT", "1"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> rows = lines_starting(r.err, "STUDIO_PANEL_INK ");
    EXPECT_TRUE(fixture_has_line(r.err, "STUDIO_PANEL_INK_TOTAL " + std::to_string(rows.size()))) << r.err;
    EXPECT_TRUE(fixture_has_line(r.err, "STUDIO_PANEL_INK 4 11 2011")) << "CONTROLS' last binding row";
    EXPECT_TRUE(fixture_has_line(r.err, "STUDIO_PANEL_INK 7 22 60")) << "ADVANCED's last row";
    EXPECT_GT(rows.size(), 90u);

    FixtureProgramRun bad = run({}, {{"KIVOSTUDIO_FRONT_SHOT", dir.file("ink.png")},
                                     {"KIVOSTUDIO_PANEL_INK_AUDIT", "1"},
                                     {"KIVOSTUDIO_PANEL_INK_NEGATIVE", "1"}});
    EXPECT_EQ(bad.exit_code, 86) << bad.err;
    EXPECT_NE(bad.err.find("panel text outlived its opacity: GENERAL"), std::string::npos) << bad.err;
}

namespace {

/* The amber pixels of the panel beside the rows: their count and mean x. */
struct Amber {
    int count = 0;
    double mean_x = 0;
};

Amber panel_amber(const Picture &p)
{
    const uint8_t amber[3] = {255, 204, 64};
    Amber a;
    for (int y = 140; y < 530; y++)
        for (int x = (int)kPageValueEdge + 20; x < p.w; x++)
            if (p.near(x, y, amber, 30)) {
                a.count++;
                a.mean_x += x;
            }
    if (a.count)
        a.mean_x /= a.count;
    return a;
}

} // namespace

TEST_F(StudioProgram, PresetTilesFrameTheCurrentPresetBesideTheRows)
{
    launcher_ini();
    struct Case {
        const char *options;
        int tile; /* -1 none framed */
    } cases[] = {
        {"interface.preset_tools=1\npreset=Enhanced\nmodified=0\n", 1},
        {"interface.preset_tools=1\npreset=Enhanced\nmodified=1\n", 3},
        {"interface.preset_tools=1\npreset=Toaster\nmodified=0\n", -1},
    };
    double enhanced_x = 0;
    for (const Case &c : cases) {
        write_text(root + "options.ini", c.options);
        std::string shot = dir.file("preset-" + std::to_string(c.tile + 1) + ".png");
        /* GENERAL with the preset files: PC Preset is the sixth row */
        FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "8"},
                                       {"KIVOSTUDIO_OPTIONS_ROW", "5"}, {"KIVOSTUDIO_LAYOUT_TRACE", "1"}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(fixture_has_line(r.out, "STUDIO_ILLUSTRATION 18 CLASSIC " + std::to_string(c.tile))) << r.out;
        Picture p = load(shot);
        ASSERT_EQ(p.w, 960);
        Amber a = panel_amber(p);
        if (c.tile < 0) {
            EXPECT_EQ(a.count, 0) << "Toaster frames no tile";
        } else if (c.tile == 1) {
            EXPECT_GT(a.count, 300) << "the 2-unit frame around the ENHANCED tile";
            enhanced_x = a.mean_x;
        } else {
            EXPECT_GT(a.count, 300);
            EXPECT_GT(a.mean_x, enhanced_x + 150) << "MODIFIED is the fourth tile, two to the right";
        }
    }
}

TEST_F(StudioProgram, SceneAndRoomRowsAndAFilmedRowWithoutTheCourse)
{
    std::string text = std::string("disc=") + KIVO_FIXTURE_DISC_IMAGE + "\napi=opengl\nscene=ss_sagano\n";
    write_text(root + "launcher.ini", text);
    std::string shot = dir.file("scene.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "8"},
                                   {"KIVOSTUDIO_OPTIONS_ROW", "2"}, {"KIVOSTUDIO_LAYOUT_TRACE", "1"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "STUDIO_ILLUSTRATION -3 NOT ON THIS DISC 3")) << r.out;
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960);
    /* the scene's name and the status, white and grey text in the picture's black */
    EXPECT_GT(p.brightest((int)kPageValueEdge + 30, 192, p.w - 30, 212), 200) << "the name at the top";
    EXPECT_GT(p.brightest((int)kPageValueEdge + 30, 296, p.w - 30, 318), 150) << "the status in the middle";
    EXPECT_LT(p.brightest((int)kPageValueEdge + 30, 230, p.w - 30, 280), 100) << "nothing else in the picture";

    /* a scene of the disc: its first frames fill the picture once drawn */
    write_text(root + "launcher.ini", std::string("disc=") + KIVO_FIXTURE_DISC_IMAGE + "\napi=opengl\nscene=" +
                                          kFixtureDiscSceneCourse + "\ncar=" + kFixtureDiscCar + "\n");
    std::string thumb = dir.file("thumb.png");
    FixtureProgramRun t = run({}, {{"KIVOSTUDIO_FRONT_SHOT", thumb}, {"KIVOSTUDIO_OPTIONS", "8"},
                                   {"KIVOSTUDIO_OPTIONS_ROW", "2"}, {"KIVOSTUDIO_LAYOUT_TRACE", "1"}});
    ASSERT_EQ(t.exit_code, 0) << t.err;
    int scene = -1;
    for (const std::string &line : lines_starting(t.out, "STUDIO_ILLUSTRATION -3 THUMBNAIL "))
        scene = atoi(line.c_str() + strlen("STUDIO_ILLUSTRATION -3 THUMBNAIL "));
    EXPECT_GT(scene, 0) << t.out;
    EXPECT_EQ(t.out.find("NOT ON THIS DISC"), std::string::npos) << t.out;
    Picture th = load(thumb);
    ASSERT_EQ(th.w, 960);
    int green = 0, lit = 0, all = 0;
    for (int y = 220; y < 400; y++)
        for (int x = (int)kPageValueEdge + 30; x < th.w - 30; x++, all++) {
            const uint8_t *q = th.at(x, y);
            green += q[1] > q[0] + 60 && q[1] > q[2] + 60;
            lit += std::max({q[0], q[1], q[2]}) > 100;
        }
    EXPECT_GT(green, 300) << "the course's grass in the row's picture";
    EXPECT_GT(lit, all / 5) << "the scene fills the picture";

    /* ADVANCED's Realistic Lighting: filmed, but no course here */
    std::string film = dir.file("film.png");
    FixtureProgramRun f = run({}, {{"KIVOSTUDIO_FRONT_SHOT", film}, {"KIVOSTUDIO_OPTIONS", "7"},
                                   {"KIVOSTUDIO_OPTIONS_ROW", "1"}, {"KIVOSTUDIO_LAYOUT_TRACE", "1"}});
    ASSERT_EQ(f.exit_code, 0) << f.err;
    EXPECT_EQ(f.out.find("(16 frames)"), std::string::npos) << f.out;
    EXPECT_EQ(f.out.find("STUDIO_ILLUSTRATION"), std::string::npos) << "a filmed row has no illustration";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(root + "launcher-comparisons")));
    /* the film's box holds one status line in its middle and no picture */
    Picture q = load(film);
    ASSERT_EQ(q.w, 960);
    EXPECT_GT(q.brightest((int)kPageValueEdge + 40, 262, q.w - 40, 284), 150) << "the status line";
    EXPECT_LT(q.brightest((int)kPageValueEdge + 40, 192, q.w - 40, 250), 100) << "no picture above it";
    EXPECT_LT(q.brightest((int)kPageValueEdge + 40, 296, q.w - 40, 352), 100) << "nor below";
}

/* Pixels whose green stands out, as the oval's grass is and the room has
 * none, in the canvas band between the header and the dock. */
int grass_pixels(const Picture &p)
{
    Canvas c(p);
    int count = 0;
    for (int y = c.y(150); y < c.y(330); y += 2)
        for (int x = 0; x < p.w; x += 2) {
            const uint8_t *q = p.at(x, y);
            count += q[1] > q[0] + 60 && q[1] > q[2] + 60;
        }
    return count;
}

TEST_F(StudioProgram, SceneBackdropStandsBehindTheCarAndAMissingSceneLeavesTheRoom)
{
    std::string text = std::string("disc=") + KIVO_FIXTURE_DISC_IMAGE + "\napi=opengl\nscene=" +
                       kFixtureDiscSceneCourse + "\ncar=" + kFixtureDiscCar + "\n";
    write_text(root + "launcher.ini", text);
    std::string shot = dir.file("course.png");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string course = kFixtureDiscSceneCourse;
    EXPECT_EQ(lines_starting(r.out, "studio: scene " + course + ", the car at ").size(), 1u) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, "studio: scene " + course + " live")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, std::string("studio: ") + kFixtureDiscCar + " painted '" + kCarColourName + "'"));
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960);
    Canvas c(p);
    EXPECT_GT(grass_pixels(p), 2000) << "the course's grass behind the car";
    /* the header's shade: black at 215 at the top edge, 0 at 165 units */
    const uint8_t *sky = p.at(2, (int)(170 * c.s));
    for (float y : {20.0f, 60.0f, 120.0f}) {
        const uint8_t *q = p.at(2, (int)(y * c.s));
        float keep = 1.0f - 215.0f / 255.0f * (1.0f - y / 165.0f);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(q[i], sky[i] * keep, 14) << "shade at " << y << ", channel " << i;
    }

    /* the switch wins over launcher.ini; a scene that is not on the disc
     * shows the room, and the shot does not wait for it */
    std::string room = dir.file("room.png");
    FixtureProgramRun u = run({}, {{"KIVOSTUDIO_FRONT_SHOT", room}, {"KIVOSTUDIO_SCENE", "ss_sagano"}});
    ASSERT_EQ(u.exit_code, 0) << u.err;
    EXPECT_EQ(lines_starting(u.err, "studio: scene ss_sagano is unavailable").size(), 1u) << u.err;
    EXPECT_EQ(u.out.find(" live"), std::string::npos) << u.out;
    Picture q = load(room);
    ASSERT_EQ(q.w, 960);
    EXPECT_LT(grass_pixels(q), 50) << "the room, not a course";
    expect_dock(q);
}

std::string read_file(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(StudioProgram, GuideOpensByItselfOnWelcomeAndSkipLeavesThePreferences)
{
    launcher_ini();
    write_text(root + "options.ini", "interface.preset_tools=1\n");
    std::string base = dir.file("p");
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", dir.file("front.png")},
                                   {"KIVOSTUDIO_GUIDE_SHOT", base},
                                   {"KIVOSTUDIO_GUIDE_SCRIPT", "@a RIGHT"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "studio guide: shot " + base + "-a.png on page 0")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, "studio guide: dismissed, graphics restored; preferences unchanged"))
        << r.out << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "studio guide: disc icon image/option/Screen.png loaded") ||
                fixture_has_line(r.out, "studio guide: disc icon image/option/Screen.png missing"));
    EXPECT_EQ(r.err.find("unexpected preference mutation"), std::string::npos);
    std::string log = read_file(root + "guide.log");
    EXPECT_NE(log.find(" guide: drawable 0x0 -> 960x"), std::string::npos) << log;
    EXPECT_NE(log.find(" branch=live-3d race_view_draw=0 showroom_draw=1"), std::string::npos) << log;
    Picture p = load(base + "-a.png");
    ASSERT_EQ(p.w, 960);
    Canvas c(p);
    /* NEXT selected and lit, BACK greyed on WELCOME */
    int next = p.brightest(c.x(490.67f - 30), c.y(375), c.x(490.67f + 30), c.y(395));
    int back = p.brightest(c.x(149.33f - 30), c.y(375), c.x(149.33f + 30), c.y(395));
    EXPECT_GT(next, 230);
    EXPECT_LT(back, next - 80);
    /* the header's red mark: the course is not to be had here */
    const uint8_t red[3] = {235, 54, 54};
    EXPECT_GT(count_near(p, p.w / 2, 0, p.w, 60, red, 6), 60);

    /* opened on request (a hidden window) it starts on GRAPHICS; values
     * changed there and then skipped leave options.ini as it was; Escape
     * in full screen only leaves it, the script's closing Escape skips */
    std::string before = read_file(root + "options.ini");
    FixtureProgramRun h = run({}, {{"KIVO_WINDOW_HIDDEN", "1"},
                                   {"KIVOSTUDIO_FRONT_SHOT", dir.file("front2.png")},
                                   {"KIVOSTUDIO_GUIDE_SHOT", base},
                                   {"KIVOSTUDIO_GUIDE_SCRIPT", "UP LEFT DOWN DOWN RIGHT @g RESIZE:0x0 SPACE ESCAPE"}});
    ASSERT_EQ(h.exit_code, 0) << h.err;
    EXPECT_TRUE(fixture_has_line(h.out, "studio guide: shot " + base + "-g.png on page 2")) << h.out;
    EXPECT_EQ(h.out.find("studio guide: resize"), std::string::npos) << "0x0 is no size";
    EXPECT_TRUE(fixture_has_line(h.out, "studio guide: dismissed, graphics restored; preferences unchanged"))
        << h.out << h.err;
    EXPECT_EQ(read_file(root + "options.ini"), before);
}

TEST_F(StudioProgram, GuideDoneSavesOnlyWhatChanged)
{
    launcher_ini();
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", dir.file("front.png")},
                                   {"KIVOSTUDIO_GUIDE_SHOT", dir.file("d")},
                                   {"KIVOSTUDIO_GUIDE_SCRIPT", "RETURN RETURN RETURN RETURN RETURN"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "studio guide: done, 0 change(s) saved; preset Enhanced")) << r.out;

    /* on GRAPHICS (opened on request): Realistic Lighting turned back to
     * Off, then through MENUS and READY to Done */
    FixtureProgramRun c = run({}, {{"KIVO_WINDOW_HIDDEN", "1"},
                                   {"KIVOSTUDIO_FRONT_SHOT", dir.file("front2.png")},
                                   {"KIVOSTUDIO_GUIDE_SHOT", dir.file("d")},
                                   {"KIVOSTUDIO_GUIDE_SCRIPT",
                                    "UP UP UP UP UP LEFT DOWN DOWN DOWN DOWN DOWN RETURN RETURN RETURN"}});
    ASSERT_EQ(c.exit_code, 0) << c.err;
    EXPECT_TRUE(fixture_has_line(c.out, "studio guide: done, 1 change(s) saved; preset Enhanced (modified)"))
        << c.out;
    EXPECT_NE(read_file(root + "options.ini").find("graphics.modern_lighting=0"), std::string::npos)
        << read_file(root + "options.ini");
}

TEST_F(StudioProgram, GuidePointerLightsTheValueArrowItIsOver)
{
    launcher_ini();
    std::string base = dir.file("m");
    bool moved = false;
    /* once the script has turned to PRESET (its first shot), the pointer
     * goes onto the right half of the row's value */
    auto step = [&](FixtureRunning *p, const std::string &out, const std::string &) {
        if (!moved && out.find("studio guide: shot " + base + "-x.png") != std::string::npos)
            moved = fixture_click_program(p, 400, 204, false) == 1;
    };
    FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", dir.file("front.png")},
                                   {"KIVOSTUDIO_GUIDE_SHOT", base},
                                   {"KIVOSTUDIO_GUIDE_SCRIPT", "RETURN @x WAIT WAIT WAIT WAIT @m"}},
                              step);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(moved);
    ASSERT_TRUE(fixture_has_line(r.out, "studio guide: shot " + base + "-m.png on page 1")) << r.out;
    Picture p = load(base + "-m.png");
    ASSERT_EQ(p.w, 960);
    const uint8_t amber[3] = {255, 204, 64};
    EXPECT_GT(count_near(p, 405, 183, 430, 206, amber, 50), 4) << "the amber '>' at the value's right end";
    EXPECT_EQ(count_near(p, 250, 183, 400, 206, amber, 50), 0) << "the rest of the value stays white";
    /* the studio's pointer hangs upright from where the mouse is */
    const uint8_t white[3] = {255, 255, 255};
    EXPECT_GT(count_near(p, 394, 222, 406, 236, white, 20), 40) << "the pointer under the mouse";
}

/* The studio's pointer in the guide: on the selected button, leaning in
 * from the side, and gone while the focus is on the rows. Its white body
 * hangs below the button's label, where the band is otherwise dark. */
TEST_F(StudioProgram, GuidePointerStandsOnTheSelectedButton)
{
    launcher_ini();
    write_text(root + "options.ini", "launcher.guide_seen=1\n"); /* opened on request: GRAPHICS */
    std::string base = dir.file("b");
    FixtureProgramRun r = run(
        {}, {{"KIVO_WINDOW_HIDDEN", "1"},
             {"KIVOSTUDIO_FRONT_SHOT", dir.file("front.png")},
             {"KIVOSTUDIO_GUIDE_SHOT", base},
             {"KIVOSTUDIO_GUIDE_SCRIPT", "@next LEFT LEFT WAIT WAIT WAIT WAIT WAIT WAIT WAIT WAIT WAIT WAIT @back UP @rows"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(fixture_has_line(r.out, "studio guide: shot " + base + "-rows.png on page 2")) << r.out;
    const uint8_t white[3] = {255, 255, 255};
    /* the body's centre line runs down from the point at 22.5 degrees off
     * the vertical: right of the point on NEXT, left of it on BACK */
    auto body = [&](const Picture &p, float point_x, float lean) {
        Canvas c(p);
        float x0 = point_x + (lean > 0 ? 0.0f : -14.0f), x1 = x0 + 14.0f;
        return count_near(p, c.x(x0), c.y(406), c.x(x1), c.y(417), white, 20);
    };
    Picture next = load(base + "-next.png");
    ASSERT_EQ(next.w, 960);
    EXPECT_GT(body(next, 490.67f, 1), 40) << "on NEXT at the start";
    EXPECT_EQ(body(next, 149.33f, -1), 0);
    Picture back = load(base + "-back.png");
    EXPECT_GT(body(back, 149.33f, -1), 40) << "eased to BACK";
    EXPECT_EQ(body(back, 490.67f, 1), 0) << "and gone from NEXT";
    EXPECT_EQ(body(back, 320.0f, 1) + body(back, 320.0f, -1), 0) << "not left on SKIP";
    Picture rows = load(base + "-rows.png");
    Canvas c(rows);
    EXPECT_EQ(count_near(rows, 0, c.y(404), rows.w, c.y(417), white, 20), 0) << "no pointer with the rows focused";
}

/* The comparison course as a mod supplies it: the test disc's oval under
 * the course name the films load. */
std::string comparison_course_overlay(const std::string &folder)
{
    DiscVolume *disc = disc_open_volume(KIVO_FIXTURE_DISC_IMAGE, nullptr);
    uint64_t size = 0;
    void *course = disc ? disc_read_file(disc, "/crs/test_oval", &size) : nullptr;
    disc_close_volume(disc);
    std::filesystem::create_directories(std::filesystem::u8path(folder + "crs"));
    FILE *f = course ? plat_fopen((folder + "crs/tsukuba").c_str(), "wb") : nullptr;
    if (f) {
        fwrite(course, 1, (size_t)size, f);
        fclose(f);
    }
    free(course);
    return f ? folder : "";
}

/* The split line over the film's road: the panel's column with the most
 * near-white rows, and how many it has. */
int split_line_rows(const Picture &p, int x)
{
    int rows = 0;
    for (int y = 280; y < 350; y++)
        rows += x >= 0 && x < p.w && std::min({p.at(x, y)[0], p.at(x, y)[1], p.at(x, y)[2]}) > 200;
    return rows;
}

int split_line_x(const Picture &p)
{
    int best = -1, most = 0;
    for (int x = (int)kPageValueEdge + 40; x < p.w - 40; x++) {
        int rows = split_line_rows(p, x);
        if (rows > most) {
            most = rows;
            best = x;
        }
    }
    return best;
}

/* A clip as an outside reader sees it: the header, 16 frames a side each
 * inflating to a whole frame, and nothing after the last. */
const char kClipReader[] = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'KIVOCLP1', data[:8]
key, w, h, full, frames = struct.unpack_from('<QIIII', data, 8)
assert frames == 16, frames
assert 0 < w <= int(sys.argv[2]) and 0 < h <= int(sys.argv[3]), (w, h)
at, sides = 32, [[], []]
for n in range(32):
    (length,) = struct.unpack_from('<I', data, at)
    at += 4
    pixels = zlib.decompress(data[at:at + length])
    at += length
    assert len(pixels) == w * h * 4, (n, len(pixels))
    sides[n // 16].append(pixels)
assert at == len(data), (at, len(data))
assert any(max(p) > 4 for p in sides[0]), 'a lit picture'
assert sides[0] != sides[1], 'the two sides differ'
print('clip %dx%d' % (w, h))
)";

TEST_F(StudioProgram, ComparisonFilmIsCachedAndFilmedAgainForAnotherWindow)
{
    launcher_ini();
    std::string overlay = comparison_course_overlay(dir.file("mod/"));
    ASSERT_FALSE(overlay.empty());
    std::string clip = root + "launcher-comparisons/realistic-lighting.clip";
    /* ADVANCED's Realistic Lighting, Off in Classic: Original against
     * Enhanced's On, frame 3 held for the picture */
    auto film = [&](const std::string &shot,
                    std::function<void(FixtureRunning *, const std::string &, const std::string &)> step = {}) {
        return run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "7"}, {"KIVOSTUDIO_OPTIONS_ROW", "1"},
                        {"KIVO_OVERLAY", overlay}, {"KIVOSTUDIO_CLIP_FRAME", "-3"}},
                   step);
    };
    std::string shot = dir.file("film.png");
    FixtureProgramRun r = film(shot);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fixture_has_line(r.out, "studio options: comparison Realistic Lighting (16 frames)")) << r.out;
    EXPECT_EQ(r.out.find("comparison course is unavailable"), std::string::npos) << r.out;
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(clip))) << "the writer finished before the end";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(clip + ".tmp")));
    if (fixture_have_tool("python3")) {
        std::string script = dir.write("read_clip.py", kClipReader);
        EXPECT_EQ(fixture_run("python3 " + fixture_shell_word(fixture_host_path(script)) + " " +
                              fixture_shell_word(fixture_host_path(clip)) + " 960 720"),
                  0);
    }
    std::vector<uint8_t> first = fixture_read_file(clip);
    std::string log = read_file(root + "guide.log");
    EXPECT_NE(log.find("guide: drawable 960x720 capture=640x448"), std::string::npos) << log;
    EXPECT_NE(log.find("accepted=1"), std::string::npos) << log;

    /* the film in the panel: the course's picture beside the rows, and
     * the white split line down its middle over the grey road */
    Picture p = load(shot);
    ASSERT_EQ(p.w, 960);
    int lit = 0;
    for (int y = 200; y < 330; y += 4)
        for (int x = (int)kPageValueEdge + 40; x < p.w - 40; x += 4)
            lit += p.brightest(x, y, x + 1, y + 1) > 60;
    EXPECT_GT(lit, 200) << "the filmed picture";
    int line = split_line_x(p), rows = split_line_rows(p, line);
    EXPECT_GT(line, 600) << "the line halves the picture";
    EXPECT_LT(line, 780);
    EXPECT_GE(rows, 60) << "the line runs through the picture";

    /* again: from the cache, nothing filmed */
    /* a click on the picture's left part moves the line there */
    bool clicked = false;
    const int click_x = line - 120;
    auto click = [&](FixtureRunning *running, const std::string &out, const std::string &) {
        if (!clicked && out.find("from the cache") != std::string::npos)
            clicked = fixture_click_program(running, click_x, 300) == 1;
    };
    std::string again_shot = dir.file("again.png");
    FixtureProgramRun again = film(again_shot, click);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    ASSERT_TRUE(clicked);
    Picture moved = load(again_shot);
    ASSERT_EQ(moved.w, 960);
    EXPECT_NEAR(split_line_x(moved), click_x, 2) << "the line where the click was";
    /* the film's car may be white where the line stood: far fewer rows
     * than the line's own */
    EXPECT_LT(split_line_rows(moved, line), 30) << "and no longer in the middle";
    EXPECT_TRUE(fixture_has_line(again.out, "studio options: comparison Realistic Lighting from the cache"))
        << again.out;
    EXPECT_EQ(again.out.find("(16 frames)"), std::string::npos) << again.out;

    /* benchmark preview: the frame rates of the live course in the box,
     * nothing filmed or read */
    std::string bench_shot = dir.file("bench.png");
    FixtureProgramRun bench =
        run({}, {{"KIVOSTUDIO_FRONT_SHOT", bench_shot}, {"KIVOSTUDIO_OPTIONS", "7"}, {"KIVOSTUDIO_OPTIONS_ROW", "1"},
                 {"KIVO_OVERLAY", overlay}, {"KIVO_PREVIEW_MODE", "benchmark"}});
    ASSERT_EQ(bench.exit_code, 0) << bench.err;
    EXPECT_EQ(bench.out.find("studio options: comparison"), std::string::npos) << bench.out;
    EXPECT_EQ(fixture_read_file(clip), first);
    Picture rates = load(bench_shot);
    ASSERT_EQ(rates.w, 960);
    EXPECT_LT(split_line_rows(rates, split_line_x(rates)), 10) << "no film";
    EXPECT_GT(rates.brightest((int)kPageValueEdge + 30, 250, (int)kPageValueEdge + 300, 282), 200) << "the rates";
    /* the page covers most of it; the room has no grass at all */
    EXPECT_GT(grass_pixels(rates), 100) << "the live course stands behind the page instead of the room";

    /* another window size: another key, filmed again and written over */
    write_text(root + "options.ini", "launcher.guide_seen=1\nwindow.width=800\nwindow.height=600\n");
    FixtureProgramRun other = film(dir.file("other.png"));
    ASSERT_EQ(other.exit_code, 0) << other.err;
    EXPECT_EQ(other.out.find("from the cache"), std::string::npos) << other.out;
    EXPECT_TRUE(fixture_has_line(other.out, "studio options: comparison Realistic Lighting (16 frames)")) << other.out;
    EXPECT_NE(fixture_read_file(clip), first) << "the clip of the new size";
}

TEST_F(StudioProgram, GuideFilmsTheCourseAndShowsASideFullScreen)
{
    launcher_ini();
    std::string overlay = comparison_course_overlay(dir.file("mod/"));
    ASSERT_FALSE(overlay.empty());
    write_text(root + "options.ini", "launcher.guide_seen=1\n");
    std::string base = dir.file("g");
    /* GRAPHICS' Realistic Lighting against its original, one side full
     * screen, then filmed again for a smaller window */
    FixtureProgramRun r = run({}, {{"KIVO_WINDOW_HIDDEN", "1"},
                                   {"KIVOSTUDIO_FRONT_SHOT", dir.file("front.png")},
                                   {"KIVOSTUDIO_GUIDE_SHOT", base},
                                   {"KIVOSTUDIO_GUIDE_SCRIPT", "@cmp SPACE @full SPACE RESIZE:800x600 @small"},
                                   {"KIVO_OVERLAY", overlay}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char *shot : {"cmp", "full", "small"})
        EXPECT_TRUE(fixture_has_line(r.out, "studio guide: shot " + base + "-" + shot + ".png on page 2")) << r.out;
    EXPECT_TRUE(fixture_has_line(r.out, "studio guide: dismissed, graphics restored; preferences unchanged"))
        << r.out << r.err;
    std::string log = read_file(root + "guide.log");
    EXPECT_NE(log.find("guide: drawable 960x720 capture=640x448"), std::string::npos) << log;
    EXPECT_NE(log.find("guide: drawable 800x600 capture=640x448"), std::string::npos) << log;
    EXPECT_NE(log.find("-> 800x600 view=800x600 raster="), std::string::npos) << log;
    EXPECT_NE(log.find("branch=live-3d race_view_draw=1 showroom_draw=0"), std::string::npos) << log;

    Picture p = load(base + "-cmp.png");
    ASSERT_EQ(p.w, 960);
    const uint8_t green[3] = {40, 170, 80};
    EXPECT_GT(count_near(p, p.w / 2, 0, p.w, 60, green, 6), 60) << "the header's green mark: the course is here";
    int line = split_line_x(p);
    EXPECT_NEAR(line, 688, 24) << "the split line halves the picture beside the rows";
    EXPECT_GE(split_line_rows(p, line), 40);

    /* full screen: the picture behind everything, no page box over it */
    auto lit_share = [](const Picture &q) {
        int lit = 0, all = 0;
        for (int y = 150; y < 350; y += 5)
            for (int x = 40; x < q.w - 40; x += 5, all++)
                lit += q.brightest(x, y, x + 1, y + 1) > 60;
        return (float)lit / (float)all;
    };
    Picture full = load(base + "-full.png");
    ASSERT_EQ(full.w, 960);
    EXPECT_GT(lit_share(full), 0.8f) << "the filmed picture fills the screen";
    EXPECT_LT(lit_share(p), 0.6f) << "where the page box stood before";
    Picture small = load(base + "-small.png");
    EXPECT_EQ(small.w, 800);
}

/* The room rows of GENERAL in the dark room under Cyan: the theme's two
 * rooms, the neighbouring colours, or the Room behind the Scene row, each
 * a picture of the car the page rendered; the room behind the page keeps
 * the studio's own look after every tile. */
TEST_F(StudioProgram, RoomRowsShowTheRoomsSwatches)
{
    launcher_ini();
    enum Look { kAsTheRoom, kLight, kGreener, kBluer };
    struct Swatch {
        int x0, x1;
        Look look;
    };
    struct Case {
        int row;
        const char *trace;
        std::vector<Swatch> swatches; /* their backdrop above the car */
    } cases[] = {
        {0, "STUDIO_ILLUSTRATION -1 SWATCHES 1", {{470, 670, kLight}, {700, 905, kAsTheRoom}}},
        {1, "STUDIO_ILLUSTRATION -2 SWATCHES 1", {{470, 598, kGreener}, {622, 752, kAsTheRoom}, {776, 905, kBluer}}},
        {2, "STUDIO_ILLUSTRATION -3 ROOM 0", {{555, 820, kAsTheRoom}}},
    };
    for (const Case &c : cases) {
        std::string shot = dir.file("swatch-" + std::to_string(c.row) + ".png");
        FixtureProgramRun r = run({}, {{"KIVOSTUDIO_FRONT_SHOT", shot}, {"KIVOSTUDIO_OPTIONS", "8"},
                                       {"KIVOSTUDIO_OPTIONS_ROW", std::to_string(c.row)}, {"KIVOSTUDIO_THEME", "1"},
                                       {"KIVOSTUDIO_MOOD", "6"}, {"KIVOSTUDIO_LAYOUT_TRACE", "1"}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(fixture_has_line(r.out, c.trace)) << r.out;
        Picture p = load(shot);
        ASSERT_EQ(p.w, 960);
        /* the dark room in Cyan beside the page: grey-cyan, blue above red */
        const uint8_t *room = room_colour(p, Canvas(p));
        EXPECT_LT(std::max({room[0], room[1], room[2]}), 140) << "the dark room";
        EXPECT_GT(room[2], room[0] + 15) << "in Cyan";
        for (const Swatch &w : c.swatches) {
            int fit = 0, all = 0;
            for (int y = 222; y < 258; y += 2)
                for (int x = w.x0; x < w.x1; x += 2, all++) {
                    const uint8_t *q = p.at(x, y);
                    switch (w.look) {
                    case kAsTheRoom: fit += p.near(x, y, room, 4); break;
                    case kLight: fit += std::min({q[0], q[1], q[2]}) > 200; break;
                    case kGreener: fit += q[1] > q[2] + 15 && abs(q[0] - q[2]) < 10; break;
                    case kBluer: fit += q[2] > q[1] + 10 && q[2] > q[0] + 15; break;
                    }
                }
            EXPECT_GT(fit, all * 9 / 10) << "row " << c.row << ", the swatch at " << w.x0;
            /* and the car in it below */
            const uint8_t orange[3] = {230, 140, 0};
            EXPECT_GT(count_near(p, w.x0, 280, w.x1, 330, orange, 60), 200) << "row " << c.row << ", at " << w.x0;
        }
    }
}
