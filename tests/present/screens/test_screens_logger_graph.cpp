/*
 * The data-logger graphs: fitting the view to two recorded laps, bad
 * traces, the pan/zoom/scroll rules, the speeds and span under the
 * cursor, the drawing through a recording draw table (visible samples,
 * thinning, read-outs, label heights, colours), one panel drawn on Mesa,
 * and the menus' table.
 */
#include "present/screens/screens.h"
#include "tests/present/screens/screens_picture.h"

#include "platform/video.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

/* A trace over its own sample bytes: speed (m/s), accelerator and brake
 * bytes of each sample from `fill`. */
struct Trace {
    // Backing store for t.samples. A view keeps that pointer after setup, so a Trace must outlive
    // its views, and a copied Trace would still point into the first one's bytes.
    std::vector<uint8_t> bytes;
    LoggerTrace t = {};
    Trace(uint32_t count, float spacing, float start, float max_speed,
          std::function<void(uint32_t, float *, uint8_t *, uint8_t *)> fill = nullptr, uint32_t stored = 0)
    {
        // Eight bytes per sample. A non-zero `stored` sizes the array apart from `count`, so a
        // trace can claim more samples than it holds.
        bytes.assign((size_t)(stored ? stored : count) * 8, 0);
        for (size_t i = 0; i < bytes.size() / 8; i++) {
            float speed = 30;
            uint8_t accel = 255, brake = 0;
            if (fill)
                fill((uint32_t)i, &speed, &accel, &brake);
            /* speed in 1/40 m/s in bits 3-15, a gear in bits 0-2 */
            uint16_t word = (uint16_t)((uint16_t)lroundf(speed * 40) << 3 | 5);
            // Low byte first: 30 m/s is 1200 units, the word is 1200 * 8 + 5 = 0x2585, and the
            // bytes are 0x85, 0x25.
            uint8_t *s = &bytes[i * 8];
            s[0] = (uint8_t)word;
            s[1] = (uint8_t)(word >> 8);
            s[2] = accel;
            s[3] = brake;
            // Filler; no expected value in these tests depends on it.
            s[4] = s[5] = s[6] = s[7] = 0xEE;
        }
        t.sample_count = count;
        // One spacing longer than the distance from the first to the last sample: 1000 samples at
        // 2 m give 2000 here, while the view's range is 1998.
        t.lap_length = (float)count * spacing;
        t.start_distance = start;
        t.max_speed = max_speed;
        t.samples = bytes.data();
        t.spacing = spacing;
    }
};

struct Line {
    float x0, y0, x1, y1, width;
    uint8_t c[4];
};
struct Quad {
    // Four x, y corners in strip order: two along one edge, then the two opposite them, not a walk
    // round the outline.
    float p[8];
    uint8_t c[4];
};
struct Text {
    std::string font;
    float x, y, scale, width;
    uint8_t c[4];
    std::string s;
};

/* A draw table that keeps what was drawn; `height` answers the text
 * heights when set. */
struct Recorder {
    std::vector<Line> lines;
    std::vector<Quad> quads;
    std::vector<Text> texts;
    float height = 0;
    // The table points back at this recorder, which must stay at its address while the table is in
    // use. Assigning a fresh Recorder to the same variable keeps the table valid and clears the
    // lists and the height.
    LoggerDrawOps ops(bool with_height)
    {
        LoggerDrawOps o = {};
        o.user = this;
        // The callbacks are plain function pointers and cannot capture, so they find the recorder
        // through `u`.
        o.line = [](void *u, float x0, float y0, float x1, float y1, float w, const uint8_t c[4]) {
            static_cast<Recorder *>(u)->lines.push_back({x0, y0, x1, y1, w, {c[0], c[1], c[2], c[3]}});
        };
        o.quad = [](void *u, const float p[8], const uint8_t c[4]) {
            Quad q;
            memcpy(q.p, p, sizeof q.p);
            memcpy(q.c, c, 4);
            static_cast<Recorder *>(u)->quads.push_back(q);
        };
        o.text = [](void *u, const char *font, float x, float y, float scale, float width, const uint8_t c[4],
                    const char *s) {
            static_cast<Recorder *>(u)->texts.push_back({font, x, y, scale, width, {c[0], c[1], c[2], c[3]}, s});
        };
        // Left null otherwise, which makes the graph fall back on its own text heights.
        if (with_height)
            o.font_size = [](void *u, const char *, float scale) { return static_cast<Recorder *>(u)->height * scale; };
        return o;
    }
    size_t lines_of(const uint8_t c[4], float width) const
    {
        size_t n = 0;
        // Exact comparison of the width works because the recorder keeps the very value it was
        // passed.
        for (const Line &l : lines)
            n += memcmp(l.c, c, 4) == 0 && l.width == width;
        return n;
    }
    size_t quads_of(const uint8_t c[4]) const
    {
        size_t n = 0;
        for (const Quad &q : quads)
            n += memcmp(q.c, c, 4) == 0;
        return n;
    }
    // First text with this content, or null. The pointer goes into `texts`, so drawing again or
    // resetting the recorder invalidates it.
    const Text *text(const std::string &s) const
    {
        for (const Text &t : texts)
            if (t.s == s)
                return &t;
        return nullptr;
    }
};

// Curve colours at full panel alpha. Channels are cut, not rounded: 0.29 * 255 = 73.95 gives 73.
const uint8_t COLOUR_A[4] = {206, 73, 75, 255};
const uint8_t COLOUR_B[4] = {77, 112, 204, 255};
// Alpha 127 is half of 255 with the fraction dropped.
const uint8_t ACCEL_HALF[4] = {63, 255, 38, 127};
const uint8_t BRAKE_HALF[4] = {255, 63, 38, 127};

LoggerView view_of(const LoggerTrace *a, const LoggerTrace *b, int compare, int metric = 1)
{
    LoggerView v;
    // Init has to come first: setup leaves the rest of the view as it was when it rejects a trace,
    // and those fields would otherwise be uninitialised.
    logger_view_init(&v, metric);
    logger_view_setup(&v, a, b, compare, 83456, 84000);
    return v;
}

/* The fields alike (the padding after them aside). */
bool same(const LoggerView &a, const LoggerView &b)
{
    // This covers everything up to and including show_brake; a field placed after it would escape
    // the comparison.
    return memcmp(&a, &b, offsetof(LoggerView, show_brake) + sizeof a.show_brake) == 0;
}

} // namespace

TEST(LoggerGraph, TheViewStartsClearedInItsUnits)
{
    EXPECT_EQ(sizeof(LoggerView), 160u);
    for (int metric : {1, 0}) {
        LoggerView v;
        // Garbage first, so a field that init forgets cannot pass by being zero already.
        memset(&v, 0x5A, sizeof v);
        logger_view_init(&v, metric);
        EXPECT_EQ(v.kmh, metric);
        // 64 imperial steps of 25.146 m make 1609.344 m, exactly one mile, which lets grid lines
        // fall on whole miles.
        EXPECT_FLOAT_EQ(v.grid_step, metric ? 25.0f : 25.146f);
        EXPECT_FLOAT_EQ(v.unit_factor, metric ? 1.0f : 1.609344f);
        EXPECT_EQ(v.panel_width, 1);
        EXPECT_EQ(v.panel_height, 1);
        EXPECT_EQ(v.axis_max, 800);
        EXPECT_EQ(v.axis_max_int, 800);
        EXPECT_EQ(v.vertical_scale, 1);
        EXPECT_EQ(v.zoom, 1);
        // One sum for the five switches: all on gives 5.
        EXPECT_EQ(v.show_trace_a + v.show_trace_b + v.show_speed + v.show_throttle + v.show_brake, 5);
        EXPECT_EQ(v.ready, 0);
        EXPECT_EQ(v.samples_a, nullptr);
        EXPECT_EQ(v.cursor, 0);
        EXPECT_EQ(v.scroll, 0);
    }
}

TEST(LoggerGraph, SetupFitsTheViewToTheTraces)
{
    const struct {
        const char *what;
        float max_a, max_b;
        bool with_b;
        int compare;
        float axis, scale;
        uint32_t count;
        float origin, range;
        int shown_b;
    } cases[] = {
        {"1000 and 800 samples: both over 800, 80 m/s", 80, 60, true, 1, 388, 2, 800, 5, 1598, 1},
        {"250 m/s: the axis at most 800", 100, 250, true, 1, 800, 9, 800, 5, 1598, 1},
        {"10 m/s: the scale at least 1", 10, 10, true, 0, 136, 1, 800, 5, 1598, 0},
        {"without B: A twice, not compared", 80, 0, false, 1, 388, 2, 1000, 10, 1998, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The traces differ in count, spacing and start, so each expected value shows its source:
        // the smaller count, A's spacing and the earlier start. With B present this holds even
        // when it is not compared.
        Trace a(1000, 2, 10, c.max_a), b(800, 3, 5, c.max_b);
        LoggerView v = view_of(&a.t, c.with_b ? &b.t : nullptr, c.compare);
        ASSERT_EQ(v.ready, 1);
        EXPECT_EQ(v.count_a, c.count);
        EXPECT_EQ(v.count_b, c.count);
        EXPECT_EQ(v.samples_a, a.t.samples);
        // Without a B the view reads A's samples in both places.
        EXPECT_EQ(v.samples_b, c.with_b ? b.t.samples : a.t.samples);
        EXPECT_EQ(v.spacing, 2);
        EXPECT_EQ(v.trace_a, 1);
        EXPECT_EQ(v.compare, c.shown_b);
        EXPECT_EQ(v.lap_time_a, 83456);
        EXPECT_EQ(v.lap_time_b, 84000);
        // The faster trace sets the axis in km/h with 100 to spare: 80 m/s is 288, giving 388. 250
        // m/s would give 1000 and is held at 800.
        EXPECT_EQ(v.axis_max, c.axis);
        EXPECT_EQ(v.axis_max_int, (int32_t)c.axis);
        // The scale follows the whole hundreds of km/h: 288 gives 2, 900 gives 9, and 36 would
        // give 0 but is raised to 1.
        EXPECT_EQ(v.vertical_scale, c.scale);
        EXPECT_FLOAT_EQ(v.origin, c.origin);
        // Samples less one, times the spacing: 799 * 2 = 1598.
        EXPECT_FLOAT_EQ(v.range, c.range);
        EXPECT_FLOAT_EQ(v.end, c.origin + c.range);
        EXPECT_FLOAT_EQ(v.cursor, c.range / 2);
        EXPECT_FLOAT_EQ(v.zoom, 0.4f); /* one pixel over the whole lap */
        // Asks the next draw to fit the zoom again, since the real panel width is unknown until
        // then.
        EXPECT_EQ(v.refit, 1);
    }
}

TEST(LoggerGraph, BadTracesLeaveTheViewInvalid)
{
    Trace good(100, 2, 0, 50);
    const struct {
        const char *what;
        std::function<void(LoggerTrace *a, LoggerTrace *b)> spoil;
        bool no_a;
    } cases[] = {
        {"no trace A", nullptr, true},
        {"A without samples", [](LoggerTrace *a, LoggerTrace *) { a->sample_count = 0; }, false},
        {"B without samples", [](LoggerTrace *, LoggerTrace *b) { b->sample_count = 0; }, false},
        {"spacing 0", [](LoggerTrace *a, LoggerTrace *) { a->spacing = 0; }, false},
        {"negative spacing", [](LoggerTrace *a, LoggerTrace *) { a->spacing = -2; }, false},
        {"spacing NaN", [](LoggerTrace *a, LoggerTrace *) { a->spacing = NAN; }, false},
        {"B's spacing infinite", [](LoggerTrace *, LoggerTrace *b) { b->spacing = INFINITY; }, false},
        {"start NaN", [](LoggerTrace *, LoggerTrace *b) { b->start_distance = NAN; }, false},
        {"maximum speed NaN", [](LoggerTrace *a, LoggerTrace *) { a->max_speed = NAN; }, false},
        {"no sample array", [](LoggerTrace *a, LoggerTrace *) { a->samples = nullptr; }, false},
        {"a range past the float range", [](LoggerTrace *a, LoggerTrace *) { a->spacing = 3e38f; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from a valid view, so the test sees a bad setup take validity away
        // rather than merely fail to grant it.
        LoggerView v = view_of(&good.t, nullptr, 0);
        ASSERT_EQ(v.ready, 1);
        LoggerView before = v;
        // Fresh copies keep one row's damage out of the next; both still point at the good sample
        // bytes.
        LoggerTrace a = good.t, b = good.t;
        if (c.spoil)
            c.spoil(&a, &b);
        logger_view_setup(&v, c.no_a ? nullptr : &a, &b, 1, 1, 2);
        EXPECT_EQ(v.ready, 0);
        before.ready = 0;
        EXPECT_TRUE(same(v, before)) << "only the validity changes";
        EXPECT_EQ(logger_speed_at_cursor(&v, 0), 0);
        EXPECT_EQ(logger_speed_at_cursor(&v, 1), 0);
        Recorder r;
        LoggerDrawOps ops = r.ops(false);
        // An invalid view must not reach the draw table at all.
        logger_draw(&v, 0, 0, 640, 480, 1, &ops);
        EXPECT_TRUE(r.lines.empty() && r.quads.empty() && r.texts.empty());
    }
    /* a count beyond what the logger ever keeps reads no further than its
     * 16,384 samples, wherever the cursor goes */
    Trace lying(0xFFFFFFFFu, 0.5f, 0, 80, [](uint32_t i, float *s, uint8_t *, uint8_t *) { *s = i == 16383 ? 77 : 20; },
                16384);
    LoggerView v = view_of(&lying.t, nullptr, 0);
    ASSERT_EQ(v.ready, 1);
    EXPECT_EQ(v.count_a, 16384u);
    // At zoom 0.4 a full move is 5 m, so about 820 moves cover the 4095.75 m from the middle to
    // the end. The rest push against the end, where the cursor stays because the level is never
    // released to 0.
    for (int i = 0; i < 3000; i++)
        logger_view_drag(&v, 1, 0, 0, 0);
    EXPECT_FLOAT_EQ(v.cursor, v.range);
    // The speed of 77 is found only at sample 16383, so this shows the cursor reading the very
    // last stored sample.
    EXPECT_FLOAT_EQ(logger_speed_at_cursor(&v, 0), 77 * 3.6f);
    Recorder r;
    LoggerDrawOps ops = r.ops(true);
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    EXPECT_GT(r.lines_of(COLOUR_A, 2), 0u);
    /* a panel that is not a number draws nothing; a null view or table is
     * no fault */
    Recorder none;
    // Rebinds the table to an empty recorder, so the curves drawn above cannot hide a stray call.
    ops = none.ops(true);
    logger_draw(&v, NAN, 0, 640, 480, 1, &ops);
    logger_draw(&v, 0, 0, INFINITY, 480, 1, &ops);
    EXPECT_TRUE(none.lines.empty() && none.quads.empty() && none.texts.empty());
    logger_draw(&v, 0, 0, 640, 480, 1, nullptr);
    logger_draw(nullptr, 0, 0, 640, 480, 1, &ops);
    logger_view_drag(nullptr, 1, 1, 1, 1);
    logger_view_setup(nullptr, &lying.t, nullptr, 0, 0, 0);
    logger_view_span(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(logger_speed_at_cursor(nullptr, 0), 0);
}

TEST(LoggerGraph, DraggingStopsAtTheEndsAndWrapsAfterARelease)
{
    Trace a(5, 1, 0, 40);
    LoggerView v = view_of(&a.t, nullptr, 0); /* range 4, cursor 2, zoom 0.4: 5 m a full move */
    const struct {
        float dx;
        float cursor;
        // 0 is free, 1 stopped at that end, 2 released there and armed: the next push outwards
        // wraps to the other end.
        int32_t start_state, end_state;
    } steps[] = {
        {-1, 0, 1, 0},    /* past the start: stops */
        {-1, 0, 1, 0},    /* held there */
        {0, 0, 2, 0},     /* released: armed */
        {-1, 4, 0, 0},    /* past it again: the end of the lap */
        {1, 4, 0, 1},     /* past the end: stops */
        {0, 4, 0, 2},     /* released */
        {1, 0, 0, 0},     /* wraps to the start */
        {0.5f, 1.7677669f, 0, 0}, /* |0.5|^1.5 x 2 / 0.4 */
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        SCOPED_TRACE(i);
        // The rows run on one view and each relies on the state left by the one before, so their
        // order matters.
        logger_view_drag(&v, steps[i].dx, 0, 0, 0);
        EXPECT_NEAR(v.cursor, steps[i].cursor, 1e-4);
        EXPECT_EQ(v.start_state, steps[i].start_state);
        EXPECT_EQ(v.end_state, steps[i].end_state);
    }
    /* a move inside the lap frees both ends */
    logger_view_drag(&v, -1, 0, 0, 0);
    // A zero level counts as the release that turns a stop into an armed wrap.
    logger_view_drag(&v, 0, 0, 0, 0);
    ASSERT_EQ(v.start_state, 2);
    // Moving inwards disarms the start, so the next push past it stops again instead of wrapping.
    logger_view_drag(&v, 0.5f, 0, 0, 0);
    EXPECT_EQ(v.start_state, 0);
    /* levels that are not numbers move nothing */
    LoggerView before = v;
    // Non-finite levels act as zero, infinity included; otherwise a single one would fling the
    // cursor to an end.
    logger_view_drag(&v, NAN, -INFINITY, NAN, NAN);
    EXPECT_TRUE(same(v, before));
}

TEST(LoggerGraph, ZoomAndScaleStayInTheirRanges)
{
    Trace fast(100, 2, 0, 250), slow(100, 2, 0, 80);
    LoggerView v = view_of(&fast.t, nullptr, 0);
    ASSERT_EQ(v.vertical_scale, 9);
    // Even a drag with all levels zero applies the limits, which setup does not.
    logger_view_drag(&v, 0, 0, 0, 0);
    EXPECT_EQ(v.vertical_scale, 4) << "a drag clamps the setup's 9";
    v = view_of(&slow.t, nullptr, 0);
    // A zoom of 1 makes the step easy to check, because log10(1) is 0.
    v.zoom = 1;
    logger_view_drag(&v, 0, 0, 1, 1);
    // The step is (log10(zoom) + 1.2) / 32, here 0.0375. It grows with the zoom and is still
    // positive at the lower limit of 0.4, so the zoom cannot get stuck. The vertical scale follows
    // the same rule.
    EXPECT_FLOAT_EQ(v.zoom, 1.0375f);
    EXPECT_NEAR(v.vertical_scale, 2 + (log10(2.0) + 1.2) * 0.03125, 1e-5);
    for (float level : {1.0f, -1.0f, 1e30f, -1e30f}) {
        // A step is at most 2.2 / 32, about 0.07, so crossing from 0.4 to 10 takes well over a
        // hundred drags.
        for (int i = 0; i < 400; i++)
            logger_view_drag(&v, 0, 0, level, level);
        EXPECT_FLOAT_EQ(v.zoom, level > 0 ? 10 : 0.4f) << level;
        EXPECT_FLOAT_EQ(v.vertical_scale, level > 0 ? 4 : 0.5f) << level;
    }
}

TEST(LoggerGraph, ScrollingStopsAtTheContentHeight)
{
    Trace a(100, 2, 0, 80), b(100, 2, 0, 60);
    const struct {
        const char *what;
        int compare, throttle, brake;
        // The bands reserve 54 for one trace and 104 for two. The second row has only the throttle
        // on and still reserves the full height; with both switches off nothing is reserved.
        float limit;
    } cases[] = {
        /* 388 / 2 + 75 + 10, the bands, less the panel's 100 */
        {"A with its bands", 0, 1, 1, 194 + 85 + 54 - 100},
        {"A and B with their bands", 1, 1, 0, 194 + 85 + 104 - 100},
        {"no bands", 1, 0, 0, 194 + 85 - 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoggerView v = view_of(&a.t, &b.t, c.compare);
        v.show_throttle = c.throttle;
        v.show_brake = c.brake;
        Recorder r;
        LoggerDrawOps ops = r.ops(true);
        // Drawing tells the view its panel height. Without it the limit would be worked out from
        // the initial height of 1.
        logger_draw(&v, 0, 0, 300, 100, 1, &ops);
        logger_view_drag(&v, 0, -1, 0, 0);
        // A negative level scrolls up by |level|^1.5 * 2, so 300 more drags offer 600, past the
        // largest limit of 283.
        EXPECT_FLOAT_EQ(v.scroll, 2);
        for (int i = 0; i < 300; i++)
            logger_view_drag(&v, 0, -1, 0, 0);
        EXPECT_FLOAT_EQ(v.scroll, c.limit);
        // One large level crosses the whole way back and is held at 0.
        logger_view_drag(&v, 0, 50, 0, 0);
        EXPECT_FLOAT_EQ(v.scroll, 0);
    }
}

TEST(LoggerGraph, SpeedsAndSpanUnderTheCursor)
{
    Trace a(101, 2, 5, 80, [](uint32_t i, float *s, uint8_t *, uint8_t *) { *s = (float)i; });
    // B reaches 200 m/s, close to the top of the 13-bit speed field: 8191 / 40 is about 204.8.
    Trace b(101, 2, 9, 80, [](uint32_t i, float *s, uint8_t *, uint8_t *) { *s = 2.0f * (float)i; });
    LoggerView v = view_of(&a.t, &b.t, 1);
    /* cursor 100 m: sample 50 */
    EXPECT_FLOAT_EQ(logger_speed_at_cursor(&v, 0), 50 * 3.6f);
    // The sample is found from the distance into the view alone; the different starts, 5 and 9, do
    // not shift it.
    EXPECT_FLOAT_EQ(logger_speed_at_cursor(&v, 1), 100 * 3.6f);
    EXPECT_EQ(logger_speed_at_cursor(&v, 2), 0);
    EXPECT_EQ(logger_speed_at_cursor(&v, -1), 0);
    // Set by hand to go where a drag cannot; the lookup must hold to the last sample, and below to
    // the first.
    v.cursor = 1e9f;
    EXPECT_FLOAT_EQ(logger_speed_at_cursor(&v, 0), 100 * 3.6f);
    v.cursor = -5;
    EXPECT_FLOAT_EQ(logger_speed_at_cursor(&v, 0), 0);
    v.cursor = 100;

    Recorder r;
    LoggerDrawOps ops = r.ops(true);
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    // The first draw refits the zoom: 640 pixels over 200 m.
    EXPECT_FLOAT_EQ(v.zoom, 3.2f);
    float s = -1, e = -1, c = -1;
    logger_view_span(&v, &s, &e, &c);
    // Span distances include the origin of 5, whereas v.cursor counts from the start of the lap:
    // 100 there is 105 here.
    EXPECT_FLOAT_EQ(s, 5);
    EXPECT_FLOAT_EQ(e, 205);
    EXPECT_FLOAT_EQ(c, 105);
    /* zoomed out the view runs past both ends: the span stops at the lap */
    logger_view_drag(&v, 0, 0, -1, 0);
    // A drag alters the zoom, but the visible stretch is worked out while drawing, so the view is
    // drawn again before the span is read.
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    ASSERT_LT(v.view_start, 0);
    // Each output may be null on its own.
    logger_view_span(&v, &s, nullptr, nullptr);
    logger_view_span(&v, nullptr, &e, nullptr);
    EXPECT_FLOAT_EQ(s, 5);
    EXPECT_FLOAT_EQ(e, 205);
    /* zoomed in, the middle of the lap */
    for (int i = 0; i < 300; i++)
        logger_view_drag(&v, 0, 0, 1, 0);
    ASSERT_EQ(v.zoom, 10);
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    logger_view_span(&v, &s, &e, &c);
    // At zoom 10 the panel shows 64 m, 32 on either side of the cursor.
    EXPECT_FLOAT_EQ(s, 105 - 32);
    EXPECT_FLOAT_EQ(e, 105 + 32);
    EXPECT_FLOAT_EQ(c, 105);
}

TEST(LoggerGraph, CurvesAndBandsCoverTheVisibleSamples)
{
    /* 1000 and 800 samples, the whole lap in view: 799 segments each */
    Trace a(1000, 1, 0, 80), b(800, 1, 0, 80);
    // The shorter lap sets the range to 799 m, so 640 pixels hold exactly 799 segments of either
    // trace.
    LoggerView v = view_of(&a.t, &b.t, 1);
    Recorder r;
    LoggerDrawOps ops = r.ops(true);
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    EXPECT_EQ(r.lines_of(COLOUR_A, 2), 799u);
    EXPECT_EQ(r.lines_of(COLOUR_B, 2), 799u);
    float right = 0;
    for (const Line &l : r.lines)
        if (memcmp(l.c, COLOUR_A, 4) == 0 && l.width == 2)
            right = fmaxf(right, l.x1);
    EXPECT_NEAR(right, 640, 1e-3) << "the last segment ends at sample 799";
    // One quad per segment and trace.
    EXPECT_EQ(r.quads_of(ACCEL_HALF), 2 * 799u);
    EXPECT_EQ(r.quads_of(BRAKE_HALF), 2 * 799u);

    /* 16,384 samples 0.5 m apart, 1,600 m in view: 3,202 thinned by 4 */
    Trace dense(16384, 0.5f, 0, 80);
    v = view_of(&dense.t, nullptr, 0);
    // Clears the previous counts; `ops` still points at this same object.
    r = Recorder();
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    // Fitting 8191.5 m would need a zoom of 0.08, which is held at 0.4; hence the 1,600 m. Every
    // fourth of 3,202 samples gives 801 points and so 800 segments.
    EXPECT_EQ(r.lines_of(COLOUR_A, 2), 800u);
    EXPECT_EQ(r.quads_of(ACCEL_HALF), 800u);
    EXPECT_EQ(r.lines_of(COLOUR_B, 2), 0u);

    /* switches: no bands, no curves; B switched off */
    v = view_of(&a.t, &b.t, 1);
    v.show_throttle = v.show_brake = v.show_speed = 0;
    v.show_trace_b = 0;
    r = Recorder();
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    EXPECT_EQ(r.lines_of(COLOUR_A, 2) + r.lines_of(COLOUR_B, 2) + r.quads.size(), 2u) << "the cursor bar and mark";
    EXPECT_EQ(r.text("A"), nullptr);
    EXPECT_EQ(r.text("0%"), nullptr);

    /* a view well past the lap draws no samples */
    v = view_of(&a.t, nullptr, 0);
    // Far past the 999 m range; the visible stretch follows the cursor, so no sample falls inside
    // it.
    v.cursor = 1e5f;
    r = Recorder();
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    EXPECT_EQ(r.lines_of(COLOUR_A, 2), 0u);
}

TEST(LoggerGraph, ReadOutsAndLabelsSitWhereTheyBelong)
{
    /* A at 25 m/s, B at 40 m/s, 800 m: the cursor at 400 m, zoom 0.8;
     * both compared with their bands: the speed origin at 114 */
    Trace a(801, 1, 0, 50, [](uint32_t, float *s, uint8_t *, uint8_t *) { *s = 25; });
    Trace b(801, 1, 0, 50, [](uint32_t, float *s, uint8_t *, uint8_t *) { *s = 40; });
    const struct {
        const char *what;
        int metric;
        bool height_op;
        const char *a_text, *b_text, *distance, *label0, *axis0;
        // The built-in height is 20 per unit of scale: 14 at 0.7, 16 at 0.8, and 10 less 1 at 0.5.
        // The table's 10 gives 7, 8 and 5 less 1.
        float raise_07, raise_08, axis_drop;
    } cases[] = {
        {"metric, default heights", 1, false, "90.0km/h", "144.0km/h", "400.0m", "0km/h", "0m", 14, 16, 9},
        {"imperial, heights from the table", 0, true, "55.9mph", "89.4mph", "0.2ml", "0mph", "0ml", 7, 8, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoggerView v = view_of(&a.t, &b.t, 1, c.metric);
        ASSERT_EQ(v.vertical_scale, 1);
        Recorder r;
        r.height = 10; /* 5 at scale 0.5, 7 at 0.7, 8 at 0.8 */
        LoggerDrawOps ops = r.ops(c.height_op);
        logger_draw(&v, 0, 0, 640, 480, 1, &ops);
        // Height of the zero-speed line: 104 for two traces' bands plus 10. Content heights count
        // up from the panel's bottom, so the screen y is 480 less the height.
        const float so = 114;
        /* B is faster: its text above and to the right, A's below, to the left */
        const Text *ta = r.text(c.a_text), *tb = r.text(c.b_text);
        ASSERT_TRUE(ta && tb);
        // The box runs from 147 to 275, so its right edge meets the end of A's leader.
        EXPECT_FLOAT_EQ(ta->x, 320 - 45 - 128);
        EXPECT_FLOAT_EQ(ta->width, 128);
        // The curve height stays in km/h in both unit systems; only the text is converted.
        EXPECT_FLOAT_EQ(ta->y, 480 - (90 + so - 30) - c.raise_08);
        EXPECT_EQ(memcmp(ta->c, COLOUR_A, 4), 0);
        EXPECT_EQ(ta->font, "hc_20");
        EXPECT_FLOAT_EQ(ta->scale, 0.8f);
        EXPECT_FLOAT_EQ(tb->x, 320 + 45);
        EXPECT_FLOAT_EQ(tb->width, 0);
        EXPECT_FLOAT_EQ(tb->y, 480 - (144 + so + 30));
        EXPECT_EQ(memcmp(tb->c, COLOUR_B, 4), 0);
        const Text *d = r.text(c.distance);
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(d->x, 335);
        EXPECT_FLOAT_EQ(d->y, 480 - (so + 6));
        EXPECT_FLOAT_EQ(d->scale, 0.7f);
        EXPECT_EQ(d->c[0], 229);
        const Text *l = r.text(c.label0);
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->x, 640 - 16 - 128);
        EXPECT_FLOAT_EQ(l->width, 128);
        EXPECT_FLOAT_EQ(l->y, 480 - so - c.raise_07);
        const Text *axis = r.text(c.axis0);
        if (c.metric) {
            ASSERT_NE(axis, nullptr);
            EXPECT_FLOAT_EQ(axis->y, 480 - (so - c.axis_drop));
            EXPECT_FLOAT_EQ(axis->x, 0 + (0 - 0) * 0.8f);
            ASSERT_NE(r.text("100m"), nullptr);
            // 100 m at 0.8 pixels a metre.
            EXPECT_FLOAT_EQ(r.text("100m")->x, 80);
        } else {
            /* whole miles only: none under 1,609 m in this lap */
            EXPECT_NE(axis, nullptr);
            EXPECT_EQ(r.text("100m"), nullptr);
            EXPECT_EQ(r.text("1ml"), nullptr);
        }
        /* the letters and the pedal axis texts of both traces */
        ASSERT_TRUE(r.text("A") && r.text("B"));
        // The letters sit 50 apart, the height of one trace's band, with B's band at the bottom.
        EXPECT_FLOAT_EQ(r.text("B")->y, 480 - 16.5f);
        EXPECT_FLOAT_EQ(r.text("A")->y, 480 - (54 + 12.5f));
        // 0.4 of full alpha, 102 of 255.
        EXPECT_EQ(r.text("B")->c[3], 102);
        EXPECT_FLOAT_EQ(r.text("0%")->y, 480 - (54 - 3));

        /* A's leader to the left and down, B's to the right and up */
        std::vector<Line> leaders;
        for (const Line &ln : r.lines)
            if (ln.width == 1 && (memcmp(ln.c, COLOUR_A, 4) == 0 || memcmp(ln.c, COLOUR_B, 4) == 0))
                leaders.push_back(ln);
        // Two pieces for each trace, A's first: from the curve point out to 15 pixels, then level
        // to 45. The order is relied on below.
        ASSERT_EQ(leaders.size(), 4u);
        EXPECT_FLOAT_EQ(leaders[0].x0, 320);
        EXPECT_FLOAT_EQ(leaders[0].y0, 480 - (90 + so));
        EXPECT_FLOAT_EQ(leaders[0].x1, 305);
        EXPECT_FLOAT_EQ(leaders[1].x1, 275);
        EXPECT_FLOAT_EQ(leaders[2].x1, 335);
        EXPECT_FLOAT_EQ(leaders[3].x1, 365);
        EXPECT_FLOAT_EQ(leaders[3].y1, 480 - (144 + so + 30));

        /* the finish line at the end of the lap, the cursor bar and mark */
        const uint8_t finish[4] = {229, 127, 25, 255};
        ASSERT_EQ(r.lines_of(finish, 1), 1u);
        const uint8_t red[4] = {255, 0, 0, 255};
        ASSERT_EQ(r.quads_of(red), 2u);
        // The bar and the mark come last, so they lie on top of everything else.
        const Quad &bar = r.quads[r.quads.size() - 2], &mark = r.quads.back();
        const float bar_at[8] = {319, 0, 321, 0, 319, 480, 321, 480};
        // The last two corners coincide, which turns the quad into a triangle with its tip
        // pointing down at the zero-speed line.
        const float mark_at[8] = {312, 480 - (so + 11), 328, 480 - (so + 11), 320, 480 - (so + 1), 320, 480 - (so + 1)};
        for (int i = 0; i < 8; i++) {
            EXPECT_NEAR(bar.p[i], bar_at[i], 1e-3) << i;
            EXPECT_NEAR(mark.p[i], mark_at[i], 1e-3) << i;
        }
    }
}

TEST(LoggerGraph, ImperialAxisLabelsAtWholeMiles)
{
    /* 2,000 m at zoom 0.4: 200..1800 m in view, lines every 100.584 m, a
     * label only on every sixteenth (1 mile = 1,609 m) */
    Trace a(2001, 1, 0, 50);
    // Fitting 2,000 m would need a zoom of 0.32; the lower limit of 0.4 leaves 1,600 m around the
    // cursor at 1,000 m.
    LoggerView v = view_of(&a.t, nullptr, 0, 0);
    Recorder r;
    LoggerDrawOps ops = r.ops(false);
    logger_draw(&v, 0, 0, 640, 480, 1, &ops);
    std::vector<std::string> labels;
    for (const Text &t : r.texts)
        if (t.scale == 0.5f)
            labels.push_back(t.s);
    EXPECT_EQ(labels, (std::vector<std::string>{"0ml", "1ml"}));
    ASSERT_NE(r.text("1ml"), nullptr);
    // The label sits at 1609 whole metres; 1609.344 would land 0.14 pixels further and miss the
    // tolerance.
    EXPECT_NEAR(r.text("1ml")->x, (1609 - 200) * 0.4f, 1e-3);
    EXPECT_NE(r.text("0.6ml"), nullptr) << "the cursor at 1,000 m";
    EXPECT_NE(r.text("0mph"), nullptr);
    EXPECT_NE(r.text("800mph"), nullptr);
}

TEST(LoggerGraph, ColoursCarryThePanelAlpha)
{
    // Channels out of range are held to 0 and 1, and NaN becomes 0.
    const float a[3] = {0.809f, 0.29f, 0.295f}, wild[3] = {2, -1, NAN}, grey[3] = {0.5f, 0.5f, 0.5f};
    const struct {
        const float *rgb;
        float a, b;
        uint8_t want[4];
    } cases[] = {
        {a, 0.4f, 1, {206, 73, 75, 102}},
        {wild, 2, 2, {255, 0, 0, 255}},
        {grey, NAN, 1, {127, 127, 127, 0}},
        {grey, -1, 1, {127, 127, 127, 0}},
    };
    for (const auto &c : cases) {
        uint8_t out[4];
        // The two alphas multiply: 0.4 * 1 * 255 = 102. A NaN or negative one gives full
        // transparency.
        logger_colour(c.rgb, c.a, c.b, out);
        EXPECT_EQ(memcmp(out, c.want, 4), 0) << (int)out[0] << " " << (int)out[1] << " " << (int)out[2] << " "
                                            << (int)out[3];
    }
    /* half the panel alpha: fixed colours, curves and bands alike */
    Trace t(100, 2, 0, 80);
    LoggerView v = view_of(&t.t, nullptr, 0);
    Recorder r;
    LoggerDrawOps ops = r.ops(true);
    logger_draw(&v, 0, 0, 640, 480, 0.5f, &ops);
    // The band has its own half alpha, so a half panel makes it a quarter: 63.75, cut to 63. The
    // letter's 0.4 becomes 0.2, or 51.
    const uint8_t curve[4] = {206, 73, 75, 127}, band[4] = {63, 255, 38, 63}, red[4] = {255, 0, 0, 127};
    EXPECT_GT(r.lines_of(curve, 2), 0u);
    EXPECT_GT(r.quads_of(band), 0u);
    EXPECT_EQ(r.quads_of(red), 2u);
    EXPECT_EQ(r.text("A")->c[3], 51);
}

TEST(LoggerGraph, TheMenusTableReachesTheGraph)
{
    // Zeroed first, so a hook the fill leaves out stays null and fails the check below.
    MenuPresentHooks hooks = {};
    screens_fill_menu_present_hooks(&hooks);
    ASSERT_TRUE(hooks.logger_draw_graph && hooks.logger_recording_grab && hooks.logger_recording_init &&
                hooks.logger_recording_setup && hooks.logger_speed_at_cursor && hooks.logger_view_span);
    Trace a(101, 2, 5, 80, [](uint32_t i, float *s, uint8_t *, uint8_t *) { *s = (float)i; });
    LoggerRecording rec;
    hooks.logger_recording_init(hooks.user, &rec, 0);
    EXPECT_EQ(rec.kmh, 0);
    hooks.logger_recording_setup(hooks.user, &rec, &a.t, &a.t, 0, 1, 2);
    ASSERT_EQ(rec.ready, 1);
    EXPECT_EQ(rec.compare, 0);
    // The speed comes back in km/h although this recording was started in imperial units.
    EXPECT_FLOAT_EQ(hooks.logger_speed_at_cursor(hooks.user, &rec, 0), 50 * 3.6f);
    hooks.logger_recording_grab(hooks.user, &rec, 1, 0, 0, 0);
    // Nothing has been drawn, so the zoom is still 0.4 and a full move is 5 m: 100 becomes 105.
    EXPECT_FLOAT_EQ(rec.cursor, 105);
    Recorder r;
    LoggerDrawOps ops = r.ops(true);
    hooks.logger_draw_graph(hooks.user, &rec, 0, 0, 640, 480, 1, &ops);
    EXPECT_NE(r.text("116.3mph"), nullptr); /* sample 52: 187.2 km/h */
    float c = 0;
    hooks.logger_view_span(hooks.user, &rec, nullptr, nullptr, &c);
    // 105 m into the lap plus the start of 5.
    EXPECT_FLOAT_EQ(c, 110);
}

namespace {

/* Lines as quads, as the menus' face draws them. */
void fill_line(void *, float x0, float y0, float x1, float y1, float width, const uint8_t c[4])
{
    float dx = x1 - x0, dy = y1 - y0, length = sqrtf(dx * dx + dy * dy);
    // Leaves out zero-length lines, which would divide by zero; written this way round, it also
    // rejects a NaN length.
    if (!(length > 0))
        return;
    // The unit normal times half the width. For a line from (0, 0) to (10, 0) of width 2 this is
    // (0, 1), and the quad spans y from -1 to 1.
    float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    const float p[8] = {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x0 - nx, y0 - ny, x1 - nx, y1 - ny};
    video_fill_quad_points(p, c);
}

void fill_quad(void *, const float p[8], const uint8_t c[4]) { video_fill_quad_points(p, c); }

} // namespace

using LoggerPicture = ScreenPictureTest;

TEST_F(LoggerPicture, ThePanelOnScreen)
{
    /* 30 m/s flat out over 400 m in a 400 x 300 panel at (100, 100):
     * zoom 1, the cursor bar at x 300, the curve at content height
     * 108 + 64, the accelerator band from 4 to 54 */
    Trace a(401, 1, 0, 50);
    LoggerView v = view_of(&a.t, nullptr, 0);
    // The text and height entries are null, so the panel is drawn without any text.
    LoggerDrawOps ops = {nullptr, fill_line, fill_quad, nullptr, nullptr};
    uint8_t *pixels = frame([&] {
        video_set_clip_rect(100, 100, 400, 300);
        logger_draw(&v, 100, 100, 400, 300, 1, &ops);
        // Sends the queued quads out while the panel's clip rectangle is still set.
        video_flush_quads();
        video_set_clip_rect(0, 0, 0, 0);
    });
    ASSERT_NE(pixels, nullptr);
    const int w = 640;
    const struct {
        const char *what;
        int x, y;
        uint8_t rgb[3];
    } probes[] = {
        {"cursor bar", 300, 150, {255, 0, 0}},
        {"speed curve", 210, 400 - 172, {206, 73, 75}},
        {"accelerator band at half alpha", 162, 400 - 35, {31, 127, 19}},
        {"outside the panel", 50, 50, {0, 0, 0}},
        {"right of the panel", 560, 300, {0, 0, 0}},
    };
    int wrong = 0;
    for (const auto &p : probes) {
        // Four bytes per pixel, row after row from the top.
        const uint8_t *px = &pixels[((size_t)p.y * w + p.x) * 4];
        for (int i = 0; i < 3; i++)
            if (abs(px[i] - p.rgb[i]) > 2) {
                ADD_FAILURE() << p.what << ": channel " << i << " is " << (int)px[i] << ", not " << (int)p.rgb[i];
                wrong++;
            }
    }
    // Saved before the pixels are freed, and only when a probe was off.
    if (wrong)
        stbi_write_png("screens_logger_panel.png", w, 480, 4, pixels, w * 4);
    // The frame belongs to the caller; the null case has already left the test at the assertion.
    free(pixels);
}
