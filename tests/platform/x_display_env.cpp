/* The test process holds one connection to the X server for its whole
 * run, as a desktop's window manager does. Xvfb, as xvfb-run starts it,
 * resets itself each time its last client leaves, and a connection made
 * while it resets is refused: SDL then falls back on its screenless
 * driver and the window does not open. Cases that close their window and
 * open the next at once (every SDL_Quit drops SDL's connection) met that
 * now and then when the binary ran as one process. Without a display
 * nothing is held. */
#include <dlfcn.h>

namespace {
struct HoldDisplay {
    void *display = nullptr;
    HoldDisplay()
    {
        void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
        if (!xlib)
            return;
        using OpenDisplay = void *(*)(const char *);
        OpenDisplay open_display = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
        if (open_display)
            display = open_display(nullptr);
    }
} hold_display;
} // namespace
