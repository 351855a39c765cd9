/*
 * driver_test.h: what the driver library's tests share: both builds of
 * every twin side by side, and a world with a flat course whose driving
 * lines the test writes as the course queries leave them prepared.
 */
#ifndef KIVO_TESTS_SIM_AI_DRIVER_TEST_H
#define KIVO_TESTS_SIM_AI_DRIVER_TEST_H

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "sim/ai/driver/driver.h"
#include "sim/ai/driver/driver_layout.h"
#include "sim/ai/course/course.h"
#include "sim/core/guest_fpu.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_rnw4.h"

struct DriverBuild {
    const char *name;
    decltype(&sim_ai_sample_line) sample_line;
    decltype(&sim_ai_pit_line_position) pit_line_position;
    decltype(&sim_ai_line_heading_at) line_heading_at;
    decltype(&sim_ai_line_heading) line_heading;
    decltype(&sim_ai_locate_segment) locate_segment;
    decltype(&sim_ai_enter_segment) enter_segment;
    decltype(&sim_ai_resume_line) resume_line;
    decltype(&sim_ai_nearest_start_line) nearest_start_line;
    decltype(&sim_ai_start_position_on_line) start_position_on_line;
    decltype(&sim_ai_last_corner_entry) last_corner_entry;
    decltype(&sim_ai_line_point_at) line_point_at;
    decltype(&sim_course_sample_line) sample_lap;
    decltype(&sim_ai_apply_driver_skill) apply_driver_skill;
    decltype(&sim_ai_compute_skill_factors) compute_skill_factors;
    decltype(&sim_ai_skill_level_value) skill_level_value;
    decltype(&sim_ai_apply_class_tuning) apply_class_tuning;
    decltype(&sim_ai_init_settings) init_settings;
    decltype(&sim_ai_init_car_params) init_car_params;
    decltype(&sim_ai_init_driver) init_driver;
    decltype(&sim_ai_select_line) select_line;
    decltype(&sim_ai_set_mode) set_mode;
    decltype(&sim_ai_set_mode_for_event) set_mode_for_event;
    decltype(&sim_ai_pair_geometry) pair_geometry;
    decltype(&sim_ai_note_neighbour) note_neighbour;
    decltype(&sim_ai_pair_sector_code) pair_sector_code;
    decltype(&sim_ai_gap_ahead) gap_ahead;
    decltype(&sim_ai_note_car_ahead) note_car_ahead;
    decltype(&sim_ai_wake_share) wake_share;
    decltype(&sim_ai_corner_speed) corner_speed;
    decltype(&sim_ai_drive_to_speed) drive_to_speed;
    decltype(&sim_ai_throttle_for_speed) throttle_for_speed;
    decltype(&sim_ai_reset_outputs) reset_outputs;
    decltype(&sim_ai_steer_toward) steer_toward;
    decltype(&sim_ai_stop_car) stop_car;
    decltype(&sim_ai_consider_line_change) consider_line_change;
};

#define DRIVER_BUILD(suffix, label)                                                                             \
    DriverBuild                                                                                                 \
    {                                                                                                           \
        label, sim_ai_sample_line##suffix, sim_ai_pit_line_position##suffix, sim_ai_line_heading_at##suffix,   \
            sim_ai_line_heading##suffix, sim_ai_locate_segment##suffix, sim_ai_enter_segment##suffix,          \
            sim_ai_resume_line##suffix, sim_ai_nearest_start_line##suffix,                                      \
            sim_ai_start_position_on_line##suffix, sim_ai_last_corner_entry##suffix,                            \
            sim_ai_line_point_at##suffix, sim_course_sample_line##suffix, sim_ai_apply_driver_skill##suffix,    \
            sim_ai_compute_skill_factors##suffix, sim_ai_skill_level_value##suffix,                             \
            sim_ai_apply_class_tuning##suffix, sim_ai_init_settings##suffix, sim_ai_init_car_params##suffix,    \
            sim_ai_init_driver##suffix, sim_ai_select_line##suffix, sim_ai_set_mode##suffix,                    \
            sim_ai_set_mode_for_event##suffix, sim_ai_pair_geometry##suffix, sim_ai_note_neighbour##suffix,     \
            sim_ai_pair_sector_code##suffix, sim_ai_gap_ahead##suffix, sim_ai_note_car_ahead##suffix,           \
            sim_ai_wake_share##suffix, sim_ai_corner_speed##suffix, sim_ai_drive_to_speed##suffix,              \
            sim_ai_throttle_for_speed##suffix, sim_ai_reset_outputs##suffix, sim_ai_steer_toward##suffix,       \
            sim_ai_stop_car##suffix, sim_ai_consider_line_change##suffix                                        \
    }

inline const DriverBuild kDriverBuilds[2] = {DRIVER_BUILD(, "exact"), DRIVER_BUILD(_nf, "native-float")};

/* One operation as a build works it: the console unit, or the host unit
 * (under the round toward zero the test sets). */
inline float driver_build_add(bool nf, float a, float b)
{
    return nf ? a + b
              : std::bit_cast<float>((uint32_t)guest_fadd(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}
inline float driver_build_sub(bool nf, float a, float b)
{
    return nf ? a - b
              : std::bit_cast<float>((uint32_t)guest_fsub(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}
inline float driver_build_mul(bool nf, float a, float b)
{
    return nf ? a * b
              : std::bit_cast<float>((uint32_t)guest_fmul(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)));
}

/* A point of a prepared line. */
struct LinePt {
    float x = 0, v = 0, height = 0;
    float distance = 0;
    uint8_t turn = 0;
    float radius = 0;
    float heading = 0;
    int8_t speed_offset = 0;
    int8_t byte1 = 0;
    int16_t value = 0;
};

#define DRIVER_WORLD_LINES 0x1A00000u   /* the line block: tag, set, lines */
#define DRIVER_WORLD_SET 0x1A00100u
#define DRIVER_WORLD_LINE_AT 0x1A01000u /* line of kind k at + 0x8000 * k */

/* A world with a flat course (ground at height 0 over x, v in -1000 ...
 * 1000) of lap length `length`, the race's line holder linked to it and
 * to a line set, and car i's computer-driver record linked to its race,
 * car and holder. */
struct DriverWorld {
    GuestWorld world;
    uint32_t holder;

    explicit DriverWorld(float length, int cars = 1, bool adln = true) : world(cars)
    {
        FixtureRnw4 r;
        r.header_value = length;
        fixture_rnw4_add_quad(r, {-1000, 0, -1000}, {1000, 0, -1000}, {1000, 0, 1000}, {-1000, 0, 1000});
        r.depth = 0;
        world.load_course(fixture_course({}, {}, r));
        guest_write_u32(DRIVER_WORLD_LINES, adln ? ADLN_TAG_WORD : 0u);
        guest_set(world.course, COURSE_LINE_BLOCK, DRIVER_WORLD_LINES);
        holder = world.line_holder();
        guest_set(holder, HOLDER_COURSE, world.course);
        guest_set(holder, HOLDER_SET, DRIVER_WORLD_SET);
        stride = adln ? LINE_ADLN_POINT_SIZE : LINE_OLD_POINT_SIZE;
        points_at = adln ? LINE_ADLN_POINTS_AT : LINE_OLD_POINTS_AT;
        for (int i = 0; i < cars; i++) {
            uint32_t d = driver(i);
            guest_set(d, DRIVER_RACE, world.race);
            guest_set(d, DRIVER_CAR, world.car(i));
            guest_set(d, DRIVER_HOLDER, holder);
            guest_set(world.race, RACE_DRIVER_PARAMS_ADDR, (uint32_t)i, params(i));
        }
        guest_set(world.race, RACE_CAR_COUNT, cars);
    }

    uint32_t driver(int i) const { return guest_car_ai_driver(world.car(i)); }
    uint32_t car(int i) const { return world.car(i); }
    uint32_t params(int i) const { return world.race + RACE_DRIVER_PARAMS_AT + 212u * (uint32_t)i; }
    static uint32_t line_at(int kind) { return DRIVER_WORLD_LINE_AT + 0x8000u * (uint32_t)kind; }
    uint32_t point(int kind, int i) const { return line_at(kind) + points_at + stride * (uint32_t)i; }

    /* The line of `kind` in the set with these points (count: a stored
     * count other than the points'). */
    void add_line(int kind, const std::vector<LinePt> &pts, std::optional<int32_t> count = {})
    {
        uint32_t line = line_at(kind);
        guest_write_u32(DRIVER_WORLD_SET + 4u * (uint32_t)kind, line);
        guest_write_i32(line, count ? *count : (int32_t)pts.size());
        for (size_t i = 0; i < pts.size(); i++) {
            uint32_t p = point(kind, (int)i);
            const LinePt &q = pts[i];
            guest_set(p, POINT_TURN, q.turn);
            guest_set(p, POINT_SPEED_OFFSET, q.speed_offset);
            guest_set(p, POINT_BYTE_1, q.byte1);
            guest_set(p, POINT_X, q.x);
            guest_set(p, POINT_V, q.v);
            guest_set(p, POINT_HEIGHT, q.height);
            guest_set(p, POINT_VALUE, q.value);
            guest_set(p, POINT_DISTANCE, q.distance);
            guest_set(p, POINT_RADIUS, q.radius);
            guest_set(p, POINT_HEADING, q.heading);
        }
    }
    void remove_line(int kind) { guest_write_u32(DRIVER_WORLD_SET + 4u * (uint32_t)kind, 0); }

    /* Layout row 0 as four wheels: 0 and 1 on axle 0 at the steered end
     * (1), 2 and 3 on axle 1 at the other (-1), sides 0, 1, 0, 1. */
    void four_wheel_layout()
    {
        world.set_wheel_layout(0, 4);
        uint32_t layout = guest_layout_row(0);
        for (uint32_t w = 0; w < 4; w++) {
            guest_write_u8(layout + LAYOUT_WHEEL_AXLE.offset + w, w < 2 ? 0 : 1);
            guest_write_i8(layout + LAYOUT_WHEEL_END.offset + w, w < 2 ? 1 : -1);
            guest_write_u8(layout + LAYOUT_WHEEL_SIDE.offset + w, (uint8_t)(w % 2));
        }
    }

    /* Row `row` of the game's line alternatives (up to six kinds; -1
     * fills the rest). */
    static void set_alternatives(int row, const std::vector<int8_t> &kinds)
    {
        for (uint32_t i = 0; i < 6; i++)
            guest_write_i8(GUEST_LINE_ALTERNATIVES + 6u * (uint32_t)row + i, i < kinds.size() ? kinds[i] : -1);
    }
    /* Every row k lists k alone, row 6 (the normal line) 6, 1, 2. */
    static void set_plain_alternatives()
    {
        for (int k = 0; k < 8; k++)
            set_alternatives(k, {(int8_t)k});
        set_alternatives(6, {6, 1, 2});
    }

  private:
    uint32_t stride, points_at;
};

/* A straight line along +x at v = 0: points at the given x, distance = x. */
inline std::vector<LinePt> straight_line(const std::vector<float> &xs)
{
    std::vector<LinePt> pts;
    for (float x : xs) {
        LinePt p;
        p.x = x;
        p.distance = x;
        p.heading = -1.5707963f;
        pts.push_back(p);
    }
    return pts;
}

#endif
