/*
 * strb_file.cpp: the movie file image: bounds-checked field reads, the
 * table walkers' row arithmetic, opening (header checks, bitmaps, the
 * root clip) and the drawing table.
 *
 * Every field is read through a range check against the image: a field
 * outside the file reads as 0 and a string outside it as empty, so a
 * truncated or hostile movie is played with zeros instead of crashing.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "disc/asset/disc_asset.h"
#include "platform/host/host.h"
#include "ui/strb/strb_local.h"

// One table serves every player. It is zeroed until strb_set_video runs, so each hook in it may be
// null and is tested before it is called.
static StrbVideo g_video;

// Copies the table, so the caller's struct need not outlive the call. Null clears it, after which
// movies still open but get no textures. Bitmaps are created through the table installed at
// opening and freed through the one installed at closing, so both moments need matching hooks.
void strb_set_video(const StrbVideo *video)
{
    if (video)
        g_video = *video;
    else
        memset(&g_video, 0, sizeof(g_video));
}

const StrbVideo *strb_video(void)
{
    return &g_video;
}

// A result of 0 can mean a stored zero or a field outside the file. Callers that must tell the two
// apart check the range themselves with strb_list_ok.
uint32_t strb_read_u32(const StrbPlayer *player, uint64_t offset)
{
    if (!player || !plat_range_ok(player->length, offset, 4))
        return 0;
    return plat_read_u32le(player->bytes + offset);
}

float strb_read_f32(const StrbPlayer *player, uint64_t offset)
{
    if (!player || !plat_range_ok(player->length, offset, 4))
        return 0.0f;
    return plat_read_f32le(player->bytes + offset);
}

uint32_t strb_read_u16(const StrbPlayer *player, uint64_t offset)
{
    if (!player || !plat_range_ok(player->length, offset, 2))
        return 0;
    return plat_read_u16le(player->bytes + offset);
}

// Sign-extends the 16 stored bits, so 0xFFFF comes back as -1. A field outside the file still
// gives 0.
int32_t strb_read_i16(const StrbPlayer *player, uint64_t offset)
{
    return (int16_t)strb_read_u16(player, offset);
}

uint32_t strb_read_u8(const StrbPlayer *player, uint64_t offset)
{
    if (!player || offset >= player->length)
        return 0;
    return player->bytes[offset];
}

// The terminating zero must lie inside the image too, otherwise a caller's strlen would run past
// the buffer. The result points into player->bytes, so it is valid only until strb_close.
const char *strb_string(const StrbPlayer *player, uint64_t offset)
{
    if (!player || offset >= player->length)
        return "";
    const char *start = (const char *)player->bytes + offset;
    if (!memchr(start, 0, player->length - offset))
        return "";
    return start;
}

// True when the whole list fits. The division test comes first because count * row could wrap in
// 64 bits and make a huge list look small.
int strb_list_ok(const StrbPlayer *player, uint64_t offset, uint64_t count, uint64_t row)
{
    if (!player || (row && count > UINT64_MAX / row))
        return 0;
    return plat_range_ok(player->length, offset, count * row);
}

// Limits a count to the rows that at least start inside the file, rounding up so that a cut-off
// last row is kept and its lost fields read as 0. With length 100, offset 90 and row 8 it allows
// (10 + 7) / 8 = 2 rows, at 90 and 98.
uint32_t strb_clamp_count(const StrbPlayer *player, uint64_t offset, uint32_t count, uint64_t row)
{
    if (!player || offset >= player->length || row == 0)
        return 0;
    uint64_t starting = (player->length - offset + row - 1) / row;
    return count < starting ? count : (uint32_t)starting;
}

// A table in the header is a pair of words: the file offset of its rows at field, and their count
// at field + 4.
uint32_t strb_table_count(const StrbPlayer *player, uint32_t field)
{
    return strb_read_u32(player, field + 4u);
}

// The sum is done in 64 bits so that a large index lands past the end of the file instead of
// wrapping back into it. The index is not compared with the table's count here; that is up to the
// caller.
uint64_t strb_table_row(const StrbPlayer *player, uint32_t field, uint32_t index, uint32_t row)
{
    return (uint64_t)strb_read_u32(player, field) + (uint64_t)index * row;
}

// A negative sprite turns into a huge unsigned index, whose row normally lies far beyond the file
// and so reads as zeros.
static uint64_t sprite_row(const StrbPlayer *player, int32_t sprite)
{
    return strb_table_row(player, STRB_H_SPRITES, (uint32_t)sprite, STRB_SPRITE_ROW);
}

// Never below 1: a count that is zero, negative or outside the file counts as a single frame.
int32_t strb_sprite_frame_count(const StrbPlayer *player, int32_t sprite)
{
    int32_t count = (int32_t)strb_read_u32(player, sprite_row(player, sprite) + 32);
    return count > 0 ? count : 1;
}

// Gives 0 unless the whole sprite row is inside the file. The stored count is then cut to what the
// file can hold, so a loop up to this value stays bounded however large the stored number is.
uint32_t strb_sprite_placement_count(const StrbPlayer *player, int32_t sprite)
{
    uint64_t row = sprite_row(player, sprite);
    if (!strb_list_ok(player, row, 1, STRB_SPRITE_ROW))
        return 0;
    uint64_t list = strb_read_u32(player, row);
    return strb_clamp_count(player, list, strb_read_u32(player, row + 4), STRB_PLACEMENT_ROW);
}

// For a sprite row outside the file the list base is 0 and the result counts from the start of the
// file. Keep index below strb_sprite_placement_count, which is 0 for such a sprite.
uint64_t strb_placement_offset(const StrbPlayer *player, int32_t sprite, uint32_t index)
{
    uint64_t row = sprite_row(player, sprite);
    uint64_t list = strb_list_ok(player, row, 1, STRB_SPRITE_ROW) ? strb_read_u32(player, row) : 0;
    return list + (uint64_t)index * STRB_PLACEMENT_ROW;
}

// The word at +36 is 0 for a placement without a name. It has to be tested before the offset at
// +32, since an offset of 0 would otherwise yield the file's own "STRB" signature as the name.
const char *strb_placement_name(const StrbPlayer *player, uint64_t placement)
{
    if (!strb_list_ok(player, placement, 1, STRB_PLACEMENT_ROW) || strb_read_u32(player, placement + 36) == 0)
        return "";
    return strb_string(player, strb_read_u32(player, placement + 32));
}

// Returns 0 only when memory runs out. A bitmap that cannot be read or decoded keeps a null
// texture and zero sizes in its slot, so the later indexes still match the file.
static int open_bitmaps(StrbPlayer *player)
{
    uint32_t count = strb_table_count(player, STRB_H_BITMAPS);
    // A count over the limit is treated as no bitmaps at all; the movie itself still opens.
    if (count > STRB_MAX_BITMAPS)
        count = 0;
    player->bitmap_count = count;
    // One spare element keeps the request above zero bytes when count is 0. calloc may return null
    // for an empty request, which the check below would take for a failure.
    player->bitmaps = (VideoTexture **)calloc(count + 1, sizeof(VideoTexture *));
    player->used_width = (int32_t *)calloc(count + 1, sizeof(int32_t));
    player->used_height = (int32_t *)calloc(count + 1, sizeof(int32_t));
    player->full_width = (int32_t *)calloc(count + 1, sizeof(int32_t));
    player->full_height = (int32_t *)calloc(count + 1, sizeof(int32_t));
    if (!player->bitmaps || !player->used_width || !player->used_height || !player->full_width ||
        !player->full_height)
        return 0;
    const StrbVideo *video = strb_video();
    for (uint32_t i = 0; i < count; i++) {
        uint64_t row = strb_table_row(player, STRB_H_BITMAPS, i, STRB_BITMAP_ROW);
        uint64_t offset = strb_read_u32(player, row);
        uint64_t size = strb_read_u32(player, row + 4);
        if (!plat_range_ok(player->length, offset, size))
            continue;
        AssetTexture *textures = NULL;
        int decoded = asset_decode_tex1(player->bytes + offset, size, &textures);
        // Only the first decoded texture is used. Its sizes are recorded even when there is no
        // create_texture hook, so they do not depend on a video backend being present.
        if (decoded >= 1) {
            const AssetTexture *first = &textures[0];
            player->used_width[i] = (int32_t)first->used_width;
            player->used_height[i] = (int32_t)first->used_height;
            player->full_width[i] = (int32_t)first->width;
            player->full_height[i] = (int32_t)first->height;
            if (video->create_texture)
                player->bitmaps[i] =
                    video->create_texture((int)first->used_width, (int)first->used_height, first->pixels);
        }
        // The decoded pixels are released right after the upload, so create_texture must not hold
        // on to the pointer it was given.
        if (decoded >= 1)
            asset_free_textures(textures, decoded);
    }
    return 1;
}

// Frees the clips and script arrays but leaves the movie data and textures in place. The focus is
// reset as well, because it could refer to a clip that has just been freed.
void strb_free_tree(StrbPlayer *player)
{
    if (player->root) {
        // The root is detached before it is freed, so nothing reached from strb_free_clip can find
        // a half-freed tree through the player. run_depth is 0 for the length of the call and is
        // then put back.
        StrbClip *root = player->root;
        player->root = NULL;
        int32_t depth = player->run_depth;
        player->run_depth = 0;
        strb_free_clip(player, root);
        player->run_depth = depth;
    }
    // Each clip is unlinked before it is freed and the head is read again on every pass, so clips
    // put on the list during a free are drained too.
    while (player->deferred) {
        StrbClip *clip = player->deferred;
        player->deferred = clip->next_deferred;
        clip->next_deferred = NULL;
        int32_t depth = player->run_depth;
        player->run_depth = 0;
        strb_free_clip(player, clip);
        player->run_depth = depth;
    }
    while (player->arrays) {
        StrbArray *array = player->arrays;
        player->arrays = array->next;
        free(array);
    }
    player->array_count = 0;
    player->focused_clip = NULL;
    player->focused_placement = -1;
}

// Also cleans up after a failed open: the player starts zeroed, so whatever was not reached yet is
// null or empty.
void strb_close(StrbPlayer *player)
{
    if (!player)
        return;
    strb_free_tree(player);
    const StrbVideo *video = strb_video();
    if (player->bitmaps) {
        for (uint32_t i = 0; i < player->bitmap_count; i++)
            if (player->bitmaps[i] && video->free_texture)
                video->free_texture(player->bitmaps[i]);
    }
    free(player->bitmaps);
    free(player->used_width);
    free(player->used_height);
    free(player->full_width);
    free(player->full_height);
    strb_free_fonts(player);
    while (player->shapes) {
        StrbTrapezoids *entry = player->shapes;
        player->shapes = entry->next;
        free(entry->trapezoids);
        free(entry);
    }
    free(player->live);
    strb_free_names(player);
    strb_free_machines(player);
    // The image goes near the end because pointers from strb_string lead into it.
    free(player->bytes);
    free(player);
}

// Takes ownership of bytes in every case: they are freed on failure and otherwise by strb_close.
// limits must not be null, while host, name and path may be.
StrbPlayer *strb_open_image_limited(uint8_t *bytes, uint64_t length, DiscVolume *volume, const char *path,
                                    const TextTable *text_table, const char *name, const StrbHost *host,
                                    const StrbLimits *limits)
{
    StrbPlayer *player = (StrbPlayer *)calloc(1, sizeof(StrbPlayer));
    if (!player) {
        free(bytes);
        fprintf(stderr, "strb: cannot read %s\n", path ? path : "");
        return NULL;
    }
    player->volume = volume;
    player->text_table = text_table;
    if (name)
        snprintf(player->name, sizeof(player->name), "%s", name);
    if (host)
        player->host = *host;
    // Zero is a valid placement index, so "no focus" has to be set explicitly to -1.
    player->focused_placement = -1;
    player->limits = *limits;
    if (player->limits.run_budget == 0)
        player->limits.run_budget = 1;
    // The image is attached before the header checks because those already use the strb_read
    // helpers, and so that strb_close frees it on refusal.
    player->bytes = bytes;
    player->length = bytes ? length : 0;

    // The null and length tests must come before memcmp. At least one sprite is required because
    // the root clip below is made from sprite 0.
    if (!bytes || length < STRB_HEADER_SIZE || memcmp(bytes, "STRB", 4) != 0 || strb_read_u32(player, 4) != 0 ||
        strb_table_count(player, STRB_H_SPRITES) == 0) {
        fprintf(stderr, "strb: cannot read %s\n", path ? path : "");
        strb_close(player);
        return NULL;
    }
    float rate = strb_read_f32(player, STRB_H_FRAME_RATE);
    // A NaN fails both comparisons, so it gets the default of 30 just like zero, negative rates
    // and rates above 240.
    player->frame_rate = rate > 0.0f && rate <= 240.0f ? rate : 30.0f;

    uint32_t fonts = strb_table_count(player, STRB_H_FONTS);
    player->font_count = fonts > STRB_MAX_FONTS ? 0 : fonts;
    if (!open_bitmaps(player) || !strb_open_fonts(player)) {
        fprintf(stderr, "strb: cannot read %s\n", path ? path : "");
        strb_close(player);
        return NULL;
    }

    // The root's first frame is set up here: its display list is filled before its actions run. If
    // the clip cannot be made, the player is still returned with a null root.
    player->root = strb_new_clip(player, 0, NULL, -1);
    if (player->root) {
        strb_update_display_list(player, player->root);
        strb_run_frame_actions(player, player->root);
    }
    return player;
}

StrbPlayer *strb_open_image(uint8_t *bytes, uint64_t length, DiscVolume *volume, const char *path,
                            const TextTable *text_table, const char *name, const StrbHost *host)
{
    const StrbLimits limits = {STRB_RUN_BUDGET, STRB_DRAW_BUDGET, STRB_MAX_CLIPS, STRB_MAX_SLOTS};
    return strb_open_image_limited(bytes, length, volume, path, text_table, name, host, &limits);
}

// A null path or a failed read passes null bytes on, which strb_open_image_limited reports and
// refuses.
StrbPlayer *strb_open(DiscVolume *volume, const char *path, const TextTable *text_table, const char *name,
                      const StrbHost *host)
{
    uint64_t length = 0;
    uint8_t *bytes = path ? (uint8_t *)disc_read_file(volume, path, &length) : NULL;
    return strb_open_image(bytes, length, volume, path, text_table, name, host);
}
