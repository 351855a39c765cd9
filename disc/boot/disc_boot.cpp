/*
 * disc_boot.cpp: the two boot notices shown before the menus: the legal
 * notice, a picture stored as a gzip member inside the boot executable,
 * and the presents picture of the game volume, with their fade curves.
 */
#include "disc/boot/disc_boot.h"
#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

// Unpacks a named gzip member found by walking a byte image and decodes it to textures; a second
// picture is read straight from the volume. boot_notice_load drives this: it has the boot
// executable read and scanned, then hands each byte buffer to boot_decode, which frees it. The
// textures belong to the BootNotices record until boot_notice_free. The fade curve shares no state
// with them and depends only on the notice number and the elapsed time.
#define GZIP_FLAG_HEADER_CRC 0x02u
#define GZIP_FLAG_EXTRA 0x04u
#define GZIP_FLAG_NAME 0x08u
#define GZIP_FLAG_COMMENT 0x10u
#define GZIP_FIXED_HEADER 10u

static const char kNoticeName[] = "notice2005.img";
#define NOTICE_NAME_LENGTH (sizeof(kNoticeName) - 1)

/* Past a NUL-terminated text from `pos`; 0 when it runs to the end. */
static uint64_t gzip_skip_text(const uint8_t *b, uint64_t size, uint64_t pos)
{
    // 0 can stand for failure because a position past a NUL is at least 1.
    const uint8_t *nul = pos < size ? (const uint8_t *)memchr(b + pos, 0, size - pos) : NULL;
    return nul ? uint64_t(nul - b) + 1 : 0;
}

/* Start of the deflate data of a member at `at` named like the notice,
 * or 0. */
static uint64_t gzip_notice_data(const uint8_t *b, uint64_t size, uint64_t at)
{
    uint8_t flags = b[at + 3];
    if (!(flags & GZIP_FLAG_NAME))
        return 0;
    uint64_t pos = at + GZIP_FIXED_HEADER;
    if (flags & GZIP_FLAG_EXTRA) {
        if (!plat_range_ok(size, pos, 2))
            return 0;
        // The extra field carries its own 16-bit length; both the length and the bytes it
        // announces must lie inside the image before pos moves.
        uint64_t extra = plat_read_u16le(b + pos);
        if (!plat_range_ok(size, pos + 2, extra))
            return 0;
        pos += 2 + extra;
    }
    uint64_t name = pos;
    pos = gzip_skip_text(b, size, pos);
    if (!pos)
        return 0;
    uint64_t name_length = pos - 1 - name;
    // Only the end of the stored name has to match, so a name with a folder in front is accepted
    // too. With a 17-byte name at 10, pos is 28 and the 14 compared bytes start at 13.
    if (name_length < NOTICE_NAME_LENGTH ||
        memcmp(b + pos - 1 - NOTICE_NAME_LENGTH, kNoticeName, NOTICE_NAME_LENGTH) != 0)
        return 0;
    if (flags & GZIP_FLAG_COMMENT) {
        pos = gzip_skip_text(b, size, pos);
        if (!pos)
            return 0;
    }
    if (flags & GZIP_FLAG_HEADER_CRC)
        pos += 2;
    return pos < size ? pos : 0;
}

void *boot_notice_scan(const uint8_t *b, uint64_t size, uint64_t *out_size)
{
    if (!b || size < GZIP_FIXED_HEADER)
        return NULL;
    uint8_t *out = NULL;
    // The three signature bytes can also turn up by chance, so a hit that fails a later test only
    // moves the scan on by one byte.
    for (uint64_t at = 0; at + GZIP_FIXED_HEADER <= size; at++) {
        if (b[at] != 0x1F || b[at + 1] != 0x8B || b[at + 2] != 0x08)
            continue;
        uint64_t data = gzip_notice_data(b, size, at);
        if (!data)
            continue;
        // One buffer serves all attempts; it is allocated at the first named member and freed
        // below if none unpacks.
        if (!out && !(out = (uint8_t *)malloc(BOOT_NOTICE_MAX_BYTES)))
            return NULL;
        uint64_t n = inflate_raw(b + data, size - data, out, BOOT_NOTICE_MAX_BYTES);
        /* a stream that fills the whole buffer may be longer still */
        if (n == DISC_INFLATE_FAILED || n >= BOOT_NOTICE_MAX_BYTES)
            continue;
        // Asking for at least 1 byte avoids a zero-size realloc, which may free the block. If
        // shrinking fails, the old block is still valid and is returned instead.
        uint8_t *fitted = (uint8_t *)realloc(out, n ? n : 1);
        if (out_size)
            *out_size = n;
        return fitted ? fitted : out;
    }
    free(out);
    return NULL;
}

void *boot_notice_find(const char *image_path, uint64_t *out_size)
{
    uint64_t size = 0;
    uint8_t *boot = (uint8_t *)disc_iso_read_root_file(image_path, "TVKU_481.06", &size);
    if (!boot)
        return NULL;
    void *notice = boot_notice_scan(boot, size, out_size);
    free(boot);
    return notice;
}

/* Decoded textures of a Tex1 image; a failed decode counts 0. */
static int boot_decode(void *bytes, uint64_t size, AssetTexture **out)
{
    *out = NULL;
    int count = bytes ? asset_decode_tex1((const uint8_t *)bytes, size, out) : 0;
    free(bytes);
    if (count < 0) {
        *out = NULL;
        count = 0;
    }
    return count;
}

void boot_notice_load(BootNotices *notices, const char *image_path, DiscVolume *volume)
{
    if (!notices)
        return;
    // The old contents are overwritten, not released, so a record that already holds pictures must
    // go through boot_notice_free first.
    memset(notices, 0, sizeof(*notices));
    uint64_t size = 0;
    void *legal = image_path ? boot_notice_find(image_path, &size) : NULL;
    notices->legal_count = boot_decode(legal, size, &notices->legal);
    if (volume) {
        size = 0;
        void *presents = disc_read_file(volume, "/advertise/us/main.img", &size);
        notices->presents_count = boot_decode(presents, size, &notices->presents);
    }
}

const AssetTexture *boot_notice_picture(const BootNotices *notices, int notice)
{
    if (!notices)
        return NULL;
    if (notice == 0)
        return notices->legal_count >= 1 ? &notices->legal[0] : NULL;
    if (notice == 1)
        return notices->presents_count > 2 ? &notices->presents[2] : NULL;
    return NULL;
}

void boot_notice_free(BootNotices *notices)
{
    if (!notices)
        return;
    if (notices->legal_count > 0)
        asset_free_textures(notices->legal, notices->legal_count);
    if (notices->presents_count > 0)
        asset_free_textures(notices->presents, notices->presents_count);
    memset(notices, 0, sizeof(*notices));
}

float boot_notice_alpha(int notice, double seconds)
{
    double frames = (seconds > 0 ? seconds : 0) * 30;
    // The cap keeps the conversion to int in range for very long times.
    int frame = frames < 1e6 ? int(frames) : 1000000;
    if (notice != 0 && notice != 1)
        return -1.0f;
    if (notice == 0) {
        if (frame < 15)
            return float(frame) / 15.0f;
        if (frame < 135)
            return 1.0f;
        // Frame 135 still gives 15/15 and frame 150 gives 0, so -1 starts at frame 151.
        if (frame <= 150)
            return float(150 - frame) / 15.0f;
        return -1.0f;
    }
    // This curve is one frame ahead of the other: frame 0 gives 1/15, frame 14 already 1, frame
    // 105 gives 14/15 and frame 119 gives 0.
    if (frame < 15)
        return float(frame + 1) / 15.0f;
    if (frame < 105)
        return 1.0f;
    if (frame < 120)
        return float(119 - frame) / 15.0f;
    return -1.0f;
}
