/*
 * A line kept for many lookups a frame: its answers are those of
 * sim_ai_line_point_at, bit for bit and in both builds, on rising lines,
 * lines whose distances fall, repeat or are NaN, the pit lane, missing
 * lines, and after the guest changes a line between checks.
 */
#include "driver_test.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>

namespace {

using CachePoint = int (*)(LineCache *, float, float *);
// Index 0 is the exact build and 1 the native one. The order must match kDriverBuilds, since one
// index picks from both.
constexpr CachePoint kCachePoint[2] = {sim_ai_line_cache_point, sim_ai_line_cache_point_nf};
using CachePointNear = int (*)(LineCache *, float, int32_t *, float *);
constexpr CachePointNear kCachePointNear[2] = {sim_ai_line_cache_point_near, sim_ai_line_cache_point_near_nf};

constexpr float kLength = 1000.0f;

/* A lap of `n` points with every third one turning. */
std::vector<LinePt> lap_line(int n)
{
    std::vector<LinePt> pts;
    for (int i = 0; i < n; i++) {
        LinePt p;
        // Starting at 3 and not at 0 leaves distances before the first point to the closing
        // segment. With 40 points the spacing is 25 and the last point lies at 978.
        p.distance = kLength * (float)i / (float)n + 3.0f;
        p.x = 100.0f * std::cos((float)i * 0.2f);
        p.v = 100.0f * std::sin((float)i * 0.2f);
        p.height = 0.1f * (float)i;
        p.turn = i % 3 == 0 ? 1 : 0;
        // The sign alternates with the index while turns come every third point, so turning points
        // get radii of both signs: -25 at point 0, 40 at point 3.
        p.radius = i % 2 ? 40.0f : -25.0f;
        p.heading = 0.3f * (float)i;
        pts.push_back(p);
    }
    return pts;
}

/* The distances asked: the points' own, just beside them, the closing
 * segment's, outside the lap, the odd floats, and a spread of others. */
std::vector<float> distances(const std::vector<LinePt> &pts)
{
    // 2.999 is just short of the first point at 3, and 1e-40 is a denormal. The infinities and NaN
    // must get the plain lookup's answer too, whatever it is.
    std::vector<float> d = {0.0f, -0.0f, -5.0f, 2.999f, kLength, kLength + 2.0f, 2.0f * kLength, -kLength - 1.0f,
                            1e30f, -1e30f, NAN, INFINITY, -INFINITY, 1e-40f};
    for (const LinePt &p : pts) {
        d.push_back(p.distance);
        // The nearest floats on both sides catch a search that puts a boundary in the wrong
        // segment.
        d.push_back(std::nextafter(p.distance, -INFINITY));
        d.push_back(std::nextafter(p.distance, INFINITY));
    }
    // A fixed seed, so that a failing distance comes back on the next run.
    std::mt19937 rng(56);
    std::uniform_real_distribution<float> any(-kLength, 2.0f * kLength);
    for (int i = 0; i < 400; i++)
        d.push_back(any(rng));
    return d;
}

/* Every distance gives the cache what sim_ai_line_point_at gives; so does
 * the lookup near a segment, whichever segment it is told: the one the
 * distance before gave (a walk along the list), the one of this answer
 * and those beside it, and numbers no segment has. */
void expect_same_answers(const DriverWorld &w, LineCache *c, int kind, const std::vector<float> &ds)
{
    for (int nf = 0; nf < 2; nf++) {
        SCOPED_TRACE(kDriverBuilds[nf].name);
        // Carried from one distance to the next, as a caller following a car would do. The list
        // jumps about, so the hint is often far off.
        int32_t walk = 0;
        for (float d : ds) {
            // Both arrays start alike, so when a lookup finds nothing and leaves its output alone
            // they still match, and a stray write by one side shows.
            float want[3] = {7, 7, 7}, got[3] = {7, 7, 7};
            int a = kDriverBuilds[nf].line_point_at(w.holder, kind, d, want);
            int b = kCachePoint[nf](c, d, got);
            ASSERT_EQ(b, a) << "d=" << d;
            // Bits are compared because NaN differs from itself and 0.0 equals -0.0 as floats.
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(want[k])) << "d=" << d << " k=" << k;
            int32_t own = walk;
            ASSERT_EQ(kCachePointNear[nf](c, d, &walk, got), a) << "d=" << d << " walking from " << own;
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(want[k])) << "d=" << d << " k=" << k;
            // From here own is the segment this distance was found in; before the call it kept the
            // hint for the failure message.
            own = walk;
            // The extreme numbers must not be used as an index or overflow when a neighbour is
            // tried.
            const int32_t hints[] = {own, own - 1, own + 1, own + 2, -1, 0, 1, INT32_MAX, INT32_MIN};
            for (int32_t hint : hints) {
                int32_t near = hint;
                float at[3] = {7, 7, 7};
                ASSERT_EQ(kCachePointNear[nf](c, d, &near, at), a) << "d=" << d << " near " << hint;
                for (int k = 0; k < 3; k++)
                    ASSERT_EQ(std::bit_cast<uint32_t>(at[k]), std::bit_cast<uint32_t>(want[k]))
                        << "d=" << d << " near " << hint << " k=" << k;
                // A hint that was moved must end on the segment found by walking. One left as it
                // was needs no further check, because its answer has just been compared.
                if (a && near != hint)
                    EXPECT_EQ(near, own) << "d=" << d << ": one segment holds it";
            }
        }
        // Without a cache the lookup reports 0 and leaves the caller's hint alone.
        int32_t none = 5;
        float at[3];
        EXPECT_EQ(kCachePointNear[nf](nullptr, 1.0f, &none, at), 0);
        EXPECT_EQ(none, 5);
    }
}

TEST(DriverLineCache, AnswersAsTheLineLookup)
{
    HostRoundToZero rz;
    struct Case {
        const char *name;
        std::vector<LinePt> pts;
    };
    std::vector<Case> cases;
    cases.push_back({"rising lap", lap_line(300)});
    std::vector<LinePt> repeats = lap_line(40);
    // Points 10 to 19 all lie at 253, which makes nine segments of no length.
    for (size_t i = 10; i < 20; i++)
        repeats[i].distance = repeats[10].distance;
    cases.push_back({"repeated distances", repeats});
    std::vector<LinePt> falling = lap_line(40);
    // Points 5 and 25 trade 128 and 628, so the distances drop twice along the line and a plain
    // binary search could miss a segment.
    std::swap(falling[5].distance, falling[25].distance);
    cases.push_back({"a distance falls", falling});
    std::vector<LinePt> nan = lap_line(40);
    nan[17].distance = NAN;
    cases.push_back({"a NaN distance", nan});
    cases.push_back({"one point", lap_line(1)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverWorld w(kLength);
        DriverWorld::set_plain_alternatives();
        w.add_line(6, c.pts);
        LineCache *cache = sim_ai_line_cache_create();
        ASSERT_NE(cache, nullptr);
        // The check loads the line, so it has to come before the lookups.
        sim_ai_line_cache_check(cache, w.holder, 6);
        EXPECT_NE(sim_ai_line_cache_generation(cache), 0u);
        expect_same_answers(w, cache, 6, distances(c.pts));
        // Reached even after a mismatch, since a failed ASSERT in the helper returns from the
        // helper only.
        sim_ai_line_cache_destroy(cache);
    }
}

TEST(DriverLineCache, FollowsTheGuestFromCheckToCheck)
{
    HostRoundToZero rz;
    DriverWorld w(kLength);
    DriverWorld::set_plain_alternatives();
    std::vector<LinePt> pts = lap_line(60);
    w.add_line(6, pts);
    LineCache *cache = sim_ai_line_cache_create();
    float p[3];
    EXPECT_EQ(sim_ai_line_cache_point(cache, 100.0f, p), 0) << "no check yet";
    sim_ai_line_cache_check(cache, w.holder, 6);
    // The generation number stands for the line's content: a check that finds the same line must
    // keep it, one that finds a change must give another.
    const uint32_t first = sim_ai_line_cache_generation(cache);
    sim_ai_line_cache_check(cache, w.holder, 6);
    EXPECT_EQ(sim_ai_line_cache_generation(cache), first) << "nothing changed";
    std::vector<float> ds = distances(pts);
    expect_same_answers(w, cache, 6, ds);

    struct Change {
        const char *name;
        std::function<void()> apply;
        int kind;
    } changes[] = {
        {"a point moves", [&] { guest_set(w.point(6, 20), POINT_X, 55.0f); }, 6},
        {"a turn straightens", [&] { guest_set(w.point(6, 21), POINT_TURN, (uint8_t)0); }, 6},
        {"the distances fall", [&] { guest_set(w.point(6, 30), POINT_DISTANCE, 1.0f); }, 6},
        {"fewer points", [&] { guest_write_i32(DriverWorld::line_at(6), 30); }, 6},
        {"the lap is longer",
         [&] {
             uint32_t data = guest_get(guest_get(w.holder, HOLDER_COURSE), COURSE_DATA);
             // No point is touched here, only the lap length, which still changes the closing
             // segment's answers.
             guest_set(guest_get(data, COURSE_DATA_SURFACE), SURFACE_LENGTH, 1500.0f);
         },
         6},
        {"the line is gone, its row names another",
         [&] {
             w.add_line(1, lap_line(20));
             w.remove_line(6);
         },
         6},
        {"no line of the row", [&] { w.remove_line(1); }, 6},
        {"the pit lane", [&] { w.add_line(4, straight_line({500, 600, 700})); }, 4},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        uint32_t before = sim_ai_line_cache_generation(cache);
        c.apply();
        sim_ai_line_cache_check(cache, w.holder, c.kind);
        // The pit lane is held to generation 0 after the loop instead. Its lookups are still
        // compared below, so 0 does not mean that there is no answer.
        if (c.kind != 4) {
            EXPECT_NE(sim_ai_line_cache_generation(cache), before);
        }
        expect_same_answers(w, cache, c.kind, ds);
    }
    EXPECT_EQ(sim_ai_line_cache_generation(cache), 0u) << "the pit lane is asked plainly";
    sim_ai_line_cache_destroy(cache);
    // Destroying a null cache must be accepted.
    sim_ai_line_cache_destroy(nullptr);
}

} // namespace
