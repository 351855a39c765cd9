/*
 * fuzz_temp_file.h: for readers that take a path, the input written to one
 * temporary file per fuzzer process (removed when it exits).
 */
#ifndef KIVO_FUZZ_TEMP_FILE_H
#define KIVO_FUZZ_TEMP_FILE_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

static std::string fuzz_temp_path;

static void fuzz_temp_remove(void)
{
    unlink(fuzz_temp_path.c_str());
}

/* The path of the file now holding data; `tag` names it. */
static std::string fuzz_temp_file(const char *tag, const uint8_t *data, size_t size)
{
    if (fuzz_temp_path.empty()) {
        std::string pattern = std::string("/tmp/") + tag + "_XXXXXX";
        int fd = mkstemp(&pattern[0]);
        if (fd >= 0)
            close(fd);
        fuzz_temp_path = pattern;
        atexit(fuzz_temp_remove);
    }
    FILE *f = fopen(fuzz_temp_path.c_str(), "wb");
    if (f) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    return fuzz_temp_path;
}

#endif
