/*
 * bgm_playlist_build.cpp: the race and slideshow play orders and the
 * default jukebox library, as the game's own script computes them. Its
 * configuration script "/config/config-main.adc" carries the playlist
 * functions of its source "bgmplaylist.h" among everything else; those
 * definitions are moved into a unit of their own and run on a fresh
 * script machine that imitates just the objects they reach (main.game,
 * its option with the playlist, main.menu.MSystem). Nothing is printed:
 * a failed build only means the music plays without the script's order.
 */
#include "audio/music/music_local.h"

#include "adhoc/adhoc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

static const char kConfigScriptPath[] = "/config/config-main.adc";
static const char kPlaylistUnitName[] = "bgmplaylist.h";

enum {
    SCRIPT_ERROR_TEXT = 256,
    /* the frame the game's compiler gives an included unit */
    PLAYLIST_UNIT_SLOTS = 130,
    PLAYLIST_UNIT_RESERVED = 30,
    /* SET_STATE_OLD 1 leaves the unit */
    SET_STATE_LEAVE = 1,
    /* [track index, played, enabled, order] */
    PLAY_DATA_FIELDS = 4,
    /* the most definitions "bgmplaylist.h" holds */
    PLAYLIST_FUNCTIONS_MAX = 4,
};

static int name_listed(const char *name, const char *const *names, int count)
{
    for (int i = 0; name && i < count; i++)
        if (strcmp(name, names[i]) == 0)
            return 1;
    return 0;
}

/* The configuration script's top-level definitions of the named functions,
 * in file order, as the unit "bgmplaylist.h"; null when the script is
 * missing or broken or holds fewer than `least` or more than four. */
static AdhocCodeUnit *playlist_unit(DiscVolume *disc, const char *const *names, int name_count, int least)
{
    uint64_t size = 0;
    void *bytes = disc ? disc_read_file(disc, kConfigScriptPath, &size) : nullptr;
    char error[SCRIPT_ERROR_TEXT];
    AdhocCodeUnit *script = bytes ? adhoc_load_script(bytes, (size_t)size, error, sizeof error) : nullptr;
    free(bytes);
    if (!script)
        return nullptr;
    int matches = 0;
    for (int32_t i = 0; i < script->instruction_count; i++) {
        const AdhocInstruction *ins = &script->instructions[i];
        matches += ins->opcode == ADHOC_OP_FUNCTION_DEFINE && name_listed(ins->text, names, name_count);
    }
    AdhocCodeUnit *unit = matches >= least && matches <= PLAYLIST_FUNCTIONS_MAX
                              ? adhoc_new_unit(kPlaylistUnitName, matches + 1)
                              : nullptr;
    if (unit) {
        unit->reserved = PLAYLIST_UNIT_RESERVED;
        unit->local_count = PLAYLIST_UNIT_SLOTS;
        unit->slot_count = PLAYLIST_UNIT_SLOTS;
        uint32_t line = 0;
        for (int32_t i = 0; i < script->instruction_count; i++) {
            AdhocInstruction *ins = &script->instructions[i];
            if (ins->opcode != ADHOC_OP_FUNCTION_DEFINE || !name_listed(ins->text, names, name_count))
                continue;
            line = ins->line;
            unit->instructions[unit->instruction_count++] = *ins;
            memset(ins, 0, sizeof *ins);
        }
        AdhocInstruction *leave = &unit->instructions[unit->instruction_count++];
        leave->line = line;
        leave->opcode = ADHOC_OP_SET_STATE_OLD;
        leave->operand = SET_STATE_LEAVE;
    }
    adhoc_free_script(script);
    return unit;
}

static void quiet_sink(void *, const char *) {}

static AdhocObject *new_member(AdhocContext *vm, AdhocObject *parent, const char *name)
{
    AdhocObject *object = adhoc_new_object(vm, name, parent, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_object_value(&v, object);
    adhoc_set_member(vm, parent, name, &v);
    return object;
}

static void set_native(AdhocContext *vm, AdhocObject *object, const char *name, AdhocNativeFn fn, void *data)
{
    AdhocValue v;
    adhoc_make_native(&v, vm, name, fn, data);
    adhoc_set_member(vm, object, name, &v);
}

static AdhocObject *nil_array(AdhocContext *vm, uint32_t count)
{
    AdhocObject *array = adhoc_new_array(vm);
    AdhocValue nil;
    adhoc_make_nil(&nil);
    for (uint32_t i = 0; i < count; i++)
        adhoc_array_push(vm, array, &nil);
    return array;
}

static int32_t native_region_code(AdhocContext *ctx, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    adhoc_make_string(out, ctx, "us");
    return 0;
}

static int32_t native_all_music(AdhocContext *ctx, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    adhoc_make_object_value(out, nil_array(ctx, (uint32_t)(uintptr_t)data));
    return 0;
}

/* A fresh machine for the unit (freed when there is none) with main (in
 * the root module), main.game, main.menu and main.menu.MSystem with its
 * region code; quiet, as a failed build says nothing. */
static AdhocContext *playlist_machine(AdhocCodeUnit *unit, AdhocObject **out_game)
{
    AdhocContext *vm = unit ? adhoc_create() : nullptr;
    if (!vm) {
        adhoc_free_script(unit);
        return nullptr;
    }
    adhoc_set_error_sink(vm, quiet_sink, nullptr);
    AdhocObject *main_module = new_member(vm, adhoc_root_module(vm), "main");
    *out_game = new_member(vm, main_module, "game");
    AdhocObject *menu = new_member(vm, main_module, "menu");
    AdhocObject *system = new_member(vm, menu, "MSystem");
    set_native(vm, system, "GetRegionCode", native_region_code, nullptr);
    return vm;
}

/* Runs the unit (the machine takes it) and then the root module's `init`;
 * 1 when both completed. */
static int playlist_run(AdhocContext *vm, AdhocCodeUnit *unit, const char *init)
{
    if (adhoc_run_script(vm, unit) != 0)
        return 0;
    AdhocValue result;
    return adhoc_call_method(vm, adhoc_root_module(vm), init, 0, nullptr, &result) == 1;
}

/* Item i of an array when it is a finite number; 0 otherwise. */
static int number_item(AdhocObject *array, int32_t i, double *out)
{
    AdhocValue v;
    adhoc_array_get(&v, array, i);
    *out = adhoc_to_double(&v);
    return adhoc_is_number(&v) && isfinite(*out);
}

/* ... truncated to an integer, 0 when it is none or out of range. */
static int number_field(AdhocObject *array, int32_t i, int64_t *out)
{
    double d;
    if (!number_item(array, i, &d) || d <= -9.2e18 || d >= 9.2e18)
        return 0;
    *out = (int64_t)d;
    return 1;
}

/* play_data's items into the entries: exactly `count` arrays of exactly
 * four numbers. */
static int playlist_store_play_data(BgmPlaylistState *state, AdhocContext *vm, AdhocObject *playlist)
{
    AdhocValue v;
    if (!adhoc_get_member(vm, playlist, "play_data", &v))
        return 0;
    AdhocObject *play_data = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    if (!play_data || adhoc_array_length(play_data) != (int32_t)state->count)
        return 0;
    for (uint32_t j = 0; j < state->count; j++) {
        AdhocValue element;
        adhoc_array_get(&element, play_data, (int32_t)j);
        AdhocObject *item = adhoc_as_object(&element, ADHOC_KIND_ARRAY);
        int64_t f[PLAY_DATA_FIELDS];
        if (!item || adhoc_array_length(item) != PLAY_DATA_FIELDS)
            return 0;
        for (int32_t i = 0; i < PLAY_DATA_FIELDS; i++)
            if (!number_field(item, i, &f[i]))
                return 0;
        BgmPlaylistEntry *e = &state->entries[j];
        e->index = (int8_t)(uint8_t)f[0];
        e->played = (uint8_t)f[1];
        e->enabled = (uint8_t)f[2];
        e->order = (int8_t)(uint8_t)f[3];
    }
    return 1;
}

/* The record's entries for the "racing" tracks: their hashes, in index
 * order; 0 when ads.inf, the playlist or a name is unusable. */
static int playlist_fill_tracks(BgmPlaylistState *state, DiscVolume *disc, uint32_t seed)
{
    uint64_t size = 0;
    uint8_t *index = bgm_index_read(disc, &size);
    uint32_t count = 0, records = 0;
    int ok = index && bgm_index_find_playlist(index, (size_t)size, "racing", &count, &records) &&
             count <= BGM_PLAYLIST_ENTRIES;
    memset(state, 0, sizeof *state);
    for (BgmPlaylistEntry &e : state->entries) {
        e.enabled = 1;
        e.order = -1;
        e.index = -1;
    }
    if (ok) {
        state->count = count;
        state->seed = (uint16_t)seed;
    }
    for (uint32_t j = 0; ok && j < count; j++) {
        const char *name = bgm_index_track_name(index, (size_t)size, records, j);
        ok = name != nullptr;
        if (ok) {
            state->entries[j].hash = bgm_name_hash(name);
            state->entries[j].order = (int8_t)j;
            state->entries[j].index = (int8_t)j;
        }
    }
    free(index);
    return ok;
}

static int music_build_playlist(BgmPlaylistState *state, DiscVolume *disc, uint32_t seed, int slideshow)
{
    if (!state || !playlist_fill_tracks(state, disc, seed))
        return 0;
    const char *init = slideshow ? "init_slideplaylist" : "init_raceplaylist";
    const char *const names[] = {init, "apply", "make_range_not_repeat", "make_range"};
    AdhocCodeUnit *unit = playlist_unit(disc, names, 4, 2);
    AdhocObject *game = nullptr;
    AdhocContext *vm = playlist_machine(unit, &game);
    if (!vm)
        return 0;
    AdhocObject *option = new_member(vm, game, "option");
    AdhocObject *playlist = adhoc_new_object(vm, "playlist", option, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_object_value(&v, playlist);
    adhoc_set_member(vm, option, slideshow ? "slide_playlist" : "bgm_playlist", &v);
    adhoc_make_object_value(&v, nil_array(vm, state->count));
    adhoc_set_member(vm, playlist, "play_data", &v);
    int ok = playlist_run(vm, unit, init) && playlist_store_play_data(state, vm, playlist);
    adhoc_destroy(vm);
    return ok;
}

int music_build_race_playlist(BgmPlaylistState *out, DiscVolume *disc, uint32_t seed)
{
    return music_build_playlist(out, disc, seed, 0);
}

int music_build_slide_playlist(BgmPlaylistState *out, DiscVolume *disc, uint32_t seed)
{
    return music_build_playlist(out, disc, seed, 1);
}

int32_t music_build_library(DiscVolume *disc, int32_t *out_tracks, int32_t capacity)
{
    int32_t tracks = music_count_tracks(disc, "racing");
    if (tracks <= 0 || !out_tracks || capacity <= 0)
        return 0;
    const char *const names[] = {"init_baseplaylist", "make_range", "make_range_not_repeat"};
    AdhocCodeUnit *unit = playlist_unit(disc, names, 3, 1);
    AdhocObject *game = nullptr;
    AdhocContext *vm = playlist_machine(unit, &game);
    if (!vm)
        return 0;
    AdhocObject *root = adhoc_root_module(vm);
    set_native(vm, game, "getAllMusicList", native_all_music, (void *)(uintptr_t)tracks);
    AdhocValue v;
    for (const char *name : {"default_library_playlist", "default_race_playlist", "default_slide_playlist"}) {
        adhoc_make_object_value(&v, adhoc_new_array(vm));
        adhoc_set_member(vm, root, name, &v);
    }
    int32_t written = 0;
    AdhocObject *library = nullptr;
    if (playlist_run(vm, unit, "init_baseplaylist") && adhoc_get_member(vm, root, "default_library_playlist", &v))
        library = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    int32_t length = library ? adhoc_array_length(library) : 0;
    for (int32_t i = 0; i < length && written < capacity; i++) {
        double track;
        if (number_item(library, i, &track) && track >= 0 && track < tracks)
            out_tracks[written++] = (int32_t)track;
    }
    adhoc_destroy(vm);
    return written;
}
