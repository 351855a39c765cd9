/* fuzz_game_film.cpp: console photo films from hostile bytes. A film the
 * parser takes keeps every count within its record and has a filter. */
#include "game/game.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static FilmRecord g_film;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!import_parse_film(data, size, &g_film))
        return 0;
    if (g_film.car_count < 1 || g_film.car_count > FILM_MAX_CARS || g_film.frame_count < 1 ||
        g_film.frame_count > FILM_MAX_FRAMES || !memchr(g_film.course, 0, sizeof g_film.course))
        abort();
    for (uint32_t j = 0; j < g_film.frame_count; j++) {
        const FilmFrame &f = g_film.frames[j];
        if (f.car_count > g_film.car_count || f.gadget_length > FILM_GADGET_MAX || f.particle_count > FILM_SMOKE_MAX ||
            f.emitter_count > FILM_FLAKE_MAX || !isfinite(f.focus_distance))
            abort();
    }
    PhotoFilterParams p;
    film_filter_params(&g_film, &p);
    return 0;
}
