/*
 * screens_pause.cpp: the pause menu over a paused race (resume, retry,
 * leave, and the screen settings that change the race colour correction)
 * with its mouse pointer, and the colour-correction option.
 */
#include "present/screens/screens_pause_local.h"

#include "game/game.h"
#include "platform/video.h"
#include "ui/ui.h"

#include <stdlib.h>
#include <string.h>

namespace {

/* What stands in for an unreadable option: the last words set this run. */
int32_t g_race_words[4];
int32_t g_replay_words[4];

const int kRule = SCREENS_NAMES_ANY_CASE;

void load_cursor(PauseScreen *s)
{
    // As long as the cursor is null each call tries the load again, and the pointer is simply not
    // drawn. The error text is dropped.
    if (s->cursor)
        return;
    char error[128];
    s->cursor = ui_load_project(s->volume, "cursor", error, sizeof(error));
}

/* Left and right keys follow the movie's last navigation request; one
 * made while the movie is being (re)opened waits for the player. */
void navigate(PauseScreen *s, int all)
{
    // During the open, s->player is not yet set, so the request has to be kept in the record. A
    // later request replaces an earlier one, and the last one counts.
    if (s->opening)
        s->pending_navigation = all ? 2 : 1;
    else
        strb_enable_side_keys(s->player, all);
}

/* The colour-correction word an item names: brightness is word 0, the
 * movie's other item word 1. The item is the first argument's text field
 * whatever its kind. */
int item_word(const StrbValue *item)
{
    char text[STRB_STRING_SIZE];
    // The copy is given its own terminator, so the comparison ends even when the movie's string
    // fills its whole array.
    memcpy(text, item->string, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    return screens_name_is(kRule, text, "BRIGHTNESS") ? 0 : 1;
}

void set_value(const StrbValue *args, int count)
{
    int32_t words[4];
    // All four words are loaded first because the option is saved as a whole; only the named one
    // changes and the other three go back as they were.
    raceui_load_color_correction(words);
    words[item_word(&args[0])] = screens_arg_int(args, count, 1);
    // Kept in memory as well, so that the new value can still be read back in this run if the
    // option cannot.
    memcpy(g_race_words, words, sizeof(words));
    save_set_option_ints("race_color_correction", words, 4);
}

StrbHost pause_host(PauseScreen *s)
{
    StrbHost host = {};
    host.call = raceui_pause_command;
    host.user = s;
    host.default_font_style = 1;
    return host;
}

} // namespace

// Returns 1 for a name it knows, even when missing arguments leave it nothing to do, and 0 for
// others. `out` starts as undefined, so commands that have no answer leave it that way.
int raceui_pause_command(void *user, const char *name, const StrbValue *args, int count, StrbValue *out)
{
    PauseScreen *s = (PauseScreen *)user;
    screens_set_undefined(out);
    if (!s || !name)
        return 0;
    if (screens_name_is(kRule, name, "PLAY_SOUND")) {
        if (s->sound && screens_arg_is_string(args, count, 0))
            s->sound(s->owner, args[0].string);
    } else if (screens_name_is(kRule, name, "SETVAL")) {
        if (count >= 2)
            set_value(args, count);
    } else if (screens_name_is(kRule, name, "DEFAULTVAL")) {
        int32_t words[4];
        raceui_load_color_correction(words);
        // Answers the word as it stands now, read through the same lookup that SETVAL writes by;
        // with no argument the answer is 0.
        screens_set_number(out, count < 1 ? 0 : words[item_word(&args[0])]);
    } else if (screens_name_is(kRule, name, "EXIT_MENU")) {
        const char *choice = screens_arg_text(args, count, 0);
        // The choice is compared with its case, unlike the command names. Anything but exactly
        // "exit" or "retry", an empty text included, resumes the race.
        s->result = strcmp(choice, "exit") == 0    ? PAUSE_RESULT_EXIT
                    : strcmp(choice, "retry") == 0 ? PAUSE_RESULT_RETRY
                                                   : PAUSE_RESULT_RESUME;
    } else if (screens_name_is(kRule, name, "RETRYENABLE"))
        screens_set_boolean(out, s->retry_enabled);
    else if (screens_name_is(kRule, name, "SCREENSETTINGENABLE"))
        screens_set_boolean(out, s->settings_enabled);
    else if (screens_name_is(kRule, name, "CONFIRMEXIT"))
        screens_set_boolean(out, s->confirm_exit);
    else if (screens_name_is(kRule, name, "NAVIGATEVERTICAL"))
        navigate(s, 0);
    else if (screens_name_is(kRule, name, "NAVIGATEALL"))
        navigate(s, 1);
    else
        return 0;
    return 1;
}

PauseScreen *raceui_pause_create(DiscVolume *volume, int retry_enabled, int settings_enabled, int confirm_exit,
                                 RaceScreenSoundFn sound, void *owner)
{
    PauseScreen *s = (PauseScreen *)calloc(1, sizeof(PauseScreen));
    if (!s)
        return NULL;
    s->volume = volume;
    s->retry_enabled = retry_enabled;
    s->settings_enabled = settings_enabled;
    s->confirm_exit = confirm_exit;
    s->sound = sound;
    s->owner = owner;
    screens_text_read(volume, &s->text);
    StrbHost host = pause_host(s);
    // The movie can call raceui_pause_command while it opens, before s->player is assigned. This
    // flag makes navigate() hold its request until then; without it the request would go to a null
    // player.
    s->opening = 1;
    s->player = screens_open_movie(volume, &s->text, "/menu/common/pause.strb", &host);
    s->opening = 0;
    if (!s->player) {
        screens_text_free(&s->text);
        free(s);
        return NULL;
    }
    // Only a pending 1 (vertical only) turns the side keys off. With 0, no request, or 2 they are
    // on.
    strb_enable_side_keys(s->player, s->pending_navigation != 1);
    return s;
}

// Returns 0 while the font is not ready, to be called again, and 1 when done. The cursor is loaded
// only in the call that finds the font ready, and a null screen counts as done.
int raceui_pause_preload(PauseScreen *screen)
{
    if (!screen)
        return 1;
    if (!strb_preload_font(screen->player))
        return 0;
    load_cursor(screen);
    return 1;
}

// Plays the same movie again without rebuilding the record: the texts, the cursor and the enable
// flags are kept, while the result, the pointer and any old navigation request are cleared. On
// failure it returns 0 and the screen still has to be destroyed.
int raceui_pause_reopen(PauseScreen *screen, RaceScreenSoundFn sound, void *owner)
{
    if (!screen)
        return 0;
    screen->result = PAUSE_RESULT_NONE;
    screen->pending_navigation = 0;
    screen->pointer_shown = 0;
    screen->sound = sound;
    screen->owner = owner;
    screen->opening = 1;
    int restarted = strb_restart(screen->player);
    screen->opening = 0;
    if (!restarted)
        return 0;
    strb_enable_side_keys(screen->player, screen->pending_navigation != 1);
    return 1;
}

void raceui_pause_advance(PauseScreen *screen, double seconds)
{
    if (screen)
        strb_advance(screen->player, seconds);
}

// A null screen reads as resume, so a caller waiting for a result is not left waiting.
int32_t raceui_pause_result(const PauseScreen *screen) { return screen ? screen->result : PAUSE_RESULT_RESUME; }

void raceui_pause_draw(PauseScreen *screen)
{
    if (!screen)
        return;
    strb_draw(screen->player);
    if (!screen->pointer_shown || !screen->cursor)
        return;
    /* The cursor picture's hot spot is its top centre. */
    video_set_virtual_screen(640.0f, 480.0f);
    // The picture is 32 wide, so half of that is taken off x: a pointer at 320 draws from 304. It
    // is drawn on a 480-line screen, and the 448-line one is put back afterwards for whatever
    // draws next.
    ui_draw_image(screen->cursor, "image/cursor/cursor.png", screen->pointer_x - 16.0f, screen->pointer_y, 32.0f,
                  32.0f, 1.0f);
    video_set_virtual_screen(640.0f, 448.0f);
}

void raceui_pause_key(PauseScreen *screen, int key)
{
    if (!screen)
        return;
    // Any key hides the pointer until raceui_pause_pointer next reports it as shown.
    screen->pointer_shown = 0;
    strb_key(screen->player, key);
}

int raceui_pause_pointer(PauseScreen *screen, int shown, float x, float y, int button)
{
    if (!screen)
        return 0;
    screen->pointer_shown = shown != 0;
    if (!shown)
        return 0;
    screen->pointer_x = x;
    screen->pointer_y = y;
    load_cursor(screen);
    // Button 2 becomes key 27, and the position is still passed on below, as a move without a
    // press.
    if (button == 2)
        strb_key(screen->player, 27);
    return strb_pointer(screen->player, x, y, button == 1);
}

void raceui_pause_destroy(PauseScreen *screen)
{
    if (!screen)
        return;
    // The movie goes first, since it was opened with this record's texts and with the record as
    // its host's user.
    strb_close(screen->player);
    ui_destroy_project(screen->cursor);
    screens_text_free(&screen->text);
    free(screen);
}

int raceui_load_color_correction_for(int replay, int32_t out[4])
{
    if (!out)
        return 0;
    if (save_get_option_ints(replay ? "replay_color_correction" : "race_color_correction", out, 4))
        return 1;
    // `out` is filled on this path too; the 0 returned only tells that the words came from memory
    // and not from the saved option.
    memcpy(out, replay ? g_replay_words : g_race_words, sizeof(g_race_words));
    return 0;
}

int raceui_load_color_correction(int32_t out[4]) { return raceui_load_color_correction_for(0, out); }
