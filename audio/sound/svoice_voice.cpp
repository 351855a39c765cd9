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

/* One step of the envelope at a 7-bit rate (shift = rate >> 2, step index
 * = rate & 3). */
static void envelope_rate_step(ConsoleVoice *voice, int rate, int decreasing, int exponential)
{
    int shift = rate >> 2;
    int32_t step = decreasing ? -8 + (rate & 3) : 7 - (rate & 3);
    int32_t decrement;
    if (shift >= 11) {
        decrement = shift <= 26 ? ENVELOPE_PERIOD >> (shift - 11) : 0;
    } else {
        decrement = ENVELOPE_PERIOD;
        step *= 1 << (11 - shift);
    }
    if (exponential && decreasing) {
        step = step * voice->level >> 15;
    } else if (exponential && voice->level > EXPONENTIAL_KNEE) {
        if (rate < 40) {
            step >>= 2;
        } else if (rate < 44) {
            step >>= 1;
            decrement >>= 1;
        } else {
            decrement >>= 2;
        }
    }
    voice->envelope_counter -= decrement;
    if (voice->envelope_counter > 0)
        return;
    voice->envelope_counter += ENVELOPE_PERIOD;
    int32_t level = voice->level + step;
    voice->level = level < 0 ? 0 : level > SVOICE_LEVEL_MAX ? SVOICE_LEVEL_MAX : level;
}

static int32_t sustain_level(uint16_t envelope1)
{
    int n = envelope1 & 15;
    return n == 15 ? SVOICE_LEVEL_MAX : (n + 1) << 11;
}

void svoice_envelope_step(ConsoleVoice *voice)
{
    uint16_t e1 = voice->envelope1, e2 = voice->envelope2;
    switch (voice->phase) {
    case SVOICE_ATTACK:
        envelope_rate_step(voice, (e1 >> 8) & 0x7F, 0, e1 >> 15);
        if (voice->level >= SVOICE_LEVEL_MAX) {
            voice->phase = SVOICE_DECAY;
            voice->envelope_counter = 0;
        }
        break;
    case SVOICE_DECAY:
        if (voice->level <= sustain_level(e1)) {
            voice->phase = SVOICE_SUSTAIN;
            voice->envelope_counter = 0;
            break;
        }
        envelope_rate_step(voice, ((e1 >> 4) & 15) << 2, 1, 1);
        break;
    case SVOICE_SUSTAIN:
        envelope_rate_step(voice, (e2 >> 6) & 0x7F, (e2 >> 14) & 1, e2 >> 15);
        break;
    case SVOICE_RELEASE:
        envelope_rate_step(voice, (e2 & 31) << 2, 1, (e2 >> 5) & 1);
        if (voice->level <= 0)
            voice->phase = SVOICE_OFF;
        break;
    default:
        break;
    }
}

/* Moves to the next block at the end of one; 0 when the voice stopped. */
static int voice_next_block(ConsoleVoice *voice)
{
    uint8_t flags = voice->frames[(size_t)voice->block * SOUND_ADPCM_FRAME_BYTES + 1];
    if (flags & SOUND_FRAME_END) {
        if (!(flags & SOUND_FRAME_REPEAT)) {
            voice->phase = SVOICE_OFF;
            voice->level = 0;
            return 0;
        }
        voice->block = voice->loop_block;
    } else {
        voice->block = voice->block + 1 < voice->frame_count ? voice->block + 1 : voice->loop_block;
    }
    voice_decode_block(voice);
    return 1;
}

void svoice_voice_render(ConsoleVoice *voice, int32_t *mix, int32_t *send, int frames)
{
    const int16_t *g = kSvoiceGauss;
    int32_t left_volume = (int16_t)(2 * voice->left), right_volume = (int16_t)(2 * voice->right);
    uint32_t pitch = voice->pitch < SVOICE_PITCH_MAX ? voice->pitch : (uint32_t)SVOICE_PITCH_MAX;
    int32_t *r = voice->recent;
    for (int n = 0; n < frames && voice->phase != SVOICE_OFF; n++) {
        int i = (voice->counter >> 4) & 0xFF;
        int32_t out = (r[0] * g[255 - i] >> 15) + (r[1] * g[511 - i] >> 15) + (r[2] * g[256 + i] >> 15) +
                      (r[3] * g[i] >> 15);
        out = sound_clamp16(out);
        out = out * voice->level >> 15;
        int32_t left = out * left_volume >> 15, right = out * right_volume >> 15;
        mix[n * 2] += left;
        mix[n * 2 + 1] += right;
        if (send && voice->reverb) {
            send[n * 2] += left;
            send[n * 2 + 1] += right;
        }
        svoice_envelope_step(voice);
        voice->counter += pitch;
        while (voice->counter >= PITCH_ONE) {
            voice->counter -= PITCH_ONE;
            if (++voice->position == SOUND_ADPCM_FRAME_SAMPLES) {
                voice->position = 0;
                if (!voice_next_block(voice))
                    break;
            }
            r[0] = r[1];
            r[1] = r[2];
            r[2] = r[3];
            r[3] = voice->samples[voice->position];
        }
    }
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
