/*
 * menu_transitions.cpp: the scripts' page transition objects (a colour
 * fade, a cross transition and a block transition) and their five
 * methods, on the toolkit's fade and transition animator. A fade or
 * settle that must wait for a page entry to finish is left to the host
 * in `pending_fade`.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Creates the scripts' transition objects and runs their methods. A new object gets default
// members and five bound natives that share one function, told apart by the method name in their
// user data. A call reads the period, then the object's name sends cross and block transitions to
// the animator and the rest to the plain fade. Both paths share the host's pending_fade, where -1
// is left by the animator path and a period of 0 or more by the fade path.
enum { MENU_TRANSITION_FADE = 0, MENU_TRANSITION_CROSS = 1, MENU_TRANSITION_BLOCK = 2 };

static const float menu_one_frame = 0.016666668f;

// These names are both the script members and the values the run functions compare against; syncIn
// and syncOut match no comparison and take the final branch.
static const char *const menu_transition_methods[] = {"panIn", "panOut", "panOutIn", "syncIn", "syncOut"};

static void menu_set_number(AdhocContext *ctx, AdhocObject *o, const char *name, double v, int as_int)
{
    AdhocValue value;
    if (as_int)
        adhoc_make_int(&value, (int64_t)v);
    else
        adhoc_make_float(&value, v);
    adhoc_set_member(ctx, o, name, &value);
}

int32_t menu_native_new_transition(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                   AdhocValue *out)
{
    const char *name = data ? (const char *)data : "MColorTransition";
    AdhocObject *o = adhoc_new_object(ctx, name, nullptr, nullptr, nullptr);
    int block = strcmp(name, "MBlockTransition") == 0, cross = strcmp(name, "MCrossTransition") == 0;
    // The period is 0.125 for a block, 0.25 for a colour and 0.5 for any other name, which
    // includes the cross.
    menu_set_number(ctx, o, "period", block ? 0.125 : strcmp(name, "MColorTransition") == 0 ? 0.25 : 0.5, 0);
    if (block) {
        menu_set_number(ctx, o, "_block_seed", 305419896, 1);
        menu_set_number(ctx, o, "range", 0.125, 0);
        menu_set_number(ctx, o, "slope", 2.0, 0);
        menu_set_number(ctx, o, "columns", 32, 1);
        menu_set_number(ctx, o, "rows", 24, 1);
    }
    if (cross) {
        menu_set_number(ctx, o, "type", 1, 1);
        menu_set_number(ctx, o, "with_black", 1, 1);
        menu_set_number(ctx, o, "opacity", 0.1, 0);
        menu_set_number(ctx, o, "magnify_ratio", 0.5, 0);
        menu_set_number(ctx, o, "magnify_diff", 0.0, 0);
    }
    for (const char *method : menu_transition_methods)
        menu_store_bound_native(ctx, o, method, menu_native_transition_method, (void *)adhoc_intern(ctx, method));
    adhoc_make_object_value(out, o);
    return 0;
}

/* A numeric member of `o`, or 0 when it has none. */
static int menu_transition_number(AdhocContext *ctx, AdhocObject *o, const char *name, double *out)
{
    AdhocValue v;
    // On failure out keeps its value, which lets callers preset a default.
    if (!adhoc_get_member(ctx, o, name, &v) || adhoc_value_type(&v) == ADHOC_NIL)
        return 0;
    *out = adhoc_to_double(&v);
    return 1;
}

static int32_t menu_clamped_int(double v, int32_t low, int32_t high)
{
    // Written as a negation so that NaN also gives low. Both bounds are tested before the cast, as
    // converting a double outside the int range is undefined; for columns, 40 gives 32 and 0 gives
    // 1.
    if (!(v >= low))
        return low;
    return v > high ? high : (int32_t)v;
}

/* The members the scripts set, copied into the project's animator. */
static void menu_transition_copy(AdhocContext *ctx, AdhocObject *o, UiTransition *t, int32_t kind)
{
    // A member the object lacks leaves the animator's current value in place.
    double v;
    if (kind == MENU_TRANSITION_BLOCK && menu_transition_number(ctx, o, "_block_seed", &v))
        t->seed = (uint32_t)(int64_t)menu_number_to_int(v);
    if (menu_transition_number(ctx, o, "range", &v))
        t->spread = menu_number_to_float(v);
    if (menu_transition_number(ctx, o, "slope", &v))
        t->sweep = menu_number_to_float(v);
    if (menu_transition_number(ctx, o, "magnify_ratio", &v))
        t->trail_alpha = menu_number_to_float(v);
    if (menu_transition_number(ctx, o, "magnify_diff", &v))
        t->inset = menu_number_to_float(v);
    if (menu_transition_number(ctx, o, "opacity", &v))
        t->dim = menu_number_to_float(v);
    if (menu_transition_number(ctx, o, "type", &v))
        t->effect = menu_number_to_int(v);
    AdhocValue with_black;
    if (adhoc_get_member(ctx, o, "with_black", &with_black) && adhoc_value_type(&with_black) != ADHOC_NIL)
        t->darken = adhoc_is_true(&with_black);
    if (menu_transition_number(ctx, o, "columns", &v))
        t->columns = menu_clamped_int(v, 1, 32);
    if (menu_transition_number(ctx, o, "rows", &v))
        t->rows = menu_clamped_int(v, 1, 24);
}

static void menu_transition_wait(MenuHost *host, float seconds)
{
    if (host->wait_hook)
        host->wait_hook(host, seconds, host->wait_user);
}

static void menu_run_animator(MenuHost *host, AdhocObject *o, const char *method, int32_t kind, float period)
{
    UiTransition *t = ui_get_transition(host->ui);
    // Initialised only when the kind changes, so syncIn and syncOut find the transition that an
    // earlier call started. The members are copied afterwards so that the script's values have the
    // last word.
    if (t->type != kind)
        ui_transition_init(t, kind);
    menu_transition_copy(host->vm, o, t, kind);
    if (strcmp(method, "panIn") == 0) {
        ui_start_transition(host->ui, kind, 1, period);
        // While a page entry is under way the settling is left to the host through -1; otherwise
        // it happens at once.
        if (host->page_entry_depth != 0)
            host->pending_fade = -1;
        else
            ui_reset_transition(host->ui);
    } else if (strcmp(method, "panOut") == 0) {
        ui_start_transition(host->ui, kind, 0, period);
    } else if (strcmp(method, "panOutIn") == 0) {
        ui_start_transition(host->ui, kind, 2, period);
        // One frame has to pass before the rest is left to the host. Without a hook no frames
        // would run, so the toolkit is stepped by hand.
        if (host->wait_hook)
            menu_transition_wait(host, menu_one_frame);
        else
            ui_update(host->ui, menu_get_current_page(host), menu_one_frame);
        host->pending_fade = -1;
    } else {
        float left = ui_transition_time_left(host->ui);
        if (left > 0 && host->wait_hook)
            menu_transition_wait(host, left);
    }
    // Stores the seed the animator now holds, because the next call copies _block_seed in again
    // and should carry on from there.
    if (kind == MENU_TRANSITION_BLOCK)
        menu_set_number(host->vm, o, "_block_seed", (double)(int32_t)t->seed, 1);
}

/* The fade waits while frames run; without a wait hook nothing would
 * move it, so it returns at once. */
static void menu_wait_for_fade(MenuHost *host)
{
    // Asks again after each wait, since a wait may end with some of the fade still to go.
    while (host->wait_hook && ui_fade_remaining(host->ui) > 0)
        menu_transition_wait(host, ui_fade_remaining(host->ui));
}

static void menu_run_fade(MenuHost *host, const char *method, float period)
{
    if (strcmp(method, "panIn") == 0) {
        // Fade values run from 0, clear, to 1, covered. During a page entry the cover is held at 1
        // and the period left for the host to fade in later; a zero period has nothing to
        // postpone.
        if (host->page_entry_depth != 0 && period > 0) {
            ui_start_fade(host->ui, 1, 1, 0);
            host->pending_fade = period;
        } else {
            ui_start_fade(host->ui, 1, 0, period);
        }
    } else if (strcmp(method, "panOut") == 0) {
        ui_start_fade(host->ui, 0, 1, period);
    } else if (strcmp(method, "panOutIn") == 0) {
        // With no duration there is nothing to wait for: the cover is cleared and the pending fade
        // is 0.
        if (period == 0) {
            ui_start_fade(host->ui, 0, 0, 0);
            host->pending_fade = 0;
            return;
        }
        // Starts from the present value, so a cover already at 0.4 goes on from 0.4 without a
        // jump. The wait must end before the period is posted, so that the way back in begins from
        // a full cover.
        ui_start_fade(host->ui, ui_fade_value(host->ui), 1, period);
        menu_wait_for_fade(host);
        host->pending_fade = period;
    } else {
        menu_wait_for_fade(host);
    }
}

int32_t menu_native_transition_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    MenuHost *host = menu_host_of(ctx);
    const char *method = data ? (const char *)data : "";
    if (!host || !self)
        return 0;
    // Stays 0 when the object has no period, which makes the transition immediate.
    double p = 0;
    menu_transition_number(ctx, self, "period", &p);
    float period = (float)p;
    // An unusable period is replaced, not clamped: 3 becomes 0.25, not 2. This also keeps negative
    // values out of pending_fade, where -1 has its own use.
    if (!isfinite(period) || period < 0 || period > 2)
        period = 0.25f;
    const char *name = adhoc_object_name(self);
    name = name ? name : "";
    if (getenv("KIVO_TRANSITION_TRACE")) {
        const char *page = ui_page_name(host->ui, menu_get_current_page(host));
        fprintf(stderr, "transition %s/%s %s.%s period %.6f pending %.6f\n", host->name, page ? page : "", name,
                method, period, host->pending_fade);
    }
    // Any name other than these two, a missing one included, gets the plain fade.
    if (strcmp(name, "MCrossTransition") == 0)
        menu_run_animator(host, self, method, MENU_TRANSITION_CROSS, period);
    else if (strcmp(name, "MBlockTransition") == 0)
        menu_run_animator(host, self, method, MENU_TRANSITION_BLOCK, period);
    else
        menu_run_fade(host, method, period);
    return 0;
}
