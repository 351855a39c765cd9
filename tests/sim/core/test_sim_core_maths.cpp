/*
 * The game's random numbers.
 */
#include "sim/core/race_core.h"

#include <gtest/gtest.h>

#include <bit>

// The state steps as state * 17 + 17, so 0 gives 17 and 17 gives 306; the first pattern,
// 0x39880000, is 17/65536.
TEST(GuestMaths, RandomFloat)
{
    int32_t state = 0;
    EXPECT_EQ(std::bit_cast<uint32_t>(guest_random_float(&state)), 0x39880000u); /* v = 0x00110011 */
    EXPECT_EQ(state, 17);
    int32_t again = 0;
    // Brings the second state to 17 as well, so the next comparison starts both from the same
    // point.
    guest_random_float(&again);
    EXPECT_EQ(guest_random_float(&state), guest_random_float(&again));
    EXPECT_EQ(state, 17 * 17 + 17);
    state = -1; /* the state steps to 0, so v is 0 */
    EXPECT_EQ(std::bit_cast<uint32_t>(guest_random_float(&state)), 0u);
    EXPECT_EQ(state, 0);
    state = 12345;
    for (int i = 0; i < 100000; i++) {
        float r = guest_random_float(&state);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}
