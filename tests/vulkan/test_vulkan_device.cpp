/* The renderer on a real device (lavapipe under Xvfb): set-up against
 * vulkaninfo's view of the device, the switches, a missing driver, the
 * swapchain and its presentation (read back from the screen by
 * ImageMagick), a minimised window, failures reported once, the slots and
 * the GPU profile. */
#include "tests/vulkan/vulkan_device_env.h"

#include <regex>
#include <sstream>

#ifndef _WIN32
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <stdio.h>
#endif

namespace {

// A closing newline adds no empty entry, so "a\nb\n" gives two lines and an empty text gives none.
// The tests that count lines exactly rely on this.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Searching backwards from position 0 can only match at the very start, so this is a prefix test:
// a line that has `start` further in is not counted.
int count_lines(const std::string &text, const std::string &start)
{
    int n = 0;
    for (const std::string &l : lines(text))
        n += l.rfind(start, 0) == 0;
    return n;
}

/* A frame of `height` rows: GL-style, bottom row first, so rows from
 * height/2 up are the top half on screen. */
std::vector<uint8_t> halves(int width, int height, const uint8_t top[4], const uint8_t bottom[4])
{
    std::vector<uint8_t> px((size_t)width * height * 4);
    // With an odd height the extra row belongs to the top: of 5 rows, 0 and 1 are bottom and 2 to
    // 4 are top.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            memcpy(&px[((size_t)y * width + x) * 4], y >= height / 2 ? top : bottom, 4);
    return px;
}

const uint8_t red[4] = {255, 0, 0, 255};
const uint8_t blue[4] = {0, 0, 255, 255};

/* Fills framebuffer 0 and presents. */
void present_halves(kivo::Renderer *r, const uint8_t top[4], const uint8_t bottom[4])
{
    // The size comes from the image, not the window, so the upload fits even when a test has just
    // resized the window. A failed ASSERT here leaves only this helper; the test that called it
    // goes on.
    kivo::ImageRef fb = r->ColorImageOf(0);
    ASSERT_TRUE(fb);
    std::vector<uint8_t> px = halves(fb->width, fb->height, top, bottom);
    r->UploadImage(*fb, 0, 0, 0, fb->width, fb->height, GL_RGBA, px.data());
    // Given up before the present, which may replace the default image, so that no reference to
    // the old one is held across it.
    fb.reset();
    vulkan_present();
}

#ifndef _WIN32
// Returns what the command writes to its standard output. A command that cannot be run gives an
// empty string, which the set-up test takes to mean that the tool is missing.
std::string run_output(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

/* "name = value" of vulkaninfo's first device. */
std::string vulkaninfo_value(const std::string &info, const std::string &name)
{
    // The search stops at the first match, hence the first device. `name` goes into the pattern as
    // it is, so it must hold no regex characters. The value runs to the end of its line, and a
    // name that is not found gives an empty string.
    std::smatch m;
    if (std::regex_search(info, m, std::regex("\\n\\s*" + name + "\\s*= ([^\\n]*)")))
        return m[1];
    return "";
}
#endif

} // namespace

TEST_F(VulkanDevice, SetUpMatchesTheDriver)
{
    // Captured from before the device opens, because the whole log is compared: one unexpected
    // line of output fails the test.
    testing::internal::CaptureStderr();
    bool opened = open(64, 48);
    std::string err = testing::internal::GetCapturedStderr();
#ifdef _WIN32
    if (!opened)
        GTEST_SKIP() << "no Vulkan device was found in this process: " << why;
#endif
    ASSERT_TRUE(opened) << why;
    /* the pipeline cache and its recipes load before the frame slots */
    EXPECT_EQ(err, std::string("Vulkan variants: loaded 0 recipes\nVulkan pipeline cache: loaded 0 bytes\n"
                               "Vulkan renderer: ") +
                       r->properties.deviceName + "\n");
    EXPECT_EQ(vulkan_is_active(), 1);
    EXPECT_TRUE(r->white_texture);
    EXPECT_EQ(r->white_texture->layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_TRUE(r->dirty) << "the first present builds the swapchain";
    // Opening a device leaves the swapchain unbuilt, so tests that look at it have to present
    // first.
    EXPECT_EQ(r->swapchain, VK_NULL_HANDLE);
    // No GL name has been handed out: the white texture took none, and numbering starts at 1
    // because GL reserves 0.
    EXPECT_EQ(r->next_name, 1u);
    // The window is 64 wide, so this starting value does not come from the drawable's size.
    EXPECT_EQ(r->gl.viewport[2], 640);
    EXPECT_EQ(r->current.staging.size, kivo::kStagingBytes);
    EXPECT_NE(r->spare.command_buffer, VK_NULL_HANDLE);
    EXPECT_FALSE(r->low_latency);
    VulkanStats s;
    vulkan_get_stats(&s);
    EXPECT_EQ(s.submits, 1u) << "the white texture's upload";
    EXPECT_EQ(s.buffer_updates, 1u);
    int w = 0, h = 0;
    vulkan_get_drawable_size(window, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
#ifndef _WIN32
    std::string info = run_output("vulkaninfo 2>/dev/null");
    if (info.empty())
        GTEST_SKIP() << "vulkaninfo is not installed";
    EXPECT_EQ(vulkaninfo_value(info, "deviceName"), r->properties.deviceName);
    EXPECT_EQ(vulkaninfo_value(info, "maxImageDimension2D"), std::to_string(r->properties.limits.maxImageDimension2D));
    EXPECT_EQ(vulkaninfo_value(info, "maxFramebufferWidth"), std::to_string(r->properties.limits.maxFramebufferWidth));
#endif
    vulkan_shutdown();
    EXPECT_EQ(vulkan_is_active(), 0);
    // The counters can still be asked for after shutdown, and they read as zero.
    vulkan_get_stats(&s);
    EXPECT_EQ(s.submits, 0u);
}

TEST_F(VulkanDevice, SwitchesCountByPresence)
{
    // The three values look like "off", yet each switch must turn on, since only the variable's
    // presence counts. They have to be set before the device opens, which is when they are read.
    fixture_set_env("KIVO_VK_LOW_LATENCY", "0");
    fixture_set_env("KIVO_VK_COUNTS", "");
    fixture_set_env("KIVO_VK_STREAM_GEOMETRY", "no");
    VULKAN_OPEN_OR_SKIP(32, 32);
    EXPECT_TRUE(r->low_latency) << "\"0\" is still there";
    EXPECT_TRUE(r->switches.counts);
    EXPECT_TRUE(r->switches.draw_timing) << "the command counts time the draws";
    EXPECT_TRUE(r->switches.stream_geometry);
    EXPECT_FALSE(r->switches.gpu_profile);
    EXPECT_EQ(r->pass_pool, VK_NULL_HANDLE);
    // The switches are read at set-up, so a changed environment needs a new device.
    close();
    // A null value removes the variable. Low latency is then no longer asked for directly, so the
    // check after reopening shows that pass profiling turns it on.
    fixture_set_env("KIVO_VK_LOW_LATENCY", nullptr);
    fixture_set_env("KIVO_VK_PROFILE_PASSES", "1");
    ASSERT_TRUE(open(32, 32)) << why;
    EXPECT_TRUE(r->low_latency) << "pass profiling keeps one frame in flight";
    EXPECT_NE(r->pass_pool, VK_NULL_HANDLE);
}

TEST_F(VulkanDevice, NoDriver)
{
    /* SDL refuses a Vulkan window without a driver, so the window comes
     * first */
    window = SDL_CreateWindow("no driver", 0, 0, 32, 32, SDL_WINDOW_VULKAN | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // This variable gives the Vulkan loader its list of drivers; a path that does not exist leaves
    // it with none.
    fixture_set_env("VK_ICD_FILENAMES", "/nonexistent");
    testing::internal::CaptureStderr();
    bool opened = vulkan_init(window, 1) == 1;
    std::string err = testing::internal::GetCapturedStderr();
    // Removed straight after the attempt and before the checks, so that a failure cannot leave
    // later tests without a driver.
    fixture_set_env("VK_ICD_FILENAMES", nullptr);
#ifdef _WIN32
    if (opened)
        GTEST_SKIP() << "wine's Vulkan does not read the driver list of this process";
#endif
    EXPECT_FALSE(opened);
    EXPECT_EQ(vulkan_is_active(), 0);
    EXPECT_EQ(std::string(SDL_GetError()).rfind("Vulkan: ", 0), 0u) << SDL_GetError();
    // The log line and the SDL error carry the same text, and the log holds nothing else.
    EXPECT_EQ(err, std::string(SDL_GetError()) + "\n");
    VulkanStats s;
    // Without a renderer the counters must still be readable. The call returns the structure it
    // filled, so it can be used in place.
    EXPECT_EQ(vulkan_get_stats(&s)->submits, 0u);
}

TEST_F(VulkanDevice, FirstPresentBuildsTheSwapchain)
{
    VULKAN_OPEN_OR_SKIP(96, 64);
    testing::internal::CaptureStderr();
    present_halves(r, red, blue);
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> l = lines(err);
    // One line for the mode and one for the image count: the first build happens once and says
    // nothing more.
    ASSERT_EQ(l.size(), 2u) << err;
    EXPECT_EQ(l[0], "render: swapchain present mode=FIFO vsync=1");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l[1], m, std::regex("render: swapchain images=([0-9]+) min=([0-9]+)"))) << l[1];
    // The driver may create more images than the minimum it was asked for, so the count is taken
    // from the log and compared with the renderer's own lists.
    EXPECT_GE(std::stoi(m[1]), std::stoi(m[2]));
    EXPECT_EQ(r->swapchain_images.size(), (size_t)std::stoi(m[1]));
    // One semaphore for each image, not for each frame slot: a semaphore that a present waits on
    // is free again only when its image comes round once more.
    EXPECT_EQ(r->present_semaphores.size(), r->swapchain_images.size());
    EXPECT_EQ(r->swapchain_extent.width, 96u);
    EXPECT_FALSE(r->dirty);
    EXPECT_EQ(r->last_error, "");

    /* the next presents build nothing; each one swaps the slots */
    VulkanStats before, after;
    vulkan_get_stats(&before);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; i++)
        present_halves(r, red, blue);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    vulkan_get_stats(&after);
    EXPECT_EQ(after.two_slot_presents - before.two_slot_presents, 3u);
    EXPECT_EQ(after.submits - before.submits, 3u);
    EXPECT_TRUE(r->spare.fence_pending) << "the last frame runs on in the other slot";
    // The swap has made the other slot current. Its fence must be done with before new commands
    // are recorded there, which limits the work to two frames.
    EXPECT_FALSE(r->current.fence_pending);

    /* a resize rebuilds at the next present; vsync off takes the
     * surface's fastest mode */
    SDL_SetWindowSize(window, 80, 40);
    // The new size and the new mode are both pending at the next present, and the single mode line
    // checked below shows that one rebuild serves both.
    vulkan_set_vsync(0);
    testing::internal::CaptureStderr();
    present_halves(r, red, blue);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "render: swapchain present mode="), 1) << err;
    EXPECT_TRUE(err.find("vsync=0") != std::string::npos) << err;
    // The space after the name matters: it ties the match to plain FIFO, so a longer mode name
    // such as FIFO_RELAXED would not be caught.
    EXPECT_TRUE(err.find("mode=FIFO ") == std::string::npos) << "lavapipe offers MAILBOX and IMMEDIATE: " << err;
    EXPECT_EQ(r->swapchain_extent.width, 80u);
    EXPECT_EQ(r->default_image->width, 80);

    // Waits for both slots, including the frame that the last present left running in the spare
    // one.
    vulkan_flush();
    EXPECT_FALSE(r->spare.fence_pending);
    EXPECT_FALSE(r->current.fence_pending);
}

TEST_F(VulkanDevice, LowLatencyAtRunTime)
{
    VULKAN_OPEN_OR_SKIP(32, 32);
    // Presented with two slots first, so the switch is made while a frame may still be running in
    // the spare slot.
    present_halves(r, red, blue);
    vulkan_flush_set_low_latency(1);
    EXPECT_TRUE(r->low_latency);
    VulkanStats before, after;
    vulkan_get_stats(&before);
    present_halves(r, red, blue);
    present_halves(r, red, blue);
    vulkan_get_stats(&after);
    EXPECT_EQ(after.two_slot_presents, before.two_slot_presents) << "one frame in flight: no swaps";
    EXPECT_EQ(after.submits - before.submits, 2u);
    EXPECT_FALSE(r->current.fence_pending) << "each present waits for its own frame";
    vulkan_flush_set_low_latency(0);
    EXPECT_FALSE(r->low_latency);
}

#ifndef _WIN32
/* The picture on the X server, as a person would see it. */
TEST_F(VulkanDevice, PresentedFrameIsUpright)
{
    if (!fixture_have_tool("import") || !fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(open(120, 80, 1, true)) << why;
    std::string shot = dir.file("shot.png");
    // ImageMagick gives channels from 0 to 1, so they are scaled to bytes. The result is text such
    // as "255,0,0", which the checks compare directly.
    auto pixel = [&](int px, int py) {
        std::string cmd = "convert '" + shot + "' -format '%[fx:int(255*p{" + std::to_string(px) + "," +
                          std::to_string(py) + "}.r)],%[fx:int(255*p{" + std::to_string(px) + "," +
                          std::to_string(py) + "}.g)],%[fx:int(255*p{" + std::to_string(px) + "," +
                          std::to_string(py) + "}.b)]' info:";
        return run_output(cmd);
    };
    /* Other tests' windows share the X server and may lie over this one
     * for a moment: it is raised and shown again, a few times at most. */
    std::vector<std::string> seen;
    for (int attempt = 0; attempt < 5; attempt++) {
        SDL_RaiseWindow(window);
        for (int i = 0; i < 3; i++) {
            SDL_PumpEvents();
            present_halves(r, red, blue);
        }
        vulkan_flush();
        int x = 0, y = 0;
        // Asked for on every attempt, since the window may have been moved; the grab is cut out of
        // the root window at this position.
        SDL_GetWindowPosition(window, &x, &y);
        std::string grab = "import -window root -crop 120x80+" + std::to_string(x) + "+" + std::to_string(y) + " '" +
                           shot + "' 2>&1";
        ASSERT_EQ(fixture_run(grab), 0);
        // Screen rows count from the top and the colours meet at row 40 of 80. Rows 5 and 35 lie
        // in the upper half, 45 and 75 in the lower, so a flipped frame gives blue first and a
        // misplaced border shows near the middle.
        seen = {pixel(60, 5), pixel(60, 35), pixel(60, 45), pixel(60, 75)};
        if (seen == std::vector<std::string>{"255,0,0", "255,0,0", "0,0,255", "0,0,255"})
            break;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"255,0,0", "255,0,0", "0,0,255", "0,0,255"}))
        << "red stays on top, blue below";
}

/* The X window unmapped behind SDL's back, as a window manager iconifies
 * it, marks the SDL window minimised; mapped again, it is restored. */
TEST_F(VulkanDevice, MinimisedWindowSubmitsAndShowsNothing)
{
    ASSERT_TRUE(open(64, 64, 1, true)) << why;
    present_halves(r, red, blue);
    SDL_SysWMinfo wm;
    // SDL needs the version filled in before the call, and refuses the request without it.
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &wm)) << SDL_GetError();
    ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
    XUnmapWindow(wm.info.x11.display, wm.info.x11.window);
    // Xlib buffers requests; without the flush the server might not hear of the unmapping while
    // the loop below waits for it.
    XFlush(wm.info.x11.display);
    // Waits for the flag, not a fixed time, and gives up after 200 rounds of 5 ms, about a second.
    for (int i = 0; i < 200 && !(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED); i++) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED))
        FAIL() << "the unmapped window is not minimised";
    VulkanStats before, after;
    vulkan_get_stats(&before);
    testing::internal::CaptureStderr();
    present_halves(r, red, blue);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    vulkan_get_stats(&after);
    EXPECT_EQ(after.submits - before.submits, 1u) << "the frame's work still runs";
    EXPECT_EQ(after.two_slot_presents, before.two_slot_presents) << "nothing is shown";
    // Nothing was shown, so the slots were not swapped. The frame stayed in the current slot and
    // had to finish there before the slot could be used again.
    EXPECT_FALSE(r->current.fence_pending);

    XMapWindow(wm.info.x11.display, wm.info.x11.window);
    XFlush(wm.info.x11.display);
    // Differs from the 64 x 64 of the first swapchain, so the present after the restore has to
    // build a new one.
    SDL_SetWindowSize(window, 48, 40);
    for (int i = 0; i < 200 && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED); i++) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    testing::internal::CaptureStderr();
    present_halves(r, red, blue);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "render: swapchain images="), 1) << "restored, it rebuilds: " << err;
    EXPECT_EQ(r->swapchain_extent.width, 48u);
}
#endif

/* A drawable wider than any image can be fails every present the same
 * way; the text is reported once until a present completes. (Lavapipe's
 * surface then offers a swapchain of only that size, which the validation
 * layer notes is beyond its images.) */
TEST_F(VulkanDevice, PresentationFailuresReportOnce)
{
    allowed_messages.push_back("VUID-VkSwapchainCreateInfoKHR-imageFormat-01778");
    VULKAN_OPEN_OR_SKIP(32, 32);
    present_halves(r, red, blue);
    // One more than the device's limit, the smallest width that must fail.
    const int too_wide = (int)r->properties.limits.maxImageDimension2D + 1;
    SDL_SetWindowSize(window, too_wide, 8);
    int w = 0, h = 0;
    vulkan_get_drawable_size(window, &w, &h);
    // A window system may cut the window down, and the failure could then not be produced.
    if (w != too_wide)
        GTEST_SKIP() << "the window system keeps windows below " << too_wide << " pixels";
    testing::internal::CaptureStderr();
    // Two failing presents in a row, of which only the first may write a line.
    vulkan_present();
    vulkan_present();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "vulkan: presentation skipped: Invalid Vulkan image dimensions"), 1) << err;
    // SDL's error text has a prefix that last_error goes without, so the two are checked
    // separately.
    EXPECT_STREQ(SDL_GetError(), "Vulkan presentation: Invalid Vulkan image dimensions");
    EXPECT_EQ(r->last_error, "Invalid Vulkan image dimensions");

    SDL_SetWindowSize(window, 32, 32);
    // This capture spans a good present and then a bad one. Exactly one line in it shows that the
    // success made the same text reportable again.
    testing::internal::CaptureStderr();
    vulkan_present();
    EXPECT_EQ(r->last_error, "") << "a completed present clears it";
    SDL_SetWindowSize(window, too_wide, 8);
    vulkan_present();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err, "vulkan: presentation skipped: "), 1) << "reported again after a success: " << err;
    // Ends on a valid size and a present that can complete, so the device is not closed in the
    // failing state.
    SDL_SetWindowSize(window, 32, 32);
    vulkan_present();
}

TEST_F(VulkanDevice, GpuProfileEveryThirtyFrames)
{
    fixture_set_env("KIVO_GPU_PROFILE", "1");
    VULKAN_OPEN_OR_SKIP(32, 32);
    ASSERT_NE(r->pass_pool, VK_NULL_HANDLE);
    // Done before the capture, so the swapchain's lines stay out of the text searched below.
    present_halves(r, red, blue); /* builds the swapchain */
    testing::internal::CaptureStderr();
    VulkanStats s;
    for (int frame = 0; frame < 60; frame++) {
        // Taken before each frame so that the gain of one can be checked frame by frame, not just
        // as a total at the end.
        uint64_t samples = vulkan_get_stats(&s)->gpu_frame_samples;
        vulkan_mark_pass("shadow");
        vulkan_mark_pass("shadow_end");
        EXPECT_EQ(r->bucket, kivo::kBucketOther);
        vulkan_mark_pass("ui");
        vulkan_mark_pass("sky");
        EXPECT_EQ(r->bucket, kivo::kBucketUi) << "an unknown name leaves the bucket";
        vulkan_mark_pass("ui_end");
        present_halves(r, red, blue);
        EXPECT_EQ(vulkan_get_stats(&s)->gpu_frame_samples, samples + 1) << "one per retired frame";
    }
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> l = lines(err);
    // Only shadow and ui were marked, so the other four passes must read exactly 0.000. The frames
    // upload a picture and draw nothing, which makes every draw count zero.
    std::regex gpu("gpu: shadow=[0-9.]+ track=0\\.000 car=0\\.000 ui=[0-9.]+ post=0\\.000 blit=0\\.000 total=[0-9.]+ "
                   "\\| draws track=0 car=0 shadow=0 ui=0 other=0 total=0 cpu_draw=0\\.000 cpu_per_draw=0\\.0000");
    int profiles = 0;
    for (size_t i = 0; i < l.size(); i++) {
        if (l[i].rfind("gpu: ", 0) != 0)
            continue;
        profiles++;
        EXPECT_TRUE(std::regex_match(l[i], gpu)) << l[i];
        // An ASSERT, because the next check reads the following line and would run past the end if
        // the report were cut short.
        ASSERT_LT(i + 1, l.size());
        EXPECT_EQ(l[i + 1], "gpu programs:");
    }
    // Sixty frames at one report every thirty make two.
    EXPECT_EQ(profiles, 2) << err;
    EXPECT_GT(s.gpu_frame_ns, 0u);
    EXPECT_LT(r->profiled_frames, 30u);
}

TEST_F(VulkanDevice, PassOrderAtTheHundredthFrame)
{
    fixture_set_env("KIVO_VK_PROFILE_PASSES", "1");
    fixture_set_env("KIVO_VK_PROFILE_ORDER", "1");
    VULKAN_OPEN_OR_SKIP(16, 16);
    present_halves(r, red, blue);
    // Moves the counter to just before the hundredth frame, which saves drawing the ones before
    // it.
    r->profiled_frames = 99; /* the frames before need not be drawn */
    testing::internal::CaptureStderr();
    // Both frames mark the same passes, yet the order is expected once: it is printed for the
    // hundredth frame and not for the one after.
    for (int frame = 0; frame < 2; frame++) {
        vulkan_mark_pass("track");
        vulkan_mark_pass("track_end");
        present_halves(r, red, blue);
    }
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> order;
    for (const std::string &line : lines(err))
        if (line.rfind("pass order:", 0) == 0)
            order.push_back(line.substr(line.rfind(' ') + 1));
    // "start" is in the list although the test never marks it.
    EXPECT_EQ(order, (std::vector<std::string>{"start", "track", "track_end"})) << err;
    ASSERT_EQ(r->pass_totals.count("track"), 1u);
    // Begins at 1 so that the 0 expected afterwards proves that the call wrote it. A name that was
    // never marked must also give zero for both results.
    uint64_t draws = 1;
    EXPECT_GE(r->PassTotalMs("track", &draws), 0.0);
    EXPECT_EQ(draws, 0u);
    draws = 1;
    EXPECT_EQ(r->PassTotalMs("nothing", &draws), 0.0);
    EXPECT_EQ(draws, 0u);
}

TEST_F(VulkanDevice, CommandFailureReport)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    // Clears out any quit request already waiting, so that the one found below can only come from
    // the report.
    SDL_FlushEvent(SDL_QUIT);
    testing::internal::CaptureStderr();
    // Called directly, with no real failure behind it. The two parts are joined with a colon, and
    // the log, last_error and SDL's error each carry the joined text, with a different prefix or
    // none.
    r->ReportCommandFailure("vulkan_flush", "vkQueueSubmit: -4");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vulkan command failed: vulkan_flush: vkQueueSubmit: -4\n");
    EXPECT_EQ(r->last_error, "vulkan_flush: vkQueueSubmit: -4");
    EXPECT_STREQ(SDL_GetError(), "Vulkan: vulkan_flush: vkQueueSubmit: -4");
    SDL_PumpEvents();
    EXPECT_EQ(SDL_HasEvent(SDL_QUIT), SDL_TRUE) << "the program is asked to quit";
    // Taken out again, or a later test in this process would find it.
    SDL_FlushEvent(SDL_QUIT);
}

TEST_F(VulkanDevice, CommandCountsEverySixtyRetirements)
{
    fixture_set_env("KIVO_VK_COUNTS", "1");
    VULKAN_OPEN_OR_SKIP(16, 16);
    testing::internal::CaptureStderr();
    // Seventy frames pass the sixtieth retirement but stay well short of the hundred and
    // twentieth, so one line is due.
    for (int frame = 0; frame < 70; frame++)
        present_halves(r, red, blue);
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> counts;
    for (const std::string &l : lines(err))
        if (l.rfind("vk calls: ", 0) == 0)
            counts.push_back(l);
    ASSERT_EQ(counts.size(), 1u) << err;
    // The barrier count must not be zero even though nothing is drawn: uploading a picture and
    // presenting it both need image layout changes.
    EXPECT_TRUE(std::regex_match(counts[0],
                                 std::regex("vk calls: bindPipeline=0 bindDescriptors=0 bindVertices=0 setViewport=0 "
                                            "setScissor=0 pushConstants=0 draw=0 barrier=0 pipelineBarrier=[1-9][0-9]* "
                                            "batches=0 cpu_draw=0\\.000ms")))
        << counts[0];
    VulkanStats s;
    // The call fills `s`, which the next check reads too. After the reset only the last few frames
    // are counted, far fewer than 70 frames' worth.
    EXPECT_LT(vulkan_get_stats(&s)->count_pipeline_barrier, 70u * 4) << "reset by the line";
    EXPECT_GT(s.barriers, s.count_pipeline_barrier) << "the other counters are never reset";
}

/* A surface marked lost is made again before the next swapchain. */
TEST_F(VulkanDevice, LostSurfaceIsRecreated)
{
    VULKAN_OPEN_OR_SKIP(40, 30);
    present_halves(r, red, blue);
    // Set by hand, since the real surface is still good; the next present has to act on the mark
    // alone.
    r->surface_lost = true;
    VulkanStats before, after;
    vulkan_get_stats(&before);
    testing::internal::CaptureStderr();
    present_halves(r, red, blue);
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> l = lines(err);
    // One line for the surface, then the usual two for the swapchain that is built on it.
    ASSERT_EQ(l.size(), 3u) << err;
    EXPECT_EQ(l[0], "vulkan: surface lost, recreated (w=40 h=30)");
    EXPECT_EQ(l[1], "render: swapchain present mode=FIFO vsync=1");
    EXPECT_FALSE(r->surface_lost);
    EXPECT_NE(r->surface, VK_NULL_HANDLE);
    vulkan_get_stats(&after);
    EXPECT_EQ(after.two_slot_presents - before.two_slot_presents, 1u) << "the frame is shown";
    // At least two, as a present may wait for the device for other reasons as well.
    EXPECT_GE(after.device_waits - before.device_waits, 2u) << "the surface and the swapchain wait for the device";
}
