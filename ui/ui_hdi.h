/*
 * ui_hdi.h: higher-resolution replacement pictures, found by a key made
 * from the decoded picture's own size and pixels.
 */
#ifndef KIVO_UI_HDI_H
#define KIVO_UI_HDI_H

#include <stdint.h>

/* FNV-1a over width, height (4 bytes each, least significant first) and
 * the RGBA pixels, from the engine's own start value. */
uint64_t ui_image_key(const uint8_t *rgba, int width, int height);
/* The replacement folder's file name of a key: "<folder>/<key, 16 hex digits>.hdi". */
void ui_image_key_path(char *buffer, uint64_t size, const char *folder, uint64_t key);
/* The RGBA pixels of an HDI2 file (caller frees), or null. */
uint8_t *ui_find_override_image(const char *path, int *out_width, int *out_height);

#endif
