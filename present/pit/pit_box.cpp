/*
 * pit_box.cpp: a car's pit box and the crew's stands: the box from the
 * course's pit-stop table, the tyre men's places at the wheels, the fuel
 * man's at the filler, the lollipop man's before the car, the tyre
 * timings from the tyre men's motions, and the car's pose at the stop.
 */
#include "present/pit/pit_local.h"

#include "platform/host/host.h"
#include "sim/ai/course/course.h"
#include "sim/core/guest_runtime.h"

#include <math.h>
#include <string.h>

// Offset in the car record of the race's guest address. The RACE_ offsets below are added to that
// address, not to the car's.
#define CAR_RACE 4u
#define RACE_LINE_HOLDER 55888u
#define RACE_PIT_STOP_LINE 55896u
#define RACE_PIT_BOXES 55900u
#define PIT_LAST_SLOT 8

// Offsets for pit_spec_f32. In the car's frame, where z runs to the rear, the body reaches from
// -(front + centre) to rear - centre, and half the width to either side.
#define SPEC_FRONT 0u
#define SPEC_REAR 4u
#define SPEC_WIDTH 8u
#define SPEC_CENTRE 80u

#define FUEL_MAN 4
#define LOLLIPOP_MAN 5

/* The fields of the car file's header record the pit scene reads, by
 * their byte offsets. */
#define INFO_FLAGS 0u       /* u16: bit 0 tyres only, bit 1 no fuel shot, bit 4 wide stand-offs */
#define INFO_FILLER 76u     /* 3 f32: the filler in the car's frame */
#define INFO_FUEL_X 140u
#define INFO_FILLER_LIFT 144u
#define INFO_FILLER_Z 148u
#define INFO_SIDE_L 152u
#define INFO_SIDE_M 160u
#define INFO_FILLER_VALID 164u
static_assert(sizeof(Car4Header) == 168, "the car file's header record");

// The copy through memcpy keeps the read valid whatever the field's alignment or declared type.
// The offset must leave four bytes inside the 168-byte record.
static float info_f32(const Car4Header *info, uint32_t offset)
{
    float v;
    memcpy(&v, (const uint8_t *)info + offset, sizeof(v));
    return v;
}

static int32_t info_i32(const Car4Header *info, uint32_t offset)
{
    int32_t v;
    memcpy(&v, (const uint8_t *)info + offset, sizeof(v));
    return v;
}

static uint32_t info_flags(const Car4Header *info)
{
    uint16_t v;
    memcpy(&v, (const uint8_t *)info + INFO_FLAGS, sizeof(v));
    return v;
}

// Seconds from the start of the "release" and "fix" segments to the moment the wheel changes
// hands, indexed by role: LF, RF, LR, RR.
static const float release_offsets[PIT_TYRE_MEN] = {0.71666664f, 1.2666667f, 0.39999998f, 0.48333332f};
static const float fix_offsets[PIT_TYRE_MEN] = {1.9f, 2.4333332f, 2.1666665f, 2.35f};

/* The box of slot `slot` (point 8 - slot of the pit-stop table), once per
 * race; 0 when the course has none. */
static int box_read(PitCrew *r, uint32_t car, int32_t slot, const Car4Header *info, int32_t flag, int32_t *seed)
{
    uint32_t race = guest_read_u32(car + CAR_RACE);
    // Every refusal comes before the first random draw, so a failed read leaves the seed and
    // set_up as they were and the next pit_update_crew call tries again.
    if (guest_read_u16(race + RACE_PIT_BOXES) == 0 || guest_read_u32(race + RACE_PIT_STOP_LINE) == 0 || slot < 0 ||
        slot > PIT_LAST_SLOT)
        return 0;
    float position[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    int32_t value = 0;
    sim_course_grid_position(race + RACE_LINE_HOLDER, slot, position, angles, &value);
    // The table's point has its height last: (x, y, z) becomes (x, z, -y), so (10, 20, 3) is
    // stored as (10, 3, -20). The third angle is the heading.
    r->stop_position[0] = position[0];
    r->stop_position[1] = position[2];
    r->stop_position[2] = -position[1];
    r->stop_position[3] = angles[2];
    // Front men stand 0.1 to 0.25 off the wheel, rear men 0.6 to 0.7. The five draws share one
    // seed, so changing their order changes the values each man gets.
    r->stand_offs[0] = pit_random_range(seed, 0.099999994f, 0.25f);
    r->stand_offs[1] = pit_random_range(seed, 0.099999994f, 0.25f);
    r->stand_offs[2] = pit_random_range(seed, 0.59999996f, 0.7f);
    r->stand_offs[3] = pit_random_range(seed, 0.59999996f, 0.7f);
    r->fuel_stand_off = pit_random_range(seed, 1.0999999f, 1.1999999f);
    r->package_flag = flag;
    r->set_up = 1;
    // The box keeps the table's place, while pit_update_crew later moves the x and z of
    // stop_position along with the car.
    memcpy(r->box, r->stop_position, sizeof(r->box));
    for (int i = 0; i < 3; i++)
        r->filler_point[i] = info_f32(info, INFO_FILLER + 4 * (uint32_t)i);
    PitWheelLayout l = pit_wheel_layout(car);
    // wheel_offsets has four rows, hence the second bound. Rows beyond the car's wheel count keep
    // their earlier contents.
    for (int32_t k = 0; k < l.wheels && k < 4; k++) {
        uint32_t tyre = pit_wheel_tyre(&l, k);
        r->wheel_offsets[k][0] = pit_wheel_lateral(car, k);
        r->wheel_offsets[k][1] = pit_tyre_rest_height(car, tyre) - pit_wheel_drop(car, k);
        r->wheel_offsets[k][2] = pit_wheel_length(car, &l, k);
    }
    return 1;
}

/* The tyre men wait farther out before the car stands. */
static void waiting_stand_offs(PitCrew *r, const Car4Header *info)
{
    float off[PIT_TYRE_MEN];
    memcpy(off, r->stand_offs, sizeof(off));
    // Flag bit 4 puts both men of one side a full metre out: the left pair (roles 0 and 2) with
    // package flag 1, otherwise the right pair. That is the side away from the lollipop man.
    if (info_flags(info) & 0x10u) {
        int side = r->package_flag == 1 ? 0 : 1;
        off[side] = off[side + 2] = 1.0f;
    }
    // Both men of a side measure from the outermost of their two stands. With left stands at -0.9
    // and -1.0 and offsets 0.2 and 0.65 they wait at -1.2 and -1.65. The offsets add to what the
    // stands hold, so the stands must first be set from the wheels.
    float m = fminf(r->stands[0].x, r->stands[2].x), M = fmaxf(r->stands[1].x, r->stands[3].x);
    r->stands[0].x = m - off[0];
    r->stands[1].x = M + off[1];
    r->stands[2].x = m - off[2];
    r->stands[3].x = M + off[3];
}

/* The filler's side: 0 right, 1 rear, 2 left, 3 front. */
static int32_t filler_side(const Car4Header *info)
{
    if (info_i32(info, INFO_FILLER_VALID) == 0)
        return 0;
    // The direction's two components are scored along the four sides and the largest wins. L =
    // -0.9 and M = 0.1 give 0.9, -0.1, -0.9, 0.1, so side 0. A tie goes to the lower number, and
    // the exact comparison works because top is one of the four values.
    float l1 = info_f32(info, INFO_SIDE_L), m1 = info_f32(info, INFO_SIDE_M);
    float v[4] = {-l1, -m1, l1, m1};
    float top = fmaxf(fmaxf(v[0], v[1]), fmaxf(v[2], v[3]));
    for (int32_t d = 0; d < 4; d++)
        if (v[d] == top)
            return d;
    return 0;
}

static const char *camera_sequence(const Car4Header *info, int32_t side, float filler_z)
{
    uint32_t flags = info_flags(info);
    // This test comes first, so a car with both flag bits 0 and 1 set gets the unknown fuel shot
    // and not the tyre shot.
    if (info_i32(info, INFO_FILLER_VALID) == 0 || (flags & 2u))
        return "pitcam_fuel_unknown_seq";
    if (flags & 1u)
        return "pitcam_tire_unknown_seq";
    switch (side) {
    case 0:
        // z runs to the rear, so a negative filler z picks the front-corner shot and zero or more
        // the rear-corner one.
        return filler_z < 0.0f ? "pitcam_fuel_FR_seq" : "pitcam_fuel_RR_seq";
    case 1:
        return "pitcam_fuel_R_seq";
    case 2:
        return filler_z < 0.0f ? "pitcam_fuel_FL_seq" : "pitcam_fuel_RL_seq";
    default:
        return "pitcam_fuel_F_seq";
    }
}

/* z moved half a metre off a tyre man standing within 0.45 of it. */
static float clear_of(float z, float other)
{
    // A z of 1.2 against a man at 1.0 becomes about 1.5. A z exactly level with him goes to the
    // smaller side, about 0.5. The step is longer than the 0.45 limit, so the result passes this
    // same test afterwards.
    if (fabsf(z - other) < 0.45f)
        return z > other ? other + 0.49999997f : other - 0.49999997f;
    return z;
}

static void fuel_and_lollipop_stands(PitCrew *r, uint32_t car, const Car4Header *info, int32_t side)
{
    float width = pit_spec_f32(car, SPEC_WIDTH), front = pit_spec_f32(car, SPEC_FRONT);
    float rear = pit_spec_f32(car, SPEC_REAR), centre = pit_spec_f32(car, SPEC_CENTRE);
    float u = r->fuel_stand_off;
    PitStand *fuel = &r->stands[FUEL_MAN];
    if (side == 1) {
        *fuel = PitStand{info_f32(info, INFO_FUEL_X), 0.0f, rear - centre + 0.099999994f, 3.1415f};
        // Until phase 2 the fuel man of a rear-filled car waits beside the wheel of role 3, the
        // right rear, instead of behind the tail where the car still has to pass.
        if (r->phase < 2) {
            int32_t wheel = pit_map_wheel(car, 3);
            PitWheelLayout l = pit_wheel_layout(car);
            float s[4];
            pit_wheel_stand(car, wheel, 1, s);
            // Role 3 may map past the car's wheel count. The width is then 0, and the layout is
            // not asked for a tyre it does not have.
            float tyre_width = wheel < l.wheels ? pit_tyre_width(car, pit_wheel_tyre(&l, wheel)) : 0.0f;
            fuel->z = s[2] + 0.75f;
            fuel->heading = 4.7122498f;
            fuel->x = s[0] - tyre_width / 2.0f + 0.099999994f + u;
        }
    } else if (side == 3) {
        *fuel = PitStand{info_f32(info, INFO_FUEL_X), 0.0f, -0.099999994f - (front + centre) - u, 0.0f};
    } else {
        float j = info_f32(info, INFO_FILLER_Z);
        // The front and rear tyre men on the filler's own side, whose z the fuel man has to keep
        // clear of.
        float zf = r->stands[side == 0 ? 1 : 0].z, zr = r->stands[side == 0 ? 3 : 2].z;
        float z = clear_of(j, zf);
        z = clear_of(z, zr);
        // Stepping clear of the rear man can push him back onto the front one. With men at 0 and
        // 0.8 and the filler at 0.4, z goes to 0.5, then 0.3, which is too near 0, so he takes the
        // midpoint 0.4.
        if (fabsf(z - zf) < 0.45f)
            z = (zr + zf) / 2.0f;
        // Having moved along the car, he turns back towards the filler by at most 30 degrees. Half
        // a metre off gives atan2(0.5, 0.1), about 1.37, cut to 0.52. The angle enters the two
        // headings with opposite signs because the men face each other across the car.
        float a = atan2f(z - j, 0.099999994f);
        a = a < -0.5235833f ? -0.5235833f : a > 0.5235833f ? 0.5235833f : a;
        float x = side == 0 ? width / 2.0f + 0.099999994f : -width / 2.0f - 0.099999994f;
        if (r->phase < 2)
            x = side == 0 ? x + (0.099999994f + u) : x - (0.099999994f + u);
        *fuel = PitStand{x, 0.0f, z, side == 0 ? 4.7122498f - a : 1.57075f + a};
    }
    // He stands a metre before the nose, on the right with package flag 1 and otherwise on the
    // left, and at least 1.708 from the centre line: a car 2 wide has a half width of 1.0, so
    // 1.708 applies.
    r->stands[LOLLIPOP_MAN] =
        PitStand{fmaxf(width / 2.0f, 1.7079999f) * (r->package_flag == 1 ? 1.0f : -1.0f), 0.0f, -1.0f - (centre + front), 0.0f};
}

/* A sixth of a second from the labelled segment's start plus the role's
 * offset; -1 to -1 without the label. */
static void wheel_window(const MotionSet *set, int32_t role, const char *label, float offset, float *start,
                         float *end, float *rate)
{
    float s, e;
    // The rate turns time since the start into a 0 to 1 fraction, about 6 per second. Without the
    // label both ends are -1, and the rate is set to 1 because there is no length to divide by.
    if (cam_motion_find_label(set, role, label, &s, &e)) {
        *start = s + offset;
        *end = *start + 0.16666666f;
        *rate = 1.0f / (*end - *start);
    } else {
        *start = *end = -1.0f;
        *rate = 1.0f;
    }
}

/* Tyre size blends, carried tyres' depth, wheel windows and spins. */
static void tyre_timings(PitCrew *r, uint32_t car)
{
    PitWheelLayout l = pit_wheel_layout(car);
    for (int32_t role = 0; role < PIT_TYRE_MEN; role++) {
        int32_t k = pit_map_wheel(car, role);
        float radius = 0.0f, width = 0.0f;
        if (k < l.wheels) {
            uint32_t tyre = pit_wheel_tyre(&l, k);
            radius = pit_tyre_radius(car, tyre);
            width = pit_tyre_width(car, tyre);
        }
        // A tyre 0.456 across gives 1 and one 0.827 across gives 0, so a radius of 0.33 gives
        // about 0.45. The negated comparison also sends NaN to 0. A role without a wheel has
        // radius 0 and ends at 1.
        float blend = 1.0f - (2.0f * radius - 0.45599997f) / 0.371f;
        blend = !(blend > 0.0f) ? 0.0f : blend > 1.0f ? 1.0f : blend;
        r->tyre_size_blend[role] = blend;

        // The node's depth is measured at the start of the sequence, so the channel is wound to 0
        // and put back below. Without the restore the man's running animation would jump.
        float kept = cam_motion_get_time(r->motion, role);
        cam_motion_set_time(r->motion, role, 0.0f);
        const char *names[] = {"tire1"};
        float m[1][16];
        float depth = cam_motion_eval_tracks(r->motion, role, blend, names, 1, m) == 1 ? m[0][14] : 0.0f;
        // Scaling the depth by this shifts it by 0.259 minus the tyre's width: a width of 0.309 at
        // depth 0.5 gives 0.45 / 0.5 = 0.9. A zero or missing depth gives 1 and avoids the
        // division.
        r->tyre_scale[role] = depth != 0.0f ? (0.25899997f - width + depth) / depth : 1.0f;
        cam_motion_set_time(r->motion, role, kept);

        PitWheelWindow *w = &r->wheel_windows[role];
        wheel_window(r->motion, role, "release", release_offsets[role], &w->release_start, &w->release_end,
                     &w->release_rate);
        wheel_window(r->motion, role, "fix", fix_offsets[role], &w->fix_start, &w->fix_end, &w->fix_rate);
        r->wheel_spin[role] = pit_wheel_spin(car, k);
    }
}

static void car_pose(PitCrew *r, uint32_t car)
{
    PitWheelLayout l = pit_wheel_layout(car);
    pit_car_position(car, r->car_pose);
    pit_car_angles(car, r->car_pose + 3);
    for (int32_t role = 0; role < PIT_TYRE_MEN; role++) {
        int32_t k = pit_map_wheel(car, role);
        float *c = r->wheel_centres[role];
        // A role whose wheel is past the layout keeps a centre of zeros.
        c[0] = c[1] = c[2] = 0.0f;
        if (k < l.wheels) {
            float s[4];
            pit_wheel_stand(car, k, pit_role_side(role), s);
            c[0] = pit_wheel_lateral(car, k);
            c[1] = pit_tyre_rest_height(car, pit_wheel_tyre(&l, k)) - pit_wheel_drop(car, k);
            c[2] = s[2];
        }
    }
}

void pit_update_crew(PitCrew *r, uint32_t car, int32_t slot, const Car4Header *info, int32_t package_flag,
                     int32_t *seed)
{
    if (!r || car == 0 || !info || !seed)
        return;
    // Each exit after this point has to restore the mode, including the early return when the box
    // cannot be read.
    int round = pit_round_zero();
    r->car = car;
    r->filler_lift = info_i32(info, INFO_FILLER_VALID) != 0 ? info_f32(info, INFO_FILLER_LIFT) : 0.0f;
    if (!r->set_up && !box_read(r, car, slot, info, package_flag, seed)) {
        pit_round_restore(round);
        return;
    }
    // The stands follow the wheels until timings_fixed is set. After that the men keep their
    // places even if the car moves.
    if (!r->timings_fixed) {
        for (int32_t role = 0; role < PIT_TYRE_MEN; role++) {
            float s[4];
            pit_wheel_stand(car, pit_map_wheel(car, role), pit_role_side(role), s);
            r->stands[role] = PitStand{s[0], s[1], s[2], s[3]};
        }
    }
    if (r->phase < 2)
        waiting_stand_offs(r, info);
    int32_t side = filler_side(info);
    // Channel 6 is the pit camera. If the chosen sequence cannot be started, the unknown tyre shot
    // takes its place.
    if (!r->timings_fixed && r->phase == 0 &&
        !cam_motion_start(r->motion, 6, camera_sequence(info, side, info_f32(info, INFO_FILLER_Z))))
        cam_motion_start(r->motion, 6, "pitcam_tire_unknown_seq");
    if (!r->timings_fixed)
        fuel_and_lollipop_stands(r, car, info, side);
    // While the car is at its stop the crew's origin takes its actual x and z. Height and heading
    // stay as read from the table.
    if (r->phase == 2 || r->phase == 3) {
        float p[3];
        pit_car_position(car, p);
        r->stop_position[0] = p[0];
        r->stop_position[2] = p[2];
    }
    if (!r->timings_fixed) {
        // Set inside the block, so the first call at phase 2 or later still computes the timings
        // once more and later calls skip them.
        r->timings_fixed = r->phase > 1;
        tyre_timings(r, car);
    }
    // Through phase 3 the pose follows the car. From phase 4 the position and wheel centres stay
    // as they were, and the angles are read one last time and then held.
    if (r->phase < 4) {
        car_pose(r, car);
    } else if (!r->angles_frozen) {
        r->angles_frozen = 1;
        pit_car_angles(car, r->car_pose + 3);
    }
    pit_round_restore(round);
}
