/*
 * studio_mods_text.cpp: the MODS page's texts: a mod's line for the hint
 * from its mod.txt values, and the mods that mods.ini's lines switch on.
 */
#include "frontend/studio/studio_local.h"

#include <stdio.h>
#include <string.h>

// Builds a mod's one-line hint and switches on the list entries that an ini text names.
// studio_mods_describe makes up a description from the car and course values when the mod has
// none, and studio_mods_apply_ini compares each cleaned line with the names already in the list.
static int studio_is_blank(char c)
{
    return c == ' ' || c == '\t';
}

/* The first word of a mod.txt value. */
static void studio_first_word(char *text)
{
    char *p = text;
    while (studio_is_blank(*p))
        p++;
    size_t n = strcspn(p, " \t");
    // Source and target overlap once leading blanks are skipped, so this must be memmove.
    memmove(text, p, n);
    text[n] = 0;
}

void studio_mods_describe(const char *display, const char *description, const char *author, const char *version,
                          const char *car, const char *course, char *out, size_t size)
{
    char built[160] = "";
    if (!description[0]) {
        char c[64], k[64];
        snprintf(c, sizeof c, "%s", car);
        snprintf(k, sizeof k, "%s", course);
        studio_first_word(c);
        studio_first_word(k);
        // The longest result is 13 + 63 + 2 + 16 + 63 + 1 = 158 characters, which fits built with
        // its final zero.
        size_t n = 0;
        if (c[0])
            n += (size_t)snprintf(built + n, sizeof built - n, "Adds the car %s", c);
        if (c[0] && k[0] && n < sizeof built)
            n += (size_t)snprintf(built + n, sizeof built - n, "; ");
        if (k[0] && n < sizeof built)
            n += (size_t)snprintf(built + n, sizeof built - n, "Adds the course %s", k);
        if (built[0] && n < sizeof built)
            snprintf(built + n, sizeof built - n, ".");
        description = built;
    }
    snprintf(out, size, "%s%s%s: %s%s%s", display, version[0] ? " " : "", version,
             description[0] ? description : "A mod folder.", author[0] ? "  By " : "", author);
}

void studio_mods_apply_ini(StudioModList *list, const char *text, size_t length)
{
    const char *p = text, *end = text + length;
    while (p < end) {
        const char *stop = (const char *)memchr(p, '\n', (size_t)(end - p));
        size_t n = stop ? (size_t)(stop - p) : (size_t)(end - p);
        char line[256];
        // A longer line is cut to 255 characters, but p still moves past all of it, so its tail is
        // not read as another name.
        size_t kept = n < sizeof line - 1 ? n : sizeof line - 1;
        memcpy(line, p, kept);
        line[kept] = 0;
        p += n + (stop ? 1 : 0);
        // The comment goes before the trim, so "fast  # note" leaves "fast" without the blanks.
        line[strcspn(line, "#")] = 0;
        size_t len = strlen(line);
        while (len > 0 && (studio_is_blank(line[len - 1]) || line[len - 1] == '\r' || line[len - 1] == '\n'))
            line[--len] = 0;
        const char *name = line;
        while (studio_is_blank(*name))
            name++;
        if (!name[0])
            continue;
        // Entries are only switched on; a name that is not in the list changes nothing.
        for (int i = 0; i < list->count; i++)
            if (strcmp(list->names[i], name) == 0)
                list->enabled[i] = 1;
    }
}
