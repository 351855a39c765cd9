/*
 * menu_pages.cpp: the page stack. Scripts only record a pending page
 * operation (`pushPage`, `startPage`, `closePage` of `context`); the host
 * carries it out at its safe points with menu_apply_pending, which also
 * performs the auto-save the scripts asked for. The per-page set-up done
 * when a project opens (widget objects reachable by path, the host's
 * button handlers) is here too. Entering a page is menu_page_entry.cpp.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <string.h>

// Page changes run in two stages: a script native notes one operation with its pages on the host,
// and menu_apply_pending later finalizes, pops, pushes and starts pages on page_stack. There is a
// single pending slot, so a second request made before the next apply replaces the first. A page
// is finalized while it is still on the stack and started once it has been pushed, so both steps
// see it as part of the stack. The two functions at the end walk a widget tree recursively and
// depend on no page having been entered.
#define IS(a, b) (strcmp((a), (b)) == 0)

static AdhocObject *menu_context_member_object(MenuHost *host, const char *name)
{
    // A missing member and a member that is not an object both come back as null, so callers need
    // one test.
    AdhocValue v;
    if (!adhoc_get_own_member(host->vm, host->context_module, name, &v))
        return nullptr;
    return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
}

/* The pause of a page switch: the cursor stops, the wait hook runs frames
 * for 1/30 s and then for the rest of a random 0.5 to 1.0 s. */
static void menu_page_switch_pause(MenuHost *host)
{
    // Read once into a local, so the "load" image set before the waits is matched by the reset
    // after them.
    int option = menu_project_module_is(host, "OptionProject");
    if (option) {
        AdhocObject *transition = menu_context_member_object(host, "transition");
        if (host->pending_fade == 0 && transition)
            menu_call_page_handler(host, transition, "transition", "panOutIn");
        ui_set_cursor_image(host->ui, "load");
    }
    if (host->wait_hook) {
        // The value returned here is put back after the waits, so a cursor that was frozen
        // beforehand stays frozen.
        int32_t frozen = ui_set_cursor_frozen(host->ui, 1);
        float delay = menu_random_page_delay(host);
        host->wait_hook(host, 1.0f / 30.0f, host->wait_user);
        // The first wait is taken out of the total: a delay of 0.75 s waits about 0.033 s and then
        // 0.717 s.
        host->wait_hook(host, delay - 1.0f / 30.0f, host->wait_user);
        ui_set_cursor_frozen(host->ui, frozen);
    }
    if (option)
        ui_set_cursor_image(host->ui, nullptr);
}

/* Photo Outing fades its pages in over the transition's own period. */
static void menu_photo_shoot_fade(MenuHost *host)
{
    // The fade started later runs from 1.0 to 0.0, so it is only asked for when the fade value
    // already stands at 1 with no fade still running, and when no other fade was chosen.
    if (host->pending_fade != 0 || ui_fade_value(host->ui) < 1.0f || ui_fade_remaining(host->ui) != 0)
        return;
    AdhocObject *transition = menu_context_member_object(host, "transition");
    AdhocValue period;
    if (!transition || !adhoc_get_member(host->vm, transition, "period", &period) || !adhoc_is_number(&period))
        return;
    double seconds = adhoc_to_double(&period);
    // A period of 0.5 becomes a half-second fade; zero, negative or above 2 leaves pending_fade at
    // 0, which means no fade.
    if (seconds > 0 && seconds <= 2)
        host->pending_fade = (float)seconds;
}

/* The page of a RootWindow widget object, or -1. */
static int32_t menu_root_page(MenuHost *host, const AdhocValue *value)
{
    UiWidget *w = menu_widget_of(value);
    if (!w || !w->kind || !IS(w->kind, "RootWindow") || w->page < 0 || w->page >= host->page_count)
        return -1;
    return w->page;
}

// One native serves every operation: `data` is the operation code itself cast to a pointer, not an
// address. A first argument that is not a RootWindow raises an error and leaves an earlier pending
// request as it was.
int32_t menu_native_page_operation(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    int32_t op = (int32_t)(intptr_t)data;
    int32_t page = argc > 0 ? menu_root_page(host, &argv[0]) : -1;
    if (page < 0)
        return adhoc_error(ctx, "page operation needs a RootWindow");
    // The pause comes before the request is recorded, so frames run by the wait hook cannot apply
    // it early. Starting the page that is already current skips the pause.
    if (op == MENU_OP_START && host->page_depth > 0 && menu_get_current_page(host) != page)
        menu_page_switch_pause(host);
    if (op == MENU_OP_START && IS(host->name, "photo_shoot"))
        menu_photo_shoot_fade(host);
    host->pending_op = op;
    host->pending_page = page;
    // Cleared for every operation, so extra pages of an earlier start cannot attach themselves to
    // this one.
    host->pending_extra_count = 0;
    for (int32_t i = 1; op == MENU_OP_START && i < argc && host->pending_extra_count < MENU_PAGE_EXTRA_MAX; i++) {
        int32_t extra = menu_root_page(host, &argv[i]);
        // Unsuitable extras are skipped without an error: arguments (A, B, 5, C) record page A
        // with extras B and C.
        if (extra >= 0)
            host->pending_extra_pages[host->pending_extra_count++] = extra;
    }
    adhoc_make_nil(out);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Applying                                                             */

static void menu_pop_page(MenuHost *host)
{
    menu_finalize_page(host, host->page_stack[host->page_depth - 1]);
    host->page_depth--;
}

// Pages go from the top down, so the one opened last is finalized first.
void menu_pop_all_pages(MenuHost *host)
{
    while (host->page_depth > 0)
        menu_pop_page(host);
}

// The stack must have a free slot; callers check the depth or empty the stack beforehand.
static void menu_push_and_start(MenuHost *host, int32_t page)
{
    host->page_stack[host->page_depth++] = page;
    menu_start_page(host, page);
}

// Returns non-zero when the write succeeded. The busy sign is shown only around the host's hook;
// without a hook the write happens directly.
int menu_write_profile_now(MenuHost *host)
{
    if (!host->save_hook)
        return menu_game_write_now();
    menu_show_storage_busy(host, 1);
    int written = host->save_hook(host);
    menu_show_storage_busy(host, 0);
    return written;
}

static void menu_auto_save(MenuHost *host)
{
    menu_save_game_options(host);
    menu_game_pull_from_vm(host->vm, menu_game_object(host), 1);
    // Cleared before the slot and auto-save tests, so a request that cannot be served, or whose
    // write fails, is not repeated on every apply.
    host->need_save = 0;
    if (menu_game_current_slot() == 0 || !menu_game_auto_save_enabled())
        return;
    if (!menu_write_profile_now(host))
        adhoc_report(host->vm, "Auto Save: %s", menu_game_status_text());
}

static void menu_apply_one(MenuHost *host, int32_t op, int32_t page)
{
    int32_t top = menu_get_current_page(host);
    if (op == MENU_OP_CLOSE) {
        // Only the current page can close, and never the last one left. With the stack [3, 5],
        // closing 5 finalizes it and starts 3 again.
        if (page != top || host->page_depth < 2)
            return;
        menu_pop_page(host);
        ui_set_cursor_parked(host->ui, 0);
        menu_start_page(host, menu_get_current_page(host));
        return;
    }
    if (op == MENU_OP_START && host->pending_extra_count > 0) {
        int32_t extras[MENU_PAGE_EXTRA_MAX];
        int32_t count = host->pending_extra_count;
        // Copied and cleared first, so a request recorded while pages are finalized or started
        // cannot change the list being walked. Starting A with extras B and C leaves [A, B, C],
        // each started in turn.
        memcpy(extras, host->pending_extra_pages, sizeof extras);
        host->pending_extra_count = 0;
        menu_pop_all_pages(host);
        menu_push_and_start(host, page);
        for (int32_t i = 0; i < count && host->page_depth < MENU_PAGE_STACK_MAX; i++)
            menu_push_and_start(host, extras[i]);
        return;
    }
    if ((op == MENU_OP_PUSH && page == top) || host->page_depth >= MENU_PAGE_STACK_MAX)
        return;
    // A plain start replaces only the top entry: [3, 5] with a start of 7 becomes [3, 7].
    if (op == MENU_OP_START && host->page_depth > 0)
        menu_pop_page(host);
    menu_push_and_start(host, page);
}

// The scripts' "cursor_visible" counts only with at most one page on the stack; deeper pages show
// the cursor regardless, and so does a missing member.
void menu_update_cursor_visibility(MenuHost *host)
{
    AdhocValue visible;
    int hidden = host->page_depth <= 1 &&
                 adhoc_get_own_member(host->vm, host->context_module, "cursor_visible", &visible) &&
                 !adhoc_is_true(&visible);
    ui_show_cursor(host->ui, !hidden);
}

void menu_apply_pending(MenuHost *host)
{
    if (!host)
        return;
    host->apply_depth++;
    // Must precede the need_save test: a changed slide playlist sets need_save, and is then saved
    // in this same pass.
    menu_store_slide_playlist(host);
    if (host->need_save)
        menu_auto_save(host);
    // Applying a page may record another operation, so the slot is emptied before each one is
    // carried out. The limit stops pages that keep requesting each other from looping forever;
    // what is left over waits for the next call.
    for (int32_t n = 0; n < MENU_PENDING_PER_APPLY && host->pending_op != MENU_OP_NONE; n++) {
        int32_t op = host->pending_op, page = host->pending_page;
        host->pending_op = MENU_OP_NONE;
        if (page >= 0 && page < host->page_count)
            menu_apply_one(host, op, page);
    }
    menu_validate_focus(host);
    menu_update_cursor_visibility(host);
    // A negative value resets the transition and a positive one is a fade length in seconds. A
    // positive value is dropped, not postponed, when a route or race command is set, since the
    // field is zeroed either way.
    if (host->pending_fade < 0) {
        ui_reset_transition(host->ui);
    } else if (host->pending_fade > 0 && !host->route[0] && !menu_is_race_command(host)) {
        ui_start_fade(host->ui, 1.0f, 0.0f, host->pending_fade);
    }
    host->pending_fade = 0;
    host->apply_depth--;
}

/* ------------------------------------------------------------------ */
/* Set-up at open                                                       */

/* A child's object stored as a plain member of its parent's object, past
 * the write hook (a child named "x" must not move the parent). */
static void menu_store_child_member(MenuHost *host, AdhocObject *parent, const char *name, AdhocObject *child)
{
    AdhocValue v;
    adhoc_make_object_value(&v, child);
    host->storing_plain_member = 1;
    adhoc_set_member(host->vm, parent, name, &v);
    host->storing_plain_member = 0;
}

// A named widget becomes a member of its parent's object, or of the project module at the top, so
// "list" under "Top" is reached as Top.list. An unnamed widget gets an object but no member, and
// its children are still visited.
void menu_build_widget_objects(MenuHost *host, UiWidget *widget)
{
    if (!widget)
        return;
    AdhocObject *object = menu_widget_object(host, widget);
    if (widget->name) {
        AdhocObject *parent = widget->parent ? menu_widget_object(host, widget->parent) : host->project_module;
        menu_store_child_member(host, parent, widget->name, object);
    }
    for (int32_t i = 0; i < widget->child_count; i++)
        menu_build_widget_objects(host, widget->children[i]);
}

/* The host's onActivate natives of named buttons. */
static const AdhocNativeFn g_menu_vxmode_entry_native = menu_native_career_entry;

void menu_bind_page_buttons(MenuHost *host, UiWidget *widget)
{
    if (!widget)
        return;
    const char *kind = widget->kind ? widget->kind : "";
    if (widget->name && IS(widget->name, "VXmode") && IS(kind, "Composite"))
        menu_bind_native(host, widget, "onActivate", g_menu_vxmode_entry_native, host);
    // The kind test is widened to anything focusable, so a "Save" that is not a Button still gets
    // the native. The "vxmode" project is left out and keeps its own handling.
    if (widget->name && IS(widget->name, "Save") && !IS(host->name, "vxmode") &&
        (IS(kind, "Button") || ui_node_number(widget->node, "can_focus", 0) != 0))
        menu_bind_native(host, widget, "onActivate", menu_native_save_button, host);
    for (int32_t i = 0; i < widget->child_count; i++)
        menu_bind_page_buttons(host, widget->children[i]);
}
