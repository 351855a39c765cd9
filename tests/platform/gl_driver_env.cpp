/* The GL driver modules stay loaded for the whole test run, so that leak
 * reports of the driver's own start-up allocations name their module
 * (and are suppressed) instead of pointing into unloaded code. That
 * includes the GL and EGL dispatch libraries and their vendor modules,
 * which SDL opens for each window and closes with it: what the drivers
 * keep through their tables must stay reachable.
 * The software driver's file (KIVO_GL_DRIVER_FILE) is found by the build. */
#include <dlfcn.h>

namespace {
struct KeepDriversLoaded {
    KeepDriversLoaded()
    {
        const char *modules[] = {"libGL.so.1",         "libGLX.so.0",      "libEGL.so.1",       "libEGL_mesa.so.0",
                                 "libGLdispatch.so.0", "libGLX_mesa.so.0", "libgallium_dri.so", "swrast_dri.so",
                                 "libdbus-1.so.3",     KIVO_GL_DRIVER_FILE};
        for (const char *m : modules)
            dlopen(m, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    }
} keep_drivers_loaded;
} // namespace

/* SDL's session-bus connection keeps a buffer that D-Bus frees only at
 * process exit. */
extern "C" const char *__lsan_default_suppressions(void)
{
    return "leak:libdbus-1.so\n";
}
