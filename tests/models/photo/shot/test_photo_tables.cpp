/*
 * The photo camera's tables in the game image: files deflated by Python's
 * zlib, the disc path, and lying files.
 */
#include "models/photo/shot/photo_shot.h"

#include "disc/data/disc_data.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_iso.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <cstdlib>

namespace {

class PhotoTablesFromPython : public testing::Test {
  protected:
    FixtureTempDir dir;

    // Skipping here keeps the test body from running. The variable has to be checked first,
    // because core() builds a std::string from it and a null pointer is not allowed there.
    void SetUp() override
    {
        if (!std::getenv("KIVO_TEST_SOURCE_DIR"))
            GTEST_SKIP() << "KIVO_TEST_SOURCE_DIR not set";
        if (!fixture_have_tool("python3"))
            GTEST_SKIP() << "python3 is not available";
    }

    // Runs the Python script to write a file and returns its bytes; the mode picks a variant and
    // goes into the file name. ASSERT macros need a void function, so a failed run is only
    // recorded here and the callers stop on an empty result themselves.
    std::vector<uint8_t> core(const std::string &mode = "")
    {
        std::string script = std::string(std::getenv("KIVO_TEST_SOURCE_DIR")) + "/tests/models/photo/shot/write_core.py";
        std::string file = dir.file("CORE" + mode + ".VX8");
        EXPECT_EQ(fixture_run("python3 " + fixture_shell_word(script) + " " + fixture_shell_word(fixture_host_path(file)) +
                              (mode.empty() ? "" : " " + mode)),
                  0);
        return fixture_read_file(file);
    }
};

TEST_F(PhotoTablesFromPython, TheTablesReadAsWritten)
{
    std::vector<uint8_t> file = core();
    ASSERT_FALSE(file.empty());
    float apertures[17];
    int32_t shutter[19];
    ASSERT_EQ(photo_parse_camera_tables(file.data(), file.size(), apertures, shutter), 1);
    // Values are cut to two decimals and not rounded; rounding 2.8399 would give 2.84.
    EXPECT_FLOAT_EQ(apertures[3], 2.83f) << "2.8399 reads 2.83";
    EXPECT_FLOAT_EQ(apertures[1], 1.4f);
    EXPECT_FLOAT_EQ(apertures[16], 32);
    EXPECT_EQ(shutter[0], -4000);
    EXPECT_EQ(shutter[18], 200);
    float ev[21], kelvin[11];
    ASSERT_EQ(photo_parse_exposure_tables(file.data(), file.size(), ev, kelvin), 1);
    EXPECT_EQ(ev[0], -5);
    EXPECT_EQ(ev[20], 5);
    EXPECT_EQ(kelvin[6], 5500);

    /* through the disc image's root */
    std::string disc = dir.write("disc.iso", fixture_iso_layer({{"CORE.VX8;1", file}}));
    PhotoCameraTables t = {};
    EXPECT_EQ(photo_read_game_tables(disc.c_str(), &t), 1);
    EXPECT_FLOAT_EQ(t.apertures[3], 2.83f);
    EXPECT_EQ(t.colour_temperatures[10], 7500);
    DiscVolume volume = {};
    // The volume only borrows the string's buffer, so disc has to outlive it and the volume must
    // not be released as if it owned the path.
    volume.image_path = const_cast<char *>(disc.c_str());
    float only[17] = {};
    EXPECT_EQ(photo_read_apertures(&volume, only), 1);
    // Reading the apertures alone must give the same bytes as the full read, so the two routes
    // cannot drift apart.
    EXPECT_EQ(memcmp(only, t.apertures, sizeof only), 0);
}

TEST_F(PhotoTablesFromPython, WithoutTheExposureRangeTheTablesAreNotOk)
{
    // This variant holds the aperture and shutter tables but not the exposure range. The full read
    // needs both parts and returns 0, while the apertures alone still succeed from the same disc.
    std::vector<uint8_t> file = core("camera-only");
    ASSERT_FALSE(file.empty());
    float apertures[17];
    int32_t shutter[19];
    EXPECT_EQ(photo_parse_camera_tables(file.data(), file.size(), apertures, shutter), 1);
    float ev[21] = {}, kelvin[11] = {};
    EXPECT_EQ(photo_parse_exposure_tables(file.data(), file.size(), ev, kelvin), 0);
    std::string disc = dir.write("disc.iso", fixture_iso_layer({{"CORE.VX8;1", file}}));
    PhotoCameraTables t = {};
    EXPECT_EQ(photo_read_game_tables(disc.c_str(), &t), 0) << "tables_ok is 0";
    DiscVolume volume = {};
    volume.image_path = const_cast<char *>(disc.c_str());
    EXPECT_EQ(photo_read_apertures(&volume, apertures), 1) << "the menus' F-numbers still read";
}

TEST_F(PhotoTablesFromPython, ALaterRecordWins)
{
    std::vector<uint8_t> file = core("later-record");
    ASSERT_FALSE(file.empty());
    float apertures[17];
    int32_t shutter[19];
    ASSERT_EQ(photo_parse_camera_tables(file.data(), file.size(), apertures, shutter), 1);
    // Records are applied in file order, so the later one replaces the 1.4 at entry 1. Entry 3
    // still reads 2.83, which shows that the overlap leaves the rest of the table alone.
    EXPECT_FLOAT_EQ(apertures[1], 9.99f);
    EXPECT_FLOAT_EQ(apertures[3], 2.83f);
}

TEST(PhotoTables, LyingFilesAreRefused)
{
    FixtureCore good;
    // The 344 bytes are all zero and still accepted, so the parser judges the container and
    // whether the range is present, not the table values.
    std::vector<uint8_t> tables(0x620FC4 - 0x620E6C, 0);
    good.put(0x620E6C, tables);
    std::vector<uint8_t> file = good.file();
    float apertures[17];
    int32_t shutter[19];
    // This file has to pass first. Each bad case below changes one thing in it or its image, so a
    // refusal can be put down to that change.
    ASSERT_EQ(photo_parse_camera_tables(file.data(), file.size(), apertures, shutter), 1);

    std::vector<uint8_t> image = good.image();
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"5 bytes", {1, 1, 0, 0, 0}},
        {"first byte", [&] { auto f = file; f[0] = 2; return f; }()},
        {"second byte", [&] { auto f = file; f[1] = 0; return f; }()},
        {"size too small", fixture_core_container(image, 299)},
        {"size past 32 MiB", fixture_core_container(image, 32u * 1024 * 1024 + 1)},
        {"size larger than the stream", fixture_core_container(image, (uint32_t)image.size() + 16)},
        {"size smaller than the stream", fixture_core_container(image, (uint32_t)image.size() - 16)},
        {"cut stream", [&] { auto f = file; f.resize(f.size() / 2); return f; }()},
        {"check word", [&] {
             // The flipped bit is in the unpacked image, which is then packed again. The
             // compressed stream stays valid and only the check on the contents can refuse it.
             auto i = image;
             i[256] ^= 1;
             return fixture_core_container(i);
         }()},
        /* a record claiming more bytes than follow ends the walk */
        {"record length", [&] {
             auto i = image;
             // The length is close to 2^32 so that a 32-bit sum would wrap: 304 + 0xFFFFFFF0 comes
             // to 288, which looks like a position inside the image. The length has to be compared
             // with the bytes that remain.
             uint32_t huge = 0xFFFFFFF0u;
             memcpy(&i[304], &huge, 4);
             return fixture_core_container(i);
         }()},
        {"records end early", [&] {
             auto i = image;
             // 324 bytes leave room for one record header of 8 bytes and 16 bytes of data, far
             // less than the 344 the tables take up.
             i.resize(300 + 8 + 16);
             return fixture_core_container(i);
         }()},
    };
    for (const Case &c : cases) {
        float a[17] = {};
        // The marker proves that a refused file writes nothing to the apertures, even when the
        // fault is found late in the records.
        a[0] = 123;
        EXPECT_EQ(photo_parse_camera_tables(c.file.data(), c.file.size(), a, shutter), 0) << c.what;
        EXPECT_EQ(a[0], 123) << c.what << ": untouched";
    }
    EXPECT_EQ(photo_parse_camera_tables(nullptr, 0, apertures, shutter), 0);
    PhotoCameraTables t;
    // The struct is left uninitialised because only the return value is looked at. A missing image
    // and a null volume both report 0.
    EXPECT_EQ(photo_read_game_tables("/no/such/disc.iso", &t), 0);
    EXPECT_EQ(photo_read_apertures(nullptr, apertures), 0);
}

} // namespace
