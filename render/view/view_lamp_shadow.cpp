/*
 * view_lamp_shadow.cpp: the car lamps' shadows. Before the course is
 * drawn, every lamp of the frame's list that can cast gets its tile of the
 * lamp shadow atlas, into which the course, the cars that are not
 * see-through and the shown course gadgets are drawn as casters; the
 * model draws of the frame then sample the atlas.
 */
#include "render/view/view_local.h"

#include <string.h>

namespace {

// Slot 0 is the player and the field is stored from index 0, so slot 3 is field_slots[2].
CarSlotPose *slot_pose(RaceView *view, int slot)
{
    return slot == 0 ? &view->player : &view->field_slots[slot - 1];
}

void cast(LampShadowAtlas *atlas, GpuModel *model, const ModelDraw *draw)
{
    if (model)
        render_draw_lamp_shadow(atlas, model, draw);
}

void cast_gadgets(RaceView *view, LampShadowAtlas *atlas, const ModelDraw *placed)
{
    const CourseScene *s = view->scene;
    // The GPU array can be null while the scene has gadgets, when its allocation failed, so both
    // are checked.
    if (!view->gadget_models || !s->gadgets)
        return;
    const CourseGadgetList *list = &s->gadgets->list;
    for (int32_t i = 0; list->instances && i < list->instance_count; i++) {
        const CourseGadget *g = &list->instances[i];
        // The sign is tested before the cast, as a negative index would turn into a huge unsigned
        // one. Gadgets that view_blink_on reports as off cast nothing.
        if (g->def_index < 0 || (uint32_t)g->def_index >= view->gadget_model_count || !view_blink_on(g))
            continue;
        ModelDraw d = *placed;
        memcpy(d.rot, g->rot, sizeof d.rot);
        memcpy(d.pos, g->pos, sizeof d.pos);
        cast(atlas, view->gadget_models[g->def_index], &d);
    }
}

} // namespace

// Casts into whichever tile is open, so it must be called between render_begin_lamp_tile and
// render_finish_lamp_tile.
void view_draw_car_lamp_shadow(RaceView *view, const CarGpuSet *set, const CarModel *car, const ModelDraw *car_draw,
                               int detailed, const float spin_steer[12], const float (*wheel_poses)[8],
                               const PitCrew *crew)
{
    if (!view || !set || !car || !car_draw)
        return;
    LampShadowAtlas *atlas = view->lamp_shadow_atlas;
    ModelDraw body;
    view_car_body_pose(&body, car, car_draw, crew, 1);
    // The full body is cast alone, without the separate tyres, when no detail is wanted or no
    // wheel-less body could be made.
    if (!(detailed && set->body_without_wheels)) {
        cast(atlas, set->body, &body);
        return;
    }
    cast(atlas, set->body_without_wheels, &body);
    const float still[3] = {0, 0, 0};
    for (int j = 0; j < 4; j++) {
        if (!set->tyres[j])
            continue;
        ModelDraw wheel;
        // Each wheel has three floats of state, so wheel 2 reads from spin_steer + 6; without
        // states the wheel is cast unturned.
        view_wheel_transform(car, spin_steer ? spin_steer + 3 * j : still, wheel_poses ? wheel_poses[j] : NULL, j,
                             &body, &wheel);
        // The crew's wheel numbers swap each pair: j of 0, 1, 2, 3 asks for 1, 0, 3, 2. This must
        // follow view_wheel_transform, whose position it replaces during a pit stop.
        view_crew_wheel_position(crew, j ^ 1, wheel.pos);
        cast(atlas, set->tyres[j], &wheel);
    }
}

void view_draw_lamp_shadows(RaceView *view, const ModelDraw *world)
{
    if (!view || !view->scene || !world || !render_begin_lamp_shadows(&view->lamp_shadow_atlas))
        return;
    CourseScene *s = view->scene;
    // Read only after render_begin_lamp_shadows, which is given the pointer's address and may set
    // it.
    LampShadowAtlas *atlas = view->lamp_shadow_atlas;
    ModelDraw placed;
    memset(&placed, 0, sizeof placed);
    // An identity rotation at the origin: the course models are cast as they stand, and
    // cast_gadgets puts each gadget's own pose into a copy.
    placed.rot[0] = placed.rot[4] = placed.rot[8] = 1.0f;
    for (uint32_t lamp = 0; lamp < RENDER_MAX_CAR_LAMPS; lamp++) {
        if (!render_begin_lamp_tile(atlas, lamp))
            continue;
        cast(atlas, view->course_models[0], &placed);
        cast(atlas, view->course_models[2], &placed);
        for (int slot = 0; slot < VIEW_SLOT_COUNT; slot++) {
            const CarSlotPose *pose = slot_pose(view, slot);
            // The player's car casts whenever it is loaded, even with shown at 0; a field car must
            // be shown and have an opacity of 0, as any value above that means see-through.
            if (!s->cars[slot] || (slot > 0 && (!pose->shown || pose->opacity > 0.0f)))
                continue;
            ModelDraw d = *world;
            // The player's car keeps the pose of the world draw passed in, so only field cars take
            // theirs from the slot.
            if (slot > 0) {
                memcpy(d.rot, pose->basis, sizeof d.rot);
                memcpy(d.pos, pose->position, sizeof d.pos);
            }
            d.lamps_on = s->drivers ? s->drivers[slot].brake_lamps : 0;
            // The player's pose counts as detailed only while it is shown; field cars that are not
            // shown were already skipped above.
            int detailed = slot == 0 ? (pose->shown && pose->has_body) : pose->has_body;
            view_draw_car_lamp_shadow(view, &view->car_gpu[slot], s->cars[slot], &d, detailed, pose->body,
                                      pose->has_wheels ? pose->wheels : NULL, (const PitCrew *)view->car_states[slot]);
        }
        cast_gadgets(view, atlas, &placed);
        render_finish_lamp_tile(atlas);
    }
    render_end_lamp_shadows(atlas);
}
