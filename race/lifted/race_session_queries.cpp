/*
 * race_session_queries.cpp: what the race flow, display, sound, cameras,
 * drawing and results read of a running race, out of guest memory at the
 * game's offsets.
 *
 * Positions and angles are shown between two steps: the blend of the
 * words the step left with the copies it made before, by the car's blend
 * factor. The queries exist once: both builds read them with the
 * console's float unit, so a native-float race shows the same numbers for
 * the same guest words.
 */
#define SIM_NF 0

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_session_local.h"
#include "sim/ai/course/course.h"
#include "sim/ai/driver/driver.h"
#include "sim/car/car.h"
#include "sim/car/car_params_layout.h"
#include "sim/core/manager/race_manager.h"

namespace {

/* A race image's record of the race object's class, by which a snapshot's
 * race is found: its address less the class word's offset. */
#define SNAPSHOT_SCAN_FIRST 0x110B44u
// The class word is the last word of a race record: a match at 0x110B40 has o = 0x110B44, and the
// record starts GUEST_RACE_SIZE bytes before o. Candidates therefore lie 16 bytes apart.
#define SNAPSHOT_SCAN_STEP 0x10u
// A paint row holds its number as a u32 at byte 4 and a 16-byte colour block at byte 36; 36 + 16 =
// 52, so the block ends exactly at the row's end.
#define PAINT_ROW_SIZE 52
#define PAINT_ROWS_MAX 64
#define PAINT_ROW_NUMBER 4
#define PAINT_ROW_COLOUR 36
#define GEAR_ROW_CHANGEABLE 37
#define GEAR_ROW_MIN 38
#define GEAR_ROW_MAX 39
/* the g meter: metres per second squared to g */
#define G_PER_ACCELERATION 0.102f
/* the speedometer's range steps: 1.1 times the top speed, in steps of
 * 80 km/h */
#define METER_MARGIN 1.1f
// 80 km/h in metres per second, 80 / 3.6, the unit of the top speed it divides.
#define METER_STEP 22.2222f
#define PI_BITS 0x40490FDBu
/* the driving line the course queries follow */
#define RACE_LINE_KIND_RACING 6

// The gate of the car queries: a null session or an index outside 0 ... official_count - 1 gives
// address 0, which the callers take as "no car".
uint32_t official_car(const RaceSession *s, int32_t i)
{
    return s && i >= 0 && i < s->official_count ? guest_race_car(s->race, i) : 0;
}

/* current x f + previous x (1 - f), in the console's order */
float race_session_blend(uint32_t car, uint32_t current, uint32_t previous)
{
    // Weight 1 shows the current word alone and weight 0 the previous one; with weight 0.25,
    // current 10 and previous 6 the result is 2.5 + 4.5 = 7.
    float f = sim_add(0.0f, guest_get(car, CAR_BLEND_WEIGHT));
    float p = sim_mul(guest_read_f32(previous), sim_sub(1.0f, f));
    return sim_add(sim_mul(guest_read_f32(current), f), p);
}

/* The drawing position (the body's reference point) and the ground
 * frame's, blended. */
void body_position(uint32_t car, float out[3])
{
    for (uint32_t a = 0; a < 3; a++)
        out[a] = race_session_blend(car, guest_at(car, CAR_PREV_BODY_REFERENCE, a), guest_at(car, CAR_BODY_REFERENCE, a));
}
void ground_position(uint32_t car, float out[3])
{
    for (uint32_t a = 0; a < 3; a++)
        out[a] =
            race_session_blend(car, guest_at(car, CAR_PREV_GROUND_REFERENCE, a), guest_at(car, CAR_GROUND_REFERENCE, a));
}
// k is the angle's place among the previous copies and must match the field passed as now: 0
// pitch, 1 roll, 2 heading, 3 ground pitch, 4 ground roll. A mismatch would blend two different
// angles.
float blended_angle(uint32_t car, uint32_t k, GuestField<float> now)
{
    return race_session_blend(car, guest_at(car, CAR_PREV_ANGLES, k), car + now.offset);
}

// Turns the signed wheel indicator into a colour in bands that meet: 127 is red (252, 0, 0), 32
// yellow (252, 252, 0), 0 green (0, 252, 0) and -63 blue (0, 0, 252). Below -63 the result is
// black. The factors keep each component within a byte over the int8_t range the caller passes.
RaceTyreColour tyre_colour(int v)
{
    if (v >= 64)
        return {252, (uint8_t)(254 - 2 * v), 0};
    if (v >= 32)
        return {252, (uint8_t)(4 * (95 - v)), 0};
    if (v >= 0)
        return {(uint8_t)(8 * v), 252, 0};
    if (v >= -63)
        return {0, (uint8_t)(4 * v - 4), (uint8_t)(-4 * v)};
    return {0, 0, 0};
}

/* The wheel shown in each tyre slot, by the wheel layout's kind. */
int tyre_slot_wheel(uint8_t kind, int slot)
{
    // Layouts with fewer than four wheels show one wheel in two slots: kind 1 repeats wheel 0 in
    // front, kind 2 repeats wheel 2 at the end, kind 3 shows two wheels twice. A kind above 3
    // falls back to row 0; slot itself is not checked and must be 0 ... 3.
    static const uint8_t wheels[4][4] = {{0, 1, 2, 3}, {0, 0, 1, 2}, {0, 1, 2, 2}, {0, 0, 1, 1}};
    return wheels[kind <= 3 ? kind : 0][slot];
}

void tyre_colours(const RaceSession *s, uint32_t car, int32_t i, int driven, RaceCarStatus *out)
{
    // Cleared before the test, so a car without tyre display reports four black entries.
    memset(out->tyre_colour, 0, sizeof out->tyre_colour);
    // Colours are filled when tyre wear or tyre temperature is on in the race, and then for car 0
    // or a driven car.
    if (!(guest_get(s->race, RACE_WEAR_STAGE) || guest_get(s->race, RACE_TEMP_STAGE)) || !(i == 0 || driven))
        return;
    uint32_t spec = guest_car_spec(car);
    uint8_t kind = guest_read_u8(GUEST_WHEEL_LAYOUTS + GUEST_WHEEL_LAYOUT_SIZE * guest_get(spec, SPEC_LAYOUT_ROW));
    for (int k = 0; k < 4; k++) {
        /* the indicator read as the game does, signed */
        int8_t v = (int8_t)guest_get(guest_car_wheel(car, tyre_slot_wheel(kind, k)), WHEEL_CONDITION_INDICATOR);
        out->tyre_colour[k] = tyre_colour(v);
    }
}

// Goes through the guest's conversion on the float's bits, not a C cast, to keep to the console's
// result.
int32_t float_to_int(float v) { return guest_float_to_int(sim_bits(v)); }

/* The point p - (m^T o), each sum left to right. */
void offset_point(const float p[3], const float m[9], const float o[3], float out[3])
{
    // m is row-major, so m[c], m[3 + c], m[6 + c] walk down column c, which applies the transpose.
    // out may be p, since p[c] is read before out[c] is written, but not o, which is needed for
    // all three sums.
    for (int c = 0; c < 3; c++)
        out[c] = sim_sub(p[c], sim_add(sim_add(sim_mul(m[c], o[0]), sim_mul(m[3 + c], o[1])), sim_mul(m[6 + c], o[2])));
}

// The row-major product n x m. out must be neither n nor m, because their elements are still read
// after the first ones of out are written.
void multiply(const float n[9], const float m[9], float out[9])
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            out[3 * r + c] = sim_add(sim_add(sim_mul(n[3 * r], m[c]), sim_mul(n[3 * r + 1], m[3 + c])),
                                     sim_mul(n[3 * r + 2], m[6 + c]));
}

} // namespace

/* ------------------------------------------------------------------ */
/* Counts and addresses                                                 */

uint32_t race_session_car_address(const RaceSession *s, int32_t i) { return official_car(s, i); }
int32_t race_session_official_count(const RaceSession *s) { return s ? s->official_count : 0; }
uint32_t race_session_entry_address(const RaceSession *s, int32_t i)
{
    // Two limits hold here: the session's own count, and the length of the fixed address table,
    // which must not be indexed past its end.
    return s && i >= 0 && i < s->official_count && i < RACE_OFFICIAL_MAX ? kRaceGuestEntries[i] : 0;
}
int32_t race_session_field_size(const RaceSession *s) { return s ? s->field_size : 0; }
int32_t race_session_phantom_count(const RaceSession *s) { return s ? s->phantom_count : 0; }

// Points into the session's gadget record, which placing a course frees and replaces; fetch it
// again after a course load.
const CourseGadgetList *race_session_gadget_list(const RaceSession *s)
{
    return s && s->gadgets ? &s->gadgets->list : NULL;
}
uint32_t race_session_guest_race(const RaceSession *s) { return s ? s->race : 0; }
uint32_t race_session_frame(const RaceSession *s) { return s ? s->frame : 0; }

int32_t race_session_start_countdown(const RaceSession *s, int32_t car)
{
    // The index is held against the table maximum, not this race's official count, and a session
    // whose race address is still 0 answers 0.
    return s && s->race && car >= 0 && car < RACE_OFFICIAL_MAX ? race_session_countdown_of(s->race, car) : 0;
}

int race_session_player_finished(const RaceSession *s)
{
    return s && guest_get(guest_race_car(s->race, 0), CAR_FINISHED) != 0;
}

// Answers for the two licence classes and the mission class; in other modes it returns 0 and
// leaves a and b as they were. Either pointer may be null.
int race_session_licence_progress(const RaceSession *s, int32_t *a, int32_t *b)
{
    if (!s)
        return 0;
    uint32_t cls = guest_get(s->race, RACE_MODE_CLASS);
    if (cls != RACE_CLASS_LICENCE && cls != RACE_CLASS_LICENCE_SIX && cls != RACE_CLASS_MISSION)
        return 0;
    uint32_t context = guest_get(s->race, RACE_CONTEXT);
    if (a)
        *a = guest_read_i32(context + GUEST_CONTEXT_EXAM);
    if (b)
        *b = guest_read_i32(context + GUEST_CONTEXT_BEST_LAP);
    return 1;
}

/* ------------------------------------------------------------------ */
/* Car state                                                            */

int race_session_car_status(const RaceSession *s, int32_t i, RaceCarStatus *out)
{
    // A bad index or null out returns before out is touched; otherwise out is cleared first, so
    // that no field keeps a value from an earlier call.
    uint32_t car = official_car(s, i);
    if (!car || !out)
        return 0;
    uint32_t spec = guest_car_spec(car), entry = kRaceGuestEntries[i];
    uint32_t context = guest_get(s->race, RACE_CONTEXT);
    memset(out, 0, sizeof *out);
    int finished = guest_get(car, CAR_FINISHED) != 0;
    int16_t laps = guest_get(car, CAR_LAPS);
    out->place = (int8_t)guest_get(car, CAR_PLACE);
    // Before the first lap counts the display still says lap 1. A finished car has one lap too
    // many on its counter, so it is taken off: a counter of 4 at the finish of three laps shows 3.
    out->lap = laps <= 0 ? 1 : laps - finished;
    out->laps_total = sim_race_message(s->race, SIM_MSG_LAPS, car, 0, 0, 0, 0, 0, NULL);
    // The race clock runs at three counts per unit of lap time, and the timing base is already in
    // that unit: clock 3000 and base 400 give 600.
    out->lap_time = (int32_t)(guest_get(s->race, RACE_CLOCK) / 3 - guest_get(car, CAR_TIMING_BASE));
    out->best_lap = (int32_t)guest_get(car, CAR_BEST_LAP);
    out->entry_value = guest_read_i32(entry + GUEST_ENTRY_LAP_RECORD);
    out->speed = guest_get(car, CAR_SPEED);
    out->engine_speed = truncf(guest_get(car, CAR_RPM_FOLLOWER));
    out->gear = guest_get(car, CAR_GEAR);
    uint32_t driver = guest_car_ai_driver(car);
    out->value_84 = (int8_t)guest_get(driver, DRIVER_GEAR_LIMIT);
    out->flag_85 = guest_get(driver, DRIVER_BRAKING_SEGMENT) != 0;
    out->throttle = guest_get(car, CAR_THROTTLE_PEDAL);
    out->brake = guest_get(car, CAR_BRAKE_PEDAL);
    // The follower's sign is turned for the display: a value of -9.8 reads as about +1 g.
    out->g_force = sim_mul(-guest_get(car, CAR_FOLLOWER_VALUE), G_PER_ACCELERATION);
    // Either sign of over-revving is enough: the engine speed strictly above the limit, or the
    // limiter's latch still set after the speed has dropped.
    out->over_rev = guest_get(car, CAR_ENGINE_RPM) > (int32_t)guest_get(spec, SPEC_REV_LIMIT) ||
                    guest_get(car, CAR_LIMITER_LATCH) != 0;
    out->finished = finished;
    // These two are read as raw 32-bit words at the fields' offsets, without the typed access used
    // for most of the others.
    out->value_1492 = guest_read_i32(car + CAR_FUEL.offset);
    out->value_1488 = guest_read_i32(car + CAR_TANK_CAPACITY.offset);
    out->spec_560_set = !(guest_get(spec, SPEC_BOOST_MAX) == 0.0f);
    out->value_1548 = guest_get(car, CAR_BOOST_GAUGE);
    out->spec_4212_x100 = (float)(guest_get(spec, SPEC_RPM_HUNDREDS) * 100);
    uint8_t stability = guest_get(car, CAR_STABILITY_INDICATOR), traction = guest_get(car, CAR_TRACTION_INDICATOR);
    // One indicator serves both aids, so the stronger of the two is shown.
    out->value_1788 = stability > traction ? stability : traction;
    out->aux_control_on = guest_get(car, CAR_HANDBRAKE) > 0.25f;
    uint8_t kind = guest_get(car, CAR_CONTROL_KIND);
    // Control kinds 0, 1 and 4 count as driven, provided the car takes part. The tyre colours
    // below depend on this result.
    out->driven = guest_get(car, CAR_TAKES_NO_PART) == 0 && (kind <= 1 || kind == 4);
    out->countdown_base = guest_read_i32(context + GUEST_CONTEXT_START_TIMER);
    out->countdown = race_session_countdown_of(s->race, i);
    out->context_value = guest_read_i32(context + GUEST_CONTEXT_COUNTDOWN);
    out->order_index = guest_read_i32(entry + GUEST_ENTRY_FOLLOW_INDEX);
    // Frames to seconds at 60 a second: frame 90 gives 1.5.
    out->elapsed = sim_div(sim_f(guest_int_to_float((int32_t)s->frame)), 60.0f);
    out->race_rating = s->race_rating;
    // The number of 80 km/h steps that cover the top speed with its margin, held to 2 ... 4. A top
    // speed of 50 gives 55 / 22.2222 = 2.475, so 2 + 1 = 3 steps, a dial to 240 km/h.
    int32_t range = float_to_int(sim_div(sim_mul(guest_get(spec, SPEC_TOP_SPEED), METER_MARGIN), METER_STEP)) + 1;
    out->meter_range = range < 2 ? 2 : range > 4 ? 4 : range;
    out->spec_4213_x1000 = (float)(guest_get(spec, SPEC_RPM_THOUSANDS) * 1000);
    out->value_1756 = guest_read_i32(guest_car_condition(car));
    out->rolling = guest_get(s->race, RACE_ROLLING_START) != 0;
    out->value_1790 = guest_get(car, CAR_RACE_FLAGS_1790);
    out->lap_start = (int32_t)guest_get(car, CAR_TIMING_BASE);
    // Must follow the setting of out->driven, which it takes as an argument.
    tyre_colours(s, car, i, out->driven, out);
    return 1;
}

// xyz and heading are each optional; a null pointer skips that value.
int race_session_car_position(const RaceSession *s, int32_t i, float xyz[3], float *heading)
{
    uint32_t car = official_car(s, i);
    if (!car)
        return 0;
    if (xyz)
        body_position(car, xyz);
    if (heading)
        *heading = blended_angle(car, 2, CAR_HEADING);
    return 1;
}

// Works from a car address alone, so cars outside the official list can be posed too. Address 0
// returns 0. reference holds four floats, one per guest wheel, and is read when wheels is given.
int race_session_pose_from_car(uint32_t car, const float reference[4], float position[3], float m[9],
                               RaceWheelSlot wheels[4])
{
    if (!car)
        return 0;
    if (position)
        ground_position(car, position);
    float a[3], b[3], mat[9];
    for (uint32_t k = 0; k < 3; k++) {
        // The position is blended between steps, but these axes are taken as the last step left
        // them.
        a[k] = guest_get(car, CAR_BODY_AXIS_0, k);
        b[k] = guest_get(car, CAR_BODY_AXIS_2, k);
    }
    // Guest (x, y, z) becomes (x, z, -y) here. Column 1 is axis 2 in that form and column 2 is
    // axis 0 negated: axis 0 = (0, 1, 0) and axis 2 = (0, 0, 1) give the identity matrix.
    mat[1] = b[0];
    mat[4] = b[2];
    mat[7] = -b[1];
    mat[2] = -a[0];
    mat[5] = -a[2];
    mat[8] = a[1];
    // Column 0 is the cross product of columns 1 and 2, which keeps the frame right-handed;
    // swapping the factors would mirror the car.
    mat[0] = sim_sub(sim_mul(mat[4], mat[8]), sim_mul(mat[7], mat[5]));
    mat[3] = sim_sub(sim_mul(mat[7], mat[2]), sim_mul(mat[1], mat[8]));
    mat[6] = sim_sub(sim_mul(mat[1], mat[5]), sim_mul(mat[4], mat[2]));
    if (m)
        memcpy(m, mat, sizeof mat);
    if (wheels) {
        // Slots are filled by where a wheel sits, so one that no wheel reaches must read as zero.
        memset(wheels, 0, 4 * sizeof *wheels);
        for (int w = 0; w < 4; w++) {
            uint32_t wheel = guest_car_wheel(car, w);
            // The mount is put into the matrix's axes, as otherwise the products with columns 0
            // and 2 below would mix two coordinate systems.
            float q[3] = {guest_get(wheel, WHEEL_MOUNT, 0), guest_get(wheel, WHEEL_MOUNT, 2),
                          -guest_get(wheel, WHEEL_MOUNT, 1)};
            float f = sim_add(sim_add(sim_mul(mat[0], q[0]), sim_mul(mat[3], q[1])), sim_mul(mat[6], q[2]));
            float k = sim_add(sim_add(sim_mul(mat[2], q[0]), sim_mul(mat[5], q[1])), sim_mul(mat[8], q[2]));
            // f is the mount along column 0 and k along column 2. Positive f takes slot 0 or 2,
            // positive k adds 2: f = -1.2, k = 0.7 gives slot 3. Zero counts as not positive, and
            // a second wheel in the same slot replaces the first.
            RaceWheelSlot &slot = wheels[(f > 0.0f ? 0 : 1) + (k > 0.0f ? 2 : 0)];
            slot.steer_bits = guest_read_u32(wheel + WHEEL_STEER.offset);
            slot.spin = -guest_get(wheel, WHEEL_SPIN);
            // reference goes by the guest's wheel number w, not by the slot chosen above.
            slot.travel = sim_sub(reference[w], guest_get(wheel, WHEEL_SUSPENSION));
        }
    }
    return 1;
}

int race_session_car_pose(const RaceSession *s, int32_t i, float position[3], float matrix[9], RaceWheelSlot wheels[4])
{
    uint32_t car = official_car(s, i);
    // The test of car comes first, so wheel_ref is not indexed with a rejected i.
    return car && race_session_pose_from_car(car, s->wheel_ref[i], position, matrix, wheels);
}

int race_session_car_transform(const RaceSession *s, int32_t i, int32_t mode, const float offset[3],
                               const float angles[3], float point[3], float matrix[9])
{
    uint32_t car = official_car(s, i);
    // offset and angles are required in every mode, though angles is used in neither mode 0 nor
    // mode 1.
    if (!car || !offset || !angles)
        return 0;
    float p[3];
    body_position(car, p);
    // Mode 0 follows the body with its roll and adds the view follower's sway to the pitch. Mode 1
    // trails the body by the blended lags and stays level. Other modes take the plain body angles
    // and later turn them by the caller's angles.
    float a = blended_angle(car, 2, CAR_HEADING), b = blended_angle(car, 0, CAR_PITCH), c;
    if (mode == 0) {
        c = blended_angle(car, 1, CAR_ROLL);
        uint32_t follower = guest_race_view_follower(s->race, guest_get(car, CAR_SLOT));
        b = sim_add(b, guest_get(follower, FOLLOWER_PITCH_SWAY, 1));
    } else if (mode == 1) {
        a = sim_sub(a, race_session_blend(car, guest_at(car, CAR_PREV_LAGS, 0), car + CAR_HEADING_LAG.offset));
        b = sim_sub(b, race_session_blend(car, guest_at(car, CAR_PREV_LAGS, 1), car + CAR_PITCH_LAG.offset));
        c = 0.0f;
    } else {
        c = blended_angle(car, 1, CAR_ROLL);
    }
    float m[9];
    guest_matrix_from_euler(c, -b, -a, m);
    // The point uses the car's matrix m before the caller's angles are applied, so turning the
    // view does not move it.
    if (point)
        offset_point(p, m, offset, point);
    if (!matrix)
        return 1;
    if (mode == 0 || mode == 1) {
        memcpy(matrix, m, sizeof m);
        return 1;
    }
    // The caller's angles are in degrees, 180 becoming pi, in the order pitch, heading, roll; the
    // matrix routine wants roll first, hence indices 2, 0, 1. The extra turn n stands on the left
    // of m.
    float k = sim_div(sim_f(PI_BITS), 180.0f), n[9];
    guest_matrix_from_euler(sim_mul(angles[2], k), sim_mul(angles[0], k), sim_mul(angles[1], k), n);
    multiply(n, m, matrix);
    return 1;
}

int race_session_car_frame(const RaceSession *s, int32_t i, float position[3], float matrix[9], float *a, float *b)
{
    uint32_t car = official_car(s, i);
    if (!car)
        return 0;
    if (position)
        ground_position(car, position);
    if (matrix) {
        float m[9];
        // The ground frame has its own roll and pitch but shares the body's heading. Keep the
        // signs as in race_session_car_transform; unlike there, the result is handed out
        // transposed.
        guest_matrix_from_euler(blended_angle(car, 4, CAR_GROUND_ROLL), -blended_angle(car, 3, CAR_GROUND_PITCH),
                                -blended_angle(car, 2, CAR_HEADING), m);
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                matrix[3 * r + c] = m[3 * c + r];
    }
    float sum_a = 0.0f, sum_b = 0.0f;
    for (uint32_t w = 0; w < 4; w++) {
        uint32_t contact = guest_car_contact(car, (int)w);
        sum_a = sim_add(sum_a, race_session_blend(car, guest_at(car, CAR_PREV_SHADE_A, w), contact + CONTACT_SHADE_A.offset));
        sum_b = sim_add(sum_b, race_session_blend(car, guest_at(car, CAR_PREV_SHADE_B, w), contact + CONTACT_SHADE_B.offset));
    }
    // The quarter makes each sum the mean of the four wheels' blended shades.
    if (a)
        *a = sim_mul(0.25f, sum_a);
    if (b)
        *b = sim_mul(0.25f, sum_b);
    return 1;
}

int race_session_map_dot(const RaceSession *s, int32_t entry, float *x, float *z)
{
    if (!s || entry < 0)
        return 0;
    /* official cars, then the phantoms: guest ones are cars like them */
    int32_t phantom = entry - s->official_count;
    // With two official cars, entry 1 is the second of them and entry 3 is phantom 1.
    uint32_t car = phantom < 0 ? official_car(s, entry) : race_session_phantom_car_address(s, phantom);
    // No guest car means a bad index for an official entry, but for a phantom it may be a native
    // one, which has its own dot.
    if (!car)
        return phantom < 0 ? 0 : race_phantom_map_dot(s, phantom, x, z);
    if (x)
        *x = race_session_blend(car, guest_at(car, CAR_PREV_BODY_REFERENCE, 0), guest_at(car, CAR_BODY_REFERENCE, 0));
    if (z)
        *z = race_session_blend(car, guest_at(car, CAR_PREV_BODY_REFERENCE, 2), guest_at(car, CAR_BODY_REFERENCE, 2));
    // A guest car answers with its control class rather than a plain 1.
    return sim_car_control_class(car);
}

/* ------------------------------------------------------------------ */
/* Course queries                                                       */

int race_session_course_sweep(const RaceSession *s, float radius, const float from[3], const float to[3], float out[3],
                              uint32_t *hint)
{
    // Without a session nothing can block the move, so the wanted end point is passed through as
    // the result, with no hit.
    if (!s) {
        if (out && to)
            memcpy(out, to, 3 * sizeof(float));
        return 0;
    }
    // All bits set stands for "no hint". The updated word goes back to the caller even without a
    // hit, to be passed in again on the next call.
    uint32_t word = hint ? *hint : 0xFFFFFFFFu;
    int hit = sim_course_sweep_point(guest_get(s->race, RACE_COURSE), radius, from, to, out, &word);
    if (hint)
        *hint = word;
    return hit;
}

int32_t race_session_surface_below(const RaceSession *s, const float point[3])
{
    // -1 marks a missing session or point.
    if (!s || !point)
        return -1;
    return (int32_t)sim_course_surface_below(guest_get(s->race, RACE_COURSE), point);
}

float race_session_line_distance(const RaceSession *s, const float position[3])
{
    if (!s || !position)
        return 0.0f;
    // A fresh hint on each call keeps the result independent of earlier queries.
    uint32_t hint = 0xFFFFFFFFu;
    return sim_course_line_nearest(guest_get(s->race, RACE_COURSE), position, &hint);
}

int race_session_line_point(const RaceSession *s, float distance, float out[3])
{
    if (!s || !out)
        return 0;
    /* the native phantoms' line when they drive one */
    int32_t kind = s->ph.native && s->ph.line >= 0 ? s->ph.line : RACE_LINE_KIND_RACING;
    float p[3];
    if (!sim_ai_line_point_at(guest_race_line_holder(s->race), kind, distance, p))
        return 0;
    // Same change of axes as in the pose: a guest point (1, 2, 3) comes out as (1, 3, -2).
    out[0] = p[0];
    out[1] = p[2];
    out[2] = -p[1];
    return 1;
}

/* ------------------------------------------------------------------ */
/* Setups and paints                                                    */

namespace {

uint32_t setup_of(const RaceSession *s, int32_t i)
{
    // Held against the table size, not the official count; a caller that wants racing cars alone
    // must test that itself, as race_session_entry_colour does.
    return s && i >= 0 && i < RACE_OFFICIAL_MAX ? kRaceGuestEntries[i] + GUEST_ENTRY_SETUP : 0;
}

int32_t read_row(const RaceSession *s, uint64_t code, uint32_t n, uint8_t *row, uint32_t capacity)
{
    // The code's high word goes first and its low word second: 0x0000000500000012 is passed as 5
    // and 0x12. With no row reader set the width is 0, which the callers treat as a missing row.
    return s->ops.read_row ? s->ops.read_row(s->ops.db, (uint32_t)(code >> 32), (uint32_t)code, n, row, capacity) : 0;
}

} // namespace

int race_session_copy_car_setup(const RaceSession *s, int32_t i, CarSetupSlot *out)
{
    uint32_t setup = setup_of(s, i);
    if (!setup || !out)
        return 0;
    guest_copy_out(out->bytes, setup, sizeof out->bytes);
    return 1;
}

int race_session_gear_top_speed(const RaceSession *s, int32_t i, int32_t *current, int32_t *minimum, int32_t *maximum)
{
    uint32_t setup = setup_of(s, i);
    if (!setup || !current || !minimum || !maximum)
        return 0;
    *current = *minimum = *maximum = 0;
    uint8_t row[256];
    int32_t width = read_row(s, guest_read_u64(setup + SLOT_PART_GEAR), 0, row, sizeof row);
    // A width above 39 proves that the last byte used is really in the row. A gearbox that cannot
    // be changed still returns 1, with all three speeds 0.
    if (width > GEAR_ROW_MAX && row[GEAR_ROW_CHANGEABLE] != 0) {
        *current = guest_get(setup, SLOT_TOP_SPEED);
        *minimum = row[GEAR_ROW_MIN];
        *maximum = row[GEAR_ROW_MAX];
    }
    return 1;
}

int32_t race_session_entry_colour(const RaceSession *s, int32_t i)
{
    uint32_t setup = i < race_session_official_count(s) ? setup_of(s, i) : 0;
    return setup ? guest_get(setup, SLOT_COLOUR) : -1;
}

int race_session_car_paint_colour(const RaceSession *s, int32_t i, uint8_t out[16])
{
    uint32_t setup = setup_of(s, i);
    if (!setup || !out)
        return 0;
    // From here on a return of 0 leaves out zeroed, not stale.
    memset(out, 0, 16);
    int32_t paint = (int8_t)guest_get(setup, SLOT_COLOUR);
    if (paint == -1)
        return 0;
    uint64_t list = guest_get(setup, SLOT_VARIATION_CODE);
    uint8_t row[PAINT_ROW_SIZE];
    uint32_t count = 0;
    // Counts the rows up to the first short or missing one, 64 at most; the count then bounds the
    // paint index.
    while (count < PAINT_ROWS_MAX && read_row(s, list, count, row, sizeof row) >= PAINT_ROW_SIZE)
        count++;
    if (paint < 0 || (uint32_t)paint >= count)
        return 0;
    for (uint32_t n = 0; n < count; n++) {
        read_row(s, list, n, row, sizeof row);
        // Rows are numbered from 1 and paints from 0, so paint 0 looks for number 1. The search
        // does not rely on the rows standing in order.
        if (plat_read_u32le(row + PAINT_ROW_NUMBER) == (uint32_t)paint + 1) {
            memcpy(out, row + PAINT_ROW_COLOUR, 16);
            return 1;
        }
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* Snapshot and ghost                                                   */

int race_session_load_snapshot(RaceSession *s, const char *path)
{
    if (!s || !path)
        return 0;
    HostFile *file = plat_file_open(path);
    // The size is tested before the read, so a file that is too short leaves the guest image as it
    // was.
    int ok = file && plat_file_size(file) >= GUEST_IMAGE_SIZE &&
             plat_file_read_at(file, 0, s->guest, GUEST_IMAGE_SIZE) == GUEST_IMAGE_SIZE;
    plat_file_close(file);
    if (!ok)
        return 0;
    // The first class word of an ordinary race or time trial wins. If neither is found, s->race
    // keeps its address and the load still counts as done.
    for (uint32_t o = SNAPSHOT_SCAN_FIRST; o <= GUEST_IMAGE_SIZE; o += SNAPSHOT_SCAN_STEP) {
        uint32_t cls = plat_read_u32le(s->guest + o - 4);
        if (cls == RACE_CLASS_ORDINARY || cls == RACE_CLASS_TIME_TRIAL) {
            s->race = o - GUEST_RACE_SIZE;
            break;
        }
    }
    return 1;
}

int race_session_set_ghost(RaceSession *s, const uint8_t *state, int32_t tick_offset, float fraction, int32_t best_ms,
                           const uint8_t *controls, int32_t count)
{
    if (!s || !state || !controls || count <= 0)
        return 0;
    // The copy is made before the old commands are freed: a failed allocation keeps the former
    // ghost, and controls may point into the very block being replaced, as
    // race_session_ghost_playback hands it out.
    uint8_t *commands = (uint8_t *)malloc((size_t)count * RACE_COMMAND_SIZE);
    if (!commands)
        return 0;
    memcpy(commands, controls, (size_t)count * RACE_COMMAND_SIZE);
    free(s->best_commands);
    s->best_commands = commands;
    memcpy(s->best_state, state, sizeof s->best_state);
    s->best_time_ms = best_ms;
    s->best_fraction = fraction;
    s->best_tick_offset = tick_offset;
    s->best_start_index = 0;
    // The end index is one past the last command, so start 0 and end count cover the whole copy.
    s->best_end_index = count;
    s->best_valid = 1;
    // Tells playback to take best_commands rather than the ghost's recorded commands.
    s->best_own = 1;
    return 1;
}

int race_session_ghost_playback(const RaceSession *s, uint8_t *state, int32_t *tick_offset, float *fraction,
                                int32_t *best_ms, const uint8_t **controls, int32_t *count)
{
    // A ghost is playable when it is valid, has at least one command and has a time; otherwise the
    // outputs stay untouched.
    if (!s || !s->best_valid || s->best_start_index >= s->best_end_index || s->best_time_ms == RACE_NO_TIME)
        return 0;
    const uint8_t *commands = s->best_own ? s->best_commands : s->ghost.commands;
    if (state)
        memcpy(state, s->best_state, sizeof s->best_state);
    if (tick_offset)
        *tick_offset = s->best_tick_offset;
    if (fraction)
        *fraction = s->best_fraction;
    if (best_ms)
        *best_ms = s->best_time_ms;
    // Points into the session's own commands, not a copy. The caller must not free it, and a later
    // race_session_set_ghost may.
    if (controls)
        *controls = commands + (size_t)s->best_start_index * RACE_COMMAND_SIZE;
    // Counted from the start index, matching the pointer above: start 120 and end 500 give 380
    // commands.
    if (count)
        *count = s->best_end_index - s->best_start_index;
    return 1;
}

int race_session_ghost_running(const RaceSession *s) { return s ? s->ghost_running : 0; }
