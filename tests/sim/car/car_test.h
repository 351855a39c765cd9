/*
 * car_test.h: small helpers the car simulation's tests share.
 */
#ifndef KIVO_TESTS_SIM_CAR_TEST_H
#define KIVO_TESTS_SIM_CAR_TEST_H

#include <bit>
#include <cfenv>
#include <cstdint>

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

#endif
