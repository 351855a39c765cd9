/*
 * models_pit_scene.cpp: the pit crews as the race reaches them: the pit
 * package's crew motion and the crew figures made from it (both or
 * neither), one crew per official car on its own clone of the motion,
 * set up at its box while the race scene loads, stepped each 1/60 s
 * (stop work, camera, bystanders) and drawn after the race view's frame.
 */
#include "models/models_local.h"

#include "models/crew/crew.h"
#include "present/pit/pit.h"
#include "race/race.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_runtime.h"

#include <stdlib.h>
#include <string.h>

/* the Windows headers' `near` would hide the draw record's field */
#undef near

#define PIT_SCENE_CARS 6

/* The package's bytes stay with the motion that reads them; motion[0]
 * owns them, the other cars' sets are clones. */
struct RacePitScene {
    uint8_t *package;
    MotionSet *motion[PIT_SCENE_CARS];
    CrewScene *figures;
    int32_t package_flag;
    int32_t count;
    uint32_t cars[PIT_SCENE_CARS];
    PitCrew crews[PIT_SCENE_CARS];
};

namespace {

const float kStep = 1.0f / 60.0f;
/* the car's pit state byte: 2, 3 coming in, 4 leaving */
const uint32_t kCarPitState = 1387;

void pit_free(void *, RacePitScene *s)
{
    if (!s)
        return;
    figure_free_scene(s->figures);
    for (int i = PIT_SCENE_CARS - 1; i >= 0; i--)
        cam_motion_destroy(s->motion[i]);
    free(s->package);
    free(s);
}

RacePitScene *pit_open(void *, const uint8_t *package, uint64_t size, int32_t pit_kind)
{
    if (!package || size == 0 || (pit_kind != 1 && pit_kind != 2))
        return NULL;
    RacePitScene *s = (RacePitScene *)calloc(1, sizeof *s);
    if (!s || !(s->package = (uint8_t *)malloc(size))) {
        free(s);
        return NULL;
    }
    memcpy(s->package, package, size);
    s->package_flag = pit_kind == 1;
    s->motion[0] = pit_crew_motion_open(s->package, size);
    s->figures = s->motion[0] ? figure_load_pit_crew(s->motion[0]) : NULL;
    if (!s->figures) {
        pit_free(NULL, s);
        return NULL;
    }
    return s;
}

/* How near car i's box lies to car i - 1's: 2 within 15 units, 1 within
 * 25, else 0. */
int32_t neighbour_class(const PitCrew *crews, int32_t i)
{
    if (i == 0)
        return 0;
    float dx = crews[i].stop_position[0] - crews[i - 1].stop_position[0];
    float dz = crews[i].stop_position[2] - crews[i - 1].stop_position[2];
    float d = dx * dx + dz * dz;
    return d <= 225.0f ? 2 : d <= 625.0f ? 1 : 0;
}

int pit_setup(void *, RacePitScene *s, const uint32_t *cars, const Car4Header *const *infos, int32_t count,
              int32_t *seed)
{
    if (!s || !cars || !seed || count < 1 || count > PIT_SCENE_CARS || s->count != 0)
        return 0;
    for (int32_t i = 1; i < count; i++)
        if (!(s->motion[i] = cam_motion_clone(s->motion[0]))) {
            for (int32_t k = i - 1; k >= 1; k--) {
                cam_motion_destroy(s->motion[k]);
                s->motion[k] = NULL;
            }
            return 0;
        }
    s->count = count;
    for (int32_t i = 0; i < count; i++) {
        PitCrew *crew = &s->crews[i];
        s->cars[i] = cars[i];
        pit_crew_reset(crew, s->motion[i]);
        pit_update_crew(crew, cars[i], i, infos ? infos[i] : NULL, s->package_flag, seed);
    }
    for (int32_t i = 0; i < count; i++)
        pit_bystanders_init(&s->crews[i], cars[i], s->package_flag, pit_get_stop_phase(cars[i]),
                            neighbour_class(s->crews, i), seed);
    return 1;
}

void *pit_crew_of(void *, RacePitScene *s, int32_t slot)
{
    return s && slot >= 0 && slot < s->count ? &s->crews[slot] : NULL;
}

/* 2 or 3 while the car comes in, 1 while it leaves, else 0. */
int32_t stop_kind(const PitCrew *crew, uint32_t car)
{
    if (crew->phase != 1 || !car)
        return 0;
    uint32_t state = guest_read_u8(car + kCarPitState);
    return state == 2 || state == 3 ? (int32_t)state : state == 4 ? 1 : 0;
}

void pit_step(void *, RacePitScene *s, const Car4Header *const *infos, int32_t followed, int32_t *seed,
              RaceSoundEvents *sounds)
{
    static_assert(PIT_MAX_CUES <= RACE_SOUND_EVENTS_MAX, "a car's cues fit the race's sound events");
    if (sounds)
        memset(sounds, 0, sizeof *sounds);
    if (!s || !seed)
        return;
    for (int32_t i = 0; i < s->count; i++) {
        PitCrew *crew = &s->crews[i];
        uint32_t car = s->cars[i];
        int32_t phase = pit_get_stop_phase(car);
        if (phase != 0) {
            int32_t kept = crew->phase;
            crew->phase = phase;
            pit_update_crew(crew, car, i, infos ? infos[i] : NULL, s->package_flag, seed);
            crew->phase = kept;
        }
        PitSoundCues cues = {};
        pit_animate_crew(crew, car, kStep, &cues);
        pit_advance_camera(crew, kStep);
        if (!sounds)
            continue;
        sounds->loop |= cues.refuel != 0;
        if (i == followed && cues.count <= PIT_MAX_CUES) {
            sounds->count = (int32_t)cues.count;
            memcpy(sounds->ids, cues.cues, cues.count);
        }
    }
    for (int32_t i = 0; i < s->count; i++)
        pit_bystanders_update(s->crews, s->count, i, stop_kind(&s->crews[i], s->cars[i]), kStep, seed);
}

void pit_prepare(void *, RacePitScene *s, int tyres, int refuel)
{
    if (!s)
        return;
    for (int32_t i = 0; i < s->count; i++)
        pit_crew_apply_menu(&s->crews[i], tyres, refuel);
}

/* Each crew with its own car's event record (the car's guest word +8). */
void pit_draw(void *, const RacePitScene *s, const float eye[3], const float basis[9], const float lens[3],
              int32_t shown, const uint8_t *course, size_t course_size)
{
    if (!s)
        return;
    ModelDraw camera = models_figure_camera(eye, basis, lens);
    for (int32_t i = 0; i < s->count; i++)
        if (s->cars[i])
            figure_draw_pit_crew(s->figures, &camera, &s->crews[i], guest_get(s->cars[i], CAR_COURSE), course,
                                 course_size, i == shown);
}

void pit_pick(void *, RacePitScene *s, int32_t slot, int32_t seed)
{
    if (s && slot >= 0 && slot < s->count)
        pit_camera_check_cut(&s->crews[slot], seed);
}

int pit_shot(void *, const RacePitScene *s, int32_t slot, float camera[9], float *fov)
{
    if (!s || slot < 0 || slot >= s->count)
        return 0;
    float points[3][3];
    if (!pit_camera_eval(&s->crews[slot], points, fov))
        return 0;
    memcpy(camera, points, sizeof points);
    return 1;
}

} // namespace

void models_fill_pit_scene_hooks(RaceModelHooks *out)
{
    out->pit_scene_open = pit_open;
    out->pit_scene_free = pit_free;
    out->pit_scene_setup = pit_setup;
    out->pit_scene_crew = pit_crew_of;
    out->pit_scene_step = pit_step;
    out->pit_scene_prepare = pit_prepare;
    out->pit_scene_draw = pit_draw;
    out->pit_camera_pick = pit_pick;
    out->pit_camera = pit_shot;
}
