/*
 * race_grade.cpp: the race screens' colour grading as the console builds
 * it: the settings to tone parameters, the tone curve through the game's
 * own polynomial logarithm and series exponential (evaluated in its
 * order, in single precision under round toward zero), and the
 * saturation matrix; and the screens' two timing functions.
 */
#include "race/lifted/race_pictures.h"

#include "platform/host/host.h"

#include <math.h>

#include <bit>

namespace {

const float kLn2 = 0.6931471f;
const float kFrame = 0.016666666f;

// Splits u into 2^n * m with m from 1 up to 2, then adds n * ln 2 to a rational approximation of
// ln m. At m = 1 the numerator cancels to 0, so u = 1 gives 0 and u = 0.5 gives -0.6931471. The
// sign bit is ignored; u = 0 gives about -88, not minus infinity.
float game_log(float u)
{
    uint32_t bits = std::bit_cast<uint32_t>(u);
    int32_t n = (int32_t)((bits >> 23) & 0xFF) - 127;
    float m = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u);
    float m2 = m * m, m3 = m2 * m, m4 = m2 * m2, m5 = m3 * m2;
    float numerator = ((((-137.0f - 1625.0f * m) - 2000.0f * m2) + 2000.0f * m3) + 1625.0f * m4) + 137.0f * m5;
    float denominator = ((((750.0f * m + 30.0f) + 3000.0f * m2) + 3000.0f * m3) + 750.0f * m4) + 30.0f * m5;
    return (float)n * kLn2 + (1.0f / denominator) * numerator;
}

// Writes v as q * ln 2 + r and multiplies 2^q by the series for e^r. For v = -1, q is -1 and r
// about -0.307, so 0.5 * 0.736 gives 0.368.
float game_exp(float v)
{
    float t = v * 1.442695f;
    /* an infinite or undefined exponent has no power of two */
    if (!isfinite(t))
        return 0.0f;
    if (t <= -2147483648.0f)
        return 0.0f;
    if (t >= 2147483648.0f)
        return 3.4028235e38f;
    // The range tests above must come first, because the cast is undefined for values that do not
    // fit an int32.
    int32_t q = (int32_t)t;
    if (q + 127 < 0)
        return 0.0f;
    if (q + 127 >= 256)
        return 3.4028235e38f;
    float r = v - (float)q * kLn2;
    float r2 = r * r, r3 = r2 * r, r4 = r2 * r2, r5 = r3 * r2, r6 = r3 * r3, r7 = r4 * r3, r8 = r4 * r4;
    // The order of the additions, with the 1 added last, decides the final bits; regrouping them
    // can change the curve.
    float s = ((((((r2 * 0.5f + r) + 0.16666666f * r3) + 0.041666664f * r4) + 0.008333333f * r5) +
                0.0013888888f * r6) +
               0.00019841269f * r7) +
              0.000024801586f * r8;
    return std::bit_cast<float>((uint32_t)(q + 127) << 23) * (s + 1.0f);
}

uint8_t to_byte(float y)
{
    float scaled = fminf(fmaxf(y * 255.0f, 0.0f), 255.0f);
    return (uint8_t)(int32_t)scaled;
}

} // namespace

// Settings of 0 are neutral: all gammas, white and saturation become 1. A fourth setting of 5
// gives 6500 kelvin and f = 0.1, so red is scaled by 0.9 and blue by 1.1.
void race_grade_params(const int32_t settings[4], ToneParams *out)
{
    RaceRoundTowardZero rz;
    float e = (float)settings[0], w = (float)settings[1], s = (float)settings[2], t = (float)settings[3];
    float kelvin = t * 2000.0f / 10.0f + 5500.0f;
    float white_term = w * 3.0f / 5.0f;
    float x = e / 10.0f;
    float a = x == 0.0f ? 1.0f : powf(2.0f, x);
    float f = (kelvin - 5500.0f) * 0.19999999f / 2000.0f;
    out->gamma_red = (1.0f - f) * a;
    out->gamma_green = a;
    out->gamma_blue = (1.0f + f) * a;
    out->black = 0.0f;
    out->white = 1.0f - 0.099999994f * white_term;
    out->saturation = (s + 10.0f) / 10.0f;
}

void race_build_tone_curve(const ToneParams *p, uint8_t out[256 * 3])
{
    RaceRoundTowardZero rz;
    // Equal black and white points would divide by zero; a factor of 0 is used instead.
    float r = p->white == p->black ? 0.0f : 1.0f / (p->white - p->black);
    const float gammas[3] = {p->gamma_red, p->gamma_green, p->gamma_blue};
    float k[3];
    // A gamma of 0 or less makes k infinite. The exponent is then not finite, and game_exp turns
    // it into 0, so that channel stays black.
    for (int c = 0; c < 3; c++)
        k[c] = 1.0f / fmaxf(gammas[c], 0.0f);
    const float step = std::bit_cast<float>(0x3B808080u); /* 1/255 */
    for (int i = 0; i < 256; i++) {
        uint8_t *entry = out + 3 * i;
        entry[0] = entry[1] = entry[2] = 0;
        float x = (float)i * step;
        if (!(x > p->black))
            continue;
        // Inputs at or above the white point clamp to 1, whose logarithm is 0, so they come out as
        // 255.
        float u = fminf((x - p->black) * r, 1.0f);
        float l = game_log(u);
        for (int c = 0; c < 3; c++)
            entry[c] = to_byte(game_exp(k[c] * l));
    }
}

// Blends each row between the identity and its grey weight, with 128 standing for 1. Level 1 gives
// 128 on the diagonal and 0 elsewhere; level 0 fills the three rows with 38, 75 and 14. Levels
// above 1 are clamped, so they add no extra saturation.
void race_build_saturation_matrix(float level, uint8_t out[9])
{
    RaceRoundTowardZero rz;
    float l = fminf(fmaxf(level, -1.0f), 1.0f);
    float b = 128.0f * l;
    float g = fmaxf(128.0f - b, 0.0f);
    const float weights[3] = {0.29999998f, 0.59f, 0.11f};
    for (int i = 0; i < 3; i++) {
        float e = g * weights[i];
        for (int j = 0; j < 3; j++) {
            float v = fminf(fmaxf((j == i ? b : 0.0f) + e, 0.0f), 255.0f);
            out[3 * i + j] = (uint8_t)(int32_t)v;
        }
    }
}

float race_decay_saturation(float x)
{
    RaceRoundTowardZero rz;
    return 0.97999996f * x;
}

// A set skip flag makes one frame count as no time and is cleared by that call; later calls return
// 1/60 s again.
float race_screen_frame_time(int *skip)
{
    if (skip && *skip) {
        *skip = 0;
        return 0.0f;
    }
    return kFrame;
}

// The key is four little-endian 32-bit settings, in the order race_grade_params takes them.
int race_decode_grade(const uint8_t key[16], uint8_t tone[256 * 3], uint8_t matrix[9])
{
    int32_t settings[4];
    for (int i = 0; i < 4; i++)
        settings[i] = (int32_t)plat_read_u32le(key + 4 * i);
    ToneParams params;
    race_grade_params(settings, &params);
    race_build_tone_curve(&params, tone);
    race_build_saturation_matrix(params.saturation, matrix);
    return 1;
}
