/*
 * present_view.cpp: the race view's ViewPresentHooks, filled from the pit
 * scene: a car whose crew is set up at its box and in a stop is drawn on
 * its jacks, its wheels where the crew holds them and the tyres the tyre
 * men carry in place of its own.
 */
#include "present/present_local.h"

#include "present/pit/pit.h"
#include "render/view/view.h"
#include "sim/core/guest_runtime.h"

#include <string.h>

namespace {

/* the car record's race, and the race's word the crew's detail levels
 * take as the camera mode */
const uint32_t kCarRace = 4u, kRaceCameraMode = 63648u;

int crew_phase(void *, const PitCrew *crew) { return crew && crew->set_up ? crew->phase : 0; }

int car_matrix(void *, const PitCrew *crew, float out[16]) { return pit_get_car_matrix(crew, out); }

int wheel_pose(void *, const PitCrew *crew, int wheel, float out[16])
{
    return wheel >= 0 && wheel < PIT_TYRE_MEN && pit_get_wheel_pose(crew, wheel, out);
}

/* The tyre man's channel at his tyre size blend; both nodes or nothing. */
int tyre_nodes(void *, const PitCrew *crew, int wheel, float out[2][16])
{
    static const char *const names[2] = {"tire0", "tire1"};
    if (!crew || !crew->motion || wheel < 0 || wheel >= PIT_TYRE_MEN)
        return 0;
    float nodes[2][16];
    if (cam_motion_eval_tracks(crew->motion, wheel, crew->tyre_size_blend[wheel], names, 2, nodes) != 2)
        return 0;
    memcpy(out, nodes, sizeof nodes);
    return 1;
}

int crew_lod(void *, const PitCrew *crew, int wheel)
{
    if (!crew || crew->car == 0)
        return -1;
    int32_t mode = guest_read_i32(guest_read_u32(crew->car + kCarRace) + kRaceCameraMode);
    return pit_get_crew_lod(crew, wheel, mode);
}

/* The pit's matrix is in rows for row vectors: its 3x3 as stored is the
 * tyre's rotation column by column, its row 3 the translation, which the
 * tyre draw takes from column 3. */
int tyre_pose(void *, const PitCrew *crew, int wheel, int tyre, int lod, const float node[16], float out[16])
{
    float m[16];
    if (!out || !node || !pit_get_tyre_pose(crew, wheel, tyre, lod, node, m))
        return 0;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++)
            out[4 * r + c] = m[4 * r + c];
        out[4 * r + 3] = m[12 + r];
    }
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
    return 1;
}

int tyre_visible(void *, int phase, int tyre) { return pit_tyre_visible(phase, tyre); }

} // namespace

void present_fill_view_hooks(ViewPresentHooks *h)
{
    h->pit_crew_phase = crew_phase;
    h->pit_get_car_matrix = car_matrix;
    h->pit_get_wheel_pose = wheel_pose;
    h->cam_motion_eval_tracks = tyre_nodes;
    h->pit_get_crew_lod = crew_lod;
    h->pit_get_tyre_pose = tyre_pose;
    h->pit_tyre_visible = tyre_visible;
    present_fill_view_particle_hooks(h);
}
