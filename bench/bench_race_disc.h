/*
 * bench_race_disc.h: the race session's test disc (six cars of the test
 * car on the oval) written once for a race benchmark, with the race
 * manager's hooks for its whole run.
 */
#ifndef KIVO_BENCH_RACE_DISC_H
#define KIVO_BENCH_RACE_DISC_H

#include <string>

#include "tests/race/lifted/race_session_test.h"

struct BenchRaceDisc {
    RaceHooks hooks;
    RaceDisc disc;
    std::string path = disc.write();
};

static inline BenchRaceDisc &bench()
{
    static BenchRaceDisc *b = new BenchRaceDisc;
    return *b;
}

#endif
