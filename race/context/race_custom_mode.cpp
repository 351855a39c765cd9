/*
 * race_custom_mode.cpp: the Custom Modes tile of the career top page and
 * its page, built once a run by cloning the game's own widget trees (the
 * top page's "Home" tile, the event hall page, its ticket), with native
 * callbacks on them. The Elimination ticket asks the main loop for an
 * elimination race with the player's car, on a fixed course or through
 * the course picker (race_custom_picker.cpp); the loop takes the request
 * (and the page switches the callbacks ask for) every frame, and keeps
 * the page's header (race_custom_header.cpp) up to date.
 */
#include "race/race.h"

#include "menu/menu.h"
#include "platform/app/config/app_hooks.h"
#include "race/context/race_custom_mode_local.h"
#include "ui/data/ui_data.h"
#include "ui/ui.h"

#include <initializer_list>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// page_request holds a single value, so a later callback's request replaces one still waiting.
// race_custom_take_race tests for PAGE and PICKER by name and sends any other nonzero value to the
// top page, which is how both TOP and TOP_FROM_PICKER are served. A new value with another target
// needs its own branch there.
enum { REQUEST_NONE = 0, REQUEST_PAGE = 1, REQUEST_TOP = 2, REQUEST_PICKER = 3, REQUEST_TOP_FROM_PICKER = 5 };

const double kPageFlashSeconds = 5.2;
const float kFadeSeconds = 0.25f;

/* A widget's own string (malloc'd, freed with the widget) replaced. */
void set_owned(char **slot, const char *text)
{
    // The old string is freed before the new one is copied, so text must not point into the string
    // being replaced. Null text leaves the slot null.
    free(*slot);
    *slot = text ? strdup(text) : nullptr;
}

// Gives -1 when no page has the name. custom_page_root turns that into a null root.
int32_t page_named(UiProject *ui, const char *name)
{
    int32_t found = -1;
    for (int32_t i = 0; i < ui_page_count(ui); i++) {
        const char *n = ui_page_name(ui, i);
        if (n && strcmp(n, name) == 0)
            found = i; /* a later page of the same name counts */
    }
    return found;
}

// The callbacks here all end through this: the script result goes out through the value, while the
// C++ return stays 0.
int32_t script_value(AdhocValue *out, int32_t value)
{
    adhoc_make_int(out, value);
    return 0;
}

/* A car picture shown still, its pose taken as set, not in the plain
 * action mode. */
void still_car_picture(UiWidget *car)
{
    car->car_state = 0;
    car->car_pose_dirty = 1;
    car->action_normal = 0;
}

void show_car(UiWidget *car, const char *code, int32_t colour)
{
    // Without a code the picture keeps both the car and the colour it had; the two change only
    // together.
    if (!car || !code || !code[0])
        return;
    set_owned(&car->car_code, code);
    car->car_color_index = colour;
}

/* The garage car's colour, else the given one. */
int32_t garage_colour_or(MenuHost *host, int32_t fallback)
{
    // Colour 0 counts as none: garage 0 with fallback 3 gives 3, garage 5 gives 5 whatever the
    // fallback.
    int32_t colour = menu_get_garage_car_color(host);
    return colour ? colour : fallback;
}

// Brings the stored car up to date and then the tile's picture. When the player has no car yet,
// the stored code and colour stay as they were, which at first is what race_custom_attach_tile
// took from the home page's picture.
void sync_car(MenuHost *host)
{
    const char *car = custom_player_car(host);
    if (car[0]) {
        custom_copy_text(g_custom.car_code, sizeof g_custom.car_code, car);
        g_custom.car_colour = garage_colour_or(host, (int32_t)menu_get_game_number(host, "car_color", 0));
    }
    if (g_custom.tile_car && g_custom.car_code[0])
        show_car(g_custom.tile_car, g_custom.car_code, g_custom.car_colour);
}

/* --- widget callbacks --- */

MenuHost *callback_host(void *data) { return (MenuHost *)data; }

// The page does not change here. The callback leaves a request and starts the fade, and
// race_custom_take_race switches once the fade has finished, so the widget being activated is not
// on a page that is replaced under it.
int32_t on_tile_activate(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    MenuHost *host = callback_host(data);
    sync_car(host);
    menu_set_page_music(host, g_custom.page_music);
    const char *requested = menu_get_music_request(host);
    printf("custom modes: music requested %s -> %s\n", g_custom.page_music, requested ? requested : "");
    g_custom.page_request = REQUEST_PAGE;
    custom_start_fade(host);
    printf("custom modes: tile effect=select\n");
    fflush(stdout);
    menu_play_sound(host, "select");
    return script_value(out, 2);
}

int32_t on_tile_focus(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    sync_car(callback_host(data));
    /* the map model spins while the tile has the focus */
    if (g_custom.tile_bg) {
        g_custom.tile_bg->model_rotate_speed[1] = 2.0f;
        g_custom.tile_bg->target_mode = 0;
    }
    UiWidget *car = g_custom.tile_car;
    if (car) {
        car->car_state = 1;
        car->car_pose_dirty = 1;
        printf("custom modes: focus car yaw=%.1f motion=%d\n", car->view_rotation[1], 1);
        fflush(stdout);
    }
    return script_value(out, 0);
}

int32_t on_tile_blur(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    /* and eases back to its rest pose without it */
    if (g_custom.tile_bg) {
        g_custom.tile_bg->model_rotate_speed[1] = 0.0f;
        g_custom.tile_bg->target_mode = 1;
    }
    UiWidget *car = g_custom.tile_car;
    if (car) {
        car->car_state = 0;
        printf("custom modes: blur car yaw=%.1f motion=%d\n", car->view_rotation[1], 0);
        fflush(stdout);
    }
    return script_value(out, 0);
}

// Bound to the root of the "Template" page, which carries the Custom Modes page as a child.
int32_t on_page_cancel(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    MenuHost *host = callback_host(data);
    g_custom.page_request = REQUEST_TOP;
    custom_start_fade(host);
    menu_play_sound(host, "cancel");
    return script_value(out, 2);
}

// Fixes car, colour, field size and thunder at the moment of the press. They stay in the race_
// fields while the picker is open, and race_custom_take_race hands them out once a course is
// known, so a later change of the garage car does not alter this race.
int32_t on_elimination(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    MenuHost *host = callback_host(data);
    const char *car = custom_player_car(host);
    custom_copy_text(g_custom.race_car, sizeof g_custom.race_car, car[0] ? car : g_custom.car_code);
    g_custom.race_colour = garage_colour_or(host, g_custom.car_colour);
    race_custom_settings(&g_custom.race_field, &g_custom.race_thunder);
    printf("custom modes: elimination field=%d thunder=%d\n", g_custom.race_field, g_custom.race_thunder);
    const char *course = getenv("KIVO_CUSTOM_COURSE");
    // A course named in the environment skips the picker and asks for the race directly. An empty
    // value counts as unset.
    if (course && course[0]) {
        custom_copy_text(g_custom.race_course, sizeof g_custom.race_course, course);
        g_custom.start_requested = 1;
        custom_start_fade(host);
        printf("custom modes: elimination selected car=%s color=%d course=%s\n", g_custom.race_car,
               g_custom.race_colour, g_custom.race_course);
    } else {
        // Set before the page changes, because the cancel callbacks of the top and course pages
        // choose their target by it. custom_open_course_picker clears it again if the harvest
        // fails.
        g_custom.picker_open = 1;
        g_custom.page_request = REQUEST_PICKER;
        custom_start_fade(host);
    }
    fflush(stdout);
    return script_value(out, 2);
}

// With picker_open still set, cancel on the top page leads to the Custom Modes page through the
// usual fade; otherwise it asks for the home page directly, with no fade and no page_request.
int32_t on_top_cancel(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    MenuHost *host = callback_host(data);
    if (g_custom.picker_open) {
        g_custom.picker_open = 0;
        g_custom.page_request = REQUEST_PAGE;
        custom_start_fade(host);
    } else {
        menu_request_start_page(host, g_custom.home_page);
    }
    return script_value(out, 2);
}

int32_t on_course_page_cancel(AdhocContext *, AdhocObject *, void *data, int32_t, AdhocValue *, AdhocValue *out)
{
    MenuHost *host = callback_host(data);
    // picker_open is left set here, so after this return to the top page the next cancel there
    // takes the picker branch of on_top_cancel.
    if (g_custom.picker_open) {
        g_custom.page_request = REQUEST_TOP_FROM_PICKER;
        custom_start_fade(host);
    } else {
        menu_request_start_page(host, g_custom.custom_page);
    }
    return script_value(out, 2);
}

/* --- building --- */

/* The tile's map model by the first keyword found in the car code. */
struct MapModelTable {
    // Rows hold fewer than 13 keywords, and the language fills the rest with null pointers, which
    // race_custom_map_model skips. Adding keywords beyond 13 to a row does not compile.
    const char *keywords[13];
    const char *model;
};
const MapModelTable kMapModels[] = {
    {{"lancer", "skyline", "silvia", "supra", "rx", "impreza", "civic", "integra", "nsx", "evo", "fairlady", "mr2"},
     "car_90a.mdl"},
    {{"ford", "chev", "dodge", "chrysler", "cadillac", "pontiac", "saleen", "shelby", "corvette", "mustang",
      "camaro"},
     "car_USA2.mdl"},
    {{"bmw", "mercedes", "audi", "volkswagen", "vw", "porsche", "opel", "amg"}, "car_GER.mdl"},
    {{"peugeot", "citroen", "renault", "bugatti"}, "car_FRA.mdl"},
    {{"ferrari", "lamborghini", "alfa", "fiat", "lancia", "pagani", "maserati"}, "car_ITA.mdl"},
    {{"aston", "jaguar", "lotus", "mini", "bentley", "tvr", "mg"}, "car_GBR.mdl"},
};

/* The Elimination ticket: the event ticket, the car and the long stub. */
void build_ticket(MenuHost *host, UiProject *ui, UiWidget *page, UiWidget *home_car)
{
    // The hall page's "hidden" group is the source of the parts. It is switched off as a whole,
    // and only clones of its ticket and stub are shown, so the originals stay where they are.
    UiWidget *hidden = custom_find_widget(page, "hidden");
    custom_show(hidden, 0);
    UiWidget *ticket = custom_find_widget(custom_find_widget(hidden, "EventItem"), "Ticket");
    UiWidget *stub = custom_find_widget(hidden, "TicketStubLong");
    if (!ticket || !stub)
        return;
    // The box spans the full 640 width and gives the three parts one common parent. It alone takes
    // the focus and the activation; the ticket, car and stub inside are pictures laid over one
    // another in the order they are appended.
    UiWidget *box = ui_widget_from_text(
        ui, g_custom.custom_page, "Composite {name string {\"Elimination\"} geometry rectangle {0 100 640 132}}");
    if (!box)
        return;
    UiWidget *t = ui_clone_widget(ui, ticket);
    custom_show(ui_find_child(t, "image"), 0);
    ui_append_child(box, t);
    UiWidget *car = ui_clone_widget(ui, home_car);
    if (car) {
        custom_place(car, 43, 0, 296, 132);
        car->visible = 1;
        still_car_picture(car);
        // The stored code wins; the home page's car stands in only while no code is stored. This
        // is set once at build time, as sync_car updates the tile's car and not this one.
        show_car(car, g_custom.car_code[0] ? g_custom.car_code : home_car->car_code, g_custom.car_colour);
        ui_append_child(box, car);
    }
    UiWidget *s = ui_clone_widget(ui, stub);
    if (s) {
        UiWidget *label = ui_find_child(s, "label");
        custom_set_text(label, "Elimination");
        if (label) {
            static const uint8_t white[4] = {255, 255, 255, 255};
            memcpy(label->color_override, white, sizeof white);
            label->color_set = 1;
        }
        custom_set_text(ui_find_child(s, "type"), "Elimination");
        // The stub's optional parts are all hidden first; "auvid" and "vuvid" are then shown again
        // below with new images, so this loop has to run before that one.
        for (const char *name : {"stages", "auvid", "vuvid", "license", "records"})
            custom_show(ui_find_child(s, name), 0);
        ui_set_image_path(ui_find_child(s, "image"), "image/vxmode/event/ticket_long.png");
        struct {
            const char *name, *image;
            float y;
        } const vids[] = {{"auvid", "image/vxmode/event/long_A.png", 44},
                          {"vuvid", "image/vxmode/event/long_B.png", 72}};
        // Both images are 24 high, at y 44 and y 72, so the first ends at 68 and leaves a gap of 4
        // before the second. The scale is set back to 1 so that the given size applies unchanged.
        for (const auto &v : vids) {
            UiWidget *w = ui_find_child(s, v.name);
            if (!w)
                continue;
            ui_set_image_path(w, v.image);
            custom_place(w, 4, v.y, 112, 24);
            w->scale_x = w->scale_y = 1.0f;
            w->visible = 1;
        }
        ui_append_child(box, s);
    }
    box->visible = 1;
    box->can_focus_override = box->can_focus_set = 1;
    ui_append_child(page, box);
    menu_bind_native(host, box, "onActivate", on_elimination, host);
}

/* The "Title" label under "Header" and the "tip" of a "Common" tree. */
void label_common(UiWidget *common)
{
    UiWidget *title = custom_find_widget(custom_find_widget(common, "Header"), "Title");
    custom_set_text(custom_find_widget(title, "label"), "Custom Modes");
    custom_set_text(custom_find_widget(common, "tip"), "Custom Modes: Elimination - every lap, the last car is out.");
}

/* The Custom Modes page, a clone of the event hall page in "Template". */
void build_page(MenuHost *host, UiProject *ui, UiWidget *template_root, UiWidget *hall_root, UiWidget *home_car)
{
    UiWidget *page = ui_clone_widget(ui, hall_root);
    if (!page)
        return;
    // race_custom_take_race finds the page in the live tree by this name every frame; the two must
    // agree.
    page->name = "CustomModesPage";
    custom_place(page, 0, 0, 640, 480);
    page->visible = 1;
    UiWidget *flash = custom_find_widget(page, "bg_flash");
    if (flash) {
        set_owned(&flash->flash_path, "image/vxmode/event/hall.swf");
        // The movie is held at this time rather than played: race_custom_take_race writes the same
        // value again every frame.
        flash->flash_time = kPageFlashSeconds;
        flash->visible = 1;
    }
    custom_show(custom_find_widget(page, "bg_image"), 0);
    /* in front of the template's own children */
    ui_append_child(template_root, page);
    // The append put the page last and counted it in child_count. Moving the others up one and
    // writing the page at 0 turns A, B, C, page into page, A, B, C.
    for (int32_t i = template_root->child_count - 1; i > 0; i--)
        template_root->children[i] = template_root->children[i - 1];
    template_root->children[0] = page;

    label_common(ui_find_child(template_root, "Common")); /* its own, not the page's in front of it */
    label_common(custom_find_widget(page, "Common"));
    custom_set_text(custom_find_widget(page, "info"), "Choose a custom race mode.");
    custom_show(custom_find_widget(page, "ScrollBox"), 0);
    build_ticket(host, ui, page, home_car);
}

} // namespace

CustomModes g_custom;

// Text too long for the buffer is cut and still terminated, so 32 bytes hold 31 characters; null
// text gives an empty string. The text must not overlap the output, since snprintf does not allow
// it.
void custom_copy_text(char *out, size_t size, const char *text)
{
    snprintf(out, size, "%s", text ? text : "");
}

// A negative index gives null, so the result of page_named can be passed in unchecked. The attach
// step relies on this for "CourseEntryRoot", which it does not require to exist.
UiWidget *custom_page_root(UiProject *ui, int32_t page) { return page >= 0 ? ui_page_root(ui, page) : nullptr; }

// A null widget or name gives null, so lookups can be nested, one result feeding the next, with a
// single test at the end.
UiWidget *custom_find_widget(UiWidget *widget, const char *name)
{
    if (!widget || !name)
        return nullptr;
    if (widget->name && strcmp(widget->name, name) == 0)
        return widget;
    for (int32_t i = 0; i < widget->child_count; i++)
        if (UiWidget *found = custom_find_widget(widget->children[i], name))
            return found;
    return nullptr;
}

void custom_show(UiWidget *w, int visible)
{
    if (w)
        w->visible = visible;
}

// has_geometry marks the rectangle as the widget's own; all four values are overwritten, so a
// caller that wants to keep a size must pass the present one, as the picker does.
void custom_place(UiWidget *w, float x, float y, float width, float height)
{
    if (!w)
        return;
    w->x = x;
    w->y = y;
    w->w = width;
    w->h = height;
    w->has_geometry = 1;
}

void custom_set_text(UiWidget *w, const char *text)
{
    if (w)
        ui_set_widget_text(w, text);
}

// Only the first half of a page change. race_custom_take_race runs the way back from 1 to 0 after
// it has switched the page.
void custom_start_fade(MenuHost *host)
{
    ui_start_fade(menu_get_ui_project(host), 0.0f, 1.0f, kFadeSeconds);
}

const char *custom_player_car(MenuHost *host)
{
    const char *car = menu_get_riding_car_code(host, 0);
    if (!car || !car[0])
        car = menu_get_garage_car_code(host);
    return car ? car : "";
}

// Keywords are matched as case-sensitive substrings, and the first row with a hit wins, so the
// order of rows matters: a code containing "amg" stops at car_GER.mdl before the "mg" of the last
// row is tried. A null code, or one that matches nothing, gives car_90a.mdl.
const char *race_custom_map_model(const char *car_code)
{
    for (const MapModelTable &table : kMapModels)
        for (const char *keyword : table.keywords)
            if (keyword && car_code && strstr(car_code, keyword))
                return table.model;
    return "car_90a.mdl";
}

// Read afresh at each press of the ticket, so changed options apply to the next race without
// rebuilding the page. Both pointers are written unconditionally and must not be null.
void race_custom_settings(int32_t *field, int32_t *thunder)
{
    *field = app_options_get_int("custom.elimination.field_size", 12, 2, 100);
    *thunder = app_options_get_int("custom.elimination.thunder", 1, 0, 1);
}

// Builds tile and page once. Every early return leaves attached at 0, so a later call tries again,
// for instance when the project has no pages yet; once attached is set, further calls do nothing
// until race_custom_modes_reset.
void race_custom_attach_tile(MenuHost *host)
{
    UiProject *ui = host ? menu_get_ui_project(host) : nullptr;
    // The environment switch works by being present: even an empty value turns the mode off.
    if (g_custom.attached || getenv("KIVO_CUSTOM_MODES_OFF") || !ui || ui_page_count(ui) <= 0)
        return;
    int32_t top = page_named(ui, "TopRoot"), templ = page_named(ui, "Template"), home = page_named(ui, "HomeRoot"),
            hall = page_named(ui, "EventHallRoot"), course = page_named(ui, "CourseEntryRoot");
    if (top < 0 || templ < 0 || home < 0 || hall < 0)
        return;
    UiWidget *space = custom_find_widget(custom_page_root(ui, top), "space");
    UiWidget *home_tile = ui_find_child(space, "Home");
    UiWidget *home_car = custom_find_widget(custom_page_root(ui, home), "CarFace");
    if (!space || !home_tile || !home_car)
        return;
    // Taken first so that a car is known even if sync_car later finds none for the player.
    if (home_car->car_code && home_car->car_code[0]) {
        custom_copy_text(g_custom.car_code, sizeof g_custom.car_code, home_car->car_code);
        g_custom.car_colour = home_car->car_color_index;
    }

    /* the tile */
    UiWidget *nav = ui_widget_from_text(ui, top,
                                        "Composite {name string {\"nav\"} navigate_source rectangle {110 0 174 72} "
                                        "navigate_target rectangle {110 0 174 72}}");
    UiWidget *tile = ui_clone_widget(ui, home_tile);
    if (!nav || !tile)
        return;
    // The node carries the navigation rectangles written in the text above, so the tile takes its
    // place in focus movement from them and not from the Home tile it was cloned from.
    tile->node = nav->node;
    tile->name = "CustomModes";
    tile->x = 600;
    tile->y = 410;
    tile->visible = 1;
    tile->can_focus_override = tile->can_focus_set = 1;
    UiWidget *bg = ui_find_child(tile, "bg");
    if (bg) {
        UiWidget *home_bg = ui_find_child(home_tile, "bg");
        // The rest pose is copied from the Home tile, and with speed 0 the model stands still
        // until on_tile_focus sets it turning. The background stays hidden until its model path is
        // known further down.
        if (home_bg)
            memcpy(bg->model_rotate, home_bg->model_rotate, sizeof bg->model_rotate);
        bg->model_rotate_speed[1] = 0.0f;
        bg->target_mode = 1;
        bg->visible = 0;
    }
    UiWidget *label = ui_find_child(tile, "label");
    custom_set_text(label, "Custom Modes");
    custom_place(label, -40, 69, 168, 50);
    custom_show(ui_find_child(tile, "label2"), 0);
    UiWidget *car = ui_clone_widget(ui, home_car);
    if (car) {
        car->name = "CarFace";
        custom_place(car, 0, 0, 88, 72);
        car->visible = 0;
        still_car_picture(car);
        // The clone starts without a car; sync_car fills it in once tile_car is stored and a code
        // is known.
        set_owned(&car->car_code, nullptr);
        ui_append_child(tile, car);
    }
    ui_append_child(space, tile);
    printf("custom modes: attached tile at %.0f,%.0f space kids=%d\n", tile->x, tile->y, space->child_count);
    g_custom.host = host;
    g_custom.tile_bg = bg;
    g_custom.tile_car = car;
    menu_bind_native(host, tile, "onActivate", on_tile_activate, host);
    menu_bind_native(host, tile, "onFocusEnter", on_tile_focus, host);
    menu_bind_native(host, tile, "onFocusLeave", on_tile_blur, host);
    // Has to follow the tile_car assignment, which it draws into, and precede the choice of map
    // model, which reads the car code it may have changed.
    sync_car(host);

    if (bg) {
        const char *model = race_custom_map_model(g_custom.car_code);
        char path[96];
        snprintf(path, sizeof path, "image/vxmode/map/%s", model);
        set_owned(&bg->model_path, path);
        bg->visible = 1;
        printf("custom modes: map car model=%s\n", model);
    }

    /* the page */
    UiWidget *template_root = custom_page_root(ui, templ);
    UiWidget *hall_root = custom_page_root(ui, hall);
    custom_show(ui_find_child(template_root, "Common"), 1);
    // The page plays the hall page's own music when its node names some, else "HALL".
    // on_tile_activate requests it before the page opens.
    const char *music = hall_root && hall_root->node ? ui_node_string(hall_root->node, "bgm") : nullptr;
    custom_copy_text(g_custom.page_music, sizeof g_custom.page_music, music && music[0] ? music : "HALL");
    ui_add_package(ui, "/projects/vxmode", "EventHallRoot");
    ui_add_package(ui, "/projects/vxmode", "BeginnerHall");
    // The page numbers are stored before build_page, because build_ticket creates its box on
    // g_custom.custom_page.
    g_custom.top_page = top;
    g_custom.custom_page = templ;
    g_custom.home_page = home;
    g_custom.hall_page = hall;
    g_custom.course_page = course;
    if (hall_root && template_root)
        build_page(host, ui, template_root, hall_root, home_car);

    if (template_root)
        menu_bind_native(host, template_root, "onCancel", on_page_cancel, host);
    if (UiWidget *course_root = custom_page_root(ui, course))
        menu_bind_native(host, course_root, "onCancel", on_course_page_cancel, host);
    menu_bind_native(host, custom_page_root(ui, top), "onCancel", on_top_cancel, host);
    custom_update_header(host);
    printf("custom modes: roots top=%d page=%d home=%d event=%d course=%d\n", top, templ, home, hall, course);
    fflush(stdout);
    // Set last, as race_custom_take_race does no work until then and so never sees a half-built
    // state.
    g_custom.attached = 1;
}

// Called every frame, it does the frame's upkeep and then reports a race at most once per request.
// The outputs are written only when 1 is returned; course and car must each have room for 32
// bytes.
int race_custom_take_race(MenuHost *host, char course[32], char car[32], int32_t *colour, int32_t *field,
                          int32_t *thunder)
{
    if (!g_custom.attached || host != g_custom.host)
        return 0;
    UiProject *ui = menu_get_ui_project(host);
    /* looked up in the live tree: a host opened later at the same address
     * holds none of the widgets built into the first */
    UiWidget *page = ui ? custom_find_widget(custom_page_root(ui, g_custom.custom_page), "CustomModesPage") : nullptr;
    if (UiWidget *flash = custom_find_widget(page, "bg_flash"))
        flash->flash_time = kPageFlashSeconds; /* the page shows that still frame */
    custom_update_header(host);
    custom_picker_frame(host);
    // Both tests are needed: a finished fade-out rests at 1 and a finished fade-in at 0, so the
    // value tells which one ended. A request therefore waits about a quarter second, until the
    // screen is fully faded, before the page changes.
    if (g_custom.page_request && ui && ui_fade_remaining(ui) <= 0.0f && ui_fade_value(ui) >= 0.999f) {
        int32_t request = g_custom.page_request;
        // Cleared before the switch, so a request made by a callback that runs during it is kept
        // for a later frame and not wiped.
        g_custom.page_request = REQUEST_NONE;
        if (request == REQUEST_PAGE)
            menu_start_page(host, g_custom.custom_page);
        else if (request == REQUEST_PICKER)
            custom_open_course_picker(host);
        else
            menu_start_page(host, g_custom.top_page);
        // Runs whichever branch was taken, including a picker that failed to open; otherwise the
        // screen would stay faded out.
        ui_start_fade(ui, 1.0f, 0.0f, kFadeSeconds);
    }
    if (!g_custom.start_requested)
        return 0;
    // Taking the request clears it, so the same choice does not start a second race on the next
    // frame. Unlike the page switches, it does not wait for the fade.
    g_custom.start_requested = 0;
    custom_copy_text(course, 32, g_custom.race_course);
    custom_copy_text(car, 32, g_custom.race_car);
    *colour = g_custom.race_colour;
    *field = g_custom.race_field;
    *thunder = g_custom.race_thunder;
    return 1;
}

void race_custom_modes_reset(void)
{
    // Page numbers go back to -1 and everything else to zero or null, which lets
    // race_custom_attach_tile build again. Only the record is cleared; no widget is touched here.
    g_custom = CustomModes{};
}

int race_start_custom(RaceContext *context, const char *course, const char *car, int32_t colour, int32_t field,
                      int32_t thunder, const char *const *opponents, int32_t opponent_count, char *msg, size_t size)
{
    // The field size goes in before the start and the elimination rules after it, since arming
    // needs a context whose race has started. When the start fails, 0 is returned and nothing is
    // armed.
    race_set_next_field_size(field);
    if (!race_start_arcade(context, course, car, colour, opponents, nullptr, opponent_count, msg, size))
        return 0;
    race_arm_custom_mode(context, 1, thunder);
    return 1;
}
