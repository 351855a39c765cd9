/*
 * fuzz_update_version.cpp: version texts from hostile bytes. An accepted
 * version is exactly its three numbers written back, each at most
 * 1,000,000, and is never newer than itself.
 */
#include "frontend/integrations/integrations_testing.h"

#include <stdio.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char text[64];
    if (size >= sizeof text)
        return 0;
    memcpy(text, data, size);
    text[size] = 0;
    uint32_t parts[3];
    if (!update_parse_version(text, parts))
        return 0;
    char again[64];
    snprintf(again, sizeof again, "%u.%u.%u", parts[0], parts[1], parts[2]);
    if (strcmp(again, text) != 0 || parts[0] > 1000000 || parts[1] > 1000000 || parts[2] > 1000000 ||
        update_version_newer(parts, parts))
        __builtin_trap();
    return 0;
}
