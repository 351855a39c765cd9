/* fuzz_gpb2.cpp: gpb2 page packages from hostile bytes. */
#include "ui/data/ui_data.h"
#include "platform/host/host.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Looks entries up by names taken from the package's own records, so that hostile input gets past
// the name match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* read entries by the names the package itself gives */
    if (size < 16)
        return 0;
    volatile uint32_t sink = 0;
    uint32_t count = plat_read_u32le(data + 12);
    // The count is untrusted, so at most eight records are tried; record 2 needs bytes 48 to 63
    // inside the input.
    for (uint32_t i = 0; i < count && i < 8 && plat_range_ok(size, 16 + (uint64_t)i * 16, 16); i++) {
        uint64_t at = plat_read_u32le(data + 16 + (uint64_t)i * 16);
        // The lookups take a C string, so its terminator must lie within the input.
        if (at >= size || !memchr(data + at, 0, size - at))
            continue;
        const char *name = (const char *)data + at;
        uint64_t n = 0;
        uint8_t *b = ui_package_read(data, size, name, &n);
        // Reading the last byte exposes a length larger than the buffer.
        if (b)
            sink = sink + b[n ? n - 1 : 0];
        free(b);
        ui_package_find(data, size, name, &n);
    }
    ui_package_read(data, size, "a", NULL);
    return 0;
}
