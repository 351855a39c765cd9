/*
 * launcher_process_win32.cpp: the launcher's two child processes on
 * Windows: a new copy of the program with the process's own command line
 * (CreateProcessW), and the file explorer on a folder (ShellExecuteW with
 * the folder as the only argument; no command interpreter is involved).
 */
#include "frontend/launcher/launcher_local.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <stdlib.h>
#include <wchar.h>

enum { LAUNCHER_COMMAND_UNITS = 2048 };

void launcher_keep_arguments(int argc, char **argv)
{
    /* the command line is the process's own */
    (void)argc;
    (void)argv;
}

int launcher_restart_self(void)
{
    const wchar_t *line = GetCommandLineW();
    if (!line || wcslen(line) >= LAUNCHER_COMMAND_UNITS)
        return 0;
    /* CreateProcessW may write into the command line it is given */
    wchar_t command[LAUNCHER_COMMAND_UNITS];
    wcscpy(command, line);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 1;
}

int launcher_open_folder(const char *path)
{
    if (!path || !path[0])
        return 0;
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units <= 0 || units > 32768)
        return 0;
    wchar_t *wide = (wchar_t *)malloc((size_t)units * sizeof(wchar_t));
    if (!wide)
        return 0;
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, units);
    HINSTANCE result = ShellExecuteW(nullptr, L"explore", wide, nullptr, nullptr, SW_SHOWNORMAL);
    free(wide);
    return (INT_PTR)result > 32;
}

int launcher_set_environment(const char *name, const char *value)
{
    return name && value && _putenv_s(name, value) == 0;
}
