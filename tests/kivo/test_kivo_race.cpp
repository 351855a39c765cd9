/*
 * A race on the test disc through the real program: the hub's Quick Race
 * page asks for the harness's car on the oval, the quick menu's Start
 * races it on the test drive's controls with the headless race view and
 * the race display over it, the race is replayed from its recording after
 * two seconds, the replay's end brings the quick menu back, and Escape
 * returns to the hub. The race and
 * its replay run in real time, which is why the case takes about half a
 * minute under the sanitizers.
 */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_gadget_course.h"
#include "tools/fixture/fixture_guest_race.h"
#include "tools/fixture/fixture_hud.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

/* One key of a scripted run: after the text comes out (on stderr when
 * `on_err`, after the last stderr step's text), the key again and again
 * until the next step's text comes (a key can be lost on a busy display,
 * or come before the page takes it); a null key waits. */
struct KeyStep {
    const char *after, *key;
    bool on_err = false;
};

void press_keys_after(FixtureProgramOptions &o, std::vector<KeyStep> steps)
{
    struct State {
        std::vector<KeyStep> steps;
        size_t step = 0, seen = 0, seen_err = 0;
        const char *key = nullptr;
        std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    };
    auto st = std::make_shared<State>();
    st->steps = std::move(steps);
    o.while_running = [st](FixtureRunning *program, const std::string &out, const std::string &err) {
        if (st->step < st->steps.size()) {
            const KeyStep &step = st->steps[st->step];
            size_t &seen = step.on_err ? st->seen_err : st->seen;
            size_t at = (step.on_err ? err : out).find(step.after, seen);
            if (at != std::string::npos) {
                seen = at + strlen(step.after);
                st->key = step.key;
                st->step++;
            }
        }
        auto now = std::chrono::steady_clock::now();
        if (st->key && now >= st->next) {
            fixture_press_key_program(program, st->key);
            st->next = now + std::chrono::milliseconds(500);
        }
    };
}

/* The quick race from the hub's menus to the quick menu and back, in a
 * user root of the caller's, with further switches. */
FixtureProgramRun race_from_the_menus(const FixtureTempDir &dir, const std::string &root,
                                      std::vector<std::pair<std::string, std::string>> env)
{
    FixtureProgramOptions o;
    o.root = root;
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_TEST_DRIVE", "1"}, {"KIVO_RACE_REPLAY_AFTER", "2"}};
    o.env.insert(o.env.end(), env.begin(), env.end());
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    /* the menus by scripted input, then the race's keys */
    press_keys_after(o, {{"KIVO ENGINE - quick-arcade / ArcadeRoot", "Return"},
                         {"quick menu: COMMAND_START", nullptr},
                         {"KIVO ENGINE - quick-arcade / ArcadeRoot", "Escape"},
                         {"KIVO ENGINE - arcade / TopRoot", "F10"}});
    return fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input",
                                              "down,down,down,down,accept,accept", "--input-interval", "0.5"},
                               o);
}

void expect_clean_run(const FixtureProgramRun &r)
{
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

} // namespace

TEST(ProgramRace, QuickRaceOnTheOvalFromTheMenusAndBack)
{
    FixtureTempDir dir;
    FixtureProgramRun r = race_from_the_menus(dir, dir.file("run/"), {});
    expect_clean_run(r);
    size_t at = 0, race = std::string::npos;
    for (const char *wanted : {"input accept -> arcade/QuickRaceRoot", "race: kivo_race_car on test_oval against",
                               "quick menu: COMMAND_START", "hud map: field=1 dots=1", /* the player's car on the course map */
                               "KIVO ENGINE - quick-arcade / ArcadeRoot", "KIVO ENGINE - arcade / TopRoot"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
        if (race == std::string::npos && strncmp(wanted, "race: ", 6) == 0)
            race = at;
    }
    /* the race's scene loads on its own thread while the quick menu shows,
     * so its line may come before or after the menu's start */
    EXPECT_NE(r.out.find("course: world=1872 triangles, 12 grid positions", race), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("cannot load course"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("race view: needs the GPU renderer"), std::string::npos) << r.err;
    /* the race display found its package, texts, fonts and course map */
    EXPECT_EQ(r.err.find("hud: "), std::string::npos) << r.err;
}

/* The same quick race driven to its finish by the computer driver comes
 * back to the menus by itself: the result screen opens over the finished
 * race, its movie's answer ends it, the race replays itself from its
 * recording, and the replay's end brings the quick menu back; Escape
 * returns to the hub. One lap at eight times the speed. */
TEST(ProgramRace, AFinishedQuickRaceReturnsToTheMenusByItself)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    o.env = {{"KIVO_RACE_LAPS", "1"}, {"KIVO_RACE_SPEED", "8"}, {"KIVO_RACE_AUTOPILOT", "1"}};
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    press_keys_after(o, {{"KIVO ENGINE - quick-arcade / ArcadeRoot", "Return"},
                         {"quick menu: COMMAND_START", nullptr},
                         {"race: the player finished", nullptr},
                         {"KIVO ENGINE - quick-arcade / ArcadeRoot", "Escape"},
                         {"KIVO ENGINE - arcade / TopRoot", "F10"}});
    FixtureProgramRun r =
        fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input",
                                           "down,down,down,down,accept,accept", "--input-interval", "0.5"},
                            o);
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted : {"race: kivo_race_car on test_oval against", "quick menu: COMMAND_START",
                               "race: the player finished", "race: result screen open",
                               "KIVO ENGINE - quick-arcade / ArcadeRoot", "KIVO ENGINE - arcade / TopRoot"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    const std::string finished = "race: the player finished";
    EXPECT_EQ(r.out.find(finished, r.out.find(finished) + 1), std::string::npos) << "once a run, replay or not";
    EXPECT_EQ(r.err.find("career result could not be recorded"), std::string::npos) << r.err;
}

namespace {

/* A pixel of a picture as ImageMagick reads it: r, g, b, or -1s. */
std::array<int, 3> shot_pixel(FixtureTempDir &dir, const std::string &picture, int x, int y)
{
    std::string answer = dir.file("pixel.txt");
    std::string command = "convert '" + picture + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                          std::to_string(y) + "}]' info: > '" + answer + "' 2>/dev/null";
    std::array<int, 3> rgb = {-1, -1, -1};
    if (fixture_run(command) != 0)
        return rgb;
    std::vector<uint8_t> bytes = fixture_read_file(answer);
    std::string text(bytes.begin(), bytes.end());
    size_t open = text.find('(');
    if (open != std::string::npos)
        sscanf(text.c_str() + open + 1, "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]);
    return rgb;
}

struct ShotPixel {
    int x, y;
    std::array<int, 3> rgb;
    const char *what;
};

/* A direct race of the disc's race car on the oval with a shot taken
 * `delay` seconds after the race is drawn. */
FixtureProgramRun drive_with_shot(FixtureTempDir &dir, std::vector<std::pair<std::string, std::string>> env,
                                  const std::string &shot, const char *delay, const char *course = "test_oval")
{
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = std::move(env);
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    return fixture_run_program(KIVO_PROGRAM,
                               {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive", "--race-course",
                                course, "--race-car", "kivo_race_car", "--shot", shot, "--shot-delay", delay},
                               o);
}

template <size_t N>
void expect_shot_pixels(FixtureTempDir &dir, const std::string &picture, const ShotPixel (&where)[N])
{
    for (const ShotPixel &w : where) {
        std::array<int, 3> got = shot_pixel(dir, picture, w.x, w.y);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(got[k], w.rgb[k], 2) << w.what << " at " << w.x << "," << w.y << " channel " << k;
    }
}

/* How sharp the sharpest edge in a rectangle of a picture is: along its
 * rows and columns, in runs of 24 pixels whose channel sums span at least
 * 90, the largest step from one pixel to the next over that span. About
 * 1 for an edge from one pixel to the next, 1 / n for one blurred over n
 * pixels; 0 without an edge. */
double sharpest_edge(const uint8_t *rgba, int w, int h, int x0, int y0, int x1, int y1)
{
    const int run = 24;
    auto sum = [&](int x, int y) {
        const uint8_t *p = rgba + ((size_t)y * w + x) * 4;
        return p[0] + p[1] + p[2];
    };
    double best = 0;
    for (int across = 0; across < 2; across++) {
        int lines = across ? x1 - x0 : y1 - y0, length = across ? y1 - y0 : x1 - x0;
        for (int l = 0; l < lines; l++)
            for (int a = 0; a + run <= length; a += run / 2) {
                int lo = 1 << 30, hi = -1, step = 0, last = -1;
                for (int i = 0; i < run; i++) {
                    int x = across ? x0 + l : x0 + a + i, y = across ? y0 + a + i : y0 + l;
                    if (x >= w || y >= h)
                        break;
                    int v = sum(x, y);
                    lo = std::min(lo, v), hi = std::max(hi, v);
                    if (last >= 0)
                        step = std::max(step, abs(v - last));
                    last = v;
                }
                if (hi - lo >= 90)
                    best = std::max(best, (double)step / (hi - lo));
            }
    }
    return best;
}

} // namespace

/* The course preview of the oval with the test disc's car through the
 * real program: the view's loader reads the course from the disc and has
 * the models subsystem build the car; the frame shows the road and the
 * ground in their vertex colours (a byte b of the model gives 2 b on
 * screen) under the backdrop, the far ground in the course's haze, and the
 * car's orange body at the start, seen from the view's orbit camera; no
 * race display is made or drawn over a preview. */
TEST(ProgramRace, CoursePreviewDrawsTheOval)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    std::string shot = dir.file("oval.png");
    FixtureProgramRun r =
        fixture_run_program(KIVO_PROGRAM,
                            {KIVO_FIXTURE_DISC_IMAGE, "--no-config", "--race-preview", "--race-course", "test_oval",
                             "--race-car", "kivo_test_car", "--shot", shot},
                            o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "race view: needs the GPU renderer"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const char *wanted : {"course objects: 0 models, 0 placements, 0 sections\n",
                               "course: world=1872 triangles, 12 grid positions\n", "saved "})
        EXPECT_NE(r.out.find(wanted), std::string::npos) << wanted << "\n" << r.out;
    EXPECT_NE(r.err.find("showroom: kivo_test_car model=kivo_test_car"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("hud map:"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("hud: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("race driver: kivo_test_car source=/character/driver.mdl seated=1 slots=20\n"),
              std::string::npos)
        << r.out;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* the driver sits on the car's roof, seen from behind: his head above
     * his shoulders, both arms out to the wheel ahead, the suit's back;
     * the car's soft shadow on the road below it, and the post view's
     * ambient occlusion a little darker in the car's and the figure's
     * inner corners */
    const ShotPixel where[] = {{640, 900, {102, 102, 102}, "the car's shadow on the road"},
                 {200, 900, {128, 128, 128}, "road"},
                 {1200, 400, {80, 192, 96}, "ground"}, {50, 400, {80, 192, 96}, "ground"},
                 {640, 600, {227, 126, 3}, "car"},     {640, 480, {232, 137, 4}, "car"},
                 {625, 295, {226, 226, 39}, "driver's head"}, {592, 370, {12, 80, 224}, "driver's left arm"},
                 {685, 370, {12, 80, 224}, "driver's right arm"}, {640, 455, {11, 74, 221}, "driver's back"}};
    expect_shot_pixels(dir, shot, where);
    /* above the horizon the backdrop, bluer than it is red; the haze on
     * the far ground between the ground's colour and the backdrop's */
    std::array<int, 3> sky = shot_pixel(dir, shot, 640, 20), far = shot_pixel(dir, shot, 1200, 300);
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_GT(far[0], 80 + 4) << "no haze on the far ground";
    EXPECT_GT(far[2], 96 + 4) << "no haze on the far ground";
}

/* The oval with a course gadget (a slab floating beside the road ahead of
 * the start) and a shadow direction, previewed through the real program
 * twice: the slab's flat shadow darkens the road beside it against the
 * same frame with KIVO_TEST_HIDE_GADGET_SHADOWS, and nothing else of the
 * picture changes. */
TEST(ProgramRace, ACourseGadgetCastsItsShadowOnTheRoad)
{
    FixtureTempDir dir;
    std::string shots[2];
    for (int hidden = 0; hidden < 2; hidden++) {
        FixtureProgramOptions o;
        o.root = dir.file(hidden ? "hidden/" : "shown/");
        o.timeout_seconds = 120;
        if (hidden)
            o.env.push_back({"KIVO_TEST_HIDE_GADGET_SHADOWS", "1"});
        shots[hidden] = dir.file(hidden ? "hidden.png" : "shown.png");
        FixtureProgramRun r = fixture_run_program(
            KIVO_PROGRAM,
            {KIVO_FIXTURE_DISC_IMAGE, "--no-config", "--race-preview", "--race-course", FIXTURE_DISC_GADGET_COURSE,
             "--race-car", "kivo_test_car", "--shot", shots[hidden]},
            o);
        EXPECT_FALSE(r.timed_out);
        for (const char *bad : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("course objects: 1 models, 1 placements, 0 sections\n"), std::string::npos) << r.out;
    }
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* the road left of the start: under the shadow at half strength of
     * black, beside it as it is */
    for (const auto &at : std::vector<std::pair<int, int>>{{200, 497}, {240, 494}, {270, 497}}) {
        std::array<int, 3> shown = shot_pixel(dir, shots[0], at.first, at.second),
                           hidden = shot_pixel(dir, shots[1], at.first, at.second);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(hidden[k], 128, 2) << "road at " << at.first << "," << at.second;
            EXPECT_LT(shown[k], hidden[k] - 30) << "shadow at " << at.first << "," << at.second;
            EXPECT_GT(shown[k], 40) << "a see-through shadow at " << at.first << "," << at.second;
        }
    }
    for (const auto &at : std::vector<std::pair<int, int>>{{240, 470}, {330, 497}, {640, 600}, {1200, 400}}) {
        std::array<int, 3> shown = shot_pixel(dir, shots[0], at.first, at.second),
                           hidden = shot_pixel(dir, shots[1], at.first, at.second);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(shown[k], hidden[k], 2) << "beside the shadow at " << at.first << "," << at.second;
    }
}

/* A race on the gadget oval through the real program: the view draws
 * the course's slab as the race keeps it, floating edge-on beside the
 * road ahead of the car on the grid, in its own light grey between the
 * sky above and the ground below it. */
TEST(ProgramRace, TheGadgetOvalsRaceDrawsItsGadget)
{
    FixtureTempDir dir;
    std::string shot = dir.file("race.png");
    FixtureProgramRun r = drive_with_shot(dir, {{"KIVO_RACE_FIELD_SIZE", "1"}, {"KIVO_RACE_SPEED", "0.25"}}, shot,
                                          "1", FIXTURE_DISC_GADGET_COURSE);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("course objects: 1 models, 1 placements, 0 sections\n"), std::string::npos) << r.out;
    int w = 0, h = 0;
    std::unique_ptr<uint8_t, decltype(&free)> picture(plat_load_png(shot.c_str(), &w, &h), &free);
    ASSERT_NE(picture.get(), nullptr);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    /* the slab's rows left of the road: 227 grey across its width */
    auto slab = [&](int x, int y) {
        const uint8_t *p = picture.get() + ((size_t)y * w + x) * 4;
        return std::abs(p[0] - 227) <= 4 && std::abs(p[1] - 227) <= 4 && std::abs(p[2] - 227) <= 4;
    };
    int rows = 0, top = 0, bottom = 0;
    for (int y = 490; y < 530; y++) {
        bool across = true;
        for (int x = 370; x <= 430; x += 10)
            across &= slab(x, y);
        if (across) {
            if (!rows)
                top = y;
            bottom = y;
            rows++;
        }
    }
    ASSERT_GT(rows, 0) << "no slab beside the road";
    EXPECT_LE(rows, 4) << "the slab is seen edge-on";
    /* sky above it, ground below */
    const uint8_t *above = picture.get() + ((size_t)(top - 4) * w + 400) * 4;
    const uint8_t *below = picture.get() + ((size_t)(bottom + 4) * w + 400) * 4;
    EXPECT_GT(above[2], above[1]) << "sky above the slab";
    EXPECT_GT(below[1], below[0] + 60) << "ground below the slab";
}

/* A split-screen battle through the real program: each half shows the
 * race from its own player's camera. The first player rides in the car
 * (their own body hidden, the second car beside them on the grid, the
 * road behind in the rear-view mirror over the top of their half); the
 * second player's chase camera shows their own car from behind. */
TEST(ProgramRace, TheSplitBattlesHalvesShowEachPlayersOwnCamera)
{
    FixtureTempDir dir;
    std::string shot = dir.file("split.png");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_VIEW", "0"}};
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                              {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--split-screen",
                                               "--race-course", "test_oval", "--race-car", "kivo_race_car", "--shot",
                                               shot, "--shot-delay", "6"},
                                              o);
    expect_clean_run(r);
    EXPECT_EQ(r.err.find("split battles cannot"), std::string::npos) << r.err;
    ASSERT_NE(r.out.find("saved " + shot), std::string::npos) << r.out << r.err;
    const std::array<int, 3> road = {128, 128, 128}, car = {232, 137, 4}, grass = {80, 192, 96};
    const ShotPixel where[] = {
        {640, 380, road, "the first player's own car hidden in the car"},
        {1100, 280, car, "the second car beside the first player"},
        {640, 110, road, "the road behind in the first player's mirror"},
        {640, 860, car, "the second player's own car ahead of their chase camera"},
        {1100, 760, grass, "nothing beside the second player"},
    };
    expect_shot_pixels(dir, shot, where);
}

/* The chase camera's orbit through the real program: with the right
 * mouse button held in the race's window and the mouse moved sideways,
 * the camera turns round the car, which is then seen from its side, long
 * across the picture where the chase camera sees its narrow back. */
TEST(ProgramRace, TheRightMouseButtonOrbitsTheChaseCamera)
{
    FixtureTempDir dir;
    std::string shot = dir.file("orbit.png"), pointer = dir.file("pointer.sh");
    fixture_run("xdotool getmouselocation --shell > " + fixture_host_path(pointer));
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_FIELD_SIZE", "1"}};
    auto held = std::make_shared<bool>(false);
    o.while_running = [held](FixtureRunning *program, const std::string &out, const std::string &) {
        if (*held || out.find("hud map: field=1") == std::string::npos)
            return;
        /* the pointer into the window, the button down, a sideways move */
        if (!fixture_click_program(program, 320, 240, false))
            return;
        *held = true;
        /* the events above do not move the display's own pointer, which
         * the orbit reads: it goes to the window's middle first (the case
         * runs alone, so the one "Kivo Engine" window is this run's) */
        fixture_run("w=$(xdotool search --onlyvisible --name '^Kivo Engine$' | head -n 1); "
                    "[ -z \"$w\" ] || xdotool mousemove --window \"$w\" 320 240; "
                    "xdotool mousedown 3; for i in $(seq 20); do xdotool mousemove_relative -- 15 0; sleep 0.05; done");
    };
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive", "--race-course", "test_oval",
                       "--race-car", "kivo_race_car", "--window", "640x480", "--shot", shot, "--shot-delay", "9"},
        o);
    /* the button up and the display's one pointer back where it was, so
     * that the next program's window does not open under a moved pointer */
    fixture_run(". " + fixture_host_path(pointer) + " && xdotool mouseup 3 mousemove \"$X\" \"$Y\" || xdotool mouseup 3");
    expect_clean_run(r);
    ASSERT_TRUE(*held) << r.out;
    ASSERT_NE(r.out.find("saved " + shot), std::string::npos) << r.out << r.err;
    auto orange = [&](int x, int y) {
        std::array<int, 3> p = shot_pixel(dir, shot, x, y);
        return p[0] > 200 && p[1] > 100 && p[1] < 160 && p[2] < 40;
    };
    EXPECT_TRUE(orange(320, 300)) << "the car at the centre";
    EXPECT_TRUE(orange(130, 320)) << "its side reaches far left";
    EXPECT_TRUE(orange(500, 330)) << "and far right";
}

/* The race's replay from the start camera: on the replay oval, whose
 * course word +212 names start shots of their own, the replay that
 * follows a second of racing plays them again through its count-down,
 * each at car 0 where the live race's first shot stood at the start
 * line. */
TEST(ProgramRace, TheReplayStartsFromTheStartCamera)
{
    FixtureTempDir dir;
    std::string shot = dir.file("replay.png");
    FixtureProgramRun r = drive_with_shot(dir,
                                          {{"KIVO_RACE_FIELD_SIZE", "1"},
                                           {"KIVO_RACE_REPLAY_AFTER", "1"},
                                           {"KIVO_START_CAM_LOG", "1"},
                                           {"KIVO_RACE_SPEED", "2"}},
                                          shot, "6", FIXTURE_DISC_REPLAY_COURSE);
    expect_clean_run(r);
    struct Line {
        int frames, motion;
        float ref_x, ref_y;
    };
    std::vector<Line> lines;
    for (size_t at = r.out.find("start cam: "); at != std::string::npos; at = r.out.find("start cam: ", at + 1)) {
        Line l;
        float time;
        if (sscanf(r.out.c_str() + at, "start cam: %d frames, motion %d at %f, ref %f %f", &l.frames, &l.motion, &time,
                   &l.ref_x, &l.ref_y) == 5)
            lines.push_back(l);
    }
    size_t restart = 0;
    for (size_t i = 1; i < lines.size() && !restart; i++)
        if (lines[i].frames > lines[i - 1].frames)
            restart = i;
    ASSERT_GT(restart, 0u) << "no replay's count-down from the start camera\n" << r.out;
    ASSERT_EQ(lines[0].motion, 1) << r.out;
    for (size_t i = restart; i < lines.size(); i++)
        if (lines[i].motion == 1)
            EXPECT_TRUE(lines[i].ref_x != lines[0].ref_x || lines[i].ref_y != lines[0].ref_y)
                << "the replay's first shot at car 0, not the start line\n" << r.out;
}

/* The head of a replay file as the race's capture wrote it: the
 * container's 32 bytes, then the stream up to its command count. */
struct ReplayHead {
    uint32_t version = 0, kind = 0, opponents = 0, laps = 0, prepared = 0;
    std::string course, car;
    uint32_t duration_ms = 0, time_ms = 0, steps = 0;
};

bool read_replay_head(const std::vector<uint8_t> &file, ReplayHead *h)
{
    size_t at = 32;
    bool ok = file.size() > at + 8 && std::string(file.begin(), file.begin() + 8) == "OVX8SAVE" &&
              std::string(file.begin() + 32, file.begin() + 36) == "VX8R";
    at += 4;
    auto u32 = [&]() {
        if (at + 4 > file.size()) {
            ok = false;
            return 0u;
        }
        uint32_t v = (uint32_t)file[at] | (uint32_t)file[at + 1] << 8 | (uint32_t)file[at + 2] << 16 |
                     (uint32_t)file[at + 3] << 24;
        at += 4;
        return v;
    };
    auto text = [&]() {
        uint32_t n = u32();
        if (!ok || n > file.size() - at) {
            ok = false;
            return std::string();
        }
        at += n;
        return std::string(file.begin() + (long)(at - n), file.begin() + (long)at);
    };
    h->version = u32();
    h->kind = u32();
    h->course = text();
    h->car = text();
    u32(); /* colour */
    h->opponents = u32();
    u32(); /* colours given */
    for (int i = 0; i < 5; i++) {
        text();
        u32();
    }
    h->laps = u32();
    for (int i = 0; i < 5; i++)
        u32(); /* tyre, manual, ASM, TCS, time trial */
    h->prepared = u32();
    for (int i = 0; i < 3; i++)
        text(); /* player, note, car display name */
    h->duration_ms = u32();
    h->time_ms = u32();
    h->steps = u32();
    return ok && h->prepared == 0;
}

/* The race written as a replay file, read back and played from it; the
 * next run plays that file. Two runs of the race in real time, which is
 * why the case takes about a minute under the sanitizers. */
TEST(ProgramRace, TheRaceSavedAsAReplayFilePlaysInThisRunAndTheNext)
{
    FixtureTempDir dir;
    std::string root = dir.file("run/");
    FixtureProgramRun first = race_from_the_menus(dir, root, {{"KIVO_REPLAY_SAVE", "1"}});
    expect_clean_run(first);
    const std::string said = "replay: saved ";
    size_t at = first.out.find(said);
    ASSERT_NE(at, std::string::npos) << first.out << first.err;
    size_t end = first.out.find(',', at);
    std::string name = first.out.substr(at + said.size(), end - at - said.size());
    EXPECT_EQ(name.substr(0, 7), "replay_") << name;
    size_t steps = strtoul(first.out.c_str() + end + 1, nullptr, 10);
    EXPECT_GE(steps, 100u) << "two seconds raced";
    /* the file holds the race just run: the quick race's course and car,
     * its steps and their length, no lap time yet */
    ReplayHead head;
    ASSERT_TRUE(read_replay_head(fixture_read_file(fixture_program_user_root(root) + "saves/replays/" + name), &head))
        << name;
    EXPECT_EQ(head.version, 2u);
    EXPECT_EQ(head.kind, 0u);
    EXPECT_EQ(head.course, FIXTURE_DISC_RACE_COURSE);
    EXPECT_EQ(head.car, FIXTURE_DISC_RACE_CAR_LABEL);
    EXPECT_EQ(head.steps, steps);
    EXPECT_EQ(head.duration_ms, (uint32_t)((uint64_t)steps * 1000 / 60));
    EXPECT_EQ(head.time_ms, 359999999u);
    EXPECT_NE(first.out.find("KIVO ENGINE - quick-arcade / ArcadeRoot", end), std::string::npos)
        << "the quick menu after the replay\n" << first.out;

    FixtureProgramRun second = race_from_the_menus(dir, root, {{"KIVO_REPLAY_PLAY", name}});
    expect_clean_run(second);
    EXPECT_EQ(second.err.find("replay: "), std::string::npos) << second.err;
    at = second.out.find("quick menu: COMMAND_START");
    ASSERT_NE(at, std::string::npos) << second.out << second.err;
    EXPECT_EQ(second.out.find("replay: saved", at), std::string::npos) << "the file played, no new recording";
    EXPECT_NE(second.out.find("KIVO ENGINE - quick-arcade / ArcadeRoot", at), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("KIVO ENGINE - arcade / TopRoot", at), std::string::npos) << second.out << second.err;
}

/* The same quick race with phantoms beside the player (the test disc's
 * menus name no opponents): six guest phantoms in the phantom race copy,
 * each set up as its own label's car, and 94 native phantoms, the most;
 * one lap at eight times the speed on the computer driver, to the
 * finish. F10 then ends the program: a finished race is left through its
 * result screens, and replays, the other way back, hold the official cars
 * only. */
TEST(ProgramRace, PhantomFieldsRunToTheFinish)
{
    for (const char *field : {"7", "95"}) {
        SCOPED_TRACE(field);
        FixtureTempDir dir;
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.timeout_seconds = 240;
        o.env = {{"KIVO_RACE_FIELD_SIZE", field}, {"KIVO_RACE_LAPS", "1"}, {"KIVO_RACE_SPEED", "8"},
                 {"KIVO_RACE_AUTOPILOT", "1"}};
        std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\nrace.phantoms=1\n"));
        press_keys_after(o, {{"KIVO ENGINE - quick-arcade / ArcadeRoot", "Return"},
                             {"quick menu: COMMAND_START", nullptr},
                             {"race: the player finished", "F10"}});
        FixtureProgramRun r =
            fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input",
                                               "down,down,down,down,accept,accept", "--input-interval", "0.5"}, o);
        EXPECT_FALSE(r.timed_out);
        for (const char *bad : {"Sanitizer", "runtime error:", "phantom car setup failed"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        std::string wanted_field = std::string("race: field_size=") + field + " official=1";
        EXPECT_NE(r.err.find(wanted_field), std::string::npos) << r.err;
        /* every phantom is handed to the view */
        std::string submitted = "phantom draw: submitted=" + std::to_string(atoi(field) - 1) + " drawn=";
        EXPECT_NE(r.out.find(submitted), std::string::npos) << r.out;
        size_t at = 0;
        for (const char *wanted : {"race: kivo_race_car on test_oval against", "quick menu: COMMAND_START",
                                   "race music: PCM/racing", "race: the player finished"}) {
            at = r.out.find(wanted, at);
            ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
        }
    }
}

namespace {

/* The hue of a colour in degrees and its saturation (0..1), as a
 * painter's colour wheel has them. */
void hue_of(float r, float g, float b, float *hue, float *saturation)
{
    float hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b)), span = hi - lo;
    *saturation = hi > 0.0f ? span / hi : 0.0f;
    float h = 0.0f;
    if (span > 0.0f)
        h = hi == r ? (g - b) / span : hi == g ? 2.0f + (b - r) / span : 4.0f + (r - g) / span;
    *hue = h * 60.0f < 0.0f ? h * 60.0f + 360.0f : h * 60.0f;
}

} // namespace

/* A field of 95 on the oval, seen in the count-down's first shot (40 m
 * above the start line, looking down the straight and over the oval)
 * while every car stands: the 89 native phantoms behind the six official
 * cars are drawn on the road in their labels' car, each in its own paint
 * (the count of the cars drawn in a frame says so too). The oval's far
 * turn, above the race display's clock, holds each of the phantom car's
 * bright paints: no other car of the field, and nothing of the course,
 * has their hues. A tenth of the speed keeps the shot inside the first
 * one, however long the 95 cars take to load. */
TEST(ProgramRace, ThePhantomsAreDrawnOnTheRoadInTheirPaints)
{
    FixtureTempDir dir;
    std::string shot = dir.file("phantoms.png");
    FixtureProgramRun r = drive_with_shot(
        dir, {{"KIVO_RACE_FIELD_SIZE", "95"}, {"KIVO_RACE_SPEED", "0.1"}}, shot, "3");
    expect_clean_run(r);
    EXPECT_NE(r.err.find("race: field_size=95 official=6 phantoms=89"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("phantom draw: submitted=89 drawn=95 "), std::string::npos) << r.out;
    int w = 0, h = 0;
    std::unique_ptr<uint8_t, decltype(&free)> picture(plat_load_png(shot.c_str(), &w, &h), &free);
    const uint8_t *rgba = picture.get();
    ASSERT_NE(rgba, nullptr) << r.out;
    ASSERT_EQ(w * 3, h * 4) << "the drive's 4:3 window";
    int x0 = w * 600 / 1280, x1 = w * 720 / 1280, y0 = h * 20 / 960, y1 = h * 160 / 960;
    for (const float *paint : kFixtureDiscPhantomPaints) {
        float hue, saturation;
        hue_of(paint[0], paint[1], paint[2], &hue, &saturation);
        if (saturation < 0.5f)
            continue; /* the dark paint is too near the road's grey */
        int count = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const uint8_t *p = rgba + ((size_t)y * w + x) * 4;
                float ph, ps;
                hue_of(p[0], p[1], p[2], &ph, &ps);
                float apart = std::fabs(ph - hue);
                count += ps >= 0.4f && std::min(apart, 360.0f - apart) < 10.0f;
            }
        SCOPED_TRACE(hue);
        EXPECT_GE(count, 20) << "pixels of the paint " << paint[0] << "," << paint[1] << "," << paint[2];
    }
}

/* The count-down of a race on the oval through the real program: the
 * course's start camera shows its first shot, the start line from 40 m
 * up and 20 m before it, looking down the straight: the car small on the
 * road in the middle of the picture, the ground beside the road, the far
 * side of the oval at the top; not the view from the car. */
TEST(ProgramRace, TheCountDownIsShownFromTheStartCamera)
{
    FixtureTempDir dir;
    /* a quarter of the speed: the first shot lasts 8 s, so the shot 3 s
     * after the first frame falls in it, past the camera's first log line
     * (every 30 steps) */
    std::string shot = dir.file("start.png");
    FixtureProgramRun r = drive_with_shot(
        dir, {{"KIVO_RACE_FIELD_SIZE", "1"}, {"KIVO_START_CAM_LOG", "1"}, {"KIVO_RACE_SPEED", "0.25"}}, shot, "3");
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    /* the first shot, its constant channels as the disc has them */
    EXPECT_NE(r.out.find(", motion 1 at "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("local eye 0.00 40.00 -20.00 target 0.00 0.00 5.00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saved "), std::string::npos) << r.out;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* the car's front, by the seated driver, a little darker in the post
     * view's ambient occlusion; the pixels lie clear of the race display,
     * which fades in over the count-down */
    const ShotPixel where[] = {{640, 500, {226, 124, 3}, "car"},     {640, 520, {232, 137, 4}, "car"},
                               {640, 650, {128, 128, 128}, "road"}, {640, 300, {128, 128, 128}, "road"},
                               {300, 600, {80, 192, 96}, "ground"}, {40, 200, {130, 132, 134}, "far road"}};
    expect_shot_pixels(dir, shot, where);
}

/* The oval's TV camera asked for (as a replay has it) through the real
 * program, after the count-down: the fixed camera 25 m behind the start
 * line and 12 m up, turned to the car, which stands in the middle of the
 * picture on the straight running away from it. The race runs four
 * times as fast so that the count-down is over well before the shot. */
TEST(ProgramRace, TheTvCameraIsTurnedToTheCar)
{
    FixtureTempDir dir;
    std::string shot = dir.file("tv.png");
    FixtureProgramRun r = drive_with_shot(
        dir, {{"KIVO_RACE_SPEED", "4"}, {"KIVO_RACE_FIELD_SIZE", "1"}, {"KIVO_RACE_TV", "1"}}, shot, "6");
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("race: no TV cameras"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saved "), std::string::npos) << r.out;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* the meters laid out for a view from outside the car */
    const ShotPixel where[] = {{640, 520, {232, 137, 4}, "car"},      {640, 560, {232, 137, 4}, "car"},
                               {640, 700, {104, 152, 78}, "meters"}, {200, 600, {80, 192, 96}, "ground"},
                               {1200, 300, {209, 216, 221}, "sky"}};
    expect_shot_pixels(dir, shot, where);
}

/* A race on the oval drawn from the race camera through the real program:
 * once the start camera has shown the count-down, the program shows the
 * chase camera of the race car's mount, 6 m behind and 1.8 m above it:
 * the car's orange body ahead in the middle of the picture, the road
 * below it, the ground on the right and the sky above, the horizon level;
 * the race display over it all. The car stands on the grid (no one
 * drives it); the race runs four times as fast so that the count-down is
 * over well before the shot. */
TEST(ProgramRace, TheRaceIsDrawnFromTheChaseCamera)
{
    FixtureTempDir dir;
    std::string shot = dir.file("race.png");
    FixtureProgramRun r = drive_with_shot(dir, {{"KIVO_RACE_SPEED", "4"}, {"KIVO_RACE_FIELD_SIZE", "1"}},
                                          shot, "6");
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "race view: needs the GPU renderer"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("saved "), std::string::npos) << r.out;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* the car's soft body blob darkens the road around it: 121 beside the
     * car, 125 at the blob's rim; the course has no sun, so no cast shadow */
    const ShotPixel where[] = {{640, 800, {232, 137, 4}, "car"},    {640, 620, {232, 137, 4}, "car"},
                 {200, 940, {128, 128, 128}, "road"}, {1250, 600, {80, 192, 96}, "ground"},
                 {300, 800, {125, 125, 125}, "road at the car's shadow rim"},
                 {380, 760, {121, 121, 121}, "the car's shadow beside it"}};
    expect_shot_pixels(dir, shot, where);
    /* the sky above the horizon on both sides: a level camera */
    for (int x : {20, 1260}) {
        std::array<int, 3> sky = shot_pixel(dir, shot, x, 300);
        EXPECT_GT(sky[2], sky[0]) << "sky at " << x;
        EXPECT_GT(sky[0], 150) << "sky at " << x;
    }
    /* the race display over the race, its pictures (one colour each on the
     * test disc) where the 640 x 480 layout puts them, doubled: position
     * and lap labels, best and last lap labels, the lap-time plate, the
     * speed and gear plates, the g meter and the pedals */
    const struct {
        int element, x, y;
    } display[] = {{0, 111, 57},   {4, 80, 100},  {1, 269, 57},   {2, 1099, 57},  {3, 1099, 163}, {5, 561, 211},
                   {6, 1080, 850}, {9, 1008, 845}, {11, 500, 900}, {13, 60, 860}};
    /* the course map's picture, and the car's dot on it (blinking) */
    std::array<int, 3> map = shot_pixel(dir, shot, 120, 260), dot = shot_pixel(dir, shot, 206, 300);
    const std::array<int, 3> map_colour = {96, 96, 104};
    int dot_differs = 0;
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(map[k], map_colour[k], 2) << "course map";
        dot_differs = std::max(dot_differs, std::abs(dot[k] - map_colour[k]));
    }
    EXPECT_GT(dot_differs, 12) << "no car on the course map";
    for (const auto &d : display) {
        uint8_t rgb[3];
        fixture_hud_element_colour(d.element, rgb);
        std::array<int, 3> got = shot_pixel(dir, shot, d.x, d.y);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(got[k], rgb[k], 2) << fixture_hud_element_names[d.element] << " at " << d.x << "," << d.y;
    }
}

/* With the assist line on, the race lays the computer drivers' line of
 * the oval on the road: built once from its 1,000 samples, blue while the
 * car stands on the grid, beside the car and under the road's grey. */
TEST(ProgramRace, TheAssistLineLiesOnTheRoad)
{
    FixtureTempDir dir;
    std::string shot = dir.file("assist.png");
    FixtureProgramRun r = drive_with_shot(
        dir, {{"KIVO_RACE_SPEED", "4"}, {"KIVO_RACE_FIELD_SIZE", "1"}, {"KIVO_ASSIST_LINE", "1"}}, shot, "6");
    EXPECT_FALSE(r.timed_out);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string built = "assist line: test_oval AI line 6, 1000 points, 2000 triangles, ";
    size_t at = r.out.find(built);
    EXPECT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(built, at + 1), std::string::npos) << "built once";
    EXPECT_EQ(r.err.find("assist line: no usable AI line"), std::string::npos) << r.err;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const ShotPixel where[] = {{380, 940, {104, 104, 232}, "the line on the road"},
                               {200, 940, {128, 128, 128}, "road beside it"}};
    expect_shot_pixels(dir, shot, where);
}

/* Escape in a live race opens the pause screen over the race, which
 * then stays held: the screen opens once and gives no answer of its own
 * until the run ends with its shot, which shows the movie's panel. */
TEST(ProgramRace, EscapeOpensThePauseScreen)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_FIELD_SIZE", "1"}};
    press_keys_after(o, {{"hud map: field=1", "Escape"}, {"race: paused", nullptr}});
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    std::string shot = dir.file("pause.png");
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                              {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive",
                                               "--race-course", "test_oval", "--race-car", "kivo_race_car", "--shot",
                                               shot, "--shot-delay", "8"},
                                              o);
    expect_clean_run(r);
    size_t paused = r.out.find("race: paused\n");
    ASSERT_NE(paused, std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("race: paused\n", paused + 1), std::string::npos) << "paused twice\n" << r.out;
    EXPECT_EQ(r.out.find("race: pause screen answered"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saved ", paused), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("strb: cannot read /menu/common/pause.strb"), std::string::npos) << r.err;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* the disc's pause movie's panel (120, 140 to 520, 340 on the 640 x
     * 480 screen) over the race, which shows around it (what it shows
     * depends on where the pause caught the car and the cameras) */
    const unsigned char *p = kFixtureDiscPauseRgb;
    const std::array<int, 3> panel = {p[0], p[1], p[2]};
    const ShotPixel where[] = {{640, 480, panel, "panel's centre"},
                               {250, 290, panel, "panel's top left"},
                               {1030, 670, panel, "panel's bottom right"}};
    for (const ShotPixel &outside : {ShotPixel{640, 200, {}, "above the panel"}, ShotPixel{640, 760, {}, "below it"},
                                     ShotPixel{120, 480, {}, "left of it"}, ShotPixel{1160, 480, {}, "right of it"}}) {
        std::array<int, 3> got = shot_pixel(dir, shot, outside.x, outside.y);
        int off = 0, light = 0;
        for (int k = 0; k < 3; k++) {
            off = std::max(off, abs(got[k] - panel[k]));
            light += got[k];
        }
        EXPECT_GT(off, 20) << outside.what << ": the panel's colour";
        EXPECT_GT(light, 60) << outside.what << ": black, not the race";
    }
    expect_shot_pixels(dir, shot, where);
}

/* The scripted pause in a quick race from the menus: three seconds in,
 * the pause screen opens and gets Enter, the disc's pause movie answers
 * "exit", and the race leaves for the quick menu, unfinished (the menus'
 * pacing is back); Escape returns to the hub. The pause comes once a
 * run, not again in the replay that may follow. */
TEST(ProgramRace, TheScriptedPauseLeavesTheRaceForTheQuickMenu)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_TEST_DRIVE", "1"}, {"KIVO_RACE_PAUSE", "3,13"}};
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    press_keys_after(o, {{"KIVO ENGINE - quick-arcade / ArcadeRoot", "Return"},
                         {"quick menu: COMMAND_START", nullptr},
                         {"race: pause screen answered 4", nullptr},
                         /* the menus' pacing after the race's: the quick
                          * menu's page is back, though not titled again */
                         {"settings: scene_scale=", nullptr, true},
                         {"reason=menu", "Escape", true},
                         {"KIVO ENGINE - arcade / TopRoot", "F10"}});
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                              {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--input",
                                               "down,down,down,down,accept,accept", "--input-interval", "0.5"},
                                              o);
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted : {"quick menu: COMMAND_START", "race: paused\n", "race: pause screen answered 4\n",
                               "KIVO ENGINE - arcade / TopRoot"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    size_t paused = r.out.find("race: paused\n");
    EXPECT_EQ(r.out.find("race: paused\n", paused + 1), std::string::npos) << "paused twice\n" << r.out;
    EXPECT_EQ(r.out.find("race: the player finished"), std::string::npos) << r.out;
}

/* The free cameras through the real program: F3 flies the inspection
 * camera, F9 leaves it for the cinema camera, Escape leaves the cinema
 * and F10 ends the run. */
TEST(ProgramRace, TheFreeCamerasTakeOverTheRace)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    o.env = {{"KIVO_RACE_FIELD_SIZE", "1"}};
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    press_keys_after(o, {{"hud map: field=1", "F3"},
                         {"race: inspection camera on (F3; WASD, Q/E, arrows, Shift)", "F9"},
                         {"F9 cinema: WASD/QE move", "Escape"},
                         {"", "F10"}});
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive", "--race-course", "test_oval",
                       "--race-car", "kivo_race_car"},
        o);
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted : {"race: inspection camera on (F3; WASD, Q/E, arrows, Shift)\n",
                               "F9 cinema: WASD/QE move, mouse look, wheel lens, F follow, G mount, T aim, Tab car, "
                               "B depth of field, Z/C roll, P hold, H HUD, Home reset\n"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
}

/* The cinema's depth of field through the real program: F9, P holds the
 * race, Home puts the camera behind the car, B turns on f/2.8 and the
 * wheel zooms in (a long lens blurs more). The shot, taken with the race
 * held, has the far field blurred and the driver in focus sharp, measured
 * as the sharpest edge in bands of the far field and round the driver.
 * Each action goes out once, a moment apart (P and B toggle). */
TEST(ProgramRace, TheCinemasDepthOfFieldBlursTheFarFieldAndKeepsTheCarSharp)
{
    FixtureTempDir dir;
    std::string shot = dir.file("cinema.png");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_FIELD_SIZE", "1"}};
    struct State {
        size_t step = 0;
        std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    };
    auto st = std::make_shared<State>();
    o.while_running = [st](FixtureRunning *program, const std::string &out, const std::string &) {
        auto now = std::chrono::steady_clock::now();
        if (now < st->next)
            return;
        const char *keys[] = {"F9", "p", "Home", "b"};
        if (st->step == 0 && out.find("hud map: field=1") == std::string::npos)
            return;
        if (st->step == 1 && out.find("F9 cinema: WASD/QE move") == std::string::npos) {
            if (out.find("hud map: field=1") != std::string::npos)
                fixture_press_key_program(program, "F9");
            st->next = now + std::chrono::milliseconds(500);
            return;
        }
        if (st->step < 4)
            fixture_press_key_program(program, keys[st->step]);
        else if (st->step == 4)
            fixture_wheel_program(program, 10);
        else
            return;
        st->step++;
        st->next = now + std::chrono::milliseconds(400);
    };
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive", "--race-course", "test_oval",
                       "--race-car", "kivo_race_car", "--window", "640x480", "--shot", shot,
                       /* the race is held (p) once the keys are in, so a later shot
                        * shows the same frame; a loaded host takes seconds over
                        * the five steps */
                       "--shot-delay", "8"},
        o);
    expect_clean_run(r);
    ASSERT_NE(r.out.find("F9 cinema: WASD/QE move"), std::string::npos) << r.out << r.err;
    int w = 0, h = 0;
    std::unique_ptr<uint8_t, decltype(&free)> picture(plat_load_png(shot.c_str(), &w, &h), &free);
    const uint8_t *rgba = picture.get();
    ASSERT_NE(rgba, nullptr);
    ASSERT_GE(w, 64);
    ASSERT_GE(h, 64);
    /* without the depth of field every one of these is about 1; with it
     * the far field's edges are blurred over several pixels */
    double far_left = sharpest_edge(rgba, w, h, 0, h / 2, w * 3 / 10, h * 3 / 5);
    double far_right = sharpest_edge(rgba, w, h, w * 7 / 10, h / 2, w, h * 3 / 5);
    double driver = sharpest_edge(rgba, w, h, w * 2 / 5, h * 3 / 10, w * 3 / 5, h / 2);
    EXPECT_LT(far_left, 0.8) << "the road's edge on the left, far behind the car, is blurred";
    EXPECT_LT(far_right, 0.5) << "and on the right";
    EXPECT_GT(driver, 0.9) << "the driver, in focus, is sharp";
}

/* A V-Uvid race (the player's computer driver drives): the disc's race
 * monitor is drawn over the race, its one car's bar (the test movie's
 * blue, 20, 4 to 320, 8 on the 640 x 480 screen, doubled) over the sky,
 * and its caption strip in black along the foot of the screen. */
TEST(ProgramRace, AVuvidRaceShowsTheRaceMonitor)
{
    FixtureTempDir dir;
    std::string shot = dir.file("monitor.png");
    FixtureProgramRun r = drive_with_shot(dir, {{"KIVO_RACE_VUVID", "1"}, {"KIVO_RACE_FIELD_SIZE", "1"}}, shot, "4");
    expect_clean_run(r);
    EXPECT_EQ(r.err.find("racemonitor.strb"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("saved "), std::string::npos) << r.out;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* the monitor's "current_car" element (420, 300 to 620, 400 of the
     * stage) holds the followed car drawn large over the road and grass:
     * its paint and a tyre where the race's own view has neither */
    const std::array<int, 3> bar = {40, 80, 160}, sky = {213, 219, 224}, paint = {255, 115, 13}, tyre = {20, 20, 23};
    const std::array<int, 3> black = {0, 0, 0};
    const ShotPixel where[] = {{300, 11, bar, "the bar's middle"},     {200, 9, bar, "the bar's top"},
                               {620, 14, bar, "the bar's right"},      {300, 20, sky, "sky below the bar"},
                               {700, 11, sky, "sky right of the bar"}, {1000, 680, paint, "the monitor car's side"},
                               {1100, 670, paint, "the monitor car's rear"}, {1060, 745, tyre, "the monitor car's tyre"},
                               /* the monitor's caption strip, 438 to 480 across the screen, over the road */
                               {40, 900, black, "the caption strip's left"}, {1240, 950, black, "its right"},
                               {640, 880, black, "its top"}};
    expect_shot_pixels(dir, shot, where);
}

/* The elimination's switches through the real program: KIVO_ELIM_TEST
 * arms the direct race's elimination and the injected L reaches the
 * race's strike test. The test disc's direct race has no opponents, so
 * the player wins the elimination at once and the strike is refused;
 * the strike itself runs in-process (RaceStrike.*). */
TEST(ProgramRace, TheEliminationSwitchesReachTheRace)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_FIELD_SIZE", "1"}, {"KIVO_ELIM_TEST", "1"}, {"KIVO_STRIKE_TEST_AFTER", "2"}};
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                              {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive",
                                               "--race-course", "test_oval", "--race-car", "kivo_race_car", "--shot",
                                               dir.file("race.png"), "--shot-delay", "5"},
                                              o);
    expect_clean_run(r);
    EXPECT_NE(r.err.find("custom modes: elimination armed"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("custom modes: strike test key injected"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("custom modes: strike test (L) refused, countdown="), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("custom modes: strike serial="), std::string::npos) << r.err;
}

/* Settings that keep an elimination race's drawing cheap on the
 * software GL driver, so that its frames, which count the strike's and
 * the fail screen's time, come often under the sanitizers: a 640 x 480
 * window, the scene at half scale and no lighting passes. */
const char kCheapRaceSettings[] =
    "race.phantoms=1\ncontrols.desktop_menu=0\ngraphics.width=640\ngraphics.height=480\n"
    "graphics.scene_scale=50\ngraphics.antialiasing=0\ngraphics.shadow_maps=0\ngraphics.hdr=0\n"
    "graphics.ambient_occlusion=0\ngraphics.material_shading=0\ngraphics.modern_lighting=0\n"
    "graphics.reflection_quality=0\ngraphics.car_shadows=0\ngraphics.daylight=0\ntweaks.speed_blur=0\n";

/* A direct elimination race on the oval driven by the computer, ended
 * with F10 (again every half second) once `last` came out on either
 * stream. */
FixtureProgramRun elimination_race(const FixtureTempDir &dir, std::vector<std::pair<std::string, std::string>> env,
                                   const char *last)
{
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_AUTOPILOT", "1"}};
    o.env.insert(o.env.end(), env.begin(), env.end());
    auto next = std::make_shared<std::chrono::steady_clock::time_point>();
    o.while_running = [next, last](FixtureRunning *program, const std::string &out, const std::string &err) {
        auto now = std::chrono::steady_clock::now();
        if ((out.find(last) != std::string::npos || err.find(last) != std::string::npos) && now >= *next) {
            fixture_press_key_program(program, "F10");
            *next = now + std::chrono::milliseconds(500);
        }
    };
    std::string settings = dir.write("race.ini", std::string(kCheapRaceSettings));
    return fixture_run_program(KIVO_PROGRAM,
                               {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive", "--race-course",
                                "test_oval", "--race-car", "kivo_race_car"},
                               o);
}

void expect_in_order(const std::string &text, std::initializer_list<const char *> lines, const std::string &more)
{
    size_t at = 0;
    for (const char *wanted : lines) {
        at = text.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << text << more;
    }
}

/* The strike through the real program: in an elimination of two with
 * thunder the computer-driven player is out at the end of the first lap
 * with one car left, so its car is struck: the thunder clap is
 * synthesised, the race ends after two seconds of strike time and the
 * strike finishes over the menus. */
TEST(ProgramRace, TheStrikeOfTheEliminatedPlayerEndsTheRace)
{
    FixtureTempDir dir;
    FixtureProgramRun r =
        elimination_race(dir, {{"KIVO_ELIM_TEST", "1"}, {"KIVO_RACE_FIELD_SIZE", "2"}}, "strike serial=1 menu");
    expect_clean_run(r);
    expect_in_order(r.err,
                    {"custom modes: elimination armed", "custom modes: lap 1 eliminated id=0 , 1 running",
                     "custom modes: thunder source=synth frames=249600 played=1",
                     "custom modes: thunder layers=4 frames=249600 peak=0.708", "custom modes: strike serial=1 start",
                     "custom modes: strike serial=1 black", "custom modes: strike serial=1 menu"},
                    r.out);
    EXPECT_EQ(r.err.find("custom modes: fail screen open"), std::string::npos) << r.err;
    /* the race view drew the strike, then the menus came back */
    expect_in_order(r.out, {"custom modes: strike mesh", "custom modes: strike glerror=0", "KIVO ENGINE - arcade / TopRoot"},
                    r.err);
}

/* The fail screen's answer through the real program: the player's
 * failure with three cars running (the fail test of KIVO_ELIM_TEST=3)
 * opens the fail screen over the race; the test disc's movie answers
 * EXIT, and the main loop closes it and leaves the race for the menus. */
TEST(ProgramRace, TheFailScreensAnswerLeavesTheRace)
{
    FixtureTempDir dir;
    FixtureProgramRun r = elimination_race(dir, {{"KIVO_ELIM_TEST", "3"}, {"KIVO_RACE_FIELD_SIZE", "3"}},
                                           "custom modes: fail exit to custom modes");
    expect_clean_run(r);
    expect_in_order(r.err,
                    {"custom modes: elimination armed", "custom modes: player failed running=3",
                     "custom modes: fail screen open state=0", "custom modes: fail screen button EXIT"},
                    r.out);
    expect_in_order(r.out,
                    {"custom modes: fail screen close retry=0", "custom modes: fail exit to custom modes",
                     "KIVO ENGINE - arcade / TopRoot"},
                    r.err);
    EXPECT_EQ(r.err.find("custom modes: strike serial="), std::string::npos) << r.err;
}

/* The course picker as the player sees it: the Elimination ticket
 * harvests the test disc's five categories into one list of the course
 * page, each item showing its category over its blue face. */
TEST(ProgramRace, TheCoursePickerShowsEveryCategorysCourses)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_ACTIVATE", "CustomModes,Elimination"}};
    std::string settings = dir.write("race.ini", std::string("controls.desktop_menu=0\n"));
    std::string shot = dir.file("picker.png");
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "vxmode", "--config-file", settings, "--shot", shot, "--shot-delay", "12"},
        o);
    expect_clean_run(r);
    EXPECT_NE(r.out.find("custom modes: picker open all categories"), std::string::npos) << r.out;
    const ShotPixel where[] = {{300, 560, {48, 64, 112}, "an item's face"},
                               {1000, 560, {48, 64, 112}, "a later category's item"},
                               {640, 200, {0, 0, 0}, "above the list"},
                               {640, 700, {0, 0, 0}, "below the list"}};
    expect_shot_pixels(dir, shot, where);
}

/* The Custom Modes tile of the test disc's career project: the tile
 * opens its page, the Elimination ticket opens the course picker over
 * the five categories, and the course chosen there starts an
 * elimination race of a field of three on the oval with the program's
 * own opponents; the computer-driven player is the first out, with
 * three running, and the fail screen opens over the race. */
TEST(ProgramRace, TheCustomModesTileStartsAnEliminationRace)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 180;
    o.env = {{"KIVO_ACTIVATE", "CustomModes,Elimination,Item"},
             {"KIVO_RACE_AUTOPILOT", "1"},
             {"KIVO_RACE_SPEED", "8"}};
    std::string settings = dir.write(
        "race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\ncustom.elimination.field_size=3\n"));
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                              {KIVO_FIXTURE_DISC_IMAGE, "vxmode", "--config-file", settings, "--shot",
                                               dir.file("fail.png"), "--shot-delay", "44"},
                                              o);
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted :
         {"custom modes: attached tile at 600,410 space kids=2", "activate CustomModes: ok",
          "KIVO ENGINE - vxmode / Template", "custom modes: elimination field=3 thunder=1", "activate Elimination: ok",
          "custom modes: picker harvest category=DrivingPark items=1", "custom modes: picker all categories=5 items=5",
          "custom modes: picker category=RealCircuit items=5 labels=test_oval,test_oval,test_oval,test_oval,test_oval",
          "custom modes: picker open all categories", "KIVO ENGINE - vxmode / CourseEntryRoot",
          "custom modes: picker chose category=RealCircuit item=0 course=test_oval", "activate Item: ok",
          "custom modes: race starting course=test_oval car=kivo_race_car"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    at = 0;
    for (const char *wanted : {"custom modes: elimination armed",
                               "custom modes: player failed running=3 lap=2", "custom modes: lap 2 eliminated id=0",
                               "custom modes: fail screen open state=0"}) {
        at = r.err.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.err;
    }
}

/* The career page "vxmode / CareerEventRoot" through the real program:
 * its buttons and the quick menu's Start activated in turn, one lap at
 * eight times the speed by the computer driver, F10 at the result screen
 * or the line given (the way back through the replay is the quick race's,
 * AFinishedQuickRaceReturnsToTheMenusByItself). */
static FixtureProgramRun run_career_page(const FixtureTempDir &dir, const std::string &activate,
                                         const std::vector<std::pair<std::string, std::string>> &more_env = {},
                                         const char *end_after = "race: result screen open")
{
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_ACTIVATE", activate},
             {"KIVO_RACE_LAPS", "1"},
             {"KIVO_RACE_SPEED", "8"},
             {"KIVO_RACE_AUTOPILOT", "1"}};
    o.env.insert(o.env.end(), more_env.begin(), more_env.end());
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    press_keys_after(o, {{end_after, "F10"}});
    return fixture_run_program(KIVO_PROGRAM,
                               {KIVO_FIXTURE_DISC_IMAGE, "vxmode", "CareerEventRoot", "--config-file", settings}, o);
}

/* A career event built from the game's database through the real program:
 * the career page's Event button puts the race car in the player's garage
 * and asks for the disc's event; its RACE row puts two cars on the oval,
 * the second taken from its RACES list. The event's quick menu starts it
 * and the computer driver finishes it. */
TEST(ProgramRace, ACareerEventFromTheGameDatabaseRunsToTheFinish)
{
    FixtureTempDir dir;
    FixtureProgramRun r = run_career_page(dir, "Event,Start");
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted :
         {"KIVO ENGINE - vxmode / CareerEventRoot", "activate Event: ok", "KIVO ENGINE - quick-event / RaceEventRoot",
          "activate Start: ok", "quick menu: COMMAND_START", "hud map: field=2 dots=2", "race: the player finished",
          "race: result screen open"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    for (const char *bad : {"career event:", "cannot prepare career event"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

/* A new car through the garage's own natives: KIVO_TEST_CAR adds the
 * disc's race car with the garage's addNewCar, whose record the car spec
 * evaluator builds, and makes it the riding car; the career event asked
 * for in that car then runs to the finish. Without the built car the
 * event fails for want of the riding car's setup. */
TEST(ProgramRace, ANewGarageCarRunsTheCareerEvent)
{
    FixtureTempDir dir;
    FixtureProgramRun r = run_career_page(dir, "GarageEvent,Start", {{"KIVO_TEST_CAR", FIXTURE_DISC_RACE_CAR_LABEL}});
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted : {"activate GarageEvent: ok", "KIVO ENGINE - quick-event / RaceEventRoot",
                               "race: the player finished", "race: result screen open"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    for (const char *bad : {"career event:", "construction failed"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

/* A championship from the menus: the career page's Championship button
 * puts the race car in the garage and asks for the disc's two-round
 * championship; its first round fills six places from the round's RACES
 * list, its quick menu starts it, and the finish records the round: each
 * of the six cars gets the points of its place (the test disc's driver
 * points 10, 6, 4, 3, 2, -1), the player those of the player's position.
 * (The race map's line comes every 60th race frame, which a loaded host
 * stepping eight at a time may never draw: the points show the field.) */
TEST(ProgramRace, AChampionshipRoundRecordsItsStandings)
{
    FixtureTempDir dir;
    /* the round is recorded once the race is over, before or after the
     * result screen opens */
    FixtureProgramRun r = run_career_page(dir, "Championship,Start", {}, "championship kivo_champ_0201 round 1 of 2");
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted : {"activate Championship: ok", "KIVO ENGINE - quick-championship / ChampionshipRoot",
                               "activate Start: ok", "race: the player finished",
                               "championship kivo_champ_0201 round 1 of 2: "}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    const std::array<int, 6> driver_points = {10, 6, 4, 3, 2, -1};
    std::array<int, 6> points;
    int position = -1;
    ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find("championship kivo_champ_0201"),
                          "championship kivo_champ_0201 round 1 of 2: position %d points %d %d %d %d %d %d", &position,
                          &points[0], &points[1], &points[2], &points[3], &points[4], &points[5]),
              7);
    ASSERT_GE(position, 0);
    ASSERT_LT(position, 6);
    EXPECT_EQ(points[0], driver_points[size_t(position)]);
    std::array<int, 6> sorted = points, table = driver_points;
    std::sort(sorted.begin(), sorted.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(sorted, table) << "each place's points to one car";
    for (const char *bad : {"career event:", "cannot read the championship standings", "cannot prepare career event",
                            "career result could not be recorded"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

/* A race of one on the oval, its replay after two seconds, F5 once the
 * race is drawn and then `keys`, with a shot `delay` seconds in (which
 * ends the run). */
FixtureProgramRun photo_over_the_replay(FixtureTempDir &dir, std::vector<KeyStep> keys, const std::string &shot,
                                        const char *delay = "12")
{
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_FIELD_SIZE", "1"}, {"KIVO_RACE_REPLAY_AFTER", "2"}};
    keys.insert(keys.begin(), {"hud map: field=1", "F5"});
    press_keys_after(o, std::move(keys));
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    return fixture_run_program(KIVO_PROGRAM,
                               {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive", "--race-course",
                                "test_oval", "--race-car", "kivo_race_car", "--shot", shot, "--shot-delay", delay},
                               o);
}

/* A photo over the race through the real program: F5 stops the race's
 * replay under the "photo_shoot" project's viewfinder, Return shows the
 * photograph on "photo_save", whose page saves it on a key: an 8-bit RGBA
 * PNG of the photograph's size in the save folder's "photos", numbered
 * from 001 (the key comes again until the save is seen, so more follow,
 * each a name of its own). */
TEST(ProgramRace, APhotoTakenOverTheRaceIsSaved)
{
    FixtureTempDir dir;
    std::string shot = dir.file("photo.png");
    FixtureProgramRun r = photo_over_the_replay(
        dir, {{"Photo Outing: over the race", "Return"}, {"Photo Outing: saved ", nullptr}}, shot,
        /* the save comes after the photograph's 32 lens passes, which a
         * loaded host under the sanitizers takes seconds over */
        "20");
    expect_clean_run(r);
    const std::string lead = "Photo Outing: saved ";
    size_t saved = r.out.find(lead);
    ASSERT_NE(saved, std::string::npos) << r.out << r.err;
    size_t end = r.out.find(".png (", saved);
    ASSERT_NE(end, std::string::npos) << r.out;
    std::string photo = r.out.substr(saved + lead.size(), end + 4 - saved - lead.size());
    std::string size = r.out.substr(end + 6, r.out.find(')', end) - end - 6);
    EXPECT_NE(photo.find("saves"), std::string::npos) << photo;
    EXPECT_NE(photo.find("/photos/photo-"), std::string::npos) << photo;
    EXPECT_NE(photo.find("-001.png"), std::string::npos) << photo;
    std::vector<uint8_t> bytes = fixture_read_file(photo);
    ASSERT_GT(bytes.size(), 8u) << photo;
    EXPECT_EQ(memcmp(bytes.data(), "\x89PNG", 4), 0);
    EXPECT_NE(r.out.find("\nsaved " + shot), std::string::npos) << "the preview's shot\n" << r.out;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("identify"))
        GTEST_SKIP() << "ImageMagick is not installed";
    std::string info = dir.file("identify.txt");
    ASSERT_EQ(fixture_run("identify -format '%wx%h %z %[channels]' " + fixture_shell_word(photo) + " > " +
                          fixture_shell_word(info)),
              0);
    std::vector<uint8_t> text = fixture_read_file(info);
    EXPECT_EQ(std::string(text.begin(), text.end()), size + " 8 srgba");
}

/* A photo over the replay shows the camera read-out: the disc's read-out
 * movie draws its box (450, 30 to 620, 90) over the viewfinder once it
 * finds the shot's camera values, and the shoot page's black round it. */
TEST(ProgramRace, ThePhotoReadOutShowsOverTheReplayPhoto)
{
    FixtureTempDir dir;
    std::string shot = dir.file("readout.png");
    /* the read-out shows only once the viewfinder is up after F5, which a
     * loaded host under the sanitizers can take beyond 12 s to reach */
    FixtureProgramRun r = photo_over_the_replay(dir, {{"Photo Outing: over the race", nullptr}}, shot, "20");
    expect_clean_run(r);
    size_t over = r.out.find("Photo Outing: over the race");
    ASSERT_NE(over, std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("\nsaved " + shot, over), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("racephoto.strb"), std::string::npos) << r.err;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const unsigned char *c = kFixtureDiscPhotoRgb;
    const std::array<int, 3> box = {c[0], c[1], c[2]};
    const ShotPixel where[] = {{1070, 120, box, "read-out's centre"},
                               {910, 70, box, "read-out's top left"},
                               {1230, 170, box, "read-out's bottom right"},
                               {1070, 400, {0, 0, 0}, "below the read-out, beside the viewfinder"}};
    expect_shot_pixels(dir, shot, where);
}

/* The test disc's licence test from the career's licence page, the
 * computer driver at eight times the speed, with further arguments. */
FixtureProgramRun licence_from_the_menus(FixtureTempDir &dir, std::vector<KeyStep> keys,
                                         const std::vector<std::string> &more)
{
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_ACTIVATE", "Licence,Start"}, {"KIVO_RACE_SPEED", "8"}, {"KIVO_RACE_AUTOPILOT", "1"}};
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    press_keys_after(o, std::move(keys));
    std::vector<std::string> args = {KIVO_FIXTURE_DISC_IMAGE, "vxmode", "LicenceTestRoot", "--config-file", settings};
    args.insert(args.end(), more.begin(), more.end());
    return fixture_run_program(KIVO_PROGRAM, args, o);
}

/* The test disc's licence test through the real program: the licence
 * page's button asks for it as the career's licence pages do, the licence
 * quick menu starts it, the computer driver finishes its lap, the attempt
 * is recorded in the career (this build's race leaves the examination
 * undecided, so it records no result and no licence result opens) and
 * the quick menu comes back, whose Escape returns to the career's licence
 * page. The disc has no staff package, so the test runs with the staff
 * scene off. */
TEST(ProgramRace, ALicenceTestRunsFromTheMenusAndBack)
{
    FixtureTempDir dir;
    FixtureProgramRun r = licence_from_the_menus(dir,
                                                 {{"licence attempt l0b0001:", nullptr},
                                                  {"KIVO ENGINE - quick-license / LicenseRoot", "Escape"},
                                                  {"KIVO ENGINE - vxmode / LicenceTestRoot", "F10"}},
                                                 {});
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted :
         {"KIVO ENGINE - vxmode / LicenceTestRoot", "activate Licence: ok", "KIVO ENGINE - quick-license / LicenseRoot",
          "activate Start: ok", "quick menu: COMMAND_START", "hud map: field=1 dots=1", "race: the player finished",
          "licence attempt l0b0001: state ", "KIVO ENGINE - quick-license / LicenseRoot",
          "KIVO ENGINE - vxmode / LicenceTestRoot"}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    EXPECT_NE(r.err.find("licence scene: cannot load package/car geometry"), std::string::npos) << r.err;
    for (const char *bad : {"licence: ", "career result could not be recorded"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

/* Back on the licence menu after the attempt, the menu's scene view
 * shows the attempt played again behind the page: the race's second
 * session drives the player's recorded commands on the oval from the
 * course's replay start camera, then from its TV camera, in place of the
 * page's plain background. The shot waits for the attempt (about 20 s
 * under the sanitizers, half as long again on a loaded machine) and the
 * return's fade, well before the 55 s of recorded driving run out and
 * the backdrop fades to restart. */
TEST(ProgramRace, TheLicenceMenuShowsTheAttemptBehindIt)
{
    FixtureTempDir dir;
    std::string shot = dir.file("backdrop.png");
    FixtureProgramRun r = licence_from_the_menus(dir, {}, {"--shot", shot, "--shot-delay", "42"});
    expect_clean_run(r);
    size_t at = 0;
    for (const char *wanted : {"licence attempt l0b0001:", "KIVO ENGINE - quick-license / LicenseRoot", "saved "}) {
        at = r.out.find(wanted, at);
        ASSERT_NE(at, std::string::npos) << wanted << "\n" << r.out << r.err;
    }
    EXPECT_NE(r.err.find("license menu replay: l0b0001, "), std::string::npos) << r.err;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    /* beside and below the page's buttons: the oval's ground and road as
     * the race view lights them, and nowhere the page's background */
    const std::array<int, 3> background = {20, 28, 52}, ground = {80, 192, 96}, road = {128, 128, 128};
    auto near = [](const std::array<int, 3> &a, const std::array<int, 3> &b) {
        for (int k = 0; k < 3; k++)
            if (std::abs(a[k] - b[k]) > 2)
                return false;
        return true;
    };
    int grounds = 0, roads = 0;
    for (int y : {500, 700, 900})
        for (int x : {100, 400, 640, 900, 1200}) {
            std::array<int, 3> p = shot_pixel(dir, shot, x, y);
            EXPECT_FALSE(near(p, background)) << x << "," << y;
            grounds += near(p, ground);
            roads += near(p, road);
        }
    EXPECT_GT(grounds, 0);
    EXPECT_GT(roads, 0);
}
