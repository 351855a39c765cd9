/*
 * The replay camera bank's points that a race photo offers: spans that
 * hold the car's course position, searched back and forth, across the
 * start line; blocks whose counts lie.
 */
#include "models/photo/shot/photo_shot.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

namespace {

/* A bank block of the header's 52 bytes and one point per span. */
std::vector<uint8_t> bank(const std::vector<std::pair<float, float>> &spans)
{
    FixtureBuffer b;
    b.zeros(52);
    b.put_u32le(44, (uint32_t)spans.size());
    b.put_u32le(48, 52);
    for (const auto &s : spans) {
        size_t at = b.size();
        b.zeros(48);
        b.put_f32le(at + 16, s.first);
        b.put_f32le(at + 20, s.second);
    }
    return b.bytes;
}

uint64_t point(int i) { return 52 + 48 * (uint64_t)i; }

} // namespace

TEST(PhotoBank, PointsWhoseSpansHoldThePosition)
{
    /* a 1000 m course; the last span runs past the start line */
    std::vector<uint8_t> b = bank({{0, 100}, {50, 300}, {200, 400}, {600, 800}, {900, 1050}});
    struct Case {
        const char *what;
        float position;
        int capacity;
        std::vector<uint64_t> want;
    } cases[] = {
        {"backwards first, then forwards", 250, 63, {point(1), point(2)}},
        {"just after the start line: the span from the course's end", 20, 63, {point(4), point(0)}},
        {"no span holds it", 500, 63, {}},
        {"before every start", -5, 63, {}},
        {"capacity", 250, 1, {point(1)}},
    };
    for (const Case &c : cases) {
        uint64_t out[64];
        int n = photo_find_bank_cameras(b.data(), b.size(), 1000, c.position, out, c.capacity);
        EXPECT_EQ(std::vector<uint64_t>(out, out + n), c.want) << c.what;
    }
}

TEST(PhotoBank, BlocksThatDoNotHold)
{
    std::vector<uint8_t> b = bank({{0, 100}, {50, 300}});
    uint64_t out[8];
    EXPECT_EQ(photo_find_bank_cameras(b.data(), b.size(), 1000, 60, out, 8), 2);
    FixtureBuffer l, f;
    l.bytes = f.bytes = b;
    l.put_u32le(44, 0x0FFFFFFF); /* more points than bytes */
    f.put_u32le(48, 0xFFFFFFF0); /* points past the end */
    std::vector<uint8_t> none = bank({});
    struct Case {
        const char *what;
        const std::vector<uint8_t> *block;
        uint64_t bytes;
        float length, position;
        int capacity;
    } cases[] = {
        {"51 bytes", &b, 51, 1000, 60, 8},         {"no capacity", &b, b.size(), 1000, 60, 0},
        {"no length", &b, b.size(), 0, 60, 8},     {"NaN position", &b, b.size(), 1000, NAN, 8},
        {"NaN length", &b, b.size(), NAN, 60, 8},  {"lying count", &l.bytes, l.bytes.size(), 1000, 60, 8},
        {"far points", &f.bytes, f.bytes.size(), 1000, 60, 8}, {"no points", &none, none.size(), 1000, 60, 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(photo_find_bank_cameras(c.block->data(), c.bytes, c.length, c.position, out, c.capacity), 0)
            << c.what;
    EXPECT_EQ(photo_find_bank_cameras(nullptr, 100, 1000, 60, out, 8), 0);
}
