/*
 * modern_model.h: the renderer's modern terms written again in double
 * from their description, for the expected pictures of the tests: the
 * colour transfer and tone curves, the clear sky by single scattering,
 * the cloud noise and the sun's light under the clouds, daylight's baked
 * lighting, haze and a car lamp's light.
 */
#ifndef KIVO_TESTS_RENDER_MODERN_MODEL_H
#define KIVO_TESTS_RENDER_MODERN_MODEL_H

#include <math.h>
#include <stdint.h>

struct V3 {
    double x = 0, y = 0, z = 0;
    V3() = default;
    V3(double a, double b, double c) : x(a), y(b), z(c) {}
    explicit V3(const float v[3]) : x(v[0]), y(v[1]), z(v[2]) {}
    V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(V3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    V3 operator*(double k) const { return {x * k, y * k, z * k}; }
    V3 operator/(V3 o) const { return {x / o.x, y / o.y, z / o.z}; }
};

inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double len(V3 a) { return sqrt(dot(a, a)); }
/* The vector must not have zero length, as nothing guards the division. */
inline V3 unit(V3 a) { return a * (1.0 / len(a)); }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 vexp(V3 a) { return {exp(a.x), exp(a.y), exp(a.z)}; }
inline double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
/* Cubic step from 0 at e0 to 1 at e1, flat outside; the edges must differ. For example, smooth(0,
   0.18, 0.09) has t = 0.5 and gives 0.5. */
inline double smooth(double e0, double e1, double x)
{
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

/* ---- colour ---- */

inline double decode1(double c)
{
    c = clamp01(c);
    return c < 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}
inline double encode1(double c)
{
    /* Unlike decode1, only the lower end is clamped, so inputs above 1 encode to more than 1. */
    c = c < 0 ? 0 : c;
    return c < 0.0031308 ? 12.92 * c : 1.055 * pow(c, 1 / 2.4) - 0.055;
}
inline V3 decode(V3 c) { return {decode1(c.x), decode1(c.y), decode1(c.z)}; }
inline V3 encode(V3 c) { return {encode1(c.x), encode1(c.y), encode1(c.z)}; }
inline double tone1(double c)
{
    c = c < 0 ? 0 : c;
    return clamp01(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14));
}
/* the tone curve, then the display encoding */
inline V3 display(V3 c) { return encode({tone1(c.x), tone1(c.y), tone1(c.z)}); }
/* Inverse of tone1 for y in 0..1: multiplying the curve out gives a*c*c + b*c - 0.14*y = 0, whose
   positive root is taken, 0.56 being 4 * 0.14. At y = 1 the result is about 7.24; tone1 clamps
   everything brighter, so such values can't be recovered. */
inline double untone1(double y)
{
    double a = 2.51 - 2.43 * y, b = 0.03 - 0.59 * y;
    double v = (-b + sqrt(b * b + 0.56 * a * y)) / (2 * a);
    return v < 0 ? 0 : v;
}
inline uint8_t byte_of(double v) { return (uint8_t)floor(clamp01(v) * 255.0 + 0.5); }
inline double luma(V3 c) { return dot(c, {0.2126, 0.7152, 0.0722}); }

/* ---- sky ---- */

/* The clear sky of a ray by single scattering (no night sky). */
inline V3 clear_sky(V3 ray, V3 sun)
{
    const double ground = 6360, top = 6460, pi = 3.14159265358979323846;
    const V3 beta_r(0.005802, 0.013558, 0.0331);
    const double beta_m = 0.003996;
    /* A ray at or below the horizon is lifted slightly, so it climbs from the origin and never
       meets the ground. */
    V3 d = unit({ray.x, ray.y > 0.001 ? ray.y : 0.001, ray.z});
    V3 origin(0, ground + 0.002, 0);
    /* With d of unit length, the exit from the outer sphere solves t*t + 2*b*t + c = 0. The origin
       lies inside, so c is negative and the larger root is positive. */
    double b = dot(origin, d), c = dot(origin, origin) - top * top;
    double t_top = -b + sqrt(b * b - c);
    double ds = t_top / 8, depth_r = 0, depth_m = 0;
    V3 sum_r, sum_m;
    for (int i = 0; i < 8; i++) {
        V3 p = origin + d * ((i + 0.5) * ds);
        double h = len(p) - ground;
        double dr = exp(-h / 8) * ds, dm = exp(-h / 1.2) * ds;
        /* The sample sits mid-step, so only half of its own depth lies between it and the viewer;
           the full step is added afterwards for the next sample. */
        double view_r = depth_r + 0.5 * dr, view_m = depth_m + 0.5 * dm;
        depth_r += dr;
        depth_m += dm;
        double sb = dot(p, sun), sc = dot(p, p) - top * top;
        /* Needs a unit sun vector. There is no separate ground shadow test: sun samples below the
           ground have negative heights, their depth grows exponentially and the transmittance
           falls towards zero. */
        double toward = -sb + sqrt(sb * sb - sc);
        double dss = toward / 4, sun_r = 0, sun_m = 0;
        for (int j = 0; j < 4; j++) {
            double hj = len(p + sun * ((j + 0.5) * dss)) - ground;
            sun_r += exp(-hj / 8) * dss;
            sun_m += exp(-hj / 1.2) * dss;
        }
        V3 tr = vexp(beta_r * -(view_r + sun_r) - V3(1, 1, 1) * (beta_m * (view_m + sun_m) * 1.1));
        sum_r = sum_r + tr * dr;
        sum_m = sum_m + tr * dm;
    }
    double mu = dot(d, sun), g = 0.76;
    double phase_r = 3 * (1 + mu * mu) / (16 * pi);
    double q = 1 + g * g - 2 * g * mu;
    double phase_m = (1 - g * g) / (4 * pi * pow(q > 1e-5 ? q : 1e-5, 1.5));
    V3 sky = (sum_r * beta_r * phase_r + sum_m * (beta_m * phase_m)) * 20.0;
    double height = sun.y > 0.08 ? sun.y : 0.08;
    /* The cosine falls as the angle grows, so the wider angle is the lower edge: full disc within
       0.0042 radians of the sun, none beyond 0.0052. It is added after the factor of 20, which
       doesn't scale it. */
    V3 disc = vexp(beta_r * (-8 / height) - V3(1, 1, 1) * (beta_m * 1.2 / height)) *
              (smooth(cos(0.0052), cos(0.0042), mu) * 4);
    sky = sky + disc;
    return {sky.x > 0 ? sky.x : 0, sky.y > 0 ? sky.y : 0, sky.z > 0 ? sky.z : 0};
}

/* ---- clouds ---- */

inline double cloud_hash(int64_t x, int64_t y, int64_t z)
{
    /* Negative cells wrap to unsigned values, which keeps the arithmetic defined. The low 24 bits
       at the end give a result in 0..1, with 1 excluded. */
    uint32_t h = (uint32_t)x * 1597334677u ^ (uint32_t)y * 3812015801u ^ (uint32_t)z * 2798796415u;
    h ^= h >> 16;
    h *= 2246822519u;
    h ^= h >> 13;
    return (double)(h & 16777215u) / 16777216.0;
}

inline double cloud_noise(V3 p)
{
    /* Floor rather than truncation keeps the lattice continuous below zero: -0.25 falls in cell -1
       with fraction 0.75. */
    double bx = floor(p.x), by = floor(p.y), bz = floor(p.z);
    double f[3] = {p.x - bx, p.y - by, p.z - bz}, w[3];
    for (int k = 0; k < 3; k++)
        w[k] = f[k] * f[k] * (3 - 2 * f[k]);
    int64_t i = (int64_t)bx, j = (int64_t)by, k = (int64_t)bz;
    auto n = [&](int a, int b, int c) { return cloud_hash(i + a, j + b, k + c); };
    auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
    return mix(mix(mix(n(0, 0, 0), n(1, 0, 0), w[0]), mix(n(0, 1, 0), n(1, 1, 0), w[0]), w[1]),
               mix(mix(n(0, 0, 1), n(1, 0, 1), w[0]), mix(n(0, 1, 1), n(1, 1, 1), w[0]), w[1]), w[2]);
}

inline double cloud_density(V3 p, double seconds)
{
    V3 q = (p + V3(7, 0, 1.5) * fmod(seconds, 86400)) * 0.00055;
    double n = 0, weight = 0.5;
    for (int o = 0; o < 4; o++) {
        /* The four weights add up to 0.9375, so n stays below that. */
        n += weight * cloud_noise(q);
        q = q * 2.03 + V3(19.1, 3.7, 9.2);
        weight *= 0.5;
    }
    /* The layer spans heights 1500 to 2200; density is zero at both limits and outside them. */
    double h = (p.y - 1500) / 700;
    return smooth(0.56, 0.72, n) * smooth(0, 0.18, h) * (1 - smooth(0.65, 1, h));
}

/* With the night-sky setting on. */
inline double cloud_sun_reference(V3 p, V3 sun, double seconds)
{
    if (sun.y <= 0)
        return 1;
    /* A single sample stands for the whole layer. It lies at height 1850 unless the sun is lower
       than 0.08: from height 0 with sun.y = 0.04, t is 23125 and the sample is at only 925, under
       the clouds, so the result is 1. */
    double t = (1850 - p.y) / (sun.y > 0.08 ? sun.y : 0.08);
    if (t <= 0)
        return 1;
    return exp(-cloud_density(p + sun * t, seconds) * 2.4 / (sun.y > 0.15 ? sun.y : 0.15));
}

/* ---- daylight ---- */

inline V3 daylight_ambient(V3 n, V3 sky, V3 sun_colour, double contact, double cloud_sun)
{
    /* Half of the sunlight the clouds take away comes back as ambient. The normal scales the sum
       from 0.12 facing down to 1 facing up, and full contact removes 80 percent. */
    return (sky * 0.330863143 + sun_colour * ((1 - cloud_sun) * 0.5)) * ((0.12 + 0.88 * (0.5 + 0.5 * n.y)) * (1 - contact * 0.8));
}

inline V3 reference_irradiance(V3 n, bool authored, V3 sun, V3 sun_colour, V3 sky)
{
    double up = 0.12 + 0.88 * (0.5 + 0.5 * n.y);
    if (authored)
        return sky * (0.330863143 * up) + sun_colour * (dot(n, sun) > 0 ? dot(n, sun) : 0);
    /* This branch ignores the sun and sky passed in. The fixed sun is a unit vector 55 degrees
       above the horizon, and its colour is scaled to a luma of 1. */
    V3 noon(0, 0.819152044, -0.573576436);
    V3 t = vexp(V3(0.0428, 0.1, 0.24414) * (-1 / 0.819152044));
    V3 direct = t * (1 / luma(t));
    V3 noon_sky = V3(0.65, 0.78, 1) * (0.65 + 0.35 * 0.819152044);
    return noon_sky * (0.330863143 * up) + direct * (dot(n, noon) > 0 ? dot(n, noon) : 0);
}

inline V3 haze(V3 colour, V3 haze_colour, V3 ray, double distance, V3 sun)
{
    /* The blend never exceeds 0.55 however far the point is; a distance of 10000 gives about 0.38. */
    double h = (1 - exp(-distance * 0.00012)) * 0.55;
    double s = dot(ray, sun) > 0 ? dot(ray, sun) : 0;
    V3 target = haze_colour * (0.45 + 0.55 * pow(s, 16));
    return colour + (target - colour) * h;
}

/* ---- car lamps ---- */

struct LampModel {
    V3 position, direction, colour;
    /* The cone is the cosine of the outer angle, and a cutoff of zero or less means no upper limit
       to the beam. */
    double range, cone, cutoff;
};

/* The lamp's light on a surface point of normal n (facing the viewer). */
inline V3 lamp_light(const LampModel &l, V3 p, V3 n)
{
    V3 delta = p - l.position;
    double dist = len(delta);
    V3 ray = delta * (1 / (dist > 1e-5 ? dist : 1e-5));
    double cone = smooth(l.cone, 1, dot(ray, l.direction));
    if (l.cutoff > 0) {
        V3 forward = unit(l.direction);
        /* The lamp must not point straight up or down, as the cross product would then have no
           length to normalise. */
        V3 right = unit(cross(V3(0, 1, 0), forward));
        V3 up = cross(forward, right);
        double ahead = dot(ray, forward) > 1e-5 ? dot(ray, forward) : 1e-5;
        double h = dot(ray, right) / ahead, v = dot(ray, up) / ahead;
        /* Heights are slopes relative to the forward axis. The limit rises to the right by the
           tangent of 15 degrees: h = 0.5 lifts it by about 0.134, while the left side stays level. */
        double limit = l.cutoff + (h > 0 ? h : 0) * 0.267949;
        cone *= 1 - smooth(limit - 0.003, limit + 0.003, v);
    }
    double fall = 1 - dist / l.range;
    fall = fall > 0 ? fall : 0;
    double falloff = fall * fall / (1 + dist * dist * 0.06);
    /* The ray runs from the lamp to the surface, so a normal facing the lamp gives a negative dot
       product. */
    double diffuse = -dot(n, ray) > 0 ? -dot(n, ray) : 0;
    return l.colour * (cone * falloff * diffuse);
}

#endif
