/*
 * menu_hooks.cpp: the hook tables of the subsystems above the menu host
 * (game state, race session, renderer, showroom, audio, front end). Each
 * owner registers its table from the process entry; until then, and for
 * every member it leaves null, the wrappers here give the nothing-answer.
 * The clock of waits and dialogs is a table of the same shape whose null
 * default is the platform clock.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <string.h>

// The tables are held by value and start zeroed as statics, so each wrapper can be called before
// any owner has registered.
static MenuGameHooks g_game;
static MenuRaceHooks g_race;
static MenuRenderHooks g_render;
static MenuShowroomHooks g_showroom;
static MenuAudioHooks g_audio;
static MenuFrontendHooks g_frontend;
static MenuClockHooks g_clock;

// The struct is copied, so the caller's own may be a temporary, but whatever its `user` pointer
// refers to must live as long as the hooks are in use. Null clears the table. A second call
// replaces the whole table and merges nothing: registering one with only `load_slot` set drops
// every hook set before. The other setters work the same way.
void menu_set_game_hooks(const MenuGameHooks *hooks)
{
    g_game = hooks ? *hooks : MenuGameHooks{};
}

void menu_set_race_hooks(const MenuRaceHooks *hooks)
{
    g_race = hooks ? *hooks : MenuRaceHooks{};
}

void menu_set_render_hooks(const MenuRenderHooks *hooks)
{
    g_render = hooks ? *hooks : MenuRenderHooks{};
}

void menu_set_showroom_hooks(const MenuShowroomHooks *hooks)
{
    g_showroom = hooks ? *hooks : MenuShowroomHooks{};
}

void menu_set_audio_hooks(const MenuAudioHooks *hooks)
{
    g_audio = hooks ? *hooks : MenuAudioHooks{};
}

// Gives the live table, not a copy, so the pointer is never null and shows later registrations
// too. Its members can still be null and need a test before each call, which the wrappers
// otherwise do.
const MenuAudioHooks *menu_audio_hooks(void)
{
    return &g_audio;
}

void menu_set_frontend_hooks(const MenuFrontendHooks *hooks)
{
    g_frontend = hooks ? *hooks : MenuFrontendHooks{};
}

// The two members fall back separately. A table with only `now_ns` set still sleeps on the
// platform clock, so a replacement clock that must advance with its sleeps needs both.
void menu_set_clock_hooks(const MenuClockHooks *hooks)
{
    g_clock = hooks ? *hooks : MenuClockHooks{};
}

/* --- clock --- */

uint64_t menu_now_ns(void)
{
    // Nanoseconds here, while menu_sleep_ms takes milliseconds: a wait of 5 ms is 5000000 in this
    // unit.
    return g_clock.now_ns ? g_clock.now_ns(g_clock.user) : plat_now_ns();
}

void menu_sleep_ms(uint32_t milliseconds)
{
    if (g_clock.sleep_ms)
        g_clock.sleep_ms(g_clock.user, milliseconds);
    else
        plat_sleep_ms(milliseconds);
}

/* --- game state --- */

int32_t menu_game_current_slot(void)
{
    // Without a hook the answer is 0, which a caller cannot tell from a hook that reports slot 0.
    return g_game.current_slot ? g_game.current_slot(g_game.user) : 0;
}

void menu_game_push_to_vm(AdhocContext *vm, AdhocObject *game)
{
    if (g_game.push_game_to_vm)
        g_game.push_game_to_vm(g_game.user, vm, game);
}

// `flags` goes to the hook uninterpreted; without one nothing is pulled and the script object
// stays as it was.
int menu_game_pull_from_vm(AdhocContext *vm, AdhocObject *game, int32_t flags)
{
    return g_game.pull_game_from_vm ? g_game.pull_game_from_vm(g_game.user, vm, game, flags) : 0;
}

int menu_game_auto_save_enabled(void)
{
    return g_game.auto_save_enabled ? g_game.auto_save_enabled(g_game.user) : 0;
}

// Asks the owner each time and keeps no flag here, so menu_game_mark_unsaved_changes shows up in
// this answer only if the owner's two hooks share their state.
int menu_game_has_unsaved_changes(void)
{
    return g_game.has_unsaved_changes ? g_game.has_unsaved_changes(g_game.user) : 0;
}

void menu_game_mark_unsaved_changes(void)
{
    if (g_game.mark_unsaved_changes)
        g_game.mark_unsaved_changes(g_game.user);
}

// Never null: both a missing hook and a hook that returns null become an empty string, so callers
// can print or measure the text directly.
const char *menu_game_status_text(void)
{
    const char *text = g_game.status_text ? g_game.status_text(g_game.user) : nullptr;
    return text ? text : "";
}

void menu_game_register_pad_natives(AdhocContext *vm, AdhocObject *option)
{
    if (g_game.register_pad_natives)
        g_game.register_pad_natives(g_game.user, vm, option);
}

// The 0 of a missing hook looks the same as a 0 from the hook, so it must not be taken as written.
int menu_game_write_now(void)
{
    return g_game.write_now ? g_game.write_now(g_game.user) : 0;
}

// Null when nobody builds the screen, so the result needs a test before use.
ProfileScreen *menu_game_build_profile_screen(MenuHost *host)
{
    return g_game.build_profile_screen ? g_game.build_profile_screen(g_game.user, host) : nullptr;
}

void menu_game_set_compact_buttons(ProfileScreen *screen, int32_t compact)
{
    if (g_game.set_compact_buttons)
        g_game.set_compact_buttons(g_game.user, screen, compact);
}

// `out` is left untouched without a hook. Test the result before reading the record, or clear the
// record first.
int menu_game_read_full_car(AdhocContext *vm, AdhocObject *car, FullCarRecord *out)
{
    return g_game.read_full_car ? g_game.read_full_car(g_game.user, vm, car, out) : 0;
}

// The hook may fill all twelve floats, so a shorter array must not be passed; the size in the
// parameter is not checked by the language.
int menu_game_car_model_values(AdhocContext *vm, AdhocObject *car, float out[12])
{
    return g_game.car_model_values ? g_game.car_model_values(g_game.user, vm, car, out) : 0;
}

int menu_game_menu_stack_op(AdhocContext *vm, AdhocObject *game, const char *operation, int32_t argc,
                            const AdhocValue *argv, AdhocValue *out)
{
    if (g_game.menu_stack_op)
        return g_game.menu_stack_op(g_game.user, vm, game, operation, argc, argv, out);
    // A script reads `out` as the result of its call, so it has to hold a value even when no owner
    // handles the operation.
    adhoc_make_nil(out);
    return 0;
}

void menu_game_register_car_setting_natives(AdhocContext *vm, AdhocObject *car)
{
    if (g_game.register_car_setting_natives)
        g_game.register_car_setting_natives(g_game.user, vm, car);
}

// `out` is not written without a hook, so counts shown after a 0 must have been cleared by the
// caller.
int menu_game_import_media(DiscVolume *disc, const char *path, MenuImportCounts *out)
{
    return g_game.import_media ? g_game.import_media(g_game.user, disc, path, out) : 0;
}

// The missing answer is -1, not 0, so that it cannot pass for a price of 0. Test for a negative
// result before adding the value to a total.
int64_t menu_game_part_price(uint32_t rule, const uint8_t *row, size_t row_size)
{
    return g_game.part_price ? g_game.part_price(g_game.user, rule, row, row_size) : -1;
}

// 0 stands for no year here, so it should not be shown or compared as one.
int32_t menu_game_car_model_year(const uint8_t *car_row)
{
    return g_game.car_model_year ? g_game.car_model_year(g_game.user, car_row) : 0;
}

// Without a hook `out` is not even terminated. Print it only after a result other than 0, or put
// an empty string there first.
int menu_game_format_thousands(double value, char *out, size_t size)
{
    return g_game.format_thousands ? g_game.format_thousands(g_game.user, value, out, size) : 0;
}

int32_t menu_game_race_row_value(const uint8_t *race_row, int field)
{
    return g_game.race_row_value ? g_game.race_row_value(g_game.user, race_row, field) : 0;
}

// 64 bits wide, unlike the 32-bit points and row values around it; keep that width when storing
// the sum.
int64_t menu_game_race_prize(const uint8_t *race_row, int place)
{
    return g_game.race_prize ? g_game.race_prize(g_game.user, race_row, place) : 0;
}

int32_t menu_game_additional_driver_points(int place)
{
    return g_game.additional_driver_points ? g_game.additional_driver_points(g_game.user, place) : 0;
}

// The sixteen bytes of `out` are written by the hook alone and hold nothing new after the 0 of a
// missing one.
int menu_game_calendar_event(AdhocContext *vm, AdhocObject *calendar, int32_t argc, const AdhocValue *argv,
                             uint8_t out[16])
{
    return g_game.calendar_event ? g_game.calendar_event(g_game.user, vm, calendar, argc, argv, out) : 0;
}

// Can be null, unlike the status text and the save folder, which become empty strings.
const uint8_t *menu_game_diary_names(void)
{
    return g_game.diary_names ? g_game.diary_names(g_game.user) : nullptr;
}

// This has a hook of its own and does not look at `make_car`. A table that sets only `make_car`
// still answers 0 here, so an owner that offers cars must set both.
int menu_game_make_car_available(void)
{
    return g_game.make_car_available ? g_game.make_car_available(g_game.user) : 0;
}

int menu_game_make_car(AdhocContext *vm, AdhocObject *car, const char *label, int32_t colour, int64_t distance)
{
    return g_game.make_car ? g_game.make_car(g_game.user, vm, car, label, colour, distance) : 0;
}

// Uses a separate hook from menu_game_load_slot_ex. Neither wrapper falls back to the other, so a
// table with only one of them set serves only that call.
int menu_game_load_slot(int32_t slot)
{
    return g_game.load_slot ? g_game.load_slot(g_game.user, slot) : 0;
}

// `reader` and `writer` carry the transfer and `io_user` is handed along for them, as distinct
// from the table's own `user`, which goes to the hook.
int menu_game_load_slot_ex(int32_t slot, MenuProfileReadFn reader, MenuProfileWriteFn writer, void *io_user)
{
    return g_game.load_slot_ex ? g_game.load_slot_ex(g_game.user, slot, reader, writer, io_user) : 0;
}

int menu_game_write_slot(MenuProfileWriteFn writer, void *io_user)
{
    return g_game.write_slot ? g_game.write_slot(g_game.user, writer, io_user) : 0;
}

// The hook is given both the slot and the name, whereas menu_game_rename_profile passes no slot
// and leaves the choice of profile to the owner.
int menu_game_new_profile(int32_t slot, const char *name, MenuProfileWriteFn writer, void *io_user)
{
    return g_game.new_profile ? g_game.new_profile(g_game.user, slot, name, writer, io_user) : 0;
}

int menu_game_rename_profile(const char *name, MenuProfileWriteFn writer, void *io_user)
{
    return g_game.rename_profile ? g_game.rename_profile(g_game.user, name, writer, io_user) : 0;
}

int menu_game_import_to_slot(int32_t slot, const char *path, MenuProfileWriteFn writer, void *io_user)
{
    return g_game.import_to_slot ? g_game.import_to_slot(g_game.user, slot, path, writer, io_user) : 0;
}

// `out` may be null when only the result matters. The hook then gets a local summary that is
// dropped on return, so it can write through its pointer without a test.
int menu_game_slot_summary(int32_t slot, MenuSlotSummary *out)
{
    MenuSlotSummary ignored;
    return g_game.slot_summary ? g_game.slot_summary(g_game.user, slot, out ? out : &ignored) : 0;
}

int menu_game_read_slot_into(AdhocContext *vm, AdhocObject *object, int32_t slot)
{
    return g_game.read_slot_into ? g_game.read_slot_into(g_game.user, vm, object, slot) : 0;
}

// Neither `bytes` nor `size` is set when there is no hook. Start them at null and 0 if they are
// read or freed whatever the result.
int menu_game_read_container_or_backup(const char *path, uint8_t **bytes, uint64_t *size)
{
    return g_game.read_container_or_backup ? g_game.read_container_or_backup(g_game.user, path, bytes, size) : 0;
}

int menu_game_parse_film(const uint8_t *bytes, uint64_t size, MenuFilmInfo *out)
{
    return g_game.parse_film ? g_game.parse_film(g_game.user, bytes, size, out) : 0;
}

int menu_game_write_container(const char *path, const void *bytes, uint64_t size)
{
    return g_game.write_container ? g_game.write_container(g_game.user, path, bytes, size) : 0;
}

int menu_game_make_folders(const char *path)
{
    return g_game.make_folders ? g_game.make_folders(g_game.user, path) : 0;
}

// Never null, but empty when no folder is known. Test for that before joining a file name to it,
// since an empty folder plus "/name" would point at the root.
const char *menu_game_save_folder(void)
{
    const char *folder = g_game.save_folder ? g_game.save_folder(g_game.user) : nullptr;
    return folder ? folder : "";
}

// `status` must be a real buffer of MENU_PACKAGE_STATUS_SIZE bytes, since its first byte is
// written before the hook is looked up. That way it is a valid empty string even if no hook runs.
int menu_game_export_player(int32_t slot, const char *target, MenuPackageProgressFn progress, void *progress_user,
                            char status[MENU_PACKAGE_STATUS_SIZE])
{
    status[0] = 0;
    return g_game.export_player ? g_game.export_player(g_game.user, slot, target, progress, progress_user, status) : 0;
}

// Clears `status` first just as the export does. `progress_user` belongs to the progress callback;
// no separate pointer is passed for `writer`.
int menu_game_import_player(int32_t slot, const char *file, MenuProfileWriteFn writer, MenuPackageProgressFn progress,
                            void *progress_user, char status[MENU_PACKAGE_STATUS_SIZE])
{
    status[0] = 0;
    return g_game.import_player
               ? g_game.import_player(g_game.user, slot, file, writer, progress, progress_user, status)
               : 0;
}

int menu_game_record_note_result(uint32_t *word, int32_t kind, int32_t code)
{
    return g_game.record_note_result ? g_game.record_note_result(g_game.user, word, kind, code) : 0;
}

// The result is held between 0 and `maximum`, so callers can loop over `names` up to it without a
// further test. With a maximum of 10, a hook result of -3 gives 0 and one of 12 gives 10.
int menu_race_read_replay_playlist(char (*names)[64], int32_t maximum)
{
    int n = g_race.replay_read_playlist ? g_race.replay_read_playlist(g_race.user, names, maximum) : 0;
    return n < 0 ? 0 : n > maximum ? maximum : n;
}

// Reports the hook's result as it is, so unlike the reading side it is not a count limited by this
// wrapper.
int menu_race_write_replay_playlist(const char (*names)[64], int32_t count)
{
    return g_race.replay_write_playlist ? g_race.replay_write_playlist(g_race.user, names, count) : 0;
}

// Held to the same range as the playlist, so a hook may report an error as a negative number or a
// total larger than the array, and the caller still sees a usable count.
int menu_race_list_replays(char (*names)[64], int32_t maximum)
{
    int n = g_race.replay_list_files ? g_race.replay_list_files(g_race.user, names, maximum) : 0;
    return n < 0 ? 0 : n > maximum ? maximum : n;
}

// A missing hook leaves `out` as it was, so a record that is later given to menu_race_free_replay
// should start in a cleared state.
int menu_race_load_replay(const char *name, ReplayRecord *out)
{
    return g_race.replay_load_file ? g_race.replay_load_file(g_race.user, name, out) : 0;
}

// Both outputs are reset before the hook runs, so after a missing hook the caller holds null and 0
// and not old values. Neither pointer may be null.
int menu_race_serialize_replay(const ReplayRecord *record, uint8_t **bytes, size_t *size)
{
    *bytes = nullptr;
    *size = 0;
    return g_race.replay_serialize ? g_race.replay_serialize(g_race.user, record, bytes, size) : 0;
}

// `name` is writable and comes with its size, so the hook can hand back a name;
// menu_race_save_replay_as takes a fixed one from the caller instead.
int menu_race_save_replay(const ReplayRecord *record, char *name, size_t size)
{
    return g_race.replay_save_file ? g_race.replay_save_file(g_race.user, record, name, size) : 0;
}

int menu_race_save_replay_as(const ReplayRecord *record, const char *name)
{
    return g_race.replay_save_file_as ? g_race.replay_save_file_as(g_race.user, record, name) : 0;
}

int menu_race_delete_replay(const char *name)
{
    return g_race.replay_delete_file ? g_race.replay_delete_file(g_race.user, name) : 0;
}

// Passes even a null record on, unlike the model and sound wrappers, so that case is up to the
// hook.
void menu_race_free_replay(ReplayRecord *record)
{
    if (g_race.replay_record_free)
        g_race.replay_record_free(g_race.user, record);
}

int menu_race_copy_current_setup(const FullCarRecord *car, CarSetupSlot *out, int32_t *color_index)
{
    return g_race.copy_current_setup ? g_race.copy_current_setup(g_race.user, car, out, color_index) : 0;
}

void menu_game_register_natives(AdhocContext *vm, AdhocObject *game)
{
    if (g_game.register_natives)
        g_game.register_natives(g_game.user, vm, game);
}

// Does not reset `bytes` and `size` as the replay serializer does; the caller has to do so if it
// reads them after a 0.
int menu_game_snapshot(AdhocContext *vm, AdhocObject *game, uint8_t **bytes, size_t *size)
{
    return g_game.snapshot_game ? g_game.snapshot_game(g_game.user, vm, game, bytes, size) : 0;
}

int menu_game_replace(AdhocContext *vm, AdhocObject *game, const void *payload, size_t size)
{
    return g_game.replace_game ? g_game.replace_game(g_game.user, vm, game, payload, size) : 0;
}

// Returns a size, where 0 covers both a missing hook and an empty answer. `out` is then not
// written by this wrapper.
size_t menu_game_read_blob(AdhocContext *vm, AdhocObject *object, const char *key, void *out, size_t capacity)
{
    return g_game.read_blob ? g_game.read_blob(g_game.user, vm, object, key, out, capacity) : 0;
}

void menu_game_profile_begin(MenuHost *host)
{
    if (g_game.profile_begin)
        g_game.profile_begin(g_game.user, host);
}

void menu_race_attach_custom_tile(MenuHost *host)
{
    if (g_race.attach_custom_tile)
        g_race.attach_custom_tile(g_race.user, host);
}

// None of the five outputs is touched without a hook, so a 0 must stop the caller from starting a
// race from them.
int menu_race_take_custom_race(MenuHost *host, char *course, char *car, int32_t *colour, int32_t *field,
                               int32_t *thunder)
{
    return g_race.take_custom_race ? g_race.take_custom_race(g_race.user, host, course, car, colour, field, thunder)
                                   : 0;
}

void menu_audio_jukebox_detach(MenuHost *host)
{
    if (g_audio.jukebox_detach)
        g_audio.jukebox_detach(g_audio.user, host);
}

void menu_audio_stop_music_source(void)
{
    if (g_audio.stop_music_source)
        g_audio.stop_music_source(g_audio.user);
}

// The hook has to keep its count within `maximum` itself, as the result is passed on unchanged
// here.
int menu_game_list_demo_replays(DiscVolume *disc, char (*names)[64], int maximum)
{
    return g_game.list_demo_replays ? g_game.list_demo_replays(g_game.user, disc, names, maximum) : 0;
}

// The pointer is opaque to this code: the two decode wrappers below hand such a pointer to their
// hooks without looking inside. Null means there is no decoder.
void *menu_game_open_replay_decoder(DiscVolume *disc)
{
    return g_game.open_replay_decoder ? g_game.open_replay_decoder(g_game.user, disc) : nullptr;
}

// `msg` is written by the hook only. Without one the result is 0 and the buffer keeps its old
// content, so clear it before the call if it is shown on failure.
int menu_game_decode_disc_replay(void *decoder, const char *disc_path, ReplayRecord *out, char *msg, size_t size)
{
    return g_game.decode_disc_replay ? g_game.decode_disc_replay(g_game.user, decoder, disc_path, out, msg, size) : 0;
}

int menu_game_decode_stored_replay(void *decoder, const char *name, ReplayRecord *out, char *msg, size_t size)
{
    return g_game.decode_stored_replay ? g_game.decode_stored_replay(g_game.user, decoder, name, out, msg, size)
                                       : 0;
}

// -1 for no answer, because 0 could be taken for the first licence.
int menu_race_licence_index(const char *id)
{
    return g_race.licence_index ? g_race.licence_index(g_race.user, id) : -1;
}

// `fallback` is used twice: it is the answer without a hook, and it also goes to the hook, which
// can return it for a key it does not have.
double menu_game_get_option_number(const char *key, double fallback)
{
    return g_game.get_option_number ? g_game.get_option_number(g_game.user, key, fallback) : fallback;
}

int menu_game_copy_saved_options(AdhocContext *vm, AdhocObject *game)
{
    return g_game.copy_saved_options ? g_game.copy_saved_options(g_game.user, vm, game) : 0;
}

// A 0 leaves `out` as the caller prepared it, so defaults can be filled in before the call.
int menu_game_get_option_blob(const char *key, void *out, size_t capacity)
{
    return g_game.get_option_blob ? g_game.get_option_blob(g_game.user, key, out, capacity) : 0;
}

int menu_game_set_option_blob(const char *key, const void *bytes, size_t size)
{
    return g_game.set_option_blob ? g_game.set_option_blob(g_game.user, key, bytes, size) : 0;
}

// Works without an owner too: each entry of the mapping is then set to -1 and `player` plays no
// part.
void menu_game_reset_pad_config(PadMapping *map, int32_t player)
{
    if (g_game.reset_pad_config) {
        g_game.reset_pad_config(g_game.user, map, player);
        return;
    }
    // Treats the mapping as a flat run of 32-bit integers. PadMapping must therefore hold at least
    // MENU_PAD_MAPPING_ENTRIES of them, and a change to its layout has to keep this loop in step.
    int32_t *entries = reinterpret_cast<int32_t *>(map);
    for (int32_t i = 0; i < MENU_PAD_MAPPING_ENTRIES; i++)
        entries[i] = -1;
}

// Falls back in two steps: without a read hook it asks for a reset, and without a reset hook that
// fills in -1. So `out` is not left as it was merely because hooks are missing.
void menu_game_read_pad_config(AdhocContext *vm, AdhocObject *option, int32_t player, PadMapping *out)
{
    if (g_game.read_pad_config)
        g_game.read_pad_config(g_game.user, vm, option, player, out);
    else
        menu_game_reset_pad_config(out, player);
}

// `count` is a number of integers, not bytes, in contrast to the capacity of the blob calls.
int menu_game_get_option_ints(const char *key, int32_t *out, int32_t count)
{
    return g_game.get_option_ints ? g_game.get_option_ints(g_game.user, key, out, count) : 0;
}

int menu_game_write_blob(AdhocContext *vm, AdhocObject *object, const char *key, const void *bytes, size_t size)
{
    return g_game.write_blob ? g_game.write_blob(g_game.user, vm, object, key, bytes, size) : 0;
}

/* --- race session --- */

void menu_race_run_menu_backdrop(RaceContext *race, float dt)
{
    if (g_race.run_menu_backdrop)
        g_race.run_menu_backdrop(g_race.user, race, dt);
}

// Without a session the answer stays 0 however often it is asked, so a loop that waits for the
// backdrop needs another way out.
int menu_race_backdrop_ready(RaceContext *race)
{
    return g_race.backdrop_ready ? g_race.backdrop_ready(g_race.user, race) : 0;
}

// `codes` and `out` run in parallel, with `count` entries each. After a 0 from a missing hook the
// ratings in `out` are not set.
int menu_race_rate_cars(void *evaluator, const uint64_t *codes, int32_t count, float *out)
{
    return g_race.rate_cars ? g_race.rate_cars(g_race.user, evaluator, codes, count, out) : 0;
}

// The one wrapper here that explains a missing hook in words, so the caller can show `message` on
// failure in either case. snprintf cuts the text to fit: a size of 8 leaves "no race".
int menu_race_begin_logger_analysis(RaceContext *race, char *message, size_t size)
{
    if (g_race.begin_logger_analysis)
        return g_race.begin_logger_analysis(g_race.user, race, message, size);
    snprintf(message, size, "no race session");
    return 0;
}

void menu_race_finish_logger_analysis(RaceContext *race, int32_t slot, int ok)
{
    if (g_race.finish_logger_analysis)
        g_race.finish_logger_analysis(g_race.user, race, slot, ok);
}

// -1 and not 0 when there is no hook, so a caller that steps until the work ends can tell the two
// apart. `progress` is not written then.
int menu_race_step_logger_analysis(RaceContext *race, float seconds, float *progress)
{
    return g_race.step_logger_analysis ? g_race.step_logger_analysis(g_race.user, race, seconds, progress) : -1;
}

int menu_race_describe_logger_sources(RaceContext *race, MenuLoggerSources *out)
{
    return g_race.describe_logger_sources ? g_race.describe_logger_sources(g_race.user, race, out) : 0;
}

/* --- renderer --- */

GpuModel *menu_render_upload_model(const AssetModel *model)
{
    // A null result can go straight to menu_render_free_model, which ignores it.
    return g_render.upload_model ? g_render.upload_model(g_render.user, model) : nullptr;
}

// The null test spares the hook: it is only ever called with a model to free.
void menu_render_free_model(GpuModel *model)
{
    if (model && g_render.free_model)
        g_render.free_model(g_render.user, model);
}

// Begin, draw and end are looked up one by one, so an owner that needs them as a bracket around
// its drawing must set all three.
void menu_render_begin_3d_clipped(float x, float y, float w, float h, const UiImage *target)
{
    if (g_render.begin_3d_clipped)
        g_render.begin_3d_clipped(g_render.user, x, y, w, h, target);
}

// `model` is passed on untested, so a null from a failed upload would reach the hook.
void menu_render_draw_model_lit(GpuModel *model, const MenuModelDraw *input)
{
    if (g_render.draw_model_lit)
        g_render.draw_model_lit(g_render.user, model, input);
}

void menu_render_end_3d(void)
{
    if (g_render.end_3d)
        g_render.end_3d(g_render.user);
}

/* --- showroom and Photo Outing --- */

int menu_showroom_read_photo_params(DiscVolume *disc, float out[MENU_PHOTO_PARAM_COUNT])
{
    return g_showroom.read_photo_params ? g_showroom.read_photo_params(g_showroom.user, disc, out) : 0;
}

int menu_showroom_place_photo_car(PhotoShot *shot, const PhotoScene *scene)
{
    return g_showroom.place_photo_car ? g_showroom.place_photo_car(g_showroom.user, shot, scene) : 0;
}

// Takes two hosts, and their order matters: `host` comes first and `garage_host` second, with
// nothing in the types to catch a swap.
int menu_showroom_load_photo_scene(MenuHost *host, MenuHost *garage_host, const char *course, const char *car,
                                   int32_t colour)
{
    return g_showroom.load_photo_scene
               ? g_showroom.load_photo_scene(g_showroom.user, host, garage_host, course, car, colour)
               : 0;
}

// May give null. The showroom wrappers below pass their pointer on without a test, unlike the
// sound ones, so the caller or the hook has to deal with that.
Showroom *menu_showroom_create(const char *disc_image_path)
{
    return g_showroom.create ? g_showroom.create(g_showroom.user, disc_image_path) : nullptr;
}

void menu_showroom_draw(Showroom *showroom, const char *car_code, float step)
{
    if (g_showroom.draw)
        g_showroom.draw(g_showroom.user, showroom, car_code, step);
}

// Has its own hook and does not fall back to the plain draw, so nothing is drawn if only `draw` is
// set.
void menu_showroom_draw_shop(Showroom *showroom, const char *car_code, float step, const MenuShopView *view)
{
    if (g_showroom.draw_shop)
        g_showroom.draw_shop(g_showroom.user, showroom, car_code, step, view);
}

// Without a hook the answer is -1, kept apart from the 0 that a hook may give.
int menu_showroom_poll_car(Showroom *showroom, const char *car_code)
{
    return g_showroom.poll_car ? g_showroom.poll_car(g_showroom.user, showroom, car_code) : -1;
}

void menu_showroom_set_car(Showroom *showroom, const char *car_code, int32_t color)
{
    if (g_showroom.set_car)
        g_showroom.set_car(g_showroom.user, showroom, car_code, color);
}

// Changes the colour without naming a car, while menu_showroom_set_car passes code and colour
// together.
void menu_showroom_set_color(Showroom *showroom, int32_t color)
{
    if (g_showroom.set_color)
        g_showroom.set_color(g_showroom.user, showroom, color);
}

void menu_showroom_set_wheel(Showroom *showroom, const char *wheel)
{
    if (g_showroom.set_wheel)
        g_showroom.set_wheel(g_showroom.user, showroom, wheel);
}

void menu_showroom_set_wing(Showroom *showroom, const char *wing)
{
    if (g_showroom.set_wing)
        g_showroom.set_wing(g_showroom.user, showroom, wing);
}

// Works on the shop view and needs no showroom; the view is not const, so the hook can write the
// motion's result into it.
void menu_showroom_apply_face_motion(MenuShopView *view, const AssetMotion *motion, float time)
{
    if (g_showroom.apply_face_motion)
        g_showroom.apply_face_motion(g_showroom.user, view, motion, time);
}

/* --- audio --- */

MenuSound *menu_audio_sound_create(DiscVolume *disc)
{
    // Null when there is no audio. The other sound wrappers accept that null, so callers can keep
    // it and go on without testing it each time.
    return g_audio.sound_create ? g_audio.sound_create(g_audio.user, disc) : nullptr;
}

void menu_audio_sound_destroy(MenuSound *sound)
{
    if (sound && g_audio.sound_destroy)
        g_audio.sound_destroy(g_audio.user, sound);
}

void menu_audio_jukebox_attach(MenuHost *host)
{
    if (g_audio.jukebox_attach)
        g_audio.jukebox_attach(g_audio.user, host);
}

// A change made while the sound is null is dropped and not remembered for one created later.
void menu_audio_sound_set_volume(MenuSound *sound, float volume)
{
    if (sound && g_audio.sound_set_volume)
        g_audio.sound_set_volume(g_audio.user, sound, volume);
}

// && binds tighter than ?:, so both the sound and the hook are needed before the call, and 0 comes
// back if either is missing.
int menu_audio_sound_play(MenuSound *sound, const char *effect)
{
    return sound && g_audio.sound_play ? g_audio.sound_play(g_audio.user, sound, effect) : 0;
}

int menu_audio_sound_load_shutter(MenuSound *sound, const char *type)
{
    return sound && g_audio.sound_load_shutter ? g_audio.sound_load_shutter(g_audio.user, sound, type) : 0;
}

/* --- front end --- */

void menu_frontend_options_build_screen(const AppSettings *settings, MenuHost *host)
{
    if (g_frontend.options_build_screen)
        g_frontend.options_build_screen(g_frontend.user, settings, host);
}

// `out_click` is cleared before the hook is looked up, so it must not be null, and it reads as no
// click when nothing handles the event. The result is then -1, as 0 could be taken for the first
// entry of `buttons`.
int32_t menu_frontend_dialog_pick(UiProject *dialog, int desktop_input, UiWidget *const *buttons, int32_t count,
                                  const InputEvent *event, int32_t *out_click)
{
    *out_click = 0;
    if (!g_frontend.options_dialog_pick)
        return -1;
    return g_frontend.options_dialog_pick(g_frontend.user, dialog, desktop_input, buttons, count, event, out_click);
}

// `event` is not const: the hook may rewrite it, so use the event after this call and not a copy
// made before.
int menu_frontend_desktop_input(MenuHost *host, int desktop_input, InputEvent *event)
{
    return g_frontend.options_menu_desktop_input
               ? g_frontend.options_menu_desktop_input(g_frontend.user, host, desktop_input, event)
               : 0;
}

// Here the event is const, so this call can only observe it and its place among the input steps
// does not alter what the others see.
void menu_frontend_input_device(MenuHost *host, int input_hints, const InputEvent *event)
{
    if (g_frontend.options_menu_input_device)
        g_frontend.options_menu_input_device(g_frontend.user, host, input_hints, event);
}

/* ------------------------------------------------------------------ */
/* Cars and the recorders                                               */

int menu_game_read_compact_unit(AdhocContext *vm, AdhocObject *car, uint8_t out[32])
{
    if (g_game.read_compact_unit)
        return g_game.read_compact_unit(g_game.user, vm, car, out);
    // Zeroed so that the caller may store or compare the 32 bytes even after a 0;
    // menu_game_read_full_car gives no such promise for its record.
    memset(out, 0, 32);
    return 0;
}

// The missing answer is the largest 64-bit value, not 0. Compare with UINT64_MAX before the code
// is used or put in a list.
uint64_t menu_game_car_part_code(const uint8_t *file, size_t size, int32_t kind, int32_t stage)
{
    return g_game.car_part_code ? g_game.car_part_code(g_game.user, file, size, kind, stage) : UINT64_MAX;
}

int menu_game_evaluate_owned_car(AdhocContext *vm, AdhocObject *car, int32_t out[3])
{
    return g_game.evaluate_owned_car ? g_game.evaluate_owned_car(g_game.user, vm, car, out) : 0;
}

// Works in place on an array of 128 codes, and the list stays as it was without a hook. No result
// tells whether the code went in.
void menu_game_insert_sorted_code(uint64_t list[128], uint64_t code)
{
    if (g_game.insert_sorted_code)
        g_game.insert_sorted_code(g_game.user, list, code);
}

void menu_game_bind_calendar_natives(AdhocContext *vm, AdhocObject *cls)
{
    if (g_game.bind_calendar_natives)
        g_game.bind_calendar_natives(g_game.user, vm, cls);
}

// Separate from menu_game_mark_unsaved_changes: this one names the script's game object, and
// neither wrapper calls the other.
void menu_game_mark_dirty(AdhocContext *vm, AdhocObject *game)
{
    if (g_game.mark_dirty)
        g_game.mark_dirty(g_game.user, vm, game);
}

int menu_game_store_oil_state(AdhocContext *vm, AdhocObject *game, const uint8_t oil[32])
{
    return g_game.store_oil_state ? g_game.store_oil_state(g_game.user, vm, game, oil) : 0;
}

// `best_position` and `prize_out` are written by the hook alone. Give them starting values if they
// are shown whatever the result.
int menu_game_record_event_result(AdhocContext *vm, AdhocObject *game, const MenuEventResult *result,
                                  int32_t *best_position, int32_t *prize_out)
{
    return g_game.record_event_result
               ? g_game.record_event_result(g_game.user, vm, game, result, best_position, prize_out)
               : 0;
}

int menu_game_record_championship_result(AdhocContext *vm, AdhocObject *game, const MenuChampionshipResult *result,
                                         int32_t *credited, int32_t *grand_paid)
{
    return g_game.record_championship_result
               ? g_game.record_championship_result(g_game.user, vm, game, result, credited, grand_paid)
               : 0;
}

// Takes the same result type as an ordinary event but reports only the credits, with no best
// position.
int menu_game_record_mission_result(AdhocContext *vm, AdhocObject *game, const MenuEventResult *result,
                                    int32_t *credited)
{
    return g_game.record_mission_result ? g_game.record_mission_result(g_game.user, vm, game, result, credited)
                                        : 0;
}

// `record` is not const, so the hook can update the caller's copy along with the game; without a
// hook both stay as they were.
int menu_game_record_licence_attempt(AdhocContext *vm, AdhocObject *game, const char *licence_id,
                                     MenuLicenceRecord *record, int32_t attempt_state, uint32_t time_ms,
                                     int32_t date)
{
    return g_game.record_licence_attempt ? g_game.record_licence_attempt(g_game.user, vm, game, licence_id, record,
                                                                         attempt_state, time_ms, date)
                                         : 0;
}

// On the 0 of a missing hook `out` keeps its old content, which must not be read as an empty
// record.
int menu_game_read_licence_record(AdhocContext *vm, AdhocObject *game, const char *licence_id,
                                  MenuLicenceRecord *out)
{
    return g_game.read_licence_record ? g_game.read_licence_record(g_game.user, vm, game, licence_id, out) : 0;
}

// The missing answer is a large number and not 0, so that a test for a shorter time is still won
// by any smaller value. A 0 would look like a time nobody can beat.
uint32_t menu_game_licence_best_time(AdhocContext *vm, AdhocObject *game, const char *licence_id)
{
    return g_game.licence_best_time ? g_game.licence_best_time(g_game.user, vm, game, licence_id) : 359999999u;
}

int menu_game_store_licence_visit(AdhocContext *vm, AdhocObject *game, const char *licence_id)
{
    return g_game.store_licence_visit ? g_game.store_licence_visit(g_game.user, vm, game, licence_id) : 0;
}

int menu_game_add_career_mileage(AdhocContext *vm, AdhocObject *game, int64_t a_uvid, int64_t v_uvid)
{
    return g_game.add_career_mileage ? g_game.add_career_mileage(g_game.user, vm, game, a_uvid, v_uvid) : 0;
}

// `out` needs room for 144 bytes, the same size that menu_game_store_championship_context takes,
// so a record read here can be changed and stored again. It is not filled in without a hook.
int menu_game_read_championship_context(AdhocContext *vm, AdhocObject *game, uint8_t out[144])
{
    return g_game.read_championship_context ? g_game.read_championship_context(g_game.user, vm, game, out) : 0;
}

// A 0 from a missing hook means the record was not kept, so a later read will not bring it back.
int menu_game_store_championship_context(AdhocContext *vm, AdhocObject *game, const uint8_t record[144])
{
    return g_game.store_championship_context ? g_game.store_championship_context(g_game.user, vm, game, record)
                                             : 0;
}
