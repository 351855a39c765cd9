/*
 * vulkan_renderer.cpp: the renderer's life: the switches, the instance,
 * the choice of device and queue, the logical device and the shared
 * descriptor-set layout, the white texture, the tear-down order, and the
 * entry functions through which the program reaches the one renderer.
 */
#include "vulkan/vulkan_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace kivo {

/* The one renderer; its destructor tears a still-living renderer down at
 * process exit like vulkan_shutdown would. */
static std::unique_ptr<Renderer> owner;

// Turns a Vulkan status into an exception. Anything but VK_SUCCESS throws, so positive codes such
// as VK_INCOMPLETE count as failures too. The text is the label and the number: a vkCreateDevice
// that returns -3 gives "vkCreateDevice: -3".
void CheckVk(VkResult result, const char *label)
{
    if (result != VK_SUCCESS)
        throw std::runtime_error(std::string(label) + ": " + std::to_string((int)result));
}

// Null until vulkan_init has made a renderer, and again after vulkan_shutdown or a failed
// vulkan_init, so the entry functions below test the result before using it.
Renderer *Renderer::Instance()
{
    return owner.get();
}

Renderer::Renderer() = default;

// Init can throw at any step, and a set instance means there is something to tear down.
// DestroyDevice leaves device null, so an image let go later by a member's own destructor returns
// early from ReleaseImage.
Renderer::~Renderer()
{
    if (instance)
        DestroyDevice();
}

// The value is not looked at: KIVO_VK_COUNTS=0 turns that switch on just as KIVO_VK_COUNTS=1 does.
static bool switch_on(const char *name)
{
    return getenv(name) != nullptr;
}

/* Only the presence of a variable counts. Pass profiling comes after the
 * draw-timing switches because it forces one frame in flight whatever
 * KIVO_VK_LOW_LATENCY said. */
void Renderer::ReadSwitches()
{
    switches.transient_targets = switch_on("KIVO_VK_TRANSIENT_TARGETS");
    switches.split_present = switch_on("KIVO_VK_SPLIT_PRESENT");
    switches.uncached_descriptors = switch_on("KIVO_VK_UNCACHED_DESCRIPTORS");
    switches.low_latency = switch_on("KIVO_VK_LOW_LATENCY");
    switches.repeat_commands = switch_on("KIVO_VK_REPEAT_COMMANDS");
    switches.draw_timing = switch_on("KIVO_VK_PROFILE_DRAWS");
    switches.gpu_profile = switch_on("KIVO_GPU_PROFILE");
    switches.counts = switch_on("KIVO_VK_COUNTS");
    // Both of these reports imply draw timing, so either one turns it on even when
    // KIVO_VK_PROFILE_DRAWS is unset.
    if (switches.gpu_profile || switches.counts)
        switches.draw_timing = true;
    switches.profile_passes = switch_on("KIVO_VK_PROFILE_PASSES");
    if (switches.profile_passes)
        switches.low_latency = true;
    switches.stream_geometry = switch_on("KIVO_VK_STREAM_GEOMETRY");
    // The working copy. vulkan_flush_set_low_latency changes this one later and leaves the value
    // in switches as it was read here.
    low_latency = switches.low_latency;
}

// Needs window to be set, because SDL names the surface extensions that this window's platform
// requires.
void Renderer::CreateInstance()
{
    // SDL is asked twice: first with a null list for the count, then for the names themselves. The
    // names belong to SDL; only the pointers are held here.
    unsigned count = 0;
    if (!SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr))
        throw std::runtime_error(SDL_GetError());
    std::vector<const char *> extensions(count);
    if (count && !SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data()))
        throw std::runtime_error(SDL_GetError());
    // The second call may write a smaller count, so the list is cut to what was really filled in.
    extensions.resize(count);

    VkApplicationInfo app = {};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Kivo Engine";
    app.pEngineName = "Kivo Engine";
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = count;
    info.ppEnabledExtensionNames = extensions.data();
    VkInstance created = VK_NULL_HANDLE;
    CheckVk(vkCreateInstance(&info, nullptr, &created), "vkCreateInstance");
    // Stored only after the call has succeeded, because the destructor takes a set instance as the
    // sign that DestroyDevice has work to do.
    instance = created;
    // volk fetches the instance-level entry points here; until then calls such as
    // vkEnumeratePhysicalDevices are null pointers.
    volkLoadInstance(instance);
}

/* The first queue family, devices in enumeration order and families in
 * index order, that draws and presents to the window decides; devices
 * are never ranked by kind or memory. */
void Renderer::ChooseDevice()
{
    // With no device at all the loop below does not run, and the function ends in the same
    // exception as when no queue family fits.
    uint32_t count = 0;
    CheckVk(vkEnumeratePhysicalDevices(instance, &count, nullptr), "vkEnumeratePhysicalDevices");
    std::vector<VkPhysicalDevice> devices(count);
    if (count)
        CheckVk(vkEnumeratePhysicalDevices(instance, &count, devices.data()), "vkEnumeratePhysicalDevices list");
    devices.resize(count);
    for (VkPhysicalDevice candidate : devices) {
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
        std::vector<VkQueueFamilyProperties> props(families);
        vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, props.data());
        for (uint32_t i = 0; i < families; i++) {
            VkBool32 presents = VK_FALSE;
            CheckVk(vkGetPhysicalDeviceSurfaceSupportKHR(candidate, i, surface, &presents), "surface support");
            // A single family has to do both jobs, since CreateDevice makes one queue and
            // everything is submitted and presented on it. A device whose drawing and presenting
            // families are separate is passed over.
            if ((props[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && presents) {
                physical_device = candidate;
                queue_family = i;
                // Zero means that this family cannot write timestamps; Init then makes no query
                // pool.
                timestamp_valid_bits = props[i].timestampValidBits;
                return;
            }
        }
    }
    throw std::runtime_error("No Vulkan graphics/present queue");
}

void Renderer::CreateDevice()
{
    // Kept for the renderer's life: CreateImage checks sizes against limits.maxImageDimension2D,
    // and Init prints the device name.
    vkGetPhysicalDeviceProperties(physical_device, &properties);
    VkPhysicalDeviceFeatures offered = {};
    vkGetPhysicalDeviceFeatures(physical_device, &offered);
    // This feature is a hard requirement and its absence ends Init, while anisotropic filtering
    // further down is optional and only recorded in anisotropy_enabled.
    if (!offered.independentBlend)
        throw std::runtime_error("Vulkan device lacks independentBlend");

    float priority = 1.0f;
    VkDeviceQueueCreateInfo queue_info = {};
    queue_info.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue_info.queueFamilyIndex = queue_family;
    queue_info.queueCount = 1;
    queue_info.pQueuePriorities = &priority;
    // Only features set in this structure are enabled on the device. Code that needs another one
    // must test it in offered and set it here, because asking for a feature the device lacks makes
    // vkCreateDevice fail.
    VkPhysicalDeviceFeatures features = {};
    features.independentBlend = VK_TRUE;
    anisotropy_enabled = offered.samplerAnisotropy == VK_TRUE;
    features.samplerAnisotropy = anisotropy_enabled ? VK_TRUE : VK_FALSE;
    const char *extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue_info;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &extension;
    info.pEnabledFeatures = &features;
    VkDevice created = VK_NULL_HANDLE;
    CheckVk(vkCreateDevice(physical_device, &info, nullptr, &created), "vkCreateDevice");
    device = created;
    // Replaces volk's global function pointers with ones that belong to this device. They serve
    // one device at a time, which fits vulkan_init dropping the old renderer before it makes a new
    // one.
    volkLoadDevice(device);
    vkGetDeviceQueue(device, queue_family, 0, &queue);
}

/* One layout for every program: binding 0 the program's uniform block
 * (dynamic, so one set serves any offset in the arena), bindings 1..8 its
 * eight sampler slots. */
void Renderer::CreateDescriptorSetLayout()
{
    // The binding number equals the array index, so sampler slot s sits at binding s + 1: slot 0
    // at binding 1, slot 7 at binding 8.
    VkDescriptorSetLayoutBinding bindings[1 + kSamplerSlots] = {};
    for (uint32_t i = 0; i < 1 + kSamplerSlots; i++) {
        bindings[i].binding = i;
        bindings[i].descriptorType =
            i == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        bindings[i].descriptorCount = 1;
        // Visible to both stages, so the one layout fits a program whichever of its shaders reads
        // the block or a sampler.
        bindings[i].stageFlags = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    }
    VkDescriptorSetLayoutCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = 1 + kSamplerSlots;
    info.pBindings = bindings;
    CheckVk(vkCreateDescriptorSetLayout(device, &info, nullptr, &descriptor_set_layout),
            "vkCreateDescriptorSetLayout");
}

/* Bound wherever a program samples a unit that has no texture. */
void Renderer::CreateWhiteTexture()
{
    // One RGBA8 texel, handed over as GL_RGBA so that UploadImage copies the four bytes unchanged.
    // The upload takes staging memory, so the frame resources must exist before this runs.
    static const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    white_texture = CreateImage(1, 1, VK_FORMAT_R8G8B8A8_UNORM, 1);
    UploadImage(*white_texture, 0, 0, 0, 1, 1, GL_RGBA, white);
    SubmitAndRetire();
}

// The steps run in order of need: the loader, the instance, the surface, a device that can present
// to that surface, then the objects made from the device. An exception leaves the renderer half
// built; vulkan_init catches it and destroys the renderer.
void Renderer::Init(SDL_Window *target, int vsync_on)
{
    window = target;
    ReadSwitches();
    vsync = vsync_on != 0;
    CheckVk(volkInitialize(), "Vulkan loader");
    CreateInstance();
    if (!SDL_Vulkan_CreateSurface(window, instance, &surface)) {
        // Set back to null so that DestroyDevice does not hand a surface that was never made to
        // vkDestroySurfaceKHR.
        surface = VK_NULL_HANDLE;
        throw std::runtime_error(SDL_GetError());
    }
    ChooseDevice();
    CreateDevice();
    CreateDescriptorSetLayout();
    LoadPipelineCache();
    // Without this pool pass_pool stays null, and BlitImage skips its timestamps by testing for
    // that.
    if ((switches.profile_passes || switches.gpu_profile) && timestamp_valid_bits != 0) {
        VkQueryPoolCreateInfo info = {};
        info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
        info.queryType = VK_QUERY_TYPE_TIMESTAMP;
        info.queryCount = kPassQueries;
        CheckVk(vkCreateQueryPool(device, &info, nullptr, &pass_pool), "pass timestamps");
    } else if (switches.gpu_profile && !switches.profile_passes) {
        fprintf(stderr, "gpu: timestamps unsupported on this queue; GPU profile disabled\n");
    }
    // CreateFrameResources fills the current frame only, so it runs once on each side of
    // SwapFrames to equip both frames.
    CreateFrameResources();
    SwapFrames();
    CreateFrameResources();
    CreateWhiteTexture();
    fprintf(stderr, "Vulkan renderer: %s\n", properties.deviceName);
}

/* Waits for the device, then destroys everything in an order where no
 * object outlives what it was made from. Safe on a half-built renderer. */
void Renderer::DestroyDevice()
{
    // Skipped when Init failed before CreateDevice finished; the instance and surface are then
    // still released below.
    if (device) {
        stats.device_waits++;
        vkDeviceWaitIdle(device);
        // Must come before the cache object is destroyed further down, as its data can be read
        // only while it exists.
        SavePipelineCache();
        for (VkFramebuffer f : current.retired_framebuffers)
            vkDestroyFramebuffer(device, f, nullptr);
        current.retired_framebuffers.clear();
        for (auto &f : framebuffer_cache)
            vkDestroyFramebuffer(device, f.second, nullptr);
        framebuffer_cache.clear();
        // Runs with the framebuffers already gone, since they refer to views of images that may be
        // released here.
        DestroyRetired();
        for (auto &b : device_buffers)
            DestroyBuffer(b.second);
        device_buffers.clear();
        for (auto &p : programs) {
            for (auto &pipeline : p.second.pipelines)
                vkDestroyPipeline(device, pipeline.second, nullptr);
            vkDestroyShaderModule(device, p.second.vertex_module, nullptr);
            vkDestroyShaderModule(device, p.second.fragment_module, nullptr);
            vkDestroyPipelineLayout(device, p.second.layout, nullptr);
        }
        programs.clear();
        vkDestroyPipelineCache(device, pipeline_cache, nullptr);
        pipeline_cache = VK_NULL_HANDLE;
        // Dropping the last reference to an image runs ReleaseImage, which destroys Vulkan objects
        // only while device is set. For that reason the textures, renderbuffers, bound units,
        // white texture and default image are all let go before vkDestroyDevice.
        textures.clear();
        renderbuffers.clear();
        for (ImageRef &unit : unit_images)
            unit.reset();
        texture_generation++;
        white_texture.reset();
        default_image.reset();
        for (auto &s : samplers)
            vkDestroySampler(device, s.second, nullptr);
        samplers.clear();
        for (auto &r : render_passes)
            vkDestroyRenderPass(device, r.second, nullptr);
        render_passes.clear();
        DestroyBuffer(readback);
        // Works on the current frame, so the swap brings the other one forward for the second
        // call, and the last swap restores the order.
        DestroyFrameResources();
        SwapFrames();
        DestroyFrameResources();
        SwapFrames();
        // The pool is null when no profiling was asked for; Vulkan's destroy calls accept a null
        // handle and do nothing, which also covers objects that a failed Init did not reach.
        vkDestroyQueryPool(device, pass_pool, nullptr);
        pass_pool = VK_NULL_HANDLE;
        vkDestroyDescriptorSetLayout(device, descriptor_set_layout, nullptr);
        descriptor_set_layout = VK_NULL_HANDLE;
        for (VkSemaphore s : present_semaphores)
            vkDestroySemaphore(device, s, nullptr);
        present_semaphores.clear();
        // The swapchain was made from the surface, so it goes here, ahead of the device and of the
        // surface in the next block.
        vkDestroySwapchainKHR(device, swapchain, nullptr);
        swapchain = VK_NULL_HANDLE;
        swapchain_images.clear();
        vkDestroyDevice(device, nullptr);
        device = VK_NULL_HANDLE;
    }
    // Outside the device block on purpose: an instance can exist without a device when no queue
    // was found or vkCreateDevice failed.
    if (instance) {
        if (surface)
            vkDestroySurfaceKHR(instance, surface, nullptr);
        surface = VK_NULL_HANDLE;
        vkDestroyInstance(instance, nullptr);
        instance = VK_NULL_HANDLE;
    }
}

// Records the failure in three places (last_error, stderr and SDL's error) and then asks the
// program to end. SDL copies the event into its queue, so a local one is enough.
void Renderer::ReportCommandFailure(const char *label, const char *what)
{
    last_error = std::string(label) + ": " + what;
    fprintf(stderr, "Vulkan command failed: %s\n", last_error.c_str());
    SDL_SetError("Vulkan: %s", last_error.c_str());
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void Renderer::DrawableSize(int *width, int *height) const
{
    SDL_Vulkan_GetDrawableSize(window, width, height);
}

} // namespace kivo

using kivo::Renderer;

int vulkan_init(SDL_Window *window, int vsync)
{
    /* The old renderer goes first: two devices on one window would fight
     * over its surface. */
    kivo::owner.reset();
    // The renderer is owned before Init runs, so on an exception one reset destroys whatever was
    // made up to that point.
    kivo::owner = std::make_unique<Renderer>();
    try {
        kivo::owner->Init(window, vsync);
        return 1;
    } catch (const std::exception &e) {
        std::string text = e.what();
        SDL_SetError("Vulkan: %s", text.c_str());
        fprintf(stderr, "Vulkan: %s\n", text.c_str());
        kivo::owner.reset();
        /* the tear-down may have touched SDL's error */
        SDL_SetError("Vulkan: %s", text.c_str());
        return 0;
    }
}

void vulkan_shutdown(void)
{
    kivo::owner.reset();
}

int vulkan_is_active(void)
{
    return Renderer::Instance() != nullptr;
}

// A failed present does not end the program: the frame is skipped and the next call tries again.
// Compare vulkan_flush, which requests a quit.
void vulkan_present(void)
{
    Renderer *r = Renderer::Instance();
    if (!r)
        return;
    try {
        r->Present();
        r->last_error.clear();
    } catch (const std::exception &e) {
        // A failure that repeats frame after frame is reported once. A successful present clears
        // last_error, so the same message is printed again if it comes back later.
        if (r->last_error == e.what())
            return;
        r->last_error = e.what();
        SDL_SetError("Vulkan presentation: %s", e.what());
        fprintf(stderr, "vulkan: presentation skipped: %s\n", e.what());
    }
}

// Takes the window from the caller and so works with no renderer, unlike Renderer::DrawableSize,
// which uses the stored window.
void vulkan_get_drawable_size(SDL_Window *window, int *width, int *height)
{
    SDL_Vulkan_GetDrawableSize(window, width, height);
}

void vulkan_request_swapchain_rebuild(void)
{
    if (Renderer *r = Renderer::Instance())
        r->dirty = true;
}

// Only stores the setting and marks the swapchain dirty; no Vulkan call is made here. With no
// renderer the value is dropped and the result is still 1, as vulkan_init receives its own vsync
// argument.
int vulkan_set_vsync(int on)
{
    if (Renderer *r = Renderer::Instance()) {
        r->vsync = on != 0;
        r->dirty = true;
    }
    return 1;
}

void vulkan_set_discard_next_clear(int on)
{
    if (Renderer *r = Renderer::Instance())
        r->discard_next_clear = on != 0;
}

/* A failure here reaches no GL entry, so it gets the GL entries' report:
 * the stored error, a line, SDL's error and a quit request. */
void vulkan_flush(void)
{
    Renderer *r = Renderer::Instance();
    if (!r)
        return;
    try {
        r->Drain();
    } catch (const std::exception &e) {
        r->ReportCommandFailure("vulkan_flush", e.what());
    }
}

void vulkan_flush_set_low_latency(int on)
{
    Renderer *r = Renderer::Instance();
    if (!r)
        return;
    try {
        // Drained first, so the mode changes between frames of work; if the drain throws,
        // low_latency keeps its old value.
        r->Drain();
        r->low_latency = on != 0;
    } catch (const std::exception &e) {
        r->ReportCommandFailure("vulkan_flush_set_low_latency", e.what());
    }
}

// Returns 1 when there is nothing to do (no renderer, or the skip variable is set) and 0 only when
// a copy failed. A failure sets SDL's error but requests no quit, leaving the decision to the
// caller.
int vulkan_prepare_geometry(void)
{
    Renderer *r = Renderer::Instance();
    if (!r || getenv("KIVO_VK_SKIP_PREPARE"))
        return 1;
    try {
        size_t made = r->PrepareGeometry();
        fprintf(stderr, "Vulkan geometry preparation: %zu buffers\n", made);
        return 1;
    } catch (const std::exception &e) {
        SDL_SetError("Vulkan geometry preparation: %s", e.what());
        return 0;
    }
}
