/*
 * host_png.cpp: the PNG reader of the program's own pictures (photos,
 * screenshots, thumbnails in the user folder).
 *
 * It takes exactly one kind of PNG: 8-bit RGB or RGBA, not interlaced,
 * with every chunk's CRC intact, and refuses everything else rather than
 * guess. The file is read front to back through a small window: each
 * chunk's CRC is summed and its image data inflated a batch of rows at a
 * time as the bytes arrive, and each row is unfiltered into the output as
 * soon as it is complete, so every byte is touched while it is still in
 * the cache. A chunk whose CRC turns out wrong fails the whole picture,
 * whatever was inflated from it.
 */
#include "platform/host/host.h"
#include "platform/host/host_local.h"

#include <stdlib.h>
#include <string.h>

#include <zlib.h>

enum {
    PNG_FILE_MIN = 45,
    PNG_FILE_MAX = 134217728,
    PNG_SIDE_MAX = 8192,
    PNG_PIXELS_MAX = 33554432,
    PNG_COLOUR_RGB = 2,
    PNG_COLOUR_RGBA = 6,
    /* rows inflated per batch: about this many bytes, at least one row */
    PNG_BATCH_BYTES = 256 * 1024,
    /* file bytes read at a time */
    PNG_WINDOW_BYTES = 256 * 1024
};

static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

typedef struct PngDecode {
    uint32_t width, height;
    int channels;
    size_t stride;     /* bytes of one unfiltered row */
    uint8_t *pixels;   /* RGBA8 result */
    uint8_t *batch;    /* inflated rows, each with its filter byte */
    size_t batch_rows;
    size_t batch_filled_rows; /* rows of the batch handed to inflate */
    uint8_t *rgb_rows; /* RGB only: the previous and the current unfiltered row */
    uint8_t *zero_row; /* the row above the first */
    uint32_t rows_done;
    uint8_t overflow;  /* inflate target once every row is complete */
    z_stream zs;
    int zs_live, stream_ended, saw_idat;
} PngDecode;

/* Adds four bytes lane by lane without carries between lanes. */
static inline uint32_t png_add4(uint32_t a, uint32_t b)
{
    return ((a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu)) ^ ((a ^ b) & 0x80808080u);
}

/* Floor of the lane-wise average of four bytes. */
static inline uint32_t png_avg4(uint32_t a, uint32_t b)
{
    return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu);
}

static inline uint32_t png_load4(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

static inline void png_store4(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }

/* The PNG standard's predictor, ties going left, then up, then upper-left. */
static inline uint8_t png_paeth(int a, int b, int c)
{
    int pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

/* Unfilters one row of `stride` bytes from `raw` into `out`, with `prior`
 * the unfiltered row above. 0 for an unknown filter. */
template <int BPP>
static int png_unfilter_row(uint8_t *out, const uint8_t *raw, const uint8_t *prior, size_t stride, int filter)
{
    switch (filter) {
    case 0:
        memcpy(out, raw, stride);
        return 1;
    case 1:
        if (BPP == 4) {
            uint32_t left = 0;
            for (size_t i = 0; i < stride; i += 4) {
                left = png_add4(png_load4(raw + i), left);
                png_store4(out + i, left);
            }
        } else {
            memcpy(out, raw, BPP);
            for (size_t i = BPP; i < stride; i++)
                out[i] = uint8_t(raw[i] + out[i - BPP]);
        }
        return 1;
    case 2:
        for (size_t i = 0; i < stride; i++)
            out[i] = uint8_t(raw[i] + prior[i]);
        return 1;
    case 3:
        if (BPP == 4) {
            uint32_t left = 0;
            for (size_t i = 0; i < stride; i += 4) {
                left = png_add4(png_load4(raw + i), png_avg4(left, png_load4(prior + i)));
                png_store4(out + i, left);
            }
        } else {
            for (size_t i = 0; i < BPP; i++)
                out[i] = uint8_t(raw[i] + (prior[i] >> 1));
            for (size_t i = BPP; i < stride; i++)
                out[i] = uint8_t(raw[i] + ((out[i - BPP] + prior[i]) >> 1));
        }
        return 1;
    case 4:
        for (size_t i = 0; i < BPP; i++)
            out[i] = uint8_t(raw[i] + prior[i]); /* left and upper-left are 0: the predictor is up */
        for (size_t i = BPP; i < stride; i++)
            out[i] = uint8_t(raw[i] + png_paeth(out[i - BPP], prior[i], prior[i - BPP]));
        return 1;
    default:
        return 0;
    }
}

static void png_decode_free(PngDecode *png)
{
    if (png->zs_live)
        inflateEnd(&png->zs);
    free(png->batch);
    free(png->rgb_rows);
    free(png->zero_row);
    free(png->pixels);
}

static int png_read_header(PngDecode *png, const uint8_t *ihdr)
{
    uint32_t width = plat_read_u32be(ihdr), height = plat_read_u32be(ihdr + 4);
    int depth = ihdr[8], colour = ihdr[9];
    if (depth != 8 || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0)
        return 0;
    if (colour != PNG_COLOUR_RGB && colour != PNG_COLOUR_RGBA)
        return 0;
    if (width < 1 || width > PNG_SIDE_MAX || height < 1 || height > PNG_SIDE_MAX ||
        uint64_t(width) * height > PNG_PIXELS_MAX)
        return 0;
    png->width = width;
    png->height = height;
    png->channels = colour == PNG_COLOUR_RGB ? 3 : 4;
    png->stride = size_t(width) * size_t(png->channels);
    png->batch_rows = PNG_BATCH_BYTES / (png->stride + 1);
    if (png->batch_rows < 1)
        png->batch_rows = 1;
    if (png->batch_rows > height)
        png->batch_rows = height;
    png->pixels = (uint8_t *)malloc(size_t(width) * height * 4);
    png->batch = (uint8_t *)malloc(png->batch_rows * (png->stride + 1));
    png->zero_row = (uint8_t *)calloc(1, png->stride);
    if (png->channels == 3)
        png->rgb_rows = (uint8_t *)malloc(2 * png->stride);
    if (!png->pixels || !png->batch || !png->zero_row || (png->channels == 3 && !png->rgb_rows))
        return 0;
    if (inflateInit(&png->zs) != Z_OK)
        return 0;
    png->zs_live = 1;
    return 1;
}

/* Points inflate at the next batch of rows, or at the overflow byte once
 * every row has its data. */
static void png_next_batch(PngDecode *png)
{
    size_t left = png->height - png->rows_done;
    if (left == 0) {
        png->zs.next_out = &png->overflow;
        png->zs.avail_out = 1;
        png->batch_filled_rows = 0;
        return;
    }
    png->batch_filled_rows = left < png->batch_rows ? left : png->batch_rows;
    png->zs.next_out = png->batch;
    png->zs.avail_out = uInt(png->batch_filled_rows * (png->stride + 1));
}

/* Unfilters the complete rows of the current batch. */
static int png_finish_rows(PngDecode *png, size_t rows)
{
    const size_t stride = png->stride;
    for (size_t r = 0; r < rows; r++) {
        const uint8_t *raw = png->batch + r * (stride + 1);
        uint32_t y = png->rows_done;
        if (png->channels == 4) {
            uint8_t *out = png->pixels + size_t(y) * stride;
            const uint8_t *prior = y ? out - stride : png->zero_row;
            if (!png_unfilter_row<4>(out, raw + 1, prior, stride, raw[0]))
                return 0;
        } else {
            uint8_t *current = png->rgb_rows + (y & 1) * stride;
            const uint8_t *prior = y ? png->rgb_rows + ((y & 1) ^ 1) * stride : png->zero_row;
            if (!png_unfilter_row<3>(current, raw + 1, prior, stride, raw[0]))
                return 0;
            uint8_t *out = png->pixels + size_t(y) * png->width * 4;
            for (uint32_t x = 0; x < png->width; x++) {
                out[4 * x] = current[3 * x];
                out[4 * x + 1] = current[3 * x + 1];
                out[4 * x + 2] = current[3 * x + 2];
                out[4 * x + 3] = 255;
            }
        }
        png->rows_done++;
    }
    return 1;
}

/* Feeds one IDAT chunk to inflate. Data after the end of the zlib stream
 * is ignored; data for more bytes than the image holds fails. */
static int png_feed(PngDecode *png, const uint8_t *data, uInt length)
{
    if (png->stream_ended)
        return 1;
    png->zs.next_in = (Bytef *)data;
    png->zs.avail_in = length;
    while (png->zs.avail_in > 0) {
        int rc = inflate(&png->zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return 0;
        if (png->zs.avail_out == 0) {
            if (png->batch_filled_rows == 0)
                return 0; /* the overflow byte was written */
            if (!png_finish_rows(png, png->batch_filled_rows))
                return 0;
            png_next_batch(png);
        }
        if (rc == Z_STREAM_END) {
            png->stream_ended = 1;
            return 1;
        }
    }
    return 1;
}

/* The file read front to back through one window, so that each byte is
 * checked, inflated and unfiltered while it is still in the cache. */
typedef struct PngReader {
    HostFile *file;
    uint64_t size;
    uint64_t read_to; /* file offset of buffer[end] */
    uint8_t *buffer;
    size_t start, end; /* unread bytes are buffer[start, end) */
} PngReader;

/* Makes at least `need` (at most PNG_WINDOW_BYTES) unread bytes
 * available; 0 when the file ends first. */
static int png_fill(PngReader *r, size_t need)
{
    if (r->end - r->start >= need)
        return 1;
    memmove(r->buffer, r->buffer + r->start, r->end - r->start);
    r->end -= r->start;
    r->start = 0;
    while (r->end < need) {
        uint64_t want = PNG_WINDOW_BYTES - r->end;
        if (want > r->size - r->read_to)
            want = r->size - r->read_to;
        uint64_t got = want ? plat_file_read_at(r->file, r->read_to, r->buffer + r->end, want) : 0;
        if (got == 0)
            return 0;
        r->end += size_t(got);
        r->read_to += got;
    }
    return 1;
}

static int png_decode(PngDecode *png, PngReader *r)
{
    if (!png_fill(r, 8) || memcmp(r->buffer, png_signature, 8) != 0)
        return 0;
    r->start = 8;
    uint64_t offset = 8;
    while (r->size - offset >= 12) {
        if (!png_fill(r, 8))
            return 0;
        uint32_t length = plat_read_u32be(r->buffer + r->start);
        uint8_t type[4];
        memcpy(type, r->buffer + r->start + 4, 4);
        if (length > r->size - offset - 12)
            return 0;
        int first = offset == 8;
        offset += 12 + uint64_t(length);
        r->start += 8;
        uLong crc = crc32(0, type, 4);

        int is_ihdr = memcmp(type, "IHDR", 4) == 0, is_idat = memcmp(type, "IDAT", 4) == 0;
        int is_iend = memcmp(type, "IEND", 4) == 0;
        if (is_ihdr != first || (is_ihdr && length != 13))
            return 0; /* IHDR comes first, once, with 13 bytes */
        if (is_ihdr) {
            /* the header is checked against its CRC before it is believed */
            if (!png_fill(r, 17))
                return 0;
            const uint8_t *body = r->buffer + r->start;
            if (uint32_t(crc32(crc, body, 13)) != plat_read_u32be(body + 13) || !png_read_header(png, body))
                return 0;
            r->start += 17;
            png_next_batch(png);
            continue;
        }
        for (uint32_t left = length; left > 0;) {
            if (!png_fill(r, 1))
                return 0;
            size_t piece = r->end - r->start;
            if (piece > left)
                piece = left;
            const uint8_t *body = r->buffer + r->start;
            crc = crc32(crc, body, uInt(piece));
            if (is_idat && !png_feed(png, body, uInt(piece)))
                return 0;
            r->start += piece;
            left -= uint32_t(piece);
        }
        if (!png_fill(r, 4) || uint32_t(crc) != plat_read_u32be(r->buffer + r->start))
            return 0;
        r->start += 4;
        if (is_idat) {
            png->saw_idat = 1;
        } else if (is_iend) {
            /* The stream must have ended with exactly the image's bytes:
             * rows count as done only once their batch is full. */
            return length == 0 && png->saw_idat && png->stream_ended && png->rows_done == png->height;
        }
    }
    return 0;
}

uint8_t *plat_load_png(const char *path, int *out_width, int *out_height)
{
    if (out_width)
        *out_width = 0;
    if (out_height)
        *out_height = 0;
    PngReader reader;
    memset(&reader, 0, sizeof reader);
    reader.file = plat_file_open(path);
    if (!reader.file)
        return nullptr;
    reader.size = plat_file_size(reader.file);
    PngDecode png;
    memset(&png, 0, sizeof png);
    int ok = 0;
    if (reader.size >= PNG_FILE_MIN && reader.size <= PNG_FILE_MAX) {
        reader.buffer = (uint8_t *)malloc(PNG_WINDOW_BYTES);
        ok = reader.buffer && png_decode(&png, &reader);
    }
    free(reader.buffer);
    plat_file_close(reader.file);
    uint8_t *pixels = nullptr;
    if (ok) {
        pixels = png.pixels;
        png.pixels = nullptr;
        if (out_width)
            *out_width = int(png.width);
        if (out_height)
            *out_height = int(png.height);
    }
    png_decode_free(&png);
    return pixels;
}
