/*
 * sound.h: the game's sound formats and the software that plays them,
 * without threads or devices: the console's 16-byte ADPCM frame, sound
 * and instrument banks, the sound-effect index, the effect renderers
 * (fast, plain and console-accurate), the model of the console's voice and
 * reverb, and the sequenced music synthesiser.
 *
 * Readers take whole file images, check every offset and count before
 * reading and leave nothing allocated when they fail; nothing here prints.
 * PCM is 16-bit; stereo PCM is interleaved left/right at 48 kHz unless a
 * function says otherwise. Results: 1 success / 0 failure.
 */
#ifndef KIVO_AUDIO_SOUND_SOUND_H
#define KIVO_AUDIO_SOUND_SOUND_H

#include <stddef.h>
#include <stdint.h>

#include "disc/fs/disc_fs.h"

/* ------------------------------------------------------------------ */
/* Console ADPCM                                                        */

enum {
    SOUND_ADPCM_FRAME_BYTES = 16,
    SOUND_ADPCM_FRAME_SAMPLES = 28,
    /* the most frames one sample may hold */
    SOUND_ADPCM_MAX_FRAMES = 48000,
};

/* Frame flag bits (byte 1). */
enum {
    SOUND_FRAME_END = 1,        /* last frame of the sample */
    SOUND_FRAME_REPEAT = 2,     /* the sample loops */
    SOUND_FRAME_LOOP_START = 4, /* the loop begins at this frame */
};

/* Mono frames up to and including the first with the end flag; a new
 * buffer of *out_count samples (freed with free). */
int sound_adpcm_decode(const uint8_t *frames, size_t length, int16_t **out_pcm, uint64_t *out_count);
/* A stereo body of blocks of 2 x interleave bytes (left channel's bytes,
 * then the right's), each channel's history carried through the whole
 * body; flags are checked, not obeyed. The interleave is a non-zero
 * multiple of 16 and the body a multiple of twice it. A new buffer of
 * body / 32 x 28 stereo frames. */
int sound_adpcm_decode_stereo(const uint8_t *body, size_t size, uint32_t interleave, int16_t **out_pcm,
                              uint64_t *out_frames);

/* One decoded sample, with a copy of its frames for the voice model. */
typedef struct SoundSample {
    int16_t *pcm;
    uint64_t count;
    uint64_t loop_start; /* sample index */
    int32_t loops;       /* the end frame's repeat flag */
    uint8_t *frames;
    uint64_t frame_count;
} SoundSample;

int sound_sample_load(SoundSample *sample, const uint8_t *bytes, size_t length);
void sound_sample_free(SoundSample *sample);

/* ------------------------------------------------------------------ */
/* Sound banks ("INST" with "SShd")                                     */

/* Tone flag bits. */
enum {
    SOUND_TONE_UNUSABLE = 0x02,
    SOUND_TONE_REVERB = 0x80,
};

/* One playable tone of a bank (also an entry of the race effect table). */
typedef struct SoundTone {
    char name[48];
    int32_t bank, program, key, kind;
    int32_t root, flags;
    int32_t volume; /* program volume x tone volume, 0..16129 */
    int32_t pan;    /* 0..127, 64 centre */
    int32_t bend_range;
    int32_t fine; /* sixteenths of a semitone */
    uint16_t envelope1, envelope2;
    SoundSample sample;
} SoundTone;

/* Clears the tone, finds the program's tone for the key and loads its
 * sample. */
int sound_tone_load(SoundTone *tone, const uint8_t *bank, size_t length, uint32_t program, uint32_t key);
/* Frees the tone's sample and clears the tone. */
void sound_tone_free(SoundTone *tone);

/* A running tick total of a sequence as a start frame: whole 1/60 s
 * steps of 800 frames, 0 for totals below 9. */
uint64_t sound_ticks_to_frames(uint64_t ticks);

/* One event of a bank sequence, as the plain and accurate renderers read
 * it: a note (velocity 0 = note-off) or a pitch slide on a sounding note. */
typedef struct SoundSeqEvent {
    uint64_t start; /* frame */
    uint8_t key, velocity, program;
    uint8_t slide;
    int32_t slide_change; /* 1/192 octave */
    int32_t slide_ms;
} SoundSeqEvent;

enum {
    SOUND_SEQ_MAX_EVENTS = 128,
    /* the plain and accurate renderers' whole output: 60 s */
    SOUND_SEQ_MAX_FRAMES = 2880000,
    /* the fast renderer's output: 8 s */
    SOUND_FAST_MAX_FRAMES = 384000,
};

/* Events of a sequence into events[128]; the count (at most 127), 0 on
 * failure. *out_end is the frame where the sequence ends. */
uint32_t sound_seq_parse(const uint8_t *bank, size_t length, uint32_t sequence, SoundSeqEvent *events,
                         uint64_t *out_end);

/* A sequence of a bank as new stereo PCM (freed with free). The fast
 * renderer hands a sequence it cannot do to the plain one. */
int sound_render_sequence(const uint8_t *bank, size_t length, uint32_t sequence, int16_t **out_pcm,
                          uint64_t *out_frames);
int sound_render_sequence_plain(const uint8_t *bank, size_t length, uint32_t sequence, int16_t **out_pcm,
                                uint64_t *out_frames);

/* The fast renderer's reverb: the send's tail added into the dry mix
 * (stereo floats, `capacity` frames each); the frames the mix now holds. */
uint64_t sound_reverb_apply(float *dry, const float *send, uint64_t frames, uint64_t capacity);

/* A pitch slide stepped at a fixed rate (60 steps a second in every user). */
typedef struct SoundPitchSlide {
    double step, accumulator;
    int32_t target;
    int32_t done;
} SoundPitchSlide;

/* A slide resting at `offset`. */
void sound_pitch_slide_rest(SoundPitchSlide *slide, int32_t offset);
void sound_pitch_slide_start(SoundPitchSlide *slide, int32_t duration_ms, int32_t target, int32_t current,
                             double steps_per_second);
/* 1 when *offset changed. */
int sound_pitch_slide_step(SoundPitchSlide *slide, int32_t *offset);

/* ------------------------------------------------------------------ */
/* The sound-effect index ("VXSE", "/sound/vx8se.inf")                  */

enum {
    SOUND_BANK_SYSTEM = 0,
    SOUND_BANK_RACE = 1,
    SOUND_BANK_COUNTDOWN = 2,
    SOUND_BANK_RACE2 = 3,
    SOUND_BANK_SHUTTER = 4,
};

typedef struct SoundIndexEntry {
    const char *name; /* inside the index image */
    uint8_t key;
    uint8_t number; /* program, or sequence of the bank */
    uint8_t kind;   /* 0: one tone (program and key) */
    uint8_t bank;
} SoundIndexEntry;

/* The entry count of an index image, 0 when it is not one or its entries
 * do not fit; the version goes to *out_version when given. */
uint32_t sound_index_count(const uint8_t *index, size_t size, uint32_t *out_version);
/* Entry i; 0 past the count or when its name is not a text inside the
 * image. */
int sound_index_entry(const uint8_t *index, size_t size, uint32_t i, SoundIndexEntry *out);
/* The first entry of the name, walking in order; the walk ends (0) at
 * the first entry whose name is not a text inside the image, and finds
 * nothing when the count does not fit. */
int sound_index_find(const uint8_t *index, size_t size, const char *name, SoundIndexEntry *out);

/* ------------------------------------------------------------------ */
/* The console's voice and reverb                                       */

/* The 1,024 bytes of console tables taken from the game's executable:
 * 128 pan entries of (left, right) bytes, then 192 u32 pitch values of
 * one octave in sixteenth-semitone steps. */
enum {
    SVOICE_TABLES_BYTES = 1024,
    SVOICE_PITCH_TABLE_OFFSET = 256,
    SVOICE_PITCH_MAX = 0x3FFF,
    SVOICE_LEVEL_MAX = 0x7FFF,
};

enum { SVOICE_OFF = 0, SVOICE_ATTACK = 1, SVOICE_DECAY = 2, SVOICE_SUSTAIN = 3, SVOICE_RELEASE = 4 };

typedef struct ConsoleVoice {
    const uint8_t *frames; /* not owned */
    uint32_t frame_count;
    uint32_t block, loop_block;
    int32_t position;     /* inside the block, 0..27 */
    uint32_t counter;     /* 12-bit fraction, 0x1000 = one sample */
    int16_t samples[SOUND_ADPCM_FRAME_SAMPLES];
    int32_t history[2];   /* newest first */
    int32_t recent[4];    /* interpolation history, oldest first */
    int32_t phase, level, envelope_counter;
    uint16_t envelope1, envelope2;
    uint16_t pitch;
    int16_t left, right; /* 0x3FFF full */
    int32_t reverb;
} ConsoleVoice;

/* The note-level values the voice registers are computed from. */
typedef struct VoiceParams {
    int32_t mode;
    int32_t master;
    int32_t mode2_level;
    int32_t tone_volume;
    int32_t level1, level2, level3;
    int32_t left_scale, right_scale;
    int32_t pan_offset, pan_centre, tone_pan;
    int32_t pitch_scale; /* 4096 = 1.0 */
    int32_t root16, key16;
    int32_t fine, bend_range, bend;
    uint16_t pitch;
    uint16_t envelope1, envelope2;
    int32_t reverb;
} VoiceParams;

/* The 32 values of a reverb preset, in the module's order. */
enum {
    SVERB_APF1_DELAY, SVERB_APF2_DELAY, SVERB_REFLECTION, SVERB_COMB1, SVERB_COMB2, SVERB_COMB3, SVERB_COMB4,
    SVERB_WALL, SVERB_APF1, SVERB_APF2,
    SVERB_SAME_L, SVERB_SAME_R, SVERB_COMB1_L, SVERB_COMB1_R, SVERB_COMB2_L, SVERB_COMB2_R,
    SVERB_SAME_SOURCE_L, SVERB_SAME_SOURCE_R, SVERB_CROSS_L, SVERB_CROSS_R,
    SVERB_COMB3_L, SVERB_COMB3_R, SVERB_COMB4_L, SVERB_COMB4_R, SVERB_CROSS_SOURCE_L, SVERB_CROSS_SOURCE_R,
    SVERB_APF1_L, SVERB_APF1_R, SVERB_APF2_L, SVERB_APF2_R, SVERB_IN_L, SVERB_IN_R,
    SVERB_VALUES
};

/* One reverb unit. The caller gives it its work area; it runs at half the
 * output rate. */
typedef struct ConsoleReverb {
    uint16_t values[SVERB_VALUES];
    int16_t out_left, out_right;
    int16_t *work; /* not owned */
    uint32_t size;
    uint32_t position;
    int32_t in_left, in_right;
    int32_t toggle;
    int32_t last_left[2], last_right[2]; /* older, newer */
} ConsoleReverb;

void svoice_voice_key_on(ConsoleVoice *voice);
void svoice_voice_key_off(ConsoleVoice *voice);
/* Adds `frames` frames of the voice to an int stereo mix (and to the send
 * when its reverb flag is set). */
void svoice_voice_render(ConsoleVoice *voice, int32_t *mix, int32_t *send, int frames);
/* One envelope step, as each output sample takes one. */
void svoice_envelope_step(ConsoleVoice *voice);

/* Finds the module's preset table and copies preset 1..9's values; the
 * work area and output volumes are the caller's. */
int svoice_reverb_find_preset(ConsoleReverb *reverb, const uint8_t *module, size_t size, int preset);
/* The send's reverb added into the mix (int stereo, `frames` frames). */
void svoice_reverb_process(ConsoleReverb *reverb, const int32_t *send, int32_t *mix, int frames);

void svoice_params_init(VoiceParams *params, const SoundTone *tone, int32_t left_scale, int32_t right_scale,
                        int32_t pitch_scale, int32_t pan_offset, int no_reverb);
/* The note's pitch from the console tables' pitch part (192 u32, at
 * SVOICE_PITCH_TABLE_OFFSET of the tables); stored in params too. */
uint16_t svoice_params_pitch(VoiceParams *params, const uint8_t *pitch_table);
uint32_t svoice_params_pitch_register(const VoiceParams *params);
void svoice_params_volume(const VoiceParams *params, int32_t group_volume, int stereo, const uint8_t *pan_table,
                          int16_t *out_left, int16_t *out_right);

/* The console-accurate renderer: a bank sequence through up to 128
 * voices, with preset 4 of the module's reverb when a module is given. */
int svoice_render_sequence(const uint8_t *bank, size_t length, uint32_t sequence, const uint8_t *tables,
                           const uint8_t *module, size_t module_size, int16_t **out_pcm, uint64_t *out_frames);

/* ------------------------------------------------------------------ */
/* Sequenced music ("/music/us/<name>.ins" and ".sqt")                  */

typedef struct SequencePlayer SequencePlayer;

enum {
    MUSIC_SEQ_BLOCK_FRAMES = 512,
    /* 600 s at 48 kHz */
    MUSIC_SEQ_MAX_FRAMES = 28800000,
};

/* Frames rendered so far, after each block. */
typedef void (*MusicSeqProgress)(void *user, int32_t frames);

/* Sequences in the file of that name (1 to 60 characters of 0-9, _ and
 * a-z), 0 when the name or the file is not usable. */
uint32_t music_seq_count(DiscVolume *disc, const char *name);
SequencePlayer *music_seq_open(DiscVolume *disc, const char *name, uint32_t index);
/* All or nothing: the player of sequence `index`, or none. */
SequencePlayer *music_seq_build(const uint8_t *bank, size_t bank_size, const uint8_t *sequences, size_t size,
                                uint32_t index);
void music_seq_destroy(SequencePlayer *player);

/* Times the player at a rate of 0.5..1.5 and gives it its PCM buffer;
 * only before anything is rendered. Every player needs it (1.0 for the
 * written tempo) before it renders. */
int music_seq_set_tempo(SequencePlayer *player, double rate);
/* One block of at most 512 frames, then progress (when given); 1 while
 * frames remain. */
int music_seq_render(SequencePlayer *player, MusicSeqProgress progress, void *user);
int music_seq_render_tempo(SequencePlayer *player, double rate, MusicSeqProgress progress, void *user);

/* Stereo frames from the play position, looping at the end to the loop
 * start, never at or past `limit` (the frames rendered so far): silence
 * there. The mixer alone moves the play position. */
void music_seq_mix(int16_t *out, int32_t frames, SequencePlayer *player, int32_t limit);
/* A list played one sequence after another from `current` (modulo the
 * count); limits may be null. The index playing afterwards. */
int32_t music_seq_mix_list(int16_t *out, int32_t frames, SequencePlayer *const *players, const int32_t *limits,
                           int32_t count, int32_t current);
void music_seq_rewind(SequencePlayer *player);
uint32_t music_seq_next_index(uint32_t index);

/* Frames of the sequence and its loop start (as timed once the tempo is
 * set), and the frames rendered so far. */
uint64_t music_seq_length(const SequencePlayer *player);
uint64_t music_seq_loop_start(const SequencePlayer *player);
uint64_t music_seq_rendered(const SequencePlayer *player);

/* ------------------------------------------------------------------ */
/* Engine sound layers ("ENGN", ".es") and the race's sound data       */

enum {
    ENGINE_LAYERS_MAX = 256,
    /* the crossfade curve: 4,096 i16 values of the game's */
    ENGINE_CURVE_VALUES = 4096,
    ENGINE_WEIGHT_FULL = 0x4000,
};

/* One looping sample recorded at one engine speed. */
typedef struct EngineLayer {
    int16_t reference, lowest, highest, volume;
    int32_t pitch; /* pitch register at the reference speed */
    uint32_t offset;
    SoundSample sample;
} EngineLayer;

typedef struct EngineLayerSet {
    uint32_t count;
    EngineLayer *layers;
} EngineLayerSet;

/* One side of a crossfaded pair: layer (-1 none), pitch register and the
 * two volumes. */
typedef struct EngineLayerSide {
    int32_t layer;
    uint32_t pitch;
    int32_t left, right;
} EngineLayerSide;

typedef struct EngineLayerPair {
    EngineLayerSide side[2];
} EngineLayerPair;

/* Set 0 or 1 of a layer file, every layer's sample loaded; null when any
 * offset, count or layer is out of order. */
EngineLayerSet *sound_engine_layers_parse(const uint8_t *bytes, size_t size, int set);
void sound_engine_layers_free(EngineLayerSet *set);
/* A side-less pair (both layers -1). */
void sound_engine_pair_reset(EngineLayerPair *pair);
/* A car's engine (variant -1) or exhaust (0..7) set: a mod's file for the
 * car label wins (and says so on stderr), else the disc's. */
EngineLayerSet *sound_car_layers_open(DiscVolume *disc, const char *label, uint32_t engine, int32_t variant);
/* The per-tick choice of one or two layers for the engine speed, with
 * their pitches and crossfaded volumes; had_voice[side] says the side's
 * voice is sounding (then pitch and volumes move gradually). */
void sound_engine_layers_choose(const EngineLayerSet *set, EngineLayerPair *pair, uint32_t speed, int32_t left,
                                int32_t right, const int16_t *curve, const int had_voice[2]);

/* The race's effects: the index's entries of the two race banks. */
typedef struct RaceEffectTable {
    uint32_t count;
    SoundTone *tones;
} RaceEffectTable;

RaceEffectTable *sound_race_effects_build(const uint8_t *index, size_t size, const uint8_t *bank1, size_t size1,
                                          const uint8_t *bank3, size_t size3);
RaceEffectTable *sound_race_effects_load(DiscVolume *disc);
const SoundTone *sound_race_effects_find(const RaceEffectTable *table, const char *name);
void sound_race_effects_free(RaceEffectTable *table);

/* The race music and race effect levels of "/sound/sdvol.dat" (0 for a
 * level the file does not hold); 1 when both are above 0. */
int sound_race_levels_parse(const uint8_t *bytes, size_t size, float *out_music, float *out_effect);
int sound_race_levels_load(DiscVolume *disc, float *out_music, float *out_effect);

/* The console tables' guest addresses in the game's executable. */
enum {
    SOUND_PAN_TABLE_ADDRESS = 0x6C8AC0,
    SOUND_PAN_TABLE_BYTES = 256,
    SOUND_PITCH_TABLE_ADDRESS = 0x654738,
    SOUND_PITCH_TABLE_BYTES = 768,
};

/* Both tables from an unpacked game image (its segment chain). */
int sound_console_tables_find(const uint8_t *image, size_t size, uint8_t out[SVOICE_TABLES_BYTES]);
/* Both tables from the disc image's "CORE.VX8". */
int sound_console_tables_load(DiscVolume *disc, uint8_t out[SVOICE_TABLES_BYTES]);

/* ------------------------------------------------------------------ */
/* The menus' sound effects                                             */

typedef struct MenuSound MenuSound;

/* A one-shot PCM player of the device's shape (it copies the frames):
 * frames, frame count, rate, channels; 1 when queued. */
typedef int (*SoundPcmPlayer)(const int16_t *frames, uint64_t count, int rate, int channels);

/* Null unless the disc holds the system bank and an index. */
MenuSound *sound_menu_create(DiscVolume *disc);
void sound_menu_destroy(MenuSound *sound);
/* 0..2; infinite or NaN gives 1. */
void sound_menu_set_volume(MenuSound *sound, float volume);
/* Null, "" or "type" and a letter a..s; 1 when that shutter bank loaded. */
int sound_menu_load_shutter(MenuSound *sound, const char *type);
/* The effect at the volume as 48 kHz stereo PCM; *out_owned says the
 * caller frees it (else it is the sound's own cached render). */
int sound_menu_render(MenuSound *sound, const char *name, int16_t **out_pcm, uint64_t *out_frames, int *out_owned);
/* Renders the effect and hands it to the player; the player's result. */
int sound_menu_play(MenuSound *sound, const char *name, SoundPcmPlayer player);

#endif
