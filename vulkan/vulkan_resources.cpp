/*
 * vulkan_resources.cpp: device memory, buffers and images: choosing memory
 * types, making and destroying buffers and images, layout transitions, the
 * per-frame staging arena, pixel uploads converted to RGBA8, read-backs,
 * blits with their clipping, mipmap generation, and the device-local
 * copies of static vertex buffers.
 */
#include "vulkan/vulkan_local.h"

#include <math.h>
#include <string.h>

namespace kivo {

// Returns the first type that is both allowed by the resource and has all the required properties.
// Bit i of type_bits stands for type i: with type_bits 10 (binary 1010) only types 1 and 3 are
// considered. Vulkan lists faster types ahead of slower ones with the same properties, so the
// first match is a sound choice.
uint32_t Renderer::FindMemoryType(uint32_t type_bits, VkMemoryPropertyFlags required)
{
    VkPhysicalDeviceMemoryProperties memory = {};
    vkGetPhysicalDeviceMemoryProperties(physical_device, &memory);
    for (uint32_t i = 0; i < memory.memoryTypeCount; i++)
        if ((type_bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & required) == required)
            return i;
    throw std::runtime_error("No suitable Vulkan memory type");
}

// Makes a buffer with its own memory allocation. A host-visible one stays mapped for its whole
// life through b.mapped, and its memory is coherent, so CPU writes need no flush. The returned
// record is a plain handle holder with no destructor at work: the owner must pass it to
// DestroyBuffer or put it on a retired list.
GpuBuffer Renderer::CreateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, bool host_visible, bool prefer_cached)
{
    GpuBuffer b;
    b.size = size;
    VkBufferCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    CheckVk(vkCreateBuffer(device, &info, nullptr, &b.buffer), "vkCreateBuffer");
    try {
        VkMemoryRequirements needs;
        vkGetBufferMemoryRequirements(device, b.buffer, &needs);
        const VkMemoryPropertyFlags visible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        // Done before the cached search, so there is already a usable type to fall back on if no
        // cached one fits.
        uint32_t type = FindMemoryType(needs.memoryTypeBits,
                                       host_visible ? visible : (VkMemoryPropertyFlags)VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        // Cached memory makes CPU reads far quicker, which is why ReadImage asks for it. It is a
        // preference only: a device without such a type keeps the uncached one.
        if (host_visible && prefer_cached) {
            VkPhysicalDeviceMemoryProperties memory = {};
            vkGetPhysicalDeviceMemoryProperties(physical_device, &memory);
            const VkMemoryPropertyFlags cached = visible | VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
            for (uint32_t i = 0; i < memory.memoryTypeCount; i++) {
                if ((needs.memoryTypeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & cached) == cached) {
                    type = i;
                    break;
                }
            }
        }
        VkMemoryAllocateInfo alloc = {};
        alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        alloc.allocationSize = needs.size;
        alloc.memoryTypeIndex = type;
        CheckVk(vkAllocateMemory(device, &alloc, nullptr, &b.memory), "vkAllocateMemory");
        CheckVk(vkBindBufferMemory(device, b.buffer, b.memory, 0), "vkBindBufferMemory");
        if (host_visible)
            CheckVk(vkMapMemory(device, b.memory, 0, VK_WHOLE_SIZE, 0, &b.mapped), "vkMapMemory");
    } catch (...) {
        // DestroyBuffer copes with a record filled in only part-way: memory and mapped may still
        // be null at this point.
        DestroyBuffer(b);
        throw;
    }
    return b;
}

// Destroys at once, so the GPU must be done with the buffer; one that recorded commands may still
// use goes to current.retired_buffers instead. The record is emptied at the end, which makes a
// second call harmless.
void Renderer::DestroyBuffer(GpuBuffer &b)
{
    if (device) {
        // Unlike the destroy and free calls below, vkUnmapMemory does not accept memory that is
        // not mapped.
        if (b.mapped)
            vkUnmapMemory(device, b.memory);
        vkDestroyBuffer(device, b.buffer, nullptr);
        vkFreeMemory(device, b.memory, nullptr);
    }
    b = GpuBuffer{};
}

// These two formats are the ones treated as depth here; any other is given colour usage and a
// colour aspect by CreateImage.
static bool is_depth_stencil(int32_t format)
{
    return format == VK_FORMAT_D24_UNORM_S8_UINT || format == VK_FORMAT_D32_SFLOAT_S8_UINT;
}

// The view starts at level 0 and covers the given number of levels of the image's single layer.
static VkImageView make_view(VkDevice device, const Image &image, VkImageAspectFlags aspect, uint32_t levels,
                             const char *label)
{
    VkImageViewCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image.image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = (VkFormat)image.format;
    info.subresourceRange = {aspect, 0, levels, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    CheckVk(vkCreateImageView(device, &info, nullptr, &view), label);
    return view;
}

ImageRef Renderer::CreateImage(int32_t width, int32_t height, VkFormat format, int32_t levels)
{
    // The test for sizes below 1 comes first, so the casts to unsigned see only positive numbers.
    if (width < 1 || height < 1 || (uint32_t)width > properties.limits.maxImageDimension2D ||
        (uint32_t)height > properties.limits.maxImageDimension2D)
        throw std::runtime_error("Invalid Vulkan image dimensions");
    /* The record is owned from here on, so that a failure part-way
     * releases what was made. */
    ImageRef image(new Image, [this](Image *i) {
        // The deleter calls back into this renderer, so an ImageRef must not outlive it.
        // ReleaseImage accepts null handles, which is the state of an image whose creation threw
        // half-way.
        ReleaseImage(*i);
        delete i;
    });
    Image &im = *image;
    im.format = format;
    im.width = width;
    im.height = height;
    im.levels = levels;
    const bool depth = is_depth_stencil(format);
    if (depth)
        im.aspect = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;

    VkImageCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {(uint32_t)width, (uint32_t)height, 1};
    info.mipLevels = (uint32_t)levels;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    // Every image can be sampled, copied from, copied to and rendered into, so textures, render
    // targets and blit sources all come from this one function without stating a purpose.
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                 (depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    CheckVk(vkCreateImage(device, &info, nullptr, &im.image), "vkCreateImage");

    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(device, im.image, &needs);
    VkMemoryAllocateInfo alloc = {};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = needs.size;
    alloc.memoryTypeIndex = FindMemoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    CheckVk(vkAllocateMemory(device, &alloc, nullptr, &im.memory), "vkAllocateMemory image");
    CheckVk(vkBindImageMemory(device, im.image, im.memory, 0), "vkBindImageMemory");

    // Two views, because their uses differ. A sampled view may name only one of depth and stencil,
    // so it takes depth, and it spans all mip levels. A framebuffer attachment must have exactly
    // one level, so that view has level 0 alone, with both depth and stencil where present.
    im.sampled_view = make_view(device, im, depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT,
                                (uint32_t)levels, "vkCreateImageView");
    im.attachment_view = make_view(device, im, im.aspect, 1, "vkCreateImageView attachment");
    EndRenderPass();
    BeginCommands();
    // Matches initialLayout above. The first TransitionImage therefore starts from undefined
    // contents, and pixels not written afterwards have no defined value.
    im.layout = VK_IMAGE_LAYOUT_UNDEFINED;
    return image;
}

/* Runs when the last holder lets go, which is only once the GPU is done
 * with the image (retired lists, or after a drain). */
void Renderer::ReleaseImage(Image &image)
{
    if (!device)
        return;
    // Cached framebuffers are found by view handle and must go before the view does. The driver
    // may give the same handle value to a later view, and a stale entry would then be taken for a
    // match.
    for (auto it = framebuffer_cache.begin(); it != framebuffer_cache.end();) {
        // The null test matters for half-built images: a null view compares as 0 and would match
        // any key that has 0 for an absent attachment.
        if ((image.attachment_view && (it->first.colour_view == (uint64_t)image.attachment_view ||
                                       it->first.depth_view == (uint64_t)image.attachment_view))) {
            vkDestroyFramebuffer(device, it->second, nullptr);
            it = framebuffer_cache.erase(it);
        } else {
            ++it;
        }
    }
    vkDestroyImageView(device, image.sampled_view, nullptr);
    vkDestroyImageView(device, image.attachment_view, nullptr);
    vkDestroyImage(device, image.image, nullptr);
    vkFreeMemory(device, image.memory, nullptr);
    image.sampled_view = image.attachment_view = VK_NULL_HANDLE;
    image.image = VK_NULL_HANDLE;
    image.memory = VK_NULL_HANDLE;
}

// The memory accesses to wait for, or to make ready for, when an image leaves or enters a layout.
// Undefined and present need none: old contents are not kept in the first case, and the
// presentation engine is synchronised by semaphores in the second. The default covers the general
// layout, where any access is possible.
VkAccessFlags LayoutAccess(VkImageLayout layout)
{
    switch (layout) {
    case VK_IMAGE_LAYOUT_UNDEFINED:
    case VK_IMAGE_LAYOUT_PRESENT_SRC_KHR:
        return 0;
    case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
        return VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
        return VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
        return VK_ACCESS_SHADER_READ_BIT;
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL:
        return VK_ACCESS_TRANSFER_READ_BIT;
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
        return VK_ACCESS_TRANSFER_WRITE_BIT;
    default:
        return VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    }
}

// The pipeline stages that go with LayoutAccess. The two switches must be changed together, since
// Vulkan requires that each access bit be supported by one of the stages given with it.
VkPipelineStageFlags LayoutStages(VkImageLayout layout)
{
    switch (layout) {
    case VK_IMAGE_LAYOUT_UNDEFINED:
        return VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
        return VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
        return VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
        return VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL:
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
        return VK_PIPELINE_STAGE_TRANSFER_BIT;
    case VK_IMAGE_LAYOUT_PRESENT_SRC_KHR:
        return VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
    default:
        return VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    }
}

/* Never ends a render pass: callers end it first (EndPassWithBarrier). */
void Renderer::TransitionImage(Image &image, VkImageLayout layout)
{
    // A repeated request records no barrier. Two writes in the same layout are therefore not
    // ordered by this function; GenerateMipmaps calls EndPassWithBarrier before each blit.
    if (image.layout == layout)
        return;
    BeginCommands();
    // image.layout is the layout as of the last recorded command, not what the GPU has reached.
    // Transitions must therefore be recorded in the order in which they are to run.
    VkImageLayout from = (VkImageLayout)image.layout;
    VkImageMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = LayoutAccess(from);
    barrier.dstAccessMask = LayoutAccess(layout);
    barrier.oldLayout = from;
    barrier.newLayout = layout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image.image;
    // All levels move together, because one layout is stored for the whole image. Uploading a
    // single level thus takes the others along.
    barrier.subresourceRange = {image.aspect, 0, (uint32_t)image.levels, 0, 1};
    vkCmdPipelineBarrier(current.command_buffer, LayoutStages(from), LayoutStages(layout), 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    stats.count_pipeline_barrier++;
    stats.barriers++;
    image.layout = layout;
}

/* The descriptor sets are counted here because every draw takes its
 * staging memory before its set; the pool holds 8192. */
VkDeviceSize Renderer::AllocateStaging(VkDeviceSize size, VkDeviceSize alignment)
{
    // Rounds up to the next multiple: with staging_offset 10 and alignment 4 the result is (10 +
    // 3) / 4 * 4 = 12, and a request of 8 bytes then moves the cursor to 20.
    VkDeviceSize offset = alignment > 1 ? (cursor.staging_offset + alignment - 1) / alignment * alignment
                                        : cursor.staging_offset;
    // A full arena submits the work recorded so far and starts again at offset 0. Any call can
    // therefore submit, so callers ask for their memory first and only then record the commands
    // that use it.
    if (offset + size > current.staging.size || cursor.descriptor_sets > kFrameDescriptorSets) {
        SubmitAndRetire();
        offset = 0;
    }
    // Larger than the whole arena, so no submit could make room. StaticVertexBuffer splits its
    // data to stay below this; UploadImage does not, so width * height * 4 has to fit.
    if (size > current.staging.size)
        throw std::runtime_error("Vulkan staging arena exhausted");
    cursor.staging_offset = offset + size;
    BeginCommands();
    return offset;
}

// Row length as GL's pack and unpack alignment define it: five RGB pixels are 15 bytes, and
// alignment 4 makes the row 16. An alignment of zero or less counts as 1.
static size_t aligned_row(size_t bytes, int32_t alignment)
{
    size_t a = alignment > 0 ? (size_t)alignment : 1;
    return (bytes + a - 1) / a * a;
}

/* Pixels from the CPU always land as RGBA8: one channel becomes
 * (value, 0, 0, 255), three (r, g, b, 255). The GL pixel type is not
 * consulted: the data are bytes. */
void Renderer::UploadImage(Image &image, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                           uint32_t format, const void *pixels)
{
    // Null pixels leave the image untouched, contents and layout alike.
    if (!pixels || width <= 0 || height <= 0)
        return;
    // Any format other than GL_RGB and GL_RED is taken as four bytes a pixel and copied without
    // reordering.
    const int bpp = format == GL_RGB ? 3 : format == GL_RED ? 1 : 4;
    const size_t pitch = aligned_row((size_t)width * bpp, gl.unpack_alignment);
    stats.buffer_updates++;
    VkDeviceSize offset = AllocateStaging((VkDeviceSize)width * height * 4, 4);
    uint8_t *out = StagingPointer(offset);
    const uint8_t *in = (const uint8_t *)pixels;
    for (int32_t row = 0; row < height; row++) {
        const uint8_t *src = in + (size_t)row * pitch;
        // Staging rows are packed with no padding, whatever the source pitch, because the copy
        // below leaves bufferRowLength at 0, which means tightly packed.
        uint8_t *dst = out + (size_t)row * width * 4;
        if (bpp == 4) {
            memcpy(dst, src, (size_t)width * 4);
            continue;
        }
        for (int32_t i = 0; i < width; i++, dst += 4, src += bpp) {
            dst[0] = src[0];
            dst[1] = bpp == 3 ? src[1] : 0;
            dst[2] = bpp == 3 ? src[2] : 0;
            dst[3] = 0xFF;
        }
    }
    // Copies and these barriers are not allowed inside a render pass. This comes after
    // AllocateStaging because that call may submit and begin new commands.
    EndPassWithBarrier();
    TransitionImage(image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkBufferImageCopy copy = {};
    copy.bufferOffset = offset;
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)level, 0, 1};
    // The rectangle is not clipped here; the caller must keep it inside the given level.
    copy.imageOffset = {x, y, 0};
    copy.imageExtent = {(uint32_t)width, (uint32_t)height, 1};
    vkCmdCopyBufferToImage(current.command_buffer, current.staging.buffer, image.image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    // Leaves the image ready for sampling, so a draw that follows needs no transition of its own.
    TransitionImage(image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

/* Synchronous: the CPU waits for the copy. Rows come out in the image's
 * order (the first row is row y). */
void Renderer::ReadImage(Image &image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format,
                         void *out)
{
    if (!out || width <= 0 || height <= 0)
        return;
    stats.readbacks++;
    const VkDeviceSize bytes = (VkDeviceSize)width * height * 4;
    // The buffer only grows. Smaller reads reuse it, so a run of equal read-backs allocates once.
    if (readback.size < bytes) {
        DestroyBuffer(readback);
        readback = CreateBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, true);
    }
    EndPassWithBarrier();
    TransitionImage(image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkBufferImageCopy copy = {};
    // A copy may take only one aspect, so a depth read names depth alone. The data then come out
    // as four bytes a pixel, the same size as RGBA8.
    copy.imageSubresource = {format == GL_DEPTH_COMPONENT ? (VkImageAspectFlags)VK_IMAGE_ASPECT_DEPTH_BIT
                                                          : (VkImageAspectFlags)VK_IMAGE_ASPECT_COLOR_BIT,
                             0, 0, 1};
    copy.imageOffset = {x, y, 0};
    copy.imageExtent = {(uint32_t)width, (uint32_t)height, 1};
    vkCmdCopyImageToBuffer(current.command_buffer, image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           readback.buffer, 1, &copy);
    stats.barriers++;
    // Makes the copied bytes visible to the CPU. Coherent memory removes the need to invalidate
    // the mapping, but not the need for this barrier.
    VkMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(current.command_buffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                         &barrier, 0, nullptr, 0, nullptr);
    SubmitAndRetire();

    const uint8_t *in = (const uint8_t *)readback.mapped;
    uint8_t *dst = (uint8_t *)out;
    // D24 depth arrives in the low 24 bits of each word and the top 8 are undefined, hence the
    // mask. 0xFFFFFF gives 16777215 / 16777215 = 1.0. The other depth format already arrives as
    // floats and takes the four-byte path below.
    if (format == GL_DEPTH_COMPONENT && image.format == VK_FORMAT_D24_UNORM_S8_UINT) {
        for (size_t i = 0; i < (size_t)width * height; i++) {
            uint32_t word;
            memcpy(&word, in + i * 4, 4);
            float depth = (float)(word & 0xFFFFFF) / 16777215.0f;
            memcpy(dst + i * 4, &depth, 4);
        }
        return;
    }
    const int bpp = format == GL_RGB ? 3 : 4;
    // The padding at the end of each output row is skipped, not written, so bytes there keep what
    // the caller had.
    const size_t pitch = aligned_row((size_t)width * bpp, gl.pack_alignment);
    for (int32_t row = 0; row < height; row++) {
        const uint8_t *src = in + (size_t)row * width * 4;
        uint8_t *line = dst + (size_t)row * pitch;
        if (bpp == 4) {
            memcpy(line, src, (size_t)width * 4);
            continue;
        }
        for (int32_t i = 0; i < width; i++)
            memcpy(line + i * 3, src + i * 4, 3);
    }
}

/* Halves are rounded away from zero, as GL's blit rounds its corners. */
static int32_t round_clamp(double v, int32_t limit)
{
    // 2.5 becomes 3 and -2.5 becomes -3 before clamping. The limit itself is allowed because these
    // are edges, not pixel indices: a range covering a 64-pixel axis ends at 64.
    double r = v < 0 ? -floor(-v + 0.5) : floor(v + 0.5);
    if (r < 0)
        r = 0;
    if (r > limit)
        r = limit;
    return (int32_t)r;
}

// Cuts one axis of a blit to both images while keeping the scale. Position along the range runs
// from t = 0 to 1, and the part of t inside both images is mapped back to both ranges. With source
// -10..10 of 20 and target 0..40 of 40, the source allows t from 0.5 to 1.5 and the target 0 to 1;
// t = 0.5..1 gives source 0..10 and target 20..40.
bool ClipBlitAxis(int32_t &s0, int32_t &s1, int32_t S, int32_t &d0, int32_t &d1, int32_t D)
{
    if (s0 == s1 || d0 == d1 || S <= 0 || D <= 0)
        return false;
    // The signs are kept, so a mirrored range stays mirrored. The test above has ruled out zero
    // lengths, which would divide by zero below.
    const double ss = (double)s1 - s0, ds = (double)d1 - d0;
    double sa = (0.0 - s0) / ss, sb = ((double)S - s0) / ss;
    double da = (0.0 - d0) / ds, db = ((double)D - d0) / ds;
    /* A reversed range runs its bounds the other way round. */
    if (sa > sb)
        std::swap(sa, sb);
    if (da > db)
        std::swap(da, db);
    double t0 = std::max(0.0, std::max(sa, da));
    double t1 = std::min(1.0, std::min(sb, db));
    if (t0 >= t1)
        return false;
    const int32_t n_s0 = round_clamp(s0 + t0 * ss, S), n_s1 = round_clamp(s0 + t1 * ss, S);
    const int32_t n_d0 = round_clamp(d0 + t0 * ds, D), n_d1 = round_clamp(d0 + t1 * ds, D);
    s0 = n_s0;
    s1 = n_s1;
    d0 = n_d0;
    d1 = n_d1;
    // Rounding can shrink a thin remainder to nothing, so emptiness is tested once more. The
    // arguments have been overwritten by then, even when the result is false.
    return s0 != s1 && d0 != d1;
}

bool Renderer::BlitImage(Image &src, Image &dst, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0,
                         int32_t dy0, int32_t dx1, int32_t dy1, bool linear, bool depth)
{
    // Clipping comes first so that a blit with nothing to copy returns before it ends the render
    // pass or records anything.
    if (!ClipBlitAxis(sx0, sx1, src.width, dx0, dx1, dst.width) ||
        !ClipBlitAxis(sy0, sy1, src.height, dy0, dy1, dst.height))
        return false;
    EndPassWithBarrier();
    if (pass_pool)
        WriteTimestamp("blit " + std::to_string(src.width) + "x" + std::to_string(src.height) + " f" +
                       std::to_string(src.format) + " -> " + std::to_string(dst.width) + "x" +
                       std::to_string(dst.height));
    const VkImageAspectFlags aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageBlit region = {};
    region.srcSubresource = {aspect, 0, 0, 1};
    region.srcOffsets[0] = {sx0, sy0, 0};
    region.srcOffsets[1] = {sx1, sy1, 1};
    region.dstSubresource = {aspect, 0, 0, 1};
    region.dstOffsets[0] = {dx0, dy0, 0};
    region.dstOffsets[1] = {dx1, dy1, 1};
    VkImageLayout src_layout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst_layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    // One image has one layout at a time, so a second transition would undo the first. The general
    // layout is valid for both reading and writing.
    if (src.image == dst.image) {
        src_layout = dst_layout = VK_IMAGE_LAYOUT_GENERAL;
        TransitionImage(src, VK_IMAGE_LAYOUT_GENERAL);
    } else {
        TransitionImage(src, src_layout);
        TransitionImage(dst, dst_layout);
    }
    // Vulkan permits only nearest filtering for depth, whatever the caller asked for. Mirrored
    // blits need nothing special, as the offsets may run backwards.
    vkCmdBlitImage(current.command_buffer, src.image, src_layout, dst.image, dst_layout, 1, &region,
                   linear && !depth ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
    // True means that the blit is recorded, not finished. The images stay in their transfer
    // layouts until the next user moves them.
    return true;
}

// Halves once per level, rounding down, and stops at 1: a 5 x 2 image has level 1 at 2 x 1 and
// level 2 at 1 x 1.
int32_t MipExtent(int32_t size, int32_t level)
{
    int32_t v = size >> level;
    return v > 0 ? v : 1;
}

/* Each level is blitted from the one above it inside the image, in the
 * general layout, so one layout serves both sides. */
void Renderer::GenerateMipmaps(Image &image)
{
    EndPassWithBarrier();
    TransitionImage(image, VK_IMAGE_LAYOUT_GENERAL);
    for (int32_t i = 1; i < image.levels; i++) {
        // Each blit reads what the previous one wrote. The layout does not change between levels,
        // so TransitionImage would record nothing, and the ordering has to come from here.
        EndPassWithBarrier();
        VkImageBlit region = {};
        region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)i - 1, 0, 1};
        region.srcOffsets[1] = {MipExtent(image.width, i - 1), MipExtent(image.height, i - 1), 1};
        region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)i, 0, 1};
        region.dstOffsets[1] = {MipExtent(image.width, i), MipExtent(image.height, i), 1};
        vkCmdBlitImage(current.command_buffer, image.image, VK_IMAGE_LAYOUT_GENERAL, image.image,
                       VK_IMAGE_LAYOUT_GENERAL, 1, &region, VK_FILTER_LINEAR);
    }
    // Brings all levels to the sampling layout at once; an image with a single level skips the
    // loop and still ends up here.
    TransitionImage(image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

// Returns the device-local copy of a static buffer, making it on first use, or null when there is
// none to use: streaming is forced, the buffer is not flagged static, or it has no data. An
// existing copy is returned without comparing contents, so changed data take effect only after
// RetireDeviceBuffer. The pointer leads into device_buffers and is lost when that entry is erased.
GpuBuffer *Renderer::StaticVertexBuffer(uint32_t name)
{
    if (switches.stream_geometry)
        return nullptr;
    if (!static_flags[name])
        return nullptr;
    auto data = buffers.find(name);
    if (data == buffers.end() || data->second.bytes.empty())
        return nullptr;
    auto existing = device_buffers.find(name);
    if (existing != device_buffers.end())
        return &existing->second;

    const std::vector<uint8_t> &bytes = data->second.bytes;
    // Rounded up to a multiple of four: 10 bytes of data give a 12-byte buffer, and the last two
    // bytes are filled with zeros below.
    const VkDeviceSize size = (bytes.size() + 3) / 4 * 4;
    /* element buffers are static buffers too */
    GpuBuffer copy = CreateBuffer(
        size, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        false, false);
    try {
        for (VkDeviceSize at = 0; at < size;) {
            // Data larger than the staging arena go over in several pieces, each no bigger than
            // the arena. AllocateStaging submits whenever the next piece does not fit.
            VkDeviceSize chunk = std::min(size - at, current.staging.size);
            VkDeviceSize offset = AllocateStaging(chunk, 4);
            stats.buffer_updates++;
            uint8_t *out = StagingPointer(offset);
            // The bytes of this piece that exist in the source; the rest is padding. For the
            // 10-byte example, have is 10 and chunk is 12.
            VkDeviceSize have = at < bytes.size() ? std::min<VkDeviceSize>(chunk, bytes.size() - at) : 0;
            memcpy(out, bytes.data() + at, (size_t)have);
            memset(out + have, 0, (size_t)(chunk - have));
            // A buffer copy has to be recorded outside a render pass, and AllocateStaging has to
            // come before it because it may submit.
            EndPassWithBarrier();
            VkBufferCopy region = {offset, at, chunk};
            vkCmdCopyBuffer(current.command_buffer, current.staging.buffer, copy.buffer, 1, &region);
            at += chunk;
        }
    } catch (...) {
        /* recorded copies may still name it */
        current.retired_buffers.push_back(copy);
        throw;
    }
    stats.vertex_upload_bytes += bytes.size();
    // Entered in the map only after all copies are recorded, so a failure leaves no half-filled
    // buffer to be found later.
    return &(device_buffers[name] = copy);
}

// Called for a name with no copy, this does nothing. Otherwise the buffer goes on the current
// frame's retired list rather than being destroyed, since recorded draws may still read it, and
// the next StaticVertexBuffer call makes a new one.
void Renderer::RetireDeviceBuffer(uint32_t name)
{
    auto it = device_buffers.find(name);
    if (it == device_buffers.end())
        return;
    current.retired_buffers.push_back(it->second);
    device_buffers.erase(it);
}

/* Front-loads the copies while a course loads, so that the first race
 * frames do not stall on them. */
size_t Renderer::PrepareGeometry()
{
    size_t before = device_buffers.size();
    // StaticVertexBuffer looks up static_flags with operator[], which inserts missing names. Here
    // the name comes from the map itself, so nothing is inserted while the loop is walking it.
    for (const auto &flag : static_flags) {
        if (!flag.second)
            continue;
        auto data = buffers.find(flag.first);
        if (data != buffers.end() && !data->second.bytes.empty())
            StaticVertexBuffer(flag.first);
    }
    // Sends the recorded copies off now instead of leaving them for the first frame's commands.
    SubmitAndRetire();
    // Counts only the copies made by this call, so a second call with no new static data returns
    // 0.
    return device_buffers.size() - before;
}

} // namespace kivo
