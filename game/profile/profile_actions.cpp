/*
 * profile_actions.cpp: what the Save Games screen's buttons, rows and
 * name entry do.
 *
 * Profile operations are the menu's profile I/O: new (0), rename (1),
 * import of a save file (2), package export (3) and package import (4),
 * and loading a slot. The menu host's profile I/O (which runs each file
 * operation on its "profile I/O" thread while frames go on) is not there
 * yet, so the screen calls the save layer itself, as that I/O does when a
 * host has no hooks; the package operations, which the menu answers with
 * 0 there, call the package layer directly so that the buttons work.
 */
#include "game/package/package.h"
#include "game/profile/profile_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int profile_io(ProfileScreen *s, int operation, int slot, const char *text)
{
    char status[PACKAGE_STATUS_SIZE];
    switch (operation) {
    case PROFILE_OP_NEW:
        return save_new_profile(slot, text, nullptr, nullptr);
    case PROFILE_OP_RENAME:
        return save_rename_profile(text, nullptr, nullptr);
    case PROFILE_OP_IMPORT:
        return save_import_to_slot(slot, text, nullptr, nullptr);
    case PROFILE_OP_EXPORT:
        return package_export_player(slot, text, nullptr, nullptr, status);
    case PROFILE_OP_IMPORT_PACKAGE:
        return package_import_player(slot, text, nullptr, nullptr, nullptr, status);
    default:
        return 0;
    }
}

/* A profile that is now the loaded one takes a new career into its game. */
static void profile_enter_career(ProfileScreen *s)
{
    if (s->career)
        menu_request_route(s->host, "vxmode");
}

static void profile_load(ProfileScreen *s)
{
    if (save_load_slot(s->selected))
        profile_enter_career(s);
}

/* Import, ImportPackage and Export take a file for the selected slot. */
static void profile_file_action(ProfileScreen *s, int operation)
{
    if (operation != PROFILE_OP_EXPORT && !save_slot_empty(s->selected)) {
        snprintf(s->message, sizeof s->message, "Choose an empty save slot.");
        return;
    }
    char path[PROFILE_PATH_BYTES];
    if (!profile_choose_file(s, operation == PROFILE_OP_EXPORT, operation == PROFILE_OP_IMPORT_PACKAGE, path,
                             sizeof path))
        return;
    if (operation == PROFILE_OP_IMPORT && !save_file_is_container(path)) {
        /* a console source also brings its photos, films and replays */
        ImportCounts counts;
        import_console_media(nullptr, path, &counts);
    }
    profile_io(s, operation, s->selected, path);
}

int32_t profile_native_action(AdhocContext *vm, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    ProfileScreen *s = &g_profile_screen;
    const char *name = (const char *)data;
    /* a handled activation stops the bubbling to the parents */
    adhoc_make_int(out, 1);
    if (!s->host || !name)
        return 0;
    s->message[0] = 0;
    if (strncmp(name, "Slot", 4) == 0 && name[4] >= '1' && name[4] <= '8' && !name[5]) {
        s->selected = name[4] - '0';
        profile_show_entry(s);
        return 0;
    }
    if (strcmp(name, "New") == 0)
        profile_start_naming(s, PROFILE_NAMING_NEW);
    else if (strcmp(name, "Load") == 0)
        profile_load(s);
    else if (strcmp(name, "Rename") == 0)
        profile_start_naming(s, PROFILE_NAMING_RENAME);
    else if (strcmp(name, "Import") == 0)
        profile_file_action(s, PROFILE_OP_IMPORT);
    else if (strcmp(name, "ImportPackage") == 0)
        profile_file_action(s, PROFILE_OP_IMPORT_PACKAGE);
    else if (strcmp(name, "Export") == 0)
        profile_file_action(s, PROFILE_OP_EXPORT);
    else if (strcmp(name, "Back") == 0)
        menu_request_route(s->host, "arcade");
    profile_refresh_name_entry(s);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Name entry                                                           */

static void profile_confirm_name(ProfileScreen *s)
{
    int operation = s->naming == PROFILE_NAMING_NEW ? PROFILE_OP_NEW : PROFILE_OP_RENAME;
    if (!profile_io(s, operation, s->selected, s->typed))
        return;
    s->naming = PROFILE_NAMING_NONE;
    s->typed[0] = 0;
    if (operation == PROFILE_OP_NEW)
        profile_enter_career(s);
}

int profile_name_entry_key(ProfileScreen *screen, int32_t key, const char *text)
{
    if (!screen || screen->naming == PROFILE_NAMING_NONE)
        return 0;
    screen->message[0] = 0;
    int confirmed = 0;
    switch (key) {
    case PROFILE_KEY_BACKSPACE: {
        size_t n = strlen(screen->typed);
        while (n > 0 && ((unsigned char)screen->typed[n - 1] & 0xC0) == 0x80)
            n--;
        screen->typed[n > 0 ? n - 1 : 0] = 0;
        break;
    }
    case PROFILE_KEY_RETURN:
    case PROFILE_KEY_KP_ENTER:
        profile_confirm_name(screen);
        confirmed = 1;
        break;
    case PROFILE_KEY_ESCAPE:
        screen->naming = PROFILE_NAMING_NONE;
        screen->typed[0] = 0;
        break;
    default:
        if (text && text[0])
            profile_type_text(screen, text);
        else if (key >= 0x20 && key <= 0xFF)
            return 1; /* its character comes as typed text */
        else
            return 0;
        break;
    }
    /* only a confirmed name changes what the slots hold */
    if (confirmed)
        profile_refresh_name_entry(screen);
    else
        profile_show_entry(screen);
    return 1;
}
