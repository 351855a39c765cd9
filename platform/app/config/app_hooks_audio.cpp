/*
 * app_hooks_audio.cpp: the table through which start-up and the shutdown
 * reach music, custom music and movies, and one wrapper per member that
 * gives the nothing-answer while a member is unset.
 */
#include "platform/app/config/app_config.h"

// Keeps one copy of the audio callback table and forwards calls through it, passing the table's
// own user pointer as the first argument. Static storage starts zeroed, so calls made before
// app_set_audio_hooks find no members and do nothing or return 0, null or an empty string. The
// table is read afresh on each call, so a newly set one takes effect from the next call. Text
// results get extra care, so that a caller receives a terminated string.
static AppAudioHooks app_audio;

void app_set_audio_hooks(const AppAudioHooks *hooks)
{
    // The struct is copied, so the caller's table may be a temporary, but whatever user points to
    // must stay valid while hooks are set. Null clears all members at once; nothing is merged with
    // the old table.
    app_audio = hooks ? *hooks : AppAudioHooks{};
}

int app_music_create_folder(const char *settings_path, char *folder, size_t size)
{
    // Emptied before the hook is looked up, so the caller reads an empty path when no hook is set.
    if (folder && size)
        folder[0] = 0;
    return app_audio.music_create_folder ? app_audio.music_create_folder(app_audio.user, settings_path, folder, size)
                                         : 0;
}

MusicPlayer *app_music_player_create(const char *image_path)
{
    return app_audio.music_player_create ? app_audio.music_player_create(app_audio.user, image_path) : nullptr;
}

void app_music_player_destroy(MusicPlayer *player)
{
    if (player && app_audio.music_player_destroy)
        app_audio.music_player_destroy(app_audio.user, player);
}

void app_jukebox_detach(void)
{
    if (app_audio.jukebox_detach)
        app_audio.jukebox_detach(app_audio.user);
}

void app_music_library_close(void)
{
    if (app_audio.music_library_close)
        app_audio.music_library_close(app_audio.user);
}

void app_music_library_open(void)
{
    if (app_audio.music_library_open)
        app_audio.music_library_open(app_audio.user);
}

void app_music_library_poll(void)
{
    if (app_audio.music_library_poll)
        app_audio.music_library_poll(app_audio.user);
}

int app_movie_take_finished(char *name, size_t size, uint64_t *frames)
{
    // All three outputs are required; if one is missing the hook is not asked and nothing is
    // written.
    if (!name || !size || !frames)
        return 0;
    name[0] = 0;
    *frames = 0;
    if (!app_audio.movie_take_finished || !app_audio.movie_take_finished(app_audio.user, name, size, frames))
        return 0;
    // Ends the text even if the hook filled the whole buffer: with size 16 this writes name[15],
    // and a shorter name is unchanged.
    name[size - 1] = 0;
    return 1;
}

int app_jukebox_fixture_running(void)
{
    return app_audio.jukebox_fixture_running ? app_audio.jukebox_fixture_running(app_audio.user) : 0;
}

const char *app_movie_name(void)
{
    const char *name = app_audio.movie_name ? app_audio.movie_name(app_audio.user) : nullptr;
    // An unset hook and a hook that returns null both read as an empty name.
    return name ? name : "";
}

int app_movie_waiting(void)
{
    return app_audio.movie_waiting ? app_audio.movie_waiting(app_audio.user) : 0;
}

// frames must not be null: it is zeroed before the hook is looked up, so it holds 0 when no hook
// is set.
int app_movie_frames(uint64_t *frames)
{
    *frames = 0;
    return app_audio.movie_frames ? app_audio.movie_frames(app_audio.user, frames) : 0;
}
