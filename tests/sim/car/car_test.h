/*
 * car_test.h: small helpers the car simulation's tests share.
 */
#ifndef KIVO_TESTS_SIM_CAR_TEST_H
#define KIVO_TESTS_SIM_CAR_TEST_H

#include <bit>
#include <cfenv>
#include <cstdint>
#include <vector>

#include "sim/car/car.h"
#include "tools/fixture/fixture_guest_car.h"
#include "tools/fixture/fixture_guest_world.h"

/* The race session runs lifted code under round toward zero; the
 * native-float build and the host references need it too. */
struct HostRoundToZero {
    int saved = std::fegetround();
    HostRoundToZero() { std::fesetround(FE_TOWARDZERO); }
    ~HostRoundToZero() { std::fesetround(saved); }
    HostRoundToZero(const HostRoundToZero &) = delete;
    HostRoundToZero &operator=(const HostRoundToZero &) = delete;
};

inline constexpr double kPi = 3.14159265358979323846;

static inline uint32_t bits_of(float v) { return std::bit_cast<uint32_t>(v); }
static inline float float_of(uint32_t b) { return std::bit_cast<float>(b); }

/* The two builds of a routine, for tests that run a case through both. */
template <typename F> struct Twin {
    const char *name;
    F fn;
};

/* One car of a GuestWorld on layout row 0 of the game tables: four
 * wheels, 0 front left, 1 front right, 2 rear left, 3 rear right, on
 * axle records 0 and 1 with partners 0-1 and 2-3. The spec is zero; a
 * test writes the fields its case reads. */
struct FrameCar {
    GuestWorld world{1};
    uint32_t car, spec, layout;
    FrameCar()
    {
        fixture_car_game_tables();
        car = world.car(0);
        spec = world.spec(0);
        layout = guest_spec_layout(spec);
    }
    uint32_t wheel(int i) const { return guest_car_wheel(car, i); }
    uint32_t contact(int i) const { return guest_car_contact(car, i); }
    uint32_t axle(int r) const { return guest_spec_axle(spec, r); }
    /* A copy of the car and spec records, to see what a routine wrote. */
    std::vector<uint8_t> snapshot() const
    {
        std::vector<uint8_t> b(GUEST_CAR_SIZE + GUEST_CAR_SPEC_SIZE);
        guest_copy_out(b.data(), car, GUEST_CAR_SIZE);
        guest_copy_out(b.data() + GUEST_CAR_SIZE, spec, GUEST_CAR_SPEC_SIZE);
        return b;
    }
};

#endif
