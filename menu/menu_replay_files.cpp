/*
 * menu_replay_files.cpp: the replay lab's side of the media managers: the
 * replay file list a manager shows (the folder's replays, its best laps,
 * the playlist order or the disc's demonstrations), the replay file
 * objects with their information members and icons, reading a replay
 * (native files through the race session, console replays through the
 * game state's decoder), and the manager's and file objects' methods.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Keeps one static table of replay names and turns its entries into script objects. A listing
// refills the table and copies it into the manager's "_files" array and "count" member, and the
// manager's methods then work from those members by index. Asking for a file reads the whole
// replay to fill the information members, then frees the record, so the object holds only member
// values and its name. The file object's own methods find their replay again through "_name".
// Names starting with "/replay/" belong to the disc and go to the decoder; other names are tried
// as native files first.
enum {
    MENU_REPLAY_FILES = 256,
    // The width includes the terminator, so a name has at most 63 characters. The rows of the
    // playlist table have the same width, which lets entries be compared with folder names
    // directly.
    MENU_REPLAY_NAME = 64,
    MENU_REPLAY_FILE_EXTRA = 32, /* the scripts count a header on every file */
    // Stops the doubling in menu_replay_folder: starting from 256, the capacity reaches 65536
    // after eight doublings, a buffer of 4 MB.
    MENU_REPLAY_LISTING_MAX = 1 << 16,
};

// Every listing overwrites this table, whichever manager asked for it.
static char g_replay_files[MENU_REPLAY_FILES][MENU_REPLAY_NAME];
static int32_t g_replay_file_count;

// The path prefix alone decides this. It selects the disc decoder when loading and refuses removal
// or saving under such a name.
static int menu_is_disc_replay(const char *name)
{
    return strncmp(name, "/replay/", 8) == 0;
}

static void menu_copy_name(char *out, size_t size, const char *name)
{
    snprintf(out, size, "%s", name);
}

/* The folder listing, newest first, in a new buffer. With `whole` the
 * listing grows until it holds every file, so that a playlist entry is
 * only ever dropped when its file is gone. */
static char (*menu_replay_folder(int whole, int32_t *out_count))[MENU_REPLAY_NAME]
{
    // Each round lists the folder from the start into a fresh zeroed buffer; the caller frees the
    // one that is returned.
    int32_t capacity = MENU_REPLAY_FILES;
    for (;;) {
        char(*names)[MENU_REPLAY_NAME] = (char(*)[MENU_REPLAY_NAME])calloc((size_t)capacity, MENU_REPLAY_NAME);
        if (!names) {
            *out_count = 0;
            // The count of 0 keeps callers' loops away from the null pointer, and free accepts
            // null.
            return nullptr;
        }
        int32_t n = menu_race_list_replays(names, capacity);
        // A count equal to the capacity may mean that names were cut off, so a whole listing tries
        // again with twice the room. For example, 300 files fill the first 256 rows, and the
        // second round returns 300 of 512. Without `whole` the first round is final.
        if (!whole || n < capacity || capacity >= MENU_REPLAY_LISTING_MAX) {
            // Ends every row whatever the lister wrote, because callers read the rows with strcmp
            // and strncmp.
            for (int32_t i = 0; i < n; i++)
                names[i][MENU_REPLAY_NAME - 1] = 0;
            *out_count = n;
            return names;
        }
        free(names);
        capacity *= 2;
    }
}

static void menu_add_replay_file(const char *name)
{
    // Names beyond the table's 256 rows are dropped without a report.
    if (g_replay_file_count < MENU_REPLAY_FILES)
        menu_copy_name(g_replay_files[g_replay_file_count++], MENU_REPLAY_NAME, name);
}

// Shows the playlist in its own order and at the same time removes entries whose file is gone from
// the playlist table itself. With A, B, C and no file for B, A stays in row 0, C moves to row 1
// and the count becomes 2.
static void menu_list_playlist_replays(void)
{
    int32_t folder_count = 0;
    char(*folder)[MENU_REPLAY_NAME] = menu_replay_folder(1, &folder_count);
    int32_t *count = nullptr;
    char(*playlist)[64] = menu_replay_playlist_table(&count);
    int32_t kept = 0;
    for (int32_t i = 0; i < *count; i++) {
        int present = 0;
        // The match is exact and case-sensitive, and the scan ends at the first hit.
        for (int32_t j = 0; j < folder_count && !present; j++)
            present = strcmp(folder[j], playlist[i]) == 0;
        if (!present)
            continue;
        // Only the shown list is limited to 256 names; an entry that no longer fits there still
        // keeps its place in the playlist.
        menu_add_replay_file(playlist[i]);
        // `kept` never passes `i`, so a move goes towards the front and cannot overwrite an entry
        // not yet examined. The test also keeps memcpy from copying a row onto itself.
        if (kept != i)
            memcpy(playlist[kept], playlist[i], sizeof playlist[kept]);
        kept++;
    }
    *count = kept;
    free(folder);
}

// Demonstrations need the exact mode name, while the other modes are recognised by a part of it.
// PLAYLIST is tested before BESTLAP, so a mode containing both shows the playlist. A null or
// unknown mode lists the ordinary replays.
void menu_list_replays(MenuHost *host, const char *mode)
{
    mode = mode ? mode : "";
    g_replay_file_count = 0;
    if (strcmp(mode, "MODE_DEMONSTRATION") == 0) {
        int32_t n = host ? menu_game_list_demo_replays(host->disc, g_replay_files, MENU_REPLAY_FILES) : 0;
        // A negative result counts as an empty list, and a count above the table size is cut so
        // that later loops stay inside the table.
        g_replay_file_count = n < 0 ? 0 : n > MENU_REPLAY_FILES ? MENU_REPLAY_FILES : n;
        for (int32_t i = 0; i < g_replay_file_count; i++)
            g_replay_files[i][MENU_REPLAY_NAME - 1] = 0;
        return;
    }
    if (strstr(mode, "PLAYLIST")) {
        menu_list_playlist_replays();
        return;
    }
    // Best laps and ordinary replays share the folder and are told apart by file name only. A file
    // with neither prefix appears in neither list.
    const char *prefix = strstr(mode, "BESTLAP") ? "bestlap_" : "replay_";
    int32_t folder_count = 0;
    // The limit of 256 names applies before the prefix filter, so files of the other sort use up
    // places too.
    char(*folder)[MENU_REPLAY_NAME] = menu_replay_folder(0, &folder_count);
    for (int32_t i = 0; i < folder_count; i++)
        if (strncmp(folder[i], prefix, strlen(prefix)) == 0)
            menu_add_replay_file(folder[i]);
    free(folder);
}

int32_t menu_replay_file_count(void)
{
    return g_replay_file_count;
}

const char *menu_replay_file_name(int32_t index)
{
    // The pointer leads into the shared table, so its text changes with the next listing. An index
    // outside the list gives null.
    return index >= 0 && index < g_replay_file_count ? g_replay_files[index] : nullptr;
}

static const char *menu_mode_of(AdhocContext *ctx, AdhocObject *manager)
{
    AdhocValue mode;
    // A missing manager, a missing member or a value without characters ends up as an empty
    // string, so callers can search the result without a null check.
    const char *text = manager && adhoc_get_member(ctx, manager, "_mode", &mode) ? adhoc_string_chars(&mode) : nullptr;
    return text ? text : "";
}

void menu_list_replays_into(AdhocContext *ctx, AdhocObject *manager, const char *mode)
{
    // Refills the shared table first; the fresh array below then gives this manager a list that
    // later listings do not reorder.
    menu_list_replays(menu_host_of(ctx), mode);
    AdhocObject *files = adhoc_new_array(ctx);
    for (int32_t i = 0; i < g_replay_file_count; i++) {
        AdhocValue name;
        adhoc_make_string(&name, ctx, g_replay_files[i]);
        adhoc_array_push(ctx, files, &name);
    }
    AdhocValue v;
    adhoc_make_object_value(&v, files);
    adhoc_set_member(ctx, manager, "_files", &v);
    // Must agree with the length of "_files": isNoFile reads this number, while getFile checks its
    // index against the array.
    menu_set_int_member(ctx, manager, "count", g_replay_file_count);
}

/* ------------------------------------------------------------------ */
/* Replay file objects                                                  */

void menu_format_replay_date(int64_t seconds, char *out, size_t size)
{
    int32_t year = 0, month = 0, day = 0;
    // Zero stands for an unknown date and shows dashes, as does a time the platform cannot
    // convert. The order is day, month, two-digit year, so 7 March 2009 becomes "07/03/09". The
    // double remainder keeps the year between 0 and 99 even when it is negative.
    if (seconds == 0 || !plat_local_date(seconds, &year, &month, &day))
        snprintf(out, size, "--/--/--");
    else
        snprintf(out, size, "%02d/%02d/%02d", (int)day, (int)month, (int)(((year % 100) + 100) % 100));
}

void menu_format_replay_time(uint32_t ms, char *out, size_t size)
{
    // Zero, REPLAY_TIME_NONE and anything above it mean no time and give an empty text. Otherwise
    // 83456 ms splits into 1 minute, 23 seconds and 456 thousandths: 1'23.456.
    if (ms < 1 || ms > REPLAY_TIME_NONE - 1)
        snprintf(out, size, "%s", "");
    else
        snprintf(out, size, "%u'%02u.%03u", ms / 60000u, ms / 1000u % 60u, ms % 1000u);
}

const char *menu_replay_race_mode(const ReplayRecord *record)
{
    if (!record)
        return "";
    // The order matters: a time trial is reported as such whatever its source.
    if (record->time_trial)
        return "ARCADE_TIME_TRIAL";
    // The championship flag is consulted only for prepared records without console data; the rest
    // count as single races.
    if (record->console_data || !record->prepared)
        return "ARCADE_SINGLE_RACE";
    return record->championship ? "VXMODE_CHAMPIONSHIP" : "VXMODE_EVENT_RACE";
}

void menu_expand_replay_thumbnail(const uint8_t *rgb, uint8_t *rgba)
{
    // Pixel i moves from byte 3i to byte 4i and gets an opaque alpha; pixel 2, for instance, is
    // read from bytes 6 to 8 and written to 8 to 11. The output therefore needs a third more room
    // than the input.
    for (int32_t i = 0; i < REPLAY_THUMBNAIL_WIDTH * REPLAY_THUMBNAIL_HEIGHT; i++) {
        memcpy(&rgba[i * 4], &rgb[i * 3], 3);
        rgba[i * 4 + 3] = 255;
    }
}

/* The record's icon pixels, else its thumbnail, as a project image;
 * "_icon" names it. */
static void menu_set_replay_icon(MenuHost *host, AdhocContext *ctx, AdhocObject *file, const char *name,
                                 const ReplayRecord *record)
{
    // Without a picture or a host, "_icon" is not set at all.
    if (!host || !record || (!record->icon && !record->thumbnail))
        return;
    char image[160];
    // The icon wins when both pictures exist. It is passed on as it is, while the thumbnail has no
    // alpha and must be expanded first. Separate path prefixes keep the two kinds of image apart,
    // and an unsaved replay uses the name "new".
    if (record->icon) {
        snprintf(image, sizeof image, "disc/icon/%s", name ? name : "new");
        ui_set_image_pixels(host->ui, image, REPLAY_ICON_SIZE, REPLAY_ICON_SIZE, record->icon);
    } else {
        // One buffer serves all calls, so the next thumbnail overwrites these pixels.
        static uint8_t rgba[REPLAY_THUMBNAIL_WIDTH * REPLAY_THUMBNAIL_HEIGHT * 4];
        menu_expand_replay_thumbnail(record->thumbnail, rgba);
        snprintf(image, sizeof image, "pc/replay/%s", name ? name : "new");
        ui_set_image_pixels(host->ui, image, REPLAY_THUMBNAIL_WIDTH, REPLAY_THUMBNAIL_HEIGHT, rgba);
    }
    menu_set_text_member(ctx, file, "_icon", image);
}

static const char *menu_replay_car_name(MenuHost *host, const ReplayRecord *record)
{
    // The name stored in the record comes first, then the host's table, then the bare car label.
    // An empty name from the table falls through like a missing one. The record must not be null.
    if (record->car_display_name[0])
        return record->car_display_name;
    const char *looked_up = host ? menu_lookup_car_name(host, record->car) : nullptr;
    return looked_up && looked_up[0] ? looked_up : record->car;
}

void menu_fill_replay_info(AdhocContext *ctx, AdhocObject *file, const char *name, const ReplayRecord *record,
                           uint64_t size, int64_t time_stamp)
{
    MenuHost *host = menu_host_of(ctx);
    // Scratch space used in turn for the date, the time and the title; each is stored in its
    // member before the next is written. A null record is allowed and leaves the descriptive texts
    // blank.
    char text[64];
    menu_set_text_member(ctx, file, "objectName", record && record->kind == 1 ? "FileReplayLicense" : "FileReplayFull");
    // Kilobytes rounded up: 1024 bytes give 1, and 1025 give 2.
    menu_set_int_member(ctx, file, "size", (int64_t)((size + 1023) / 1024));
    menu_format_replay_date(time_stamp, text, sizeof text);
    menu_set_text_member(ctx, file, "date", text);
    menu_format_replay_time(record ? record->time_ms : 0, text, sizeof text);
    menu_set_text_member(ctx, file, "time", text);
    const char *mode = menu_replay_race_mode(record);
    menu_set_text_member(ctx, file, "racemode", mode);
    menu_set_int_member(ctx, file, "racesubmode", -1);
    const char *title = "";
    if (record && record->title[0]) {
        // The stored title may lack a terminator, so the whole field is copied and its last byte
        // cleared. This requires the record's title field to be no wider than `text`.
        memcpy(text, record->title, sizeof record->title);
        text[sizeof record->title - 1] = 0;
        title = text;
    } else if (mode[0] && host) {
        // A replay without its own title shows the translated name of its race mode, or nothing if
        // there is no translation.
        const char *translated = ui_translate(host->ui, 0, "RaceModeName", mode);
        title = translated ? translated : "";
    }
    menu_set_text_member(ctx, file, "title", title);
    menu_set_text_member(ctx, file, "courseName", record ? record->course : "");
    menu_set_text_member(ctx, file, "carName", record ? menu_replay_car_name(host, record) : "");
    menu_set_int_member(ctx, file, "spectatorMode", 0);
    menu_set_int_member(ctx, file, "portrait", 0);
    menu_set_int_member(ctx, file, "dispstep", 0);
    menu_set_replay_icon(host, ctx, file, name, record);
}

static const char *const menu_replay_icon_methods[] = {"isInfoValid", "isIconValid", "getIconTexture"};
static const char *const menu_replay_file_methods[] = {"load", "remove", "saveNew", "setNewFile", "isExist"};

// A null name marks a replay not yet saved: the object gets no "_name", so "load" and "remove"
// refuse it and "saveNew" lets the session choose a file name.
AdhocObject *menu_replay_file_object(AdhocContext *ctx, int32_t index, const char *name, const ReplayRecord *record,
                                     uint64_t size, int64_t time_stamp)
{
    AdhocObject *file = adhoc_new_object(ctx, "native_replay_file", nullptr, nullptr, nullptr);
    menu_fill_replay_info(ctx, file, name, record, size, time_stamp);
    menu_set_int_member(ctx, file, "_index", index);
    if (name)
        menu_set_text_member(ctx, file, "_name", name);
    // All the methods in a table share one native function. The interned method name travels as
    // the bound data, and the function compares it to decide what to do.
    for (const char *method : menu_replay_icon_methods)
        menu_store_bound_native(ctx, file, method, menu_file_icon_method, (void *)adhoc_intern(ctx, method));
    for (const char *method : menu_replay_file_methods)
        menu_store_bound_native(ctx, file, method, menu_replay_file_method, (void *)adhoc_intern(ctx, method));
    return file;
}

/* ------------------------------------------------------------------ */
/* Reading a replay                                                     */

int menu_load_replay(MenuHost *host, const char *name, ReplayRecord *out)
{
    // Starts from an empty record even if the name is missing. After a successful load the caller
    // has to release the record with menu_race_free_replay, as both callers here do.
    memset(out, 0, sizeof *out);
    if (!name)
        return 0;
    int disc = menu_is_disc_replay(name);
    // Disc paths skip the native reader; a stored file that it rejects may still be a console
    // replay.
    if (!disc && menu_race_load_replay(name, out))
        return 1;
    // Clears anything the failed native attempt left behind before the decoder fills the record.
    memset(out, 0, sizeof *out);
    if (!host)
        return 0;
    // The decoder is opened on first need and kept in the host. A failed opening leaves it null,
    // so the next replay tries again.
    if (!host->replay_decoder)
        host->replay_decoder = menu_game_open_replay_decoder(host->disc);
    if (!host->replay_decoder)
        return 0;
    // The decoder's text goes no further than this function; callers see only success or failure.
    char message[128];
    return disc ? menu_game_decode_disc_replay(host->replay_decoder, name, out, message, sizeof message)
                : menu_game_decode_stored_replay(host->replay_decoder, name, out, message, sizeof message);
}

// Measures a record by writing it out to a temporary buffer, which is freed at once. A null record
// or a failed write counts as 0 bytes.
static uint64_t menu_serialized_size(const ReplayRecord *record)
{
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!record || !menu_race_serialize_replay(record, &bytes, &size))
        size = 0;
    free(bytes);
    return size;
}

/* ------------------------------------------------------------------ */
/* The replay manager's methods                                         */

static int menu_item_index(const AdhocValue *v, int32_t argc)
{
    // The argument is looked at only if there is one. Anything that is not a number becomes -1,
    // which menu_replay_get_file rejects.
    if (argc < 1)
        return -1;
    return adhoc_is_number(v) ? menu_number_to_int(adhoc_to_double(v)) : -1;
}

static AdhocObject *menu_replay_get_file(AdhocContext *ctx, AdhocObject *manager, int32_t index)
{
    AdhocValue files, item;
    AdhocObject *array = manager && adhoc_get_member(ctx, manager, "_files", &files)
                             ? adhoc_as_object(&files, ADHOC_KIND_ARRAY)
                             : nullptr;
    // No object is made for a bad index, and the script then receives nil from getFile.
    if (!array || index < 0 || index >= adhoc_array_length(array))
        return nullptr;
    adhoc_array_get(&item, array, index);
    const char *chars = adhoc_string_chars(&item);
    if (!chars)
        return nullptr;
    char name[MENU_REPLAY_NAME];
    menu_copy_name(name, sizeof name, chars);
    ReplayRecord record;
    // A replay that cannot be read still gets an object with its name and index, but with blank
    // details and size 0.
    if (!menu_load_replay(menu_host_of(ctx), name, &record))
        return menu_replay_file_object(ctx, index, name, nullptr, 0, 0);
    // Console data brings its stored size along; a native record has to be serialised again to
    // learn its size.
    uint64_t size = record.console_data ? record.console_size : menu_serialized_size(&record);
    AdhocObject *file = menu_replay_file_object(ctx, index, name, &record, size + MENU_REPLAY_FILE_EXTRA,
                                                (int64_t)record.file_time);
    // The record has to live until the object's members and icon have been filled from it.
    menu_race_free_replay(&record);
    return file;
}

static int menu_member_count(AdhocContext *ctx, AdhocObject *o)
{
    AdhocValue v;
    // A missing member counts as 0, so a manager that has not listed anything reports no files.
    return o && adhoc_get_member(ctx, o, "count", &v) ? menu_number_to_int(adhoc_to_double(&v)) : 0;
}

int32_t menu_replay_manager_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    const char *method = data ? (const char *)data : "";
    // Nil is the answer of any branch that sets nothing, such as a failed getFile or a restart.
    adhoc_make_nil(out);
    if (strcmp(method, "getFile") == 0) {
        AdhocObject *file = menu_replay_get_file(ctx, self, menu_item_index(argv, argc));
        if (file)
            adhoc_make_object_value(out, file);
    } else if (strcmp(method, "getNewFile") == 0) {
        ReplayRecord *pending = menu_get_last_replay();
        // Works without a pending replay too: the size is then just the 32 extra bytes, shown as 1
        // KB, and the details stay blank.
        uint64_t size = menu_serialized_size(pending) + MENU_REPLAY_FILE_EXTRA;
        adhoc_make_object_value(out, menu_replay_file_object(ctx, -1, nullptr, pending, size, (int64_t)time(nullptr)));
    } else if (strcmp(method, "start") == 0 || strcmp(method, "restart") == 0 || strcmp(method, "clear") == 0) {
        // All three names, "clear" included, read the list afresh with the manager's present mode.
        if (self)
            menu_list_replays_into(ctx, self, menu_mode_of(ctx, self));
    } else if (strcmp(method, "isNoFile") == 0) {
        adhoc_make_bool(out, menu_member_count(ctx, self) == 0);
    } else if (strcmp(method, "isUseNewFile") == 0) {
        adhoc_make_bool(out, strstr(menu_mode_of(ctx, self), "SAVE") != nullptr);
    } else if (strcmp(method, "isChanged") == 0 || strcmp(method, "isAutoSaveDisabled") == 0) {
        adhoc_make_bool(out, 0);
    } else {
        /* "isConnect", "isFormat", "waitPause", "requestPause",
         * "clearAutoSaveDisabled": the folder is always there */
        adhoc_make_bool(out, 1);
    }
    return 0;
}

// These spellings must match the comparisons in menu_replay_manager_method; a misspelt query would
// land in its last branch and answer true. The array size is fixed elsewhere, so a name removed
// here without lowering it leaves a null at the end.
const char *const menu_replay_manager_methods[MENU_REPLAY_MANAGER_METHODS] = {
    "getFile",  "getNewFile", "start",      "restart",     "clear",
    "isNoFile", "isUseNewFile", "isChanged", "isAutoSaveDisabled", "isConnect",
    "isFormat", "waitPause",  "requestPause", "clearAutoSaveDisabled",
};

/* ------------------------------------------------------------------ */
/* Replay file objects' methods                                         */

static int menu_file_name(AdhocContext *ctx, AdhocObject *file, char *out, size_t size)
{
    AdhocValue v;
    const char *name = file && adhoc_get_member(ctx, file, "_name", &v) ? adhoc_string_chars(&v) : nullptr;
    // `out` is left untouched in this case, so callers must test the result before they read the
    // name.
    if (!name)
        return 0;
    menu_copy_name(out, size, name);
    return 1;
}

static int menu_save_new_replay(AdhocContext *ctx, AdhocObject *file)
{
    ReplayRecord *pending = menu_get_last_replay();
    if (!pending)
        return 0;
    // The title is changed in a copy so that the pending replay keeps its own. The copy still
    // points to the same picture data and must not be freed here.
    ReplayRecord copy = *pending;
    AdhocValue title;
    // A title set by the script replaces the recorded one, converted to text and cut to the
    // field's width; nil keeps the recorded title.
    if (adhoc_get_member(ctx, file, "title", &title) && title.tag != ADHOC_NIL) {
        char buffer[sizeof copy.title];
        snprintf(copy.title, sizeof copy.title, "%s", adhoc_value_to_text(&title, buffer, sizeof buffer));
    }
    char name[MENU_REPLAY_NAME];
    // A file that already carries a name is saved under exactly that name, unless it is a disc
    // path, which counts as a failure.
    if (menu_file_name(ctx, file, name, sizeof name) && name[0])
        return !menu_is_disc_replay(name) && menu_race_save_replay_as(&copy, name);
    char chosen[MENU_REPLAY_NAME] = "";
    return menu_race_save_replay(&copy, chosen, sizeof chosen);
}

int32_t menu_replay_file_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    const char *method = data ? (const char *)data : "";
    char name[MENU_REPLAY_NAME];
    // Zero for a new file, in which case `name` holds nothing usable; the branches below test
    // `named` first.
    int named = menu_file_name(ctx, self, name, sizeof name);
    if (strcmp(method, "load") == 0) {
        ReplayRecord record;
        // The answer tells the failures apart: DEVICE_ERROR without a name, INVALID_FILE for a
        // replay that cannot be read.
        const char *result = "DEVICE_ERROR";
        if (named) {
            result = "INVALID_FILE";
            if (menu_load_replay(menu_host_of(ctx), name, &record)) {
                // Loading here only proves that the replay is readable. The record is dropped and
                // just the name is passed on as the pending replay.
                menu_race_free_replay(&record);
                menu_set_pending_replay(name);
                result = "OK";
            }
        }
        adhoc_make_string(out, ctx, result);
    } else if (strcmp(method, "remove") == 0) {
        // The tests run from left to right, so the delete is reached only with a name that is not
        // a disc path.
        adhoc_make_bool(out, named && !menu_is_disc_replay(name) && menu_race_delete_replay(name));
    } else if (strcmp(method, "saveNew") == 0) {
        adhoc_make_string(out, ctx, menu_save_new_replay(ctx, self) ? "OK" : "DEVICE_ERROR");
    } else {
        adhoc_make_bool(out, 1); /* "setNewFile", "isExist" */
    }
    return 0;
}
