/*
 * menu_value_widgets.cpp: the two bars. A SliderBar (and a ScaleBar
 * given an integer range) holds an index inside its range; any other
 * ScaleBar a float between its minimum and maximum with an optional
 * step. Both follow the pointer along their drawn length and step with
 * the direction keys, optionally inside a popup editing state that
 * cancel backs out of. Also the value index of every widget kind and the
 * `setIndex` native.
 */
#include "menu/menu_local.h"

#include <math.h>

// Pointer positions and menu actions become bar values here, and changes made that way are
// reported through menu_value_changed. Two kind tests pick the path: float bars keep their value
// in bar_value, index bars in selection, which is written through menu_widget_set_index so that it
// stays inside the range. popup_open marks the editing state on both paths. On entry the float
// path saves the old value in bar_saved, the index path in popup_highlight, and cancel puts it
// back.
#define MENU_CUE_GUARD 0.1f

static int menu_is_float_bar(const UiWidget *w)
{
    return menu_kind_is(w, "ScaleBar") && !w->range_set;
}

static int menu_is_index_bar(const UiWidget *w)
{
    return menu_kind_is(w, "SliderBar") || (menu_kind_is(w, "ScaleBar") && w->range_set);
}

/* The index range: the script's range when set, else the layout "range". */
static void menu_bar_range(const UiWidget *w, double *low, double *high)
{
    if (w->range_set) {
        *low = w->range_minimum;
        *high = w->range_maximum;
        return;
    }
    double range[2] = {0, 100};
    ui_node_numbers(w->node, "range", range, 2);
    *low = range[0];
    *high = range[1];
}

static float menu_clamp_float(float v, float low, float high)
{
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return v;
}

// Stores the index without reporting it, so callers that must notify scripts compare selection
// before and after. Kinds other than the option menu and the index bars take n as it is.
void menu_widget_set_index(MenuHost *host, UiWidget *w, int32_t n)
{
    if (!w)
        return;
    if (menu_kind_is(w, "OptionMenu")) {
        int32_t count = ui_option_menu_count(w);
        // With 5 items, -1 becomes 0 and 7 becomes 4; an empty menu gets 0.
        n = count <= 0 ? 0 : n < 0 ? 0 : n >= count ? count - 1 : n;
    } else if (menu_is_index_bar(w)) {
        double low, high;
        menu_bar_range(w, &low, &high);
        int32_t lo = menu_number_to_int(low), hi = menu_number_to_int(high);
        if (n < lo)
            n = lo;
        if (n > hi)
            n = hi;
    }
    w->selection = n;
}

static void menu_start_editing(UiWidget *w)
{
    // A drag comes through here on every move, so the value is saved on the first one and cancel
    // returns to where the drag began.
    if (w->popup_open)
        return;
    w->bar_saved = w->bar_value;
    w->popup_open = 1;
}

int menu_pointer_set_value(MenuHost *host, UiWidget *w, float x, float y)
{
    // A NaN would slip through the clamp of t below, since both comparisons are false for it.
    if (!(menu_is_float_bar(w) || menu_is_index_bar(w)) || !isfinite(x) || !isfinite(y))
        return 0;
    int vertical = ui_node_number(w->node, "direction", 0) == 1;
    float start = vertical ? w->drawn_y : w->drawn_x, length = vertical ? w->drawn_h : w->drawn_w;
    UiWidget *popup = ui_find_child(w, "popup"), *pinch = ui_find_child(popup, "pinch");
    // The pinch's centre follows the pointer, so its travel is shorter than the popup: a popup 200
    // wide with a pinch 20 wide gives a length of 180, starting 10 past the popup's edge.
    if (pinch) {
        length = vertical ? popup->h - pinch->h : popup->w - pinch->w;
        start += vertical ? popup->y + pinch->h / 2 : popup->x + pinch->w / 2;
    }
    double t = length > 0 ? ((vertical ? y : x) - start) / length : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    int changed;
    if (menu_is_float_bar(w)) {
        menu_start_editing(w);
        double v = ((double)w->bar_maximum - w->bar_minimum) * t + w->bar_minimum;
        // Steps count from the minimum: with minimum 1 and step 0.5, 2.3 is 2.6 steps up, rounds
        // to 3 and becomes 2.5.
        if (w->bar_step > 0)
            v = round((v - w->bar_minimum) / w->bar_step) * w->bar_step + w->bar_minimum;
        // The clamp must follow the rounding, which can pass the maximum: from 0 to 10 in steps of
        // 4, the far end rounds to 12 and is cut to 10.
        float stored = menu_clamp_float(menu_number_to_float(v), w->bar_minimum, w->bar_maximum);
        changed = stored != w->bar_value;
        w->bar_value = stored;
        if (changed)
            menu_value_changed(host, w, 0, 0);
    } else {
        double low, high;
        menu_bar_range(w, &low, &high);
        int32_t old = w->selection;
        menu_widget_set_index(host, w, menu_number_to_int(round((high - low) * t + low)));
        changed = w->selection != old;
        if (changed)
            menu_value_changed(host, w, 1, w->selection);
    }
    // A drag can change the value on many moves in a row; the guard keeps the cue from sounding
    // for each of them.
    if (changed && host->se_guard <= 0) {
        menu_sound_cue(host, "param");
        host->se_guard = MENU_CUE_GUARD;
    }
    return 1;
}

// While closed, the bar takes activate and leaves other actions to the caller. While open it takes
// all actions, even those that change nothing. Steps apply at once, so a cancel that restores
// another value is reported as a change too.
static int menu_float_bar_input(MenuHost *host, UiWidget *w, int32_t action)
{
    if (!w->popup_open) {
        if (action != MENU_INPUT_ACTIVATE)
            return 0;
        menu_start_editing(w);
        return 1;
    }
    float old = w->bar_value;
    float step = w->bar_step > 0 ? w->bar_step : 1.0f;
    if (action == MENU_INPUT_ACTIVATE) {
        w->popup_open = 0;
    } else if (action == MENU_INPUT_CANCEL) {
        w->bar_value = w->bar_saved;
        w->popup_open = 0;
    } else if (action == MENU_INPUT_LEFT || action == MENU_INPUT_RIGHT) {
        w->bar_value = menu_clamp_float(w->bar_value + (action == MENU_INPUT_LEFT ? -step : step), w->bar_minimum,
                                        w->bar_maximum);
    }
    if (w->bar_value != old)
        menu_value_changed(host, w, 0, 0);
    return 1;
}

static int menu_index_bar_input(MenuHost *host, UiWidget *w, int32_t action)
{
    int popup = menu_kind_is(w, "SliderBar") ? ui_node_number(w->node, "popup", 0) != 0
                                             : ui_find_child(w, "popup") != nullptr;
    int vertical = ui_node_number(w->node, "direction", 0) == 1;
    // A closed popup bar accepts activate alone and an open one everything. Without a popup, just
    // the two directions along the bar are taken, so the others can still move the focus.
    int accepted = popup ? w->popup_open || action == MENU_INPUT_ACTIVATE
                 : vertical ? action == MENU_INPUT_UP || action == MENU_INPUT_DOWN
                            : action == MENU_INPUT_LEFT || action == MENU_INPUT_RIGHT;
    if (!accepted)
        return 0;
    if (popup && action == MENU_INPUT_ACTIVATE) {
        if (!w->popup_open)
            w->popup_highlight = w->selection;
        w->popup_open = !w->popup_open;
        menu_sound_cue(host, "cursor");
        return 1;
    }
    int32_t old = w->selection;
    int stepped = 0;
    // Reached with the popup open, as no other state accepts cancel.
    if (action == MENU_INPUT_CANCEL) {
        menu_widget_set_index(host, w, w->popup_highlight);
        w->popup_open = 0;
        menu_sound_cue(host, "cursor");
    } else if (vertical ? action == MENU_INPUT_UP || action == MENU_INPUT_DOWN
                        : action == MENU_INPUT_LEFT || action == MENU_INPUT_RIGHT) {
        // The sum is made in 64 bits because a selection at the int32 limit would overflow.
        int64_t next = (int64_t)w->selection + (action == MENU_INPUT_UP || action == MENU_INPUT_LEFT ? -1 : 1);
        menu_widget_set_index(host, w, (int32_t)(next < INT32_MIN ? INT32_MIN : next > INT32_MAX ? INT32_MAX : next));
        stepped = 1;
    }
    if (w->selection != old) {
        menu_value_changed(host, w, 1, w->selection);
        if (stepped)
            menu_sound_cue(host, "param");
    }
    return 1;
}

int menu_value_widget_input(MenuHost *host, UiWidget *w, int32_t action)
{
    if (!host || !w)
        return 0;
    if (menu_is_float_bar(w))
        return menu_float_bar_input(host, w, action);
    if (menu_is_index_bar(w))
        return menu_index_bar_input(host, w, action);
    return 0;
}

// The index is read from argv[1], hence the test for two arguments. The result is nil in either
// case, and no change is reported.
int32_t menu_native_set_index(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    adhoc_make_nil(out);
    UiWidget *w = menu_self_widget(self);
    if (w && argc >= 2)
        menu_widget_set_index(menu_host_of(ctx), w, menu_number_to_int(adhoc_to_double(&argv[1])));
    return 0;
}
