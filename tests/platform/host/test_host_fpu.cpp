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
