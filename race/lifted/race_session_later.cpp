/*
 * race_session_later.cpp: the session's entrants, field standings,
 * elimination and custom-race failure as the race flow already calls
 * them, answering nothing until the native phantoms, the entry list and
 * the elimination core land here (they empty this file).
 */
#include "race/lifted/race_session.h"

int race_session_set_entrant(RaceSession *, int32_t, const char *, int32_t) { return 0; }

int32_t race_session_player_position(const RaceSession *) { return -1; }

/* Elimination and the custom race's failure */

void race_session_arm_elimination(RaceSession *, int32_t) {}

void race_session_set_thunder(RaceSession *, int32_t) {}

int32_t race_session_thunder(const RaceSession *) { return 0; }

uint32_t race_session_elimination_serial(const RaceSession *) { return 0; }

int race_session_player_eliminated(const RaceSession *) { return 0; }

int32_t race_session_force_fail(RaceSession *) { return 0; }

int race_session_take_fail(RaceSession *) { return 0; }

int32_t race_session_fail_running(const RaceSession *) { return 0; }

int32_t race_session_fail_lap(const RaceSession *) { return 0; }

uint32_t race_session_fail_time(const RaceSession *) { return 0; }
