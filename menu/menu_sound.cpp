/*
 * menu_sound.cpp: what the scripts ask of sound through main.sound: menu
 * effects by name, the page music, and a PCM stream with its sequence,
 * loop and volume. The natives only post requests on the host; menu
 * music (menu_music.cpp) reads them every frame and does the playing.
 */
#include "menu/menu_local.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

// Turns the scripts' sound calls into request fields on the menu host, to be polled later. One
// native takes the calls and picks the action from its user data: music requests set a name and a
// pending flag, while a stream start fills in group, sequence, loop, volume and generation
// together. Menu effects skip the request fields and go straight to menu_sound_cue. The getters at
// the end hand out the stream fields, and the playing state comes back through
// menu_set_pcm_stream_playing so that scripts can ask for it.
enum { MENU_NAME_MAX = 64 };

/* A script volume of 0 to 1 is stored out of 128; 0.9375 gives 120. */
#define MENU_STREAM_VOLUME_DEFAULT 0.9375
#define MENU_STREAM_VOLUME_SCALE 128.0

// Accepts ASCII letters, digits and underscores, 63 bytes at most. An empty name passes, because
// the fade-out posts one as its request.
static int menu_music_name_ok(const char *name)
{
    size_t n = strlen(name);
    if (n >= MENU_NAME_MAX)
        return 0;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)name[i];
        // isascii comes first because isalnum alone may accept bytes above 127 in some locales.
        if (!(isascii(c) && (isalnum(c) || c == '_')))
            return 0;
    }
    return 1;
}

// Stricter than the music check: an empty group is refused, and so are capitals, since the group
// is stored without being lowered.
static int menu_stream_group_ok(const char *group)
{
    size_t n = strlen(group);
    if (n == 0 || n >= MENU_NAME_MAX)
        return 0;
    for (size_t i = 0; i < n; i++) {
        char c = group[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return 0;
    }
    return 1;
}

// A null name, "keep" or a malformed name leaves the earlier request standing; a valid one
// overwrites it.
void menu_request_music(MenuHost *host, const char *name)
{
    if (!host || !name || strcmp(name, "keep") == 0 || !menu_music_name_ok(name))
        return;
    size_t n = strlen(name);
    // Runs to n inclusive so that the terminator is copied too: "Menu_01" is stored as "menu_01".
    for (size_t i = 0; i <= n; i++)
        host->music_request[i] = (char)tolower((unsigned char)name[i]);
    host->music_pending = 1;
    if (name[0] && host->music_request_hook)
        host->music_request_hook(host);
}

void menu_set_page_music(MenuHost *host, const char *name)
{
    menu_request_music(host, name);
}

const char *menu_get_music_request(MenuHost *host)
{
    return host && host->music_pending ? host->music_request : nullptr;
}

// Null stands both for an absent argument and for one that is not an object, so callers need a
// single test.
static const char *menu_arg_string(int32_t argc, const AdhocValue *argv, int32_t index)
{
    if (index >= argc || argv[index].tag != ADHOC_OBJECT)
        return nullptr;
    return adhoc_string_chars(&argv[index]);
}

static int32_t menu_start_stream(MenuHost *host, AdhocContext *ctx, int32_t argc, const AdhocValue *argv)
{
    const char *kind = menu_arg_string(argc, argv, 0);
    const char *group = menu_arg_string(argc, argv, 1);
    if (!kind || strcmp(kind, "pcm") != 0 || !group || !group[0] || strlen(group) >= MENU_NAME_MAX)
        return adhoc_error(ctx, "unsupported PCM stream");
    if (!menu_stream_group_ok(group))
        return adhoc_error(ctx, "invalid PCM group");
    double volume = MENU_STREAM_VOLUME_DEFAULT;
    // Without a fifth argument the default holds; one that is not a number means silence.
    if (argc >= 5)
        volume = adhoc_is_number(&argv[4]) ? adhoc_to_double(&argv[4]) : 0.0;
    // NaN would slip through both comparisons of the clamp below. Like the checks above, this
    // comes before the first write to the host, so a refused call leaves the previous request
    // intact.
    if (!isfinite(volume))
        return adhoc_error(ctx, "invalid PCM volume");
    volume = volume < 0 ? 0 : volume > 1 ? 1 : volume;

    snprintf(host->stream_group, sizeof host->stream_group, "%s", group);
    host->stream_sequence = argc >= 3 ? menu_value_to_int(&argv[2]) : -1;
    host->stream_loop = argc >= 4 ? menu_value_to_int(&argv[3]) : 1;
    // Changes on each accepted start, so a reader can tell a second start of the same group from
    // the first.
    host->stream_generation++;
    // The clamp keeps the result within 0 to 128; a volume of 0.5 becomes 64.
    host->stream_volume = (int32_t)round(volume * MENU_STREAM_VOLUME_SCALE);
    host->stream_paused = 0;
    host->stream_requested = 1;
    if (host->music_request_hook)
        host->music_request_hook(host);
    return 0;
}

int32_t menu_native_sound(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    if (!host)
        return 0;
    switch ((intptr_t)data) {
    case MENU_SOUND_PLAY: {
        const char *name = menu_arg_string(argc, argv, 0);
        if (name)
            menu_sound_cue(host, name);
        return 0;
    }
    case MENU_SOUND_KEEP_MUSIC:
        menu_request_music(host, menu_arg_string(argc, argv, 0));
        return 0;
    case MENU_SOUND_FADE_OUT_MUSIC:
        if (host->music_volume_hook)
            host->music_volume_hook(argc >= 1 ? menu_number_to_float(adhoc_to_double(&argv[0])) : 0.0f);
        menu_request_music(host, "");
        return 0;
    case MENU_SOUND_START_STREAM:
        return menu_start_stream(host, ctx, argc, argv);
    case MENU_SOUND_STOP_STREAM:
        // A stop is a request too: with the flag up and the group empty, menu_get_pcm_stream
        // returns an empty string rather than null.
        host->stream_group[0] = 0;
        host->stream_paused = 0;
        host->stream_requested = 1;
        return 0;
    case MENU_SOUND_PAUSE_STREAM:
        host->stream_paused = argc >= 1 && adhoc_is_true(&argv[0]);
        return 0;
    case MENU_SOUND_IS_PLAYING_STREAM:
        adhoc_make_int(out, host->stream_playing);
        return 0;
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* What the main side reads of the PCM stream request                   */

const char *menu_get_pcm_stream(MenuHost *host, int32_t *out_volume)
{
    if (out_volume)
        *out_volume = host ? host->stream_volume : 0;
    return host && host->stream_requested ? host->stream_group : nullptr;
}

// Without a host the sequence and loop read -1 and 1, the same values a start gets when the script
// leaves them out.
void menu_get_pcm_stream_params(MenuHost *host, int32_t *out_sequence, int32_t *out_loop, int32_t *out_generation)
{
    if (out_sequence)
        *out_sequence = host ? host->stream_sequence : -1;
    if (out_loop)
        *out_loop = host ? host->stream_loop : 1;
    if (out_generation)
        *out_generation = host ? host->stream_generation : 0;
}

int menu_is_pcm_stream_paused(MenuHost *host)
{
    return host ? host->stream_paused : 0;
}

void menu_set_pcm_stream_playing(MenuHost *host, int playing)
{
    if (host)
        host->stream_playing = playing;
}
