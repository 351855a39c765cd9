/* Disc music tracks: the ADS header's rules, decoding, the resampling to
 * 48 kHz against its integer formula worked here, a tone measured by sox,
 * loading by playlist with the name rules and the marker companion, and
 * the marker wait. */
#include "music_test_support.h"

#include "tools/fixture/fixture_sound.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <map>

namespace
{

// The sides differ in amplitude, frequency and phase, so swapped or mixed channels cannot compare
// equal.
std::vector<int16_t> short_stereo(size_t frames)
{
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; i++) {
        s.push_back((int16_t)(8000 * sin(i * 0.3)));
        s.push_back((int16_t)(-6000 * cos(i * 0.2)));
    }
    return s;
}

// Writes little-endian over bytes that are already there; the vector must reach to at + 4, as it
// is not grown.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

/* What bgm_track_mix must give for output frame k of a track, from the
 * Part's formula on the decoded frames. */
struct Expected {
    // A borrowed pointer to the track's interleaved frames, so the track has to outlive this
    // object.
    const int16_t *s;
    uint64_t frames;
    uint32_t rate;
    bool once;
    // Counted in 48000ths of a source frame, so no rounding builds up. At 22,050 Hz output frame 3
    // stands at 66,150, which is source frame 1 plus 18,150/48,000.
    uint64_t position = 0;

    void next(int16_t out[2])
    {
        uint64_t end = frames * 48000;
        // Only a track played once gets here, as the looping position is wrapped below; such a
        // track stays silent from then on. An empty track also leaves here, before the modulo by
        // zero.
        if (position >= end) {
            out[0] = out[1] = 0;
            return;
        }
        uint64_t i = position / 48000, f = position % 48000;
        // The last frame has no successor. A loop blends it into frame 0 so that the seam is
        // smooth, and a track played once holds it.
        uint64_t n = i + 1 < frames ? i + 1 : once ? i : 0;
        for (int c = 0; c < 2; c++) {
            // 64 bits are needed: a difference of 65,535 times a fraction of 47,999 is past the
            // 32-bit range. The fraction is cast to signed so that a falling slope stays negative,
            // and the division truncates toward zero, -1.5 giving -1.
            int64_t a = s[i * 2 + c], b = s[n * 2 + c];
            out[c] = (int16_t)(a + (int64_t)f * (b - a) / 48000);
        }
        // The wrap keeps the remainder instead of going back to 0, so a loop does not shift the
        // pitch or the phase at its seam.
        position += rate;
        if (!once)
            position %= end;
    }
};

} // namespace

TEST(BgmTrack, HeaderRulesRefuseTracksTheConsoleCannotPlay)
{
    const std::vector<uint8_t> body = fixture_ads_body(short_stereo(280), 512);
    struct Case {
        const char *what;
        FixtureAdsHeader h;
        bool accepted;
    };
    auto header = [](uint32_t rate, uint32_t channels, uint32_t interleave) {
        FixtureAdsHeader h;
        h.rate = rate;
        h.channels = channels;
        h.interleave = interleave;
        return h;
    };
    // The first header is complete before the others copy it, and all the copies are made before
    // any field changes below. Each one therefore differs from an accepted header in a single
    // field.
    FixtureAdsHeader odd_body = header(48000, 2, 512), big_body = odd_body, empty_body = odd_body, format = odd_body,
                     header_size = odd_body;
    // 1536 is one and a half times 1024, the size of one block for each channel at interleave 512.
    odd_body.body_size = 1536;
    // A whole pair of blocks is added, so the size is wrong only in reaching past the end of the
    // file.
    big_body.body_size = (int64_t)body.size() + 1024;
    empty_body.body_size = 0;
    format.format = 17;
    header_size.header_size = 25;
    // The refused rates of 7,999 and 48,001 lie one step outside the accepted range, so the limits
    // themselves are tested.
    const Case cases[] = {
        {"48 kHz stereo, interleave 512", header(48000, 2, 512), true},
        {"8 kHz", header(8000, 2, 512), true},
        {"22,050 Hz, interleave 256", header(22050, 2, 256), true},
        {"interleave 24", header(48000, 2, 24), false},
        {"interleave 0", header(48000, 2, 0), false},
        {"interleave 65,552", header(48000, 2, 65552), false},
        {"rate 7,999", header(7999, 2, 512), false},
        {"rate 48,001", header(48001, 2, 512), false},
        {"mono", header(48000, 1, 512), false},
        {"body not a multiple of twice the interleave", odd_body, false},
        {"body past the file", big_body, false},
        {"no body", empty_body, false},
        {"format 17", format, false},
        {"header size 25", header_size, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = fixture_ads(c.h, body);
        Track t(bgm_decode_ads(file.data(), file.size()));
        EXPECT_EQ(t != nullptr, c.accepted);
    }
    std::vector<uint8_t> good = fixture_ads(header(48000, 2, 512), body);
    std::vector<uint8_t> magic = good, second = good, frame = good;
    magic[0] = 'X';
    second[33] = 'X';
    // ADPCM frames are 16 bytes and keep the predictor in the high half of their first byte, with
    // 0 to 4 valid. The damage is in the fourth frame, so looking at the first frame alone would
    // not find it.
    frame[FIXTURE_ADS_BODY + 16 * 3] = 0x50; /* predictor 5 */
    for (const std::vector<uint8_t> *bad : {&magic, &second, &frame}) {
        Track t(bgm_decode_ads(bad->data(), bad->size()));
        EXPECT_EQ(t, nullptr);
    }
    // The buffer is whole and only the size passed in is short, so the decoder must go by the
    // size.
    Track cut(bgm_decode_ads(good.data(), 39));
    EXPECT_EQ(cut, nullptr);
}

TEST(BgmTrack, SixHundredSecondsAtItsRateIsTheLongest)
{
    /* at 8 kHz 600 s are 4,800,000 frames: blocks of 32 bytes hold 28 */
    const uint64_t longest = 8000ull * 600 / 28 * 32; /* 171,428 blocks, 4,799,984 frames */
    // One more block makes 171,429 blocks or 4,800,012 frames, 12 over the limit. The division by
    // 28 above comes first on purpose, as it drops the part of a block that would not fit.
    for (uint64_t body_size : {longest, longest + 32}) {
        FixtureAdsHeader h;
        h.rate = 8000;
        h.interleave = 16;
        // Zero bytes are ADPCM frames with predictor 0, so the content is acceptable and only the
        // length decides.
        std::vector<uint8_t> file = fixture_ads(h, std::vector<uint8_t>(body_size, 0));
        Track t(bgm_decode_ads(file.data(), file.size()));
        EXPECT_EQ(t != nullptr, body_size == longest) << body_size;
    }
}

TEST(BgmTrack, DecodesEachChannelFromItsOwnInterleavedBytes)
{
    // 1,120 frames make 40 ADPCM frames or 640 bytes for each channel, exactly ten blocks of 64,
    // so no padding adds to the decoded length.
    std::vector<int16_t> stereo = short_stereo(28 * 40);
    std::vector<uint8_t> file = fixture_ads_track(stereo, 32000, 64);
    Track t(bgm_decode_ads(file.data(), file.size()));
    ASSERT_NE(t, nullptr);
    uint64_t frames = 0;
    uint32_t rate = 0;
    const int16_t *pcm = bgm_track_pcm(t.get(), &frames, &rate);
    EXPECT_EQ(rate, 32000u);
    EXPECT_EQ(frames, 28u * 40) << "40 frames a channel, whole blocks of two";
    /* the encoder's own reading of each channel's frames, one continuous stream */
    std::vector<uint8_t> body(file.begin() + FIXTURE_ADS_BODY, file.end());
    std::vector<uint8_t> left, right;
    // Each step of 128 bytes holds 64 for the left and 64 for the right. The halves are joined
    // before decoding because the predictor carries its last samples from one block to the next.
    for (size_t at = 0; at < body.size(); at += 128) {
        left.insert(left.end(), body.begin() + (long)at, body.begin() + (long)at + 64);
        right.insert(right.end(), body.begin() + (long)at + 64, body.begin() + (long)at + 128);
    }
    std::vector<int16_t> l = fixture_adpcm_decode(left), r = fixture_adpcm_decode(right);
    ASSERT_EQ(l.size(), frames);
    for (uint64_t i = 0; i < frames; i++) {
        ASSERT_EQ(pcm[i * 2], l[i]) << i;
        ASSERT_EQ(pcm[i * 2 + 1], r[i]) << i;
    }
    // The seconds tell the play position and not the length, so they are zero before the first
    // mix.
    EXPECT_DOUBLE_EQ(bgm_track_seconds(t.get()), 0.0);
    EXPECT_EQ(bgm_track_markers(t.get(), nullptr, nullptr), 0u);
}

TEST(BgmTrack, A22050HzTrackFollowsTheIntegerFormula)
{
    std::vector<uint8_t> file = fixture_ads_track(short_stereo(28 * 8), 22050, 16);
    for (bool once : {false, true}) {
        SCOPED_TRACE(once ? "play once" : "looping");
        Track t(bgm_decode_ads(file.data(), file.size()));
        ASSERT_NE(t, nullptr);
        bgm_track_set_once(t.get(), once);
        uint64_t frames = 0;
        uint32_t rate = 0;
        // The call fills in frames and rate through its pointers, so they are put into the struct
        // afterwards.
        Expected e{bgm_track_pcm(t.get(), &frames, &rate), 0, 0, once};
        e.frames = frames;
        e.rate = rate;
        /* three times the track's length at 48 kHz, in uneven pieces */
        const int total = (int)(frames * 48000 / 22050) * 3;
        std::vector<int16_t> out((size_t)total * 2);
        // The pieces run 1, 4, 13, 40, 24, 73 and so on, never over 97, so the position must carry
        // over exactly between calls. The place is advanced by the piece just mixed before the
        // next size is worked out, and the last piece is cut to what remains.
        for (int at = 0, piece = 1; at < total; at += piece, piece = piece * 3 % 97 + 1)
            bgm_track_mix(out.data() + at * 2, std::min(piece, total - at), t.get());
        for (int k = 0; k < total; k++) {
            int16_t want[2];
            e.next(want);
            ASSERT_EQ(out[k * 2], want[0]) << "frame " << k;
            ASSERT_EQ(out[k * 2 + 1], want[1]) << "frame " << k;
        }
        EXPECT_EQ(bgm_track_finished(t.get()), once ? 1 : 0);
        // The play position wraps with the loop, so after three lengths it still lies within a
        // single one.
        if (!once) {
            EXPECT_LT(bgm_track_seconds(t.get()), (double)frames / 22050);
        }
        // A rewind makes a track that ran out playable again, which shows in the finished flag
        // going back to 0.
        bgm_track_rewind(t.get());
        EXPECT_EQ(bgm_track_finished(t.get()), 0);
    }
    // The filler of 123 shows that mixing without a track writes silence and does not just leave
    // the buffer alone.
    std::vector<int16_t> silence(8, 123);
    bgm_track_mix(silence.data(), 4, nullptr);
    EXPECT_EQ(silence, std::vector<int16_t>(8, 0));
}

TEST(BgmTrack, A1kHzToneAt22050HzIs1kHzAt48kHz)
{
    FixtureTempDir dir;
    /* 400 ADPCM frames a channel, 0.508 s */
    std::vector<uint8_t> file = fixture_ads_track(fixture_stereo_sine(1000, 22050, 11200.0 / 22050, 16000), 22050, 16);
    Track t(bgm_decode_ads(file.data(), file.size()));
    ASSERT_NE(t, nullptr);
    std::vector<int16_t> out(48000 * 2);
    bgm_track_mix(out.data(), 48000, t.get());
    // One second takes 22,050 source frames. After one pass of 11,200 the position is 10,850
    // frames, or about 0.492 s.
    EXPECT_NEAR(bgm_track_seconds(t.get()), (22050 - 11200) / 22050.0, 1e-9) << "looped once in the second";
    std::string wav = dir.file("tone.wav");
    ASSERT_TRUE(fixture_wav_write(wav, out.data(), 48000, 2, 48000));
    std::map<std::string, double> stat;
    ASSERT_TRUE(fixture_sox_stat(wav, "remix 1", stat));
    EXPECT_NEAR(stat["Rough frequency"], 1000, 10);
    EXPECT_NEAR(stat["Length (seconds)"], 1.0, 0.001);
    EXPECT_NEAR(stat["Maximum amplitude"], 16000.0 / 32768, 0.03);
}

TEST(BgmTrack, LoadsTheRecordOfItsPlaylistWithItsTexts)
{
    FixtureVolume v;
    v.add_path("/bgm/us/ads.inf", fixture_mads({racing_playlist(5)}), false);
    for (int i = 0; i < 5; i++)
        v.add_path("/bgm/us/track" + std::to_string(i) + ".ads",
                   fixture_ads_track(fixture_stereo_sine(200.0 * (i + 1), 24000, 0.05, 8000), 24000), true);
    MusicDisc d(v);
    ASSERT_NE(d.disc, nullptr);
    EXPECT_EQ(music_count_tracks(d.disc, "racing"), 5);
    EXPECT_EQ(music_count_tracks(d.disc, "goal"), 0) << "a slot without tracks";
    EXPECT_EQ(music_count_tracks(d.disc, "nonsense"), 0);
    Track t(bgm_track_load(d.disc, "racing", 7));
    ASSERT_NE(t, nullptr);
    const char *artist = nullptr;
    EXPECT_STREQ(bgm_track_texts(t.get(), &artist), "Title 2") << "7 of five is record 2";
    EXPECT_STREQ(artist, "Artist 2");
    char texts[3][BGM_TRACK_INFO_TEXT];
    ASSERT_TRUE(music_get_track_info(d.disc, 4, texts));
    EXPECT_STREQ(texts[0], "Title 4");
    EXPECT_STREQ(texts[1], "Artist 4");
    EXPECT_STREQ(texts[2], "Third 4");
    // Track information refuses an index past the end, whereas loading wraps it. A refusal also
    // empties the texts, which still held those of track 4.
    EXPECT_FALSE(music_get_track_info(d.disc, 5, texts));
    EXPECT_FALSE(music_get_track_info(d.disc, -1, texts));
    EXPECT_STREQ(texts[0], "");
    EXPECT_EQ(bgm_track_load(d.disc, "goal", 0), nullptr);
    EXPECT_EQ(bgm_track_load(nullptr, "racing", 0), nullptr);
    EXPECT_STREQ(bgm_track_texts(nullptr, &artist), "");
}

TEST(BgmTrack, FileNamesStayInTheMusicFolder)
{
    // With the extension these are 96 and 97 characters, the longest name that loads and the first
    // that does not.
    std::string longest(92, 'n'), too_long(93, 'n');
    longest += ".ads";
    too_long += ".ads";
    const struct {
        const char *what;
        std::string name;
        bool loads;
    } cases[] = {
        {"96 characters", longest, true}, {"97 characters", too_long, false},   {"two dots", "a..b.ads", false},
        {"a slash", "sub/a.ads", false},  {"a backslash", "sub\\a.ads", false}, {"empty", "", false},
    };
    std::vector<uint8_t> track = fixture_ads_track(short_stereo(56), 48000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FixtureVolume v;
        v.add_path("/bgm/us/ads.inf", fixture_mads({{"racing", {{c.name, "T", "", ""}}}}), false);
        if (c.loads)
            v.add_path("/bgm/us/" + c.name, track, false);
        // These files lie where a name with a folder in it could lead. "sub/a.ads" really exists
        // on the disc, so its refusal comes from the rule on names and not from a missing file.
        v.add_path("/bgm/us/a.ads", track, false);
        v.add_path("/bgm/us/sub/a.ads", track, false);
        v.add_path("/bgm/a.ads", track, false);
        MusicDisc d(v);
        Track t(bgm_track_load(d.disc, "racing", 0));
        EXPECT_EQ(t != nullptr, c.loads);
    }
}

TEST(BgmTrack, MarkersComeFromTheCompanionFileWhenItIsSound)
{
    const std::vector<uint32_t> times = {100, 250, 900};
    std::vector<uint8_t> good = fixture_bmrk(times, 100);
    std::vector<uint8_t> short_file = good, no_count = good, no_rate = good, past_end = good, wrapped = good,
                         magic = good;
    // One byte less than 272, the offset at which the array of times starts in the wrapped case
    // below.
    short_file.resize(271);
    put32(no_count, 16, 0);
    put32(no_rate, 8, 0);
    // Four times are claimed while the file holds three, so the array would end past the file.
    put32(past_end, 16, 4);
    /* the array's console address lies "below" a base near the top: the
     * offset is taken modulo 2^32 */
    put32(wrapped, 4, 0xFFFFFF00u);
    // The sum overflows to 0x10, and 0x10 minus 0xFFFFFF00 modulo 2^32 is 0x110, or 272 again. A
    // plain comparison of the two addresses would refuse this sound file.
    put32(wrapped, 144, 0xFFFFFF00u + 272);
    magic[3] = 'X';
    const struct {
        const char *what;
        const std::vector<uint8_t> *file;
        const char *track;
        uint32_t count;
    } cases[] = {
        {"a sound file", &good, "t.ads", 3},
        {"271 bytes", &short_file, "t.ads", 0},
        {"count 0", &no_count, "t.ads", 0},
        {"rate 0", &no_rate, "t.ads", 0},
        {"an array past the end", &past_end, "t.ads", 0},
        {"an address wrapping below the base", &wrapped, "t.ads", 3},
        {"another magic", &magic, "t.ads", 0},
        {"a track not named .ads", &good, "t.adx", 0},
    };
    std::vector<uint8_t> track = fixture_ads_track(short_stereo(56), 48000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last letter is replaced, so "t.ads" and "t.adx" both lead to "t.adm". The
        // companion is therefore on the disc for the .adx track too, and its count of 0 comes from
        // the track's extension.
        std::string name = c.track, marker = name.substr(0, name.size() - 1) + "m";
        FixtureVolume v;
        v.add_path("/bgm/us/ads.inf", fixture_mads({{"racing", {{name, "T", "", ""}}}}), false);
        v.add_path("/bgm/us/" + name, track, false);
        v.add_path("/bgm/us/" + marker, *c.file, false);
        MusicDisc d(v);
        Track t(bgm_track_load(d.disc, "racing", 0));
        ASSERT_NE(t, nullptr) << "a bad marker file leaves the track playable";
        const uint32_t *markers = nullptr;
        uint32_t rate = 0;
        ASSERT_EQ(bgm_track_markers(t.get(), &markers, &rate), c.count);
        if (c.count) {
            EXPECT_EQ(std::vector<uint32_t>(markers, markers + c.count), times);
            EXPECT_EQ(rate, 100u);
        }
    }
}

TEST(BgmTrack, TheMarkerWaitLooksOneFrameAhead)
{
    const uint32_t markers[] = {100, 250, 900}; /* 1 s, 2.5 s, 9 s at rate 100 */
    const double lead = 1.0 / 30;
    // The cursor is shared by all the steps, so each one depends on the state left by the one
    // before and their order must not change. Identity 0 differs from the first step's 7, which
    // makes that step a new track.
    BgmMarkerCursor cursor = {0, 0};
    int crossed = -1;
    struct Step {
        const char *what;
        double now;
        int32_t identity;
        double wait; /* NaN: none */
        int crossed;
        int32_t next;
    } steps[] = {
        {"a new track: crossed, the first marker", 0.0, 7, 1.0 - lead, 1, 0},
        {"before the first", 0.5, 7, 0.5 - lead, 0, 0},
        {"just before it, counting the frame ahead", 0.999 - lead, 7, 0.001, 0, 0},
        {"past it: crossed, the next", 1.0, 7, 1.5 - lead, 1, 1},
        {"past the last: none", 9.5, 7, NAN, 1, 3},
        {"still none", 10.0, 7, NAN, 0, 3},
        {"another track starts again", 10.0, 8, 1.0 - 10.0 - lead, 1, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The step before left the cursor at the marker of 2.5 s. Moving it on by hand means that
        // the jump to 9.5 s crosses just the last marker, after which the cursor equals the count
        // and there is no further wait.
        if (strcmp(s.what, "past the last: none") == 0)
            cursor.next = 2;
        double w = bgm_marker_wait(&cursor, markers, 3, 100, s.now, s.identity, &crossed);
        // NaN compares unequal to everything, itself included, so it needs its own check. The
        // waits may also be negative: the last step starts a track at 10 s, long past its first
        // marker, and gets about -9.03.
        if (isnan(s.wait))
            EXPECT_TRUE(isnan(w)) << w;
        else
            EXPECT_NEAR(w, s.wait, 1e-9);
        EXPECT_EQ(crossed, s.crossed);
        EXPECT_EQ(cursor.next, s.next);
    }
    // No markers, a count of 0 and a rate of 0 all mean no wait. The last step left crossed at 1,
    // so the 0 checked afterwards was written by these calls.
    EXPECT_TRUE(isnan(bgm_marker_wait(&cursor, nullptr, 3, 100, 0, 1, &crossed)));
    EXPECT_TRUE(isnan(bgm_marker_wait(&cursor, markers, 0, 100, 0, 1, &crossed)));
    EXPECT_TRUE(isnan(bgm_marker_wait(&cursor, markers, 3, 0, 0, 1, &crossed)));
    EXPECT_EQ(crossed, 0);
}

TEST(BgmTrack, RaceMusicSteps)
{
    // The time is the frames left divided by 60, with at least one frame, so 0 gives 1/60 s. 60
    // frames still start the cue and 61 do not, and a timer already at 0.2 is left running with
    // its level untouched.
    const struct {
        int32_t frames_left, mode, a, b;
        float timer_before, timer_after, level_after;
    } cues[] = {
        {30, 2, 0, 0, -1.0f, 0.5f, 1.0f},   {60, 3, 0, 0, -1.0f, 1.0f, 1.0f},   {0, 2, 0, 0, -1.0f, 1.0f / 60.0f, 1.0f},
        {61, 2, 0, 0, -1.0f, -1.0f, 0.25f}, {30, 1, 0, 0, -1.0f, -1.0f, 0.25f}, {30, 2, 1, 0, -1.0f, -1.0f, 0.25f},
        {30, 2, 0, 1, -1.0f, -1.0f, 0.25f}, {30, 2, 0, 0, 0.2f, 0.2f, 0.25f},
    };
    for (const auto &c : cues) {
        // The level starts at 0.25, away from the 1.0 that a started cue sets, so both outcomes
        // can be told apart.
        float timer = c.timer_before, level = 0.25f;
        music_race_end_cue(&timer, &level, c.frames_left, c.mode, c.a, c.b);
        EXPECT_FLOAT_EQ(timer, c.timer_after) << c.frames_left << " " << c.mode;
        EXPECT_FLOAT_EQ(level, c.level_after);
    }
    EXPECT_FLOAT_EQ(music_fade_fraction(1.0f, 4.0f), 0.25f);
    // A time past the length is held at 1, and a negative time counts as a finished fade too.
    EXPECT_FLOAT_EQ(music_fade_fraction(5.0f, 4.0f), 1.0f);
    EXPECT_FLOAT_EQ(music_fade_fraction(-0.1f, 4.0f), 1.0f);
    EXPECT_EQ(music_level_to_pcm(0.5f), 16384);
    // Full level is 32,768, one more than a 16-bit sample can hold, so the result needs a wider
    // type.
    EXPECT_EQ(music_level_to_pcm(2.0f), 32768);
    EXPECT_EQ(music_level_to_pcm(-3.0f), -32768);
    // The product is about -0.66; rounding down would give -1.
    EXPECT_EQ(music_level_to_pcm(-0.00002f), 0) << "truncated toward zero";
    // Converting NaN to an integer is undefined in C++, so it needs an answer of its own.
    EXPECT_EQ(music_level_to_pcm(NAN), 0);
    EXPECT_FLOAT_EQ(music_scaled_level(0.5f, 0.5f, 1), 0.25f);
    EXPECT_FLOAT_EQ(music_scaled_level(0.5f, 0.5f, 0), 0.0f);
    EXPECT_EQ(music_mode_below_two(1, 0), 1);
    EXPECT_EQ(music_mode_below_two(2, 0), 0);
    // A non-zero second argument gives 1 even for mode 3, which the first argument alone would
    // refuse.
    EXPECT_EQ(music_mode_below_two(3, 1), 1);
}
