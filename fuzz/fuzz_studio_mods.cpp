/*
 * fuzz_studio_mods.cpp: the MODS page's mods.ini over a fixed list of
 * folder names, and its mod.txt line from hostile field values. Only a
 * name that the text holds is switched on, and the line always ends
 * within its buffer.
 */
#include "frontend/studio/studio_testing.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const names[] = {"alpha", "Alpha", "beta", "a b", "x"};
    static StudioModList list;
    memset(&list, 0, sizeof list);
    for (const char *name : names)
        snprintf(list.names[list.count++], sizeof list.names[0], "%s", name);
    studio_mods_apply_ini(&list, (const char *)data, size);
    for (int i = 0; i < list.count; i++)
        if (list.enabled[i] && !memmem(data, size, list.names[i], strlen(list.names[i])))
            __builtin_trap();
    /* six fields of the input, split at its zero bytes */
    char fields[6][160] = {};
    size_t at = 0;
    for (int f = 0; f < 6 && at <= size; f++) {
        const uint8_t *end = (const uint8_t *)memchr(data + at, 0, size - at);
        size_t n = end ? (size_t)(end - (data + at)) : size - at;
        memcpy(fields[f], data + at, n < sizeof fields[f] - 1 ? n : sizeof fields[f] - 1);
        at += n + 1;
    }
    fields[0][95] = 0;
    char line[200];
    memset(line, 'x', sizeof line);
    studio_mods_describe(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], line, sizeof line);
    if (!memchr(line, 0, sizeof line))
        __builtin_trap();
    return 0;
}
