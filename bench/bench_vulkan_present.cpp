/*
 * bench_vulkan_present.cpp: the Vulkan back end's frame at 1280 x 720
 * against a minimal hand-written Vulkan loop in the same process, on the
 * same device and queue:
 *   - the present cycle: a frame's pixels uploaded through the staging
 *     arena into the default framebuffer, the upside-down blit to the
 *     swapchain, present and slot retirement, against the same upload,
 *     blit and present written out by hand on a window of its own;
 *   - ReadImage of that frame against a hand-written copy to a host
 *     buffer.
 * Both present without vsync. Run under Xvfb (lavapipe).
 */
#include "bench/bench_ratio.h"
#include "vulkan/vulkan_testing.h"

#include <string.h>

#include <vector>

namespace {

// Windows, images and buffers share this size; a frame is 1280 * 720 * 4 = 3,686,400 bytes.
const int W = 1280, H = 720;
// Filled once in main and then only read, so both loops upload the same bytes.
std::vector<uint8_t> frame_pixels;
SDL_Window *ours_window, *hand_window;
kivo::Renderer *r;

// Ends the process on anything but VK_SUCCESS, including positive codes such as VK_SUBOPTIMAL_KHR
// from an acquire.
void check(VkResult result, const char *what)
{
    if (result != VK_SUCCESS) {
        fprintf(stderr, "bench: %s failed: %d\n", what, (int)result);
        exit(1);
    }
}

// Moves a colour image with one level and one layer between layouts, making `src` writes visible
// to `dst` accesses. Passing UNDEFINED as `from` lets the old contents be dropped, so it suits
// only images about to be overwritten whole.
void image_barrier(VkCommandBuffer cb, VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags src,
                   VkAccessFlags dst, VkPipelineStageFlags src_stage, VkPipelineStageFlags dst_stage)
{
    VkImageMemoryBarrier b = {};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    b.srcAccessMask = src;
    b.dstAccessMask = dst;
    b.oldLayout = from;
    b.newLayout = to;
    // The image stays with one queue family, so no ownership passes.
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(cb, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

/* The hand-written loop: its own surface, swapchain, staging buffer,
 * image, command buffer and synchronisation; one frame in flight. */
struct HandLoop {
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    // Owned by the swapchain and gone with it; hand_close does not destroy them one by one.
    std::vector<VkImage> images;
    // One for each swapchain image, picked by the acquired index. The fence covers the submit but
    // not the present, so a single shared semaphore could be signalled again while a present still
    // waits on it.
    std::vector<VkSemaphore> presented;
    // One is enough with one frame in flight: the fence wait shows that the submit has consumed
    // it.
    VkSemaphore acquired = VK_NULL_HANDLE;
    // Unsignalled between frames; whoever waits on it resets it for the next submit.
    VkFence fence = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    // Both are used through `mapped`: staging is written by each hand frame, readback is read
    // after each hand copy.
    kivo::GpuBuffer staging, readback;
    kivo::ImageRef image;
    // Taken from the surface, so the blit scales if it differs from W x H.
    VkExtent2D extent = {};
};
HandLoop hand;

// Uses the renderer's instance, device, queue family and surface format, so it runs after
// vulkan_init and the first our_frame.
void hand_open()
{
    VkDevice d = r->device;
    if (!SDL_Vulkan_CreateSurface(hand_window, r->instance, &hand.surface)) {
        fprintf(stderr, "bench: no surface: %s\n", SDL_GetError());
        exit(1);
    }
    VkBool32 presents = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(r->physical_device, r->queue_family, hand.surface, &presents);
    VkSurfaceCapabilitiesKHR caps;
    check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(r->physical_device, hand.surface, &caps), "surface caps");
    uint32_t n = 0;
    // Asked twice, first for the count and then for the modes; `n` is used again below for the
    // image count.
    vkGetPhysicalDeviceSurfacePresentModesKHR(r->physical_device, hand.surface, &n, nullptr);
    std::vector<VkPresentModeKHR> modes(n);
    vkGetPhysicalDeviceSurfacePresentModesKHR(r->physical_device, hand.surface, &n, modes.data());
    hand.extent = caps.currentExtent;
    VkSwapchainCreateInfoKHR info = {};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = hand.surface;
    // One above the minimum, so an acquire is less likely to wait for the display to give an image
    // back.
    info.minImageCount = caps.minImageCount + 1;
    info.imageFormat = r->surface_format.format;
    info.imageColorSpace = r->surface_format.colorSpace;
    info.imageExtent = hand.extent;
    info.imageArrayLayers = 1;
    // The blit writes straight into the swapchain images, which needs the transfer destination
    // usage.
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = kivo::ChoosePresentMode(modes.data(), n, false);
    info.clipped = VK_TRUE;
    check(vkCreateSwapchainKHR(d, &info, nullptr, &hand.swapchain), "swapchain");
    // The driver may create more images than the minimum asked for, so the real count sizes both
    // arrays.
    vkGetSwapchainImagesKHR(d, hand.swapchain, &n, nullptr);
    hand.images.resize(n);
    vkGetSwapchainImagesKHR(d, hand.swapchain, &n, hand.images.data());
    VkSemaphoreCreateInfo si = {VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, nullptr, 0};
    hand.presented.resize(n);
    for (VkSemaphore &s : hand.presented)
        check(vkCreateSemaphore(d, &si, nullptr, &s), "semaphore");
    check(vkCreateSemaphore(d, &si, nullptr, &hand.acquired), "semaphore");
    // Created unsignalled, since its first use is a submit and not a wait.
    VkFenceCreateInfo fi = {VK_STRUCTURE_TYPE_FENCE_CREATE_INFO, nullptr, 0};
    check(vkCreateFence(d, &fi, nullptr, &hand.fence), "fence");
    // The reset flag lets vkBeginCommandBuffer start the same buffer over each frame; without it
    // the whole pool would have to be reset.
    VkCommandPoolCreateInfo pi = {VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO, nullptr,
                                  VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT, r->queue_family};
    check(vkCreateCommandPool(d, &pi, nullptr, &hand.pool), "pool");
    VkCommandBufferAllocateInfo ai = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO, nullptr, hand.pool,
                                      VK_COMMAND_BUFFER_LEVEL_PRIMARY, 1};
    check(vkAllocateCommandBuffers(d, &ai, &hand.cb), "command buffer");
    hand.staging = r->CreateBuffer((VkDeviceSize)W * H * 4, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false);
    hand.readback = r->CreateBuffer((VkDeviceSize)W * H * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, true);
    hand.image = r->CreateImage(W, H, VK_FORMAT_R8G8B8A8_UNORM, 1);
    r->SubmitAndRetire();
}

// Runs before vulkan_shutdown, as it still needs the renderer's device and instance.
void hand_close()
{
    VkDevice d = r->device;
    // The fence says nothing about a present still in progress, which may be using a semaphore or
    // the swapchain.
    vkDeviceWaitIdle(d);
    r->DestroyBuffer(hand.staging);
    r->DestroyBuffer(hand.readback);
    hand.image.reset();
    // Frees the command buffer along with the pool.
    vkDestroyCommandPool(d, hand.pool, nullptr);
    vkDestroyFence(d, hand.fence, nullptr);
    vkDestroySemaphore(d, hand.acquired, nullptr);
    for (VkSemaphore s : hand.presented)
        vkDestroySemaphore(d, s, nullptr);
    // Vulkan wants the swapchain gone before the surface it was made for.
    vkDestroySwapchainKHR(d, hand.swapchain, nullptr);
    vkDestroySurfaceKHR(r->instance, hand.surface, nullptr);
}

// Expects an unsignalled fence and leaves it so. hand_frame does these steps itself, because its
// present goes between the submit and the wait.
void hand_submit_wait(const VkSubmitInfo &submit)
{
    check(vkQueueSubmit(r->queue, 1, &submit, hand.fence), "submit");
    check(vkWaitForFences(r->device, 1, &hand.fence, VK_TRUE, UINT64_MAX), "fence");
    vkResetFences(r->device, 1, &hand.fence);
}

void hand_frame()
{
    // The previous frame ended with a fence wait, so the device no longer reads this buffer.
    memcpy(hand.staging.mapped, frame_pixels.data(), frame_pixels.size());
    uint32_t index = 0;
    check(vkAcquireNextImageKHR(r->device, hand.swapchain, UINT64_MAX, hand.acquired, VK_NULL_HANDLE, &index),
          "acquire");
    VkCommandBuffer cb = hand.cb;
    VkCommandBufferBeginInfo bi = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                   VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
    vkBeginCommandBuffer(cb, &bi);
    VkImage frame = hand.image->image;
    // The copy below covers the whole image, so last frame's contents need not be kept.
    image_barrier(cb, frame, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                  VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    // Row length and image height left at 0 mean the buffer's rows are tightly packed.
    VkBufferImageCopy copy = {};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {(uint32_t)W, (uint32_t)H, 1};
    vkCmdCopyBufferToImage(cb, hand.staging.buffer, frame, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    // The blit reads what the copy wrote, so the write has to finish and become visible first.
    image_barrier(cb, frame, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                  VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                  VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkImage target = hand.images[index];
    image_barrier(cb, target, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                  VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkImageBlit blit = {};
    blit.srcSubresource = blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // The source's y runs from H down to 0, which turns the picture over: row 719 lands at the top
    // of the window's image.
    blit.srcOffsets[0] = {0, H, 0};
    blit.srcOffsets[1] = {W, 0, 1};
    blit.dstOffsets[1] = {(int32_t)hand.extent.width, (int32_t)hand.extent.height, 1};
    vkCmdBlitImage(cb, frame, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                   &blit, VK_FILTER_NEAREST);
    // No destination access is named, because the present waits on a semaphore, and that makes the
    // writes visible to it.
    image_barrier(cb, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                  VK_ACCESS_TRANSFER_WRITE_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT,
                  VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
    vkEndCommandBuffer(cb);
    VkPipelineStageFlags wait = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo submit = {};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &hand.acquired;
    submit.pWaitDstStageMask = &wait;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cb;
    submit.signalSemaphoreCount = 1;
    // Must be the semaphore of the acquired image, the same one the present waits on.
    submit.pSignalSemaphores = &hand.presented[index];
    check(vkQueueSubmit(r->queue, 1, &submit, hand.fence), "submit");
    VkPresentInfoKHR present = {};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &hand.presented[index];
    present.swapchainCount = 1;
    present.pSwapchains = &hand.swapchain;
    present.pImageIndices = &index;
    vkQueuePresentKHR(r->queue, &present);
    // Waits after the present is queued, so that the present does not wait for the processor. From
    // here the staging buffer, command buffer and acquire semaphore can be used again.
    check(vkWaitForFences(r->device, 1, &hand.fence, VK_TRUE, UINT64_MAX), "fence");
    vkResetFences(r->device, 1, &hand.fence);
}

void our_frame()
{
    // Asks for framebuffer 0's image on each frame and keeps no reference past it.
    kivo::ImageRef fb = r->ColorImageOf(0);
    r->UploadImage(*fb, 0, 0, 0, W, H, GL_RGBA, frame_pixels.data());
    vulkan_present();
}

void BM_VulkanPresentCycle(benchmark::State &state)
{
    for (auto _ : state)
        our_frame();
    // Runs after the loop, so its time is not counted.
    vulkan_flush();
}
// Wall time, because much of a frame is spent waiting or on other threads. It adds "/real_time" to
// the name that main pairs by.
BENCHMARK(BM_VulkanPresentCycle)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each hand frame waits for its own fence, so nothing of its submit is left to flush after the
// loop.
void BM_HandPresentCycle(benchmark::State &state)
{
    for (auto _ : state)
        hand_frame();
}
BENCHMARK(BM_HandPresentCycle)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shared by both read benchmarks and as large as the hand loop's readback buffer, whose copy is
// sized by it.
std::vector<uint8_t> read_out((size_t)W *H * 4);

void BM_VulkanReadImage(benchmark::State &state)
{
    // One reference serves the whole loop, as nothing is presented between the reads.
    kivo::ImageRef fb = r->ColorImageOf(0);
    for (auto _ : state)
        r->ReadImage(*fb, 0, 0, W, H, GL_RGBA, read_out.data());
}
BENCHMARK(BM_VulkanReadImage)->Unit(benchmark::kMillisecond)->UseRealTime();

/* The same frame image copied by hand; the renderer's record of its
 * layout is kept right. */
void BM_HandReadImage(benchmark::State &state)
{
    kivo::ImageRef fb = r->ColorImageOf(0);
    // The renderer's own pending work goes first, so the hand-written copies below do not overtake
    // it on the queue.
    r->SubmitAndRetire();
    for (auto _ : state) {
        VkCommandBuffer cb = hand.cb;
        VkCommandBufferBeginInfo bi = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                       VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
        vkBeginCommandBuffer(cb, &bi);
        // The first pass starts from the layout the renderer recorded; later ones go from
        // TRANSFER_SRC to itself. All commands and all memory writes are named as the source,
        // since any kind of work may have written the image last.
        image_barrier(cb, fb->image, (VkImageLayout)fb->layout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_ACCESS_MEMORY_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                      VK_PIPELINE_STAGE_TRANSFER_BIT);
        fb->layout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        VkBufferImageCopy copy = {};
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {(uint32_t)W, (uint32_t)H, 1};
        vkCmdCopyImageToBuffer(cb, fb->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, hand.readback.buffer, 1, &copy);
        // A fence wait alone does not make device writes visible to the processor; this barrier
        // does, for the read through `mapped`.
        VkMemoryBarrier host = {VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, VK_ACCESS_TRANSFER_WRITE_BIT,
                                VK_ACCESS_HOST_READ_BIT};
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &host, 0, nullptr,
                             0, nullptr);
        vkEndCommandBuffer(cb);
        VkSubmitInfo submit = {};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &cb;
        hand_submit_wait(submit);
        // Part of the timed work, so that both benchmarks end with the pixels in read_out.
        memcpy(read_out.data(), hand.readback.mapped, read_out.size());
    }
}
BENCHMARK(BM_HandReadImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Tells SDL that the program has its own entry point, which it must know before SDL_Init.
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "bench: no video (run under xvfb-run): %s\n", SDL_GetError());
        // A machine without video or a device ends with status 0, while a Vulkan call that fails
        // later ends with 1 through check.
        return 0;
    }
    ours_window = SDL_CreateWindow("ours", 0, 0, W, H, SDL_WINDOW_VULKAN | SDL_WINDOW_HIDDEN);
    hand_window = SDL_CreateWindow("hand", 0, 0, W, H, SDL_WINDOW_VULKAN | SDL_WINDOW_HIDDEN);
    // Only the first window goes to the renderer; the second gets its surface in hand_open.
    if (!ours_window || !hand_window || !vulkan_init(ours_window, 0)) {
        fprintf(stderr, "bench: no Vulkan device: %s\n", SDL_GetError());
        return 0;
    }
    r = kivo::Renderer::Instance();
    frame_pixels.resize((size_t)W * H * 4);
    // The low part repeats every 256 bytes and the shift adds one every 4096, so byte 0 is 0 and
    // byte 4096 is 1.
    for (size_t i = 0; i < frame_pixels.size(); i++)
        frame_pixels[i] = (uint8_t)(i * 7 + (i >> 12));
    our_frame(); /* builds the swapchain */
    hand_open();
    // One untimed hand frame, so that both loops have run once before they are measured.
    hand_frame();
    int status = bench_main_with_ratios(argc, argv,
                                        {{"BM_VulkanPresentCycle/real_time", "BM_HandPresentCycle/real_time"},
                                         {"BM_VulkanReadImage/real_time", "BM_HandReadImage/real_time"}});
    // The hand loop's objects live on the renderer's device, so they go first; the windows go
    // after the surfaces made on them.
    hand_close();
    vulkan_shutdown();
    SDL_DestroyWindow(hand_window);
    SDL_DestroyWindow(ours_window);
    SDL_Quit();
    return status;
}
