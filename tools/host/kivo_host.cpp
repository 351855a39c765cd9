/*
 * kivo-host: inspection aid for the host layer.
 *
 *   kivo-host                    print the user root (migrating once) and list it
 *   kivo-host list FOLDER [SUFFIX]
 *   kivo-host png FILE           decode a PNG and print its size
 */
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int kivo_host_list(const char *folder, const char *suffix)
{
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
    if (argc == 1) {
        char *root = plat_user_root();
        if (!root) {
            fprintf(stderr, "host: no user root\n");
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
            fprintf(stderr, "host: %s: not a PNG this reader takes\n", argv[2]);
            return 1;
        }
        printf("%d x %d RGBA\n", w, h);
        free(pixels);
        return 0;
    }
    fprintf(stderr, "usage: kivo-host [list FOLDER [SUFFIX] | png FILE]\n");
    return 2;
}
