/* The GL driver modules stay loaded for the whole test run, so that leak
 * reports of the driver's own start-up allocations name their module
 * (and are suppressed) instead of pointing into unloaded code. Only the
 * native build runs under the leak checker. */
#ifndef _WIN32
#include <dlfcn.h>

namespace {
struct KeepDriversLoaded {
    KeepDriversLoaded()
    {
        const char *modules[] = {"libGLX_mesa.so.0", "libgallium_dri.so", "swrast_dri.so", "libdbus-1.so.3",
                                 "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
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
#endif
