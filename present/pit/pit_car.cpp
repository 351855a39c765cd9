/*
 * pit_car.cpp: the car quantities, wheel layout, wheel stands and random
 * numbers of the pit scene.
 */
#include "present/pit/pit_local.h"

#include "platform/host/host.h"
#include "sim/core/guest_runtime.h"

#include <bit>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#else
#include <fenv.h>
#endif

// Reads the car's values out of guest memory for the rest of the pit scene. Moving quantities
// exist twice in the car and are blended by pit_car_mix; fixed ones come from the spec the car
// points to, whose layout byte selects a wheel layout record. That record turns a wheel into a
// tyre number, a side along the car and a role mapping, which pit_wheel_stand combines. The
// rounding switch and the random numbers also live here.
#define CAR_SPEC 16u
#define CAR_BLEND 1364u
#define WHEEL_STRIDE 236u
#define SPEC_AXLES 24u
#define SPEC_LAYOUT_ROW 48u

#define NOT_SWITCHED -1

// Returns NOT_SWITCHED when the mode is already toward zero, so calls nest: the inner restore does
// nothing and the outermost one puts the old mode back. The result must reach pit_round_restore on
// each way out.
int pit_round_zero(void)
{
#if defined(__SSE__) || defined(__x86_64__)
    /* the SSE unit's rounding bits, read without a library call */
    if ((_mm_getcsr() & 0x6000u) == 0x6000u)
        return NOT_SWITCHED;
#else
    if (fegetround() == FE_TOWARDZERO)
        return NOT_SWITCHED;
#endif
    return plat_fpu_round_zero();
}

void pit_round_restore(int switched)
{
    if (switched != NOT_SWITCHED)
        plat_fpu_restore(switched);
}

// Weight 0 gives the value at a and weight 1 the value at b; 10 and 20 at weight 0.25 give 12.5.
// The mode is left to the caller, so the last bit depends on who calls.
float pit_car_mix(uint32_t car, uint32_t a, uint32_t b)
{
    float w = guest_read_f32(car + CAR_BLEND);
    return (1.0f - w) * guest_read_f32(car + a) + w * guest_read_f32(car + b);
}

void pit_car_position(uint32_t car, float out[3])
{
    if (!out)
        return;
    int round = pit_round_zero();
    for (uint32_t i = 0; i < 3; i++)
        out[i] = pit_car_mix(car, 2184 + 4 * i, 2212 + 4 * i);
    pit_round_restore(round);
}

void pit_car_angles(uint32_t car, float out[3])
{
    out[0] = pit_car_mix(car, 1644, 2236);
    out[1] = pit_car_mix(car, 1648, 2240);
    out[2] = pit_car_mix(car, 1652, 2244);
}

// The mask keeps reads inside the four wheel records: 5 reads as 1 and -1 as 3.
static uint32_t wheel_index(int32_t wheel) { return (uint32_t)wheel & 3u; }

float pit_wheel_lateral(uint32_t car, int32_t wheel)
{
    uint32_t k = wheel_index(wheel);
    return pit_car_mix(car, 364 + WHEEL_STRIDE * k, 2304 + 4 * k);
}

float pit_wheel_spin(uint32_t car, int32_t wheel)
{
    uint32_t k = wheel_index(wheel);
    return pit_car_mix(car, 392 + WHEEL_STRIDE * k, 2320 + 4 * k);
}

float pit_wheel_drop(uint32_t car, int32_t wheel)
{
    uint32_t k = wheel_index(wheel);
    return pit_car_mix(car, 504 + WHEEL_STRIDE * k, 2256 + 4 * k);
}

float pit_spec_f32(uint32_t car, uint32_t offset) { return guest_read_f32(guest_read_u32(car + CAR_SPEC) + offset); }

PitWheelLayout pit_wheel_layout(uint32_t car)
{
    uint32_t row = guest_read_u8(guest_read_u32(car + CAR_SPEC) + SPEC_LAYOUT_ROW);
    PitWheelLayout l;
    l.entry = PIT_WHEEL_LAYOUTS + PIT_WHEEL_LAYOUT_SIZE * row;
    l.kind = guest_read_u8(l.entry);
    l.wheels = guest_read_u8(l.entry + 1);
    return l;
}

uint32_t pit_wheel_tyre(const PitWheelLayout *layout, int32_t wheel)
{
    return guest_read_u8(layout->entry + 20 + wheel_index(wheel));
}

float pit_tyre_radius(uint32_t car, uint32_t tyre) { return pit_spec_f32(car, 708 + 4 * tyre); }
float pit_tyre_width(uint32_t car, uint32_t tyre) { return pit_spec_f32(car, 724 + 4 * tyre); }
float pit_tyre_rest_height(uint32_t car, uint32_t tyre) { return pit_spec_f32(car, 788 + 88 * tyre); }

// A positive sign byte puts the wheel at minus half the spec length, a negative one at plus half,
// and zero on the centre.
float pit_wheel_length(uint32_t car, const PitWheelLayout *layout, int32_t wheel)
{
    int8_t sign = guest_read_i8(layout->entry + 60 + wheel_index(wheel));
    float half = pit_spec_f32(car, SPEC_AXLES) * 0.5f;
    return sign > 0 ? -half : sign < 0 ? half : 0.0f;
}

// Several roles can share one wheel: in kind 1 roles 0 and 1 give wheel 0, and roles 2 and 3 give
// wheel 1. Kinds above 3 keep the role as it is.
int32_t pit_map_wheel(uint32_t car, int32_t role)
{
    static const int8_t roles[4][4] = {{0, 1, 2, 3}, {0, 0, 1, 1}, {0, 0, 1, 2}, {0, 1, 2, 2}};
    uint32_t kind = pit_wheel_layout(car).kind;
    int32_t r = (int32_t)wheel_index(role);
    return kind < 4 ? roles[kind][r] : r;
}

// A wheel outside the layout still gets its heading, with the position left at zero. With lateral
// 0.75 and width 0.25, side 1 stands at 0.875 and side 0 at 0.625.
void pit_wheel_stand(uint32_t car, int32_t wheel, int32_t side, float out[4])
{
    if (!out)
        return;
    int round = pit_round_zero();
    PitWheelLayout l = pit_wheel_layout(car);
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = side ? 4.7122498f : 1.57075f;
    if (wheel >= 0 && wheel < l.wheels && wheel < 4) {
        float half_width = pit_tyre_width(car, pit_wheel_tyre(&l, wheel)) / 2.0f;
        float lateral = pit_wheel_lateral(car, wheel);
        out[0] = side ? lateral + half_width : lateral - half_width;
        out[2] = pit_wheel_length(car, &l, wheel);
    }
    pit_round_restore(round);
}

/* The recurrence is the game's guest_random_float's; the float is built
 * from the bits below the leading one, skipping the first of them. */
float pit_random_range(int32_t *seed, float lo, float hi)
{
    if (!seed)
        return lo;
    // Unsigned arithmetic lets the recurrence wrap; signed overflow would be undefined.
    uint32_t s = ((uint32_t)*seed + 1u) * 17u;
    *seed = (int32_t)s;
    // Both halves of u are equal, so a nonzero u has at most 15 leading zeros. The exponent 126 -
    // n then keeps number below 1.
    uint32_t u = s ^ std::rotl(s, 16);
    float number = 0.0f;
    if (u != 0) {
        uint32_t n = (uint32_t)std::countl_zero(u);
        number = std::bit_cast<float>(((126u - n) << 23) | ((u << ((n + 2) % 32)) >> 9));
    }
    int round = pit_round_zero();
    // The volatile store forces the sum to be finished before the rounding mode is put back.
    volatile float r = lo + (hi - lo) * number;
    pit_round_restore(round);
    return r;
}
