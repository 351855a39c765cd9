/*
 * The car-only harness: a car dropped onto the plane settles on its
 * wheels with loads that carry its weight, and runs repeat to the bit.
 */
#include "tools/fixture/fixture_car_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/car/car.h"
#include "tests/sim/car/car_test.h"

namespace {

struct DropCase {
    float ground;
    float heading;
    float lift;
};

} // namespace

TEST(CarHarness, DroppedCarSettlesOnItsWeight)
{
    const DropCase cases[] = {{0.0f, 0.5f, 0.3f}, {3.25f, -2.0f, 0.1f}, {-1.5f, 3.0f, 0.0f}};
    for (int nf = 0; nf < 2; nf++) {
        for (const DropCase &k : cases) {
            SCOPED_TRACE(testing::Message() << (nf ? "native-float" : "exact") << " ground " << k.ground);
            CarHarness h(1, nf);
            h.ground = k.ground;
            h.place(0, 10.0f, 20.0f, k.heading);
            const uint32_t c = h.car(0);
            h.lift(0, k.lift);
            float last_height = 0.0f, travel = 0.0f;
            for (int f = 0; f < 600; f++) {
                h.frame();
                float z = guest_get(c, CAR_POSITION, 2);
                if (f >= 540)
                    travel = std::fmax(travel, std::fabs(z - last_height));
                last_height = z;
            }
            EXPECT_LT(travel, 1e-4f);
            EXPECT_LT(std::fabs(guest_get(c, CAR_VELOCITY, 2)), 1e-3f);
            const float weight = guest_get(c, CAR_MASS) * 9.799999f;
            EXPECT_EQ(guest_get(c, CAR_MASS), guest_get(h.spec(0), SPEC_MASS));
            EXPECT_NEAR(h.load_sum(0), weight, weight * 0.005f);
            /* a symmetric car: equal loads side to side, every wheel on the ground */
            float l[4];
            for (int w = 0; w < 4; w++) {
                l[w] = guest_get(guest_car_wheel(c, w), WHEEL_LOAD);
                EXPECT_GT(l[w], 0.0f) << w;
            }
            EXPECT_NEAR(l[0], l[1], weight * 1e-4f);
            EXPECT_NEAR(l[2], l[3], weight * 1e-4f);
            /* it came down about where it was dropped, above the plane: the
             * springs push along the body's slightly pitched vertical axis;
             * the tyres hold the car against that small push once their
             * slip acts; the native-float build's per-wheel sums round
             * apart side to side, a turn of less than 0.01 degree */
            EXPECT_NEAR(guest_get(c, CAR_POSITION, 0), 10.0f, 2.0f);
            EXPECT_NEAR(guest_get(c, CAR_POSITION, 1), 20.0f, 2.0f);
            EXPECT_GT(last_height, k.ground);
            EXPECT_LT(last_height, k.ground + 0.5f);
            EXPECT_NEAR(std::remainder(guest_get(c, CAR_HEADING) - k.heading, float(2.0 * kPi)), 0.0f, nf ? 2e-4f : 1e-5f);
        }
    }
}

TEST(CarHarness, RunsRepeatToTheBit)
{
    for (int nf = 0; nf < 2; nf++) {
        uint64_t hashes[2];
        for (uint64_t &hash : hashes) {
            /* a full race, asked for with more cars than it holds */
            CarHarness h(9, nf);
            ASSERT_EQ(h.world.cars, 6);
            for (int i = 0; i < 6; i++)
                h.place(i, 6.0f * float(i), 9.0f - 4.0f * float(i), 1.1f * float(i) - 2.5f);
            h.lift(1, 0.2f);
            h.controls[2].throttle = 0.5f;
            h.controls[2].steer = 0.1f;
            h.frames(240);
            hash = h.image_hash();
            /* every car stands on its wheels, none disturbed by another;
             * car 2 drives off (its loads move with its pitch) */
            for (int i = 0; i < 6; i++) {
                const float weight = guest_get(h.car(i), CAR_MASS) * 9.799999f;
                if (i == 2)
                    EXPECT_GT(guest_get(h.car(i), CAR_FORWARD_SPEED), 5.0f) << (nf ? "native-float" : "exact");
                else
                    EXPECT_NEAR(h.load_sum(i), weight, weight * 0.05f) << (nf ? "native-float" : "exact") << " car " << i;
            }
        }
        EXPECT_EQ(hashes[0], hashes[1]) << (nf ? "native-float" : "exact");
    }
}

/* A car with a hostile layout row and non-finite state runs its frames
 * without touching its neighbour: the other car ends bit for bit as it
 * does beside a well-formed car. */
TEST(CarHarness, HostileCarKeepsToItsOwnRecords)
{
    for (int nf = 0; nf < 2; nf++) {
        std::vector<uint8_t> reference;
        for (int hostile = 0; hostile < 2; hostile++) {
            CarHarness h(2, nf);
            h.place(0, 0.0f, 0.0f, 0.0f);
            h.place(1, 8.0f, 0.0f, 0.0f);
            const uint32_t c = h.car(0);
            if (hostile) {
                const uint32_t row = GUEST_WHEEL_LAYOUTS + GUEST_WHEEL_LAYOUT_SIZE;
                for (uint32_t k = 0; k < GUEST_WHEEL_LAYOUT_SIZE; k++)
                    guest_write_u8(row + k, uint8_t(k & 1 ? 255 : 200 + k));
                guest_write_u8(h.spec(0) + 48, 1);
                guest_write_u32(c + 1608, 0x7FC00000u); /* NaN velocity */
                guest_write_u32(c + 1644, 0x7F800000u); /* infinite pitch */
                guest_write_u32(c + 1652, 0xFF800001u); /* exponent 255 heading */
                for (int w = 0; w < 4; w++)
                    guest_set(guest_car_wheel(c, w), WHEEL_RIM_SPEED, 1e30f);
                guest_write_u8(h.spec(0) + 564, 5); /* the limited-slip driveline */
            }
            h.controls[0].throttle = 1.0f;
            h.frames(30);
            std::vector<uint8_t> other(GUEST_CAR_SIZE + GUEST_CAR_SPEC_SIZE);
            guest_copy_out(other.data(), h.car(1), GUEST_CAR_SIZE);
            guest_copy_out(other.data() + GUEST_CAR_SIZE, h.spec(1), GUEST_CAR_SPEC_SIZE);
            if (!hostile)
                reference = other;
            else
                EXPECT_EQ(other, reference) << (nf ? "native-float" : "exact");
        }
    }
}

namespace {

/* After every drive stage of car 0: the largest magnitude of its planar
 * motion, and whether the gear ever went down. */
struct DriveWatch {
    CarHarness *h;
    float motion = 0.0f, speed = 0.0f;
    int gear = 0, top_gear = 0;
    bool downshift = false;
    static void after(void *user, int car)
    {
        DriveWatch &w = *static_cast<DriveWatch *>(user);
        if (car != 0)
            return;
        const uint32_t c = w.h->car(0);
        for (float v : {guest_get(c, CAR_FORWARD_SPEED), guest_get(c, CAR_LATERAL_SPEED), guest_get(c, CAR_VELOCITY, 0),
                        guest_get(c, CAR_VELOCITY, 1), guest_get(c, CAR_YAW_RATE)})
            w.motion = std::fmax(w.motion, std::fabs(v));
        w.speed = guest_get(c, CAR_FORWARD_SPEED);
        int g = guest_get(c, CAR_GEAR);
        w.downshift = w.downshift || (g < w.gear && w.gear > 1);
        w.gear = g;
        w.top_gear = std::max(w.top_gear, g);
    }
};

} // namespace

TEST(CarHarness, BrakedCarAtRestStaysExactlyStill)
{
    for (int nf = 0; nf < 2; nf++) {
        SCOPED_TRACE(nf ? "native-float" : "exact");
        CarHarness h(1, nf);
        h.place(0, 0.0f, 0.0f, 0.3f);
        h.controls[0].brake = 1.0f;
        h.frames(120); /* the body settles on its springs */
        DriveWatch w{&h};
        h.after_drive = DriveWatch::after;
        h.after_drive_user = &w;
        h.frames(300);
        EXPECT_EQ(w.motion, 0.0f);
    }
}

TEST(CarHarness, FullThrottleClimbsThroughTheGearsAndTheBrakesStopTheCar)
{
    for (int nf = 0; nf < 2; nf++) {
        SCOPED_TRACE(nf ? "native-float" : "exact");
        CarHarness h(1, nf);
        h.place(0, 0.0f, 0.0f, 0.0f);
        h.controls[0].brake = 1.0f;
        h.frames(120);
        DriveWatch w{&h};
        h.after_drive = DriveWatch::after;
        h.after_drive_user = &w;
        h.controls[0] = CarHarnessControls{};
        h.controls[0].throttle = 1.0f;
        /* It gains speed over every stretch of four seconds (a shift
         * opens the clutch for a moment). */
        float last = 0.0f;
        for (int stretch = 0; stretch < 5; stretch++) {
            h.frames(240);
            EXPECT_GT(w.speed, last + 1.0f) << "stretch " << stretch;
            last = w.speed;
        }
        EXPECT_FALSE(w.downshift);
        EXPECT_GE(w.top_gear, 4);
        /* About 290 PS on 1.3 t: beyond 100 km/h well inside 20 s. */
        EXPECT_GT(w.speed, 100.0f / 3.6f);
        h.controls[0] = CarHarnessControls{};
        h.controls[0].brake = 1.0f;
        int frames = 0;
        while (w.speed != 0.0f && frames < 900) {
            h.frame();
            ++frames;
        }
        EXPECT_EQ(bits_of(w.speed), 0u) << "after " << frames << " frames";
        /* Braking from about 50 m/s at below 1.5 g takes over 3 s. */
        EXPECT_GT(frames, 180);
    }
}

namespace {

/* Six cars on fixed inputs: full throttle, throttle with steering, a
 * late brake, a slow car, a handbrake turn and a weaving car. */
void race_inputs(CarHarness &h, int frame)
{
    const float weave = (frame / 120) % 2 ? 0.08f : -0.08f;
    h.controls[0] = {0.0f, 1.0f, 0.0f, 0.0f};
    h.controls[1] = {0.05f, 0.8f, 0.0f, 0.0f};
    h.controls[2] = frame < 900 ? CarHarnessControls{0.0f, 1.0f, 0.0f, 0.0f} : CarHarnessControls{0.0f, 0.0f, 1.0f, 0.0f};
    h.controls[3] = {-0.02f, 0.3f, 0.0f, 0.0f};
    h.controls[4] = frame < 1200 ? CarHarnessControls{0.1f, 0.7f, 0.0f, 0.0f} : CarHarnessControls{0.3f, 0.0f, 0.4f, 1.0f};
    h.controls[5] = {weave, 0.6f, 0.0f, 0.0f};
}

struct RaceHashes {
    uint64_t at1, at600, at3600;
};

RaceHashes run_race(bool nf)
{
    CarHarness h(6, nf);
    for (int i = 0; i < 6; i++)
        h.place(i, 12.0f * float(i), 5.0f * float(i % 2), 0.0f);
    RaceHashes r{};
    for (int frame = 1; frame <= 3600; frame++) {
        race_inputs(h, frame);
        h.frame();
        if (frame == 1)
            r.at1 = h.image_hash();
        else if (frame == 600)
            r.at600 = h.image_hash();
    }
    r.at3600 = h.image_hash();
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(h.setup_built[size_t(i)]) << "car " << i << " from its car code";
    EXPECT_GT(guest_get(h.car(0), CAR_FORWARD_SPEED), 30.0f) << (nf ? "native-float" : "exact");
    return r;
}

} // namespace

/* The whole race image after 1, 600 and 3,600 frames, pinned: the same in
 * every run and process, and for the exact build on every host (its
 * arithmetic is integer work); the native-float build repeats itself. */
TEST(CarHarness, SixCarRaceImageHashesArePinned)
{
    const RaceHashes pinned[2] = {
        {0x5717667527e66ee7ull, 0xa902351ab1dd7a9full, 0x1fb2987f66d5c0a0ull}, /* exact */
        {0x2c93eb10d3c47117ull, 0xdc5bb7e32d5c91b2ull, 0x57ce7765f822dfbaull}, /* native-float */
    };
    for (int nf = 0; nf < 2; nf++) {
        /* each run is held to the pinned values, so every run and every
         * process agrees */
        const RaceHashes a = run_race(nf);
        const char *build = nf ? "native-float" : "exact";
        EXPECT_EQ(a.at1, pinned[nf].at1) << build << std::hex << " frame 1: 0x" << a.at1;
        EXPECT_EQ(a.at600, pinned[nf].at600) << build << std::hex << " frame 600: 0x" << a.at600;
        EXPECT_EQ(a.at3600, pinned[nf].at3600) << build << std::hex << " frame 3600: 0x" << a.at3600;
    }
}
