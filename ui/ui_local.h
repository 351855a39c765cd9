/*
 * ui_local.h: what the UI folder's own files share.
 */
#ifndef KIVO_UI_UI_LOCAL_H
#define KIVO_UI_UI_LOCAL_H

#include <stdint.h>

#include "ui/ui.h"

/* Growth of the project's arrays: 1, or 0 (nothing changed) when out of
 * memory. `*capacity` elements become at least `needed`, doubling from
 * `first`. */
int ui_grow_array(void **array, int32_t *capacity, int32_t needed, int32_t first, size_t element_size);
char *ui_strdup(const char *text);
/* Replaces an owned string with a copy of text (or none). */
void ui_replace_string(char **slot, const char *text);
int ui_starts_with(const char *text, const char *prefix);
int ui_kind_is(const UiWidget *widget, const char *kind);

/* The project names that use the compact defaults ("quick-..." and "labomode"). */
int ui_project_is_compact(const UiProject *project);

/* Adds seconds x 60 to a tick accumulator and takes out the whole 1/60 s
 * ticks it holds (at least 0.999999 counts as one); returns their count.
 * A time that is not finite and positive adds nothing. */
int64_t ui_tick_accumulate(double *accumulator, float seconds);

/* The tilt of the cursor at a widget by its `cursor_align` (8 for none). */
float ui_cursor_align_angle(const UiWidget *widget);

/* A game file through the disc (mod overlay first). */
uint8_t *ui_read_disc(UiProject *project, const char *path, uint64_t *out_size);
/* Asset bytes in the lookup order of the project's packages, or null. */
uint8_t *ui_find_asset(UiProject *project, int32_t page, const char *entry, uint64_t *out_size);

/* Registers a widget in the project's list (which owns it). */
UiWidget *ui_new_widget(UiProject *project);
void ui_free_widget(UiWidget *widget);
void ui_free_package(UiPackage *package);

/* The drawing part of destroying a project: font, glyph, image, flip-book
 * and snapshot textures. */
void ui_release_drawing_resources(UiProject *project);
void ui_release_flash_sets(UiProject *project);
/* Drawing helpers shared by the widget and container drawing. */
/* The rectangle intersected with the clip when it is enabled, sizes
 * clamped at 0; always enabled. */
UiClip ui_clip_within(float x, float y, float w, float h, const UiClip *clip);
/* Focused as drawing sees it: the pointer's widget while the pointer is active. */
int ui_draw_focused(const UiProject *project, const UiWidget *widget);
int ui_project_named(const UiProject *project, const char *name);
int ui_widget_named(const UiWidget *widget, const char *name);
/* Steps 7 and 8 of the widget drawing: children, container layouts, scroll bar. */
void ui_draw_container(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity,
                       const UiClip *clip, int32_t *drawn, int32_t *not_drawn);
void ui_draw_option_popup(UiProject *project, int32_t *drawn, int32_t *not_drawn);
/* Step 6: the face of a widget that is not a container; 0 for a kind
 * that is neither, whose subtree is then not drawn. */
int ui_draw_face(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip, float x,
                 float y, float w, float h, float opacity, int32_t *drawn, int32_t *not_drawn);
/* Frees what drawing cached in a temporary copy of a widget. */
void ui_release_widget_copy(UiWidget *copy, UiWidget *original);

/* The host hooks (ui_hooks.cpp), each giving the nothing-answer while it
 * is not set: 0 (not drawn), no model, no call. ui_host_pump takes the
 * project as a progress callback's user pointer. */
int ui_host_draw_slideshow(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity);
int ui_host_draw_photo_face(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity);
int ui_host_draw_logger(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity);
void ui_host_draw_car(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity);
void *ui_host_load_model(UiProject *project, const uint8_t *bytes, uint64_t size);
void ui_host_draw_model(UiProject *project, void *model, const UiLayoutNode *node, const float rotate[3], float x,
                        float y, float w, float h, const UiImage *environment);
void ui_host_free_model(UiProject *project, void *model);
int ui_host_draw_movie(UiProject *project, const char *movie, float x, float y, float w, float h, float opacity,
                       int32_t interlace, int32_t repeat, int32_t audio_track);
int ui_host_draw_scene_view(UiProject *project, float x, float y, float w, float h, float opacity);
void ui_host_pump(void *project);

/* The cursor's part of a frame: its per-frame reset, and its drawing. */
void ui_frame_begin_cursor(UiProject *project);
void ui_draw_cursor(UiProject *project, int32_t page);

/* Bytes of a face resource: the project's packages, else the disc file
 * "/" + path. Freed by the caller. */
uint8_t *ui_face_resource_bytes(UiProject *project, int32_t page, const char *path, uint64_t *out_size);

/* The model a ModelFace shows: its own path, else its model_set_path. */
const char *ui_model_face_path(const UiWidget *widget);

#endif
