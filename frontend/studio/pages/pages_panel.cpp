/*
 * pages_panel.cpp: the panel beside the options page's rows: for a
 * graphics row the comparison of the option at its original value and
 * at the user's, for a menu row a note on where it shows, for the others
 * a picture of the choices (pages_illustration.cpp); under each the
 * row's notes and its hint. The shared text operations live here too:
 * shadowed and wrapped text and an option row's value names.
 *
 * The films themselves are made in pages_film.cpp; while the course
 * cannot be had the panel says so.
 */
#include "frontend/studio/pages/pages.h"

#include "frontend/options/options.h"
#include "platform/app/app.h"
#include "platform/host/host.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Each entry holds the option's label, its description, what to look at, its cost and the crop
// given to comparison_draw_split. The label must equal the option's own label letter for letter,
// because comparison_find_row compares the two; after a rename on one side alone the row loses its
// film without any error.
static const ComparisonRow comparison_graphics[COMPARISON_GRAPHICS_ROWS] = {
    {"Realistic Lighting",
     "Direct sunlight, shaded surfaces and reflections that respond to the material. Off keeps the original "
     "lighting.",
     "The paint's highlights and the side of the car away from the sun.", "Uses more graphics time.",
     {0.05f, 0.29f, 0.65f, 0.67f}},
    {"Reflection Quality",
     "The resolution of the surroundings reflected in the paint and the glass. Original keeps the KZ7's 128-pixel "
     "reflection.",
     "The sky and the course mirrored on the bodywork and the windscreen.", "Each step up costs more graphics time.",
     {0.10f, 0.33f, 0.58f, 0.59f}},
    {"Realistic Skybox",
     "Clouds, atmosphere, the sun, the night-sky disc and stars that follow the course and the replay clock.",
     "The sky, the haze on the hills and where the light comes from.", "Uses more graphics time.",
     {0.04f, 0.10f, 0.96f, 0.64f}},
    {"Texture Filtering",
     "Keeps surfaces sharp as they recede. Original keeps the textures exactly as the disc samples them.",
     "The tarmac and the lines in the distance, and the kerbs at an angle.", "Light.", {0.40f, 0.48f, 1.00f, 0.90f}},
    {"Anti-Aliasing",
     "Smooths the stair steps on edges. Edge AA filters the finished picture; SSAA renders more pixels and shrinks "
     "them.",
     "The car's outline against the track, the fence and thin poles.", "Edge AA is light; SSAA 200% is heavy.",
     {0.10f, 0.33f, 0.42f, 0.55f}},
};

// Matched by label like the table above. The empty look-at and cost texts make
// studio_draw_row_notes leave those lines out, and the crop is zero because these rows have no
// film.
static const ComparisonRow comparison_menus[COMPARISON_MENU_ROWS] = {
    {"Desktop Input",
     "Mouse and keyboard in the game's menus: point, click, scroll. Off keeps the menus to the pad, as on the KZ7.",
     "", "", {0, 0, 0, 0}},
    {"Input Hints",
     "The on-screen buttons follow the device in use: keyboard keys, desktop pad or Korvane pad.", "", "",
     {0, 0, 0, 0}},
    {"Smooth Cursor", "The game's menu pointer glides to the mouse instead of jumping.", "", "", {0, 0, 0, 0}},
    {"Hover Feedback", "Menu items light up under the mouse before a click.", "", "", {0, 0, 0, 0}},
    {"Main Menu", "An overview of the PC additions on the main menu.", "", "", {0, 0, 0, 0}},
    {"Map Edge Pan", "The VX Mode map scrolls when the mouse reaches the edge of the screen.", "", "", {0, 0, 0, 0}},
    {"Compact Car Strip", "A tighter car list in the garage and at the dealers, so more cars fit.", "", "",
     {0, 0, 0, 0}},
    {"Graphics Swap Key",
     "F7 in a race or a replay swaps between Classic and your graphics on the spot, like a remaster's classic mode. "
     "Nothing is saved; leaving the race returns to yours.",
     "", "", {0, 0, 0, 0}},
    {"Aspect Ratio",
     "The game's picture: the original 4:3 or widescreen 16:9. Applies at the next start.", "", "", {0, 0, 0, 0}},
};

static const char comparison_not_chosen[] = "Right side: Enhanced's value, not chosen yet.";

const ComparisonRow *comparison_graphics_row(int index)
{
    return index >= 0 && index < COMPARISON_GRAPHICS_ROWS ? &comparison_graphics[index] : nullptr;
}

const ComparisonRow *comparison_menu_row(int index)
{
    return index >= 0 && index < COMPARISON_MENU_ROWS ? &comparison_menus[index] : nullptr;
}

// Finds a row by its exact label, case included. The first match wins, rows without a label are
// passed over, and an unknown or null label gives -1.
int32_t studio_option_row_by_label(const char *label)
{
    if (!label)
        return -1;
    for (int32_t i = 0; i < options_row_count(); i++) {
        const OptionRow *row = options_row(i);
        if (row && row->label && strcmp(row->label, label) == 0)
            return i;
    }
    return -1;
}

// Looks in the graphics table first and then in the menu table. has_film may be null; otherwise it
// is written on every path, and it is 1 only together with a non-null result, which lets
// comparison_draw_panel use the entry without a test of its own.
const ComparisonRow *comparison_find_row(int32_t row, int *has_film)
{
    // Special rows have ids outside the option range, so they end up with no entry here and take
    // their text from studio_row_hint_text instead.
    const OptionRow *option = row >= 0 && row < OPTIONS_ROW_COUNT ? options_row(row) : nullptr;
    if (has_film)
        *has_film = 0;
    if (!option || !option->label)
        return nullptr;
    for (const ComparisonRow &c : comparison_graphics)
        if (strcmp(c.row, option->label) == 0) {
            if (has_film)
                *has_film = 1;
            return &c;
        }
    for (const ComparisonRow &c : comparison_menus)
        if (strcmp(c.row, option->label) == 0)
            return &c;
    return nullptr;
}

const char *options_value_name(const char *row, int index)
{
    const OptionRow *option = options_row(studio_option_row_by_label(row));
    // A label that is not found, an index outside the choices and a row without named choices all
    // read as a dash, so the result can be printed without a check.
    if (!option || index < 0 || index >= option->choice_count || !option->choices)
        return "-";
    return option->choices[index];
}

int32_t options_preset_value(int32_t row, int preset)
{
    AppSettings *settings = app_settings();
    if (!settings)
        return -1;
    // The preset is filled into a copy, so asking what a preset would set leaves the user's
    // settings alone. A row whose value lies outside the live part reads the same for both
    // presets, and studio_row_hint then prints no preset names for it.
    AppSettings scratch = *settings;
    options_fill_preset(&scratch.live, preset);
    return options_row_get(&scratch, row);
}

/* ------------------------------------------------------------------ */
/* The film's state                                                     */

int comparison_course_unavailable(void)
{
    return comparison_state()->unavailable;
}

/* ------------------------------------------------------------------ */
/* Text                                                                 */

void studio_draw_text_shadowed(const StudioUi *ui, const char *text, float x, float y, float scale, int align,
                               const uint8_t colour[4])
{
    // The text may be null: studio_draw_row_notes passes its title on without a check.
    if (!text || !ui->face_loaded || colour[3] == 0)
        return;
    float s = studio_ui_scale(ui);
    float width = studio_text_width(ui, text) * 0.8f * scale * s;
    // Align 0 starts the text at x, 1 centres it and 2 ends it there: at x 200 with a width of 80
    // the left edge is 200, 160 or 120.
    float left = align == 1 ? x - width / 2.0f : align == 2 ? x - width : x;
    // The shadow's opacity follows the text's, so both fade together: at 240 the near shadow gets
    // 112 and the far one 65.
    uint8_t shadow[4] = {6, 7, 9, (uint8_t)(colour[3] * 120 / 255)};
    studio_draw_text_left(ui, text, left + s, y + s, 0, 0, shadow, scale);
    shadow[3] = (uint8_t)(colour[3] * 70 / 255);
    studio_draw_text_left(ui, text, left + 2.0f * s, y + 2.0f * s, 0, 0, shadow, scale);
    // The text goes on last, over both of its shadows.
    studio_draw_text_left(ui, text, left, y, 0, 0, colour, scale);
}

// Breaks text at spaces into lines no wider than width and returns the y after the last one: three
// lines with a pitch of 13 return y + 39. With a null colour nothing is drawn but the result is
// the same, and the panel relies on that to measure notes before it places them.
float studio_draw_wrapped(const StudioUi *ui, const char *text, float x, float y, float width, float scale,
                          const uint8_t *colour, float pitch)
{
    if (!text)
        return y;
    float m = 0.8f * scale * studio_ui_scale(ui);
    const char *p = text;
    while (*p) {
        // Spaces at the start of a line are dropped, and text that ends in spaces does not add an
        // empty line.
        while (*p == ' ')
            p++;
        if (!*p)
            break;
        char line[256];
        size_t used = 0, words = 0;
        const char *next = p;
        for (;;) {
            const char *end = next;
            while (*end && *end != ' ')
                end++;
            size_t word = (size_t)(end - next);
            // The length with the new word and one joining space; runs of spaces shrink to one.
            // With one letter held and a word of two, need is 4.
            size_t need = used + (used ? 1 : 0) + word;
            // The limit keeps the copies below inside their 256 bytes with room for the final
            // zero. The line being built is not drawn, and y stays after the last finished line.
            if (need >= sizeof line)
                return y; /* a line this long ends the text */
            char trial[256];
            memcpy(trial, line, used);
            size_t t = used;
            if (used)
                trial[t++] = ' ';
            memcpy(trial + t, next, word);
            trial[need] = 0;
            // The first word of a line is accepted at any width. If it could be refused, next
            // would still equal p and the outer loop would never move on.
            if (words > 0 && studio_text_width(ui, trial) * m > width)
                break;
            memcpy(line, trial, need + 1);
            used = need;
            words++;
            // Moved on only once the word is accepted. After a break on width next still points at
            // the refused word, which then opens the following line.
            next = end;
            while (*next == ' ')
                next++;
            if (!*next)
                break;
        }
        line[used] = 0;
        if (colour) {
            // A word alone on its line may be wider than the column, so it is shrunk to fit. This
            // changes the size drawn and not the line count, so measuring and drawing still agree.
            float size = words == 1 ? studio_text_fit(ui, line, scale, width) : scale;
            studio_draw_text_left(ui, line, x, y, 0, 0, colour, size);
        }
        y += pitch;
        p = next;
    }
    return y;
}

/* ------------------------------------------------------------------ */
/* Notes                                                                */

float studio_row_hint(const StudioUi *ui, int32_t row, float x, float y, float width, float alpha, int draw,
                      int no_presets)
{
    // Special rows get no hint line here and a height of 0.
    const OptionRow *option = row >= 0 && row < OPTIONS_ROW_COUNT ? options_row(row) : nullptr;
    if (!option || !option->label)
        return 0;
    char text[384] = "";
    int sound = option->category && strcmp(option->category, "Sound") == 0;
    if (strcmp(option->label, "Graphics API") == 0 || strcmp(option->label, "Aspect Ratio") == 0)
        snprintf(text, sizeof text, "Takes effect at the next start.");
    else if (sound)
        snprintf(text, sizeof text, "Takes effect the next time the Jukebox opens.");
    // The preset row is left out because it is the choice of preset itself, and menu rows pass
    // no_presets because their notes already say what On and Off match.
    if (!no_presets && row != OPTIONS_ROW_PRESET && !sound) {
        int32_t classic = options_preset_value(row, OPTIONS_PRESET_CLASSIC);
        int32_t enhanced = options_preset_value(row, OPTIONS_PRESET_ENHANCED);
        // The names are printed when the two presets differ and both values are valid choices. A
        // -1, which options_preset_value gives without settings, fails the test before it can
        // index the choices.
        if (classic != enhanced && classic >= 0 && enhanced >= 0 && classic < option->choice_count &&
            enhanced < option->choice_count) {
            // Added after any sentence already in the buffer, with a space between them, and cut
            // at what is left of the 384 bytes.
            size_t used = strlen(text);
            snprintf(text + used, sizeof text - used, "%sClassic: %s. Enhanced: %s.", used ? " " : "",
                     option->choices[classic], option->choices[enhanced]);
        }
    }
    if (!text[0])
        return 0;
    float s = studio_ui_scale(ui);
    uint8_t amber[4] = {255, 204, 64, (uint8_t)fminf(255.0f, 235.0f * alpha)};
    // The first baseline lies 12 units below y and the height returned includes that gap: two
    // lines come to 36 units before scaling, whether drawn or only measured.
    float end = studio_draw_wrapped(ui, text, x, y + 12.0f * s, width, 0.68f, draw ? amber : nullptr, 12.0f * s);
    return end - y;
}

/* A special row's hint after its ": ", first letter in capitals. */
static void studio_special_description(int32_t row, char *out, size_t size)
{
    char hint[512];
    const char *text = studio_row_hint_text(row, hint, sizeof hint);
    const char *colon = text ? strstr(text, ": ") : nullptr;
    // Text with a colon and a space keeps what follows them, other text is kept whole, and a
    // missing hint becomes an empty string.
    snprintf(out, size, "%s", colon ? colon + 2 : text ? text : "");
    // The cast is needed because toupper is not defined for negative char values. On an empty
    // string this rewrites the final zero with itself.
    out[0] = (char)toupper((unsigned char)out[0]);
}

// Lays out title, description, extra note and hint from y down and returns their height. An alpha
// of 0 measures without drawing. Both uses run the same steps, so a line added to one must be
// added to the other, or the panel will reserve the wrong space.
float studio_draw_row_notes(const StudioUi *ui, const ComparisonRow *comparison_row, int has_film, int32_t row,
                            float x, float y, float width, float alpha, int compact, const char *extra)
{
    float s = studio_ui_scale(ui), top = y;
    float f = fminf(1.0f, fmaxf(0.0f, alpha));
    int draw = alpha > 0;
    const uint8_t white[4] = {255, 255, 255, (uint8_t)(240 * f)}, grey[4] = {200, 203, 210, (uint8_t)(225 * f)};
    const uint8_t amber[4] = {255, 204, 64, (uint8_t)(235 * f)};
    const char *title = comparison_row ? comparison_row->row : studio_row_label(row);
    // The title is shrunk to stay on one line, since the space below it is fixed and would not
    // grow with a second one.
    float title_size = studio_text_fit(ui, title ? title : "", 0.95f, width);
    y += 14.0f * s;
    if (draw)
        studio_draw_text_shadowed(ui, title, x, y, title_size, 0, white);
    // Prints the top of the title's letters beside the top of the block. At the full size of 0.95
    // the two are equal; a title shrunk to fit starts lower.
    if (draw && getenv("KIVOSTUDIO_LAYOUT_TRACE"))
        fprintf(stderr, "STUDIO_GUIDE_TOP %.3f %.3f\n", y - 14.0f * s * title_size / 0.95f, top);
    char description[512];
    const OptionRow *option = row >= 0 && row < OPTIONS_ROW_COUNT ? options_row(row) : nullptr;
    // The comparison entry's text wins over the option's own hint, and a row with neither falls
    // back to its special hint.
    if (comparison_row)
        snprintf(description, sizeof description, "%s", comparison_row->description);
    else if (option && option->hint)
        snprintf(description, sizeof description, "%s", option->hint);
    else
        studio_special_description(row, description, sizeof description);
    y = studio_draw_wrapped(ui, description, x, y + 17.0f * s, width, 0.75f, draw ? grey : nullptr, 13.0f * s);
    if (comparison_row && !has_film)
        y = studio_draw_wrapped(ui,
                                "It shows in the game's own menus once you press Start. On: as Enhanced. Off: as the "
                                "KZ7.",
                                x, y + 3.0f * s, width, 0.75f, draw ? grey : nullptr, 13.0f * s);
    // Compact leaves out the look-at and cost lines, which gives their height to the picture
    // above.
    if (!compact && comparison_row) {
        char line[320];
        if (comparison_row->look_at[0]) {
            snprintf(line, sizeof line, "Look at: %s", comparison_row->look_at);
            y = studio_draw_wrapped(ui, line, x, y + 3.0f * s, width, 0.75f, draw ? grey : nullptr, 13.0f * s);
        }
        if (comparison_row->cost[0]) {
            snprintf(line, sizeof line, "Cost: %s", comparison_row->cost);
            y = studio_draw_wrapped(ui, line, x, y + 3.0f * s, width, 0.75f, draw ? grey : nullptr, 13.0f * s);
        }
    }
    if (extra)
        y = studio_draw_wrapped(ui, extra, x, y + 4.0f * s, width, 0.68f, draw ? amber : nullptr, 12.0f * s);
    y += 4.0f * s;
    // studio_row_hint adds 12 units before its first baseline, so 12 are taken off here to put
    // that baseline at y. Its height still counts them, which leaves one line of space under the
    // hint.
    y += studio_row_hint(ui, row, x, y - 12.0f * s, width, f, draw, comparison_row && !has_film);
    return y - top;
}

/* ------------------------------------------------------------------ */
/* The panel                                                            */

/* A caption in a dark box at a top corner of the picture. */
static void comparison_caption(const StudioUi *ui, const char *text, float x, float y, float half, int right,
                               float f)
{
    float s = studio_ui_scale(ui);
    // Each caption is held within half the picture, less its margins, so the left and right ones
    // do not run into each other.
    float size = studio_text_fit(ui, text, 0.7f, half - 10.0f * s);
    float tw = studio_text_width(ui, text) * 0.8f * size * s;
    // For a right caption x is the box's right edge: at scale 1, with x 600 and text 80 wide, the
    // box runs from 512 to 600.
    float bx = right ? x - tw - 8.0f * s : x;
    studio_fill(bx, y, tw + 8.0f * s, 16.0f * s, 0, 0, 0, 170 * f);
    const uint8_t ink[4] = {255, 255, 255, (uint8_t)(240 * f)};
    studio_draw_text_shadowed(ui, text, bx + 4.0f * s, y + 12.0f * s, size, 0, ink);
}

static void comparison_draw_film(const StudioUi *ui, ComparisonState *state, const ComparisonRow *c, int32_t row,
                                 float x, float y, float w, float h, float alpha)
{
    float s = studio_ui_scale(ui), f = fminf(1.0f, alpha);
    // One frame number picks both textures, so the two sides show the same moment of the film.
    int frame = comparison_playback_frame(SDL_GetTicks64());
    VideoTexture *left = state->textures[0][frame], *right = state->textures[1][frame];
    // The film must be ready and belong to this row, as the state may still hold the one of the
    // row before. While the page is fading in or out the status text stands here instead.
    if (state->ready && state->row == row && left && right && alpha > 0.99f) {
        // Also fills state->image with the rectangle the picture really takes. The captions below
        // are placed from it, and studio_split_event tests the pointer against it.
        comparison_draw_split(left, right, 640.0f, 448.0f, c->crop, x, y, w, h, state->split, state->image);
        const float *r = state->image;
        comparison_caption(ui, "ORIGINAL", r[0] + 4.0f * s, r[1] + 4.0f * s, r[2] / 2.0f, 0, f);
        int32_t option = studio_option_row_by_label(c->row);
        char name[96];
        // Copied because the capitals are made in place and the choice's name belongs to the
        // options table.
        snprintf(name, sizeof name, "%s",
                 options_value_name(c->row, comparison_value(app_settings(), &state->right, option)));
        for (char *p = name; *p; p++)
            *p = (char)toupper((unsigned char)*p);
        comparison_caption(ui, name, r[0] + r[2] - 4.0f * s, r[1] + 4.0f * s, r[2] / 2.0f, 1, f);
        return;
    }
    char status[96];
    // The first state that holds gives the text, so an unavailable course hides all progress. The
    // percentage gives each of two phases 16 frames and half the bar: frame 8 of phase 1 is 25%,
    // frame 8 of phase 2 is 75%, and phase 0 shows 0.
    if (state->unavailable)
        snprintf(status, sizeof status, "Comparisons need the course from the disc.");
    else if (state->reader)
        snprintf(status, sizeof status, "Loading the comparison...");
    else if (state->loaded)
        snprintf(status, sizeof status, "Filming the comparison... %d%%",
                 state->phase ? (state->phase * 1600 + state->frame * 100 - 1600) / 32 : 0);
    else
        snprintf(status, sizeof status, "Loading Tsukuba Circuit from your disc...");
    const uint8_t ink[4] = {220, 220, 220, (uint8_t)(230 * f)};
    studio_draw_text_shadowed(ui, status, x + w / 2.0f, y + h / 2.0f + 4.0f * s,
                              studio_text_fit(ui, status, 0.72f, w - 12.0f * s), 1, ink);
}

/* Benchmark preview: the live course behind the page, its frame rates
 * here. */
static void comparison_draw_rates(const StudioUi *ui, ComparisonState *state, int32_t row, float x, float y,
                                  float w, float h, float f)
{
    float s = studio_ui_scale(ui);
    studio_fill(x, y, w, h, 0, 0, 0, 150 * f);
    uint64_t now = plat_now_ns();
    // A start of 0 means that no count is running yet, so the first draw opens the window.
    if (!state->rate_start_ns)
        state->rate_start_ns = now;
    state->rate_frames++;
    // The figures change about four times a second and hold still in between. The capped rate
    // counts draws over the time that really passed: 15 draws in exactly 250 ms give 60.
    if (now - state->rate_start_ns >= 250000000ull) {
        state->capped_rate = (float)((double)state->rate_frames * 1e9 / (double)(now - state->rate_start_ns));
        uint64_t work = video_last_frame_ns();
        // The render rate comes from the last frame's working time alone: 4 ms reads as 250. A
        // time of 0 shows 0 and avoids the division.
        state->render_rate = work ? (float)(1e9 / (double)work) : 0.0f;
        state->rate_frames = 0;
        state->rate_start_ns = now;
    }
    char line[128];
    snprintf(line, sizeof line, "FPS %.0f (render)   \xc2\xb7   %.0f (capped)", state->render_rate,
             state->capped_rate);
    const uint8_t ink[4] = {255, 255, 255, (uint8_t)(240 * f)}, grey[4] = {200, 203, 210, (uint8_t)(225 * f)};
    studio_draw_text_shadowed(ui, line, x + 10.0f * s, y + 0.52f * h, 1.3f, 0, ink);
    const char *preset_name = options_preset_name(options_row_get(app_settings(), OPTIONS_ROW_PRESET));
    const char *row_name = row >= 0 ? studio_row_label(row) : nullptr;
    // An empty or missing preset name is shown as Modified, and a negative row id as Preview.
    snprintf(line, sizeof line, "%s  %s", preset_name && preset_name[0] ? preset_name : "Modified",
             row_name ? row_name : "Preview");
    studio_draw_text_shadowed(ui, line, x + 10.0f * s, y + 0.52f * h + 22.0f * s, 0.72f, 0, grey);
}

void comparison_draw_panel(const StudioUi *ui, int category, int32_t row, int dark, int light, float alpha)
{
    // Ids from -3 to 60 and from 1000 up are let through. The -100 for an empty list is stopped
    // here, and so would be a new special row numbered outside these ranges.
    if (row < -3 || (row > 60 && row < 1000) || !app_settings() || alpha <= 0)
        return;
    float f = fminf(1.0f, alpha), s = studio_ui_scale(ui);
    StudioPanelRect r;
    studio_options_rect(&r, ui, category);
    // The panel takes what is left of the page to the right of the value column and below the tab
    // line, less the margins.
    float x = r.value_edge + 18.0f * s, y = r.tab_line + 20.0f * s;
    float w = r.x + r.width - 12.0f * s - x, h = r.y + r.height - 8.0f * s - y;
    if (w <= 0 || h <= 0)
        return;
    studio_fill(x - 4.0f * s, y - 4.0f * s, w + 8.0f * s, h + 8.0f * s, 0, 0, 0, 60 * f);
    int has_film = 0;
    const ComparisonRow *c = comparison_find_row(row, &has_film);
    const char *extra = nullptr;
    if (has_film) {
        int32_t option = studio_option_row_by_label(c->row);
        // At value 0 the user's side would equal the original, so the note tells that the right
        // side shows Enhanced's value.
        if (options_row_get(app_settings(), option) == 0)
            extra = comparison_not_chosen;
    }
    // A measuring pass with alpha 0: the notes' height has to be known first, because the picture
    // above them gets the rest.
    float notes = studio_draw_row_notes(ui, c, has_film, row, x, y, w, 0, 0, extra);
    // The notes turn compact when the picture would have less than 0.34 of the width in height.
    // With a width of 300 that is 102, so notes of 170 in a panel of 260 leave 90 and are measured
    // again in the short form.
    int compact = h - notes < 0.34f * w;
    if (compact)
        notes = studio_draw_row_notes(ui, c, has_film, row, x, y, w, 0, 1, extra);
    float space = h - notes, top = y;
    ComparisonState *state = comparison_state();
    // Cleared at every draw, so a row without a film leaves no old rectangle behind in which a
    // click could start dragging the dividing line.
    state->image[0] = state->image[1] = state->image[2] = state->image[3] = 0;
    // In benchmark preview the frame rates take the picture's place, even on a row that has a
    // film.
    if (studio_preview_is_benchmark()) {
        float bh = fminf(0.52f * w, space);
        if (bh > 0) {
            comparison_draw_rates(ui, state, row, x, y, w, bh, f);
            top = y + bh + 6.0f * s;
        }
    } else if (has_film) {
        // At most 0.52 of the width, 156 for a width of 300, and less when the notes need the
        // space. With nothing left the film is skipped and the notes start at the top.
        float bh = fminf(0.52f * w, space);
        if (bh > 0) {
            studio_fill(x, y, w, bh, 0, 0, 0, 150 * f);
            comparison_draw_film(ui, state, c, row, x, y, w, bh, alpha);
            top = y + bh + 6.0f * s;
        }
    } else {
        float bh = fminf(0.5f * w, space);
        // An illustration needs more than 60 units of height and has to report that it drew
        // something. Otherwise top stays at y and the notes move up into its place.
        if (bh > 60.0f * s && studio_draw_illustration(ui, row, dark, light, x, y, w, bh, f))
            top = y + bh + 6.0f * s;
    }
    // Drawn with the same width, compact flag and extra note as in the measuring pass, so that the
    // height reserved above is the height used.
    studio_draw_row_notes(ui, c, has_film, row, x, top, w, f, compact, extra);
}
