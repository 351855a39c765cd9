/*
 * ui_transition.cpp: the page transition animator (a plain or snapshot
 * progress from 1 to 0, or a grid of blocks that fade out in a sweep with
 * a little jitter), and the small numeric helpers the toolkit and the
 * menu host share.
 */
#include "ui/ui_local.h"

#include <math.h>
#include <string.h>

// Runs a page transition as a small state machine on UiTransition and offers a few stateless
// numeric helpers. ui_start_transition arms it, ui_transition_step advances it once per 1/60 s
// tick, and ui_reset_transition releases it. State 0 becomes 1 on the first tick, 1 waits for the
// release, 2 runs, and 3 is finished. Type 2 counts down a timer for each grid cell, and other
// types count one progress value down to 0. Ticks before the release only raise the step count, so
// nothing fades until ui_reset_transition has moved state 1 to 2.
#define UI_SCREEN_W 640.0f
#define UI_SCREEN_H 480.0f

static const float ui_block_rate = 0.13333332f;
static const float ui_plain_rate = 0.033333331f;

void ui_transition_init(UiTransition *t, int32_t type)
{
    if (!t)
        return;
    memset(t, 0, sizeof(*t));
    t->type = type;
    t->state = 3;
    t->effect = 1;
    t->darken = 1;
    t->dim = 0.1f;
    t->trail_alpha = 0.5f;
    t->spread = 0.125f;
    t->sweep = 2.0f;
    t->columns = 32;
    t->rows = 24;
    t->seed = 0x12345678u;
    t->rate = type == 2 ? ui_block_rate : ui_plain_rate;
}

/* The next jitter in 0..1 of the block grid, from its seed. */
float ui_transition_jitter(uint32_t *seed)
{
    *seed = *seed * 17u + 17u;
    // Both 16-bit halves of e come out as the same xor of the seed's halves. A nonzero e therefore
    // has a bit set in its upper half, and z below is at most 15.
    uint32_t e = *seed ^ ((*seed << 16) | (*seed >> 16));
    // Without this return the search for the top bit would never find one and would shift past 31.
    if (e == 0)
        return 0;
    int z = 0;
    while (!(e & (0x80000000u >> z)))
        z++;
    uint32_t mantissa = (uint32_t)((uint64_t)e << (z + 2)) >> 9;
    // The float is assembled from its bits: exponent 126 - z puts it in 2^-(z+1) up to 2^-z, so
    // the result stays below 1. With z = 0 it lies in 0.5..1.
    uint32_t bits = ((uint32_t)(126 - z) << 23) | mantissa;
    float r;
    memcpy(&r, &bits, sizeof(r));
    return r;
}

static void ui_transition_build_grid(UiTransition *t)
{
    int32_t columns = t->columns, rows = t->rows;
    // The product is taken in 64 bits so that large counts cannot wrap past the limit.
    // ui_transition_cell_count applies the same test, so a rejected grid counts as 0 cells.
    if (columns <= 0 || rows <= 0 || (int64_t)columns * rows > UI_TRANSITION_MAX_CELLS)
        return;
    float cw = UI_SCREEN_W / (float)columns, ch = UI_SCREEN_H / (float)rows;
    for (int32_t i = 0; i < rows; i++) {
        for (int32_t j = 0; j < columns; j++) {
            UiTransitionCell *c = &t->cells[j + i * columns];
            c->x = c->source_x = (float)j * UI_SCREEN_W / (float)columns;
            c->y = c->source_y = (float)i * UI_SCREEN_H / (float)rows;
            c->w = cw;
            c->h = ch;
            float r = ui_transition_jitter(&t->seed);
            // A sweep of 0 or more starts at the left column, a negative one at the right.
            float across = (float)(t->sweep >= 0 ? j : columns - j) / (float)columns;
            // With the defaults (spread 0.125, sweep 2, 32 columns) column 0 gets 1 to 1.125 and
            // column 31 gets 2.9375 to 3.0625, so the right edge fades last.
            c->timer = t->spread * r + 1.0f + across * fabsf(t->sweep);
        }
    }
}

static int32_t ui_transition_cell_count(const UiTransition *t)
{
    int64_t n = (int64_t)t->columns * t->rows;
    return n > 0 && n <= UI_TRANSITION_MAX_CELLS ? (int32_t)n : 0;
}

void ui_start_transition(UiProject *project, int32_t type, int32_t mode, float seconds)
{
    if (!project)
        return;
    project->fade_seconds = project->fade_value = project->fade_rate = 0;
    project->fade_done = 1;
    UiTransition *t = &project->transition;
    // Settings and the jitter seed carry over when the same type starts again; only a change of
    // type restores the defaults.
    if (t->type != type)
        ui_transition_init(t, type);
    int timed = isfinite(seconds) && seconds > 0;
    t->mode = mode;
    t->steps = 0;
    t->tail = 0;
    t->active = timed;
    // Mode 1 goes straight to waiting for the release; the others reach that state with their
    // first tick.
    t->state = mode == 1 ? 1 : 0;
    t->progress = mode != 0 ? 1.0f : 0.0f;
    // Rate is per tick: 0.5 seconds gives 1/30. An untimed start keeps the old rate and stays
    // inactive.
    if (timed)
        t->rate = 1.0f / (seconds * 60.0f);
    if (type == 2)
        ui_transition_build_grid(t);
    if (type == 1 && mode != 1)
        t->dim = 0.1f;
    project->snapshot_step = 0;
    project->cursor_hold_transition = timed;
    // Mode 1 keeps the texture already in slot 0.
    if (mode != 1)
        project->snapshot_textures[0] = ui_capture_screen(project, project->snapshot_textures[0], 0, 0, UI_SCREEN_W,
                                                          UI_SCREEN_H);
}

void ui_transition_step(UiTransition *t)
{
    if (!t || !t->active)
        return;
    t->steps++;
    if (t->state == 0)
        t->state = 1;
    if (t->state != 2)
        return;
    if (t->type == 2) {
        int any = 0;
        int32_t n = ui_transition_cell_count(t);
        for (int32_t i = 0; i < n; i++) {
            if (t->cells[i].timer > 0) {
                t->cells[i].timer -= t->rate;
                any = 1;
            }
        }
        // The tick that brings the last timer to 0 still counts as busy, so the end comes one tick
        // later.
        if (!any) {
            t->state = 3;
            t->active = 0;
        }
        return;
    }
    t->progress -= t->rate;
    if (t->progress < 0) {
        t->progress = 0;
        // The first pass below 0 holds progress at 0 for one more tick. At rate 0.25 progress
        // reaches 0 on tick 4, sets tail on tick 5 and ends on tick 6.
        if (!t->tail) {
            t->tail = 1;
            return;
        }
        t->state = 3;
        t->active = 0;
    }
}

void ui_reset_transition(UiProject *project)
{
    if (!project)
        return;
    UiTransition *t = &project->transition;
    if (t->state == 1) {
        // On release, mode 0 ends at once, while modes 1 and 2 start to run.
        if (t->mode == 0) {
            t->state = 3;
            t->active = 0;
        } else if (t->mode == 1 || t->mode == 2) {
            t->state = 2;
        }
    }
    if (t->state == 2 || !t->active) {
        project->cursor_hold_transition = 0;
        if (project->pointer_image_reset_pending) {
            project->pointer_image[0] = 0;
            project->pointer_image_reset_pending = 0;
        }
    }
}

float ui_transition_time_left(const UiProject *project)
{
    if (!project)
        return 0;
    const UiTransition *t = &project->transition;
    if (!t->active || t->state != 2 || !(t->rate > 0))
        return 0;
    float remaining = t->progress;
    if (t->type == 2) {
        remaining = 0;
        int32_t n = ui_transition_cell_count(t);
        for (int32_t i = 0; i < n; i++)
            if (t->cells[i].timer > remaining)
                remaining = t->cells[i].timer;
    }
    // The 2 added ticks cover the tail: progress 1 at rate 0.25 gives (4 + 2) / 60 = 0.1 s. For a
    // grid the longest timer decides.
    return ((remaining > 0 ? remaining : 0) / t->rate + 2.0f) / 60.0f;
}

UiTransition *ui_get_transition(UiProject *project)
{
    return project ? &project->transition : nullptr;
}

// The sign of step must point toward target; a value already past it in that direction snaps back
// to target.
float ui_approach(float value, float target, float step)
{
    float v = value + step;
    if ((step >= 0 && v >= target) || (step < 0 && v <= target))
        return target;
    return v;
}

int ui_step_toward(float *value, float target, float step)
{
    float v = *value + step;
    // Landing exactly on target still returns 0. From 0 toward 1 by 0.5, the third call is the one
    // that returns 1.
    if ((step >= 0 && v > target) || (step < 0 && v < target)) {
        *value = target;
        return 1;
    }
    *value = v;
    return 0;
}

float ui_lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float ui_zoom_curve(float x)
{
    float v = x * x + 1.0f;
    return v < 1 ? 1 : v > 2 ? 2 : v;
}

int32_t ui_alpha_byte(float x)
{
    float v = x * 128.0f;
    // Written as a negated test so that NaN also gives 0. An x of 1 maps to 128, and the cap of
    // 255 is met just below 2.
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : (int32_t)v;
}

// The sign of duration gives the direction: positive rises to 1, negative falls to 0. Zeroing it
// at the end makes the return of 1 happen once per fade.
int ui_fade_step(UiFadeRecord *record, float *value, float seconds)
{
    if (!record || !value || record->duration == 0)
        return 0;
    *value += seconds / record->duration;
    if (record->duration > 0 && *value >= 1) {
        *value = 1;
        record->duration = 0;
        return 1;
    }
    if (record->duration < 0 && *value <= 0) {
        *value = 0;
        record->duration = 0;
        return 1;
    }
    return 0;
}

void ui_rect_to_pixels(const float rect[4], int32_t width, int32_t height, int32_t field, int32_t out[4])
{
    float sx = (float)width / UI_SCREEN_W, sy = (float)height / UI_SCREEN_H;
    float y = rect[1] * sy, h = rect[3] * sy;
    if (field) {
        y *= 0.5f;
        h *= 0.5f;
    }
    float v[4] = {rect[0] * sx, y, rect[2] * sx, h};
    // Casting NaN or an out-of-range float to int is undefined, so those become 0. Others are cut
    // toward zero.
    for (int i = 0; i < 4; i++)
        out[i] = v[i] > -2147483648.0f && v[i] < 2147483648.0f ? (int32_t)v[i] : 0;
}

// Applies two row-major 3x3 matrices to the same p and subtracts the results.
void ui_vector_difference(const float a[9], const float b[9], const float p[3], float out[3])
{
    for (int r = 0; r < 3; r++) {
        float pa = a[r * 3] * p[0] + a[r * 3 + 1] * p[1] + a[r * 3 + 2] * p[2];
        float pb = b[r * 3] * p[0] + b[r * 3 + 1] * p[1] + b[r * 3 + 2] * p[2];
        out[r] = pa - pb;
    }
}
