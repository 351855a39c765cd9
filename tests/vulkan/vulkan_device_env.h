/*
 * vulkan_device_env.h: the device cases' fixture: an SDL window with
 * Vulkan support (hidden unless a case shows it) and the renderer on it,
 * with Khronos' validation layer on; any message the layer logs fails the
 * case. Where the process has no Vulkan device (wine without a way to the
 * host's driver) the case is skipped with the reason.
 */
#ifndef KIVO_TESTS_VULKAN_DEVICE_ENV_H
#define KIVO_TESTS_VULKAN_DEVICE_ENV_H

#include "vulkan/vulkan_testing.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

/* The text of what `f` throws, or "" when it returns. */
static inline std::string error_of(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "";
}

/* Switches the back end reads; each case starts with none of them. */
static const char *const vulkan_test_switches[] = {
    "KIVO_VK_TRANSIENT_TARGETS", "KIVO_VK_SPLIT_PRESENT", "KIVO_VK_UNCACHED_DESCRIPTORS", "KIVO_VK_LOW_LATENCY",
    "KIVO_VK_REPEAT_COMMANDS",   "KIVO_VK_PROFILE_DRAWS", "KIVO_GPU_PROFILE",             "KIVO_VK_COUNTS",
    "KIVO_VK_PROFILE_PASSES",    "KIVO_VK_STREAM_GEOMETRY", "KIVO_VK_PROFILE_ORDER",      "KIVO_VK_SKIP_PREPARE",
    "KIVO_VK_NO_PIPELINE_CACHE", "KIVO_VK_SKIP_VARIANTS",   "KIVO_DUMP_SHADERS",          "KIVO_SPEED_TRACE",
};

class VulkanDevice : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (const char *s : vulkan_test_switches)
            fixture_set_env(s, nullptr);
        /* the pipeline cache and recipes of a case stay in its folder */
        fixture_set_env("KIVO_VK_CACHE_DIR", dir.file("cache").c_str());
        log_path = dir.file("validation.txt");
        std::string settings = "khronos_validation.report_flags = error,warn\n"
                               "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
                               "khronos_validation.log_filename = " +
                               log_path + "\n";
        fixture_set_env("VK_LAYER_SETTINGS_PATH", dir.write("vk_layer_settings.txt", settings).c_str());
        fixture_set_env("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        for (const char *s : vulkan_test_switches)
            fixture_set_env(s, nullptr);
        fixture_set_env("VK_INSTANCE_LAYERS", nullptr);
        fixture_set_env("VK_LAYER_SETTINGS_PATH", nullptr);
        fixture_set_env("KIVO_VK_CACHE_DIR", nullptr);
        std::vector<uint8_t> log = fixture_read_file(log_path);
        std::string text(log.begin(), log.end()), reported;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            at = end == std::string::npos ? text.size() : end + 1;
            bool allowed = false;
            for (const std::string &id : allowed_messages)
                allowed = allowed || line.find(id) != std::string::npos;
            if (!allowed && line.rfind("    ", 0) != 0)
                reported += line;
        }
        EXPECT_EQ(reported, "") << "the validation layer reported";
    }
    /* The window and the renderer; false (with the reason in `why`) when
     * there is no device. */
    bool open(int width, int height, int vsync = 1, bool shown = false)
    {
        window = SDL_CreateWindow("Kivo Engine Vulkan test", 0, 0, width, height,
                                  SDL_WINDOW_VULKAN | SDL_WINDOW_RESIZABLE | (shown ? 0 : SDL_WINDOW_HIDDEN));
        if (!window) {
            why = std::string("no window: ") + SDL_GetError();
            return false;
        }
        if (!vulkan_init(window, vsync)) {
            why = SDL_GetError();
            return false;
        }
        r = kivo::Renderer::Instance();
        return true;
    }
    void close()
    {
        vulkan_shutdown();
        r = nullptr;
        if (window)
            SDL_DestroyWindow(window);
        window = nullptr;
    }
    FixtureTempDir dir;
    std::string log_path;
    /* message ids a case expects from the validation layer */
    std::vector<std::string> allowed_messages;
    std::string why;
    SDL_Window *window = nullptr;
    kivo::Renderer *r = nullptr;
};

/* Natively every case must find lavapipe; under wine a missing device
 * skips the case. */
#ifdef _WIN32
#define VULKAN_OPEN_OR_SKIP(...)                                                               \
    do {                                                                                       \
        if (!open(__VA_ARGS__))                                                                \
            GTEST_SKIP() << "no Vulkan device was found in this process: " << why;             \
    } while (0)
#else
#define VULKAN_OPEN_OR_SKIP(...) ASSERT_TRUE(open(__VA_ARGS__)) << why
#endif

#endif
