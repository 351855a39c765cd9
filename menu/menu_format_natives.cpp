/*
 * menu_format_natives.cpp: the small natives many pages share: lap
 * times, fixed-point numbers and money as text (MUtility), random
 * numbers (MRandom), and the race key of a race label on the calendar.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// FORMAT_NO_TIME marks a time that does not exist and is printed as placeholders.
enum { FORMAT_NO_TIME = 359999999, FORMAT_MONEY_SIZE = 48 };

// 83456 gives "1'23.456" and 3723004 gives "1:02'03.004"; hours appear only from 3600000 ms on.
// Even the largest 32-bit value fits the 32 bytes.
void menu_format_lap_time(uint32_t ms, char out[32])
{
    // This test has to come first, as the value would otherwise pass for a real time and print as
    // 99:59'59.999.
    if (ms == FORMAT_NO_TIME)
        snprintf(out, 32, "\x7F\x7F'\x7F\x7F.\x7F\x7F\x7F");
    else if (ms < 3600000u)
        snprintf(out, 32, "%u'%02u.%03u", ms / 60000u % 60u, ms / 1000u % 60u, ms % 1000u);
    else
        snprintf(out, 32, "%u:%02u'%02u.%03u", ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u, ms % 1000u);
}

int32_t menu_native_time_string(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    // A call without an argument gives the placeholder text and no error.
    uint32_t ms = argc >= 1 ? uint32_t(menu_number_to_int64(adhoc_to_double(&argv[0]))) : uint32_t(FORMAT_NO_TIME);
    char text[32];
    menu_format_lap_time(ms, text);
    adhoc_make_string(out, ctx, text);
    return 0;
}

// Accepts "%d" and "%.1t" to "%.3t" and raises a script error for anything else. The script's
// format is only compared and is not handed to snprintf, so it cannot ask for arguments that are
// not there.
int32_t menu_native_format_string(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
{
    adhoc_make_nil(out);
    const char *format = argc == 2 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!format || !adhoc_is_number(&argv[1]))
        return adhoc_error(ctx, "unsupported menu format");
    char text[64];
    if (strcmp(format, "%d") == 0) {
        snprintf(text, sizeof text, "%d", menu_value_to_int(&argv[1]));
        adhoc_make_string(out, ctx, text);
        return 0;
    }
    // Stays 0 for a format that is not known, which the check below turns into the error.
    int decimals = 0;
    if (strcmp(format, "%.1t") == 0)
        decimals = 1;
    else if (strcmp(format, "%.2t") == 0)
        decimals = 2;
    else if (strcmp(format, "%.3t") == 0)
        decimals = 3;
    double value = adhoc_to_double(&argv[1]);
    // The range is tested before the cast because converting a double outside int64 is undefined
    // in C++. The bound is 2 to the power of 63.
    if (!decimals || !isfinite(value) || fabs(value) >= 9223372036854775808.0)
        return adhoc_error(ctx, "unsupported menu format");
    int64_t d = int64_t(value);
    if (d == INT64_MIN)
        return adhoc_error(ctx, "invalid fixed decimal");
    // The number counts units of the last decimal: 12345 with "%.2t" is "123.45". The sign is
    // written apart from the magnitude, because -5 with "%.3t" has a whole part of 0 and would
    // lose it; it prints "-0.005".
    uint64_t magnitude = uint64_t(d < 0 ? -d : d), unit = decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    // The remainder is padded with zeros to the number of decimals, so 1205 with two decimals
    // gives "12.05" and not "12.5".
    snprintf(text, sizeof text, "%s%llu.%0*llu", d < 0 ? "-" : "", (unsigned long long)(magnitude / unit), decimals,
             (unsigned long long)(magnitude % unit));
    adhoc_make_string(out, ctx, text);
    return 0;
}

// Takes exactly one finite number. A text the formatter cannot produce in the buffer becomes a
// script error, so no shortened amount is returned.
int32_t menu_native_money_string(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    adhoc_make_nil(out);
    if (argc != 1 || !adhoc_is_number(&argv[0]) || !isfinite(adhoc_to_double(&argv[0])))
        return adhoc_error(ctx, "GetMoneyString requires one amount");
    char text[FORMAT_MONEY_SIZE];
    if (!menu_game_format_thousands(adhoc_to_double(&argv[0]), text, sizeof text))
        return adhoc_error(ctx, "money display overflow");
    adhoc_make_string(out, ctx, text);
    return 0;
}

/* GetValue of MRandom and getValue of its instances (user data: the
 * host; the class's own native finds it through the context) */
int32_t menu_native_random_value(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    adhoc_make_nil(out);
    // Too few bounds give nil and no error, unlike the formatting natives above.
    if (argc < 2)
        return 0;
    MenuHost *host = data ? (MenuHost *)data : menu_host_of(ctx);
    int32_t low = menu_value_to_int(&argv[0]), high = menu_value_to_int(&argv[1]);
    /* without a catalogue the draw is 0: the low bound */
    float r = db_catalog_random(menu_get_catalog(host));
    /* the span is formed in 64 bits: high - low overflows 32 for far
     * bounds */
    float span = float(int64_t(high) - int64_t(low));
    // The draw scales the span and is added to the low bound: 0.5 between 10 and 20 gives 15. The
    // sum is done in float, so bounds beyond 2 to the power of 24 are rounded.
    adhoc_make_int(out, menu_number_to_int(double(r * span + float(low))));
    return 0;
}

// Constructor of MRandom. It binds getValue to the new instance with the host as user data, which
// menu_native_random_value then uses without asking the context.
int32_t menu_native_random(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                           AdhocValue *out)
{
    adhoc_make_nil(out);
    if (self)
        menu_store_bound_native(ctx, self, "getValue", menu_native_random_value, menu_host_of(ctx));
    return 0;
}

int32_t menu_native_race_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    adhoc_make_nil(out);
    const char *label = argc == 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!label)
        return adhoc_error(ctx, "race calendar requires a label");
    MenuHost *host = menu_host_of(ctx);
    // The tables must be loaded before the lookup below reads them.
    menu_load_race_tables(host);
    uint32_t id = 0;
    int found = host && db_label_to_id(host->race_tables[0], host->race_table_sizes[0], label, &id);
    // The key holds SPEC_RACE in its upper 32 bits and the race id in the lower 32. An unknown
    // label gives -1, not an error.
    adhoc_make_int(out, found ? int64_t((uint64_t(SPEC_RACE) << 32) | id) : -1);
    return 0;
}

/* loadGpb (folder, package name) of the context module */
int32_t menu_native_load_gpb(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    const char *folder = argc == 2 ? adhoc_string_chars(&argv[0]) : nullptr;
    const char *name = argc == 2 ? adhoc_string_chars(&argv[1]) : nullptr;
    // Wrong arguments and a package that cannot be added end in the same script error.
    if (!host || !folder || !name || !ui_add_package(host->ui, folder, name))
        return adhoc_error(ctx, "missing menu image package");
    return 0;
}

/* existGpbBinary (image path): the top page's package, every page's in
 * page order, then the packages loadGpb added */
int32_t menu_native_exist_gpb_binary(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = menu_host_of(ctx);
    adhoc_make_nil(out);
    const char *path = argc == 1 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!path)
        return adhoc_error(ctx, "existGpbBinary requires one path");
    // -1 stands for no page on the stack; the lookup is still made then.
    int32_t top = host && host->page_depth > 0 ? host->page_stack[host->page_depth - 1] : -1;
    adhoc_make_bool(out, host && ui_asset_exists(host->ui, top, path));
    return 0;
}
