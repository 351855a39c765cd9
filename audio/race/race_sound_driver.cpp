/*
 * race_sound_driver.cpp: the race sound's clockwork. The race frame
 * hands it the listener and the frame's events and lets it run once per
 * simulated frame (or in fixed 1/60 s steps while paused); each tick the
 * voice bank decides what the 46 voices play and writes the register
 * block. The audio callback, on the device's feeder thread, takes that
 * block under the race sound's lock, keys its emulated voices on and off
 * by the serials, renders them with the wind noise through the two
 * reverb units with the race music, and hands back which voices ended.
 * It never allocates.
 */
#include <fenv.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/race/race_sound_local.h"
#include "platform/app/config/app_hooks.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

enum : uint32_t {
    RACE_SOUND_FLAGS = 52208,
    RACE_START_OFFSET = 52220,
    LEVEL_ROW_AT = 0x6A0268,
    // The tick counter moves by 4 per tick, so at 60 ticks a second a sequence note's start counts
    // 1/240 s: a note with start 240 sounds 60 ticks after it was queued.
    TICK_STEP = 4,
    PAN_OFFSET = 64,
    CUE_EFFECT = 70,
    COUNTDOWN_SEQUENCE = 0,
    COUNT_START_SEQUENCE = 1,
};

// The order is the sequence number: the two constants above and the literal 3, 4 and 5 in
// sound_race_play_menu_se index the same order, so a change here must be made there too.
const char *const kSequenceNames[RACE_SEQUENCES] = {"count_d", "count_s", "chime", "ok", "cursor", "cancel"};

/* The race's flags word's bit for each surface slot. */
const uint8_t kSurfaceBits[RACE_SURFACE_SLOTS] = {0, 1, 2, 3, 5, 9, 10, 4, 6, 7, 8};

const double kTick = 1.0 / 60.0;

int tracing() { return getenv("KIVO_SOUND_TRACE") != nullptr; }

/* The caller's float environment around a run at toward-zero rounding. */
struct TowardZero {
    fenv_t saved;
    // Being a local object, it puts the caller's environment back on whichever return the function
    // takes. It has to be declared before the float work it is meant to cover.
    TowardZero()
    {
        fegetenv(&saved);
        guest_fpu_round_to_zero();
    }
    ~TowardZero() { fesetenv(&saved); }
};

// Takes a snapshot of the guest's surface switches and distance levels. listener_common calls it
// on the first listener and when the master level changes, so between those calls the stored
// values stay as they were.
void mix_levels(RaceSound *s, RaceSession *session, float master)
{
    uint32_t flags = guest_read_u32(race_session_guest_race(session) + RACE_SOUND_FLAGS);
    // Slots and flag bits are not in the same order: flags 0x20 has bit 5 set, which kSurfaceBits
    // gives to slot 4.
    for (int k = 0; k < RACE_SURFACE_SLOTS; k++)
        s->mix.surface_on[k] = (uint8_t)(flags >> kSurfaceBits[k] & 1);
    for (int i = 0; i < 6; i++)
        s->mix.distance[i] = guest_read_f32(LEVEL_ROW_AT + 4u * (uint32_t)i);
    s->mix.master = master;
}

void store_listener(RaceListener *l, const float eye[3], const float basis[9], int32_t kind)
{
    memcpy(l->position, eye, sizeof l->position);
    memcpy(l->axes, basis, sizeof l->axes);
    l->kind = kind;
    l->set = 1;
}

void listener_common(RaceSound *s, RaceSession *session, const float eye[3], const float basis[9], int32_t kind,
                     int32_t music_volume, int32_t effect_volume)
{
    s->music_volume = getenv("KIVO_CAPTURE_NO_MUSIC") ? -1 : music_volume;
    sound_race_music_update(s, session);
    // The volume is held to 0..128 before scaling, so 64 with an effect level of 1 gives a master
    // of 0.5 and anything above 128 counts as 128.
    float volume = (float)(effect_volume < 0 ? 0 : effect_volume > 128 ? 128 : effect_volume);
    float master = volume / 128 * s->effect_level;
    if (!s->started || s->mix.master != master) {
        mix_levels(s, session, master);
        s->started = 1;
    }
    // A different camera kind means the eye has jumped. Without the cut, the next frame would take
    // the jump for motion and bend the pitch of the ambience.
    if (s->view1.set && s->view1.kind != kind)
        s->view1.cut = s->view2.cut = 1;
    store_listener(&s->view1, eye, basis, kind);
    RaceCarStatus status;
    float kmh = race_session_car_status(session, 0, &status) ? status.speed * 3.6f : 0.0f;
    s->wind_tweak.store(app_options_speed_wind());
    // The speed crosses to the audio thread as a whole number of hundredths. The 2e7 bound keeps
    // the product near 2,000,000,000 at most, inside an int32_t; a speed that is not finite or is
    // too large becomes 0, which means no wind.
    s->speed_x100.store(isfinite(kmh) && fabsf(kmh) < 2e7f ? (int32_t)(kmh * 100) : 0);
    sound_race_music_gain(s, session);
    // The held flag is set when the output start returns 0, so a failed start is tried again at
    // the next listener call and a successful one is not repeated.
    if (!s->music_source_held && s->start_output)
        s->music_source_held = s->start_output(sound_race_audio_callback, s) == 0;
}

// Lets go of the voices whose handles are kept in the record. Queued sequence notes and one-shot
// events have no handle here, so they are not reached.
void release_all(RaceSound *s)
{
    race_voices_release(s->bank, &s->cue);
    for (int32_t h = 0; h < s->car_count; h++) {
        for (int k = 0; k < 3; k++)
            race_voices_layers_stop(s->bank, &s->layers[h][k]);
        for (int k = 0; k < RACE_CAR_SLOTS; k++)
            race_voices_release(s->bank, &s->car_slots[h][k]);
    }
    for (int k = 0; k < RACE_AMBIENT_SLOTS; k++)
        race_voices_release(s->bank, &s->ambient[k]);
}

// Runs at the end of a frame, after the view was built from the older position. Clearing the cut
// here limits its effect to a single update.
void keep_previous(RaceListener *l)
{
    memcpy(l->previous, l->position, sizeof l->previous);
    l->previous_valid = 1;
    l->cut = 0;
}

int16_t clamp16(int64_t x) { return (int16_t)(x < -32768 ? -32768 : x > 32767 ? 32767 : x); }

// The louder side sets the priority, so a sound panned hard to one side ranks the same as one
// equally loud on both.
void request_ambient(RaceSound *s, int k, int32_t effect, float left, float right, float pitch)
{
    race_voices_request(s->bank, &s->ambient[k], s->effect_tone[effect], 0, left, right, pitch,
                        race_level_priority(fmaxf(fabsf(left), fabsf(right))), PAN_OFFSET);
}

void ambience_frame(RaceSound *s, uint32_t context, const RaceListenerView *view)
{
    static const int32_t kGroupEffects[RACE_AMBIENT_GROUPS] = {31, 32, 33, 61, 34};
    RaceAmbience a;
    // Zero means the course has no sound data; the reverb depth and the ambient slots then stay as
    // they are.
    if (!race_ambience(&s->scene, context, view, s->view1.axes, s->mix.master, &a))
        return;
    s->reverb_depth = a.depth;
    // On a reset frame the slots are released and nothing is requested, so the ambience starts
    // again from the following frame.
    if (a.reset) {
        for (int k = 0; k < RACE_AMBIENT_SLOTS; k++)
            race_voices_release(s->bank, &s->ambient[k]);
        return;
    }
    for (int g = 0; g < RACE_AMBIENT_GROUPS; g++)
        request_ambient(s, g, kGroupEffects[g], a.left[g], a.right[g], a.pitch[g]);
    // The two covered-section sounds are pairs of effects with one effect per side: 35 left and 36
    // right for the first, 38 left and 37 right for the second. Slot 9 is requested at zero level.
    request_ambient(s, 5, 35, a.tunnel, 0, 1);
    request_ambient(s, 6, 36, 0, a.tunnel, 1);
    request_ambient(s, 7, 37, 0, a.second, 1);
    request_ambient(s, 8, 38, a.second, 0, 1);
    request_ambient(s, 9, 30, 0, 0, 1);
}

} // namespace

void sound_race_attach_listener(RaceSound *s, RaceSession *session, const float eye[3], const float basis[9],
                                int32_t camera_kind, int32_t music_volume, int32_t effect_volume)
{
    if (!s || !session || !eye || !basis)
        return;
    s->second_listener = 0;
    listener_common(s, session, eye, basis, camera_kind, music_volume, effect_volume);
}

void sound_race_attach_listener_ref(RaceSound *s, RaceSession *session, const float eye[3], const float basis[9],
                                    const float eye2[3], const float basis2[9], int32_t camera_kind,
                                    int32_t camera_kind2, int32_t music_volume, int32_t effect_volume)
{
    if (!s || !session || !eye || !basis || !eye2 || !basis2)
        return;
    s->second_listener = 0;
    listener_common(s, session, eye, basis, camera_kind, music_volume, effect_volume);
    // A second view that is new or has changed its kind has no usable earlier position, so its
    // motion history is dropped before the new position is stored.
    if (!s->view2.set || s->view2.kind != camera_kind2) {
        s->view2.previous_valid = 0;
        s->view2.cut = 1;
    }
    store_listener(&s->view2, eye2, basis2, camera_kind2);
    s->second_listener = 1;
}

void sound_race_note_camera_cut(RaceSound *s)
{
    if (s)
        s->view1.cut = s->view2.cut = 1;
}

// One step of the clockwork: start the notes that are due, learn from the audio callback which
// voices ended, let the bank fill a new block, then publish it. Requests made earlier in the same
// frame go out with this step.
void race_sound_tick_once(RaceSound *s)
{
    s->tick += TICK_STEP;
    // Removal moves the last entry into the gap, so the index stays put and the moved note is
    // checked next. The queue therefore keeps no order.
    for (int32_t i = 0; i < s->queued;) {
        RaceQueued *q = &s->queue[i];
        if (q->due - s->tick >= 1) {
            i++;
            continue;
        }
        race_voices_start(s->bank, q->tone, q->key, q->velocity, q->level, q->level, 1, 0x7FFFFFFF, PAN_OFFSET);
        *q = s->queue[--s->queued];
    }
    uint8_t ended[RACE_VOICES];
    {
        std::lock_guard<std::mutex> hold(s->lock);
        race_voices_mark_ended(&s->block, ended);
    }
    // The bank works on a copy, so its work is done outside the lock and the audio callback does
    // not have to wait for it.
    RaceVoiceBlock block;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        block = s->block;
    }
    race_voices_service(s->bank, ended, &block);
    // Held to the end of the function, so the callback sees the new registers together with the
    // reverb volume that belongs to them.
    std::lock_guard<std::mutex> hold(s->lock);
    s->block = block;
    s->reverb_volume = s->reverb_depth;
}

// Turns elapsed time into whole ticks and carries the rest over: a dt of 0.02 gives one step and
// leaves about 0.0033 for the next call.
int race_fixed_steps(double *accumulator, double dt)
{
    *accumulator += dt;
    // After a long stall at most 15 steps are run, since 0.25 s is 15 ticks; the time beyond that
    // is dropped rather than caught up.
    if (*accumulator > 0.25)
        *accumulator = 0.25;
    int n = 0;
    /* whole steps run all of them: sums of 1/60 drift below a multiple
     * by a few units in the last place */
    while (*accumulator >= kTick - 1e-9) {
        *accumulator -= kTick;
        n++;
    }
    return n;
}

// Advances the queue and the voice bank without reading the race, so cars, ambience and countdown
// stand still while queued notes and releases still go through.
void sound_race_tick(RaceSound *s, double dt)
{
    if (!s || !s->started)
        return;
    int n = race_fixed_steps(&s->accumulator, dt);
    if (n == 0)
        return;
    TowardZero zero;
    while (n-- > 0)
        race_sound_tick_once(s);
}

// One simulated frame. The car and ambience requests and the countdown come before the tick that
// services them, and the positions are kept last because the view needs the previous frame's.
void sound_race_update(RaceSound *s, RaceSession *session)
{
    if (!s || !session || !s->view1.set || !s->started)
        return;
    TowardZero zero;
    RaceListenerView view;
    race_listener_view_build(&view, s->view1.position, s->view1.axes, s->view1.kind, s->view1.previous,
                             s->view1.previous_valid && !s->view1.cut);
    race_sound_cars_frame(s, session, &view);
    uint32_t race = race_session_guest_race(session);
    uint32_t context = guest_read_u32(race);
    ambience_frame(s, context, &view);
    int32_t value = guest_read_i32(race + RACE_START_OFFSET) + guest_read_i32(context + GUEST_CONTEXT_START_TIMER);
    // The value can stand still for several frames, so it is compared with the last one; otherwise
    // a value held at 120 would queue the countdown sound on each of them.
    if (race_countdown_due(value, guest_read_i32(context + GUEST_CONTEXT_COUNTDOWN)) && value != s->last_countdown)
        race_sound_queue(s, COUNTDOWN_SEQUENCE, s->mix.master);
    s->last_countdown = value;
    race_sound_tick_once(s);
    sound_race_music_gain(s, session);
    keep_previous(&s->view1);
    if (s->second_listener)
        keep_previous(&s->view2);
    if (tracing() && s->trace_frames++ % 120 == 0) {
        int on = 0, loud = 0;
        {
            std::lock_guard<std::mutex> hold(s->lock);
            for (int v = 0; v < RACE_VOICES; v++) {
                on += s->bank->voices[v].state == RACE_VOICE_IN_USE;
                loud += s->block.voices[v].left != 0 || s->block.voices[v].right != 0;
            }
        }
        printf("race sound: frame %d master %.3f voices on %d with volume %d, view %d, wind %d speed %d\n",
               s->trace_frames - 1, (double)s->mix.master, on, loud, s->view1.kind, (int)s->wind_tweak.load(),
               (int)s->speed_x100.load());
        fflush(stdout);
    }
}

int race_countdown_due(int32_t value, int32_t running)
{
    // The due values are 180, 120 and 60; 240 and 0 fall outside the range.
    return value > 0 && value < 240 && running > 0 && value % 60 == 0;
}

void sound_race_play_events(RaceSound *s, const RaceSoundEvents *events)
{
    if (!s || !s->bank || !s->started || !events)
        return;
    int32_t count = events->count < 0 ? 0 : events->count > RACE_SOUND_EVENTS_MAX ? RACE_SOUND_EVENTS_MAX
                                                                                   : events->count;
    float level = s->mix.master;
    for (int32_t i = 0; i < count; i++) {
        uint8_t id = events->ids[i];
        if (id >= RACE_EFFECT_IDS || !s->effect_tone[id])
            continue;
        // Each event gets a cleared handle of its own, so the same id twice in one frame makes two
        // requests. The handle is then dropped, and the sound cannot be changed or released
        // through it.
        RaceSlotHandle fresh;
        race_slot_handle_clear(&fresh);
        race_voices_request(s->bank, &fresh, s->effect_tone[id], 1, level, level, 1, 64, PAN_OFFSET);
    }
    // The looping cue lives on one kept handle and follows the flag of every call: a call with the
    // loop flag clear releases it.
    if (events->loop && s->effect_tone[CUE_EFFECT])
        race_voices_request(s->bank, &s->cue, s->effect_tone[CUE_EFFECT], 0, level, level, 1, 64, PAN_OFFSET);
    else
        race_voices_release(s->bank, &s->cue);
}

// The sequence number is used as an index without a check, so callers must pass 0..RACE_SEQUENCES
// - 1; sound_race_queue_sequence does the check for numbers from outside.
void race_sound_queue(RaceSound *s, int32_t sequence, float level)
{
    if (tracing())
        printf("race sound: sequence %s at %u\n", kSequenceNames[sequence], (unsigned)(s->tick / TICK_STEP));
    const RaceSequenceTable *table = &s->sequences[sequence];
    // When the queue is full the remaining notes of the sequence are dropped, so a sequence can be
    // cut short.
    for (uint32_t i = 0; i < table->count && s->queued < RACE_QUEUE_MAX; i++) {
        const RaceSequenceNote *n = &table->notes[i];
        // The entry points at the tone inside the sequence table, so that table must stay in place
        // until the note has started. The level is fixed now and does not follow later volume
        // changes.
        s->queue[s->queued++] = {n->start + s->tick, &n->tone, n->key, n->velocity, level};
    }
}

void sound_race_queue_sequence(RaceSound *s, int32_t sequence, float level)
{
    if (s && sequence >= 0 && sequence < RACE_SEQUENCES)
        race_sound_queue(s, sequence, level);
}

void sound_race_play_countdown(RaceSound *s)
{
    if (s && s->started)
        race_sound_queue(s, COUNT_START_SEQUENCE, s->mix.master);
}

void sound_race_play_menu_se(RaceSound *s, const char *name, int32_t volume)
{
    if (!s || !name)
        return;
    int32_t sequence = strcmp(name, "ok") == 0 ? 3 : strcmp(name, "cursor") == 0 ? 4 : strcmp(name, "cancel") == 0 ? 5
                                                                                                                 : -1;
    if (sequence < 0)
        return;
    float v = (float)(volume < 0 ? 0 : volume > 128 ? 128 : volume);
    // Menu sounds take their level from the volume passed in, not from the race's master level.
    // The notes sound once ticks run, and sound_race_tick needs a started sound for that.
    race_sound_queue(s, sequence, v / 128 * s->effect_level);
}

void sound_race_set_paused(RaceSound *s, int paused)
{
    if (!s)
        return;
    s->paused.store(paused != 0);
    // Resuming does not put the wind back; the next listener call stores the option again.
    if (paused)
        s->wind_tweak.store(0);
    if (tracing())
        printf("race sound: pause %d wind %d\n", paused != 0, (int)s->wind_tweak.load());
    if (!s->bank)
        return;
    // The releases and the shallow reverb reach the audio callback with the next tick, so ticks
    // have to go on during the pause.
    if (paused) {
        release_all(s);
        s->reverb_depth = 4095;
        return;
    }
    for (int32_t h = 0; h < s->car_count; h++)
        s->car_state[h].reset = 1;
    race_scene_reset(&s->scene);
    // race_scene_reset clears this flag, so it must be set after that call. It makes the next
    // race_ambience report a reset instead of taking the pause for motion.
    s->scene.reset = 1;
}

int32_t sound_race_tick_count(const RaceSound *s) { return s ? s->tick : 0; }

int32_t sound_race_queued(const RaceSound *s) { return s ? s->queued : 0; }

void race_wind_add(RaceWind *w, int32_t speed_x100, int32_t *mix, int frames)
{
    if (speed_x100 <= 0)
        return;
    // The gain grows with the square of the speed and stops growing at 260 km/h: 130 km/h gives m
    // = 0.5 and a gain near 1802, a quarter of the full 7208.
    float m = fminf(1.0f, (float)speed_x100 / 100 / 260);
    float gain = m * m * 0.22f * 32767;
    for (int i = 0; i < frames; i++) {
        w->state = w->state * 1664525u + 1013904223u;
        float white = (float)((w->state >> 9) & 0xFFFFu) / 32768 - 1;
        // Two smoothing filters in a row, the second slower; their difference loses both the sharp
        // hiss and the slow drift. The state stays in the record, so the noise runs on unbroken
        // from chunk to chunk.
        w->a += (white - w->a) * 0.09f;
        w->b += (w->a - w->b) * 0.025f;
        int32_t n = (int32_t)((w->a - w->b) * gain);
        mix[2 * i] += n;
        mix[2 * i + 1] += n;
    }
}

void race_voice_follow(ConsoleVoice *voice, const RaceVoiceRegister *r, int32_t *seen_on, int32_t *seen_off)
{
    voice->pitch = r->pitch;
    voice->envelope1 = r->envelope1;
    voice->envelope2 = r->envelope2;
    /* 15-bit registers: the top bit is the sign */
    voice->left = (int16_t)(r->left & 0x4000 ? (int32_t)r->left - 0x8000 : r->left);
    // For example 0x7FFF becomes -1, 0x4000 becomes -16384 and 0x3FFF stays 16383.
    voice->right = (int16_t)(r->right & 0x4000 ? (int32_t)r->right - 0x8000 : r->right);
    voice->reverb = r->reverb;
    int on = r->key_on != *seen_on, off = r->key_off != *seen_off;
    // The sample data are taken over at key-on alone, so a voice already sounding keeps its own
    // when the register changes.
    auto key_on = [&] {
        voice->frames = r->frames;
        voice->frame_count = r->frame_count;
        svoice_voice_key_on(voice);
    };
    // With both serials new, the larger one came last. On 7 and off 8 is a note started and
    // released since the last callback; on 9 and off 8 ends the old note and then starts the new
    // one.
    if (on && off && r->key_off - r->key_on > 0) {
        key_on();
        svoice_voice_key_off(voice);
    } else {
        if (off)
            svoice_voice_key_off(voice);
        if (on)
            key_on();
    }
    *seen_on = r->key_on;
    *seen_off = r->key_off;
}

void sound_race_audio_callback(int16_t *out, int frames, void *owner)
{
    RaceSound *s = static_cast<RaceSound *>(owner);
    if (!s || frames <= 0)
        return;
    RaceVoiceRegister regs[RACE_VOICES];
    int32_t reverb_volume;
    float gain;
    {
        // The registers are copied in one go, and the rendering below works from the copy without
        // holding up the simulation.
        std::lock_guard<std::mutex> hold(s->lock);
        memcpy(regs, s->block.voices, sizeof regs);
        reverb_volume = s->reverb_volume;
        gain = s->music_gain;
    }
    for (int v = 0; v < RACE_VOICES; v++)
        race_voice_follow(&s->voices[v], &regs[v], &s->seen_on[v], &s->seen_off[v]);
    for (int u = 0; u < 2; u++)
        if (s->reverb_on[u])
            s->reverb[u].out_left = s->reverb[u].out_right = (int16_t)reverb_volume;
    int32_t wind = s->wind_tweak.load(), speed = s->speed_x100.load();
    // The work buffers hold 512 frames, so a request for 1200 is rendered as 512, 512 and 176.
    for (int done = 0; done < frames;) {
        int n = frames - done < RACE_CHUNK_FRAMES ? frames - done : RACE_CHUNK_FRAMES;
        // Voices, wind and reverb add into these buffers, so each chunk must start from zero.
        memset(s->mix_buffer, 0, sizeof(int32_t) * 2 * (size_t)n);
        memset(s->send[0], 0, sizeof(int32_t) * 2 * (size_t)n);
        memset(s->send[1], 0, sizeof(int32_t) * 2 * (size_t)n);
        for (int v = 0; v < RACE_VOICES; v++)
            if (s->voices[v].phase != SVOICE_OFF)
                svoice_voice_render(&s->voices[v], s->mix_buffer, s->send[v < RACE_SEND_SPLIT ? 0 : 1], n);
        // The wind goes into the mix and not into the sends, so it gets no reverb.
        if (wind && speed > 0)
            race_wind_add(&s->wind, speed, s->mix_buffer, n);
        for (int u = 0; u < 2; u++)
            if (s->reverb_on[u])
                svoice_reverb_process(&s->reverb[u], s->send[u], s->mix_buffer, n);
        {
            std::lock_guard<std::mutex> hold(s->lock);
            sound_race_music_mix(s, s->music_pcm, n);
        }
        // The music gain applies to the music alone, as the effects already carry their levels.
        // The sum is made in 64 bits so that it cannot wrap before it is clamped.
        for (int i = 0; i < 2 * n; i++)
            out[2 * done + i] = clamp16((int64_t)(int32_t)((float)s->music_pcm[i] * gain) + s->mix_buffer[i]);
        done += n;
    }
    std::lock_guard<std::mutex> hold(s->lock);
    for (int v = 0; v < RACE_VOICES; v++) {
        s->block.acted[v] = s->seen_on[v];
        // A new key-on may have been published during the rendering. Comparing the serials keeps a
        // silent voice from being reported as ended for a note it has not started yet.
        s->block.ended[v] = s->voices[v].phase == SVOICE_OFF && s->seen_on[v] == s->block.voices[v].key_on;
    }
}
