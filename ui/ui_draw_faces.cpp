/*
 * ui_draw_faces.cpp: the face of each widget kind: coloured and image
 * quads with nine-patches and frames, progress bars, colour chips, the
 * input caret, FlashFace frames, the text faces, and the faces the host
 * draws through its hooks (models, movies, photos, cars, scene views,
 * loggers), each counted as drawn or not drawn.
 */
#include "ui/ui_local.h"

#include "platform/video.h"
#include "sim/core/helpers/guest_helpers.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Paints the face of one widget into a box that is already resolved. ui_draw_face matches the kind
// string and either draws quads and text itself or passes the box to a host hook, then counts the
// outcome as drawn or not drawn. Quad faces take their tint from ui_face_colors, which joins the
// node's colours, the widget's override and the opacity. Branches that let other code draw apply
// the caller's clip again afterwards. Temporary widget copies made for drawing must end in
// ui_release_widget_copy.
#define UI_SLIDER_PINCH_PATH "image/common/slider/pinch.png"
#define UI_PINCH_ROWS 25.0f

static void ui_count(int32_t *counter)
{
    if (counter)
        (*counter)++;
}

static uint8_t ui_fade_alpha(uint8_t alpha, float opacity)
{
    return (uint8_t)(int)((float)alpha * opacity);
}

/* The face's corner colours, faded by the opacity. */
static void ui_face_colors(const UiWidget *widget, float opacity, uint8_t out[4][4], int *has_color)
{
    // An override replaces all four corners. With neither an override nor node colours the face is
    // white, which leaves a texture's own colours unchanged.
    int n = ui_node_colors(widget->node, "color", out);
    // Tells a chosen white from the default white, so ColorFace can leave out the fill when no
    // colour was given.
    if (has_color)
        *has_color = n > 0 || widget->color_set;
    if (widget->color_set)
        for (int i = 0; i < 4; i++)
            memcpy(out[i], widget->color_override, 4);
    else if (n == 0)
        memset(out, 255, 16);
    // Fading comes last so that it also applies to the override and the default.
    for (int i = 0; i < 4; i++)
        out[i][3] = ui_fade_alpha(out[i][3], opacity);
}

static UiImage *ui_face_image(UiProject *project, const UiWidget *widget, const char *path)
{
    return path && path[0] ? ui_image(project, widget->resource_page, path) : nullptr;
}

// Decides whether an image fills its widget's box or keeps its own pixel size. Explicit geometry,
// a CarItem parent, compact projects and the cursor stretch; vxmode adds certain parents and
// anything below a Ticket.
static int ui_image_stretches(const UiProject *project, const UiWidget *widget)
{
    if (ui_widget_named(widget->parent, "CarItem") || widget->has_geometry || ui_project_is_compact(project) ||
        ui_project_named(project, "cursor"))
        return 1;
    if (ui_project_named(project, "vxmode")) {
        if (ui_widget_named(widget->parent, "Corn") || ui_widget_named(widget->parent, "Logo"))
            return 1;
        for (const UiWidget *p = widget->parent; p; p = p->parent)
            if (ui_widget_named(p, "Ticket"))
                return 1;
    }
    return 0;
}

// The slice order is left, top, right, bottom. The corners keep their pixel size while the middle
// stretches: an image 32 wide with borders of 8, drawn 100 wide, is split at 0, 8, 92 and 100 with
// texture positions 0, 0.25, 0.75 and 1.
static void ui_draw_nine_patch(VideoTexture *texture, const UiImage *image, const double slice[4], float x, float y,
                               float w, float h, const uint8_t colors[4][4])
{
    float iw = (float)image->width, ih = (float)image->height;
    // Borders are held to half the box and half the image, so opposite ones cannot overlap. A box
    // 10 wide allows 5 on each side, and the texture positions shrink along, so the border is cut
    // off instead of squeezed.
    float limit_x = fminf(w * 0.5f, iw * 0.5f), limit_y = fminf(h * 0.5f, ih * 0.5f);
    float left = fminf(fmaxf((float)slice[0], 0.0f), limit_x), right = fminf(fmaxf((float)slice[2], 0.0f), limit_x);
    float top = fminf(fmaxf((float)slice[1], 0.0f), limit_y), bottom = fminf(fmaxf((float)slice[3], 0.0f), limit_y);
    float xs[4] = {x, x + left, x + w - right, x + w};
    float us[4] = {0, left / iw, 1 - right / iw, 1};
    float ys[4] = {y, y + top, y + h - bottom, y + h};
    float vs[4] = {0, top / ih, 1 - bottom / ih, 1};
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) {
            float cw = xs[col + 1] - xs[col], ch = ys[row + 1] - ys[row];
            // Cells without area are skipped, such as the middle column when the two borders fill
            // the width.
            if (cw > 0 && ch > 0)
                video_draw_quad_gradient(texture, xs[col], ys[row], cw, ch, us[col], vs[row], us[col + 1],
                                         vs[row + 1], colors);
        }
}

// The widget itself does not count as its own ancestor, and a null ancestor matches nothing.
static int ui_is_ancestor(const UiWidget *ancestor, const UiWidget *widget)
{
    for (const UiWidget *p = widget ? widget->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return 1;
    return 0;
}

// The size is settled first, then glow, zoom and the node's scale each act on the result of the
// one before, around the centre. The path must not be null, which ui_draw_face checks.
static void ui_draw_image_face(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip,
                               float x, float y, float w, float h, float opacity)
{
    uint8_t colors[4][4];
    ui_face_colors(widget, opacity, colors, nullptr);
    UiImage *image = ui_face_image(project, widget, widget->image_path);
    int setting = ui_project_named(project, "setting");
    // Without a loaded image the face shrinks to 0 x 0 unless it is one that stretches.
    if (!ui_image_stretches(project, widget) && !setting) {
        w = image ? (float)image->width : 0;
        h = image ? (float)image->height : 0;
    }
    if (setting) {
        // In this project such images fill the parent frame instead, so a popup item's picture
        // spans its whole row.
        if (!widget->has_geometry || strstr(widget->image_path, "popup_item")) {
            w = frame->w;
            h = frame->h;
        }
        // This one background takes its height from the widget and not from the frame.
        if (!widget->has_geometry && ui_widget_named(widget, "bg0") && ui_widget_named(widget->parent, "Nation") &&
            widget->parent && ui_widget_named(widget->parent->parent, "MakerRoot"))
            h = widget->h;
    }
    float g = ui_widget_glow(project, widget);
    if (g > 0) {
        float k = 0.045f * g;
        // The position moves before the size changes, since the shift needs the old size. Full
        // glow at width 100 moves x by -2.25 and gives 104.5.
        x -= w * k * 0.5f;
        y -= h * k * 0.5f;
        w *= 1 + k;
        h *= 1 + k;
    }
    float z = widget->zoom;
    // A zoom of 0 counts as unset. A zoom of 2 at width 100 moves x by -50, so the image grows
    // evenly to both sides.
    if (z > 0 && z != 1) {
        x -= w * (z - 1) * 0.5f;
        y -= h * (z - 1) * 0.5f;
        w *= z;
        h *= z;
    }
    double scale[2] = {1, 1};
    ui_node_numbers(widget->node, "scale", scale, 2);
    float sx = (float)scale[0], sy = (float)scale[1];
    // A scale of 0.5 at width 100 moves x by 25 and draws 50 wide, again centred.
    x += (1 - sx) * w * 0.5f;
    y += (1 - sy) * h * 0.5f;
    float dw = w * sx, dh = h * sy;
    // Recorded before the texture check, so a face whose image did not load still has a current
    // rectangle, and after the scaling, so it matches what appears.
    ui_record_drawn_rect(widget, x, y, dw, dh, opacity, clip);
    VideoTexture *texture = image ? image->texture : nullptr;
    if (!texture)
        return;

    const UiWidget *parent = widget->parent;
    // The image turns around the centre of the parent's box and not its own, so several images
    // under one parent turn as one. This path uses the first corner's colour for the whole quad.
    if (parent && parent->rotation != 0) {
        video_draw_quad_rotated(texture, x, y, dw, dh, frame->x + parent->w * 0.5f, frame->y + parent->h * 0.5f,
                                parent->rotation, colors[0]);
        return;
    }
    if (project->pointer_active && strcmp(widget->image_path, UI_SLIDER_PINCH_PATH) == 0 &&
        ui_is_ancestor(project->pointer_widget, widget) && image->height > 0) {
        // While the pointer is on a widget above the pinch, just the image's top 25 rows are
        // drawn. Height and texture range shrink by the same ratio, so nothing is squeezed: an
        // image 50 high gives 0.5 for both.
        float rows = UI_PINCH_ROWS / (float)image->height;
        video_draw_quad_gradient(texture, x, y, dw, dh * rows, 0, 0, 1, rows, colors);
        return;
    }
    double slice[4];
    // The size test protects the nine-patch from dividing by zero, and a slice with fewer than
    // four numbers is ignored.
    if (image->width > 0 && image->height > 0 && ui_node_numbers(widget->node, "slice", slice, 4) == 4) {
        ui_draw_nine_patch(texture, image, slice, x, y, dw, dh, colors);
        return;
    }
    video_draw_quad_gradient(texture, x, y, dw, dh, 0, 0, 1, 1, colors);
}

static void ui_draw_frame_image_face(UiProject *project, UiWidget *widget, float x, float y, float w, float h,
                                     float opacity)
{
    // The order is centre, left, right, the four corners, top, bottom. The rects table below uses
    // the same order, so a change to one needs the same change to the other.
    static const char *const names[9] = {"image_path",    "l_image_path",  "r_image_path",
                                         "tl_image_path", "tr_image_path", "bl_image_path",
                                         "br_image_path", "t_image_path",  "b_image_path"};
    uint8_t colors[4][4];
    ui_face_colors(widget, opacity, colors, nullptr);
    UiImage *images[9];
    for (int i = 0; i < 9; i++)
        images[i] = ui_face_image(project, widget, ui_node_string(widget->node, names[i]));
    const UiImage *tl = images[3];
    int tl_loaded = tl && tl->texture;
    // Without explicit sizes the top left corner image sets the border, and without that image the
    // border is 0.
    float fw = (float)ui_node_number(widget->node, "frame_width", tl_loaded ? tl->width : 0);
    float fh = (float)ui_node_number(widget->node, "frame_height", tl_loaded ? tl->height : 0);
    // The half-box limit keeps opposite borders from overlapping. A negative box width makes that
    // limit negative as well, which the checks below turn into 0.
    fw = fminf(fmaxf(fw, 0.0f), w * 0.5f);
    fh = fminf(fmaxf(fh, 0.0f), h * 0.5f);
    if (!(fw >= 0))
        fw = 0;
    if (!(fh >= 0))
        fh = 0;
    const float rects[9][4] = {{x + fw, y + fh, w - 2 * fw, h - 2 * fh}, {x, y + fh, fw, h - 2 * fh},
                               {x + w - fw, y + fh, fw, h - 2 * fh},     {x, y, fw, fh},
                               {x + w - fw, y, fw, fh},                  {x, y + h - fh, fw, fh},
                               {x + w - fw, y + h - fh, fw, fh},         {x + fw, y, w - 2 * fw, fh},
                               {x + fw, y + h - fh, w - 2 * fw, fh}};
    // A piece whose image is missing is left out and the others keep their places.
    for (int i = 0; i < 9; i++)
        if (images[i] && images[i]->texture)
            video_draw_quad_gradient(images[i]->texture, rects[i][0], rects[i][1], rects[i][2], rects[i][3], 0, 0, 1,
                                     1, colors);
}

// Doubles a component and stops at 255: 64 gives 128, 127 gives 254, and anything from 128 up
// gives 255.
static uint8_t ui_chip_component(uint8_t c)
{
    return c > 127 ? 255 : (uint8_t)(2 * c);
}

// Modes 1 and 2 differ in the overlay image they put on the chip. Any other mode draws nothing and
// is counted as not drawn.
static int ui_draw_color_chip(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip,
                              float x, float y, float w, float h, float opacity)
{
    int mode = widget->chip_mode;
    if (mode != 1 && mode != 2)
        return 0;
    if (project->hover_highlight && project->pointer_active && !project->zoom_redraw && widget->parent) {
        // The chip follows its parent's glow, so it grows together with the entry that holds it.
        float k = 0.045f * widget->parent->glow;
        x -= w * k * 0.5f;
        y -= h * k * 0.5f;
        w *= 1 + k;
        h *= 1 + k;
    }
    uint8_t alpha = ui_fade_alpha(255, opacity);
    int n = widget->stripe_count;
    if (n >= 2) {
        if (n > 4)
            n = 4;
        // Two to four colours become equal horizontal bands: three on a height of 30 start at 0,
        // 10 and 20.
        for (int i = 0; i < n; i++) {
            const uint8_t *s = &widget->stripe_colors[4 * i];
            uint8_t c[4] = {ui_chip_component(s[0]), ui_chip_component(s[1]), ui_chip_component(s[2]), alpha};
            video_draw_quad(nullptr, x, y + i * h / n, w, h / n, 0, 0, 1, 1, c);
        }
    } else {
        uint8_t c[4] = {ui_chip_component(widget->chip_colors[0]), ui_chip_component(widget->chip_colors[1]),
                        ui_chip_component(widget->chip_colors[2]), 255};
        // The override is taken as it is, without doubling, and brings its own alpha. The striped
        // form above does not use it.
        if (widget->color_set)
            memcpy(c, widget->color_override, 4);
        c[3] = ui_fade_alpha(c[3], opacity);
        video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, c);
    }
    UiImage *overlay =
        ui_face_image(project, widget, ui_node_string(widget->node, mode == 1 ? "image_path0" : "image_path1"));
    if (overlay && overlay->texture) {
        uint8_t white[4] = {255, 255, 255, alpha};
        video_draw_quad(overlay->texture, x, y, w, h, 0, 0, 1, 1, white);
    }
    UiDrawFrame chip = {x, y, w, h, opacity};
    // Comes after the fill and the overlay so that the shine lies on top, and uses the enlarged
    // box.
    ui_draw_hover_shine(project, widget, &chip, clip);
    (void)frame;
    return 1;
}

// Finds the caret by measuring the text in front of it with the same font, letter spacing and
// scale as the full text.
static void ui_draw_caret(UiProject *project, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    UiFontSlot *slot = ui_font(project, ui_widget_font(widget));
    if (!slot || !slot->texture)
        return;
    // The remainder gives the column: 0 left, 1 centre, 2 right. The default 4 therefore means
    // centred.
    int halign = (int)ui_node_number(widget->node, "align", 4) % 3;
    const char *text = widget->text ? widget->text : "";
    float full = text[0] ? ui_text_width(project, &slot->font, text, widget->letter_spacing) * widget->scale_x : 0;
    char prefix[128];
    // A negative precision would make the format below copy the whole text, so it is raised to 0
    // first. The caret counts bytes, and the buffer holds at most 127 of them.
    int caret = widget->caret > 0 ? widget->caret : 0;
    snprintf(prefix, sizeof prefix, "%.*s", caret, text);
    float pw = prefix[0] ? ui_text_width(project, &slot->font, prefix, widget->letter_spacing) * widget->scale_x : 0;
    // With x 0, width 200 and a text 80 wide the text starts at 60 when centred and at 120 when
    // aligned right.
    float start = halign == 1 ? x + (w - full) / 2 : halign == 2 ? x + w - full : x;
    double tc[4] = {255, 255, 255, 255};
    ui_node_numbers(widget->node, "text_color", tc, 4);
    uint8_t c[4] = {(uint8_t)(int)tc[0], (uint8_t)(int)tc[1], (uint8_t)(int)tc[2], 0};
    c[3] = ui_fade_alpha((uint8_t)(int)tc[3], opacity);
    video_draw_quad(nullptr, start + pw + 1, y, 2, h, 0, 0, 1, 1, c);
}

static int ui_draw_flash_face(UiProject *project, UiWidget *widget, float x, float y, float w, float h,
                              float opacity)
{
    UiFlashSet *set = ui_flash_set(project, widget->resource_page, widget->flash_path);
    if (!set || !set->textures || set->frames.frame_count == 0)
        return 0;
    const FlashFrameSet *f = &set->frames;
    const FlashFrame *frame = &f->frames[flash_frames_frame_at(f, widget->flash_time)];
    // Items are stored in the set's own coordinates, so a set 320 wide in a box of 640 doubles
    // every x and width.
    float sx = w / f->width, sy = h / f->height;
    for (uint32_t i = 0; i < frame->count; i++) {
        const FlashFrameItem *q = &f->items[frame->first + i];
        uint8_t c[4] = {q->color[0], q->color[1], q->color[2], ui_fade_alpha(q->color[3], opacity)};
        video_draw_quad(set->textures[q->image], x + sx * q->x, y + sy * q->y, sx * q->w, sy * q->h, q->u0, q->v0,
                        q->u1, q->v1, c);
    }
    return 1;
}

/* The car face's motion clock brought into range (0 seconds stepped). */
static void ui_car_clock(UiWidget *widget)
{
    const AssetMotion *motion = (const AssetMotion *)widget->motion;
    if (!motion)
        return;
    // The helper works on a uint32_t through a pointer, so the flag goes through a local and is
    // copied back, because the step can change it.
    uint32_t playing = widget->motion_playing != 0;
    guest_advance_clock_rz(&widget->motion_time, &playing, 1, 0.0f, asset_motion_duration(motion),
                           asset_motion_loop_start(motion), widget->motion_loop);
    widget->motion_playing = (int32_t)playing;
}

// Ends the life of a shallow widget copy. Pointers are compared so that strings still shared with
// the original are kept and the copy's own are freed. Call it after the last draw of the copy and
// with the widget it was made from.
void ui_release_widget_copy(UiWidget *copy, UiWidget *original)
{
    if (copy->prompt_text != original->prompt_text)
        free(copy->prompt_text);
    if (copy->prompt_source != original->prompt_source)
        free(copy->prompt_source);
    /* a copy that wrapped its text again freed the original's wrap, which
     * the copy's new one replaces */
    if (copy->wrapped_text != original->wrapped_text || copy->wrap_source != original->wrap_source) {
        original->wrapped_text = copy->wrapped_text;
        original->wrap_source = copy->wrap_source;
    }
}

// Widgets without geometry give the host the full 640 x 480 screen as their size.
static void ui_hook_size(const UiWidget *widget, float *w, float *h)
{
    if (!widget->has_geometry) {
        *w = 640;
        *h = 480;
    }
}

static void ui_count_result(int ok, int32_t *drawn, int32_t *not_drawn)
{
    ui_count(ok ? drawn : not_drawn);
}

/* 0 when the widget's kind is unknown: its subtree is not drawn. */
int ui_draw_face(UiProject *project, UiWidget *widget, const UiDrawFrame *frame, const UiClip *clip, float x,
                 float y, float w, float h, float opacity, int32_t *drawn, int32_t *not_drawn)
{
    const char *kind = widget->kind ? widget->kind : "";
    float hw = w, hh = h;
    ui_hook_size(widget, &hw, &hh);
    const UiHostHooks *hooks = &project->hooks;
    // A PhotoRenderFace uses the slideshow hook when the host has one and otherwise falls through
    // to the photo branch, so the order of these two tests matters.
    if (strcmp(kind, "SlideShowFace") == 0 || (strcmp(kind, "PhotoRenderFace") == 0 && hooks->slideshow)) {
        ui_count_result(ui_host_draw_slideshow(project, widget, x, y, hw, hh, opacity), drawn, not_drawn);
        // The host's drawing may have changed the active clip, so it is set again for the widgets
        // that follow.
        if (hooks->slideshow)
            ui_apply_clip(clip);
    } else if (strcmp(kind, "PhotoMapWindow") == 0 || strcmp(kind, "PhotoViewFace") == 0 ||
               strcmp(kind, "PhotoRenderFace") == 0) {
        ui_count_result(ui_host_draw_photo_face(project, widget, x, y, hw, hh, opacity), drawn, not_drawn);
        if (hooks->photo_face)
            ui_apply_clip(clip);
    } else if (strcmp(kind, "LoggerFace") == 0 || strcmp(kind, "RaceCourseMapFace") == 0) {
        ui_count_result(ui_host_draw_logger(project, widget, x, y, w, h, opacity), drawn, not_drawn);
        if (hooks->logger)
            ui_apply_clip(clip);
    } else if (strcmp(kind, "SceneViewFace") == 0) {
        ui_count_result(ui_host_draw_scene_view(project, x, y, hw, hh, opacity), drawn, not_drawn);
        if (hooks->scene_view)
            ui_apply_clip(clip);
    } else if (strcmp(kind, "CarFace") == 0) {
        // The clock is updated even when no car is drawn. Without a hook or a car code this face
        // counts neither as drawn nor as not drawn.
        ui_car_clock(widget);
        if (hooks->car && widget->car_code && widget->car_code[0]) {
            ui_host_draw_car(project, widget, x, y, hw, hh, opacity);
            ui_count(drawn);
        }
    } else if (strcmp(kind, "ModelFace") == 0) {
        // A model off the screen or fully faded is skipped before ui_model is asked for it, and is
        // not counted at all.
        if (x + w > 0 && y + h > 0 && x < 640 && y < 480 && opacity > 0) {
            void *model = ui_model(project, widget->resource_page, ui_model_face_path(widget));
            if (model && hooks->model.draw) {
                const UiImage *environment = ui_env_image(project, widget->resource_page, widget->node);
                ui_host_draw_model(project, model, widget->node, widget->model_rotate, x, y, w, h, environment);
                ui_apply_clip(clip);
                ui_count(drawn);
            } else {
                ui_count(not_drawn);
            }
        }
    } else if (strcmp(kind, "FlashFace") == 0) {
        ui_count_result(ui_draw_flash_face(project, widget, x, y, w, h, opacity), drawn, not_drawn);
    } else if (strcmp(kind, "MovieFace") == 0) {
        int ok = 0;
        if (widget->movie_name && widget->movie_name[0])
            ok = ui_host_draw_movie(project, widget->movie_name, x, y, hw, hh, opacity,
                                    (int32_t)ui_node_number(widget->node, "interlace", 1),
                                    (int32_t)ui_node_number(widget->node, "repeat", 1), widget->audio_track);
        ui_count_result(ok, drawn, not_drawn);
    } else if (strcmp(kind, "TextFace") == 0) {
        // In these projects the text is cut at its own box. The clip set after the text undoes
        // this.
        if (ui_starts_with(project->name, "quick-")) {
            UiClip own = ui_clip_within(x, y, w, h, clip);
            ui_apply_clip(&own);
        }
        UiDrawFrame box = {x, y, w, h, opacity};
        float g = ui_widget_glow(project, widget);
        if (g > 0) {
            // The glow enlarges a copy, because scaling the widget itself would compound from
            // frame to frame. Full glow adds 2.5 percent.
            UiWidget copy = *widget;
            copy.scale_x *= 1 + 0.025f * g;
            copy.scale_y *= 1 + 0.025f * g;
            copy.prompt_text = nullptr;
            copy.prompt_source = nullptr;
            ui_draw_text_face(project, &copy, &box);
            ui_release_widget_copy(&copy, widget);
        } else {
            ui_draw_text_face(project, widget, &box);
        }
        ui_apply_clip(clip);
        ui_count(drawn);
    } else if (strcmp(kind, "InputTextFace") == 0) {
        UiDrawFrame box = {x, y, w, h, opacity};
        if (widget->text && widget->text[0])
            ui_draw_widget_text(project, widget, &box, ui_widget_font(widget));
        // The caret is drawn for an empty text too, and then stands at the aligned start position.
        ui_draw_caret(project, widget, x, y, w, h, opacity);
        ui_count(drawn);
    } else if (strcmp(kind, "ToolTipFace") == 0) {
        UiDrawFrame box = {x, y, w, h, opacity};
        ui_draw_tooltip(project, widget, &box, clip);
        ui_count(drawn);
    } else if (strcmp(kind, "ProgressFace") == 0) {
        float p = widget->progress;
        // Limits the progress to 0..1 and turns a NaN into 0.
        p = p > 1 ? 1 : p > 0 ? p : 0;
        uint8_t colors[4][4];
        ui_face_colors(widget, opacity, colors, nullptr);
        UiImage *image = ui_face_image(project, widget, widget->image_path);
        // Width and texture range are cut by the same fraction, so the image is uncovered and not
        // squeezed: 0.4 of a width of 200 draws 80 showing the left 40 percent.
        video_draw_quad_gradient(image ? image->texture : nullptr, x, y, w * p, h, 0, 0, p, 1, colors);
        ui_count(drawn);
    } else if (strcmp(kind, "ColorChipFace") == 0) {
        ui_count_result(ui_draw_color_chip(project, widget, frame, clip, x, y, w, h, opacity), drawn, not_drawn);
    } else if (strcmp(kind, "ColorFace") == 0) {
        uint8_t colors[4][4];
        int has_color;
        ui_face_colors(widget, opacity, colors, &has_color);
        // A ColorFace without any colour paints nothing, yet it is still counted as drawn.
        if (has_color)
            video_draw_quad_gradient(nullptr, x, y, w, h, 0, 0, 1, 1, colors);
        ui_count(drawn);
    } else if (strcmp(kind, "ImageFace") == 0) {
        // The image face compares and searches the path, so a missing one has to stop here. Such a
        // widget is not counted either way.
        if (widget->image_path && widget->image_path[0]) {
            ui_draw_image_face(project, widget, frame, clip, x, y, w, h, opacity);
            ui_count(drawn);
        }
    } else if (strcmp(kind, "FrameImageFace") == 0) {
        ui_draw_frame_image_face(project, widget, x, y, w, h, opacity);
        ui_count(drawn);
    } else {
        ui_count(not_drawn);
        return 0;
    }
    return 1;
}
