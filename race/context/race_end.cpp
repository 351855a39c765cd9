/*
 * race_end.cpp: the one way a race's resources are released. The context
 * keeps its options, restart parameters and recorded commands for the
 * next preparation, and has no session, scene or hooks afterwards. A
 * finished race that stays for the quick menu drops only its
 * presentation.
 */
#include "platform/host/host.h"
#include "race/context/race_context_local.h"

void race_end(RaceContext *c)
{
    if (!c)
        return;
    race_stop_rumble();
    if (c->pad_capture)
        fclose(c->pad_capture);
    c->pad_capture = NULL;
    c->paused = 0;
    c->mission_state = 0;
    if (c->scene_loading)
        while (race_view_poll_loader(c->view, 1) == 0)
            plat_sleep_ms(5);
    race_keep_best_lap(c);
    race_free_screens(c);
    race_free_fail_screen(c);
    race_end_cameras(c);
    race_free_depth_of_field(c);
    race_licence_scene_end(c);
    race_pit_scene_end(c);
    race_particles_end(c);
    race_licence_camera_end(c);
    race_backdrop_end(c);
    race_view_unload(c->view);
    race_sound_end(c);
    race_display_free(c);
    c->quit_requested = 0;
    race_session_destroy(c->session);
    c->session = NULL;
    c->scene_loading = 0;
    c->scene_ready = 0;
    c->scene_building = 0;
    c->fail_failed = 0;
    c->fail_retry_taken = 0;
    c->fail_running = c->fail_lap = c->fail_time = 0;
    c->fail_elimination_test = 0;
    race_remove_input_hooks(c);
    if (race_hook_context == c) {
        race_human_car[0] = race_human_car[1] = 0;
    }
}

void race_reset_presentation(RaceContext *c)
{
    if (!c)
        return;
    if (c->cinema_on)
        race_toggle_cinema(c);
    race_free_screens(c);
    race_sound_end(c);
    c->inspection_camera = c->inspection_placed = 0;
    c->quit_requested = 0;
    race_backdrop_reset(c);
    const RacePresentHooks *present = race_present_hooks();
    if (c->dive_bank && present->cam_dive_reset)
        present->cam_dive_reset(present->user, c->dive_bank);
}
