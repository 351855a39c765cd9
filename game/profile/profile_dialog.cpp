/*
 * profile_dialog.cpp: the file the screen's Import, ImportPackage and
 * Export act on. A test run with a hidden window names it in
 * KIVO_TEST_PROFILE_PATH instead of answering a dialog; otherwise the
 * system's file dialog asks (profile_dialog_<os>.cpp).
 */
#include "game/profile/profile_local.h"
#include "game/profile/profile_dialog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int profile_choose_file(ProfileScreen *screen, int save, int package, char *out, size_t size)
{
    const char *path = getenv("KIVO_TEST_PROFILE_PATH");
    const char *hidden = getenv("KIVO_WINDOW_HIDDEN");
    if (path && path[0] && hidden && strcmp(hidden, "1") == 0) {
        int n = snprintf(out, size, "%s", path);
        return n > 0 && (size_t)n < size;
    }
    int chosen = profile_system_choose_file(save, package, out, size);
    if (chosen < 0)
        snprintf(screen->message, sizeof screen->message, "No file dialog is available here.");
    return chosen > 0;
}
