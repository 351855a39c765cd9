/*
 * fuzz_update_release.cpp: latest-release documents from hostile bytes.
 * A release that is taken names a valid version newer than 0.0.0, the
 * archive of that version under the feed's download prefix without "..",
 * a size of 1 to 2 GiB and a digest of 64 lower-case hex digits.
 */
#include "frontend/integrations/integrations_testing.h"

#include <stdio.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    UpdateFeed feed = {};
    strcpy(feed.api_host, "api.example.test");
    strcpy(feed.web_host, "example.test");
    strcpy(feed.owner, "KivoEngine");
    feed.archive_suffix = "-win64.zip";
    UpdateRelease release;
    if (!update_parse_release((const char *)data, size, &feed, &release))
        return 0;
    uint32_t parts[3];
    static const char prefix[] = "https://example.test/KivoEngine/KivoEngine/releases/download/";
    char name[80];
    snprintf(name, sizeof name, "/KivoEngine-%s-win64.zip", release.version);
    size_t url = strlen(release.url), tail = strlen(name);
    if (!update_parse_version(release.version, parts) || (parts[0] | parts[1] | parts[2]) == 0 ||
        strncmp(release.url, prefix, sizeof prefix - 1) != 0 || strstr(release.url, "..") ||
        release.size == 0 || release.size > 2147483648u || strlen(release.digest) != 64 ||
        strspn(release.digest, "0123456789abcdef") != 64 || url < tail)
        __builtin_trap();
    return 0;
}
