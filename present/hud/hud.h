/*
 * hud.h: the race display drawn over a running race: its pictures, race
 * fonts and race texts, the placed drawing primitives, the messages, the
 * course map, the two meter clusters, the race-state line and start
 * information, the overlays the race session draws in replays and menus,
 * the race monitor's native widgets, and the per-frame draw.
 *
 * The race session owns one RaceHud per view; it fills a HudFrame each
 * frame (race.h) and calls hud_draw. All drawing goes through the video
 * layer's 2D batch on the virtual screen the entries set. Main thread only;
 * the drawing state (widescreen, alpha factor, vertical offset, letter
 * spacing) is process-wide.
 *
 * Colours passed as RGBA8 are four bytes; colour words (messages, monitor
 * chips) hold red in bits 0-7, green 8-15, blue 16-23 and half the alpha
 * in bits 24-31 (0x80 opaque).
 */
#ifndef KIVO_PRESENT_HUD_HUD_H
#define KIVO_PRESENT_HUD_HUD_H

#include <stdint.h>

#include "disc/asset/disc_asset.h"
#include "platform/video.h"
#include "race/race.h"

typedef struct DiscVolume DiscVolume;
typedef struct RaceHud RaceHud;
typedef struct HudFont HudFont;

/* A placed item: width and height 0 mean the element's own size. Flag
 * bits per axis: 4 moves the coordinate 96 units outward in widescreen
 * (+96 with 8 as well, else -96); bits 0-1: 0 start, 1 end, 2-3 centre. */
typedef struct HudPlacement {
    int32_t x, y, width, height;
    uint8_t x_flags, y_flags;
} HudPlacement;

/* The refuelling gauge's layout on the 640 x 480 screen. */
typedef struct RefuelGauge {
    float frame_x, frame_y, frame_width, frame_height;
    float bar_x, bar_y, bar_width, bar_height;
    float inner_x, inner_y, inner_width, inner_height;
    float text_x, text_y;
    uint8_t text_colour[4];
    int32_t value;
    int32_t capacity;
} RefuelGauge;

/* Draws a car picture beside a message: (owner, car, x, y, w, h, alpha). */
typedef void (*HudCarIconFn)(void *owner, int32_t car, float x, float y, float width, float height, float alpha);

/* ---- record and resources ---- */

RaceHud *hud_create(DiscVolume *volume);
void hud_destroy(RaceHud *hud);
/* One preload font per call; 1 once all twelve are done (and for null). */
int hud_preload_font(RaceHud *hud);
/* The loaded font of a spec ("name#variant*sx,sy"), null when it failed
 * (a failed spec is never retried). */
HudFont *hud_get_font(RaceHud *hud, const char *spec);
/* The race text of a key in "RaceDisplay", "" when missing. */
const char *hud_text(const RaceHud *hud, const char *key);
void hud_set_widescreen(int flag);
void hud_set_car_icon_callback(RaceHud *hud, HudCarIconFn callback, void *owner);
/* A glyph texture of an atlas picture (the UI toolkit's fonts use it too). */
VideoTexture *hud_make_glyph_texture(const AssetTexture *picture);

/* ---- drawing primitives ---- */

/* A race text used as a format: %d, %i, %u and %s (with flags and a width)
 * take the given texts in turn, %% is a percent sign, anything else is
 * written as it stands; a missing argument is empty. */
void hud_format_text(char *out, size_t size, const char *format, const char *const *args, int32_t count);

/* A frame value truncated to an integer: saturating, NaN gives 0. */
int32_t hud_trunc(float v);

float hud_place(uint8_t flags, float x, float size);
void hud_draw_element(RaceHud *hud, int32_t element, uint8_t x_flags, uint8_t y_flags, float x, float y,
                      float width, float height, const uint8_t colour[4]);
void hud_fill_rect(float x, float y, float width, float height, const uint8_t colour[4]);
float hud_measure_string(const HudFont *font, const char *text);
/* Text anchoring bits 0-1: 0/1 left, 2 right, 3 centre; bits 2-3: 0
 * baseline, 4 top, 8 bottom, 12 middle of the line. */
void hud_draw_string(const HudFont *font, float x, float y, int32_t align, const uint8_t colour[4],
                     const char *text);
float hud_draw_string_fitted(const HudFont *font, float x, float y, const uint8_t colour[4], const char *text,
                             float max_width);
/* Text with "%F<spec> " font switches and "%B<c>" button glyphs; the
 * total advance. */
float hud_draw_rich_text(RaceHud *hud, const HudFont *font, float x, float y, const uint8_t colour[4],
                         const char *text, int draw);
/* Lap-time text: "%u'%02u.%03u", dashes (code 127) for no time. */
void hud_format_time(uint32_t ms, char out[16]);
void hud_draw_time(RaceHud *hud, const HudPlacement *placement, uint32_t ms, int icon);
void hud_draw_time_text(RaceHud *hud, const HudPlacement *placement, const char *text, int icon);
int hud_draw_text(RaceHud *hud, const char *spec, float x, float y, int32_t align, const uint8_t colour[4],
                  const char *text);

/* ---- messages ---- */

/* The start time, or -1 when all eight slots are busy. */
float hud_post_message(RaceHud *hud, const char *text, uint32_t colour, float indent, float offset,
                       float duration, int join);
void hud_post_lap_time(RaceHud *hud, uint32_t ms);
void hud_post_section_time(RaceHud *hud, int32_t section, uint32_t ms);
void hud_post_speed(RaceHud *hud, float speed, int mph);
void hud_post_gap(RaceHud *hud, int32_t gap_ms, int32_t kind, int32_t car);
void hud_post_lap_gap(RaceHud *hud, int32_t laps, int32_t car);
void hud_draw_messages(RaceHud *hud, float dt);

/* ---- course map ---- */

/* What a course file holds for the map: the VXCM words and the offsets
 * (from the file start, 0 none) of the map image and the course picture,
 * both Tex1 containers running to the file's end. 1 when the file has a
 * VXCM block; the picture offset is read either way. */
typedef struct HudCourseMap {
    int32_t found;
    int32_t frame_width, frame_height;
    float origin_x, origin_z, scale, rotation;
    uint64_t image_offset, picture_offset;
} HudCourseMap;

int hud_parse_course(const uint8_t *bytes, uint64_t size, HudCourseMap *out);
void hud_load_course_map(RaceHud *hud, const char *course);
void hud_draw_course_map(RaceHud *hud, const HudFrame *frame, float blink);
void hud_draw_monitor_map(RaceHud *hud, const HudFrame *frame, float centre_x, float centre_y, float box,
                          const int32_t *letters, int32_t highlighted, float alpha);

/* ---- meter clusters ---- */

void hud_draw_analog_meters(RaceHud *hud, const HudFrame *frame);
void hud_draw_compact_meters(RaceHud *hud, const HudFrame *frame);
void hud_draw_fuel_bar(RaceHud *hud, const HudPlacement *placement, float fuel, float capacity);

/* ---- race state, start information, refuelling ---- */

void hud_draw_race_state(RaceHud *hud, const HudFrame *frame, float dt);
void hud_draw_auvid_info(RaceHud *hud, const HudFrame *frame);
void hud_draw_refuel_gauge(RaceHud *hud, float fuel, float capacity);

/* ---- overlays of the race session ---- */

void hud_draw_followed_car_name(RaceHud *hud, const char *name, int32_t car, int32_t view_mode,
                                uint32_t option_bits, int two_player, float dt);
void hud_set_music_title(RaceHud *hud, const char *title, const char *second);
void hud_draw_music_title(RaceHud *hud, float dt);
void hud_draw_music_caption(RaceHud *hud, float dt, int may_start);
int hud_draw_race_intro(RaceHud *hud, const HudIntro *intro, float seconds);
void hud_draw_replay_plate(RaceHud *hud, const char *key, float alpha, int logo);
void hud_draw_pause_message(RaceHud *hud);
void hud_draw_caption_strip(RaceHud *hud, const char *key, float alpha);

/* ---- race monitor widgets ---- */

void hud_draw_color_chips(const uint32_t chips[4], float x, float y, float width, float height, float alpha);
void hud_draw_color_bar(const uint32_t *colours, int32_t count, int32_t highlighted, float x, float y, float width,
                        float height, float alpha);
void hud_draw_car_condition(RaceHud *hud, const HudFrame *frame, float x, float y, float width, float height,
                            float alpha);

/* ---- the frame ---- */

void hud_draw(RaceHud *hud, const HudFrame *frame, float dt);
void hud_show_race_start(RaceHud *hud);
void hud_draw_position_counter(RaceHud *hud, int32_t position, const HudPlacement *placement);

#endif
