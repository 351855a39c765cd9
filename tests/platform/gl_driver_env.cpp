/* The GL driver modules stay loaded for the whole test run, so that leak
 * reports of the driver's own start-up allocations name their module
 * (and are suppressed) instead of pointing into unloaded code. That
 * includes the GL dispatch libraries and the GLX vendor module, which SDL
 * opens for each window and closes with it: what the drivers keep through
 * their tables must stay reachable. So is the EGL vendor module, which
 * comes and goes with the EGL dispatch library when something probes for
 * EGL: the table its start-up allocates was reported as a leak "from
 * <unknown module>" once the module was gone. The EGL dispatch library
 * itself is not held: held from the start, it makes LeakSanitizer's own
 * tracer crash at exit in some drawing tests.
 * The software driver's file (KIVO_GL_DRIVER_FILE) is found by the build.
 * The run also holds a connection to the X server (see hold_display). */
#include <dlfcn.h>
#include <stdlib.h>

namespace {
struct KeepDriversLoaded {
    KeepDriversLoaded()
    {
        const char *modules[] = {"libGL.so.1",         "libGLX.so.0",
                                 "libGLdispatch.so.0", "libGLX_mesa.so.0", "libgallium_dri.so", "swrast_dri.so",
                                 "libdbus-1.so.3",     "libEGL_mesa.so.0", KIVO_GL_DRIVER_FILE};
        for (const char *m : modules)
            dlopen(m, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
        hold_display();
    }
    /* An X server resets when its last client leaves and takes no new one
     * until it has: cases that close their window and open the next one
     * in the same process found no display now and then ("x11 not
     * available"). The run keeps one connection of its own open. */
    void hold_display()
    {
        void *x11 = getenv("DISPLAY") ? dlopen("libX11.so.6", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL) : nullptr;
        void *open = x11 ? dlsym(x11, "XOpenDisplay") : nullptr;
        if (open)
            display = ((void *(*)(const char *))open)(nullptr);
    }
    void *display = nullptr;
} keep_drivers_loaded;
} // namespace

/* SDL's session-bus connection keeps a buffer that D-Bus frees only at
 * process exit. */
extern "C" const char *__lsan_default_suppressions(void)
{
    return "leak:libdbus-1.so\n";
}
