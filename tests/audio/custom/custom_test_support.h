/* What the custom music tests share: an options store of their own
 * behind the front end's hooks, whose saves can be made to fail. */
#ifndef KIVO_TESTS_AUDIO_CUSTOM_TEST_SUPPORT_H
#define KIVO_TESTS_AUDIO_CUSTOM_TEST_SUPPORT_H

#include "audio/custom/custom_testing.h"

#include "platform/app/app.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

/* Routes the front end's option calls into a map for as long as one FakeOptions lives, and closes
   libraries held by smart pointers. The hooks carry `this`, so the object must stay where it was
   made and should outlive the libraries that save through it. */
struct FakeOptions {
    std::map<std::string, std::string> values;
    int save_fails = 0;
    int saves = 0;

    FakeOptions()
    {
        AppFrontendHooks hooks = {};
        hooks.user = this;
        hooks.options_get = [](void *user, const char *key, const char *fallback) {
            auto *o = (FakeOptions *)user;
            auto it = o->values.find(key);
            /* A found value is returned as a pointer into the map, good only until that key is
               next changed. */
            return it == o->values.end() ? fallback : it->second.c_str();
        };
        hooks.options_set = [](void *user, const char *key, const char *value) {
            ((FakeOptions *)user)->values[key] = value;
            return 1;
        };
        hooks.options_save = [](void *user) {
            auto *o = (FakeOptions *)user;
            o->saves++;
            return o->save_fails ? 0 : 1;
        };
        app_set_frontend_hooks(&hooks);
    }
    ~FakeOptions() { app_set_frontend_hooks(nullptr); }
};

struct LibraryCloser {
    void operator()(MusicLibrary *l) const { music_library_close(l); }
};

#endif
