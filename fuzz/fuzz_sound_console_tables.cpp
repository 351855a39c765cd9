/* fuzz_sound_console_tables.cpp: the console tables from a hostile game
 * image: the input as a CORE.VX8 file through the one unpacker and, raw,
 * as an unpacked image whose segment chain holds (or does not hold) the
 * pan and pitch tables. */
#include "audio/sound/sound.h"

#include "disc/data/disc_data.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t tables[SVOICE_TABLES_BYTES];
    sound_console_tables_find(data, size, tables);
    uint64_t unpacked = 0;
    uint8_t *image = core_unpack_image(data, size, &unpacked);
    if (image) {
        sound_console_tables_find(image, (size_t)unpacked, tables);
        free(image);
    }
    return 0;
}
