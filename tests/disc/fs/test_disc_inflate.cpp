/*
 * Checks inflate_raw, which unpacks a raw deflate stream into a buffer of fixed size and returns
 * the number of bytes written or DISC_INFLATE_FAILED. A call succeeds when the stream ends or when
 * the buffer is full, whichever comes first. The tests pack repeatable sample data with the
 * fixture helpers, then vary the capacity or damage the input.
 */
#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every seventh byte comes from a fixed-seed generator and the rest cycle through 'a' to 'e', so
// the data packs well without being trivial and is the same in each run. At i = 8 the byte is 'a'
// + 3 = 'd'.
static std::vector<uint8_t> sample_bytes(size_t n)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        v[i] = uint8_t((i % 7 == 0) ? (x >> 24) : 'a' + i % 5);
    }
    return v;
}

TEST(DiscInflate, ExactFillRule)
{
    std::vector<uint8_t> plain = sample_bytes(5000);
    std::vector<uint8_t> packed = fixture_deflate_raw(plain.data(), plain.size());
    ASSERT_FALSE(packed.empty());

    struct Case {
        size_t capacity;
        uint64_t expect;
    } cases[] = {
        {5000, 5000},               /* exact size: the stream ends */
        {6000, 5000},               /* larger buffer: the stream still ends */
        {4096, 4096},               /* exactly full before the end counts as full */
        {1, 1},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out(c.capacity, 0xEE);
        uint64_t got = inflate_raw(packed.data(), packed.size(), out.data(), out.size());
        EXPECT_EQ(got, c.expect) << "capacity " << c.capacity;
        // The failure value is not a length, so it is turned into 0 before it bounds the
        // comparison.
        size_t n = got == DISC_INFLATE_FAILED ? 0 : size_t(got);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(n), plain.begin()));
    }
}

TEST(DiscInflate, TruncatedOrCorruptStreamsFail)
{
    std::vector<uint8_t> plain = sample_bytes(3000);
    std::vector<uint8_t> packed = fixture_deflate_raw(plain.data(), plain.size());
    std::vector<uint8_t> out(3000);

    /* cut input: output neither complete nor full */
    EXPECT_EQ(inflate_raw(packed.data(), packed.size() / 2, out.data(), out.size()), DISC_INFLATE_FAILED);
    /* a zlib header is not a raw stream */
    std::vector<uint8_t> zlib = fixture_deflate_zlib(plain.data(), plain.size());
    EXPECT_EQ(inflate_raw(zlib.data(), zlib.size(), out.data(), out.size()), DISC_INFLATE_FAILED);
    /* invalid block type 3 */
    const uint8_t bad[] = {0x07, 0x00, 0x00};
    EXPECT_EQ(inflate_raw(bad, sizeof bad, out.data(), out.size()), DISC_INFLATE_FAILED);
    /* empty input */
    EXPECT_EQ(inflate_raw(nullptr, 0, out.data(), out.size()), DISC_INFLATE_FAILED);
}

// A stream that ends without output is a success with count 0, not a failure.
TEST(DiscInflate, StoredEmptyStreamYieldsZero)
{
    std::vector<uint8_t> packed = fixture_deflate_raw("", 0);
    uint8_t out[4];
    EXPECT_EQ(inflate_raw(packed.data(), packed.size(), out, sizeof out), 0u);
}
