/*
 * ui_flash_set.cpp: a project's FlashFace flip-books by path: decoded once
 * with the strict flip-book reader and uploaded as one texture per image;
 * a file that cannot be had stays cached as a failure, so it is reported
 * once and never read again.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Loads flip-book files on first request and hands out the same set for each later request with
// the same path. ui_flash_set searches the project's array and appends a slot when the path is
// new; ui_flash_load then fills it from the asset bytes or, failing that, from the disc. A set
// whose `textures` is null is one that could not be had. The sets belong to the project until
// ui_release_flash_sets frees them, so callers must not free what they get.
uint8_t *ui_face_resource_bytes(UiProject *project, int32_t page, const char *path, uint64_t *out_size)
{
    *out_size = 0;
    uint8_t *bytes = ui_find_asset(project, page, path, out_size);
    if (bytes)
        return bytes;
    // Two extra bytes: one for the leading slash and one for the terminator. "a/b" gives 3 + 2 =
    // 5, just enough for "/a/b"; a path that already starts with a slash leaves one byte spare.
    size_t n = strlen(path) + 2;
    char *disc_path = (char *)malloc(n);
    if (!disc_path)
        return nullptr;
    snprintf(disc_path, n, "/%s", path[0] == '/' ? path + 1 : path);
    bytes = ui_read_disc(project, disc_path, out_size);
    free(disc_path);
    return bytes;
}

static void ui_flash_free_textures(UiFlashSet *set)
{
    if (!set->textures)
        return;
    // The count comes from `frames`, so the textures must go before flash_frames_free.
    for (uint32_t i = 0; i < set->frames.image_count; i++)
        video_free_texture(set->textures[i]);
    free(set->textures);
    set->textures = nullptr;
}

static void ui_flash_load(UiProject *project, int32_t page, UiFlashSet *set)
{
    uint64_t size = 0;
    uint8_t *bytes = ui_face_resource_bytes(project, page, set->path, &size);
    int ok = bytes && flash_frames_open(bytes, size, &set->frames);
    // The file bytes go as soon as decoding is over, whether it worked or not; from here on only
    // `frames` is used.
    free(bytes);
    if (!ok) {
        fprintf(stderr, "ui: unsupported or missing FlashFace %s\n", set->path);
        return;
    }
    set->textures = (VideoTexture **)calloc(set->frames.image_count, sizeof *set->textures);
    if (!set->textures) {
        flash_frames_free(&set->frames);
        return;
    }
    for (uint32_t i = 0; i < set->frames.image_count; i++) {
        const AssetTexture *image = &set->frames.images[i];
        set->textures[i] = video_create_texture((int)image->used_width, (int)image->used_height, image->pixels);
        if (!set->textures[i]) {
            ui_flash_free_textures(set);
            flash_frames_free(&set->frames);
            fprintf(stderr, "ui: cannot upload FlashFace %s\n", set->path);
            return;
        }
    }
    fprintf(stderr, "flash: %s, %u images, %u frames at %.3f fps\n", set->path, set->frames.image_count,
           set->frames.frame_count, (double)set->frames.frame_rate);
}

UiFlashSet *ui_flash_set(UiProject *project, int32_t page, const char *path)
{
    if (!project || !path)
        return nullptr;
    // Only the path is compared. The page matters just for the first request, where it decides
    // which asset is read.
    for (int32_t i = 0; i < project->flash_set_count; i++) {
        if (strcmp(project->flash_sets[i]->path, path) == 0)
            return project->flash_sets[i];
    }
    UiFlashSet **grown =
        (UiFlashSet **)realloc(project->flash_sets, (size_t)(project->flash_set_count + 1) * sizeof *grown);
    if (!grown)
        return nullptr;
    // Stored at once, because realloc may have moved the array and the old pointer is then dead
    // even if the slot allocation below fails.
    project->flash_sets = grown;
    UiFlashSet *set = (UiFlashSet *)calloc(1, sizeof *set);
    if (!set || !(set->path = ui_strdup(path))) {
        free(set);
        return nullptr;
    }
    // The slot joins the array before loading, so a failed load is found by the search above next
    // time.
    project->flash_sets[project->flash_set_count++] = set;
    ui_flash_load(project, page, set);
    return set;
}

void ui_release_flash_sets(UiProject *project)
{
    for (int32_t i = 0; i < project->flash_set_count; i++) {
        UiFlashSet *set = project->flash_sets[i];
        ui_flash_free_textures(set);
        flash_frames_free(&set->frames);
        free(set->path);
        free(set);
    }
    free(project->flash_sets);
    project->flash_sets = nullptr;
    project->flash_set_count = 0;
}
