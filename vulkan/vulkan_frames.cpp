/*
 * vulkan_frames.cpp: the two frame slots and the command buffer's life:
 * recording, submitting, retiring a slot (with the deferred destruction of
 * what the GPU may still use), draining, and presenting the default
 * framebuffer through the swapchain.
 */
#include "vulkan/vulkan_local.h"

#include "platform/host/host.h"

#include <stdio.h>

namespace kivo {

// Fills only the slot in current, so each slot needs its own call while it is swapped in. The
// sizes are fixed here: neither the descriptor pool nor the staging arena grows later in this
// function's slot.
void Renderer::CreateFrameResources()
{
    VkCommandPoolCreateInfo pool = {};
    // The pool is created without the flag for resetting single command buffers, so RetireFrame
    // resets the pool as a whole.
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    pool.queueFamilyIndex = queue_family;
    CheckVk(vkCreateCommandPool(device, &pool, nullptr, &current.command_pool), "frame command pool");
    VkCommandBufferAllocateInfo alloc = {};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = current.command_pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    CheckVk(vkAllocateCommandBuffers(device, &alloc, &current.command_buffer), "frame command buffer");
    VkFenceCreateInfo fence = {};
    // The fence starts unsignalled. Waiting on it before a submission would never end, which is
    // why fence_pending is tested before each wait.
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    CheckVk(vkCreateFence(device, &fence, nullptr, &current.fence), "frame fence");
    VkSemaphoreCreateInfo semaphore = {};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    CheckVk(vkCreateSemaphore(device, &semaphore, nullptr, &current.acquire_semaphore), "frame acquire semaphore");
    VkDescriptorPoolSize sizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, kPoolUniformBuffers},
                                     {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kPoolImageSamplers}};
    VkDescriptorPoolCreateInfo descriptors = {};
    descriptors.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    descriptors.maxSets = kDescriptorPoolSets;
    descriptors.poolSizeCount = 2;
    descriptors.pPoolSizes = sizes;
    CheckVk(vkCreateDescriptorPool(device, &descriptors, nullptr, &current.descriptor_pool), "frame descriptor pool");
    // One arena serves vertices, indices, uniforms and transfers, so it carries the usage bits for
    // all of them.
    current.staging = CreateBuffer(kStagingBytes,
                                   VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                                       VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                                       VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                   true, false);
    // Zero valid bits mean the queue cannot write timestamps. The pool then stays null, and the
    // code that records timestamps tests for that. The two queries are the start and the end of
    // the command buffer.
    if (timestamp_valid_bits != 0) {
        VkQueryPoolCreateInfo info = {};
        info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
        info.queryType = VK_QUERY_TYPE_TIMESTAMP;
        info.queryCount = 2;
        CheckVk(vkCreateQueryPool(device, &info, nullptr, &current.timestamp_pool), "frame timestamps");
    }
}

/* What the current slot's frame may have used: destroyed (images let go)
 * once the slot's fence has been waited. */
void Renderer::DestroyRetired()
{
    // Framebuffers go before the images because they refer to the images' views.
    for (VkFramebuffer f : current.retired_framebuffers)
        vkDestroyFramebuffer(device, f, nullptr);
    current.retired_framebuffers.clear();
    current.retired_images.clear();
    for (GpuBuffer &b : current.retired_buffers)
        DestroyBuffer(b);
    current.retired_buffers.clear();
}

// The slot's work must have finished on the GPU before this runs, since nothing is waited for
// here. The command buffer and the descriptor sets go with their pools, and a null timestamp pool
// is accepted by the destroy call.
void Renderer::DestroyFrameResources()
{
    FrameSlot &s = current;
    DestroyRetired();
    s.descriptor_sets.clear();
    DestroyBuffer(s.staging);
    vkDestroyQueryPool(device, s.timestamp_pool, nullptr);
    vkDestroyDescriptorPool(device, s.descriptor_pool, nullptr);
    vkDestroyFence(device, s.fence, nullptr);
    vkDestroyCommandPool(device, s.command_pool, nullptr);
    vkDestroySemaphore(device, s.acquire_semaphore, nullptr);
    // Clearing the slot leaves no stale handles and sets fence_pending back to its initial value.
    s = FrameSlot{};
}

// Can be called freely: while a command buffer is being recorded it does nothing.
void Renderer::BeginCommands()
{
    if (recording)
        return;
    VkCommandBufferBeginInfo begin = {};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    CheckVk(vkBeginCommandBuffer(current.command_buffer, &begin), "vkBeginCommandBuffer");
    recording = true;
    // A new command buffer inherits no pipeline, bindings or dynamic state, so the mirror used by
    // BindDrawState has to start empty as well.
    bound = BoundState{};
    if (current.timestamp_pool) {
        // Queries must be reset before they are written, and the reset is not allowed inside a
        // render pass; here no pass can be open yet.
        vkCmdResetQueryPool(current.command_buffer, current.timestamp_pool, 0, 2);
        vkCmdWriteTimestamp(current.command_buffer, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, current.timestamp_pool, 0);
    }
    if (pass_pool) {
        vkCmdResetQueryPool(current.command_buffer, pass_pool, 0, kPassQueries);
        pass_names.clear();
        pass_draws.clear();
        WriteTimestamp("start");
    }
}

void Renderer::EndRenderPass()
{
    // The two views double as the flag for an open pass: both null means there is none to end.
    if (!active_colour_view && !active_depth_view)
        return;
    vkCmdEndRenderPass(current.command_buffer);
    active_colour_view = active_depth_view = VK_NULL_HANDLE;
}

/* One full barrier between drawing and whatever transfer follows, instead
 * of tracking each hazard. */
void Renderer::EndPassWithBarrier()
{
    // The pass is ended first because this kind of barrier is not allowed inside it. BeginCommands
    // then covers the case where nothing is being recorded yet, so callers can record transfers
    // right after this call.
    EndRenderPass();
    BeginCommands();
    VkMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(current.command_buffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                         VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &barrier, 0, nullptr, 0, nullptr);
    stats.count_pipeline_barrier++;
    stats.barriers++;
}

// Must run outside a render pass and before vkEndCommandBuffer, since it still records commands.
void Renderer::EndTimestamps()
{
    WriteTimestamp("end");
    if (current.timestamp_pool) {
        vkCmdWriteTimestamp(current.command_buffer, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, current.timestamp_pool, 1);
        current.timestamps_written = true;
    }
}

// Submits and then waits for the GPU, so on return the slot is idle and its arena and descriptor
// pool are empty. Offsets and sets taken before the call are no longer valid.
void Renderer::SubmitAndRetire()
{
    if (!recording)
        return;
    EndRenderPass();
    EndTimestamps();
    CheckVk(vkEndCommandBuffer(current.command_buffer), "vkEndCommandBuffer");
    VkSubmitInfo submit = {};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &current.command_buffer;
    Submit(submit, "vkQueueSubmit");
    RetireFrame();
}

/* A refused submission loses the recorded work; the slot is reset so that
 * the next frame does not record into a buffer that was ended. */
void Renderer::Submit(const VkSubmitInfo &submit, const char *label)
{
    VkResult result = vkQueueSubmit(queue, 1, &submit, current.fence);
    // fence_pending is still false at this point, so RetireFrame resets the slot without waiting
    // for a fence that no submission will signal.
    if (result != VK_SUCCESS) {
        RetireFrame();
        CheckVk(result, label);
    }
    stats.submits++;
    // Set only after a successful submission, because RetireFrame waits without a time limit when
    // it is true.
    current.fence_pending = true;
}

// Makes the slot in current ready for a new frame. Everything after the wait depends on it: the
// command pool may not be reset, nor the retired objects destroyed, while the GPU still uses them.
void Renderer::RetireFrame()
{
    if (current.fence_pending) {
        uint64_t start = plat_now_ns();
        CheckVk(vkWaitForFences(device, 1, &current.fence, VK_TRUE, UINT64_MAX), "frame fence");
        stats.fence_wait_ns += plat_now_ns() - start;
        // The timings are read before the flags are cleared and the slot is used again.
        ReadFrameTimings();
    }
    if (switches.draw_timing) {
        // The four counters only grow, so the frame's share is the difference from the last sum:
        // 5,000,000 before and 7,500,000 now give 2,500,000 ns.
        uint64_t sum = stats.draw_cpu_ns[0] + stats.draw_cpu_ns[1] + stats.draw_cpu_ns[2] + stats.draw_cpu_ns[3];
        stats.frame_draw_cpu_ns = sum - previous_draw_cpu_ns;
        previous_draw_cpu_ns = sum;
    }
    CountCommands();
    current.fence_pending = false;
    current.timestamps_written = false;
    CheckVk(vkResetFences(device, 1, &current.fence), "vkResetFences");
    CheckVk(vkResetCommandPool(device, current.command_pool, 0), "vkResetCommandPool");
    DestroyRetired();
    // Resetting the pool frees every set allocated from it. The map and the last set still hold
    // those handles, so both are cleared below, or a later draw could bind a freed set.
    CheckVk(vkResetDescriptorPool(device, current.descriptor_pool, 0), "vkResetDescriptorPool");
    // A fresh cursor also forgets where the constant attribute was stored, since the arena is
    // about to be overwritten.
    cursor = FrameCursor{};
    current.descriptor_sets.clear();
    last_descriptor_set = VK_NULL_HANDLE;
    recording = false;
}

// Only the slots trade places; recording, bound and cursor are not part of them. So this is called
// only when no command buffer is being recorded.
void Renderer::SwapFrames()
{
    std::swap(current, spare);
    // The last set was allocated from the other slot's pool and names that slot's staging buffer.
    last_descriptor_set = VK_NULL_HANDLE;
}

// Leaves both slots idle. The spare one is swapped in to be retired, because RetireFrame works on
// current, and then swapped back.
void Renderer::Drain()
{
    SubmitAndRetire();
    if (current.fence_pending)
        RetireFrame();
    // The second swap restores the original order, so callers find the same slot in current as
    // before.
    if (spare.fence_pending) {
        SwapFrames();
        RetireFrame();
        SwapFrames();
    }
}

// Returns null when there is nothing to draw into, such as a window without area; RecordDraw then
// skips the draw.
ImageRef Renderer::ColorImageOf(uint32_t framebuffer)
{
    if (framebuffer != 0) {
        const Framebuffer &f = framebuffers[framebuffer];
        return AttachmentImage(f.colour, f.colour_is_texture);
    }
    int width = 0, height = 0;
    DrawableSize(&width, &height);
    if (width <= 0 || height <= 0)
        return nullptr;
    if (default_image && default_image->width == width && default_image->height == height)
        return default_image;
    // Either slot may still use the old default image, so both are finished before it is replaced.
    // This also submits whatever has been recorded so far.
    Drain();
    default_image = CreateImage(width, height, VK_FORMAT_R8G8B8A8_UNORM, 1);
    return default_image;
}

// Covers the single mip level and layer of a swapchain image, with no transfer between queue
// families.
static void swapchain_barrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                              VkAccessFlags src_access, VkAccessFlags dst_access, VkPipelineStageFlags src_stage,
                              VkPipelineStageFlags dst_stage)
{
    VkImageMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = src_access;
    barrier.dstAccessMask = dst_access;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

/* The default framebuffer holds its rows bottom first, as GL does, so the
 * copy to the swapchain image turns it upright. */
void Renderer::Present()
{
    if (!EnsureSwapchain()) {
        // Without a swapchain the recorded work is still submitted, so the slot's arena and
        // descriptor pool are emptied as usual.
        SubmitAndRetire();
        return;
    }
    int width = 0, height = 0;
    DrawableSize(&width, &height);
    if (width <= 0 || height <= 0)
        return;
    // ColorImageOf makes the same check, but a size change may come after the frame's last draw,
    // or in a frame with none.
    if (!default_image || default_image->width != width || default_image->height != height) {
        Drain();
        default_image = CreateImage(width, height, VK_FORMAT_R8G8B8A8_UNORM, 1);
    }
    if (!default_image)
        return;
    // The drawing is submitted and waited for on its own, so the command buffer recorded below
    // holds only the copy to the swapchain.
    if (switches.split_present)
        SubmitAndRetire();

    uint32_t index = 0;
    VkResult acquired =
        vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, current.acquire_semaphore, VK_NULL_HANDLE, &index);
    if (acquired == VK_ERROR_SURFACE_LOST_KHR) {
        surface_lost = true;
        RecreateSurface();
        return;
    }
    // No image was acquired and the semaphore will not be signalled, so the frame can be left
    // here; the recorded commands stay open.
    if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
        dirty = true;
        return;
    }
    // A suboptimal acquire still hands over an image and signals the semaphore, so the frame has
    // to go on to the submission that waits for it.
    if (acquired == VK_SUBOPTIMAL_KHR)
        dirty = true;
    else
        CheckVk(acquired, "vkAcquireNextImageKHR");

    // Ends the last pass, or starts a command buffer if the frame has recorded nothing or has just
    // been submitted.
    EndPassWithBarrier();
    VkCommandBuffer commands = current.command_buffer;
    VkImage target = swapchain_images[index];
    // Coming from the undefined layout discards the image's old contents, which is fine because
    // the blit covers all of it.
    swapchain_barrier(commands, target, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                      VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                      VK_PIPELINE_STAGE_TRANSFER_BIT);
    stats.barriers++;
    TransitionImage(*default_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkImageBlit blit = {};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // The source runs from y = height down to 0, which flips it: at a height of 720 on both sides,
    // row 0 of the target comes from row 719. A blit can also scale when the swapchain's extent
    // differs from the drawable size.
    blit.srcOffsets[0] = {0, height, 0};
    blit.srcOffsets[1] = {width, 0, 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.dstOffsets[0] = {0, 0, 0};
    blit.dstOffsets[1] = {(int32_t)swapchain_extent.width, (int32_t)swapchain_extent.height, 1};
    vkCmdBlitImage(commands, default_image->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_NEAREST);
    stats.barriers++;
    swapchain_barrier(commands, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                      VK_ACCESS_TRANSFER_WRITE_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT,
                      VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
    EndTimestamps();
    CheckVk(vkEndCommandBuffer(commands), "vkEndCommandBuffer present");

    // Only the transfer stage waits for the acquired image, so the drawing in the same command
    // buffer may start earlier.
    VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo submit = {};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &current.acquire_semaphore;
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    submit.signalSemaphoreCount = 1;
    // The semaphore is chosen by swapchain image and not by frame slot. The frame's fence does not
    // tell when the presentation engine has finished with it, but acquiring the same image again
    // does.
    submit.pSignalSemaphores = &present_semaphores[index];
    uint64_t start = plat_now_ns();
    Submit(submit, "vkQueueSubmit present");
    stats.submit_ns = plat_now_ns() - start;
    // The usual reset in RetireFrame has not run for this slot, so the flag is cleared here,
    // before the slots are swapped.
    recording = false;

    VkPresentInfoKHR present = {};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &present_semaphores[index];
    present.swapchainCount = 1;
    present.pSwapchains = &swapchain;
    present.pImageIndices = &index;
    start = plat_now_ns();
    VkResult shown = vkQueuePresentKHR(queue, &present);
    stats.present_ns = plat_now_ns() - start;
    // These results are not raised as errors: the frame is lost or shown imperfectly, and dirty is
    // set.
    if (shown == VK_SUBOPTIMAL_KHR || shown == VK_ERROR_OUT_OF_DATE_KHR) {
        dirty = true;
    } else if (shown == VK_ERROR_SURFACE_LOST_KHR) {
        surface_lost = true;
        RecreateSurface();
    }
    /* Normally the slot just submitted runs on while the next frame is
     * recorded into the other one, which is retired now (it held the
     * frame before); with one frame in flight this waits for the frame
     * just submitted. A failed present is raised only after this, so
     * that the next frame finds an idle slot. */
    if (!low_latency) {
        stats.two_slot_presents++;
        SwapFrames();
    }
    // After a swap this waits for the older frame, which limits the CPU to two frames in flight.
    RetireFrame();
    if (shown != VK_SUBOPTIMAL_KHR && shown != VK_ERROR_OUT_OF_DATE_KHR && shown != VK_ERROR_SURFACE_LOST_KHR)
        CheckVk(shown, "vkQueuePresentKHR");
}

} // namespace kivo
