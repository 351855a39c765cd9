/*
 * ai_hooks.cpp: the AI's seam to the race manager above it, and the null
 * answers that hold until the manager registers.
 */
#include "sim/ai/course/ai_hooks.h"

// One process-wide copy of the hook table: the setter replaces it whole, and each forwarder reads
// it on every call and passes the stored user pointer first. Static storage starts it zeroed, so
// calls before any registration find null members. Nothing here locks it, so registration must not
// overlap a forwarder call on another thread.
static SimAiHooks sim_ai_hooks_state;

void sim_ai_set_hooks(const SimAiHooks *hooks)
{
    // The struct itself may go away after this copy, but what user points to must stay valid while
    // registered. Members null in the new table do not keep earlier hooks.
    if (hooks)
        sim_ai_hooks_state = *hooks;
    else
        sim_ai_hooks_state = SimAiHooks{};
}

int32_t sim_ai_hook_race_message(uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                                 int32_t i3, int32_t i4, float *out)
{
    if (sim_ai_hooks_state.race_message)
        return sim_ai_hooks_state.race_message(sim_ai_hooks_state.user, race, id, car, i0, i1, i2, i3, i4, out);
    return 0;
}

int32_t sim_ai_hook_race_message_nf(uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                                    int32_t i3, int32_t i4, float *out)
{
    // No fallback to the exact twin: a table with only race_message set answers 0 here.
    if (sim_ai_hooks_state.race_message_nf)
        return sim_ai_hooks_state.race_message_nf(sim_ai_hooks_state.user, race, id, car, i0, i1, i2, i3, i4, out);
    return 0;
}

int32_t sim_ai_hook_dispatch_message(uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                                     int32_t i3, int32_t i4, int32_t i5, int32_t i6, uint32_t *result)
{
    if (sim_ai_hooks_state.dispatch_message)
        return sim_ai_hooks_state.dispatch_message(sim_ai_hooks_state.user, race, id, car, i0, i1, i2, i3, i4, i5,
                                                   i6, result);
    // *result keeps its earlier value, so callers that read it must initialise it first.
    return 0;
}

int32_t sim_ai_hook_dispatch_message_nf(uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                                        int32_t i3, int32_t i4, int32_t i5, int32_t i6, uint32_t *result)
{
    if (sim_ai_hooks_state.dispatch_message_nf)
        return sim_ai_hooks_state.dispatch_message_nf(sim_ai_hooks_state.user, race, id, car, i0, i1, i2, i3, i4,
                                                      i5, i6, result);
    return 0;
}

int32_t sim_ai_hook_car_finished(uint32_t car)
{
    if (sim_ai_hooks_state.car_finished)
        return sim_ai_hooks_state.car_finished(sim_ai_hooks_state.user, car);
    return 0;
}
