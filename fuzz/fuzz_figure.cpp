/*
 * fuzz_figure.cpp: the driver figure over a hostile MDLS model: the parse,
 * then the rest pose of its body, bone matrices of that pose, the
 * skinning palette and a blend, each all-or-nothing.
 */
#include "models/driver/driver.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DriverFigure figure;
    if (!figure_parse_mdls(data, size, &figure))
        return 0;
    if (figure.bone_count > FIGURE_BONES)
        abort();
    for (int b = 0; b < FIGURE_BONES; b++)
        if (figure.bones[b].present && figure.bones[b].palette_index >= figure.bone_count)
            abort();
    SeatedPose rest, turned, blend;
    if (!figure_build_rest_pose(figure.body, &rest))
        return 0;
    turned = rest;
    for (int b = 0; b < FIGURE_BONES; b++) {
        float axis[3] = {figure.body[b % 16], 1.0f, -0.5f};
        pose_vec3_normalize(axis);
        pose_quat_axis_angle(turned.bones[b].rotation, axis, figure.body[(b + 3) % 16]);
    }
    float matrices[FIGURE_BONES][16], palette[FIGURE_BONES][16];
    if (figure_pose_to_matrices(&turned, matrices))
        for (int b = 0; b < FIGURE_BONES; b++)
            for (int k = 0; k < 16; k++)
                if (!isfinite(matrices[b][k]))
                    abort();
    if (figure.bone_count > 0 && figure_pose_to_matrices(&rest, matrices))
        figure_compose_palette(&figure, matrices, palette);
    figure_blend_poses(&blend, &rest, &turned, figure.extra[0]);
    return 0;
}
