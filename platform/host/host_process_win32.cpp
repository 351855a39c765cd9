/*
 * host_process_win32.cpp: child processes on Windows (CreateProcessW).
 * The command line is made from the argument vector with the quoting the
 * C runtime's parser undoes, so every argument reaches the child as it
 * was given and none is read by a command interpreter; the environment
 * goes over as a private UTF-16 block.
 */
#include "platform/host/host_win32.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* The longest command line CreateProcessW takes, terminator included. */
enum { PROCESS_COMMAND_UNITS = 32768 };

struct HostProcess {
    HANDLE handle;
};

int plat_program_path(char *out, size_t size)
{
    if (!out || size < 2)
        return 0;
    out[0] = 0;
    wchar_t wide[PROCESS_COMMAND_UNITS];
    DWORD units = GetModuleFileNameW(nullptr, wide, PROCESS_COMMAND_UNITS);
    if (units == 0 || units >= PROCESS_COMMAND_UNITS)
        return 0;
    if (plat_utf16_to_utf8((const uint16_t *)wide, out, size) < 0) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

char *plat_environment_block(void)
{
    wchar_t *wide = GetEnvironmentStringsW();
    if (!wide)
        return nullptr;
    /* three bytes of UTF-8 at most for each UTF-16 unit */
    size_t total = 1;
    for (const wchar_t *at = wide; *at; at += wcslen(at) + 1)
        total += 3 * wcslen(at) + 1;
    char *block = (char *)malloc(total);
    if (block) {
        char *out = block;
        for (const wchar_t *at = wide; *at; at += wcslen(at) + 1) {
            /* a variable without a UTF-8 form is left out */
            int bytes = plat_utf16_to_utf8((const uint16_t *)at, out, (size_t)(block + total - out));
            if (bytes > 0)
                out += bytes + 1;
        }
        *out = 0;
    }
    FreeEnvironmentStringsW(wide);
    return block;
}

/* Appends one unit; 0 when the line is full. */
static int process_put(wchar_t *line, size_t *at, wchar_t unit)
{
    if (*at + 1 >= PROCESS_COMMAND_UNITS)
        return 0;
    line[(*at)++] = unit;
    return 1;
}

/* One argument in quotes: backslashes are literal except before a quote,
 * where they are doubled, and the quote itself is escaped. */
static int process_put_argument(wchar_t *line, size_t *at, const wchar_t *argument)
{
    if (!process_put(line, at, L'"'))
        return 0;
    for (const wchar_t *p = argument;; p++) {
        size_t backslashes = 0;
        while (*p == L'\\') {
            backslashes++;
            p++;
        }
        size_t copies = (*p == 0 || *p == L'"') ? backslashes * 2 : backslashes;
        for (size_t i = 0; i < copies; i++)
            if (!process_put(line, at, L'\\'))
                return 0;
        if (*p == 0)
            break;
        if (*p == L'"' && !process_put(line, at, L'\\'))
            return 0;
        if (!process_put(line, at, *p))
            return 0;
    }
    return process_put(line, at, L'"');
}

static wchar_t *process_wide(const char *text)
{
    int units = plat_utf8_to_utf16(text, nullptr, SIZE_MAX);
    if (units < 0)
        return nullptr;
    wchar_t *wide = (wchar_t *)malloc(((size_t)units + 1) * sizeof(wchar_t));
    if (wide && plat_utf8_to_utf16(text, (uint16_t *)wide, (size_t)units + 1) < 0) {
        free(wide);
        return nullptr;
    }
    return wide;
}

static wchar_t *process_command_line(const char *const *argv)
{
    wchar_t *line = (wchar_t *)malloc(PROCESS_COMMAND_UNITS * sizeof(wchar_t));
    if (!line)
        return nullptr;
    size_t at = 0;
    for (int i = 0; argv[i]; i++) {
        wchar_t *argument = process_wide(argv[i]);
        int ok = argument && (i == 0 || process_put(line, &at, L' ')) && process_put_argument(line, &at, argument);
        free(argument);
        if (!ok) {
            free(line);
            return nullptr;
        }
    }
    line[at] = 0;
    return line;
}

/* The UTF-8 block as the UTF-16 block CreateProcessW takes. */
static wchar_t *process_environment(const char *block)
{
    size_t units = 1;
    for (const char *at = block; *at; at += strlen(at) + 1) {
        int n = plat_utf8_to_utf16(at, nullptr, SIZE_MAX);
        if (n < 0)
            return nullptr;
        units += (size_t)n + 1;
    }
    wchar_t *wide = (wchar_t *)malloc(units * sizeof(wchar_t));
    if (!wide)
        return nullptr;
    wchar_t *out = wide;
    for (const char *at = block; *at; at += strlen(at) + 1) {
        int n = plat_utf8_to_utf16(at, (uint16_t *)out, (size_t)(wide + units - out));
        out += n + 1;
    }
    *out = 0;
    return wide;
}

HostProcess *plat_process_start(const char *const *argv, const char *environment, int flags)
{
    if (!argv || !argv[0] || !argv[0][0])
        return nullptr;
    wchar_t *program = plat_wide_path(argv[0], nullptr);
    wchar_t *line = process_command_line(argv);
    wchar_t *block = environment ? process_environment(environment) : nullptr;
    HostProcess *process = (HostProcess *)calloc(1, sizeof *process);
    int ready = program && line && (block || !environment) && process;
    DWORD creation = CREATE_UNICODE_ENVIRONMENT;
    /* a hidden child gets no console at all, as on POSIX it gets no
     * terminal: a console without a window would be a console host
     * process of its own, which can outlive the child and hold the
     * output this program was given */
    if (flags & PLAT_PROCESS_HIDDEN)
        creation |= DETACHED_PROCESS;
    if (flags & PLAT_PROCESS_BELOW_NORMAL)
        creation |= BELOW_NORMAL_PRIORITY_CLASS;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (ready && CreateProcessW(program, line, nullptr, nullptr, FALSE, creation, block, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process->handle = info.hProcess;
    } else {
        free(process);
        process = nullptr;
    }
    free(program);
    free(line);
    free(block);
    return process;
}

int plat_process_wait(HostProcess *process, uint32_t milliseconds, int *exit_code)
{
    if (!process)
        return -1;
    DWORD waited = WaitForSingleObject(process->handle, milliseconds);
    if (waited == WAIT_TIMEOUT)
        return 0;
    if (waited != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    if (exit_code)
        *exit_code = GetExitCodeProcess(process->handle, &code) ? (int)code : -1;
    return 1;
}

int plat_process_kill(HostProcess *process)
{
    if (!process)
        return 0;
    if (TerminateProcess(process->handle, 1))
        return 1;
    /* one that has ended already cannot be terminated */
    return WaitForSingleObject(process->handle, 0) == WAIT_OBJECT_0;
}

void plat_process_close(HostProcess *process)
{
    if (!process)
        return;
    CloseHandle(process->handle);
    free(process);
}
