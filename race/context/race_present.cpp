/*
 * race_present.cpp: the race presentation's table as the race flow keeps
 * it. Until the presentation registers, every member is null and the
 * race shows its own on-car view.
 */
#include "race/context/race_context_local.h"

namespace {

RacePresentHooks present_hooks;

} // namespace

void race_set_present_hooks(const RacePresentHooks *hooks)
{
    present_hooks = hooks ? *hooks : RacePresentHooks{};
}

const RacePresentHooks *race_present_hooks(void)
{
    return &present_hooks;
}
