/*
 * game_film.cpp: console photo films and their picture filter.
 *
 * The film layout read here is provisional, written down so that films
 * can be stored, listed and developed before real console films have
 * been examined: chunks of a 4-byte tag, a u32 body length and the body.
 * The file is one "FILM" chunk holding one "RHDR" and one "SFRM" per
 * frame, every field little-endian and packed in FilmRecord's order:
 *
 *   RHDR  course char[128], player car char[96], car count, frame count,
 *         width, height, portrait flag, lens samples (u32 each); lens
 *         aspect, shutter open fraction, exposure, colour temperature,
 *         contrast, saturation (f32 each); film filter, environment flag
 *         (u32); the 6,132-byte environment; per car four codes of
 *         char[96] (car, model, wheel, wing) and the colour (u32).
 *   SFRM  eye, target, up (vec3 each), field of view, aspect, near, far,
 *         F-number, focal length, focus distance (f32), car count (u32);
 *         per car three angles and a position (f32), four 52-byte wheel
 *         blocks, pose flag (u32) and 1,440-byte pose, driver value flag
 *         (u32) and 8 bytes; gadget length (u32, at most 4,096) and its
 *         bytes; smoke count (at most 256) and its 33-byte records; flake
 *         count (at most 128) and its 17-byte records.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

enum {
    FILM_CHUNK_HEAD = 8,
    FILM_RHDR_FIXED = FILM_COURSE_BYTES + FILM_CODE_BYTES + 6 * 4 + 6 * 4 + 2 * 4 + FILM_ENV_BYTES,
    FILM_RHDR_CAR = 4 * FILM_CODE_BYTES + 4,
    FILM_SFRM_FIXED = 9 * 4 + 7 * 4 + 4,
    FILM_SFRM_CAR = 6 * 4 + 4 * FILM_WHEEL_BYTES + 4 + FILM_POSE_BYTES + 4 + FILM_DRIVER_VALUE_BYTES,
};

typedef struct FilmReader {
    const uint8_t *p;
    uint64_t left;
    int ok;
} FilmReader;

static const uint8_t *film_take(FilmReader *r, uint64_t length)
{
    if (!r->ok || length > r->left) {
        r->ok = 0;
        return nullptr;
    }
    const uint8_t *at = r->p;
    r->p += length;
    r->left -= length;
    return at;
}

static uint32_t film_u32(FilmReader *r)
{
    const uint8_t *b = film_take(r, 4);
    return b ? plat_read_u32le(b) : 0;
}

static float film_f32(FilmReader *r)
{
    const uint8_t *b = film_take(r, 4);
    float f = b ? plat_read_f32le(b) : 0.0f;
    if (b && !isfinite(f))
        r->ok = 0;
    return f;
}

static void film_floats(FilmReader *r, float *out, int count)
{
    for (int i = 0; i < count; i++)
        out[i] = film_f32(r);
}

static void film_bytes(FilmReader *r, void *out, uint64_t length)
{
    const uint8_t *b = film_take(r, length);
    if (b)
        memcpy(out, b, (size_t)length);
}

/* A NUL-terminated text of a fixed field. */
static void film_text(FilmReader *r, char *out, size_t length)
{
    film_bytes(r, out, length);
    if (r->ok && !memchr(out, 0, length))
        r->ok = 0;
}

/* The body of the next chunk, which must carry `tag`. */
static int film_chunk(FilmReader *r, const char tag[4], FilmReader *body)
{
    const uint8_t *head = film_take(r, FILM_CHUNK_HEAD);
    if (!head || memcmp(head, tag, 4) != 0)
        return 0;
    uint64_t length = plat_read_u32le(head + 4);
    const uint8_t *bytes = film_take(r, length);
    if (!bytes)
        return 0;
    body->p = bytes;
    body->left = length;
    body->ok = 1;
    return 1;
}

static void film_read_wheel(FilmReader *r, FilmWheel *w)
{
    FilmReader block;
    block.p = film_take(r, FILM_WHEEL_BYTES);
    block.left = FILM_WHEEL_BYTES;
    block.ok = block.p != nullptr;
    if (!block.ok)
        return;
    film_floats(&block, w->angles, 3);
    film_floats(&block, w->position, 3);
    film_floats(&block, w->dimensions, 3);
    film_take(&block, 4);
    w->fourth_angle = film_f32(&block);
    if (!block.ok)
        r->ok = 0;
}

static int film_read_header(FilmReader *r, FilmRecord *film)
{
    if (r->left < FILM_RHDR_FIXED)
        return 0;
    film_text(r, film->course, FILM_COURSE_BYTES);
    film_text(r, film->player_car, FILM_CODE_BYTES);
    film->car_count = film_u32(r);
    film->frame_count = film_u32(r);
    film->width = film_u32(r);
    film->height = film_u32(r);
    film->portrait = film_u32(r);
    film->lens_samples = film_u32(r);
    film->lens_aspect = film_f32(r);
    film->shutter_open = film_f32(r);
    film->exposure = film_f32(r);
    film->colour_temperature = film_f32(r);
    film->contrast = film_f32(r);
    film->saturation = film_f32(r);
    film->film_filter = film_u32(r);
    film->environment_present = film_u32(r);
    film_bytes(r, film->environment, FILM_ENV_BYTES);
    if (!r->ok || film->car_count < 1 || film->car_count > FILM_MAX_CARS || film->frame_count < 1 ||
        film->frame_count > FILM_MAX_FRAMES || film->lens_samples < 1 || film->lens_samples > FILM_LENS_SAMPLES_MAX ||
        film->width == 0 || film->height == 0 || r->left != (uint64_t)film->car_count * FILM_RHDR_CAR)
        return 0;
    for (uint32_t i = 0; i < film->car_count; i++) {
        FilmCar *car = &film->cars[i];
        film_text(r, car->car_code, FILM_CODE_BYTES);
        film_text(r, car->model_code, FILM_CODE_BYTES);
        film_text(r, car->wheel_code, FILM_CODE_BYTES);
        film_text(r, car->wing_code, FILM_CODE_BYTES);
        car->colour = film_u32(r);
    }
    return r->ok;
}

static int film_read_frame(FilmReader *r, const FilmRecord *film, FilmFrame *frame)
{
    if (r->left < FILM_SFRM_FIXED)
        return 0;
    film_floats(r, frame->eye, 3);
    film_floats(r, frame->target, 3);
    film_floats(r, frame->up, 3);
    frame->fov_degrees = film_f32(r);
    frame->aspect = film_f32(r);
    frame->near_plane = film_f32(r);
    frame->far_plane = film_f32(r);
    frame->f_number = film_f32(r);
    frame->focal_length = film_f32(r);
    frame->focus_distance = film_f32(r);
    frame->car_count = film_u32(r);
    if (!r->ok || frame->car_count > film->car_count || r->left < (uint64_t)frame->car_count * FILM_SFRM_CAR)
        return 0;
    for (uint32_t i = 0; i < frame->car_count; i++) {
        FilmFrameCar *car = &frame->cars[i];
        film_floats(r, car->angles, 3);
        film_floats(r, car->position, 3);
        for (FilmWheel &wheel : car->wheels)
            film_read_wheel(r, &wheel);
        car->pose_present = film_u32(r);
        film_bytes(r, car->pose, FILM_POSE_BYTES);
        car->driver_value_present = film_u32(r);
        film_bytes(r, car->driver_value, FILM_DRIVER_VALUE_BYTES);
    }
    frame->gadget_length = film_u32(r);
    if (!r->ok || frame->gadget_length > FILM_GADGET_MAX)
        return 0;
    film_bytes(r, frame->gadget, frame->gadget_length);
    frame->particle_count = film_u32(r);
    if (!r->ok || frame->particle_count > FILM_SMOKE_MAX)
        return 0;
    film_bytes(r, frame->particles, (uint64_t)frame->particle_count * FILM_SMOKE_RECORD_BYTES);
    frame->emitter_count = film_u32(r);
    if (!r->ok || frame->emitter_count > FILM_FLAKE_MAX)
        return 0;
    film_bytes(r, frame->emitters, (uint64_t)frame->emitter_count * FILM_FLAKE_RECORD_BYTES);
    return r->ok && r->left == 0;
}

int import_parse_film(const uint8_t *bytes, uint64_t size, FilmRecord *out)
{
    if (!bytes || !out)
        return 0;
    memset(out, 0, sizeof *out);
    FilmReader file = {bytes, size, 1};
    FilmReader film, header;
    if (!film_chunk(&file, "FILM", &film) || file.left != 0 || !film_chunk(&film, "RHDR", &header) ||
        !film_read_header(&header, out))
        goto refused;
    for (uint32_t j = 0; j < out->frame_count; j++) {
        FilmReader frame;
        if (!film_chunk(&film, "SFRM", &frame) || !film_read_frame(&frame, out, &out->frames[j]))
            goto refused;
    }
    if (film.left == 0)
        return 1;
refused:
    memset(out, 0, sizeof *out);
    return 0;
}

void film_filter_params(const FilmRecord *film, PhotoFilterParams *out)
{
    if (!film || !out)
        return;
    int saved = plat_fpu_round_zero();
    float g = film->exposure == 0.0f ? 1.0f : powf(2.0f, film->exposure);
    float c = (film->colour_temperature - 5500.0f) * 0.19999999f / 2000.0f;
    out->gain[0] = (1.0f - c) * g;
    out->gain[1] = g;
    out->gain[2] = (1.0f + c) * g;
    out->black_offset = 0.0f;
    out->contrast = 1.0f - film->contrast * 0.099999994f;
    out->saturation = film->saturation;
    switch (film->film_filter) {
    case 1:
        out->saturation *= 0.59999996f;
        break;
    case 2:
        out->saturation = 0.0f;
        break;
    case 4:
        out->saturation *= 0.29999998f;
        out->gain[0] *= 1.5f;
        out->gain[1] *= 0.95f;
        out->gain[2] *= 0.59999996f;
        break;
    default:
        break;
    }
    plat_fpu_restore(saved);
}
