/*
 * screens_logger_graph.cpp: the data-logger graphs. The view fits two
 * recorded laps into the panel, keeps the cursor in the middle of what is
 * shown and answers the speeds under it; the drawing walks the visible
 * samples of each trace (thinned to at most 1,000 segments) in content
 * coordinates: heights upward from the bottom of the scrolled content,
 * distances in metres from the smaller start distance of the two traces.
 */
#include "present/screens/screens_local.h"

#include <math.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

namespace {

// Draws two laps of recorded samples as speed curves and pedal bands, with a cursor that stays at
// the panel's centre. A LoggerView holds all state between frames: it is initialised once for the
// units, set up for each pair of laps, then dragged and drawn. Each draw stores the panel size and
// visible span in the view, and dragging and span queries read those back. Drawing goes through
// optional callbacks gathered in a Frame, which also carries the vertical layout worked out for
// that frame.
const float TRACE_A_RGB[3] = {0.809f, 0.29f, 0.295f};
const float TRACE_B_RGB[3] = {0.305f, 0.443f, 0.803f};
const float ACCEL_RGB[3] = {0.25f, 1.0f, 0.15f};
const float BRAKE_RGB[3] = {1.0f, 0.25f, 0.15f};

const float GRID_METRIC = 25.0f;
const float GRID_IMPERIAL = 25.146f; /* 1/64 mile */
const float MILE_METRES = 1609.344f;
const float KMH_TO_MPH = 0.6213712f;
const float BAND_HEIGHT = 50.0f;
// With 2500 sample intervals in view the step is 2500 / 1001 + 1 = 3, giving 833 segments; exactly
// 1000 intervals still use step 1.
const int32_t MAX_SEGMENTS = 1000;
/* the race's logger keeps at most this many samples a trace */
const uint32_t MAX_SAMPLES = 16384;

/* Clamped to lo..hi, NaN giving lo. */
float clampf(float v, float lo, float hi) { return v > hi ? hi : v >= lo ? v : lo; }

// NaN fails all three comparisons and ends as 0. Fractions are dropped, so 73.95 becomes 73.
uint8_t channel(double v) { return (uint8_t)screens_trunc(v < 0 ? 0 : v > 255 ? 255 : v >= 0 ? v : 0); }

/* A fixed RGBA8 colour under the panel's alpha. */
void fixed_colour(uint8_t r, uint8_t g, uint8_t b, float alpha, uint8_t out[4])
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = channel((double)alpha * 255.0);
}

// The speed is the upper 13 bits of a little-endian word, in fortieths of a metre per second. A
// word of 16000 gives 2000, then 50 m/s, then 180 km/h. The low three bits do not belong to the
// speed and are shifted out.
float sample_kmh(const uint8_t *sample)
{
    uint16_t word = (uint16_t)(sample[0] | sample[1] << 8);
    return (float)(word >> 3) / 40.0f * 3.6f;
}

/* What one frame draws with: the panel, the ops and the shown parts. */
struct Frame {
    LoggerView *v;
    const LoggerDrawOps *ops;
    float x, y, alpha;
    int show_a, show_b;
    // Content heights: where speed zero lies, and the line from which A's pedals rise and B's
    // hang.
    float speed_origin, boundary;
};

// Zoom is pixels per metre, and `view_start` is the distance at the panel's left edge.
float screen_x(const Frame &f, float d) { return f.x + (d - f.v->view_start) * f.v->zoom; }
// `panel_bottom` is scroll plus panel height, so a height equal to the scroll lands on the panel's
// lower edge. With scroll 50 and height 400, content height 50 maps to y + 400.
float screen_y(const Frame &f, float h) { return f.y + f.v->panel_bottom - h; }
float top(const Frame &f) { return f.y; }
float bottom(const Frame &f) { return f.y + f.v->panel_height; }

// The fallback is a height in pixels for hosts that give no measuring callback.
float text_height(const Frame &f, const char *font, float scale, float fallback)
{
    return f.ops->font_size ? f.ops->font_size(f.ops->user, font, scale) : fallback;
}

// Like quad and text below, this does nothing when the host left the callback null, so callers
// need no checks of their own.
void line(const Frame &f, float x0, float y0, float x1, float y1, float width, const uint8_t colour[4])
{
    if (f.ops->line)
        f.ops->line(f.ops->user, x0, y0, x1, y1, width, colour);
}

void quad(const Frame &f, const float points[8], const uint8_t colour[4])
{
    if (f.ops->quad)
        f.ops->quad(f.ops->user, points, colour);
}

void text(const Frame &f, const char *font, float x, float y, float scale, float width, const uint8_t colour[4],
          const char *s)
{
    if (f.ops->text)
        f.ops->text(f.ops->user, font, x, y, scale, width, colour, s);
}

/* A horizontal line across the panel at a content height. */
void level_line(const Frame &f, float h, const uint8_t colour[4])
{
    float y = screen_y(f, h);
    line(f, f.x, y, f.x + f.v->panel_width, y, 1, colour);
}

// `steps` is the count of units over `height`, with a level line every 25. The speed grid passes
// 875 steps, so i is a speed there; a pedal band passes 100, so i is a percentage.
void grid(const Frame &f, float base, float height, int32_t steps, float unit)
{
    const LoggerView *v = f.v;
    uint8_t minor[4];
    fixed_colour(63, 63, 63, f.alpha, minor);
    // Truncation goes toward zero, so one extra step on each side covers partly visible cells and
    // negative starts: -30 / 25 gives -1, then -2, a line at -50.
    int64_t u0 = (int64_t)screens_trunc(v->view_start / v->grid_step) - 1;
    int64_t u1 = (int64_t)screens_trunc(v->view_end / v->grid_step) + 1;
    for (int64_t u = u0; u <= u1; u++) {
        // Every fourth line is left to distance_axis, which draws it brighter and over the full
        // panel height.
        if (u % 4 == 0)
            continue;
        float sx = screen_x(f, (float)u * v->grid_step);
        line(f, sx, screen_y(f, base), sx, screen_y(f, base + height), 1, minor);
    }
    for (int32_t i = 0; i <= steps; i += 25) {
        uint8_t g = i == 0 ? 255 : i % 100 == 0 ? 127 : 63;
        uint8_t colour[4];
        fixed_colour(g, g, g, f.alpha, colour);
        level_line(f, base + (float)i / (float)steps * height * unit, colour);
    }
}

void distance_axis(const Frame &f)
{
    const LoggerView *v = f.v;
    uint8_t major[4], white[4];
    fixed_colour(127, 127, 127, f.alpha, major);
    fixed_colour(255, 255, 255, f.alpha, white);
    // Four grid cells: 100 m in metric, or 100.584 m, a sixteenth of a mile, in imperial. Hence
    // only every sixteenth line gets a mile label below.
    float step = 4 * v->grid_step;
    float label_h = f.speed_origin - (text_height(f, "hc_20", 0.5f, 10) - 1);
    int64_t k0 = (int64_t)screens_trunc(v->view_start / step) - 1;
    int64_t k1 = (int64_t)screens_trunc(v->view_end / step) + 1;
    for (int64_t k = k0; k <= k1; k++) {
        // Whole metres serve as both position and label. In imperial, k = 16 gives 1609, and the
        // integer division by 1600 gives "1ml".
        int32_t d = screens_trunc((double)k * step);
        float sx = screen_x(f, (float)d);
        line(f, sx, bottom(f), sx, top(f), 1, major);
        char label[32];
        if (v->kmh)
            snprintf(label, sizeof label, "%dm", d);
        else if (k % 16 == 0)
            snprintf(label, sizeof label, "%dml", d / 1600);
        else
            continue;
        text(f, "hc_20", sx, screen_y(f, label_h), 0.5f, 0, white, label);
    }
}

void pedal_axis(const Frame &f)
{
    uint8_t white[4];
    fixed_colour(255, 255, 255, f.alpha, white);
    float b = f.boundary;
    level_line(f, b, white);
    // With both bands shown the label sits close to the boundary; with one it shifts toward that
    // band, up for A and down for B.
    float zero_h = f.show_a && f.show_b ? b - 3 : f.show_a ? b + 5 : b - 7;
    text(f, "hc_20", f.x + 16, screen_y(f, zero_h), 0.4f, 0, white, "0%");
    if (f.show_a)
        text(f, "hc_20", f.x + 16, screen_y(f, b + 41), 0.4f, 0, white, "100%");
    if (f.show_b)
        text(f, "hc_20", f.x + 16, screen_y(f, b - 45), 0.4f, 0, white, "100%");
}

/* The visible samples of the view: i0, i1 and the thinning step; 0 when
 * none lies in view. */
int visible(const LoggerView *v, uint32_t *i0, uint32_t *i1, uint32_t *step)
{
    if (v->count_a == 0)
        return 0;
    // One sample beyond each edge is included so that segments run out to the panel's border
    // instead of stopping short. The 64-bit type keeps the added 1 from overflowing a saturated
    // result.
    int64_t first = (int64_t)screens_trunc(v->view_start / v->spacing) - 1;
    int64_t last = (int64_t)screens_trunc(v->view_end / v->spacing) + 1;
    first = first < 0 ? 0 : first;
    last = last > (int64_t)v->count_a - 1 ? (int64_t)v->count_a - 1 : last;
    // Rejects a span that lies wholly before or after the recorded samples, where clamping alone
    // could leave a single stray index.
    if (last < first || (float)first * v->spacing > v->view_end || v->view_start > (float)last * v->spacing)
        return 0;
    *i0 = (uint32_t)first;
    *i1 = (uint32_t)last;
    /* the smallest k with (i1 - i0) / k <= 1000 */
    *step = (*i1 - *i0) / (MAX_SEGMENTS + 1) + 1;
    return 1;
}

void speed_curve(const Frame &f, const uint8_t *samples, const float rgb[3])
{
    uint32_t i0, i1, step;
    if (!visible(f.v, &i0, &i1, &step))
        return;
    uint8_t colour[4];
    logger_colour(rgb, 1, f.alpha, colour);
    // `vertical_scale` is km/h per unit of content height, so a larger value flattens the curve.
    float k = 1 / f.v->vertical_scale;
    float px = 0, py = 0;
    for (uint32_t i = i0; i <= i1; i += step) {
        float sx = screen_x(f, (float)i * f.v->spacing);
        float sy = screen_y(f, sample_kmh(samples + (size_t)i * 8) * k + f.speed_origin);
        // The first sample only sets the starting point; each later one draws back to its
        // predecessor, so a single visible sample draws nothing.
        if (i != i0)
            line(f, px, py, sx, sy, 2, colour);
        px = sx;
        py = sy;
    }
}

/* Byte 2 (accelerator) or 3 (brake) from the boundary: upward for A,
 * downward for B. */
void pedal_band(const Frame &f, const uint8_t *samples, int byte, float direction, const float rgb[3])
{
    uint32_t i0, i1, step;
    if (!visible(f.v, &i0, &i1, &step))
        return;
    uint8_t colour[4];
    logger_colour(rgb, 0.5f, f.alpha, colour);
    float base_y = screen_y(f, f.boundary);
    float px = 0, py = 0;
    for (uint32_t i = i0; i <= i1; i += step) {
        float sx = screen_x(f, (float)i * f.v->spacing);
        // A full pedal, 255, reaches 50 units from the boundary. For B the direction is -1, so 128
        // ends about 25 units below it.
        float value = (float)samples[(size_t)i * 8 + byte] / 255.0f * (BAND_HEIGHT * direction) + f.boundary;
        float sy = screen_y(f, value);
        if (i != i0) {
            // Both upper corners use the previous sample's height, so the band is a row of flat
            // steps, each value held until the next drawn sample.
            const float points[8] = {px, py, sx, py, px, base_y, sx, base_y};
            quad(f, points, colour);
        }
        px = sx;
        py = sy;
    }
}

void bands(const Frame &f, const uint8_t *samples, float direction)
{
    if (f.v->show_throttle)
        pedal_band(f, samples, 2, direction, ACCEL_RGB);
    if (f.v->show_brake)
        pedal_band(f, samples, 3, direction, BRAKE_RGB);
}

void speed_labels(const Frame &f)
{
    const LoggerView *v = f.v;
    uint8_t white[4];
    fixed_colour(255, 255, 255, f.alpha, white);
    float raise = text_height(f, "hc_20", 0.7f, 14);
    for (int32_t i = 0; i <= 800; i += 100) {
        char label[32];
        snprintf(label, sizeof label, v->kmh ? "%dkm/h" : "%dmph", i);
        // Curves are plotted in km/h whatever the units, so an mph label is converted to its km/h
        // height: 100 mph at scale 2 sits about 80.5 above the origin. The grid applies the same
        // factor, which keeps labels and lines together.
        float h = (float)i / v->vertical_scale * v->unit_factor + f.speed_origin;
        text(f, "hc_20", f.x + v->panel_width - 16 - 128, screen_y(f, h) - raise, 0.7f, 128, white, label);
    }
}

/* "%s%d.%d%s" of a speed in tenths. */
void speed_text(char *out, size_t size, float kmh, int metric)
{
    // Truncated, not rounded: 123.46 km/h becomes 1234 and prints "123.4km/h".
    int32_t t = screens_trunc((double)(metric ? kmh : kmh * KMH_TO_MPH) * 10);
    // Widened before negating so that the lowest int32 has a positive counterpart. The sign is
    // printed separately because -5 / 10 is 0 and would lose it.
    int64_t m = t < 0 ? -(int64_t)t : t;
    snprintf(out, size, "%s%lld.%lld%s", t < 0 ? "-" : "", (long long)(m / 10), (long long)(m % 10),
             metric ? "km/h" : "mph");
}

/* One trace's leader from the curve under the cursor to its read-out. */
void read_out(const Frame &f, float speed, float lead, float direction, const float rgb[3], int right_aligned)
{
    const LoggerView *v = f.v;
    uint8_t colour[4];
    logger_colour(rgb, 1, f.alpha, colour);
    float c = v->cursor;
    float yy = speed / v->vertical_scale + f.speed_origin;
    // `frame_scroll` is the content height at the panel's lower edge, so a leader that would drop
    // out of sight is turned upward instead.
    if (yy - 30 < v->frame_scroll)
        direction = 1;
    float knee_y = screen_y(f, yy + 30 * direction);
    // `lead` is metres per pixel, negative for leftward, so the offsets of 15 and 45 stay that
    // many pixels at any zoom.
    line(f, screen_x(f, c), screen_y(f, yy), screen_x(f, c + 15 * lead), knee_y, 1, colour);
    line(f, screen_x(f, c + 15 * lead), knee_y, screen_x(f, c + 45 * lead), knee_y, 1, colour);
    char s[48];
    speed_text(s, sizeof s, speed, v->kmh);
    // The view is centred on the cursor, so 45 pixels from the middle is where the leader ends.
    // The left read-out uses a box 128 wide whose right edge meets that point.
    float middle = f.x + v->panel_width / 2;
    if (right_aligned)
        text(f, "hc_20", middle - 45 - 128, knee_y - text_height(f, "hc_20", 0.8f, 16), 0.8f, 128, colour, s);
    else
        text(f, "hc_20", middle + 45, knee_y, 0.8f, 0, colour, s);
}

void cursor_and_read_outs(const Frame &f)
{
    const LoggerView *v = f.v;
    float c = v->cursor;
    // The cursor's foot rests on the speed origin, or on the panel's lower edge once that origin
    // is scrolled out of view.
    float cy = v->frame_scroll > f.speed_origin ? v->frame_scroll : f.speed_origin;
    uint8_t finish[4], grey[4], red[4];
    fixed_colour(229, 127, 25, f.alpha, finish);
    fixed_colour(229, 229, 229, f.alpha, grey);
    fixed_colour(255, 0, 0, f.alpha, red);

    float fx = screen_x(f, v->range);
    line(f, fx, top(f), fx, bottom(f), 1, finish);

    /* tenths of a metre, or of a mile */
    int32_t tenths = screens_trunc(v->kmh ? (double)c * 10 : (double)c / MILE_METRES * 10);
    char s[48];
    // In imperial a cursor at 4100 m is 2.54 miles, so `tenths` is 25 and the text is "2.5ml".
    snprintf(s, sizeof s, v->kmh ? "%d.%dm" : "%d.%dml", tenths / 10, abs(tenths % 10));
    float middle = f.x + v->panel_width / 2;
    text(f, "hc_20", middle + 15, screen_y(f, cy + 6), 0.7f, 0, grey, s);

    // With both traces shown, A's read-out goes left and B's right, and the faster one's leader
    // points up so the two stay apart; equal speeds send B up. A trace shown alone reads out on
    // the right, pointing down unless read_out flips it.
    float sa = logger_speed_at_cursor(v, 0), sb = logger_speed_at_cursor(v, 1);
    float da = -1, db = -1, h = 1 / v->zoom, ha = h;
    if (f.show_a && f.show_b) {
        if (sa > sb)
            da = 1;
        else
            db = 1;
        ha = -h;
    }
    if (f.show_a)
        read_out(f, sa, ha, da, TRACE_A_RGB, ha < 0);
    if (f.show_b)
        read_out(f, sb, h, db, TRACE_B_RGB, 0);

    // `h` is one pixel in metres, so the bar is two pixels wide at any zoom.
    const float bar[8] = {screen_x(f, c - h), top(f), screen_x(f, c + h), top(f),
                          screen_x(f, c - h), bottom(f), screen_x(f, c + h), bottom(f)};
    quad(f, bar, red);
    float mark_y = screen_y(f, cy + 11), tip_x = screen_x(f, c), tip_y = screen_y(f, cy + 1);
    // The last two corners coincide, which turns the quad into a triangle 16 pixels wide pointing
    // down at the cursor's foot.
    const float mark[8] = {screen_x(f, c - 8 * h), mark_y, screen_x(f, c + 8 * h), mark_y, tip_x, tip_y, tip_x, tip_y};
    quad(f, mark, red);
}

// The spacing test fails for NaN too, and isfinite rejects infinity, so later divisions by the
// spacing get a finite positive number.
int trace_usable(const LoggerTrace *t)
{
    return t->sample_count > 0 && t->samples && t->spacing > 0 && isfinite(t->spacing) &&
           isfinite(t->start_distance) && isfinite(t->max_speed);
}

} // namespace

void logger_colour(const float rgb[3], float a, float b, uint8_t out[4])
{
    for (int i = 0; i < 3; i++)
        out[i] = channel((double)rgb[i] * 255.0);
    out[3] = channel((double)a * b * 255.0);
}

// The units, the grid step and the show flags are set here and left alone by logger_view_setup, so
// this must run first, and new laps keep the user's choices.
void logger_view_init(LoggerView *view, int metric)
{
    if (!view)
        return;
    memset(view, 0, sizeof *view);
    view->kmh = metric ? 1 : 0;
    view->grid_step = metric ? GRID_METRIC : GRID_IMPERIAL;
    view->unit_factor = metric ? 1.0f : MILE_METRES / 1000.0f;
    // A placeholder until logger_draw learns the real size.
    view->panel_width = view->panel_height = 1;
    view->axis_max = 800;
    view->axis_max_int = 800;
    view->vertical_scale = 1;
    view->zoom = 1;
    view->show_trace_a = view->show_trace_b = 1;
    view->show_speed = view->show_throttle = view->show_brake = 1;
}

void logger_view_setup(LoggerView *view, const LoggerTrace *a, const LoggerTrace *b, int compare, int32_t lap_time_a,
                       int32_t lap_time_b)
{
    if (!view)
        return;
    // Cleared before any check, so rejected laps leave an empty graph instead of the previous one;
    // logger_draw and logger_speed_at_cursor both test it.
    view->ready = 0;
    if (!a)
        return;
    if (!b)
        b = a;
    /* a trace without samples or spacing has no lap to show */
    if (!trace_usable(a) || !trace_usable(b))
        return;
    // The shorter trace sets the count, so one index is valid in both buffers; A's spacing is used
    // for both.
    uint32_t count = a->sample_count < b->sample_count ? a->sample_count : b->sample_count;
    if (count > MAX_SAMPLES)
        count = MAX_SAMPLES;
    float range = (float)(count - 1) * a->spacing;
    float origin = a->start_distance < b->start_distance ? a->start_distance : b->start_distance;
    if (!isfinite(range) || !isfinite(origin + range))
        return;
    // Only the pointers are kept. The caller's sample buffers must outlive the view's use of them.
    view->samples_a = a->samples;
    view->samples_b = b->samples;
    view->count_a = view->count_b = count;
    view->spacing = a->spacing;
    view->trace_a = 1;
    // A lone lap stands in for B above, and this comparison then keeps B from being drawn as a
    // copy of A.
    view->compare = compare && b != a;
    view->lap_time_a = lap_time_a;
    view->lap_time_b = lap_time_b;
    view->origin = origin;
    view->range = range;
    view->end = origin + range;
    double top_speed = a->max_speed > b->max_speed ? a->max_speed : b->max_speed;
    // The recorded top speed is in m/s, so 80 gives 288 + 100 = 388 km/h of axis.
    double axis = top_speed * 3.6 + 100;
    view->axis_max_int = screens_trunc(axis < 800 ? axis : 800);
    view->axis_max = (float)view->axis_max_int;
    // A faster lap gets a coarser scale: 80 * 9 / 250 is 2.88, cut to 2, so 288 km/h stands 144
    // units high. The floor of 1 keeps the later divisions valid.
    int32_t scale = screens_trunc(top_speed * 9 / 250);
    view->vertical_scale = (float)(scale > 1 ? scale : 1);
    // A one-sample lap has range 0; the quotient is then infinite and clamps to 10. `refit`
    // repeats the fit at the next draw, when the real panel width is known.
    view->zoom = clampf(view->panel_width / range, 0.4f, 10);
    view->refit = 1;
    view->cursor = range / 2;
    view->ready = 1;
}

void logger_draw(LoggerView *v, float x, float y, float w, float h, float alpha, const LoggerDrawOps *ops)
{
    /* a view set up without its initialisation has no grid to step by */
    if (!v || !ops || !v->ready || !(v->grid_step > 0) || !isfinite(x) || !isfinite(y) || !isfinite(w) ||
        !isfinite(h))
        return;
    v->panel_width = (float)screens_trunc(w + 0.5f);
    v->panel_height = (float)screens_trunc(h + 0.5f);
    // The scroll is copied so that the whole frame, read-outs included, uses the value
    // `panel_bottom` was built from.
    v->frame_scroll = v->scroll;
    v->panel_bottom = v->panel_bottom_copy = v->scroll + v->panel_height;
    if (v->refit) {
        v->refit = 0;
        v->zoom = clampf(v->panel_width / v->range, 0.4f, 10);
    }
    // Centres the view on the cursor, and needs the zoom already refitted. Cursor 1000, width 800
    // and zoom 2 show 800 to 1200.
    v->view_start = v->cursor - (v->panel_width / 2) / v->zoom;
    v->view_end = v->view_start + v->panel_width / v->zoom;

    Frame f = {v, ops, x, y, alpha, v->trace_a && v->show_trace_a, v->compare && v->show_trace_b, 0, 0};
    int pedals = (f.show_a || f.show_b) && (v->show_throttle || v->show_brake);
    // Heights stack upward from the bottom. With both pedal bands, B fills 4 to 54 and A 54 to
    // 104, so speed starts at 114; with one band it starts at 64, with none at 10.
    // logger_view_drag adds up the same heights for its scroll limit, so a change here must be
    // made there too.
    float base = 0;
    if (pedals) {
        base = 4;
        if (f.show_b) {
            uint8_t colour[4];
            logger_colour(TRACE_B_RGB, 0.4f, alpha, colour);
            text(f, "hb_24", x + 64, screen_y(f, 16.5f), 2, 0, colour, "B");
            grid(f, 4, BAND_HEIGHT, 100, 1);
            base = 54;
        }
        // Set between the two bands because it is the top of B's and the foot of A's.
        f.boundary = base;
        if (f.show_a) {
            uint8_t colour[4];
            logger_colour(TRACE_A_RGB, 0.4f, alpha, colour);
            text(f, "hb_24", x + 64, screen_y(f, base + 12.5f), 2, 0, colour, "A");
            grid(f, base, BAND_HEIGHT, 100, 1);
            base += BAND_HEIGHT;
        }
    }
    f.speed_origin = base + 10;
    // Grids and axes go first, then bands, labels and curves, and the cursor last. B's curve comes
    // before A's, so A is the later one where they cross.
    grid(f, f.speed_origin, 875 / v->vertical_scale, 875, v->unit_factor);
    distance_axis(f);
    if (pedals) {
        pedal_axis(f);
        if (f.show_a)
            bands(f, v->samples_a, 1);
        if (f.show_b)
            bands(f, v->samples_b, -1);
    }
    speed_labels(f);
    if (v->show_speed) {
        if (f.show_b)
            speed_curve(f, v->samples_b, TRACE_B_RGB);
        if (f.show_a)
            speed_curve(f, v->samples_a, TRACE_A_RGB);
    }
    cursor_and_read_outs(f);
}

// powf gives NaN for a negative base with this exponent, so the sign is taken off and put back: 4
// gives 8 and -4 gives -8.
static float signed_power(float d) { return d < 0 ? -powf(-d, 1.5f) : powf(d, 1.5f); }

void logger_view_drag(LoggerView *v, float dx, float dy, float zx, float zy)
{
    if (!v)
        return;
    /* a level that is not a number moves nothing */
    dx = isfinite(dx) ? signed_power(dx) : 0;
    dy = isfinite(dy) ? signed_power(dy) : 0;
    zx = isfinite(zx) ? zx : 0;
    zy = isfinite(zy) ? zy : 0;
    // The step grows with the zoom, and the added 1.2 keeps its factor positive down to 0.4, where
    // the logarithm is about -0.4. At zoom 1 a full level of 1 adds 0.0375.
    v->zoom = clampf(v->zoom + (log10f(v->zoom) + 1.2f) * zx * 0.03125f, 0.4f, 10);
    v->vertical_scale = clampf(v->vertical_scale + (log10f(v->vertical_scale) + 1.2f) * zy * 0.03125f, 0.5f, 4);

    // Pixels become metres through the zoom, so the same push covers less distance when zoomed in.
    float p = v->cursor + 2 * dx / v->zoom;
    if (p < 0) {
        // Wrapping to the other end takes two pushes. The first stops at the end and sets state 1,
        // letting go turns that into 2, and only then does another push past the end jump across.
        // One long push therefore stays at the end.
        if (v->start_state == 2) {
            v->start_state = 0;
            p = v->range;
        } else {
            v->start_state = 1;
            p = 0;
        }
    } else if (p > v->range) {
        if (v->end_state == 2) {
            v->end_state = 0;
            p = 0;
        } else {
            v->end_state = 1;
            p = v->range;
        }
    } else if (dx == 0) {
        v->start_state = v->start_state == 1 ? 2 : v->start_state;
        v->end_state = v->end_state == 1 ? 2 : v->end_state;
    } else {
        // Any move that stays inside the lap cancels a pending wrap.
        v->start_state = v->end_state = 0;
    }
    v->cursor = p;

    int show_a = v->trace_a && v->show_trace_a, show_b = v->compare && v->show_trace_b;
    int pedals = (show_a || show_b) && (v->show_throttle || v->show_brake);
    // The content's height less the panel's: the axis, 75 of headroom, the gap of 10 and the pedal
    // bands. An axis of 388 at scale 2 with both bands in a 300-high panel gives 383 - 300 = 83.
    // `panel_height` comes from the last draw.
    float limit = v->axis_max / v->vertical_scale + 75 + 10 + (pedals ? (float)(show_a + show_b) * 50 + 4 : 0) -
                  v->panel_height;
    limit = limit > 0 ? limit : 0;
    float scroll = v->scroll - 2 * dy;
    scroll = scroll > 0 ? scroll : 0;
    v->scroll = scroll < limit ? scroll : limit;
}

float logger_speed_at_cursor(const LoggerView *v, int32_t trace)
{
    if (!v || !v->ready || (trace != 0 && trace != 1))
        return 0;
    uint32_t count = trace ? v->count_b : v->count_a;
    const uint8_t *samples = trace ? v->samples_b : v->samples_a;
    if (count == 0 || !samples || !(v->spacing > 0))
        return 0;
    // Clamping first keeps the index within the samples even if the cursor is outside the lap.
    float c = clampf(v->cursor, 0, (float)(count - 1) * v->spacing);
    // Picks the sample at or before the cursor without interpolating: 12.7 m at spacing 5 reads
    // sample 2. The result is in km/h whatever units are shown.
    int32_t i = screens_trunc(c / v->spacing);
    if (i < 0)
        i = 0;
    if ((uint32_t)i > count - 1)
        i = (int32_t)(count - 1);
    return sample_kmh(samples + (size_t)i * 8);
}

// Near the ends of a lap the centred view reaches past it, so the span is cut to the lap before
// the origin is added. With origin 300, a view of -50 to 400 and a longer lap, start is 300 and
// end 700. The values are those of the last draw.
void logger_view_span(const LoggerView *v, float *start, float *end, float *cursor)
{
    if (!v)
        return;
    if (start)
        *start = (v->view_start > 0 ? v->view_start : 0) + v->origin;
    if (end)
        *end = (v->view_end < v->range ? v->view_end : v->range) + v->origin;
    if (cursor)
        *cursor = v->cursor + v->origin;
}
