/*
 * race_poses.cpp: the cars' poses copied from the lifted race into the
 * race view every frame: the course gadgets as the race moves them, each
 * slot's effect frame, the player's car with its body, the official
 * opponents of the view's slots with their wheels, then the phantoms in
 * the slots after them.
 */
#include "race/context/race_context_local.h"
#include "sim/ai/course/course_layout.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_layout.h"

#include <cstring>

namespace {

/* Four wheel slots as the view takes them: (steer, spin, height) each. */
void body_of(const RaceWheelSlot wheels[4], float body[12])
{
    for (int w = 0; w < 4; w++) {
        memcpy(&body[3 * w], &wheels[w].steer_bits, sizeof(float));
        body[3 * w + 1] = wheels[w].spin;
        body[3 * w + 2] = wheels[w].travel;
    }
}

/* The view draws its own copy of the course's gadgets, loaded with their
 * models; the session moves its copy. The view is told the layout
 * variant of the player's course and takes the session's records over
 * its own, each keeping the view's kind reference. Two lists of
 * different sizes are not the same course's, and are left alone. */
void copy_course_gadgets(RaceContext *c)
{
    uint32_t car = race_session_car_address(c->session, 0);
    if (!car)
        return;
    uint32_t course = guest_get(car, CAR_COURSE);
    CourseGadgets *shown = race_view_set_gadget_set(c->view, guest_get(course, COURSE_VARIANT));
    const CourseGadgetList *moved = race_session_gadget_list(c->session);
    if (!shown || !moved || !shown->list.instances || !moved->instances ||
        shown->list.instance_count != moved->instance_count)
        return;
    for (int32_t i = 0; i < moved->instance_count; i++) {
        CourseGadget *to = &shown->list.instances[i];
        const GadgetDef *kind = to->def;
        *to = moved->instances[i];
        to->def = kind;
    }
}

} // namespace

void race_update_car_wheels(RaceContext *c, int32_t car, const float basis[9])
{
    uint32_t g = c && c->session && basis ? race_session_car_address(c->session, car) : 0;
    if (!g)
        return;
    uint32_t layout = GUEST_WHEEL_LAYOUTS + 84u * guest_get(guest_car_spec(g), SPEC_LAYOUT_ROW);
    int n = guest_read_u8(layout + 1);
    n = n < 4 ? n : 4;
    float spin[4] = {}, previous[4] = {}, overlay[4] = {};
    for (int i = 0; i < n; i++) {
        uint32_t w = guest_car_wheel(g, i);
        /* the wheel's mount in course order (x, height, -v); its sides of
         * the body's third and first axes pick the slot, so the wheels
         * land in four slots whatever their order in the car */
        float x = guest_get(w, WHEEL_MOUNT, 0), y = guest_get(w, WHEEL_MOUNT, 2), z = -guest_get(w, WHEEL_MOUNT, 1);
        int back = x * basis[2] + y * basis[5] + z * basis[8] > 0.0f;
        int first = x * basis[0] + y * basis[3] + z * basis[6] > 0.0f;
        int slot = 2 * back + 1 - first;
        spin[slot] = guest_get(w, WHEEL_SPIN);
        previous[slot] = guest_get(g, CAR_PREV_SPIN, (uint32_t)i);
        overlay[slot] = guest_get(w, WHEEL_BRAKE_HEAT);
    }
    race_view_set_wheel_overlay(c->view, car, overlay);
    race_view_set_wheel_spin_blend(c->view, car, spin, previous, guest_get(g, CAR_BLEND_WEIGHT));
}

int race_car_view_pose(const RaceSession *session, int32_t official, float position[3], float basis[9], float body[12])
{
    RaceWheelSlot wheels[4];
    if (!race_session_car_pose(session, official, position, basis, wheels))
        return 0;
    body_of(wheels, body);
    return 1;
}

void race_update_view_poses(RaceContext *c)
{
    if (!c || !c->session)
        return;
    copy_course_gadgets(c);
    float position[3], basis[9], body[12], a, b;
    for (int32_t i = 0; i <= c->opponent_slots; i++) {
        if (race_session_car_frame(c->session, i, position, basis, &a, &b))
            race_view_set_slot_fx(c->view, i, position, basis, a, b);
        else
            race_view_set_slot_fx(c->view, i, nullptr, nullptr, 0.0f, 0.0f);
    }
    float player_at[3], player_basis[9], player_body[12];
    int player = race_car_view_pose(c->session, 0, player_at, player_basis, player_body);
    if (player) {
        race_view_set_player_pose(c->view, player_at, player_basis, player_body);
        race_update_car_wheels(c, 0, player_basis);
    }
    for (int32_t i = 1; i <= c->opponent_slots; i++) {
        if (race_car_view_pose(c->session, i, position, basis, body)) {
            race_view_set_opponent_pose(c->view, i - 1, position, basis, body);
            race_update_car_wheels(c, i, basis);
        } else
            race_view_set_opponent_pose(c->view, i - 1, nullptr, nullptr, nullptr);
    }
    /* the phantoms after the official opponents; a native phantom's wheels
     * turn at its speed (a 0.3 m wheel, degrees a frame). The view keeps a
     * slot's effect frame from race to race, and a phantom has none of its
     * own: without that its shadow would lie where an earlier race's car
     * of that slot stood, not on the ground under it. */
    int32_t phantoms = race_session_phantom_count(c->session);
    for (int32_t i = 0; i < phantoms; i++) {
        int32_t index = c->opponent_slots + i;
        race_view_set_slot_fx(c->view, index + 1, nullptr, nullptr, 0.0f, 0.0f);
        RaceWheelSlot wheels[4];
        if (race_session_phantom_pose(c->session, i, position, basis, wheels)) {
            body_of(wheels, body);
            race_view_set_opponent_pose(c->view, index, position, basis, body);
        } else {
            race_view_set_opponent_pose(c->view, index, nullptr, nullptr, nullptr);
        }
        float speed = race_session_native_phantom_speed(c->session, i);
        race_view_set_wheel_spin(c->view, index, speed / 0.3f * 57.295776f / 60.0f);
    }
    race_update_ghost_slot(c, player_at, player_basis, player_body, player);
}
