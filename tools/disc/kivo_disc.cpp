/*
 * kivo-disc: lists and extracts the files of a game volume (inside an ISO
 * image or bare) and the root files of an ISO image.
 *
 *   kivo-disc ls IMAGE [DIR]    one line per entry: kind, size, name
 *   kivo-disc cat IMAGE PATH    the entry's bytes on standard output
 *   kivo-disc root IMAGE NAME   a root file of the ISO image
 *
 * Exit status 0, 1 on failure (reason on standard error, also when the
 * output cannot be written), 2 on bad usage.
 */
#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static int usage(void)
{
    fputs("kivo-disc: usage: kivo-disc ls IMAGE [DIR] | cat IMAGE PATH | root IMAGE NAME\n", stderr);
    return 2;
}

static int write_out(const void *data, uint64_t size)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    fwrite(data, 1, size, stdout);
    return 0;
}

/* What was printed reached standard output (a full disk or a closed pipe
 * makes the tool fail). */
static int finish_output(int rc)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "kivo-disc: standard output: %s\n", strerror(errno));
        return 1;
    }
    return rc;
}

/* The image can be opened at all; else the system's reason is given. */
static int image_readable(const char *image)
{
    HostFile *file = plat_file_open(image);
    if (!file) {
        fprintf(stderr, "kivo-disc: %s: cannot open file: %s\n", image, strerror(errno));
        return 0;
    }
    plat_file_close(file);
    return 1;
}

static const char *kind_word(uint8_t kind)
{
    switch (kind) {
    case DISC_ENTRY_DIRECTORY:
        return "dir";
    case DISC_ENTRY_STORED:
        return "file";
    default:
        return "packed";
    }
}

static int list_directory(DiscVolume *volume, const char *path)
{
    uint32_t id = 0;
    const DiscEntry *dir = disc_find_entry(volume, path, &id);
    if (dir && dir->kind != DISC_ENTRY_DIRECTORY) {
        fprintf(stderr, "kivo-disc: %s: not a directory\n", path);
        return 1;
    }
    if (!dir && id != DISC_ROOT_DIRECTORY_ID) {
        fprintf(stderr, "kivo-disc: %s: no such directory\n", path);
        return 1;
    }
    if (!dir) {
        /* the root itself, or a name that is not there */
        for (const char *p = path; *p; p++)
            if (*p != '/') {
                fprintf(stderr, "kivo-disc: %s: no such directory\n", path);
                return 1;
            }
    }
    for (uint64_t i = 0; i < volume->entry_count; i++) {
        const DiscEntry *e = &volume->entries[i];
        if (e->parent_id == id)
            printf("%-6s %10u %s\n", kind_word(e->kind), e->kind == DISC_ENTRY_DIRECTORY ? 0u : e->size, e->name);
    }
    return 0;
}

static int cat_file(DiscVolume *volume, const char *path)
{
    const DiscEntry *e = disc_find_entry(volume, path, NULL);
    if (!e || e->kind == DISC_ENTRY_DIRECTORY) {
        fprintf(stderr, "kivo-disc: %s: no such file\n", path);
        return 1;
    }
    uint64_t size = 0;
    void *data = disc_read_entry(volume, e, &size);
    if (!data) {
        uint64_t at = volume->volume_base + volume->data_base + uint64_t(e->page) * DISC_VOLUME_PAGE;
        uint32_t stored = e->kind == DISC_ENTRY_STORED ? e->size : e->packed_size;
        const char *reason = !plat_range_ok(plat_file_size(volume->file), at, stored) ? "the volume ends before its data"
                             : e->kind == DISC_ENTRY_PACKED ? "its packed data is damaged"
                                                            : strerror(errno);
        fprintf(stderr, "kivo-disc: %s: cannot read the entry: %s\n", path, reason);
        return 1;
    }
    int rc = write_out(data, size);
    free(data);
    return rc;
}

int main(int argc, char **argv)
{
    plat_utf8_arguments(&argc, &argv);
    if (argc < 3)
        return usage();
    const char *command = argv[1], *image = argv[2];
    if (strcmp(command, "root") == 0) {
        if (argc != 4)
            return usage();
        if (!image_readable(image))
            return 1;
        uint64_t size = 0;
        void *data = disc_iso_read_root_file(image, argv[3], &size);
        if (!data) {
            fprintf(stderr, "kivo-disc: %s: no root file %s\n", image, argv[3]);
            return 1;
        }
        int rc = write_out(data, size);
        free(data);
        return finish_output(rc);
    }
    int is_ls = strcmp(command, "ls") == 0;
    int is_cat = strcmp(command, "cat") == 0;
    if ((!is_ls && !is_cat) || (is_ls && argc > 4) || (is_cat && argc != 4))
        return usage();
    if (!image_readable(image))
        return 1;
    char why[1200];
    DiscVolume *volume = disc_open_volume_report(image, why, sizeof why);
    if (!volume) {
        fprintf(stderr, "kivo-disc: %s\n", why);
        return 1;
    }
    int rc = is_ls ? list_directory(volume, argc == 4 ? argv[3] : "/") : cat_file(volume, argv[3]);
    disc_close_volume(volume);
    return finish_output(rc);
}
