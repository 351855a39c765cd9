/*
 * ui_face_model.cpp: the models of ModelFaces, made by the host's model
 * load hook from the project's files, and the environment images they are
 * lit with; both by path, loaded once and kept, failures included.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A non-empty model_path set on the widget wins over the layout's model_set_path. The result can
// be passed on unchecked, as ui_model turns away null and empty paths.
const char *ui_model_face_path(const UiWidget *widget)
{
    return widget->model_path && widget->model_path[0] ? widget->model_path
                                                       : ui_node_string(widget->node, "model_set_path");
}

void *ui_model(UiProject *project, int32_t page, const char *path)
{
    // Without a load hook nothing is cached, so the path can still be loaded once a hook is set.
    if (!project || !path || !path[0] || !project->hooks.model.load)
        return nullptr;
    for (int32_t i = 0; i < project->model_count; i++) {
        // The path alone is the key; the page matters only for the first read. A failed load
        // returns its stored null and is not tried again.
        if (strcmp(project->models[i].name, path) == 0)
            return project->models[i].model;
    }
    UiNamedModel *grown =
        (UiNamedModel *)realloc(project->models, (size_t)(project->model_count + 1) * sizeof *grown);
    if (!grown)
        return nullptr;
    // Stored at once, since realloc may have released the old array. The count rises only after
    // the name is copied, so a failed copy leaves no half-filled entry to search.
    project->models = grown;
    UiNamedModel *entry = &project->models[project->model_count];
    entry->name = ui_strdup(path);
    entry->model = nullptr;
    if (!entry->name)
        return nullptr;
    // Counting the entry before loading keeps failures too, which limits the message below to one
    // per path.
    project->model_count++;
    uint64_t size = 0;
    uint8_t *bytes = ui_face_resource_bytes(project, page, path, &size);
    if (bytes)
        entry->model = ui_host_load_model(project, bytes, size);
    free(bytes);
    if (!entry->model)
        fprintf(stderr, "ui: cannot render model %s\n", path);
    return entry->model;
}

const UiImage *ui_env_image(UiProject *project, int32_t page, const UiLayoutNode *node)
{
    const char *path = ui_node_string(node, "env_image_path");
    if (!project || !path || !path[0])
        return nullptr;
    for (int32_t i = 0; i < project->environment_image_count; i++) {
        UiImage *image = project->environment_images[i];
        // An entry without a texture is a remembered failure, which callers see as null.
        if (strcmp(image->path, path) == 0)
            return image->texture ? image : nullptr;
    }
    UiImage **grown = (UiImage **)realloc(project->environment_images,
                                          (size_t)(project->environment_image_count + 1) * sizeof *grown);
    if (!grown)
        return nullptr;
    project->environment_images = grown;
    UiImage *image = (UiImage *)calloc(1, sizeof *image);
    // One free covers both failures, since free accepts null.
    if (!image || !(image->path = ui_strdup(path))) {
        free(image);
        return nullptr;
    }
    // Entered before decoding so that failures are kept. Each image is its own allocation, so
    // returned pointers stay valid when the array moves.
    project->environment_images[project->environment_image_count++] = image;
    uint64_t size = 0;
    uint8_t *bytes = ui_face_resource_bytes(project, page, path, &size);
    AssetTexture *decoded = nullptr;
    // Unreadable files give -1 and skip the upload; of several textures only the first is used.
    int count = bytes ? asset_decode_tex1(bytes, size, &decoded) : -1;
    free(bytes);
    if (count > 0) {
        image->texture = video_create_texture((int)decoded[0].used_width, (int)decoded[0].used_height,
                                              decoded[0].pixels);
        image->width = (int32_t)decoded[0].used_width;
        image->height = (int32_t)decoded[0].used_height;
    }
    asset_free_textures(decoded, count);
    return image->texture ? image : nullptr;
}
