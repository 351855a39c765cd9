/*
 * options_screen_edit.cpp: editing on the options screen. Every change is
 * read into the working copy and previewed live; the speed tweaks, chat
 * presence, skip intro and the assist line take effect and are saved at
 * once; everything else waits for OK, and Cancel ends the preview.
 */
#include "frontend/options/screen/options_screen_local.h"

#include "platform/video.h"

#include <stdlib.h>
#include <string.h>

/* The menu's keysyms these handlers use. */
enum { KEY_LEFT = 65361, KEY_UP = 65362, KEY_RIGHT = 65363, KEY_DOWN = 65364, KEY_PAGE_BACK = 65490,
       KEY_PAGE_NEXT = 65492 };

// Scene scale in percent by choice index: index 2 is 65 and index 4 is 100. The bound of 6 is
// repeated where the table is read, and the fixed indexes 2 and 4 used elsewhere depend on this
// order.
static const int32_t scene_steps[6] = {35, 50, 65, 75, 100, 125};

static const char modified_tip[] = "Custom settings (modified preset). Apply with OK.";

// The slot stores a byte offset into the option fields, with (size_t)-1 for a slot that has none.
// Such a slot gives null, so its kind must be one that options_screen_read_widgets does not write
// through.
static int32_t *options_field_of(AppOptionFields *f, const OptionsSlot *o)
{
    return o->field == (size_t)-1 ? nullptr : (int32_t *)((char *)f + o->field);
}

void options_screen_read_widgets(AppSettings *settings)
{
    OptionsFrontend *front = options_frontend(settings);
    OptionsScreenState *s = &front->screen;
    AppOptionFields *f = &front->snapshot;
    // The whole screen is read each time, not just the widget that changed, so values pulled along
    // by another switch are picked up too. A slot without a widget keeps what the working copy
    // already had.
    for (int32_t slot = 0; slot < SLOT_TABLE; slot++) {
        if (!s->widgets[slot])
            continue;
        const OptionsSlot *o = options_slot(slot);
        int32_t v = options_screen_value(slot), *field = options_field_of(f, o);
        switch (o->kind) {
        case SLOT_PLAIN: *field = v; break;
        case SLOT_RESOLUTION:
            // An index outside the table leaves width and height alone, so a size that is not in
            // the list survives the read.
            if (v >= 0 && v < 6) {
                f->width = options_resolutions[v][0];
                f->height = options_resolutions[v][1];
            }
            break;
        // The choices are steps of 25: index 3 is stored as 75.
        case SLOT_SHARPNESS: *field = v * 25; break;
        // An index outside the table is stored as 100, whereas the two speed amounts below fall
        // back to their first step.
        case SLOT_SCENE: *field = v >= 0 && v < 6 ? scene_steps[v] : 100; break;
        case SLOT_FOV: *field = options_fov_steps[v >= 0 && v < 12 ? v : 0]; break;
        case SLOT_BLUR: *field = options_blur_steps[v >= 0 && v < 10 ? v : 0]; break;
        // The menu counts from 0 and the field from OPTIONS_FIELD_MIN, so the first choice is the
        // minimum itself.
        case SLOT_FIELD: *field = v + OPTIONS_FIELD_MIN; break;
        // These kinds write nothing to the working copy, and their field pointer may be null.
        case SLOT_SPEED_OPEN:
        case SLOT_PRESET:
        case SLOT_AUDIO:
        case SLOT_NONE: break;
        }
    }
    options_screen_update_field_size();
}

/* Car Shadows, Material Shading, HDR and Ambient Occlusion follow
 * Realistic Lighting. */
static const int32_t lighting_linked[4] = {21, 22, SLOT_HDR, SLOT_AO};

/* What one switch pulls along with it. */
static void options_screen_links(OptionsScreenState *s, int32_t slot)
{
    // Only widgets are changed below, not the working copy; for every slot but SLOT_SPEED,
    // options_screen_value_changed reads the screen again afterwards.
    int32_t v = options_screen_value(slot);
    switch (slot) {
    case SLOT_SPEED:
        s->speed_open = v != 0;
        options_screen_update_speed_group();
        // Closing the group puts the focus on its switch, so it does not rest on a row of the
        // closed group.
        if (!s->speed_open)
            options_screen_focus(s->widgets[SLOT_SPEED]);
        break;
    case SLOT_DYNAMIC_FOV:
    case SLOT_RADIAL_BLUR: options_screen_update_speed_group(); break;
    case SLOT_SKYBOX:
        // The skybox drives these three both ways: on gives night sky 1, solar 24 and cycle 1; off
        // gives 0, 5 and 0.
        options_screen_set_value(SLOT_NIGHT_SKY, v);
        options_screen_set_value(SLOT_SOLAR, v ? 24 : 5);
        options_screen_set_value(SLOT_CYCLE, v);
        break;
    case SLOT_LIGHTING:
        for (int32_t linked : lighting_linked)
            options_screen_set_value(linked, v);
        options_screen_set_value(24, v ? 2 : 0);
        // Sun rays go to 0 whether the lighting was switched on or off.
        options_screen_set_value(SLOT_SUN_RAYS, 0);
        break;
    case SLOT_NIGHT_SKY:
        // One way only: night sky needs the skybox, but switching it off leaves the skybox on.
        if (v)
            options_screen_set_value(SLOT_SKYBOX, 1);
        break;
    case SLOT_AO:
    case SLOT_SUN_RAYS:
        // Also one way: switching ambient occlusion on, or setting sun rays to 2, raises HDR and
        // the skybox, while going back down lowers neither.
        if ((slot == SLOT_AO && v) || (slot == SLOT_SUN_RAYS && v == 2)) {
            options_screen_set_value(SLOT_HDR, 1);
            options_screen_set_value(SLOT_SKYBOX, 1);
        }
        break;
    default: break;
    }
}

/* The screen's own values of a built-in preset; they differ from the
 * preset table in Realistic Lighting and Material Shading (on for every
 * preset but Classic), in Anti-Aliasing and Shadow Maps for Toaster, and
 * in the assist line, which every preset switches off. */
static void options_screen_preset_values(int32_t preset)
{
    // 0 for Classic and 1 for every other preset. It also serves as a factor below: 4 * b gives 0
    // or 4.
    int b = preset != OPTIONS_PRESET_CLASSIC;
    // Plain slot numbers, as are the 20 and 24 further down: reordering the slot table without
    // changing them would switch the wrong options.
    static const int32_t switches[] = {31, 32, 36, 35, 39, 40, 38, 37, 19, 21, 22, 23, 25, 26, 28, 29, 33, 42, 44,
                                       45, 46, 47, 48, 50, 7,  9,  10, 11, 12, 13, 14, 15, 16};
    for (int32_t slot : switches)
        options_screen_set_value(slot, b);
    // Classic forces custom music off; the other presets leave the player's choice alone.
    if (!b)
        options_screen_set_value(SLOT_CUSTOM_MUSIC, 0);
    options_screen_set_value(SLOT_AA, 4 * b);
    // Indexes into scene_steps: Toaster gets index 2, which is 65 percent, and the others index 4,
    // which is 100.
    options_screen_set_value(SLOT_SCENE_ROW, preset == OPTIONS_PRESET_TOASTER ? 2 : 4);
    options_screen_set_value(20, 3 * b);
    options_screen_set_value(24, 2 * b);
    options_screen_set_value(SLOT_SOLAR, b ? 24 : 5);
    options_screen_set_value(SLOT_SUN_RAYS, 0);
    options_screen_set_value(SLOT_SHADOW_FILTER, preset == OPTIONS_PRESET_PERFORMANCE);
    // The steps are asked for by value, 8 and 35, so these two lines hold no index that depends on
    // the order of the tables.
    options_screen_set_value(SLOT_FOV_AMOUNT, b ? options_step_index(options_fov_steps, 12, 8) : 0);
    options_screen_set_value(SLOT_BLUR_STRENGTH, b ? options_step_index(options_blur_steps, 10, 35) : 0);
    options_screen_set_value(SLOT_ASSIST, 0);
    options_screen_set_value(SLOT_UI_FILTER, b ? 0 : 2);
    options_screen_set_value(SLOT_TEXT, 0);
    options_screen_set_value(SLOT_UPSCALING, 0);
}

static int32_t options_live_scene_index(const AppSettings *settings)
{
    // Only an exact match counts: a live scale of 75 gives index 3, while 80 is not in the table
    // and gives 4, the entry for 100.
    for (int32_t i = 0; i < 6; i++)
        if (scene_steps[i] == settings->live.scene_scale)
            return i;
    return 4;
}

/* The speed tweaks, chat presence, skip intro and the assist line apply
 * and are saved as soon as they change. */
static void options_screen_apply_tweaks(AppSettings *settings)
{
    OptionsFrontend *front = options_frontend(settings);
    const AppOptionFields *w = &front->snapshot;
    AppOptionFields *f = &settings->live;
    // Copied field by field, because copying the whole working copy would also commit the edits
    // that still wait for OK. As these values enter the live settings here, Cancel does not undo
    // them.
    f->speed_fov = w->speed_fov;
    f->speed_fov_degrees = w->speed_fov_degrees;
    f->speed_cam_lag = w->speed_cam_lag;
    f->speed_shake = w->speed_shake;
    f->speed_wind = w->speed_wind;
    f->speed_road_roar = w->speed_road_roar;
    f->speed_blur = w->speed_blur;
    f->speed_blur_amount = w->speed_blur_amount;
    f->speed_vignette = w->speed_vignette;
    f->skip_intro = w->skip_intro;
    f->assist_line = w->assist_line;
    f->discord_presence = w->discord_presence;
    video_set_speed_post(f->speed_blur, f->speed_blur_amount, f->speed_vignette);
    options_configure_presence(settings);
    options_store_settings(settings);
}

int32_t options_screen_value_changed(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *,
                                     AdhocValue *out)
{
    AppSettings *settings = options_screen_settings();
    OptionsFrontend *front = options_frontend(settings);
    int32_t slot = options_screen_slot_of((UiWidget *)data);
    adhoc_make_int(out, 0);
    if (!front || slot < 0)
        return 0;
    OptionsScreenState *s = &front->screen;
    // The first read puts the new value into the working copy before the links act on it.
    options_screen_read_widgets(settings);
    // Any change marks a loaded personal preset as modified; choosing a built-in one drops the
    // name again just below.
    if (front->personal_name[0])
        front->personal_modified = 1;
    options_screen_links(s, slot);
    int32_t preset = options_screen_value(SLOT_PRESET_ROW);
    // A built-in preset fills the widgets first and the working copy from them second; the reverse
    // order would preview the old values. Choosing the "modified" entry itself goes to the branch
    // below.
    if (slot == SLOT_PRESET_ROW && preset < OPTIONS_PRESET_MODIFIED) {
        front->personal_name[0] = 0;
        front->personal_modified = 0;
        front->applied_preset = preset;
        options_screen_preset_values(preset);
        options_screen_read_widgets(settings);
        // Relabelled only after the personal name was cleared above.
        options_screen_label_modified();
    } else if (slot != SLOT_SPEED) {
        // Anti-aliasing, scene scale and upscaling exclude one another: changing one resets the
        // other two. Upscaling and anti-aliasing go to 0, while the scene scale returns to the
        // live setting, not to 100.
        if (slot == SLOT_AA) {
            options_screen_set_value(SLOT_UPSCALING, 0);
            options_screen_set_value(SLOT_SCENE_ROW, options_live_scene_index(settings));
        } else if (slot == SLOT_SCENE_ROW) {
            options_screen_set_value(SLOT_AA, 0);
            options_screen_set_value(SLOT_UPSCALING, 0);
        } else if (slot == SLOT_UPSCALING) {
            options_screen_set_value(SLOT_AA, 0);
            options_screen_set_value(SLOT_SCENE_ROW, options_live_scene_index(settings));
        }
        // The links and the resets above moved other widgets, so the screen is read a second time
        // before the preview.
        options_screen_read_widgets(settings);
        // -1 stands for no built-in preset, in step with the preset row being moved to "modified".
        front->applied_preset = -1;
        options_screen_set_value(SLOT_PRESET_ROW, OPTIONS_PRESET_MODIFIED);
        options_screen_label_modified();
        options_screen_set_tooltip(modified_tip);
    }
    options_screen_update_preset_buttons();
    // A range test on slot numbers: a slot added between these two would also be saved on change,
    // and its field must then be copied in options_screen_apply_tweaks.
    if (slot >= SLOT_DYNAMIC_FOV && slot <= SLOT_ASSIST)
        options_screen_apply_tweaks(settings);
    // The preview shows the working copy and leaves the live settings alone, so Cancel and
    // options_screen_finalize can end it by pushing the live ones again.
    options_apply_renderer(&front->snapshot);
    options_screen_update_speed_group();
    // The handlers here report 2 when they acted on the event and 0 when they did not.
    adhoc_make_int(out, 2);
    return 0;
}

int32_t options_screen_focus_enter(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    int32_t slot = options_screen_slot_of((UiWidget *)data);
    adhoc_make_int(out, 0);
    if (slot < 0)
        return 0;
    options_screen_set_tooltip(options_slot(slot)->help);
    adhoc_make_int(out, 2);
    return 0;
}

/* ------------------------------------------------------------------ */
/* OK and Cancel                                                        */

static void options_screen_leave(OptionsScreenState *s)
{
    if (s->option_root_page >= 0)
        menu_request_start_page(s->host, s->option_root_page);
}

/* The window's real mode and size for the working copy; 0 when the mode
 * could not be changed. */
static int options_screen_apply_window(AppSettings *settings)
{
    OptionsFrontend *front = options_frontend(settings);
    AppOptionFields *w = &front->snapshot, *f = &settings->live;
    SDL_Window *window = video_get_window();
    // Without a window there is nothing to change, which counts as success so that OK can go on.
    if (!window)
        return 1;
    int real = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    // Equal values mean the player did not touch the switch, so both take the window's real state.
    // If both say windowed but the window is fullscreen, both become 1 and the switch below is
    // skipped.
    if (w->fullscreen == f->fullscreen)
        w->fullscreen = f->fullscreen = real;
    // Only a changed mode reaches SDL; a failure returns before the size is touched.
    if (w->fullscreen != f->fullscreen &&
        SDL_SetWindowFullscreen(window, w->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return 0;
    // The size matters only in a window and only when it changed. A maximized window is restored
    // first, so that the new size applies to a normal window.
    if (!w->fullscreen && (w->width != f->width || w->height != f->height)) {
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED)
            SDL_RestoreWindow(window);
        SDL_SetWindowSize(window, w->width, w->height);
    }
    return 1;
}

int32_t options_screen_ok(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    OptionsFrontend *front = options_screen_built(out);
    if (!front)
        return 0;
    AppSettings *settings = options_screen_settings();
    OptionsScreenState *s = &front->screen;
    options_screen_read_widgets(settings);
    // The window comes first because it can fail: OK then stops with a message, before any other
    // option is applied or saved.
    if (!options_screen_apply_window(settings)) {
        options_screen_set_tooltip("The display mode could not be changed.");
        adhoc_make_int(out, 2);
        return 0;
    }
    AppOptionFields *w = &front->snapshot;
    video_set_frame_limit(w->low_latency, w->fps_limit);
    video_render_set_visibility_options(w->spatial_visibility, w->resident_reflections);
    // A refused vsync falls back to the live value, and a refused upscaling to 0. Both corrections
    // must come before the copy into the live settings, so that the record holds what is really in
    // effect.
    if (w->vsync != settings->live.vsync && !video_set_vsync(w->vsync))
        w->vsync = settings->live.vsync;
    if (!video_set_upscaling(w->upscaling))
        w->upscaling = 0;
    video_set_widescreen(w->aspect_ratio);
    // From here on the draft is the live record; the calls below read it from there.
    settings->live = *w;
    // Switching the hints off resets the prompts at once; with hints on, the style is left for the
    // next input to choose.
    if (!settings->live.input_hints)
        ui_set_prompt_style(menu_get_ui_project(s->host), 0);
    options_apply_renderer(&settings->live);
    // These switches have their place in the store, not in the option fields, so the copy above
    // does not cover them. Any value other than 0 is written as "1".
    static const int32_t audio[3] = {SLOT_CUSTOM_MUSIC, 35, 36};
    for (int32_t slot : audio)
        options_set(&front->store, options_slot(slot)->key, options_screen_value(slot) ? "1" : "0");
    options_store_settings(settings);
    options_configure_presence(settings);
    // A pending message keeps the screen open so that it can be read, although the options are
    // already applied; only without one does OK play its sound and leave.
    if (front->message[0]) {
        options_screen_set_tooltip(front->message);
    } else {
        menu_play_sound(s->host, "select");
        options_screen_leave(s);
    }
    adhoc_make_int(out, 2);
    return 0;
}

int32_t options_screen_cancel(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    OptionsFrontend *front = options_screen_built(out);
    if (!front)
        return 0;
    OptionsScreenState *s = &front->screen;
    menu_play_sound(s->host, "cancel");
    // The live settings were never given the draft, so pushing them again is all it takes to end
    // the preview.
    options_apply_renderer(&options_screen_settings()->live);
    options_screen_leave(s);
    adhoc_make_int(out, 2);
    return 0;
}

int32_t options_screen_finalize(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    AppSettings *settings = options_screen_settings();
    // Covers leaving the page by any route: after OK the live settings already are the new ones,
    // and otherwise this takes the preview back.
    if (settings)
        options_apply_renderer(&settings->live);
    adhoc_make_int(out, 0);
    return 0;
}

int32_t options_screen_noop(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    adhoc_make_int(out, 0);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Keys                                                                 */

static int32_t options_event_keysym(AdhocContext *ctx, int32_t argc, AdhocValue *argv)
{
    // The event is the second argument. A missing event, a missing keysym or one that is not a
    // number gives 0, which matches none of the key constants.
    AdhocObject *event = argc > 1 ? adhoc_as_object(&argv[1], ADHOC_KIND_OBJECT) : nullptr;
    AdhocValue key;
    if (!event || !adhoc_get_member(ctx, event, "keysym", &key) || !adhoc_is_number(&key))
        return 0;
    return menu_number_to_int(adhoc_to_double(&key));
}

static int options_any_popup_open(const OptionsScreenState *s)
{
    for (int32_t slot = 0; slot < SLOT_TABLE; slot++)
        if (s->widgets[slot] && s->widgets[slot]->popup_open)
            return 1;
    return 0;
}

int32_t options_screen_key_press(AdhocContext *ctx, AdhocObject *, void *, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    OptionsScreenState *s = options_screen_state();
    int32_t key = options_event_keysym(ctx, argc, argv);
    adhoc_make_int(out, 0);
    // The page keys work only on the tweaks page and are left alone while a popup is open, so the
    // focus cannot move away beneath it.
    if (!s || !s->root || s->page != OPTIONS_PAGE_TWEAKS || (key != KEY_PAGE_BACK && key != KEY_PAGE_NEXT) ||
        options_any_popup_open(s))
        return 0;
    const int32_t *slots = options_page_slots[OPTIONS_PAGE_TWEAKS];
    int32_t count = 0, at = -1;
    // The slot list ends with a negative entry. One pass counts the slots and notes the focused
    // one, whether the focus is on the menu or on its row.
    while (slots[count] >= 0) {
        UiWidget *menu = s->widgets[slots[count]];
        if (menu && (menu->focused || (s->rows[slots[count]] && s->rows[slots[count]]->focused)))
            at = count;
        count++;
    }
    // With the focus elsewhere, such as on a button, there is no row to step from and the key
    // stays unhandled.
    if (at < 0)
        return 0;
    int step = key == KEY_PAGE_NEXT ? 1 : -1;
    // Steps on until a visible, usable row is found, without wrapping: from index 3 with index 4
    // hidden, the next key lands on 5. Past either end the key is reported as unhandled.
    for (int32_t i = at + step; i >= 0 && i < count; i += step) {
        UiWidget *row = s->rows[slots[i]], *menu = s->widgets[slots[i]];
        if (row && row->visible && menu && !menu->insensitive) {
            options_screen_focus(menu);
            menu_play_sound(s->host, "cursor");
            adhoc_make_int(out, 2);
            return 0;
        }
    }
    return 0;
}

/* The last visible row of the current page. */
static UiWidget *options_last_row(const OptionsScreenState *s)
{
    UiWidget *last = nullptr;
    // Later matches replace earlier ones, so the last one stands; null when no row is visible. The
    // result is the row's option menu, which is what takes the focus.
    for (const int32_t *p = options_page_slots[s->page]; *p >= 0; p++)
        if (s->rows[*p] && s->rows[*p]->visible)
            last = s->widgets[*p];
    return last;
}

int32_t options_screen_preset_key(AdhocContext *ctx, AdhocObject *, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    OptionsScreenState *s = options_screen_state();
    int32_t key = options_event_keysym(ctx, argc, argv);
    adhoc_make_int(out, 0);
    if (!s || !s->root)
        return 0;
    // Left and right name a fixed button whichever has the focus. Down goes to the button on the
    // same side: Cancel from import, OK from export.
    UiWidget *self = (UiWidget *)data, *target = nullptr;
    if (key == KEY_LEFT)
        target = s->load_preset;
    else if (key == KEY_RIGHT)
        target = s->save_preset;
    else if (key == KEY_UP)
        target = options_last_row(s);
    else if (key == KEY_DOWN)
        target = ui_find_child(s->buttons, self == s->load_preset ? "Cancel" : "OK");
    if (!target)
        return 0;
    options_screen_focus(target);
    adhoc_make_int(out, 2);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Preset file buttons                                                  */

int32_t options_screen_preset_button(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *,
                                     AdhocValue *out)
{
    OptionsFrontend *front = options_screen_built(out);
    if (!front)
        return 0;
    AppSettings *settings = options_screen_settings();
    OptionsScreenState *s = &front->screen;
    int do_export = (UiWidget *)data == s->save_preset;
    // Read before the file is chosen, so that an export holds what the screen shows now.
    options_screen_read_widgets(settings);
    // No file was handled; a message, if there is one, tells why, and otherwise the tooltip stays
    // as it was.
    if (!preset_choose_file(settings, do_export, 1)) {
        if (front->message[0])
            options_screen_set_tooltip(front->message);
        adhoc_make_int(out, 2);
        return 0;
    }
    /* the result shown as a preview: the live settings, the store and the
     * personal name are put back afterwards */
    OptionsStore *kept_store = (OptionsStore *)malloc(sizeof *kept_store);
    if (!kept_store)
        return 0;
    *kept_store = front->store;
    AppOptionFields kept_live = settings->live;
    char kept_name[OPTIONS_PRESET_BYTES];
    snprintf(kept_name, sizeof kept_name, "%s", front->personal_name);
    // The draft takes the place of the live settings so that options_screen_enter_steps, which is
    // handed only the settings, can set the widgets from it.
    settings->live = front->snapshot;
    snprintf(front->store.preset, sizeof front->store.preset, "%s", front->personal_name);
    // A preset just loaded or saved counts as unmodified while the widgets are filled.
    front->store.modified = 0;
    options_screen_enter_steps(settings);
    options_screen_update_speed_group();
    options_screen_update_field_size();
    options_screen_update_preset_buttons();
    // No return may be added between the swap and this point, or the draft would stay in the live
    // settings without an OK. The widgets keep the draft, and options_screen_ok reads them again.
    settings->live = kept_live;
    front->store = *kept_store;
    free(kept_store);
    snprintf(front->personal_name, sizeof front->personal_name, "%s", kept_name);
    // The screen now shows a file's values or the player's own, so no built-in preset is recorded
    // as applied.
    front->applied_preset = -1;
    options_screen_set_tooltip(do_export ? "Preset saved. OK applies the current draft; Cancel keeps your settings."
                                         : "Preset loaded as a preview. Review the options, then OK to apply or Cancel.");
    adhoc_make_int(out, 2);
    return 0;
}
