/*
 * svoice_render.cpp: the console-accurate renderer of bank sequences:
 * each note a voice of the sound-processor model, stepped in 1/60 s
 * steps of 800 frames as the game's sound driver ticks, with the module's
 * reverb when there is one.
 */
#include "audio/sound/sound_local.h"

#include <stdlib.h>
#include <string.h>

// Plays a parsed sequence by advancing all its voices together in steps of 800 frames. In each
// step the due events start, release or slide voices, the voices are summed into a dry mix and a
// reverb send, the reverb adds its output, and the result is clamped into one long buffer. Events
// act only at step boundaries, so one at frame 900 is heard from frame 1600. The buffer is cut
// after the last non-zero sample and passed to the caller.
enum {
    STEP_FRAMES = 800,
    MAX_VOICES = 128,
    REVERB_WORK_SAMPLES = 0x40000,
    REVERB_PRESET = 4,
    REVERB_OUT_VOLUME = 0x0FFF,
    /* how long the reverb may ring on after the voices fall silent */
    REVERB_TAIL = 48000,
    FULL_VOLUME = 0x3FFF,
};

// One started note. The voice points into the tone's sample frames, so the tone has to stay loaded
// while the voice may still be rendered. Key and program are kept so later events can find the
// note.
typedef struct AccurateSlot {
    SoundTone tone;
    VoiceParams params;
    SoundPitchSlide slide;
    ConsoleVoice voice;
    int32_t key, program;
} AccurateSlot;

// The state of one render. It owns slots, output and work, and borrows bank and tables from the
// caller. `used` counts the slots with a loaded tone, which are the ones render_free releases.
typedef struct AccurateRender {
    const uint8_t *bank;
    size_t length;
    const uint8_t *tables;
    AccurateSlot *slots;
    uint32_t used;
    int16_t *output;
    int16_t *work;
    ConsoleReverb reverb;
    int has_reverb;
} AccurateRender;

// Also works on a half-built render, provided the struct was zeroed first.
static void render_free(AccurateRender *r)
{
    if (r->slots)
        for (uint32_t i = 0; i < r->used; i++)
            sound_tone_free(&r->slots[i].tone);
    free(r->slots);
    free(r->output);
    free(r->work);
}

static int render_note_on(AccurateRender *r, const SoundSeqEvent *e)
{
    // Slots are not reused when a voice ends, so this limits the notes of a whole sequence: the
    // 129th makes the render fail.
    if (r->used == MAX_VOICES)
        return 0;
    AccurateSlot *slot = &r->slots[r->used];
    if (!sound_tone_load(&slot->tone, r->bank, r->length, e->program, e->key))
        return 0;
    // Counted only once the tone is loaded, so render_free does not touch a slot whose load
    // failed.
    r->used++;
    slot->key = e->key;
    slot->program = e->program;
    VoiceParams *p = &slot->params;
    svoice_params_init(p, &slot->tone, FULL_VOLUME, FULL_VOLUME, 4096, 64, 0);
    p->mode = 2;
    p->level3 = e->velocity;
    // Pitch is kept in sixteenths of a key: key 60 becomes 960.
    p->key16 = e->key * 16;
    // The resting target must equal the current bend, because a slide's start adds its change to
    // the old target. This has to follow svoice_params_init.
    sound_pitch_slide_rest(&slot->slide, p->bend);
    ConsoleVoice *v = &slot->voice;
    memset(v, 0, sizeof *v);
    v->frames = slot->tone.sample.frames;
    v->frame_count = (uint32_t)slot->tone.sample.frame_count;
    v->envelope1 = slot->tone.envelope1;
    v->envelope2 = slot->tone.envelope2;
    svoice_voice_key_on(v);
    return 1;
}

static int render_event(AccurateRender *r, const SoundSeqEvent *e)
{
    if (!e->slide && e->velocity > 0)
        return render_note_on(r, e);
    // Note-offs and slides reach all sounding voices of the same key and program. An event that
    // matches none is ignored and is no error.
    for (uint32_t i = 0; i < r->used; i++) {
        AccurateSlot *slot = &r->slots[i];
        if (slot->voice.phase == SVOICE_OFF || slot->key != e->key || slot->program != e->program)
            continue;
        if (e->slide)
            sound_pitch_slide_start(&slot->slide, e->slide_ms, slot->params.bend + e->slide_change,
                                    slot->params.bend, 60.0);
        else
            svoice_voice_key_off(&slot->voice);
    }
    return 1;
}

/* The step's voices into mix and send; 1 when any voice is still on. */
static int render_voices(AccurateRender *r, int32_t *mix, int32_t *send)
{
    int active = 0;
    for (uint32_t i = 0; i < r->used; i++) {
        AccurateSlot *slot = &r->slots[i];
        ConsoleVoice *v = &slot->voice;
        if (v->phase == SVOICE_OFF)
            continue;
        // The slide moves first, so its new bend already counts in this step's pitch. One call per
        // 800 frames matches the 60 steps a second given when the slide was started.
        sound_pitch_slide_step(&slot->slide, &slot->params.bend);
        svoice_params_pitch(&slot->params, r->tables + SVOICE_PITCH_TABLE_OFFSET);
        uint32_t pitch = svoice_params_pitch_register(&slot->params);
        // Capped before narrowing; 0x10000 would otherwise become 0.
        v->pitch = (uint16_t)(pitch < 0xFFFF ? pitch : 0xFFFF);
        svoice_params_volume(&slot->params, FULL_VOLUME, 1, r->tables, &v->left, &v->right);
        v->reverb = (slot->tone.flags & SOUND_TONE_REVERB) != 0;
        svoice_voice_render(v, mix, send, STEP_FRAMES);
        // Read after rendering, so a voice that ends within this step no longer keeps the render
        // going.
        active |= v->phase != SVOICE_OFF;
    }
    return active;
}

/* The last frame of the step holding a non-zero sample, -1 when none. */
static int last_sounding(const int32_t *mix)
{
    for (int f = STEP_FRAMES - 1; f >= 0; f--)
        if (mix[f * 2] || mix[f * 2 + 1])
            return f;
    return -1;
}

static int render_setup(AccurateRender *r, const uint8_t *module, size_t module_size)
{
    r->slots = (AccurateSlot *)calloc(MAX_VOICES, sizeof *r->slots);
    r->output = (int16_t *)malloc((size_t)SOUND_SEQ_MAX_FRAMES * 4);
    if (!r->slots || !r->output)
        return 0;
    // No module or no preset means a dry render, not a failure; only missing memory for the work
    // area fails. The caller frees what was set up so far.
    if (module && svoice_reverb_find_preset(&r->reverb, module, module_size, REVERB_PRESET)) {
        r->work = (int16_t *)calloc(REVERB_WORK_SAMPLES, sizeof *r->work);
        if (!r->work)
            return 0;
        r->reverb.work = r->work;
        // A power of two, which lets the reverb wrap its ring with a mask.
        r->reverb.size = REVERB_WORK_SAMPLES;
        r->reverb.out_left = r->reverb.out_right = REVERB_OUT_VOLUME;
        r->has_reverb = 1;
    }
    return 1;
}

int svoice_render_sequence(const uint8_t *bank, size_t length, uint32_t sequence, const uint8_t *tables,
                           const uint8_t *module, size_t module_size, int16_t **out_pcm, uint64_t *out_frames)
{
    *out_pcm = nullptr;
    *out_frames = 0;
    SoundSeqEvent events[SOUND_SEQ_MAX_EVENTS];
    uint64_t end = 0;
    uint32_t count = tables ? sound_seq_parse(bank, length, sequence, events, &end) : 0;
    if (!count)
        return 0;
    AccurateRender r;
    memset(&r, 0, sizeof r);
    r.bank = bank;
    r.length = length;
    r.tables = tables;
    if (!render_setup(&r, module, module_size)) {
        render_free(&r);
        return 0;
    }
    int32_t mix[STEP_FRAMES * 2], send[STEP_FRAMES * 2];
    uint32_t next = 0;
    int64_t last_output = -1, last_voice = -1;
    for (uint64_t step = 0;; step += STEP_FRAMES) {
        for (; next < count && events[next].start <= step; next++)
            if (!render_event(&r, &events[next])) {
                render_free(&r);
                return 0;
            }
        memset(mix, 0, sizeof mix);
        memset(send, 0, sizeof send);
        int active = render_voices(&r, mix, r.has_reverb ? send : nullptr);
        // Measured before the reverb is added, so the tail is timed from the voices and cannot
        // prolong itself.
        int sounding = last_sounding(mix);
        if (sounding >= 0)
            last_voice = (int64_t)step + sounding;
        if (r.has_reverb)
            svoice_reverb_process(&r.reverb, send, mix, STEP_FRAMES);
        for (int i = 0; i < STEP_FRAMES * 2; i++) {
            int16_t s = sound_clamp16(mix[i]);
            r.output[step * 2 + i] = s;
            if (s)
                last_output = (int64_t)step + i / 2;
        }
        uint64_t following = step + STEP_FRAMES;
        // Goes on while events wait, a voice sounds, the sequence's end is not reached or the
        // reverb may still ring. With the last voice frame at 10000 the reverb alone allows steps
        // up to the one starting at 57600.
        int more = next < count || active || following < end ||
                   (r.has_reverb && last_voice >= 0 && (int64_t)following <= last_voice + REVERB_TAIL);
        // The next step must fit in the output as a whole, or the render stops here.
        if (!more || following + STEP_FRAMES > SOUND_SEQ_MAX_FRAMES)
            break;
    }
    // A render with nothing but zero samples counts as a failure.
    if (last_output < 0) {
        render_free(&r);
        return 0;
    }
    uint64_t frames = (uint64_t)last_output + 1;
    // If shrinking fails the old block is still valid and is handed out instead.
    int16_t *trimmed = (int16_t *)realloc(r.output, (size_t)frames * 4);
    *out_pcm = trimmed ? trimmed : r.output;
    *out_frames = frames;
    // The buffer now belongs to the caller; clearing the pointer keeps render_free from releasing
    // it.
    r.output = nullptr;
    render_free(&r);
    return 1;
}
