/*
 * menu_profile_chooser.cpp: the modal "Select Player Profile" list on the
 * dialog project's confirmation page: one row per readable slot, moved
 * with keys, the pointer or the automation words, drawn over the host's
 * current page until an answer exists.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/video.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Runs a modal loop of its own that lets the player pick a saved profile, and returns the slot
// number or 0 for none. menu_choose_profile collects the used slots, fills the rows and calls
// menu_chooser_run, which rearranges the borrowed confirmation dialog, loops and then puts its
// layout back. Each pass takes one automation word, then the waiting input events, then draws a
// frame. These steps share the ProfileChooser, and the loop ends once its answer is no longer
// negative or a quit is requested.
#define CHOOSER_ROW_LAYOUT "Composite {name string {\"Profiles\"} geometry rectangle {0 45 320 300}}"

// Rows start 32 apart and are 24 high, which leaves a gap of 8; the last of the eight starts at
// 224 and ends at 248.
enum { CHOOSER_ROWS = 8, CHOOSER_ROW_STEP = 32, CHOOSER_ROW_W = 260, CHOOSER_ROW_H = 24 };

typedef struct ProfileChooser {
    MenuHost *host;
    UiProject *project;
    int32_t page;
    UiWidget *dialog, *profiles;
    UiWidget *rows[CHOOSER_ROWS];
    // Maps a row to its slot number, since empty slots get no row: with slots 1, 3 and 4 in use,
    // row 1 stands for slot 3.
    int32_t slots[CHOOSER_ROWS];
    // selection is a row index from 0 to count - 1. answer is -1 while the list is open, 0 for
    // cancelled, otherwise a slot number.
    int32_t count, selection, answer;
    int shot;
} ProfileChooser;

/* The eight rows, built once into the dialog from its "Yes" button. */
static UiWidget *menu_chooser_rows(ProfileChooser *c)
{
    // Rows from an earlier opening are still in the dialog and are used again. If building them
    // stops short, menu_choose_profile finds fewer than eight children and gives up.
    UiWidget *profiles = ui_find_child(c->dialog, "Profiles");
    if (profiles)
        return profiles;
    UiWidget *yes = ui_find_child(ui_find_child(ui_find_child(c->dialog, "Buttons"), "YesNo"), "Yes");
    profiles = ui_widget_from_text(c->project, c->page, CHOOSER_ROW_LAYOUT);
    if (!profiles)
        return nullptr;
    ui_append_child(c->dialog, profiles);
    for (int32_t i = 0; yes && i < CHOOSER_ROWS; i++) {
        UiWidget *row = ui_clone_widget(c->project, yes);
        if (!row)
            break;
        row->x = 30;
        row->y = (float)(i * CHOOSER_ROW_STEP);
        row->w = CHOOSER_ROW_W;
        row->h = CHOOSER_ROW_H;
        // The clone's children still have the button's size and must be widened with the row.
        for (int32_t k = 0; k < row->child_count; k++) {
            row->children[k]->w = CHOOSER_ROW_W;
            row->children[k]->h = CHOOSER_ROW_H;
        }
        ui_append_child(profiles, row);
    }
    return profiles;
}

static void menu_chooser_move(ProfileChooser *c, int32_t delta)
{
    // Wraps at both ends. Adding count keeps the left side from going negative: with 3 rows, going
    // up from row 0 gives (0 - 1 + 3) % 3 = 2. count must be above 0.
    c->selection = (c->selection + delta + c->count) % c->count;
}

static void menu_chooser_automation(ProfileChooser *c)
{
    char word[64];
    if (!menu_next_automation_word(menu_front_state()->automation_inputs, word, sizeof word))
        return;
    if (strcmp(word, "shot") == 0)
        c->shot = 1;
    else if (strcmp(word, "up") == 0)
        menu_chooser_move(c, -1);
    else if (strcmp(word, "down") == 0)
        menu_chooser_move(c, 1);
    else if (strcmp(word, "accept") == 0)
        c->answer = c->slots[c->selection];
    else if (strcmp(word, "back") == 0)
        c->answer = 0;
}

static void menu_chooser_key(ProfileChooser *c, const InputEvent *e)
{
    switch (e->key) {
    case SDLK_ESCAPE:
        // Escape from a controller accepts the selected row, while Escape from the keyboard
        // cancels. Insert below cancels only when it comes from a controller.
        c->answer = e->from_controller ? c->slots[c->selection] : 0;
        break;
    case SDLK_F4:
        c->answer = 0;
        break;
    case SDLK_INSERT:
        if (e->from_controller)
            c->answer = 0;
        break;
    case SDLK_UP:
    case SDLK_DOWN:
        menu_chooser_move(c, e->key == SDLK_UP ? -1 : 1);
        menu_sound_cue(c->host, "cursor");
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        c->answer = c->slots[c->selection];
        break;
    default:
        break;
    }
}

static void menu_chooser_events(ProfileChooser *c)
{
    const AppSettings *settings = app_settings();
    int desktop = settings ? settings->live.desktop_menu : 0;
    InputEvent e;
    while (input_poll_event(&e)) {
        int32_t click = 0;
        int32_t index = menu_frontend_dialog_pick(c->project, desktop, c->rows, c->count, &e, &click);
        // Pointing at a row selects it, and the cue sounds only when the selection changes. An
        // index outside the rows is ignored.
        if (index >= 0 && index < c->count && index != c->selection) {
            c->selection = index;
            menu_sound_cue(c->host, "cursor");
        }
        // A click value of 2 cancels and 1 accepts the row under the pointer; a 1 outside the rows
        // does nothing. Only events without a click are tried as keys.
        if (click == 2)
            c->answer = 0;
        else if (click == 1 && index >= 0 && index < c->count)
            c->answer = c->slots[index];
        else if (!click)
            menu_chooser_key(c, &e);
    }
}

static void menu_chooser_frame(ProfileChooser *c, float dt)
{
    for (int32_t i = 0; i < c->count; i++)
        c->rows[i]->active = i == c->selection;
    ui_set_focus(c->project, c->rows[c->selection]);
    // The step is capped at 0.1 so that a long stall does not make the dialog's animation jump.
    ui_update(c->project, c->page, fminf(dt, 0.1f));
    MainMenuFrontState *front = menu_front_state();
    video_set_menu_pacing(1);
    video_set_ui_stretch(1);
    video_begin_frame();
    // The host's page is drawn first, so that the dialog lies over it.
    ui_draw_page(c->host->ui, menu_get_current_page(c->host));
    ui_draw_frame(c->project, c->page, nullptr, nullptr);
    if (c->shot && front->dialog_shot_path) {
        const char *path = front->dialog_shot_path;
        // Cleared before saving, so one path gives one picture. The request flag is dropped after
        // the frame even if there was no path.
        front->dialog_shot_path = nullptr;
        menu_save_screenshot(path);
    }
    c->shot = 0;
    video_end_frame();
}

// The dialog is shared with ordinary confirmations, so what the chooser resizes or hides is noted
// here and put back; visible follows the order of kept.
typedef struct ChooserSaved {
    float dialog_y, dialog_h, bg_h;
    int32_t visible[4];
} ChooserSaved;

static void menu_chooser_visible(UiWidget *w, int32_t flag)
{
    if (w)
        w->visible = flag;
}

static int32_t menu_chooser_run(ProfileChooser *c)
{
    UiWidget *message = ui_find_child(c->dialog, "Message"), *buttons = ui_find_child(c->dialog, "Buttons");
    UiWidget *title = ui_find_child(c->dialog, "Title"), *bg = ui_find_child(c->dialog, "bg");
    UiWidget *kept[4] = {message, buttons, ui_find_child(message, "message"), ui_find_child(message, "caution")};
    ChooserSaved saved = {c->dialog->y, c->dialog->h, bg ? bg->h : 0, {}};
    for (int i = 0; i < 4; i++)
        saved.visible[i] = kept[i] ? kept[i]->visible : 0;
    menu_chooser_visible(kept[3], 0);
    menu_chooser_visible(kept[2], 0);
    menu_chooser_visible(ui_find_child(title, "bgE"), 0);
    menu_chooser_visible(ui_find_child(title, "titleE"), 0);
    // The height follows the row count, centred on a height of 480: 3 rows give 3 * 32 + 60 = 156
    // and y = 162, 8 rows give 316 and y = 82.
    c->dialog->h = (float)(c->count * CHOOSER_ROW_STEP + 60);
    c->dialog->y = (480.0f - c->dialog->h) * 0.5f;
    if (bg)
        bg->h = c->dialog->h;
    menu_chooser_visible(message, 1);
    menu_chooser_visible(buttons, 0);
    c->profiles->visible = 1;
    ui_page_root(c->project, c->page)->opacity = 1;
    ui_set_widget_text(ui_find_child(title, "title"), "Select Player Profile");
    ui_start_fade(c->project, 0, 0, 0);
    // The view state is taken over from the host's project and handed back after the loop, so the
    // two agree when control changes sides.
    ui_copy_view_state(c->project, c->host->ui);
    ui_set_cursor_parked(c->project, 0);
    ui_set_cursor_frozen(c->project, 0);

    uint64_t clock = menu_now_ns();
    while (c->answer < 0 && !input_quit_requested()) {
        menu_chooser_automation(c);
        menu_chooser_events(c);
        uint64_t now = menu_now_ns();
        float dt = (float)((double)(now - clock) / 1e9);
        clock = now;
        menu_chooser_frame(c, dt);
        menu_sleep_ms(1);
    }

    c->profiles->visible = 0;
    for (int32_t i = 0; i < c->profiles->child_count; i++)
        c->profiles->children[i]->active = 0;
    c->dialog->y = saved.dialog_y;
    c->dialog->h = saved.dialog_h;
    if (bg)
        bg->h = saved.bg_h;
    for (int i = 0; i < 4; i++)
        menu_chooser_visible(kept[i], saved.visible[i]);
    ui_copy_view_state(c->host->ui, c->project);
    ui_set_cursor_parked(c->host->ui, 0);
    menu_set_last_menu_update(menu_now_ns());
    // A quit request leaves the answer at -1, which is reported as 0, like a cancel.
    return c->answer < 0 ? 0 : c->answer;
}

int menu_choose_profile(MenuHost *host)
{
    ProfileChooser c = {};
    c.host = host;
    // Must be negative, or the loop would end before its first frame.
    c.answer = -1;
    char names[CHOOSER_ROWS][MENU_PLAYER_NAME_BYTES];
    for (int32_t slot = 1; slot <= MENU_PROFILE_SLOTS && c.count < CHOOSER_ROWS; slot++) {
        MenuSlotSummary summary = {};
        if (menu_game_slot_summary(slot, &summary) < 1)
            continue;
        snprintf(names[c.count], sizeof names[c.count], "%s", summary.name);
        c.slots[c.count++] = slot;
    }
    // Returning here also keeps count above 0 for the wrap in menu_chooser_move and the row
    // lookups.
    if (c.count == 0) {
        menu_show_dialog(host, "Player Profiles", "No saved profiles found. Create a profile from Save Games.", 0, "OK",
                         nullptr);
        return 0;
    }
    c.project = menu_front_state()->dialog_project;
    c.page = c.project ? menu_dialog_page(c.project, "ConfirmDialog") : -1;
    c.dialog = c.page >= 0 ? ui_find_child(ui_page_root(c.project, c.page), "Dialog") : nullptr;
    c.profiles = c.dialog ? menu_chooser_rows(&c) : nullptr;
    if (!c.profiles || c.profiles->child_count < CHOOSER_ROWS)
        return 0;
    // All eight rows are reset because they keep their text and state from the last opening; those
    // past count are hidden.
    for (int32_t i = 0; i < CHOOSER_ROWS; i++) {
        UiWidget *row = c.profiles->children[i];
        row->visible = i < c.count;
        row->active = 0;
        if (i < c.count) {
            char label[128];
            // The label shows the slot number, not the row index, so slot 3 reads "3: " and its
            // name even as the second row.
            snprintf(label, sizeof label, "%d: %s", c.slots[i], names[i]);
            ui_set_widget_text(ui_find_child(row, "label"), label);
            c.rows[i] = row;
        }
    }
    int32_t answer = menu_chooser_run(&c);
    printf("local profile selected: %d\n", answer);
    fflush(stdout);
    menu_sound_cue(host, answer > 0 ? "ok" : "cancel");
    return answer;
}
