/*
 * gadget_pose.cpp: the gadget kind's fields and the two pieces of rotation
 * maths that the gadget step and the race session's course loader share:
 * the Euler-angle matrix and resting a gadget on a ground plane. Host
 * single precision under round toward zero, whatever mode the caller is
 * in (the mode is saved and restored around each call), with the portable
 * trigonometry, so the results are the same bits on every host.
 */
#include <string.h>

#include <cfenv>

#include "sim/ai/collide/collide.h"

namespace {

struct RoundToZero {
    int saved = std::fegetround();
    RoundToZero() { std::fesetround(FE_TOWARDZERO); }
    ~RoundToZero() { std::fesetround(saved); }
    RoundToZero(const RoundToZero &) = delete;
    RoundToZero &operator=(const RoundToZero &) = delete;
};

float def_float(const GadgetDef *def, int at)
{
    float v;
    memcpy(&v, def->bytes + at, 4);
    return v;
}

float sqrt_host(float v) { return __builtin_sqrtf(v); }

void euler_matrix(float ax, float ay, float az, float m[9])
{
    float sx = kivo_sinf(ax), cx = kivo_cosf(ax);
    float sy = kivo_sinf(ay), cy = kivo_cosf(ay);
    float sz = kivo_sinf(az), cz = kivo_cosf(az);
    m[0] = cz * cy - (sz * sx) * sy;
    m[1] = (cz * sx) * sy + sz * cy;
    m[2] = -(cx * sy);
    m[3] = -(cx * sz);
    m[4] = cz * cx;
    m[5] = sx;
    m[6] = (sz * sx) * cy + cz * sy;
    m[7] = sz * sy - (cz * sx) * cy;
    m[8] = cy * cx;
}

/* Quantised to 1/255: trunc(min(max(v * 255, 0), 255)) / 255; a NaN
 * counts as 0. */
float shade(float v)
{
    float s = v * 255.0f;
    if (!(s > 0.0f))
        s = 0.0f;
    if (s > 255.0f)
        s = 255.0f;
    return (float)(int)s / 255.0f;
}

} // namespace

int16_t gadget_def_model(const GadgetDef *def)
{
    int16_t v;
    memcpy(&v, def->bytes, 2);
    return v;
}
uint8_t gadget_def_flags(const GadgetDef *def) { return def->bytes[2]; }
uint8_t gadget_def_point_count(const GadgetDef *def) { return def->bytes[3]; }
float gadget_def_inertia(const GadgetDef *def, int axis) { return def_float(def, 4 + 4 * axis); }
float gadget_def_point(const GadgetDef *def, int k, int axis) { return def_float(def, 16 + 16 * k + 4 * axis); }
float gadget_def_radius(const GadgetDef *def) { return def_float(def, 144); }
float gadget_def_mass(const GadgetDef *def) { return def_float(def, 148); }

void race_euler_to_matrix(float ax, float ay, float az, float m[9])
{
    RoundToZero mode;
    euler_matrix(ax, ay, az, m);
}

void race_gadget_rest_on_plane(CourseGadget *g, const float n[3], float d, float shade_a, float shade_b)
{
    RoundToZero mode;
    g->shade_a = shade(shade_a);
    g->shade_b = shade(shade_b);
    g->ground[0] = n[0];
    g->ground[1] = n[1];
    g->ground[2] = n[2];
    g->ground[3] = d;
    float len = sqrt_host(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (g->fixed || len == 0.0f)
        return;
    float ux = n[0] / len, uy = n[1] / len, uz = n[2] / len;
    float h = sqrt_host(ux * ux + uz * uz);
    const float *m = g->rot;
    float n2, n3, n4, n5, n8;
    if (h > 0.0f) {
        float B = -ux / h, C = uz / h, D = uy;
        float t00 = (1.0f - C * C) * D + C * C;
        float t02 = ((-C) * B) * D + B * C;
        float t22 = (1.0f - B * B) * D + B * B;
        float hb = h * B, hc = h * C;
        n2 = ((-hb) * m[5] + t00 * m[2]) + t02 * m[8];
        n3 = (D * m[3] + hb * m[0]) + (-hc) * m[6];
        n4 = (D * m[4] + hb * m[1]) + (-hc) * m[7];
        n5 = (D * m[5] + hb * m[2]) + (-hc) * m[8];
        n8 = (hc * m[5] + t02 * m[2]) + t22 * m[8];
    } else {
        n2 = m[2];
        n3 = m[3];
        n4 = m[4];
        n5 = m[5];
        n8 = m[8];
    }
    float c = sqrt_host(1.0f - n5 * n5);
    g->angles[0] = kivo_atan2f(n5, c);
    g->angles[1] = kivo_atan2f(-n2 / c, n8 / c);
    g->angles[2] = kivo_atan2f(-n3 / c, n4 / c);
    euler_matrix(g->angles[0], g->angles[1], g->angles[2], g->rot);
    if (n[1] != 0.0f) {
        const float *r = g->ref_point;
        float px = g->pos[0] + ((m[0] * r[0] + m[1] * r[1]) + m[2] * r[2]);
        float py = g->pos[1] + ((m[3] * r[0] + m[4] * r[1]) + m[5] * r[2]);
        float pz = g->pos[2] + ((m[6] * r[0] + m[7] * r[1]) + m[8] * r[2]);
        g->pos[1] += -((n[2] * pz + n[0] * px) + d) / n[1] - py;
    }
}
