/*
 * ui_page_draw_cursor.cpp: the focus cursor and the mouse pointer over a
 * frame: whether it shows, where it is held, the slider grab image, and
 * the pointer image cross-fade.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <stdio.h>
#include <string.h>

// Decides for each frame whether a cursor shows and where, then draws a slider grab image, one
// cursor image, or a blend of two. ui_frame_begin_cursor has to run before the page tree is drawn,
// because it clears the target flag that ui_draw_cursor reads afterwards. Position and angle live
// in the project and are shared with the pointer code.
#define UI_CURSOR_SIZE 32.0f
#define UI_SLIDER_PINCH_PATH "image/common/slider/pinch.png"

void ui_frame_begin_cursor(UiProject *project)
{
    project->cursor_target_set = 0;
}

static int ui_is_slider(const UiWidget *w)
{
    return w && (ui_kind_is(w, "SliderBar") || ui_kind_is(w, "ScaleBar"));
}

static int ui_visible_with_ancestors(const UiWidget *w)
{
    for (; w; w = w->parent)
        if (!w->visible)
            return 0;
    return 1;
}

static UiImage *ui_cursor_image(UiProject *project, const char *name)
{
    char path[128];
    // A null or empty name falls back to image/cursor/cursor.png, so clearing pointer_image
    // restores the default.
    snprintf(path, sizeof path, "image/cursor/%s.png", name && name[0] ? name : "cursor");
    return ui_image(project, 0, path);
}

static void ui_draw_cursor_image(const UiImage *image, float x, float y, float size, float angle, uint8_t alpha)
{
    uint8_t c[4] = {255, 255, 255, alpha};
    // The image hangs from the middle of its top edge: x = 100 with size 32 covers 84 to 116. That
    // point stays put when the size changes.
    video_draw_quad_rotated(image->texture, x - size / 2, y, size, size, x, y, angle, c);
}

void ui_draw_cursor(UiProject *project, int32_t page)
{
    UiWidget *focus = project->focus_widget;
    if (project->focus_set && focus && focus->page == page && focus->focused && project->cursor_placed &&
        ui_visible_with_ancestors(focus))
        project->cursor_target_set = 1;
    const UiTransition *t = &project->transition;
    // A cursor already placed stays up without a target while it is parked, during a transition,
    // during an unfinished fade, or after a timed fade that ended above 0.
    int hold = project->cursor_placed &&
               (project->cursor_parked || t->active ||
                (project->fade_seconds > 0 && (!project->fade_done || project->fade_to > 0)));
    if (!project->cursor_target_set && hold) {
        // Making the current position the target leaves the held cursor nothing to move towards.
        project->cursor_target_x = project->cursor_x;
        project->cursor_target_y = project->cursor_y;
        project->cursor_target_angle = project->cursor_angle;
        project->cursor_widget = nullptr;
    }
    if (project->pointer_active) {
        // Without effects the cursor sits exactly on the mouse. With them,
        // ui_update_pointer_motion moves it instead.
        if (!project->pointer_effects) {
            project->cursor_x = project->pointer_x;
            project->cursor_y = project->pointer_y;
        }
        project->cursor_target_set = 1;
        project->cursor_placed = 1;
    } else if (ui_is_slider(focus) && focus->popup_open) {
        return;
    }
    // cursor_hidden applies only while the pointer is inactive.
    if ((project->cursor_hidden && !project->pointer_active) || !(project->cursor_target_set || hold))
        return;

    ui_add_package(project, "/projects/cursor", "CursorRoot");
    UiImage *image = ui_cursor_image(project, project->pointer_image);
    if (!project->cursor_placed) {
        project->cursor_x = 320;
        project->cursor_y = 240;
        project->cursor_angle = 0;
        project->cursor_placed = 1;
    }
    if (project->pointer_active && ui_is_slider(project->pointer_widget)) {
        UiImage *pinch = ui_image(project, 0, UI_SLIDER_PINCH_PATH);
        // The size check keeps the sampled area, 9..30 by 25..56 pixels, inside the picture.
        if (pinch && pinch->texture && pinch->width >= 30 && pinch->height >= 56) {
            float iw = (float)pinch->width, ih = (float)pinch->height;
            static const uint8_t white[4] = {255, 255, 255, 255};
            video_draw_quad(pinch->texture, project->cursor_x - 8, project->cursor_y, 21, 31, 9 / iw, 25 / ih,
                            30 / iw, 56 / ih, white);
        }
        // Returns even if the grab image could not be used, so the normal cursor does not appear
        // over a slider.
        return;
    }
    if (!image || !image->texture)
        return;
    int effects = project->pointer_active && project->pointer_effects;
    float size = effects ? UI_CURSOR_SIZE * (1 + 0.06f * project->hover_amount) : UI_CURSOR_SIZE;
    float x = project->cursor_x, y = project->cursor_y, angle = project->cursor_angle;
    // Both images are drawn with opposite weights: a fade of 0.25 gives the previous one alpha 191
    // and the new one 63.
    if (effects && project->pointer_image_fade < 1) {
        UiImage *previous = ui_cursor_image(project, project->previous_pointer_image);
        if (previous && previous->texture)
            ui_draw_cursor_image(previous, x, y, size, angle, (uint8_t)(int)((1 - project->pointer_image_fade) * 255));
        ui_draw_cursor_image(image, x, y, size, angle, (uint8_t)(int)(project->pointer_image_fade * 255));
    } else {
        ui_draw_cursor_image(image, x, y, size, angle, 255);
    }
}
