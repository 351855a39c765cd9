/*
 * The studio camera's framings against their formulas, the clock's texts
 * for a known local time and the room width's wait.
 */
#include "frontend/studio/studio_testing.h"
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <math.h>

TEST(StudioCamera, DockViewAndSlotFramings)
{
    const float pivot[3] = {-0.77f, 0.0f, 0.0733f};
    float eye[3], target[3];
    studio_camera_dock_view(pivot, 0.0f, eye, target);
    EXPECT_NEAR(eye[0], -8.37f, 1e-4);
    EXPECT_NEAR(eye[1], 0.75f, 1e-4);
    EXPECT_NEAR(eye[2], 0.0733f, 1e-4);
    EXPECT_NEAR(target[0], -0.77f, 1e-4);
    EXPECT_NEAR(target[1], 0.55f, 1e-4);
    studio_camera_dock_view(pivot, 0.5f, eye, target);
    EXPECT_NEAR(eye[0], -0.77 - 7.6 * cos(0.5), 1e-4);
    EXPECT_NEAR(eye[2], 0.0733 + 7.6 * sin(0.5), 1e-4);

    const float car[3] = {1.0f, 0.2f, 2.0f};
    const float from[3] = {4.0f, 1.0f, 6.0f}, at[3] = {1.5f, 0.4f, 2.5f};
    float e[3], t[3];
    studio_frame_camera(1, from, at, car, e, t);
    EXPECT_FLOAT_EQ(t[0], 1.0f);
    EXPECT_FLOAT_EQ(t[1], 0.8f);
    EXPECT_FLOAT_EQ(t[2], 2.0f);
    EXPECT_NEAR(e[1], 8.8, 1e-5) << "8 above the target";
    EXPECT_NEAR(e[0], 1.0 + 3.0 / 5.0 * 4.2, 1e-5) << "4.2 away toward the given eye";
    EXPECT_NEAR(e[2], 2.0 + 4.0 / 5.0 * 4.2, 1e-5);
    const float above[3] = {1.0f, 5.0f, 2.0f};
    studio_frame_camera(1, above, at, car, e, t);
    EXPECT_NEAR(e[0], 1.0 + 4.2, 1e-5) << "straight along x from above";
    studio_frame_camera(2, from, at, car, e, t);
    EXPECT_FLOAT_EQ(t[0], 1.5f);
    EXPECT_FLOAT_EQ(t[1], 0.8f);
    EXPECT_NEAR(e[0], 1.5 + 0.7 * 2.5, 1e-5);
    EXPECT_NEAR(e[1], 0.8 + 0.7 * 0.2, 1e-5);
    const float low[3] = {4.0f, 0.0f, 6.0f};
    studio_frame_camera(2, low, at, car, e, t);
    EXPECT_FLOAT_EQ(e[1], 0.35f) << "never lower than 0.35";
    /* 3: low, turned 2.1 around the car, at least 3 away (the given eye
     * stands 5 away horizontally: 0.75 x 5 = 3.75) */
    studio_frame_camera(3, from, at, car, e, t);
    EXPECT_FLOAT_EQ(t[0], 1.5f);
    EXPECT_FLOAT_EQ(t[1], 0.8f);
    EXPECT_FLOAT_EQ(e[1], 0.45f);
    EXPECT_NEAR(e[0], 1.0 + 3.75 * (0.6 * cos(2.1) - 0.8 * sin(2.1)), 1e-5);
    EXPECT_NEAR(e[2], 2.0 + 3.75 * (0.8 * cos(2.1) + 0.6 * sin(2.1)), 1e-5);
    const float near_car[3] = {2.0f, 1.0f, 2.0f};
    studio_frame_camera(3, near_car, at, car, e, t);
    EXPECT_NEAR(hypot(e[0] - 1.0, e[2] - 2.0), 3.0, 1e-5) << "never nearer than 3";
    EXPECT_NEAR(atan2(e[2] - 2.0, e[0] - 1.0), 2.1, 1e-5);
    studio_frame_camera(7, from, at, car, e, t);
    EXPECT_FLOAT_EQ(e[0], from[0]);
    EXPECT_FLOAT_EQ(t[2], at[2]);
}

TEST(StudioClock, TextsOfALocalTime)
{
    /* 2024-03-03 (a Sunday) 07:05 as UTC, moved by the local offset */
    const int64_t utc = 19785LL * 86400 + 7 * 3600 + 5 * 60;
    int32_t y, m, d, h, min;
    ASSERT_EQ(plat_local_date(utc, &y, &m, &d), 1);
    ASSERT_EQ(plat_local_clock(utc, &h, &min), 1);
    int64_t local_minutes = (int64_t)(d - 3) * 1440 + h * 60 + min; /* the offset stays within a day */
    int64_t seconds = utc - (local_minutes - (7 * 60 + 5)) * 60;
    char hours[4], minutes[4], date[16];
    ASSERT_EQ(studio_clock_texts(seconds, hours, minutes, date), 1);
    EXPECT_STREQ(hours, "07");
    EXPECT_STREQ(minutes, "05");
    EXPECT_STREQ(date, "SUN 03 MAR");
    ASSERT_EQ(studio_clock_texts(seconds + 86400 * 6 + 3600 * 16, hours, minutes, date), 1);
    EXPECT_STREQ(hours, "23");
    EXPECT_STREQ(date, "SAT 09 MAR");
}

TEST(StudioRaster, ANewWidthWaitsUntilItHeld)
{
    StudioRaster r = {};
    struct Step {
        int wanted;
        uint64_t ms;
        int apply, applied;
    } steps[] = {
        {597, 0, 1, 597},   {597, 10, 0, 597},  {800, 20, 0, 597}, {800, 170, 0, 597},
        {800, 171, 1, 800}, {640, 200, 0, 800}, {700, 400, 0, 800}, {800, 900, 0, 800},
        {700, 901, 0, 800}, {700, 1052, 1, 700},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(studio_raster_wait(&r, s.wanted, s.ms), s.apply) << s.wanted << " at " << s.ms;
        EXPECT_EQ(r.applied, s.applied) << s.ms;
    }
}
