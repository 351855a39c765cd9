/*
 * host_arguments.cpp: the process arguments as UTF-8 on both hosts.
 */
#include "platform/host/host_local.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#include <stdlib.h>
#include <wchar.h>

void plat_utf8_arguments(int *argc, char ***argv)
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return;
    /* the vector and its texts live as long as the process */
    char **utf8 = (char **)calloc(size_t(count) + 1, sizeof(char *));
    int made = utf8 != nullptr;
    for (int i = 0; made && i < count; i++) {
        /* a UTF-16 unit is at most three bytes of UTF-8 */
        size_t capacity = wcslen(wide[i]) * 3 + 1;
        utf8[i] = (char *)malloc(capacity);
        made = utf8[i] && plat_utf16_to_utf8((const uint16_t *)wide[i], utf8[i], capacity) >= 0;
    }
    LocalFree(wide);
    if (!made) {
        /* an argument that is no text (a lone surrogate) keeps the C
         * runtime's vector */
        for (int i = 0; utf8 && i < count; i++)
            free(utf8[i]);
        free(utf8);
        return;
    }
    *argc = count;
    *argv = utf8;
}
#else
void plat_utf8_arguments(int *, char ***) {}
#endif
