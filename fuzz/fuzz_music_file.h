/* fuzz_music_file.h: what the two music file targets share: the input
 * written to a temporary file of this process, since the readers take
 * files. */
#ifndef KIVO_FUZZ_MUSIC_FILE_H
#define KIVO_FUZZ_MUSIC_FILE_H

#include <stdint.h>
#include <stdio.h>
#include <string>
#include <unistd.h>

/* The file's path, or "" when it could not be written. */
inline std::string fuzz_music_file(const uint8_t *data, size_t size, const char *suffix)
{
    static std::string path;
    if (path.empty()) {
        const char *folder = getenv("TMPDIR");
        path = std::string(folder && folder[0] ? folder : "/tmp") + "/fuzz-music-" + std::to_string(getpid());
    }
    std::string file = path + suffix;
    FILE *f = fopen(file.c_str(), "wb");
    if (!f)
        return "";
    int ok = fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    return ok ? file : "";
}

#endif
