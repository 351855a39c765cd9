/*
 * render_cull.cpp: frustum culling of a model's batches in the model's own
 * space: the six planes of a draw moved into model space once, the box
 * test, and the bounding-box tree over the batches of large static
 * models, built at upload and walked with a shrinking plane mask so that
 * subtrees wholly inside are taken without further tests.
 */
#include "render/render_local.h"

/* A box counts as outside a plane only beyond this margin. */
#define CULL_MARGIN 0.001f
/* Culling keeps this far plane whatever the draw's own far. */
#define CULL_FAR 20000.0f
// Nodes with up to 8 batches stay leaves; 9 or more are split.
#define LEAF_BATCHES 8

// A box is six floats, minimum then maximum, reached by a byte stride so it can sit inside a
// larger record.
static const float *box_of(const uint8_t *boxes, size_t stride, uint32_t batch)
{
    return (const float *)(boxes + stride * batch);
}

// Builds depth first over order[first, first + count), which must already hold the batch indices
// and is reordered in place. Returns the index of the new node.
uint32_t render_build_batch_tree(BatchTree *tree, const uint8_t *boxes, size_t stride, uint32_t first,
                                 uint32_t count)
{
    uint32_t index = tree->node_count++;
    BatchTreeNode *node = &tree->nodes[index];
    node->first = first;
    node->count = count;
    // 0 marks a leaf. It can't be a real right child, because a parent takes its index before its
    // children do.
    node->right = 0;
    node->lowest = 0xFFFFFFFFu;
    node->highest = 0;
    for (int a = 0; a < 3; a++) {
        node->box_min[a] = 1e30f;
        node->box_max[a] = -1e30f;
    }
    for (uint32_t k = first; k < first + count; k++) {
        uint32_t b = tree->order[k];
        const float *box = box_of(boxes, stride, b);
        for (int a = 0; a < 3; a++) {
            node->box_min[a] = box[a] < node->box_min[a] ? box[a] : node->box_min[a];
            node->box_max[a] = box[3 + a] > node->box_max[a] ? box[3 + a] : node->box_max[a];
        }
        node->lowest = b < node->lowest ? b : node->lowest;
        node->highest = b > node->highest ? b : node->highest;
    }
    if (count <= LEAF_BATCHES)
        return index;

    float extent[3];
    for (int a = 0; a < 3; a++)
        extent[a] = node->box_max[a] - node->box_min[a];
    int axis = extent[1] > extent[0] ? 1 : 0;
    if (extent[2] > extent[axis])
        axis = 2;
    float split = (node->box_min[axis] + node->box_max[axis]) * 0.5f;
    uint32_t front = 0;
    for (uint32_t k = first; k < first + count; k++) {
        uint32_t b = tree->order[k];
        const float *box = box_of(boxes, stride, b);
        // Swaps batches whose centre lies below the split to the front of the range, keeping order
        // a permutation of the same indices.
        if ((box[axis] + box[3 + axis]) * 0.5f < split) {
            tree->order[k] = tree->order[first + front];
            tree->order[first + front] = b;
            front++;
        }
    }
    // A lopsided split falls back to halves: with 16 batches, a front of 3 or 13 becomes 8. Both
    // sides are therefore non-empty and the recursion ends.
    if (front < count / 4 || front > count - count / 4)
        front = count / 2;
    render_build_batch_tree(tree, boxes, stride, first, front);
    uint32_t right = render_build_batch_tree(tree, boxes, stride, first + front, count - front);
    // Only the right child is stored. The left one is built first, so it is always at index + 1.
    tree->nodes[index].right = right;
    return index;
}

static void plane_into_model(const ModelDraw *d, const float n[3], float c, float out[4])
{
    // A model point is rotated, moved by pos and then mirrored in y. Mirroring the normal instead
    // lets the test run on unmirrored model boxes.
    float m[3] = {n[0], d->mirror ? -n[1] : n[1], n[2]};
    const float *r = d->rot;
    /* rot transposed times the mirrored normal */
    out[0] = r[0] * m[0] + r[3] * m[1] + r[6] * m[2];
    out[1] = r[1] * m[0] + r[4] * m[1] + r[7] * m[2];
    out[2] = r[2] * m[0] + r[5] * m[1] + r[8] * m[2];
    out[3] = c - (n[0] * d->cam[0] + n[1] * d->cam[1] + n[2] * d->cam[2]) +
             (m[0] * d->pos[0] + m[1] * d->pos[1] + m[2] * d->pos[2]);
}

void render_model_frustum_planes(const ModelDraw *d, float aspect, float planes[6][4])
{
    float kx = d->focal_x / 320.0f * aspect;
    float ky = (d->focal_y > 0.0f ? d->focal_y : d->focal_x) / 224.0f;
    const float *f = d->forward, *r = d->right, *u = d->up;
    float n[6][3];
    for (int a = 0; a < 3; a++) {
        // A point is inside sideways when its depth is at least kx times its sideways offset. The
        // normals aren't unit length, so the margin scales with them.
        n[0][a] = f[a] + kx * r[a];
        n[1][a] = f[a] - kx * r[a];
        n[2][a] = f[a] + ky * u[a];
        n[3][a] = f[a] - ky * u[a];
        n[4][a] = f[a];
        n[5][a] = -f[a];
    }
    const float c[6] = {0, 0, 0, 0, -(d->near > 0.0f ? d->near : 0.2f), CULL_FAR};
    for (int p = 0; p < 6; p++)
        plane_into_model(d, n[p], c[p], planes[p]);
}

/* Distance of the box corner farthest along the plane's normal, or of the
 * nearest one. */
static float corner_distance(const float plane[4], const float *lo, const float *hi, int farthest)
{
    float s = plane[3];
    for (int a = 0; a < 3; a++) {
        // For a normal of (1, -1, 0) the farthest corner takes the maximum x and the minimum y;
        // the nearest takes the opposite.
        int take_max = (plane[a] >= 0.0f) == (farthest != 0);
        s += plane[a] * (take_max ? hi[a] : lo[a]);
    }
    return s;
}

static int box_passes(const float planes[6][4], uint32_t mask, const float *lo, const float *hi)
{
    for (int p = 0; p < 6; p++)
        if ((mask & (1u << p)) && corner_distance(planes[p], lo, hi, 1) < -CULL_MARGIN)
            return 0;
    return 1;
}

int render_box_in_frustum(const float planes[6][4], const float box_min[3], const float box_max[3])
{
    // 63 sets all six plane bits.
    return box_passes(planes, 63, box_min, box_max);
}

void render_cull_batch_tree(BatchTree *tree, uint32_t index, const float planes[6][4], const uint8_t *boxes,
                            size_t stride, uint32_t lo, uint32_t hi, uint32_t mask)
{
    const BatchTreeNode *node = &tree->nodes[index];
    // lowest and highest bound the batch indices below this node, so subtrees outside [lo, hi) are
    // left without a test.
    if (node->lowest >= hi || node->highest < lo)
        return;
    tree->node_tests++;
    for (int p = 0; p < 6; p++) {
        if (!(mask & (1u << p)))
            continue;
        // The subtree's visible entries aren't written here, so the caller must clear them
        // beforehand.
        if (corner_distance(planes[p], node->box_min, node->box_max, 1) < -CULL_MARGIN) {
            tree->culled += node->count;
            return;
        }
        // Even the nearest corner is inside, so the children needn't test this plane: dropping
        // plane 0 turns mask 63 into 62.
        if (corner_distance(planes[p], node->box_min, node->box_max, 0) >= -CULL_MARGIN)
            mask &= ~(1u << p);
    }
    if (mask == 0 || node->right == 0) {
        for (uint32_t k = node->first; k < node->first + node->count; k++) {
            uint32_t b = tree->order[k];
            if (b < lo || b >= hi)
                continue;
            // The subtree is inside all planes; only the index range still matters.
            if (mask == 0) {
                tree->visible[b] = 1;
                continue;
            }
            tree->node_tests++;
            const float *box = box_of(boxes, stride, b);
            tree->visible[b] = (uint8_t)box_passes(planes, mask, box, box + 3);
        }
        return;
    }
    render_cull_batch_tree(tree, index + 1, planes, boxes, stride, lo, hi, mask);
    render_cull_batch_tree(tree, node->right, planes, boxes, stride, lo, hi, mask);
}
