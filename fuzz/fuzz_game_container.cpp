/* fuzz_game_container.cpp: native container files from hostile bytes. A
 * file read as valid is its 32-byte header and exactly the payload handed
 * out, and that payload goes on to the profile check.
 *
 * The fuzzer cannot make CRCs that match, so a file whose header CRC field
 * is 0 gets both CRCs computed over its bytes before the read: those files
 * reach the checks behind the CRCs, and a header with right fields must
 * then read as valid (or as newer). */
#include "game/game.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "fuzz_temp_file.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    int filled = size >= SAVE_CONTAINER_HEADER && plat_read_u32le(data + 28) == 0;
    if (filled) {
        plat_write_u32le(&file[24], fixture_crc32(data + SAVE_CONTAINER_HEADER, size - SAVE_CONTAINER_HEADER));
        plat_write_u32le(&file[28], fixture_crc32(file.data(), 28));
    }
    std::string path = fuzz_temp_file("fuzz_game_container", file.data(), size);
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
    if (filled && memcmp(data, "OVX8SAVE", 8) == 0) {
        uint32_t version = plat_read_u32le(data + 8);
        uint64_t declared = plat_read_u64le(data + 16);
        int sound = version == 1 && plat_read_u32le(data + 12) == SAVE_CONTAINER_HEADER && declared >= 1 &&
                    declared <= SAVE_PAYLOAD_MAX && declared == size - SAVE_CONTAINER_HEADER;
        if ((version > 1 && code != -3) || (sound && code != 1))
            abort();
    }
    free(payload);
    return 0;
}
