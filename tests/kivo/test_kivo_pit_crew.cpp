/*
 * The pit crews through the real program: a race of two cars on the test
 * disc's pit course opens the course's pit package, sets every car's crew
 * up at its box and draws the boxes' bystanders beside the road. The
 * player's car stands on grid slot 1 (nothing drives it), so that the
 * chase camera behind it sees the box of slot 0 ahead beside the
 * straight, its bystanders dark against the sky and the ground.
 */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_pit_course.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

TEST(ProgramPitCrew, TheBystandersStandAtTheBoxAhead)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_RACE_FIELD_SIZE", "2"}};
    std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
    std::string shot = dir.file("pit.png");
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                              {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive",
                                               "--race-course", FIXTURE_DISC_PIT_COURSE, "--race-car",
                                               "kivo_race_car", "--shot", shot, "--shot-delay", "4"},
                                              o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "pit crew MDLS decode failed"})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    int w = 0, h = 0;
    std::unique_ptr<uint8_t, decltype(&free)> picture(plat_load_png(shot.c_str(), &w, &h), &free);
    ASSERT_NE(picture.get(), nullptr) << r.out << r.err;
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    auto pixel = [&](int x, int y) {
        const uint8_t *p = picture.get() + ((size_t)y * (size_t)w + (size_t)x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    /* The box of slot 0 lies 40 m ahead of slot 1 and 10 m outside the
     * road's middle; its two bystanders stand 2.6 m nearer the road, 1.5 m
     * before and behind it: one upright figure left of the road as the
     * camera sees them, dark against the sky above the horizon and the
     * ground below it, with the ground and the sky around. */
    const std::array<int, 3> ground = {81, 192, 97}, sky = {207, 214, 219};
    struct Spot {
        int x, y;
        const std::array<int, 3> *background;
        bool figure;
        const char *what;
    };
    const Spot spots[] = {
        {497, 490, &sky, true, "the bystanders' heads"},   {497, 528, &ground, true, "their legs"},
        {488, 510, &sky, true, "their left"},               {506, 510, &ground, true, "their right"},
        {497, 470, &sky, false, "the sky over them"},       {475, 495, &sky, false, "the sky before them"},
        {470, 525, &ground, false, "the ground before them"}, {525, 520, &ground, false, "the ground behind them"},
    };
    for (const Spot &s : spots) {
        std::array<int, 3> got = pixel(s.x, s.y);
        for (int k = 0; k < 3; k++) {
            if (s.figure)
                EXPECT_LT(got[k], 40) << s.what << " at " << s.x << "," << s.y << " channel " << k;
            else
                EXPECT_NEAR(got[k], (*s.background)[k], 6) << s.what << " at " << s.x << "," << s.y << " channel " << k;
        }
    }
}
