/*
 * options_settings.cpp: the settings record's option fields filled from
 * options.ini at start-up, with defaults that follow the named preset and
 * the master rules applied over whatever the file holds, and written back
 * into the store.
 */
#include "frontend/options/options_local.h"

#include "platform/app/config/app_hooks.h"
#include "platform/host/host.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

// Moves option values between the text store and the integer fields of the settings record, using
// a table that ties each key to a field offset and a range. At start-up the store is loaded, the
// fields are read with fallbacks chosen by preset, the master rules overwrite the derived fields,
// and the video fields are read last from the settings file itself. Writing back goes the other
// way, key by key in a fixed order, then saves the table. The small readers near the end look at
// the published record and give 0 while there is none.
#define FIELD(key, member, min, max) {key, offsetof(AppOptionFields, member), min, max}

/* In record order (the block's layout). */
const OptionsField options_fields[OPTIONS_FIELD_COUNT] = {
    FIELD("graphics.width", width, 640, 7680),
    FIELD("graphics.height", height, 480, 4320),
    FIELD("graphics.fullscreen", fullscreen, 0, 1),
    FIELD("graphics.vsync", vsync, 0, 1),
    FIELD("graphics.upscaling", upscaling, 0, 4),
    FIELD("graphics.ui_filter", ui_filter, 0, 2),
    FIELD("graphics.text_sharpness", text_sharpness, 0, 100),
    FIELD("graphics.aspect_ratio", aspect_ratio, 0, 1),
    FIELD("graphics.renderer", renderer, 0, 1),
    FIELD("graphics.low_latency", low_latency, 0, 1),
    FIELD("graphics.fps_limit", fps_limit, 0, 1000),
    FIELD("controls.desktop_menu", desktop_menu, 0, 1),
    FIELD("controls.vxmode_edge_pan", vxmode_edge_pan, 0, 1),
    FIELD("interface.input_hints", input_hints, 0, 1),
    FIELD("interface.main_menu_overview", main_menu_overview, 0, 1),
    FIELD("interface.smooth_mouse_cursor", smooth_mouse_cursor, 0, 1),
    FIELD("interface.mouse_hover_feedback", mouse_hover_feedback, 0, 1),
    FIELD("graphics.car_lamps", car_lamps, 0, 1),
    FIELD("graphics.night_sky", night_sky, 0, 1),
    FIELD("interface.compact_car_strip", compact_car_strip, 0, 1),
    FIELD("interface.preset_tools", preset_tools, 0, 1),
    FIELD("interface.save_transfer_tools", save_transfer_tools, 0, 1),
    FIELD("interface.graphics_swap_key", graphics_swap_key, 0, 1),
    FIELD("interface.controller_tiles", controller_tiles, 0, 1),
    FIELD("graphics.spatial_visibility", spatial_visibility, 0, 1),
    FIELD("graphics.resident_reflections", resident_reflections, 0, 1),
    FIELD("graphics.antialiasing", antialiasing, 0, 4),
    FIELD("graphics.render_scale", render_scale, 0, 2),
    FIELD("graphics.texture_smoothing", texture_smoothing, 0, 1),
    FIELD("graphics.texture_filtering", texture_filtering, 0, 4),
    FIELD("graphics.car_shadows", car_shadows, 0, 1),
    FIELD("graphics.material_shading", material_shading, 0, 1),
    FIELD("graphics.reflection_quality", reflection_quality, 0, 2),
    FIELD("graphics.shadow_maps", shadow_maps, 0, 3),
    FIELD("graphics.modern_lighting", modern_lighting, 0, 1),
    FIELD("graphics.daylight", daylight, 0, 1),
    FIELD("graphics.solar_hour", solar_hour, 0, 24),
    FIELD("graphics.solar_cycle", solar_cycle, 0, 2),
    FIELD("graphics.hdr", hdr, 0, 1),
    FIELD("graphics.sun_rays", sun_rays, 0, 2),
    FIELD("graphics.ambient_occlusion", ambient_occlusion, 0, 1),
    FIELD("graphics.shadow_filter", shadow_filter, 0, 1),
    FIELD("tweaks.speed_fov", speed_fov, 0, 1),
    FIELD("tweaks.speed_fov_degrees", speed_fov_degrees, 0, 30),
    FIELD("tweaks.speed_cam_lag", speed_cam_lag, 0, 1),
    FIELD("tweaks.speed_shake", speed_shake, 0, 1),
    FIELD("tweaks.speed_wind", speed_wind, 0, 1),
    FIELD("tweaks.speed_road_roar", speed_road_roar, 0, 1),
    FIELD("tweaks.speed_blur", speed_blur, 0, 1),
    FIELD("tweaks.speed_blur_amount", speed_blur_amount, 0, 100),
    FIELD("tweaks.speed_vignette", speed_vignette, 0, 1),
    FIELD("tweaks.skip_intro", skip_intro, 0, 1),
    FIELD("tweaks.assist_line", assist_line, 0, 1),
    FIELD("race.phantoms", phantoms, 0, 1),
    FIELD("race.field_size", field_size, OPTIONS_FIELD_MIN, OPTIONS_FIELD_MAX),
    FIELD("integrations.discord_presence", discord_presence, 0, 1),
    FIELD("interface.preview_mode", benchmark, 0, 1),
    FIELD("graphics.scene_scale", scene_scale, 25, 200),
};

/* Keys the writer stores as "1" or "0" whatever their field holds. */
static const char *const options_flag_keys[] = {"graphics.night_sky", "graphics.car_lamps", "interface.preset_tools",
                                                "interface.save_transfer_tools", "integrations.discord_presence"};

/* The front-end part of the one record start-up loads. */
static OptionsFrontend options_front_instance;

// A null key matches no row, so it gives nullptr just as an unknown key does. The rows are
// constant, so a returned pointer stays valid.
const OptionsField *options_field_by_key(const char *key)
{
    for (const OptionsField &f : options_fields)
        if (key && strcmp(f.key, key) == 0)
            return &f;
    return nullptr;
}

// Finds the row from a member's offset, so that callers can name the member and take its key and
// range from the table. A member used with READ needs a row here, because options_read_field uses
// the result unchecked.
static const OptionsField *options_field_at(size_t offset)
{
    for (const OptionsField &f : options_fields)
        if (f.offset == offset)
            return &f;
    return nullptr;
}

// Gives null both for null settings and for a record whose front-end part has not been attached
// yet, so one test covers both.
OptionsFrontend *options_frontend(AppSettings *settings)
{
    return settings ? (OptionsFrontend *)settings->frontend : nullptr;
}

// Text that does not fit is cut and still terminated; null text becomes an empty string.
void options_copy_text(char *out, size_t size, const char *text)
{
    snprintf(out, size, "%s", text ? text : "");
}

// Appends at text->length and returns 1, or returns 0 with the earlier bytes and length untouched.
// The buffer belongs to the caller, who frees text->bytes after success and failure alike, as
// options_save does.
int options_text_printf(OptionsText *text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // This pass only measures. It uses up the argument list, which is why the list is started
    // again before the real write.
    int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0)
        return 0;
    // The extra byte is for the terminator, which length does not count.
    size_t need = text->length + (size_t)n + 1;
    if (need > text->capacity) {
        // Doubling from 4096 keeps reallocations few: a need of 9000 goes 4096, 8192, 16384.
        size_t capacity = text->capacity ? text->capacity : 4096;
        while (capacity < need)
            capacity *= 2;
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated, and text->bytes must still point at it.
        char *grown = (char *)realloc(text->bytes, capacity);
        if (!grown)
            return 0;
        text->bytes = grown;
        text->capacity = capacity;
    }
    va_start(args, format);
    vsnprintf(text->bytes + text->length, (size_t)n + 1, format, args);
    va_end(args);
    // Length stops before the terminator, so the next append overwrites it and the text stays one
    // string.
    text->length += (size_t)n;
    return 1;
}

int options_store_custom_music(const OptionsStore *store)
{
    return options_get_int(store, "audio.custom_music", 0, 0, 1);
}

// Without a valid stored 0 or 1 the flag is on for every preset name except "Classic", a personal
// name included.
int options_store_jukebox_flag(const OptionsStore *store, const char *key)
{
    return options_get_int(store, key, strcmp(store->preset, "Classic") != 0, 0, 1);
}

// Sets the fields that follow the modern_lighting master. Any nonzero value counts as on, which
// gives shadow_maps 2; off gives 0. sun_rays ends at 0 either way.
void options_derive_lighting(AppOptionFields *f, int on)
{
    int e = on != 0;
    f->sun_rays = 0;
    f->ambient_occlusion = f->car_shadows = f->hdr = f->material_shading = f->modern_lighting = e;
    f->shadow_maps = 2 * e;
}

// Sets the fields that follow the daylight master. Hour 24 is the value options_solar_hour reports
// as -1, while the 5 stored for off comes out there as (5 + 7) % 24 = 12.
void options_derive_daylight(AppOptionFields *f, int on)
{
    int e = on != 0;
    f->night_sky = f->daylight = f->solar_cycle = e;
    f->solar_hour = e ? 24 : 5;
}

/* ------------------------------------------------------------------ */
/* Start-up loading                                                     */

static void options_read_field(const OptionsStore *store, AppOptionFields *f, size_t offset, int32_t fallback)
{
    const OptionsField *field = options_field_at(offset);
    *options_field_value(f, field) = options_get_int(store, field->key, fallback, field->min, field->max);
}

// Expects locals named store and f where it is used.
#define READ(member, fallback) options_read_field(store, f, offsetof(AppOptionFields, member), fallback)

/* race.field_size: a value that is not a whole number within the field's
 * range is refused aloud. */
static int32_t options_read_field_size(const OptionsStore *store)
{
    // A missing key and an empty value look the same here, and both take the minimum without a
    // message.
    const char *text = options_get(store, "race.field_size", "");
    int32_t value;
    if (!text[0])
        return OPTIONS_FIELD_MIN;
    if (options_parse_int(text, &value) && value >= OPTIONS_FIELD_MIN && value <= OPTIONS_FIELD_MAX)
        return value;
    fprintf(stderr, "race.field_size=%s refused: allowed %d..%d; using %d\n", text, OPTIONS_FIELD_MIN,
            OPTIONS_FIELD_MAX, OPTIONS_FIELD_MIN);
    return OPTIONS_FIELD_MIN;
}

/* graphics.scene_scale: digits with one optional '%' after them. */
static int32_t options_read_scene_scale(const OptionsStore *store)
{
    // Leaving as soon as the value passes 200 also keeps a long run of digits from overflowing.
    // "75%" gives 75, while "20", "%", "75%%" and an empty value all give 100.
    const char *p = options_get(store, "graphics.scene_scale", "");
    int32_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++) {
        value = value * 10 + (*p - '0');
        if (value > 200)
            return 100;
    }
    if (*p == '%')
        p++;
    return digits && !*p && value >= 25 ? value : 100;
}

// Does not touch width, height, fullscreen, vsync, upscaling, ui_filter, text_sharpness,
// aspect_ratio, renderer, low_latency or fps_limit; options_read_video_fields fills those
// afterwards.
static void options_read_fields(const OptionsStore *store, AppOptionFields *f)
{
    int classic = strcmp(store->preset, "Classic") == 0;
    int performance = strcmp(store->preset, "Performance") == 0;
    // Used as a fallback and as a factor: 8 * e is 8 degrees for any preset but Classic, where it
    // is 0. A stored value within range wins over the fallback.
    int e = !classic;
    READ(desktop_menu, e);
    READ(vxmode_edge_pan, e);
    READ(input_hints, e);
    READ(main_menu_overview, e);
    READ(smooth_mouse_cursor, e);
    READ(mouse_hover_feedback, e);
    READ(speed_fov, 0);
    READ(speed_fov_degrees, 8 * e);
    READ(speed_cam_lag, 0);
    READ(speed_shake, 0);
    READ(speed_wind, 0);
    READ(speed_road_roar, 0);
    READ(speed_blur, 0);
    READ(speed_blur_amount, 35 * e);
    READ(speed_vignette, 0);
    READ(skip_intro, 0);
    READ(assist_line, 0);
    READ(phantoms, 0);
    f->field_size = options_read_field_size(store);
    READ(discord_presence, 0);
    const char *env = getenv("KIVO_PREVIEW_MODE");
    // The environment can only switch benchmark on; it cannot undo a stored "benchmark". Any other
    // stored text counts as 0.
    f->benchmark = strcmp(options_get(store, "interface.preview_mode", "before_after"), "benchmark") == 0 ||
                   (env && strcmp(env, "benchmark") == 0);
    READ(preset_tools, e);
    READ(save_transfer_tools, e);
    READ(antialiasing, 4 * e);
    READ(render_scale, 2);
    f->scene_scale = options_read_scene_scale(store);
    READ(texture_smoothing, 0);
    READ(texture_filtering, 3 * e);
    READ(reflection_quality, e);
    // Performance differs from the other non-Classic presets in two fallbacks: modern_lighting is
    // off, and shadow_filter below is on.
    READ(modern_lighting, !classic && !performance);
    READ(daylight, e);
    READ(car_lamps, e);
    READ(shadow_filter, performance);
    /* the derived rows follow their masters whatever the file says */
    f->sun_rays = 0;
    // Must come after the masters have been read. With daylight=0 a stored night_sky=1 still ends
    // as 0, and with modern_lighting=1 a stored shadow_maps=3 ends as 2. car_lamps is not derived
    // and keeps the value read above.
    options_derive_daylight(f, f->daylight);
    options_derive_lighting(f, f->modern_lighting);
    READ(compact_car_strip, e);
    READ(graphics_swap_key, e);
    READ(controller_tiles, e);
    READ(spatial_visibility, e);
    READ(resident_reflections, e);
}

// Builds the record in stages: clear the front-end part, publish, load the store, read the fields,
// take the snapshot. options_rows_init runs even when settings is null.
void options_load_settings(AppSettings *settings, int use_files, const char *path)
{
    options_rows_init();
    if (!settings)
        return;
    /* the path may be the record's own, which is cleared below */
    char given[OPTIONS_PATH_BYTES];
    if (path)
        options_copy_text(given, sizeof given, path);
    // Only a record that brings no front-end part gets the shared static one, so two such records
    // would share their store. This must happen before the part is cleared below.
    if (!settings->frontend)
        settings->frontend = &options_front_instance;
    app_settings_preload(settings);
    OptionsFrontend *front = options_front_of(settings);
    memset(front, 0, sizeof *front);
    // Has to follow the memset, since it also puts the default preset name "Enhanced" into the
    // store.
    options_store_clear(&front->store);
    front->applied_preset = -1;
    front->screen.speed_open = 1;
    front->screen.last_scrolled = -1;
    front->use_files = use_files != 0;
    // This snapshot serves the early returns below; it is taken again once the files have been
    // read.
    front->snapshot = settings->live;
    // Published before the file work, so the readers find the record even when files are off or no
    // user root is available.
    app_publish_settings(settings);
    if (!use_files)
        return;

    char legacy[OPTIONS_PATH_BYTES] = "";
    if (path) {
        options_copy_text(front->settings_path, sizeof front->settings_path, given);
    } else {
        char *root = plat_user_root();
        if (!root)
            return;
        // The names are appended directly, so root has to end with its own separator.
        snprintf(legacy, sizeof legacy, "%svideo.ini", root);
        snprintf(front->settings_path, sizeof front->settings_path, "%soptions.ini", root);
        free(root);
    }
    // The older video.ini is a fallback for the default location only; an explicit path never
    // falls back to it.
    options_load(&front->store, front->settings_path, path ? nullptr : legacy);
    options_read_fields(&front->store, &settings->live);
    // Must follow options_load, which writes options.ini when it has taken over video.ini. A line
    // "width=1920" there becomes "graphics.width=1920" in options.ini and is read from that file
    // here.
    options_read_video_fields(&settings->live, front->settings_path);
    front->snapshot = settings->live;
}

/* ------------------------------------------------------------------ */
/* Writing back                                                         */

/* The store's keys in the order the writer sets them. */
static const char *const options_store_order[] = {
    "graphics.width", "graphics.height", "graphics.fullscreen", "graphics.vsync", "graphics.upscaling",
    "graphics.ui_filter", "graphics.text_sharpness", "graphics.aspect_ratio", "graphics.low_latency",
    "graphics.fps_limit", "controls.desktop_menu", "controls.vxmode_edge_pan", "interface.input_hints",
    "interface.main_menu_overview", "graphics.spatial_visibility", "graphics.resident_reflections",
    "interface.smooth_mouse_cursor", "interface.mouse_hover_feedback", "interface.compact_car_strip",
    "interface.graphics_swap_key", "interface.controller_tiles", "graphics.night_sky", "graphics.car_lamps",
    "graphics.antialiasing", "graphics.render_scale", "graphics.texture_smoothing", "graphics.texture_filtering",
    "graphics.car_shadows", "graphics.material_shading", "graphics.reflection_quality", "graphics.shadow_maps",
    "graphics.modern_lighting", "graphics.daylight", "graphics.solar_hour", "graphics.solar_cycle", "graphics.hdr",
    "graphics.sun_rays", "graphics.ambient_occlusion", "graphics.shadow_filter", "interface.preview_mode",
    "graphics.scene_scale", "interface.preset_tools", "interface.save_transfer_tools", "tweaks.speed_fov",
    "tweaks.speed_fov_degrees", "tweaks.speed_cam_lag", "tweaks.speed_shake", "tweaks.speed_wind",
    "tweaks.speed_road_roar", "tweaks.speed_blur", "tweaks.speed_blur_amount", "tweaks.speed_vignette",
    "tweaks.skip_intro", "tweaks.assist_line", "race.phantoms", "race.field_size", "integrations.discord_presence",
    "graphics.renderer",
};

// The key needs a row in options_fields, because the lookup is used unchecked.
static void options_store_field(OptionsStore *store, AppOptionFields *f, const char *key)
{
    const OptionsField *field = options_field_by_key(key);
    int32_t value = *options_field_value(f, field);
    // The renderer is stored by name because options_read_video_line turns the text back with
    // video_backend_from_name.
    if (field->offset == offsetof(AppOptionFields, renderer)) {
        options_set(store, key, video_backend_name(value ? 1 : 0));
        return;
    }
    if (field->offset == offsetof(AppOptionFields, benchmark)) {
        options_set(store, key, value ? "benchmark" : "before_after");
        return;
    }
    for (const char *flag : options_flag_keys)
        if (strcmp(flag, key) == 0)
            value = value != 0;
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    options_set(store, key, text);
}

void options_store_settings(AppSettings *settings)
{
    OptionsFrontend *front = options_frontend(settings);
    if (!front)
        return;
    OptionsStore *store = &front->store;
    // options_set raises store->modified only when a key is new or its text changes, so storing
    // unchanged settings leaves the flag alone.
    for (const char *key : options_store_order)
        options_store_field(store, &settings->live, key);
    int32_t preset = front->applied_preset;
    if (preset >= OPTIONS_PRESET_CLASSIC && preset <= OPTIONS_PRESET_TOASTER) {
        int classic = preset == OPTIONS_PRESET_CLASSIC;
        // Only Classic writes this key; the other presets leave the player's stored choice as it
        // is.
        if (classic)
            options_set(store, "audio.custom_music", "0");
        options_set(store, "audio.jukebox_folders", classic ? "0" : "1");
        options_set(store, "audio.jukebox_groups", classic ? "0" : "1");
        options_copy_text(store->preset, sizeof store->preset, options_preset_name(preset));
        // Cleared last, because the writes above may have raised it although the settings now
        // match the preset.
        store->modified = 0;
    }
    // A personal name takes precedence over the preset name just set and brings its own modified
    // flag.
    if (front->personal_name[0]) {
        options_copy_text(store->preset, sizeof store->preset, front->personal_name);
        store->modified = front->personal_modified != 0;
    }
    // A failed save undoes nothing: the live fields and the store keep the new values, and only
    // the message tells the player.
    if (front->use_files && !options_save(store))
        options_copy_text(front->message, sizeof front->message, "Preferences applied; could not save settings.");
}

// Any nonzero renderer becomes 1. The whole record is stored and saved, not just this field.
void options_set_renderer(AppSettings *settings, int renderer)
{
    if (!settings)
        return;
    settings->live.renderer = renderer != 0;
    options_store_settings(settings);
}

// The application id has no field in the record, so it comes straight from the store, empty when
// absent. The result 1 means that the values were handed on, not that a connection exists.
int options_configure_presence(AppSettings *settings)
{
    OptionsFrontend *front = options_frontend(settings);
    if (!front)
        return 0;
    app_presence_configure(settings->live.discord_presence, options_get(&front->store, "integrations.discord_app_id", ""));
    return 1;
}

/* ------------------------------------------------------------------ */
/* Readers of the published record                                      */

static const AppOptionFields *options_live(void)
{
    // Gives a pointer into the record rather than a copy, so later changes to the live fields are
    // seen at once.
    const AppSettings *settings = app_settings();
    return settings ? &settings->live : nullptr;
}

int options_skip_intro(void)
{
    const AppOptionFields *f = options_live();
    return f ? f->skip_intro : 0;
}

int options_speed_fov(void)
{
    const AppOptionFields *f = options_live();
    return f ? f->speed_fov : 0;
}

int options_speed_fov_degrees(void)
{
    const AppOptionFields *f = options_live();
    return f ? f->speed_fov_degrees : 0;
}

int options_speed_cam_lag(void)
{
    const AppOptionFields *f = options_live();
    return f ? f->speed_cam_lag : 0;
}

int options_speed_shake(void)
{
    const AppOptionFields *f = options_live();
    return f ? f->speed_shake : 0;
}

int options_speed_wind(void)
{
    const AppOptionFields *f = options_live();
    return f ? f->speed_wind : 0;
}

int options_speed_road_roar(void)
{
    const AppOptionFields *f = options_live();
    return f ? f->speed_road_roar : 0;
}

int options_assist_line(void)
{
    // When set, the variable overrides the field in both directions: "2" gives 1, while "0", an
    // empty value or text that is no number gives 0.
    const char *env = getenv("KIVO_ASSIST_LINE");
    if (env) {
        int32_t value;
        return options_parse_int(env, &value) && value != 0;
    }
    const AppOptionFields *f = options_live();
    return f ? f->assist_line != 0 : 0;
}

int options_solar_hour(const AppSettings *settings)
{
    if (!settings)
        return -1;
    int32_t hour = settings->live.solar_hour;
    // Stored hours count from seven o'clock: 0 gives 7, 5 gives 12 and 20 gives 27 % 24 = 3. The
    // value 24 is kept apart as -1, the same result as for null settings.
    return hour == 24 ? -1 : (hour + 7) % 24;
}
