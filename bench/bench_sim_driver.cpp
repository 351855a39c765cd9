/*
 * bench_sim_driver.cpp: six computer drivers' frame on an oval (two 300 m
 * straights, two 60 m arcs, a normal line and two side lines): every
 * car's line follower, then the pass over the pairs of cars, in both
 * builds, against the frame it stands for (1/60 s; a reference that takes
 * exactly that long).
 * Goals: the exact build at least 300 times faster than real time (ratio
 * at most 0.0033), the native-float build 2,500 times (0.0004).
 */
#include "bench/bench_ratio.h"
#include "tests/sim/ai/driver/driver_test.h"

#include <cmath>
#include <vector>

namespace {

// Metres for the lengths. With these values the lap is 2 * 300 + 2 * pi * 60, about 977 m,
// measured along the middle line.
constexpr double kStraight = 300, kRadius = 60, kPiD = 3.14159265358979323846;
constexpr double kLap = 2 * kStraight + 2 * kPiD * kRadius;

/* The oval travelled anticlockwise, `side` metres out from the middle
 * line: points every 25 m on the straights and 15 degrees on the arcs,
 * distances along the middle line. */
std::vector<LinePt> oval(double side)
{
    std::vector<LinePt> pts;
    // Only the shape depends on `side`: at -3 the arcs have a 57 m radius, at 3 a 63 m one. The
    // distance `d` ignores it, so points with the same index have the same distance on all three
    // lines.
    double r = kRadius + side, half = kStraight / 2, d = 0;
    auto straight = [&](double sign) {
        for (int i = 0; i < 12; i++) {
            LinePt p;
            // Twelve points from one end of the straight, stopping 25 m short of the other; the
            // arc that follows supplies the corner point. With sign 1, x runs from -150 to 125 at
            // v = -r; with sign -1 it runs from 150 to -125 at v = r.
            p.x = (float)(sign * (-half + 25.0 * i));
            p.v = (float)(sign * -r);
            // The heading is the angle of the outward normal, a quarter turn behind the direction
            // of travel: driving towards +x gives -pi/2. The arcs use the same convention, so
            // theta serves directly as the heading.
            p.heading = (float)(sign > 0 ? -kPiD / 2 : kPiD / 2);
            p.distance = (float)d;
            pts.push_back(p);
            d += 25;
        }
    };
    auto arc = [&](double cx, double from) {
        for (int i = 0; i < 12; i++) {
            double theta = from + i * kPiD / 12;
            LinePt p;
            p.x = (float)(cx + r * std::cos(theta));
            p.v = (float)(r * std::sin(theta));
            p.turn = 1;
            p.radius = (float)r;
            p.heading = (float)theta;
            p.distance = (float)d;
            pts.push_back(p);
            // The step is 60 * pi / 12, about 15.7 m, taken from the middle radius and not from r,
            // which keeps the side lines' distances in step with the normal line.
            d += kRadius * kPiD / 12;
        }
    };
    // The order matters, because `d` and the points run on from one piece to the next. The 48
    // points end one arc step before the lap length, and the starting point is not repeated.
    straight(1);
    arc(half, -kPiD / 2);
    straight(-1);
    arc(-half, kPiD / 2);
    return pts;
}

struct Race {
    DriverWorld w{(float)kLap, 6};
    Race()
    {
        DriverWorld::set_plain_alternatives();
        w.add_line(6, oval(0));
        w.add_line(1, oval(-3));
        w.add_line(2, oval(3));
        w.four_wheel_layout();
        uint32_t layout = guest_layout_row(0);
        // Splits the four wheels between two axles: two wheels on each, the second axle starting
        // at wheel 2.
        guest_write_u8(layout + LAYOUT_AXLE_FIRST.offset + 1, 2);
        guest_write_u8(layout + LAYOUT_AXLE_WHEELS.offset + 0, 2);
        guest_write_u8(layout + LAYOUT_AXLE_WHEELS.offset + 1, 2);
        /* the settings: the rate controller and every sideways correction */
        guest_fill(GUEST_AI_SETTINGS, 0, 356);
        // These writes have to follow the fill, which would otherwise wipe them.
        guest_write_u8(GUEST_AI_SETTINGS + SETTINGS_STEER_LEVEL, 2);
        guest_write_u8(GUEST_AI_SETTINGS + SETTINGS_OFFSET_FLAGS, 7);
        guest_write_u8(GUEST_AI_SETTINGS + SETTINGS_OFFSET_BY_SLIDE, 1);
        for (uint32_t k = 0; k < 5; k++) {
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_RATE_GAINS + 4 * k, 0.5f);
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_RATE_DERIVATIVES + 4 * k, 0.01f);
        }
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_LINE_ERROR_CLAMP, 2.0f);
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_GAIN, 0.2f);
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_LIMIT, 1.5f);
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_RATE, 1.0f);
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_SLIDE_LOW, 2.0f);
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_SLIDE_HIGH, 4.0f);
        guest_set(w.world.race, RACE_TIME_COUNTER, 90000);
        for (int i = 0; i < 6; i++)
            place(i);
    }
    /* Car i on the normal line, 12 m apart in two files, at 30 m/s. */
    void place(int i)
    {
        uint32_t car = w.car(i), d = w.driver(i), spec = w.world.spec(i), p = w.params(i);
        guest_set(car, CAR_SLOT, (uint8_t)i);
        guest_set(guest_car_ai_driver(car), DRIVER_RACE, w.world.race);
        guest_set(guest_car_ai_driver(car), DRIVER_CAR, car);
        guest_set(car, CAR_CONTROL_KIND, (uint8_t)2);
        // The step and its inverse are stored separately and must agree. They also match the 1/60
        // s frame that the reference reports.
        guest_set(car, CAR_STEP, 1.0f / 60.0f);
        guest_set(car, CAR_INV_STEP, 60.0f);
        guest_set(car, CAR_PLACE, (uint8_t)(i + 1));
        for (int k = 0; k < 2; k++) {
            // Fills tyre rows 0 and 3; the tyre map byte written after this loop holds 3, the
            // second of these rows.
            uint32_t tyre = guest_spec_tyre(spec, 3 * k);
            guest_set(tyre, TYRE_BASE_GRIP, 1.0f);
            guest_set(tyre, TYRE_PEAK_ANGLE, 0.12f);
            guest_set(tyre, TYRE_SLIP_A_PEAK, 1.0f);
            guest_write_f32(tyre + TYRE_SURFACE_GRIP.offset, 1.1f);
            w.world.put_table(tyre + TYRE_LOAD_TABLE, {0.0f, 1e5f}, {1.0f, 0.9f});
        }
        guest_write_u8(spec + SPEC_TYRE_MAP.offset + 24, 3);
        guest_set(spec, SPEC_TOP_SPEED, 70.0f);
        guest_set(spec, SPEC_MAX_STEER, 0.6f);
        guest_set(spec, SPEC_WEIGHT, 12000.0f);
        guest_set(spec, SPEC_TYRE_WIDTH, 0, 0.22f);
        guest_set(spec, SPEC_STATIC_CAMBER_GRIP, 0, 1.0f);
        guest_set(spec, SPEC_BRAKE_MASS_RATIO, 0.01f);
        for (uint32_t k = 0; k < 4; k++)
            guest_set(guest_car_wheel(car, (int)k), WHEEL_CONDITION, 0.5f);
        for (uint32_t k = 0; k < 6; k++)
            guest_set(p, DRIVER_PARAMS_GRIP_FACTOR, k, 1.0f);
        guest_set(p, DRIVER_PARAMS_BRAKING_BASE, 1.0f);
        guest_set(p, DRIVER_PARAMS_PACE_BASE, 1.0f);
        guest_set(p, DRIVER_PARAMS_FRONT_SHARE, 0.5f);
        guest_set(p, DRIVER_PARAMS_AERO_GRIP, 0.001f);
        guest_set(p, DRIVER_PARAMS_EXTRA_GRIP, 0.1f);
        guest_set(p, DRIVER_PARAMS_CLASS_FACTOR, 1.0f);
        guest_set(p, DRIVER_PARAMS_MULTIPLIER, 1.0f);
        guest_set(p, DRIVER_PARAMS_STEER_RATE, 3.0f);
        guest_set(p, DRIVER_PARAMS_LOOK_SHORT, 10.0f);
        guest_set(p, DRIVER_PARAMS_LOOK_LONG, 30.0f);
        guest_set(p, DRIVER_PARAMS_LOOK_SPEED, 1.0f / 40.0f);
        guest_set(p, DRIVER_PARAMS_PIT_SPEED, 16.0f);

        // Integer division puts two cars in each row: cars 0 and 1 at 100 m, 2 and 3 at 88 m, 4
        // and 5 at 76 m. All lie on the first straight, where x is the distance minus 150, so car
        // 0 gets x = -50.
        float along = 100.0f - 12.0f * (float)(i / 2), x = 0, v = 0, h = 0;
        sim_ai_sample_line(w.holder, 6, 0, &x, &v, &h, along);
        float side = i % 2 ? 1.5f : -1.5f, speed = 30.0f;
        guest_set(car, CAR_DISTANCE, along);
        guest_set(car, CAR_POSITION, 0, x);
        // The first straight runs along x, so a sideways shift is a shift in v. The line is at -60
        // there, which puts even cars at -61.5 and odd ones at -58.5, 3 m apart.
        guest_set(car, CAR_POSITION, 1, v + side);
        // Starts from the straight's heading and turns each car 0.01 rad further than the one
        // before, so car 5 is 0.05 rad off the line and the follower has a heading error to work
        // on.
        guest_set(car, CAR_HEADING, (float)(-kPiD / 2) + 0.01f * (float)i);
        guest_set(car, CAR_FORWARD_SPEED, speed);
        guest_set(car, CAR_VELOCITY, 0, speed);
        guest_set(car, CAR_BODY_AXIS_0, 0, 1.0f);
        guest_set(car, CAR_BODY_AXIS_1, 1, 1.0f);
        sim_ai_init_driver(d, 6);
        // Set after `sim_ai_init_driver`, so these values stand whatever the initialisation puts
        // in the same fields.
        guest_set(d, DRIVER_PACE, 1.0f);
        guest_set(d, DRIVER_BRAKING, 1.0f);
        guest_set(d, DRIVER_TRAFFIC, 1.0f);
        guest_set(d, DRIVER_START_KIND, (uint8_t)1);
    }
};

// Both builds share this loop and differ only in the two functions passed in. The race is built
// once, outside the timing, and is not reset between iterations, so any state the calls change
// carries over into the next frame.
template <typename F, typename P> void run_frames(benchmark::State &state, F follow, P pairs)
{
    // Declared before the race, so that the set-up runs under the same rounding as the timed
    // frames.
    HostRoundToZero rz;
    Race race;
    uint32_t drivers[6];
    for (int i = 0; i < 6; i++)
        drivers[i] = race.w.driver(i);
    for (auto _ : state) {
        // All six followers run before the pair pass, so that pass sees every driver already
        // updated for this frame.
        for (uint32_t d : drivers)
            follow(d);
        pairs(race.w.world.race);
    }
    /* How many 1/60 s frames one second of this work keeps up with. */
    state.counters["x_real_time"] = benchmark::Counter((double)state.iterations() / 60.0, benchmark::Counter::kIsRate);
}

void BM_DriversExact(benchmark::State &state) { run_frames(state, sim_ai_follow_line, sim_ai_update_pairs); }
void BM_DriversNativeFloat(benchmark::State &state)
{
    run_frames(state, sim_ai_follow_line_nf, sim_ai_update_pairs_nf);
}

// Does no work: it reports a fixed 1/60 s per iteration, which makes a ratio against it the share
// of a frame used. The exact build's goal of 0.0033 thus allows about 55 microseconds, the
// native-float goal of 0.0004 about 6.7.
void BM_Frame(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / 60.0);
}

} // namespace

BENCHMARK(BM_DriversExact);
BENCHMARK(BM_DriversNativeFloat);
// Manual time makes the library use the reported figure instead of the clock. Both options become
// part of the benchmark's name, so changing the count here means changing the name in `main`.
BENCHMARK(BM_Frame)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv,
                                  {{"BM_DriversExact", "BM_Frame/iterations:10/manual_time"},
                                   {"BM_DriversNativeFloat", "BM_Frame/iterations:10/manual_time"}});
}
