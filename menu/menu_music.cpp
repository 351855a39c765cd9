/*
 * menu_music.cpp: the menu's background music. Every music name a page
 * or a script asks for gets a slot (at most 32 per run) whose "menu music
 * preparation" thread renders the name's sequences ahead; the main side
 * picks each frame what plays (menu_update_music), the audio feeder
 * thread mixes it (menu_music_mix), and the wait hook's audio step also
 * serves the scripts' PCM stream request (menu_update_audio).
 *
 * Threads: a preparation thread owns its slot's players while it runs
 * and publishes progress only through the slot's atomics; players and
 * the list arrays are in place before the first ready flag is set, so
 * the main thread and the feeder read them only after a flag.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The list limit also sizes the stack arrays in menu_music_mix, so a longer list would overrun
// them. The full volume is the divisor there and the upper clamp in menu_update_music.
enum {
    MENU_MUSIC_SLOTS = 32,
    MENU_MUSIC_LIST_MAX = 256,
    /* about 0.17 s at 48 kHz: enough of a sequence to start playing */
    MENU_MUSIC_READY_FRAMES = 8192,
    MENU_MUSIC_FULL_VOLUME = 120,
};

// A slot stays allocated until menu_music_destroy, so pointers to it, such as the one handed to
// the feeder, hold for the life of its MenuMusic. A zeroed slot is a valid start: no thread, no
// player, nothing ready.
typedef struct MenuMusicSlot {
    char image_path[1024];
    char name[64];
    double tempo;
    SDL_atomic_t quit;
    SDL_Thread *thread;
    void *current_player; /* SDL atomic pointer: the sequence that plays */
    uint32_t index;       /* the sequence to prepare next time */
    uint32_t count;       /* written before the first ready flag */
    int32_t list;         /* 2 to 256 sequences, prepared together */
    // Set when the slot starts playing and cleared by slot_advance, so each start moves the slot
    // on by one sequence at most.
    int32_t played;
    // Indexed by sequence number, not by preparation order; an entry is null where the sequence
    // could not be prepared.
    SequencePlayer **players;
    SDL_atomic_t *ready_flags;
    SDL_atomic_t *frames;
    SDL_atomic_t single_frames;
    // Means that waiting is over, not that there is music: it is also set when the disc, the
    // sequence or the thread fails, so a reader must still check the player.
    SDL_atomic_t ready;
    SDL_atomic_t volume; /* 0..120 */
    // The sequence that plays or plays next. In list mode the feeder writes it back after each
    // mix, because a "map" list can move on by itself.
    SDL_atomic_t atomic_index;
} MenuMusicSlot;

// The main side's state. Owner, enabled and output_allowed start at zero, and menu_update_music
// starts nothing until all three are set.
struct MenuMusic {
    MenuMusicSlot *slots[MENU_MUSIC_SLOTS];
    int32_t slot_count;
    MenuMusicSlot *current;
    int32_t started;
    char image_path[1024];
    double tempo;
    MusicPlayer *pcm_player;
    MenuHost *owner;
    int32_t output_allowed;
    int32_t enabled;
    // The last name the owner asked for. It has the size of a slot's name, so both are cut at 63
    // characters and still compare equal.
    char request[64];
};

static MenuMusic *g_music;
// Set while a fade asked for through menu_fade_music_hook is pending; it tells that fade apart
// from others and keeps the fading music from being replaced early.
static int g_authored_fade;

/* ------------------------------------------------------------------ */
/* Preparation                                                          */

typedef struct MenuMusicProgress {
    MenuMusicSlot *slot;
    uint32_t idx;
    // Marks the sequence that preparation began with; in list mode only its progress makes the
    // whole slot ready.
    int first;
} MenuMusicProgress;

static SequencePlayer *slot_current(MenuMusicSlot *slot)
{
    return (SequencePlayer *)SDL_AtomicGetPtr(&slot->current_player);
}

static void slot_set_current(MenuMusicSlot *slot, SequencePlayer *player)
{
    SDL_AtomicSetPtr(&slot->current_player, player);
}

// Called back by the renderer with the frames done so far. The frame count is stored before the
// ready flag, so a reader that sees the flag also finds at least 8192 frames.
static void music_progress(void *user, int32_t frames)
{
    MenuMusicProgress *p = (MenuMusicProgress *)user;
    MenuMusicSlot *slot = p->slot;
    if (slot->list) {
        SDL_AtomicSet(&slot->frames[p->idx], frames);
        if (frames >= MENU_MUSIC_READY_FRAMES) {
            SDL_AtomicSet(&slot->ready_flags[p->idx], 1);
            if (p->first)
                SDL_AtomicSet(&slot->ready, 1);
        }
        return;
    }
    SDL_AtomicSet(&slot->single_frames, frames);
    if (frames >= MENU_MUSIC_READY_FRAMES)
        SDL_AtomicSet(&slot->ready, 1);
}

// Also cleans up after a partly failed allocation, where entries are still null from calloc. The
// loop needs slot->count unchanged since the arrays were made.
static void slot_free_lists(MenuMusicSlot *slot)
{
    if (slot->players)
        for (uint32_t i = 0; i < slot->count; i++)
            menu_audio_seq_destroy(slot->players[i]);
    free(slot->players);
    free(slot->ready_flags);
    free(slot->frames);
    slot->players = nullptr;
    slot->ready_flags = nullptr;
    slot->frames = nullptr;
    slot->list = 0;
}

static void prepare_list(MenuMusicSlot *slot, DiscVolume *disc)
{
    uint32_t count = slot->count;
    // Preparation begins at the wanted sequence and wraps: with count 5 and index 7 it starts at 2
    // and goes on 2, 3, 4, 0, 1.
    uint32_t start = slot->index % count;
    slot->players = (SequencePlayer **)calloc(count, sizeof *slot->players);
    slot->ready_flags = (SDL_atomic_t *)calloc(count, sizeof *slot->ready_flags);
    slot->frames = (SDL_atomic_t *)calloc(count, sizeof *slot->frames);
    if (!slot->players || !slot->ready_flags || !slot->frames) {
        slot_free_lists(slot);
        return;
    }
    // Set only once all three arrays exist, since music_progress, the mixer and slot_destroy
    // choose their branch by it.
    slot->list = 1;
    SDL_AtomicSet(&slot->atomic_index, (int)start);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t idx = (start + i) % count;
        SequencePlayer *player = menu_audio_seq_open(disc, slot->name, idx);
        // A player whose tempo cannot be set is treated like one that did not open: its entry
        // stays null and the rest of the list goes on.
        if (player && !menu_audio_seq_set_tempo(player, slot->tempo)) {
            menu_audio_seq_destroy(player);
            player = nullptr;
        }
        if (!player)
            fprintf(stderr, "music: cannot prepare %s sequence=%u\n", slot->name, idx);
        slot->players[idx] = player;
        if (i == 0)
            slot_set_current(slot, player);
    }
    // Each pass renders one piece of every sequence in turn, so the later ones become playable
    // without waiting for the first to finish. The loop ends after a pass in which no sequence had
    // more to render.
    for (;;) {
        int all_done = 1;
        for (uint32_t j = 0; j < count; j++) {
            // Checked before each piece, so slot_destroy waits for one render call at most and not
            // for the whole list.
            if (SDL_AtomicGet(&slot->quit))
                return;
            uint32_t idx = (start + j) % count;
            MenuMusicProgress progress = {slot, idx, j == 0};
            if (menu_audio_seq_render(slot->players[idx], music_progress, &progress)) {
                all_done = 0;
                continue;
            }
            // A finished sequence shorter than the threshold, say 5000 frames, never gets its flag
            // from music_progress, so it is set here. One that produced no frames stays unready.
            if (slot->players[idx] && SDL_AtomicGet(&slot->frames[idx]) != 0) {
                SDL_AtomicSet(&slot->ready_flags[idx], 1);
                if (j == 0)
                    SDL_AtomicSet(&slot->ready, 1);
            }
        }
        if (all_done)
            return;
    }
}

static void prepare_single(MenuMusicSlot *slot, DiscVolume *disc)
{
    // A count of 0 must not reach the modulo. Counts above the list limit come here too: with
    // count 300, index 301 gives sequence 1.
    uint32_t index = slot->count == 0 ? 0 : slot->index % slot->count;
    SequencePlayer *player = menu_audio_seq_open(disc, slot->name, index);
    SDL_AtomicSet(&slot->atomic_index, (int)index);
    if (!player)
        return;
    // Published before rendering so that playback can begin while the rest is still being
    // rendered; the mixer is told through single_frames how far it may read.
    slot_set_current(slot, player);
    MenuMusicProgress progress = {slot, 0, 1};
    /* A render that fails before the music could start takes the player
     * back; one that fails later leaves what was rendered playing. */
    if (!menu_audio_seq_render_tempo(player, slot->tempo, music_progress, &progress) &&
        !SDL_AtomicGet(&slot->ready)) {
        slot_set_current(slot, nullptr);
        menu_audio_seq_destroy(player);
    }
}

// The thread opens its own disc volume and closes it before it ends. Whatever happens, it leaves
// ready set, so nobody waits for music that will not come.
static int music_prepare_thread(void *user)
{
    MenuMusicSlot *slot = (MenuMusicSlot *)user;
    DiscVolume *disc = disc_open_volume(slot->image_path, nullptr);
    if (!disc) {
        SDL_AtomicSet(&slot->ready, 1);
        return 0;
    }
    slot->count = menu_audio_seq_count(disc, slot->name);
    // A list keeps all its sequences rendered at once. With 0, 1 or more than 256, one sequence is
    // held at a time, and slot_advance runs the thread again for the next.
    if (slot->count >= 2 && slot->count <= MENU_MUSIC_LIST_MAX)
        prepare_list(slot, disc);
    else
        prepare_single(slot, disc);
    disc_close_volume(disc);
    SDL_AtomicSet(&slot->ready, 1);
    return 0;
}

static void slot_start_thread(MenuMusicSlot *slot)
{
    // Without a thread the slot counts as ready but has no player, so menu_update_music passes
    // over it silently.
    slot->thread = SDL_CreateThread(music_prepare_thread, "menu music preparation", slot);
    if (!slot->thread)
        SDL_AtomicSet(&slot->ready, 1);
}

static MenuMusicSlot *music_new_slot(MenuMusic *music, const char *name)
{
    if (music->slot_count >= MENU_MUSIC_SLOTS)
        return nullptr;
    MenuMusicSlot *slot = (MenuMusicSlot *)calloc(1, sizeof *slot);
    if (!slot)
        return nullptr;
    snprintf(slot->image_path, sizeof slot->image_path, "%s", music->image_path);
    snprintf(slot->name, sizeof slot->name, "%s", name);
    slot->tempo = music->tempo;
    SDL_AtomicSet(&slot->volume, MENU_MUSIC_FULL_VOLUME);
    // The slot must be filled in before its thread starts, because the thread reads the path, name
    // and tempo at once.
    music->slots[music->slot_count++] = slot;
    slot_start_thread(slot);
    return slot;
}

static void slot_join(MenuMusicSlot *slot)
{
    // Clearing the handle makes a second join do nothing; SDL_WaitThread may be called only once
    // for a thread.
    if (slot->thread) {
        SDL_WaitThread(slot->thread, nullptr);
        slot->thread = nullptr;
    }
}

// Nothing may still be mixing from the slot at this point. Only the list loop looks at quit; a
// single render runs to its end before the join returns.
static void slot_destroy(MenuMusicSlot *slot)
{
    SDL_AtomicSet(&slot->quit, 1);
    slot_join(slot);
    // Read after the join, because prepare_single can still take its player back. In list mode
    // this pointer is one of the players entries, so it must not be destroyed a second time.
    SequencePlayer *current = slot_current(slot);
    if (slot->list)
        slot_free_lists(slot);
    else
        menu_audio_seq_destroy(current);
    free(slot);
}

static MenuMusicSlot *music_find_slot(MenuMusic *music, const char *name)
{
    for (int32_t i = music->slot_count - 1; i >= 0; i--)
        if (strcmp(music->slots[i]->name, name) == 0)
            return music->slots[i];
    return nullptr;
}

/* ------------------------------------------------------------------ */
/* Start-up and shutdown                                                */

MenuMusic *menu_music_create(const char *image_path, double tempo, MusicPlayer *pcm_player)
{
    MenuMusic *music = (MenuMusic *)calloc(1, sizeof *music);
    if (!music)
        return nullptr;
    snprintf(music->image_path, sizeof music->image_path, "%s", image_path ? image_path : "");
    music->tempo = tempo;
    music->pcm_player = pcm_player;
    // "map" is created first and so lands in slots[0], which menu_music_ready depends on. If it
    // cannot be created, the object is still returned and menu_music_ready stays 0.
    music_new_slot(music, "map");
    return music;
}

// Playback is stopped before the slots go, since the feeder mixes straight from the current slot.
void menu_music_destroy(MenuMusic *music)
{
    if (!music)
        return;
    if (g_music == music)
        g_music = nullptr;
    if (music->started)
        menu_audio_stop_music(music->current);
    for (int32_t i = 0; i < music->slot_count; i++)
        slot_destroy(music->slots[i]);
    free(music);
}

// Does not take over or free the previous music; it also drops a pending authored fade, which
// belonged to what played before.
void menu_set_menu_music(MenuMusic *music)
{
    g_music = music;
    g_authored_fade = 0;
}

MenuMusic *menu_get_menu_music(void)
{
    return g_music;
}

void menu_music_set_owner(MenuHost *host)
{
    if (g_music)
        g_music->owner = host;
}

void menu_music_set_enabled(int enabled)
{
    if (g_music)
        g_music->enabled = enabled;
}

void menu_music_set_output_allowed(int allowed)
{
    if (g_music)
        g_music->output_allowed = allowed;
}

int menu_music_ready(void)
{
    return g_music && g_music->slot_count > 0 && SDL_AtomicGet(&g_music->slots[0]->ready);
}

void menu_music_clear_request(void)
{
    if (g_music)
        g_music->request[0] = 0;
}

// Forgets what was playing without calling the audio side. The next update sees a slot that has
// played and is not current, so the same request resumes with its next sequence, not the one that
// was cut off.
void menu_mark_music_interrupted(void)
{
    if (!g_music)
        return;
    g_music->started = 0;
    g_music->current = nullptr;
}

/* ------------------------------------------------------------------ */
/* The host's hooks                                                     */

void menu_prepare_page_music(MenuHost *host)
{
    MenuMusic *music = g_music;
    if (!music || !music->enabled || !host)
        return;
    // The stream is requested ahead of the page even when the page names no music; the last
    // argument 0 says the loading fade is not idle.
    int32_t volume = 0;
    const char *stream = menu_get_pcm_stream(host, &volume);
    /* the jukebox plays its page's stream requests itself */
    if (stream && stream[0] && !menu_audio_jukebox_is_host(host)) {
        int32_t sequence, loop, generation;
        menu_get_pcm_stream_params(host, &sequence, &loop, &generation);
        menu_audio_player_request(music->pcm_player, stream, volume, plat_now_ns(), sequence, loop, generation, 0);
    }
    const char *name = menu_get_music_request(host);
    if (!name || !name[0])
        return;
    // Ownership moves before the slot checks, so a page whose music is already prepared also takes
    // over menu_update_music. A page without a music name leaves the owner alone.
    music->owner = host;
    if (music_find_slot(music, name) || music->slot_count >= MENU_MUSIC_SLOTS)
        return;
    music_new_slot(music, name);
}

void menu_fade_music_hook(float seconds)
{
    g_authored_fade = 1;
    menu_audio_fade_music(seconds);
}

/* ------------------------------------------------------------------ */
/* The feeder thread's source                                           */

void menu_music_mix(int16_t *out, int32_t frames, void *owner)
{
    MenuMusicSlot *slot = (MenuMusicSlot *)owner;
    int32_t vol = SDL_AtomicGet(&slot->volume);
    int map = strcmp(slot->name, "map") == 0;
    // For "map", custom music replaces the prepared sequences when it delivers anything. It gets
    // the volume on a scale of 128, so 60 of 120 becomes 64, and the scaling at the end is
    // skipped.
    if (map && menu_audio_pull_custom_music(0, out, frames, vol * 128 / MENU_MUSIC_FULL_VOLUME, 0) > 0)
        return;
    if (slot->list) {
        SequencePlayer *players[MENU_MUSIC_LIST_MAX];
        int32_t rendered[MENU_MUSIC_LIST_MAX];
        int32_t count = (int32_t)slot->count;
        // Takes a snapshot for this mix: the flag is read before the player and the frame count,
        // and an unready sequence is passed as null with 0 frames.
        for (int32_t i = 0; i < count; i++) {
            int ready = SDL_AtomicGet(&slot->ready_flags[i]);
            players[i] = ready ? slot->players[i] : nullptr;
            rendered[i] = ready ? SDL_AtomicGet(&slot->frames[i]) : 0;
        }
        int32_t idx = SDL_AtomicGet(&slot->atomic_index);
        if (idx < 0 || idx >= count)
            idx = 0;
        // Other names stay on the chosen sequence; only the "map" list may come back with a
        // different index.
        if (!map)
            menu_audio_seq_mix(out, frames, players[idx], rendered[idx]);
        else
            idx = menu_audio_seq_mix_list(out, frames, players, rendered, count, idx);
        SDL_AtomicSet(&slot->atomic_index, idx);
    } else {
        menu_audio_seq_mix(out, frames, slot_current(slot), SDL_AtomicGet(&slot->single_frames));
    }
    // The buffer holds two samples per frame. At volume 60 a sample of 1000 becomes 500; full
    // volume is left untouched.
    if (vol != MENU_MUSIC_FULL_VOLUME)
        for (int32_t i = 0; i < frames * 2; i++)
            out[i] = (int16_t)(vol * out[i] / MENU_MUSIC_FULL_VOLUME);
}

/* ------------------------------------------------------------------ */
/* Each frame                                                           */

/* A slot that played before moves on to its next sequence. */
static void slot_advance(MenuMusicSlot *slot)
{
    // Counts on from atomic_index and not slot->index, because the feeder may have moved through
    // the list since the start. If the new sequence is not ready yet, the current player is null
    // and a later update picks it up.
    if (slot->list) {
        uint32_t index = menu_audio_seq_next_index((uint32_t)SDL_AtomicGet(&slot->atomic_index)) % slot->count;
        slot->index = index;
        SDL_AtomicSet(&slot->atomic_index, (int)index);
        slot_set_current(slot, SDL_AtomicGet(&slot->ready_flags[index]) ? slot->players[index] : nullptr);
    } else if (slot->count > 1) {
        // Ready can be set while the thread is still rendering, so the join has to come before the
        // player is destroyed. Frames and ready are reset before the new thread starts, or it
        // could look playable too early.
        slot_join(slot);
        slot->index = menu_audio_seq_next_index(slot->index);
        menu_audio_seq_destroy(slot_current(slot));
        slot_set_current(slot, nullptr);
        SDL_AtomicSet(&slot->single_frames, 0);
        SDL_AtomicSet(&slot->ready, 0);
        slot_start_thread(slot);
    }
    slot->played = 0;
}

// Decides each frame which slot should play, stops the current one if it is another, then starts
// the target once it is ready. Only the owner host gets this far. A start that is not possible yet
// is simply tried again next frame.
void menu_update_music(MenuHost *host)
{
    MenuMusic *music = g_music;
    if (!music || !host || host != music->owner)
        return;
    const char *request = menu_get_music_request(host);
    // Null keeps the earlier request, while an empty string clears it and so ends the music.
    if (request)
        snprintf(music->request, sizeof music->request, "%s", request);
    // The fade has run out: playback is stopped for good and the slot forgotten, so that a request
    // can start music afresh below.
    if (g_authored_fade && !menu_audio_music_fading()) {
        menu_audio_play_music(nullptr, nullptr);
        music->started = 0;
        music->current = nullptr;
        g_authored_fade = 0;
        printf("music: stopped after authored fade\n");
    }
    int fade_idle = loading_fade_state() == 0;
    const char *stream = menu_get_pcm_stream(host, nullptr);
    // A script stream silences the menu music, but only once the loading fade is idle and no
    // authored fade is still running.
    int pcm = stream && stream[0] && fade_idle && !(g_authored_fade && menu_audio_music_fading());
    const char *page = menu_get_current_page_name(host);

    MenuMusicSlot *slot = nullptr;
    int keep = 0;
    if (music->enabled && music->output_allowed && !pcm && !(page && strcmp(page, "MovieRoot") == 0) &&
        music->request[0]) {
        // New music waits for the loading fade to be idle, while music that already matches the
        // request plays on through it.
        keep = fade_idle || (music->current && strcmp(music->current->name, music->request) == 0);
        slot = music_find_slot(music, music->request);
        // A name without a slot gets one now, but slot stays null for this frame, so the old music
        // stops and the new can start on a later update.
        if (!slot) {
            music_new_slot(music, music->request);
        } else if (slot != music->current && slot->played && SDL_AtomicGet(&slot->ready)) {
            slot_advance(slot);
        }
    }
    MenuMusicSlot *target = keep ? slot : nullptr;
    // During an authored fade the current music stays the target whatever the page asks for,
    // otherwise the stop below would cut the fade short.
    if (g_authored_fade)
        target = music->current;

    if (music->current && music->current != target) {
        menu_audio_stop_music(music->current);
        music->started = 0;
        music->current = nullptr;
        printf("music: stopped\n");
    }
    if (!target)
        return;
    int ready = SDL_AtomicGet(&target->ready);
    // A list can have moved to another sequence since the pointer was set, so it is looked up
    // again before a start.
    if (ready && target->list && !music->started) {
        int32_t idx = SDL_AtomicGet(&target->atomic_index);
        slot_set_current(target, SDL_AtomicGet(&target->ready_flags[idx]) ? target->players[idx] : nullptr);
    }
    int32_t volume = menu_number_to_int(menu_get_option_number(host, "menu_bgm_volume_raw", MENU_MUSIC_FULL_VOLUME));
    // Stored every frame, also while music plays, so a changed option takes effect at the next
    // mix. Values outside 0 to 120 are clamped.
    SDL_AtomicSet(&target->volume, volume < 0 ? 0 : volume > MENU_MUSIC_FULL_VOLUME ? MENU_MUSIC_FULL_VOLUME : volume);
    SequencePlayer *player = slot_current(target);
    if (music->started || !ready || !player)
        return;
    // The sequence may have been played before, so it starts from the beginning; this is done
    // before the feeder gets the slot.
    menu_audio_seq_rewind(player);
    music->started = menu_audio_play_music(menu_music_mix, target) == 0;
    if (!music->started)
        return;
    target->played = 1;
    music->current = target;
    printf("music: %s sequence=%u, 48000 Hz, tempo %.3f\n", target->name,
           (unsigned)SDL_AtomicGet(&target->atomic_index), target->tempo);
    fflush(stdout);
}

/* Steps 4 to 6 of the audio step: the scripts' PCM stream request
 * handed to the stream player. */
static void update_pcm_stream(MenuHost *host, int fade_idle)
{
    MenuMusic *music = g_music;
    int32_t volume = 0;
    const char *name = menu_get_pcm_stream(host, &volume);
    MusicPlayer *player = music ? music->pcm_player : nullptr;
    // Null means no request and leaves the player as it is; an empty name is still passed on as a
    // request.
    if (!player || !name)
        return;
    // A stream waits until an authored fade is over. The finished fade is normally handled by
    // menu_update_music, but that returns early when this host is not the owner.
    if (name[0] && g_authored_fade) {
        if (menu_audio_music_fading())
            return;
        menu_audio_play_music(nullptr, nullptr);
        g_authored_fade = 0;
    }
    int32_t context = 0;
    // The layout is tested first, so on "slide" the context is 3 even for a stream named "racing".
    if (menu_layout_name_is(host, "slide"))
        context = 3;
    else if (strcmp(name, "replay_theater") == 0)
        context = 2;
    else if (strcmp(name, "racing") == 0)
        context = 1;
    menu_audio_player_set_context(player, context);
    int32_t sequence, loop, generation;
    menu_get_pcm_stream_params(host, &sequence, &loop, &generation);
    menu_audio_player_request(player, name, volume, plat_now_ns(), sequence, loop, generation, fade_idle);
    menu_audio_player_set_paused(player, menu_is_pcm_stream_paused(host));
    menu_set_pcm_stream_playing(host, menu_audio_player_is_active(player));
}

void menu_update_audio(MenuHost *host)
{
    if (!host)
        return;
    MenuMusic *music = g_music;
    // Disabled music also stops the stream here, unlike menu_update_loop_audio, which lets its
    // caller decide.
    if (music && !music->enabled) {
        menu_audio_player_stop(music->pcm_player);
        return;
    }
    menu_update_music(host);
    int fade_idle = loading_fade_state() == 0;
    if (menu_audio_jukebox_is_host(host)) {
        menu_audio_jukebox_update(fade_idle);
        return;
    }
    update_pcm_stream(host, fade_idle);
}

/* The main loop gates the stream itself: its music may be off (a quick
 * menu) while the stream plays, and a stream it does not allow stops. */
void menu_update_loop_audio(MenuHost *host, int stream_allowed)
{
    if (!host)
        return;
    MenuMusic *music = g_music;
    MusicPlayer *player = music ? music->pcm_player : nullptr;
    menu_update_music(host);
    int fade_idle = loading_fade_state() == 0;
    if (menu_audio_jukebox_is_host(host)) {
        menu_audio_jukebox_update(fade_idle);
        // The jukebox has just been updated and serves its own streams, so the shared player is
        // stopped and the host told that nothing plays.
        stream_allowed = 0;
    }
    if (stream_allowed) {
        update_pcm_stream(host, fade_idle);
        return;
    }
    menu_audio_player_stop(player);
    menu_set_pcm_stream_playing(host, 0);
}
