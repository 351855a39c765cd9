/*
 * Every twin of the car simulation links in both forms.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

TEST(CarTwins, EveryTwinLinksInBothForms)
{
#define TWIN(name) {#name, (void *)&name, (void *)&name##_nf}
    const struct {
        const char *name;
        void *exact, *native_float;
    } twins[] = {
        TWIN(sim_math_sin),
        TWIN(sim_math_cos),
        TWIN(sim_math_sincos),
        TWIN(sim_math_tan),
        TWIN(sim_math_atan),
        TWIN(sim_math_atan2),
        TWIN(sim_math_wrap_angle_any),
        TWIN(sim_math_wrap_angle),
        TWIN(sim_math_angle_diff),
        TWIN(sim_math_matrix_from_angles),
        TWIN(sim_math_sqrt_abs),
    };
#undef TWIN
    for (const auto &t : twins) {
        EXPECT_NE(t.exact, nullptr) << t.name;
        EXPECT_NE(t.native_float, nullptr) << t.name;
        EXPECT_NE(t.exact, t.native_float) << t.name;
    }
}
