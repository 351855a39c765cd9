/*
 * disc_catalog_rivals.cpp: computer opponents of a similar rating for a
 * race, drawn with the catalogue's own generator, as the game picks them.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"

#include <stdlib.h>
#include <string.h>

// Picks opponents by rating: candidates in the player's category are rated through the caller's
// callback, sorted highest first and narrowed to an index window around the player's rating.
// Distinct cars are drawn from that window, moved on to dirt-capable ones if asked, given a colour
// and returned highest rating first. The draws use and advance the catalogue's random state, so
// the same seed and inputs give the same picks as long as the callback's ratings are the same. The
// working arrays live for one call, and the picks point at the caller's own candidate labels.
typedef struct RivalCandidate {
    const char *label;
    SpecCode code;
    float rating;
} RivalCandidate;

/* Category of a car row: byte 17 modulo 100, 3 counted as 0. */
static int rival_category(const CarRowHead *head)
{
    int c = head->bytes[17] % 100;
    // Bytes 3 and 103 both give 0, while 102 gives 2.
    return c == 3 ? 0 : c;
}

/* The game's boundary search over ratings sorted highest first. */
static int rival_boundary(const RivalCandidate *k, int n, float bound)
{
    // Gives the last index whose rating is at least `bound`, or 0 when there is none; n must be at
    // least 1. Ratings 9, 7, 5, 3 with bound 6 try index 2, then 1, and return 1.
    int lo = 0, hi = n, m = n / 2;
    do {
        if (bound <= k[m].rating)
            lo = m;
        else
            hi = m;
        m = (lo + hi) / 2;
    } while (m != lo);
    return m;
}

/* The next index from `from` on whose arcade row has a dirt version; -1
 * when the walk leaves the list or meets a car without an arcade row. */
static int rival_dirt_index(CarCatalog *cat, const RivalCandidate *k, int n, int from, int player)
{
    for (int i = from;; i++) {
        // The lower check also catches the -1 of a slot that was never filled.
        if (i < 0 || i >= n)
            return -1;
        ArcadeInfoRow row;
        if (!db_catalog_arcade_row(cat, k[i].label, &row))
            return -1;
        if (plat_read_u64le(row.bytes + 48) != SPEC_CODE_NONE && i != player)
            return i;
    }
}

int db_pick_rival_cars(CarCatalog *cat, DbRatingFn rate, void *user, const char *player_label,
                       const char *const *candidates, int candidate_count, float offset, float range, int wanted,
                       int dirt, RivalPick *out)
{
    if (!cat || !rate || candidate_count < 0 || (candidate_count > 0 && !candidates))
        return -1;
    if (wanted > DB_RIVAL_PICKS_MAX)
        wanted = DB_RIVAL_PICKS_MAX;
    if (wanted > 0 && !out)
        return -1;

    float rating = 0;
    SpecCode player_code = db_catalog_car_code(cat, player_label);
    // An unknown player label is no error: its rating and category stay 0 and no candidate is held
    // back as the player's own car.
    if (player_code != SPEC_CODE_NONE && !rate(user, &player_code, 1, &rating))
        return -1;
    const char *player_base = db_catalog_base_car_label(cat, player_label);
    CarRowHead head;
    int player_category = db_catalog_car_row(cat, player_label, &head) ? rival_category(&head) : 0;

    /* Candidates whose car row cannot be read are left out: they could
     * only be compared with some other car's category and rated 0. */
    RivalCandidate *k = (RivalCandidate *)calloc(size_t(candidate_count) + 1, sizeof(RivalCandidate));
    // The extra element keeps the size above zero for an empty list, where calloc may return null
    // and would be taken for a failure.
    SpecCode *codes = (SpecCode *)calloc(size_t(candidate_count) + 1, sizeof(SpecCode));
    float *ratings = (float *)calloc(size_t(candidate_count) + 1, sizeof(float));
    int picked = -1;
    int n = 0;
    if (!k || !codes || !ratings)
        goto done;
    for (int i = 0; i < candidate_count; i++) {
        if (!candidates[i] || !db_catalog_car_row(cat, candidates[i], &head))
            continue;
        int c = rival_category(&head);
        // A category 2 player also meets category 1 cars, but not the other way round.
        if (c == player_category || (player_category == 2 && c == 1))
            k[n++] = RivalCandidate{candidates[i], db_catalog_car_code(cat, candidates[i]), 0};
    }
    {
        // The enclosing block ends before `done`, because C++ does not allow a goto past
        // initialised variables that are still in scope at the label.
        int resolved = 0;
        for (int i = 0; i < n; i++)
            if (k[i].code != SPEC_CODE_NONE)
                codes[resolved++] = k[i].code;
        if (resolved > 0 && !rate(user, codes, resolved, ratings))
            goto done;
        for (int i = 0, r = 0; i < n; i++)
            k[i].rating = k[i].code != SPEC_CODE_NONE ? ratings[r++] : 0.0f;

        for (int i = 1; i < n; i++) {
            RivalCandidate moving = k[i];
            int j = i;
            // The strict comparison keeps cars of equal rating in the caller's order.
            for (; j > 0 && k[j - 1].rating < moving.rating; j--)
                k[j] = k[j - 1];
            k[j] = moving;
        }

        int lo = 0, hi = 0;
        if (n / 2 != 0) {
            lo = rival_boundary(k, n, rating + offset + range);
            hi = rival_boundary(k, n, rating + offset - range);
        }
        // The window is lo up to but not including hi, widened to hold one car more than wanted
        // since the player's may be in it. With n 10, wanted 3, lo 7 and hi 8, hi stops at 9 and
        // lo then drops to 5.
        while (hi - lo < wanted + 1 && hi < n - 1)
            hi++;
        while (hi - lo < wanted + 1 && lo > 0)
            lo--;

        int player = -1;
        for (int i = lo; i < hi && player_base; i++) {
            const char *base = db_catalog_base_car_label(cat, k[i].label);
            if (base && strcmp(base, player_base) == 0) {
                player = i;
                break;
            }
        }

        int slots[DB_RIVAL_PICKS_MAX], colours[DB_RIVAL_PICKS_MAX];
        for (int s = 0; s < DB_RIVAL_PICKS_MAX; s++)
            slots[s] = -1;
        int filled = 0, available = hi - lo;
        while (filled < wanted) {
            // `available` counts the window indexes not yet drawn, the player's included. Stopping
            // when only that one is left keeps the redraws below from looping forever.
            if (available < 1 || (player >= 0 && available < 2))
                break;
            float r = db_catalog_random(cat);
            // With lo 5, hi 9 and a draw of 0.6 the index is 7; a draw is below 1, so hi itself is
            // not reached.
            int index = lo + int(float(hi - lo) * r);
            int repeated = index == player;
            for (int s = 0; s < filled && !repeated; s++)
                repeated = slots[s] == index;
            if (repeated)
                continue;
            slots[filled++] = index;
            available--;
        }

        if (dirt) {
            for (int s = 0; s < wanted; s++) {
                int moved = rival_dirt_index(cat, k, n, slots[s], player);
                // The walk may leave the window, up to the end of the list. When it fails, this
                // slot and those after it keep their cars.
                if (moved < 0)
                    break;
                slots[s] = moved;
            }
        }

        for (int s = 0; s < wanted; s++) {
            int valid = slots[s] >= 0 && slots[s] < n;
            int count = valid ? db_catalog_colour_count(cat, k[slots[s]].label) : 0;
            // The draw is made for empty slots too, so this loop always advances the generator
            // `wanted` times. Six colours and a draw of 0.5 give colour 3.
            float r = db_catalog_random(cat);
            colours[s] = int(float(count) * r);
        }
        /* highest index first, each slot keeping its colour */
        for (int i = 1; i < wanted; i++) {
            // Empty slots hold -1 and so sink to the end.
            int si = slots[i], ci = colours[i], j = i;
            for (; j > 0 && slots[j - 1] < si; j--) {
                slots[j] = slots[j - 1];
                colours[j] = colours[j - 1];
            }
            slots[j] = si;
            colours[j] = ci;
        }
        // Until here picked is -1, which is what the earlier jumps to `done` return; fewer picks
        // than wanted is not a failure.
        picked = 0;
        for (int s = 0; s < wanted; s++)
            if (slots[s] >= 0 && slots[s] < n)
                out[picked++] = RivalPick{k[slots[s]].label, colours[s]};
    }
done:
    free(k);
    free(codes);
    free(ratings);
    return picked;
}
