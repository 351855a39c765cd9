/*
 * menu_keys.cpp: keys for the scripts. A key goes to the focused widget
 * (or the page root) and bubbles up as `onKeyPress` / `onKeyRelease`
 * until a handler answers true, then to the project object. The event
 * natives build key and activate events that the scripts queue for a
 * later tick; a key event for a bar goes through `widgetKey`, which turns
 * the key back into an action for the bar.
 */
#include "menu/menu_local.h"

#include <string.h>

// Keys come in through menu_key_event, which runs the handlers at once by way of
// menu_key_to_scripts and then applies pending page work. Scripts come in through
// menu_native_key_event, which packs an event and hands it to menu_native_script_event instead of
// calling a handler itself. For bars it attaches menu_native_widget_key as the callback, so the
// two must agree on argument order. The shared state is in the MenuHost: page stack, focus per
// page and the count of ticks since input.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* A LoggerFace that grabs the keys opens its menus with them and keeps
 * the arrows to itself; 1 when it took the key. */
static int menu_logger_grab(MenuHost *host, UiWidget *face, int32_t keysym)
{
    AdhocValue grab, arg, out;
    AdhocObject *object = face->script_object ? (AdhocObject *)face->script_object : nullptr;
    // A face without a `grab` member, or with a false one, leaves the key to the normal walk up
    // the parents.
    if (!menu_kind_is(face, "LoggerFace") || !object || !adhoc_get_member(host->vm, object, "grab", &grab) ||
        !adhoc_is_true(&grab))
        return 0;
    adhoc_make_object_value(&arg, host->context_module);
    // The result of the call is dropped, so the key counts as taken even when the face has no such
    // handler or the handler fails.
    if (keysym == MENU_KEY_ESCAPE || keysym == MENU_KEY_INSERT) {
        menu_call_member(host, object, menu_widget_label(face), "onLoggerMenu", 1, &arg, &out);
        return 1;
    }
    if (keysym == MENU_KEY_RETURN || keysym == MENU_KEY_KP_ENTER) {
        menu_call_member(host, object, menu_widget_label(face), "onLoggerPopup", 1, &arg, &out);
        return 1;
    }
    // The arrow keysyms are consecutive, 0xFF51 (left) to 0xFF54 (down), so one range test covers
    // all four.
    return keysym >= MENU_KEY_LEFT && keysym <= MENU_KEY_DOWN;
}

// Returns 1 when a handler took the key. A handler that stops with a script error counts as taking
// it too, so the widgets above and the project never see that key.
int menu_key_to_scripts(MenuHost *host, int32_t keysym, int32_t release)
{
    int32_t page = menu_get_current_page(host);
    if (!host || page < 0 || keysym == 0)
        return 0;
    // Reset before a handler is looked for, so presses and releases count as input even when no
    // script answers.
    host->ticks_since_input = 0;
    menu_validate_focus(host);
    page = menu_get_current_page(host);
    UiWidget *focus = host->page_focus[page] ? host->page_focus[page] : menu_page_root(host, page);
    if (!focus)
        return 0;
    // Only presses are offered to the logger; the release of a key it took still bubbles as
    // `onKeyRelease`.
    if (!release && menu_logger_grab(host, focus, keysym))
        return 1;
    const char *handler = release ? "onKeyRelease" : "onKeyPress";
    for (UiWidget *w = focus; w; w = w->parent) {
        AdhocValue result;
        // The target climbs with w, but the event keeps the focused widget as its source, so a
        // parent's handler can tell where the key began.
        int rc = menu_send_event(host, w, focus, handler, keysym, 2, &result);
        if (rc < 0 || (rc == 1 && adhoc_is_true(&result)))
            return 1;
    }
    AdhocValue args[2], result;
    adhoc_make_object_value(&args[0], host->context_module);
    adhoc_make_object_value(&args[1], menu_event_object(host, focus, keysym));
    int rc = menu_call_member(host, host->project_module, host->name, handler, 2, args, &result);
    return rc < 0 || (rc == 1 && adhoc_is_true(&result));
}

void menu_key_event(MenuHost *host, int32_t keysym, int32_t release)
{
    if (!host || host->page_depth == 0 || keysym == 0)
        return;
    // Applied to presses and releases alike, so the handlers see a matching pair as long as the
    // page stays the same.
    if (keysym == MENU_KEY_PAUSE && menu_project_module_is(host, "VXmodeProject")) {
        const char *page = ui_page_name(host->ui, menu_get_current_page(host));
        if (page && IS(page, "StatusRoot"))
            keysym = MENU_KEY_KP_ENTER;
    }
    menu_key_to_scripts(host, keysym, release);
    // Runs whether or not the key was taken, and only once the walk over the widgets has ended.
    menu_apply_pending(host);
}

/* ------------------------------------------------------------------ */
/* Event natives                                                        */

enum { MENU_EVENT_KEY_PRESS = 0, MENU_EVENT_KEY_RELEASE = 1, MENU_EVENT_ACTIVATE = 2 };

static int32_t menu_native_widget_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    static const struct {
        int32_t keysym, action;
    } keys[] = {{MENU_KEY_RETURN, MENU_INPUT_ACTIVATE}, {MENU_KEY_ESCAPE, MENU_INPUT_CANCEL},
                {MENU_KEY_LEFT, MENU_INPUT_LEFT},       {MENU_KEY_UP, MENU_INPUT_UP},
                {MENU_KEY_RIGHT, MENU_INPUT_RIGHT},     {MENU_KEY_DOWN, MENU_INPUT_DOWN}};
    adhoc_make_nil(out);
    UiWidget *widget = argc >= 2 ? menu_widget_of(&argv[0]) : nullptr;
    if (!widget)
        return 0;
    int32_t keysym = menu_value_to_int(&argv[1]);
    // A key outside the table does nothing: keypad enter (0xFF8D) is not return (0xFF0D) here.
    for (const auto &k : keys)
        if (k.keysym == keysym)
            menu_value_widget_input((MenuHost *)data, widget, k.action);
    return 0;
}

int32_t menu_native_key_event(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    // The data pointer carries the event kind as a number, which is why the host has to come from
    // the context.
    int32_t kind = (int32_t)(intptr_t)data;
    if (argc < (kind == MENU_EVENT_ACTIVATE ? 2 : 3))
        return adhoc_error(ctx, "photo event: missing arguments");
    MenuHost *host = menu_host_of(ctx);
    AdhocValue v;
    AdhocObject *photo_event = adhoc_new_object(ctx, "PhotoEvent", nullptr, nullptr, nullptr);
    adhoc_set_member(ctx, photo_event, "widget", &argv[1]);
    if (kind == MENU_EVENT_ACTIVATE)
        adhoc_make_int(&v, 0);
    else
        v = argv[2];
    adhoc_set_member(ctx, photo_event, "keysym", &v);

    UiWidget *widget = menu_widget_of(&argv[1]);
    // Only presses take this route; a bar's release is queued like that of other widgets. The
    // callback later reads the widget and keysym in the order packed here.
    if (kind == MENU_EVENT_KEY_PRESS && (menu_kind_is(widget, "ScaleBar") || menu_kind_is(widget, "SliderBar"))) {
        AdhocValue args[3];
        adhoc_make_native(&args[0], ctx, "widgetKey", menu_native_widget_key, host);
        args[1] = argv[1];
        args[2] = argv[2];
        return menu_native_script_event(ctx, nullptr, nullptr, 3, args, out);
    }
    AdhocObject *more = adhoc_new_array(ctx);
    adhoc_make_object_value(&v, photo_event);
    adhoc_array_push(ctx, more, &v);
    // Key handlers thus get one extra argument, the event; `onActivate` gets two, the event and
    // the widget.
    if (kind == MENU_EVENT_ACTIVATE)
        adhoc_array_push(ctx, more, &argv[1]);
    static const char *const methods[] = {"onKeyPress", "onKeyRelease", "onActivate"};
    AdhocValue args[4];
    args[0] = argv[0];
    args[1] = argv[1];
    adhoc_make_string(&args[2], ctx, methods[kind < 0 || kind > 2 ? 0 : kind]);
    adhoc_make_object_value(&args[3], more);
    return menu_native_script_event(ctx, nullptr, (void *)1, 4, args, out);
}
