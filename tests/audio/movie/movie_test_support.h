/* What the movie tests share: the ffmpeg tool's movies (made once per
 * run), our sound track for them, and owned players. */
#ifndef KIVO_TESTS_AUDIO_MOVIE_TEST_SUPPORT_H
#define KIVO_TESTS_AUDIO_MOVIE_TEST_SUPPORT_H

#include "audio/movie/movie_testing.h"

#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_movie.h"
#include "tools/fixture/fixture_music.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct PlayerCloser {
    void operator()(MoviePlayer *m) const { movie_close(m); }
};
using Player = std::unique_ptr<MoviePlayer, PlayerCloser>;

struct DecoderCloser {
    void operator()(MovieDecoder *d) const { movie_decoder_close(d); }
};
using Decoder = std::unique_ptr<MovieDecoder, DecoderCloser>;

/* The tool's movies of this run: 8 frames, progressive and with fields. */
inline const std::vector<uint8_t> &tool_movie(bool fields)
{
    static FixtureTempDir dir;
    static std::vector<uint8_t> movies[2];
    std::vector<uint8_t> &m = movies[fields];
    if (m.empty()) {
        std::string error;
        m = fixture_movie_ffmpeg(dir, 8, fields, &error);
        EXPECT_FALSE(m.empty()) << error;
    }
    return m;
}

/* A 48 kHz ADS track of a `hz` sine, `seconds` long. */
inline std::vector<uint8_t> sound_track(double hz, double seconds, uint32_t rate = 48000)
{
    return fixture_ads_track(fixture_stereo_sine(hz, rate, seconds, 12000), rate);
}

#endif
