/*
 * game_favorites.cpp: the favourite cars and courses of the career: a
 * favourites object keeps up to 32 database keys in its `codes` array;
 * the menu host's hook record turns labels into keys and back and hears
 * of every change.
 */
#include "game/game_local.h"

#include <stdio.h>

// Enforced by append alone; the lookups and the label list handle whatever length the array has.
enum { FAVORITES_MAX = 32 };

// Call this anew for each operation instead of keeping the pointer: clear and remove put a
// different array in the member.
static AdhocObject *favorites_codes(AdhocContext *vm, AdhocObject *favorites)
{
    return game_made_array(vm, favorites, "codes");
}

// SPEC_CODE_NONE stands for a missing argument, an argument without a label or a host without the
// hook. Callers must test for it before they search or store.
static uint64_t favorites_key(AdhocContext *vm, const GameFavoritesHooks *hooks, int32_t argc, AdhocValue *argv)
{
    const char *label = argc > 0 ? game_label_of(vm, &argv[0]) : nullptr;
    if (!label || !hooks->label_to_key)
        return SPEC_CODE_NONE;
    return hooks->label_to_key(hooks->host, label);
}

static int32_t favorites_find(AdhocObject *codes, uint64_t key)
{
    for (int32_t i = 0; i < adhoc_array_length(codes); i++) {
        AdhocValue v;
        adhoc_array_get(&v, codes, i);
        // Keys are unsigned but kept as signed integers, so the cast back lets a key with its top
        // bit set still match. Entries that are not integers are passed over.
        if (game_value_is_int(&v) && (uint64_t)v.payload.i == key)
            return i;
    }
    return -1;
}

static void favorites_label(AdhocContext *vm, const GameFavoritesHooks *hooks, AdhocObject *codes, int32_t i,
                            AdhocValue *out)
{
    AdhocValue v;
    adhoc_array_get(&v, codes, i);
    // Nil is set first, so an entry that cannot be translated still yields a defined value and the
    // label list keeps one item per code.
    adhoc_make_nil(out);
    if (hooks->key_to_label && game_value_is_int(&v))
        hooks->key_to_label(out, vm, hooks->host, (uint64_t)v.payload.i);
}

// The values index both kFavoriteNames and kFavoriteNatives, so a new operation goes at the same
// place in all three, before FAV_COUNT.
enum { FAV_CLEAR, FAV_SIZE, FAV_FULL, FAV_HAS, FAV_APPEND, FAV_REMOVE, FAV_LABELS, FAV_DUMP, FAV_COUNT };

static const char *const kFavoriteNames[FAV_COUNT] = {"clear",  "getSize", "isFull",         "has",
                                                      "append", "remove",  "buildLabelList", "dump"};

// All the natives end up here. A label that gives no key is not a script error: has, append and
// remove then answer false.
static int32_t favorites_run(AdhocContext *vm, AdhocObject *favorites, const GameFavoritesHooks *hooks, int which,
                             int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    if (!favorites)
        return adhoc_error(vm, "favourites native without its list");
    AdhocObject *codes = favorites_codes(vm, favorites);
    int32_t count = adhoc_array_length(codes);
    switch (which) {
    case FAV_CLEAR:
        // Installs a fresh array instead of emptying the old one, so code that still holds the old
        // array sees its former entries.
        game_set_object(vm, favorites, "codes", adhoc_new_array(vm));
        break;
    case FAV_SIZE:
        adhoc_make_int(out, count);
        break;
    case FAV_FULL:
        // Uses >= so that a list already longer than the limit also reports full.
        adhoc_make_bool(out, count >= FAVORITES_MAX);
        break;
    case FAV_HAS: {
        uint64_t key = favorites_key(vm, hooks, argc, argv);
        adhoc_make_bool(out, key != SPEC_CODE_NONE && favorites_find(codes, key) >= 0);
        break;
    }
    case FAV_APPEND: {
        uint64_t key = favorites_key(vm, hooks, argc, argv);
        // Adding a car or course that is already listed answers false, as does adding a 33rd one,
        // and the host is not told in either case.
        int added = key != SPEC_CODE_NONE && count < FAVORITES_MAX && favorites_find(codes, key) < 0;
        if (added) {
            AdhocValue v;
            adhoc_make_int(&v, (int64_t)key);
            // The push comes before the hook, so a host that reads the list from changed finds the
            // new key in it.
            adhoc_array_push(vm, codes, &v);
            if (hooks->changed)
                hooks->changed(hooks->host);
        }
        adhoc_make_bool(out, added);
        break;
    }
    case FAV_REMOVE: {
        uint64_t key = favorites_key(vm, hooks, argc, argv);
        int32_t at = key != SPEC_CODE_NONE ? favorites_find(codes, key) : -1;
        if (at >= 0) {
            // Removes by copying all the other entries to a new array, which keeps their order:
            // taking index 1 out of A, B, C leaves A, C. The new array is in place before the host
            // is told.
            AdhocObject *kept = adhoc_new_array(vm);
            for (int32_t i = 0; i < count; i++) {
                AdhocValue v;
                adhoc_array_get(&v, codes, i);
                if (i != at)
                    adhoc_array_push(vm, kept, &v);
            }
            game_set_object(vm, favorites, "codes", kept);
            if (hooks->changed)
                hooks->changed(hooks->host);
        }
        adhoc_make_bool(out, at >= 0);
        break;
    }
    case FAV_LABELS: {
        AdhocObject *labels = adhoc_new_array(vm);
        for (int32_t i = 0; i < count; i++) {
            AdhocValue label;
            favorites_label(vm, hooks, codes, i, &label);
            adhoc_array_push(vm, labels, &label);
        }
        adhoc_make_object_value(out, labels);
        break;
    }
    case FAV_DUMP:
        for (int32_t i = 0; i < count; i++) {
            AdhocValue label;
            char buffer[128];
            favorites_label(vm, hooks, codes, i, &label);
            fprintf(stderr, "favorites: %s\n", adhoc_value_to_text(&label, buffer, sizeof buffer));
        }
        break;
    }
    return 0;
}

/* one native per operation, each with the hook record as its data */
template <int Which>
static int32_t favorites_native(AdhocContext *vm, AdhocObject *favorites, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
{
    // The data pointer is taken up by the hook record, so the operation number has to come from
    // the template argument.
    return favorites_run(vm, favorites, (const GameFavoritesHooks *)data, Which, argc, argv, out);
}

static const AdhocNativeFn kFavoriteNatives[FAV_COUNT] = {
    favorites_native<FAV_CLEAR>,  favorites_native<FAV_SIZE>,   favorites_native<FAV_FULL>,
    favorites_native<FAV_HAS>,    favorites_native<FAV_APPEND>, favorites_native<FAV_REMOVE>,
    favorites_native<FAV_LABELS>, favorites_native<FAV_DUMP>,
};

// The natives keep the hooks pointer as their data, so the record must outlive their use.
// Individual hooks may be null, as they are tested before each call.
void game_bind_favorites_natives(AdhocContext *vm, AdhocObject *favorites, const GameFavoritesHooks *hooks)
{
    if (!vm || !favorites || !hooks || adhoc_object_kind(favorites) != ADHOC_KIND_OBJECT)
        return;
    favorites_codes(vm, favorites);
    for (int k = 0; k < FAV_COUNT; k++)
        game_bind_native(vm, favorites, kFavoriteNames[k], kFavoriteNatives[k], (void *)hooks, favorites);
}
