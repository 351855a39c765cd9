/*
 * kivo-host: inspection aid for the host layer. Exit status 0, 1 when the
 * folder or file cannot be read (the reason on standard error), 2 for a
 * bad command line.
 *
 *   kivo-host                    print the user root (migrating once) and list it
 *   kivo-host list FOLDER [SUFFIX]
 *   kivo-host png FILE           decode a PNG and print its size
 */
#include "platform/host/host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* What is in the way of reading `path`, in the system's words. */
static void kivo_host_refuse(const char *path, const char *what_was_wanted)
{
    HostFile *file = plat_file_open(path);
    int reason = errno;
    fprintf(stderr, "kivo-host: %s: %s\n", path, file ? what_was_wanted : strerror(reason));
    plat_file_close(file);
}

static int kivo_host_list(const char *folder, const char *suffix)
{
    if (!plat_folder_exists(folder)) {
        kivo_host_refuse(folder, "not a folder");
        return 1;
    }
    enum { capacity = 4096 };
    FileListEntry *entries = (FileListEntry *)calloc(capacity, sizeof(FileListEntry));
    if (!entries)
        return 1;
    int n = plat_list_files(folder, suffix, entries, capacity);
    for (int i = 0; i < n; i++)
        printf("%12llu  %lld  %s\n", (unsigned long long)entries[i].size, (long long)entries[i].modified,
               entries[i].name);
    printf("%d file%s\n", n, n == 1 ? "" : "s");
    free(entries);
    return 0;
}

int main(int argc, char **argv)
{
    plat_utf8_arguments(&argc, &argv);
    if (argc == 1) {
        char *root = plat_user_root();
        if (!root) {
            fprintf(stderr, "kivo-host: no user root\n");
            return 1;
        }
        printf("user root: %s\n", root);
        int rc = kivo_host_list(root, "");
        free(root);
        return rc;
    }
    if (argc >= 3 && strcmp(argv[1], "list") == 0)
        return kivo_host_list(argv[2], argc > 3 ? argv[3] : "");
    if (argc == 3 && strcmp(argv[1], "png") == 0) {
        int w = 0, h = 0;
        uint8_t *pixels = plat_load_png(argv[2], &w, &h);
        if (!pixels) {
            kivo_host_refuse(argv[2], "not a PNG this reader takes");
            return 1;
        }
        printf("%d x %d RGBA\n", w, h);
        free(pixels);
        return 0;
    }
    fprintf(stderr, "usage: kivo-host [list FOLDER [SUFFIX] | png FILE]\n");
    return 2;
}
