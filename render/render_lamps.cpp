/*
 * render_lamps.cpp: the car lamps every model draw adds light from (up to
 * 24 spot lights, set each frame by the race view) and their shadow
 * atlas: one shadow map of 6 x 4 tiles of 256 x 256 in its perspective
 * mode, a tile per lamp seen down its beam.
 */
#include "render/render_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The frame's lamps are copied into this shared list, which the model draws read, and their
// casters are drawn into the atlas tile by tile. The order is the list first, then
// render_begin_lamp_shadows, then begin, draw and finish for each lamp, then
// render_end_lamp_shadows, which publishes the atlas through active_atlas. A lamp's index in the
// list picks its tile, its matrix and its mask bit. The list only borrows the atlas, which belongs
// to the caller's slot.
RenderLampList render_lamps;

// A new list drops the active atlas, because the atlas's mask and matrices are indexed by the
// lamps of the old one. A null array gives an empty list, and lamps beyond the maximum are cut
// off.
void render_set_car_lamp_list(const CarLamp *lamps, uint32_t count)
{
    RenderLampList *l = &render_lamps;
    l->active_atlas = NULL;
    l->count = lamps ? (count < (uint32_t)RENDER_MAX_CAR_LAMPS ? count : (uint32_t)RENDER_MAX_CAR_LAMPS) : 0;
    l->serial++;
    for (uint32_t i = 0; i < l->count; i++) {
        const CarLamp *c = &lamps[i];
        memcpy(l->position[i], c->position, 3 * sizeof(float));
        l->position[i][3] = c->range;
        memcpy(l->direction[i], c->direction, 3 * sizeof(float));
        l->direction[i][3] = c->cone_start;
        memcpy(l->color[i], c->color, 3 * sizeof(float));
        l->color[i][3] = c->cutoff;
    }
}

int render_begin_lamp_shadows(LampShadowAtlas **slot)
{
    // Cleared before the tests, so that with lamps switched off or none listed the draws do not go
    // on using the last atlas.
    render_lamps.active_atlas = NULL;
    if (!slot || !render_switches.car_lamps || render_lamps.count == 0)
        return 0;
    if (!*slot) {
        *slot = (LampShadowAtlas *)calloc(1, sizeof **slot);
        if (!*slot)
            return 0;
    }
    LampShadowAtlas *a = *slot;
    // A map still open from a sequence that did not reach render_end_lamp_shadows is closed before
    // the new one.
    if (a->ready) {
        render_end_shadow_map(a->map);
        a->ready = 0;
    }
    a->mask = 0;
    return 1;
}

/* World point p to (x, y, z, w): x / w and y / w run 0..1 across the
 * cone, z is the distance along the beam over the range, w the
 * distance. */
static void lamp_matrix(const float position[3], const float d[3], float range, float cone, float m[16])
{
    float side[3] = {0.0f, 1.0f, 0.0f};
    // A side axis almost parallel to the beam would make the cross product below shrink towards
    // zero before it is normalised, so beams within about 18 degrees of vertical use the z axis.
    if (fabsf(d[1]) > 0.95f) {
        side[1] = 0.0f;
        side[2] = 1.0f;
    }
    float r[3] = {d[1] * side[2] - d[2] * side[1], d[2] * side[0] - d[0] * side[2], d[0] * side[1] - d[1] * side[0]};
    float l = sqrtf(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    for (int k = 0; k < 3; k++)
        r[k] /= l;
    const float u[3] = {r[1] * d[2] - r[2] * d[1], r[2] * d[0] - r[0] * d[2], r[0] * d[1] - r[1] * d[0]};
    // The cone is taken as the cosine of the half angle, so k is its cotangent. For 0.8, k is 0.8
    // / 0.6 = 1.333, and a point 0.75 aside for 1 ahead gives x / w = 0.5 * (1.333 * 0.75 + 1) =
    // 1, the tile's edge.
    float k = cone / sqrtf(1.0f - cone * cone);
    float rows[4][3];
    for (int a = 0; a < 3; a++) {
        rows[0][a] = 0.5f * (k * r[a] + d[a]);
        rows[1][a] = 0.5f * (k * u[a] + d[a]);
        rows[2][a] = d[a] / range;
        rows[3][a] = d[a];
    }
    for (int row = 0; row < 4; row++) {
        const float *w = rows[row];
        for (int a = 0; a < 3; a++)
            m[a * 4 + row] = w[a];
        // The matrix is stored by columns, and this last one makes the lamp's own position the
        // origin.
        m[12 + row] = -(w[0] * position[0] + w[1] * position[1] + w[2] * position[2]);
    }
}

// Finish a tile only after this returned 1: on 0, current is left unchanged.
int render_begin_lamp_tile(LampShadowAtlas *atlas, uint32_t lamp)
{
    if (!atlas || lamp >= render_lamps.count)
        return 0;
    const float *position = render_lamps.position[lamp], *direction = render_lamps.direction[lamp];
    float range = position[3], cone = direction[3];
    // The negated comparisons also refuse values that are not numbers. A cone of 1 would divide by
    // zero in lamp_matrix.
    if (!(range > 0.05f) || !(cone > 0.0f && cone < 1.0f))
        return 0;
    float length = sqrtf(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (!(length >= 1e-6f) || !isfinite(length) || !isfinite(range))
        return 0;
    // The first usable lamp opens the map and the later ones share it, so a frame without usable
    // lamps opens none.
    if (!atlas->ready) {
        if (!render_begin_shadow_map(&atlas->map, position, direction, RENDER_LAMP_TILE * RENDER_LAMP_COLUMNS,
                                     RENDER_LAMP_TILE * RENDER_LAMP_ROWS))
            return 0;
        atlas->ready = 1;
    }
    // Lamp 8 falls in column 2, row 1, so its tile starts at (512, 256).
    int x = (int)(lamp % RENDER_LAMP_COLUMNS) * RENDER_LAMP_TILE, y = (int)(lamp / RENDER_LAMP_COLUMNS) * RENDER_LAMP_TILE;
    gl.kivo_glViewport(x, y, RENDER_LAMP_TILE, RENDER_LAMP_TILE);
    gl.kivo_glScissor(x, y, RENDER_LAMP_TILE, RENDER_LAMP_TILE);
    gl.kivo_glEnable(GL_SCISSOR_TEST);
    const float d[3] = {direction[0] / length, direction[1] / length, direction[2] / length};
    ShadowMap *m = atlas->map;
    lamp_matrix(position, d, range, cone, atlas->matrices[lamp]);
    m->perspective = m->merge_runs = 1;
    atlas->current = lamp;
    memcpy(m->projection, atlas->matrices[lamp], sizeof m->projection);
    // The map is begun once but each tile has its own matrix, so the uniforms are set again for
    // every lamp; they act on the program in use.
    gl.glUseProgram(m->program);
    gl.glUniformMatrix4fv(m->u.projection, 1, GL_FALSE, m->projection);
    gl.glUniform1i(m->u.perspective, 1);
    return 1;
}

void render_draw_lamp_shadow(LampShadowAtlas *atlas, GpuModel *model, const ModelDraw *draw)
{
    if (atlas && atlas->ready)
        render_draw_shadow_casters(atlas->map, model, draw, 1.0f);
}

void render_finish_lamp_tile(LampShadowAtlas *atlas)
{
    if (atlas && atlas->map)
        atlas->mask |= 1u << atlas->current;
}

void render_end_lamp_shadows(LampShadowAtlas *atlas)
{
    if (!atlas)
        return;
    if (atlas->ready) {
        render_end_shadow_map(atlas->map);
        atlas->ready = 0;
    }
    // With no tile finished there is nothing to sample, and the draws get no atlas.
    render_lamps.active_atlas = atlas->mask ? atlas : NULL;
}

// The pointer comes by value, so the caller must clear its own slot before using it again.
void render_free_lamp_shadows(LampShadowAtlas *atlas)
{
    if (!atlas)
        return;
    if (render_lamps.active_atlas == atlas)
        render_lamps.active_atlas = NULL;
    if (atlas->ready)
        render_end_shadow_map(atlas->map);
    render_free_shadow_map(atlas->map);
    free(atlas);
}

// Gives six planes in the model's own space, with a point inside when all six values are at least
// 0. In order they stand for x >= 0, x <= w, y >= 0, y <= w, w >= 0.05 and z <= 1. They are not
// normalised, so the values are not distances.
void render_shadow_box_planes(const float matrix[16], const float transform[12], float planes[6][4])
{
    float rows[4][4];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            rows[r][c] = matrix[c * 4 + r];
    float world[6][4];
    for (int c = 0; c < 4; c++) {
        world[0][c] = rows[0][c];
        world[1][c] = rows[3][c] - rows[0][c];
        world[2][c] = rows[1][c];
        world[3][c] = rows[3][c] - rows[1][c];
        world[4][c] = rows[3][c];
        world[5][c] = -rows[2][c];
    }
    // Keeps out what lies behind or right at the lamp. For a matrix whose w is always 1 this plane
    // is the constant 0.95 and rejects nothing.
    world[4][3] -= 0.05f;
    world[5][3] += 1.0f;
    const float *rot = transform, *t = transform + 9;
    for (int p = 0; p < 6; p++) {
        const float *n = world[p];
        // Putting rot * p + t into the world plane multiplies the normal by the transposed
        // rotation and adds n . t to the constant, so boxes can be tested without transforming
        // them.
        for (int j = 0; j < 3; j++)
            planes[p][j] = rot[j] * n[0] + rot[3 + j] * n[1] + rot[6 + j] * n[2];
        planes[p][3] = n[3] + n[0] * t[0] + n[1] * t[1] + n[2] * t[2];
    }
}
