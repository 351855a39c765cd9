/*
 * sound_engine.cpp: a car's engine sound as looping layers ("ENGN"
 * files): the layer file, where a car's sets are found (the mod overlay,
 * then the disc), and the per-tick choice of the one or two layers that
 * bracket the engine speed, pitched and crossfaded.
 */
#include "audio/sound/sound_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Loads a set of looping engine layers and, tick by tick, decides which of them sound, at what
// pitch and how loud. sound_car_layers_open finds the file and hands its bytes to the parser, and
// the caller frees the resulting set. sound_engine_layers_choose then updates an EngineLayerPair,
// which carries the last tick's layers, pitches and volumes, so it must be reset before its first
// use. Each side of the pair stands for one voice, and a layer that goes on sounding stays on its
// side.
enum {
    LAYER_FILE_MIN = 48,
    LAYER_DATA_SIZE = 16,
    LAYER_DATA_OFFSET = 20,
    LAYER_SETS = 24,
    LAYER_RECORD = 16,
    /* the lowest engine speed the choice works with */
    LAYER_SPEED_MIN = 200,
    /* the most a volume moves per tick while its voice sounds */
    LAYER_VOLUME_STEP = 4096,
    LAYER_PATH_MAX = 192,
};

void sound_engine_layers_free(EngineLayerSet *set)
{
    if (!set)
        return;
    // count covers only layers whose sample loaded, which lets the parser use this to drop a
    // half-built set.
    for (uint32_t i = 0; i < set->count; i++)
        sound_sample_free(&set->layers[i].sample);
    free(set->layers);
    free(set);
}

EngineLayerSet *sound_engine_layers_parse(const uint8_t *bytes, size_t size, int set)
{
    if (!bytes || size < LAYER_FILE_MIN || memcmp(bytes, "ENGN", 4) != 0 || (set != 0 && set != 1))
        return nullptr;
    uint64_t data_size = plat_read_u32le(bytes + LAYER_DATA_SIZE);
    uint64_t data_offset = plat_read_u32le(bytes + LAYER_DATA_OFFSET);
    // Each set has eight bytes, a count and a table position, so set 0 is read at byte 24 and set
    // 1 at byte 32.
    uint32_t count = plat_read_u32le(bytes + LAYER_SETS + 8 * set);
    uint64_t table = plat_read_u32le(bytes + LAYER_SETS + 8 * set + 4);
    if (count < 1 || count > ENGINE_LAYERS_MAX || !plat_range_ok(size, table, (uint64_t)count * LAYER_RECORD) ||
        !plat_range_ok(size, data_offset, data_size))
        return nullptr;
    EngineLayerSet *out = (EngineLayerSet *)calloc(1, sizeof *out);
    if (!out)
        return nullptr;
    out->layers = (EngineLayer *)calloc(count, sizeof *out->layers);
    if (!out->layers) {
        free(out);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *r = bytes + table + (uint64_t)i * LAYER_RECORD;
        EngineLayer *l = &out->layers[out->count];
        l->reference = (int16_t)plat_read_u16le(r);
        l->lowest = (int16_t)plat_read_u16le(r + 2);
        l->highest = (int16_t)plat_read_u16le(r + 4);
        l->volume = (int16_t)plat_read_u16le(r + 6);
        l->pitch = (int32_t)plat_read_u32le(r + 8);
        l->offset = plat_read_u32le(r + 12);
        // The reference must be positive because the pitch is divided by it. Sample offsets count
        // from the data block, not from the file start.
        if (l->reference <= 0 || l->highest < l->lowest || l->offset >= data_size ||
            !sound_sample_load(&l->sample, bytes + data_offset + l->offset, (size_t)(data_size - l->offset))) {
            sound_engine_layers_free(out);
            return nullptr;
        }
        // Counted only after the sample has loaded, so the error path above frees finished layers
        // alone.
        out->count++;
    }
    return out;
}

void sound_engine_pair_reset(EngineLayerPair *pair)
{
    memset(pair, 0, sizeof *pair);
    // Zero would name the first layer, so an idle side needs -1.
    pair->side[0].layer = pair->side[1].layer = -1;
}

// The label becomes one folder name in a path, so separators and ".." are refused to keep it from
// naming another folder.
static int label_is_plain(const char *label)
{
    return label && label[0] && !strchr(label, '/') && !strchr(label, '\\') && !strstr(label, "..");
}

// Variant -1 is the engine and 0 to 7 pick an exhaust folder. An overlay serves all eight from one
// exhaust file, and it can be found without a disc.
EngineLayerSet *sound_car_layers_open(DiscVolume *disc, const char *label, uint32_t engine, int32_t variant)
{
    static const char *const kFolders[8] = {"normal0", "normal1", "normal2", "normal3",
                                            "turbo0",  "turbo1",  "turbo2",  "turbo3"};
    if (variant < -1 || variant > 7)
        return nullptr;
    char path[LAYER_PATH_MAX];
    if (label_is_plain(label)) {
        const char *name = variant == -1 ? "engine" : "exhaust";
        int n = snprintf(path, sizeof path, "/sound/car/%s/%s.es", label, name);
        // A path that was cut short would name another file, so it is skipped and the disc is
        // tried.
        if (n > 0 && n < LAYER_PATH_MAX) {
            uint64_t size = 0;
            uint8_t *bytes = (uint8_t *)disc_overlay_read(path, &size);
            if (bytes) {
                EngineLayerSet *set = sound_engine_layers_parse(bytes, (size_t)size, 0);
                free(bytes);
                fprintf(stderr, "mod sound: %s %s layers=%u%s\n", label, name, set ? set->count : 0u,
                        set ? "" : " INVALID");
                // An overlay file that exists but does not parse gives null; the disc is not tried
                // in its place.
                return set;
            }
        }
    }
    // The disc name has five digits: engine 42 with variant 5 reads /sound/turbo1/00042.
    if (engine > 99999 || !disc)
        return nullptr;
    snprintf(path, sizeof path, "/sound/%s/%05u", variant == -1 ? "engine" : kFolders[variant], engine);
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, path, &size);
    if (!bytes)
        return nullptr;
    EngineLayerSet *set = sound_engine_layers_parse(bytes, (size_t)size, 0);
    free(bytes);
    return set;
}

/* The weight of a side's layer against the other side's, 0..0x4000; a
 * speed outside the layer's range with no other layer to fade against,
 * or ranges that leave nothing to divide by, give full weight. */
static int32_t layer_weight(const EngineLayer *layer, const EngineLayer *other, int32_t s)
{
    if (s >= layer->lowest && s <= layer->highest)
        return ENGINE_WEIGHT_FULL;
    if (!other)
        return ENGINE_WEIGHT_FULL;
    // In a gap the two weights add up to about full. With one layer ending at 3000, the next
    // starting at 4000 and a speed of 3250, the upper gets 250 * 16384 / 1000 = 4096 and the lower
    // 12288.
    if (s < layer->lowest) {
        int32_t span = layer->lowest - other->highest;
        return span ? (int32_t)(((int64_t)(s - other->highest) * ENGINE_WEIGHT_FULL) / span) : ENGINE_WEIGHT_FULL;
    }
    int32_t span = other->lowest - layer->highest;
    return span ? (int32_t)(((int64_t)(other->lowest - s) * ENGINE_WEIGHT_FULL) / span) : ENGINE_WEIGHT_FULL;
}

/* A volume moving toward its new value: at most one step in magnitude
 * per tick, with the new value's sign. */
static int32_t volume_toward(int32_t previous, int64_t wanted)
{
    int64_t target = wanted >> 14;
    int64_t magnitude = target < 0 ? -target : target;
    int64_t before = previous < 0 ? -(int64_t)previous : previous;
    // From 2000 toward 10000 the result is 6096; from 10000 toward 0 it is 5904.
    if (magnitude > before + LAYER_VOLUME_STEP)
        magnitude = before + LAYER_VOLUME_STEP;
    else if (magnitude < before - LAYER_VOLUME_STEP)
        magnitude = before - LAYER_VOLUME_STEP;
    return (int32_t)(target < 0 ? -magnitude : magnitude);
}

void sound_engine_layers_choose(const EngineLayerSet *set, EngineLayerPair *pair, uint32_t speed, int32_t left,
                                int32_t right, const int16_t *curve, const int had_voice[2])
{
    // The loop below overwrites the pair, while the pitch and volume limits still need last tick's
    // values.
    EngineLayerSide before[2] = {pair->side[0], pair->side[1]};
    int32_t s = speed < (uint32_t)LAYER_SPEED_MIN ? (int32_t)LAYER_SPEED_MIN
                : speed > 0x7FFFFFFFu              ? 0x7FFFFFFF
                                                   : (int32_t)speed;
    int32_t count = set ? (int32_t)set->count : 0;
    // A first of -2 means that no layer or gap holds the speed, as below the lowest layer or above
    // the highest; the sides then keep the layers they had.
    int32_t first = -2, second = -1;
    for (int32_t i = 0; i < count; i++) {
        const EngineLayer *l = &set->layers[i];
        if (s >= l->lowest && s <= l->highest) {
            first = i;
            break;
        }
        // Gaps are looked for only between neighbours in file order.
        if (i > 0 && s > set->layers[i - 1].highest && s < l->lowest) {
            first = i - 1;
            second = i;
            break;
        }
    }
    int32_t layer[2] = {before[0].layer, before[1].layer};
    if (first != -2) {
        layer[0] = first;
        layer[1] = second;
        // Keeps a sounding layer on its side. If the sides held 0 and 1 and the speed enters layer
        // 1, first is 1 and second -1; the swap leaves side 1 on layer 1 and silences side 0.
        if (first == before[1].layer || (second >= 0 && second == before[0].layer)) {
            layer[0] = second;
            layer[1] = first;
        }
    }
    for (int side = 0; side < 2; side++) {
        EngineLayerSide *out = &pair->side[side];
        if (layer[side] < 0 || layer[side] >= count) {
            out->layer = -1;
            out->pitch = 0;
            out->left = out->right = 0;
            continue;
        }
        const EngineLayer *l = &set->layers[layer[side]];
        int32_t other_index = layer[side ^ 1];
        const EngineLayer *other = other_index >= 0 && other_index < count ? &set->layers[other_index] : nullptr;
        // The limits apply only when the same layer goes on in a live voice; a new one starts at
        // its target pitch and volume.
        int keeps = layer[side] == before[side].layer && had_voice && had_voice[side];
        uint32_t pitch = (uint32_t)s * (uint32_t)l->pitch / (uint32_t)l->reference;
        // From a pitch of 0 the doubling limit below could never rise again.
        if (pitch < 1)
            pitch = 1;
        if (keeps) {
            // A kept voice moves by at most a factor of two per tick: from 4000 it stays within
            // 2000 to 8000.
            uint32_t low = before[side].pitch / 2, high = before[side].pitch * 2;
            pitch = pitch < low ? low : pitch > high ? high : pitch;
        }
        int32_t w = layer_weight(l, other, s);
        // A weight of 0x4000 reads curve entry 1024, and the mask keeps the index below 4096.
        // Without a curve the level is 0, though the layer and pitch are still set.
        int64_t shaped = curve ? ((int64_t)curve[((w < 0 ? 0 : w) >> 4) & 0xFFF] * 0x3FFF) >> 12 : 0;
        int64_t level = ((int64_t)l->volume * shaped) >> 14;
        int64_t wanted_left = (int64_t)left * level, wanted_right = (int64_t)right * level;
        out->layer = layer[side];
        out->pitch = pitch;
        if (keeps) {
            out->left = volume_toward(before[side].left, wanted_left);
            out->right = volume_toward(before[side].right, wanted_right);
        } else {
            out->left = (int32_t)(wanted_left >> 14);
            out->right = (int32_t)(wanted_right >> 14);
        }
    }
}
