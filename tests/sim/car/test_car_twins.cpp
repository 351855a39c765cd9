/*
 * Every twin of the car simulation links in both forms.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

// Takes the address of each listed function and of its _nf partner, which forces the linker to
// find a definition for both. Most of the test's work is therefore done before it runs: an
// undeclared name stops the compiler and an undefined one stops the linker. The loop then checks
// the addresses themselves. The list is kept by hand, so a function gets this check only once it
// has its own line here.
TEST(CarTwins, EveryTwinLinksInBothForms)
{
// One name yields the whole row: TWIN(sim_car_step) becomes {"sim_car_step", &sim_car_step,
// &sim_car_step_nf}. The suffix is pasted on, so both forms must follow this naming, and neither
// may be overloaded, because the cast to void * could not choose between overloads.
#define TWIN(name) {#name, (void *)&name, (void *)&name##_nf}
    const struct {
        const char *name;
        // The signatures differ from row to row, so the addresses are held as plain void * and are
        // compared, never called.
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
        TWIN(sim_car_prepare_params),
        TWIN(sim_car_build_params),
        TWIN(sim_car_build_spec),
        TWIN(sim_car_build_gearbox),
        TWIN(sim_car_resolve_drive_kind),
        TWIN(sim_car_compute_gear_ratios),
        TWIN(sim_tyre_compute_size),
        TWIN(sim_drive_build_assist_block),
        TWIN(sim_gearbox_variable_ratio),
        TWIN(sim_susp_build_axle),
        TWIN(sim_susp_fit_damper),
        TWIN(sim_susp_init_travel),
        TWIN(sim_car_build_speed_table),
        TWIN(sim_engine_build_curve),
        TWIN(sim_engine_build_boost),
        TWIN(sim_engine_scan_curve),
        TWIN(sim_engine_peak_power),
        TWIN(sim_car_compute_performance),
        TWIN(sim_car_search_top_speed),
        TWIN(sim_car_compute_rating),
        TWIN(sim_engine_ensure_condition_table),
        TWIN(sim_engine_condition_factor),
        TWIN(sim_engine_torque_at),
        TWIN(sim_engine_drag_torque),
        TWIN(sim_engine_boost_stage),
        TWIN(sim_engine_boost_factor),
        TWIN(sim_engine_boost_capped),
        TWIN(sim_engine_limit_power),
        TWIN(sim_tyre_fold_angle),
        TWIN(sim_tyre_condition_grip),
        TWIN(sim_tyre_update_grip),
        TWIN(sim_tyre_build_records),
        TWIN(sim_tyre_build_slip_tables),
        TWIN(sim_tyre_build_angle_tables),
        TWIN(sim_tyre_find_peak_angle),
        TWIN(sim_tyre_build_grip),
        TWIN(sim_tyre_scale_by_load),
        TWIN(sim_car_hook_apply_driver_input),
        TWIN(sim_car_hook_engine_gear_for_speed),
        TWIN(sim_car_hook_race_message),
        TWIN(sim_car_step),
        TWIN(sim_susp_ground_stage),
        TWIN(sim_susp_force_stage),
        TWIN(sim_body_attitude_stage),
        TWIN(sim_body_ground_correct),
        TWIN(sim_car_update_vibration),
        TWIN(sim_wheel_update_surface_effects),
        TWIN(sim_car_update_sound_levels),
        TWIN(sim_body_follow_heading_pitch),
        TWIN(sim_car_wheel_offset_z),
        TWIN(sim_car_wheel_offset_xy),
        TWIN(sim_body_update_ground_frame),
        TWIN(sim_car_update_motion_state),
        TWIN(sim_car_refresh_outputs),
        TWIN(sim_wheel_emit_effects),
        TWIN(sim_body_sway_pitch),
        TWIN(sim_body_sway_roll),
        TWIN(sim_car_update_driver_reaction),
        TWIN(sim_car_stage_loads),
        TWIN(sim_car_update_standstill_counter),
        TWIN(sim_car_update_steering),
        TWIN(sim_wheel_update_slip),
        TWIN(sim_car_update_driver_aids),
        TWIN(sim_car_stage_drive),
        TWIN(sim_wheel_update_brake_heat),
        TWIN(sim_body_update_aero_device),
        TWIN(sim_car_wheel_contact_stage),
        TWIN(sim_wheel_read_contacts),
        TWIN(sim_tyre_update_heat_wear),
        TWIN(sim_wheel_update_shake),
    };
#undef TWIN
    for (const auto &t : twins) {
        EXPECT_NE(t.exact, nullptr) << t.name;
        EXPECT_NE(t.native_float, nullptr) << t.name;
        // Two names can link and still lead to one body, for instance when one is an alias of the
        // other; only different addresses show that there are two functions.
        EXPECT_NE(t.exact, t.native_float) << t.name;
    }
}
