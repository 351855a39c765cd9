/*
 * ui_project_assets.cpp: the project's packages (one per page, read on
 * first use, and the ones added by name), asset lookup through them in
 * the fixed order, the model-file and motion caches, and trees made from
 * another project's page or from engine-written layout text.
 */
#include "ui/ui_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Packages are held as whole files in memory and searched in place. A lookup wraps its request in
// a small query and hands it to one walker, which asks each package in turn and loads page
// packages as it reaches them. Model files and motions found that way are kept by name, so a
// repeated request does no search. Layout trees parsed here are handed to the project, because the
// widgets built from them go on using their nodes. Each growing array is reallocated by one, and
// its count rises only after the new slot is filled.
#define UI_PATH_MAX 600
#define UI_MODEL_MIN_SIZE 128

// The loaded flag is set before the read and stays set if the read fails, so a page without a
// package costs one disc attempt, not one per lookup. Null bytes then mark it as absent.
static int ui_package_load(UiProject *project, UiPackage *package, const char *path)
{
    package->loaded = 1;
    package->bytes = ui_read_disc(project, path, &package->size);
    return package->bytes != nullptr;
}

// Returns null only for a bad project or page. A page whose file could not be read still yields
// its package, so callers have to test bytes as well.
UiPackage *ui_page_package(UiProject *project, int32_t page)
{
    if (!project || page < 0 || page >= project->page_count)
        return nullptr;
    UiPackage *package = &project->page_packages[page];
    if (!package->loaded) {
        const char *name = ui_page_name(project, page);
        package->name = ui_strdup(name ? name : "");
        char path[UI_PATH_MAX];
        snprintf(path, sizeof path, "/projects/%s/US/%s.gpb", project->name, name ? name : "");
        ui_package_load(project, package, path);
    }
    return package;
}

int ui_add_package(UiProject *project, const char *folder, const char *name)
{
    // The name becomes one part of a path, so a slash or ".." in it is refused before anything is
    // read.
    if (!project || !folder || !name || strchr(name, '/') || strstr(name, ".."))
        return 0;
    char path[UI_PATH_MAX];
    int n = snprintf(path, sizeof path, "%s/US/%s.gpb", folder, name);
    // snprintf returns the length it wanted; anything that did not fit is refused, since a cut
    // path would name another file.
    if (n < 0 || (size_t)n >= sizeof path)
        return 0;
    // Added packages are named by their full path, so equal names from two folders stay apart.
    // Adding the same one twice counts as success and reads nothing.
    for (int32_t i = 0; i < project->extra_package_count; i++)
        if (strcmp(project->extra_packages[i].name, path) == 0)
            return 1;
    UiPackage package = {};
    if (!ui_package_load(project, &package, path))
        return 0;
    package.name = ui_strdup(path);
    UiPackage *grown = (UiPackage *)realloc(project->extra_packages,
                                            (size_t)(project->extra_package_count + 1) * sizeof(UiPackage));
    if (!package.name || !grown) {
        // A successful realloc has already released the old array, so the new pointer must be
        // stored even when the name copy failed. The count stays as it was.
        if (grown)
            project->extra_packages = grown;
        ui_free_package(&package);
        return 0;
    }
    project->extra_packages = grown;
    // The struct copy hands the name and bytes to the project. Growing may move the array, so a
    // pointer to an element must not be kept across an add.
    project->extra_packages[project->extra_package_count++] = package;
    return 1;
}

/* The packages in lookup order: the page's own, every page's, the added
 * ones. Visits each until `visit` returns non-zero. */
static int ui_visit_packages(UiProject *project, int32_t page, int (*visit)(const UiPackage *, void *), void *user)
{
    // A page out of range gives null here, and the walk simply goes on with all pages. For page 2
    // of 4 the order is 2, 0, 1, 3, then the added packages.
    const UiPackage *own = ui_page_package(project, page);
    if (own && own->bytes && visit(own, user))
        return 1;
    for (int32_t i = 0; i < project->page_count; i++) {
        if (i == page)
            continue;
        // This loads packages on demand, so an entry found nowhere makes every page's package get
        // read once.
        const UiPackage *p = ui_page_package(project, i);
        if (p->bytes && visit(p, user))
            return 1;
    }
    // No test for bytes is needed here: ui_add_package stores a package only after its read
    // succeeded.
    for (int32_t i = 0; i < project->extra_package_count; i++)
        if (visit(&project->extra_packages[i], user))
            return 1;
    return 0;
}

// Carries one lookup through the walker's untyped user pointer: entry goes in, bytes and size come
// out of a read. The existence test leaves the last two untouched.
typedef struct UiAssetQuery {
    const char *entry;
    uint8_t *bytes;
    uint64_t size;
} UiAssetQuery;

static int ui_visit_read(const UiPackage *package, void *user)
{
    UiAssetQuery *q = (UiAssetQuery *)user;
    q->bytes = ui_package_read(package->bytes, package->size, q->entry, &q->size);
    // Non-null bytes end the walk, so the first package in order that has the entry wins.
    return q->bytes != nullptr;
}

static int ui_visit_find(const UiPackage *package, void *user)
{
    UiAssetQuery *q = (UiAssetQuery *)user;
    // Only locates the entry, so asking whether an asset exists leaves no buffer to free.
    return ui_package_find(package->bytes, package->size, q->entry, nullptr) != nullptr;
}

// The returned buffer belongs to the caller, who releases it with free(). The size is zeroed
// first, so it reads 0 after any failure.
uint8_t *ui_find_asset(UiProject *project, int32_t page, const char *entry, uint64_t *out_size)
{
    UiAssetQuery q = {entry, nullptr, 0};
    if (out_size)
        *out_size = 0;
    if (!project || !entry || !ui_visit_packages(project, page, ui_visit_read, &q))
        return nullptr;
    if (out_size)
        *out_size = q.size;
    return q.bytes;
}

uint8_t *ui_read_asset(UiProject *project, int32_t page, const char *entry, uint64_t *out_size)
{
    return ui_find_asset(project, page, entry, out_size);
}

int ui_asset_exists(UiProject *project, int32_t page, const char *entry)
{
    UiAssetQuery q = {entry, nullptr, 0};
    return project && entry && ui_visit_packages(project, page, ui_visit_find, &q);
}

// Unlike ui_find_asset, the returned bytes stay the project's and must not be freed by the caller.
const uint8_t *ui_find_model_data(UiProject *project, int32_t page, const char *entry, uint64_t *out_size)
{
    if (out_size)
        *out_size = 0;
    if (!project || !entry)
        return nullptr;
    // The key is the entry name alone. The page matters only for the first successful lookup;
    // later calls from other pages get the same data.
    for (int32_t i = 0; i < project->model_data_count; i++) {
        if (strcmp(project->model_data[i].name, entry) == 0) {
            if (out_size)
                *out_size = project->model_data[i].size;
            return project->model_data[i].bytes;
        }
    }
    uint64_t size;
    uint8_t *bytes = ui_find_asset(project, page, entry, &size);
    if (!bytes)
        return nullptr;
    UiModelData *grown = nullptr;
    char *name = nullptr;
    // The size test comes first so that memcmp never reads beyond a short file.
    if (size >= UI_MODEL_MIN_SIZE && memcmp(bytes, "MDLS", 4) == 0) {
        name = ui_strdup(entry);
        grown = (UiModelData *)realloc(project->model_data,
                                       (size_t)(project->model_data_count + 1) * sizeof(UiModelData));
        if (grown)
            project->model_data = grown;
    }
    // A null grown also covers a file that failed the size or "MDLS" test. Nothing is cached in
    // that case, so the next call searches again.
    if (!grown || !name) {
        free(name);
        free(bytes);
        return nullptr;
    }
    project->model_data[project->model_data_count++] = {name, bytes, size};
    if (out_size)
        *out_size = size;
    return bytes;
}

// The motion stays owned by the project and is shared by all who ask for the same entry name,
// whatever their page.
AssetMotion *ui_load_motion(UiProject *project, int32_t page, const char *entry)
{
    if (!project || !entry)
        return nullptr;
    for (int32_t i = 0; i < project->motion_count; i++)
        if (strcmp(project->motions[i].name, entry) == 0)
            return project->motions[i].motion;
    uint64_t size;
    uint8_t *bytes = ui_find_asset(project, page, entry, &size);
    if (!bytes)
        return nullptr;
    AssetMotion *motion = asset_parse_mot1(bytes, size);
    // The raw file is needed only for parsing and goes at once, whether or not that succeeded.
    free(bytes);
    if (!motion)
        return nullptr;
    char *name = ui_strdup(entry);
    UiNamedMotion *grown =
        (UiNamedMotion *)realloc(project->motions, (size_t)(project->motion_count + 1) * sizeof(UiNamedMotion));
    if (grown)
        project->motions = grown;
    if (!grown || !name) {
        free(name);
        asset_free_motion(motion);
        return nullptr;
    }
    project->motions[project->motion_count++] = {name, motion};
    return motion;
}

// Evaluates the motion once at time 0 and discards the camera and scalar. If that fails the caller
// gets null, though the motion remains in the cache.
AssetMotion *ui_load_motion_ready(UiProject *project, int32_t page, const char *entry)
{
    AssetMotion *motion = ui_load_motion(project, page, entry);
    float camera[9], scalar;
    return motion && asset_motion_eval_all(motion, 0.0f, camera, &scalar) ? motion : nullptr;
}

/* Keeps a parsed tree for the project's life and builds it at 640 x 480. */
static UiWidget *ui_adopt_layout(UiProject *project, int32_t page, UiLayoutNode *tree, const UiLayoutNode *object)
{
    // Takes over the tree in every case: freed here if the list cannot grow, otherwise kept by the
    // project. The object is the tree itself or a node inside it, so it must not be freed
    // separately.
    UiLayoutNode **grown = (UiLayoutNode **)realloc(project->extra_layouts,
                                                    (size_t)(project->extra_layout_count + 1) * sizeof(UiLayoutNode *));
    if (!grown) {
        ui_layout_free(tree);
        return nullptr;
    }
    project->extra_layouts = grown;
    project->extra_layouts[project->extra_layout_count++] = tree;
    return ui_build_widget(project, page, object, 640, 480);
}

UiWidget *ui_import_page(UiProject *project, int32_t page, const char *other_project, const char *root_name)
{
    if (!project || !other_project || !root_name || page < 0 || page >= project->page_count)
        return nullptr;
    // The project name is used twice in the path, so separators and ".." are refused.
    if (strchr(other_project, '/') || strchr(other_project, '\\') || strstr(other_project, ".."))
        return nullptr;
    char path[UI_PATH_MAX];
    int n = snprintf(path, sizeof path, "/projects/%s/%s.mproject", other_project, other_project);
    if (n < 0 || (size_t)n >= sizeof path)
        return nullptr;
    uint64_t size;
    uint8_t *bytes = ui_read_disc(project, path, &size);
    if (!bytes)
        return nullptr;
    UiLayoutNode *tree = ui_layout_parse((const char *)bytes, size, nullptr, 0);
    free(bytes);
    if (!tree)
        return nullptr;
    const UiLayoutNode *root = ui_node_find_named(tree, "RootWindow", root_name);
    char folder[UI_PATH_MAX];
    // This cannot be cut short, because the longer path built above from the same name already
    // fitted.
    snprintf(folder, sizeof folder, "/projects/%s", other_project);
    // The root window's name is also its package's name. The package is added only once the window
    // is found, and before the widget is built so that its assets can be looked up.
    if (!root || !ui_add_package(project, folder, root_name)) {
        ui_layout_free(tree);
        return nullptr;
    }
    return ui_adopt_layout(project, page, tree, root);
}

UiWidget *ui_widget_from_text(UiProject *project, int32_t page, const char *text)
{
    if (!project || !text || page < 0 || page >= project->page_count)
        return nullptr;
    char error[128];
    UiLayoutNode *tree = ui_layout_parse(text, strlen(text), error, sizeof error);
    if (!tree) {
        fprintf(stderr, "native UI: %s\n", error);
        return nullptr;
    }
    // Here the whole parsed tree is the object to build, with no search for a named window.
    return ui_adopt_layout(project, page, tree, tree);
}
