/*
 * disc_overlay.cpp: read by path: the mod overlay roots (KIVO_OVERLAY or
 * mods.ini) searched before the game volume, the merge hook through which
 * the game data merges a mod's table into the disc's, and the mod.txt
 * descriptions that the mods manager and the dealership lists read.
 */
#include "disc/fs/disc_fs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Resolves a path against an ordered list of overlay folders first and the game volume second, and
// hands back a malloc'ed buffer with the contents. The folder list is one static string joined
// with ';', built on first use and kept until it is reset; file reads and the mod.txt scan both
// walk it in that order, so an earlier folder takes precedence. When both an overlay and the
// volume have the path, an installed hook decides between a merged buffer, the volume's copy and
// the overlay's copy. The rest parses mod.txt lines into single values or into parallel label and
// maker arrays whose strings pass to the caller.
#define OVERLAY_LIST_MAX 4095u
#define OVERLAY_NAME_MAX 1400u
#define OVERLAY_FILE_MAX (64u * 1024u * 1024u)
#define MODS_TEXT_MAX 65536u
#define MODS_LINE_MAX 512u
#define MODS_INFO_NAME_MAX 1500u
// A limit on length plus terminator: a value of 95 characters is accepted, one of 96 is refused.
#define MODS_VALUE_MAX 96u

// Roots separated by ';', always NUL-terminated; the extra byte holds the terminator when the list
// is full.
static char g_roots[OVERLAY_LIST_MAX + 1];
// Set even when the list comes out empty, so that having no mods is remembered too and mods.ini is
// not opened again on each read.
static int g_roots_built;

/* The whole host file when its size is 1..max bytes, else null. */
static char *overlay_read_host(const char *name, uint64_t max, uint64_t *out_size)
{
    HostFile *file = plat_file_open(name);
    if (!file)
        return NULL;
    uint64_t size = plat_file_size(file);
    char *buffer = NULL;
    // An empty or oversized file gives the same null as a missing one, so callers simply go on to
    // the next root.
    if (size >= 1 && size <= max) {
        /* one spare byte keeps text files NUL-terminated for the parsers */
        buffer = (char *)malloc(size + 1);
        if (buffer && plat_file_read_at(file, 0, buffer, size) == size) {
            buffer[size] = 0;
            *out_size = size;
        } else {
            free(buffer);
            buffer = NULL;
        }
    }
    plat_file_close(file);
    return buffer;
}

/* Appends text to the root list, bounded to its capacity. */
static void overlay_append(const char *text)
{
    size_t used = strlen(g_roots);
    // The length stays at or below OVERLAY_LIST_MAX, so this subtraction cannot wrap; text beyond
    // the remaining room is dropped.
    size_t room = OVERLAY_LIST_MAX - used;
    size_t n = strlen(text);
    if (n > room)
        n = room;
    memcpy(g_roots + used, text, n);
    g_roots[used + n] = 0;
}

static int is_blank(char c)
{
    return c == ' ' || c == '\t';
}

static int is_line_tail(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Takes one folder name per line, in search order. With '#' starting a comment, "  fast  # test"
// adds "mods/fast" below the user root.
static void overlay_roots_from_mods_ini(void)
{
    char user_root[1024];
    if (!plat_user_root_env(user_root, sizeof(user_root)))
        return;
    char list_name[1100];
    // The user root is joined directly to the file name, so it has to end with its own separator.
    snprintf(list_name, sizeof(list_name), "%smods.ini", user_root);
    uint64_t size = 0;
    char *text = overlay_read_host(list_name, MODS_TEXT_MAX, &size);
    if (!text)
        return;
    const char *p = text;
    while (*p) {
        const char *end = strchr(p, '\n');
        size_t n = end ? size_t(end - p) : strlen(p);
        char line[MODS_LINE_MAX];
        // Keeps at most 511 characters of a line; p still moves past the whole line, so the
        // cut-off tail is not taken for another name.
        size_t keep = n < sizeof(line) - 1 ? n : sizeof(line) - 1;
        memcpy(line, p, keep);
        line[keep] = 0;
        p = end ? end + 1 : p + n;

        // The comment goes before the tail is trimmed, so that blanks in front of '#' are trimmed
        // as well.
        char *hash = strchr(line, '#');
        if (hash)
            *hash = 0;
        size_t length = strlen(line);
        while (length > 0 && is_line_tail(line[length - 1]))
            line[--length] = 0;
        char *name = line;
        while (is_blank(*name))
            name++;
        // An entry must be a plain folder name directly under mods/; separators and ".." would let
        // it point elsewhere.
        if (!*name || strchr(name, '/') || strchr(name, '\\') || strstr(name, ".."))
            continue;
        // The separator is written only between entries, so the first root starts at the beginning
        // of the list.
        if (g_roots[0])
            overlay_append(";");
        overlay_append(user_root);
        overlay_append("mods/");
        overlay_append(name);
    }
    free(text);
    if (g_roots[0] && getenv("KIVO_OVERLAY_TRACE"))
        fprintf(stderr, "mods: %s\n", g_roots);
}

// Returns the static list itself, not a copy: the pointer stays valid, but a reset empties the
// text behind it. Building happens once, without a lock.
const char *mods_overlay_roots(void)
{
    if (!g_roots_built) {
        g_roots_built = 1;
        g_roots[0] = 0;
        // A non-empty KIVO_OVERLAY replaces mods.ini entirely; the two lists are not combined.
        const char *env = getenv("KIVO_OVERLAY");
        if (env && *env)
            overlay_append(env);
        else
            overlay_roots_from_mods_ini();
    }
    return g_roots;
}

// Needed after mods.ini or the environment changes, since the list is otherwise built only once.
// The next call that asks for the roots rebuilds it.
void mods_reset_overlay_roots(void)
{
    g_roots_built = 0;
    g_roots[0] = 0;
}

int mods_folder_path(char *out, size_t size)
{
    char user_root[1024];
    if (!out || size == 0 || !plat_user_root_env(user_root, sizeof(user_root)))
        return 0;
    snprintf(out, size, "%smods", user_root);
    return 1;
}

/* Calls fn for every non-empty root of the list with its length. */
template <typename Fn> static void overlay_each_root(Fn fn)
{
    // fn returns nonzero to go on and 0 to stop. The root it gets is not NUL-terminated at its
    // length, so it must be printed with "%.*s". A list of "a;;b" gives "a" and then "b".
    const char *p = mods_overlay_roots();
    while (*p) {
        const char *end = strchr(p, ';');
        size_t n = end ? size_t(end - p) : strlen(p);
        if (n > 0 && !fn(p, n))
            return;
        p = end ? end + 1 : p + n;
    }
}

/* ".." followed by a separator or the end would climb out of a root; a
 * backslash is a separator on Windows too. */
static int overlay_path_climbs(const char *path)
{
    // Moving on by one character rather than two also catches overlapping dots: in "..." the
    // second match stands at the end, so it is refused, while "a..b" passes.
    for (const char *p = strstr(path, ".."); p; p = strstr(p + 1, "..")) {
        char next = p[2];
        if (next == 0 || next == '/' || next == '\\')
            return 1;
    }
    return 0;
}

// Returns the first root's readable copy, or null when no root has one; out_size is written only
// on success.
void *disc_overlay_read(const char *asked, uint64_t *out_size)
{
    if (!asked)
        return NULL;
    const char *path = asked;
    const char *roots = mods_overlay_roots();
    if (!roots[0])
        return NULL;
    // Leading slashes are dropped so that "/cars/a" and "cars/a" name the same file below a root.
    while (*path == '/')
        path++;
    if (!*path || overlay_path_climbs(path))
        return NULL;
    size_t path_length = strlen(path);
    char *result = NULL;
    overlay_each_root([&](const char *root, size_t root_length) {
        // The 2 covers the joining slash and the terminator. A root that makes the name too long
        // is skipped, and later, shorter ones are still tried.
        if (root_length + path_length + 2 > OVERLAY_NAME_MAX)
            return 1;
        char name[OVERLAY_NAME_MAX];
        snprintf(name, sizeof(name), "%.*s/%s", int(root_length), root, path);
        uint64_t size = 0;
        result = overlay_read_host(name, OVERLAY_FILE_MAX, &size);
        if (!result)
            return 1;
        if (getenv("KIVO_OVERLAY_TRACE"))
            fprintf(stderr, "overlay: served %s from %s (%llu bytes)\n", asked, name, (unsigned long long)size);
        if (out_size)
            *out_size = size;
        return 0;
    });
    return result;
}

static DiscReadHooks read_hooks;

// Copies the struct, so the caller's may go away, but whatever its user pointer refers to must
// live as long as the hooks are set. Null clears them.
void disc_set_read_hooks(const DiscReadHooks *hooks)
{
    read_hooks = hooks ? *hooks : DiscReadHooks{};
}

static int read_hook_merge(const char *path, const void *disc, uint64_t disc_size, const void *mod,
                           uint64_t mod_size, void **out, uint64_t *out_size)
{
    // Without a hook the answer is 0, which makes the mod's file replace the disc's whole.
    if (!read_hooks.merge)
        return 0;
    return read_hooks.merge(read_hooks.user, path, disc, disc_size, mod, mod_size, out, out_size);
}

// Works without a volume, from the overlays alone. The caller owns the result and receives a
// single buffer whichever source it came from.
void *disc_read_file(DiscVolume *volume, const char *path, uint64_t *out_size)
{
    uint64_t mod_size = 0;
    void *mod = disc_overlay_read(path, &mod_size);
    const DiscEntry *entry = volume ? disc_find_entry(volume, path, NULL) : NULL;
    uint64_t disc_size = 0;
    void *disc = entry && entry->kind != DISC_ENTRY_DIRECTORY ? disc_read_entry(volume, entry, &disc_size) : NULL;
    void *kept = mod ? mod : disc;
    uint64_t kept_size = mod ? mod_size : disc_size;
    // The hook is asked only when both copies exist. Above 0 its output is used, below 0 the
    // disc's copy, and at 0 the mod's.
    if (mod && disc) {
        void *merged = NULL;
        uint64_t merged_size = 0;
        int merge = read_hook_merge(path, disc, disc_size, mod, mod_size, &merged, &merged_size);
        if (merge > 0) {
            // Both inputs are freed here, so the hook must neither free them nor return one as its
            // output; its buffer goes out in place of a malloc'ed one and must be releasable the
            // same way.
            free(mod);
            free(disc);
            kept = merged;
            kept_size = merged_size;
        } else if (merge < 0) {
            free(mod);
            kept = disc;
            kept_size = disc_size;
        } else {
            free(disc);
        }
    }
    // The size is written on failure too, as 0, unlike in disc_overlay_read.
    if (out_size)
        *out_size = kept ? kept_size : 0;
    return kept;
}

/* ------------------------------------------------------------ mod.txt */

int mods_read_info_value(const char *mod_folder, const char *key, char *out, size_t out_size)
{
    if (!mod_folder || !key || !out || out_size == 0)
        return 0;
    char name[MODS_INFO_NAME_MAX];
    snprintf(name, sizeof(name), "%s/mod.txt", mod_folder);
    uint64_t size = 0;
    char *text = overlay_read_host(name, MODS_TEXT_MAX, &size);
    if (!text)
        return 0;
    size_t key_length = strlen(key);
    int found = 0;
    char *p = text;
    while (*p && !found) {
        char *end = strchr(p, '\n');
        char *next = end ? end + 1 : p + strlen(p);
        if (end)
            *end = 0;
        char *line = p;
        p = next;
        while (is_blank(*line))
            line++;
        // The blank after the key keeps "car" from matching "cars x". A line holding the key alone
        // does not count, since its next character is the terminator.
        if (strncmp(line, key, key_length) != 0 || !is_blank(line[key_length]))
            continue;
        char *value = line + key_length;
        while (is_blank(*value))
            value++;
        size_t length = strlen(value);
        while (length > 0 && is_line_tail(value[length - 1]))
            value[--length] = 0;
        // Only a '#' at the start of the value makes it a comment; in "name Fast # 1" the value is
        // "Fast # 1".
        if (value[0] == '#')
            continue;
        snprintf(out, out_size, "%s", value);
        found = 1;
    }
    free(text);
    return found;
}

// The terminator counts as an end too, so token loops stop at the end of the text without a
// separate test; skip() has to test for it itself.
static int is_token_end(char c)
{
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static char *mods_copy(const char *p, size_t n)
{
    char *s = (char *)malloc(n + 1);
    if (s) {
        memcpy(s, p, n);
        s[n] = 0;
    }
    return s;
}

// Takes "kind value" with optional further words, as in "car abc maker=xyz", and appends it when
// the kind equals the collector's. Other lines, and any line once the arrays are full, leave the
// collector unchanged.
void mods_parse_info_line(const char *line, ModInfoCollector *collector)
{
    if (!line || !collector || !collector->labels || !collector->kind || collector->count >= collector->capacity)
        return;
    const char *hash = strchr(line, '#');
    size_t limit = hash ? size_t(hash - line) : strlen(line);
    char text[MODS_LINE_MAX * 2];
    if (limit >= sizeof(text))
        limit = sizeof(text) - 1;
    memcpy(text, line, limit);
    text[limit] = 0;

    const char *p = text;
    auto skip = [&]() {
        while (*p && is_token_end(*p))
            p++;
    };
    skip();
    const char *kind = p;
    while (!is_token_end(*p))
        p++;
    size_t kind_length = size_t(p - kind);
    skip();
    const char *value = p;
    while (!is_token_end(*p))
        p++;
    size_t value_length = size_t(p - value);
    if (kind_length == 0 || value_length == 0 || value_length >= MODS_VALUE_MAX ||
        strlen(collector->kind) != kind_length || memcmp(kind, collector->kind, kind_length) != 0)
        return;
    int slot = collector->count;
    collector->labels[slot] = mods_copy(value, value_length);
    if (!collector->labels[slot])
        return;
    if (collector->makers) {
        // The slot starts as an empty string, so a line without a maker still has an entry that
        // can be freed. Of several maker= words the last one stays.
        collector->makers[slot] = mods_copy("", 0);
        for (;;) {
            skip();
            if (!*p)
                break;
            const char *token = p;
            while (!is_token_end(*p))
                p++;
            size_t n = size_t(p - token);
            // "maker=" is six characters, so n must exceed 6 for the name to be non-empty; unknown
            // words are passed over.
            if (n > 6 && n - 6 < MODS_VALUE_MAX && memcmp(token, "maker=", 6) == 0) {
                char *maker = mods_copy(token + 6, n - 6);
                if (maker) {
                    free(collector->makers[slot]);
                    collector->makers[slot] = maker;
                }
            }
        }
    }
    // Counted last, so a label that could not be copied leaves its slot free for the next line.
    collector->count++;
}

// Appends from every root's mod.txt until the arrays are full, then removes repeats in place and
// returns the remaining count.
int mods_collect_entries(ModInfoCollector *collector)
{
    if (!collector)
        return 0;
    overlay_each_root([&](const char *root, size_t root_length) {
        // The 9 is "/mod.txt" with its terminator.
        if (root_length + 9 > OVERLAY_NAME_MAX)
            return 1;
        char name[OVERLAY_NAME_MAX + 1];
        snprintf(name, sizeof(name), "%.*s/mod.txt", int(root_length), root);
        uint64_t size = 0;
        char *text = overlay_read_host(name, MODS_TEXT_MAX, &size);
        if (!text)
            return 1;
        char *p = text;
        while (*p && collector->count < collector->capacity) {
            char *end = strchr(p, '\n');
            char *next = end ? end + 1 : p + strlen(p);
            if (end)
                *end = 0;
            mods_parse_info_line(p, collector);
            p = next;
        }
        free(text);
        return 1;
    });
    /* The earlier mod wins a repeated value. */
    int kept = 0;
    // Moves kept entries down over the gaps: a, b, a, c becomes a, b, c. Labels and makers move
    // together to stay paired. Slots from the returned count on may hold leftover pointers and
    // must not be used or freed.
    for (int i = 0; i < collector->count; i++) {
        int repeated = 0;
        for (int j = 0; j < kept && !repeated; j++)
            repeated = strcmp(collector->labels[j], collector->labels[i]) == 0;
        if (repeated) {
            free(collector->labels[i]);
            if (collector->makers)
                free(collector->makers[i]);
            continue;
        }
        collector->labels[kept] = collector->labels[i];
        if (collector->makers)
            collector->makers[kept] = collector->makers[i];
        kept++;
    }
    collector->count = kept;
    return kept;
}

// makers may be null when only labels are wanted. The caller frees the strings in the slots below
// the returned count.
int mods_list_cars(char **labels, char **makers, int capacity)
{
    if (!labels || capacity <= 0)
        return 0;
    ModInfoCollector collector = {labels, makers, capacity, 0, "car"};
    return mods_collect_entries(&collector);
}
