/*
 * pages_input.cpp: the options page as the studio loop runs it: opening
 * on a category, the keys, wheel, pointer and pad while it is open, the
 * steps of its rows, the binding picker asked first, video.ini written
 * once the page has closed, the test switches read at the start, and
 * the table that hands all this to the loop. The record is also written
 * when the studio ends with the page open.
 */
#include "frontend/studio/pages/pages.h"

#include "frontend/options/options.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The single page record, which studio_options_page hands out by pointer, so a change made through
// that pointer is seen by every function here. The row count starts at 0, so studio_cursor_id
// answers -100 until a category has been built.
static StudioOptionsPage studio_page = {0, 0, 0, {}, 0, -1, 0};
// Set by the first studio_options_open and cleared by studio_pages_shutdown, so a second studio
// run in the same process reads the switches again.
static int studio_run_started; /* the run's start switches were read */

StudioOptionsPage *studio_options_page(void)
{
    return &studio_page;
}

// Refills the row ids of the current category and pulls the cursor back inside them: with the
// cursor at 9 and 6 rows left it lands on 5, and on an empty list it goes to 0.
static void studio_rebuild(void)
{
    studio_page.count = studio_category_rows(studio_page.category, studio_page.ids);
    if (studio_page.cursor >= studio_page.count)
        studio_page.cursor = studio_page.count > 0 ? studio_page.count - 1 : 0;
}

static void studio_set_category(int category)
{
    // The remainder is taken twice because C++ keeps the sign: -1 becomes STUDIO_CATEGORIES - 1
    // and STUDIO_CATEGORIES becomes 0, so callers may pass the current category plus or minus one
    // unchecked.
    studio_page.category = ((category % STUDIO_CATEGORIES) + STUDIO_CATEGORIES) % STUDIO_CATEGORIES;
    studio_page.cursor = 0;
    studio_rebuild();
}

static int32_t studio_cursor_id(void)
{
    // -100 means that no row is under the cursor. studio_pages_hint gives no text for it, and
    // comparison_draw_panel draws nothing for ids below -3.
    return studio_page.cursor >= 0 && studio_page.cursor < studio_page.count ? studio_page.ids[studio_page.cursor]
                                                                             : -100;
}

// Rows that are run, not set to a value: the left and right keys and pad bits 1 and 2 skip them,
// and hovering lights no arrow on them.
static int studio_is_action_row(int32_t id)
{
    return id == STUDIO_ROW_MUSIC || id == STUDIO_ROW_IMPORT || id == STUDIO_ROW_EXPORT;
}

/* A row stepped, the room's by the room's rule; Sense of Speed rebuilds
 * the list it opens or closes. */
static void studio_step(int32_t id, int step)
{
    if (id == STUDIO_ROW_THEME || id == STUDIO_ROW_LIGHT || id == STUDIO_ROW_SCENE)
        studio_room_step(id, step);
    else
        studio_row_step(id, step);
    // The rebuild follows the step so that the list is made from the new value. The cursor keeps
    // its index and is clamped if the list got shorter.
    if (id == OPTIONS_ROW_SPEED)
        studio_rebuild();
}

static void studio_close(void)
{
    studio_page.open = 0;
    // The picker's flag is cleared with the page's, or the picker would already be up at the next
    // opening. The pad settings are saved later, when studio_pages_frame is called with open at
    // zero.
    binding_picker()->open = 0;
    studio_close_options();
    studio_play_effect("cancel");
}

/* The binding picker's switches and its self-check, once a run. */
static void studio_start_switches(const StudioUi *ui)
{
    const char *function = getenv("KIVOSTUDIO_BINDING_PICKER");
    // Without this switch the function ends here, so KIVOSTUDIO_BINDING_CHECK has no effect on its
    // own.
    if (!function || !function[0])
        return;
    studio_page.category = 4;
    studio_rebuild();
    // The sign is dropped and the number wrapped into the function range; text that is no number
    // counts as function 0.
    binding_picker_open(abs(atoi(function)) % BINDING_FUNCTIONS);
    const char *check = getenv("KIVOSTUDIO_BINDING_CHECK");
    if (!check || !check[0])
        return;
    // The check runs in mode 2 for the value 2 and in mode 1 for any other text.
    int pass = binding_picker_self_check(ui, atoi(check) == 2 ? 2 : 1);
    printf("STUDIO_BINDING_INPUT %s\n", pass ? "PASS" : "FAIL");
    fflush(stdout);
    // A failed check ends the whole process with status 3; after a pass the page stays open and
    // the run goes on.
    if (!pass)
        exit(3);
}

int studio_options_open(StudioUi *ui, int category, int row)
{
    studio_page.open = 1;
    studio_page.hovered_tab = -1;
    studio_page.value_side = 0;
    studio_set_category(category);
    // A row number outside the list is wrapped, not refused: in a list of 5 rows, 7 opens on row 2
    // and -1 on row 1.
    if (studio_page.count > 0)
        studio_page.cursor = abs(row) % studio_page.count;
    if (!studio_run_started) {
        studio_run_started = 1;
        // Run after the category and cursor are set, because the picker switch replaces the
        // category that was asked for. The cursor is then clamped to that category's list.
        studio_start_switches(ui);
    }
    return 1;
}

static void studio_move_cursor(int by)
{
    // An empty list has to stop here, since the wrap below divides by the count.
    if (studio_page.count <= 0)
        return;
    // The cursor wraps at both ends: with 5 rows, up from 0 gives 4 and down from 4 gives 0. The
    // mouse wheel, by contrast, stops at the ends.
    studio_page.cursor = ((studio_page.cursor + by) % studio_page.count + studio_page.count) % studio_page.count;
    studio_play_effect("cursor");
}

// Builds the row's value with its arrows, or with dots for a binding row. studio_page_pointer
// passes this text to studio_value_side to learn which side of the value the pointer is on, so it
// should stay the same as the text drawn on the row.
static const char *studio_value_of(int32_t id, char *out, size_t size)
{
    int32_t dark, light;
    studio_room_look(&dark, &light);
    char value[160];
    studio_row_value_text(id, dark, light, value, sizeof value);
    if (studio_row_is_binding(id))
        snprintf(out, size, "%s...", value);
    else
        snprintf(out, size, "<  %s  >", value);
    return out;
}

// Answers 1 for every key, so while the page is open a key without a meaning here is still taken
// from the caller.
static int studio_page_key(SDL_Keycode key, int shift)
{
    int32_t id = studio_cursor_id();
    if (key == SDLK_BACKSPACE || key == SDLK_ESCAPE) {
        studio_close();
    } else if (key == SDLK_TAB || key == SDLK_e || key == SDLK_PAGEDOWN || key == SDLK_q || key == SDLK_PAGEUP) {
        int back = key == SDLK_q || key == SDLK_PAGEUP || (key == SDLK_TAB && shift);
        studio_set_category(studio_page.category + (back ? -1 : 1));
        studio_play_effect("cursor");
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        // Enter steps forward and is also how the keyboard runs an action row, which the arrow
        // keys leave alone.
        studio_step(id, 1);
    } else if (key == SDLK_RIGHT || key == SDLK_LEFT) {
        if (!studio_is_action_row(id))
            studio_step(id, key == SDLK_RIGHT ? 1 : -1);
    } else if (key == SDLK_DOWN || key == SDLK_UP) {
        studio_move_cursor(key == SDLK_DOWN ? 1 : -1);
    }
    return 1;
}

static int studio_page_pointer(StudioUi *ui, const SDL_Event *e)
{
    float x = ui->pointer_x, y = ui->pointer_y;
    // The hit is a row index from 0 up, a tab as -10 minus its number, or another negative value
    // when it is neither.
    int hit = studio_options_hit(ui, studio_page.category, x, y);
    StudioPanelRect r;
    studio_options_rect(&r, ui, studio_page.category);
    char value[176];
    if (e->type == SDL_MOUSEMOTION) {
        // A hit of -12, for example, is tab 2. The -1 for no tab is stored too, so leaving a tab
        // and coming back sounds again.
        int tab = hit <= -10 ? -10 - hit : -1;
        if (tab != studio_page.hovered_tab && tab >= 0 && tab != studio_page.category)
            studio_play_effect("cursor");
        studio_page.hovered_tab = tab;
        if (hit >= 0) {
            if (hit != studio_page.cursor)
                studio_play_effect("cursor");
            // Hovering moves the cursor itself, so the keyboard and the panel carry on from the
            // row last pointed at.
            studio_page.cursor = hit;
            int32_t id = studio_page.ids[hit];
            studio_page.value_side =
                studio_is_action_row(id) ? 0 : studio_value_side(ui, &r, studio_value_of(id, value, sizeof value), x);
        }
        return 1;
    }
    if (e->type != SDL_MOUSEBUTTONDOWN || e->button.button != SDL_BUTTON_LEFT)
        return 0;
    if (hit <= -10) {
        studio_set_category(-10 - hit);
        studio_play_effect("cursor");
    } else if (hit >= 0) {
        studio_page.cursor = hit;
        int32_t id = studio_page.ids[hit];
        int side = studio_value_side(ui, &r, studio_value_of(id, value, sizeof value), x);
        studio_play_effect("cursor");
        // A click left of the value steps back; a click on the value or to its right steps
        // forward.
        studio_step(id, side < 0 ? -1 : 1);
    } else if (hit == -1 && !studio_dock_click((float)e->button.x, (float)e->button.y)) {
        // A hit of -1 closes the page unless the dock took the click. The dock is asked with the
        // event's own coordinates, not with the pointer position used for the page.
        studio_close();
    }
    return 1;
}

/* The comparison's dividing line follows a drag that starts on the
 * filmed picture. */
static int studio_split_dragging;

// Answers 1 for the events that belong to a drag. A press on the picture also moves the line at
// once, because it falls through to the split below.
static int studio_split_event(const StudioUi *ui, const SDL_Event *e)
{
    ComparisonState *c = comparison_state();
    // The rectangle is x, y, width and height. comparison_draw_panel zeroes it at each draw and
    // drawing the film fills it again, so a width of 0 means that there is no film to grab.
    const float *r = c->image;
    float x = ui->pointer_x, y = ui->pointer_y;
    if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button == SDL_BUTTON_LEFT && r[2] > 0 && x >= r[0] &&
        x <= r[0] + r[2] && y >= r[1] && y <= r[1] + r[3])
        studio_split_dragging = 1;
    else if (e->type == SDL_MOUSEBUTTONUP && e->button.button == SDL_BUTTON_LEFT && studio_split_dragging) {
        studio_split_dragging = 0;
        return 1;
    } else if (e->type != SDL_MOUSEMOTION || !studio_split_dragging)
        return 0;
    // The film can go away in the middle of a drag, so the width is tested again before the
    // division. With the picture at 100 and 400 wide, a pointer at 300 gives 0.5, and one at 90 is
    // held at 0.02.
    if (r[2] > 0)
        c->split = fminf(0.98f, fmaxf(0.02f, (x - r[0]) / r[2]));
    return 1;
}

int studio_options_event(StudioUi *ui, const SDL_Event *e)
{
    if (!studio_page.open)
        return 0;
    // The picker comes first, but an event it declines still reaches the page. On the pad it takes
    // all presses.
    if (binding_picker()->open && binding_picker_event(ui, e))
        return 1;
    // Asked before the page's own pointer code, so that a press on the film starts a drag and is
    // not treated as a click on the page.
    if (studio_split_event(ui, e))
        return 1;
    if (e->type == SDL_KEYDOWN) {
        /* the keyboard takes over from the pointer: no arrow stays lit */
        studio_page.value_side = 0;
        return studio_page_key(e->key.keysym.sym, (e->key.keysym.mod & KMOD_SHIFT) != 0);
    }
    if (e->type == SDL_MOUSEWHEEL) {
        if (e->wheel.y > 0 && studio_page.cursor > 0) {
            studio_page.cursor--;
            studio_play_effect("cursor");
        } else if (e->wheel.y < 0 && studio_page.cursor < studio_page.count - 1) {
            studio_page.cursor++;
            studio_play_effect("cursor");
        }
        // Taken even at either end of the list, where the cursor stays and no sound plays.
        return 1;
    }
    if (e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEBUTTONDOWN)
        return studio_page_pointer(ui, e);
    return 0;
}

// Takes a mask of presses, of which several may arrive in one call: 128 and 256 change category,
// 32 and 64 move the cursor, 8 closes, 1 steps back, 2 and 4 step forward.
void studio_options_pad(StudioUi *, int presses)
{
    if (!studio_page.open)
        return;
    if (binding_picker()->open) {
        binding_picker_pad(presses);
        return;
    }
    if (presses & (128 | 256)) {
        studio_set_category(studio_page.category + (presses & 128 ? -1 : 1));
        studio_play_effect("cursor");
    }
    if (presses & 32)
        studio_move_cursor(-1);
    if (presses & 64)
        studio_move_cursor(1);
    // Read after the category and cursor have moved, so a step in the same call acts on the row
    // now under the cursor.
    int32_t id = studio_cursor_id();
    if (presses & 8) {
        studio_close();
        return;
    }
    if (studio_is_action_row(id)) {
        if (presses & 4)
            studio_step(id, 1);
        return;
    }
    if (presses & 1)
        studio_step(id, -1);
    if (presses & 2)
        studio_step(id, 1);
    if (presses & 4)
        studio_step(id, 1);
}

/* A front shot of a room row of GENERAL waits for the tile it shows. */
static int studio_page_tile_preparing(void)
{
    // Matches studio_pages_frame, which renders the preview tile for category 0 alone; waiting in
    // another category would be for a tile that is not being made.
    if (!studio_page.open || studio_page.category != 0)
        return 0;
    int32_t dark, light;
    studio_room_look(&dark, &light);
    return studio_tiles_preparing(studio_cursor_id(), dark, light);
}

// Static because the hint returned may point into it and must outlive the call. The next request
// overwrites it.
static char studio_hint_text[512];

static const char *studio_pages_hint(void *)
{
    int32_t id = studio_cursor_id();
    if (id == -100)
        return nullptr;
    return studio_row_hint_text(id, studio_hint_text, sizeof studio_hint_text);
}

// The open argument is the loop's word on the page and steers this function; studio_page.open is
// brought into line with it once it is zero.
static void studio_pages_frame(void *, StudioUi *, int32_t open, float fade, int32_t raster_width, int32_t width,
                               int32_t height)
{
    if (open) {
        int32_t id = studio_cursor_id();
        comparison_update(nullptr, nullptr, raster_width, id, width, height);
        /* the game's menu is printed for the rows that show it */
        if (id >= 0 && prints_slot_for_row(id) >= 0)
            prints_request(id);
        StudioShowroomView v;
        if (studio_page.category == 0 && studio_showroom_view(&v)) {
            int32_t dark, light;
            studio_room_look(&dark, &light);
            studio_render_preview_tile(v.showroom, v.car, raster_width, id, dark, light, v.car_pivot, v.car_angle,
                                       v.eye, v.target, v.fov);
        }
        return;
    }
    // The films are kept until the fade is almost over, since the panel is still drawn while the
    // page fades out.
    if (fade < 0.01f)
        comparison_reset();
    studio_page.open = 0;
    binding_picker()->open = 0;
    studio_save_pad_settings();
}

static void studio_pages_draw(void *, StudioUi *ui, float fade)
{
    int32_t dark, light;
    studio_room_look(&dark, &light);
    studio_draw_options_page(ui, studio_page.category, studio_page.cursor, dark, light, fade,
                             studio_page.value_side);
    comparison_draw_panel(ui, studio_page.category, studio_cursor_id(), dark, light, fade);
    // Drawn last so that it lies over the page and the panel. It is left out during the fade after
    // closing.
    if (studio_page.open)
        binding_picker_draw(ui);
}

static void studio_pages_front_shot(void *, StudioUi *ui)
{
    // Being set is enough here, even to an empty text, unlike the binding switches.
    if (getenv("KIVOSTUDIO_PANEL_INK_AUDIT"))
        studio_panel_ink_audit(ui);
}

static void studio_pages_shutdown(void *)
{
    /* a run that ends with the page still open keeps its volume and pad changes too */
    studio_save_pad_settings();
    // Everything from here on drops state, so the save above has to stay ahead of it, and above
    // all ahead of studio_pad_settings_reset.
    comparison_reset();
    studio_tiles_free();
    studio_page.open = 0;
    studio_run_started = 0;
    studio_pad_settings_reset();
}

void studio_pages_register(void)
{
    // Zeroed first, so a hook that is not set below is null. The lambdas capture nothing, which
    // lets them serve as plain function pointers.
    StudioPagesHooks h = {};
    h.options_open = [](void *, StudioUi *ui, int32_t category, int32_t row) {
        return studio_options_open(ui, category, row);
    };
    h.options_event = [](void *, StudioUi *ui, const SDL_Event *e) { return studio_options_event(ui, e); };
    h.options_pad = [](void *, StudioUi *ui, int32_t presses) { studio_options_pad(ui, presses); };
    h.frame = studio_pages_frame;
    /* a front shot of a filmed row shows the film, in benchmark preview
     * the course behind the page */
    h.preparing = [](void *) -> int {
        return comparison_preparing() || comparison_backdrop_loading() || studio_page_tile_preparing();
    };
    h.draw = studio_pages_draw;
    h.hint = studio_pages_hint;
    h.shutdown = studio_pages_shutdown;
    h.front_shot_start = studio_pages_front_shot;
    h.comparison_preparing = [](void *) { return comparison_preparing(); };
    h.backdrop_draw = [](void *) { return comparison_draw_backdrop(); };
    h.options_row_arrows = [](void *, const StudioUi *ui, float left[2], float right[2]) -> int {
        // With the page closed the answer is 0 and left and right are not written.
        return studio_page.open &&
               studio_options_row_arrows(ui, studio_page.category, studio_page.cursor, left, right);
    };
    h.guide_run = [](void *, Showroom *showroom, DiscVolume *disc, const char *car, int32_t raster_width,
                     StudioUi *ui, int32_t intro) {
        // The guide and the page share one comparison state. Resetting it on both sides keeps the
        // page's film out of the guide and the guide's film out of the page.
        comparison_reset();
        int result = studio_guide_run(showroom, disc, car, raster_width, ui, intro);
        comparison_reset();
        return result;
    };
    studio_set_pages_hooks(&h);
}
