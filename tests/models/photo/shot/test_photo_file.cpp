/*
 * Photo files: the names under the save folder, the free number search
 * that never replaces a file, what is left after a failure, and the PNG
 * of a photo read back bottom row first.
 */
#include "models/photo/shot/photo_shot.h"

#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

/* 2026-12-29 07:08:09 UTC */
const int64_t kStamp = 1798528089;

// Each test gets its own temporary folder, and `photo_save_file` writes under a save folder inside
// it that nothing has made beforehand. The tests compare the returned path, the counter passed
// from call to call and the names found on disk. The last one encodes a small picture first and
// has ImageMagick read the saved result.
class PhotoFileTest : public testing::Test {
  protected:
    FixtureTempDir dir;
    // Joined straight onto `dir.path()`, so that path has to end in a separator. SetUp stores the
    // name without making the folder, which lets the failure test check that a refused save made
    // none.
    std::string saves;
    // Seven bytes that begin like a PNG but hold no picture. Saving them must work, since the save
    // stores the bytes it is given and leaves encoding to `photo_encode_png`.
    const std::vector<uint8_t> picture = {0x89, 'P', 'N', 'G', 1, 2, 3};

    void SetUp() override
    {
        // The expected names are spelled in UTC, so the zone is fixed before any stamp is made.
        // Setting the variable alone may not be enough: `tzset` makes the C library take up the
        // new value.
        fixture_set_env("TZ", "UTC");
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
        saves = dir.path() + "saves";
    }

    // Lists what is in the photos folder, temporary files included. With the error code overload a
    // missing folder gives an empty list instead of an exception. Directory order is unspecified,
    // hence the sort; it goes by text, so 1000000 comes before 999998.
    std::vector<std::string> photos()
    {
        std::vector<std::string> names;
        std::error_code e;
        for (const auto &entry : fs::directory_iterator(fs::u8path(saves + "/photos"), e))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PhotoFileTest, NamesCountUpAndSkipTakenFiles)
{
    // Eight date digits, a hyphen and six time digits make 15 characters, and the terminator fills
    // the sixteenth.
    char stamp[16];
    ASSERT_EQ(photo_name_stamp(kStamp, stamp), 1);
    EXPECT_STREQ(stamp, "20261229-070809");

    // Holds the last number used, and the next save starts its search one above it: 0 leads to
    // 001. The caller keeps it between saves.
    uint32_t counter = 0;
    char path[PHOTO_PATH_SIZE];
    ASSERT_EQ(photo_save_file(saves.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), saves + "/photos/photo-20261229-070809-001.png");
    EXPECT_EQ(fixture_read_file(path), picture);

    /* a file another program left at 002 and 003 keeps its bytes */
    dir.write("saves/photos/photo-20261229-070809-002.png", std::string("theirs"));
    dir.write("saves/photos/photo-20261229-070809-003.png", std::string("theirs"));
    // The counter stands at 1, so the search tries 002 and 003, finds both taken and settles on
    // 004. The counter then moves to the number really used, not to the number of saves made.
    ASSERT_EQ(photo_save_file(saves.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), saves + "/photos/photo-20261229-070809-004.png");
    EXPECT_EQ(counter, 4u);
    std::vector<uint8_t> theirs = fixture_read_file(saves + "/photos/photo-20261229-070809-002.png");
    EXPECT_EQ(std::string(theirs.begin(), theirs.end()), "theirs");

    /* a new run starts again at 001 and skips what exists */
    counter = 0;
    // From 0 the search passes the four files now on disk, 001 to 004, and takes 005. The disk,
    // not the counter, decides what is free.
    ASSERT_EQ(photo_save_file(saves.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), saves + "/photos/photo-20261229-070809-005.png");

    /* after 999 the number takes four digits */
    counter = 999;
    // One second later the stamp ends in 10 instead of 09, yet the number runs on from 999 to
    // 1000: a new second does not restart the count.
    ASSERT_EQ(photo_save_file(saves.c_str(), kStamp + 1, &counter, picture.data(), picture.size(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), saves + "/photos/photo-20261229-070810-1000.png");

    // Comparing the whole listing, rather than looking for the expected names, makes a leftover
    // temporary file fail the test too.
    EXPECT_EQ(photos(), (std::vector<std::string>{"photo-20261229-070809-001.png", "photo-20261229-070809-002.png",
                                                  "photo-20261229-070809-003.png", "photo-20261229-070809-004.png",
                                                  "photo-20261229-070809-005.png", "photo-20261229-070810-1000.png"}))
        << "no temporary file is left";
}

TEST_F(PhotoFileTest, FailuresLeaveNothing)
{
    char path[PHOTO_PATH_SIZE];
    uint32_t counter = 0;
    // Filled beforehand so that the empty string checked below can come from nothing but the
    // refused call clearing it.
    strcpy(path, "x");
    EXPECT_EQ(photo_save_file("", kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 0)
        << "saving switched off";
    EXPECT_STREQ(path, "");
    EXPECT_EQ(photo_save_file(nullptr, kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 0);

    // A folder name of 1100 characters has to be refused before any folder is made, so the save
    // folder itself must still be absent afterwards.
    std::string long_folder = saves + "/" + std::string(1100, 'd');
    EXPECT_EQ(photo_save_file(long_folder.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 0);
    EXPECT_FALSE(fs::exists(fs::u8path(saves)));

    /* a file where the photos folder should be */
    dir.write("blocked/photos", std::string("a file"));
    std::string blocked = dir.path() + "blocked";
    EXPECT_EQ(photo_save_file(blocked.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 0);
    // Four refused saves have gone by and the counter is still 0, so these failures use up no
    // number.
    EXPECT_EQ(counter, 0u);

    /* every number taken: refused after 1,000,000, the temporary removed */
    counter = PHOTO_NAME_LIMIT - 3;
    // With a limit of 1,000,000 the counter starts at 999,997. The next number, 999998, is free,
    // while the two after it are taken.
    dir.write("saves/photos/photo-20261229-070809-999999.png", std::string("theirs"));
    dir.write("saves/photos/photo-20261229-070809-1000000.png", std::string("theirs"));
    EXPECT_EQ(photo_save_file(saves.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), saves + "/photos/photo-20261229-070809-999998.png");
    // The search tries 999999 and 1000000, finds both taken and stops. The counter stays at the
    // limit, so the call after this one fails as well instead of wrapping round to low numbers.
    EXPECT_EQ(photo_save_file(saves.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(counter, PHOTO_NAME_LIMIT);
    EXPECT_EQ(photo_save_file(saves.c_str(), kStamp, &counter, picture.data(), picture.size(), path, sizeof path), 0);
    EXPECT_EQ(photos(), (std::vector<std::string>{"photo-20261229-070809-1000000.png", "photo-20261229-070809-999998.png",
                                                  "photo-20261229-070809-999999.png"}));

    /* a path buffer too small for the name */
    counter = 0;
    // Sixteen bytes cannot hold the full path. The three files from before must be all there is
    // afterwards: no photo may stay behind under a name the caller was not told.
    char small[16];
    EXPECT_EQ(photo_save_file(saves.c_str(), kStamp, &counter, picture.data(), picture.size(), small, sizeof small), 0);
    EXPECT_EQ(photos().size(), 3u);
}

/* The saved file as ImageMagick reads it: its size, 8-bit RGBA, and no
 * pixel apart from the read-back rows put top-down by ImageMagick itself. */
TEST_F(PhotoFileTest, ASavedPhotoIsTheReadBackPicture)
{
    if (!fixture_have_tool("identify") || !fixture_have_tool("compare") || !fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not available";
    // Unequal sides make swapped width and height show up in what `identify` prints.
    const int32_t w = 5, h = 3;
    std::vector<uint8_t> bottom_up((size_t)w * h * 4), top_down(bottom_up.size());
    // Rows differ from one another, so a wrong row order changes pixels. Green at x = 1, y = 2 is
    // 160 + 40 + 9 = 209; sums over 255 keep their low 8 bits. Alpha varies as well, so a lost
    // alpha channel would show.
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            for (int c = 0; c < 4; c++)
                bottom_up[((size_t)y * w + x) * 4 + c] = (uint8_t)(y * 80 + x * 40 + c * 9 + (c == 3 ? 100 : 0));
    // Rows 0, 1 and 2 are taken from rows 2, 1 and 0. This flip is done apart from the encoder, so
    // it can serve as the reference.
    for (int32_t y = 0; y < h; y++)
        memcpy(&top_down[(size_t)y * w * 4], &bottom_up[(size_t)(h - 1 - y) * w * 4], (size_t)w * 4);
    int length = 0;
    uint8_t *png = photo_encode_png(bottom_up.data(), w, h, &length);
    ASSERT_NE(png, nullptr);
    uint32_t counter = 0;
    char path[PHOTO_PATH_SIZE];
    int saved = photo_save_file(saves.c_str(), kStamp, &counter, png, (size_t)length, path, sizeof path);
    // The encoder's buffer belongs to the caller and goes back through `free`. It is released
    // before the assertion, which would leave the function on failure.
    free(png);
    ASSERT_EQ(saved, 1);

    std::string file = fixture_host_path(path), info = dir.file("identify.txt");
    ASSERT_EQ(fixture_run("identify -format '%w %h %z %[channels]' " + fixture_shell_word(file) + " > " +
                          fixture_shell_word(fixture_host_path(info))),
              0);
    std::vector<uint8_t> text = fixture_read_file(info);
    EXPECT_EQ(std::string(text.begin(), text.end()), "5 3 8 srgba");

    // Raw RGBA has no header, so the `convert` call must be told the size and depth.
    std::string raw = dir.write("expected.rgba", top_down), expected = dir.file("expected.png");
    ASSERT_EQ(fixture_run("convert -size 5x3 -depth 8 rgba:" + fixture_shell_word(fixture_host_path(raw)) + " " +
                          fixture_shell_word(fixture_host_path(expected))),
              0);
    std::string ae = dir.file("ae.txt");
    // `compare` prints its count on the error stream, hence the `2>`, and its exit status also
    // reports differing pictures. The status is therefore ignored and the count in the file
    // decides.
    fixture_run("compare -metric AE " + fixture_shell_word(file) + " " + fixture_shell_word(fixture_host_path(expected)) +
                " null: 2> " + fixture_shell_word(fixture_host_path(ae)));
    std::vector<uint8_t> differ = fixture_read_file(ae);
    EXPECT_EQ(std::string(differ.begin(), differ.end()), "0");
}

TEST(PhotoPng, RowsComeOutTopDownAndSidesAreChecked)
{
    /* 2 x 2, bottom row first: the bottom red, the top blue */
    const uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    int length = 0;
    uint8_t *png = photo_encode_png(pixels, 2, 2, &length);
    ASSERT_NE(png, nullptr);
    FixtureTempDir dir;
    // `plat_load_png` takes a path, so the encoded bytes go through a file before they are read
    // back.
    std::string file = dir.write("p.png", std::vector<uint8_t>(png, png + length));
    free(png);
    int w = 0, h = 0;
    uint8_t *back = plat_load_png(file.c_str(), &w, &h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Byte 2 is the blue of the first pixel in the top row. A row takes 2 x 4 = 8 bytes, so byte 8
    // is the red of the first pixel in the bottom row.
    EXPECT_EQ(back[2], 255) << "the top row is the last one read back";
    EXPECT_EQ(back[8], 255);
    free(back);

    // Sides must lie in 1 to 16384. `pixels` holds just 16 bytes, so a side of 16385 has to be
    // refused before any pixel is read.
    struct Case {
        int32_t w, h;
    } refused[] = {{0, 1}, {1, 0}, {16385, 1}, {1, 16385}, {-1, 1}};
    for (const Case &c : refused) {
        EXPECT_EQ(photo_encode_png(pixels, c.w, c.h, &length), nullptr) << c.w << "x" << c.h;
        // The successful call above left a length behind, so 0 shows that a refusal resets it.
        EXPECT_EQ(length, 0);
    }
    /* a 16384-pixel row is saved */
    std::vector<uint8_t> wide(16384 * 4, 128);
    png = photo_encode_png(wide.data(), 16384, 1, &length);
    EXPECT_NE(png, nullptr);
    free(png);
}

} // namespace
