/*
 * audio_register.cpp: the audio subsystem's members of the menu host's
 * audio table (the sequenced music, the platform's music output, the
 * disc's music lists and tracks, the PCM stream player, the jukebox, the
 * menus' sound effects and the movies), with the adapters from the
 * table's shapes to the players'.
 */
#include "audio/audio.h"

#include "audio/audio_local.h"
#include "audio/jukebox/jukebox.h"
#include "audio/movie/movie.h"
#include "audio/race/race_sound.h"
#include "audio/music/music.h"
#include "audio/sound/sound.h"
#include "menu/menu.h"
#include "race/race.h"
#include "platform/audio.h"

#include <string.h>

#include <type_traits>

/* The menu's music source and progress shapes are the players' own. */
static_assert(std::is_same_v<MenuMusicSourceFn, AudioMusicCallback>);
// The sequence players receive progress pointers through the adapters below without a cast. If
// either type changes, the build stops here rather than at a distant call.
static_assert(std::is_same_v<MenuSeqProgressFn, MusicSeqProgress>);
/* The menu's track texts and playlist records are the music code's. */
static_assert(BGM_TRACK_INFO_TEXT == 128);
// playlist_record() copies a whole BgmPlaylistState into a caller's buffer of
// BGM_PLAYLIST_RECORD_SIZE bytes. Equal sizes mean that copy neither overruns the buffer nor
// leaves a tail unwritten, so a field added to the state must come with a new record size.
static_assert(sizeof(BgmPlaylistState) == BGM_PLAYLIST_RECORD_SIZE);

// Fills only its own members of the table that audio_register_hooks() owns; the menu sees none of
// them until that function hands the table over. The same holds for the other builders that take a
// MenuAudioHooks.
static void sequenced_music(MenuAudioHooks *hooks)
{
    // The unnamed first parameter is the table's context pointer, which no adapter in this file
    // uses. The lambdas capture nothing, so they hold no state and stay valid after the builder
    // returns.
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
    // Here the tempo travels with the render call, while music_seq_render above takes none and
    // music_seq_set_tempo passes one to the player separately.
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
    // Source and owner go through unchanged, which the first type assertion at the top makes
    // possible. Stopping takes an owner pointer too, not the source function.
    hooks->audio_play_music = [](void *, MenuMusicSourceFn source, void *owner) {
        return audio_play_music(source, owner);
    };
    hooks->audio_stop_music = [](void *, void *owner) { audio_stop_music(owner); };
    hooks->audio_music_fading = [](void *) { return audio_music_fading(); };
    hooks->audio_fade_music = [](void *, float seconds) { audio_fade_music(seconds); };
    hooks->audio_pull_custom_music = [](void *, int32_t channel, int16_t *out, int32_t frames, int32_t volume,
                                        int32_t paused) {
        // The cast fixes the lambda's return type at int32_t, whatever integer type the platform
        // function returns.
        return (int32_t)audio_pull_custom_music(channel, out, frames, volume, paused);
    };
}

/* The jukebox and the playlists hand the builders a record buffer of the
 * saved size; they build with seed 0, as the game's jukebox does. */
static int playlist_record(uint8_t *buffer, DiscVolume *disc, size_t size, int slideshow)
{
    // The size must match exactly: a buffer one byte longer is refused as well as a shorter one. A
    // refusal returns 0 before anything is built and leaves the buffer untouched.
    if (!buffer || size != BGM_PLAYLIST_RECORD_SIZE)
        return 0;
    // The list is built in a properly typed and aligned local, because the caller's buffer is
    // plain bytes with no promised alignment. memcpy then moves it across without treating those
    // bytes as a BgmPlaylistState.
    BgmPlaylistState state;
    int built = slideshow ? music_build_slide_playlist(&state, disc, 0) : music_build_race_playlist(&state, disc, 0);
    // The copy does not depend on the builder's result, so only the refusal above guarantees that
    // the caller's old record survives.
    memcpy(buffer, &state, sizeof state);
    return built;
}

static void disc_music(MenuAudioHooks *hooks)
{
    hooks->music_random_float = [](void *, uint32_t *state) { return music_random_float(state); };
    hooks->music_build_library = [](void *, DiscVolume *disc, int32_t *out, int32_t maximum) {
        return music_build_library(disc, out, maximum);
    };
    // This and the slide entry below share playlist_record(); the last argument alone picks the
    // builder, 0 for the race list and 1 for the slide list.
    hooks->music_build_race_playlist = [](void *, uint8_t *buffer, DiscVolume *disc, size_t size) {
        return playlist_record(buffer, disc, size, 0);
    };
    hooks->music_build_slide_playlist = [](void *, uint8_t *buffer, DiscVolume *disc, size_t size) {
        return playlist_record(buffer, disc, size, 1);
    };
    hooks->music_count_tracks = [](void *, DiscVolume *disc, const char *playlist) {
        return music_count_tracks(disc, playlist);
    };
    // The row length 128 is part of the parameter's type, and the BGM_TRACK_INFO_TEXT assertion
    // above ties it to the music code. The caller supplies all three rows, 384 bytes together.
    hooks->music_get_track_info = [](void *, DiscVolume *disc, int32_t track, char texts[3][128]) {
        return music_get_track_info(disc, track, texts);
    };
}

// These entries work on a player the caller already has. Creating and destroying it belongs to the
// start-up's table in audio_app_hooks.cpp, so the menu table offers neither.
static void stream_player(MenuAudioHooks *hooks)
{
    hooks->music_player_request = [](void *, MusicPlayer *player, const char *name, int32_t volume, uint64_t now_ns,
                                     int32_t sequence, int32_t loop, int32_t generation, int output_allowed) {
        music_player_request(player, name, volume, now_ns, sequence, loop, generation, output_allowed);
    };
    hooks->music_player_set_context = [](void *, MusicPlayer *player, int32_t context) {
        music_player_set_context(player, context);
    };
    hooks->music_player_set_paused = [](void *, MusicPlayer *player, int paused) {
        music_player_set_paused(player, paused);
    };
    hooks->music_player_is_active = [](void *, MusicPlayer *player) { return music_player_is_active(player); };
    hooks->music_player_stop = [](void *, MusicPlayer *player) { music_player_stop(player); };
}

static void jukebox(MenuAudioHooks *hooks)
{
    hooks->jukebox_attach = [](void *, MenuHost *host) { jukebox_attach(host); };
    hooks->jukebox_detach = [](void *, MenuHost *host) {
        // Only the host the jukebox is attached to may detach it. If host A is attached and host B
        // asks, nothing happens and A keeps the jukebox. The start-up's table detaches without
        // this test, since it passes no host.
        if (jukebox_is_host(host))
            jukebox_detach();
    };
    hooks->jukebox_is_host = [](void *, MenuHost *host) { return jukebox_is_host(host); };
    hooks->jukebox_update = [](void *, int output_allowed) { jukebox_update(output_allowed); };
}

static void menu_sounds(MenuAudioHooks *hooks)
{
    hooks->sound_create = [](void *, DiscVolume *disc) { return sound_menu_create(disc); };
    hooks->sound_destroy = [](void *, MenuSound *sound) { sound_menu_destroy(sound); };
    hooks->sound_set_volume = [](void *, MenuSound *sound, float volume) { sound_menu_set_volume(sound, volume); };
    // The platform's PCM output is passed in with each call, so this adapter is where menu effects
    // are joined to audio_play_pcm.
    hooks->sound_play = [](void *, MenuSound *sound, const char *effect) {
        return sound_menu_play(sound, effect, audio_play_pcm);
    };
    hooks->sound_load_shutter = [](void *, MenuSound *sound, const char *type) {
        return sound_menu_load_shutter(sound, type);
    };
}

static void movies(MenuAudioHooks *hooks)
{
    hooks->movie_open_copy = [](void *, const uint8_t *bytes, uint64_t size, int32_t interlace, int32_t repeat,
                                int32_t audio_track) {
        return movie_open_copy(bytes, size, interlace, repeat, audio_track);
    };
    hooks->movie_close = [](void *, MoviePlayer *movie) { movie_close(movie); };
    hooks->movie_set_music = [](void *, MoviePlayer *movie, int on) { movie_set_music(movie, on); };
    hooks->movie_free_texture = [](void *, MoviePlayer *movie) { movie_free_texture(movie); };
    hooks->movie_draw = [](void *, MoviePlayer *movie, float x, float y, float w, float h, float alpha) {
        return movie_draw(movie, x, y, w, h, alpha);
    };
    // Two questions are folded into one answer of exactly 1 or 0. A movie that has finished gives
    // 1 even with no frames to show, so a caller waiting on this entry is released at the end too;
    // only an unfinished movie without frames gives 0.
    hooks->movie_has_frames_or_finished = [](void *, MoviePlayer *movie) {
        return movie_has_frames(movie) || movie_is_finished(movie) ? 1 : 0;
    };
    // The result is read back from the pointer just stored: out receives null when decoding yields
    // nothing, and the return value is then 0. The out pointer itself must not be null.
    hooks->movie_decode_pictures = [](void *, const PictureArchive *set, uint8_t ***out) {
        *out = movie_decode_pictures(set);
        return *out ? 1 : 0;
    };
}

/* The race sound of race/: its output is the platform's music source. */
static void race_sound(void)
{
    // The empty braces null every member first, so an entry not assigned below reaches race/ as
    // null rather than as a stray pointer.
    RaceSoundHooks hooks = {};
    hooks.sound_race_create = [](void *, const char *disc_path, RaceSession *session, const void *course,
                                 int replaying) {
        RaceSound *sound = sound_race_create(disc_path, session, course, replaying);
        // The output is set before the sound is returned, so the race receives it already joined
        // to the platform's play and stop functions.
        sound_race_set_output(sound, audio_play_music, audio_stop_music);
        return sound;
    };
    hooks.sound_race_destroy = [](void *, RaceSound *sound) { sound_race_destroy(sound); };
    hooks.sound_race_tick = [](void *, RaceSound *sound, double dt) { sound_race_tick(sound, dt); };
    hooks.sound_race_update = [](void *, RaceSound *sound, RaceSession *session) { sound_race_update(sound, session); };
    hooks.sound_race_attach_listener = [](void *, RaceSound *sound, RaceSession *session, const float eye[3],
                                          const float basis[9], int32_t kind, int32_t music, int32_t effect) {
        sound_race_attach_listener(sound, session, eye, basis, kind, music, effect);
    };
    // Two views go through here, each with its eye, basis and kind. Both kinds come after both
    // views, and the last four arguments are all int32_t, so swapping two of them would still
    // compile.
    hooks.sound_race_attach_listener_ref = [](void *, RaceSound *sound, RaceSession *session, const float eye[3],
                                              const float basis[9], const float eye2[3], const float basis2[9],
                                              int32_t kind, int32_t kind2, int32_t music, int32_t effect) {
        sound_race_attach_listener_ref(sound, session, eye, basis, eye2, basis2, kind, kind2, music, effect);
    };
    hooks.sound_race_set_paused = [](void *, RaceSound *sound, int paused) { sound_race_set_paused(sound, paused); };
    hooks.sound_race_play_events = [](void *, RaceSound *sound, const RaceSoundEvents *events) {
        sound_race_play_events(sound, events);
    };
    hooks.sound_race_play_countdown = [](void *, RaceSound *sound) { sound_race_play_countdown(sound); };
    hooks.sound_race_play_menu_se = [](void *, RaceSound *sound, const char *name, int32_t volume) {
        sound_race_play_menu_se(sound, name, volume);
    };
    // The caller provides three rows of four floats, which the player gets as a pointer to write
    // through; the return value is passed on as it comes.
    hooks.sound_race_get_car_fx = [](void *, RaceSound *sound, int32_t car, float out[3][4]) {
        return sound_race_get_car_fx(sound, car, out);
    };
    hooks.sound_race_set_car_audible = [](void *, RaceSound *sound, int32_t car, int on) {
        sound_race_set_car_audible(sound, car, on);
    };
    hooks.sound_race_note_camera_cut = [](void *, RaceSound *sound) { sound_race_note_camera_cut(sound); };
    hooks.sound_race_set_music_silent = [](void *, RaceSound *sound, int on) { sound_race_set_music_silent(sound, on); };
    hooks.sound_race_music_marker_wait = [](void *, RaceSound *sound, int *passed) {
        return sound_race_music_marker_wait(sound, passed);
    };
    hooks.sound_race_get_music_title = [](void *, RaceSound *sound, char *title, size_t size, char *second,
                                          size_t second_size) {
        return sound_race_get_music_title(sound, title, size, second, second_size);
    };
    // Unlike its neighbours this entry involves no RaceSound. Timer and level come in by pointer,
    // so their storage belongs to the caller and lasts between calls.
    hooks.music_race_end_cue = [](void *, float *timer, float *level, int32_t left, int32_t mode, int32_t flag,
                                  int32_t zero) { music_race_end_cue(timer, level, left, mode, flag, zero); };
    // The table is a local that dies on return, which works because the setter copies it. An
    // assignment placed after this call would be lost.
    race_set_sound_hooks(&hooks);
}

// One menu table is passed through seven builders and handed over once, then the race and start-up
// tables follow. The builders write separate members, so their order is free, but all must run
// before the setter.
void audio_register_hooks(void)
{
    MenuAudioHooks hooks = {};
    sequenced_music(&hooks);
    music_output(&hooks);
    disc_music(&hooks);
    stream_player(&hooks);
    jukebox(&hooks);
    menu_sounds(&hooks);
    movies(&hooks);
    // Since the setter copies the table whole, a later call with a partly filled one would wipe
    // the entries set here. New menu entries belong in a builder above this line.
    menu_set_audio_hooks(&hooks);
    race_sound();
    audio_register_app_hooks();
}
