/*
 * menu_events.cpp: what the scripts leave for the 60 Hz tick. Script
 * events (`MScriptEvent`, `MFunctionEvent`) wait in the host's queue
 * after `pushEvent` and run at most 64 a tick, oldest first; watchers
 * (`MScriptWatcher`) call their function every `interval` ticks from
 * `append` until `remove`. The host pins both, so that a collection
 * keeps them while only the host knows them.
 */
#include "menu/menu_local.h"

#include <stdlib.h>
#include <string.h>

/* Event arguments up to this many are copied on the stack. */
enum { MENU_EVENT_LOCAL_ARGS = 8 };

static void menu_set_value(AdhocContext *ctx, AdhocObject *object, const char *name, const AdhocValue *value)
{
    adhoc_set_member(ctx, object, name, value);
}

static void menu_set_object(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocObject *member)
{
    AdhocValue v;
    adhoc_make_object_value(&v, member);
    adhoc_set_member(ctx, object, name, &v);
}

/* user data 1: MScriptEvent (first argument, target, method [, more]);
 * 0: MFunctionEvent (function, arguments...) */
int32_t menu_native_script_event(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    // The user data is tested only for null, never read: a non-null pointer builds an
    // MScriptEvent, null an MFunctionEvent.
    int script = data != nullptr;
    if (argc < (script ? 3 : 1))
        return adhoc_error(ctx, "event constructor: missing arguments");
    AdhocObject *event = adhoc_new_object(ctx, script ? "MScriptEvent" : "MFunctionEvent", nullptr, nullptr, nullptr);
    AdhocObject *arguments = adhoc_new_array(ctx);
    if (script) {
        // The script passes the call's first argument ahead of the target and method, so argv[0]
        // starts the argument list. MScriptEvent(5, obj, "done", [6, 7]) stores arguments [5, 6,
        // 7] and later runs obj.done(5, 6, 7).
        menu_set_value(ctx, event, "target", &argv[1]);
        menu_set_value(ctx, event, "method", &argv[2]);
        adhoc_array_push(ctx, arguments, &argv[0]);
        AdhocObject *more = argc > 3 ? adhoc_as_object(&argv[3], ADHOC_KIND_ARRAY) : nullptr;
        for (int32_t i = 0, n = adhoc_array_length(more); i < n; i++) {
            AdhocValue item;
            adhoc_array_get(&item, more, i);
            adhoc_array_push(ctx, arguments, &item);
        }
    } else {
        // Everything after the function is an argument: MFunctionEvent(f, 1, 2) stores [1, 2] and
        // runs f(1, 2), and MFunctionEvent(f) stores an empty list.
        menu_set_value(ctx, event, "function", &argv[0]);
        for (int32_t i = 1; i < argc; i++)
            adhoc_array_push(ctx, arguments, &argv[i]);
    }
    menu_set_object(ctx, event, "arguments", arguments);
    adhoc_make_object_value(out, event);
    return 0;
}

// An event is known by its object's name alone, so these two strings must stay the ones the
// constructor above gives to adhoc_new_object. A null object or a missing name is no event.
static int menu_is_event(AdhocObject *object)
{
    const char *name = object ? adhoc_object_name(object) : nullptr;
    return name && (strcmp(name, "MScriptEvent") == 0 || strcmp(name, "MFunctionEvent") == 0);
}

int32_t menu_native_push_event(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *event = argc > 0 ? adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT) : nullptr;
    if (!menu_is_event(event))
        return adhoc_error(ctx, "unsupported event type");
    // The queue is an array of fixed size. Refusing a push here, before the pin and the store,
    // keeps the index below the limit and leaves the queue as it was.
    if (host->event_count >= MENU_EVENT_QUEUE_MAX)
        return adhoc_error(ctx, "menu event queue is full");
    // This pin belongs to the queue entry and is given back in menu_run_events once the event has
    // run. An event already waiting may be pushed again; it then has two entries, runs twice and
    // goes through pin and unpin for each.
    adhoc_pin(ctx, &argv[0]);
    host->event_queue[host->event_count++] = event;
    adhoc_make_nil(out);
    return 0;
}

/* One queued event: its function, or its method on its target. */
static void menu_run_event(MenuHost *host, AdhocObject *event)
{
    AdhocContext *ctx = host->vm;
    AdhocValue list, function, target, method, result;
    // The list is read when the event runs, not when it was pushed, so changes a script makes to
    // it in between count.
    AdhocObject *arguments = adhoc_get_own_member(ctx, event, "arguments", &list)
                                 ? adhoc_as_object(&list, ADHOC_KIND_ARRAY)
                                 : nullptr;
    int32_t argc = adhoc_array_length(arguments);
    AdhocValue local[MENU_EVENT_LOCAL_ARGS];
    // Eight arguments still fit in `local`, a ninth makes the whole list go to the heap. If that
    // allocation fails the event is dropped without a call; the caller has already dequeued it and
    // still unpins it.
    AdhocValue *argv = argc <= MENU_EVENT_LOCAL_ARGS ? local : (AdhocValue *)malloc((size_t)argc * sizeof(AdhocValue));
    if (!argv)
        return;
    for (int32_t i = 0; i < argc; i++)
        adhoc_array_get(&argv[i], arguments, i);
    // A "function" member wins over target and method. Without one, the method must be a string
    // and the target an object, otherwise nothing is called. The call's result is not used.
    if (adhoc_get_own_member(ctx, event, "function", &function)) {
        adhoc_call(ctx, &function, argc, argv, &result);
    } else if (adhoc_get_own_member(ctx, event, "target", &target) &&
               adhoc_get_own_member(ctx, event, "method", &method) && adhoc_string_chars(&method) &&
               adhoc_as_object(&target, ADHOC_KIND_OBJECT)) {
        adhoc_call_method(ctx, adhoc_as_object(&target, ADHOC_KIND_OBJECT), adhoc_string_chars(&method), argc, argv,
                          &result);
    }
    if (argv != local)
        free(argv);
}

void menu_run_events(MenuHost *host)
{
    // The count is read again on each round, so an event pushed by a running event can still run
    // in this tick. The limit on `n` is what stops an event that keeps pushing itself from holding
    // the tick for ever.
    for (int32_t n = 0; n < MENU_EVENTS_PER_TICK && host->event_count > 0; n++) {
        AdhocObject *event = host->event_queue[0];
        // The entry leaves the queue before it runs, so pushes made by the event find the queue in
        // order. Lowering the count first gives memmove the number of entries left: of three,
        // entries 1 and 2 move to 0 and 1.
        host->event_count--;
        memmove(host->event_queue, host->event_queue + 1, (size_t)host->event_count * sizeof(AdhocObject *));
        menu_run_event(host, event);
        AdhocValue v;
        adhoc_make_object_value(&v, event);
        // While it runs, the event is no longer in the queue, so its pin may only go after the
        // call.
        adhoc_unpin(host->vm, &v);
        menu_apply_pending(host);
    }
}

/* ------------------------------------------------------------------ */
/* Watchers                                                             */

static int32_t menu_find_watcher(const MenuHost *host, const AdhocObject *watcher)
{
    // Watchers are compared by object identity. `append` refuses one that is already listed, so
    // the first match is the only one.
    for (int32_t i = 0; i < host->watcher_count; i++)
        if (host->watchers[i].watcher == watcher)
            return i;
    return -1;
}

static int32_t menu_native_watcher_append(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                          AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    adhoc_make_nil(out);
    // Appending a listed watcher again changes nothing: it keeps its tick count and gets no second
    // pin.
    if (!self || menu_find_watcher(host, self) >= 0)
        return 0;
    // The result goes to a separate pointer because a failed realloc leaves the old array valid,
    // and the host must still hold it.
    MenuWatcher *grown =
        (MenuWatcher *)realloc(host->watchers, (size_t)(host->watcher_count + 1) * sizeof(MenuWatcher));
    if (!grown)
        return adhoc_error(ctx, "out of memory");
    host->watchers = grown;
    // Counting starts at 0, so a watcher with interval 3 is first called on the third pass that
    // reaches it. New entries go to the end, where a pass already under way still finds them.
    host->watchers[host->watcher_count++] = MenuWatcher{self, 0};
    AdhocValue v;
    adhoc_make_object_value(&v, self);
    adhoc_pin(ctx, &v);
    return 0;
}

static int32_t menu_native_watcher_remove(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                          AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    adhoc_make_nil(out);
    int32_t at = menu_find_watcher(host, self);
    // Only a listed watcher holds a pin, so for an unlisted one the unpin must be skipped too.
    if (at < 0)
        return 0;
    AdhocValue v;
    adhoc_make_object_value(&v, self);
    adhoc_unpin(ctx, &v);
    // The last entry fills the gap, which does not keep the order: removing A from A, B, C leaves
    // C, B. menu_run_watchers depends on this when a watcher removes itself.
    host->watchers[at] = host->watchers[--host->watcher_count];
    return 0;
}

int32_t menu_native_script_watcher(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    AdhocObject *watcher = adhoc_new_object(ctx, "MScriptWatcher", nullptr, nullptr, nullptr);
    AdhocValue v;
    if (argc > 0)
        v = argv[0];
    else
        adhoc_make_nil(&v);
    // The context comes first and the function second; a missing one is stored as nil. The new
    // watcher does nothing until its `append` is called.
    menu_set_value(ctx, watcher, "context", &v);
    if (argc > 1)
        v = argv[1];
    else
        adhoc_make_nil(&v);
    menu_set_value(ctx, watcher, "func", &v);
    adhoc_make_int(&v, 1);
    menu_set_value(ctx, watcher, "interval", &v);
    // Both natives cast their user data to MenuHost, so `data` has to be the host here.
    menu_store_bound_native(ctx, watcher, "append", menu_native_watcher_append, data);
    menu_store_bound_native(ctx, watcher, "remove", menu_native_watcher_remove, data);
    adhoc_make_object_value(out, watcher);
    return 0;
}

void menu_run_watchers(MenuHost *host)
{
    AdhocContext *ctx = host->vm;
    /* a watcher's function may append or remove watchers: the entry at
     * `i` is looked at again whenever the one just served left it */
    for (int32_t i = 0; i < host->watcher_count;) {
        AdhocObject *watcher = host->watchers[i].watcher;
        AdhocValue interval, func, context, result;
        // The interval is an ordinary member read on each pass, so a script can change it while
        // the watcher runs. A missing one counts as 1, and values below 1 are raised to 1.
        int32_t ticks = adhoc_get_own_member(ctx, watcher, "interval", &interval)
                            ? menu_number_to_int(adhoc_to_double(&interval))
                            : 1;
        if (ticks < 1)
            ticks = 1;
        if (++host->watchers[i].ticks >= ticks) {
            // The count is reset before the call, because the function may remove watchers or make
            // the array move, and entry `i` could then be another watcher's.
            host->watchers[i].ticks = 0;
            adhoc_get_own_member(ctx, watcher, "func", &func);
            adhoc_get_own_member(ctx, watcher, "context", &context);
            adhoc_call(ctx, &func, 1, &context, &result);
        }
        // With A, B, C listed and A removing itself at index 0, C now stands there; `i` stays and
        // C is served next. Only the address of `watcher` is compared, as the object may have lost
        // its pin.
        if (i < host->watcher_count && host->watchers[i].watcher == watcher)
            i++;
    }
}
