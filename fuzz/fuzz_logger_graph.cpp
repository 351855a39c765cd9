/* fuzz_logger_graph.cpp: the data-logger graphs over traces as a replay's
 * re-run could leave them (any count, spacing, start and top speed, NaN
 * or huge, counts beyond the samples), then pointer moves and panels of
 * any size, each followed by a draw and the read-outs. Bytes 0-39 are the
 * two traces' headers, 40-41 the flags, then moves of 20 bytes while they
 * last; the rest (up to the logger's 16,384 samples) are the samples. */
#include "present/screens/screens.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

const size_t MAX_SAMPLES = 16384;

float read_float(const uint8_t *p)
{
    float f;
    memcpy(&f, p, 4);
    return f;
}

uint32_t read_u32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

/* Ops that read everything they are given. */
volatile float g_sink;

void line(void *, float x0, float y0, float x1, float y1, float w, const uint8_t c[4])
{
    g_sink = x0 + y0 + x1 + y1 + w + c[0] + c[3];
}
void quad(void *, const float p[8], const uint8_t c[4]) { g_sink = p[0] + p[7] + c[1]; }
void text(void *, const char *font, float x, float y, float scale, float width, const uint8_t c[4], const char *s)
{
    g_sink = x + y + scale + width + c[2] + (float)strlen(font) + (float)strlen(s);
}
float height(void *, const char *font, float scale) { return (float)strlen(font) * scale; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 42)
        return 0;
    /* each trace's samples sit in a buffer as large as the logger ever
     * fills: A takes the first half of the rest, B the second */
    static std::vector<uint8_t> samples[2] = {std::vector<uint8_t>(MAX_SAMPLES * 8),
                                              std::vector<uint8_t>(MAX_SAMPLES * 8)};
    size_t moves = (size - 42) / 20 < 8 ? (size - 42) / 20 : 8;
    const uint8_t *tail = data + 42 + moves * 20;
    size_t rest = size - 42 - moves * 20, half = rest / 2;
    for (int i = 0; i < 2; i++) {
        size_t n = i ? rest - half : half;
        memset(samples[i].data(), 0, samples[i].size());
        memcpy(samples[i].data(), tail + (i ? half : 0), n < samples[i].size() ? n : samples[i].size());
    }

    LoggerTrace traces[2];
    memset(traces, 0, sizeof traces);
    for (int i = 0; i < 2; i++) {
        const uint8_t *h = data + i * 20;
        traces[i].sample_count = read_u32(h); /* may claim more than the buffer holds */
        traces[i].spacing = read_float(h + 4);
        traces[i].start_distance = read_float(h + 8);
        traces[i].max_speed = read_float(h + 12);
        traces[i].lap_length = read_float(h + 16);
        traces[i].samples = samples[i].data();
    }
    LoggerView view;
    logger_view_init(&view, data[40] & 1);
    logger_view_setup(&view, (data[40] & 2) ? nullptr : &traces[0], (data[40] & 4) ? &traces[1] : nullptr,
                      data[40] & 8, (int32_t)read_u32(data), (int32_t)read_u32(data + 20));
    view.show_trace_a = data[41] & 1;
    view.show_trace_b = (data[41] >> 1) & 1;
    view.show_speed = (data[40] >> 4) & 1;
    view.show_throttle = (data[40] >> 5) & 1;
    view.show_brake = (data[40] >> 6) & 1;
    LoggerDrawOps ops = {nullptr, line, quad, text, (data[40] & 128) ? height : nullptr};
    for (size_t m = 0; m < moves; m++) {
        const uint8_t *p = data + 42 + m * 20;
        logger_view_drag(&view, read_float(p), read_float(p + 4), read_float(p + 8), read_float(p + 12));
        /* panels up to the 640 x 480 screen and a little past it */
        float w = (float)(p[16] | (p[17] & 3) << 8), hgt = (float)(p[18] | (p[19] & 1) << 8);
        logger_draw(&view, (float)(p[17] >> 2), (float)(p[19] >> 1), w, hgt, (float)p[16] / 255.0f, &ops);
        float s, e, c;
        logger_view_span(&view, &s, &e, &c);
        g_sink = s + e + c + logger_speed_at_cursor(&view, 0) + logger_speed_at_cursor(&view, 1);
    }
    return 0;
}
