/*
 * menu_media_actions.cpp: what the replay lab leaves for the main loop
 * (the pending replay, the play queue and the play action, taken after a
 * frame), the media managers' class natives "setAction",
 * "setExistValidGameData" and "getPrintList", the ProgressDialog methods
 * on the host's progress hook, and every project's `autoSave`.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps one play order for replays and hands it out name by name, next to natives for an empty
// print list, a progress dialog and automatic saving. A script's action 1 arms the order; when the
// game object's "menu_result" is "list", the cached playlist is copied into the queue as well.
// menu_take_bestlap_entry then consumes one name per call, queued names before the pending one,
// and disarms the action with the last. The slots have no lock, so the natives and the take calls
// must not run at the same time.
enum { MENU_PLAY_QUEUE_MAX = 128, MENU_PENDING_REPLAY_BYTES = 64 }; /* the queue holds a whole replay playlist */

/* Single process-wide slots: a later "load" or "setAction" replaces them. */
static struct {
    // An empty string means that no replay is pending.
    char pending[MENU_PENDING_REPLAY_BYTES];
    char queue[MENU_PLAY_QUEUE_MAX][64];
    // Entries from cursor up to length are still to be played; both are 0 when the queue is empty.
    int32_t length, cursor;
    int32_t action; /* 1: play */
} g_lab;

int32_t menu_replay_action(void)
{
    return g_lab.action;
}

const char *menu_pending_replay_name(void)
{
    return g_lab.pending;
}

// A null name clears the slot, and a name longer than 63 characters is cut to fit. The action is
// left alone, so naming a replay does not start it.
void menu_set_pending_replay(const char *name)
{
    snprintf(g_lab.pending, sizeof g_lab.pending, "%s", name ? name : "");
}

// Lends the static queue without copying or consuming it, so the next fill overwrites what the
// caller sees. Either out pointer may be null.
int32_t menu_play_queue(const char (**names)[64], int32_t *cursor)
{
    if (names)
        *names = g_lab.queue;
    if (cursor)
        *cursor = g_lab.cursor;
    return g_lab.length;
}

static int menu_take_name(char *buffer, size_t size, const char *name)
{
    snprintf(buffer, size, "%s", name);
    return 1;
}

// Leaves a pending name without the "bestlap_" prefix in place for menu_take_bestlap_entry.
// Success clears both the name and the action, so a second call returns 0; the queue is not looked
// at.
int menu_take_bestlap_request(char *buffer, size_t size)
{
    if (!buffer || !size || g_lab.action != 1 || strncmp(g_lab.pending, "bestlap_", 8) != 0)
        return 0;
    menu_take_name(buffer, size, g_lab.pending);
    g_lab.pending[0] = 0;
    g_lab.action = 0;
    return 1;
}

// With three queued names, three calls return entries 0, 1 and 2, and the action stays 1 between
// them. The pending name is used only when the queue has nothing left.
int menu_take_bestlap_entry(char *buffer, size_t size)
{
    if (!buffer || !size || g_lab.action != 1)
        return 0;
    if (g_lab.cursor < g_lab.length) {
        menu_take_name(buffer, size, g_lab.queue[g_lab.cursor++]);
        // The last entry also ends the action, so a pending name beside the queue waits for a new
        // action 1.
        if (g_lab.cursor >= g_lab.length)
            g_lab.action = g_lab.cursor = g_lab.length = 0;
        return 1;
    }
    if (!g_lab.pending[0])
        return 0;
    menu_take_name(buffer, size, g_lab.pending);
    g_lab.pending[0] = 0;
    g_lab.action = 0;
    return 1;
}

// Action and pending name survive this, so with action 1 still set the next take falls through to
// the pending name.
void menu_reset_bestlap_list(void)
{
    g_lab.length = g_lab.cursor = 0;
}

/* ------------------------------------------------------------------ */
/* "setAction"                                                          */

static const char *menu_member_text(AdhocContext *ctx, AdhocObject *o, const char *name)
{
    AdhocValue v;
    // A null object gives null, which lets callers chain lookups without checking each step.
    return o && adhoc_get_member(ctx, o, name, &v) ? adhoc_string_chars(&v) : nullptr;
}

// The game object cannot be null here, because the caller has already read "menu_result" from it.
static void menu_fill_play_queue(AdhocContext *ctx, AdhocObject *game)
{
    const char (*names)[64] = nullptr;
    int32_t count = menu_cached_replay_playlist(&names);
    // Keeps the copy inside the queue: a count of -1 becomes 0, and 200 becomes 128.
    count = count < 0 ? 0 : count > MENU_PLAY_QUEUE_MAX ? MENU_PLAY_QUEUE_MAX : count;
    for (int32_t i = 0; i < count; i++)
        memcpy(g_lab.queue[i], names[i], sizeof g_lab.queue[i]);
    g_lab.length = count;
    g_lab.cursor = 0;
    AdhocValue option;
    AdhocObject *options = adhoc_get_member(ctx, game, "option", &option)
                               ? adhoc_as_object(&option, ADHOC_KIND_OBJECT)
                               : nullptr;
    const char *play_mode = menu_member_text(ctx, options, "replay_play_mode");
    if (!play_mode || strcmp(play_mode, "SHUFFLE") != 0)
        return;
    // Shuffles in place from the end: with 4 entries, n = 3 swaps with one of 0 to 3, n = 2 with
    // one of 0 to 2, n = 1 with 0 or 1. Each name stays in the queue exactly once.
    for (int32_t n = count - 1; n >= 1; n--) {
        int32_t j = rand() % (n + 1);
        char swap[64];
        memcpy(swap, g_lab.queue[n], sizeof swap);
        memcpy(g_lab.queue[n], g_lab.queue[j], sizeof swap);
        memcpy(g_lab.queue[j], swap, sizeof swap);
    }
}

int32_t menu_native_set_action(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    adhoc_make_nil(out);
    // Stored before the host is checked, so the action takes effect even without a host. A call
    // with no argument resets it to 0.
    g_lab.action = argc > 0 ? menu_number_to_int(adhoc_to_double(&argv[0])) : 0;
    MenuHost *host = menu_host_of(ctx);
    if (g_lab.action != 1 || !host)
        return 0;
    if (menu_is_replay_theater_return(host))
        host->route[0] = 0;
    AdhocObject *game = menu_game_object(host);
    const char *result = menu_member_text(ctx, game, "menu_result");
    if (result && strcmp(result, "list") == 0)
        menu_fill_play_queue(ctx, game);
    return 0;
}

/* ------------------------------------------------------------------ */
/* The print list: the menus keep no prints                             */

static int32_t menu_print_list_search(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    // -1 is the answer for any search, in keeping with the list's size of 0.
    adhoc_make_int(out, -1);
    return 0;
}

int32_t menu_native_get_print_list(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    AdhocObject *list = adhoc_new_object(ctx, "native_print_list", nullptr, nullptr, nullptr);
    menu_set_int_member(ctx, list, "size", 0);
    menu_store_bound_native(ctx, list, "search", menu_print_list_search, nullptr);
    adhoc_make_object_value(out, list);
    return 0;
}

/* ------------------------------------------------------------------ */
/* ProgressDialog                                                       */

/* A progress value: an object's "value" member stands for the object. */
static float menu_progress_value(AdhocContext *ctx, const AdhocValue *v)
{
    AdhocValue member;
    AdhocObject *o = adhoc_as_object(v, ADHOC_KIND_OBJECT);
    // v may now point at the local member, which is fine because it is read before this function
    // returns.
    if (o && adhoc_get_member(ctx, o, "value", &member))
        v = &member;
    // -1 stands for "no number given", the same value that open and close pass to the hook.
    return adhoc_is_number(v) ? (float)adhoc_to_double(v) : -1.0f;
}

// One native serves several script methods; data carries the method's name. The hook's second
// argument tells the host what happened: 1 open, 2 progress, 0 close. Without a hook, or for an
// unknown name, the call does nothing and answers nil.
int32_t menu_progress_dialog_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    MenuHost *host = menu_host_of(ctx);
    const char *method = data ? (const char *)data : "";
    if (!host || !host->progress_hook || strcmp(method, "setRawMode") == 0)
        return 0;
    if (strcmp(method, "open") == 0) {
        const char *text = argc > 1 ? adhoc_string_chars(&argv[1]) : nullptr;
        // The mere presence of a third argument that is not nil asks for the button; its value is
        // not read.
        int32_t button = argc > 2 && argv[2].tag != ADHOC_NIL;
        host->progress_hook(host, 1, text ? text : "", button, -1.0f);
    } else if (strcmp(method, "setProgress") == 0) {
        AdhocValue nil;
        adhoc_make_nil(&nil);
        // The value is taken from the last argument, however many are passed; with none, a nil
        // goes in and -1 comes out.
        host->progress_hook(host, 2, nullptr, 0, menu_progress_value(ctx, argc > 0 ? &argv[argc - 1] : &nil));
    } else if (strcmp(method, "close") == 0) {
        host->progress_hook(host, 0, nullptr, 0, -1.0f);
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* autoSave                                                             */

int32_t menu_auto_save_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    if (!host)
        host = menu_host_of(ctx);
    // Read once before the pull, so the pull and the decision to write act on the same answer.
    int changed = menu_game_has_unsaved_changes();
    int ok = host && menu_game_pull_from_vm(ctx, menu_game_object(host), changed);
    // The profile is written only after a successful pull, and only with changes, automatic saving
    // on and a slot other than 0. When one of these conditions is not met, nothing is written and
    // the script still gets NO_ERROR.
    if (ok && changed && menu_game_auto_save_enabled() && menu_game_current_slot() != 0)
        ok = menu_write_profile_now(host);
    adhoc_make_string(out, ctx, ok ? "NO_ERROR" : "IO_ERROR");
    return 0;
}
