/* What the back end decides without a device: the swapchain's choices,
 * blit clipping, mip extents, timestamp intervals and pass buckets, the
 * statistics as the video layer's counters, the entry functions without a
 * renderer and the registration with the video layer. */
#include "vulkan/vulkan_testing.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

using namespace kivo;

TEST(VulkanChoices, PresentModes)
{
    // Without vsync the preference is MAILBOX, then IMMEDIATE, then FIFO, whatever the order
    // offered. With vsync it is FIFO even when faster modes are there. An empty list also gives
    // FIFO, the mode Vulkan requires of every surface.
    const VkPresentModeKHR IMM = VK_PRESENT_MODE_IMMEDIATE_KHR, MB = VK_PRESENT_MODE_MAILBOX_KHR,
                           FIFO = VK_PRESENT_MODE_FIFO_KHR, RELAXED = VK_PRESENT_MODE_FIFO_RELAXED_KHR;
    struct Case {
        std::vector<VkPresentModeKHR> offered;
        bool vsync;
        VkPresentModeKHR chosen;
    } cases[] = {
        {{IMM, FIFO, MB}, false, MB},
        {{RELAXED, IMM}, false, IMM},
        {{MB, IMM}, false, MB},
        {{IMM, MB}, false, MB},
        {{RELAXED, FIFO}, false, FIFO},
        {{}, false, FIFO},
        {{IMM, FIFO, MB}, true, FIFO},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChoosePresentMode(c.offered.data(), (uint32_t)c.offered.size(), c.vsync), c.chosen)
            << c.offered.size() << " modes, vsync " << c.vsync;
    EXPECT_STREQ(PresentModeName(FIFO), "FIFO");
    EXPECT_STREQ(PresentModeName(RELAXED), "FIFO_RELAXED");
    // A value without a name in the table must still give a printable string.
    EXPECT_STREQ(PresentModeName((VkPresentModeKHR)1000111000), "UNKNOWN");
}

TEST(VulkanChoices, ImageCountExtentAlphaTransform)
{
    // One image more than the minimum, cut to the maximum, where 0 means no limit: 2 with no limit
    // gives 3, while 3..3 stays at 3.
    struct Count {
        uint32_t min, max, chosen;
    } counts[] = {{2, 0, 3}, {3, 3, 3}, {2, 8, 3}, {1, 2, 2}};
    for (const Count &c : counts) {
        VkSurfaceCapabilitiesKHR caps = {};
        caps.minImageCount = c.min;
        caps.maxImageCount = c.max;
        EXPECT_EQ(ChooseImageCount(caps), c.chosen) << c.min << ".." << c.max;
    }

    VkSurfaceCapabilitiesKHR caps = {};
    caps.minImageExtent = {1, 1};
    caps.maxImageExtent = {4096, 2048};
    caps.currentExtent = {800, 600};
    VkExtent2D e = ChooseExtent(caps, 10, 10);
    EXPECT_EQ(e.width, 800u) << "the surface's own size wins";
    // In Vulkan this value says that the swapchain decides the size. The requested size is then
    // held within the limits: 5000 x 3000 becomes 4096 x 2048, and 0 becomes 1.
    caps.currentExtent = {UINT32_MAX, UINT32_MAX};
    e = ChooseExtent(caps, 640, 480);
    EXPECT_EQ(e.width, 640u);
    EXPECT_EQ(e.height, 480u);
    e = ChooseExtent(caps, 5000, 3000);
    EXPECT_EQ(e.width, 4096u);
    EXPECT_EQ(e.height, 2048u);
    e = ChooseExtent(caps, 0, 0);
    EXPECT_EQ(e.width, 1u);

    // Opaque comes first when it is offered; without it, post-multiplied is taken before inherit.
    EXPECT_EQ(ChooseCompositeAlpha(VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR),
              VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
    EXPECT_EQ(ChooseCompositeAlpha(VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR | VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR),
              VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR);

    caps.supportedTransforms = VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR | VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    caps.currentTransform = VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR;
    // Identity is taken where it is supported, even though the surface is currently rotated;
    // otherwise the current transform stays.
    EXPECT_EQ(ChooseTransform(caps), VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR);
    caps.supportedTransforms = VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR;
    EXPECT_EQ(ChooseTransform(caps), VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR);

    VkSurfaceFormatKHR formats[3] = {{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                     {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT},
                                     {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    // Format and colour space must match together: the second entry has the wanted format in
    // another colour space and is passed over for the third. With two entries offered nothing
    // matches, and the first is used.
    EXPECT_EQ(ChooseSurfaceFormat(formats, 3).colorSpace, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR);
    EXPECT_EQ(ChooseSurfaceFormat(formats, 3).format, VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(ChooseSurfaceFormat(formats, 2).format, VK_FORMAT_R8G8B8A8_UNORM) << "else the first";
}

TEST(VulkanChoices, ClipBlitAxis)
{
    // One axis of a blit: a source range within an image of size S, a destination range within one
    // of size D, whether anything is left, and both ranges after clipping. The part lost on one
    // side is taken off the other in proportion: -10..10 of 5 keeps the share from 0.5 to 0.75,
    // which is 10..15 of the 20 destination pixels.
    struct Case {
        int32_t s0, s1, S, d0, d1, D;
        bool kept;
        int32_t cs0, cs1, cd0, cd1;
    } cases[] = {
        {-10, 10, 5, 0, 20, 20, true, 0, 5, 10, 15},  /* t from 0.5 to 0.75 */
        {0, 5, 5, 0, 5, 5, true, 0, 5, 0, 5},         /* inside: unchanged */
        {20, 30, 5, 0, 10, 10, false, 0, 0, 0, 0},    /* wholly outside the source */
        {0, 10, 10, -5, 5, 10, true, 5, 10, 0, 5},    /* the destination clips */
        {10, 0, 10, 0, 10, 10, true, 10, 0, 0, 10},   /* a flipped source keeps its direction */
        {0, 8, 4, 8, 0, 8, true, 0, 4, 8, 4},         /* flipped destination, clipped source */
        {3, 3, 10, 0, 10, 10, false, 0, 0, 0, 0},     /* empty range */
        {0, 10, 0, 0, 10, 10, false, 0, 0, 0, 0},     /* empty image */
        {0, 3, 3, 0, 2, 2, true, 0, 3, 0, 2},         /* scaled */
        {0, 10, 10, 0, 1, 1, true, 0, 10, 0, 1},
        {-1, 2, 1, 0, 3, 3, true, 0, 1, 1, 2},        /* halves: 1.0 and 2.0 exactly */
        {0, 4, 4, 0, 3, 1, true, 0, 1, 0, 1},         /* 1.333 rounds to 1 */
    };
    for (const Case &c : cases) {
        // Copies, because the call changes the four ends in place and the originals are needed for
        // the trace.
        int32_t s0 = c.s0, s1 = c.s1, d0 = c.d0, d1 = c.d1;
        bool kept = ClipBlitAxis(s0, s1, c.S, d0, d1, c.D);
        SCOPED_TRACE(testing::Message() << c.s0 << ".." << c.s1 << " of " << c.S << " -> " << c.d0 << ".." << c.d1
                                        << " of " << c.D);
        EXPECT_EQ(kept, c.kept);
        // When nothing is kept, the values left in the ranges are not part of the contract and go
        // unchecked.
        if (c.kept) {
            EXPECT_EQ(s0, c.cs0);
            EXPECT_EQ(s1, c.cs1);
            EXPECT_EQ(d0, c.cd0);
            EXPECT_EQ(d1, c.cd1);
        }
    }
}

TEST(VulkanChoices, MipExtents)
{
    // The size is halved once per level, rounded down, and never falls below 1: 5 gives 2 and then
    // 1, and 3 at level 2 would be 0 but gives 1.
    EXPECT_EQ(MipExtent(5, 1), 2);
    EXPECT_EQ(MipExtent(3, 1), 1);
    EXPECT_EQ(MipExtent(5, 2), 1);
    EXPECT_EQ(MipExtent(3, 2), 1);
    EXPECT_EQ(MipExtent(1024, 10), 1);
    EXPECT_EQ(MipExtent(1024, 3), 128);
}

TEST(VulkanChoices, TimestampsAndPasses)
{
    /* a 36-bit counter that wrapped between the two */
    const uint64_t wrap = 1ull << 36;
    // The difference is taken within the counter's valid bits: 10 ticks up to the wrap and 22
    // after it make 32. With 64 bits plain unsigned subtraction does the same, as the third line
    // shows.
    EXPECT_EQ(TimestampTicks(wrap - 10, 22, 36), 32u);
    EXPECT_EQ(TimestampTicks(100, 250, 64), 150u);
    EXPECT_EQ(TimestampTicks(~0ull - 4, 5, 64), 10u);

    std::map<std::string, PassTotal> totals;
    // Each timestamp opens an interval under its name that lasts until the next one, so two
    // timestamps make one interval.
    uint64_t alone[2] = {1000, 4000};
    AddPassIntervals({"start", "end"}, {0, 0}, alone, 2, 64, 1.0f, totals);
    ASSERT_EQ(totals.size(), 1u) << "start and end alone are one interval";
    EXPECT_EQ(totals["start"].ns, 3000.0);

    totals.clear();
    // "shadow" runs from 100 to 300 and from 700 to 1500, 1000 ticks in all, which at 0.5 ns a
    // tick is 500 ns; its draws are 4 and 1.
    uint64_t t[6] = {0, 100, 300, 700, 1500, 3100};
    AddPassIntervals({"start", "shadow", "ui", "shadow", "ui_end", "end"}, {0, 4, 2, 1, 0, 0}, t, 6, 64, 0.5f,
                     totals);
    EXPECT_EQ(totals["shadow"].ns, (200 + 800) * 0.5) << "a name's time adds up over its intervals";
    EXPECT_EQ(totals["shadow"].draws, 5u);
    EXPECT_EQ(totals["ui"].ns, 400 * 0.5);
    EXPECT_EQ(totals["ui_end"].ns, 1600 * 0.5);
    EXPECT_EQ(totals.count("end"), 0u) << "the last timestamp opens no interval";

    // Known names without a bucket of their own, the "_end" marks among them, share bucket 0, and
    // unknown names give -1. Capitals count: "Track" is unknown.
    struct Mark {
        const char *name;
        int bucket;
    } marks[] = {{"track", 1}, {"car", 2}, {"shadow", 3}, {"ui", 4}, {"track_end", 0}, {"ui_end", 0},
                 {"post", 0},  {"post_end", 0}, {"blit", 0}, {"blit_end", 0}, {"sky", -1}, {"Track", -1}};
    for (const Mark &m : marks)
        EXPECT_EQ(PassBucketOf(m.name), m.bucket) << m.name;
}

TEST(VulkanChoices, StatisticsAsVideoCounters)
{
    VulkanStats s;
    // Filled as an array of 64-bit words, so each field holds 1000 plus its position, and an
    // expected 1025 means word 25. Moving or inserting a field in VulkanStats shifts these
    // numbers.
    uint64_t *words = (uint64_t *)&s;
    for (size_t i = 0; i < sizeof s / 8; i++)
        words[i] = 1000 + i;
    VideoVulkanCounters c;
    // Filled with another pattern first, so a counter the conversion forgot would not pass by
    // chance.
    memset(&c, 0xAB, sizeof c);
    vulkan_stats_to_counters(&s, &c);
    EXPECT_EQ(c.pipeline_lookups, 1025u);
    EXPECT_EQ(c.pipeline_misses, 1026u);
    EXPECT_EQ(c.descriptor_builds, 1027u);
    EXPECT_EQ(c.submits, 1000u);
    EXPECT_EQ(c.barriers, 1028u);
    EXPECT_EQ(c.update_buffer, 1029u);
    EXPECT_EQ(c.queue_waits, 1030u);
    EXPECT_EQ(c.mem_flushes, 1031u);
    EXPECT_EQ(c.uploaded_vertex_bytes, 1004u);
    EXPECT_EQ(c.uploaded_uniform_bytes, 1005u);
    EXPECT_EQ(c.streamed_draws, 1006u);
    EXPECT_EQ(c.resident_draws, 1007u);
    EXPECT_EQ(c.submit_ns, 1032u);
    EXPECT_EQ(c.present_ns, 1033u);
}

TEST(VulkanChoices, EntriesWithoutARenderer)
{
    VulkanStats s;
    // Filled with junk so that the zeros compared below must come from the call, which clears the
    // struct even without a renderer.
    memset(&s, 0x5A, sizeof s);
    EXPECT_EQ(vulkan_get_stats(&s), &s);
    VulkanStats zero = {};
    EXPECT_EQ(memcmp(&s, &zero, sizeof s), 0);
    EXPECT_EQ(vulkan_is_active(), 0);
    // These calls have no result to check; the test is that they return without a renderer, a null
    // pass name included.
    vulkan_present();
    vulkan_mark_pass("track");
    vulkan_mark_pass(nullptr);
    vulkan_flush();
    vulkan_flush_set_low_latency(1);
    vulkan_request_swapchain_rebuild();
    vulkan_set_discard_next_clear(1);
    // 1 is success: with no renderer there is nothing to prepare.
    EXPECT_EQ(vulkan_prepare_geometry(), 1);
    // Shutting down what was never started must be harmless and must not create a renderer.
    vulkan_shutdown();
    EXPECT_EQ(Renderer::Instance(), nullptr);
}

TEST(VulkanChoices, RegisteredWithTheVideoLayer)
{
    // From here the video layer's calls are answered by the Vulkan back end's functions.
    vulkan_register_hooks();
    char program[] = "kivo", check[] = "--vulkan-check", other[] = "x";
    char *more[] = {program, check, other, nullptr};
    // Three arguments are not the check command, so the probe answers -1 and no device is opened.
    EXPECT_EQ(video_vulkan_check_run(3, more), -1) << "the probe's answer, not the default's";
    EXPECT_EQ(video_vulkan_active(), 0);
    // Left uninitialised, so the 0 read below has to be written by the call.
    VideoVulkanCounters c;
    video_vulkan_counters(&c);
    EXPECT_EQ(c.submits, 0u);
    EXPECT_EQ(video_vulkan_pipeline_count(), 0u);
    EXPECT_EQ(video_vulkan_prepare_geometry(), 1) << "nothing to prepare while inactive";
    // Null takes the hooks away again, and the video layer falls back on its own answers: no
    // device, with a fixed text as the reason. Later tests in this process also start without
    // hooks.
    video_set_vulkan_hooks(nullptr);
    char text[64];
    EXPECT_EQ(video_vulkan_check_quiet(text, sizeof text), 0);
    EXPECT_STREQ(text, "no Vulkan device");
}
