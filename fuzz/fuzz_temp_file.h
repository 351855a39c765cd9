/*
 * fuzz_temp_file.h: for readers that take a path, the input written to one
 * file per fuzzer process. The file lives in memory (memfd), reached
 * through /proc/self/fd, so no input costs a disk write and nothing is
 * left behind however the process ends (a crash, a timeout, a kill).
 * Without memfd it is a temporary file unlinked as soon as it is made.
 */
#ifndef KIVO_FUZZ_TEMP_FILE_H
#define KIVO_FUZZ_TEMP_FILE_H

#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

static int fuzz_temp_fd = -1;

/* The path of the file now holding data; `tag` names it. */
static std::string fuzz_temp_file(const char *tag, const uint8_t *data, size_t size)
{
    if (fuzz_temp_fd < 0)
        fuzz_temp_fd = memfd_create(tag, MFD_CLOEXEC);
    if (fuzz_temp_fd < 0) {
        const char *folder = getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/" + tag + "_XXXXXX";
        fuzz_temp_fd = mkstemp(&pattern[0]);
        if (fuzz_temp_fd >= 0)
            unlink(pattern.c_str());
    }
    if (fuzz_temp_fd >= 0 && ftruncate(fuzz_temp_fd, 0) == 0) {
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fuzz_temp_fd, data + done, size - done, (off_t)done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
    }
    return "/proc/self/fd/" + std::to_string(fuzz_temp_fd);
}

#endif
