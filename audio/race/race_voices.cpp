/*
 * race_voices.cpp: the race's voice bank, after the game's own sound
 * driver: 46 voices owned by program slots or engine-layer sides, stolen
 * by priority (the quietest, then the oldest), 48 program slots through
 * which effects ask for voices each tick, and the per-tick service that
 * writes the voice register block for the audio side.
 */
#include "audio/race/race_sound.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

// The layout is checked only where pointers are 8 bytes wide; elsewhere the second operand is true
// and the assertion passes, because the record carries a frames pointer whose size moves the
// fields after it.
static_assert(sizeof(RaceVoiceRegister) == 32 || sizeof(void *) != 8, "the register record is 32 bytes");
static_assert(offsetof(RaceVoiceRegister, key_on) == 20 || sizeof(void *) != 8, "key-on serial at byte 20");

// Laid out by voice mode, the index race_voices_service applies to the bank's own copy of such a
// table. The modes set in this file, 2, 4 and 5, all read 16383 here.
const int32_t kRaceGroupVolumes[RACE_GROUP_VOLUMES] = {0, 7065, 16383, 0, 16383, 16383, 0, 0};

enum {
    // Level 1.0 in fixed point, so level_of(0.5) gives 8191, the fraction being cut off.
    LEVEL_FULL = 0x3FFF,
    // Pitch 1.0 in fixed point: a pitch of 1.5 is held as 6144.
    PITCH_ONE = 4096,
    MODE_STARTED = 2,
    MODE_LAYER = 4,
    MODE_SLOT = 5,
    LAYER_ENVELOPE1 = 0x0003,
    LAYER_ENVELOPE2 = 0x000A,
    /* a layer voice's own level: the side's volumes already hold the
     * layer's and the crossfade's */
    LAYER_TONE_VOLUME = 0x4000,
};

// The pan table, pitch table and group volumes are copied into the bank, so the caller may drop
// its own once this returns. A null table or a failed allocation gives nullptr.
RaceVoiceBank *race_voices_create(const uint8_t *pan, const uint8_t *pitch, const int32_t group_volume[8], int stereo)
{
    if (!pan || !pitch || !group_volume)
        return nullptr;
    RaceVoiceBank *bank = (RaceVoiceBank *)calloc(1, sizeof *bank);
    if (!bank)
        return nullptr;
    // Voice 0 is a real voice, so the zero left by calloc cannot stand for "no voice"; -1 does.
    for (int i = 0; i < RACE_PROGRAM_SLOTS; i++)
        bank->slots[i].voice = -1;
    memcpy(bank->tables, pan, SOUND_PAN_TABLE_BYTES);
    memcpy(bank->tables + SVOICE_PITCH_TABLE_OFFSET, pitch, SOUND_PITCH_TABLE_BYTES);
    memcpy(bank->group_volume, group_volume, sizeof bank->group_volume);
    bank->stereo = stereo;
    return bank;
}

void race_voices_destroy(RaceVoiceBank *bank) { free(bank); }

// Forgets the voice numbers without keying anything off, so an object that may still own voices
// has to go through race_voices_layers_stop first. The set is kept by pointer and must outlive its
// use here.
void race_layer_object_reset(RaceLayerObject *layer, const EngineLayerSet *set)
{
    layer->set = set;
    sound_engine_pair_reset(&layer->pair);
    layer->voice[0] = layer->voice[1] = -1;
}

void race_slot_handle_clear(RaceSlotHandle *handle)
{
    handle->slot = -1;
    handle->serial = 0;
}

static int32_t next_serial(RaceVoiceBank *bank)
{
    // One counter numbers key-ons and key-offs alike, so their order can be told from the serials.
    // The first serial of a new bank is 1, which leaves 0 in a voice that was not yet keyed.
    // Adding as unsigned avoids signed overflow after 0x7FFFFFFF.
    bank->serial = (int32_t)((uint32_t)bank->serial + 1);
    return bank->serial;
}

/* A float level or pitch in the bank's fixed-point scale (NaN: 0). */
static int32_t fixed_of(float v, float unit)
{
    float scaled = v * unit;
    // NaN alone differs from itself, and converting it to an integer would be undefined.
    if (scaled != scaled)
        return 0;
    // 2147483520 is the largest float below 2^31, so whatever reaches the cast fits in an int32_t;
    // larger magnitudes, infinities included, are pinned to plus or minus 0x7FFFFFFF.
    return scaled > 2147483520.0f ? 0x7FFFFFFF : scaled < -2147483520.0f ? -0x7FFFFFFF : (int32_t)scaled;
}

static int32_t level_of(float v) { return fixed_of(v, (float)LEVEL_FULL); }

static int32_t pitch_of(float v) { return fixed_of(v, (float)PITCH_ONE); }

/* Detaches a voice from its owner (a one-shot slot loses its request). */
static void voice_detach(RaceVoiceBank *bank, int32_t v)
{
    RaceVoice *voice = &bank->voices[v];
    if (voice->owner_kind == RACE_OWNER_SLOT && voice->owner_slot >= 0) {
        RaceProgramSlot *slot = &bank->slots[voice->owner_slot];
        // The slot must still name this voice before it is changed, so a link that has moved on is
        // left alone.
        if (slot->voice == v) {
            slot->voice = -1;
            // A freed one-shot slot makes its handle stale and the sound is over. A slot that is
            // not one-shot stays on with voice -1, and race_voices_service finds it another voice
            // on its next pass over the slots.
            if (slot->one_shot)
                slot->state = RACE_SLOT_FREE;
        }
    } else if (voice->owner_kind == RACE_OWNER_LAYER && voice->owner_layer) {
        RaceLayerObject *layer = voice->owner_layer;
        if (voice->side >= 0 && voice->side < 2 && layer->voice[voice->side] == v)
            layer->voice[voice->side] = -1;
    }
    voice->owner_kind = RACE_OWNER_NONE;
    voice->owner_slot = -1;
    voice->owner_layer = nullptr;
}

/* A voice for priority p: the first free one, else the lowest priority
 * not above p, the older (and at equal age the later) winning ties; a
 * stolen voice is keyed off and detached. -1 when none may be taken. */
static int32_t voice_allocate(RaceVoiceBank *bank, int32_t priority)
{
    int32_t chosen = -1;
    // A free voice is taken whatever the priority asked for; priorities matter only when all of
    // them are in use.
    for (int32_t v = 0; v < RACE_VOICES; v++)
        if (bank->voices[v].state == RACE_VOICE_FREE) {
            chosen = v;
            break;
        }
    if (chosen < 0) {
        for (int32_t v = 0; v < RACE_VOICES; v++) {
            const RaceVoice *c = &bank->voices[v];
            // Equal priority may be stolen, unlike in slot_allocate, which wants a strictly lower
            // one.
            if (c->priority > priority)
                continue;
            if (chosen < 0) {
                chosen = v;
                continue;
            }
            const RaceVoice *best = &bank->voices[chosen];
            // For a request of priority 5 with voices of priority 3 (age 10), 2 (age 4) and 2 (age
            // 9), the last is taken: the lower priority wins first, then the greater age.
            if (c->priority < best->priority || (c->priority == best->priority && c->age >= best->age))
                chosen = v;
        }
        if (chosen < 0)
            return -1;
        // The key-off is numbered before the caller takes its key-on serial, so the new sound's
        // start counts as later than the old sound's stop.
        bank->voices[chosen].key_off = next_serial(bank);
        voice_detach(bank, chosen);
    }
    RaceVoice *voice = &bank->voices[chosen];
    voice->state = RACE_VOICE_IN_USE;
    voice->age = 0;
    voice->priority = priority;
    voice->owner_kind = RACE_OWNER_NONE;
    voice->owner_slot = -1;
    voice->owner_layer = nullptr;
    return chosen;
}

static void voice_release(RaceVoiceBank *bank, int32_t v)
{
    // Lets callers pass a slot's voice without testing it for -1.
    if (v < 0 || v >= RACE_VOICES)
        return;
    // The state stays in use: the voice keeps its place while it dies away, and is freed by
    // race_voices_service on its ended flag or taken by voice_allocate before that.
    bank->voices[v].key_off = next_serial(bank);
    voice_detach(bank, v);
}

static void voice_from_tone(RaceVoice *voice, const SoundTone *tone, int32_t left, int32_t right, int32_t pitch,
                            int32_t pan_offset)
{
    svoice_params_init(&voice->params, tone, left, right, pitch, pan_offset, 0);
    // The sample frames are borrowed from the tone, so they must stay in memory for as long as the
    // voice may be written to the register block.
    voice->frames = tone->sample.frames;
    voice->frame_count = (uint32_t)tone->sample.frame_count;
}

// Starts a voice with no owner and hands back no handle, so it cannot be adjusted or released
// afterwards; it lasts until its ended flag or until it is stolen. The start reaches the register
// block at the next race_voices_service.
int race_voices_start(RaceVoiceBank *bank, const SoundTone *tone, int32_t key, int32_t velocity, float left,
                      float right, float pitch, int32_t priority, int32_t pan_offset)
{
    if (!bank || !tone || !tone->sample.frames)
        return 0;
    int32_t v = voice_allocate(bank, priority);
    if (v < 0)
        return 0;
    RaceVoice *voice = &bank->voices[v];
    voice_from_tone(voice, tone, level_of(left), level_of(right), pitch_of(pitch), pan_offset);
    voice->params.mode = MODE_STARTED;
    voice->params.mode2_level = 127;
    voice->params.level3 = velocity;
    // Keys are held in sixteenths, so key 60 becomes 960. This is set before svoice_params_pitch
    // is given the parameters.
    voice->params.key16 = key * 16;
    svoice_params_pitch(&voice->params, bank->tables + SVOICE_PITCH_TABLE_OFFSET);
    voice->key_on = next_serial(bank);
    return 1;
}

/* A slot for a new request: the first free one, else the first of the
 * lowest priority when that is below the request's; -1 none. */
static int32_t slot_allocate(RaceVoiceBank *bank, int32_t priority)
{
    int32_t chosen = -1;
    for (int32_t s = 0; s < RACE_PROGRAM_SLOTS; s++)
        if (bank->slots[s].state == RACE_SLOT_FREE)
            return s;
    for (int32_t s = 0; s < RACE_PROGRAM_SLOTS; s++)
        if (chosen < 0 || bank->slots[s].priority < bank->slots[chosen].priority)
            chosen = s;
    // An equal priority is refused: with all slots at 5, a request at 5 gets -1 and one at 6 takes
    // slot 0, the first of the lowest.
    if (bank->slots[chosen].priority >= priority)
        return -1;
    voice_release(bank, bank->slots[chosen].voice);
    bank->slots[chosen].voice = -1;
    return chosen;
}

static int handle_live(const RaceVoiceBank *bank, const RaceSlotHandle *handle)
{
    // The serial tells a slot's present request from an earlier one. Once a slot is freed and
    // reused, an old handle no longer matches and cannot disturb the newer sound.
    return handle->slot >= 0 && handle->slot < RACE_PROGRAM_SLOTS &&
           bank->slots[handle->slot].state != RACE_SLOT_FREE && bank->slots[handle->slot].serial == handle->serial;
}

// Meant to be repeated while an effect sounds: the first call reserves a slot, later ones with the
// same handle refresh its levels, pitch, priority and pan. No voice is taken here;
// race_voices_service does that for slots that are on.
int race_voices_request(RaceVoiceBank *bank, RaceSlotHandle *handle, const SoundTone *tone, int one_shot, float left,
                        float right, float pitch, int32_t priority, int32_t pan_offset)
{
    if (!bank || !handle || !tone || !tone->sample.frames)
        return 0;
    // The tone and one_shot are read only for a new slot, so changing the tone of a live handle
    // needs race_voices_release first. A one-shot that has ended has lost its slot, and the same
    // handle then starts it anew.
    if (!handle_live(bank, handle)) {
        int32_t s = slot_allocate(bank, priority);
        if (s < 0)
            return 0;
        RaceProgramSlot *slot = &bank->slots[s];
        bank->slot_serial = (int32_t)((uint32_t)bank->slot_serial + 1);
        slot->state = RACE_SLOT_RESERVED;
        slot->serial = bank->slot_serial;
        slot->voice = -1;
        slot->tone = tone;
        slot->one_shot = one_shot;
        handle->slot = s;
        handle->serial = slot->serial;
    }
    RaceProgramSlot *slot = &bank->slots[handle->slot];
    slot->state = RACE_SLOT_ON;
    slot->left = level_of(left);
    slot->right = level_of(right);
    slot->pitch = pitch_of(pitch);
    slot->priority = priority;
    slot->pan_offset = pan_offset;
    return 1;
}

void race_voices_release(RaceVoiceBank *bank, RaceSlotHandle *handle)
{
    if (!bank || !handle || !handle_live(bank, handle))
        return;
    RaceProgramSlot *slot = &bank->slots[handle->slot];
    // This keys the voice off and cuts its tie to the slot, so the slot can be reused at once
    // while the voice runs out on its own.
    voice_release(bank, slot->voice);
    slot->voice = -1;
    slot->state = RACE_SLOT_FREE;
    race_slot_handle_clear(handle);
}

// Called repeatedly with the current speed: it lets sound_engine_layers_choose update the two
// sides, then starts, replaces or updates one voice for each side that has a layer.
void race_voices_layers(RaceVoiceBank *bank, RaceLayerObject *layer, uint32_t speed, int32_t left, int32_t right,
                        int32_t pitch_scale, int32_t priority, int no_reverb, const int16_t *curve)
{
    if (!bank || !layer || !layer->set)
        return;
    // Taken before the call below, which works on the pair in place; the comparison afterwards
    // shows which sides changed layer.
    int32_t before[2] = {layer->pair.side[0].layer, layer->pair.side[1].layer};
    int had_voice[2] = {layer->voice[0] >= 0, layer->voice[1] >= 0};
    sound_engine_layers_choose(layer->set, &layer->pair, speed, left, right, curve, had_voice);
    for (int side = 0; side < 2; side++) {
        const EngineLayerSide *s = &layer->pair.side[side];
        // The sample is set only when a voice starts, so a changed layer needs a new voice. The
        // release sets layer->voice[side] to -1 through voice_detach, which sends this side into
        // the allocation below.
        if (s->layer != before[side] && layer->voice[side] >= 0)
            voice_release(bank, layer->voice[side]);
        if (s->layer < 0)
            continue;
        if (layer->voice[side] < 0) {
            int32_t v = voice_allocate(bank, priority);
            // The side keeps its layer and stays without a voice, so the next call tries again.
            if (v < 0)
                continue;
            RaceVoice *voice = &bank->voices[v];
            const EngineLayer *l = &layer->set->layers[s->layer];
            // The voice may still hold the parameters of its last sound, and svoice_params_init is
            // not used on this path to replace them.
            memset(&voice->params, 0, sizeof voice->params);
            voice->params.mode = MODE_LAYER;
            voice->params.master = LEVEL_FULL;
            voice->params.tone_volume = LAYER_TONE_VOLUME;
            voice->params.level1 = voice->params.level2 = voice->params.level3 = 127;
            voice->params.pan_offset = voice->params.pan_centre = voice->params.tone_pan = 64;
            voice->params.envelope1 = LAYER_ENVELOPE1;
            voice->params.envelope2 = LAYER_ENVELOPE2;
            voice->frames = l->sample.frames;
            voice->frame_count = (uint32_t)l->sample.frame_count;
            voice->owner_kind = RACE_OWNER_LAYER;
            voice->owner_layer = layer;
            voice->side = side;
            voice->key_on = next_serial(bank);
            layer->voice[side] = v;
        }
        RaceVoice *voice = &bank->voices[layer->voice[side]];
        // Capped before narrowing, since 0x10000 would otherwise become 0. From here on the fields
        // are written for new and running voices alike, so a sound follows the engine without
        // restarting.
        voice->params.pitch = (uint16_t)(s->pitch > 0xFFFF ? 0xFFFF : s->pitch);
        voice->params.pitch_scale = pitch_scale;
        voice->params.left_scale = s->left;
        voice->params.right_scale = s->right;
        voice->params.reverb = !no_reverb;
        voice->priority = priority;
    }
}

void race_voices_layers_stop(RaceVoiceBank *bank, RaceLayerObject *layer)
{
    if (!bank || !layer)
        return;
    // voice_detach resets each side's voice number, and the set is kept, so race_voices_layers can
    // start the object again afterwards.
    for (int side = 0; side < 2; side++)
        if (layer->voice[side] >= 0)
            voice_release(bank, layer->voice[side]);
    sound_engine_pair_reset(&layer->pair);
}

void race_voices_mark_ended(const RaceVoiceBlock *block, uint8_t out_ended[RACE_VOICES])
{
    // An ended flag counts only if the audio side has acted on the voice's latest key-on. With
    // key_on at 12 and acted still at 9, the flag belongs to an earlier sound and is ignored.
    for (int v = 0; v < RACE_VOICES; v++)
        out_ended[v] = block->ended[v] && block->acted[v] == block->voices[v].key_on;
}

void race_voices_service(RaceVoiceBank *bank, const uint8_t ended[RACE_VOICES], RaceVoiceBlock *block)
{
    if (!bank || !block)
        return;
    // Ended voices are freed before the slots look for voices, and registers are written last, so
    // a voice can end, be reused and be published within one call.
    for (int32_t v = 0; v < RACE_VOICES; v++) {
        RaceVoice *voice = &bank->voices[v];
        if (voice->state != RACE_VOICE_IN_USE)
            continue;
        int32_t age = voice->age++;
        // The test uses the age before the increment, so a voice started since the last call is
        // spared once: its flag may still describe the sound before it. A null ended array only
        // ages the voices.
        if (age > 0 && ended && ended[v]) {
            voice_detach(bank, v);
            voice->state = RACE_VOICE_FREE;
        }
    }
    for (int32_t s = 0; s < RACE_PROGRAM_SLOTS; s++) {
        RaceProgramSlot *slot = &bank->slots[s];
        if (slot->state != RACE_SLOT_ON)
            continue;
        if (slot->voice < 0) {
            int32_t v = voice_allocate(bank, slot->priority);
            // The slot stays on, so a request that finds no voice is delayed to a later tick, not
            // lost.
            if (v < 0)
                continue;
            RaceVoice *voice = &bank->voices[v];
            voice_from_tone(voice, slot->tone, slot->left, slot->right, slot->pitch, slot->pan_offset);
            voice->params.mode = MODE_SLOT;
            svoice_params_pitch(&voice->params, bank->tables + SVOICE_PITCH_TABLE_OFFSET);
            voice->owner_kind = RACE_OWNER_SLOT;
            voice->owner_slot = s;
            voice->key_on = next_serial(bank);
            slot->voice = v;
        } else {
            RaceVoice *voice = &bank->voices[slot->voice];
            voice->params.left_scale = slot->left;
            voice->params.right_scale = slot->right;
            voice->params.pitch_scale = slot->pitch;
            voice->params.pan_offset = slot->pan_offset;
            voice->priority = slot->priority;
        }
    }
    for (int32_t v = 0; v < RACE_VOICES; v++) {
        const RaceVoice *voice = &bank->voices[v];
        RaceVoiceRegister *r = &block->voices[v];
        r->key_on = voice->key_on;
        r->key_off = voice->key_off;
        // A voice that was used keeps its frames pointer after it is freed, so its registers go on
        // being written; one that has had no sample yet gets only its serials.
        if (voice->state != RACE_VOICE_IN_USE && voice->owner_kind == RACE_OWNER_NONE && !voice->frames)
            continue;
        int32_t pitch = (int32_t)svoice_params_pitch_register(&voice->params);
        int16_t left = 0, right = 0;
        int32_t mode = voice->params.mode;
        // A mode outside the group table counts as group volume 0.
        svoice_params_volume(&voice->params, mode >= 0 && mode < RACE_GROUP_VOLUMES ? bank->group_volume[mode] : 0,
                             bank->stereo, bank->tables, &left, &right);
        r->frames = voice->frames;
        r->frame_count = voice->frame_count;
        r->pitch = (uint16_t)(pitch < 0 ? 0 : pitch > 0xFFFF ? 0xFFFF : pitch);
        r->envelope1 = voice->params.envelope1;
        r->envelope2 = voice->params.envelope2;
        // The register keeps 15 bits of each level: a value of -1, 0xFFFF as unsigned, is stored
        // as 0x7FFF.
        r->left = (uint16_t)left & 0x7FFF;
        r->right = (uint16_t)right & 0x7FFF;
        r->reverb = (uint8_t)(voice->params.reverb != 0);
    }
}
