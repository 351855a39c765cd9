/*
 * A console replay's keyframe put into a race of a guest image (any
 * bytes: its links, counts and contact chain are the image's own), and a
 * model image's palette variant patched in place.
 */
#include "fuzz/fuzz_guest_image.h"
#include "race/lifted/race_replay.h"
#include "race/race.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        std::vector<uint8_t> image(data + 1, data + size);
        race_select_mdls_variant(image.data(), image.size(), data[0] >> 1 & 7);
        return 0;
    }
    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    uint8_t key[REPLAY_KEYFRAME_BYTES] = {};
    memcpy(key, data + 1, size - 1 < sizeof key ? size - 1 : sizeof key);
    /* the bytes past the keyframe seed the race's own contact chain */
    const uint32_t race = 0x1CF8ED0u;
    guest_runtime()->base = image.base;
    if (size - 1 > sizeof key)
        guest_copy_in(race + 55928, data + 1 + sizeof key, size - 1 - sizeof key < 1264 ? size - 1 - sizeof key : 1264);
    replay_restore_car_state(race, data[0] >> 1 & 7, key);
    guest_runtime()->base = nullptr;
    fuzz_guest_image_reset(&image);
    return 0;
}
