/*
 * app_dialog_win32.cpp: file dialogs on Windows, the system's open and
 * save dialogs owned by the program's window. The current folder is left
 * alone, since the program resolves relative paths against it.
 */
#include "platform/app/config/app_config.h"

#include <windows.h>
#include <commdlg.h>

#include <stdlib.h>
#include <string.h>

/* wide characters of the file name buffer */
enum { DIALOG_FILE_UNITS = 32768 };

static HWND app_dialog_owner;

void app_set_dialog_owner(void *native_window)
{
    app_dialog_owner = (HWND)native_window;
}

/* A UTF-8 text as a new wide text (freed by the caller); null for null
 * or malformed text. */
static wchar_t *app_wide(const char *text)
{
    if (!text)
        return nullptr;
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    wchar_t *wide = units > 0 ? (wchar_t *)calloc((size_t)units, sizeof(wchar_t)) : nullptr;
    if (wide && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, units) != units) {
        free(wide);
        wide = nullptr;
    }
    return wide;
}

int app_choose_file(const AppFileDialog *d, char *out, size_t size)
{
    if (!d || !out || size == 0)
        return 0;
    wchar_t *file = (wchar_t *)calloc(DIALOG_FILE_UNITS, sizeof(wchar_t));
    wchar_t *title = app_wide(d->title), *name = app_wide(d->filter_name), *pattern = app_wide(d->pattern);
    wchar_t *extension = app_wide(d->default_extension);
    wchar_t *folder = d->folder && d->folder[0] ? app_wide(d->folder) : nullptr;
    wchar_t *initial = d->file_name && d->file_name[0] ? app_wide(d->file_name) : nullptr;
    /* the filter: name, pattern, each with its terminator, and one more */
    size_t name_units = name ? wcslen(name) : 0, pattern_units = pattern ? wcslen(pattern) : 0;
    wchar_t *filter = (wchar_t *)calloc(name_units + pattern_units + 3, sizeof(wchar_t));
    int chosen = 0;
    if (file && filter && (!initial || wcslen(initial) < DIALOG_FILE_UNITS)) {
        if (name)
            memcpy(filter, name, name_units * sizeof(wchar_t));
        if (pattern)
            memcpy(filter + name_units + 1, pattern, pattern_units * sizeof(wchar_t));
        if (initial)
            wcscpy(file, initial);
        OPENFILENAMEW dialog;
        memset(&dialog, 0, sizeof dialog);
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = app_dialog_owner;
        dialog.lpstrFilter = filter;
        dialog.lpstrFile = file;
        dialog.nMaxFile = DIALOG_FILE_UNITS;
        dialog.lpstrTitle = title;
        dialog.lpstrInitialDir = folder;
        dialog.lpstrDefExt = extension;
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (d->save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
        if (d->save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)) {
            /* converted only when it fits, so a cancelled or failed choice
             * leaves the caller's buffer as it was */
            int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, file, -1, nullptr, 0, nullptr, nullptr);
            if (bytes > 1 && (size_t)bytes <= size)
                chosen = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, file, -1, out, (int)size, nullptr,
                                             nullptr) > 1;
        }
    }
    free(file);
    free(title);
    free(name);
    free(pattern);
    free(extension);
    free(folder);
    free(initial);
    free(filter);
    return chosen;
}
