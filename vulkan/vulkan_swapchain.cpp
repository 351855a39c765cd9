/*
 * vulkan_swapchain.cpp: the swapchain and its surface: the choices of
 * present mode, image count, extent, format, transform and composite alpha
 * (free functions, so they need no surface), the rebuild rules, and the
 * recovery from a lost surface. Swapchain and surface troubles are states
 * here, not errors: a rebuild that cannot happen warns once and waits for
 * the next present.
 */
#include "vulkan/vulkan_local.h"

#include <stdio.h>

namespace kivo {

/* With vsync FIFO, which every surface has. Without it MAILBOX wherever it
 * stands in the list, else IMMEDIATE, else FIFO; FIFO_RELAXED tears late
 * frames as IMMEDIATE does but only sometimes, so it is never taken. */
VkPresentModeKHR ChoosePresentMode(const VkPresentModeKHR *modes, uint32_t count, bool vsync)
{
    if (vsync)
        return VK_PRESENT_MODE_FIFO_KHR;
    // FIFO stands if the list is empty or offers neither alternative. IMMEDIATE is only
    // remembered, because MAILBOX may still follow: IMMEDIATE, FIFO, MAILBOX gives MAILBOX, while
    // FIFO, IMMEDIATE gives IMMEDIATE.
    VkPresentModeKHR chosen = VK_PRESENT_MODE_FIFO_KHR;
    for (uint32_t i = 0; i < count; i++) {
        if (modes[i] == VK_PRESENT_MODE_MAILBOX_KHR)
            return VK_PRESENT_MODE_MAILBOX_KHR;
        if (modes[i] == VK_PRESENT_MODE_IMMEDIATE_KHR)
            chosen = VK_PRESENT_MODE_IMMEDIATE_KHR;
    }
    return chosen;
}

const char *PresentModeName(VkPresentModeKHR mode)
{
    switch (mode) {
    case VK_PRESENT_MODE_IMMEDIATE_KHR:
        return "IMMEDIATE";
    case VK_PRESENT_MODE_MAILBOX_KHR:
        return "MAILBOX";
    case VK_PRESENT_MODE_FIFO_KHR:
        return "FIFO";
    case VK_PRESENT_MODE_FIFO_RELAXED_KHR:
        return "FIFO_RELAXED";
    default:
        return "UNKNOWN";
    }
}

/* One image more than the minimum, so that acquiring never waits for the
 * image still on screen; a maximum of 0 means no limit. */
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR &caps)
{
    // A minimum of 2 gives 3 when the maximum is 0 or at least 3, and 2 when the maximum is 2.
    uint32_t count = caps.minImageCount + 1;
    if (caps.maxImageCount != 0 && count > caps.maxImageCount)
        count = caps.maxImageCount;
    return count;
}

/* A current width of the largest 32-bit value leaves the size to the
 * swapchain: the drawable's. */
VkExtent2D ChooseExtent(const VkSurfaceCapabilitiesKHR &caps, int drawable_width, int drawable_height)
{
    VkExtent2D extent = caps.currentExtent;
    if (extent.width == UINT32_MAX) {
        // A negative size would turn into a huge unsigned one, so it becomes 0 and the clamps
        // below raise it to the minimum.
        extent.width = drawable_width > 0 ? (uint32_t)drawable_width : 0;
        extent.height = drawable_height > 0 ? (uint32_t)drawable_height : 0;
    }
    // The limits hold for the surface's own extent as well as the drawable's. A 5000x300 drawable
    // under a 4096x4096 maximum becomes 4096x300; each side is clamped alone, so the aspect ratio
    // may change.
    if (extent.width < caps.minImageExtent.width)
        extent.width = caps.minImageExtent.width;
    if (extent.width > caps.maxImageExtent.width)
        extent.width = caps.maxImageExtent.width;
    if (extent.height < caps.minImageExtent.height)
        extent.height = caps.minImageExtent.height;
    if (extent.height > caps.maxImageExtent.height)
        extent.height = caps.maxImageExtent.height;
    return extent;
}

// Without opaque, the lowest supported bit wins: a mask of 0xC gives 0x4, post-multiplied. The
// loop ends when the shift pushes the bit out to 0, and an empty mask falls back to opaque.
VkCompositeAlphaFlagBitsKHR ChooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported)
{
    if (supported & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)
        return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        if (supported & bit)
            return (VkCompositeAlphaFlagBitsKHR)bit;
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

// With identity, frames are drawn unrotated and the presentation engine does any turning the
// display needs.
VkSurfaceTransformFlagBitsKHR ChooseTransform(const VkSurfaceCapabilitiesKHR &caps)
{
    if (caps.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
        return VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    return caps.currentTransform;
}

// The list must hold at least one entry, since the fallback reads the first; EnsureSwapchain
// returns early on an empty list. Format and colour space must match in the same entry.
VkSurfaceFormatKHR ChooseSurfaceFormat(const VkSurfaceFormatKHR *formats, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        if (formats[i].format == VK_FORMAT_B8G8R8A8_UNORM && formats[i].colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
            return formats[i];
    return formats[0];
}

/* Everything recorded finished and the device idle before a swapchain or
 * surface is replaced; a refusal warns once (until a rebuild step
 * succeeds) with `warning`, which takes the result. */
bool Renderer::WaitDeviceIdle(const char *warning)
{
    Drain();
    // Counted before the result is known, so a failed wait counts too. vulkan_stats_to_counters
    // reports this field as queue_waits.
    stats.device_waits++;
    VkResult result = vkDeviceWaitIdle(device);
    if (result == VK_SUCCESS)
        return true;
    // The text is used as a printf format, so it needs exactly one %d. The warned flag is shared
    // with the other surface and swapchain steps, so a run of failures logs just its first.
    if (!warned)
        fprintf(stderr, warning, (int)result);
    warned = true;
    return false;
}

// Replaces the surface and leaves no swapchain behind; EnsureSwapchain builds the new one. Each
// handle is nulled or its list cleared once destroyed, so a failure part way leaves nothing
// dangling for the next attempt.
bool Renderer::RecreateSurface()
{
    if (!window || !instance)
        return false;
    // The wait comes before anything is destroyed, so when it fails the old surface and swapchain
    // are still whole. With no device there is no GPU work to wait for.
    if (device && !WaitDeviceIdle("vulkan: cannot rebuild the surface: device wait %d\n"))
        return false;
    for (VkSemaphore s : present_semaphores)
        vkDestroySemaphore(device, s, nullptr);
    present_semaphores.clear();
    // Vulkan requires a surface's swapchains to be destroyed before the surface. The images belong
    // to the swapchain, so their list is only cleared.
    if (swapchain)
        vkDestroySwapchainKHR(device, swapchain, nullptr);
    swapchain = VK_NULL_HANDLE;
    swapchain_images.clear();
    if (surface)
        vkDestroySurfaceKHR(instance, surface, nullptr);
    surface = VK_NULL_HANDLE;
    if (!SDL_Vulkan_CreateSurface(window, instance, &surface)) {
        // A null surface makes the next EnsureSwapchain call try again.
        surface = VK_NULL_HANDLE;
        if (!warned)
            fprintf(stderr, "vulkan: could not recreate the surface: %s\n", SDL_GetError());
        warned = true;
        return false;
    }
    int width = 0, height = 0;
    DrawableSize(&width, &height);
    // Forces a swapchain rebuild even if the window size has not changed.
    dirty = true;
    surface_lost = false;
    warned = false;
    fprintf(stderr, "vulkan: surface lost, recreated (w=%d h=%d)\n", width, height);
    return true;
}

/* The surface's list behind a count-then-fill pair; a lost surface is
 * recreated and reported as false. */
template <typename T, typename Query>
static bool surface_list(Renderer &r, std::vector<T> &out, Query query, const char *count_label,
                         const char *list_label)
{
    auto lost = [&](VkResult result) {
        if (result != VK_ERROR_SURFACE_LOST_KHR)
            return false;
        // Set before the attempt, so it stays set if the surface cannot be recreated;
        // RecreateSurface clears it on success. The caller gets false either way, because what it
        // has already queried described the old surface.
        r.surface_lost = true;
        r.RecreateSurface();
        return true;
    };
    uint32_t count = 0;
    VkResult result = query(&count, (T *)nullptr);
    if (lost(result))
        return false;
    CheckVk(result, count_label);
    out.resize(count);
    if (count) {
        result = query(&count, out.data());
        if (lost(result))
            return false;
        // VK_INCOMPLETE means the list grew between the two calls; the entries that did arrive are
        // enough to choose from.
        if (result != VK_INCOMPLETE)
            CheckVk(result, list_label);
    }
    // The second call may write fewer entries than the first announced: 4 announced and 3 written
    // leaves 3, with no blank entry at the end. An empty list still returns true, so callers must
    // allow for it.
    out.resize(count);
    return true;
}

// True means there is a swapchain to draw to; false means this frame has none and a later call may
// succeed. A rebuild goes in order: surface, idle wait, capabilities, choices, creation, and only
// then the release of the old swapchain.
bool Renderer::EnsureSwapchain()
{
    int width = 0, height = 0;
    DrawableSize(&width, &height);
    // A swapchain cannot have a zero extent, so a minimised window changes nothing here.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) || width <= 0 || height <= 0)
        return false;
    if (surface_lost || !surface) {
        if (!RecreateSurface())
            return false;
    } else if (!dirty && swapchain && width == (int)swapchain_extent.width &&
               height == (int)swapchain_extent.height) {
        return true;
    }
    // The old swapchain and its semaphores are destroyed further down, so no GPU work may still
    // use them.
    if (!WaitDeviceIdle("vulkan: swapchain rebuild skipped: device wait %d\n"))
        return false;

    VkSurfaceCapabilitiesKHR caps = {};
    VkResult result = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical_device, surface, &caps);
    // A lost surface gets one retry within this call. If the new one is lost as well, surface_lost
    // is set below and the next call starts by recreating it.
    if (result == VK_ERROR_SURFACE_LOST_KHR) {
        if (!RecreateSurface())
            return false;
        result = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical_device, surface, &caps);
    }
    if (result != VK_SUCCESS) {
        if (!warned)
            fprintf(stderr, "vulkan: surface capabilities: %d\n", (int)result);
        warned = true;
        surface_lost = result == VK_ERROR_SURFACE_LOST_KHR;
        return false;
    }
    warned = false;
    if (caps.currentExtent.width == 0 || caps.currentExtent.height == 0)
        return false;
    const VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Compared with the whole mask, as a plain non-zero test would pass a surface that supports
    // just one of the two uses.
    if ((caps.supportedUsageFlags & usage) != usage) {
        fprintf(stderr, "vulkan: the surface cannot present transfer images\n");
        return false;
    }

    std::vector<VkSurfaceFormatKHR> formats;
    if (!surface_list(
            *this, formats,
            [&](uint32_t *n, VkSurfaceFormatKHR *list) {
                return vkGetPhysicalDeviceSurfaceFormatsKHR(physical_device, surface, n, list);
            },
            "surface format count", "surface formats"))
        return false;
    if (formats.empty())
        return false;
    VkSurfaceFormatKHR format = ChooseSurfaceFormat(formats.data(), (uint32_t)formats.size());
    VkExtent2D extent = ChooseExtent(caps, width, height);
    std::vector<VkPresentModeKHR> modes;
    if (!surface_list(
            *this, modes,
            [&](uint32_t *n, VkPresentModeKHR *list) {
                return vkGetPhysicalDeviceSurfacePresentModesKHR(physical_device, surface, n, list);
            },
            "present mode count", "present modes"))
        return false;
    // An empty mode list is fine here, since ChoosePresentMode then settles on FIFO.
    VkPresentModeKHR mode = ChoosePresentMode(modes.data(), (uint32_t)modes.size(), vsync);

    VkSwapchainCreateInfoKHR info = {};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface;
    info.minImageCount = ChooseImageCount(caps);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = usage;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = ChooseTransform(caps);
    info.compositeAlpha = ChooseCompositeAlpha(caps.supportedCompositeAlpha);
    info.presentMode = mode;
    info.clipped = VK_TRUE;
    // May be null, as it is after RecreateSurface. Otherwise the old swapchain is retired by the
    // create call even if that call fails, so it can give no new images.
    info.oldSwapchain = swapchain;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    result = vkCreateSwapchainKHR(device, &info, nullptr, &created);
    if (result == VK_ERROR_OUT_OF_DATE_KHR) {
        // The old swapchain is retired by now, so the size check at the top must not accept it on
        // the next call.
        dirty = true;
        return false;
    }
    if (result == VK_ERROR_SURFACE_LOST_KHR) {
        surface_lost = true;
        // The result is not needed: this frame is skipped either way, and on failure surface_lost
        // stays set for the next call.
        RecreateSurface();
        return false;
    }
    CheckVk(result, "vkCreateSwapchainKHR");
    fprintf(stderr, "render: swapchain present mode=%s vsync=%d\n", PresentModeName(mode), vsync ? 1 : 0);

    if (swapchain)
        vkDestroySwapchainKHR(device, swapchain, nullptr);
    swapchain = created;
    swapchain_extent = extent;
    surface_format = format;
    // The driver may create more images than the minimum asked for, so the real count is read
    // back.
    uint32_t count = 0;
    CheckVk(vkGetSwapchainImagesKHR(device, swapchain, &count, nullptr), "swapchain image count");
    swapchain_images.resize(count);
    CheckVk(vkGetSwapchainImagesKHR(device, swapchain, &count, swapchain_images.data()), "swapchain images");
    swapchain_images.resize(count);
    // The semaphores are rebuilt to match the new images one for one: a minimum of 3 for which the
    // driver makes 4 images gives 4 semaphores. Destroying the old ones relies on the idle wait
    // above.
    for (VkSemaphore s : present_semaphores)
        vkDestroySemaphore(device, s, nullptr);
    present_semaphores.clear();
    fprintf(stderr, "render: swapchain images=%u min=%u\n", count, info.minImageCount);
    VkSemaphoreCreateInfo semaphore = {};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    for (uint32_t i = 0; i < count; i++) {
        VkSemaphore s = VK_NULL_HANDLE;
        CheckVk(vkCreateSemaphore(device, &semaphore, nullptr, &s), "present semaphore");
        // Stored as soon as it is made, so if a later creation fails the list still owns the
        // earlier ones.
        present_semaphores.push_back(s);
    }
    dirty = false;
    return true;
}

} // namespace kivo
