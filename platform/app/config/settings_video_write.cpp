/*
 * settings_video_write.cpp: writing video.ini and the game-options file.
 *
 * Everything is validated before any file is touched. Each file is built
 * whole in memory and replaces its target atomically, so a failure at any
 * point leaves the old file and no temporary one. The game-options file is
 * shared with the menus: only the lines being rewritten are dropped, every
 * other line (unknown keys, blank lines) is copied byte for byte, and the
 * new lines are appended. The same values then go into the loaded profile,
 * which the game reads them from.
 */
#include "platform/app/config/app_config_local.h"

#include "platform/host/host.h"

#include <errno.h>
#include <string.h>

static int settings_video_valid(const VideoIniSettings *settings)
{
    for (const SettingsVideoKey &key : settings_video_keys) {
        int32_t v = *settings_video_field(settings, &key);
        if (v < key.min || v > key.max)
            return 0;
    }
    for (int32_t v : settings->volumes)
        if (v < 0 || v > SETTINGS_VOLUME_MAX)
            return 0;
    SettingsPadList lists[4];
    int n = settings_pad_lists(settings, SETTINGS_PART_PAD_1P | SETTINGS_PART_PAD_2P, lists);
    for (int l = 0; l < n; l++)
        for (int i = 0; i < lists[l].count; i++)
            if (lists[l].values[i] < lists[l].min || lists[l].values[i] > SETTINGS_PAD_MAX)
                return 0;
    return 1;
}

static int settings_write_video_lines(const VideoIniSettings *settings, const char *path)
{
    SettingsText text = {};
    for (const SettingsVideoKey &key : settings_video_keys)
        settings_text_printf(&text, "%s=%d\n", key.name, *settings_video_field(settings, &key));
    int ok = settings_text_write(&text, path);
    settings_text_free(&text);
    return ok;
}

/* 1 when a line of the old file gives way to a new one. */
static int settings_line_replaced(const char *line, int parts)
{
    char key[SETTINGS_KEY_BYTES];
    int player, analog;
    if (!settings_line_key(line, key, nullptr))
        return 0;
    if (settings_volume_index(key) >= 0)
        return (parts & SETTINGS_PART_VOLUMES) != 0;
    if (settings_pad_key_index(key, &player, &analog))
        return (parts & (player == 0 ? SETTINGS_PART_PAD_1P : SETTINGS_PART_PAD_2P)) != 0;
    return 0;
}

/* The lines of the old file that stay. 0 when it cannot be read whole or
 * holds a line too long for the read buffer; a missing file has none. */
static int settings_copy_kept_lines(const char *path, int parts, SettingsText *text)
{
    FILE *file = plat_fopen(path, "rb");
    if (!file)
        return errno == ENOENT;
    char buffer[SETTINGS_LINE_BUFFER];
    SettingsLine line;
    int result, ok = 1;
    while ((result = settings_read_line(file, buffer, sizeof buffer, &line)) > 0) {
        if (!line.fits) {
            ok = 0;
            break;
        }
        /* the line's own bytes, a carriage return or a NUL included */
        if (!settings_line_replaced(line.text, parts)) {
            settings_text_append(text, line.text, line.length);
            settings_text_append(text, "\n", 1);
        }
    }
    fclose(file);
    return ok && result == 0;
}

static void settings_append_new_lines(const VideoIniSettings *settings, int parts, SettingsText *text)
{
    if (parts & SETTINGS_PART_VOLUMES)
        for (int i = 0; i < SETTINGS_VOLUME_COUNT; i++)
            settings_text_printf(text, "%s 0 %d\n", settings_volume_keys[i], settings->volumes[i]);
    SettingsPadList lists[4];
    int n = settings_pad_lists(settings, parts, lists);
    for (int l = 0; l < n; l++) {
        settings_text_printf(text, "%s 2 ", lists[l].key);
        for (int i = 0; i < lists[l].count; i++)
            settings_text_printf(text, i ? ",%d" : "%d", lists[l].values[i]);
        settings_text_append(text, "\n", 1);
    }
}

/* game.option with the written volumes (ints) and pad maps (int arrays),
 * merged into the loaded profile, which is then written at once. */
static int settings_merge_into_profile(const VideoIniSettings *settings, int parts)
{
    AdhocContext *ctx = adhoc_create();
    if (!ctx)
        return 0;
    AdhocObject *game = adhoc_new_object(ctx, "game", nullptr, nullptr, nullptr);
    AdhocObject *option = adhoc_new_object(ctx, "option", nullptr, nullptr, nullptr);
    AdhocValue value;
    adhoc_make_object_value(&value, game);
    adhoc_set_member(ctx, adhoc_root_module(ctx), "game", &value);
    adhoc_make_object_value(&value, option);
    adhoc_set_member(ctx, game, "option", &value);
    if (parts & SETTINGS_PART_VOLUMES)
        for (int i = 0; i < SETTINGS_VOLUME_COUNT; i++) {
            adhoc_make_int(&value, settings->volumes[i]);
            adhoc_set_member(ctx, option, settings_volume_keys[i], &value);
        }
    SettingsPadList lists[4];
    int n = settings_pad_lists(settings, parts, lists);
    for (int l = 0; l < n; l++) {
        AdhocObject *array = adhoc_new_array(ctx);
        for (int i = 0; i < lists[l].count; i++) {
            adhoc_make_int(&value, lists[l].values[i]);
            adhoc_array_push(ctx, array, &value);
        }
        adhoc_make_object_value(&value, array);
        adhoc_set_member(ctx, option, lists[l].key, &value);
    }
    int ok = app_save_pull_game(ctx, game, 0) && app_save_write_now();
    adhoc_destroy(ctx);
    return ok;
}

int settings_write_video_ini(const VideoIniSettings *settings, const char *path, const char *save_folder,
                             int parts)
{
    if (!settings || !path || !path[0] || strlen(path) >= 1024 || parts < 1 || parts > 15 ||
        !settings_video_valid(settings))
        return 0;
    if ((parts & SETTINGS_PART_VIDEO) && !settings_write_video_lines(settings, path))
        return 0;
    if (!(parts & (SETTINGS_PART_VOLUMES | SETTINGS_PART_PAD_1P | SETTINGS_PART_PAD_2P)))
        return 1;

    char options_path[SETTINGS_PATH_BYTES];
    if (!settings_game_options_path(options_path, sizeof options_path, path) ||
        !settings_path_fits(options_path, SETTINGS_TEMP_SUFFIX))
        return 0;
    SettingsText text = {};
    int ok = settings_copy_kept_lines(options_path, parts, &text);
    if (ok) {
        settings_append_new_lines(settings, parts, &text);
        ok = settings_text_write(&text, options_path);
    }
    settings_text_free(&text);

    /* A save state already open on this folder takes the values as it is;
     * one open on another folder cannot, and is left alone. */
    int opened;
    int profile = settings_profile_begin(save_folder, &opened);
    if (profile < 0 || (profile == 1 && !settings_merge_into_profile(settings, parts)))
        ok = 0;
    settings_profile_end(opened);
    return ok;
}
