/*
 * menu_units.cpp: the display units the player chose in the game options
 * (`MUnit` of `main.menu`). Stored figures are metric: km/h, PS, kgf.m
 * and kg; these natives convert them for display in single precision,
 * rounding as the game does (+ 0.5, then toward zero).
 */
#include "menu/menu_local.h"

#include <math.h>
#include <string.h>

// Multipliers from the stored unit to the shown one. They are floats so that the products stay in
// single precision.
static const float UNIT_PS_TO_HP = 0.98618996f;
static const float UNIT_PS_TO_KW = 0.7355f;
static const float UNIT_KGFM_TO_FTLB = 7.2328997f;
static const float UNIT_KGFM_TO_NM = 9.799999f;
static const float UNIT_KMPH_TO_MPS = 0.27777776f;
static const float UNIT_MPS_TO_KMPH = 3.6f;
static const float UNIT_KMPH_TO_MPH = 0.6213712f;

// Option names and shown texts share one index, so both tables must keep the same order; they
// differ only at 4, "KW" against "kW".
static const char *const g_power_names[7] = {"PS", "HP", "BHP", "CH", "KW", "CV", "PF"};
static const char *const g_power_texts[7] = {"PS", "HP", "BHP", "CH", "kW", "CV", "PF"};
static const char *const g_torque_texts[3] = {"kgf.m", "ft.lb", "NM"};

const char *menu_velocity_unit(MenuHost *host)
{
    return menu_get_option_string(host, "unit_velocity", "MPH");
}

/* The saved table's text, which a host's option string replaces (the
 * table is only read when the host has no such string). */
static const char *unit_option(MenuHost *host, const char *key, const char *fallback)
{
    // The null fallback lets a string the host lacks be told from one it has; only then is the
    // table read with the real fallback.
    const char *text = host ? menu_get_option_string(host, key, nullptr) : nullptr;
    return text ? text : menu_get_option_string(nullptr, key, fallback);
}

// Both spellings "kW" and "KW" give index 4. A text that matches no name gives 1, HP.
int32_t menu_power_unit_index(MenuHost *host)
{
    const char *text = unit_option(host, "unit_power", "HP");
    if (strcmp(text, "kW") == 0)
        return 4;
    for (int32_t i = 0; i < 7; i++)
        if (strcmp(text, g_power_names[i]) == 0)
            return i;
    return 1;
}

// An unset option gives FTLB and so index 1, but a set text other than "FTLB" and "NM" gives 0,
// kgf.m.
int32_t menu_torque_unit_index(MenuHost *host)
{
    const char *text = unit_option(host, "unit_torque", "FTLB");
    return strcmp(text, "FTLB") == 0 ? 1 : strcmp(text, "NM") == 0 ? 2 : 0;
}

const char *menu_power_unit_text(int32_t index)
{
    // An index outside the table falls back to 1, the same default as the option lookup.
    return g_power_texts[index >= 0 && index < 7 ? index : 1];
}

// HP and BHP share one factor and KW has its own; PS, CH, CV and PF show the stored figure
// unchanged.
float menu_power_unit_factor(int32_t index)
{
    return index == 1 || index == 2 ? UNIT_PS_TO_HP : index == 4 ? UNIT_PS_TO_KW : 1.0f;
}

static float unit_torque_factor(int32_t index)
{
    return index == 1 ? UNIT_KGFM_TO_FTLB : index == 2 ? UNIT_KGFM_TO_NM : 1.0f;
}

/* + 0.5 and toward zero, in single precision, saturating. */
static int32_t unit_round(float value)
{
    // The sum is stored as a float before truncation, so it is rounded to single precision first.
    // For 98.6 this gives 99.1 and then 99; -1.2 gives -0.7 and then 0.
    float sum = value + 0.5f;
    return menu_number_to_int(double(sum));
}

// A missing or non-numeric argument counts as 0 for power and torque, whereas velocity raises an
// error.
static float unit_argument(int32_t argc, const AdhocValue *argv)
{
    return argc >= 1 && adhoc_is_number(&argv[0]) ? float(adhoc_to_double(&argv[0])) : 0.0f;
}

// Without user data it answers the unit's text, otherwise the converted value. Only the exact
// option "KMPH" selects km/h; any other text is shown as mph.
int32_t menu_native_velocity(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    int kmph = strcmp(menu_velocity_unit(menu_host_of(ctx)), "KMPH") == 0;
    if (!data) {
        adhoc_make_string(out, ctx, kmph ? "km/h" : "mph");
        return 0;
    }
    adhoc_make_nil(out);
    if (argc < 1 || !adhoc_is_number(&argv[0]))
        return adhoc_error(ctx, "GetVelocityForDisplay requires a value");
    float v = float(adhoc_to_double(&argv[0]));
    if (!kmph) {
        // Each step rounds in single precision, so folding the three factors into one could change
        // a figure that lies near a rounding edge. A stored 100 becomes about 62.14 and is shown
        // as 62.
        v = v * UNIT_KMPH_TO_MPS;
        v = v * UNIT_MPS_TO_KMPH;
        v = v * UNIT_KMPH_TO_MPH;
    }
    adhoc_make_int(out, unit_round(v));
    return 0;
}

// The unit is read again at each call, so a changed option takes effect at once. In HP a stored
// 200 becomes about 197.24 and is shown as 197.
int32_t menu_native_power(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out)
{
    int32_t index = menu_power_unit_index(menu_host_of(ctx));
    if (!data)
        adhoc_make_string(out, ctx, menu_power_unit_text(index));
    else
        adhoc_make_int(out, unit_round(unit_argument(argc, argv) * menu_power_unit_factor(index)));
    return 0;
}

// Works like the power native: 30 kgf.m in ft.lb is about 216.99 and is shown as 217.
int32_t menu_native_torque(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out)
{
    int32_t index = menu_torque_unit_index(menu_host_of(ctx));
    if (!data)
        adhoc_make_string(out, ctx, g_torque_texts[index]);
    else
        adhoc_make_int(out, unit_round(unit_argument(argc, argv) * unit_torque_factor(index)));
    return 0;
}

// The user data works the other way round from the natives above: set, it answers the text, and
// null gives the number 0. No option is read.
int32_t menu_native_mass_unit(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    if (data)
        adhoc_make_string(out, ctx, "kg");
    else
        adhoc_make_int(out, 0);
    return 0;
}
