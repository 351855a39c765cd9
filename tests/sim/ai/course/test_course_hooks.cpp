/*
 * The AI's seam to the race manager, and both forms of every twin.
 */
#include "course_test.h"

#include <gtest/gtest.h>

namespace {

// Checks that calls through the AI hooks reach a registered table with their arguments in order,
// and that unregistered hooks answer 0 and write nothing. Each callback appends its arguments to
// this recorder, which it gets back through the user pointer, behind a tag of its own for the hook
// that ran. The table is global state, so the test needs it empty at the start and empties it
// again at the end. A second test takes the address of both forms of each listed function, so a
// form that is not defined fails at link time.
struct Recorder {
    std::vector<std::vector<int64_t>> calls;
};

} // namespace

TEST(CourseHooks, NullAnswersUntilTheRaceManagerRegisters)
{
    float out = 7.5f;
    uint32_t cell = 99;
    EXPECT_EQ(sim_ai_hook_race_message(1, 48, 2, 3, 4, 5, 6, 7, &out), 0);
    EXPECT_EQ(sim_ai_hook_race_message_nf(1, 48, 2, 3, 4, 5, 6, 7, &out), 0);
    EXPECT_EQ(sim_ai_hook_dispatch_message(1, 400, 2, 3, 4, 5, 6, 7, 8, 9, &cell), 0);
    EXPECT_EQ(sim_ai_hook_dispatch_message_nf(1, 400, 2, 3, 4, 5, 6, 7, 8, 9, &cell), 0);
    EXPECT_EQ(sim_ai_hook_car_finished(0x1C00000u), 0);
    EXPECT_EQ(out, 7.5f);
    EXPECT_EQ(cell, 99u);

    Recorder rec;
    // Zeroing leaves each hook null until it is set; dispatch_message_nf stays null on purpose.
    SimAiHooks hooks = {};
    hooks.user = &rec;
    // The lambdas capture nothing, as they must to become plain function pointers.
    hooks.race_message = [](void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                            int32_t i3, int32_t i4, float *out) -> int32_t {
        static_cast<Recorder *>(user)->calls.push_back({0, race, id, car, i0, i1, i2, i3, i4});
        *out = 2.0f;
        // The return values differ from hook to hook, so a call sent to the wrong one is noticed.
        return 11;
    };
    hooks.race_message_nf = [](void *user, uint32_t race, int32_t id, uint32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t, float *) -> int32_t {
        static_cast<Recorder *>(user)->calls.push_back({1, race, id});
        return 12;
    };
    hooks.dispatch_message = [](void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1,
                                int32_t i2, int32_t i3, int32_t i4, int32_t i5, int32_t i6,
                                uint32_t *result) -> int32_t {
        static_cast<Recorder *>(user)->calls.push_back({2, race, id, car, i0, i1, i2, i3, i4, i5, i6});
        // The result pointer is optional: the dispatch call below passes null.
        if (result)
            *result = 5;
        return 13;
    };
    hooks.car_finished = [](void *user, uint32_t car) -> int32_t {
        static_cast<Recorder *>(user)->calls.push_back({4, car});
        return 2;
    };
    sim_ai_set_hooks(&hooks);
    // If registration kept the pointer instead, car_finished would answer 0 below and not 2.
    hooks.car_finished = nullptr; /* the table was copied */
    EXPECT_EQ(sim_ai_hook_race_message(1, 296, 2, 3, 4, 5, 6, 7, &out), 11);
    EXPECT_EQ(out, 2.0f);
    EXPECT_EQ(sim_ai_hook_race_message_nf(1, 296, 2, 3, 4, 5, 6, 7, &out), 12);
    // The last argument must arrive as the same 32-bit integer, with no conversion on the way.
    EXPECT_EQ(sim_ai_hook_dispatch_message(1, 400, 2, 3, 4, 5, 6, 7, 8, (int32_t)0x3F800000, nullptr), 13);
    EXPECT_EQ(sim_ai_hook_dispatch_message_nf(1, 400, 2, 3, 4, 5, 6, 7, 8, 9, &cell), 0) << "not registered";
    EXPECT_EQ(sim_ai_hook_car_finished(0x1C00000u), 2);
    // Five calls were made, but the unregistered one records nothing, so the car_finished call is
    // entry 3.
    ASSERT_EQ(rec.calls.size(), 4u);
    EXPECT_EQ(rec.calls[0], (std::vector<int64_t>{0, 1, 296, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(rec.calls[2], (std::vector<int64_t>{2, 1, 400, 2, 3, 4, 5, 6, 7, 8, 0x3F800000}));
    EXPECT_EQ(rec.calls[3], (std::vector<int64_t>{4, 0x1C00000}));
    // The recorder dies with this test, so the table must not keep its address for later calls.
    sim_ai_set_hooks(nullptr);
    EXPECT_EQ(sim_ai_hook_car_finished(0x1C00000u), 0);
    EXPECT_EQ(sim_ai_hook_race_message(1, 296, 2, 3, 4, 5, 6, 7, &out), 0);
}

TEST(CourseTwins, EveryTwinLinksInBothForms)
{
// The name is both quoted for messages and joined with _nf, so one entry cannot pair two different
// functions.
#define TWIN(name) {#name, (void *)&name, (void *)&name##_nf}
    const struct {
        const char *name;
        void *exact, *native_float;
    } twins[] = {
        TWIN(sim_course_ground_query),
        TWIN(sim_course_walk_tree),
        TWIN(sim_course_test_leaf),
        TWIN(sim_course_query_wheel_ground),
        TWIN(sim_course_update_wheel_contacts),
        TWIN(sim_course_height_at),
        TWIN(sim_course_line_nearest),
        TWIN(sim_course_distance_in_leaf),
        TWIN(sim_course_quad_coords),
        TWIN(sim_course_init_lines),
        TWIN(sim_course_prepare_lines),
        TWIN(sim_course_sample_slopes),
        TWIN(sim_course_probe_height),
        TWIN(sim_ai_hook_race_message),
        TWIN(sim_ai_hook_dispatch_message),
    };
#undef TWIN
    for (const auto &t : twins) {
        EXPECT_NE(t.exact, nullptr) << t.name;
        EXPECT_NE(t.native_float, nullptr) << t.name;
        // Equal addresses would mean that both names lead to one function, and comparing the
        // builds would show nothing.
        EXPECT_NE(t.exact, t.native_float) << t.name;
    }
}
