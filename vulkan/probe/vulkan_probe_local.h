/*
 * vulkan_probe_local.h: the probe's record, shared by its client and the
 * check commands.
 */
#ifndef KIVO_VULKAN_PROBE_LOCAL_H
#define KIVO_VULKAN_PROBE_LOCAL_H

#include "vulkan/probe/vulkan_probe.h"

#include <SDL2/SDL.h>

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

/* Gathers the loaded library, the function pointers fetched from it and the Vulkan handles made
   through them, so that the probe's client and the check commands work on one record.
   VK_NO_PROTOTYPES keeps the Vulkan header from declaring the functions, so calls have to go
   through these members, which carry the functions' own names. Handles depend on each other: the
   device must be destroyed before the instance, and the library must stay loaded until both are
   gone. The physical device and the queue have no destroy call; they end with the instance and the
   device. */
struct VulkanProbe {
    void *loader;
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr;
    PFN_vkDestroyInstance vkDestroyInstance;
    PFN_vkEnumeratePhysicalDevices vkEnumeratePhysicalDevices;
    PFN_vkGetPhysicalDeviceProperties vkGetPhysicalDeviceProperties;
    PFN_vkGetPhysicalDeviceQueueFamilyProperties vkGetPhysicalDeviceQueueFamilyProperties;
    PFN_vkGetPhysicalDeviceMemoryProperties vkGetPhysicalDeviceMemoryProperties;
    PFN_vkCreateDevice vkCreateDevice;
    PFN_vkDestroyDevice vkDestroyDevice;
    PFN_vkGetDeviceQueue vkGetDeviceQueue;
    PFN_vkCreateBuffer vkCreateBuffer;
    PFN_vkDestroyBuffer vkDestroyBuffer;
    PFN_vkGetBufferMemoryRequirements vkGetBufferMemoryRequirements;
    PFN_vkAllocateMemory vkAllocateMemory;
    PFN_vkFreeMemory vkFreeMemory;
    PFN_vkBindBufferMemory vkBindBufferMemory;
    PFN_vkMapMemory vkMapMemory;
    PFN_vkUnmapMemory vkUnmapMemory;
    PFN_vkCreateCommandPool vkCreateCommandPool;
    PFN_vkDestroyCommandPool vkDestroyCommandPool;
    PFN_vkAllocateCommandBuffers vkAllocateCommandBuffers;
    PFN_vkBeginCommandBuffer vkBeginCommandBuffer;
    PFN_vkEndCommandBuffer vkEndCommandBuffer;
    PFN_vkCmdFillBuffer vkCmdFillBuffer;
    PFN_vkCmdPipelineBarrier vkCmdPipelineBarrier;
    PFN_vkCreateFence vkCreateFence;
    PFN_vkDestroyFence vkDestroyFence;
    PFN_vkQueueSubmit vkQueueSubmit;
    PFN_vkWaitForFences vkWaitForFences;
    PFN_vkDeviceWaitIdle vkDeviceWaitIdle;
    VkInstance instance;
    VkPhysicalDevice physical_device;
    VkDevice device;
    VkQueue queue;
    uint32_t queue_family;
    /* Vulkan limits a device name to 256 bytes with its terminator, so a full name fits. */
    char device_name[256];
};

/* One entry point: its name and where in the record it goes. */
typedef struct ProbeEntry {
    const char *name;
    size_t offset;
} ProbeEntry;

#endif
