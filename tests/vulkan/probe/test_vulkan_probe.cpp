/* The capability probe on a fake loader library whose devices have the
 * faults the probe must name, without a GPU on either host; then the
 * check commands on the host's own loader (lavapipe natively). */
#include "vulkan/probe/vulkan_probe.h"

#include "tools/fixture/fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Must match the signature of both exported counters, since the lookup returns an untyped pointer
// that is cast to it.
typedef int (*FakeCount)(void);

/* Holds the fake library for the whole case, so that its counters
 * outlive the probe's own load and unload of it. */
class Probe : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The system loads a library once per process for a given path, so the probe's own load of
        // this path shares these counters.
        library = SDL_LoadObject(KIVO_FAKE_VULKAN_LOADER);
        ASSERT_NE(library, nullptr) << SDL_GetError();
        live = (FakeCount)SDL_LoadFunction(library, "fake_vk_live_objects");
        family = (FakeCount)SDL_LoadFunction(library, "fake_vk_device_family");
        // A fatal failure in SetUp keeps the test body from running, so the bodies may call both
        // pointers unchecked.
        ASSERT_TRUE(live && family);
    }
    void TearDown() override
    {
        // Unset again so that a fault chosen by one case does not reach the next.
        fixture_set_env("KIVO_FAKE_VK", nullptr);
        SDL_UnloadObject(library);
    }
    void *library = nullptr;
    FakeCount live = nullptr, family = nullptr;
};

} // namespace

TEST_F(Probe, DevicesAndTheirFaults)
{
    // One row per run of the probe. With a create_error set, the fields after it are not compared,
    // which is why the no-fill row can leave the device name empty.
    struct Case {
        const char *mode;
        const char *create_error; /* "": the probe opens */
        const char *device;
        // The index the probe passed to vkCreateDevice. Failed rows do not check it, since the
        // fake still holds the value of an earlier row.
        int family;
        // They differ in the second row alone, where a sound transfer of 1 must fail against 2 and
        // name the first wrong word.
        uint32_t fill, expected;
        const char *transfer_error; /* "": the test passes */
    } cases[] = {
        {"", "", "Fake GPU", 0, VULKAN_PROBE_CHECK_WORD, VULKAN_PROBE_CHECK_WORD, ""},
        {"", "", "Fake GPU", 0, 1, 2, "Vulkan readback word 0: 00000001 != 00000002"},
        {"no-instance", "vkCreateInstance (Vulkan result -9)", "", -1, 0, 0, ""},
        {"no-devices", "No Vulkan device with a graphics queue", "", -1, 0, 0, ""},
        {"no-graphics", "No Vulkan device with a graphics queue", "", -1, 0, 0, ""},
        {"later-device", "", "Fake GPU 2", 0, 7, 7, ""},
        {"later-family", "", "Fake GPU", 2, 7, 7, ""},
        {"no-fill", "Missing Vulkan entry point: vkCmdFillBuffer", "", 0, 0, 0, ""},
        {"no-coherent", "", "Fake GPU", 0, 7, 7, "No host-visible coherent Vulkan memory"},
        {"timeout", "", "Fake GPU", 0, 7, 7, "Vulkan transfer submission/wait (Vulkan result 2)"},
        {"bad-word", "", "Fake GPU", 0, VULKAN_PROBE_CHECK_WORD, VULKAN_PROBE_CHECK_WORD,
         "Vulkan readback word 513: 00000000 != 4b49564f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " fill " + std::to_string(c.fill));
        fixture_set_env("KIVO_FAKE_VK", c.mode);
        // The old text shows that a successful create empties the buffer rather than leaving it
        // alone.
        char error[256] = "stale";
        VulkanProbe *probe = vulkan_probe_create(KIVO_FAKE_VULKAN_LOADER, error, sizeof error);
        if (c.create_error[0]) {
            EXPECT_EQ(probe, nullptr);
            EXPECT_STREQ(error, c.create_error);
        } else {
            // Ends the whole test, not just this row, because the calls below need a probe.
            ASSERT_NE(probe, nullptr) << error;
            EXPECT_STREQ(error, "");
            EXPECT_STREQ(vulkan_probe_device_name(probe), c.device);
            EXPECT_EQ(family(), c.family);
            int passed = vulkan_probe_transfer_test(probe, c.fill, c.expected, error, sizeof error);
            // The result must agree with the text: 1 with an empty error, 0 with a reason.
            EXPECT_EQ(passed, c.transfer_error[0] == 0);
            EXPECT_STREQ(error, c.transfer_error);
            vulkan_probe_destroy(probe);
        }
        // Checked after failed rows too: in no-fill mode, for example, whatever was made before
        // the missing function was noticed has to be gone again.
        EXPECT_EQ(live(), 0) << "everything the probe made is released";
    }
}

TEST_F(Probe, BadArguments)
{
    char error[256];
    // Without room for a reason there is no probe either, even though the fake device would work.
    EXPECT_EQ(vulkan_probe_create(KIVO_FAKE_VULKAN_LOADER, nullptr, 16), nullptr);
    EXPECT_EQ(vulkan_probe_create(KIVO_FAKE_VULKAN_LOADER, error, 0), nullptr);
    // A null probe is accepted by each call: an empty name, nothing to destroy, a failed transfer.
    EXPECT_STREQ(vulkan_probe_device_name(nullptr), "");
    vulkan_probe_destroy(nullptr);
    EXPECT_EQ(vulkan_probe_transfer_test(nullptr, 1, 1, error, sizeof error), 0);
    /* a short buffer gets as much of the text as fits */
    fixture_set_env("KIVO_FAKE_VK", "no-devices");
    // Ten bytes hold nine characters and the terminator, which is just "No Vulkan" out of the
    // longer message.
    char small[10];
    EXPECT_EQ(vulkan_probe_create(KIVO_FAKE_VULKAN_LOADER, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "No Vulkan");
    EXPECT_EQ(live(), 0);
}

TEST(ProbeLoader, MissingLoaderNamesTheLoader)
{
    char error[256];
    EXPECT_EQ(vulkan_probe_create("no-such-vulkan-loader-library", error, sizeof error), nullptr);
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(std::string(error).rfind("Vulkan loader: ", 0), 0u) << error;
    // The prefix is 15 characters; anything longer carries the reason.
    EXPECT_GT(strlen(error), strlen("Vulkan loader: ")) << "with the loader's reason";
#ifdef _WIN32
    EXPECT_STREQ(vulkan_probe_default_loader(), "vulkan-1.dll");
#else
    EXPECT_STREQ(vulkan_probe_default_loader(), "libvulkan.so.1");
#endif
}

// -1 means the arguments are not this command and the program should go on. Both a word after the
// option and a word before it give that answer.
TEST(ProbeCommand, OnlyTheSoleArgumentIsTheCommand)
{
    char program[] = "kivo", check[] = "--vulkan-check", other[] = "x";
    char *alone[] = {program, nullptr};
    char *more[] = {program, check, other, nullptr};
    char *first[] = {program, other, check, nullptr};
    EXPECT_EQ(vulkan_check_command(1, alone), -1);
    EXPECT_EQ(vulkan_check_command(3, more), -1);
    EXPECT_EQ(vulkan_check_command(3, first), -1);
    // The count alone would fit, so the null array itself has to be noticed.
    EXPECT_EQ(vulkan_check_command(2, nullptr), -1);
    char *wrong[] = {program, other, nullptr};
    EXPECT_EQ(vulkan_check_command(2, wrong), -1);
}

/* The host's own loader: lavapipe natively; under wine, its Vulkan when it
 * reaches the host's driver. */
TEST(ProbeCommand, HostDevice)
{
    // Receives the device name when one is found and the reason when not, so it is printed in
    // either case.
    char name[256];
    int found = vulkan_check_quiet(name, sizeof name);
#ifdef _WIN32
    if (!found)
        GTEST_SKIP() << "no Vulkan device was found in this process: " << name;
#endif
    ASSERT_EQ(found, 1) << name;
    EXPECT_GT(strlen(name), 0u);
    char program[] = "kivo", check[] = "--vulkan-check";
    char *args[] = {program, check, nullptr};
    // The command writes its line to stderr, which is captured so that its full text can be
    // compared.
    testing::internal::CaptureStderr();
    int code = vulkan_check_command(2, args);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(err, std::string("Kivo Engine Vulkan: ") + name + "; transfer/readback passed\n");
}

TEST(ProbeCommand, NoDriverFails)
{
    // The Vulkan loader takes its driver list from this variable; a path that does not exist
    // leaves it without drivers.
    fixture_set_env("VK_ICD_FILENAMES", "/nonexistent");
    char text[256];
    int found = vulkan_check_quiet(text, sizeof text);
#ifdef _WIN32
    if (found) {
        // Restored before the skip, because GTEST_SKIP returns from the test at once.
        fixture_set_env("VK_ICD_FILENAMES", nullptr);
        GTEST_SKIP() << "wine's Vulkan does not read the driver list of this process";
    }
#endif
    EXPECT_EQ(found, 0);
    EXPECT_GT(strlen(text), 0u) << "a reason";
    char program[] = "kivo", check[] = "--vulkan-check";
    char *args[] = {program, check, nullptr};
    testing::internal::CaptureStderr();
    int code = vulkan_check_command(2, args);
    std::string err = testing::internal::GetCapturedStderr();
    // Restored before the checks, so the tests after this one see the host's drivers again.
    fixture_set_env("VK_ICD_FILENAMES", nullptr);
    EXPECT_EQ(code, 1);
    // The command prints the same reason that the quiet check returned, so the two cannot drift
    // apart unnoticed.
    EXPECT_EQ(err, std::string(text) + "\n");
}
