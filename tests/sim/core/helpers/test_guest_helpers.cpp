/*
 * Checks the small timing and easing helpers against a reference that repeats their arithmetic one
 * operation at a time, cutting each result toward zero. The expected values come from double
 * arithmetic in the host's normal rounding mode, so they do not depend on the mode switch being
 * tested. Results are compared exactly, because a difference in the last bit is just what
 * separates truncation from rounding to nearest. Several tests also check that the rounding mode
 * is back to nearest afterwards, since a leaked mode would disturb later float code.
 */
#include "sim/core/helpers/guest_helpers.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <algorithm>
#include <cmath>
#include <vector>

/* Reference arithmetic: each operation done exactly in double (the operands
 * here are close enough in magnitude for that) and cut toward zero. */
static float cut(double exact)
{
    // The conversion may round away from zero. If it did, the next float toward 0 is the truncated
    // value; comparing magnitudes makes this work for both signs.
    float f = float(exact);
    if (std::fabs(double(f)) > std::fabs(exact))
        f = std::nextafter(f, 0.0f);
    return f;
}
static float rz_add(float a, float b) { return cut(double(a) + double(b)); }
static float rz_sub(float a, float b) { return cut(double(a) - double(b)); }
// The product of two floats has at most 48 significant bits and so fits a double exactly.
static float rz_mul(float a, float b) { return cut(double(a) * double(b)); }

TEST(GuestHelpers, FadeStepTruncatesAndClamps)
{
    const float inputs[] = {0.0f, 1.0f / 3.0f, 0.1f, 0.7071068f, 0.995f, 0.9999f, 1.0f};
    for (float v : inputs) {
        // 0.995 and 0.9999 pass 1.0 with this step and must be capped, as must 1.0 itself.
        float expect = rz_add(v, 0.008333333f);
        if (expect > 1.0f)
            expect = 1.0f;
        EXPECT_EQ(guest_fade_step(v), expect) << v;
    }
    /* Over a sweep of inputs, round to nearest lands elsewhere often: the
     * mode really is switched, and every result is the truncated one. */
    int differs = 0;
    for (int i = 0; i < 1000; i++) {
        // volatile keeps the compiler from folding the sum, so the addition below really runs in
        // the host's current rounding mode.
        volatile float v = float(i) / 1000.0f, rate = 0.008333333f;
        float nearest = v + rate;
        float got = guest_fade_step(v);
        ASSERT_EQ(got, std::min(rz_add(v, 0.008333333f), 1.0f)) << v;
        differs += got != nearest;
    }
    EXPECT_GT(differs, 50);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(GuestHelpers, ClockAdvanceNeedsBothFlags)
{
    struct Case {
        int playing, present;
        bool moves;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {0, 0, false}};
    for (const Case &c : cases) {
        float t = 0.1f;
        guest_clock_advance(&t, c.playing, c.present, 1.0f / 60.0f);
        EXPECT_EQ(t, c.moves ? rz_add(0.1f, 1.0f / 60.0f) : 0.1f);
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(GuestHelpers, EaseViewUsesTheGameRates)
{
    float a[3] = {1.0f, -2.5f, 3.3f}, ga[3] = {0.0f, 10.0f, -7.1f};
    float b[3] = {0.3f, 0.6f, 0.9f}, gb[3] = {5.0f, 5.0f, 5.0f};
    float ea[3], eb[3];
    for (int i = 0; i < 3; i++) {
        // The helper overwrites a and b in place, so the expected values must be taken before the
        // call. Each step covers a fixed part of the remaining way: a[0] goes from 1.0 toward 0.0
        // and lands near 0.9.
        ea[i] = rz_add(a[i], rz_mul(rz_sub(ga[i], a[i]), 0.099999994f));
        // Only the middle component of the second vector eases twice as fast: 0.6 toward 5.0 gives
        // about 1.48. Both rates are one float below the nearest to 0.1 and 0.2.
        eb[i] = rz_add(b[i], rz_mul(rz_sub(gb[i], b[i]), i == 1 ? 0.19999999f : 0.099999994f));
    }
    guest_ease_view(a, ga, b, gb);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(a[i], ea[i]) << i;
        EXPECT_EQ(b[i], eb[i]) << i;
    }
}

TEST(GuestHelpers, LerpVec3)
{
    float a[3] = {0.1f, 100.0f, -3.0f}, b[3] = {0.9f, -100.0f, 3.0f};
    float e[3];
    for (int i = 0; i < 3; i++)
        e[i] = rz_add(a[i], rz_mul(rz_sub(b[i], a[i]), 0.3f));
    // The result replaces a, for example 0.1 + 0.8 x 0.3 = 0.34 in the first component.
    guest_lerp_vec3(a, b, 0.3f);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(a[i], e[i]) << i;
}

// Wrapping keeps the overshoot: 1.8 + 0.5 = 2.3 goes back by 1.5 to 0.8. Without a loop the clock
// is set to the end and playing is cleared. The row that starts with playing 0 is still pulled
// back to 2.0, so that flag does not skip the range check.
TEST(GuestHelpers, AdvanceClockWrapsOrStops)
{
    struct Case {
        float time;
        uint32_t playing;
        int32_t has_motion;
        float seconds;
        int32_t loop;
        float expect_time;
        uint32_t expect_playing;
    } cases[] = {
        /* duration 2, loop start 0.5 */
        {1.0f, 1, 1, 0.5f, 1, 1.5f, 1},   /* inside: just advances */
        {1.8f, 1, 1, 0.5f, 1, rz_sub(rz_add(1.8f, 0.5f), 1.5f), 1}, /* wraps back by duration - loop start */
        {1.8f, 1, 1, 0.5f, 0, 2.0f, 0},   /* no loop: stops at the end */
        {2.5f, 0, 1, 0.0f, 0, 2.0f, 0},   /* zero seconds keeps the clock in range */
        {2.5f, 1, 0, 1.0f, 0, 2.5f, 1},   /* no motion: nothing happens */
        {2.0f, 1, 1, 0.0f, 0, 2.0f, 1},   /* exactly at the end is still in range */
    };
    for (const Case &c : cases) {
        float t = c.time;
        uint32_t playing = c.playing;
        guest_advance_clock_rz(&t, &playing, c.has_motion, c.seconds, 2.0f, 0.5f, c.loop);
        EXPECT_EQ(t, c.expect_time) << c.time << " " << c.seconds;
        EXPECT_EQ(playing, c.expect_playing) << c.time << " " << c.seconds;
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(GuestHelpers, MusicTimerAnswersOnceWhenItRunsOut)
{
    const float step = 1.0f / 60.0f;
    // Two calls leave 1.5 and then 0.5 steps. The third would go below 0, so it sets 0 and answers
    // 1, and later calls find nothing left to run out.
    float t = 2.5f * step;
    std::vector<int> answers;
    for (int i = 0; i < 5; i++)
        answers.push_back(music_timer_step(&t, step));
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(t, 0.0f) << "it stays 0";
    float exact = 2.0f * step;
    EXPECT_EQ(music_timer_step(&exact, step), 0);
    EXPECT_EQ(exact, rz_sub(2.0f * step, step));
    // NaN is not above 0 either, so it counts as a stopped timer, and a null timer answers 0 as
    // well.
    float stopped = -1.0f, nan = NAN;
    EXPECT_EQ(music_timer_step(&stopped, step), 0);
    EXPECT_EQ(stopped, -1.0f) << "a timer not above 0 is left alone";
    EXPECT_EQ(music_timer_step(&nan, step), 0);
    EXPECT_EQ(music_timer_step(nullptr, step), 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}
