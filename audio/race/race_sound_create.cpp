/*
 * race_sound_create.cpp: the race sound's set-up and release. Creation
 * reads what the race will sound with: the race effects and which event
 * id and looping slot plays which of them, the race's levels, the voice
 * bank over the console tables of the race image, the reverb units, each
 * official car's engine, road and exhaust layers, and the short sequences
 * of the count-down and the menu sounds.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "audio/race/race_sound_local.h"
#include "disc/data/disc_data.h"
#include "platform/host/host.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

enum : uint32_t {
    CURVE_ADDRESS = 0x64D3F8,
    /* the sequence table's 24-bit position field of a bank */
    BANK_MIN = 72,
    BANK_SEQUENCES_AT = 60,
    BANK_SEQUENCES_BIAS = 32,
    NOTE_EVENT = 0xA0,
    REVERB_PRESET = 4,
    REVERB_OUTPUT = 0x0FFF,
    REVERB_HALF = RACE_REVERB_WORK / 2,
    ROW_BYTES = 256,
    CAR_RANDOM_SEED = 3890816,
};

/* Which effect each of a car's looping slots plays: five of the car, then
 * eleven surfaces for each wheel. */
const uint8_t kCarSlotEffects[RACE_CAR_OWN_SLOTS] = {28, 29, 19, 12, 71};
// The position here is the slot number that wheel_slots fills: slot 4, used for surface kinds 2 to
// 4, plays effect 22. All wheels share these tones.
const uint8_t kSurfaceEffects[RACE_SURFACE_SLOTS] = {25, 24, 26, 21, 22, 55, 59, 27, 57, 58, 58};

struct SequenceSource {
    const char *name;
    const char *bank;
    uint32_t sequence;
};

const SequenceSource kSequences[RACE_SEQUENCES] = {
    {"count_d", "/sound/vx8count.ins", 0}, {"count_s", "/sound/vx8count.ins", 1},
    {"chime", "/sound/vx8count.ins", 9},   {"ok", "/sound/vx8sys.ins", 6},
    {"cursor", "/sound/vx8sys.ins", 2},        {"cancel", "/sound/vx8sys.ins", 1},
};

uint32_t read_u24(const uint8_t *p) { return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16; }

/* A note's delta of at most four bytes, seven bits each. */
int read_delta(const uint8_t *bytes, size_t size, size_t *at, uint32_t *out)
{
    uint32_t value = 0;
    // The first byte is the most significant and a set top bit means another follows: 0x81 0x00
    // gives 128. It fails when the data ends or the fourth byte still asks for more; out is then
    // untouched, though at has moved.
    for (int i = 0; i < 4; i++) {
        if (*at >= size)
            return 0;
        uint8_t b = bytes[(*at)++];
        value = value << 7 | (b & 0x7Fu);
        if (!(b & 0x80)) {
            *out = value;
            return 1;
        }
    }
    return 0;
}

/* The car's engine number and variant from its spec rows: 1 when the
 * engine's row was read. */
int car_engine(uint32_t record, uint32_t *engine, int32_t *variant)
{
    const SpecDbOps *ops = guest_runtime()->spec_ops;
    if (!ops || !ops->read_row)
        return 0;
    uint8_t row[ROW_BYTES];
    // Both words all ones mean that the car has no such row. The calls share one buffer, so a
    // row's values must be taken before the next read; the clearing leaves no bytes of the row
    // before.
    auto read = [&](uint32_t at) {
        uint32_t id = guest_read_u32(record + at), kind = guest_read_u32(record + at + 4);
        if (id == 0xFFFFFFFFu && kind == 0xFFFFFFFFu)
            return 0;
        memset(row, 0, sizeof row);
        return ops->read_row(ops->db, kind, id, 0, row, sizeof row) > 0 ? 1 : 0;
    };
    if (!read(88))
        return 0;
    *engine = plat_read_u16le(row + 24);
    *variant = 0;
    // The variant is two bits plus 4 for a non-zero byte 9, so 0 to 7: bits of 2 with that byte
    // set give 6. A missing row adds nothing and does not fail the call.
    if (read(240))
        *variant = row[6] & 3;
    if (read(208) && row[9] != 0)
        *variant += 4;
    return 1;
}

void open_car_layers(RaceSound *s, uint32_t list, const void *idi, uint64_t idi_size)
{
    // Each car's layers, handles and state are put in an empty condition before the record is
    // looked at, so a car skipped below can still go through the mix. The reset flag makes its
    // first frame start afresh.
    for (int32_t car = 0; car < s->car_count; car++) {
        for (int k = 0; k < 3; k++)
            race_layer_object_reset(&s->layers[car][k], nullptr);
        for (int i = 0; i < RACE_CAR_SLOTS; i++)
            race_slot_handle_clear(&s->car_slots[car][i]);
        memset(&s->car_state[car], 0, sizeof s->car_state[car]);
        s->car_state[car].reset = 1;
        race_pops_reset(&s->pops[car]);
        uint32_t record = list ? guest_read_u32(guest_read_u32(list + GUEST_CAR_LIST_ENTRIES) + 4u * (uint32_t)car) : 0;
        uint32_t engine = 0;
        int32_t variant = 0;
        if (!record || !car_engine(record, &engine, &variant))
            continue;
        const char *label = idi ? db_id_to_label(idi, idi_size, guest_read_u32(record + GUEST_ENTRY_SETUP)) : nullptr;
        // The engine set is opened with variant -1 and the exhaust set with the car's own. The
        // layer numbers 0, 1 and 2 are the engine, road and exhaust of car_mix. The road set is
        // shared by the cars and must be parsed before this runs.
        s->engine_set[car] = sound_car_layers_open(s->disc, label ? label : "", engine, -1);
        s->exhaust_set[car] = sound_car_layers_open(s->disc, label ? label : "", engine, variant);
        race_layer_object_reset(&s->layers[car][0], s->engine_set[car]);
        race_layer_object_reset(&s->layers[car][1], s->road_set);
        race_layer_object_reset(&s->layers[car][2], s->exhaust_set[car]);
        auto count = [](const EngineLayerSet *set) { return set ? set->count : 0u; };
        printf("race audio: car %d engine=%05u variant=%d layers=%u/%u/%u\n", car, engine, variant,
               count(s->engine_set[car]), count(s->road_set), count(s->exhaust_set[car]));
    }
}

void open_reverb(RaceSound *s, const char *image_path)
{
    uint64_t size = 0;
    uint8_t *module = image_path ? (uint8_t *)disc_iso_read_file(image_path, "QMX/NOVAQ.QMX", &size) : nullptr;
    s->reverb_work = (int16_t *)calloc(RACE_REVERB_WORK, sizeof *s->reverb_work);
    // Each unit has its own half of the work buffer, chosen by u, so a unit without the preset
    // leaves its half unused and stays off. A missing module leaves both off and does not fail the
    // creation.
    for (int u = 0; u < 2 && module && s->reverb_work; u++) {
        if (!svoice_reverb_find_preset(&s->reverb[u], module, (size_t)size, REVERB_PRESET))
            continue;
        s->reverb[u].out_left = s->reverb[u].out_right = REVERB_OUTPUT;
        s->reverb[u].size = REVERB_HALF;
        s->reverb[u].work = s->reverb_work + (size_t)u * REVERB_HALF;
        s->reverb_on[u] = 1;
    }
    free(module);
}

/* Undoes a creation: the playlist it reshuffled is not stored. */
RaceSound *creation_failed(RaceSound *s)
{
    s->playlist_changed = 0;
    sound_race_destroy(s);
    return nullptr;
}

} // namespace

uint32_t race_sequence_load(RaceSequenceTable *table, const uint8_t *bank, size_t size, uint32_t sequence)
{
    // The old notes are freed first, so the table must be zeroed or filled by an earlier load; its
    // count is read at once.
    race_sequence_free(table);
    if (!bank || size < BANK_MIN)
        return 0;
    // Offsets in the bank count from base: a stored position of 1000 gives 1032, and sequence 6
    // then has its offset word at 1046. The sums are 64-bit so that they cannot wrap before the
    // range checks.
    uint64_t base = (uint64_t)read_u24(bank + BANK_SEQUENCES_AT) + BANK_SEQUENCES_BIAS;
    uint64_t slot = base + 2 + 2 * (uint64_t)sequence;
    if (!plat_range_ok(size, slot, 2))
        return 0;
    uint64_t record = base + plat_read_u16le(bank + slot);
    if (!plat_range_ok(size, record, 4))
        return 0;
    size_t at = (size_t)(base + plat_read_u16le(bank + record + 2));
    int32_t ticks = 0;
    // Reading stops at another event type, at fewer than four bytes, or when the table is full.
    // Notes read up to then are kept.
    while (at < size && size - at >= 4 && table->count < RACE_SEQUENCE_NOTES) {
        const uint8_t *e = bank + at;
        if (e[0] != NOTE_EVENT)
            break;
        at += 4;
        uint32_t delta = 0;
        RaceSequenceNote *note = &table->notes[table->count];
        // A note whose tone fails to load is not counted, and its place is reused, but its delta
        // still moves the time on. Deltas of 48 and 24 start three notes at 0, 48 and 72.
        if (sound_tone_load(&note->tone, bank, size, e[3], e[1])) {
            note->start = ticks;
            note->key = e[1];
            note->velocity = e[2];
            table->count++;
        }
        if (!read_delta(bank, size, &at, &delta))
            break;
        ticks = (int32_t)((uint32_t)ticks + delta);
    }
    return table->count;
}

void race_sequence_free(RaceSequenceTable *table)
{
    for (uint32_t i = 0; i < table->count; i++)
        sound_tone_free(&table->notes[i].tone);
    memset(table, 0, sizeof *table);
}

void race_effect_tones(const uint8_t *index, size_t size, const RaceEffectTable *table,
                       const SoundTone *out[RACE_EFFECT_IDS])
{
    // Ids without an entry stay null, which request_slot and car_mix take as nothing to play.
    for (int i = 0; i < RACE_EFFECT_IDS; i++)
        out[i] = nullptr;
    if (!index || size < RACE_EFFECT_INDEX_MIN)
        return;
    uint32_t count = plat_read_u16le(index + RACE_EFFECT_INDEX_COUNT_AT);
    for (uint32_t i = 0; i < count && i < RACE_EFFECT_IDS; i++) {
        uint64_t entry = RACE_EFFECT_INDEX_MIN + (uint64_t)RACE_EFFECT_INDEX_ENTRY * i;
        if (!plat_range_ok(size, entry, RACE_EFFECT_INDEX_ENTRY))
            break;
        uint32_t name = read_u24(index + entry);
        // The name must end inside the file, or the lookup would read past the buffer. A bad name
        // skips its own entry, while an entry beyond the file ends the loop.
        if (name >= size || !memchr(index + name, 0, size - name))
            continue;
        out[i] = sound_race_effects_find(table, (const char *)index + name);
    }
}

RaceSound *sound_race_create(const char *disc_path, RaceSession *session, const void *, int replaying)
{
    if (!session || !guest_runtime()->base)
        return nullptr;
    RaceSound *s = new (std::nothrow) RaceSound();
    if (!s)
        return nullptr;
    s->replaying = replaying != 0;
    s->disc = disc_open_volume(disc_path, nullptr);
    s->car_count = race_session_official_count(session);
    s->effects = s->disc ? sound_race_effects_load(s->disc) : nullptr;
    // The tests run left to right, so the music is opened only once the disc, the car count and
    // the effects have passed.
    if (!s->disc || s->car_count < 1 || s->car_count > RACE_SOUND_CARS || !s->effects ||
        !race_music_open(s, disc_path)) {
        return creation_failed(s);
    }
    race_scene_reset(&s->scene);
    s->reverb_depth = 4095;
    s->reverb_volume = 4095;
    guest_copy_out(s->curve, CURVE_ADDRESS, sizeof s->curve);

    uint64_t size = 0;
    uint8_t *index = (uint8_t *)disc_read_file(s->disc, "/sound/vx8se.inf", &size);
    race_effect_tones(index, (size_t)size, s->effects, s->effect_tone);
    free(index);
    // The slot tones are copied from effect_tone, so race_effect_tones must have run. Each wheel's
    // block follows the car's own slots, in the order car_mix counts them.
    for (int i = 0; i < RACE_CAR_OWN_SLOTS; i++)
        s->slot_tone[i] = s->effect_tone[kCarSlotEffects[i]];
    for (int w = 0; w < RACE_WHEELS; w++)
        for (int k = 0; k < RACE_SURFACE_SLOTS; k++)
            s->slot_tone[RACE_CAR_OWN_SLOTS + RACE_SURFACE_SLOTS * w + k] = s->effect_tone[kSurfaceEffects[k]];

    if (!sound_race_levels_load(s->disc, &s->music_level, &s->effect_level)) {
        return creation_failed(s);
    }
    uint8_t pan[SOUND_PAN_TABLE_BYTES], pitch[SOUND_PITCH_TABLE_BYTES];
    guest_copy_out(pan, SOUND_PAN_TABLE_ADDRESS, sizeof pan);
    guest_copy_out(pitch, SOUND_PITCH_TABLE_ADDRESS, sizeof pitch);
    s->bank = race_voices_create(pan, pitch, kRaceGroupVolumes, 1);
    if (!s->bank) {
        return creation_failed(s);
    }
    open_reverb(s, disc_path);

    uint32_t context = guest_read_u32(race_session_guest_race(session));
    // Without a context or car list the cars simply get no layers. Missing road noise or sequences
    // do not stop the creation either.
    uint32_t list = context ? guest_read_u32(context + GUEST_CONTEXT_CAR_LIST) : 0;
    uint64_t road_size = 0;
    uint8_t *road = (uint8_t *)disc_read_file(s->disc, "/sound/roadnoiz.es", &road_size);
    s->road_set = road ? sound_engine_layers_parse(road, (size_t)road_size, 0) : nullptr;
    free(road);
    uint64_t idi_size = 0;
    void *idi = disc_read_file(s->disc, "/specdb/VX8_US2560/GENERIC_CAR.idi", &idi_size);
    open_car_layers(s, list, idi, idi_size);
    free(idi);

    for (int i = 0; i < RACE_AMBIENT_SLOTS; i++)
        race_slot_handle_clear(&s->ambient[i]);
    race_slot_handle_clear(&s->cue);
    int trace = getenv("KIVO_SOUND_TRACE") != nullptr;
    for (int t = 0; t < RACE_SEQUENCES; t++) {
        sound_race_load_sequence(s, t, kSequences[t].bank, kSequences[t].sequence);
        if (trace) {
            const RaceSequenceTable *table = &s->sequences[t];
            printf("race sound: sequence %d has %u notes (first %u blocks)\n", t, table->count,
                   table->count ? (unsigned)table->notes[0].tone.sample.frame_count : 0u);
        }
    }
    s->last_countdown = -1;
    s->car_random = CAR_RANDOM_SEED;
    fflush(stdout);
    return s;
}

int sound_race_load_sequence(RaceSound *s, int32_t t, const char *bank_path, uint32_t sequence)
{
    if (!s || t < 0 || t >= RACE_SEQUENCES || !bank_path)
        return 0;
    uint64_t size = 0;
    uint8_t *bank = (uint8_t *)disc_read_file(s->disc, bank_path, &size);
    // A bank that cannot be read still empties the slot, since race_sequence_load frees the old
    // notes before it checks the data.
    uint32_t n = race_sequence_load(&s->sequences[t], bank, (size_t)size, sequence);
    free(bank);
    return n > 0;
}

void sound_race_destroy(RaceSound *s)
{
    if (!s)
        return;
    // The output is stopped while the object is still whole, before the music, tones and voices it
    // may draw on are freed.
    if (s->music_source_held && s->stop_output)
        s->stop_output(s);
    race_music_close(s);
    // The loop covers the whole array and not car_count, because a creation refused for its car
    // count also comes through here.
    for (int32_t car = 0; car < RACE_SOUND_CARS; car++) {
        sound_engine_layers_free(s->engine_set[car]);
        sound_engine_layers_free(s->exhaust_set[car]);
    }
    sound_engine_layers_free(s->road_set);
    for (int t = 0; t < RACE_SEQUENCES; t++)
        race_sequence_free(&s->sequences[t]);
    sound_race_effects_free(s->effects);
    race_voices_destroy(s->bank);
    free(s->reverb_work);
    disc_close_volume(s->disc);
    delete s;
}

void sound_race_set_output(RaceSound *s, RaceSoundOutputStart start, RaceSoundOutputStop stop)
{
    if (!s)
        return;
    s->start_output = start;
    s->stop_output = stop;
}

void sound_race_set_car_audible(RaceSound *s, int32_t car, int on)
{
    // Audible governs the pop flag given to the guest and the puffs reported below; the pops
    // themselves keep stepping.
    if (s && car >= 0 && car < RACE_SOUND_CARS)
        s->audible[car] = on != 0;
}

int sound_race_get_car_fx(RaceSound *s, int32_t car, float out[3][4])
{
    // out is filled with neutral values before the checks, so the caller can use it even when 0 is
    // returned.
    for (int i = 0; i < 4; i++) {
        out[0][i] = 0;
        out[1][i] = 1;
        out[2][i] = 0;
    }
    if (!s || car < 0 || car >= RACE_SOUND_CARS || !s->audible[car])
        return 0;
    int live = 0;
    for (int i = 0; i < 4; i++) {
        const RacePopPuff *p = &s->pops[car].puffs[i];
        if (!p->active)
            continue;
        // Progress is negative while a puff waits out its start delay, yet the puff already counts
        // as live.
        out[0][i] = p->progress;
        out[1][i] = p->level;
        out[2][i] = p->angle;
        live = 1;
    }
    return live;
}
