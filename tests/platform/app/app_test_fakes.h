/*
 * app_test_fakes.h: stand-ins for the subsystems above the platform layer,
 * registered through its hook tables: a game state with one profile in
 * memory and an options store. Tests derive from AppHooksTest, which
 * removes both when the test ends.
 */
#ifndef KIVO_TEST_APP_FAKES_H
#define KIVO_TEST_APP_FAKES_H

#include "platform/app/config/app_config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

/* A profile's game options: numbers and number arrays by key. */
struct FakeOptions {
    /* pull_game fills this from ADHOC_INT members only; any other member that is no array is
       skipped. */
    std::map<std::string, double> numbers;
    std::map<std::string, std::vector<double>> arrays;
};

/* One profile on "disk" in `disk_folder`, and the live save state. */
struct FakeSaveState {
    /* save_startup finds the profile only when it is given exactly this text, so "a" and "a/" are
       two folders. */
    std::string disk_folder;
    /* Slot 0 stands for no profile: options then give their fallback, and pull_game and write_now
       return 0. */
    int disk_slot = 0;
    FakeOptions disk;

    bool open = false;
    std::string folder;
    int slot = 0;
    FakeOptions live;

    /* With this cleared, write_now still counts the attempt but returns 0 and leaves `disk` as it
       was. */
    bool write_ok = true;
    int startups = 0, resets = 0, pulls = 0, writes = 0;
    /* One entry per pull_game call in call order, including the calls that return 0. */
    std::vector<int> pull_flags;

    /* the state as start-up leaves it: open on the disk folder with its
     * profile loaded */
    void open_loaded()
    {
        /* Sets the fields without going through save_startup, so `startups` does not count this. */
        open = true;
        folder = disk_folder;
        slot = disk_slot;
        live = disk;
    }

    /* The hooks carry a pointer to this object, so it must stay alive at the same address while
       they can be called. The lambdas capture nothing, because they become plain function
       pointers, and find the object through `user`. */
    void install()
    {
        AppGameHooks hooks = {};
        hooks.user = this;
        hooks.is_open = [](void *u) { return ((FakeSaveState *)u)->open ? 1 : 0; };
        hooks.save_folder = [](void *u) -> const char * {
            FakeSaveState *s = (FakeSaveState *)u;
            /* The text belongs to `folder` and is good only until a start-up or reset changes it. */
            return s->open ? s->folder.c_str() : "";
        };
        hooks.save_startup = [](void *u, const char *f) {
            FakeSaveState *s = (FakeSaveState *)u;
            s->startups++;
            s->open = true;
            s->folder = f ? f : "";
            /* The slot has to be set before the options, which are loaded by it. With disk folder
               "a/" and disk slot 2, start-up on "a/" gives slot 2 and the disk's options, start-up
               on "b/" slot 0 and none. */
            s->slot = s->folder == s->disk_folder ? s->disk_slot : 0;
            s->live = s->slot ? s->disk : FakeOptions{};
        };
        hooks.current_slot = [](void *u) { return ((FakeSaveState *)u)->slot; };
        hooks.option_number = [](void *u, const char *key, double fallback) {
            FakeSaveState *s = (FakeSaveState *)u;
            auto it = s->live.numbers.find(key);
            return s->slot && it != s->live.numbers.end() ? it->second : fallback;
        };
        hooks.option_ints = [](void *u, const char *key, int32_t *out, int count) {
            FakeSaveState *s = (FakeSaveState *)u;
            auto it = s->live.arrays.find(key);
            /* All or nothing: three stored values asked for as four return 0 and leave `out`
               untouched. */
            if (!s->slot || it == s->live.arrays.end() || (int)it->second.size() != count)
                return 0;
            for (int i = 0; i < count; i++)
                out[i] = (int32_t)it->second[(size_t)i];
            return 1;
        };
        hooks.pull_game = [](void *u, AdhocContext *ctx, AdhocObject *game, int flags) {
            FakeSaveState *s = (FakeSaveState *)u;
            /* Counted before the checks, so that a refused pull shows as well. */
            s->pulls++;
            s->pull_flags.push_back(flags);
            AdhocValue v;
            if (!s->slot || !adhoc_get_member(ctx, game, "option", &v))
                return 0;
            AdhocObject *option = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
            /* An `option` member that is no object ends the loop at once, and the pull still
               returns 1. */
            for (int32_t i = 0; option && i < adhoc_count(option); i++) {
                AdhocValue item;
                adhoc_item_at(&item, option, i);
                std::string key = adhoc_member_name_at(option, i);
                if (AdhocObject *array = adhoc_as_object(&item, ADHOC_KIND_ARRAY)) {
                    std::vector<double> values;
                    for (int32_t k = 0; k < adhoc_array_length(array); k++) {
                        AdhocValue e;
                        adhoc_array_get(&e, array, k);
                        values.push_back(adhoc_to_double(&e));
                    }
                    /* The array is replaced as a whole, but keys the game does not have keep their
                       earlier live value, since the maps are never cleared here. */
                    s->live.arrays[key] = values;
                } else if (item.tag == ADHOC_INT) {
                    s->live.numbers[key] = adhoc_to_double(&item);
                }
            }
            return 1;
        };
        hooks.write_now = [](void *u) {
            FakeSaveState *s = (FakeSaveState *)u;
            s->writes++;
            if (!s->slot || !s->write_ok)
                return 0;
            /* The one place where a hook changes `disk`: whatever was pulled and not written is
               lost at the next start-up or reset. */
            s->disk = s->live;
            return 1;
        };
        hooks.reset = [](void *u) {
            FakeSaveState *s = (FakeSaveState *)u;
            /* The disk side and the counters survive a reset, so a later start-up on the disk
               folder finds the profile again. */
            s->resets++;
            s->open = false;
            s->folder.clear();
            s->slot = 0;
            s->live = FakeOptions{};
        };
        app_set_game_hooks(&hooks);
    }
};

/* options.ini in memory. Saving keeps the modified flag, so that a test
 * sees what its caller left there. */
struct FakeStore {
    std::map<std::string, std::string> values;
    int modified = 0;
    int saves = 0;

    void install()
    {
        AppFrontendHooks hooks = {};
        hooks.user = this;
        hooks.options_get = [](void *u, const char *key, const char *fallback) {
            FakeStore *s = (FakeStore *)u;
            auto it = s->values.find(key);
            /* A found value points into the map and holds until that key is set again; a missing
               key returns the caller's own fallback pointer, null included. */
            return it == s->values.end() ? fallback : it->second.c_str();
        };
        hooks.options_set = [](void *u, const char *key, const char *value) {
            FakeStore *s = (FakeStore *)u;
            s->values[key] = value;
            /* Set even when the new value equals the old one. */
            s->modified = 1;
            return 1;
        };
        hooks.options_save = [](void *u) {
            ((FakeStore *)u)->saves++;
            return 1;
        };
        hooks.options_modified = [](void *u) { return ((FakeStore *)u)->modified; };
        hooks.options_set_modified = [](void *u, int flag) { ((FakeStore *)u)->modified = flag; };
        app_set_frontend_hooks(&hooks);
    }
};

/* A derived class with its own TearDown has to call this one, or the hooks keep pointing at fakes
   that are gone. */
class AppHooksTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        app_set_game_hooks(nullptr);
        app_set_frontend_hooks(nullptr);
    }
};

#endif
