/*
 * audio_register.cpp: the audio subsystem's members of the menu host's
 * audio table (the sequenced music and the platform's music output),
 * with the adapters from the table's shapes to the players'.
 */
#include "audio/audio.h"

#include "audio/sound/sound.h"
#include "menu/menu.h"
#include "platform/audio.h"

#include <type_traits>

/* The menu's music source and progress shapes are the players' own. */
static_assert(std::is_same_v<MenuMusicSourceFn, AudioMusicCallback>);
static_assert(std::is_same_v<MenuSeqProgressFn, MusicSeqProgress>);

static void sequenced_music(MenuAudioHooks *hooks)
{
    hooks->music_seq_count = [](void *, DiscVolume *disc, const char *name) { return music_seq_count(disc, name); };
    hooks->music_seq_open = [](void *, DiscVolume *disc, const char *name, uint32_t index) {
        return music_seq_open(disc, name, index);
    };
    hooks->music_seq_destroy = [](void *, SequencePlayer *player) { music_seq_destroy(player); };
    hooks->music_seq_set_tempo = [](void *, SequencePlayer *player, double tempo) {
        return music_seq_set_tempo(player, tempo);
    };
    hooks->music_seq_render = [](void *, SequencePlayer *player, MenuSeqProgressFn progress, void *user) {
        return music_seq_render(player, progress, user);
    };
    hooks->music_seq_render_tempo = [](void *, SequencePlayer *player, double tempo, MenuSeqProgressFn progress,
                                       void *user) { return music_seq_render_tempo(player, tempo, progress, user); };
    hooks->music_seq_mix = [](void *, int16_t *out, int32_t frames, SequencePlayer *player, int32_t rendered) {
        music_seq_mix(out, frames, player, rendered);
    };
    hooks->music_seq_mix_list = [](void *, int16_t *out, int32_t frames, SequencePlayer *const *players,
                                   const int32_t *rendered, int32_t count, int32_t current) {
        return music_seq_mix_list(out, frames, players, rendered, count, current);
    };
    hooks->music_seq_rewind = [](void *, SequencePlayer *player) { music_seq_rewind(player); };
    hooks->music_seq_next_index = [](void *, uint32_t index) { return music_seq_next_index(index); };
}

static void music_output(MenuAudioHooks *hooks)
{
    hooks->audio_play_music = [](void *, MenuMusicSourceFn source, void *owner) {
        return audio_play_music(source, owner);
    };
    hooks->audio_stop_music = [](void *, void *owner) { audio_stop_music(owner); };
    hooks->audio_music_fading = [](void *) { return audio_music_fading(); };
    hooks->audio_fade_music = [](void *, float seconds) { audio_fade_music(seconds); };
    hooks->audio_pull_custom_music = [](void *, int32_t channel, int16_t *out, int32_t frames, int32_t volume,
                                        int32_t paused) {
        return (int32_t)audio_pull_custom_music(channel, out, frames, volume, paused);
    };
}

void audio_register_hooks(void)
{
    MenuAudioHooks hooks = {};
    sequenced_music(&hooks);
    music_output(&hooks);
    menu_set_audio_hooks(&hooks);
}
