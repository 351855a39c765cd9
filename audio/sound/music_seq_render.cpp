/*
 * music_seq_render.cpp: the sequence player's 64-voice synthesiser, which
 * renders a whole sequence ahead into 48 kHz stereo PCM block by block,
 * and the mixers that copy rendered frames into the music source.
 *
 * Events fall on whole frames, so a block is rendered in runs between
 * event times: within a run every voice is rendered alone over all its
 * frames, and the voices are still added into each frame in voice order,
 * as a frame-by-frame render would add them.
 */
#include "audio/sound/sound_local.h"

#include <math.h>
#include <string.h>

// The knee, 24,576, is three quarters of full level; above it an exponential rise slows down.
static const int32_t LEVEL_MAX = 0x7FFF, EXPONENTIAL_KNEE = 0x6000;

/* 44,100 / 48,000: samples are played as 44.1 kHz material */
static const double kSampleRateRatio = 0.91875;
// Leaves room for voices to add up: five at full scale on one side reach full output.
static const float kVoiceGain = 0.2f;

/* ------------------------------------------------------------------ */
/* Events                                                               */

static void note_on(SequencePlayer *p, int32_t channel, int32_t key, int32_t velocity)
{
    int32_t program = p->channels[channel].program;
    // Each region that covers the key gets a voice of its own, so overlapping regions sound
    // together.
    for (int32_t r = 0; r < p->region_count[program]; r++) {
        const SeqRegion *region = &p->regions[program][r];
        if (key < region->low || key > region->high)
            continue;
        SeqVoice *voice = nullptr;
        for (SeqVoice &v : p->voices)
            if (!v.region) {
                voice = &v;
                break;
            }
        // With all voices busy the rest of the note is dropped; no sounding voice is stolen.
        if (!voice)
            return;
        memset(voice, 0, sizeof *voice);
        voice->region = region;
        voice->channel = channel;
        voice->key = key;
        // Source samples per output frame. Key 72 on a region rooted at 60, with no fine tuning
        // and rate 1, gives 2 * 0.91875 = 1.8375.
        voice->step = pow(2.0, ((double)key - region->root + region->fine) / 12.0) * (p->rate * kSampleRateRatio);
        voice->velocity_gain = (float)p->velocity[velocity] * region->volume / 127.0f;
        // The memset has put level, wait and position at zero, so the attack rises from silence.
        voice->phase = SEQ_ATTACK;
    }
}

static void note_off(SequencePlayer *p, int32_t channel, int32_t key)
{
    int pedal = p->channels[channel].pedal;
    for (SeqVoice &v : p->voices)
        if (v.region && v.channel == channel && v.key == key) {
            // With the pedal down the voice is only marked, and control_change releases it when
            // the pedal comes up.
            if (pedal)
                v.held = 1;
            else
                v.released = 1;
        }
}

static void control_change(SequencePlayer *p, int32_t channel, int32_t controller, int32_t value)
{
    SeqChannel *c = &p->channels[channel];
    switch (controller) {
    case 7:
        c->volume = value;
        break;
    case 10:
        c->pan = value;
        break;
    case 11:
        c->expression = value;
        break;
    case 64:
        // Values from 64 up mean the pedal is down. Lifting it releases the held voices of this
        // channel; keys still pressed are not marked held and go on sounding.
        c->pedal = value >= 64;
        if (!c->pedal)
            for (SeqVoice &v : p->voices)
                if (v.region && v.channel == channel && v.held) {
                    v.held = 0;
                    v.released = 1;
                }
        break;
    default:
        break;
    }
}

static void dispatch_event(SequencePlayer *p, const SeqEvent *e)
{
    int32_t channel = e->status & 15;
    switch (e->status & 0xF0) {
    case 0x90:
        // As in MIDI, a note-on with velocity 0 is a note-off.
        if (e->data2 > 0) {
            note_on(p, channel, e->data1, e->data2);
            break;
        }
        note_off(p, channel, e->data1);
        break;
    case 0x80:
        note_off(p, channel, e->data1);
        break;
    case 0xB0:
        control_change(p, channel, e->data1, e->data2);
        break;
    case 0xC0:
        // Affects later notes only, because a sounding voice keeps its pointer to the region it
        // started with.
        p->channels[channel].program = e->data1;
        break;
    case 0xE0:
        // A bend of 96 is half the upward range, one semitone, a factor of about 1.0595.
        // voice_render reads the factor for each run, so notes already sounding bend as well.
        p->channels[channel].bend = e->data1;
        /* two semitones each way */
        p->channels[channel].bend_factor = pow(2.0, ((e->data1 - 64) / 64.0) * 2.0 / 12.0);
        break;
    default:
        break;
    }
}

/* ------------------------------------------------------------------ */
/* Voices                                                               */

/* One envelope step; 0 when the voice has ended. */
static int envelope_step(SeqVoice *v)
{
    // Release takes over from any other phase, and clearing the wait makes it act on this very
    // frame instead of after a long pause.
    if (v->released && v->phase != SEQ_RELEASE) {
        v->phase = SEQ_RELEASE;
        v->wait = 0;
        v->held = 0;
    }
    if (v->wait > 0) {
        v->wait--;
        return 1;
    }
    const SeqPhase *phase = &v->region->phases[v->phase];
    int64_t wait = 1, delta = phase->step;
    // Shift 11 applies the step on every frame. Shift 13 applies it once in 4 frames, while shift
    // 9 multiplies it by 4, so a step of 7 adds 28 a frame.
    if (phase->shift > 11)
        wait = (int64_t)1 << (phase->shift - 11);
    else if (phase->shift < 11)
        delta = phase->step * ((int64_t)1 << (11 - phase->shift));
    // An exponential fall is in proportion to the level: at 16,384 a delta of -8 becomes -4. The
    // shift rounds downwards, so any level above zero loses at least 1 and the fall does reach 0.
    if (phase->exponential) {
        if (delta > 0 && v->level > EXPONENTIAL_KNEE)
            wait *= 4;
        else if (delta < 0)
            delta = (int64_t)v->level * delta >> 15;
    }
    int64_t level = v->level + delta;
    // The current frame is the first of the wait, hence one less.
    v->wait = (int32_t)(wait - 1);
    v->level = (int32_t)(level < 0 ? 0 : level > LEVEL_MAX ? LEVEL_MAX : level);
    v->envelope_gain = (float)v->level / 32767.0f;
    // Attack is left out of this test because it starts from zero, where the voice would otherwise
    // end at once.
    if ((v->phase == SEQ_SUSTAIN || v->phase == SEQ_RELEASE) && v->level == 0)
        return 0;
    if (v->phase == SEQ_ATTACK && v->level >= LEVEL_MAX) {
        v->phase = SEQ_DECAY;
        v->wait = 0;
    } else if (v->phase == SEQ_DECAY && v->level <= v->region->phases[SEQ_DECAY].target) {
        v->phase = SEQ_SUSTAIN;
        v->wait = 0;
    }
    return 1;
}

/* The voice over `frames` frames of a run, added into left and right. */
static void voice_render(SequencePlayer *p, SeqVoice *v, float *left, float *right, int frames)
{
    const SeqSample *sample = &p->samples[v->region->sample];
    const SeqChannel *c = &p->channels[v->channel];
    const int16_t *s = sample->pcm;
    double count = (double)sample->count, loop = (double)sample->loop_start;
    // Controllers change only between runs, so the channel's gains and pan are worked out once for
    // the whole run.
    float channel_gain = (float)(c->volume / 127.0 * (c->expression / 127.0)) * kVoiceGain;
    float pan = (float)(c->pan - 64) / 64.0f + v->region->pan;
    pan = pan < -1 ? -1 : pan > 1 ? 1 : pan;
    // The side panned towards keeps full gain and the other fades: a pan of 0.5 gives left 0.5 and
    // right 1, the centre gives 1 on both.
    float to_left = 1 - pan < 1 ? 1 - pan : 1, to_right = 1 + pan < 1 ? 1 + pan : 1;
    double step = c->bend_factor * v->step;
    double position = v->position;
    for (int f = 0; f < frames; f++) {
        // Tested before the sample is read, so the index below stays inside the decoded data even
        // when one step passes the end.
        if (position >= count) {
            if (!sample->loops) {
                v->region = nullptr;
                return;
            }
            // Keeps the overshoot, so the loop stays in tune: with loop 100 and count 500,
            // position 503.5 becomes 103.5.
            position = loop + fmod(position - loop, count - loop);
        }
        if (!envelope_step(v)) {
            v->region = nullptr;
            return;
        }
        uint64_t i = (uint64_t)position;
        // At the last sample the neighbour is the loop start, or the same sample again when there
        // is no loop, so nothing past the end is read.
        uint64_t next = i + 1 < sample->count ? i + 1 : sample->loops ? sample->loop_start : i;
        // Linear interpolation: between samples 100 and 200, a fraction of 0.25 gives 125.
        float value = (float)s[i] + (float)(s[next] - s[i]) * (float)(position - (double)i);
        float g = v->envelope_gain * v->velocity_gain * channel_gain;
        left[f] += to_left * value * g;
        right[f] += to_right * value * g;
        position += step;
    }
    v->position = position;
}

/* The frames [from, to) with the events before them already dispatched. */
static void render_run(SequencePlayer *p, uint64_t from, uint64_t to)
{
    // Both buffers hold one block, so to - from must not exceed MUSIC_SEQ_BLOCK_FRAMES;
    // music_seq_render ends its runs within a block.
    float left[MUSIC_SEQ_BLOCK_FRAMES], right[MUSIC_SEQ_BLOCK_FRAMES];
    int frames = (int)(to - from);
    memset(left, 0, sizeof(float) * (size_t)frames);
    memset(right, 0, sizeof(float) * (size_t)frames);
    for (SeqVoice &v : p->voices)
        if (v.region)
            voice_render(p, &v, left, right, frames);
    int16_t *out = p->pcm + from * 2;
    for (int f = 0; f < frames; f++) {
        out[f * 2] = sound_float_to_pcm(left[f]);
        out[f * 2 + 1] = sound_float_to_pcm(right[f]);
    }
}

// Renders one block and returns 1 while more remains. A 0 means either that this block was the
// last or that there was nothing to render.
int music_seq_render(SequencePlayer *player, MusicSeqProgress progress, void *user)
{
    if (!player || !player->pcm || player->render_position >= player->length)
        return 0;
    uint64_t position = player->render_position;
    uint64_t end = position + MUSIC_SEQ_BLOCK_FRAMES < player->length ? position + MUSIC_SEQ_BLOCK_FRAMES
                                                                      : player->length;
    while (position < end) {
        // Events due at the same frame are dispatched together, in stream order. The next one then
        // lies strictly after position, so the run below has at least one frame and the loop
        // advances.
        while (player->next_event < player->event_count && player->events[player->next_event].time <= position)
            dispatch_event(player, &player->events[player->next_event++]);
        uint64_t run_end = end;
        if (player->next_event < player->event_count && player->events[player->next_event].time < run_end)
            run_end = player->events[player->next_event].time;
        render_run(player, position, run_end);
        position = run_end;
    }
    // Stored before the callback, so music_seq_rendered already gives the new count if the
    // callback asks for it.
    player->render_position = position;
    if (progress)
        progress(user, (int32_t)position);
    return position < player->length;
}

int music_seq_render_tempo(SequencePlayer *player, double rate, MusicSeqProgress progress, void *user)
{
    if (!music_seq_set_tempo(player, rate))
        return 0;
    while (music_seq_render(player, progress, user)) {
    }
    return 1;
}

/* ------------------------------------------------------------------ */
/* Mixing rendered frames                                               */

static void silence(int16_t *out, int32_t frames)
{
    if (out && frames > 0)
        memset(out, 0, (size_t)frames * 4);
}

/* Frames from the play position up to the play length and the limit,
 * at most `frames`; the count copied. */
static int32_t copy_rendered(int16_t *out, int32_t frames, SequencePlayer *p, uint64_t limit)
{
    uint64_t at = p->play_position;
    // Frames from limit on may not be rendered yet, and reading them would play whatever the
    // buffer happened to hold.
    if (at >= limit || at >= p->play_length)
        return 0;
    uint64_t take = (uint64_t)frames;
    take = take < p->play_length - at ? take : p->play_length - at;
    take = take < limit - at ? take : limit - at;
    memcpy(out, p->pcm + at * 2, (size_t)take * 4);
    p->play_position += take;
    return (int32_t)take;
}

void music_seq_mix(int16_t *out, int32_t frames, SequencePlayer *player, int32_t limit)
{
    int32_t n = 0;
    if (player && player->pcm && player->play_length) {
        // Zero or a negative limit means nothing may be read, so the whole output is silent.
        uint64_t lim = limit > 0 ? (uint64_t)limit : 0;
        while (n < frames) {
            // At the end playback goes back to the loop start, not to frame 0, so an introduction
            // is heard once.
            if (player->play_position >= player->play_length)
                player->play_position = player->play_loop_start;
            int32_t copied = copy_rendered(out + (size_t)n * 2, frames - n, player, lim);
            // Playback has caught up with the limit: the rest is silent and the play position
            // stays put, so the next call resumes without skipping music.
            if (!copied)
                break;
            n += copied;
        }
    }
    silence(out + (size_t)(n > 0 ? n : 0) * 2, frames - n);
}

int32_t music_seq_mix_list(int16_t *out, int32_t frames, SequencePlayer *const *players, const int32_t *limits,
                           int32_t count, int32_t current)
{
    if (!players || count <= 0) {
        silence(out, frames);
        return current;
    }
    // Brings any value into range, negative ones too: -1 with 3 players gives 2.
    int32_t index = ((current % count) + count) % count;
    int32_t n = 0;
    while (n < frames) {
        SequencePlayer *p = players[index];
        if (!p || !p->pcm || !p->play_length)
            break;
        // A finished player hands over to the next, which starts at frame 0; loop points play no
        // part here. A list of one repeats from its beginning.
        if (p->play_position >= p->play_length) {
            index = (index + 1) % count;
            if (players[index])
                players[index]->play_position = 0;
            continue;
        }
        // Without a limits array each player counts as fully rendered.
        uint64_t lim = limits ? (limits[index] > 0 ? (uint64_t)limits[index] : 0) : p->play_length;
        int32_t copied = copy_rendered(out + (size_t)n * 2, frames - n, p, lim);
        if (!copied)
            break;
        n += copied;
    }
    silence(out + (size_t)n * 2, frames - n);
    // To be passed back as current in the next call, so the list continues where it stopped.
    return index;
}

void music_seq_rewind(SequencePlayer *player)
{
    // Moves only the playback position; frames already rendered are kept and can be mixed again.
    if (player && player->pcm)
        player->play_position = 0;
}

uint32_t music_seq_next_index(uint32_t index)
{
    return index + 1;
}
