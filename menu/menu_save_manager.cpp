/*
 * menu_save_manager.cpp: the scripts' memory-card managers, answered from
 * the native profile slots: the MMemoryCardManager constructor, the
 * profile save manager's methods and its profile file objects, the media
 * managers' common members, and `checkGameData`.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

// Answers the scripts' save and load objects by filling plain script objects with members and
// bound natives. The constructor native sorts a manager by its mode text: photo and replay modes
// get the common media members, while other modes also get a profile file object, a slot list and
// the profile methods. Bound methods receive their own name as data, so one handler serves many
// names, and they keep their state in underscore members of the object, such as _slot and
// _profile_slots. checkGameData reuses the same constructor when the script passes no manager.
static void menu_set_text(AdhocContext *ctx, AdhocObject *o, const char *name, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, ctx, text);
    adhoc_set_member(ctx, o, name, &v);
}

static void menu_set_int(AdhocContext *ctx, AdhocObject *o, const char *name, int64_t n)
{
    AdhocValue v;
    adhoc_make_int(&v, n);
    adhoc_set_member(ctx, o, name, &v);
}

// Null is stored as nil, so the member exists and scripts can read it.
static void menu_set_object(AdhocContext *ctx, AdhocObject *o, const char *name, AdhocObject *value)
{
    AdhocValue v;
    if (value)
        adhoc_make_object_value(&v, value);
    else
        adhoc_make_nil(&v);
    adhoc_set_member(ctx, o, name, &v);
}

static int menu_slot_readable(int32_t slot)
{
    return menu_game_slot_summary(slot, nullptr) > 0;
}

/* ------------------------------------------------------------------ */
/* The media managers' common members                                   */

/* "save" of "autoloadPlayList": the cached replay playlist written back. */
static int32_t menu_save_replay_playlist(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                         AdhocValue *argv, AdhocValue *out)
{
    // The names come from the cached playlist, not from the script object's own "list" member,
    // which is set up as nil.
    const char (*names)[64] = nullptr;
    int32_t count = menu_cached_replay_playlist(&names);
    adhoc_make_string(out, ctx, menu_race_write_replay_playlist(names, count) ? "OK" : "DEVICE_ERROR");
    return 0;
}

/* The scripts take exactly 8000 KiB for a full card, so it reads 7999. */
int64_t menu_free_space_kib(uint64_t bytes)
{
    // The division rounds down, so 8,192,000 bytes give 8000 and are reported as 7999, while 8001
    // KiB passes unchanged.
    int64_t kib = (int64_t)(bytes / 1024);
    return kib == 8000 ? 7999 : kib;
}

/* Free space of the save folder's volume; 0 when it cannot be told. */
static int64_t menu_free_kib(void)
{
    // With no save folder set, the volume of the working directory is measured instead.
    const char *folder = menu_game_save_folder();
    uint64_t bytes = 0;
    if (!plat_free_disk_space(folder[0] ? folder : ".", &bytes))
        return 0;
    return menu_free_space_kib(bytes);
}

// Sets up the members that media and profile managers share; the profile constructor adds its own
// afterwards. Free space is measured once, so "free" and "realFree" agree, and it is not refreshed
// later.
void menu_setup_media_manager(AdhocContext *ctx, AdhocObject *manager, const char *mode)
{
    AdhocObject *progress = adhoc_new_object(ctx, "progress", nullptr, nullptr, nullptr);
    AdhocValue zero;
    adhoc_make_float(&zero, 0.0);
    adhoc_set_member(ctx, progress, "value", &zero);
    menu_set_object(ctx, manager, "progress", progress);
    menu_set_text(ctx, manager, "_mode", mode);
    menu_list_replays_into(ctx, manager, mode);
    int64_t free_kib = menu_free_kib();
    menu_set_int(ctx, manager, "free", free_kib);
    menu_set_int(ctx, manager, "realFree", free_kib);
    menu_set_object(ctx, manager, "list", nullptr);
    AdhocObject *playlist = adhoc_new_object(ctx, "autoloadPlayList", nullptr, nullptr, nullptr);
    menu_set_object(ctx, playlist, "list", nullptr);
    menu_store_bound_native(ctx, playlist, "save", menu_save_replay_playlist, nullptr);
    menu_set_object(ctx, manager, "autoloadPlayList", playlist);
    menu_set_text(ctx, manager, "autoloadPlayListResult", "OK");
    // One handler is bound for the whole list; the interned name passed as data tells it which
    // method was called.
    for (const char *method : menu_replay_manager_methods)
        menu_store_bound_native(ctx, manager, method, menu_replay_manager_method, (void *)adhoc_intern(ctx, method));
}

/* ------------------------------------------------------------------ */
/* Profile file objects                                                 */

static const char *const menu_profile_file_methods[] = {"isExist", "loadInstance", "load", "saveNew"};

// Builds the script's view of one slot. Title and size are worked out here and stay fixed, whereas
// the methods read _slot when called, so changing that member points them at another slot. An
// unreadable slot still gets an object, titled "New Player Profile".
AdhocObject *menu_new_profile_file(MenuHost *host, int32_t slot)
{
    AdhocContext *ctx = host->vm;
    AdhocObject *file = adhoc_new_object(ctx, "native_profile_file", nullptr, nullptr, nullptr);
    menu_set_int(ctx, file, "_slot", slot);
    menu_set_text(ctx, file, "objectName", "FileGame");
    MenuSlotSummary summary = {};
    menu_set_text(ctx, file, "title", menu_game_slot_summary(slot, &summary) > 0 ? summary.name : "New Player Profile");
    uint8_t *bytes = nullptr;
    size_t size = 0;
    AdhocObject *game = menu_game_object(host);
    // The size is that of a snapshot of the running game, not of the slot's stored file. The bytes
    // are made only to be measured and are freed at once; without a game, or when the snapshot
    // fails, the size is 0.
    int64_t snapshot_size = game && menu_game_snapshot(ctx, game, &bytes, &size) ? (int64_t)size : 0;
    free(bytes);
    menu_set_int(ctx, file, "size", snapshot_size);
    for (const char *method : menu_profile_file_methods)
        menu_store_bound_native(ctx, file, method, menu_native_profile_file_method, (void *)adhoc_intern(ctx, method));
    return file;
}

// A missing object or member reads as 0, the same as a stored 0.
static int32_t menu_member_int(AdhocContext *ctx, AdhocObject *o, const char *name)
{
    AdhocValue v;
    if (!o || !adhoc_get_member(ctx, o, name, &v))
        return 0;
    return menu_number_to_int(adhoc_to_double(&v));
}

/* The loaded instance's garage serves its cars as the career's does. */
static void menu_bind_instance_garage(MenuHost *host, AdhocObject *game)
{
    AdhocContext *ctx = host->vm;
    AdhocValue garage_value, cars_value;
    AdhocObject *garage = adhoc_get_member(ctx, game, "garage", &garage_value)
                              ? adhoc_as_object(&garage_value, ADHOC_KIND_OBJECT)
                              : nullptr;
    if (!garage)
        return;
    // The garage is bound first, because the loop below calls its "_bindCar" for each car.
    menu_bind_garage(host, garage);
    AdhocObject *cars = adhoc_get_member(ctx, game, "cars", &cars_value)
                            ? adhoc_as_object(&cars_value, ADHOC_KIND_ARRAY)
                            : nullptr;
    // A missing "cars" array skips the loop. A failed call ends it, leaving the remaining cars
    // without this binding.
    for (int32_t i = 0; cars && i < adhoc_array_length(cars); i++) {
        AdhocValue car, ignored;
        adhoc_array_get(&car, cars, i);
        if (adhoc_call_method(ctx, garage, "_bindCar", 1, &car, &ignored) < 0)
            return;
    }
}

/* The stored game of a slot in a new object, with the game's natives and
 * the garage's car natives. */
static int32_t menu_profile_load_instance(MenuHost *host, int32_t slot, AdhocValue *out)
{
    // The script gets a two-element array: "OK" and the game, or "FILE_NOT_FOUND" and nil. The
    // slot is read into a new object instead of the host's game object, and natives are added only
    // after the read succeeds. Failure is told through the status text, so the native itself still
    // returns 0.
    AdhocContext *ctx = host->vm;
    AdhocObject *result = adhoc_new_array(ctx);
    AdhocObject *game = adhoc_new_object(ctx, "profile_game", nullptr, nullptr, nullptr);
    AdhocValue status, object;
    int ok = menu_game_read_slot_into(ctx, game, slot);
    if (ok) {
        menu_game_register_natives(ctx, game);
        menu_bind_instance_garage(host, game);
        adhoc_make_object_value(&object, game);
    } else {
        adhoc_make_nil(&object);
    }
    adhoc_make_string(&status, ctx, ok ? "OK" : "FILE_NOT_FOUND");
    adhoc_array_push(ctx, result, &status);
    adhoc_array_push(ctx, result, &object);
    adhoc_make_object_value(out, result);
    return 0;
}

// Handles the methods of a profile file. Loading and saving answer with status texts, and anything
// that is not matched, including missing data, is treated as "isExist", which gives 0 for a
// readable slot and -1 otherwise, not a boolean.
int32_t menu_native_profile_file_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const char *method = data ? (const char *)data : "isExist";
    int32_t slot = menu_member_int(ctx, self, "_slot");
    if (!host)
        return adhoc_error(ctx, "profile file without a menu host");
    if (strcmp(method, "load") == 0) {
        // The career natives are bound again after a successful load; a failed load leaves the
        // bindings alone.
        int ok = menu_load_profile(host, slot);
        if (ok)
            menu_bind_career_natives(host);
        adhoc_make_string(out, ctx, ok ? "OK" : "FILE_NOT_FOUND");
    } else if (strcmp(method, "saveNew") == 0) {
        // The script-side values are pulled into the native game before saving, and a failed pull
        // prevents the save. The object's _slot is not passed on here.
        int ok = menu_game_pull_from_vm(ctx, menu_game_object(host), 1) && menu_save_profile(host);
        adhoc_make_string(out, ctx, ok ? "OK" : "DEVICE_ERROR");
    } else if (strcmp(method, "loadInstance") == 0) {
        return menu_profile_load_instance(host, slot, out);
    } else {
        adhoc_make_int(out, menu_slot_readable(slot) ? 0 : -1);
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* The profile save manager                                             */

void menu_list_profile_slots(MenuHost *host, AdhocObject *manager)
{
    // Collects the readable slots in ascending order, leaving out the gaps. With slots 1 and 3
    // readable, _profile_slots is [1, 3] and count is 2, so getFile(1) yields slot 3: the script's
    // index is a list position, not a slot number.
    AdhocObject *slots = adhoc_new_array(host->vm);
    for (int32_t slot = 1; slot <= MENU_PROFILE_SLOTS; slot++) {
        if (!menu_slot_readable(slot))
            continue;
        AdhocValue v;
        adhoc_make_int(&v, slot);
        adhoc_array_push(host->vm, slots, &v);
    }
    menu_set_object(host->vm, manager, "_profile_slots", slots);
    menu_set_int(host->vm, manager, "count", adhoc_array_length(slots));
}

// Answers the profile manager's methods from the members stored on the manager. The list and count
// are as old as the last scan, so a profile written since then shows up only after "start",
// "restart" or "clear".
int32_t menu_native_profile_manager_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                           AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const char *method = data ? (const char *)data : "";
    if (!host || !self)
        return adhoc_error(ctx, "profile manager without a menu host");
    AdhocValue v;
    // Hands out the file object made with the manager, so repeated calls return the same one,
    // unlike "getFile", which builds a new object each time.
    if (strcmp(method, "getNewFile") == 0) {
        if (!adhoc_get_member(ctx, self, "_file", &v))
            adhoc_make_nil(&v);
        *out = v;
    } else if (strcmp(method, "getFile") == 0) {
        // A call without an argument becomes index -1 and, like any index outside the list,
        // answers nil.
        int32_t index = argc > 0 ? menu_number_to_int(adhoc_to_double(&argv[0])) : -1;
        AdhocValue slots, item;
        AdhocObject *list = adhoc_get_member(ctx, self, "_profile_slots", &slots)
                                ? adhoc_as_object(&slots, ADHOC_KIND_ARRAY)
                                : nullptr;
        adhoc_make_nil(out);
        if (list && index >= 0 && index < adhoc_array_length(list)) {
            adhoc_array_get(&item, list, index);
            if (adhoc_value_type(&item) != ADHOC_NIL)
                adhoc_make_object_value(out, menu_new_profile_file(host, menu_number_to_int(adhoc_to_double(&item))));
        }
    } else if (strcmp(method, "start") == 0 || strcmp(method, "restart") == 0 || strcmp(method, "clear") == 0) {
        // These three names do the same thing here: they scan the slots again. "clear" removes no
        // profile.
        menu_list_profile_slots(host, self);
        adhoc_make_nil(out);
    } else if (strcmp(method, "isNoFile") == 0) {
        adhoc_make_bool(out, menu_member_int(ctx, self, "count") == 0);
    } else if (strcmp(method, "isUseNewFile") == 0) {
        const char *mode = adhoc_get_member(ctx, self, "_mode", &v) ? adhoc_string_chars(&v) : nullptr;
        // Any mode containing "SAVE" qualifies; "MODE_LOAD_GAME" and a missing mode give false.
        adhoc_make_bool(out, mode && strstr(mode, "SAVE") != nullptr);
    } else if (strcmp(method, "format") == 0) {
        const char *folder = menu_game_save_folder();
        // An empty folder name answers false before any folder is made.
        adhoc_make_bool(out, folder[0] && menu_game_make_folders(folder));
    } else if (strcmp(method, "isChanged") == 0 || strcmp(method, "isAutoSaveDisabled") == 0) {
        adhoc_make_bool(out, 0);
    } else {
        // The remaining names, such as "isConnect", "isFormat" and "waitPause", answer true. A
        // name added to the method table without a branch of its own would do so too.
        adhoc_make_bool(out, 1);
    }
    return 0;
}

static const char *const menu_profile_manager_methods[] = {
    "getNewFile", "getFile",           "start",     "restart",      "clear",
    "isNoFile",   "isUseNewFile",      "isConnect", "isFormat",     "format",
    "isChanged",  "isAutoSaveDisabled", "waitPause", "requestPause", "clearAutoSaveDisabled",
};
static const char *const menu_inherit_methods[] = {"isExistVX7Data", "inheritVX7Data", "isExistVX8pData",
                                                   "inheritVX8pData"};

// Constructor for every kind of manager; arguments are an optional mode and an optional source
// slot, with "MODE_OPERATION" and 0 as defaults. It fills the object it is called on and leaves
// the result nil.
int32_t menu_native_memory_card_manager(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    if (!host || !self)
        return adhoc_error(ctx, "memory card manager without a menu host");
    const char *mode = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
    mode = mode ? mode : "MODE_OPERATION";
    menu_set_text(ctx, self, "_mode", mode);
    AdhocValue source;
    if (argc >= 2)
        source = argv[1];
    else
        adhoc_make_int(&source, 0);
    adhoc_set_member(ctx, self, "_source_slot", &source);
    menu_set_text(ctx, self, "_directory", menu_game_save_folder());
    // The kind is found by substring, and a mode that holds both "PHOTO" and "REPLAY" counts as
    // photos.
    int photo = strstr(mode, "PHOTO") != nullptr;
    int replay = strstr(mode, "REPLAY") != nullptr || strstr(mode, "DEMONSTRATION") != nullptr;
    menu_set_text(ctx, self, "_storage_kind", photo ? "photos" : replay ? "replays" : "profiles");
    // Media managers stop here, so they get no _file, _profile_slots or profile methods from this
    // constructor.
    if (photo || replay) {
        menu_setup_media_manager(ctx, self, mode);
        if (photo)
            menu_bind_album_manager(host, self, mode);
        return 0;
    }
    menu_set_int(ctx, self, "_native_save_manager", 1);
    menu_setup_media_manager(ctx, self, mode);
    // The file starts on the current slot; checkGameData may point it at another one afterwards.
    menu_set_object(ctx, self, "_file", menu_new_profile_file(host, menu_game_current_slot()));
    menu_list_profile_slots(host, self);
    for (const char *method : menu_profile_manager_methods)
        menu_store_bound_native(ctx, self, method, menu_native_profile_manager_method, (void *)adhoc_intern(ctx, method));
    for (const char *method : menu_inherit_methods)
        menu_store_bound_native(ctx, self, method, menu_native_inherit_data, (void *)adhoc_intern(ctx, method));
    return 0;
}

/* ------------------------------------------------------------------ */
/* checkGameData                                                        */

int32_t menu_native_check_game_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out)
{
    // Gives back a manager whose file points at the slot to load, or nil when there is no host or
    // the profile choice yields no readable slot. A manager passed as third argument is reused,
    // otherwise one is built.
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    if (!host)
        return 0;
    AdhocObject *manager = argc >= 3 ? adhoc_as_object(&argv[2], ADHOC_KIND_OBJECT) : nullptr;
    int32_t slot = menu_game_current_slot(), chosen = 0;
    // The player is asked only in "vxmode" with a fourth argument of 1; without a chooser hook the
    // current slot is taken. Slot 0 or below counts as no choice.
    if (strcmp(host->name, "vxmode") == 0 && argc >= 4 && menu_value_to_int(&argv[3]) == 1) {
        slot = host->choose_profile_hook ? host->choose_profile_hook(host) : menu_game_current_slot();
        if (slot <= 0 || !menu_slot_readable(slot))
            return 0;
        chosen = 1;
    }
    if (!manager) {
        manager = adhoc_new_object(ctx, "native_profile_manager", nullptr, nullptr, nullptr);
        AdhocValue args[2], ignored;
        // This mode contains none of the photo or replay words, so the constructor takes its
        // profile path and creates the _file used below. chosen is stored as _source_slot: 1 after
        // a choice, else 0.
        adhoc_make_string(&args[0], ctx, "MODE_LOAD_GAME");
        adhoc_make_int(&args[1], chosen);
        if (menu_native_memory_card_manager(ctx, manager, nullptr, 2, args, &ignored) < 0)
            return -1;
    }
    AdhocValue file;
    AdhocObject *file_object = adhoc_get_member(ctx, manager, "_file", &file)
                                   ? adhoc_as_object(&file, ADHOC_KIND_OBJECT)
                                   : nullptr;
    // Redirects the existing file object, so its next "load" or "loadInstance" reads the chosen
    // slot.
    if (file_object)
        menu_set_int(ctx, file_object, "_slot", slot);
    adhoc_make_object_value(out, manager);
    return 0;
}
