/*
 * hud_primitives.cpp: what every item of the race display draws through:
 * placement with the widescreen edge shift, elements, plain rectangles,
 * text in the race fonts (monospaced digits, an outline pass for variant
 * 0, letter spacing), rich text, lap times and the blink animation.
 */
#include "present/hud/hud_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Holds the shared drawing and formatting steps of the display. Draw calls go from position and
// size through hud_place and hud_faded to the video layer, and read alpha, vertical offset,
// widescreen and letter spacing from hud_state, so callers set those first. Text is measured and
// drawn by the same pen step, which keeps alignment exact as long as the spacing does not change
// in between. Rich text splits a string into runs and sends each through the plain string
// functions. Times, blinking and text formats need no drawing state.
int32_t hud_trunc(float v) { return plat_trunc_i32(v); }

float hud_clamp(float v, float lo, float hi)
{
    // Written as a negated comparison so that NaN ends up at lo.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

uint8_t hud_alpha_byte(float value)
{
    // Scales by 256 and caps: 0.5 gives 128, and values from 255/256 upwards give 255. NaN gives
    // 0.
    float a = value * 256.0f;
    if (!(a > 0.0f))
        return 0;
    return a >= 255.0f ? 255 : (uint8_t)a;
}

void hud_rgba(uint8_t out[4], int r, int g, int b, int a)
{
    out[0] = (uint8_t)r;
    out[1] = (uint8_t)g;
    out[2] = (uint8_t)b;
    out[3] = (uint8_t)a;
}

// Reads red from the low byte, then green and blue. The word's top byte is ignored, because its
// meaning differs between callers; they pass the opacity as a.
void hud_word_rgba(uint8_t out[4], uint32_t word, int a)
{
    hud_rgba(out, (int)(word & 0xFF), (int)((word >> 8) & 0xFF), (int)((word >> 16) & 0xFF), a);
}

/* The caller's alpha times the alpha factor. */
static void hud_faded(uint8_t out[4], const uint8_t colour[4])
{
    memcpy(out, colour, 4);
    float a = (float)colour[3] * hud_clamp(hud_state.alpha, 0.0f, 1.0f);
    out[3] = (uint8_t)(a >= 255.0f ? 255 : a);
}

// The low two bits align (1 right, 2 or 3 centred), bit 4 enables the widescreen shift and bit 8
// sends it right. Flags 13 with x = 600 and size 40 give 656 in widescreen and 560 otherwise.
float hud_place(uint8_t flags, float x, float size)
{
    if ((flags & 4) && hud_state.widescreen)
        x += (flags & 8) ? 96.0f : -96.0f;
    switch (flags & 3) {
    case 1:
        return x - size;
    case 2:
    case 3:
        return x - size / 2.0f;
    default:
        return x;
    }
}

void hud_place_box(const HudPlacement *p, float width, float height, float *x, float *y)
{
    *x = hud_place(p->x_flags, (float)p->x, width);
    *y = hud_place(p->y_flags, (float)p->y, height);
}

// A bad index and an element without a texture both give null, so one test covers callers. The
// pointer refers into hud and lives no longer than it.
const HudElement *hud_element(const RaceHud *hud, int32_t element)
{
    if (!hud || element < 0 || element >= HUD_ELEMENT_COUNT || !hud->elements[element].texture)
        return nullptr;
    return &hud->elements[element];
}

void hud_draw_element_uv(RaceHud *hud, int32_t element, float x, float y, float width, float height, float u0,
                         float v0, float u1, float v1, const uint8_t colour[4])
{
    const HudElement *e = hud_element(hud, element);
    if (!e)
        return;
    uint8_t c[4];
    hud_faded(c, colour);
    // The vertical offset is added here, so callers must pass y without it.
    video_draw_quad(e->texture, x, y + hud_state.offset_y, width, height, u0, v0, u1, v1, c);
}

void hud_draw_element(RaceHud *hud, int32_t element, uint8_t x_flags, uint8_t y_flags, float x, float y,
                      float width, float height, const uint8_t colour[4])
{
    const HudElement *e = hud_element(hud, element);
    if (!e)
        return;
    // Settled before placement, because right and centre alignment need the final size. If either
    // measure is not positive, both are replaced by the element's own.
    if (width <= 0.0f || height <= 0.0f) {
        width = (float)e->width;
        height = (float)e->height;
    }
    y = hud_place(y_flags, y, height);
    x = hud_place(x_flags, x, width);
    hud_draw_element_uv(hud, element, x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

void hud_fill_rect(float x, float y, float width, float height, const uint8_t colour[4])
{
    uint8_t c[4][4];
    // One faded colour is copied to all four corners, which makes the gradient quad a flat fill.
    hud_faded(c[0], colour);
    memcpy(c[1], c[0], 4);
    memcpy(c[2], c[0], 4);
    memcpy(c[3], c[0], 4);
    video_draw_quad_gradient(nullptr, x, y + hud_state.offset_y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, c);
}

/* ---- text ---- */

float hud_font_line_height(const HudFont *font) { return font ? (float)font->font.line_height : 0.0f; }

float hud_font_ascent(const HudFont *font) { return font ? (float)font->font.ascent : 0.0f; }

// Returns a copy that shares the source's textures, so the source must outlive it. Its scales
// multiply those already set, and next is cleared so the copy is not linked to another font.
HudFont hud_font_scaled(const HudFont *font, float fx, float fy)
{
    HudFont copy = *font;
    copy.scale_x *= fx;
    copy.scale_y *= fy;
    copy.next = nullptr;
    return copy;
}

// Digits and character 127, the placeholder in empty times, skip kerning so that changing figures
// do not shift.
static int hud_unkerned(uint32_t c) { return (c >= '0' && c <= '9') || c == 127; }

/* One step of the text walk: the advance (unscaled) and the glyph's x
 * offset, updating the kerning chain. */
typedef struct HudPen {
    // The last character that can take part in kerning; 0 means none.
    uint32_t previous;
} HudPen;

static float hud_pen_step(const HudFont *font, HudPen *pen, uint32_t code, const UiGlyph **out_glyph,
                          float *x_offset)
{
    const UiGlyph *g = font_glyph(&font->font, code);
    *out_glyph = g;
    *x_offset = 0.0f;
    float advance;
    // An unknown character advances by the font's default, without letter spacing, and breaks the
    // kerning chain.
    if (!g) {
        pen->previous = 0;
        return (float)font->font.default_advance;
    }
    if (hud_unkerned(code) || hud_unkerned(pen->previous)) {
        advance = (float)g->advance;
        // Digits 1 to 9 borrow the advance of 0: if 1 is 6 wide and 0 is 10, the pen still moves
        // 10.
        if (code >= '1' && code <= '9') {
            const UiGlyph *zero = font_glyph(&font->font, '0');
            if (zero)
                advance = (float)zero->advance;
        }
        *x_offset = (float)g->x_offset;
    } else {
        advance = font_advance(&font->font, pen->previous, code, 1.0f, x_offset);
    }
    advance += hud_state.spacing;
    // A space ends the chain, so the next glyph is not kerned against the one before it.
    pen->previous = code == ' ' ? 0 : code;
    return advance;
}

float hud_measure_string(const HudFont *font, const char *text)
{
    if (!font || !text)
        return 0.0f;
    HudPen pen = {0};
    float width = 0.0f;
    for (const char *p = text;;) {
        uint32_t code = font_utf8_next(&p);
        if (!code)
            break;
        const UiGlyph *g;
        float offset;
        width += hud_pen_step(font, &pen, code, &g, &offset);
    }
    // Advances are summed unscaled and scaled once. The last character's advance and spacing count
    // towards the width.
    return width * font->scale_x;
}

static float hud_baseline(const HudFont *font, float y, int32_t align)
{
    float lh = hud_font_line_height(font), asc = hud_font_ascent(font);
    // 4 takes y as the top of the line, 8 as the bottom, 12 as the middle, and otherwise y is the
    // baseline. With line height 20, ascent 15 and y = 100 the baselines are 115, 95, 105 and 100.
    switch (align & 12) {
    case 4:
        return y + asc * font->scale_y;
    case 8:
        return y - (lh - asc) * font->scale_y;
    case 12:
        return y - lh / 2.0f * font->scale_y + asc * font->scale_y;
    default:
        return y;
    }
}

static void hud_text_pass(const HudFont *font, VideoTexture *texture, float x, float baseline,
                          const uint8_t colour[4], const char *text)
{
    if (!font->font.atlas || font->font.atlas_count < 1)
        return;
    // The used size of the first atlas turns glyph pixels into texture coordinates; the test below
    // prevents a division by zero.
    float aw = (float)font->font.atlas[0].used_width, ah = (float)font->font.atlas[0].used_height;
    if (!(aw > 0.0f) || !(ah > 0.0f))
        return;
    HudPen pen = {0};
    float pen_x = x;
    for (const char *p = text;;) {
        uint32_t code = font_utf8_next(&p);
        if (!code)
            break;
        const UiGlyph *g;
        float offset;
        float advance = hud_pen_step(font, &pen, code, &g, &offset);
        // A glyph without area, such as a blank, draws nothing but still moves the pen.
        if (g && g->width > 0 && g->height > 0) {
            float gx = pen_x + offset * font->scale_x, gy = baseline + (float)g->y_offset * font->scale_y;
            video_draw_quad_sheared(texture, gx, gy, (float)g->width * font->scale_x,
                                    (float)g->height * font->scale_y, 0.0f, 0.0f, (float)g->atlas_x / aw,
                                    (float)g->atlas_y / ah, (float)(g->atlas_x + g->width) / aw,
                                    (float)(g->atlas_y + g->height) / ah, colour);
        }
        pen_x += advance * font->scale_x;
    }
}

void hud_draw_string(const HudFont *font, float x, float y, int32_t align, const uint8_t colour[4],
                     const char *text)
{
    if (!font || !text || !text[0])
        return;
    float width = hud_measure_string(font, text);
    // The low bits align x: for a width of 100, 2 moves the start left by 100 and 3 by 50.
    if ((align & 3) == 2)
        x -= width;
    else if ((align & 3) == 3)
        x -= width / 2.0f;
    float baseline = hud_baseline(font, y, align) + hud_state.offset_y;
    uint8_t c[4];
    hud_faded(c, colour);
    // The outline goes first, so that the face covers its middle, and it takes the same faded
    // alpha.
    if (font->variant == 0) {
        uint8_t black[4] = {0, 0, 0, c[3]};
        hud_text_pass(font, font->outline, x, baseline, black, text);
    }
    hud_text_pass(font, font->face, x, baseline, c, text);
}

float hud_draw_string_fitted(const HudFont *font, float x, float y, const uint8_t colour[4], const char *text,
                             float max_width)
{
    if (!font)
        return 0.0f;
    HudFont copy = hud_font_scaled(font, 1.0f, 1.0f);
    float width = hud_measure_string(font, text);
    if (width > max_width && width > 0.0f) {
        // Shrinks both directions alike: a width of 300 with a limit of 200 gives two thirds. The
        // returned line height is scaled too.
        float f = max_width / width;
        copy = hud_font_scaled(font, f, f);
    }
    hud_draw_string(&copy, x, y, 15, colour, text);
    return hud_font_line_height(&copy) * copy.scale_y;
}

// Returns 1 once the font is found, even if the text is empty.
int hud_draw_text(RaceHud *hud, const char *spec, float x, float y, int32_t align, const uint8_t colour[4],
                  const char *text)
{
    if (!hud || !spec || !text)
        return 0;
    HudFont *font = hud_get_font(hud, spec);
    if (!font)
        return 0;
    hud_draw_string(font, x, y, align, colour, text);
    return 1;
}

/* ---- rich text ---- */

static const uint8_t *hud_button_colour(char c)
{
    static const uint8_t grey[3] = {100, 100, 100}, c_col[3] = {0, 153, 155}, d_col[3] = {247, 28, 84},
                         e_col[3] = {81, 114, 179}, f_col[3] = {247, 104, 161};
    switch (c) {
    case 'c':
        return c_col;
    case 'd':
        return d_col;
    case 'e':
        return e_col;
    case 'f':
        return f_col;
    default:
        return grey;
    }
}

static float hud_rich_run(const HudFont *font, float x, float y, const uint8_t colour[4], const char *run,
                          size_t length, int draw)
{
    // A run is a slice without its own terminator, so it is copied first; bytes past 255 are cut.
    char buffer[256];
    if (length > 255)
        length = 255;
    memcpy(buffer, run, length);
    buffer[length] = 0;
    if (draw)
        hud_draw_string(font, x, y, 0, colour, buffer);
    return hud_measure_string(font, buffer);
}

// Draws or, with draw 0, only measures a text with two marks: %F and a name up to the next space
// changes the font, and %B with one character puts in a coloured symbol. Returns the full width
// either way.
float hud_draw_rich_text(RaceHud *hud, const HudFont *font, float x, float y, const uint8_t colour[4],
                         const char *text, int draw)
{
    if (!font || !text)
        return 0.0f;
    float total = 0.0f;
    const char *run = text;
    const char *p = text;
    while (*p) {
        // A percent sign that does not start a complete mark stays in the run as ordinary text.
        if (p[0] != '%' || (p[1] != 'F' && p[1] != 'B') || (p[1] == 'B' && !p[2]) || (p[1] == 'F' && !p[2])) {
            p++;
            continue;
        }
        // The text before the mark goes out first, while its own font is still current.
        total += hud_rich_run(font, x + total, y, colour, run, (size_t)(p - run), draw);
        if (p[1] == 'F') {
            const char *spec = p + 2;
            size_t n = strcspn(spec, " ");
            char name[32];
            // The copied name is limited to 31 characters, but p skips the whole name and the
            // space that ends it.
            size_t copy = n > 31 ? 31 : n;
            memcpy(name, spec, copy);
            name[copy] = 0;
            font = hud_get_font(hud, name);
            // If the font is not found, the rest of the text is dropped and the width so far is
            // returned.
            if (!font)
                return total;
            p = spec + n + (spec[n] == ' ' ? 1 : 0);
        } else {
            char glyph[2] = {p[2], 0};
            HudFont *gaiji = hud_get_font(hud, "Gaiji");
            // Without the symbol font the mark is skipped and takes up no width.
            if (gaiji) {
                const uint8_t *rgb = hud_button_colour(p[2]);
                uint8_t c[4] = {rgb[0], rgb[1], rgb[2], colour[3]};
                if (draw)
                    hud_draw_string(gaiji, x + total, y, 0, c, glyph);
                total += hud_measure_string(gaiji, glyph);
            }
            p += 3;
        }
        run = p;
    }
    // Sends the text after the last mark, or the whole string when there was none.
    total += hud_rich_run(font, x + total, y, colour, run, (size_t)(p - run), draw);
    return total;
}

/* ---- times ---- */

void hud_format_time(uint32_t ms, char out[16])
{
    // Gives dashes in the layout of a time; the nine bytes with terminator fit the buffer.
    if (ms >= (uint32_t)HUD_NO_TIME) {
        const char dashes[] = {127, '\'', 127, 127, '.', 127, 127, 127, 0};
        memcpy(out, dashes, sizeof dashes);
        return;
    }
    /* The minutes field shows at most 59: longer times print 59'59.999. */
    if (ms > 3599999u)
        ms = 3599999u;
    // 83456 ms prints as 1'23.456.
    snprintf(out, 16, "%u'%02u.%03u", ms / 60000u, ms / 1000u % 60u, ms % 1000u);
}

void hud_draw_time_text(RaceHud *hud, const HudPlacement *placement, const char *text, int icon)
{
    HudFont *font = hud_get_font(hud, "hn_20R");
    if (!font || !placement)
        return;
    float width = hud_measure_string(font, text);
    float x = hud_place(placement->x_flags, (float)placement->x, width);
    uint8_t grey[4] = {200, 200, 200, 255};
    hud_draw_string(font, x, (float)placement->y, 0, grey, text);
    const HudElement *e = hud_element(hud, HUD_EL_LAPTIME_ICON);
    if (icon && e) {
        uint8_t white[4] = {255, 255, 255, 255};
        // The icon hangs from the placement's right and bottom edges, not from the text's end:
        // with x = 400, width 100 and an icon 20 wide, it starts at 472.
        float right = x + (float)placement->width - 8.0f, bottom = (float)(placement->y + placement->height + 7);
        hud_draw_element_uv(hud, HUD_EL_LAPTIME_ICON, right - (float)e->width, bottom - (float)e->height,
                            (float)e->width, (float)e->height, 0.0f, 0.0f, 1.0f, 1.0f, white);
    }
}

void hud_draw_time(RaceHud *hud, const HudPlacement *placement, uint32_t ms, int icon)
{
    char text[16];
    hud_format_time(ms, text);
    hud_draw_time_text(hud, placement, text, icon);
}

/* ---- blink ---- */

void hud_blink_set(HudBlink *blink, float value, float period, float duty, float on_rate, float off_rate,
                   int32_t cycles, int32_t steady)
{
    blink->value = value;
    blink->phase = 0.0f;
    blink->period = period;
    blink->duty = duty;
    blink->on_rate = on_rate;
    blink->off_rate = off_rate;
    // A positive count blinks for that many periods, a negative one without end, and 0 goes
    // straight to the steady state.
    blink->cycles = cycles;
    blink->steady = steady;
}

void hud_blink_step(HudBlink *blink, float dt)
{
    int on;
    if (blink->cycles != 0) {
        blink->phase += dt;
        // A step longer than several periods still counts as one cycle: period 1 and dt 2.5 leave
        // a phase of 0.5. The period test keeps fmodf from dividing by zero.
        if (blink->phase > blink->period && blink->period > 0.0f) {
            blink->phase = fmodf(blink->phase, blink->period);
            if (blink->cycles > 0)
                blink->cycles--;
        }
        // On for the first part of each period: period 0.8 and duty 0.5 give 0.4 s.
        on = blink->phase < blink->period * blink->duty;
    } else {
        on = blink->steady != 0;
    }
    // The state sets only the direction; the value itself ramps at on_rate or off_rate.
    blink->value = hud_clamp(blink->value + (on ? blink->on_rate : -blink->off_rate) * dt, 0.0f, 1.0f);
}

/* ---- race texts used as formats ---- */

void hud_format_text(char *out, size_t size, const char *format, const char *const *args, int32_t count)
{
    // Fills a printf-like format from ready-made strings, so the conversion letter decides padding
    // and not an argument's type. A non-empty buffer always ends up terminated, as each write
    // below leaves room for the final zero.
    if (!out || size == 0)
        return;
    size_t n = 0;
    int32_t next = 0;
    for (const char *p = format ? format : ""; *p && n + 1 < size;) {
        if (p[0] != '%') {
            out[n++] = *p++;
            continue;
        }
        if (p[1] == '%') {
            out[n++] = '%';
            p += 2;
            continue;
        }
        const char *q = p + 1;
        int left = 0, zero = 0, width = 0;
        for (; *q == '-' || *q == '0' || *q == ' ' || *q == '+'; q++) {
            left |= *q == '-';
            zero |= *q == '0';
        }
        // Two width digits at most; with a third the mark is not recognised.
        for (int digits = 0; *q >= '0' && *q <= '9' && digits < 2; q++, digits++)
            width = width * 10 + (*q - '0');
        // Copies only the percent sign, and what follows is read again as ordinary text.
        if (*q != 'd' && *q != 'i' && *q != 'u' && *q != 's') {
            out[n++] = *p++;
            continue;
        }
        // A missing or null argument counts as an empty string, yet its width is still padded.
        const char *arg = next < count && args[next] ? args[next] : "";
        next++;
        int length = (int)strlen(arg);
        // Zeros pad only right-aligned numbers: %05d with 42 gives 00042, while %-5s fills with
        // spaces on the right.
        char pad = zero && !left && *q != 's' ? '0' : ' ';
        for (int i = length; !left && i < width && n + 1 < size; i++)
            out[n++] = pad;
        for (const char *a = arg; *a && n + 1 < size; a++)
            out[n++] = *a;
        for (int i = length; left && i < width && n + 1 < size; i++)
            out[n++] = ' ';
        p = q + 1;
    }
    out[n] = 0;
}

void hud_format_number(char *out, size_t size, const char *format, int64_t value)
{
    // The longest 64-bit value takes 20 characters, so it fits with its terminator.
    char number[24];
    snprintf(number, sizeof number, "%lld", (long long)value);
    const char *args[1] = {number};
    hud_format_text(out, size, format, args, 1);
}
