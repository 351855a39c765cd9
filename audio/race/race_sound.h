/*
 * race_sound.h: the sound of a running race. The race's voice bank
 * decides once per 1/60 s tick which of the 46 emulated voices play
 * what: program slots through which looping and one-shot effects ask for
 * voices, crossfaded pairs of engine-layer voices, voice stealing by
 * priority, and the register block the audio side reads. Key-on and
 * key-off are stamped from one counter, so the later of the two always
 * carries the larger serial and a voice restarted within one tick is
 * still seen as restarted.
 *
 * Main thread only; the register block and the ended flags are what
 * crosses to the audio side, copied in and out under the caller's lock.
 */
#ifndef KIVO_AUDIO_RACE_RACE_SOUND_H
#define KIVO_AUDIO_RACE_RACE_SOUND_H

#include <stddef.h>
#include <stdint.h>

#include "audio/sound/sound.h"

enum {
    RACE_VOICES = 46,
    RACE_PROGRAM_SLOTS = 48,
    RACE_GROUP_VOLUMES = 8,
    /* voice states and owners */
    RACE_VOICE_FREE = 0,
    RACE_VOICE_IN_USE = 1,
    RACE_OWNER_NONE = 0,
    RACE_OWNER_SLOT = 1,
    RACE_OWNER_LAYER = 2,
    /* program slot states */
    RACE_SLOT_FREE = 0,
    RACE_SLOT_RESERVED = 2,
    RACE_SLOT_ON = 3,
};

/* One voice's registers as the audio side reads them (32 bytes). */
typedef struct RaceVoiceRegister {
    const uint8_t *frames;
    uint16_t pitch;
    uint16_t envelope1, envelope2;
    uint16_t left, right; /* 15 bits */
    uint8_t reverb;
    uint8_t pad0;
    int32_t key_on, key_off;
    uint32_t pad1;
} RaceVoiceRegister;

/* The block shared with the audio side: the registers, then what the
 * audio side writes back: each voice's ended flag and the key-on serial
 * it last acted on. */
typedef struct RaceVoiceBlock {
    RaceVoiceRegister voices[RACE_VOICES];
    uint8_t ended[RACE_VOICES];
    int32_t acted[RACE_VOICES];
} RaceVoiceBlock;

typedef struct RaceLayerObject RaceLayerObject;

typedef struct RaceVoice {
    int32_t state;
    int32_t owner_kind;
    int32_t owner_slot;          /* program slot index */
    RaceLayerObject *owner_layer;
    int32_t side;                /* of the layer pair */
    int32_t age;                 /* ticks */
    int32_t priority;
    VoiceParams params;
    const uint8_t *frames;
    int32_t key_on, key_off;
} RaceVoice;

typedef struct RaceProgramSlot {
    int32_t state;
    int32_t voice; /* -1 none */
    const SoundTone *tone;
    int32_t one_shot;
    int32_t serial;
    int32_t left, right; /* 0..0x3FFF */
    int32_t pitch;       /* x 4096 */
    int32_t priority;
    int32_t pan_offset;
} RaceProgramSlot;

/* What a caller keeps of its slot. */
typedef struct RaceSlotHandle {
    int32_t slot;
    int32_t serial;
} RaceSlotHandle;

/* One car's layer set of one kind with its crossfaded pair. */
struct RaceLayerObject {
    const EngineLayerSet *set;
    EngineLayerPair pair;
    int32_t voice[2]; /* -1 none */
};

typedef struct RaceVoiceBank {
    RaceVoice voices[RACE_VOICES];
    RaceProgramSlot slots[RACE_PROGRAM_SLOTS];
    int32_t serial;      /* key-on and key-off stamps */
    int32_t slot_serial;
    uint8_t tables[SVOICE_TABLES_BYTES];
    int32_t group_volume[RACE_GROUP_VOLUMES];
    int32_t stereo;
} RaceVoiceBank;

/* The race's group volumes by voice mode. */
extern const int32_t kRaceGroupVolumes[RACE_GROUP_VOLUMES];

/* pan: 256 bytes, pitch: 768 bytes of the console tables. */
RaceVoiceBank *race_voices_create(const uint8_t *pan, const uint8_t *pitch, const int32_t group_volume[8],
                                  int stereo);
void race_voices_destroy(RaceVoiceBank *bank);

void race_layer_object_reset(RaceLayerObject *layer, const EngineLayerSet *set);
void race_slot_handle_clear(RaceSlotHandle *handle);

/* Starts a voice at once (mode 2, key, velocity); 1 when it got one. */
int race_voices_start(RaceVoiceBank *bank, const SoundTone *tone, int32_t key, int32_t velocity, float left,
                      float right, float pitch, int32_t priority, int32_t pan_offset);
/* Asks the handle's program slot to sound the tone with these levels
 * this tick; 1 when a slot holds the request. */
int race_voices_request(RaceVoiceBank *bank, RaceSlotHandle *handle, const SoundTone *tone, int one_shot, float left,
                        float right, float pitch, int32_t priority, int32_t pan_offset);
void race_voices_release(RaceVoiceBank *bank, RaceSlotHandle *handle);
/* The tick's layer choice of one car and kind onto its voices. */
void race_voices_layers(RaceVoiceBank *bank, RaceLayerObject *layer, uint32_t speed, int32_t left, int32_t right,
                        int32_t pitch_scale, int32_t priority, int no_reverb, const int16_t *curve);
void race_voices_layers_stop(RaceVoiceBank *bank, RaceLayerObject *layer);
/* Ended flags from the audio side's block: ended and acted on the
 * registers' current key-on serial. */
void race_voices_mark_ended(const RaceVoiceBlock *block, uint8_t out_ended[RACE_VOICES]);
/* The once-per-tick service: ages and frees voices, gives program slots
 * their voices and writes the register block. */
void race_voices_service(RaceVoiceBank *bank, const uint8_t ended[RACE_VOICES], RaceVoiceBlock *block);

#endif
