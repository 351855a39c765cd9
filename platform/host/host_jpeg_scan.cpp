/*
 * host_jpeg_scan.cpp: a walk over a JPEG's markers that refuses the files
 * stb_image would mishandle before stb reads a byte of them.
 *
 * stb_image (this version) fills a Huffman table from its code counts
 * before checking them, so a table that declares more than 256 codes
 * writes past its arrays; and it decodes scans with tables it never
 * cleared, so a scan naming a Huffman or quantization table that was not
 * defined reads stale memory, and a component no scan covered comes out
 * as whatever the heap held.
 *
 * stb meets a table only at a marker: 0xFF, any fill bytes, then the
 * marker code. The walk finds markers the way stb does and more: between
 * segments and inside scan data it searches byte by byte, segments it
 * skips by their lengths, and it reads past the end as zeros as stb does.
 * Every segment stb reads on its way through a file it goes on with is
 * therefore seen here in the same order, so the tables counted as defined
 * at a scan are the ones stb has.
 */
#include "platform/host/host_local.h"

#include <string.h>

enum { JPEG_TABLE_CODES_MAX = 256, JPEG_COMPONENTS_MAX = 4 };

typedef struct JpegWalk {
    const uint8_t *data;
    size_t length;
    unsigned huffman_defined; /* bit 4 x class + slot: DC 0..3, AC 4..7 */
    unsigned quant_defined;   /* bit per slot 0..3 */
    int frame_seen, progressive, components;
    uint8_t component_id[JPEG_COMPONENTS_MAX], component_quant[JPEG_COMPONENTS_MAX];
    unsigned covered; /* bit per frame component that a scan decoded */
} JpegWalk;

/* The byte at `at`, 0 past the end, as stb's memory reader gives it. */
static unsigned jpeg_byte(const JpegWalk *w, size_t at) { return at < w->length ? w->data[at] : 0; }

static unsigned jpeg_u16(const JpegWalk *w, size_t at) { return jpeg_byte(w, at) << 8 | jpeg_byte(w, at + 1); }

/* Huffman tables, `at` at the segment length, read as stb reads them. */
static int jpeg_define_huffman(JpegWalk *w, size_t at)
{
    long left = long(jpeg_u16(w, at)) - 2;
    at += 2;
    while (left > 0) {
        unsigned kind = jpeg_byte(w, at++);
        if ((kind >> 4) > 1 || (kind & 15) > 3)
            return 0;
        unsigned codes = 0;
        for (int i = 0; i < 16; i++)
            codes += jpeg_byte(w, at++);
        if (codes > JPEG_TABLE_CODES_MAX)
            return 0;
        w->huffman_defined |= 1u << ((kind >> 4) * 4 + (kind & 15));
        at += codes;
        left -= 17 + long(codes);
    }
    return left == 0;
}

static int jpeg_define_quant(JpegWalk *w, size_t at)
{
    long left = long(jpeg_u16(w, at)) - 2;
    at += 2;
    while (left > 0) {
        unsigned kind = jpeg_byte(w, at++);
        unsigned precision = kind >> 4, slot = kind & 15;
        if (precision > 1 || slot > 3)
            return 0;
        w->quant_defined |= 1u << slot;
        at += precision ? 128 : 64;
        left -= precision ? 129 : 65;
    }
    return left == 0;
}

static int jpeg_frame(JpegWalk *w, unsigned marker, size_t at)
{
    unsigned count = jpeg_byte(w, at + 7);
    if (count != 1 && count != 3 && count != 4)
        return 0;
    w->frame_seen = 1;
    w->progressive = marker == 0xC2;
    w->components = int(count);
    w->covered = 0;
    for (unsigned i = 0; i < count; i++) {
        w->component_id[i] = uint8_t(jpeg_byte(w, at + 8 + 3 * i));
        w->component_quant[i] = uint8_t(jpeg_byte(w, at + 10 + 3 * i));
    }
    return 1;
}

/* A scan header: every table the scan decodes with must be defined. */
static int jpeg_scan(JpegWalk *w, size_t at)
{
    if (!w->frame_seen)
        return 0;
    unsigned count = jpeg_byte(w, at + 2);
    if (count < 1 || count > unsigned(w->components))
        return 0;
    unsigned first = jpeg_byte(w, at + 3 + 2 * count);
    unsigned approximation = jpeg_byte(w, at + 5 + 2 * count);
    for (unsigned i = 0; i < count; i++) {
        unsigned id = jpeg_byte(w, at + 3 + 2 * i), tables = jpeg_byte(w, at + 4 + 2 * i);
        int which = 0;
        while (which < w->components && w->component_id[which] != id)
            which++;
        if (which == w->components)
            return 0;
        unsigned dc = tables >> 4, ac = tables & 15;
        if (dc > 3 || ac > 3)
            return 0;
        int needs_dc = !w->progressive || (first == 0 && (approximation >> 4) == 0);
        int needs_ac = !w->progressive || first != 0;
        if ((needs_dc && !(w->huffman_defined & (1u << dc))) || (needs_ac && !(w->huffman_defined & (1u << (4 + ac)))))
            return 0;
        w->covered |= 1u << which;
    }
    for (int i = 0; i < w->components; i++)
        if (w->component_quant[i] > 3 || !(w->quant_defined & (1u << w->component_quant[i])))
            return 0;
    return 1;
}

int plat_jpeg_stb_safe(const uint8_t *data, size_t length)
{
    JpegWalk w;
    memset(&w, 0, sizeof w);
    w.data = data;
    w.length = length;
    size_t at = 2; /* past the start-of-image marker */
    while (at < length) {
        if (data[at] != 0xFF) {
            at++;
            continue;
        }
        while (at < length && data[at] == 0xFF)
            at++;
        if (at >= length)
            break;
        unsigned marker = data[at++];
        /* stuffed zero, TEM, restart markers and SOI have no length */
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (marker == 0xD9) {
            /* stb reads no further; every component must have been decoded */
            return !w.frame_seen || w.covered == (1u << w.components) - 1;
        }
        int ok = 1;
        if (marker == 0xC4)
            ok = jpeg_define_huffman(&w, at);
        else if (marker == 0xDB)
            ok = jpeg_define_quant(&w, at);
        else if (marker >= 0xC0 && marker <= 0xC2)
            ok = jpeg_frame(&w, marker, at);
        else if (marker == 0xDA)
            ok = jpeg_scan(&w, at);
        if (!ok)
            return 0;
        at += jpeg_u16(&w, at);
    }
    /* A file without its end marker fails in stb before any pixel. */
    return 1;
}
