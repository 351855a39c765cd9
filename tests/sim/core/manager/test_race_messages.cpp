/*
 * The race manager's message table and the hooks it installs into the car
 * simulation and the AI.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "sim/ai/course/ai_hooks.h"
#include "sim/ai/course/course_layout.h"
#include "sim/car/car.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "tests/sim/car/car_test.h"
#include "tools/fixture/fixture_guest_world.h"
#include "tools/fixture/fixture_rnw4.h"

namespace {

const uint32_t kCell = 0x1D00000u;

/* Installs the manager's hooks for one test and takes them out after it. */
struct Installed {
    Installed() { sim_race_install_hooks(); }
    ~Installed()
    {
        sim_car_set_hooks(nullptr);
        sim_ai_set_hooks(nullptr);
    }
};

/* A course whose surface has two grid slots and one layout variant with a
 * slot of its own. */
void load_grid_course(GuestWorld &w)
{
    FixtureRnw4 r;
    r.header_value = 1000.0f;
    fixture_rnw4_add_square(r, -100, -100, 100, 100, 0);
    r.points = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    FixtureVariant v;
    v.grid = {{9, 10, 11, 12}};
    r.variants = {v};
    w.load_course(fixture_course({}, {}, r));
}

std::array<float, 4> cell_floats()
{
    std::array<float, 4> f;
    for (int k = 0; k < 4; k++)
        f[k] = guest_read_f32(kCell + 4u * k);
    return f;
}

} // namespace

TEST(RaceMessages, GridSlotFromTheEntryAndTheLayout)
{
    struct Case {
        const char *name;
        int32_t variant, slot;
        std::array<float, 4> want;
    } cases[] = {
        {"surface slot 0", -1, 0, {1, 2, 3, 4}},
        {"surface slot 1", -1, 1, {5, 6, 7, 8}},
        {"variant 0", 0, 0, {9, 10, 11, 12}},
        {"variant outside the surface's", 3, 1, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuestWorld w(2);
        load_grid_course(w);
        guest_set(w.course, COURSE_VARIANT, c.variant);
        guest_write_i32(w.entry(1) + GUEST_ENTRY_FOLLOW_INDEX, c.slot);
        guest_fill(kCell, 0xEE, 16);
        EXPECT_EQ(sim_race_handle_message(w.race, SIM_MSG_GRID_SLOT, w.car(1), (int32_t)kCell, 0, 0, 0, 0, 0, 0,
                                          nullptr),
                  c.slot);
        EXPECT_EQ(cell_floats(), c.want);
    }
}

TEST(RaceMessages, GridSlotWithoutACourseIsTheOrigin)
{
    GuestWorld w(1);
    guest_set(w.race, RACE_COURSE, 0);
    guest_write_i32(w.entry(0) + GUEST_ENTRY_FOLLOW_INDEX, 3);
    guest_fill(kCell, 0xEE, 16);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sim_race_message(w.race, SIM_MSG_GRID_SLOT, w.car(0), (int32_t)kCell, 0, 0, 0, 0, nullptr), 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sim: no grid table; car 0 placed at the course origin"),
              std::string::npos);
    EXPECT_EQ(cell_floats(), (std::array<float, 4>{0, 0, 0, 0}));
}

/* Answers and cells of the messages without a course query, in both
 * builds; *out stays as it was wherever a message writes no result. */
TEST(RaceMessages, TableAnswers)
{
    decltype(&sim_race_message) builds[] = {sim_race_message, sim_race_message_nf};
    for (auto message : builds) {
        GuestWorld w(1);
        guest_write_i32(w.context + GUEST_CONTEXT_LAPS, 3);
        struct Case {
            int32_t id;
            uint32_t car;
            int32_t answer;
        } cases[] = {
            {SIM_MSG_REFUSE, w.car(0), 0},  {SIM_MSG_MUSIC_MODE, 0, 0},    {SIM_MSG_DRIVER_SIGNAL, w.car(0), 0},
            {SIM_MSG_LAPS, 0, 3},           {SIM_MSG_SPLITS, 0, 0},        {SIM_MSG_PIT_BOX, w.race, 0},
            {SIM_MSG_PIT_COUNTS, 0, 0},     {SIM_MSG_COLLISION_EVENT, 0, 0}, {SIM_MSG_TUNING_COPY, 0, 0},
            {SIM_MSG_COURSE_DISTANCE, 0, 0}, {7, w.car(0), 0},             {-1, 0, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.id);
            float out = 123.5f;
            EXPECT_EQ(message(w.race, c.id, c.car, 1, 2, 3, 4, 5, &out), c.answer);
            EXPECT_EQ(out, 123.5f);
            EXPECT_EQ(message(0, c.id, c.car, 1, 2, 3, 4, 5, nullptr), 0);
        }

        /* 240: a grid start */
        for (uint32_t k = 0; k < 3; k++)
            guest_write_u32(kCell + 4 * k, 0xFFFFFFFFu);
        EXPECT_EQ(message(w.race, SIM_MSG_START_KIND, w.car(0), (int32_t)kCell, (int32_t)kCell + 4,
                          (int32_t)kCell + 8, 0, 0, nullptr),
                  1);
        for (uint32_t k = 0; k < 3; k++)
            EXPECT_EQ(guest_read_u32(kCell + 4 * k), 0u);

        /* 248: four corners, the entry of the last one less five; with no
         * corner on the lines the entry is the search's start */
        const std::pair<uint8_t, int32_t> kinds[] = {{0, -405}, {1, -405}, {2, -305}, {3, -305}};
        for (auto [kind, entry] : kinds) {
            guest_set(w.race, RACE_KIND, kind);
            guest_write_i32(kCell, -9);
            guest_write_i32(kCell + 4, -9);
            EXPECT_EQ(message(w.race, SIM_MSG_CORNER_ENTRY, 0, (int32_t)kCell, (int32_t)kCell + 4, 0, 0, 0, nullptr),
                      1);
            EXPECT_EQ(guest_read_i32(kCell), 4);
            EXPECT_EQ(guest_read_i32(kCell + 4), entry) << (int)kind;
        }
    }
}

/* The course-distance message writes its float answer and the car's hint
 * word, from the position in course order (x, height, -v). */
TEST(RaceMessages, CourseDistanceOfTheCar)
{
    HostRoundToZero rz;
    GuestWorld w(1);
    FixtureRnw4 r;
    r.header_value = 300.0f;
    fixture_rnw4_add_square(r, 0, 0, 64, 32, 1);
    for (int i = 0; i < 5; i++) {
        FixtureSection s;
        float x = 16.0f * (float)i;
        s.points = {{{x, 1, 0}, {x, 1, 16}, {x, 1, 32}}};
        s.distance = 10.0f * (float)i;
        r.sections.push_back(s);
    }
    w.load_course(fixture_course({}, {}, r));
    uint32_t car = w.car(0);
    guest_set(car, CAR_POSITION, 0, 24.0f);     /* x */
    guest_set(car, CAR_POSITION, 1, -8.0f); /* v: course z 8 */
    guest_set(car, CAR_POSITION, 2, 1.0f);  /* height */
    guest_set(car, CAR_DISTANCE_HINT, 0xFFFFFFFFu);
    float exact = -1.0f, native = -1.0f;
    EXPECT_EQ(sim_race_message(w.race, SIM_MSG_COURSE_DISTANCE, car, 0, 0, 0, 0, 0, &exact), 1);
    EXPECT_NE(guest_get(car, CAR_DISTANCE_HINT), 0xFFFFFFFFu);
    EXPECT_EQ(sim_race_message_nf(w.race, SIM_MSG_COURSE_DISTANCE, car, 0, 0, 0, 0, 0, &native), 1);
    EXPECT_NEAR(exact, 15.0f, 1e-4f);
    EXPECT_NEAR(native, 15.0f, 1e-4f);
}

TEST(RaceManagerHooks, CarAndAiCallsReachTheManager)
{
    GuestWorld w(1);
    guest_write_i32(w.context + GUEST_CONTEXT_LAPS, 5);
    {
        Installed hooks;
        float out = 0;
        EXPECT_EQ(sim_car_hook_race_message(w.race, SIM_MSG_LAPS, 0, 0, 0, 0, 0, 0, &out), 5);
        EXPECT_EQ(sim_car_hook_race_message_nf(w.race, SIM_MSG_LAPS, 0, 0, 0, 0, 0, 0, &out), 5);
        EXPECT_EQ(sim_ai_hook_race_message(w.race, SIM_MSG_LAPS, 0, 0, 0, 0, 0, 0, nullptr), 5);
        EXPECT_EQ(sim_ai_hook_race_message_nf(w.race, SIM_MSG_LAPS, 0, 0, 0, 0, 0, 0, nullptr), 5);
        guest_write_u32(kCell, 7);
        EXPECT_EQ(sim_ai_hook_dispatch_message(w.race, SIM_MSG_START_KIND, 0, (int32_t)kCell, (int32_t)kCell,
                                               (int32_t)kCell, 0, 0, 0, 0, nullptr),
                  1);
        EXPECT_EQ(guest_read_u32(kCell), 0u);
        EXPECT_EQ(sim_ai_hook_dispatch_message_nf(w.race, SIM_MSG_LAPS, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 5);
        uint32_t car = w.car(0);
        guest_set(car, CAR_FINISHED, 1);
        guest_set(car, CAR_LAPS, 6);
        guest_set(car, CAR_FINISH_LATCH, 1);
        EXPECT_EQ(sim_ai_hook_car_finished(car), 2);
        /* no pit-lane line: the field's answer is 0.0, where the null hook
         * would give the same; the rev limit is the driver library's */
        EXPECT_EQ(sim_car_hook_course_line_point_field(w.line_holder(), 0, 0), 0.0f);
    }
    EXPECT_EQ(sim_car_hook_race_message(w.race, SIM_MSG_LAPS, 0, 0, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(sim_ai_hook_car_finished(w.car(0)), 0);
}

TEST(RaceProgress, CarFinished)
{
    struct Case {
        uint8_t finished;
        int16_t laps_begun;
        uint8_t latch;
        int32_t laps;
        int32_t answer;
    } cases[] = {
        {0, 4, 1, 3, 0}, /* running */
        {1, 4, 1, 3, 2}, /* just over the line after the last lap */
        {1, 4, 0, 3, 1}, /* past half a lap since */
        {1, 5, 1, 3, 1}, /* another lap begun */
    };
    GuestWorld w(1);
    uint32_t car = w.car(0);
    for (const Case &c : cases) {
        guest_set(car, CAR_FINISHED, c.finished);
        guest_set(car, CAR_LAPS, c.laps_begun);
        guest_set(car, CAR_FINISH_LATCH, c.latch);
        guest_write_i32(w.context + GUEST_CONTEXT_LAPS, c.laps);
        EXPECT_EQ(sim_race_car_finished(car), c.answer) << (int)c.finished << " " << c.laps_begun;
    }
    EXPECT_EQ(sim_race_car_finished(0), 0);
}
