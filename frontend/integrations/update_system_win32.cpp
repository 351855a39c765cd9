/*
 * update_system_win32.cpp: what the self-update needs of Windows: the
 * program's own file (GetModuleFileNameW), a thread nobody waits for
 * (CreateThread, its handle closed at once), SHA-256 through CNG, and the
 * file steps of an install. A running program cannot be replaced in
 * place, so a replaced file is moved to its ".kivo-old" name before the
 * new one moves in.
 */
#include "frontend/integrations/integrations_local.h"

#include "platform/host/host.h"

#include <windows.h>
#include <bcrypt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char update_separator = '\\';

enum { UPDATE_MODULE_UNITS = 260 };

int update_program_path(char *path, size_t size)
{
    wchar_t wide[UPDATE_MODULE_UNITS];
    DWORD units = GetModuleFileNameW(nullptr, wide, UPDATE_MODULE_UNITS);
    if (units == 0 || units >= UPDATE_MODULE_UNITS)
        return 0;
    int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, (int)units, path, (int)size - 1, nullptr, nullptr);
    if (bytes <= 0)
        return 0;
    path[bytes] = 0;
    return 1;
}

static DWORD WINAPI update_thread_main(LPVOID fn)
{
    void (*run)(void);
    memcpy(&run, &fn, sizeof run);
    run();
    return 0;
}

int update_start_thread(void (*fn)(void))
{
    void *argument;
    memcpy(&argument, &fn, sizeof argument);
    HANDLE thread = CreateThread(nullptr, 0, update_thread_main, argument, 0, nullptr);
    if (!thread)
        return 0;
    CloseHandle(thread);
    return 1;
}

int update_sha256(const uint8_t *bytes, size_t length, uint8_t out[32])
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return 0;
    int ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    /* BCryptHashData takes at most 4 GiB a call */
    for (size_t at = 0; ok && at < length;) {
        ULONG piece = length - at > 0x40000000u ? 0x40000000u : (ULONG)(length - at);
        ok = BCRYPT_SUCCESS(BCryptHashData(hash, (PUCHAR)(bytes + at), piece, 0));
        at += piece;
    }
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, out, 32, 0));
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok;
}

int update_keep_old(const char *target, const char *old)
{
    return plat_rename_file(target, old) ? 1 : 0;
}

int update_move_in(const char *staged, const char *target, const char *)
{
    return plat_rename_file(staged, target);
}

int update_sync_file(const char *path)
{
    int units = plat_utf16_units(path);
    if (units < 0)
        return 0;
    wchar_t *wide = (wchar_t *)malloc(((size_t)units + 1) * sizeof(wchar_t));
    if (!wide)
        return 0;
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, units + 1);
    HANDLE file = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    free(wide);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    int ok = FlushFileBuffers(file) != 0;
    return CloseHandle(file) && ok;
}

int update_set_new_mode(const char *, uint32_t)
{
    return 1;
}
