/* fuzz_svoice_reverb.cpp: the reverb preset search over a hostile module,
 * and a found preset run on an impulse in a small ring: its addresses and
 * delays, whatever they are, stay inside the ring. */
#include "audio/sound/sound.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (int preset = 0; preset <= 10; preset++) {
        ConsoleReverb reverb;
        memset(&reverb, 0, sizeof reverb);
        int found = svoice_reverb_find_preset(&reverb, data, size, preset);
        if (found && (preset < 1 || preset > 9))
            abort();
        if (!found || preset != 4)
            continue;
        static int16_t work[4096];
        memset(work, 0, sizeof work);
        reverb.work = work;
        reverb.size = size % 2 ? 4096 : 1000;
        reverb.out_left = reverb.out_right = 0x0FFF;
        int32_t send[256 * 2] = {20000, -20000}, mix[256 * 2] = {};
        svoice_reverb_process(&reverb, send, mix, 256);
        if (reverb.position >= reverb.size)
            abort();
    }
    return 0;
}
