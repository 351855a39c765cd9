/*
 * photo_file.cpp: the photo files in the save folder. The picture is
 * written whole to a temporary file first and then moved onto the first
 * free name without replacing, so a failed write leaves nothing and a
 * name another program took meanwhile keeps its file.
 */
#include "models/photo/shot/photo_shot.h"
#include "platform/host/host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int photo_name_stamp(int64_t seconds, char out[16])
{
    int32_t year, month, day, hour, minute;
    if (!out || !plat_local_date(seconds, &year, &month, &day) || !plat_local_clock(seconds, &hour, &minute) ||
        year < 0 || year > 9999) {
        if (out)
            out[0] = 0;
        return 0;
    }
    /* zone offsets are whole minutes: the second is the time's own */
    int32_t second = (int32_t)(((seconds % 60) + 60) % 60);
    snprintf(out, 16, "%04d%02d%02d-%02d%02d%02d", (int)year, (int)month, (int)day, (int)hour, (int)minute,
             (int)second);
    return 1;
}

int photo_save_file(const char *save_folder, int64_t seconds, uint32_t *counter, const void *bytes, size_t length,
                    char *path, size_t path_size)
{
    if (!path || path_size == 0)
        return 0;
    path[0] = 0;
    char folder[PHOTO_FOLDER_SIZE], stamp[16];
    if (!save_folder || !save_folder[0] || !counter || !bytes || length == 0 ||
        snprintf(folder, sizeof folder, "%s/photos", save_folder) >= (int)sizeof folder ||
        !plat_make_folders(folder) || !photo_name_stamp(seconds, stamp))
        return 0;
    char temp[PHOTO_PATH_SIZE];
    if (snprintf(temp, sizeof temp, "%s/.photo-%s-%llu.tmp", folder, stamp, (unsigned long long)plat_now_ns()) >=
            (int)sizeof temp ||
        !plat_write_file(temp, bytes, length))
        return 0;
    int saved = 0;
    while (*counter < PHOTO_NAME_LIMIT) {
        *counter += 1;
        char name[PHOTO_PATH_SIZE];
        if (snprintf(name, sizeof name, "%s/photo-%s-%03u.png", folder, stamp, (unsigned)*counter) >= (int)sizeof name ||
            (size_t)strlen(name) >= path_size)
            break;
        if (plat_rename_file_noreplace(temp, name)) {
            memcpy(path, name, strlen(name) + 1);
            saved = 1;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    if (!saved)
        plat_remove_file(temp);
    return saved;
}

uint8_t *photo_encode_png(const uint8_t *rgba_bottom_up, int32_t width, int32_t height, int *out_length)
{
    if (out_length)
        *out_length = 0;
    if (!rgba_bottom_up || !out_length || width < 1 || width > PHOTO_MAX_SIDE || height < 1 || height > PHOTO_MAX_SIDE)
        return nullptr;
    size_t row = (size_t)width * 4;
    uint8_t *top_down = (uint8_t *)malloc(row * (size_t)height);
    if (!top_down)
        return nullptr;
    for (int32_t y = 0; y < height; y++)
        memcpy(top_down + row * (size_t)y, rgba_bottom_up + row * (size_t)(height - 1 - y), row);
    uint8_t *png = plat_png_encode_rgba(top_down, width, height, out_length);
    free(top_down);
    if (!png)
        *out_length = 0;
    return png;
}
