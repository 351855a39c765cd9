/*
 * menu_save_natives.cpp: the natives that replace the console game's
 * memory-card save flow with native profiles: the Save buttons, the VX
 * Mode auto-save, the front entries that leave the career, and the
 * inheritance of the previous games' data from the imports folder. The
 * program's replay playlist cache lives here too.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The one %s takes the folder from menu_game_save_folder, and the last directory and the file in
// it share the same name.
#define MENU_INHERIT_FILE "%s/imports/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA"

// MENU_INHERIT_MIN_SIZE covers the fixed header reads: the last one, in menu_inherit_licences,
// takes bytes 116 to 119, so 120 bytes are enough for them. MENU_INHERIT_MAX_SIZE bounds the
// single allocation that holds the file.
enum {
    MENU_INHERIT_PATH_MAX = 1200,
    MENU_INHERIT_MIN_SIZE = 120,
    MENU_INHERIT_MAX_SIZE = 2097152,
    MENU_INHERIT_MONEY_MAX = 100000,
    MENU_REPLAY_PLAYLIST_MAX = 128,
};

/* ------------------------------------------------------------------ */
/* The replay playlist cache                                            */

static char g_replay_names[MENU_REPLAY_PLAYLIST_MAX][64];
static int32_t g_replay_count;
// Kept apart from the count, so that an empty playlist still counts as loaded and is not read
// again on each call.
static int g_replay_loaded;

void menu_cache_replay_playlist(void)
{
    if (g_replay_loaded)
        return;
    g_replay_count = menu_race_read_replay_playlist(g_replay_names, MENU_REPLAY_PLAYLIST_MAX);
    g_replay_loaded = 1;
}

// The names are lent, not copied: they point into the static table, whose contents change with an
// edit or with the next read after menu_forget_replay_playlist.
int32_t menu_cached_replay_playlist(const char (**names)[64])
{
    menu_cache_replay_playlist();
    *names = g_replay_names;
    return g_replay_count;
}

/* the table itself, for the playlist class's edits */
char (*menu_replay_playlist_table(int32_t **count))[64]
{
    // The load has to come before the table is handed out. Edits made to an unloaded table would
    // be overwritten by the first read that follows.
    menu_cache_replay_playlist();
    *count = &g_replay_count;
    return g_replay_names;
}

// Clears just the flag; the old names and count stay in place until the next access reads over
// them, along with any edits that were not written out.
void menu_forget_replay_playlist(void)
{
    g_replay_loaded = 0;
}

/* ------------------------------------------------------------------ */
/* Writes with the indicator                                            */

/* The write a leaving entry makes first: only a loaded career with
 * unsaved changes and auto-save on. */
static int menu_write_before_leaving(MenuHost *host)
{
    // With nothing to write the answer is 1, the same as after a good write, so callers can read 0
    // as a failed save and nothing else.
    if (menu_game_current_slot() == 0 || !menu_game_has_unsaved_changes() || !menu_game_auto_save_enabled())
        return 1;
    return menu_save_profile(host);
}

// A dialog hook on the host takes precedence and gets the button labels; plat_confirm receives
// only the title, text and kind. The front action treats a return of 1 as OK.
static int menu_tell(MenuHost *host, const char *title, const char *text, int32_t kind, const char *label1,
                     const char *label2)
{
    if (host->dialog_hook)
        return host->dialog_hook(host, title, text, kind, label1, label2);
    return plat_confirm(title, text, kind);
}

int32_t menu_native_save_button(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    // The result is set before the first return, so the script gets 2 on each path, a failed save
    // included. Failure reaches the player through the cue and the dialog.
    adhoc_make_int(out, 2);
    if (!host)
        return 0;
    // Slot 0 means no career is loaded, so there is no profile to write to and the player is sent
    // to the save page instead.
    if (menu_game_current_slot() == 0) {
        menu_request_route(host, "save");
        return 0;
    }
    // The script's game state is pulled over first, because the profile is written from the native
    // side. If the pull fails, the && keeps menu_save_profile from running.
    int ok = menu_game_pull_from_vm(ctx, menu_game_object(host), 1) && menu_save_profile(host);
    menu_sound_cue(host, ok ? "select" : "disable");
    menu_tell(host, "Save Game", ok ? "Game saved." : menu_game_status_text(), 0, "OK", nullptr);
    return 0;
}

int32_t menu_native_auto_save_impl(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    // The pull happens even in slot 0 or with auto-save off; in those cases its result alone
    // decides ok and nothing is written.
    int ok = menu_game_pull_from_vm(ctx, menu_game_object(host), 1);
    if (ok && menu_game_current_slot() != 0 && menu_game_auto_save_enabled())
        ok = menu_save_profile(host);
    AdhocObject *owner = argc >= 2 ? adhoc_as_object(&argv[1], ADHOC_KIND_OBJECT) : nullptr;
    AdhocValue progress;
    // The script's progress object shows the outcome as 1.0 or 0.0. A missing owner or progress
    // member is simply skipped.
    if (owner && adhoc_get_member(ctx, owner, "progress", &progress) && adhoc_as_object(&progress, ADHOC_KIND_OBJECT)) {
        AdhocValue value;
        adhoc_make_float(&value, ok ? 1.0 : 0.0);
        adhoc_set_member(ctx, adhoc_as_object(&progress, ADHOC_KIND_OBJECT), "value", &value);
    }
    if (!ok)
        adhoc_report(ctx, "native Auto Save: %s", menu_game_status_text());
    adhoc_make_bool(out, 1);
    // The fourth argument is a reference that receives the same true value as the return. A failed
    // save therefore shows only in the progress value and the report, not here.
    if (argc >= 4)
        adhoc_assign_ref(ctx, &argv[3], out);
    return 0;
}

// The entry's name is bound as data. QuitGame asks first and ends in a quit request; other names
// lead to the save page, with NewCareer also raising its request flag.
int32_t menu_native_front_action(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const char *entry = data ? (const char *)data : "";
    adhoc_make_int(out, 2);
    if (!host)
        return 0;
    int quit = strcmp(entry, "QuitGame") == 0;
    if (quit && menu_tell(host, "Exit Kivo Engine", "Exit the game?", 1, "OK", "Cancel") != 1)
        return 0;
    // Runs before menu_write_before_leaving tests for unsaved changes, so that whatever it alters
    // in the game can still be part of that write.
    menu_sync_options(host);
    // A failed write cancels the leaving: the dialog's answer is ignored and neither a route nor a
    // quit is requested, so the unsaved career stays loaded.
    if (!menu_write_before_leaving(host)) {
        menu_tell(host, "Save Game", menu_game_status_text(), 1, "OK", "Cancel");
        return 0;
    }
    if (quit) {
        host->quit_request = 1;
        return 0;
    }
    // Assigned for each entry that gets here rather than only raised, so a request left from an
    // earlier NewCareer is cleared by another entry.
    host->new_career_request = strcmp(entry, "NewCareer") == 0;
    menu_sound_cue(host, "ok");
    menu_request_route(host, "save");
    return 0;
}

/* The garage's car change: a profile manager as the second argument asks
 * for no memory-card save of the console game, so the car alone goes to
 * the script's own change. */
int32_t menu_native_change_riding_car(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    AdhocValue native, flag;
    if (!self || !adhoc_get_member(ctx, self, "_changeRidingCarNative", &native) ||
        adhoc_value_type(&native) == ADHOC_NIL)
        return adhoc_error(ctx, "native selection unavailable");
    // Only a call with exactly two arguments can carry a manager, and it counts only if its
    // _native_save_manager member is true. Other calls pass through below with their arguments and
    // result unchanged.
    AdhocObject *manager = argc == 2 ? adhoc_as_object(&argv[1], ADHOC_KIND_OBJECT) : nullptr;
    if (manager && adhoc_get_member(ctx, manager, "_native_save_manager", &flag) && adhoc_is_true(&flag)) {
        AdhocValue ignored;
        // The count of 1 hides the manager from the script's method. Its result is dropped and the
        // caller gets "OK" unless the call itself fails.
        if (adhoc_call_method(ctx, self, "_changeRidingCarNative", 1, argv, &ignored) < 0)
            return -1;
        adhoc_make_string(out, ctx, "OK");
        return 0;
    }
    return adhoc_call_method(ctx, self, "_changeRidingCarNative", argc, argv, out) < 0 ? -1 : 0;
}

/* ------------------------------------------------------------------ */
/* Inheritance of the previous games' data                              */

static uint32_t menu_le32(const uint8_t *p)
{
    // Built byte by byte, so neither the pointer's alignment nor the host's byte order matters: 78
    // 56 34 12 gives 0x12345678.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint64_t menu_le64(const uint8_t *p)
{
    return (uint64_t)menu_le32(p) | (uint64_t)menu_le32(p + 4) << 32;
}

/* The whole inheritance file, or the answer that says why not. */
static const char *menu_read_inherit_file(uint8_t **out, uint64_t *size)
{
    const char *folder = menu_game_save_folder();
    char path[MENU_INHERIT_PATH_MAX];
    int n = snprintf(path, sizeof path, MENU_INHERIT_FILE, folder);
    // An empty folder would turn the path into one from the root, and a snprintf result of at
    // least the buffer size means the path was cut short.
    if (!folder[0] || n < 0 || (size_t)n >= sizeof path)
        return "FILE_NOT_FOUND";
    FILE *file = fopen(path, "rb");
    if (!file)
        return "FILE_NOT_FOUND";
    // A failed seek or ftell leaves -1, which the minimum size test below rejects.
    long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    uint8_t *bytes = nullptr;
    if (length >= MENU_INHERIT_MIN_SIZE && length <= MENU_INHERIT_MAX_SIZE && fseek(file, 0, SEEK_SET) == 0)
        bytes = (uint8_t *)malloc((size_t)length);
    if (bytes && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
        free(bytes);
        bytes = nullptr;
    }
    fclose(file);
    // No bytes here means a size out of range, a failed seek or allocation, or a short read. The
    // outputs stay untouched then; on success the caller owns the buffer and must free it.
    if (!bytes)
        return "DEVICE_ERROR";
    *out = bytes;
    *size = (uint64_t)length;
    return nullptr;
}

/* The earlier game's credits, at most 100,000; -1 after a script error. */
static int menu_inherit_money(AdhocContext *ctx, AdhocObject *game, const uint8_t *file, const char **answer)
{
    // The amount is stored complemented, so eight FF bytes mean none. A stored FFFFFFFFFFFFEC77
    // gives 0x1388, which is 5,000 credits.
    uint64_t money = ~menu_le64(file + 80);
    if (money == 0) {
        *answer = "NO_DATA";
        return 0;
    }
    AdhocValue amount, ignored;
    // The cap is applied while the value is still unsigned; a cast first could turn a huge amount
    // negative. 250,000 becomes 100,000.
    adhoc_make_int(&amount, (int64_t)(money < (uint64_t)MENU_INHERIT_MONEY_MAX ? money : (uint64_t)MENU_INHERIT_MONEY_MAX));
    return adhoc_call_method(ctx, game, "incMoney", 1, &amount, &ignored) < 0 ? -1 : 1;
}

/* The licence results of the earlier game's two blocks: each complete
 * block marks its sixteen tests passed at result 12 where the player has
 * not done better. The block offset is taken in 64 bits: the file's two
 * counts are complemented words, and in 32 bits a large pair would wrap
 * round to an offset inside the file. */
static int menu_inherit_licences(AdhocContext *ctx, AdhocObject *game, const uint8_t *file, uint64_t size,
                                 const char **answer)
{
    // Counts of 2 and 3 give 2 * 516 + 3 * 68 + 368 = 1604.
    uint64_t base = (uint64_t)(uint32_t)~menu_le32(file + 112) * 516u + (uint64_t)(uint32_t)~menu_le32(file + 116) * 68u +
                    368u;
    // 5100 is the offset of the last byte read below, 2720 + 7 * 340. With a base of 1604 the file
    // must hold at least 6705 bytes.
    if (base + 5100u >= size) {
        *answer = "DEVICE_ERROR";
        return 0;
    }
    int complete[2];
    for (int b = 0; b < 2; b++) {
        complete[b] = 1;
        for (int k = 0; k < 8; k++)
            complete[b] &= (file[base + (uint64_t)b * 2720u + (uint64_t)k * 340u] & 0x80) != 0;
    }
    // The first block is required: without it the answer is NO_DATA even if the second is
    // complete. An incomplete second block is merely skipped.
    if (!complete[0]) {
        *answer = "NO_DATA";
        return 0;
    }
    AdhocValue record;
    AdhocObject *records = adhoc_get_member(ctx, game, "race_record", &record)
                               ? adhoc_as_object(&record, ADHOC_KIND_OBJECT)
                               : nullptr;
    for (int b = 0; b < 2; b++) {
        if (!complete[b])
            continue;
        for (int n = 1; n <= 16; n++) {
            char label[16];
            // Gives l0b0001 to l0b0016 for the first block and l0a0001 to l0a0016 for the second.
            snprintf(label, sizeof label, "l0%c%04d", b == 0 ? 'b' : 'a', n);
            AdhocValue name, unit_value, word_value;
            adhoc_make_string(&name, ctx, label);
            if (adhoc_call_method(ctx, records, "getUnit", 1, &name, &unit_value) < 0)
                return -1;
            AdhocObject *unit = adhoc_as_object(&unit_value, ADHOC_KIND_OBJECT);
            if (!unit || !adhoc_get_member(ctx, unit, "original_record", &word_value))
                continue;
            uint32_t word = (uint32_t)menu_number_to_int64(adhoc_to_double(&word_value));
            // Bits 4 to 7 hold the result, and lower is better: 0xC0 holds 12 and is left alone,
            // 0xF0 holds 15 and is updated.
            if (((word >> 4) & 15u) <= 12)
                continue;
            menu_game_record_note_result(&word, 1, 12);
            adhoc_make_int(&word_value, (int64_t)word);
            adhoc_set_member(ctx, unit, "original_record", &word_value);
        }
    }
    return 1;
}

// The game is restored from the snapshot first, then gets its natives registered again, and last
// the native side is pulled from it so that both agree.
static void menu_inherit_roll_back(AdhocContext *ctx, AdhocObject *game, const uint8_t *snapshot, size_t size)
{
    menu_game_replace(ctx, game, snapshot, size);
    menu_game_register_natives(ctx, game);
    menu_game_pull_from_vm(ctx, game, 1);
}

// Method names starting with "inherit" apply the data; others only test that the file can be read.
// VX8p in the name selects the licences, otherwise the money is taken, and each has its own
// withdrawn mark.
int32_t menu_native_inherit_data(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const char *method = data ? (const char *)data : "";
    int vx8p = strstr(method, "VX8p") != nullptr, inherit = strncmp(method, "inherit", 7) == 0;
    const char *withdrawn_key = vx8p ? "withdrawnVX8p" : "withdrawn";
    AdhocObject *game = menu_game_object(host);
    AdhocValue withdrawn;
    // The mark makes a repeat call harmless: it answers OK before the file is opened, so the
    // credits are not added twice.
    if (inherit && game && adhoc_get_member(ctx, game, withdrawn_key, &withdrawn) && adhoc_is_true(&withdrawn)) {
        adhoc_make_string(out, ctx, "OK");
        return 0;
    }
    uint8_t *file = nullptr;
    uint64_t size = 0;
    const char *answer = menu_read_inherit_file(&file, &size);
    if (!answer && !inherit)
        answer = "OK";
    uint8_t *snapshot = nullptr;
    size_t snapshot_size = 0;
    // The snapshot must exist before the game is changed, since both failure paths below restore
    // from it.
    if (!answer && (menu_game_current_slot() == 0 || !game || !menu_game_snapshot(ctx, game, &snapshot, &snapshot_size)))
        answer = "DEVICE_ERROR";
    int rc = 0;
    if (!answer) {
        int applied = vx8p ? menu_inherit_licences(ctx, game, file, size, &answer)
                           : menu_inherit_money(ctx, game, file, &answer);
        if (applied < 0) {
            /* a script error: nothing of the inheritance stays */
            menu_inherit_roll_back(ctx, game, snapshot, snapshot_size);
            rc = -1;
        } else if (applied > 0) {
            AdhocValue one;
            adhoc_make_int(&one, 1);
            // The mark is set before the pull and the save so that the profile records it together
            // with the gain. If either fails, the roll-back removes both.
            adhoc_set_member(ctx, game, withdrawn_key, &one);
            if (menu_game_pull_from_vm(ctx, game, 1) && menu_save_profile(host)) {
                answer = "OK";
            } else {
                menu_inherit_roll_back(ctx, game, snapshot, snapshot_size);
                answer = "DEVICE_ERROR";
            }
        }
    }
    // Reached on each path past the file read; a buffer that was never allocated is null, which
    // free accepts.
    free(snapshot);
    free(file);
    if (rc < 0)
        return rc;
    adhoc_make_string(out, ctx, answer);
    return 0;
}
