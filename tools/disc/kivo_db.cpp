/*
 * kivo-db: prints a database table read from a host file or, given as
 * IMAGE:PATH, from the game volume of an image (mod tables merged in).
 *
 *   row tables      one line per row: id, then the row bytes in hex
 *   label indexes   id and label
 *   string tables   index and text
 *
 * Exit status 0, 1 on failure (reason on standard error: also a table cut
 * short or damaged, or output that cannot be written), 2 on bad usage.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DB_TOOL_HEADER 16u

/* A host file whole, or null after a message. The magic is read first, so
 * that a large file that is no table is not read at all. */
static uint8_t *read_host(const char *path, uint64_t *out_size)
{
    HostFile *file = plat_file_open(path);
    if (!file) {
        fprintf(stderr, "kivo-db: %s: cannot open file: %s\n", path, strerror(errno));
        return NULL;
    }
    uint64_t size = plat_file_size(file);
    uint8_t head[DB_TOOL_HEADER];
    uint8_t *data = NULL;
    errno = 0;
    if (size >= DB_TOOL_HEADER && plat_file_read_at(file, 0, head, sizeof head) == sizeof head &&
        !db_is_table(head, sizeof head)) {
        fprintf(stderr, "kivo-db: %s: not a database table\n", path);
    } else if (size < DB_TOOL_HEADER) {
        fprintf(stderr, "kivo-db: %s: not a database table\n", path);
    } else if (!(data = (uint8_t *)malloc(size))) {
        fprintf(stderr, "kivo-db: %s: out of memory\n", path);
    } else if (plat_file_read_at(file, 0, data, size) != size) {
        fprintf(stderr, "kivo-db: %s: cannot read: %s\n", path, errno ? strerror(errno) : "the file got shorter");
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
    const char *from = arg;
#ifdef _WIN32
    /* "C:/" names a drive, not a path in a volume */
    if (isalpha((unsigned char)arg[0]) && arg[1] == ':')
        from = arg + 2;
#endif
    const char *split = strstr(from, ":/");
    if (!split)
        return read_host(arg, out_size);
    char *image = strdup(arg);
    if (!image)
        return NULL;
    image[split - arg] = 0;
    uint8_t *data = NULL;
    HostFile *probe = plat_file_open(image);
    if (!probe) {
        fprintf(stderr, "kivo-db: %s: cannot open file: %s\n", image, strerror(errno));
    } else {
        plat_file_close(probe);
        char why[1200];
        DiscVolume *volume = disc_open_volume_report(image, why, sizeof why);
        if (!volume)
            fprintf(stderr, "kivo-db: %s\n", why);
        else if (!(data = (uint8_t *)disc_read_file(volume, split + 1, out_size)))
            fprintf(stderr, "kivo-db: %s: cannot read: no such file in the volume, or its data is damaged\n", arg);
        else if (!db_is_table(data, *out_size)) {
            fprintf(stderr, "kivo-db: %s: not a database table\n", arg);
            free(data);
            data = NULL;
        }
        disc_close_volume(volume);
    }
    free(image);
    return data;
}

/* The entries of the header's count that fit: all of them, or a message. */
static int entries_fit(const char *name, uint64_t size, uint64_t count, uint64_t entry)
{
    if (count <= (size - DB_TOOL_HEADER) / entry)
        return 1;
    fprintf(stderr, "kivo-db: %s: the table lists %llu entries but ends after %llu bytes\n", name,
            (unsigned long long)count, (unsigned long long)size);
    return 0;
}

static int print_rows(const char *name, const uint8_t *b, uint64_t size)
{
    uint32_t count = plat_read_u32le(b + 8), width = plat_read_u32le(b + 12);
    if (!entries_fit(name, size, count, 8))
        return 1;
    uint8_t *row = (uint8_t *)malloc(width ? width : 1);
    if (!row) {
        fprintf(stderr, "kivo-db: %s: out of memory\n", name);
        return 1;
    }
    int rc = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t id = plat_read_u32le(b + 16 + 8 * uint64_t(i));
        if (width && db_decode_row(b, size, i, row, width) != width) {
            fprintf(stderr, "kivo-db: %s: row %u (id %u) cannot be read\n", name, i, id);
            rc = 1;
            continue;
        }
        printf("%u", id);
        if (width)
            putchar(' ');
        for (uint32_t k = 0; k < width; k++)
            printf("%02x", row[k]);
        putchar('\n');
    }
    free(row);
    return rc;
}

/* Every entry in order, repeated ids included. */
static int print_labels(const char *name, const uint8_t *b, uint64_t size)
{
    uint64_t count = plat_read_u32le(b + 4);
    if (!entries_fit(name, size, count, 8))
        return 1;
    uint64_t area = 16 + 8 * count;
    int rc = 0;
    for (uint64_t i = 0; i < count; i++) {
        uint64_t at = area + plat_read_u32le(b + 16 + 8 * i);
        uint32_t id = plat_read_u32le(b + 20 + 8 * i);
        uint64_t length = plat_range_ok(size, at, 2) ? plat_read_u16le(b + at) : 0;
        if (length >= 1 && plat_range_ok(size, at + 2, length) && b[at + 2 + length - 1] == 0) {
            printf("%u %s\n", id, (const char *)b + at + 2);
        } else {
            fprintf(stderr, "kivo-db: %s: label %llu (id %u) cannot be read\n", name, (unsigned long long)i, id);
            rc = 1;
        }
    }
    return rc;
}

static int print_strings(const char *name, const uint8_t *b, uint64_t size)
{
    uint32_t count = plat_read_u32le(b + 4);
    if (!entries_fit(name, size, count, 4))
        return 1;
    int rc = 0;
    for (uint32_t i = 0; i < count; i++) {
        const char *s = db_string_by_index(b, size, i);
        if (s) {
            printf("%u %s\n", i, s);
        } else {
            fprintf(stderr, "kivo-db: %s: string %u cannot be read\n", name, i);
            rc = 1;
        }
    }
    return rc;
}

int main(int argc, char **argv)
{
    plat_utf8_arguments(&argc, &argv);
    if (argc != 2) {
        fputs("kivo-db: usage: kivo-db FILE | IMAGE:PATH\n", stderr);
        return 2;
    }
    db_install_table_merge();
    uint64_t size = 0;
    uint8_t *data = read_table(argv[1], &size);
    if (!data)
        return 1;
    int rc;
    if (memcmp(data, "VXDB", 4) == 0)
        rc = print_rows(argv[1], data, size);
    else if (memcmp(data, "VXID", 4) == 0)
        rc = print_labels(argv[1], data, size);
    else
        rc = print_strings(argv[1], data, size);
    free(data);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "kivo-db: standard output: %s\n", strerror(errno));
        rc = 1;
    }
    return rc;
}
