/* The console voice model: the interpolation table's known values, block
 * decoding, envelopes, pitch and volume registers, the reverb and its
 * preset search, and the accurate renderer measured by sox. */
#include "audio/sound/sound_testing.h"

#include "tests/audio/sound/sound_test_support.h"

#include <string.h>

#include <algorithm>

namespace {

// Builds one 16-byte block: predictor and shift in byte 0, flags in byte 1, then 28 nibbles, the
// low half of each byte first. Negative values are masked to four bits, so -2 is stored as 14.
// Missing values stay 0 and any past the 28th are dropped.
std::vector<uint8_t> frame(int byte0, int flags, const std::vector<int> &values)
{
    std::vector<uint8_t> f(16, 0);
    f[0] = (uint8_t)byte0;
    f[1] = (uint8_t)flags;
    for (size_t i = 0; i < values.size() && i < 28; i++)
        f[2 + i / 2] |= (uint8_t)((values[i] & 15) << (i % 2 * 4));
    return f;
}

// The voice points into `frames` and does not own it, so the vector must outlive the voice and
// must not grow while it plays. The fields are set before the key-on because that already decodes
// the first block. The default envelopes reach full level quickly and hold it.
ConsoleVoice voice_on(const std::vector<uint8_t> &frames, uint16_t pitch, uint16_t env1 = 0x000F,
                      uint16_t env2 = 0x1FC0)
{
    ConsoleVoice v;
    memset(&v, 0, sizeof v);
    v.frames = frames.data();
    v.frame_count = (uint32_t)(frames.size() / 16);
    v.envelope1 = env1;
    v.envelope2 = env2;
    v.pitch = pitch;
    v.left = v.right = 0x3FFF;
    svoice_voice_key_on(&v);
    return v;
}

// The voice adds to the mix, so the buffer starts at zero. Left and right alternate, which puts
// the left sample of frame f at f * 2. The null argument leaves out the reverb send.
std::vector<int32_t> render(ConsoleVoice &v, int frames)
{
    std::vector<int32_t> mix((size_t)frames * 2, 0);
    svoice_voice_render(&v, mix.data(), nullptr, frames);
    return mix;
}

/* The voice's level after each step until it reaches `phase`, -1 when it
 * never does within `limit` steps. */
int steps_to_phase(ConsoleVoice &v, int phase, int limit)
{
    for (int n = 0; n < limit; n++) {
        if (v.phase == phase)
            return n;
        svoice_envelope_step(&v);
    }
    return -1;
}

VoiceParams params_for(const SoundTone &tone)
{
    VoiceParams p;
    svoice_params_init(&p, &tone, 0x3FFF, 0x3FFF, 4096, 64, 0);
    return p;
}

} // namespace

TEST(ConsoleVoice, TheInterpolationTableMeetsTheKnownValues)
{
    EXPECT_EQ(kSvoiceGauss[0], -1);
    EXPECT_EQ(kSvoiceGauss[256], 4871);
    EXPECT_EQ(kSvoiceGauss[511], 22963);
    for (int j = 1; j < 512; j++)
        ASSERT_GE(kSvoiceGauss[j], kSvoiceGauss[j - 1]) << j;
    for (int i = 0; i < 256; i++) {
        // These are the four weights that a sample mix uses at phase i. They must add up to about
        // 0x8000, which is 1.0, or a steady signal would change its level with the phase. One
        // percent allows 327 either way.
        int sum = kSvoiceGauss[255 - i] + kSvoiceGauss[511 - i] + kSvoiceGauss[256 + i] + kSvoiceGauss[i];
        ASSERT_NEAR(sum, 0x8000, 0x8000 / 100) << "phase " << i;
    }
}

TEST(ConsoleVoice, BlocksAreReadAsTheProcessorReadsThem)
{
    /* shift nibble 14 decodes as shift 9, a predictor of 5..7 as 4, on
     * the second block (the first leaves a history) */
    std::vector<int> values = {3, -2, 7, -8, 1, 0, 5};
    // Predictor 0 at shift 8 turns each nibble 4 into 4 x 4096 >> 8 = 64. The second block then
    // starts from a non-zero history, without which different predictors would agree on its first
    // sample.
    std::vector<uint8_t> lead = frame(0x08, 0, std::vector<int>(28, 4));
    auto second_block = [&](int byte0) {
        std::vector<uint8_t> frames = lead;
        for (uint8_t b : frame(byte0, 1, values))
            frames.push_back(b);
        ConsoleVoice v = voice_on(frames, 0x1000);
        // At pitch 0x1000 a frame moves on by one sample, so 28 frames use up the first block and
        // the 29th plays from the second. The voice's samples are then those of the second block.
        render(v, 29);
        EXPECT_EQ(v.block, 1u);
        return std::vector<int16_t>(v.samples, v.samples + 28);
    };
    EXPECT_EQ(second_block(0x1E), second_block(0x19));
    EXPECT_EQ(second_block(0x6C), second_block(0x4C));
    EXPECT_EQ(second_block(0x7F), second_block(0x49));
    // Guards the equalities above against a decoder that ignores the shift: value 3 gives 3 x 4096
    // >> 9 = 24 before prediction, but 3 at shift 12.
    EXPECT_NE(second_block(0x1E), second_block(0x1C));
}

TEST(ConsoleVoice, AVoiceWithoutRepeatFallsSilentAtItsEndBlock)
{
    std::vector<uint8_t> frames = frame(0x00, 0, std::vector<int>(28, 5));
    for (uint8_t b : frame(0x00, 1, std::vector<int>(28, 5)))
        frames.push_back(b);
    // Two blocks at one sample a frame last 56 frames. The second has the end flag (1) without the
    // repeat flag (2), so from frame 56 on nothing may be added to the mix.
    ConsoleVoice v = voice_on(frames, 0x1000);
    std::vector<int32_t> mix = render(v, 200);
    EXPECT_EQ(v.phase, SVOICE_OFF);
    EXPECT_EQ(v.level, 0);
    for (int f = 56; f < 200; f++)
        ASSERT_EQ(mix[f * 2], 0) << f;
    // Frame 40 lies in the second block and must sound, which shows that the end flag takes effect
    // after its block and not on entering it.
    EXPECT_NE(mix[40 * 2], 0);

    /* with the repeat flag it goes round its loop block */
    frames[16 + 1] = 3;
    frames[1] = 4;
    ConsoleVoice looping = voice_on(frames, 0x1000);
    // 2,000 frames go round the 56-sample loop some 35 times. Byte 17 holds the second block's
    // flags, now end and repeat, and the 4 in byte 1 marks block 0 as the loop start.
    render(looping, 2000);
    EXPECT_NE(looping.phase, SVOICE_OFF);
    EXPECT_EQ(looping.loop_block, 0u);
    svoice_voice_key_off(&looping);
    EXPECT_EQ(looping.phase, SVOICE_RELEASE);
    render(looping, 48000);
    EXPECT_EQ(looping.phase, SVOICE_OFF) << "released to silence";
}

/* The voice as the processor's description reads, one sample at a time:
 * Gaussian taps over the last four samples, the envelope level, doubled
 * volumes, then the envelope step and the pitch counter moving through
 * blocks. Its envelope is the model's own (svoice_envelope_step), its
 * blocks decode as the model's (tested above). */
struct ReferenceVoice {
    ConsoleVoice v;
    // The last four samples, oldest first. They are kept apart from `v.samples` because at a
    // block's start the older taps still come from the block before, whose samples have been
    // overwritten.
    int32_t h[4] = {0, 0, 0, 0};
    void render(int32_t *mix, int frames)
    {
        for (int n = 0; n < frames && v.phase != SVOICE_OFF; n++) {
            // The counter stays below 0x1000 between frames, and its top eight bits pick one of
            // 256 phases. All four table indices below therefore stay within 0 to 511.
            int i = (v.counter >> 4) & 0xFF;
            // Each product is shifted down before the sum. Adding first and shifting once would
            // round differently, and the test compares exact values.
            int32_t out = (h[0] * kSvoiceGauss[255 - i] >> 15) + (h[1] * kSvoiceGauss[511 - i] >> 15) +
                          (h[2] * kSvoiceGauss[256 + i] >> 15) + (h[3] * kSvoiceGauss[i] >> 15);
            // The four weights can add up to slightly more than 0x8000, so loud input may leave
            // the 16-bit range. The limit also keeps the products with level and volume within 32
            // bits.
            out = out < -32768 ? -32768 : out > 32767 ? 32767 : out;
            out = out * v.level >> 15;
            // The register is doubled and cut to 16 bits with its sign: 0x3000 becomes 0x6000, and
            // -0x2000 becomes -0x4000, which inverts the channel.
            mix[n * 2] += out * (int16_t)(2 * v.left) >> 15;
            mix[n * 2 + 1] += out * (int16_t)(2 * v.right) >> 15;
            // The step comes after the output, so a frame is heard at the level the step before
            // left. If the release ends here, the loop condition stops the next frame.
            svoice_envelope_step(&v);
            v.counter += v.pitch < 0x3FFF ? v.pitch : 0x3FFF;
            // A loop and not a single test, since one frame can pass several samples: the counter
            // reaches at most 0x0FFF + 0x3FFF = 0x4FFE, which is four rounds. Each one feeds the
            // taps, including samples that are never the newest at an output.
            while (v.counter >= 0x1000) {
                v.counter -= 0x1000;
                if (++v.position == 28) {
                    v.position = 0;
                    // The flags read here are those of the block just finished: 1 ends the sample
                    // and 2 with it jumps to the loop block. Without 2 the voice turns off, and
                    // the rest of the mix stays as it was.
                    uint8_t flags = v.frames[v.block * 16 + 1];
                    if (flags & 1) {
                        if (!(flags & 2)) {
                            v.phase = SVOICE_OFF;
                            v.level = 0;
                            break;
                        }
                        v.block = v.loop_block;
                    } else {
                        // A sample whose last block lacks the end flag goes back to the loop
                        // block, so the block index never runs past `frame_count`.
                        v.block = v.block + 1 < v.frame_count ? v.block + 1 : v.loop_block;
                    }
                    // The loop mark is taken from the block being entered, so it is in place
                    // before that block's own end flag is acted on. A block with flags 4, 2 and 1
                    // together would repeat itself.
                    if (v.frames[v.block * 16 + 1] & 4)
                        v.loop_block = v.block;
                    decode_block();
                }
                h[0] = h[1];
                h[1] = h[2];
                h[2] = h[3];
                h[3] = v.samples[v.position];
            }
        }
    }
    /* the block at v.block, read as the processor reads its byte 0 */
    void decode_block()
    {
        const uint8_t *frame = v.frames + v.block * 16;
        int predictor = (frame[0] >> 4) & 7, shift = frame[0] & 15;
        // Predictors 5 to 7 read as 4, which also keeps the index inside the five pairs. Shifts 13
        // to 15 read as 9.
        predictor = predictor > 4 ? 4 : predictor;
        shift = shift > 12 ? 9 : shift;
        static const int pairs[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
        int32_t s1 = v.history[0], s2 = v.history[1];
        for (int k = 0; k < 28; k++) {
            int n = (frame[2 + k / 2] >> (k % 2 * 4)) & 15;
            // Nibbles 8 to 15 stand for -8 to -1: 15 - 16 = -1.
            n = n >= 8 ? n - 16 : n;
            // The weights are in 64ths, and the 32 rounds to the nearest. With predictor 1, a
            // previous sample of 100 and nibble 0, the result is (100 x 60 + 32) >> 6 = 94.
            int32_t x = ((n * 4096) >> shift) + ((s1 * pairs[predictor][0] + s2 * pairs[predictor][1] + 32) >> 6);
            // The limit comes before the sample enters the history, so later predictions build on
            // the value that is played.
            x = x < -32768 ? -32768 : x > 32767 ? 32767 : x;
            v.samples[k] = (int16_t)x;
            s2 = s1;
            s1 = x;
        }
        // The history carries on into whichever block comes next, after a jump to the loop block
        // as well. The same block can therefore decode differently on its first and later passes.
        v.history[0] = s1;
        v.history[1] = s2;
    }
};

TEST(ConsoleVoice, RendersAsTheProcessorsDescriptionReads)
{
    /* a looping sample of 30 varied blocks (its loop from block 6), keyed
     * off halfway; pitches below, at and above one sample a frame, up to
     * three samples a frame */
    std::vector<uint8_t> frames;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same blocks on
    // every run.
    uint32_t x = 74;
    for (int f = 0; f < 30; f++) {
        // Predictors run through 0 to 4 and shifts through 6 to 12, all values that are used as
        // they stand. Block 6 carries the loop mark and block 29 the end and repeat flags.
        frames.push_back((uint8_t)((f % 5) << 4 | (6 + f % 7)));
        frames.push_back((uint8_t)(f == 29 ? 3 : f == 6 ? 4 : 0));
        for (int i = 0; i < 14; i++)
            frames.push_back((uint8_t)((x = x * 1103515245u + 12345u) >> 24));
    }
    for (uint16_t pitch : {0x0123, 0x0800, 0x1000, 0x1555, 0x2400, 0x3FFF}) {
        SCOPED_TRACE(pitch);
        ConsoleVoice model = voice_on(frames, pitch, 0x0A8E, 0x5FCA);
        model.left = 0x3000;
        model.right = -0x2000;
        ReferenceVoice reference;
        // The copy shares the sample bytes but has its own position, counter, envelope and
        // history, so the two voices advance independently.
        reference.v = model;
        // Key-on has decoded the first block without passing through the reference's taps. Sample
        // 0 must be placed by hand, because the loop pushes a sample only when the counter
        // overflows.
        reference.h[3] = model.samples[0];
        std::vector<int32_t> a(2 * 6000, 0), b(2 * 6000, 0);
        /* in uneven pieces, as callers render */
        for (int at = 0, piece = 1; at < 6000; at += piece, piece = piece * 3 % 797 + 1) {
            // Pieces grow as 1, 4, 13, 40, 121, 364 and then vary, so cuts fall inside blocks as
            // well as between them. The last piece is shortened to end at frame 6,000.
            int n = at + piece > 6000 ? 6000 - at : piece;
            if (at >= 3000 && at - piece < 3000) {
                svoice_voice_key_off(&model);
                svoice_voice_key_off(&reference.v);
            }
            svoice_voice_render(&model, &a[at * 2], nullptr, n);
            reference.render(&b[at * 2], n);
        }
        for (int f = 0; f < 6000; f++)
            ASSERT_EQ(a[f * 2], b[f * 2]) << f;
        EXPECT_EQ(a, b);
        // Two silent buffers would also be equal, so at least one value must differ from 0.
        EXPECT_NE(std::count(a.begin(), a.end(), 0), (long)a.size()) << "it sounded";
        EXPECT_EQ(model.phase, reference.v.phase);
    }
}

TEST(ConsoleVoice, PitchesAboveTheCapPlayAtTheCap)
{
    std::vector<uint8_t> frames;
    // At the cap, 300 frames cover about 1,200 samples, more than the 1,120 in these 40 blocks.
    // The comparison thus includes the end of the sample, where a voice playing faster would stop
    // sooner.
    for (int f = 0; f < 40; f++)
        for (uint8_t b : frame(0x10 | (f % 12), f == 39 ? 1 : 0, {7, -3, 2, 6, -8, 1, 4}))
            frames.push_back(b);
    ConsoleVoice at_cap = voice_on(frames, 0x3FFF), above = voice_on(frames, 0x5000), max = voice_on(frames, 0xFFFF);
    std::vector<int32_t> a = render(at_cap, 300), b = render(above, 300), c = render(max, 300);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

TEST(ConsoleVoice, EnvelopesMoveThroughTheirPhases)
{
    std::vector<uint8_t> frames = frame(0x00, 3, {1});
    const struct {
        const char *what;
        uint16_t env1;
        // Decay moves in steps and can land below its threshold, so the level is checked against a
        // range. The threshold is (nibble + 1) x 0x800: nibble 14 gives 0x7800, nibble 0 gives
        // 0x0800.
        int32_t sustain_level_at_most;
        int32_t sustain_level_at_least;
    } cases[] = {
        /* attack rate 0 (fast, linear), decay shift 8 */
        {"sustain nibble 15 enters sustain only at full level", 0x008F, 0x7FFF, 0x7FFF},
        {"sustain nibble 14 decays to 0x7800 first", 0x008E, 0x7800, 0x7000},
        {"sustain nibble 0 decays to 0x0800", 0x0080, 0x0800, 0x0700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ConsoleVoice v = voice_on(frames, 0x1000, c.env1, 0x1FC0);
        ASSERT_GE(steps_to_phase(v, SVOICE_DECAY, 100), 0);
        EXPECT_EQ(v.level, 0x7FFF);
        ASSERT_GE(steps_to_phase(v, SVOICE_SUSTAIN, 200000), 0);
        EXPECT_LE(v.level, c.sustain_level_at_most);
        EXPECT_GE(v.level, c.sustain_level_at_least);
    }

    /* release: linear (bit 5 clear) at shift 10 takes 0x7FFF / 16 steps,
     * exponential ends later */
    ConsoleVoice linear = voice_on(frames, 0x1000, 0x000F, 0x000A), exponential = voice_on(frames, 0x1000, 0x000F, 0x002A);
    // Both voices are released from sustain, which nibble 15 lets them enter at full level. Equal
    // starting levels make the two step counts comparable.
    for (ConsoleVoice *v : {&linear, &exponential}) {
        steps_to_phase(*v, SVOICE_SUSTAIN, 100);
        svoice_voice_key_off(v);
    }
    int linear_steps = steps_to_phase(linear, SVOICE_OFF, 100000);
    // Rounded up, 32,767 / 16 makes 2,048 steps; the last one takes what is left.
    EXPECT_EQ(linear_steps, (0x7FFF + 15) / 16);
    EXPECT_GT(steps_to_phase(exponential, SVOICE_OFF, 1000000), linear_steps);

    /* the slowest rates: a rising sustain at rate 127 steps once and then
     * never again */
    ConsoleVoice held = voice_on(frames, 0x1000, 0x000F, 0x1FC0);
    steps_to_phase(held, SVOICE_SUSTAIN, 100);
    int32_t level = held.level;
    for (int i = 0; i < 10000; i++)
        svoice_envelope_step(&held);
    EXPECT_EQ(held.level, level);
}

TEST(ConsoleVoice, PitchRegistersFollowKeyFineAndBend)
{
    std::vector<uint8_t> tables = fixture_console_tables();
    const uint8_t *pitch = tables.data() + SVOICE_PITCH_TABLE_OFFSET;
    // An entry stands for a sixteenth of a semitone, 12 x 16 = 192 to the octave, and the octave
    // sets the shift: 12 at the root, 11 above it, 13 below. A semitone down is -16, which wraps
    // to entry 176 one octave lower.
    auto entry = [&](int r) { return plat_read_u32le(pitch + 4 * r); };
    SoundTone tone;
    memset(&tone, 0, sizeof tone);
    tone.root = 60;
    tone.bend_range = 2;
    const struct {
        const char *what;
        int key, fine, bend, range, mode;
        // The bend moves the key by (bend - 64) x range / 4 sixteenths. Bend 63 with range 3 gives
        // -3/4: floored it is -1, entry 191 of the octave below, and truncated it is 0. Bend 0
        // with range 255 gives -4,080, some 21 octaves down, where the shift exceeds 32 bits and
        // the result must be 0.
        uint32_t expected;
    } cases[] = {
        {"the root key", 60, 0, 64, 2, 2, entry(0) >> 12},
        {"an octave up", 72, 0, 64, 2, 2, entry(0) >> 11},
        {"a sixteenth of a semitone up", 60, 1, 64, 2, 2, entry(1) >> 12},
        {"a semitone down wraps into the octave below", 59, 0, 64, 2, 2, entry(176) >> 13},
        {"a full bend down: 2 x 64 / 4 sixteenths", 60, 0, 0, 2, 2, entry(160) >> 13},
        {"a bend of -3/4 floors to -1", 60, 0, 63, 3, 2, entry(191) >> 13},
        {"and truncates toward zero in mode 1", 60, 0, 63, 3, 1, entry(0) >> 12},
        {"a huge bend up is as high as it goes", 60, 0, 127, 255, 2, 0x3FFF},
        {"a huge bend down is silent", 60, 0, 0, 255, 2, 0},
        {"three octaves up hits the cap", 96, 0, 64, 2, 2, 0x3FFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tone.fine = c.fine;
        tone.bend_range = c.range;
        VoiceParams p = params_for(tone);
        p.key16 = c.key * 16;
        p.bend = c.bend;
        p.mode = c.mode;
        EXPECT_EQ(svoice_params_pitch(&p, pitch), c.expected);
        // The call also stores its result in the parameters, and the register function below works
        // from that stored value, so this order matters.
        EXPECT_EQ(p.pitch, c.expected);
        p.pitch_scale = 2048;
        // The scale applies after the cap: 0x3FFF at half scale gives 0x1FFF, not the cap again.
        EXPECT_EQ(svoice_params_pitch_register(&p), c.expected / 2);
    }
}

TEST(ConsoleVoice, VolumesTakeTheLevelsAndThePanEntry)
{
    /* a pan table whose entries tell themselves apart: left = 127 - i / 2,
     * right = i */
    std::vector<uint8_t> pan(256);
    for (int i = 0; i < 128; i++) {
        pan[i * 2] = (uint8_t)(127 - i / 2);
        pan[i * 2 + 1] = (uint8_t)i;
    }
    SoundTone tone;
    memset(&tone, 0, sizeof tone);
    tone.volume = 127 * 127;
    // Each factor is applied and cut down in turn, so they cannot be merged without changing the
    // last digit. 16,129 becomes 16,128 and then 16,127; entry 64 makes that 8,126, and the final
    // factor 8,125.
    auto full = [](int64_t entry) { return (int32_t)(((((int64_t)16129 * 16383) >> 14) * 16383 >> 14) * entry / 127 * 16383 >> 14); };
    const struct {
        const char *what;
        int tone_pan, pan_offset;
        // The entry is tone pan + offset - 64, held within 0 to 127: 127 + 100 - 64 = 163 uses
        // 127, and 0 + 10 - 64 = -54 uses 0.
        int entry;
    } cases[] = {
        {"pan 0 with offset 64 and centre 64 uses entry 0", 0, 64, 0},
        {"the centre", 64, 64, 64},
        {"pan 127", 127, 64, 127},
        {"sums beyond 127 use entry 127", 127, 100, 127},
        {"sums below 0 use entry 0", 0, 10, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tone.pan = c.tone_pan;
        VoiceParams p;
        svoice_params_init(&p, &tone, 0x3FFF, 0x3FFF, 4096, c.pan_offset, 0);
        int16_t left, right;
        svoice_params_volume(&p, 0x3FFF, 1, pan.data(), &left, &right);
        EXPECT_EQ(left, full(127 - c.entry / 2));
        EXPECT_EQ(right, full(c.entry));
        int16_t mono_left, mono_right;
        // With the third argument 0 both sides get the mean of the stereo volumes.
        svoice_params_volume(&p, 0x3FFF, 0, pan.data(), &mono_left, &mono_right);
        EXPECT_EQ(mono_left, (left + right) / 2);
        EXPECT_EQ(mono_right, mono_left);
    }
    /* levels divide in turn, mode 2 also by its own level */
    tone.pan = 64;
    VoiceParams p;
    svoice_params_init(&p, &tone, 0x3FFF, 0x3FFF, 4096, 64, 0);
    p.level3 = 64;
    p.mode = 2;
    p.mode2_level = 100;
    int16_t left, right;
    svoice_params_volume(&p, 0x2000, 1, pan.data(), &left, &right);
    // Traced: 16,128 at half volume is 8,064, level 64 makes it 4,063 and the mode's own 100 makes
    // it 3,199. The pan entry then gives 1,612, and the last factor 1,611.
    int64_t b = (((int64_t)16129 * 16383 >> 14) * 0x2000) >> 14;
    b = b * 127 / 127 * 127 / 127 * 64 / 127 * 100 / 127;
    EXPECT_EQ(right, (int16_t)(b * 64 / 127 * 16383 >> 14));
    EXPECT_TRUE(p.reverb == 0) << "a tone without flags feeds no reverb";
}

TEST(ConsoleVoice, TheReverbPresetTableIsFoundAtAnEvenOffset)
{
    std::array<uint16_t, 32> room = fixture_reverb_preset4();
    const struct {
        const char *what;
        size_t lead;
        int preset;
        bool found;
    } cases[] = {
        {"at the start", 0, 4, true},
        {"after other data", 1000, 4, true},
        {"preset 9", 100, 9, true},
        {"at an odd offset", 1001, 4, false},
        {"preset 0", 0, 0, false},
        {"preset 10", 0, 10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> module = fixture_reverb_module(c.lead);
        ConsoleReverb r;
        memset(&r, 0, sizeof r);
        EXPECT_EQ(svoice_reverb_find_preset(&r, module.data(), module.size(), c.preset), c.found);
        if (c.found && c.preset == 4) {
            for (int i = 0; i < 32; i++)
                EXPECT_EQ(r.values[i], room[i]) << i;
        }
    }
    std::vector<uint8_t> module = fixture_reverb_module(10);
    ConsoleReverb r;
    memset(&r, 0, sizeof r);
    // The table has ten presets of 68 bytes, 680 in all, and the length given here stops one byte
    // short. Preset 4 itself lies wholly inside, so the search must ask for the complete table.
    EXPECT_FALSE(svoice_reverb_find_preset(&r, module.data(), 10 + 679, 4)) << "a table cut short";
    // The damage is in preset 3 while preset 4 is wanted. The table is recognised by more than the
    // preset asked for, so the search must fail.
    module[10 + 3 * 68 + 61] = 0; /* preset 3's left input volume */
    EXPECT_FALSE(svoice_reverb_find_preset(&r, module.data(), module.size(), 4));
}

TEST(ConsoleVoice, TheReverbRingsAtHalfRateAndWrapsItsRing)
{
    std::vector<int16_t> work(0x40000, 0);
    auto unit = [&](std::array<uint16_t, 32> values) {
        ConsoleReverb r;
        memset(&r, 0, sizeof r);
        memcpy(r.values, values.data(), sizeof r.values);
        // Each unit shares the one work buffer and clears it, so an earlier unit's tail does not
        // leak into the next. Making a new unit also ends the use of the one before.
        std::fill(work.begin(), work.end(), 0);
        r.work = work.data();
        r.size = (uint32_t)work.size();
        r.out_left = r.out_right = 0x0FFF;
        return r;
    };
    /* an impulse: silence before nothing, a tail after it */
    ConsoleReverb r = unit(fixture_reverb_preset4());
    std::vector<int32_t> send(48000 * 2, 0), mix(48000 * 2, 0);
    // The impulse fills two frames, a whole step at half rate, so it reaches the reverb whichever
    // of the two frames a step reads.
    send[0] = send[1] = 20000;
    send[2] = send[3] = 20000;
    svoice_reverb_process(&r, send.data(), mix.data(), 48000);
    int64_t energy = 0;
    for (size_t i = 0; i < mix.size(); i++)
        energy += (int64_t)mix[i] * mix[i];
    EXPECT_GT(energy, 0);
    /* half rate: each odd frame holds a step's output, each even frame the
     * mean of the last two */
    for (int f = 4; f < 2000; f += 2)
        ASSERT_EQ(mix[f * 2], (mix[(f - 1) * 2] + mix[(f - 3) * 2]) / 2) << f;

    /* all-pass addresses below their delays reach back past the ring's
     * start: wrapped, not read outside it */
    std::array<uint16_t, 32> low = fixture_reverb_preset4();
    low[SVERB_APF1_L] = low[SVERB_APF1_R] = 0x0010;
    low[SVERB_APF2_L] = low[SVERB_APF2_R] = 0x0004;
    low[SVERB_APF1_DELAY] = 0xFFF0;
    ConsoleReverb wrapped = unit(low);
    std::vector<int32_t> out(4800 * 2, 0);
    svoice_reverb_process(&wrapped, send.data(), out.data(), 4800);
    // 4,800 frames at half rate are 2,400 steps, and each moves the ring position by one.
    EXPECT_EQ(wrapped.position, 2400u);
}

TEST(ConsoleVoice, TheAccurateRendererEndsAtTheLastSoundingFrameOrTheTail)
{
    ASSERT_TRUE(have_sox());
    FixtureTempDir dir;
    std::vector<int16_t> sine = sox_sine(dir, 0.25);
    std::vector<uint8_t> bank = effect_bank(fixture_adpcm_encode(sine), {one_note(60)}, 60, 60,
                                            [] {
                                                FixtureSoundTone t;
                                                t.flags = SOUND_TONE_REVERB;
                                                t.envelope1 = 0x000F;
                                                return t;
                                            }())
                                    .build();
    std::vector<uint8_t> tables = fixture_console_tables();
    std::vector<uint8_t> module = fixture_reverb_module(64);
    OwnedPcm dry, wet;
    ASSERT_TRUE(svoice_render_sequence(bank.data(), bank.size(), 0, tables.data(), nullptr, 0, &dry.pcm, &dry.frames));
    ASSERT_TRUE(svoice_render_sequence(bank.data(), bank.size(), 0, tables.data(), module.data(), module.size(),
                                       &wet.pcm, &wet.frames));
    /* without a module: the last frame sounds; the sample lasts
     * 11,032 / 0.91875 frames at the root's pitch register */
    EXPECT_TRUE(dry.left(dry.frames - 1) || dry.right(dry.frames - 1));
    // A quarter second is 11,025 samples, padded to 394 blocks or 11,032. Divided by 0.91875 that
    // is about 12,008 frames. The slack of 100 covers the truncated pitch register and a last
    // sounding frame slightly before the sample's end.
    EXPECT_NEAR((double)dry.frames, 11032 / ((double)(plat_read_u32le(tables.data() + 256) >> 12) / 4096), 100);
    std::map<std::string, double> stat = sox_stat(dir, "accurate", dry.pcm, dry.frames, "remix -");
    EXPECT_NEAR(stat["Rough frequency"], 1000, 10);
    /* with its reverb: the tail rings on, at most 48,000 frames past the
     * voices */
    EXPECT_GT(wet.frames, dry.frames + 4800) << wet.frames << " " << dry.frames;
    EXPECT_LE(wet.frames, dry.frames + 48000 + 800);
    // The measurement begins 800 frames after the dry render's end, so what it finds is the
    // reverb's tail and not the voice.
    double tail = sox_stat(dir, "tail", wet.pcm, wet.frames, "trim " + std::to_string(dry.frames + 800) + "s")
                      ["RMS amplitude"];
    EXPECT_GT(tail, 0);

    std::vector<uint8_t> silent = effect_bank(fixture_adpcm_encode(std::vector<int16_t>(560, 0)), {one_note(60)}).build();
    OwnedPcm nothing;
    // A sequence that plays but yields only zeros counts as a failure and leaves the pointer null,
    // which lets the next call use the same holder.
    EXPECT_FALSE(svoice_render_sequence(silent.data(), silent.size(), 0, tables.data(), nullptr, 0, &nothing.pcm,
                                        &nothing.frames));
    EXPECT_EQ(nothing.pcm, nullptr);
    EXPECT_FALSE(svoice_render_sequence(bank.data(), bank.size(), 0, nullptr, nullptr, 0, &nothing.pcm,
                                        &nothing.frames))
        << "no console tables";
}
