/*
 * profile_dialog_win32.cpp: the common Open and Save As dialogs of
 * Windows, in their wide forms so that any path the user picks comes back
 * whole as UTF-8.
 */
#include "game/profile/profile_dialog.h"

#include <windows.h>
#include <commdlg.h>

// Fills one zeroed OPENFILENAMEW for either a save or an open dialog, waits for the user, and
// converts the wide path that comes back to UTF-8 in the caller's buffer.
enum { PROFILE_DIALOG_UNITS = 1100 };

int profile_system_choose_file(int save, int package, char *out, size_t size)
{
    wchar_t file[PROFILE_DIALOG_UNITS] = L"";
    OPENFILENAMEW dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFile = file;
    dialog.nMaxFile = PROFILE_DIALOG_UNITS;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    BOOL chosen;
    if (save) {
        // A filter is pairs of label and pattern, each ended by a null; the literal's own
        // terminator adds the second null that ends the list.
        dialog.lpstrFilter = L"Player packages (*.zip)\0*.zip\0";
        dialog.lpstrDefExt = L"zip";
        dialog.lpstrTitle = L"Export Player Package";
        dialog.Flags |= OFN_OVERWRITEPROMPT;
        chosen = GetSaveFileNameW(&dialog);
    } else {
        dialog.lpstrFilter = package ? L"Player packages (*.zip)\0*.zip\0"
                                     : L"Profiles and console saves (*.*)\0*.*\0Kivo Engine profiles (*.ovx8)\0*.ovx8\0";
        dialog.lpstrTitle = package ? L"Import Player Package" : L"Import Save";
        dialog.Flags |= OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameW(&dialog);
    }
    if (!chosen)
        return 0;
    // The length -1 converts the terminating null too. n is 0 when the path has an unpaired
    // surrogate or needs more than size bytes, and the caller then sees the same 0 as for a
    // cancelled dialog.
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, file, -1, out, (int)size, nullptr, nullptr);
    return n > 0 ? 1 : 0;
}
