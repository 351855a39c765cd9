/*
 * menu_movie.cpp: the movies of MovieFace widgets. The draw hook asks
 * for a movie by name; the "movie loader" thread reads it from the
 * disc's second layer and opens a player there, never on the drawing
 * thread; the draw hook swaps the new player in once it has a frame and
 * cross-fades over 0.18 s from the previous movie or the course poster
 * ("/mpeg/main/course.ipic"); the old player goes back to the loader to
 * be closed. Movies can be switched off (KIVO_NO_MOVIES, or the file
 * "no-movies" in the user root): posters only.
 *
 * The request, the generations and the four player slots are shared
 * under the mutex; players are opened and closed outside it.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"
#include "platform/video.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Plays named movies in menu widgets by splitting the work between a loader thread, which reads
// and opens, and the draw call, which shows and fades. A changed name or option raises
// request_generation; the loader answers by storing a player with the same number, and the draw
// call adopts it only when the numbers match. A player moves from loaded to current, then
// previous, then to_close, where the loader picks it up and closes it. Create, start and publish
// the state in that order; destroy joins the thread before it frees anything.
enum {
    MOVIE_NAME_MAX = 128,
    MOVIE_FACE_NAME_LIMIT = 100,
    POSTER_WIDTH = 640,
    POSTER_HEIGHT = 448,
};

/* the cross-fade from the poster or the previous movie */
static const uint64_t MOVIE_FADE_NS = 180000000ull;

// Allocated with calloc, so the generations start at 0 and all players at null. The state owns the
// players, textures and picture data, but not the volume, which destroy leaves alone.
struct MenuMovieState {
    DiscVolume *volume;
    uint8_t *picture_bytes;
    PictureArchive pictures;
    uint8_t **picture_frames; /* 640 x 448 RGBA each */
    int32_t pictures_loaded;
    VideoTexture *poster;
    // Index of the picture now in the poster texture, or -1 when there is none.
    int32_t poster_index;

    SDL_Thread *thread;
    SDL_mutex *mutex;
    SDL_cond *cond;
    // The loader fills loaded and empties to_close; only the draw call replaces current and
    // previous while the thread runs.
    MoviePlayer *current, *loaded, *to_close, *previous;
    uint64_t fade_clock;
    char request[MOVIE_NAME_MAX];
    // A copy of request for the loader. Clearing request at the end of a frame does not touch it,
    // so a load not yet begun still finds its name.
    char loader_name[MOVIE_NAME_MAX];
    // Equality is what counts: loaded equal to request means the loader has answered, even with a
    // failure; shown equal to request means current is the movie asked for.
    uint32_t request_generation, loaded_generation, shown_generation, finished_generation;
    int32_t quit;
    int32_t interlace, repeat, audio_track;
    int32_t drawn, visible, muted, load_failed, poster_only;
};

static MenuMovieState *g_movies;
// -1 means undecided; 0 or 1 is the remembered answer.
static int g_movies_decided = -1;

int menu_movies_disabled(void)
{
    if (g_movies_decided >= 0)
        return g_movies_decided;
    // The variable only has to exist; its value is not read, so even "0" turns movies off.
    int disabled = getenv("KIVO_NO_MOVIES") != nullptr;
    if (!disabled) {
        char *root = plat_user_root();
        if (root) {
            char path[1024];
            // No separator is added, so the user root has to end with one.
            snprintf(path, sizeof path, "%sno-movies", root);
            free(root);
            FILE *f = fopen(path, "rb");
            if (f) {
                disabled = 1;
                fclose(f);
            }
        }
    }
    g_movies_decided = disabled;
    if (disabled)
        fprintf(stderr, "movie: disabled by KIVO_NO_MOVIES=1 (or the no-movies file); the menu shows posters only\n");
    return disabled;
}

void menu_movies_reset_switch(void)
{
    g_movies_decided = -1;
}

/* ------------------------------------------------------------------ */
/* The loader thread                                                    */

static void movie_preload_pictures(MenuMovieState *s)
{
    uint64_t size = 0;
    uint8_t *bytes = s->volume ? (uint8_t *)disc_read_file(s->volume, "/mpeg/main/course.ipic", &size) : nullptr;
    PictureArchive set = {};
    uint8_t **frames = nullptr;
    // The steps run left to right and stop at the first failure, which leaves pictures_loaded at
    // 0; the draw call then works without posters.
    if (!bytes || !asset_open_ipua(&set, bytes, size) || !menu_audio_movie_decode_pictures(&set, &frames) ||
        !frames) {
        free(bytes);
        return;
    }
    // The slow reading and decoding is done by now, so the lock covers just the hand-over. From
    // here the state owns bytes and frames until it is destroyed.
    SDL_LockMutex(s->mutex);
    s->picture_bytes = bytes;
    s->pictures = set;
    s->picture_frames = frames;
    s->pictures_loaded = 1;
    SDL_UnlockMutex(s->mutex);
    fprintf(stderr, "movie: preloaded %u original menu pictures\n", set.count);
}

// Returns null for an empty name, a missing file or a player that does not open. The file's bytes
// are freed straight after opening, so the player must not depend on them.
static MoviePlayer *movie_load(MenuMovieState *s, const char *name, int32_t interlace, int32_t repeat,
                               int32_t audio_track)
{
    MoviePlayer *player = nullptr;
    if (!menu_movies_disabled() && name[0] && s->volume) {
        char path[MOVIE_NAME_MAX + 32];
        snprintf(path, sizeof path, "/mpeg/main/%s.pss", name);
        uint64_t size = 0;
        uint8_t *bytes = (uint8_t *)disc_read_file(s->volume, path, &size);
        if (bytes)
            player = menu_audio_movie_open_copy(bytes, size, interlace, repeat, audio_track);
        free(bytes);
    }
    if (!player)
        fprintf(stderr, "movie: cannot load %s; skipping unavailable movie\n", name);
    return player;
}

static int menu_movie_loader_thread(void *user)
{
    MenuMovieState *s = (MenuMovieState *)user;
    if (!menu_movies_disabled())
        movie_preload_pictures(s);
    // Matches the initial request_generation, so no movie is loaded before the first request.
    uint32_t handled = 0;
    for (;;) {
        SDL_LockMutex(s->mutex);
        // The wait is tested in a loop under the mutex, so a signal sent while the loader was busy
        // is not lost: the changed state itself ends the wait.
        while (!s->quit && s->request_generation == handled && !s->to_close)
            SDL_CondWait(s->cond, s->mutex);
        // Emptying the slot under the lock makes this thread the sole owner of the player, and
        // lets the draw call retire the next one. It happens before the quit test, so destroy does
        // not close the same player twice.
        MoviePlayer *closing = s->to_close;
        s->to_close = nullptr;
        if (s->quit) {
            SDL_UnlockMutex(s->mutex);
            menu_audio_movie_close(closing);
            return 0;
        }
        char name[MOVIE_NAME_MAX];
        memcpy(name, s->loader_name, sizeof name);
        uint32_t generation = s->request_generation;
        int32_t interlace = s->interlace, repeat = s->repeat, audio_track = s->audio_track;
        SDL_UnlockMutex(s->mutex);
        menu_audio_movie_close(closing);
        // The wake-up was only for a player to close.
        if (generation == handled)
            continue;

        MoviePlayer *player = movie_load(s, name, interlace, repeat, audio_track);
        MoviePlayer *discard = player;
        SDL_LockMutex(s->mutex);
        // If the request changed during the load, the new player is stale and is discarded. If
        // not, discard switches to the player it replaces in the slot, one that was loaded but
        // never shown.
        if (s->request_generation == generation) {
            discard = s->loaded;
            s->loaded = player;
            s->loaded_generation = generation;
            s->load_failed = player == nullptr;
        }
        SDL_UnlockMutex(s->mutex);
        menu_audio_movie_close(discard);
        // Set to the generation just worked on, not the newest one; a request made meanwhile still
        // differs, so the loop goes on without waiting. A failed load also counts as handled and
        // is not retried until the request changes.
        handled = generation;
    }
}

/* ------------------------------------------------------------------ */
/* Start-up and shutdown                                                */

MenuMovieState *menu_movies_create(DiscVolume *layer1)
{
    MenuMovieState *s = (MenuMovieState *)calloc(1, sizeof *s);
    if (!s)
        return nullptr;
    s->volume = layer1;
    s->poster_index = -1;
    s->mutex = SDL_CreateMutex();
    s->cond = SDL_CreateCond();
    return s;
}

// Returns 0 if the thread already runs or the lock objects are missing. Without a thread the draw
// call takes its path for switched-off movies.
int menu_movies_start(MenuMovieState *s)
{
    if (!s || !s->mutex || !s->cond || s->thread)
        return 0;
    s->thread = SDL_CreateThread(menu_movie_loader_thread, "movie loader", s);
    return s->thread != nullptr;
}

void menu_movies_destroy(MenuMovieState *s)
{
    if (!s)
        return;
    // Withdrawn first, so that menu_movie_state no longer hands out a state about to be freed.
    if (g_movies == s)
        g_movies = nullptr;
    if (s->thread) {
        SDL_LockMutex(s->mutex);
        s->quit = 1;
        SDL_CondSignal(s->cond);
        SDL_UnlockMutex(s->mutex);
        SDL_WaitThread(s->thread, nullptr);
    }
    // The thread has been joined, so the slots can be read without the lock.
    MoviePlayer *players[4] = {s->current, s->loaded, s->to_close, s->previous};
    for (MoviePlayer *p : players)
        menu_audio_movie_close(p);
    video_free_texture(s->poster);
    if (s->picture_frames)
        for (uint32_t i = 0; i < s->pictures.count; i++)
            free(s->picture_frames[i]);
    free(s->picture_frames);
    free(s->picture_bytes);
    if (s->cond)
        SDL_DestroyCond(s->cond);
    if (s->mutex)
        SDL_DestroyMutex(s->mutex);
    free(s);
}

void menu_set_movie_state(MenuMovieState *s)
{
    g_movies = s;
}

MenuMovieState *menu_movie_state(void)
{
    return g_movies;
}

/* What the main loop reads and clears around each frame. */
void menu_movies_begin_frame(MenuMovieState *s)
{
    if (s)
        s->drawn = s->visible = 0;
}

// Silences the players, forgets the request, or both. Forgetting it makes the next draw of the
// same name count as a change, which loads the movie anew.
static void movies_quiet(MenuMovieState *s, int music_off, int clear_request)
{
    if (!s || !s->mutex)
        return;
    SDL_LockMutex(s->mutex);
    if (music_off) {
        menu_audio_movie_set_music(s->current, 0);
        menu_audio_movie_set_music(s->previous, 0);
    }
    if (clear_request)
        s->request[0] = 0;
    SDL_UnlockMutex(s->mutex);
}

// A frame in which no movie was drawn means the widget is gone, so its sound must stop as well.
void menu_movies_end_frame(MenuMovieState *s)
{
    if (s && !s->drawn)
        movies_quiet(s, 1, 1);
}

void menu_movies_clear_request(MenuMovieState *s)
{
    movies_quiet(s, 0, 1);
}

void menu_movies_music_off(MenuMovieState *s)
{
    movies_quiet(s, 1, 0);
}

// The output is zeroed first, so a null state reads as nothing drawn and nothing loaded.
void menu_movies_status(MenuMovieState *s, MenuMovieStatus *out)
{
    memset(out, 0, sizeof *out);
    if (!s)
        return;
    if (s->mutex)
        SDL_LockMutex(s->mutex);
    out->drawn = s->drawn;
    out->visible = s->visible;
    out->poster_only = s->poster_only;
    out->load_failed = s->load_failed;
    out->request_generation = s->request_generation;
    out->loaded_generation = s->loaded_generation;
    out->shown_generation = s->shown_generation;
    if (s->mutex)
        SDL_UnlockMutex(s->mutex);
}

void menu_movies_current(MenuMovieState *s, MenuMovieCurrent *out)
{
    memset(out, 0, sizeof *out);
    if (!s || !s->mutex)
        return;
    SDL_LockMutex(s->mutex);
    snprintf(out->name, sizeof out->name, "%s", s->request);
    out->generation = s->request_generation;
    // While a new movie is loading, current still holds the old one; the player is therefore given
    // only if it belongs to the named request. It remains owned by the state.
    if (s->request[0] && s->shown_generation == s->request_generation)
        out->player = s->current;
    SDL_UnlockMutex(s->mutex);
}

/* ------------------------------------------------------------------ */
/* The MovieFace draw hook                                              */

static int movie_name_ok(const char *name)
{
    // The name becomes part of a disc path, so separators are refused. The length limit also keeps
    // it whole in the 128-byte buffers; a cut copy would differ from the name on every frame and
    // restart the load each time.
    return strlen(name) < MOVIE_FACE_NAME_LIMIT && !strchr(name, '/') && !strchr(name, '\\');
}

static void movie_draw_poster(MenuMovieState *s, int32_t index, float x, float y, float w, float h, float alpha)
{
    if (!video_get_window())
        return;
    // One texture serves all posters and is refilled only when the index changes. The frames are
    // read without the lock because they stay unchanged once pictures_loaded is set.
    if (index != s->poster_index || !s->poster) {
        const uint8_t *pixels = s->picture_frames[index];
        if (!s->poster)
            s->poster = video_create_texture(POSTER_WIDTH, POSTER_HEIGHT, pixels);
        else
            video_update_texture(s->poster, pixels);
        s->poster_index = s->poster ? index : -1;
    }
    if (!s->poster)
        return;
    const uint8_t white[4] = {255, 255, 255, (uint8_t)(alpha * 255.0f)};
    video_draw_quad(s->poster, x, y, w, h, 0, 0, 1, 1, white);
}

// Returns 0 when movies cannot run, 1 when the poster stands in for a movie not yet shown, and
// otherwise the result of drawing the current player.
int menu_draw_movie_face(void *state, const char *name, float x, float y, float w, float h, float alpha,
                         int32_t interlace, int32_t repeat, int32_t audio_track)
{
    MenuMovieState *s = (MenuMovieState *)state;
    if (!s)
        return 0;
    s->drawn = 1;
    if (!name)
        name = "";
    if (menu_movies_disabled() || !s->thread || !movie_name_ok(name)) {
        if (s->mutex)
            SDL_LockMutex(s->mutex);
        s->poster_only = 1;
        s->request_generation = 1;
        if (s->mutex)
            SDL_UnlockMutex(s->mutex);
        return 0;
    }

    SDL_LockMutex(s->mutex);
    // Changed options count like a changed name, since the player is opened with them. The old
    // movie falls silent at once, though its picture stays until the new one is ready.
    if (strcmp(name, s->request) != 0 || interlace != s->interlace || repeat != s->repeat ||
        audio_track != s->audio_track) {
        menu_audio_movie_set_music(s->current, 0);
        menu_audio_movie_set_music(s->previous, 0);
        snprintf(s->request, sizeof s->request, "%s", name);
        memcpy(s->loader_name, s->request, sizeof s->loader_name);
        s->request_generation++;
        s->interlace = interlace;
        s->repeat = repeat;
        s->audio_track = audio_track;
        SDL_CondSignal(s->cond);
    }
    int32_t poster = s->pictures_loaded ? asset_find_ipua_picture(&s->pictures, name) : -1;
    int answered = s->loaded_generation == s->request_generation;
    s->poster_only = answered && s->load_failed;
    uint64_t now = menu_now_ns();
    // Both later slots must be free before the swap, so a movie that arrives during a fade waits
    // in loaded and no player is overwritten.
    if (answered && s->loaded && menu_audio_movie_has_frames(s->loaded) && !s->to_close && !s->previous) {
        s->previous = s->current;
        s->current = s->loaded;
        s->loaded = nullptr;
        s->shown_generation = s->request_generation;
        s->fade_clock = now;
    }
    int shown = s->shown_generation == s->request_generation;
    MoviePlayer *current = s->current, *previous = s->previous;
    uint64_t fade_clock = s->fade_clock;
    SDL_UnlockMutex(s->mutex);
    // Set again on each draw, so a change of muted takes effect with the next frame. The copied
    // pointers stay valid outside the lock because the loader never touches current or previous.
    menu_audio_movie_set_music(current, shown && !s->muted && audio_track > 0);

    float u = 1.0f;
    if (previous) {
        // 90 ms after the swap t is 0.5; with alpha 0.8 the new movie is drawn at 0.4 over what
        // lies beneath.
        double t = (double)(now - fade_clock) / (double)MOVIE_FADE_NS;
        u = t < 1.0 ? (float)t : 1.0f;
    }
    int r;
    // If there is a poster, it is the backdrop of the fade and the previous movie is not drawn;
    // without one, the previous movie is drawn at full alpha underneath.
    if (poster >= 0 && (!shown || previous)) {
        movie_draw_poster(s, poster, x, y, w, h, alpha);
        r = !shown ? 1 : menu_audio_movie_draw(current, x, y, w, h, u * alpha);
    } else {
        if (previous)
            menu_audio_movie_draw(previous, x, y, w, h, alpha);
        r = menu_audio_movie_draw(current, x, y, w, h, u * alpha);
    }
    // A movie alone counts as visible only after its fade has finished; a poster counts as soon as
    // its texture exists.
    s->visible = (poster >= 0 && s->poster) || (r == 1 && shown && u >= 1.0f);

    if (previous && u >= 1.0f) {
        SDL_LockMutex(s->mutex);
        // If the loader has not yet emptied the slot, previous stays where it is and the hand-over
        // is tried again on the next draw.
        if (!s->to_close) {
            // The texture is released here, on the drawing thread, before the loader gets the
            // player to close.
            menu_audio_movie_free_texture(s->previous);
            s->to_close = s->previous;
            s->previous = nullptr;
            SDL_CondSignal(s->cond);
        }
        SDL_UnlockMutex(s->mutex);
    }
    return r;
}

/* The page drawing hands over the front state's movie record, which
 * start-up took from menu_start_menu_audio: the program-wide state. */
int menu_draw_background_movie(void *movie_state, const char *name, float x, float y, float w, float h, float alpha,
                               int32_t interlace, int32_t repeat, int32_t audio_track)
{
    MenuMovieState *s = g_movies;
    if (!s)
        return 0;
    int muted = s->muted;
    // A background movie plays without sound. The old value is put back afterwards, so face movies
    // drawn later keep their own setting.
    s->muted = 1;
    int r = menu_draw_movie_face(s, name, x, y, w, h, alpha, interlace, repeat, audio_track);
    s->muted = muted;
    return r;
}

/* ------------------------------------------------------------------ */
/* Start-up's one call for both records                                 */

static MenuMusic *g_started_music;
static MenuMovieState *g_started_movies;

void menu_start_menu_audio(const char *image_path, double tempo, MusicPlayer *pcm_player, DiscVolume *layer1)
{
    // Stopping first makes a repeated start replace the earlier records instead of leaking them;
    // on the very first call both pointers are still null.
    menu_stop_menu_audio();
    g_started_music = menu_music_create(image_path, tempo, pcm_player);
    menu_set_menu_music(g_started_music);
    g_started_movies = menu_movies_create(layer1);
    menu_movies_start(g_started_movies);
    menu_set_movie_state(g_started_movies);
}

// The pointers are cleared after the destroy calls, so a second stop does not free the same
// records again.
void menu_stop_menu_audio(void)
{
    menu_movies_destroy(g_started_movies);
    g_started_movies = nullptr;
    menu_music_destroy(g_started_music);
    g_started_music = nullptr;
}
