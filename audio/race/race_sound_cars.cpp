/*
 * race_sound_cars.cpp: the game's own sound rules of a racing car, once a
 * simulated frame on the race's guest image: where its engine, middle and
 * exhaust sound from and how fast they move against the listener, its
 * engine and road layers, its looping car and surface slots, its one-shot
 * events (road bumps, pops, skids), and its exhaust pops. The levels and
 * tuning are the game's tables in the race image; the caller has set the
 * float unit's toward-zero rounding.
 */
#include <math.h>
#include <string.h>

#include "audio/race/race_sound_local.h"
#include "platform/app/config/app_hooks.h"
#include "sim/car/car_math.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

enum : uint32_t {
    LEVEL_PERCENT_AT = 0x622330,
    LEVEL_PERCENT_ROW = 48,
    TUNING_AT = 0x843630,
    EVENT_TABLE_AT = 0x621418,
    EVENT_THRESHOLD_AT = 0x6213E4,
    WHEEL_RECORD = 236,
    RACE_BLEND_STEP = 52216,
    PAN_OFFSET = 64,
};

/* The speed of sound in metres per 1/60 s. */
const float kSoundSpeed = 5.524166f;

// The table holds signed 16-bit hundredths, 24 to each 48-byte row, so a stored 80 comes back as
// 0.8. mode is the row car_sources picks as d; k must stay below 24 or the read runs into the next
// row.
float pct(int32_t mode, int k)
{
    return (float)guest_read_i16(LEVEL_PERCENT_AT + LEVEL_PERCENT_ROW * (uint32_t)mode + 2u * (uint32_t)k) * 0.01f;
}

float tuning(int i) { return guest_read_f32(TUNING_AT + 4u * (uint32_t)i); }

/* y0 at or below x0, y1 at or above x1, linear between. */
float ramp(float x, float x0, float x1, float y0, float y1)
{
    // Both ends are tested first, so equal x0 and x1 never reach the division. NaN fails both
    // tests and comes out as NaN.
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

float finite_or(float x, float fallback) { return isfinite(x) ? x : fallback; }

void read3(uint32_t a, float out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = guest_read_f32(a + 4u * (uint32_t)i);
}

void to_view(const RaceListenerView *view, const float p[3], float out[3])
{
    // Each row turns p and then adds column 3, which race_listener_view_build fills so that the
    // listener's own position lands on the origin.
    for (int r = 0; r < 3; r++)
        out[r] = view->m[r][0] * p[0] + view->m[r][1] * p[1] + view->m[r][2] * p[2] + view->m[r][3];
}

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* The car's sound point: its two poses blended by b. */
void car_point(uint32_t car, float b, float out[3])
{
    // b may go past 1: car_sources passes b plus the blend step, and the point then runs on along
    // the same line.
    float a[3], c[3];
    read3(car + 2184, a);
    read3(car + 2212, c);
    for (int i = 0; i < 3; i++)
        out[i] = (1 - b) * a[i] + b * c[i];
}

// This order is shared by source, by f and gain in car_mix, and by the source number in the
// guest's event table. The mix's distance pairs do not follow it: engine 0 and 1, exhaust 2 and 3,
// middle 4 and 5.
enum { SRC_ENGINE, SRC_MIDDLE, SRC_EXHAUST };

// One car's results for one frame, filled by car_sources and read by car_mix. What must last
// between frames, the gliding levels and the channel signs, is kept in RaceCarLayerState.
typedef struct CarSoundSource {
    float source[3][3]; /* view space */
    float v;            /* relative-speed factor */
    float engine_volume, exhaust_volume;
    uint32_t engine_speed;
    float road_level;
    uint32_t road_speed;
    float slot_level[RACE_CAR_OWN_SLOTS], slot_pitch[RACE_CAR_OWN_SLOTS];
    float wheel[RACE_WHEELS][3];
    float wheel_level[RACE_WHEELS][RACE_SURFACE_SLOTS], wheel_pitch[RACE_WHEELS][RACE_SURFACE_SLOTS];
    float event[RACE_EVENT_KINDS];
} CarSoundSource;

int driven(uint32_t car) { return guest_read_u8(car + 1349) == 0; }

/* The tyre squeal of wheel i: level and pitch. */
void tyre_squeal(uint32_t car, uint32_t spec, uint32_t row, int i, float *level, float *pitch)
{
    *level = 0;
    *pitch = 0;
    if (!driven(car))
        return;
    *pitch = tuning(17);
    uint32_t wheel = car + 428 + WHEEL_RECORD * (uint32_t)i;
    uint8_t kind = guest_read_u8(wheel + 65);
    if (guest_read_u8(wheel + 107) == 0 || !(kind <= 1 || (kind >= 7 && kind <= 12)))
        return;
    uint32_t t = (uint32_t)i < guest_read_u8(row + 1) ? guest_read_u8(row + 20 + (uint32_t)i) : 0;
    float h = guest_read_f32(spec + 724 + 4 * t);
    float l = ramp(h, 0.135f, 0.355f, tuning(12), tuning(13));
    float m = fabsf(guest_read_f32(car + 388 + WHEEL_RECORD * (uint32_t)i));
    // The level grows with the square of the wheel value: 50 gives a factor of 0.25 and 100 gives
    // 1, until tuning 19 caps it.
    float q = m / 100;
    *level = fminf(tuning(19), q * q * tuning(14) * l);
    *pitch = ramp(m, tuning(15), tuning(16), tuning(17), tuning(18));
}

/* The pitch the engine state takes of the two engine speeds: the game's
 * per-kind choice, every kind on their mean. */
float engine_kind_speed(uint32_t car, uint32_t spec)
{
    uint8_t kind = guest_read_u8(spec + 564);
    if (kind > 10)
        return 0;
    return (guest_read_f32(car + 1588) + guest_read_f32(car + 1584)) * 0.5f;
}

// The first case that fits wins, so their order matters; with none, the level stays 0 and the
// pitch is 1. The results carry neither the relative-speed factor nor the view percentage, which
// car_sources multiplies in.
void engine_state(uint32_t car, uint32_t spec, uint32_t row, float *level, float *pitch)
{
    *level = 0;
    *pitch = 0;
    if (!driven(car))
        return;
    if (guest_read_u8(spec + 564) == 7) {
        *pitch = (fabsf(guest_read_f32(car + 388)) + fabsf(guest_read_f32(car + 624))) * 0.5f * 0.012f + 0.4f;
        *level = 0.25f * guest_read_f32(car + 1568);
    } else if (guest_read_u8(spec + 582) == 3 && guest_read_f32(car + 1424) != 0 && guest_read_f32(car + 1560) != 0) {
        // The layout row names wheel a, and a second lookup by a names its partner b. The average
        // is taken before the sign is dropped, so 100 and -100 cancel to a pitch of 0.3, while 100
        // and 100 give 1.5.
        uint32_t a = guest_read_u8(row + 12 + guest_read_u8(spec + 567));
        uint32_t b = guest_read_u8(row + 36 + a);
        float e = (guest_read_f32(car + 388 + WHEEL_RECORD * a) + guest_read_f32(car + 388 + WHEEL_RECORD * b)) * 0.5f;
        *pitch = 0.012f * fabsf(e) + 0.3f;
        *level = (guest_read_f32(car + 456 + WHEEL_RECORD * a) + guest_read_f32(car + 456 + WHEEL_RECORD * b)) * 0.2f;
    } else if (guest_read_u8(spec + 4305) != 0 && guest_read_u8(car + 1574) != 0) {
        // The divisor at 632 is entry 1 of the table at 628. With entry 1 selected and the value
        // at 1568 at or beyond tuning 22, r is 1 and the level is tuning 21; at 0 the level is
        // tuning 20.
        float k20 = tuning(20), k21 = tuning(21), k22 = tuning(22);
        float r = fminf(k22, fabsf(guest_read_f32(car + 1568))) *
                  guest_read_f32(spec + 628 + 4u * guest_read_u8(car + 1572)) / (guest_read_f32(spec + 632) * k22);
        *level = (k21 - k20) * fabsf(r) + k20;
        *pitch = fabsf(engine_kind_speed(car, spec)) * tuning(23) + tuning(24);
    } else {
        *pitch = 1;
    }
}

void wheel_slots(CarSoundSource *src, uint32_t car, uint32_t spec, uint32_t row, int i, int32_t d, float b,
                 const RaceListenerView *view)
{
    uint32_t w = guest_read_u8(row + 76 + (uint32_t)i);
    float p[3] = {(1 - b) * guest_read_f32(car + 1976 + 52 * w) + b * guest_read_f32(car + 2384 + 12 * w),
                  (1 - b) * guest_read_f32(car + 496 + WHEEL_RECORD * w) + b * guest_read_f32(car + 2388 + 12 * w),
                  (1 - b) * guest_read_f32(car + 1984 + 52 * w) + b * guest_read_f32(car + 2392 + 12 * w)};
    to_view(view, p, src->wheel[i]);
    float v = src->v;
    // Slots start silent, so a surface the wheel has left gets level 0. In car_mix slots 0 to 2
    // then stop at once, while slots 3 and up fade through race_slew, in about four frames from
    // 0.2.
    for (int k = 0; k < RACE_SURFACE_SLOTS; k++) {
        src->wheel_level[i][k] = 0;
        src->wheel_pitch[i][k] = v;
    }
    uint32_t wheel = car + 428 + WHEEL_RECORD * (uint32_t)i;
    uint8_t y = guest_read_u8(wheel + 65);
    float z = guest_read_f32(wheel + 108);
    float pitch = guest_read_f32(wheel + 112) * v;
    auto set = [&](int slot, float level) {
        src->wheel_level[i][slot] = level;
        src->wheel_pitch[i][slot] = pitch;
    };
    // The slot numbers index kSurfaceEffects, so the two must change together. Kinds 15 to 19 and
    // 23 upwards match no case and leave the wheel silent.
    switch (y) {
    case 0: case 7: case 8: case 9: case 12: {
        set(0, pct(d, 11) * z);
        float squeal, squeal_pitch;
        tyre_squeal(car, spec, row, i, &squeal, &squeal_pitch);
        src->wheel_level[i][1] = pct(d, 9) * squeal;
        src->wheel_pitch[i][1] = squeal_pitch * v;
        break;
    }
    case 6: case 20: case 22: set(2, pct(d, 10) * z); break;
    case 1: case 21: set(7, pct(d, 6) * z); break;
    case 2: case 3: case 4: set(4, pct(d, 13) * z); break;
    case 5: set(3, pct(d, 14) * z); break;
    case 10: set(8, pct(d, 6) * z); break;
    case 11: set(9, pct(d, 6) * z); break;
    case 13: set(5, pct(d, 14) * z); break;
    case 14: set(6, pct(d, 14) * z); break;
    default: break;
    }
}

/* The car's sources; 1 when its layers start afresh. */
int car_sources(CarSoundSource *src, RaceCarLayerState *state, uint32_t record, const RaceListenerView *view,
                int listener, uint32_t random_bits)
{
    memset(src, 0, sizeof *src);
    int reset = 0;
    // The memset also clears state->reset, so a requested restart acts once. While the view has no
    // previous position, the restart repeats each frame. The returned 1 makes the caller stop the
    // car's voices before mixing.
    if (!view->previous_valid || state->reset) {
        reset = 1;
        memset(state, 0, sizeof *state);
    }
    uint32_t car = guest_read_u32(record + GUEST_ENTRY_CAR);
    uint32_t spec = guest_read_u32(car + 16);
    uint32_t race = guest_read_u32(car + 4);
    uint32_t row = GUEST_WHEEL_LAYOUTS + GUEST_WHEEL_LAYOUT_SIZE * guest_read_u8(spec + 48);
    float b = guest_read_f32(car + 1364);
    float world[3], point[3];
    car_point(car, b, world);
    to_view(view, world, point);

    src->v = 1;
    if (view->previous_valid) {
        float dir[3] = {world[0] - view->position[0], world[1] - view->position[1], world[2] - view->position[2]};
        float len = sqrtf(dot3(dir, dir));
        if (len > 0)
            for (int i = 0; i < 3; i++)
                dir[i] /= len;
        float earlier[3];
        car_point(car, b + guest_read_f32(race + RACE_BLEND_STEP), earlier);
        float moved[3], point_moved[3];
        for (int i = 0; i < 3; i++) {
            moved[i] = view->position[i] - view->previous[i];
            point_moved[i] = world[i] - earlier[i];
        }
        // dir points from the listener to the car, so a car moving away enlarges the divisor: with
        // a still listener, 0.5 m in the frame gives 5.524 / 6.024, about 0.917. A zero divisor
        // gives no finite result and falls back to 1.
        src->v = finite_or((kSoundSpeed + dot3(moved, dir)) / (kSoundSpeed + dot3(point_moved, dir)), 1);
    }
    float v = src->v;

    // The row of the percentage table. View kinds 0 and 1 use row 0 for the listener's own car and
    // row 1 for others, kind 2 uses rows 2 and 3 likewise, and the rest share row 4.
    int32_t d = view->kind <= 1 ? (listener ? 0 : 1) : view->kind == 2 ? (listener ? 2 : 3) : 4;
    int32_t engine_index = (int32_t)guest_read_u8(spec + 4306) - 1;
    if (engine_index == 3)
        engine_index = 0;
    if (engine_index < 0 || engine_index > 2)
        engine_index = 0;
    if (d == 0) {
        // In row 0 the sources sit at fixed depths straight ahead or behind along z, wherever the
        // car is. The sign matters as well as the distance, because race_attenuate gives the two
        // channels equal signs for negative z and opposite signs otherwise.
        static const float depth[3] = {-1.25f, -0.01f, 1.25f};
        src->source[SRC_ENGINE][2] = depth[engine_index];
        src->source[SRC_MIDDLE][2] = depth[1];
        src->source[SRC_EXHAUST][2] = depth[2];
    } else {
        for (int k = 0; k < 3; k++)
            memcpy(src->source[k], point, sizeof point);
    }

    src->engine_volume = guest_read_u8(car + 1800) * pct(d, 0) / 64;
    src->engine_speed = guest_read_u16(car + 1534);
    src->exhaust_volume = guest_read_u8(car + 1801) * pct(d, 1) / 64;
    src->slot_level[0] = guest_read_u8(car + 1802) * pct(d, 2) / 128;
    src->slot_pitch[0] = guest_read_u16(car + 1532) / 6144.0f;
    engine_state(car, spec, row, &src->slot_level[1], &src->slot_pitch[1]);
    src->slot_level[1] *= pct(d, 4);
    src->slot_pitch[1] *= v;
    if (driven(car)) {
        float s = guest_read_f32(car + 1600), drag = guest_read_f32(spec + 4196);
        src->slot_level[2] = fminf(tuning(11), drag * tuning(6) * s * s * (1 - guest_read_f32(car + 1700))) * pct(d, 7);
        src->slot_pitch[2] = v * ramp(fabsf(s), tuning(7), tuning(8), tuning(9), tuning(10));
        src->road_level = fminf(tuning(5), drag * tuning(0) * s * s * (1 - guest_read_f32(car + 1696))) * pct(d, 8);
        float e = ramp(fabsf(s), tuning(1), tuning(2), tuning(3), tuning(4));
        // Converting a NaN, negative or too large float to an unsigned integer is undefined, so
        // those give 0. The limit is the largest float below 2^32.
        src->road_speed = isfinite(e) && e > 0 && e < 4294967040.0f ? (uint32_t)e : 0;
    }
    src->slot_pitch[3] = v;
    src->slot_level[4] = d == 0 && guest_read_f32(car + 1504) != 0 ? 1.0f : 0.0f;
    src->slot_pitch[4] = 1;

    // race_sound_cars_frame sets this flag earlier in the same frame. It is cleared before the
    // driver word is tested, so a pop held back by that word is dropped, not played later.
    if (guest_read_i32(record + GUEST_ENTRY_POP_FLAG) != 0) {
        guest_write_i32(record + GUEST_ENTRY_POP_FLAG, 0);
        if (guest_read_u32(record + GUEST_ENTRY_DRIVER_WORD) != 1)
            src->event[(random_bits & 1) ? 9 : 8] = 3.0f;
    }
    if (d == 0) {
        float slip_max = 0;
        for (int i = 0; i < RACE_WHEELS; i++) {
            uint32_t wheel = car + 428 + WHEEL_RECORD * (uint32_t)i;
            float slip = -guest_read_f32(wheel + 144);
            // Slip below 0.5 counts as none, and the largest wheel decides, not the sum: 0.4, 0.7
            // and 0.6 give 0.7, which at 100 percent makes event 7 equal to 1.75.
            slip = slip < 0.5f ? 0 : fminf(slip, 1);
            uint8_t kind = guest_read_u8(wheel + 65);
            static const uint32_t kQuiet = 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 6 | 1u << 10 | 1u << 11 |
                                           1u << 13 | 1u << 14;
            // The test for 32 must come first, as shifting a 32-bit value by 32 or more is
            // undefined.
            if ((kind < 32 && (kQuiet >> kind & 1)) || guest_read_u8(wheel + 148) != 2)
                slip = 0;
            slip_max = fmaxf(slip_max, slip);
        }
        src->event[7] = slip_max * pct(d, 15) * 2.5f;
        src->event[10] = guest_read_u8(spec + 50) == 3 ? guest_read_f32(car + 1932) : 0;
    }
    src->event[0] = pct(d, 3) * guest_read_f32(car + 1544);
    if (listener) {
        uint8_t kind = guest_read_u8(car + 1808);
        if (kind <= 2)
            src->event[1 + kind] = tuning(29) * guest_read_f32(car + 1804) * pct(d, 5);
        // Kind 2's value is zeroed once it is read, so the same value does not sound again on the
        // next frame.
        if (kind == 2)
            guest_write_f32(car + 1804, 0);
    }
    // This must follow the calculation of src->v, which scales the wheel pitches.
    for (int i = 0; i < RACE_WHEELS; i++)
        wheel_slots(src, car, spec, row, i, d, b, view);
    return reset;
}

int32_t layer_volume(float x)
{
    x *= 0x3FFF;
    // Negative volumes are normal here, since race_attenuate can flip a channel's sign. The
    // negated test also catches NaN, which becomes 0. A level of 0.5 gives 8191.
    if (!(x > -0x3FFF))
        return isnan(x) ? 0 : -0x3FFF;
    return x > 0x3FFE ? 0x3FFE : (int32_t)x;
}

int32_t pitch_scale(float v)
{
    // 4096 stands for an unchanged pitch and the cap of 16383 for just under four times that. NaN
    // fails the test and gives 0.
    float x = 4096 * v;
    return !(x > 0) ? 0 : x > 0x3FFF ? 0x3FFF : (int32_t)x;
}

void request_slot(RaceSound *s, RaceSlotHandle *handle, const SoundTone *tone, float level, float left, float right,
                  float pitch)
{
    if (level == 0 || !tone) {
        race_voices_release(s->bank, handle);
        return;
    }
    race_voices_request(s->bank, handle, tone, 0, level * left, level * right, pitch, race_level_priority(level),
                        PAN_OFFSET);
}

void car_mix(RaceSound *s, int32_t h, const CarSoundSource *src, int roar)
{
    RaceCarLayerState *state = &s->car_state[h];
    const float *dist = s->mix.distance;
    float master = s->mix.master;
    float f[3][2];
    // race_attenuate also updates the invert flags, so each source keeps its own pair: 0 to 2 here
    // and 3 + w for the wheels. A shared pair would let one source flip another's channels.
    float g = clampf(race_attenuate(src->source[SRC_ENGINE], dist[0], dist[1], state->invert[0], &f[0][0], &f[0][1]) *
                         master, -1, 1);
    float m = clampf(race_attenuate(src->source[SRC_MIDDLE], dist[4], dist[5], state->invert[1], &f[1][0], &f[1][1]) *
                         master, -1, 1);
    float x = clampf(race_attenuate(src->source[SRC_EXHAUST], dist[2], dist[3], state->invert[2], &f[2][0], &f[2][1]) *
                         master, -1, 1);
    int32_t scale = pitch_scale(src->v);
    float level = g * src->engine_volume;
    race_voices_layers(s->bank, &s->layers[h][0], src->engine_speed, layer_volume(level * f[0][0]),
                       layer_volume(level * f[0][1]), scale, race_level_priority(level), 0, s->curve);
    level = g * src->road_level;
    int32_t road_left = layer_volume(level * f[0][0]), road_right = layer_volume(level * f[0][1]), road_scale = scale;
    if (roar) {
        // A speed level of 1 gives a gain of 1.35 and turns a scale of 4096 into 5529. The raise
        // comes after layer_volume, so the road may exceed that function's limit, up to 32767.
        float gain = 1 + 0.35f * app_options_speed_level();
        road_left = (int32_t)fminf(32767, road_left * gain);
        road_right = (int32_t)fminf(32767, road_right * gain);
        road_scale = (int32_t)(road_scale * gain);
    }
    race_voices_layers(s->bank, &s->layers[h][1], src->road_speed, road_left, road_right, road_scale,
                       race_level_priority(level), 0, s->curve);
    level = x * src->exhaust_volume;
    race_voices_layers(s->bank, &s->layers[h][2], src->engine_speed, layer_volume(level * f[2][0]),
                       layer_volume(level * f[2][1]), scale, race_level_priority(level), 0, s->curve);

    RaceSlotHandle *slots = s->car_slots[h];
    for (int k = 0; k < 2; k++)
        request_slot(s, &slots[k], s->slot_tone[k], g * src->slot_level[k], f[0][0], f[0][1], src->slot_pitch[k]);
    for (int k = 2; k < RACE_CAR_OWN_SLOTS; k++) {
        // Unlike slots 0 and 1, these sound from the middle source and glide. The remembered level
        // already includes distance and master volume.
        float *last = &state->car_level[k - 2];
        *last = race_slew(*last, m * src->slot_level[k]);
        request_slot(s, &slots[k], s->slot_tone[k], *last, f[1][0], f[1][1], src->slot_pitch[k]);
    }
    for (int w = 0; w < RACE_WHEELS; w++) {
        float wl, wr;
        float a = clampf(race_attenuate(src->wheel[w], dist[4], dist[5], state->invert[3 + w], &wl, &wr) * master,
                         -1, 1) * master;
        for (int k = 0; k < RACE_SURFACE_SLOTS; k++) {
            RaceSlotHandle *handle = &slots[RACE_CAR_OWN_SLOTS + RACE_SURFACE_SLOTS * w + k];
            const SoundTone *tone = s->slot_tone[RACE_CAR_OWN_SLOTS + RACE_SURFACE_SLOTS * w + k];
            if (!s->mix.surface_on[k]) {
                race_voices_release(s->bank, handle);
                continue;
            }
            float l = src->wheel_level[w][k] * a;
            if (k >= 3) {
                state->wheel_level[w][k] = race_slew(state->wheel_level[w][k], l);
                l = state->wheel_level[w][k];
            }
            request_slot(s, handle, tone, l, wl, wr, src->wheel_pitch[w][k]);
        }
    }
    float threshold = guest_read_f32(EVENT_THRESHOLD_AT);
    const float gain[3] = {g, m, x};
    for (int j = 0; j < RACE_EVENT_KINDS; j++) {
        // The negated test skips NaN as well as events below the threshold.
        if (!(src->event[j] >= threshold))
            continue;
        uint32_t entry = EVENT_TABLE_AT + 8u * (uint32_t)j;
        uint8_t id = guest_read_u8(entry);
        uint32_t source = guest_read_u32(entry + 4);
        if (source > 2)
            source = 0;
        float level = src->event[j] * gain[source];
        if (level == 0 || id >= RACE_EFFECT_IDS || !s->effect_tone[id])
            continue;
        // The handle is dropped after the request, so nothing here changes or releases the event
        // once it has started.
        RaceSlotHandle fresh;
        race_slot_handle_clear(&fresh);
        race_voices_request(s->bank, &fresh, s->effect_tone[id], 1, level * f[source][0], level * f[source][1], 1,
                            race_level_priority(level), PAN_OFFSET);
    }
}

} // namespace

void race_listener_view_build(RaceListenerView *view, const float position[3], const float axes[3][3],
                              int32_t camera_kind, const float previous[3], int previous_valid)
{
    // The view is zeroed before the inputs are read, so position, axes and previous must not point
    // into it.
    memset(view, 0, sizeof *view);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++)
            view->m[r][c] = axes[r][c];
        view->m[r][3] = -dot3(axes[r], position);
    }
    view->m[3][3] = 1;
    memcpy(view->position, position, sizeof view->position);
    if (previous && previous_valid) {
        memcpy(view->previous, previous, sizeof view->previous);
        view->previous_valid = 1;
    }
    // Camera kinds 0 and 6 become view kinds 0 and 1, which share table rows in car_sources; kind
    // 1 becomes 2.
    view->kind = camera_kind == 0 ? 0 : camera_kind == 1 ? 2 : camera_kind == 6 ? 1 : 3;
}

float race_attenuate(const float p[3], float roll_off, float reference, uint8_t invert[2], float *left,
                     float *right)
{
    float x = p[0], z = p[2];
    float g = sqrtf(z * z + x * x);
    // Height is ignored. A source nearer than 0.25 is pushed towards negative z by the shortfall,
    // so one at the origin counts as 0.25 away. One at x = 0, z = 0.125 still ends at distance 0,
    // and the finite test below then centres it.
    if (g < 0.25f) {
        float t = z - 0.25f + g;
        g = sqrtf(t * t + x * x);
    }
    // x / g from -1 to 1 becomes an angle from 0 to a quarter turn. At x = 0 both channels get
    // about 0.707; fully to positive x, left is 0 and right is 1.
    float angle = clampf((x / g + 1) * 0.7853981f, 0, 1.5707963f);
    if (!isfinite(angle))
        angle = 0.7853981f;
    *left = sim_math_cos(angle);
    *right = sim_math_sin(angle);
    // Negative z gives both channels the same sign, other z opposite signs. The flag of the louder
    // channel, right for x >= 0, is kept and the other one follows, so crossing z = 0 flips the
    // quieter side. The flags must therefore persist between calls.
    if (z / g < 0) {
        uint8_t same = x >= 0 ? invert[1] : invert[0];
        invert[0] = invert[1] = same;
    } else if (x >= 0) {
        invert[0] = !invert[1];
    } else {
        invert[1] = !invert[0];
    }
    if (invert[0])
        *left = -*left;
    if (invert[1])
        *right = -*right;
    // Full level up to the reference distance, then falling: reference 2, roll-off 0.5 and
    // distance 6 give 1 / (4 * 0.5 + 1), a third.
    float a = 1 / (fmaxf(0, g - reference) * roll_off + 1);
    return finite_or(a, 0);
}

int32_t race_level_priority(float level)
{
    float a = fabsf(level);
    // Levels of 1 and above take the top value directly, because the product would not fit an
    // int32_t. NaN gets the lowest priority, 0.
    if (!(a < 1))
        return isnan(a) ? 0 : 0x7FFFFFFE;
    return (int32_t)(2147483520.0f * a);
}

float race_slew(float last, float level)
{
    if (level > last)
        return fmaxf(last + 0.025f, level);
    // A falling level drops by at most 0.05 a call: from 0.5 towards 0 the first result is 0.45.
    return fmaxf(last - 0.05f, level);
}

void race_pops_reset(RacePopGenerator *pops)
{
    memset(pops, 0, sizeof *pops);
    // The fixed seed makes the pops repeat the same random sequence after each reset.
    pops->random = 0x54321098u;
}

/* The next float in [0, 1): the state times 17 plus 17, halves swapped. */
static float pop_random(RacePopGenerator *pops)
{
    uint32_t x = pops->random * 17u + 17u;
    pops->random = x << 16 | x >> 16;
    // The upper 24 bits fit a float exactly, so the result cannot round up to 1.
    return (float)(pops->random >> 8) / 16777216.0f;
}

void race_pops_step(RacePopGenerator *pops, float trigger, float dt)
{
    int fire = 0;
    // A pop can start only as the trigger rises past 0.1, and then by chance: a trigger of 0.3
    // fires about three times in ten. edge blocks another try until the trigger has fallen to 0.1
    // or below.
    if (trigger > 0.1f && !pops->edge) {
        pops->edge = 1;
        fire = pop_random(pops) <= trigger;
    } else {
        pops->edge = trigger > 0.1f;
    }
    for (int i = 0; i < 4; i++) {
        RacePopPuff *p = &pops->puffs[i];
        if (p->active) {
            p->progress += p->rate * dt;
            if (p->progress > 1) {
                p->progress = 0;
                p->active = 0;
            }
        } else if (fire) {
            float r1 = pop_random(pops), r2 = pop_random(pops), r3 = pop_random(pops), r4 = pop_random(pops);
            p->rate = 1 / (0.1f * r1 + 0.1f);
            // The rate makes a puff last 0.1 to 0.2 s. Its progress starts below 0 to delay it by
            // 0.01 to 0.03 s: at a rate of 10 and a delay of 0.01 s it starts at -0.1.
            p->progress = -(0.02f * r2 + 0.01f) * p->rate;
            p->angle = 360 * r3;
            p->level = 0.4f * r4 + 0.8f;
            p->active = 1;
            pops->fired = 1;
        }
    }
}

int race_pops_fired(RacePopGenerator *pops)
{
    // Reading clears the flag, so one firing is reported once.
    int fired = pops->fired;
    pops->fired = 0;
    return fired;
}

void race_sound_cars_frame(RaceSound *s, RaceSession *session, const RaceListenerView *view1)
{
    uint32_t context = guest_read_u32(race_session_guest_race(session));
    uint32_t list = guest_read_u32(context + GUEST_CONTEXT_CAR_LIST);
    uint32_t entries = guest_read_u32(list + GUEST_CAR_LIST_ENTRIES);
    int roar = app_options_speed_road_roar() != 0;
    RaceListenerView view2;
    // A camera cut withholds the previous position, so the jump is not taken for speed;
    // car_sources then uses a factor of 1 and restarts the layers.
    if (s->second_listener)
        race_listener_view_build(&view2, s->view2.position, s->view2.axes, s->view2.kind, s->view2.previous,
                                 s->view2.previous_valid && !s->view2.cut);
    for (int32_t h = 0; h < s->car_count; h++) {
        uint32_t record = guest_read_u32(entries + 4u * (uint32_t)h);
        uint32_t car = race_session_car_address(session, h);
        if (!record || !car)
            continue;
        uint32_t spec = guest_read_u32(car + 16);
        float trigger = guest_read_u8(car + 1732) == 1 ? guest_read_f32(spec + 4316) : 0;
        race_pops_step(&s->pops[h], trigger, 1.0f / 60);
        int fired = race_pops_fired(&s->pops[h]);
        // The pops of an inaudible car still advance, but its flag is written as 0. This must come
        // before car_sources, which consumes the flag.
        guest_write_i32(record + GUEST_ENTRY_POP_FLAG, s->audible[h] ? fired : 0);
        const RaceListenerView *view = view1;
        int listener = h == 0 && s->view1.kind != -1;
        if (h == 1 && s->second_listener) {
            view = &view2;
            listener = s->view2.kind != -1;
        }
        // The lowest bit of this generator simply alternates, so the upper half is passed on for
        // the choice between the two pop events.
        s->car_random = s->car_random * 1103515245u + 12345u;
        CarSoundSource src;
        // On a restart the old voices are stopped first, so that car_mix begins them anew with the
        // cleared state.
        if (car_sources(&src, &s->car_state[h], record, view, listener, s->car_random >> 16)) {
            for (int k = 0; k < 3; k++)
                race_voices_layers_stop(s->bank, &s->layers[h][k]);
            for (int k = 0; k < RACE_CAR_SLOTS; k++)
                race_voices_release(s->bank, &s->car_slots[h][k]);
        }
        car_mix(s, h, &src, roar);
    }
}
