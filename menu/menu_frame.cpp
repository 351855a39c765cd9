/*
 * menu_frame.cpp: the three clocks of a menu host. Once per engine frame
 * menu_advance turns the frame time into widget steps of 1/60 s
 * (animations, cursor, actors, fades) and 60 Hz ticks, in which the
 * scripts run (watchers, queued events, item callbacks) and held
 * directions repeat. Waits and dialogs keep pages moving with
 * menu_update alone, so no script tick runs while a script waits.
 */
#include "menu/menu_local.h"

#include <math.h>

/* At most this much time is turned into ticks, and into widget steps,
 * per frame, so that a stall never floods the scripts. */
#define MENU_TICK_TIME_MAX 0.25
#define MENU_STEP_TIME_MAX 0.1
#define MENU_TICK (1.0 / 60.0)
/* a step is due once the clock is a whole frame, give or take rounding */
#define MENU_STEP_DUE 0.999999
#define MENU_TICK_SLACK 1e-10

/* Held directions repeat first on the 20th tick, then every 6 ticks. */
enum { MENU_REPEAT_FIRE = 20, MENU_REPEAT_WRAP = 26 };

static void menu_focus_current_page(MenuHost *host)
{
    int32_t page = menu_get_current_page(host);
    if (page < 0)
        return;
    ui_set_focus(host->ui, host->page_focus[page]);
    menu_update_progress_faces(host, menu_page_root(host, page));
}

static void menu_run_steps(MenuHost *host, double seconds)
{
    host->se_guard = host->se_guard - (float)seconds > 0 ? host->se_guard - (float)seconds : 0;
    menu_focus_current_page(host);
    host->step_clock += (seconds < MENU_STEP_TIME_MAX ? seconds : MENU_STEP_TIME_MAX) * 60.0;
    while (host->step_clock >= MENU_STEP_DUE) {
        host->step_clock -= 1;
        menu_step(host, (float)MENU_TICK);
    }
}

static void menu_advance_repeats(MenuHost *host)
{
    for (int32_t direction = 0; direction < 4; direction++) {
        uint16_t c = host->repeat_counters[direction];
        if (c == 0)
            continue;
        host->repeat_counters[direction] = (uint16_t)(c + 1 >= MENU_REPEAT_WRAP ? (int)MENU_REPEAT_FIRE : c + 1);
        if (c == MENU_REPEAT_FIRE && !host->route[0])
            menu_input(host, direction);
    }
}

void menu_advance(MenuHost *host, double seconds)
{
    if (!host || !isfinite(seconds) || seconds <= 0)
        return;
    double a = seconds < MENU_TICK_TIME_MAX ? seconds : MENU_TICK_TIME_MAX;
    menu_update_cursor_visibility(host);
    menu_run_steps(host, a);
    host->tick_clock += a;
    while (host->tick_clock + MENU_TICK_SLACK >= MENU_TICK) {
        host->tick_clock -= MENU_TICK;
        menu_tick(host);
        menu_advance_repeats(host);
    }
}

void menu_update(MenuHost *host, float seconds)
{
    if (!host)
        return;
    menu_update_cursor_visibility(host);
    if (!isfinite(seconds) || seconds <= 0)
        return;
    menu_run_steps(host, seconds);
}

void menu_step(MenuHost *host, float seconds)
{
    if (!host || !isfinite(seconds) || seconds <= 0)
        return;
    float m = seconds < (float)MENU_STEP_TIME_MAX ? seconds : (float)MENU_STEP_TIME_MAX;
    menu_focus_current_page(host);
    AdhocValue ratio;
    if (adhoc_get_own_member(host->vm, host->context_module, "cursor_speed_ratio", &ratio) && adhoc_is_number(&ratio))
        ui_set_cursor_speed(host->ui, menu_number_to_float(adhoc_to_double(&ratio)));
    menu_step_actors(host, m);
    ui_update(host->ui, menu_get_current_page(host), m);
}

void menu_tick(MenuHost *host)
{
    if (!host)
        return;
    menu_update_option_rows(host, menu_page_root(host, menu_get_current_page(host)));
    menu_slideshow_step(host);
    menu_logger_tick(host);
    host->ticks_since_input++;
    AdhocValue idle;
    adhoc_make_float(&idle, host->ticks_since_input / 60.0);
    adhoc_set_member(host->vm, host->context_module, "time_after_last_input", &idle);
    menu_run_item_callbacks(host);
    menu_run_watchers(host);
    menu_run_events(host);
    menu_apply_pending(host);
    adhoc_collect_garbage(host->vm);
}

void menu_set_held_directions(MenuHost *host, uint32_t bits)
{
    if (!host)
        return;
    for (int32_t direction = 0; direction < 4; direction++) {
        uint32_t bit = 1u << direction;
        if (!(bits & bit))
            host->repeat_counters[direction] = 0;
        else if (!(host->held_buttons & bit))
            host->repeat_counters[direction] = 1;
    }
    host->held_buttons = bits;
}

/* ------------------------------------------------------------------ */
/* Item callbacks of list widgets                                       */

static AdhocObject *menu_int_array(AdhocContext *ctx, const int32_t *values, int32_t count)
{
    AdhocObject *array = adhoc_new_array(ctx);
    for (int32_t i = 0; i < count; i++) {
        AdhocValue v;
        adhoc_make_int(&v, values ? values[i] : i);
        adhoc_array_push(ctx, array, &v);
    }
    return array;
}

static int menu_has_callback(MenuHost *host, UiWidget *widget, const char *name)
{
    AdhocValue v;
    AdhocObject *object = menu_widget_object(host, widget);
    return adhoc_get_member(host->vm, object, name, &v) && v.tag != ADHOC_NIL;
}

static void menu_call_with_items(MenuHost *host, UiWidget *widget, const char *name, AdhocObject *items)
{
    AdhocValue args[2], out;
    adhoc_make_object_value(&args[0], host->context_module);
    adhoc_make_object_value(&args[1], items);
    adhoc_call_method(host->vm, menu_widget_object(host, widget), name, 2, args, &out);
}

void menu_run_item_callbacks(MenuHost *host)
{
    /* a callback may add list widgets; they are served in the same pass */
    for (int32_t i = 0; i < host->visible_callback_count; i++) {
        UiWidget *widget = host->visible_callback_widgets[i];
        if (menu_has_callback(host, widget, "visible_callback"))
            menu_call_with_items(host, widget, "visible_callback",
                                 menu_int_array(host->vm, nullptr, widget->child_count));
    }
    host->visible_callback_count = 0;

    if (host->item_update_count == 0)
        return;
    UiWidget *widget = host->item_updates[0].widget;
    int32_t items[MENU_ITEM_UPDATE_MAX], count = 0;
    for (int32_t i = 0; i < host->item_update_count; i++)
        if (host->item_updates[i].widget == widget)
            items[count++] = host->item_updates[i].item;
    if (!menu_has_callback(host, widget, "update_callback")) {
        host->item_update_count = 0;
        return;
    }
    menu_call_with_items(host, widget, "update_callback", menu_int_array(host->vm, items, count));
}
