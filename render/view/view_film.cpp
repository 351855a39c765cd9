/*
 * view_film.cpp: the two view operations a saved photo film needs beyond
 * the ordinary scene: the course gadgets put where a film frame has them,
 * each frame starting from the course's own placements, and the course
 * environment replaced by the film's copy of it. Both check their whole
 * input before they change anything.
 */
#include "render/view/view_local.h"

#include "platform/host/host.h"
#include "sim/ai/collide/collide.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

const size_t ENV_BLOCK_SIZE = sizeof(((CourseScene *)0)->env_override);
const size_t ENV_IMAGE_OFFSET = 144; /* where the built image keeps the block */
const size_t ENV_HEADER_OFFSET = 128;
const size_t STATE_BYTES = 16;       /* blink, three angles, three floats */
const float ANGLE_UNIT = 3.1415925f * 0.0078125f;

/* 1 when the states hold exactly `count` well-formed entries after the
 * three-byte head. */
int film_states_valid(const uint8_t *states, size_t size, uint32_t count)
{
    size_t at = 3;
    for (uint32_t i = 0; i < count; i++) {
        if (at >= size)
            return 0;
        if (states[at++] == 0)
            continue;
        if (at >= size)
            return 0;
        if (states[at++] == 0)
            continue;
        if (size - at < STATE_BYTES)
            return 0;
        for (int k = 0; k < 3; k++)
            if (!isfinite(plat_read_f32le(states + at + 4 + 4 * k)))
                return 0;
        at += STATE_BYTES;
    }
    return at == size;
}

} // namespace

void view_free_film_gadgets(RaceView *view)
{
    if (!view)
        return;
    free(view->gadget_backup);
    view->gadget_backup = NULL;
    view->gadget_backup_count = 0;
}

int view_apply_film_gadgets(RaceView *view, const uint8_t *states, size_t size)
{
    if (!view || !view->scene || !states || size < 3 || states[0] != 0)
        return 0;
    CourseGadgets *gadgets = view->scene->gadgets;
    int32_t placements = gadgets ? gadgets->list.instance_count : 0;
    uint32_t count = plat_read_u16le(states + 1);
    if ((int64_t)count != (int64_t)placements || !film_states_valid(states, size, count))
        return 0;
    if (count == 0)
        return 1;
    CourseGadget *list = gadgets->list.instances;
    if (!list)
        return 0;
    if (!view->gadget_backup) {
        view->gadget_backup = (CourseGadget *)malloc((size_t)count * sizeof *list);
        if (!view->gadget_backup)
            return 0;
        memcpy(view->gadget_backup, list, (size_t)count * sizeof *list);
        view->gadget_backup_count = (int32_t)count;
    } else {
        if ((int64_t)view->gadget_backup_count != (int64_t)count)
            return 0;
        memcpy(list, view->gadget_backup, (size_t)count * sizeof *list);
    }
    size_t at = 3;
    for (uint32_t i = 0; i < count; i++) {
        CourseGadget *g = &list[i];
        if (states[at++] == 0) {
            g->active = 0;
            continue;
        }
        if (states[at++] == 0)
            continue;
        const uint8_t *s = states + at;
        g->timer = s[0];
        for (int k = 0; k < 3; k++) {
            g->angles[k] = (float)(int8_t)s[1 + k] * ANGLE_UNIT;
            g->pos[k] = plat_read_f32le(s + 4 + 4 * k);
        }
        memset(g->vel, 0, sizeof g->vel);
        memset(g->spin, 0, sizeof g->spin);
        race_euler_to_matrix(g->angles[0], g->angles[1], g->angles[2], g->rot);
        at += STATE_BYTES;
    }
    return 1;
}

int view_set_environment(RaceView *view, const void *block, size_t size)
{
    if (!view || !view->scene || !block || size != ENV_BLOCK_SIZE || memcmp(block, "Env0", 4) != 0)
        return 0;
    CourseScene *s = view->scene;
    memcpy(s->env_override, block, ENV_BLOCK_SIZE);
    s->env_override_on = 1;
    /* a course image that holds only the block: no model offsets, so the
     * sheen keeps the scene's models */
    const size_t image_size = ENV_IMAGE_OFFSET + ENV_BLOCK_SIZE;
    uint8_t image[image_size] = {};
    plat_write_u32le(image + ENV_HEADER_OFFSET, (uint32_t)ENV_IMAGE_OFFSET);
    memcpy(image + ENV_IMAGE_OFFSET, block, ENV_BLOCK_SIZE);
    view_env_read_lights(image, image_size, s);
    view_env_read_fog(image, image_size, s);
    view_env_read_sheen(image, image_size, s);
    view_env_read_car_light(image, image_size, s);
    view_env_read_sun(image, image_size, s);
    view->reflection_ready = 0;
    return 1;
}
