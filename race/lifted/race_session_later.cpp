/*
 * race_session_later.cpp: the session's entrants and field standings as
 * the race flow already calls them, answering nothing until the native
 * phantoms and the entry list land here (they empty this file).
 */
#include "race/lifted/race_session.h"

int race_session_set_entrant(RaceSession *, int32_t, const char *, int32_t) { return 0; }

int32_t race_session_player_position(const RaceSession *) { return -1; }
