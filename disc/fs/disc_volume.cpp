/*
 * disc_volume.cpp: the game volume: locating it in the image, decoding its
 * scrambled index into a flat entry table, path lookup and entry reads.
 */
#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Opens a volume inside a disc image or as a bare file, and serves its entries by path. Opening
// finds where the volume starts, finds the index header page, then decodes each index page and
// appends its entries to one growing table, over which a hash is built last. Lookups walk a path
// one component at a time through parent ids, and reads turn an entry's page number into a file
// offset and inflate packed data. Each failure carries an error text together with the file's size
// and the size its tables call for, from which the report tells a cut-short image from a damaged
// one.
#define VOLUME_HEADER_SIZE 64u
#define VOLUME_SCAN_CHUNK (1024u * 1024u)
#define VOLUME_SCAN_FIRST (4u * 1024u)
#define VOLUME_FIRST_CAPACITY 1024u

// The report compares these by address, not by text, so an error must be set from these constants
// and not from another copy of the wording.
static const char *const kErrorMemory = "out of memory";
static const char *const kErrorOpen = "cannot open file";
static const char *const kErrorNoIndex = "no VX8 RoFS index page found (not a supported VX8 volume?)";
static const char *const kErrorOffsets = "cannot read index offsets";
static const char *const kErrorBrokenPage = "broken index page";
static const char *const kErrorPageLayout = "unexpected index page layout";
static const char *const kErrorEmpty = "empty file";

/* What an open that failed found, for the player's reason: the error
 * text, the system's reason of a failed file open, and the bytes the
 * image holds and the bytes its own tables say it should hold. */
typedef struct VolumeFault {
    const char *error;
    // Meaningful only together with kErrorOpen.
    int system;
    // have is the file's size; want is the furthest end that any table has called for so far.
    uint64_t have, want;
} VolumeFault;

// Only raises the mark, so the checks may report their ends in any order.
static void volume_wants(VolumeFault *fault, uint64_t end)
{
    if (end > fault->want)
        fault->want = end;
}

// Needs both the magic and the page size to match, as the scan tests many pages and the magic
// alone could turn up in other data.
static int volume_header_ok(const uint8_t *header)
{
    return plat_read_u32le(header) == DISC_VOLUME_MAGIC && plat_read_u16le(header + 16) == DISC_VOLUME_PAGE;
}

/* Index header page: the known page first, then every page boundary of the
 * first 128 MiB, in chunks of 1 MiB. 1 with the page and its header. */
static int volume_locate_index(DiscVolume *volume, uint8_t *header)
{
    // The header buffer is filled by this attempt even when it fails, so it holds a valid header
    // only when the function returns 1.
    uint64_t fixed = volume->volume_base + uint64_t(DISC_VOLUME_INDEX_PAGE) * DISC_VOLUME_PAGE;
    if (plat_file_read_at(volume->file, fixed, header, VOLUME_HEADER_SIZE) == VOLUME_HEADER_SIZE &&
        volume_header_ok(header)) {
        volume->index_page = DISC_VOLUME_INDEX_PAGE;
        return 1;
    }
    uint8_t *chunk = (uint8_t *)malloc(VOLUME_SCAN_CHUNK);
    if (!chunk)
        return 0;
    /* Only whole chunks are scanned, a cut-short last one not. Each chunk
     * is read in growing pieces, so that an index near the start (a
     * small image's) costs a small read rather than the whole chunk. */
    uint64_t file_size = plat_file_size(volume->file);
    int found = 0;
    for (uint64_t at = 0; at < DISC_VOLUME_SCAN_LIMIT && !found; at += VOLUME_SCAN_CHUNK) {
        uint64_t start = volume->volume_base + at;
        if (start > file_size || file_size - start < VOLUME_SCAN_CHUNK)
            break;
        uint32_t done = 0, piece = VOLUME_SCAN_FIRST;
        int failed = 0;
        while (done < VOLUME_SCAN_CHUNK && !found) {
            // Pieces run 4, 8, 16 KiB and so on; after eight of them 1020 KiB are done, and the
            // ninth is held to the 4 KiB that remain of the chunk.
            uint32_t n = piece < VOLUME_SCAN_CHUNK - done ? piece : VOLUME_SCAN_CHUNK - done;
            if (plat_file_read_at(volume->file, start + done, chunk + done, n) != n) {
                failed = 1;
                break;
            }
            // Only the new piece is searched; earlier pages of the chunk have already been tested.
            for (uint32_t place = done; place < done + n; place += DISC_VOLUME_PAGE) {
                if (volume_header_ok(chunk + place)) {
                    memcpy(header, chunk + place, VOLUME_HEADER_SIZE);
                    // Counted from the volume's start, not the file's, like the fixed page, so
                    // that later offsets add volume_base once.
                    volume->index_page = uint32_t((at + place) / DISC_VOLUME_PAGE);
                    found = 1;
                    break;
                }
            }
            done += n;
            piece *= 2;
        }
        if (failed)
            break;
    }
    free(chunk);
    return found;
}

/* Reads, inflates, descrambles and parses every index page. Returns null
 * or the error text. */
static const char *volume_read_index(DiscVolume *volume, uint32_t toc_pages, VolumeFault *fault)
{
    uint64_t header_offset = uint64_t(volume->index_page) * DISC_VOLUME_PAGE;
    // One offset more than there are pages, since each page ends where the next begins: 3 pages
    // need 4 offsets, 16 bytes.
    uint64_t table_bytes = (uint64_t(toc_pages) + 1) * 4;
    uint8_t *table = (uint8_t *)malloc(table_bytes);
    uint8_t *page = (uint8_t *)malloc(DISC_VOLUME_PAGE);
    uint64_t table_at = volume->volume_base + header_offset + VOLUME_HEADER_SIZE;
    // Noted before the read, so that a file ending inside the table is reported as cut short.
    volume_wants(fault, table_at + table_bytes);
    if (!table || !page || plat_file_read_at(volume->file, table_at, table, table_bytes) != table_bytes) {
        free(table);
        free(page);
        return kErrorOffsets;
    }
    uint32_t *offsets = (uint32_t *)malloc(table_bytes);
    if (!offsets) {
        free(table);
        free(page);
        return kErrorOffsets;
    }
    // Each offset is XORed with the key times its position counted from 1, cut to 32 bits: the
    // first uses the key itself, the second twice the key.
    for (uint64_t i = 0; i <= toc_pages; i++)
        offsets[i] = plat_read_u32le(table + 4 * i) ^ uint32_t(DISC_VOLUME_OFFSET_KEY * uint32_t(i + 1));
    free(table);

    const char *error = NULL;
    uint8_t *stored = NULL;
    for (uint32_t i = 0; i < toc_pages && !error; i++) {
        // Offsets must rise strictly; this keeps the subtraction below from wrapping and the
        // length from being 0.
        if (offsets[i + 1] <= offsets[i]) {
            error = kErrorBrokenPage;
            break;
        }
        uint32_t length = offsets[i + 1] - offsets[i];
        uint64_t at = volume->volume_base + header_offset + offsets[i];
        /* Bytes past the end of the file cannot be read whole: refuse a
         * lying length before it becomes a huge allocation. */
        if (!plat_range_ok(plat_file_size(volume->file), at, length)) {
            volume_wants(fault, at + length);
            error = kErrorBrokenPage;
            break;
        }
        // One buffer is reused for the compressed pages. The result goes to a separate variable so
        // that the old block is still freed if realloc fails.
        uint8_t *grown = (uint8_t *)realloc(stored, length);
        if (!grown) {
            error = kErrorBrokenPage;
            break;
        }
        stored = grown;
        // A page must inflate to exactly one full page; a shorter result would leave bytes of the
        // previous page in the buffer.
        if (plat_file_read_at(volume->file, at, stored, length) != length ||
            inflate_raw(stored, length, page, DISC_VOLUME_PAGE) != DISC_VOLUME_PAGE) {
            error = kErrorBrokenPage;
            break;
        }
        // The XOR lies beneath the compression, so it can be undone only after inflating.
        for (uint32_t b = 0; b < DISC_VOLUME_PAGE; b++)
            page[b] ^= DISC_VOLUME_PAGE_KEY;
        if (!disc_parse_index_page(volume, page))
            error = kErrorPageLayout;
    }
    // Entries parsed before an error stay in the volume; the caller releases them by closing it.
    free(stored);
    free(offsets);
    free(page);
    return error;
}

// Mixes the parent id in first, so equal names in different directories spread out. The last step
// folds high bits into the low ones, which are all that the slot mask keeps.
static uint64_t volume_hash(uint32_t parent, const char *name, size_t length)
{
    uint64_t h = 0xCBF29CE484222325ull ^ parent;
    for (size_t i = 0; i < length; i++)
        h = (h ^ uint8_t(name[i])) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

static int volume_entry_is(const DiscEntry *e, uint32_t parent, const char *name, size_t length)
{
    // The name need not be terminated, as it may be a piece of a path. The last test rejects
    // longer entries: "cars" with length 4 does not match "carsx".
    return e->parent_id == parent && strncmp(e->name, name, length) == 0 && e->name[length] == 0;
}

/* Keeps the first entry of each (parent, name), so that a hit is the same
 * entry as the first match of a scan in table order. */
static void volume_build_lookup(DiscVolume *volume)
{
    // Slots hold the entry number plus 1 in 32 bits, with 0 for empty, which is why the count is
    // bounded.
    if (volume->entry_count == 0 || volume->entry_count > 0x7FFFFFFFu)
        return;
    // A power of two, so that a mask can replace the modulo, and at least twice the count: 1000
    // entries get 2048 slots. At least half stay empty, so every probe run ends.
    uint64_t slots = 16;
    while (slots < volume->entry_count * 2)
        slots *= 2;
    uint32_t *table = (uint32_t *)calloc(slots, sizeof(uint32_t));
    if (!table)
        return;
    for (uint64_t i = 0; i < volume->entry_count; i++) {
        const DiscEntry *e = &volume->entries[i];
        size_t length = strlen(e->name);
        uint64_t at = volume_hash(e->parent_id, e->name, length) & (slots - 1);
        // Stops at an empty slot or at an equal entry; in the second case the slot is left alone,
        // so the earlier entry stays.
        while (table[at] && !volume_entry_is(&volume->entries[table[at] - 1], e->parent_id, e->name, length))
            at = (at + 1) & (slots - 1);
        if (!table[at])
            table[at] = uint32_t(i + 1);
    }
    volume->lookup = table;
    volume->lookup_slots = slots;
    volume->lookup_count = volume->entry_count;
}

/* First entry in table order with this parent and name, or null. */
static const DiscEntry *volume_find_child(const DiscVolume *volume, uint32_t parent, const char *name, size_t length)
{
    // Entries appended after the table was built make the counts differ; the table would miss
    // them, so the scan below takes over.
    if (volume->lookup && volume->lookup_count == volume->entry_count) {
        uint64_t mask = volume->lookup_slots - 1;
        // Must probe as the build does, with the same hash and step; an empty slot proves that the
        // name is absent.
        for (uint64_t at = volume_hash(parent, name, length) & mask; volume->lookup[at]; at = (at + 1) & mask) {
            const DiscEntry *e = &volume->entries[volume->lookup[at] - 1];
            if (volume_entry_is(e, parent, name, length))
                return e;
        }
        return NULL;
    }
    for (uint64_t i = 0; i < volume->entry_count; i++)
        if (volume_entry_is(&volume->entries[i], parent, name, length))
            return &volume->entries[i];
    return NULL;
}

// On failure returns null with fault->error set and everything released; on success the caller
// closes the volume.
static DiscVolume *volume_open(const char *image_path, int layer, VolumeFault *fault)
{
    if (!image_path) {
        fault->error = kErrorOpen;
        fault->system = EINVAL;
        return NULL;
    }
    // Zeroed memory lets disc_close_volume take a volume at any later stage of opening.
    DiscVolume *volume = (DiscVolume *)calloc(1, sizeof(DiscVolume));
    if (!volume) {
        fault->error = kErrorMemory;
        return NULL;
    }
    volume->file = plat_file_open(image_path);
    if (!volume->file) {
        // Saved before free(), which may change errno.
        fault->system = errno;
        free(volume);
        fault->error = kErrorOpen;
        return NULL;
    }
    volume->image_path = strdup(image_path);
    if (!volume->image_path) {
        disc_close_volume(volume);
        fault->error = kErrorMemory;
        return NULL;
    }
    fault->have = plat_file_size(volume->file);
    if (fault->have == 0) {
        disc_close_volume(volume);
        fault->error = kErrorEmpty;
        return NULL;
    }

    int trace = getenv("KIVO_VOL_TRACE") != NULL;
    uint64_t base = 0, size = 0;
    int located = disc_iso_find_root_file(volume->file, layer, layer == 1 ? "VX8L1.VOL" : "VX8.VOL", &base, &size);
    // When no volume file is found in the image, the file itself is taken as a bare volume
    // starting at 0.
    volume->volume_base = located ? base : 0;
    /* what an image that is cut short lacks, should the rest fail */
    volume_wants(fault, disc_iso_image_bytes(volume->file));
    if (located)
        volume_wants(fault, base + size);
    if (trace)
        fprintf(stderr, "vol: locate_in_iso=%d base=0x%llx (%.1f MB into the file)\n", located,
                (unsigned long long)volume->volume_base, double(volume->volume_base) / 1048576.0);

    uint8_t header[VOLUME_HEADER_SIZE];
    if (!volume_locate_index(volume, header)) {
        disc_close_volume(volume);
        fault->error = kErrorNoIndex;
        return NULL;
    }
    uint32_t toc_pages = plat_read_u16le(header + 18);
    if (trace)
        fprintf(stderr, "vol: index at page 0x%x (toc_pages %u), source %s\n", volume->index_page, toc_pages,
                image_path);
    // The header gives the data's start in pages after the index page: with the index at page 10
    // and a value of 3, data begins at page 13. Like index_page it is relative to volume_base.
    volume->data_base = (uint64_t(volume->index_page) + plat_read_u32le(header + 12)) * DISC_VOLUME_PAGE;

    const char *index_error = volume_read_index(volume, toc_pages, fault);
    if (index_error) {
        disc_close_volume(volume);
        fault->error = index_error;
        return NULL;
    }
    /* Without the hash (no memory) lookups still work by scanning. */
    volume_build_lookup(volume);
    return volume;
}

// out_error receives null on success, otherwise a constant text that must not be freed.
DiscVolume *disc_open_volume_at(const char *image_path, const char **out_error, int layer)
{
    VolumeFault fault = {};
    DiscVolume *volume = volume_open(image_path, layer, &fault);
    if (out_error)
        *out_error = fault.error;
    return volume;
}

/* The system's reason in plain words where its own text is not. */
static const char *volume_system_reason(int system)
{
    switch (system) {
    case EINVAL:
        return "not a usable file name";
    case ESPIPE:
        return "a pipe, not a file";
    default:
        return strerror(system);
    }
}

// Opens the first layer and, on failure, writes one line naming the image and the cause into why,
// cut to its size.
DiscVolume *disc_open_volume_report(const char *image_path, char *why, size_t why_size)
{
    VolumeFault fault = {};
    DiscVolume *volume = volume_open(image_path, 0, &fault);
    if (volume || !why || why_size == 0)
        return volume;
    const char *name = image_path ? image_path : "(no image)";
    // The order matters: open, empty and memory errors have their own reason, and only after them
    // is a missing tail considered. It comes before the last two, because a cut-short file can
    // also show up as a missing index or a broken page.
    if (fault.error == kErrorOpen)
        snprintf(why, why_size, "%s: %s", name, volume_system_reason(fault.system));
    else if (fault.error == kErrorEmpty || fault.error == kErrorMemory)
        snprintf(why, why_size, "%s: %s", name, fault.error);
    else if (fault.want > fault.have)
        snprintf(why, why_size, "%s: cut short: %llu of %llu bytes", name, (unsigned long long)fault.have,
                 (unsigned long long)fault.want);
    else if (fault.error == kErrorNoIndex)
        snprintf(why, why_size, "%s: not a disc image of this game", name);
    else
        snprintf(why, why_size, "%s: the game volume in it is damaged (%s)", name, fault.error);
    return NULL;
}

DiscVolume *disc_open_volume(const char *image_path, const char **out_error)
{
    return disc_open_volume_at(image_path, out_error, 0);
}

DiscVolume *disc_open_volume_layer1(const char *image_path, const char **out_error)
{
    return disc_open_volume_at(image_path, out_error, 1);
}

// Accepts null and a partly opened volume. Entries from disc_find_entry point into the table freed
// here and must not be used afterwards.
void disc_close_volume(DiscVolume *volume)
{
    if (!volume)
        return;
    for (uint64_t i = 0; i < volume->entry_count; i++)
        free(volume->entries[i].name);
    free(volume->entries);
    free(volume->lookup);
    if (volume->file)
        plat_file_close(volume->file);
    free(volume->image_path);
    free(volume);
}

// The string belongs to the volume and is gone once it is closed.
const char *disc_image_path(const DiscVolume *volume)
{
    return volume ? volume->image_path : NULL;
}

// Reads from the disc's own root directory beside the volume, through the file that is already
// open.
void *disc_volume_read_root_file(DiscVolume *volume, const char *name, uint64_t *out_size)
{
    return volume ? disc_iso_read_root_file_in(volume->file, name, out_size) : NULL;
}

// Takes over entry->name only on success; on failure the caller still has to free it. Growing may
// move the table, so pointers to entries do not survive an append.
static int volume_append(DiscVolume *volume, const DiscEntry *entry)
{
    if (volume->entry_count == volume->entry_capacity) {
        uint64_t capacity = volume->entry_capacity ? volume->entry_capacity * 2 : VOLUME_FIRST_CAPACITY;
        DiscEntry *grown = (DiscEntry *)realloc(volume->entries, capacity * sizeof(DiscEntry));
        if (!grown)
            return 0;
        volume->entries = grown;
        volume->entry_capacity = capacity;
    }
    volume->entries[volume->entry_count++] = *entry;
    return 1;
}

/* Reads the info record of an entry by kind; 0 for an unknown kind or a
 * record too short for its kind. */
static int volume_read_info(const uint8_t *info, uint32_t length, DiscEntry *entry)
{
    // The first byte is the kind, so the caller must pass at least one byte. The minimum lengths
    // are where the last field ends: 1 + 4 = 5 for a directory, 9 + 4 = 13 for a stored entry, 13
    // + 4 = 17 for a packed one.
    entry->kind = info[0];
    switch (entry->kind) {
    case DISC_ENTRY_DIRECTORY:
        if (length < 5)
            return 0;
        entry->child_id = plat_read_u32le(info + 1);
        return 1;
    case DISC_ENTRY_STORED:
        if (length < 13)
            return 0;
        entry->page = plat_read_u32le(info + 1);
        entry->size = plat_read_u32le(info + 9);
        return 1;
    case DISC_ENTRY_PACKED:
        if (length < 17)
            return 0;
        entry->page = plat_read_u32le(info + 1);
        entry->packed_size = plat_read_u32le(info + 9);
        entry->size = plat_read_u32le(info + 13);
        return 1;
    default:
        return 0;
    }
}

// Appends the entries of one decoded page. On 0, entries already added from this page remain in
// the volume, each owning its name.
int disc_parse_index_page(DiscVolume *volume, const uint8_t *page)
{
    if (!volume || !page)
        return 0;
    // A page whose first field is not 0 is passed over as a success, adding no entries.
    if (plat_read_u16le(page) != 0)
        return 1;
    // The field counts descriptors, and each entry uses two, one for its info and one for its
    // name; hence the halving.
    uint32_t n = plat_read_u16le(page + 2) >> 1;
    if (n * 4 > DISC_VOLUME_PAGE)
        return 0;
    for (uint32_t k = 0; k < n; k++) {
        /* The count check alone lets descriptors run below the page start
         * once n passes 256; such a page cannot be real. */
        if (8 * k > 2040)
            return 0;
        // Descriptors run backwards from the page's end: entry 0 has its info descriptor at 2044
        // and its name descriptor at 2040, entry 1 at 2036 and 2032.
        uint32_t info_desc = plat_read_u32le(page + 2044 - 8 * k);
        uint32_t name_desc = plat_read_u32le(page + 2040 - 8 * k);
        // The low half is the offset in the page, the high half the length: 0x000D0040 means 13
        // bytes at offset 64.
        uint32_t info_at = info_desc & 0xFFFF, info_len = info_desc >> 16;
        uint32_t name_at = name_desc & 0xFFFF, name_len = name_desc >> 16;
        // Both parts are 16-bit values, so the sums cannot wrap. A name record starts with a
        // 4-byte parent id and so cannot be shorter than that.
        if (info_at + info_len > DISC_VOLUME_PAGE || name_at + name_len > DISC_VOLUME_PAGE || name_len < 4 ||
            info_len == 0)
            return 0;
        DiscEntry entry = {};
        // The parent id is big-endian, unlike the other numbers on the page.
        entry.parent_id = plat_read_u32be(page + name_at);
        // The stored name has no terminator: a record of 10 bytes holds 6 characters and gets a
        // 7-byte buffer.
        entry.name = (char *)malloc(name_len - 4 + 1);
        if (!entry.name)
            return 0;
        memcpy(entry.name, page + name_at + 4, name_len - 4);
        entry.name[name_len - 4] = 0;
        if (!volume_read_info(page + info_at, info_len, &entry) || !volume_append(volume, &entry)) {
            free(entry.name);
            return 0;
        }
    }
    return 1;
}

// Matches names exactly, case included. Repeated slashes count as one. The root has no entry of
// its own, so "/" returns null but still sets out_directory_id; a failed lookup leaves it
// untouched.
const DiscEntry *disc_find_entry(const DiscVolume *volume, const char *path, uint32_t *out_directory_id)
{
    if (!volume || !path)
        return NULL;
    uint32_t directory = DISC_ROOT_DIRECTORY_ID;
    const DiscEntry *matched = NULL;
    const char *p = path;
    for (;;) {
        while (*p == '/')
            p++;
        if (!*p)
            break;
        const char *end = p;
        while (*end && *end != '/')
            end++;
        size_t length = size_t(end - p);
        // A file can only be the last component: with "a" a file, "a/b" fails, while "a/" still
        // returns it.
        if (matched && matched->kind != DISC_ENTRY_DIRECTORY)
            return NULL;
        const DiscEntry *hit = volume_find_child(volume, directory, p, length);
        if (!hit)
            return NULL;
        matched = hit;
        // For a path that ends in a file, the id stays that of the directory holding it.
        if (hit->kind == DISC_ENTRY_DIRECTORY)
            directory = hit->child_id;
        p = end;
    }
    if (out_directory_id)
        *out_directory_id = directory;
    // Points into the volume's table; the caller must not free it.
    return matched;
}

// Returns a malloc'ed buffer of entry->size bytes for the caller to free, or null for a directory
// or any failure; out_size is written only on success.
void *disc_read_entry(DiscVolume *volume, const DiscEntry *entry, uint64_t *out_size)
{
    if (!volume || !entry || (entry->kind != DISC_ENTRY_STORED && entry->kind != DISC_ENTRY_PACKED))
        return NULL;
    // Adds up three starts: the volume in the file, the data in the volume, and the entry's page
    // in the data.
    uint64_t at = volume->volume_base + volume->data_base + uint64_t(entry->page) * DISC_VOLUME_PAGE;
    /* Bytes that lie past the end of the file would be a short read; say
     * so before a lying size makes a huge allocation. */
    uint32_t stored = entry->kind == DISC_ENTRY_STORED ? entry->size : entry->packed_size;
    if (!plat_range_ok(plat_file_size(volume->file), at, stored))
        return NULL;
    // malloc(0) may return null, which would make an empty entry look like a failure, so at least
    // one byte is requested.
    uint8_t *buffer = (uint8_t *)malloc(entry->size ? entry->size : 1);
    if (!buffer)
        return NULL;
    int ok = 0;
    if (entry->kind == DISC_ENTRY_STORED) {
        ok = plat_file_read_at(volume->file, at, buffer, entry->size) == entry->size;
    } else if (entry->packed_size >= DISC_PACKED_HEADER) {
        // The packed size covers the header as well; disc_unpack also checks that the size
        // announced there equals the one from the index.
        uint8_t *packed = (uint8_t *)malloc(entry->packed_size);
        ok = packed && plat_file_read_at(volume->file, at, packed, entry->packed_size) == entry->packed_size &&
             disc_unpack(packed, entry->packed_size, buffer, entry->size);
        free(packed);
    }
    if (!ok) {
        free(buffer);
        return NULL;
    }
    if (out_size)
        *out_size = entry->size;
    return buffer;
}
