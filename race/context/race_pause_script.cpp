/*
 * race_pause_script.cpp: the scripted pause of automated runs
 * (KIVO_RACE_PAUSE "T,k1,k2,..."): T seconds of race frames into the run
 * the pause menu opens, and the i-th key code reaches it at T + i x 0.5 s,
 * one at a time and only while the menu is open. The clock counts the
 * whole run, so a race after the first is not paused again.
 */
#include "race/context/race_context_local.h"

#include <stdlib.h>

namespace {

double g_pause_clock;
/* 0 before the pause; then the number of the next key to send */
int32_t g_pause_next;

} // namespace

void race_step_scripted_pause(RaceContext *c, double dt)
{
    const char *script = getenv("KIVO_RACE_PAUSE");
    if (!script || !*script)
        return;
    char *end = NULL;
    double at = strtod(script, &end);
    if (end == script)
        return;
    g_pause_clock += dt;
    if (g_pause_next == 0) {
        if (g_pause_clock < at)
            return;
        race_toggle_pause(c);
        g_pause_next = 1;
    }
    const RacePresentHooks *h = race_present_hooks();
    const char *p = end;
    for (int32_t i = 1; *p == ','; i++) {
        long key = strtol(p + 1, &end, 10);
        p = end;
        if (i != g_pause_next || !c->pause_screen || g_pause_clock < at + i * 0.5)
            continue;
        if (h->raceui_pause_key)
            h->raceui_pause_key(h->user, (PauseScreen *)c->pause_screen, (int)key);
        g_pause_next++;
    }
}
