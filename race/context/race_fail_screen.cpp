/*
 * race_fail_screen.cpp: the custom modes' fail screen. When the
 * elimination fails the player, the game's licence result movie is
 * reused over the last race picture with the race time and two buttons,
 * RETRY and EXIT. The record keeps a copy of the race it came from, so a
 * retry can prepare the same race again after the preparation freed it.
 */
#include "race/context/race_context_local.h"

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/video.h"
#include "race/lifted/race_pictures.h"
#include "ui/data/ui_data.h"
#include "ui/strb/strb.h"

#include <SDL2/SDL.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Runs the fail screen as one heap record hung on the context: opened with the race time, then
// stepped, fed with pad or keyboard input and drawn until it is freed. Input becomes key codes for
// the movie player. The movie answers through the command callback, which stores the button in the
// record for the query functions, and the element callback paints the grabbed race picture behind
// it. Both callbacks get the record as their user pointer, so it has to outlive the player.
#define FAIL_TEXT_TABLE "/rtext/raceUS.rt2"
#define FAIL_MOVIE "/menu/US/result_license.strb"
#define FAIL_KEY_DELAY_NS 120000000ull
// Equals 99 h 59 min 59.999 s in milliseconds; it stands for no time and is printed without
// digits.
#define FAIL_NO_TIME 359999999u

// Allocated zeroed, so a field that opening does not set starts at 0. The context points to it
// only once the movie has opened.
struct RaceFailScreen {
    StrbPlayer *player;
    TextTable text;
    // Owned here. The table in text is opened over these bytes, so they are freed after the player
    // that was given the table.
    uint8_t *text_bytes;
    int32_t state;
    // answered stays set once a button is chosen; answer_taken lets the answer be handed out a
    // single time.
    int32_t answered, retry, answer_taken;
    // Last seen state of the six pad buttons, in the order of kButtons, so that holding one counts
    // as a single press.
    int32_t held[6];
    int32_t pad_id;
    // 0 when nothing waits; otherwise the key that the step function sends once the clock reaches
    // due_ns.
    int32_t pending_key;
    uint64_t due_ns;
    VideoTexture *background;
    uint64_t opened_ns;
    int32_t advanced; /* the movie advanced once (not on the frame it opened) */
    int32_t test_key_done;
    /* the backdrop's colour grade: the curve of the cached words */
    uint8_t tone[256 * 3];
    // The colour words that tone was built from; the curve is rebuilt when they change.
    int32_t tone_words[4];
    int32_t tone_cached;
    // Multiplies the grade's own saturation. It starts at 1 and decays with each drawn backdrop,
    // not with time.
    float saturation;
    int32_t drawn_once;
    /* the race it came from */
    char course[32];
    char car[96];
    int32_t colour;
    int32_t opponent_count;
    int32_t field_size;
    int32_t thunder;
    char opponents[RACE_OPPONENTS_MAX][96];
    char time_text[24];
};

namespace {

RaceFailScreen *screen_of(const RaceContext *c) { return c ? (RaceFailScreen *)c->fail_screen : NULL; }

void set_string(StrbValue *out, const char *text)
{
    memset(out, 0, sizeof *out);
    out->kind = STRB_STRING;
    snprintf(out->string, sizeof out->string, "%s", text ? text : "");
}

/* The prize level the movie asks for, from the screen's state. */
int32_t prize_level(int32_t state)
{
    if (state == 1 || state == 2)
        return 0;
    if (state == 3)
        return 1;
    // Opening sets state 0, which falls through to 3.
    return state == 4 || state == 5 ? 2 : 3;
}

int fail_command(void *user, const char *name, const StrbValue *args, int count, StrbValue *out)
{
    return race_fail_screen_command((RaceFailScreen *)user, name, args, count, out);
}

void fail_element(void *user, const char *name, float x, float y, float w, float h, const uint8_t *)
{
    race_fail_screen_draw_backdrop((RaceFailScreen *)user, name, x, y, w, h);
}

void send_key(RaceFailScreen *s, int key)
{
    if (s->player)
        strb_key(s->player, key);
}

/* KIVO_FAIL_TEST_KEY "ms:key" with key 13 or 27; 0 when malformed. */
int read_test_key(uint32_t *ms, int *key)
{
    const char *text = getenv("KIVO_FAIL_TEST_KEY");
    // The digit tests refuse the blanks and signs that strtoul and strtol would accept. "5000:13"
    // means key 13 five seconds after opening; a delay above one day is malformed, which also
    // keeps it within 32 bits.
    if (!text || !isdigit((unsigned char)text[0]))
        return 0;
    char *end = NULL;
    unsigned long when = strtoul(text, &end, 10);
    if (!end || *end != ':' || !isdigit((unsigned char)end[1]))
        return 0;
    char *tail = NULL;
    long code = strtol(end + 1, &tail, 10);
    if (!tail || *tail || (code != 13 && code != 27) || when > 86400000ul)
        return 0;
    *ms = (uint32_t)when;
    *key = (int)code;
    return 1;
}

void free_screen(RaceFailScreen *s)
{
    if (!s)
        return;
    // The player goes first, as it was given the text table and callbacks that point at this
    // record.
    strb_close(s->player);
    if (s->background)
        video_free_texture(s->background);
    free(s->text_bytes);
    free(s);
}

} // namespace

void race_fail_time_text(uint32_t ms, char *out, size_t size)
{
    if (!out || !size)
        return;
    // Byte 0x7F stands in the place of each digit, with two places for the minutes.
    if (ms == FAIL_NO_TIME) {
        snprintf(out, size, "\x7f\x7f'\x7f\x7f.\x7f\x7f\x7f");
        return;
    }
    // 83456 ms gives 1'23.456 and 3600000 ms gives 1:00'00.000; the hour appears only when it is
    // not zero, and the leading number is not padded.
    unsigned h = ms / 3600000u, m = ms / 60000u % 60u, s = ms / 1000u % 60u, f = ms % 1000u;
    if (h > 0)
        snprintf(out, size, "%u:%02u'%02u.%03u", h, m, s, f);
    else
        snprintf(out, size, "%u'%02u.%03u", m, s, f);
}

int race_open_fail_screen(RaceContext *c, uint32_t ms)
{
    // A screen that is already open is left as it is and the call reports 0.
    if (!c || c->fail_screen)
        return 0;
    RaceFailScreen *s = (RaceFailScreen *)calloc(1, sizeof *s);
    if (!s)
        return 0;
    s->state = 0;
    s->saturation = 1.0f;
    s->pad_id = -1;
    s->opened_ns = plat_now_ns();
    snprintf(s->course, sizeof s->course, "%s", c->course_code);
    snprintf(s->car, sizeof s->car, "%s", c->car_code);
    s->colour = c->car_colour;
    // Clamped to the array's size, as this count bounds the copy loops here and in the retry.
    s->opponent_count = c->opponent_count < 0 ? 0 : c->opponent_count > RACE_OPPONENTS_MAX ? RACE_OPPONENTS_MAX
                                                                                            : c->opponent_count;
    int32_t next = race_next_field_size();
    // With no field size set, the field is the opponents plus the player: 5 opponents give 6.
    s->field_size = next ? next : s->opponent_count + 1;
    s->thunder = c->strike_thunder;
    for (int32_t i = 0; i < s->opponent_count; i++)
        snprintf(s->opponents[i], sizeof s->opponents[i], "%s", c->opponent_names[i]);
    race_fail_time_text(ms, s->time_text, sizeof s->time_text);
    uint64_t size = 0;
    s->text_bytes = c->disc ? (uint8_t *)disc_read_file(c->disc, FAIL_TEXT_TABLE, &size) : NULL;
    // The text is optional: a table that does not open is dropped and the movie is opened without
    // one.
    if (s->text_bytes && !ui_text_table_open(&s->text, s->text_bytes, size)) {
        free(s->text_bytes);
        s->text_bytes = NULL;
    }
    StrbHost host = {};
    host.call = fail_command;
    host.element = fail_element;
    host.user = s;
    s->player = c->disc ? strb_open(c->disc, FAIL_MOVIE, s->text_bytes ? &s->text : NULL, "RaceDisplay", &host) : NULL;
    // Without a disc or a movie the record is released before the context ever points to it, so a
    // failed opening leaves no screen behind.
    if (!s->player) {
        free_screen(s);
        return 0;
    }
    strb_enable_side_keys(s->player, 0);
    c->fail_screen = s;
    return 1;
}

void race_free_fail_screen(RaceContext *c)
{
    if (!c)
        return;
    // Safe to repeat in effect: with no screen there is nothing to free and the pointer stays
    // null.
    free_screen(screen_of(c));
    c->fail_screen = NULL;
}

int race_has_fail_screen(const RaceContext *c) { return screen_of(c) != NULL; }

int race_fail_screen_answered(const RaceContext *c)
{
    const RaceFailScreen *s = screen_of(c);
    return s && s->answered;
}

int race_fail_screen_retry(const RaceContext *c)
{
    const RaceFailScreen *s = screen_of(c);
    return s && s->answered && s->retry;
}

int race_fail_screen_take_answer(RaceContext *c, int *retry)
{
    RaceFailScreen *s = screen_of(c);
    // Returns 1 once per screen; *retry is written only then, so the caller must not read it after
    // a 0.
    if (!s || !s->answered || s->answer_taken)
        return 0;
    s->answer_taken = 1;
    if (retry)
        *retry = s->retry;
    return 1;
}

void race_fail_screen_press(RaceFailScreen *s, int key)
{
    if (!s)
        return;
    // Other keys go to the movie at once. 13 and 27 take two steps: a direction key now, 38 or 40,
    // then a 13 after 120 ms. The second half is sent by race_step_fail_screen, so the screen must
    // keep being stepped. Another such press within the delay replaces the waiting key and starts
    // the delay again.
    if (key != 13 && key != 27) {
        send_key(s, key);
        return;
    }
    send_key(s, key == 13 ? 38 : 40);
    s->pending_key = 13;
    s->due_ns = plat_now_ns() + FAIL_KEY_DELAY_NS;
}

int race_fail_screen_command(RaceFailScreen *s, const char *name, const StrbValue *args, int count, StrbValue *out)
{
    // Cleared before the checks, so an unknown command yields a zeroed value. Such a command still
    // returns 1; 0 is kept for missing arguments.
    if (out)
        memset(out, 0, sizeof *out);
    if (!s || !name || !out)
        return 0;
    // Command names are compared without regard to case; a name is cut at 63 characters.
    char upper[64];
    size_t n = 0;
    for (; name[n] && n < sizeof upper - 1; n++)
        upper[n] = (char)toupper((unsigned char)name[n]);
    upper[n] = 0;
    if (strcmp(upper, "PRIZELEVEL") == 0) {
        out->kind = STRB_NUMBER;
        out->number = prize_level(s->state);
    } else if (strcmp(upper, "GETTIME") == 0) {
        set_string(out, s->time_text);
    } else if (strcmp(upper, "GETTIMEDIF") == 0 || strcmp(upper, "GETTITLE") == 0 ||
               strcmp(upper, "GETLECTURE") == 0) {
        /* a failed elimination has no reference time and no title */
        set_string(out, "");
    } else if (strcmp(upper, "EXIT_MENU") == 0) {
        // Only a first argument that is exactly "retry" in lower case counts as a retry; a missing
        // one, another type or another text means exit.
        s->retry = count > 0 && args && args[0].kind == STRB_STRING && strcmp(args[0].string, "retry") == 0;
        s->answered = 1;
        fprintf(stderr, "custom modes: fail screen button %s\n", s->retry ? "RETRY" : "EXIT");
    }
    return 1;
}

void race_fail_screen_draw_backdrop(RaceFailScreen *s, const char *name, float x, float y, float w, float h)
{
    // The movie may report other elements too; just the one named "screen" gets the picture, and
    // nothing is drawn until a picture has been grabbed.
    if (!s || !name || strcmp(name, "screen") != 0 || !s->background)
        return;
    static const uint8_t white[4] = {255, 255, 255, 255};
    const RacePresentHooks *present = race_present_hooks();
    int32_t words[4] = {0, 0, 0, 0};
    int graded = present->raceui_load_race_color_correction &&
                 present->raceui_load_race_color_correction(present->user, 0, words);
    // The first picture is drawn plain even when a grade is available, and so is each one while
    // the hook is unset or reports no grade.
    if (!graded || !s->drawn_once) {
        video_draw_quad(s->background, x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, white);
        s->drawn_once = 1;
    } else {
        ToneParams params;
        race_grade_params(words, &params);
        // The tone curve depends on the words alone and is cached; the matrix below also follows
        // the decaying saturation, so it is rebuilt for each graded draw.
        if (!s->tone_cached || memcmp(words, s->tone_words, sizeof words) != 0) {
            race_build_tone_curve(&params, s->tone);
            memcpy(s->tone_words, words, sizeof words);
            s->tone_cached = 1;
        }
        uint8_t matrix[9];
        race_build_saturation_matrix(params.saturation * s->saturation, matrix);
        video_draw_clut_image(s->background, x, y, w, h, s->tone, matrix);
    }
    s->saturation = race_decay_saturation(s->saturation);
}

void race_fail_screen_pad(RaceContext *c)
{
    static const SDL_GameControllerButton kButtons[6] = {
        SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B};
    // Matches kButtons by index: a change of order in one table needs the same change in the
    // other.
    static const int kKeys[6] = {38, 40, 37, 39, 13, 27};
    RaceFailScreen *s = screen_of(c);
    if (!s)
        return;
    SDL_GameController *pad = input_get_pad(0);
    SDL_Joystick *stick = pad ? SDL_GameControllerGetJoystick(pad) : NULL;
    int32_t id = stick ? (int32_t)SDL_JoystickInstanceID(stick) : -1;
    // A change of pad, or its loss, forgets the held buttons, so a state left by the old pad
    // cannot hide a press on the new one.
    if (!pad || id != s->pad_id) {
        memset(s->held, 0, sizeof s->held);
        s->pad_id = id;
    }
    if (!pad)
        return;
    for (int i = 0; i < 6; i++) {
        int held = SDL_GameControllerGetButton(pad, kButtons[i]) != 0;
        // Counts the change from up to down; the state is stored before the press is handled.
        int pressed = held && !s->held[i];
        s->held[i] = held;
        if (pressed)
            race_fail_screen_press(s, kKeys[i]);
    }
}

int race_fail_screen_key(RaceContext *c, int32_t key)
{
    RaceFailScreen *s = screen_of(c);
    // 1 tells the caller the key was used here; without a screen, or for a key outside the list,
    // it gets 0.
    if (!s)
        return 0;
    int code;
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: code = 13; break;
    case SDLK_ESCAPE: code = 27; break;
    case SDLK_RIGHT: code = 39; break;
    case SDLK_LEFT: code = 37; break;
    case SDLK_DOWN: code = 40; break;
    case SDLK_UP: code = 38; break;
    default: return 0;
    }
    race_fail_screen_press(s, code);
    return 1;
}

void race_step_fail_screen(RaceContext *c)
{
    RaceFailScreen *s = screen_of(c);
    if (!s)
        return;
    // The first step only sets the flag, so the movie's opening frame is not skipped. Later steps
    // add a fixed 1/60 s each, whereas the key delays below follow the real clock.
    if (s->advanced)
        strb_advance(s->player, 1.0 / 60.0);
    s->advanced = 1;
    uint64_t now = plat_now_ns();
    uint32_t ms = 0;
    int key = 0;
    // The done flag is tested first, so the environment is no longer read after the key has been
    // sent.
    if (!s->test_key_done && read_test_key(&ms, &key) && now >= s->opened_ns + (uint64_t)ms * 1000000ull) {
        s->test_key_done = 1;
        fprintf(stderr, "custom modes: fail screen key %d\n", key);
        race_fail_screen_press(s, key);
    }
    // A press made just above cannot fall due in this same step, as its time lies 120 ms ahead;
    // the direction key and the 13 thus reach the movie in separate steps.
    if (s->pending_key && now >= s->due_ns) {
        int due = s->pending_key;
        s->pending_key = 0;
        send_key(s, due);
    }
}

int race_retry_failed_custom(RaceContext *c, char *msg, size_t size)
{
    RaceFailScreen *s = screen_of(c);
    if (!s) {
        race_message(msg, size, "no failed custom race");
        return 0;
    }
    /* the preparation frees the screen */
    char course[32], car[96];
    // Local copies, because list holds pointers to them while race_prepare runs and the record's
    // own strings may be gone by then.
    char names[RACE_OPPONENTS_MAX][96];
    const char *list[RACE_OPPONENTS_MAX];
    snprintf(course, sizeof course, "%s", s->course);
    snprintf(car, sizeof car, "%s", s->car);
    int32_t colour = s->colour, count = s->opponent_count, field = s->field_size, thunder = s->thunder;
    for (int32_t i = 0; i < count; i++) {
        memcpy(names[i], s->opponents[i], sizeof names[i]);
        list[i] = names[i];
    }
    // Checked before the field size or the context is touched, so a refusal changes neither and
    // the screen stays open.
    if (!course[0]) {
        fprintf(stderr, "custom modes: fail retry: course unavailable\n");
        race_message(msg, size, "custom race course unavailable");
        return 0;
    }
    race_set_next_field_size(field);
    c->licence_held = 1;
    // s must not be read from here on, which is why the locals above are used.
    if (!race_prepare(c, course, car, colour, list, NULL, count, NULL, msg, size))
        return 0;
    // The custom mode is armed on the new session, so this has to follow the preparation. With no
    // session yet the call still reports success.
    if (c->session) {
        race_arm_custom_mode(c, 1, thunder);
        fprintf(stderr, "custom modes: fail retry race start course=%s field=%d\n", course, field);
    }
    return 1;
}

void race_draw_fail_screen(RaceContext *c)
{
    RaceFailScreen *s = screen_of(c);
    if (!s)
        return;
    // Must come before the black quad, which would otherwise be what is grabbed. The previous
    // texture is passed back in on each draw, and the region is the 640 x 448 race screen while
    // the movie uses 640 x 480.
    if (video_get_window())
        s->background = video_grab_region(s->background, 0.0f, 0.0f, 640.0f, 448.0f);
    video_set_virtual_screen(640.0f, 480.0f);
    static const uint8_t black[4] = {0, 0, 0, 255};
    video_draw_quad(NULL, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, black);
    strb_draw(s->player);
}
