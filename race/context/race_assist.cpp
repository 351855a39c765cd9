/*
 * race_assist.cpp: the driving line the view lays on the road. Once the
 * race clock runs it follows the player car's computer-driver line while
 * the option is on; a licence test with the best-line key pressed shows
 * the licence's authored line instead, when the disc has one.
 */
#include "race/context/race_context_local.h"

#include "sim/ai/driver/driver.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_driver_layout.h"
#include "sim/core/guest_race_layout.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

const int DUMP_CAPACITY = 16384;
// Line kind used when the player has no car address; the line table is 0 in that case.
const int32_t NO_CAR_LINE = 6;

int assist_dumped;

void print_point(const char *which, int i, const LineSample *s)
{
    printf("  %s[%d] x=%.3f y=%.3f z=%.3f d=%.2f trim=%d r=%.1f kind=%d\n", which, i, s->x, s->y, s->z, s->distance,
           s->byte1, s->radius, s->turn);
}

/* KIVO_ASSIST_DUMP: the line the ribbon is built from, once a run. */
void dump_line(const RaceContext *c, uint32_t table, int32_t line)
{
    // A table of 0 returns before the flag is set, so the dump waits for the first frame that has
    // a line. The flag is set ahead of the allocation, so a failed malloc is not retried.
    if (assist_dumped || table == 0 || !getenv("KIVO_ASSIST_DUMP"))
        return;
    assist_dumped = 1;
    LineSample *samples = (LineSample *)malloc((size_t)DUMP_CAPACITY * sizeof(LineSample));
    if (!samples)
        return;
    int32_t used = -1, lines = 0;
    int n = sim_course_sample_line(table, line, samples, DUMP_CAPACITY, &used);
    for (int32_t k = 0; k < 8; k++)
        lines += sim_ai_line_has_points(table, k) ? 1 : 0;
    printf("assist dump: course=%s active_line=%d table_lines=%d points=%d\n", c->course_code, used, lines, n);
    // From four points on, the first three and last three are printed, and they overlap on short
    // lines: with 4 points, 1 and 2 appear in both groups.
    if (n < 4) {
        for (int i = 0; i < n; i++)
            print_point("first", i, &samples[i]);
    } else {
        for (int i = 0; i < 3; i++)
            print_point("first", i, &samples[i]);
        for (int i = n - 3; i < n; i++)
            print_point("last", i, &samples[i]);
    }
    fflush(stdout);
    free(samples);
}

int licence_test(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

} // namespace

void race_update_assist_line(RaceContext *c)
{
    if (!c->session)
        return;
    uint32_t race = race_session_guest_race(c->session);
    int licence = licence_test(c);
    // The address is tested first, so the clock is not read through address 0.
    int on = race && guest_get(race, RACE_CLOCK) != 0 &&
             (app_options_assist_line() || (licence && c->best_line_shown));
    if (!on) {
        race_view_load_best_line(c->view, NULL, 0);
        race_view_update_assist_line(c->view, NULL, 0, 0.0f);
        return;
    }
    uint32_t car = race_session_car_address(c->session, 0);
    uint32_t table = car ? guest_get(guest_car_ai_driver(car), DRIVER_HOLDER) : 0;
    int32_t line = car ? (int32_t)guest_get(guest_car_ai_driver(car), DRIVER_LINE_KIND) : NO_CAR_LINE;
    race_view_set_assist_source(c->view, table, line);
    dump_line(c, table, line);
    // A licence's own line ends the update here. When the load returns 0, the code goes on to the
    // driver's line set as the source above.
    if (licence && race_view_load_best_line(c->view, c->prepared_request.exam_label, 1)) {
        race_view_update_assist_line(c->view, NULL, 1, 0.0f);
        return;
    }
    if (!c->course_code[0]) {
        race_view_load_best_line(c->view, NULL, 0);
        race_view_update_assist_line(c->view, NULL, 0, 0.0f);
        return;
    }
    // A licence test skips this call because its own load was just tried above and returned 0.
    if (!licence)
        race_view_load_best_line(c->view, NULL, 0);
    race_view_update_assist_line(c->view, c->course_code, 1, c->shown_speed);
}
