/*
 * The float unit's switch to round toward zero and back, in its checked
 * form: the mode handed back, restoring only a mode that differs, and a
 * mode that cannot be put back reported as such.
 */
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <cfenv>

TEST(HostFpu, CheckedSwitchAndRestore)
{
    const int modes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    for (int mode : modes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        int saved = -1;
        ASSERT_EQ(plat_fpu_round_zero_checked(&saved), 1) << mode;
        EXPECT_EQ(saved, mode);
        EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
        /* a second switch inside the first hands back round toward zero */
        int inner = -1;
        ASSERT_EQ(plat_fpu_round_zero_checked(&inner), 1);
        EXPECT_EQ(inner, FE_TOWARDZERO);
        EXPECT_EQ(plat_fpu_restore_checked(inner), 1);
        EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
        EXPECT_EQ(plat_fpu_restore_checked(saved), 1);
        EXPECT_EQ(std::fegetround(), mode);
    }
    std::fesetround(FE_TONEAREST);
}

/* The plain pair switches both units: what fenv reports and how float
 * and double division round, and puts the caller's mode back. */
TEST(HostFpu, PlainSwitchRoundsBothWaysAndRestores)
{
    const int modes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
    volatile float one = 1.0f, three = 3.0f;
    volatile double d_one = 1.0, d_three = 3.0;
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
    const float third_zero = one / three;
    const double d_third_zero = d_one / d_three;
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    const float third_up = one / three;
    ASSERT_NE(third_zero, third_up);
    for (int mode : modes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        const int saved = plat_fpu_round_zero();
        EXPECT_EQ(saved, mode);
        EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
        EXPECT_EQ(one / three, third_zero) << mode;
        EXPECT_EQ(d_one / d_three, d_third_zero) << mode;
        plat_fpu_restore(saved);
        EXPECT_EQ(std::fegetround(), mode);
        if (mode == FE_UPWARD) {
            EXPECT_EQ(one / three, third_up);
        }
    }
    std::fesetround(FE_TONEAREST);
}

TEST(HostFpu, CheckedFailures)
{
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(plat_fpu_round_zero_checked(nullptr), 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    /* a word that is no rounding mode cannot be put back */
    int saved = 0;
    ASSERT_EQ(plat_fpu_round_zero_checked(&saved), 1);
    EXPECT_EQ(plat_fpu_restore_checked(0x7777), 0);
    EXPECT_EQ(plat_fpu_restore_checked(saved), 1);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}
