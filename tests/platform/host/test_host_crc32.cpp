/*
 * The host's CRC-32: the check value of the standard test string, and
 * zlib's answer for every length around the folding widths, at every
 * alignment, continued across pieces, and over a large buffer.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "platform/host/host.h"

namespace {

std::vector<uint8_t> noise(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (auto &b : v) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 23);
    }
    return v;
}

uint32_t zlib_crc(uint32_t crc, const uint8_t *p, size_t n) { return (uint32_t)crc32(crc, p, (uInt)n); }

} // namespace

TEST(HostCrc32, CheckValueAndNothing)
{
    EXPECT_EQ(plat_crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(plat_crc32(0, "", 0), 0u);
    EXPECT_EQ(plat_crc32(0x1234u, nullptr, 10), 0x1234u);
    /* 64 bytes of one value: the shortest folded input */
    std::vector<uint8_t> ones(64, 0xFF);
    EXPECT_EQ(plat_crc32(0, ones.data(), ones.size()), zlib_crc(0, ones.data(), ones.size()));
}

TEST(HostCrc32, EqualsZlibAtEveryLengthAlignmentAndStart)
{
    std::vector<uint8_t> data = noise(600, 7);
    for (size_t offset = 0; offset < 16; offset++)
        for (size_t n = 0; n + offset <= 400; n++)
            for (uint32_t start : {0u, 0xFFFFFFFFu, 0x9E3779B9u})
                ASSERT_EQ(plat_crc32(start, data.data() + offset, n), zlib_crc(start, data.data() + offset, n))
                    << "offset " << offset << " length " << n << " start " << start;
}

TEST(HostCrc32, PiecesContinueAndLargeBuffersAgree)
{
    std::vector<uint8_t> data = noise((4u << 20) + 77, 99);
    uint32_t whole = zlib_crc(0, data.data(), data.size());
    EXPECT_EQ(plat_crc32(0, data.data(), data.size()), whole);
    uint32_t crc = 0;
    size_t at = 0;
    for (size_t piece : {1u, 63u, 64u, 65u, 1000u, 4096u, 12345u})
        if (at + piece <= data.size()) {
            crc = plat_crc32(crc, data.data() + at, piece);
            at += piece;
        }
    crc = plat_crc32(crc, data.data() + at, data.size() - at);
    EXPECT_EQ(crc, whole);
}
