/*
 * app_dialog.cpp: the disc image chosen through the host's file dialog.
 */
#include "platform/app/config/app_config.h"

int app_choose_disc_image(char *buffer, size_t size)
{
    AppFileDialog dialog = {};
    dialog.title = "KIVO ENGINE - Select game disc";
    dialog.filter_name = "Korvane 7 disc image (*.iso)";
    dialog.pattern = "*.iso";
    return app_choose_file(&dialog, buffer, size) == 1;
}
