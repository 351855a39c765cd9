/*
 * disc_iso.cpp: the little of ISO 9660 that the program needs: the primary
 * volume descriptor, directory records and 2048-byte sectors, on the first
 * or the second layer of a dual-layer image. No extensions.
 */
#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

#define ISO_PVD_OFFSET (16u * DISC_ISO_SECTOR)
#define ISO_ROOT_READ_MAX 8192u
#define ISO_DIRECTORY_MAX (1024u * 1024u)
#define ISO_RECORD_MIN 33u

/* Reads the descriptor at `offset`; 1 when it is a volume descriptor. */
static int iso_read_descriptor(HostFile *file, uint64_t offset, uint8_t *pvd)
{
    if (plat_file_read_at(file, offset, pvd, DISC_ISO_SECTOR) != DISC_ISO_SECTOR)
        return 0;
    return memcmp(pvd + 1, "CD001", 5) == 0;
}

/* Walks the directory records of `dir` for `name`. Exact mode wants the
 * stored name to end after the name or go on with ';'; otherwise a prefix
 * is enough. Returns 1 with the hit's extent and data length. */
static int iso_find_record(const uint8_t *dir, uint64_t length, const char *name, int exact,
                           uint32_t *out_extent, uint32_t *out_length)
{
    size_t wanted = strlen(name);
    uint64_t pos = 0;
    while (pos < length) {
        uint32_t record = dir[pos];
        if (record == 0) {
            pos = (pos / DISC_ISO_SECTOR + 1) * DISC_ISO_SECTOR;
            continue;
        }
        if (record >= ISO_RECORD_MIN && plat_range_ok(length, pos, record)) {
            uint32_t stored = dir[pos + 32];
            const uint8_t *stored_name = dir + pos + 33;
            int hit = stored >= wanted && wanted <= record - ISO_RECORD_MIN &&
                      memcmp(stored_name, name, wanted) == 0;
            /* The stored name may claim more bytes than the record holds;
             * only the byte right after the match is looked at, and only
             * when it lies inside the record. */
            if (hit && exact && stored > wanted)
                hit = wanted < record - ISO_RECORD_MIN && stored_name[wanted] == ';';
            if (hit) {
                *out_extent = plat_read_u32le(dir + pos + 2);
                *out_length = plat_read_u32le(dir + pos + 10);
                return 1;
            }
        }
        pos += record;
    }
    return 0;
}

uint64_t disc_iso_image_bytes(HostFile *file)
{
    uint8_t pvd[DISC_ISO_SECTOR];
    if (!file || !iso_read_descriptor(file, ISO_PVD_OFFSET, pvd))
        return 0;
    return uint64_t(plat_read_u32le(pvd + 80)) * DISC_ISO_SECTOR;
}

int disc_iso_find_root_file(HostFile *file, int layer, const char *name, uint64_t *out_offset,
                            uint64_t *out_size)
{
    uint8_t pvd[DISC_ISO_SECTOR];
    if (!file || !name || !iso_read_descriptor(file, ISO_PVD_OFFSET, pvd))
        return 0;
    uint64_t bias = 0;
    if (layer == 1) {
        uint64_t space = plat_read_u32le(pvd + 80);
        if (space < 16)
            return 0;
        if (!iso_read_descriptor(file, space * DISC_ISO_SECTOR, pvd))
            return 0;
        bias = space - 16;
    }
    uint64_t root_sector = plat_read_u32le(pvd + 158);
    uint32_t length = plat_read_u32le(pvd + 166);
    if (length > ISO_ROOT_READ_MAX)
        length = ISO_ROOT_READ_MAX;
    if (length == 0)
        return 0;
    uint8_t root[ISO_ROOT_READ_MAX];
    if (plat_file_read_at(file, (bias + root_sector) * DISC_ISO_SECTOR, root, length) != length)
        return 0;
    uint32_t extent, size;
    if (!iso_find_record(root, length, name, 0, &extent, &size))
        return 0;
    if (out_offset)
        *out_offset = (bias + extent) * DISC_ISO_SECTOR;
    if (out_size)
        *out_size = size;
    return 1;
}

/* A new buffer with `length` bytes at `offset`, or null. */
static uint8_t *iso_read_whole(HostFile *file, uint64_t offset, uint64_t length)
{
    uint8_t *buffer = (uint8_t *)malloc(length);
    if (!buffer)
        return NULL;
    if (plat_file_read_at(file, offset, buffer, length) != length) {
        free(buffer);
        return NULL;
    }
    return buffer;
}

void *disc_iso_read_root_file_in(HostFile *file, const char *name, uint64_t *out_size)
{
    if (!file || !name)
        return NULL;
    uint64_t offset = 0, size = 0;
    uint8_t *buffer = NULL;
    if (disc_iso_find_root_file(file, 0, name, &offset, &size) && size >= 1 && size <= DISC_ISO_MAX_FILE)
        buffer = iso_read_whole(file, offset, size);
    if (buffer && out_size)
        *out_size = size;
    return buffer;
}

void *disc_iso_read_root_file(const char *image_path, const char *name, uint64_t *out_size)
{
    if (!image_path || !name)
        return NULL;
    HostFile *file = plat_file_open(image_path);
    if (!file)
        return NULL;
    void *buffer = disc_iso_read_root_file_in(file, name, out_size);
    plat_file_close(file);
    return buffer;
}

/* Follows the path's components from the root; 1 with the last hit. */
static int iso_walk_path(HostFile *file, const char *path, uint32_t *extent, uint32_t *length)
{
    uint8_t pvd[DISC_ISO_SECTOR];
    if (!iso_read_descriptor(file, ISO_PVD_OFFSET, pvd))
        return 0;
    *extent = plat_read_u32le(pvd + 158);
    *length = plat_read_u32le(pvd + 166);

    char component[256];
    const char *p = path;
    for (;;) {
        const char *end = strchr(p, '/');
        size_t n = end ? size_t(end - p) : strlen(p);
        if (n >= sizeof(component))
            return 0;
        memcpy(component, p, n);
        component[n] = 0;
        if (*length < 1 || *length > ISO_DIRECTORY_MAX)
            return 0;
        uint8_t *dir = iso_read_whole(file, uint64_t(*extent) * DISC_ISO_SECTOR, *length);
        if (!dir)
            return 0;
        int hit = iso_find_record(dir, *length, component, 1, extent, length);
        free(dir);
        if (!hit)
            return 0;
        if (!end)
            return 1;
        p = end + 1;
    }
}

void *disc_iso_read_file(const char *image_path, const char *path, uint64_t *out_size)
{
    if (!image_path || !path)
        return NULL;
    HostFile *file = plat_file_open(image_path);
    if (!file)
        return NULL;
    uint32_t extent = 0, length = 0;
    uint8_t *buffer = NULL;
    if (iso_walk_path(file, path, &extent, &length) && length >= 1 && length <= DISC_ISO_MAX_FILE)
        buffer = iso_read_whole(file, uint64_t(extent) * DISC_ISO_SECTOR, length);
    plat_file_close(file);
    if (buffer && out_size)
        *out_size = length;
    return buffer;
}
