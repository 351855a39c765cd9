/* fuzz_music_library.cpp: the custom music library file's reader over
 * hostile text; what it accepts is written out and read back the same. */
#include "audio/custom/custom_testing.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MusicLibraryState state, again;
    if (!music_library_parse((const char *)data, size, &state))
        return 0;
    size_t length = 0;
    char *text = music_library_format(&state, &length);
    if (!text)
        return 0;
    if (!music_library_parse(text, length, &again) || memcmp(&state, &again, sizeof state) != 0)
        abort();
    free(text);
    return 0;
}
