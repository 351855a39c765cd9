/*
 * vulkan_probe.h: a small stand-alone Vulkan 1.0 client that answers two
 * questions without a window: is there a device with a graphics queue,
 * and does a GPU transfer into host-visible memory read back right? The
 * setup wizard asks the first; "--vulkan-check" asks both.
 *
 * The probe loads the system's Vulkan loader library itself and fetches
 * every entry point it calls; it shares nothing with the renderer.
 * Error texts go into a caller buffer (256 bytes is enough for every one).
 * Main thread only.
 */
#ifndef KIVO_VULKAN_PROBE_H
#define KIVO_VULKAN_PROBE_H

#include <stddef.h>
#include <stdint.h>

typedef struct VulkanProbe VulkanProbe;

/* The word "--vulkan-check" fills and expects: "KIVO" read big-endian. */
enum { VULKAN_PROBE_CHECK_WORD = 0x4B49564F };

/* The host's loader library ("vulkan-1.dll", "libvulkan.so.1"). */
const char *vulkan_probe_default_loader(void);

/* Loads the loader (`loader_path`, or the host's default when null),
 * creates an instance and a device on the first graphics queue family of
 * the first device, in enumeration order. Null with the reason in
 * `error` on failure (null, too, when `error` is null or `size` 0). */
VulkanProbe *vulkan_probe_create(const char *loader_path, char *error, size_t size);
/* The chosen device's name; "" for a null probe. */
const char *vulkan_probe_device_name(const VulkanProbe *probe);
/* Fills a 4,096-byte host-visible buffer with `fill` on the GPU, waits at
 * most 5 s and compares the 1,024 words read back with `expected`; 1 when
 * all match, else 0 with the reason. */
int vulkan_probe_transfer_test(VulkanProbe *probe, uint32_t fill, uint32_t expected, char *error, size_t size);
/* Accepts null. */
void vulkan_probe_destroy(VulkanProbe *probe);

/* "--vulkan-check": -1 unless the command line is exactly the program and
 * "--vulkan-check"; else the check's exit code (0 passed, 1 failed) after
 * its one line on stderr. */
int vulkan_check_command(int argc, char **argv);
/* 1 with the device name in `text` when a device could be opened; else 0
 * with the reason ("no Vulkan device" when the probe gave none). */
int vulkan_check_quiet(char *text, size_t size);

#endif
