/*
 * frontend_save_summary.cpp: what the studio shows of the active save
 * before it opens: the riding car with its colour, wheels and wing, and
 * the header's line with the player's name, money and car count.
 */
#include "frontend/frontend.h"

#include "disc/data/disc_data.h"
#include "game/game.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Reads the riding car and the header line out of a game object held in a script machine.
// studio_save_summary builds a temporary machine, fills a game object from the current save and
// passes it to studio_summarize_game, which also serves callers that already have one. The lookup
// helpers accept a null object and report a missing member, so a lookup can follow a failed one.
// Everything kept is copied into the summary before the temporary machine is destroyed.
enum { SUMMARY_CAR_BYTES = 96 };

static AdhocObject *summary_member_object(AdhocContext *ctx, AdhocObject *object, const char *name, int kind)
{
    AdhocValue v;
    return object && adhoc_get_member(ctx, object, name, &v) ? adhoc_as_object(&v, kind) : nullptr;
}

static const char *summary_member_string(AdhocContext *ctx, AdhocObject *object, const char *name)
{
    AdhocValue v;
    return object && adhoc_get_member(ctx, object, name, &v) ? adhoc_string_chars(&v) : nullptr;
}

// Succeeds only for a finite number. `*out` may already hold a NaN or infinity when this gives 0,
// so use it only after a 1.
static int summary_member_number(AdhocContext *ctx, AdhocObject *object, const char *name, double *out)
{
    AdhocValue v;
    if (!object || !adhoc_get_member(ctx, object, name, &v) || !adhoc_is_number(&v))
        return 0;
    *out = adhoc_to_double(&v);
    return isfinite(*out);
}

/* Whole credits with a "," every three digits from the right. */
static void summary_money(double money, char *out, size_t size)
{
    double whole = trunc(money);
    // Written as a negated comparison so that NaN also takes the "-" branch; the limit keeps the
    // cast to long long in range.
    if (!(fabs(whole) < 1e18)) {
        snprintf(out, size, "%s", "-");
        return;
    }
    char digits[32];
    long long value = (long long)whole;
    unsigned long long magnitude = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    int n = snprintf(digits, sizeof digits, "%llu", magnitude);
    size_t at = 0;
    if (value < 0 && at + 1 < size)
        out[at++] = '-';
    // A comma goes in wherever the digits left are a multiple of three: for 1234567, before i = 1
    // (six left) and i = 4 (three left), giving 1,234,567. One byte is always held back for the
    // NUL.
    for (int i = 0; i < n && at + 1 < size; i++) {
        if (i > 0 && (n - i) % 3 == 0 && at + 1 < size)
            out[at++] = ',';
        if (at + 1 < size)
            out[at++] = digits[i];
    }
    out[at] = 0;
}

int studio_summarize_game(AdhocContext *ctx, AdhocObject *game, DiscVolume *disc, AppStudioSummary *summary)
{
    if (!summary)
        return 0;
    summary->wheel[0] = summary->wing[0] = 0;
    if (!ctx || !game)
        return 0;
    AdhocObject *garage = summary_member_object(ctx, game, "garage", ADHOC_KIND_OBJECT);
    AdhocObject *cars = summary_member_object(ctx, garage, "cars", ADHOC_KIND_ARRAY);
    double riding;
    AdhocObject *car = nullptr;
    // The range is checked on the double before the cast, so an empty array refuses every index,
    // and 1.7 picks car 1.
    if (cars && summary_member_number(ctx, garage, "riding_index", &riding) && riding >= 0 &&
        riding < (double)adhoc_array_length(cars)) {
        AdhocValue v;
        adhoc_array_get(&v, cars, (int32_t)riding);
        car = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    }
    const char *code = summary_member_string(ctx, car, "car_code");
    // A code of 96 bytes or more counts as no car rather than being cut to a different code.
    int found = code && code[0] && strlen(code) < SUMMARY_CAR_BYTES;
    int32_t count = cars ? adhoc_array_length(cars) : 0;
    const char *name = summary_member_string(ctx, game, "username");
    int named = name && name[0];
    double money_value;
    char money[40];
    if (summary_member_number(ctx, game, "money", &money_value))
        summary_money(money_value, money, sizeof money);
    else
        snprintf(money, sizeof money, "%s", "-");
    // Comes before the car check, so a named player without a riding car still gets a line, such
    // as "VX Mode: Ann   Cr. 1,500   0 cars".
    if (named || count > 0)
        snprintf(summary->line, sizeof summary->line, "VX Mode: %s   Cr. %s   %d car%s", named ? name : "Player",
                 money, count, count == 1 ? "" : "s");
    if (!found)
        return 0;
    snprintf(summary->car, sizeof summary->car, "%s", code);
    double colour;
    // Bounded before the cast to int32_t; a missing or out-of-range colour becomes 0.
    summary->colour = summary_member_number(ctx, car, "color_index", &colour) && colour >= 0 && colour < 2147483648.0
                          ? (int32_t)colour
                          : 0;
    FullCarRecord record;
    char wheel[DB_FILE_LABEL_SIZE], wing[DB_FILE_LABEL_SIZE];
    // If any step fails, both labels stay empty and the car is still reported.
    if (disc && game_read_full_car(ctx, car, &record) && db_wheel_wing_labels(disc, &record, wheel, wing)) {
        snprintf(summary->wheel, sizeof summary->wheel, "%s", wheel);
        snprintf(summary->wing, sizeof summary->wing, "%s", wing);
    }
    return 1;
}

int studio_save_summary(DiscVolume *disc, AppStudioSummary *summary)
{
    if (!summary)
        return 0;
    // Cleared here as well, since the returns below leave before studio_summarize_game can do it.
    summary->wheel[0] = summary->wing[0] = 0;
    if (save_current_slot() == 0)
        return 0;
    AdhocContext *ctx = adhoc_create();
    if (!ctx)
        return 0;
    AdhocObject *game = adhoc_new_object(ctx, "game", adhoc_root_module(ctx), nullptr, nullptr);
    int found = 0;
    if (game) {
        save_push_game_to_vm(ctx, game);
        found = studio_summarize_game(ctx, game, disc, summary);
    }
    adhoc_destroy(ctx);
    return found;
}
