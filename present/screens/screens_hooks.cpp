/*
 * screens_hooks.cpp: the race screens as the race session reaches them,
 * through the members of its presentation table, and the data-logger
 * graphs as the menus reach them through theirs.
 */
#include "present/screens/screens.h"

namespace {

// The adapters from here on give the screen functions the shape of the table's members, which have
// one more leading argument. That argument is left unnamed and unused: everything a call needs
// travels in the screen pointer and in `owner`. The three flags here are neighbouring ints, so a
// swapped pair would still compile; keep them in the order retry, settings, confirm exit.
PauseScreen *pause_create(void *, DiscVolume *volume, int retry, int settings, int confirm_exit,
                          RaceScreenSoundFn sound, void *owner)
{
    return raceui_pause_create(volume, retry, settings, confirm_exit, sound, owner);
}
// Loads one font per call, so the caller repeats it until it answers 1. A null screen also answers
// 1, which ends such a loop at once.
int pause_prepare(void *, PauseScreen *screen) { return raceui_pause_preload(screen); }
// On 0 the screen still exists and still belongs to the caller, who has to destroy it before
// creating another. The sound hook and owner are passed again and need not be those of the
// creation.
int pause_reopen(void *, PauseScreen *screen, RaceScreenSoundFn sound, void *owner)
{
    return raceui_pause_reopen(screen, sound, owner);
}
// The table carries frame times as float and the screens take double seconds; the widening is
// implicit and loses nothing.
void pause_advance(void *, PauseScreen *screen, float dt) { raceui_pause_advance(screen, dt); }
void pause_draw(void *, PauseScreen *screen) { raceui_pause_draw(screen); }
// Without a screen the answer is PAUSE_RESULT_RESUME (3), not PAUSE_RESULT_NONE (0), so a caller
// polling a pause that has no screen is told to go on racing.
int32_t pause_result(void *, PauseScreen *screen) { return raceui_pause_result(screen); }
void pause_key(void *, PauseScreen *screen, int key) { raceui_pause_key(screen, key); }
int pause_pointer(void *, PauseScreen *screen, int shown, float x, float y, int button)
{
    return raceui_pause_pointer(screen, shown, x, y, button);
}
void pause_destroy(void *, PauseScreen *screen) { raceui_pause_destroy(screen); }

ResultScreen *result_open(void *, DiscVolume *volume, ResultRowFn row, void *owner)
{
    return raceui_result_create_race(volume, row, owner);
}
// Differs from result_open only in the creator it calls. Race, mission and licence results share
// one type, so the update, draw, key and destroy adapters below serve all three.
ResultScreen *result_open_mission(void *, DiscVolume *volume, ResultRowFn row, void *owner)
{
    return raceui_result_create_mission(volume, row, owner);
}
// `time_ms` and `reference_ms` have the same type and the compiler cannot tell them apart: the
// driven time comes before `code`, the reference after it.
ResultScreen *licence_result_create(void *, DiscVolume *volume, int32_t level, uint32_t time_ms, const char *code,
                                    uint32_t reference_ms, void *owner)
{
    return raceui_result_create_licence(volume, level, time_ms, code, reference_ms, owner);
}
// The hook's type wants an owner as its first argument, but none is passed here; the owner is
// given when the screen is created.
void result_set_sound(void *, ResultScreen *screen, RaceScreenSoundFn sound)
{
    raceui_result_set_sound_hook(screen, sound);
}
void result_set_screen(void *, ResultScreen *screen, ResultScreenFn draw) { raceui_result_set_screen_hook(screen, draw); }
// ResultScreenInfo is the same type as the screen's ResultStandings, so the race's record goes
// through without a cast or a copy.
void result_update(void *, ResultScreen *screen, const ResultScreenInfo *info, float dt)
{
    raceui_result_update(screen, info, dt);
}
// Meant for the moment the confirm input goes down, not for each frame it is held; key codes go
// through result_key instead.
void result_confirm(void *, ResultScreen *screen) { raceui_result_confirm(screen); }
void result_key(void *, ResultScreen *screen, int key) { raceui_result_key(screen, key); }
void result_draw(void *, ResultScreen *screen) { raceui_result_draw(screen); }
// Takes the screen as const underneath, so it can be polled every frame, unlike
// pitmenu_take_answer, which uses up its answer.
int result_done(void *, ResultScreen *screen) { return raceui_result_exit_requested(screen); }
int result_retry(void *, ResultScreen *screen) { return raceui_result_retry_chosen(screen); }
/* A screen that exists is shown and ready: its movie opened at creation. */
int result_ready(void *, ResultScreen *screen) { return screen != nullptr; }
void result_destroy(void *, ResultScreen *screen) { raceui_result_destroy(screen); }

RaceMonitor *monitor_create(void *, DiscVolume *volume, void (*command)(void *, int32_t, int32_t),
                            void (*sound)(void *, int32_t),
                            void (*draw)(void *, const char *, float, float, float, float, const uint8_t *),
                            void *owner, int32_t followed)
{
    // Filled by position: the order must stay that of RaceMonitorCallbacks, with the owner last.
    // The record is a local that ends with this call, so its address means nothing afterwards.
    RaceMonitorCallbacks callbacks = {command, sound, draw, owner};
    return raceui_monitor_create(volume, &callbacks, followed);
}
void monitor_update(void *, RaceMonitor *monitor, const MonitorSnapshot *snapshot, uint32_t pressed, uint32_t held,
                    float dt)
{
    raceui_monitor_update(monitor, snapshot, pressed, held, dt);
}
void monitor_draw(void *, RaceMonitor *monitor) { raceui_monitor_draw(monitor); }
void monitor_destroy(void *, RaceMonitor *monitor) { raceui_monitor_destroy(monitor); }
int32_t monitor_selected_car(void *, RaceMonitor *monitor) { return raceui_monitor_selected_car(monitor); }
// The view mode of the table is the monitor's camera mode, 0 to 2. The monitor's own mode, hidden,
// full or overlay, is what monitor_state returns; the two are easily confused.
int32_t monitor_view_mode(void *, RaceMonitor *monitor) { return raceui_monitor_camera_mode(monitor); }
int32_t monitor_bar_car(void *, RaceMonitor *monitor, int32_t bar) { return raceui_monitor_bar_car(monitor, bar); }
int32_t monitor_state(void *, RaceMonitor *monitor) { return raceui_monitor_mode(monitor); }
float monitor_strength(void *, RaceMonitor *monitor) { return raceui_monitor_alpha(monitor); }
// Hands back a text key, not the text to show; with no caption it is an empty string.
const char *monitor_caption(void *, RaceMonitor *monitor) { return raceui_monitor_caption_key(monitor); }
int32_t monitor_time_factor(void *, RaceMonitor *monitor) { return raceui_monitor_speed_factor(monitor); }

PitMenu *pitmenu_create(void *, DiscVolume *volume, RaceScreenSoundFn sound, void *owner)
{
    return raceui_pitmenu_create(volume, sound, owner);
}
// A call while the menu is open changes nothing, so new parameters only count after a close or a
// finished answer.
void pitmenu_open(void *, PitMenu *menu, const PitMenuParams *params) { raceui_pitmenu_open(menu, params); }
int pitmenu_is_open(void *, PitMenu *menu) { return raceui_pitmenu_is_open(menu); }
void pitmenu_key(void *, PitMenu *menu, int key) { raceui_pitmenu_key(menu, key); }
void pitmenu_advance(void *, PitMenu *menu, float dt) { raceui_pitmenu_advance(menu, dt); }
void pitmenu_draw(void *, PitMenu *menu) { raceui_pitmenu_draw(menu); }
// Splits the answer into separate outputs, each of which may be null. A front value of 255
// (PIT_NO_CHANGE) with refuel 1, for example, arrives as *front = 255 and *refuel = 1, so the
// caller has to test for 255 before using it as a compound.
int pitmenu_take_answer(void *, PitMenu *menu, int32_t *front, int32_t *rear, int32_t *refuel, int32_t *mode)
{
    // Left unset on purpose of the order below: it is read only after the take has returned 1. On
    // 0 the function leaves before touching the caller's outputs, which keep their old values.
    PitChoice choice;
    if (!raceui_pitmenu_take_result(menu, &choice))
        return 0;
    // The take has already used up the answer here, so a value whose pointer is null is lost; a
    // second call returns 0.
    if (front)
        *front = choice.front_compound;
    if (rear)
        *rear = choice.rear_compound;
    if (refuel)
        *refuel = choice.refuel;
    if (mode)
        *mode = choice.mode_choice;
    return 1;
}
// Keeps the movie loaded for the next stop; pitmenu_destroy is what ends the menu itself.
void pitmenu_close(void *, PitMenu *menu) { raceui_pitmenu_close(menu); }
void pitmenu_destroy(void *, PitMenu *menu) { raceui_pitmenu_destroy(menu); }

// A return of 0 does not mean that `out` is empty: it then holds the set remembered during this
// run, zeros at first.
int load_color_correction(void *, int replay, int32_t out[4]) { return raceui_load_color_correction_for(replay, out); }
// No length crosses the table: `events` is either null or the whole event list of 2088 bytes. The
// state goes in and comes back by value, so the caller keeps it.
int32_t mission_presentation(void *, const uint8_t *events, int32_t state)
{
    return raceui_mission_state_from_events(events, state);
}
int32_t mission_next_state(void *, int32_t state) { return raceui_mission_state_step(state); }

} // namespace

// The adapters have internal linkage, so other source files reach them only through the pointers
// stored here. A null table is left alone.
void screens_fill_race_present_hooks(RacePresentHooks *h)
{
    if (!h)
        return;
    h->raceui_pause_create = pause_create;
    h->raceui_pause_prepare = pause_prepare;
    h->raceui_pause_reopen = pause_reopen;
    h->raceui_pause_advance = pause_advance;
    h->raceui_pause_draw = pause_draw;
    h->raceui_pause_result = pause_result;
    h->raceui_pause_key = pause_key;
    h->raceui_pause_pointer = pause_pointer;
    h->raceui_pause_destroy = pause_destroy;
    h->raceui_result_open = result_open;
    h->raceui_result_open_mission = result_open_mission;
    h->raceui_licence_result_create = licence_result_create;
    h->raceui_result_set_sound_callback = result_set_sound;
    h->raceui_result_set_screen_callback = result_set_screen;
    h->raceui_result_update = result_update;
    h->raceui_result_confirm = result_confirm;
    h->raceui_result_key = result_key;
    h->raceui_result_draw = result_draw;
    h->raceui_result_done = result_done;
    h->raceui_result_retry_chosen = result_retry;
    h->result_screen_ready = result_ready;
    h->raceui_result_destroy = result_destroy;
    h->raceui_monitor_create = monitor_create;
    h->raceui_monitor_update = monitor_update;
    h->raceui_monitor_draw = monitor_draw;
    h->raceui_monitor_destroy = monitor_destroy;
    h->raceui_monitor_selected_car = monitor_selected_car;
    h->raceui_monitor_view_mode = monitor_view_mode;
    h->raceui_monitor_bar_car = monitor_bar_car;
    h->raceui_monitor_state = monitor_state;
    h->raceui_monitor_strength = monitor_strength;
    h->raceui_monitor_caption = monitor_caption;
    h->raceui_monitor_time_factor = monitor_time_factor;
    h->raceui_pitmenu_create = pitmenu_create;
    h->raceui_pitmenu_open = pitmenu_open;
    h->raceui_pitmenu_is_open = pitmenu_is_open;
    h->raceui_pitmenu_key = pitmenu_key;
    h->raceui_pitmenu_advance = pitmenu_advance;
    h->raceui_pitmenu_draw = pitmenu_draw;
    h->raceui_pitmenu_take_answer = pitmenu_take_answer;
    h->raceui_pitmenu_close = pitmenu_close;
    h->raceui_pitmenu_destroy = pitmenu_destroy;
    h->raceui_load_race_color_correction = load_color_correction;
    h->race_mission_presentation = mission_presentation;
    h->race_mission_next_state = mission_next_state;
}

namespace {

void logger_graph_draw(void *, LoggerRecording *view, float x, float y, float w, float h, float alpha,
                       const LoggerDrawOps *ops)
{
    logger_draw(view, x, y, w, h, alpha, ops);
}
/* the menus' four levels are the drag's dx, dy, zoom x and zoom y */
void logger_graph_grab(void *, LoggerRecording *view, float dx, float dy, float zx, float zy)
{
    logger_view_drag(view, dx, dy, zx, zy);
}
// Nonzero `kmh` selects km/h with metres, zero mph with miles.
void logger_graph_init(void *, LoggerRecording *view, int kmh) { logger_view_init(view, kmh); }
// A null `b` compares trace A with itself. If A is missing, or a trace has no samples or spacing,
// the view becomes invalid, and drawing and speeds then yield nothing and 0.
void logger_graph_setup(void *, LoggerRecording *view, const LoggerTrace *a, const LoggerTrace *b, int compare,
                        int32_t lap_time_a, int32_t lap_time_b)
{
    logger_view_setup(view, a, b, compare, lap_time_a, lap_time_b);
}
float logger_graph_speed(void *, const LoggerRecording *view, int32_t trace)
{
    return logger_speed_at_cursor(view, trace);
}
void logger_graph_span(void *, const LoggerRecording *view, float *start, float *end, float *cursor)
{
    logger_view_span(view, start, end, cursor);
}

} // namespace

// Expects an existing table. It fills the logger members alone and leaves the others as they are.
void screens_fill_menu_present_hooks(MenuPresentHooks *h)
{
    h->logger_draw_graph = logger_graph_draw;
    h->logger_recording_grab = logger_graph_grab;
    h->logger_recording_init = logger_graph_init;
    h->logger_recording_setup = logger_graph_setup;
    // Member and free function share a name but not a signature: the member has the extra first
    // argument, so the adapter is stored and not the function itself.
    h->logger_speed_at_cursor = logger_graph_speed;
    h->logger_view_span = logger_graph_span;
}
