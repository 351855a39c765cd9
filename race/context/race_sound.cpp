/*
 * race_sound.cpp: the race sound as the race flow calls it. The audio
 * subsystem registers it; until then races are silent. The sound is made
 * when the race's scene is ready, is fed once per fixed step after the
 * race and its cameras, ticks on its own clock while the race is paused
 * and is destroyed with the race. The listener stands at the race
 * camera, riding in the player's car until the camera's first frame,
 * and stays at that camera while the race is frozen.
 */
#include "race/context/race_context_local.h"

#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <cmath>

namespace {

RaceSoundHooks sound_hooks;

RaceSound *sound_of(const RaceContext *c) { return static_cast<RaceSound *>(c->race_sound); }

/* The race's music volume for the sound: -1 with the music off (the
 * replay's music key turns the setting over). */
int32_t music_volume(const RaceContext *c)
{
    return (c->bgm_on != 0) != (c->replay_bgm_toggle != 0) ? c->bgm_volume : -1;
}

void attach_player_listener(RaceContext *c)
{
    float eye[3], basis[9];
    if (!sound_hooks.sound_race_attach_listener || !race_session_car_pose(c->session, 0, eye, basis, NULL))
        return;
    sound_hooks.sound_race_attach_listener(sound_hooks.user, sound_of(c), c->session, eye, basis, 0,
                                           music_volume(c), c->se_volume);
}

} // namespace

void race_set_sound_hooks(const RaceSoundHooks *hooks)
{
    sound_hooks = hooks ? *hooks : RaceSoundHooks{};
}

void race_sound_begin(RaceContext *c)
{
    if (c->race_sound || !c->session || !sound_hooks.sound_race_create)
        return;
    RaceSound *sound = sound_hooks.sound_race_create(sound_hooks.user, c->disc_path, c->session, NULL,
                                                     c->replay_playing != 0);
    c->race_sound = sound;
    if (!sound || !sound_hooks.sound_race_set_car_audible)
        return;
    for (int32_t car = 0; car < race_session_official_count(c->session); car++)
        sound_hooks.sound_race_set_car_audible(sound_hooks.user, sound, car, 1);
}

void race_sound_step(RaceContext *c)
{
    if (!c->race_sound)
        return;
    /* before the race cameras' first frame the listener rides in the car */
    if (!c->view_camera_set)
        attach_player_listener(c);
    if (sound_hooks.sound_race_update)
        sound_hooks.sound_race_update(sound_hooks.user, sound_of(c), c->session);
}

void race_sound_idle(RaceContext *c, double dt)
{
    if (!c->race_sound || !c->session)
        return;
    /* a frozen race is heard from where its camera stands: the on-car
     * kind unless the start or inspection camera has the view, no music
     * under a strike, the effects held at 0 */
    if (c->view_camera_set && sound_hooks.sound_race_attach_listener) {
        int32_t kind = c->start_camera_active || c->inspection_camera ? -1 : c->view_1p;
        sound_hooks.sound_race_attach_listener(sound_hooks.user, sound_of(c), c->session, c->view_eye,
                                               c->view_basis, kind, c->strike_active ? -1 : music_volume(c), 0);
    } else {
        attach_player_listener(c);
    }
    if (sound_hooks.sound_race_tick)
        sound_hooks.sound_race_tick(sound_hooks.user, sound_of(c), dt);
}

void race_sound_play_events(RaceContext *c, const RaceSoundEvents *events)
{
    if (c->race_sound && sound_hooks.sound_race_play_events)
        sound_hooks.sound_race_play_events(sound_hooks.user, sound_of(c), events);
}

void race_sound_pause(RaceContext *c, int paused)
{
    if (c->race_sound && sound_hooks.sound_race_set_paused)
        sound_hooks.sound_race_set_paused(sound_hooks.user, sound_of(c), paused);
}

void race_sound_set_music_silent(RaceContext *c, int on)
{
    if (c->race_sound && sound_hooks.sound_race_set_music_silent)
        sound_hooks.sound_race_set_music_silent(sound_hooks.user, sound_of(c), on);
}

void race_sound_menu_se(RaceContext *c, const char *name)
{
    if (c->race_sound && sound_hooks.sound_race_play_menu_se)
        sound_hooks.sound_race_play_menu_se(sound_hooks.user, sound_of(c), name, c->se_volume);
}

void race_sound_countdown(RaceContext *c)
{
    if (c->race_sound && sound_hooks.sound_race_play_countdown)
        sound_hooks.sound_race_play_countdown(sound_hooks.user, sound_of(c));
}

void race_sound_replay_end_cue(RaceContext *c)
{
    if (!c->replay_playing || !sound_hooks.music_race_end_cue)
        return;
    /* the game context's music fade: its timer and level, which the cue
     * starts once the replay is near its last command */
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    if (!context)
        return;
    float timer = guest_read_f32(context + GUEST_CONTEXT_MUSIC_FADE);
    float level = guest_read_f32(context + GUEST_CONTEXT_MUSIC_FADE + 4);
    int32_t left = c->commands.count - c->commands.cursor;
    sound_hooks.music_race_end_cue(sound_hooks.user, &timer, &level, left, 2,
                                   guest_read_i32(context + GUEST_CONTEXT_GHOST_OFF), 0);
    guest_write_f32(context + GUEST_CONTEXT_MUSIC_FADE, timer);
    guest_write_f32(context + GUEST_CONTEXT_MUSIC_FADE + 4, level);
}

void race_sound_end(RaceContext *c)
{
    if (c->race_sound && sound_hooks.sound_race_destroy)
        sound_hooks.sound_race_destroy(sound_hooks.user, sound_of(c));
    c->race_sound = NULL;
}

void race_sound_feed_afterfire(RaceContext *c)
{
    if (!c->race_sound || !c->session || !sound_hooks.sound_race_get_car_fx)
        return;
    int32_t n = race_session_official_count(c->session);
    for (int32_t car = 0; car < n && car < 6; car++) {
        float rows[3][4];
        int on = sound_hooks.sound_race_get_car_fx(sound_hooks.user, sound_of(c), car, rows);
        race_view_set_slot_afterfire(c->view, car, rows, on);
    }
}

void race_sound_music_title(RaceContext *c, char *title, size_t size, char *second, size_t second_size)
{
    title[0] = second[0] = 0;
    if (!c->race_sound || !sound_hooks.sound_race_get_music_title ||
        !sound_hooks.sound_race_get_music_title(sound_hooks.user, sound_of(c), title, size, second, second_size))
        title[0] = second[0] = 0;
    title[size - 1] = second[second_size - 1] = 0;
}

void race_sound_note_camera_cut(RaceContext *c)
{
    if (c->race_sound && sound_hooks.sound_race_note_camera_cut)
        sound_hooks.sound_race_note_camera_cut(sound_hooks.user, sound_of(c));
}

float race_sound_music_cue_wait(RaceContext *c, int32_t *passed)
{
    int went_by = 0;
    float wait = c->race_sound && sound_hooks.sound_race_music_marker_wait
                     ? sound_hooks.sound_race_music_marker_wait(sound_hooks.user, sound_of(c), &went_by)
                     : NAN;
    *passed = went_by != 0;
    return wait;
}

void race_sound_attach_split_listener(RaceContext *c, const float eye[3], const float basis[9], const float eye_2p[3],
                                      const float basis_2p[9], int32_t kind, int32_t kind_2p, int32_t music)
{
    if (!c->race_sound || !sound_hooks.sound_race_attach_listener_ref)
        return;
    sound_hooks.sound_race_attach_listener_ref(sound_hooks.user, sound_of(c), c->session, eye, basis, eye_2p, basis_2p,
                                               kind, kind_2p, music, c->se_volume);
}

void race_sound_attach_camera(RaceContext *c, int32_t view_kind)
{
    if (!c->race_sound || !c->view_camera_set || !sound_hooks.sound_race_attach_listener)
        return;
    sound_hooks.sound_race_attach_listener(sound_hooks.user, sound_of(c), c->session, c->view_eye, c->view_basis,
                                           view_kind, music_volume(c), c->se_volume);
}
