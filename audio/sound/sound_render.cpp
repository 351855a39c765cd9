/*
 * sound_render.cpp: the two software renderers of bank sequences. The
 * fast one plays short sequences of key-map programs note by note with a
 * small comb reverb; whatever it cannot do (note-offs, slides, other
 * program kinds, long sequences) goes to the plain one, which follows
 * note-offs, loops and pitch slides without reverb.
 */
#include "audio/sound/sound_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Renders a bank sequence to 16-bit stereo by mixing its notes as floats and converting the sum at
// the end. sound_render_sequence tries the fast walk first; when that meets anything it does not
// handle, its partial mix is dropped and the plain renderer starts again from the bank's bytes.
// The fast walk mixes notes while reading events, but the plain one parses the whole list first,
// since a note has to look ahead for its note-off and slides. On success the caller owns the PCM
// buffer; on failure the outputs are null and 0.
enum {
    FAST_MAX_TICKS = 3840,
    FAST_MAX_NOTES = 63,
    /* frames the reverb's tail may add */
    REVERB_TAIL = 48000,
    REVERB_COMBS = 4,
    REVERB_LINE = 2300,
    SLIDE_STEP_FRAMES = 800,
    EFFECT_ADDRESS_UNIT = 8,
};

static const float kNoteGain = 0.65f;

// Delay lengths in frames, left then right. None may exceed REVERB_LINE, the room each line gets.
static const uint32_t kCombLength[2][REVERB_COMBS] = {{1423, 1781, 1973, 2099}, {1459, 1811, 2011, 2143}};

// Adds the reverb to dry in place and returns the new length. Both buffers must hold the returned
// number of frames and be zero past `frames`, because the tail is read from send and added to dry
// there. Without memory for the lines the mix stays dry at its old length.
uint64_t sound_reverb_apply(float *dry, const float *send, uint64_t frames, uint64_t capacity)
{
    uint64_t out = frames + REVERB_TAIL < capacity ? frames + REVERB_TAIL : capacity;
    float *lines = (float *)calloc(2 * REVERB_COMBS * REVERB_LINE, sizeof *lines);
    if (!lines)
        return frames;
    uint32_t pos[2][REVERB_COMBS] = {};
    float state[2][REVERB_COMBS] = {};
    for (uint64_t f = 0; f < out; f++) {
        for (int c = 0; c < 2; c++) {
            // Each side takes 80% of its own send and 20% of the other, quartered over the four
            // combs. A send of 1.0 on the left alone gives 0.2 left and 0.05 right.
            float u = 0.25f * (0.8f * send[f * 2 + c] + 0.2f * send[f * 2 + (1 - c)]);
            float sum = 0;
            for (int k = 0; k < REVERB_COMBS; k++) {
                float *line = lines + (c * REVERB_COMBS + k) * REVERB_LINE;
                // The slot is read before it is overwritten, so y is what went in one comb length
                // ago, 1423 frames for the first left comb. The smoothing dulls each repeat, and
                // the factor 0.73 makes the loop die away.
                float y = line[pos[c][k]];
                state[c][k] = 0.65f * y + 0.35f * state[c][k];
                line[pos[c][k]] = 0.73f * state[c][k] + u;
                if (++pos[c][k] == kCombLength[c][k])
                    pos[c][k] = 0;
                sum += y;
            }
            dry[f * 2 + c] += 0.6f * sum;
        }
    }
    free(lines);
    return out;
}

static int16_t *floats_to_pcm(const float *mix, uint64_t frames)
{
    int16_t *pcm = (int16_t *)malloc((size_t)frames * 4);
    if (pcm)
        for (uint64_t i = 0; i < frames * 2; i++)
            pcm[i] = sound_float_to_pcm(mix[i]);
    return pcm;
}

/* The share of a voice that goes left and right at pan k (0..1). */
static void pan_shares(double k, double *left, double *right)
{
    *left = 2 * (1 - k) < 1 ? 2 * (1 - k) : 1;
    *right = 2 * k < 1 ? 2 * k : 1;
}

/* One note of the fast renderer, mixed at frame `start`; its end frame,
 * 0 when it cannot be played here. */
static uint64_t fast_note(const SoundBank *bank, const uint8_t *event, uint64_t start, float *dry, float *send,
                          int *uses_reverb)
{
    // Bytes 1 to 3 of a four-byte event. Velocity 0 is a note-off, which this renderer leaves to
    // the plain one by returning 0.
    uint32_t key = event[1], velocity = event[2], program = event[3];
    int32_t program_volume = 0, kind = 0;
    if (velocity < 1 || velocity > 127 || key > 127 || program > bank->last_program)
        return 0;
    uint64_t at = sound_bank_read_tone(bank, program, key, &program_volume, &kind);
    if (!at || kind != 0xFF)
        return 0;
    const uint8_t *tone = bank->bytes + at;
    uint64_t address = sound_tone_address(tone, EFFECT_ADDRESS_UNIT);
    int16_t *s = nullptr;
    uint64_t count = 0;
    // From here s belongs to this function and must be freed on every way out.
    if (!sound_adpcm_decode(bank->bytes + bank->body_offset + address, (size_t)(bank->body_size - address), &s,
                            &count))
        return 0;
    // Source samples to advance per output frame; 2.0 plays the sample in half its length.
    double ratio = sound_note_ratio((int32_t)key, tone[2], (int8_t)tone[3] / 16.0);
    double gain = program_volume / 127.0 * (velocity / 127.0) * (tone[12] / 127.0) * kNoteGain;
    double k = tone[13] / 127.0 < 1 ? tone[13] / 127.0 : 1, to_left, to_right;
    pan_shares(k, &to_left, &to_right);
    // Output frames the sample fills, rounded up: 1000 samples at ratio 1.5 give 667. The caller
    // keeps start below the limit, so the subtraction cannot wrap; a note that would run past the
    // limit is refused, not cut.
    uint64_t n = (uint64_t)ceil((double)count / ratio);
    if (n > SOUND_FAST_MAX_FRAMES - start) {
        free(s);
        return 0;
    }
    int reverb = (tone[4] & SOUND_TONE_REVERB) != 0;
    for (uint64_t j = 0; j < n; j++) {
        double x = (double)j * ratio;
        uint64_t i = (uint64_t)x;
        if (i >= count)
            break;
        // Linear interpolation between neighbours: x = 2.25 takes 0.75 of sample 2 and 0.25 of
        // sample 3. The last sample is paired with itself to stay inside the buffer.
        uint64_t partner = i + 1 < count ? i + 1 : i;
        double v = (s[i] + (s[partner] - s[i]) * (x - (double)i)) * gain;
        float l = (float)(to_left * v), r = (float)(to_right * v);
        uint64_t f = (start + j) * 2;
        dry[f] += l;
        dry[f + 1] += r;
        if (reverb) {
            send[f] += l;
            send[f + 1] += r;
        }
    }
    free(s);
    if (reverb)
        *uses_reverb = 1;
    return start + n;
}

/* The fast walk over the events at `at`; 0 when the plain renderer must
 * take the sequence. */
static int fast_render(const SoundBank *bank, uint64_t at, int16_t **out_pcm, uint64_t *out_frames)
{
    const uint8_t *bytes = bank->bytes;
    size_t length = bank->length;
    // Both buffers have the full length and start at zero, so notes can overlap at any position
    // and the reverb finds silence after them. If either is missing the loop is skipped and 0
    // returned.
    float *dry = (float *)calloc((size_t)SOUND_FAST_MAX_FRAMES * 2, sizeof *dry);
    float *send = (float *)calloc((size_t)SOUND_FAST_MAX_FRAMES * 2, sizeof *send);
    int ok = 0, uses_reverb = 0, notes = 0;
    uint64_t position = 0, end = 0, ticks = 0;
    while (dry && send) {
        if (at >= length)
            break;
        // Only the end-of-track pair FF 2F finishes the render, and only after at least one note.
        // Reverb waits until here because it needs the complete send.
        if (bytes[at] == 0xFF) {
            if (!plat_range_ok(length, at, 2) || bytes[at + 1] != 0x2F || end == 0)
                break;
            if (uses_reverb)
                end = sound_reverb_apply(dry, send, end, SOUND_FAST_MAX_FRAMES);
            int16_t *pcm = floats_to_pcm(dry, end);
            if (pcm) {
                *out_pcm = pcm;
                *out_frames = end;
                ok = 1;
            }
            break;
        }
        if (bytes[at] != 0xA0 || !plat_range_ok(length, at, 4) || ++notes > FAST_MAX_NOTES)
            break;
        uint64_t note_end = fast_note(bank, bytes + at, position, dry, send, &uses_reverb);
        if (!note_end)
            break;
        // An early long note may outlast later ones, so the furthest end counts, not the last.
        end = note_end > end ? note_end : end;
        at += 4;
        uint32_t delta;
        if (!sound_read_delta(bytes, length, &at, &delta))
            break;
        ticks += delta;
        if (ticks > FAST_MAX_TICKS)
            break;
        // Taken from the running tick total, so rounding in one delta does not add up over the
        // sequence. The check below keeps the start in range for fast_note.
        position = sound_ticks_to_frames(ticks);
        if (position >= SOUND_FAST_MAX_FRAMES)
            break;
    }
    free(dry);
    free(send);
    return ok;
}

int sound_render_sequence(const uint8_t *bytes, size_t length, uint32_t sequence, int16_t **out_pcm,
                          uint64_t *out_frames)
{
    *out_pcm = nullptr;
    *out_frames = 0;
    SoundBank bank;
    if (!sound_bank_open(&bank, bytes, length, 1) || !bank.programs || !bank.sequences)
        return 0;
    uint64_t at = sound_bank_sequence_events(&bank, sequence);
    if (!at)
        return 0;
    if (fast_render(&bank, at, out_pcm, out_frames))
        return 1;
    return sound_render_sequence_plain(bytes, length, sequence, out_pcm, out_frames);
}

/* ------------------------------------------------------------------ */
/* The plain renderer                                                   */

/* The frame a note's sound stops: its note-off's start, else the end of
 * the output; `has_off` says whether there was one. */
static uint64_t plain_note_end(const SoundSeqEvent *events, uint32_t count, uint32_t note, int *has_off)
{
    // The first matching note-off ends the note, so two overlapping notes of the same key and
    // program both stop there.
    const SoundSeqEvent *e = &events[note];
    for (uint32_t j = note + 1; j < count; j++)
        if (!events[j].slide && events[j].velocity == 0 && events[j].key == e->key &&
            events[j].program == e->program) {
            *has_off = 1;
            return events[j].start;
        }
    *has_off = 0;
    return SOUND_SEQ_MAX_FRAMES;
}

/* One note into the mix; 0 when its tone cannot be played. The largest
 * frame count written goes to *frames_written. */
static int plain_note(const uint8_t *bytes, size_t length, const SoundSeqEvent *events, uint32_t count,
                      uint32_t note, float *mix, uint64_t *frames_written)
{
    const SoundSeqEvent *e = &events[note];
    SoundTone tone;
    if (!sound_tone_load(&tone, bytes, length, e->program, e->key))
        return 0;
    int has_off = 0;
    uint64_t end = plain_note_end(events, count, note, &has_off);
    const SoundSample *sample = &tone.sample;
    // A looping sample without a note-off would sound until the buffer is full. The refusal makes
    // the whole sequence fail.
    if (sample->loops && !has_off) {
        sound_tone_free(&tone);
        return 0;
    }
    double ratio = sound_note_ratio(e->key, tone.root, tone.fine / 16.0);
    // 16129 is 127 * 127, so a tone volume of 16129 counts as full.
    double gain = e->velocity / 127.0 * (tone.volume / 16129.0) * kNoteGain;
    double m = tone.pan / 127.0 < 1 ? tone.pan / 127.0 : 1, to_left, to_right;
    pan_shares(m, &to_left, &to_right);
    const int16_t *s = sample->pcm;
    double len = (double)sample->count, loop = (double)sample->loop_start, t = 0;
    SoundPitchSlide slide;
    int32_t offset = 0;
    sound_pitch_slide_rest(&slide, 0);
    double bend = 1.0;
    // Slides listed before this note do not touch it. The walk stops at the first event later than
    // k, so the events must be in order of start.
    uint32_t cursor = note + 1;
    for (uint64_t k = e->start; k < end && k < SOUND_SEQ_MAX_FRAMES; k++) {
        for (; cursor < count && events[cursor].start <= k; cursor++) {
            const SoundSeqEvent *later = &events[cursor];
            if (later->slide && later->key == e->key && later->program == e->program)
                sound_pitch_slide_start(&slide, later->slide_ms, offset + later->slide_change, offset, 60.0);
        }
        // Slides step where the output frame is a multiple of 800, not 800 frames after the note
        // began, so notes step together. 192 units make an octave: an offset of 96 gives a factor
        // of about 1.414.
        if (k % SLIDE_STEP_FRAMES == 0 && sound_pitch_slide_step(&slide, &offset))
            bend = pow(2.0, offset / 192.0);
        if (t >= len) {
            if (!sample->loops || len - loop <= 0)
                break;
            // Keeps the overshoot so the loop stays in tune: with length 1000 and loop start 400,
            // t = 1003.5 becomes 403.5. The check above keeps fmod from dividing by zero.
            t = loop + fmod(t - loop, len - loop);
        }
        uint64_t i = (uint64_t)t;
        // At the end of a looping sample the neighbour is the loop's first sample, which joins the
        // two ends smoothly.
        uint64_t partner = i + 1 < sample->count ? i + 1 : sample->loops ? sample->loop_start : i;
        double v = (s[i] + (s[partner] - s[i]) * (t - (double)i)) * gain;
        mix[k * 2] += (float)(to_left * v);
        mix[k * 2 + 1] += (float)(to_right * v);
        if (k + 1 > *frames_written)
            *frames_written = k + 1;
        // The position is summed up step by step because bend can change during the note.
        t += bend * ratio;
    }
    sound_tone_free(&tone);
    return 1;
}

int sound_render_sequence_plain(const uint8_t *bytes, size_t length, uint32_t sequence, int16_t **out_pcm,
                                uint64_t *out_frames)
{
    *out_pcm = nullptr;
    *out_frames = 0;
    SoundSeqEvent events[SOUND_SEQ_MAX_EVENTS];
    uint64_t end = 0;
    uint32_t count = sound_seq_parse(bytes, length, sequence, events, &end);
    if (!count)
        return 0;
    float *mix = (float *)calloc((size_t)SOUND_SEQ_MAX_FRAMES * 2, sizeof *mix);
    if (!mix)
        return 0;
    int notes = 0, ok = 1;
    uint64_t frames = 0;
    for (uint32_t i = 0; i < count && ok; i++) {
        // Note-offs and slides make no sound themselves; plain_note looks them up from the note
        // they act on.
        if (events[i].slide || events[i].velocity == 0)
            continue;
        notes = 1;
        // One unplayable note ends the loop and fails the sequence, so no incomplete mix is handed
        // out.
        ok = plain_note(bytes, length, events, count, i, mix, &frames);
    }
    if (ok && notes && frames) {
        int16_t *pcm = floats_to_pcm(mix, frames);
        if (pcm) {
            *out_pcm = pcm;
            *out_frames = frames;
        }
    }
    free(mix);
    return *out_pcm != nullptr;
}
