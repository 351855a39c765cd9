/*
 * custom_text.cpp: the rules every name, title and path of the library
 * obeys (clean UTF-8 without control bytes, under the field's size),
 * the two forms of a track path and the title made from a file name.
 */
#include "audio/custom/custom_local.h"

#include <stdio.h>
#include <string.h>

/* Length of the UTF-8 sequence at `s`, 0 when it is malformed, overlong,
 * a surrogate or above U+10FFFF. */
static int music_utf8_length(const unsigned char *s)
{
    unsigned c = s[0];
    if (c < 0x80)
        return 1;
    int length;
    uint32_t cp, min;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < length; i++) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

int music_text_clean(const char *text, size_t limit)
{
    if (!text || !text[0])
        return 0;
    size_t length = strnlen(text, limit);
    if (length >= limit)
        return 0;
    const unsigned char *s = (const unsigned char *)text;
    while (*s) {
        if (*s < 32 || *s == 127)
            return 0;
        int n = music_utf8_length(s);
        if (!n)
            return 0;
        s += n;
    }
    return 1;
}

int music_disc_track_number(const char *path, uint32_t *out)
{
    if (strncmp(path, "vx8:", 4) != 0)
        return 0;
    const char *s = path + 4;
    uint32_t n = 0;
    if (!*s)
        return 0;
    for (; *s; s++) {
        if (*s < '0' || *s > '9')
            return 0;
        n = n * 10 + uint32_t(*s - '0');
        if (n >= MUSIC_TRACKS)
            return 0;
    }
    if (out)
        *out = n;
    return 1;
}

int music_resolve_track_path(const char *path, char *out, size_t size)
{
    if (!music_text_clean(path, MUSIC_PATH) || strstr(path, "://"))
        return 0;
    if (strncmp(path, "vx8:", 4) == 0) {
        if (!music_disc_track_number(path, nullptr))
            return 0;
        return snprintf(out, size, "%s", path) < (int)size;
    }
    if (strchr(path, '"'))
        return 0;
    char full[MUSIC_PATH];
    if (!plat_full_path(path, full, sizeof full) || !music_text_clean(full, MUSIC_PATH))
        return 0;
    return snprintf(out, size, "%s", full) < (int)size;
}

static int music_fold(int c)
{
    if (c == '\\')
        return '/';
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int music_path_equal(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (music_fold((unsigned char)*a) != music_fold((unsigned char)*b))
            return 0;
    return *a == *b;
}

int music_title_from_path(const char *path, char *out, size_t size)
{
    const char *name = path;
    for (const char *s = path; *s; s++)
        if (*s == '/' || *s == '\\')
            name = s + 1;
    if (!music_text_clean(name, MUSIC_PATH) || size < MUSIC_TITLE)
        return 0;
    size_t length = strlen(name);
    if (length < MUSIC_TITLE) {
        memcpy(out, name, length + 1);
        return 1;
    }
    /* cut at a character boundary, leaving room for the ellipsis */
    size_t cut = 124;
    while (cut > 0 && ((unsigned char)name[cut] & 0xC0) == 0x80)
        cut--;
    memcpy(out, name, cut);
    memcpy(out + cut, "...", 4);
    return 1;
}
