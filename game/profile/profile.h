/*
 * profile.h: the Save Games screen of the project "save" (the boot
 * project opened from the project table's index 7), and the game state's
 * registration with the menu host.
 *
 * The screen is a panel "SaveGames" appended to the boot project's last
 * "LoadRoot" page: rows "Slot1" to "Slot8" ("<slot>: <player>" or
 * "<slot>: (empty)"), the buttons "New", "Load", "Rename", "Import",
 * "Export", "ImportPackage" and "Back", and the texts "NameEntry" (the
 * name being typed) and "Status". One screen per process, living as long
 * as its host. Main thread only.
 */
#ifndef KIVO_GAME_PROFILE_PROFILE_H
#define KIVO_GAME_PROFILE_PROFILE_H

#include "game/game.h"
#include "menu/menu.h"

/* The keys the name entry takes, as the game's key codes (X keysyms),
 * which the main loop hands over. */
enum {
    PROFILE_KEY_BACKSPACE = 0xFF08,
    PROFILE_KEY_RETURN = 0xFF0D,
    PROFILE_KEY_ESCAPE = 0xFF1B,
    PROFILE_KEY_KP_ENTER = 0xFF8D,
};

/* Builds the screen on the host's boot project; null (with a "profile: "
 * line) when the project has no "LoadRoot" page. */
ProfileScreen *profile_build_screen(MenuHost *host);
/* The screen built on that host, or null. */
ProfileScreen *profile_screen_of(MenuHost *host);
/* A new career from the front menu: starts naming a new profile in the
 * selected empty slot (or the first empty one). */
void profile_begin(ProfileScreen *screen);
/* The welcome notice, then naming a new profile. */
void profile_show_welcome(ProfileScreen *screen);
/* Replaces the typed name, naming a new profile when nothing is named. */
void profile_set_name_text(ProfileScreen *screen, const char *text);
/* 1 hides "Export". */
void profile_set_compact_buttons(ProfileScreen *screen, int32_t compact);
/* Redraws the name entry, the rows and the status. */
void profile_refresh_name_entry(ProfileScreen *screen);
/* A key (its game key code, 0 for typed text alone) while the screen is
 * shown: 1 when the name entry used it (typed text, Backspace, Return,
 * keypad Enter, Escape while naming; also a printable key's press, whose
 * character comes as typed text of its own). */
int profile_name_entry_key(ProfileScreen *screen, int32_t key, const char *text);

/* Fills the menu host's game-state table (slot, tree bridge, status,
 * pad natives, writes and this screen); called by the process entry. */
void profile_register_menu_hooks(void);
/* Registers the game state's table with start-up, with this screen's page
 * and welcome for the first project; called by the process entry in place
 * of game_register_app_hooks. */
void profile_register_app_hooks(void);

#endif
