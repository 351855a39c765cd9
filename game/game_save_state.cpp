/*
 * game_save_state.cpp: the one save state of the process (main thread
 * only): whether it is open, the save folder, the save game tree, the
 * loaded and active slots, the unsaved-changes flag and the last message,
 * with the option getters and setters over the tree's `option` map.
 */
#include "game/game_local.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// Static storage starts zeroed, so the state is closed until save_open_folder runs.
SaveState g_save;

/* Counts resets, so that an operation whose callback ran frames can tell
 * that the state it started on is gone. */
static unsigned g_save_generation;

// Take the number before running a callback and compare it afterwards; a difference means that
// pointers into the old tree are dead and g_save belongs to someone else.
unsigned save_generation(void)
{
    return g_save_generation;
}

static SaveMap *save_root_map(void)
{
    if (!g_save.open || !g_save.tree || g_save.tree->root.kind != SAVE_MAP)
        return nullptr;
    return g_save.tree->root.as.map;
}

// The root is made a map at once because save_root_map refuses other kinds; this lets options be
// stored before a profile is loaded.
static SaveTree *save_empty_tree(void)
{
    SaveTree *tree = save_tree_new();
    tree->root.kind = SAVE_MAP;
    tree->root.as.map = save_map_new(&tree->arena, "game", 4, 0);
    return tree;
}

// The text passes through "%s", so percent signs in it stay literal. Null clears the message, and
// a long one is cut to the buffer. The text must not point into g_save.status, because snprintf
// does not allow overlapping buffers.
void save_set_status(const char *text)
{
    snprintf(g_save.status, sizeof g_save.status, "%s", text ? text : "");
}

void save_set_status_text(const char *text)
{
    save_set_status(text);
}

void save_set_statusf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(g_save.status, sizeof g_save.status, format, args);
    va_end(args);
}

int save_folder_path(char *out, size_t size, const char *name)
{
    if (!out || size == 0 || !g_save.open || !g_save.folder[0])
        return 0;
    size_t length = strlen(g_save.folder);
    char last = g_save.folder[length - 1];
    // Either slash at the end of the folder is accepted, so "saves" and "saves/" both give
    // "saves/name".
    const char *separator = last == '/' || last == '\\' ? "" : "/";
    int n = snprintf(out, size, "%s%s%s", g_save.folder, separator, name);
    // A cut path counts as failure, since it would name a different file.
    return n > 0 && (size_t)n < size;
}

// Takes ownership of the tree and frees the previous one, so map, member and value pointers taken
// from the old tree are dead afterwards. The argument must not be the tree already held.
void save_adopt_tree(SaveTree *tree)
{
    save_tree_free(g_save.tree);
    g_save.tree = tree;
}

void save_reset(void)
{
    // The tree has to be freed before the memset wipes the pointer to it. The wipe clears the busy
    // flag as well; the generation lives outside g_save so that it survives and can go up.
    save_tree_free(g_save.tree);
    memset(&g_save, 0, sizeof g_save);
    g_save_generation++;
}

void save_open_folder(const char *folder)
{
    save_reset();
    g_save.open = 1;
    g_save.tree = save_empty_tree();
    // Without a usable folder the state still stays open with its empty tree: options work in
    // memory, while save_folder_path fails and slot operations report that saving is off.
    if (!folder || !folder[0] || strlen(folder) > SAVE_FOLDER_MAX)
        return;
    snprintf(g_save.folder, sizeof g_save.folder, "%s", folder);
    /* later writes fail on their own when the folder cannot be made */
    if (!save_make_folders(g_save.folder))
        fprintf(stderr, "save: cannot create %s\n", g_save.folder);
    // Must follow the copy of the folder name, because the path of the active-slot file is built
    // from it.
    g_save.active_slot = save_read_active_slot();
}

const char *save_folder(void)
{
    return g_save.open ? g_save.folder : "";
}

int save_busy(void)
{
    return g_save.open && g_save.busy;
}

int save_active_slot(void)
{
    return g_save.open ? g_save.active_slot : 0;
}

// The slot whose profile is in memory. The active slot is the one recorded on disk, and right
// after save_open_folder it can be set while this is still 0.
int save_current_slot(void)
{
    return g_save.open ? g_save.loaded_slot : 0;
}

const char *save_status_text(void)
{
    return g_save.status;
}

int save_has_unsaved_changes(void)
{
    return g_save.open && g_save.unsaved;
}

// Ignored while no slot is loaded, as there is no profile file to bring up to date. The option
// setters set the flag directly and do not pass through this test.
void save_mark_unsaved_changes(void)
{
    if (g_save.open && g_save.loaded_slot)
        g_save.unsaved = 1;
}

const SaveValue *save_game_tree(void)
{
    return g_save.open && g_save.tree ? &g_save.tree->root : nullptr;
}

static const SaveValue *save_member_value(const SaveMap *map, const char *key)
{
    const SaveMember *m = key ? save_map_find(map, key, strlen(key)) : nullptr;
    return m ? &m->value : nullptr;
}

SaveMap *save_option_map(void)
{
    const SaveValue *option = save_member_value(save_root_map(), "option");
    return option && option->kind == SAVE_MAP ? option->as.map : nullptr;
}

// Makes the option map when it is missing or when the member holds another kind of value; null is
// returned only when there is no root map.
SaveMap *save_option_map_made(void)
{
    SaveMap *root = save_root_map();
    if (!root)
        return nullptr;
    SaveMember *m = save_map_put(&g_save.tree->arena, root, "option", 6);
    if (m->value.kind != SAVE_MAP) {
        // The footprint has to be taken before the fields below are overwritten, as it is computed
        // from the old value.
        g_save.tree->arena.garbage += save_value_footprint(&m->value);
        m->value.kind = SAVE_MAP;
        m->value.count = 0;
        m->value.as.map = save_map_new(&g_save.tree->arena, "option", 6, 0);
    }
    return m->value.as.map;
}

const char *save_get_username(void)
{
    if (!g_save.loaded_slot)
        return "";
    const SaveValue *name = save_member_value(save_root_map(), "username");
    return name && name->kind == SAVE_STRING ? name->as.bytes : "";
}

// Booleans count as 0 and 1. For a value that is not a number, out is left untouched and 0 is
// returned. A long above 2^53 can lose its low digits in the double.
static int save_value_number(const SaveValue *v, double *out)
{
    switch (v->kind) {
    case SAVE_FALSE:
    case SAVE_TRUE:
        *out = v->kind == SAVE_TRUE;
        return 1;
    case SAVE_INT:
        *out = v->as.i;
        return 1;
    case SAVE_LONG:
        *out = (double)v->as.l;
        return 1;
    case SAVE_FLOAT: {
        float f;
        memcpy(&f, &v->as.f, 4);
        *out = f;
        return 1;
    }
    case SAVE_DOUBLE:
        memcpy(out, &v->as.d, 8);
        return 1;
    default:
        return 0;
    }
}

// A missing option means on, but an option that is present and not a number means off.
int save_auto_save_enabled(void)
{
    const SaveValue *v = save_member_value(save_option_map(), "auto_save");
    double n;
    if (!v)
        return 1;
    return save_value_number(v, &n) && n != 0;
}

double save_get_option_number(const char *key, double fallback)
{
    const SaveValue *v = save_member_value(save_option_map(), key);
    double n;
    return v && save_value_number(v, &n) ? n : fallback;
}

int save_get_option_ints(const char *key, int32_t *out, int32_t count)
{
    const SaveValue *v = save_member_value(save_option_map(), key);
    // The stored length must equal count exactly; a longer or shorter array is refused rather than
    // cut or padded.
    if (!v || !out || count < 0 || v->kind != SAVE_ARRAY || v->count != (uint32_t)count)
        return 0;
    // Kinds are checked in a pass of their own so that a bad item leaves out unwritten. The range
    // test relies on the number kinds lying together in the enum, from SAVE_INT to SAVE_DOUBLE.
    for (int32_t i = 0; i < count; i++) {
        uint8_t kind = v->as.items[i].kind;
        if (kind < SAVE_INT || kind > SAVE_DOUBLE)
            return 0;
    }
    for (int32_t i = 0; i < count; i++) {
        const SaveValue *item = &v->as.items[i];
        if (item->kind == SAVE_LONG) {
            out[i] = game_clamp_i32(item->as.l);
        } else {
            double n = 0;
            save_value_number(item, &n);
            // Going through 64 bits first turns NaN into 0 and saturates large values: 3e9 ends as
            // 2147483647, and 2.7 as 2.
            out[i] = game_clamp_i32(game_double_to_i64(n));
        }
    }
    return 1;
}

/* The option member of that key for a new value; null while closed or for
 * a key no member can hold. */
static SaveMember *save_option_slot(const char *key)
{
    size_t length = key ? strlen(key) : 0;
    if (length < 1 || length > SAVE_KEY_MAX)
        return nullptr;
    SaveMap *option = save_option_map_made();
    if (!option)
        return nullptr;
    SaveMember *m = save_map_put(&g_save.tree->arena, option, key, length);
    // The old value is written off here while its fields are still in place, so the caller must
    // then set kind, count and payload together.
    g_save.tree->arena.garbage += save_value_footprint(&m->value);
    return m;
}

int save_set_option_ints(const char *key, const int32_t *values, int32_t count)
{
    if (!values || count < 0 || count > 100000)
        return 0;
    SaveMember *m = save_option_slot(key);
    if (!m)
        return 0;
    // An empty list is stored as an array of count 0 with no items.
    SaveValue *items =
        count ? (SaveValue *)save_arena_alloc(&g_save.tree->arena, (size_t)count * sizeof(SaveValue)) : nullptr;
    for (int32_t i = 0; i < count; i++) {
        memset(&items[i], 0, sizeof items[i]);
        items[i].kind = SAVE_INT;
        items[i].as.i = values[i];
    }
    m->value.kind = SAVE_ARRAY;
    m->value.count = (uint32_t)count;
    m->value.as.items = items;
    g_save.unsaved = 1;
    // Compaction comes last, when the new value is complete. It may hand back a different tree, so
    // m, items and option maps fetched earlier must not be used after it.
    g_save.tree = save_tree_compact(g_save.tree);
    return 1;
}

// The pieces are decoded one after another into out, and the total must equal capacity exactly.
// After a failure out may already hold the pieces decoded so far.
int save_get_option_blob(const char *key, void *out, size_t capacity)
{
    const SaveValue *v = save_member_value(save_option_map(), key);
    if (!v || !out || v->kind != SAVE_ARRAY)
        return 0;
    size_t total = 0;
    for (uint32_t i = 0; i < v->count; i++) {
        const SaveValue *piece = &v->as.items[i];
        if (piece->kind != SAVE_STRING)
            return 0;
        int64_t n = game_base64_decode(piece->as.bytes, piece->count, i + 1 == v->count, (uint8_t *)out + total,
                                       capacity - total);
        if (n < 0)
            return 0;
        total += (size_t)n;
    }
    return total == capacity;
}

int save_set_option_blob(const char *key, const void *bytes, size_t size)
{
    if (!bytes || size > GAME_BLOB_MAX)
        return 0;
    SaveMember *m = save_option_slot(key);
    if (!m)
        return 0;
    SaveArena *arena = &g_save.tree->arena;
    // Base64 turns each started group of 3 bytes into 4 characters: 10 bytes give 16. The
    // allocation adds one byte for a terminator, which the stored count leaves out.
    size_t length = (size + 2) / 3 * 4;
    char *text = (char *)save_arena_alloc(arena, length + 1);
    game_base64_encode((const uint8_t *)bytes, size, text);
    SaveValue *piece = (SaveValue *)save_arena_alloc(arena, sizeof(SaveValue));
    memset(piece, 0, sizeof *piece);
    piece->kind = SAVE_STRING;
    piece->count = (uint32_t)length;
    piece->as.bytes = text;
    m->value.kind = SAVE_ARRAY;
    m->value.count = 1;
    m->value.as.items = piece;
    g_save.unsaved = 1;
    // The text and the piece live in the arena of the tree being compacted, so they must be linked
    // into the member before this call and not touched after it.
    g_save.tree = save_tree_compact(g_save.tree);
    return 1;
}
