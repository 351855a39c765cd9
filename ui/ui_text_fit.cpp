/*
 * ui_text_fit.cpp: measuring a text face in its font, and making its text
 * fit its box: a narrower horizontal scale, an abbreviation ending in
 * "...", or line breaks at blanks.
 */
#include "ui/ui_local.h"

#include <stdlib.h>
#include <string.h>

/* The loaded font of a widget, or null. */
static const UiFont *ui_widget_loaded_font(UiProject *project, const UiWidget *widget)
{
    UiFontSlot *slot = ui_font(project, ui_widget_font(widget));
    return slot && slot->font.glyphs ? &slot->font : nullptr;
}

/* The menus of the quick modes and of VX mode measure kerned, with the
 * prompt glyphs; the others by the plain advances. */
static int ui_measures_kerned(const UiProject *project)
{
    return ui_starts_with(project->name, "quick-") || strcmp(project->name, "vxmode") == 0;
}

/* Width of the line starting at `line` (up to its line break). */
static float ui_line_width(UiProject *project, const UiWidget *widget, const UiFont *font, const char *line)
{
    // The kerned measure takes no letter spacing and applies the scale itself; the plain one adds
    // the spacing and is scaled afterwards.
    if (ui_measures_kerned(project))
        return ui_text_extent(project, font, line, widget->scale_x, ui_align_is_left(project, widget));
    return font_text_width(font, line, widget->letter_spacing) * widget->scale_x;
}

/* The start of the line after the one at p, or null on the last line. */
static const char *ui_next_line(const char *p)
{
    while (*p && *p != '\n' && *p != '\r')
        p++;
    if (!*p)
        return nullptr;
    // A "\r\n" pair counts as one break. A text ending in a break still has an empty last line, so
    // "A\n" measures as two lines.
    if (p[0] == '\r' && p[1] == '\n')
        return p + 2;
    return p + 1;
}

void ui_measure_text_face(UiProject *project, UiWidget *widget, float out[2])
{
    // Cleared before the checks, so a caller reads a zero size when the widget, font or text is
    // missing.
    out[0] = out[1] = 0;
    if (!project || !widget)
        return;
    const UiFont *font = ui_widget_loaded_font(project, widget);
    const char *text = ui_display_text(project, widget);
    if (!font || !*text)
        return;
    float widest = 0;
    int lines = 0;
    for (const char *line = text; line; line = ui_next_line(line)) {
        float w = ui_line_width(project, widget, font, line);
        if (w > widest)
            widest = w;
        lines++;
    }
    out[0] = widest;
    out[1] = (float)lines * (float)font->line_height * widget->scale_y;
}

// Shrinks the scale and never widens it. Lines are measured by plain advances in every menu, and
// at the current scale: a widest line of 250 in a box of 200 turns a scale of 1 into 0.8.
void ui_fit_text_width(UiProject *project, UiWidget *widget)
{
    if (!project || !ui_kind_is(widget, "TextFace") || !(widget->w > 0))
        return;
    const UiFont *font = ui_widget_loaded_font(project, widget);
    if (!font)
        return;
    float widest = 0;
    for (const char *line = ui_display_text(project, widget); line; line = ui_next_line(line)) {
        float w = font_text_width(font, line, widget->letter_spacing) * widget->scale_x;
        if (w > widest)
            widest = w;
    }
    if (widest > widget->w)
        widget->scale_x = widget->scale_x * widget->w / widest;
}

typedef struct UiKernedMeasure {
    const UiFont *font;
    float scale;
} UiKernedMeasure;

// Adapter for font_abbreviate, which knows only a user pointer and a text. The pointer must be a
// UiKernedMeasure, which lives on the caller's stack during the call.
static float ui_kerned_measure(void *user, const char *text)
{
    const UiKernedMeasure *m = (const UiKernedMeasure *)user;
    return font_kerned_width(m->font, text, m->scale);
}

#define UI_ABBREVIATION_SIZE 260

int ui_abbreviate_text(UiProject *project, UiWidget *widget)
{
    if (!project || !ui_kind_is(widget, "TextFace") || !(widget->w > 0))
        return 0;
    const UiFont *font = ui_widget_loaded_font(project, widget);
    if (!font)
        return 0;
    const char *text = ui_display_text(project, widget);
    // The longest text let through has 256 bytes, which with three dots and the terminator fills
    // the 260 byte buffer exactly.
    if (strlen(text) >= UI_ABBREVIATION_SIZE - 3)
        return 0;
    char out[UI_ABBREVIATION_SIZE];
    UiKernedMeasure measure = {font, widget->scale_x};
    if (!font_abbreviate(text, out, sizeof(out), widget->w, ui_kerned_measure, &measure))
        return 0;
    // The copy is made before the old text is freed, so a failed allocation leaves the widget
    // unchanged. Afterwards the widget owns the text, which ui_widget_text prefers to its key.
    char *copy = ui_strdup(out);
    if (!copy)
        return 0;
    free(widget->text);
    widget->text = copy;
    return 1;
}

void ui_break_text_lines(UiProject *project, UiWidget *widget, float width)
{
    if (!project || !ui_kind_is(widget, "TextFace") || !(width > 0))
        return;
    const UiFont *font = ui_widget_loaded_font(project, widget);
    // The unwrapped text is needed here. ui_display_text could return the earlier wrapped result,
    // which would not match the source kept for comparison.
    const char *text = ui_widget_text(project, widget);
    if (!font || !*text)
        return;
    if (widget->wrapped_text && widget->wrap_source && strcmp(widget->wrap_source, text) == 0)
        return;
    char *broken = ui_strdup(text);
    // One copy is edited in place, the other stays as it was, so that this function and
    // ui_display_text can tell whether the breaks still belong to the current text.
    char *source = ui_strdup(text);
    if (!broken || !source) {
        free(broken);
        free(source);
        return;
    }
    char *line = broken;
    char *blank = nullptr;
    const char *p = broken;
    for (;;) {
        char *at = (char *)p;
        uint32_t c = font_utf8_next(&p);
        if (!c)
            break;
        // A break already in the text starts a new line, and blanks before it can no longer be
        // used.
        if (c == '\n' || c == '\r') {
            line = (char *)p;
            blank = nullptr;
            continue;
        }
        if (c == ' ' || c == '\t')
            blank = at;
        /* Measure the line up to and including this character. */
        char *end = (char *)p;
        // The line is ended here for the measurement only. The byte must be put back before the
        // scan goes on, as it is the first byte of the next character.
        char kept = *end;
        *end = 0;
        float w = ui_line_width(project, widget, font, line);
        *end = kept;
        // The last blank becomes the break, so the length never changes. If "one two" fits but
        // "one two t" does not, "one two three" becomes "one two\nthree". A word wider than the
        // box has no blank to use and stays whole.
        if (w > width && blank && blank >= line) {
            *blank = '\n';
            line = blank + 1;
            blank = nullptr;
        }
    }
    // The old pair is released only once the new one is complete. The widget then owns both
    // strings.
    free(widget->wrapped_text);
    free(widget->wrap_source);
    widget->wrapped_text = broken;
    widget->wrap_source = source;
}

// Returns 0 when the font is not loaded, so callers get no usable height until it is.
float ui_font_line_height(UiProject *project, const char *font_name, float scale)
{
    UiFontSlot *slot = ui_font(project, font_name);
    if (!slot || !slot->font.glyphs)
        return 0;
    return (float)slot->font.line_height * scale;
}
