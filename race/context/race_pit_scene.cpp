/*
 * race_pit_scene.cpp: the pit crews of a race. Once the race scene has
 * loaded, a course with a pit kind in the car catalogue gets its pit
 * package ("/pit/pit_001" or "/pit/pit_002"), whose crew motion and
 * figures the models make (RaceModelHooks); every official car's crew
 * is set up at its box and handed to the race view as that slot's car
 * state. The crews step with the race, draw after the race view's frame
 * and go with the race's end. A course without a pit kind, a missing or
 * unreadable package, or a split battle or licence test runs without
 * them.
 */
#include "race/context/race_context_local.h"

#include "disc/data/disc_data.h"

#include <stdlib.h>

namespace {

/* the pit random state at the scene's load */
const int32_t kPitSeed = -16;

const char *package_name(int32_t kind)
{
    return kind == 1 ? "/pit/pit_001" : kind == 2 ? "/pit/pit_002" : NULL;
}

int32_t course_pit_kind(RaceContext *c)
{
    CarCatalog *cat = c->disc ? db_catalog_open(c->disc) : NULL;
    int32_t kind = cat ? db_catalog_course_pit_kind(cat, c->course_code) : 0;
    db_catalog_close(cat);
    return kind;
}

int32_t official_cars(const RaceContext *c, uint32_t cars[RACE_OFFICIAL_MAX])
{
    int32_t n = race_session_official_count(c->session);
    if (n > RACE_OFFICIAL_MAX)
        n = RACE_OFFICIAL_MAX;
    for (int32_t i = 0; i < n; i++)
        if (!(cars[i] = race_session_car_address(c->session, i)))
            return i;
    return n < 0 ? 0 : n;
}

void car_infos(const RaceContext *c, int32_t count, const Car4Header *infos[RACE_OFFICIAL_MAX])
{
    for (int32_t i = 0; i < count; i++)
        infos[i] = race_view_car_info(c->view, i);
}

} // namespace

void race_pit_scene_load(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    c->pit_kind = 0;
    c->pit_crew_state[0] = c->pit_crew_state[1] = kPitSeed;
    int licence = c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
    if (c->pit_scene || c->split_battle || licence || !c->session || !m->pit_scene_open)
        return;
    c->pit_kind = course_pit_kind(c);
    const char *name = package_name(c->pit_kind);
    uint64_t size = 0;
    uint8_t *bytes = name ? (uint8_t *)disc_read_file(c->disc, name, &size) : NULL;
    if (!bytes)
        return;
    c->pit_scene = m->pit_scene_open(m->user, bytes, size, c->pit_kind);
    free(bytes);
    if (!c->pit_scene)
        return;
    uint32_t cars[RACE_OFFICIAL_MAX] = {};
    const Car4Header *infos[RACE_OFFICIAL_MAX] = {};
    int32_t count = official_cars(c, cars);
    car_infos(c, count, infos);
    if (!m->pit_scene_setup || !m->pit_scene_setup(m->user, c->pit_scene, cars, infos, count, c->pit_crew_state)) {
        race_pit_scene_end(c);
        return;
    }
    for (int32_t i = 0; i < count; i++)
        race_view_set_slot_car_state(c->view, i, m->pit_scene_crew ? m->pit_scene_crew(m->user, c->pit_scene, i) : NULL);
}

void race_step_pit_scene(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    if (!c->pit_scene || !m->pit_scene_step)
        return;
    const Car4Header *infos[RACE_OFFICIAL_MAX] = {};
    uint32_t cars[RACE_OFFICIAL_MAX] = {};
    car_infos(c, official_cars(c, cars), infos);
    RaceSoundEvents sounds;
    m->pit_scene_step(m->user, c->pit_scene, infos, race_followed_car(c), c->pit_crew_state, &sounds);
    race_sound_play_events(c, &sounds);
}

int race_show_pit_camera(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    int32_t car = race_followed_car(c);
    uint32_t r = c->pit_camera_seed, u = (r + 1u) * 17u;
    c->pit_camera_seed = u ^ (u << 16 | u >> 16);
    float camera[9], fov;
    const float world[3] = {0.0f, 0.0f, 0.0f};
    if (!c->pit_scene || car < 0 || car >= RACE_OFFICIAL_MAX || !m->pit_camera_pick || !m->pit_camera)
        return 0;
    m->pit_camera_pick(m->user, c->pit_scene, car, (int32_t)r);
    return m->pit_camera(m->user, c->pit_scene, car, camera, &fov) &&
           race_apply_motion_camera(c, camera, fov, world, 0.0f);
}

void race_prepare_pit_crews(RaceContext *c, int tyres, int refuel)
{
    const RaceModelHooks *m = race_model_hooks();
    if (c->pit_scene && m->pit_scene_prepare)
        m->pit_scene_prepare(m->user, c->pit_scene, tyres, refuel);
}

void race_draw_pit_scene(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    const uint8_t *course = NULL;
    size_t course_size = 0;
    if (!c->pit_scene || !c->view_camera_set || !m->pit_scene_draw ||
        !race_view_get_course_bytes(c->view, &course, &course_size))
        return;
    m->pit_scene_draw(m->user, c->pit_scene, c->view_eye, c->view_basis, c->view_lens, race_followed_car(c), course,
                      course_size);
}

void race_pit_scene_end(RaceContext *c)
{
    const RaceModelHooks *m = race_model_hooks();
    if (!c->pit_scene)
        return;
    for (int32_t i = 0; i < RACE_OFFICIAL_MAX; i++)
        race_view_set_slot_car_state(c->view, i, NULL);
    if (m->pit_scene_free)
        m->pit_scene_free(m->user, c->pit_scene);
    c->pit_scene = NULL;
    c->pit_kind = 0;
}
