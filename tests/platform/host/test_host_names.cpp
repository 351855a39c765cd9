/*
 * Checks three small parts of the host layer by direct calls: the mapping between backend names
 * and numbers, the scripted answer to dialogs, and the clock. The dialog answer is state that
 * outlives a test, so the test that changes it sets -1 again at its end.
 */
#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostNames, BackendNamesRoundTripAndAreCaseSensitive)
{
    struct Case {
        const char *name;
        int backend;
    } cases[] = {{"opengl", 0}, {"vulkan", 1}, {"Vulkan", -1}, {"OpenGL", -1}, {"", -1}, {"opengl ", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(video_backend_from_name(c.name), c.backend) << c.name;
    EXPECT_EQ(video_backend_from_name(nullptr), -1);
    EXPECT_STREQ(video_backend_name(0), "opengl");
    EXPECT_STREQ(video_backend_name(1), "vulkan");
    EXPECT_STREQ(video_backend_name(2), "unknown");
    EXPECT_STREQ(video_backend_name(-1), "unknown");
    EXPECT_EQ(video_backend_error(0), nullptr);
    EXPECT_EQ(video_backend_error(1), nullptr);
    EXPECT_STREQ(video_backend_error(7), "Unknown graphics backend. Select OpenGL to play.");
}

TEST(HostConfirm, ScriptedAnswerDecides)
{
    plat_set_dialog_answer(-1);
    EXPECT_EQ(plat_dialog_answer(), -1);
    EXPECT_EQ(plat_confirm("Exit", "Exit the game?", 1), -1);
    EXPECT_EQ(plat_confirm("Note", "Saved.", 0), -1);

    plat_set_dialog_answer(0);
    EXPECT_EQ(plat_confirm("Exit", "Exit the game?", 1), 0);
    // With 0 as the last argument there is nothing to decline, so a scripted 0 still comes back as
    // 1.
    EXPECT_EQ(plat_confirm("Note", "Saved.", 0), 1);

    plat_set_dialog_answer(1);
    EXPECT_EQ(plat_confirm("Exit", "Exit the game?", 1), 1);
    EXPECT_EQ(plat_dialog_answer(), 1);
    plat_set_dialog_answer(-1);
}

TEST(HostClock, NeverGoesBackwardsAndSleeps)
{
    uint64_t a = plat_now_ns();
    plat_sleep_ms(5);
    uint64_t b = plat_now_ns();
    // Only 4 of the 5 ms are demanded, which leaves room for coarse timers.
    EXPECT_GE(b, a + 4000000u);
    uint64_t prev = b;
    for (int i = 0; i < 1000; i++) {
        uint64_t t = plat_now_ns();
        ASSERT_GE(t, prev);
        prev = t;
    }
}
