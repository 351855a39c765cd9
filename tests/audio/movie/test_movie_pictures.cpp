/* The menu pictures: IPU sets of the fixture's dummy pictures, decoded in
 * batches by height (448 first, then 512). FFmpeg has no IPU encoder, so
 * no real IPU picture can be made here: the batches' order, their lines
 * and their failures are what these cases check, not decoded pixels. */
#include "movie_test_support.h"

#include "tools/fixture/fixture_ipua.h"

#include <stdlib.h>
#include <string.h>

namespace
{

std::vector<uint8_t> picture_set(const std::vector<uint32_t> &heights)
{
    std::vector<FixtureIpuaPicture> pictures;
    for (size_t i = 0; i < heights.size(); i++) {
        FixtureIpuaPicture p;
        p.name = "picture" + std::to_string(i);
        p.height = heights[i];
        p.body = fixture_ipum_body((uint32_t)i + 1, 600);
        pictures.push_back(p);
    }
    return fixture_ipua_write(pictures);
}

/* The IPU lines a decode printed. */
std::vector<std::string> ipu_lines(const std::string &err)
{
    return fixture_lines_starting(fixture_text_lines(err), "movie: linked libav IPU: ");
}

} // namespace

TEST(MoviePictures, ABatchOfDummyPicturesFailsWhole)
{
    std::vector<uint8_t> bytes = picture_set({448, 512, 448});
    PictureArchive set;
    ASSERT_TRUE(asset_open_ipua(&set, bytes.data(), bytes.size()));
    uint64_t size = 0;
    uint8_t *stream = asset_join_ipua_pictures(&set, 448, &size);
    ASSERT_NE(stream, nullptr);
    testing::internal::CaptureStderr();
    uint8_t *pictures = movie_decode_ipu_stream(stream, (size_t)size, 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pictures, nullptr);
    std::vector<std::string> lines = ipu_lines(err);
    ASSERT_EQ(lines.size(), 1u) << err;
    /* the decoder opens the stream and refuses its first picture */
    EXPECT_EQ(lines[0].rfind("movie: linked libav IPU: picture=0/2 decode=-", 0), 0u) << lines[0];
    free(stream);
}

TEST(MoviePictures, HeightsAreDecodedInTurnAndAFailureFreesAll)
{
    const struct {
        const char *what;
        std::vector<uint32_t> heights;
        const char *batch; /* the count of the one batch that was tried */
    } cases[] = {
        {"448 before 512", {512, 448, 512, 448, 448}, "/3 "},
        {"512 alone", {512, 512}, "/2 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = picture_set(c.heights);
        PictureArchive set;
        ASSERT_TRUE(asset_open_ipua(&set, bytes.data(), bytes.size()));
        testing::internal::CaptureStderr();
        uint8_t **pictures = movie_decode_pictures(&set);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(pictures, nullptr);
        std::vector<std::string> lines = ipu_lines(err);
        ASSERT_EQ(lines.size(), 1u) << err;
        EXPECT_EQ(lines[0].rfind("movie: linked libav IPU: picture=0" + std::string(c.batch) + "decode=-", 0), 0u)
            << lines[0];
    }
}

TEST(MoviePictures, StreamsThatAreNoIpuStreams)
{
    std::vector<uint8_t> not_ipum(64, 0);
    memcpy(not_ipum.data(), "ipua", 4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(movie_decode_ipu_stream(not_ipum.data(), not_ipum.size(), 1), nullptr);
    memcpy(not_ipum.data(), "ipum", 4);
    EXPECT_EQ(movie_decode_ipu_stream(not_ipum.data(), 15, 1), nullptr) << "15 bytes";
    EXPECT_EQ(movie_decode_ipu_stream(not_ipum.data(), not_ipum.size(), 0), nullptr) << "no pictures";
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ipu_lines(err).empty()) << err;
    EXPECT_EQ(movie_decode_pictures(nullptr), nullptr);
}
