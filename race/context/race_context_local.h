/*
 * race_context_local.h: the race context record and what the race flow's
 * files share: the module-wide state of the running race (the hook
 * context, the human cars and their pending controls, the next field
 * size), the view's calls with their null answers, and the calls into
 * the parts of the race flow that are not here yet (race_later.cpp).
 */
#ifndef KIVO_RACE_CONTEXT_RACE_CONTEXT_LOCAL_H
#define KIVO_RACE_CONTEXT_RACE_CONTEXT_LOCAL_H

#include <stdio.h>

#include "race/lifted/race_pictures.h"
#include "race/race.h"

#include "menu/menu.h"

#include "platform/input.h"

#define RACE_STEP_SECONDS (1.0 / 60.0)
#define RACE_THUMB_W 128
#define RACE_THUMB_H 96
#define RACE_ENTRY_NAME_SIZE 128
#define RACE_COMMANDS_FIRST 14400

/* One player's recorded controls, 32 bytes a step. */
typedef struct RaceCommands {
    uint8_t *data;
    int32_t count;
    int32_t capacity;
    int32_t cursor;     /* the next command a replay feeds */
    int32_t incomplete; /* a record was lost: the recording stopped */
} RaceCommands;

/* A console replay's keyframes of one car: the step each is put back
 * before, and the next one due (race_replay_keyframes.cpp). */
typedef struct RaceKeyframes {
    uint32_t count;
    uint32_t cursor;
    uint64_t frame[REPLAY_KEYFRAMES_MAX];
    uint8_t state[REPLAY_KEYFRAMES_MAX][REPLAY_KEYFRAME_BYTES];
} RaceKeyframes;

/* A player's controls as the race input leaves them for the driver-input
 * hook. */
typedef struct PendingControls {
    uint8_t flags;
    uint8_t device;
    uint8_t special;
    int8_t gear;
    int16_t steering;
    int16_t accelerator;
    int16_t brake;
    int16_t reverse;
    int16_t side_brake;
} PendingControls;

struct RaceContext {
    char *disc_path;
    RaceView *view;
    RaceView *preview_view; /* the menus' course preview, made when first asked */
    RaceSession *session;
    int32_t scene_loading;
    int32_t scene_ready;
    int32_t opponent_slots;
    /* the race camera: the course's start-camera shots and TV cameras
     * (opened once a race) and whether they showed the race this frame */
    StartCamera *start_shots;
    int32_t start_shots_opened;
    int32_t start_camera_active;
    int32_t start_camera_end; /* a replay's step its start camera ends at, -1 not yet known */
    DiveCameraBank *dive_bank;
    int32_t dive_bank_tried;
    int32_t dive_active;
    /* the replay's dive camera: the course's camera points (opened once
     * a race), the followed car's last position, the music's next cue
     * and the on-car point last logged */
    DiveCueDirector *dive_points;
    int32_t dive_points_opened;
    int32_t dive_prev_valid;
    float dive_prev_position[3];
    float music_cue_wait;
    int32_t music_cue_passed;
    int32_t dive_logged_point;
    /* the replay's time factor (1 ... 4) and its spring: value, target,
     * velocity */
    float replay_speed_factor;
    float replay_speed_spring[3];
    /* the chase camera's sense of speed, and its orbit round the car
     * while the right mouse button is held */
    float prev_speed, smoothed_accel, lag_offset[3], shake_energy, shake_phase;
    RaceOrbit orbit;
    /* the split battle's two cameras, one a player */
    RaceSplitCamera split_cameras[2];
    double film_clock; /* seconds of the test film's camera */
    int32_t laps;
    int32_t time_trial;
    /* strike block: last elimination serial seen, then the strike */
    uint32_t strike_serial_seen;
    int32_t strike_pending, strike_kind;
    uint32_t strike_serial;
    int32_t strike_active, strike_thunder;
    /* the custom race's failure */
    int32_t fail_failed, fail_retry_taken;
    int32_t fail_running, fail_lap, fail_time;
    int32_t fail_elimination_test;
    void *fail_screen;
    int32_t scene_building;
    int32_t race_mode;
    int32_t tyre;
    int32_t manual;
    int32_t asm_aid;
    int32_t tcs;
    int32_t split_battle;
    RaceRequest request_2p;
    FullCarRecord split_car_records[2];
    FullCarRecord player_car_record;
    int32_t has_player_car_record;
    void *hud_2p;
    int32_t view_2p;
    int32_t view_key_2p;
    int32_t look_back_2p;
    int32_t retry_requested;
    int32_t spectator;
    int32_t spectator_race;
    MenuHost *host_project;
    int32_t vuvid_level, vuvid_stats_done;
    uint32_t buttons_held;
    uint32_t buttons_pressed;
    int32_t licence_held;
    int32_t quick_tune[6];
    double finish_time;
    int32_t finish_steps;
    int32_t car_ids[RACE_OFFICIAL_MAX];
    double step_time;
    SDL_GameController *pad_1p;
    DiscVolume *disc;
    void *hud;
    float overlay_dt; /* the frame time the overlay is drawn with */
    void *race_sound;
    int32_t pit_crew_state[2];
    int32_t pit_kind;
    int32_t bgm_volume;
    int32_t bgm_on;
    int32_t se_volume;
    int32_t speed_mph;
    float shown_speed;
    int32_t shown_speed_valid;
    int32_t view_1p;
    int32_t view_key;
    int32_t look_back;
    int32_t ghost_key, ghost_hidden;
    int32_t best_line_shown, best_line_key;
    uint64_t brake_press_ms;
    int32_t brake_held;
    int32_t reverse_held;
    char course_map_name[32];
    void *result_screen;
    int32_t mission_state;
    FILE *pad_capture;
    void *pause_screen;
    void *pause_screen_ready;
    int32_t quit_requested;
    char entry_names[RACE_OFFICIAL_MAX][RACE_ENTRY_NAME_SIZE];
    char car_names[RACE_OFFICIAL_MAX][RACE_NAME_SIZE];
    int32_t inspection_camera;
    /* the inspection camera's flight, placed at the view's camera */
    int32_t inspection_placed;
    float inspection_eye[3], inspection_yaw, inspection_pitch, inspection_lens[3];
    /* the camera last given to the race view (eye, basis, focal x, y, near)
     * and whether the view shows the player's car */
    int32_t view_camera_set;
    float view_eye[3], view_basis[9], view_lens[3];
    int32_t view_visible;
    /* the cinema camera (F9): mode 0 free, 1 following, 2 riding the car;
     * angles in radians, relative to the car while riding it */
    int32_t cinema_on, cinema_placed, cinema_mode, cinema_car, cinema_aim, cinema_hud_hidden;
    int32_t cinema_hold, cinema_saved_held;
    float cinema_eye[3], cinema_basis[9], cinema_lens[3], cinema_car_position[3], mount_offset[3];
    float cinema_yaw, cinema_pitch, cinema_roll, cinema_velocity[3], look_delta[2];
    /* the cinema's depth of field: mode 0 off, 1 f/2.8, 2 f/5.6, 3 f/11;
     * the focus (m), kept on the followed car while auto focus is on; the
     * passes' grabs (the current pass, the running average) */
    int32_t dof_mode, auto_focus;
    float focus_distance;
    struct VideoTexture *dof_grabs[2];
    /* the colour correction over the race frame, and the frozen frame
     * behind a failed licence test's result */
    struct ScreenGrade *screen_grade;
    struct VideoTexture *result_backdrop;
    /* the race camera under the cinema, put back when it ends */
    float saved_eye[3], saved_basis[9], saved_lens[3];
    int32_t saved_visible;
    /* recorded commands of both players and the replay thumbnail */
    RaceCommands commands, commands_2p;
    uint8_t thumbnail[RACE_THUMB_W * RACE_THUMB_H * 3];
    int32_t thumbnail_kind;
    int32_t paused;
    int32_t replay_playing, replay_requested, replay_native_float;
    int32_t demonstration;
    int32_t race_held;
    int32_t replay_view;
    int32_t countdown_seen;
    double replay_end_time;
    int32_t replay_end_steps;
    uint32_t step_count;
    /* restart parameters */
    char course_code[32];
    char car_code[RACE_NAME_SIZE];
    int32_t car_colour;
    int32_t opponent_count;
    char opponent_names[RACE_OPPONENTS_MAX][RACE_NAME_SIZE];
    int32_t opponent_colours[RACE_OPPONENTS_MAX];
    int32_t has_opponent_colours;
    /* the prepared request of the running race and what it refers to */
    int32_t prepared;
    RaceRequest prepared_request;
    uint8_t prepared_race_row[RACE_ROW_SIZE];
    FullCarRecord prepared_cars[RACE_OFFICIAL_MAX];
    uint32_t prepared_seed;
    int32_t power_unit;
    /* the running race is the native-float build's */
    int32_t native_float;
    /* the hooks of the lifted race belong to this context */
    int32_t hooks_installed;
    /* the console replay decoder, made on first need */
    void *replay_decoder;
    /* the best-lap ghost kept from race to race (race_ghost_keep.cpp) */
    int32_t ghost_kept;
    char ghost_course[32];
    char ghost_car[RACE_NAME_SIZE];
    uint8_t ghost_car_state[REPLAY_GHOST_STATE_BYTES];
    int32_t ghost_tick_offset;
    float ghost_fraction;
    int32_t ghost_time;
    uint8_t *ghost_commands;
    uint64_t ghost_command_count;
    /* the result screen: opened once (or found missing), confirm held in
     * the last frame, the test confirm's pulse counter */
    int32_t result_screen_tried;
    int32_t result_confirm_held;
    int32_t result_confirm_pulse;
    /* player 1's pad as last polled (-1 none) and its buttons held then:
     * Start, D-pad up, down, left, right, A, B */
    int32_t pad_1p_id;
    int32_t pad_buttons[7];
    /* the data logger (race_logger.cpp): trace A of car 0, trace B of
     * car 1, their recorders over owned point buffers, and a trace's car
     * code and colour when a chosen recording replaced it */
    TelemetryRecorder logger_recorder[2];
    LoggerTrace logger_trace[2];
    uint8_t *logger_points[2];
    int32_t telemetry_on, analysis_mode;
    uint64_t analysis_steps;
    uint32_t logger_times[2];
    char logger_names[2][96];
    int32_t logger_colours[2];

    /* the installed replay's keyframes of car 0 and car 1 */
    RaceKeyframes keyframes[2];
    /* the licence attempt's ghost (race_licence_ghost.cpp): the running
     * attempt's poses, the kept attempt's with its time, course and car;
     * the session's second car is the best-lap ghost */
    uint8_t *licence_poses;
    uint64_t licence_pose_count, licence_pose_capacity;
    uint8_t *kept_poses;
    uint64_t kept_pose_count, kept_pose_capacity;
    int32_t kept_attempt_time;
    char kept_course[32], kept_car[RACE_NAME_SIZE];
    int32_t licence_ghost_kept;
    int32_t ghost_mode;

    /* player 2's pad bits held last frame, in the order the split battle
     * reads them: Start, up, down, left, right, cross, circle */
    int32_t pad_2p_buttons[7];
    /* the replay controller's buttons held last frame, one a replay
     * command: X, B, A, left stick, D-pad up, down, Y (Start is player
     * 1's) */
    int32_t replay_buttons[7];
    /* KIVO_LICENSE_RESULT_KEYS: seconds into the licence result and the
     * pairs already played */
    double licence_keys_clock;
    int32_t licence_keys_played;
    /* the replay controls and their caption (a text key, its seconds
     * left, its strength) */
    int32_t replay_bgm_toggle, replay_fast, replay_onboard, replay_car, replay_speed_on;
    const char *replay_caption;
    double replay_caption_timer;
    float replay_caption_strength;
    /* the V-Uvid race monitor while the computer driver drives, and the
     * pit menu with the car it opened for; touched 1 once a key reached
     * it, 2 once the race's timeout was stopped for it; each is asked
     * for once (the monitor once while the computer driver drives) */
    RaceMonitor *race_monitor;
    PitMenu *pit_menu;
    int32_t pit_menu_car, pit_menu_touched;
    int32_t race_monitor_tried, pit_menu_tried;
    /* the licence staff scene of an examination
     * (race_licence_scene_run.cpp): the package's figures and motion, the
     * scene's state and fade, the place in use (heading turned), the
     * staff and the ground under each; the camera cycle carried from one
     * attempt to the next */
    RaceLicenceScene *scene_motion;
    LicenceStaffState scene_state;
    LicenceSceneFade scene_fade;
    float authored_place[4];
    LicenceStaffPlace figure_places[3];
    CourseHit figure_ground[3];
    int32_t scene_camera_next;
    /* the player's recording, trace A and thumbnail kind set aside while
     * a licence demonstration plays (race_licence_demo.cpp) */
    uint8_t *saved_commands;
    int32_t saved_command_count, saved_command_capacity;
    int32_t saved_thumbnail_kind;
    LoggerTrace saved_trace_a;
    /* the licence start camera of an examination (race_licence_camera.cpp):
     * the course's camera motion, tried once a race, the grid place and
     * heading it is placed from and the frames it has left */
    RaceMotion *start_motion;
    int32_t start_camera_started;
    float start_camera_place[3], start_camera_heading;
    int32_t start_camera_frames;
    /* the race behind the licence or pre-race menu
     * (race_licence_backdrop.cpp): the request (with its own random
     * state) and commands its session plays, the steps fed and run, car
     * 0's grid place and heading at the session's start and its pose as
     * last shown, the course's camera motion and pre-grid shots, the
     * loop's fade and restarts; refused once its start failed, until the
     * next race */
    RaceRequest backdrop_request;
    uint32_t backdrop_seed;
    uint8_t *backdrop_commands;
    uint64_t backdrop_command_count, backdrop_step;
    int32_t backdrop_running, backdrop_refused;
    double backdrop_time;
    int32_t backdrop_frames;
    float backdrop_place[3], backdrop_heading;
    float backdrop_position[3], backdrop_basis[9], backdrop_body[12];
    int32_t backdrop_posed;
    float backdrop_distance;
    RaceMotion *backdrop_motion;
    GridCameraBank *grid_bank;
    int32_t grid_bank_tried;
    DemoCycle backdrop_cycle;
    uint32_t backdrop_restarts;
    /* the pit crews of the race's course (race_pit_scene.cpp) */
    RacePitScene *pit_scene;
    /* the course's smoke and flake sets (race_particles.cpp); the line of
     * the hook path printed (bit 0 smoke, bit 1 flakes) */
    EnvParticleSet *env_particles;
    EnvEmitterSet *particles;
    uint32_t particle_traced;
    /* the pit camera's variants' seed, and whether it shows the race */
    uint32_t pit_camera_seed;
    int32_t pit_camera_shown;
};

/* Module-wide state of the running race */
extern RaceContext *race_hook_context;
extern uint32_t race_human_car[2];
extern PendingControls race_pending[2];

/* The view's calls (race_view.cpp) */
RaceView *race_view_create(const char *image_path);
void race_view_destroy(RaceView *view);
int race_view_start_load(RaceView *view, const char *course, const char *car, int32_t colour);
int race_view_poll_loader(RaceView *view, int discard);
void race_view_unload(RaceView *view);
void race_view_set_field_cars(RaceView *view, const char *const *cars, const int32_t *colours, int32_t count);
void race_view_set_slot_parts(RaceView *view, int32_t slot, const char *wheel, const char *wing);
void race_view_set_driver_controls(RaceView *view, int32_t slot, const uint32_t words[4],
                                   const RaceDriverFigure *figure);
void race_view_set_strike(RaceView *view, float t, int32_t seed);
void race_view_set_clock(RaceView *view, double seconds);
int race_view_draw(RaceView *view);
/* One player's half of the split screen (top and height on the 448-row
 * screen) and a rear-view mirror inset of the player's car. */
int race_view_draw_split(RaceView *view, int32_t slot, int show_car, float top, float height);
int race_view_draw_inset(RaceView *view, int32_t slot, float x, float y, float w, float h);
/* One loaded car alone in a rectangle of the virtual screen: its side
 * icon, or its large portrait. */
void race_view_draw_car_icon(RaceView *view, int32_t slot, float x, float y, float w, float h);
void race_view_draw_car_large(RaceView *view, int32_t slot, float x, float y, float w, float h);
/* The cars the view drew in its last frame (0 unknown). */
int race_view_drawn_car_count(void);
int race_view_draw_backdrop(RaceView *view);
int race_view_draw_preview(RaceView *view);
void race_view_orbit(RaceView *view, float yaw, float distance);
void race_view_set_player_pose(RaceView *view, const float position[3], const float basis[9], const float body[12]);
void race_view_set_opponent_pose(RaceView *view, int32_t index, const float position[3], const float basis[9],
                                 const float body[12]);
void race_view_set_wheel_spin(RaceView *view, int32_t index, float degrees);
void race_view_set_camera(RaceView *view, const float eye[3], const float basis[9], float focal_x, float focal_y,
                          float near_plane);
void race_view_set_visible(RaceView *view, int on);
void race_view_set_camera_extra(RaceView *view, const float shear[2]);
int race_view_get_car_mount(const RaceView *view, int32_t slot, int32_t index, uint8_t out[32]);
int race_view_get_course_bytes(const RaceView *view, const uint8_t **bytes, size_t *size);
void race_view_set_env_particles(RaceView *view, void *system);
void race_view_set_emitter_particles(RaceView *view, void *system);
void race_view_snapshot_frame(RaceView *view);
void race_view_set_wheel_overlay(RaceView *view, int32_t slot, const float amount[4]);
void race_view_set_wheel_spin_blend(RaceView *view, int32_t slot, const float a[4], const float b[4], float t);
void race_view_set_slot_car_state(RaceView *view, int32_t slot, void *state);
const struct Car4Header *race_view_car_info(const RaceView *view, int32_t slot);
CourseGadgets *race_view_set_gadget_set(RaceView *view, int32_t index);
void race_view_set_color_grade(RaceView *view, const float grade[6]);
void race_view_set_slot_afterfire(RaceView *view, int32_t slot, const float rows[3][4], int on);
void race_view_set_assist_source(RaceView *view, uint32_t table, int32_t line);
int race_view_update_assist_line(RaceView *view, const char *course, int on, float speed_kmh);
int race_view_load_best_line(RaceView *view, const char *course, int on);
/* The driving line on the road for this frame (race_assist.cpp). */
void race_update_assist_line(RaceContext *context);
void race_view_set_slot_fx(RaceView *view, int32_t slot, const float position[3], const float basis[9], float shade_a,
                           float shade_b);

/* The lifted race's hooks of the players' cars (race_input_hooks.cpp) */
void race_install_input_hooks(RaceContext *context);
void race_remove_input_hooks(RaceContext *context);
void race_commands_clear(RaceCommands *commands);
void race_commands_free(RaceCommands *commands);
void race_stop_rumble(void);

/* Player 1's pad buttons for the race screens (and in a split battle
 * player 2's), once a frame from the race step (race_screens.cpp). */
void race_poll_pads(RaceContext *context);
/* The replay's keys and caption (race_screens_replay.cpp): a key of the
 * keyboard, the caption's fade stepped with the race and drawn over the
 * replay, and the car the replay follows (in a live race the race
 * monitor's choice, else 0). */
void race_replay_key(RaceContext *context, int32_t key);
void race_step_replay_caption(RaceContext *context, double dt);
/* The scripted replay buttons due at the replay's command, once a step. */
void race_step_replay_buttons(RaceContext *context);
void race_draw_replay_caption(RaceContext *context, RaceHud *hud);
int32_t race_followed_car(const RaceContext *context);
/* The native result table (race_screens_native.cpp): its scroll and
 * memories reset as a result screen opens; 1 when a field of seven or
 * more cars takes the table (drawn once every car finished) instead of
 * the result movie. */
void race_reset_native_result(void);
int race_update_native_result(RaceContext *context);
/* Parts of the race flow that are not here yet: each gives its nothing
 * answer (race_later.cpp). */
void race_update_cameras(RaceContext *context, double dt);
void race_keep_licence_ghost(RaceContext *context);
int race_has_ghost(const RaceContext *context);
/* 1 stored (or nothing to store) */
int race_store_vuvid_stats(RaceContext *context, MenuHost *host);
/* The race-mode driver value: 1 or 3 while the player's computer driver
 * drives (a V-Uvid race), 0 without a session (race_monitor.cpp). */
int32_t race_vuvid_mode(const RaceContext *context);
/* The V-Uvid race monitor (race_monitor.cpp): kept alive, fed its
 * standings and the pad each frame; its order and sound callbacks (the
 * owner is the context); drawn over the race and freed with its screens. */
void race_update_vuvid_monitor(RaceContext *context, float dt);
void race_vuvid_order(void *owner, int32_t type, int32_t value);
void race_monitor_sound(void *owner, int32_t kind);
/* The pit menu (race_pit_menu.cpp): opened for each stop the race asks
 * for, its answer passed on, closed when the race is done with it. */
void race_update_pit_menu(RaceContext *context, float dt);
void race_draw_vuvid_screens(RaceContext *context);
void race_free_vuvid_screens(RaceContext *context);

/* The best time and top speed the quick menus show (the career race
 * record's), set back for a new entry list (race_record.cpp). */
void race_reset_shown_best(void);

/* The race sound (race_sound.cpp): made when the scene is ready, fed once
 * per fixed step, ticked while paused, destroyed with the race. */
void race_sound_begin(RaceContext *context);
void race_sound_step(RaceContext *context);
void race_sound_idle(RaceContext *context, double dt);
void race_sound_pause(RaceContext *context, int paused);
/* One step's events (the pit crews' cues and refuel loop) to the race sound. */
void race_sound_play_events(RaceContext *context, const RaceSoundEvents *events);
void race_sound_end(RaceContext *context);
/* In a replay, once a step: the race music's end cue as the commands run
 * out. */
void race_sound_replay_end_cue(RaceContext *context);
/* The start's sound, once the count-down reaches the followed car. */
void race_sound_countdown(RaceContext *context);
/* The first six official cars' exhaust puffs handed to the view's flames. */
void race_sound_feed_afterfire(RaceContext *context);
/* A menu sound by name at the race's effect volume (the race screens'). */
void race_sound_menu_se(RaceContext *context, const char *name);
/* The race screens (race_screens.cpp): Esc's pause, the pause screen's
 * frame and answer, and every screen freed with the race's presentation. */
void race_toggle_pause(RaceContext *context);
/* The pause screen made ahead during the scene load and prepared a step
 * a call (1 once ready, or when none can be made; none in a replay). */
int race_prepare_pause_screen(RaceContext *context);
/* KIVO_RACE_PAUSE's pause and keys, once a frame from the race step
 * (race_pause_script.cpp). */
void race_step_scripted_pause(RaceContext *context, double dt);
void race_update_pause_screen(RaceContext *context, float dt);
void race_update_result_screen(RaceContext *context, float dt);
void race_free_screens(RaceContext *context);
/* The playing music's two title lines, empty without them. */
void race_sound_music_title(RaceContext *context, char *title, size_t size, char *second, size_t second_size);
/* Frees the race's camera banks (at the race's end). */
void race_end_cameras(RaceContext *context);
/* 1 when the course's start camera showed the count-down this frame. */
int race_update_start_camera(RaceContext *context);
/* The race view's camera, kept as the context's current camera. */
void race_show_camera(RaceContext *context, const float eye[3], const float basis[9], float focal_x, float focal_y,
                      float near_plane);
/* Whether the view shows the player's car, kept with the camera. */
void race_show_car(RaceContext *context, int on);
/* The inspection camera's flight over the race camera (F3). */
void race_update_inspection_camera(RaceContext *context, double dt);
/* The cinema camera over the race camera, which it keeps to put back. */
void race_update_cinema_camera(RaceContext *context, double dt);
/* The test film's camera (KIVO_RACE_FILM orbit, crane or low) over the
 * race camera. */
void race_update_film_camera(RaceContext *context, double dt);
/* The split battle's cameras (race_split_cameras.cpp): one player's
 * on-car camera into its entry, both players' with the listener between
 * them, and the orbit let go whenever the chase camera does not show the
 * race (relative mouse mode left when the orbit had it). */
void race_update_split_camera(RaceContext *context, int32_t player);
void race_update_split_cameras(RaceContext *context);
void race_apply_mouse_orbit(RaceContext *context, int32_t kind, float eye[3], float basis[9], double dt);
void race_reset_mouse_orbit(RaceContext *context);
/* The split battle's halves, each from its player's camera, with the
 * rear-view mirror of the in-car and roof kinds (1 when a half drew). */
int race_draw_split_halves(RaceContext *context);
/* A car's camera mount record: offset, three turns in degrees, the lens
 * value and a word of its own; focal y of the race cameras from their
 * focal x. */
typedef struct RaceCameraMount {
    float offset[3];
    float angles[3];
    float lens;
    uint32_t word;
} RaceCameraMount;
static_assert(sizeof(RaceCameraMount) == 32, "32-byte mount records");
#define RACE_FOCAL_ASPECT 1.30122f
/* The focal value of a car's camera mount of a kind with its lens value. */
float race_mount_focal(int32_t kind, float lens);
/* The focal value of a mount's own lens value. */
float race_lens_focal(float lens);
/* The focal scale of a camera kind for the sense of speed (1 none). */
float race_speed_fov_scale(int32_t kind);
/* The view's camera rows (right, up, back) from a car camera's matrix,
 * whose rows run up, back, right. */
void race_camera_basis_from_mount(const float mount[9], float basis[9]);
/* An on-car camera looking back: the roof camera (kind 6) turns where it
 * stands, every other kind looks back from the place mirrored through the
 * car's middle; `offset` is the mount's offset from the car. */
void race_camera_look_back(int32_t kind, const float offset[3], float eye[3], float basis[9]);
/* Points the view's camera from eye at target, rolled by degrees: 0 when
 * they meet or the camera looks straight up or down. */
int race_apply_look_at_camera(RaceContext *context, const float eye[3], const float target[3], float roll,
                              float focal_x, float focal_y);
void race_update_view_poses(RaceContext *context);
/* Turns rows a and b of a camera basis by degrees within their plane. */
void race_turn_rows(float basis[9], int a, int b, float degrees);
/* The replay's dive camera over the course's camera points: 1 when it
 * set the view's camera; freed with the race. */
int race_update_dive_camera(RaceContext *context);
void race_end_dive_camera(RaceContext *context);
/* The dive camera's colour grade on the view while it shows the race,
 * else none. */
void race_show_dive_grade(RaceContext *context);
/* The race sound told of a camera cut; the seconds to the race music's
 * next cue mark (NaN none) and whether one went by. */
void race_sound_note_camera_cut(RaceContext *context);
float race_sound_music_cue_wait(RaceContext *context, int32_t *passed);
/* The listener at the race camera as it now stands, with the on-car
 * camera's kind (-1 another camera). */
void race_sound_attach_camera(RaceContext *context, int32_t view_kind);
/* The split battle's listener between both players' cameras and kinds,
 * with the music's volume (-1 none). */
void race_sound_attach_split_listener(RaceContext *context, const float eye[3], const float basis[9],
                                      const float eye_2p[3], const float basis_2p[9], int32_t kind, int32_t kind_2p,
                                      int32_t music);
/* The custom modes' fail screen (race_fail_screen.cpp): freed with the
 * race; its movie advanced, a due key and the test key delivered once a
 * race frame; the field size the next race is prepared with (0 none). */
void race_free_fail_screen(RaceContext *context);
void race_step_fail_screen(RaceContext *context);
int32_t race_next_field_size(void);
/* The race music silent while on, still advancing. */
void race_sound_set_music_silent(RaceContext *context, int on);
/* 1 when the race view drew the race */
int race_draw(RaceContext *context);
/* One drawing of the race view (race_draw's passes each make one). */
int race_draw_view(RaceContext *context);
/* The depth of field's grabs, freed with the race. */
void race_free_depth_of_field(RaceContext *context);
/* The race display: made and one font preloaded per call while the scene
 * loads (1 when done or there is none), freed with the race. */
int race_display_prepare(RaceContext *context);
void race_display_free(RaceContext *context);
/* The first player's display, or the second's in a split battle, made
 * when missing (null without the presentation). */
RaceHud *race_display_ready(RaceContext *context, int second);
/* The car pictures the screens ask the race for, the context as owner:
 * the display's icon beside a gap message, a result row's car and the
 * race monitor's native widgets. */
void race_hud_car_icon(void *owner, int32_t car, float x, float y, float w, float h, float alpha);
void race_draw_car_icon(void *owner, int32_t car, float x, float y, float w, float h, const uint8_t *colour);
void race_monitor_draw_widget(void *owner, const char *name, float x, float y, float w, float h,
                              const uint8_t *colour);
/* The race display's frame of official car `shown`, a split battle's half
 * when `split`: 0 (the frame zeroed) without the car's status. */
int race_fill_hud_frame(RaceContext *context, int32_t shown, int split, HudFrame *frame);
/* The elimination mode's panel, strike and banners over the race. */
void race_draw_elimination_panel(RaceContext *context, RaceHud *hud);

/* The licence staff scene (race_licence_scene_run.cpp): set up by the
 * preparation of an examination outside a demonstration, its staff
 * drawn after the race view's frame with the fade over them, released
 * at the race's end (the camera cycle kept). */
void race_licence_scene_prepare(RaceContext *context, const RaceRequest *request);
void race_draw_licence_scene(RaceContext *context);
void race_licence_scene_end(RaceContext *context);
/* The pit crews (race_pit_scene.cpp): loaded once the race scene is
 * ready, stepped each 1/60 s, the pit menu's work offered to every crew,
 * drawn after the race view's frame, released at the race's end. */
void race_pit_scene_load(RaceContext *context);
void race_step_pit_scene(RaceContext *context);
/* The followed car's pit camera over the race camera while its crew
 * has a shot: 1 shown. */
int race_show_pit_camera(RaceContext *context);
void race_prepare_pit_crews(RaceContext *context, int tyres, int refuel);
void race_draw_pit_scene(RaceContext *context);
void race_pit_scene_end(RaceContext *context);

/* The course particles (race_particles.cpp): made and attached, with the
 * effect hooks, once the race scene has loaded; stepped once a fixed
 * step; detached, unhooked and freed at the race's end. */
void race_particles_load(RaceContext *context);
void race_step_particles(RaceContext *context);
void race_particles_end(RaceContext *context);
/* The licence cameras (race_licence_camera.cpp): the start camera's step
 * in a licence test outside a replay; the start camera and the scene's
 * camera given to the view (1 placed); a motion camera (local eye,
 * target, up; full field of view in radians) placed from a reference
 * pose; the start camera's motion released with the race. */
void race_step_licence_start_camera(RaceContext *context);
int race_show_licence_start_camera(RaceContext *context);
int race_show_licence_scene_camera(RaceContext *context);
int race_apply_motion_camera(RaceContext *context, const float camera[9], float fov, const float place[3],
                             float heading);
/* A motion camera's local eye, target and up turned by the heading about
 * the vertical and moved to the place: the eye and the view's basis rows
 * right, up, back (0 when eye and target meet or up lies along them). */
int race_motion_camera_frame(const float local[9], const float place[3], float heading, float eye[3],
                             float basis[9]);
void race_licence_camera_end(RaceContext *context);
/* The start camera's seconds of a RACE row (byte 64: 1 eight, 2 ten,
 * 3 none, else byte 65's value) and the course file's camera motion
 * (null without one). */
int32_t race_start_camera_seconds(const uint8_t *row);
RaceMotion *race_open_course_motion(RaceContext *context);
/* The backdrop from its beginning for the menus after a race: the
 * pre-grid shots and the start camera from their first, the race behind
 * the menu started again when next shown. */
void race_backdrop_reset(RaceContext *context);
/* The backdrop's buffers, motion and banks released with the race. */
void race_backdrop_end(RaceContext *context);
/* A licence label's demonstration read from the disc ("us" put in
 * front unless it is there): 1 with a record that has commands and
 * sound keyframes, or 0 with the reason (race_licence_demo.cpp). */
int race_read_demonstration(RaceContext *context, const char *label, ReplayRecord *record, char *msg, size_t size);
/* An official car's pose as the view takes it: position, basis and the
 * four wheels' (steer, spin, height); 0 without one (race_poses.cpp). */
int race_car_view_pose(const RaceSession *session, int32_t official, float position[3], float basis[9],
                       float body[12]);
/* The models' table as registered (race_licence_scene_run.cpp); never
 * null, every member null until the models register. */
const RaceModelHooks *race_model_hooks(void);

/* 1 once the finished race's result screen is done with (race_results.cpp). */
int race_result_screen_done(const RaceContext *context);

/* The unit choices of the game options into the context (may be null);
 * with `only_set`, a missing velocity unit leaves the choice as it is. */
void race_units_read(RaceContext *context, MenuHost *host, int only_set);

/* A decimal environment switch, or the fallback when unset or empty. */
double race_env_number(const char *name, double fallback);

/* The kept best-lap ghost into the session just made, for a two-car
 * time trial (or licence test) on its course with its car, outside a
 * replay other than an analysis (race_ghost_keep.cpp). */
void race_install_kept_ghost(RaceContext *context, const char *course, const char *car, int32_t time_trial,
                             int32_t exam_kind);

/* The data logger's share of the race (race_logger.cpp): the traces
 * set up by the preparation of race r (0 with the reason when the point
 * buffers cannot be had), freed with the context; the menus' trace
 * records refreshed from the recorders; a recorder started empty. */
int race_logger_setup(RaceContext *context, const RaceRequest *r, char *msg, size_t size);
void race_logger_free(RaceContext *context);
void race_logger_sync(RaceContext *context);
void race_logger_start_trace(TelemetryRecorder *recorder, uint8_t *points, float course_length);

/* A replay record's keyframe table (race_replay_keyframes.cpp): 1 when
 * every keyframe lies whole in its console data, at most
 * REPLAY_KEYFRAMES_MAX a car in rising steps; taking it copies the
 * states; the due ones are put back before the playback's next step. */
int race_keyframes_valid(const ReplayRecord *record);
void race_take_keyframes(RaceContext *context, const ReplayRecord *record);
void race_restore_due_keyframes(RaceContext *context);

/* The licence attempt's ghost (race_licence_ghost.cpp): the passing
 * attempt kept when better; slot 1 each frame as the best-lap ghost or
 * the kept attempt shows it (the player's pose given when `have_pose`);
 * the kept attempt handed out as a ghost record (borrowing its poses)
 * and taken from one for the running licence test. */
void race_keep_licence_attempt(RaceContext *context);
/* A ghost record's head: kind 1, course, car, the context's colour, one
 * lap, and the time as its length and lap time (race_ghost_keep.cpp). */
void race_ghost_record_head(const RaceContext *context, ReplayRecord *record, const char *course, const char *car,
                            int32_t time_ms);
void race_update_ghost_slot(RaceContext *context, const float position[3], const float basis[9],
                            const float body[12], int have_pose);
int race_export_licence_ghost(const RaceContext *context, ReplayRecord *record);
int race_import_licence_ghost(RaceContext *context, const ReplayRecord *record);
void race_view_set_slot_opacity(RaceView *view, int32_t index, float opacity);

/* The race presentation's table as registered (race_present.cpp); never
 * null, every member null until the presentation registers. */
const RacePresentHooks *race_present_hooks(void);

#endif
