/*
 * ui_font_cache.cpp: a project's fonts by name (searched through the
 * game's three font files), the Japanese glyph cells of the KNJI file, and
 * the atlas textures they draw from, enlarged through distance fields so
 * that glyphs stay sharp on large windows.
 *
 * A name that fails stays in the cache with an empty result, so each
 * failure is attempted and reported once per project.
 */
#include "ui/ui_local.h"
#include "ui/data/ui_data.h"

#include "platform/video.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define UI_KANJI_IMAGE_BYTES 16384u

static const char *const ui_font_files[] = {"/font/system.fnt", "/font/menu.fnt", "/font/race.fnt"};

int ui_atlas_scale(int width, int height)
{
    int m = width > height ? width : height;
    if (m <= 0)
        return 1;
    int factor = 2048 / m;
    return factor < 1 ? 1 : (factor > 4 ? 4 : factor);
}

/* The distance field keeps edges sharp when the atlas is drawn larger than
 * the console's screen; without it the atlas is used as it is. */
static VideoTexture *ui_atlas_texture(int width, int height, const uint8_t *rgba, SdfProgressFn progress,
                                      void *user)
{
    if (!rgba || width <= 0 || height <= 0)
        return nullptr;
    int w = 0, h = 0;
    uint8_t *field = font_make_sdf_progress(rgba, width, height, ui_atlas_scale(width, height), &w, &h, progress,
                                            user);
    if (!field)
        return video_create_texture(width, height, rgba);
    VideoTexture *texture = video_create_texture(w, h, field);
    free(field);
    return texture;
}

VideoTexture *ui_make_atlas_texture(UiProject *project, const AssetTexture *image)
{
    if (!image)
        return nullptr;
    return ui_atlas_texture((int)image->used_width, (int)image->used_height, image->pixels,
                            project ? ui_host_pump : nullptr, project);
}

VideoTexture *hud_font_texture(int width, int height, const uint8_t *rgba)
{
    return ui_atlas_texture(width, height, rgba, nullptr, nullptr);
}

static void ui_font_load(UiProject *project, UiFontSlot *slot)
{
    for (const char *file : ui_font_files) {
        uint64_t size;
        uint8_t *bytes = ui_read_disc(project, file, &size);
        if (!bytes)
            continue;
        int found = font_open(bytes, size, slot->name, &slot->font);
        free(bytes);
        if (found == 1) {
            const AssetTexture *atlas = slot->font.atlas;
            slot->texture = ui_make_atlas_texture(project, slot->font.atlas_count > 1 ? &atlas[1] : &atlas[0]);
            /* with one atlas image the drawing atlas is the first image
             * already: text drawn from it falls back to `texture` */
            slot->base_texture = slot->font.atlas_count > 1 ? ui_make_atlas_texture(project, &atlas[0]) : nullptr;
            return;
        }
        if (found < 0)
            fprintf(stderr, "ui: invalid font %s in %s\n", slot->name, file);
    }
    fprintf(stderr, "ui: font unavailable: %s\n", slot->name);
}

UiFontSlot *ui_font(UiProject *project, const char *name)
{
    if (!project)
        return nullptr;
    if (!name)
        name = ui_default_font_name(project);
    for (int32_t i = 0; i < project->font_count; i++)
        if (strcmp(project->fonts[i]->name, name) == 0)
            return project->fonts[i];

    UiFontSlot **grown = (UiFontSlot **)realloc(project->fonts, (size_t)(project->font_count + 1) * sizeof(UiFontSlot *));
    if (!grown)
        return nullptr;
    project->fonts = grown;
    UiFontSlot *slot = (UiFontSlot *)calloc(1, sizeof(UiFontSlot));
    char *copy = ui_strdup(name);
    if (!slot || !copy) {
        free(slot);
        free(copy);
        return nullptr;
    }
    slot->name = copy;
    project->fonts[project->font_count++] = slot;
    ui_font_load(project, slot);
    return slot;
}

int32_t ui_kanji_glyph(UiProject *project, int32_t set, int32_t code)
{
    if (!project)
        return -1;
    for (int32_t i = 0; i < project->kanji_glyph_count; i++)
        if (project->kanji_glyphs[i].set == set && project->kanji_glyphs[i].code == code)
            return i;
    if (!project->kanji_tried) {
        project->kanji_tried = 1;
        project->kanji_bytes = ui_read_disc(project, "/font/jp_menu.kf", &project->kanji_size);
        if (!project->kanji_bytes)
            fprintf(stderr, "ui: /font/jp_menu.kf unavailable\n");
    }
    if (!project->kanji_bytes)
        return -1;

    uint8_t *images = (uint8_t *)malloc(2 * UI_KANJI_IMAGE_BYTES);
    uint32_t w = 0, h = 0;
    if (!images || !font_knji_glyph(project->kanji_bytes, project->kanji_size, (uint32_t)set, (uint32_t)code, &w, &h,
                                    images, images + UI_KANJI_IMAGE_BYTES, UI_KANJI_IMAGE_BYTES)) {
        free(images);
        return -1;
    }
    UiKanjiGlyph *grown = (UiKanjiGlyph *)realloc(project->kanji_glyphs,
                                                  (size_t)(project->kanji_glyph_count + 1) * sizeof(UiKanjiGlyph));
    if (!grown) {
        free(images);
        return -1;
    }
    project->kanji_glyphs = grown;
    UiKanjiGlyph *g = &project->kanji_glyphs[project->kanji_glyph_count];
    g->set = set;
    g->code = code;
    g->width = (int32_t)w;
    g->height = (int32_t)h;
    AssetTexture cell = {};
    cell.used_width = w;
    cell.used_height = h;
    cell.pixels = images;
    g->texture1 = ui_make_atlas_texture(project, &cell);
    cell.pixels = images + UI_KANJI_IMAGE_BYTES;
    g->texture2 = ui_make_atlas_texture(project, &cell);
    free(images);
    return project->kanji_glyph_count++;
}
