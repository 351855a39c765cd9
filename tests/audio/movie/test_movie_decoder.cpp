/* The movie decoder: its pictures of the ffmpeg tool's movies against the
 * tool's own decode through the same filter chains (within 1 a
 * channel), looping, the in-memory I/O, and movies it refuses. */
#include "movie_test_support.h"

#include <stdlib.h>
#include <string.h>

namespace
{

const char kFieldsChain[] = "il=l=i:c=i,setfield=tff,yadif=mode=send_field:parity=tff,fps=60000/1001,"
                            "scale=640:448:in_range=full:out_range=full,format=rgba";
const char kFramesChain[] = "fps=30000/1001,scale=640:448:in_range=full:out_range=full,format=rgba";

/* Every picture the decoder gives, up to `most`. */
std::vector<std::vector<uint8_t>> decode_all(const std::vector<uint8_t> &movie, bool fields, int loop, int most,
                                             int *last = nullptr)
{
    std::vector<std::vector<uint8_t>> pictures;
    Decoder d(movie_decoder_open(movie.data(), movie.size(), fields, loop));
    EXPECT_NE(d, nullptr);
    if (!d)
        return pictures;
    std::vector<uint8_t> picture(MOVIE_PICTURE_BYTES);
    int r = 0;
    while ((int)pictures.size() < most && (r = movie_decoder_next_frame(d.get(), picture.data())) == 1)
        pictures.push_back(picture);
    if (last)
        *last = r;
    return pictures;
}

int largest_difference(const uint8_t *a, const uint8_t *b, size_t n)
{
    int most = 0;
    for (size_t i = 0; i < n; i++)
        most = std::max(most, abs((int)a[i] - (int)b[i]));
    return most;
}

} // namespace

TEST(MovieDecoder, PicturesMatchTheToolsThroughTheSameChain)
{
    FixtureTempDir dir;
    for (bool fields : {false, true}) {
        SCOPED_TRACE(fields ? "fields" : "frames");
        const std::vector<uint8_t> &movie = tool_movie(fields);
        ASSERT_FALSE(movie.empty());
        std::vector<uint8_t> theirs = fixture_movie_ffmpeg_pictures(dir, movie, fields ? kFieldsChain : kFramesChain);
        ASSERT_FALSE(theirs.empty()) << "the tool's decode";
        int last = 99;
        std::vector<std::vector<uint8_t>> ours = decode_all(movie, fields, 0, 100, &last);
        EXPECT_EQ(last, 0) << "the end of the movie";
        ASSERT_EQ(ours.size() * MOVIE_PICTURE_BYTES, theirs.size());
        EXPECT_EQ(ours.size(), fields ? 16u : 8u) << "a picture per field";
        for (size_t k = 0; k < ours.size(); k++)
            EXPECT_LE(largest_difference(ours[k].data(), theirs.data() + k * MOVIE_PICTURE_BYTES, MOVIE_PICTURE_BYTES),
                      1)
                << "picture " << k;
        EXPECT_NE(ours.front(), ours.back()) << "the picture moves";
    }
}

TEST(MovieDecoder, ALoopingMovieStartsAgainAtItsFirstPicture)
{
    const std::vector<uint8_t> &movie = tool_movie(false);
    ASSERT_FALSE(movie.empty());
    std::vector<std::vector<uint8_t>> pictures = decode_all(movie, false, 1, 20);
    ASSERT_EQ(pictures.size(), 20u);
    EXPECT_EQ(largest_difference(pictures[0].data(), pictures[8].data(), MOVIE_PICTURE_BYTES), 0);
    EXPECT_EQ(largest_difference(pictures[3].data(), pictures[11].data(), MOVIE_PICTURE_BYTES), 0);
}

/* A broken program stream (found by fuzzing) whose frames reach the
 * filters but give no picture: looping, it would start again for ever;
 * it ends as it does without looping. */
TEST(MovieDecoder, ALoopingMovieWithoutPicturesEnds)
{
    static const uint8_t kMovie[] = {
    0x00, 0x00, 0x04, 0x00, 0x04, 0x01, 0x86, 0x66, 0xcf, 0xf8, 0x00, 0x00, 0x01, 0xbb, 0x00, 0x09,
    0xc3, 0xe6, 0x00, 0x00, 0x01, 0xe0, 0x05, 0xeb, 0x80, 0xc1, 0x0e, 0x31, 0x00, 0x1d, 0x03, 0x77,
    0x07, 0x11, 0x00, 0x03, 0x5f, 0x91, 0x10, 0x60, 0xe6, 0xff, 0x00, 0x00, 0x01, 0xb3, 0x04, 0x00,
    0x00, 0x00, 0x01, 0xbb, 0x00, 0x09, 0xc3, 0x33, 0x67, 0x00, 0x21, 0xff, 0xe0, 0xe0, 0xe6, 0x00,
    0x00, 0x01, 0xe0, 0x05, 0xeb, 0x80, 0xc1, 0x0e, 0x31, 0x00, 0x1d, 0x03, 0x77, 0x07, 0x11, 0x00,
    0x03, 0x5f, 0x91, 0x10, 0x60, 0xe6, 0xff, 0x00, 0x00, 0x01, 0xb3, 0x04, 0x00, 0x30, 0x24, 0xff,
    0xff, 0xe0, 0x18, 0x00, 0x00, 0x01, 0xb5, 0x14, 0x8a, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x40, 0xc1, 0x5d, 0x0b, 0x6a, 0xac, 0x00, 0x75, 0x52, 0xe0, 0x0b, 0x40, 0xc8, 0x00, 0x23, 0xea,
    0x00, 0xb0, 0x67, 0x13, 0x8d, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x97, 0xff, 0xfb, 0x80, 0x00,
    0x00, 0x01, 0xb5, 0x81, 0x1f, 0xf3, 0x41, 0x80, 0x00, 0x00, 0x01, 0x01, 0x42, 0xd8, 0x33, 0xff,
    0xfc, 0xd5, 0x80, 0x71, 0x4e, 0x00, 0x00, 0x01, 0x02, 0x42, 0xac, 0x08, 0xd5, 0x60, 0x03, 0xf9,
    0xab, 0x00, 0x1c, 0x40, 0x00, 0x00, 0x01, 0x03, 0x42, 0x74, 0x70, 0x00, 0x00, 0x01, 0xbe, 0x01,
    0xec, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff,
    };
    const std::vector<uint8_t> movie(kMovie, kMovie + sizeof kMovie);
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        int last = 99;
        EXPECT_TRUE(decode_all(movie, false, loop, 4, &last).empty());
        EXPECT_EQ(last, 0) << "the end of the movie";
    }
}

/* A field movie whose sequence header says 447 lines: the two fields
 * cannot be of one height, and the field filter would read past the
 * last line. */
TEST(MovieDecoder, AFieldMovieOfAnOddHeightEndsWithAnError)
{
    std::vector<uint8_t> movie = tool_movie(true);
    ASSERT_FALSE(movie.empty());
    int patched = 0;
    for (size_t i = 0; i + 7 < movie.size(); i++)
        if (movie[i] == 0 && movie[i + 1] == 0 && movie[i + 2] == 1 && movie[i + 3] == 0xB3) {
            /* 12 bits of width, then 12 of height: 640 (0x280), 448 (0x1C0) */
            ASSERT_EQ(movie[i + 5] & 0x0F, 0x01);
            ASSERT_EQ(movie[i + 6], 0xC0);
            movie[i + 6] = 0xBF;
            patched++;
        }
    ASSERT_GT(patched, 0);
    Decoder d(movie_decoder_open(movie.data(), movie.size(), 1, 0));
    ASSERT_NE(d, nullptr);
    std::vector<uint8_t> picture(MOVIE_PICTURE_BYTES);
    EXPECT_LT(movie_decoder_next_frame(d.get(), picture.data()), 0);
}

/* Two movies one after the other in one stream, the second of another
 * size: the filters were built for the first, and the movie ends where
 * the second begins. */
TEST(MovieDecoder, PicturesThatChangeTheirSizeEndTheMovie)
{
    FixtureTempDir dir;
    std::string error;
    for (bool fields : {true, false}) {
        SCOPED_TRACE(fields ? "fields" : "frames");
        std::vector<uint8_t> movie = fixture_movie_ffmpeg(dir, 4, fields, &error);
        std::vector<uint8_t> smaller = fixture_movie_ffmpeg(dir, 4, fields, &error, "mpeg2video", "320x224");
        ASSERT_FALSE(movie.empty() || smaller.empty()) << error;
        movie.insert(movie.end(), smaller.begin(), smaller.end());
        int last = 0;
        std::vector<std::vector<uint8_t>> pictures = decode_all(movie, fields, 0, 100, &last);
        EXPECT_LT(last, 0);
        EXPECT_LE(pictures.size(), fields ? 8u : 4u) << "only the first movie's pictures";
    }
}

/* Movies of other sizes and colour spaces one after another each give
 * the tool's pictures, also where one takes over the scaler that the one
 * before it left (the same size and format, another colour matrix). */
TEST(MovieDecoder, MoviesInTurnMatchTheToolWhateverCameBefore)
{
    FixtureTempDir dir;
    std::string error;
    const struct {
        const char *size, *options;
    } movies[] = {{"640x448", ""},
                  {"320x224", ""},
                  {"320x224", "-colorspace bt709"},
                  {"640x448", "-colorspace bt709"},
                  {"640x448", ""}};
    for (const auto &m : movies) {
        SCOPED_TRACE(std::string(m.size) + " " + m.options);
        std::vector<uint8_t> movie = fixture_movie_ffmpeg(dir, 2, false, &error, "mpeg2video", m.size, m.options);
        ASSERT_FALSE(movie.empty()) << error;
        std::vector<uint8_t> theirs = fixture_movie_ffmpeg_pictures(dir, movie, kFramesChain);
        std::vector<std::vector<uint8_t>> ours = decode_all(movie, false, 0, 100);
        ASSERT_EQ(ours.size() * MOVIE_PICTURE_BYTES, theirs.size());
        for (size_t k = 0; k < ours.size(); k++)
            EXPECT_LE(largest_difference(ours[k].data(), theirs.data() + k * MOVIE_PICTURE_BYTES, MOVIE_PICTURE_BYTES),
                      1)
                << "picture " << k;
    }
}

/* The colour matrix byte of every sequence display extension of an
 * MPEG-2 stream set to `matrix`; the number of extensions changed. */
static int set_colour_matrix(std::vector<uint8_t> &movie, uint8_t matrix)
{
    int changed = 0;
    for (size_t i = 0; i + 8 < movie.size(); i++)
        if (movie[i] == 0 && movie[i + 1] == 0 && movie[i + 2] == 1 && movie[i + 3] == 0xb5 &&
            (movie[i + 4] >> 4) == 2 && (movie[i + 4] & 1)) {
            movie[i + 7] = matrix;
            changed++;
        }
    return changed;
}

/* A stream's matrix outside the known ones (a reserved number, or one no
 * standard has) plays as BT.601, like an unknown one. */
TEST(MovieDecoder, AColourMatrixOutsideTheKnownOnesPlaysAsBt601)
{
    FixtureTempDir dir;
    std::string error;
    std::vector<uint8_t> movie = fixture_movie_ffmpeg(dir, 2, false, &error, "mpeg2video", "320x224",
                                                      "-colorspace bt709 -color_primaries bt709 -color_trc bt709");
    ASSERT_FALSE(movie.empty()) << error;
    std::vector<uint8_t> bt601 = movie;
    ASSERT_GT(set_colour_matrix(bt601, 5), 0);
    std::vector<std::vector<uint8_t>> expected = decode_all(bt601, false, 0, 100);
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(decode_all(movie, false, 0, 100), expected);
    for (uint8_t matrix : {(uint8_t)8, (uint8_t)11, (uint8_t)100, (uint8_t)255}) {
        SCOPED_TRACE((int)matrix);
        std::vector<uint8_t> odd = movie;
        set_colour_matrix(odd, matrix);
        EXPECT_EQ(decode_all(odd, false, 0, 100), expected);
    }
}

TEST(MovieDecoder, MoviesItCannotPlay)
{
    FixtureTempDir dir;
    std::string error;
    std::vector<uint8_t> mpeg1 = fixture_movie_ffmpeg(dir, 4, false, &error, "mpeg1video");
    ASSERT_FALSE(mpeg1.empty()) << error;
    const std::vector<uint8_t> &movie = tool_movie(false);
    std::vector<uint8_t> cut(movie.begin(), movie.begin() + (long)movie.size() / 3);
    std::vector<uint8_t> noise(40000);
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = (uint8_t)(i * 2654435761u >> 13);
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        bool opens;
    } cases[] = {
        {"MPEG-1 video", mpeg1, false},
        {"noise", noise, false},
        {"a movie cut short", cut, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Decoder d(movie_decoder_open(c.bytes.data(), c.bytes.size(), 0, 0));
        EXPECT_EQ(d != nullptr, c.opens);
        if (!d)
            continue;
        std::vector<uint8_t> picture(MOVIE_PICTURE_BYTES);
        int n = 0, r;
        while ((r = movie_decoder_next_frame(d.get(), picture.data())) == 1)
            n++;
        EXPECT_GT(n, 0);
        EXPECT_LT(n, 8) << "what the cut stream holds";
        EXPECT_LE(r, 0);
    }
    uint8_t one = 0;
    EXPECT_EQ(movie_decoder_open(&one, 0, 0, 0), nullptr);
    EXPECT_EQ(movie_decoder_open(&one, MOVIE_SIZE_MAX + 1, 0, 0), nullptr) << "over 512 MiB, never read";
}
