/* The console ADPCM frame: decoded samples against the format's formula
 * worked in the test, the frame checks, sample loading, the interleaved
 * stereo body, and an independent writer and decoder in python. */
#include "tests/audio/sound/sound_test_support.h"

#include <stdlib.h>
#include <string.h>

namespace {

/* A frame of predictor, shift, flags and 28 four-bit values (-8..7). */
std::vector<uint8_t> frame(int predictor, int shift, int flags, const std::vector<int> &values)
{
    // Starting from zeros matters: the 14 data bytes hold 28 nibbles, and values not passed in
    // stay 0, so a short list still gives a whole frame.
    std::vector<uint8_t> f(16, 0);
    // Neither nibble is range-checked here, which lets the tests build frames the decoder must
    // refuse, such as predictor 5 or shift 13. A shift above 15 would spill into the predictor.
    f[0] = (uint8_t)(predictor << 4 | shift);
    f[1] = (uint8_t)flags;
    // Two values share a byte, the even index in the low nibble. The mask turns a negative into
    // its four-bit two's complement: {3, -2, 5} becomes 0xE3, 0x05. Values past the 28th are
    // dropped, since they would land outside the frame.
    for (size_t i = 0; i < values.size() && i < 28; i++)
        f[2 + i / 2] |= (uint8_t)((values[i] & 15) << (i % 2 * 4));
    return f;
}

std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>> &frames)
{
    std::vector<uint8_t> out;
    for (const auto &f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

// Copies the decoder's malloc'd buffer into a vector and frees it, so the tests never own raw
// memory. With pcm null and count 0 the range is empty, so a refused stream comes back as an empty
// vector.
std::vector<int16_t> decode(const std::vector<uint8_t> &bytes, bool *ok = nullptr)
{
    int16_t *pcm = nullptr;
    uint64_t count = 0;
    int result = sound_adpcm_decode(bytes.data(), bytes.size(), &pcm, &count);
    if (ok)
        *ok = result;
    std::vector<int16_t> out(pcm, pcm + count);
    free(pcm);
    return out;
}

} // namespace

/* The format's formula, worked here: sample = ((n * 4096) >> shift) +
 * ((s1 * c1 + s2 * c2 + 32) >> 6), clamped, the history moving on. */
std::vector<int> worked(int predictor, int shift, const std::vector<int> &values, int64_t s1, int64_t s2)
{
    // The weights are in 64ths, so 60 means 60/64. Adding 32 before the shift by 6 rounds to the
    // nearest whole sample.
    static const int pairs[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
    std::vector<int> out;
    for (int i = 0; i < 28; i++) {
        // Missing values count as 0, matching the zero nibbles that frame() leaves.
        int64_t n = i < (int)values.size() ? values[i] : 0;
        // The shift has to keep the sign: -3 at shift 4 is -12288 >> 4 = -768. The arithmetic is
        // 64-bit, leaving ample room for the sums before the clamp.
        int64_t v = ((n * 4096) >> shift) + ((s1 * pairs[predictor][0] + s2 * pairs[predictor][1] + 32) >> 6);
        // The clamp comes before the history update, so later predictions build on the clamped
        // sample and not on the raw sum.
        v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
        out.push_back((int)v);
        // s2 must take the old s1 first; the other order would put the new sample in both.
        s2 = s1;
        s1 = v;
    }
    return out;
}

TEST(SoundAdpcm, SamplesFollowThePredictorPairsShiftsAndClamping)
{
    /* A first frame at predictor 0 and shift 0 sets the history (its last
     * two samples are 4096 x its last two values); the second frame is
     * the row's. */
    const struct {
        const char *what;
        // Each value becomes a sample 4096 times as large, so 1 and 2 here give a history of 4096
        // and 8192.
        int last, before_last; /* the first frame's last two values */
        int predictor, shift;
        std::vector<int> values;
        // Hand-worked numbers catch a mistake that worked() and the decoder might share. For
        // predictor 1 after a sample of 4096: (4096 * 60 + 32) >> 6 = 3840, then 3840 gives 3600.
        std::vector<int> literal; /* the second frame's first samples, by hand */
    } cases[] = {
        {"shift 12 gives the value itself", 0, 0, 0, 12, {1, -1, 7, -8}, {1, -1, 7, -8}},
        {"shift 0 scales by 4096, the negative end to -32768", 0, 0, 0, 0, {7, -8, 1}, {28672, -32768, 4096}},
        {"shift 4 keeps the sign of an arithmetic shift", 0, 0, 0, 4, {-1, -3}, {-256, -768}},
        {"predictor 1 weighs the newest sample 60/64", 1, 0, 1, 12, {0, 0}, {3840, 3600}},
        {"predictor 2 (115, -52)", 1, 2, 2, 12, {0}, {(4096 * 115 - 8192 * 52 + 32) >> 6}},
        {"predictor 3 (98, -55)", -2, 1, 3, 10, {3}, {12 + ((-8192 * 98 - 4096 * 55 + 32) >> 6)}},
        {"predictor 4 (122, -60) runs into the top and stays there", 7, 7, 4, 0, std::vector<int>(28, 7),
         {32767, 32767}},
        {"and into the bottom", -8, -8, 4, 0, std::vector<int>(28, -8), {-32768, -32768}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> lead(28, 0);
        lead[26] = c.before_last;
        lead[27] = c.last;
        // Only the second frame carries the end flag. On the first it would stop the decoder after
        // 28 samples; on neither, the stream would be refused.
        std::vector<uint8_t> bytes = join({frame(0, 0, 0, lead), frame(c.predictor, c.shift, 1, c.values)});
        std::vector<int16_t> s = decode(bytes);
        ASSERT_EQ(s.size(), 56u);
        EXPECT_EQ(s[27], c.last * 4096 > 32767 ? 32767 : c.last * 4096);
        // The history goes in newest first: s[27] as s1, s[26] as s2.
        std::vector<int> expected = worked(c.predictor, c.shift, c.values, s[27], s[26]);
        for (int i = 0; i < 28; i++)
            ASSERT_EQ(s[28 + i], expected[i]) << i;
        for (size_t i = 0; i < c.literal.size(); i++)
            EXPECT_EQ(s[28 + i], c.literal[i]) << i;
    }
}

TEST(SoundAdpcm, FramesAreCheckedAndEndAtTheEndFlag)
{
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        bool ok;
        // 28 per frame up to and including the one with the end flag (bit 0), so flags 0, 4, 3
        // give 3 * 28 = 84. A refusal gives 0, even when good frames came before the bad one.
        size_t samples;
    } cases[] = {
        {"an end flag on the first frame gives 28 samples", join({frame(0, 12, 1, {1}), frame(0, 12, 1, {2})}), true,
         28},
        {"the end flag of the third frame", join({frame(1, 3, 0, {}), frame(2, 3, 4, {}), frame(3, 3, 3, {})}), true,
         84},
        {"predictor nibble 5", join({frame(5, 0, 1, {})}), false, 0},
        {"shift 13", join({frame(0, 13, 1, {})}), false, 0},
        {"flags 8", join({frame(0, 0, 8, {})}), false, 0},
        {"a bad frame after good ones", join({frame(0, 0, 0, {}), frame(0, 15, 1, {})}), false, 0},
        {"data ending before an end flag", join({frame(0, 0, 0, {}), frame(0, 0, 2, {})}), false, 0},
        {"a cut frame", std::vector<uint8_t>(15, 0), false, 0},
        {"nothing", {}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        std::vector<int16_t> s = decode(c.bytes, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(s.size(), c.samples);
    }

    /* 48,000 frames is the most a sample may hold */
    std::vector<uint8_t> long_sample(48000 * 16, 0);
    // Byte 1 of a frame is its flags, so this ends the sample on the last allowed frame. The
    // all-zero frames before it are valid silence.
    long_sample[47999 * 16 + 1] = 1;
    bool ok = false;
    EXPECT_EQ(decode(long_sample, &ok).size(), 48000u * 28);
    EXPECT_TRUE(ok);
    // The old end flag has to go, or the walk would stop at frame 48,000 and never reach the one
    // over the limit.
    long_sample[47999 * 16 + 1] = 0;
    long_sample.resize(48001 * 16, 0);
    long_sample[48000 * 16 + 1] = 1;
    decode(long_sample, &ok);
    EXPECT_FALSE(ok);
}

TEST(SoundAdpcm, SampleLoadKeepsTheLoopAndExactlyTheWalkedFrames)
{
    const struct {
        const char *what;
        std::vector<int> flags;
        // Counted in samples, not frames: a loop start (flag 4) on the second frame is 28, on the
        // third 56.
        uint64_t loop_start;
        int loops;
    } cases[] = {
        {"no loop flags", {0, 0, 1}, 0, 0},
        {"repeat without a loop start loops from 0", {0, 0, 3}, 0, 1},
        {"the last loop start wins", {4, 4, 0, 3}, 28, 1},
        {"a loop start on the end frame", {0, 0, 7}, 56, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<uint8_t>> frames;
        for (int f : c.flags)
            frames.push_back(frame(1, 6, f, {3, -2, 5}));
        std::vector<uint8_t> bytes = join(frames);
        // 0x77 would read as predictor 7, which has no weight pair, so a walk running past the end
        // flag would fail the load.
        bytes.insert(bytes.end(), 32, 0x77); /* after the end: not part of the sample */
        SoundSample s;
        ASSERT_TRUE(sound_sample_load(&s, bytes.data(), bytes.size()));
        EXPECT_EQ(s.count, c.flags.size() * 28);
        EXPECT_EQ(s.loop_start, c.loop_start);
        EXPECT_EQ(s.loops, c.loops);
        ASSERT_EQ(s.frame_count, c.flags.size());
        // The sample keeps the undecoded frames next to the PCM, and they must match the input
        // byte for byte.
        EXPECT_EQ(memcmp(s.frames, bytes.data(), c.flags.size() * 16), 0);
        sound_sample_free(&s);
        EXPECT_EQ(s.pcm, nullptr);
    }
    SoundSample s;
    std::vector<uint8_t> bad = frame(0, 14, 1, {});
    EXPECT_FALSE(sound_sample_load(&s, bad.data(), bad.size()));
    // A refused load must leave both pointers null, so the caller has nothing to free.
    EXPECT_EQ(s.pcm, nullptr);
    EXPECT_EQ(s.frames, nullptr);
}

TEST(SoundAdpcm, StereoBodiesInterleaveChannelsAndCarryHistories)
{
    /* interleave 32: two frames of the left channel, then two of the
     * right, each block continuing both channels' histories */
    std::vector<uint8_t> body;
    // Each block is 32 bytes of left and 32 of right, so two blocks make 128 bytes: four frames
    // per channel.
    for (int block = 0; block < 2; block++) {
        for (int f = 0; f < 2; f++)
            for (uint8_t b : frame(1, 12, block == 1 && f == 1 ? 1 : 0, {block == 0 && f == 0 ? 5 : 0}))
                body.push_back(b);
        // Predictor 0 uses no history, so the values -1, -2, -3, -4 show which right-channel frame
        // landed where.
        for (int f = 0; f < 2; f++)
            for (uint8_t b : frame(0, 12, 0, {-(block * 2 + f + 1)}))
                body.push_back(b);
    }
    int16_t *pcm = nullptr;
    uint64_t frames = 0;
    ASSERT_TRUE(sound_adpcm_decode_stereo(body.data(), body.size(), 32, &pcm, &frames));
    ASSERT_EQ(frames, 4u * 28);
    /* left: 5, then predictor 1 decays it through all four frames, the
     * end flag of the last one not stopping anything */
    int expected = 5;
    EXPECT_EQ(pcm[0], 5);
    for (uint64_t f = 1; f < frames; f++) {
        // (5 * 60 + 32) >> 6 is 332 >> 6 = 5, so rounding holds the value at 5. A history lost at
        // a frame or block border would show as 0.
        expected = (expected * 60 + 32) >> 6;
        ASSERT_EQ(pcm[f * 2], expected) << f;
    }
    /* right: each frame's first value, then zeros */
    for (int f = 0; f < 4; f++) {
        // The output alternates left and right, so the right channel sits at odd indexes: frame 2
        // starts at 56 * 2 + 1 = 113 and holds -3.
        EXPECT_EQ(pcm[(f * 28) * 2 + 1], -(f + 1));
        EXPECT_EQ(pcm[(f * 28 + 1) * 2 + 1], 0);
    }
    free(pcm);

    const struct {
        const char *what;
        size_t size;
        // The interleave must be a nonzero whole number of 16-byte frames, which 24 is not. The
        // body must hold whole left and right pairs: 112 bytes is not a multiple of 64.
        uint32_t interleave;
    } refused[] = {{"interleave 0", body.size(), 0},
                   {"interleave 24", body.size(), 24},
                   {"a body not a multiple of twice the interleave", body.size() - 16, 32},
                   {"an empty body", 0, 32}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sound_adpcm_decode_stereo(body.data(), c.size, c.interleave, &pcm, &frames));
        // pcm still holds the freed address and frames still 112 on the first pass, so these
        // checks prove that a refusal clears both outputs.
        EXPECT_EQ(pcm, nullptr);
        EXPECT_EQ(frames, 0u);
    }
    body[16 * 5] = 0x0D; /* shift 13 in a right-channel frame */
    EXPECT_FALSE(sound_adpcm_decode_stereo(body.data(), body.size(), 32, &pcm, &frames));
}

TEST(SoundAdpcm, OurEncoderRoundTripsThroughTheDecoder)
{
    std::vector<int16_t> sine = fixture_sine(1000, 44100, 28 * 40, 20000);
    std::vector<uint8_t> frames = fixture_adpcm_encode(sine, 3);
    bool ok = false;
    std::vector<int16_t> s = decode(frames, &ok);
    ASSERT_TRUE(ok);
    // Two separate decoders must agree exactly before the error is measured, so a large error then
    // points to the encoder.
    ASSERT_EQ(s, fixture_adpcm_decode(frames));
    double error = 0, signal = 0;
    for (size_t i = 0; i < sine.size(); i++) {
        // The cast makes the product a double; a difference near 65535 squared would overflow an
        // int.
        error += (double)(s[i] - sine[i]) * (s[i] - sine[i]);
        signal += (double)sine[i] * sine[i];
    }
    EXPECT_LT(error / signal, 1e-3) << "the search over predictors and shifts keeps a sine clean";
}

TEST(SoundAdpcm, AnIndependentPythonDecoderAgrees)
{
    FixtureTempDir dir;
    ASSERT_TRUE(run_python_reference(dir));
    std::vector<uint8_t> frames = fixture_read_file(dir.file("frames.bin"));
    std::vector<uint8_t> expected = fixture_read_file(dir.file("frames.pcm"));
    ASSERT_FALSE(frames.empty());
    bool ok = false;
    std::vector<int16_t> s = decode(frames, &ok);
    ASSERT_TRUE(ok);
    // Two bytes per sample. The size is settled first so that memcmp can't read past either
    // buffer.
    ASSERT_EQ(s.size() * 2, expected.size());
    EXPECT_EQ(memcmp(s.data(), expected.data(), expected.size()), 0);
}
