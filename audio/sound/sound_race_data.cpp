/*
 * sound_race_data.cpp: the data files the race sound reads at its start:
 * the race effect table (the index's entries of the two race banks, with
 * their tones), the level file "/sound/sdvol.dat" and the console's pan
 * and pitch tables as the game's executable holds them.
 */
#include "audio/sound/sound_local.h"

#include "disc/data/disc_data.h"

#include <stdlib.h>
#include <string.h>

// Splits the work in two: the loaders read whole files from the disc and pass the bytes to
// functions that work on memory alone, then free the files. An effect table is built once,
// searched by name, and given back with sound_race_effects_free, which also ends the life of the
// tones found in it. The levels and the console tables are copied into the caller's own storage,
// so nothing has to be freed for them.
enum {
    INDEX_HEADER = 16,
    INDEX_ENTRY = 8,
    EFFECT_NAME_MAX = 47,
    LEVELS_MIN = 20,
    LEVELS_COUNT = 16,
};

void sound_race_effects_free(RaceEffectTable *table)
{
    if (!table)
        return;
    for (uint32_t i = 0; i < table->count; i++)
        sound_tone_free(&table->tones[i]);
    free(table->tones);
    free(table);
}

RaceEffectTable *sound_race_effects_build(const uint8_t *index, size_t size, const uint8_t *bank1, size_t size1,
                                          const uint8_t *bank3, size_t size3)
{
    /* an index of no entries is a valid, empty table */
    if (!index || size < INDEX_HEADER || memcmp(index, "VXSE", 4) != 0 || plat_read_u32le(index + 4) != 1)
        return nullptr;
    // Dividing the bytes after the header avoids the overflow that count * 8 could bring. A
    // 40-byte index has room for (40 - 16) / 8 = 3 entries, so a count of 4 is refused.
    uint32_t count = plat_read_u32le(index + 12);
    if ((size - INDEX_HEADER) / INDEX_ENTRY < count)
        return nullptr;
    RaceEffectTable *table = (RaceEffectTable *)calloc(1, sizeof *table);
    if (!table)
        return nullptr;
    // Room for the whole index, though only race entries are kept, so table->count can end below
    // count. At least one element is asked for because calloc of zero may return null, which would
    // look like lack of memory.
    table->tones = (SoundTone *)calloc(count ? count : 1, sizeof *table->tones);
    if (!table->tones) {
        free(table);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint8_t bank = index[INDEX_HEADER + (size_t)i * INDEX_ENTRY + 7];
        if (bank != SOUND_BANK_RACE && bank != SOUND_BANK_RACE2)
            continue;
        SoundIndexEntry e;
        // A single bad entry or overlong name drops the whole table. The length check is also what
        // the strcpy below relies on.
        if (!sound_index_entry(index, size, i, &e) || strlen(e.name) > EFFECT_NAME_MAX) {
            sound_race_effects_free(table);
            return nullptr;
        }
        // Counted before the tone is loaded, so sound_race_effects_free covers it if a later entry
        // fails.
        SoundTone *tone = &table->tones[table->count++];
        const uint8_t *bytes = bank == SOUND_BANK_RACE ? bank1 : bank3;
        size_t length = bank == SOUND_BANK_RACE ? size1 : size3;
        /* a tone that does not load leaves the effect without sample */
        if (e.kind == 0 && bytes)
            sound_tone_load(tone, bytes, length, e.number, e.key);
        // The index's values are written after the load, so they stand whatever the load left in
        // the tone.
        strcpy(tone->name, e.name);
        tone->bank = bank;
        tone->program = e.number;
        tone->key = e.key;
        tone->kind = e.kind;
    }
    return table;
}

RaceEffectTable *sound_race_effects_load(DiscVolume *disc)
{
    uint64_t size = 0, size1 = 0, size3 = 0;
    uint8_t *index = (uint8_t *)disc_read_file(disc, "/sound/vx8se.inf", &size);
    if (!index)
        return nullptr;
    // A missing bank is no failure: its effects stay in the table by name, without a sample.
    uint8_t *bank1 = (uint8_t *)disc_read_file(disc, "/sound/vx8race.ins", &size1);
    uint8_t *bank3 = (uint8_t *)disc_read_file(disc, "/sound/vx8race2.ins", &size3);
    RaceEffectTable *table =
        sound_race_effects_build(index, (size_t)size, bank1, (size_t)size1, bank3, (size_t)size3);
    free(index);
    free(bank1);
    free(bank3);
    return table;
}

const SoundTone *sound_race_effects_find(const RaceEffectTable *table, const char *name)
{
    if (!table || !name)
        return nullptr;
    // The first match wins when a name occurs twice. The pointer leads into the table and must not
    // outlive it.
    for (uint32_t i = 0; i < table->count; i++)
        if (strcmp(table->tones[i].name, name) == 0)
            return &table->tones[i];
    return nullptr;
}

int sound_race_levels_parse(const uint8_t *bytes, size_t size, float *out_music, float *out_effect)
{
    float music = 0, effect = 0;
    if (bytes && size >= LEVELS_MIN && memcmp(bytes, "SDVL", 4) == 0) {
        uint64_t n = plat_read_u16le(bytes + LEVELS_COUNT);
        // The two levels lie behind n four-byte values, and each is read only if the file reaches
        // its end. With n = 3 music is at 32 and needs 36 bytes, effect is at 40 and needs 44.
        if (4 * n + 24 <= size)
            memcpy(&music, bytes + 20 + 4 * n, 4);
        if (4 * n + 32 <= size)
            memcpy(&effect, bytes + 28 + 4 * n, 4);
    }
    *out_music = music;
    *out_effect = effect;
    // Both outputs are written even on failure; a level that could not be read is 0 and makes the
    // result 0.
    return music > 0 && effect > 0;
}

int sound_race_levels_load(DiscVolume *disc, float *out_music, float *out_effect)
{
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, "/sound/sdvol.dat", &size);
    int ok = sound_race_levels_parse(bytes, (size_t)size, out_music, out_effect);
    free(bytes);
    return ok;
}

int sound_console_tables_find(const uint8_t *image, size_t size, uint8_t out[SVOICE_TABLES_BYTES])
{
    const uint8_t *pan = core_find_guest_bytes(image, size, SOUND_PAN_TABLE_ADDRESS, SOUND_PAN_TABLE_BYTES);
    const uint8_t *pitch = core_find_guest_bytes(image, size, SOUND_PITCH_TABLE_ADDRESS, SOUND_PITCH_TABLE_BYTES);
    // Both tables must be found before anything is copied, so a failure leaves out untouched.
    if (!pan || !pitch)
        return 0;
    memcpy(out, pan, SOUND_PAN_TABLE_BYTES);
    memcpy(out + SVOICE_PITCH_TABLE_OFFSET, pitch, SOUND_PITCH_TABLE_BYTES);
    return 1;
}

int sound_console_tables_load(DiscVolume *disc, uint8_t out[SVOICE_TABLES_BYTES])
{
    const char *path = disc ? disc_image_path(disc) : nullptr;
    if (!path)
        return 0;
    uint64_t size = 0;
    uint8_t *image = core_read_image(path, &size);
    int ok = image && sound_console_tables_find(image, (size_t)size, out);
    free(image);
    return ok;
}
