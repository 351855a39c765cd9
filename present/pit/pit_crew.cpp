/*
 * pit_crew.cpp: the crew's stop: its reset, the stop phase read from the
 * lifted race, and the per-frame animation of the six crew members (who
 * works, the level each channel runs at, the fuel man's hold at the
 * filler, the wheel weights, the hoses and the sound cues).
 */
#include "present/pit/pit_local.h"

#include "platform/host/host.h"
#include "sim/ai/course/course.h"
#include "sim/core/guest_runtime.h"
#include "sim/core/manager/race_manager.h"

#include <math.h>
#include <string.h>

// Runs the crew through a stop, one call of pit_animate_crew per frame. It reads the phase from
// the car's guest state, resets the crew on entering or leaving a stop, chooses who works, sets a
// target level per member and steps the motion channel of those who are active, collecting sound
// cues on the way. The phase of the previous frame stays in the crew until the end of the call,
// because the reset, the choice of workers and the seek compare it with the new one.
#define CAR_RACE 4u
#define CAR_PIT_STATE 1387u
#define CAR_DISTANCE 1448u
#define CAR_PIT_BITS 1461u
#define CAR_WORK_FLAGS 1468u
#define CAR_STOP_TIMER 1470u
#define CAR_Y_A 2188u
#define CAR_Y_B 2216u
#define RACE_COURSE 52184u
#define RACE_LINE_HOLDER 55888u

#define FUEL_MAN 4
#define LOLLIPOP_MAN 5

enum {
    CUE_GUN = 67,
    CUE_NUT = 63,
    CUE_TYRE = 64,
    CUE_JACK = 66,
    CUE_FUEL = 69,
    CUE_WORK = 65,
};

// The index is both the member number and its motion channel, so the order has to agree with
// FUEL_MAN and LOLLIPOP_MAN.
static const char *const idle_sequences[PIT_CREW_MEMBERS] = {
    "tiremanLF_1seq", "tiremanRF_1seq", "tiremanLR_1seq", "tiremanRR_1seq", "fuelman_1seq", "lollipopman_1seq",
};

// Clears the progress of a stop and rewinds the camera state, but leaves skip alone, so the menu's
// choice survives the resets made by pit_animate_crew.
void pit_crew_reset(PitCrew *crew, MotionSet *set)
{
    if (!crew)
        return;
    crew->motion = set;
    crew->phase = 0;
    memset(crew->active, 0, sizeof(crew->active));
    memset(crew->participate, 0, sizeof(crew->participate));
    memset(crew->tyre_done, 0, sizeof(crew->tyre_done));
    crew->fuel_started = 0;
    crew->refuel_out = 0;
    crew->work_bit9_seen = 0;
    crew->fuel_flowing = 0;
    crew->timings_fixed = 0;
    memset(crew->hoses, 0, sizeof(crew->hoses));
    if (crew->set_up)
        memcpy(crew->stop_position, crew->box, sizeof(crew->box));
    crew->camera_segment_start = -1.0f;
    crew->camera_level = -1;
    crew->camera_variant = 0;
    crew->camera_clip = -1;
    for (int i = 0; i < PIT_CREW_MEMBERS; i++)
        cam_motion_start(set, i, idle_sequences[i]);
}

/* The car's distance along the lap lies on the pit lane (the lap length
 * added while it is below half a lap, so a lane over the line counts). */
static int in_pit_lane(uint32_t car)
{
    uint32_t race = guest_read_u32(car + CAR_RACE);
    uint32_t course = guest_read_u32(race + RACE_COURSE);
    float lap = guest_read_f32(guest_read_u32(guest_read_u32(course + 4) + 220) + 20);
    float distance = guest_read_f32(car + CAR_DISTANCE);
    // On a lap of 5000, a distance of 100 becomes 5100 and compares correctly with a lane that
    // ends past the line.
    if (distance < lap / 2.0f)
        distance = distance + lap;
    uint32_t holder = race + RACE_LINE_HOLDER;
    return distance >= sim_course_line_point_distance(holder, 1) &&
           distance <= sim_course_line_point_distance(holder, -1);
}

// Returns 0 outside a stop, 1 on the way in, 2 to 4 during the work and 5 on the way out. In state
// 3 a larger timer means an earlier phase: 645 to 720 is 2, 60 to 644 is 3 and 1 to 59 is 4.
int32_t pit_get_stop_phase(uint32_t car)
{
    if (car == 0 || sim_race_car_finished(car) != 0)
        return 0;
    uint32_t state = guest_read_u8(car + CAR_PIT_STATE);
    if (state < 2 || state > 4 || !(guest_read_u8(car + CAR_PIT_BITS) & 0x10u))
        return 0;
    int round = pit_round_zero();
    int inside = in_pit_lane(car);
    pit_round_restore(round);
    if (!inside)
        return 0;
    if (state == 2)
        return 1;
    if (state == 4)
        return 5;
    uint32_t timer = guest_read_u16(car + CAR_STOP_TIMER);
    if (timer >= 721)
        return 1;
    if (timer >= 645)
        return 2;
    if (timer >= 60)
        return 3;
    if (timer >= 1)
        return 4;
    // A timer of zero with work flags still set counts as not yet started; with none left the car
    // is leaving.
    return guest_read_u16(car + CAR_WORK_FLAGS) != 0 ? 1 : 5;
}

// Both ends count. From 89 down to 60 the stop is still in phase 3 but fuelling is over, which is
// when crew_levels sends the fuel man to level 2.
int pit_is_refuelling(uint16_t work_flags, uint16_t stop_timer)
{
    return (work_flags & 0x100u) && stop_timer >= 90 && stop_timer <= 645;
}

int pit_monitor_quiet(int32_t a, int32_t b) { return a == 0 && b == 0; }

// Flags are set here and not cleared, so a later call with both choices on does not bring a
// skipped member back.
void pit_crew_apply_menu(PitCrew *crew, int change_tyres, int refuel)
{
    if (!crew)
        return;
    if (!change_tyres)
        for (int i = 0; i < PIT_TYRE_MEN; i++)
            crew->skip[i] = 1;
    if (!refuel)
        crew->skip[FUEL_MAN] = 1;
}

static void cue_append(PitSoundCues *cues, uint8_t cue)
{
    // Cues beyond the limit are dropped, which keeps the array in bounds.
    if (cues->count < PIT_MAX_CUES)
        cues->cues[cues->count++] = cue;
}

/* Who works this frame: participation, the wheel layout and the pit
 * menu's skips. */
static void crew_choose(PitCrew *r, uint32_t car, int32_t phase, uint32_t work)
{
    // Copied before participate is updated below, so a change in the work flags reaches active one
    // frame later.
    memcpy(r->active, r->participate, sizeof(r->active));
    if (phase == 1 && r->phase != 0 && guest_read_u8(car + CAR_PIT_STATE) == 2) {
        int front, rear, fuel;
        // The flags are read in two ways. With bit 0 or 4 set, bits 1 and 2 call the tyre men and
        // bits 1 and 3 the fuel man, so 0x05 means tyres alone. Otherwise bits 6, 7 and 8 stand
        // for front, rear and fuel, so 0x140 means front and fuel.
        if (work & 0x11u) {
            front = rear = (work & 6u) != 0;
            fuel = (work & 10u) != 0;
        } else {
            front = (work >> 6) & 1;
            rear = (work >> 7) & 1;
            fuel = (work >> 8) & 1;
        }
        r->participate[0] = r->participate[1] = front;
        r->participate[2] = r->participate[3] = rear;
        r->participate[FUEL_MAN] = fuel;
    }
    uint32_t kind = pit_wheel_layout(car).kind;
    // These kinds map two roles to one wheel in pit_map_wheel, so one of the two men is dropped.
    if (kind == 1 || kind == 2)
        r->active[1] = 0;
    else if (kind == 3)
        r->active[3] = 0;
    for (int i = 0; i < PIT_CREW_MEMBERS; i++)
        if (r->skip[i])
            r->active[i] = 0;
}

static void crew_levels(PitCrew *r, int32_t phase, int refuelling, int32_t level[PIT_CREW_MEMBERS])
{
    // Stays 1 when no tyre man is active, so the lollipop man need not wait for anyone.
    int all_done = 1;
    for (int i = 0; i < PIT_TYRE_MEN; i++) {
        if (r->active[i] && cam_motion_label_passed(r->motion, i, "tire_end"))
            r->tyre_done[i] = 1;
        if (r->active[i] && !r->tyre_done[i])
            all_done = 0;
    }
    for (int i = 0; i < PIT_TYRE_MEN; i++)
        level[i] = phase <= 1 ? 0 : phase == 2 ? 1 : 2;
    if (phase <= 2)
        level[FUEL_MAN] = 0;
    else if (phase == 3)
        level[FUEL_MAN] = refuelling ? 1 : r->fuel_started ? 2 : 0;
    else
        level[FUEL_MAN] = 2;
    if (refuelling)
        r->fuel_started = 1;
    if (phase <= 1)
        level[LOLLIPOP_MAN] = 0;
    else if (phase <= 4 && all_done)
        level[LOLLIPOP_MAN] = 2;
    else
        level[LOLLIPOP_MAN] = phase <= 3 ? 1 : 3;
}

/* The fuel man holds at the filler while fuel flows: his "refuel"
 * segment stops at the filler's height until he is done, then he plays
 * it back from the mirror time. */
static void fuel_man_step(PitCrew *r, uint32_t car, float t0, float dt, int32_t level, PitSoundCues *cues)
{
    cues->refuel = 0;
    const char *label = NULL;
    float start, end;
    int advance = 1;
    if (cam_motion_get_segment(r->motion, FUEL_MAN, &label, &start, &end) && label && strcmp(label, "refuel") == 0) {
        if (level >= 2) {
            // Reflects the time about the segment's end: with end 12, t0 = 11 becomes 13. dt is
            // taken off because the advance below still runs this frame.
            cam_motion_set_time(r->motion, FUEL_MAN, 2.0f * end - t0 - dt);
        } else {
            // Turns the filler's height into a fraction of the segment: height plus lift of 0.757
            // gives 0.145 / 0.29 = 0.5, so he stops halfway. The clamp keeps the stopping point
            // inside the segment for a very low or high car.
            float h = (pit_car_mix(car, CAR_Y_A, CAR_Y_B) + r->filler_lift - 0.612f) / 0.29f;
            h = h < 0.01f ? 0.01f : h > 0.99f ? 0.99f : h;
            if (t0 > start + (end - start) * h) {
                cues->refuel = 1;
                advance = 0;
            }
        }
    }
    if (advance)
        cam_motion_advance(r->motion, FUEL_MAN, dt, level);
    // Sounds on both edges, when level 1 begins and when it ends.
    if ((level == 1) != (r->fuel_flowing != 0))
        cue_append(cues, CUE_FUEL);
    r->fuel_flowing = level == 1;
    r->refuel_out = (int32_t)cues->refuel;
}

static float hose_accel(const PitCrew *r, int i, const char *track)
{
    float v = 0.0f;
    if (!cam_motion_eval_scalar(r->motion, i, r->tyre_size_blend[i], track, &v) || fabsf(v) <= 0.01f)
        return 0.0f;
    return v;
}

// A damped spring pulling the offset back to zero. The speed is updated first and the new speed
// moves the offset: from offset 0.5 at rest, with accel 0 and dt 0.1, speed becomes -0.5 and
// offset 0.45. At either limit the speed is dropped, so the hose does not keep pushing against it.
static void hose_axis(float *offset, float *speed, float accel, float dt)
{
    *speed = *speed + (-*offset * 10.0f + accel - 2.59f * *speed) * dt;
    *offset = *offset + *speed * dt;
    if (*offset >= 1.0f) {
        *offset = 1.0f;
        *speed = 0.0f;
    } else if (*offset <= -1.0f) {
        *offset = -1.0f;
        *speed = 0.0f;
    }
}

static void tyre_man_step(PitCrew *r, int i, float t0, float dt, int32_t level, PitSoundCues *cues)
{
    const PitWheelWindow *w = &r->wheel_windows[i];
    // The first weight fades from 1 to 0 as the old wheel is released, the second rises from 0 to
    // 1 as the new one is fixed. The ramps meet their ends without a jump if each rate is one over
    // its window's length.
    r->wheel_weights[i][0] = t0 < w->release_start ? 1.0f
                             : t0 < w->release_end ? (w->release_end - t0) * w->release_rate
                                                   : 0.0f;
    r->wheel_weights[i][1] = t0 < w->fix_start ? 0.0f : t0 < w->fix_end ? 1.0f - (w->fix_end - t0) * w->fix_rate : 1.0f;
    cam_motion_advance(r->motion, i, dt, level);
    // The cue search below needs the time on both sides of the advance, so that it covers just the
    // stretch played in this frame.
    float t1 = cam_motion_get_time(r->motion, i);
    PitHose *h = &r->hoses[i];
    hose_axis(&h->offset_x, &h->speed_x, hose_accel(r, i, "cable_accel_x"), dt);
    hose_axis(&h->offset_z, &h->speed_z, hose_accel(r, i, "cable_accel_z"), dt);
    static const struct {
        const char *name;
        uint8_t cue;
    } tools[] = {{"wheel_gun", CUE_GUN}, {"wheel_nut", CUE_NUT}, {"tire_sound2", CUE_TYRE}, {"jack_up", CUE_JACK}};
    for (const auto &t : tools)
        if (cam_motion_cue_between(r->motion, i, t.name, t0, t1, dt) > 0.0f)
            cue_append(cues, t.cue);
}

void pit_animate_crew(PitCrew *r, uint32_t car, float dt, PitSoundCues *cues)
{
    if (!cues)
        return;
    // Cleared before the checks, so a refused call leaves the caller an empty cue list instead of
    // the last frame's sounds.
    memset(cues, 0, sizeof(*cues));
    /* a broken step would leave the hoses without a position for good */
    if (!r || !r->motion || car == 0 || !isfinite(dt) || dt < 0.0f)
        return;
    int round = pit_round_zero();
    int32_t phase = pit_get_stop_phase(car);
    uint32_t work = guest_read_u16(car + CAR_WORK_FLAGS);
    uint32_t timer = guest_read_u16(car + CAR_STOP_TIMER);
    if (phase == 0) {
        if (r->phase != 0)
            pit_crew_reset(r, r->motion);
        pit_round_restore(round);
        return;
    }
    if (r->phase == 0) {
        pit_crew_reset(r, r->motion);
        // Everyone takes part at first; crew_choose narrows this from the work flags on later
        // frames of phase 1.
        for (int i = 0; i < PIT_CREW_MEMBERS; i++)
            r->participate[i] = 1;
    }
    crew_choose(r, car, phase, work);
    int refuelling = pit_is_refuelling((uint16_t)work, (uint16_t)timer);
    int32_t level[PIT_CREW_MEMBERS];
    crew_levels(r, phase, refuelling, level);
    for (int i = 0; i < PIT_CREW_MEMBERS; i++) {
        if (!r->active[i])
            continue;
        if (i < PIT_TYRE_MEN && cam_motion_label_passed(r->motion, i, "tire_end"))
            r->tyre_done[i] = 1;
        // Staying in a phase or moving up by one plays on smoothly. Another change, such as 0 to 3
        // or 2 to 1, jumps to the level because the motion in between was not played.
        if (phase != r->phase && phase != r->phase + 1)
            cam_motion_seek_level(r->motion, i, level[i]);
        float t0 = cam_motion_get_time(r->motion, i);
        if (i == FUEL_MAN)
            fuel_man_step(r, car, t0, dt, level[i], cues);
        else if (i == LOLLIPOP_MAN)
            cam_motion_advance(r->motion, i, dt, level[i]);
        else
            tyre_man_step(r, i, t0, dt, level[i], cues);
    }
    // Sounds on the frame bit 9 appears and stays quiet while it remains set.
    if ((work & 0x200u) && !r->work_bit9_seen)
        cue_append(cues, CUE_WORK);
    r->work_bit9_seen = (work & 0x200u) != 0;
    r->phase = phase;
    pit_round_restore(round);
}
