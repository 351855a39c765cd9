/*
 * pages_guide.cpp: the first-drive guide, five pages over the studio's
 * room that walk through the program's own options: a welcome, the
 * starting preset, the graphics rows against the original picture, the
 * menu rows and a summary. It works on a copy of the settings' option
 * fields and hands the chosen one to the option rows only on Done or
 * Options; Skip, Escape and a closed window leave the settings and the
 * options store byte for byte as they were.
 *
 * KIVOSTUDIO_GUIDE_SCRIPT drives it in tests: blank-separated tokens,
 * "@name" for a screenshot to "<KIVOSTUDIO_GUIDE_SHOT>-name.png",
 * "RESIZE:WxH" and key names.
 */
#include "frontend/studio/pages/pages.h"

#include "disc/data/disc_data.h"
#include "frontend/options/options.h"
#include "frontend/options/screen/options_screen.h"
#include "platform/app/app.h"
#include "platform/host/host.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

// Runs a modal loop around one Guide struct that holds the selection, the option blocks, the
// captured pictures and the outcome. Each pass lays out the page, finds what the mouse is over,
// handles the events, advances the course loading and the comparison capture, then draws and
// presents. Input handlers change fields of the struct, and guide_capture notices when the picture
// pair no longer matches them and starts a new one. Drawing hands previews to the renderer from
// the option copies, so leaving without saving has to put the renderer back. Saving goes through
// guide_apply_choices after the loop ends.
enum { GUIDE_PAGES = 5, GUIDE_WELCOME = 0, GUIDE_PRESET = 1, GUIDE_GRAPHICS = 2, GUIDE_MENUS = 3, GUIDE_READY = 4 };
enum { GUIDE_NAME_BYTES = 160, GUIDE_TOKEN_CHARS = 63 };

static const char *const guide_tabs[GUIDE_PAGES] = {"WELCOME", "PRESET", "GRAPHICS", "MENUS", "READY"};
static const char *const guide_help[GUIDE_PAGES] = {
    "Welcome: What Kivo Engine is, and what this guide sets up.",
    "Preset: The starting point. Every option can still be changed one by one.",
    "Graphics: Each improvement on its own, against the original picture.",
    "Menus: Mouse, keyboard and the PC additions to the game's menus.",
    "Ready: What will change. Done saves it; Skip leaves everything as it was.",
};
static const char *const guide_icons[GUIDE_PAGES] = {"image/option/VX8logo.png", "image/option/Misc.png",
                                                      "image/option/Screen.png", "image/option/Misc.png",
                                                      "image/option/Sound.png"};
static const char *const guide_start_names[3] = {"Classic", "Enhanced", "Your Settings"};

typedef struct Guide {
    AppSettings *settings;
    const StudioUi *ui;
    // row holds one selection per page, so turning pages keeps each page's place. focus_rows tells
    // whether the keys act on the rows or on the three buttons, and side picks the full-screen
    // picture: 0 the original, 1 the other value.
    int page, row[GUIDE_PAGES], focus_rows, button, full, side, dragging;
    // split is the line's position as a fraction of the image width, and glow eases between 0 and
    // 1 for each button.
    float split, glow[3];
    // user is the snapshot taken on opening, classic and enhanced are that snapshot with a preset
    // filled in, and working is the block the pages edit.
    AppOptionFields user, classic, enhanced, working;
    // start is 0 for Classic, 1 for Enhanced and 2 for the settings found on opening; choices is
    // how many of these can be stepped through.
    int start, choices;
    // result becomes the return value: 0 for a closed window, 1 for back to the launcher, 2 for
    // opening Options. save is separate because Skip and Done both give 1. passes counts the
    // passes since the last script token.
    int script_mode, passes, unavailable, done, result, save;
    const char *script, *cursor;
    double worst_ms;
    uint64_t last_ns;
    int last_w, last_h;
    StudioImage icons[GUIDE_PAGES];
    char car_name[GUIDE_NAME_BYTES];
    /* the pointer's hit of this pass */
    int hover_button, hover_tab, hover_row, hover_dir, hover_image;
    /* the course and the page's comparison: its two pictures, what they
     * were taken of and for which drawable */
    RaceView *view;
    // capture_step is 0 when idle, 1 while the left picture is due and 2 while the right one is.
    // ready is set after both were taken, and dirty asks for a fresh pair.
    int loaded, capture_step, ready, warm_up, retry_wait, dirty;
    VideoTexture *pictures[2];
    // left and right are the blocks the current pair was requested for. last_applied is the block
    // guide_draw last gave to the renderer for the live scene, and comparison_capture receives its
    // address.
    AppOptionFields left, right, last_applied;
    int shot_page, shot_row, capture_w, capture_h;
    // The drawn picture's x, y, width and height in drawable pixels. Hits and drags read the
    // rectangle of the previous draw, and a width of 0 means there is nothing to hit.
    float image[4];
    /* what this pass drew behind the page */
    int drew_picture, drew_view, drew_showroom;
} Guide;

// Welcome and Ready give 0. Callers test for that before stepping or taking a remainder by the row
// count.
static int guide_row_count(int page)
{
    return page == GUIDE_PRESET ? 1 : page == GUIDE_GRAPHICS ? COMPARISON_GRAPHICS_ROWS
                                  : page == GUIDE_MENUS      ? COMPARISON_MENU_ROWS
                                                             : 0;
}

// Null on the preset page as well as on the pages without rows; the drawing code uses null to tell
// the preset comparison from a single option's.
static const ComparisonRow *guide_comparison(int page, int row)
{
    return page == GUIDE_GRAPHICS ? comparison_graphics_row(row) : page == GUIDE_MENUS ? comparison_menu_row(row)
                                                                                       : nullptr;
}

/* The 14 comparison rows, graphics first, as option rows. */
static int32_t guide_option_row(int index)
{
    // Indexes run on from one table to the other: COMPARISON_GRAPHICS_ROWS - 1 is the last
    // graphics row and COMPARISON_GRAPHICS_ROWS is menu row 0.
    const ComparisonRow *c = index < COMPARISON_GRAPHICS_ROWS ? comparison_graphics_row(index)
                                                              : comparison_menu_row(index - COMPARISON_GRAPHICS_ROWS);
    return c ? studio_option_row_by_label(c->row) : -1;
}

/* A row's value in any option-field block. */
static int32_t guide_value(const Guide *g, const AppOptionFields *fields, int32_t row)
{
    // options_row_get reads from a whole AppSettings, so the block is placed in a local copy and
    // the real settings are not touched.
    AppSettings scratch = *g->settings;
    scratch.live = *fields;
    return options_row_get(&scratch, row);
}

static void guide_set_value(const Guide *g, AppOptionFields *fields, int32_t row, int32_t value)
{
    comparison_set_value(g->settings, fields, row, value);
}

// Overwrites the whole working block, so single-row choices made earlier are lost when the
// starting point is stepped. Just visiting the preset page keeps them, because guide_step is what
// calls this.
static void guide_rebuild_working(Guide *g)
{
    g->working = g->start == 0 ? g->classic : g->start == 1 ? g->enhanced : g->user;
}

// Writes the choices into the settings and returns how many writes were needed. The preset counts
// as one: moving to Enhanced with one row that then still differs returns 2. A start of 2 leaves
// the preset row alone and copies just the differing rows.
int guide_apply_choices(AppSettings *settings, int start, const AppOptionFields *working)
{
    int changes = 0;
    // guide_value uses nothing of the Guide but its settings pointer, so an otherwise empty one
    // will do and the function needs no running guide.
    Guide g = {};
    g.settings = settings;
    // The preset has to be set before the rows, so that the loop below compares with what the
    // preset left behind and puts the individual choices on top of it.
    if ((start == 0 || start == 1) && options_row_get(settings, OPTIONS_ROW_PRESET) != start) {
        options_row_set(settings, OPTIONS_ROW_PRESET, start);
        changes++;
    }
    for (int i = 0; i < COMPARISON_GRAPHICS_ROWS + COMPARISON_MENU_ROWS; i++) {
        int32_t row = guide_option_row(i);
        // A label with no matching option is passed over, so the other rows are still saved.
        if (row < 0)
            continue;
        int32_t wanted = guide_value(&g, working, row);
        // The current value is read again for each row because the preset and the rows written
        // before may have changed it.
        if (wanted != options_row_get(settings, row)) {
            options_row_set(settings, row, wanted);
            changes++;
        }
    }
    // Runs even when nothing differed, so the settings are applied on every save.
    options_apply_at_start(settings);
    return changes;
}

/* ------------------------------------------------------------------ */
/* Start-up                                                             */

static void guide_load_icons(Guide *g, DiscVolume *disc)
{
    for (int i = 0; i < GUIDE_PAGES; i++) {
        StudioImage *im = &g->icons[i];
        float bounds[4] = {0, 0, 1, 1};
        // Without a disc the texture stays null and guide_draw_page leaves the icon out; the
        // bounds then keep covering the whole image.
        im->texture = disc ? studio_load_disc_image(disc, "/projects/option/US/OptionRoot.gpb", guide_icons[i],
                                                    &im->width, &im->height, bounds)
                           : nullptr;
        im->left = bounds[0];
        im->top = bounds[1];
        im->right = bounds[2];
        im->bottom = bounds[3];
        printf("studio guide: disc icon %s %s\n", guide_icons[i], im->texture ? "loaded" : "missing");
    }
    fflush(stdout);
}

/* The car's display name from the spec database, else its code. */
static void guide_car_name(Guide *g, DiscVolume *disc, const char *car)
{
    // The code is stored first as the fallback, so any lookup that fails below can simply leave
    // it. A null car gives an empty name.
    snprintf(g->car_name, sizeof g->car_name, "%s", car ? car : "");
    if (!disc || !car)
        return;
    uint64_t id_size = 0, name_size = 0, str_size = 0;
    void *ids = disc_read_file(disc, "/specdb/VX8_US2560/GENERIC_CAR.idi", &id_size);
    void *names = disc_read_file(disc, "/specdb/VX8_US2560/CAR_NAME_american.dbt", &name_size);
    void *strings = disc_read_file(disc, "/specdb/VX8_US2560/american_StrDB.sdb", &str_size);
    uint32_t id = 0;
    uint8_t row[256];
    // The name is reached in three steps: the car's label gives an id, the id gives a row of the
    // name table, and the row's first four bytes give an index into the strings. A row result
    // other than 16 is refused, as the bytes would not be the expected record.
    if (ids && names && strings && db_label_to_id(ids, id_size, car, &id) &&
        db_row_by_id(names, name_size, id, row, sizeof row) == 16) {
        // Builds the index from little-endian bytes whatever the host's byte order or the
        // alignment: 34 12 00 00 in hex becomes 0x1234.
        uint32_t index = (uint32_t)row[0] | (uint32_t)row[1] << 8 | (uint32_t)row[2] << 16 | (uint32_t)row[3] << 24;
        const char *name = db_string_by_index(strings, str_size, index);
        // An empty name keeps the code on show. The text is copied here, before the buffers are
        // freed, so car_name does not depend on them.
        if (name && name[0])
            snprintf(g->car_name, sizeof g->car_name, "%s", name);
    }
    // These run on the failure paths too; free accepts null, so a file that could not be read
    // needs no branch.
    free(ids);
    free(names);
    free(strings);
}

/* ------------------------------------------------------------------ */
/* Layout and hits                                                      */

typedef struct GuideLayout {
    float x, y, w, h, tab_line, first_row, pitch, s, ox, oy;
} GuideLayout;

// The result depends on the page, so it must be worked out again after the page changes. Drawing
// and hit testing share it, which keeps the clickable areas on top of what is shown.
static void guide_layout(GuideLayout *out, const StudioUi *ui, int page)
{
    float s = studio_ui_scale(ui);
    out->s = s;
    out->ox = ui->offset_x;
    out->oy = ui->offset_y;
    out->x = 14.0f * s;
    out->y = 80.0f * s;
    out->w = 640.0f * s - 28.0f * s;
    // Pages other than the welcome stretch to 351 units plus the vertical offset, which leaves 12
    // units above the button band at 363. The subtraction turns that bottom edge into a height.
    out->h = page == GUIDE_WELCOME ? 166.0f * s : 351.0f * s + out->oy - 80.0f * s;
    out->tab_line = out->y + 24.0f * s;
    out->first_row = out->y + 54.0f * s;
    out->pitch = 18.0f * s;
    // Row counts for sizing the pitch. If a comparison table grows, its figure here has to grow
    // too, or the pitch will not shrink to fit the extra rows.
    int rows = page == GUIDE_GRAPHICS ? 5 : page == GUIDE_MENUS ? 9 : 1;
    float room = out->y + out->h - 6.0f * s - out->first_row;
    // The pitch shrinks only when the rows would not fit. With s at 1 and no offset the panel ends
    // at 351, the rows start at 134 and the room is 345 - 134 = 211, so nine rows at 18 take 162
    // and stay at full pitch.
    if ((float)rows * out->pitch > room && rows > 0)
        out->pitch = room / (float)rows;
}

// Adds up the widths of the tabs before this one plus a gap of 22 units each. Drawing and
// guide_hit both call it, so they agree on where a tab begins.
static float guide_tab_x(const Guide *g, const GuideLayout *l, int tab)
{
    float x = l->x + 12.0f * l->s;
    for (int i = 0; i < tab; i++)
        x += studio_text_width(g->ui, guide_tabs[i]) * 0.8f * 0.72f * l->s + 22.0f * l->s;
    return x;
}

static float guide_button_x(const GuideLayout *l, int i)
{
    // Splits 512 units into three equal columns starting at 64, giving centres at about 149.3, 320
    // and 490.7 units before scaling.
    return ((float)i + 0.5f) * 512.0f / 3.0f * l->s + 64.0f * l->s + l->ox;
}

/* The animated pointer eases to the selected button: over its label,
 * leaning towards the middle of the band from either side. */
static void guide_pointer_target(StudioUi *ui, int button)
{
    static const float angles[3] = {22.5f, 0.0f, -22.5f};
    int i = button < 0 ? 0 : button > 2 ? 2 : button;
    // The same column centres as guide_button_x, but left in unscaled units: guide_draw applies
    // the scale and the offset when it draws the arrow.
    ui->target_x = ((float)i + 0.5f) * 512.0f / 3.0f + 64.0f;
    ui->target_y = 393.0f;
    ui->target_angle = angles[i];
}

// Sets the hover fields from one point. The areas are tested from the button band to the tabs to
// the page body, and the first two return early, so a button or tab hit never comes with a row or
// image hit. guide_pointer_down relies on these fields being fresh.
static void guide_hit(Guide *g, const GuideLayout *l, float x, float y)
{
    float s = l->s;
    g->hover_button = g->hover_tab = g->hover_row = -1;
    g->hover_dir = g->hover_image = 0;
    // The band is 55 units high, the same as the bar guide_draw_buttons fills. It returns even
    // between labels, so a point in it cannot reach the page.
    if (y >= 363.0f * s + l->oy && y < 418.0f * s + l->oy) {
        for (int i = 0; i < 3; i++)
            if (fabsf(x - guide_button_x(l, i)) <= 85.3333f * s)
                g->hover_button = i;
        return;
    }
    // In full screen the page is not drawn, so nothing but the buttons can be hit.
    if (g->full || x < l->x || x >= l->x + l->w || y < l->y || y >= l->y + l->h)
        return;
    if (y < l->tab_line + 10.0f * s) {
        for (int i = 0; i < GUIDE_PAGES; i++) {
            float left = guide_tab_x(g, l, i);
            float right = left + studio_text_width(g->ui, guide_tabs[i]) * 0.8f * 0.72f * s;
            // Six units of margin on both sides fit inside the 22-unit gap between tabs, so two
            // hit areas never overlap.
            if (x >= left - 6.0f * s && x <= right + 6.0f * s)
                g->hover_tab = i;
        }
        return;
    }
    // The width test rejects the cleared rectangle of a pass that drew no image; without it the
    // point 0, 0 would count as inside.
    g->hover_image = g->image[2] > 0 && x >= g->image[0] && x <= g->image[0] + g->image[2] && y >= g->image[1] &&
                     y <= g->image[1] + g->image[3];
    if (x < l->x + 276.0f * s) {
        for (int i = 0; i < guide_row_count(g->page); i++) {
            float r = l->first_row + (float)i * l->pitch;
            // 0.72 above the text line and 0.28 below make exactly one pitch, so rows join without
            // gaps or overlap. At a pitch of 18 that is 12.96 up and 5.04 down.
            if (y >= r - 0.72f * l->pitch && y < r + 0.28f * l->pitch) {
                g->hover_row = i;
                // Between 160 and 230 units a click steps the value back. On the label, or from
                // 230 units on, it steps forward.
                g->hover_dir = x > l->x + 160.0f * s ? (x < l->x + 230.0f * s ? -1 : 1) : 1;
            }
        }
    }
}

/* ------------------------------------------------------------------ */
/* Actions                                                              */

static void guide_go(Guide *g, int page)
{
    // Out-of-range pages are clamped, so Next and Back can pass a neighbour without checking. Full
    // screen is left because the new page may have no pictures.
    g->page = page < 0 ? 0 : page >= GUIDE_PAGES ? GUIDE_PAGES - 1 : page;
    g->full = 0;
}

// Changes what the current page edits: the starting point on the preset page, otherwise the
// selected row's value in the working block. Both wrap round, and the settings are not what is
// being edited.
static void guide_step(Guide *g, int step)
{
    if (g->page == GUIDE_PRESET) {
        // A C++ remainder keeps the sign of a negative number, hence the second one. From 0 with a
        // step of -1 and two choices, -1 % 2 is -1, plus 2 is 1, so it wraps to the last choice.
        g->start = ((g->start + step) % g->choices + g->choices) % g->choices;
        guide_rebuild_working(g);
        return;
    }
    const ComparisonRow *c = guide_comparison(g->page, g->row[g->page]);
    int32_t row = c ? studio_option_row_by_label(c->row) : -1;
    if (row < 0)
        return;
    const OptionRow *option = options_row(row);
    // At least 1, so the remainder below cannot divide by zero.
    int32_t count = option && option->choice_count > 0 ? option->choice_count : 1;
    int32_t value = guide_value(g, &g->working, row);
    guide_set_value(g, &g->working, row, ((value + step) % count + count) % count);
}

static void guide_next(Guide *g)
{
    // On the last page this is Done: save together with result 1 sends the run through
    // guide_apply_choices before it returns to the launcher.
    if (g->page == GUIDE_READY) {
        g->done = 1;
        g->save = 1;
        g->result = 1;
    } else {
        guide_go(g, g->page + 1);
    }
}

static void guide_back(Guide *g)
{
    if (g->page > GUIDE_WELCOME)
        guide_go(g, g->page - 1);
}

// save is left at 0, and that is what sends the run down the restoring path even though the result
// equals Done's.
static void guide_skip(Guide *g)
{
    g->done = 1;
    g->result = 1;
}

// Can be reached from any page through the O key or the pad's Start button, and it saves the
// choices made so far without passing the Ready page.
static void guide_options(Guide *g)
{
    g->done = 1;
    g->save = 1;
    g->result = 2;
}

// Enter on a focused row steps its value forward; otherwise the selected button acts. Button 0
// changes meaning on the Ready page, where it opens Options instead of going back.
static void guide_activate(Guide *g)
{
    if (g->focus_rows && guide_row_count(g->page) > 0) {
        guide_step(g, 1);
        return;
    }
    if (g->button == 0)
        g->page == GUIDE_READY ? guide_options(g) : guide_back(g);
    else if (g->button == 1)
        guide_skip(g);
    else
        guide_next(g);
}

static void guide_escape(Guide *g)
{
    // The first press closes the full-screen picture and the next one leaves the guide.
    if (g->full)
        g->full = 0;
    else
        guide_skip(g);
}

static void guide_full_screen(Guide *g)
{
    // Only these two pages have a picture pair. guide_draw_full counts on this when it uses the
    // comparison row without testing it for null.
    if (g->page != GUIDE_PRESET && g->page != GUIDE_GRAPHICS)
        return;
    // Set before the toggle, so full screen opens on the right-hand picture whatever side was
    // shown last.
    g->side = 1;
    g->full = !g->full;
}

// Treats the buttons as lying below the rows. Down from the last row moves to the buttons and Up
// from there returns to the last row, while Up on the first row and Down on the buttons do
// nothing.
static void guide_vertical(Guide *g, int down)
{
    int rows = guide_row_count(g->page);
    int *row = &g->row[g->page];
    if (!down) {
        if (g->focus_rows && *row > 0)
            (*row)--;
        else if (!g->focus_rows && rows > 0) {
            g->focus_rows = 1;
            *row = rows - 1;
        }
    } else if (g->focus_rows) {
        if (*row < rows - 1)
            (*row)++;
        else
            g->focus_rows = 0;
    }
}

static void guide_horizontal(Guide *g, int step)
{
    if (g->focus_rows && guide_row_count(g->page) > 0) {
        guide_step(g, step);
        return;
    }
    // Back has no use on the welcome page, so the selection stops at Skip.
    int lowest = g->page == GUIDE_WELCOME ? 1 : 0;
    g->button += step;
    g->button = g->button < lowest ? lowest : g->button > 2 ? 2 : g->button;
}

static void guide_key(Guide *g, const SDL_KeyboardEvent *k)
{
    // Arrow keys may repeat while held, but the other keys act on the first press alone. Otherwise
    // a held Enter would run through the pages and on to Done.
    int repeat = k->repeat != 0;
    switch (k->keysym.sym) {
    case SDLK_UP: guide_vertical(g, 0); break;
    case SDLK_DOWN: guide_vertical(g, 1); break;
    case SDLK_LEFT: guide_horizontal(g, -1); break;
    case SDLK_RIGHT: guide_horizontal(g, 1); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (!repeat)
            guide_activate(g);
        break;
    case SDLK_ESCAPE:
    case SDLK_F7:
        if (!repeat)
            guide_escape(g);
        break;
    case SDLK_SPACE:
        if (!repeat)
            guide_full_screen(g);
        break;
    case SDLK_TAB:
        // side is used by the full-screen view, and guide_full_screen resets it, so a Tab pressed
        // on the normal page shows no effect.
        if (!repeat)
            g->side = !g->side;
        break;
    case SDLK_BACKSPACE:
        if (!repeat)
            guide_back(g);
        break;
    case SDLK_o:
        if (!repeat)
            guide_options(g);
        break;
    default: break;
    }
}

// SDL does not repeat controller buttons, so no repeat test is needed. The right shoulder uses
// guide_next and therefore acts as Done on the Ready page.
static void guide_pad(Guide *g, uint8_t button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: guide_vertical(g, 0); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: guide_vertical(g, 1); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: guide_horizontal(g, -1); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: guide_horizontal(g, 1); break;
    case SDL_CONTROLLER_BUTTON_A: guide_activate(g); break;
    case SDL_CONTROLLER_BUTTON_B: guide_escape(g); break;
    case SDL_CONTROLLER_BUTTON_Y: guide_full_screen(g); break;
    case SDL_CONTROLLER_BUTTON_X: g->side = !g->side; break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: guide_back(g); break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: guide_next(g); break;
    case SDL_CONTROLLER_BUTTON_START: guide_options(g); break;
    default: break;
    }
}

static void guide_drag(Guide *g, float x)
{
    // The width guard avoids dividing by zero when no image was drawn. For an image at 300 that is
    // 200 wide, a pointer at 350 gives 0.25; the clamp keeps a sliver of each picture in view.
    if (g->image[2] > 0)
        g->split = fminf(0.98f, fmaxf(0.02f, (x - g->image[0]) / g->image[2]));
}

// Acts on the hover fields, so guide_hit must have run for the same point just before.
static void guide_pointer_down(Guide *g)
{
    if (g->hover_button >= 0) {
        g->button = g->hover_button;
        // Focus moves to the buttons first, because guide_activate would otherwise step the
        // focused row instead of pressing the button.
        g->focus_rows = 0;
        guide_activate(g);
    } else if (g->hover_row >= 0) {
        g->row[g->page] = g->hover_row;
        g->focus_rows = 1;
        guide_step(g, g->hover_dir);
    } else if (g->hover_tab >= 0) {
        guide_go(g, g->hover_tab);
        g->focus_rows = 0;
    } else if (g->hover_image) {
        g->dragging = 1;
        guide_drag(g, g->ui->pointer_x);
    } else if (g->full) {
        g->side = !g->side;
    }
}

/* Every pending event; 0 once the window was closed. */
static int guide_events(Guide *g, const GuideLayout *l, StudioUi *ui)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // Clears save as well, so closing the window never stores the choices.
            g->done = 1;
            g->result = 0;
            g->save = 0;
            return 0;
        case SDL_KEYDOWN:
            // Keys and pad buttons turn pointer mode off, which sends the drawn arrow back to the
            // selected button until the mouse moves again.
            ui->pointer_mode = 0;
            guide_key(g, &e.key);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            ui->pointer_mode = 0;
            guide_pad(g, e.cbutton.button);
            break;
        case SDL_MOUSEWHEEL:
            if (!g->full && guide_row_count(g->page) > 0) {
                // Wheel up goes to the previous row and wraps from the first to the last. The row
                // count was tested above, so the remainder never divides by zero.
                int rows = guide_row_count(g->page), *row = &g->row[g->page];
                *row = ((*row + (e.wheel.y > 0 ? -1 : e.wheel.y < 0 ? 1 : 0)) % rows + rows) % rows;
                g->focus_rows = 1;
            }
            break;
        case SDL_MOUSEMOTION: {
            ui->pointer_mode = 1;
            float px, py;
            // SDL reports the mouse in window units while the layout is in drawable pixels; the
            // two differ on a scaled display.
            studio_window_to_pixels((float)e.motion.x, (float)e.motion.y, &px, &py);
            ui->pointer_x = px;
            ui->pointer_y = py;
            guide_hit(g, l, px, py);
            // While the line is being dragged, hovering must not move the selection: a new row
            // would restart the capture of the very pictures being compared.
            if (g->dragging) {
                guide_drag(g, px);
            } else if (g->hover_button >= 0) {
                g->button = g->hover_button;
                g->focus_rows = 0;
            } else if (g->hover_row >= 0) {
                g->row[g->page] = g->hover_row;
                g->focus_rows = 1;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                float px, py;
                studio_window_to_pixels((float)e.button.x, (float)e.button.y, &px, &py);
                ui->pointer_x = px;
                ui->pointer_y = py;
                // Hit again at the press position, since the hover fields may belong to an earlier
                // point.
                guide_hit(g, l, px, py);
                guide_pointer_down(g);
            }
            break;
        case SDL_MOUSEBUTTONUP: g->dragging = 0; break;
        // SDL passes ownership of the dropped file's name to the program, so it has to be freed
        // even though the drop is ignored.
        case SDL_DROPFILE: SDL_free(e.drop.file); break;
        default: break;
        }
        // Later events stay in the queue, so a key pressed just after Done cannot change the
        // outcome already chosen.
        if (g->done)
            return 1;
    }
    return 1;
}

/* ------------------------------------------------------------------ */
/* Drawing                                                              */

static void guide_text(const Guide *g, const char *text, float x, float y, float scale, int align, uint8_t r,
                       uint8_t gr, uint8_t b, uint8_t a)
{
    const uint8_t ink[4] = {r, gr, b, a};
    studio_draw_text_shadowed(g->ui, text, x, y, scale, align, ink);
}

static const char *guide_value_name(const Guide *g, const AppOptionFields *fields, const char *row)
{
    return options_value_name(row, guide_value(g, fields, studio_option_row_by_label(row)));
}

static void guide_draw_header(const Guide *g, const GuideLayout *l, float width)
{
    float s = l->s;
    const uint8_t gradient[4][4] = {{8, 9, 12, 235}, {8, 9, 12, 235}, {8, 9, 12, 90}, {8, 9, 12, 90}};
    video_draw_quad_gradient(nullptr, 0, 0, width, l->y + 20.0f * s, 0, 0, 1, 1, gradient);
    guide_text(g, "KIVO ENGINE", 16.0f * s, 34.0f * s, 1.9f, 0, 255, 255, 255, 245);
    guide_text(g, "First drive", 16.0f * s, 50.0f * s, 0.7f, 0, 200, 203, 210, 230);
    const char *status = g->unavailable ? "Tsukuba Circuit unavailable on this disc"
                         : g->loaded    ? "Tsukuba Circuit"
                                        : "Loading Tsukuba Circuit from your disc...";
    float right = width - 16.0f * s;
    // Measures the status at the same 0.78 scale it is drawn with, because the coloured square has
    // to sit just left of right-aligned text of varying length.
    float tw = studio_text_width(g->ui, status) * 0.8f * 0.78f * s;
    if (g->unavailable)
        studio_fill(right - tw - 12.0f * s, 20.0f * s, 7.0f * s, 7.0f * s, 235, 54, 54, 255);
    else if (g->loaded)
        studio_fill(right - tw - 12.0f * s, 20.0f * s, 7.0f * s, 7.0f * s, 40, 170, 80, 255);
    else
        studio_fill(right - tw - 12.0f * s, 20.0f * s, 7.0f * s, 7.0f * s, 255, 204, 64, 255);
    guide_text(g, status, right, 27.0f * s, 0.78f, 2, 240, 240, 240, 240);
    guide_text(g, g->car_name, right, 41.0f * s, 0.7f, 2, 200, 203, 210, 230);
    guide_text(g, "Previews only until Done", right, 53.0f * s, 0.7f, 2, 200, 203, 210, 230);
}

static void guide_draw_rows(const Guide *g, const GuideLayout *l)
{
    float s = l->s, end = l->x + 270.0f * s;
    int rows = guide_row_count(g->page);
    for (int i = 0; i < rows; i++) {
        float line = l->first_row + (float)i * l->pitch;
        int on = g->focus_rows && g->row[g->page] == i;
        if (on)
            studio_fill(l->x + 4.0f * s, line - 0.72f * l->pitch, end - l->x - 4.0f * s, 0.95f * l->pitch, 255, 255,
                        255, 34);
        const char *label = "Start From", *value = guide_start_names[g->start];
        int changed = 0;
        if (g->page != GUIDE_PRESET) {
            const ComparisonRow *c = guide_comparison(g->page, i);
            label = c->row;
            value = guide_value_name(g, &g->working, c->row);
            int32_t option = studio_option_row_by_label(c->row);
            // The mark compares with the settings found on opening, not with the starting point.
            // After choosing Classic, a row is marked where Classic differs from what the user
            // had; the Ready page uses the other base.
            changed = guide_value(g, &g->working, option) != guide_value(g, &g->user, option);
        }
        if (changed)
            studio_fill(l->x + 8.0f * s, line - 6.0f * s, 3.0f * s, 3.0f * s, 255, 204, 64, 255);
        uint8_t a = on ? 245 : 215;
        guide_text(g, label, l->x + 14.0f * s, line, studio_text_fit(g->ui, label, 0.8f, 140.0f * s), 0, 235, 235,
                   235, a);
        char shown[176];
        snprintf(shown, sizeof shown, "<  %s  >", value);
        // Long values are shrunk to 104 units. m repeats that size in pixels, so the left end of
        // the right-aligned text is known and the highlight can be put on the arrow.
        float size = studio_text_fit(g->ui, shown, 0.8f, 104.0f * s);
        float m = 0.8f * size * s, left = end - studio_text_width(g->ui, shown) * m;
        // An arrow lights up only while the mouse is in use, and its side follows hover_dir, so it
        // shows which way a click would step the value.
        int lit = g->ui->pointer_mode && g->hover_row == i ? g->hover_dir : 0;
        const char *arrow = lit < 0 ? "<" : ">";
        float aw = studio_text_width(g->ui, arrow) * m, ax = lit < 0 ? left : end - aw;
        if (lit)
            studio_fill(ax - 5.0f * s, line - 0.68f * l->pitch, aw + 10.0f * s, 0.86f * l->pitch, 255, 255, 255, 46);
        guide_text(g, shown, end, line, size, 2, 255, 255, 255, a);
        if (lit)
            guide_text(g, arrow, ax, line, size, 0, 255, 204, 64, 255);
    }
}

/* The two pictures split by the line, with their captions. */
static void guide_draw_image(Guide *g, const GuideLayout *l, float x, float y, float w, float h)
{
    static const float preset_crop[4] = {0.0f, 0.16f, 1.0f, 0.8f};
    float s = l->s;
    const ComparisonRow *c = guide_comparison(g->page, g->row[g->page]);
    comparison_draw_split(g->pictures[0], g->pictures[1], 640.0f, 448.0f, c ? c->crop : preset_crop, x, y, w, h,
                          g->split, g->image);
    const float *r = g->image;
    char right[96];
    if (c)
        snprintf(right, sizeof right, "%s", guide_value_name(g, &g->right, c->row));
    else
        snprintf(right, sizeof right, "ENHANCED");
    for (char *p = right; *p; p++)
        *p = (char)toupper((unsigned char)*p);
    const char *left = c ? "ORIGINAL" : "CLASSIC";
    // Each caption starts 6 units in and may take half the width less 10, so both end 4 units
    // short of the middle and cannot run into each other.
    float half = r[2] / 2.0f - 10.0f * s;
    float ls = studio_text_fit(g->ui, left, 0.7f, half), rs = studio_text_fit(g->ui, right, 0.7f, half);
    guide_text(g, left, r[0] + 6.0f * s, r[1] + 14.0f * s, ls, 0, 255, 255, 255, 240);
    guide_text(g, right, r[0] + r[2] - 6.0f * s, r[1] + 14.0f * s, rs, 2, 255, 255, 255, 240);
}

// Places the picture and then the texts from top to bottom, with y carrying the next free
// position. It is called for the preset, graphics and menu pages, so c is null just on the preset
// page.
static void guide_draw_column(Guide *g, const GuideLayout *l)
{
    float s = l->s, x = l->x + 290.0f * s, w = l->x + l->w - 12.0f * s - x, y = l->y + 40.0f * s;
    const uint8_t grey[4] = {200, 203, 210, 230};
    int filmed = g->page == GUIDE_PRESET || g->page == GUIDE_GRAPHICS;
    const ComparisonRow *c = guide_comparison(g->page, g->row[g->page]);
    if (filmed) {
        // Keeps 60 units below the picture for text. With s at 1 and no offset the column is 310
        // wide, so 0.52 of it is 161.2, less than the 171 available, and the width decides.
        float bh = fminf(0.52f * w, l->y + l->h - y - 60.0f * s);
        if (bh > 0) {
            studio_fill(x, y, w, bh, 0, 0, 0, 150);
            // ready alone is not enough: a resize on a page without pictures frees both of them
            // and leaves ready set until the next capture starts.
            if (g->ready && g->pictures[0] && g->pictures[1]) {
                guide_draw_image(g, l, x, y, w, bh);
            } else {
                const char *status = g->unavailable ? "Comparisons need the course from the disc." : "...";
                guide_text(g, status, x + w / 2.0f, y + bh / 2.0f,
                           studio_text_fit(g->ui, status, 0.72f, w - 12.0f * s), 1, 220, 220, 220, 230);
            }
            y += bh + 8.0f * s;
            // Value 0 is the original, which would make both sides the same. The right picture
            // then shows another value, and this note says that it has not been chosen.
            if (g->ready && c && guide_value(g, &g->working, studio_option_row_by_label(c->row)) == 0) {
                const char *note = "Right: Enhanced's value, not chosen. Right / Left to choose it.";
                guide_text(g, note, x, y + 8.0f * s, studio_text_fit(g->ui, note, 0.68f, w), 0, 255, 204, 64, 235);
                y += 14.0f * s;
            }
        }
    }
    const char *title, *description, *look = nullptr;
    static const char *const preset_titles[3] = {"Classic: the KZ7 game", "Enhanced: the recommended improvements",
                                                 "Your settings, as they are now"};
    static const char *const preset_texts[3] = {
        "Every Kivo Engine option at its original value: the KZ7 picture, the pad-only menus and 4:3. The reference "
        "the port is measured against.",
        "Every improvement on: modern lighting, sharper reflections and shadows, daylight, HDR, anti-aliasing, mouse "
        "and keyboard. The physics are the same in both.",
        "You have already changed options; they stay as they are. Pick Classic or Enhanced to start over from one."};
    // Must be tested before c is used, since the preset page has no comparison row and takes its
    // texts from the tables indexed by start.
    if (g->page == GUIDE_PRESET) {
        title = preset_titles[g->start];
        description = preset_texts[g->start];
        look = "Left of the line Classic, right Enhanced. Drag the line, or Space for full screen.";
    } else {
        title = c->row;
        description = c->description;
        look = c->look_at[0] ? c->look_at : nullptr;
    }
    guide_text(g, title, x, y + 12.0f * s, studio_text_fit(g->ui, title, 0.95f, w), 0, 255, 255, 255, 240);
    y = studio_draw_wrapped(g->ui, description, x, y + 28.0f * s, w, 0.75f, grey, 13.0f * s);
    if (g->page == GUIDE_MENUS)
        y = studio_draw_wrapped(g->ui,
                                "It shows in the game's own menus once you press Start, not in this scene. On: as "
                                "Enhanced. Off: as the KZ7.",
                                x, y + 3.0f * s, w, 0.75f, grey, 13.0f * s);
    char line[320];
    if (look) {
        snprintf(line, sizeof line, "%s%s", g->page == GUIDE_PRESET ? "" : "Look at: ", look);
        y = studio_draw_wrapped(g->ui, line, x, y + 3.0f * s, w, 0.75f, grey, 13.0f * s);
    }
    if (c && c->cost[0]) {
        snprintf(line, sizeof line, "Cost: %s", c->cost);
        studio_draw_wrapped(g->ui, line, x, y + 3.0f * s, w, 0.75f, grey, 13.0f * s);
    }
}

static void guide_draw_ready(const Guide *g, const GuideLayout *l)
{
    float s = l->s, x = l->x + 16.0f * s, y = l->first_row - 6.0f * s, w = l->w - 32.0f * s;
    const uint8_t grey[4] = {200, 203, 210, 230};
    static const char *const start_names[3] = {"Classic", "Enhanced", "Your own settings"};
    guide_text(g, "Ready for the first drive.", x, y, 0.95f, 0, 255, 255, 255, 240);
    char line[320];
    snprintf(line, sizeof line, "Starting point:  %s", start_names[g->start]);
    y += 17.0f * s;
    guide_text(g, line, x, y, 0.75f, 0, 230, 230, 230, 235);
    // Differences are listed against the chosen starting point, so an untouched Classic or
    // Enhanced reports none even if it differs greatly from the settings on opening.
    const AppOptionFields *base = g->start == 0 ? &g->classic : g->start == 1 ? &g->enhanced : &g->user;
    int changes = 0;
    for (int i = 0; i < COMPARISON_GRAPHICS_ROWS + COMPARISON_MENU_ROWS; i++) {
        int32_t row = guide_option_row(i);
        const OptionRow *option = options_row(row);
        if (!option || guide_value(g, &g->working, row) == guide_value(g, base, row))
            continue;
        // Counting goes on after eight lines so that the total is right: eleven changes give eight
        // lines and "... and 3 more."
        if (++changes > 8)
            continue;
        snprintf(line, sizeof line, "%s:  %s  >  %s", option->label, guide_value_name(g, base, option->label),
                 guide_value_name(g, &g->working, option->label));
        y += 13.0f * s;
        guide_text(g, line, x, y, 0.72f, 0, 255, 204, 64, 235);
    }
    if (changes > 8) {
        snprintf(line, sizeof line, "... and %d more.", changes - 8);
        y += 13.0f * s;
        guide_text(g, line, x, y, 0.72f, 0, 255, 204, 64, 235);
    }
    // Starting from the user's own settings has no preset name to call modified, so this line is
    // for Classic and Enhanced.
    if (changes && g->start < 2) {
        snprintf(line, sizeof line, "Options will show the preset as %s (modified).", start_names[g->start]);
        y += 13.0f * s;
        guide_text(g, line, x, y, 0.72f, 0, 230, 230, 230, 235);
    } else if (!changes) {
        y += 13.0f * s;
        guide_text(g, "No option changed from the starting point.", x, y, 0.72f, 0, 230, 230, 230, 235);
    }
    y += 10.0f * s;
    studio_fill(x, y, w, fmaxf(1, 0.5f * s), 255, 255, 255, 60);
    y += 16.0f * s;
    guide_text(g, "Sound", x, y, 0.8f, 0, 255, 255, 255, 240);
    y = studio_draw_wrapped(g->ui,
                            "F8 opens the launcher's mixer and M turns its music on or off. The game's own music and "
                            "effects volumes are under Options, Sound.",
                            x, y + 14.0f * s, w, 0.72f, grey, 12.0f * s);
    guide_text(g, "Later", x, y + 6.0f * s, 0.8f, 0, 255, 255, 255, 240);
    studio_draw_wrapped(g->ui,
                        "Every choice here is in Options, one by one, with the Classic preset to go back to the KZ7 "
                        "game. F7 on the launcher opens this guide again.",
                        x, y + 20.0f * s, w, 0.72f, grey, 12.0f * s);
}

static void guide_draw_page(Guide *g, const GuideLayout *l)
{
    float s = l->s;
    studio_fill(l->x, l->y, l->w, l->h, 12, 13, 16, 215);
    for (int i = 0; i < GUIDE_PAGES; i++) {
        float left = guide_tab_x(g, l, i), tw = studio_text_width(g->ui, guide_tabs[i]) * 0.8f * 0.9f * s;
        if (i == g->page)
            studio_fill(left, l->tab_line + 5.0f * s, tw, fmaxf(1, s), 255, 255, 255, 240);
        else if (i == g->hover_tab)
            studio_fill(left - 6.0f * s, l->tab_line - 15.0f * s, tw + 12.0f * s, 24.0f * s, 255, 255, 255, 30);
        uint8_t a = i == g->page ? 245 : 190;
        guide_text(g, guide_tabs[i], left, l->tab_line, 0.9f, 0, 255, 255, 255, a);
    }
    const StudioImage *icon = &g->icons[g->page];
    if (icon->texture && icon->width > 0 && icon->height > 0) {
        // Takes the smaller ratio, so the icon fits in 52 by 24 units without being stretched.
        // With s at 1, a 104 by 24 image gets 0.5 and becomes 52 by 12.
        float fit = fminf(52.0f * s / (float)icon->width, 24.0f * s / (float)icon->height);
        float iw = (float)icon->width * fit, ih = (float)icon->height * fit;
        const uint8_t white[4] = {255, 255, 255, 255};
        video_draw_quad(icon->texture, l->x + l->w - 8.0f * s - iw, l->y + 6.0f * s, iw, ih, 0, 0, 1, 1, white);
    }
    const uint8_t grey[4] = {200, 203, 210, 230};
    float x = l->x + 16.0f * s, w = l->w - 32.0f * s;
    switch (g->page) {
    case GUIDE_WELCOME: {
        guide_text(g, "Welcome to Kivo Engine.", x, l->first_row - 4.0f * s, 0.95f, 0, 255, 255, 255, 240);
        float y = studio_draw_wrapped(g->ui,
                                      "Velar Xenith 8 running natively on your PC, read from your own disc. The game "
                                      "itself is unchanged: the same physics, cars and saves.",
                                      x, l->first_row + 14.0f * s, w, 0.8f, grey, 14.0f * s);
        studio_draw_wrapped(g->ui,
                            "What Kivo Engine adds - sharper graphics, mouse and keyboard, widescreen - is a set of "
                            "options, each of which can be turned back to the KZ7 original. This guide shows every one "
                            "against the original and lets you choose. Nothing is saved until Done; F7 brings the "
                            "guide back later.",
                            x, y + 4.0f * s, w, 0.8f, grey, 14.0f * s);
        break;
    }
    case GUIDE_READY: guide_draw_ready(g, l); break;
    default:
        guide_draw_rows(g, l);
        guide_draw_column(g, l);
        break;
    }
}

static const char *guide_button_hint(const Guide *g, int button)
{
    if (button == 0)
        return g->page == GUIDE_READY ? "Options: Save these choices and open Options." : "Back: The page before.";
    if (button == 1)
        return "Skip: Back to the launcher. Nothing is saved.";
    return g->page == GUIDE_READY ? "Done: Save these choices and go back to the launcher." : "Next: The next page.";
}

static void guide_draw_buttons(const Guide *g, const GuideLayout *l, float width)
{
    float s = l->s;
    studio_fill(0, 363.0f * s + l->oy, width, 55.0f * s, 8, 9, 12, 200);
    static const char *const normal[3] = {"BACK", "SKIP", "NEXT"}, *const ready[3] = {"OPTIONS", "SKIP", "DONE"};
    for (int i = 0; i < 3; i++) {
        float glow = g->glow[i];
        // A glow between 0 and 1 gives 150 to 255, which still fits the byte it is cast to. The
        // same value lifts the label by up to 2 units and enlarges it by up to 12 percent.
        float alpha = 150.0f + 105.0f * glow;
        // Back is dimmed on the welcome page, where the run loop also moves the selection away
        // from it.
        if (i == 0 && g->page == GUIDE_WELCOME)
            alpha = 60.0f;
        guide_text(g, g->page == GUIDE_READY ? ready[i] : normal[i], guide_button_x(l, i),
                   (390.0f - 2.0f * glow) * s + l->oy, 1.0f + 0.12f * glow, 1, 255, 255, 255, (uint8_t)alpha);
    }
    char line[200];
    const char *footer;
    // The first condition that holds wins: course trouble or loading comes before full screen,
    // then the button under the mouse, the focused row, the selected button and last the page's
    // help.
    if (g->unavailable && g->page <= GUIDE_GRAPHICS)
        footer = "The course could not be read; the comparisons use the launcher's car.";
    else if (!g->loaded && !g->unavailable)
        footer = "Loading Tsukuba Circuit and the Skyline from your disc...";
    else if (g->full)
        footer = "Tab / X: original or your choice     Space / Escape: back to the guide";
    else if (g->ui->pointer_mode && g->hover_button >= 0)
        footer = guide_button_hint(g, g->hover_button);
    else if (g->focus_rows && (g->page == GUIDE_GRAPHICS || g->page == GUIDE_MENUS)) {
        // The page test above ensures a comparison row exists. line is declared outside the
        // branches because footer points at it until the text is drawn.
        snprintf(line, sizeof line, "%s: Left / Right to change.%s", guide_comparison(g->page, g->row[g->page])->row,
                 g->page == GUIDE_GRAPHICS ? " Space: full screen; drag the line to compare." : "");
        footer = line;
    } else if (g->focus_rows && g->page == GUIDE_PRESET)
        footer = "Start From: Left / Right to choose. Space: full screen.";
    else if (!g->focus_rows && g->button < 2)
        footer = guide_button_hint(g, g->button);
    else
        footer = guide_help[g->page];
    guide_text(g, footer, width / 2.0f, 436.0f * s + l->oy, studio_text_fit(g->ui, footer, 0.72f, width - 20.0f), 1,
               230, 230, 230, 235);
}

static void guide_draw_full(const Guide *g, const GuideLayout *l, float width)
{
    float s = l->s;
    char line[200];
    if (g->page == GUIDE_PRESET) {
        snprintf(line, sizeof line, "%s%s%s", "Preset", ": ", g->side ? "ENHANCED" : "CLASSIC");
    } else {
        const ComparisonRow *c = guide_comparison(g->page, g->row[g->page]);
        // Side 0 is named from value 0, the option's original, and side 1 from the working block.
        const char *value = g->side ? guide_value_name(g, &g->working, c->row) : options_value_name(c->row, 0);
        snprintf(line, sizeof line, "%s%s%s", c->row, ": ", value);
    }
    guide_text(g, line, width / 2.0f, 80.0f * s, 0.9f, 1, 255, 255, 255, 240);
    const char *under = g->side ? "Your choice" : "Original";
    if (g->page == GUIDE_GRAPHICS && g->side) {
        const ComparisonRow *c = guide_comparison(g->page, g->row[g->page]);
        // As in the column, an unchosen option shows another value on the right, so the caption
        // must not call the picture the user's choice.
        if (guide_value(g, &g->working, studio_option_row_by_label(c->row)) == 0)
            under = "Enhanced's value, not chosen yet";
    }
    guide_text(g, under, width / 2.0f, 94.0f * s, 0.72f, 1, 220, 220, 220, 230);
}

static void guide_draw(Guide *g, const GuideLayout *l, Showroom *showroom, const char *car, int32_t raster_width,
                       float width, float height)
{
    // Cleared on each pass, so a page that draws no image leaves no old rectangle to click or
    // drag.
    g->image[0] = g->image[1] = g->image[2] = g->image[3] = 0;
    // Exactly one of the three backdrops is used. While a full-screen picture is still being
    // retaken, the live course stands in for it, or the showroom if the course is not loaded.
    g->drew_picture = g->full && g->ready && g->pictures[g->side];
    g->drew_view = !g->drew_picture && g->loaded;
    g->drew_showroom = !g->drew_picture && !g->loaded;
    video_begin_frame();
    if (g->drew_picture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        video_set_virtual_screen(640.0f, 448.0f);
        // The texture's vertical range runs from 1 to 0, which flips the picture as it is drawn.
        video_draw_quad(g->pictures[g->side], 0, 0, 640.0f, 448.0f, 0, 1, 1, 0, white);
    } else {
        // The welcome page shows the user's own settings and the others preview the working block.
        // Only the renderer is told, and it is told before the scene begins so that the whole
        // scene uses one set of options.
        g->last_applied = g->page == GUIDE_WELCOME ? g->user : g->working;
        options_apply_renderer(&g->last_applied);
        video_begin_scene();
        if (g->drew_view) {
            video_set_virtual_screen(640.0f, 448.0f);
            view_draw(g->view);
        } else {
            video_set_virtual_screen((float)raster_width, 448.0f);
            app_showroom_draw(showroom, car, 1.0f / 60.0f);
        }
        video_end_scene();
    }
    // The scene and the full-screen picture use 448-line coordinates, but the layout is in
    // drawable pixels, so the screen is switched before any page element is drawn.
    video_set_virtual_screen(width, height);
    guide_draw_header(g, l, width);
    if (g->full)
        guide_draw_full(g, l, width);
    else
        guide_draw_page(g, l);
    guide_draw_buttons(g, l, width);
    /* the studio's pointer: where the mouse is, else on the selected
     * button while the focus is on the buttons */
    const StudioUi *ui = g->ui;
    if (ui->pointer_mode)
        studio_draw_arrow(ui, ui->pointer_x, ui->pointer_y, 0);
    else if (!g->focus_rows)
        studio_draw_arrow(ui, ui->offset_x + ui->cursor_x * l->s, ui->offset_y + ui->cursor_y * l->s, ui->cursor_angle);
}

/* ------------------------------------------------------------------ */
/* Script mode                                                          */

static void guide_push_key(SDL_Keycode key)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

/* The next token acted on; 0 at the end of the script. */
static int guide_script_step(Guide *g)
{
    const char *p = g->cursor;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        p++;
    if (!*p) {
        g->cursor = p;
        return 0;
    }
    char token[GUIDE_TOKEN_CHARS + 1];
    size_t n = 0;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
        // A longer token is cut at 63 characters, but its remainder is still consumed, so the
        // cursor does not stop inside it.
        if (n < GUIDE_TOKEN_CHARS)
            token[n++] = *p;
        p++;
    }
    token[n] = 0;
    g->cursor = p;
    static const struct {
        const char *name;
        SDL_Keycode key;
    } keys[] = {{"RETURN", SDLK_RETURN}, {"ESCAPE", SDLK_ESCAPE}, {"TAB", SDLK_TAB},   {"SPACE", SDLK_SPACE},
                {"UP", SDLK_UP},         {"DOWN", SDLK_DOWN},     {"LEFT", SDLK_LEFT}, {"RIGHT", SDLK_RIGHT}};
    int w = 0, h = 0;
    char tail = 0;
    // A lone "@" is no screenshot; it falls through to the key names and matches none.
    if (token[0] == '@' && token[1]) {
        const char *base = getenv("KIVOSTUDIO_GUIDE_SHOT");
        char path[1200];
        // Without the variable the prefix is "guide", so "@menu" is written to guide-menu.png.
        snprintf(path, sizeof path, "%s-%s.png", base ? base : "guide", token + 1);
        // Quads still waiting to be drawn have to reach the picture before it is saved.
        video_flush_quads();
        app_save_screenshot(path);
        printf("studio guide: shot %s on page %d\n", path, g->page);
    } else if (sscanf(token, "RESIZE:%dx%d%c", &w, &h, &tail) == 2 && w >= 1 && w <= 4096 && h >= 1 && h <= 2160) {
        if (video_get_window())
            SDL_SetWindowSize(video_get_window(), w, h);
        printf("studio guide: resize %d %d\n", w, h);
    } else {
        // An unknown token pushes no key but still counts as a step, so the script goes on after
        // it.
        for (const auto &k : keys)
            if (strcmp(token, k.name) == 0)
                guide_push_key(k.key);
    }
    fflush(stdout);
    return 1;
}

/* ------------------------------------------------------------------ */
/* The comparison                                                       */

static void guide_poll_course(Guide *g)
{
    // Loading ends once, in success or failure. After that the loader is not polled again, and the
    // settling step below runs a single time.
    if (!g->view || g->loaded || g->unavailable)
        return;
    int r = view_poll_loader(g->view, 0);
    if (r < 0) {
        g->unavailable = 1;
    } else if (r == 1) {
        g->loaded = 1;
        comparison_course_settle(g->view);
    }
}

/* The page's two sides: Classic and Enhanced on PRESET, the row's
 * original value and the working one on GRAPHICS; 0 on the others. */
static int guide_sides(const Guide *g, AppOptionFields *left, AppOptionFields *right)
{
    if (g->page == GUIDE_PRESET) {
        *left = g->classic;
        *right = g->enhanced;
        return 1;
    }
    // Returning 0 leaves both blocks as the caller set them.
    if (g->page != GUIDE_GRAPHICS)
        return 0;
    const ComparisonRow *c = guide_comparison(g->page, g->row[g->page]);
    comparison_build_sides(g->settings, &g->working, studio_option_row_by_label(c->row), left, right);
    return 1;
}

/* One side a pass, once the course shows and the warm-up has passed;
 * any change of page, row or value, or of the drawable, starts again. */
static void guide_capture(Guide *g, Showroom *showroom, const char *car, int32_t raster_width, int w, int h)
{
    // On pages without a comparison the blocks stay zeroed and so compare equal from pass to pass.
    AppOptionFields left = {}, right = {};
    int has = guide_sides(g, &left, &right);
    // The page and the row are compared as well as the blocks, so a new selection gets a new pair
    // even if its two sides hold the same values.
    if (g->page != g->shot_page || g->row[g->page] != g->shot_row || memcmp(&left, &g->left, sizeof left) != 0 ||
        memcmp(&right, &g->right, sizeof right) != 0) {
        g->shot_page = g->page;
        g->shot_row = g->row[g->page];
        g->left = left;
        g->right = right;
        g->dirty = 1;
    }
    if (w != g->capture_w || h != g->capture_h) {
        g->capture_w = w;
        g->capture_h = h;
        // The pictures were taken for the old drawable size. Both are freed and cleared, so
        // nothing can draw them before they are retaken.
        for (VideoTexture *&picture : g->pictures) {
            video_free_texture(picture);
            picture = nullptr;
        }
        g->dirty = 1;
    }
    // dirty is left set here, so a change made while loading or on another page is picked up as
    // soon as a comparison can be taken.
    if (!has || !g->loaded)
        return;
    if (g->dirty) {
        g->dirty = 0;
        g->capture_step = g->ready = g->retry_wait = 0;
        // Each change restarts the count, so a value being stepped quickly is not captured until
        // it rests. Normally the left picture is taken on the eighth pass and the right one on the
        // ninth; a script waits for one pass only.
        g->warm_up = g->script_mode ? 1 : 8;
    }
    if (g->warm_up > 0 && --g->warm_up == 0)
        g->capture_step = 1;
    if (g->capture_step == 0)
        return;
    if (g->retry_wait > 0) {
        g->retry_wait--;
        return;
    }
    int side = g->capture_step - 1;
    if (comparison_capture(&g->pictures[side], showroom, car, raster_width, side ? &g->right : &g->left, g->view,
                           &g->last_applied, w, h) < 0) {
        // The step does not advance, so the same side is tried again. The next four passes just
        // count down and the fifth makes the new attempt.
        g->retry_wait = 4;
        return;
    }
    // After the left picture the step becomes 2 for the right one; after that it becomes 3, which
    // ends the pair and lets it be shown.
    if (++g->capture_step > 2) {
        g->capture_step = 0;
        g->ready = 1;
    }
}

/* Script steps wait for the course and for the page's comparison. */
static int guide_settled(const Guide *g)
{
    // A course that cannot be read also counts as settled, since otherwise a script would wait for
    // ever.
    if (!g->loaded)
        return g->unavailable;
    int filmed = g->page == GUIDE_PRESET || g->page == GUIDE_GRAPHICS;
    return !filmed || (!g->dirty && g->warm_up == 0 && g->capture_step == 0);
}

/* ------------------------------------------------------------------ */
/* The run                                                              */

static void guide_pass_end(Guide *g, float width, float height, int32_t raster_width)
{
    int w = (int)width, h = (int)height;
    // The last size starts at 0 by 0, so the first pass is logged too, and after that just the
    // changes.
    if (w != g->last_w || h != g->last_h) {
        int sw = 0, sh = 0;
        video_get_scene_size(&sw, &sh);
        options_log_line("guide.log",
                         "guide: drawable %dx%d -> %dx%d view=%dx%d raster=%d scene=%dx%d branch=%s "
                         "race_view_draw=%d showroom_draw=%d",
                         g->last_w, g->last_h, w, h, w, h, (int)raster_width, sw, sh,
                         g->drew_picture ? "backdrop-image" : "live-3d", g->drew_view, g->drew_showroom);
        g->last_w = w;
        g->last_h = h;
    }
    if (g->script_mode && g->loaded) {
        uint64_t now = plat_now_ns();
        // The first pass has nothing to measure from. Later times run from one pass end to the
        // next and so include the loop's 16 ms sleep, which the 40 ms limit has to be read
        // against.
        if (g->last_ns) {
            double ms = (double)(now - g->last_ns) / 1e6;
            if (ms > g->worst_ms)
                g->worst_ms = ms;
            if (ms > 40.0) {
                printf("studio guide: slow frame %.1f ms page %d row %d pending %d full %d\n", ms, g->page,
                       g->row[g->page], g->capture_step, g->full);
                fflush(stdout);
            }
        }
        g->last_ns = now;
    }
    // In script mode the count waits for the course to load or fail, so loading time does not use
    // up the passes between tokens.
    if (!g->script_mode || g->loaded || g->unavailable)
        g->passes++;
}

// Returns 0 when the window was closed, 1 to go back to the launcher and 2 to open Options. intro
// chooses between starting at the welcome and going straight to the graphics page. If the settings
// or the options front end are missing it returns 1 at once.
int studio_guide_run(Showroom *showroom, DiscVolume *disc, const char *car, int32_t raster_width, StudioUi *ui,
                     int intro)
{
    AppSettings *settings = app_settings();
    OptionsFrontend *front = options_frontend(settings);
    if (!settings || !front)
        return 1;
    // The parentheses zero the whole struct, so the fields not set below start at 0 or null. The
    // pointer frees the struct alone; textures and the view are released by hand after the loop.
    std::unique_ptr<Guide> guide(new Guide());
    Guide *g = guide.get();
    // The guide moves the shared pointer and changes the layout, so the launcher gets its own
    // state back at the end.
    StudioUi saved_ui = *ui;
    g->settings = settings;
    g->ui = ui;
    guide_load_icons(g, disc);
    g->user = settings->live;
    // Both presets are filled over the user's block, so a field that a preset does not set keeps
    // the user's value.
    g->classic = g->user;
    options_fill_preset(&g->classic, OPTIONS_PRESET_CLASSIC);
    g->enhanced = g->user;
    options_fill_preset(&g->enhanced, OPTIONS_PRESET_ENHANCED);
    // Starts from the user's values even when start names a preset, so a preset with changed rows
    // opens with those changes intact and listed on the Ready page.
    g->working = g->user;
    // A copy to compare with when the guide is dismissed, to show that the store was not altered.
    std::unique_ptr<OptionsStore> saved_store(new OptionsStore(front->store));
    int32_t preset = options_row_get(settings, OPTIONS_ROW_PRESET);
    g->start = preset == 0 || preset == 1 ? preset : 2;
    // The third starting point is offered only when the settings on opening matched neither preset
    // number.
    g->choices = g->start == 2 ? 3 : 2;
    g->page = intro ? GUIDE_WELCOME : GUIDE_GRAPHICS;
    g->button = 2;
    g->split = 0.5f;
    g->side = 1;
    g->hover_button = g->hover_tab = g->hover_row = -1;
    g->view = comparison_start_course();
    // With no view there is nothing to poll, so the course is marked unavailable at once and the
    // showroom remains the backdrop.
    g->unavailable = !g->view;
    g->dirty = 1;
    guide_car_name(g, disc, car);
    g->script = getenv("KIVOSTUDIO_GUIDE_SCRIPT");
    g->script_mode = g->script != nullptr;
    g->cursor = g->script ? g->script : "";
    int script_over = 0;
    guide_pointer_target(ui, 2);
    // The arrow is put straight on its target, so it does not glide in from where the launcher
    // left it.
    ui->cursor_x = ui->target_x;
    ui->cursor_y = ui->target_y;
    ui->cursor_angle = ui->target_angle;

    while (!g->done) {
        int dw = 0, dh = 0;
        video_drawable_size(&dw, &dh);
        // An empty drawable gives no size to lay out or capture, so the pass sleeps and asks
        // again.
        if (dw <= 0 || dh <= 0) {
            plat_sleep_ms(16);
            continue;
        }
        float width = (float)dw, height = (float)dh;
        studio_layout(ui, width, height);
        GuideLayout l;
        guide_layout(&l, ui, g->page);
        int mx = 0, my = 0;
        // Hovering is refreshed on every pass and not just on motion events, because a page change
        // can put something else under a mouse that has not moved.
        SDL_GetMouseState(&mx, &my);
        float px, py;
        studio_window_to_pixels((float)mx, (float)my, &px, &py);
        guide_hit(g, &l, px, py);
        if (!guide_events(g, &l, ui))
            break;
        // The events may have changed the page, so its selection is brought into range before
        // anything indexes by it.
        int rows = guide_row_count(g->page);
        if (g->row[g->page] >= rows)
            g->row[g->page] = rows > 0 ? rows - 1 : 0;
        // On a page without rows the focus must return to the buttons, or none of them would be
        // lit as selected.
        if (rows == 0)
            g->focus_rows = 0;
        if (g->page == GUIDE_WELCOME && g->button == 0)
            g->button = 2;
        for (int i = 0; i < 3; i++) {
            float target = !g->focus_rows && g->button == i ? 1.0f : 0.0f;
            // Each pass closes about 18 percent of the remaining distance, so a newly selected
            // button goes from 0 to 0.18, then 0.33, and slows as it nears 1.
            g->glow[i] += (target - g->glow[i]) * (1.0f - expf(-0.2f));
        }
        guide_pointer_target(ui, g->button);
        studio_dock_cursor_step(ui, 1.0 / 60.0);
        if (g->done)
            break;
        // Laid out again because the events may have turned the page, and the welcome panel has a
        // different height.
        guide_layout(&l, ui, g->page);
        guide_poll_course(g);
        // Comes after the poll, so a course that has just loaded can be used at once, and before
        // the draw, so a finished pair is shown on the same pass.
        guide_capture(g, showroom, car, raster_width, dw, dh);
        guide_draw(g, &l, showroom, car, raster_width, width, height);
        // At least eight passes go by between tokens, giving a key time to show. The step sits
        // between drawing and presenting so that a screenshot holds this pass's picture.
        if (g->script_mode && g->passes > 7 && !script_over && guide_settled(g)) {
            g->passes = 0;
            if (!guide_script_step(g)) {
                // Set so that the closing Escape is pushed just once when the script runs out.
                script_over = 1;
                guide_push_key(SDLK_ESCAPE);
            }
        }
        video_end_frame();
        guide_pass_end(g, width, height, raster_width);
        plat_sleep_ms(16);
    }

    if (g->script_mode) {
        printf("studio guide: worst frame %.1f ms\n", g->worst_ms);
        fflush(stdout);
    }
    for (StudioImage &icon : g->icons)
        if (icon.texture)
            video_free_texture(icon.texture);
    view_destroy(g->view);
    for (VideoTexture *picture : g->pictures)
        video_free_texture(picture);
    *ui = saved_ui;
    // Done and Options come through here; Skip and a closed window leave save at 0 and go on to
    // the restoring path.
    if (g->save && g->result != 0) {
        int changes = guide_apply_choices(settings, g->start, &g->working);
        printf("studio guide: done, %d change(s) saved; preset %s%s\n", changes, front->store.preset,
               front->store.modified ? " (modified)" : "");
        fflush(stdout);
        return g->result;
    }
    // The previews changed the renderer while the guide was open, so the graphics are applied
    // again from the settings the user still has.
    options_apply_graphics(settings, 0);
    // Checks the promise that a dismissed guide changes nothing, comparing both the live options
    // and the store with their copies from the start. A difference is reported and returns 0, the
    // same value as a closed window.
    if (memcmp(&settings->live, &g->user, sizeof g->user) != 0 ||
        memcmp(&front->store, saved_store.get(), sizeof *saved_store) != 0) {
        fprintf(stderr, "studio guide: unexpected preference mutation\n");
        return 0;
    }
    printf("studio guide: dismissed, graphics restored; preferences unchanged\n");
    fflush(stdout);
    return g->result;
}
