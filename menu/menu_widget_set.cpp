/*
 * menu_widget_set.cpp: writing a member of a widget object. The write
 * hook consumes the names it knows (answering 1, also when it ignores a
 * value of the wrong type) and leaves every other name to be stored as a
 * plain member (answering 0). There is no child lookup on writes.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Carries a script's write to a member of a widget object over into the widget or the host.
// menu_widget_set takes the widget from the object's user data and offers the name to the handlers
// of its kind, then to the colours and at last to menu_set_general. Each handler answers 1 to end
// the search and 0 to pass the name on, so a kind's own meaning of a name wins over the general
// one. Most values land in the UiWidget, while those of the photo kinds go to the PhotoShot of the
// host, which their widgets share.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* Text written by scripts is cut to the property's length. */
enum { MENU_TEXT_MAX = 64, MENU_LONG_TEXT_MAX = 128, MENU_GRAPH_POINTS_MAX = 256 };

// Copies the text with its terminator into malloc memory that the caller must free. `text` must
// not be null; the result is null when memory runs out.
static char *menu_strdup(const char *text)
{
    size_t n = strlen(text) + 1;
    char *copy = (char *)malloc(n);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

// For strings the widget owns. The copy is made before the old string is freed, so `text` may
// point into the string being replaced. A null text clears the slot, and a failed copy leaves it
// null as well.
static void menu_replace_string(char **slot, const char *text)
{
    char *copy = text ? menu_strdup(text) : nullptr;
    free(*slot);
    *slot = copy;
}

// Converts without looking at the type, unlike menu_finite_number. Names read through this take
// whatever the conversion gives; names read through the other keep their old value when given
// something unsuitable.
static double menu_number(const AdhocValue *value)
{
    return adhoc_to_double(value);
}

// Turns away non-numbers, NaN and the infinities. `out` is already written when a number proves
// not to be finite, so callers must test the answer before using it.
static int menu_finite_number(const AdhocValue *value, double *out)
{
    if (!adhoc_is_number(value))
        return 0;
    *out = adhoc_to_double(value);
    return isfinite(*out);
}

/* Exactly `count` finite numbers of an array. */
static int menu_read_numbers(const AdhocValue *value, double *out, int32_t count)
{
    AdhocObject *array = adhoc_as_object(value, ADHOC_KIND_ARRAY);
    if (!array || adhoc_array_length(array) != count)
        return 0;
    // A bad item ends the reading with the earlier ones already in `out`. Callers therefore read
    // into a local array and copy only on success.
    for (int32_t i = 0; i < count; i++) {
        AdhocValue item;
        adhoc_array_get(&item, array, i);
        if (!menu_finite_number(&item, &out[i]))
            return 0;
    }
    return 1;
}

/* ------------------------------------------------------------------ */
/* Kinds                                                                */

static void menu_set_graph_points(UiWidget *w, const AdhocValue *value)
{
    AdhocObject *array = adhoc_as_object(value, ADHOC_KIND_ARRAY);
    // Anything but an array, nil included, removes the points.
    if (!array) {
        free(w->graph_points);
        w->graph_points = nullptr;
        w->graph_point_count = 0;
        return;
    }
    int32_t n = adhoc_array_length(array);
    // A list of more than 256 points is ignored whole, not cut, and the old graph stays.
    if (n > MENU_GRAPH_POINTS_MAX)
        return;
    // An empty array asks for 1 byte, because malloc(0) may return null and would then look like a
    // failure.
    float *points = (float *)malloc(n > 0 ? (size_t)n * 2 * sizeof(float) : 1);
    if (!points)
        return;
    for (int32_t i = 0; i < n; i++) {
        AdhocValue point;
        double xy[2];
        adhoc_array_get(&point, array, i);
        // One bad point rejects the whole list, and the widget keeps its old points.
        if (!menu_read_numbers(&point, xy, 2)) {
            free(points);
            return;
        }
        points[2 * i] = menu_number_to_float(xy[0]);
        points[2 * i + 1] = menu_number_to_float(xy[1]);
    }
    // The old points go only once the new ones are complete. They lie as x, y pairs, so [[0, 1],
    // [2, 3]] becomes 0, 1, 2, 3 with a count of 2, not 4.
    free(w->graph_points);
    w->graph_points = points;
    w->graph_point_count = n;
}

static int menu_set_graph(UiWidget *w, const char *name, const AdhocValue *value)
{
    if (IS(name, "points")) {
        menu_set_graph_points(w, value);
    } else if (IS(name, "line_width")) {
        w->graph_line_width = menu_number_to_float(menu_number(value));
    } else if (IS(name, "type")) {
        const char *text = adhoc_string_chars(value);
        // Only the string "lines" turns the line mode on; other strings and non-strings turn it
        // off. The flag set next records that a script has chosen, which a mode of 0 alone could
        // not show.
        w->graph_line_mode = text && IS(text, "lines");
        w->graph_line_mode_set = 1;
    } else {
        return 0;
    }
    return 1;
}

static int menu_set_scale_bar(UiWidget *w, const char *name, const AdhocValue *value)
{
    // The two arrays go by position: names[i] is stored through floats[i], so an entry must be
    // added to both at the same place, and the loop's count of 5 raised.
    float *floats[] = {&w->bar_minimum, &w->bar_maximum, &w->bar_step, &w->bar_current, &w->bar_repeat_start};
    const char *names[] = {"min", "max", "step", "current_value", "repeat_start"};
    double v;
    // The value is held to the limits as they stand at this write: with limits 0 and 10, a 12 is
    // stored as 10. A later write of `min` or `max` does not adjust it, so scripts should set the
    // limits first. `current_value` is stored unclamped.
    if (IS(name, "value")) {
        if (menu_finite_number(value, &v)) {
            if (v < w->bar_minimum)
                v = w->bar_minimum;
            if (v > w->bar_maximum)
                v = w->bar_maximum;
            w->bar_value = menu_number_to_float(v);
        }
        return 1;
    }
    for (int i = 0; i < 5; i++) {
        if (IS(name, names[i])) {
            if (menu_finite_number(value, &v))
                *floats[i] = menu_number_to_float(v);
            return 1;
        }
    }
    if (IS(name, "popup")) {
        // An object is refused here and so becomes a plain member, while other values open or
        // close the popup by their truth.
        if (adhoc_as_object(value, ADHOC_KIND_OBJECT))
            return 0;
        w->popup_open = adhoc_is_true(value);
        return 1;
    }
    return 0;
}

/* "range", "display_min" and "display_max" of both bars. */
static int menu_set_bar_range(UiWidget *w, const char *name, const AdhocValue *value)
{
    if (IS(name, "range")) {
        AdhocObject *array = adhoc_as_object(value, ADHOC_KIND_ARRAY);
        // An array of another length changes nothing, yet the name still counts as consumed.
        if (array && adhoc_array_length(array) == 2) {
            AdhocValue low, high;
            adhoc_array_get(&low, array, 0);
            adhoc_array_get(&high, array, 1);
            w->range_minimum = menu_value_to_int(&low);
            w->range_maximum = menu_value_to_int(&high);
            w->range_set = 1;
            // A new range drops display limits written earlier, so `display_min` and `display_max`
            // have to follow `range` to take effect.
            w->display_limit_flags = 0;
        }
    } else if (IS(name, "display_min")) {
        w->display_minimum = menu_number(value);
        // Bit 1 stands for the minimum and bit 2 for the maximum; with both written the flags are
        // 3.
        w->display_limit_flags |= 1;
    } else if (IS(name, "display_max")) {
        w->display_maximum = menu_number(value);
        w->display_limit_flags |= 2;
    } else {
        return 0;
    }
    return 1;
}

// Takes the host and no widget, because the settings belong to the one PhotoShot of the host. A
// write through one PhotoMapWindow therefore holds for the others too.
static int menu_set_photo_map(MenuHost *host, const char *name, const AdhocValue *value)
{
    PhotoShot *p = &host->photo_shot;
    // Paired by position with the names below. The script's `view_angle` is kept in `focal`.
    float *floats[] = {&p->wheel_angle, &p->lightness, &p->brightness, &p->contrast, &p->focal, &p->aperture};
    const char *names[] = {"wheel_angle", "lightness", "brightness", "contrast", "view_angle", "aperture"};
    double v;
    for (int i = 0; i < 6; i++) {
        if (IS(name, names[i])) {
            if (menu_finite_number(value, &v))
                *floats[i] = menu_number_to_float(v);
            return 1;
        }
    }
    char *text_slot = IS(name, "operate_mode") ? p->operate_mode : IS(name, "color_filter") ? p->colour_filter : nullptr;
    if (text_slot) {
        // A value that is not a string leaves the old mode or filter in place.
        const char *text = adhoc_string_chars(value);
        if (text)
            snprintf(text_slot, sizeof p->operate_mode, "%s", text);
    } else if (IS(name, "whiteBalance")) {
        p->white_balance = menu_number_to_int(menu_number(value));
    } else if (IS(name, "stand")) {
        p->portrait = adhoc_is_true(value);
    } else if (IS(name, "can_shoot")) {
        p->can_shoot = adhoc_is_true(value);
    } else {
        return 0;
    }
    return 1;
}

static int menu_set_photo_render(MenuHost *host, const char *name, const AdhocValue *value)
{
    // The same PhotoShot that menu_set_photo_map writes, but other fields of it.
    PhotoShot *p = &host->photo_shot;
    float *slot = IS(name, "imageScale") ? &p->image_scale
                  : IS(name, "ofs_x")    ? &p->ofs_x
                  : IS(name, "ofs_y")    ? &p->ofs_y
                                         : nullptr;
    if (!slot)
        return 0;
    double v;
    if (menu_finite_number(value, &v))
        *slot = menu_number_to_float(v);
    return 1;
}

static int menu_set_model_face(UiWidget *w, const char *name, const AdhocValue *value)
{
    // Both `rotate_v` and `model_rotate_v` write the rotation speed. The chosen vector changes
    // only if the value is an array of exactly three finite numbers.
    float *target = IS(name, "model_rotate")                               ? w->model_rotate
                    : IS(name, "rotate_v") || IS(name, "model_rotate_v") ? w->model_rotate_speed
                                                                         : nullptr;
    if (target) {
        double v[3];
        if (menu_read_numbers(value, v, 3))
            for (int i = 0; i < 3; i++)
                target[i] = menu_number_to_float(v[i]);
        return 1;
    }
    if (IS(name, "target_mode")) {
        w->target_mode = menu_number(value) != 0;
        return 1;
    }
    return 0;
}

/* InputTextFace and ToolTipFace "value", the list flags. */
static int menu_set_other_kinds(UiWidget *w, const char *name, const AdhocValue *value)
{
    const char *kind = w->kind ? w->kind : "";
    if (IS(kind, "InputTextFace") && IS(name, "value")) {
        char text[MENU_LONG_TEXT_MAX];
        menu_replace_string(&w->text, menu_value_text(value, text, sizeof text));
        // The caret goes behind the last character. It counts bytes, so a character of several
        // bytes moves it by more than one.
        w->caret = (int32_t)strlen(text);
        return 1;
    }
    if (IS(kind, "ToolTipFace") && IS(name, "value")) {
        char text[MENU_TEXT_MAX];
        // Nil is told apart before the conversion to text, so that it removes the tooltip text
        // instead of being turned into a string.
        ui_set_tooltip_text(w, value->tag == ADHOC_NIL ? nullptr : menu_value_text(value, text, sizeof text));
        return 1;
    }
    // `repeat` belongs to ListBox and OptionMenu, `drag_index` to ListBox alone; on other kinds
    // both names go on to be stored as plain members.
    int list = IS(kind, "ListBox");
    if ((list || IS(kind, "OptionMenu")) && IS(name, "repeat")) {
        w->repeat = adhoc_is_true(value);
        return 1;
    }
    if (list && IS(name, "drag_index")) {
        w->drag_index = menu_number_to_int(menu_number(value));
        return 1;
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* Colours                                                              */

static void menu_set_color(UiWidget *w, int shadow, const AdhocValue *value, AdhocContext *ctx)
{
    AdhocObject *color = adhoc_as_object(value, ADHOC_KIND_OBJECT);
    if (!color)
        return;
    const char *names[4] = {"r", "g", "b", "a"};
    uint8_t bytes[4];
    for (int i = 0; i < 4; i++) {
        AdhocValue c;
        double v;
        // A missing or unsuitable component drops the whole colour. The bytes are gathered in a
        // local array first, so the widget never holds a mix of old and new.
        if (!adhoc_get_member(ctx, color, names[i], &c) || !menu_finite_number(&c, &v))
            return;
        // Clamped before scaling, as a value outside 0 to 1 would not fit a byte: 1.2 gives 255,
        // and 0.5 gives 127.5, rounded to 128.
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        bytes[i] = (uint8_t)lround(v * 255.0);
    }
    memcpy(shadow ? w->shadow_color_override : w->color_override, bytes, 4);
    if (shadow)
        w->shadow_color_set = 1;
    else
        w->color_set = 1;
}

/* ------------------------------------------------------------------ */
/* General names                                                        */

static int menu_is_car_header_label(const UiWidget *w)
{
    const UiWidget *car = w->parent, *header = car ? car->parent : nullptr;
    return w->name && IS(w->name, "label") && car && car->name && IS(car->name, "Car") && header && header->name &&
           IS(header->name, "Header");
}

/* The widget's one ImageFace child keeps its share of a new width or
 * height. */
static void menu_set_size(UiWidget *w, int height, const AdhocValue *value)
{
    float size = menu_number_to_float(menu_number(value));
    float *own = height ? &w->h : &w->w;
    // The old size is the divisor and must be above 0. The child is scaled before the new size is
    // stored: going from 200 to 100 takes a child of 150 to 75. With more than one child, or one
    // of another kind, the children keep their sizes.
    if (w->child_count == 1 && w->children[0]->kind && IS(w->children[0]->kind, "ImageFace") && *own > 0) {
        float *child = height ? &w->children[0]->h : &w->children[0]->w;
        *child *= size / *own;
    }
    *own = size;
    w->has_geometry = 1;
}

// Handles the names that have the same meaning for every kind. It comes last, so it sees only what
// the kind handlers and the colours passed on.
static int menu_set_general(MenuHost *host, UiWidget *w, const char *name, const AdhocValue *value)
{
    char text[MENU_LONG_TEXT_MAX];
    float *floats[] = {&w->x, &w->y, &w->opacity, &w->scale_x, &w->scale_y};
    const char *float_names[] = {"x", "y", "opacity", "scale_x", "scale_y"};
    for (int i = 0; i < 5; i++) {
        if (IS(name, float_names[i])) {
            *floats[i] = menu_number_to_float(menu_number(value));
            return 1;
        }
    }
    double v;
    if (IS(name, "name")) {
        const char *chars = adhoc_string_chars(value);
        // An object that yields no string is left to be stored as a plain member. Other values
        // without characters give the widget an empty name.
        if (value->tag == ADHOC_OBJECT && !chars)
            return 0;
        // The name belongs to the script machine's interned strings, so it is replaced without
        // freeing the old one, unlike text and key.
        w->name = adhoc_intern(host->vm, chars ? chars : "");
    } else if (IS(name, "text")) {
        // Cut to MENU_TEXT_MAX although the buffer is larger; the same buffer serves
        // `image_chunk`, which may be longer.
        menu_value_text(value, text, MENU_TEXT_MAX);
        // An empty text would leave the car label of the header blank, so it shows two dashes.
        if (!text[0] && menu_is_car_header_label(w))
            snprintf(text, sizeof text, "--");
        menu_replace_string(&w->text, text);
    } else if (IS(name, "key")) {
        menu_replace_string(&w->key, menu_value_text(value, text, MENU_TEXT_MAX));
        // A new key drops the text written directly, while writing `text` leaves the key alone; of
        // the two, the order of the writes matters.
        menu_replace_string(&w->text, nullptr);
    } else if (IS(name, "align")) {
        int32_t align = menu_number_to_int(menu_number(value));
        // Only 0 to 8 are accepted. Another number keeps the former alignment and does not set the
        // flag.
        if (align >= 0 && align <= 8) {
            w->align_override = align;
            w->align_set = 1;
        }
    } else if (IS(name, "visible")) {
        w->visible = adhoc_is_true(value);
    } else if (IS(name, "w") || IS(name, "h")) {
        menu_set_size(w, IS(name, "h"), value);
    } else if (IS(name, "letter_spacing")) {
        if (menu_finite_number(value, &v) && v >= 0 && v <= 32)
            w->letter_spacing = menu_number_to_float(v);
    } else if (IS(name, "movie_name") || IS(name, "flash_path")) {
        const char *chars = adhoc_string_chars(value);
        int flash = IS(name, "flash_path");
        // A value that is not a string clears the path or name. A new flash path also restarts the
        // playback, as `setFlashPath` does.
        menu_replace_string(flash ? &w->flash_path : &w->movie_name, chars);
        if (flash)
            w->flash_time = 0;
    } else if (IS(name, "audio_track")) {
        w->audio_track = menu_number_to_int(menu_number(value));
    } else if (IS(name, "image_path")) {
        ui_set_image_path(w, menu_value_text(value, text, MENU_TEXT_MAX));
    } else if (IS(name, "image_chunk")) {
        // Goes to the same image path as `image_path` and differs only in the greater length
        // allowed.
        ui_set_image_path(w, menu_value_text(value, text, MENU_LONG_TEXT_MAX));
    } else if (IS(name, "focus_index") || IS(name, "index")) {
        menu_widget_set_index(host, w, menu_number_to_int(menu_number(value)));
    } else if (IS(name, "insensitive")) {
        w->insensitive = adhoc_is_true(value);
    } else if (IS(name, "active")) {
        w->active = adhoc_is_true(value);
    } else if (IS(name, "focus_widget")) {
        // A value that is not a widget object leaves the focus where it is, but the name is still
        // consumed.
        UiWidget *target = menu_widget_of(value);
        if (target)
            menu_change_focus(host, target);
    } else if (IS(name, "can_focus")) {
        w->can_focus_override = adhoc_is_true(value);
        // The flag sets a written false apart from a widget whose focusing was never overridden.
        w->can_focus_set = 1;
    } else {
        return 0;
    }
    return 1;
}

// The write hook of the native type "widget". The order of the tests matters, since names such as
// `value` and `range` mean something only for certain kinds.
int32_t menu_widget_set(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *value)
{
    UiWidget *w = (UiWidget *)adhoc_object_user_data(object);
    MenuHost *host = menu_host_of(ctx);
    // While storing_plain_member is set the hook stands aside, so that even a name it knows is
    // stored on the object as a plain member.
    if (!w || !host || !name || !value || host->storing_plain_member)
        return 0;
    const char *kind = w->kind ? w->kind : "";
    int scale_bar = IS(kind, "ScaleBar"), slider_bar = IS(kind, "SliderBar");
    if (IS(kind, "GraphFace") && menu_set_graph(w, name, value))
        return 1;
    if (scale_bar && menu_set_scale_bar(w, name, value))
        return 1;
    // An object written to `popup` was refused by menu_set_scale_bar; this ends the search at once
    // and has it stored as a plain member.
    if (scale_bar && IS(name, "popup"))
        return 0;
    if (slider_bar && IS(name, "value")) {
        // A SliderBar keeps its value as an index, so the write takes the same path as `index` and
        // is not clamped here.
        menu_widget_set_index(host, w, menu_value_to_int(value));
        return 1;
    }
    if ((scale_bar || slider_bar) && menu_set_bar_range(w, name, value))
        return 1;
    if (IS(kind, "PhotoMapWindow") && menu_set_photo_map(host, name, value))
        return 1;
    if (IS(kind, "SlideShowFace") && IS(name, "shuffle")) {
        // Kept on the host, so it is one setting for all SlideShowFace widgets.
        host->slideshow_shuffle = adhoc_is_true(value);
        return 1;
    }
    if (IS(kind, "PhotoRenderFace") && menu_set_photo_render(host, name, value))
        return 1;
    if (IS(name, "color") || IS(name, "shadow_color")) {
        menu_set_color(w, IS(name, "shadow_color"), value, ctx);
        // Consumed even when menu_set_color turned the value down, so an unsuitable colour is not
        // stored as a member either.
        return 1;
    }
    if (IS(kind, "ModelFace") && menu_set_model_face(w, name, value))
        return 1;
    if (IS(kind, "CarFace") && (IS(name, "action_type") || IS(name, "wing") || IS(name, "wheel") ||
                                IS(name, "car_garage") || IS(name, "car_code"))) {
        menu_car_face_write(host, w, name, value);
        // The car code is told of the write, and the answer 0 has the value stored as a plain
        // member as well.
        return 0;
    }
    if (menu_set_other_kinds(w, name, value))
        return 1;
    return menu_set_general(host, w, name, value);
}
