/*
 * studio_input.cpp: the studio loop's input: window events in their
 * order of precedence (the volume sliders, the guide's key, the open
 * page, then the dock), the first pad, dropped disc images and the
 * activation of the selected dock slot.
 */
#include "frontend/studio/studio_local.h"

#include "frontend/launcher/launcher.h"
#include "platform/input.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns window events and pad buttons into changes of the studio record, mostly flags that are
// acted on elsewhere. An event passes through fixed stages, and the first that takes it ends its
// path: quitting and drops, the volumes, the guide, the open page, then the dock or the free
// camera. Keys, clicks and the pad do not start a slot themselves but set the selection and
// `activate`; the activation routine then reads the selection. Once a start or an exit is running,
// window events other than quit and drops are ignored.
void studio_play(Studio *st, const char *effect)
{
    if (st->audio)
        launcher_audio_play_effect(st->audio, effect);
}

// Used for the arrow steps of keyboard and pad; pointer hits write the selection through the
// dock's hit test instead.
static void studio_select(Studio *st, int slot)
{
    st->selection = slot;
    studio_dock_set_target(&st->ui, slot);
    studio_play(st, "cursor");
    // Another attempt is asked for only while the face is not loaded.
    st->face_retry = !st->ui.face_loaded;
    printf("studio: dock %s\n", studio_dock_name(slot));
    fflush(stdout);
}

// Acts on the current selection, so that must be set first. Start and Exit only raise their
// running flags, and any slot without a case of its own leaves the studio.
void studio_activate(Studio *st)
{
    const StudioPagesHooks *pages = studio_pages_hooks();
    switch (st->selection) {
    case STUDIO_SLOT_START:
        studio_play(st, "ok");
        st->start_running = 1;
        break;
    case STUDIO_SLOT_OPTIONS:
        studio_play(st, "ok");
        // The slot toggles the page. The flag takes the hook's answer, so a missing hook or a
        // refusal leaves the page closed.
        if (st->options_open)
            st->options_open = 0;
        else
            st->options_open = pages->options_open && pages->options_open(pages->user, &st->ui, 0, 0);
        break;
    case STUDIO_SLOT_MODS:
        studio_play(st, "ok");
        st->mods_open = !st->mods_open;
        // The cursor returns to the first row because the scan rebuilds the list and an old index
        // could name another mod.
        st->mods_cursor = 0;
        if (st->mods_open)
            studio_mods_scan();
        break;
    default:
        studio_play(st, "cancel");
        st->exit_running = 1;
        break;
    }
}

static void studio_toggle_fullscreen(void)
{
    SDL_Window *window = video_get_window();
    if (!window)
        return;
    // The desktop fullscreen value has more than one bit and shares one with plain fullscreen, so
    // the whole mask is compared and not just tested for nonzero.
    int full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

/* A disc image dropped on the window: a new valid one is kept in
 * launcher.ini and the studio reopens on it. */
static void studio_drop(Studio *st, const char *dropped)
{
    LauncherConfig *config = studio_launcher_config();
    // Drops count only in launcher mode with a disc record that has a path, and not once the
    // studio is leaving.
    if (!st->front_end || !config || !config->path[0] || st->start_running || st->exit_running)
        return;
    StudioStatus *status = studio_status();
    char resolved[LAUNCHER_PATH_BYTES];
    // Sized like the status line it may be copied into, so a message is not cut on the way.
    char message[sizeof status->disc] = "";
    int found = launcher_resolve_disc_path(dropped, resolved, sizeof resolved);
    if (found && app_check_disc(resolved, message, sizeof message)) {
        // The disc already in use changes nothing: no write, no sound and no reopening.
        if (strcmp(resolved, config->disc) == 0)
            return;
        snprintf(config->disc, sizeof config->disc, "%s", resolved);
        // A failed write is only reported; the reopening goes on with the path held in the record.
        if (!settings_write_launcher_ini(config))
            fprintf(stderr, "studio: launcher.ini could not be written\n");
        snprintf(status->disc, sizeof status->disc, "%s", "New disc saved - reopening");
        status->disc_ready = 1;
        // Exit alone would leave the studio; `restart` beside it marks the exit as a reopening.
        st->restart = 1;
        st->exit_running = 1;
        return;
    }
    // A disc that was found but refused shows the checker's own reason when it gave one;
    // everything else gets the general text.
    snprintf(status->disc, sizeof status->disc, "%s",
             found && message[0] ? message : "No Velar Xenith 8 disc in that folder.");
    status->disc_ready = 0;
    studio_play(st, "cancel");
}

static int studio_is_enter(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

/* The pointer counts as moved once it is more than 3 pixels from where
 * it was first seen. */
static void studio_track_motion(Studio *st)
{
    float px = st->ui.pointer_x, py = st->ui.pointer_y;
    if (!st->first_seen) {
        st->first_seen = 1;
        st->first_x = px;
        st->first_y = py;
    }
    // The two distances are added: 2 across and 2 down pass, 3 across alone does not. The first
    // point stays fixed, so slow drift adds up, and `moved` is not cleared here.
    if (!st->moved && fabsf(px - st->first_x) + fabsf(py - st->first_y) > 3.0f)
        st->moved = 1;
}

/* What the dock and the window do with an event no page took. */
static void studio_dock_event(Studio *st, const SDL_Event *e)
{
    // Tested ahead of the camera and of plain Enter, so Alt+Enter switches the window even with
    // the camera unlocked and does not also activate a slot.
    if (e->type == SDL_KEYDOWN && ((studio_is_enter(e->key.keysym.sym) && (e->key.keysym.mod & KMOD_ALT)) ||
                                   e->key.keysym.sym == SDLK_F11)) {
        studio_toggle_fullscreen();
        return;
    }
    // Key repeats are left out, or holding the key would flip the lock back and forth.
    if (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_l && !e->key.repeat) {
        studio_camera_toggle_lock(st);
        return;
    }
    // With the camera unlocked it receives all remaining events, so arrows, Enter, Escape and
    // clicks do not reach the dock.
    if (!st->camera.rig.camera_lock) {
        studio_camera_free_event(st, e);
        return;
    }
    if (e->type == SDL_KEYDOWN) {
        SDL_Keycode key = e->key.keysym.sym;
        if (studio_is_enter(key)) {
            st->activate = 1;
        } else if (key == SDLK_ESCAPE) {
            st->selection = STUDIO_SLOT_EXIT;
            studio_dock_set_target(&st->ui, STUDIO_SLOT_EXIT);
            st->activate = 1;
        } else if (key == SDLK_RIGHT || key == SDLK_LEFT) {
            // Left adds one less than the slot count instead of subtracting 1, which keeps the
            // remainder from going negative: with 4 slots, 0 + 3 gives slot 3.
            int step = key == SDLK_RIGHT ? 1 : STUDIO_DOCK_SLOTS - 1;
            studio_select(st, (st->selection + step) % STUDIO_DOCK_SLOTS);
        }
    } else if (e->type == SDL_MOUSEMOTION) {
        // The hit test writes the selection itself, so the old one is kept to sound the cursor
        // only on a change.
        int before = st->selection;
        // Until the pointer has really moved, one merely resting over the dock does not take the
        // selection.
        if (st->moved && studio_dock_hit(&st->ui, &st->selection, (float)e->motion.x, (float)e->motion.y)) {
            st->hover_slot = st->selection;
            if (st->selection != before)
                studio_play(st, "cursor");
        }
    } else if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button == SDL_BUTTON_LEFT) {
        if (studio_dock_hit(&st->ui, &st->selection, (float)e->button.x, (float)e->button.y))
            st->activate = 1;
    }
}

void studio_handle_event(Studio *st, SDL_Event *e)
{
    if (e->type == SDL_QUIT) {
        st->done = 1;
        st->result = 0;
        return;
    }
    if (e->type == SDL_DROPFILE) {
        studio_drop(st, e->drop.file);
        // SDL hands the dropped path over to the receiver, so it is freed here, after the drop
        // handler has finished with it.
        SDL_free(e->drop.file);
        return;
    }
    if (st->start_running || st->exit_running)
        return;
    int pointer = e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEBUTTONDOWN;
    if (e->type == SDL_KEYDOWN)
        st->keyboard_mode = 1;
    if (pointer) {
        st->keyboard_mode = 0;
        st->mouse_used = 1;
        float wx = e->type == SDL_MOUSEMOTION ? (float)e->motion.x : (float)e->button.x;
        float wy = e->type == SDL_MOUSEMOTION ? (float)e->motion.y : (float)e->button.y;
        // Mouse events come in window coordinates while the pointer is kept in drawable pixels;
        // the two differ on high density displays.
        studio_window_to_pixels(wx, wy, &st->ui.pointer_x, &st->ui.pointer_y);
        studio_track_motion(st);
    }
    /* the window's first pointer report, where the pointer already was, is no input */
    if (e->type == SDL_KEYDOWN || (e->type == SDL_MOUSEMOTION && st->moved) || e->type == SDL_MOUSEBUTTONDOWN ||
        e->type == SDL_MOUSEWHEEL || e->type == SDL_CONTROLLERBUTTONDOWN)
        studio_camera_input(st);
    st->ui.pointer_mode = !st->keyboard_mode;
    float s = studio_ui_scale(&st->ui);
    // Dividing by the UI scale gives the units the header is laid out in, so hit areas can use the
    // same numbers as the drawing.
    float hx = st->ui.pointer_x / s, hy = st->ui.pointer_y / s;
    // Read before any stage runs; an open page keeps both the volumes and the guide's click area
    // from taking the event.
    int page_open = st->options_open || st->mods_open;
    if (!page_open && launcher_volumes_handle_event(&st->volumes, e, hx, hy)) {
        st->volume_event_ms = SDL_GetTicks64();
        return;
    }
    if (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_F7 && !e->key.repeat) {
        st->guide_request = 1;
        st->guide_intro = 0;
        return;
    }
    // The area is 204 by 22 units under the audio chip. The open volume panel starts at the same
    // height, 90, so the click counts only while that panel is closed.
    if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button == SDL_BUTTON_LEFT && !page_open &&
        !st->volumes.overlay_open && hx >= 16 && hx <= 220 && hy >= 90 && hy <= 112) {
        st->guide_request = 1;
        st->guide_intro = 0;
        return;
    }
    if (st->options_open) {
        const StudioPagesHooks *pages = studio_pages_hooks();
        int consumed = pages->options_event && pages->options_event(pages->user, &st->ui, e);
        // An unused key still stops here, so arrows do not move the dock behind the page. Unused
        // pointer events go on to the dock.
        if (consumed || e->type == SDL_KEYDOWN)
            return;
    } else if (st->mods_open && studio_mods_event(st, e)) {
        return;
    }
    studio_dock_event(st, e);
}

void studio_poll_pad(Studio *st)
{
    SDL_GameController *pad = input_get_pad(0);
    if (!pad)
        return;
    int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    // The order sets the bit values used below: left 1, right 2, A 4, B 8, START 16, up 32, down
    // 64, shoulders 128 and 256. The stick counts as left or right beyond about half its travel.
    int now[9] = {
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -16000,
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > 16000,
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A),
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B),
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_START),
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP),
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER),
    };
    int presses = 0;
    for (int i = 0; i < 9; i++) {
        // Only the change from up to down counts, so a held button acts once. The first poll just
        // records the state, which keeps a button already held from acting at once.
        if (st->pad_polled && now[i] && !st->pad_state[i])
            presses |= 1 << i;
        st->pad_state[i] = now[i];
    }
    st->pad_polled = 1;
    /* up and down move the pages' cursors, the shoulders the options tabs */
    int up = (presses >> 5) & 1, down = (presses >> 6) & 1, shoulders = presses & (128 | 256);
    // Only the five main buttons remain, so the branches below can tell a lone up, down or
    // shoulder from a real press.
    presses &= 31;
    if (st->mods_open && (up || down) && !presses) {
        studio_mods_pad(st, 0, up, down);
        return;
    }
    if (st->options_open && (up || down || shoulders) && !presses) {
        const StudioPagesHooks *pages = studio_pages_hooks();
        // Up and down are shifted back to bits 32 and 64, so the hook sees the same numbering as
        // the poll.
        if (pages->options_pad)
            pages->options_pad(pages->user, &st->ui, up << 5 | down << 6 | shoulders);
        return;
    }
    if (!presses)
        return;
    const char *name = SDL_GameControllerName(pad);
    printf("studio: pad %s presses %x (left x %d)\n", name ? name : "?", presses, x);
    fflush(stdout);
    st->keyboard_mode = 1;
    st->ui.pointer_mode = 0;
    if (st->options_open) {
        const StudioPagesHooks *pages = studio_pages_hooks();
        if (pages->options_pad)
            pages->options_pad(pages->user, &st->ui, presses | up << 5 | down << 6 | shoulders);
        return;
    }
    if (st->mods_open) {
        studio_mods_pad(st, presses, up, down);
        return;
    }
    if (presses & 3) {
        // Left wins when both directions arrive in one poll.
        int step = presses & 1 ? STUDIO_DOCK_SLOTS - 1 : 1;
        studio_select(st, (st->selection + step) % STUDIO_DOCK_SLOTS);
    }
    // B only moves to Exit without activating it; START selects its slot and activates it, and A
    // activates what is selected. If several come together, B goes before START and START before
    // A.
    if (presses & 8) {
        studio_play(st, "cancel");
        st->selection = STUDIO_SLOT_EXIT;
        studio_dock_set_target(&st->ui, STUDIO_SLOT_EXIT);
    } else if (presses & 16) {
        st->selection = STUDIO_SLOT_START;
        studio_dock_set_target(&st->ui, STUDIO_SLOT_START);
        st->activate = 1;
    } else if (presses & 4) {
        st->activate = 1;
    }
}
