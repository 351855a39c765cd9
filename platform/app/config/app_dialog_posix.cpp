/*
 * app_dialog_posix.cpp: the disc-image dialog on POSIX hosts. There is no
 * system file dialog to call without a toolkit, so the answer is always
 * "nothing chosen"; the setup wizard and the studio then take a typed or
 * dropped path.
 */
#include "platform/app/config/app_config.h"

int app_choose_disc_image(char *buffer, size_t size)
{
    (void)buffer;
    (void)size;
    return 0;
}
