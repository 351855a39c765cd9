/*
 * The program on the test disc as a new user meets it: the hub is the
 * default start, Save Games is reached and left by keyboard, the car page
 * shows the disc's car in the studio, the focus
 * shows where it is, a profile is named by typing, and a shot that cannot
 * be written says why, ends with 1 and never touches the disc image.
 */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void expect_clean(const FixtureProgramRun &r)
{
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
}

/* A picture the program saved, 1280 x 960 RGBA. */
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool differs(const Picture &other, int x, int y) const
    {
        size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return memcmp(&rgba[at], &other.rgba[at], 4) != 0;
    }
};

Picture load(const std::string &path)
{
    Picture p;
    uint8_t *pixels = plat_load_png(path.c_str(), &p.width, &p.height);
    if (pixels)
        p.rgba.assign(pixels, pixels + size_t(p.width) * size_t(p.height) * 4);
    free(pixels);
    return p;
}

class ProgramTestDisc : public ::testing::Test {
  protected:
    FixtureProgramOptions options()
    {
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.timeout_seconds = 240;
        return o;
    }
    /* The program on the test disc (or `image`) with these arguments. */
    FixtureProgramRun run(const std::vector<std::string> &more, const std::string &image = KIVO_FIXTURE_DISC_IMAGE)
    {
        std::vector<std::string> args = {image};
        args.insert(args.end(), more.begin(), more.end());
        FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, args, options());
        expect_clean(r);
        return r;
    }
    FixtureTempDir dir;
};

} // namespace

/* The first page without arguments is the hub, also from a disc and into
 * a picture whose paths are not ASCII. */
TEST_F(ProgramTestDisc, ShotOfTheDefaultStartShowsTheHub)
{
    std::string folder = "d\xc3\xadsc \xc3\xbc/";
    std::string image = dir.write(folder + "Disc.iso", fixture_read_file(KIVO_FIXTURE_DISC_IMAGE));
    std::string shot = dir.file(folder) + "hub.png";
    FixtureProgramRun r = run({"--shot", shot}, image);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> out = fixture_text_lines(r.out);
    std::vector<std::string> page = fixture_lines_starting(out, "arcade / TopRoot: drawn ");
    ASSERT_EQ(page.size(), 1u) << r.out;
    EXPECT_GT(atoi(page[0].c_str() + strlen("arcade / TopRoot: drawn ")), 0) << page[0];
    EXPECT_EQ(fixture_lines_starting(out, "saved "), std::vector<std::string>{"saved " + shot}) << r.out;
    Picture hub = load(shot);
    ASSERT_EQ(hub.width, 1280);
    /* the hub's first entry, 240 x 36 at (200, 150), in its own colour */
    size_t at = (size_t(2 * 168) * 1280 + 2 * 210) * 4;
    EXPECT_EQ(std::vector<uint8_t>(&hub.rgba[at], &hub.rgba[at] + 3), (std::vector<uint8_t>{48, 64, 112}));
}

/* The hub's third entry opens "CarRoot", whose current car is the
 * disc's: the showroom builds it and fades it in before the shot, in the
 * studio without its room files, on the generated floor at twice the
 * 640 x 448 screen: level rows the same across, lighter about row 253,
 * the soft spot darkest under the car's middle; the body in its paint. */
TEST_F(ProgramTestDisc, CarPageShowsTheCarInTheStudio)
{
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    std::string shot = dir.file("car.png");
    FixtureProgramRun r = run({"--config-file", settings, "--input", "down,down,accept", "--shot", shot});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::vector<std::string> out = fixture_text_lines(r.out);
    EXPECT_TRUE(fixture_lines_in_order(out, {"input accept -> arcade/CarRoot focus=CarRoot",
                                             "car color=Signal Orange  (1/2)", "selected car=kivo_test_car",
                                             "saved " + shot}))
        << r.out;
    EXPECT_NE(r.err.find("showroom: studio assets unavailable, using the plain backdrop\n"), std::string::npos)
        << r.err;
    Picture car = load(shot);
    ASSERT_EQ(car.width, 1280);
    ASSERT_EQ(car.height, 960);
    auto grey = [&](int vx, int vy) { return (int)car.rgba[(size_t(2 * vy) * 1280 + size_t(2 * vx)) * 4 + 1]; };
    for (int vy : {4, 16, 420, 440})
        for (int vx = 2; vx < 638; vx += 7)
            ASSERT_NEAR(grey(vx, vy), grey(2, vy), 2) << vx << "," << vy;
    EXPECT_GT(grey(20, 253), grey(20, 16) + 5);
    EXPECT_GT(grey(20, 253), grey(20, 440) + 5);
    EXPECT_LT(grey(320, 298), grey(20, 298) - 10);
    EXPECT_NEAR(grey(20, 298), grey(620, 298), 2);
    /* the body's flank in its paint, lit */
    const uint8_t *body = &car.rgba[(size_t(2 * 170) * 1280 + size_t(2 * 300)) * 4];
    EXPECT_GT(body[0], 180);
    EXPECT_LT(body[2], 60);
    EXPECT_GT(body[0], body[1] + 40);
}

/* Save Games and back by the menus' own inputs; Down moves the focus
 * cursor from the first row to the second, and only there does the
 * picture change. */
TEST_F(ProgramTestDisc, SaveGamesAndBackWithAVisibleFocus)
{
    std::string first = dir.file("first.png"), second = dir.file("second.png");
    /* The X server's pointer rests inside the window, and the desktop menu
     * input takes the cursor to a mouse that enters it whenever the window
     * system says so, perhaps after the scripted keys: these runs leave
     * the cursor to the keys. */
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    FixtureProgramRun a =
        run({"--config-file", settings, "--input", "accept", "--shot-delay", "1", "--shot", first});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    /* a page entered by a route takes frames to gain its focus, which a
     * loaded machine may not give between two inputs without a pause */
    FixtureProgramRun b = run({"--config-file", settings, "--input", "accept,back,accept,down", "--input-interval",
                               "0.25", "--shot-delay", "1", "--shot", second});
    ASSERT_EQ(b.exit_code, 0) << b.err;
    std::vector<std::string> out = fixture_text_lines(b.out);
    EXPECT_TRUE(fixture_lines_in_order(out, {"input accept -> save/LoadRoot focus=Slot1",
                                             "input back -> arcade/TopRoot focus=",
                                             "input down -> save/LoadRoot focus=Slot2",
                                             "save / LoadRoot: drawn 21, not yet drawn 0"}))
        << b.out;

    Picture before = load(first), after = load(second);
    ASSERT_EQ(before.width, 1280);
    ASSERT_EQ(after.width, 1280);
    ASSERT_EQ(after.height, before.height);
    /* the rows are 330 x 28 at (60, 96 + 32 n); the cursor points at a
     * row's right end and hangs below it */
    int inside_second = 0, elsewhere = 0;
    for (int y = 0; y < before.height; y++)
        for (int x = 0; x < before.width; x++) {
            if (!before.differs(after, x, y))
                continue;
            int vx = x / 2, vy = y / 2;
            if (vx >= 40 && vx < 420 && vy >= 90 && vy < 200)
                inside_second += vy >= 128 && vy < 156;
            else
                elsewhere++;
        }
    EXPECT_GT(inside_second, 0) << "the focus moved visibly to the second row";
    EXPECT_EQ(elsewhere, 0) << "nothing but the focus changed";
}

/* By keyboard alone, as the first run opens: the Save Games page names a
 * new profile, typed and confirmed with Return; Escape then goes to the
 * hub and F10 ends the program. */
TEST_F(ProgramTestDisc, ANewProfileIsTypedAndConfirmedByKeyboard)
{
    FixtureProgramOptions o = options();
    std::string profile = fixture_program_user_root(o.root) + "saves/profile_1.ovx8";
    int step = 0;
    auto next = std::chrono::steady_clock::now();
    o.while_running = [&](FixtureRunning *program, const std::string &out, const std::string &) {
        auto now = std::chrono::steady_clock::now();
        if (now < next)
            return;
        /* the next step a moment after one that went out; F10 is sent
         * again until the program ends, as a key can be lost on a busy
         * display */
        next = now + std::chrono::milliseconds(300);
        if (step == 0 && out.find("KIVO ENGINE - save / LoadRoot") != std::string::npos)
            step += fixture_type_program(program, "Newbie");
        else if (step == 1)
            step += fixture_press_key_program(program, "Return");
        else if (step == 2 && std::filesystem::exists(std::filesystem::u8path(profile)))
            step += fixture_press_key_program(program, "Escape");
        else if (step == 3 && out.find("KIVO ENGINE - arcade / TopRoot") != std::string::npos)
            fixture_press_key_program(program, "F10");
        else
            next = now;
    };
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE}, o);
    expect_clean(r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(step, 3) << r.out;
    std::vector<uint8_t> saved = fixture_read_file(profile);
    EXPECT_FALSE(saved.empty()) << "profile 1 is in the save folder";
    std::string bytes(saved.begin(), saved.end());
    EXPECT_NE(bytes.find("Newbie"), std::string::npos) << "under the typed name";
}

/* A shot that cannot be written, or of a frame that drew nothing, names
 * the reason and ends the run with 1; the disc image in use is never
 * written over. */
TEST_F(ProgramTestDisc, FailedShotsSayWhyAndLeaveTheDiscAlone)
{
    std::vector<uint8_t> disc = fixture_read_file(KIVO_FIXTURE_DISC_IMAGE);
    std::string image = dir.write("own.iso", disc);
    std::string folder = dir.file("folder");
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    const struct {
        std::string shot, reason;
    } cases[] = {
        {folder, "Is a directory"},
        {"", "no file named"},
        {image, "that is the disc image being played"},
    };
    for (const auto &c : cases) {
        FixtureProgramRun r = run({"--shot", c.shot}, image);
        EXPECT_EQ(r.exit_code, 1) << c.shot << "\n" << r.err;
        std::vector<std::string> err = fixture_text_lines(r.err);
        EXPECT_EQ(fixture_lines_starting(err, "shot: "),
                  std::vector<std::string>{"shot: no picture written to " + c.shot + ": " + c.reason})
            << r.err;
        EXPECT_TRUE(fixture_lines_starting(fixture_text_lines(r.out), "saved ").empty()) << r.out;
    }
    EXPECT_TRUE(fixture_read_file(image) == disc) << "the disc image's bytes are unchanged";

    /* a project the disc does not hold draws nothing: a black picture is
     * no screenshot */
    std::string black = dir.file("black.png");
    FixtureProgramRun none = run({"logger", "--shot", black}, image);
    EXPECT_EQ(none.exit_code, 1) << none.err;
    EXPECT_TRUE(fixture_lines_in_order(fixture_text_lines(none.err),
                                       {"shot: no picture written to " + black + ": nothing was drawn"}))
        << none.err;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(black)));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(folder)));
}
