/* The Vulkan driver stays loaded for the whole test run, so that leak
 * reports of its own start-up allocations name their module (and are
 * suppressed) instead of pointing into unloaded code. */
#include <dlfcn.h>

namespace {
struct KeepDriverLoaded {
    KeepDriverLoaded() { dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL); }
} keep_driver_loaded;
} // namespace
