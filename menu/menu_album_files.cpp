/*
 * menu_album_files.cpp: the album's files as the photo-mode memory-card
 * managers hand them to the scripts: the file objects ("native_photo_file",
 * cached per name in the project module), their methods, the lists a
 * manager builds (photos, films, the photo playlist's order), the
 * manager's photo-mode methods, and the film "develop" request that the
 * main loop takes after a frame.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* Film and album paths: a save folder of up to 1,099 bytes with the
 * folder and file names always fits. */
enum { ALBUM_PATH_BYTES = 1200, ALBUM_IMAGE_NAME_BYTES = 160, PENDING_FILM_BYTES = 96 };

// Name of the film waiting to be developed; empty means no request. The file method "load" fills
// it, and menu_take_film_request or menu_forget_film_request empties it.
char g_pending_film[PENDING_FILM_BYTES];

// Gives "" in place of null when the object, the member or its text is missing, so callers can
// pass the result straight to strcmp and strstr.
const char *text_member(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    AdhocValue v;
    const char *text = object && adhoc_get_member(ctx, object, name, &v) ? adhoc_string_chars(&v) : nullptr;
    return text ? text : "";
}

// A missing object or member counts as 0. For a manager that has no "count" yet, "isNoFile"
// therefore answers true.
int64_t int_member(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    AdhocValue v;
    return object && adhoc_get_member(ctx, object, name, &v) ? menu_number_to_int64(adhoc_to_double(&v)) : 0;
}

// A null object is stored as nil, so the member exists either way.
void set_value_member(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocObject *value)
{
    AdhocValue v;
    if (value)
        adhoc_make_object_value(&v, value);
    else
        adhoc_make_nil(&v);
    adhoc_set_member(ctx, object, name, &v);
}

// Searches the current listing, whichever of photos or films was listed last. The result points
// into the shared table and must be used before the next listing.
const FileListEntry *album_entry(const char *name)
{
    int32_t count = 0;
    const FileListEntry *files = menu_album_files(&count);
    for (int32_t i = 0; name && i < count; i++)
        if (strcmp(files[i].name, name) == 0)
            return &files[i];
    return nullptr;
}

/* "%d/%m/%y %H:%M" in local time; empty when the time has no calendar. */
void format_album_date(int64_t seconds, char out[32])
{
    int32_t year, month, day, hour, minute;
    out[0] = 0;
    // The double remainder keeps the year at two non-negative digits: 2024 gives 24, and -1 gives
    // 99 where a plain remainder would print a minus sign.
    if (plat_local_date(seconds, &year, &month, &day) && plat_local_clock(seconds, &hour, &minute))
        snprintf(out, 32, "%02d/%02d/%02d %02d:%02d", day, month, ((year % 100) + 100) % 100, hour, minute);
}

// Runs once for a cached object, when it is created. Size and date therefore come from the listing
// current at that moment, and a later listing does not update them. An empty name gives a blank
// picture object: no listing details and no icon, since menu_album_path refuses it.
void fill_album_file(MenuHost *host, AdhocObject *file, const char *name)
{
    AdhocContext *ctx = host->vm;
    int film = menu_album_is_film(name);
    menu_set_text_member(ctx, file, "_name", name);
    menu_set_text_member(ctx, file, "objectName", film ? "FilePhotoFilm" : "FilePhotoPicture");
    char date[32] = "";
    if (const FileListEntry *entry = album_entry(name)) {
        // Kilobytes rounded up: 1 byte and 1024 bytes both give 1, and 1025 gives 2. For a name
        // not in the listing this member is not set and the date stays empty.
        menu_set_int_member(ctx, file, "size", (int64_t)((entry->size + 1023) / 1024));
        format_album_date(entry->modified, date);
    }
    menu_set_text_member(ctx, file, "date", date);
    menu_set_text_member(ctx, file, "title", name);
    menu_set_text_member(ctx, file, "time", "");
    // Zeroed so that pictures, and films that cannot be read, still have defined car and course
    // values to store below.
    MenuFilmInfo info = {};
    int portrait = 0;
    if (film && menu_read_film_info(name, &info))
        portrait = info.width < info.height;
    menu_set_text_member(ctx, file, "carName", info.car);
    menu_set_text_member(ctx, file, "courseName", info.course);
    if (!film) {
        char image[ALBUM_IMAGE_NAME_BYTES];
        int32_t w = 0, h = 0;
        int n = snprintf(image, sizeof image, "pc/photo/%s", name);
        // "_icon" is set after the thumbnail has been registered under this image name. If the
        // name does not fit or the picture does not load, there is no icon and portrait stays 0.
        if (n > 0 && (size_t)n < sizeof image && menu_load_album_image(host, name, image, 1, &w, &h)) {
            portrait = w < h;
            menu_set_text_member(ctx, file, "_icon", image);
        }
    }
    menu_set_int_member(ctx, file, "portrait", portrait);
    menu_set_int_member(ctx, file, "dispstep", 0);
    static const char *const icon_methods[] = {"isInfoValid", "isIconValid", "getIconTexture"};
    static const char *const file_methods[] = {"getInfo", "loadData", "load",   "remove",
                                               "isExist", "setNewFile", "saveNew"};
    // All names in a group share one native function. The interned method name is passed as its
    // data, and the function compares that text to decide what to do.
    for (const char *method : icon_methods)
        menu_store_bound_native(ctx, file, method, menu_file_icon_method, (void *)adhoc_intern(ctx, method));
    for (const char *method : file_methods)
        menu_store_bound_native(ctx, file, method, menu_album_file_method, (void *)adhoc_intern(ctx, method));
}

/* "load" and "loadData": a photo must decode, a film must read. */
int album_file_loads(const char *name)
{
    if (menu_album_is_film(name)) {
        MenuFilmInfo info;
        return menu_read_film_info(name, &info);
    }
    char path[ALBUM_PATH_BYTES];
    int w = 0, h = 0;
    // The picture is decoded in full just to learn whether it can be; the pixels are dropped and
    // nothing is registered with the UI.
    uint8_t *pixels = menu_album_path(path, sizeof path, name) ? plat_load_png(path, &w, &h) : nullptr;
    free(pixels);
    return pixels != nullptr;
}

int album_file_exists(const char *name)
{
    char path[ALBUM_PATH_BYTES];
    // A file exists here if its path can be built and it can be opened, so the answer reflects the
    // disk at this moment and not the listing.
    HostFile *file = menu_album_path(path, sizeof path, name) ? plat_file_open(path) : nullptr;
    plat_file_close(file);
    return file != nullptr;
}

int album_file_remove(const char *name)
{
    char path[ALBUM_PATH_BYTES];
    // Deletes the file on disk alone. The listing and the photo playlist in memory still hold the
    // name; the next menu_list_album_files rebuilds the listing.
    return menu_album_path(path, sizeof path, name) && plat_remove_file(path);
}

/* The films folder's films into the album file list (at most 400). */
void list_films(void)
{
    // A separate table is needed because menu_set_album_files copies with memcpy, whose source and
    // target may not overlap.
    static FileListEntry entries[MENU_ALBUM_FILES];
    int32_t count = 0;
    const char *folder = menu_game_save_folder();
    char path[ALBUM_PATH_BYTES];
    int n = folder[0] ? snprintf(path, sizeof path, "%s/films", folder) : -1;
    if (n > 0 && (size_t)n < sizeof path)
        count = plat_list_files(path, ".ovx8film", entries, MENU_ALBUM_FILES);
    // This replaces the photo listing. It runs with a count of 0 too, so when there is no films
    // folder path the listing ends up empty and does not keep showing photos.
    menu_set_album_files(entries, count);
}

void push_name(AdhocContext *ctx, AdhocObject *array, const char *name)
{
    AdhocValue v;
    adhoc_make_string(&v, ctx, name);
    adhoc_array_push(ctx, array, &v);
}

} // namespace

int menu_album_is_film(const char *name)
{
    size_t length = name ? strlen(name) : 0;
    // This must stay the same test as in menu_album_path. If the two differed, a name could be
    // treated as a film here and looked for in the photos folder there.
    return length >= 10 && strcmp(name + length - 9, ".ovx8film") == 0;
}

int menu_read_film_info(const char *name, MenuFilmInfo *out)
{
    char path[ALBUM_PATH_BYTES];
    if (!out || !menu_album_path(path, sizeof path, name))
        return 0;
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    MenuFilmInfo info = {};
    // The steps run in order and stop at the first failure. Parsing goes into a local copy, so out
    // is written on success alone, and the bytes are freed on both outcomes.
    int ok = menu_game_read_container_or_backup(path, &bytes, &size) > 0 && bytes &&
             menu_game_parse_film(bytes, size, &info);
    free(bytes);
    if (ok)
        *out = info;
    return ok;
}

AdhocObject *menu_album_file_object(MenuHost *host, const char *name)
{
    if (!host || !host->vm)
        return nullptr;
    AdhocContext *ctx = host->vm;
    name = name ? name : "";
    AdhocObject *module = host->project_module;
    AdhocValue v;
    // The cache lives on the project module, keyed by file name, so asking twice for a name gives
    // scripts the same object, including any members they set on it. Without a module there is no
    // cache, and each call builds a new object.
    AdhocObject *cache = module && adhoc_get_own_member(ctx, module, "_native_album_files", &v)
                             ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                             : nullptr;
    if (module && !cache) {
        cache = adhoc_new_object(ctx, "native_album_files", nullptr, nullptr, nullptr);
        set_value_member(ctx, module, "_native_album_files", cache);
    }
    AdhocObject *file = cache && adhoc_get_own_member(ctx, cache, name, &v) ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                                                           : nullptr;
    if (file)
        return file;
    file = adhoc_new_object(ctx, "native_photo_file", nullptr, nullptr, nullptr);
    if (cache)
        set_value_member(ctx, cache, name, file);
    fill_album_file(host, file, name);
    return file;
}

// Rebuilds the manager's "_files" and "count" from the disk. The mode is searched for words:
// "FILM" lists films instead of photos, "PLAYLIST" takes the playlist's order, and "PRINT" without
// "PLAYLIST" leaves the list empty.
void menu_list_album_files(MenuHost *host, AdhocObject *manager, const char *mode)
{
    if (!host || !manager)
        return;
    AdhocContext *ctx = host->vm;
    mode = mode ? mode : "";
    // Runs for films as well, because it also loads the photo playlist. Films must be listed after
    // it, or the photos would replace them.
    menu_list_photos();
    // Called for its effect: it flags the page's playlist object as the photo one and updates its
    // size.
    menu_photo_playlist_object(host);
    if (strstr(mode, "FILM"))
        list_films();
    AdhocObject *names = adhoc_new_array(ctx);
    set_value_member(ctx, manager, "_files", names);
    int32_t count = 0;
    const FileListEntry *files = menu_album_files(&count);
    if (strstr(mode, "PLAYLIST")) {
        // Playlist names whose file is not in the listing are skipped, so "count" can be lower
        // than the playlist's own count. The playlist itself is not changed.
        for (int32_t i = 0; i < menu_photo_playlist_count(); i++)
            if (album_entry(menu_photo_playlist_name(i)))
                push_name(ctx, names, menu_photo_playlist_name(i));
    } else if (!strstr(mode, "PRINT")) {
        for (int32_t i = 0; i < count; i++)
            push_name(ctx, names, files[i].name);
    }
    menu_set_int_member(ctx, manager, "count", adhoc_array_length(names));
}

// Serves all manager methods, told apart by the name in data. The result starts as nil, so a
// branch that finds nothing needs no further handling; a missing host or manager is the one case
// reported as an error.
int32_t menu_album_manager_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const char *method = data ? (const char *)data : "";
    adhoc_make_nil(out);
    if (!host || !self)
        return adhoc_error(ctx, "album manager without a menu host");
    const char *mode = text_member(ctx, self, "_mode");
    if (strcmp(method, "getFile") == 0) {
        // The index refers to "_files" as built by the last listing. A call without arguments uses
        // -1 and, like an index past the end, returns nil.
        int32_t index = argc > 0 ? menu_value_to_int(&argv[0]) : -1;
        AdhocValue files, item;
        AdhocObject *list = adhoc_get_member(ctx, self, "_files", &files) ? adhoc_as_object(&files, ADHOC_KIND_ARRAY)
                                                                          : nullptr;
        if (list && index >= 0 && index < adhoc_array_length(list)) {
            adhoc_array_get(&item, list, index);
            if (const char *name = adhoc_string_chars(&item))
                adhoc_make_object_value(out, menu_album_file_object(host, name));
        }
    } else if (strcmp(method, "getNewFile") == 0) {
        // The empty name is cached like any other, so with a project module repeated calls return
        // the same blank object.
        adhoc_make_object_value(out, menu_album_file_object(host, ""));
    } else if (strcmp(method, "start") == 0 || strcmp(method, "restart") == 0 || strcmp(method, "clear") == 0) {
        // All three do the same thing: read the folders again using the manager's "_mode".
        menu_list_album_files(host, self, mode);
    } else if (strcmp(method, "isNoFile") == 0) {
        adhoc_make_bool(out, int_member(ctx, self, "count") == 0);
    } else if (strcmp(method, "isUseNewFile") == 0) {
        adhoc_make_bool(out, strstr(mode, "SAVE") != nullptr);
    } else {
        adhoc_make_bool(out, 0); /* isChanged, isAutoSaveDisabled */
    }
    return 0;
}

int32_t menu_album_file_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    const char *method = data ? (const char *)data : "";
    const char *name = text_member(ctx, self, "_name");
    if (strcmp(method, "saveNew") == 0) {
        // Saving is left to the host's photo hook and does not use this object's name. With no
        // hook set, the answer is "DEVICE_ERROR".
        int ok = host && host->photo_hook && host->photo_hook(host->photo_hook_user);
        adhoc_make_string(out, ctx, ok ? "OK" : "DEVICE_ERROR");
    } else if (strcmp(method, "getInfo") == 0) {
        // The file object serves as its own info object, since fill_album_file puts the title,
        // date and size on it directly.
        if (self)
            adhoc_make_object_value(out, self);
        else
            adhoc_make_nil(out);
    } else if (strcmp(method, "remove") == 0) {
        adhoc_make_bool(out, album_file_remove(name));
    } else if (strcmp(method, "isExist") == 0) {
        adhoc_make_bool(out, album_file_exists(name));
    } else if (strcmp(method, "load") == 0 || strcmp(method, "loadData") == 0) {
        int ok = album_file_loads(name);
        /* a film whose name the request cannot hold whole is not taken:
         * a cut name would develop another film */
        int pending = ok && strcmp(method, "load") == 0 && menu_album_is_film(name);
        // The buffer has 96 bytes, so a name of 95 fits with its NUL, while one of 96 makes the
        // script receive "INVALID_FILE" even though the film was readable.
        if (pending && strlen(name) >= sizeof g_pending_film)
            ok = pending = 0;
        if (pending)
            snprintf(g_pending_film, sizeof g_pending_film, "%s", name);
        adhoc_make_string(out, ctx, ok ? "OK" : "INVALID_FILE");
    } else {
        adhoc_make_bool(out, 1); /* setNewFile */
    }
    return 0;
}

// The mode given here is used for the first listing and is not stored. Later "start", "restart"
// and "clear" calls read "_mode" from the manager, so the caller must keep that member in
// agreement.
void menu_bind_album_manager(MenuHost *host, AdhocObject *manager, const char *mode)
{
    static const char *const methods[] = {"getFile",  "getNewFile", "start",           "restart",     "clear",
                                          "isNoFile", "isChanged",  "isAutoSaveDisabled", "isUseNewFile"};
    AdhocContext *ctx = host->vm;
    for (const char *method : methods)
        menu_store_bound_native(ctx, manager, method, menu_album_manager_method, (void *)adhoc_intern(ctx, method));
    AdhocValue v;
    AdhocObject *playlist = adhoc_get_member(ctx, manager, "autoloadPlayList", &v)
                                ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                : nullptr;
    if (playlist)
        menu_store_bound_native(ctx, playlist, "save", menu_save_photo_playlist, nullptr);
    menu_list_album_files(host, manager, mode);
    // Comes after the listing, which has by then loaded the playlist. The member is nil when no
    // page offers a playlist object.
    set_value_member(ctx, manager, "list", menu_photo_playlist_object(host));
}

const char *menu_pending_film_name(void)
{
    // With no request this is an empty string, not null. It is the live buffer, so taking or
    // forgetting the request changes what the caller sees.
    return g_pending_film;
}

void menu_forget_film_request(void)
{
    g_pending_film[0] = 0;
}

// Hands over the film path once the script has left a route and set "menu_result" to "develop". If
// a condition is not met it returns 0 and changes nothing, so the request can still be taken by a
// later call.
int menu_take_film_request(MenuHost *host, char *buffer, size_t size)
{
    if (!host || !buffer || size == 0 || !g_pending_film[0] || !host->route[0])
        return 0;
    AdhocObject *game = menu_game_object(host);
    if (strcmp(text_member(host->vm, game, "menu_result"), "develop") != 0)
        return 0;
    const char *folder = menu_game_save_folder();
    if (!folder[0])
        return 0;
    /* a path that does not fit fails: a cut one would name another file */
    int n = snprintf(nullptr, 0, "%s/films/%s", folder, g_pending_film);
    // snprintf with size 0 just measures. The count omits the NUL, so a 40-character path needs a
    // buffer of at least 41 bytes.
    if (n <= 0 || (size_t)n >= size)
        return 0;
    snprintf(buffer, size, "%s/films/%s", folder, g_pending_film);
    // Name, route and "menu_result" are cleared together, and only after the path is written. This
    // makes the request a one-time event: the next call returns 0 until a script sets up a new
    // one.
    g_pending_film[0] = 0;
    host->route[0] = 0;
    AdhocValue nil;
    adhoc_make_nil(&nil);
    adhoc_set_member(host->vm, game, "menu_result", &nil);
    return 1;
}
