/*
 * render_overlay.cpp: the performance overlay, a diagnostic panel in the
 * top-left corner: frame rate and times of the last second, GPU and CPU
 * load, video and system memory (sampled at most every 250 ms), the 3D
 * pass's draws and triangles, scene and output size, the race's speed
 * and assist line, and the panel's own cost. It is shown when
 * KIVO_PERF_OVERLAY begins with "1" and allocates nothing while it runs.
 */
#include "render/render_local.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The ring size bounds the window of the FPS line: above 1024 frames a second the ring covers less
// than a full second. The value width caps the drawn text in characters, and the cost average is
// renewed once per eight draws.
enum { OVERLAY_RING = 1024, OVERLAY_VALUE_CHARS = 32, OVERLAY_COST_DRAWS = 8 };

// One nanosecond short of 250 ms because the test is a strict greater-than: a gap of 250000000 ns
// takes a sample, one of 249999999 ns does not.
static const uint64_t sample_interval_ns = 249999999ull;
static const uint64_t log_interval_ns = 2000000000ull;

// One measured gap between two draws: the stamp is the start of the later draw, ms the time since
// the draw before it.
typedef struct OverlayFrame {
    uint64_t stamp;
    double ms;
} OverlayFrame;

// The overlay's state, held in a single static instance. Unknown readings are marked by -1 or by a
// zero total, and build_lines turns those marks into "n/a", so a new field needs such a mark and
// its initial value in overlay_state.
typedef struct OverlayState {
    int switch_read, on;
    // Time in the overlay is read through this pointer, which lets a test substitute its own
    // clock.
    uint64_t (*clock)(void);
    OverlayFrame ring[OVERLAY_RING];
    // write is the slot the next frame goes into, fill the number of valid entries. The newest
    // entry therefore sits just before write, and fill stops growing at the ring size.
    uint32_t write, fill;
    uint64_t previous;
    int has_previous;
    /* samples */
    int sampled;
    uint64_t last_sample;
    double cpu;                  /* %, -1 unknown */
    uint64_t ram_total, ram_used; /* bytes, 0 unknown */
    double gpu_ms;               /* per frame, -1 unknown */
    uint64_t cpu_idle, cpu_total;
    int cpu_known;
    uint64_t vk_time, vk_frames;
    int vk_known;
    uint64_t frames; /* panels drawn: the frames the Vulkan time covers */
    /* race */
    float speed;
    int assist_on, assist_speed;
    /* own cost */
    double cost_sum;
    uint32_t cost_count;
    double cost_average;
    uint64_t last_log;
    OverlayLine lines[OVERLAY_MAX_LINES];
    int line_count;
} OverlayState;

static OverlayState overlay;
// Zeroed static storage would show 0 as a real CPU load or speed, so this flag makes the first
// caller put the negative marks in.
static int overlay_ready;

/* The state with its "not available" values set, on first use. */
static OverlayState *overlay_state(void)
{
    OverlayState *o = &overlay;
    if (!overlay_ready) {
        overlay_ready = 1;
        o->clock = plat_now_ns;
        o->cpu = o->gpu_ms = o->cost_average = -1.0;
        o->speed = -1.0f;
    }
    return o;
}

// Stores the race values until the next call; drawing does not clear them. A negative speed turns
// both race lines to "n/a". The assist speed comes in hundredths, so 150 is shown as 1.50.
void render_set_overlay_race(float speed_kmh, int assist_on, int assist_speed_centi)
{
    OverlayState *o = overlay_state();
    o->speed = speed_kmh;
    o->assist_on = assist_on;
    o->assist_speed = assist_speed_centi;
}

// Appends one formatted line. Text too long for its buffer is cut, and lines beyond the maximum
// are dropped silently. build_lines empties the list first, so a line added between draws never
// reaches the panel.
void overlay_add_line(const char *label, const char *format, ...)
{
    OverlayState *o = overlay_state();
    if (o->line_count >= OVERLAY_MAX_LINES)
        return;
    OverlayLine *l = &o->lines[o->line_count++];
    snprintf(l->label, sizeof l->label, "%s", label ? label : "");
    va_list args;
    va_start(args, format);
    vsnprintf(l->value, sizeof l->value, format, args);
    va_end(args);
}

/* ---- samples ---- */

static void sample_cpu_and_memory(void)
{
    OverlayState *o = &overlay;
    uint64_t idle, kernel, user;
    if (plat_system_times(&idle, &kernel, &user)) {
        // Idle time is subtracted from kernel plus user below, so the kernel figure has to include
        // it. If the total advances by 1000 and idle by 750, the load is 25%.
        uint64_t total = kernel + user;
        // The counters are cumulative, so the first reading only sets a baseline and the CPU line
        // stays "n/a" until the second. An unchanged total keeps the old percentage and avoids a
        // division by zero.
        if (o->cpu_known && total > o->cpu_total) {
            double span = (double)(total - o->cpu_total);
            double busy = span - (double)(idle - o->cpu_idle);
            double percent = busy * 100.0 / span;
            o->cpu = percent < 0.0 ? 0.0 : (percent > 100.0 ? 100.0 : percent);
        }
        o->cpu_idle = idle;
        o->cpu_total = total;
        o->cpu_known = 1;
    }
    uint64_t ram, available;
    if (plat_memory_status(&ram, &available)) {
        o->ram_total = ram;
        o->ram_used = ram - available;
    }
}

/* The back end's GPU time divided by the panels drawn in between: the
 * back end counts no frames of its own. */
static void sample_gpu_time(void)
{
    OverlayState *o = &overlay;
    // Dropping the baseline here keeps a later return to Vulkan from averaging over the time it
    // was inactive.
    if (!video_vulkan_active()) {
        o->gpu_ms = -1.0;
        o->vk_known = 0;
        return;
    }
    uint64_t time = video_vulkan_gpu_time_ns();
    // 40000000 ns over 10 panels gives 4.0 ms. The frame comparison keeps the divisor above zero.
    if (o->vk_known && o->frames > o->vk_frames)
        o->gpu_ms = (double)(time - o->vk_time) / (double)(o->frames - o->vk_frames) / 1e6;
    o->vk_time = time;
    o->vk_frames = o->frames;
    o->vk_known = 1;
}

static void take_sample(uint64_t now)
{
    sample_cpu_and_memory();
    render_sample_gpu_counters();
    sample_gpu_time();
    overlay.sampled = 1;
    overlay.last_sample = now;
}

/* ---- lines ---- */

static void frame_line(uint64_t now, double current)
{
    const OverlayState *o = &overlay;
    uint32_t n = 0;
    double sum = 0.0, worst = 0.0;
    for (uint32_t k = 0; k < o->fill; k++) {
        // Walks from newest to oldest. Adding the ring size before subtracting keeps the unsigned
        // index from wrapping: with write 0 and k 0 the slot is 1023.
        const OverlayFrame *f = &o->ring[(o->write + OVERLAY_RING - 1 - k) % OVERLAY_RING];
        /* a stamp after now (a clock that went back) ends the second too */
        if (f->stamp > now || now - f->stamp > 1000000000ull)
            break;
        n++;
        sum += f->ms;
        worst = f->ms > worst ? f->ms : worst;
    }
    // The rate comes from the summed times, not from averaging single rates: frames of 10, 10 and
    // 40 ms give 50 FPS, a mean of 20.0 ms and a worst of 40.0 ms.
    if (n > 0 && sum > 0.0)
        overlay_add_line("FPS", "%d  %.1f/%.1f ms", (int)(n * 1000.0 / sum + 0.5), sum / n, worst);
    else if (current >= 0.0)
        overlay_add_line("FPS", "-  %.1f/n/a ms", current);
    else
        overlay_add_line("FPS", "n/a");
}

// Rebuilds the whole list from the stored samples. The frame line has to stay first, because
// draw_panel gives index 0 its own colour.
static void build_lines(uint64_t now, double current)
{
    OverlayState *o = &overlay;
    o->line_count = 0;
    frame_line(now, current);
    OverlayGpuReadings g;
    render_gpu_counter_readings(&g);
    if (g.load >= 0.0 && o->gpu_ms >= 0.0)
        overlay_add_line("GPU", "%.0f%%  %.1f ms", g.load, o->gpu_ms);
    else if (g.load >= 0.0)
        overlay_add_line("GPU", "%.0f%%", g.load);
    else
        overlay_add_line("GPU", "n/a");
    if (o->cpu >= 0.0)
        overlay_add_line("CPU", "%.0f%%", o->cpu);
    else
        overlay_add_line("CPU", "n/a");
    if (g.used_gb >= 0.0 && g.limit_gb > 0.0)
        overlay_add_line("VRAM", "%.1f/%.1f GB", g.used_gb, g.limit_gb);
    else if (g.used_gb >= 0.0)
        overlay_add_line("VRAM", "%.1f GB", g.used_gb);
    else
        overlay_add_line("VRAM", "n/a");
    if (o->ram_total)
        overlay_add_line("RAM", "%.1f/%.1f GB", (double)o->ram_used / 1073741824.0, (double)o->ram_total / 1073741824.0);
    else
        overlay_add_line("RAM", "n/a");
    PassStats stats;
    render_get_pass_stats(&stats);
    overlay_add_line("draws", "%u  tris %.1fk", stats.draw_calls, (double)stats.triangles / 1000.0);
    int scene_w = 0, scene_h = 0, out_w = 0, out_h = 0;
    video_get_scene_size(&scene_w, &scene_h);
    video_drawable_size(&out_w, &out_h);
    if (scene_w >= 1 && scene_h >= 1 && out_w >= 1 && out_h >= 1)
        overlay_add_line("scene", "%dx%d  out %dx%d", scene_w, scene_h, out_w, out_h);
    else
        overlay_add_line("scene", "n/a");
    if (o->speed >= 0.0f)
        overlay_add_line("km/h", "%.0f", (double)o->speed);
    else
        overlay_add_line("km/h", "n/a");
    if (o->speed >= 0.0f && o->assist_on)
        overlay_add_line("assist", "on  speed %.2f", o->assist_speed / 100.0);
    else if (o->speed >= 0.0f)
        overlay_add_line("assist", "off");
    else
        overlay_add_line("assist", "n/a");
    if (o->cost_average >= 0.0)
        overlay_add_line("ovl", "%.2f ms", o->cost_average);
    else
        overlay_add_line("ovl", "n/a");
}

/* ---- the panel ---- */

static void draw_panel(void)
{
    const OverlayState *o = &overlay;
    int out_w = 0, out_h = 0;
    video_drawable_size(&out_w, &out_h);
    // The scale follows the output height within 1 to 2: 1080 pixels give 1.5, 720 or fewer give
    // 1, 1440 or more give 2.
    float h = (float)out_h / 720.0f;
    h = h < 1.0f ? 1.0f : (h > 2.0f ? 2.0f : h);
    float pad = 4.0f * h, margin = 8.0f * h, line = 9.5f * h;
    int width = 0;
    for (int i = 0; i < o->line_count; i++) {
        int n = (int)strlen(o->lines[i].value);
        width = n > width ? n : width;
    }
    width = width < OVERLAY_VALUE_CHARS ? width : OVERLAY_VALUE_CHARS;
    // Eight label columns of 6 units make the 48-unit offset at which values are drawn, so these
    // numbers must change together. At scale 1 with 20 value characters the right edge is 28 * 6 +
    // 8 + 8 = 184.
    float right = (float)(width + 8) * 6.0f * h + 2.0f * pad + margin;
    float bottom = (float)o->line_count * line + 2.0f * pad + margin;
    // The panel is laid out on a 480-high virtual screen, so the caller's height is kept and put
    // back at the end.
    float previous_height = video_get_virtual_height();
    video_set_virtual_screen(640.0f, 480.0f);
    static const uint8_t back[4] = {10, 12, 16, 168}, label[4] = {150, 156, 166, 255};
    static const uint8_t first[4] = {255, 190, 80, 255}, value[4] = {238, 240, 245, 255};
    static const uint8_t rule[4] = {255, 255, 255, 46};
    const float corners[8] = {margin, margin, right, margin, margin, bottom, right, bottom};
    video_fill_quad_points(corners, back);
    float x = margin + pad;
    for (int i = 0; i < o->line_count; i++) {
        const OverlayLine *l = &o->lines[i];
        float y = margin + pad + (float)i * line;
        overlay_draw_text(l->label, x, y, h, label);
        char cut[OVERLAY_VALUE_CHARS + 1];
        // width is at most OVERLAY_VALUE_CHARS, which leaves room in the buffer for the
        // terminator.
        size_t n = strlen(l->value) < (size_t)width ? strlen(l->value) : (size_t)width;
        memcpy(cut, l->value, n);
        cut[n] = 0;
        overlay_draw_text(cut, x + 48.0f * h, y, h, i == 0 ? first : value);
        // The separators are found by label text, so renaming either label in the line builders
        // removes its rule.
        if (strcmp(l->label, "FPS") == 0 || strcmp(l->label, "scene") == 0)
            video_draw_quad(NULL, x, y + line - 1.0f, (float)(width + 8) * 6.0f * h, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, rule);
    }
    video_set_virtual_screen(640.0f, previous_height);
}

void render_draw_overlay(void)
{
    OverlayState *o = overlay_state();
    // The environment is read on the first draw only; later changes to the variable have no
    // effect.
    if (!o->switch_read) {
        o->switch_read = 1;
        const char *text = getenv("KIVO_PERF_OVERLAY");
        o->on = text && text[0] == '1';
    }
    if (!o->on)
        return;
    uint64_t start = o->clock();
    double current = -1.0;
    if (o->has_previous) {
        // Converting before subtracting makes a clock that went back give a negative gap instead
        // of a huge unsigned one. Such gaps, and those of 10 seconds or more, stay out of the
        // ring.
        double dt = ((double)start - (double)o->previous) / 1e6;
        if (dt > 0.0 && dt < 10000.0) {
            o->ring[o->write] = OverlayFrame{start, dt};
            o->write = (o->write + 1) % OVERLAY_RING;
            if (o->fill < OVERLAY_RING)
                o->fill++;
            current = dt;
        }
    }
    o->previous = start;
    o->has_previous = 1;
    // Counted before sampling, so the panel being drawn is part of the divisor in sample_gpu_time.
    o->frames++;
    // A start earlier than the last sample forces a new one, and testing it first keeps the
    // unsigned subtraction from wrapping.
    if (!o->sampled || start < o->last_sample || start - o->last_sample > sample_interval_ns)
        take_sample(start);
    build_lines(start, current);
    draw_panel();

    uint64_t end = o->clock();
    o->cost_sum += end >= start ? (double)(end - start) / 1e6 : 0.0;
    // The average stays unknown until the eighth draw and then changes every eighth: a sum of 1.6
    // ms gives 0.20 ms. Sampling falls inside the measured span, so its cost is included.
    if (++o->cost_count == OVERLAY_COST_DRAWS) {
        o->cost_average = o->cost_sum / (double)OVERLAY_COST_DRAWS;
        o->cost_sum = 0.0;
        o->cost_count = 0;
    }
    if (o->cost_average >= 0.0 && end > o->last_log && end - o->last_log > log_interval_ns) {
        fprintf(stderr, "overlay: draw %.3f ms\n", o->cost_average);
        o->last_log = end;
    }
}

/* ---- what the tests steer ---- */

void render_overlay_set_testing(int on, uint64_t (*clock)(void))
{
    // Marking the switch as read keeps the environment variable from overriding the given state. A
    // null clock selects the platform clock again.
    OverlayState *o = overlay_state();
    o->switch_read = 1;
    o->on = on;
    o->clock = clock ? clock : plat_now_ns;
}

// Returns the live array, not a copy: the next draw overwrites it. count must not be null.
const OverlayLine *render_overlay_lines(int *count)
{
    *count = overlay.line_count;
    return overlay.lines;
}
