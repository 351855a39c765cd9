/*
 * The race of the engine's test disc, read from the disc image: six of
 * its race car on its oval to the finish, the image hash pinned (the same
 * in every run and on every host: the exact build's arithmetic is integer
 * work). A whole race of six cars, which is why it takes seconds.
 */
#include <gtest/gtest.h>

#include "tests/race/lifted/race_session_run.h"

TEST(RaceOnTheTestDisc, SixCarsRunToTheFinishAsPinned)
{
    RaceHooks hooks;
    RaceRequest r;
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.course, sizeof r.course, "%s", FIXTURE_DISC_RACE_COURSE);
    r.official_count = 6;
    for (int i = 0; i < 6; i++)
        r.car_code[i] = FIXTURE_DISC_RACE_CAR;
    r.spectator = 1;
    r.ordinary_race = 1;
    r.laps = 1;
    RaceRun run = run_race(KIVO_FIXTURE_DISC_IMAGE, r);
    EXPECT_EQ(run.random_state, 0xBA8350BDu) << "the cars' generator, seeded as the harness seeds it";
    EXPECT_EQ(run.frame_1, 1u);
    EXPECT_EQ(run.end, 6334);
    /* the image holds the disc's whole game file, so these move with
     * anything the test disc adds to it (its part handlers last);
     * the race itself is held by the end frame and the generator */
    EXPECT_EQ(run.hash_1, 0xfa60b51a5890cbf9ull);
    EXPECT_EQ(run.hash_600, 0x7870604e0782aff2ull);
    EXPECT_EQ(run.hash_end, 0xf7dd019881367b7cull);
}

/* The test disc's guest phantoms: its first phantom labels are cars of
 * their own, so a field of one car and six guest phantoms is set up from
 * the labels' car codes; a label alone cannot be set up, and the start
 * says so. */
TEST(RaceOnTheTestDisc, GuestPhantomsAreTheirLabelsCars)
{
    RaceHooks hooks;
    for (uint32_t first : {1u, FIXTURE_DISC_PHANTOM_CARS + 1}) {
        SCOPED_TRACE(first);
        RaceRequest r;
        std::memset(&r, 0, sizeof r);
        std::snprintf(r.course, sizeof r.course, "%s", FIXTURE_DISC_RACE_COURSE);
        r.official_count = 1;
        r.car_code[0] = FIXTURE_DISC_RACE_CAR;
        r.field_size = 7;
        for (uint32_t i = 0; i < 6; i++)
            r.phantom_car[i] = FIXTURE_DISC_PHANTOM_LABEL_IDS + first + i;
        r.spectator = 1;
        r.ordinary_race = 1;
        r.laps = 1;
        char msg[256] = "";
        testing::internal::CaptureStderr();
        RaceSession *s = race_session_create(KIVO_FIXTURE_DISC_IMAGE, &r, msg, sizeof msg);
        std::string log = testing::internal::GetCapturedStderr();
        if (first == 1) {
            ASSERT_NE(s, nullptr) << msg << log;
            EXPECT_EQ(race_session_phantom_count(s), 6);
            race_session_destroy(s);
        } else {
            EXPECT_EQ(s, nullptr);
            EXPECT_STREQ(msg, "phantom car setup failed");
        }
    }
}
