/*
 * strb_flash_frames.cpp: the strict reader of FlashFace flip-books. A
 * ".strb" movie is taken only when it is one timeline of bitmap
 * rectangles (scaled, moved and tinted, optionally ending in the action
 * that jumps back to frame 0 and plays); it becomes a flat list of
 * textured quads per frame, so the widget never runs the movie player.
 * Anything else is refused whole.
 */
#include "ui/strb/strb.h"
#include "ui/strb/strb_layout_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Limits of the strict reader. A movie outside any of them is refused, never trimmed.
// FLASH_MAX_ITEMS bounds the quads of all frames together and FLASH_MAX_FRAME_INDEXES those of a
// single frame.
#define FLASH_MIN_FILE 208u
#define FLASH_MAX_STAGE 8192.0f
#define FLASH_MAX_FPS 240.0f
#define FLASH_MAX_FRAMES 36000
#define FLASH_MAX_IMAGES 128u
#define FLASH_MAX_ITEMS 1000000u
#define FLASH_MAX_PLACEMENTS 65535u
#define FLASH_MAX_FRAME_INDEXES 512u
#define FLASH_EPSILON 0.001f

/* GotoFrame 0 (two bytes of data), Play, End: the loop a flip-book may
 * end with. */
static const uint8_t flash_loop_action[7] = {STRB_ACTION_GOTO_FRAME, 2, 0, 0, 0, STRB_ACTION_PLAY, STRB_ACTION_END};

// Borrows the caller's buffer for the length of flash_frames_open and owns nothing.
typedef struct FlashReader {
    const uint8_t *bytes;
    uint64_t size;
} FlashReader;

// Tells whether count rows of row bytes fit from offset on. It divides instead of multiplying so
// nothing can overflow: with size 100, offset 40 and row 8, 60 / 8 allows 7 rows and refuses 8.
// The offset test must come first or the subtraction would wrap.
static int flash_inside(const FlashReader *r, uint64_t offset, uint64_t count, uint64_t row)
{
    if (offset > r->size)
        return 0;
    if (row && count > (r->size - offset) / row)
        return 0;
    return 1;
}

// Outside the file it reads 0, so callers test flash_inside first where a missing row must be
// refused. Building the value from single bytes makes it independent of alignment and of the
// host's byte order.
static uint32_t flash_u32(const FlashReader *r, uint64_t offset)
{
    if (!flash_inside(r, offset, 1, 4))
        return 0;
    const uint8_t *p = r->bytes + offset;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint32_t flash_u16(const FlashReader *r, uint64_t offset)
{
    if (!flash_inside(r, offset, 1, 2))
        return 0;
    return (uint32_t)r->bytes[offset] | (uint32_t)r->bytes[offset + 1] << 8;
}

static int32_t flash_i16(const FlashReader *r, uint64_t offset)
{
    return (int16_t)(uint16_t)flash_u16(r, offset);
}

// The bits are copied as they are, so the result can be NaN or infinite and callers have to check
// for that.
static float flash_f32(const FlashReader *r, uint64_t offset)
{
    uint32_t bits = flash_u32(r, offset);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// An absolute tolerance, so it suits stage units and small matrix terms. NaN and infinity equal
// nothing, not even themselves.
int flash_approx_equal(float a, float b)
{
    return isfinite(a) && isfinite(b) && fabsf(a - b) < FLASH_EPSILON;
}

// Written as two positive tests so that NaN is refused as well.
static int flash_in_range(float v, float high)
{
    return v > 0.0f && v <= high;
}

// Sets which to 0 for the low edge, 1 for the high edge and -1 for neither.
static void flash_corner_of(float v, float low, float high, int *which)
{
    *which = flash_approx_equal(v, low) ? 0 : flash_approx_equal(v, high) ? 1 : -1;
}

/* The single bitmap rectangle of shape s as one item (stage units). */
static int flash_frames_image_quad(const FlashReader *r, const FlashFrameSet *set, uint32_t s, FlashFrameItem *item)
{
    // Follows shape, layer, fill and path, each of which must hold exactly one of the next. Asking
    // for s + 1 rows proves that row s itself lies inside the file.
    uint64_t shapes = flash_u32(r, STRB_H_SHAPES);
    if (s >= flash_u32(r, STRB_H_SHAPES + 4) || !flash_inside(r, shapes, (uint64_t)s + 1, STRB_SHAPE_ROW))
        return 0;
    uint64_t shape = shapes + (uint64_t)s * STRB_SHAPE_ROW;
    uint64_t layer = flash_u32(r, shape + 16);
    if (flash_u32(r, shape + 20) != 1 || !flash_inside(r, layer, 1, STRB_LAYER_ROW))
        return 0;
    uint64_t fill = flash_u32(r, layer);
    if (flash_u32(r, layer + 4) != 1 || !flash_inside(r, fill, 1, STRB_FILL_RECORD_ROW))
        return 0;
    uint64_t path = flash_u32(r, fill + 4);
    if (flash_u32(r, fill + 8) != 1 || !flash_inside(r, path, 1, STRB_PATH_ROW))
        return 0;

    // The fill names a style, and the style names the bitmap and its texture matrix. The bitmap is
    // checked against set->image_count, so flash_frames_images must have run before.
    uint32_t style_index = flash_u16(r, fill);
    uint64_t styles = flash_u32(r, STRB_H_FILL_STYLES);
    if (style_index >= flash_u32(r, STRB_H_FILL_STYLES + 4) ||
        !flash_inside(r, styles, (uint64_t)style_index + 1, STRB_FILL_STYLE_ROW))
        return 0;
    uint64_t style = styles + (uint64_t)style_index * STRB_FILL_STYLE_ROW;
    uint32_t bitmap = flash_u16(r, style + 2), matrix_index = flash_u16(r, style + 4);
    if (flash_u16(r, style) != STRB_FILL_BITMAP || bitmap >= set->image_count)
        return 0;
    uint64_t matrices = flash_u32(r, STRB_H_MATRICES);
    if (matrix_index >= flash_u32(r, STRB_H_MATRICES + 4) ||
        !flash_inside(r, matrices, (uint64_t)matrix_index + 1, STRB_MATRIX_ROW))
        return 0;
    uint64_t matrix = matrices + (uint64_t)matrix_index * STRB_MATRIX_ROW;
    float m[16];
    for (int i = 0; i < 16; i++)
        m[i] = flash_f32(r, matrix + 4u * i);
    // With these two terms at zero, u depends only on x and v only on y. An item stores just one
    // pair of u and one pair of v, so a rotated or skewed texture could not be expressed.
    if (!flash_approx_equal(m[1], 0.0f) || !flash_approx_equal(m[4], 0.0f))
        return 0;

    float x0 = flash_f32(r, shape), y0 = flash_f32(r, shape + 4);
    float x1 = flash_f32(r, shape + 8), y1 = flash_f32(r, shape + 12);
    // The negated comparisons refuse empty and inverted bounds.
    if (!isfinite(x0) || !isfinite(y0) || !isfinite(x1) || !isfinite(y1) || !(x0 < x1) || !(y0 < y1) ||
        x1 - x0 > FLASH_MAX_STAGE || y1 - y0 > FLASH_MAX_STAGE)
        return 0;

    uint64_t segments = flash_u32(r, path + 12);
    if (flash_u32(r, path + 16) != 4 || !flash_inside(r, segments, 4, STRB_SEGMENT_ROW))
        return 0;
    // The walk starts from the end point of the fourth segment, which makes the outline closed:
    // the first segment must leave from where the last one arrives.
    uint64_t last = segments + 3u * STRB_SEGMENT_ROW;
    float px = flash_f32(r, last + 12), py = flash_f32(r, last + 16);
    int seen = 0;
    for (int i = 0; i < 4; i++) {
        uint64_t seg = segments + (uint64_t)i * STRB_SEGMENT_ROW;
        float cx = flash_f32(r, seg + 4), cy = flash_f32(r, seg + 8);
        float ex = flash_f32(r, seg + 12), ey = flash_f32(r, seg + 16);
        if (flash_u32(r, seg) != 0)
            return 0;
        // The point at +4 and +8 has to be halfway between the ends, which keeps the segment
        // straight.
        if (!flash_approx_equal(cx, (px + ex) * 0.5f) || !flash_approx_equal(cy, (py + ey) * 0.5f))
            return 0;
        int cornerx, cornery;
        flash_corner_of(ex, x0, x1, &cornerx);
        flash_corner_of(ey, y0, y1, &cornery);
        if (cornerx < 0 || cornery < 0)
            return 0;
        // Neighbouring corners must share an x or a y, so a diagonal is refused.
        if (!flash_approx_equal(ex, px) && !flash_approx_equal(ey, py))
            return 0;
        // Each corner has its own bit: the one at x1, y0 gives 1 << 1 = 2 and the one at x1, y1
        // gives 1 << 3 = 8. Four segments without a repeat must therefore have visited all four
        // corners.
        int bit = 1 << (cornery * 2 + cornerx);
        if (seen & bit)
            return 0;
        seen |= bit;
        px = ex;
        py = ey;
    }

    const AssetTexture *image = &set->images[bitmap];
    float fw = (float)image->width, fh = (float)image->height;
    float uw = (float)image->used_width, uh = (float)image->used_height;
    item->x = x0;
    item->y = y0;
    item->w = x1 - x0;
    item->h = y1 - y0;
    // The matrix gives a fraction of the full texture, while the item wants a fraction of the used
    // part. With width 128 and used width 100, a u of 0.78125 is texel 100 and becomes 1.0.
    item->u0 = (m[0] * x0 + m[12]) * fw / uw;
    item->u1 = (m[0] * x1 + m[12]) * fw / uw;
    item->v0 = (m[5] * y0 + m[13]) * fh / uh;
    item->v1 = (m[5] * y1 + m[13]) * fh / uh;
    item->image = bitmap;
    // One NaN or infinity spoils the sum, so a single test covers all four. It also refuses an
    // image whose used size is 0.
    return isfinite(item->u0 + item->u1 + item->v0 + item->v1);
}

/* 0: no loop action; 1: the loop action; -1: refused. */
static int flash_frames_loop(const FlashReader *r, uint64_t sprite, int32_t frame_count)
{
    // The sprite's frame actions and the file's action table must both be empty, or hold exactly
    // one entry each.
    uint32_t frame_actions = flash_u32(r, sprite + 12), actions = flash_u32(r, STRB_H_ACTIONS + 4);
    if (frame_actions == 0 && actions == 0)
        return 0;
    if (frame_actions != 1 || actions != 1 || frame_count < 2)
        return -1;
    uint64_t entry = flash_u32(r, sprite + 8);
    // The action must sit on the last frame and refer to action 0, the only one there is.
    if (!flash_inside(r, entry, 1, STRB_FRAME_ACTION_ROW) || flash_i16(r, entry) != frame_count - 1 ||
        flash_u16(r, entry + 2) != 0)
        return -1;
    uint64_t action = flash_u32(r, STRB_H_ACTIONS);
    if (!flash_inside(r, action, 1, STRB_ACTION_ROW))
        return -1;
    uint64_t code = flash_u32(r, action);
    // Length and bytes must match the loop exactly; any other script refuses the movie.
    if (flash_u32(r, action + 4) != sizeof flash_loop_action || !flash_inside(r, code, sizeof flash_loop_action, 1))
        return -1;
    return memcmp(r->bytes + code, flash_loop_action, sizeof flash_loop_action) == 0 ? 1 : -1;
}

// On failure the images decoded so far stay in the set, and flash_frames_open releases them.
static int flash_frames_images(const FlashReader *r, FlashFrameSet *set)
{
    uint32_t count = flash_u32(r, STRB_H_BITMAPS + 4);
    uint64_t rows = flash_u32(r, STRB_H_BITMAPS);
    if (count < 1 || count > FLASH_MAX_IMAGES || !flash_inside(r, rows, count, STRB_BITMAP_ROW))
        return 0;
    set->images = (AssetTexture *)calloc(count, sizeof *set->images);
    if (!set->images)
        return 0;
    for (uint32_t i = 0; i < count; i++) {
        uint64_t row = rows + (uint64_t)i * STRB_BITMAP_ROW;
        uint64_t offset = flash_u32(r, row), length = flash_u32(r, row + 4);
        if (!flash_inside(r, offset, length, 1))
            return 0;
        AssetTexture *decoded = nullptr;
        int n = asset_decode_tex1(r->bytes + offset, length, &decoded);
        if (n != 1) {
            asset_free_textures(decoded, n);
            return 0;
        }
        // The texture struct moves into the set along with its pixels, so only the array around it
        // is freed here; asset_free_textures would release the pixels too.
        set->images[i] = decoded[0];
        free(decoded);
        // Raised one image at a time so that a cleanup after a later failure covers just the
        // filled slots.
        set->image_count = i + 1;
    }
    return 1;
}

/* The items of frame k appended at set->item_count. */
static int flash_frames_frame(const FlashReader *r, FlashFrameSet *set, uint64_t sprite, int32_t k,
                              uint32_t *capacity)
{
    uint64_t placements = flash_u32(r, sprite);
    uint32_t placement_count = flash_u32(r, sprite + 4);
    // Frame k has its own row in the sprite's frame list: the offset of its 16-bit placement
    // indexes and their count.
    uint64_t entry = flash_u32(r, sprite + 24) + (uint64_t)k * STRB_FRAME_LIST_ROW;
    uint64_t indexes = flash_u32(r, entry);
    uint32_t n = flash_u32(r, entry + 4);
    if (n > FLASH_MAX_FRAME_INDEXES || !flash_inside(r, indexes, n, 2))
        return 0;
    // item_count never exceeds the limit, so the subtraction cannot wrap. Passing this test also
    // guarantees that the growth loop below ends.
    if (n > FLASH_MAX_ITEMS - set->item_count)
        return 0;
    if (set->item_count + n > *capacity) {
        // Capacity starts at 64 and doubles, then goes straight to the limit once doubling would
        // pass it: 524288 is followed by 1000000.
        uint32_t grown = *capacity ? *capacity : 64;
        while (grown < set->item_count + n)
            grown = grown > FLASH_MAX_ITEMS / 2 ? FLASH_MAX_ITEMS : grown * 2;
        // The result goes into a local first, because after a failed realloc the old block is
        // still owned by set->items and must be freed from there.
        FlashFrameItem *items = (FlashFrameItem *)realloc(set->items, (size_t)grown * sizeof *items);
        if (!items)
            return 0;
        set->items = items;
        *capacity = grown;
    }
    set->frames[k].first = set->item_count;
    set->frames[k].count = n;
    uint32_t previous_depth = 0;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t index = flash_u16(r, indexes + 2u * i);
        if (index >= placement_count)
            return 0;
        uint64_t p = placements + (uint64_t)index * STRB_PLACEMENT_ROW;
        int32_t first = flash_i16(r, p + 2), end = flash_i16(r, p + 4);
        uint32_t depth = flash_u16(r, p + 8);
        uint32_t keyframe_count = flash_u32(r, p + 28);
        uint64_t keyframes = flash_u32(r, p + 24);
        // A placement lives from first up to but not including end, and the frame list must agree
        // with that. Only a shape with the fields at +10 and +20 zero is accepted.
        if (flash_u16(r, p) != STRB_KIND_SHAPE || first > k || k >= end || flash_u16(r, p + 10) != 0 ||
            flash_u32(r, p + 20) != 0 || keyframe_count < 1 || !flash_inside(r, keyframes, 1, STRB_KEYFRAME_ROW))
            return 0;
        // Depth is not stored in the item, so the list order has to carry it. Equal depths are
        // allowed, a falling one refuses the movie.
        if (i > 0 && depth < previous_depth)
            return 0;
        previous_depth = depth;
        // There is one keyframe per frame since first, and the last one holds for the rest. With
        // first 5 and 3 keyframes, frame 6 uses keyframe 1 and frame 20 uses keyframe 2.
        uint32_t h = (uint32_t)(k - first);
        if (h > keyframe_count - 1)
            h = keyframe_count - 1;
        if (!flash_inside(r, keyframes, (uint64_t)h + 1, STRB_KEYFRAME_ROW))
            return 0;
        uint64_t key = keyframes + (uint64_t)h * STRB_KEYFRAME_ROW;
        float sx = flash_f32(r, key + 8), sy = flash_f32(r, key + 12);
        float tx = flash_f32(r, key + 16), ty = flash_f32(r, key + 20);
        // Without the two leading terms and with positive scales, the rectangle stays upright and
        // unmirrored, which is all that x, y, w and h can describe.
        if (!flash_approx_equal(flash_f32(r, key), 0.0f) || !flash_approx_equal(flash_f32(r, key + 4), 0.0f) ||
            !isfinite(sx + sy + tx + ty) || !(sx > 0.0f) || !(sy > 0.0f))
            return 0;
        FlashFrameItem *item = &set->items[set->item_count];
        if (!flash_frames_image_quad(r, set, flash_u16(r, p + 6), item))
            return 0;
        // The shape's own rectangle is scaled, then moved: x 10 and w 20 with scale 2 and offset 5
        // become x 25 and w 40.
        item->x = sx * item->x + tx;
        item->w = sx * item->w;
        item->y = sy * item->y + ty;
        item->h = sy * item->h;
        for (int c = 0; c < 4; c++) {
            int8_t v = (int8_t)r->bytes[key + 24 + c];
            // Colour bytes 0 to 127 are doubled, so 64 becomes 128, and a byte with the top bit
            // set means full, 255.
            item->color[c] = v < 0 ? 255 : (uint8_t)(v * 2);
        }
        // Counted only once the item is complete.
        set->item_count++;
    }
    return 1;
}

// The cheap header and table checks run before any image is decoded, and the images come before
// the frames because each quad needs the size of its bitmap.
static int flash_frames_build(const FlashReader *r, FlashFrameSet *set)
{
    if (r->size < FLASH_MIN_FILE || memcmp(r->bytes, "STRB", 4) != 0 || flash_u32(r, 4) != 0 ||
        flash_u32(r, STRB_H_SIZE) > r->size || flash_u32(r, STRB_H_SPRITES + 4) != 1)
        return 0;
    set->width = flash_f32(r, STRB_H_WIDTH);
    set->height = flash_f32(r, STRB_H_HEIGHT);
    set->frame_rate = flash_f32(r, STRB_H_FRAME_RATE);
    if (!flash_in_range(set->width, FLASH_MAX_STAGE) || !flash_in_range(set->height, FLASH_MAX_STAGE) ||
        !flash_in_range(set->frame_rate, FLASH_MAX_FPS))
        return 0;

    uint64_t sprite = flash_u32(r, STRB_H_SPRITES);
    if (!flash_inside(r, sprite, 1, STRB_SPRITE_ROW))
        return 0;
    int32_t frame_count = (int32_t)flash_u32(r, sprite + 32);
    // The frame list must have exactly one row per frame.
    if (frame_count < 1 || frame_count > FLASH_MAX_FRAMES || flash_u32(r, sprite + 28) != (uint32_t)frame_count)
        return 0;
    // These checks cover the placement and frame list tables as a whole, so flash_frames_frame
    // reads their rows without testing each one.
    if (flash_u32(r, sprite + 4) > FLASH_MAX_PLACEMENTS ||
        !flash_inside(r, flash_u32(r, sprite), flash_u32(r, sprite + 4), STRB_PLACEMENT_ROW) ||
        !flash_inside(r, flash_u32(r, sprite + 24), (uint64_t)frame_count, STRB_FRAME_LIST_ROW))
        return 0;
    int loop = flash_frames_loop(r, sprite, frame_count);
    if (loop < 0)
        return 0;
    // The last frame carries the jump and is left out of the cycle: 10 frames with the action
    // repeat frames 0 to 8.
    set->loop_length = loop ? (uint32_t)frame_count - 1 : 0;
    if (!flash_frames_images(r, set))
        return 0;

    set->frames = (FlashFrame *)calloc((size_t)frame_count, sizeof *set->frames);
    if (!set->frames)
        return 0;
    set->frame_count = (uint32_t)frame_count;
    uint32_t capacity = 0;
    for (int32_t k = 0; k < frame_count; k++) {
        if (!flash_frames_frame(r, set, sprite, k, &capacity))
            return 0;
    }
    return 1;
}

// Returns 1 with a filled set that the caller must pass to flash_frames_free, or 0 with the set
// zeroed. Whatever out held before is overwritten, not freed.
int flash_frames_open(const uint8_t *bytes, uint64_t size, FlashFrameSet *out)
{
    if (!out)
        return 0;
    memset(out, 0, sizeof *out);
    if (!bytes)
        return 0;
    FlashReader reader = {bytes, size};
    if (!flash_frames_build(&reader, out)) {
        flash_frames_free(out);
        return 0;
    }
    return 1;
}

// Turns a time into a frame index that wraps round, with or without a loop action. At 24 frames
// per second, 0.5 seconds is frame 12, which a loop length of 9 turns into frame 3. Times that are
// zero, negative or not finite give frame 0.
uint32_t flash_frames_frame_at(const FlashFrameSet *set, double seconds)
{
    if (!set || set->frame_count == 0 || !isfinite(seconds) || !(seconds > 0.0))
        return 0;
    double frame = floor((double)set->frame_rate * seconds);
    double modulus = set->loop_length ? (double)set->loop_length : (double)set->frame_count;
    /* fmod keeps times far beyond the 32-bit frame range exact enough and in range */
    double index = fmod(frame, modulus);
    // Written so that a NaN from fmod, as when the product above overflows to infinity, also falls
    // back to frame 0.
    if (!(index >= 0.0) || index >= modulus)
        return 0;
    return (uint32_t)index;
}

// Zeroing the set afterwards leaves no stale pointers or counts, and flash_frames_frame_at then
// answers 0 for it.
void flash_frames_free(FlashFrameSet *set)
{
    if (!set)
        return;
    asset_free_textures(set->images, (int)set->image_count);
    free(set->frames);
    free(set->items);
    memset(set, 0, sizeof *set);
}
