/* The PNG reader: every filter on RGB and RGBA, the refusals (header,
 * sizes, chunk order, CRC, image data), its size limits, and agreement
 * with stb_image on PNGs made by ImageMagick. */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_png.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

/* Pixels with smooth runs, steps and repeats, so that every predictor
 * (and the Paeth ties) is met. */
static std::vector<uint8_t> test_pixels(uint32_t width, uint32_t height, int channels, unsigned seed)
{
    // The standard fixes the mt19937 sequence for a given seed, so a seed gives the same pixels on
    // any platform and a failing case can be repeated.
    std::mt19937 rng(seed);
    std::vector<uint8_t> p(size_t(width) * height * channels);
    for (size_t i = 0; i < p.size(); i++) {
        switch (rng() % 4) {
        case 0: p[i] = uint8_t(rng()); break;
        // Repeats the same channel of the pixel before it. The buffer has no row padding, so the
        // first pixel of a row repeats the last one of the row above; the very first pixel has
        // nothing before it and gets 0.
        case 1: p[i] = i >= size_t(channels) ? p[i - channels] : 0; break;
        // Gives 0, 127 or 254: large steps that make the predictors wrap around modulo 256.
        case 2: p[i] = uint8_t(rng() % 3 * 127); break;
        default: p[i] = uint8_t(i * 7 + seed); break;
        }
    }
    return p;
}

// The RGBA a reader must return for these source pixels: {10, 20, 30} becomes {10, 20, 30, 255}.
// Anything but 4 channels is taken as RGB, so the size must then be a multiple of 3.
static std::vector<uint8_t> to_rgba(const std::vector<uint8_t> &pixels, int channels)
{
    if (channels == 4)
        return pixels;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < pixels.size(); i += 3)
        out.insert(out.end(), {pixels[i], pixels[i + 1], pixels[i + 2], 255});
    return out;
}

// What either reader made of a file. The pixels are copied in, so the reader's own buffer is
// released at once, each with the function that belongs to it.
struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

static Decoded decode_file(const std::string &path)
{
    Decoded d;
    // A marker no image can have. The refusal test expects 0 x 0 afterwards, which shows that the
    // loader itself clears the sizes and does not just leave them untouched.
    d.width = d.height = -1;
    uint8_t *pixels = plat_load_png(path.c_str(), &d.width, &d.height);
    if (pixels) {
        d.ok = true;
        d.rgba.assign(pixels, pixels + size_t(d.width) * size_t(d.height) * 4);
        free(pixels);
    }
    return d;
}

static Decoded decode_bytes(const FixtureTempDir &dir, const std::vector<uint8_t> &png)
{
    // Each call uses the same file name, so one temporary folder serves hundreds of decodes
    // without filling up.
    return decode_file(dir.write("picture.png", png));
}

static Decoded decode_with_stb(const std::vector<uint8_t> &png)
{
    Decoded d;
    int channels;
    // The last argument asks for 4 channels whatever the file holds, so stb also fills in alpha
    // 255 for RGB and its bytes compare directly with those of plat_load_png.
    uint8_t *pixels = stbi_load_from_memory(png.data(), int(png.size()), &d.width, &d.height, &channels, 4);
    if (pixels) {
        d.ok = true;
        d.rgba.assign(pixels, pixels + size_t(d.width) * size_t(d.height) * 4);
        stbi_image_free(pixels);
    }
    return d;
}

TEST(HostPng, DecodesEveryFilterOfRgbAndRgba)
{
    FixtureTempDir dir;
    // The PNG filter types are 0 None, 1 Sub, 2 Up, 3 Average and 4 Paeth. The mixed sets make a
    // row depend on a row above that was filtered in another way.
    const std::vector<std::vector<int>> filter_sets = {{0}, {1}, {2}, {3}, {4}, {0, 1, 2, 3, 4}, {4, 3, 2, 1}};
    // In a single row, a single column or a single pixel the left or upper neighbours are missing
    // and count as 0; the larger sizes exercise the normal path.
    const uint32_t sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {33, 17}, {300, 4}};
    // Raised for each image, so the 2 x 6 x 7 x 2 = 168 cases all have pixels of their own, yet
    // the same ones in each run.
    unsigned seed = 1;
    for (int colour : {2, 6}) {
        int channels = colour == 6 ? 4 : 3;
        for (const auto &size : sizes) {
            for (const auto &filters : filter_sets) {
                // The number of IDAT chunks the compressed stream is spread over; with 3 the
                // reader has to join them before or while it inflates.
                for (int pieces : {1, 3}) {
                    std::vector<uint8_t> pixels = test_pixels(size[0], size[1], channels, seed++);
                    std::vector<uint8_t> png = fixture_png_file(
                        fixture_png_chunks(pixels.data(), size[0], size[1], colour, filters, pieces));
                    Decoded d = decode_bytes(dir, png);
                    SCOPED_TRACE("colour " + std::to_string(colour) + " size " + std::to_string(size[0]) + "x" +
                                 std::to_string(size[1]) + " filter " + std::to_string(filters[0]) + " pieces " +
                                 std::to_string(pieces));
                    ASSERT_TRUE(d.ok);
                    EXPECT_EQ(d.width, int(size[0]));
                    EXPECT_EQ(d.height, int(size[1]));
                    EXPECT_EQ(d.rgba, to_rgba(pixels, channels));
                    // The line above compares with the source pixels, this one with an independent
                    // decoder. A misreading of the format shared by the fixture's writer and the
                    // reader would pass the first check but not this one.
                    EXPECT_EQ(d.rgba, decode_with_stb(png).rgba);
                }
            }
        }
    }
}

TEST(HostPng, SkipsOtherChunksAndTakesNullSizeOutputs)
{
    FixtureTempDir dir;
    std::vector<uint8_t> pixels = test_pixels(5, 4, 4, 7);
    std::vector<FixturePngChunk> chunks = fixture_png_chunks(pixels.data(), 5, 4, 6, {4}, 2);
    // Each position counts the chunks already inserted. The final order is IHDR, gAMA, IDAT, tEXt,
    // IDAT, zzZz, IEND.
    chunks.insert(chunks.begin() + 1, {"gAMA", {0, 0, 0xB1, 0x8F}});
    chunks.insert(chunks.begin() + 3, {"tEXt", {'a', 0, 'b'}}); /* between the IDATs */
    chunks.insert(chunks.end() - 1, {"zzZz", std::vector<uint8_t>(100, 9)});
    /* what follows IEND is never looked at */
    std::vector<uint8_t> png = fixture_png_file(chunks);
    // Enough bytes to look like another chunk, since length, type and CRC take 12. Read as one, it
    // would claim 0x01020304 = 16,909,060 data bytes, so a reader that went on past IEND would
    // fail here.
    png.insert(png.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    std::string path = dir.write("extra.png", png);
    uint8_t *rgba = plat_load_png(path.c_str(), nullptr, nullptr);
    ASSERT_NE(rgba, nullptr);
    // With no sizes returned, the length comes from the source: 5 x 4 RGBA pixels are 80 bytes on
    // both sides.
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + pixels.size()), pixels);
    free(rgba);
}

/* One way to spoil a good 6 x 4 RGBA PNG. */
struct Spoil {
    // Printed with a failed check, as all the entries run through the same loop.
    const char *what;
    // Edits the chunk list in place before it is turned into a file. In the good list c[0] is
    // IHDR, c[1] the single IDAT and c[2] IEND; an insertion shifts these positions.
    std::function<void(std::vector<FixturePngChunk> &)> change;
};

// A valid zlib stream of filtered rows, each a filter byte and then row_bytes copies of its row
// number. The 6 x 4 RGBA image needs 4 rows of 1 + 24 bytes, 100 in all, so a wrong row count or
// filter gives a stream that inflates well but does not fit the image.
static std::vector<uint8_t> zlib_of_rows(uint32_t rows, size_t row_bytes, uint8_t filter = 0)
{
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < rows; y++) {
        raw.push_back(filter);
        raw.insert(raw.end(), row_bytes, uint8_t(y));
    }
    return fixture_deflate_zlib(raw.data(), raw.size());
}

static void set_idat(std::vector<FixturePngChunk> &c, std::vector<uint8_t> data)
{
    c[1].data = std::move(data);
}

TEST(HostPng, RefusesWhatItDoesNotTake)
{
    // The arguments of fixture_png_ihdr are width, height, bit depth, colour type, then interlace,
    // compression and filter method, which are 0 when left out. 8192 x 4097 keeps both sides
    // within 8,192 but makes 33,562,624 pixels, so it meets the pixel limit and not the side
    // limit. A zlib stream ends in its 4-byte Adler-32: changing the last byte spoils that
    // checksum, while cutting 5 bytes also takes one byte of compressed data.
    const Spoil spoils[] = {
        {"first chunk not IHDR", [](auto &c) { c.insert(c.begin(), {"tEXt", {'k', 0, 'v'}}); }},
        {"IDAT before IHDR", [](auto &c) { std::swap(c[0], c[1]); }},
        {"IHDR twice", [](auto &c) { c.insert(c.begin() + 2, c[0]); }},
        {"IHDR of 12 bytes", [](auto &c) { c[0].data.pop_back(); }},
        {"IHDR of 14 bytes", [](auto &c) { c[0].data.push_back(0); }},
        {"16-bit RGBA", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 16, 6); }},
        {"16-bit RGB", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 16, 2); }},
        {"grey", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 8, 0); }},
        {"palette", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 8, 3); }},
        {"grey with alpha", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 8, 4); }},
        {"4-bit palette", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 4, 3); }},
        {"unknown colour type 7", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 8, 7); }},
        {"interlaced", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 8, 6, 1); }},
        {"compression method 1", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 8, 6, 0, 1); }},
        {"filter method 1", [](auto &c) { c[0].data = fixture_png_ihdr(6, 4, 8, 6, 0, 0, 1); }},
        {"width 0", [](auto &c) { c[0].data = fixture_png_ihdr(0, 4, 8, 6); }},
        {"height 0", [](auto &c) { c[0].data = fixture_png_ihdr(6, 0, 8, 6); }},
        {"width 8,193", [](auto &c) { c[0].data = fixture_png_ihdr(8193, 1, 8, 6); }},
        {"height 8,193", [](auto &c) { c[0].data = fixture_png_ihdr(1, 8193, 8, 6); }},
        {"width with the top bit", [](auto &c) { c[0].data = fixture_png_ihdr(0x80000006u, 4, 8, 6); }},
        {"33,554,433+ pixels", [](auto &c) { c[0].data = fixture_png_ihdr(8192, 4097, 8, 6); }},
        {"bad IHDR CRC", [](auto &c) { c[0].bad_crc = true; }},
        {"bad IDAT CRC", [](auto &c) { c[1].bad_crc = true; }},
        {"bad IEND CRC", [](auto &c) { c[2].bad_crc = true; }},
        {"bad CRC of an unknown chunk", [](auto &c) { c.insert(c.begin() + 1, {"tEXt", {'k', 0, 'v'}, true}); }},
        {"no IDAT", [](auto &c) { c.erase(c.begin() + 1); }},
        {"IEND with data", [](auto &c) { c[2].data = {0}; }},
        {"no IEND", [](auto &c) { c.pop_back(); }},
        {"IEND first after IHDR", [](auto &c) { std::swap(c[1], c[2]); }},
        {"a row short", [](auto &c) { set_idat(c, zlib_of_rows(3, 24)); }},
        {"a byte short", [](auto &c) {
             // 99 of the 100 bytes: just the last alpha byte is missing. The zeros also serve as
             // valid filter bytes.
             std::vector<uint8_t> raw(4 * 25 - 1, 0);
             set_idat(c, fixture_deflate_zlib(raw.data(), raw.size()));
         }},
        {"a byte too many", [](auto &c) {
             // The image is complete after 100 bytes, so the reader has to notice that the stream
             // goes on and may not simply stop when its buffer is full.
             std::vector<uint8_t> raw(4 * 25 + 1, 0);
             set_idat(c, fixture_deflate_zlib(raw.data(), raw.size()));
         }},
        {"a row too many", [](auto &c) { set_idat(c, zlib_of_rows(5, 24)); }},
        {"filter byte 5", [](auto &c) { set_idat(c, zlib_of_rows(4, 24, 5)); }},
        {"raw deflate without zlib header", [](auto &c) {
             // The right 100 bytes, so nothing but the absent zlib wrapper can be the reason for
             // the refusal.
             std::vector<uint8_t> raw(4 * 25, 0);
             set_idat(c, fixture_deflate_raw(raw.data(), raw.size()));
         }},
        {"wrong Adler-32", [](auto &c) { c[1].data.back() ^= 0x40; }},
        {"zlib stream cut short", [](auto &c) { c[1].data.resize(c[1].data.size() - 5); }},
        {"garbage image data", [](auto &c) { set_idat(c, std::vector<uint8_t>(40, 0xA5)); }},
    };
    FixtureTempDir dir;
    std::vector<uint8_t> pixels = test_pixels(6, 4, 4, 3);
    std::vector<FixturePngChunk> good = fixture_png_chunks(pixels.data(), 6, 4, 6, {0, 1, 2, 4});
    // The unspoiled file must decode, or the refusals below would prove nothing.
    ASSERT_TRUE(decode_bytes(dir, fixture_png_file(good)).ok);
    for (const Spoil &s : spoils) {
        // A fresh copy for each entry, so that changes do not add up.
        std::vector<FixturePngChunk> chunks = good;
        s.change(chunks);
        Decoded d = decode_bytes(dir, fixture_png_file(chunks));
        EXPECT_FALSE(d.ok) << s.what;
        // decode_file set -1 beforehand, so 0 here was written by the loader.
        EXPECT_EQ(d.width, 0) << s.what;
        EXPECT_EQ(d.height, 0) << s.what;
    }
}

TEST(HostPng, RefusesBrokenFilesAtEveryLength)
{
    FixtureTempDir dir;
    std::vector<uint8_t> pixels = test_pixels(3, 3, 3, 5);
    std::vector<uint8_t> png = fixture_png_file(fixture_png_chunks(pixels.data(), 3, 3, 2, {4}));
    ASSERT_TRUE(decode_bytes(dir, png).ok);
    /* every cut of the file, and a chunk length that runs past the end */
    for (size_t n = 0; n < png.size(); n++)
        EXPECT_FALSE(decode_bytes(dir, std::vector<uint8_t>(png.begin(), png.begin() + long(n))).ok) << n;
    std::vector<uint8_t> long_chunk = png;
    // 8 bytes of signature and 25 of IHDR chunk (4 length, 4 type, 13 data, 4 CRC) come first; + 3
    // is the lowest byte of the big-endian IDAT length. Just 16 bytes follow the real data, its
    // CRC and the IEND chunk, so 100 more reach beyond the end of the file.
    long_chunk[8 + 25 + 3] += 100; /* the IDAT length */
    EXPECT_FALSE(decode_bytes(dir, long_chunk).ok);
    std::vector<uint8_t> not_png = png;
    // The second signature byte, a 'P' in a PNG.
    not_png[1] = 'Q';
    EXPECT_FALSE(decode_bytes(dir, not_png).ok);
    /* every single flipped bit is caught by a CRC, the zlib check or the
     * header checks */
    for (size_t i = 8; i < png.size(); i++) {
        std::vector<uint8_t> flipped = png;
        // One bit in each byte after the signature, at a position that moves with the offset: bit
        // 0 of byte 8, bit 5 of byte 13, bit 0 again in byte 16.
        flipped[i] ^= uint8_t(1u << (i % 8));
        EXPECT_FALSE(decode_bytes(dir, flipped).ok) << i;
    }
    EXPECT_FALSE(decode_file(dir.path() + "missing.png").ok);
    // The folder itself, which exists but is no readable file.
    EXPECT_FALSE(decode_file(dir.path()).ok);
    EXPECT_EQ(plat_load_png(nullptr, nullptr, nullptr), nullptr);
}

TEST(HostPng, TakesTheLargestImagesAndFiles)
{
    FixtureTempDir dir;
    /* exactly 33,554,432 pixels, either way round, RGBA and RGB */
    struct Case {
        // The first two cases meet the pixel limit, 4096 x 8192 = 33,554,432, with one side at
        // 8,192; the last two meet the side limit alone.
        uint32_t width, height;
        int colour;
    } cases[] = {{4096, 8192, 6}, {8192, 4096, 2}, {8192, 1, 6}, {1, 8192, 2}};
    for (const Case &c : cases) {
        int channels = c.colour == 6 ? 4 : 3;
        // The IDAT is made from a row size, a row count and one byte value, so the test needs no
        // source buffer of up to 134,217,728 bytes.
        std::vector<FixturePngChunk> chunks = {
            {"IHDR", fixture_png_ihdr(c.width, c.height, 8, c.colour)},
            {"IDAT", fixture_png_uniform_zlib(size_t(c.width) * channels, c.height, 0x5A)},
            {"IEND", {}},
        };
        std::string path = dir.write("large.png", fixture_png_file(chunks));
        int width = 0, height = 0;
        uint8_t *rgba = plat_load_png(path.c_str(), &width, &height);
        ASSERT_NE(rgba, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(width, int(c.width));
        EXPECT_EQ(height, int(c.height));
        size_t last = size_t(width) * size_t(height) * 4 - 4;
        // Checks the first, a middle and the last pixel. The mask rounds the middle offset down to
        // the start of a pixel: for 8192 x 1, last is 32764, half of it 16382, and the pixel
        // starts at 16380.
        for (size_t at : {size_t(0), last / 2 & ~size_t(3), last}) {
            EXPECT_EQ(rgba[at], 0x5A);
            // Alpha comes from the file for RGBA and is filled in as 255 for RGB.
            EXPECT_EQ(rgba[at + 3], channels == 4 ? 0x5A : 255);
        }
        free(rgba);
    }

    /* the file may be 134,217,728 bytes long, not one more */
    std::vector<uint8_t> pixels = test_pixels(2, 2, 4, 9);
    std::string path = dir.write("padded.png", fixture_png_file(fixture_png_chunks(pixels.data(), 2, 2, 6, {0})));
    // resize_file pads with zeros after IEND, which the reader ignores, so the 2 x 2 image stays
    // valid and the file size alone decides between this step and the next.
    fs::resize_file(fs::u8path(path), 134217728);
    EXPECT_TRUE(decode_file(path).ok);
    fs::resize_file(fs::u8path(path), 134217729);
    EXPECT_FALSE(decode_file(path).ok);
}

/* ImageMagick source images fitting each colour type */
static std::string magick_source(int colour, int depth)
{
    switch (colour) {
    case 0: return "gradient:black-white -colorspace Gray";
    case 3:
        if (depth == 1)
            return "gradient:red-blue -type Bilevel";
        /* one colour spare: ImageMagick wants room for one more */
        return "gradient:red-blue -colors " + std::to_string(depth >= 8 ? 100 : (1 << depth) - 1);
    // Alpha runs from 0x40 to 0xFF, so the alpha channel carries real values; colour type 6 does
    // the same from 0x80.
    case 4: return "gradient:#00000040-#ffffffff -colorspace Gray";
    case 6: return "gradient:#ff000080-#0040ffff";
    default: return "gradient:red-blue";
    }
}

TEST(HostPng, AgreesWithStbOnImageMagickPngsAndRefusesTheOtherKinds)
{
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not available";
    FixtureTempDir dir;
    // Colour types with the bit depths the PNG standard allows for them: 15 pairs, each written
    // plain and interlaced, make 30 files.
    const std::pair<int, std::vector<int>> kinds[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    int accepted = 0, refused = 0;
    for (const auto &kind : kinds) {
        for (int depth : kind.second) {
            for (int interlace : {0, 1}) {
                int colour = kind.first;
                std::string name = "ct" + std::to_string(colour) + "_d" + std::to_string(depth) + "_i" +
                                   std::to_string(interlace) + ".png";
                std::string path = dir.file(name);
                std::string command = "convert -size 61x37 " + magick_source(colour, depth) +
                                      " -define png:color-type=" + std::to_string(colour) +
                                      " -define png:bit-depth=" + std::to_string(depth) + " -interlace " +
                                      (interlace ? "PNG" : "None") + " PNG:'" + path + "' 2>/dev/null";
                ASSERT_EQ(fixture_run(command), 0) << command;
                std::vector<uint8_t> png = fixture_read_file(path);
                // The checks below read up to byte 28. IHDR data starts at 16, after signature,
                // length and type; 8 bytes of width and height put the depth at 24, the colour
                // type at 25 and the interlace method at 28.
                ASSERT_GT(png.size(), 29u);
                /* ImageMagick wrote what was asked for */
                ASSERT_EQ(png[24], depth) << name;
                ASSERT_EQ(png[25], colour) << name;
                ASSERT_EQ(png[28], interlace) << name;
                Decoded stb = decode_with_stb(png);
                // stb reads all of these kinds, so a refusal by plat_load_png below is not due to
                // a broken file.
                ASSERT_TRUE(stb.ok) << name;
                Decoded ours = decode_file(path);
                if ((colour == 2 || colour == 6) && depth == 8 && !interlace) {
                    ASSERT_TRUE(ours.ok) << name;
                    EXPECT_EQ(ours.width, 61);
                    EXPECT_EQ(ours.height, 37);
                    EXPECT_EQ(ours.rgba, stb.rgba) << name;
                    accepted++;
                } else {
                    EXPECT_FALSE(ours.ok) << name;
                    refused++;
                }
            }
        }
    }
    // Colour types 2 and 6 at 8 bits without interlacing are accepted, the other 28 of the 30
    // refused. The totals fail if a kind drops out of the loops.
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(refused, 28);
}
