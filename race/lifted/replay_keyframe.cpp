/*
 * replay_keyframe.cpp: a recorded car state put back into a running race,
 * for console replays' keyframes and the time trial's ghost. The record
 * is copied whole, then what ties it to this race is put back: the car's
 * links, its slot bytes and the addresses of its race, itself and the
 * driving lines, and the view follower its slot selects. A keyframe also
 * rebuilds the collision manager and may carry the car's contact records,
 * whose edge words it stores as indexes into the course's edge table.
 */
#include "race/lifted/race_replay.h"

#include "platform/host/host.h"
#include "race/lifted/race_session_local.h"
#include "race/lifted/race_session_state.h"
#include "sim/ai/collide/collide.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <string.h>

namespace {

enum : uint32_t {
    CAR_LINKS_BYTES = 20,
    CAR_SLOT_AT = 1348,     /* and the byte after it */
    CAR_RACE_AT = 248,
    CAR_SELF_AT = 252,
    CAR_LINES_AT = 256,
    CAR_HEADING_AT = 1652,
    CAR_PITCH_AT = 1644,
    CAR_LAG_A = 1792,
    CAR_LAG_B = 1796,
    CAR_TIMING_AT = 1816,
    CAR_FRACTION_AT = 1364,
    RACE_CONTACTS_AT = 55928,
    CONTACT_SIZE = 1264,
    CONTACT_CHAIN_AT = 1160,
    /* the keyframe */
    KEY_TICK_OFFSET = 2,
    KEY_CAR = 84,
    KEY_CONTACT_MARK = 4340,
    KEY_CONTACTS = 4348,
    KEY_CONTACT_SIZE = 68,
    KEY_CONTACT_COUNT = 8,
    CONTACT_KEPT = 16,
    CONTACT_EDGE_AT = 44,
    /* a playback's clock at its first keyframe */
    PLAYBACK_CLOCK = 100,
};

} // namespace

void race_place_car_state(uint32_t race, int32_t car, const uint8_t *state, uint32_t tick_offset)
{
    uint32_t c = guest_race_car(race, car);
    uint8_t links[CAR_LINKS_BYTES], slot[2];
    guest_copy_out(links, c, sizeof links);
    guest_copy_out(slot, c + CAR_SLOT_AT, sizeof slot);
    guest_copy_in(c, state, GUEST_CAR_SIZE);
    guest_copy_in(c, links, sizeof links);
    guest_copy_in(c + CAR_SLOT_AT, slot, sizeof slot);
    guest_write_u32(c + CAR_RACE_AT, race);
    guest_write_u32(c + CAR_SELF_AT, c);
    guest_write_u32(c + CAR_LINES_AT, race + RACE_LINE_HOLDER_AT);
    guest_write_u32(c + CAR_LAG_B, 0);
    guest_write_u32(c + CAR_LAG_A, 0);
    uint32_t follower = race + RACE_FOLLOWERS_AT + GUEST_VIEW_FOLLOWER_SIZE * slot[0];
    guest_fill(follower, 0, GUEST_VIEW_FOLLOWER_SIZE);
    guest_write_u32(follower + 0, guest_read_u32(c + CAR_HEADING_AT));
    guest_write_u32(follower + 12, guest_read_u32(c + CAR_PITCH_AT));
    guest_write_u32(c + CAR_TIMING_AT, (guest_get(race, RACE_CLOCK) - tick_offset + 50u) / 3u);
}

/* The restore with the collision manager of the build the race runs on. */
static void restore_car_state(uint32_t race, int32_t car, const uint8_t *key, void (*collide_init)(uint32_t race))
{
    race_place_car_state(race, car, key + KEY_CAR, key[KEY_TICK_OFFSET]);
    collide_init(race);

    uint32_t sum = 0;
    for (uint32_t i = KEY_CONTACT_MARK; i < REPLAY_KEYFRAME_BYTES; i++)
        sum += key[i];
    if (sum == 0 || plat_read_u32le(key + KEY_CONTACT_MARK) != 0)
        return;
    uint32_t contact = race + RACE_CONTACTS_AT + CONTACT_SIZE * (uint32_t)car;
    uint32_t base = guest_read_u32(contact + CONTACT_CHAIN_AT);
    base = guest_read_u32(base + 4);
    base = guest_read_u32(base + 220);
    base = guest_read_u32(base + 132);
    for (uint32_t k = 0; k < KEY_CONTACT_COUNT; k++) {
        uint32_t d = contact + 8 + KEY_CONTACT_SIZE * k;
        const uint8_t *from = key + KEY_CONTACTS + KEY_CONTACT_SIZE * k;
        guest_copy_in(d + CONTACT_KEPT, from + CONTACT_KEPT, KEY_CONTACT_SIZE - CONTACT_KEPT);
        guest_write_u32(d + CONTACT_EDGE_AT, base + 16u * plat_read_u32le(from + CONTACT_EDGE_AT));
    }
}

void replay_restore_car_state(uint32_t race, int32_t car, const uint8_t *key)
{
    if (!key || car < 0 || car >= GUEST_RACE_CARS_MAX)
        return;
    restore_car_state(race, car, key, sim_collide_init);
}

int race_session_restore_keyframe(RaceSession *s, int32_t car, const uint8_t *key, int first)
{
    if (!s || !s->race || !key || car < 0 || car >= guest_get(s->race, RACE_CAR_COUNT))
        return 0;
    RaceFpuScope fpu;
    fpu.enter();
    if (first) {
        guest_set(s->race, RACE_CLOCK, (uint32_t)PLAYBACK_CLOCK);
        guest_write_u32(guest_get(s->race, RACE_CONTEXT) + GUEST_CONTEXT_START_TIMER, 0);
    }
    restore_car_state(s->race, car, key, s->native_float ? sim_collide_init_nf : sim_collide_init);
    guest_write_f32(guest_race_car(s->race, car) + CAR_FRACTION_AT, 0.0f);
    return 1;
}
