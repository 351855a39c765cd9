/* The launcher's volumes in the options and the volume overlay's input. */
#include "audio/launcher/launcher.h"

#include "platform/app/config/app_hooks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

/* An options store of our own behind the front end's table. */
struct Store {
    // What the hooks read and write; a test fills it beforehand or looks into it after a save.
    std::map<std::string, std::string> values;
    int saves = 0;
    // Makes the save hook report failure, to test what is kept when the options can't be written.
    bool refuse_save = false;
    // The hooks get this object's address as `user`, so a Store must stay where it was made and
    // only one can be in force at a time.
    Store()
    {
        AppFrontendHooks h = {};
        h.user = this;
        h.options_get = [](void *user, const char *key, const char *fallback) -> const char * {
            Store *s = (Store *)user;
            auto it = s->values.find(key);
            // The pointer leads into the map's own string and holds only until that key is set
            // again.
            return it == s->values.end() ? fallback : it->second.c_str();
        };
        h.options_set = [](void *user, const char *key, const char *value) {
            ((Store *)user)->values[key] = value;
            return 1;
        };
        h.options_save = [](void *user) {
            Store *s = (Store *)user;
            // Counted before the answer is chosen, so a refused save counts as well.
            s->saves++;
            return s->refuse_save ? 0 : 1;
        };
        app_set_frontend_hooks(&h);
    }
    // Takes the hooks away, so that the next case or test starts without a store and no call
    // reaches a dead object.
    ~Store() { app_set_frontend_hooks(nullptr); }
};

// A `repeat` other than 0 stands for a key held down, which must not toggle F8 or m again.
SDL_Event key(SDL_Keycode sym, int repeat = 0, Uint16 mod = 0)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = (Uint8)repeat;
    return e;
}

// The event's own x and y stay 0: the tests hand the pointer's place to the handler as separate
// arguments.
SDL_Event button(Uint32 type, Uint8 which = SDL_BUTTON_LEFT)
{
    SDL_Event e = {};
    e.type = type;
    e.button.button = which;
    return e;
}

SDL_Event motion()
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    return e;
}

// Positive `y` turns the volume under the pointer up, negative turns it down.
SDL_Event wheel(int y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}

SDL_Event focus_lost()
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

} // namespace

TEST(LauncherVolumes, LoadedFromTheOptionsWithTheirRangesAndDefaults)
{
    LauncherVolumes v;
    launcher_volumes_load(&v);
    EXPECT_EQ(v.music, 78) << "no options store: the defaults";
    EXPECT_EQ(v.effects, 128);
    EXPECT_EQ(v.muted, 0);
    EXPECT_EQ(v.dragging, -1);
    EXPECT_FALSE(launcher_volumes_save(&v)) << "and saving fails";

    // Each option is judged by itself. A volume outside 0 to 128, or with anything after its
    // digits, falls back to its default, 78 or 128, and isn't clamped: "129" gives 78. A leading
    // space and plus sign are accepted, so " +7" is 7. For muted, "2" and "yes" count as 0.
    const struct {
        const char *music, *effects, *muted;
        int32_t want_music, want_effects, want_muted;
    } cases[] = {
        {"100", "0", "1", 100, 0, 1},
        {" +7", "128", "0", 7, 128, 0},
        {"129", "-1", "2", 78, 128, 0},
        {"12abc", "", "yes", 78, 128, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.music);
        Store store;
        store.values = {{"audio.launcher_music_volume", c.music},
                        {"audio.launcher_effects_volume", c.effects},
                        {"audio.launcher_music_muted", c.muted}};
        launcher_volumes_load(&v);
        EXPECT_EQ(v.music, c.want_music);
        EXPECT_EQ(v.effects, c.want_effects);
        EXPECT_EQ(v.muted, c.want_muted);
        // Muting brings the level to 0 but leaves `music` as it was, so the volume is still there
        // afterwards.
        EXPECT_EQ(launcher_volumes_music_level(&v), c.want_muted ? 0 : c.want_music);
    }

    // An empty store, so loading puts the defaults back over what the last case left in `v`.
    Store store;
    launcher_volumes_load(&v);
    v.music = 64;
    v.muted = 1;
    v.dirty = 1;
    ASSERT_TRUE(launcher_volumes_save(&v));
    EXPECT_EQ(v.dirty, 0);
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.values["audio.launcher_music_volume"], "64");
    // Not changed above, yet written: a save stores all three options.
    EXPECT_EQ(store.values["audio.launcher_effects_volume"], "128");
    EXPECT_EQ(store.values["audio.launcher_music_muted"], "1");
    store.refuse_save = true;
    v.dirty = 1;
    // The flag is cleared only when the save hook reports success.
    EXPECT_FALSE(launcher_volumes_save(&v));
    EXPECT_EQ(v.dirty, 1) << "kept for the next try";
}

TEST(LauncherVolumes, TheOverlayTakesKeysPointerAndWheel)
{
    LauncherVolumes v;
    launcher_volumes_load(&v);
    // One session, played in order on the same `v`: each row expects the state left by the rows
    // before it, so a row added or moved changes what the later ones must expect.
    const struct {
        const char *what;
        SDL_Event event;
        // The slider runs from x 86 to 198, 112 wide for 128 steps: a press at 142 is half way and
        // gives 64.
        float x, y;
        // 1 when the overlay keeps the event for itself. It can be 0 though the state changes:
        // losing the focus ends a drag, and a press outside closes the overlay, yet both are
        // passed on.
        int consumed;
        // `selected` and `dragging` name a row, 0 for the music and 1 for the effects, with -1 for
        // no drag. A press on a row selects it; the wheel changes the row under the pointer and
        // leaves the selection alone.
        int32_t open, muted, selected, dragging, music, effects;
    } steps[] = {
        {"a key while closed", key(SDLK_LEFT), 0, 0, 0, 0, 0, 0, -1, 78, 128},
        {"F8 opens", key(SDLK_F8), 0, 0, 1, 1, 0, 0, -1, 78, 128},
        {"a held F8 changes nothing", key(SDLK_F8, 1), 0, 0, 1, 1, 0, 0, -1, 78, 128},
        {"Left takes 8", key(SDLK_LEFT), 0, 0, 1, 1, 0, 0, -1, 70, 128},
        {"Shift+Right gives 1", key(SDLK_RIGHT, 0, KMOD_LSHIFT), 0, 0, 1, 1, 0, 0, -1, 71, 128},
        {"Down selects the effects", key(SDLK_DOWN), 0, 0, 1, 1, 0, 1, -1, 71, 128},
        {"Right stops at 128", key(SDLK_RIGHT), 0, 0, 1, 1, 0, 1, -1, 71, 128},
        {"another key is not the overlay's", key(SDLK_a), 0, 0, 0, 1, 0, 1, -1, 71, 128},
        {"m mutes", key(SDLK_m), 0, 0, 1, 1, 1, 1, -1, 71, 128},
        {"a held m changes nothing", key(SDLK_m, 1), 0, 0, 1, 1, 1, 1, -1, 71, 128},
        {"the chip's volume part unmutes", button(SDL_MOUSEBUTTONDOWN), 150, 70, 1, 1, 0, 1, -1, 71, 128},
        {"a press on the music row at x 86 gives 0", button(SDL_MOUSEBUTTONDOWN), 86, 100, 1, 1, 0, 0, 0, 0, 128},
        {"dragging to x 198 gives 128", motion(), 198, 300, 1, 1, 0, 0, 0, 128, 128},
        {"dragging past the slider stays at 128", motion(), 400, 300, 1, 1, 0, 0, 0, 128, 128},
        {"release", button(SDL_MOUSEBUTTONUP), 400, 300, 1, 1, 0, 0, -1, 128, 128},
        {"motion without a drag", motion(), 100, 100, 0, 1, 0, 0, -1, 128, 128},
        {"a press on the effects row", button(SDL_MOUSEBUTTONDOWN), 142, 130, 1, 1, 0, 1, 1, 128, 64},
        {"focus lost stops dragging", focus_lost(), 0, 0, 0, 1, 0, 1, -1, 128, 64},
        {"the wheel over the music row", wheel(1), 100, 110, 1, 1, 0, 1, -1, 128, 64},
        {"the wheel down over the effects row", wheel(-1), 100, 124, 1, 1, 0, 1, -1, 128, 56},
        {"the wheel outside", wheel(1), 100, 170, 0, 1, 0, 1, -1, 128, 56},
        {"a right press is not the overlay's", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), 100, 100, 0, 1, 0, 1,
         -1, 128, 56},
        {"a press in the panel", button(SDL_MOUSEBUTTONDOWN), 230, 170, 1, 1, 0, 1, -1, 128, 56},
        {"a press outside closes", button(SDL_MOUSEBUTTONDOWN), 400, 400, 0, 0, 0, 1, -1, 128, 56},
        {"the chip opens", button(SDL_MOUSEBUTTONDOWN), 20, 70, 1, 1, 0, 1, -1, 128, 56},
        {"Escape closes", key(SDLK_ESCAPE), 0, 0, 1, 0, 0, 1, -1, 128, 56},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(launcher_volumes_handle_event(&v, &s.event, s.x, s.y), s.consumed);
        EXPECT_EQ(v.overlay_open, s.open);
        EXPECT_EQ(v.muted, s.muted);
        EXPECT_EQ(v.selected, s.selected);
        EXPECT_EQ(v.dragging, s.dragging);
        EXPECT_EQ(v.music, s.music);
        EXPECT_EQ(v.effects, s.effects);
    }
    // The changes above have marked the volumes as unsaved, and the handler leaves the saving to
    // its caller.
    EXPECT_EQ(v.dirty, 1);
}
