/*
 * The photo camera's tables in CORE.VX8: the input as the file, and the
 * input deflated behind a container header as the unpacked image (with its
 * check word), for the record walk.
 */
#include "models/photo/shot/photo_shot.h"

#include <string.h>
#include <vector>
#include <zlib.h>

static void parse(const uint8_t *file, size_t size)
{
    float apertures[17], ev[21], kelvin[11];
    int32_t shutter[19];
    photo_parse_camera_tables(file, size, apertures, shutter);
    photo_parse_exposure_tables(file, size, ev, kelvin);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    parse(data, size);
    if (size > 65536)
        return 0;
    std::vector<uint8_t> image(data, data + size);
    if (image.size() < 300)
        image.resize(300);
    memcpy(image.data() + 256, "\xB3\x65\x62\x17", 4);
    std::vector<uint8_t> file(6 + compressBound((uLong)image.size()) + 64);
    z_stream z = {};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    z.next_in = image.data();
    z.avail_in = (uInt)image.size();
    z.next_out = file.data() + 6;
    z.avail_out = (uInt)(file.size() - 6);
    int r = deflate(&z, Z_FINISH);
    size_t packed = file.size() - 6 - z.avail_out;
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        return 0;
    file[0] = file[1] = 1;
    uint32_t n = (uint32_t)image.size();
    memcpy(file.data() + 2, &n, 4);
    parse(file.data(), 6 + packed);
    return 0;
}
