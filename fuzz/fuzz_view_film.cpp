/* fuzz_view_film.cpp: a photo film's gadget states and environment block
 * from hostile bytes, against a course of up to four placements: each is
 * taken whole or refused with the placements as they were. */
#include "render/view/view_testing.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RaceView *view = view_create("");
    static CourseScene *scene = (CourseScene *)calloc(1, sizeof(CourseScene));
    if (!view || !scene || size < 1)
        return 0;
    CourseGadget placements[4] = {};
    for (CourseGadget &g : placements) {
        g.rot[0] = g.rot[4] = g.rot[8] = 1.0f;
        g.active = 1;
    }
    CourseGadgets gadgets = {};
    gadgets.list.instances = placements;
    gadgets.list.instance_count = data[0] & 3;
    scene->gadgets = gadgets.list.instance_count ? &gadgets : NULL;
    scene->env_override_on = 0;
    view->scene = scene;
    view_free_film_gadgets(view);

    CourseGadget before[4];
    memcpy(before, placements, sizeof before);
    /* the same states twice: the second frame starts from the course again */
    for (int pass = 0; pass < 2; pass++) {
        int ok = view_apply_film_gadgets(view, data + 1, size - 1);
        if (!ok && memcmp(before, placements, sizeof before) != 0)
            abort();
        for (const CourseGadget &g : placements)
            for (float f : g.pos)
                if (!isfinite(f))
                    abort();
    }
    if (size - 1 >= 6132) {
        uint8_t block[6132];
        memcpy(block, data + 1, sizeof block);
        memcpy(block, "Env0", 4);
        if (!view_set_environment(view, block, sizeof block) || !scene->env_override_on)
            abort();
    }
    view_free_film_gadgets(view);
    view->scene = NULL;
    return 0;
}
