/* vulkan_probe_loader_posix.cpp: the Vulkan loader library of Linux
 * hosts. */
#include "vulkan/probe/vulkan_probe.h"

const char *vulkan_probe_default_loader(void)
{
    return "libvulkan.so.1";
}
