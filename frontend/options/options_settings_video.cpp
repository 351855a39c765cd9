/*
 * options_settings_video.cpp: the video fields read once more from the
 * settings file after the store has been read, the way the older video.ini
 * reader took them: short lines, a "graphics." prefix or none, "key=number"
 * with anything after the number ignored. A number that overflows is
 * refused like one outside its range.
 */
#include "frontend/options/options_local.h"

#include "platform/host/host.h"

#include <string.h>

/* Lines of up to 127 bytes; a longer one goes on as further lines. */
enum { OPTIONS_VIDEO_LINE_BYTES = 128 };
/* Keys longer than this are no video field's. */
enum { OPTIONS_VIDEO_KEY_MAX = 39 };

typedef struct OptionsVideoField {
    const char *name;
    size_t offset;
    uint32_t min, max;
} OptionsVideoField;

#define VIDEO(name, member, min, max) {name, offsetof(AppOptionFields, member), min, max}

static const OptionsVideoField options_video_fields[] = {
    VIDEO("width", width, 640, 7680),      VIDEO("height", height, 480, 4320),
    VIDEO("fullscreen", fullscreen, 0, 1), VIDEO("vsync", vsync, 0, 1),
    VIDEO("low_latency", low_latency, 0, 1), VIDEO("aspect_ratio", aspect_ratio, 0, 1),
    VIDEO("fps_limit", fps_limit, 0, 1000), VIDEO("upscaling", upscaling, 0, 4),
    VIDEO("ui_filter", ui_filter, 0, 2),   VIDEO("text_sharpness", text_sharpness, 0, 100),
};

void options_read_video_line(AppOptionFields *f, const char *line)
{
    if (strncmp(line, "graphics.", 9) == 0)
        line += 9;
    if (strncmp(line, "renderer=", 9) == 0) {
        char name[OPTIONS_VIDEO_LINE_BYTES];
        options_copy_text(name, sizeof name, line + 9);
        name[strcspn(name, "\r\n")] = 0;
        int backend = video_backend_from_name(name);
        if (backend >= 0)
            f->renderer = backend;
        return;
    }
    const char *equals = strchr(line, '=');
    size_t key_length = equals ? (size_t)(equals - line) : 0;
    int32_t value;
    if (key_length == 0 || key_length > OPTIONS_VIDEO_KEY_MAX || !options_scan_int(equals + 1, &value, nullptr))
        return;
    for (const OptionsVideoField &v : options_video_fields)
        if (strlen(v.name) == key_length && memcmp(v.name, line, key_length) == 0) {
            /* compared unsigned, so that a negative number is out of range */
            if ((uint32_t)value >= v.min && (uint32_t)value <= v.max)
                *(int32_t *)((char *)f + v.offset) = value;
            return;
        }
}

void options_read_video_fields(AppOptionFields *f, const char *path)
{
    FILE *file = path ? options_open_file(path, "rb") : nullptr;
    if (!file)
        return;
    char line[OPTIONS_VIDEO_LINE_BYTES];
    while (fgets(line, sizeof line, file))
        options_read_video_line(f, line);
    fclose(file);
}
