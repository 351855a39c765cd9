/*
 * frontdoor_mods.cpp: the front door's mods manager: the mod folders and
 * mod archives of the user's mods folder and of the program's, which of
 * them are on (mods.ini), unpacking an archive into a mod folder,
 * deleting a mod after a question, and handing the mods that are on to
 * the game (mods.ini and KIVO_OVERLAY).
 *
 * mods.ini is replaced in one step, so a crash never leaves it empty; a
 * mod that is a link is removed as a link, and no walk here ever enters
 * one.
 */
#include "frontend/launcher/launcher_local.h"

#include "disc/fs/disc_fs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps the table of mods in FrontdoorState and turns it into what the game is started with.
// frontdoor_list_mods rebuilds the table from disk, sorts it and marks entries from mods.ini;
// functions that act on one mod take an index into it, so an index is stale once an install has
// relisted or a delete has closed its gap. Toggles live in memory until frontdoor_start_game
// writes them out. Archives share the table with folders but never reach mods.ini or the overlay;
// installing one unpacks it beside itself. Outcomes for the user go into s->message.
enum {
    MODS_INI_LINE_MAX = 255,
    MODS_INI_TEXT_MAX = 65536,
    MODS_OVERLAY_MAX = 4096,
    /* child paths of a delete stay below this */
    MODS_DELETE_PATH_BYTES = 1600
};

// The leading '#' makes frontdoor_apply_mods_ini pass over this line. frontdoor_mods_ini_text
// takes its sizeof, so it has to stay an array and not become a pointer.
const char launcher_mods_ini_comment[] =
    "# KIVO ENGINE - the mods that are on. Written by the manager, read by the engine.\n";

// Only A to Z are folded, and bytes compare unsigned, so UTF-8 bytes sort after ASCII. "Mod" and
// "mod" give 0; "ab" against "abc" gives 0 - 99 = -99, the shorter name first.
int launcher_compare_nocase(const char *a, const char *b)
{
    for (;; a++, b++) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y - 'A' + 'a');
        if (x != y || !x)
            return (int)x - (int)y;
    }
}

// Appends to the table without clearing it, so it can run once per folder. A name already listed,
// in any letter case and from either folder, is passed over: the first one found wins. A folder
// that can't be opened adds nothing, and a full table ends the walk.
void frontdoor_list_folder_mods(FrontdoorState *s, const char *folder)
{
    HostDir *dir = folder && folder[0] ? plat_dir_open(folder, nullptr) : nullptr;
    if (!dir)
        return;
    const char *name;
    while (s->mod_count < FRONTDOOR_MODS_MAX && plat_dir_next(dir, &name) == 1) {
        size_t length = strlen(name);
        if (name[0] == '.' || length == 0 || length >= FRONTDOOR_MOD_NAME_BYTES)
            continue;
        int archive = length >= 5 && launcher_ends_with_nocase(name, ".zip");
        HostDirInfo info;
        /* a mod folder may be a link to one elsewhere; only the listing
         * looks through it */
        if (!plat_dir_info(dir, 1, &info) ||
            (info.kind != PLAT_ENTRY_FOLDER && !(archive && info.kind == PLAT_ENTRY_FILE)))
            continue;
        int listed = 0;
        for (int i = 0; i < s->mod_count && !listed; i++)
            listed = launcher_names_equal_nocase(s->mods[i].name, name);
        // The entry is built in the first free slot and counts only when mod_count goes up, so a
        // duplicate or a path that was cut short leaves nothing behind in the list.
        FrontdoorMod *m = &s->mods[s->mod_count];
        if (listed || snprintf(m->path, sizeof m->path, "%s/%s", folder, name) >= (int)sizeof m->path)
            continue;
        snprintf(m->name, sizeof m->name, "%s", name);
        m->on = 0;
        // The kind decides, not the name: a folder called "x.zip" is an ordinary mod folder.
        m->archive = info.kind != PLAT_ENTRY_FOLDER;
        s->mod_count++;
    }
    plat_dir_close(dir);
}

// Only switches mods on, so the flags must have been cleared by a fresh listing first. Trailing
// blanks and the '\r' of a Windows line ending are dropped, but leading blanks are not, and names
// must match byte for byte, unlike the case-blind listing. The text needs no terminator.
void frontdoor_apply_mods_ini(FrontdoorState *s, const char *text, size_t length)
{
    size_t at = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n')
            end++;
        size_t n = end - at;
        while (n > 0 && (text[at + n - 1] == ' ' || text[at + n - 1] == '\t' || text[at + n - 1] == '\r'))
            n--;
        /* a longer line names no mod, not even by its first bytes */
        if (end - at <= MODS_INI_LINE_MAX && n > 0 && text[at] != '#')
            for (int i = 0; i < s->mod_count; i++)
                if (strlen(s->mods[i].name) == n && memcmp(s->mods[i].name, text + at, n) == 0)
                    s->mods[i].on = 1;
        // Steps over the newline; after a last line without one this lands past length and ends
        // the loop.
        at = end + 1;
    }
}

static void frontdoor_read_mods_ini(FrontdoorState *s)
{
    char path[LAUNCHER_PATH_BYTES + 16];
    if (!s->user_root[0] || snprintf(path, sizeof path, "%smods.ini", s->user_root) >= (int)sizeof path)
        return;
    HostFile *file = plat_file_open(path);
    uint64_t size = plat_file_size(file);
    // The extra byte keeps the request above zero for an empty file. A larger file, or a read that
    // comes up short, is ignored whole, leaving every mod off.
    char *text = file && size <= MODS_INI_TEXT_MAX ? (char *)malloc(size + 1) : nullptr;
    if (text && plat_file_read_at(file, 0, text, size) == size)
        frontdoor_apply_mods_ini(s, text, (size_t)size);
    free(text);
    plat_file_close(file);
}

void frontdoor_list_mods(FrontdoorState *s)
{
    s->mod_count = 0;
    // The user's folder goes first, so a mod there hides one of the same name in the program's
    // folder.
    frontdoor_list_folder_mods(s, s->mods_folder);
    char program_mods[LAUNCHER_PATH_BYTES + 8];
    if (s->program_folder[0] &&
        snprintf(program_mods, sizeof program_mods, "%smods", s->program_folder) < (int)sizeof program_mods)
        frontdoor_list_folder_mods(s, program_mods);
    // Names are unique without regard to case, so no two entries compare equal and the order
    // doesn't depend on how qsort treats ties.
    qsort(s->mods, (size_t)s->mod_count, sizeof s->mods[0], [](const void *a, const void *b) {
        return launcher_compare_nocase(((const FrontdoorMod *)a)->name, ((const FrontdoorMod *)b)->name);
    });
    frontdoor_read_mods_ini(s);
}

/* The list made again with every on flag following its name; an entry
 * new to the list takes mods.ini's word. */
static void frontdoor_relist_mods(FrontdoorState *s)
{
    // Positions shift when entries are added and sorted, so flags are carried over by name. They
    // include toggles not yet written to mods.ini; without memory for the copy, mods.ini decides
    // alone.
    FrontdoorMod *before = (FrontdoorMod *)malloc(sizeof s->mods);
    int count = s->mod_count;
    if (before)
        memcpy(before, s->mods, sizeof s->mods);
    frontdoor_list_mods(s);
    for (int i = 0; before && i < s->mod_count; i++)
        for (int j = 0; j < count; j++)
            if (strcmp(before[j].name, s->mods[i].name) == 0)
                s->mods[i].on = before[j].on;
    free(before);
}

void frontdoor_mod_value(const FrontdoorMod *mod, const char *key, char *out, size_t size, const char *fallback)
{
    if (!mods_read_info_value(mod->path, key, out, size))
        snprintf(out, size, "%s", fallback ? fallback : "");
}

void frontdoor_print_mods(const FrontdoorState *s)
{
    printf("launcher: mods page: %d mod(s) in %s\n", s->mod_count,
           s->mods_folder[0] ? s->mods_folder : "(no user folder)");
    for (int i = 0; i < s->mod_count; i++) {
        const FrontdoorMod *m = &s->mods[i];
        char name[256], version[64], image[256], description[512];
        frontdoor_mod_value(m, "name", name, sizeof name, m->name);
        frontdoor_mod_value(m, "version", version, sizeof version, "");
        frontdoor_mod_value(m, "image", image, sizeof image, "");
        frontdoor_mod_value(m, "description", description, sizeof description, "");
        // The " v" and " card " labels appear only with a value: a mod that is on, with version
        // 1.2 and no image, prints as "[x] Name v1.2  [path]".
        printf("launcher:   %s%s%s%s%s%s  [%s]\n", m->on ? "[x] " : "[ ] ", name, version[0] ? " v" : "", version,
               image[0] ? " card " : "", image, m->path);
        if (description[0])
            printf("launcher:       %s\n", description);
    }
    fflush(stdout);
}

// Unpacks into a folder named like the archive, then relists, so the caller's index and any
// pointer into s->mods may mean another mod afterwards. The archive itself stays. Returns 0 for an
// index out of range or a mod that is already a folder.
int frontdoor_install_mod(FrontdoorState *s, int index)
{
    if (index < 0 || index >= s->mod_count || !s->mods[index].archive)
        return 0;
    FrontdoorMod *m = &s->mods[index];
    char name[FRONTDOOR_MOD_NAME_BYTES], target[FRONTDOOR_MOD_PATH_BYTES];
    snprintf(name, sizeof name, "%s", m->name);
    size_t length = strlen(m->path);
    // Cuts the four bytes of ".zip", which the listing made sure of for archives: "mods/foo.zip"
    // unpacks into "mods/foo".
    memcpy(target, m->path, length - 4);
    target[length - 4] = 0;
    LauncherExtract extract = {};
    char why[256];
    int ok = launcher_extract_zip(m->path, target, &extract, why, sizeof why);
    if (!ok) {
        fprintf(stderr, "launcher: %s: %s\n", name, why);
        snprintf(s->message, sizeof s->message, "%.200s is not a mod archive I can unpack", name);
        return 0;
    }
    printf("launcher: installed %s -> %s (%d file(s))\n", name, target, extract.files);
    if (extract.skipped)
        printf("launcher: %s: %d entr%s left out (outside the mod, or links)\n", name, extract.skipped,
               extract.skipped == 1 ? "y" : "ies");
    fflush(stdout);
    snprintf(s->message, sizeof s->message, "installed %.240s", name);
    // Cleared before the relist, which would otherwise carry the archive's flag over by name.
    m->on = 0;
    frontdoor_relist_mods(s);
    return 1;
}

void frontdoor_install_all(FrontdoorState *s)
{
    // The names are copied out because each successful install rewrites s->mods. One failed
    // archive doesn't stop the others.
    char names[FRONTDOOR_MODS_MAX][FRONTDOOR_MOD_NAME_BYTES];
    int count = 0;
    for (int i = 0; i < s->mod_count; i++)
        if (s->mods[i].archive)
            snprintf(names[count++], sizeof names[0], "%s", s->mods[i].name);
    /* each install lists the mods again, so archives are found by name */
    for (int k = 0; k < count; k++)
        for (int i = 0; i < s->mod_count; i++)
            if (s->mods[i].archive && strcmp(s->mods[i].name, names[k]) == 0) {
                frontdoor_install_mod(s, i);
                break;
            }
}

// Returns a malloc'd text that the caller frees, or null without memory, in which case *length is
// not set.
char *frontdoor_mods_ini_text(const FrontdoorState *s, size_t *length)
{
    // Starts with the comment and its terminator, then adds name and newline for every entry,
    // listed or not in the end, so the appends below can't be cut short.
    size_t size = sizeof launcher_mods_ini_comment;
    for (int i = 0; i < s->mod_count; i++)
        size += strlen(s->mods[i].name) + 1;
    char *text = (char *)malloc(size);
    if (!text)
        return nullptr;
    size_t used = (size_t)snprintf(text, size, "%s", launcher_mods_ini_comment);
    for (int i = 0; i < s->mod_count; i++)
        if (s->mods[i].on && !s->mods[i].archive)
            used += (size_t)snprintf(text + used, size - used, "%s\n", s->mods[i].name);
    *length = used;
    return text;
}

// Saves the choice of mods and sets the overlay before looking at the disc, so the choice is kept
// even when the start is refused. Only a disc that passes both checks sets result and quit.
void frontdoor_start_game(FrontdoorState *s)
{
    if (s->user_root[0]) {
        char path[LAUNCHER_PATH_BYTES + 16];
        size_t length = 0;
        char *text = frontdoor_mods_ini_text(s, &length);
        if (text && snprintf(path, sizeof path, "%smods.ini", s->user_root) < (int)sizeof path)
            plat_write_file(path, text, length);
        free(text);
    }
    char overlay[MODS_OVERLAY_MAX] = "";
    size_t used = 0;
    int added = 0;
    for (int i = 0; i < s->mod_count; i++) {
        const FrontdoorMod *m = &s->mods[i];
        if (!m->on || m->archive)
            continue;
        const char *root = m->path[0] ? m->path : m->name;
        // Counts the ';' that goes before every root but the first: "a/x" and "a/yy" use 3 + 5 = 8
        // bytes. A root that doesn't fit is left out whole, and a shorter one after it may still
        // go in.
        size_t n = strlen(root) + (added ? 1 : 0);
        if (used + n >= sizeof overlay)
            continue;
        used += (size_t)snprintf(overlay + used, sizeof overlay - used, "%s%s", added ? ";" : "", root);
        added++;
    }
    if (added) {
        launcher_set_environment("KIVO_OVERLAY", overlay);
        mods_reset_overlay_roots();
        fprintf(stderr, "launcher: overlay %s\n", overlay);
    }
    if (!s->disc || !s->disc[0]) {
        snprintf(s->message, sizeof s->message, "Choose a disc first.");
        return;
    }
    char why[200];
    if (!app_check_disc(s->disc, why, sizeof why)) {
        snprintf(s->message, sizeof s->message, "Not a Korvane 7 disc: %s", why);
        return;
    }
    fprintf(stderr, "launcher: disc %s\n", s->disc);
    s->result = 1;
    s->quit = 1;
}

/* A link (or any entry that is not a folder) goes as itself; on Windows a
 * link to a folder is removed as a folder entry, never through it. */
static int frontdoor_remove_entry(const char *path)
{
    return plat_remove_file(path) || plat_remove_folder(path);
}

// Deletes depth first, since a folder must be empty before it can be removed. A failure doesn't
// stop the walk: the rest is still deleted and the result is 0. A path that doesn't exist also
// gives 0.
int frontdoor_delete_tree(const char *path)
{
    HostDirInfo info;
    // The 0 asks about the entry itself and not what a link points to, so a link never counts as a
    // folder to walk into.
    int there = plat_path_info(path, 0, &info);
    if (there <= 0)
        return 0;
    if (info.kind != PLAT_ENTRY_FOLDER)
        return frontdoor_remove_entry(path);
    HostDir *dir = plat_dir_open(path, nullptr);
    if (!dir)
        return 0;
    int ok = 1;
    char *child = (char *)malloc(MODS_DELETE_PATH_BYTES);
    const char *name;
    int step;
    // child is tested first; without it step is never set, and the check after the loop relies on
    // the same order.
    while (child && (step = plat_dir_next(dir, &name)) == 1) {
        int n = snprintf(child, MODS_DELETE_PATH_BYTES, "%s/%s", path, name);
        if (n < 0 || n >= MODS_DELETE_PATH_BYTES || !name[0] || !frontdoor_delete_tree(child))
            ok = 0;
    }
    if (!child || step < 0)
        ok = 0;
    free(child);
    // Closed before the removal, because Windows keeps a folder in place while a handle to it is
    // open.
    plat_dir_close(dir);
    return plat_remove_folder(path) && ok;
}

// Anything but a 1 from the question leaves the mod alone. A failed delete keeps the entry in the
// list, though some of its files may already be gone.
void frontdoor_delete_mod(FrontdoorState *s, int index)
{
    if (index < 0 || index >= s->mod_count)
        return;
    FrontdoorMod *m = &s->mods[index];
    char text[2048];
    snprintf(text, sizeof text,
             "Delete the mod \"%s\"?\n\nThe folder and everything in it goes:\n%s\n\nThe game and your disc are not "
             "touched.",
             m->name, m->path);
    if (frontdoor_confirm(s, "KIVO ENGINE - delete a mod", text) != 1)
        return;
    if (!frontdoor_delete_tree(m->path)) {
        snprintf(s->message, sizeof s->message, "could not delete %.230s", m->path);
        return;
    }
    snprintf(s->message, sizeof s->message, "deleted %.240s", m->name);
    // Closes the gap: with 5 mods and index 1, the 3 entries after it move down. Deleting the last
    // one moves none.
    memmove(&s->mods[index], &s->mods[index + 1], sizeof s->mods[0] * (size_t)(s->mod_count - index - 1));
    s->mod_count--;
    // Entries have changed places, so an index kept from before could name another mod.
    s->mod_picture_entry = -1;
    frontdoor_clamp_cursor(s);
}

// Changes memory only. An archive's flag flips too, but has no effect on mods.ini or the overlay.
void frontdoor_toggle_mod(FrontdoorState *s, int index)
{
    if (index >= 0 && index < s->mod_count)
        s->mods[index].on = !s->mods[index].on;
}

void frontdoor_show_mod_folder(FrontdoorState *s, int index)
{
    if (index < 0 || index >= s->mod_count)
        return;
    const FrontdoorMod *m = &s->mods[index];
    const char *folder = m->path[0] ? m->path : m->name;
    snprintf(s->message, sizeof s->message, "%s %.230s", launcher_open_folder(folder) ? "opened" : "could not open",
             folder);
}
