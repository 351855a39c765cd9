/*
 * ui_page_draw.cpp: a whole menu frame: the page's widget tree, the open
 * option menu over it, the page transition's effect through screen
 * captures, the cursor, and the fade; a page alone as the background
 * under a dialog; and one project image drawn by name.
 */
#include "ui/ui_local.h"

#include "platform/video.h"

#include <math.h>
#include <string.h>

// Draws a frame in a fixed order on a 640 by 480 screen: the page tree, an option popup if one was
// asked for, then either a frozen snapshot alone or the cursor, the transition and the fade on
// top. Each layer covers the ones before it, so the order of calls is part of the result. The
// layers share state in the project: the frame stamp that marks drawn widgets, and two capture
// textures, slot 0 for the old picture and slot 1 for the new page.
#define UI_SCREEN_W 640.0f
#define UI_SCREEN_H 480.0f

static const uint8_t ui_white[4] = {255, 255, 255, 255};
static const uint8_t ui_black[4] = {0, 0, 0, 255};

int32_t ui_frame_stamp(const UiProject *project)
{
    return project ? project->frame_stamp : 0;
}

static void ui_advance_stamp(UiProject *project)
{
    // The sum is made unsigned because signed overflow is undefined in C++. Zero is skipped, so no
    // frame is drawn under the stamp that ui_frame_stamp returns for a null project.
    project->frame_stamp = (int32_t)((uint32_t)project->frame_stamp + 1u);
    if (project->frame_stamp == 0)
        project->frame_stamp = 1;
}

static void ui_compact_car_lists(UiProject *project)
{
    // Runs on each frame because page trees are built on first use: a list built after
    // ui_set_compact_car_items was called gets its scale here, before layout.
    for (int32_t i = 0; i < project->widget_count; i++) {
        UiWidget *w = project->widgets[i];
        if (ui_is_carousel(w) && ui_widget_named(w->children[0], "CarItem"))
            w->item_scale = project->compact_car_items ? 0.8f : 1.0f;
    }
}

static void ui_draw_root(UiProject *project, UiWidget *root, int32_t *drawn, int32_t *not_drawn)
{
    ui_layout_tree(project, root);
    UiDrawFrame frame = {0, 0, UI_SCREEN_W, UI_SCREEN_H, 1};
    UiClip none = {0, 0, 0, 0, 0};
    ui_draw_widget(project, root, &frame, &none, drawn, not_drawn);
}

/* Captures are stored bottom-up: v runs from 1 at the top to 0. */
static void ui_draw_capture(VideoTexture *texture, float x, float y, float w, float h, uint8_t alpha)
{
    uint8_t c[4] = {255, 255, 255, alpha};
    video_draw_quad(texture, x, y, w, h, 0, 1, 1, 0, c);
}

/* The zoom-in of the new page; 1 when the frame ends with the old snapshot. */
static int ui_draw_zoom_in(UiProject *project)
{
    UiTransition *t = &project->transition;
    if (!t->active || t->type != 1 || t->effect != 1 || !project->hooks.capture)
        return 0;
    VideoTexture *snapshot = project->snapshot_textures[0];
    // Before state 2, or when slot 0 was already refreshed for the current step, the old picture
    // fills the screen. Returning 1 makes ui_draw_frame skip the cursor, overlay and fade, so one
    // step is not blended into the snapshot twice.
    if (snapshot && (t->state < 2 || project->snapshot_step == t->steps)) {
        ui_draw_capture(snapshot, 0, 0, UI_SCREEN_W, UI_SCREEN_H, 255);
        return 1;
    }
    // The new page must be captured before the black quad below wipes it off the screen.
    project->snapshot_textures[1] =
        ui_capture_screen(project, project->snapshot_textures[1], 0, 0, UI_SCREEN_W, UI_SCREEN_H);
    video_draw_quad(nullptr, 0, 0, UI_SCREEN_W, UI_SCREEN_H, 0, 0, 1, 1, ui_black);
    if (snapshot)
        ui_draw_capture(snapshot, 0, 0, UI_SCREEN_W, UI_SCREEN_H, 255);
    float s = 1;
    uint8_t a = 255;
    if (t->state == 2) {
        s = ui_zoom_curve(t->progress);
        // The page fades out of the capture as progress grows: 0.25 gives 0.75 * 255, cut to 191.
        a = (uint8_t)(int)((1 - t->progress) * 255);
    }
    float w = UI_SCREEN_W * s, h = UI_SCREEN_H * s;
    // Centred on the screen at any scale: 1.5 gives a width of 960 and x = -160, so both sides
    // overhang equally.
    if (project->snapshot_textures[1])
        ui_draw_capture(project->snapshot_textures[1], (UI_SCREEN_W - w) / 2, (UI_SCREEN_H - h) / 2, w, h, a);
    return 0;
}

static void ui_draw_transition_overlay(UiProject *project)
{
    UiTransition *t = &project->transition;
    VideoTexture *snapshot = project->snapshot_textures[0];
    if (!t->active || !snapshot)
        return;
    if (t->type == 2) {
        int32_t n = t->columns * t->rows;
        // Keeps the loop inside the fixed cells array when columns times rows is larger.
        if (n > UI_TRANSITION_MAX_CELLS)
            n = UI_TRANSITION_MAX_CELLS;
        for (int32_t i = 0; i < n; i++) {
            const UiTransitionCell *c = &t->cells[i];
            // Written as a negated test so that a NaN timer is skipped too. A timer above 1 draws
            // opaque, and 0.5 gives alpha 127.
            if (!(c->timer > 0))
                continue;
            uint8_t color[4] = {255, 255, 255, (uint8_t)(int)(fminf(1.0f, c->timer) * 255)};
            // Captures are bottom-up, so v is flipped: source_y 120 becomes 1 - 0.25 = 0.75.
            video_draw_quad(snapshot, c->x, c->y, c->w, c->h, c->source_x / UI_SCREEN_W,
                            1 - c->source_y / UI_SCREEN_H, (c->source_x + c->w) / UI_SCREEN_W,
                            1 - (c->source_y + c->h) / UI_SCREEN_H, color);
        }
    } else if (t->type == 1 && t->effect == 0) {
        if (t->progress > 0)
            ui_draw_capture(snapshot, 0, 0, UI_SCREEN_W, UI_SCREEN_H, (uint8_t)(int)(t->progress * 255));
    } else if (t->type == 1 && t->effect == 1) {
        float z = t->inset;
        float trail = fminf(fmaxf(t->trail_alpha, 0.0f), 1.0f);
        // The inset trims all four edges of the source while the quad still fills the screen,
        // which enlarges the old picture: z = 16 samples u from 0.025 to 0.975.
        video_draw_quad_alpha(snapshot, 0, 0, UI_SCREEN_W, UI_SCREEN_H, z / UI_SCREEN_W, 1 - z / UI_SCREEN_H,
                              1 - z / UI_SCREEN_W, z / UI_SCREEN_H, ui_white, (float)ui_alpha_byte(trail) / 128.0f);
        if (t->darken)
            video_draw_quad_alpha(nullptr, 0, 0, UI_SCREEN_W, UI_SCREEN_H, 0, 0, 1, 1, ui_black,
                                  (float)ui_alpha_byte(fminf(1.0f, t->dim)) / 128.0f);
        // The blended screen goes back into slot 0, so the next step's trail contains this one.
        // Recording the step lets ui_draw_zoom_in repeat this picture until steps changes.
        project->snapshot_textures[0] = ui_capture_screen(project, snapshot, 0, 0, UI_SCREEN_W, UI_SCREEN_H);
        project->snapshot_step = t->steps;
    }
}

static void ui_draw_fade_overlay(const UiProject *project)
{
    if (project->fade_value > 0)
        video_draw_quad_alpha(nullptr, 0, 0, UI_SCREEN_W, UI_SCREEN_H, 0, 0, 1, 1, ui_black,
                              (float)ui_alpha_byte(fminf(1.0f, project->fade_value)) / 128.0f);
}

void ui_draw_frame(UiProject *project, int32_t page, int32_t *drawn, int32_t *not_drawn)
{
    int32_t counts[2] = {0, 0};
    if (!project)
        return;
    UiWidget *root = ui_page_root(project, page);
    ui_advance_stamp(project);
    ui_frame_begin_cursor(project);
    // Cleared before the tree is drawn, so the test below sees only a request made during this
    // frame.
    project->popup_request = nullptr;
    if (root) {
        ui_compact_car_lists(project);
        ui_draw_root(project, root, &counts[0], &counts[1]);
    }
    video_set_clip_rect(0, 0, 0, 0);
    if (project->popup_request)
        ui_draw_option_popup(project, &counts[0], &counts[1]);
    if (!ui_draw_zoom_in(project)) {
        ui_draw_cursor(project, page);
        ui_draw_transition_overlay(project);
        ui_draw_fade_overlay(project);
    }
    if (drawn)
        *drawn = counts[0];
    if (not_drawn)
        *not_drawn = counts[1];
}

void ui_draw_page(UiProject *project, int32_t page)
{
    UiWidget *root = project ? ui_page_root(project, page) : nullptr;
    if (!root)
        return;
    // The stamp is raised for this drawing and then put back: with stamp 7 the page is drawn as 8,
    // and later hit tests compare with 7 again.
    int32_t saved = project->frame_stamp;
    ui_advance_stamp(project);
    project->drawing_page_only = 1;
    int32_t drawn = 0, not_drawn = 0;
    ui_draw_root(project, root, &drawn, &not_drawn);
    project->drawing_page_only = 0;
    project->frame_stamp = saved;
    video_set_clip_rect(0, 0, 0, 0);
}

void ui_draw_image(UiProject *project, const char *name, float x, float y, float w, float h, float opacity)
{
    if (!project || !name)
        return;
    UiImage *image = ui_image(project, 0, name);
    if (!image || !image->texture)
        return;
    // Clamps to 0..1; NaN fails the first comparison and becomes 0.
    float o = opacity > 0 ? (opacity < 1 ? opacity : 1) : 0;
    uint8_t c[4] = {255, 255, 255, (uint8_t)(int)(o * 255)};
    video_draw_quad(image->texture, x, y, w, h, 0, 0, 1, 1, c);
}
