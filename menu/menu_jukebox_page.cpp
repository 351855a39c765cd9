/*
 * menu_jukebox_page.cpp: the jukebox page "MusicRoot" of the slide
 * project while the custom music library is in use. Its two extra lists
 * "Menu" and "Replay" (PlayList3/4 with Append3/4) are clones of the
 * page's own second list, made once and kept for the life of the
 * project; later page starts only show or hide them and bind their
 * natives. The page's "set_mode_icons" and "mselect_callback" are
 * wrapped so that the extra buttons follow the page's modes.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Each value serves both as the index into the page's music_list and as the mode number passed to
// set_mode. The page's own lists take 0 to 2, so menu_fill_jukebox_lists has to push these two in
// this order.
enum { JUKEBOX_MENU_LIST = 3, JUKEBOX_REPLAY_LIST = 4 };

// Used both as the label on the list and as the name put into the tooltips; index 0 is list 3 and
// index 1 is list 4.
static const char *const LIST_NAMES[2] = {"Menu", "Replay"};

/* ------------------------------------------------------------------ */
/* Making the extra lists                                               */

static void fill_rect(AssetTexture *t, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, const uint8_t *c)
{
    // Both bounds are inclusive: 17 to 21 by 21 to 24 fills five columns and four rows. Nothing is
    // clipped, so the caller must have checked the image size. Rows are used_width pixels apart,
    // at four bytes a pixel.
    for (uint32_t y = y0; y <= y1; y++)
        for (uint32_t x = x0; x <= x1; x++)
            memcpy(t->pixels + ((size_t)y * t->used_width + x) * 4, c, 4);
}

/* The slideshow list's icon with a 2 x 2 block glyph in place of its
 * own mark, registered as a project image of the new name. */
int menu_make_list_icon(MenuHost *host, int32_t page, const char *source, const char *name)
{
    // Gives 1 when the image was registered, and 0 when the source cannot be read, cannot be
    // decoded or is too small to draw on.
    uint64_t size = 0;
    uint8_t *bytes = ui_read_asset(host->ui, page, source, &size);
    if (!bytes)
        return 0;
    AssetTexture *textures = nullptr;
    int count = asset_decode_tex1(bytes, size, &textures);
    free(bytes);
    if (count < 1)
        return 0;
    AssetTexture *t = &textures[0];
    int made = 0;
    // The drawing below reaches column 29 and row 30, so the smallest image accepted is 30 by 31.
    if (t->used_width > 29 && t->used_height > 30) {
        uint8_t a[4], b[4];
        // The two colours are sampled from the icon itself, a at column 15, row 22 and b at column
        // 12, row 28. That way the same code serves both the plain and the "_over" picture.
        memcpy(a, t->pixels + ((size_t)22 * t->used_width + 15) * 4, 4);
        memcpy(b, t->pixels + ((size_t)28 * t->used_width + 12) * 4, 4);
        // The plate in colour b must come first, as it covers the whole glyph area. The four
        // blocks of colour a then go on top, leaving columns 22 and 23 and rows 25 and 26 as the
        // gap between them.
        fill_rect(t, 16, 29, 20, 30, b);
        fill_rect(t, 17, 21, 21, 24, a);
        fill_rect(t, 24, 28, 21, 24, a);
        fill_rect(t, 17, 21, 27, 29, a);
        fill_rect(t, 24, 28, 27, 29, a);
        ui_set_image_pixels(host->ui, name, (int32_t)t->used_width, (int32_t)t->used_height, t->pixels);
        made = 1;
    }
    // The textures are released on both paths, also when the image was too small.
    asset_free_textures(textures, count);
    return made;
}

// Walks the whole subtree. A widget whose current path contains "_over" gets the second image and
// the others get the first, so the old paths decide which role each one plays. A widget without an
// image stays without one.
void menu_set_button_images(UiWidget *widget, const char *image, const char *over)
{
    if (!widget)
        return;
    if (widget->image_path)
        ui_set_image_path(widget, strstr(widget->image_path, "_over") ? over : image);
    for (int32_t i = 0; i < widget->child_count; i++)
        menu_set_button_images(widget->children[i], image, over);
}

static void jukebox_add_lists(MenuHost *host, UiWidget *root)
{
    UiWidget *list2 = ui_find_child(root, "PlayList2"), *append2 = ui_find_child(root, "Append2");
    // PlayList3 under the root is the mark that the work is done, so a later page start does not
    // clone again. A page that lacks either of the two widgets to copy is left alone.
    if (!list2 || !append2 || ui_find_child(root, "PlayList3"))
        return;
    ui_add_package(host->ui, "/projects/labomode", "SaveReplayRoot");
    ui_add_package(host->ui, "/projects/labomode", "Template");
    ui_add_package(host->ui, "/projects/vxmode", "HomeRoot");
    // The results are not looked at: if an icon cannot be made, the lists are added all the same.
    menu_make_list_icon(host, root->page, "image/labo/to_list_slide_bgm.png", "kivo/jukebox/to_list_menu.png");
    menu_make_list_icon(host, root->page, "image/labo/to_list_slide__bgm_over.png",
                        "kivo/jukebox/to_list_menu_over.png");
    static const char *const list_names[2] = {"PlayList3", "PlayList4"};
    static const char *const append_names[2] = {"Append3", "Append4"};
    static const char *const backgrounds[2] = {"image/vxmode/home/option.png", "image/labo/folder_replay.png"};
    static const char *const images[2][2] = {
        {"kivo/jukebox/to_list_menu.png", "kivo/jukebox/to_list_menu_over.png"},
        {"image/labo/to_list_mov.png", "image/labo/to_list_mov_over.png"},
    };
    for (int j = 0; j < 2; j++) {
        UiWidget *list = ui_clone_widget(host->ui, list2);
        UiWidget *append = ui_clone_widget(host->ui, append2);
        if (!list || !append)
            return;
        // The names are string literals and so outlive the widgets, which stay on the page.
        list->name = list_names[j];
        append->name = append_names[j];
        // The first pair lands at y = 271 and 233, the second at 339 and 275. The 68 between the
        // lists is the same spacing that menu_setup_jukebox_page gives PlayList1 and PlayList2.
        list->y = 271.0f + 68.0f * (float)j;
        append->y = 233.0f + 42.0f * (float)j;
        UiWidget *bg = ui_find_child(list, "bg");
        if (bg) {
            ui_set_image_path(bg, backgrounds[j]);
            if (j == 0) {
                // Gives the background of the first list a width to height ratio of 94 to 88 while
                // keeping its centre. With h = 88 and w = 80 the new width is 94 and x moves left
                // by 7. The shift needs the old width, so bg->w is written last.
                float w = bg->h * 94.0f / 88.0f;
                bg->x -= (w - bg->w) / 2.0f;
                bg->w = w;
            }
        }
        UiWidget *label = ui_find_child(list, "label");
        if (label) {
            ui_set_widget_text(label, LIST_NAMES[j]);
            // The clone owns its key, so it is freed before being cleared. Without a key the label
            // no longer refers to the caption of the list it was copied from.
            free(label->key);
            label->key = nullptr;
        }
        menu_set_button_images(append, images[j][0], images[j][1]);
        ui_append_child(root, list);
        ui_append_child(root, append);
        // The script objects are built last, when the names, images and places in the tree are
        // settled.
        menu_build_widget_objects(host, list);
        menu_build_widget_objects(host, append);
    }
}

/* ------------------------------------------------------------------ */
/* The page natives                                                     */

static UiWidget *jukebox_root(MenuHost *host)
{
    // Turns the stored page object back into its widget, and gives null as long as no page has
    // been set up.
    AdhocValue v;
    adhoc_make_object_value(&v, host->jukebox_page_object);
    return host->jukebox_page_object ? menu_widget_of(&v) : nullptr;
}

/* 3 for PlayList3/Append3, 4 for PlayList4/Append4, 3 when none matches. */
static int32_t jukebox_list_of(MenuHost *host, AdhocObject *self)
{
    // The match is by widget identity under the current root, not by name. An unknown widget or a
    // missing root therefore also ends up as list 3.
    UiWidget *widget = menu_self_widget(self), *root = jukebox_root(host);
    if (widget && root && (widget == ui_find_child(root, "PlayList4") || widget == ui_find_child(root, "Append4")))
        return JUKEBOX_REPLAY_LIST;
    return JUKEBOX_MENU_LIST;
}

// The callers treat a negative result as an error to pass on and 1 as a call that left a value in
// out. The page object is set by menu_setup_jukebox_page before any of these natives is bound.
static int32_t jukebox_call_page(MenuHost *host, const char *name, int32_t argc, const AdhocValue *argv,
                                 AdhocValue *out)
{
    return menu_call_member(host, host->jukebox_page_object, "MusicRoot", name, argc, argv, out);
}

static int32_t jukebox_list_activate(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    // set_mode is given two arguments even when the event brought none; nil then stands in for the
    // first.
    AdhocValue args[2];
    if (argc >= 1)
        args[0] = argv[0];
    else
        adhoc_make_nil(&args[0]);
    adhoc_make_int(&args[1], jukebox_list_of(host, self));
    int called = jukebox_call_page(host, "set_mode", 2, args, out);
    if (called < 0)
        return -1;
    // When set_mode was not called, out is set to 1. As onActivate, a non-zero number stops the
    // bubbling in menu_bubble_action, so the input counts as handled. Otherwise the page's own
    // answer is passed on.
    if (called == 0)
        adhoc_make_int(out, 1);
    return 0;
}

static int32_t jukebox_append_activate(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                       AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    AdhocValue active, arg, ignored;
    // The "active" member is the one jukebox_mselect sets. A button that has no such member yet is
    // treated as inactive.
    int is_active = self && adhoc_get_member(ctx, self, "active", &active) && adhoc_is_true(&active);
    adhoc_make_string(&arg, ctx, is_active ? "ok" : "disable");
    // The sound is played in both cases, so an inactive button still answers the press.
    if (jukebox_call_page(host, "seplay", 1, &arg, &ignored) < 0)
        return -1;
    if (is_active) {
        AdhocValue list;
        // The list box is reached through the page's "List" object. If either link is missing the
        // append is skipped without an error, and the press still counts as handled.
        AdhocObject *list_object = adhoc_get_member(ctx, host->jukebox_page_object, "List", &list)
                                       ? adhoc_as_object(&list, ADHOC_KIND_OBJECT)
                                       : nullptr;
        AdhocValue box;
        AdhocObject *list_box = list_object && adhoc_get_member(ctx, list_object, "list_box", &box)
                                    ? adhoc_as_object(&box, ADHOC_KIND_OBJECT)
                                    : nullptr;
        adhoc_make_int(&arg, jukebox_list_of(host, self));
        if (list_box && menu_call_member(host, list_box, "list_box", "append_playlist", 1, &arg, &ignored) < 0)
            return -1;
    }
    // A non-zero number, which ends the bubbling of the activate event.
    adhoc_make_int(out, 2);
    return 0;
}

/* The tooltip of an extra button: the game's text for its racing list
 * with "Racing" replaced by the list's name. */
static void jukebox_tooltip(MenuHost *host, const char *key, int32_t list, char *text, size_t size)
{
    // The comparison gives 0 or 1 and picks "Menu" or "Replay".
    const char *name = LIST_NAMES[list == JUKEBOX_REPLAY_LIST];
    UiWidget *root = jukebox_root(host);
    const char *translated = ui_translate(host->ui, root ? root->page : -1, nullptr, key);
    const char *racing = translated ? strstr(translated, "Racing") : nullptr;
    // The text is put together from the part before the word, the list's name and the rest after
    // its six letters. For list 4, "Add to Racing." becomes "Add to Replay.", with seven
    // characters taken from the front. A missing translation, or one without the word, gives
    // "Replay playlist". Text beyond size is cut off.
    if (racing)
        snprintf(text, size, "%.*s%s%s", (int)(racing - translated), translated, name, racing + 6);
    else
        snprintf(text, size, "%s playlist", name);
}

static int32_t jukebox_set_tooltip(MenuHost *host, AdhocContext *ctx, const char *text, AdhocValue *out)
{
    AdhocValue arg;
    adhoc_make_string(&arg, ctx, text);
    // What set_tooltip returns is dropped, and the focus event answers nil.
    AdhocValue ignored;
    if (jukebox_call_page(host, "set_tooltip", 1, &arg, &ignored) < 0)
        return -1;
    adhoc_make_nil(out);
    return 0;
}

static int32_t jukebox_append_focus(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    char text[160];
    jukebox_tooltip(host, "TOOLTIP|Append1", jukebox_list_of(host, self), text, sizeof text);
    return jukebox_set_tooltip(host, ctx, text, out);
}

static int32_t jukebox_list_focus(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    int32_t list = jukebox_list_of(host, self);
    // text is 16 bytes longer than base, which leaves room for a count: 159 characters plus at
    // most 11 for an int and the final zero make 171.
    char base[160], text[176];
    jukebox_tooltip(host, "TOOLTIP|FolderRace", list, base, sizeof base);
    int32_t count = 0;
    AdhocValue v;
    AdhocObject *music_list = adhoc_get_member(ctx, host->jukebox_page_object, "music_list", &v)
                                  ? adhoc_as_object(&v, ADHOC_KIND_ARRAY)
                                  : nullptr;
    // The length is tested before indexing, because the page starts out with three lists. Until
    // menu_fill_jukebox_lists has added the others, list 3 fails the test 3 > 3 and the count
    // shown is 0.
    if (music_list && adhoc_array_length(music_list) > list) {
        adhoc_array_get(&v, music_list, list);
        AdhocObject *chosen = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        count = chosen ? adhoc_array_length(chosen) : 0;
    }
    snprintf(text, sizeof text, "%s%d", base, count);
    return jukebox_set_tooltip(host, ctx, text, out);
}

// A null child means the named widget itself. A widget or child that is not found is skipped
// silently.
static void jukebox_show(UiWidget *root, const char *name, const char *child, int visible)
{
    UiWidget *w = ui_find_child(root, name);
    if (w && child)
        w = ui_find_child(w, child);
    if (w)
        w->visible = visible;
}

static int32_t jukebox_set_mode_icons(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    UiWidget *root = jukebox_root(host);
    AdhocValue mode;
    // If get_mode gives no value, the mode counts as 0.
    int32_t c = jukebox_call_page(host, "get_mode", 0, nullptr, &mode) == 1 ? menu_value_to_int(&mode) : 0;
    adhoc_make_nil(out);
    // Modes 3 and 4 belong to the extra lists. For them the icons are set by this table and the
    // page's saved method is not called; for modes up to 2 that method does the work with the
    // original arguments.
    if (c > 2) {
        static const struct {
            const char *name, *child;
            int visible;
        } rows[] = {
            {"Append1", nullptr, 0},  {"Append2", nullptr, 0},      {"Trash", nullptr, 1},
            {"Library", "cursor", 0}, {"PlayList1", "cursor", 0},   {"PlayList2", "cursor", 0},
            {"VisualEffect", nullptr, 1}, {"VisualEffect_library", nullptr, 0}, {"Dot0", nullptr, 1},
        };
        for (const auto &row : rows)
            jukebox_show(root, row.name, row.child, row.visible);
        jukebox_show(root, "PlayList1", "to_race_arrow", 0);
        jukebox_show(root, "PlayList2", "to_race_arrow", 0);
    } else {
        AdhocValue ignored;
        if (jukebox_call_page(host, "_set_mode_icons_kz7", argc, argv, &ignored) < 0)
            return -1;
    }
    // These run after either branch, so they have the last word on the widgets they name. Mode 0
    // shows the append buttons and the arrows. In mode 4, for example, both append buttons and
    // both arrows are hidden, Dot1 is visible and the cursor stands on PlayList4 alone.
    jukebox_show(root, "Dot1", nullptr, c != 0);
    jukebox_show(root, "Append3", nullptr, c == 0);
    jukebox_show(root, "Append4", nullptr, c == 0);
    jukebox_show(root, "PlayList3", "cursor", c == 3);
    jukebox_show(root, "PlayList4", "cursor", c == 4);
    jukebox_show(root, "PlayList3", "to_race_arrow", c == 0);
    jukebox_show(root, "PlayList4", "to_race_arrow", c == 0);
    return 0;
}

static int32_t jukebox_mselect(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    // Nil is the answer kept if the saved method leaves out unset; otherwise the method's own
    // result goes back to the caller.
    adhoc_make_nil(out);
    if (jukebox_call_page(host, "_mselect_callback_kz7", argc, argv, out) < 0)
        return -1;
    AdhocValue on;
    // The first argument switches both extra append buttons on or off, and a missing one counts as
    // off. "active" is what jukebox_append_activate later reads, and "can_focus" is set along with
    // it.
    adhoc_make_bool(&on, argc >= 1 && adhoc_is_true(&argv[0]));
    UiWidget *root = jukebox_root(host);
    static const char *const appends[2] = {"Append3", "Append4"};
    for (const char *name : appends) {
        UiWidget *w = ui_find_child(root, name);
        if (!w)
            continue;
        AdhocObject *object = menu_widget_object(host, w);
        adhoc_set_member(ctx, object, "active", &on);
        adhoc_set_member(ctx, object, "can_focus", &on);
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* Page start                                                           */

/* The page's own method kept under a second name, then replaced by the
 * native with extras, or given back without. */
static void jukebox_wrap(MenuHost *host, AdhocObject *page, const char *name, const char *saved, AdhocNativeFn fn)
{
    AdhocValue v;
    // The saved copy is made once. On a later page start the name may already hold the native;
    // saving that would make the native call itself without end.
    if (!adhoc_get_own_member(host->vm, page, saved, &v) && adhoc_get_own_member(host->vm, page, name, &v))
        adhoc_set_member(host->vm, page, saved, &v);
    // With the extras off, the saved method goes back under its own name. If nothing was ever
    // saved, the page is left as it is.
    if (host->jukebox_extras)
        menu_store_native(host->vm, page, name, fn, host);
    else if (adhoc_get_own_member(host->vm, page, saved, &v))
        adhoc_set_member(host->vm, page, name, &v);
}

void menu_setup_jukebox_page(MenuHost *host, UiWidget *root)
{
    if (!host || !root)
        return;
    if (host->jukebox_extras)
        jukebox_add_lists(host, root);
    // Without the extra lists there is nothing to show, hide or restore, so a page that never had
    // them is not touched.
    if (!ui_find_child(root, "PlayList3"))
        return;
    AdhocObject *page = menu_widget_object(host, root);
    // Stored before any native is bound, as they all reach the page through this field.
    host->jukebox_page_object = page;
    static const char *const moved[3] = {"PlayList1", "PlayList2", "VisualEffect_library"};
    // With the extras on, the lists sit at 135, 203, 271 and 339, a step of 68, the last two set
    // when the clones were made. With them off, the page's widgets go back to the plain positions.
    static const float plain_y[3] = {147, 227, 273}, extras_y[3] = {135, 203, 317};
    for (int i = 0; i < 3; i++) {
        UiWidget *w = ui_find_child(root, moved[i]);
        if (w)
            w->y = host->jukebox_extras ? extras_y[i] : plain_y[i];
    }
    static const char *const extras[4] = {"PlayList3", "Append3", "PlayList4", "Append4"};
    for (int i = 0; i < 4; i++) {
        UiWidget *w = ui_find_child(root, extras[i]);
        if (!w)
            continue;
        // Hiding is enough to turn the extras off: the clones stay in the tree for the next start,
        // and binding is skipped.
        w->visible = host->jukebox_extras;
        if (!host->jukebox_extras)
            continue;
        // The names alternate, so even indexes are lists and odd ones append buttons.
        int is_list = i % 2 == 0;
        menu_bind_native(host, w, "onActivate", is_list ? jukebox_list_activate : jukebox_append_activate, host);
        menu_bind_native(host, w, "onFocusEnter", is_list ? jukebox_list_focus : jukebox_append_focus, host);
    }
    jukebox_show(root, "Dot1", nullptr, 1);
    jukebox_wrap(host, page, "set_mode_icons", "_set_mode_icons_kz7", jukebox_set_mode_icons);
    jukebox_wrap(host, page, "mselect_callback", "_mselect_callback_kz7", jukebox_mselect);
}

static AdhocObject *jukebox_array_member(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    // A null object, a missing member and a member that is not an array all give null.
    return object && adhoc_get_member(host->vm, object, name, &v) ? adhoc_as_object(&v, ADHOC_KIND_ARRAY) : nullptr;
}

void menu_fill_jukebox_lists(MenuHost *host, UiWidget *root)
{
    // The page object comes from menu_setup_jukebox_page, so that has to run first.
    if (!host || !host->jukebox_extras || !host->jukebox_page_object)
        return;
    AdhocContext *vm = host->vm;
    AdhocObject *page = host->jukebox_page_object;
    AdhocObject *music_list = jukebox_array_member(host, page, "music_list");
    AdhocObject *music_map = jukebox_array_member(host, page, "music_map");
    // Requiring exactly three lists makes a repeated call harmless: after the first there are
    // five, and nothing is pushed again until the page has built its array anew.
    if (!music_list || adhoc_array_length(music_list) != 3 || !music_map || adhoc_array_length(music_map) < 1)
        return;
    AdhocValue first;
    adhoc_array_get(&first, music_map, 0);
    AdhocObject *map0 = adhoc_as_object(&first, ADHOC_KIND_ARRAY);
    if (!map0)
        return;
    // The new rows of music_map are made as wide as its first row and filled with zeros. If that
    // row has 40 entries, each of the two new rows gets 40 zeros.
    int32_t width = adhoc_array_length(map0);
    // The two passes give music_list its entries 3 and 4, matching the list numbers used
    // everywhere else in the file.
    for (int k = 0; k < 2; k++) {
        AdhocValue v;
        adhoc_make_object_value(&v, adhoc_new_array(vm));
        adhoc_array_push(vm, music_list, &v);
        AdhocObject *zeros = adhoc_new_array(vm);
        AdhocValue zero;
        adhoc_make_int(&zero, 0);
        for (int32_t i = 0; i < width; i++)
            adhoc_array_push(vm, zeros, &zero);
        adhoc_make_object_value(&v, zeros);
        adhoc_array_push(vm, music_map, &v);
    }
    const struct {
        int32_t list;
        const uint16_t *numbers;
        int32_t count;
    } lists[2] = {{JUKEBOX_MENU_LIST, host->menu_list, host->menu_list_count},
                  {JUKEBOX_REPLAY_LIST, host->replay_list, host->replay_list_count}};
    // The entries go in through the page's own append_music_list, after the empty lists exist for
    // it to fill. The first error stops both loops, so whatever was added before it stays.
    for (const auto &l : lists)
        for (int32_t i = 0; i < l.count; i++) {
            AdhocValue args[2], ignored;
            adhoc_make_int(&args[0], l.list);
            adhoc_make_int(&args[1], l.numbers[i]);
            if (jukebox_call_page(host, "append_music_list", 2, args, &ignored) < 0)
                return;
        }
}
