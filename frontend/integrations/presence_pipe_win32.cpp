/*
 * presence_pipe_win32.cpp: the Discord client's named pipe with
 * overlapped I/O. A read that is still pending when polled is cancelled
 * (and what it may have read in the meantime kept); a write gets a
 * millisecond, then it is cancelled and counts as failed.
 */
#include "frontend/integrations/integrations_local.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

enum { PRESENCE_PIPES = 10, PRESENCE_WRITE_MS = 1 };

struct PresencePipe {
    HANDLE handle;
    HANDLE event;
};

uint64_t presence_system_ms(void)
{
    return GetTickCount64();
}

uint32_t presence_process_id(void)
{
    return GetCurrentProcessId();
}

PresencePipe *presence_pipe_open(char *name, size_t size)
{
    for (int i = 0; i < PRESENCE_PIPES; i++) {
        char path[128];
        snprintf(path, sizeof path, "\\\\?\\pipe\\%.64s%d", presence_pipe_prefix, i);
        HANDLE handle =
            CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            continue;
        PresencePipe *pipe = (PresencePipe *)malloc(sizeof *pipe);
        HANDLE event = pipe ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
        if (!event) {
            free(pipe);
            CloseHandle(handle);
            return nullptr;
        }
        pipe->handle = handle;
        pipe->event = event;
        snprintf(name, size, "%s", path);
        return pipe;
    }
    return nullptr;
}

/* One overlapped read or write, waited for at most `wait_ms`: its byte
 * count, or -1 with the error when it failed or had to be cancelled. The
 * buffer is not touched again once this returns. */
static long presence_transfer(PresencePipe *pipe, int write, void *bytes, size_t length, DWORD wait_ms, DWORD *error)
{
    OVERLAPPED overlapped = {};
    overlapped.hEvent = pipe->event;
    ResetEvent(pipe->event);
    DWORD done = 0;
    BOOL ok = write ? WriteFile(pipe->handle, bytes, (DWORD)length, &done, &overlapped)
                    : ReadFile(pipe->handle, bytes, (DWORD)length, &done, &overlapped);
    *error = ok ? 0 : GetLastError();
    if (*error == ERROR_IO_PENDING) {
        if (WaitForSingleObject(pipe->event, wait_ms) != WAIT_OBJECT_0)
            CancelIoEx(pipe->handle, &overlapped);
        ok = GetOverlappedResult(pipe->handle, &overlapped, &done, TRUE);
        *error = ok ? 0 : GetLastError();
    }
    /* a message pipe hands over a longer message in parts */
    return ok || *error == ERROR_MORE_DATA ? (long)done : -1;
}

int presence_pipe_read(PresencePipe *pipe, uint8_t *buffer, size_t capacity)
{
    if (!pipe || capacity == 0)
        return 0;
    DWORD error = 0;
    long n = presence_transfer(pipe, 0, buffer, capacity, 0, &error);
    if (n > 0)
        return (int)n;
    if (n == 0)
        return -1;
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? -1 : 0;
}

int presence_pipe_write(PresencePipe *pipe, const void *bytes, size_t length)
{
    DWORD error = 0;
    return pipe && presence_transfer(pipe, 1, (void *)bytes, length, PRESENCE_WRITE_MS, &error) == (long)length;
}

void presence_pipe_close(PresencePipe *pipe)
{
    if (!pipe)
        return;
    CloseHandle(pipe->handle);
    CloseHandle(pipe->event);
    free(pipe);
}
