/*
 * photo_film_open.cpp: a saved photo film developed in Photo Outing. The
 * film's course and cars load into the own race view, each recorded frame
 * is put on it and snapshotted (the first as the previous frame, the last
 * as the current one, so the photograph's passes blend between them), the
 * course's smoke and flakes come back as recorded, and the preview page
 * starts with a shot made from the last frame.
 */
#include "models/photo/film/photo_film.h"
#include "models/photo/outing/photo_outing_local.h"

#include "platform/input.h"

#include <SDL.h>
#include <stdlib.h>
#include <string.h>

int photo_apply_film_frame(PhotoOuting *ctx, const FilmFrame *frame)
{
    if (!ctx || !frame || frame->car_count > FILM_MAX_CARS)
        return 0;
    RaceView *view = ctx->view;
    for (uint32_t i = 0; i < frame->car_count; i++) {
        const FilmFrameCar *car = &frame->cars[i];
        float basis[9], rows[4][8];
        photo_film_car_basis(car->angles, basis);
        if (i == 0)
            view_set_player_pose(view, car->position, basis);
        else
            view_set_opponent_pose(view, (int)i - 1, car->position, basis, nullptr);
        photo_film_wheel_rows(car, rows);
        view_set_slot_wheels(view, (int)i, rows);
        if (!view_set_driver_pose(view, (int)i, car->pose_present ? car->pose : nullptr))
            return 0;
        if (car->driver_value_present) {
            float pair[2];
            memcpy(pair, car->driver_value, sizeof pair);
            view_set_driver_extra(view, (int)i, pair);
        }
    }
    float basis[9], focal_x, focal_y;
    if (!photo_film_camera(frame, basis, &focal_x, &focal_y))
        return 0;
    view_set_camera(view, frame->eye, basis, focal_x, focal_y, frame->near_plane);
    view_set_far(view, frame->far_plane);
    return 1;
}

/* The film file read and parsed into *film (heap, freed by the caller). */
static FilmRecord *read_film(const char *path)
{
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    FilmRecord *film = (FilmRecord *)malloc(sizeof *film);
    int ok = film && save_read_container_or_backup(path, &bytes, &size, nullptr) > 0 && bytes &&
             import_parse_film(bytes, size, film) && photo_film_usable(film);
    free(bytes);
    if (!ok) {
        free(film);
        return nullptr;
    }
    return film;
}

/* The view's load request: the film's cars with their models, parts and
 * wheel sizes as the first frame has them. */
static int request_cars(RaceView *view, const FilmRecord *film)
{
    const char *codes[FILM_MAX_CARS];
    int32_t colours[FILM_MAX_CARS];
    int field = (int)film->car_count - 1;
    for (int i = 0; i < field; i++) {
        codes[i] = film->cars[i + 1].car_code;
        colours[i] = (int32_t)film->cars[i + 1].colour;
    }
    if (!view_set_player_parts(view, nullptr, nullptr) || !view_set_field_cars(view, codes, colours, field))
        return 0;
    const FilmFrame *first = &film->frames[0];
    for (uint32_t i = 0; i < film->car_count; i++) {
        const FilmCar *car = &film->cars[i];
        float dimensions[4][3] = {};
        if (i < first->car_count)
            photo_film_wheel_geometry(&first->cars[i], dimensions);
        if (!view_set_slot_model(view, (int)i, car->model_code) ||
            !view_set_slot_parts(view, (int)i, car->wheel_code, car->wing_code) ||
            !view_set_slot_wheel_geometry(view, (int)i, dimensions))
            return 0;
    }
    return 1;
}

/* The film's course loaded in the own view: 1, or 0 for a refused or
 * failed load or a quit request. */
static int load_course(RaceView *view, const FilmRecord *film, void (*progress)(void *), void *user)
{
    if (!view_start_film_load(view, film->course, film->cars[0].car_code, (int32_t)film->cars[0].colour))
        return 0;
    int r = 0;
    while (!input_quit_requested()) {
        r = view_poll_loader(view, 0);
        if (progress)
            progress(user);
        if (r != 0)
            break;
        SDL_Delay(1);
    }
    return r == 1;
}

/* Every frame on the view in order, each snapshotted. */
static int apply_frames(PhotoOuting *ctx, const FilmRecord *film)
{
    if (film->environment_present && !view_set_environment(ctx->view, film->environment, FILM_ENV_BYTES))
        return 0;
    for (uint32_t j = 0; j < film->frame_count; j++) {
        const FilmFrame *frame = &film->frames[j];
        if (frame->gadget_length && !view_apply_film_gadgets(ctx->view, frame->gadget, frame->gadget_length))
            return 0;
        if (!photo_apply_film_frame(ctx, frame))
            return 0;
        view_snapshot_frame(ctx->view);
    }
    return 1;
}

/* The last frame's smoke and flakes, from the film's environment or the
 * course's own: 0 when the records are refused. */
static int attach_particles(PhotoOuting *ctx)
{
    const FilmRecord *film = &ctx->film;
    const FilmFrame *last = &film->frames[film->frame_count - 1];
    const uint8_t *source = nullptr;
    uint64_t bytes = 0;
    if (film->environment_present) {
        source = film->environment;
        bytes = FILM_ENV_BYTES;
    } else if (const RunwayView *course = view_get_course(ctx->view)) {
        photo_course_environment(course->bytes, course->size, &source, &bytes);
    }
    if (!source)
        return 1; /* a course without its block: the film has no particles */
    if (last->emitter_count) {
        ctx->film_emitters = envfx_create_emitter_set(source, (size_t)bytes);
        if (!envfx_setup_emitter_set(ctx->film_emitters, &last->emitters[0][0], (int32_t)last->emitter_count))
            return 0;
        view_set_emitter_particles(ctx->view, ctx->film_emitters);
    }
    if (last->particle_count) {
        ctx->film_particles = envfx_create_particle_set(source, (size_t)bytes);
        if (!envfx_setup_particle_set(ctx->film_particles, &last->particles[0][0], (int32_t)last->particle_count))
            return 0;
        view_set_env_particles(ctx->view, ctx->film_particles);
    }
    return 1;
}

void photo_leave_film(PhotoOuting *ctx)
{
    if (!ctx->film_active && !ctx->film_particles && !ctx->film_emitters)
        return;
    view_restore_frame_state(ctx->view);
    view_set_env_particles(ctx->view, nullptr);
    free(ctx->film_particles);
    ctx->film_particles = nullptr;
    view_set_emitter_particles(ctx->view, nullptr);
    free(ctx->film_emitters);
    ctx->film_emitters = nullptr;
    if (ctx->film_active) {
        ctx->film_active = 0;
        ctx->replay_host = nullptr;
        ctx->host = nullptr;
    }
}

int photo_open_film(PhotoOuting *ctx, MenuHost *host, const char *path, void (*progress)(void *), void *user)
{
    if (!ctx || !host || !path)
        return 0;
    FilmRecord *film = read_film(path);
    if (!film)
        return 0;
    photo_leave(ctx);
    ctx->view = ctx->own_view;
    ctx->film_active = 0;
    int ok = request_cars(ctx->view, film) && load_course(ctx->view, film, progress, user) &&
             apply_frames(ctx, film);
    if (ok) {
        ctx->film = *film;
        ctx->saved_path[0] = 0;
        ctx->film_active = 1;
        ctx->host = host;
        ctx->replay_host = nullptr;
        ctx->rendered = 0;
        ctx->save_failed = 0;
    }
    free(film);
    if (!ok)
        return 0;
    if (!attach_particles(ctx)) {
        photo_leave(ctx);
        return 0;
    }
    photo_fill_lens_samples(ctx->film_lens_samples, (int32_t)ctx->film.lens_samples);
    menu_clear_sequence(host, "labomode");
    if (PhotoShot *shot = menu_get_photo_scene(host))
        photo_film_shot(shot, &ctx->film, ctx->tables.apertures);
    photo_install_host(ctx, host);
    int32_t page = photo_find_page(host, "PreviewRoot");
    if (page < 0) {
        photo_leave(ctx);
        return 0;
    }
    menu_start_page(host, page);
    return 1;
}
