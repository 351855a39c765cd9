/*
 * The engine curve and gear diagram of the car spec evaluator on the
 * evaluator's test disc: the plausible car's curve, peaks and six-gear
 * diagram, the gearbox values and automatic ratios of kinds 0 and 1, and
 * the refusals of each kind.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "race/lifted/race_eval.h"
#include "sim/core/guest_fpu.h"

#include <bit>
#include "tests/race/lifted/race_eval_test.h"

namespace {

TEST(RaceEvalCurve, ThePlausibleCarsCurveAndDiagram)
{
    EvalDisc disc;
    EvalPtr e(disc.write());
    ASSERT_NE(e.e, nullptr);
    FullCarRecord car = disc.record();
    EvalCaller caller;
    EngineCurveData curve;
    std::memset(&curve, 0, sizeof curve);
    ASSERT_EQ(race_eval_engine_curve(e.e, &car, 2, -1, &curve), 1);
    caller.expect_kept();
    ASSERT_GT(curve.point_count, 1);
    EXPECT_LE(curve.point_count, EVAL_CURVE_POINTS);
    /* the peak is the scan's in steps of 100 rpm up to the limit, so no
     * curve point below the limit beats it */
    for (int i = 0; i < curve.point_count; i++) {
        EXPECT_EQ(int(curve.rpm[i]) % 100, 0) << i;
        if (i > 0) {
            EXPECT_GT(curve.rpm[i], curve.rpm[i - 1]);
        }
        if (curve.rpm[i] <= curve.limit_rpm) {
            EXPECT_LE(curve.power[i], curve.peak_power) << i;
        }
    }
    EXPECT_EQ(curve.gear_point_count, 0);
    int32_t figures[3];
    ASSERT_EQ(race_eval_car(e.e, &car, figures), 1);
    EXPECT_EQ(guest_float_to_int(
                  (uint32_t)guest_fmul(std::bit_cast<uint32_t>(curve.peak_power), std::bit_cast<uint32_t>(100.0f))),
              figures[0]);
    EXPECT_GT(curve.limit_rpm, 1000.0f);

    EngineCurveData diagram;
    std::memset(&diagram, 0, sizeof diagram);
    ASSERT_EQ(race_eval_engine_curve(e.e, &car, 3, -1, &diagram), 1);
    EXPECT_EQ(diagram.point_count, curve.point_count);
    ASSERT_EQ(diagram.gear_point_count, 12);
    float highest = 0;
    for (int k = 0; k < 12; k++) {
        EXPECT_GT(diagram.gear_points[k].rpm, 0.0f) << k;
        EXPECT_LE(diagram.gear_points[k].rpm, 1.0f) << k;
        highest = diagram.gear_points[k].rpm > highest ? diagram.gear_points[k].rpm : highest;
    }
    EXPECT_EQ(highest, 1.0f);
    /* higher gears reach higher speeds */
    for (int g = 1; g < 6; g++)
        EXPECT_GT(diagram.gear_points[2 * g + 1].speed, diagram.gear_points[2 * g - 1].speed) << g;
    caller.expect_kept();
}

TEST(RaceEvalCurve, GearboxValuesAndAutomaticRatios)
{
    EvalDisc disc;
    auto &gear = disc.rows.kinds[SPEC_GEAR][0].bytes;
    gear[24] = 0x34;
    gear[25] = 0x12;
    gear[26] = 0x78;
    gear[27] = 0x56;
    gear[38] = 20;
    gear[39] = 10; /* not below: no bounds */
    EvalPtr e(disc.write());
    FullCarRecord car = disc.record();
    EngineCurveData out;
    std::memset(&out, 0x55, sizeof out);
    ASSERT_EQ(race_eval_engine_curve(e.e, &car, 0, -1, &out), 1);
    const int32_t head[5] = {0x1234, 0x5678, 20, 10, 6};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(out.gearbox[i], head[i]) << i;
    for (int i = 5; i < 23; i++)
        EXPECT_EQ(out.gearbox[i], 0) << i;

    EvalDisc ranged;
    ranged.rows.kinds[SPEC_GEAR][0].bytes[38] = 10;
    ranged.rows.kinds[SPEC_GEAR][0].bytes[39] = 30;
    EvalPtr r(ranged.write());
    FullCarRecord rcar = ranged.record();
    game_setup_set_param(&rcar, 3, 9, 25);
    ASSERT_EQ(race_eval_engine_curve(r.e, &rcar, 0, -1, &out), 1);
    EXPECT_GT(out.gearbox[8], out.gearbox[7]); /* the reverse's bounds */
    EXPECT_GT(out.gearbox[10], out.gearbox[9]);

    /* kind 1: the top-speed setting's ratios into the record */
    FullCarRecord before = rcar;
    ASSERT_EQ(race_eval_engine_curve(r.e, &rcar, 1, 0, &out), 1);
    int32_t p8 = 0, p10 = 0;
    ASSERT_EQ(game_setup_get_param(&rcar, 3, 8, &p8), 1);
    ASSERT_EQ(game_setup_get_param(&rcar, 3, 10, &p10), 1);
    EXPECT_EQ(p10, p8);
    EXPECT_NE(std::memcmp(rcar.setups[0].bytes + 274, before.setups[0].bytes + 274, 12), 0);
}

TEST(RaceEvalCurve, Refusals)
{
    EvalDisc disc;
    EvalPtr e(disc.write());
    FullCarRecord car = disc.record();
    EngineCurveData out;
    EvalCaller caller;
    for (int32_t kind : {4, -1, 100})
        EXPECT_EQ(race_eval_engine_curve(e.e, &car, kind, 0, &out), 0) << kind;
    FullCarRecord three = disc.record(3);
    EXPECT_EQ(race_eval_engine_curve(e.e, &three, 2, 0, &out), 0);
    EXPECT_EQ(race_eval_engine_curve(nullptr, &car, 2, 0, &out), 0);
    caller.expect_kept();

    EvalDisc narrow;
    narrow.rows.kinds[SPEC_GEAR][0].bytes.resize(39);
    EvalPtr n(narrow.write());
    FullCarRecord ncar = narrow.record();
    for (int32_t kind : {0, 1})
        EXPECT_EQ(race_eval_engine_curve(n.e, &ncar, kind, 0, &out), 0) << kind;
    EXPECT_EQ(race_eval_engine_curve(n.e, &ncar, 2, 0, &out), 1);

    EvalDisc many;
    many.rows.kinds[SPEC_GEAR][0].bytes[36] = 10;
    EvalPtr m(many.write());
    FullCarRecord mcar = many.record();
    for (int32_t kind : {0, 1})
        EXPECT_EQ(race_eval_engine_curve(m.e, &mcar, kind, 0, &out), 0) << kind;
    /* the car spec build keeps at most nine gears: kind 3 draws them */
    EXPECT_EQ(race_eval_engine_curve(m.e, &mcar, 3, -1, &out), 1);
    EXPECT_LE(out.gear_point_count, 18);
    caller.expect_kept();
}

} // namespace
