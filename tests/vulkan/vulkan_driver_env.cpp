/* The Vulkan loader, lavapipe and the validation layer stay loaded for
 * the whole test run: the loader unloads a driver with its instance, and
 * what the driver keeps for the process (LLVM's tables) would then be
 * reported as leaked from an unknown module instead of staying reachable.
 * The OpenGL driver that draws the reference pictures stays loaded for the
 * same reason (as in the GL tests' set-up). */
#include <dlfcn.h>

namespace {
struct KeepVulkanLoaded {
    KeepVulkanLoaded()
    {
        const char *modules[] = {"libvulkan.so.1", "libvulkan_lvp.so", "libVkLayer_khronos_validation.so",
#ifdef KIVO_GL_DRIVER_FILE
                                 "libGL.so.1", "libGLX.so.0", "libGLdispatch.so.0", "libGLX_mesa.so.0",
                                 "libgallium_dri.so", "swrast_dri.so", "libdbus-1.so.3", KIVO_GL_DRIVER_FILE
#endif
        };
        for (const char *m : modules)
            dlopen(m, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    }
} keep_vulkan_loaded;
} // namespace

/* SDL's session-bus connection keeps a buffer that D-Bus frees only at
 * process exit. Lavapipe keeps the compiled variants of some pipelines
 * past their destruction (seen after a pass that samples a depth image);
 * the validation layer, on in every device case, reports any object the
 * back end itself leaves behind. */
extern "C" const char *__lsan_default_suppressions(void)
{
    return "leak:libdbus-1.so\nleak:libvulkan_lvp.so\n";
}
