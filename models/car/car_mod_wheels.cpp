/*
 * car_mod_wheels.cpp: a mod's wheel file: plain text lines "wheelbase",
 * "tread", "radius" and "width" that replace the spec tables' wheelbase,
 * treads, tyre radii and widths of one car model.
 */
#include "models/car/car.h"
#include "models/car/car_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Keys in the order a line is matched against them, with their ranges. */
enum { MOD_WHEELBASE, MOD_TREAD, MOD_RADIUS, MOD_WIDTH, MOD_KEYS };

static const struct {
    const char *key;
    int values;
} mod_keys[MOD_KEYS] = {{"wheelbase", 1}, {"tread", 2}, {"radius", 2}, {"width", 2}};

static int in_range(int key, float v)
{
    switch (key) {
    case MOD_WHEELBASE:
        return v > 0.5f && v < 8.0f;
    case MOD_TREAD:
        return v >= 0.0f && v < 4.0f;
    case MOD_RADIUS:
        return v > 0.1f && v < 1.5f;
    default:
        return v > 0.05f && v < 1.0f;
    }
}

/* The key's values when the line starts with it and they all parse: the
 * key, then numbers each after optional blanks. */
static int match_key(const char *line, int key, float out[2])
{
    size_t length = strlen(mod_keys[key].key);
    if (strncmp(line, mod_keys[key].key, length) != 0)
        return 0;
    const char *p = line + length;
    for (int i = 0; i < mod_keys[key].values; i++) {
        char *end;
        out[i] = strtof(p, &end);
        if (end == p)
            return 0;
        p = end;
    }
    return 1;
}

int model_read_mod_wheels(DiscVolume *disc, const char *model_name, float *wheelbase, float treads[2],
                          float radii[2], float widths[2])
{
    if (!model_name || !model_name[0] || car_name_is_path(model_name))
        return 0;
    char path[160];
    if (snprintf(path, sizeof path, "/car/wheels/%s", model_name) >= (int)sizeof path)
        return 0;
    uint64_t size = 0;
    char *bytes = (char *)disc_read_file(disc, path, &size);
    if (!bytes)
        return 0;
    char *text = (char *)malloc(size + 1);
    if (!text) {
        free(bytes);
        return 0;
    }
    memcpy(text, bytes, size);
    text[size] = 0;
    free(bytes);

    float values[MOD_KEYS][2] = {{0}};
    int accepted[MOD_KEYS] = {0};
    for (char *line = text; line;) {
        char *end = strchr(line, '\n');
        if (end)
            *end = 0;
        for (int key = 0; key < MOD_KEYS; key++) {
            float v[2] = {0.0f, 0.0f};
            if (match_key(line, key, v) && in_range(key, v[0]) && (mod_keys[key].values < 2 || in_range(key, v[1]))) {
                values[key][0] = v[0];
                values[key][1] = v[1];
                accepted[key] = 1;
                break;
            }
        }
        line = end ? end + 1 : NULL;
    }
    free(text);
    for (int key = 0; key < MOD_KEYS; key++)
        if (!accepted[key])
            return 0;
    *wheelbase = values[MOD_WHEELBASE][0];
    for (int a = 0; a < 2; a++) {
        treads[a] = values[MOD_TREAD][a];
        radii[a] = values[MOD_RADIUS][a];
        widths[a] = values[MOD_WIDTH][a];
    }
    fprintf(stderr, "showroom: %s wheels from the mod: wheelbase %.3f, tread %.3f/%.3f, radius %.3f/%.3f\n",
            model_name, *wheelbase, treads[0], treads[1], radii[0], radii[1]);
    return 1;
}
