/*
 * movie_pictures.cpp: the menu pictures of an IPU picture set, decoded in
 * batches: all pictures of one height form one "ipum" stream, which the
 * IPU chain scales to 640 x 448.
 */
#include "audio/movie/movie_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* the set's two picture heights, in the order they are decoded */
static const uint32_t kPictureHeights[] = {448, 512};

// The result is all or nothing: one block with `count` pictures back to back, which the caller
// frees, or null.
uint8_t *movie_decode_ipu_stream(const uint8_t *bytes, size_t size, uint32_t count)
{
    // The size test comes first, so memcmp never reads past a short buffer.
    if (!bytes || size <= 15 || memcmp(bytes, "ipum", 4) != 0 || count == 0)
        return nullptr;
    fenv_t saved;
    movie_fpu_nearest(&saved);
    MovieDecoder *decoder = movie_decoder_open(bytes, size, 0, 0);
    // The product is taken in size_t, so a large count does not wrap at 32 bits.
    uint8_t *pictures = decoder ? (uint8_t *)malloc((size_t)count * MOVIE_PICTURE_BYTES) : nullptr;
    if (!pictures) {
        fprintf(stderr, "movie: linked libav IPU: decoder=%s allocation=failed\n", decoder ? "ready" : "failed");
    } else {
        for (uint32_t i = 0; i < count; i++) {
            int r = movie_decoder_next_frame(decoder, pictures + (size_t)i * MOVIE_PICTURE_BYTES);
            // A stream that ends early (0) fails just like a decoding error (negative), since the
            // caller was promised `count` pictures.
            if (r == 1)
                continue;
            fprintf(stderr, "movie: linked libav IPU: picture=%u/%u decode=%d\n", i, count, r);
            free(pictures);
            pictures = nullptr;
            break;
        }
    }
    // Reached on success and failure alike, with a null decoder when opening failed. The rounding
    // mode goes back only after the decoder's last work.
    movie_decoder_close(decoder);
    movie_fpu_restore(&saved);
    return pictures;
}

static void movie_free_pictures(uint8_t **pictures, uint32_t count)
{
    // Also cleans up a half-built set: the array itself may be null, and entries not yet allocated
    // are null from calloc.
    for (uint32_t i = 0; pictures && i < count; i++)
        free(pictures[i]);
    free(pictures);
}

/* The pictures of one height decoded as one batch into their places. */
static int movie_decode_height(const PictureArchive *set, uint32_t height, uint8_t **pictures)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < set->count; i++)
        n += asset_ipua_picture_height(set, (int)i) == height;
    // A height that no picture has is a success with nothing to do, so a set may use just one of
    // the two.
    if (n == 0)
        return 1;
    uint64_t size = 0;
    uint8_t *stream = asset_join_ipua_pictures(set, height, &size);
    uint8_t *decoded = stream ? movie_decode_ipu_stream(stream, (size_t)size, n) : nullptr;
    free(stream);
    if (!decoded)
        return 0;
    // `k` counts only the pictures of this height: with heights 448, 512, 448 the 448 batch puts
    // decoded pictures 0 and 1 into places 0 and 2. This relies on the joined stream keeping the
    // set's order.
    for (uint32_t i = 0, k = 0; i < set->count; i++)
        if (asset_ipua_picture_height(set, (int)i) == height)
            memcpy(pictures[i], decoded + (size_t)k++ * MOVIE_PICTURE_BYTES, MOVIE_PICTURE_BYTES);
    free(decoded);
    return 1;
}

uint8_t **movie_decode_pictures(const PictureArchive *set)
{
    if (!set || !set->count)
        return nullptr;
    uint8_t **pictures = (uint8_t **)calloc(set->count, sizeof *pictures);
    int ok = pictures != nullptr;
    // Zero-filled, so a picture of neither listed height stays all zero.
    for (uint32_t i = 0; ok && i < set->count; i++)
        ok = (pictures[i] = (uint8_t *)calloc(1, MOVIE_PICTURE_BYTES)) != nullptr;
    for (uint32_t height : kPictureHeights)
        ok = ok && movie_decode_height(set, height, pictures);
    if (ok)
        return pictures;
    movie_free_pictures(pictures, set->count);
    return nullptr;
}
