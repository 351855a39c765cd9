/* fuzz_music_riff.cpp: the RIFF chunk walker that finds the data of a
 * WAV file read as it is, over hostile files. */
#include "audio/custom/custom_testing.h"

#include "fuzz_music_file.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz_music_file(data, size, ".wav");
    HostFile *file = path.empty() ? nullptr : plat_file_open(path.c_str());
    if (!file)
        return 0;
    uint64_t offset = 0, length = 0;
    if (music_riff_find_pcm(file, &offset, &length) && (offset + length > size || length % 4 || length == 0))
        abort();
    plat_file_close(file);
    return 0;
}
