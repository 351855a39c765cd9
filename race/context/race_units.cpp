/*
 * race_units.cpp: the player's unit choices from the game options, and
 * small queries on the running race for the main loop and the result
 * recording.
 */
#include <string.h>

#include "menu/menu.h"
#include "race/context/race_context_local.h"

// With only_set the velocity lookup gets a null default, so a null result leaves speed_mph as it
// was. The power lookup falls back to "HP" either way, so power_unit is rewritten on each call
// that has a context.
void race_units_read(RaceContext *c, MenuHost *host, int only_set)
{
    const char *velocity = menu_get_option_string(host, "unit_velocity", only_set ? NULL : "MPH");
    const char *power = menu_get_option_string(host, "unit_power", "HP");
    if (!c)
        return;
    // Only an exact "KMPH" selects km/h; other strings count as mph.
    if (velocity)
        c->speed_mph = strcmp(velocity, "KMPH") != 0;
    // The position in this table is the stored power_unit, so its order must stay. An unknown name
    // keeps 1, "HP"; both "KW" and "kW" give 4.
    static const char *const units[] = {"PS", "HP", "BHP", "CH", "KW", "CV", "PF"};
    c->power_unit = 1;
    for (int32_t i = 0; i < 7; i++)
        if (strcmp(power, units[i]) == 0 || (i == 4 && strcmp(power, "kW") == 0))
            c->power_unit = i;
}

void race_read_units(RaceContext *c, MenuHost *host) { race_units_read(c, host, 0); }

int race_speed_in_mph(const RaceContext *c) { return c ? c->speed_mph : 1; }

int32_t race_power_unit(const RaceContext *c) { return c ? c->power_unit : 1; }

int32_t race_player_lap_time(const RaceContext *c)
{
    RaceCarStatus st;
    // A best lap of 0 means none is set.
    if (!c || !race_session_car_status(c->session, 0, &st) || st.best_lap == 0)
        return RACE_NO_TIME;
    return st.best_lap;
}

int race_has_replay_commands(const RaceContext *c)
{
    if (!c || c->commands.count == 0)
        return 0;
    // A split battle needs commands from both players.
    return !c->split_battle || c->commands_2p.count > 0;
}

int32_t race_car_id(const RaceContext *c, int32_t index)
{
    return c && index >= 0 && index < RACE_OFFICIAL_MAX ? c->car_ids[index] : 0;
}

int race_is_demonstration(const RaceContext *c) { return c ? c->demonstration : 0; }
