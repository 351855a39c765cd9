/*
 * menu_dialog.cpp: the confirmation dialog that the scripts and the main
 * loop show over the current page: the shared dialog project's
 * "ConfirmDialog" page slides up from below the screen and fades in,
 * takes keys, a controller, the mouse or a scripted answer, and leaves
 * upward when confirmed or downward when cancelled. It runs its own
 * frames; the host underneath keeps its widgets moving but gets no input.
 * The dialog page is shared by every host and put back as the project
 * laid it out when the dialog ends.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/video.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define IS(a, b) (strcmp((a), (b)) == 0)

#define DIALOG_SCREEN_H 480.0f
#define DIALOG_MESSAGE_W 300.0f
#define DIALOG_MESSAGE_H 50.0f
#define DIALOG_MESSAGE_MIN_H 82.0f
#define DIALOG_MESSAGE_PAD 32.0f
/* input is taken, and a closing dialog finishes, after half a second */
#define DIALOG_SETTLE_SECONDS 0.5f
#define DIALOG_DT_MAX 0.1f
#define DIALOG_TICK (1.0f / 60.0f)
// A tick falls due slightly below a whole one, so a 1/60 s frame that rounds to just under 1 still
// runs its tick instead of slipping to the next frame.
#define DIALOG_TICK_DUE 0.999999
/* The most of a message the dialog lays out: far more than its 300-wide
 * box can show on a 480-line screen, and a hostile megabyte laid out and
 * drawn every frame would stall the dialog. */
#define DIALOG_MESSAGE_MAX 4096

// Returns -1 for a null project or an unknown name. The loop runs to the end, so of two pages with
// the same name the later one wins.
int32_t menu_dialog_page(UiProject *dialog, const char *name)
{
    int32_t found = -1;
    for (int32_t page = 0; dialog && page < ui_page_count(dialog); page++) {
        const char *page_name = ui_page_name(dialog, page);
        if (page_name && IS(page_name, name))
            found = page;
    }
    return found;
}

/* Cuts a text to at most `max` bytes, before a whole UTF-8 sequence. */
static void menu_cut_text(char *text, size_t max)
{
    if (!text || strlen(text) <= max)
        return;
    // A byte of the form 10xxxxxx continues a sequence, so the cut moves back until it stands on a
    // first byte. With max 4 and "abc" followed by a two-byte character, text[4] is a
    // continuation, n drops to 3 and "abc" remains.
    size_t n = max;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
        n--;
    text[n] = 0;
}

// Accepts a null widget, so a page that lacks one of the optional parts is laid out without it.
static void menu_show_widget(UiWidget *widget, int flag)
{
    if (widget)
        widget->visible = flag;
}

/* The parts of the page a dialog moves, answers through and labels. */
typedef struct MenuDialogParts {
    UiWidget *root, *dialog, *message_box, *buttons;
    UiWidget *ok, *yes, *no;
} MenuDialogParts;

// State of one running dialog, built by menu_dialog_open and living on the stack of
// menu_show_dialog. It goes through opening, waiting and closing; result leaves -1 once, and
// closing follows on the next pass of the loop.
typedef struct MenuDialog {
    MenuHost *host;
    UiProject *project;
    int32_t page;
    MenuDialogParts parts;
    int yesno;
    // The highlighted choice and the value a confirmation returns: 1 for Yes, 0 for No. A
    // one-button dialog keeps it at 1.
    int32_t current;
    // -1 while unanswered, then 0 for cancelled or 1 for confirmed; it also picks the side the
    // dialog leaves by.
    int32_t result;
    const char *title_text;
    int closing;
    float time; /* since opening, then since closing began; counted in ticks */
    // target_y is the resting place that centres the dialog, goal_y the off-screen place it leaves
    // for, set only while closing.
    float target_y, goal_y;
    // Both are per tick: the share of the remaining distance to move, and the amount of opacity to
    // add or take away.
    float position_factor, opacity_step;
    // Time not yet spent on a tick, in units of ticks, carried from frame to frame.
    double ticks;
    uint64_t clock;
} MenuDialog;

static const char *menu_dialog_title_key(int32_t kind)
{
    return kind == 0 ? "Confirm" : kind == 2 ? "Incomplete" : "Dialog";
}

// Works from the inside out: the measured message sets the height of its box, the box places the
// buttons, the buttons set the dialog's height, and that height gives the resting place. Changing
// the order would use heights left by an earlier message.
static void menu_dialog_lay_out(MenuDialog *d, const char *title, const char *message, int32_t kind,
                                const char *label1, const char *label2)
{
    MenuDialogParts *p = &d->parts;
    int caution = kind == 2;
    UiWidget *title_box = ui_find_child(p->dialog, "Title");
    menu_show_widget(ui_find_child(title_box, "title"), !caution);
    menu_show_widget(ui_find_child(title_box, "bg"), !caution);
    menu_show_widget(ui_find_child(title_box, "titleE"), caution);
    menu_show_widget(ui_find_child(title_box, "bgE"), caution);
    menu_show_widget(ui_find_child(p->message_box, "caution"), caution);
    const char *text = title && title[0] ? title : ui_translate(d->project, d->page, nullptr, menu_dialog_title_key(kind));
    d->title_text = text ? text : "";
    ui_set_widget_text(ui_find_child(title_box, caution ? "titleE" : "title"), d->title_text);

    UiWidget *line = ui_find_child(p->message_box, "message");
    float size[2] = {0, 0};
    if (line) {
        ui_set_widget_text(line, message ? message : "");
        menu_cut_text(line->text, DIALOG_MESSAGE_MAX);
        // The page is shared, so size and scale are reset before breaking and fitting; otherwise
        // this message would be laid out from the values the previous one left.
        line->w = DIALOG_MESSAGE_W;
        line->h = DIALOG_MESSAGE_H;
        line->scale_x = line->scale_y = 1.0f;
        ui_break_text_lines(d->project, line, DIALOG_MESSAGE_W);
        ui_fit_text_width(d->project, line);
        ui_measure_text_face(d->project, line, size);
    }
    if (p->message_box) {
        // A text 100 high gives a box of 132; one 40 high would give 72 and is raised to 82.
        p->message_box->h = fmaxf(DIALOG_MESSAGE_MIN_H, size[1] + DIALOG_MESSAGE_PAD);
        if (p->buttons)
            p->buttons->y = p->message_box->y + p->message_box->h;
    }
    if (p->buttons)
        p->dialog->h = p->buttons->y + p->buttons->h;
    // Centres the dialog on the screen: a height of 200 rests at y = 140.
    d->target_y = (DIALOG_SCREEN_H - p->dialog->h) * 0.5f;
    UiWidget *bg = ui_find_child(p->dialog, "bg");
    if (bg)
        bg->h = p->dialog->h;

    menu_show_widget(p->ok, !d->yesno);
    menu_show_widget(ui_find_child(p->buttons, "YesNo"), d->yesno);
    // The two labels go to the Yes and No widgets only; a one-button dialog keeps the label its OK
    // widget already has. A null or empty label falls back to the default.
    ui_set_widget_text(ui_find_child(p->yes, "label"), label1 && label1[0] ? label1 : "OK");
    ui_set_widget_text(ui_find_child(p->no, "label"), label2 && label2[0] ? label2 : "Cancel");
}

static UiWidget *menu_dialog_button(const MenuDialog *d)
{
    return d->yesno ? (d->current == 1 ? d->parts.yes : d->parts.no) : d->parts.ok;
}

static void menu_dialog_highlight(MenuDialog *d)
{
    if (d->parts.yes)
        d->parts.yes->active = d->yesno && d->current == 1;
    if (d->parts.no)
        d->parts.no->active = d->yesno && d->current == 0;
    if (d->parts.ok)
        d->parts.ok->active = !d->yesno;
    ui_set_focus(d->project, menu_dialog_button(d));
}

// Only records the answer and plays its sound. menu_show_dialog sees result at or above 0 on its
// next check and starts the closing.
static void menu_dialog_answer(MenuDialog *d, int32_t result, const char *sound)
{
    d->result = result;
    menu_play_sound(d->host, sound);
}

// Confirming returns the highlighted choice, so Enter on No gives 0 just as a cancel does, but
// with the "ok" sound.
static void menu_dialog_key(MenuDialog *d, const InputEvent *e)
{
    switch (e->key) {
    case SDLK_ESCAPE:
        // The same key code means different things by source: from a controller it confirms the
        // choice, from the keyboard it cancels.
        if (e->from_controller)
            menu_dialog_answer(d, d->current, "ok");
        else
            menu_dialog_answer(d, 0, "cancel");
        break;
    case SDLK_F4:
        menu_dialog_answer(d, 0, "cancel");
        break;
    case SDLK_INSERT:
        if (e->from_controller)
            menu_dialog_answer(d, 0, "cancel");
        break;
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
        // With one button there is nothing to move to, and current has to stay 1 for a
        // confirmation to return 1.
        if (d->yesno) {
            d->current = !d->current;
            menu_play_sound(d->host, "cursor");
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        menu_dialog_answer(d, d->current, "ok");
        break;
    default:
        break;
    }
}

static void menu_dialog_input(MenuDialog *d)
{
    const AppSettings *settings = app_settings();
    int desktop = settings ? settings->live.desktop_menu : 0;
    // The array order makes the picked index equal to the choice: 0 is No and 1 is Yes, so index
    // can be stored straight into current.
    UiWidget *buttons[2] = {d->yesno ? d->parts.no : d->parts.ok, d->parts.yes};
    InputEvent e;
    while (input_poll_event(&e)) {
        int32_t click = 0;
        // The pick runs before the test below, so it still sees the events whose answers are
        // dropped.
        int32_t index = menu_frontend_dialog_pick(d->project, desktop, buttons, d->yesno ? 2 : 1, &e, &click);
        // Events are drained and dropped, not kept, during the first half second and while
        // closing, so a key still being pressed from the page before can't answer. Once a result
        // is set, later events in the same batch can't change it.
        if (d->closing || d->time < DIALOG_SETTLE_SECONDS || d->result >= 0)
            continue;
        // The highlight moves before the click is handled, so a click on a button confirms that
        // button and not the one highlighted earlier.
        if (index >= 0 && d->yesno && index != d->current) {
            d->current = index;
            menu_play_sound(d->host, "cursor");
        }
        if (click == 1 || click == 2)
            menu_dialog_answer(d, click == 2 ? 0 : d->yesno ? d->current : 1, click == 2 ? "cancel" : "ok");
        else
            menu_dialog_key(d, &e);
    }
}

// Turns frame time into fixed 1/60 s steps, so the motion doesn't depend on the frame rate. A
// frame of 0.025 s is 1.5 ticks: one runs and 0.5 is carried, and the next such frame runs two.
static void menu_dialog_ticks(MenuDialog *d, float dt)
{
    UiWidget *dialog = d->parts.dialog, *root = d->parts.root;
    d->ticks += (double)dt * 60.0;
    while (d->ticks >= DIALOG_TICK_DUE) {
        d->ticks -= 1;
        d->time += DIALOG_TICK;
        if (d->closing) {
            d->goal_y = d->result != 0 ? -dialog->h : DIALOG_SCREEN_H;
            // Covers a fixed share of what is left, so the movement slows as it nears its goal:
            // with a factor of 0.2 and 340 to go, the first steps are 68 and 54.4.
            dialog->y += (d->goal_y - dialog->y) * d->position_factor;
            root->opacity = ui_approach(root->opacity, 0, -d->opacity_step);
        } else {
            dialog->y += (d->target_y - dialog->y) * d->position_factor;
            root->opacity = ui_approach(root->opacity, 1, d->opacity_step);
        }
        // The host is stepped inside the tick, so the widgets underneath move at the same pace as
        // the dialog.
        menu_update(d->host, DIALOG_TICK);
        ui_update(d->project, d->page, DIALOG_TICK);
    }
}

// Draws from back to front: car room, then the page beneath a popup or the background movie, the
// host's current page, and the dialog on top.
static void menu_dialog_frame(MenuDialog *d, float dt)
{
    MenuHost *host = d->host;
    MainMenuFrontState *front = menu_front_state();
    uint64_t begin = plat_now_ns();
    video_set_menu_pacing(1);
    video_set_ui_stretch(1);
    video_begin_frame();
    menu_draw_car_room(host, dt, 0);
    ui_set_scene_view_hook(host->ui, menu_draw_race_backdrop, host);
    if (host->page_depth >= 2 && menu_is_overlay_name(menu_current_root_name(host)))
        ui_draw_page(host->ui, host->page_stack[host->page_depth - 2]);
    else if (front->movie_state)
        menu_play_background_movie(host, menu_draw_background_movie, front->movie_state);
    ui_draw_page(host->ui, menu_get_current_page(host));
    ui_draw_frame(d->project, d->page, nullptr, nullptr);
    // The path is cleared before saving, so a request gives one picture, taken after the dialog is
    // drawn and has had half a second to settle.
    if (front->dialog_shot_path && !d->closing && d->time >= DIALOG_SETTLE_SECONDS) {
        const char *path = front->dialog_shot_path;
        front->dialog_shot_path = nullptr;
        menu_save_screenshot(path);
    }
    video_end_frame();
    if (getenv("KIVO_DIALOG_TRACE"))
        fprintf(stderr, "dialog frame: %.3f ms\n", (double)(plat_now_ns() - begin) / 1e6);
}

// Fails only without a host or a "Dialog" widget. A null project gives page -1 and so a null root.
// The other parts may be missing.
static int menu_dialog_open(MenuDialog *d, MenuHost *host, int32_t kind)
{
    *d = MenuDialog{};
    d->host = host;
    d->project = menu_front_state()->dialog_project;
    d->page = menu_dialog_page(d->project, "ConfirmDialog");
    d->result = -1;
    MenuDialogParts *p = &d->parts;
    p->root = d->page >= 0 ? ui_page_root(d->project, d->page) : nullptr;
    p->dialog = ui_find_child(p->root, "Dialog");
    if (!host || !p->dialog)
        return 0;
    p->message_box = ui_find_child(p->dialog, "Message");
    p->buttons = ui_find_child(p->dialog, "Buttons");
    p->ok = ui_find_child(p->buttons, "OK");
    UiWidget *yes_no = ui_find_child(p->buttons, "YesNo");
    p->yes = ui_find_child(yes_no, "Yes");
    p->no = ui_find_child(yes_no, "No");
    d->yesno = kind == 1 || kind == 3 || kind == 4;
    return 1;
}

// Blocks until the dialog has left the screen. Returns 1 when confirmed, 0 when cancelled or when
// the program is asked to quit, and -1 when the dialog could not be opened.
int menu_show_dialog(MenuHost *host, const char *title, const char *message, int32_t kind, const char *label1,
                     const char *label2)
{
    MenuDialog d;
    if (!menu_dialog_open(&d, host, kind))
        return -1;
    menu_dialog_lay_out(&d, title, message, kind, label1, label2);
    // Kind 3 starts on No, so a hasty Enter declines; the others start on Yes or OK.
    d.current = kind == 3 ? 0 : 1;
    int scripted = plat_dialog_answer();
    if (scripted >= 0)
        d.current = d.yesno ? (scripted != 0) : 1;
    float ratio = menu_get_cursor_speed_ratio(host);
    // At ratio 1 a tick covers a fifth of the distance and the fade takes 30 ticks, half a second;
    // at ratio 2 it is two fifths and 15 ticks.
    d.position_factor = 0.2f * ratio;
    d.opacity_step = 1.0f / ((0.5f / ratio) * 60.0f);

    UiWidget *dialog = d.parts.dialog, *root = d.parts.root;
    dialog->y = DIALOG_SCREEN_H;
    root->opacity = 0;
    ui_copy_view_state(d.project, host->ui);
    ui_start_fade(d.project, 0, 0, 0);
    ui_set_cursor_frozen(d.project, 0);
    ui_set_focus(d.project, menu_dialog_button(&d));
    ui_set_cursor_speed(d.project, ratio);
    printf("in-game dialog: %s / %s\n", d.title_text, message ? message : "");
    /* the dialog waits for the player: a log read through a pipe shows
     * what it waits for */
    fflush(stdout);
    d.clock = menu_now_ns();

    for (;;) {
        menu_dialog_input(&d);
        if (input_quit_requested())
            return 0;
        uint64_t now = menu_now_ns();
        // The cap limits a stalled frame to about six ticks, so the dialog doesn't jump to its
        // end.
        float dt = fminf((float)((double)(now - d.clock) / 1e9), DIALOG_DT_MAX);
        d.clock = now;
        // Runs once per dialog. Time restarts at 0 because from here it measures the closing.
        if (d.result >= 0 && !d.closing) {
            d.closing = 1;
            ui_set_cursor_parked(d.project, 1);
            d.time = 0;
        }
        menu_dialog_highlight(&d);
        menu_dialog_ticks(&d, dt);
        menu_dialog_frame(&d, dt);
        // A scripted answer waits as long as a player has to, then takes the same closing path. An
        // answer from the player has already set closing by this point, so it isn't overwritten.
        if (scripted >= 0 && !d.closing && d.time >= DIALOG_SETTLE_SECONDS)
            menu_dialog_answer(&d, d.current, "ok");
        menu_sleep_ms(1);
        // Closing ends by time, not by position. At a factor of 0.2, about 30 ticks leave roughly
        // 0.1 percent of the distance, under half a line of 340.
        if (d.closing && d.time >= DIALOG_SETTLE_SECONDS)
            break;
    }
    printf("dialog motion: entry=480 exit=%.1f result=%d close=%.3fs\n", d.goal_y, d.result, d.time);
    // Closing left the shared page off the screen and transparent, so it goes back to its resting
    // place and full opacity.
    dialog->y = d.target_y;
    root->opacity = 1;
    ui_copy_view_state(host->ui, d.project);
    ui_set_cursor_parked(host->ui, 0);
    // Counts the host as updated just now, so the time spent in the dialog isn't taken for one
    // long step.
    menu_set_last_menu_update(menu_now_ns());
    return d.result;
}
