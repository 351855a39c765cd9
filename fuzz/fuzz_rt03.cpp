/* fuzz_rt03.cpp: RT03 text tables from hostile bytes, with every text
 * decoded as UTF-8. */
#include "ui/data/ui_data.h"
#include "platform/host/host.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TextTable t;
    if (!ui_text_table_open(&t, data, size))
        return 0;
    volatile uint32_t sink = 0;
    /* look up every key of every category by its own names */
    for (uint32_t c = 0; c < t.category_count; c++) {
        const uint8_t *cat = data + 16 + (uint64_t)c * 16;
        const char *name = (const char *)data + plat_read_u32le(cat);
        uint32_t entries = plat_read_u32le(cat + 4);
        uint64_t table = plat_read_u32le(cat + 8);
        for (uint32_t e = 0; e < entries && e < 64; e++) {
            const char *key = (const char *)data + plat_read_u32le(data + table + (uint64_t)e * 8);
            const char *text = ui_text_lookup(&t, name, key);
            while (text && font_utf8_next(&text))
                sink = sink + 1;
        }
    }
    ui_text_lookup(&t, "menu::top", "title");
    return 0;
}
