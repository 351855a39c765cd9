/*
 * The race frame on the harness's oval: fixed 1/60 s steps whatever the
 * display's rate, the backlog's cap, the players' controls recorded one
 * per step as the race read them through the input hook, and the result
 * queries on the running race.
 */
#include <cstring>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_layout.h"
#include "tests/race/context/race_context_test.h"

namespace {

/* A race of the test car against one other, loaded and ready to step. */
struct ReadyRace {
    // The disc is declared before the context because members are built in this order and
    // destroyed in reverse, so disc.path exists when c opens it and the disc outlives the context.
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    explicit ReadyRace(int opponents = 1)
    {
        // The checks are EXPECT because gtest's ASSERT macros return from their function and
        // cannot be used in a constructor. After a failed start the test body still runs, on a
        // race that may not be ready.
        std::string msg;
        EXPECT_EQ(start_arcade(c.c, opponents, &msg), 1) << msg;
        EXPECT_EQ(race_load_scene(c.c), 1);
    }
};

TEST(RaceStep, FramesRunFixedStepsOfTheirTime)
{
    // The count is the whole part of dt x speed x 60: speed 2 at 1/60 s gives 2 steps, 0.004 s is
    // 0.24 of a step and gives 0, and 0.02 s is 1.2 steps and gives 1.
    const struct {
        const char *speed;
        double dt;
        uint32_t steps;
    } cases[] = {
        {nullptr, 1.0 / 60.0, 1}, {nullptr, 1.0 / 30.0, 2}, {nullptr, 1.0, 60},
        {"2", 1.0 / 60.0, 2},     {nullptr, 0.004, 0},      {nullptr, 0.02, 1},
    };
    for (const auto &k : cases) {
        // The switch is set before the race is built and outlives it, so the speed holds from the
        // start of the race through its step.
        EnvSwitch env("KIVO_RACE_SPEED", k.speed);
        /* a fresh race for each rate, so no backlog carries over */
        ReadyRace fresh;
        race_step(fresh.c.c, k.dt);
        EXPECT_EQ(race_step_count(fresh.c.c), k.steps) << k.dt << " speed " << (k.speed ? k.speed : "1");
    }
}

TEST(RaceStep, SmallFramesGatherTimeAndAPausedRaceRunsNothing)
{
    ReadyRace race;
    /* 0.004 s frames gather time; five of them run one step (0.02 s) */
    for (int i = 0; i < 5; i++)
        race_step(race.c.c, 0.004);
    EXPECT_EQ(race_step_count(race.c.c), 1u);
    /* a paused race runs nothing, however long the frame */
    race_set_paused(race.c.c, 1);
    race_step(race.c.c, 5.0);
    EXPECT_EQ(race_step_count(race.c.c), 1u);
    // Time offered during the pause must be dropped. If the 5 s had joined the backlog, the next
    // frame would run far more than its own steps.
    race_set_paused(race.c.c, 0);
    // The earlier 0.02 s left 0.0033 s over, so 2.0033 s is 120.2 steps. With the step already
    // counted, that makes 121.
    race_step(race.c.c, 2.0);
    EXPECT_EQ(race_step_count(race.c.c), 121u) << "2 s of frame time: 120 steps, the backlog below 1/60";
}

TEST(RaceStep, ThePlayersControlsAreRecordedOncePerStepAsTheRaceReadThem)
{
    // The switch presses the throttle without a key, and it is set before the race is built.
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    ReadyRace race;
    // Thirty frames of two steps each tell a record per step (60) from a record per frame (30).
    for (int i = 0; i < 30; i++)
        race_step(race.c.c, 1.0 / 30.0);
    ASSERT_EQ(race_step_count(race.c.c), 60u);
    const uint8_t *commands = nullptr;
    int incomplete = 1;
    // The return value is the number of records, laid end to end from commands in blocks of
    // DRIVER_CONTROLS_SIZE bytes. They are read before start_arcade below empties the recording.
    ASSERT_EQ(race_recorded_commands(race.c.c, &commands, &incomplete), 60);
    EXPECT_EQ(incomplete, 0);
    EXPECT_EQ(race_has_replay_commands(race.c.c), 1);
    for (int i = 0; i < 60; i++) {
        const uint8_t *k = commands + (size_t)i * DRIVER_CONTROLS_SIZE;
        int16_t accel, brake;
        // The 16-bit fields sit in a plain byte buffer, so they are copied out rather than read
        // through a cast pointer, which would break the aliasing rules.
        std::memcpy(&accel, k + 8, 2);
        std::memcpy(&brake, k + 10, 2);
        EXPECT_EQ(k[1], 1) << "keyboard device, step " << i;
        EXPECT_EQ(accel, 1) << "full digital throttle, step " << i;
        EXPECT_EQ(brake, 0);
    }
    RaceCarStatus st;
    ASSERT_EQ(race_player_status(race.c.c, &st), 1);
    EXPECT_GT(st.speed, 0.0f) << "the car drove on the recorded throttle";
    /* a new race empties the recording */
    std::string msg;
    ASSERT_EQ(start_arcade(race.c.c, 1, &msg), 1) << msg;
    EXPECT_EQ(race_recorded_commands(race.c.c, nullptr, nullptr), 0);
}

/* A key held down in the platform's keyboard state, which the race reads
 * without events. */
struct HeldKey {
    SDL_Scancode key;
    // SDL returns a pointer to its own key array, which stays valid while the program runs. A
    // write here is therefore what the race's next read of the keyboard sees, with no event
    // queued.
    explicit HeldKey(SDL_Scancode k) : key(k) { state()[k] = 1; }
    // Without the release the key would stay down for the following steps and for later tests in
    // the same process.
    ~HeldKey() { state()[key] = 0; }
    static uint8_t *state() { return const_cast<uint8_t *>(SDL_GetKeyboardState(nullptr)); }
};

TEST(RaceStep, TwoBrakePressesAtAStandstillSelectReverseWhileTheBrakeIsHeld)
{
    ReadyRace race;
    const struct {
        bool brake;
        int16_t brake_value, reverse_value;
    } frames[] = {{true, 1, 0}, {false, 0, 0}, {true, 0, 1}, {true, 0, 1}, {false, 0, 0}};
    for (const auto &f : frames) {
        // The key lives until the end of the iteration, so it is down during this frame's step.
        // Between the two adjoining held frames it goes up and down again, but no step runs in
        // between, so the race sees one long press.
        std::unique_ptr<HeldKey> key(f.brake ? new HeldKey(SDL_SCANCODE_DOWN) : nullptr);
        race_step(race.c.c, 1.0 / 60.0);
    }
    const uint8_t *commands = nullptr;
    ASSERT_EQ(race_recorded_commands(race.c.c, &commands, nullptr), 5);
    for (int i = 0; i < 5; i++) {
        int16_t brake, reverse;
        std::memcpy(&brake, commands + i * 32 + 10, 2);
        std::memcpy(&reverse, commands + i * 32 + 12, 2);
        EXPECT_EQ(brake, frames[i].brake_value) << "frame " << i;
        EXPECT_EQ(reverse, frames[i].reverse_value) << "frame " << i;
    }
}

TEST(RaceStep, PlayerOnesKeysBecomeTheControlsOfTheStep)
{
    ReadyRace race;
    // One step runs per row, so row i is checked against record i. Left steers positive and right
    // negative, and R writes the field at 12 that a second brake press also sets.
    const struct {
        SDL_Scancode key;
        int offset; /* in the 32-byte controls */
        int width;
        int value;
    } rows[] = {
        {SDL_SCANCODE_LEFT, 4, 2, 4096}, {SDL_SCANCODE_RIGHT, 4, 2, -4096}, {SDL_SCANCODE_UP, 8, 2, 1},
        {SDL_SCANCODE_SPACE, 14, 2, 1},  {SDL_SCANCODE_A, 2, 1, 1},         {SDL_SCANCODE_Z, 2, 1, -1},
        {SDL_SCANCODE_R, 12, 2, 1},
    };
    for (const auto &r : rows) {
        HeldKey key(r.key);
        race_step(race.c.c, 1.0 / 60.0);
    }
    const uint8_t *commands = nullptr;
    ASSERT_EQ(race_recorded_commands(race.c.c, &commands, nullptr), 7);
    for (int i = 0; i < 7; i++) {
        const uint8_t *k = commands + i * 32;
        int value;
        if (rows[i].width == 1) {
            // The byte is signed: Z's -1 is stored as 0xFF and would read as 255 without the cast.
            value = (int8_t)k[rows[i].offset];
        } else {
            int16_t v;
            std::memcpy(&v, k + rows[i].offset, 2);
            value = v;
        }
        EXPECT_EQ(value, rows[i].value) << "row " << i;
        EXPECT_EQ(k[0], 0) << "keys are digital";
        EXPECT_EQ(k[1], 1) << "the keyboard";
    }
}

TEST(RaceResults, OfficialCarsAreOrderedByPlaceKeepingTiesInIndexOrder)
{
    ReadyRace race(5);
    RaceSession *s = race_session_of(race.c.c);
    // places[i] is the place of car i, and order lists the cars from first to last. In the second
    // row car 3 leads, cars 1 and 2 share place 2 and stay in index order, then come cars 0, 5 and
    // 4. Car 0 is the player, found at index 3, so position counts from 0.
    const struct {
        uint8_t places[6];
        uint8_t order[6];
        int32_t position;
        bool every_place; /* places 1 ... 6 are all taken */
    } cases[] = {
        {{1, 3, 2, 6, 5, 4}, {0, 2, 1, 5, 4, 3}, 0, true},
        {{4, 2, 2, 1, 6, 5}, {3, 1, 2, 0, 5, 4}, 3, false},
        {{6, 5, 4, 3, 2, 1}, {5, 4, 3, 2, 1, 0}, 5, true},
    };
    for (const auto &k : cases) {
        for (int i = 0; i < 6; i++)
            guest_set(race_session_car_address(s, i), CAR_PLACE, k.places[i]);
        uint8_t order[6] = {};
        ASSERT_EQ(race_finishing_order(race.c.c, order), 6);
        EXPECT_EQ(std::memcmp(order, k.order, 6), 0) << (int)order[0] << (int)order[1] << (int)order[2]
                                                      << (int)order[3] << (int)order[4] << (int)order[5];
        EXPECT_EQ(race_player_position(race.c.c), k.position);
        // Places count from 1 here, unlike the position above. The tied row is left out because no
        // car holds its place 3.
        for (int place = 1; place <= 6 && k.every_place; place++)
            EXPECT_EQ(race_entry_for_position(race.c.c, place), k.order[place - 1]) << "place " << place;
    }
    /* a car that takes no part is at its place but not shown there */
    guest_set(race_session_car_address(s, 4), CAR_TAKES_NO_PART, (uint8_t)1);
    // The last row is still in force, so place 2 belongs to car 4, the one just taken out.
    EXPECT_EQ(race_entry_for_position(race.c.c, 2), -1);
    // Six cars race, so place 7 is past the end and also gives -1.
    EXPECT_EQ(race_entry_for_position(race.c.c, 7), -1);
}

TEST(RaceResults, MileageAndOilStateAreThePlayersCars)
{
    ReadyRace race;
    uint32_t car = race_session_car_address(race_session_of(race.c.c), 0);
    // 1500.75 - 500.5 = 1000.25 comes out as 1000, and 500.5 as 500.
    guest_set(car, CAR_TRAVELLED, 1500.75f);
    guest_set(car, CAR_KIND1_DISTANCE, 500.5f);
    uint32_t a = 0, b = 0;
    ASSERT_EQ(race_player_mileage(race.c.c, &a, &b), 1);
    EXPECT_EQ(a, 1000u) << "A-uvid: all travelled less the V-uvid part";
    EXPECT_EQ(b, 500u);
    uint8_t oil[32];
    // The largest value is 31 x 7 = 217, so nothing wraps and all 32 bytes differ. A shifted or
    // short copy would show.
    for (int i = 0; i < 32; i++)
        guest_write_u8(car + CAR_CONDITION_AT + (uint32_t)i, (uint8_t)(i * 7));
    ASSERT_EQ(race_copy_oil_state(race.c.c, oil), 1);
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(oil[i], (uint8_t)(i * 7)) << i;
    // Both outputs are required: with one of them null the call reports failure.
    EXPECT_EQ(race_player_mileage(race.c.c, &a, nullptr), 0);
    race_end(race.c.c);
    EXPECT_EQ(race_copy_oil_state(race.c.c, oil), 0);
}

TEST(RaceResults, AnArcadeRaceOffersNoPhoto)
{
    ReadyRace race;
    EXPECT_EQ(race_photo_view(race.c.c), nullptr);
    EXPECT_EQ(race_photo_trigger(race.c.c, 0xFFFFu, 0), 0) << "only a replay's event takes a photo";
    // The -1 shows whether the call wrote the distance, which must equal the car's own field
    // exactly.
    float pose[4], distance = -1;
    EXPECT_EQ(race_photo_camera_pose(race.c.c, pose, &distance), 1);
    EXPECT_EQ(distance, guest_get(race_session_car_address(race_session_of(race.c.c), 0), CAR_DISTANCE));
    race_end(race.c.c);
    EXPECT_EQ(race_photo_camera_pose(race.c.c, pose, &distance), 0);
}

/* The course services a replay photo's camera positions ask: the ground
 * under the car has a surface, a point far below it none; the sweep is
 * the session's, its word carried in and out; without a race -1 and a
 * point that reaches its target. */
TEST(RaceResults, APhotosCameraPositionsAskTheRacesCourse)
{
    ReadyRace race;
    RaceSession *s = race_session_of(race.c.c);
    float position[3], matrix[9];
    ASSERT_EQ(race_session_car_pose(s, 0, position, matrix, nullptr), 1);
    const float far_below[3] = {position[0], position[1] - 500.0f, position[2]};
    int32_t under = race_photo_surface(race.c.c, position);
    EXPECT_GE(under, 0) << "the road under the car";
    EXPECT_EQ(under, race_session_surface_below(s, position));
    EXPECT_LT(race_photo_surface(race.c.c, far_below), 0);

    const float to[3] = {position[0] + 3.0f, position[1] + 0.8f, position[2] + 4.0f};
    float out[3], want[3];
    // Both sweeps start from the same word, one signed and one unsigned, so equal results show
    // that the photo call passes the word to the session and brings it back.
    int32_t word = under;
    uint32_t hint = (uint32_t)under;
    race_photo_sweep(race.c.c, 0.15f, position, to, out, &word);
    race_session_course_sweep(s, 0.15f, position, to, want, &hint);
    for (int i = 0; i < 3; i++)
        EXPECT_FLOAT_EQ(out[i], want[i]) << i;
    EXPECT_EQ(word, (int32_t)hint);

    EXPECT_LT(race_photo_surface(nullptr, position), 0);
    race_photo_sweep(nullptr, 0.15f, position, to, out, &word);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(out[i], to[i]) << i;
    // The session ends here, so s must not be used below this line.
    race_end(race.c.c);
    EXPECT_LT(race_photo_surface(race.c.c, position), 0) << "no session after the race";
}

TEST(RaceResults, AMachineTestReportsOnceThePlayerFinished)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    // Mode and laps are set before start_arcade, so that the race is prepared with them.
    race_set_mode(c.c, 15);
    race_set_laps(c.c, 5);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 0, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    // The odd starting values show that a call returning 0 leaves its outputs alone.
    int32_t kind = -7;
    uint32_t time = 7;
    EXPECT_EQ(race_machine_test_result(c.c, &kind, &time, nullptr), 0);
    EXPECT_EQ(kind, -7) << "nothing written before the finish";
    EXPECT_EQ(time, 7u);
    uint32_t car = race_session_car_address(race_session_of(c.c), 0);
    // The finish is written straight into the car's record, which saves driving five laps.
    guest_set(car, CAR_FINISHED, (uint8_t)1);
    guest_set(car, CAR_BEST_LAP, 61234u);
    EXPECT_EQ(race_machine_test_result(c.c, &kind, &time, nullptr), 1);
    EXPECT_EQ(kind, 0) << "a machine test of 5 laps is of kind 0";
    EXPECT_EQ(time, 61234u);
    EXPECT_EQ(race_time_since_finish(c.c), -1.0) << "no step has seen the finish yet";
    // The first step that sees the finish sets the clock to 0. The 1/30 s frame after it adds two
    // steps, which gives 2/60 s.
    race_step(c.c, 1.0 / 60.0);
    EXPECT_EQ(race_time_since_finish(c.c), 0.0);
    race_step(c.c, 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(race_time_since_finish(c.c), 2.0 / 60.0);
}

} // namespace
