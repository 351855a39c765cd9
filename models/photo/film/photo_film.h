/*
 * photo_film.h: the numbers of developing a photo film (a scene the game
 * recorded when a photo was taken in a race): the cars' orientation
 * bases from their recorded angles, the wheel rows in the race view's
 * wheel order, the recorded camera as a view basis with its focal
 * factors, the shot the preview page develops it with, and the course's
 * own particle environment for films without one.
 *
 * The film lists the wheels of each axle the other way round from the
 * race view: view wheels 0, 1, 2, 3 are film wheels 1, 0, 3, 2.
 */
#ifndef KIVO_MODELS_PHOTO_FILM_PHOTO_FILM_H
#define KIVO_MODELS_PHOTO_FILM_PHOTO_FILM_H

#include "game/game.h"
#include "menu/menu.h"

#include <stdint.h>

/* The film wheel shown as view wheel `view_wheel` (0..3). */
int32_t photo_film_wheel(int32_t view_wheel);

/* Row-major basis of a car from its three recorded angles in degrees. */
void photo_film_car_basis(const float angles[3], float basis[9]);

/* The car's wheels for the race view, in its order: position x, y, z,
 * the three angles and the fourth in radians (the third negated on view
 * wheels 0 and 2), the second wheel dimension. */
void photo_film_wheel_rows(const FilmFrameCar *car, float rows[4][8]);
/* The wheel dimension triples in the view's order. */
void photo_film_wheel_geometry(const FilmFrameCar *car, float dimensions[4][3]);

/* 1 with the frame's camera as a row-major view basis (right, up, back)
 * and its focal factors; 0 for a camera that cannot be set: eye on the
 * target, a field of view not in (0, 180), an aspect not above 0, planes
 * not 0 < near < far, or an up vector along the view. */
int photo_film_camera(const FilmFrame *frame, float basis[9], float *focal_x, float *focal_y);

/* The index 1..16 whose F-number is nearest (the lower of equals). */
int32_t photo_nearest_aperture(const float apertures[17], float f_number);

/* The shot a film is developed with: its last frame's focal length, the
 * nearest aperture, its focus distance, its exposure as brightness; the
 * rest cleared. */
void photo_film_shot(PhotoShot *shot, const FilmRecord *film, const float apertures[17]);

/* 1 when the film's photograph can be made: width and height 1..16384
 * pixels, a finite lens aspect above 0 and 1..127 lens samples. */
int photo_film_usable(const FilmRecord *film);

/* 1 with the environment block of a course file: the u32 at byte 128 of
 * a file of more than 132 bytes, not 0 and inside the file; the block
 * runs to the end of the file. */
int photo_course_environment(const uint8_t *course, uint64_t size, const uint8_t **block, uint64_t *bytes);

#endif
