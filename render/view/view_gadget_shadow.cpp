/*
 * view_gadget_shadow.cpp: the flat shadow of a course gadget, its model
 * squashed along the course's shadow direction onto the ground plane
 * under it and drawn as a see-through black shadow draw.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <string.h>

namespace {

const float GADGET_SHADOW_DEPTH_OFFSET = 0.005f;

} // namespace

int view_gadget_shadow(const CourseScene *scene, const CourseGadget *placement, const ModelDraw *gadget_draw,
                       ModelDraw *out)
{
    if (!scene || !placement || !gadget_draw || !out || !scene->shadow_dir_on)
        return 0;
    float m[16];
    view_planar_shadow_matrix(placement->ground, scene->shadow_dir, m);
    float w = m[15];
    if (!isfinite(w) || w == 0.0f)
        return 0;
    ModelDraw d = *gadget_draw;
    const float *R = gadget_draw->rot, *p = gadget_draw->pos;
    for (int i = 0; i < 3; i++) {
        for (int k = 0; k < 3; k++)
            d.rot[i * 3 + k] = (m[i] * R[k] + m[4 + i] * R[3 + k] + m[8 + i] * R[6 + k]) / w;
        d.pos[i] = (m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i]) / w;
    }
    d.unlit = 1;
    d.shadow = 1;
    memset(d.shadow_rgb, 0, sizeof d.shadow_rgb);
    d.daylight = 0;
    d.modern = 0;
    d.depth_offset = GADGET_SHADOW_DEPTH_OFFSET;
    d.shadow_alpha = view_shadow_alpha(placement->shade_a, placement->shade_b, scene->shade_pair[0],
                                       scene->shade_pair[1]);
    *out = d;
    return d.shadow_alpha > 0.0f;
}
