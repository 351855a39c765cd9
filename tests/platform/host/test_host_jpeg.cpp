/* JPEG to PNG: the PNG holds exactly the pixels stb_image decodes from
 * the JPEG; sizes, non-JPEG data and broken files are refused cleanly. */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// stb_image_write hands over its output in pieces, so each call appends to the vector passed as
// context and must not replace what is there.
static void append_bytes(void *context, void *data, int size)
{
    std::vector<uint8_t> *out = static_cast<std::vector<uint8_t> *>(context);
    out->insert(out->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
}

// The same seed gives the same image on every run. Each sample is a ramp over the column plus
// noise from 0 to 31, and the sum wraps at 256: at width 64, column 63 gives 63 * 255 / 64 = 251,
// and noise of 31 makes 282, stored as 26.
static std::vector<uint8_t> make_jpeg(int width, int height, int channels, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> pixels(size_t(width) * height * channels);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t((i / channels % size_t(width)) * 255 / size_t(width) + rng() % 32);
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(append_bytes, &jpeg, width, height, channels, pixels.data(), 85);
    return jpeg;
}

// Four channels are requested whatever the JPEG holds, so grey and colour images both compare with
// the host's RGBA pixels. A failed decode gives an empty vector.
static std::vector<uint8_t> stb_rgba(const std::vector<uint8_t> &bytes, int *width, int *height)
{
    int channels;
    uint8_t *pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), width, height, &channels, 4);
    if (!pixels)
        return {};
    std::vector<uint8_t> out(pixels, pixels + size_t(*width) * size_t(*height) * 4);
    stbi_image_free(pixels);
    return out;
}

/* Converts, then reads the PNG back with the host's own PNG reader. */
static void expect_converts_exactly(const FixtureTempDir &dir, const std::vector<uint8_t> &jpeg, const std::string &what)
{
    uint8_t *png = nullptr;
    size_t png_length = 0;
    ASSERT_TRUE(plat_jpeg_to_png(jpeg.data(), jpeg.size(), &png, &png_length)) << what;
    ASSERT_NE(png, nullptr);
    std::string path = dir.write("photo.png", std::vector<uint8_t>(png, png + png_length));
    // The caller owns the PNG buffer and releases it with free(); dir.write was given a copy.
    free(png);
    int width = 0, height = 0, jw = 0, jh = 0;
    uint8_t *rgba = plat_load_png(path.c_str(), &width, &height);
    ASSERT_NE(rgba, nullptr) << what;
    std::vector<uint8_t> expected = stb_rgba(jpeg, &jw, &jh);
    EXPECT_EQ(width, jw) << what;
    EXPECT_EQ(height, jh) << what;
    // PNG is lossless, so the pixels must match byte for byte, with no tolerance. Both sides start
    // from the same stb_image decode.
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + size_t(width) * size_t(height) * 4), expected) << what;
    free(rgba);
}

static int converts(const std::vector<uint8_t> &bytes)
{
    // Both outputs start with values no refusal may leave behind. A refused conversion has to
    // reset them to null and 0, which also makes the free() at the end harmless.
    uint8_t *png = reinterpret_cast<uint8_t *>(uintptr_t(1));
    size_t png_length = 99;
    int ok = plat_jpeg_to_png(bytes.data(), bytes.size(), &png, &png_length);
    if (!ok) {
        EXPECT_EQ(png, nullptr);
        EXPECT_EQ(png_length, 0u);
    }
    free(png);
    return ok;
}

TEST(HostJpeg, ConvertsToAPngOfTheDecodedPixels)
{
    FixtureTempDir dir;
    // Width, height, channels. The set has a single pixel, sizes that do not fill whole 8x8
    // blocks, grey images, and the largest accepted side, 4,096, in each direction; the next test
    // goes one beyond it.
    const int sizes[][3] = {{1, 1, 3}, {17, 9, 3}, {64, 48, 1}, {33, 65, 3}, {4096, 2, 3}, {2, 4096, 1}};
    unsigned seed = 1;
    for (const auto &s : sizes)
        expect_converts_exactly(dir, make_jpeg(s[0], s[1], s[2], seed++),
                                std::to_string(s[0]) + "x" + std::to_string(s[1]));
}

TEST(HostJpeg, RefusesOtherSizesAndOtherData)
{
    EXPECT_FALSE(converts(make_jpeg(4097, 1, 3, 1)));
    EXPECT_FALSE(converts(make_jpeg(1, 4097, 3, 2)));
    /* stb reads PNG headers too, but only a JPEG is taken */
    std::vector<uint8_t> pixels(16 * 4, 200);
    std::vector<uint8_t> png;
    ASSERT_TRUE(stbi_write_png_to_func(append_bytes, &png, 4, 4, 4, pixels.data(), 16));
    EXPECT_FALSE(converts(png));
    EXPECT_FALSE(converts({}));
    EXPECT_FALSE(converts({0xFF, 0xD8}));
    EXPECT_FALSE(converts(std::vector<uint8_t>(100, 0)));

    uint8_t *out = nullptr;
    size_t out_length = 0;
    std::vector<uint8_t> jpeg = make_jpeg(8, 8, 3, 3);
    EXPECT_FALSE(plat_jpeg_to_png(nullptr, 10, &out, &out_length));
    EXPECT_FALSE(plat_jpeg_to_png(jpeg.data(), jpeg.size(), nullptr, &out_length));
    EXPECT_FALSE(plat_jpeg_to_png(jpeg.data(), jpeg.size(), &out, nullptr));
    /* a length past 2 GiB is refused before anything is read */
    EXPECT_FALSE(plat_jpeg_to_png(jpeg.data(), size_t(INT_MAX) + 1, &out, &out_length));
    EXPECT_EQ(out, nullptr);
}

// A plain search for the first 0xFF followed by the marker byte, without parsing segments. A
// missing marker gives jpeg.size(), so the offset must be checked before it is used as an index.
static size_t find_marker(const std::vector<uint8_t> &jpeg, uint8_t marker)
{
    for (size_t i = 0; i + 1 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker)
            return i;
    return jpeg.size();
}

TEST(HostJpeg, HuffmanTablesWithMoreThan256CodesAreRefused)
{
    /* stb_image would write past its tables on these */
    std::vector<uint8_t> jpeg = make_jpeg(16, 16, 3, 6);
    // The untouched file has to convert first, so that the refusals below can only come from the
    // edited bytes.
    ASSERT_TRUE(converts(jpeg));
    size_t dht = find_marker(jpeg, 0xC4);
    ASSERT_LT(dht, jpeg.size());
    std::vector<uint8_t> too_many = jpeg;
    // The sixteen code counts, one per code length, start 5 bytes in: after the marker (2), the
    // segment length (2) and the table's class and number (1). All set to 0xFF they add up to 16 *
    // 255 = 4,080 codes.
    for (int i = 0; i < 16; i++)
        too_many[dht + 5 + size_t(i)] = 0xFF;
    EXPECT_FALSE(converts(too_many));

    /* the same table between the scan data and the end of the image, and
     * cut off by the end of the file */
    std::vector<uint8_t> table = {0xFF, 0xC4, 0x01, 0x13, 0x10};
    // Sixteen counts of 0x20 make 16 * 32 = 512 codes, twice the limit. The list ends there with
    // no symbols behind it.
    table.insert(table.end(), 16, 0x20);
    std::vector<uint8_t> late = jpeg;
    late.insert(late.begin() + long(find_marker(late, 0xD9)), table.begin(), table.end());
    EXPECT_FALSE(converts(late));
    std::vector<uint8_t> cut = jpeg;
    cut.resize(find_marker(cut, 0xD9));
    cut.insert(cut.end(), table.begin(), table.end());
    EXPECT_FALSE(converts(cut));
    /* padding before the table does not hide it */
    std::vector<uint8_t> padded = jpeg;
    // The four inserted bytes move the marker to dht + 4 and its counts to dht + 9. The 0xFF bytes
    // are legal fill in front of a marker, so the search for tables has to step over them.
    padded.insert(padded.begin() + long(dht), {0x00, 0x17, 0xFF, 0xFF});
    for (int i = 0; i < 16; i++)
        padded[dht + 4 + 5 + size_t(i)] = 0xFF;
    EXPECT_FALSE(converts(padded));
}

TEST(HostJpeg, ScansNeedTheirTablesDefinedAndEveryComponentDecoded)
{
    /* stb would decode these with tables (or components) it never set */
    std::vector<uint8_t> jpeg = make_jpeg(16, 16, 3, 7);
    ASSERT_TRUE(converts(jpeg));
    size_t sos = find_marker(jpeg, 0xDA);
    ASSERT_LT(sos + 10, jpeg.size());
    ASSERT_EQ(jpeg[sos + 4], 3); /* three components in the scan */
    std::vector<uint8_t> no_huffman = jpeg;
    // From the scan marker, the component count is at +4, followed by pairs of component id and
    // table numbers: +5/+6, +7/+8 and +9/+10. Hence +10 holds the tables of the third component,
    // and +9 its id.
    no_huffman[sos + 10] = 0x23; /* the third component: DC table 2, AC table 3 */
    EXPECT_FALSE(converts(no_huffman));
    std::vector<uint8_t> twice = jpeg;
    twice[sos + 9] = twice[sos + 7]; /* the scan names component 2 twice, 3 never */
    EXPECT_FALSE(converts(twice));
    size_t sof = find_marker(jpeg, 0xC0);
    ASSERT_LT(sof + 18, jpeg.size());
    std::vector<uint8_t> no_quant = jpeg;
    // In the frame header the first component starts at +10 with its id, then its sampling factors
    // at +11 and its quantization table number at +12.
    no_quant[sof + 12] = 3; /* the first component's quantization table, never defined */
    EXPECT_FALSE(converts(no_quant));
    std::vector<uint8_t> no_scan = jpeg;
    // Only the headers remain, closed by an end marker: a valid size, but no pixel data.
    no_scan.resize(sos);
    no_scan.insert(no_scan.end(), {0xFF, 0xD9});
    EXPECT_FALSE(converts(no_scan));
}

TEST(HostJpeg, BrokenFilesFailOrConvertButNeverCrash)
{
    /* A cut-off JPEG may still decode (the missing part comes out flat);
     * whatever comes out must be a PNG the host can read. */
    FixtureTempDir dir;
    std::vector<uint8_t> jpeg = make_jpeg(40, 30, 3, 4);
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> broken;
    // Prefixes of 0, 7, 14 and so on bytes, so the cuts fall inside headers as well as scan data.
    for (size_t n = 0; n < jpeg.size(); n += 7)
        broken.emplace_back(jpeg.begin(), jpeg.begin() + long(n));
    for (int i = 0; i < 200; i++) {
        std::vector<uint8_t> b = jpeg;
        // The first two bytes are spared, so the file still starts as a JPEG and the damage
        // reaches the code behind that first check. The fixed seed repeats the same files on each
        // run.
        for (int k = 0; k < 4; k++)
            b[2 + rng() % (b.size() - 2)] = uint8_t(rng());
        broken.push_back(b);
    }
    for (const std::vector<uint8_t> &b : broken) {
        uint8_t *png = nullptr;
        size_t png_length = 0;
        if (!plat_jpeg_to_png(b.data(), b.size(), &png, &png_length))
            continue;
        std::string path = dir.write("broken.png", std::vector<uint8_t>(png, png + png_length));
        free(png);
        uint8_t *rgba = plat_load_png(path.c_str(), nullptr, nullptr);
        EXPECT_NE(rgba, nullptr);
        free(rgba);
    }
}

TEST(HostJpeg, AgreesWithStbOnJpegsFromOutsideTools)
{
    if (!fixture_have_tool("convert") || !fixture_have_tool("ffmpeg"))
        GTEST_SKIP() << "ImageMagick's convert or ffmpeg is not available";
    FixtureTempDir dir;
    const std::pair<std::string, std::string> makers[] = {
        {"baseline.jpg", "convert -size 80x60 gradient:red-blue -quality 90"},
        {"progressive.jpg", "convert -size 81x59 plasma:fractal -seed 3 -interlace JPEG -quality 80"},
        {"grey.jpg", "convert -size 50x70 gradient:black-white -colorspace Gray"},
        {"subsampled.jpg", "convert -size 97x33 plasma:fractal -seed 4 -sampling-factor 2x2"},
        {"ffmpeg.jpg", "ffmpeg -loglevel error -f lavfi -i testsrc=size=96x72 -frames:v 1 -y"},
    };
    for (const auto &m : makers) {
        std::string path = dir.file(m.first);
        // The path goes last because both tools take their output file there, and in quotes
        // because the command is run as one string.
        std::string command = m.second + " '" + path + "'";
        ASSERT_EQ(fixture_run(command), 0) << command;
        expect_converts_exactly(dir, fixture_read_file(path), m.first);
    }
}
