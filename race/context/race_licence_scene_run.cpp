/*
 * race_licence_scene_run.cpp: the licence staff scene in an examination.
 * The master and two staff stand beside the car at one of the event's
 * authored places; once the result is known the picture fades out, the
 * car is set down at the first place (turned round), the staff play
 * their success or failure and the picture fades in under one of three
 * camera sequences, taken in turn from attempt to attempt. The figures
 * and their motion are the models' (RaceModelHooks); the places, the
 * set-down and the phases are worked here on the guest image.
 */
#include "race/context/race_context_local.h"

#include "platform/video.h"
#include "sim/ai/collide/collide.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_car_spec_layout.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"
#include "sim/core/manager/race_manager.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

RaceModelHooks model_hooks;

#define LICENCE_PACKAGE "/pit/license_001"

const float kStep = 1.0f / 60.0f;
const float kTurn = 3.14f; /* the game's half turn, not pi */

/* the course's place sets (its surface record) */
const uint32_t kCourseSetCount = 84;  /* u16 */
const uint32_t kCourseSets = 156;     /* u32: 32-byte entries */
const uint32_t kSetSize = 32;
const uint32_t kSetPlaceCount = 14;   /* u16 */
const uint32_t kSetPlaces = 16;       /* u32: x, y, z, heading each */
const uint32_t kPlaceSize = 16;
/* the event's place set: i32 at the car's course record, negative none */
const uint32_t kCoursePlaceSet = 176;

/* the car's extents along its length, blended by its weight at +1364 */
const uint32_t kCarFrontNow = 364, kCarFrontPrev = 2304;
const uint32_t kCarRearNow = 600, kCarRearPrev = 2308;
const uint32_t kSpecWidth = 24;      /* f32: the car's width */
const uint32_t kLayoutSide[2] = {60, 61}; /* i8 of the car's wheel-layout row: the sides' sign */
/* the staff's spacing along and across the car (the game's floats) */
const uint32_t kLayoutAlong = 0x8464C0u, kLayoutAcross = 0x8464BCu;

/* the race's controls table: 48 bytes a car slot */
const uint32_t kRaceControls = 51896, kControlsSize = 48;

bool native(void) { return race_hook_context && race_hook_context->native_float; }

/* The place set of the player's car's event: its places' address and
 * count, 0 when it has none. */
uint32_t event_places(uint32_t car, int32_t *count)
{
    *count = 0;
    if (!car)
        return 0;
    uint32_t course = guest_get(car, CAR_COURSE);
    if (!course)
        return 0;
    int32_t index = guest_read_i32(course + kCoursePlaceSet);
    uint32_t surface = sim_course_surface_of(course);
    if (index < 0 || !surface || index >= (int32_t)guest_read_u16(surface + kCourseSetCount))
        return 0;
    uint32_t table = guest_read_u32(surface + kCourseSets);
    if (!table)
        return 0;
    uint32_t entry = table + kSetSize * (uint32_t)index;
    uint32_t places = guest_read_u32(entry + kSetPlaces);
    /* a set whose places are not there has none */
    *count = places ? guest_read_u16(entry + kSetPlaceCount) : 0;
    return places;
}

RaceLicenceScene *open_scene(RaceContext *c)
{
    if (!model_hooks.licence_scene_open || !c->disc)
        return NULL;
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(c->disc, LICENCE_PACKAGE, &size);
    if (!bytes)
        return NULL;
    RaceLicenceScene *scene = model_hooks.licence_scene_open(model_hooks.user, bytes, size);
    free(bytes);
    return scene;
}

void start_channel(RaceContext *c, int32_t channel, const char *sequence)
{
    if (model_hooks.licence_scene_start && sequence)
        model_hooks.licence_scene_start(model_hooks.user, c->scene_motion, channel, sequence);
}

void start_figures(RaceContext *c)
{
    for (int32_t k = 0; k < 3; k++)
        start_channel(c, k, race_licence_staff_motion(&c->scene_state, k));
}

/* A side's half width: the layout row's sign byte turns it to the other
 * side, or to the middle when it is 0. */
float half_width(uint32_t spec, uint32_t row, int side)
{
    float w = guest_read_f32(spec + kSpecWidth) * 0.5f;
    int8_t sign = (int8_t)guest_read_u8(row + kLayoutSide[side]);
    return sign > 0 ? -w : sign == 0 ? 0.0f : w;
}

/* The player's car put down at the scene's place, its lag and controls
 * cleared and its collision shapes made again where it now stands. */
void set_down_car(RaceContext *c)
{
    uint32_t car = race_session_car_address(c->session, 0);
    if (!car)
        return;
    RaceRoundTowardZero rz;
    const float *p = c->authored_place;
    native() ? sim_car_place_nf(car, 0, p[0], -p[2], p[1], p[3]) : sim_car_place(car, 0, p[0], -p[2], p[1], p[3]);
    guest_set(car, CAR_PITCH_LAG, 0.0f);
    guest_set(car, CAR_HEADING_LAG, 0.0f);
    uint32_t race = guest_get(car, CAR_RACE);
    uint32_t controls = race + kRaceControls + kControlsSize * guest_get(car, CAR_SLOT);
    guest_write_f32(controls, guest_get(car, CAR_HEADING));
    guest_write_u32(controls + 4, 0);
    guest_write_u32(controls + 8, 0);
    guest_write_f32(controls + 12, guest_get(car, CAR_PITCH));
    for (uint32_t w = 16; w < kControlsSize; w += 4)
        guest_write_u32(controls + w, 0);
    sim_car_copy_state(car);
    sim_collide_sync_cars(race);
    native() ? sim_collide_init_nf(race) : sim_collide_init(race);
    if (guest_get(car, CAR_CONTROL_KIND) != 4)
        guest_set(car, CAR_AI_MODE, (uint8_t)8);
    const char *camera = race_licence_staff_camera(&c->scene_state);
    fprintf(stderr, "licence scene: phase %d, %s, authored place %.6f %.6f %.6f\n", c->scene_state.phase,
            camera ? camera : "", (double)p[0], (double)p[1], (double)p[2]);
}

} // namespace

void race_set_model_hooks(const RaceModelHooks *hooks) { model_hooks = hooks ? *hooks : RaceModelHooks{}; }

const RaceModelHooks *race_model_hooks(void) { return &model_hooks; }

uint32_t race_licence_place_count(const RaceContext *c, int32_t *count)
{
    int32_t n = 0;
    uint32_t places = c && c->session ? event_places(race_session_car_address(c->session, 0), &n) : 0;
    if (count)
        *count = n;
    return places;
}

int race_ground_height(uint32_t car, const float point[3], float *height, CourseHit *hit)
{
    if (hit) {
        memset(hit, 0, sizeof *hit);
        hit->ny = 1.0f;
        hit->shade_a = 1.0f;
        hit->leaf = -1;
    }
    uint32_t course = car ? guest_get(car, CAR_COURSE) : 0;
    uint32_t surface = course ? sim_course_surface_of(course) : 0;
    if (!surface)
        return 0;
    CourseHit below;
    float from[3] = {point[0], point[1] + 1.0f, point[2]};
    if (!(native() ? sim_course_ground_query_nf(surface, &below, from) : sim_course_ground_query(surface, &below, from)))
        return 0;
    float y = below.ny != 0.0f ? -(below.nx * point[0] + below.nz * point[2] + below.plane_d) / below.ny : 0.0f;
    *height = y;
    if (hit) {
        float above[3] = {point[0], y + 5.0f, point[2]};
        CourseHit again;
        if (native() ? sim_course_ground_query_nf(surface, &again, above)
                     : sim_course_ground_query(surface, &again, above))
            *hit = again;
    }
    return 1;
}

void race_place_licence_figures(RaceContext *c)
{
    if (!c || !c->session)
        return;
    uint32_t car = race_session_car_address(c->session, 0);
    int32_t count = 0;
    uint32_t places = event_places(car, &count);
    int32_t index = c->scene_state.flag_a;
    if (!places || index >= count)
        return;
    RaceRoundTowardZero rz;
    uint32_t at = places + kPlaceSize * (uint32_t)index;
    float *place = c->authored_place;
    for (uint32_t k = 0; k < 4; k++)
        place[k] = guest_read_f32(at + 4 * k);
    place[3] += kTurn;
    float ground;
    if (race_ground_height(car, place, &ground, NULL))
        place[1] = ground;

    float f = guest_get(car, CAR_BLEND_WEIGHT);
    float front = (1.0f - f) * guest_read_f32(car + kCarFrontNow) + f * guest_read_f32(car + kCarFrontPrev);
    float rear = (1.0f - f) * guest_read_f32(car + kCarRearNow) + f * guest_read_f32(car + kCarRearPrev);
    uint32_t spec = guest_car_spec(car);
    uint32_t row = GUEST_WHEEL_LAYOUTS + GUEST_WHEEL_LAYOUT_SIZE * guest_get(spec, SPEC_LAYOUT_ROW);
    const float extents[2][2] = {{half_width(spec, row, 0), front}, {half_width(spec, row, 1), rear}};
    /* the package carries no layout values of its own: the staff keep the
     * game's spacing */
    LicenceStaffPlace offsets[3];
    race_licence_staff_places(guest_read_f32(kLayoutAlong), guest_read_f32(kLayoutAcross), 0.0f, extents, offsets);

    float h = place[3], ch = cosf(h), sh = sinf(h);
    for (int k = 0; k < 3; k++) {
        LicenceStaffPlace *p = &c->figure_places[k];
        p->x = place[0] + ch * offsets[k].x + sh * offsets[k].z;
        p->z = place[2] + ch * offsets[k].z - sh * offsets[k].x;
        p->y = place[1];
        p->heading = h + offsets[k].heading;
        CourseHit hit;
        const float at_figure[3] = {p->x, p->y, p->z};
        if (race_ground_height(car, at_figure, &ground, &hit)) {
            p->y = ground;
            c->figure_ground[k] = hit;
        }
    }
}

void race_licence_scene_prepare(RaceContext *c, const RaceRequest *r)
{
    memset(&c->scene_state, 0, sizeof c->scene_state);
    if (!r || r->exam_kind == 0 || c->demonstration)
        return;
    int32_t count = 0;
    race_licence_place_count(c, &count);
    race_licence_staff_init(&c->scene_state, count, c->scene_camera_next);
    race_licence_fade_reset(&c->scene_fade);
    memset(c->authored_place, 0, sizeof c->authored_place);
    memset(c->figure_places, 0, sizeof c->figure_places);
    for (CourseHit &hit : c->figure_ground) {
        memset(&hit, 0, sizeof hit);
        hit.ny = 1.0f;
        hit.shade_a = 1.0f;
        hit.leaf = -1;
    }
    c->scene_motion = open_scene(c);
    if (!c->scene_motion) {
        fprintf(stderr, "licence scene: cannot load package/car geometry\n");
        c->scene_state.active = 0;
        return;
    }
    start_figures(c);
    if (c->scene_state.flag_b)
        race_place_licence_figures(c);
}

void race_step_licence_scene(RaceContext *c)
{
    if (!c || !c->scene_motion || c->demonstration)
        return;
    LicenceStaffState *s = &c->scene_state;
    if (model_hooks.licence_scene_advance) {
        for (int32_t k = 0; k < 3; k++)
            model_hooks.licence_scene_advance(model_hooks.user, c->scene_motion, k, kStep);
        if (race_licence_camera_on(s))
            model_hooks.licence_scene_advance(model_hooks.user, c->scene_motion, 3, kStep);
    }
    int32_t state = 0;
    int32_t kind = c->prepared ? c->prepared_request.exam_kind : 0;
    if ((kind == 1 || kind == 2) && race_session_licence_progress(c->session, &state, NULL) && state != -2)
        race_licence_set_outcome(s, state > 0);
    race_licence_staff_step(s, kStep);
    race_licence_scene_fade(&c->scene_fade, s->active && s->outcome != 0, s->last_phase, s->phase, kStep);
    if (s->cue & 1)
        start_figures(c);
    if (s->cue & 2)
        start_channel(c, 3, race_licence_staff_camera(s));
    if (s->cue & 4)
        race_place_licence_figures(c);
    if (race_licence_outcome_began(s))
        set_down_car(c);
}

void race_draw_licence_scene(RaceContext *c)
{
    if (!c->scene_motion)
        return;
    const uint8_t *course = NULL;
    size_t course_size = 0;
    if (c->scene_state.active && c->view_camera_set && model_hooks.licence_scene_draw &&
        race_view_get_course_bytes(c->view, &course, &course_size)) {
        uint32_t car = race_session_car_address(c->session, 0);
        model_hooks.licence_scene_draw(model_hooks.user, c->scene_motion, c->view_eye, c->view_basis, c->view_lens,
                                       c->figure_places, car ? guest_get(car, CAR_COURSE) : 0, course, course_size,
                                       c->figure_ground);
    }
    float level = c->scene_fade.level;
    if (level < 1.0f && video_get_window()) {
        static const uint8_t black[4] = {0, 0, 0, 255};
        video_draw_quad_alpha(NULL, 0.0f, 0.0f, 640.0f, 448.0f, 0.0f, 0.0f, 1.0f, 1.0f, black,
                              1.0f - race_ease_cubic(level));
        video_flush_quads();
    }
}

void race_licence_scene_end(RaceContext *c)
{
    if (!c->scene_motion)
        return;
    c->scene_camera_next = c->scene_state.camera_cycle;
    if (model_hooks.licence_scene_free)
        model_hooks.licence_scene_free(model_hooks.user, c->scene_motion);
    c->scene_motion = NULL;
    memset(&c->scene_state, 0, sizeof c->scene_state);
}
