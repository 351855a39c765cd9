/* audio_custom.cpp: the registry through which the custom-music library
 * offers its frames and track titles to the program's music players.
 * Hooks are read and called only under the spin lock, so clearing them
 * means no call of the old hook is running or will start. */
#include "platform/platform_local.h"

static SDL_SpinLock custom_lock;
static AudioCustomMusicHooks custom_hooks;

void audio_set_custom_music_hooks(const AudioCustomMusicHooks *hooks)
{
    SDL_AtomicLock(&custom_lock);
    custom_hooks = hooks ? *hooks : AudioCustomMusicHooks{};
    SDL_AtomicUnlock(&custom_lock);
}

void audio_set_custom_music_hook(AudioCustomFrameHook hook, void *user)
{
    SDL_AtomicLock(&custom_lock);
    custom_hooks.frames = hook;
    custom_hooks.user = user;
    if (!hook)
        custom_hooks.title = NULL;
    SDL_AtomicUnlock(&custom_lock);
}

void audio_set_custom_music_title_hook(AudioCustomTitleHook hook)
{
    SDL_AtomicLock(&custom_lock);
    custom_hooks.title = hook;
    SDL_AtomicUnlock(&custom_lock);
}

void audio_clear_custom_music_hook(void *user)
{
    SDL_AtomicLock(&custom_lock);
    if (custom_hooks.user == user)
        custom_hooks = AudioCustomMusicHooks{};
    SDL_AtomicUnlock(&custom_lock);
}

int audio_pull_custom_music(int source_kind, int16_t *out, int frames, int a, int b)
{
    SDL_AtomicLock(&custom_lock);
    int produced = custom_hooks.frames ? custom_hooks.frames(custom_hooks.user, source_kind, out, frames, a, b) : 0;
    SDL_AtomicUnlock(&custom_lock);
    return produced;
}

int audio_custom_music_title(int source_kind, char *text, size_t size)
{
    SDL_AtomicLock(&custom_lock);
    int result = custom_hooks.title ? custom_hooks.title(custom_hooks.user, source_kind, text, size) : 0;
    SDL_AtomicUnlock(&custom_lock);
    return result;
}
