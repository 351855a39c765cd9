/* gallery_photo_writer.h: a 2 x 2 photo saved into "<folder>/photos" by
 * the photo files' writer; 1 with its path. */
#ifndef KIVO_TESTS_GALLERY_PHOTO_WRITER_H
#define KIVO_TESTS_GALLERY_PHOTO_WRITER_H

#include <stdint.h>

#include <string>

int gallery_write_photo(const char *save_folder, uint32_t *counter, std::string *path);

#endif
