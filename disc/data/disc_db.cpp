/*
 * disc_db.cpp: readers of the database tables: VXDB row tables (plain or
 * with prefix-coded rows), VXID label indexes and VXST string tables.
 * Pure functions over whole file images; nothing is allocated.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <string.h>

// These readers take a whole file image, check its four-byte magic and bound its entry count
// before touching any entry, and answer 0, NULL or -1 when something does not fit. The text
// lookups return pointers into the caller's image, so a result lives only as long as that image
// does. Row reads fill a DbRows through db_rows_open, and db_decode_row then either copies the row
// or hands it to db_decode_packed. The by-id readers first turn an id into an index and then go
// through db_decode_row.
#define DB_HEADER 16u
// Two 32-bit words, then 256 pairs of value and code length: 8 + 2 * 256 = 520. The long codes
// follow directly.
#define DB_CODE_HEADER 520u
#define DB_LONG_CODES_MAX 256u
#define DB_BASE_ROWS 64u
#define DB_ROW_COMPRESSED 0x1u

static int db_has_magic(const void *bytes, uint64_t size, const char *magic)
{
    return bytes && size >= DB_HEADER && memcmp(bytes, magic, 4) == 0;
}

int db_is_table(const void *bytes, uint64_t size)
{
    return db_has_magic(bytes, size, "VXDB") || db_has_magic(bytes, size, "VXID") ||
           db_has_magic(bytes, size, "VXST");
}

/* ---------------------------------------------------------------- VXID */

int db_label_to_id(const void *bytes, uint64_t size, const char *label, uint32_t *out_id)
{
    if (!db_has_magic(bytes, size, "VXID") || !label)
        return 0;
    const uint8_t *b = (const uint8_t *)bytes;
    uint64_t count = plat_read_u32le(b + 4);
    // The magic check has already proved size >= 16, so the subtraction cannot wrap. With a
    // 40-byte image at most (40 - 16) / 8 = 3 entries pass.
    if (count > (size - DB_HEADER) / 8)
        return 0;
    uint64_t area = DB_HEADER + 8 * count;
    // Stored lengths count the terminating NUL, so "ABC" is looked up as 4 bytes and a longer
    // label that merely starts with it cannot match.
    uint64_t wanted = strlen(label) + 1;
    for (uint64_t i = 0; i < count; i++) {
        const uint8_t *e = b + DB_HEADER + 8 * i;
        uint64_t at = area + plat_read_u32le(e);
        // A string outside the image ends the whole search, even if a later entry would have
        // matched.
        if (!plat_range_ok(size, at, 2))
            return 0;
        uint64_t length = plat_read_u16le(b + at);
        if (!plat_range_ok(size, at + 2, length))
            return 0;
        if (length == wanted && memcmp(b + at + 2, label, wanted) == 0) {
            if (out_id)
                *out_id = plat_read_u32le(e + 4);
            return 1;
        }
    }
    return 0;
}

const char *db_id_to_label(const void *bytes, uint64_t size, uint32_t id)
{
    if (!db_has_magic(bytes, size, "VXID"))
        return NULL;
    const uint8_t *b = (const uint8_t *)bytes;
    uint64_t count = plat_read_u32le(b + 4);
    if (count > (size - DB_HEADER) / 8)
        return NULL;
    uint64_t area = DB_HEADER + 8 * count;
    for (uint64_t i = 0; i < count; i++) {
        const uint8_t *e = b + DB_HEADER + 8 * i;
        // The first entry with the id decides the answer; later duplicates are not looked at, even
        // when the first one's text is refused below.
        if (plat_read_u32le(e + 4) != id)
            continue;
        uint64_t at = area + plat_read_u32le(e);
        if (!plat_range_ok(size, at, 2))
            return NULL;
        uint64_t length = plat_read_u16le(b + at);
        if (length < 1 || !plat_range_ok(size, at + 2, length))
            return NULL;
        const char *text = (const char *)b + at + 2;
        // The only NUL must be the last counted byte, so that the C string the caller sees has
        // exactly the stored length.
        if (text[length - 1] != 0 || memchr(text, 0, length - 1))
            return NULL;
        return text;
    }
    return NULL;
}

/* ---------------------------------------------------------------- VXST */

const char *db_string_by_index(const void *bytes, uint64_t size, uint32_t index)
{
    if (!db_has_magic(bytes, size, "VXST"))
        return NULL;
    const uint8_t *b = (const uint8_t *)bytes;
    uint64_t count = plat_read_u32le(b + 4);
    if (count > (size - DB_HEADER) / 4 || index >= count)
        return NULL;
    uint64_t at = DB_HEADER + 4 * count + plat_read_u32le(b + DB_HEADER + 4 * uint64_t(index));
    if (!plat_range_ok(size, at, 2))
        return NULL;
    uint64_t length = plat_read_u16le(b + at);
    // Looser than db_id_to_label: a NUL anywhere within the counted bytes will do, since that is
    // enough to end the returned string inside the image.
    if (length < 1 || !plat_range_ok(size, at + 2, length) || !memchr(b + at + 2, 0, length))
        return NULL;
    return (const char *)b + at + 2;
}

/* ---------------------------------------------------------------- VXDB */

/* The row table's header fields, once checked against the image. */
typedef struct DbRows {
    const uint8_t *b;
    uint64_t size;
    uint32_t flags;
    uint64_t count;
    uint32_t width;
    // Row offsets of a plain table count from here; in a compressed table the code header stands
    // here instead.
    uint64_t data; /* D */
} DbRows;

// The width is taken as read; db_decode_row is the one that refuses 0 or a width above the
// caller's capacity.
static int db_rows_open(const void *bytes, uint64_t size, DbRows *rows)
{
    if (!db_has_magic(bytes, size, "VXDB"))
        return 0;
    rows->b = (const uint8_t *)bytes;
    rows->size = size;
    rows->flags = plat_read_u32le(rows->b + 4);
    rows->count = plat_read_u32le(rows->b + 8);
    rows->width = plat_read_u32le(rows->b + 12);
    if (rows->count > (size - DB_HEADER) / 8)
        return 0;
    rows->data = DB_HEADER + 8 * rows->count;
    return 1;
}

// An entry is the id followed by the offset, the reverse of a VXID entry. The index must already
// be below count, as nothing is checked here.
static uint32_t db_entry_id(const DbRows *rows, uint64_t index)
{
    return plat_read_u32le(rows->b + DB_HEADER + 8 * index);
}

static uint32_t db_entry_offset(const DbRows *rows, uint64_t index)
{
    return plat_read_u32le(rows->b + DB_HEADER + 8 * index + 4);
}

/* The 32 stream bits from bit `pos` of the stream that starts at byte
 * `start`; bits past the image end read as 0. */
static uint32_t db_peek_bits(const DbRows *rows, uint64_t start, uint64_t pos)
{
    uint32_t value = 0;
    uint64_t byte = start + pos / 8;
    unsigned shift = unsigned(pos % 8);
    // Five bytes are needed because 32 bits that start up to 7 bits into a byte can span 39. For
    // pos 13 the read starts at byte 1 with shift 5. The 64-bit part keeps the fifth byte's low
    // bits until the shift has brought them into range.
    for (unsigned i = 0; i < 5; i++) {
        uint64_t at = byte + i;
        if (at >= rows->size)
            break;
        uint64_t part = uint64_t(rows->b[at]) << (8 * i);
        value |= uint32_t(part >> shift);
    }
    return value;
}

/* Decodes row `index` of a compressed table into out (capacity >= W). */
static int db_decode_packed(const DbRows *rows, uint64_t index, uint8_t *out)
{
    const uint8_t *b = rows->b;
    uint64_t d = rows->data;
    if (!plat_range_ok(rows->size, d, DB_CODE_HEADER))
        return 0;
    // This offset counts from the code header. The base area opens with the offset of the streams,
    // counted from the base area itself, and its rows begin 8 bytes in.
    uint64_t base_area = d + plat_read_u32le(b + d);
    uint32_t long_count = plat_read_u32le(b + d + 4);
    if (long_count > DB_LONG_CODES_MAX || !plat_range_ok(rows->size, d + DB_CODE_HEADER, 8ull * long_count))
        return 0;
    if (!plat_range_ok(rows->size, base_area, 8))
        return 0;
    uint64_t streams = base_area + plat_read_u32le(b + base_area);
    uint64_t stream_at = streams + db_entry_offset(rows, index);
    if (!plat_range_ok(rows->size, stream_at, 1))
        return 0;
    // One byte gives the symbol count, so at most 255 symbols are decoded and record[256] cannot
    // overflow.
    uint32_t symbols = b[stream_at];
    if (symbols == 0)
        return 0;

    const uint8_t *shorts = b + d + 8;
    const uint8_t *longs = b + d + DB_CODE_HEADER;
    uint64_t first = stream_at + 1;
    uint64_t limit_bits = (rows->size - first) * 8;
    uint8_t record[256];
    uint64_t pos = 0;
    for (uint32_t k = 0; k < symbols; k++) {
        uint32_t bits = db_peek_bits(rows, first, pos);
        // Codes are read lowest bit first, so the next 8 bits index the short table directly,
        // whatever follows a shorter code.
        uint32_t value = shorts[2 * (bits & 0xFF)];
        uint32_t length = shorts[2 * (bits & 0xFF) + 1];
        // Length 0 in the short table marks a prefix of a code longer than 8 bits, which is then
        // sought among the long codes.
        if (length == 0) {
            uint32_t l = 0;
            for (; l < long_count; l++) {
                const uint8_t *e = longs + 8 * l;
                uint32_t code_length = e[0];
                // The range keeps the shift below defined, and the mask compares just the code's
                // own bits.
                if (code_length >= 9 && code_length <= 31 &&
                    plat_read_u32le(e + 4) == (bits & ((1u << code_length) - 1))) {
                    value = e[1];
                    length = code_length;
                    break;
                }
            }
            if (l == long_count)
                return 0;
        }
        // A short-table length is a raw byte and may be anything up to 255, while only 32 bits
        // were peeked.
        if (length >= 32)
            return 0;
        pos += length;
        // Bits past the image end read as 0 and could still match a code, so the position has to
        // be checked after each symbol.
        if (pos > limit_bits)
            return 0;
        record[k] = uint8_t(value);
    }

    uint32_t w = rows->width;
    // The first symbol holds the form in its top two bits and a base row number in the low six:
    // 0x85 is form 2 on base row 5. Form 0 is the base row unchanged, form 1 a literal row, form 2
    // a base row with some bytes replaced.
    uint32_t form = record[0] >> 6;
    if (form == 3)
        return 0;
    if (form == 1) {
        if (symbols < w + 1)
            return 0;
        memcpy(out, record + 1, w);
        return 1;
    }
    uint64_t base_row = base_area + 8 + uint64_t(record[0] & 0x3F) * w;
    // Base rows must end before the streams begin.
    if (base_row + w > streams || !plat_range_ok(rows->size, base_row, w))
        return 0;
    memcpy(out, b + base_row, w);
    if (form == 0)
        return 1;
    // One mask bit per row byte, lowest bit first, then one replacement byte per set bit. For
    // width 10 the mask is record[1] and record[2], and replacements start at record[3].
    uint32_t mask_bytes = (w + 7) / 8;
    if (symbols < 1 + mask_bytes)
        return 0;
    uint32_t next = 1 + mask_bytes;
    for (uint32_t k = 0; k < w; k++) {
        if (!(record[1 + k / 8] >> (k % 8) & 1))
            continue;
        // On this failure out already holds the base row and perhaps some replacements, so its
        // contents mean nothing after a 0 result.
        if (next >= symbols)
            return 0;
        out[k] = record[next++];
    }
    return 1;
}

// Returns the row width, or 0 on failure; refusing zero-width tables keeps the two apart.
uint32_t db_decode_row(const void *bytes, uint64_t size, uint32_t index, void *out, uint32_t capacity)
{
    DbRows rows;
    if (!out || !db_rows_open(bytes, size, &rows) || index >= rows.count || rows.width == 0 ||
        rows.width > capacity)
        return 0;
    if (rows.flags & DB_ROW_COMPRESSED)
        return db_decode_packed(&rows, index, (uint8_t *)out) ? rows.width : 0;
    uint64_t at = rows.data + db_entry_offset(&rows, index);
    if (!plat_range_ok(size, at, rows.width))
        return 0;
    memcpy(out, rows.b + at, rows.width);
    return rows.width;
}

/* Index of the first entry with the id, or -1. */
static int64_t db_first_with_id(const DbRows *rows, uint32_t id)
{
    // A linear walk, so it works on tables in any order.
    for (uint64_t i = 0; i < rows->count; i++)
        if (db_entry_id(rows, i) == id)
            return int64_t(i);
    return -1;
}

uint32_t db_row_by_id(const void *bytes, uint64_t size, uint32_t id, void *out, uint32_t capacity)
{
    DbRows rows;
    if (!db_rows_open(bytes, size, &rows))
        return 0;
    int64_t index = db_first_with_id(&rows, id);
    return index < 0 ? 0 : db_decode_row(bytes, size, uint32_t(index), out, capacity);
}

uint32_t db_row_by_id_nth(const void *bytes, uint64_t size, uint32_t id, uint32_t n, void *out,
                          uint32_t capacity)
{
    DbRows rows;
    if (!db_rows_open(bytes, size, &rows))
        return 0;
    int64_t first = db_first_with_id(&rows, id);
    if (first < 0)
        return 0;
    // Rows sharing an id must be adjacent, and n counts from 0. With ids 5, 7, 7, 9, asking for id
    // 7 with n = 1 gives index 2, while n = 2 lands on 9 and fails.
    uint64_t index = uint64_t(first) + n;
    if (index >= rows.count || db_entry_id(&rows, index) != id)
        return 0;
    // Without a buffer this only tests that the row exists: the result is 1, not the width, and
    // the row is not decoded.
    if (!out)
        return 1;
    return db_decode_row(bytes, size, uint32_t(index), out, capacity);
}

// Binary search, so the table must be ordered by the comparison below, where ids with the top bit
// set come after all others. Among equal ids it returns whichever it meets first, not necessarily
// the lowest index.
int64_t db_find_row_index(const void *bytes, uint64_t size, uint32_t key)
{
    DbRows rows;
    if (!db_rows_open(bytes, size, &rows) || rows.count < 1 || rows.count > 0x7FFFFFFFu)
        return -1;
    /* Ids are compared sign-extended, as unsigned 64-bit numbers. */
    uint64_t wanted = uint64_t(int64_t(int32_t(key)));
    // Both bounds are exclusive: entries at or below lo are too small, those at or above hi too
    // large. Once hi == lo + 1 nothing lies between them; until then mid falls strictly inside, so
    // the range shrinks each turn.
    int64_t lo = -1, hi = int64_t(rows.count);
    int64_t mid = (int64_t(rows.count) - 1) / 2;
    for (;;) {
        uint64_t id = uint64_t(int64_t(int32_t(db_entry_id(&rows, uint64_t(mid)))));
        if (id == wanted)
            return mid;
        if (id >= wanted)
            hi = mid;
        else
            lo = mid;
        if (hi == lo + 1)
            return -1;
        mid = (lo + hi) / 2;
    }
}
