/*
 * game_container.cpp: the checksummed container of every native file
 * (profile slots, the active-slot file, replays, films, the playlist) and
 * the folder chain of the save folder.
 *
 * A file is a 32-byte header and the payload:
 *
 *   0  8  "OVX8SAVE"
 *   8  4  container version, 1
 *  12  4  header size, 32
 *  16  8  payload length L, 1 .. 4,194,304
 *  24  4  CRC-32 of the L payload bytes
 *  28  4  CRC-32 of header bytes 0..27
 *
 * Nothing here touches the save state: the menu's "profile I/O" thread
 * runs these functions while the main thread keeps drawing.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kContainerMagic[8] = {'O', 'V', 'X', '8', 'S', 'A', 'V', 'E'};

enum {
    CONTAINER_VERSION = 1,
    /* the magic and the version decide "newer" before anything else */
    CONTAINER_VERSION_END = 12,
    /* longest path a write accepts (the save folder's bound) */
    CONTAINER_PATH_MAX = SAVE_FOLDER_MAX,
};

static uint32_t save_crc32(const uint8_t *bytes, uint64_t size) { return plat_crc32(0, bytes, (size_t)size); }

static void save_write_u64le(uint8_t *p, uint64_t v)
{
    plat_write_u32le(p, (uint32_t)v);
    plat_write_u32le(p + 4, (uint32_t)(v >> 32));
}

static void save_container_header(uint8_t header[SAVE_CONTAINER_HEADER], const uint8_t *payload, uint64_t size)
{
    memcpy(header, kContainerMagic, 8);
    plat_write_u32le(header + 8, CONTAINER_VERSION);
    plat_write_u32le(header + 12, SAVE_CONTAINER_HEADER);
    save_write_u64le(header + 16, size);
    plat_write_u32le(header + 24, save_crc32(payload, size));
    plat_write_u32le(header + 28, save_crc32(header, 28));
}

char *save_path_with(const char *path, const char *suffix)
{
    size_t a = strlen(path), b = strlen(suffix);
    char *out = (char *)malloc(a + b + 1);
    if (out) {
        memcpy(out, path, a);
        memcpy(out + a, suffix, b + 1);
    }
    return out;
}

/* The code of one file; for a valid file its payload in a new buffer,
 * `offset` bytes into it (the header is copied in front when there is
 * room for it). */
static int save_read_container_file(const char *path, size_t offset, uint8_t **out, uint64_t *out_size,
                                    int64_t *out_time)
{
    *out = nullptr;
    *out_size = 0;
    if (!path)
        return SAVE_FILE_UNREADABLE;
    errno = 0;
    HostFile *file = plat_file_open(path);
    if (!file)
        return errno == ENOENT || errno == ENOTDIR ? SAVE_FILE_MISSING : SAVE_FILE_UNREADABLE;
    uint64_t size = plat_file_size(file);
    uint8_t header[SAVE_CONTAINER_HEADER];
    uint64_t head = size < (uint64_t)SAVE_CONTAINER_HEADER ? size : (uint64_t)SAVE_CONTAINER_HEADER;
    int code = SAVE_FILE_DAMAGED;
    uint64_t length = 0;
    if (plat_file_read_at(file, 0, header, head) != head) {
        code = SAVE_FILE_UNREADABLE;
    } else if (head >= CONTAINER_VERSION_END && memcmp(header, kContainerMagic, 8) == 0 &&
               plat_read_u32le(header + 8) > CONTAINER_VERSION) {
        code = SAVE_FILE_NEWER;
    } else if (head == SAVE_CONTAINER_HEADER && memcmp(header, kContainerMagic, 8) == 0 &&
               plat_read_u32le(header + 8) == CONTAINER_VERSION &&
               plat_read_u32le(header + 12) == SAVE_CONTAINER_HEADER &&
               plat_read_u32le(header + 28) == save_crc32(header, 28)) {
        length = plat_read_u64le(header + 16);
        /* the length is checked against the file before anything is
         * allocated for it */
        if (length >= 1 && length <= SAVE_PAYLOAD_MAX && size == SAVE_CONTAINER_HEADER + length)
            code = SAVE_FILE_VALID;
    }
    uint8_t *bytes = nullptr;
    if (code == SAVE_FILE_VALID) {
        bytes = (uint8_t *)malloc(offset + (size_t)length);
        if (!bytes) {
            code = SAVE_FILE_UNREADABLE;
        } else {
            if (offset >= SAVE_CONTAINER_HEADER)
                memcpy(bytes + offset - SAVE_CONTAINER_HEADER, header, SAVE_CONTAINER_HEADER);
            if (plat_file_read_at(file, SAVE_CONTAINER_HEADER, bytes + offset, length) != length)
                code = SAVE_FILE_UNREADABLE;
            else if (save_crc32(bytes + offset, length) != plat_read_u32le(header + 24))
                code = SAVE_FILE_DAMAGED;
        }
    }
    if (out_time)
        *out_time = plat_file_time(file);
    plat_file_close(file);
    if (code != SAVE_FILE_VALID) {
        free(bytes);
        return code;
    }
    *out = bytes;
    *out_size = offset + length;
    return code;
}

int save_read_container_image(const char *path, uint8_t **out_image, uint64_t *out_size, int64_t *out_time)
{
    return save_read_container_file(path, SAVE_CONTAINER_HEADER, out_image, out_size, out_time);
}

int save_read_container_or_backup(const char *path, uint8_t **out_bytes, uint64_t *out_size, int64_t *out_time)
{
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    int64_t time = 0;
    int code = save_read_container_file(path, 0, &bytes, &size, &time);
    if (code != SAVE_FILE_VALID && code != SAVE_FILE_NEWER && path) {
        char *backup = save_path_with(path, ".bak");
        if (backup && save_read_container_file(backup, 0, &bytes, &size, &time) == SAVE_FILE_VALID)
            code = SAVE_FILE_BACKUP;
        free(backup);
    }
    if (code > 0 && out_bytes && out_size) {
        *out_bytes = bytes;
        *out_size = size;
        if (out_time)
            *out_time = time;
        return code;
    }
    /* without somewhere to put the payload the call only probes */
    free(bytes);
    if (out_bytes)
        *out_bytes = nullptr;
    if (out_size)
        *out_size = 0;
    return code;
}

int save_write_container(const char *path, const void *payload, uint64_t size)
{
    if (!path || !payload || size < 1 || size > SAVE_PAYLOAD_MAX || strlen(path) > CONTAINER_PATH_MAX)
        return 0;
    uint8_t *old = nullptr;
    uint64_t old_size = 0;
    int code = save_read_container_image(path, &old, &old_size, nullptr);
    if (code == SAVE_FILE_UNREADABLE || code == SAVE_FILE_NEWER) {
        fprintf(stderr, "save: %s left untouched (unreadable or newer)\n", path);
        return 0;
    }
    if (code == SAVE_FILE_VALID) {
        char *backup = save_path_with(path, ".bak");
        int backed_up = backup && plat_write_file(backup, old, old_size);
        free(backup);
        free(old);
        if (!backed_up) {
            fprintf(stderr, "save: cannot back up %s\n", path);
            return 0;
        }
    }
    uint8_t *image = (uint8_t *)malloc((size_t)(SAVE_CONTAINER_HEADER + size));
    int ok = 0;
    if (image) {
        memcpy(image + SAVE_CONTAINER_HEADER, payload, (size_t)size);
        save_container_header(image, image + SAVE_CONTAINER_HEADER, size);
        ok = plat_write_file(path, image, SAVE_CONTAINER_HEADER + size);
        free(image);
    }
    if (!ok)
        fprintf(stderr, "save: cannot write %s\n", path);
    return ok;
}

static int save_is_separator(char c)
{
    return c == '/' || c == '\\';
}

int save_make_folders(const char *path)
{
    if (!path || !path[0] || strlen(path) > SAVE_FOLDER_MAX)
        return 0;
    char buffer[SAVE_FOLDER_MAX + 1];
    size_t length = strlen(path);
    memcpy(buffer, path, length + 1);
    size_t start = 0;
    if (length >= 2 && buffer[1] == ':' && ((buffer[0] | 0x20) >= 'a' && (buffer[0] | 0x20) <= 'z')) {
        start = 2; /* a drive */
    } else if (length >= 2 && save_is_separator(buffer[0]) && save_is_separator(buffer[1])) {
        /* a network path: its server and share are not folders to make */
        start = 2;
        for (int part = 0; part < 2; part++) {
            while (start < length && !save_is_separator(buffer[start]))
                start++;
            if (part == 0 && start < length)
                start++;
        }
    }
    int made = 1;
    for (size_t i = start; i <= length; i++) {
        if (i < length && !save_is_separator(buffer[i]))
            continue;
        if (i == start || save_is_separator(buffer[i - 1]))
            continue; /* the root, or a doubled separator */
        char keep = buffer[i];
        buffer[i] = 0;
        made = plat_make_folder(buffer);
        buffer[i] = keep;
    }
    /* the last folder answers for the chain: a folder on the way that
     * could not be made leaves it missing too */
    return made;
}
