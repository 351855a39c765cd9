/*
 * menu_handlers.cpp: how the host calls the handlers of widgets: the
 * event object {widget, keysym, port} that every handler receives, the
 * focus events with their one-argument fallbacks, `onValueChanged`, and
 * the small widget tests the navigation code shares.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <string.h>

// The comparison is exact and case sensitive. A null widget or one without a kind matches nothing,
// so callers need no test of their own, but `kind` must not be null.
int menu_kind_is(const UiWidget *widget, const char *kind)
{
    return widget && widget->kind && strcmp(widget->kind, kind) == 0;
}

// Walks from the widget up to the root and stops at the first ancestor that is hidden or
// insensitive, so a visible button inside a hidden panel gives 0. A null widget gives 0 too.
int menu_chain_visible(const UiWidget *widget)
{
    if (!widget)
        return 0;
    for (const UiWidget *w = widget; w; w = w->parent)
        if (!w->visible || w->insensitive)
            return 0;
    return 1;
}

// The text ends up in `buffer`, cut to fit and terminated; without room for even the terminator
// the result is a constant empty string instead. With size 8 and a text of 10 characters, n
// becomes 7 and the terminator goes into buffer[7].
const char *menu_script_text(const AdhocValue *value, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return "";
    const char *text = adhoc_value_to_text(value, buffer, size);
    size_t n = strlen(text);
    if (n >= size)
        n = size - 1;
    // The converter gets `buffer` as its work space, so the text it returns may already lie there;
    // memmove allows that overlap where memcpy would not.
    memmove(buffer, text, n);
    buffer[n] = 0;
    return buffer;
}

// A null host, or a layout without a name, matches no name.
int menu_layout_name_is(MenuHost *host, const char *name)
{
    const char *layout = host ? ui_node_string(ui_project_layout(host->ui), "name") : nullptr;
    return layout && strcmp(layout, name) == 0;
}

/* Member `name` of `object` into *handler: 0 when absent or nil. */
static int menu_find_handler(MenuHost *host, AdhocObject *object, const char *name, AdhocValue *handler)
{
    return object && adhoc_get_member(host->vm, object, name, handler) && handler->tag != ADHOC_NIL;
}

// Gives 1 or -1 and never 0, which leaves 0 free for callers to mean that there was no handler.
static int menu_call_handler(MenuHost *host, const AdhocValue *handler, const char *label, const char *name,
                             int32_t argc, const AdhocValue *argv, AdhocValue *out)
{
    if (adhoc_call(host->vm, handler, argc, argv, out) < 0) {
        fprintf(stderr, "menu: %s.%s stopped with an error\n", label, name);
        return -1;
    }
    return 1;
}

// Gives 0 without a handler, 1 after a call and -1 after a script error. `out` is nil unless the
// call itself sets it.
int menu_call_member(MenuHost *host, AdhocObject *object, const char *label, const char *name, int32_t argc,
                     const AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    AdhocValue handler;
    if (!menu_find_handler(host, object, name, &handler))
        return 0;
    return menu_call_handler(host, &handler, label, name, argc, argv, out);
}

// Both arguments are built each time, but without `with_value` the count of 1 hides the second
// from the handler.
void menu_value_changed(MenuHost *host, UiWidget *widget, int with_value, int32_t value)
{
    AdhocValue args[2], out;
    adhoc_make_object_value(&args[0], host->context_module);
    adhoc_make_int(&args[1], value);
    menu_call_member(host, menu_widget_object(host, widget), menu_widget_label(widget), "onValueChanged",
                     with_value ? 2 : 1, args, &out);
}

// Without a source the `widget` member is still set, to nil.
AdhocObject *menu_event_object(MenuHost *host, UiWidget *source, int32_t keysym)
{
    AdhocContext *vm = host->vm;
    AdhocObject *event = adhoc_new_object(vm, "event", nullptr, nullptr, nullptr);
    AdhocValue v;
    if (source)
        adhoc_make_object_value(&v, menu_widget_object(host, source));
    else
        adhoc_make_nil(&v);
    adhoc_set_member(vm, event, "widget", &v);
    adhoc_make_int(&v, keysym);
    adhoc_set_member(vm, event, "keysym", &v);
    adhoc_make_int(&v, 0);
    adhoc_set_member(vm, event, "port", &v);
    return event;
}

// `target` owns the handler, while `source` is the widget the event tells of; the two differ when
// a key climbs to a parent.
int menu_send_event(MenuHost *host, UiWidget *target, UiWidget *source, const char *handler, int32_t keysym,
                    int32_t argc, AdhocValue *result)
{
    // Done before the null tests so that the caller can read `result` after any return.
    adhoc_make_nil(result);
    if (!host || !target)
        return 0;
    /* the event object only for a widget that handles the event: a key
     * goes to every parent of the focus, and most have no handler */
    AdhocValue found;
    if (!menu_find_handler(host, menu_widget_object(host, target), handler, &found))
        return 0;
    AdhocValue args[3];
    adhoc_make_object_value(&args[0], host->context_module);
    adhoc_make_object_value(&args[1], menu_event_object(host, source, keysym));
    if (source)
        adhoc_make_object_value(&args[2], menu_widget_object(host, source));
    else
        adhoc_make_nil(&args[2]);
    // `args` holds three values, so a larger count would read past its end.
    if (argc > 3)
        argc = 3;
    return menu_call_handler(host, &found, menu_widget_label(target), handler, argc, args, result);
}

// Only 0, no handler, leads to the fallback; an `onFocusLeave` that fails gives -1 and `onLeave`
// is not run after it.
void menu_send_leave(MenuHost *host, UiWidget *widget)
{
    AdhocValue result;
    if (widget && menu_send_event(host, widget, widget, "onFocusLeave", 0, 2, &result) == 0)
        menu_send_event(host, widget, widget, "onLeave", 0, 1, &result);
}

// Without `with_fallback` a widget that has only `onEnter` hears nothing.
void menu_send_enter(MenuHost *host, UiWidget *widget, int with_fallback)
{
    AdhocValue result;
    if (widget && menu_send_event(host, widget, widget, "onFocusEnter", 0, 2, &result) == 0 && with_fallback)
        menu_send_event(host, widget, widget, "onEnter", 0, 1, &result);
}
