/*
 * The race session's game-image loader: CORE.VX8's container and its
 * records placed into a guest image.
 */
#include "fuzz/fuzz_guest_image.h"
#include "race/lifted/race_session_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzGuestImage image = fuzz_guest_image_create(nullptr);
    char msg[128];
    race_session_place_core(image.base, data, size, msg, sizeof msg);
    fuzz_guest_image_reset(&image);
    return 0;
}
