/*
 * kivo-db: prints a database table read from a host file or, given as
 * IMAGE:PATH, from the game volume of an image.
 *
 *   row tables      one line per row: id, then the row bytes in hex
 *   label indexes   id and label
 *   string tables   index and text
 *
 * Exit status 0, 1 on failure (reason on standard error), 2 on bad usage.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A host file whole, or null. */
static uint8_t *read_host(const char *path, uint64_t *out_size)
{
    HostFile *file = plat_file_open(path);
    if (!file)
        return NULL;
    uint64_t size = plat_file_size(file);
    uint8_t *data = (uint8_t *)malloc(size ? size : 1);
    if (data && plat_file_read_at(file, 0, data, size) != size) {
        free(data);
        data = NULL;
    }
    plat_file_close(file);
    *out_size = size;
    return data;
}

/* "IMAGE:/path" reads through the volume; anything else is a host file. */
static uint8_t *read_table(const char *arg, uint64_t *out_size)
{
    const char *split = strstr(arg, ":/");
    if (!split)
        return read_host(arg, out_size);
    char *image = strdup(arg);
    if (!image)
        return NULL;
    image[split - arg] = 0;
    const char *error = NULL;
    DiscVolume *volume = disc_open_volume(image, &error);
    uint8_t *data = NULL;
    if (!volume)
        fprintf(stderr, "kivo-db: %s: %s\n", image, error);
    else
        data = (uint8_t *)disc_read_file(volume, split + 1, out_size);
    disc_close_volume(volume);
    free(image);
    return data;
}

static void print_rows(const uint8_t *b, uint64_t size)
{
    uint32_t count = plat_read_u32le(b + 8), width = plat_read_u32le(b + 12);
    if (count > (size - 16) / 8)
        count = uint32_t((size - 16) / 8);
    uint8_t *row = (uint8_t *)malloc(width ? width : 1);
    for (uint32_t i = 0; row && i < count; i++) {
        printf("%u", plat_read_u32le(b + 16 + 8 * uint64_t(i)));
        if (db_decode_row(b, size, i, row, width) == width && width) {
            putchar(' ');
            for (uint32_t k = 0; k < width; k++)
                printf("%02x", row[k]);
        } else {
            fputs(" (row unavailable)", stdout);
        }
        putchar('\n');
    }
    free(row);
}

/* Every entry in order, repeated ids included. */
static void print_labels(const uint8_t *b, uint64_t size)
{
    uint64_t count = plat_read_u32le(b + 4);
    if (count > (size - 16) / 8)
        count = (size - 16) / 8;
    uint64_t area = 16 + 8 * count;
    for (uint64_t i = 0; i < count; i++) {
        uint64_t at = area + plat_read_u32le(b + 16 + 8 * i);
        uint32_t id = plat_read_u32le(b + 20 + 8 * i);
        uint64_t length = plat_range_ok(size, at, 2) ? plat_read_u16le(b + at) : 0;
        if (length >= 1 && plat_range_ok(size, at + 2, length) && b[at + 2 + length - 1] == 0)
            printf("%u %s\n", id, (const char *)b + at + 2);
        else
            printf("%u (label unavailable)\n", id);
    }
}

static void print_strings(const uint8_t *b, uint64_t size)
{
    uint32_t count = plat_read_u32le(b + 4);
    for (uint32_t i = 0; i < count && i < (size - 16) / 4; i++) {
        const char *s = db_string_by_index(b, size, i);
        printf("%u %s\n", i, s ? s : "(string unavailable)");
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: kivo-db FILE | IMAGE:PATH\n", stderr);
        return 2;
    }
    db_install_table_merge();
    uint64_t size = 0;
    uint8_t *data = read_table(argv[1], &size);
    if (!data) {
        fprintf(stderr, "kivo-db: %s: cannot read\n", argv[1]);
        return 1;
    }
    int rc = 0;
    if (!db_is_table(data, size)) {
        fprintf(stderr, "kivo-db: %s: not a database table\n", argv[1]);
        rc = 1;
    } else if (memcmp(data, "VXDB", 4) == 0) {
        print_rows(data, size);
    } else if (memcmp(data, "VXID", 4) == 0) {
        print_labels(data, size);
    } else {
        print_strings(data, size);
    }
    free(data);
    return rc;
}
