/*
 * photo_film.cpp: a film frame's cars, wheels and camera in the race
 * view's terms. Single precision with the game's degree constant, as the
 * console computed them, so developed films match its own pictures.
 */
#include "models/photo/film/photo_film.h"

#include <math.h>
#include <string.h>

// Turns the numbers recorded in a film into what the race view takes: angles into radians or basis
// rows, film wheel order into view order, eye, target and up into a camera basis. Both wheel
// functions index through photo_film_wheel, so their rows line up with each other. Nothing is kept
// between calls. Results go into the caller's storage, and a function that refuses its input
// returns 0 with the outputs unwritten.
#define FILM_DEG_TO_RAD 0.0174532924f

int32_t photo_film_wheel(int32_t view_wheel)
{
    // Flipping the lowest bit swaps the two wheels of a pair and is its own inverse, so the same
    // call also turns a film wheel into a view wheel.
    return view_wheel ^ 1;
}

void photo_film_car_basis(const float angles[3], float basis[9])
{
    float e = cosf(angles[0] * FILM_DEG_TO_RAD), f = sinf(angles[0] * FILM_DEG_TO_RAD);
    float g = cosf(angles[1] * FILM_DEG_TO_RAD), h = sinf(angles[1] * FILM_DEG_TO_RAD);
    float l = cosf(angles[2] * FILM_DEG_TO_RAD), m = sinf(angles[2] * FILM_DEG_TO_RAD);
    // All angles 0 give the identity; 90 degrees in angles[1] alone gives rows of about (0, 0, 1),
    // (0, 1, 0) and (-1, 0, 0).
    const float rows[9] = {
        h * f * m + l * g, h * f * l - m * g, h * e, m * e, l * e, -f, g * f * m - l * h, g * f * l + m * h, g * e,
    };
    memcpy(basis, rows, sizeof rows);
}

void photo_film_wheel_rows(const FilmFrameCar *car, float rows[4][8])
{
    for (int32_t v = 0; v < 4; v++) {
        const FilmWheel *w = &car->wheels[photo_film_wheel(v)];
        float *r = rows[v];
        r[0] = w->position[0];
        r[1] = w->position[1];
        r[2] = w->position[2];
        r[3] = w->angles[0] * FILM_DEG_TO_RAD;
        r[4] = w->angles[1] * FILM_DEG_TO_RAD;
        r[5] = w->angles[2] * FILM_DEG_TO_RAD;
        // The test is on the view index: film wheel 1 is shown as view wheel 0, so its 10 degrees
        // end as about -0.1745.
        if ((v & 1) == 0)
            r[5] = -r[5];
        r[6] = w->fourth_angle * FILM_DEG_TO_RAD;
        r[7] = w->dimensions[1];
    }
}

void photo_film_wheel_geometry(const FilmFrameCar *car, float dimensions[4][3])
{
    for (int32_t v = 0; v < 4; v++)
        memcpy(dimensions[v], car->wheels[photo_film_wheel(v)].dimensions, sizeof dimensions[v]);
}

static int film_normalise(float v[3])
{
    float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test refuses NaN along with zero; v keeps its values then.
    if (!(length > 0) || !isfinite(length))
        return 0;
    for (int i = 0; i < 3; i++)
        v[i] /= length;
    return 1;
}

static void film_cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

int photo_film_camera(const FilmFrame *frame, float basis[9], float *focal_x, float *focal_y)
{
    float d[3] = {frame->eye[0] - frame->target[0], frame->eye[1] - frame->target[1],
                  frame->eye[2] - frame->target[2]};
    if (!(frame->fov_degrees > 0 && frame->fov_degrees < 180) || !(frame->aspect > 0) || !isfinite(frame->aspect) ||
        !(frame->near_plane > 0 && frame->near_plane < frame->far_plane) || !isfinite(frame->far_plane))
        return 0;
    if (!film_normalise(d))
        return 0;
    float r[3], u[3];
    film_cross(frame->up, d, r);
    if (!film_normalise(r))
        return 0;
    // d and r are perpendicular and of unit length here, so u needs no normalising.
    film_cross(d, r, u);
    memcpy(basis, r, sizeof r);
    memcpy(basis + 3, u, sizeof u);
    // A field of view of 90 degrees gives a focal_y of 1, and with an aspect of 2 a focal_x of
    // 0.5.
    memcpy(basis + 6, d, sizeof d);
    *focal_y = 1.0f / tanf(frame->fov_degrees * FILM_DEG_TO_RAD * 0.5f);
    *focal_x = *focal_y / frame->aspect;
    return 1;
}

int32_t photo_nearest_aperture(const float apertures[17], float f_number)
{
    int32_t best = 1;
    float nearest = INFINITY;
    for (int32_t k = 1; k <= 16; k++) {
        float distance = fabsf(apertures[k] - f_number);
        // A NaN distance fails this test, so index 1 stands when nothing compares.
        if (distance < nearest) {
            nearest = distance;
            best = k;
        }
    }
    return best;
}

void photo_film_shot(PhotoShot *shot, const FilmRecord *film, const float apertures[17])
{
    uint32_t frames = film->frame_count;
    // A count of 3 picks frames[2]; a count of 0 or above FILM_MAX_FRAMES falls back to frames[0],
    // which keeps the index inside the array.
    const FilmFrame *last = &film->frames[frames >= 1 && frames <= FILM_MAX_FRAMES ? frames - 1 : 0];
    memset(shot, 0, sizeof *shot);
    shot->replay = 1;
    shot->active = 1;
    shot->image_scale = 1;
    shot->focal = last->focal_length * 1000.0f;
    // The shot holds the table index as a float, not the F-number itself.
    shot->aperture = (float)photo_nearest_aperture(apertures, last->f_number);
    shot->brightness = film->exposure * 8.0f;
    shot->focus_distance = last->focus_distance;
    strcpy(shot->colour_filter, "none");
}

int photo_film_usable(const FilmRecord *film)
{
    return film && film->width >= 1 && film->width <= 16384 && film->height >= 1 && film->height <= 16384 &&
           isfinite(film->lens_aspect) && film->lens_aspect > 0 && film->lens_samples >= 1 &&
           film->lens_samples <= FILM_LENS_SAMPLES_MAX;
}

int photo_course_environment(const uint8_t *course, uint64_t size, const uint8_t **block, uint64_t *bytes)
{
    if (!course || size <= 132)
        return 0;
    uint32_t offset;
    // memcpy reads the offset without needing alignment. An offset of 600 in a file of 1000 bytes
    // gives a block of 400 bytes that points into course, so course must outlive it.
    memcpy(&offset, course + 128, 4);
    if (offset == 0 || offset >= size)
        return 0;
    *block = course + offset;
    *bytes = size - offset;
    return 1;
}
