/*
 * The CPU reflection fold against the fold written out pixel by pixel as
 * the GPU program computes it (the face search over the drawn faces'
 * axes, the bilinear blend through the normalised texture): byte for byte
 * over face sizes with and without a four-pixel tail and over bases that
 * put map pixels on the faces' edges and corners; and a basis that is not
 * a number, or is zero, reads inside the faces and fills every pixel.
 */
#include "render/view/view_testing.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <limits>
#include <vector>

namespace {

/* The faces in the order the reflections draw them. */
const float FORWARD[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
const float UP[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/* The GPU program's fold of one map, written out. */
std::vector<uint8_t> reference_fold(const std::vector<uint8_t> &faces, int n, const float right[3],
                                    const float up[3], const float forward[3])
{
    std::vector<uint8_t> map((size_t)n * n * 4);
    float half = (float)n / 2.0f;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float mx = (((float)x + 0.5f) / (float)n - 0.5f) * 2.0f;
            float my = -(((float)y + 0.5f) / (float)n - 0.5f) * 2.0f;
            float m2 = mx * mx + my * my;
            if (m2 > 1.0f) {
                float k = 1.0f / sqrtf(m2);
                mx *= k;
                my *= k;
                m2 = 1.0f;
            }
            float nz = sqrtf(1.0f - m2);
            const float r[3] = {2.0f * nz * mx, 2.0f * nz * my, 2.0f * nz * nz - 1.0f};
            float d[3];
            for (int k = 0; k < 3; k++)
                d[k] = r[0] * right[k] + r[1] * up[k] - r[2] * forward[k];
            int best = 0;
            float big = -1.0f;
            for (int i = 0; i < 6; i++)
                if (dot3(d, FORWARD[i]) > big) {
                    big = dot3(d, FORWARD[i]);
                    best = i;
                }
            const float *f = FORWARD[best], *u = UP[best];
            const float rr[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
            float qx = dot3(d, rr) / big, qy = dot3(d, u) / big;
            float top = (float)(n - 1);
            float fx = fminf(fmaxf(half + qx * half - 0.5f, 0.0f), top);
            float fy = fminf(fmaxf(half - qy * half - 0.5f, 0.0f), top);
            int x0 = (int)fx, y0 = (int)fy, x1 = x0 + 1 < n ? x0 + 1 : n - 1, y1 = y0 + 1 < n ? y0 + 1 : n - 1;
            float wx = fx - (float)x0, wy = fy - (float)y0;
            auto texel = [&](int tx, int ty, int k) {
                return (float)faces[(((size_t)best * n + ty) * n + tx) * 4 + k] / 255.0f * 255.0f;
            };
            uint8_t *out = &map[((size_t)y * n + x) * 4];
            for (int k = 0; k < 3; k++) {
                float a = texel(x0, y0, k) * (1.0f - wx) + texel(x1, y0, k) * wx;
                float b = texel(x0, y1, k) * (1.0f - wx) + texel(x1, y1, k) * wx;
                out[k] = (uint8_t)floorf(fminf(fmaxf(a * (1.0f - wy) + b * wy + 0.5f, 0.0f), 255.0f));
            }
            out[3] = 255;
        }
    return map;
}

/* Six faces of noise (a fixed generator), so that any texel or weight
 * off by one shows. */
std::vector<uint8_t> noise_faces(int n)
{
    std::vector<uint8_t> faces((size_t)n * n * 24);
    uint32_t s = 0x9e3779b9u;
    for (uint8_t &b : faces) {
        s = s * 1664525u + 1013904223u;
        b = (uint8_t)(s >> 24);
    }
    return faces;
}

struct Basis {
    const char *name;
    float right[3], up[3], forward[3];
};

} // namespace

TEST(ViewReflectionFold, MatchesThePixelByPixelFold)
{
    const float s = 0.70710678f;
    const Basis bases[] = {
        {"straight ahead", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"looking back", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"looking down", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"turned 45 degrees: the faces' edges", {s, 0, s}, {0, 1, 0}, {-s, 0, s}},
        {"a cube corner ahead", {s, 0, -s}, {-0.40824829f, 0.81649658f, -0.40824829f},
         {0.57735027f, 0.57735027f, 0.57735027f}},
        {"the benchmark's", {1, 0, 0}, {0, 1, 0}, {0.3f, -0.2f, 0.93f}},
        {"tilted and rolled", {0.8f, 0.36f, -0.48f}, {-0.6f, 0.48f, -0.64f}, {0.0f, 0.8f, 0.6f}},
        {"not orthonormal", {1.7f, -0.2f, 0.1f}, {0.3f, 0.9f, -1.1f}, {-0.4f, 0.25f, 2.0f}},
    };
    for (int n : {1, 2, 3, 7, 33, 64}) {
        std::vector<uint8_t> faces = noise_faces(n);
        for (const Basis &b : bases) {
            std::vector<uint8_t> want = reference_fold(faces, n, b.right, b.up, b.forward);
            std::vector<uint8_t> got(want.size(), 0x5a);
            view_fold_reflection(faces.data(), n, b.right, b.up, b.forward, got.data());
            size_t differ = 0, first = 0;
            for (size_t i = 0; i < want.size(); i++)
                if (got[i] != want[i] && !differ++)
                    first = i;
            EXPECT_EQ(differ, 0u) << b.name << ", face " << n << ": first at pixel " << first / 4 << " channel "
                                  << first % 4;
        }
    }
}

TEST(ViewReflectionFold, ABasisThatIsNoNumberReadsInsideTheFaces)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Basis bases[] = {
        {"NaN forward", {1, 0, 0}, {0, 1, 0}, {0, nan, 1}},
        {"NaN right", {nan, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"infinite up", {1, 0, 0}, {0, inf, 0}, {0, 0, 1}},
        {"zero", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    const int n = 7; /* four pixels at a time and a tail of three */
    std::vector<uint8_t> faces = noise_faces(n);
    for (const Basis &b : bases) {
        std::vector<uint8_t> map((size_t)n * n * 4, 0);
        view_fold_reflection(faces.data(), n, b.right, b.up, b.forward, map.data());
        size_t unset = 0;
        for (size_t i = 3; i < map.size(); i += 4)
            unset += map[i] != 255;
        EXPECT_EQ(unset, 0u) << b.name;
    }
}
