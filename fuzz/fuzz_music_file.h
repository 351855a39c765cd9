/* fuzz_music_file.h: what the two music file targets share: the input
 * written to a file of this process's temporary folder, since the readers
 * take regular files by path (and libav's probe weighs the name's
 * extension). The folder lies in memory where the host has that: on a
 * disk, rewriting the file flushed it at every input, which cost more
 * than the decoding. */
#ifndef KIVO_FUZZ_MUSIC_FILE_H
#define KIVO_FUZZ_MUSIC_FILE_H

#include "fuzz/fuzz_temp_folder.h"

#include <stdint.h>
#include <stdio.h>
#include <string>

/* The file's path, or "" when it could not be written. */
inline std::string fuzz_music_file(const uint8_t *data, size_t size, const char *suffix)
{
    std::string folder = fuzz_temp_folder("fuzz_music");
    if (folder.empty())
        return "";
    std::string file = folder + "track" + suffix;
    FILE *f = fopen(file.c_str(), "wb");
    if (!f)
        return "";
    int ok = fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    return ok ? file : "";
}

#endif
