/*
 * The course particles through the real program: a race on the test
 * disc's dust oval makes the course's smoke and flake sets from its
 * particle block, and the lifted car code's wheel hooks reach them. Once
 * the car runs faster than about 5 m/s its wheels raise the course's
 * magenta dust, which the chase camera sees around the car; the same
 * course without the block makes no sets, calls no hooks and shows no
 * dust. (The flakes' hook is reached too; the test disc's tyres never
 * slip enough to throw one up.)
 */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_dust_course.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

/* Pixels of the dust's colour: strongly red and blue, hardly green. */
long dust_pixels(const uint8_t *rgba, int w, int h)
{
    long n = 0;
    for (long i = 0; i < (long)w * h; i++) {
        const uint8_t *p = rgba + 4 * i;
        if (p[0] > 200 && p[1] < 90 && p[2] > 200)
            n++;
    }
    return n;
}

} // namespace

TEST(ProgramCourseParticles, TheWheelsRaiseTheCoursesDustOnlyWhereTheCourseHasIt)
{
    const struct {
        const char *course;
        bool particles;
    } cases[] = {{FIXTURE_DISC_DUST_COURSE, true}, {FIXTURE_DISC_DUST_BARE_COURSE, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.course);
        FixtureTempDir dir;
        FixtureProgramOptions o;
        o.root = dir.file("run/");
        o.timeout_seconds = 120;
        o.env = {{"KIVO_RACE_FIELD_SIZE", "1"}, {"KIVO_RACE_TEST_DRIVE", "1"}};
        std::string settings = dir.write("race.ini", std::string("race.phantoms=1\ncontrols.desktop_menu=0\n"));
        std::string shot = dir.file("dust.png");
        FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM,
                                                  {KIVO_FIXTURE_DISC_IMAGE, "--config-file", settings, "--drive",
                                                   "--race-course", c.course, "--race-car", "kivo_race_car",
                                                   "--shot", shot, "--shot-delay", "8"},
                                                  o);
        EXPECT_FALSE(r.timed_out);
        for (const char *bad : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        for (const char *line : {"race: course particles: smoke and flakes\n", "race: course smoke from the wheels\n",
                                 "race: course flakes from the wheels\n"})
            EXPECT_EQ(r.err.find(line) != std::string::npos, c.particles) << line << r.err;
        int w = 0, h = 0;
        std::unique_ptr<uint8_t, decltype(&free)> picture(plat_load_png(shot.c_str(), &w, &h), &free);
        ASSERT_NE(picture.get(), nullptr) << r.out << r.err;
        long dust = dust_pixels(picture.get(), w, h);
        if (c.particles)
            EXPECT_GT(dust, 2000) << "no dust around the car";
        else
            EXPECT_EQ(dust, 0);
    }
}
