/* Memory, images and the staging arena on a real device: the arena's
 * alignment and its early submits, uploads converted to RGBA8 with the
 * unpack alignment, read-backs (colour with the pack alignment, D24S8
 * depth as floats), blits clipped to their images, mipmaps, image limits,
 * and the device-local copies of static vertex buffers. */
#include "tests/vulkan/vulkan_device_env.h"

#include <string.h>

#include <functional>

namespace {

// Reads level 0 in full as tightly packed RGBA8. A row is width * 4 bytes, a multiple of four, so
// a pack alignment of up to 4 adds no padding, and texel (x, y) starts at byte (y * width + x) *
// 4. The size_t cast comes first so that the product is not computed in 32 bits.
std::vector<uint8_t> read_rgba(kivo::Renderer *r, kivo::Image &image)
{
    std::vector<uint8_t> out((size_t)image.width * image.height * 4);
    r->ReadImage(image, 0, 0, image.width, image.height, GL_RGBA, out.data());
    return out;
}

// The index counts texels, not bytes, and runs on across rows: in a 3x2 image index 3 is the first
// texel of the second row, bytes 12 to 15. The caller must keep it inside the vector, as nothing
// here checks it.
std::string px(const std::vector<uint8_t> &rgba, size_t index)
{
    char b[32];
    snprintf(b, sizeof b, "%u,%u,%u,%u", rgba[index * 4], rgba[index * 4 + 1], rgba[index * 4 + 2],
             rgba[index * 4 + 3]);
    return b;
}

/* Copies one w x h level of an image into a host-visible buffer, with
 * the renderer's own command buffer. */
std::vector<uint8_t> copy_level(kivo::Renderer *r, kivo::Image &image, uint32_t level, uint32_t w, uint32_t h)
{
    // Four bytes per texel are assumed, so this suits 32-bit colour formats. w and h must be the
    // size of the level itself, not of the image.
    const VkDeviceSize bytes = (VkDeviceSize)w * h * 4;
    kivo::GpuBuffer host = r->CreateBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, false);
    // Vulkan allows no image-to-buffer copy inside a render pass, so an open pass has to end
    // before the copy is recorded.
    r->EndPassWithBarrier();
    r->TransitionImage(image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    // The zeroed bufferRowLength and bufferImageHeight tell Vulkan that the rows are tightly
    // packed to imageExtent, which is what px() relies on.
    VkBufferImageCopy copy = {};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
    copy.imageExtent = {w, h, 1};
    vkCmdCopyImageToBuffer(r->current.command_buffer, image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, host.buffer,
                           1, &copy);
    // Waiting for the submit does not by itself make the transfer's writes visible to the CPU;
    // this barrier does, and it has to be recorded after the copy.
    VkMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(r->current.command_buffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                         &barrier, 0, nullptr, 0, nullptr);
    // The copy is merely recorded until this point, so the mapped bytes mean nothing before it.
    // They are then taken into a vector before DestroyBuffer ends the mapping.
    r->SubmitAndRetire();
    std::vector<uint8_t> out((const uint8_t *)host.mapped, (const uint8_t *)host.mapped + bytes);
    r->DestroyBuffer(host);
    return out;
}

} // namespace

TEST_F(VulkanDevice, StagingArena)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    // The cursor is placed by hand to force rounding: 5 goes up to the next multiple of 16, and
    // the 8 bytes taken from there leave the cursor at 24.
    r->cursor.staging_offset = 5;
    EXPECT_EQ(r->AllocateStaging(8, 16), 16u);
    EXPECT_EQ(r->cursor.staging_offset, 24u);
    EXPECT_TRUE(r->recording);

    VulkanStats s;
    uint64_t submits = vulkan_get_stats(&s)->submits;
    // Four bytes remain and eight are asked for, so the arena has to be submitted. The allocation
    // then sits at 0 and the cursor ends at 8, not at 4 bytes past the wrap.
    r->cursor.staging_offset = kivo::kStagingBytes - 4;
    EXPECT_EQ(r->AllocateStaging(8, 4), 0u) << "a full arena submits and starts again";
    EXPECT_EQ(vulkan_get_stats(&s)->submits, submits + 1);
    EXPECT_EQ(r->cursor.staging_offset, 8u);

    // The descriptor set count is a second limit, independent of the bytes. At 7999 the request
    // simply follows the previous one at offset 8; at 8000 it forces a submit although the arena
    // is nearly empty, and the count restarts from zero.
    r->cursor.descriptor_sets = 7999;
    EXPECT_EQ(r->AllocateStaging(4, 4), 8u) << "7,999 sets still fit";
    r->cursor.descriptor_sets = 8000;
    EXPECT_EQ(r->AllocateStaging(4, 4), 0u) << "beyond them the frame is submitted";
    EXPECT_EQ(vulkan_get_stats(&s)->submits, submits + 2);
    EXPECT_EQ(r->cursor.descriptor_sets, 0u);

    // Submitting cannot help a request larger than the arena, so it fails with an error. One of
    // exactly the arena's size fits, but only from offset 0.
    EXPECT_EQ(error_of([&] { r->AllocateStaging(kivo::kStagingBytes + 1, 4); }), "Vulkan staging arena exhausted");
    EXPECT_EQ(r->AllocateStaging(kivo::kStagingBytes, 4), 0u) << "the whole arena is one allocation";
}

TEST_F(VulkanDevice, UploadsBecomeRgba8)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    // A width of 3 makes an RGB row 9 bytes long, which is not a multiple of 4, so a mistake in
    // row padding shifts the second row visibly.
    kivo::ImageRef image = r->CreateImage(3, 2, VK_FORMAT_R8G8B8A8_UNORM, 1);
    const uint8_t one = 0x80;
    // A single-channel source fills red; green and blue become 0 and alpha becomes 255.
    r->UploadImage(*image, 0, 0, 0, 1, 1, GL_RED, &one);
    std::vector<uint8_t> rgba = read_rgba(r, *image);
    EXPECT_EQ(px(rgba, 0), "128,0,0,255");

    /* rows of 9 bytes padded to 12 by the unpack alignment of 4 */
    uint8_t rgb[24];
    // The filler marks the padding at bytes 9 to 11 and 21 to 23: if it were taken for texels, 238
    // would turn up in the results.
    memset(rgb, 0xEE, sizeof rgb);
    for (int i = 0; i < 9; i++) {
        rgb[i] = (uint8_t)(10 + i);
        rgb[12 + i] = (uint8_t)(50 + i);
    }
    r->UploadImage(*image, 0, 0, 0, 3, 2, GL_RGB, rgb);
    rgba = read_rgba(r, *image);
    EXPECT_EQ(px(rgba, 0), "10,11,12,255");
    EXPECT_EQ(px(rgba, 2), "16,17,18,255");
    EXPECT_EQ(px(rgba, 3), "50,51,52,255") << "the second row from byte 12";
    EXPECT_EQ(px(rgba, 5), "56,57,58,255");

    // With alignment 1 the second row follows at byte 9, whose value is 100 + 9 = 109. Under the
    // former alignment of 4 it would be read from byte 12 and start with 112.
    r->gl.unpack_alignment = 1;
    uint8_t tight[18];
    for (int i = 0; i < 18; i++)
        tight[i] = (uint8_t)(100 + i);
    r->UploadImage(*image, 0, 0, 0, 3, 2, GL_RGB, tight);
    rgba = read_rgba(r, *image);
    EXPECT_EQ(px(rgba, 3), "109,110,111,255");

    /* read back as RGB, each row padded to the pack alignment */
    uint8_t out[24];
    // Packing has its own alignment, unaffected by the unpack value of 1 set above. Row 0 fills
    // bytes 0 to 8, bytes 9 to 11 keep the filler, and row 1 starts at byte 12 with 109.
    memset(out, 0xCC, sizeof out);
    r->ReadImage(*image, 0, 0, 3, 2, GL_RGB, out);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[8], 108);
    EXPECT_EQ(out[9], 0xCC) << "padding is left alone";
    EXPECT_EQ(out[12], 109);

    /* a sub-rectangle, rows in the image's order */
    const uint8_t four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The arguments after the image are level, x, y, width and height: a column one texel wide and
    // two high at x = 2.
    r->UploadImage(*image, 0, 2, 0, 1, 2, GL_RGBA, four);
    uint8_t cell[8];
    r->ReadImage(*image, 2, 0, 1, 2, GL_RGBA, cell);
    EXPECT_EQ(memcmp(cell, four, 8), 0);

    VulkanStats s;
    // Three calls of read_rgba and two direct reads make five. The call also refills s, so
    // buffer_updates is taken from the same snapshot.
    EXPECT_EQ(vulkan_get_stats(&s)->readbacks, 5u);
    uint64_t updates = s.buffer_updates;
    // Zero width, a null source and zero height are the three ways to ask for nothing. None may
    // move the counters.
    r->UploadImage(*image, 0, 0, 0, 0, 1, GL_RGBA, four);
    r->UploadImage(*image, 0, 0, 0, 1, 1, GL_RGBA, nullptr);
    r->ReadImage(*image, 0, 0, 1, 0, GL_RGBA, cell);
    EXPECT_EQ(vulkan_get_stats(&s)->buffer_updates, updates) << "empty uploads do nothing";
    EXPECT_EQ(s.readbacks, 5u);
}

TEST_F(VulkanDevice, DepthReadsAsFloats)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    kivo::ImageRef depth = r->CreateImage(4, 4, VK_FORMAT_D24_UNORM_S8_UINT, 1);
    EXPECT_EQ(depth->aspect, (VkImageAspectFlags)(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT));
    // 1.0 is the largest 24-bit value, 16777215. 0.5 falls between two steps, at 8388607.5, so the
    // stored depth is off by half a step; hence the tolerance of one step instead of equality.
    for (float value : {1.0f, 0.5f}) {
        // The clear command is also forbidden inside a render pass, and the image must be in the
        // layout that the command names.
        r->EndPassWithBarrier();
        r->TransitionImage(*depth, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkClearDepthStencilValue clear = {value, 0};
        VkImageSubresourceRange range = {depth->aspect, 0, 1, 0, 1};
        vkCmdClearDepthStencilImage(r->current.command_buffer, depth->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                    &clear, 1, &range);
        // -1 lies outside the depth range, so a float that the read leaves unwritten fails the
        // comparison.
        float out[4] = {-1, -1, -1, -1};
        r->ReadImage(*depth, 1, 1, 2, 2, GL_DEPTH_COMPONENT, out);
        for (float f : out)
            EXPECT_NEAR(f, value, 1.0 / 16777215) << "stored " << value;
    }
}

TEST_F(VulkanDevice, BlitsClipToTheirImages)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    kivo::ImageRef src = r->CreateImage(5, 1, VK_FORMAT_R8G8B8A8_UNORM, 1);
    kivo::ImageRef dst = r->CreateImage(20, 1, VK_FORMAT_R8G8B8A8_UNORM, 1);
    std::vector<uint8_t> white(5 * 4, 0xFF), black(20 * 4, 0);
    r->UploadImage(*src, 0, 0, 0, 5, 1, GL_RGBA, white.data());
    r->UploadImage(*dst, 0, 0, 0, 20, 1, GL_RGBA, black.data());
    // Source x from -10 to 10 maps one to one onto 0 to 20. Clipping the source to 0..5 must move
    // the destination along with it, to 10..15; if it did not, the five white texels would be
    // stretched or misplaced.
    EXPECT_TRUE(r->BlitImage(*src, *dst, -10, 0, 10, 1, 0, 0, 20, 1, false, false));
    std::vector<uint8_t> rgba = read_rgba(r, *dst);
    for (int x = 0; x < 20; x++)
        EXPECT_EQ(px(rgba, x), x >= 10 && x < 15 ? "255,255,255,255" : "0,0,0,0") << "x " << x;
    // Source x from 6 to 9 lies past the width of 5, and in the next call the destination rows 3
    // to 5 lie past the height of 1. Nothing is left after clipping, which is reported as false.
    EXPECT_FALSE(r->BlitImage(*src, *dst, 6, 0, 9, 1, 0, 0, 20, 1, true, false)) << "the source lies outside";
    EXPECT_FALSE(r->BlitImage(*src, *dst, 0, 0, 5, 1, 0, 3, 20, 5, true, false));

    /* inside one image: both sides in the general layout */
    kivo::ImageRef strip = r->CreateImage(4, 1, VK_FORMAT_R8G8B8A8_UNORM, 1);
    const uint8_t cells[16] = {9, 9, 9, 9, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    r->UploadImage(*strip, 0, 0, 0, 4, 1, GL_RGBA, cells);
    // One image level cannot be in the transfer source and transfer destination layouts at once,
    // while the general layout is valid for both roles.
    EXPECT_TRUE(r->BlitImage(*strip, *strip, 0, 0, 1, 1, 3, 0, 4, 1, false, false));
    EXPECT_EQ(strip->layout, VK_IMAGE_LAYOUT_GENERAL);
    rgba = read_rgba(r, *strip);
    EXPECT_EQ(px(rgba, 3), "9,9,9,9");
    EXPECT_EQ(px(rgba, 1), "1,1,1,1");
}

TEST_F(VulkanDevice, MipmapsHalveEachLevel)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    // Sizes halve rounding down and stop at 1: 5x3, then 2x1, then 1x1. The calls of copy_level
    // below must name these sizes.
    kivo::ImageRef image = r->CreateImage(5, 3, VK_FORMAT_R8G8B8A8_UNORM, 3);
    // One flat colour survives any averaging unchanged, so the expected texels do not depend on
    // how the odd sizes are filtered.
    std::vector<uint8_t> colour(5 * 3 * 4);
    for (size_t i = 0; i < colour.size(); i += 4) {
        colour[i] = 40;
        colour[i + 1] = 80;
        colour[i + 2] = 120;
        colour[i + 3] = 255;
    }
    r->UploadImage(*image, 0, 0, 0, 5, 3, GL_RGBA, colour.data());
    r->GenerateMipmaps(*image);
    // This has to be checked before copy_level, which moves the image to the transfer source
    // layout.
    EXPECT_EQ(image->layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    std::vector<uint8_t> one = copy_level(r, *image, 1, 2, 1);
    EXPECT_EQ(px(one, 0), "40,80,120,255");
    EXPECT_EQ(px(one, 1), "40,80,120,255");
    std::vector<uint8_t> two = copy_level(r, *image, 2, 1, 1);
    EXPECT_EQ(px(two, 0), "40,80,120,255");
}

TEST_F(VulkanDevice, ImageLimits)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    const int32_t limit = (int32_t)r->properties.limits.maxImageDimension2D;
    // Both sides of the limit are tried in width and zero in either dimension. The largest
    // accepted case is a single row, which keeps its memory small.
    struct Case {
        int32_t w, h;
        bool made;
    } cases[] = {{0, 4, false}, {4, 0, false}, {-1, 4, false}, {limit + 1, 1, false}, {1, limit + 1, false},
                 {limit, 1, true},  {1, 1, true}};
    for (const Case &c : cases) {
        std::string err = error_of([&] { r->CreateImage(c.w, c.h, VK_FORMAT_R8G8B8A8_UNORM, 1); });
        EXPECT_EQ(err, c.made ? "" : "Invalid Vulkan image dimensions") << c.w << "x" << c.h;
    }
    kivo::ImageRef depth = r->CreateImage(8, 8, VK_FORMAT_D32_SFLOAT_S8_UINT, 1);
    EXPECT_NE(depth->attachment_view, VK_NULL_HANDLE);
    // These two are the initial values GL gives a texture's minification filter and maximum level.
    EXPECT_EQ(depth->min_filter, GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(depth->max_level, 1000);
}

/* The GL emulation keeps buffer bytes in CPU memory; the cases fill its
 * maps directly. */
TEST_F(VulkanDevice, StaticVertexBuffers)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    // Ten bytes are not a multiple of 4, so the copy has to be rounded up to 12.
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    r->buffers[7].bytes.assign(ten, ten + 10);
    r->static_flags[7] = true;
    r->buffers[8].bytes.assign(ten, ten + 4);
    r->static_flags[8] = false;
    r->static_flags[9] = true; /* no bytes */

    // Recording starts first so that the cursor read next is where the copy will be staged.
    r->BeginCommands();
    const VkDeviceSize at = r->cursor.staging_offset;
    // The arena is dirtied beforehand, so zeros at bytes 10 and 11 prove that the tail is written
    // and not merely left over.
    memset(r->StagingPointer(at), 0xEE, 16);
    kivo::GpuBuffer *copy = r->StaticVertexBuffer(7);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->size, 12u);
    /* the copy is made from the arena (validation checks its 12 bytes fit) */
    std::vector<uint8_t> staged(r->StagingPointer(at), r->StagingPointer(at) + 12);
    std::vector<uint8_t> expected(ten, ten + 10);
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(staged, expected) << "the rounded tail is zero";
    EXPECT_EQ(r->cursor.staging_offset, at + 12);
    EXPECT_EQ(copy->mapped, nullptr) << "device-local";
    EXPECT_EQ(r->StaticVertexBuffer(7), copy) << "made once";
    EXPECT_EQ(r->StaticVertexBuffer(8), nullptr) << "not static";
    EXPECT_EQ(r->StaticVertexBuffer(9), nullptr) << "empty";
    EXPECT_EQ(r->StaticVertexBuffer(10), nullptr) << "unknown";
    EXPECT_EQ(r->static_flags.count(10), 1u) << "entered as not static";
    VulkanStats s;
    // The statistic counts the 10 source bytes, not the 12 that were allocated.
    EXPECT_EQ(vulkan_get_stats(&s)->vertex_upload_bytes, 10u);

    // The recorded copy still refers to the buffer, and Vulkan forbids destroying a buffer that
    // pending commands use. It therefore leaves the map at once but waits in the current slot's
    // list.
    r->RetireDeviceBuffer(7);
    EXPECT_EQ(r->device_buffers.count(7), 0u);
    EXPECT_EQ(r->current.retired_buffers.size(), 1u) << "destroyed when its slot retires";
    // Retiring a name that has no device copy does nothing, so repeated calls are harmless.
    r->RetireDeviceBuffer(7);
    r->BeginCommands();
    r->SubmitAndRetire();
    EXPECT_TRUE(r->current.retired_buffers.empty());

    // Buffer 7 still has its bytes and its flag, so it qualifies again together with 11. 8 and 10
    // are not static and 9 is empty, which gives the two buffers reported. The second run finds
    // both copies present and makes none.
    r->buffers[11].bytes.assign(ten, ten + 8);
    r->static_flags[11] = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(vulkan_prepare_geometry(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vulkan geometry preparation: 2 buffers\n");
    EXPECT_EQ(r->device_buffers.size(), 2u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(vulkan_prepare_geometry(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vulkan geometry preparation: 0 buffers\n");
    // Set after the device was opened and still obeyed, so the variable is looked at when
    // preparing. Skipping prints nothing at all, unlike a run that finds no work, and still
    // returns 1.
    fixture_set_env("KIVO_VK_SKIP_PREPARE", "1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(vulkan_prepare_geometry(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(VulkanDevice, StreamedGeometryMakesNoCopies)
{
    fixture_set_env("KIVO_VK_STREAM_GEOMETRY", "1");
    VULKAN_OPEN_OR_SKIP(16, 16);
    // Static and not empty, this buffer would get a copy in the ordinary mode. Here both the
    // preparation and the direct lookup must decline it.
    r->buffers[3].bytes.assign(16, 1);
    r->static_flags[3] = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(vulkan_prepare_geometry(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vulkan geometry preparation: 0 buffers\n");
    EXPECT_EQ(r->StaticVertexBuffer(3), nullptr);
}

/* Released images take the cached framebuffers naming them along; the
 * rest of the cache stays. */
TEST_F(VulkanDevice, ReleasedImagesLeaveNoFramebuffers)
{
    VULKAN_OPEN_OR_SKIP(16, 16);
    kivo::ImageRef a = r->CreateImage(8, 8, VK_FORMAT_R8G8B8A8_UNORM, 1);
    kivo::ImageRef b = r->CreateImage(8, 8, VK_FORMAT_R8G8B8A8_UNORM, 1);
    VkAttachmentDescription colour = {};
    colour.format = VK_FORMAT_R8G8B8A8_UNORM;
    colour.samples = VK_SAMPLE_COUNT_1_BIT;
    // Nothing is drawn with this pass; it exists because a framebuffer cannot be created without
    // one, so the load operation is of no consequence.
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    colour.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colour.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    VkAttachmentReference ref = {0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass = {};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &ref;
    VkRenderPassCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &colour;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass pass = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateRenderPass(r->device, &info, nullptr, &pass), VK_SUCCESS);
    // Placing the pass in the renderer's map hands over its ownership, so the test must not
    // destroy it.
    r->render_passes[kivo::RenderPassKey{VK_FORMAT_R8G8B8A8_UNORM, 0, 0}] = pass;
    for (kivo::Image *image : {a.get(), b.get()}) {
        VkFramebufferCreateInfo fb = {};
        fb.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        fb.renderPass = pass;
        fb.attachmentCount = 1;
        fb.pAttachments = &image->attachment_view;
        fb.width = fb.height = 8;
        fb.layers = 1;
        VkFramebuffer made = VK_NULL_HANDLE;
        ASSERT_EQ(vkCreateFramebuffer(r->device, &fb, nullptr, &made), VK_SUCCESS);
        // The key is made of the colour view, 0 for the absent depth view, and the pass. The
        // colour view is what ties an entry to its image.
        r->framebuffer_cache[kivo::FramebufferKey{(uint64_t)image->attachment_view, 0, (uint64_t)pass}] = made;
    }
    // Outstanding work is submitted and retired first, so that dropping the reference to a can
    // release the image straight away.
    r->SubmitAndRetire();
    a.reset();
    // An assertion that stops the test, because the next line dereferences begin().
    ASSERT_EQ(r->framebuffer_cache.size(), 1u);
    EXPECT_EQ(r->framebuffer_cache.begin()->first.colour_view, (uint64_t)b->attachment_view);
    /* b's framebuffer and the render pass go with the device */
}
