/*
 * The program on the test disc with the Vulkan back end (lavapipe): the
 * boot page with its lit ModelFace and the hub menu look as the OpenGL
 * runs' pictures do, the start-up says it draws with reversed float
 * depth, and a second start with the same cache folder finds the first
 * run's pipeline recipes and prepares its pipelines from them.
 */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

struct Shot {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

Shot load(const std::string &path)
{
    Shot s;
    uint8_t *pixels = plat_load_png(path.c_str(), &s.width, &s.height);
    if (pixels)
        s.rgba.assign(pixels, pixels + size_t(s.width) * size_t(s.height) * 4);
    free(pixels);
    return s;
}

/* Pixels with a channel more than 2 apart. */
size_t pixels_apart(const Shot &a, const Shot &b)
{
    size_t apart = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        for (int k = 0; k < 3; k++)
            if (abs((int)a.rgba[i + k] - (int)b.rgba[i + k]) > 2) {
                apart++;
                break;
            }
    return apart;
}

class ProgramVulkan : public ::testing::Test {
  protected:
    FixtureProgramRun run(const std::vector<std::string> &more, bool vulkan)
    {
        FixtureProgramOptions o;
        o.root = dir.file(std::string("run-") + std::to_string(runs++) + "/");
        o.timeout_seconds = 240;
        if (vulkan) {
            o.env.push_back({"KIVO_GRAPHICS_API", "vulkan"});
            o.env.push_back({"KIVO_VK_CACHE_DIR", dir.file("cache")});
#ifndef _WIN32
            /* lavapipe stays mapped to the end, so that what it keeps is
             * named in a sanitizer build's leak report, and left out */
            static const std::string suppressions = dir.write(
                "lsan.supp", std::string("leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libvulkan_lvp.so\n"));
            const char *lsan = getenv("LSAN_OPTIONS");
            o.env.push_back({"LSAN_OPTIONS", std::string(lsan ? lsan : "") + ":suppressions=" + suppressions});
#ifdef KIVO_GL_DRIVER_FILE
            o.env.push_back({"LD_PRELOAD", "libGLX_mesa.so.0 " KIVO_GL_DRIVER_FILE " libvulkan.so.1 libvulkan_lvp.so"});
#endif
#endif
        }
        std::vector<std::string> args = {KIVO_FIXTURE_DISC_IMAGE};
        args.insert(args.end(), more.begin(), more.end());
        FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, args, o);
        EXPECT_FALSE(r.timed_out);
        for (const char *bad : {"Sanitizer", "runtime error:", "Vulkan command failed", "Vulkan shader:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
        return r;
    }
    FixtureTempDir dir;
    int runs = 0;
};

} // namespace

/* Four starts of the program (two on each back end): the case takes some
 * 20 seconds under the sanitizers. */
TEST_F(ProgramVulkan, MenusLookAsOnOpenGLAndTheSecondStartPreparesItsPipelines)
{
    const std::string gl_boot = dir.file("gl-boot.png"), vk_boot = dir.file("vk-boot.png");
    const std::string gl_hub = dir.file("gl-hub.png"), vk_hub = dir.file("vk-hub.png");
    FixtureProgramRun first = run({"boot", "--no-config", "--shot", vk_boot}, true);
#ifdef _WIN32
    if (first.exit_code != 0 && first.err.find("Vulkan: ") != std::string::npos)
        GTEST_SKIP() << "no Vulkan device under wine: " << first.err;
#endif
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.err.find("Vulkan: reversed float depth\n"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("Vulkan variants: loaded 0 recipes\n"), std::string::npos) << first.err;
    EXPECT_NE(first.out.find("model TitleRoot/Model mode=1"), std::string::npos) << first.out;

    /* The hub's cursor would follow the X server's pointer, which other
     * cases running beside this one move: with the desktop input off it
     * glides by the clock from the middle of the screen to the focused
     * button, and both pictures are taken once it is there. The menus'
     * clock advances at most 1/30 s a frame, so on a loaded host with
     * slow frames the glide takes several seconds of wall time. */
    const std::string hub_settings = dir.write("hub.ini", "controls.desktop_menu=0\n");
    const std::vector<std::string> hub = {"--config-file", hub_settings, "--shot-delay", "8", "--shot"};
    std::vector<std::string> args = hub;
    args.push_back(vk_hub);
    FixtureProgramRun second = run(args, true);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    const std::vector<std::string> lines = fixture_text_lines(second.err);
    const std::vector<std::string> loaded = fixture_lines_starting(lines, "Vulkan variants: loaded ");
    ASSERT_EQ(loaded.size(), 1u) << second.err;
    EXPECT_GT(atoi(loaded[0].c_str() + strlen("Vulkan variants: loaded ")), 0) << loaded[0];
    EXPECT_FALSE(fixture_lines_starting(lines, "Vulkan variants: prepared ").empty()) << second.err;

    ASSERT_EQ(run({"boot", "--no-config", "--shot", gl_boot}, false).exit_code, 0);
    args = hub;
    args.push_back(gl_hub);
    ASSERT_EQ(run(args, false).exit_code, 0);
    const struct {
        const std::string &vulkan, &opengl;
    } pairs[] = {{vk_boot, gl_boot}, {vk_hub, gl_hub}};
    for (const auto &p : pairs) {
        Shot a = load(p.vulkan), b = load(p.opengl);
        ASSERT_EQ(a.width, 1280) << p.vulkan;
        ASSERT_EQ(b.width, a.width);
        ASSERT_EQ(b.height, a.height);
        EXPECT_LE(pixels_apart(a, b), a.rgba.size() / 4 / 500) << p.vulkan << " against " << p.opengl;
    }
}
