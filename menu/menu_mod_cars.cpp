/*
 * menu_mod_cars.cpp: cars the game never listed: mod cars filed into the
 * dealers' lists of a project when it opens, and the opponent picks of
 * PickUpEnemyCars, chosen by the cars' ratings around the player's car.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

// Edits and reads a script project's car data from native code: one entry point appends mod cars
// to the makers' lists, the other answers a script with opponents rated near the player's car. The
// first works on the project module's own tables and keeps each list and its stored count in step.
// The second gathers the script's candidates, lets the catalogue choose through the host's rating
// hook and builds a script array from the picks. The two share no state beyond the host.
enum { MOD_CARS_MAX = 64, PICK_MAX = 6 };

// Does nothing until the host has both a VM and a project module, since the lists live in that
// module. A car already in a list is not added again, so repeated calls are harmless to the lists.
void menu_add_mod_cars(MenuHost *host)
{
    if (!host || !host->vm || !host->project_module)
        return;
    // Zeroed so that an entry left unfilled is a null pointer, which the maker check and free both
    // accept.
    char *labels[MOD_CARS_MAX] = {}, *makers[MOD_CARS_MAX] = {};
    int count = mods_list_cars(labels, makers, MOD_CARS_MAX);
    if (count <= 0)
        return;
    AdhocContext *ctx = host->vm;
    int appended = 0;
    // Each of the three tables is optional; a project lacking one simply skips its inner loop.
    for (const char *data_name : {"NewCarData", "CompleteCarData", "CarData"}) {
        AdhocValue v;
        AdhocObject *data = adhoc_get_own_member(ctx, host->project_module, data_name, &v)
                                ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                                : nullptr;
        for (int i = 0; data && i < count; i++) {
            if (!makers[i] || !makers[i][0])
                continue;
            char list_name[96], count_name[96];
            // A maker "abc" leads to the members "abc_carlist" and "abc_carnum".
            snprintf(list_name, sizeof list_name, "%s_carlist", makers[i]);
            snprintf(count_name, sizeof count_name, "%s_carnum", makers[i]);
            AdhocObject *list = adhoc_get_own_member(ctx, data, list_name, &v) ? adhoc_as_object(&v, ADHOC_KIND_ARRAY)
                                                                                : nullptr;
            // Lists are never created here: a maker the project does not list is passed over.
            if (!list)
                continue;
            int present = 0;
            for (int32_t k = 0; k < adhoc_array_length(list) && !present; k++) {
                AdhocValue item;
                adhoc_array_get(&item, list, k);
                present = adhoc_string_chars(&item) && strcmp(adhoc_string_chars(&item), labels[i]) == 0;
            }
            if (!present) {
                AdhocValue label;
                adhoc_make_string(&label, ctx, labels[i]);
                adhoc_array_push(ctx, list, &label);
                appended = 1;
            }
            // The count is taken from the list after the push, so a list of 12 that gains a car
            // stores 13. It is rewritten even when the car was already present.
            int32_t length = adhoc_array_length(list);
            adhoc_make_int(&v, length);
            adhoc_set_member(ctx, data, count_name, &v);
            printf("menu: %s.%s gains \"%s\" (a mod's car), list now %d\n", data_name, list_name, labels[i],
                   int(length));
        }
    }
    if (!appended)
        printf("menu: a mod's car could not be filed in the dealership catalog (no maker, or the project declares "
               "no new-car list)\n");
    fflush(stdout);
    // The label and maker strings belong to this function; the script list received its own string
    // value for each label.
    for (int i = 0; i < count; i++) {
        free(labels[i]);
        free(makers[i]);
    }
}

/* The host's rating hook as the catalogue's rating function. */
typedef struct PickRating {
    MenuCarRatingHook hook;
    void *evaluator;
} PickRating;

// Unpacks the user pointer into hook and evaluator. The record sits on the caller's stack, so it
// is valid only while the pick runs.
static int pick_rate(void *user, const SpecCode *codes, int count, float *out)
{
    const PickRating *rating = (const PickRating *)user;
    return rating->hook(rating->evaluator, codes, count, out);
}

/* One rating through the hook; 0 when the key or the rating is missing. */
static int pick_rating_of(CarCatalog *cat, PickRating *rating, const char *label, float *out)
{
    SpecCode key = label ? db_catalog_car_code(cat, label) : SPEC_CODE_NONE;
    // The hook is not called for a label that has no code in the catalogue.
    return key != SPEC_CODE_NONE && pick_rate(rating, &key, 1, out);
}

// Arguments are the player's car, the candidate array, then optionally offset (0), range (0.002),
// number wanted (5) and dirt (false). The answer is an array of [label, colour] pairs, nil when
// fewer than two arguments come in, or a script error when ratings are not available.
int32_t menu_native_pick_enemy_cars(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = data ? (MenuHost *)data : menu_host_of(ctx);
    adhoc_make_nil(out);
    CarCatalog *cat = menu_get_catalog(host);
    if (argc < 2 || !host)
        return 0;
    if (!host->car_rating_hook)
        return adhoc_error(ctx, "PickUpEnemyCars: no car ratings (the game's data)");
    AdhocObject *list = adhoc_as_object(&argv[1], ADHOC_KIND_ARRAY);
    int32_t n = list ? adhoc_array_length(list) : 0;
    // Room for at least one pointer is requested because malloc(0) may return null, which would
    // look like lack of memory for an empty list.
    const char **candidates = (const char **)malloc(sizeof *candidates * size_t(n > 0 ? n : 1));
    if (!candidates)
        return adhoc_error(ctx, "out of memory");
    for (int32_t i = 0; i < n; i++) {
        AdhocValue item;
        adhoc_array_get(&item, list, i);
        // An item that is not a string becomes "", so candidates[i] still matches list item i.
        candidates[i] = adhoc_string_chars(&item) ? adhoc_string_chars(&item) : "";
    }
    float offset = argc > 2 ? float(adhoc_to_double(&argv[2])) : 0.0f;
    float range = argc > 3 ? float(adhoc_to_double(&argv[3])) : 0.002f;
    int32_t wanted = argc > 4 ? menu_value_to_int(&argv[4]) : 5;
    int dirt = argc > 5 && adhoc_is_true(&argv[5]);
    const char *player = menu_car_label_of(ctx, &argv[0]);
    PickRating rating = {host->car_rating_hook, host->car_evaluator};
    RivalPick picks[PICK_MAX];
    int got = db_pick_rival_cars(cat, pick_rate, &rating, player, candidates, n, offset, range, wanted, dirt, picks);
    // A negative result is a failure; 0 is a valid result and yields an empty array.
    if (got < 0) {
        free(candidates);
        return adhoc_error(ctx, "PickUpEnemyCars: the cars' ratings failed");
    }
    float player_rating = 0;
    // The trace only writes to stderr and does not alter the picks. It is skipped as a whole if
    // the player's own car has no rating.
    if (getenv("KIVO_PICK_TRACE") && pick_rating_of(cat, &rating, player, &player_rating)) {
        fprintf(stderr, "pick trace: player=%s rating=%.6f offset=%.6f range=%.6f count=%d got=%d\n",
                player ? player : "-", double(player_rating), double(offset), double(range), int(wanted), got);
        for (int i = 0; i < got; i++) {
            float r = 0;
            if (pick_rating_of(cat, &rating, picks[i].label, &r))
                fprintf(stderr, "pick trace: opponent[%d]=%s rating=%.6f\n", i, picks[i].label ? picks[i].label : "-",
                        double(r));
        }
    }
    AdhocObject *answer = adhoc_new_array(ctx);
    AdhocValue held;
    adhoc_make_object_value(&held, answer);
    // No script value refers to the new array yet, so it is pinned while further objects and
    // strings are created.
    adhoc_pin(ctx, &held);
    for (int i = 0; i < got; i++) {
        AdhocObject *pair = adhoc_new_array(ctx);
        AdhocValue v;
        adhoc_make_object_value(&v, pair);
        // The pair goes into the pinned answer before its label string is created, so it is
        // already reachable through the answer during that step.
        adhoc_array_push(ctx, answer, &v);
        adhoc_make_string(&v, ctx, picks[i].label ? picks[i].label : "");
        adhoc_array_push(ctx, pair, &v);
        adhoc_make_int(&v, picks[i].colour);
        adhoc_array_push(ctx, pair, &v);
    }
    // Unpinned only once the last pair is complete; after that the caller's out value carries the
    // array.
    adhoc_unpin(ctx, &held);
    free(candidates);
    *out = held;
    return 0;
}
