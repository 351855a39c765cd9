/*
 * photo_tables.cpp: the photo camera's tables in the game image CORE.VX8:
 * the F-numbers, shutter codes, exposure values and colour temperatures,
 * copied out of the guest records that hold them. Where two records hold
 * a table, the later one wins, as when the image is loaded.
 */
#include "models/photo/shot/photo_shot.h"
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// All addresses are guest addresses. The first span runs from the F-numbers to the end of the
// shutter codes: 17 floats at offset 0, then 19 words at offset 0x84, which end exactly at 0xD0.
// The bytes between the two tables are copied but not read.
#define APERTURE_ADDRESS 0x620E6Cu
#define SHUTTER_ADDRESS 0x620EF0u
#define CAMERA_END 0x620F3Cu
#define EXPOSURE_ADDRESS 0x620F40u
#define TEMPERATURE_ADDRESS 0x620F98u
#define EXPOSURE_END 0x620FC4u

/* The bytes of the last record that holds [start, end), or null. */
static const uint8_t *last_covering(const uint8_t *image, uint64_t size, uint32_t start, uint32_t end)
{
    // The image is a chain of records, each a 4-byte address, a 4-byte length and the bytes. The
    // whole range must lie in one record; a table split over two is not found.
    const uint8_t *found = nullptr;
    uint64_t pos = CORE_RECORDS_START;
    while (plat_range_ok(size, pos, 8)) {
        uint64_t address = plat_read_u32le(image + pos);
        uint64_t length = plat_read_u32le(image + pos + 4);
        // A record longer than the rest of the image ends the walk, but a match from an earlier
        // record still counts.
        if (!plat_range_ok(size, pos + 8, length))
            break;
        // Both values are widened to 64 bits, so the sum cannot wrap. A record at 0x620E00 with
        // length 0x200 covers the camera span, which then starts 0x6C bytes into its data.
        if (address <= start && address + length >= end)
            found = image + pos + 8 + (start - address);
        pos += 8 + length;
    }
    return found;
}

/* The unpacked image's bytes of [start, end) copied into out. */
static int copy_range(const uint8_t *file, uint64_t size, uint32_t start, uint32_t end, uint8_t *out)
{
    uint64_t image_size = 0;
    uint8_t *image = core_unpack_image(file, size, &image_size);
    // The result points into the unpacked image, so the copy has to come before the free.
    const uint8_t *at = image ? last_covering(image, image_size, start, end) : nullptr;
    if (at)
        memcpy(out, at, end - start);
    free(image);
    return at != nullptr;
}

static void copy_floats(float *out, const uint8_t *bytes, int count)
{
    for (int i = 0; i < count; i++)
        out[i] = plat_read_f32le(bytes + 4 * i);
}

int photo_parse_camera_tables(const uint8_t *file, uint64_t size, float apertures[17], int32_t shutter_codes[19])
{
    uint8_t bytes[CAMERA_END - APERTURE_ADDRESS];
    if (!apertures || !shutter_codes || !copy_range(file, size, APERTURE_ADDRESS, CAMERA_END, bytes))
        return 0;
    copy_floats(apertures, bytes, 17);
    // Cuts to two decimals without rounding up: 2.828427 becomes 282.8427, then 282, then 2.82.
    for (int i = 0; i < 17; i++)
        apertures[i] = truncf(apertures[i] * 100) / 100;
    for (int i = 0; i < 19; i++)
        shutter_codes[i] = (int32_t)plat_read_u32le(bytes + (SHUTTER_ADDRESS - APERTURE_ADDRESS) + 4 * i);
    return 1;
}

int photo_parse_exposure_tables(const uint8_t *file, uint64_t size, float exposure_values[21],
                                float colour_temperatures[11])
{
    uint8_t bytes[EXPOSURE_END - EXPOSURE_ADDRESS];
    if (!exposure_values || !colour_temperatures || !copy_range(file, size, EXPOSURE_ADDRESS, EXPOSURE_END, bytes))
        return 0;
    copy_floats(exposure_values, bytes, 21);
    copy_floats(colour_temperatures, bytes + (TEMPERATURE_ADDRESS - EXPOSURE_ADDRESS), 11);
    return 1;
}

int photo_read_game_tables(const char *disc_path, PhotoCameraTables *out)
{
    if (!disc_path || !out)
        return 0;
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)disc_iso_read_root_file(disc_path, "CORE.VX8", &size);
    // Each parser unpacks the file for itself. If the second one fails, the first two tables are
    // already filled although the answer is 0.
    int ok = file && photo_parse_camera_tables(file, size, out->apertures, out->shutter_codes) &&
             photo_parse_exposure_tables(file, size, out->exposure_values, out->colour_temperatures);
    free(file);
    return ok;
}

int photo_read_apertures(DiscVolume *disc, float out[17])
{
    if (!disc || !disc->image_path || !out)
        return 0;
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)disc_iso_read_root_file(disc->image_path, "CORE.VX8", &size);
    // The parser refuses a null output, so the shutter codes go to a local array that is dropped.
    int32_t shutter[19];
    int ok = file && photo_parse_camera_tables(file, size, out, shutter);
    free(file);
    return ok;
}
