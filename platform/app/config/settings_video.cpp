/*
 * settings_video.cpp: video.ini and its game-options companion: the
 * defaults, the key tables, and the reader.
 *
 * video.ini holds "key=value" lines; the companion "<video.ini>.game_options"
 * holds lines "key type value" in the line format the menus read too
 * (type 0 a number, type 2 a comma list). Bad lines of either file are
 * ignored. A loaded profile of the given save folder has the last word on
 * volumes and pads, since the game itself stores them there.
 */
#include "platform/app/config/app_config_local.h"

#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

const SettingsVideoKey settings_video_keys[SETTINGS_VIDEO_KEYS] = {
    {"width", offsetof(VideoIniSettings, width), 640, 7680},
    {"height", offsetof(VideoIniSettings, height), 480, 4320},
    {"fullscreen", offsetof(VideoIniSettings, fullscreen), 0, 1},
    {"vsync", offsetof(VideoIniSettings, vsync), 0, 1},
    {"upscaling", offsetof(VideoIniSettings, upscaling), 0, 4},
    {"ui_filter", offsetof(VideoIniSettings, ui_filter), 0, 2},
    {"text_sharpness", offsetof(VideoIniSettings, text_sharpness), 0, 100},
    {"aspect_ratio", offsetof(VideoIniSettings, aspect_ratio), 0, 1},
};

const char *const settings_volume_keys[SETTINGS_VOLUME_COUNT] = {
    "menu_bgm_volume_raw",   "menu_se_volume_raw",   "race_bgm_volume_raw",  "race_se_volume_raw",
    "replay_bgm_volume_raw", "replay_se_volume_raw", "slide_bgm_volume_raw",
};

const char *const settings_pad_keys[2][2] = {
    {"pad_buttons_1p", "pad_analog_1p"},
    {"pad_buttons_2p", "pad_analog_2p"},
};

static const VideoIniPad settings_default_pads[2] = {
    {{9, -1, 15, 17, 16, 1, -1, 0, 2, 3, 10, 8, 7, 6, 4, 5}, {-2, -1, -1, -1, 4, 5}},
    {{9, -1, 15, 17, -1, 1, -1, 0, 2, 3, 10, -1, 7, 6, 4, 5}, {-2, -1, -1, -1, 4, 5}},
};

void settings_video_defaults(VideoIniSettings *settings)
{
    if (!settings)
        return;
    settings->width = 1280;
    settings->height = 960;
    settings->fullscreen = 0;
    settings->vsync = 1;
    settings->upscaling = 0;
    settings->ui_filter = 0;
    settings->text_sharpness = 0;
    settings->aspect_ratio = 0;
    for (int i = 0; i < SETTINGS_VOLUME_COUNT; i++)
        settings->volumes[i] = SETTINGS_VOLUME_DEFAULT;
    memcpy(settings->pads, settings_default_pads, sizeof settings_default_pads);
}

int32_t *settings_video_field(const VideoIniSettings *settings, const SettingsVideoKey *key)
{
    return (int32_t *)((const char *)settings + key->offset);
}

int settings_volume_index(const char *key)
{
    for (int i = 0; i < SETTINGS_VOLUME_COUNT; i++)
        if (strcmp(key, settings_volume_keys[i]) == 0)
            return i;
    return -1;
}

int settings_pad_key_index(const char *key, int *player, int *analog)
{
    for (int p = 0; p < 2; p++)
        for (int a = 0; a < 2; a++)
            if (strcmp(key, settings_pad_keys[p][a]) == 0) {
                *player = p;
                *analog = a;
                return 1;
            }
    return 0;
}

int32_t *settings_pad_values(const VideoIniSettings *settings, int player, int analog, int *count, int32_t *min)
{
    *count = analog ? SETTINGS_PAD_ANALOG : SETTINGS_PAD_BUTTONS;
    *min = analog ? SETTINGS_PAD_ANALOG_MIN : SETTINGS_PAD_BUTTON_MIN;
    const VideoIniPad *pad = &settings->pads[player];
    return (int32_t *)(analog ? pad->analog : pad->buttons);
}

int settings_pad_lists(const VideoIniSettings *settings, int parts, SettingsPadList lists[4])
{
    int n = 0;
    for (int p = 0; p < 2; p++) {
        if (!(parts & (p == 0 ? SETTINGS_PART_PAD_1P : SETTINGS_PART_PAD_2P)))
            continue;
        for (int a = 0; a < 2; a++, n++) {
            lists[n].key = settings_pad_keys[p][a];
            lists[n].values = settings_pad_values(settings, p, a, &lists[n].count, &lists[n].min);
        }
    }
    return n;
}

int settings_line_key(const char *line, char key[SETTINGS_KEY_BYTES], const char **rest)
{
    while (settings_is_blank(*line))
        line++;
    size_t n = 0;
    while (line[n] && !settings_is_blank(line[n]))
        n++;
    if (n == 0 || n >= SETTINGS_KEY_BYTES)
        return 0;
    memcpy(key, line, n);
    key[n] = 0;
    if (rest)
        *rest = line + n;
    return 1;
}

int settings_game_options_path(char *out, size_t size, const char *video_path)
{
    int n = snprintf(out, size, "%s.game_options", video_path);
    return n > 0 && (size_t)n < size;
}

/* "key=value": the key is everything before the first '=' (1 to 63
 * bytes), the value a decimal number. Out-of-range values, compared
 * unsigned so that negatives are out too, leave the default. */
static void settings_video_line(VideoIniSettings *settings, const char *text)
{
    const char *equals = strchr(text, '=');
    if (!equals || equals == text || equals - text > 63)
        return;
    int32_t value;
    if (!settings_scan_int(equals + 1, &value, nullptr))
        return;
    size_t key_length = (size_t)(equals - text);
    for (const SettingsVideoKey &key : settings_video_keys) {
        if (strlen(key.name) != key_length || memcmp(key.name, text, key_length) != 0)
            continue;
        if ((uint32_t)value >= (uint32_t)key.min && (uint32_t)value <= (uint32_t)key.max)
            *settings_video_field(settings, &key) = value;
        return;
    }
}

/* "key type value": a volume of type 0 with one number 0..128, or a pad
 * map of type 2 with exactly its count of entries in range. */
static void settings_game_options_line(VideoIniSettings *settings, const char *text)
{
    char name[SETTINGS_KEY_BYTES];
    const char *rest;
    int32_t type;
    if (!settings_line_key(text, name, &rest) || !settings_scan_int(rest, &type, &rest))
        return;
    while (settings_is_blank(*rest))
        rest++;
    if (!*rest)
        return;
    char value[768];
    size_t value_length = strlen(rest);
    if (value_length > sizeof value - 1)
        value_length = sizeof value - 1;
    memcpy(value, rest, value_length);
    value[value_length] = 0;

    int player, analog;
    int volume = settings_volume_index(name);
    if (volume >= 0) {
        int32_t v;
        if (type == 0 && settings_parse_int_list(value, &v, 1, 0, SETTINGS_VOLUME_MAX))
            settings->volumes[volume] = v;
    } else if (settings_pad_key_index(name, &player, &analog) && type == 2) {
        int count;
        int32_t min;
        int32_t *values = settings_pad_values(settings, player, analog, &count, &min);
        settings_parse_int_list(value, values, count, min, SETTINGS_PAD_MAX);
    }
}

/* Every line of a file through `parse`; lines too long for the read
 * buffer are ignored whole. */
static void settings_read_lines(VideoIniSettings *settings, const char *path,
                                void (*parse)(VideoIniSettings *, const char *))
{
    if (!settings_path_fits(path, 0))
        return;
    FILE *file = plat_fopen(path, "rb");
    if (!file)
        return;
    char buffer[SETTINGS_LINE_BUFFER];
    SettingsLine line;
    while (settings_read_line(file, buffer, sizeof buffer, &line) > 0)
        if (line.fits)
            parse(settings, settings_line_text(&line));
    fclose(file);
}

int settings_profile_begin(const char *save_folder, int *opened)
{
    *opened = 0;
    const char *given = save_folder ? save_folder : "";
    if (app_save_is_open())
        return settings_same_folder(app_save_folder(), given) ? app_save_current_slot() != 0 : -1;
    if (!given[0])
        return 0;
    app_save_startup(given);
    *opened = 1;
    return app_save_current_slot() != 0;
}

void settings_profile_end(int opened)
{
    if (opened)
        app_save_reset();
}

int settings_same_folder(const char *a, const char *b)
{
    size_t na = strlen(a), nb = strlen(b);
    while (na > 1 && (a[na - 1] == '/' || a[na - 1] == '\\'))
        na--;
    while (nb > 1 && (b[nb - 1] == '/' || b[nb - 1] == '\\'))
        nb--;
    return na == nb && memcmp(a, b, na) == 0;
}

/* The profile's own volumes and pads over what the files said. */
static void settings_video_from_profile(VideoIniSettings *settings)
{
    for (int i = 0; i < SETTINGS_VOLUME_COUNT; i++) {
        double v = app_save_option_number(settings_volume_keys[i], -1.0);
        if (v >= 0.0 && v <= (double)SETTINGS_VOLUME_MAX)
            settings->volumes[i] = (int32_t)v;
    }
    SettingsPadList lists[4];
    int n = settings_pad_lists(settings, SETTINGS_PART_PAD_1P | SETTINGS_PART_PAD_2P, lists);
    for (int l = 0; l < n; l++) {
        int32_t found[SETTINGS_PAD_BUTTONS];
        if (app_save_option_ints(lists[l].key, found, lists[l].count))
            memcpy(lists[l].values, found, sizeof(int32_t) * (size_t)lists[l].count);
    }
}

int settings_read_video_ini(VideoIniSettings *settings, const char *path, const char *save_folder)
{
    if (!settings)
        return 1;
    settings_video_defaults(settings);
    if (path) {
        settings_read_lines(settings, path, settings_video_line);
        char options_path[SETTINGS_PATH_BYTES];
        if (settings_game_options_path(options_path, sizeof options_path, path))
            settings_read_lines(settings, options_path, settings_game_options_line);
    }
    /* A save state already open on this folder is read as it is; one open
     * on another folder (or with saving off) is left alone; a closed one is
     * opened for this read only. */
    int opened;
    if (settings_profile_begin(save_folder, &opened) == 1)
        settings_video_from_profile(settings);
    settings_profile_end(opened);
    return 1;
}
