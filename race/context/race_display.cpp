/*
 * race_display.cpp: the race display as the race flow calls it, through
 * the race presentation's table; without it nothing is drawn.
 */
#include "race/context/race_context_local.h"

namespace {

RacePresentHooks present_hooks;

} // namespace

void race_set_present_hooks(const RacePresentHooks *hooks)
{
    present_hooks = hooks ? *hooks : RacePresentHooks{};
}
