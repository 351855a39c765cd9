/* A Vulkan loader library of the probe's tests: just enough of Vulkan 1.0
 * for the probe, its devices and their faults chosen by the variable
 * KIVO_FAKE_VK (read at every call):
 *   ""             one device, "Fake GPU", with a graphics queue
 *   no-instance    vkCreateInstance refuses (-9)
 *   no-devices     no device
 *   no-graphics    one device with a compute queue only
 *   later-device   "No Graphics", "Fake GPU 2" and "Fake GPU 3": the second wins
 *   later-family   families compute, graphics without queues, graphics: family 2
 *   no-coherent    host-visible memory that is not coherent
 *   timeout        the fence never signals (VK_TIMEOUT at once)
 *   bad-word       the fill leaves word 513 at 0
 *   no-fill        vkCmdFillBuffer is missing
 * Every object made is counted until it is destroyed
 * (fake_vk_live_objects), and the family vkCreateDevice asked for is kept
 * (fake_vk_device_family). */
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
// C linkage keeps the names unmangled, so that a lookup by plain string such as
// "fake_vk_live_objects" finds them in the built library.
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Raised by make and allocate_memory, lowered by drop. Nothing resets it, so a leak in one test
// row still shows in the rows after it while the library stays loaded.
int live;
// Stays at -1 until the first vkCreateDevice and then keeps the last family asked for, even after
// that device is destroyed.
int device_family = -1;

// An unset variable counts as "", the plain working device. Names are compared whole, so at most
// one fault is active at a time.
bool mode(const char *name)
{
    const char *m = getenv("KIVO_FAKE_VK");
    return strcmp(m ? m : "", name) == 0;
}

/* Dispatchable handles point at an object whose first word a real loader
 * would own; any heap block serves. */
template <typename T> T make()
{
    // The C-style cast serves both kinds of Vulkan handle: pointers, and the 64-bit integers that
    // non-dispatchable handles are on 32-bit hosts.
    live++;
    return (T)calloc(1, 64);
}
// The counterpart of make and allocate_memory. A null handle is passed over, as Vulkan allows in
// its destroy calls, and does not disturb the count.
template <typename T> void drop(T handle)
{
    if (handle) {
        live--;
        free((void *)handle);
    }
}

// The size agrees with what buffer_requirements reports and with the 1024 words of 4 bytes that
// queue_submit writes; change the three together.
struct FakeMemory {
    uint8_t bytes[4096];
};
// What fill_buffer records until queue_submit carries it out. A null buffer means no fill was
// recorded since begin_commands.
struct FakeCommands {
    VkBuffer filled;
    uint32_t word;
};
/* The buffer a fill wrote to stands for its memory. */
FakeMemory *bound_memory;

// A physical device handle is the address of its slot here, so device_properties gets the name by
// reading through the handle. The handles are static and do not enter the live count.
const char *const device_names[3] = {"No Graphics", "Fake GPU 2", "Fake GPU 3"};
VkPhysicalDevice devices[3] = {(VkPhysicalDevice)&device_names[0], (VkPhysicalDevice)&device_names[1],
                               (VkPhysicalDevice)&device_names[2]};

VKAPI_ATTR VkResult VKAPI_CALL create_instance(const VkInstanceCreateInfo *, const VkAllocationCallbacks *,
                                               VkInstance *out)
{
    // Leaves before make, so a refused instance adds nothing to the live count and *out stays
    // untouched.
    if (mode("no-instance"))
        return VK_ERROR_INCOMPATIBLE_DRIVER;
    *out = make<VkInstance>();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL destroy_instance(VkInstance instance, const VkAllocationCallbacks *)
{
    drop(instance);
}
VKAPI_ATTR VkResult VKAPI_CALL enumerate_devices(VkInstance, uint32_t *count, VkPhysicalDevice *out)
{
    // Vulkan's two-call pattern: with a null array the number is reported, with an array at most
    // *count handles are written and *count becomes the number written.
    uint32_t n = mode("no-devices") ? 0 : mode("later-device") ? 3 : 1;
    if (!out) {
        *count = n;
        return VK_SUCCESS;
    }
    // A single device is devices[1], not devices[0], which is the slot queue_families treats as
    // having no graphics in later-device mode. With "later-device" the order is 0, 1, 2.
    uint32_t first = mode("later-device") ? 0 : 1;
    for (uint32_t i = 0; i < n && i < *count; i++)
        out[i] = devices[(first + i) % 3];
    *count = n < *count ? n : *count;
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL device_properties(VkPhysicalDevice device, VkPhysicalDeviceProperties *p)
{
    memset(p, 0, sizeof *p);
    const char *name = *(const char *const *)device;
    // The name in the slot shows in later-device mode alone; elsewhere the single device is "Fake
    // GPU", although its slot reads "Fake GPU 2".
    strcpy(p->deviceName, mode("later-device") ? name : "Fake GPU");
}
VKAPI_ATTR void VKAPI_CALL queue_families(VkPhysicalDevice device, uint32_t *count, VkQueueFamilyProperties *out)
{
    // Zeroed, so families 1 and 2 stay empty unless later-family fills them; n decides how many
    // the caller gets to see.
    VkQueueFamilyProperties families[3] = {};
    uint32_t n = 1;
    families[0].queueCount = 1;
    families[0].queueFlags = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT;
    if (mode("no-graphics") || (mode("later-device") && device == devices[0])) {
        families[0].queueFlags = VK_QUEUE_COMPUTE_BIT;
    } else if (mode("later-family")) {
        n = 3;
        families[0].queueFlags = VK_QUEUE_COMPUTE_BIT;
        families[1].queueFlags = VK_QUEUE_GRAPHICS_BIT;
        // A graphics flag on a family without queues: a search that looked at the flags alone
        // would stop at 1, while the right answer is 2.
        families[1].queueCount = 0;
        families[2].queueFlags = VK_QUEUE_GRAPHICS_BIT;
        families[2].queueCount = 1;
    }
    if (!out) {
        *count = n;
        return;
    }
    *count = n < *count ? n : *count;
    // *count has just been cut to the smaller of the caller's room and n, so the copy stays within
    // both arrays.
    memcpy(out, families, *count * sizeof *out);
}
VKAPI_ATTR void VKAPI_CALL memory_properties(VkPhysicalDevice, VkPhysicalDeviceMemoryProperties *p)
{
    memset(p, 0, sizeof *p);
    p->memoryTypeCount = 2;
    // Type 0 is not host-visible and type 1 is, so a search for mappable memory has to go past the
    // first type. In no-coherent mode neither type has both host flags.
    p->memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    p->memoryTypes[1].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    if (!mode("no-coherent"))
        p->memoryTypes[1].propertyFlags |= VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    p->memoryHeapCount = 1;
    // One heap of 1 MiB, far more than the 4096 bytes of a buffer.
    p->memoryHeaps[0].size = 1 << 20;
}
VKAPI_ATTR VkResult VKAPI_CALL create_device(VkPhysicalDevice, const VkDeviceCreateInfo *info,
                                             const VkAllocationCallbacks *, VkDevice *out)
{
    // Reads the first queue request and no other, so a caller must pass at least one.
    device_family = (int)info->pQueueCreateInfos[0].queueFamilyIndex;
    *out = make<VkDevice>();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL destroy_device(VkDevice device, const VkAllocationCallbacks *)
{
    drop(device);
}
VKAPI_ATTR void VKAPI_CALL get_queue(VkDevice, uint32_t, uint32_t, VkQueue *out)
{
    // One static object stands for every queue. Vulkan has no call to destroy a queue, so it is
    // left out of the live count.
    static int queue;
    *out = (VkQueue)&queue;
}
VKAPI_ATTR VkResult VKAPI_CALL create_buffer(VkDevice, const VkBufferCreateInfo *, const VkAllocationCallbacks *,
                                             VkBuffer *out)
{
    *out = make<VkBuffer>();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL destroy_buffer(VkDevice, VkBuffer buffer, const VkAllocationCallbacks *)
{
    drop(buffer);
}
VKAPI_ATTR void VKAPI_CALL buffer_requirements(VkDevice, VkBuffer, VkMemoryRequirements *out)
{
    // The same answer whatever size the buffer was created with. The type bits 3 (binary 11) allow
    // both memory types, which leaves the choice to the property flags.
    out->size = 4096;
    out->alignment = 16;
    out->memoryTypeBits = 3;
}
VKAPI_ATTR VkResult VKAPI_CALL allocate_memory(VkDevice, const VkMemoryAllocateInfo *, const VkAllocationCallbacks *,
                                               VkDeviceMemory *out)
{
    // Counted by hand because make gives blocks of 64 bytes and this one needs 4096; drop in
    // free_memory takes the count back down. Zeroed memory makes a fill that never ran read back
    // as 0.
    live++;
    *out = (VkDeviceMemory)calloc(1, sizeof(FakeMemory));
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL free_memory(VkDevice, VkDeviceMemory memory, const VkAllocationCallbacks *)
{
    drop(memory);
}
VKAPI_ATTR VkResult VKAPI_CALL bind_buffer_memory(VkDevice, VkBuffer, VkDeviceMemory memory, VkDeviceSize)
{
    // The buffer and the offset are ignored and the latest bind wins, so this serves one bound
    // buffer at a time.
    bound_memory = (FakeMemory *)memory;
    return VK_SUCCESS;
}
// Hands out the block itself, not a copy, so what queue_submit writes is seen through the pointer
// at once, whether mapped before or after the submit.
VKAPI_ATTR VkResult VKAPI_CALL map_memory(VkDevice, VkDeviceMemory memory, VkDeviceSize, VkDeviceSize,
                                          VkMemoryMapFlags, void **out)
{
    *out = ((FakeMemory *)memory)->bytes;
    return VK_SUCCESS;
}
// Nothing to undo: the mapped pointer is the memory block, which lives until free_memory.
VKAPI_ATTR void VKAPI_CALL unmap_memory(VkDevice, VkDeviceMemory) {}
VKAPI_ATTR VkResult VKAPI_CALL create_pool(VkDevice, const VkCommandPoolCreateInfo *, const VkAllocationCallbacks *,
                                           VkCommandPool *out)
{
    *out = make<VkCommandPool>();
    return VK_SUCCESS;
}
/* The pool's one command buffer goes with it. */
FakeCommands commands;
VKAPI_ATTR void VKAPI_CALL destroy_pool(VkDevice, VkCommandPool pool, const VkAllocationCallbacks *)
{
    drop(pool);
}
// Every request gets the same static command buffer, so two recordings at once would overwrite
// each other.
VKAPI_ATTR VkResult VKAPI_CALL allocate_commands(VkDevice, const VkCommandBufferAllocateInfo *, VkCommandBuffer *out)
{
    *out = (VkCommandBuffer)&commands;
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL begin_commands(VkCommandBuffer, const VkCommandBufferBeginInfo *)
{
    // Forgets the fill of an earlier recording, so that a submit after an empty recording writes
    // nothing.
    memset(&commands, 0, sizeof commands);
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL end_commands(VkCommandBuffer)
{
    return VK_SUCCESS;
}
// Records the fill without touching memory, as a real command buffer would; the write waits for
// queue_submit. Offset and size are ignored and the whole block is filled.
VKAPI_ATTR void VKAPI_CALL fill_buffer(VkCommandBuffer, VkBuffer buffer, VkDeviceSize, VkDeviceSize, uint32_t word)
{
    commands.filled = buffer;
    commands.word = word;
}
// Nothing to order: the fill is written by the calling thread inside queue_submit.
VKAPI_ATTR void VKAPI_CALL pipeline_barrier(VkCommandBuffer, VkPipelineStageFlags, VkPipelineStageFlags,
                                            VkDependencyFlags, uint32_t, const VkMemoryBarrier *, uint32_t,
                                            const VkBufferMemoryBarrier *, uint32_t, const VkImageMemoryBarrier *)
{
}
VKAPI_ATTR VkResult VKAPI_CALL create_fence(VkDevice, const VkFenceCreateInfo *, const VkAllocationCallbacks *,
                                            VkFence *out)
{
    *out = make<VkFence>();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL destroy_fence(VkDevice, VkFence fence, const VkAllocationCallbacks *)
{
    drop(fence);
}
VKAPI_ATTR VkResult VKAPI_CALL queue_submit(VkQueue, uint32_t, const VkSubmitInfo *, VkFence)
{
    // The recorded fill runs here, before the call returns, so the wait and idle calls below have
    // nothing to wait for.
    if (commands.filled && bound_memory) {
        for (int i = 0; i < 1024; i++)
            memcpy(bound_memory->bytes + i * 4, &commands.word, 4);
        // Byte offset 2052, in the second half of the block: a check of the first word or the
        // first 2048 bytes alone would miss it.
        if (mode("bad-word"))
            memset(bound_memory->bytes + 513 * 4, 0, 4);
    }
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL wait_fences(VkDevice, uint32_t, const VkFence *, VkBool32, uint64_t)
{
    // Answers at once whatever timeout was asked for, so the test does not sit out a real wait.
    return mode("timeout") ? VK_TIMEOUT : VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL device_wait_idle(VkDevice)
{
    return VK_SUCCESS;
}

// One row of the lookup table behind vkGetInstanceProcAddr.
struct Entry {
    const char *name;
    PFN_vkVoidFunction fn;
};
// Every function is stored as one common pointer type, so a caller must cast it back to the type
// that belongs to the name before calling it.
#define FAKE(name, fn) {name, (PFN_vkVoidFunction)fn}
const Entry entries[] = {
    FAKE("vkCreateInstance", create_instance),
    FAKE("vkDestroyInstance", destroy_instance),
    FAKE("vkEnumeratePhysicalDevices", enumerate_devices),
    FAKE("vkGetPhysicalDeviceProperties", device_properties),
    FAKE("vkGetPhysicalDeviceQueueFamilyProperties", queue_families),
    FAKE("vkGetPhysicalDeviceMemoryProperties", memory_properties),
    FAKE("vkCreateDevice", create_device),
    FAKE("vkDestroyDevice", destroy_device),
    FAKE("vkGetDeviceQueue", get_queue),
    FAKE("vkCreateBuffer", create_buffer),
    FAKE("vkDestroyBuffer", destroy_buffer),
    FAKE("vkGetBufferMemoryRequirements", buffer_requirements),
    FAKE("vkAllocateMemory", allocate_memory),
    FAKE("vkFreeMemory", free_memory),
    FAKE("vkBindBufferMemory", bind_buffer_memory),
    FAKE("vkMapMemory", map_memory),
    FAKE("vkUnmapMemory", unmap_memory),
    FAKE("vkCreateCommandPool", create_pool),
    FAKE("vkDestroyCommandPool", destroy_pool),
    FAKE("vkAllocateCommandBuffers", allocate_commands),
    FAKE("vkBeginCommandBuffer", begin_commands),
    FAKE("vkEndCommandBuffer", end_commands),
    FAKE("vkCmdFillBuffer", fill_buffer),
    FAKE("vkCmdPipelineBarrier", pipeline_barrier),
    FAKE("vkCreateFence", create_fence),
    FAKE("vkDestroyFence", destroy_fence),
    FAKE("vkQueueSubmit", queue_submit),
    FAKE("vkWaitForFences", wait_fences),
    FAKE("vkDeviceWaitIdle", device_wait_idle),
};
#undef FAKE

} // namespace

// The instance is ignored, so global and instance functions are looked up alike. A name that is
// not in entries gives null; a Vulkan function the probe newly needs has to be added there first.
FAKE_EXPORT PFN_vkVoidFunction VKAPI_CALL vkGetInstanceProcAddr(VkInstance, const char *name)
{
    if (mode("no-fill") && strcmp(name, "vkCmdFillBuffer") == 0)
        return nullptr;
    for (const Entry &e : entries)
        if (strcmp(e.name, name) == 0)
            return e.fn;
    return nullptr;
}

// Zero after a probe is gone means that each counted object it made was also destroyed.
FAKE_EXPORT int fake_vk_live_objects(void)
{
    return live;
}

FAKE_EXPORT int fake_vk_device_family(void)
{
    return device_family;
}
