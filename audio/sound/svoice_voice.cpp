/*
 * svoice_voice.cpp: one voice of the console's sound processor: ADPCM
 * blocks played at a 12-bit fractional pitch through 4-point Gaussian
 * interpolation, the attack/decay/sustain/release envelope of the tone's
 * two envelope words, and left/right volumes. Integer arithmetic on 16-bit
 * samples throughout, as the processor does it.
 */
#include "audio/sound/sound_local.h"

#include <string.h>

enum {
    PITCH_ONE = 0x1000,
    ENVELOPE_PERIOD = 0x8000,
    /* from this level up a rising exponential envelope slows down */
    EXPONENTIAL_KNEE = 0x5FFF,
};

/* The processor's reading of byte 0: predictor bits 4..6 (at most 4),
 * and shifts past 12 as 9. */
static void voice_decode_block(ConsoleVoice *voice)
{
    const uint8_t *frame = voice->frames + (size_t)voice->block * SOUND_ADPCM_FRAME_BYTES;
    int predictor = (frame[0] >> 4) & 7;
    int shift = frame[0] & 15;
    sound_adpcm_frame(frame, predictor > 4 ? 4 : predictor, shift > 12 ? 9 : shift, voice->history, voice->samples,
                      1);
    if (frame[1] & SOUND_FRAME_LOOP_START)
        voice->loop_block = voice->block;
}

void svoice_voice_key_on(ConsoleVoice *voice)
{
    if (!voice->frames || voice->frame_count == 0)
        return;
    voice->block = 0;
    voice->loop_block = 0;
    voice->position = 0;
    voice->counter = 0;
    voice->history[0] = voice->history[1] = 0;
    voice_decode_block(voice);
    voice->recent[0] = voice->recent[1] = voice->recent[2] = 0;
    voice->recent[3] = voice->samples[0];
    voice->level = 0;
    voice->envelope_counter = 0;
    voice->phase = SVOICE_ATTACK;
}

void svoice_voice_key_off(ConsoleVoice *voice)
{
    if (voice->phase == SVOICE_OFF)
        return;
    voice->phase = SVOICE_RELEASE;
    voice->envelope_counter = 0;
}

/* The envelope's state, held apart from the voice while a render runs. */
typedef struct Envelope {
    int32_t phase, level, counter;
    uint16_t envelope1, envelope2;
} Envelope;

/* The envelope's rate in its current phase at its current level: what
 * the step counter loses each sample and what the level gains when the
 * counter runs out. A rate is 7-bit: shift = rate >> 2, step index =
 * rate & 3. The level changes only when the counter runs out, so the rate
 * holds until then or until the phase changes. */
typedef struct EnvelopeRate {
    int32_t decrement, step;
    int exponential_decrease; /* the step scales with the level when applied */
    /* no phase change is due before the counter runs out */
    int quiet;
} EnvelopeRate;

static int32_t sustain_level(uint16_t envelope1)
{
    int n = envelope1 & 15;
    return n == 15 ? SVOICE_LEVEL_MAX : (n + 1) << 11;
}

static EnvelopeRate envelope_rate(const Envelope *e)
{
    uint16_t e1 = e->envelope1, e2 = e->envelope2;
    int rate, decreasing, exponential;
    switch (e->phase) {
    case SVOICE_ATTACK:
        rate = (e1 >> 8) & 0x7F, decreasing = 0, exponential = e1 >> 15;
        break;
    case SVOICE_DECAY:
        rate = ((e1 >> 4) & 15) << 2, decreasing = 1, exponential = 1;
        break;
    case SVOICE_SUSTAIN:
        rate = (e2 >> 6) & 0x7F, decreasing = (e2 >> 14) & 1, exponential = e2 >> 15;
        break;
    case SVOICE_RELEASE:
        rate = (e2 & 31) << 2, decreasing = 1, exponential = (e2 >> 5) & 1;
        break;
    default:
        return EnvelopeRate{0, 0, 0, 0};
    }
    int shift = rate >> 2;
    EnvelopeRate r = {0, decreasing ? -8 + (rate & 3) : 7 - (rate & 3), exponential && decreasing, 1};
    if ((e->phase == SVOICE_DECAY && e->level <= sustain_level(e1)) ||
        (e->phase == SVOICE_ATTACK && e->level >= SVOICE_LEVEL_MAX) || (e->phase == SVOICE_RELEASE && e->level <= 0))
        r.quiet = 0;
    if (shift >= 11) {
        r.decrement = shift <= 26 ? ENVELOPE_PERIOD >> (shift - 11) : 0;
    } else {
        r.decrement = ENVELOPE_PERIOD;
        r.step *= 1 << (11 - shift);
    }
    if (exponential && !decreasing && e->level > EXPONENTIAL_KNEE) {
        if (rate < 40) {
            r.step >>= 2;
        } else if (rate < 44) {
            r.step >>= 1;
            r.decrement >>= 1;
        } else {
            r.decrement >>= 2;
        }
    }
    return r;
}

/* One sample's envelope step; 1 when the rate must be taken anew (the
 * level or the phase changed). */
static inline int envelope_advance(Envelope *e, const EnvelopeRate *rate)
{
    if (rate->quiet) {
        e->counter -= rate->decrement;
        if (e->counter > 0)
            return 0;
        e->counter += rate->decrement;
    }
    if (e->phase == SVOICE_OFF)
        return 0;
    if (e->phase == SVOICE_DECAY && e->level <= sustain_level(e->envelope1)) {
        e->phase = SVOICE_SUSTAIN;
        e->counter = 0;
        return 1;
    }
    int changed = 0;
    e->counter -= rate->decrement;
    if (e->counter <= 0) {
        e->counter += ENVELOPE_PERIOD;
        int32_t step = rate->exponential_decrease ? rate->step * e->level >> 15 : rate->step;
        int32_t level = e->level + step;
        e->level = level < 0 ? 0 : level > SVOICE_LEVEL_MAX ? SVOICE_LEVEL_MAX : level;
        changed = 1;
    }
    if (e->phase == SVOICE_ATTACK && e->level >= SVOICE_LEVEL_MAX) {
        e->phase = SVOICE_DECAY;
        e->counter = 0;
        changed = 1;
    } else if (e->phase == SVOICE_RELEASE && e->level <= 0) {
        e->phase = SVOICE_OFF;
        changed = 1;
    }
    return changed;
}

static Envelope envelope_of(const ConsoleVoice *voice)
{
    return Envelope{voice->phase, voice->level, voice->envelope_counter, voice->envelope1, voice->envelope2};
}

static void envelope_store(ConsoleVoice *voice, const Envelope *e)
{
    voice->phase = e->phase;
    voice->level = e->level;
    voice->envelope_counter = e->counter;
}

void svoice_envelope_step(ConsoleVoice *voice)
{
    Envelope e = envelope_of(voice);
    EnvelopeRate rate = envelope_rate(&e);
    envelope_advance(&e, &rate);
    envelope_store(voice, &e);
}

/* Moves to the next block at the end of one; 0 when the voice stopped. */
static int voice_next_block(ConsoleVoice *voice)
{
    uint8_t flags = voice->frames[(size_t)voice->block * SOUND_ADPCM_FRAME_BYTES + 1];
    if (flags & SOUND_FRAME_END) {
        if (!(flags & SOUND_FRAME_REPEAT))
            return 0;
        voice->block = voice->loop_block;
    } else {
        voice->block = voice->block + 1 < voice->frame_count ? voice->block + 1 : voice->loop_block;
    }
    voice_decode_block(voice);
    return 1;
}

/* The voice's hot state lives in locals while it renders: the mix could
 * otherwise alias any of its fields, and every store would be reloaded.
 * The interpolation history is a window on the current block with the
 * previous block's last samples before it, so that a step of the pitch
 * counter moves an index instead of shifting four samples. */
/* The table's four taps of each phase side by side, oldest sample's
 * first, so that one phase is one contiguous row. */
typedef struct GaussTaps {
    int32_t t[256][4];
    GaussTaps()
    {
        for (int i = 0; i < 256; i++) {
            t[i][0] = kSvoiceGauss[255 - i];
            t[i][1] = kSvoiceGauss[511 - i];
            t[i][2] = kSvoiceGauss[256 + i];
            t[i][3] = kSvoiceGauss[i];
        }
    }
} GaussTaps;

static const GaussTaps kTaps;

void svoice_voice_render(ConsoleVoice *voice, int32_t *mix, int32_t *send, int frames)
{
    constexpr int LEAD = 4;
    int32_t left_volume = (int16_t)(2 * voice->left), right_volume = (int16_t)(2 * voice->right);
    uint32_t pitch = voice->pitch < SVOICE_PITCH_MAX ? voice->pitch : (uint32_t)SVOICE_PITCH_MAX;
    int32_t *feed = voice->reverb ? send : nullptr;
    int32_t window[LEAD + SOUND_ADPCM_FRAME_SAMPLES];
    uint32_t counter = voice->counter;
    int32_t position = voice->position;
    for (int k = 0; k < SOUND_ADPCM_FRAME_SAMPLES; k++)
        window[LEAD + k] = voice->samples[k];
    for (int k = 0; k < 4; k++)
        window[1 + position + k] = voice->recent[k];
    Envelope e = envelope_of(voice);
    EnvelopeRate rate = envelope_rate(&e);
    for (int n = 0; n < frames && e.phase != SVOICE_OFF; n++) {
        const int32_t *r = window + 1 + position;
        const int32_t *t = kTaps.t[(counter >> 4) & 0xFF];
        int32_t out = (r[0] * t[0] >> 15) + (r[1] * t[1] >> 15) + (r[2] * t[2] >> 15) + (r[3] * t[3] >> 15);
        out = out < -32768 ? -32768 : out > 32767 ? 32767 : out;
        out = out * e.level >> 15;
        int32_t left = out * left_volume >> 15, right = out * right_volume >> 15;
        mix[n * 2] += left;
        mix[n * 2 + 1] += right;
        if (feed) {
            feed[n * 2] += left;
            feed[n * 2 + 1] += right;
        }
        if (envelope_advance(&e, &rate))
            rate = envelope_rate(&e);
        counter += pitch;
        position += (int32_t)(counter >> 12);
        counter &= PITCH_ONE - 1;
        while (position >= SOUND_ADPCM_FRAME_SAMPLES) {
            position -= SOUND_ADPCM_FRAME_SAMPLES;
            if (!voice_next_block(voice)) {
                e.phase = SVOICE_OFF;
                e.level = 0;
                break;
            }
            for (int k = 1; k < LEAD; k++)
                window[k] = window[SOUND_ADPCM_FRAME_SAMPLES + k];
            for (int k = 0; k < SOUND_ADPCM_FRAME_SAMPLES; k++)
                window[LEAD + k] = voice->samples[k];
        }
    }
    if (position >= SOUND_ADPCM_FRAME_SAMPLES)
        position = SOUND_ADPCM_FRAME_SAMPLES - 1;
    for (int k = 0; k < 4; k++)
        voice->recent[k] = window[1 + position + k];
    voice->counter = counter;
    voice->position = position;
    envelope_store(voice, &e);
}

/* ------------------------------------------------------------------ */
/* Note values to voice registers                                       */

void svoice_params_init(VoiceParams *params, const SoundTone *tone, int32_t left_scale, int32_t right_scale,
                        int32_t pitch_scale, int32_t pan_offset, int no_reverb)
{
    memset(params, 0, sizeof *params);
    params->mode = 5;
    params->master = 0x3FFF;
    params->mode2_level = 127;
    params->tone_volume = tone->volume;
    params->level1 = params->level2 = params->level3 = 127;
    params->left_scale = left_scale;
    params->right_scale = right_scale;
    params->pan_offset = pan_offset;
    params->pan_centre = 64;
    params->tone_pan = tone->pan;
    params->pitch_scale = pitch_scale;
    params->root16 = tone->root * 16;
    params->key16 = 60 * 16;
    params->fine = tone->fine;
    params->bend_range = tone->bend_range;
    params->bend = 64;
    params->envelope1 = tone->envelope1;
    params->envelope2 = tone->envelope2;
    params->reverb = tone->flags != 0 && !no_reverb;
}

uint16_t svoice_params_pitch(VoiceParams *params, const uint8_t *pitch_table)
{
    int32_t bend = (params->bend - 64) * params->bend_range;
    int32_t p = params->key16 - params->root16 + params->fine + (params->mode == 1 ? bend / 4 : bend >> 2);
    int32_t q = p / 192, r = p - 192 * q;
    int32_t shift = 12 - q;
    if (r < 0) {
        r += 192;
        shift += 1;
    }
    uint32_t value = plat_read_u32le(pitch_table + 4 * r);
    uint32_t pitch;
    /* A bend this far takes the shift out of range: the pitch is then as
     * high (capped) or as low as it goes. */
    if (shift < 0)
        pitch = value ? SVOICE_PITCH_MAX : 0;
    else if (shift > 31)
        pitch = 0;
    else
        pitch = value >> shift;
    params->pitch = (uint16_t)(pitch < SVOICE_PITCH_MAX ? pitch : (uint32_t)SVOICE_PITCH_MAX);
    return params->pitch;
}

uint32_t svoice_params_pitch_register(const VoiceParams *params)
{
    return (uint32_t)((int64_t)params->pitch * params->pitch_scale >> 12);
}

static int16_t volume_shift(int64_t v)
{
    v >>= 14;
    return (int16_t)(v < -0x4000 ? -0x4000 : v > 0x3FFF ? 0x3FFF : v);
}

void svoice_params_volume(const VoiceParams *params, int32_t group_volume, int stereo, const uint8_t *pan_table,
                          int16_t *out_left, int16_t *out_right)
{
    int64_t b = (((int64_t)params->tone_volume * params->master) >> 14) * group_volume >> 14;
    b = b * params->level1 / 127;
    b = b * params->level2 / 127;
    b = b * params->level3 / 127;
    if (params->mode == 2)
        b = b * params->mode2_level / 127;
    int32_t index = params->pan_offset + params->tone_pan + params->pan_centre - 128;
    index = index < 0 ? 0 : index > 127 ? 127 : index;
    int16_t left = volume_shift(b * pan_table[index * 2] / 127 * params->left_scale);
    int16_t right = volume_shift(b * pan_table[index * 2 + 1] / 127 * params->right_scale);
    if (!stereo) {
        int32_t mono = ((left < 0 ? -left : left) + (right < 0 ? -right : right)) / 2;
        left = right = (int16_t)mono;
    }
    *out_left = left;
    *out_right = right;
}
