/*
 * hud_resources.cpp: the race display's record, its pictures from the
 * race-display package, its race text table and its fonts, loaded on
 * first use (or one per loading frame) and kept for the record's life.
 */
#include "present/hud/hud_local.h"

#include "disc/fs/disc_fs.h"
#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Builds the RaceHud record and hands out what it holds. hud_create reads the picture package and
// the text table once, while fonts are opened by hud_get_font when first asked for and linked into
// a list that later calls search; hud_preload_font walks a fixed list through the same function,
// one font per call. Missing pictures, texts or fonts are reported on stderr and leave the record
// usable. hud_destroy releases everything through ownership flags, because several fonts can share
// one texture. hud_state is global drawing state, not part of a record.
HudDrawState hud_state = {0, 1.0f, 0.0f, 0.0f};

// Entry i names the picture loaded into hud->elements[i], so the order must match the element
// indices used for drawing.
const char *const hud_element_names[HUD_ELEMENT_COUNT] = {
    "JP/position", "JP/lap", "JP/best_time", "JP/last_time", "position_base", "VX8_meter_texture_laptime",
    "remote_speed_mph", "remote_speed_kmph", "rev_bar", "gear_base", "timing_lamp", "g_meter_base",
    "g_meter_point", "pedals", "pedal_bar", "sign_asm", "sign_brake", "sign_oil", "fuel_b0", "fuel_b1",
    "point_target", "point_rival", "panel_base", "kmph", "mph", "speed_80km", "speed_160mph", "speed_240km",
    "speed_320km", "rev_4000", "rev_5000", "rev_6000", "rev_7000", "rev_8000", "rev_9000", "rev_10000",
    "rev_12000", "rev_18000", "fuel_a0", "fuel_a1", "VX8_meter_texture_wrongway", "replay_plate",
    "JP/vx_logo_mini", "mark_1st", "mark_2nd", "mark_3rd", "pylon", "JP/total_time", "tire_wear", "refuel_bg",
    "refuel_bar", "refuel_scale", "boost", "replay_sign_vxforce"};

/* The fonts the race scene loads while it loads, one per frame. */
static const char *const hud_preload_specs[HUD_PRELOAD_FONTS] = {
    "FC_26", "FC_26*80,80", "hn_20R", "VX8meter#1", "hb_24#1", "hb_24#1*130,130",
    "FC_48", "VX8oddmeter#1", "hm_16#1", "Gaiji#1", "hm_16#1*90,90", "hc_20#1*70,70"};

// Searched in this order, so a name present in both files comes from the first.
static const char *const hud_font_files[2] = {"/font/race.fnt", "/font/system.fnt"};

void hud_set_widescreen(int flag) { hud_state.widescreen = flag ? 1 : 0; }

VideoTexture *hud_make_glyph_texture(const AssetTexture *picture)
{
    if (!picture)
        return nullptr;
    return hud_font_texture((int)picture->used_width, (int)picture->used_height, picture->pixels);
}

// Uses only the first decoded picture. Width and height are written only when a texture is
// returned, and the caller then owns that texture.
VideoTexture *hud_texture_from_tex1(const uint8_t *bytes, uint64_t size, int32_t *width, int32_t *height)
{
    AssetTexture *textures = nullptr;
    int count = asset_decode_tex1(bytes, size, &textures);
    if (count <= 0)
        return nullptr;
    VideoTexture *texture = nullptr;
    if (textures[0].pixels && textures[0].used_width > 0 && textures[0].used_height > 0) {
        texture = video_create_texture((int)textures[0].used_width, (int)textures[0].used_height,
                                       textures[0].pixels);
        if (texture) {
            *width = (int32_t)textures[0].used_width;
            *height = (int32_t)textures[0].used_height;
        }
    }
    // Frees the whole decoded array, including the pictures that were not used.
    asset_free_textures(textures, count);
    return texture;
}

static void hud_blink_defaults(RaceHud *hud)
{
    hud_blink_set(&hud->map_blink, 0.0f, 0.5f, 0.5f, 10.000001f, 3.3333335f, -1, 0);
    // hud_draw_race_state sets this one again when a wrong-way code arrives.
    hud_blink_set(&hud->warning_blink, 1.0f, 0.2f, 0.3f, 20.0f, 10.0f, 0, 0);
    hud_blink_set(&hud->hint_blink, 0.0f, 0.15f, 0.33f, 50.0f, 16.666668f, 0, 1);
}

static void hud_load_elements(RaceHud *hud, const uint8_t *package, uint64_t size)
{
    for (int32_t i = 0; i < HUD_ELEMENT_COUNT; i++) {
        HudElement *e = &hud->elements[i];
        e->name = hud_element_names[i];
        char entry[96];
        snprintf(entry, sizeof entry, "image/%s.png", e->name);
        uint64_t entry_size = 0;
        // A missing entry gives null bytes: the element keeps the null texture from calloc,
        // loading goes on, and free accepts the null.
        uint8_t *bytes = ui_package_read(package, size, entry, &entry_size);
        if (bytes)
            e->texture = hud_texture_from_tex1(bytes, entry_size, &e->width, &e->height);
        if (!e->texture)
            fprintf(stderr, "hud: no image %s\n", entry);
        free(bytes);
    }
}

// Returns null only when the record cannot be allocated. The volume is kept and read again by
// hud_get_font, so it must outlive the record's font requests.
RaceHud *hud_create(DiscVolume *volume)
{
    RaceHud *hud = (RaceHud *)calloc(1, sizeof *hud);
    if (!hud)
        return nullptr;
    hud->volume = volume;
    hud->icon_car = -1;
    uint64_t size = 0;
    uint8_t *package = (uint8_t *)disc_read_file(volume, "/race_display/vx8/US/display.gpb", &size);
    if (!package) {
        fprintf(stderr, "hud: no display.gpb\n");
        // Without the package the record is returned here, still zeroed apart from the volume and
        // icon_car, so hud_text answers with empty strings.
        return hud;
    }
    hud_load_elements(hud, package, size);
    free(package);
    hud_blink_defaults(hud);
    hud->display_alpha = 1.0f;
    for (float &angle : hud->needle_angles)
        angle = -1.0f;
    uint64_t text_size = 0;
    // Unlike the package, this buffer stays allocated after opening, because the text table was
    // opened on it; hud_destroy frees it.
    hud->text_file = (uint8_t *)disc_read_file(volume, "/rtext/raceUS.rt2", &text_size);
    if (hud->text_file && ui_text_table_open(&hud->texts, hud->text_file, text_size))
        hud->texts_valid = 1;
    else
        fprintf(stderr, "hud: no race text\n");
    return hud;
}

void hud_destroy(RaceHud *hud)
{
    if (!hud)
        return;
    for (HudElement &e : hud->elements)
        video_free_texture(e.texture);
    video_free_texture(hud->map_texture);
    video_free_texture(hud->course_picture);
    free(hud->text_file);
    // A font that borrowed its textures has both ownership flags clear, so each texture is freed
    // once, by the font that made it. The next pointer is read before the node is freed.
    for (HudFont *f = hud->fonts; f;) {
        HudFont *next = f->next;
        if (f->owns_face)
            video_free_texture(f->face);
        if (f->owns_outline)
            video_free_texture(f->outline);
        // A font that failed to load was already closed in hud_get_font.
        if (f->loaded)
            font_close(&f->font);
        free(f);
        f = next;
    }
    free(hud);
}

void hud_set_car_icon_callback(RaceHud *hud, HudCarIconFn callback, void *owner)
{
    if (!hud)
        return;
    hud->icon_callback = callback;
    hud->icon_owner = owner;
}

// Never returns null: a missing record, table or key gives an empty string, so callers test the
// first character.
const char *hud_text(const RaceHud *hud, const char *key)
{
    if (!hud || !hud->texts_valid || !key)
        return "";
    const char *text = ui_text_lookup(&hud->texts, "RaceDisplay", key);
    return text ? text : "";
}

const char *hud_text_or(const RaceHud *hud, const char *key, const char *fallback)
{
    const char *text = hud_text(hud, key);
    // An entry that exists but is empty also gives the fallback.
    return text[0] ? text : fallback;
}

/* A decimal number at *p, advancing past it; `fallback` when no digit. */
static int32_t hud_spec_number(const char **p, int32_t fallback)
{
    if (**p < '0' || **p > '9')
        return fallback;
    int64_t v = 0;
    while (**p >= '0' && **p <= '9') {
        // Stops adding digits at nine, so the value stays at or below 999999999 and fits 32 bits.
        // Further digits are still stepped over: 1234567890 reads as 123456789.
        if (v < 100000000)
            v = v * 10 + (**p - '0');
        (*p)++;
    }
    return (int32_t)v;
}

/* Name, '#' variant and '*' sx,sy percentages, in any order. */
static void hud_parse_spec(HudFont *f, char *name)
{
    // The name ends at the first # or *, and is cut to 31 characters plus the terminator. For
    // "hb_24#1*130,130" this gives the name hb_24, variant 1 and both scales 1.3.
    size_t n = strcspn(f->spec, "#*");
    if (n > 31)
        n = 31;
    memcpy(name, f->spec, n);
    name[n] = 0;
    f->variant = 0;
    f->scale_x = f->scale_y = 1.0f;
    for (const char *p = f->spec + n; *p;) {
        if (*p == '#') {
            p++;
            f->variant = hud_spec_number(&p, 0);
        } else if (*p == '*') {
            p++;
            // A missing second number leaves sy at 100, so "*90" narrows x to 0.9 and keeps y at
            // 1.
            int32_t sx = hud_spec_number(&p, 100), sy = 100;
            if (*p == ',') {
                p++;
                sy = hud_spec_number(&p, 100);
            }
            f->scale_x = (float)sx / 100.0f;
            f->scale_y = (float)sy / 100.0f;
        } else {
            // Steps over any other character, so the loop always moves on.
            p++;
        }
    }
}

static int hud_open_font(HudFont *f, DiscVolume *volume, const char *name)
{
    for (const char *file : hud_font_files) {
        uint64_t size = 0;
        uint8_t *bytes = (uint8_t *)disc_read_file(volume, file, &size);
        if (!bytes)
            continue;
        int found = font_open(bytes, size, name, &f->font);
        free(bytes);
        if (found == 1)
            return 1;
    }
    return 0;
}

// The list is keyed by the full spec, so the same name with another variant or scale gets its own
// node. The returned font belongs to the record.
HudFont *hud_get_font(RaceHud *hud, const char *spec)
{
    if (!hud || !spec)
        return nullptr;
    // A spec that failed before is found here too and answers null without reading the disc again.
    for (HudFont *f = hud->fonts; f; f = f->next)
        if (strcmp(f->spec, spec) == 0)
            return f->loaded ? f : nullptr;
    HudFont *f = (HudFont *)calloc(1, sizeof *f);
    if (!f)
        return nullptr;
    // Linked before it is opened, so that a failure is remembered as well.
    f->next = hud->fonts;
    hud->fonts = f;
    hud->font_count++;
    snprintf(f->spec, sizeof f->spec, "%s", spec);
    hud_parse_spec(f, f->name);
    if (!hud_open_font(f, hud->volume, f->name) || f->font.atlas_count < 1) {
        if (f->font.atlas)
            font_close(&f->font);
        fprintf(stderr, "hud: no font %s\n", spec);
        return nullptr;
    }
    f->loaded = 1;
    /* the same name opens the same font, so its atlas pictures are the
     * ones already converted for an earlier spec */
    for (const HudFont *same = f->next; same; same = same->next)
        if (same->loaded && same->owns_face && strcmp(same->name, f->name) == 0) {
            // The ownership flags stay 0 from calloc, which marks both textures as borrowed.
            f->face = same->face;
            f->outline = same->outline;
            return f;
        }
    // With two or more atlas pictures, picture 1 is the face and picture 0 the outline; a single
    // picture serves as both.
    f->face = hud_make_glyph_texture(&f->font.atlas[f->font.atlas_count > 1 ? 1 : 0]);
    f->owns_face = f->face != nullptr;
    if (f->font.atlas_count > 1) {
        f->outline = hud_make_glyph_texture(&f->font.atlas[0]);
        f->owns_outline = f->outline != nullptr;
    } else {
        // owns_outline stays 0 here, otherwise hud_destroy would free the same texture twice.
        f->outline = f->face;
    }
    return f;
}

// Returns 1 once the list is done, already on the call that loads the last font, and for a null
// record, so a loop waiting on it ends.
int hud_preload_font(RaceHud *hud)
{
    if (!hud)
        return 1;
    // The index moves on even when a font fails to load, so one missing font cannot hold up
    // loading.
    if (hud->preload_index < HUD_PRELOAD_FONTS)
        hud_get_font(hud, hud_preload_specs[hud->preload_index++]);
    return hud->preload_index >= HUD_PRELOAD_FONTS;
}
