/*
 * pages_illustration.cpp: the picture above the notes of a row that has
 * no comparison film: the game's own option menu printed with the row's
 * two values, tiles naming the row's choices, the room in its themes and
 * light colours, the backdrop scene, or the button a binding sits on.
 */
#include "frontend/studio/pages/pages.h"

#include "frontend/options/options.h"
#include "platform/app/app.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Draws one picture into a box for a settings row and reports whether there was one to draw.
// studio_draw_illustration decides from the row number, fills a dark backing, packs the inset box,
// scale, opacity and current value into a pane on its stack, and hands that to one of the drawers
// below. Most drawers keep a strip of 16 units at the top for captions and put the pictures under
// it. Textures may not be ready on a given call, so those drawers show a status text instead and
// look again on the next call.
typedef struct IllustrationPane {
    const StudioUi *ui;
    float x, y, w, h; /* the content box */
    // s turns layout units into pixels. alpha has already been clamped to 0..1, which keeps
    // products such as 255 * alpha within a byte.
    float s, alpha;
    // The option's current setting, or 0 for a row outside the options table or when there are no
    // settings.
    int32_t value;
    int32_t row;
} IllustrationPane;

static const char *const illustration_api_titles[] = {"OPENGL", "VULKAN"};
static const char *const illustration_api_subtitles[] = {"Runs on most cards", "Newer, faster on some"};
static const char *const illustration_preset_titles[] = {"CLASSIC", "ENHANCED", "PERFORMANCE", "MODIFIED"};
static const char *const illustration_preset_subtitles[] = {"The KZ7 game", "All PC additions", "Lighter on the GPU",
                                                            "Your own mix"};
static const char *const illustration_player_titles[] = {"PLAYER 1", "PLAYER 2"};
static const char *const illustration_file_titles[] = {"LOAD A .KIVOPRESET", "SAVE YOURS TO ONE"};
static const char *const illustration_file_subtitles[] = {"Someone's settings, in one file", "To keep or to share"};

/* With KIVOSTUDIO_LAYOUT_TRACE: what the pane shows, each time it changes. */
static void illustration_trace(int32_t row, const char *what, int selected)
{
    // Remembers the last line printed, so repeated draws of an unchanged pane print nothing. Both
    // buffers have the same size, so an overlong line is cut alike in each and still compares
    // equal.
    static char last[160];
    char line[160];
    if (!getenv("KIVOSTUDIO_LAYOUT_TRACE"))
        return;
    snprintf(line, sizeof line, "STUDIO_ILLUSTRATION %d %s %d", (int)row, what, selected);
    if (strcmp(line, last) == 0)
        return;
    snprintf(last, sizeof last, "%s", line);
    printf("%s\n", line);
    // Flushed at once so that a program reading the output through a pipe sees the line without
    // delay.
    fflush(stdout);
}

static void illustration_caption(const IllustrationPane *p, const char *text, float x, float y, int align,
                                 int selected, float max_width)
{
    // Width the text would take at the normal 0.62 scale. If that exceeds max_width the scale
    // shrinks in proportion: a width of 124 with 62 allowed gives 0.31. The width > 0 test avoids
    // dividing by zero for empty text when max_width is negative.
    float width = studio_text_width(p->ui, text) * 0.8f * 0.62f * p->s;
    float scale = width > max_width && width > 0 ? 0.62f * max_width / width : 0.62f;
    uint8_t ink[4];
    if (selected) {
        ink[0] = ink[1] = ink[2] = 255;
        ink[3] = (uint8_t)(240 * p->alpha);
    } else {
        ink[0] = 150;
        ink[1] = 153;
        ink[2] = 160;
        ink[3] = (uint8_t)(210 * p->alpha);
    }
    studio_draw_text_shadowed(p->ui, text, x, y, scale, align, ink);
}

static void illustration_frame(const IllustrationPane *p, float x, float y, float w, float h)
{
    const uint8_t amber[4] = {255, 204, 64, (uint8_t)(255 * p->alpha)};
    float t = 2.0f * p->s;
    // The outline rectangle lies 4 units outside the box on each side, less than the 6 or 8 unit
    // gaps between neighbouring tiles and swatches.
    studio_draw_outline(x - 2.0f * t, y - 2.0f * t, w + 4.0f * t, h + 4.0f * t, t, amber);
}

/* The part of a texture with the box's aspect, around a horizontal
 * centre; the texture's rows are bottom-up. */
static void illustration_draw_print(VideoTexture *texture, float source_w, float source_h, float centre, float x,
                                    float y, float w, float h, float alpha)
{
    // A missing texture draws nothing, and the size checks protect the divisions below.
    if (!texture || source_w <= 0 || source_h <= 0 || w <= 0 || h <= 0)
        return;
    // Shares of the texture's width and height that stay visible; at least one is 1, so the
    // picture is cropped, never stretched. A 640x448 source in a square box gives vw 0.7 and vh 1,
    // so u runs from 0.15 to 0.85 around centre 0.5.
    float vw = fminf(1.0f, (w / h) / (source_w / source_h));
    float vh = fminf(1.0f, (h / w) / (source_h / source_w));
    // Slides the window back inside the texture when centre is near an edge: with vw 0.7, a centre
    // of 0.9 would start at 0.55 and is pulled back to 0.3.
    float u0 = fminf(fmaxf(centre - vw / 2.0f, 0.0f), 1.0f - vw);
    float v0 = (1.0f - vh) / 2.0f;
    const uint8_t white[4] = {255, 255, 255, (uint8_t)fminf(255.0f, alpha * 255.0f)};
    // The larger v goes with the top edge; swapping the two would turn the picture upside down.
    video_draw_quad(texture, x, y, w, h, u0, 1.0f - v0, u0 + vw, v0, white);
}

// Splits the width into equal columns: 206 units with two tiles and a 6 unit gap gives 100 each. A
// selected index outside the list, such as -1, highlights no tile. subtitles may be null.
static void illustration_draw_tiles(const IllustrationPane *p, const char *const *titles,
                                    const char *const *subtitles, int count, int selected)
{
    float s = p->s, gap = 6.0f * s;
    float tw = (p->w - (float)(count - 1) * gap) / (float)count, th = p->h - 18.0f * s, ty = p->y + 16.0f * s;
    illustration_trace(p->row, titles[0], selected);
    for (int i = 0; i < count; i++) {
        float tx = p->x + (float)i * (tw + gap);
        studio_fill(tx, ty, tw, th, 30, 32, 38, 230 * p->alpha);
        if (i == selected)
            illustration_frame(p, tx, ty, tw, th);
        float middle = ty + th / 2.0f;
        illustration_caption(p, titles[i], tx + tw / 2.0f, middle - 4.0f * s, 1, i == selected, tw - 8.0f * s);
        if (subtitles) {
            const uint8_t grey[4] = {150, 153, 160, (uint8_t)(200 * p->alpha)};
            float size = studio_text_fit(p->ui, subtitles[i], 0.55f, tw - 8.0f * s);
            studio_draw_text_shadowed(p->ui, subtitles[i], tx + tw / 2.0f, middle + 14.0f * s, size, 1, grey);
        }
    }
}

/* The room's swatches, each a {theme, light colour} tile the options
 * page rendered; "RENDERING..." while any is still missing. */
static int illustration_draw_swatches(const IllustrationPane *p, const int32_t (*list)[2],
                                      const char *const *captions, int count, int selected)
{
    // Checks the whole list before drawing, so one missing tile replaces the entire row with the
    // status text and a half-filled row never appears.
    for (int i = 0; i < count; i++)
        if (!studio_preview_tile(list[i][0], list[i][1])) {
            illustration_trace(p->row, "RENDERING...", -1);
            illustration_caption(p, "RENDERING...", p->x + p->w / 2.0f, p->y + p->h / 2.0f, 1, 0, p->w);
            return 0;
        }
    illustration_trace(p->row, "SWATCHES", selected);
    float s = p->s, gap = 8.0f * s, source = (float)studio_tiles_width();
    float sw = (p->w - (float)(count - 1) * gap) / (float)count, sh = p->h - 18.0f * s, sy = p->y + 16.0f * s;
    for (int i = 0; i < count; i++) {
        float sx = p->x + (float)i * (sw + gap);
        illustration_draw_print(studio_preview_tile(list[i][0], list[i][1]), source, 448.0f, 0.5f, sx, sy, sw, sh,
                                p->alpha);
        if (i == selected)
            illustration_frame(p, sx, sy, sw, sh);
        illustration_caption(p, captions[i], sx + sw / 2.0f, p->y + 10.0f * s, 1, i == selected, sw);
    }
    return 1;
}

/* The theme's two rooms in the current colour, or the previous, current
 * and next colour in the current theme. */
static void illustration_draw_room(const IllustrationPane *p, int dark, int light)
{
    static const char *const themes[2] = {"LIGHT ROOM", "DARK ROOM"};
    if (p->row == STUDIO_ROW_THEME) {
        // The order must match themes, because dark != 0 is used directly as the index of the
        // highlighted swatch.
        const int32_t list[2][2] = {{0, light}, {1, light}};
        illustration_draw_swatches(p, list, themes, 2, dark != 0);
        return;
    }
    // The current colour sits in the middle, hence the fixed selection 1. The neighbours are
    // passed on without wrapping, so studio_light_name and studio_preview_tile have to accept
    // numbers one past either end.
    const int32_t list[3][2] = {{dark, light - 1}, {dark, light}, {dark, light + 1}};
    const char *const names[3] = {studio_light_name(light - 1), studio_light_name(light), studio_light_name(light + 1)};
    illustration_draw_swatches(p, list, names, 3, 1);
}

static int illustration_draw_prints(const IllustrationPane *p, int entry)
{
    const PrintEntry *e = prints_entry(entry);
    const PrintSlot *a = prints_slot(entry, 0), *b = prints_slot(entry, 1);
    float s = p->s;
    // Neither print is drawn until both slots have state 2. The caller has already turned away
    // state -1, so what remains here is shown as still in progress.
    if (!e || !a || !b || a->state != 2 || b->state != 2) {
        illustration_trace(p->row, "PRINTING", -1);
        illustration_caption(p, "PRINTING THE GAME'S MENU...", p->x + p->w / 2.0f, p->y + p->h / 2.0f, 1, 0, p->w);
        return 1;
    }
    float half = (p->w - 8.0f * s) / 2.0f, ph = p->h - 18.0f * s;
    for (int i = 0; i < 2; i++) {
        const PrintSlot *slot = i ? b : a;
        float hx = p->x + (float)i * (half + 8.0f * s);
        // Fits the whole print without cropping: 640x448 in a space of 200x100 takes the smaller
        // ratio, about 0.223, and becomes about 143x100, centred in its half.
        float fit = fminf(half / (float)slot->width, ph / (float)slot->height);
        float w = (float)slot->width * fit, h = (float)slot->height * fit;
        float x = hx + (half - w) / 2.0f, y = p->y + 16.0f * s;
        illustration_draw_print(slot->texture, (float)slot->width, (float)slot->height, 0.5f, x, y, w, h, p->alpha);
        // Compared with the live value, so neither print is framed when the setting matches
        // neither choice.
        int selected = e->choice[i] == p->value;
        if (selected)
            illustration_frame(p, x, y, w, h);
        illustration_caption(p, e->caption[i], hx + half / 2.0f, p->y + 10.0f * s, 1, selected, half);
    }
    return 1;
}

/* The "PC Preset" tiles: Classic, Enhanced and Performance by value, the
 * fourth for Modified, none for Toaster. */
static int illustration_preset_tile(int32_t value)
{
    // The value doubles as the tile index, which relies on these constants counting from 0 in the
    // order of illustration_preset_titles.
    if (value >= OPTIONS_PRESET_CLASSIC && value <= OPTIONS_PRESET_PERFORMANCE)
        return value;
    return value == OPTIONS_PRESET_MODIFIED ? 3 : -1;
}

static void illustration_draw_scene(const IllustrationPane *p, int dark, int light)
{
    float s = p->s;
    // Largest 640:448 rectangle that fits under the title. A pane of 320x200 at scale 1 gives
    // min(182, 224), so 182 high and 260 wide, with 30 left on each side.
    float ah = fminf(p->h - 18.0f * s, p->w * 448.0f / 640.0f), aw = ah * 640.0f / 448.0f;
    float ax = p->x + (p->w - aw) / 2.0f, ay = p->y + 16.0f * s;
    int scene = scene_selected();
    const uint8_t white[4] = {255, 255, 255, (uint8_t)(240 * p->alpha)};
    studio_draw_text_shadowed(p->ui, scene_name(scene), p->x + p->w / 2.0f, p->y + 10.0f * s, 0.62f, 1, white);
    /* the Room shows its swatch; a scene its own first frames */
    VideoTexture *room = scene == 0 ? studio_preview_tile(dark, light) : nullptr;
    if (room) {
        illustration_trace(p->row, "ROOM", scene);
        illustration_draw_print(room, (float)studio_tiles_width(), 448.0f, 0.5f, ax, ay, aw, ah, p->alpha);
        return;
    }
    VideoTexture *thumbnail = nullptr;
    // Only scenes other than 0 ask for a picture: 1 means the thumbnail can be drawn, a negative
    // result that the disc lacks the scene, and anything else that it is still being drawn.
    int picture = scene == 0 ? 0 : scene_picture(&thumbnail);
    if (picture == 1) {
        illustration_trace(p->row, "THUMBNAIL", scene);
        illustration_draw_print(thumbnail, 640.0f, 448.0f, 0.5f, ax, ay, aw, ah, p->alpha);
        return;
    }
    const char *status = scene == 0 ? "RENDERING..." : picture < 0 ? "NOT ON THIS DISC" : "DRAWING THE SCENE...";
    illustration_trace(p->row, status, scene);
    const uint8_t grey[4] = {200, 203, 210, (uint8_t)(230 * p->alpha)};
    studio_draw_text_shadowed(p->ui, status, ax + aw / 2.0f, ay + ah / 2.0f, 0.62f, 1, grey);
}

static void illustration_draw_binding(const IllustrationPane *p, int32_t row, int dark, int light)
{
    float s = p->s;
    // The button takes 70 percent of the width up to 200 units: 240 gives 168, while 300 stops at
    // 200. A long value text is shrunk to stay inside it, and the row's label goes below.
    float bw = fminf(0.7f * p->w, 200.0f * s), bh = 40.0f * s;
    float bx = p->x + (p->w - bw) / 2.0f, by = p->y + 0.3f * p->h;
    studio_fill(bx, by, bw, bh, 20, 22, 27, 230 * p->alpha);
    char value[160];
    studio_row_value_text(row, dark, light, value, sizeof value);
    const uint8_t light_grey[4] = {210, 212, 218, (uint8_t)(240 * p->alpha)};
    const uint8_t white[4] = {255, 255, 255, (uint8_t)(240 * p->alpha)};
    studio_draw_text_shadowed(p->ui, value, bx + bw / 2.0f, by + 27.0f * s,
                              studio_text_fit(p->ui, value, 0.95f, bw - 8.0f * s), 1, light_grey);
    studio_draw_text_shadowed(p->ui, studio_row_label(row), bx + bw / 2.0f, by + 64.0f * s, 0.62f, 1, white);
}

int studio_draw_illustration(const StudioUi *ui, int32_t row, int dark, int light, float x, float y, float w,
                             float h, float alpha)
{
    AppSettings *settings = app_settings();
    // The range test keeps studio rows, numbered outside the options table, from reaching
    // options_row.
    const OptionRow *option = row >= 0 && row < OPTIONS_ROW_COUNT ? options_row(row) : nullptr;
    int print = row >= 0 ? prints_slot_for_row(row) : -1;
    if (print >= 0) {
        const PrintSlot *a = prints_slot(print, 0), *b = prints_slot(print, 1);
        // Leaves before the backing is filled, so a row whose prints are unavailable draws nothing
        // at all.
        if (!a || !b || a->state == -1 || b->state == -1)
            return 0;
    }
    // This row is recognised by its label, so changing that text would silently drop its tiles.
    int api = option && option->label && strcmp(option->label, "Graphics API") == 0;
    int preset = row == OPTIONS_ROW_PRESET;
    // Rows with a picture are those with prints, scene to theme, everything from STUDIO_ROW_PLAYER
    // up, the graphics API and the preset. Any other returns 0 with nothing drawn.
    if (print < 0 && !(row >= STUDIO_ROW_SCENE && row <= STUDIO_ROW_THEME) && row < STUDIO_ROW_PLAYER && !api &&
        !preset)
        return 0;
    float s = studio_ui_scale(ui), f = fminf(1.0f, fmaxf(0.0f, alpha));
    studio_fill(x - 2.0f * s, y - 2.0f * s, w + 4.0f * s, h + 4.0f * s, 0, 0, 0, 170 * f);
    // Filled by position, so the values must follow the field order of IllustrationPane. The
    // content is inset 6 units at the sides and 4 at top and bottom.
    IllustrationPane p = {ui, x + 6.0f * s, y + 4.0f * s, w - 12.0f * s, h - 8.0f * s, s, f,
                          option && settings ? options_row_get(settings, row) : 0, row};
    if (row >= STUDIO_ROW_SCENE && row <= STUDIO_ROW_THEME) {
        if (row == STUDIO_ROW_SCENE)
            illustration_draw_scene(&p, dark, light);
        else
            illustration_draw_room(&p, dark, light);
    } else if (print >= 0) {
        illustration_draw_prints(&p, print);
    } else if (api) {
        illustration_draw_tiles(&p, illustration_api_titles, illustration_api_subtitles, 2, p.value);
    } else if (preset) {
        illustration_draw_tiles(&p, illustration_preset_titles, illustration_preset_subtitles, 4,
                                illustration_preset_tile(p.value));
    } else if (row == STUDIO_ROW_PLAYER) {
        illustration_draw_tiles(&p, illustration_player_titles, nullptr, 2, studio_picker_player());
    } else if (row >= STUDIO_ROW_IMPORT) {
        // The first import row highlights the load tile and the next one the save tile. This test
        // must come before the final else, which treats every remaining row as a binding.
        illustration_draw_tiles(&p, illustration_file_titles, illustration_file_subtitles, 2, row - STUDIO_ROW_IMPORT);
    } else {
        illustration_draw_binding(&p, row, dark, light);
    }
    return 1;
}
