/*
 * profile_register.cpp: the game state's tables in the menu host below it
 * (loaded slot, the tree copied into and out of each host's `main.game`,
 * unsaved changes, the status, the pad natives, slot writes and the Save
 * Games screen) and in start-up (the game state's own members with the
 * screen's first page and welcome). The process entry registers them.
 */
#include "game/profile/profile_local.h"
#include "game/package/package.h"

#include "platform/app/config/app_config.h"

#include <stdio.h>
#include <stdlib.h>

// Fills two tables of callbacks, one for the menu host and one for start-up, so that those layers
// reach the save, game, import and package code through function pointers. Most entries are thin
// lambdas that ignore their first argument and forward the rest; a few convert between the menu's
// record types and the game's own, or look up the Save Games screen by its host. The menu table is
// built in one local, completed by two helpers and handed over last. The start-up table begins
// with the game's own entries and then receives the screen's.
static LicenceResult profile_licence_in(const MenuLicenceRecord *record)
{
    return LicenceResult{record->record_word, record->result_code, record->best_time_ms};
}

// Assigns the whole record at once, in the same field order as the conversion the other way. A
// field added to one of the two types has to be added to both helpers, or it is lost on the round
// trip through a recorder.
static void profile_licence_out(const LicenceResult &result, MenuLicenceRecord *record)
{
    *record = MenuLicenceRecord{result.record_word, result.result_code, result.best_time_ms};
}

/* The recorders, one to one. */
static void profile_fill_recorder_hooks(MenuGameHooks *hooks)
{
    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    // Here and in the hooks below, an array parameter such as oil[32] is really a pointer: the
    // length is an agreement with the caller that the language does not check.
    hooks->store_oil_state = [](void *, AdhocContext *vm, AdhocObject *game, const uint8_t oil[32]) {
        return game_store_oil_state(vm, game, oil);
    };
    // Spreads the menu's record over positional arguments. Several neighbours are plain numbers,
    // so a swapped pair could still build; keep the order in step with game_record_event_result.
    // best and prize go straight through for the recorder to fill.
    hooks->record_event_result = [](void *, AdhocContext *vm, AdhocObject *game, const MenuEventResult *r,
                                    int32_t *best, int32_t *prize) {
        return game_record_event_result(vm, game, r->label, r->finished, r->position, r->time_ms, r->driver_kind,
                                        r->score, r->prize, best, prize);
    };
    // The last race's own result sits in r->round, while the championship's label, points, grand
    // prize and final-round flag come from the outer record. Both labels are passed, the race's
    // first.
    hooks->record_championship_result = [](void *, AdhocContext *vm, AdhocObject *game,
                                           const MenuChampionshipResult *r, int32_t *credited, int32_t *paid) {
        return game_record_championship_result(vm, game, r->round.label, r->championship_label, r->round.finished,
                                               r->final_round, r->round.position, r->round.time_ms,
                                               r->round.driver_kind, r->round.score, r->round.prize, r->points,
                                               r->grand_prize, credited, paid);
    };
    // Takes the same record type as an event result but passes on no driver_kind, and has one
    // output instead of two.
    hooks->record_mission_result = [](void *, AdhocContext *vm, AdhocObject *game, const MenuEventResult *r,
                                      int32_t *credited) {
        return game_record_mission_result(vm, game, r->label, r->finished, r->position, r->time_ms, r->score,
                                          r->prize, credited);
    };
    // record is both input and output. It is copied into the game's type, changed there by the
    // recorder and copied back whether or not the recorder reports success, so the caller's record
    // always mirrors what the recorder left.
    hooks->record_licence_attempt = [](void *, AdhocContext *vm, AdhocObject *game, const char *id,
                                       MenuLicenceRecord *record, int32_t state, uint32_t time_ms, int32_t date) {
        LicenceResult result = profile_licence_in(record);
        int ok = game_record_licence_attempt(vm, game, id, &result, state, time_ms, date);
        profile_licence_out(result, record);
        return ok;
    };
    // Starts from a zeroed result and writes out even when the read fails. Fields the reader did
    // not set therefore arrive as zeros, and a caller that must tell an absent record from an
    // empty one has to look at the return value.
    hooks->read_licence_record = [](void *, AdhocContext *vm, AdhocObject *game, const char *id,
                                    MenuLicenceRecord *out) {
        LicenceResult result = {};
        int ok = game_read_licence_record(vm, game, id, &result);
        profile_licence_out(result, out);
        return ok;
    };
    hooks->licence_best_time = [](void *, AdhocContext *vm, AdhocObject *game, const char *id) {
        return game_licence_best_time(vm, game, id);
    };
    hooks->store_licence_visit = [](void *, AdhocContext *vm, AdhocObject *game, const char *id) {
        return game_store_licence_visit(vm, game, id);
    };
    hooks->add_career_mileage = [](void *, AdhocContext *vm, AdhocObject *game, int64_t a, int64_t v) {
        return game_add_career_mileage(vm, game, a, v);
    };
    // The context crosses as a raw block of 144 bytes in both directions, so the reader here and
    // the store hook below must agree on that size with the menu.
    hooks->read_championship_context = [](void *, AdhocContext *vm, AdhocObject *game, uint8_t out[144]) {
        return game_read_championship_context(vm, game, out);
    };
    hooks->store_championship_context = [](void *, AdhocContext *vm, AdhocObject *game, const uint8_t rec[144]) {
        return game_store_championship_context(vm, game, rec);
    };
}

/* The save layer's slots and files for the menu's profile natives; its
 * reader and writer types are the menu's own. */
static void profile_fill_save_manager_hooks(MenuGameHooks *hooks)
{
    // Loads without a reader or writer of the caller's. The _ex variant below passes on the
    // caller's own file functions and their io pointer, which lets the caller decide how the bytes
    // are moved.
    hooks->load_slot = [](void *, int32_t slot) { return save_load_slot(slot); };
    hooks->load_slot_ex = [](void *, int32_t slot, MenuProfileReadFn reader, MenuProfileWriteFn writer, void *io) {
        return save_load_slot_ex(slot, reader, writer, io);
    };
    hooks->write_slot = [](void *, MenuProfileWriteFn writer, void *io) { return save_write_slot(writer, io); };
    hooks->new_profile = [](void *, int32_t slot, const char *name, MenuProfileWriteFn writer, void *io) {
        return save_new_profile(slot, name, writer, io);
    };
    hooks->rename_profile = [](void *, const char *name, MenuProfileWriteFn writer, void *io) {
        return save_rename_profile(name, writer, io);
    };
    hooks->import_to_slot = [](void *, int32_t slot, const char *path, MenuProfileWriteFn writer, void *io) {
        return save_import_to_slot(slot, path, writer, io);
    };
    // Folds every code below 1 into 0 and leaves out untouched then, so the caller may read out
    // only after a nonzero return. Codes from 1 up pass through unchanged: a code of -1 comes back
    // as 0, a code of 2 as 2.
    hooks->slot_summary = [](void *, int32_t slot, MenuSlotSummary *out) {
        SaveSlotSummary summary = {};
        int code = save_slot_summary(slot, &summary);
        if (code < 1)
            return 0;
        // Copies by the destination's size, so a name longer than the menu's field is cut and
        // still terminated.
        snprintf(out->name, sizeof out->name, "%s", summary.name);
        out->source = summary.source;
        out->write_time = summary.write_time;
        return code;
    };
    hooks->read_slot_into = [](void *, AdhocContext *vm, AdhocObject *object, int32_t slot) {
        return save_read_slot_into(vm, object, slot);
    };
    // The save layer's fourth argument is optional detail that the menu's hook has no parameter
    // for, so it is passed as null.
    hooks->read_container_or_backup = [](void *, const char *path, uint8_t **bytes, uint64_t *size) {
        return save_read_container_or_backup(path, bytes, size, nullptr);
    };
    hooks->write_container = [](void *, const char *path, const void *bytes, uint64_t size) {
        return save_write_container(path, bytes, size);
    };
    hooks->make_folders = [](void *, const char *path) { return save_make_folders(path); };
    hooks->save_folder = [](void *) { return save_folder(); };
    // Unlike the screen's own export, which passes null for progress, this hook hands on the
    // caller's progress function, its user pointer and its status buffer. That buffer must hold
    // MENU_PACKAGE_STATUS_SIZE bytes.
    hooks->export_player = [](void *, int32_t slot, const char *target, MenuPackageProgressFn progress, void *user,
                              char status[MENU_PACKAGE_STATUS_SIZE]) {
        return package_export_player(slot, target, progress, user, status);
    };
    hooks->import_player = [](void *, int32_t slot, const char *file, MenuProfileWriteFn writer,
                              MenuPackageProgressFn progress, void *user, char status[MENU_PACKAGE_STATUS_SIZE]) {
        return package_import_player(slot, file, writer, progress, user, status);
    };
    hooks->record_note_result = [](void *, uint32_t *word, int32_t kind, int32_t code) {
        return game_record_note_result(word, kind, code);
    };
}

/* The album's view of a film; the parsed record is large, so it lives on
 * the heap for the moment it takes. */
static int profile_film_info(const uint8_t *bytes, uint64_t size, MenuFilmInfo *out)
{
    // The memory is not cleared, so its fields mean something only after a successful parse. A
    // failed allocation short-circuits the parse and gives 0, and free accepts the null pointer,
    // which leaves one exit path for all cases.
    FilmRecord *film = (FilmRecord *)malloc(sizeof *film);
    int ok = film && import_parse_film(bytes, size, film);
    // On failure out keeps whatever the caller had in it; the texts are cut to the album's field
    // sizes when they are longer.
    if (ok) {
        snprintf(out->course, sizeof out->course, "%s", film->course);
        snprintf(out->car, sizeof out->car, "%s", film->player_car);
        out->width = film->width;
        out->height = film->height;
    }
    free(film);
    return ok;
}

// Hooks that need the screen find it when they are called, not here, so the table can be
// registered before any screen has been built.
void profile_register_menu_hooks(void)
{
    // The empty braces zero the table, so a hook that nothing below assigns stays null instead of
    // holding a stray pointer.
    MenuGameHooks hooks = {};
    hooks.current_slot = [](void *) { return (int32_t)save_current_slot(); };
    hooks.push_game_to_vm = [](void *, AdhocContext *vm, AdhocObject *game) { save_push_game_to_vm(vm, game); };
    hooks.pull_game_from_vm = [](void *, AdhocContext *vm, AdhocObject *game, int32_t flags) {
        return save_pull_game_from_vm(vm, game, flags);
    };
    hooks.auto_save_enabled = [](void *) { return save_auto_save_enabled(); };
    hooks.has_unsaved_changes = [](void *) { return save_has_unsaved_changes(); };
    hooks.mark_unsaved_changes = [](void *) { save_mark_unsaved_changes(); };
    hooks.status_text = [](void *) { return save_status_text(); };
    hooks.register_pad_natives = [](void *, AdhocContext *vm, AdhocObject *option) {
        game_register_pad_natives(vm, option);
    };
    hooks.write_now = [](void *) { return save_write_now(); };
    // Returns the built screen, or null when the project lacks the page. The menu gets the pointer
    // to the process's one screen object and does not own it.
    hooks.build_profile_screen = [](void *, MenuHost *host) { return profile_build_screen(host); };
    hooks.set_compact_buttons = [](void *, ProfileScreen *screen, int32_t compact) {
        profile_set_compact_buttons(screen, compact);
    };
    // The caller's fallback travels with the key, so the choice of default stays with the menu
    // code that asks for the option.
    hooks.get_option_number = [](void *, const char *key, double fallback) {
        return save_get_option_number(key, fallback);
    };
    hooks.copy_saved_options = [](void *, AdhocContext *vm, AdhocObject *game) {
        return save_copy_saved_options(vm, game);
    };
    hooks.get_option_blob = [](void *, const char *key, void *out, size_t capacity) {
        return save_get_option_blob(key, out, capacity);
    };
    hooks.set_option_blob = [](void *, const char *key, const void *bytes, size_t size) {
        return save_set_option_blob(key, bytes, size);
    };
    hooks.write_blob = [](void *, AdhocContext *vm, AdhocObject *object, const char *key, const void *bytes,
                          size_t size) { return game_write_blob(vm, object, key, bytes, size); };
    hooks.read_full_car = [](void *, AdhocContext *vm, AdhocObject *car, FullCarRecord *out) {
        return game_read_full_car(vm, car, out);
    };
    hooks.car_model_values = [](void *, AdhocContext *vm, AdhocObject *car, float out[12]) {
        return game_car_model_values(vm, car, out);
    };
    hooks.menu_stack_op = [](void *, AdhocContext *vm, AdhocObject *game, const char *operation, int32_t argc,
                             const AdhocValue *argv, AdhocValue *out) {
        return game_menu_stack_op(vm, game, operation, argc, argv, out);
    };
    hooks.register_natives = [](void *, AdhocContext *vm, AdhocObject *game) { game_register_natives(vm, game); };
    // bytes is a pointer to a pointer: the snapshot's address and its length come back through the
    // two outputs. replace_game below takes such a pair of payload and size as input.
    hooks.snapshot_game = [](void *, AdhocContext *vm, AdhocObject *game, uint8_t **bytes, size_t *size) {
        return save_snapshot_game(vm, game, bytes, size);
    };
    hooks.replace_game = [](void *, AdhocContext *vm, AdhocObject *game, const void *payload, size_t size) {
        return save_replace_game(vm, game, payload, size);
    };
    hooks.read_blob = [](void *, AdhocContext *vm, AdhocObject *object, const char *key, void *out,
                         size_t capacity) { return game_read_blob(vm, object, key, out, capacity); };
    // names is an array of rows of 64 characters and maximum counts rows, not bytes.
    hooks.list_demo_replays = [](void *, DiscVolume *disc, char (*names)[64], int maximum) {
        return import_list_demo_replays(disc, names, maximum, 0);
    };
    // The decoder crosses the menu as an untyped pointer. The two decode hooks cast it back to
    // ConsoleReplayDecoder without any check, so they must be given only what this hook returned.
    hooks.open_replay_decoder = [](void *, DiscVolume *disc) { return (void *)import_open_replay_decoder(disc); };
    hooks.decode_disc_replay = [](void *, void *decoder, const char *disc_path, ReplayRecord *out, char *msg,
                                  size_t size) {
        return import_decode_disc_replay((ConsoleReplayDecoder *)decoder, disc_path, out, msg, size);
    };
    hooks.decode_stored_replay = [](void *, void *decoder, const char *name, ReplayRecord *out, char *msg,
                                    size_t size) {
        return import_decode_stored_replay((ConsoleReplayDecoder *)decoder, name, out, msg, size);
    };
    // A host other than the one the screen was built on yields null and the call does nothing, so
    // the menu may call this without knowing whether the build succeeded.
    hooks.profile_begin = [](void *, MenuHost *host) {
        ProfileScreen *screen = profile_screen_of(host);
        if (screen)
            profile_begin(screen);
    };
    hooks.read_compact_unit = [](void *, AdhocContext *vm, AdhocObject *car, uint8_t out[32]) {
        return game_read_compact_unit(vm, car, out);
    };
    hooks.car_part_code = [](void *, const uint8_t *file, size_t size, int32_t kind, int32_t stage) {
        return game_car_part_code(file, size, kind, stage);
    };
    hooks.evaluate_owned_car = [](void *, AdhocContext *vm, AdhocObject *car, int32_t out[3]) {
        return game_evaluate_owned_car(vm, car, out);
    };
    // The list is changed in place and nothing is returned. The caller provides room for all 128
    // codes.
    hooks.insert_sorted_code = [](void *, uint64_t list[128], uint64_t code) { game_insert_sorted_code(list, code); };
    hooks.bind_calendar_natives = [](void *, AdhocContext *vm, AdhocObject *cls) {
        game_bind_calendar_natives(vm, cls);
    };
    hooks.mark_dirty = [](void *, AdhocContext *vm, AdhocObject *game) { game_mark_dirty(vm, game); };
    hooks.register_car_setting_natives = [](void *, AdhocContext *vm, AdhocObject *car) {
        game_register_car_setting_natives(vm, car);
    };
    hooks.import_media = [](void *, DiscVolume *disc, const char *path, MenuImportCounts *out) {
        // Zeroed first, so that counts the import does not reach read as 0. The copy into the
        // menu's type goes by position (folders, photos, films, replays, skipped) and happens on
        // failure as well, which lets the caller show what was brought in before it stopped.
        ImportCounts counts = {};
        int ok = import_console_media(disc, path, &counts);
        *out = {counts.folders, counts.photos, counts.films, counts.replays, counts.skipped};
        return ok;
    };
    hooks.parse_film = [](void *, const uint8_t *bytes, uint64_t size, MenuFilmInfo *out) {
        return profile_film_info(bytes, size, out);
    };
    hooks.reset_pad_config = [](void *, PadMapping *map, int32_t player) { game_reset_pad_config(map, player); };
    hooks.read_pad_config = [](void *, AdhocContext *vm, AdhocObject *option, int32_t player, PadMapping *out) {
        game_read_pad_config(vm, option, player, out);
    };
    hooks.get_option_ints = [](void *, const char *key, int32_t *out, int32_t count) {
        return save_get_option_ints(key, out, count);
    };
    hooks.part_price = [](void *, uint32_t rule, const uint8_t *row, size_t row_size) {
        return game_part_price(rule, row, row_size);
    };
    hooks.car_model_year = [](void *, const uint8_t *car_row) { return game_car_model_year(car_row); };
    hooks.format_thousands = [](void *, double value, char *out, size_t size) {
        return game_format_thousands(value, out, size);
    };
    hooks.race_row_value = [](void *, const uint8_t *race_row, int field) {
        return game_race_row_value(race_row, field);
    };
    hooks.race_prize = [](void *, const uint8_t *race_row, int place) { return game_race_prize(race_row, place); };
    // The race tables are fetched at the moment of the call, so registering the hook does not
    // depend on them being ready.
    hooks.additional_driver_points = [](void *, int place) {
        return core_additional_driver_points(core_race_tables(), place);
    };
    hooks.calendar_event = [](void *, AdhocContext *vm, AdhocObject *calendar, int32_t argc, const AdhocValue *argv,
                              uint8_t out[16]) { return game_calendar_event(vm, calendar, argc, argv, out); };
    hooks.diary_names = [](void *) { return game_diary_names(); };
    hooks.make_car_available = [](void *) { return game_make_car_available(); };
    hooks.make_car = [](void *, AdhocContext *vm, AdhocObject *car, const char *label, int32_t colour,
                        int64_t distance) { return game_make_car(vm, car, label, colour, distance); };
    // Both helpers write into the same table and have to run before the hand-over below, so that
    // the menu host receives it with the slot, file and recorder hooks in place.
    profile_fill_save_manager_hooks(&hooks);
    profile_fill_recorder_hooks(&hooks);
    menu_set_game_hooks(&hooks);
}

// As in the menu table, the screen is looked up by host inside each callback, so this can run
// before the screen exists.
void profile_register_app_hooks(void)
{
    AppGameHooks hooks;
    // Comes first because it writes to the same table: run after the assignments below, it could
    // overwrite the screen's entries.
    game_fill_app_hooks(&hooks);
    // A built screen's page is 0 or higher, since the build fails without a page; -1 therefore
    // clearly means that this host has no screen.
    hooks.profile_start_page = [](void *, MenuHost *host) {
        ProfileScreen *screen = profile_screen_of(host);
        return screen ? screen->page : -1;
    };
    hooks.profile_show_welcome = [](void *, MenuHost *host) {
        ProfileScreen *screen = profile_screen_of(host);
        if (screen)
            profile_show_welcome(screen);
    };
    // Returns 0 both when the host has no screen and when the screen did not use the key, so the
    // caller can treat the two alike and handle the key elsewhere.
    hooks.profile_name_key = [](void *, MenuHost *host, int32_t key, const char *text) {
        ProfileScreen *screen = profile_screen_of(host);
        return screen ? profile_name_entry_key(screen, key, text) : 0;
    };
    hooks.profile_set_compact_buttons = [](void *, MenuHost *host, int32_t compact) {
        if (ProfileScreen *screen = profile_screen_of(host))
            profile_set_compact_buttons(screen, compact);
    };
    hooks.profile_refresh_name_entry = [](void *, MenuHost *host) {
        if (ProfileScreen *screen = profile_screen_of(host))
            profile_refresh_name_entry(screen);
    };
    app_set_game_hooks(&hooks);
}
