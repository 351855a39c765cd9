/*
 * menu_widget_methods.cpp: the methods of widget objects. None is stored
 * on an object: each read of a method name binds the method's native to
 * the object afresh, so two reads give two bound methods. The table lists
 * the names in the order the read hook checks them, with the widget kinds
 * that have each; the first rows come before the lookup of children by
 * name, the rest with the general properties (no name is both). The
 * natives of this file are the small ones that belong to no other part.
 */
#include "menu/menu_local.h"

#include <stdlib.h>
#include <string.h>

// Turns a method name read on a widget object into a native bound to that object, and holds the
// small natives that need no other home. A lookup starts in menu_widget_method_row, which builds
// the host's cache on first use and gives the first row of the name. That row then goes to
// menu_widget_early_method or menu_widget_method, which walk the rows of the same name until one
// fits the widget's kind and the wanted part of the table. The cache hangs on the MenuHost and
// serves its widgets in common. Names are compared by pointer, so a caller must pass a name
// interned in the same script machine.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* Which widgets have a method. */
enum {
    KINDS_ALL,
    KINDS_PHOTO_MAP,    /* PhotoMapWindow */
    KINDS_ALBUM,        /* SlideShowFace; PhotoRenderFace in the album projects */
    KINDS_PHOTO_RENDER, /* PhotoRenderFace */
    KINDS_INPUT_TEXT,   /* InputTextFace */
    KINDS_TOOLTIP,      /* ToolTipFace */
    KINDS_SCROLL,       /* ScrollWindow */
    KINDS_FLASH,        /* FlashFace */
    KINDS_IMAGE,        /* ImageFace, FrameImageFace */
    KINDS_OPTION_MENU,  /* OptionMenu */
    KINDS_CHIP,         /* ColorChipFace */
    KINDS_CAR_FACE,     /* CarFace */
    KINDS_NOT_FLASH,    /* every kind but FlashFace */
};

/* The user data of a bound native. */
enum { DATA_HOST, DATA_NAME, DATA_NUMBER };

// One row of the table. `kinds` is a KINDS_ value tested by menu_method_fits at each read;
// `data_kind` picks what menu_method_cache hands the native as user data, and `number` counts only
// with DATA_NUMBER.
typedef struct MenuMethod {
    const char *name;
    uint8_t kinds;
    uint8_t data_kind;
    int32_t number;
    AdhocNativeFn native;
} MenuMethod;

// Declared ahead because the table below takes their addresses before their bodies appear.
static int32_t menu_native_tooltip_clear(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
static int32_t menu_native_tooltip_reset(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
static int32_t menu_native_warp(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
static int32_t menu_native_update_geometry(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *,
                                           AdhocValue *);
static int32_t menu_native_text_size(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
static int32_t menu_native_flash(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);
static int32_t menu_native_wrap(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *);

#define NIL menu_native_nil
// The native gets the MenuHost as its user data, so it can cast `data` back to a MenuHost without
// asking the context.
#define ROW(name, kinds, native) {name, kinds, DATA_HOST, 0, native}
// The native gets the interned method name, so one function can serve several rows and tell from
// `data` which was called.
#define NAMED(name, kinds, native) {name, kinds, DATA_NAME, 0, native}
// The number travels in the pointer itself, not behind it, so a native must not dereference
// `data`. Number 0 arrives as a null pointer, which is how menu_native_flash tells `reset` from
// `setFlashPath`.
#define NUMBERED(name, kinds, native, n) {name, kinds, DATA_NUMBER, n, native}

/* The photo, slideshow, model-face, CarFace and colour-chip natives are
 * those of the parts that bring them; until then they answer nil. */
static const MenuMethod g_menu_methods[] = {
    /* before the children */
    NAMED("getAperture", KINDS_PHOTO_MAP, menu_photo_camera_method),
    NAMED("setBaseLen", KINDS_PHOTO_MAP, menu_photo_camera_method),
    NAMED("doFocus", KINDS_PHOTO_MAP, menu_photo_camera_method),
    NAMED("doPlay", KINDS_ALBUM, menu_slideshow_method),
    NAMED("doStop", KINDS_ALBUM, menu_slideshow_method),
    NAMED("setPhotoFile", KINDS_ALBUM, menu_slideshow_method),
    NAMED("allocateImageBuffer", KINDS_ALBUM, menu_slideshow_method),
    NAMED("outUSBStorage", KINDS_ALBUM, menu_slideshow_method),
    NAMED("isRendering", KINDS_PHOTO_RENDER, menu_photo_camera_method),
    ROW("defined", KINDS_ALL, menu_native_defined),
    ROW("setColor", KINDS_ALL, menu_native_set_color),
    /* after the general properties */
    NAMED("putString", KINDS_INPUT_TEXT, menu_native_text_entry),
    NAMED("backspace", KINDS_INPUT_TEXT, menu_native_text_entry),
    NAMED("left", KINDS_INPUT_TEXT, menu_native_text_entry),
    NAMED("right", KINDS_INPUT_TEXT, menu_native_text_entry),
    ROW("attach", KINDS_TOOLTIP, NIL),
    ROW("remove", KINDS_TOOLTIP, menu_native_tooltip_clear),
    ROW("resetToolTip", KINDS_ALL, menu_native_tooltip_reset),
    ROW("warp", KINDS_SCROLL, menu_native_warp),
    ROW("updateGeometry", KINDS_SCROLL, menu_native_update_geometry),
    ROW("isClosed", KINDS_ALL, menu_native_is_closed),
    ROW("getTextSize", KINDS_ALL, menu_native_text_size),
    NUMBERED("setFlashPath", KINDS_FLASH, menu_native_flash, 1),
    NUMBERED("reset", KINDS_FLASH, menu_native_flash, 0),
    NUMBERED("doInitialize", KINDS_FLASH, menu_native_flash, 0),
    ROW("setImagePath", KINDS_IMAGE, menu_native_set_image_path),
    NUMBERED("countChild", KINDS_ALL, menu_native_child_at, 0),
    NUMBERED("getChild", KINDS_ALL, menu_native_child_at, 1),
    ROW("setItemActive", KINDS_ALL, menu_native_set_item_active),
    ROW("setInsensitive", KINDS_OPTION_MENU, menu_native_set_insensitive),
    ROW("applyAppend", KINDS_OPTION_MENU, NIL),
    NUMBERED("Count", KINDS_OPTION_MENU, menu_native_option_items, 0),
    NUMBERED("getItem", KINDS_OPTION_MENU, menu_native_option_items, 1),
    ROW("setIndex", KINDS_ALL, menu_native_set_index),
    NUMBERED("callFocus", KINDS_ALL, menu_native_focus, 0),
    NUMBERED("outFocus", KINDS_ALL, menu_native_focus, 1),
    ROW("getFocusedWidget", KINDS_ALL, menu_native_focused_widget),
    ROW("setFocus", KINDS_ALL, menu_native_set_focus),
    ROW("setData", KINDS_CHIP, menu_native_chip_set_data),
    ROW("setColorIndex", KINDS_CAR_FACE, NIL),
    NUMBERED("syncLoading", KINDS_CAR_FACE, menu_native_sync_loading, 0),
    ROW("clearChildren", KINDS_ALL, menu_native_clear_children),
    ROW("clearWindow", KINDS_ALL, menu_native_clear_window),
    ROW("doCopy", KINDS_ALL, menu_native_widget_copy),
    ROW("getDeepCopy", KINDS_ALL, menu_native_widget_copy),
    ROW("insertChild", KINDS_ALL, menu_native_insert_child),
    ROW("appendChild", KINDS_ALL, menu_native_append_child),
    ROW("interpolateY", KINDS_ALL, menu_native_interpolate_y),
    ROW("movetoLast", KINDS_ALL, menu_native_move_to_last),
    ROW("removeChild", KINDS_ALL, menu_native_remove_child),
    ROW("adjustScale", KINDS_ALL, menu_native_adjust_scale),
    ROW("loadModelOptionMotion", KINDS_ALL, menu_native_load_option_motion),
    ROW("loadModelSet", KINDS_ALL, menu_native_load_model_set),
    ROW("loadModelMotion", KINDS_ALL, menu_native_load_model_motion),
    ROW("setModelSetPath", KINDS_ALL, menu_native_set_model_set_path),
    ROW("abbreviate", KINDS_ALL, menu_native_wrap),
    NUMBERED("setItemTemplate", KINDS_ALL, menu_native_item_list, 0),
    NUMBERED("setItemCount", KINDS_ALL, menu_native_item_list, 1),
    NUMBERED("getItemWidget", KINDS_ALL, menu_native_item_list, 2),
    NUMBERED("getItemVisible", KINDS_ALL, menu_native_item_list, 3),
    NUMBERED("setItemUpdate", KINDS_ALL, menu_native_item_list, 4),
    NUMBERED("setItemWidget", KINDS_ALL, menu_native_item_list, 5),
    NUMBERED("getItemCount", KINDS_ALL, menu_native_item_list, 6),
    NUMBERED("postRedraw", KINDS_ALL, menu_native_item_list, 7),
    ROW("adjustSize", KINDS_ALL, menu_native_adjust_size),
    ROW("doInitialize", KINDS_NOT_FLASH, NIL),
};

/* The rows before this one come before the children. */
enum { MENU_EARLY_METHODS = 11, MENU_METHOD_COUNT = sizeof g_menu_methods / sizeof g_menu_methods[0] };

// Decides whether a widget has the methods of a row. The answer is worked out at each read and not
// cached, as it depends on the widget's kind and, for the album rows, on the host's name.
static int menu_method_fits(const MenuHost *host, const UiWidget *w, int kinds)
{
    switch (kinds) {
    case KINDS_ALL:
        return 1;
    case KINDS_PHOTO_MAP:
        return menu_kind_is(w, "PhotoMapWindow");
    case KINDS_ALBUM:
        // A PhotoRenderFace has the slideshow methods only while the host's name is one of these
        // two; elsewhere the row is passed over and the name stays free for what the reader tries
        // next.
        return menu_kind_is(w, "SlideShowFace") ||
               (menu_kind_is(w, "PhotoRenderFace") && (IS(host->name, "labomode") || IS(host->name, "photo_save")));
    case KINDS_PHOTO_RENDER:
        return menu_kind_is(w, "PhotoRenderFace");
    case KINDS_INPUT_TEXT:
        return menu_kind_is(w, "InputTextFace");
    case KINDS_TOOLTIP:
        return menu_kind_is(w, "ToolTipFace");
    case KINDS_SCROLL:
        return menu_kind_is(w, "ScrollWindow");
    case KINDS_FLASH:
        return menu_kind_is(w, "FlashFace");
    case KINDS_IMAGE:
        return menu_kind_is(w, "ImageFace") || menu_kind_is(w, "FrameImageFace");
    case KINDS_OPTION_MENU:
        return menu_kind_is(w, "OptionMenu");
    case KINDS_CHIP:
        return menu_kind_is(w, "ColorChipFace");
    case KINDS_CAR_FACE:
        return menu_kind_is(w, "CarFace");
    case KINDS_NOT_FLASH:
        return !menu_kind_is(w, "FlashFace");
    // A value with no case fits no widget, so a new KINDS_ entry hides its rows until a case is
    // added here.
    default:
        return 0;
    }
}

/* Per host: the names as the script machine interns them, found by
 * pointer in a small hash table (member names reach the read hook
 * interned), and one native per row, kept alive by a pinned array, so
 * that a read only binds a fresh method to the object. */
enum { MENU_METHOD_SLOTS = 256 }; /* a power of two, over twice the rows */

// The arrays `names`, `natives` and `next` run parallel to g_menu_methods: index i is the same row
// in each. Only `slots` is indexed by hash.
struct MenuMethodCache {
    const char *names[MENU_METHOD_COUNT];
    // These values sit in plain malloc memory; it is the pinned array made in menu_method_cache
    // that holds on to the natives.
    AdhocValue natives[MENU_METHOD_COUNT];
    int16_t slots[MENU_METHOD_SLOTS];   /* first row of a name, -1 for none */
    // Links rows that share a name but serve different kinds. `doInitialize` has two: row 24 for
    // FlashFace, whose `next` is row 65 for the other kinds.
    int16_t next[MENU_METHOD_COUNT];    /* the next row of the same name, -1 */
};

// Hashes the pointer, not the characters. The shift drops the three low address bits, and the
// modulus by 256 keeps the low byte of the product. An address of 0x1008 gives 0x201 after the
// shift, and its low byte 1 times the constant's low byte 177 gives slot 177. Names 2048 bytes
// apart share a slot and are told apart by probing.
static uint32_t menu_method_slot(const char *name)
{
    return (uint32_t)(((uintptr_t)name >> 3) * 2654435761u) % MENU_METHOD_SLOTS;
}

// Enters one row. Rows must be added in ascending order, since a later row of a known name goes to
// the end of its chain and so is tried after the earlier ones.
static void menu_method_index(MenuMethodCache *cache, int16_t row)
{
    uint32_t slot = menu_method_slot(cache->names[row]);
    // Linear probing stops at the name's own slot or at the first empty one. With 66 rows in 256
    // slots an empty one is there to be found.
    while (cache->slots[slot] >= 0 && cache->names[cache->slots[slot]] != cache->names[row])
        slot = (slot + 1) % MENU_METHOD_SLOTS;
    // The link has to be ended before the row joins a chain, because the cache memory comes from
    // malloc and starts with arbitrary values.
    cache->next[row] = -1;
    if (cache->slots[slot] < 0) {
        cache->slots[slot] = row;
        return;
    }
    // The name is already known: the slot keeps pointing at its first row, and the new one is hung
    // behind the last.
    int16_t last = cache->slots[slot];
    while (cache->next[last] >= 0)
        last = cache->next[last];
    cache->next[last] = row;
}

// Gives the host's cache, building it on the first call. If memory runs out it returns null and
// leaves the host without one, so the next call tries again.
static MenuMethodCache *menu_method_cache(MenuHost *host)
{
    if (host->method_cache)
        return host->method_cache;
    MenuMethodCache *cache = (MenuMethodCache *)malloc(sizeof *cache);
    if (!cache)
        return nullptr;
    // -1 marks an empty slot; 0 would not do, as it is a valid row.
    for (int16_t &slot : cache->slots)
        slot = -1;
    // The array is pinned while still empty, so each native pushed into it below is held from then
    // on.
    AdhocObject *keep = adhoc_new_array(host->vm);
    AdhocValue keep_value;
    adhoc_make_object_value(&keep_value, keep);
    adhoc_pin(host->vm, &keep_value);
    for (int16_t i = 0; i < MENU_METHOD_COUNT; i++) {
        const MenuMethod *m = &g_menu_methods[i];
        // Interning makes this pointer equal to the one a script's member name has, which the
        // pointer comparisons in the probing rely on.
        cache->names[i] = adhoc_intern(host->vm, m->name);
        void *data = m->data_kind == DATA_NAME     ? (void *)cache->names[i]
                     : m->data_kind == DATA_NUMBER ? (void *)(intptr_t)m->number
                                                   : (void *)host;
        // Made once per row and host; the object is not known yet, and menu_bind_method joins the
        // two at the read.
        adhoc_make_native(&cache->natives[i], host->vm, cache->names[i], m->native, data);
        adhoc_array_push(host->vm, keep, &cache->natives[i]);
        menu_method_index(cache, i);
    }
    // Set only when every row is in, so a cache found on the host is complete.
    host->method_cache = cache;
    return cache;
}

/* The first row of the name, or -1. */
static int32_t menu_method_row(MenuMethodCache *cache, const char *name)
{
    // The loop has no end condition of its own: it stops at the name or at an empty slot, and
    // relies on the table never filling up. It must probe in the same order as menu_method_index,
    // or rows stored after a collision would be missed.
    for (uint32_t slot = menu_method_slot(name);; slot = (slot + 1) % MENU_METHOD_SLOTS) {
        int16_t row = cache->slots[slot];
        if (row < 0 || cache->names[row] == name)
            return row;
    }
}

// To be called before the two binding functions, since it is what creates the cache they read. -1
// means that no widget kind has a method of this name, or that the cache could not be made, and
// may be passed on to them as it is.
int32_t menu_widget_method_row(MenuHost *host, const char *name)
{
    MenuMethodCache *cache = menu_method_cache(host);
    return cache ? menu_method_row(cache, name) : -1;
}

/* The first row from `row` on, of the same name, inside [first, end) that
 * the widget's kind has, bound to the object. */
static int menu_bind_method(MenuHost *host, AdhocObject *object, UiWidget *w, int32_t row, int32_t first,
                            int32_t end, AdhocValue *out)
{
    // Read straight from the host and not built here: a row of 0 or more can only have come from
    // an existing cache.
    MenuMethodCache *cache = host->method_cache;
    for (; cache && row >= 0; row = cache->next[row]) {
        // A row outside the range or of another kind does not end the search. For a plain window
        // `doInitialize` starts at row 24, fails the FlashFace test and goes on to row 65, which
        // fits.
        if (row < first || row >= end || !menu_method_fits(host, w, g_menu_methods[row].kinds))
            continue;
        adhoc_bind_method(out, host->vm, object, &cache->natives[row]);
        return 1;
    }
    return 0;
}

// Covers rows 0 to 10, `getAperture` to `setColor`. The bound is the constant 11, kept by hand, so
// a row added to or taken from the first part of the table must change it too. Answers 0 and
// leaves `out` alone when nothing fits.
int menu_widget_early_method(MenuHost *host, AdhocObject *object, UiWidget *widget, int32_t row, AdhocValue *out)
{
    return menu_bind_method(host, object, widget, row, 0, MENU_EARLY_METHODS, out);
}

// Covers the rows from 11 to the end. An early row passed in here is skipped by the range test, so
// the same row number can be given to both functions.
int menu_widget_method(MenuHost *host, AdhocObject *object, UiWidget *widget, int32_t row, AdhocValue *out)
{
    return menu_bind_method(host, object, widget, row, MENU_EARLY_METHODS, MENU_METHOD_COUNT, out);
}

/* ------------------------------------------------------------------ */
/* Small natives                                                        */

static int32_t menu_native_tooltip_clear(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                         AdhocValue *argv, AdhocValue *out)
{
    // A null text is also what writing nil to the `value` of a ToolTipFace passes.
    ui_set_tooltip_text(menu_self_widget(self), nullptr);
    adhoc_make_nil(out);
    return 0;
}

static int32_t menu_native_tooltip_reset(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                         AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    // The page number indexes page_focus below, so a widget whose page is negative or past the
    // count is left alone and the script still gets nil.
    if (!w || w->page < 0 || w->page >= host->page_count)
        return 0;
    // The tooltip shown is that of the page's focused widget, which need not be the widget the
    // method was called on.
    menu_show_tooltip(host, w->page, host->page_focus[w->page]);
    ui_reset_tooltips(w);
    return 0;
}

static int32_t menu_native_warp(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    // The argument is the widget to bring into view; the ScrollWindow itself is not consulted. An
    // argument that is not a widget object does nothing.
    UiWidget *target = argc > 0 ? menu_widget_of(&argv[0]) : nullptr;
    if (target)
        menu_scroll_into_view(target, 1);
    adhoc_make_nil(out);
    return 0;
}

/* The scrolled area takes the size of what it shows. */
static int32_t menu_native_update_geometry(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                           AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    // The scrolled content is looked up by fixed names, `clip` and then `space` inside it. A
    // window without them is left unchanged.
    UiWidget *space = ui_find_child(ui_find_child(menu_self_widget(self), "clip"), "space");
    adhoc_make_nil(out);
    if (!space)
        return 0;
    UiWidget *info = ui_find_child(space, "Info"), *label = ui_find_child(info, "label");
    if (menu_project_module_is(host, "LicenseProject") && label) {
        double info_geometry[4] = {0, 0, 0, 0}, label_geometry[4] = {0, 0, 0, 0};
        ui_node_numbers(info->node, "geometry", info_geometry, 4);
        ui_node_numbers(label->node, "geometry", label_geometry, 4);
        // Keeps the label's share of the Info height as laid out in the project data. With
        // laid-out heights of 200 for Info and 150 for the label, an Info now 400 high gives a
        // label of 300. A laid-out Info height of 0 is passed over, as it is the divisor.
        if (info_geometry[3] != 0)
            label->h = menu_number_to_float(info->h * label_geometry[3] / info_geometry[3]);
    }
    // The size reaches from the origin of `space` to the furthest right and bottom edges of its
    // visible direct children. Children at x 0 with width 300 and at x 100 with width 250 give
    // 350.
    float w = 0, h = 0;
    for (int32_t i = 0; i < space->child_count; i++) {
        const UiWidget *c = space->children[i];
        if (!c->visible)
            continue;
        if (c->x + c->w > w)
            w = c->x + c->w;
        if (c->y + c->h > h)
            h = c->y + c->h;
    }
    // With nothing visible, or nothing reaching past the origin, the old size stays instead of
    // collapsing to 0. Width and height are judged separately.
    if (w > 0)
        space->w = w;
    if (h > 0)
        space->h = h;
    return 0;
}

static int32_t menu_native_text_size(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    UiWidget *w = menu_self_widget(self);
    // A missing widget still answers an array of two floats, both 0, so the script can index the
    // result.
    float size[2] = {0, 0};
    if (w) {
        // Lines are broken to the widget's current width before measuring, so that the size is
        // that of the broken text.
        if (menu_project_module_is(host, "LicenseProject") && ui_node_number(w->node, "multiline", 0) != 0)
            ui_break_text_lines(host->ui, w, w->w);
        ui_measure_text_face(host->ui, w, size);
    }
    AdhocObject *array = adhoc_new_array(ctx);
    for (float v : size) {
        AdhocValue item;
        adhoc_make_float(&item, v);
        adhoc_array_push(ctx, array, &item);
    }
    adhoc_make_object_value(out, array);
    return 0;
}

/* user data 1 `setFlashPath` (path), 0 `reset` and `doInitialize`: the
 * playback starts again */
static int32_t menu_native_flash(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    UiWidget *w = menu_self_widget(self);
    adhoc_make_nil(out);
    if (!w)
        return 0;
    // Non-zero only for `setFlashPath`, which insists on exactly one string argument.
    if (data) {
        const char *path = argc == 1 ? adhoc_string_chars(&argv[0]) : nullptr;
        if (!path)
            return adhoc_error(ctx, "setFlashPath requires a path");
        size_t n = strlen(path) + 1;
        // The widget needs a copy of its own, which it later frees. It is made before the old path
        // goes, so an error leaves both the path and the playback time as they were.
        char *copy = (char *)malloc(n);
        if (!copy)
            return adhoc_error(ctx, "out of memory");
        memcpy(copy, path, n);
        free(w->flash_path);
        w->flash_path = copy;
    }
    w->flash_time = 0;
    return 0;
}

// Breaks the text to the widget's width and tells the script whether a broken form is in place.
static int32_t menu_native_wrap(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    UiWidget *w = menu_self_widget(self);
    int wrapped = 0;
    if (w) {
        ui_break_text_lines(host->ui, w, w->w);
        // The stored lines count only if they were made from the text the widget shows now; lines
        // left from an earlier text answer false.
        wrapped = w->wrapped_text && w->wrap_source && IS(w->wrap_source, ui_widget_text(host->ui, w));
    }
    adhoc_make_bool(out, wrapped);
    return 0;
}
