/*
 * The race pictures' colour grading (the neutral settings, the matrix's
 * worked rows, a zero white range, raised exposure, a gamma without an
 * exponent, settings far out of range) and the screens' timing; the
 * licence telemetry recorder's spacing, bins, caps and end.
 */
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "race/lifted/race_pictures.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

// Checks the race screens' colour grading and the licence telemetry recorder against fixed
// numbers. For grading, four integer settings become tone parameters, which give a 768-byte curve
// (256 entries of red, green and blue) and a nine-byte saturation matrix; the decoder must give
// the same bytes as those steps taken one by one. For telemetry, inputs go into a recorder that
// writes 8-byte samples into a buffer the test owns. That buffer has to outlive the recorder's
// trace, which points into it and holds no copy.
TEST(RaceGrade, NeutralSettingsAreTheIdentity)
{
    const int32_t neutral[4] = {0, 0, 0, 0};
    ToneParams p;
    race_grade_params(neutral, &p);
    EXPECT_EQ(p.gamma_red, 1.0f);
    EXPECT_EQ(p.gamma_green, 1.0f);
    EXPECT_EQ(p.gamma_blue, 1.0f);
    EXPECT_EQ(p.black, 0.0f);
    EXPECT_EQ(p.white, 1.0f);
    EXPECT_EQ(p.saturation, 1.0f);
    uint8_t tone[768];
    race_build_tone_curve(&p, tone);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ASSERT_LE(abs(tone[3 * i + c] - i), 1) << i;
    EXPECT_EQ(tone[0], 0);
}

TEST(RaceGrade, SaturationMatrixRows)
{
    // 128 stands for one whole. The rows fit weights of 0.3, 0.59 and 0.11 times (1 - level), plus
    // level on the diagonal, times 128 and truncated. At -1 the green diagonal is (1.18 - 1) x 128
    // = 23, while the red one, (0.6 - 1) x 128, is negative and held at 0. Level 2 gives the bytes
    // of level 1; unbounded, its red diagonal would be 1.7 x 128 = 217.
    struct Case {
        float level;
        uint8_t m[9];
    } cases[] = {
        {1.0f, {128, 0, 0, 0, 128, 0, 0, 0, 128}},
        {2.0f, {128, 0, 0, 0, 128, 0, 0, 0, 128}},
        {0.0f, {38, 38, 38, 75, 75, 75, 14, 14, 14}},
        {-1.0f, {0, 76, 76, 151, 23, 151, 28, 28, 0}},
    };
    for (const Case &c : cases) {
        uint8_t m[9];
        race_build_saturation_matrix(c.level, m);
        EXPECT_EQ(memcmp(m, c.m, 9), 0) << c.level << ": " << (int)m[0] << " " << (int)m[1] << " " << (int)m[3];
    }
}

TEST(RaceGrade, CurvesAtTheEdges)
{
    uint8_t tone[768];
    ToneParams flat = {1, 1, 1, 0.5f, 0.5f, 1};
    race_build_tone_curve(&flat, tone);
    for (int i = 0; i < 768; i++)
        ASSERT_EQ(tone[i], 0) << "a white level equal to the black level, entry " << i / 3;

    // The fields run red, green and blue gamma, black, white, saturation, so only green has a
    // usable exponent here.
    ToneParams no_red = {0, 1, -2, 0, 1, 1};
    race_build_tone_curve(&no_red, tone);
    for (int i = 1; i < 256; i++) {
        ASSERT_EQ(tone[3 * i], 0) << "gamma 0 gives no exponent";
        ASSERT_EQ(tone[3 * i + 2], 0) << "nor does a negative one";
        ASSERT_LE(abs(tone[3 * i + 1] - i), 1);
    }

    const int32_t brighter[4] = {10, 0, 0, 0};
    ToneParams p;
    race_grade_params(brighter, &p);
    EXPECT_EQ(p.gamma_green, 2.0f);
    race_build_tone_curve(&p, tone);
    // The exponent is 1 / gamma: 255 x (64 / 255)^(1/2) is about 127.7, so 127 and 128 both pass.
    EXPECT_NEAR(tone[3 * 64 + 1], 127, 1) << "mid tones raised (k = 1/2)";

    /* settings far out of range become floats before any arithmetic */
    const int32_t extreme[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX};
    race_grade_params(extreme, &p);
    // Infinity is accepted; what this rules out is NaN.
    EXPECT_TRUE(isfinite(p.gamma_blue) || isinf(p.gamma_blue));
    race_build_tone_curve(&p, tone);

    // The key holds the settings as four little-endian 32-bit words; the negative ones must come
    // back with their sign.
    uint8_t key[16] = {}, matrix[9], expected_tone[768], expected_matrix[9];
    const int32_t settings[4] = {-3, 2, 5, -4};
    for (int i = 0; i < 4; i++)
        plat_write_u32le(key + 4 * i, (uint32_t)settings[i]);
    ASSERT_EQ(race_decode_grade(key, tone, matrix), 1);
    race_grade_params(settings, &p);
    race_build_tone_curve(&p, expected_tone);
    race_build_saturation_matrix(p.saturation, expected_matrix);
    EXPECT_EQ(p.saturation, 1.5f);
    EXPECT_EQ(memcmp(tone, expected_tone, 768), 0);
    EXPECT_EQ(memcmp(matrix, expected_matrix, 9), 0);
}

TEST(RaceGrade, ScreenTiming)
{
    // These comparisons are exact: 0.016666666f is one float step below 1.0f / 60.0f, and
    // 0.97999996f one step below 0.98f.
    EXPECT_EQ(race_screen_frame_time(nullptr), 0.016666666f);
    int skip = 1;
    // A set flag makes one frame take no time and is cleared by that call, so the next frame is a
    // normal one.
    EXPECT_EQ(race_screen_frame_time(&skip), 0.0f);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(race_screen_frame_time(&skip), 0.016666666f);
    EXPECT_EQ(race_decay_saturation(1.0f), 0.97999996f);
}

namespace {

TelemetryInput at(int32_t lap, float distance, float speed, float throttle = 1.0f, float channel = 0.0f)
{
    TelemetryInput in = {};
    in.lap = lap;
    in.distance = distance;
    in.speed = speed;
    in.throttle = throttle;
    in.gear = 3;
    in.channel4 = channel;
    in.channel5 = -channel;
    return in;
}

// The first two bytes, low byte first, hold speed above three bits of gear: 400 << 3 | 3 is
// 0x0C83, stored as 0x83, 0x0C.
uint16_t word_of(const std::vector<uint8_t> &samples, int i) { return (uint16_t)(samples[8 * i] | samples[8 * i + 1] << 8); }
int16_t channel_of(const std::vector<uint8_t> &samples, int i, int k)
{
    // The cast restores the sign: 0xFFED reads as -19.
    return (int16_t)(samples[8 * i + 4 + 2 * k] | samples[8 * i + 5 + 2 * k] << 8);
}

} // namespace

TEST(RaceTelemetry, IntervalOfTheCourse)
{
    // The spacing is the length over 16383, but at least 0.5.
    EXPECT_EQ(race_telemetry_interval(100.0f), 0.5f);
    EXPECT_EQ(race_telemetry_interval(16383000.0f), 1000.0f);
    EXPECT_EQ(race_telemetry_value_at(0, 2, 0, 10, 1), 5.0f);
    EXPECT_EQ(race_telemetry_bin_area(0, 2, 0, 10, 1, 2), 7.5f) << "the clipped segment";
    EXPECT_EQ(race_telemetry_bin_area(0, 2, 0, 10, 3, 4), 0.0f);
}

TEST(RaceTelemetry, BinsAveragesAndCaps)
{
    std::vector<uint8_t> samples(RACE_TELEMETRY_SAMPLES * 8);
    TelemetryRecorder r;
    race_telemetry_init(&r, samples.data(), 1.0f, 1000.0f);
    TelemetryInput still = at(1, 0.0f, 10.0f, 1.0f, 0.0f);
    for (int i = 0; i < 3; i++)
        race_telemetry_record(&r, &still);
    EXPECT_EQ(r.count, 0u) << "a car standing still adds nothing";
    TelemetryInput moved = at(1, 2.5f, 10.0f, 1.0f, 25.0f);
    race_telemetry_record(&r, &moved);
    ASSERT_EQ(r.count, 2u) << "a step across two bins";
    EXPECT_EQ(word_of(samples, 0), 400 << 3 | 3);
    EXPECT_EQ(word_of(samples, 1), 400 << 3 | 3);
    EXPECT_EQ(samples[2], 255);
    EXPECT_EQ(samples[3], 0);
    /* 25 x (1 / 2.5) on the console's unit is just below 10, truncated */
    EXPECT_EQ(channel_of(samples, 0, 0), 9);
    // At the second bin's end, 25 x (2 / 2.5) is just below 20. The mirrored channel gives -19,
    // not -20, so truncation is towards zero.
    EXPECT_EQ(channel_of(samples, 1, 0), 19);
    EXPECT_EQ(channel_of(samples, 1, 1), -19);
    EXPECT_EQ(r.previous_position, 2.5f);

    TelemetryInput fast = at(2, 0.0f, 300.0f);
    race_telemetry_record(&r, &fast); /* lap 2 at 0: 1,000 m */
    ASSERT_EQ(r.count, 1000u);
    EXPECT_LT(word_of(samples, 5) >> 3, 8191);
    // 10 is stored as 400, so 300 would need 12000, more than 13 bits hold; max_speed keeps the
    // uncapped value.
    EXPECT_EQ(word_of(samples, 999) >> 3, 8191) << "speed capped";
    EXPECT_EQ(r.max_speed, 300.0f);
    EXPECT_EQ(race_telemetry_distance(&r), (float)(r.count - 1));

    LoggerTrace trace;
    race_telemetry_trace(&r, &trace);
    EXPECT_EQ(trace.sample_count, r.count);
    EXPECT_EQ(trace.lap_length, 1000.0f);
    EXPECT_EQ(trace.spacing, 1.0f);
    EXPECT_EQ(trace.max_speed, 300.0f);
    EXPECT_EQ(trace.samples, samples.data());
}

TEST(RaceTelemetry, TheLastSampleEndsTheRecording)
{
    std::vector<uint8_t> samples(RACE_TELEMETRY_SAMPLES * 8);
    TelemetryRecorder r;
    race_telemetry_init(&r, samples.data(), 0.5f, 100000.0f);
    TelemetryInput first = at(1, 0.0f, 5.0f), far = at(1, 9000.0f, 5.0f), further = at(1, 9500.0f, 5.0f);
    race_telemetry_record(&r, &first);
    // 9000 / 0.5 would be 18000 samples, so this one step fills the buffer.
    race_telemetry_record(&r, &far);
    EXPECT_EQ(r.count, (uint32_t)RACE_TELEMETRY_SAMPLES);
    EXPECT_EQ(race_telemetry_distance(&r), 16383 * 0.5f);
    race_telemetry_record(&r, &further);
    EXPECT_EQ(r.count, (uint32_t)RACE_TELEMETRY_SAMPLES);
}
