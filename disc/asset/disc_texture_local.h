/*
 * disc_texture_local.h: what the two files of the Tex1 decoder share: the
 * palette as packed texels, and the whole-block paths that
 * disc_texture_blocks.cpp runs where the processor allows, beside the
 * texel-at-a-time reference in disc_texture.cpp.
 */
#ifndef KIVO_DISC_TEXTURE_LOCAL_H
#define KIVO_DISC_TEXTURE_LOCAL_H

#include <stdint.h>

/* A palette as packed texels: with converted alpha for the base level and
 * with raw alpha for the mips and the alpha plane. */
typedef struct TexPalette {
    uint8_t converted[256][4];
    uint8_t raw[256][4];
} TexPalette;

/* Which whole-block paths run: the best the processor has, unless turned
 * down (asset_tex1_use_blocks). */
#define TEX_BLOCKS_OFF 0
#define TEX_BLOCKS_SSSE3 1
int tex_blocks_enabled(void);

/* A 32-bit image into the emulated memory, block by block; the same
 * stores, in an order that gives the same memory, as the texel-at-a-time
 * writer. Images wider than TEX_BLOCK_WRITE_MAX_WIDTH can overwrite their
 * own pixels within one row of blocks and must be written texel by texel. */
#define TEX_BLOCK_WRITE_MAX_WIDTH 32768u
void tex_write32_blocks(uint8_t *memory, const uint8_t *source, uint32_t block, uint32_t bw, uint32_t width,
                        uint32_t height);

/* One level (base or mip) read back block by block: `rgba` gets
 * converted alpha and `plane` the raw alpha when `plane` is given; without
 * a plane (mip levels) `rgba` keeps the raw alpha. `pal` is needed by the
 * indexed formats only. */
void tex_read_blocks(const uint8_t *memory, uint32_t format, uint32_t block, uint32_t bw, uint32_t width,
                     uint32_t height, const TexPalette *pal, uint8_t *rgba, uint8_t *plane);

#endif
