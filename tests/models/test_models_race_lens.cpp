/*
 * The photograph's lens as the race's cinema reaches it through the
 * models' table: the photograph's own sample pattern, and the offset of a
 * worked case (a 27 mm lens at f/2.8 on a 4:3 frame, focal y 2.25).
 */
#include "models/models.h"
#include "models/photo/shot/photo_shot.h"
#include "race/race.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ModelsRaceLens, TheCinemaGetsThePhotographsSamplesAndOffsets)
{
    RaceModelHooks h = {};
    models_fill_race_hooks(&h);
    ASSERT_NE(h.lens_samples, nullptr);
    ASSERT_NE(h.lens_offset, nullptr);
    float samples[8][4];
    ASSERT_EQ(h.lens_samples(h.user, samples, 8), 1);
    PhotoLensSample photo[8];
    ASSERT_EQ(photo_fill_lens_samples(photo, 8), 1);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(samples[i][0], photo[i].x) << i;
        EXPECT_EQ(samples[i][1], photo[i].y) << i;
        EXPECT_LE(samples[i][0] * samples[i][0] + samples[i][1] * samples[i][1], 1.0f) << "in the unit disc";
        EXPECT_EQ(samples[i][2], photo[i].z) << i;
        EXPECT_EQ(samples[i][3], photo[i].w) << i;
    }
    EXPECT_EQ(h.lens_samples(h.user, samples, 0), 0);
    EXPECT_EQ(h.lens_samples(h.user, nullptr, 8), 0);

    /* r = 0.027 / sqrt((4/3)^2 + 1) x 0.5 x 2.25 / (2.8 x 2) */
    const double r = 0.027 / (5.0 / 3.0) * 0.5 * 2.25 / 5.6;
    const float sample[4] = {0.5f, -0.25f, 0.1f, 0.9f};
    float offset[2] = {-1, -1};
    ASSERT_EQ(h.lens_offset(h.user, 27.0f, 2.8f, 5.0f, 4.0f / 3.0f, 2.25f, sample, offset), 1);
    EXPECT_NEAR(offset[0], 0.5 * r, 1e-6 * r);
    EXPECT_NEAR(offset[1], -0.25 * r, 1e-6 * r);
    EXPECT_EQ(h.lens_offset(h.user, 27.0f, 0.0f, 5.0f, 4.0f / 3.0f, 2.25f, sample, offset), 0) << "no F-number";
    EXPECT_EQ(offset[0], 0.0f);
}
