/*
 * view_context.cpp: the race view's life and its load request: the codes,
 * models and wheel geometry of the player car and the field. Codes become
 * parts of file names, so a code is at most 31 characters and holds no
 * folder separator.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Zeroed memory gives the setters below a view with no loader, no field cars and no wheel geometry
// set. The caller owns the result and ends it with view_destroy; NULL means an allocation failed.
RaceView *view_create(const char *disc_path)
{
    RaceView *view = (RaceView *)calloc(1, sizeof(RaceView));
    if (!view)
        return NULL;
    // The view keeps its own copy of the path, and a NULL path becomes an empty string, so
    // disc_path is not NULL in a view that was handed out.
    view->disc_path = strdup(disc_path ? disc_path : "");
    if (!view->disc_path) {
        free(view);
        return NULL;
    }
    view->orbit_distance = 6.5f;
    return view;
}

void view_destroy(RaceView *view)
{
    if (!view)
        return;
    if (view->loader) {
        // The wait comes first because the thread may still be at work on loaded_scene; freeing
        // before it ends would pull the memory from under it.
        SDL_WaitThread(view->loader, NULL);
        view_free_scene(view->loaded_scene);
    }
    view_free_afterfire(view);
    view_free_driving_lines(view);
    view_release_scene_gpu(view);
    render_free_model(view->spare_model);
    render_free_planar_shadow(view->cast_shadow_cache);
    render_free_shadow_map(view->shadow_map);
    render_free_lamp_shadows(view->lamp_shadow_atlas);
    view_free_scene(view->scene);
    video_free_texture(view->backdrop);
    free(view->disc_path);
    free(view);
}

static int view_code_valid(const char *code)
{
    // The strict comparison leaves room for the terminating zero. An empty code passes, NULL does
    // not.
    return code && strlen(code) < VIEW_CODE_SIZE && !strchr(code, '/') && !strchr(code, '\\');
}

static void view_store_code(char out[VIEW_CODE_SIZE], const char *code)
{
    // A refused code empties the slot instead of leaving the former code there.
    if (view_code_valid(code))
        memcpy(out, code, strlen(code) + 1);
    else
        out[0] = 0;
}

static int view_slot_valid(int slot)
{
    return slot >= 0 && slot < VIEW_SLOT_COUNT;
}

int view_set_player_parts(RaceView *view, const char *wheel, const char *wing)
{
    // While a loader is held the request stays as it is, here and in the setters below.
    if (!view || view->loader)
        return 0;
    // Unlike view_set_slot_parts, a bad code is not reported here: it is stored as empty and the
    // call still returns 1.
    view_store_code(view->wheel_code, wheel);
    view_store_code(view->wing_code, wing);
    return 1;
}

int view_set_slot_parts(RaceView *view, int slot, const char *wheel, const char *wing)
{
    // Both codes are checked before either is stored, so a refused call changes nothing.
    if (!view || view->loader || !view_slot_valid(slot) || !view_code_valid(wheel) || !view_code_valid(wing))
        return 0;
    // Slot 0 is the player and slot n is field entry n - 1, so slot 3 writes field_wheels[2].
    view_store_code(slot == 0 ? view->wheel_code : view->field_wheels[slot - 1], wheel);
    view_store_code(slot == 0 ? view->wing_code : view->field_wings[slot - 1], wing);
    return 1;
}

int view_set_slot_model(RaceView *view, int slot, const char *code)
{
    if (!view || view->loader || !view_slot_valid(slot) || !view_code_valid(code))
        return 0;
    view_store_code(view->model_codes[slot], code);
    return 1;
}

int view_set_slot_wheel_geometry(RaceView *view, int slot, const float wheels[4][3])
{
    if (!view || view->loader || !view_slot_valid(slot))
        return 0;
    if (!wheels) {
        // NULL withdraws the geometry by its flag alone; the old numbers stay in the array.
        view->wheel_geometry_set[slot] = 0;
        return 1;
    }
    for (int k = 0; k < 4; k++) {
        float a = wheels[k][0], b = wheels[k][1], c = wheels[k][2];
        // The comparisons are negated so that NaN fails them too. The second value may not be
        // below the third: 0.30, 0.20, 0.25 is refused. The copy waits until four wheels have
        // passed.
        if (!isfinite(a) || !isfinite(b) || !isfinite(c) || !(a > 0) || !(c > 0) || !(b >= c))
            return 0;
    }
    memcpy(view->wheel_geometry[slot], wheels, sizeof view->wheel_geometry[slot]);
    view->wheel_geometry_set[slot] = 1;
    return 1;
}

int view_set_field_cars(RaceView *view, const char *const *codes, const int32_t *colours, int count)
{
    if (!view || view->loader || count < 0 || count > VIEW_FIELD_COUNT || (count > 0 && !codes))
        return 0;
    // A first pass checks the codes so that a bad one leaves the old field whole. A NULL entry is
    // allowed and is stored as an empty code.
    for (int i = 0; i < count; i++)
        if (codes[i] && !view_code_valid(codes[i]))
            return 0;
    for (int i = 0; i < count; i++) {
        view_store_code(view->field_codes[i], codes[i]);
        view->field_colours[i] = colours ? colours[i] : 0;
    }
    // Parts belong to the former field, so view_set_slot_parts for a field slot has to come after
    // this call.
    memset(view->field_wheels, 0, sizeof view->field_wheels);
    memset(view->field_wings, 0, sizeof view->field_wings);
    view->field_count = count;
    return 1;
}
