/*
 * options_preset_file.cpp: personal presets, small text files
 * (".kivopreset") that hold the portable options under a name of the
 * player's choice. A file is read whole or not at all: any line that
 * breaks the format refuses it and the settings stay as they were.
 */
#include "frontend/options/options_local.h"

#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

// Moves option values between the settings and a text file, with a temporary OptionsStore in
// between. Export turns the fields of the live settings or the snapshot into entries, which
// preset_write filters and writes below a magic line and a name. Import parses into a private
// store, then lays the values over a copy of the settings, so a refusal at any point has changed
// no option. Both directions check values against the same key table and end by updating the front
// end's personal-preset bookkeeping.
static const char options_preset_magic[] = "KivoEnginePreset=1";
/* A file holds at most this many lines (the two header lines too). */
enum { PRESET_LINES_MAX = 130 };
/* Lines are read with a buffer of this size. */
enum { PRESET_LINE_BYTES = 512 };
/* The longest preset path, in bytes and in UTF-16 units. */
enum { PRESET_PATH_BYTES = 1100, PRESET_PATH_UNITS = 1200 };

static const char preset_refused[] = "Invalid or unsupported preset; settings were not changed.";
static const char preset_bad_name[] = "Choose a personal name (Classic, Enhanced and Performance are protected).";

// The accepted range is 0 to `max`, both included; there is no lower bound to store because signs
// are refused.
typedef struct PresetKey {
    const char *key;
    int32_t max;
} PresetKey;

/* The options a preset file may hold; the export reads ten tweaks more
 * but writes only these. */
enum { PRESET_PORTABLE_COUNT = 32, PRESET_EXPORT_COUNT = 42 };
// The order matters: the first PRESET_PORTABLE_COUNT entries are the ones files may hold, so a new
// portable key goes before the tweaks and both counts grow. Each key must also exist in
// options_fields, since export and import dereference the looked-up field without a null test.
static const PresetKey preset_keys[PRESET_EXPORT_COUNT] = {
    {"graphics.ui_filter", 2},
    {"graphics.text_sharpness", 100},
    {"graphics.upscaling", 4},
    {"graphics.antialiasing", 4},
    {"graphics.render_scale", 2},
    {"graphics.texture_smoothing", 1},
    {"graphics.texture_filtering", 4},
    {"graphics.night_sky", 1},
    {"graphics.car_lamps", 1},
    {"graphics.car_shadows", 1},
    {"graphics.material_shading", 1},
    {"graphics.reflection_quality", 2},
    {"graphics.shadow_maps", 3},
    {"graphics.modern_lighting", 1},
    {"graphics.daylight", 1},
    {"graphics.solar_hour", 24},
    {"graphics.solar_cycle", 2},
    {"graphics.hdr", 1},
    {"graphics.sun_rays", 2},
    {"graphics.ambient_occlusion", 1},
    {"graphics.shadow_filter", 1},
    {"graphics.spatial_visibility", 1},
    {"graphics.resident_reflections", 1},
    {"controls.desktop_menu", 1},
    {"controls.vxmode_edge_pan", 1},
    {"interface.input_hints", 1},
    {"interface.main_menu_overview", 1},
    {"interface.smooth_mouse_cursor", 1},
    {"interface.mouse_hover_feedback", 1},
    {"interface.compact_car_strip", 1},
    {"interface.graphics_swap_key", 1},
    {"interface.controller_tiles", 1},
    {"tweaks.speed_fov", 1},
    {"tweaks.speed_fov_degrees", 30},
    {"tweaks.speed_cam_lag", 1},
    {"tweaks.speed_shake", 1},
    {"tweaks.speed_wind", 1},
    {"tweaks.speed_road_roar", 1},
    {"tweaks.speed_blur", 1},
    {"tweaks.speed_blur_amount", 100},
    {"tweaks.speed_vignette", 1},
    {"tweaks.assist_line", 1},
};

static const PresetKey *preset_portable_key(const char *key)
{
    // Stops after the first 32 entries, so a tweak such as "tweaks.speed_fov" counts as unknown:
    // the writer skips it and the reader refuses the file.
    for (int32_t i = 0; i < PRESET_PORTABLE_COUNT; i++)
        if (strcmp(preset_keys[i].key, key) == 0)
            return &preset_keys[i];
    return nullptr;
}

static void preset_message(char *message, size_t size, const char *text)
{
    if (message && size)
        options_copy_text(message, size, text);
}

int preset_name_valid(const char *name)
{
    if (!name)
        return 0;
    size_t n = strlen(name);
    // 63 bytes plus the terminator fill the OPTIONS_PRESET_BYTES buffers exactly, so a valid name
    // is never cut when copied.
    if (n < 1 || n > 63)
        return 0;
    static const char *const taken[] = {"Classic", "Enhanced", "Performance", "Modified"};
    for (const char *t : taken)
        if (strcmp(name, t) == 0)
            return 0;
    for (size_t i = 0; i < n; i++) {
        // Compared as unsigned, so the bytes of a UTF-8 name (128 and up) are not taken for
        // control characters.
        unsigned char c = (unsigned char)name[i];
        if (c < 32 || c == '=' || c == 127)
            return 0;
    }
    return name[0] != ' ' && name[n - 1] != ' ';
}

int preset_value_valid(const char *key, const char *value)
{
    const PresetKey *k = key ? preset_portable_key(key) : nullptr;
    if (!k || !value || !value[0])
        return 0;
    int32_t number = 0;
    // Digits alone pass: no sign, blank or fraction. Checking the range after each digit also
    // keeps `number` from overflowing. With a maximum of 2, "12" gives 1, then 12, and is refused.
    for (const char *p = value; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        number = number * 10 + (*p - '0');
        if (number > k->max)
            return 0;
    }
    return 1;
}

FILE *preset_open_file(const char *path, const char *mode)
{
    return options_open_bounded(path, mode, PRESET_PATH_UNITS);
}

/* ------------------------------------------------------------------ */
/* Writing                                                              */

int preset_write(const OptionsStore *store, const char *path, const char *name, char *message, size_t size)
{
    // The length limit also guarantees that the path with ".tmp" fits `temp` below.
    if (!store || !path || !path[0] || strlen(path) > PRESET_PATH_BYTES || !preset_name_valid(name)) {
        preset_message(message, size, preset_bad_name);
        return 0;
    }
    OptionsStore *portable = (OptionsStore *)malloc(sizeof *portable);
    if (!portable) {
        preset_message(message, size, "Could not create the preset file.");
        return 0;
    }
    options_store_clear(portable);
    int ok = 1;
    // Keys that are not portable are skipped silently, but one portable key with a bad value stops
    // the whole export before a file is opened.
    for (int32_t i = 0; ok && i < store->count; i++) {
        const OptionsEntry *e = &store->entries[i];
        if (!preset_portable_key(e->key))
            continue;
        ok = preset_value_valid(e->key, e->value) && options_set(portable, e->key, e->value);
    }
    const char *failure = !ok ? "An option contains an invalid value."
                          : portable->count == 0 ? "There are no portable options to export."
                                                 : nullptr;
    char temp[PRESET_PATH_BYTES + 8];
    // The text goes to a neighbouring file first, so an existing preset at `path` stays intact
    // until the new one is complete.
    snprintf(temp, sizeof temp, "%s.tmp", path);
    FILE *file = failure ? nullptr : preset_open_file(temp, "wb");
    if (!failure && !file)
        failure = "Could not create the preset file.";
    if (file) {
        int written = fprintf(file, "%s\nname=%s\n", options_preset_magic, name) >= 0;
        for (int32_t i = 0; written && i < portable->count; i++)
            written = fprintf(file, "%s=%s\n", portable->entries[i].key, portable->entries[i].value) >= 0;
        // The calls stand before `&& written` so that the flush and the close still run after a
        // failed write. Errors that buffering held back show up here, and the rename must wait for
        // them.
        written = fflush(file) == 0 && written;
        written = fclose(file) == 0 && written;
        if (!written || !plat_rename_file(temp, path)) {
            plat_remove_file(temp);
            failure = "Could not finish writing the preset.";
        }
    }
    free(portable);
    // Success writes an empty text, which clears an older message.
    preset_message(message, size, failure ? failure : "");
    return failure == nullptr;
}

/* ------------------------------------------------------------------ */
/* Reading                                                              */

typedef struct PresetReading {
    // Borrowed from preset_read, which allocates and frees it.
    OptionsStore *store;
    int32_t lines;
    int has_magic, has_name;
} PresetReading;

/* One line without its line end; 0 when it breaks the format. */
static int preset_take_line(PresetReading *r, char *line)
{
    // The caller has already removed the line end, so a carriage return still found here lies
    // inside the line.
    if (strpbrk(line, "\r\n"))
        return 0;
    // The magic must be the very first line. The name may stand anywhere after it, before or after
    // the options.
    if (r->lines++ == 0) {
        r->has_magic = strcmp(line, options_preset_magic) == 0;
        return r->has_magic;
    }
    char *equals = strchr(line, '=');
    if (!equals)
        return 0;
    *equals = 0;
    const char *key = line, *value = equals + 1;
    // The split is at the first '=', so "name=a=b" yields the value "a=b", which the name check
    // refuses. A blank line has no '=' and fails above.
    if (strcmp(key, "name") == 0) {
        if (r->has_name || !preset_name_valid(value))
            return 0;
        r->has_name = 1;
        options_copy_text(r->store->preset, sizeof r->store->preset, value);
        return 1;
    }
    // The options_get test refuses a key given twice, as its null fallback comes back only for a
    // key not yet stored.
    if (strlen(key) >= OPTIONS_KEY_BYTES || strlen(value) >= OPTIONS_VALUE_BYTES || !preset_value_valid(key, value) ||
        options_get(r->store, key, nullptr))
        return 0;
    return options_set(r->store, key, value);
}

// Returns 1 at a clean end of file, even for an empty one; preset_read checks afterwards that the
// header lines and at least one option were there.
static int preset_read_lines(PresetReading *r, FILE *file)
{
    char line[PRESET_LINE_BYTES];
    for (;;) {
        // The offsets are compared with the text length below, which needs the binary mode
        // preset_read opens with: in text mode, line-end translation could make them differ.
        long before = ftell(file);
        if (!fgets(line, sizeof line, file))
            return !ferror(file) && before >= 0;
        long after = ftell(file);
        size_t length = strlen(line);
        /* a NUL byte inside makes the text shorter than what was read */
        if (before < 0 || after < 0 || (long)length != after - before || r->lines >= PRESET_LINES_MAX)
            return 0;
        // A last line without a line end is accepted, because the fgetc in the other branch then
        // finds the end of the file. Any other byte there means the line did not fit the buffer.
        if (length > 0 && line[length - 1] == '\n') {
            line[--length] = 0;
            if (length > 0 && line[length - 1] == '\r')
                line[--length] = 0;
        } else if (fgetc(file) != EOF) {
            return 0; /* too long for the buffer */
        }
        if (!preset_take_line(r, line))
            return 0;
    }
}

/* A reduced render scale and FSR upscaling exclude each other; the
 * supersampling modes need both at their plain values. */
static int preset_combination_valid(const OptionsStore *store)
{
    // The fallbacks are the values preset_apply_file resets these three fields to, so a file is
    // judged by the combination it will produce. Render scale 1 with upscaling 2 is refused; scale
    // 1 alone passes.
    int32_t aa = options_get_int(store, "graphics.antialiasing", 0, 0, 4);
    int32_t scale = options_get_int(store, "graphics.render_scale", 2, 0, 2);
    int32_t upscaling = options_get_int(store, "graphics.upscaling", 0, 0, 4);
    if (aa >= 2)
        return scale == 2 && upscaling == 0;
    return scale == 2 || upscaling == 0;
}

int preset_read(OptionsStore *out, const char *path, char *message, size_t size)
{
    FILE *file = preset_open_file(path, "rb");
    if (!file) {
        preset_message(message, size, "Could not open the preset.");
        return 0;
    }
    OptionsStore *store = (OptionsStore *)malloc(sizeof *store);
    int ok = store != nullptr;
    if (ok) {
        options_store_clear(store);
        // Clearing the store names it "Enhanced"; that is wiped so the name can come from the file
        // alone.
        store->preset[0] = 0;
        PresetReading r = {store, 0, 0, 0};
        ok = preset_read_lines(&r, file) && r.has_magic && r.has_name && store->count > 0 &&
             preset_combination_valid(store);
    }
    fclose(file);
    // `out` is written on success only, and may be null to check a file without keeping it.
    if (ok && out) {
        // options_set raised the flag while the lines were stored; a freshly read preset counts as
        // unmodified.
        store->modified = 0;
        *out = *store;
    }
    free(store);
    preset_message(message, size, ok ? "" : preset_refused);
    return ok;
}

/* ------------------------------------------------------------------ */
/* Export and import                                                    */

int preset_export(AppSettings *settings, const char *path, const char *name, int from_snapshot)
{
    OptionsFrontend *front = options_frontend(settings);
    if (!front)
        return 0;
    OptionsStore *store = (OptionsStore *)malloc(sizeof *store);
    if (!store)
        return 0;
    options_store_clear(store);
    AppOptionFields *source = from_snapshot ? &front->snapshot : &settings->live;
    int ok = 1;
    // All 42 keys go into the store here; preset_write then drops the ten tweaks.
    for (int32_t i = 0; ok && i < PRESET_EXPORT_COUNT; i++) {
        char text[16];
        snprintf(text, sizeof text, "%d", *options_field_value(source, options_field_by_key(preset_keys[i].key)));
        ok = options_set(store, preset_keys[i].key, text);
    }
    ok = ok && preset_write(store, path, name, front->message, sizeof front->message);
    free(store);
    if (!ok)
        return 0;
    // Reached only once the file is in place, so a failed export leaves the name and the preset
    // state as they were.
    options_copy_text(front->personal_name, sizeof front->personal_name, name);
    front->personal_modified = 0;
    front->applied_preset = -1;
    // An export of the snapshot leaves the store alone, since those values may not be applied yet.
    // For the live settings the name is set first, so that the save includes it.
    if (!from_snapshot) {
        options_copy_text(front->store.preset, sizeof front->store.preset, name);
        options_store_settings(settings);
    }
    return 1;
}

int preset_apply_file(AppSettings *settings, const char *path, int into_snapshot)
{
    OptionsFrontend *front = options_frontend(settings);
    if (!front)
        return 0;
    OptionsStore *file = (OptionsStore *)malloc(sizeof *file);
    if (!file)
        return 0;
    if (!preset_read(file, path, front->message, sizeof front->message)) {
        free(file);
        return 0;
    }
    AppOptionFields copy = into_snapshot ? front->snapshot : settings->live;
    // A file naming any of these three fields replaces the whole group. With upscaling 3 in use
    // and a file holding just render scale 1, keeping the old upscaling would produce a pair that
    // preset_combination_valid excludes.
    if (options_get(file, "graphics.antialiasing", nullptr) || options_get(file, "graphics.render_scale", nullptr) ||
        options_get(file, "graphics.upscaling", nullptr)) {
        copy.antialiasing = 0;
        copy.render_scale = 2;
        copy.upscaling = 0;
    }
    // Options the file does not name keep their current value, and that includes the tweaks, which
    // preset_read never lets through.
    for (const PresetKey &k : preset_keys)
        if (options_get(file, k.key, nullptr))
            *options_field_value(&copy, options_field_by_key(k.key)) = options_get_int(file, k.key, 0, 0, k.max);
    // The name has to be copied before `file` is freed.
    options_copy_text(front->personal_name, sizeof front->personal_name, file->preset);
    free(file);
    front->personal_modified = 0;
    front->applied_preset = -1;
    // The master rules run after the file's values are in, so they overrule single values such as
    // car shadows or the solar hour. The file's own sun-ray value is dropped here.
    copy.sun_rays = 0;
    options_derive_daylight(&copy, copy.daylight);
    options_derive_lighting(&copy, copy.modern_lighting);
    // The snapshot is updated in both cases, so the options screen's working copy matches what was
    // loaded. With `into_snapshot` the live settings and options.ini stay untouched.
    front->snapshot = copy;
    if (into_snapshot)
        return 1;
    settings->live = copy;
    options_store_settings(settings);
    return 1;
}
