/*
 * strb_button.cpp: buttons of a playing movie: collection in tree order,
 * focus choice and direction-key navigation, the focused and not-focused
 * looks, and the hit boxes the pointer is tested against.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_local.h"

/* Origin and scale of placement i under (ox, oy, sx, sy): the keyframe of
 * the current frame without interpolation or x override. */
static void placement_origin(const StrbPlayer *player, const StrbClip *clip, uint32_t index, float *ox, float *oy,
                             float *sx, float *sy)
{
    uint64_t placement = strb_clip_placement(clip, index);
    // Offset 0 means the placement has no keyframes, and origin and scale then stay the parent's.
    // Otherwise the origin moves by the parent's scale before the scale itself changes: origin
    // 100, scale 2 and a keyframe with x 10 and scale 0.5 give origin 120 and scale 1.
    uint64_t key = strb_keyframe_offset(player, placement, clip->frame);
    if (!key)
        return;
    *ox = *ox + *sx * strb_read_f32(player, key + 16);
    *oy = *oy + *sy * strb_read_f32(player, key + 20);
    *sx = *sx * strb_read_f32(player, key + 8);
    *sy = *sy * strb_read_f32(player, key + 12);
}

// Walks the visible tree depth first, in placement order and not by drawing depth. The count is
// shared by the whole recursion, so the STRB_MAX_BUTTONS limit holds across nested clips too;
// buttons past it are dropped.
static void collect(StrbPlayer *player, StrbClip *clip, float ox, float oy, float sx, float sy, int is_default,
                    StrbButton *out, int *count)
{
    if (!clip->visible)
        return;
    for (uint32_t i = 0; i < clip->placement_count && *count < STRB_MAX_BUTTONS; i++) {
        if (!strb_placement_live(player, clip, i))
            continue;
        uint64_t placement = strb_clip_placement(clip, i);
        uint32_t kind = strb_read_u16(player, placement);
        float x = ox, y = oy, kx = sx, ky = sy;
        placement_origin(player, clip, i, &x, &y, &kx, &ky);
        if (kind == STRB_KIND_BUTTON) {
            StrbButton *b = &out[(*count)++];
            b->clip = clip;
            b->placement = (int32_t)i;
            b->origin_x = x;
            b->origin_y = y;
            b->scale_x = kx;
            b->scale_y = ky;
            b->is_default = is_default;
        } else if (kind == STRB_KIND_SPRITE && clip->children[i]) {
            // The mark passes down from a sprite placement named DEFAULT to the buttons at any
            // depth inside it; strb_update_focus prefers them when nothing is focused.
            int child_default = is_default || strb_name_equal(strb_placement_name(player, placement), "DEFAULT");
            collect(player, clip->children[i], x, y, kx, ky, child_default, out, count);
        }
    }
}

// out must have room for STRB_MAX_BUTTONS entries. They point to clips without owning them, so
// they are usable only until a listed clip is released.
int strb_collect_buttons(StrbPlayer *player, StrbButton *out)
{
    int count = 0;
    if (player->root)
        collect(player, player->root, 0.0f, 0.0f, 1.0f, 1.0f, 0, out, &count);
    return count;
}

// Makes the clip in the button's slot an instance of the look asked for. The button row holds two
// sprite ids: the not-focused look at +0 and the focused one at +2.
void strb_set_button_state(StrbPlayer *player, StrbClip *clip, uint32_t placement, int focused)
{
    uint32_t button = strb_read_u16(player, strb_clip_placement(clip, placement) + 6);
    if (button >= strb_table_count(player, STRB_H_BUTTONS) || placement >= clip->slot_count)
        return;
    uint64_t row = strb_table_row(player, STRB_H_BUTTONS, button, STRB_BUTTON_ROW);
    uint32_t sprite = strb_read_u16(player, row + (focused ? 2u : 0u));
    StrbClip *child = clip->children[placement];
    // The right look is already there, and keeping the clip lets its timeline run on.
    // strb_update_focus calls this for each collected button every time, so replacing the clip
    // here would restart its animation.
    if (sprite < strb_table_count(player, STRB_H_SPRITES) && child && child->sprite == (int32_t)sprite)
        return;
    strb_enter(player);
    clip->children[placement] = NULL;
    strb_free_clip(player, child);
    if (sprite < strb_table_count(player, STRB_H_SPRITES)) {
        child = strb_new_clip(player, (int32_t)sprite, clip, (int32_t)placement);
        clip->children[placement] = child;
        if (child) {
            strb_update_display_list(player, child);
            strb_run_frame_actions(player, child);
        }
    }
    strb_leave(player);
}

// Direction 1 looks toward larger y, 2 toward smaller y, 3 toward larger x and any other non-zero
// value toward smaller x; 0 only refreshes. When the old focus is gone, the call picks a new one,
// the first default button or else the first in tree order, and ignores the direction.
void strb_update_focus(StrbPlayer *player, int direction)
{
    StrbButton buttons[STRB_MAX_BUTTONS];
    strb_enter(player);
    int count = strb_collect_buttons(player, buttons);
    int focused = -1;
    for (int i = 0; i < count; i++)
        if (buttons[i].clip == player->focused_clip && buttons[i].placement == player->focused_placement)
            focused = i;
    if (focused < 0) {
        if (count == 0) {
            player->focused_clip = NULL;
            player->focused_placement = -1;
            strb_leave(player);
            return;
        }
        focused = 0;
        for (int i = 0; i < count; i++) {
            if (buttons[i].is_default) {
                focused = i;
                break;
            }
        }
    } else if (direction != 0 && player->buttons_active) {
        int best = -1;
        float best_score = 0.0f;
        for (int i = 0; i < count; i++) {
            if (i == focused)
                continue;
            float dx = buttons[i].origin_x - buttons[focused].origin_x;
            float dy = buttons[i].origin_y - buttons[focused].origin_y;
            int keep = direction == 1 ? dy > 0.5f : direction == 2 ? dy < -0.5f : direction == 3 ? dx > 0.5f : dx < -0.5f;
            if (!keep)
                continue;
            // The lowest score wins, and distance along the direction weighs four times the
            // sideways distance. For direction 1, a button at dx 0, dy 30 scores 120 and beats one
            // at dx 50, dy 20 with 130. On a tie the earlier one in tree order stays.
            float score = direction <= 2 ? 4.0f * fabsf(dy) + fabsf(dx) : 4.0f * fabsf(dx) + fabsf(dy);
            if (best < 0 || score < best_score) {
                best = i;
                best_score = score;
            }
        }
        if (best >= 0) {
            focused = best;
            player->focused_clip = buttons[best].clip;
            player->focused_placement = buttons[best].placement;
            strb_button_event(player, buttons[best].clip, (uint32_t)buttons[best].placement, STRB_BUTTON_FOCUS);
        }
    }
    player->focused_clip = buttons[focused].clip;
    player->focused_placement = buttons[focused].placement;
    if (player->buttons_active && player->focused_clip && !player->focus_announced) {
        // Set before the event goes out, so that a nested call does not announce the focus a
        // second time.
        player->focus_announced = 1;
        strb_button_event(player, player->focused_clip, (uint32_t)player->focused_placement, STRB_BUTTON_FOCUS);
    }
    /* Clips the events above freed stay allocated until strb_leave. */
    for (int i = 0; i < count; i++) {
        // Compared with the player's fields and not with the local index, so a focus change made
        // during the events counts. While buttons_active is 0, all collected buttons get their
        // not-focused look.
        int is_focus = buttons[i].clip == player->focused_clip && buttons[i].placement == player->focused_placement;
        strb_set_button_state(player, buttons[i].clip, (uint32_t)buttons[i].placement,
                              is_focus && player->buttons_active);
    }
    strb_leave(player);
}

static void bounds(const StrbPlayer *player, const StrbClip *clip, float ox, float oy, float sx, float sy, int level,
                   float box[4])
{
    if (!clip || !clip->visible || level >= STRB_BOUNDS_LEVELS)
        return;
    for (uint32_t i = 0; i < clip->placement_count; i++) {
        if (!strb_placement_live(player, clip, i))
            continue;
        uint64_t placement = strb_clip_placement(clip, i);
        uint32_t kind = strb_read_u16(player, placement);
        uint32_t id = strb_read_u16(player, placement + 6);
        float x = ox, y = oy, kx = sx, ky = sy;
        placement_origin(player, clip, i, &x, &y, &kx, &ky);
        // Zero stands for nothing to measure. Shape and text rows both start with x0, y0, x1, y1,
        // so one block below serves both.
        uint64_t row = 0;
        if (kind == STRB_KIND_SHAPE && id < strb_table_count(player, STRB_H_SHAPES))
            row = strb_table_row(player, STRB_H_SHAPES, id, STRB_SHAPE_ROW);
        else if (kind == STRB_KIND_TEXT && id < strb_table_count(player, STRB_H_TEXTS))
            row = strb_table_row(player, STRB_H_TEXTS, id, STRB_TEXT_ROW);
        if (row) {
            float x0 = strb_read_f32(player, row), y0 = strb_read_f32(player, row + 4);
            float x1 = strb_read_f32(player, row + 8), y1 = strb_read_f32(player, row + 12);
            float cx[2] = {x0 * kx + x, x1 * kx + x}, cy[2] = {y0 * ky + y, y1 * ky + y};
            // Both corners go through min and max because a negative scale swaps them: x0 -10 and
            // x1 10 with scale -2 and origin 100 give 120 and 80, and the box still runs from 80
            // to 120.
            for (int c = 0; c < 2; c++) {
                box[0] = fminf(box[0], cx[c]);
                box[2] = fmaxf(box[2], cx[c]);
                box[1] = fminf(box[1], cy[c]);
                box[3] = fmaxf(box[3], cy[c]);
            }
        }
        if (clip->children[i])
            bounds(player, clip->children[i], x, y, kx, ky, level + 1, box);
    }
}

void strb_clip_bounds(const StrbPlayer *player, const StrbClip *clip, float origin_x, float origin_y, float scale_x,
                      float scale_y, float box[4])
{
    // Starts inside out so that the first measured corner replaces it. If nothing is measured it
    // stays inverted, and the test in strb_hit_button fails for every point.
    box[0] = box[1] = 1e30f;
    box[2] = box[3] = -1e30f;
    bounds(player, clip, origin_x, origin_y, scale_x, scale_y, 0, box);
}

int strb_hit_button(StrbPlayer *player, float x, float y, StrbButton *out)
{
    StrbButton buttons[STRB_MAX_BUTTONS];
    int count = strb_collect_buttons(player, buttons);
    int hit = -1;
    for (int i = 0; i < count; i++) {
        StrbClip *child = buttons[i].clip->children[buttons[i].placement];
        float box[4];
        strb_clip_bounds(player, child, buttons[i].origin_x, buttons[i].origin_y, buttons[i].scale_x,
                         buttons[i].scale_y, box);
        // Left and top edges belong to the box, right and bottom do not, so boxes that merely
        // touch never both claim a point. Where boxes overlap, the last button in tree order wins.
        if (box[0] <= x && x < box[2] && box[1] <= y && y < box[3])
            hit = i;
    }
    if (hit >= 0)
        *out = buttons[hit];
    return hit >= 0;
}
