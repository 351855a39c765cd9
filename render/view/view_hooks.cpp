/*
 * view_hooks.cpp: the models subsystem's and the race presentation's
 * services as the view reaches them. Both lie above the view; until they
 * register, the view builds no cars or figures and sees no pit stop.
 */
#include "render/view/view_local.h"

namespace {

ViewModelHooks model_hooks;
ViewPresentHooks present_hooks;

} // namespace

void view_set_model_hooks(const ViewModelHooks *hooks)
{
    model_hooks = hooks ? *hooks : ViewModelHooks{};
}

void view_set_present_hooks(const ViewPresentHooks *hooks)
{
    present_hooks = hooks ? *hooks : ViewPresentHooks{};
}

const ViewModelHooks *view_model_hooks(void)
{
    return &model_hooks;
}

const ViewPresentHooks *view_present_hooks(void)
{
    return &present_hooks;
}

float view_clamp_wheel_height(float y, float limit, float radius)
{
    if (!model_hooks.model_clamp_wheel_height)
        return y;
    return model_hooks.model_clamp_wheel_height(model_hooks.user, y, limit, radius);
}
