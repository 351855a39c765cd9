/*
 * profile_screen.cpp: the Save Games panel on the boot project's
 * "LoadRoot" page: building it, naming profiles and showing the slots,
 * the typed name and the status.
 *
 * Buttons and rows answer onActivate through their script objects, as
 * the game's own pages do.
 */
#include "game/profile/profile_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Describes the panel as widget text, has the toolkit build it, and keeps the found widgets and
// the naming state in this one object. Building appends the panel, resets the state, looks up the
// widgets, binds the natives and then draws. Afterwards actions change the selection, mode, typed
// name or message and redraw: profile_show_entry for the cheap parts, profile_refresh_name_entry
// when the slots' files must be read again. Since there is one object, building on another host
// takes it over, and profile_screen_of then gives null for the earlier host.
ProfileScreen g_profile_screen;

// These names serve three ends: the widget's name, its visible label and the string
// profile_native_action compares. A new button needs a branch there too, and its place here sets
// its place in the column.
static const char *const kButtons[] = {"New", "Load", "Rename", "Import", "Export", "ImportPackage", "Back"};
// The digit is the slot number that profile_native_action reads back: "Slot3" selects slot 3,
// which is rows[2].
static const char *const kRows[SAVE_SLOT_COUNT] = {"Slot1", "Slot2", "Slot3", "Slot4",
                                                   "Slot5", "Slot6", "Slot7", "Slot8"};

/* Eight rows on the left, the buttons on the right, the name entry and
 * the status below; 640 x 480 virtual screen. The focus cursor points at
 * a row or button from its right end, clear of its text. */
static void profile_panel_text(char *out, size_t size)
{
    // The child count written into the text must match the faces that follow: 1 title, 8 rows, 7
    // buttons and 2 texts make 18. n grows by the length snprintf wanted to write, so once the
    // text no longer fits n reaches size, and the checks on n stop further writes past the buffer.
    const int buttons = (int)(sizeof kButtons / sizeof kButtons[0]);
    size_t n = (size_t)snprintf(out, size,
                                "Composite { name string {\"SaveGames\"} geometry rectangle {60 60 520 360}"
                                " children [%d] {"
                                " TextFace { name string {\"Title\"} text string {\"Save Games\"}"
                                " geometry rectangle {0 0 520 28} }",
                                1 + SAVE_SLOT_COUNT + buttons + 2);
    // Row tops run from 36 to 36 + 32 * 7 = 260, so the last row ends at 288, above the name entry
    // at 300.
    for (int i = 0; i < SAVE_SLOT_COUNT && n < size; i++)
        n += (size_t)snprintf(out + n, size - n,
                              " Button { name string {\"%s\"} geometry rectangle {0 %d 330 28} cursor_align digit {4}"
                              " children [1] {"
                              " TextFace { name string {\"label\"} text string {\"%d: (empty)\"}"
                              " geometry rectangle {0 0 330 28} } } }",
                              kRows[i], 36 + 32 * i, i + 1);
    // The seven buttons use a step of 36: the last top is 36 + 36 * 6 = 252 and its bottom 280.
    for (int i = 0; i < buttons && n < size; i++)
        n += (size_t)snprintf(out + n, size - n,
                              " Button { name string {\"%s\"} geometry rectangle {350 %d 170 28} cursor_align digit {4}"
                              " children [1] {"
                              " TextFace { name string {\"label\"} text string {\"%s\"}"
                              " geometry rectangle {0 0 170 28} } } }",
                              kButtons[i], 36 + 36 * i, kButtons[i]);
    if (n < size)
        snprintf(out + n, size - n,
                 " TextFace { name string {\"NameEntry\"} text string {\"\"} geometry rectangle {0 300 520 24} }"
                 " TextFace { name string {\"Status\"} text string {\"\"} geometry rectangle {0 330 520 24} } } }");
}

/* ------------------------------------------------------------------ */
/* Widget texts                                                         */

/* Texts are the toolkit's heap strings; a status can be longer than a
 * script's text property takes. */
static void profile_set_text(UiWidget *w, const char *text)
{
    // An unchanged text costs no allocation, which matters because each redraw sets the texts
    // again. A null widget is accepted, so callers can pass a failed lookup.
    if (!w || (w->text && strcmp(w->text, text) == 0))
        return;
    // Copies before freeing, so the old text survives a failed allocation.
    char *copy = strdup(text);
    if (!copy)
        return;
    free(w->text);
    w->text = copy;
}

/* Every widget of the panel gets its script object; the buttons and rows
 * answer onActivate with the screen's action. */
static void profile_bind(ProfileScreen *s, UiWidget *w)
{
    menu_widget_object(s->host, w);
    // Takes only buttons directly under the panel. The user data is the widget's own name string,
    // not a copy, so the name must stay in place as long as the native is bound.
    if (w->name && w->parent == s->panel && w->kind && strcmp(w->kind, "Button") == 0)
        menu_bind_native(s->host, w, "onActivate", profile_native_action, (void *)w->name);
    for (int32_t i = 0; i < w->child_count; i++)
        profile_bind(s, w->children[i]);
}

/* ------------------------------------------------------------------ */
/* Building                                                             */

static int32_t profile_last_page(UiProject *ui, const char *name)
{
    // Runs through all pages without stopping at a match, so the highest index wins; -1 when none
    // matches.
    int32_t found = -1;
    for (int32_t i = 0; i < ui_page_count(ui); i++)
        if (strcmp(ui_page_name(ui, i), name) == 0)
            found = i;
    return found;
}

ProfileScreen *profile_build_screen(MenuHost *host)
{
    UiProject *ui = host ? menu_get_ui_project(host) : nullptr;
    int32_t page = ui ? profile_last_page(ui, "LoadRoot") : -1;
    UiWidget *root = page >= 0 ? ui_page_root(ui, page) : nullptr;
    if (!root) {
        fprintf(stderr, "profile: %s has no LoadRoot page\n", host ? menu_get_project_name(host) : "no project");
        return nullptr;
    }
    char text[8192];
    profile_panel_text(text, sizeof text);
    UiWidget *panel = ui_widget_from_text(ui, page, text);
    if (!panel) {
        fprintf(stderr, "profile: the Save Games panel could not be built\n");
        return nullptr;
    }
    ui_append_child(root, panel);

    ProfileScreen *s = &g_profile_screen;
    // Clears the naming, career and compact state of an earlier build, so this must come before
    // the fields are set.
    memset(s, 0, sizeof *s);
    s->host = host;
    s->page = page;
    s->panel = panel;
    for (int i = 0; i < SAVE_SLOT_COUNT; i++)
        s->rows[i] = ui_find_child(panel, kRows[i]);
    s->name_entry = ui_find_child(panel, "NameEntry");
    s->status = ui_find_child(panel, "Status");
    s->export_button = ui_find_child(panel, "Export");
    // Prefers the loaded slot, then the active one, then slot 1, because 0 from either call means
    // none.
    s->selected = save_current_slot() ? save_current_slot() : save_active_slot() ? save_active_slot() : 1;
    // Needs s->host and s->panel, which the binding reads; the first drawing follows once the rows
    // are known.
    profile_bind(s, panel);
    profile_refresh_name_entry(s);
    return s;
}

ProfileScreen *profile_screen_of(MenuHost *host)
{
    return host && g_profile_screen.host == host ? &g_profile_screen : nullptr;
}

/* ------------------------------------------------------------------ */
/* Naming                                                               */

int profile_empty_slot(int preferred)
{
    if (save_slot_empty(preferred))
        return preferred;
    for (int slot = 1; slot <= SAVE_SLOT_COUNT; slot++)
        if (save_slot_empty(slot))
            return slot;
    return 0;
}

void profile_start_naming(ProfileScreen *s, int mode)
{
    s->message[0] = 0;
    s->typed[0] = 0;
    if (mode == PROFILE_NAMING_NEW) {
        // The selection moves to the slot found. With slot 3 selected and in use, slot 1 in use
        // and slot 2 empty, naming starts in slot 2. A rename skips this and leaves the selection
        // alone.
        int slot = profile_empty_slot(s->selected);
        if (!slot) {
            s->naming = PROFILE_NAMING_NONE;
            /* without a save folder no slot reads as empty */
            snprintf(s->message, sizeof s->message, "%s",
                     save_folder()[0] ? "All eight save slots are in use." : "Saving is off: no save folder.");
            profile_show_entry(s);
            return;
        }
        s->selected = slot;
    }
    s->naming = mode;
    profile_show_entry(s);
}

void profile_begin(ProfileScreen *screen)
{
    if (!screen)
        return;
    // Set before naming starts; a name confirmed or a slot loaded later then goes on to the
    // "vxmode" route.
    screen->career = 1;
    profile_start_naming(screen, PROFILE_NAMING_NEW);
}

void profile_show_welcome(ProfileScreen *screen)
{
    if (!screen)
        return;
    /* The notice goes through the host's dialog once the menu's dialogs
     * exist; until then there is nothing to show it with. */
    profile_start_naming(screen, PROFILE_NAMING_NEW);
}

static int profile_characters(const char *text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", two bytes long,
    // counts as one character.
    int n = 0;
    for (; *text; text++)
        n += ((unsigned char)*text & 0xC0) != 0x80;
    return n;
}

void profile_type_text(ProfileScreen *s, const char *text)
{
    size_t length = strlen(s->typed);
    for (const char *p = text; *p;) {
        // n becomes the byte length of one UTF-8 sequence, at most 4, so a character is added
        // whole or dropped whole. The scan stops at the terminator, which is no continuation byte.
        size_t n = 1;
        while (((unsigned char)p[n] & 0xC0) == 0x80 && n < 4)
            n++;
        unsigned char c = (unsigned char)*p;
        // Two limits apply, characters and bytes; the strict < keeps one byte for the terminator.
        if (c >= 0x20 && c != 0x7F && profile_characters(s->typed) < SAVE_PLAYER_NAME_CHARS &&
            length + n < sizeof s->typed) {
            memcpy(s->typed + length, p, n);
            length += n;
            s->typed[length] = 0;
        }
        p += n;
    }
}

void profile_set_name_text(ProfileScreen *screen, const char *text)
{
    if (!screen)
        return;
    if (screen->naming == PROFILE_NAMING_NONE)
        profile_start_naming(screen, PROFILE_NAMING_NEW);
    // Still not naming means no slot was empty; the message set by profile_start_naming stays on
    // show.
    if (screen->naming == PROFILE_NAMING_NONE)
        return;
    screen->typed[0] = 0;
    profile_type_text(screen, text ? text : "");
    profile_show_entry(screen);
}

void profile_set_compact_buttons(ProfileScreen *screen, int32_t compact)
{
    if (!screen)
        return;
    screen->compact = compact != 0;
    if (screen->export_button)
        screen->export_button->visible = !screen->compact;
}

void profile_show_entry(ProfileScreen *screen)
{
    char text[SAVE_PLAYER_NAME_BYTES + 64];
    // A new profile shows the selected slot, a rename the loaded one, since renaming acts on the
    // loaded profile whatever row is selected. Typing "Ann" for slot 3 shows "New profile 3:
    // Ann_", the underscore standing as the cursor.
    if (screen->naming != PROFILE_NAMING_NONE)
        snprintf(text, sizeof text, "%s %d: %s_", screen->naming == PROFILE_NAMING_NEW ? "New profile" : "Rename",
                 screen->naming == PROFILE_NAMING_NEW ? screen->selected : save_current_slot(), screen->typed);
    else
        text[0] = 0;
    profile_set_text(screen->name_entry, text);
    for (int i = 0; i < SAVE_SLOT_COUNT; i++)
        if (screen->rows[i])
            screen->rows[i]->active = i + 1 == screen->selected;
    profile_set_text(screen->status, screen->message[0] ? screen->message : save_status_text());
}

void profile_refresh_name_entry(ProfileScreen *screen)
{
    if (!screen)
        return;
    /* each row reads its slot's file: only here, not on every key */
    for (int i = 0; i < SAVE_SLOT_COUNT; i++) {
        SaveSlotSummary summary;
        char row[SAVE_PLAYER_NAME_BYTES + 16];
        // The summary is read only when the code is 1 or more; otherwise the row shows as empty.
        if (save_slot_summary(i + 1, &summary) >= 1)
            snprintf(row, sizeof row, "%d: %s", i + 1, summary.name);
        else
            snprintf(row, sizeof row, "%d: (empty)", i + 1);
        profile_set_text(screen->rows[i] ? ui_find_child(screen->rows[i], "label") : nullptr, row);
    }
    profile_show_entry(screen);
}
