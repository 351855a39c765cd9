/*
 * Volume index: one index page through the parser, and the whole input as
 * a bare volume (header, scrambled offsets, deflated pages), with every
 * entry looked up and read.
 */
#include "disc/fs/disc_fs.h"
#include "fuzz/fuzz_temp_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DiscVolume scratch = {};
    uint8_t page[DISC_VOLUME_PAGE] = {};
    memcpy(page, data, size < sizeof(page) ? size : sizeof(page));
    disc_parse_index_page(&scratch, page);
    for (uint64_t i = 0; i < scratch.entry_count; i++)
        free(scratch.entries[i].name);
    free(scratch.entries);

    /* The scan reads whole MiB chunks: place the input at the start of
     * one so that the header can be found. */
    std::string path = fuzz_temp_file("fuzz_disc_volume", data, size);
    if (size < 2 * 1024 * 1024 && truncate(path.c_str(), 1024 * 1024) != 0)
        return 0;
    const char *error = NULL;
    DiscVolume *volume = disc_open_volume(path.c_str(), &error);
    if (!volume)
        return 0;
    for (uint64_t i = 0; i < volume->entry_count; i++) {
        const DiscEntry *e = &volume->entries[i];
        std::string name = std::string("/") + e->name;
        disc_find_entry(volume, name.c_str(), NULL);
        if (e->kind != DISC_ENTRY_DIRECTORY && e->size <= (1u << 24)) {
            uint64_t out = 0;
            free(disc_read_entry(volume, e, &out));
        }
    }
    disc_close_volume(volume);
    return 0;
}
