/*
 * hud_local.h: the race display's record and what its files share.
 */
#ifndef KIVO_PRESENT_HUD_HUD_LOCAL_H
#define KIVO_PRESENT_HUD_HUD_LOCAL_H

#include "present/hud/hud.h"

#include "ui/data/ui_data.h"

#include <stddef.h>

enum {
    HUD_ELEMENT_COUNT = 54,
    HUD_MESSAGE_SLOTS = 8,
    HUD_PRELOAD_FONTS = 12,
    HUD_NO_TIME = 359999999
};

/* Element numbers the drawing files name. */
enum {
    HUD_EL_POSITION = 0, HUD_EL_LAP = 1, HUD_EL_BEST_TIME = 2, HUD_EL_LAST_TIME = 3, HUD_EL_POSITION_BASE = 4,
    HUD_EL_LAPTIME_ICON = 5, HUD_EL_SPEED_MPH = 6, HUD_EL_SPEED_KMPH = 7, HUD_EL_REV_BAR = 8, HUD_EL_GEAR_BASE = 9,
    HUD_EL_TIMING_LAMP = 10, HUD_EL_G_BASE = 11, HUD_EL_G_POINT = 12, HUD_EL_PEDALS = 13, HUD_EL_PEDAL_BAR = 14,
    HUD_EL_SIGN_ASM = 15, HUD_EL_FUEL_B0 = 18, HUD_EL_FUEL_B1 = 19, HUD_EL_POINT_TARGET = 20,
    HUD_EL_POINT_RIVAL = 21, HUD_EL_PANEL_BASE = 22, HUD_EL_KMPH = 23, HUD_EL_MPH = 24, HUD_EL_FUEL_A0 = 38,
    HUD_EL_FUEL_A1 = 39, HUD_EL_WRONGWAY = 40, HUD_EL_REPLAY_PLATE = 41, HUD_EL_LOGO_MINI = 42, HUD_EL_MARK_1ST = 43,
    HUD_EL_PYLON = 46, HUD_EL_TOTAL_TIME = 47, HUD_EL_TIRE_WEAR = 48, HUD_EL_REFUEL_BG = 49, HUD_EL_REFUEL_BAR = 50,
    HUD_EL_REFUEL_SCALE = 51, HUD_EL_BOOST = 52, HUD_EL_STEERING = 53
};

typedef struct HudElement {
    const char *name;
    VideoTexture *texture;
    int32_t width, height;
} HudElement;

struct HudFont {
    char spec[32];
    char name[32]; /* the name part of `spec`, before any variant or scale */
    UiFont font;
    /* Specs of one font name share one pair of textures, owned by the
     * first of them; with one atlas image face and outline are one. */
    VideoTexture *face, *outline;
    int32_t owns_face, owns_outline;
    int32_t variant;
    float scale_x, scale_y;
    int32_t loaded;
    HudFont *next;
};

typedef struct HudBlink {
    float value, phase, period, duty, on_rate, off_rate;
    int32_t cycles;
    int32_t steady;
} HudBlink;

typedef struct HudMessage {
    char text[48];
    uint32_t colour;
    float x, y, start, duration;
} HudMessage;

struct RaceHud {
    DiscVolume *volume;
    HudElement elements[HUD_ELEMENT_COUNT];
    HudFont *fonts;
    uint32_t preload_index;
    int32_t font_count;
    float position_shown;
    int32_t position_seen;
    int32_t speed_frames;
    int32_t speed_current, speed_previous;
    float sign_levels[3];
    HudBlink map_blink, warning_blink, hint_blink;
    float hint_fade;
    int32_t hint_digit;
    int32_t caption_car;
    float caption_alpha, caption_hold, caption_fade_in, caption_fade_out, caption_timer;
    int32_t caption_state;
    char caption_text[128];
    int32_t state_code;
    int32_t steering_seen;
    int32_t steering_previous_valid;
    float steering_previous;
    float penalty_time;
    float needle_angles[3];
    uint8_t *text_file;
    TextTable texts;
    int32_t texts_valid;
    const char *banner_text;
    float banner_hold, banner_fade, banner_time;
    int32_t finish_seen;
    float display_alpha;
    float effective_alpha;
    char music_title[96], music_second[96], music_seen[96], music_shown[96], music_shown_second[96];
    float music_text_alpha, music_timer;
    int32_t music_phase;
    float music_alpha, music_hold;
    float display_fade_rate;
    VideoTexture *map_texture;
    VideoTexture *course_picture;
    int32_t picture_width, picture_height;
    int32_t map_width, map_height;
    int32_t frame_width, frame_height;
    float origin_x, origin_z, map_scale, map_rotation;
    HudMessage messages[HUD_MESSAGE_SLOTS];
    float message_clock, message_next_free, message_last_start;
    int32_t icon_car;
    float icon_x, icon_y, icon_start;
    HudCarIconFn icon_callback;
    void *icon_owner;
};

/* The process-wide drawing state. */
typedef struct HudDrawState {
    int32_t widescreen;
    float alpha;
    float offset_y;
    float spacing;
} HudDrawState;

extern HudDrawState hud_state;

extern const char *const hud_element_names[HUD_ELEMENT_COUNT];

float hud_clamp(float v, float lo, float hi);
/* An alpha 0..1 (or more) as a byte: value x 256, clamped to 0..255. */
uint8_t hud_alpha_byte(float value);
void hud_rgba(uint8_t out[4], int r, int g, int b, int a);
/* A colour word's RGB with the alpha byte given. */
void hud_word_rgba(uint8_t out[4], uint32_t word, int a);
void hud_blink_step(HudBlink *blink, float dt);
void hud_blink_set(HudBlink *blink, float value, float period, float duty, float on_rate, float off_rate,
                   int32_t cycles, int32_t steady);
const HudElement *hud_element(const RaceHud *hud, int32_t element);
/* Element drawn with an explicit texture rectangle at (x, y + offset). */
void hud_draw_element_uv(RaceHud *hud, int32_t element, float x, float y, float width, float height, float u0,
                         float v0, float u1, float v1, const uint8_t colour[4]);
/* Placement of a box: x and y placed by the box size. */
void hud_place_box(const HudPlacement *p, float width, float height, float *x, float *y);
/* Per-race state back to its start values (the course map does it). */
void hud_reset_race_state(RaceHud *hud);
/* A copy of a font with both scales multiplied by f. */
HudFont hud_font_scaled(const HudFont *font, float fx, float fy);
float hud_font_line_height(const HudFont *font);
float hud_font_ascent(const HudFont *font);
VideoTexture *hud_texture_from_tex1(const uint8_t *bytes, uint64_t size, int32_t *width, int32_t *height);
/* "%s" of a race text, or the default when the text is missing or empty. */
const char *hud_text_or(const RaceHud *hud, const char *key, const char *fallback);
void hud_format_number(char *out, size_t size, const char *format, int64_t value);
void hud_draw_course_picture(RaceHud *hud, float strength);
void hud_draw_tyre_panel(RaceHud *hud, const HudFrame *frame);
/* The four tyre cells of a panel at (x, y) scaled by e. */
void hud_draw_tyre_cells(const HudFrame *frame, float x, float y, float e);
void hud_draw_digital_speed(RaceHud *hud, const HudPlacement *placement, int32_t speed);
void hud_draw_sign(RaceHud *hud, int32_t sign, int32_t level, float strength);
/* The three signs of the compact cluster from the frame's inputs. */
void hud_draw_signs_held(RaceHud *hud, const HudFrame *frame);
void hud_draw_pedal_bars(RaceHud *hud, float throttle, float brake);
void hud_draw_g_meter(RaceHud *hud, const HudFrame *frame);
/* The gear as drawn: '0' + gear, 'R' for reverse. */
void hud_gear_text(int32_t gear, char out[2]);

/* Pieces of the frame and the overlays, apart for their tests. */
void hud_format_total_time(uint32_t ms, char out[32]);
/* The countdown's strength and whole seconds (its number). */
float hud_countdown_strength(const HudFrame *frame, float start_alpha, int32_t *number);
/* The start fade: 0 while the display is hidden before the start, 1 once shown. */
float hud_start_fade(const HudFrame *frame);
void hud_intro_texts(const RaceHud *hud, const HudIntro *intro, char power[32], char tyres[64], char mode[96]);

#endif
