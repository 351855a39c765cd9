/*
 * The loading fade: the loading mark read out of CORE.VX8 (a table of
 * good and broken game images), the pictures of a disc image made with
 * xorriso, and the fade itself drawn on the clock of the test and read
 * back: the black cover's alpha over the grabbed frame, the picture that
 * starts once the cover is full, "covered" only when both are exactly 1,
 * the quarter-second fall, the trace, the picture choice and the
 * fade-out's scale on a 480-line screen.
 */
#include "tests/menu/menu_front_support.h"

#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_tex1.h"

namespace {

const uint32_t kMark = 0x68C080;

/* A Tex1 set of solid 16 x 16 pictures, one per colour (0xRRGGBB). */
std::vector<uint8_t> solid_pictures(const std::vector<uint32_t> &colours)
{
    std::vector<FixtureTex1Image> images;
    std::vector<FixtureTex1Texture> textures;
    uint32_t block = 0;
    for (uint32_t c : colours) {
        FixtureTex1Image img;
        img.block = block;
        img.buffer_width = 1;
        img.width = img.height = 16;
        for (int i = 0; i < 16 * 16; i++)
            img.data.insert(img.data.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0x80});
        images.push_back(img);
        FixtureTex0 f;
        f.block = block;
        f.buffer_width = 1;
        f.log2_width = f.log2_height = 4;
        FixtureTex1Texture t;
        t.tex0 = fixture_tex0(f);
        textures.push_back(t);
        block += 32;
    }
    return fixture_tex1_write(images, textures);
}

std::vector<uint8_t> core_with_mark(const std::vector<uint8_t> &at_mark, uint32_t address = kMark)
{
    FixtureCore core;
    core.put(address, at_mark);
    return core.file();
}

int mark_count(const std::vector<uint8_t> &file)
{
    int count = -1;
    AssetTexture *t = loading_fade_read_mark(file.data(), file.size(), &count);
    if (t)
        asset_free_textures(t, count);
    return t ? count : 0;
}

TEST(LoadingMark, GameImagesGoodAndBroken)
{
    std::vector<uint8_t> mark = solid_pictures({0xFF0000});
    std::vector<uint8_t> good = core_with_mark(mark);

    /* an image without the magic word, records right from byte 300 */
    FixtureBuffer bare;
    bare.zeros(300);
    bare.u32le(kMark - 16);
    bare.u32le(uint32_t(16 + mark.size()));
    bare.zeros(16);
    bare.raw(mark);

    std::vector<uint8_t> other_header = good;
    other_header[1] = 2;
    std::vector<uint8_t> cut_stream(good.begin(), good.end() - 8);

    FixtureCore split;
    split.put(kMark - 8, std::vector<uint8_t>(8, 0));
    split.put(kMark, mark);
    split.splits = {kMark};

    FixtureCore short_tail;
    short_tail.put(kMark, mark);
    short_tail.splits = {0x68CFF8}; /* the record holding the mark ends 3,960 bytes on: plenty */
    FixtureCore too_little;
    too_little.put(0x68BFF0, std::vector<uint8_t>(16, 1));
    too_little.splits = {0x68C000, kMark + 8}; /* 8 bytes from the mark to its record's end */
    too_little.put(kMark, {'T', 'e', 'x', '1'});

    FixtureCore ends_before;
    ends_before.put(0x68B000, std::vector<uint8_t>(16, 1));
    ends_before.splits = {kMark};
    ends_before.put(kMark + 0x1000, mark);

    std::vector<uint8_t> broken_tex = mark;
    broken_tex.resize(20);

    FixtureBuffer past_end;
    past_end.zeros(300);
    past_end.u32le(kMark);
    past_end.u32le(100000);
    past_end.raw(mark);

    const struct {
        const char *name;
        std::vector<uint8_t> file;
        int count;
    } cases[] = {
        {"good", good, 1},
        {"no magic word", fixture_core_container(bare.bytes), 1},
        {"mark at a record start", split.file(), 1},
        {"long record", short_tail.file(), 1},
        {"fewer than 16 bytes from the mark", too_little.file(), 0},
        {"no record holds the mark", ends_before.file(), 0},
        {"other bytes at the mark", core_with_mark({'X', 'e', 'x', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0},
        {"broken Tex1", core_with_mark(broken_tex), 0},
        {"record past the end", fixture_core_container(past_end.bytes), 0},
        {"short file", std::vector<uint8_t>(good.begin(), good.begin() + 6), 0},
        {"empty", {}, 0},
        {"other header", other_header, 0},
        {"size below 300", fixture_core_container(std::vector<uint8_t>(299, 0)), 0},
        {"size above 33,554,431", fixture_core_container(good, 33554432), 0},
        {"size that the stream does not fill", fixture_core_container(bare.bytes, uint32_t(bare.size() + 1)), 0},
        {"cut stream", cut_stream, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mark_count(c.file), c.count) << c.name;
}

class LoadingFadeTest : public MenuFrontTest {
  public:
    std::string iso;

    /* An ISO image holding VX8.VOL (with the pictures, unless empty) and
     * CORE.VX8 (unless empty). */
    void make_disc(const std::vector<uint8_t> &pictures, const std::vector<uint8_t> &core)
    {
        if (!fixture_have_tool("xorriso"))
            GTEST_SKIP() << "xorriso not installed";
        if (!pictures.empty())
            volume.add_path("/advertise/vxloading.img", pictures, false);
        dir.write("iso/VX8.VOL", volume.build());
        if (!core.empty())
            dir.write("iso/CORE.VX8", core);
        iso = dir.file("disc.iso");
        ASSERT_EQ(fixture_run("xorriso -as mkisofs -quiet -o '" + iso + "' '" + dir.file("iso") + "' >/dev/null 2>&1"),
                  0);
        disc = disc_open_volume(iso.c_str(), nullptr);
        ASSERT_NE(disc, nullptr);
    }

    std::string load_pictures()
    {
        testing::internal::CaptureStderr();
        loading_fade_load_pictures(disc, iso.c_str());
        return testing::internal::GetCapturedStderr();
    }

    /* One frame with the fade over a white screen, read back. */
    void draw_fade_frame(bool read = true)
    {
        video_begin_frame();
        static const uint8_t white[4] = {255, 255, 255, 255};
        video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, white);
        loading_fade_draw();
        if (read)
            read_frame();
        video_end_frame();
    }

    /* Begins the fade over a white frame (which it grabs). */
    void begin_over_white()
    {
        video_begin_frame();
        static const uint8_t white[4] = {255, 255, 255, 255};
        video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, white);
        loading_fade_begin();
        video_end_frame();
    }

    /* Frames of 1/30 s (the fade's largest step) until the time passed. */
    void run_frames(int count)
    {
        for (int i = 0; i < count; i++) {
            clock.now += 33333334;
            draw_fade_frame(i == count - 1);
        }
    }
};

const char kMissing[] = "loading: original assets unavailable for this disc\n";

TEST_F(LoadingFadeTest, PicturesAndMarkFromTheDisc)
{
    make_disc(solid_pictures({0xFF0000, 0x00FF00}), core_with_mark(solid_pictures({0xFFFFFF})));
    EXPECT_EQ(load_pictures(), "");
    loading_fade_set_picture(0);
    begin_over_white();
    run_frames(62);
    ASSERT_EQ(loading_fade_is_covered(), 1);
    /* picture 0 (red) at 220, 168 (448-line screen scaled to the frame) */
    int y = (int)((168 + 48) * 480.0f / 448.0f);
    EXPECT_GT(at(316, y)[0], 200);
    EXPECT_LT(at(316, y)[1], 60);
    /* the mark, tinted 130, 130, 150, turns about 320, 341 */
    int my = (int)(341 * 480.0f / 448.0f);
    EXPECT_NEAR(at(320, my)[0], 130, 4);
    EXPECT_NEAR(at(320, my)[2], 150, 4);
    /* black elsewhere */
    EXPECT_LT(at(20, 20)[0], 4);

    loading_fade_set_picture(1);
    loading_fade_end();
    run_frames(10);
    EXPECT_EQ(loading_fade_state(), 0);
    begin_over_white();
    run_frames(62);
    /* picture 1 (green) at 240, 176, 160 x 80 */
    EXPECT_GT(at(320, y)[1], 200);
    EXPECT_LT(at(320, y)[0], 60);
}

TEST_F(LoadingFadeTest, MissingAssetsAreReportedOnce)
{
    const struct {
        const char *name;
        std::vector<uint8_t> pictures, core;
    } cases[] = {
        {"no mark", solid_pictures({0xFF0000, 0x00FF00}), core_with_mark({1, 2, 3})},
        {"no game image", solid_pictures({0xFF0000, 0x00FF00}), {}},
        {"broken pictures", {'T', 'e', 'x', '1', 9, 9, 9}, core_with_mark(solid_pictures({0xFFFFFF}))},
        {"no pictures", {}, core_with_mark(solid_pictures({0xFFFFFF}))},
        {"one picture", solid_pictures({0xFF0000}), core_with_mark(solid_pictures({0xFFFFFF}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        disc_close_volume(disc);
        disc = nullptr;
        volume = FixtureVolume();
        make_disc(c.pictures, c.core);
        EXPECT_EQ(load_pictures(), kMissing);
    }
    /* one picture, picture 1 chosen: the black cover and the mark only */
    loading_fade_set_picture(1);
    begin_over_white();
    run_frames(62);
    EXPECT_EQ(loading_fade_is_covered(), 1);
    EXPECT_LT(at(320, 231)[0] + at(320, 231)[1], 8);
    EXPECT_NEAR(at(320, 365)[2], 150, 4);
}

TEST_F(LoadingFadeTest, CoverAlphaAndCoveredTiming)
{
    begin_over_white();
    EXPECT_EQ(loading_fade_state(), 1);
    /* the first frame has no step: the grab shows unchanged */
    draw_fade_frame();
    EXPECT_GT(at(320, 240)[0], 250);
    run_frames(15);
    /* cover 0.5: alpha 128 over the white grab */
    EXPECT_NEAR(at(320, 240)[0], 127, 3);
    /* a 0.5 s frame moves the faders by 1/30 s only */
    clock.now += 500000000;
    draw_fade_frame();
    EXPECT_NEAR(at(320, 240)[0], 119, 3);
    run_frames(14);
    /* black after 1 s, and still not covered until the picture is full */
    EXPECT_LT(at(320, 240)[0], 4);
    EXPECT_EQ(loading_fade_is_covered(), 0);
    int frames = 0;
    while (!loading_fade_is_covered() && frames < 100) {
        run_frames(1);
        frames++;
    }
    EXPECT_NEAR(frames, 29, 2);
    /* ignored while a fade runs */
    loading_fade_begin();
    EXPECT_EQ(loading_fade_state(), 1);
}

TEST_F(LoadingFadeTest, EndAfterHalfASecondFallsInAnEighth)
{
    fixture_set_env("KIVO_LOADING_TRACE", "1");
    testing::internal::CaptureStderr();
    begin_over_white();
    draw_fade_frame();
    run_frames(15);
    loading_fade_end();
    EXPECT_EQ(loading_fade_is_leaving(), 1);
    draw_fade_frame(); /* the fall starts with a frame of no time */
    run_frames(3);
    EXPECT_EQ(loading_fade_state(), 2);
    run_frames(1);
    EXPECT_EQ(loading_fade_state(), 0);
    EXPECT_EQ(loading_fade_state(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    fixture_set_env("KIVO_LOADING_TRACE", nullptr);
    EXPECT_NE(err.find("loading fade: in 0.500000\n"), std::string::npos) << err;
    EXPECT_NE(err.find("loading fade: out 0.366667\n"), std::string::npos) << err;
    EXPECT_NE(err.find("loading fade: out 0.000000\nloading fade: complete\n"), std::string::npos) << err;
    size_t complete = err.find("complete");
    EXPECT_EQ(err.find("complete", complete + 1), std::string::npos);
    /* ending when no fade runs is ignored */
    loading_fade_end();
    EXPECT_EQ(loading_fade_state(), 0);
}

TEST_F(LoadingFadeTest, FadeOutScalesToTheMenuScreen)
{
    make_disc(solid_pictures({0xFF0000, 0x00FF00}), core_with_mark(solid_pictures({0xFFFFFF})));
    load_pictures();
    loading_fade_set_picture(0);
    begin_over_white();
    run_frames(62);
    loading_fade_end();
    video_set_virtual_screen(640, 480);
    draw_fade_frame();
    /* 168 x 480 / 448 = 180 to (168 + 96) x 480 / 448 = 282.9 on the
     * 480-line screen: where the 448-line fade-in showed it */
    EXPECT_GT(at(316, 182)[0], 200);
    EXPECT_GT(at(316, 281)[0], 200);
    EXPECT_LT(at(316, 178)[0], 200);
    EXPECT_LT(at(316, 285)[0], 200);
}

TEST_F(LoadingFadeTest, PictureChoice)
{
    make_disc(solid_pictures({0xFF0000, 0x00FF00}), core_with_mark(solid_pictures({0xFFFFFF})));
    load_pictures();
    auto shown = [this](int forced) {
        loading_fade_set_picture(forced);
        begin_over_white();
        run_frames(62);
        int red = at(316, 231)[0] > 200, green = at(320, 231)[1] > 200;
        loading_fade_end();
        run_frames(10);
        loading_fade_state();
        clock.now += clock.now % 7;
        return red ? 0 : green ? 1 : -1;
    };
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(shown(1), 1);
    EXPECT_EQ(shown(0), 0);
    /* the automatic choice varies from fade to fade */
    int seen[2] = {0, 0};
    for (int i = 0; i < 12; i++) {
        int p = shown(5);
        ASSERT_GE(p, 0);
        seen[p]++;
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

} // namespace
