/*
 * options_parity.cpp: the settings parity, a start-up self-test of the
 * option pages' Tweaks listing: with Sense of Speed open every Tweaks row
 * shows, closed only those outside its group, in the rows' own order.
 * Each listed row is printed with its Classic and its current choice.
 */
#include "frontend/options/options_local.h"

/* A listing holds at most this many rows. */
enum { PARITY_LISTING_MAX = 24 };

static const char *parity_choice(const AppSettings *settings, int32_t row)
{
    const OptionRow *r = options_row(row);
    int32_t index = options_row_get(settings, row);
    return r && index >= 0 && index < r->choice_count ? r->choices[index] : "-";
}

static void parity_print(const char *state, int32_t at, int32_t row, const AppSettings *classic,
                         const AppSettings *live)
{
    fprintf(stderr, "parity: %s row=%d %s default=%s current=%s\n", state, at, options_row(row)->label,
            parity_choice(classic, row), parity_choice(live, row));
}

int studio_settings_parity(void)
{
    AppSettings *live = app_settings();
    OptionsFrontend *front = options_frontend(live);
    if (!front)
        return 0;
    /* the copy shares the front-end part: the open flag is read alike */
    AppSettings classic = *live;
    options_fill_preset(&classic.live, OPTIONS_PRESET_CLASSIC);
    int32_t kept = front->screen.speed_open;
    front->screen.speed_open = 1;

    int32_t first = options_tweaks_first_row(), count = options_tweaks_row_count();
    int32_t open_rows = 0;
    for (int32_t i = 0; i < count && i < PARITY_LISTING_MAX; i++) {
        parity_print("open", i, first + i, &classic, live);
        open_rows += first + i == first + open_rows;
    }

    front->screen.speed_open = 0;
    int32_t listing[PARITY_LISTING_MAX], listed = 0;
    for (int32_t i = 0; i < count && listed < PARITY_LISTING_MAX; i++)
        if (!options_row_in_speed_group(first + i))
            listing[listed++] = first + i;
    int32_t matched = 0;
    int ok = 1;
    for (int32_t i = 0; i < count; i++) {
        int32_t row = first + i;
        if (options_row_in_speed_group(row))
            continue;
        if (matched >= listed || listing[matched] != row) {
            ok = 0;
            break;
        }
        parity_print("closed", matched, row, &classic, live);
        matched++;
    }
    front->screen.speed_open = kept;
    return ok && open_rows == OPTIONS_TWEAKS_COUNT && matched == listed;
}
