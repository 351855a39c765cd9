/*
 * fuzz_launcher_mods_ini.cpp: mods.ini from hostile bytes over a fixed
 * mod list. Only listed names are switched on, and only by a line that
 * is exactly the name: a name that appears nowhere in the text stays off.
 */
#include "frontend/launcher/launcher_testing.h"

#include <stdio.h>
#include <string.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const names[] = {"alpha", "Alpha", "beta", "a b", "pack.zip", "x"};
    static std::unique_ptr<FrontdoorState> state(new FrontdoorState{});
    FrontdoorState *s = state.get();
    s->mod_count = 0;
    for (const char *name : names) {
        FrontdoorMod *m = &s->mods[s->mod_count++];
        snprintf(m->name, sizeof m->name, "%s", name);
        m->on = 0;
    }
    frontdoor_apply_mods_ini(s, (const char *)data, size);
    for (int i = 0; i < s->mod_count; i++)
        if (s->mods[i].on && !memmem(data, size, s->mods[i].name, strlen(s->mods[i].name)))
            __builtin_trap();
    size_t length = 0;
    char *text = frontdoor_mods_ini_text(s, &length);
    if (!text || length != strlen(text))
        __builtin_trap();
    free(text);
    return 0;
}
