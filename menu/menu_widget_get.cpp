/*
 * menu_widget_get.cpp: reading a member of a widget object. The object's
 * own members were looked at already; the read hook then resolves, in
 * this order: the names of the widget's kind, the colours, the methods
 * that come before children, a child widget of that name, the general
 * properties and the other methods, and a layout property holding
 * exactly one number. Anything else is left to the class chain.
 */
#include "menu/menu_local.h"

#include <string.h>

// Member reads on widget objects are answered by comparing the name against chains of cases. Each
// getter that finds the name fills the out value and returns 1; a 0 lets menu_widget_get, which
// drives the lookup, try its next step. Because the first match wins, the order decides what a
// name means: a kind's own "value" hides the general one, and a child widget hides a general
// property of the same name. Most answers come straight from widget fields, some from the host's
// photo and slideshow state or from the layout node.
#define IS(a, b) (strcmp((a), (b)) == 0)

// A missing widget reads as nil, which is how "next" on the last child or "parent" on a root ends
// a script's walk.
static void menu_put_widget(MenuHost *host, UiWidget *widget, AdhocValue *out)
{
    if (widget)
        adhoc_make_object_value(out, menu_widget_object(host, widget));
    else
        adhoc_make_nil(out);
}

// Null text reads as an empty string and not as nil, so a script gets a string either way.
static void menu_put_text(AdhocContext *ctx, const char *text, AdhocValue *out)
{
    adhoc_make_string(out, ctx, text ? text : "");
}

// The array is new on each read and holds copies, so a script that changes an element leaves the
// widget as it was.
static void menu_put_floats(AdhocContext *ctx, const float *values, int32_t count, AdhocValue *out)
{
    AdhocObject *array = adhoc_new_array(ctx);
    for (int32_t i = 0; i < count; i++) {
        AdhocValue v;
        adhoc_make_float(&v, values[i]);
        adhoc_array_push(ctx, array, &v);
    }
    adhoc_make_object_value(out, array);
}

/* The script range of a SliderBar or ScaleBar, else its layout "range". */
static void menu_widget_range(const UiWidget *w, int32_t *low, int32_t *high)
{
    if (w->range_set) {
        *low = w->range_minimum;
        *high = w->range_maximum;
        return;
    }
    double range[2] = {0, 100};
    ui_node_numbers(w->node, "range", range, 2);
    *low = menu_number_to_int(range[0]);
    *high = menu_number_to_int(range[1]);
}

/* "range", "min", "max", "display_min", "display_max" of the two bars;
 * "min" and "max" only when `with_limits` (the SliderBar's). */
static int menu_get_bar_range(AdhocContext *ctx, const UiWidget *w, const char *name, int with_limits, AdhocValue *out)
{
    // The display limits are independent of each other. With display_limit_flags at 2,
    // "display_max" gives the widget's own float while "display_min" falls back to the range's low
    // end as an integer.
    int32_t low, high;
    menu_widget_range(w, &low, &high);
    if (IS(name, "range")) {
        AdhocObject *array = adhoc_new_array(ctx);
        AdhocValue v;
        adhoc_make_int(&v, low);
        adhoc_array_push(ctx, array, &v);
        adhoc_make_int(&v, high);
        adhoc_array_push(ctx, array, &v);
        adhoc_make_object_value(out, array);
    } else if (with_limits && IS(name, "min")) {
        adhoc_make_int(out, low);
    } else if (with_limits && IS(name, "max")) {
        adhoc_make_int(out, high);
    } else if (IS(name, "display_min")) {
        if (w->display_limit_flags & 1)
            adhoc_make_float(out, w->display_minimum);
        else
            adhoc_make_int(out, low);
    } else if (IS(name, "display_max")) {
        if (w->display_limit_flags & 2)
            adhoc_make_float(out, w->display_maximum);
        else
            adhoc_make_int(out, high);
    } else {
        return 0;
    }
    return 1;
}

static int menu_get_scale_bar(AdhocContext *ctx, const UiWidget *w, const char *name, AdhocValue *out)
{
    // "min" and "max" are answered from this table, which is why the range getter is called below
    // with its limits turned off.
    const struct {
        const char *name;
        float value;
    } floats[] = {{"value", w->bar_value},         {"min", w->bar_minimum},
                  {"max", w->bar_maximum},         {"step", w->bar_step},
                  {"current_value", w->bar_current}, {"repeat_start", w->bar_repeat_start}};
    for (const auto &f : floats) {
        if (IS(name, f.name)) {
            adhoc_make_float(out, f.value);
            return 1;
        }
    }
    // This comes before the child lookup, so on a ScaleBar "popup" gives the editing state and not
    // the child widget of that name. A SliderBar uses "is_popuped" instead, which leaves "popup"
    // to the later steps.
    if (IS(name, "popup")) {
        adhoc_make_int(out, w->popup_open);
        return 1;
    }
    return menu_get_bar_range(ctx, w, name, 0, out);
}

static int menu_get_slider_bar(AdhocContext *ctx, const UiWidget *w, const char *name, AdhocValue *out)
{
    if (IS(name, "is_popuped")) {
        adhoc_make_int(out, w->popup_open);
        return 1;
    }
    if (IS(name, "value")) {
        adhoc_make_int(out, w->selection);
        return 1;
    }
    return menu_get_bar_range(ctx, w, name, 1, out);
}

static int menu_get_photo_map(MenuHost *host, const char *name, AdhocValue *out)
{
    // These values belong to the host and not to the widget, so all widgets of this kind read the
    // same shot, as does the photo render getter.
    const PhotoShot *p = &host->photo_shot;
    const struct {
        const char *name;
        float value;
    } floats[] = {{"wheel_angle", p->wheel_angle}, {"lightness", p->lightness}, {"brightness", p->brightness},
                  {"contrast", p->contrast},       {"view_angle", p->focal}, {"aperture", p->aperture}};
    for (const auto &f : floats) {
        if (IS(name, f.name)) {
            adhoc_make_float(out, f.value);
            return 1;
        }
    }
    // "can_shoot" is true only while the shot is active as well; "stand" gives the portrait field
    // as stored, where "portrait" on a PhotoRenderFace is reduced to 0 or 1.
    if (IS(name, "operate_mode"))
        menu_put_text(host->vm, p->operate_mode, out);
    else if (IS(name, "color_filter"))
        menu_put_text(host->vm, p->colour_filter, out);
    else if (IS(name, "whiteBalance"))
        adhoc_make_int(out, p->white_balance);
    else if (IS(name, "stand"))
        adhoc_make_int(out, p->portrait);
    else if (IS(name, "can_shoot"))
        adhoc_make_int(out, p->can_shoot && p->active);
    else
        return 0;
    return 1;
}

static int menu_get_photo_render(MenuHost *host, const char *name, AdhocValue *out)
{
    const PhotoShot *p = &host->photo_shot;
    if (IS(name, "imageWidth"))
        adhoc_make_int(out, p->photo_width);
    else if (IS(name, "imageHeight"))
        adhoc_make_int(out, p->photo_height);
    else if (IS(name, "imageScale"))
        adhoc_make_float(out, p->image_scale);
    else if (IS(name, "ofs_x"))
        adhoc_make_float(out, p->ofs_x);
    else if (IS(name, "ofs_y"))
        adhoc_make_float(out, p->ofs_y);
    else if (IS(name, "portrait"))
        adhoc_make_int(out, p->portrait != 0);
    else
        return 0;
    return 1;
}

/* The ToolTipFace "lock": one object kept on the widget object. */
static void menu_get_tip_lock(MenuHost *host, AdhocObject *object, AdhocValue *out)
{
    // The first read makes the lock with a "value" of 0 and stores it; later reads find it here.
    // Without the store, a value that a script wrote into the lock would be gone at the next read.
    if (adhoc_get_own_member(host->vm, object, "_pc_photo_tip_lock", out))
        return;
    AdhocObject *lock = adhoc_new_object(host->vm, "tip_lock", nullptr, nullptr, nullptr);
    AdhocValue zero;
    adhoc_make_int(&zero, 0);
    adhoc_set_member(host->vm, lock, "value", &zero);
    adhoc_make_object_value(out, lock);
    adhoc_set_member(host->vm, object, "_pc_photo_tip_lock", out);
}

// A 0 from here means that the kind does not know the name, and the caller goes on to colours,
// children and general properties. A widget without a kind matches nothing.
static int menu_get_kind(MenuHost *host, AdhocObject *object, UiWidget *w, const char *name, AdhocValue *out)
{
    const char *kind = w->kind ? w->kind : "";
    AdhocContext *ctx = host->vm;
    if (IS(kind, "ScaleBar"))
        return menu_get_scale_bar(ctx, w, name, out);
    if (IS(kind, "SliderBar"))
        return menu_get_slider_bar(ctx, w, name, out);
    if (IS(kind, "PhotoMapWindow"))
        return menu_get_photo_map(host, name, out);
    // The shuffle test has to come before the photo render getter, whose result is returned at
    // once. For a PhotoRenderFace it applies just in the two named projects; elsewhere the name
    // goes on to that getter.
    int photo_render = IS(kind, "PhotoRenderFace");
    if ((IS(kind, "SlideShowFace") || (photo_render && (IS(host->name, "labomode") || IS(host->name, "photo_save")))) &&
        IS(name, "shuffle")) {
        adhoc_make_int(out, host->slideshow_shuffle);
        return 1;
    }
    if (photo_render)
        return menu_get_photo_render(host, name, out);
    if (IS(kind, "ModelFace")) {
        if (IS(name, "target_mode"))
            adhoc_make_int(out, w->target_mode);
        else if (IS(name, "model_rotate"))
            menu_put_floats(ctx, w->model_rotate, 3, out);
        else if (IS(name, "rotate_v") || IS(name, "model_rotate_v"))
            menu_put_floats(ctx, w->model_rotate_speed, 3, out);
        else
            return 0;
        return 1;
    }
    // The typed text is read directly from the widget here, while the general "value" goes through
    // ui_widget_text.
    if (IS(kind, "InputTextFace") && IS(name, "value")) {
        menu_put_text(ctx, w->text, out);
        return 1;
    }
    if (IS(kind, "ToolTipFace")) {
        if (IS(name, "value"))
            menu_put_text(ctx, w->text, out);
        else if (IS(name, "lock"))
            menu_get_tip_lock(host, object, out);
        else
            return 0;
        return 1;
    }
    int option_menu = IS(kind, "OptionMenu"), list = IS(kind, "ListBox");
    if (option_menu && IS(name, "selected_item")) {
        menu_put_widget(host, ui_option_menu_item(w, w->selection), out);
        return 1;
    }
    if ((option_menu || list) && IS(name, "repeat")) {
        adhoc_make_bool(out, w->repeat);
        return 1;
    }
    if (list && IS(name, "drag_index")) {
        adhoc_make_int(out, w->drag_index);
        return 1;
    }
    // The callee's result is passed on as the found flag, so a 0 lets the later steps try the
    // name.
    if (IS(kind, "CarFace") && IS(name, "car_model"))
        return menu_car_face_model(host, w, out);
    return 0;
}

/* Overrides where set, else the layout's numbers (0 to 255), as 0..1. */
static void menu_get_color(AdhocContext *ctx, const UiWidget *w, int shadow, AdhocValue *out)
{
    // Opaque white stands wherever neither the layout nor an override supplies a channel.
    double c[4] = {255, 255, 255, 255};
    const char *property = shadow ? "shadow_color" : (w->kind && IS(w->kind, "TextFace") ? "text_color" : "color");
    ui_node_numbers(w->node, property, c, 4);
    const uint8_t *override = shadow ? w->shadow_color_override : w->color_override;
    // The flag decides and not the bytes, since all zeros is a valid colour. An override replaces
    // all four channels, alpha included.
    if (shadow ? w->shadow_color_set : w->color_set)
        for (int i = 0; i < 4; i++)
            c[i] = override[i];
    // A channel of 51 reads as 0.2 and 255 as 1.
    menu_new_color_object(out, ctx, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0);
}

static int menu_can_focus(const UiWidget *w)
{
    // The walk starts at the widget itself and goes up to the root, so one hidden or insensitive
    // ancestor rules out focus even where the override allows it.
    for (const UiWidget *a = w; a; a = a->parent)
        if (!a->visible || a->insensitive)
            return 0;
    if (w->can_focus_set)
        return w->can_focus_override != 0;
    // Buttons and list boxes can take focus even when the layout says 0; to refuse it they need
    // the override.
    return ui_node_number(w->node, "can_focus", 0) != 0 || (w->kind && (IS(w->kind, "Button") || IS(w->kind, "ListBox")));
}

static UiWidget *menu_sibling(const UiWidget *w, int32_t step)
{
    int32_t at = menu_widget_index_in_parent(w);
    // A negative index has to end here, before w->parent is used below.
    if (at < 0)
        return nullptr;
    at += step;
    // With 3 children, a step of 1 from index 2 gives 3 and a step of -1 from index 0 gives -1;
    // both are outside and give null.
    return at >= 0 && at < w->parent->child_count ? w->parent->children[at] : nullptr;
}

static int menu_get_general(MenuHost *host, UiWidget *w, const char *name, AdhocValue *out)
{
    AdhocContext *ctx = host->vm;
    const struct {
        const char *name;
        float value;
    } floats[] = {{"x", w->x},         {"y", w->y},         {"w", w->w},           {"h", w->h},
                  {"opacity", w->opacity}, {"scale_x", w->scale_x}, {"scale_y", w->scale_y},
                  {"letter_spacing", w->letter_spacing}};
    for (const auto &f : floats) {
        if (IS(name, f.name)) {
            adhoc_make_float(out, f.value);
            return 1;
        }
    }
    if (IS(name, "name")) {
        menu_put_text(ctx, w->name, out);
    } else if (IS(name, "label")) {
        // Unlike the text properties, a missing label reads as nil, so a script can tell it from
        // an empty one.
        const char *label = ui_node_string(w->node, "label");
        if (label)
            adhoc_make_string(out, ctx, label);
        else
            adhoc_make_nil(out);
    } else if (IS(name, "text") || IS(name, "value")) {
        // "value" gets here for the kinds that did not answer it in menu_get_kind.
        menu_put_text(ctx, ui_widget_text(host->ui, w), out);
    } else if (IS(name, "key")) {
        menu_put_text(ctx, w->key, out);
    } else if (IS(name, "align")) {
        adhoc_make_int(out, w->align_set ? w->align_override : menu_number_to_int(ui_node_number(w->node, "align", 1)));
    } else if (IS(name, "visible")) {
        adhoc_make_int(out, w->visible);
    } else if (IS(name, "movie_name")) {
        menu_put_text(ctx, w->movie_name, out);
    } else if (IS(name, "flash_path")) {
        menu_put_text(ctx, w->flash_path, out);
    } else if (IS(name, "audio_track")) {
        adhoc_make_int(out, w->audio_track);
    } else if (IS(name, "image_path")) {
        menu_put_text(ctx, w->image_path, out);
    } else if (IS(name, "focus_index") || IS(name, "index")) {
        adhoc_make_int(out, w->selection);
    } else if (IS(name, "insensitive")) {
        adhoc_make_bool(out, w->insensitive);
    } else if (IS(name, "active")) {
        adhoc_make_bool(out, w->active);
    } else if (IS(name, "focus_widget")) {
        // This is the focus of the widget's whole page, so widgets on one page get the same
        // answer. The page number is checked first because it indexes page_focus.
        menu_put_widget(host, w->page >= 0 && w->page < host->page_count ? host->page_focus[w->page] : nullptr, out);
    } else if (IS(name, "can_focus")) {
        adhoc_make_bool(out, menu_can_focus(w));
    } else if (IS(name, "parent")) {
        menu_put_widget(host, w->parent, out);
    } else if (IS(name, "first")) {
        // An empty widget gives nil; the count is tested before the array is touched, here and for
        // "last".
        menu_put_widget(host, w->child_count > 0 ? w->children[0] : nullptr, out);
    } else if (IS(name, "last")) {
        menu_put_widget(host, w->child_count > 0 ? w->children[w->child_count - 1] : nullptr, out);
    } else if (IS(name, "next")) {
        menu_put_widget(host, menu_sibling(w, 1), out);
    } else if (IS(name, "prev")) {
        menu_put_widget(host, menu_sibling(w, -1), out);
    } else {
        return 0;
    }
    return 1;
}

// Returns 1 with the out value filled, or 0 when no step knew the name. The steps must keep their
// order, since moving one changes what scripts get for names that two steps share.
int32_t menu_widget_get(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    UiWidget *w = (UiWidget *)adhoc_object_user_data(object);
    MenuHost *host = menu_host_of(ctx);
    if (!w || !host || !name)
        return 0;
    /* no method has the name of a property: a method name skips the
     * property steps */
    int32_t method = menu_widget_method_row(host, name);
    if (method < 0 && menu_get_kind(host, object, w, name, out))
        return 1;
    if (method < 0 && (IS(name, "color") || IS(name, "shadow_color"))) {
        menu_get_color(ctx, w, IS(name, "shadow_color"), out);
        return 1;
    }
    // Methods are split in two: the early ones win over a child of the same name, the rest are
    // tried after the child lookup and lose to it.
    if (method >= 0 && menu_widget_early_method(host, object, w, method, out))
        return 1;
    // A child named "x" or "text" is returned here as a widget, ahead of the general property.
    UiWidget *child = ui_find_child(w, name);
    if (child) {
        adhoc_make_object_value(out, menu_widget_object(host, child));
        return 1;
    }
    if (method >= 0 ? menu_widget_method(host, object, w, method, out) : menu_get_general(host, w, name, out))
        return 1;
    // Room for two numbers lets a list be told from a single value: a property such as "0 100"
    // counts 2 and is refused, while "5" counts 1 and reads as the float 5.
    double number[2];
    if (ui_node_numbers(w->node, name, number, 2) == 1) {
        adhoc_make_float(out, number[0]);
        return 1;
    }
    return 0;
}
