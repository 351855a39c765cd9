/*
 * options_menu_input.cpp: the menus' mouse and device input: the desktop
 * mouse turned into the menu pointer on the virtual screen, W A S D as
 * the arrows, the dialogs' buttons under the mouse, and the button
 * prompts following the device the player used last.
 */
#include "frontend/options/screen/options_screen.h"

#include "platform/video.h"

/* The mouse on the 640 x 480 menu screen; 0 when it lies outside. */
static int options_menu_point(int32_t x, int32_t y, float *out_x, float *out_y)
{
    // Zeroed first, so the caller gets defined coordinates even if the conversion writes nothing.
    float vx = 0, vy = 0;
    int inside = video_window_to_virtual(x, y, &vx, &vy);
    // Only y is rescaled, from the virtual height to 480 lines: with a height of 720, y 360
    // becomes 240. A height of 0 or less passes y through and avoids the division.
    float height = video_get_virtual_height();
    *out_x = vx;
    *out_y = height > 0 ? vy * 480.0f / height : vy;
    return inside;
}

// The result is 1 even with desktop input off or the mouse outside; the menu then gets a pointer
// flagged as absent, and the event still counts as taken.
static int options_menu_pointer(MenuHost *host, int desktop_input, int32_t x, int32_t y, uint32_t action,
                                int32_t wheel)
{
    float vx, vy;
    int inside = options_menu_point(x, y, &vx, &vy);
    menu_pointer_input(host, desktop_input && inside, vx, vy, (int32_t)action, wheel);
    return 1;
}

int options_menu_desktop_input(MenuHost *host, int desktop_input, InputEvent *event)
{
    // Set before the null test, so a call without an event still updates the capture.
    input_set_mouse_capture(desktop_input);
    if (!event)
        return 0;
    if (event->is_mouse && event->absolute)
        return options_menu_pointer(host, desktop_input, event->x, event->y, event->mouse_action, event->wheel);
    // The key is rewritten in the caller's event and 0 is returned, so the caller goes on to
    // handle it as an arrow. Events that carry text are left alone, which keeps typed letters
    // intact.
    if (desktop_input && !event->is_mouse && !event->from_controller && !event->text[0]) {
        switch (event->key) {
        case SDLK_w: event->key = SDLK_UP; break;
        case SDLK_a: event->key = SDLK_LEFT; break;
        case SDLK_s: event->key = SDLK_DOWN; break;
        case SDLK_d: event->key = SDLK_RIGHT; break;
        default: break;
        }
    }
    return 0;
}

int32_t options_dialog_pick(UiProject *dialog, int desktop_input, UiWidget *const *buttons, int32_t count,
                            const InputEvent *event, int32_t *out_click)
{
    input_set_mouse_capture(desktop_input);
    if (out_click)
        *out_click = 0;
    if (!dialog || !event)
        return -1;
    // A key or controller event takes the pointer off the dialog, so no hover stays behind.
    if (!event->is_mouse) {
        ui_set_pointer(dialog, 0, 0, 0);
        return -1;
    }
    // A relative mouse event has no position to test and leaves the pointer as it was.
    if (!event->absolute)
        return -1;
    float x, y;
    if (!options_menu_point(event->x, event->y, &x, &y) || !desktop_input) {
        ui_set_pointer(dialog, 0, 0, 0);
        return -1;
    }
    ui_set_pointer(dialog, 1, x, y);
    // Hover is cleared before the search, so moving off a button leaves none marked.
    ui_set_pointer_widget(dialog, nullptr);
    // A right release counts anywhere on the menu screen: off the buttons the result is -1 with a
    // click of 2.
    if (event->mouse_action == INPUT_MOUSE_RIGHT_UP && out_click)
        *out_click = 2;
    // The first hit in array order wins; null, hidden and insensitive entries are passed over but
    // keep their index.
    for (int32_t i = 0; buttons && i < count; i++) {
        UiWidget *b = buttons[i];
        if (!b || !b->visible || b->insensitive || !ui_widget_hit(dialog, b, x, y))
            continue;
        ui_set_pointer_widget(dialog, b);
        if (event->mouse_action == INPUT_MOUSE_LEFT_UP && out_click)
            *out_click = 1;
        return i;
    }
    return -1;
}

static void options_prompt_style(MenuHost *host, int input_hints, int pad, int32_t controller_style, int other)
{
    UiProject *project = menu_get_ui_project(host);
    if (!project)
        return;
    // Hints switched off win over the device; with hints on, an event that is neither controller
    // nor other input leaves the style unchanged.
    if (!input_hints)
        ui_set_prompt_style(project, 0);
    else if (pad)
        ui_set_prompt_style(project, controller_style);
    else if (other)
        ui_set_prompt_style(project, 1);
}

void options_menu_input_device(MenuHost *host, int input_hints, const InputEvent *event)
{
    if (!event)
        return;
    options_prompt_style(host, input_hints, event->from_controller != 0, (int32_t)event->controller_style,
                         event->is_mouse || event->key != 0 || event->text[0]);
}

void options_menu_input(MenuHost *host, const AppOptionsInput *input, int input_hints, int desktop_input)
{
    if (!input)
        return;
    // The fixed 1 makes all input that is not from a controller count as keyboard or mouse.
    options_prompt_style(host, input_hints, input->from_controller != 0, input->controller_style, 1);
    input_set_mouse_capture(desktop_input);
    if (input->is_mouse && input->absolute)
        options_menu_pointer(host, desktop_input, input->x, input->y, input->mouse_action, input->wheel);
}
