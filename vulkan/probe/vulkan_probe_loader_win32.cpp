/* vulkan_probe_loader_win32.cpp: the Vulkan loader library of Windows. */
#include "vulkan/probe/vulkan_probe.h"

const char *vulkan_probe_default_loader(void)
{
    return "vulkan-1.dll";
}
