/*
 * disc_db_merge.cpp: merging a mod's database table into the disc's table
 * of the same path, so that a mod ships only what it adds or changes, and
 * the once-per-text summary notes of those merges, and the hook through
 * which read by path asks for them.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// db_merge_tables compares the magics of both images and sends row tables to db_merge_rows and
// label or string tables to db_merge_lists. Either builds a new malloc'd image that passes to the
// caller, or returns NULL with a reason; the inputs are left untouched. Finished merges report
// through db_merge_note, whose store is shared and guarded by g_note_lock. db_install_table_merge
// registers db_merge_read, which turns these results into the hook's answer.
#define MERGE_WIDTH_MAX 4096u
#define MERGE_LIST_MAX (1u << 24)
#define MERGE_NOTES_MAX 64
#define MERGE_NOTE_LENGTH 127

static const char *const kReasonMemory = "out of memory";

typedef struct MergeRow {
    uint32_t id;
    // Borrowed from one of the two decoded blocks, which must stay allocated until the merged
    // image has been written.
    const uint8_t *bytes;
    uint8_t origin; /* 0 disc, 1 mod */
} MergeRow;

/* Notes are process-wide and merges run on loader threads. */
static std::mutex g_note_lock;
static char g_notes[MERGE_NOTES_MAX][MERGE_NOTE_LENGTH + 1];
static int g_note_count;

// Texts are compared after cutting to 127 characters, so two that differ only beyond that count as
// the same. The lock is held through the printing as well, so the check and the store act as one
// step.
void db_merge_note(const char *text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> hold(g_note_lock);
    char kept[MERGE_NOTE_LENGTH + 1];
    snprintf(kept, sizeof(kept), "%s", text);
    for (int i = 0; i < g_note_count; i++)
        if (strcmp(g_notes[i], kept) == 0)
            return;
    // When all 64 places are taken a new text is still printed but not remembered, so it will
    // print again next time.
    if (g_note_count < MERGE_NOTES_MAX)
        memcpy(g_notes[g_note_count++], kept, sizeof(kept));
    fputs(text, stderr);
}

/* Decodes every row of a table into one block of count x width bytes. */
static uint8_t *merge_decode_all(const void *table, uint64_t size, uint32_t count, uint32_t width,
                                 const char **reason)
{
    // The callers have checked that count and width are not 0 and have bounded both; the cast
    // keeps the product in 64 bits.
    uint8_t *rows = (uint8_t *)malloc(uint64_t(count) * width);
    if (!rows) {
        *reason = kReasonMemory;
        return NULL;
    }
    for (uint32_t i = 0; i < count; i++) {
        // One undecodable row refuses the whole table, so a merge never quietly drops rows.
        if (db_decode_row(table, size, i, rows + uint64_t(i) * width, width) != width) {
            free(rows);
            *reason = "a row would not decode with the engine's own reader";
            return NULL;
        }
    }
    return rows;
}

/* Stable merge sort by id as signed 32-bit numbers. */
static void merge_sort_rows(MergeRow *rows, MergeRow *scratch, uint64_t count)
{
    if (count < 2)
        return;
    uint64_t half = count / 2;
    // Both halves can share one scratch area, because each call copies its result back into rows
    // before it returns. Scratch needs room for count rows.
    merge_sort_rows(rows, scratch, half);
    merge_sort_rows(rows + half, scratch, count - half);
    uint64_t a = 0, b = half, out = 0;
    while (a < half && b < count) {
        // The right half wins only when strictly smaller; on equal ids the left row goes first,
        // which is what makes the sort stable.
        if (int32_t(rows[b].id) < int32_t(rows[a].id))
            scratch[out++] = rows[b++];
        else
            scratch[out++] = rows[a++];
    }
    while (a < half)
        scratch[out++] = rows[a++];
    while (b < count)
        scratch[out++] = rows[b++];
    memcpy(rows, scratch, count * sizeof(MergeRow));
}

static void *db_merge_rows(const uint8_t *disc, uint64_t disc_size, const uint8_t *mod, uint64_t mod_size,
                           uint64_t *out_size, const char **reason)
{
    uint32_t width = plat_read_u32le(disc + 12);
    uint32_t count = plat_read_u32le(disc + 8);
    uint32_t mod_count = plat_read_u32le(mod + 8);
    // The caller has matched the magic and a size of at least 16, so the header reads above stay
    // inside the image and the subtraction cannot wrap.
    if (width == 0 || count == 0 || count > (disc_size - 16) / 8) {
        *reason = "malformed VXDB (disc)";
        return NULL;
    }
    if (mod_count == 0 || mod_count > (mod_size - 16) / 8) {
        *reason = "malformed VXDB (mod)";
        return NULL;
    }
    if (plat_read_u32le(mod + 12) != width) {
        *reason = "row width differs from the disc's table";
        return NULL;
    }
    if (width > MERGE_WIDTH_MAX) {
        *reason = "implausible row width";
        return NULL;
    }

    uint8_t *disc_rows = merge_decode_all(disc, disc_size, count, width, reason);
    if (!disc_rows)
        return NULL;
    // From here on there are several blocks to release, so every exit goes through done, where
    // freeing a NULL is harmless.
    uint8_t *mod_rows = merge_decode_all(mod, mod_size, mod_count, width, reason);
    uint64_t total_max = uint64_t(count) + mod_count;
    MergeRow *rows = (MergeRow *)malloc(total_max * sizeof(MergeRow));
    MergeRow *scratch = (MergeRow *)malloc(total_max * sizeof(MergeRow));
    uint8_t *image = NULL;
    if (!mod_rows || !rows || !scratch) {
        // If mod_rows is NULL, merge_decode_all has already given its own reason, which must not
        // be overwritten.
        if (mod_rows)
            *reason = kReasonMemory;
        // The code after this stands in its own block because C++ forbids a goto past initialised
        // variables that are still in scope at the label.
        goto done;
    }
    {
        for (uint32_t i = 0; i < count; i++)
            rows[i] = MergeRow{plat_read_u32le(disc + 16 + 8 * uint64_t(i)), disc_rows + uint64_t(i) * width, 0};
        uint64_t total = count;
        uint32_t added = 0, overridden = 0, identical = 0;
        for (uint32_t m = 0; m < mod_count; m++) {
            uint32_t id = plat_read_u32le(mod + 16 + 8 * uint64_t(m));
            uint8_t *mod_row = mod_rows + uint64_t(m) * width;
            uint32_t d = 0;
            // The search covers the disc's rows only and stops at the first with the id. Mod rows
            // with a new id are therefore all added, even when they share it: disc ids 3, 5 and
            // mod ids 5 (changed), 8, 8 give one overridden, two added and four rows in total.
            while (d < count && rows[d].id != id)
                d++;
            if (d == count) {
                rows[total++] = MergeRow{id, mod_row, 1};
                added++;
            } else if (memcmp(rows[d].bytes, mod_row, width) != 0) {
                // Only the pointer changes; the row keeps its place and id, so total does not
                // grow.
                rows[d].bytes = mod_row;
                overridden++;
            } else {
                identical++;
            }
        }
        /* Disc rows stand first, so a stable sort keeps them before mod
         * rows of the same id. */
        merge_sort_rows(rows, scratch, total);

        // The 16-byte header, then for each row an 8-byte entry and width bytes. Three rows of
        // width 20 take 16 + 3 * 28 = 100 bytes.
        uint64_t size = 16 + total * (uint64_t(width) + 8);
        image = (uint8_t *)malloc(size);
        if (!image) {
            *reason = kReasonMemory;
            goto done;
        }
        memcpy(image, "VXDB", 4);
        // Flags 0 mark the rows as plain, so db_decode_row copies them whether or not the inputs
        // were compressed.
        plat_write_u32le(image + 4, 0);
        plat_write_u32le(image + 8, uint32_t(total));
        plat_write_u32le(image + 12, width);
        uint8_t *data = image + 16 + 8 * total;
        for (uint64_t k = 0; k < total; k++) {
            plat_write_u32le(image + 16 + 8 * k, rows[k].id);
            // Offsets count from the start of the row data, as db_decode_row expects, not from the
            // file start.
            plat_write_u32le(image + 20 + 8 * k, uint32_t(k * width));
            memcpy(data + k * width, rows[k].bytes, width);
        }
        if (out_size)
            *out_size = size;
        char note[160];
        snprintf(note, sizeof(note),
                 "mod: VXDB (row width %u): %u row(s) added, %u overridden, %u identical copies ignored\n", width,
                 added, overridden, identical);
        db_merge_note(note);
    }
done:
    // The image is not released here: it is either the finished result, now the caller's, or still
    // NULL.
    free(scratch);
    free(rows);
    free(mod_rows);
    free(disc_rows);
    return image;
}

// Joins two lists without dropping anything: disc entries, mod entries, disc strings, mod strings.
// entry_size is 8 for VXID (offset, id) and 4 for VXST (offset alone).
static void *db_merge_lists(const uint8_t *disc, uint64_t disc_size, const uint8_t *mod, uint64_t mod_size,
                            uint32_t entry_size, uint64_t *out_size, const char **reason)
{
    uint64_t count = plat_read_u32le(disc + 4);
    uint64_t mod_count = plat_read_u32le(mod + 4);
    uint64_t area = 16 + entry_size * count;
    uint64_t mod_area = 16 + entry_size * mod_count;
    if (count == 0 || count > (disc_size - 16) / entry_size || area > disc_size) {
        *reason = "malformed table (disc)";
        return NULL;
    }
    if (mod_count == 0 || mod_count > (mod_size - 16) / entry_size || mod_area > mod_size) {
        *reason = "malformed table (mod)";
        return NULL;
    }
    if (count + mod_count >= MERGE_LIST_MAX) {
        *reason = "the merged list is implausibly long";
        return NULL;
    }
    // All that follows the entries counts as string area and is copied whole.
    uint64_t strings = disc_size - area;
    uint64_t mod_strings = mod_size - mod_area;
    uint64_t total = count + mod_count;
    uint64_t size = 16 + entry_size * total + strings + mod_strings;
    uint8_t *image = (uint8_t *)malloc(size);
    if (!image) {
        *reason = kReasonMemory;
        return NULL;
    }
    memcpy(image, disc, 4);
    plat_write_u32le(image + 4, uint32_t(total));
    memset(image + 8, 0, 8);
    // Disc entries need no change: their offsets count from the string area, and the disc's
    // strings come first in the new one.
    memcpy(image + 16, disc + 16, entry_size * count);
    uint32_t repeated = 0;
    for (uint64_t m = 0; m < mod_count; m++) {
        const uint8_t *from = mod + 16 + entry_size * m;
        // Mod entries follow the disc's, so existing string indexes keep their meaning. With 50
        // disc strings, the mod's string 0 is reached by index 50.
        uint8_t *to = image + 16 + entry_size * (count + m);
        memcpy(to, from, entry_size);
        /* Mod offsets at or past the mod's own string area are taken as
         * counted from the file start. */
        uint32_t offset = plat_read_u32le(from);
        // With two 8-byte mod entries the area starts at 32, so offset 40 becomes 8. If the disc
        // has 100 bytes of strings, the entry is then written as 108.
        if (offset >= mod_area)
            offset -= uint32_t(mod_area);
        plat_write_u32le(to, uint32_t(offset + strings));
        if (entry_size == 8) {
            uint32_t id = plat_read_u32le(from + 4);
            for (uint64_t d = 0; d < count; d++) {
                if (plat_read_u32le(disc + 16 + 8 * d + 4) == id) {
                    repeated++;
                    // Stopping at the first match counts each mod entry at most once, which keeps
                    // mod_count - repeated from going below zero.
                    break;
                }
            }
        }
    }
    memcpy(image + 16 + entry_size * total, disc + area, strings);
    memcpy(image + 16 + entry_size * total + strings, mod + mod_area, mod_strings);
    if (out_size)
        *out_size = size;

    char note[160];
    if (entry_size == 8)
        snprintf(note, sizeof(note),
                 "mod: VXID: %u label(s) added, %u id(s) already in the disc's list (the disc's entry answers "
                 "first)\n",
                 uint32_t(mod_count) - repeated, repeated);
    else
        snprintf(note, sizeof(note), "mod: VXST: %u string(s) added\n", uint32_t(mod_count));
    db_merge_note(note);
    return image;
}

static int merge_magic(const uint8_t *b, uint64_t size, const char *magic)
{
    return size >= 16 && memcmp(b, magic, 4) == 0;
}

// A returned image must be freed by the caller. Reasons are string literals and must not be; on
// success the reason is NULL.
void *db_merge_tables(const void *disc, uint64_t disc_size, const void *mod, uint64_t mod_size,
                      uint64_t *out_size, const char **out_reason)
{
    const char *unused;
    // A local stands in when the caller wants no reason, so the helpers can write through the
    // pointer without testing it.
    const char **reason = out_reason ? out_reason : &unused;
    *reason = NULL;
    if (!disc || !mod || disc_size == 0 || mod_size == 0) {
        *reason = "empty input";
        return NULL;
    }
    const uint8_t *d = (const uint8_t *)disc, *m = (const uint8_t *)mod;
    if (merge_magic(d, disc_size, "VXDB") && merge_magic(m, mod_size, "VXDB"))
        return db_merge_rows(d, disc_size, m, mod_size, out_size, reason);
    if (merge_magic(d, disc_size, "VXID") && merge_magic(m, mod_size, "VXID"))
        return db_merge_lists(d, disc_size, m, mod_size, 8, out_size, reason);
    if (merge_magic(d, disc_size, "VXST") && merge_magic(m, mod_size, "VXST"))
        return db_merge_lists(d, disc_size, m, mod_size, 4, out_size, reason);
    *reason = "the disc's file and the mod's are not the same kind of table";
    return NULL;
}

/* Read by path's merge hook: two tables merge; a refused merge keeps the
 * disc's table; anything else leaves the mod's file as it is. */
static int db_merge_read(void *user, const char *path, const void *disc, uint64_t disc_size, const void *mod,
                         uint64_t mod_size, void **out, uint64_t *out_size)
{
    // Both files must be tables before a merge is tried; tables of two different kinds do get that
    // far and are then refused with a reason.
    if (!db_is_table(mod, mod_size) || !db_is_table(disc, disc_size))
        return 0;
    const char *reason = NULL;
    *out = db_merge_tables(disc, disc_size, mod, mod_size, out_size, &reason);
    if (*out)
        return 1;
    fprintf(stderr, "mod: %s: %s -- the disc's own table is used\n", path, reason ? reason : "cannot merge");
    return -1;
}

void db_install_table_merge(void)
{
    // The empty braces leave the other members of the struct zero, so merge is the only hook set
    // here.
    DiscReadHooks hooks = {};
    hooks.merge = db_merge_read;
    disc_set_read_hooks(&hooks);
}
