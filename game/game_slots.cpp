/*
 * game_slots.cpp: the eight profile slots of the save folder and the
 * active-slot file: loading, writing, new profiles, renaming, imports of
 * native profiles, the slot summaries of the profile list, and the
 * player-name rule.
 *
 * Every file read or write of a slot operation goes through the caller's
 * reader or writer (the menu runs them on its "profile I/O" thread and
 * keeps drawing frames meanwhile). While one runs the state is busy, so
 * that a frame cannot start a second operation on the same files; the
 * state may even be reset by such a frame, and the operation then gives
 * up without touching it.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    SAVE_PATH_BYTES = 1200,
    SAVE_START_MONEY = 10000,
    SAVE_ACTIVE_PAYLOAD = 8, /* "VX8A", u32 slot */
};

static const char kTooLarge[] = "The game state is too large to save.";
static const char kNotWritten[] = "The profile could not be written.";
static const char kNoProfile[] = "No player profile is loaded.";
static const char kBusy[] = "The save system is busy.";
static const char kSavingOff[] = "Saving is off: no save folder.";
static const char kChooseEmpty[] = "Choose an empty save slot.";
static const char kNewer[] = "The profile was written by a newer version of Kivo Engine.";

/* ------------------------------------------------------------------ */
/* Player names                                                         */

int32_t save_utf8_next(const uint8_t *p, size_t *length)
{
    uint32_t c = p[0];
    // The lead byte fixes the length. A stray continuation byte (0x80-0xBF) or a byte from 0xF8 up
    // gives 0 and is refused.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0)
        return -1;
    if (n == 1) {
        *length = 1;
        return (int32_t)c;
    }
    // Strips the length marker: the masks are 0x1F, 0x0F and 0x07 for 2, 3 and 4 bytes. For C3 A9
    // this leaves 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
    c &= 0x7F >> n;
    for (size_t i = 1; i < n; i++) {
        // A terminating NUL fails this test too, so a sequence cut off at the end of a string
        // stops here and nothing past the terminator is read.
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        c = (c << 6) | (p[i] & 0x3F);
    }
    static const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past the Unicode range. C0 80, for example,
    // decodes to 0, which is below the 0x80 that two bytes must reach.
    if (c < smallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    *length = n;
    return (int32_t)c;
}

// Spaces at both ends are trimmed and inner ones kept; the limit counts characters, not bytes.
// Pass null for out to check without copying.
int save_check_player_name(const char *name, char out[SAVE_PLAYER_NAME_BYTES])
{
    if (!name)
        return 0;
    size_t begin = 0, end = strlen(name);
    while (begin < end && name[begin] == ' ')
        begin++;
    while (end > begin && name[end - 1] == ' ')
        end--;
    int characters = 0;
    for (size_t i = begin; i < end;) {
        size_t length;
        int32_t c = save_utf8_next((const uint8_t *)name + i, &length);
        /* C0, DEL and C1 controls */
        if (c < 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F) || ++characters > SAVE_PLAYER_NAME_CHARS)
            return 0;
        i += length;
    }
    if (characters == 0)
        return 0;
    // Written only after the whole name has passed, so a refused name leaves out as it was.
    if (out) {
        memcpy(out, name + begin, end - begin);
        out[end - begin] = 0;
    }
    return 1;
}

static const SaveValue *save_root_member(const SaveValue *root, const char *key)
{
    if (!root || root->kind != SAVE_MAP)
        return nullptr;
    const SaveMember *m = save_map_find(root->as.map, key, strlen(key));
    return m ? &m->value : nullptr;
}

// A valid username in a root map is the whole test; money, calendar and options may be missing.
// The name handed back is trimmed, while the tree keeps its own spelling.
int save_tree_is_profile(const SaveValue *root, char name[SAVE_PLAYER_NAME_BYTES])
{
    const SaveValue *username = save_root_member(root, "username");
    /* a NUL inside the string would hide the rest of it from the check */
    return username && username->kind == SAVE_STRING && strlen(username->as.bytes) == username->count &&
           save_check_player_name(username->as.bytes, name);
}

int save_profile_name(const void *payload, size_t size, char name[SAVE_PLAYER_NAME_BYTES])
{
    SaveValue *value = payload ? save_parse_value(payload, size) : nullptr;
    int ok = value && save_tree_is_profile(value, name);
    save_value_free(value);
    return ok;
}

// Steps back from the root field to the tree that contains it. This holds only for a value that is
// the root of a SaveTree, as the result of save_parse_value is used here; for an inner value the
// pointer would be meaningless.
SaveTree *save_tree_of(SaveValue *value)
{
    return (SaveTree *)((char *)value - offsetof(SaveTree, root));
}

/* ------------------------------------------------------------------ */
/* Paths, checks and the busy state                                     */

int save_slot_path(int slot, char *out, size_t size)
{
    char name[32];
    if (slot < 1 || slot > SAVE_SLOT_COUNT)
        return 0;
    // Slot 3 becomes profile_3.ovx8 in the save folder.
    snprintf(name, sizeof name, "profile_%d.ovx8", slot);
    return save_folder_path(out, size, name);
}

/* The first checks of every slot operation; 0 with the status set. */
static int save_operation_allowed(void)
{
    if (!g_save.open || !g_save.folder[0]) {
        save_set_status(kSavingOff);
        return 0;
    }
    // Reached when a frame drawn during a running read or write tries to start another operation.
    if (g_save.busy) {
        save_set_status(kBusy);
        return 0;
    }
    return 1;
}

/* A file, a folder or anything that cannot be looked at: the slot is not
 * free for a new profile. */
static int save_path_taken(const char *path)
{
    HostDirInfo info;
    return plat_path_info(path, 0, &info) != 0;
}

// Free means that neither the profile nor its ".bak" exists. A lone backup still counts as a
// profile, because loading falls back to it. A slot number out of range is never free, so callers
// need no range check of their own.
int save_slot_empty(int slot)
{
    char path[SAVE_PATH_BYTES];
    if (!save_slot_path(slot, path, sizeof path) || save_path_taken(path))
        return 0;
    size_t length = strlen(path);
    // Five bytes are ".bak" with its terminator.
    if (length + 5 > sizeof path)
        return 0;
    memcpy(path + length, ".bak", 5);
    return !save_path_taken(path);
}

/* Marks the state busy for one callback; the answer is the state's
 * generation, which save_end_call compares. */
static unsigned save_begin_call(void)
{
    g_save.busy = 1;
    return save_generation();
}

/* 0 when the state was reset or reopened while the callback ran. */
static int save_end_call(unsigned generation)
{
    // After a reset the busy flag belongs to the new state, so it is left alone.
    if (save_generation() != generation)
        return 0;
    g_save.busy = 0;
    return 1;
}

// Returns 0 both for a failed write and for a state that was reset meanwhile, so callers must look
// at state_kept before they touch g_save or the status. In the second case the file may have been
// written all the same.
static int save_call_writer(SaveWriteFn writer, void *user, const char *path, const void *bytes, uint64_t size,
                            int *state_kept)
{
    unsigned generation = save_begin_call();
    int ok = writer ? writer(path, bytes, size, user) : save_write_container(path, bytes, size);
    *state_kept = save_end_call(generation);
    return ok && *state_kept;
}

/* ------------------------------------------------------------------ */
/* The active slot                                                      */

int save_read_active_slot(void)
{
    char path[SAVE_PATH_BYTES];
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    if (!save_folder_path(path, sizeof path, "active_slot.ovx8") ||
        save_read_container_or_backup(path, &bytes, &size, nullptr) <= 0)
        return 0;
    int slot = 0;
    // The size must match exactly and the slot must be in range; anything else reads as 0, no
    // active slot, which is also a valid stored value.
    if (size == SAVE_ACTIVE_PAYLOAD && memcmp(bytes, "VX8A", 4) == 0 && plat_read_u32le(bytes + 4) <= SAVE_SLOT_COUNT)
        slot = (int)plat_read_u32le(bytes + 4);
    free(bytes);
    return slot;
}

/* Records a loaded or new slot as active; a failure is only reported. */
static void save_record_active_slot(int slot, SaveWriteFn writer, void *user)
{
    // Loading the slot that is already recorded costs no write, as happens at start-up.
    if (slot == g_save.active_slot)
        return;
    char path[SAVE_PATH_BYTES];
    uint8_t payload[SAVE_ACTIVE_PAYLOAD] = {'V', 'X', '8', 'A'};
    plat_write_u32le(payload + 4, (uint32_t)slot);
    // Starts as 1 because a failing path skips the writer; the state is then still ours and the
    // message below is due.
    int kept = 1;
    if (!save_folder_path(path, sizeof path, "active_slot.ovx8") ||
        !save_call_writer(writer, user, path, payload, sizeof payload, &kept)) {
        if (kept)
            fputs("save: cannot record the active slot\n", stderr);
        return;
    }
    // Set only after the file was written, so after a failure the next load of this slot tries
    // again.
    g_save.active_slot = slot;
}

/* ------------------------------------------------------------------ */
/* Loading                                                              */

static void save_set_read_status(int code, int slot)
{
    switch (code) {
    case SAVE_FILE_MISSING:
        save_set_statusf("Save slot %d is empty.", slot);
        break;
    case SAVE_FILE_DAMAGED:
        save_set_status("The profile file and its backup copy are damaged.");
        break;
    case SAVE_FILE_NEWER:
        save_set_status(kNewer);
        break;
    default:
        save_set_status("The profile file could not be read.");
        break;
    }
}

/* The profile tree of a payload, or null with the status set. */
static SaveValue *save_parse_profile(const uint8_t *bytes, uint64_t size)
{
    SaveValue *value = save_parse_value(bytes, (size_t)size);
    if (!value) {
        // Looked at only once parsing has failed: the right signature with a version above 1 means
        // that a newer format, not damage, is the likely cause.
        int newer = size >= 8 && memcmp(bytes, "VX8G", 4) == 0 && plat_read_u32le(bytes + 4) > 1;
        save_set_status(newer ? kNewer : "The profile file is damaged.");
        return nullptr;
    }
    if (!save_tree_is_profile(value, nullptr)) {
        save_value_free(value);
        save_set_status("The profile has no valid player name.");
        return nullptr;
    }
    return value;
}

// The current tree stays in place until the new one has been read, parsed and checked, so a failed
// load keeps the current profile. A successful load drops unsaved changes without asking; a caller
// that cares must look at save_has_unsaved_changes first.
int save_load_slot_ex(int slot, SaveReadFn reader, SaveWriteFn active_writer, void *user)
{
    if (!save_operation_allowed())
        return 0;
    char path[SAVE_PATH_BYTES];
    if (!save_slot_path(slot, path, sizeof path)) {
        save_set_status("Choose a save slot from 1 to 8.");
        return 0;
    }
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    unsigned generation = save_begin_call();
    int code = reader ? reader(path, &bytes, &size, user) : save_read_container_or_backup(path, &bytes, &size, nullptr);
    // The state was reset during the read. The bytes are still ours to free, but the status now
    // belongs to the new state and is not set.
    if (!save_end_call(generation)) {
        free(bytes);
        return 0;
    }
    // A reader that reports success without handing over bytes is treated as a failed read, so the
    // parser does not get a null payload.
    if (code > 0 && !bytes)
        code = SAVE_FILE_UNREADABLE;
    if (code <= 0) {
        free(bytes);
        save_set_read_status(code, slot);
        return 0;
    }
    SaveValue *value = save_parse_profile(bytes, size);
    // The tree outlives the payload, so the parser must not leave pointers into these bytes.
    free(bytes);
    if (!value)
        return 0;
    save_adopt_tree(save_tree_of(value));
    g_save.loaded_slot = slot;
    // A profile taken from its backup counts as unsaved, since the main file on disk does not hold
    // it.
    g_save.unsaved = code == SAVE_FILE_BACKUP;
    save_set_status("");
    /* the next write puts a valid main file back */
    if (code == SAVE_FILE_BACKUP)
        fprintf(stderr, "save: slot %d restored from its backup copy\n", slot);
    // Comes last because it runs the writer, which can draw frames and even reset the state;
    // nothing after it touches g_save. If it fails, the profile stays loaded.
    save_record_active_slot(slot, active_writer, user);
    return 1;
}

int save_load_slot(int slot)
{
    return save_load_slot_ex(slot, nullptr, nullptr, nullptr);
}

void save_startup(const char *folder)
{
    // Opening the folder reads the recorded slot, which the next lines load. If that load fails,
    // the empty tree stays and the status tells why.
    save_open_folder(folder);
    if (g_save.active_slot)
        save_load_slot(g_save.active_slot);
}

/* ------------------------------------------------------------------ */
/* Writing                                                              */

/* Serializes a tree and hands it to the writer for the slot; the status
 * tells a failure. */
static int save_write_tree(const SaveValue *root, int slot, SaveWriteFn writer, void *user, int *state_kept)
{
    *state_kept = 1;
    uint8_t *bytes = nullptr;
    size_t size = 0;
    // The writer gets a finished copy in bytes, so frames drawn during the write may change or
    // replace the tree without affecting what reaches the disk.
    if (!save_serialize_value(root, &bytes, &size)) {
        save_set_status(kTooLarge);
        return 0;
    }
    char path[SAVE_PATH_BYTES];
    int ok = save_slot_path(slot, path, sizeof path) && save_call_writer(writer, user, path, bytes, size, state_kept);
    free(bytes);
    // The status is set only while the state is still the one this write began on.
    if (!ok && *state_kept)
        save_set_status(kNotWritten);
    return ok;
}

int save_write_slot(SaveWriteFn writer, void *user)
{
    if (!save_operation_allowed())
        return 0;
    if (!g_save.loaded_slot) {
        save_set_status(kNoProfile);
        return 0;
    }
    /* changes pulled by frames drawn during the write stay unsaved */
    int was_unsaved = g_save.unsaved;
    // Cleared before the write, not after it: clearing it afterwards would wipe out a change
    // marked while the writer was running.
    g_save.unsaved = 0;
    int kept;
    int ok = save_write_tree(&g_save.tree->root, g_save.loaded_slot, writer, user, &kept);
    if (!kept)
        return 0;
    if (!ok) {
        // The earlier changes did not reach the disk, so their flag comes back; the OR keeps a
        // flag raised during the write.
        g_save.unsaved |= was_unsaved;
        return 0;
    }
    save_set_status("");
    return 1;
}

int save_write_now(void)
{
    return save_write_slot(nullptr, nullptr);
}

/* { username, money, calendar { today [2005, 4, 2] }, option } */
static SaveTree *save_new_career(const char *name)
{
    // Built as a tree of its own, so the current profile is not touched while the file for the new
    // one is still unwritten.
    SaveTree *tree = save_tree_new();
    SaveArena *arena = &tree->arena;
    tree->root.kind = SAVE_MAP;
    SaveMap *root = save_map_new(arena, "game", 4, 4);
    tree->root.as.map = root;

    SaveMember *m = save_map_append(arena, root, "username", 8);
    m->value.kind = SAVE_STRING;
    m->value.count = (uint32_t)strlen(name);
    m->value.as.bytes = save_arena_bytes(arena, name, m->value.count);

    m = save_map_append(arena, root, "money", 5);
    m->value.kind = SAVE_INT;
    m->value.as.i = SAVE_START_MONEY;

    m = save_map_append(arena, root, "calendar", 8);
    m->value.kind = SAVE_MAP;
    m->value.as.map = save_map_new(arena, "calendar", 8, 1);
    SaveMember *today = save_map_append(arena, m->value.as.map, "today", 5);
    static const int32_t start[3] = {2005, 4, 2};
    today->value.kind = SAVE_ARRAY;
    today->value.count = 3;
    today->value.as.items = (SaveValue *)save_arena_alloc(arena, 3 * sizeof(SaveValue));
    for (int i = 0; i < 3; i++) {
        memset(&today->value.as.items[i], 0, sizeof(SaveValue));
        today->value.as.items[i].kind = SAVE_INT;
        today->value.as.items[i].as.i = start[i];
    }

    // A new profile takes over the options now in memory, including those set before any profile
    // was loaded.
    const SaveMap *option = save_option_map();
    if (option) {
        SaveValue copy;
        memset(&copy, 0, sizeof copy);
        copy.kind = SAVE_MAP;
        copy.as.map = (SaveMap *)option;
        m = save_map_append(arena, root, "option", 6);
        // The copy must be deep: the source lives in the current tree's arena, which is freed when
        // the new tree is adopted.
        save_value_deep_copy(arena, &m->value, &copy);
    }
    return tree;
}

int save_new_profile(int slot, const char *name, SaveWriteFn writer, void *user)
{
    if (!save_operation_allowed())
        return 0;
    char trimmed[SAVE_PLAYER_NAME_BYTES];
    if (!save_check_player_name(name, trimmed)) {
        save_set_status("Enter a player name (1 to 24 characters).");
        return 0;
    }
    // This also refuses slot numbers out of range, so they get the same message as a slot in use.
    if (!save_slot_empty(slot)) {
        save_set_status(kChooseEmpty);
        return 0;
    }
    SaveTree *tree = save_new_career(trimmed);
    int kept;
    if (!save_write_tree(&tree->root, slot, writer, user, &kept)) {
        // g_save does not own the new tree yet, so it is freed here whether the write failed or
        // the state was reset. On a plain failure the profile loaded before stays in use.
        save_tree_free(tree);
        return 0;
    }
    save_adopt_tree(tree);
    // The slot and the flag follow the adopted tree; unsaved changes of the previous profile are
    // gone with its tree.
    g_save.loaded_slot = slot;
    g_save.unsaved = 0;
    save_set_status("");
    save_record_active_slot(slot, writer, user);
    return 1;
}

// The name is changed in the tree first and then the whole tree is written, so a rename also saves
// other pending changes.
int save_rename_profile(const char *name, SaveWriteFn writer, void *user)
{
    if (!save_operation_allowed())
        return 0;
    if (!g_save.loaded_slot) {
        save_set_status(kNoProfile);
        return 0;
    }
    char trimmed[SAVE_PLAYER_NAME_BYTES];
    if (!save_check_player_name(name, trimmed)) {
        save_set_status("Enter a valid player name.");
        return 0;
    }
    SaveTree *tree = g_save.tree;
    SaveMember *m = save_map_put(&tree->arena, tree->root.as.map, "username", 8);
    // A shallow copy is enough for undoing the rename: the new name gets its own bytes in the
    // arena and the old ones are not overwritten.
    SaveValue old = m->value;
    m->value.kind = SAVE_STRING;
    m->value.count = (uint32_t)strlen(trimmed);
    m->value.as.bytes = save_arena_bytes(&tree->arena, trimmed, m->value.count);
    int was_unsaved = g_save.unsaved;
    g_save.unsaved = 0;
    int kept;
    int ok = save_write_tree(&tree->root, g_save.loaded_slot, writer, user, &kept);
    // After a reset tree and m point to freed memory, so the old name must not be put back.
    if (!kept)
        return 0;
    if (!ok) {
        /* a frame drawn during the write may have pulled a new tree, which
         * has the old name already */
        if (g_save.tree == tree)
            m->value = old;
        // Both the earlier changes and those marked during the write are still missing on disk.
        g_save.unsaved |= was_unsaved;
        return 0;
    }
    save_set_status("");
    return 1;
}

/* ------------------------------------------------------------------ */
/* Imports of profile files                                             */

int save_file_is_container(const char *path)
{
    HostFile *file = plat_file_open(path);
    char magic[8];
    // Only the first 8 bytes decide, and a shorter file is simply not a container. Damage further
    // in shows up when the file is read.
    int yes = file && plat_file_read_at(file, 0, magic, 8) == 8 && memcmp(magic, "OVX8SAVE", 8) == 0;
    plat_file_close(file);
    return yes;
}

// Turns either kind of source into one payload and writes it to a free slot. The profile in
// memory, the loaded slot and the active slot stay as they are; the import has to be loaded
// separately.
int save_import_to_slot(int slot, const char *path, SaveWriteFn writer, void *user)
{
    if (!save_operation_allowed())
        return 0;
    if (!save_slot_empty(slot)) {
        save_set_status(kChooseEmpty);
        return 0;
    }
    uint8_t *payload = nullptr;
    uint64_t size = 0;
    if (path && save_file_is_container(path)) {
        int code = save_read_container_or_backup(path, &payload, &size, nullptr);
        if (code <= 0) {
            /* the file was there a moment ago: a missing one is unreadable */
            save_set_read_status(code == SAVE_FILE_MISSING ? SAVE_FILE_UNREADABLE : code, slot);
            return 0;
        }
        // Parsed only to check it: the tree is thrown away and the payload is written byte for
        // byte as it was read.
        SaveValue *value = save_parse_profile(payload, size);
        if (!value) {
            free(payload);
            return 0;
        }
        save_value_free(value);
    } else {
        char message[SAVE_STATUS_SIZE] = "";
        // The importer supplies the text for its own failure, which becomes the status.
        if (!import_console_save(path, &payload, &size, message, sizeof message)) {
            save_set_status(message);
            return 0;
        }
    }
    char target[SAVE_PATH_BYTES];
    // Starts as 1 so that a failing path, which skips the writer, is reported as a failed write
    // and not taken for a reset.
    int kept = 1;
    int ok = save_slot_path(slot, target, sizeof target) && save_call_writer(writer, user, target, payload, size, &kept);
    // The writer works straight from the payload, so it can be freed only once the call has
    // returned.
    free(payload);
    if (!kept)
        return 0;
    if (!ok) {
        save_set_status(kNotWritten);
        return 0;
    }
    save_set_status("");
    return 1;
}

/* ------------------------------------------------------------------ */
/* Reading slots without loading them                                   */

/* The slot's profile (or its ".bak"), read directly: the read code, and
 * with a profile the parsed tree. */
static int save_read_slot_profile(int slot, SaveValue **out_value, int64_t *out_time)
{
    *out_value = nullptr;
    char path[SAVE_PATH_BYTES];
    // A slot number out of range reads as an empty slot.
    if (!save_slot_path(slot, path, sizeof path))
        return SAVE_FILE_MISSING;
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    // Reads directly, without a caller's reader, the busy flag or a status message, so listing
    // slots does not disturb the loaded profile.
    int code = save_read_container_or_backup(path, &bytes, &size, out_time);
    if (code <= 0)
        return code;
    SaveValue *value = save_parse_value(bytes, (size_t)size);
    free(bytes);
    // A payload that parses but has no valid player name is reported as damaged too, so a positive
    // code guarantees a map with a usable username.
    if (!value || !save_tree_is_profile(value, nullptr)) {
        save_value_free(value);
        return SAVE_FILE_DAMAGED;
    }
    *out_value = value;
    return code;
}

// Pass null for out to ask only whether the slot is readable. On failure out is not written, so
// its old contents must not be shown.
int save_slot_summary(int slot, SaveSlotSummary *out)
{
    SaveValue *value;
    int64_t time = 0;
    int code = save_read_slot_profile(slot, &value, &time);
    if (code <= 0)
        return code;
    if (out) {
        save_tree_is_profile(value, out->name);
        // The positive read code is kept, so the list can tell a profile that came from its backup
        // (SAVE_FILE_BACKUP).
        out->source = code;
        out->write_time = time;
    }
    save_value_free(value);
    return code;
}

int save_read_slot_into(AdhocContext *vm, AdhocObject *object, int slot)
{
    SaveValue *value;
    if (save_read_slot_profile(slot, &value, nullptr) <= 0)
        return 0;
    // The map can be used without a kind check because save_read_slot_profile accepts only a map
    // as root. The tree is freed right after, so nothing may keep pointers into it.
    int ok = save_apply_profile(vm, object, value->as.map);
    save_value_free(value);
    return ok;
}
