/*
 * gallery_photo_writer.cpp: a small picture saved as Photo Outing saves
 * its photographs, for the stand-in context of the gallery tests (apart
 * from them: the photo header and the game state's both name the filter
 * record).
 */
#include "tests/models/photo/gallery/gallery_photo_writer.h"

#include "models/photo/shot/photo_shot.h"

#include <stdlib.h>

int gallery_write_photo(const char *save_folder, uint32_t *counter, std::string *path)
{
    const uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    int length = 0;
    uint8_t *png = photo_encode_png(rgba, 2, 2, &length);
    char saved[PHOTO_PATH_SIZE];
    int ok = png && photo_save_file(save_folder, 1700000000, counter, png, (size_t)length, saved, sizeof saved);
    free(png);
    if (ok)
        *path = saved;
    return ok;
}
