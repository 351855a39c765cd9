/*
 * ISO walk: root-file lookup on both layers and path reads over a hostile
 * image, written to one temporary file per run.
 */
#include "disc/disc.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

static std::string g_temp;

static void remove_temp(void)
{
    unlink(g_temp.c_str());
}

static std::string temp_image(const uint8_t *data, size_t size)
{
    std::string &path = g_temp;
    if (path.empty()) {
        char name[] = "/tmp/fuzz_disc_iso_XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
        atexit(remove_temp);
    }
    FILE *f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = temp_image(data, size);
    HostFile *file = plat_file_open(path.c_str());
    if (file) {
        uint64_t offset = 0, length = 0;
        disc_iso_find_root_file(file, 0, "VX8.VOL", &offset, &length);
        disc_iso_find_root_file(file, 1, "VX8L1.VOL", &offset, &length);
        plat_file_close(file);
    }
    uint64_t out = 0;
    free(disc_iso_read_root_file(path.c_str(), "CORE.VX8", &out));
    free(disc_iso_read_file(path.c_str(), "QMX/NOVAQ.QMX", &out));
    return 0;
}
