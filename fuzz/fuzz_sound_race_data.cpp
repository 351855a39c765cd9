/* fuzz_sound_race_data.cpp: the race's sound data from hostile input:
 * the first two bytes split it into an effect index and a bank, which
 * build the race effect table (the bank standing for both race banks);
 * the index is walked for a name taken from the bank's first bytes as
 * the menus' effect player walks it; the whole input is also read as the
 * level file. */
#include "audio/sound/sound.h"

#include "platform/host/host.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t split = plat_read_u16le(data);
    const uint8_t *index = data + 2;
    size_t index_size = size - 2 < split ? size - 2 : split;
    const uint8_t *bank = index + index_size;
    size_t bank_size = size - 2 - index_size;
    RaceEffectTable *table = sound_race_effects_build(index, index_size, bank, bank_size, bank, bank_size);
    if (table) {
        for (uint32_t i = 0; i < table->count; i++)
            sound_race_effects_find(table, table->tones[i].name);
        sound_race_effects_free(table);
    }
    char name[16] = {};
    memcpy(name, bank, bank_size < sizeof name - 1 ? bank_size : sizeof name - 1);
    SoundIndexEntry entry;
    sound_index_find(index, index_size, name, &entry);
    sound_index_find(index, index_size, "cursor", &entry);
    float music = 0, effect = 0;
    sound_race_levels_parse(data, size, &music, &effect);
    return 0;
}
