/* Tests of strb movie files: header checks, bounds-checked reads, opening
 * through the overlay, bitmaps and font slots. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/ui/strb/strb_support.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_tex1.h"
#include "tools/fixture/fixture_volume.h"

namespace {

// The smallest movie the reader opens: a header with no sprites is refused, as the "no sprites"
// case shows.
StrbFixture one_sprite()
{
    StrbFixture f;
    f.sprites.push_back(StrbFixtureSprite());
    return f;
}

// Makes a Tex1 file with one picture of w x h pixels in a single colour.
std::vector<uint8_t> small_tex1(uint32_t w, uint32_t h)
{
    FixtureTex1Image image;
    image.width = w;
    image.height = h;
    image.buffer_width = 1;
    image.format = 0;
    FixtureGsMemory memory;
    uint8_t px[4] = {10, 20, 30, 128};
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++)
            memory.put32(0, 1, x, y, px);
    // Reads with the same base 0 and buffer width 1 that the pixels were put with; other values
    // would pick up other memory.
    image = memory.read32(0, 1, w, h);
    FixtureTex1Texture texture;
    FixtureTex0 t0;
    t0.log2_width = 0;
    // Rounds up to a power of two: a width of 3 passes 1 and 2 and stops at 4, giving 2. Widths 4
    // and 2 give 2 and 1.
    while ((1u << t0.log2_width) < w)
        t0.log2_width++;
    while ((1u << t0.log2_height) < h)
        t0.log2_height++;
    texture.tex0 = fixture_tex0(t0);
    return fixture_tex1_write({image}, {texture});
}

} // namespace

// Each bad case spoils one thing in a copy of a file that opens, so the refusal can only come from
// that change.
TEST(StrbFile, HeaderChecks)
{
    std::vector<uint8_t> good = one_sprite().build();
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        bool opens;
    };
    std::vector<Case> cases;
    cases.push_back({"valid", good, true});
    // One byte less than the 192-byte header.
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 191), false});
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    cases.push_back({"magic", magic, false});
    std::vector<uint8_t> word = good;
    word[4] = 1;
    cases.push_back({"word at 4", word, false});
    std::vector<uint8_t> sprites = good;
    plat_write_u32le(&sprites[52], 0);
    cases.push_back({"no sprites", sprites, false});
    cases.push_back({"empty", {}, false});
    for (const Case &c : cases) {
        // The capture spans the open call alone, so the exact comparison below also proves that a
        // refusal prints one line and nothing more.
        testing::internal::CaptureStderr();
        StrbPlayer *p = strb_open_bytes(c.bytes);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p != nullptr, c.opens) << c.what;
        if (!c.opens) {
            EXPECT_EQ(err, "strb: cannot read test.strb\n") << c.what;
        }
        // Runs for refused files too, where p is null; closing a null player does nothing.
        strb_close(p);
    }
}

TEST(StrbFile, FrameRateFallsBackTo30)
{
    // Rates above 0 and up to 240 are kept, with 240 itself included. NaN needs its own case
    // because it compares false with everything, so a test for "too low or too high" alone would
    // let it through.
    struct Case {
        float rate, expected;
    } cases[] = {{0.0f, 30.0f}, {-5.0f, 30.0f}, {NAN, 30.0f}, {300.0f, 30.0f}, {240.0f, 240.0f}, {60.0f, 60.0f}};
    for (const Case &c : cases) {
        StrbFixture f = one_sprite();
        f.frame_rate = c.rate;
        StrbPlayer *p = strb_open_bytes(f.build());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->frame_rate, c.expected) << c.rate;
        strb_close(p);
    }
}

TEST(StrbFile, MinimalHeaderWithSpriteRowOutside)
{
    // A bare header with nothing behind it: apart from the magic, only the sprite table's offset
    // and count are set.
    std::vector<uint8_t> bytes(192, 0);
    memcpy(bytes.data(), "STRB", 4);
    plat_write_u32le(&bytes[48], 4096); /* sprite table past the end */
    plat_write_u32le(&bytes[52], 1);
    StrbPlayer *p = strb_open_bytes(bytes);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->root, nullptr);
    // The row cannot be read, so its fields count as 0, but a sprite still has at least one frame.
    EXPECT_EQ(strb_sprite_frame_count(p, 0), 1);
    EXPECT_EQ(strb_sprite_placement_count(p, 0), 0u);
    EXPECT_EQ(p->root->placement_count, 0u);
    // Stepping and drawing have to cope with a root that has no placements.
    strb_advance(p, 1.0);
    strb_draw(p);
    strb_close(p);
}

TEST(StrbFile, FieldsOutsideTheFileReadAsZero)
{
    StrbPlayer *p = strb_open_bytes(one_sprite().build());
    ASSERT_NE(p, nullptr);
    uint64_t n = p->length;
    // Three of the four bytes are inside the file; a read that does not fit gives 0 as a whole,
    // not a partial value.
    EXPECT_EQ(strb_read_u32(p, n - 3), 0u);
    // Adding 4 to this offset wraps round to 2 in 64 bits, so a check that compares offset + size
    // with the length would accept it.
    EXPECT_EQ(strb_read_u32(p, UINT64_MAX - 1), 0u);
    EXPECT_EQ(strb_read_f32(p, n), 0.0f);
    EXPECT_EQ(strb_read_u16(p, n - 1), 0u);
    EXPECT_NE(strb_read_u16(p, n - 2), 0xFFFFFFFFu);
    EXPECT_STREQ(strb_string(p, n), "");
    p->bytes[n - 1] = 'z'; /* a string without NUL before the end */
    EXPECT_STREQ(strb_string(p, n - 1), "");
    EXPECT_EQ(strb_placement_offset(p, 7, 2), 80u); /* unreadable sprite row: 0 + i x 40 */
    // Rows are 40 bytes long and hold the name's offset at byte 32, which from n - 10 lies past
    // the end.
    EXPECT_STREQ(strb_placement_name(p, n - 10), "");
    strb_close(p);
}

TEST(StrbFile, OpenReadsThroughTheOverlay)
{
    FixtureTempDir dir;
    StrbFixture f = one_sprite();
    f.frame_rate = 50.0f;
    dir.write("menu/common/pause.strb", f.build());
    fixture_set_env("KIVO_OVERLAY", dir.path().c_str());
    // The reset follows each change of KIVO_OVERLAY so that the next open looks under the new
    // root.
    mods_reset_overlay_roots();
    // With no volume given, only the overlay can supply the file. The category name has 38
    // characters and is cut to 31.
    StrbPlayer *p = strb_open(nullptr, "/menu/common/pause.strb", nullptr, "a category name longer than thirty-one", nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frame_rate, 50.0f);
    EXPECT_STREQ(p->name, "a category name longer than thi");
    strb_close(p);
    testing::internal::CaptureStderr();
    EXPECT_EQ(strb_open(nullptr, "/menu/common/missing.strb", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/missing.strb\n");
    // Leaves no overlay behind for the tests that run after this one.
    fixture_set_env("KIVO_OVERLAY", nullptr);
    mods_reset_overlay_roots();
}

TEST(StrbFile, ModFileReplacesTheDiscMovie)
{
    // The two movies differ in frame rate, 24 on the disc and 48 in the mod, so the rate tells
    // which file was opened.
    FixtureTempDir dir;
    StrbFixture disc_movie = one_sprite();
    disc_movie.frame_rate = 24.0f;
    StrbFixture mod_movie = one_sprite();
    mod_movie.frame_rate = 48.0f;
    FixtureVolume vol;
    vol.add_path("/menu/common/result.strb", disc_movie.build(), true);
    std::string image = dir.write("VX8.VOL", vol.build());
    const char *error = nullptr;
    // This directory is not created, so the first open has to fall through to the disc.
    fixture_set_env("KIVO_OVERLAY", dir.file("none").c_str());
    mods_reset_overlay_roots();
    DiscVolume *volume = disc_open_volume(image.c_str(), &error);
    ASSERT_NE(volume, nullptr) << (error ? error : "");
    StrbPlayer *p = strb_open(volume, "/menu/common/result.strb", nullptr, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frame_rate, 24.0f);
    strb_close(p);
    dir.write("mod/menu/common/result.strb", mod_movie.build());
    fixture_set_env("KIVO_OVERLAY", dir.file("mod").c_str());
    mods_reset_overlay_roots();
    // The same volume and path as before; only the overlay has changed, and it comes before the
    // disc.
    p = strb_open(volume, "/menu/common/result.strb", nullptr, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frame_rate, 48.0f);
    strb_close(p);
    disc_close_volume(volume);
    fixture_set_env("KIVO_OVERLAY", nullptr);
    mods_reset_overlay_roots();
}

TEST(StrbFile, BitmapsDecodeAndBadOnesStayEmpty)
{
    // Textures are made while the movie opens, so the recorder has to be in place first. The
    // counter outlives a single test and is therefore set to 0.
    strb_install_recorder();
    strb_textures_made() = 0;
    StrbFixture f = one_sprite();
    f.bitmaps.push_back(small_tex1(4, 4));
    f.bitmaps.push_back(small_tex1(2, 2));
    std::vector<uint8_t> bytes = f.build();
    /* bitmap 1's size runs past the end of the file */
    uint32_t table = plat_read_u32le(&bytes[176]);
    // Bitmap rows are 16 bytes with the size at byte 4, so bitmap 1's size is at table + 20.
    plat_write_u32le(&bytes[table + 16 + 4], 0x7FFFFFFF);
    StrbPlayer *p = strb_open_bytes(bytes);
    ASSERT_NE(p, nullptr);
    // The bad bitmap keeps its slot, with a null picture, so the numbers of the others do not
    // shift. It makes no texture either, hence the count of 1 below.
    EXPECT_EQ(p->bitmap_count, 2u);
    ASSERT_NE(p->bitmaps[0], nullptr);
    EXPECT_EQ(p->bitmaps[1], nullptr);
    EXPECT_EQ(p->used_width[0], 4);
    EXPECT_EQ(p->full_height[0], 4);
    EXPECT_EQ(strb_textures_made(), 1);
    strb_close(p);
    strb_set_video(nullptr);
}

TEST(StrbFile, CountsAboveTheirLimitsAreZero)
{
    StrbFixture f = one_sprite();
    std::vector<uint8_t> bytes = f.build();
    // Byte 84 of the header holds the font count and byte 180 the bitmap count. A count that is
    // too large is taken as 0, so neither table is walked.
    plat_write_u32le(&bytes[84], 65);
    plat_write_u32le(&bytes[180], 257);
    StrbPlayer *p = strb_open_bytes(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->font_count, 0u);
    EXPECT_EQ(p->bitmap_count, 0u);
    /* only the Gaiji slot is left to try */
    testing::internal::CaptureStderr();
    // 0 means that a font was tried and another call is needed, 1 that none is left. The message
    // appears once over both calls: a font that failed is not tried again.
    EXPECT_EQ(strb_preload_font(p), 0);
    EXPECT_EQ(strb_preload_font(p), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: no font Gaiji\n");
    EXPECT_STREQ(p->fonts[0].name, "Gaiji");
    strb_close(p);
}

// Hosts may keep calling after a failed open. Most setters answer 0 for a null player, but
// strb_preload_font answers 1, so a loop that waits for the fonts still ends.
TEST(StrbFile, NullPlayerIsAccepted)
{
    strb_close(nullptr);
    strb_advance(nullptr, 1.0);
    strb_draw(nullptr);
    strb_draw_faded(nullptr, 0.5f);
    strb_key(nullptr, 13);
    EXPECT_EQ(strb_pointer(nullptr, 1, 1, 1), 0);
    strb_enable_side_keys(nullptr, 1);
    EXPECT_EQ(strb_restart(nullptr), 0);
    EXPECT_EQ(strb_preload_font(nullptr), 1);
    EXPECT_EQ(strb_goto_and_stop(nullptr, nullptr, 0), 0);
    EXPECT_EQ(strb_set_text(nullptr, "a", "b"), 0);
    EXPECT_EQ(strb_set_text_fitted(nullptr, "a", "b"), 0);
    EXPECT_EQ(strb_set_visible(nullptr, "a", 1), 0);
    EXPECT_EQ(strb_set_clip_x(nullptr, "a", 1), 0);
    strb_press_all_buttons(nullptr, nullptr);
}

TEST(StrbFile, FixtureWritesPerFrameLists)
{
    StrbFixture f = one_sprite();
    f.sprites[0].frames = 2;
    // Frame 0 lists placements 0 and 2, frame 1 lists placement 1. The sprite has no such
    // placements, which does not matter here because the movie is only built and not opened.
    f.sprites[0].frame_lists = {{0, 2}, {1}};
    std::vector<uint8_t> bytes = f.build();
    // The header's word at 48 leads to the sprite row, the row's word at 24 to the list table and
    // its word at 28 gives the number of lists. Each table row is an offset and a count, and the
    // indexes are 16 bits wide, so index 1 of the first list is at first + 2.
    uint32_t row = plat_read_u32le(&bytes[48]);
    uint32_t table = plat_read_u32le(&bytes[row + 24]);
    ASSERT_EQ(plat_read_u32le(&bytes[row + 28]), 2u);
    uint32_t first = plat_read_u32le(&bytes[table]);
    EXPECT_EQ(plat_read_u32le(&bytes[table + 4]), 2u);
    EXPECT_EQ(plat_read_u16le(&bytes[first + 2]), 2u);
    EXPECT_EQ(plat_read_u32le(&bytes[8]), bytes.size());
}
