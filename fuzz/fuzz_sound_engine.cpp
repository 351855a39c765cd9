/* fuzz_sound_engine.cpp: a hostile engine layer file through the parser
 * (both sets), then the per-tick layer choice of set 0 over speeds and
 * volumes taken from the input's last bytes, a few ticks with and without
 * sounding voices. */
#include "audio/sound/sound.h"

#include "platform/host/host.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sound_engine_layers_free(sound_engine_layers_parse(data, size, 1));
    EngineLayerSet *set = sound_engine_layers_parse(data, size, 0);
    if (!set)
        return 0;
    static std::vector<int16_t> curve = [] {
        std::vector<int16_t> c(ENGINE_CURVE_VALUES);
        for (int i = 0; i < ENGINE_CURVE_VALUES; i++)
            c[i] = (int16_t)(i * 8 - 0x4000);
        return c;
    }();
    EngineLayerPair pair;
    sound_engine_pair_reset(&pair);
    const uint8_t *tail = size >= 16 ? data + size - 16 : data;
    for (int tick = 0; tick < 8; tick++) {
        uint32_t speed = plat_read_u16le(tail + 2 * tick) * (uint32_t)(tick + 1);
        int sounding[2] = {tick & 1, (tick >> 1) & 1};
        int32_t left = (int32_t)plat_read_u16le(tail + (tick & 7) * 2) - 0x8000;
        sound_engine_layers_choose(set, &pair, speed, left, -left, curve.data(), sounding);
    }
    sound_engine_layers_free(set);
    return 0;
}
