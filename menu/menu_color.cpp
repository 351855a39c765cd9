/*
 * menu_color.cpp: colours for the scripts: the class `MColorObject` and
 * its `interpolate`, `setColor` (which gives a ColorChipFace its chips),
 * a car's colour variations as the database lists them, and the bars of
 * ProgressFace widgets, which follow a script value.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Script colours are objects with the members r, g, b and a in the range 0 to 1; they are read
// into four doubles in the order of this table, then either mixed into a new object or reduced to
// bytes on a widget. The car colour list takes no script values: it goes from a car label through
// the database images to every variation row with the same group name. ProgressFace bars are
// pulled in the other direction, by a walk over the widget tree that copies each script value.
// Argument checks reject numbers that are not finite before they are clamped.
static const char *const g_menu_components[4] = {"r", "g", "b", "a"};

/* A ColorChipFace shows up to this many chips. */
enum { MENU_CHIPS_MAX = 4 };

// NaN fails both comparisons and would come back unchanged, so callers check for finite input
// first.
static double menu_clamp_unit(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Returns 0 for non-numbers, NaN and infinities. For the last two the output has already been
// written, so it may be used only after a 1.
static int menu_finite_argument(const AdhocValue *v, double *out)
{
    if (!adhoc_is_number(v))
        return 0;
    *out = adhoc_to_double(v);
    return isfinite(*out);
}

/* The four members of a colour object; 0 when one is missing or is no
 * number. */
static int menu_read_color(AdhocContext *ctx, const AdhocValue *value, double out[4])
{
    // A value that is no object gives null here, and the loop then fails on its first pass. On
    // failure the output may be partly filled.
    AdhocObject *color = adhoc_as_object(value, ADHOC_KIND_OBJECT);
    for (int i = 0; i < 4; i++) {
        AdhocValue c;
        if (!color || !adhoc_get_member(ctx, color, g_menu_components[i], &c) || !adhoc_is_number(&c))
            return 0;
        out[i] = adhoc_to_double(&c);
    }
    return 1;
}

static int32_t menu_color_construct(AdhocContext *ctx, AdhocObject *self, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out)
{
    if (argc != 3 && argc != 4)
        return adhoc_error(ctx, "color requires RGB and optional alpha");
    // Alpha starts at 1, so three arguments make an opaque colour.
    double c[4] = {0, 0, 0, 1};
    for (int32_t i = 0; i < argc; i++) {
        if (!menu_finite_argument(&argv[i], &c[i]))
            return adhoc_error(ctx, "invalid color component");
        // Out-of-range components are clamped, not refused: 1.5 becomes 1.
        c[i] = menu_clamp_unit(c[i]);
    }
    // Without a self object the call creates a new colour; with one it fills that object's members
    // and returns it.
    if (!self) {
        menu_new_color_object(out, ctx, c[0], c[1], c[2], c[3]);
        return 0;
    }
    for (int i = 0; i < 4; i++) {
        AdhocValue v;
        adhoc_make_float(&v, c[i]);
        adhoc_set_member(ctx, self, g_menu_components[i], &v);
    }
    adhoc_make_object_value(out, self);
    return 0;
}

static int32_t menu_color_interpolate(AdhocContext *ctx, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    double t;
    if (argc != 3 || !adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT) || !adhoc_as_object(&argv[1], ADHOC_KIND_OBJECT) ||
        !menu_finite_argument(&argv[2], &t))
        return adhoc_error(ctx, "invalid color interpolation");
    // Keeps the mix between the two colours: a t of 1.2 gives the first colour, not a point beyond
    // it.
    t = menu_clamp_unit(t);
    double first[4], second[4];
    if (!menu_read_color(ctx, &argv[0], first) || !menu_read_color(ctx, &argv[1], second))
        return adhoc_error(ctx, "invalid color");
    double c[4];
    for (int i = 0; i < 4; i++)
        c[i] = first[i] * t + second[i] * (1 - t);
    menu_new_color_object(out, ctx, c[0], c[1], c[2], c[3]);
    return 0;
}

/* user data null: the constructor (r, g, b [, a]); 1: `interpolate`
 * (first, second, t) */
int32_t menu_native_color(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out)
{
    if (data)
        return menu_color_interpolate(ctx, argc, argv, out);
    return menu_color_construct(ctx, self, argc, argv, out);
}

/* ------------------------------------------------------------------ */
/* setColor                                                             */

/* c x 255 + 0.5 taken to its integer part, as a byte. */
static uint8_t menu_color_byte(double c)
{
    // 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255. The clamp matters for components
    // outside 0 to 1, which setColor does not refuse: 2 gives 510 and ends as 255.
    int32_t v = menu_number_to_int(c * 255 + 0.5);
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

/* Chips from an array of colours whose alpha carries flags: bit 0 shows
 * the chip, bit 1 of the first shown chip picks the style. */
static void menu_set_chips(AdhocContext *ctx, UiWidget *w, AdhocObject *colors)
{
    // Cleared first, so an array without shown chips leaves the widget with none and mode 0.
    w->stripe_count = 0;
    w->chip_mode = 0;
    int32_t n = adhoc_array_length(colors);
    // The limit applies to array entries, hidden ones included: a shown colour in fifth place is
    // not reached even if the first four are hidden.
    for (int32_t i = 0; i < n && i < MENU_CHIPS_MAX; i++) {
        AdhocValue item;
        double c[4];
        adhoc_array_get(&item, colors, i);
        AdhocObject *color = adhoc_as_object(&item, ADHOC_KIND_OBJECT);
        int complete = color != nullptr;
        for (int k = 0; k < 4 && complete; k++) {
            AdhocValue v;
            complete = adhoc_get_member(ctx, color, g_menu_components[k], &v);
            c[k] = adhoc_to_double(&v);
        }
        // An entry lacking a component is skipped, and the chips after it are still read.
        if (!complete)
            continue;
        // Alpha is turned back into its integer flags here: 3/255 gives 3.5, cut to 3, so the chip
        // is shown and bit 1 is set; 1/255 gives 1, shown with bit 1 clear.
        int32_t flags = menu_number_to_int(c[3] * 255 + 0.5);
        if (!(flags & 1))
            continue;
        // Indexed by the chips shown so far, so hidden entries leave no gaps. Chips lie four bytes
        // apart and only the first three are written.
        uint8_t *chip = &w->stripe_colors[4 * w->stripe_count];
        for (int k = 0; k < 3; k++)
            chip[k] = menu_color_byte(c[k]);
        if (w->stripe_count == 0) {
            // Mode 1 when bit 1 is set, otherwise 2; later chips do not change it.
            w->chip_mode = flags & 2 ? 1 : 2;
            memcpy(w->chip_colors, chip, 3);
        }
        w->stripe_count++;
    }
}

int32_t menu_native_set_color(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    adhoc_make_nil(out);
    if (argc != 1)
        return adhoc_error(ctx, "setColor requires one color");
    UiWidget *w = menu_self_widget(self);
    if (!w)
        return 0;
    AdhocObject *colors = adhoc_as_object(&argv[0], ADHOC_KIND_ARRAY);
    // Only an array on a ColorChipFace becomes chips. Any other combination, such as a single
    // colour on that widget, is stored as the color member.
    if (menu_kind_is(w, "ColorChipFace") && colors)
        menu_set_chips(ctx, w, colors);
    else
        adhoc_set_member(ctx, self, "color", &argv[0]);
    return 0;
}

/* ------------------------------------------------------------------ */
/* A car's colour variations                                            */

enum { MENU_VARIATION_KEY_WIDTH = 8, MENU_VARIATION_WIDTH = 52, MENU_ROW_MAX = 256 };

// Reads a little-endian number byte by byte, so neither alignment nor the machine's byte order
// matters.
static uint32_t menu_u32(const uint8_t *b)
{
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

// Returns how many entries were written, sorted by number, or 0 when the label, a row or the group
// name is not found. Entry names are not copied, and a name may be null.
int32_t menu_car_color_list(MenuHost *host, const char *label, CarColorEntry *out, int32_t capacity)
{
    if (!host || !label || !out || capacity <= 0)
        return 0;
    // Has to run before the images and sizes are read, because they are loaded on first use.
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    uint32_t id;
    uint8_t row[MENU_ROW_MAX];
    if (!db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], label, &id) ||
        db_row_by_id(t->image[MENU_CAR_VARIATION_KEYS], t->size[MENU_CAR_VARIATION_KEYS], id, row, sizeof row) !=
            MENU_VARIATION_KEY_WIDTH)
        return 0;
    const uint8_t *variations = t->image[MENU_CAR_VARIATIONS];
    uint64_t size = t->size[MENU_CAR_VARIATIONS];
    // The key row's first number is taken from the buffer before the call overwrites it with the
    // variation row. The size test covers the row count read at byte 8 below.
    if (db_row_by_id(variations, size, menu_u32(row), row, sizeof row) != MENU_VARIATION_WIDTH || size < 16)
        return 0;
    const uint8_t *strings = t->image[MENU_CAR_STRINGS];
    uint64_t strings_size = t->size[MENU_CAR_STRINGS];
    const char *group = db_string_by_index(strings, strings_size, menu_u32(row));
    if (!group)
        return 0;
    uint32_t rows = menu_u32(variations + 8);
    int32_t count = 0;
    // Stops once the output is full. What is kept then is the first matches in table order, not
    // those with the lowest numbers.
    for (uint32_t i = 0; i < rows && count < capacity; i++) {
        if (db_decode_row(variations, size, i, row, sizeof row) != MENU_VARIATION_WIDTH)
            continue;
        const char *name = db_string_by_index(strings, strings_size, menu_u32(row));
        // Groups are matched by text, so rows that reach the same name through different string
        // indices still belong together.
        if (!name || strcmp(name, group) != 0)
            continue;
        CarColorEntry *e = &out[count++];
        e->number = menu_u32(row + 4);
        e->name = db_string_by_index(strings, strings_size, menu_u32(row + 12));
        e->r = row[36];
        e->g = row[37];
        e->b = row[38];
        // The same rule as for chips: bit 1 of the fourth byte picks 1, otherwise 2.
        e->style = row[39] & 2 ? 1 : 2;
        memcpy(e->raw, row + 36, sizeof e->raw);
    }
    // Exchange sort, ascending by number: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3.
    for (int32_t i = 0; i < count; i++)
        for (int32_t j = i + 1; j < count; j++)
            if (out[j].number < out[i].number) {
                CarColorEntry swap = out[i];
                out[i] = out[j];
                out[j] = swap;
            }
    return count;
}

/* ------------------------------------------------------------------ */
/* ProgressFace                                                         */

void menu_update_progress_faces(MenuHost *host, UiWidget *widget)
{
    if (!host || !widget)
        return;
    AdhocObject *object = (AdhocObject *)widget->script_object;
    if (object && menu_kind_is(widget, "ProgressFace")) {
        AdhocValue progress, value;
        AdhocObject *source = adhoc_get_member(host->vm, object, "progress", &progress)
                                  ? adhoc_as_object(&progress, ADHOC_KIND_OBJECT)
                                  : nullptr;
        double v;
        // When the source, its value or a finite number is lacking, the bar keeps its last
        // position.
        if (source && adhoc_get_member(host->vm, source, "value", &value) && menu_finite_argument(&value, &v))
            widget->progress = (float)menu_clamp_unit(v);
    }
    // Children are visited whatever kind the parent is, so one call on a root widget updates the
    // whole tree.
    for (int32_t i = 0; i < widget->child_count; i++)
        menu_update_progress_faces(host, widget->children[i]);
}
