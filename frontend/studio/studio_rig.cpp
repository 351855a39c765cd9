/*
 * studio_rig.cpp: studio-rig.txt, the camera and car the user placed in
 * the studio, read token by token so that comments and unknown words
 * pass, and written in one step so that a crash mid-write keeps the old
 * file; and the orbit of the camera about its target.
 */
#include "frontend/studio/studio.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The largest rig file read; a longer one is not a rig. */
#define STUDIO_RIG_MAX_BYTES (16u * 1024u * 1024u)

enum { STUDIO_TOKEN_BYTES = 32 };

void studio_rig_default(StudioRig *rig)
{
    static const StudioRig initial = {{9.0671f, 1.4608f, 1.9929f}, {-0.686f, 0.9667f, 3.1414f},
                                      {-0.77f, 0.0f, 0.0733f},     0.0f,
                                      "",                          1};
    *rig = initial;
}

typedef struct StudioTokens {
    const char *p, *end;
    char token[STUDIO_TOKEN_BYTES];
    int held; /* the token was read but not used */
} StudioTokens;

static int studio_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/* The next token of at most 31 characters (a longer word gives several). */
static const char *studio_next_token(StudioTokens *t)
{
    if (t->held) {
        t->held = 0;
        return t->token;
    }
    while (t->p < t->end && studio_space(*t->p))
        t->p++;
    if (t->p >= t->end)
        return nullptr;
    size_t n = 0;
    while (t->p < t->end && !studio_space(*t->p) && n < STUDIO_TOKEN_BYTES - 1)
        t->token[n++] = *t->p++;
    t->token[n] = 0;
    return t->token;
}

/* A finite number filling the whole token; otherwise the token is kept
 * for the next read. */
static int studio_read_float(StudioTokens *t, float *out)
{
    const char *token = studio_next_token(t);
    if (!token)
        return 0;
    char *end = nullptr;
    double v = strtod(token, &end);
    if (end == token || *end || !isfinite(v) || fabs(v) > 3.0e38) {
        t->held = 1;
        return 0;
    }
    *out = (float)v;
    return 1;
}

static int studio_read_floats(StudioTokens *t, float *out, int count)
{
    for (int i = 0; i < count; i++)
        if (!studio_read_float(t, &out[i]))
            return 0;
    return 1;
}

int studio_rig_parse(const char *text, size_t length, StudioRig *rig)
{
    StudioTokens t = {};
    t.p = text;
    t.end = text ? text + length : text;
    int seen = 0; /* bits: camera, target, car, angle, code */
    for (const char *key; (key = studio_next_token(&t));) {
        if (strcmp(key, "camera") == 0) {
            seen |= studio_read_floats(&t, rig->camera, 3) ? 1 : 0;
        } else if (strcmp(key, "target") == 0) {
            seen |= studio_read_floats(&t, rig->target, 3) ? 2 : 0;
        } else if (strcmp(key, "car") == 0) {
            seen |= studio_read_floats(&t, rig->car, 3) ? 4 : 0;
        } else if (strcmp(key, "car_angle") == 0) {
            seen |= studio_read_float(&t, &rig->car_angle) ? 8 : 0;
        } else if (strcmp(key, "car_code") == 0) {
            const char *code = studio_next_token(&t);
            if (code) {
                snprintf(rig->car_code, sizeof rig->car_code, "%s", code);
                seen |= 16;
            }
        } else if (strcmp(key, "camera_lock") == 0) {
            const char *value = studio_next_token(&t);
            char *end = nullptr;
            long lock = value ? strtol(value, &end, 10) : 0;
            if (value && end != value && !*end)
                rig->camera_lock = lock != 0;
            else if (value)
                t.held = 1;
        }
    }
    return seen == 31;
}

int studio_rig_read(const char *path, StudioRig *rig)
{
    if (!path || !path[0])
        return 0;
    FILE *f = plat_fopen(path, "rb");
    if (!f)
        return 0;
    char *text = (char *)malloc(STUDIO_RIG_MAX_BYTES);
    size_t length = text ? fread(text, 1, STUDIO_RIG_MAX_BYTES, f) : 0;
    int too_long = text && length == STUDIO_RIG_MAX_BYTES && fgetc(f) != EOF;
    fclose(f);
    int complete = 0;
    if (text && !too_long)
        complete = studio_rig_parse(text, length, rig);
    free(text);
    return complete;
}

int studio_rig_write(const char *path, const StudioRig *rig)
{
    if (!path || !path[0])
        return 0;
    char text[1024];
    int n = snprintf(text, sizeof text,
                     "# Kivo Engine studio rig - where the captain put the camera and the car.\n"
                     "# camera/target: look-at, scene units. car: offset on the floor. car_angle: radians.\n"
                     "camera %.4f %.4f %.4f\ntarget %.4f %.4f %.4f\ncar %.4f %.4f %.4f\ncar_angle %.4f\n",
                     rig->camera[0], rig->camera[1], rig->camera[2], rig->target[0], rig->target[1], rig->target[2],
                     rig->car[0], rig->car[1], rig->car[2], rig->car_angle);
    if (n < 0 || (size_t)n >= sizeof text)
        return 0;
    /* an empty code would make the next key read as the code */
    if (rig->car_code[0])
        n += snprintf(text + n, sizeof text - (size_t)n, "car_code %s\n", rig->car_code);
    n += snprintf(text + n, sizeof text - (size_t)n, "camera_lock %d\n", rig->camera_lock ? 1 : 0);
    if ((size_t)n >= sizeof text)
        return 0;
    return plat_write_file(path, text, (uint64_t)n);
}

void studio_rig_orbit(float camera[3], const float target[3], float yaw_step, float pitch_step)
{
    float dx = camera[0] - target[0], dy = camera[1] - target[1], dz = camera[2] - target[2];
    float r = sqrtf(dx * dx + dy * dy + dz * dz);
    if (!(r >= 1e-4f))
        return;
    float ca = cosf(yaw_step), sa = sinf(yaw_step);
    float gx = dx * ca - dz * sa, gz = dx * sa + dz * ca;
    float yaw = atan2f(gx, gz);
    float pitch = atan2f(dy, sqrtf(gx * gx + gz * gz)) + pitch_step;
    pitch = pitch < -0.02f ? -0.02f : pitch > 1.55f ? 1.55f : pitch;
    camera[0] = target[0] + sinf(yaw) * cosf(pitch) * r;
    camera[1] = target[1] + sinf(pitch) * r;
    camera[2] = target[2] + cosf(yaw) * cosf(pitch) * r;
}
