/*
 * race_career.cpp: the career's races started from the menus: a career
 * event, a championship (begun, continued from the career's stored
 * context, or its next round) and a licence test or mission, each built
 * from the game's database as a prepared block and started through
 * race_start_prepared. A championship's first round is kept for the
 * rounds after it (their cars, paints and random state).
 */
#include "race/context/race_context_local.h"

#include <string.h>

#include "race/lifted/race_career.h"

namespace {

/* One preparation at a time, on the main thread; the context copies
 * what it keeps. */
RaceBlock g_block;
RaceBlock g_first_round;

const char *race_prefixes(void)
{
    const CoreRaceTables *tables = core_race_tables();
    return tables ? (const char *)tables->bytes + CORE_RACE_PREFIX_1 : NULL;
}

void keep_first_round(void)
{
    g_first_round = g_block;
    g_first_round.request.race_row = g_first_round.race_row;
    g_first_round.request.owned_car[0] = &g_first_round.tail.car;
}

} // namespace

int race_start_event(RaceContext *c, const FullCarRecord *car, const uint8_t *stored, const char *code,
                     int32_t championship, uint32_t *rng_state, int32_t *round, int32_t *round_count, char *msg,
                     size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c)
        return 0;
    if (!car) {
        race_message(msg, size, "cannot prepare career event %s: owned setup", code ? code : "(missing)");
        return 0;
    }
    int32_t first = 0, rounds = 0;
    char round_code[32];
    int ok;
    if (!championship) {
        ok = race_prepare_event_block(&g_block, c->disc_path, race_prefixes(), code, car, 0, rng_state, msg, size);
    } else if (stored && stored[32]) {
        ok = race_restore_championship_block(&g_block, c->disc_path, race_prefixes(), stored, car, rng_state, msg,
                                             size);
        first = stored[33];
        if (ok)
            race_next_round_code((const char *)stored, first, round_code, &rounds);
    } else if (!race_next_round_code(code, 0, round_code, &rounds)) {
        race_message(msg, size, "cannot prepare career event %s: race lookup", code ? code : "(missing)");
        ok = 0;
    } else {
        ok = race_prepare_event_block(&g_block, c->disc_path, race_prefixes(), round_code, car, 1, rng_state, msg,
                                      size);
    }
    if (ok && championship)
        keep_first_round();
    if (!ok || !race_start_prepared(c, &g_block.request, msg, size))
        return 0;
    if (round)
        *round = first;
    if (round_count)
        *round_count = rounds;
    return 1;
}

int race_start_next_round(RaceContext *c, const char *code, int32_t round, int32_t *round_count, char *msg,
                          size_t size)
{
    if (msg && size)
        msg[0] = 0;
    char round_code[32];
    int32_t rounds = 0;
    if (!c || !g_first_round.request.race_row || !race_next_round_code(code, round, round_code, &rounds)) {
        race_message(msg, size, "Cannot load championship round %s", code ? code : "");
        return 0;
    }
    if (!race_load_championship_round(&g_block, c->disc_path, race_prefixes(), round_code, &g_first_round.request,
                                      msg, size) ||
        !race_start_prepared(c, &g_block.request, msg, size))
        return 0;
    if (round_count)
        *round_count = rounds;
    return 1;
}

/* The round's cars are the first round's, kept by race_start_event. */
static int championship_running(const RaceContext *c)
{
    return c && c->session && c->prepared && c->prepared_request.championship && g_first_round.request.race_row;
}

int race_championship_field(const RaceContext *c, int32_t points[RACE_OFFICIAL_MAX])
{
    if (!points || !championship_running(c))
        return 0;
    memset(points, 0, sizeof(int32_t) * RACE_OFFICIAL_MAX);
    return 1;
}

int race_championship_standings(const RaceContext *c, const int32_t points[RACE_OFFICIAL_MAX],
                                int32_t standings[RACE_OFFICIAL_MAX])
{
    if (!points || !standings || !championship_running(c))
        return 0;
    QuickRaceInfo info;
    memset(&info, 0, sizeof info);
    if (!race_order_by_place(c, &info, points))
        return 0;
    memcpy(standings, info.alternative_power, sizeof(int32_t) * RACE_OFFICIAL_MAX);
    return 1;
}

int race_start_examination(RaceContext *c, const char *label, int32_t mission, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c)
        return 0;
    return race_prepare_examination_block(&g_block, c->disc_path, race_prefixes(), label, mission, msg, size) &&
           race_start_prepared(c, &g_block.request, msg, size);
}

const char *race_course_label(const RaceContext *c) { return c ? c->course_code : ""; }

const char *race_car_label(const RaceContext *c) { return c ? c->car_code : ""; }
