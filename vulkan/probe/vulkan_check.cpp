/*
 * vulkan_check.cpp: the two questions the program asks the probe: the
 * "--vulkan-check" command, with its one line and exit code, and the quiet
 * look for a device that the setup wizard makes.
 */
#include "vulkan/probe/vulkan_probe.h"

#include <stdio.h>
#include <string.h>

enum { CHECK_TEXT = 256 };

int vulkan_check_command(int argc, char **argv)
{
    if (argc != 2 || !argv || !argv[1] || strcmp(argv[1], "--vulkan-check") != 0)
        return -1;
    char error[CHECK_TEXT];
    VulkanProbe *probe = vulkan_probe_create(nullptr, error, sizeof error);
    if (!probe) {
        fprintf(stderr, "%s\n", error);
        return 1;
    }
    int passed = vulkan_probe_transfer_test(probe, VULKAN_PROBE_CHECK_WORD, VULKAN_PROBE_CHECK_WORD, error,
                                            sizeof error);
    fprintf(stderr, "Kivo Engine Vulkan: %s; transfer/readback %s\n", vulkan_probe_device_name(probe),
            passed ? "passed" : error);
    vulkan_probe_destroy(probe);
    return passed ? 0 : 1;
}

int vulkan_check_quiet(char *text, size_t size)
{
    if (!text || size == 0)
        return 0;
    char error[CHECK_TEXT];
    VulkanProbe *probe = vulkan_probe_create(nullptr, error, sizeof error);
    if (!probe) {
        snprintf(text, size, "%s", error[0] ? error : "no Vulkan device");
        return 0;
    }
    snprintf(text, size, "%s", vulkan_probe_device_name(probe));
    vulkan_probe_destroy(probe);
    return 1;
}
