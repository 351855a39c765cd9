/*
 * strb_player.cpp: the player's public face: advancing with the frame
 * time, drawing on the virtual screen, keys and pointer, the host's
 * setters by instance path, restart and font preloading.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_local.h"

// Runs as many whole frames as the gathered time covers and carries the rest into the next call.
// At 30 frames a second, 0.05 s runs one frame and leaves about 0.0167 s.
void strb_advance(StrbPlayer *player, double seconds)
{
    if (!player || !player->root)
        return;
    strb_enter(player);
    player->time += seconds;
    // The cap limits the catching up after a long pause to one second's worth of frames.
    if (player->time > 1.0)
        player->time = 1.0;
    double step = 1.0 / player->frame_rate;
    while (player->time >= step) {
        player->time -= step;
        strb_step_clip(player, player->root);
        strb_update_focus(player, 0);
    }
    strb_leave(player);
}

static void draw_root(StrbPlayer *player, float alpha)
{
    if (!player || !player->root)
        return;
    const StrbVideo *video = strb_video();
    if (video->set_virtual_screen)
        video->set_virtual_screen(640, 480);
    StrbTransform identity;
    strb_identity_transform(&identity);
    // The fade is nothing but the alpha factor of the root transform, so 1.0 gives the plain
    // drawing of strb_draw.
    identity.multiply[3] = alpha;
    // Refilled for each draw, so what one draw spends is not missing from the next.
    player->draw_budget = player->limits.draw_budget;
    strb_enter(player);
    strb_draw_clip(player, player->root, &identity);
    strb_leave(player);
    // The 480 line screen holds for this walk alone; 448 is set afterwards, whatever was in force
    // before.
    if (video->set_virtual_screen)
        video->set_virtual_screen(640, 448);
}

void strb_draw(StrbPlayer *player)
{
    draw_root(player, 1.0f);
}

void strb_draw_faded(StrbPlayer *player, float alpha)
{
    draw_root(player, alpha);
}

static void press_focused(StrbPlayer *player)
{
    // The focus is refreshed first so that the press goes to the button focused now, and again
    // afterwards because the press may have changed the tree.
    strb_update_focus(player, 0);
    if (player->focused_clip)
        strb_button_event(player, player->focused_clip, (uint32_t)player->focused_placement, STRB_BUTTON_PRESS);
    strb_update_focus(player, 0);
}

void strb_key(StrbPlayer *player, int key_code)
{
    if (!player || !player->root)
        return;
    strb_enter(player);
    player->last_key = key_code;
    strb_key_event(player, player->root);
    // Read after the key event, so a change of buttons_active made during that event already
    // counts for this key.
    if (player->buttons_active) {
        if (key_code == 13)
            press_focused(player);
        else if (key_code == 40)
            strb_update_focus(player, 1);
        else if (key_code == 38)
            strb_update_focus(player, 2);
        else if (key_code == 39 && player->side_keys)
            strb_update_focus(player, 3);
        else if (key_code == 37 && player->side_keys)
            strb_update_focus(player, 4);
    }
    strb_leave(player);
}

// Returns whether a button lies under the point, clicked or not. While buttons are inactive the
// answer is 0 and the focus stays as it was.
int strb_pointer(StrbPlayer *player, float x, float y, int click)
{
    if (!player || !player->root || !player->buttons_active)
        return 0;
    strb_enter(player);
    StrbButton hit;
    int found = strb_hit_button(player, x, y, &hit);
    if (found) {
        // The focus event is sent on a change of button only, so a pointer resting on one button
        // does not repeat it.
        if (hit.clip != player->focused_clip || hit.placement != player->focused_placement) {
            player->focused_clip = hit.clip;
            player->focused_placement = hit.placement;
            strb_button_event(player, hit.clip, (uint32_t)hit.placement, STRB_BUTTON_FOCUS);
        }
        strb_update_focus(player, 0);
        if (click) {
            // A click takes the same path as key code 13: last_key, the key event, then the press
            // if buttons are still active.
            player->last_key = 13;
            strb_key_event(player, player->root);
            if (player->buttons_active)
                press_focused(player);
        }
    }
    strb_leave(player);
    return found;
}

void strb_enable_side_keys(StrbPlayer *player, int flag)
{
    if (!player)
        return;
    // Buttons become active even when flag is 0; the flag decides just whether codes 39 and 37
    // move the focus.
    player->buttons_active = 1;
    player->side_keys = flag ? 1u : 0u;
}

int strb_restart(StrbPlayer *player)
{
    // Refused while actions run or the tree is being walked, since the clips in use would be freed
    // under the caller.
    if (!player || player->run_depth > 0 || player->walk_depth > 0)
        return 0;
    strb_free_tree(player);
    player->time = 0.0;
    player->last_key = 0;
    player->buttons_active = 0;
    player->side_keys = 0;
    // The focused clip belonged to the freed tree, so the pointer has to go before anything runs
    // on the new one.
    player->focused_clip = NULL;
    player->focused_placement = -1;
    player->focus_announced = 0;
    strb_enter(player);
    player->root = strb_new_clip(player, 0, NULL, -1);
    if (player->root) {
        // The display list is built before the frame's actions run, so they find the clips placed
        // on that frame.
        strb_update_display_list(player, player->root);
        strb_run_frame_actions(player, player->root);
    }
    strb_leave(player);
    return player->root != NULL;
}

int strb_preload_font(StrbPlayer *player)
{
    if (!player)
        return 1;
    return strb_open_next_font(player);
}

uint64_t strb_tree_serial(const StrbPlayer *player) { return player ? player->tree_serial : 0; }

// The sum moves when either counter does, so one comparison covers both a changed tree and actions
// that ran.
uint64_t strb_state_serial(const StrbPlayer *player)
{
    return player ? player->tree_serial + player->action_runs : 0;
}

StrbRef strb_find(StrbPlayer *player, const char *path)
{
    // Starts as a ref that names nothing, stamped with the serial of the tree the path is looked
    // up in.
    StrbRef ref = {NULL, -1, player ? player->tree_serial : 0};
    StrbValue v = strb_resolve_path(player, path);
    if (v.kind == STRB_OBJECT && (v.object_id == STRB_ID_CLIP || v.object_id >= 0)) {
        ref.clip = (StrbClip *)v.object;
        // A text field keeps its index; -1 marks a ref to the clip itself, which is how ref_clip
        // and ref_text tell them apart.
        ref.text_index = v.object_id >= 0 ? v.object_id : -1;
    }
    return ref;
}

static int ref_current(const StrbPlayer *player, const StrbRef *ref)
{
    // The serial is compared before anyone follows the clip pointer. A new tree serial makes every
    // older ref stale, even if its clip still exists.
    return player && ref && ref->clip && ref->serial == player->tree_serial;
}

/* The clip a ref names, or null. */
static StrbClip *ref_clip(const StrbPlayer *player, const StrbRef *ref)
{
    return ref_current(player, ref) && ref->text_index < 0 ? ref->clip : NULL;
}

/* The text field a ref names: its clip, the placement in `out_index`. */
static StrbClip *ref_text(const StrbPlayer *player, const StrbRef *ref, uint32_t *out_index)
{
    if (!ref_current(player, ref) || ref->text_index < 0)
        return NULL;
    *out_index = (uint32_t)ref->text_index;
    return ref->clip;
}

int strb_ref_goto_and_stop(StrbPlayer *player, const StrbRef *ref, int frame)
{
    StrbClip *clip = ref_clip(player, ref);
    if (!clip)
        return 0;
    strb_enter(player);
    // Already on that frame: the clip is just stopped, without going through strb_clip_goto again.
    if (frame == clip->frame)
        clip->playing = 0;
    else
        strb_clip_goto(player, clip, frame, 0);
    strb_leave(player);
    return 1;
}

int strb_ref_set_text(StrbPlayer *player, const StrbRef *ref, const char *text)
{
    uint32_t index = 0;
    StrbClip *clip = ref_text(player, ref, &index);
    if (!clip)
        return 0;
    strb_clip_set_text(clip, index, text ? text : "");
    return 1;
}

int strb_ref_set_text_fitted(StrbPlayer *player, const StrbRef *ref, const char *text)
{
    uint32_t index = 0;
    // A null text is refused with 0 here, while strb_ref_set_text takes it as an empty string.
    StrbClip *clip = text ? ref_text(player, ref, &index) : NULL;
    if (!clip)
        return 0;
    char fitted[STRB_STRING_SIZE];
    uint32_t record = strb_read_u16(player, strb_clip_placement(clip, index) + 6);
    strb_fit_text(player, record, text, fitted);
    strb_clip_set_text(clip, index, fitted);
    return 1;
}

int strb_ref_set_visible(StrbPlayer *player, const StrbRef *ref, int flag)
{
    StrbClip *clip = ref_clip(player, ref);
    if (!clip)
        return 0;
    clip->visible = flag != 0;
    return 1;
}

int strb_ref_set_clip_x(StrbPlayer *player, const StrbRef *ref, float x)
{
    StrbClip *clip = ref_clip(player, ref);
    if (!clip)
        return 0;
    // A separate flag marks the override as set, so 0 is a usable x like any other.
    clip->x_override_set = 1;
    clip->x_override = x;
    return 1;
}

// Returns the clip's own string, which the caller must not free, or null when the ref is stale,
// names a clip or no text was set.
const char *strb_ref_text(StrbPlayer *player, const StrbRef *ref)
{
    uint32_t index = 0;
    StrbClip *clip = ref_text(player, ref, &index);
    if (!clip || index >= clip->slot_count || !clip->texts || !clip->text_set[index])
        return NULL;
    return clip->texts[index];
}

// The path forms look the path up on every call; a host that sets the same field often can keep
// the ref from strb_find instead.
int strb_goto_and_stop(StrbPlayer *player, const char *path, int frame)
{
    StrbRef ref = strb_find(player, path);
    return strb_ref_goto_and_stop(player, &ref, frame);
}

int strb_set_text(StrbPlayer *player, const char *path, const char *text)
{
    StrbRef ref = strb_find(player, path);
    return strb_ref_set_text(player, &ref, text);
}

int strb_set_text_fitted(StrbPlayer *player, const char *path, const char *text)
{
    StrbRef ref = strb_find(player, path);
    return strb_ref_set_text_fitted(player, &ref, text);
}

int strb_set_visible(StrbPlayer *player, const char *path, int flag)
{
    StrbRef ref = strb_find(player, path);
    return strb_ref_set_visible(player, &ref, flag);
}

int strb_set_clip_x(StrbPlayer *player, const char *path, float x)
{
    StrbRef ref = strb_find(player, path);
    return strb_ref_set_clip_x(player, &ref, x);
}
