/*
 * settings_launcher.cpp: launcher.ini, the studio's own file: the disc
 * image, the saves folder, the graphics API and the studio's looks.
 *
 * Unlike video.ini, a damaged launcher.ini is rejected as a whole: a
 * half-read disc or saves path would send the program to the wrong file,
 * so a rejection clears every path-like field and the colour and keeps
 * only the harmless looks read before the bad line.
 */
#include "platform/app/config/app_config_local.h"

#include "platform/host/host.h"

#include <string.h>

enum {
    /* read buffer of launcher.ini: a line and its line end must fit it
     * with a terminator */
    LAUNCHER_LINE_BUFFER = 1056,
    LAUNCHER_MOOD_MAX = 63
};

/* A text value into a field of `size` bytes: 0 when it does not fit. */
static int launcher_take(char *field, size_t size, const char *value)
{
    size_t n = strlen(value);
    if (n >= size)
        return 0;
    memcpy(field, value, n + 1);
    return 1;
}

/* One line; 0 rejects the file. Unknown lines are ignored. */
static int launcher_line(LauncherConfig *config, const char *text)
{
    int32_t value;
    if (strncmp(text, "disc=", 5) == 0)
        return launcher_take(config->disc, sizeof config->disc, text + 5);
    if (strncmp(text, "saves=", 6) == 0)
        return launcher_take(config->saves, sizeof config->saves, text + 6);
    if (strncmp(text, "api=", 4) == 0)
        return launcher_take(config->api, sizeof config->api, text + 4);
    if (strncmp(text, "car=", 4) == 0)
        return launcher_take(config->car, sizeof config->car, text + 4);
    if (strncmp(text, "scene=", 6) == 0)
        return launcher_take(config->scene, sizeof config->scene, text + 6);
    if (strncmp(text, "color=", 6) == 0 && settings_scan_int(text + 6, &value, nullptr))
        config->color = value;
    else if (strncmp(text, "theme=", 6) == 0 && settings_scan_int(text + 6, &value, nullptr))
        config->theme = value != 0;
    else if (strncmp(text, "mood=", 5) == 0 && settings_scan_int(text + 5, &value, nullptr))
        config->mood = value >= 0 && value <= LAUNCHER_MOOD_MAX ? value : 0;
    else if (strcmp(text, "show=0") == 0 || strcmp(text, "show=1") == 0)
        config->show = text[5] - '0';
    return 1;
}

static int launcher_reject(LauncherConfig *config)
{
    config->disc[0] = 0;
    config->saves[0] = 0;
    config->api[0] = 0;
    config->car[0] = 0;
    config->color = 0;
    config->show = 1;
    return 0;
}

int settings_read_launcher_ini(LauncherConfig *config, const char *path)
{
    if (!config)
        return 0;
    memset(config, 0, sizeof *config);
    config->show = 1;
    if (!path || !path[0] || strlen(path) >= sizeof config->path || strpbrk(path, "\r\n"))
        return 0;
    strcpy(config->path, path);
    FILE *file = plat_fopen(path, "rb");
    if (!file)
        return 1;
    char buffer[LAUNCHER_LINE_BUFFER];
    SettingsLine line;
    int result, ok = 1;
    while (ok && (result = settings_read_line(file, buffer, sizeof buffer, &line)) != 0) {
        /* a read error, a line longer than the buffer, or a NUL inside a
         * line (it would cut the line short) */
        if (result < 0 || !line.fits || memchr(line.text, 0, line.length))
            ok = 0;
        else
            ok = launcher_line(config, settings_line_text(&line));
    }
    fclose(file);
    return ok ? 1 : launcher_reject(config);
}

/* A text field that is terminated within its size and holds no line
 * break. */
static int launcher_field_ok(const char *field, size_t size)
{
    size_t n = strnlen(field, size);
    return n < size && !memchr(field, '\n', n) && !memchr(field, '\r', n);
}

int settings_write_launcher_ini(const LauncherConfig *config)
{
    if (!config || !config->path[0] || !launcher_field_ok(config->path, sizeof config->path) ||
        !launcher_field_ok(config->disc, sizeof config->disc) ||
        !launcher_field_ok(config->saves, sizeof config->saves) ||
        !launcher_field_ok(config->api, sizeof config->api) || !launcher_field_ok(config->car, sizeof config->car) ||
        !launcher_field_ok(config->scene, sizeof config->scene))
        return 0;
    SettingsText text = {};
    settings_text_printf(&text, "disc=%s\n", config->disc);
    settings_text_printf(&text, "saves=%s\n", config->saves);
    settings_text_printf(&text, "api=%s\ncar=%s\ncolor=%d\n", config->api, config->car, config->color);
    settings_text_printf(&text, "show=%d\ntheme=%d\nmood=%d\nscene=%s\n", config->show ? 1 : 0,
                         config->theme ? 1 : 0, config->mood, config->scene);
    int ok = settings_text_write(&text, config->path);
    settings_text_free(&text);
    return ok;
}
