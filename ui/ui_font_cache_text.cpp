/*
 * ui_font_cache_text.cpp: measuring texts with their "%B" prompt glyphs,
 * drawing a line of text in a named font, one glyph quad, and fitting a
 * container to its content.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <string.h>

// Measures and draws single lines of text and sizes widgets to what they hold. Both measuring
// functions go through ui_measure_copy, which splits a text into plain characters and the width of
// its prompt glyphs, and then add the two parts up. ui_draw_text does its own measuring and leaves
// prompt tokens uninterpreted. ui_fit_to_content works on widget trees and takes picture sizes
// from the project's image cache.
#define UI_MEASURE_MAX 1023
#define UI_PROMPT_FONT "Gaiji"

/* The first line of text (at most 1023 bytes) with "%%" made one "%" and
 * every "%B" token taken out; returns the summed advances of the prompt
 * glyphs the tokens stand for. */
static float ui_measure_copy(UiProject *project, const char *text, char out[UI_MEASURE_MAX + 1])
{
    float prompts = 0;
    size_t n = 0;
    const char *p = text;
    // The limit counts bytes written, so tokens do not use it up. "Go%BA 100%%" becomes "Go 100%",
    // and the advance of glyph A is returned.
    while (*p && *p != '\n' && *p != '\r' && n < UI_MEASURE_MAX) {
        // A "%B" with no character after it on the line is no token and is copied as it stands.
        if (p[0] == '%' && p[1] == 'B' && p[2] && p[2] != '\n' && p[2] != '\r') {
            UiFontSlot *gaiji = ui_font(project, UI_PROMPT_FONT);
            const UiGlyph *g = gaiji && gaiji->font.glyphs ? font_glyph(&gaiji->font, (uint8_t)p[2]) : nullptr;
            // A token whose glyph or font cannot be found still disappears from the text, but adds
            // no width.
            if (g)
                prompts += (float)g->advance;
            p += 3;
            continue;
        }
        if (p[0] == '%' && p[1] == '%') {
            out[n++] = '%';
            p += 2;
            continue;
        }
        out[n++] = *p++;
    }
    out[n] = 0;
    return prompts;
}

float ui_text_width(UiProject *project, const UiFont *font, const char *text, float letter_spacing)
{
    if (!project || !font || !text)
        return 0;
    char copy[UI_MEASURE_MAX + 1];
    float prompts = ui_measure_copy(project, text, copy);
    // Letter spacing applies to the plain text alone; the prompts add their bare advances.
    return font_text_width(font, copy, letter_spacing) + prompts;
}

float ui_text_extent(UiProject *project, const UiFont *font, const char *text, float scale, int32_t no_margin)
{
    if (!project || !font || !text)
        return 0;
    char copy[UI_MEASURE_MAX + 1];
    float prompts = ui_measure_copy(project, text, copy);
    // A text of nothing but prompts gets no margin.
    if (!copy[0])
        return scale * prompts;
    float margin = no_margin ? 0 : (float)(font->default_advance / 2) * scale;
    return font_kerned_width(font, copy, scale) + margin + scale * prompts;
}

float ui_draw_text(UiProject *project, const char *font_name, float x, float y, float scale, float box_width,
                   const uint8_t color[4], const char *text)
{
    // Written as a negation so that a NaN scale is refused too.
    if (!project || !text || !(scale > 0))
        return 0;
    UiFontSlot *slot = ui_font(project, font_name);
    if (!slot || !slot->font.glyphs || !slot->texture)
        return 0;
    const UiFont *font = &slot->font;
    float width = font_text_width(font, text, 0) * scale;
    // A positive box width aligns the text to the right: x 100, box 200 and text 50 wide start at
    // 250.
    if (box_width > 0)
        x += box_width - width;
    float baseline = y + (float)font->ascent * scale;
    // Glyph cells are in pixels of the first atlas image. Dividing by its size gives fractions,
    // which still hold when the texture is an enlarged copy.
    float atlas_w = (float)font->atlas[0].used_width, atlas_h = (float)font->atlas[0].used_height;
    float pen = x;
    const char *p = text;
    for (uint32_t c = font_utf8_next(&p); c; c = font_utf8_next(&p)) {
        // Control characters are skipped without moving the pen, so a newline does not start a new
        // line.
        if (c < 32)
            continue;
        const UiGlyph *g = font_glyph(font, c);
        if (!g)
            g = font_glyph(font, '?');
        if (!g)
            continue;
        // A glyph without a picture, such as a space, draws nothing but still moves the pen below.
        if (g->width != 0 && g->height != 0) {
            float gx = pen + (float)g->x_offset * scale, gy = baseline + (float)g->y_offset * scale;
            video_draw_quad_sheared(slot->texture, gx, gy, (float)g->width * scale, (float)g->height * scale, gy, 0,
                                    (float)g->atlas_x / atlas_w, (float)g->atlas_y / atlas_h,
                                    (float)(g->atlas_x + g->width) / atlas_w,
                                    (float)(g->atlas_y + g->height) / atlas_h, color);
        }
        pen += (float)g->advance * scale;
    }
    return width;
}

void ui_draw_glyph_quad(VideoTexture *texture, float x, float y, float w, float h, float origin_y, float shear,
                        float s0, float t0, float s1, float t1, const uint8_t color[4], float box_x, float box_y,
                        float box_w, float box_h, float angle)
{
    // Rotation turns about the centre of the whole box and not of the quad, which keeps the glyphs
    // of one text in line. Shear and `origin_y` have no effect then.
    if (angle != 0)
        video_draw_text_quad_rotated(texture, x, y, w, h, box_x + box_w / 2, box_y + box_h / 2, angle, s0, t0, s1, t1,
                                     color);
    else
        video_draw_quad_sheared(texture, x, y, w, h, origin_y, shear, s0, t0, s1, t1, color);
}

void ui_fit_to_content(UiProject *project, UiWidget *widget)
{
    if (!project || !widget)
        return;
    // Boxes with packing are sized by the layout code, which places their children as well.
    if ((ui_kind_is(widget, "MBox") || ui_kind_is(widget, "FBox")) && ui_node_number(widget->node, "packing", 0) != 0) {
        ui_layout_tree(project, widget);
        return;
    }
    if (ui_kind_is(widget, "ImageFace") && widget->image_path) {
        UiImage *image = ui_image(project, widget->resource_page, widget->image_path);
        if (image && image->texture) {
            widget->w = (float)image->width;
            widget->h = (float)image->height;
            widget->has_geometry = 1;
        }
        return;
    }
    // Children are fitted first, since their sizes decide this one. The result is the furthest
    // right and bottom edge: children at x 10, w 50 and x 40, w 30 give 70. Parts at negative
    // offsets add nothing.
    float w = 0, h = 0;
    for (int32_t i = 0; i < widget->child_count; i++) {
        UiWidget *c = widget->children[i];
        ui_fit_to_content(project, c);
        if (c->x + c->w > w)
            w = c->x + c->w;
        if (c->y + c->h > h)
            h = c->y + c->h;
    }
    // Content without an extent in both directions leaves the old size alone.
    if (w > 0 && h > 0) {
        widget->w = w;
        widget->h = h;
        widget->has_geometry = 1;
    }
}
