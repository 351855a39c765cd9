/*
 * menu_car_figures.cpp: the figure natives every car object carries:
 * catalogue and current power and torque with their rpm, the catalogue
 * engine texts, dimensions and mass, the owned car's summary from its
 * compact unit, its aspiration and drive train, and its colours.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

// Both factors start from kgf.m, the unit the torque figures are kept in.
static const float FIGURE_KGFM_TO_FTLB = 7.2328997f;
static const float FIGURE_KGFM_TO_NM = 9.799999f;

enum {
    // Sizes and positions in the data read below. FIGURE_TURBO_FLAG is an index into a script
    // array, not a byte offset, and FIGURE_CAR_ROW must stay above 23 because byte 23 of the row
    // is read.
    FIGURE_ENGINE_ROW = 128,
    FIGURE_TURBO_KEY = 176,
    FIGURE_TURBO_FLAG = 9,
    FIGURE_SUPERCHARGER_KIND = 28,
    FIGURE_CAR_ROW = 24,
};

/* UnistrDB.sdb of the host, read once. */
static const char *figure_unistr(MenuHost *host, uint32_t index)
{
    if (!host)
        return nullptr;
    if (!host->unistr_loaded) {
        // Set before the read, so a file that can't be read is tried once and not again at each
        // figure.
        host->unistr_loaded = 1;
        uint64_t size = 0;
        host->unistr = (uint8_t *)disc_read_file(host->disc, "/specdb/VX8_US2560/UnistrDB.sdb", &size);
        // The size is kept at 0 when the read failed, so pointer and size always agree.
        host->unistr_size = host->unistr ? size : 0;
    }
    return db_string_by_index(host->unistr, host->unistr_size, index);
}

// Gives null for a missing car, and callers decide whether that means an error, a default or
// another car.
static const char *figure_label(AdhocContext *ctx, AdhocObject *car)
{
    AdhocValue v;
    adhoc_make_object_value(&v, car);
    return car ? menu_car_label_of(ctx, &v) : nullptr;
}

static int figure_engine_row(MenuHost *host, const char *label, uint8_t row[FIGURE_ENGINE_ROW])
{
    CarCatalog *cat = menu_get_catalog(host);
    int drive = 0;
    // Fills row only on success. The drive value is required by the call but not used here.
    return cat && label && db_catalog_engine_drivetrain(cat, label, row, &drive);
}

// The format must match character for character. It only proves that the script asks for the
// supported layout, as the text itself is built with this file's own formats.
static int figure_has_argument(int32_t argc, const AdhocValue *argv, const char *text)
{
    const char *arg = argc >= 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    return arg && strcmp(arg, text) == 0;
}

/* getCatPs 0, getCatTq 1, getCurrentPs 2, getCurrentTq 3 */
static int32_t figure_native_rpm(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    intptr_t which = (intptr_t)data;
    // Bit 0 picks torque over power, and values from 2 up mean the owned car: 3 is current torque.
    int torque = which & 1;
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    /* an object without a car (the quick-work object) shows the
     * quick-race player's car */
    const char *label = figure_label(ctx, self);
    if (!label)
        label = menu_quick_player_car();
    if (!label)
        return adhoc_error(ctx, "quick player unavailable");
    uint8_t engine[FIGURE_ENGINE_ROW];
    // The row is needed for the current figures too, because their rpm text also comes from the
    // catalogue.
    if (!figure_engine_row(host, label, engine))
        return adhoc_error(ctx, "stock catalog parts unavailable");
    if (!figure_has_argument(argc, argv, torque ? "%.2t%s/%s%s" : "%d%s/%s%s"))
        return adhoc_error(ctx, "unsupported catalog format");
    // The row holds string indices for the rpm, not numbers: the one for torque at byte 20, the
    // one for power at byte 16.
    const char *rpm = figure_unistr(host, plat_read_u32le(engine + (torque ? 20 : 16)));
    if (!rpm)
        return adhoc_error(ctx, "catalog RPM string unavailable");
    // Filled with power in 1/100 PS, torque in 1/100 kgf.m and mass in kg, in that order.
    int32_t current[3] = {};
    if (which >= 2 && !menu_game_evaluate_owned_car(ctx, self, current))
        return adhoc_error(ctx, "current car statistics unavailable");
    // An rpm text that starts with a dash means there is no figure, so the whole result becomes
    // dashes. Errors from the checks above still come first.
    if (rpm[0] == '-') {
        adhoc_make_string(out, ctx, "----");
        return 0;
    }
    char text[128];
    if (!torque) {
        // The owned car's power is in hundredths and the catalogue's is whole, so only the former
        // is divided: 28050 becomes 280.5. With a unit factor of 1 this is rounded to 281.
        float value = which >= 2 ? float(current[0]) / 100.0f : float(plat_read_u16le(engine + 26));
        int32_t unit = menu_power_unit_index(host);
        value = value * menu_power_unit_factor(unit);
        snprintf(text, sizeof text, "%d%s/%srpm", menu_number_to_int(floor(double(value + 0.5f))),
                 menu_power_unit_text(unit), rpm);
    } else {
        // Both sources are in hundredths here, so neither is scaled before the unit conversion.
        float value = which >= 2 ? float(current[1]) : float(plat_read_u16le(engine + 28));
        const char *unit = menu_get_option_string(host, "unit_torque", "FTLB");
        const char *unit_text = "kgf.m";
        // An unset option counts as "FTLB". A setting other than the two tested leaves the value
        // in kgf.m.
        if (strcmp(unit, "FTLB") == 0) {
            value = value * FIGURE_KGFM_TO_FTLB;
            unit_text = "ft.lb";
        } else if (strcmp(unit, "NM") == 0) {
            value = value * FIGURE_KGFM_TO_NM;
            unit_text = "NM";
        }
        // Rounding is done in hundredths and the division comes last: 4000 in ft.lb is 28931.6,
        // rounds to 28932 and prints as 289.32.
        snprintf(text, sizeof text, "%.2f%s/%srpm", floor(double(value + 0.5f)) / 100.0, unit_text, rpm);
    }
    adhoc_make_string(out, ctx, text);
    return 0;
}

/* the catalogue's engine texts 0..2, dimensions 3..5, mass 6, current
 * mass 7 */
static int32_t figure_native_catalog(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    intptr_t which = (intptr_t)data;
    MenuHost *host = menu_host_of(ctx);
    const char *label = figure_label(ctx, self);
    adhoc_make_nil(out);
    if (which <= 2) {
        uint8_t engine[FIGURE_ENGINE_ROW];
        if (!figure_engine_row(host, label, engine))
            return adhoc_error(ctx, "catalog engine unavailable");
        // The three text indices lie one after another, so which 0, 1 and 2 read bytes 0, 4 and 8
        // of the row.
        const char *text = figure_unistr(host, plat_read_u32le(engine + 4 * which));
        adhoc_make_string(out, ctx, text ? text : "no value");
        return 0;
    }
    uint32_t value = 0;
    if (which <= 6) {
        int16_t geometry[4];
        CarCatalog *cat = menu_get_catalog(host);
        if (!cat || !label || !db_catalog_geometry(cat, label, geometry))
            return adhoc_error(ctx, "catalog geometry unavailable");
        // Figures 3 to 6 map to geometry[0] to geometry[3]. The cast through uint16_t stops sign
        // extension: a stored -1 gives 65535, not 4294967295.
        value = uint16_t(geometry[which - 3]);
    } else {
        int32_t current[3] = {};
        // The current mass comes from the car itself, so this branch needs neither the catalogue
        // nor a label.
        if (!menu_game_evaluate_owned_car(ctx, self, current))
            return adhoc_error(ctx, "current car statistics unavailable");
        value = uint32_t(current[2]);
    }
    char text[32];
    if (which <= 5) {
        // Zero means that the figure is not known. Dimensions then show one dash and masses four.
        if (value)
            snprintf(text, sizeof text, "%u", value);
        else
            snprintf(text, sizeof text, "-");
    } else {
        // Only the two masses take a format argument; the dimensions ignore their arguments.
        if (argc != 1 || !figure_has_argument(argc, argv, "%d%s"))
            return adhoc_error(ctx, "unsupported mass format");
        if (value)
            snprintf(text, sizeof text, "%ukg", value);
        else
            snprintf(text, sizeof text, "----");
    }
    adhoc_make_string(out, ctx, text);
    return 0;
}

/* Power in 1/100 PS and weight in kg of a compact unit. */
static void figure_unit_power_weight(const uint8_t unit[32], uint32_t *power, uint32_t *weight, uint32_t *day)
{
    *power = uint32_t(unit[9] >> 1) | (uint32_t(unit[10]) << 7) | (uint32_t(unit[11] & 7) << 15);
    *weight = plat_read_u16le(unit + 12) & 0x1FFF;
    *day = uint32_t(unit[16]) | (uint32_t(unit[17]) << 8) | (uint32_t(unit[18]) << 16);
}

/* getCurrentPower 0, getDate 1, getCurrentPWR 2 */
static int32_t figure_native_summary(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    intptr_t which = (intptr_t)data;
    uint8_t unit[32];
    menu_game_read_compact_unit(ctx, self, unit);
    uint32_t power, weight, day;
    // Power is 18 bits spread over three bytes: 0x28, 0x6D, 0 gives 20 + (109 << 7) = 13972, or
    // 139.72 PS. Weight keeps 13 bits, so it can't exceed 8191 kg.
    figure_unit_power_weight(unit, &power, &weight, &day);
    if (which == 0) {
        // The half is added before the conversion to round to the nearest whole: 13972 gives
        // 140.22 and so 140.
        float value = float(power) / 100.0f + 0.5f;
        adhoc_make_int(out, menu_number_to_int(double(value)));
        return 0;
    }
    if (which == 2) {
        // Either value at zero gives no meaningful ratio, and zero power would divide by zero.
        if (!power || !weight) {
            adhoc_make_string(out, ctx, "----");
            return 0;
        }
        // Kilograms per PS, held in thousandths so that integers can print it: 1200 kg at 280 PS
        // gives 4286, shown as "4.286". The %03d keeps leading zeros, so 4050 reads "4.050".
        float ratio = float(weight) / (float(power) / 100.0f) * 1000.0f + 0.5f;
        int32_t m = menu_number_to_int(double(ratio));
        char text[32];
        snprintf(text, sizeof text, "%d.%03d", m / 1000, m % 1000);
        adhoc_make_string(out, ctx, text);
        return 0;
    }
    MenuHost *host = menu_host_of(ctx);
    AdhocObject *menu = nullptr;
    AdhocValue v, epoch;
    // Finds main.menu.MCalendar by own members only. A missing step leaves calendar null, which is
    // reported as an error below.
    if (adhoc_get_own_member(ctx, adhoc_root_module(ctx), "main", &v) && adhoc_as_object(&v, ADHOC_KIND_OBJECT) &&
        adhoc_get_own_member(ctx, adhoc_as_object(&v, ADHOC_KIND_OBJECT), "menu", &v))
        menu = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    AdhocObject *calendar = nullptr;
    if (menu && adhoc_get_own_member(ctx, menu, "MCalendar", &v))
        calendar = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    AdhocValue args[3];
    // The unit stores days counted from this date. The script calendar turns it into its own day
    // number, so the result fits the other dates it handles.
    adhoc_make_int(&args[0], 2005);
    adhoc_make_int(&args[1], 4);
    adhoc_make_int(&args[2], 2);
    if (!host || !calendar || adhoc_call_method(ctx, calendar, "dateToDay", 3, args, &epoch) != 1 ||
        !adhoc_is_number(&epoch))
        return adhoc_error(ctx, "garage acquisition epoch unavailable");
    adhoc_make_int(out, int64_t(adhoc_to_double(&epoch)) + day);
    return 0;
}

// Answers 1 for a turbo, 2 when the catalogue row or a fitted part of kind 28 says so, and 0
// otherwise. The turbo is tested first and wins over the rest.
static int32_t figure_native_aspiration(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    // One record is shared by all calls and overwritten by each, so the turbo key is copied out
    // before any script method runs.
    static FullCarRecord record;
    if (!menu_game_read_full_car(ctx, self, &record))
        return adhoc_error(ctx, "garage aspiration body unavailable");
    // FULL_CAR_ACTIVE_SETUP counts from the start of the record, while rest begins after the
    // setups, hence the subtraction.
    uint32_t active = plat_read_u32le(record.rest + (FULL_CAR_ACTIVE_SETUP - sizeof record.setups));
    if (active >= 3)
        return adhoc_error(ctx, "garage setup unavailable");
    uint64_t turbo = plat_read_u64le(record.setups[active].bytes + FIGURE_TURBO_KEY);
    if (turbo != SPEC_CODE_NONE) {
        AdhocValue key, row, item;
        adhoc_make_int(&key, int64_t(turbo));
        // A failed script call returns -1 without adding a message of its own.
        if (adhoc_call_method(ctx, self, "_getSettingPartRow", 1, &key, &row) != 1)
            return -1;
        AdhocObject *array = adhoc_as_object(&row, ADHOC_KIND_ARRAY);
        // The row must have at least ten entries before entry 9 is read. A shorter row or a zero
        // flag is no error: the search goes on with the catalogue.
        if (array && adhoc_array_length(array) > FIGURE_TURBO_FLAG) {
            adhoc_array_get(&item, array, FIGURE_TURBO_FLAG);
            if (menu_value_to_int(&item) != 0) {
                adhoc_make_int(out, 1);
                return 0;
            }
        }
    }
    MenuHost *host = menu_host_of(ctx);
    const char *label = figure_label(ctx, self);
    uint32_t id = 0;
    uint8_t row[FIGURE_CAR_ROW];
    if (!host || !label)
        return -1;
    // The tables are loaded on demand, so this has to run before the images are used.
    menu_load_car_tables(host);
    const MenuCarTables *t = &host->car_tables;
    // The label gives the id and the id gives the row. A row of another length is refused, because
    // byte 23 is the last one of the full 24.
    if (!db_label_to_id(t->image[MENU_CAR_INDEX], t->size[MENU_CAR_INDEX], label, &id) ||
        db_row_by_id(t->image[MENU_CAR_ROWS], t->size[MENU_CAR_ROWS], id, row, sizeof row) != FIGURE_CAR_ROW)
        return -1;
    if (row[23]) {
        adhoc_make_int(out, 2);
        return 0;
    }
    AdhocValue kind, fitted;
    adhoc_make_int(&kind, FIGURE_SUPERCHARGER_KIND);
    if (adhoc_call_method(ctx, self, "getEquipedParts", 1, &kind, &fitted) != 1)
        return -1;
    // Only an integer result of exactly 1 counts as fitted. Other types and values give 0.
    adhoc_make_int(out, fitted.tag == ADHOC_INT && fitted.payload.i == 1 ? 2 : 0);
    return 0;
}

/* getDTrainType, isAutomaticOnly, getColorNum (user data: the name) */
static int32_t figure_native_drivetrain(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    const char *name = (const char *)data;
    CarCatalog *cat = menu_get_catalog(menu_host_of(ctx));
    const char *label = figure_label(ctx, self);
    // Without a catalogue or label the answers are an empty text, false and 0, so a script gets a
    // usable value instead of an error.
    int known = cat && label;
    if (strcmp(name, "getDTrainType") == 0) {
        const char *text = known ? db_catalog_drivetrain_name(cat, label) : nullptr;
        adhoc_make_string(out, ctx, text ? text : "");
    } else if (strcmp(name, "isAutomaticOnly") == 0) {
        adhoc_make_bool(out, known && db_catalog_is_automatic_only(cat, label));
    } else {
        adhoc_make_int(out, known ? db_catalog_colour_count(cat, label) : 0);
    }
    return 0;
}

// Binds just the two catalogue figures. The object may have no car label, in which case
// figure_native_rpm falls back to the quick-race player's car.
void menu_bind_quick_work_catalog(AdhocContext *ctx, AdhocObject *work)
{
    menu_store_bound_native(ctx, work, "getCatPs", figure_native_rpm, (void *)0);
    menu_store_bound_native(ctx, work, "getCatTq", figure_native_rpm, (void *)1);
}

void menu_bind_car_figures(AdhocContext *ctx, AdhocObject *car)
{
    if (!ctx || !car)
        return;
    // The position in each table is the number its native receives as user data, so reordering or
    // inserting a name changes which figure it returns. The loop bounds below must match the table
    // lengths.
    static const char *const rpm[] = {"getCatPs", "getCatTq", "getCurrentPs", "getCurrentTq"};
    static const char *const catalog[] = {"getCatDisplacement", "getCatEngineType", "getCatEngineCam",
                                          "getCatLength",       "getCatWidth",      "getCatHeight",
                                          "getCatMs",           "getCurrentMs"};
    static const char *const summary[] = {"getCurrentPower", "getDate", "getCurrentPWR"};
    for (intptr_t i = 0; i < 4; i++)
        menu_store_bound_native(ctx, car, rpm[i], figure_native_rpm, (void *)i);
    for (intptr_t i = 0; i < 8; i++)
        menu_store_bound_native(ctx, car, catalog[i], figure_native_catalog, (void *)i);
    for (intptr_t i = 0; i < 3; i++)
        menu_store_bound_native(ctx, car, summary[i], figure_native_summary, (void *)i);
    menu_store_bound_native(ctx, car, "getAspiration", figure_native_aspiration, nullptr);
    // Here the name itself is the user data. It is a string literal, so the pointer stays valid
    // for as long as the native is bound.
    for (const char *name : {"getDTrainType", "isAutomaticOnly", "getColorNum"})
        menu_store_bound_native(ctx, car, name, figure_native_drivetrain, (void *)name);
}
