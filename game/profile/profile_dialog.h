/*
 * profile_dialog.h: the system's file dialog, one back end per host.
 */
#ifndef KIVO_GAME_PROFILE_DIALOG_H
#define KIVO_GAME_PROFILE_DIALOG_H

#include <stddef.h>

/* 1 with a UTF-8 path, 0 when the user chose none, -1 when the host has no
 * file dialog. `save` asks for a package to write (extension "zip");
 * otherwise a file to read, packages only when `package`. */
int profile_system_choose_file(int save, int package, char *out, size_t size);

#endif
