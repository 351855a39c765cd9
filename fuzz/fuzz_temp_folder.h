/*
 * fuzz_temp_folder.h: for readers of files that come in pairs or are
 * written back beside themselves: one temporary folder per fuzzer process,
 * removed with everything in it when the process exits. (A crash leaves
 * it, next to the crash input the fuzzer writes anyway.) It lies in
 * memory (/dev/shm) where the host has that: the writers under test flush
 * every file to the disk, which on a disk costs more than the rest of an
 * input.
 */
#ifndef KIVO_FUZZ_TEMP_FOLDER_H
#define KIVO_FUZZ_TEMP_FOLDER_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

static std::string fuzz_folder;

static void fuzz_folder_remove(void)
{
    std::error_code ec;
    std::filesystem::remove_all(fuzz_folder, ec);
}

/* The folder, with a trailing '/'; `tag` names it. Empty when it cannot be
 * made. */
static std::string fuzz_temp_folder(const char *tag)
{
    if (fuzz_folder.empty()) {
        const char *base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + tag + "_XXXXXX";
        if (mkdtemp(&pattern[0])) {
            fuzz_folder = pattern + "/";
            atexit(fuzz_folder_remove);
        }
    }
    return fuzz_folder;
}

/* Writes `data` to the folder's file `name`; returns its path. */
static std::string fuzz_folder_file(const std::string &folder, const char *name, const uint8_t *data, size_t size)
{
    std::string path = folder + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (f) {
        if (size)
            fwrite(data, 1, size, f);
        fclose(f);
    }
    return path;
}

#endif
