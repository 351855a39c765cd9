/*
 * launcher_volumes.cpp: the launcher's music and effects volumes with the
 * music mute, kept in the options, and the input of the small volume
 * overlay (the audio chip at the top left opens it; F8 and m work from
 * anywhere). Coordinates are the launcher's screen units.
 */
#include "audio/launcher/launcher.h"

#include "platform/app/config/app_hooks.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Reads two 0..128 volumes and a mute flag from the options, lets keyboard and mouse events change
// them in memory, and writes them back as decimal text. Events enter through one dispatcher, which
// returns 1 when it has used the event and 0 when the caller may still act on it. Volume changes
// pass through one clamping setter, and they and mute changes raise `dirty`. The event code
// doesn't write the options; that takes a separate save call. Load must come first, since it also
// sets the idle drag state.
enum {
    VOLUME_MAX = 128,
    DEFAULT_MUSIC = 78,
    DEFAULT_EFFECTS = 128,
    STEP_FINE = 1,
    STEP_COARSE = 8,
};

static const char kMusicKey[] = "audio.launcher_music_volume";
static const char kEffectsKey[] = "audio.launcher_effects_volume";
static const char kMutedKey[] = "audio.launcher_music_muted";

/* A stored whole number within min..max, else the default. */
static int32_t option_int(const char *key, int32_t fallback, int32_t min, int32_t max)
{
    const char *text = app_options_get(key, "");
    if (!text || !*text)
        return fallback;
    char *end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    long long value = strtoll(text, &end, 10);
    // Text without digits, or with anything after them such as "78x", counts as no number at all.
    if (end == text || *end || errno == ERANGE)
        return fallback;
    int32_t v = (int32_t)(uint32_t)value;
    return v < min || v > max ? fallback : v;
}

void launcher_volumes_load(LauncherVolumes *volumes)
{
    memset(volumes, 0, sizeof *volumes);
    volumes->music = option_int(kMusicKey, DEFAULT_MUSIC, 0, VOLUME_MAX);
    volumes->effects = option_int(kEffectsKey, DEFAULT_EFFECTS, 0, VOLUME_MAX);
    volumes->muted = option_int(kMutedKey, 0, 0, 1);
    // Zero is the music row, so the cleared struct would otherwise start in mid-drag and follow
    // the mouse.
    volumes->dragging = -1;
}

// Mute leaves the stored volume alone, so unmuting brings back the same level.
int32_t launcher_volumes_music_level(const LauncherVolumes *volumes)
{
    return volumes->muted ? 0 : volumes->music;
}

int launcher_volumes_save(LauncherVolumes *volumes)
{
    char music[16], effects[16], muted[16];
    snprintf(music, sizeof music, "%d", (int)volumes->music);
    snprintf(effects, sizeof effects, "%d", (int)volumes->effects);
    snprintf(muted, sizeof muted, "%d", (int)volumes->muted);
    // The chain stops at the first failure, perhaps with some keys already set; `dirty` then stays
    // as it was.
    if (!app_options_set(kMusicKey, music) || !app_options_set(kEffectsKey, effects) ||
        !app_options_set(kMutedKey, muted) || !app_options_save())
        return 0;
    volumes->dirty = 0;
    return 1;
}

static int inside(float x, float y, float left, float top, float right, float bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

static int32_t slider_value(float x)
{
    // The 112 units from x = 86 to 198 span 0..128: x = 142 gives 64.5, cut to 64. Rows accept
    // clicks from 80 to 204 and a drag can go further, hence the clamp.
    int32_t v = (int32_t)((x - 86.0f) * 128.0f / 112.0f + 0.5f);
    return v < 0 ? 0 : v > VOLUME_MAX ? VOLUME_MAX : v;
}

static int32_t *row_volume(LauncherVolumes *volumes, int row)
{
    return row == 1 ? &volumes->effects : &volumes->music;
}

static void set_row(LauncherVolumes *volumes, int row, int32_t value)
{
    value = value < 0 ? 0 : value > VOLUME_MAX ? VOLUME_MAX : value;
    int32_t *v = row_volume(volumes, row);
    if (*v != value) {
        *v = value;
        volumes->dirty = 1;
    }
}

static int key_down(LauncherVolumes *volumes, const SDL_KeyboardEvent *key)
{
    SDL_Keycode sym = key->keysym.sym;
    if (sym == SDLK_F8 || sym == SDLK_m) {
        // A held key is swallowed without acting, or its repeats would flip the state back and
        // forth.
        if (key->repeat)
            return 1;
        if (sym == SDLK_F8) {
            volumes->overlay_open = !volumes->overlay_open;
            volumes->dragging = -1;
        } else {
            volumes->muted = !volumes->muted;
            volumes->dirty = 1;
        }
        return 1;
    }
    if (!volumes->overlay_open)
        return 0;
    switch (sym) {
    case SDLK_ESCAPE:
        volumes->overlay_open = 0;
        volumes->dragging = -1;
        return 1;
    case SDLK_UP:
    case SDLK_DOWN:
        // With two rows, up and down both mean the other one.
        volumes->selected = !volumes->selected;
        return 1;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
        int32_t step = (key->keysym.mod & KMOD_SHIFT) ? STEP_FINE : STEP_COARSE;
        set_row(volumes, volumes->selected, *row_volume(volumes, volumes->selected) + (sym == SDLK_LEFT ? -step : step));
        return 1;
    }
    default:
        return 0;
    }
}

static int button_down(LauncherVolumes *volumes, float x, float y)
{
    if (inside(x, y, 16, 64, 80, 86)) {
        volumes->overlay_open = !volumes->overlay_open;
        return 1;
    }
    if (inside(x, y, 86, 64, 198, 86)) {
        volumes->muted = !volumes->muted;
        volumes->dirty = 1;
        return 1;
    }
    if (!volumes->overlay_open)
        return 0;
    for (int row = 0; row < 2; row++)
        if (inside(x, y, 80, 96.0f + 28.0f * row, 204, 118.0f + 28.0f * row)) {
            volumes->selected = row;
            volumes->dragging = row;
            set_row(volumes, row, slider_value(x));
            return 1;
        }
    // Clicks on the panel beside the sliders are used up, so they don't close it.
    if (inside(x, y, 16, 90, 244, 184))
        return 1;
    // A click elsewhere closes the overlay but returns 0, leaving the click for the caller.
    volumes->overlay_open = 0;
    volumes->dragging = -1;
    return 0;
}

int launcher_volumes_handle_event(LauncherVolumes *volumes, const SDL_Event *event, float x, float y)
{
    switch (event->type) {
    case SDL_WINDOWEVENT:
        // The button may be released while another window has the focus, so the drag ends here.
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            volumes->dragging = -1;
        return 0;
    case SDL_KEYDOWN:
        return key_down(volumes, &event->key);
    case SDL_MOUSEMOTION:
        if (volumes->dragging < 0)
            return 0;
        set_row(volumes, volumes->dragging, slider_value(x));
        return 1;
    case SDL_MOUSEBUTTONDOWN:
        return event->button.button == SDL_BUTTON_LEFT && button_down(volumes, x, y);
    case SDL_MOUSEBUTTONUP:
        if (event->button.button != SDL_BUTTON_LEFT || volumes->dragging < 0)
            return 0;
        volumes->dragging = -1;
        return 1;
    case SDL_MOUSEWHEEL: {
        if (!volumes->overlay_open || !inside(x, y, 16, 96, 244, 152))
            return 0;
        // A flipped wheel reports reversed signs; negating them makes positive mean up again.
        int32_t wheel = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
        int row = y >= 124 ? 1 : 0;
        // One event moves one coarse step however large its count; a purely sideways one changes
        // nothing but is still used.
        if (wheel)
            set_row(volumes, row, *row_volume(volumes, row) + (wheel > 0 ? STEP_COARSE : -STEP_COARSE));
        return 1;
    }
    default:
        return 0;
    }
}
