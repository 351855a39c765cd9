/* The fast and the plain renderer of bank sequences: renders measured by
 * sox from a sox-made 1 kHz sine, when the fast renderer hands over to
 * the plain one, note starts, the reverb's tail and pitch slides. */
#include "tests/audio/sound/sound_test_support.h"

#include <fenv.h>
#include <math.h>
#include <string.h>

namespace {

struct Render {
    OwnedPcm pcm;
    int ok = 0;
};

void render_fast(const std::vector<uint8_t> &bank, Render &r, uint32_t sequence = 0)
{
    r.ok = sound_render_sequence(bank.data(), bank.size(), sequence, &r.pcm.pcm, &r.pcm.frames);
}

void render_plain(const std::vector<uint8_t> &bank, Render &r, uint32_t sequence = 0)
{
    r.ok = sound_render_sequence_plain(bank.data(), bank.size(), sequence, &r.pcm.pcm, &r.pcm.frames);
}

// Two failed renders do not count as the same. Success and equal frame counts are tested first, so
// memcmp runs over a length that both buffers have. A frame is 4 bytes: a 16-bit sample for the
// left and one for the right.
bool same(const Render &a, const Render &b)
{
    return a.ok && b.ok && a.pcm.frames == b.pcm.frames &&
           memcmp(a.pcm.pcm, b.pcm.pcm, (size_t)a.pcm.frames * 4) == 0;
}

// A frame sounds when either channel is non-zero. A wholly silent render gives its frame count,
// one past the last index, so the result cannot be mistaken for a start inside the render.
uint64_t first_sounding(const OwnedPcm &p)
{
    for (uint64_t f = 0; f < p.frames; f++)
        if (p.left(f) || p.right(f))
            return f;
    return p.frames;
}

/* A short sine sample (560 samples at 44.1 kHz). */
std::vector<uint8_t> short_frames()
{
    // 560 samples fill 20 blocks of 28 exactly, so the coder has no last block to pad. At the root
    // key they last 560 / 0.91875 = 609.5 output frames, less than one sixtieth of a second (800
    // frames).
    return fixture_adpcm_encode(fixture_sine(1000, 44100, 560, 16000));
}

} // namespace

TEST(SoundRender, TheRootKeyPlaysTheSampleAsFortyFourKilohertzMaterial)
{
    ASSERT_TRUE(have_sox());
    FixtureTempDir dir;
    std::vector<int16_t> sine = sox_sine(dir, 0.5); /* -6 dB: peak 0.5 */
    ASSERT_EQ(sine.size(), 22050u);
    std::vector<uint8_t> frames = fixture_adpcm_encode(sine);
    // Coding rounds the 22,050 samples up to 788 whole blocks of 28, which is 22,064. The step
    // through the sample is 44,100 / 48,000 = 0.91875 per output frame, so the root key lasts
    // 22,064 / 0.91875 = 24,015 frames, about 0.5 s. An octave up reads twice as fast and takes
    // half as long.
    const struct {
        const char *what;
        uint8_t key;
        double hz, seconds;
    } cases[] = {{"the root key", 60, 1000, 22064 / 0.91875 / 48000}, {"an octave up", 72, 2000, 22064 / 0.91875 / 96000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bank = effect_bank(frames, {one_note(c.key)}, 60, 72).build();
        Render r;
        render_fast(bank, r);
        ASSERT_TRUE(r.ok);
        std::map<std::string, double> stat = sox_stat(dir, "fast", r.pcm.pcm, r.pcm.frames, "remix -");
        EXPECT_NEAR(stat["Rough frequency"], c.hz, c.hz * 0.01);
        // Two output frames of slack, enough for rounding the fractional end of the sample but not
        // for a lost block of 28.
        EXPECT_NEAR(stat["Length (seconds)"], c.seconds, 2.0 / 48000);
        /* the right channel of a centred tone is at full share: 0.5 x 0.65 */
        std::map<std::string, double> right = sox_stat(dir, "fast", r.pcm.pcm, r.pcm.frames, "remix 2");
        EXPECT_NEAR(right["Maximum amplitude"], 0.5 * 0.65, 0.01);
    }

    /* the plain renderer, cut by a note-off after 0.25 s (120 ticks) */
    std::vector<uint8_t> events;
    // The last argument is the wait in ticks before the next event, here the note-off with
    // velocity 0. At 480 ticks a second, 120 ticks end the half-second sample halfway, so the
    // length checked below comes from the note-off and not from the sample.
    fixture_se_note(events, 60, 127, 0, 120);
    fixture_se_note(events, 60, 0, 0, 0);
    fixture_se_end(events);
    std::vector<uint8_t> bank = effect_bank(frames, {events}).build();
    Render plain;
    render_plain(bank, plain);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.pcm.frames, sound_ticks_to_frames(120));
    std::map<std::string, double> stat = sox_stat(dir, "plain", plain.pcm.pcm, plain.pcm.frames, "remix -");
    EXPECT_NEAR(stat["Rough frequency"], 1000, 10);
    std::map<std::string, double> right = sox_stat(dir, "plain", plain.pcm.pcm, plain.pcm.frames, "remix 2");
    EXPECT_NEAR(right["Maximum amplitude"], 0.5 * 0.65, 0.01);
}

TEST(SoundRender, WhatTheFastRendererCannotDoThePlainOneRenders)
{
    std::vector<uint8_t> frames = short_frames();
    // Reverb makes the two renderers tell apart: the fast one adds a tail, the plain one does not.
    // A fast render equal to the plain one byte for byte therefore shows that the plain renderer
    // made it.
    FixtureSoundTone reverb;
    reverb.flags = SOUND_TONE_REVERB;

    std::vector<uint8_t> note_off;
    fixture_se_note(note_off, 60, 127, 0, 9);
    fixture_se_note(note_off, 60, 0, 0, 0);
    fixture_se_end(note_off);
    std::vector<uint8_t> slide;
    fixture_se_note(slide, 60, 127, 0, 0);
    fixture_se_slide(slide, 4, 10, 0, 60, 0);
    fixture_se_end(slide);
    std::vector<uint8_t> sixty_four, sixty_three;
    // All 64 notes fall on tick 0, so the count alone sets this sequence apart from the one with
    // 63, which the fast renderer still takes.
    for (int i = 0; i < 64; i++)
        fixture_se_note(sixty_four, 60, 100, 0, 0);
    fixture_se_end(sixty_four);
    for (int i = 0; i < 63; i++)
        fixture_se_note(sixty_three, 60, 100, 0, 0);
    fixture_se_end(sixty_three);
    std::vector<uint8_t> late;
    // One tick past 3,840, which is 8 s at 480 ticks a second. The 3,840-tick sequence in the
    // reverb test below stays with the fast renderer and marks the other side of this limit.
    fixture_se_note(late, 60, 100, 0, 3841);
    fixture_se_note(late, 60, 100, 0, 0);
    fixture_se_end(late);

    FixtureSoundBank other_kind = effect_bank(frames, {one_note(60)}, 60, 60, reverb);
    // The tone keeps its reverb flag and just the program's kind changes, so the missing tail can
    // come from nothing but the hand-over.
    other_kind.programs[0].kind = 0x00;
    const struct {
        const char *what;
        FixtureSoundBank bank;
        bool by_plain;
    } cases[] = {
        {"a key-map note with reverb", effect_bank(frames, {one_note(60)}, 60, 60, reverb), false},
        {"63 notes", effect_bank(frames, {sixty_three}, 60, 60, reverb), false},
        {"a program of another kind, without reverb", other_kind, true},
        {"a velocity-0 note, as the note-off", effect_bank(frames, {note_off}, 60, 60, reverb), true},
        {"a slide", effect_bank(frames, {slide}, 60, 60, reverb), true},
        {"a 64th note", effect_bank(frames, {sixty_four}, 60, 60, reverb), true},
        {"a tick total over 3,840", effect_bank(frames, {late}, 60, 60, reverb), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bank = c.bank.build();
        Render fast, plain;
        render_fast(bank, fast);
        render_plain(bank, plain);
        ASSERT_TRUE(fast.ok);
        ASSERT_TRUE(plain.ok);
        EXPECT_EQ(same(fast, plain), c.by_plain);
        if (!c.by_plain) {
            EXPECT_EQ(fast.pcm.frames, plain.pcm.frames + 48000) << "the reverb's tail";
        }
    }
    Render fast;
    // A longer sample is needed here: 4,410 / 0.91875 = 4,800 frames run well past the note-off,
    // while the short sample would end by itself after 610. The note-off at tick 9 falls on step
    // (9 - 1) / 8 = 1, which is frame 800.
    render_fast(effect_bank(fixture_adpcm_encode(fixture_sine(1000, 44100, 4410, 16000)), {note_off}).build(), fast);
    EXPECT_EQ(fast.pcm.frames, 800u) << "the velocity-0 note ends the first at its start";
}

TEST(SoundRender, SequencesThatCannotSoundRenderNothing)
{
    std::vector<uint8_t> frames = short_frames();
    std::vector<uint8_t> only_off;
    fixture_se_note(only_off, 60, 0, 0, 0);
    fixture_se_end(only_off);
    FixtureSoundBank looping = effect_bank(fixture_adpcm_encode(fixture_sine(1000, 44100, 560, 16000), 2),
                                           {one_note(60)});
    FixtureSoundBank looping_other = looping;
    // The kind moves the looping tone off the fast path. In the plain renderer a loop has no end
    // of its own, so without a note-off the render is refused by both entry points.
    looping_other.programs[0].kind = 0x00;
    FixtureSoundBank missing_tone = effect_bank(frames, {one_note(61)});
    const struct {
        const char *what;
        FixtureSoundBank bank;
        bool fast, plain;
    } cases[] = {
        {"only the end", effect_bank(frames, {{0xFF, 0x2F}}), false, false},
        {"only a note-off", effect_bank(frames, {only_off}), false, false},
        {"a looping tone without a note-off", looping_other, false, false},
        {"a looping key-map tone plays once in the fast path", looping, true, false},
        {"a key without a tone", missing_tone, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bank = c.bank.build();
        Render fast, plain;
        render_fast(bank, fast);
        render_plain(bank, plain);
        EXPECT_EQ(fast.ok, c.fast);
        EXPECT_EQ(plain.ok, c.plain);
        // A refused render must leave a null pointer and a count of 0, so a caller finds no
        // half-made buffer behind the failure.
        if (!plain.ok) {
            EXPECT_EQ(plain.pcm.pcm, nullptr);
            EXPECT_EQ(plain.pcm.frames, 0u);
        }
    }
}

TEST(SoundRender, NotesStartOnWholeSixtiethSteps)
{
    /* a silent note, then after t ticks a sounding one: where it starts */
    FixtureSoundBank b;
    // Sample 0 is pure silence and sample 1 the sine. The first note thus takes up time without
    // adding a non-zero frame, and the first sounding frame belongs to the second note.
    b.samples = {fixture_adpcm_encode(std::vector<int16_t>(560, 0)), short_frames()};
    FixtureSoundProgram silent, sounding;
    silent.tones = {FixtureSoundTone{}};
    sounding.tones = {FixtureSoundTone{}};
    sounding.tones[0].sample = 1;
    b.programs = {silent, sounding};
    const struct {
        uint32_t ticks;
        // The starts follow (ticks - 1) / 8 whole steps of 800 frames: ticks 1 to 8 give step 0, 9
        // gives 8 / 8 = 1 and frame 800, 17 gives 16 / 8 = 2 and frame 1,600.
        uint64_t start;
    } cases[] = {{1, 0}, {8, 0}, {9, 800}, {17, 1600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ticks);
        std::vector<uint8_t> s;
        fixture_se_note(s, 60, 127, 0, c.ticks);
        fixture_se_note(s, 60, 127, 1, 0);
        fixture_se_end(s);
        b.sequences = {s};
        Render r;
        render_fast(b.build(), r);
        ASSERT_TRUE(r.ok);
        /* the sine's first sample is 0, its second is not */
        EXPECT_EQ(first_sounding(r.pcm), c.start + 1);
    }
}

TEST(SoundRender, TheReverbAddsATailButNeverPastEightSeconds)
{
    ASSERT_TRUE(have_sox());
    FixtureTempDir dir;
    FixtureSoundTone reverb;
    reverb.flags = SOUND_TONE_REVERB;
    std::vector<uint8_t> frames = short_frames();
    Render r;
    render_fast(effect_bank(frames, {one_note(60)}, 60, 60, reverb).build(), r);
    ASSERT_TRUE(r.ok);
    // 560 / 0.91875 = 609.5, rounded up to 610 because the sample still sounds in part of the last
    // frame. With one second of tail the render has 48,610 frames.
    uint64_t notes = (uint64_t)ceil(560 / 0.91875);
    ASSERT_EQ(r.pcm.frames, notes + 48000);
    /* the tail rings and dies away */
    std::string early = "trim " + std::to_string(notes) + "s 4800s", late = "trim " + std::to_string(notes + 38400) + "s";
    double early_rms = sox_stat(dir, "tail", r.pcm.pcm, r.pcm.frames, early)["RMS amplitude"];
    double late_rms = sox_stat(dir, "tail", r.pcm.pcm, r.pcm.frames, late)["RMS amplitude"];
    EXPECT_GT(early_rms, 1e-3);
    // The late window is the last 9,600 frames of the tail. Asking for a quarter of the early
    // level catches a tail that holds its loudness as well as one that grows.
    EXPECT_LT(late_rms, early_rms / 4);

    /* a note ending just before 8 s: the tail stops at 384,000 frames */
    std::vector<uint8_t> s;
    // 3,840 ticks do not exceed the limit, so the fast renderer keeps the sequence. The second
    // note starts at step 3,839 / 8 = 479, frame 383,200, and ends 610 frames later at 383,810. A
    // full tail would reach 431,810, and the cap cuts it after 190 frames.
    fixture_se_note(s, 60, 1, 0, 3840);
    fixture_se_note(s, 60, 100, 0, 0);
    fixture_se_end(s);
    Render capped;
    render_fast(effect_bank(frames, {s}, 60, 60, reverb).build(), capped);
    ASSERT_TRUE(capped.ok);
    EXPECT_EQ(capped.pcm.frames, 384000u);
}

TEST(SoundRender, PitchSlidesStepAtSixtyAndRestoreTheRoundingMode)
{
    const struct {
        const char *what;
        int32_t duration, target, current;
        // Slides move 60 times a second, so 200 ms make 200 x 60 / 1000 = 12 steps and 500 ms make
        // 30. A duration of 0 still takes one step to arrive.
        int steps;        /* until done */
    } cases[] = {
        {"up 12 over 200 ms", 200, 12, 0, 12},
        {"down 30 over 500 ms", 500, -30, 0, 30},
        {"a slide of no duration reaches its target at once", 0, 24, 0, 1},
        {"from a resting 64", 100, 70, 64, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SoundPitchSlide slide;
        sound_pitch_slide_rest(&slide, c.current);
        int32_t offset = c.current;
        // A mode other than the default is set first: a slide that changed the rounding mode and
        // left it at nearest would otherwise go unseen.
        fesetround(FE_UPWARD);
        sound_pitch_slide_start(&slide, c.duration, c.target, c.current, 60.0);
        EXPECT_EQ(fegetround(), FE_UPWARD);
        int steps = 0;
        // The bound of 1,000 turns a slide that never finishes into a failed step count instead of
        // a hang.
        while (!slide.done && steps < 1000) {
            sound_pitch_slide_step(&slide, &offset);
            steps++;
        }
        EXPECT_EQ(fegetround(), FE_UPWARD);
        // The mode belongs to the whole thread, so it goes back to nearest here, or later tests
        // would compute with upward rounding.
        fesetround(FE_TONEAREST);
        EXPECT_EQ(offset, c.target);
        EXPECT_EQ(steps, c.steps);
        EXPECT_FALSE(sound_pitch_slide_step(&slide, &offset)) << "a finished slide rests";
    }
}

TEST(SoundRender, APlainSlideBendsThePitch)
{
    ASSERT_TRUE(have_sox());
    FixtureTempDir dir;
    /* a looping 1 kHz tone slid up by trunc(100 x 1.2) = 120/192 octave:
     * 2^(120/192) x 1 kHz = 1542 Hz; over 1 s, or at once for duration 0 */
    std::vector<uint8_t> frames = fixture_adpcm_encode(fixture_sine(1000, 44100, 8820, 16000), 0);
    const struct {
        uint8_t duration;
        const char *settled; /* sox trim of the part after the slide */
    } cases[] = {{15, "remix - trim 1.2 0.5"}, {0, "remix - trim 0.1 0.5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE((int)c.duration);
        std::vector<uint8_t> s;
        fixture_se_note(s, 60, 127, 0, 0);
        fixture_se_slide(s, c.duration, 100, 0, 60, 960);
        // The looping tone does not end by itself, so this note-off at tick 960 sets the length of
        // the render.
        fixture_se_note(s, 60, 0, 0, 0);
        fixture_se_end(s);
        Render r;
        render_fast(effect_bank(frames, {s}).build(), r);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.pcm.frames, sound_ticks_to_frames(960));
        std::map<std::string, double> start = sox_stat(dir, "slide", r.pcm.pcm, r.pcm.frames, "remix - trim 0 0.05");
        std::map<std::string, double> end = sox_stat(dir, "slide", r.pcm.pcm, r.pcm.frames, c.settled);
        // In the first 0.05 s the one-second slide covers about 6 of its 120 units, some 22 Hz, so
        // the start still measures near 1 kHz. With duration 0 the pitch has already jumped, and
        // the check would not hold.
        if (c.duration) {
            EXPECT_NEAR(start["Rough frequency"], 1000, 100);
        }
        EXPECT_NEAR(end["Rough frequency"], 1000 * pow(2.0, 120.0 / 192.0), 15);
    }
}
