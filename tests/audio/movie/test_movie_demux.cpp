/* A movie's sound: our ADS tracks in private stream 1 packets, spliced
 * between the packs of an ffmpeg-written stream or of packs of our own,
 * found by their track number and decoded; the stream and track rules
 * that refuse the rest. */
#include "movie_test_support.h"

#include "audio/music/music.h"

#include <stdlib.h>
#include <string.h>

namespace
{

/* An MPEG-2 pack header with `stuffing` bytes after it. */
std::vector<uint8_t> pack(uint8_t stuffing = 0)
{
    std::vector<uint8_t> p = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, (uint8_t)(0xF8 | stuffing)};
    p.insert(p.end(), stuffing, 0xFF);
    return p;
}

/* Packs of our own, one packet of `chunk` bytes of the track each. */
std::vector<uint8_t> stream(const std::vector<uint8_t> &ads, uint8_t track, size_t chunk = 2000)
{
    std::vector<uint8_t> s;
    for (size_t at = 0; at < ads.size(); at += chunk) {
        std::vector<uint8_t> p = pack(),
                             q = fixture_private_packet(track, ads.data() + at, std::min(chunk, ads.size() - at));
        s.insert(s.end(), p.begin(), p.end());
        s.insert(s.end(), q.begin(), q.end());
    }
    return s;
}

void append(std::vector<uint8_t> &to, const std::vector<uint8_t> &more)
{
    to.insert(to.end(), more.begin(), more.end());
}

struct Demuxed {
    int ok = 0;
    int16_t *pcm = nullptr;
    size_t frames = 0;
    Demuxed(const std::vector<uint8_t> &movie, int32_t track)
    {
        ok = movie_demux_audio_track(movie.data(), movie.size(), track, &pcm, &frames);
    }
    ~Demuxed() { free(pcm); }
};

} // namespace

TEST(MovieDemux, TheWantedSubStreamOfAnFfmpegMovie)
{
    const std::vector<uint8_t> &movie = tool_movie(false);
    ASSERT_FALSE(movie.empty());
    std::vector<uint8_t> ads = sound_track(1000, 0.3);
    /* garbage between the packs, with a start code's first bytes in it */
    std::vector<uint8_t> spliced = fixture_movie_with_sound(movie, 2, ads, 1500, {0x00, 0x00, 0x07, 0x00, 0x01, 0x42});
    Demuxed two(spliced, 2), one(spliced, 1);
    ASSERT_TRUE(two.ok);
    EXPECT_FALSE(one.ok);
    EXPECT_EQ(one.pcm, nullptr);
    EXPECT_EQ(one.frames, 0u);
    /* the same PCM as the track decoded on its own */
    BgmTrack *t = bgm_decode_ads(ads.data(), ads.size());
    ASSERT_NE(t, nullptr);
    uint64_t frames = 0;
    const int16_t *pcm = bgm_track_pcm(t, &frames, nullptr);
    ASSERT_EQ(two.frames, frames);
    EXPECT_EQ(memcmp(two.pcm, pcm, frames * 4), 0);
    bgm_track_destroy(t);
}

TEST(MovieDemux, StreamRulesRefuseTheTrack)
{
    std::vector<uint8_t> ads = sound_track(500, 0.1);
    std::vector<uint8_t> good = stream(ads, 3);
    std::vector<uint8_t> other_streams = good, ended = good, stuffing_past = good, mpeg1 = pack(), cut = good,
                         no_marker = good, too_short = good, no_header = good, empty_first = good;
    /* other packets and sub-streams before ours: skipped */
    std::vector<uint8_t> video = {0, 0, 1, 0xE0, 0, 4, 1, 2, 3, 4};
    std::vector<uint8_t> ac3 = fixture_private_packet(3, ads.data(), 100);
    ac3[9] = 0x80;
    std::vector<uint8_t> front = video;
    append(front, ac3);
    append(front, fixture_private_packet(4, ads.data(), 100));
    other_streams.insert(other_streams.begin(), front.begin(), front.end());
    /* the program end stops the scan: a broken packet after it is never read */
    append(ended, {0, 0, 1, 0xB9, 0, 0, 1, 0xBD, 0xFF, 0xFF});
    append(stuffing_past, pack(7));
    stuffing_past.resize(stuffing_past.size() - 1);
    mpeg1[4] = 0x21; /* an MPEG-1 pack */
    append(mpeg1, good);
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> unmarked = fixture_private_packet(3, ads.data(), 16);
    unmarked[6] = 0x01;
    no_marker.insert(no_marker.begin(), unmarked.begin(), unmarked.end());
    std::vector<uint8_t> tiny = {0, 0, 1, 0xBD, 0, 2, 0x81, 0};
    too_short.insert(too_short.begin(), tiny.begin(), tiny.end());
    std::vector<uint8_t> headerless = {0, 0, 1, 0xBD, 0, 5, 0x81, 0, 0, 0xFF, 0xA1};
    no_header.insert(no_header.begin(), headerless.begin(), headerless.end());
    /* a packet of our track with nothing after its sub-stream header, before
     * any sound was collected */
    std::vector<uint8_t> empty = fixture_private_packet(3, ads.data(), 0);
    empty_first.insert(empty_first.begin(), empty.begin(), empty.end());
    const struct {
        const char *what;
        const std::vector<uint8_t> *movie;
        int32_t track;
        int ok;
    } cases[] = {
        {"our packs", &good, 3, 1},
        {"other streams and sub-streams first", &other_streams, 3, 1},
        {"the program end", &ended, 3, 1},
        {"track 0", &good, 0, 0},
        {"track 256", &good, 256, 0},
        {"a pack's stuffing past the end", &stuffing_past, 3, 0},
        {"an MPEG-1 pack", &mpeg1, 3, 0},
        {"a packet cut by the end", &cut, 3, 0},
        {"a packet without the MPEG-2 marker", &no_marker, 3, 0},
        {"a packet of 8 bytes", &too_short, 3, 0},
        {"a payload shorter than the sub-stream header", &no_header, 3, 0},
        {"an empty payload of our track first", &empty_first, 3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Demuxed d(*c.movie, c.track);
        EXPECT_EQ(d.ok, c.ok);
        EXPECT_EQ(d.pcm != nullptr, c.ok != 0);
    }
    Demuxed three_bytes(std::vector<uint8_t>{0, 0, 1}, 3);
    EXPECT_FALSE(three_bytes.ok);
}

TEST(MovieDemux, OnlyA48kHzStereoTrackOfLessThan600Seconds)
{
    FixtureAdsHeader mono, odd;
    mono.channels = 1;
    odd.body_size = 1536;
    std::vector<uint8_t> body = fixture_ads_body(fixture_stereo_sine(440, 48000, 0.05, 9000), 512);
    const struct {
        const char *what;
        std::vector<uint8_t> ads;
        int ok;
    } cases[] = {
        {"48 kHz stereo", sound_track(440, 0.05), 1},
        {"44.1 kHz", sound_track(440, 0.05, 44100), 0},
        {"mono", fixture_ads(mono, body), 0},
        {"a body not a multiple of twice the interleave", fixture_ads(odd, body), 0},
        {"not ADS", std::vector<uint8_t>(200, 1), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Demuxed d(stream(c.ads, 1), 1);
        EXPECT_EQ(d.ok, c.ok);
    }
}

/* 600 s at 48 kHz would be 32,914,285.7 bytes: blocks of 128 bytes (an
 * interleave of 64) reach 32,914,304 exactly, which is refused; one block
 * less is accepted. The body is silence (frames of zeros). */
TEST(MovieDemux, TheLongestTrackIsJustUnder600Seconds)
{
    for (uint64_t body_size : {32914304ull, 32914304ull - 128}) {
        SCOPED_TRACE(body_size);
        FixtureAdsHeader h;
        h.interleave = 64;
        std::vector<uint8_t> ads = fixture_ads(h, std::vector<uint8_t>(body_size, 0));
        Demuxed d(stream(ads, 1, 65000), 1);
        EXPECT_EQ(d.ok, body_size < 32914304ull);
        if (d.ok) {
            EXPECT_EQ(d.frames, body_size / 32 * 28);
        }
    }
}

TEST(MovieDemux, ASubStreamOver64MiBIsRefused)
{
    FixtureAdsHeader h;
    h.interleave = 64;
    std::vector<uint8_t> ads = fixture_ads(h, std::vector<uint8_t>(128, 0));
    ads.resize(64ull << 20, 0);
    std::vector<uint8_t> exactly = stream(ads, 1, 65000);
    Demuxed fits(exactly, 1);
    EXPECT_TRUE(fits.ok) << "64 MiB collected, its track in front";
    append(exactly, stream(std::vector<uint8_t>(1, 0), 1));
    Demuxed over(exactly, 1);
    EXPECT_FALSE(over.ok);
}
