/*
 * profile_local.h: what the files of the Save Games screen share.
 */
#ifndef KIVO_GAME_PROFILE_LOCAL_H
#define KIVO_GAME_PROFILE_LOCAL_H

#include "game/profile/profile.h"

enum {
    PROFILE_NAMING_NONE = 0,
    PROFILE_NAMING_NEW = 1,
    PROFILE_NAMING_RENAME = 2,
    PROFILE_PATH_BYTES = 1100,
    PROFILE_MESSAGE_BYTES = 256,
};

/* The profile operations of the menu's profile I/O. */
enum {
    PROFILE_OP_NEW = 0,
    PROFILE_OP_RENAME = 1,
    PROFILE_OP_IMPORT = 2,
    PROFILE_OP_EXPORT = 3,
    PROFILE_OP_IMPORT_PACKAGE = 4,
};

struct ProfileScreen {
    MenuHost *host;
    int32_t page;        /* the "LoadRoot" page the panel is on */
    UiWidget *panel;
    UiWidget *rows[SAVE_SLOT_COUNT];
    UiWidget *name_entry, *status, *export_button;
    int selected;        /* 1..8 */
    int naming;          /* PROFILE_NAMING_* */
    char typed[SAVE_PLAYER_NAME_BYTES];
    int career;          /* a new career was asked for */
    int compact;
    char message[PROFILE_MESSAGE_BYTES]; /* shown instead of the save status when set */
};

/* The one screen of the process. */
extern ProfileScreen g_profile_screen;

/* The onActivate native of every button and row (user data: its name). */
int32_t profile_native_action(AdhocContext *vm, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
/* Starts naming: a new profile in the selected slot when it is empty,
 * else in the first empty one (none: the screen says so), or a rename. */
void profile_start_naming(ProfileScreen *screen, int mode);
/* Appends typed text (no control characters) up to 24 characters. */
void profile_type_text(ProfileScreen *screen, const char *text);
/* Redraws the name entry, the selected row and the status (the rows'
 * texts stay: they change only when a slot file does). */
void profile_show_entry(ProfileScreen *screen);
/* The preferred slot when it is empty, else the first empty one; 0 when
 * all are used. */
int profile_empty_slot(int preferred);

/* Asks for a file: to open (`save` 0, packages only when `package`) or to
 * write a package (`save` 1, extension "zip"). 0 when none was chosen. */
int profile_choose_file(ProfileScreen *screen, int save, int package, char *out, size_t size);

#endif
