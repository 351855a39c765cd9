/*
 * A race of the session from its test disc: six computer cars on the oval
 * from the count-down to the finish of the last of them, in both builds,
 * the image hash pinned; and the car queries on it.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_session_state.h"
#include "sim/core/guest_car_layout.h"
#include "tests/race/lifted/race_session_run.h"

namespace {

// Guest addresses that the query tests add field offsets to. kRace is also where the session's
// race pointer stands until a snapshot moves it.
constexpr uint32_t kContext = 0x1C3F620u, kRace = 0x1CF8ED0u;

/* One lap of the oval; the race takes thousands of steps of six cars, the
 * whole of what a session runs, which is why these two cases take a few
 * seconds. */
RaceRequest one_lap(const RaceDisc &disc, int native_float)
{
    // Starts from the disc's ordinary six-car request and changes just the lap count and the float
    // build, so both race tests run the same race otherwise.
    RaceRequest r = disc.request(6);
    r.laps = 1;
    r.native_float = native_float;
    return r;
}

TEST(RaceSessionRace, SixCarsRunToTheFinishAsPinned)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceRun run = run_race(disc.write(), one_lap(disc, 0));
    EXPECT_EQ(run.frame_1, 1u);
    // The finish and the hashes are exact, so a change in the arithmetic or in the order of the
    // steps fails here. The hashes also narrow the search: if hash_1 holds and hash_600 does not,
    // the runs parted somewhere between the two.
    EXPECT_EQ(run.end, 6334);
    EXPECT_EQ(run.hash_1, 0x20308f011a642241ull);
    EXPECT_EQ(run.hash_600, 0x8e3abdfb6cab99fcull);
    EXPECT_EQ(run.hash_end, 0x07e7ffcb656de28cull);
}

TEST(RaceSessionRace, TheNativeFloatBuildRunsToTheFinishTheSameTwice)
{
    RaceHooks hooks;
    RaceDisc disc;
    std::string path = disc.write();
    // Both runs read the same disc file. Just the hashes at 1 and 600 are compared between them,
    // so the second run's end plays no part.
    RaceRun a = run_race(path, one_lap(disc, 1)), b = run_race(path, one_lap(disc, 1), 600);
    // The race has to last beyond 600, or hash_600 would not describe a race still under way.
    EXPECT_GT(a.end, 600);
    EXPECT_EQ(a.hash_1, b.hash_1);
    EXPECT_EQ(a.hash_600, b.hash_600);
    // Two hashes that were never filled in would also be equal, so zero is ruled out.
    EXPECT_NE(a.hash_600, 0u);
}

TEST(RaceSessionQueries, CarStatusLapsAndTyreColours)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceSessionPtr s(disc.write(), disc.request(2));
    ASSERT_NE(s.s, nullptr) << s.msg;
    uint32_t car = race_session_car_address(s.s, 0);
    RaceCarStatus st;
    // The counter is not shown as it stands: 0 and -3 both read as lap 1, 2 reads as 2, and 4 on a
    // finished car reads as 3.
    const struct {
        int16_t laps;
        uint8_t finished;
        int32_t lap;
    } laps[] = {{0, 0, 1}, {-3, 0, 1}, {2, 0, 2}, {4, 1, 3}};
    for (const auto &l : laps) {
        guest_set(car, CAR_LAPS, l.laps);
        guest_set(car, CAR_FINISHED, l.finished);
        ASSERT_EQ(race_session_car_status(s.s, 0, &st), 1);
        EXPECT_EQ(st.lap, l.lap) << "counter " << l.laps;
        EXPECT_EQ(st.finished, l.finished);
        EXPECT_EQ(race_session_player_finished(s.s), l.finished);
    }
    // The values sit on the edges of the colour scale. 31 gives a red of 31 * 8 = 248, while 32
    // gives 252 and not 256. -1 moves 4 from green to blue, -63 has moved all 252, and -64 drops
    // to black.
    const struct {
        int8_t v;
        uint8_t rgb[3];
    } colours[] = {{31, {248, 252, 0}}, {32, {252, 252, 0}},  {-1, {0, 248, 4}}, {-64, {0, 0, 0}},
                   {0, {0, 252, 0}},    {64, {252, 126, 0}}, {-63, {0, 0, 252}}, {63, {252, 128, 0}}};
    guest_write_u8(kRace + 108, 1);
    for (const auto &c : colours) {
        // The wheel blocks are 236 bytes apart from car + 356, so the last wheel's byte is at 356
        // + 708 + 177 = 1241. The value is stored as a raw byte and has to be read back as signed:
        // -1 goes in as 0xFF.
        for (int w = 0; w < 4; w++)
            guest_write_u8(car + 356 + 236 * w + 177, (uint8_t)c.v);
        ASSERT_EQ(race_session_car_status(s.s, 0, &st), 1);
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(st.tyre_colour[k].r, c.rgb[0]) << "byte " << int(c.v) << " slot " << k;
            EXPECT_EQ(st.tyre_colour[k].g, c.rgb[1]) << "byte " << int(c.v) << " slot " << k;
            EXPECT_EQ(st.tyre_colour[k].b, c.rgb[2]) << "byte " << int(c.v) << " slot " << k;
        }
    }
    // The wheels still hold 63, whose green is 128, so a green of 0 can come only from this
    // switch.
    guest_write_u8(kRace + 108, 0);
    ASSERT_EQ(race_session_car_status(s.s, 0, &st), 1);
    EXPECT_EQ(st.tyre_colour[0].g, 0) << "no wear or temperature shown: black";

    // The session has two cars, which makes index 2 the first one out of range.
    EXPECT_EQ(race_session_car_status(s.s, 2, &st), 0);
    EXPECT_EQ(race_session_car_status(nullptr, 0, &st), 0);
    EXPECT_EQ(race_session_start_countdown(s.s, 6), 0);
    // The count-down is the sum of a common value and one from a table with four bytes for each
    // car: 100 + 20 = 120 for car 1.
    guest_write_i32(kContext + 0xBC, 100);
    guest_write_i32(kRace + 52220 + 4, 20);
    EXPECT_EQ(race_session_start_countdown(s.s, 1), 120);
    EXPECT_EQ(race_session_licence_progress(s.s, nullptr, nullptr), 0) << "an ordinary race";
}

TEST(RaceSessionQueries, PositionsFollowTheBlend)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceSessionPtr s(disc.write(), disc.request(1));
    ASSERT_NE(s.s, nullptr) << s.msg;
    // The car takes real steps first, so that the pose and wheel values read further down come
    // from a running simulation.
    for (int i = 0; i < 30; i++)
        race_session_step(s.s);
    uint32_t car = race_session_car_address(s.s, 0);
    /* previous 10, current 20, factor 0.25: 12.5 */
    guest_write_f32(car + 1364, 0.25f);
    guest_write_f32(car + 2184, 10.0f);
    guest_write_f32(car + 2212, 20.0f);
    // The heading is blended by the same factor as the position: 1 + (3 - 1) * 0.25 = 1.5. These
    // numbers are exact in binary, which is why plain equality is used.
    guest_write_f32(car + 1652, 1.0f);
    guest_write_f32(car + 2244, 3.0f);
    float xyz[3], heading = 0;
    ASSERT_EQ(race_session_car_position(s.s, 0, xyz, &heading), 1);
    EXPECT_EQ(xyz[0], 12.5f);
    EXPECT_EQ(heading, 1.5f);
    float x = 0, z = 0;
    EXPECT_EQ(race_session_map_dot(s.s, 0, &x, &z), sim_car_control_class(car));
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(race_session_map_dot(s.s, 1, &x, &z), 0);

    /* a camera mount on a car with every angle 0: the mount's matrix is
     * the identity, its point the blended position less the offset */
    for (uint32_t at : {1644u, 1648u, 1652u, 2236u, 2240u, 2244u, 1792u, 1796u, 2452u, 2456u})
        guest_write_f32(car + at, 0.0f);
    const float offset[3] = {1.0f, 2.0f, 4.0f}, zero[3] = {0, 0, 0};
    for (int mode : {1, 2}) {
        float p[3], m[9];
        ASSERT_EQ(race_session_car_transform(s.s, 0, mode, offset, zero, p, m), 1);
        EXPECT_EQ(p[0], 12.5f - 1.0f) << "mode " << mode;
        // Entries 0, 4 and 8 of the nine are the diagonal.
        for (int k = 0; k < 9; k++)
            EXPECT_EQ(m[k], k % 4 == 0 ? 1.0f : 0.0f) << "mode " << mode << " entry " << k;
    }
    EXPECT_EQ(race_session_car_transform(s.s, 1, 0, offset, zero, nullptr, nullptr), 0);

    float position[3], matrix[9];
    RaceWheelSlot wheels[4];
    ASSERT_EQ(race_session_car_pose(s.s, 0, position, matrix, wheels), 1);
    /* an upright car: the matrix is a rotation, its rows of length 1 */
    for (int r = 0; r < 3; r++) {
        // The squared length of a row; it is compared with 1 directly, as the root of 1 is 1. The
        // tolerance allows for float rounding.
        float n = matrix[3 * r] * matrix[3 * r] + matrix[3 * r + 1] * matrix[3 * r + 1] +
                  matrix[3 * r + 2] * matrix[3 * r + 2];
        EXPECT_NEAR(n, 1.0f, 1e-3f) << "row " << r;
    }
    // Wheels with any value set are counted; a pose call that left the slots empty would give 0.
    int filled = 0;
    for (const RaceWheelSlot &w : wheels)
        filled += w.steer_bits != 0 || w.spin != 0.0f || w.travel != 0.0f;
    EXPECT_GT(filled, 0);

    /* the racing line's point at a distance lies on the course: its
     * distance comes back */
    float point[3];
    ASSERT_EQ(race_session_line_point(s.s, 250.0f, point), 1);
    float back[3] = {point[0], point[1], point[2]};
    EXPECT_NEAR(race_session_line_distance(s.s, back), 250.0f, 2.0f);
    uint32_t hint = 0xFFFFFFFFu;
    // A move of one unit along x, one unit above the line point, with a radius of 0.5, so that it
    // clears the ground.
    float from[3] = {point[0], point[1] + 1.0f, point[2]}, to[3] = {point[0] + 1.0f, point[1] + 1.0f, point[2]}, out[3];
    race_session_course_sweep(s.s, 0.5f, from, to, out, &hint);
    // A null session is refused. The check of out[0] comes after this call, so it must not have
    // spoilt the earlier result either.
    EXPECT_EQ(race_session_course_sweep(nullptr, 0.5f, from, to, out, &hint), 0);
    EXPECT_EQ(out[0], to[0]);

    CarSetupSlot setup;
    ASSERT_EQ(race_session_copy_car_setup(s.s, 0, &setup), 1);
    uint32_t code;
    std::memcpy(&code, setup.bytes, 4);
    EXPECT_EQ(code, disc.car);
    int32_t now = -1, lo = -1, hi = -1;
    // One null output is enough to have the call refused, even though the other two are given.
    EXPECT_EQ(race_session_gear_top_speed(s.s, 0, &now, &lo, nullptr), 0);
    EXPECT_EQ(race_session_gear_top_speed(s.s, 0, &now, &lo, &hi), 1);
}

TEST(RaceSessionQueries, SnapshotAndBestLap)
{
    RaceHooks hooks;
    RaceDisc disc;
    RaceSessionPtr s(disc.write(), disc.request(1));
    ASSERT_NE(s.s, nullptr) << s.msg;
    // One byte short of a full image. The refusal must leave the session's race pointer where it
    // was.
    std::vector<uint8_t> image(GUEST_IMAGE_SIZE - 1, 0);
    std::string short_path = disc.dir.write("short.bin", image);
    EXPECT_EQ(race_session_load_snapshot(s.s, short_path.c_str()), 0);
    EXPECT_EQ(s.s->race, kRace);
    image.push_back(0);
    // This is the only nonzero word in the image. It sits just before `at`, and the race is
    // expected 65860 bytes below `at`: 0x1110B44 - 0x10144 = 0x1100A00.
    uint32_t cls = 0x685890u, at = 0x1000000u + 0x110B44u;
    std::memcpy(image.data() + at - 4, &cls, 4);
    std::string path = disc.dir.write("snapshot.bin", image);
    EXPECT_EQ(race_session_load_snapshot(s.s, path.c_str()), 1);
    EXPECT_EQ(s.s->race, at - 65860);

    // Controls are 32 bytes a step, so three steps take 96 bytes and the last one is at index 95.
    std::vector<uint8_t> state(GUEST_CAR_SIZE, 0x42), controls(3 * 32, 7);
    EXPECT_EQ(race_session_ghost_playback(s.s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(race_session_set_ghost(s.s, state.data(), 3, 0.5f, 61234, controls.data(), 0), 0);
    ASSERT_EQ(race_session_set_ghost(s.s, state.data(), 3, 0.5f, 61234, controls.data(), 3), 1);
    // Wiped after the ghost is set: the 7 read back at index 95 can come only from the session's
    // own copy.
    controls.assign(controls.size(), 0);
    std::vector<uint8_t> out_state(GUEST_CAR_SIZE);
    int32_t tick = 0, best = 0, count = 0;
    float fraction = 0;
    const uint8_t *out_controls = nullptr;
    ASSERT_EQ(race_session_ghost_playback(s.s, out_state.data(), &tick, &fraction, &best, &out_controls, &count), 1);
    EXPECT_EQ(out_state[100], 0x42);
    EXPECT_EQ(tick, 3);
    EXPECT_EQ(fraction, 0.5f);
    EXPECT_EQ(best, 61234);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out_controls[95], 7) << "a copy of the caller's controls";
    EXPECT_EQ(race_session_ghost_running(s.s), 0);
}

} // namespace
