/*
 * vulkan_probe.cpp: the capability probe's Vulkan client: loading the
 * loader library, the instance and device with every entry point fetched
 * here, and the transfer test that fills a host-visible buffer on the GPU
 * and reads it back.
 */
#include "vulkan/probe/vulkan_probe_local.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The instance entry points, then the device ones, in the order they are
 * fetched; a missing one names itself. */
#define PROBE_FN(name) {#name, offsetof(VulkanProbe, name)}
// Each row pairs an entry point's name with the offset of the probe field of the same name, so
// probe_fetch can fill the fields in a loop. vkDestroyInstance comes first so that, if a later one
// is missing, vulkan_probe_destroy can still release the instance.
static const ProbeEntry probe_instance_entries[] = {
    PROBE_FN(vkDestroyInstance),
    PROBE_FN(vkEnumeratePhysicalDevices),
    PROBE_FN(vkGetPhysicalDeviceProperties),
    PROBE_FN(vkGetPhysicalDeviceQueueFamilyProperties),
    PROBE_FN(vkGetPhysicalDeviceMemoryProperties),
    PROBE_FN(vkCreateDevice),
};
// vkDestroyDevice leads for the same reason: a device whose remaining entry points cannot all be
// found can still be destroyed.
static const ProbeEntry probe_device_entries[] = {
    PROBE_FN(vkDestroyDevice),       PROBE_FN(vkGetDeviceQueue),
    PROBE_FN(vkCreateBuffer),        PROBE_FN(vkDestroyBuffer),
    PROBE_FN(vkGetBufferMemoryRequirements),
    PROBE_FN(vkAllocateMemory),      PROBE_FN(vkFreeMemory),
    PROBE_FN(vkBindBufferMemory),    PROBE_FN(vkMapMemory),
    PROBE_FN(vkUnmapMemory),         PROBE_FN(vkCreateCommandPool),
    PROBE_FN(vkDestroyCommandPool),  PROBE_FN(vkAllocateCommandBuffers),
    PROBE_FN(vkBeginCommandBuffer),  PROBE_FN(vkEndCommandBuffer),
    PROBE_FN(vkCmdFillBuffer),       PROBE_FN(vkCmdPipelineBarrier),
    PROBE_FN(vkCreateFence),         PROBE_FN(vkDestroyFence),
    PROBE_FN(vkQueueSubmit),         PROBE_FN(vkWaitForFences),
    PROBE_FN(vkDeviceWaitIdle),
};
#undef PROBE_FN

enum {
    // Must stay a multiple of 4, because vkCmdFillBuffer writes whole 32-bit words and
    // probe_compare reads them back one at a time: 4096 / 4 = 1024 words.
    PROBE_BUFFER_BYTES = 4096,
    PROBE_WORDS = PROBE_BUFFER_BYTES / 4,
};
/* A GPU that has not filled 4 KiB in this long is not usable. */
static const uint64_t probe_wait_ns = 5000000000ull;

// Text that does not fit is cut and still terminated. The size must not be 0, which the two public
// functions that take an error buffer check first.
static void probe_error(char *error, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(error, size, format, args);
    va_end(args);
}

// Returns 1 for every result but VK_SUCCESS, including positive codes such as VK_TIMEOUT, and
// writes the message as it does so. Callers negate it to get their own 1-for-success result.
static int probe_vk_failed(VkResult result, const char *call, char *error, size_t size)
{
    if (result == VK_SUCCESS)
        return 0;
    probe_error(error, size, "%s (Vulkan result %d)", call, (int)result);
    return 1;
}

static int probe_fetch(VulkanProbe *probe, const ProbeEntry *entries, size_t count, char *error, size_t size)
{
    for (size_t i = 0; i < count; i++) {
        // Device functions are also looked up through the instance, which gives loader entry
        // points that work for any device of that instance.
        PFN_vkVoidFunction fn = probe->vkGetInstanceProcAddr(probe->instance, entries[i].name);
        if (!fn) {
            // The format supplies the "vk" itself, so the name is printed from its third
            // character.
            probe_error(error, size, "Missing Vulkan entry point: vk%s", entries[i].name + 2);
            return 0;
        }
        // Copies the pointer's bytes into the field, which spares a separate cast for each
        // function type. Entries after a missing one stay null from calloc, and
        // vulkan_probe_destroy tests for that.
        memcpy((char *)probe + entries[i].offset, &fn, sizeof fn);
    }
    return 1;
}

/* The first family, in index order, with queues and the graphics bit;
 * -1 when the device has none. */
static int probe_graphics_family(VulkanProbe *probe, VkPhysicalDevice device)
{
    uint32_t count = 0;
    // The usual two calls: the first gets the count, the second fills an array of that size.
    probe->vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    if (count == 0)
        return -1;
    // A failed allocation is reported like a device with no graphics family, so the search moves
    // on to the next device.
    VkQueueFamilyProperties *families = (VkQueueFamilyProperties *)calloc(count, sizeof *families);
    if (!families)
        return -1;
    probe->vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families);
    int found = -1;
    for (uint32_t i = 0; i < count && found < 0; i++)
        if (families[i].queueCount > 0 && (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT))
            found = (int)i;
    free(families);
    return found;
}

/* Devices are taken in the loader's order, never ranked. */
static int probe_choose_device(VulkanProbe *probe, char *error, size_t size)
{
    uint32_t count = 0;
    if (probe->vkEnumeratePhysicalDevices(probe->instance, &count, nullptr) != VK_SUCCESS)
        count = 0;
    // With no devices or no memory, listed becomes an error, count is set to 0 and the loop is
    // skipped, so every failure ends in the same message.
    VkPhysicalDevice *devices = count ? (VkPhysicalDevice *)calloc(count, sizeof *devices) : nullptr;
    VkResult listed = devices ? probe->vkEnumeratePhysicalDevices(probe->instance, &count, devices)
                              : VK_ERROR_INITIALIZATION_FAILED;
    // VK_INCOMPLETE is accepted: count then holds how many handles were really written, and those
    // are usable.
    if (listed != VK_SUCCESS && listed != VK_INCOMPLETE)
        count = 0;
    for (uint32_t i = 0; i < count; i++) {
        int family = probe_graphics_family(probe, devices[i]);
        if (family >= 0) {
            probe->physical_device = devices[i];
            probe->queue_family = (uint32_t)family;
            VkPhysicalDeviceProperties properties;
            memset(&properties, 0, sizeof properties);
            probe->vkGetPhysicalDeviceProperties(devices[i], &properties);
            // Copied into the probe because properties is a local; vulkan_probe_device_name hands
            // out this copy.
            snprintf(probe->device_name, sizeof probe->device_name, "%s", properties.deviceName);
            free(devices);
            return 1;
        }
    }
    free(devices);
    probe_error(error, size, "No Vulkan device with a graphics queue");
    return 0;
}

// Loads the library, then creates the instance, picks the device and creates it, each step using
// functions fetched by the one before. On failure it returns 0 and leaves what it has made in the
// probe for vulkan_probe_destroy.
static int probe_open(VulkanProbe *probe, const char *loader_path, char *error, size_t size)
{
    probe->loader = SDL_LoadObject(loader_path ? loader_path : vulkan_probe_default_loader());
    if (!probe->loader) {
        // The cap of 180 characters keeps a long SDL message from taking the whole buffer: with
        // its prefix it needs at most 195 characters plus the terminator.
        probe_error(error, size, "Vulkan loader: %.180s", SDL_GetError());
        return 0;
    }
    probe->vkGetInstanceProcAddr = (PFN_vkGetInstanceProcAddr)SDL_LoadFunction(probe->loader, "vkGetInstanceProcAddr");
    // No instance exists yet, so vkCreateInstance is fetched with a null handle; it is one of the
    // few functions Vulkan gives out that way.
    PFN_vkCreateInstance create_instance =
        probe->vkGetInstanceProcAddr
            ? (PFN_vkCreateInstance)probe->vkGetInstanceProcAddr(VK_NULL_HANDLE, "vkCreateInstance")
            : nullptr;
    if (!create_instance) {
        probe_error(error, size, "Missing Vulkan instance entry point");
        return 0;
    }

    VkApplicationInfo app = {};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Kivo Engine";
    app.pEngineName = "Kivo Engine";
    app.apiVersion = VK_API_VERSION_1_0;
    // No layers or extensions are requested, since the probe draws and presents nothing.
    VkInstanceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    if (probe_vk_failed(create_instance(&info, nullptr, &probe->instance), "vkCreateInstance", error, size)) {
        // The handle is cleared after a failed create so that cleanup does not destroy an instance
        // that was never made.
        probe->instance = VK_NULL_HANDLE;
        return 0;
    }
    if (!probe_fetch(probe, probe_instance_entries, sizeof probe_instance_entries / sizeof probe_instance_entries[0],
                     error, size))
        return 0;
    if (!probe_choose_device(probe, error, size))
        return 0;

    // One queue is requested from the chosen family; its priority has no rival to be weighed
    // against, but Vulkan requires the array.
    float priority = 1.0f;
    VkDeviceQueueCreateInfo queue = {};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = probe->queue_family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo device = {};
    device.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    device.queueCreateInfoCount = 1;
    device.pQueueCreateInfos = &queue;
    if (probe_vk_failed(probe->vkCreateDevice(probe->physical_device, &device, nullptr, &probe->device),
                        "vkCreateDevice", error, size)) {
        probe->device = VK_NULL_HANDLE;
        return 0;
    }
    if (!probe_fetch(probe, probe_device_entries, sizeof probe_device_entries / sizeof probe_device_entries[0], error,
                     size))
        return 0;
    // Index 0 is the only queue the device was created with.
    probe->vkGetDeviceQueue(probe->device, probe->queue_family, 0, &probe->queue);
    return 1;
}

// Returns a ready probe, which the caller must pass to vulkan_probe_destroy, or null with the
// reason in error. Without an error buffer it refuses to start. On success error is left empty.
VulkanProbe *vulkan_probe_create(const char *loader_path, char *error, size_t size)
{
    if (!error || size == 0)
        return nullptr;
    error[0] = 0;
    // Zeroed memory matters: vulkan_probe_destroy decides what to release by which handles and
    // function pointers are set.
    VulkanProbe *probe = (VulkanProbe *)calloc(1, sizeof *probe);
    if (!probe) {
        probe_error(error, size, "Could not allocate Vulkan context");
        return nullptr;
    }
    if (probe_open(probe, loader_path, error, size))
        return probe;
    // Also releases a half-opened probe; the message already lies in the caller's buffer and
    // survives.
    vulkan_probe_destroy(probe);
    return nullptr;
}

// The string lives inside the probe, so copy it before vulkan_probe_destroy if it is needed
// longer.
const char *vulkan_probe_device_name(const VulkanProbe *probe)
{
    return probe ? probe->device_name : "";
}

// Releases in reverse order of creation: device, instance, loader, memory. The library goes after
// the Vulkan calls because their code lives in it. Accepts null and a probe that was only partly
// opened.
void vulkan_probe_destroy(VulkanProbe *probe)
{
    if (!probe)
        return;
    if (probe->device && probe->vkDestroyDevice) {
        // This is the last device entry fetched, so it may be null even when vkDestroyDevice is
        // present.
        if (probe->vkDeviceWaitIdle)
            probe->vkDeviceWaitIdle(probe->device);
        probe->vkDestroyDevice(probe->device, nullptr);
    }
    if (probe->instance && probe->vkDestroyInstance)
        probe->vkDestroyInstance(probe->instance, nullptr);
    if (probe->loader)
        SDL_UnloadObject(probe->loader);
    free(probe);
}

/* What one transfer test creates; everything is released whatever
 * happens. */
typedef struct ProbeTransfer {
    VkBuffer buffer;
    VkDeviceMemory memory;
    VkCommandPool pool;
    // Has no release of its own; destroying the pool frees it.
    VkCommandBuffer commands;
    VkFence fence;
} ProbeTransfer;

// Creates the buffer first, because its memory requirements decide which memory types can back it,
// then allocates and binds. On failure the handles made so far stay in t for the caller to
// release.
static int probe_host_memory(VulkanProbe *probe, ProbeTransfer *t, char *error, size_t size)
{
    VkBufferCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = PROBE_BUFFER_BYTES;
    // vkCmdFillBuffer requires a buffer created with the transfer destination usage.
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (probe_vk_failed(probe->vkCreateBuffer(probe->device, &info, nullptr, &t->buffer), "vkCreateBuffer", error,
                        size)) {
        t->buffer = VK_NULL_HANDLE;
        return 0;
    }
    VkMemoryRequirements needs;
    probe->vkGetBufferMemoryRequirements(probe->device, t->buffer, &needs);
    VkPhysicalDeviceMemoryProperties memory;
    memset(&memory, 0, sizeof memory);
    probe->vkGetPhysicalDeviceMemoryProperties(probe->physical_device, &memory);
    // Host-visible memory can be mapped; coherent memory lets probe_compare read it without
    // invalidating the mapped range first.
    const VkMemoryPropertyFlags wanted = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    uint32_t type = UINT32_MAX;
    // Bit i of memoryTypeBits tells whether type i suits the buffer: with bits 110 in binary,
    // types 1 and 2 qualify and type 0 is passed over. The first type that also has both wanted
    // flags is taken.
    for (uint32_t i = 0; i < memory.memoryTypeCount && i < VK_MAX_MEMORY_TYPES && type == UINT32_MAX; i++)
        if ((needs.memoryTypeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted)
            type = i;
    if (type == UINT32_MAX) {
        probe_error(error, size, "No host-visible coherent Vulkan memory");
        return 0;
    }
    VkMemoryAllocateInfo alloc = {};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    // The driver's size may be larger than the 4096 bytes asked for, so it is used instead of the
    // constant.
    alloc.allocationSize = needs.size;
    alloc.memoryTypeIndex = type;
    if (probe_vk_failed(probe->vkAllocateMemory(probe->device, &alloc, nullptr, &t->memory), "vkAllocateMemory",
                        error, size)) {
        t->memory = VK_NULL_HANDLE;
        return 0;
    }
    return !probe_vk_failed(probe->vkBindBufferMemory(probe->device, t->buffer, t->memory, 0), "vkBindBufferMemory",
                            error, size);
}

// Records one fill of the whole buffer with the given word, followed by the barrier the host read
// depends on. Nothing runs until probe_submit_and_wait submits it.
static int probe_record_fill(VulkanProbe *probe, ProbeTransfer *t, uint32_t fill, char *error, size_t size)
{
    VkCommandPoolCreateInfo pool = {};
    pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // The pool's family must be the one the probe's queue belongs to, or its command buffers could
    // not be submitted there.
    pool.queueFamilyIndex = probe->queue_family;
    if (probe_vk_failed(probe->vkCreateCommandPool(probe->device, &pool, nullptr, &t->pool), "vkCreateCommandPool",
                        error, size)) {
        t->pool = VK_NULL_HANDLE;
        return 0;
    }
    VkCommandBufferAllocateInfo alloc = {};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = t->pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (probe_vk_failed(probe->vkAllocateCommandBuffers(probe->device, &alloc, &t->commands),
                        "vkAllocateCommandBuffers", error, size))
        return 0;
    VkCommandBufferBeginInfo begin = {};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (probe_vk_failed(probe->vkBeginCommandBuffer(t->commands, &begin), "vkBeginCommandBuffer", error, size))
        return 0;
    probe->vkCmdFillBuffer(t->commands, t->buffer, 0, PROBE_BUFFER_BYTES, fill);
    // Makes the GPU's write visible to host reads. Waiting on the fence shows that the work has
    // finished, but does not by itself make the data visible to the CPU.
    VkMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    probe->vkCmdPipelineBarrier(t->commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                                &barrier, 0, nullptr, 0, nullptr);
    return !probe_vk_failed(probe->vkEndCommandBuffer(t->commands), "vkEndCommandBuffer", error, size);
}

// Returns 1 once the fence signals. A failed submit skips the wait, and a wait that outlasts the 5
// second limit comes back as VK_TIMEOUT; both are reported with the same text and their own result
// code.
static int probe_submit_and_wait(VulkanProbe *probe, ProbeTransfer *t, char *error, size_t size)
{
    VkFenceCreateInfo fence = {};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    if (probe_vk_failed(probe->vkCreateFence(probe->device, &fence, nullptr, &t->fence), "vkCreateFence", error,
                        size)) {
        t->fence = VK_NULL_HANDLE;
        return 0;
    }
    VkSubmitInfo submit = {};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &t->commands;
    VkResult result = probe->vkQueueSubmit(probe->queue, 1, &submit, t->fence);
    if (result == VK_SUCCESS)
        result = probe->vkWaitForFences(probe->device, 1, &t->fence, VK_TRUE, probe_wait_ns);
    if (result == VK_SUCCESS)
        return 1;
    probe_vk_failed(result, "Vulkan transfer submission/wait", error, size);
    // After a timeout the GPU may still be using the buffer and commands, so the device is brought
    // to rest before the caller destroys them.
    probe->vkDeviceWaitIdle(probe->device);
    return 0;
}

// Maps the memory and checks each word, stopping at the first difference so that the message names
// the lowest wrong index. The memory is unmapped whether or not the words match.
static int probe_compare(VulkanProbe *probe, ProbeTransfer *t, uint32_t expected, char *error, size_t size)
{
    void *mapped = nullptr;
    if (probe_vk_failed(probe->vkMapMemory(probe->device, t->memory, 0, PROBE_BUFFER_BYTES, 0, &mapped),
                        "vkMapMemory", error, size))
        return 0;
    int same = 1;
    for (size_t i = 0; i < PROBE_WORDS && same; i++) {
        uint32_t word;
        memcpy(&word, (const char *)mapped + i * 4, 4);
        if (word != expected) {
            probe_error(error, size, "Vulkan readback word %zu: %08x != %08x", i, word, expected);
            same = 0;
        }
    }
    probe->vkUnmapMemory(probe->device, t->memory);
    return same;
}

// Takes the fill and the expected word separately, so passing two different values forces a
// mismatch at word 0 and exercises the failure path. Returns 1 only when all 1024 words match;
// error then stays empty.
int vulkan_probe_transfer_test(VulkanProbe *probe, uint32_t fill, uint32_t expected, char *error, size_t size)
{
    if (!error || size == 0)
        return 0;
    error[0] = 0;
    if (!probe || !probe->device) {
        probe_error(error, size, "No Vulkan device with a graphics queue");
        return 0;
    }
    // Every handle starts null, which is how the cleanup below knows what was created.
    ProbeTransfer t = {};
    // The order is fixed, as each step uses what the one before it left in t; && stops at the
    // first failure, so error keeps that step's message.
    int passed = probe_host_memory(probe, &t, error, size) && probe_record_fill(probe, &t, fill, error, size) &&
                 probe_submit_and_wait(probe, &t, error, size) && probe_compare(probe, &t, expected, error, size);
    if (t.fence)
        probe->vkDestroyFence(probe->device, t.fence, nullptr);
    if (t.pool)
        probe->vkDestroyCommandPool(probe->device, t.pool, nullptr);
    // The buffer is destroyed before the memory bound to it is freed.
    if (t.buffer)
        probe->vkDestroyBuffer(probe->device, t.buffer, nullptr);
    if (t.memory)
        probe->vkFreeMemory(probe->device, t.memory, nullptr);
    return passed;
}
