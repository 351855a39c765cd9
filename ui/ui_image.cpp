/*
 * ui_image.cpp: a project's images by path: read from the page packages
 * or the disc, decoded from Tex1, drawn from a larger replacement picture
 * when one exists; pixels the host puts in by name; and the release of
 * every texture the drawing caches made, when the project dies.
 */
#include "ui/data/ui_data.h"
#include "ui/ui_local.h"

#include "platform/video.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps one cache entry per path in a growing array of separately allocated images, so a UiImage
// pointer stays valid while the array is moved. A miss appends the entry first and then loads it:
// package bytes or disc file, Tex1 decode, optional replacement, texture. A picture that fails to
// load therefore stays cached without a texture and is not tried again. Pixels from the host go
// into the same array, under the name they are given.
#define UI_PATH_MAX 600
#define UI_STORAGE_ICON_PATH "image/labo/memory_header.png"
#define UI_PIECE_PREFIX "image/piece/"
/* Smaller pictures are icons and marks whose replacement would only blur. */
#define UI_OVERRIDE_MIN_SIDE 15

static void ui_free_image(UiImage *image)
{
    if (!image)
        return;
    video_free_texture(image->texture);
    free(image->path);
    free(image);
}

// Pointers and counts are cleared as each array goes, so a second call finds nothing left to free
// in them.
void ui_release_drawing_resources(UiProject *project)
{
    ui_release_flash_sets(project);
    for (int32_t i = 0; i < project->environment_image_count; i++)
        ui_free_image(project->environment_images[i]);
    free(project->environment_images);
    project->environment_images = nullptr;
    project->environment_image_count = 0;
    // The loop variable is a reference, so the null lands in the project's own slot and not in a
    // copy.
    for (VideoTexture *&t : project->snapshot_textures) {
        video_free_texture(t);
        t = nullptr;
    }
    for (int32_t i = 0; i < project->font_count; i++) {
        UiFontSlot *slot = project->fonts[i];
        // The font is embedded in its slot and must be closed before the slot is freed.
        font_close(&slot->font);
        video_free_texture(slot->texture);
        video_free_texture(slot->base_texture);
        free(slot->name);
        free(slot);
    }
    free(project->fonts);
    project->fonts = nullptr;
    project->font_count = 0;
    for (int32_t i = 0; i < project->kanji_glyph_count; i++) {
        // Glyphs are stored by value in one block, so only their textures are freed one by one.
        video_free_texture(project->kanji_glyphs[i].texture1);
        video_free_texture(project->kanji_glyphs[i].texture2);
    }
    free(project->kanji_glyphs);
    project->kanji_glyphs = nullptr;
    project->kanji_glyph_count = 0;
    for (int32_t i = 0; i < project->image_count; i++)
        ui_free_image(project->images[i]);
    free(project->images);
    project->images = nullptr;
    project->image_count = 0;
}

/* The disc file of an image path: "image/piece/x.png" is "/piece/x.img",
 * any other path is rooted. */
static void ui_image_disc_path(const char *path, char *out, size_t size)
{
    if (ui_starts_with(path, UI_PIECE_PREFIX)) {
        const char *rest = path + strlen(UI_PIECE_PREFIX);
        size_t n = strlen(rest);
        // The length test keeps the comparison from starting before the name when it is shorter
        // than four characters. A piece without ".png" keeps its name: "image/piece/a.bin" becomes
        // "/piece/a.bin".
        if (n >= 4 && strcmp(rest + n - 4, ".png") == 0)
            snprintf(out, size, "/piece/%.*s.img", (int)(n - 4), rest);
        else
            snprintf(out, size, "/piece/%s", rest);
    } else {
        // A leading slash is dropped before one is added, so "a.img" and "/a.img" both give
        // "/a.img".
        snprintf(out, size, "/%s", path[0] == '/' ? path + 1 : path);
    }
}

static int ui_image_decode(const uint8_t *bytes, uint64_t size, AssetTexture **out)
{
    // Missing bytes count as a failed decode, so the caller has a single test, count < 1, for both
    // cases.
    return bytes ? asset_decode_tex1(bytes, size, out) : -1;
}

static VideoTexture *ui_image_texture(const AssetTexture *decoded)
{
    int w = (int)decoded->used_width, h = (int)decoded->used_height;
    const char *folder = ui_image_override_folder();
    if (folder && w > UI_OVERRIDE_MIN_SIDE && h > UI_OVERRIDE_MIN_SIDE) {
        char path[UI_PATH_MAX];
        // The key comes from the decoded pixels and size, not from the path, so the same picture
        // under two paths finds the same replacement.
        ui_image_key_path(path, sizeof path, folder, ui_image_key(decoded->pixels, w, h));
        int rw = 0, rh = 0;
        uint8_t *replacement = ui_find_override_image(path, &rw, &rh);
        // Both sides must be larger: for a 64 x 64 picture, a 128 x 64 replacement is dropped and
        // the decoded pixels are used.
        if (replacement && rw > w && rh > h) {
            VideoTexture *texture = video_create_texture(rw, rh, replacement);
            free(replacement);
            return texture;
        }
        free(replacement);
    }
    return video_create_texture(w, h, decoded->pixels);
}

static void ui_image_load(UiProject *project, int32_t page, UiImage *image)
{
    if (strcmp(image->path, UI_STORAGE_ICON_PATH) == 0) {
        uint8_t icon[30 * 30 * 4];
        ui_make_storage_icon(icon);
        image->texture = video_create_texture(30, 30, icon);
        image->width = image->height = 30;
        return;
    }
    char disc_path[UI_PATH_MAX];
    ui_image_disc_path(image->path, disc_path, sizeof disc_path);
    uint64_t size;
    uint8_t *bytes = ui_find_asset(project, page, image->path, &size);
    // Remembers the source, so that the retry below runs only after a package copy failed and does
    // not repeat a disc read.
    int from_package = bytes != nullptr;
    if (!bytes)
        bytes = ui_read_disc(project, disc_path, &size);

    AssetTexture *decoded = nullptr;
    int count = ui_image_decode(bytes, size, &decoded);
    // A piece whose package copy does not decode gets a second chance from its disc file.
    if (count < 1 && from_package && ui_starts_with(image->path, UI_PIECE_PREFIX)) {
        free(bytes);
        bytes = ui_read_disc(project, disc_path, &size);
        count = ui_image_decode(bytes, size, &decoded);
    }
    free(bytes);
    // The entry keeps a null texture and a size of 0 x 0, which later lookups return as they are.
    if (count < 1)
        return;
    image->texture = ui_image_texture(&decoded[0]);
    // The size stays that of the decoded picture even when a larger replacement was uploaded: 32 x
    // 32 replaced by 64 x 64 still reports 32 x 32.
    image->width = (int32_t)decoded[0].used_width;
    image->height = (int32_t)decoded[0].used_height;
    asset_free_textures(decoded, count);
}

/* Appends an empty entry of that name; null when the cache cannot grow. */
static UiImage *ui_image_append(UiProject *project, const char *path)
{
    UiImage **grown = (UiImage **)realloc(project->images, (size_t)(project->image_count + 1) * sizeof(UiImage *));
    if (!grown)
        return nullptr;
    // Stored at once because realloc may have moved the block; if an allocation below fails, the
    // spare slot stays outside image_count.
    project->images = grown;
    UiImage *image = (UiImage *)calloc(1, sizeof(UiImage));
    char *copy = ui_strdup(path);
    if (!image || !copy) {
        free(image);
        free(copy);
        return nullptr;
    }
    image->path = copy;
    project->images[project->image_count++] = image;
    return image;
}

static UiImage *ui_image_find(UiProject *project, const char *path)
{
    for (int32_t i = 0; i < project->image_count; i++)
        if (strcmp(project->images[i]->path, path) == 0)
            return project->images[i];
    return nullptr;
}

// The page only matters for the first load; afterwards the path alone decides. Null means a null
// argument or no memory, while a failed load still returns an entry.
UiImage *ui_image(UiProject *project, int32_t page, const char *path)
{
    if (!project || !path)
        return nullptr;
    UiImage *image = ui_image_find(project, path);
    if (image)
        return image;
    image = ui_image_append(project, path);
    if (image)
        ui_image_load(project, page, image);
    return image;
}

void ui_set_image_pixels(UiProject *project, const char *name, int32_t width, int32_t height, const uint8_t *rgba)
{
    if (!project || !name || !rgba || width <= 0 || height <= 0)
        return;
    // The new texture is made before the cache is touched, so a failure leaves the previous
    // picture in place.
    VideoTexture *texture = video_create_texture(width, height, rgba);
    if (!texture)
        return;
    UiImage *image = ui_image_find(project, name);
    if (!image)
        image = ui_image_append(project, name);
    if (!image) {
        video_free_texture(texture);
        return;
    }
    // An existing entry is changed in place: holders of the UiImage see the new picture, but a
    // texture pointer copied from it earlier is no longer valid.
    video_free_texture(image->texture);
    image->texture = texture;
    image->width = width;
    image->height = height;
}
