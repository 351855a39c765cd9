/* fuzz_game_container.cpp: native container files from hostile bytes. A
 * file read as valid is its 32-byte header and exactly the payload handed
 * out, and that payload goes on to the profile check. */
#include "game/game.h"
#include "fuzz_temp_file.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz_temp_file("fuzz_game_container", data, size);
    uint8_t *payload = nullptr;
    uint64_t length = 0;
    int code = save_read_container_or_backup(path.c_str(), &payload, &length, nullptr);
    if (code < -3 || code > 1)
        abort(); /* there is no ".bak" beside the input */
    if (code == 1) {
        if (length + SAVE_CONTAINER_HEADER != size || length > SAVE_PAYLOAD_MAX ||
            memcmp(payload, data + SAVE_CONTAINER_HEADER, (size_t)length) != 0)
            abort();
        char name[SAVE_PLAYER_NAME_BYTES];
        if (save_profile_name(payload, (size_t)length, name) && !save_check_player_name(name, nullptr))
            abort();
    } else if (payload || length) {
        abort();
    }
    free(payload);
    return 0;
}
