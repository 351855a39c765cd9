/*
 * app_dialog_win32.cpp: the disc-image dialog on Windows, the system's
 * open-file dialog without an owner window. The current folder is left
 * alone, since the program resolves relative paths against it.
 */
#include "platform/app/config/app_config.h"

#include <windows.h>
#include <commdlg.h>

#include <stdlib.h>
#include <string.h>

/* wide characters of the file name buffer */
enum { DIALOG_FILE_UNITS = 32768 };

int app_choose_disc_image(char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    wchar_t *file = (wchar_t *)calloc(DIALOG_FILE_UNITS, sizeof(wchar_t));
    if (!file)
        return 0;
    OPENFILENAMEW dialog;
    memset(&dialog, 0, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = L"Korvane 7 disc image (*.iso)\0*.iso\0All files\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = DIALOG_FILE_UNITS;
    dialog.lpstrTitle = L"KIVO ENGINE - Select game disc";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    int chosen = 0;
    if (GetOpenFileNameW(&dialog)) {
        /* converted only when it fits, so a cancelled or failed choice
         * leaves the caller's buffer as it was */
        int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, file, -1, nullptr, 0, nullptr, nullptr);
        if (bytes > 1 && (size_t)bytes <= size)
            chosen = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, file, -1, buffer, (int)size, nullptr,
                                         nullptr) > 1;
    }
    free(file);
    return chosen;
}
