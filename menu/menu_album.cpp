/*
 * menu_album.cpp: the photo album in the save folder: album names and
 * paths, the folder listing, the photo playlist "slideshow.list", the
 * replay playlist, the playlist class MMemoryCardPlayList, and album
 * pictures registered as project images (full size or 64 x 64).
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// One folder listing at a time, photos or films. Rows from index count onward may still hold an
// earlier listing, so readers must stop at count, which stays between 0 and MENU_ALBUM_FILES.
struct AlbumFiles {
    FileListEntry entries[MENU_ALBUM_FILES];
    int32_t count;
};

// A view of a name table owned elsewhere. Since count is a pointer, an edit made through the view
// changes the owner's counter too, which lets the same editing code serve the photo and the replay
// playlist.
struct NameList {
    char (*names)[MENU_ALBUM_NAME_SIZE];
    int32_t *count;
    int32_t capacity;
};

AlbumFiles g_files;

char g_photo_names[MENU_ALBUM_FILES][MENU_ALBUM_NAME_SIZE];
int32_t g_photo_count;
// Read together with g_photo_path: the names in memory belong to that path. It is set even when
// the file is missing or malformed, so a failed read is not repeated on each call.
int32_t g_photo_loaded;
char g_photo_path[1024];

/* "%s/photos/slideshow.list" of the save folder; 0 when saving is off or
 * the path does not fit. */
int photo_playlist_path(char *buffer, size_t size)
{
    const char *folder = menu_game_save_folder();
    if (!folder || !folder[0])
        return 0;
    int n = snprintf(buffer, size, "%s/photos/slideshow.list", folder);
    return n > 0 && (size_t)n < size;
}

int name_fits(const char *name)
{
    // The comparison is strict because a row must also hold the terminating NUL.
    return name && strlen(name) < MENU_ALBUM_NAME_SIZE;
}

} // namespace

int menu_album_name_ok(const char *name)
{
    // The name becomes the last part of a path, so separators and ".." are refused. The ".." test
    // looks at the whole name, so "a..b.png" fails as well.
    return name && name[0] && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

int menu_album_path(char *buffer, size_t size, const char *name)
{
    if (!buffer || !menu_album_name_ok(name))
        return 0;
    const char *folder = menu_game_save_folder();
    if (!folder || !folder[0])
        return 0;
    size_t length = strlen(name);
    // The suffix has nine characters, so a length of at least ten demands one character before it:
    // "a.ovx8film" goes to films, while a bare ".ovx8film" goes to photos. The match is
    // case-sensitive.
    const char *kind = length >= 10 && strcmp(name + length - 9, ".ovx8film") == 0 ? "films" : "photos";
    char path[1200 + MENU_ALBUM_NAME_SIZE * 2];
    int n = snprintf(path, sizeof path, "%s/%s/%s", folder, kind, name);
    /* a path that does not fit fails: a cut one would name another file */
    if (n <= 0 || (size_t)n >= size || (size_t)n >= sizeof path)
        return 0;
    // n leaves out the NUL, hence the extra byte. The caller's buffer is not written until each
    // check has passed, so a failed call leaves it as it was.
    memcpy(buffer, path, (size_t)n + 1);
    return 1;
}

const FileListEntry *menu_album_files(int32_t *count)
{
    if (count)
        *count = g_files.count;
    // The pointer leads into the shared table: the next menu_list_photos or menu_set_album_files
    // overwrites what the caller sees through it.
    return g_files.entries;
}

void menu_set_album_files(const FileListEntry *entries, int32_t count)
{
    if (count < 0)
        count = 0;
    if (count > MENU_ALBUM_FILES)
        count = MENU_ALBUM_FILES;
    // With a count of 0 nothing is read, so entries may then be null. Otherwise entries must not
    // overlap the shared table, because memcpy does not allow it.
    if (count)
        memcpy(g_files.entries, entries, sizeof(FileListEntry) * (size_t)count);
    g_files.count = count;
}

void menu_load_photo_playlist(void)
{
    char path[1024];
    // An empty path stands for having no playlist file. It takes part in the comparison below like
    // any other path, so turning saving off empties the list once.
    if (!photo_playlist_path(path, sizeof path))
        path[0] = 0;
    // For an unchanged path the names in memory stay, along with edits not yet written. A changed
    // save folder drops them and reads the new folder's file.
    if (g_photo_loaded && strcmp(path, g_photo_path) == 0)
        return;
    snprintf(g_photo_path, sizeof g_photo_path, "%s", path);
    g_photo_loaded = 1;
    g_photo_count = 0;
    memset(g_photo_names, 0, sizeof g_photo_names);
    if (!path[0])
        return;
    HostFile *file = plat_file_open(path);
    if (!file)
        return;
    uint64_t size = plat_file_size(file);
    static char records[MENU_ALBUM_FILES][MENU_ALBUM_NAME_SIZE];
    // The file has no header; it is plain fixed-size records, so its size must be a whole number
    // of them and fit the table. An empty file passes and gives an empty list.
    if (size <= sizeof records && size % MENU_ALBUM_NAME_SIZE == 0 &&
        plat_file_read_at(file, 0, records, size) == size) {
        int32_t n = (int32_t)(size / MENU_ALBUM_NAME_SIZE);
        for (int32_t i = 0; i < n; i++) {
            // The NUL test must come first, because menu_album_name_ok reads the record as a
            // string. The first bad record ends the list but keeps those before it: if the third
            // of five is bad, the count is 2.
            if (!memchr(records[i], 0, MENU_ALBUM_NAME_SIZE) || !menu_album_name_ok(records[i]))
                break;
            memcpy(g_photo_names[i], records[i], MENU_ALBUM_NAME_SIZE);
            g_photo_count = i + 1;
        }
    }
    plat_file_close(file);
}

int menu_write_photo_playlist(void)
{
    // Loading first makes the names match the current save folder. Without it, a save after a
    // folder change would write the old folder's list into the new one.
    menu_load_photo_playlist();
    char path[1024];
    if (!photo_playlist_path(path, sizeof path))
        return 0;
    /* each record is the name and zeros: no stale bytes after the NUL */
    static char records[MENU_ALBUM_FILES][MENU_ALBUM_NAME_SIZE];
    memset(records, 0, sizeof records);
    for (int32_t i = 0; i < g_photo_count; i++)
        snprintf(records[i], MENU_ALBUM_NAME_SIZE, "%s", g_photo_names[i]);
    return plat_write_file(path, records, (uint64_t)g_photo_count * MENU_ALBUM_NAME_SIZE);
}

int32_t menu_save_photo_playlist(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    // The script learns of a failure from this text; the native's return value is 0 either way.
    adhoc_make_string(out, ctx, menu_write_photo_playlist() ? "OK" : "DEVICE_ERROR");
    return 0;
}

int32_t menu_photo_playlist_count(void)
{
    return g_photo_count;
}

const char *menu_photo_playlist_name(int32_t index)
{
    // This and menu_photo_playlist_count read memory without loading, so menu_load_photo_playlist
    // must have run for the current folder.
    return index >= 0 && index < g_photo_count ? g_photo_names[index] : nullptr;
}

void menu_forget_photo_playlist(void)
{
    // Names and count stay readable after this. The next load finds the flag cleared and rereads
    // the file even if the path is the same.
    g_photo_loaded = 0;
}

void menu_list_photos(void)
{
    // Cleared up front so that a missing save folder or an overlong path leaves an empty listing,
    // not the previous one.
    g_files.count = 0;
    const char *folder = menu_game_save_folder();
    char path[1024];
    int n = folder && folder[0] ? snprintf(path, sizeof path, "%s/photos", folder) : -1;
    if (n > 0 && (size_t)n < sizeof path)
        g_files.count = plat_list_files(path, ".png", g_files.entries, MENU_ALBUM_FILES);
    if (g_files.count < 0)
        g_files.count = 0;
    menu_load_photo_playlist();
}

void menu_album_thumbnail(const uint8_t *rgba, int32_t width, int32_t height, uint8_t *out)
{
    for (int y = 0; y < MENU_THUMBNAIL_SIZE; y++)
        for (int x = 0; x < MENU_THUMBNAIL_SIZE; x++) {
            // Each output pixel takes the source pixel at the rounded-down scaled position, with
            // no blending and without keeping the aspect ratio. For a 640-wide picture and a size
            // of 64, x = 63 reads column 630. The product is 64-bit so large pictures do not
            // overflow it.
            int64_t sx = (int64_t)x * width / MENU_THUMBNAIL_SIZE, sy = (int64_t)y * height / MENU_THUMBNAIL_SIZE;
            memcpy(&out[(y * MENU_THUMBNAIL_SIZE + x) * 4], &rgba[(sy * width + sx) * 4], 4);
        }
}

int menu_load_album_image(MenuHost *host, const char *name, const char *image, int thumbnail, int32_t *out_width,
                          int32_t *out_height)
{
    char path[1024];
    if (!host || !menu_album_path(path, sizeof path, name))
        return 0;
    int w = 0, h = 0;
    uint8_t *pixels = plat_load_png(path, &w, &h);
    if (!pixels)
        return 0;
    if (w <= 0 || h <= 0) {
        free(pixels);
        return 0;
    }
    if (thumbnail) {
        static uint8_t small[MENU_THUMBNAIL_SIZE * MENU_THUMBNAIL_SIZE * 4];
        menu_album_thumbnail(pixels, w, h, small);
        ui_set_image_pixels(host->ui, image, MENU_THUMBNAIL_SIZE, MENU_THUMBNAIL_SIZE, small);
    } else {
        ui_set_image_pixels(host->ui, image, w, h, pixels);
    }
    free(pixels);
    // The reported size is that of the decoded picture even when a thumbnail was stored.
    // fill_album_file depends on this to tell portrait from landscape, which the square thumbnail
    // cannot show. On failure neither output is written.
    if (out_width)
        *out_width = w;
    if (out_height)
        *out_height = h;
    return 1;
}

/* ------------------------------------------------------------------ */
/* MMemoryCardPlayList                                                  */

namespace {

// These values travel as the data pointer of each bound native, and playlist_method turns them
// back into a case.
enum { PL_CLEAR, PL_SEARCH, PL_PUSH, PL_INSERT, PL_REMOVE, PL_ROTATE };

NameList playlist_of(AdhocContext *ctx, AdhocObject *self)
{
    AdhocValue flag;
    // Both kinds of playlist share the same methods. The "_photo_playlist" flag, set by
    // menu_photo_playlist_object, selects the photo names; an object without it works on the
    // replay table.
    if (self && adhoc_get_own_member(ctx, self, "_photo_playlist", &flag) && adhoc_is_true(&flag)) {
        menu_load_photo_playlist();
        return {g_photo_names, &g_photo_count, MENU_ALBUM_FILES};
    }
    int32_t *count = nullptr;
    char (*names)[MENU_ALBUM_NAME_SIZE] = menu_replay_playlist_table(&count);
    return {names, count, MENU_REPLAY_LIST_MAX};
}

void list_insert(NameList list, int32_t at, const char *name)
{
    int32_t n = *list.count;
    // A name that is missing or too long, or a full table, leaves the list unchanged with no
    // error. The script can notice this by "size" not growing.
    if (!name_fits(name) || n >= list.capacity)
        return;
    // Positions outside the list are pulled to its ends: with three names, -5 becomes 0 and 9
    // becomes 3. Inserting at 1 then moves rows 1 and 2 to 2 and 3 before row 1 is written.
    at = at < 0 ? 0 : at > n ? n : at;
    memmove(list.names[at + 1], list.names[at], (size_t)(n - at) * MENU_ALBUM_NAME_SIZE);
    memset(list.names[at], 0, MENU_ALBUM_NAME_SIZE);
    strcpy(list.names[at], name);
    *list.count = n + 1;
}

int32_t playlist_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                        AdhocValue *out)
{
    NameList list = playlist_of(ctx, self);
    int32_t n = *list.count;
    adhoc_make_nil(out);
    switch ((int)(intptr_t)data) {
    case PL_CLEAR:
        *list.count = 0;
        break;
    // Gives the index of the first match, or -1 when nothing matches or the argument yields no
    // file name.
    case PL_SEARCH: {
        const char *name = argc > 0 ? menu_object_file_name(ctx, &argv[0]) : nullptr;
        int32_t found = -1;
        for (int32_t i = 0; name && i < n && found < 0; i++)
            if (strcmp(list.names[i], name) == 0)
                found = i;
        adhoc_make_int(out, found);
        break;
    }
    case PL_PUSH:
        if (argc > 0)
            list_insert(list, n, menu_object_file_name(ctx, &argv[argc - 1]));
        break;
    // A single argument is the file and is appended. With two or more, the first is the position
    // and the last is the file.
    case PL_INSERT:
        if (argc == 1)
            list_insert(list, n, menu_object_file_name(ctx, &argv[0]));
        else if (argc >= 2)
            list_insert(list, menu_number_to_int(adhoc_to_double(&argv[0])),
                        menu_object_file_name(ctx, &argv[argc - 1]));
        break;
    case PL_REMOVE: {
        // A missing or non-numeric argument becomes -1, which the range test below turns into no
        // change.
        int32_t at = argc > 0 && adhoc_is_number(&argv[0]) ? menu_number_to_int(adhoc_to_double(&argv[0])) : -1;
        if (at >= 0 && at < n) {
            memmove(list.names[at], list.names[at + 1], (size_t)(n - at - 1) * MENU_ALBUM_NAME_SIZE);
            *list.count = n - 1;
        }
        break;
    }
    case PL_ROTATE: {
        int32_t by = argc > 0 ? menu_number_to_int(adhoc_to_double(&argv[0])) : 0;
        if (n > 0) {
            // A C++ remainder keeps the sign of by, so n is added before the second remainder.
            // With n = 5, by = -2 gives 3 and by = 7 gives 2; old row s becomes row 0, so a
            // positive amount rotates towards the front.
            int32_t s = (n + by % n) % n;
            // Rows are overwritten while others are still to be read, so the rotation reads from a
            // copy.
            static char copy[MENU_ALBUM_FILES][MENU_ALBUM_NAME_SIZE];
            memcpy(copy, list.names, (size_t)n * MENU_ALBUM_NAME_SIZE);
            for (int32_t i = 0; i < n; i++)
                memcpy(list.names[i], copy[(s + i) % n], MENU_ALBUM_NAME_SIZE);
        }
        break;
    }
    }
    // The count is read again through the pointer, because n still holds the value from before the
    // edit.
    if (self)
        menu_set_int_member(ctx, self, "size", *list.count);
    return 0;
}

} // namespace

int32_t menu_playlist_init(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out)
{
    // Two pairs of names share an operation: "append" acts as "push" and "erase" as "remove".
    static const struct {
        const char *name;
        int kind;
    } methods[] = {{"clear", PL_CLEAR},   {"search", PL_SEARCH}, {"push", PL_PUSH},     {"append", PL_PUSH},
                   {"insert", PL_INSERT}, {"remove", PL_REMOVE}, {"erase", PL_REMOVE}, {"rotate", PL_ROTATE}};
    int32_t *replays = nullptr;
    menu_replay_playlist_table(&replays);
    adhoc_make_nil(out);
    if (!self)
        return 0;
    for (const auto &m : methods)
        menu_store_bound_native(ctx, self, m.name, playlist_method, (void *)(intptr_t)m.kind);
    // The size starts as the replay list's count. menu_photo_playlist_object replaces it with the
    // photo count when it flags an object.
    menu_set_int_member(ctx, self, "size", *replays);
    return 0;
}

// Walks the pages for one named "PhotoRoot" whose root object has its own "playlist" object, and
// returns null if there is none. Finding it also changes it: the flag set here redirects its
// methods to the photo names, so some callers need the call even if they ignore the result.
// Repeating it is harmless to the list and refreshes "size".
AdhocObject *menu_photo_playlist_object(MenuHost *host)
{
    if (!host || !host->ui)
        return nullptr;
    for (int32_t i = 0; i < host->page_count; i++) {
        const char *page = ui_page_name(host->ui, i);
        UiWidget *root = menu_page_root(host, i);
        if (!root || !page || strcmp(page, "PhotoRoot") != 0)
            continue;
        AdhocObject *object = menu_widget_object(host, root);
        AdhocValue v;
        AdhocObject *playlist = object && adhoc_get_own_member(host->vm, object, "playlist", &v)
                                    ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                    : nullptr;
        if (!playlist)
            continue;
        AdhocValue yes;
        adhoc_make_bool(&yes, 1);
        adhoc_set_member(host->vm, playlist, "_photo_playlist", &yes);
        menu_load_photo_playlist();
        menu_set_int_member(host->vm, playlist, "size", g_photo_count);
        return playlist;
    }
    return nullptr;
}
