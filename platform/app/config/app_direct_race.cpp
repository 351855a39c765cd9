/*
 * app_direct_race.cpp: the plan of a race started from the command line:
 * which car, course and opponents, and whether it goes straight on or
 * stops on the quick menu first.
 */
#include "platform/app/config/app_config.h"

#include <string.h>

/* The program's own choice of the game's cars for a race nobody set up:
 * the car, then the opponents in the order they join the field. A disc
 * without one of them fails that race with the race session's message. */
const char *const app_default_car = "fr_roadster_04";
const char *const app_default_opponents[APP_DIRECT_OPPONENTS_MAX] = {
    "fr_coupe_02", "gt_sedan_03", "jp_coupe_01", "jp_hatch_05", "eu_sport_02",
};
const char *const app_default_course = "tsukuba";

static const char *app_first_label(const char *a, const char *b, const char *fallback)
{
    if (a && *a)
        return a;
    if (b && *b)
        return b;
    return fallback;
}

int app_plan_direct_race(const CommandLineOptions *o, const char *host_car, const char *host_course,
                         int32_t field_size, int snapshot, AppDirectRace *out)
{
    memset(out, 0, sizeof *out);
    if (!(o->race_preview || o->drive || o->split_screen || o->time_trial || o->pre_race))
        return 0;
    out->car = app_first_label(o->race_car, host_car, app_default_car);
    out->course = app_first_label(o->race_course, host_course, app_default_course);
    out->car_2p = app_first_label(o->race_car_2p, nullptr, out->car);
    out->colour = o->color >= 0 ? o->color : 0;
    if (o->race_preview) {
        out->preview = 1;
        return 1;
    }
    out->split_screen = o->split_screen;
    out->time_trial = !out->split_screen && o->time_trial;
    if (out->split_screen) {
        out->opponents[0] = out->car_2p;
        out->opponent_count = 1;
    } else if (!out->time_trial) {
        int32_t wanted = field_size - 1;
        if (wanted > APP_DIRECT_OPPONENTS_MAX)
            wanted = APP_DIRECT_OPPONENTS_MAX;
        for (int32_t i = 0; i < wanted; i++)
            out->opponents[out->opponent_count++] = app_default_opponents[i];
    }
    int stops = !out->split_screen && (o->pre_race || (out->time_trial && !snapshot));
    out->straight_on = !stops;
    if (stops) {
        out->post_entry_list = 1;
        out->route = out->time_trial ? "quick-tt:TimeTrialRoot" : "quick-arcade:ArcadeRoot";
    }
    return 1;
}
