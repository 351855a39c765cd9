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
#include "race/race.h"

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
    uint32_t frame_count; /* ADPCM frames at `frames` */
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
    uint32_t frame_count;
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


/* ------------------------------------------------------------------ */
/* The race sound: one per race, made when its scene is ready           */

enum {
    RACE_EFFECT_IDS = 80,
    RACE_SEQUENCES = 6,
    RACE_SEQUENCE_NOTES = 8,
    /* the effect names' index */
    RACE_EFFECT_INDEX_MIN = 16,
    RACE_EFFECT_INDEX_COUNT_AT = 12,
    RACE_EFFECT_INDEX_ENTRY = 8,
};

/* A short sequence as start ticks and loaded notes. */
typedef struct RaceSequenceNote {
    int32_t start; /* raw ticks */
    int32_t key, velocity;
    SoundTone tone;
} RaceSequenceNote;

typedef struct RaceSequenceTable {
    uint32_t count;
    RaceSequenceNote notes[RACE_SEQUENCE_NOTES];
} RaceSequenceTable;

/* Fills the table from a bank's sequence (its notes' tones loaded); the
 * count of notes taken. */
uint32_t race_sequence_load(RaceSequenceTable *table, const uint8_t *bank, size_t size, uint32_t sequence);
void race_sequence_free(RaceSequenceTable *table);

/* Effect id i (below 80) of the effect names' index named by tones of the
 * table: out[i] null when the entry, its name or the effect is missing. */
void race_effect_tones(const uint8_t *index, size_t size, const RaceEffectTable *table,
                       const SoundTone *out[RACE_EFFECT_IDS]);

/* A car's exhaust pops: four puffs started by the car spec's trigger. */
typedef struct RacePopPuff {
    float progress, level, angle, rate;
    int32_t active;
} RacePopPuff;

typedef struct RacePopGenerator {
    uint32_t random;
    int32_t edge, fired;
    RacePopPuff puffs[4];
} RacePopGenerator;

void race_pops_reset(RacePopGenerator *pops);
/* One frame of the car's pops; the trigger value is the car spec's (0 when
 * the car's pop switch is off). */
void race_pops_step(RacePopGenerator *pops, float trigger, float dt);
/* 1 once per firing. */
int race_pops_fired(RacePopGenerator *pops);

/* The wind noise of the audio callback. */
typedef struct RaceWind {
    uint32_t state;
    float a, b;
} RaceWind;

/* Adds `frames` frames of wind for the speed (km/h x 100) to both
 * channels of an int stereo mix; nothing at 0 or below. */
void race_wind_add(RaceWind *wind, int32_t speed_x100, int32_t *mix, int frames);

/* The listener as the sound sources are placed around it. */
typedef struct RaceListenerView {
    float m[4][4];
    float position[3], previous[3];
    int32_t previous_valid;
    int32_t kind; /* 0 in the car, 1 in the car from behind, 2 chase, 3 other */
} RaceListenerView;

/* camera kind 0 gives view kind 0, 1 gives 2, 6 gives 1, others 3 */
void race_listener_view_build(RaceListenerView *view, const float position[3], const float axes[3][3],
                              int32_t camera_kind, const float previous[3], int previous_valid);

/* Pan and distance of a view-space source: the two factors with the
 * source's phase flags (invert left, invert right) kept across frames;
 * the attenuation. */
float race_attenuate(const float p[3], float roll_off, float reference, uint8_t invert[2], float *left,
                     float *right);

/* Priority of a level: louder sounds win voices. */
int32_t race_level_priority(float level);

/* A slewed level: up by at most 0.025, down by at most 0.05 a frame. */
float race_slew(float last, float level);

/* The course's ambience: a kept fade for each of at most 512 emitters of
 * the five groups, and the reverb depth's level. */
enum { RACE_AMBIENT_GROUPS = 5, RACE_AMBIENT_EMITTERS = 512 };

typedef struct RaceScene {
    float fade[RACE_AMBIENT_EMITTERS];
    float depth_level;
    int32_t reset; /* start afresh on the next frame */
} RaceScene;

typedef struct RaceAmbience {
    float left[RACE_AMBIENT_GROUPS], right[RACE_AMBIENT_GROUPS], pitch[RACE_AMBIENT_GROUPS];
    float tunnel, second;
    int32_t depth;
    int32_t reset; /* the ambient slots are released */
} RaceAmbience;

void race_scene_reset(RaceScene *scene);
/* One frame of the ambience of the race context's course (guest memory)
 * heard from the view; 0 when the course has no sound data. */
int race_ambience(RaceScene *scene, uint32_t context, const RaceListenerView *view, const float axes[3][3],
                  float master, RaceAmbience *out);

typedef struct RaceSound RaceSound;

RaceSound *sound_race_create(const char *disc_path, RaceSession *session, const void *course_record, int replaying);
void sound_race_destroy(RaceSound *sound);
/* How the sound reaches the device: start registers the callback as the
 * music source (0 when it did), stop releases it. */
typedef int (*RaceSoundOutputStart)(void (*callback)(int16_t *out, int frames, void *owner), void *owner);
typedef void (*RaceSoundOutputStop)(void *owner);
void sound_race_set_output(RaceSound *sound, RaceSoundOutputStart start, RaceSoundOutputStop stop);
void sound_race_set_car_audible(RaceSound *sound, int32_t car, int on);
int sound_race_get_car_fx(RaceSound *sound, int32_t car, float out[3][4]);
int sound_race_load_sequence(RaceSound *sound, int32_t table, const char *bank_path, uint32_t sequence);

void sound_race_attach_listener(RaceSound *sound, RaceSession *session, const float eye[3], const float basis[9],
                                int32_t camera_kind, int32_t music_volume, int32_t effect_volume);
void sound_race_attach_listener_ref(RaceSound *sound, RaceSession *session, const float eye[3], const float basis[9],
                                    const float eye2[3], const float basis2[9], int32_t camera_kind,
                                    int32_t camera_kind2, int32_t music_volume, int32_t effect_volume);
void sound_race_play_events(RaceSound *sound, const RaceSoundEvents *events);
void sound_race_update(RaceSound *sound, RaceSession *session);
void sound_race_tick(RaceSound *sound, double dt);
void sound_race_set_paused(RaceSound *sound, int paused);
void sound_race_note_camera_cut(RaceSound *sound);
void sound_race_play_countdown(RaceSound *sound);
void sound_race_play_menu_se(RaceSound *sound, const char *name, int32_t volume);
void sound_race_queue_sequence(RaceSound *sound, int32_t sequence, float level);
/* The fixed 1/60 s steps a paused frame of dt seconds runs (a frame
 * counts 0.25 s at most); the rest stays in the accumulator. */
int race_fixed_steps(double *accumulator, double dt);
/* 1 when the start timer's value (frames) sounds a count-down beep. */
int race_countdown_due(int32_t value, int32_t running);
/* An emulated voice following its register: levels, pitch and envelope,
 * then key on and off as the serials changed since the last look (a
 * key-on and a newer key-off of one tick play the attack, then release). */
void race_voice_follow(ConsoleVoice *voice, const RaceVoiceRegister *r, int32_t *seen_on, int32_t *seen_off);
/* The device feeder thread's music source: out stereo frames. */
void sound_race_audio_callback(int16_t *out, int frames, void *sound);

/* The race music: one disc track at a time from the ads.inf playlists,
 * chosen by the race's music cues (sequence numbers 10 ... 36), its start
 * ("racing", 12) and its finish, loaded on "race PCM preparation" and
 * played once each; a racing track that ends gives the next entry of the
 * user's race playlist. The update runs once per listener update. */
enum { RACE_MUSIC_FIRST = 10, RACE_MUSIC_LAST = 36, RACE_MUSIC_GOAL = 11, RACE_MUSIC_RACING = 12 };
/* The playlist name of a sequence number, null outside 10 ... 36. */
const char *race_music_name(int32_t sequence);
void sound_race_music_update(RaceSound *sound, RaceSession *session);
void sound_race_music_gain(RaceSound *sound, RaceSession *session);
/* The callback's music for one chunk (at most 512 frames), under the lock. */
void sound_race_music_mix(RaceSound *sound, int16_t *out, int frames);
/* Seconds to the next cue marker, NaN without a sound, track or markers. */
float sound_race_music_marker_wait(RaceSound *sound, int *passed);
/* 1 with the playing music's title and second text. */
int sound_race_get_music_title(RaceSound *sound, char *title, size_t size, char *second, size_t second_size);
void sound_race_set_music_silent(RaceSound *sound, int on);
/* The sequence playing (-1 none) and the gain the callback applies. */
int32_t sound_race_music_playing(RaceSound *sound);
float sound_race_music_gain_value(RaceSound *sound);

/* What tests read back: the tick counter (4 a tick), the delayed voices
 * queued, the register block's voices with a key-on. */
int32_t sound_race_tick_count(const RaceSound *sound);
int32_t sound_race_queued(const RaceSound *sound);

#endif
