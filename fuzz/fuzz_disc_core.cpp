/*
 * CORE.VX8: the container unpack, and the input itself as an unpacked
 * image for the guest lookup and the six extractors.
 */
#include "disc/data/disc_data.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint64_t unpacked = 0;
    free(core_unpack_image(data, size, &unpacked));

    /* the image needs its magic to get anywhere; give it one */
    std::vector<uint8_t> image(data, data + size);
    if (image.size() < 300)
        image.resize(300);
    memcpy(image.data() + 256, "\xB3\x65\x62\x17", 4);
    core_find_guest_bytes(image.data(), image.size(), 0x6A5548, 256);
    CoreCalendar cal;
    CoreEventTables ev;
    CoreOilTable oil;
    CoreUsedPrices prices;
    CoreRaceTables race;
    static CoreNameTables names;
    core_extract_calendar(image.data(), image.size(), &cal);
    core_extract_event_tables(image.data(), image.size(), &ev);
    core_extract_oil_table(image.data(), image.size(), &oil);
    core_extract_used_prices(image.data(), image.size(), &prices);
    core_extract_race_tables(image.data(), image.size(), &race);
    core_extract_name_tables(image.data(), image.size(), &names);
    return 0;
}
