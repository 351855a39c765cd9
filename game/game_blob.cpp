/*
 * game_blob.cpp: byte strings kept in the career as blobs: a script array
 * of base64 texts (standard alphabet, '=' fill) decoded in order. The
 * writer stores one piece; the reader takes any number, each a multiple of
 * 4 characters, with fill only at the very end of the last.
 */
#include "game/game_local.h"

#include <stdlib.h>
#include <string.h>

// Turns byte buffers into base64 text held in a script object's member, and back again. Writing
// encodes the whole buffer into one string and stores it in a new array. Reading and sizing share
// one walk over that array, which either decodes the pieces back to back or, with no output
// buffer, checks them and counts their bytes. A caller can ask for the size first and then read
// into a buffer of that size.
static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes four characters for each started group of three bytes plus a closing zero, so `out` needs
// (size + 2) / 3 * 4 + 1 bytes. The returned count leaves the zero out.
size_t game_base64_encode(const uint8_t *bytes, size_t size, char *out)
{
    size_t n = 0;
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (uint32_t)bytes[i] << 16 | (uint32_t)bytes[i + 1] << 8 | bytes[i + 2];
        out[n++] = kBase64[v >> 18];
        out[n++] = kBase64[(v >> 12) & 63];
        out[n++] = kBase64[(v >> 6) & 63];
        out[n++] = kBase64[v & 63];
    }
    // One or two bytes are left over. The single byte 0x4D gives v = 0x4D0000, digits 19 and 16,
    // and so "TQ==".
    if (i < size) {
        uint32_t v = (uint32_t)bytes[i] << 16 | (i + 1 < size ? (uint32_t)bytes[i + 1] << 8 : 0);
        out[n++] = kBase64[v >> 18];
        out[n++] = kBase64[(v >> 12) & 63];
        out[n++] = i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        out[n++] = '=';
    }
    out[n] = 0;
    return n;
}

static int game_base64_digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // This also covers '=', so fill anywhere but in the places the decoder has set aside fails the
    // whole text.
    return -1;
}

// Answers the byte count, or -1 for a bad length, a bad character or too little room. Empty text
// gives 0. A bad character is found on the way, so `out` may already hold the groups before it.
int64_t game_base64_decode(const char *text, size_t length, int last, uint8_t *out, size_t capacity)
{
    if (length % 4)
        return -1;
    size_t fill = 0;
    if (last && length >= 4) {
        fill = text[length - 1] == '=' ? (text[length - 2] == '=' ? 2 : 1) : 0;
    }
    // "TQ==" has two fill characters: 4 / 4 * 3 - 2 = 1 byte. Checking this total against the
    // capacity up front lets the loop below write without further checks.
    size_t bytes = length / 4 * 3 - fill;
    if (bytes > capacity)
        return -1;
    size_t n = 0;
    for (size_t i = 0; i < length; i += 4) {
        int d[4];
        // Only the final group can be short. Its fill positions count as zero digits and give no
        // output byte.
        int digits = (i + 4 == length) ? 4 - (int)fill : 4;
        for (int k = 0; k < 4; k++) {
            d[k] = k < digits ? game_base64_digit(text[i + k]) : 0;
            if (d[k] < 0)
                return -1;
        }
        uint32_t v = (uint32_t)d[0] << 18 | (uint32_t)d[1] << 12 | (uint32_t)d[2] << 6 | (uint32_t)d[3];
        out[n++] = (uint8_t)(v >> 16);
        if (digits > 2)
            out[n++] = (uint8_t)(v >> 8);
        if (digits > 3)
            out[n++] = (uint8_t)v;
    }
    return (int64_t)n;
}

// Answers 0 and leaves the object alone when an argument is unfit or memory runs out. Null `bytes`
// is accepted with size 0, which stores one empty piece, so an empty blob still reads back as
// present.
int game_write_blob(AdhocContext *vm, AdhocObject *object, const char *key, const void *bytes, size_t size)
{
    if (!vm || !object || adhoc_object_kind(object) != ADHOC_KIND_OBJECT || !key || !key[0] ||
        (!bytes && size) || size > GAME_BLOB_MAX)
        return 0;
    size_t length = (size + 2) / 3 * 4;
    char *text = (char *)malloc(length + 1);
    if (!text)
        return 0;
    game_base64_encode((const uint8_t *)bytes, size, text);
    AdhocValue piece, array;
    adhoc_new_string_n(&piece, vm, text, length);
    free(text);
    AdhocObject *pieces = adhoc_new_array(vm);
    adhoc_array_push(vm, pieces, &piece);
    adhoc_make_object_value(&array, pieces);
    adhoc_set_member(vm, object, key, &array);
    return 1;
}

/* Walks the member's pieces; with out null only counts. */
static int64_t game_blob_walk(AdhocContext *vm, AdhocObject *object, const char *key, uint8_t *out, size_t capacity)
{
    AdhocObject *pieces = object && key ? game_array_member(vm, object, key) : nullptr;
    if (!pieces)
        return -1;
    int32_t count = adhoc_array_length(pieces);
    size_t total = 0;
    for (int32_t i = 0; i < count; i++) {
        AdhocValue piece;
        adhoc_array_get(&piece, pieces, i);
        const char *text = adhoc_string_chars(&piece);
        if (!text)
            return -1;
        size_t length = (size_t)adhoc_string_length(&piece);
        int64_t n;
        if (out) {
            // The decoder refuses more than the room it is given, so `total` stays within
            // `capacity` and the subtraction can't wrap.
            n = game_base64_decode(text, length, i + 1 == count, out + total, capacity - total);
        } else {
            /* a dry decode into a small window checks the piece */
            uint8_t window[3];
            n = 0;
            for (size_t at = 0; at < length && n >= 0; at += 4) {
                // Decodes group by group, so three bytes of window are enough. A tail shorter than
                // four characters goes in with its real length and fails there: with length 6 the
                // second call gets 2.
                int64_t part = game_base64_decode(text + at, length - at < 4 ? length - at : 4,
                                                  i + 1 == count && at + 4 >= length, window, sizeof window);
                n = part < 0 ? -1 : n + part;
            }
        }
        if (n < 0)
            return -1;
        total += (size_t)n;
    }
    return (int64_t)total;
}

// Answers 0 for an empty blob as well as for a missing, malformed or too large one; game_blob_size
// tells these apart with 0 and -1. After a failure `out` may hold bytes of earlier pieces.
size_t game_read_blob(AdhocContext *vm, AdhocObject *object, const char *key, void *out, size_t capacity)
{
    if (!vm || !out)
        return 0;
    int64_t n = game_blob_walk(vm, object, key, (uint8_t *)out, capacity);
    return n < 0 ? 0 : (size_t)n;
}

int64_t game_blob_size(AdhocContext *vm, AdhocObject *object, const char *key)
{
    return vm ? game_blob_walk(vm, object, key, nullptr, 0) : -1;
}
