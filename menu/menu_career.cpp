/*
 * menu_career.cpp: the career on a host's game object. Each host works
 * on its own copy of the save game tree; this file refreshes that copy,
 * gives it the natives the career scripts expect (menu stack, dirty
 * marks, the championship's suspension), answers the main loop's reads
 * of its members, and moves a quick-race host's game state into the
 * fresh arcade host that replaces it.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

// Nearly every function here starts from the host's game object and reads or writes its members
// through the VM; a missing object turns the step into a no-op, a fallback value or -1.
// menu_bind_career_natives first pushes the save into that object and only then looks up its
// members and binds natives on them, with the set chosen by the host's project module. Scripts and
// the main loop reach the menu stack through the same operation call, so both see one stack.
// menu_take_over_game replaces the tree from a snapshot, then copies the stack, and finally asks
// menu_arcade_return_page which page to show.
enum {
    CAREER_MENU_STACK_SIZE = 584,
    // The exact length context_kz7 must have; any other length is an error.
    CAREER_CONTEXT_SIZE = 136,
    // Byte offset inside that context, so it has to stay below CAREER_CONTEXT_SIZE.
    CAREER_CONTEXT_SUSPENDED = 32,
    // Counts the terminating zero: at most 255 characters of a menu text are used.
    CAREER_MENU_TEXT_MAX = 256,
};

// Looks only at the object's own members and gives null for a null object, a missing member or a
// value of another kind. A result can therefore be passed in again as the object, which is how
// nested lookups such as CarRoot then CarFace are written.
static AdhocObject *career_member_object(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    if (!object || !adhoc_get_own_member(host->vm, object, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
}

/* ------------------------------------------------------------------ */
/* Natives of every host's game object                                  */

int32_t menu_native_menu_stack(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    // The user data is an index into this list and not a pointer, so the order here must match the
    // numbers given at binding. That is also why the host is taken from the context.
    static const char *const operations[] = {"menuPush", "menuRef", "menuPop", "menuClearStack"};
    intptr_t which = (intptr_t)data;
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *game = menu_game_object(host);
    // Set before the checks, so a host with no game object or an index outside 0 to 3 yields nil
    // without an error.
    adhoc_make_nil(out);
    if (!game || which < 0 || which > 3)
        return 0;
    return menu_game_menu_stack_op(ctx, game, operations[which], argc, argv, out) < 0 ? -1 : 0;
}

// Records the change twice: as need_save on the game object, where scripts can read it, and in the
// host's own field, which is set even when there is no game object. The host is dereferenced
// unchecked, so callers test it first.
static void career_mark_dirty(MenuHost *host)
{
    AdhocObject *game = menu_game_object(host);
    if (game) {
        AdhocValue one;
        adhoc_make_int(&one, 1);
        adhoc_set_member(host->vm, game, "need_save", &one);
    }
    host->need_save = 1;
}

/* setNeedSave and _markDirty */
int32_t menu_native_set_need_save(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    if (host)
        career_mark_dirty(host);
    adhoc_make_nil(out);
    return 0;
}

int32_t menu_native_return_to_last_project(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                           AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    adhoc_make_nil(out);
    /* the data logger's track choice: the ghost the quick-race project
     * loads on return */
    AdhocObject *control = menu_logger_control(host);
    AdhocValue track;
    // load_track counts only while the host runs LoggerProject and the value is a number;
    // otherwise the return project is left as it was.
    if (control && menu_project_module_is(host, "LoggerProject") &&
        adhoc_get_member(ctx, control, "load_track", &track) && adhoc_is_number(&track)) {
        double t = adhoc_to_double(&track);
        // Only exactly 0 and 1 are passed on. A track of 2 or 0.5 becomes -1.
        menu_set_return_project(t == 0 || t == 1 ? (int32_t)t : -1);
    }
    const char *last = menu_get_game_string(host, "last_menu_project");
    // The getter returns an empty string for a missing member, and then next_menu_project keeps
    // its value.
    if (last[0]) {
        // Copied so that the write below does not depend on a pointer into a script string. Names
        // longer than 63 characters are cut.
        char copy[64];
        snprintf(copy, sizeof copy, "%s", last);
        menu_set_game_string(host, "next_menu_project", copy);
    }
    return 0;
}

/* getExistValidGameData (no user data) and isNeedSave */
int32_t menu_native_game_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    // With user data the answer is whether unsaved changes exist; without it, whether the current
    // slot is other than 0.
    adhoc_make_bool(out, data ? menu_game_has_unsaved_changes() : menu_game_current_slot() != 0);
    return 0;
}

// Answers from one byte of the championship's saved context.
static int32_t career_native_is_suspended(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                          AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    AdhocObject *championship = career_member_object(host, menu_game_object(host), "championship");
    AdhocValue v;
    // No championship, or one without a context, is an ordinary state and answers false.
    if (!championship || !adhoc_get_own_member(ctx, championship, "context_kz7", &v) || v.tag == ADHOC_NIL) {
        adhoc_make_bool(out, 0);
        return 0;
    }
    uint8_t context[CAREER_CONTEXT_SIZE];
    // The length is checked before the byte is used, so a short or oversized context raises a
    // script error and does not give an answer from partly filled memory.
    if (menu_game_read_blob(ctx, championship, "context_kz7", context, sizeof context) != sizeof context)
        return adhoc_error(ctx, "invalid championship context");
    adhoc_make_bool(out, context[CAREER_CONTEXT_SUSPENDED] != 0);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Binding                                                              */

static void career_bind(MenuHost *host, AdhocObject *object, const char *name, AdhocNativeFn fn, void *data)
{
    // A null object is skipped, which lets callers pass a member lookup straight in without
    // testing it.
    if (object)
        menu_store_native(host->vm, object, name, fn, data);
}

// Called again after each refresh of the tree, it must rebind everything that sits on replaced
// objects. A host with a jukebox library gets nothing.
void menu_bind_career_natives(MenuHost *host)
{
    if (!host || host->jukebox_library)
        return;
    AdhocContext *vm = host->vm;
    AdhocObject *game = menu_game_object(host);
    if (!game)
        return;
    // Must come before the member lookups below: the push replaces the tree, and a garage or
    // calendar fetched earlier would belong to the old one.
    menu_game_push_to_vm(vm, game);
    menu_bind_favorites(host);
    if (menu_project_module_is(host, "VXmodeProject")) {
        AdhocValue nil;
        adhoc_make_nil(&nil);
        // Clears the results the module cached, so its scripts do not go on using values from
        // before the refresh.
        adhoc_set_member(vm, host->project_module, "cached_achievement", &nil);
        adhoc_set_member(vm, host->project_module, "cached_auvid_score", &nil);
    }
    /* the game tree was replaced: the playlists this host loaded are
     * read again from it */
    if (host->slide_record_loaded)
        menu_load_slide_playlist(host);
    // The playlist has a single owner among the hosts; the others must not reload it.
    if (menu_playlist_owner() == host)
        menu_load_bgm_playlist(host);
    AdhocObject *option = career_member_object(host, game, "option");
    if (option)
        menu_game_register_pad_natives(vm, option);

    AdhocObject *race_record = career_member_object(host, game, "race_record");
    int event = menu_project_module_is(host, "RaceEventProject") ||
                menu_project_module_is(host, "ChampionshipProject") || menu_project_module_is(host, "MissionProject");
    // Event hosts need only this smaller set. The module test further down then ends the function
    // for them.
    if (event) {
        menu_game_register_natives(vm, game);
        career_bind(host, race_record, "_getRecordIndex", menu_native_record_index, host);
        career_bind(host, game, "_markDirty", menu_native_set_need_save, host);
    }
    // Everything from here on is for these three modules only.
    if (!menu_project_module_is(host, "VXmodeProject") && !menu_project_module_is(host, "LicenseProject") &&
        !menu_project_module_is(host, "SettingProject"))
        return;
    menu_game_register_natives(vm, game);
    career_bind(host, game, "isSuspended", career_native_is_suspended, host);
    career_bind(host, race_record, "_getRecordIndex", menu_native_record_index, host);
    AdhocObject *calendar = career_member_object(host, game, "calendar");
    career_bind(host, calendar, "_getCarKey", menu_native_car_key, host);
    // Here the user data is the part kind and not the host, so one native can serve both wheels
    // and wings.
    career_bind(host, calendar, "_getWheelKey", menu_native_wheel_wing_key, (void *)(uintptr_t)SPEC_WHEEL);
    career_bind(host, calendar, "_getWingKey", menu_native_wheel_wing_key, (void *)(uintptr_t)SPEC_WING);
    career_bind(host, calendar, "_getRaceKey", menu_native_race_key, host);
    menu_bind_garage(host, career_member_object(host, game, "garage"));
    career_bind(host, game, "_markDirty", menu_native_set_need_save, host);
    // Scripts may call _markDirty on a branch of the tree as well as on the game itself. Each call
    // has the same effect, because the native ignores the object and marks the host from its user
    // data.
    for (const char *name : {"garage", "calendar", "presents", "race_record"})
        career_bind(host, career_member_object(host, game, name), "_markDirty", menu_native_set_need_save, host);
}

/* ------------------------------------------------------------------ */
/* Host-side reads and writes                                           */

static int career_stack_op(MenuHost *host, const char *operation, int32_t argc, const AdhocValue *argv,
                           AdhocValue *out)
{
    // Set to nil before anything can fail. menu_arcade_return_page ignores the return value and
    // relies on this to find a nil top when there is no game object.
    adhoc_make_nil(out);
    AdhocObject *game = menu_game_object(host);
    return game ? menu_game_menu_stack_op(host->vm, game, operation, argc, argv, out) : -1;
}

// Reads the top entry without popping it. Null means no host, a failed operation or an entry that
// is no string; the text is not copied here.
const char *menu_stack_top(MenuHost *host)
{
    AdhocValue out;
    if (!host || career_stack_op(host, "menuRef", 0, nullptr, &out) < 0)
        return nullptr;
    return adhoc_string_chars(&out);
}

void menu_stack_push(MenuHost *host, const char *name)
{
    if (!host || !name)
        return;
    AdhocValue arg, out;
    adhoc_make_string(&arg, host->vm, name);
    // Goes directly to the stack operation, whereas menu_push_menu_text calls whatever menuPush
    // the game object holds. Failure is not reported.
    career_stack_op(host, "menuPush", 1, &arg, &out);
}

void menu_stack_pop(MenuHost *host)
{
    AdhocValue out;
    if (host)
        career_stack_op(host, "menuPop", 0, nullptr, &out);
}

// Pushes each comma-separated name in order, so the last one ends on top: "TopRoot,CarRoot" pushes
// TopRoot, then CarRoot. Names are not trimmed, an empty text pushes one empty name, and "A,,B"
// pushes an empty name between the two.
void menu_push_menu_text(MenuHost *host, const char *text)
{
    AdhocObject *game = menu_game_object(host);
    AdhocValue push;
    if (!game || !text || !adhoc_get_member(host->vm, game, "menuPush", &push) || push.tag == ADHOC_NIL)
        return;
    // A writable copy is needed because the commas are overwritten with terminators below.
    char copy[CAREER_MENU_TEXT_MAX];
    snprintf(copy, sizeof copy, "%s", text);
    char *rest = copy;
    for (;;) {
        char *comma = strchr(rest, ',');
        if (comma)
            *comma = 0;
        AdhocValue arg, out;
        adhoc_make_string(&arg, host->vm, rest);
        // The result is not examined, so a failed push does not stop the names after it.
        adhoc_call_method(host->vm, game, "menuPush", 1, &arg, &out);
        if (!comma)
            break;
        rest = comma + 1;
    }
}

double menu_get_game_number(MenuHost *host, const char *key, double fallback)
{
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    if (!game || !key || !adhoc_get_member(host->vm, game, key, &v))
        return fallback;
    // Relies on the numeric tags forming one unbroken run from ADHOC_BOOL to ADHOC_DOUBLE. A value
    // with a tag outside it gives the fallback.
    return v.tag >= ADHOC_BOOL && v.tag <= ADHOC_DOUBLE ? adhoc_to_double(&v) : fallback;
}

// Never returns null: a missing game, key or member, or a value that is no string, gives "", so
// callers can test the first character directly.
const char *menu_get_game_string(MenuHost *host, const char *key)
{
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    if (!game || !key || !adhoc_get_member(host->vm, game, key, &v))
        return "";
    const char *text = adhoc_string_chars(&v);
    return text ? text : "";
}

void menu_set_game_string(MenuHost *host, const char *key, const char *value)
{
    AdhocObject *game = menu_game_object(host);
    if (!game || !key)
        return;
    AdhocValue v;
    // A null value stores nil in the member; it does not leave the old text there.
    if (value)
        adhoc_make_string(&v, host->vm, value);
    else
        adhoc_make_nil(&v);
    adhoc_set_member(host->vm, game, key, &v);
}

/* ------------------------------------------------------------------ */
/* The arcade's take-over                                               */

int32_t menu_arcade_return_page(MenuHost *host)
{
    // Only an arcade host has the popup and car widgets restored here; -1 also stands for no
    // matching page.
    if (!menu_project_module_is(host, "ArcadeProject"))
        return -1;
    AdhocContext *vm = host->vm;
    AdhocObject *popup = career_member_object(host, host->project_module, "SettingPopup");
    AdhocObject *veil = career_member_object(host, popup, "Veil");
    AdhocValue v;
    if (veil) {
        // The veil is hidden, then its three parts are handed back to the popup's fade. A missing
        // part is skipped and a failing call is only logged, so the remaining parts are still
        // handled.
        adhoc_make_int(&v, 0);
        adhoc_set_member(vm, veil, "visible", &v);
        for (const char *name : {"bg", "Course", "Car"}) {
            AdhocObject *part = career_member_object(host, veil, name);
            if (!part)
                continue;
            AdhocValue arg, out;
            adhoc_make_object_value(&arg, part);
            if (adhoc_call_method(vm, popup, "setFadeActor", 1, &arg, &out) < 0)
                fprintf(stderr, "arcade return: setFadeActor failed\n");
        }
    }
    AdhocObject *car_face =
        career_member_object(host, career_member_object(host, host->project_module, "CarRoot"), "CarFace");
    if (car_face) {
        adhoc_make_int(&v, 1);
        adhoc_set_member(vm, car_face, "visible", &v);
    }
    AdhocValue top;
    career_stack_op(host, "menuRef", 0, nullptr, &top);
    AdhocObject *game = menu_game_object(host);
    const char *page_name = nullptr;
    // The stored page name is used only when the menu stack has an entry; with an empty stack
    // page_name stays null.
    if (top.tag != ADHOC_NIL && game && adhoc_get_member(vm, game, "major_menu_page", &v))
        page_name = adhoc_string_chars(&v);
    // Tries the stored page first and TopRoot second. A null name ends its inner loop at once, and
    // a stored name that matches no page also falls through to TopRoot.
    for (const char *name : {page_name, "TopRoot"})
        for (int32_t i = 0; name && i < host->page_count; i++)
            if (strcmp(ui_page_name(host->ui, i), name) == 0)
                return i;
    return -1;
}

// Returns the page to show, or -1. A -1 can come before the tree is replaced, when a game object
// is missing or the snapshot fails, but also afterwards, from the stack write or the page search.
int32_t menu_take_over_game(MenuHost *host, MenuHost *other)
{
    AdhocObject *game = menu_game_object(host), *other_game = menu_game_object(other);
    if (!game || !other_game)
        return -1;
    uint8_t *snapshot = nullptr;
    size_t size = 0;
    int merged = menu_game_snapshot(other->vm, other_game, &snapshot, &size) &&
                 menu_game_replace(host->vm, game, snapshot, size);
    // Runs on both outcomes; the pointer starts as null, so freeing is harmless when no snapshot
    // was made.
    free(snapshot);
    if (!merged)
        return -1;
    // Has to follow the replacement, since the favourites natives must sit on the new tree.
    menu_bind_favorites(host);
    menu_copy_race_route(host, other);
    uint8_t stack[CAREER_MENU_STACK_SIZE];
    AdhocValue v;
    // The menu stack is copied as a blob of its own. If the other host has none, or one of another
    // length, this host keeps its stack; only a failed write gives up.
    if (adhoc_get_own_member(other->vm, other_game, "_menu_stack_kz7", &v) &&
        menu_game_read_blob(other->vm, other_game, "_menu_stack_kz7", stack, sizeof stack) == sizeof stack &&
        !menu_game_write_blob(host->vm, game, "_menu_stack_kz7", stack, sizeof stack))
        return -1;
    AdhocValue top;
    // Asked after the stack was copied, so the entry is the other host's top. A result of 0 or
    // less, or a nil top, leaves current_game unchanged.
    if (adhoc_call_method(host->vm, game, "menuRef", 0, nullptr, &top) > 0 && top.tag != ADHOC_NIL) {
        AdhocObject *game_root = career_member_object(host, host->project_module, "GameRoot");
        if (game_root)
            adhoc_set_member(host->vm, game_root, "current_game", &top);
    }
    return menu_arcade_return_page(host);
}
