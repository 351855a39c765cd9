/*
 * studio_run.cpp: the studio front-end's loop: its start (the dock's
 * pictures, the wait for the car, the test switches, the launcher's
 * audio), one frame in its fixed order (events, pad, activation, the
 * scene raster, fades, the room, the interface, the overlays and the
 * test pictures) and the shutdown in its order.
 */
#include "frontend/studio/studio_local.h"
#include "frontend/studio/studio_testing.h"

#include "frontend/launcher/launcher.h"
#include "models/showroom/showroom.h"
#include "platform/app/app.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Per-frame easing of the page fades and the slot highlights. */
static const float studio_page_ease = 0.20822981f; /* 1 - e^(-14/60) */
static const float studio_slot_ease = 0.18126925f; /* 1 - e^(-12/60) */

// Clamps t first, so callers may pass frame counts beyond the end of a fade. The curve starts and
// ends flat: 0.25 gives (3 - 0.5) * 0.0625 = 0.156, and 0.5 gives 0.5.
float studio_smoothstep(float t)
{
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return (3.0f - 2.0f * t) * t * t;
}

// Switched on at the start of studio_start and off again on each way out: after a wait without a
// car, and at the end of studio_shutdown.
static void studio_touch_mouse(int on)
{
    SDL_SetHint("SDL_TOUCH_MOUSE_EVENTS", on ? "1" : "0");
    fprintf(stderr, "launcher: touch-mouse synthesis %s\n", on ? "on" : "off");
}

static void studio_drawable(float *w, float *h)
{
    int dw = 0, dh = 0;
    video_drawable_size(&dw, &dh);
    // Until the window reports a usable size, a 640x448 one stands in; studio_raster divides by
    // this height, so it must not be zero.
    if (dw <= 0 || dh <= 0) {
        dw = 640;
        dh = 448;
    }
    *w = (float)dw;
    *h = (float)dh;
}

// Returns 1 only for a variable that is set and not empty; otherwise *out keeps its value, which
// lets callers preset a default. Text that is not a number counts as 0, because atoi gives 0 for
// it.
static int studio_env_int(const char *name, int *out)
{
    const char *v = getenv(name);
    if (!v || !v[0])
        return 0;
    *out = atoi(v);
    return 1;
}

// Runs the dock cursor through 40 ticks of 1/60 s and prints each position. It leaves the cursor
// and its target moved, so studio_start must set them again afterwards.
static void studio_trace_dock(Studio *st)
{
    StudioUi *ui = &st->ui;
    ui->cursor_x = studio_dock_slot_x(0);
    ui->cursor_y = 404.0f;
    ui->cursor_angle = studio_dock_angle(0);
    studio_dock_set_target(ui, 2);
    ui->tick_accumulator = 0;
    printf("studio: dock cursor trace: slot 0 -> slot 2, every tick (x, y, angle)\n");
    for (int tick = 1; tick <= 40; tick++) {
        studio_dock_cursor_step(ui, 1.0 / 60.0);
        printf("studio: dock cursor tick %2d  x=%7.3f y=%7.3f angle=%7.3f\n", tick, ui->cursor_x, ui->cursor_y,
               ui->cursor_angle);
    }
    fflush(stdout);
}

/* The guide opens by itself on a first run; test runs may ask for it. */
static void studio_decide_guide(Studio *st)
{
    int guide_shot = getenv("KIVOSTUDIO_GUIDE_SHOT") != nullptr;
    int hidden = getenv("KIVO_WINDOW_HIDDEN") != nullptr;
    if ((guide_shot || (!st->shot && !hidden)) && app_settings() &&
        app_options_get_int("launcher.guided_intro", 1, 0, 1) == 1 &&
        app_options_get_int("launcher.guide_seen", 0, 0, 1) == 0) {
        st->guide_request = 1;
        st->guide_intro = 1;
    } else if (guide_shot && hidden) {
        // A hidden picture run gets the guide even when the options say it is off or already seen.
        // guide_intro stays 0 here, so studio_guide does not record the guide as seen.
        st->guide_request = 1;
    }
}

static uint64_t studio_sdl_clock(void)
{
    return SDL_GetTicks64();
}

// Read only by studio_wait_for_car, so a replacement clock can run through the 60 second limit
// without real time passing. The rest of the loop keeps using SDL_GetTicks64.
static uint64_t (*studio_wait_clock)(void) = studio_sdl_clock;

void studio_set_wait_clock(uint64_t (*clock)(void))
{
    studio_wait_clock = clock ? clock : studio_sdl_clock;
}

/* 1 once the showroom shows the car (or gave up on it); 0 for a closed
 * window, -1 when it never came. */
static int studio_wait_for_car(Studio *st)
{
    uint64_t since = studio_wait_clock();
    // Only 0 means keep waiting; any other answer ends the wait as arrived, which is how a car
    // that was given up on also gets through.
    while (app_showroom_poll_car(st->showroom, st->car) == 0) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT)
                return 0;
            // SDL hands ownership of the dropped path to whoever takes the event, so it is freed
            // even though the drop is ignored during the wait.
            if (e.type == SDL_DROPFILE)
                SDL_free(e.drop.file);
        }
        // An empty frame per pass keeps the window presenting while the assets load, and the event
        // loop above keeps it answering the system.
        video_begin_frame();
        video_end_frame();
        app_presence_update("Launcher", "", nullptr, st->car, -1, -1);
        if (studio_wait_clock() - since > 60000) {
            fprintf(stderr, "studio: assets did not arrive for %s\n", st->car);
            return -1;
        }
        plat_sleep_ms(10);
    }
    return 1;
}

// Sends the levels only when one differs from what was last applied, so it is cheap to call each
// frame. The applied values are stored even without audio, so the audio has to be opened before
// the first call.
static void studio_apply_levels(Studio *st)
{
    int32_t music = launcher_volumes_music_level(&st->volumes);
    int32_t effects = st->volumes.effects;
    if (st->muted_by_test)
        music = effects = 0;
    if (music == st->applied_music && effects == st->applied_effects)
        return;
    st->applied_music = music;
    st->applied_effects = effects;
    if (st->audio)
        launcher_audio_set_volumes(st->audio, music, effects);
}

static void studio_open_audio(Studio *st)
{
    LauncherConfig *config = studio_launcher_config();
    // Without launcher mode or a configured disc path no audio is created and st->audio stays
    // null; the volumes are still loaded and can be changed and saved.
    const char *disc = st->front_end && config && config->disc[0] ? config->disc : nullptr;
    if (disc)
        st->audio = launcher_audio_create(disc, 1);
    memset(&st->volumes, 0, sizeof st->volumes);
    // -1 means that no slider is held. The 0 left by memset would read as a drag in progress, and
    // studio_audio_frame would hold back its save.
    st->volumes.dragging = -1;
    if (app_settings())
        launcher_volumes_load(&st->volumes);
    if (getenv("KIVOSTUDIO_AUDIO"))
        st->volumes.overlay_open = 1;
    st->muted_by_test = getenv("KIVOSTUDIO_MUTE") != nullptr;
    // -1 makes the first studio_apply_levels send its levels even when both are 0, as in a muted
    // run. muted_by_test must be set before that call.
    st->applied_music = st->applied_effects = -1;
    studio_apply_levels(st);
    printf("studio: launcher audio %s (disc %s)\n", st->audio ? "opened" : "NOT opened", disc ? disc : "-");
    fflush(stdout);
}

/* -1 to run the loop, else the run's result. */
static int studio_start(Studio *st)
{
    studio_touch_mouse(1);
    app_music_library_open();
    studio_decide_guide(st);
    video_set_fit_width(1);
    studio_dock_load_images(st->disc);
    if (getenv("KIVOSTUDIO_DOCK_TRACE"))
        studio_trace_dock(st);
    // Puts the cursor at slot 0 again, since the trace above may have left it at slot 2.
    StudioUi *ui = &st->ui;
    ui->cursor_x = studio_dock_slot_x(0);
    ui->cursor_y = 404.0f;
    ui->cursor_angle = studio_dock_angle(0);
    ui->tick_accumulator = 0;
    studio_dock_set_target(ui, 0);
    float w, h;
    studio_drawable(&w, &h);
    studio_layout(ui, w, h);

    studio_camera_start(st);
    /* the save's wheel and wing previews are on the car the wait is for */
    showroom_set_wheel(st->showroom, studio_car_wheel());
    showroom_set_wing(st->showroom, studio_car_wing());
    app_showroom_set_colour(st->showroom, st->colour);
    int arrived = studio_wait_for_car(st);
    if (arrived <= 0) {
        // This way out skips studio_shutdown, so the touch hint is undone here. A closed window
        // gives 0, a car that never came gives 1.
        studio_touch_mouse(0);
        return arrived == 0 ? 0 : 1;
    }
    if (!st->shot)
        studio_camera_print_help(st);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);

    LauncherConfig *config = studio_launcher_config();
    st->dark = config ? config->theme != 0 : 0;
    st->light = config ? config->mood % 10 : 0;
    const char *scene_switch = getenv("KIVOSTUDIO_SCENE");
    if (config)
        snprintf(st->scene_row, sizeof st->scene_row, "%s", config->scene);
    // The switch wins over the row, but scene_row keeps the code from the configuration.
    // studio_follow_scene_row therefore sees no change on the first frame and leaves the switched
    // scene in place.
    scene_select(st->showroom, scene_index_by_code(scene_switch ? scene_switch : st->scene_row));
    int value;
    if (studio_env_int("KIVOSTUDIO_THEME", &value))
        st->dark = value != 0;
    // abs comes before the remainder because % keeps the sign in C++: -13 gives 3 rather than -3.
    if (studio_env_int("KIVOSTUDIO_MOOD", &value))
        st->light = abs(value) % 10;
    studio_apply_room_backdrop();
    // Any value opens the mods page; 2 also flips the first mod and writes the list, so that run
    // changes the stored state.
    if (studio_env_int("KIVOSTUDIO_MODS", &value)) {
        studio_mods_scan();
        if (value == 2 && studio_mods()->count > 0) {
            studio_mods()->enabled[0] = !studio_mods()->enabled[0];
            studio_mods_write();
        }
        st->mods_open = 1;
        st->mods_fade = 1;
        // The page must have its own slot selected, or studio_frame would close it on the first
        // frame. The fade starts at 1 so that it shows at once instead of easing in.
        st->selection = STUDIO_SLOT_MODS;
        studio_dock_set_target(ui, STUDIO_SLOT_MODS);
    }
    const StudioPagesHooks *pages = studio_pages_hooks();
    if (studio_env_int("KIVOSTUDIO_OPTIONS", &value) && pages->options_open) {
        int row = 0;
        studio_env_int("KIVOSTUDIO_OPTIONS_ROW", &row);
        if (pages->options_open(pages->user, ui, abs(value) % 8, abs(row))) {
            st->options_open = 1;
            st->options_fade = 1;
            st->selection = STUDIO_SLOT_OPTIONS;
            studio_dock_set_target(ui, STUDIO_SLOT_OPTIONS);
        }
    }
    SDL_ShowCursor(SDL_DISABLE);
    studio_open_audio(st);
    // The pointer from getenv is kept, not a copy, so the environment must not change while the
    // studio runs.
    st->start_shot = getenv("KIVOSTUDIO_START_SHOT");
    st->start_auto = st->start_shot || getenv("KIVOSTUDIO_START_LAUNCH");
    // An automatic start overrides the page switches above: both pages are closed and START is
    // selected before the first frame.
    if (st->start_auto) {
        st->options_open = 0;
        st->options_fade = 0;
        st->mods_open = 0;
        st->mods_fade = 0;
        st->selection = STUDIO_SLOT_START;
        studio_dock_set_target(ui, STUDIO_SLOT_START);
    }
    st->hover_test = getenv("KIVOSTUDIO_HOVER_TEST") != nullptr;
    st->arrow_test = getenv("KIVOSTUDIO_ARROW_TEST") != nullptr;
    st->slot_test = studio_env_int("KIVOSTUDIO_SLOT", &st->slot_value);
    // -1 turns the timed closing off. It can be set only in a front shot run, where frame numbers
    // decide what the picture shows.
    if (!st->shot || !studio_env_int("KIVOSTUDIO_OPTIONS_CLOSE_AT", &st->options_close_at))
        st->options_close_at = -1;
    // Starting equal to the selection keeps the first frame from counting as a slot change, which
    // would set slot_camera.
    st->seen_selection = st->selection;
    return -1;
}

/* The drawable's raster width for the room's scene. */
static void studio_raster(Studio *st, float w, float h)
{
    // Keeps the window's shape at a height of 448: 1920x1080 gives 796.4, rounded to 796. A
    // 3440x1440 window would give 1070 and is held at 1024.
    int width = (int)(w * 448.0f / h + 0.5f);
    width = width < 320 ? 320 : width > 1024 ? 1024 : width;
    // While this gives 0 the showroom keeps its old width; drawing uses raster.applied rather than
    // the width worked out here.
    if (!studio_raster_wait(&st->raster, width, SDL_GetTicks64()))
        return;
    app_showroom_set_screen_width(st->showroom, width);
    printf("studio: scene raster %dx448 for a %dx%d window\n", width, (int)w, (int)h);
    fflush(stdout);
}

/* Warps the pointer to a point in drawable pixels, as a person's hand
 * would move it. */
static void studio_warp_to_pixels(const Studio *st, float px, float py)
{
    SDL_Window *window = video_get_window();
    if (!window)
        return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // SDL warps in window units, which differ from drawable pixels on high-density displays: with
    // a 960 wide window and a 1920 wide drawable, pixel 400 becomes 200. The defaults avoid
    // dividing by zero before a layout exists.
    float fw = st->ui.width > 0 ? st->ui.width : 640, fh = st->ui.height > 0 ? st->ui.height : 448;
    SDL_WarpMouseInWindow(window, (int)(px * (float)ww / fw), (int)(py * (float)wh / fh));
}

static void studio_warp_to_canvas(const Studio *st, float cx, float cy)
{
    float s = studio_ui_scale(&st->ui);
    studio_warp_to_pixels(st, st->ui.offset_x + cx * s, st->ui.offset_y + cy * s);
}

static void studio_frame_tests(Studio *st)
{
    const StudioPagesHooks *pages = studio_pages_hooks();
    float left[2], right[2];
    /* the cursor row's "<" on frame 20, its ">" on frame 40 */
    if (st->arrow_test && (st->frame == 20 || st->frame == 40) && st->options_open && pages->options_row_arrows &&
        pages->options_row_arrows(pages->user, &st->ui, left, right)) {
        if (st->frame == 20)
            studio_warp_to_pixels(st, left[0], left[1]);
        else
            studio_warp_to_pixels(st, right[0] + 2.0f, right[1]);
    }
    // Frames 20, 30, 40 and 50 put the pointer over slots 0, 1, 2 and 3.
    if (st->hover_test && st->frame >= 20 && st->frame <= 50 && st->frame % 10 == 0)
        studio_warp_to_canvas(st, studio_dock_slot_x((st->frame - 20) / 10), 373.0f);
    // Negative values are ignored, since their remainder could be a negative slot. studio_frame
    // also sets slot_camera on this frame, even if the chosen slot was already selected.
    if (st->slot_test && st->frame == 0 && st->slot_value >= 0) {
        st->selection = st->slot_value % STUDIO_DOCK_SLOTS;
        studio_dock_set_target(&st->ui, st->selection);
    }
}

static void studio_fades(Studio *st)
{
    // Counts before comparing, so the run ends on the first frame past STUDIO_EXIT_FADE_FRAMES,
    // after the whole fade has been drawn.
    if (st->exit_running && ++st->exit_frames > STUDIO_EXIT_FADE_FRAMES) {
        st->done = 1;
        st->result = 0;
        return;
    }
    if (st->start_running) {
        // The count stops at the limit. studio_frame ends the run only once start_frames is above
        // 29, so STUDIO_START_FADE_FRAMES must not be lower than 30.
        if (st->start_frames < STUDIO_START_FADE_FRAMES)
            st->start_frames++;
        if (st->start_frames <= 15) {
            printf("studio: start fade %.3f\n",
                   studio_smoothstep((float)st->start_frames / (float)STUDIO_START_FADE_FRAMES));
            fflush(stdout);
        }
    }
}

/* The scene backdrop, chosen by launcher.ini's Scene row: a change of the
 * row's stored code chooses the new scene, unless the row chose it
 * already (a second choice would drop the view it just started). */
static void studio_follow_scene_row(Studio *st)
{
    LauncherConfig *config = studio_launcher_config();
    if (!config || strcmp(config->scene, st->scene_row) == 0)
        return;
    // The code is stored before the lookup, so each change of the row is handled once, whatever
    // index it leads to.
    snprintf(st->scene_row, sizeof st->scene_row, "%s", config->scene);
    int index = scene_index_by_code(config->scene);
    if (index != scene_selected())
        scene_select(st->showroom, index);
}

static void studio_draw_room(Studio *st)
{
    studio_follow_scene_row(st);
    scene_update(st->showroom, st->car);
    video_begin_frame();
    video_begin_scene();
    video_set_virtual_screen((float)st->raster.applied, 448.0f);
    const StudioCamera *cam = &st->camera;
    const StudioPagesHooks *pages = studio_pages_hooks();
    // The first source that draws wins: the open options page's backdrop, then a live scene, then
    // the plain showroom below.
    int drawn = st->options_open && pages->backdrop_draw && pages->backdrop_draw(pages->user);
    if (!drawn && scene_is_live()) {
        const StudioRig *r = &cam->rig;
        // A locked camera uses the eye, target and field of view held in StudioCamera; an unlocked
        // one looks straight from the rig's own points with a fixed field of view.
        if (r->camera_lock)
            drawn = scene_draw(cam->final_eye, cam->final_target, r->car, r->car_angle, cam->final_fov,
                               (float)st->raster.applied);
        else
            drawn = scene_draw(r->camera, r->target, r->car, r->car_angle, 25.7f, (float)st->raster.applied);
    }
    if (!drawn)
        app_showroom_draw(st->showroom, st->car, 0.05f);
    video_end_scene();
}

static void studio_audio_frame(Studio *st)
{
    studio_apply_levels(st);
    uint64_t now = SDL_GetTicks64();
    // Saving waits until no slider is held and 250 ms have passed since the last volume event, so
    // a drag does not write the file on each step. Anything still pending at the end is saved by
    // studio_shutdown.
    if (st->volumes.dirty && st->volumes.dragging < 0 && now - st->volume_event_ms >= 250 &&
        !launcher_volumes_save(&st->volumes))
        fprintf(stderr, "studio: audio preferences could not be saved\n");
    if (st->audio && !st->audio_ready_said && launcher_audio_is_ready(st->audio)) {
        st->audio_ready_said = 1;
        printf("studio: launcher music ready after %d frames\n", st->frame);
        fflush(stdout);
    }
}

static void studio_full_quad(const Studio *st, uint8_t grey, float alpha)
{
    if (alpha <= 0)
        return;
    // alpha must not exceed 1, or the product no longer fits in a byte. The callers pass
    // studio_smoothstep or 1 minus it, which stay within 0 to 1.
    const uint8_t colour[4] = {grey, grey, grey, (uint8_t)(alpha * 255.0f)};
    video_draw_quad(nullptr, 0, 0, st->ui.width, st->ui.height, 0, 0, 1, 1, colour);
}

static void studio_draw_interface(Studio *st)
{
    StudioUi *ui = &st->ui;
    const StudioPagesHooks *pages = studio_pages_hooks();
    // Set when the background is dark, by theme or by the live scene's value, and so selects the
    // light text colours.
    int light = st->dark || scene_live_value() > 0.5f;
    studio_draw_header(ui, light);
    if (st->options_open || st->mods_open)
        st->volumes.overlay_open = 0;
    // The chip gives way to whichever page is further in: with options_fade at 0.3 and mods_fade
    // at 0 it is drawn at 0.7.
    studio_draw_audio_chip(ui, &st->volumes, 1.0f - fmaxf(st->options_fade, st->mods_fade), light);
    if (!st->options_open && !st->mods_open && !st->volumes.overlay_open && ui->face_loaded) {
        static const char entry[] = "Graphics comparison / F7";
        float s = studio_ui_scale(ui), size = 0.65f;
        float width = studio_text_width(ui, entry) * 0.8f * size * s;
        const uint8_t on_dark[4] = {180, 187, 190, 255}, on_light[4] = {96, 99, 106, 255};
        studio_draw_text(ui, entry, 16.0f * s + width / 2.0f, 105.0f * s, 0, 0, light ? on_dark : on_light, size);
    }
    const char *hint = nullptr;
    // The easing only approaches 0, so a small threshold ends the drawing. Just above 0.004 the
    // cap is still 1 (0.004 * 255 = 1.02); lower fades would soon truncate to 0.
    if (st->options_fade > 0.004f && pages->draw) {
        studio_set_panel_cap((int32_t)(st->options_fade * 255.0f));
        pages->draw(pages->user, ui, st->options_fade);
        // The cap is shared state; putting it back to -1 keeps the options fade from affecting the
        // mods page and the dock drawn next.
        studio_set_panel_cap(-1);
    }
    studio_draw_mods_page(ui, st->mods_cursor, st->mods_fade, st->mods_value_side);
    if (st->options_open && pages->hint)
        hint = pages->hint(pages->user);
    else if (st->mods_open)
        hint = studio_mods_hint(st->mods_cursor);
    studio_draw_dock(ui, st->selection, st->keyboard_mode || st->mouse_used, hint);
}

static void studio_draw_overlays(Studio *st)
{
    // Launcher mode opens from white: full at frame 0, half at frame 15, gone at frame 30.
    if (st->front_end && st->frame < 30)
        studio_full_quad(st, 255, 1.0f - studio_smoothstep((float)st->frame / 30.0f));
    if (st->front_end && studio_wizard_ran() && st->frame < 60) {
        LauncherLayout layout = {};
        // Fits a 640x448 canvas, centred across and resting on the bottom edge. A 1200x1200 window
        // gives a scale of 1.875, no side offset and 1200 - 840 = 360 above.
        float s = fminf(st->ui.width / 640.0f, st->ui.height / 448.0f);
        layout.scale = s;
        layout.x_offset = (st->ui.width - 640.0f * s) / 2.0f;
        layout.y_offset = st->ui.height - 448.0f * s;
        layout.count = STUDIO_DOCK_SLOTS;
        const char *labels[STUDIO_DOCK_SLOTS];
        int enabled[STUDIO_DOCK_SLOTS];
        for (int i = 0; i < STUDIO_DOCK_SLOTS; i++) {
            labels[i] = studio_dock_name(i);
            enabled[i] = 1;
        }
        launcher_draw_button_row(&layout, labels, enabled, -1, studio_dock_hint(st->selection),
                                 1.0f - studio_smoothstep((float)st->frame / 60.0f));
    }
    if (st->exit_running)
        studio_full_quad(st, 255, studio_smoothstep((float)st->exit_frames / 30.0f));
    if (st->start_running)
        studio_full_quad(st, 0, studio_smoothstep((float)st->start_frames / 30.0f));
}

static void studio_start_pictures(Studio *st)
{
    if (!st->start_shot || !st->start_running)
        return;
    char path[LAUNCHER_PATH_BYTES + 16];
    // start_shot_mid makes this a single picture, taken when the count first reaches 15, halfway
    // through the 30 frame fade.
    if (st->start_frames > 14 && !st->start_shot_mid) {
        st->start_shot_mid = 1;
        video_flush_quads();
        snprintf(path, sizeof path, "%s-mid.png", st->start_shot);
        if (app_save_screenshot(path))
            printf("studio: start fade mid -> %s\n", path);
    }
    // Needs no flag of its own: studio_frame sets done later in the same frame under the same
    // condition.
    if (st->start_frames > 29) {
        video_flush_quads();
        snprintf(path, sizeof path, "%s-black.png", st->start_shot);
        if (app_save_screenshot(path))
            printf("studio: start fade black -> %s\n", path);
    }
    fflush(stdout);
}

/* 1 while the frame number must wait for something the front shot shows. */
static int studio_shot_waits(Studio *st)
{
    const StudioPagesHooks *pages = studio_pages_hooks();
    return scene_preparing() || (pages->preparing && pages->preparing(pages->user));
}

static void studio_front_shot(Studio *st, int *hold)
{
    if (!st->shot)
        return;
    // Holds the frame number just before the picture while a scene or page is still preparing.
    // Each held frame uses up one of STUDIO_SHOT_HOLD_MAX, so preparation that never ends cannot
    // stall the run.
    if (st->frame == STUDIO_FRONT_SHOT_FRAMES - 2 && st->shot_holds < STUDIO_SHOT_HOLD_MAX && studio_shot_waits(st)) {
        st->shot_holds++;
        *hold = 1;
    }
    // The picture is taken once, before video_end_frame; the next studio_frame then sees the frame
    // limit reached and ends the run with 0.
    if (st->frame == STUDIO_FRONT_SHOT_FRAMES - 1) {
        video_flush_quads();
        app_save_screenshot(st->shot);
        const char *colour = app_showroom_colour_name(st->showroom);
        printf("studio: %s painted '%s'\n", st->car, colour ? colour : "");
        fflush(stdout);
    }
}

static void studio_guide(Studio *st)
{
    // A request made too early, or during a start or exit fade, is kept rather than dropped. Frame
    // 60 is also where the wizard's button row has finished fading.
    if (!st->guide_request || st->frame < 60 || st->start_running || st->exit_running)
        return;
    const StudioPagesHooks *pages = studio_pages_hooks();
    int intro = st->guide_intro;
    st->guide_request = 0;
    st->guide_intro = 0;
    if (!pages->guide_run)
        return;
    int result = pages->guide_run(pages->user, st->showroom, st->disc, st->car, st->raster.applied, &st->ui, intro);
    if (intro && !getenv("KIVO_WINDOW_HIDDEN")) {
        // Recording the guide as seen should not alter whether the options count as modified, so
        // the flag is read before the change and put back after the save.
        int modified = app_options_modified();
        app_options_set("launcher.guide_seen", "1");
        app_options_save();
        app_options_set_modified(modified);
    }
    // 2 from the guide leads to the options page and 0 closes the studio; any other result returns
    // to the loop.
    if (result == 2) {
        st->options_open = pages->options_open && pages->options_open(pages->user, &st->ui, 0, 0);
        st->selection = STUDIO_SLOT_OPTIONS;
        studio_dock_set_target(&st->ui, STUDIO_SLOT_OPTIONS);
    } else if (result == 0) {
        st->done = 1;
        st->result = 0;
    }
}

static void studio_frame(Studio *st)
{
    if (st->shot && st->frame >= STUDIO_FRONT_SHOT_FRAMES) {
        st->done = 1;
        st->result = 0;
        return;
    }
    app_music_library_poll();
    SDL_Event e;
    // done is tested after the poll, so once an event ends the run one more may be taken from the
    // queue, but it is not handled.
    while (SDL_PollEvent(&e) && !st->done)
        studio_handle_event(st, &e);
    if (st->done)
        return;
    if (st->camera.rig.camera_lock && !st->start_running && !st->exit_running)
        studio_poll_pad(st);
    // Remembered because the flag is cleared below, while the slot_camera test later in the frame
    // still needs to know. Clearing it before studio_activate means a request raised inside that
    // call survives to the next frame.
    int activated = st->activate;
    if (st->activate) {
        st->activate = 0;
        studio_activate(st);
    }
    studio_frame_tests(st);
    studio_camera_frame(st);

    float w, h;
    studio_drawable(&w, &h);
    studio_raster(st, w, h);
    studio_layout(&st->ui, w, h);
    // start_running guards this, so studio_play is called once here, from frame 5 on.
    if (st->start_auto && st->frame >= 5 && !st->start_running) {
        studio_play(st, "ok");
        st->start_running = 1;
    }
    // Has to come before studio_draw_room, which begins the video frame: returning on done after
    // that would leave the frame without its video_end_frame.
    studio_fades(st);
    if (st->done)
        return;
    /* every frame: while the page shows, its comparisons and prints;
     * once it has closed, the sound and pad changes it made are saved and,
     * with its fade gone, the comparisons stopped */
    const StudioPagesHooks *pages = studio_pages_hooks();
    if (pages->frame)
        pages->frame(pages->user, &st->ui, st->options_open, st->options_fade, st->raster.applied, (int)w, (int)h);

    studio_draw_room(st);
    if (st->frame == 0 || st->face_retry) {
        st->face_retry = 0;
        studio_load_face(&st->ui, st->disc);
    }
    // A fixed step, like the fades and weights below: the movement follows the number of frames
    // drawn, not the time passed.
    studio_dock_cursor_step(&st->ui, 1.0 / 60.0);
    // The room was drawn on a canvas 448 high; from here on the coordinates are drawable pixels,
    // matching the layout.
    video_set_virtual_screen(w, h);
    studio_draw_clock(&st->ui, st->camera.blend, st->camera.showcase_time);

    if (st->selection != st->seen_selection || activated || (st->slot_test && st->frame == 0))
        st->camera.slot_camera = 1;
    st->seen_selection = st->selection;
    /* a front shot of the page closing: START from that frame on */
    if (st->options_close_at >= 0 && st->frame >= st->options_close_at) {
        st->options_open = 0;
        if (st->selection != STUDIO_SLOT_START) {
            st->selection = STUDIO_SLOT_START;
            studio_dock_set_target(&st->ui, STUDIO_SLOT_START);
        }
    }
    // A page can stay open only while its slot is selected, so moving along the dock closes it.
    // Code that opens a page must select the slot too.
    if (st->selection != STUDIO_SLOT_OPTIONS)
        st->options_open = 0;
    // Each frame closes about a fifth of the remaining gap: 0, 0.208, 0.373 and so on, reaching
    // 0.999 after 30 frames.
    st->options_fade += ((st->options_open ? 1.0f : 0.0f) - st->options_fade) * studio_page_ease;
    if (st->selection != STUDIO_SLOT_MODS)
        st->mods_open = 0;
    st->mods_fade += ((st->mods_open ? 1.0f : 0.0f) - st->mods_fade) * studio_page_ease;
    studio_audio_frame(st);
    for (int i = 0; i < STUDIO_DOCK_SLOTS; i++)
        st->ui.slot_weights[i] += ((i == st->selection ? 1.0f : 0.0f) - st->ui.slot_weights[i]) * studio_slot_ease;
    // With the keyboard in use, a resting pointer must not keep a slot or a mod value highlighted.
    if (st->keyboard_mode) {
        st->hover_slot = -1;
        st->mods_value_side = 0;
    }

    if (st->shot && st->frame == 1 && pages->front_shot_start)
        pages->front_shot_start(pages->user, &st->ui);
    // Showcase mode hides the header, pages and dock, while the start and exit fades below are
    // still drawn.
    if (!st->camera.showcase_on)
        studio_draw_interface(st);
    studio_draw_overlays(st);
    video_render_draw_overlay();
    studio_start_pictures(st);
    int hold = 0;
    studio_front_shot(st, &hold);
    video_end_frame();
    if (pages->comparison_preparing && pages->comparison_preparing(pages->user))
        app_presence_update("Settings", "", nullptr, nullptr, -1, -1);
    else
        app_presence_update("Launcher", "", nullptr, st->car, -1, -1);
    // Runs after video_end_frame, so the guide is not entered in the middle of a frame.
    studio_guide(st);
    // A real start returns 2 once the screen is black; a run that only wanted the start pictures
    // returns 0.
    if (st->start_running && st->start_frames > 29 && !st->done) {
        st->done = 1;
        st->result = st->start_shot ? 0 : 2;
    }
    app_track_window_geometry(0);
    plat_sleep_ms(4);
    if (!hold)
        st->frame++;
}

static void studio_shutdown(Studio *st)
{
    app_track_window_geometry(1);
    const StudioPagesHooks *pages = studio_pages_hooks();
    if (pages->shutdown)
        pages->shutdown(pages->user);
    scene_release();
    prints_stop();
    // Saves at once, without the 250 ms pause or the drag test of studio_audio_frame, because no
    // later frame could do it.
    if (st->volumes.dirty && !launcher_volumes_save(&st->volumes))
        fprintf(stderr, "studio: audio preferences could not be saved\n");
    if (st->audio)
        launcher_audio_destroy(st->audio);
    st->audio = nullptr;
    studio_camera_restore_fov(st);
    SDL_ShowCursor(SDL_ENABLE);
    // Placed after the volumes are saved and the audio is destroyed, so the restart does not lose
    // a level changed just before it.
    if (st->restart)
        launcher_restart_self();
    studio_camera_shutdown(st);
    printf("studio: white room, %s\n", st->car);
    fflush(stdout);
    studio_touch_mouse(0);
}

int studio_run(Showroom *showroom, DiscVolume *disc, const char *car, const char *shot, int32_t colour,
               int front_end)
{
    Studio *st = (Studio *)calloc(1, sizeof *st);
    if (!st)
        return 0;
    // The showroom and disc are borrowed from the caller and are not released here; the car name
    // is copied into st.
    st->showroom = showroom;
    st->disc = disc;
    /* launcher mode takes its front shot from the test switch, studio view from "--shot" */
    if (front_end)
        shot = app_studio_switches()->front_shot;
    // An empty path becomes null, so the loop can test st->shot alone to know whether this is a
    // picture run.
    st->shot = shot && shot[0] ? shot : nullptr;
    st->front_end = front_end;
    st->colour = colour;
    // calloc leaves 0, which is a real slot, so no hover has to be set as -1.
    st->hover_slot = -1;
    snprintf(st->car, sizeof st->car, "%s", car ? car : "");
    studio_set_current(st);
    int result = studio_start(st);
    // Only a start that returned -1 enters the loop and needs studio_shutdown; a closed window or
    // a missing car goes straight to the releases below, which serve both cases.
    if (result < 0) {
        while (!st->done)
            studio_frame(st);
        studio_shutdown(st);
        result = st->result;
    }
    // The current studio is cleared before st is freed, so no one can reach freed memory through
    // it.
    studio_set_current(nullptr);
    studio_dock_free_images();
    studio_free_ui(&st->ui);
    free(st);
    return result;
}
