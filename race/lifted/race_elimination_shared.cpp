/*
 * race_elimination_shared.cpp: what the elimination mode does the same in
 * both builds: arming it, and stopping eliminated cars where they are and
 * holding them there.
 */
#define SIM_NF 0

#include <stdio.h>
#include <string.h>

#include "race/lifted/race_session_local.h"

namespace {

// Byte offsets in the car record of four groups of three floats. A flat index k picks group k / 3
// and component k % 3, so k = 7 is at 2212 + 4.
const uint32_t kWheelTriples[4] = {2184, 2196, 2212, 2224};

// Clears the velocity vector and the speeds derived from it together, so that no stale speed is
// left beside a zero velocity.
void stop_motion(uint32_t car)
{
    for (uint32_t k = 0; k < 3; k++)
        guest_set(car, CAR_VELOCITY, k, 0.0f);
    guest_set(car, CAR_FORWARD_SPEED, 0.0f);
    guest_set(car, CAR_LATERAL_SPEED, 0.0f);
    guest_set(car, CAR_SPEED, 0.0f);
    guest_set(car, CAR_TAKES_NO_PART, 1);
}

// Writes back what custom_stop_car() saved. The offsets and counts in both must match, so change
// them together.
void put_pose(uint32_t car, const RaceStopState &st)
{
    for (uint32_t k = 0; k < 3; k++)
        guest_set(car, CAR_POSITION, k, st.position[k]);
    for (uint32_t k = 0; k < 12; k++)
        guest_write_f32(car + kWheelTriples[k / 3] + 4u * (k % 3), st.wheels[k]);
    for (uint32_t k = 0; k < 18; k++)
        guest_write_f32(car + 272u + 4u * k, st.orient[k]);
    guest_set(car, CAR_FRONT_SLIP_MEAN, st.word_1392);
    guest_set(car, CAR_DISTANCE, st.distance);
}

} // namespace

void custom_arm_elimination(RaceSession *s, int32_t on)
{
    if (!s)
        return;
    RaceElimination &el = s->elim;
    // Runs when disarming too: it drops the eliminated flags and the saved poses, so no car is
    // held any longer.
    memset(&el, 0, sizeof el);
    el.lap = -1;
    el.armed = on != 0;
    el.total = s->field_size > 0 ? s->field_size : s->official_count + s->phantom_count;
    el.thunder = 1;
    if (!on)
        return;
    // The phantoms may have a context of their own, so the lap count is zeroed in both. Disarming
    // returns earlier and does not put the old counts back.
    guest_write_i32(RACE_GUEST_CONTEXT + GUEST_CONTEXT_LAPS, 0);
    if (s->phantom_count > 0 && s->ph.context)
        guest_write_i32(s->ph.context + GUEST_CONTEXT_LAPS, 0);
    // Refreshes the ranking before it is read. The start distance is that of the best-placed car
    // still running, or 0 if there is none.
    race_session_update_positions(s);
    for (int32_t k = 0; k < s->pos.rank_count; k++) {
        const RacePositionEntry &e = s->pos.entry[s->pos.rank_order[k]];
        if (!e.eliminated && !e.finished) {
            el.start_dist = e.distance;
            break;
        }
    }
    fprintf(stderr, "custom modes: elimination armed, laps=0 start_dist=%.2f\n", (double)el.start_dist);
}

void custom_stop_car(RaceSession *s, int32_t id)
{
    if (s->ph.native) {
        // Native phantoms are numbered after the official cars: with 6 of those, id 8 is phantom
        // 2. Other ids are ignored in this mode.
        int32_t j = id - s->official_count;
        if (j >= 0 && j < s->phantom_count) {
            NativePhantom &np = s->ph.native_phantom[j];
            np.finished = 1;
            np.speed = 0.0f;
            // The race clock runs at three ticks per millisecond, so 3000 ticks give 1000 ms.
            np.finish_ms = guest_get(s->race, RACE_CLOCK) / 3u;
            fprintf(stderr, "custom modes: stop id=%d native phantom finished\n", id);
        }
        return;
    }
    uint32_t car = race_entry_car(s, id);
    if (!car)
        return;
    // `id` indexes the array directly and must be within it. The eliminated flag is not set here;
    // the caller has to set it for custom_hold_stopped_cars() to hold the car.
    RaceStopState &st = s->elim.stop[id];
    for (uint32_t k = 0; k < 3; k++)
        st.position[k] = guest_get(car, CAR_POSITION, k);
    for (uint32_t k = 0; k < 12; k++)
        st.wheels[k] = guest_read_f32(car + kWheelTriples[k / 3] + 4u * (k % 3));
    for (uint32_t k = 0; k < 18; k++)
        st.orient[k] = guest_read_f32(car + 272u + 4u * k);
    st.word_1392 = guest_get(car, CAR_FRONT_SLIP_MEAN);
    st.distance = guest_get(car, CAR_DISTANCE);
    stop_motion(car);
    // Car 0 is stopped like the others but not marked as finished.
    if (id != 0)
        guest_set(car, CAR_FINISHED, 1);
    fprintf(stderr,
            "custom modes: stop id=%d pos=%.2f,%.2f,%.2f speed=%.2f vel=%.2f,%.2f,%.2f passable=%d finish=%d\n", id,
            (double)st.position[0], (double)st.position[1], (double)st.position[2], (double)guest_get(car, CAR_SPEED),
            (double)guest_get(car, CAR_VELOCITY, 0), (double)guest_get(car, CAR_VELOCITY, 1),
            (double)guest_get(car, CAR_VELOCITY, 2), guest_get(car, CAR_TAKES_NO_PART), guest_get(car, CAR_FINISHED));
}

void custom_hold_stopped_cars(RaceSession *s)
{
    if (!s->elim.armed || s->ph.native)
        return;
    for (int32_t id = 0; id < s->official_count + s->phantom_count && id < RACE_FIELD_MAX; id++) {
        uint32_t car = s->elim.eliminated[id] ? race_entry_car(s, id) : 0;
        if (!car)
            continue;
        // A flagged car must have been through custom_stop_car() first; otherwise the zeroed pose
        // from arming would be written to it.
        put_pose(car, s->elim.stop[id]);
        stop_motion(car);
    }
}
