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

/* The end of an operation that did not complete at once, after waiting
 * `wait_ms`: its byte count, or -1 with the error when it failed or had
 * to be cancelled. The buffer is not touched again once this returns. */
static long presence_finish(PresencePipe *pipe, OVERLAPPED *overlapped, DWORD wait_ms, DWORD *error)
{
    DWORD done = 0;
    if (WaitForSingleObject(pipe->event, wait_ms) != WAIT_OBJECT_0)
        CancelIoEx(pipe->handle, overlapped);
    if (GetOverlappedResult(pipe->handle, overlapped, &done, TRUE))
        return (long)done;
    *error = GetLastError();
    /* a message pipe hands over a longer message in parts */
    return *error == ERROR_MORE_DATA ? (long)done : -1;
}

int presence_pipe_read(PresencePipe *pipe, uint8_t *buffer, size_t capacity)
{
    if (!pipe || capacity == 0)
        return 0;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = pipe->event;
    ResetEvent(pipe->event);
    DWORD got = 0, error = 0;
    long n;
    if (ReadFile(pipe->handle, buffer, (DWORD)capacity, &got, &overlapped))
        n = (long)got;
    else if ((error = GetLastError()) == ERROR_MORE_DATA)
        n = (long)got;
    else if (error == ERROR_IO_PENDING)
        n = presence_finish(pipe, &overlapped, 0, &error);
    else
        n = -1;
    if (n > 0)
        return (int)n;
    if (n == 0)
        return -1;
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? -1 : 0;
}

int presence_pipe_write(PresencePipe *pipe, const void *bytes, size_t length)
{
    if (!pipe)
        return 0;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = pipe->event;
    ResetEvent(pipe->event);
    DWORD done = 0, error = 0;
    long n;
    if (WriteFile(pipe->handle, bytes, (DWORD)length, &done, &overlapped))
        n = (long)done;
    else if (GetLastError() == ERROR_IO_PENDING)
        n = presence_finish(pipe, &overlapped, PRESENCE_WRITE_MS, &error);
    else
        n = -1;
    return n == (long)length;
}

void presence_pipe_close(PresencePipe *pipe)
{
    if (!pipe)
        return;
    CloseHandle(pipe->handle);
    CloseHandle(pipe->event);
    free(pipe);
}
