/*
 * fuzz_update_list.cpp: kivo-update.list texts from hostile bytes. Every
 * path handed on is one the list accepts: relative, below the program
 * folder, without "..", ':', '\\' or control bytes, and not the list.
 */
#include "frontend/integrations/integrations_testing.h"

#include <string.h>

static void fuzz_take(void *user, const char *path)
{
    size_t n = strlen(path);
    if (!update_list_path_valid(path, n) || n == 0 || n > 400 || path[0] == '/' || strstr(path, "..") ||
        strpbrk(path, ":\\\n"))
        __builtin_trap();
    ++*(int *)user;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int seen = 0;
    int count = update_list_paths((const char *)data, size, fuzz_take, &seen);
    if (count != seen)
        __builtin_trap();
    return 0;
}
