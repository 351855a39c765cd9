/*
 * ui_text_draw_rows.cpp: the text drawings the widget drawing hands over:
 * a tooltip's scrolling text, the arcade start menu as five rows, the
 * shine over a hovered colour chip and the car name line of the photo
 * screens.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#define UI_START_ROWS 5

void ui_apply_clip(const UiClip *clip)
{
    // The no-clip case passes a zero rectangle, so an enabled clip without area must not arrive as
    // one. It becomes a 1 by 1 rectangle at -10, -10 instead, which keeps the two cases apart.
    if (!clip || !clip->enabled)
        video_set_clip_rect(0, 0, 0, 0);
    else if (clip->w > 0 && clip->h > 0)
        video_set_clip_rect(clip->x, clip->y, clip->w, clip->h);
    else
        video_set_clip_rect(-10, -10, 1, 1);
}

/* The box within the clip in force (empty when they do not meet). */
static UiClip ui_clip_within(const UiClip *clip, float x, float y, float w, float h)
{
    // The result is enabled even without an outer clip, so an empty overlap hides the drawing
    // instead of lifting the clip. A box from x 10 to 60 in a clip starting at 40 gives x 40 and
    // width 20.
    UiClip out = {x, y, w, h, 1};
    if (clip && clip->enabled) {
        float x1 = fmaxf(x, clip->x), y1 = fmaxf(y, clip->y);
        float x2 = fminf(x + w, clip->x + clip->w), y2 = fminf(y + h, clip->y + clip->h);
        out.x = x1;
        out.y = y1;
        out.w = x2 > x1 ? x2 - x1 : 0;
        out.h = y2 > y1 ? y2 - y1 : 0;
    }
    return out;
}

/* A widget copy that draws with its own caches, freed after. */
static void ui_free_copy_caches(UiWidget *copy)
{
    free(copy->prompt_text);
    free(copy->prompt_source);
    free(copy->wrapped_text);
    free(copy->wrap_source);
}

// A struct copy holds the same pointers as its widget. Call this before drawing with a copy that
// ui_free_copy_caches will clean up, or the widget's own caches would be freed.
static void ui_empty_copy_caches(UiWidget *copy)
{
    copy->prompt_text = copy->prompt_source = nullptr;
    copy->wrapped_text = copy->wrap_source = nullptr;
    copy->prompt_style_used = 0;
}

// The copy needs caches of its own, since line breaking frees and replaces the wrapped text it
// finds there.
static void ui_draw_copied_text(UiProject *project, UiWidget *copy, const UiDrawFrame *frame)
{
    if (ui_node_number(copy->node, "multiline", 0) != 0)
        ui_break_text_lines(project, copy, frame->w);
    ui_draw_widget_text(project, copy, frame, ui_widget_font(copy));
}

void ui_draw_tooltip(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip)
{
    if (!project || !widget || !frame)
        return;
    const char *text = ui_display_text(project, widget);
    if (!*text)
        return;
    const char *font_name = ui_node_string(widget->node, "font");
    if (!font_name)
        font_name = "hn_14";
    UiFontSlot *slot = ui_font(project, font_name);
    if (!slot || !slot->font.glyphs)
        return;
    float t = ui_text_width(project, &slot->font, text, widget->letter_spacing) * widget->scale_x;
    UiMarquee *m = &widget->marquee;
    // The width comes from the same sum each frame, so an exact comparison is enough. A new box
    // size or text width restarts the scroll; a new text of equal width carries on where the old
    // one was.
    if (!m->running || m->box_w != frame->w || m->box_h != frame->h || m->text_w != t)
        ui_marquee_start(m, frame->w, frame->h, t, (float)slot->font.line_height * widget->scale_y, 0);

    UiClip box = ui_clip_within(clip, frame->x, frame->y, frame->w, frame->h);
    ui_apply_clip(&box);
    UiWidget copy = *widget;
    copy.align_set = 1;
    copy.align_override = 0;
    // The marquee position is an offset from the box corner, and the frame is as wide as the text
    // itself. The clip set above, not this frame, cuts the text at the box.
    UiDrawFrame text_frame = {frame->x + m->x, frame->y + m->y, t, frame->h, frame->opacity};
    ui_draw_widget_text(project, &copy, &text_frame, font_name);
    /* The copy shares the caches, which may have been rebuilt. */
    widget->prompt_text = copy.prompt_text;
    // Ownership stays with the widget: text, source and style go back together, because
    // ui_display_text trusts the cached text only when source and style both match. Nothing of the
    // copy is freed here.
    widget->prompt_source = copy.prompt_source;
    widget->prompt_style_used = copy.prompt_style_used;
    ui_apply_clip(clip);
}

static void ui_draw_child_image(UiProject *project, UiWidget *parent, const char *name, float x, float y, float alpha)
{
    UiWidget *bg = ui_find_child(ui_find_child(parent, name), "bg");
    if (!bg || !bg->image_path)
        return;
    UiImage *image = ui_image(project, bg->resource_page, bg->image_path);
    if (!image || !image->texture)
        return;
    // The cast needs an alpha from 0 to 1, which ui_draw_start_list ensures by clamping the
    // opacity before it calls.
    uint8_t color[4] = {255, 255, 255, (uint8_t)(alpha * 255)};
    video_draw_quad(image->texture, x, y, 30, 12, 0, 0, 1, 1, color);
}

void ui_draw_start_list(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip,
                        int32_t *drawn)
{
    if (!project || !widget || !frame)
        return;
    UiWidget *list = ui_find_child(widget, "SelectBox");
    if (!list)
        return;
    int32_t count = list->child_count;
    // Only a changed selection moves the window, placing the selected item in the middle row;
    // otherwise the top stays where it was, apart from the limits below.
    if (list->selection != project->start_list_seen) {
        project->start_list_seen = list->selection;
        project->start_list_top = list->selection - 2;
    }
    int32_t highest = count - UI_START_ROWS > 0 ? count - UI_START_ROWS : 0;
    // With 8 items and selection 7 the top would be 5, but is held to 3, so rows 3 to 7 show. With
    // fewer than five items it is held at 0.
    project->start_list_top = project->start_list_top < 0 ? 0
                              : project->start_list_top > highest ? highest
                                                                  : project->start_list_top;
    float alpha = frame->opacity < 0 ? 0 : frame->opacity > 1 ? 1 : frame->opacity;
    if (project->start_list_top > 0)
        ui_draw_child_image(project, widget, "dec_arrow", 305, 283, alpha);
    if (project->start_list_top < count - UI_START_ROWS)
        ui_draw_child_image(project, widget, "inc_arrow", 305, 424, alpha);

    for (int32_t j = 0; j < UI_START_ROWS; j++) {
        int32_t index = project->start_list_top + j;
        if (index >= count)
            break;
        UiWidget *item = list->children[index];
        UiWidget *label = ui_find_child(item, "label");
        if (!item->visible || !label)
            continue;
        // While the pointer is active, only the item under it is lit, and the list selection has
        // no effect on the brightness.
        int lit = project->pointer_active ? item == project->pointer_widget : index == list->selection;
        UiDrawFrame row = {160, 300 + 25.0f * (float)j, 320, 24, (lit ? 1.0f : 0.45f) * frame->opacity};
        UiClip rect = ui_clip_within(clip, row.x, row.y, row.w, row.h);
        int shown = row.opacity > 0;
        // The item records the visible part of its row, stamped with this frame. A row without
        // opacity records a zero size, so its old area does not linger.
        item->drawn_x = rect.x;
        item->drawn_y = rect.y;
        item->drawn_w = shown ? rect.w : 0;
        item->drawn_h = shown ? rect.h : 0;
        item->drawn_stamp = project->frame_stamp;
        UiWidget copy = *label;
        ui_empty_copy_caches(&copy);
        ui_draw_copied_text(project, &copy, &row);
        ui_free_copy_caches(&copy);
        // The cursor target takes the whole row, not the clipped part stored in the item.
        if (lit && !project->pointer_active)
            ui_set_cursor_target(project, item, row.x, row.y, row.w, row.h);
        if (drawn)
            (*drawn)++;
    }
}

void ui_draw_hover_shine(UiProject *project, UiWidget *chip, const UiDrawFrame *frame, const UiClip *clip)
{
    if (!project || !chip || !frame || !project->hover_highlight || !project->pointer_active || !chip->parent)
        return;
    const UiWidget *parent = chip->parent;
    float glow = parent->glow;
    // Written as a negated comparison so that a NaN glow is turned away too.
    if (!(glow > 0.001f))
        return;
    UiClip box = ui_clip_within(clip, frame->x, frame->y, frame->w, frame->h);
    ui_apply_clip(&box);
    float o = frame->opacity;
    // Clamped before the cast, since a float outside the byte range has no defined conversion.
    // Full glow and opacity give an alpha of 12.
    uint8_t wash[4] = {255, 255, 255, (uint8_t)fminf(255, fmaxf(0, glow * o * 12))};
    video_draw_quad(nullptr, frame->x, frame->y, frame->w, frame->h, 0, 0, 1, 1, wash);
    float m = fmodf(parent->glow_time, 1.4f);
    float band = 0.18f * frame->h;
    // One sweep takes 1.4 units of glow_time and runs from 0.3 of the height above the frame to
    // 0.3 below it. Halfway, at 0.7, the bright edge is at the middle. Each band is 0.18 of the
    // height, so the jump back happens outside the clip.
    float lower = frame->y + (m / 1.4f * 1.6f - 0.3f) * frame->h;
    uint8_t peak = (uint8_t)fminf(255, fmaxf(0, glow * o * 44));
    const uint8_t rising[4][4] = {{255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, peak}, {255, 255, 255, peak}};
    const uint8_t falling[4][4] = {{255, 255, 255, peak}, {255, 255, 255, peak}, {255, 255, 255, 0}, {255, 255, 255, 0}};
    // The two bands share the edge at `lower`, where both have the peak alpha, so the shine fades
    // away to either side without a seam.
    video_draw_quad_gradient(nullptr, frame->x, lower - band, frame->w, band, 0, 0, 1, 1, rising);
    video_draw_quad_gradient(nullptr, frame->x, lower, frame->w, band, 0, 0, 1, 1, falling);
    ui_apply_clip(clip);
}

void ui_draw_car_name(UiProject *project, int32_t page, const char *text)
{
    UiWidget *name = ui_find_child(ui_find_child(ui_page_root(project, page), "CarScroll"), "Name");
    if (!name)
        return;
    UiWidget copy = *name;
    ui_empty_copy_caches(&copy);
    // The copy gets its own string, freed at the end, so the page's widget keeps its text. With
    // the key cleared, a failed allocation shows an empty text rather than the one the key
    // resolves to.
    copy.text = ui_strdup(text ? text : "");
    copy.key = nullptr;
    copy.scale_x = copy.scale_y = 0.62f;
    UiDrawFrame frame = {34, 295, 572, 22, 1};
    ui_draw_copied_text(project, &copy, &frame);
    ui_free_copy_caches(&copy);
    free(copy.text);
}
