/*
 * menu_audio_seams.cpp: one wrapper per member of the audio table that
 * menu music, movies and playlists call, each giving the nothing-answer
 * while the audio subsystem has not filled the member. Two members have
 * real defaults: the next sequence index and the shared random number.
 */
#include "menu/menu_local.h"

#include <string.h>

// Callers in the menus use these wrappers without testing whether the audio subsystem is there. A
// looks the table up again at each use, so a member filled in later takes effect from the next
// call, and the table's user pointer goes along as the first argument. Wrappers that act on an
// open player or movie also accept null for it, so the result of a failed open can be passed on
// unchecked. Where a caller would go on to use an output buffer or a position, the fallback gives
// silence or a usable value.
#define A (*menu_audio_hooks())

void menu_audio_player_request(MusicPlayer *player, const char *name, int32_t volume, uint64_t now_ns,
                               int32_t sequence, int32_t loop, int32_t generation, int output_allowed)
{
    if (player && A.music_player_request)
        A.music_player_request(A.user, player, name, volume, now_ns, sequence, loop, generation, output_allowed);
}

void menu_audio_player_set_context(MusicPlayer *player, int32_t context)
{
    if (player && A.music_player_set_context)
        A.music_player_set_context(A.user, player, context);
}

void menu_audio_player_set_paused(MusicPlayer *player, int paused)
{
    if (player && A.music_player_set_paused)
        A.music_player_set_paused(A.user, player, paused);
}

int menu_audio_player_is_active(MusicPlayer *player)
{
    // The && binds tighter than the ?:, so both the player and the member must be present for the
    // call; otherwise the player counts as inactive.
    return player && A.music_player_is_active ? A.music_player_is_active(A.user, player) : 0;
}

void menu_audio_player_stop(MusicPlayer *player)
{
    if (player && A.music_player_stop)
        A.music_player_stop(A.user, player);
}

int menu_audio_jukebox_is_host(MenuHost *host)
{
    return host && A.jukebox_is_host ? A.jukebox_is_host(A.user, host) : 0;
}

void menu_audio_jukebox_update(int output_allowed)
{
    if (A.jukebox_update)
        A.jukebox_update(A.user, output_allowed);
}

uint32_t menu_audio_seq_count(DiscVolume *disc, const char *name)
{
    // A count of 0 agrees with menu_audio_seq_open() giving null when its member is missing.
    return A.music_seq_count ? A.music_seq_count(A.user, disc, name) : 0;
}

SequencePlayer *menu_audio_seq_open(DiscVolume *disc, const char *name, uint32_t index)
{
    return A.music_seq_open ? A.music_seq_open(A.user, disc, name, index) : nullptr;
}

// Null is accepted, so cleanup code can pass a player that never opened.
void menu_audio_seq_destroy(SequencePlayer *player)
{
    if (player && A.music_seq_destroy)
        A.music_seq_destroy(A.user, player);
}

int menu_audio_seq_set_tempo(SequencePlayer *player, double tempo)
{
    return player && A.music_seq_set_tempo ? A.music_seq_set_tempo(A.user, player, tempo) : 0;
}

int menu_audio_seq_render(SequencePlayer *player, MenuSeqProgressFn progress, void *progress_user)
{
    return player && A.music_seq_render ? A.music_seq_render(A.user, player, progress, progress_user) : 0;
}

int menu_audio_seq_render_tempo(SequencePlayer *player, double tempo, MenuSeqProgressFn progress,
                                void *progress_user)
{
    return player && A.music_seq_render_tempo ? A.music_seq_render_tempo(A.user, player, tempo, progress, progress_user)
                                              : 0;
}

void menu_audio_seq_mix(int16_t *out, int32_t frames, SequencePlayer *player, int32_t rendered)
{
    // The player is not tested here, so a filled member receives it even when null. Without the
    // member the buffer is cleared, because the caller would otherwise play whatever it held.
    if (A.music_seq_mix)
        A.music_seq_mix(A.user, out, frames, player, rendered);
    else
        memset(out, 0, (size_t)frames * 2 * sizeof *out);
}

int32_t menu_audio_seq_mix_list(int16_t *out, int32_t frames, SequencePlayer *const *players,
                                const int32_t *rendered, int32_t count, int32_t current)
{
    if (A.music_seq_mix_list)
        return A.music_seq_mix_list(A.user, out, frames, players, rendered, count, current);
    memset(out, 0, (size_t)frames * 2 * sizeof *out);
    // Returning current unchanged keeps the caller at its place in the list while silence plays.
    return current;
}

void menu_audio_seq_rewind(SequencePlayer *player)
{
    if (player && A.music_seq_rewind)
        A.music_seq_rewind(A.user, player);
}

uint32_t menu_audio_seq_next_index(uint32_t index)
{
    // The default is the plain successor, 4 giving 5, with no upper bound; holding it within the
    // number of sequences is up to the caller.
    return A.music_seq_next_index ? A.music_seq_next_index(A.user, index) : index + 1;
}

// state must not be null for the default generator, which reads it and writes the new value back
// for the next call.
float menu_audio_random_float(uint32_t *state)
{
    if (A.music_random_float)
        return A.music_random_float(A.user, state);
    /* xorshift32 never leaves 0; a zero state starts from a fixed seed */
    uint32_t x = *state ? *state : 0x9E3779B9u;
    // A state of 1 becomes 8193 here, is unchanged by the right shift, and ends as 270369 after
    // the last step.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to just below 1 and never
    // rounds up to 1. For 270369 that is 1056 / 16777216, about 0.000063.
    return (float)(x >> 8) * (1.0f / 16777216.0f);
}

int menu_audio_play_music(MenuMusicSourceFn source, void *owner)
{
    // The answer without the member is -1, not 0, so a caller must not take any nonzero result for
    // success.
    return A.audio_play_music ? A.audio_play_music(A.user, source, owner) : -1;
}

void menu_audio_stop_music(void *owner)
{
    if (A.audio_stop_music)
        A.audio_stop_music(A.user, owner);
}

int menu_audio_music_fading(void)
{
    return A.audio_music_fading ? A.audio_music_fading(A.user) : 0;
}

void menu_audio_fade_music(float seconds)
{
    if (A.audio_fade_music)
        A.audio_fade_music(A.user, seconds);
}

int32_t menu_audio_pull_custom_music(int32_t channel, int16_t *out, int32_t frames, int32_t volume, int32_t flags)
{
    // Unlike the mix wrappers, this one leaves out untouched when the member is missing; 0 tells
    // the caller that nothing was written.
    return A.audio_pull_custom_music ? A.audio_pull_custom_music(A.user, channel, out, frames, volume, flags) : 0;
}

MoviePlayer *menu_audio_movie_open_copy(const uint8_t *bytes, uint64_t size, int32_t interlace, int32_t repeat,
                                        int32_t audio_track)
{
    return A.movie_open_copy ? A.movie_open_copy(A.user, bytes, size, interlace, repeat, audio_track) : nullptr;
}

void menu_audio_movie_close(MoviePlayer *movie)
{
    if (movie && A.movie_close)
        A.movie_close(A.user, movie);
}

void menu_audio_movie_set_music(MoviePlayer *movie, int on)
{
    if (movie && A.movie_set_music)
        A.movie_set_music(A.user, movie, on);
}

void menu_audio_movie_free_texture(MoviePlayer *movie)
{
    if (movie && A.movie_free_texture)
        A.movie_free_texture(A.user, movie);
}

int menu_audio_movie_draw(MoviePlayer *movie, float x, float y, float w, float h, float alpha)
{
    return movie && A.movie_draw ? A.movie_draw(A.user, movie, x, y, w, h, alpha) : 0;
}

int menu_audio_movie_has_frames(MoviePlayer *movie)
{
    // The member also covers a finished movie, so a nonzero answer alone does not promise a frame
    // to draw.
    return movie && A.movie_has_frames_or_finished ? A.movie_has_frames_or_finished(A.user, movie) : 0;
}

// out_frames is set to null before the member is looked at, so the caller does not see an old
// pointer when the answer is 0.
int menu_audio_movie_decode_pictures(const PictureArchive *set, uint8_t ***out_frames)
{
    *out_frames = nullptr;
    return A.movie_decode_pictures ? A.movie_decode_pictures(A.user, set, out_frames) : 0;
}

int32_t menu_audio_build_library(DiscVolume *disc, int32_t *out_numbers, int32_t maximum)
{
    return A.music_build_library ? A.music_build_library(A.user, disc, out_numbers, maximum) : 0;
}

int menu_audio_build_race_playlist(uint8_t *buffer, DiscVolume *disc, size_t size)
{
    // Without the member the buffer is not written, so its contents mean nothing after a 0.
    return A.music_build_race_playlist ? A.music_build_race_playlist(A.user, buffer, disc, size) : 0;
}

int menu_audio_build_slide_playlist(uint8_t *buffer, DiscVolume *disc, size_t size)
{
    return A.music_build_slide_playlist ? A.music_build_slide_playlist(A.user, buffer, disc, size) : 0;
}

int32_t menu_audio_count_tracks(DiscVolume *disc, const char *playlist)
{
    return A.music_count_tracks ? A.music_count_tracks(A.user, disc, playlist) : 0;
}

int menu_audio_get_track_info(DiscVolume *disc, int32_t track, char texts[3][128])
{
    // texts holds three strings of 128 bytes, and they keep their old contents when the member is
    // missing.
    return A.music_get_track_info ? A.music_get_track_info(A.user, disc, track, texts) : 0;
}
