/*
 * ui_text_draw.cpp: drawing a widget's text: colour, shadow, alignment,
 * rotation and slant, optical centring of one-line button labels, the
 * console's button glyphs for "%B" tokens, and the wide glyph cells of
 * Japanese text.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <math.h>
#include <string.h>

// Draws a widget's text line by line as textured quads. The text face first breaks multiline text
// if needed; the common drawing routine then gathers font, colours and placement into one style
// and walks each line glyph by glyph. The same walk serves as a measuring pass when no drawing is
// asked for, which lets one-line labels be centred on their visible glyphs. Pen and baseline are
// in screen units, while glyph metrics come unscaled from the font and are multiplied by the
// style's scale.
#define UI_PROMPT_FONT "Gaiji"

// Everything that stays the same for all lines of one text. It borrows its pointers, and frame
// points to a local copy in ui_draw_widget_text, so a style must not outlive that call.
typedef struct UiTextStyle {
    UiProject *project;
    const UiFontSlot *slot;
    const UiFontSlot *gaiji; /* null: tokens are skipped */
    float a, b;              /* scale_x, scale_y */
    float spacing;           /* letter spacing of the plain mode */
    // Non-zero takes advances and bearings from font_advance, which sees glyph pairs; zero uses
    // the glyph's own advance plus the letter spacing.
    int kerned;
    uint8_t color[4];
    uint8_t shadow_color[4];
    float shadow;
    float rotate;
    float slant;
    const UiDrawFrame *frame;
} UiTextStyle;

/* The bounding box of drawn glyphs relative to the pen start and baseline. */
typedef struct UiTextBox {
    float left, top, right, bottom;
    int empty;
} UiTextBox;

static void ui_box_add(UiTextBox *box, float x, float y, float w, float h)
{
    // Glyphs without area, such as a blank, must not stretch the box.
    if (w <= 0 || h <= 0)
        return;
    // The first glyph sets all four edges; merging it with the initial zeros would wrongly pull
    // the origin into the box.
    if (box->empty) {
        box->left = x;
        box->top = y;
        box->right = x + w;
        box->bottom = y + h;
        box->empty = 0;
        return;
    }
    box->left = x < box->left ? x : box->left;
    box->top = y < box->top ? y : box->top;
    box->right = x + w > box->right ? x + w : box->right;
    box->bottom = y + h > box->bottom ? y + h : box->bottom;
}

// The slant applies to every quad, but the rotation only where the caller asks: button glyphs and
// wide cells pass 0 and stay upright.
static void ui_text_quad(const UiTextStyle *st, VideoTexture *texture, float x, float y, float w, float h,
                         float baseline, float s0, float t0, float s1, float t1, const uint8_t color[4], int rotates)
{
    const UiDrawFrame *f = st->frame;
    ui_draw_glyph_quad(texture, x, y, w, h, baseline, st->slant, s0, t0, s1, t1, color, f->x, f->y, f->w, f->h,
                       rotates ? st->rotate : 0);
}

/* One glyph of an atlas font, with its shadow first. */
static void ui_text_glyph(const UiTextStyle *st, const UiFontSlot *slot, const UiGlyph *g, float x, float y,
                          float baseline, const uint8_t color[4], int shadowed, int rotates)
{
    // Nothing to draw for a glyph without area; the walker still moves the pen past it.
    if (g->width == 0 || g->height == 0 || !slot->font.atlas)
        return;
    float aw = (float)slot->font.atlas[0].used_width, ah = (float)slot->font.atlas[0].used_height;
    if (!(aw > 0) || !(ah > 0))
        return;
    float w = (float)g->width * st->a, h = (float)g->height * st->b;
    // Texture coordinates are shares of the used atlas size, which is why it must be above zero. A
    // glyph at 64, 16 wide, in a width of 256 spans 0.25 to 0.3125.
    float s0 = (float)g->atlas_x / aw, t0 = (float)g->atlas_y / ah;
    float s1 = (float)(g->atlas_x + g->width) / aw, t1 = (float)(g->atlas_y + g->height) / ah;
    if (shadowed && st->shadow > 0) {
        // 384 is three times 128, so a shadow counts as light when its channels average above 128.
        // Light shadows use the glyph's own texture; dark ones use the base texture if there is
        // one.
        int light = st->shadow_color[0] + st->shadow_color[1] + st->shadow_color[2] > 384;
        VideoTexture *t = light || !slot->base_texture ? slot->texture : slot->base_texture;
        ui_text_quad(st, t, x + st->shadow, y + st->shadow, w, h, baseline + st->shadow, s0, t0, s1, t1,
                     st->shadow_color, rotates);
    }
    ui_text_quad(st, slot->texture, x, y, w, h, baseline, s0, t0, s1, t1, color, rotates);
}

static const uint8_t *ui_prompt_tint(uint8_t c)
{
    static const uint8_t tints[5][3] = {{0, 153, 155}, {247, 28, 84}, {81, 114, 179}, {247, 104, 161}, {100, 100, 100}};
    // The letters c to f pick the first four tints in order, so 'd' takes the second; any other
    // byte gets the last one.
    return c >= 'c' && c <= 'f' ? tints[c - 'c'] : tints[4];
}

/* The wide glyph set's marker: cleared by these, so that the next glyph
 * sits close to them. */
static int ui_clears_marker(uint32_t code, uint32_t next)
{
    // The first test looks at the glyph just placed, the switch at the one that follows it.
    if (code == 0xFF63)
        return 1;
    switch (next) {
    case 0x3001: case 0x3002: case 0x300C: case 0x3083: case 0x3085: case 0x3087: case 0x3063: case 0xFF0D:
    case '.': case ',': case '\'':
        return 1;
    default:
        return 0;
    }
}

// The terminator counts as a line end too, so a walk stops there without a separate test.
static int ui_line_end(const char *p)
{
    return !*p || *p == '\n' || *p == '\r';
}

/* Walks one line from `p`: draws it with its first baseline at (pen,
 * baseline) when `draw`, and collects the glyph boxes at the style's
 * scale. Returns the start of the line's end. */
static const char *ui_text_walk(const UiTextStyle *st, const char *p, float pen, float baseline, int draw,
                                UiTextBox *box)
{
    const UiFont *font = &st->slot->font;
    uint32_t previous = 0;
    int marker = 0, no_bearing = 0;
    float a = st->a, b = st->b;
    while (!ui_line_end(p)) {
        // A token needs a byte after "%B". At the end of a line the test fails, nothing is read
        // past the terminator, and the two characters are drawn as ordinary text.
        if (p[0] == '%' && p[1] == 'B' && !ui_line_end(p + 2)) {
            uint8_t c = (uint8_t)p[2];
            p += 3;
            const UiGlyph *g = st->gaiji ? font_glyph(&st->gaiji->font, c) : nullptr;
            // The token is already consumed, so one without a glyph vanishes and takes no width.
            if (!g)
                continue;
            float x = pen + (float)g->x_offset * a, y = baseline + (float)g->y_offset * b;
            if (box)
                ui_box_add(box, x, y, (float)g->width * a, (float)g->height * b);
            if (draw) {
                const uint8_t *tint = ui_prompt_tint(c);
                // The tint replaces the text's colour but keeps its alpha, so the button glyphs
                // fade along with the text.
                uint8_t color[4] = {tint[0], tint[1], tint[2], st->color[3]};
                ui_text_glyph(st, st->gaiji, g, x, y, baseline, color, 0, 0);
            }
            pen += (float)g->advance * a;
            // No kerning pair is formed across a button glyph.
            previous = 0;
            continue;
        }
        uint32_t code;
        // A doubled percent sign prints one: "50%%" shows as "50%".
        if (p[0] == '%' && p[1] == '%') {
            code = '%';
            p += 2;
        } else {
            code = font_utf8_next(&p);
        }
        if (code < 32)
            continue;
        // Codes from this limit up are drawn as fixed-size cells with a texture each, provided the
        // font defines an advance for them.
        if (code >= UI_FONT_COMBINING_FIRST && font->mark_advance != 0) {
            // A marker left by an earlier cell pushes this one right by one unscaled unit.
            float shift = marker ? 1.0f : 0.0f;
            int32_t index = ui_kanji_glyph(st->project, font->mark_set, (int32_t)code);
            float x = pen + (shift + (float)font->mark_x) * a, y = baseline + (float)font->mark_y * b;
            float w = (float)font->mark_width * a, h = (float)font->mark_height * b;
            // A cell without an index or texture is not drawn, but the pen still advances below,
            // so the rest of the line keeps its place.
            if (index >= 0 && st->project->kanji_glyphs[index].texture1) {
                if (box)
                    ui_box_add(box, x, y, w, h);
                if (draw) {
                    const UiKanjiGlyph *k = &st->project->kanji_glyphs[index];
                    if (st->shadow > 0) {
                        int light = st->shadow_color[0] + st->shadow_color[1] + st->shadow_color[2] > 384;
                        ui_text_quad(st, light || !k->texture2 ? k->texture1 : k->texture2, x + st->shadow, y + st->shadow, w, h,
                                     baseline + st->shadow, 0, 0, 1, 1, st->shadow_color, 0);
                    }
                    ui_text_quad(st, k->texture1, x, y, w, h, baseline, 0, 0, 1, 1, st->color, 0);
                }
            }
            pen += (shift + (float)font->mark_advance + (st->kerned ? 0 : st->spacing)) * a;
            // Looks ahead through a copy, so p stays on the next character.
            const char *peek = p;
            uint32_t next = font_utf8_next(&peek);
            marker = 1;
            if (ui_clears_marker(code, next)) {
                marker = 0;
                // Remembered until the next atlas glyph, which then starts right at the pen.
                no_bearing = 1;
            }
            previous = 0;
            continue;
        }
        const UiGlyph *g = font_glyph(font, code);
        if (!g) {
            // A missing glyph shows as a question mark. The code changes with it, so kerning of
            // the next pair uses what was really drawn.
            code = '?';
            g = font_glyph(font, code);
        }
        if (!g)
            continue;
        float advance, bearing;
        if (st->kerned) {
            advance = font_advance(font, previous, code, a, &bearing);
        } else {
            // Spacing is added before scaling: an advance of 10 with spacing 2 at scale 0.5 moves
            // the pen by 6.
            advance = ((float)g->advance + st->spacing) * a;
            bearing = (float)g->x_offset * a;
        }
        // Drops the left bearing once; the advance is not changed.
        if (no_bearing) {
            bearing = 0;
            no_bearing = 0;
        }
        float x = pen + bearing, y = baseline + (float)g->y_offset * b;
        if (box)
            ui_box_add(box, x, y, (float)g->width * a, (float)g->height * b);
        if (draw)
            ui_text_glyph(st, st->slot, g, x, y, baseline, st->color, 1, 1);
        pen += advance;
        // A space ends the kerning pair, so the glyph after it is placed as if nothing came
        // before.
        previous = code == ' ' ? 0 : code;
    }
    // Points at the line break, not past it; the caller steps over it.
    return p;
}

static float ui_text_line_width(const UiTextStyle *st, const char *line, int left)
{
    // The kerned extent is asked for at the final scale, while the plain width is measured
    // unscaled and multiplied afterwards. The left flag matters only to the kerned one.
    if (st->kerned)
        return ui_text_extent(st->project, &st->slot->font, line, st->a, left);
    return ui_text_width(st->project, &st->slot->font, line, st->spacing) * st->a;
}

// The result is a cell in a 3 by 3 grid: the remainder by 3 is the column, the quotient the row.
// So 1 is top centre and 4 the middle.
static int32_t ui_text_align(const UiProject *project, const UiWidget *w, int *vx_passed)
{
    *vx_passed = 0;
    if (w->align_set)
        return w->align_override;
    const char *name = project->name;
    int fallback = ui_starts_with(name, "quick-") || strcmp(name, "labomode") == 0 || strcmp(name, "logger") == 0 ? 4 : 1;
    const UiLayoutNode *align = ui_node_property(w->node, "align");
    // Applies only when the layout gives no align of its own. The flag tells the caller to add the
    // parent's rotation.
    if (!align && strcmp(name, "vxmode") == 0 && !w->has_geometry && w->parent && w->parent->name &&
        strcmp(w->parent->name, "Passed") == 0) {
        *vx_passed = 1;
        return 4;
    }
    double v = ui_node_number(w->node, "align", fallback);
    // A value outside 0 to 8, or NaN, falls back to the project's default.
    return v >= 0 && v <= 8 ? (int32_t)v : fallback;
}

static void ui_text_colors(const UiProject *project, const UiWidget *w, float opacity, uint8_t color[4],
                           uint8_t shadow[4])
{
    int quick = ui_starts_with(project->name, "quick-");
    uint8_t base = quick ? 212 : 255;
    uint8_t c[4] = {base, base, base, 255};
    double v[4];
    int n = ui_node_numbers(w->node, "text_color", v, 4);
    // Only the numbers that were given replace the defaults, so a colour of three keeps its alpha
    // of 255. Clamping first keeps the cast to a byte in range.
    for (int i = 0; i < n; i++)
        c[i] = (uint8_t)(v[i] < 0 ? 0 : v[i] > 255 ? 255 : v[i]);
    // A colour set at run time replaces all four channels, after the layout has been read.
    if (w->color_set)
        memcpy(c, w->color_override, 4);
    uint8_t s[4] = {0, 0, 0, (uint8_t)(quick ? 255 : 128)};
    n = ui_node_numbers(w->node, "shadow_color", v, 4);
    for (int i = 0; i < n; i++)
        s[i] = (uint8_t)(v[i] < 0 ? 0 : v[i] > 255 ? 255 : v[i]);
    if (w->shadow_color_set)
        memcpy(s, w->shadow_color_override, 4);
    float o = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
    // Opacity comes last so that it fades run-time colours as well: a shadow alpha of 128 at
    // opacity 0.5 becomes 64.
    c[3] = (uint8_t)((float)c[3] * o);
    s[3] = (uint8_t)((float)s[3] * o);
    memcpy(color, c, 4);
    memcpy(shadow, s, 4);
}

// Accepts a null widget or a widget without a name, so callers can pass a parent unchecked.
static int ui_name_is(const UiWidget *w, const char *name)
{
    return w && w->name && strcmp(w->name, name) == 0;
}

/* Which one-line labels are centred on their glyphs: 1 a button label
 * over a "bt_" background, 2 a dialog message, 3 an event course info. */
static int ui_optical_case(const UiWidget *w, const UiWidget **bg)
{
    const UiWidget *p = w->parent;
    *bg = nullptr;
    if (!p)
        return 0;
    const UiWidget *b = ui_find_child((UiWidget *)p, "bg");
    const char *path = b ? ui_node_string(b->node, "t_image_path") : nullptr;
    // This case is tested first and is the only one that fills in bg; in the others it stays null.
    if (path && strstr(path, "/bt_") && ui_kind_is(w, "TextFace") && !ui_name_is(w, "info")) {
        *bg = b;
        return 1;
    }
    if (ui_name_is(p, "Message") && ui_name_is(p->parent, "Dialog"))
        return 2;
    if (ui_name_is(w, "info") && ui_name_is(p, "FG1") && p->parent && ui_name_is(p->parent, "EventCourseRoot"))
        return 3;
    return 0;
}

void ui_draw_widget_text(UiProject *project, UiWidget *widget, const UiDrawFrame *frame_in, const char *font_name)
{
    if (!project || !widget || !frame_in)
        return;
    const char *text = ui_display_text(project, widget);
    UiFontSlot *slot = ui_font(project, font_name);
    // Writing the scale tests as a negated "greater than" also turns away NaN.
    if (!*text || !slot || !slot->font.glyphs || !slot->texture || !(widget->scale_x > 0) || !(widget->scale_y > 0))
        return;
    // A copy, because the width may be narrowed below and the caller's frame must stay as it is.
    UiDrawFrame frame = *frame_in;
    if (ui_name_is(widget, "label") && widget->parent) {
        UiWidget *p = widget->parent;
        for (int32_t i = 0; i < p->child_count; i++) {
            const UiWidget *s = p->children[i];
            if (ui_kind_is(s, "SliderBar") && s->x > widget->x) {
                // Ends the label 10 units before the slider: at x = 20 with the slider at 180 the
                // width is at most 150. The first such slider in child order decides.
                float limit = s->x - widget->x - 10;
                limit = limit > 1 ? limit : 1;
                frame.w = frame.w < limit ? frame.w : limit;
                break;
            }
        }
    }

    UiTextStyle st = {};
    st.project = project;
    st.slot = slot;
    UiFontSlot *gaiji = ui_font(project, UI_PROMPT_FONT);
    // The button font counts only if it has both glyphs and a texture; otherwise the walker skips
    // the tokens.
    st.gaiji = gaiji && gaiji->font.glyphs && gaiji->texture ? gaiji : nullptr;
    st.a = widget->scale_x;
    st.b = widget->scale_y;
    st.spacing = widget->letter_spacing;
    st.kerned = ui_starts_with(project->name, "quick-") || strcmp(project->name, "vxmode") == 0;
    st.frame = &frame;
    ui_text_colors(project, widget, frame.opacity, st.color, st.shadow_color);

    int vx_passed;
    int32_t align = ui_text_align(project, widget, &vx_passed);
    // For example, 5 gives column 2 and row 1: right-aligned, vertically in the middle.
    int horizontal = align % 3, vertical = align / 3;
    st.shadow = (float)ui_node_number(widget->node, "shadow", 0);
    st.rotate = (float)ui_node_number(widget->node, "rotate", 0);
    if (vx_passed)
        st.rotate += (float)ui_node_number(widget->parent->node, "rotate", 0);
    double skew[1];
    // tan grows without bound towards 90 degrees, so skews of 80 or more are ignored and the slant
    // stays below about 5.7. A skew of 45 gives 1.
    if (ui_node_numbers(widget->node, "skew", skew, 1) >= 1 && isfinite(skew[0]) && fabs(skew[0]) < 80)
        st.slant = (float)tan(skew[0] * M_PI / 180.0);

    int lines = 1;
    // A carriage return followed by a newline counts once, at the newline, so "a\r\nb" has two
    // lines.
    for (const char *p = text; *p; p++)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n'))
            lines++;
    float line_h = (float)slot->font.line_height * st.b;
    float block = (float)lines * line_h;
    // Two lines of 20 in a frame of 100 start at 30 when centred. A block taller than the frame
    // gets a negative offset and sticks out on both sides.
    float offset = vertical == 1 ? (frame.h - block) / 2 : vertical == 2 ? frame.h - block : 0;
    float baseline = (float)slot->font.ascent * st.b + frame.y + offset;

    float pen_override = 0;
    int pen_set = 0;
    const UiWidget *bg;
    // bg is filled in only when the call is made; for several lines optical is 0 and bg must not
    // be read.
    int optical = lines == 1 ? ui_optical_case(widget, &bg) : 0;
    if (optical) {
        UiTextStyle unit = st;
        unit.a = unit.b = 1;
        UiTextBox box = {0, 0, 0, 0, 1};
        // A dry run at scale 1 from the origin, collecting only the box. The scale is applied
        // where the box is used.
        ui_text_walk(&unit, text, 0, 0, 0, &box);
        // Text without any visible glyph keeps the ordinary placement.
        if (!box.empty) {
            const UiWidget *p = widget->parent;
            float j, y0;
            if (optical == 3) {
                j = frame.h;
                y0 = frame.y;
            } else if (optical == 2) {
                j = p->h;
                // The frame's position less the widget's own offset is the parent's origin on
                // screen.
                y0 = frame.y - widget->y;
            } else {
                j = bg->h > 0 ? bg->h : p->h;
                y0 = frame.y - widget->y + bg->y;
            }
            // Centres the glyphs' height, not the line's. With j = 40, top -14, bottom 2 and scale
            // 1 the baseline is y0 + 26, leaving 12 above and 12 below.
            baseline = (j - (box.bottom - box.top) * st.b) / 2 + y0 - box.top * st.b;
            // Course info is centred only vertically and keeps its horizontal alignment.
            if (optical != 3) {
                float c = optical == 2 ? frame.x - widget->x + p->w / 2
                                       : frame.x - widget->x + (bg->w > 0 ? bg->x + bg->w / 2 : p->w / 2);
                // Puts the middle of the glyph box on the centre: a box from 1 to 41 at scale 1
                // starts the pen at c - 21.
                pen_override = c - (box.left + box.right) / 2 * st.a;
                pen_set = 1;
            }
        }
    }

    const char *p = text;
    for (;;) {
        float pen = frame.x;
        if (pen_set) {
            pen = pen_override;
        } else {
            float width = ui_text_line_width(&st, p, horizontal == 0);
            // Each line is measured and aligned by itself; column 0 needs no shift.
            pen += horizontal == 1 ? (frame.w - width) / 2 : horizontal == 2 ? frame.w - width : 0;
        }
        p = ui_text_walk(&st, p, pen, baseline, 1, nullptr);
        if (!*p)
            break;
        // Steps over a two-character break as one, matching the line count above. An empty line
        // draws nothing but still moves the baseline.
        p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
        baseline += line_h;
    }
}

void ui_draw_text_face(UiProject *project, UiWidget *widget, const UiDrawFrame *frame)
{
    if (!project || !widget)
        return;
    if (ui_node_number(widget->node, "multiline", 0) != 0 && widget->w > 0 && !ui_name_is(widget, "SoldOut")) {
        const char *text = ui_widget_text(project, widget);
        // Lines are broken again only while the stored source differs from the current text, so
        // unchanged text is not wrapped anew each frame. A change of width alone does not trigger
        // it.
        if (*text && (!widget->wrap_source || strcmp(widget->wrap_source, text) != 0))
            ui_break_text_lines(project, widget, widget->w);
    }
    ui_draw_widget_text(project, widget, frame, ui_widget_font(widget));
}
