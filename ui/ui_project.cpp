/*
 * ui_project.cpp: loading a menu project (its layout text, text table and
 * pages), its page trees built on first use, the settings the main loop
 * pushes, and destroying a project with everything it owns.
 */
#include "ui/ui_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Manages a menu project from loading to teardown. Loading parses the layout, reads an optional
// text table and collects the page nodes; widget trees come later, when ui_page_root is first
// asked for a page. The page nodes point into the layout, which must therefore stay alive as long
// as the project. The settings are mostly fields that drawing and pointer code read on later
// frames.
#define UI_PATH_MAX 600

int ui_grow_array(void **array, int32_t *capacity, int32_t needed, int32_t first, size_t element_size)
{
    if (needed <= *capacity)
        return 1;
    // Doubles in 64 bits so the size cannot overflow before the INT32_MAX check: first = 8 and
    // needed = 20 goes 8, 16, 32. With an empty array first must be above 0, or the loop would not
    // end. Added elements are not initialised.
    int64_t n = *capacity > 0 ? *capacity : first;
    while (n < needed)
        n *= 2;
    if (n > INT32_MAX)
        return 0;
    // When realloc fails the old block stays valid, and array and capacity are left unchanged, so
    // the caller can go on using what it had.
    void *p = realloc(*array, (size_t)n * element_size);
    if (!p)
        return 0;
    *array = p;
    *capacity = (int32_t)n;
    return 1;
}

// The caller owns the copy and frees it. Null comes back for null text as well as for failed
// allocation.
char *ui_strdup(const char *text)
{
    if (!text)
        return nullptr;
    size_t n = strlen(text) + 1;
    char *copy = (char *)malloc(n);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

void ui_replace_string(char **slot, const char *text)
{
    // Copied before the old string is freed, so text may point into the slot's own string. If the
    // copy fails, the slot ends up null.
    char *copy = ui_strdup(text);
    free(*slot);
    *slot = copy;
}

int ui_starts_with(const char *text, const char *prefix)
{
    return text && strncmp(text, prefix, strlen(prefix)) == 0;
}

int ui_kind_is(const UiWidget *widget, const char *kind)
{
    return widget && widget->kind && strcmp(widget->kind, kind) == 0;
}

int ui_project_is_compact(const UiProject *project)
{
    return project && (ui_starts_with(project->name, "quick-") || strcmp(project->name, "labomode") == 0);
}

// The caller frees the returned buffer. On failure the size is 0, so it need not be set
// beforehand.
uint8_t *ui_read_disc(UiProject *project, const char *path, uint64_t *out_size)
{
    *out_size = 0;
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(project ? project->disc : nullptr, path, &size);
    if (bytes)
        *out_size = size;
    return bytes;
}

static void ui_project_read_texts(UiProject *project)
{
    char path[UI_PATH_MAX];
    snprintf(path, sizeof path, "/projects/%s/US/rtext.rt2", project->name);
    uint64_t size;
    uint8_t *bytes = ui_read_disc(project, path, &size);
    if (!bytes)
        return;
    // A bad table is reported and dropped, and loading goes on without it. A good one keeps its
    // bytes in the project until ui_destroy_project.
    if (!ui_text_table_open(&project->text_table, bytes, size)) {
        fprintf(stderr, "ui: invalid translation table %s\n", path);
        free(bytes);
        return;
    }
    project->text_bytes = bytes;
    project->text_size = size;
}

static int ui_project_find_pages(UiProject *project)
{
    UiLayoutNode *const *items;
    int32_t count = ui_node_children(project->layout, &items);
    int32_t pages = 0;
    // Counts first so that the arrays fit exactly. The filling loop below must use the same test,
    // or it would write past their end.
    for (int32_t i = 0; i < count; i++)
        if (items[i]->kind == UI_NODE_OBJECT && items[i]->name && strcmp(items[i]->name, "RootWindow") == 0)
            pages++;
    // At least one slot is requested because calloc of zero elements may return null, which would
    // be taken for a failure.
    size_t slots = pages > 0 ? (size_t)pages : 1;
    project->page_nodes = (const UiLayoutNode **)calloc(slots, sizeof(UiLayoutNode *));
    project->page_roots = (UiWidget **)calloc(slots, sizeof(UiWidget *));
    project->page_packages = (UiPackage *)calloc(slots, sizeof(UiPackage));
    if (!project->page_nodes || !project->page_roots || !project->page_packages)
        return 0;
    for (int32_t i = 0; i < count; i++)
        if (items[i]->kind == UI_NODE_OBJECT && items[i]->name && strcmp(items[i]->name, "RootWindow") == 0)
            project->page_nodes[project->page_count++] = items[i];
    return 1;
}

UiProject *ui_load_project(DiscVolume *disc, const char *name, char *error, uint64_t error_size)
{
    if (error && error_size)
        error[0] = 0;
    if (!name)
        name = "";
    char path[UI_PATH_MAX];
    int n = snprintf(path, sizeof path, "/projects/%s/%s.mproject", name, name);
    uint64_t size = 0;
    // A path that was cut short by snprintf is not opened, since it could name a different file.
    uint8_t *bytes = n > 0 && (size_t)n < sizeof path ? (uint8_t *)disc_read_file(disc, path, &size) : nullptr;
    if (!bytes) {
        if (error && error_size)
            snprintf(error, (size_t)error_size, "cannot read %s", path);
        return nullptr;
    }

    // Zeroed memory gives null pointers and zero counts, which lets ui_destroy_project handle a
    // project whose loading stopped halfway.
    UiProject *project = (UiProject *)calloc(1, sizeof(UiProject));
    if (!project) {
        free(bytes);
        return nullptr;
    }
    project->disc = disc;
    ui_transition_init(&project->transition, 0);
    project->fade_done = 1;
    snprintf(project->name, sizeof project->name, "%s", name);

    project->layout = ui_layout_parse((const char *)bytes, size, error, error ? (size_t)error_size : 0);
    // The text is released while the tree stays in use, so the parsed layout must not keep
    // pointers into it.
    free(bytes);
    if (!project->layout) {
        free(project);
        return nullptr;
    }
    ui_project_read_texts(project);
    if (!ui_project_find_pages(project)) {
        ui_destroy_project(project);
        return nullptr;
    }
    return project;
}

void ui_free_package(UiPackage *package)
{
    free(package->name);
    free(package->bytes);
    // Clears pointers and counts so that a second call does no harm. The struct itself is not
    // freed, because packages are elements of the project's arrays.
    memset(package, 0, sizeof *package);
}

void ui_destroy_project(UiProject *project)
{
    if (!project)
        return;
    ui_release_drawing_resources(project);
    for (int32_t i = 0; i < project->model_count; i++) {
        if (project->models[i].model)
            ui_host_free_model(project, project->models[i].model);
        free(project->models[i].name);
    }
    free(project->models);
    for (int32_t i = 0; i < project->motion_count; i++) {
        asset_free_motion(project->motions[i].motion);
        free(project->motions[i].name);
    }
    free(project->motions);
    for (int32_t i = 0; i < project->model_data_count; i++) {
        free(project->model_data[i].name);
        free(project->model_data[i].bytes);
    }
    free(project->model_data);
    for (int32_t i = 0; i < project->extra_package_count; i++)
        ui_free_package(&project->extra_packages[i]);
    free(project->extra_packages);
    free(project->kanji_bytes);
    free(project->text_bytes);
    if (project->page_packages)
        for (int32_t i = 0; i < project->page_count; i++)
            ui_free_package(&project->page_packages[i]);
    free(project->page_packages);
    // Widgets go before the layouts because they refer to layout nodes. The page_roots and
    // page_nodes arrays hold only pointers, so just the arrays are freed.
    for (int32_t i = 0; i < project->widget_count; i++)
        ui_free_widget(project->widgets[i]);
    free(project->widgets);
    free(project->page_roots);
    free(project->page_nodes);
    for (int32_t i = 0; i < project->extra_layout_count; i++)
        ui_layout_free(project->extra_layouts[i]);
    free(project->extra_layouts);
    ui_layout_free(project->layout);
    free(project);
}

const UiLayoutNode *ui_project_layout(const UiProject *project)
{
    return project ? project->layout : nullptr;
}

int32_t ui_page_count(const UiProject *project)
{
    return project ? project->page_count : 0;
}

const char *ui_page_name(const UiProject *project, int32_t page)
{
    // A null project or a page out of range gives an empty string, so callers can compare it
    // directly.
    if (!project || page < 0 || page >= project->page_count)
        return "";
    return ui_node_string(project->page_nodes[page], "name");
}

UiWidget *ui_page_root(UiProject *project, int32_t page)
{
    if (!project || page < 0 || page >= project->page_count)
        return nullptr;
    // The tree is built once and kept. If building fails the slot stays null, and the next call
    // tries again.
    if (!project->page_roots[page])
        project->page_roots[page] = ui_build_widget(project, page, project->page_nodes[page], 640, 480);
    return project->page_roots[page];
}

/* ------------------------------------------------------------------ */
/* Settings pushed by the main loop                                     */

void ui_set_start_list_mode(UiProject *project, int flag)
{
    if (project)
        project->start_list_mode = flag;
}

void ui_set_hover_highlight(UiProject *project, int flag)
{
    if (project)
        project->hover_highlight = flag;
}

void ui_set_pointer_effects(UiProject *project, int flag)
{
    if (!project)
        return;
    // Only a real change stops the springs, so setting the same flag on each frame does not
    // disturb a moving cursor.
    if (project->pointer_effects != flag) {
        project->pointer_velocity_x = project->pointer_velocity_y = 0;
        project->pointer_spin = 0;
    }
    project->pointer_effects = flag;
    if (!flag) {
        // Switching off finishes the image cross-fade and removes the hover growth, so neither
        // resumes halfway when effects return.
        project->pointer_image_fade = 1;
        project->hover_amount = 0;
    }
}

static int ui_is_car_list(const UiWidget *w)
{
    // The count is tested first because children[0] exists only in a filled list. The first child
    // alone decides whether this is a car list.
    if (w->child_count == 0 || !w->children[0]->name || strcmp(w->children[0]->name, "CarItem") != 0)
        return 0;
    if (ui_kind_is(w, "SelectBox"))
        return ui_node_number(w->node, "direction", 0) == 0;
    return ui_kind_is(w, "ListBox") && ui_node_property(w->node, "spacing") != nullptr;
}

void ui_set_compact_car_items(UiProject *project, int flag)
{
    if (!project)
        return;
    project->compact_car_items = flag;
    // Covers widgets that exist now; ui_compact_car_lists handles those built later, using the
    // stored flag.
    for (int32_t i = 0; i < project->widget_count; i++)
        if (ui_is_car_list(project->widgets[i]))
            project->widgets[i]->item_scale = flag ? 0.8f : 1.0f;
}

void ui_set_prompt_style(UiProject *project, int32_t style)
{
    if (project)
        project->prompt_style = style;
}

/* ------------------------------------------------------------------ */
/* Replacement pictures                                                 */

static char g_ui_override_folder[512];

void ui_set_image_override_folder(const char *folder)
{
    // The path is copied, so the caller may release its own string. Null clears the folder, and a
    // path over 511 bytes is cut.
    snprintf(g_ui_override_folder, sizeof g_ui_override_folder, "%s", folder ? folder : "");
}

const char *ui_image_override_folder(void)
{
    // Returns the shared buffer itself, so its text changes with the next
    // ui_set_image_override_folder; null means no folder is set.
    return g_ui_override_folder[0] ? g_ui_override_folder : nullptr;
}
