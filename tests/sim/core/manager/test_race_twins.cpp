/*
 * Every twin of the race manager links in both forms.
 */
#include <gtest/gtest.h>

#include "sim/core/manager/race_manager.h"
#include "sim/core/race_core.h"

TEST(RaceTwins, EveryTwinLinksInBothForms)
{
// TWIN(sim_race_step) expands to the text "sim_race_step", the function's address and that of
// sim_race_step_nf. A twin lacking either form therefore stops the build before the test can run.
#define TWIN(name) {#name, (void *)&name, (void *)&name##_nf}
    const struct {
        const char *name;
        void *exact, *native_float;
    } twins[] = {
        TWIN(guest_matrix_from_euler),   TWIN(sim_race_init),        TWIN(sim_race_start_setup),
        TWIN(sim_race_start_common),     TWIN(sim_car_init),         TWIN(sim_car_place),
        TWIN(sim_race_init_extra_car),   TWIN(sim_race_step),        TWIN(sim_race_message),
        TWIN(sim_race_dispatch_message), TWIN(sim_race_handle_message), TWIN(sim_licence_time_left),
        TWIN(sim_car_reset_wheel_condition), TWIN(sim_race_load_rule_constants), TWIN(sim_race_compare_progress),
        TWIN(sim_race_rate_field),
    };
#undef TWIN
    for (const auto &t : twins) {
        EXPECT_NE(t.exact, nullptr) << t.name;
        EXPECT_NE(t.native_float, nullptr) << t.name;
        // Two names bound to one address would pass the checks above, yet leave one form standing
        // in for both.
        EXPECT_NE(t.exact, t.native_float) << t.name;
    }
}
