/*
 * Pins down how an image is hashed into a 64-bit key, how a key becomes a file path, and which
 * HDI2 files the reader accepts. Expected keys come from a plain hash kept in the test, and the
 * files are built in memory, written to a temporary folder and read back through the path. The
 * pixels follow a fixed pattern, so a decoded byte can be checked by its index alone.
 */
#include "ui/data/ui_data.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

/* An HDI2 file: header, then the raw deflate of `pixel_bytes` (by default
 * exactly w x h x 4 bytes). */
static std::vector<uint8_t> hdi_file(uint32_t w, uint32_t h, long pixel_bytes = -1, const char *magic = "HDI2")
{
    // The header keeps w and h whatever pixel_bytes says, so the stream can be made one byte short
    // or long: 3 x 2 needs 24.
    size_t n = pixel_bytes < 0 ? size_t(w) * h * 4 : size_t(pixel_bytes);
    std::vector<uint8_t> pixels(n);
    for (size_t i = 0; i < n; i++)
        pixels[i] = uint8_t(i * 7 + 3);
    FixtureBuffer b;
    b.str(magic);
    b.u32le(w);
    b.u32le(h);
    b.raw(fixture_deflate_raw(pixels.data(), pixels.size()));
    return b.bytes;
}

// Xor comes before the multiply, which wraps modulo 2^64; with the steps swapped the keys would
// differ.
static uint64_t reference_key(const std::vector<uint8_t> &bytes)
{
    uint64_t h = 0x14650FB0739D0383ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001B3ull;
    return h;
}

TEST(UiHdi, KeyCoversSizeAndPixels)
{
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Width 2 and height 1 go in first as little-endian 32-bit words, so equal pixels in another
    // shape get another key.
    std::vector<uint8_t> fed = {2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ui_image_key(px, 2, 1), reference_key(fed));
    EXPECT_NE(ui_image_key(px, 2, 1), ui_image_key(px, 1, 2));
    /* nothing but the start value fed with "0 0 0 0 0 0 0 0" */
    EXPECT_EQ(ui_image_key(nullptr, 0, 0), reference_key(std::vector<uint8_t>(8, 0)));

    char path[128];
    ui_image_key_path(path, sizeof path, "/r", 0xABCull);
    EXPECT_STREQ(path, "/r/0000000000000abc.hdi");
}

TEST(UiHdi, ReadsAndRefuses)
{
    FixtureTempDir dir;
    const std::vector<uint8_t> good = hdi_file(3, 2);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"good", good, true},
        {"wide", hdi_file(8192, 1), true},
        {"too_wide", hdi_file(8193, 1), false},
        {"zero_height", hdi_file(4, 0), false},
        {"short_stream", hdi_file(3, 2, 3 * 2 * 4 - 1), false},
        {"long_stream", hdi_file(3, 2, 3 * 2 * 4 + 1), true}, /* filled exactly: the rest is not asked for */
        {"magic", hdi_file(3, 2, -1, "HDI1"), false},
        {"header_only", std::vector<uint8_t>(good.begin(), good.begin() + 12), false},
        {"empty", {}, false},
    };
    for (const Case &c : cases) {
        std::string path = dir.write(std::string(c.name) + ".hdi", c.bytes);
        int w = -1, h = -1;
        uint8_t *px = ui_find_override_image(path.c_str(), &w, &h);
        EXPECT_EQ(px != nullptr, c.ok) << c.name;
        if (px) {
            EXPECT_GT(w, 0);
            EXPECT_EQ(px[5], uint8_t(5 * 7 + 3));
        } else {
            EXPECT_EQ(w, -1) << c.name; /* outputs untouched on failure */
        }
        // The caller owns the pixels; for refused files px is null, which free() ignores.
        free(px);
    }
    EXPECT_EQ(ui_find_override_image((dir.path() + "missing.hdi").c_str(), nullptr, nullptr), nullptr);
}
