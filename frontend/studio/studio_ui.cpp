/*
 * studio_ui.cpp: the studio canvas on the window, its text in the disc's
 * face, the page opacity cap, pictures from the disc's page packages and
 * the common page rectangle.
 */
#include "frontend/studio/studio_local.h"

#include "ui/ui.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Fits a 640 by 448 canvas to the window and draws text and pictures on it in window pixels.
// studio_layout sets the scale and offsets that the text and panel code works from, and
// studio_load_face must succeed before any text is drawn. Measuring and drawing share the same
// glyph choice and advances, so centred and fitted text matches what appears. The opacity cap is
// shared state applied in studio_draw_text_left, which the other text calls go through.
static int32_t studio_cap = -1;
static int32_t studio_audit;

float studio_ui_scale(const StudioUi *ui)
{
    // The 1.5 covers a missing canvas and one that studio_layout has not sized yet.
    return ui && ui->scale > 0 ? ui->scale : 1.5f;
}

void studio_layout(StudioUi *ui, float width, float height)
{
    ui->width = width;
    ui->height = height;
    // The smaller ratio keeps the whole canvas in view. A 1280 by 1024 window gives 2 and 2.29, so
    // the scale is 2; the canvas then has no side margins and sits 128 pixels down, against the
    // bottom edge. Below a ratio of 0.4 the scale stops shrinking and the offsets can go negative.
    float s = fminf(width / 640.0f, height / 448.0f);
    ui->scale = s > 0.4f ? s : 0.4f;
    ui->offset_x = (width - 640.0f * ui->scale) / 2.0f;
    ui->offset_y = height - 448.0f * ui->scale;
}

int studio_window_sizes(int *ww, int *wh, int *dw, int *dh)
{
    *ww = *wh = *dw = *dh = 0;
    SDL_Window *window = video_get_window();
    if (!window)
        return 0;
    SDL_GetWindowSize(window, ww, wh);
    video_drawable_size(dw, dh);
    // A drawable without a usable size falls back to the window's, which makes the pixel ratio 1.
    if (*dw < 1 || *dh < 1) {
        *dw = *ww;
        *dh = *wh;
    }
    return 1;
}

// Window coordinates are scaled by drawable over window size: in a 1280 wide window with a 2560
// wide drawable, x 100 becomes 200. Without a window the input is passed through.
void studio_window_to_pixels(float x, float y, float *out_px, float *out_py)
{
    *out_px = x;
    *out_py = y;
    int ww, wh, dw, dh;
    if (!studio_window_sizes(&ww, &wh, &dw, &dh))
        return;
    // Keeps the divisions below from dividing by zero.
    ww = ww < 1 ? 1 : ww;
    wh = wh < 1 ? 1 : wh;
    *out_px = x * (float)dw / (float)ww;
    *out_py = y * (float)dh / (float)wh;
}

/* Printable pairs (a previous code of none or ' '..'~', then ' '..'~')
 * keep the face's kerning and advance at scale 1, which are whole units:
 * a line then costs one look-up a glyph, not a pass over two profiles. */
enum { STUDIO_PAIR_FIRST = 32, STUDIO_PAIR_CODES = 95 };

static int studio_pair_row(uint32_t previous)
{
    if (previous == 0)
        return 0;
    // Row 0 is for no previous code, and 32 to 126 take rows 1 to 95. The subtraction is unsigned,
    // so a code below 32 wraps to a huge value and gets -1 like one above 126.
    return previous - STUDIO_PAIR_FIRST < STUDIO_PAIR_CODES ? (int)(previous - STUDIO_PAIR_FIRST) + 1 : -1;
}

// Fills the table in full or leaves it null. Null is a working state: studio_advance then asks the
// face directly, more slowly but with the same results.
static void studio_build_pairs(StudioUi *ui)
{
    free(ui->pairs);
    ui->pairs = nullptr;
    int16_t *pairs = (int16_t *)malloc(sizeof(int16_t) * 2 * (STUDIO_PAIR_CODES + 1) * STUDIO_PAIR_CODES);
    if (!pairs)
        return;
    for (int row = 0; row <= STUDIO_PAIR_CODES; row++) {
        uint32_t previous = row == 0 ? 0 : (uint32_t)(row - 1 + STUDIO_PAIR_FIRST);
        for (int i = 0; i < STUDIO_PAIR_CODES; i++) {
            float kerning = 0;
            float advance = font_advance(&ui->face, previous, (uint32_t)(i + STUDIO_PAIR_FIRST), 1.0f, &kerning);
            // One fractional or too large value gives up the table, because storing it in 16 bits
            // would change the spacing.
            if (kerning != truncf(kerning) || advance != truncf(advance) || fabsf(kerning) > 32767.0f ||
                fabsf(advance) > 32767.0f) {
                free(pairs);
                return;
            }
            // Two values a pair, kerning then advance. For "V" (86) after "A" (65) the row is 34
            // and the column 54, so the entry starts at (34 * 95 + 54) * 2 = 6568.
            int16_t *e = &pairs[(row * STUDIO_PAIR_CODES + i) * 2];
            e[0] = (int16_t)kerning;
            e[1] = (int16_t)advance;
        }
    }
    ui->pairs = pairs;
}

/* The face's advance of `code` after `previous` at scale 1, with its
 * kerning. */
static float studio_advance(const StudioUi *ui, uint32_t previous, uint32_t code, float *kerning)
{
    int row = studio_pair_row(previous);
    // The same unsigned test as for the row; codes outside the printable range go to the face
    // itself.
    if (ui->pairs && row >= 0 && code - STUDIO_PAIR_FIRST < STUDIO_PAIR_CODES) {
        const int16_t *e = &ui->pairs[(row * STUDIO_PAIR_CODES + (int)(code - STUDIO_PAIR_FIRST)) * 2];
        *kerning = (float)e[0];
        return (float)e[1];
    }
    return font_advance(&ui->face, previous, code, 1.0f, kerning);
}

// Returns 1 at once when the face is already loaded; after a failure face_loaded stays 0, so a
// later call tries again.
int studio_load_face(StudioUi *ui, DiscVolume *disc)
{
    if (ui->face_loaded)
        return 1;
    uint64_t size = 0;
    uint8_t *bytes = disc ? (uint8_t *)disc_read_file(disc, "/font/system.fnt", &size) : nullptr;
    // An earlier try may have opened the face and then failed on its texture, so it is closed
    // before being opened anew.
    font_close(&ui->face);
    int opened = bytes && font_open(bytes, size, "hm_16", &ui->face) == 1;
    free(bytes);
    if (!opened) {
        font_close(&ui->face);
        printf("studio: dock names: face %s unavailable\n", "hm_16");
        fflush(stdout);
        return 0;
    }
    studio_build_pairs(ui);
    // The second atlas is preferred when the face has more than one. ui->atlas points to data held
    // by the face and is not freed on its own.
    const AssetTexture *atlas = ui->face.atlas_count > 1 ? &ui->face.atlas[1] : ui->face.atlas;
    ui->atlas = atlas;
    if (atlas && atlas->pixels && !ui->atlas_texture)
        ui->atlas_texture = hud_font_texture((int)atlas->used_width, (int)atlas->used_height, atlas->pixels);
    ui->face_loaded = ui->atlas_texture != nullptr;
    printf("studio: dock names in the disc's own face %s%s\n", "hm_16", ui->face_loaded ? "" : " - unavailable");
    fflush(stdout);
    return ui->face_loaded;
}

// Pointers and the loaded flag are cleared along with what they stood for, so a second call finds
// nothing to free twice and studio_load_face can start over.
void studio_free_ui(StudioUi *ui)
{
    if (ui->atlas_texture)
        video_free_texture(ui->atlas_texture);
    ui->atlas_texture = nullptr;
    ui->atlas = nullptr;
    font_close(&ui->face);
    free(ui->pairs);
    ui->pairs = nullptr;
    ui->face_loaded = 0;
}

/* The glyph a code point draws with: its own, else "?" (code set to it),
 * else none. A space ends the kerning, as everywhere the face is set:
 * its profile has no ink to kern against. */
static const UiGlyph *studio_glyph(const UiFont *face, uint32_t *code)
{
    const UiGlyph *glyph = font_glyph(face, *code);
    if (glyph)
        return glyph;
    glyph = font_glyph(face, '?');
    if (glyph)
        *code = '?';
    return glyph;
}

// The width is in face units at scale 1; callers multiply by 0.8, the size and the canvas scale to
// get pixels.
float studio_text_width(const StudioUi *ui, const char *text)
{
    if (!ui->face.glyphs || !text)
        return 0;
    float width = 0;
    uint32_t previous = 0;
    for (const char *p = text;;) {
        uint32_t code = font_utf8_next(&p);
        if (!code)
            break;
        // Control codes and characters without any glyph add no width and leave the previous code
        // as it was. studio_glyph may change the code to "?", so the advance below is that of the
        // glyph drawn.
        if (code < 32 || !studio_glyph(&ui->face, &code))
            continue;
        float kerning = 0;
        // The kerning is not added, matching the drawing, where it shifts a glyph but not the pen.
        width += studio_advance(ui, previous, code, &kerning);
        previous = code == ' ' ? 0 : code;
    }
    return width;
}

// Width grows in proportion to size, so one division finds the fit: text 400 pixels wide at size
// 0.8 gets 0.6 for a width of 300. Text that fits keeps its size, and a negative width gives 0 for
// text that has any width.
float studio_text_fit(const StudioUi *ui, const char *text, float size, float width)
{
    float drawn = studio_text_width(ui, text) * 0.8f * size * studio_ui_scale(ui);
    if (drawn > width && drawn > 0)
        return fmaxf(0.0f, width) * size / drawn;
    return size;
}

void studio_set_panel_cap(int32_t cap)
{
    studio_cap = cap;
}

int32_t studio_panel_cap(void)
{
    return studio_cap;
}

void studio_set_ink_audit(int32_t flag)
{
    studio_audit = flag;
}

/* The ink's alpha under the cap; the audit's uncapped run ends the
 * program on a text the cap should have hidden. */
static uint8_t studio_capped_alpha(const char *text, uint8_t alpha)
{
    // A negative cap, the starting value, means no limit, while 0 hides text altogether.
    if (studio_cap < 0)
        return alpha;
    if (studio_audit && getenv("KIVOSTUDIO_PANEL_INK_NEGATIVE")) {
        if (studio_cap < alpha) {
            fprintf(stderr, "panel text outlived its opacity: %s\n", text);
            fflush(stderr);
            exit(86);
        }
        return alpha;
    }
    // The cast cannot lose anything, since the cap is used just when it is no larger than the
    // 8-bit alpha.
    return alpha < studio_cap ? alpha : (uint8_t)studio_cap;
}

void studio_draw_text(const StudioUi *ui, const char *text, float centre_x, float y, float offset_x, float offset_y,
                      const uint8_t colour[4], float size)
{
    if (!ui->face_loaded || !text || !ui->atlas)
        return;
    // Pixels per face unit; it has to equal the factor in studio_draw_text_left, or the text would
    // sit off centre.
    float m = size * 0.8f * studio_ui_scale(ui);
    studio_draw_text_left(ui, text, centre_x - studio_text_width(ui, text) * m / 2.0f, y, offset_x, offset_y, colour,
                          size);
}

void studio_draw_text_left(const StudioUi *ui, const char *text, float left, float y, float offset_x, float offset_y,
                           const uint8_t colour[4], float size)
{
    if (!ui->face_loaded || !text || !ui->atlas)
        return;
    uint8_t ink[4] = {colour[0], colour[1], colour[2], studio_capped_alpha(text, colour[3])};
    // Fully hidden text costs no glyph look-ups or quads.
    if (ink[3] == 0)
        return;
    float m = size * 0.8f * studio_ui_scale(ui);
    float pen = left;
    // The texture was made from the used part of the atlas, so glyph positions are divided by the
    // used size.
    float aw = (float)ui->atlas->used_width, ah = (float)ui->atlas->used_height;
    uint32_t previous = 0;
    for (const char *p = text;;) {
        uint32_t code = font_utf8_next(&p);
        if (!code)
            break;
        if (code < 32)
            continue;
        // Comes before the advance because it may replace the code with "?".
        const UiGlyph *glyph = studio_glyph(&ui->face, &code);
        if (!glyph)
            continue;
        float kerning = 0;
        float advance = studio_advance(ui, previous, code, &kerning);
        previous = code == ' ' ? 0 : code;
        if (glyph->width > 0 && glyph->height > 0 && aw > 0 && ah > 0) {
            // Kerning moves this glyph alone; the pen stays on the advances that studio_text_width
            // adds up.
            float x = pen + kerning * m + offset_x, top = y + (float)glyph->y_offset * m + offset_y;
            float s0 = (float)glyph->atlas_x / aw, t0 = (float)glyph->atlas_y / ah;
            float s1 = (float)(glyph->atlas_x + glyph->width) / aw, t1 = (float)(glyph->atlas_y + glyph->height) / ah;
            float w = (float)glyph->width * m, h = (float)glyph->height * m;
            video_draw_quad_sheared(ui->atlas_texture, x, top, w, h, top, 0.0f, s0, t0, s1, t1, ink);
        }
        // Outside the ink test, so a space, or another glyph with nothing to draw, still moves the
        // pen.
        pen += advance * m;
    }
}

void studio_draw_dock_hint(const StudioUi *ui, const char *text, float centre_x, float y, const uint8_t colour[4])
{
    if (!ui->face_loaded || !text)
        return;
    float size = 0.92f, s = studio_ui_scale(ui);
    float width = studio_text_width(ui, text);
    // Treats centre_x as the middle of the space and allows 94 % of it: a centre at 640 gives
    // 1203.2 pixels.
    float room = 0.94f * 2.0f * centre_x;
    // At scale 2 a text of 1000 units would be 1472 pixels wide at size 0.92; with 1203.2 allowed
    // the size drops to 0.752.
    if (width * 0.8f * size * s > room && width > 0)
        size = 0.92f * room / (width * 0.8f * 0.92f * s);
    static const uint8_t shadow[4] = {0, 0, 0, 110};
    float left = centre_x - width * 0.8f * size * s / 2.0f;
    // The shadow goes first so that the text covers it, and its offset follows the canvas scale.
    // The opacity cap applies to both passes.
    studio_draw_text_left(ui, text, left, y, 0.7f * s, 0.7f * s, shadow, size);
    studio_draw_text_left(ui, text, left, y, 0, 0, colour, size);
}

// Decodes the entry's first texture and measures the box around its visible pixels. On failures
// before that the outputs are not written, so the caller should set them beforehand. The returned
// texture is not kept here and is the caller's to free.
VideoTexture *studio_load_disc_image(DiscVolume *disc, const char *package, const char *entry, int32_t *out_width,
                                     int32_t *out_height, float out_bounds[4])
{
    if (!disc)
        return nullptr;
    uint64_t size = 0, entry_size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, package, &size);
    uint8_t *data = bytes ? ui_package_read(bytes, size, entry, &entry_size) : nullptr;
    free(bytes);
    AssetTexture *textures = nullptr;
    // Missing data counts as -1, so a failed read and an entry without textures leave by the same
    // return.
    int count = data ? asset_decode_tex1(data, entry_size, &textures) : -1;
    free(data);
    if (count < 1)
        return nullptr;
    const AssetTexture *t = &textures[0];
    VideoTexture *texture = nullptr;
    if (t->pixels && t->used_width > 0 && t->used_height > 0) {
        texture = video_create_texture((int)t->used_width, (int)t->used_height, t->pixels);
        int w = (int)t->used_width, h = (int)t->used_height;
        // The box starts inside out, so the first visible pixel sets its four sides; right still
        // at -1 afterwards means none was found.
        int left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (t->pixels[((size_t)y * (size_t)w + (size_t)x) * 4 + 3] > 24) {
                    left = x < left ? x : left;
                    right = x > right ? x : right;
                    top = y < top ? y : top;
                    bottom = y > bottom ? y : bottom;
                }
        // A picture with no pixel above alpha 24 keeps the whole image as its bounds.
        float bounds[4] = {0, 0, 1, 1};
        if (right >= 0) {
            bounds[0] = (float)left / (float)w;
            bounds[1] = (float)top / (float)h;
            // One is added because the far edges lie past the last pixel: ink in columns 8 to 55
            // of 64 gives 0.125 to 0.875.
            bounds[2] = (float)(right + 1) / (float)w;
            bounds[3] = (float)(bottom + 1) / (float)h;
        }
        if (out_width)
            *out_width = w;
        if (out_height)
            *out_height = h;
        if (out_bounds)
            memcpy(out_bounds, bounds, sizeof bounds);
    }
    asset_free_textures(textures, count);
    return texture;
}

// The top is measured from the window's top and the bottom from the canvas, which sits at the
// window's bottom, so a tall window makes the panel taller.
void studio_panel_rect(StudioPanelRect *out, const StudioUi *ui)
{
    float s = studio_ui_scale(ui);
    float width = ui->width > 0 ? ui->width : 640.0f * s;
    out->x = 14.0f * s;
    out->y = 80.0f * s;
    out->width = width - 28.0f * s;
    float bottom = ui->offset_y + 333.0f * s;
    out->height = bottom - 80.0f * s;
    out->first_row = 136.0f * s;
    out->tab_line = 104.0f * s;
    out->row_height = 20.0f * s;
    // Twelve rows of 20 must end above the bottom. At scale 1 without an offset they would reach
    // 376 with the bottom at 333, so the rows shrink to (333 - 136 - 4) / 12, about 16.1.
    if (136.0f * s + 240.0f * s > bottom)
        out->row_height = (bottom - 136.0f * s - 4.0f * s) / 12.0f;
    out->value_edge = out->x + out->width;
}

int studio_value_side(const StudioUi *ui, const StudioPanelRect *rect, const char *value, float x)
{
    float s = studio_ui_scale(ui);
    float b = rect->value_edge > 0 ? rect->value_edge : rect->x + rect->width - 14.0f * s;
    // The value's size is fitted again here to find how wide it stands, with at most 48 % of the
    // row's inner width.
    float size = studio_text_fit(ui, value, 0.8f, (b - rect->x - 24.0f * s) * 0.48f);
    float v = studio_text_width(ui, value) * 0.8f * size * s;
    // The left half of the value gives -1 and the right half 1, with some margin outside. At scale
    // 1, a value 80 wide ending at 600 gives -1 from 514 up to 560 and 1 from 560 to 610;
    // elsewhere the result is 0.
    if (x >= b - v - 6.0f * s && x < b - v / 2.0f)
        return -1;
    if (x >= b - v / 2.0f && x <= b + 10.0f * s)
        return 1;
    return 0;
}
