/*
 * The car spec evaluator on the race session's test disc: the plausible
 * car's power, torque and weight, its gear ratios and model values, each
 * operation on a fresh copy of the game image with the caller's runtime,
 * float environment and missing-function record kept; refusals; and the
 * engine peaks over engine tables written for the case.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include "race/lifted/race_eval.h"
#include "race/lifted/race_ratings.h"
#include "tests/race/lifted/race_eval_test.h"

namespace {

TEST(RaceEval, ThePlausibleCarsFigures)
{
    EvalDisc disc;
    EvalPtr e(disc.write());
    ASSERT_NE(e.e, nullptr);
    FullCarRecord car = disc.record();
    EvalCaller caller;
    int32_t out[3] = {};
    ASSERT_EQ(race_eval_car(e.e, &car, out), 1);
    caller.expect_kept();
    /* the evaluator's own scan of the curve against the game's peak, as
     * the ratings read it */
    CarRatings *ratings = race_ratings_create(disc.path.c_str());
    int32_t power = 0, weight = 0;
    ASSERT_EQ(race_ratings_figures(ratings, disc.car, &power, &weight), 1);
    race_ratings_destroy(ratings);
    EXPECT_NEAR(out[0] / 100.0, power, power * 0.03);
    EXPECT_GT(out[1], 2500);
    EXPECT_LT(out[1], 3300);
    EXPECT_EQ(out[2], 1300);
    caller.expect_kept();

    /* the same again: a fresh image every time */
    int32_t again[3] = {};
    ASSERT_EQ(race_eval_car(e.e, &car, again), 1);
    EXPECT_EQ(std::memcmp(out, again, sizeof out), 0);

    float model[12] = {};
    ASSERT_EQ(race_eval_model_values(e.e, &car, model), 1);
    caller.expect_kept();
    for (float v : model)
        EXPECT_TRUE(std::isfinite(v));

    FullCarRecord gears = car;
    ASSERT_EQ(race_eval_auto_gear_ratios(e.e, &gears), 1);
    EXPECT_EQ(std::memcmp(&gears, &car, sizeof car), 0); /* the row asks for none */
    caller.expect_kept();
}

TEST(RaceEval, AutomaticGearRatiosWhenTheRowAsks)
{
    EvalDisc disc;
    disc.rows.kinds[SPEC_GEAR][0].bytes[37] = 1;
    EvalPtr e(disc.write());
    FullCarRecord car = disc.record();
    std::memset(car.setups[0].bytes + 272, 0, 24);
    car.setups[0].bytes[298] = 25; /* top speed 250 km/h */
    ASSERT_EQ(race_eval_auto_gear_ratios(e.e, &car), 1);
    int16_t first = 0, top = 0;
    std::memcpy(&first, car.setups[0].bytes + 274, 2);
    std::memcpy(&top, car.setups[0].bytes + 284, 2);
    EXPECT_GT(first, top);
    EXPECT_GT(top, 0);

    EvalDisc narrow;
    narrow.rows.kinds[SPEC_GEAR][0].bytes.resize(37);
    EvalPtr n(narrow.write());
    EXPECT_EQ(race_eval_auto_gear_ratios(n.e, &car), 0);
}

TEST(RaceEval, RefusalsTouchNothing)
{
    EvalDisc disc;
    EvalPtr e(disc.write());
    ASSERT_NE(e.e, nullptr);
    FullCarRecord car = disc.record(3);
    FullCarRecord before = car;
    EvalCaller caller;
    int32_t out[3] = {7, 7, 7};
    float model[12] = {};
    EXPECT_EQ(race_eval_car(e.e, &car, out), 0);
    EXPECT_EQ(race_eval_model_values(e.e, &car, model), 0);
    EXPECT_EQ(race_eval_auto_gear_ratios(e.e, &car), 0);
    EXPECT_EQ(race_eval_car(nullptr, &car, out), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(std::memcmp(&car, &before, sizeof car), 0);
    caller.expect_kept();
    race_eval_destroy(nullptr);

    /* a car marked in its GENERIC_CAR row has no figures */
    EvalDisc flagged;
    flagged.rows.kinds[SPEC_GENERIC_CAR][0].bytes[18] = 8;
    EvalPtr f(flagged.write());
    FullCarRecord mine = flagged.record();
    ASSERT_EQ(race_eval_car(f.e, &mine, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
}

TEST(RaceEval, TheGameImageLoadsStrictly)
{
    /* trailing bytes race, but give no evaluator */
    EvalDisc disc;
    FixtureCore core = sim_test_race_core();
    core.stray = 5;
    disc.core = core.file();
    std::string path = disc.write();
    std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
    char msg[160];
    EXPECT_EQ(race_session_load_core(image.data(), path.c_str(), msg, sizeof msg), 1) << msg;
    EXPECT_EQ(race_eval_load_core(image.data(), path.c_str()), 0);
    EXPECT_EQ(race_eval_create(path.c_str()), nullptr);
    disc.core.clear();
    EXPECT_EQ(race_eval_create(disc.write().c_str()), nullptr);
    EXPECT_EQ(race_eval_create("/nonexistent/disc.iso"), nullptr);
}

/* An engine record of the given speeds (rad/s) with a flat curve. */
void put_engine(uint32_t engine, const std::vector<float> &speeds, uint16_t limit)
{
    guest_write_i16(engine, (int16_t)speeds.size());
    for (size_t k = 0; k < speeds.size(); k++)
        guest_write_f32(engine + 12 + 4 * (uint32_t)k, speeds[k]);
    guest_write_u16(engine + 204, limit);
}

TEST(RaceEval, EnginePeaksRefuseTooManySpeedsAndNonsense)
{
    GuestWorld world;
    const uint32_t engine = 0x100000u;
    float power = 1, torque = 1;
    struct Case {
        std::vector<float> speeds;
        int ok;
    } cases[] = {
        {{}, 1},
        {{NAN}, 0},
        {{INFINITY}, 0},
        {{1e30f}, 0},
    };
    for (const Case &c : cases) {
        put_engine(engine, c.speeds, 8000);
        EXPECT_EQ(race_eval_engine_peaks(engine, 0, &power, &torque), c.ok);
        EXPECT_EQ(power, 0.0f);
        EXPECT_EQ(torque, 0.0f);
    }
    std::vector<float> many;
    for (int k = 1; k <= 25; k++)
        many.push_back(float(k) * 200.0f * 0.10471976f);
    put_engine(engine, many, 8000);
    EXPECT_EQ(race_eval_engine_peaks(engine, 0, &power, &torque), 0);
    many.pop_back();
    /* a speed that rounds to the last one is not a new point */
    many.push_back(many.back() + 0.001f);
    put_engine(engine, many, 8000);
    EXPECT_EQ(race_eval_engine_peaks(engine, 0, &power, &torque), 1);
}

} // namespace
