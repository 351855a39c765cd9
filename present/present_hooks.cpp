/*
 * present_hooks.cpp: the race presentation's tables, filled from its
 * libraries: race/'s RacePresentHooks (the race display's, the race
 * cameras', the race screens' and the course particles' members), start-up's AppPresentHooks and
 * the menus' MenuPresentHooks (the data-logger graphs).
 * Each table has one setter, so every part of the presentation fills its
 * members here.
 */
#include "present/present.h"
#include "present/present_local.h"

#include "menu/menu.h"
#include "platform/app/config/app_hooks.h"
#include "present/cameras/cameras.h"
#include "present/hud/hud.h"
#include "present/pit/pit.h"
#include "present/screens/screens.h"
#include "race/race.h"
#include "render/view/view.h"

namespace {

// This and the wrappers below adapt the hud and pit functions to the tables' member signatures.
// The unnamed first pointer is part of those signatures and is dropped in each of them, so no
// state may be expected to arrive through it. The display to act on comes as the RaceHud argument,
// and whatever hud_create returns passes through unchanged.
RaceHud *create(void *, DiscVolume *volume) { return hud_create(volume); }
void destroy(void *, RaceHud *hud) { hud_destroy(hud); }
int preload_font(void *, RaceHud *hud) { return hud_preload_font(hud); }
void load_course_map(void *, RaceHud *hud, const char *course) { hud_load_course_map(hud, course); }
// The callback and its owner pointer travel as a pair and must be forwarded together.
void set_car_icon_callback(void *, RaceHud *hud, HudCarIconFn callback, void *owner)
{
    hud_set_car_icon_callback(hud, callback, owner);
}
void draw(void *, RaceHud *hud, const HudFrame *frame, float dt) { hud_draw(hud, frame, dt); }
void set_music_title(void *, RaceHud *hud, const char *title, const char *second)
{
    hud_set_music_title(hud, title, second);
}
void draw_music_title(void *, RaceHud *hud, float dt) { hud_draw_music_title(hud, dt); }
void draw_followed_car_name(void *, RaceHud *hud, const char *name, int32_t car, int32_t view_mode,
                            uint32_t option_bits, int two_player, float dt)
{
    hud_draw_followed_car_name(hud, name, car, view_mode, option_bits, two_player, dt);
}
void draw_replay_plate(void *, RaceHud *hud, const char *key, float alpha, int logo)
{
    hud_draw_replay_plate(hud, key, alpha, logo);
}
void draw_pause_message(void *, RaceHud *hud) { hud_draw_pause_message(hud); }
void draw_caption_strip(void *, RaceHud *hud, const char *key, float alpha) { hud_draw_caption_strip(hud, key, alpha); }
// The int result goes back to the caller untouched, as it does for preload_font and draw_text.
int draw_race_intro(void *, RaceHud *hud, const HudIntro *intro, float seconds)
{
    return hud_draw_race_intro(hud, intro, seconds);
}
int draw_text(void *, RaceHud *hud, const char *spec, float x, float y, int32_t align, const uint8_t colour[4],
              const char *text)
{
    return hud_draw_text(hud, spec, x, y, align, colour, text);
}
// Takes no RaceHud, unlike most drawing members, so the caller passes everything the chips need;
// draw_color_bar works the same way.
void draw_color_chips(void *, const uint32_t chips[4], float x, float y, float width, float height, float alpha)
{
    hud_draw_color_chips(chips, x, y, width, height, alpha);
}
void draw_color_bar(void *, const uint32_t *colours, int32_t count, int32_t highlighted, float x, float y,
                    float width, float height, float alpha)
{
    hud_draw_color_bar(colours, count, highlighted, x, y, width, height, alpha);
}
void draw_car_condition(void *, RaceHud *hud, const HudFrame *frame, float x, float y, float width, float height,
                        float alpha)
{
    hud_draw_car_condition(hud, frame, x, y, width, height, alpha);
}
void draw_monitor_map(void *, RaceHud *hud, const HudFrame *frame, float centre_x, float centre_y, float box,
                      const int32_t *letters, int32_t highlighted, float alpha)
{
    hud_draw_monitor_map(hud, frame, centre_x, centre_y, box, letters, highlighted, alpha);
}
void show_race_start(void *, RaceHud *hud) { hud_show_race_start(hud); }
void post_gap(void *, RaceHud *hud, int32_t gap_ms, int32_t kind, int32_t car) { hud_post_gap(hud, gap_ms, kind, car); }
void post_lap_time(void *, RaceHud *hud, uint32_t ms) { hud_post_lap_time(hud, ms); }
void post_lap_gap(void *, RaceHud *hud, int32_t laps, int32_t car) { hud_post_lap_gap(hud, laps, car); }
void post_section_time(void *, RaceHud *hud, int32_t section, uint32_t ms) { hud_post_section_time(hud, section, ms); }
void post_speed(void *, RaceHud *hud, float speed, int mph) { hud_post_speed(hud, speed, mph); }

// Goes into start-up's table, not the race session's, and needs no display to be passed in.
void set_widescreen(void *, int flag) { hud_set_widescreen(flag); }

// Indexed by car and not tied to a display, so it is registered apart from the display members.
int32_t stop_phase(void *, uint32_t car) { return pit_get_stop_phase(car); }

/* The race display's members of the race session's table. */
void fill_display(RacePresentHooks *h)
{
    // The wrappers are assigned, not the hud functions themselves, whose parameter lists lack the
    // leading pointer. Nothing here clears the table, so the caller must pass one already zeroed;
    // a member added to the display needs both a wrapper above and a line here.
    h->hud_create = create;
    h->hud_destroy = destroy;
    h->hud_preload_font = preload_font;
    h->hud_load_course_map = load_course_map;
    h->hud_set_car_icon_callback = set_car_icon_callback;
    h->hud_draw = draw;
    h->hud_set_music_title = set_music_title;
    h->hud_draw_music_title = draw_music_title;
    h->hud_draw_followed_car_name = draw_followed_car_name;
    h->hud_draw_replay_plate = draw_replay_plate;
    h->hud_draw_pause_message = draw_pause_message;
    h->hud_draw_caption_strip = draw_caption_strip;
    h->hud_draw_race_intro = draw_race_intro;
    h->hud_draw_text = draw_text;
    h->hud_draw_color_chips = draw_color_chips;
    h->hud_draw_color_bar = draw_color_bar;
    h->hud_draw_car_condition = draw_car_condition;
    h->hud_draw_monitor_map = draw_monitor_map;
    h->hud_show_race_start = show_race_start;
    h->hud_post_gap = post_gap;
    h->hud_post_lap_time = post_lap_time;
    h->hud_post_lap_gap = post_lap_gap;
    h->hud_post_section_time = post_section_time;
    h->hud_post_speed = post_speed;
}

} // namespace

// Builds four tables in turn, for the race session, start-up, the menus and the race view. Each is
// zeroed, filled by the parts that own its members, then handed over whole in a single setter
// call.
void present_register_hooks(void)
{
    // The empty initialiser makes each member null. The fillers write just their own members, so
    // without it a member nobody fills would reach the race as stack garbage.
    RacePresentHooks race = {};
    fill_display(&race);
    // The fillers share this one table, each adding to what the earlier ones wrote. Should two of
    // them set the same member, the later call would win.
    cameras_fill_race_present_hooks(&race);
    screens_fill_race_present_hooks(&race);
    race.pit_get_stop_phase = stop_phase;
    present_fill_race_particle_hooks(&race);
    // Has to come after the last filler, so that the race receives the display, camera, screen,
    // pit and particle members together.
    race_set_present_hooks(&race);
    AppPresentHooks app = {};
    // The one member filled in this table; any others stay null from the initialiser.
    app.set_widescreen = set_widescreen;
    app_set_present_hooks(&app);
    MenuPresentHooks menu = {};
    screens_fill_menu_present_hooks(&menu);
    menu_set_present_hooks(&menu);
    // Zeroed for the same reason as the race table: the filler sets the pit and particle members
    // and leaves the others as it finds them.
    ViewPresentHooks view = {};
    present_fill_view_hooks(&view);
    view_set_present_hooks(&view);
}
