/*
 * launcher_font.cpp: the launcher font: DejaVu Sans carried in the
 * program, baked once into a 512 x 512 coverage picture at 44 pixels for
 * the characters 32..127, and its text drawn as one quad per glyph in the
 * video layer's shared 2D batch.
 */
#include "frontend/launcher/launcher_local.h"

#include <stdlib.h>
#include <string.h>

#include <stb/stb_truetype.h>

// Bakes the glyph table and its coverage, uploads that as a texture, then lays out text from the
// table. Measuring needs only the baked table, while drawing also needs the texture, so the font
// must be loaded before text appears; until then draw calls do nothing. Both steps keep their
// outcome in static state.
enum { FONT_SIDE = 512, FONT_FIRST = 32, FONT_COUNT = 96 };
static const float font_pixel_height = 44.0f;

static struct {
    int32_t baked;  /* the glyphs exist */
    int32_t tried;  /* the texture was attempted */
    stbtt_bakedchar glyphs[FONT_COUNT];
    VideoTexture *texture;
} launcher_font;

// Once baked, a call without an output buffer returns at once; one with a buffer bakes again,
// because the coverage isn't kept. A failed bake is remembered for good, but running out of memory
// here is not, so a later call may retry.
int launcher_font_bake_glyphs(uint8_t *coverage_out)
{
    static int32_t failed;
    if ((launcher_font.baked && !coverage_out) || failed)
        return launcher_font.baked;
    uint8_t *coverage = (uint8_t *)calloc((size_t)FONT_SIDE * FONT_SIDE, 1);
    if (!coverage)
        return 0;
    int rows = stbtt_BakeFontBitmap(launcher_face_body, 0, font_pixel_height, coverage, FONT_SIDE, FONT_SIDE,
                                    FONT_FIRST, FONT_COUNT, launcher_font.glyphs);
    // stb_truetype returns a positive row only when all the glyphs fitted; zero or a negative
    // result counts as failure.
    launcher_font.baked = rows > 0;
    failed = !launcher_font.baked;
    if (coverage_out && launcher_font.baked)
        memcpy(coverage_out, coverage, (size_t)FONT_SIDE * FONT_SIDE);
    free(coverage);
    return launcher_font.baked;
}

int launcher_font_load(void)
{
    if (launcher_font.tried)
        return launcher_font.texture != nullptr;
    // Set before the work, so a failed load is neither retried nor reported again.
    launcher_font.tried = 1;
    uint8_t *coverage = (uint8_t *)malloc((size_t)FONT_SIDE * FONT_SIDE);
    uint8_t *rgba = (uint8_t *)malloc((size_t)FONT_SIDE * FONT_SIDE * 4);
    if (coverage && rgba && launcher_font_bake_glyphs(coverage)) {
        for (size_t i = 0; i < (size_t)FONT_SIDE * FONT_SIDE; i++) {
            // White everywhere with the coverage as alpha leaves the text's colour to each draw
            // call.
            rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 255;
            rgba[4 * i + 3] = coverage[i];
        }
        launcher_font.texture = video_create_texture(FONT_SIDE, FONT_SIDE, rgba);
    }
    free(coverage);
    free(rgba);
    if (!launcher_font.texture)
        fprintf(stderr, "launcher: the launcher font did not load\n");
    return launcher_font.texture != nullptr;
}

// y is the baseline, as the baked offsets are relative to it. Spacing is added unscaled after each
// glyph, and launcher_text_width doesn't include it.
void launcher_draw_text_spaced(const char *text, float x, float y, float scale, float spacing,
                               const uint8_t colour[4])
{
    if (!text || !colour || !launcher_font.texture)
        return;
    const float side = (float)FONT_SIDE;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        // Bytes outside 32..127, such as newlines or UTF-8 sequences, draw nothing and don't move
        // the pen.
        if (*p < FONT_FIRST || *p >= FONT_FIRST + FONT_COUNT)
            continue;
        const stbtt_bakedchar *g = &launcher_font.glyphs[*p - FONT_FIRST];
        // A glyph with an empty box, like the space, gets no quad but still advances.
        if (g->x0 < g->x1)
            video_draw_quad(launcher_font.texture, x + scale * g->xoff, y + scale * g->yoff,
                            (float)(g->x1 - g->x0) * scale, (float)(g->y1 - g->y0) * scale, g->x0 / side,
                            g->y0 / side, g->x1 / side, g->y1 / side, colour);
        x += scale * g->xadvance + spacing;
    }
}

void launcher_draw_text(const char *text, float x, float y, float scale, const uint8_t colour[4])
{
    launcher_draw_text_spaced(text, x, y, scale, 0.0f, colour);
}

// Gives -1 before the glyphs are baked, to tell that apart from the 0 of null or empty text. At
// scale 0.5, advances of 20 and 24 add up to 22.
float launcher_text_width(const char *text, float scale)
{
    if (!launcher_font.baked)
        return -1.0f;
    float width = 0.0f;
    for (const unsigned char *p = (const unsigned char *)(text ? text : ""); *p; p++)
        if (*p >= FONT_FIRST && *p < FONT_FIRST + FONT_COUNT)
            width += scale * launcher_font.glyphs[*p - FONT_FIRST].xadvance;
    return width;
}
