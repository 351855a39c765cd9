/*
 * sound_menu.cpp: the game's named sound effects outside races (the menu
 * scripts' sounds, the count-down bank, the photo mode's shutter). Every
 * play renders the effect's sequence on the calling thread and hands the
 * PCM to a one-shot player; four effects are rendered once through the
 * console voice model and kept.
 */
#include "audio/sound/sound_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Finds a named effect in the index, renders its sequence to 48 kHz stereo and passes the result
// to a player callback. Creation needs the system bank and the index; other banks and the console
// data are read when an effect first calls for them. Rendering either makes a fresh buffer or
// lends a cached one, and the owned flag that travels with the PCM tells which. The MenuSound
// changes during a render, and no lock guards it here.
enum {
    INDEX_HEADER = 16,
    SPECIAL_EFFECTS = 4,
    TABLES_UNTRIED = 0,
    TABLES_AVAILABLE = 1,
    TABLES_UNAVAILABLE = 2,
};

// Owns every buffer it points to, but only borrows the disc, which must stay open as long as banks
// may still be read. The tables and the module count as usable only in state TABLES_AVAILABLE.
struct MenuSound {
    uint8_t *system;
    size_t system_size;
    uint8_t *index;
    size_t index_size;
    uint8_t *countdown;
    size_t countdown_size;
    uint8_t *shutter;
    size_t shutter_size;
    float volume;
    DiscVolume *disc;
    uint8_t tables[SVOICE_TABLES_BYTES];
    int tables_state;
    uint8_t *module;
    size_t module_size;
    int16_t *cached[SPECIAL_EFFECTS];
    uint64_t cached_frames[SPECIAL_EFFECTS];
};

static uint8_t *read_whole(DiscVolume *disc, const char *path, size_t *out_size)
{
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, path, &size);
    *out_size = bytes ? (size_t)size : 0;
    return bytes;
}

MenuSound *sound_menu_create(DiscVolume *disc)
{
    if (!disc)
        return nullptr;
    MenuSound *sound = (MenuSound *)calloc(1, sizeof *sound);
    if (!sound)
        return nullptr;
    sound->disc = disc;
    sound->volume = 1.0f;
    sound->system = read_whole(disc, "/sound/vx8sys.ins", &sound->system_size);
    sound->index = read_whole(disc, "/sound/vx8se.inf", &sound->index_size);
    if (!sound->system || !sound->index || sound->index_size < INDEX_HEADER || memcmp(sound->index, "VXSE", 4) != 0) {
        // The zeroed allocation lets destroy clean up whichever reads succeeded.
        sound_menu_destroy(sound);
        return nullptr;
    }
    return sound;
}

void sound_menu_destroy(MenuSound *sound)
{
    if (!sound)
        return;
    free(sound->system);
    free(sound->index);
    free(sound->countdown);
    free(sound->shutter);
    free(sound->module);
    for (int i = 0; i < SPECIAL_EFFECTS; i++)
        free(sound->cached[i]);
    free(sound);
}

void sound_menu_set_volume(MenuSound *sound, float volume)
{
    if (!sound)
        return;
    // Tested first because NaN would pass through both comparisons below unchanged.
    if (!isfinite(volume))
        sound->volume = 1.0f;
    else
        sound->volume = volume < 0 ? 0.0f : volume > 2 ? 2.0f : volume;
}

// Null or empty selects the default bank; otherwise only "typea" to "types" are accepted, as the
// text becomes part of a file name.
static int shutter_type_ok(const char *type)
{
    if (!type || !type[0])
        return 1;
    return strlen(type) == 5 && memcmp(type, "type", 4) == 0 && type[4] >= 'a' && type[4] <= 's';
}

int sound_menu_load_shutter(MenuSound *sound, const char *type)
{
    if (!sound || !shutter_type_ok(type))
        return 0;
    char path[64];
    snprintf(path, sizeof path, "/sound/vx8shutter%s.ins", type ? type : "");
    size_t size = 0;
    uint8_t *bank = read_whole(sound->disc, path, &size);
    if (!bank)
        return 0;
    // The old bank is released only after the new one has been read, so a failed load leaves the
    // current shutter in use.
    free(sound->shutter);
    sound->shutter = bank;
    sound->shutter_size = size;
    return 1;
}

/* The bank of the entry's bank byte, read on first use. */
static int menu_bank(MenuSound *sound, uint8_t which, const uint8_t **out, size_t *out_size)
{
    // A failed read leaves the pointer null, so the next play of such an effect tries the file
    // again.
    if (which == SOUND_BANK_COUNTDOWN && !sound->countdown)
        sound->countdown = read_whole(sound->disc, "/sound/vx8count.ins", &sound->countdown_size);
    if (which == SOUND_BANK_SHUTTER && !sound->shutter)
        sound->shutter = read_whole(sound->disc, "/sound/vx8shutter.ins", &sound->shutter_size);
    switch (which) {
    case SOUND_BANK_SYSTEM: *out = sound->system, *out_size = sound->system_size; break;
    case SOUND_BANK_COUNTDOWN: *out = sound->countdown, *out_size = sound->countdown_size; break;
    case SOUND_BANK_SHUTTER: *out = sound->shutter, *out_size = sound->shutter_size; break;
    default: return 0;
    }
    return *out != nullptr;
}

/* Which of the four console-rendered effects this is, -1 none. */
static int special_slot(uint8_t bank, uint8_t sequence)
{
    // Each slot stands for one fixed bank and sequence. None uses the shutter bank, the only one
    // that can be replaced, so kept PCM does not go stale.
    if (bank == SOUND_BANK_SYSTEM && sequence == 5)
        return 0;
    if (bank == SOUND_BANK_COUNTDOWN)
        return sequence == 5 ? 1 : sequence == 7 ? 2 : sequence == 8 ? 3 : -1;
    return -1;
}

/* The console tables and the sound-library module, tried once. */
static int menu_console_ready(MenuSound *sound)
{
    if (sound->tables_state == TABLES_UNTRIED) {
        // Set before the attempt so that a failure at any step sticks and later plays do not
        // repeat the reads.
        sound->tables_state = TABLES_UNAVAILABLE;
        const char *image = disc_image_path(sound->disc);
        uint64_t size = 0;
        if (sound_console_tables_load(sound->disc, sound->tables) && image &&
            (sound->module = (uint8_t *)disc_iso_read_file(image, "QMX/NOVAQ.QMX", &size)) != nullptr) {
            sound->module_size = (size_t)size;
            sound->tables_state = TABLES_AVAILABLE;
        }
    }
    return sound->tables_state == TABLES_AVAILABLE;
}

// With *out_owned at 1 the caller must free the PCM; at 0 it belongs to the cache, must not be
// changed or freed, and lasts until sound_menu_destroy. On failure the outs stay null and zero.
int sound_menu_render(MenuSound *sound, const char *name, int16_t **out_pcm, uint64_t *out_frames, int *out_owned)
{
    *out_pcm = nullptr;
    *out_frames = 0;
    *out_owned = 0;
    SoundIndexEntry entry;
    const uint8_t *bank = nullptr;
    size_t bank_size = 0;
    if (!sound || !sound_index_find(sound->index, sound->index_size, name, &entry) ||
        !menu_bank(sound, entry.bank, &bank, &bank_size))
        return 0;
    uint8_t sequence = entry.number, which = entry.bank;
    int16_t *pcm = nullptr;
    uint64_t frames = 0;
    int owned = 1;
    int slot = special_slot(which, sequence);
    if (slot >= 0) {
        // These effects have no fallback: without the console data they fail and are not sent to
        // the ordinary renderer.
        if (!menu_console_ready(sound))
            return 0;
        if (!sound->cached[slot] &&
            !svoice_render_sequence(bank, bank_size, sequence, sound->tables, sound->module, sound->module_size,
                                    &sound->cached[slot], &sound->cached_frames[slot]))
            return 0;
        pcm = sound->cached[slot];
        frames = sound->cached_frames[slot];
        owned = 0;
    } else if (!sound_render_sequence(bank, bank_size, sequence, &pcm, &frames)) {
        return 0;
    }
    if (sound->volume != 1.0f) {
        // The cache holds unscaled samples, so a cached effect is scaled into a copy; scaling in
        // place would apply the volume again on each play. A fresh buffer is scaled where it is.
        int16_t *scaled = owned ? pcm : (int16_t *)malloc((size_t)frames * 2 * sizeof *scaled);
        if (!scaled)
            return 0;
        for (uint64_t i = 0; i < frames * 2; i++) {
            // At volume 1.5 a sample of 30000 becomes 45000 and is held at 32767; at 0.5 a sample
            // of -3 truncates to -1.
            float v = truncf((float)pcm[i] * sound->volume);
            scaled[i] = (int16_t)(v < -32768.0f ? -32768 : v > 32767.0f ? 32767 : (int)v);
        }
        pcm = scaled;
        owned = 1;
    }
    if (getenv("KIVO_SOUND_TRACE"))
        fprintf(stderr, "sound: %s bank=%u sequence=%u frames=%zu\n", name, which, sequence, (size_t)frames);
    *out_pcm = pcm;
    *out_frames = frames;
    *out_owned = owned;
    return 1;
}

int sound_menu_play(MenuSound *sound, const char *name, SoundPcmPlayer player)
{
    int16_t *pcm = nullptr;
    uint64_t frames = 0;
    int owned = 0;
    if (!player || !sound_menu_render(sound, name, &pcm, &frames, &owned))
        return 0;
    int played = player(pcm, frames, 48000, 2);
    // Owned PCM is freed as soon as the player returns, so the player must have copied it or
    // finished with it by then.
    if (owned)
        free(pcm);
    return played;
}
