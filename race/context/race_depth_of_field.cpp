/*
 * race_depth_of_field.cpp: the race frame under the cinema camera's depth
 * of field. The view is drawn eight times from points spread over the
 * lens, each projection sheared so that the plane in focus stays where it
 * is, and the drawings are averaged one by one through two grabs of the
 * 640 x 448 screen: what lies off that plane blurs. Without the cinema,
 * with its depth of field off or in a split battle the view draws once.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"

#include <string.h>

namespace {

const int32_t kPasses = 8;
/* by depth-of-field mode; 0 is off */
const float kFNumbers[4] = {0.0f, 2.8f, 5.6f, 11.0f};
const float kScreenW = 640.0f, kScreenH = 448.0f;
const float kAspect = 4.0f / 3.0f;
/* the race view's focal x in pixels of the 640-wide screen, per unit */
const float kFocalPixels = 597.333313f / 640.0f;

/* A grab over the whole screen; grabs hold their rows bottom up. */
void draw_grab(VideoTexture *grab, float alpha)
{
    static const uint8_t white[4] = {255, 255, 255, 255};
    video_draw_quad_alpha(grab, 0.0f, 0.0f, kScreenW, kScreenH, 0.0f, 1.0f, 1.0f, 0.0f, white, alpha);
}

int depth_of_field_on(const RaceContext *c)
{
    return c->cinema_on && c->dof_mode > 0 && c->dof_mode < 4 && !c->split_battle && video_get_window();
}

} // namespace

int race_draw(RaceContext *c)
{
    if (!c || !depth_of_field_on(c))
        return race_draw_view(c);
    if (!c->view_camera_set)
        return 0;
    const RaceModelHooks *m = race_model_hooks();
    float samples[kPasses][4];
    if (!m->lens_samples || !m->lens_offset || !m->lens_samples(m->user, samples, kPasses))
        return race_draw_view(c);
    float eye[3], basis[9], lens[3];
    memcpy(eye, c->view_eye, sizeof eye);
    memcpy(basis, c->view_basis, sizeof basis);
    memcpy(lens, c->view_lens, sizeof lens);
    float f_number = kFNumbers[c->dof_mode];
    /* as the lens takes it: nearer than 10 cm is a focus at infinity */
    float focus = c->focus_distance >= 0.1f ? c->focus_distance : 10000.0f;
    int drawn = 0;
    for (int32_t i = 0; i < kPasses; i++) {
        float offset[2] = {0.0f, 0.0f};
        if (!m->lens_offset(m->user, 12.0f * lens[1], f_number, focus, kAspect, lens[1], samples[i], offset))
            offset[0] = offset[1] = 0.0f;
        float moved[3];
        for (int k = 0; k < 3; k++)
            moved[k] = eye[k] + offset[0] * basis[k] + offset[1] * basis[3 + k];
        float shear[2] = {offset[0] / focus * lens[0] * kFocalPixels * video_aspect_factor(),
                          offset[1] / focus * lens[1]};
        race_view_set_camera(c->view, moved, basis, lens[0], lens[1], lens[2]);
        race_view_set_camera_extra(c->view, shear);
        if (!race_draw_view(c))
            break;
        drawn = 1;
        c->dof_grabs[0] = video_grab_region(c->dof_grabs[0], 0.0f, 0.0f, kScreenW, kScreenH);
        if (!c->dof_grabs[0])
            break;
        if (i > 0) {
            draw_grab(c->dof_grabs[1], 1.0f);
            video_flush_quads();
        }
        draw_grab(c->dof_grabs[0], 1.0f / (float)(i + 1));
        c->dof_grabs[1] = video_grab_region(c->dof_grabs[1], 0.0f, 0.0f, kScreenW, kScreenH);
        if (!c->dof_grabs[1])
            break;
    }
    race_view_set_camera_extra(c->view, NULL);
    race_view_set_camera(c->view, eye, basis, lens[0], lens[1], lens[2]);
    return drawn;
}

void race_free_depth_of_field(RaceContext *c)
{
    if (!c)
        return;
    for (VideoTexture *&grab : c->dof_grabs) {
        if (grab)
            video_free_texture(grab);
        grab = NULL;
    }
}
