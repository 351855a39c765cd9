/*
 * pages_draw.cpp: the options page's layout and drawing: the tab strip,
 * the rows with their values between arrows, the buttons of the action
 * rows, the scroll track, the hit test the pointer uses, the layout
 * trace and the ink audit that checks every row under the opacity cap.
 */
#include "frontend/studio/pages/pages.h"

#include "frontend/options/options.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Index of the first row shown. studio_draw_options_page sets it, and studio_options_hit and
// studio_options_row_arrows read it, so the pointer is matched to the page as last drawn. One
// value serves all categories and is brought back into range at the next draw.
static int32_t studio_scroll_offset;
// Marks the rows already printed by the layout trace, so each one is reported once in a run and
// not on every frame.
static uint8_t studio_traced[STUDIO_CATEGORIES][STUDIO_CATEGORY_ROWS];

int studio_options_scroll(void)
{
    return studio_scroll_offset;
}

// Text size for the whole tab strip: 0.9 when the titles fit, otherwise shrunk in proportion. With
// 750 needed and 600 available it is 0.9 * 600 / 750 = 0.72. It stops at 0.5, however long the
// titles are.
float studio_tab_text_size(const StudioUi *ui)
{
    float s = studio_ui_scale(ui);
    // 154 units are seven gaps of 22, the gap studio_tab_x leaves between tabs. The 0.72 below is
    // studio_tab_width's 0.8 times the full size of 0.9, so a change in either function must be
    // carried over here.
    float needed = 154.0f * s;
    for (int i = 0; i < STUDIO_CATEGORIES; i++)
        needed += studio_text_width(ui, studio_category_title(i)) * 0.72f * s;
    float available = ui->width > 0 ? ui->width - 40.0f * s : 640.0f * s;
    if (needed > available && needed > 0)
        return fmaxf(0.5f, 0.9f * available / needed);
    return 0.9f;
}

float studio_tab_width(const StudioUi *ui, int tab)
{
    return studio_text_width(ui, studio_category_title(tab)) * 0.8f * studio_tab_text_size(ui) * studio_ui_scale(ui);
}

// Measured from the panel's left edge, so callers add the panel's x. Tab 0 starts 12 units in;
// each later one adds the widths before it and a gap of 22 for each.
float studio_tab_x(const StudioUi *ui, int tab)
{
    float s = studio_ui_scale(ui), x = 12.0f * s;
    for (int i = 0; i < tab && i < STUDIO_CATEGORIES; i++)
        x += studio_tab_width(ui, i) + 22.0f * s;
    return x;
}

// Adds the right edge of the value column to the common panel rectangle: 270 units in, or 48% of a
// narrow panel. At scale 1 a panel 500 wide gets 240 and one 600 wide gets 270.
void studio_options_rect(StudioPanelRect *out, const StudioUi *ui, int)
{
    studio_panel_rect(out, ui);
    float s = studio_ui_scale(ui);
    out->value_edge = out->x + fminf(270.0f * s, 0.48f * out->width);
}

static int studio_visible_rows(const StudioPanelRect *r, float s)
{
    // Guards the division below when the panel has no row height yet.
    if (r->row_height <= 0)
        return 1;
    // first_row is a text baseline, and a row that fits in part is not counted. With 200 pixels
    // below it, scale 1 and rows of 24, (200 - 4) / 24 gives 8.
    int v = (int)((r->y + r->height - r->first_row - 4.0f * s) / r->row_height);
    return v < 1 ? 1 : v;
}

/* The offset that keeps the cursor in view. */
static int studio_follow(int offset, int cursor, int count, int visible)
{
    // With 8 rows visible and offset 0, moving the cursor to row 9 gives offset 2, so the row
    // becomes the last one shown. A cursor already in view leaves the offset alone.
    if (cursor < offset)
        offset = cursor;
    if (cursor > offset + visible - 1)
        offset = cursor - visible + 1;
    // Takes up the slack when the list is shorter than before: offset 5 with 10 rows and 8 visible
    // becomes 2. If everything fits the result is negative, and the return turns it into 0.
    if (offset > count - visible)
        offset = count - visible;
    return offset < 0 ? 0 : offset;
}

// Returns a row index, -10 - i for tab i, -2 for the area right of the value column, or -1 for
// nothing. Tab 3 is therefore -13, and callers must test the negative codes before using the
// result as a row.
int studio_options_hit(const StudioUi *ui, int category, float x, float y)
{
    StudioPanelRect r;
    studio_options_rect(&r, ui, category);
    float s = studio_ui_scale(ui);
    if (x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height)
        return -1;
    // The tab strip is tested before the value column because it runs across the whole panel, also
    // above the area that gives -2.
    if (y < r.tab_line + 10.0f * s) {
        for (int i = 0; i < STUDIO_CATEGORIES; i++) {
            float left = r.x + studio_tab_x(ui, i);
            // Each tab reaches 6 units past its title on both sides, which leaves 10 of the 22
            // units between two tabs belonging to neither.
            if (x >= left - 6.0f * s && x < left + studio_tab_width(ui, i) + 6.0f * s)
                return -10 - i;
        }
        return -1;
    }
    if (x > r.value_edge + 6.0f * s)
        return -2;
    int32_t ids[STUDIO_CATEGORY_ROWS];
    int count = studio_category_rows(category, ids);
    int visible = studio_visible_rows(&r, s);
    for (int i = studio_scroll_offset; i < count && i < studio_scroll_offset + visible; i++) {
        float line = r.first_row + (float)(i - studio_scroll_offset) * r.row_height;
        // The band is exactly one row height around the baseline, so neighbouring rows meet
        // without a hole or an overlap. A row of 25 pixels takes 18 above its baseline and 7
        // below.
        if (y >= line - 0.72f * r.row_height && y < line + 0.28f * r.row_height)
            return i;
    }
    return -1;
}

// Alpha is on a 0 to 255 scale and is held to it before the cast, since a float outside the range
// of uint8_t has no defined conversion. Callers multiply it by the page's fade.
void studio_fill(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, float a)
{
    const uint8_t colour[4] = {r, g, b, (uint8_t)fminf(255.0f, fmaxf(0.0f, a))};
    video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, colour);
}

// The four bars lie inside the rectangle, so a frame does not reach past the box it marks.
void studio_draw_outline(float x, float y, float w, float h, float t, const uint8_t colour[4])
{
    video_draw_quad(nullptr, x, y, w, t, 0, 0, 1, 1, colour);
    video_draw_quad(nullptr, x, y + h - t, w, t, 0, 0, 1, 1, colour);
    video_draw_quad(nullptr, x, y, t, h, 0, 0, 1, 1, colour);
    video_draw_quad(nullptr, x + w - t, y, t, h, 0, 0, 1, 1, colour);
}

static void studio_outline(float x, float y, float w, float h, float t, uint8_t r, uint8_t g, uint8_t b, float a)
{
    const uint8_t colour[4] = {r, g, b, (uint8_t)fminf(255.0f, fmaxf(0.0f, a))};
    studio_draw_outline(x, y, w, h, t, colour);
}

static void studio_ink(uint8_t out[4], uint8_t r, uint8_t g, uint8_t b, float a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = (uint8_t)fminf(255.0f, fmaxf(0.0f, a));
}

// These rows show a button in place of a value between arrows. Drawing and
// studio_options_row_arrows both ask here, so a row added to this list also loses its arrow
// targets.
static int studio_is_button_row(int32_t id)
{
    return id == STUDIO_ROW_MUSIC || id == STUDIO_ROW_IMPORT || id == STUDIO_ROW_EXPORT;
}

static void studio_draw_tabs(const StudioUi *ui, const StudioPanelRect *r, int category, float f)
{
    const StudioOptionsPage *page = studio_options_page();
    float s = studio_ui_scale(ui), size = studio_tab_text_size(ui);
    int hovered = page->hovered_tab;
    // The fills of all tabs are drawn before the titles in the second loop, so that no fill lies
    // over a title. The current tab keeps its own underline when hovered.
    for (int i = 0; i < STUDIO_CATEGORIES; i++) {
        float left = r->x + studio_tab_x(ui, i), width = studio_tab_width(ui, i);
        if (i == hovered && i != category) {
            studio_fill(left - 6.0f * s, r->tab_line - 15.0f * s, width + 12.0f * s, 24.0f * s, 255, 255, 255, 30 * f);
            studio_fill(left, r->tab_line + 5.0f * s, width, fmaxf(1, s), 255, 255, 255, 110 * f);
        } else if (i == category) {
            studio_fill(left, r->tab_line + 5.0f * s, width, fmaxf(1, s), 255, 255, 255, 240 * f);
        }
    }
    for (int i = 0; i < STUDIO_CATEGORIES; i++) {
        uint8_t ink[4];
        if (i == category || i == hovered)
            studio_ink(ink, 255, 255, 255, 240 * f);
        else
            studio_ink(ink, 160, 163, 170, 220 * f);
        studio_draw_text_left(ui, studio_category_title(i), r->x + studio_tab_x(ui, i), r->tab_line, 0, 0, ink, size);
    }
}

/* The action rows' button, right-aligned at the value edge. */
static void studio_draw_button(const StudioUi *ui, const StudioPanelRect *r, const char *text, float line, int on,
                               float budget, float f)
{
    float s = studio_ui_scale(ui), e = r->value_edge;
    // Leaves 12 units of padding on each side of the text. studio_draw_row repeats this sum to
    // find how much room the label has left, so the two must stay equal.
    float size = studio_text_fit(ui, text, 0.78f, budget - 24.0f * s);
    float tw = studio_text_width(ui, text) * 0.8f * size * s;
    float bw = tw + 24.0f * s, bx = e - bw, by = line - 0.7f * r->row_height, bh = 0.86f * r->row_height;
    studio_fill(bx, by, bw, bh, 255, 255, 255, (on ? 46 : 18) * f);
    if (on)
        studio_outline(bx, by, bw, bh, fmaxf(1, 1.2f * s), 255, 204, 64, 230 * f);
    uint8_t ink[4];
    if (on)
        studio_ink(ink, 255, 255, 255, 240 * f);
    else
        studio_ink(ink, 220, 220, 220, 220 * f);
    studio_draw_text_left(ui, text, bx + (bw - tw) / 2.0f, line, 0, 0, ink, size);
}

/* A row's value text right-aligned at the value edge: its size and width. */
static void studio_value_layout(const StudioUi *ui, const StudioPanelRect *r, const char *shown, float *size,
                                float *width)
{
    // The value may take 48% of the space between the label's start and the value edge, less 10
    // units. At scale 1 with the edge 270 in, that is (270 - 14 - 10) * 0.48, about 118. Drawing
    // and arrow lookup share this, which keeps the targets on the drawn arrows.
    float s = studio_ui_scale(ui), x = r->x + 14.0f * s;
    *size = studio_text_fit(ui, shown, 0.8f, (r->value_edge - x - 10.0f * s) * 0.48f);
    *width = studio_text_width(ui, shown) * 0.8f * *size * s;
}

// Gives the centres of a row's two arrows as x and y and returns 1. It returns 0, leaving both
// arrays untouched, for a row that is out of range, scrolled out of view, a button or a binding,
// or whose text measures nothing.
int studio_options_row_arrows(const StudioUi *ui, int category, int row, float left[2], float right[2])
{
    int32_t ids[STUDIO_CATEGORY_ROWS];
    int count = studio_category_rows(category, ids);
    if (row < 0 || row >= count || studio_is_button_row(ids[row]) || studio_row_is_binding(ids[row]))
        return 0;
    StudioPanelRect r;
    studio_options_rect(&r, ui, category);
    float s = studio_ui_scale(ui);
    if (row < studio_scroll_offset || row >= studio_scroll_offset + studio_visible_rows(&r, s))
        return 0;
    int32_t dark, light;
    studio_room_look(&dark, &light);
    char value[160], shown[176];
    studio_row_value_text(ids[row], dark, light, value, sizeof value);
    // Must be the same text studio_draw_row builds, spaces included, or the measured width and the
    // arrow positions drift from what is on screen.
    snprintf(shown, sizeof shown, "<  %s  >", value);
    float size, width;
    studio_value_layout(ui, &r, shown, &size, &width);
    float open = studio_text_width(ui, "<") * 0.8f * size * s, close = studio_text_width(ui, ">") * 0.8f * size * s;
    if (width <= 0 || open <= 0 || close <= 0)
        return 0;
    /* the middle of the box the page lights behind an arrow */
    float line = r.first_row + (float)(row - studio_scroll_offset) * r.row_height;
    left[0] = r.value_edge - width + open / 2.0f;
    right[0] = r.value_edge - close / 2.0f;
    // The lit box starts 0.68 of a row above the baseline and is 0.86 tall, so its middle is 0.68
    // - 0.43 = 0.25 above.
    left[1] = right[1] = line - 0.25f * r.row_height;
    return 1;
}

// Draws one row with its baseline at line. The value is measured first and the label is fitted
// into what is left. A value_side of -1 or 1 lights the left or right arrow of the cursor's row;
// other values light none.
static void studio_draw_row(const StudioUi *ui, const StudioPanelRect *r, int category, int index, int32_t id,
                            float line, int on, int dark, int light, float f, int value_side)
{
    float s = studio_ui_scale(ui), e = r->value_edge, x = r->x + 14.0f * s;
    AppSettings *settings = app_settings();
    char value[160], shown[176];
    studio_row_value_text(id, dark, light, value, sizeof value);
    if (studio_row_is_binding(id))
        snprintf(shown, sizeof shown, "%s...", value);
    else
        snprintf(shown, sizeof shown, "<  %s  >", value);
    float budget = (e - x - 10.0f * s) * 0.48f;
    int button = studio_is_button_row(id);
    float value_size, value_width;
    studio_value_layout(ui, r, shown, &value_size, &value_width);
    // A button is wider than its text, so its padding is counted here and the label stops short of
    // the button's box.
    if (button) {
        float size = studio_text_fit(ui, value, 0.78f, budget - 24.0f * s);
        value_width = studio_text_width(ui, value) * 0.8f * size * s + 24.0f * s;
    }

    const char *label = studio_row_label(id);
    int experimental = id == OPTIONS_ROW_FIELD_SIZE && settings &&
                       options_field_size_experimental(settings->live.field_size);
    if (experimental)
        label = "Field Size - Experimental above 20 cars";
    // With x at 14, the edge at 270 and a value 100 wide at scale 1, the label gets 270 - 100 - 10
    // - 14 = 146 units and is shrunk if it needs more.
    float label_room = e - value_width - 10.0f * s - x;
    float label_size = studio_text_fit(ui, label, 0.8f, label_room);
    float bar_x = r->x + 4.0f * s, bar_y = line - 0.72f * r->row_height, bar_w = e - bar_x,
          bar_h = 0.95f * r->row_height;
    if (experimental)
        studio_outline(bar_x, bar_y, bar_w, bar_h, fmaxf(1, s), 235, 54, 54, 255 * f);
    uint8_t ink[4];
    if (experimental)
        studio_ink(ink, 235, 54, 54, 255 * f);
    else if (on)
        studio_ink(ink, 255, 255, 255, 240 * f);
    else
        studio_ink(ink, 220, 220, 220, 220 * f);
    studio_draw_text_left(ui, label, x, line, 0, 0, ink, label_size);

    if (button) {
        studio_draw_button(ui, r, value, line, on, budget, f);
    } else {
        // The box goes down before the value text so that it stays behind it. The "<" is the first
        // character of the text and the ">" the last, hence the two positions.
        if (on && (value_side == -1 || value_side == 1) && !studio_row_is_binding(id)) {
            const char *arrow = value_side < 0 ? "<" : ">";
            float aw = studio_text_width(ui, arrow) * 0.8f * value_size * s;
            float ax = value_side < 0 ? e - value_width : e - aw;
            studio_fill(ax - 5.0f * s, line - 0.68f * r->row_height, aw + 10.0f * s, 0.86f * r->row_height, 255, 255,
                        255, 46 * f);
        }
        uint8_t value_ink[4];
        if (on)
            studio_ink(value_ink, 255, 255, 255, 240 * f);
        else
            studio_ink(value_ink, 220, 220, 220, 220 * f);
        studio_draw_text_left(ui, shown, e - value_width, line, 0, 0, value_ink, value_size);
        // The lit arrow is drawn a second time in gold, exactly over the one in the value text, so
        // size and position must match that text.
        if (on && (value_side == -1 || value_side == 1) && !studio_row_is_binding(id)) {
            const char *arrow = value_side < 0 ? "<" : ">";
            float aw = studio_text_width(ui, arrow) * 0.8f * value_size * s;
            uint8_t gold[4];
            studio_ink(gold, 255, 204, 64, 255 * f);
            studio_draw_text_left(ui, arrow, value_side < 0 ? e - value_width : e - aw, line, 0, 0, gold, value_size);
        }
    }
    // A sample of the lamp's colour, 9 units square and standing on the baseline. The components
    // are scaled from 0..1 to bytes.
    if (id == STUDIO_ROW_LIGHT) {
        float rgb[3];
        studio_light_rgb(light, rgb);
        studio_fill(r->x + 170.0f * s, line - 9.0f * s, 9.0f * s, 9.0f * s, (uint8_t)lroundf(rgb[0] * 255),
                    (uint8_t)lroundf(rgb[1] * 255), (uint8_t)lroundf(rgb[2] * 255), 255 * f);
    }
    if (getenv("KIVOSTUDIO_LAYOUT_TRACE") && category >= 0 && category < STUDIO_CATEGORIES &&
        index < STUDIO_CATEGORY_ROWS && !studio_traced[category][index]) {
        // The range checks before this keep category and index inside studio_traced. In the
        // printed line, raw is the label's width at full size, so a label value below it shows
        // that the text was shrunk.
        studio_traced[category][index] = 1;
        float drawn = studio_text_width(ui, label) * 0.8f * label_size * s;
        float raw = studio_text_width(ui, label) * 0.8f * 0.8f * s;
        printf("STUDIO_ROW %d %d label=%.3f value=%.3f left=%.3f right=%.3f raw=%.3f\n", category, index, drawn,
               value_width, x, e, raw);
        fflush(stdout);
    }
}

// Draws from back to front: panel, tabs, scroll track, then the visible rows. It also moves the
// scroll offset to follow the cursor, so it must run before the pointer is tested against a new
// cursor position. With a fade of 0 it draws nothing and leaves the offset as it was.
void studio_draw_options_page(const StudioUi *ui, int category, int cursor, int dark, int light, float fade,
                              int value_side)
{
    if (fade <= 0)
        return;
    float f = fminf(fade, 1.0f);
    StudioPanelRect r;
    studio_options_rect(&r, ui, category);
    float s = studio_ui_scale(ui), e = r.value_edge;
    studio_fill(r.x, r.y, r.width, r.height, 12, 13, 16, 205 * f);
    studio_fill(r.x, r.y, r.width, fmaxf(1, 0.7f * s), 255, 255, 255, 90 * f);
    studio_draw_tabs(ui, &r, category, f);
    studio_fill(r.x + 8.0f * s, r.tab_line + 12.0f * s, r.width - 16.0f * s, fmaxf(1, 0.5f * s), 255, 255, 255,
                30 * f);

    int32_t ids[STUDIO_CATEGORY_ROWS];
    int count = studio_category_rows(category, ids);
    int visible = studio_visible_rows(&r, s);
    studio_scroll_offset = studio_follow(studio_scroll_offset, cursor, count, visible);
    int offset = studio_scroll_offset;
    if (count > visible) {
        // Category 7 has its track at the panel's left edge; the others have it just right of the
        // value column.
        float track_x = category == 7 ? r.x + 2.0f * s : e + 7.0f * s;
        float top = r.first_row - 0.72f * r.row_height;
        studio_fill(track_x, top, 2.0f * s, (float)visible * r.row_height, 255, 255, 255, 24 * f);
        // The thumb is the visible share of the list. With 20 rows, 8 visible and offset 6, it
        // starts 2.4 rows down and is 3.2 long; at the last offset, 12, it ends exactly at the
        // track's end.
        studio_fill(track_x, top + (float)offset * (float)visible / (float)count * r.row_height, 2.0f * s,
                    (float)visible * (float)visible / (float)count * r.row_height, 255, 255, 255, 120 * f);
    } else {
        float top = r.tab_line + 18.0f * s;
        studio_fill(e + 8.0f * s, top, fmaxf(1, 0.5f * s), r.y + r.height - 8.0f * s - top, 255, 255, 255, 30 * f);
    }
    for (int i = offset; i < count && i < offset + visible; i++) {
        float line = r.first_row + (float)(i - offset) * r.row_height;
        // The cursor's bar comes before the row so that the text is drawn over it.
        if (i == cursor)
            studio_fill(r.x + 4.0f * s, line - 0.72f * r.row_height, e - (r.x + 4.0f * s), 0.95f * r.row_height, 255,
                        255, 255, 30 * f);
        studio_draw_row(ui, &r, category, i, ids[i], line, i == cursor, dark, light, f, value_side);
    }
}

// Draws the page and the comparison panel for one row under an opacity cap made from the fade,
// then sets the cap back to -1 so that later drawing is not held to it. The row is passed as the
// cursor, which may scroll the page.
void studio_options_draw_row_probe(const StudioUi *ui, int category, int row, int dark, int light, float fade,
                                   int value_side)
{
    float f = fminf(1.0f, fmaxf(0.0f, fade));
    studio_set_panel_cap((int32_t)(f * 255.0f));
    /* the audit's negative control draws the page brighter than its cap */
    float drawn = getenv("KIVOSTUDIO_PANEL_INK_NEGATIVE") ? 1.0f : fade;
    studio_draw_options_page(ui, category, row, dark, light, drawn, value_side);
    int32_t ids[STUDIO_CATEGORY_ROWS];
    int count = studio_category_rows(category, ids);
    if (row >= 0 && row < count)
        comparison_draw_panel(ui, category, ids[row], dark, light, drawn);
    studio_set_panel_cap(-1);
}

void studio_panel_ink_audit(const StudioUi *ui)
{
    int32_t dark, light;
    studio_room_look(&dark, &light);
    // The probes scroll the page to each row in turn, so the user's offset is kept here and put
    // back at the end.
    int kept = studio_scroll_offset, total = 0;
    studio_set_ink_audit(1);
    for (int category = 0; category < STUDIO_CATEGORIES; category++) {
        int32_t ids[STUDIO_CATEGORY_ROWS];
        int count = studio_category_rows(category, ids);
        for (int row = 0; row < count; row++) {
            // A fade of 0.25 gives a cap of 63. The 0.001 below gives a cap of 0 but is still
            // above zero, so the page goes through all its drawing instead of returning early.
            studio_options_draw_row_probe(ui, category, row, dark, light, 0.25f, 0);
            studio_options_draw_row_probe(ui, category, row, dark, light, 0.001f, 0);
            fprintf(stderr, "STUDIO_PANEL_INK %d %d %d\n", category, row, ids[row]);
            total++;
        }
    }
    fprintf(stderr, "STUDIO_PANEL_INK_TOTAL %d\n", total);
    fflush(stderr);
    studio_set_ink_audit(0);
    studio_scroll_offset = kept;
}
