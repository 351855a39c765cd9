/*
 * cameras_start.cpp: the start camera: the course's Mot1 camera data
 * parsed into named shots of cubic curves, and a shot evaluated at a
 * time. Everything read is copied; the data may go once opened.
 */
#include "present/cameras/cameras_local.h"

namespace {

// Parses Mot1 data into shots of cubic curves and evaluates a shot at a given time. cam_start_open
// reads the shot table first, then a stream that ties nine channels and a lens to a curve index or
// a constant. These ties are shared by all shots, so the same index picks a different curve in
// each shot. cam_start_eval folds the time into the shot's loop and reads each channel through
// them. cam_start_destroy frees the result and also cleans up a failed open.
enum { SHOTS_MAX = 64, CURVES_MAX = 64, FLOATS_MIN = 2, FLOATS_MAX = 4096, CHANNELS = 9 };

enum { STREAM_CHANNELS = 0x0B, STREAM_LENS = 0x0A };

// Compares against the space left, so a huge offset can't wrap round and pass.
int fits(size_t size, uint64_t offset, uint64_t bytes) { return offset <= size && size - offset >= bytes; }

/* The key data at `at`: N floats after a count and one unread float. */
int read_curve(const uint8_t *data, size_t size, uint32_t at, StartCurve *curve)
{
    if (!fits(size, at, 4))
        return 0;
    uint32_t n = cam_u32(data + at);
    if (n < FLOATS_MIN || n > FLOATS_MAX || !fits(size, (uint64_t)at + 4, ((uint64_t)n + 1) * 4))
        return 0;
    // Keys take four floats, but the last may stop after time and value: n = 2 to 5 gives one key,
    // n = 6 to 9 gives two.
    int32_t count = (int32_t)((n - 2) / 4 + 1);
    curve->keys = (StartKey *)calloc((size_t)count, sizeof(StartKey));
    if (!curve->keys)
        return 0;
    curve->key_count = count;
    /* Float position p (1 ... n) after the count. */
    const uint8_t *floats = data + at + 4;
    for (int32_t k = 0; k < count; k++) {
        uint32_t p = 4 * (uint32_t)k + 1;
        StartKey *key = &curve->keys[k];
        key->time = cam_f32(floats + 4 * p);
        key->value = cam_f32(floats + 4 * (p + 1));
        // A control missing from the last key repeats its value, so nothing is read past the n
        // floats.
        key->out_control = p + 2 <= n ? cam_f32(floats + 4 * (p + 2)) : key->value;
        key->in_control = p + 3 <= n ? cam_f32(floats + 4 * (p + 3)) : key->value;
    }
    return 1;
}

// On failure the shot stays partly filled; cam_start_open then releases it through
// cam_start_destroy.
int read_shot(const uint8_t *data, size_t size, const uint8_t *entry, StartShot *shot)
{
    shot->end = cam_f32(entry + 0);
    shot->loop_start = cam_f32(entry + 4);
    uint32_t name = cam_u32(entry + 16);
    if (name < size) {
        const void *nul = memchr(data + name, 0, size - name);
        size_t length = nul ? (size_t)((const uint8_t *)nul - (data + name)) : 32;
        // A name of 32 bytes or more, or one without an end, is left empty and the shot is still
        // accepted.
        if (length < 32)
            memcpy(shot->name, data + name, length);
    }
    uint32_t count = cam_u32(entry + 20), table = cam_u32(entry + 24);
    if (count > CURVES_MAX || !fits(size, table, (uint64_t)count * 4))
        return 0;
    if (count == 0)
        return 1;
    shot->curves = (StartCurve *)calloc(count, sizeof(StartCurve));
    if (!shot->curves)
        return 0;
    // Set before the curves are read, so a failure halfway still frees the keys already allocated.
    // Curves not yet reached hold null keys.
    shot->curve_count = count;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t header = cam_u32(data + table + 4 * i);
        if (!fits(size, header, 16) || !read_curve(data, size, cam_u32(data + header + 12), &shot->curves[i]))
            return 0;
    }
    return 1;
}

/* One channel's entry: a curve index or a constant. */
int read_channel(const uint8_t *data, size_t size, size_t *at, int masked, int32_t *curve, float *value)
{
    // A set bit means a 2-byte curve index, a clear one a 4-byte constant. Mask 0x0003 gives two
    // indices and seven constants, 32 bytes in all.
    if (masked) {
        if (!fits(size, *at, 2))
            return 0;
        *curve = cam_u16(data + *at);
        *at += 2;
    } else {
        if (!fits(size, *at, 4))
            return 0;
        *value = cam_f32(data + *at);
        *curve = -1;
        *at += 4;
    }
    return 1;
}

int read_stream(const uint8_t *data, size_t size, size_t at, StartCamera *camera)
{
    while (at < size) {
        uint8_t type = data[at];
        if (type == STREAM_CHANNELS) {
            if (!fits(size, at + 1, 2))
                return 0;
            uint16_t mask = cam_u16(data + at + 1);
            at += 3;
            for (int i = 0; i < CHANNELS; i++)
                if (!read_channel(data, size, &at, mask >> i & 1, &camera->channel_curve[i],
                                  &camera->channel_value[i]))
                    return 0;
        } else if (type == STREAM_LENS) {
            if (!fits(size, at + 1, 1))
                return 0;
            uint8_t mask = data[at + 1];
            at += 2;
            if (!read_channel(data, size, &at, mask & 1, &camera->lens_curve, &camera->lens_value))
                return 0;
        } else {
            // Any other type byte ends the stream without an error, as does the end of the data. A
            // repeated entry overrides the earlier one.
            break;
        }
    }
    return 1;
}

// Holds the first value before the first key and the last value after the last key.
float curve_value(const StartCurve *c, float t)
{
    const StartKey *k = c->keys;
    if (t <= k[0].time)
        return k[0].value;
    for (int32_t i = 0; i + 1 < c->key_count; i++) {
        if (t <= k[i + 1].time) {
            // Two keys at the same time give e = 0 and so avoid a division by zero.
            float e = k[i].time < k[i + 1].time ? (t - k[i].time) / (k[i + 1].time - k[i].time) : 0.0f;
            float f = 1.0f - e;
            // A cubic Bezier in value, with e linear in time. Values 0 and 10 with controls 0 and
            // 10 give 3.75 + 1.25 = 5 at e = 0.5.
            return f * 3.0f * f * e * k[i].out_control + f * f * f * k[i].value + f * 3.0f * e * e * k[i].in_control +
                   e * e * e * k[i + 1].value;
        }
    }
    return k[c->key_count - 1].value;
}

float channel(const StartShot *shot, int32_t curve, float constant, float t)
{
    // Indices are not checked while loading, because shots differ in their number of curves. One
    // that this shot lacks falls back to the constant.
    if (curve < 0 || (uint32_t)curve >= shot->curve_count)
        return constant;
    return curve_value(&shot->curves[curve], t);
}

} // namespace

StartCamera *cam_start_open(const uint8_t *data, size_t size)
{
    if (!data || size < 32 || memcmp(data, "Mot1", 4) != 0 || cam_u16(data + 20) == 0)
        return nullptr;
    uint32_t h = cam_u32(data + 16);
    if (!fits(size, h, 16))
        return nullptr;
    uint32_t count = cam_u16(data + h);
    uint32_t table = cam_u32(data + h + 4), stream = cam_u32(data + h + 12);
    if (count == 0 || count > SHOTS_MAX || !fits(size, table, (uint64_t)count * 32) || stream >= size)
        return nullptr;
    StartCamera *camera = (StartCamera *)calloc(1, sizeof *camera);
    if (!camera)
        return nullptr;
    camera->shots = (StartShot *)calloc(count, sizeof(StartShot));
    if (!camera->shots) {
        free(camera);
        return nullptr;
    }
    camera->shot_count = (int32_t)count;
    int ok = 1;
    for (uint32_t i = 0; i < count && ok; i++)
        ok = read_shot(data, size, data + table + 32 * i, &camera->shots[i]);
    // Zeroed memory would read as curve 0, so -1 marks a channel as constant. Channels the stream
    // never sets then give 0, and the lens gives 1.
    for (int i = 0; i < CHANNELS; i++)
        camera->channel_curve[i] = -1;
    camera->lens_curve = -1;
    camera->lens_value = 1.0f;
    if (!ok || !read_stream(data, size, stream, camera)) {
        cam_start_destroy(camera);
        return nullptr;
    }
    return camera;
}

int cam_start_eval(const StartCamera *camera, int32_t shot, float t, float out[9], float *lens)
{
    if (!camera || shot < 0 || shot >= camera->shot_count)
        return 0;
    const StartShot *s = &camera->shots[shot];
    if (t < 0.0f) {
        t = 0.0f;
    } else if (t >= s->end) {
        float loop = s->end - s->loop_start;
        // With end 10 and loop start 4, t = 13 becomes 7 and t = 10 becomes 4. A shot without a
        // positive loop length holds its end.
        t = loop > 0.0f ? fmodf(t - s->loop_start, loop) + s->loop_start : s->end;
    }
    for (int i = 0; i < CHANNELS; i++)
        if (out)
            out[i] = channel(s, camera->channel_curve[i], camera->channel_value[i], t);
    if (lens)
        *lens = channel(s, camera->lens_curve, camera->lens_value, t);
    return 1;
}

void cam_start_destroy(StartCamera *camera)
{
    if (!camera)
        return;
    // Works from the inside out, as the keys are reached through the curves and the curves through
    // the shots.
    for (int32_t i = 0; i < camera->shot_count; i++) {
        StartShot *shot = &camera->shots[i];
        for (uint32_t j = 0; j < shot->curve_count; j++)
            free(shot->curves[j].keys);
        free(shot->curves);
    }
    free(camera->shots);
    free(camera);
}
