/*
 * The gzip member scan of the boot executable for the legal notice.
 */
#include "disc/boot/disc_boot.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint64_t out = 0;
    free(boot_notice_scan(data, size, &out));
    return 0;
}
