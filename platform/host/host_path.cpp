/*
 * host_path.cpp: path text: strict UTF-8 checks, UTF-8 <-> UTF-16
 * conversion and joining a folder with a name.
 *
 * Paths are UTF-8 everywhere inside the program. A malformed sequence is
 * never patched up with a replacement character: that could name a
 * different file than the one the caller meant, so it fails instead.
 */
#include "platform/host/host_local.h"

#include <string.h>

/* Decodes one code point at `s`; returns its length in bytes, 0 when the
 * sequence is malformed. */
static int plat_utf8_decode(const unsigned char *s, uint32_t *out)
{
    unsigned c = s[0];
    if (c < 0x80) {
        *out = c;
        return 1;
    }
    int length;
    uint32_t cp, min;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0; /* continuation byte, C0/C1 (always overlong) or F5..FF */
    }
    // Each continuation byte adds six low bits: E2 82 AC starts with cp 0x2, goes to 0x82 and ends
    // at 0x20AC, above the three-byte minimum of 0x800.
    for (int i = 1; i < length; i++) {
        if ((s[i] & 0xC0) != 0x80)
            return 0; /* also catches the terminator of a cut-off sequence */
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 AF gives 0x2F, below min and so overlong;
    // ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    *out = cp;
    return length;
}

// Null is invalid, but an empty text is valid because the loop never runs.
int plat_utf8_valid(const char *text)
{
    if (!text)
        return 0;
    const unsigned char *s = (const unsigned char *)text;
    while (*s) {
        uint32_t cp;
        int n = plat_utf8_decode(s, &cp);
        if (!n)
            return 0;
        s += n;
    }
    return 1;
}

// Returns the UTF-16 units written without the terminator, or -1. With a null `out` it only
// measures, yet `capacity` still limits the result, so a caller wanting the plain length passes
// SIZE_MAX.
int plat_utf8_to_utf16(const char *text, uint16_t *out, size_t capacity)
{
    if (!text || capacity == 0)
        return -1;
    const unsigned char *s = (const unsigned char *)text;
    size_t units = 0;
    while (*s) {
        uint32_t cp;
        int n = plat_utf8_decode(s, &cp);
        if (!n)
            return -1;
        s += n;
        size_t need = cp >= 0x10000 ? 2 : 1;
        // The `>=` keeps one unit for the terminator: a capacity of 4 takes three units at most.
        if (units + need >= capacity)
            return -1;
        if (out) {
            if (need == 2) {
                // U+1F600 becomes 0xF600 here; its top bits 0x3D give D83D and its low ten bits
                // 0x200 give DE00.
                cp -= 0x10000;
                out[units] = uint16_t(0xD800 | (cp >> 10));
                out[units + 1] = uint16_t(0xDC00 | (cp & 0x3FF));
            } else {
                out[units] = uint16_t(cp);
            }
        }
        units += need;
    }
    if (out)
        out[units] = 0;
    return int(units);
}

int plat_utf16_units(const char *path)
{
    return plat_utf8_to_utf16(path, nullptr, PLAT_PATH_UNITS);
}

// Returns the byte count without the terminator, or -1 for an unpaired surrogate or too little
// room. A failure part way leaves `out` unterminated, so callers must not read it as text then.
int plat_utf16_to_utf8(const uint16_t *text, char *out, size_t capacity)
{
    if (!text || !out || capacity == 0)
        return -1;
    size_t used = 0;
    for (size_t i = 0; text[i]; i++) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // text[i] is not zero, so the next unit is at worst the terminator, which fails the
            // range check below.
            uint32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return -1;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i++;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return -1;
        }
        unsigned char bytes[4];
        size_t n;
        if (cp < 0x80) {
            bytes[0] = (unsigned char)cp;
            n = 1;
        } else if (cp < 0x800) {
            bytes[0] = (unsigned char)(0xC0 | (cp >> 6));
            bytes[1] = (unsigned char)(0x80 | (cp & 0x3F));
            n = 2;
        } else if (cp < 0x10000) {
            bytes[0] = (unsigned char)(0xE0 | (cp >> 12));
            bytes[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = (unsigned char)(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            bytes[0] = (unsigned char)(0xF0 | (cp >> 18));
            bytes[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = (unsigned char)(0x80 | (cp & 0x3F));
            n = 4;
        }
        if (used + n >= capacity)
            return -1;
        memcpy(out + used, bytes, n);
        used += n;
    }
    out[used] = 0;
    return int(used);
}

// An empty path is refused here, though the conversion itself accepts it with length 0.
int plat_path_ok(const char *path)
{
    return path && path[0] && plat_utf8_to_utf16(path, nullptr, PLAT_PATH_UNITS) >= 0;
}

// Returns 0 and leaves `out` untouched when the result and its terminator do not fit. `folder` and
// `name` must not be null or overlap `out`.
int plat_path_join(char *out, size_t size, const char *folder, const char *name, int trailing_separator)
{
    size_t folder_length = strlen(folder);
    size_t name_length = strlen(name);
    // An empty folder gets no separator, which would otherwise turn a relative name into a rooted
    // one. An ending '/' counts on every platform.
    int need_separator = folder_length > 0 && folder[folder_length - 1] != '/' &&
                         folder[folder_length - 1] != plat_separator;
    size_t total = folder_length + size_t(need_separator) + name_length + size_t(trailing_separator ? 1 : 0);
    if (total >= size)
        return 0;
    char *p = out;
    memcpy(p, folder, folder_length);
    p += folder_length;
    if (need_separator)
        *p++ = plat_separator;
    memcpy(p, name, name_length);
    p += name_length;
    if (trailing_separator)
        *p++ = plat_separator;
    *p = 0;
    return 1;
}

/* Digits from `p`, at most `max` of them and at least one, as a number;
 * the end of the run, or null. */
static const char *plat_take_number(const char *p, int max, unsigned long long *out)
{
    unsigned long long value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9' && digits < max) {
        value = value * 10 + unsigned(*p - '0');
        p++;
        digits++;
    }
    // A run longer than `max` fails instead of being cut short.
    if (digits == 0 || (*p >= '0' && *p <= '9'))
        return nullptr;
    *out = value;
    return p;
}

// Matches the target name, ".tmp-", a pid, '-' and a counter, with nothing after: for "a.png",
// "a.png.tmp-412-7" yields 412. `out_pid` is written only on a match.
int plat_temp_sibling_pid(const char *name, const char *target_name, unsigned long long *out_pid)
{
    size_t length = strlen(target_name);
    if (length == 0 || strncmp(name, target_name, length) != 0 || strncmp(name + length, ".tmp-", 5) != 0)
        return 0;
    unsigned long long pid = 0, counter = 0;
    // Nineteen digits at most always fit in 64 bits, so the sum cannot wrap.
    const char *p = plat_take_number(name + length + 5, 19, &pid);
    // Ten digits can exceed 32 bits, hence the separate limit on the counter.
    if (!p || *p != '-' || !(p = plat_take_number(p + 1, 10, &counter)) || *p != 0 || counter > 0xFFFFFFFFu)
        return 0;
    *out_pid = pid;
    return 1;
}
