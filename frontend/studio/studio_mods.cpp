/*
 * studio_mods.cpp: the studio's MODS page: the mod folders of the user's
 * "mods" folder (zip archives dropped there unpacked into folders of
 * their own first), each with its mod.txt line and switched on or off in
 * mods.ini, which the game's file overlay reads; the page's input and
 * drawing.
 */
#include "frontend/studio/studio_local.h"

#include "disc/fs/disc_fs.h"
#include "frontend/launcher/launcher.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps one list of the user's mods in step with the mods folder and its ini file, and runs the
// page that switches them. A scan unpacks archives, lists folders, reads their texts and then
// applies the ini; each switch on the page writes the ini back at once and refreshes the overlay
// and the header line. Input, hints and drawing all read this one list, where the row after the
// last mod stands for the folder itself. Hit testing and drawing work out the same 12 row window
// from the cursor, so the two must be changed together.
static StudioModList studio_mod_list;

StudioModList *studio_mods(void)
{
    return &studio_mod_list;
}

void studio_mods_update_status(void)
{
    const StudioModList *list = &studio_mod_list;
    char *mods = studio_status()->mods;
    size_t size = sizeof studio_status()->mods;
    const char *overlay = getenv("KIVO_OVERLAY");
    int on = 0;
    for (int i = 0; i < list->count; i++)
        on += list->enabled[i] != 0;
    // The environment variable outranks the switches, so the count is not shown while it is set.
    // The mods page cuts the first 6 characters, "Mods: ", off this line, so each variant must
    // begin with them.
    if (overlay && overlay[0])
        snprintf(mods, size, "%s", "Mods: set by KIVO_OVERLAY");
    else if (on > 0)
        snprintf(mods, size, "Mods: %d active", on);
    else
        snprintf(mods, size, "%s", "Mods: none active");
}

static int studio_is_folder(const char *path)
{
    HostDirInfo info;
    // A path that cannot be queried counts as no folder, like a plain file.
    return plat_path_info(path, 1, &info) == 1 && info.kind == PLAT_ENTRY_FOLDER;
}

/* Every new zip of the folder unpacked into a folder of its name; an
 * entry name that could leave that folder fails the archive. */
static void studio_unpack_archives(const char *folder)
{
    HostDir *dir = plat_dir_open(folder, nullptr);
    if (!dir)
        return;
    const char *name;
    while (plat_dir_next(dir, &name) == 1) {
        HostDirInfo info;
        size_t n = strlen(name);
        // A name needs at least one character before ".zip", hence 5, and at most 127 so that it
        // fits the 128 byte copy below.
        if (!plat_dir_info(dir, 1, &info) || info.kind == PLAT_ENTRY_FOLDER || n < 5 || n > 127 ||
            launcher_compare_nocase(name + n - 4, ".zip") != 0)
            continue;
        char archive[1600], target[1600];
        // "abc.zip" has 7 characters, so the target takes the first 3, "abc". Paths that would be
        // cut short are skipped, and so is an archive whose folder exists, which is what makes
        // repeated scans cheap.
        if (snprintf(archive, sizeof archive, "%s/%s", folder, name) >= (int)sizeof archive ||
            snprintf(target, sizeof target, "%s/%.*s", folder, (int)(n - 4), name) >= (int)sizeof target ||
            studio_is_folder(target))
            continue;
        char archive_name[128];
        snprintf(archive_name, sizeof archive_name, "%s", name);
        LauncherExtract extract = {};
        extract.strict = 1;
        char message[256] = "";
        // Extraction is tried only once the target folder could be made.
        int ok = plat_make_folders(target) && launcher_extract_zip(archive, target, &extract, message, sizeof message);
        printf("studio: mods: %s %s\n", archive_name, ok ? "unpacked" : "could NOT be unpacked");
        fflush(stdout);
    }
    plat_dir_close(dir);
}

static void studio_list_folders(StudioModList *list)
{
    HostDir *dir = plat_dir_open(list->folder, nullptr);
    if (!dir)
        return;
    const char *name;
    // The count is tested first, so a full list ends the walk before another entry is read.
    while (list->count < STUDIO_MODS_MAX && plat_dir_next(dir, &name) == 1) {
        HostDirInfo info;
        // Names starting with a dot are left out, which covers the "." and ".." entries as well as
        // hidden folders.
        if (!name[0] || name[0] == '.' || strlen(name) > 127 || !plat_dir_info(dir, 1, &info) ||
            info.kind != PLAT_ENTRY_FOLDER)
            continue;
        int at = list->count;
        // Insertion keeps the names sorted without regard to case: "Beta" arriving after "Alpha"
        // and "delta" steps from 2 back to 1.
        while (at > 0 && launcher_compare_nocase(list->names[at - 1], name) > 0)
            at--;
        // The ranges overlap, so this has to be memmove. Only names are shifted because the
        // parallel arrays are still zero here; the scan fills them once the order is final.
        memmove(list->names[at + 1], list->names[at], sizeof list->names[0] * (size_t)(list->count - at));
        snprintf(list->names[at], sizeof list->names[at], "%s", name);
        list->count++;
    }
    plat_dir_close(dir);
}

static void studio_mod_value(const char *folder, const char *key, char *out, size_t size)
{
    // A missing key becomes an empty text, so the scan can use each buffer without further tests.
    if (!mods_read_info_value(folder, key, out, size))
        out[0] = 0;
}

void studio_mods_scan(void)
{
    StudioModList *list = &studio_mod_list;
    // All switches go back to off here; the ini read at the end of the scan turns the named ones
    // on again.
    memset(list, 0, sizeof *list);
    if (!mods_folder_path(list->folder, sizeof list->folder))
        return;
    // Unpacking comes before listing, so a new archive's folder appears in the same scan.
    studio_unpack_archives(list->folder);
    studio_list_folders(list);
    for (int i = 0; i < list->count; i++) {
        char folder[1600], description[160], author[64], version[32], car[64], course[64];
        snprintf(folder, sizeof folder, "%s/%s", list->folder, list->names[i]);
        studio_mod_value(folder, "name", list->display[i], sizeof list->display[i]);
        // A mod without a name of its own shows its folder name, cut to the 95 characters that fit
        // the field with its terminator.
        if (!list->display[i][0])
            snprintf(list->display[i], sizeof list->display[i], "%.95s", list->names[i]);
        studio_mod_value(folder, "description", description, sizeof description);
        studio_mod_value(folder, "author", author, sizeof author);
        studio_mod_value(folder, "version", version, sizeof version);
        studio_mod_value(folder, "car", car, sizeof car);
        studio_mod_value(folder, "course", course, sizeof course);
        studio_mods_describe(list->display[i], description, author, version, car, course, list->lines[i],
                             sizeof list->lines[i]);
    }
    // The ini stands beside the folder, not in it: a path ending in "mods" gives "mods.ini". The 8
    // extra bytes hold the suffix.
    char ini[sizeof list->folder + 8];
    snprintf(ini, sizeof ini, "%s.ini", list->folder);
    FILE *f = plat_fopen(ini, "rb");
    if (f) {
        // At most 1 MiB is read. The text gets no terminator, which is why its length is passed
        // along. If the memory cannot be had, the mods simply stay off.
        char *text = (char *)malloc(1u << 20);
        size_t length = text ? fread(text, 1, 1u << 20, f) : 0;
        fclose(f);
        if (text)
            studio_mods_apply_ini(list, text, length);
        free(text);
    }
    // Counts the switches, so it has to follow the reading of the ini.
    studio_mods_update_status();
}

void studio_mods_write(void)
{
    StudioModList *list = &studio_mod_list;
    char ini[sizeof list->folder + 8];
    snprintf(ini, sizeof ini, "%s.ini", list->folder);
    // Each mod needs at most 127 characters and a line break, which 129 bytes cover. The other 256
    // are for the comment at the top; if that grows past them, this size must grow too, since the
    // running length relies on nothing being cut.
    char text[256 + STUDIO_MODS_MAX * 129];
    size_t n = (size_t)snprintf(text, sizeof text, "%s", launcher_mods_ini_comment);
    for (int i = 0; i < list->count; i++)
        if (list->enabled[i])
            n += (size_t)snprintf(text + n, sizeof text - n, "%s\n", list->names[i]);
    /* one step: a crash mid-write must not switch every mod off */
    if (!list->folder[0] || !plat_write_file(ini, text, n)) {
        // Reached without a mods folder as well as after a failed write; the overlay and the
        // header line are then left as they were.
        fprintf(stderr, "studio: mods: %s could not be written\n", ini);
        return;
    }
    // The roots held so far are dropped only after the file is in place, so the line printed below
    // reflects the new switches.
    mods_reset_overlay_roots();
    studio_mods_update_status();
    const char *roots = mods_overlay_roots();
    printf("studio: mods: %s\n", roots[0] ? roots : "none");
    fflush(stdout);
}

void studio_mods_open_folder(void)
{
    // Without a user folder the path is empty and the request does nothing.
    if (studio_mod_list.folder[0])
        launcher_open_folder(studio_mod_list.folder);
}

const char *studio_mods_hint(int cursor)
{
    const StudioModList *list = &studio_mod_list;
    // The text belongs to the list and is overwritten by the next scan, so it should not be kept.
    // An index outside the mods gets the folder row's hint.
    if (cursor >= 0 && cursor < list->count)
        return list->lines[cursor];
    return list->count > 0 ? "Mods Folder: Open it to add or remove mods; each mod is one folder."
                           : "Mods Folder: No mods yet. Put each mod in its own folder here.";
}

/* The row under a pointer at pixel y, -1 none. */
static int studio_mods_row_at(const StudioUi *ui, int cursor, float y)
{
    StudioPanelRect r;
    studio_panel_rect(&r, ui);
    // The window shows 12 rows and scrolls just far enough to keep the cursor in it: cursor 14
    // gives rows 3 to 14.
    int rows = studio_mod_list.count + 1, first = cursor > 11 ? cursor - 11 : 0;
    for (int row = first; row < rows && row < first + 12; row++) {
        float line = r.first_row + (float)(row - first) * r.row_height;
        // `line` is the text's baseline, so a row reaches 0.72 of its height above it and 0.28
        // below. Together that is one full height, leaving neither gaps nor overlaps: with height
        // 20 and baseline 100 the row covers 85.6 up to 105.6.
        if (y >= line - 0.72f * r.row_height && y < line + 0.28f * r.row_height)
            return row;
    }
    return -1;
}

static const char *studio_mods_value(int row)
{
    // The row after the last mod has no entry in `enabled`, so it must be caught first.
    if (row >= studio_mod_list.count)
        return "Open";
    return studio_mod_list.enabled[row] ? "<  On  >" : "<  Off  >";
}

/* The cursor row acted on: a mod switched, or the folder opened. */
static void studio_mods_act(Studio *st, int row)
{
    StudioModList *list = &studio_mod_list;
    if (row < list->count) {
        // The switch is flipped in the list and written out straight away; there is no separate
        // save step when the page closes.
        list->enabled[row] = !list->enabled[row];
        studio_mods_write();
        studio_play(st, "cursor");
    } else {
        studio_mods_open_folder();
        studio_play(st, "ok");
    }
}

int studio_mods_event(Studio *st, const SDL_Event *e)
{
    // The folder row makes this at least 1, so the remainders below never divide by zero.
    int rows = studio_mod_list.count + 1;
    if (e->type == SDL_KEYDOWN) {
        SDL_Keycode key = e->key.keysym.sym;
        if (key == SDLK_BACKSPACE || key == SDLK_ESCAPE) {
            st->mods_open = 0;
            studio_play(st, "cancel");
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_RIGHT ||
                   key == SDLK_LEFT) {
            studio_mods_act(st, st->mods_cursor);
        } else if (key == SDLK_DOWN || key == SDLK_UP) {
            // Up adds rows - 1 in place of -1: with 3 mods there are 4 rows, and Up from row 0
            // lands on 3, the folder row.
            st->mods_cursor = (st->mods_cursor + (key == SDLK_DOWN ? 1 : rows - 1)) % rows;
            studio_play(st, "cursor");
        }
        // Keys the page has no use for are taken too, so they do not reach the dock behind it.
        return 1;
    }
    float px = st->ui.pointer_x, py = st->ui.pointer_y;
    if (e->type == SDL_MOUSEMOTION) {
        int row = studio_mods_row_at(&st->ui, st->mods_cursor, py);
        if (row >= 0) {
            if (row != st->mods_cursor)
                studio_play(st, "cursor");
            st->mods_cursor = row;
            StudioPanelRect r;
            studio_panel_rect(&r, &st->ui);
            // Remembers which arrow of the value the pointer is at; the drawing lights that one
            // up.
            st->mods_value_side = studio_value_side(&st->ui, &r, studio_mods_value(row), px);
        }
        return 1;
    }
    if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button == SDL_BUTTON_LEFT) {
        StudioPanelRect r;
        studio_panel_rect(&r, &st->ui);
        // A click outside the panel closes the page unless it hits the dock. On a hit the
        // selection is already set, and returning 0 lets the dock's own handler activate that slot
        // with the page still open.
        if (px < r.x || px >= r.x + r.width || py < r.y || py >= r.y + r.height) {
            if (!studio_dock_hit(&st->ui, &st->selection, (float)e->button.x, (float)e->button.y)) {
                st->mods_open = 0;
                studio_play(st, "cancel");
                return 1;
            }
            return 0; /* the dock takes the click */
        }
        int row = studio_mods_row_at(&st->ui, st->mods_cursor, py);
        if (row >= 0) {
            // The cursor moves to the clicked row before it is acted on, so highlight and action
            // agree.
            st->mods_cursor = row;
            studio_mods_act(st, row);
        }
        return 1;
    }
    // The wheel, other mouse buttons and everything else pass on to the dock or the free camera.
    return 0;
}

void studio_mods_pad(Studio *st, int presses, int up, int down)
{
    int rows = studio_mod_list.count + 1;
    if (up || down) {
        // Down wins if both arrive together; the wrap is the same as for the keys.
        st->mods_cursor = (st->mods_cursor + (down ? 1 : rows - 1)) % rows;
        studio_play(st, "cursor");
    }
    // Bit 8 is B and closes the page ahead of anything else. The mask 7 is left, right and A,
    // which all do the same, since a switch has only two states. START has no effect here.
    if (presses & 8) {
        st->mods_open = 0;
        studio_play(st, "cancel");
    } else if (presses & 7) {
        studio_mods_act(st, st->mods_cursor);
    }
}

static void studio_fill(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, float a)
{
    // `a` is an alpha of 0 to 255 already multiplied by the fade, and its fraction is dropped.
    const uint8_t colour[4] = {r, g, b, (uint8_t)a};
    video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, colour);
}

void studio_draw_mods_page(const StudioUi *ui, int cursor, float fade, int value_side)
{
    if (fade <= 0)
        return;
    fade = fminf(fade, 1.0f);
    const StudioModList *list = &studio_mod_list;
    StudioPanelRect r;
    studio_panel_rect(&r, ui);
    // `e` is the right edge the values align to, 14 units inside the panel.
    float s = studio_ui_scale(ui), e = r.x + r.width - 14.0f * s;
    // Must match the row window of the hit test, or clicks would land on other rows than the ones
    // shown.
    int rows = list->count + 1, first = cursor > 11 ? cursor - 11 : 0;
    /* the quads first, then the texts over them */
    studio_fill(r.x, r.y, r.width, r.height, 12, 13, 16, 175 * fade);
    studio_fill(r.x, r.y, r.width, fmaxf(1, 0.7f * s), 255, 255, 255, 90 * fade);
    // The underline is as wide as the "MODS" title, so its 0.9 has to equal the size the title is
    // drawn at below.
    float tab_width = studio_text_width(ui, "MODS") * 0.8f * 0.9f * s;
    studio_fill(r.x + 12 * s, r.tab_line + 5 * s, tab_width, fmaxf(1, s), 255, 255, 255, 240 * fade);
    studio_fill(r.x + 8 * s, r.tab_line + 12 * s, r.width - 16 * s, fmaxf(1, 0.5f * s), 255, 255, 255, 30 * fade);
    const uint8_t bright[4] = {255, 255, 255, (uint8_t)(240 * fade)}, dim[4] = {160, 163, 170, (uint8_t)(220 * fade)};
    const uint8_t gold[4] = {255, 204, 64, (uint8_t)(255 * fade)};
    for (int row = first; row < rows && row < first + 12; row++) {
        float line = r.first_row + (float)(row - first) * r.row_height;
        // Only the cursor row has quads behind it; the other rows are plain text.
        if (row != cursor)
            continue;
        studio_fill(r.x + 4 * s, line - 0.72f * r.row_height, r.width - 8 * s, 0.95f * r.row_height, 255, 255, 255,
                    30 * fade);
        if (row < list->count && value_side != 0) {
            const char *value = studio_mods_value(row);
            float v = studio_text_width(ui, value) * 0.8f * 0.8f * s;
            float arrow = studio_text_width(ui, "<") * 0.8f * 0.8f * s + 10 * s;
            // The box is the arrow's width plus 5 units on each side. With a right edge of 400 and
            // an arrow 6 wide at scale 1, the right box covers 389 to 405 around the glyph at 394
            // to 400.
            float x = value_side < 0 ? e - v - 5 * s : e - arrow + 5 * s;
            studio_fill(x, line - 0.68f * r.row_height, arrow, 0.86f * r.row_height, 255, 255, 255, 46 * fade);
        }
    }
    studio_draw_text_left(ui, "MODS", r.x + 12 * s, r.tab_line, 0, 0, bright, 0.9f);
    const char *mods = studio_status()->mods;
    // Skips the "Mods: " prefix of the header line, so "Mods: 3 active" shows as "3 active" beside
    // the title.
    const char *count = strlen(mods) > 6 ? mods + 6 : "";
    float cw = studio_text_width(ui, count) * 0.8f * 0.8f * s;
    studio_draw_text_left(ui, count, e - cw, r.tab_line, 0, 0, dim, 0.8f);
    for (int row = first; row < rows && row < first + 12; row++) {
        float line = r.first_row + (float)(row - first) * r.row_height;
        const uint8_t *ink = row == cursor ? bright : dim;
        const char *label = row < list->count ? list->display[row] : "Mods Folder";
        studio_draw_text_left(ui, label, r.x + 14 * s, line, 0, 0, ink, 0.8f);
        const char *value = studio_mods_value(row);
        float v = studio_text_width(ui, value) * 0.8f * 0.8f * s;
        int folder = row >= list->count;
        // The folder row has no arrows, so its whole "Open" turns gold under the pointer.
        const uint8_t *value_ink = row == cursor && folder && value_side != 0 ? gold : ink;
        studio_draw_text_left(ui, value, e - v, line, 0, 0, value_ink, 0.8f);
        // The arrow is drawn a second time in gold over the value: the left one starts where the
        // value starts, the right one ends where it ends.
        if (row == cursor && !folder && value_side != 0) {
            float a = studio_text_width(ui, value_side < 0 ? "<" : ">") * 0.8f * 0.8f * s;
            studio_draw_text_left(ui, value_side < 0 ? "<" : ">", value_side < 0 ? e - v : e - a, line, 0, 0, gold,
                                  0.8f);
        }
    }
}
