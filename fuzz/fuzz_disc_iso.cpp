/*
 * ISO walk: root-file lookup on both layers and path reads over a hostile
 * image, written to one temporary file per run.
 */
#include "disc/fs/disc_fs.h"
#include "fuzz/fuzz_temp_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz_temp_file("fuzz_disc_iso", data, size);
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
