/*
 * models_figure.cpp: the driver figure services the race view calls. The
 * view keeps pose states and seat records as raw words; these adapters
 * copy them into the figure code's own records (a pose is a SeatedPose,
 * a seat a DriverAnimation) and back, so the view's buffers need no
 * alignment of their own and a failure leaves them as they were.
 */
#include "models/models_local.h"

#include "models/driver/driver.h"

#include <stdlib.h>
#include <string.h>

static_assert(sizeof(SeatedPose) == VIEW_POSE_BYTES, "the view keeps a seated pose whole");
static_assert(sizeof(DriverAnimation) == VIEW_SEAT_WORDS * 4, "the view keeps the animation as its seat");
static_assert(offsetof(DriverAnimation, initialised) == (VIEW_SEAT_WORDS - 1) * 4, "seat-valid is the last word");
static_assert(offsetof(DriverAnimation, controls) == 0 && POSE_STEER == VIEW_SEAT_STEER &&
                  POSE_LEFT_ON_WHEEL == VIEW_SEAT_PAIR,
              "the view reads the controls at the seat's start");
static_assert(sizeof(GearboxLayout) == 16, "the car's four gearbox words");

namespace {

/* The race steps the drivers once a frame. */
const float FIGURE_FRAME_SECONDS = 1.0f / 60.0f;

DriverFigure *parse_mdls(void *, const uint8_t *bytes, uint64_t size)
{
    DriverFigure *figure = (DriverFigure *)malloc(sizeof *figure);
    if (figure && !figure_parse_mdls(bytes, size, figure)) {
        free(figure);
        return NULL;
    }
    return figure;
}

void free_figure(void *, DriverFigure *figure) { free(figure); }

/* A bone draws a rigid part of its own when the model names one for it;
 * the view loads one model record a bone, the first of its parts. */
int read_counts(void *, const DriverFigure *figure, ViewFigureCounts *out)
{
    if (!figure || !out)
        return 0;
    ViewFigureCounts c = {};
    c.palette_slots = figure->bone_count;
    c.whole_first = figure->skinning_first;
    c.whole_count = figure->skinning_count;
    for (int b = 0; b < VIEW_FIGURE_BONES; b++) {
        c.bone_part[b] = figure->bones[b].part_first;
        c.bone_kind[b] = figure->bones[b].part_count > 0;
    }
    *out = c;
    return 1;
}

int init_pose(void *, const DriverFigure *figure, void *pose_out)
{
    SeatedPose pose;
    if (!figure || !pose_out || !figure_build_rest_pose(figure->body, &pose))
        return 0;
    memcpy(pose_out, &pose, sizeof pose);
    return 1;
}

/* The seat's default controls; the rest of the record stays clear, so
 * the seat is not valid until the animation starts it. */
int seat_from_car(void *, const CarInfo *info, uint32_t seat_out[VIEW_SEAT_WORDS])
{
    DriverAnimation seat = {};
    if (!info || !seat_out || !figure_make_pose_controls(info, &seat.controls))
        return 0;
    memcpy(seat_out, &seat, sizeof seat);
    return 1;
}

int solve(void *, const CarInfo *info, const uint32_t seat[VIEW_SEAT_WORDS], void *pose_io,
          float matrices_out[VIEW_FIGURE_BONES][16])
{
    if (!seat || !pose_io)
        return 0;
    PoseControls controls;
    SeatedPose pose;
    memcpy(&controls, seat, sizeof controls);
    memcpy(&pose, pose_io, sizeof pose);
    if (!figure_solve_seated_pose(info, &controls, &pose, matrices_out))
        return 0;
    memcpy(pose_io, &pose, sizeof pose);
    return 1;
}

int compose_palette(void *, const DriverFigure *figure, const float matrices[VIEW_FIGURE_BONES][16],
                    float palette_out[VIEW_FIGURE_BONES][16])
{
    return figure_compose_palette(figure, matrices, palette_out);
}

int pose_to_matrices(void *, const void *pose_in, float matrices_out[VIEW_FIGURE_BONES][16])
{
    if (!pose_in)
        return 0;
    SeatedPose pose;
    memcpy(&pose, pose_in, sizeof pose);
    return figure_pose_to_matrices(&pose, matrices_out);
}

int blend_pose(void *, void *pose_out, const void *from, const void *to, float t)
{
    if (!pose_out || !from || !to)
        return 0;
    SeatedPose a, b, out;
    memcpy(&a, from, sizeof a);
    memcpy(&b, to, sizeof b);
    if (!figure_blend_poses(&out, &a, &b, t))
        return 0;
    memcpy(pose_out, &out, sizeof out);
    return 1;
}

/* The car's four figure words are its gearbox layout; the driver's gear
 * is the lever's starting gear. */
int make_seat(void *, uint32_t seat_out[VIEW_SEAT_WORDS], const CarInfo *info, const uint32_t car_input[4],
              const RaceDriverFigure *driver)
{
    if (!seat_out || !car_input || !driver || driver->gear < 0)
        return 0;
    GearboxLayout gearbox;
    memcpy(&gearbox, car_input, sizeof gearbox);
    DriverAnimation seat;
    if (!figure_anim_init(&seat, info, &gearbox, (uint32_t)driver->gear))
        return 0;
    memcpy(seat_out, &seat, sizeof seat);
    return 1;
}

/* One frame of the race's driver input: the wheel angle the race gives
 * drives the hands, its front steering the handlebars; the upshift cue
 * and the two downshift cues ask for the lever. */
int advance_seat(void *, uint32_t seat_io[VIEW_SEAT_WORDS], const CarInfo *info, const RaceDriverFigure *driver)
{
    if (!seat_io || !driver || driver->gear < 0)
        return 0;
    DriverInputs in = {};
    in.dt = FIGURE_FRAME_SECONDS;
    in.steering = driver->wheel;
    in.bar_steer = driver->steering;
    in.throttle = driver->accelerator;
    in.brake = driver->brake;
    in.gear = (uint32_t)driver->gear;
    in.shift_up_wanted = driver->upshift_cue;
    in.shift_down_wanted = driver->downshift;
    in.shift_extra = driver->downshift_soon;
    DriverAnimation seat;
    memcpy(&seat, seat_io, sizeof seat);
    if (!figure_anim_step(&seat, info, &in))
        return 0;
    memcpy(seat_io, &seat, sizeof seat);
    return 1;
}

int seat_blocked(void *, const CarInfo *info) { return figure_anim_kind(info) != 0; }

} // namespace

void models_fill_figure_hooks(ViewModelHooks *h)
{
    h->figure_parse_mdls = parse_mdls;
    h->figure_free = free_figure;
    h->figure_read_counts = read_counts;
    h->figure_init_pose = init_pose;
    h->figure_seat_from_car = seat_from_car;
    h->figure_solve_seated_pose = solve;
    h->figure_compose_palette = compose_palette;
    h->figure_pose_to_matrices = pose_to_matrices;
    h->figure_blend_pose = blend_pose;
    h->figure_make_seat = make_seat;
    h->figure_advance_seat = advance_seat;
    h->figure_seat_blocked = seat_blocked;
}
