/*
 * profile_dialog_posix.cpp: POSIX hosts have no system file dialog; only
 * the test path chooses files there.
 */
#include "game/profile/profile_dialog.h"

int profile_system_choose_file(int save, int package, char *out, size_t size)
{
    return -1;
}
