/*
 * fuzz_vulkan_cache_header: the check a pipeline-cache file passes before
 * its data reach the driver, against a fixed device and against the
 * device its own header names (so that the accepting paths are reached).
 */
#include "vulkan/vulkan_testing.h"

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VkPhysicalDeviceProperties device = {};
    device.vendorID = 0x10005;
    kivo::PipelineCacheUsable(data, size, device);
    if (size >= 32) {
        device.vendorID = plat_read_u32le(data + 8);
        device.deviceID = plat_read_u32le(data + 12);
        memcpy(device.pipelineCacheUUID, data + 16, VK_UUID_SIZE);
        const uint32_t header = plat_read_u32le(data), version = plat_read_u32le(data + 4);
        const bool expected = header >= 32 && header <= size && version == 1;
        if (kivo::PipelineCacheUsable(data, size, device) != expected)
            abort();
    }
    return 0;
}
