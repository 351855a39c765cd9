/* fuzz_game_payload.cpp: save game tree payloads from hostile bytes. A
 * payload the reader takes must serialize to the very same bytes. */
#include "game/game.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SaveValue *value = save_parse_value(data, size);
    if (!value)
        return 0;
    uint8_t *bytes = nullptr;
    size_t length = 0;
    if (!save_serialize_value(value, &bytes, &length) || length != size || memcmp(bytes, data, size) != 0)
        abort();
    free(bytes);
    save_value_free(value);
    return 0;
}
