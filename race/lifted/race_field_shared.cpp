/*
 * race_field_shared.cpp: what the phantom field does the same in both
 * builds: guest phantoms held on the grid while a standing start is held,
 * the native phantoms' placement log, and the field's lines at teardown.
 */
#define SIM_NF 0

#include <stdio.h>
#include <stdlib.h>

#include "race/lifted/race_session_local.h"

namespace {

// Byte offsets of twelve floats in the guest car. They are not contiguous (2208 is skipped), and
// their order must match the order in which start_draw was filled.
const uint32_t kDrawWords[12] = {2184, 2188, 2192, 2196, 2200, 2204, 2212, 2216, 2220, 2224, 2228, 2232};
const char *const kPlaceMethods[] = {"line", "lines", "grid"};

} // namespace

// Puts every guest phantom back to its recorded start pose and zeroes its velocity and speeds, so
// movement gained since the last call does not add up. Native phantoms are left alone.
void race_phantom_hold_at_start(RaceSession *s)
{
    const RacePhantoms &ph = s->ph;
    if (ph.native)
        return;
    for (int32_t i = 0; i < s->phantom_count && i < RACE_GUEST_PHANTOMS_MAX; i++) {
        uint32_t car = ph.guest_car[i];
        if (!car)
            continue;
        for (uint32_t k = 0; k < 3; k++) {
            guest_set(car, CAR_POSITION, k, ph.start_pos[i][k]);
            guest_set(car, CAR_VELOCITY, k, 0.0f);
        }
        for (int k = 0; k < 12; k++)
            guest_write_f32(car + kDrawWords[k], ph.start_draw[i][k]);
        // Eighteen consecutive floats, at car bytes 272 to 343.
        for (int k = 0; k < 18; k++)
            guest_write_f32(car + 272u + 4u * (uint32_t)k, ph.start_orient[i][k]);
        guest_set(car, CAR_FRONT_SLIP_MEAN, ph.start_heading[i]);
        guest_set(car, CAR_FORWARD_SPEED, 0.0f);
        guest_set(car, CAR_LATERAL_SPEED, 0.0f);
        guest_set(car, CAR_SPEED, 0.0f);
        guest_set(car, CAR_DISTANCE, ph.start_dist[i]);
    }
    // The phantoms' own race object takes the official race's clock and time counter, so the two
    // agree while the cars are held.
    if (ph.race) {
        guest_set(ph.race, RACE_CLOCK, guest_get(s->race, RACE_CLOCK));
        guest_set(ph.race, RACE_TIME_COUNTER, guest_get(s->race, RACE_TIME_COUNTER));
    }
}

// Writes a line only when the method changes. Method 0 is valid, so place_logged is needed to tell
// the first call from a repeat. method indexes kPlaceMethods unchecked and must be 0 to 2.
void race_phantom_log_place(RaceSession *s, int32_t method)
{
    RacePhantoms &ph = s->ph;
    if (ph.place_logged && ph.place_method == method)
        return;
    fprintf(stderr, "phantom place: course=%s method=%s\n", s->course, kPlaceMethods[method]);
    ph.place_method = method;
    ph.place_logged = 1;
}

void race_field_teardown(RaceSession *s)
{
    if (s->native_float)
        race_phantom_report_pace_nf(s);
    else
        race_phantom_report_pace(s);
    if (s->ph.native && s->phantom_count > 0)
        fprintf(stderr, "phantom ground: max_dy=%.3f\n", (double)s->ph.max_dy);
    free(s->ph.line_samples);
    s->ph.line_samples = NULL;
    // The loop variable is a reference, so the null lands in the session and no freed cache stays
    // reachable there.
    for (LineCache *&c : s->ph.line_cache) {
        sim_ai_line_cache_destroy(c);
        c = NULL;
    }
}
