/*
 * sound_local.h: what the files of audio/sound share: the one ADPCM frame
 * decoder, the bank header and its tables, and the byte readers.
 */
#ifndef KIVO_AUDIO_SOUND_SOUND_LOCAL_H
#define KIVO_AUDIO_SOUND_SOUND_LOCAL_H

#include "audio/sound/sound.h"

#include "platform/host/host.h"

/* 1 when the frame's predictor (0..4), shift (0..12) and flags (0..7) are
 * ones the console defines. */
int sound_adpcm_frame_valid(const uint8_t *frame);
/* The 28 samples of one frame with the caller's history (newest first),
 * written `stride` samples apart. Predictor and shift are the caller's
 * reading of byte 0 (the voice model reads it more leniently). */
void sound_adpcm_frame(const uint8_t *frame, int predictor, int shift, int32_t history[2], int16_t *out,
                       size_t stride);

/* The voice model's interpolation table (svoice_gauss.cpp). */
extern const int16_t kSvoiceGauss[512];

/* A sound bank's header, checked: body and table positions inside the
 * file. */
typedef struct SoundBank {
    const uint8_t *bytes;
    size_t length;
    uint64_t body_offset, body_size;
    uint64_t programs;  /* program table offset in the file, 0: none usable */
    uint32_t last_program;
    uint64_t sequences; /* sequence table offset in the file, 0: none usable */
    uint32_t last_sequence;
} SoundBank;

/* The header checks every reader makes (size, magics, body); the program
 * table from field 68 (field 48 when 68 holds all ones unless
 * `field68_only`) and the sequence table where they lie in the file. */
int sound_bank_open(SoundBank *bank, const uint8_t *bytes, size_t length, int field68_only);
/* The file offset of sequence n's event data, 0 when it has none. */
uint64_t sound_bank_sequence_events(const SoundBank *bank, uint32_t sequence);
/* The file offset of program p's record with its tone count, 0 when the
 * program is absent or its tones do not fit. */
uint64_t sound_bank_program(const SoundBank *bank, uint32_t program, uint32_t *out_tones);
/* The tone record of the program that plays the key (flag 1 clear and its
 * sample inside the body), 0 when none; the program's volume and kind
 * go to the outs. */
uint64_t sound_bank_read_tone(const SoundBank *bank, uint32_t program, uint32_t key, int32_t *out_program_volume,
                              int32_t *out_kind);
/* A tone record's sample address in bytes from the body start, at
 * `unit` bytes per address step. */
uint64_t sound_tone_address(const uint8_t *tone, uint32_t unit);

/* A delta time of 1 to 4 bytes at *at (7 bits each, high bit: more);
 * advances *at; 0 when it is cut or has a fifth byte. */
int sound_read_delta(const uint8_t *bytes, size_t length, uint64_t *at, uint32_t *out);

/* The playback ratio of a note against its tone's root, for samples
 * played as 44.1 kHz material into 48 kHz. */
double sound_note_ratio(int32_t key, int32_t root, double fine_semitones);

/* ------------------------------------------------------------------ */
/* The sequence player's state (music_seq.cpp builds and times it,
 * music_seq_render.cpp renders and mixes it)                           */

enum {
    SEQ_SAMPLES = 256,
    SEQ_PROGRAMS = 128,
    SEQ_REGIONS = 128,
    SEQ_EVENTS = 100000,
    SEQ_CHANNELS = 16,
    SEQ_VOICES = 64,
};

enum { SEQ_ATTACK, SEQ_DECAY, SEQ_SUSTAIN, SEQ_RELEASE, SEQ_PHASES };

typedef struct SeqSample {
    uint64_t offset; /* in the body: the sample's identity */
    uint64_t count;
    uint64_t loop_start;
    int32_t loops;
    int16_t *pcm;
} SeqSample;

typedef struct SeqPhase {
    int32_t shift, step, exponential, target;
} SeqPhase;

typedef struct SeqRegion {
    int32_t sample; /* -1: none */
    int32_t low, high;
    float root, fine; /* fine in semitones */
    float volume;     /* 0..1 */
    float pan;        /* -1..1 */
    SeqPhase phases[SEQ_PHASES];
} SeqRegion;

typedef struct SeqEvent {
    uint64_t time; /* frame */
    uint8_t status, data1, data2;
} SeqEvent;

typedef struct SeqChannel {
    int32_t program, volume, expression, pan, bend, pedal;
    double bend_factor;
} SeqChannel;

typedef struct SeqVoice {
    const SeqRegion *region; /* null: free */
    double position, step;
    float velocity_gain, envelope_gain;
    int32_t channel, key;
    int32_t released, held;
    int32_t phase, level, wait;
} SeqVoice;

struct SequencePlayer {
    SeqSample samples[SEQ_SAMPLES];
    int32_t sample_count;
    double rate;
    SeqRegion regions[SEQ_PROGRAMS][SEQ_REGIONS];
    int32_t region_count[SEQ_PROGRAMS];
    uint8_t velocity[128];
    int16_t *pcm;
    uint64_t play_position, play_length, play_loop_start;
    SeqEvent *events;
    uint64_t event_count, next_event, loop_event;
    uint64_t render_position, loop_start, length;
    SeqChannel channels[SEQ_CHANNELS];
    SeqVoice voices[SEQ_VOICES];
};

void music_seq_reset_channels(SequencePlayer *player);

static inline int16_t sound_clamp16(int64_t v)
{
    return (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

/* Clamped, then truncated toward zero, as the renderers convert. */
static inline int16_t sound_float_to_pcm(double v)
{
    if (!(v > -32768.0))
        return v != v ? 0 : -32768;
    if (v > 32767.0)
        return 32767;
    return (int16_t)v;
}

#endif
