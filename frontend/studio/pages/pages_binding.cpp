/*
 * pages_binding.cpp: the studio's video.ini record (the game's seven
 * volumes and the two pad maps) and the controller binding picker that
 * edits a pad map: which button or stick drives each of the game's
 * eleven pad functions. A choice reaches the map only when confirmed;
 * the record is written once the options page has closed.
 */
#include "frontend/studio/pages/pages.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps one static settings record, its change marks and one picker, all shared by the functions
// below. Opening the picker loads the record and highlights the entry the player's map holds now,
// input moves the highlight, and confirming edits a copy of the map, stores it back and marks that
// player. Saving later passes the marks on as the parts to write. In a map -1 is a free entry, -2
// a stick that steers, 0 and 1 the steering buttons, and other functions use the codes in this
// table.
static const struct {
    const char *name;
    int32_t code; /* -2: the stick role */
} binding_functions[BINDING_FUNCTIONS] = {
    {"Steering", -2},     {"Gas", 4},            {"Brake", 5},          {"Reverse", 7},
    {"E-brake", 6},       {"Upshift (MT)", 3},   {"Downshift (MT)", 2}, {"Rear View", 10},
    {"Change View", 9},   {"Special", 8},        {"Ghost", 16},
};

// The order is tied to the map: choices 1 to 16 are entries 0 to 15, and 17 to 20 are entries 18
// to 21. Entries 16 and 17 are left out because they belong to Steering. A reordered name needs
// the index arithmetic in binding_current_choice, binding_assign and the footer changed with it.
static const char *const binding_choices[BINDING_CHOICES] = {
    "None",      "Select / Back", "LS",        "RS",           "Start",         "Up",
    "Right",     "Down",          "Left",      "LT",           "RT",            "LB",
    "RB",        "North / Y",     "East / B",  "South / A",    "West / X",      "Left Stick Up",
    "Left Stick Down", "Right Stick Up", "Right Stick Down"};

static const char *const binding_steer_choices[BINDING_STEER_CHOICES] = {"None", "Left Stick", "Right Stick",
                                                                          "Left / Right Buttons"};

// Map entries, one less than the matching choice: "Left" is choice 8 and entry 7, "Right" is
// choice 6 and entry 5.
enum { BINDING_LEFT = 7, BINDING_RIGHT = 5, BINDING_STICK_X = 16 };

static VideoIniSettings studio_pads;
static int32_t studio_pads_loaded, studio_marks;
static BindingPicker picker;

// The map is a copy, so edits to it reach the record only through binding_map_to_pad. The two
// arrays together must fill exactly the map's 22 entries.
void binding_map_from_pad(BindingMap *map, const VideoIniPad *pad)
{
    memcpy(map->entry, pad->buttons, sizeof pad->buttons);
    memcpy(map->entry + SETTINGS_PAD_BUTTONS, pad->analog, sizeof pad->analog);
}

void binding_map_to_pad(VideoIniPad *pad, const BindingMap *map)
{
    memcpy(pad->buttons, map->entry, sizeof pad->buttons);
    memcpy(pad->analog, map->entry + SETTINGS_PAD_BUTTONS, sizeof pad->analog);
}

const char *binding_function_name(int function)
{
    return function >= 0 && function < BINDING_FUNCTIONS ? binding_functions[function].name : "";
}

// A function out of range gives -1, which is also the mark of a free entry, so callers check the
// range before they search a map for the code.
int32_t binding_function_code(int function)
{
    return function >= 0 && function < BINDING_FUNCTIONS ? binding_functions[function].code : -1;
}

int binding_choice_count(int function)
{
    return function == 0 ? BINDING_STEER_CHOICES : BINDING_CHOICES;
}

const char *binding_choice_name(int function, int choice)
{
    if (choice < 0 || choice >= binding_choice_count(function))
        return "None";
    return function == 0 ? binding_steer_choices[choice] : binding_choices[choice];
}

// Expects a valid function. If a code sits in several entries the first one wins, buttons before
// analogue entries.
int binding_current_choice(const BindingMap *map, int function)
{
    const int32_t *e = map->entry;
    // The sticks are tested before the buttons because assigning a stick also sets the Left and
    // Right buttons. With the buttons first, a map steered by the left stick would be reported as
    // choice 3.
    if (function == 0) {
        if (e[16] == -2)
            return 1;
        if (e[17] == -2)
            return 2;
        return e[BINDING_LEFT] == 0 && e[BINDING_RIGHT] == 1 ? 3 : 0;
    }
    int32_t code = binding_function_code(function);
    for (int i = 0; i < SETTINGS_PAD_BUTTONS; i++)
        if (e[i] == code)
            return i + 1;
    // Entry 18 is choice 17, hence i - 1; the loop starts past the two steering entries.
    for (int i = 18; i < BINDING_MAP; i++)
        if (e[i] == code)
            return i - 1;
    return 0;
}

// Moves a function to one entry and frees its old ones. Whatever the target entry held is
// overwritten, so a function bound nowhere else then reads as "None". Choosing the current entry
// again returns early and leaves the map as it is, further entries with the same code included.
void binding_assign(BindingMap *map, int function, int choice)
{
    // The range tests must stay ahead of binding_current_choice, which would match a free entry
    // for an invalid function.
    if (function < 0 || function >= BINDING_FUNCTIONS || choice < 0 || choice >= binding_choice_count(function) ||
        choice == binding_current_choice(map, function))
        return;
    int32_t *e = map->entry;
    if (function == 0) {
        for (int i = 0; i < SETTINGS_PAD_BUTTONS; i++)
            if (e[i] == 0 || e[i] == 1)
                e[i] = -1;
        for (int i = BINDING_STICK_X; i < BINDING_MAP; i++)
            if (e[i] == -2)
                e[i] = -1;
        if (choice == 1 || choice == 2)
            e[choice == 1 ? 16 : 17] = -2;
        // Either stick keeps Left and Right as steering buttons too; "None" alone leaves steering
        // without any entry.
        if (choice != 0) {
            e[BINDING_LEFT] = 0;
            e[BINDING_RIGHT] = 1;
        }
        return;
    }
    int32_t code = binding_function_code(function);
    // The code is cleared everywhere before it is set, so after a change it sits in one entry at
    // most. For Gas (4) moved to choice 17, all 4s become -1 and then entry 18 becomes 4.
    for (int i = 0; i < BINDING_MAP; i++)
        if (e[i] == code)
            e[i] = -1;
    if (choice >= 1 && choice <= 16)
        e[choice - 1] = code;
    else if (choice >= 17)
        e[choice + 1] = code;
}

// Does not load anything: call studio_load_pad_settings first. Until then the record is all zeros,
// and 0 in a map means a steering button, not a free entry.
VideoIniSettings *studio_pad_settings(void)
{
    return &studio_pads;
}

// Whoever changes the record must set its bit here, or the change is not written: 2 for the
// volumes, 4 for the first pad, 8 for the second.
int32_t *studio_pad_marks(void)
{
    return &studio_marks;
}

static const char *studio_saves_folder(void)
{
    LauncherConfig *config = studio_launcher_config();
    return config && config->saves[0] ? config->saves : nullptr;
}

void studio_load_pad_settings(void)
{
    if (studio_pads_loaded)
        return;
    // Defaults go in first for the case without a path, and again after a failed read to replace
    // whatever it left in the record. The loaded flag is set either way, so a failure is not
    // retried until a reset.
    settings_video_defaults(&studio_pads);
    const char *path = studio_video_ini_path();
    /* the read also takes the volumes and pads of the saves folder's loaded profile */
    if (path[0] && !settings_read_video_ini(&studio_pads, path, studio_saves_folder()))
        settings_video_defaults(&studio_pads);
    studio_pads_loaded = 1;
}

int studio_save_pad_settings(void)
{
    const char *path = studio_video_ini_path();
    if (!studio_marks || !path[0])
        return 1;
    // The marks are copied before they are cleared, since the writer still needs them. Without a
    // path the function has already returned and they stay set.
    int parts = studio_marks;
    studio_marks = 0;
    if (!settings_write_video_ini(&studio_pads, path, studio_saves_folder(), parts)) {
        fprintf(stderr, "studio: sound/controller settings could not be saved\n");
        return 0;
    }
    return 1;
}

// Drops unsaved marks and puts the picker back to the first player, so save before calling this.
// The record keeps its old values until the next load overwrites them.
void studio_pad_settings_reset(void)
{
    studio_pads_loaded = 0;
    studio_marks = 0;
    picker = BindingPicker{};
}

int studio_picker_player(void)
{
    return picker.player;
}

void studio_picker_toggle_player(void)
{
    picker.player = !picker.player;
}

BindingPicker *binding_picker(void)
{
    return &picker;
}

static BindingMap binding_player_map(void)
{
    BindingMap map;
    binding_map_from_pad(&map, &studio_pads.pads[picker.player]);
    return map;
}

void binding_picker_open(int function)
{
    studio_load_pad_settings();
    picker.open = 1;
    // Wraps in both directions: -1 becomes 10 and 11 becomes 0. The second modulo is needed
    // because % keeps the sign in C++.
    picker.function = ((function % BINDING_FUNCTIONS) + BINDING_FUNCTIONS) % BINDING_FUNCTIONS;
    BindingMap map = binding_player_map();
    picker.choice = binding_current_choice(&map, picker.function);
}

void binding_picker_confirm(void)
{
    if (!picker.open)
        return;
    BindingMap map = binding_player_map(), before = map;
    binding_assign(&map, picker.function, picker.choice);
    binding_map_to_pad(&studio_pads.pads[picker.player], &map);
    /* a choice that changes nothing leaves video.ini alone */
    if (memcmp(&map, &before, sizeof map) != 0)
        studio_marks |= BINDING_MARK_PAD_1P << picker.player;
    picker.open = 0;
}

/* The function whose code a map entry holds ("" for none). */
static const char *binding_holder(int32_t code)
{
    // Steering has three codes but its table row holds only -2, so it is handled before the
    // search. A code that no function has gives "", and the footer then shows the ordinary key
    // line.
    if (code == 0 || code == 1 || code == -2)
        return binding_functions[0].name;
    for (int i = 1; i < BINDING_FUNCTIONS; i++)
        if (binding_functions[i].code == code)
            return binding_functions[i].name;
    return "";
}

const char *binding_picker_footer(char *out, size_t size)
{
    const char *holder = "";
    if (picker.function != 0 && picker.choice >= 1 && picker.choice <= 20) {
        BindingMap map = binding_player_map();
        // The same mapping as in binding_assign: choice 16 looks at entry 15, choice 17 at entry
        // 18.
        int32_t held = map.entry[picker.choice <= 16 ? picker.choice - 1 : picker.choice + 1];
        if (held != -1 && held != binding_function_code(picker.function))
            holder = binding_holder(held);
    }
    if (holder[0])
        snprintf(out, size, "Used by %s. Reassigned only when confirmed.", holder);
    else
        snprintf(out, size, "Enter / A: confirm    Esc / B: cancel");
    return out;
}

// Steps wrap round the whole list, not within a column. With 21 choices, 11 on from 3 is 14, and
// 11 on from there is 25 % 21 = 4.
static void binding_move(int by)
{
    int count = binding_choice_count(picker.function);
    picker.choice = ((picker.choice + by) % count + count) % count;
}

/* The entry under a drawable pixel, -1 none. */
static int binding_entry_at(const StudioUi *ui, float x, float y)
{
    StudioPanelRect r;
    studio_panel_rect(&r, ui);
    float s = studio_ui_scale(ui);
    float m = (r.width - 28.0f * s) / 2.0f;
    if (m <= 0 || r.row_height <= 0)
        return -1;
    float column = floorf((x - (r.x + 14.0f * s)) / m);
    // A row's band starts 0.72 of a row above its text line, as the highlight bar does in
    // binding_picker_draw; change both together.
    float row = floorf((y - (r.first_row - 0.72f * r.row_height)) / r.row_height);
    if (column < 0 || column > 1 || row < 0 || row > 10)
        return -1;
    // Columns hold 11 rows, so column 1, row 3 is entry 14. The last cell of the second column
    // would be 21 and counts as nothing.
    int entry = (int)column * 11 + (int)row;
    return entry < binding_choice_count(picker.function) ? entry : -1;
}

int binding_picker_event(const StudioUi *ui, const SDL_Event *e)
{
    if (!picker.open)
        return 0;
    if (e->type == SDL_KEYDOWN) {
        SDL_Keycode key = e->key.keysym.sym;
        if (key == SDLK_BACKSPACE || key == SDLK_ESCAPE)
            picker.open = 0;
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
            binding_picker_confirm();
        else if (key == SDLK_DOWN || key == SDLK_UP)
            binding_move(key == SDLK_DOWN ? 1 : -1);
        else if ((key == SDLK_RIGHT || key == SDLK_LEFT) && picker.function != 0)
            binding_move(key == SDLK_RIGHT ? 11 : -11);
        return 1;
    }
    if (e->type == SDL_MOUSEWHEEL) {
        if (e->wheel.y != 0)
            binding_move(e->wheel.y > 0 ? -1 : 1);
        return 1;
    }
    if (e->type != SDL_MOUSEMOTION && e->type != SDL_MOUSEBUTTONDOWN && e->type != SDL_MOUSEBUTTONUP)
        return 0;
    float wx = e->type == SDL_MOUSEMOTION ? (float)e->motion.x : (float)e->button.x;
    float wy = e->type == SDL_MOUSEMOTION ? (float)e->motion.y : (float)e->button.y;
    float px, py;
    studio_window_to_pixels(wx, wy, &px, &py);
    int entry = binding_entry_at(ui, px, py);
    // Runs for presses as well as motion, so a click confirms the entry under the pointer even if
    // no motion came first.
    if (entry >= 0)
        picker.choice = entry;
    if (e->type == SDL_MOUSEBUTTONDOWN) {
        // A right click anywhere, or any press off the entries, cancels. Button releases are taken
        // without effect.
        if (e->button.button == SDL_BUTTON_RIGHT || entry < 0)
            picker.open = 0;
        else if (e->button.button == SDL_BUTTON_LEFT)
            binding_picker_confirm();
    }
    return 1;
}

void binding_picker_pad(int presses)
{
    if (!picker.open)
        return;
    // Moves are applied before the buttons, so a confirm in the same call takes the moved choice.
    // Cancel wins over confirm.
    if (presses & 32)
        binding_move(-1);
    if (presses & 64)
        binding_move(1);
    if (presses & 1)
        binding_move(-11);
    if (presses & 2)
        binding_move(11);
    if (presses & 8)
        picker.open = 0;
    else if (presses & 4)
        binding_picker_confirm();
}

static void binding_fill(float x, float y, float w, float h, const uint8_t colour[4])
{
    video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, colour);
}

void binding_picker_draw(const StudioUi *ui)
{
    if (!picker.open)
        return;
    StudioPanelRect r;
    studio_panel_rect(&r, ui);
    float s = studio_ui_scale(ui);
    float m = (r.width - 28.0f * s) / 2.0f;
    static const uint8_t back[4] = {20, 22, 26, 255}, bar[4] = {100, 90, 65, 255};
    static const uint8_t white[4] = {245, 245, 245, 255}, gold[4] = {255, 204, 64, 255};
    binding_fill(r.x, r.y, r.width, r.height, back);
    int count = binding_choice_count(picker.function);
    float left0 = r.x + 14.0f * s;
    {
        // Drawn before the names so that the bar lies behind them.
        int i = picker.choice;
        float left = left0 + (float)(i / 11) * m, line = r.first_row + (float)(i % 11) * r.row_height;
        binding_fill(left - 3.0f * s, line - 0.72f * r.row_height, m - 5.0f * s, 0.95f * r.row_height, bar);
    }
    char title[96];
    snprintf(title, sizeof title, "%s: choose a button", binding_function_name(picker.function));
    studio_draw_text_left(ui, title, left0, r.tab_line, 0, 0, white, 0.85f);
    for (int i = 0; i < count; i++) {
        const char *name = binding_choice_name(picker.function, i);
        float left = left0 + (float)(i / 11) * m, line = r.first_row + (float)(i % 11) * r.row_height;
        float size = studio_text_fit(ui, name, 0.76f, m - 10.0f * s);
        studio_draw_text_left(ui, name, left, line, 0, 0, i == picker.choice ? gold : white, size);
    }
    char footer[128];
    binding_picker_footer(footer, sizeof footer);
    float size = studio_text_fit(ui, footer, 0.66f, r.width - 28.0f * s);
    studio_draw_text_left(ui, footer, left0, r.y + r.height - 10.0f * s, 0, 0, white, size);
}

static SDL_Event binding_key(SDL_Keycode key)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

/* A pointer event at the middle of an entry, in window coordinates. */
static SDL_Event binding_pointer(const StudioUi *ui, uint32_t type, int column, int row)
{
    StudioPanelRect r;
    studio_panel_rect(&r, ui);
    float s = studio_ui_scale(ui);
    float m = (r.width - 28.0f * s) / 2.0f;
    float px = r.x + 14.0f * s + ((float)column + 0.5f) * m;
    float py = r.first_row - 0.72f * r.row_height + ((float)row + 0.5f) * r.row_height;
    /* pixels per window unit, from the same conversion the events take */
    float fx, fy;
    // Inverts the conversion by sampling it at 1000, which relies on it being a plain scale
    // without an offset: if 1000 converts to 2000, pixel 600 becomes window position 300.
    studio_window_to_pixels(1000.0f, 1000.0f, &fx, &fy);
    SDL_Event e = {};
    e.type = type;
    int wx = (int)lroundf(px * 1000.0f / fx), wy = (int)lroundf(py * 1000.0f / fy);
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = wx;
        e.motion.y = wy;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = wx;
        e.button.y = wy;
    }
    return e;
}

static int binding_maps_equal(const VideoIniPad copy[2], int32_t marks)
{
    return memcmp(copy, studio_pads.pads, sizeof studio_pads.pads) == 0 && marks == studio_marks;
}

// Works on the live record, and a pass leaves the function bound to choice 17 and the player
// marked. The picker must stand on a function other than Steering, whose four choices do not reach
// the entries pointed at below.
int binding_picker_self_check(const StudioUi *ui, int mode)
{
    studio_load_pad_settings();
    VideoIniPad copy[2];
    memcpy(copy, studio_pads.pads, sizeof copy);
    int32_t marks = studio_marks;
    int function = picker.function, player = picker.player;
    if (!picker.open)
        binding_picker_open(function);
    // 42 steps are two full rounds of the 21 choices. In mode 2 the first step already alters the
    // map, so the comparison fails there.
    for (int i = 0; i < 42; i++) {
        SDL_Event down = binding_key(SDLK_DOWN);
        binding_picker_event(ui, &down);
        if (mode == 2) {
            BindingMap map = binding_player_map();
            binding_assign(&map, picker.function, picker.choice);
            binding_map_to_pad(&studio_pads.pads[picker.player], &map);
        }
        if (!binding_maps_equal(copy, marks))
            return 0;
    }
    SDL_Event esc = binding_key(SDLK_ESCAPE);
    binding_picker_event(ui, &esc);
    if (picker.open || !binding_maps_equal(copy, marks))
        return 0;
    picker.player = player;
    binding_picker_open(function);
    // Column 1, row 9 is entry 11 + 9 = 20; the click below at row 6 is entry 17. Hovering must
    // leave the maps alone, while the click must change this player's map and not the other's.
    SDL_Event motion = binding_pointer(ui, SDL_MOUSEMOTION, 1, 9);
    binding_picker_event(ui, &motion);
    if (picker.choice != 20 || !binding_maps_equal(copy, marks))
        return 0;
    SDL_Event click = binding_pointer(ui, SDL_MOUSEBUTTONDOWN, 1, 6);
    binding_picker_event(ui, &click);
    BindingMap map = binding_player_map();
    int other = !player;
    return !picker.open && binding_current_choice(&map, function) == 17 &&
           memcmp(&copy[other], &studio_pads.pads[other], sizeof copy[other]) == 0 &&
           (studio_marks & (BINDING_MARK_PAD_1P << player)) != 0;
}
