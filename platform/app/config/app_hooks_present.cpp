/*
 * app_hooks_present.cpp: what start-up tells the race presentation.
 */
#include "platform/app/config/app_hooks.h"

// Holds a by-value copy of the presentation hooks, zeroed at start, so the widescreen call does
// nothing until they are set.
static AppPresentHooks app_present;

void app_set_present_hooks(const AppPresentHooks *hooks)
{
    app_present = hooks ? *hooks : AppPresentHooks{};
}

void app_present_set_widescreen(int flag)
{
    if (app_present.set_widescreen)
        app_present.set_widescreen(app_present.user, flag);
}
