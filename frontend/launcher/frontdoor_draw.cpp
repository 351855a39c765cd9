/*
 * frontdoor_draw.cpp: one frame of the front door in window pixels: the
 * background, the title, the open page's panel, the status line and the
 * dock with its icons drawn from filled shapes, and the pictures behind
 * them (the background and the selected mod's card).
 */
#include "frontend/launcher/launcher_local.h"

#include "disc/fs/disc_fs.h"

#include <SDL2/SDL.h>

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <stb/stb_image.h>

// The file limit, 67108864 bytes, also keeps the size within the int that stb_image takes. The
// side limit holds a decoded picture to 8192 x 8192 x 4 = 268435456 bytes.
enum {
    PICTURE_FILE_MAX = 64 * 1024 * 1024,
    PICTURE_SIDE_MAX = 8192
};

// Red, green, blue. Bright marks what is selected, dim what is not, and grey the secondary text.
static const uint8_t bright[3] = {236, 238, 241}, dim[3] = {172, 177, 186}, grey[3] = {126, 131, 142},
                     orange[3] = {232, 180, 94};

/* ------------------------------------------------------------------ */
/* Text styles                                                          */

static FrontdoorSize *frontdoor_style_size(FrontdoorState *s, int style, int *spacing)
{
    // Styles 0 to 2 use the body face at 17, 21 and 22; styles 3 and 4 use the title face at 24
    // and 54. Style 3 alone is spaced out by 2. A style outside the range takes the nearest one,
    // so the table is never read past its ends.
    static const int heights[5] = {17, 21, 22, 24, 54};
    int i = style < 0 ? 0 : style > 4 ? 4 : style;
    *spacing = i == 3 ? 2 : 0;
    return frontdoor_font_size(i >= 3 ? s->title : s->body, heights[i]);
}

// Measures with the same size and spacing that drawing uses, so text centred by this width lands
// where it should.
int frontdoor_style_width(FrontdoorState *s, const char *text, int style)
{
    int spacing;
    FrontdoorSize *size = frontdoor_style_size(s, style, &spacing);
    return frontdoor_text_width(size, text, spacing);
}

void frontdoor_text_style(FrontdoorState *s, int x, int y, const char *text, int style, uint8_t red, uint8_t green,
                          uint8_t blue)
{
    int spacing;
    FrontdoorSize *size = frontdoor_style_size(s, style, &spacing);
    // Packed as red, green, blue, alpha from the top byte down: 232, 180, 94 becomes 0xE8B45EFF.
    // The casts come before the shifts because a plain int would overflow on a red of 128 or more.
    frontdoor_text_draw(s->renderer, size, x, y, text, spacing,
                        (uint32_t)red << 24 | (uint32_t)green << 16 | (uint32_t)blue << 8 | 255u);
}

void frontdoor_text_clipped(FrontdoorState *s, int x, int y, const char *text, int style, int width, uint8_t red,
                            uint8_t green, uint8_t blue)
{
    int spacing;
    // The shortened text goes into a local copy, so the caller's string is not touched. It is then
    // drawn in the same style it was measured in, or the width would not hold.
    char clipped[512];
    FrontdoorSize *size = frontdoor_style_size(s, style, &spacing);
    frontdoor_text_clip(size, text, spacing, width, clipped, sizeof clipped);
    frontdoor_text_style(s, x, y, clipped, style, red, green, blue);
}

static void frontdoor_text_rgb(FrontdoorState *s, int x, int y, const char *text, int style, const uint8_t rgb[3])
{
    frontdoor_text_style(s, x, y, text, style, rgb[0], rgb[1], rgb[2]);
}

static void frontdoor_clipped_rgb(FrontdoorState *s, int x, int y, const char *text, int style, int width,
                                  const uint8_t rgb[3])
{
    frontdoor_text_clipped(s, x, y, text, style, width, rgb[0], rgb[1], rgb[2]);
}

/* Centred on x, over a black shadow 2 pixels right and down. */
static void frontdoor_text_shadowed(FrontdoorState *s, int x, int y, const char *text, int style,
                                    const uint8_t rgb[3])
{
    int left = x - frontdoor_style_width(s, text, style) / 2;
    // The shadow goes down first, since the coloured text has to cover it.
    frontdoor_text_style(s, left + 2, y + 2, text, style, 0, 0, 0);
    frontdoor_text_rgb(s, left, y, text, style, rgb);
}

/* ------------------------------------------------------------------ */
/* Shapes                                                               */

void frontdoor_draw_hline(SDL_Renderer *renderer, int x, int y, int width)
{
    // Leaves the renderer's draw colour changed, so whoever draws a shape afterwards sets its own
    // colour again. The line includes both end points, hence the - 1 below.
    SDL_SetRenderDrawColor(renderer, 44, 47, 56, 255);
    SDL_RenderDrawLine(renderer, x, y, x + width - 1, y);
}

// Fills row by row in the current draw colour. Half the width of a row is sqrt(r * r - dy * dy):
// for radii 22 and 18 the middle row runs from 22 to 18 left of the centre and again on the right,
// while at dy 18 the hole has ended and one line of 12 to each side is drawn. An inner radius of 0
// gives a full disc.
void frontdoor_fill_ring(SDL_Renderer *renderer, int cx, int cy, int outer, int inner)
{
    for (int dy = -outer; dy <= outer; dy++) {
        int xo = (int)sqrtf((float)(outer * outer - dy * dy));
        if (abs(dy) < inner) {
            int xi = (int)sqrtf((float)(inner * inner - dy * dy));
            SDL_RenderDrawLine(renderer, cx - xo, cy + dy, cx - xi, cy + dy);
            SDL_RenderDrawLine(renderer, cx + xi, cy + dy, cx + xo, cy + dy);
        } else {
            SDL_RenderDrawLine(renderer, cx - xo, cy + dy, cx + xo, cy + dy);
        }
    }
}

// Fills any simple outline given as x, y pairs, in the current draw colour. Each pixel row is cut
// with all edges, the cuts are sorted, and the space between each pair is filled. At least one
// point is required, as the first is read unchecked.
void frontdoor_fill_polygon(SDL_Renderer *renderer, const float *xy, int points)
{
    float top = xy[1], bottom = xy[1];
    for (int i = 1; i < points; i++) {
        top = fminf(top, xy[2 * i + 1]);
        bottom = fmaxf(bottom, xy[2 * i + 1]);
    }
    for (int y = (int)ceilf(top); y <= (int)floorf(bottom); y++) {
        float crossings[8];
        int n = 0;
        // Eight cuts per row is the limit; the shapes drawn here have 3 or 4 points and stay below
        // it.
        for (int i = 0; i < points && n < 8; i++) {
            float x1 = xy[2 * i], y1 = xy[2 * i + 1];
            float x2 = xy[2 * ((i + 1) % points)], y2 = xy[2 * ((i + 1) % points) + 1];
            // An edge counts its upper end but not its lower one, so a corner where the outline
            // passes through a row is cut once, not twice. Level edges never match, which also
            // keeps the division from having a zero divisor.
            if ((y1 <= y && y2 > y) || (y2 <= y && y1 > y))
                crossings[n++] = x1 + ((float)y - y1) / (y2 - y1) * (x2 - x1);
        }
        // An insertion sort, enough for so few values. Edges come in outline order, not left to
        // right, so pairing them unsorted could fill the wrong spans.
        for (int i = 1; i < n; i++)
            for (int j = i; j > 0 && crossings[j - 1] > crossings[j]; j--) {
                float t = crossings[j];
                crossings[j] = crossings[j - 1];
                crossings[j - 1] = t;
            }
        // The right end is left out. For the START triangle around 0, 0, row -10 is cut at 3 and
        // -14; sorted, that fills -14 to 2.
        for (int i = 0; i + 1 < n; i += 2)
            SDL_RenderDrawLine(renderer, (int)lroundf(crossings[i]), y, (int)lroundf(crossings[i + 1]) - 1, y);
    }
}

static void frontdoor_fill_rect(SDL_Renderer *renderer, int x, int y, int w, int h)
{
    SDL_Rect r = {x, y, w, h};
    SDL_RenderFillRect(renderer, &r);
}

// Draws in whatever colour is current; frontdoor_draw_dock sets it just before, which is how the
// picked item's icon turns bright.
static void frontdoor_draw_icon(FrontdoorState *s, int item, int cx, int cy)
{
    SDL_Renderer *r = s->renderer;
    switch (item) {
    case FRONTDOOR_DISC:
        frontdoor_fill_ring(r, cx, cy, 22, 18);
        frontdoor_fill_ring(r, cx, cy, 4, 0);
        break;
    case FRONTDOOR_MODS:
        // i % 2 is the column and i / 2 the row, so the four squares start 16 before the centre or
        // 6 after it.
        for (int i = 0; i < 4; i++)
            frontdoor_fill_rect(r, cx - 16 + (i % 2) * 22, cy - 16 + (i / 2) * 22, 11, 11);
        break;
    case FRONTDOOR_OPTIONS:
        frontdoor_fill_ring(r, cx, cy, 22, 17);
        // Eight squares, 45 degrees apart, on a circle of radius 26; the - 3 centres each 6 pixel
        // square. For i = 1 the offset is 18 both ways, so that square starts at 15, 15 from the
        // centre.
        for (int i = 0; i < 8; i++) {
            float a = (float)i * 3.14159265f / 4.0f;
            frontdoor_fill_rect(r, cx + (int)lroundf(26.0f * cosf(a)) - 3, cy + (int)lroundf(26.0f * sinf(a)) - 3, 6,
                                6);
        }
        break;
    case FRONTDOOR_START: {
        const float triangle[6] = {(float)cx - 14, (float)cy - 20, (float)cx + 20, (float)cy, (float)cx - 14,
                                   (float)cy + 20};
        frontdoor_fill_polygon(r, triangle, 3);
        break;
    }
    // EXIT: a ring moved 3 down with an upright bar through its top.
    default:
        frontdoor_fill_ring(r, cx, cy + 3, 20, 16);
        frontdoor_fill_rect(r, cx - 2, cy - 24, 4, 24);
        break;
    }
}

// The dark outline is filled first and the smaller yellow arrow over it, which leaves a dark rim.
// The arrow's tip lies at about x, y.
void frontdoor_draw_pointer(FrontdoorState *s, int x, int y)
{
    const float outline[8] = {(float)x - 1, (float)y - 2, (float)x + 17, (float)y + 11, (float)x + 8,
                              (float)y + 13, (float)x + 3, (float)y + 22};
    const float arrow[8] = {(float)x + 1, (float)y + 2, (float)x + 13, (float)y + 11, (float)x + 7, (float)y + 12,
                            (float)x + 3, (float)y + 18};
    SDL_SetRenderDrawColor(s->renderer, 96, 62, 0, 255);
    frontdoor_fill_polygon(s->renderer, outline, 4);
    SDL_SetRenderDrawColor(s->renderer, 246, 196, 40, 255);
    frontdoor_fill_polygon(s->renderer, arrow, 4);
}

// Icons sit at height - 156 and labels 36 below, inside the click boxes that frontdoor_click spans
// from 54 above that line to 74 below it. Moving one means moving the other.
void frontdoor_draw_dock(FrontdoorState *s)
{
    static const char *const labels[FRONTDOOR_DOCK_ITEMS] = {"DISC", "MODS", "OPTIONS", "START", "EXIT"};
    int cy = s->height - 156;
    for (int j = 0; j < FRONTDOOR_DOCK_ITEMS; j++) {
        int cx = frontdoor_dock_x(s, j);
        const uint8_t *c = j == s->dock ? bright : dim;
        // Set anew for each item, because the text and the pointer of the item before may have
        // changed it.
        SDL_SetRenderDrawColor(s->renderer, c[0], c[1], c[2], 255);
        frontdoor_draw_icon(s, j, cx, cy);
        frontdoor_text_shadowed(s, cx, cy + 36, labels[j], 1, c);
        if (j == s->dock)
            frontdoor_draw_pointer(s, cx + 20, cy - 44);
    }
}

/* ------------------------------------------------------------------ */
/* Pages                                                                */

/* The selected row's white veil and orange bar. */
static void frontdoor_draw_selection(FrontdoorState *s, int x, int y, int width)
{
    // An alpha of 18 shows as a faint veil just because frontdoor_draw_background has turned
    // blending on. The veil is 30 high on rows 34 apart, so neighbouring rows are not touched.
    SDL_SetRenderDrawColor(s->renderer, 255, 255, 255, 18);
    frontdoor_fill_rect(s->renderer, x, y - 4, width, 30);
    SDL_SetRenderDrawColor(s->renderer, orange[0], orange[1], orange[2], 255);
    frontdoor_fill_rect(s->renderer, x, y - 4, 3, 30);
}

static void frontdoor_draw_disc_page(FrontdoorState *s, int x0)
{
    // The panel is 560 wide with margins of 28, which leaves 504 for text.
    frontdoor_clipped_rgb(s, x0 + 28, 232, s->browser[0] ? s->browser : "(no folder)", 0, 504, grey);
    int files = 0, first = s->scroll[FRONTDOOR_DISC], row = 0;
    // Counts files in the whole list, not just the visible rows, so the note below does not appear
    // when the files are merely scrolled out of view.
    for (int i = 0; i < s->entry_count; i++)
        files += !s->entries[i].folder;
    for (int i = first; i < s->entry_count && row < FRONTDOOR_ROWS; i++, row++) {
        const FrontdoorEntry *e = &s->entries[i];
        int y = 262 + 34 * row, selected = i == s->cursor[FRONTDOOR_DISC];
        if (selected)
            frontdoor_draw_selection(s, x0 + 16, y, 528);
        // A folder's name gets less width because the ">" takes the right end of its row.
        frontdoor_clipped_rgb(s, x0 + 28, y, e->name, 1, e->folder ? 446 : 470, selected ? bright : dim);
        if (e->folder)
            frontdoor_text_rgb(s, x0 + 516, y, ">", 1, grey);
    }
    // row has stopped one past the last row drawn, so the note stands right under the folders:
    // with nothing but "..", at 262 + 34 = 296.
    if (!files)
        frontdoor_text_rgb(s, x0 + 28, 262 + 34 * row, "No .iso files in this folder.", 1, grey);
}

// The settings path is the one text here that varies in length, so it alone is clipped.
static void frontdoor_draw_options_page(FrontdoorState *s, int x0)
{
    frontdoor_text_rgb(s, x0 + 28, 232, "KIVO ENGINE LIMITATION: video, audio and pad options still", 0, dim);
    frontdoor_text_rgb(s, x0 + 28, 262, "live in the engine's own screen (--launcher-v1). They move", 0, dim);
    frontdoor_text_rgb(s, x0 + 28, 292, "here next; nothing is silently dropped.", 0, dim);
    frontdoor_text_rgb(s, x0 + 28, 336, "SETTINGS FILE", 3, dim);
    frontdoor_clipped_rgb(s, x0 + 28, 366, launcher_launch()->video_settings, 0, 504, grey);
}

static void frontdoor_draw_start_page(FrontdoorState *s, int x0)
{
    frontdoor_clipped_rgb(s, x0 + 28, 232, s->disc && s->disc[0] ? s->disc : "NO DISC CHOSEN", 1, 504, bright);
    int on = 0;
    // Adds the flags up as a count, which relies on each being 0 or 1.
    for (int i = 0; i < s->mod_count; i++)
        on += s->mods[i].on;
    // The extra 16 bytes leave room for the label in front of a path.
    char line[LAUNCHER_PATH_BYTES + 16];
    snprintf(line, sizeof line, "mods enabled: %d", on);
    frontdoor_text_rgb(s, x0 + 28, 272, line, 1, dim);
    snprintf(line, sizeof line, "saves: %s", s->config->saves);
    frontdoor_clipped_rgb(s, x0 + 28, 302, line, 0, 504, grey);
}

// Requires an open page, since s->page indexes the names; frontdoor_draw checks that before
// calling. The panel is centred, 560 wide, and runs from 150 to height - 110, the same bounds
// frontdoor_click tests: in a 1280 x 800 window it starts at x 360 and is 540 high.
void frontdoor_draw_page(FrontdoorState *s)
{
    static const char *const names[4] = {"DISC", "MODS", "OPTIONS", "START"};
    int x0 = (s->width - 560) / 2;
    SDL_SetRenderDrawColor(s->renderer, 20, 22, 28, 232);
    frontdoor_fill_rect(s->renderer, x0, 150, 560, s->height - 110 - 150);
    frontdoor_draw_hline(s->renderer, x0, 150, 560);
    frontdoor_text_rgb(s, x0 + 28, 174, names[s->page], 3, dim);
    frontdoor_draw_hline(s->renderer, x0 + 28, 212, 504);
    if (s->page == FRONTDOOR_DISC)
        frontdoor_draw_disc_page(s, x0);
    else if (s->page == FRONTDOOR_MODS)
        frontdoor_draw_mods_page(s, x0);
    else if (s->page == FRONTDOOR_OPTIONS)
        frontdoor_draw_options_page(s, x0);
    else
        frontdoor_draw_start_page(s, x0);
}

/* The mods page: the list at the left, the selected entry's details at
 * the right. */
static void frontdoor_draw_mod_details(FrontdoorState *s, const FrontdoorMod *m, int x)
{
    char name[256], version[64], author[128], price[64], description[512], adds[128], line[1600];
    // An archive has no unpacked mod folder to read values from, so it gets fixed text and its
    // path, and no picture.
    if (m->archive) {
        frontdoor_clipped_rgb(s, x, 262, m->name, 2, 234, bright);
        frontdoor_text_rgb(s, x, 296, "a mod archive, not installed yet", 0, dim);
        frontdoor_text_rgb(s, x, 320, "ENTER unpacks it here and it becomes a mod", 0, dim);
        snprintf(line, sizeof line, "archive %s", m->path);
        frontdoor_clipped_rgb(s, x, 344, line, 0, 234, grey);
        return;
    }
    frontdoor_mod_value(m, "name", name, sizeof name, m->name);
    frontdoor_mod_value(m, "version", version, sizeof version, "1.0");
    frontdoor_mod_value(m, "author", author, sizeof author, "");
    frontdoor_mod_value(m, "price", price, sizeof price, "");
    frontdoor_mod_value(m, "description", description, sizeof description, "");
    frontdoor_mod_value(m, "car", adds, sizeof adds, "");
    // The course is looked up just when no car is named; a mod that gives both shows the car.
    if (!adds[0])
        frontdoor_mod_value(m, "course", adds, sizeof adds, "");
    // y moves down with each line that is drawn, so a missing price, description or picture leaves
    // no gap.
    int y = 262;
    frontdoor_clipped_rgb(s, x, y, name, 2, 234, bright);
    y += 30;
    snprintf(line, sizeof line, "%s%s%s", version, author[0] ? " - by " : "", author);
    frontdoor_clipped_rgb(s, x, y, line, 0, 234, dim);
    y += 22;
    if (price[0]) {
        snprintf(line, sizeof line, "price %s credits", price);
        frontdoor_clipped_rgb(s, x, y, line, 0, 234, dim);
        y += 22;
    }
    /* the description wrapped at the last blank within 52 characters */
    const char *p = description;
    // At most three lines; what is left of a longer description is not shown.
    for (int lines = 0; *p && lines < 3; lines++) {
        size_t n = strlen(p);
        // A rest of 52 characters or fewer is taken whole. Otherwise the search runs back from
        // index 51 to the last blank: with blanks at 40 and 55, the line takes 40 characters and
        // the next one starts at 41.
        size_t cut = n <= 52 ? n : 0;
        for (size_t i = 0; !cut && i < 52; i++)
            if (p[51 - i] == ' ')
                cut = 51 - i;
        // No blank was found, so a long word is cut at 63 at most. The cut cannot be 0 here,
        // because more than 52 characters remain; a cut of 0 would draw an empty line and make no
        // progress.
        if (!cut)
            cut = n < 63 ? n : 63;
        snprintf(line, sizeof line, "%.*s", (int)cut, p);
        frontdoor_clipped_rgb(s, x, y, line, 0, 234, dim);
        y += 22;
        p += cut;
        // The blanks at the break are dropped, so the next line does not start indented.
        while (*p == ' ')
            p++;
    }
    if (adds[0]) {
        snprintf(line, sizeof line, "adds %s", adds);
        frontdoor_clipped_rgb(s, x, y, line, 0, 234, orange);
        y += 22;
    }
    snprintf(line, sizeof line, "folder %s", m->path);
    frontdoor_clipped_rgb(s, x, y, line, 0, 234, grey);
    y += 26;
    if (s->mod_picture && s->mod_picture_width > 0 && s->mod_picture_height > 0) {
        // The picture is shrunk to fit 234 x 150 with its shape kept, and never enlarged. For 468
        // x 200 the ratios are 0.5 and 0.75, so it is drawn at 234 x 100.
        float k = fminf(1.0f, fminf(234.0f / (float)s->mod_picture_width, 150.0f / (float)s->mod_picture_height));
        SDL_Rect to = {x, y, (int)((float)s->mod_picture_width * k), (int)((float)s->mod_picture_height * k)};
        SDL_RenderCopy(s->renderer, s->mod_picture, nullptr, &to);
        y += to.h + 8;
    }
    frontdoor_draw_hline(s->renderer, x, y, 250);
    frontdoor_text_rgb(s, x, y + 8, "SPACE tick on/off   D show in folder   DEL delete", 0, grey);
}

// The list takes the left 254 pixels of the panel's inside and the details start at x0 + 296, 234
// wide, so both columns stay within the margins.
void frontdoor_draw_mods_page(FrontdoorState *s, int x0)
{
    frontdoor_clipped_rgb(s, x0 + 28, 232, s->mods_folder[0] ? s->mods_folder : "(no user folder)", 0, 504, grey);
    if (s->mod_count == 0) {
        frontdoor_text_rgb(s, x0 + 28, 262, "No mods installed yet.", 1, dim);
        frontdoor_text_rgb(s, x0 + 28, 296, "A mod is a folder here holding mod.txt and its files.", 0, grey);
        return;
    }
    int cursor = s->cursor[FRONTDOOR_MODS];
    for (int i = s->scroll[FRONTDOOR_MODS], row = 0; i < s->mod_count && row < FRONTDOOR_ROWS; i++, row++) {
        int y = 262 + 34 * row, selected = i == cursor;
        if (selected)
            frontdoor_draw_selection(s, x0 + 16, y, 254);
        frontdoor_text_rgb(s, x0 + 28, y, s->mods[i].on ? "[x]" : "[ ]", 1, s->mods[i].on ? orange : grey);
        frontdoor_clipped_rgb(s, x0 + 80, y, s->mods[i].name, 1, 190, selected ? bright : dim);
    }
    // The picture has to be loaded before the details are drawn, as they show whatever
    // s->mod_picture holds.
    if (cursor >= 0 && cursor < s->mod_count) {
        frontdoor_load_mod_image(s, cursor);
        frontdoor_draw_mod_details(s, &s->mods[cursor], x0 + 296);
    }
}

/* ------------------------------------------------------------------ */
/* Pictures                                                             */

/* A picture file as RGBA (stb_image), within the size bounds. */
static uint8_t *frontdoor_load_picture(const char *path, int *width, int *height)
{
    HostFile *file = plat_file_open(path);
    uint64_t size = plat_file_size(file);
    // The size is checked before memory is taken: an empty file or one over the limit is never
    // read.
    uint8_t *bytes = file && size > 0 && size <= PICTURE_FILE_MAX ? (uint8_t *)malloc(size) : nullptr;
    uint8_t *pixels = nullptr;
    int channels = 0;
    // Each test guards the next. A short read fails, and the width and height are taken from the
    // header first, so an oversized picture is refused before it is decoded. The final 4 asks for
    // RGBA whatever the file holds; channels just receives the file's own count.
    if (bytes && plat_file_read_at(file, 0, bytes, size) == size &&
        stbi_info_from_memory(bytes, (int)size, width, height, &channels) && *width <= PICTURE_SIDE_MAX &&
        *height <= PICTURE_SIDE_MAX)
        pixels = stbi_load_from_memory(bytes, (int)size, width, height, &channels, 4);
    free(bytes);
    plat_file_close(file);
    return pixels;
}

static SDL_Texture *frontdoor_picture_texture(FrontdoorState *s, const char *path, int *width, int *height)
{
    uint8_t *pixels = frontdoor_load_picture(path, width, height);
    if (!pixels)
        return nullptr;
    // On a little-endian machine this format lies in memory as red, green, blue, alpha, the order
    // stb_image delivers.
    SDL_Texture *texture =
        SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, *width, *height);
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, pixels, *width * 4);
        // Without blending, transparent parts of a picture would cover what is behind them.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    // SDL_UpdateTexture has copied the pixels by now. They came from stb_image and go back through
    // its own free.
    stbi_image_free(pixels);
    return texture;
}

void frontdoor_load_background(FrontdoorState *s)
{
    char path[LAUNCHER_PATH_BYTES + 160];
    // No separator is added, because program_folder already ends with one. When the folder is
    // unknown, both lookups are skipped, so the bare name is never tried in the working directory.
    snprintf(path, sizeof path, "%sbackground.png", s->program_folder);
    int w = 0, h = 0;
    s->background = s->program_folder[0] ? frontdoor_picture_texture(s, path, &w, &h) : nullptr;
    char folder[LAUNCHER_PATH_BYTES + 16];
    snprintf(folder, sizeof folder, "%sbackgrounds", s->program_folder);
    // The folder is searched just when background.png gave no picture.
    HostDir *dir = !s->background && s->program_folder[0] ? plat_dir_open(folder, nullptr) : nullptr;
    const char *name;
    // The first PNG that loads wins, in the order the folder is read; one that fails is passed
    // over. The loop stops right after a success, so path, w and h still describe the picture in
    // use when they are logged below. A path that would be cut short is not tried.
    while (dir && !s->background && plat_dir_next(dir, &name) == 1)
        if (launcher_ends_with_nocase(name, ".png") &&
            snprintf(path, sizeof path, "%s/%s", folder, name) < (int)sizeof path)
            s->background = frontdoor_picture_texture(s, path, &w, &h);
    plat_dir_close(dir);
    if (!s->background)
        return;
    // frontdoor_draw_background divides by these two, but only while a background is set.
    s->background_width = w;
    s->background_height = h;
    fprintf(stderr, "launcher: background %dx%d from %s\n", w, h, path);
}

// Called for every frame of the mods page with the selected index, so the work is done once per
// selection. Code that changes which mod stands at an index must set mod_picture_entry to -1, or
// the old picture stays. The index has to be a valid one.
void frontdoor_load_mod_image(FrontdoorState *s, int index)
{
    if (index == s->mod_picture_entry)
        return;
    if (s->mod_picture)
        SDL_DestroyTexture(s->mod_picture);
    s->mod_picture = nullptr;
    // Recorded before loading is tried, so a mod without a usable picture is not looked up again
    // on every frame.
    s->mod_picture_entry = index;
    const FrontdoorMod *m = &s->mods[index];
    char image[256], path[FRONTDOOR_MOD_PATH_BYTES + 260];
    // The value must be a plain file name in the mod's own folder: "art/card.png" is refused for
    // its separator, and any ".." rules a name out, even in "a..b.png". A path too long for the
    // buffer is refused as well.
    if (m->archive || !mods_read_info_value(m->path, "image", image, sizeof image) || strpbrk(image, "/\\") ||
        strstr(image, "..") || snprintf(path, sizeof path, "%s/%s", m->path, image) >= (int)sizeof path)
        return;
    s->mod_picture = frontdoor_picture_texture(s, path, &s->mod_picture_width, &s->mod_picture_height);
}

/* ------------------------------------------------------------------ */
/* The frame                                                            */

static void frontdoor_draw_background(FrontdoorState *s)
{
    // Set at the start of each frame; the panel, the row veil and the darkening below all depend
    // on it for their alpha.
    SDL_SetRenderDrawBlendMode(s->renderer, SDL_BLENDMODE_BLEND);
    if (s->background) {
        // The larger ratio is used, so the picture covers the window and the overhang falls
        // outside. A 640 x 600 picture in a 1280 x 800 window has ratios 2 and 1.33; it becomes
        // 1280 x 1200 and starts at y = -200.
        float k = fmaxf((float)s->width / (float)s->background_width, (float)s->height / (float)s->background_height);
        int w = (int)((float)s->background_width * k), h = (int)((float)s->background_height * k);
        SDL_Rect to = {(s->width - w) / 2, (s->height - h) / 2, w, h};
        // Black shows wherever rounding the scaled size down leaves an edge uncovered.
        SDL_SetRenderDrawColor(s->renderer, 0, 0, 0, 255);
        SDL_RenderClear(s->renderer);
        SDL_RenderCopy(s->renderer, s->background, nullptr, &to);
        // Darkens the picture by 48 / 255, about a fifth, before text goes over it.
        SDL_SetRenderDrawColor(s->renderer, 8, 9, 12, 48);
        frontdoor_fill_rect(s->renderer, 0, 0, s->width, s->height);
        return;
    }
    // Without a picture, a vertical fade from 18, 19, 22 at the top to 8, 9, 12 at the bottom, one
    // line per row. The lines cover the whole window, so no clear is needed. The test on the
    // height avoids dividing by zero in a window one pixel high.
    for (int y = 0; y < s->height; y++) {
        float t = s->height > 1 ? (float)y / (float)(s->height - 1) : 0.0f;
        SDL_SetRenderDrawColor(s->renderer, (Uint8)lroundf(18.0f - 10.0f * t), (Uint8)lroundf(19.0f - 10.0f * t),
                               (Uint8)lroundf(22.0f - 10.0f * t), 255);
        SDL_RenderDrawLine(s->renderer, 0, y, s->width - 1, y);
    }
}

// Paints from back to front and does not present; frontdoor_run does that, and
// frontdoor_read_frame can therefore aim the same drawing at a texture.
void frontdoor_draw(FrontdoorState *s)
{
    frontdoor_draw_background(s);
    frontdoor_text_shadowed(s, s->width / 2, 52, "KIVO ENGINE", 4, bright);
    const uint8_t subtitle[3] = {196, 200, 208};
    frontdoor_text_shadowed(s, s->width / 2, 124, "your own disc - no game files", 0, subtitle);
    if (s->page >= 0)
        frontdoor_draw_page(s);
    // A message takes the place of the key help until it is cleared. The line starts at 32 and is
    // clipped to width - 380: at width 1280 it ends by 932, short of EXIT at 1190.
    if (s->message[0]) {
        frontdoor_clipped_rgb(s, 32, s->height - 40, s->message, 0, s->width - 380, orange);
    } else {
        const uint8_t help[3] = {204, 208, 214};
        frontdoor_clipped_rgb(s, 32, s->height - 40, "Arrows pick - Enter opens - Esc closes or quits - F11 fullscreen",
                              0, s->width - 380, help);
    }
    // Comes last because the dock overlaps the lower part of an open page.
    frontdoor_draw_dock(s);
}
