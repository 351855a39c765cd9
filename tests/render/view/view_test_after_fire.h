/*
 * view_test_after_fire.h: the after-fire model the view's tests put on
 * their discs: six flame frames (model 0) told apart by where they lie,
 * and one ground glow (model 1).
 */
#ifndef KIVO_TESTS_RENDER_VIEW_AFTER_FIRE_H
#define KIVO_TESTS_RENDER_VIEW_AFTER_FIRE_H

#include "render/view/view_testing.h"
#include "tools/fixture/fixture_model.h"

#include <vector>

inline const float kFrameStep = 0.3f; /* flame frame k lies at z 0.3k .. 0.3k + 0.2 */

/* A horizontal square of raw float corners, x0..x1 by z0..z1 at height y. */
inline FixtureObject flat_square(float x0, float z0, float x1, float z1, float y)
{
    FixtureObject o;
    o.packets.push_back(fixture_quad_packet({x0, y, z0, x1, y, z0, x0, y, z1, x1, y, z1}));
    return o;
}

/* Model 0: frame k (the switch on Z) draws the flame square k; model 1:
 * every frame draws one glow square behind the pipe. */
inline std::vector<uint8_t> after_fire_model()
{
    FixtureMdls m;
    for (int k = 0; k < VIEW_AFTERFIRE_FRAMES; k++)
        m.objects.push_back(flat_square(0.0f, kFrameStep * k, 0.2f, kFrameStep * k + 0.2f, 0.0f));
    m.objects.push_back(flat_square(-0.2f, -0.8f, 0.4f, -0.4f, 0.0f));
    FixtureProgramWriter p;
    size_t table = p.switch_table(6, 3, VIEW_AFTERFIRE_FRAMES);
    size_t after_table = p.jump();
    size_t ends[VIEW_AFTERFIRE_FRAMES];
    for (uint32_t k = 0; k < VIEW_AFTERFIRE_FRAMES; k++) {
        p.set_case(table, k, p.pos());
        p.draw(k);
        ends[k] = p.jump();
    }
    p.land(after_table);
    for (size_t e : ends)
        p.land(e);
    p.end();
    m.programs = {p.buf.bytes, {4, VIEW_AFTERFIRE_FRAMES, 0}};
    return fixture_mdls(m);
}

#endif
