/*
 * ui_local.h: what the toolkit's own files share.
 */
#ifndef KIVO_UI_LOCAL_H
#define KIVO_UI_LOCAL_H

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

/* A game file through the disc (mod overlay first). */
uint8_t *ui_read_disc(UiProject *project, const char *path, uint64_t *out_size);
/* Asset bytes in the lookup order of the project's packages, or null. */
uint8_t *ui_find_asset(UiProject *project, int32_t page, const char *entry, uint64_t *out_size);

/* Registers a widget in the project's list (which owns it). */
UiWidget *ui_new_widget(UiProject *project);
void ui_free_widget(UiWidget *widget);
void ui_free_package(UiPackage *package);

#endif
