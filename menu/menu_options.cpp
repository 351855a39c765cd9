/*
 * menu_options.cpp: the game's own options (`main.game.option` of every
 * host) kept between runs in the game options file, a small text file
 * beside the video settings, and mirrored in one process-wide table of 72
 * entries. Code without script access (the main loop, the race session)
 * reads options here, with a host or without one.
 *
 * File: one entry a line, "key kind value" with kind 0 number, 1 text, 2
 * list of numbers. Numbers are written "%.9g", lists joined by ","; on
 * reading, blanks and commas both separate numbers.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Keeps option values in a static table that sits between the options file and the script's
// `option` object. Loading fills the table and remembers the path; saving overlays the script's
// values on the table and writes the whole table back to that path, so a load has to come first
// for a file to be written. Applying goes the other way, from table to script. The getters ask the
// script object when given a host and the table otherwise, and the sync step chooses between
// saving and applying. The last part hides and shifts the controller rows of the options page,
// working from a snapshot of their first layout.
enum {
    OPTION_KEY_COUNT = 72,
    OPTION_VALUE_MAX = 16,
    OPTION_TEXT_MAX = 64, /* texts are shorter */
    OPTION_PATH_MAX = 1100,
    OPTION_LINE_PIECE = 512, /* lines are read in pieces of 511 bytes */
    OPTION_BLOB_SIZE = 2064,
};

// These values are written to the file as they stand, so renumbering them would make existing
// files read back as the wrong kind.
enum { OPTION_NUMBER = 0, OPTION_TEXT = 1, OPTION_LIST = 2 };

// Inclusive bound on numbers read from the file: 100000 passes, 100001 rejects the whole entry.
static const double OPTION_MAGNITUDE_MAX = 100000.0;

// Nothing but `valid` is reset by a load, so the other fields may hold leftovers and mean
// something only while it is 1. `kind` then tells which payload counts: `text` for a text, the
// first `count` items of `values` for a number (count 1) or a list (1 to 16). A text has count 0.
typedef struct SavedOption {
    int32_t valid;
    int32_t kind;
    int32_t count;
    double values[OPTION_VALUE_MAX];
    char text[OPTION_TEXT_MAX];
} SavedOption;

// A key's position here is also its position in g_options, and the order in which lines are
// written. OPTION_KEY_COUNT must match the list: with too few keys the tail would be null
// pointers, which option_entry would hand to strcmp.
static const char *const g_option_keys[OPTION_KEY_COUNT] = {
    "pad_buttons_1p", "pad_buttons_2p", "pad_analog_1p", "pad_analog_2p", "limit_favorite_car_only",
    "limit_favorite_course_only", "game_zone", "special_arcade_tuner", "wide_mode", "automatic_gear",
    "race_display_config", "race_display_map", "race_display_steering", "race_display_meter",
    "race_display_time", "race_display_lap", "race_display_position", "race_display_car_name",
    "race_display_suggested_gear", "race_display_g_meter", "can_watch_ending", "sound_type", "enableAC3",
    "timeout_count_to_autodemo", "replay_display_enable", "replay_memory_card_slot", "opening_after_autoload",
    "demo_movie_interval", "auto_save", "race_laps", "tire_damage", "assist_asm", "assist_tcs",
    "arcade_time_limit", "split_race_laps", "split_tire_damage", "split_handicap", "split_boost_level",
    "album_slide_effect", "album_slide_play_time", "album_slide_transition_time", "album_memory_card_slot",
    "photo_shutter", "photo_aspect", "photo_professional", "photo_manual_focus", "vibration_1p", "vibration_2p",
    "active_steering_1p", "active_steering_2p", "menu_bgm_volume_raw", "menu_se_volume_raw",
    "race_bgm_volume_raw", "race_bgm", "race_se_volume_raw", "replay_bgm_volume_raw", "replay_bgm",
    "replay_se_volume_raw", "slide_bgm_volume_raw", "narration", "replay_mode", "replay_play_mode",
    "penalty_type", "photo_quality", "ustorage_photo_quality", "steering_assist_1p", "steering_assist_2p",
    "unit_velocity", "unit_power", "unit_torque", "race_color_correction", "replay_color_correction",
};

static SavedOption g_options[OPTION_KEY_COUNT];
// Set by menu_load_game_options. While it is empty, saving still updates the table but writes no
// file.
static char g_options_path[OPTION_PATH_MAX];

// Linear search by exact name. A null key skips the loop, so null and unknown keys both give
// nullptr.
static SavedOption *option_entry(const char *key)
{
    for (int32_t i = 0; key && i < OPTION_KEY_COUNT; i++)
        if (strcmp(g_option_keys[i], key) == 0)
            return &g_options[i];
    return nullptr;
}

/* ------------------------------------------------------------------ */
/* Reading                                                              */

static int option_is_separator(char c)
{
    /* a carriage return ends lines of files written on Windows */
    return c == ' ' || c == '\t' || c == ',' || c == '\r';
}

// Expects the caller to have set count and valid to 0. The entry becomes valid only if the whole
// string was used up: "3,5" gives two values, while seventeen numbers stop the loop at sixteen
// with text left over, and the entry stays invalid.
static void option_read_numbers(SavedOption *entry, const char *value)
{
    const char *p = value;
    while (*p && entry->count < OPTION_VALUE_MAX) {
        char *end = nullptr;
        double number = strtod(p, &end);
        // `end == p` means no number starts here. strtod also accepts "inf" and "nan", hence the
        // finite test. One bad item drops the entire list rather than leaving a shortened one.
        if (end == p || !isfinite(number) || fabs(number) > OPTION_MAGNITUDE_MAX) {
            entry->count = 0;
            return;
        }
        entry->values[entry->count++] = number;
        p = end;
        while (option_is_separator(*p))
            p++;
    }
    // The loop also ends when the array is full, so the test for the end of the string is what
    // tells a list of exactly 16 from a longer one.
    entry->valid = entry->count >= 1 && *p == '\0';
}

static void option_read_line(const char *line)
{
    char key[64], value[256];
    int kind = 0;
    // The widths leave room for the terminator in key[64] and value[256]. A line without all three
    // parts is skipped and leaves the table alone.
    if (sscanf(line, "%63s %d %255[^\n]", key, &kind, value) != 3)
        return;
    SavedOption *entry = option_entry(key);
    if (!entry)
        return;
    // The old value is invalidated before the new one is examined. With two lines for one key the
    // later one counts, and if that one is malformed or has an unknown kind, the key ends up with
    // no value at all.
    entry->kind = kind;
    entry->count = 0;
    entry->valid = 0;
    if (kind == OPTION_TEXT) {
        size_t length = strlen(value);
        // The file is opened in binary mode, so the carriage return of a Windows line ending
        // arrives as part of the text.
        if (length > 0 && value[length - 1] == '\r')
            value[--length] = '\0';
        // A text of 64 characters or more is dropped, not cut short; at 63 it just fits with its
        // terminator.
        if (length < OPTION_TEXT_MAX) {
            memcpy(entry->text, value, length + 1);
            entry->valid = 1;
        }
    } else if (kind == OPTION_NUMBER || kind == OPTION_LIST) {
        option_read_numbers(entry, value);
    }
}

void menu_load_game_options(const char *path)
{
    menu_clear_demo_state();
    // The path is stored before the file is opened, so a first run with no file yet still knows
    // where to save. A null path becomes an empty one.
    snprintf(g_options_path, sizeof g_options_path, "%s", path ? path : "");
    // Clearing the flags first means that keys absent from the new file do not keep values from an
    // earlier load.
    for (SavedOption &entry : g_options)
        entry.valid = 0;
    if (!g_options_path[0])
        return;
    FILE *file = plat_fopen(g_options_path, "rb");
    if (!file)
        return;
    char piece[OPTION_LINE_PIECE];
    // A line longer than 511 bytes comes back in several pieces, and each piece is parsed as if it
    // were a line of its own.
    while (fgets(piece, sizeof piece, file))
        option_read_line(piece);
    fclose(file);
}

/* ------------------------------------------------------------------ */
/* Saving                                                               */

static AdhocObject *option_object(MenuHost *host)
{
    // Looked up afresh on each call, so a script that replaces its `option` object is followed.
    // Callers treat nullptr as "no options to work with".
    AdhocObject *game = menu_game_object(host);
    AdhocValue v;
    if (!game || !adhoc_get_own_member(host->vm, game, "option", &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
}

/* One script value into its entry; other values leave the entry as it
 * was, so entries the file gave stay when a script lacks the member. */
static void option_take_value(SavedOption *entry, const AdhocValue *v)
{
    const char *text = adhoc_string_chars(v);
    AdhocObject *array = adhoc_as_object(v, ADHOC_KIND_ARRAY);
    if (text) {
        // All checks come before the first write, so a refused text leaves the previous entry
        // whole.
        size_t length = strlen(text);
        /* a line break would split the entry into lines of its own */
        if (length >= OPTION_TEXT_MAX || strpbrk(text, "\r\n"))
            return;
        memcpy(entry->text, text, length + 1);
        entry->kind = OPTION_TEXT;
        entry->count = 0;
    } else if (array) {
        int32_t count = adhoc_array_length(array);
        // An empty array or one of more than 16 items is refused, matching what the reader accepts
        // back.
        if (count < 1 || count > OPTION_VALUE_MAX)
            return;
        for (int32_t i = 0; i < count; i++) {
            AdhocValue item;
            adhoc_array_get(&item, array, i);
            entry->values[i] = adhoc_to_double(&item);
        }
        entry->kind = OPTION_LIST;
        entry->count = count;
    } else if (v->tag == ADHOC_BOOL || v->tag == ADHOC_INT || v->tag == ADHOC_FLOAT) {
        // Booleans and integers are stored as plain numbers, so the file does not record which
        // script type they had.
        entry->values[0] = adhoc_to_double(v);
        entry->kind = OPTION_NUMBER;
        entry->count = 1;
    } else {
        return;
    }
    // Reached only after one of the three branches has stored a complete value.
    entry->valid = 1;
}

// Appends the valid entries in key order. A number 5 under race_laps becomes "race_laps 0 5", and
// a list of 3 and 5 under pad_analog_1p becomes "pad_analog_1p 2 3,5".
static void option_format_file(std::string &out)
{
    char buffer[320];
    for (int32_t i = 0; i < OPTION_KEY_COUNT; i++) {
        const SavedOption &entry = g_options[i];
        if (!entry.valid)
            continue;
        snprintf(buffer, sizeof buffer, "%s %d ", g_option_keys[i], entry.kind);
        out += buffer;
        // Texts are appended directly, without passing through the buffer. Numbers and lists share
        // the other branch, a number being a list with a count of 1.
        if (entry.kind == OPTION_TEXT) {
            out += entry.text;
        } else {
            for (int32_t k = 0; k < entry.count; k++) {
                snprintf(buffer, sizeof buffer, "%s%.9g", k ? "," : "", entry.values[k]);
                out += buffer;
            }
        }
        out += '\n';
    }
}

void menu_save_game_options(MenuHost *host)
{
    AdhocObject *option = option_object(host);
    if (!option)
        return;
    // The merge happens before the path is checked, so host-less readers see the script's current
    // values even when nothing can be written.
    for (int32_t i = 0; i < OPTION_KEY_COUNT; i++) {
        AdhocValue v;
        if (adhoc_get_own_member(host->vm, option, g_option_keys[i], &v))
            option_take_value(&g_options[i], &v);
    }
    if (!g_options_path[0])
        return;
    std::string text;
    option_format_file(text);
    // A failed write is reported to the script machine only; the table keeps the new values for
    // the rest of the run.
    if (!plat_write_file(g_options_path, text.data(), text.size()))
        adhoc_report(host->vm, "failed to save game option preferences");
}

/* ------------------------------------------------------------------ */
/* Applying and asking                                                  */

void menu_apply_game_options(MenuHost *host)
{
    AdhocObject *option = option_object(host);
    if (!option)
        return;
    AdhocValue v;
    const SavedOption *config = option_entry("race_display_config");
    // The count test keeps texts out, as they have a count of 0 and no meaningful values[0].
    if (config->valid && config->count >= 1 && config->values[0] != 0) {
        /* the alternative layout shows fewer items by default */
        static const char *const hidden[] = {"race_display_lap", "race_display_car_name",
                                             "race_display_suggested_gear", "race_display_g_meter"};
        // These four get an explicit 0 in the script object only where the table has no value of
        // its own, so a saved choice wins. The table itself is not changed, and a later save picks
        // the zeros up from the script.
        for (const char *key : hidden)
            if (!option_entry(key)->valid) {
                adhoc_make_int(&v, 0);
                adhoc_set_member(host->vm, option, key, &v);
            }
    }
    for (int32_t i = 0; i < OPTION_KEY_COUNT; i++) {
        const SavedOption &entry = g_options[i];
        if (!entry.valid)
            continue;
        if (entry.kind == OPTION_TEXT) {
            adhoc_make_string(&v, host->vm, entry.text);
        } else if (entry.kind == OPTION_LIST) {
            AdhocObject *array = adhoc_new_array(host->vm);
            adhoc_make_object_value(&v, array);
            // The array is pinned while it is being filled and is unpinned only after it has been
            // attached to `option`. The member is therefore set inside this branch, and `continue`
            // skips the common call below.
            adhoc_pin(host->vm, &v);
            for (int32_t k = 0; k < entry.count; k++) {
                AdhocValue item;
                adhoc_make_float(&item, entry.values[k]);
                adhoc_array_push(host->vm, array, &item);
            }
            adhoc_set_member(host->vm, option, g_option_keys[i], &v);
            adhoc_unpin(host->vm, &v);
            continue;
        } else {
            // A single number reaches the script as an integer, whatever script type it was saved
            // from; list items above are passed as floats.
            adhoc_make_int(&v, menu_number_to_int(entry.values[0]));
        }
        adhoc_set_member(host->vm, option, g_option_keys[i], &v);
    }
}

/* 1 with the host's member; 0 when `option` or the member is missing. */
static int option_member(MenuHost *host, const char *key, AdhocValue *out)
{
    AdhocObject *option = option_object(host);
    return option && key && adhoc_get_own_member(host->vm, option, key, out);
}

// With a host the script object alone decides, and a missing or nil member gives the fallback
// without a look at the table. Without a host the table is asked first, then the game state, which
// receives the fallback. A list or text under the key does not count as a number.
double menu_get_option_number(MenuHost *host, const char *key, double fallback)
{
    if (host) {
        AdhocValue v;
        if (!option_member(host, key, &v) || v.tag == ADHOC_NIL)
            return fallback;
        return adhoc_to_double(&v);
    }
    const SavedOption *entry = option_entry(key);
    if (entry && entry->valid && entry->kind == OPTION_NUMBER)
        return entry->values[0];
    return menu_game_get_option_number(key, fallback);
}

// Succeeds only for a list of exactly `count` items and leaves `out` untouched otherwise, which
// lets pad_take_saved_list keep its defaults. Fractions are cut toward zero, so 2.7 becomes 2.
int menu_get_saved_option_ints(const char *key, int32_t *out, int32_t count)
{
    const SavedOption *entry = option_entry(key);
    if (!entry || !entry->valid || entry->kind != OPTION_LIST || entry->count != count)
        return 0;
    /* the reader keeps magnitudes within 100,000 */
    for (int32_t i = 0; i < count; i++)
        out[i] = (int32_t)entry->values[i];
    return 1;
}

// Without a host the result points into the table, so a later load or save can change the text
// behind it; callers that keep it should copy it. Members that are not strings give the fallback.
const char *menu_get_option_string(MenuHost *host, const char *key, const char *fallback)
{
    if (host) {
        AdhocValue v;
        if (!option_member(host, key, &v))
            return fallback;
        const char *text = adhoc_string_chars(&v);
        return text ? text : fallback;
    }
    const SavedOption *entry = option_entry(key);
    return entry && entry->valid && entry->kind == OPTION_TEXT ? entry->text : fallback;
}

// The sense is inverted: a stored 0 returns 1 and other numbers return 0. A missing option also
// returns 0, since the fallback passed below is 1.
int menu_get_automatic_gear(MenuHost *host)
{
    AdhocValue v;
    if (host && !option_member(host, "automatic_gear", &v))
        return 0;
    return menu_get_option_number(host, "automatic_gear", 1) == 0;
}

int menu_get_race_display_flags(MenuHost *host)
{
    // The position in this list is the bit number in the result, so reordering the names changes
    // what callers receive.
    static const char *const flags[] = {
        "replay_display_enable", "race_display_map", "race_display_steering", "race_display_meter",
        "race_display_time", "race_display_lap", "race_display_position", "race_display_car_name",
        "race_display_suggested_gear", "race_display_g_meter", "race_display_config",
    };
    /* NaN counts as not 0 throughout */
    int mask = !(menu_get_option_number(host, "race_display_config", 0) == 0) ? 1114 : 1018;
    if (host && !option_object(host))
        mask = 1018;
    int result = 0;
    for (int32_t bit = 0; bit < 11; bit++) {
        // For example, bit 5 (lap) is set in 1018 and clear in 1114, so an unset lap option is on
        // in the first case and off in the second.
        double fallback = (mask >> bit) & 1;
        if (!(menu_get_option_number(host, flags[bit], fallback) == 0))
            result |= 1 << bit;
    }
    return result;
}

void menu_sync_options(MenuHost *host)
{
    if (!host || host->jukebox_library)
        return;
    // The playlist and the blobs below go in ahead of the save or apply step, so the object is up
    // to date when the options are exchanged.
    menu_store_slide_playlist(host);
    AdhocObject *option = option_object(host);
    if (option) {
        static const char *const blobs[] = {"bgm_playlist_kz7", "slide_playlist_kz7"};
        for (const char *key : blobs) {
            uint8_t buffer[OPTION_BLOB_SIZE];
            if (menu_game_get_option_blob(key, buffer, sizeof buffer))
                menu_game_write_blob(host->vm, option, key, buffer, sizeof buffer);
        }
    }
    // Remembered in a local because need_save is cleared before the final call, which still has to
    // know which way the data went.
    int saved = host->need_save;
    if (saved) {
        menu_save_game_options(host);
        host->need_save = 0;
    } else if (!menu_game_copy_saved_options(host->vm, menu_game_object(host))) {
        // The table is the second choice, used when the game state had no saved options to copy
        // into the script.
        menu_apply_game_options(host);
    }
    AdhocObject *game = menu_game_object(host);
    // Runs last so that the game state takes over the values just saved, copied or applied.
    if (game)
        menu_game_pull_from_vm(host->vm, game, saved ? 1 : 0);
}

/* ------------------------------------------------------------------ */
/* The options page's controller rows                                  */

static const char *option_bg_image(UiWidget *row)
{
    UiWidget *bg = ui_find_child(row, "bg");
    return bg && bg->image_path ? bg->image_path : "";
}

// Hides the port rows and closes the gap they leave. With the controller row at y 100 and the last
// port row at 220, rows below 220 move up by 120 and the container shrinks by 120. It must start
// from the original layout: run twice, it would shift the remaining lower rows again, which is why
// menu_update_option_rows restores the snapshot first.
void menu_arrange_controller_rows(UiWidget *container)
{
    if (!container)
        return;
    float m = -1;
    UiWidget *controller = nullptr;
    for (int32_t i = 0; i < container->child_count; i++) {
        UiWidget *row = container->children[i];
        const char *path = option_bg_image(row);
        if (strstr(path, "Controller.png")) {
            controller = row;
        } else if (strstr(path, "CTR_port") || strstr(path, "CGR_port") || strstr(path, "JGR_port")) {
            row->visible = 0;
            if (row->y > m)
                m = row->y;
        } else if (strstr(path, "GZ7_port0") || strstr(path, "GZ7_port1")) {
            UiWidget *label = ui_find_child(row, "label");
            if (!label || !label->text)
                continue;
            const char *line = strchr(label->text, '\n');
            char text[96];
            // Only the first line of the label is replaced; the rest, from the line break on, is
            // kept. `line` points into the label's own text, so the new string is built in a local
            // buffer before the label is changed.
            snprintf(text, sizeof text, "Controller%s", line ? line : strstr(path, "GZ7_port0") ? "1P" : "2P");
            ui_set_widget_text(label, text);
        }
    }
    // Without a controller row, or with no hidden row below it, there is no gap to close.
    if (!controller || !(m > controller->y))
        return;
    float d = m - controller->y;
    for (int32_t i = 0; i < container->child_count; i++) {
        UiWidget *row = container->children[i];
        if (row->visible && row->y > m)
            row->y -= d;
    }
    container->h -= d;
}

static UiWidget *option_row_container(UiWidget *root)
{
    // The container is accepted only if it holds a ManageSaves child; otherwise the page is left
    // as it is.
    UiWidget *w = ui_find_child(ui_find_child(ui_find_child(root, "ScrollWindow"), "clip"), "space");
    return w && ui_find_child(w, "ManageSaves") ? w : nullptr;
}

// Records the layout before anything is moved. Labels are duplicated because the arranging step
// replaces their text, while rows are kept as plain pointers and must outlive the snapshot.
static int option_take_row_snapshot(MenuHost *host, UiWidget *container)
{
    int32_t count = container->child_count;
    // At least one element is requested, because calloc may return null for a size of zero and
    // that would look like a failure.
    MenuOptionRow *rows = (MenuOptionRow *)calloc(count > 0 ? count : 1, sizeof *rows);
    if (!rows)
        return 0;
    for (int32_t i = 0; i < count; i++) {
        UiWidget *row = container->children[i];
        UiWidget *label = ui_find_child(row, "label");
        rows[i].row = row;
        rows[i].y = row->y;
        rows[i].visible = row->visible;
        rows[i].label = label && label->text ? strdup(label->text) : nullptr;
    }
    host->option_rows = rows;
    host->option_row_count = count;
    host->option_row_container = container;
    host->option_row_height = container->h;
    // Marks that no layout has been applied yet, so the first comparison with a flag of 0 or 1
    // sees a change.
    host->option_row_flag = -1;
    return 1;
}

void menu_update_option_rows(MenuHost *host, UiWidget *root)
{
    if (!host || !root || strcmp(host->name, "option") != 0 || !root->name || strcmp(root->name, "OptionRoot") != 0)
        return;
    UiWidget *container = option_row_container(root);
    if (!container)
        return;
    if (!host->option_rows && !option_take_row_snapshot(host, container))
        return;
    int flag = menu_get_options_layout_flag();
    if (flag == host->option_row_flag)
        return;
    // Restoring comes before arranging, so each switch starts from the recorded positions and
    // shifts do not add up.
    for (int32_t i = 0; i < host->option_row_count; i++) {
        MenuOptionRow &saved = host->option_rows[i];
        saved.row->y = saved.y;
        saved.row->visible = saved.visible;
        if (saved.label)
            ui_set_widget_text(ui_find_child(saved.row, "label"), saved.label);
    }
    host->option_row_container->h = host->option_row_height;
    if (flag)
        menu_arrange_controller_rows(host->option_row_container);
    host->option_row_flag = flag;

    int32_t page = menu_get_current_page(host);
    UiWidget *focus = page >= 0 && page < host->page_count ? host->page_focus[page] : nullptr;
    // Focus is moved only if the focused widget has just become hidden; it then goes to the first
    // port 0 row.
    if (!focus || menu_chain_visible(focus))
        return;
    for (int32_t i = 0; i < host->option_row_container->child_count; i++) {
        UiWidget *row = host->option_row_container->children[i];
        if (strstr(option_bg_image(row), "GZ7_port0")) {
            menu_change_focus(host, row);
            menu_scroll_into_view(row, 1);
            return;
        }
    }
}
