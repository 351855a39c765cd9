/* Sound banks: tones and sequence events against an independent python
 * writer, the tick clock, the header and stream checks, the effect index,
 * and banks cut anywhere. */
#include "tests/audio/sound/sound_test_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

namespace {

// 28 * 6 samples fill six ADPCM frames exactly, a short tone that keeps the banks small.
std::vector<uint8_t> simple_frames()
{
    return fixture_adpcm_encode(fixture_sine(500, 44100, 28 * 6, 12000));
}

// Reports only whether a tone loads. The tone is freed after a refusal too, so sound_tone_load
// must leave it in a state that sound_tone_free accepts.
int tone_loads(const std::vector<uint8_t> &bank, uint32_t program, uint32_t key)
{
    SoundTone tone;
    int ok = sound_tone_load(&tone, bank.data(), bank.size(), program, key);
    sound_tone_free(&tone);
    return ok;
}

// Returns the number of events, with 0 for a refused sequence. The caller's array needs room for
// SOUND_SEQ_MAX_EVENTS.
uint32_t parse(const std::vector<uint8_t> &bank, uint32_t sequence, SoundSeqEvent *events, uint64_t *end)
{
    return sound_seq_parse(bank.data(), bank.size(), sequence, events, end);
}

} // namespace

TEST(SoundBank, AnIndependentPythonWriterAgreesOnTonesAndEvents)
{
    FixtureTempDir dir;
    ASSERT_TRUE(run_python_reference(dir));
    std::vector<uint8_t> bank = fixture_read_file(dir.file("bank.ins"));
    std::vector<uint8_t> facts = fixture_read_file(dir.file("bank.txt"));
    ASSERT_FALSE(bank.empty());
    SoundSeqEvent events[SOUND_SEQ_MAX_EVENTS];
    uint64_t end = 0;
    // The sequence is parsed once up front; the event lines of the facts file are then matched
    // against it in order.
    uint32_t count = parse(bank, 0, events, &end);
    uint32_t event = 0;
    int tones = 0;
    for (const std::string &line : fixture_text_lines(std::string(facts.begin(), facts.end()))) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        // The first word picks the check and the rest of the line is read in the writer's field
        // order. A kind not listed below is passed over silently, so a new one needs its own
        // branch here.
        std::string kind;
        in >> kind;
        if (kind == "tone") {
            int program, key, root_key, fine, flags, volume, pan, bend, env1, env2, samples, loop, loops;
            in >> program >> key >> root_key >> fine >> flags >> volume >> pan >> bend >> env1 >> env2 >> samples >>
                loop >> loops;
            SoundTone tone;
            ASSERT_TRUE(sound_tone_load(&tone, bank.data(), bank.size(), program, key));
            EXPECT_EQ(tone.root, root_key);
            EXPECT_EQ(tone.fine, fine);
            EXPECT_EQ(tone.flags, flags);
            EXPECT_EQ(tone.volume, volume);
            EXPECT_EQ(tone.pan, pan);
            EXPECT_EQ(tone.bend_range, bend);
            EXPECT_EQ(tone.envelope1, env1);
            EXPECT_EQ(tone.envelope2, env2);
            EXPECT_EQ(tone.sample.count, (uint64_t)samples);
            EXPECT_EQ(tone.sample.loop_start, (uint64_t)loop);
            EXPECT_EQ(tone.sample.loops, loops);
            std::vector<uint8_t> pcm = fixture_read_file(dir.file("tone_" + std::to_string(program) + "_" +
                                                                  std::to_string(key) + ".pcm"));
            // The sample count is in 16-bit units, hence the factor of 2. It must hold before
            // memcmp reads the decoded buffer.
            ASSERT_EQ(pcm.size(), tone.sample.count * 2);
            EXPECT_EQ(memcmp(pcm.data(), tone.sample.pcm, pcm.size()), 0);
            sound_tone_free(&tone);
            tones++;
        } else if (kind == "missing") {
            int program, key;
            in >> program >> key;
            // These lines name program and key pairs for which the bank has no playable tone.
            EXPECT_FALSE(tone_loads(bank, program, key));
        } else if (kind == "event") {
            uint64_t start;
            int key, velocity, program, slide, change, ms;
            in >> start >> key >> velocity >> program >> slide >> change >> ms;
            // Stops the test before events[event++] could read an entry that the parser never
            // filled.
            ASSERT_LT(event, count);
            const SoundSeqEvent &e = events[event++];
            EXPECT_EQ(e.start, start);
            EXPECT_EQ(e.key, key);
            EXPECT_EQ(e.velocity, velocity);
            EXPECT_EQ(e.program, program);
            EXPECT_EQ(e.slide, slide);
            EXPECT_EQ(e.slide_change, change);
            EXPECT_EQ(e.slide_ms, ms);
        } else if (kind == "end") {
            uint64_t frame;
            in >> frame;
            EXPECT_EQ(end, frame);
        }
    }
    // Catches the opposite case, a parser that gives more events than the writer listed.
    EXPECT_EQ(event, count);
    // A fixed total keeps the test from passing on a facts file with few or no tone lines, for
    // which the loop would check nothing.
    EXPECT_EQ(tones, 5);
}

TEST(SoundBank, TicksStartNotesOnWholeSixtiethSteps)
{
    const struct {
        // The rows fit (ticks / 8 rounded up, less 1) * 800, with 0 staying at 0. So 9 to 16 ticks
        // give 800, 17 gives 1600, and 480 gives 59 * 800 = 47200.
        uint64_t ticks, frames;
    } cases[] = {{0, 0}, {1, 0}, {8, 0}, {9, 800}, {16, 800}, {17, 1600}, {480, 47200}, {3840, 383200}};
    for (const auto &c : cases)
        EXPECT_EQ(sound_ticks_to_frames(c.ticks), c.frames) << c.ticks;
}

TEST(SoundBank, HeadersAndTonesAreChecked)
{
    std::vector<uint8_t> frames = simple_frames();
    FixtureSoundBank good = effect_bank(frames, {one_note(60)}, 60, 61);
    // The untouched bank has to load first, or the refusals below would prove nothing. Each
    // variant after this is a copy of it with one aspect changed.
    ASSERT_TRUE(tone_loads(good.build(), 0, 60));
    EXPECT_TRUE(tone_loads(good.build(), 0, 61));
    EXPECT_FALSE(tone_loads(good.build(), 0, 62)) << "past the key map";
    EXPECT_FALSE(tone_loads(good.build(), 1, 60)) << "past the last program";

    FixtureSoundBank at48 = good;
    at48.programs_only_at_48 = true;
    EXPECT_TRUE(tone_loads(at48.build(), 0, 60)) << "field 68 all ones: the table of field 48";

    FixtureSoundBank unusable = good;
    // The flag rules out one tone, not the bank: key 61 uses another tone and still loads.
    unusable.programs[0].tones[0].flags = SOUND_TONE_UNUSABLE;
    EXPECT_FALSE(tone_loads(unusable.build(), 0, 60));
    EXPECT_TRUE(tone_loads(unusable.build(), 0, 61));

    FixtureSoundBank beyond = good;
    // Tone addresses count in units of 8 bytes, so size / 8 is the first address after the last
    // frame: 96 bytes of frames would give 12.
    beyond.programs[0].tones[0].address = (int64_t)(frames.size() / 8);
    EXPECT_FALSE(tone_loads(beyond.build(), 0, 60)) << "a sample address at the body's end";

    FixtureSoundBank ranged = good;
    // With this kind the tone is chosen by its low and high keys. The ranges 0 to 40 and 30 to 90
    // overlap on purpose: key 35 is in both and must take the first, 50 is only in the second, and
    // 100 is in neither.
    ranged.programs[0].kind = 0x01;
    ranged.programs[0].tones[0].low = 0;
    ranged.programs[0].tones[0].high = 40;
    ranged.programs[0].tones[1].low = 30;
    ranged.programs[0].tones[1].high = 90;
    // A different root is what tells the two tones apart in the checks below.
    ranged.programs[0].tones[1].root = 72;
    SoundTone tone;
    std::vector<uint8_t> ranged_bank = ranged.build();
    ASSERT_TRUE(sound_tone_load(&tone, ranged_bank.data(), ranged_bank.size(), 0, 35));
    EXPECT_EQ(tone.root, 60) << "the first tone whose range holds the key";
    // The tone is reused for the next load, so what it owns must be released first.
    sound_tone_free(&tone);
    ASSERT_TRUE(sound_tone_load(&tone, ranged_bank.data(), ranged_bank.size(), 0, 50));
    EXPECT_EQ(tone.root, 72);
    sound_tone_free(&tone);
    EXPECT_FALSE(tone_loads(ranged_bank, 0, 100));

    std::vector<uint8_t> bank = good.build();
    const struct {
        const char *what;
        size_t at;
        uint32_t value;
        // A nonzero size cuts the bank to that length; otherwise value overwrites the four bytes
        // at the given offset. The bank's own size serves as a value just out of range: a body
        // offset equal to it leaves no body inside the file.
        size_t size;
    } broken[] = {
        {"shorter than 160 bytes", 0, 0, 159},
        {"no INST", 0, 0x54534E4A, 0},
        {"no SShd", 44, 0, 0},
        {"a body past the end", 16, (uint32_t)bank.size(), 0},
        {"a body offset past the end", 20, (uint32_t)bank.size(), 0},
        {"a program table past the end", 68, (uint32_t)bank.size(), 0},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.what);
        // Each row starts from a fresh copy, so one row's damage can't cause the next row's
        // refusal.
        std::vector<uint8_t> b = bank;
        if (c.size)
            b.resize(c.size);
        else
            memcpy(&b[c.at], &c.value, 4);
        EXPECT_FALSE(tone_loads(b, 0, 60));
        OwnedPcm out;
        // The renderer has to refuse the same banks as the tone loader and leave no buffer behind.
        EXPECT_FALSE(sound_render_sequence(b.data(), b.size(), 0, &out.pcm, &out.frames));
        EXPECT_EQ(out.pcm, nullptr);
        EXPECT_EQ(out.frames, 0u);
    }
}

TEST(SoundBank, SequenceStreamsAreChecked)
{
    std::vector<uint8_t> frames = simple_frames();
    auto bank_with = [&](const std::vector<uint8_t> &events) { return effect_bank(frames, {events}).build(); };
    // A delta carries seven bits per byte, with the high bit saying that another follows. 0x80
    // 0x80 0x80 0x05 is therefore 5 ticks in the longest form allowed.
    std::vector<uint8_t> four_byte_delta = {0xA0, 60, 100, 0, 0x80, 0x80, 0x80, 0x05, 0xFF, 0x2F};
    // The value is still 5, so it is the length of the delta that gets this one refused.
    std::vector<uint8_t> fifth_byte = {0xA0, 60, 100, 0, 0x80, 0x80, 0x80, 0x80, 0x05, 0xFF, 0x2F};
    std::vector<uint8_t> too_many;
    // This and the 127-note stream below sit on either side of the event limit.
    for (int i = 0; i < 128; i++)
        fixture_se_note(too_many, 60, 100, 0, 0);
    fixture_se_end(too_many);
    std::vector<uint8_t> most;
    for (int i = 0; i < 127; i++)
        fixture_se_note(most, 60, 100, 0, 0);
    fixture_se_end(most);
    std::vector<uint8_t> long_ticks, longest;
    // One tick over the limit; its partner below uses exactly 28,800.
    fixture_se_note(long_ticks, 60, 100, 0, 28801);
    fixture_se_end(long_ticks);
    fixture_se_note(longest, 60, 100, 0, 28800);
    fixture_se_end(longest);
    const struct {
        const char *what;
        std::vector<uint8_t> events;
        // 0 stands for a refusal, and a stream holding only the end marker gives the same result.
        uint32_t count;
    } cases[] = {
        {"a note and the end", one_note(60), 1},
        {"a four-byte delta", four_byte_delta, 1},
        {"a delta with a fifth byte", fifth_byte, 0},
        {"only the end", {0xFF, 0x2F}, 0},
        {"status 0x90", {0x90, 60, 100, 0, 0, 0xFF, 0x2F}, 0},
        {"a velocity of 128", {0xA0, 60, 128, 0, 0, 0xFF, 0x2F}, 0},
        {"a key of 128", {0xA0, 128, 100, 0, 0, 0xFF, 0x2F}, 0},
        {"a controller other than 0x41", {0xB0, 0x40, 1, 1, 0, 60, 0, 0xFF, 0x2F}, 0},
        {"FF without 2F", {0xA0, 60, 100, 0, 0, 0xFF, 0x00}, 0},
        {"no end", {0xA0, 60, 100, 0, 0}, 0},
        {"127 events", most, 127},
        {"a 128th event", too_many, 0},
        {"a tick total of 28,800", longest, 1},
        {"a tick total over 28,800", long_ticks, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SoundSeqEvent events[SOUND_SEQ_MAX_EVENTS];
        // Starting at 1 makes the later check for 0 mean something: a refused parse must write the
        // end itself.
        uint64_t end = 1;
        std::vector<uint8_t> bank = bank_with(c.events);
        EXPECT_EQ(parse(bank, 0, events, &end), c.count);
        if (!c.count) {
            EXPECT_EQ(end, 0u);
        }
    }
    SoundSeqEvent events[SOUND_SEQ_MAX_EVENTS];
    uint64_t end = 0;
    std::vector<uint8_t> bank = bank_with(longest);
    ASSERT_EQ(parse(bank, 0, events, &end), 1u);
    // 28,800 ticks are 3600 steps of 8, and the last step starts at 3599 * 800 = 2,879,200.
    EXPECT_EQ(end, 2879200u);
    EXPECT_EQ(parse(bank, 1, events, &end), 0u) << "past the last sequence";
}

TEST(SoundBank, TheEffectIndexNamesEffectsInBanks)
{
    // The numbers of each entry are its key, number, kind and bank, in that order; the final
    // argument is the version.
    std::vector<uint8_t> index = fixture_vxse({{"cursor", 60, 3, 1, 0}, {"engine_idle", 48, 7, 0, 1}}, 1);
    uint32_t version = 0;
    ASSERT_EQ(sound_index_count(index.data(), index.size(), &version), 2u);
    EXPECT_EQ(version, 1u);
    SoundIndexEntry e;
    ASSERT_TRUE(sound_index_entry(index.data(), index.size(), 1, &e));
    EXPECT_STREQ(e.name, "engine_idle");
    EXPECT_EQ(e.key, 48);
    EXPECT_EQ(e.number, 7);
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.bank, SOUND_BANK_RACE);
    // Entries count from 0, so 2 is the first index past the end.
    EXPECT_FALSE(sound_index_entry(index.data(), index.size(), 2, &e));

    std::vector<uint8_t> unterminated = index;
    // Drops the zero byte that ends the last name. Only entry 1 may fail for it, because names are
    // checked when an entry is read and not for the whole index at once.
    unterminated.pop_back();
    EXPECT_TRUE(sound_index_entry(unterminated.data(), unterminated.size(), 0, &e));
    EXPECT_FALSE(sound_index_entry(unterminated.data(), unterminated.size(), 1, &e));
    std::vector<uint8_t> far = index;
    far[16] = 0xF0;
    EXPECT_FALSE(sound_index_entry(far.data(), far.size(), 0, &e));
    std::vector<uint8_t> overcounted = index;
    // Byte 12 holds the entry count. Sixty entries can't fit in an index built for two, so the
    // count itself is refused instead of being handed to a caller that would loop over it.
    overcounted[12] = 60;
    EXPECT_EQ(sound_index_count(overcounted.data(), overcounted.size(), nullptr), 0u);
    // The version pointer is optional, and nullptr is passed where only the count matters.
    EXPECT_EQ(sound_index_count(index.data(), 15, nullptr), 0u);
    std::vector<uint8_t> magic = index;
    magic[0] = 'X';
    EXPECT_EQ(sound_index_count(magic.data(), magic.size(), nullptr), 0u);
}

TEST(SoundBank, BanksCutAnywhereGiveNothing)
{
    /* every reader on every prefix of a bank with a note, a slide and a
     * note-off, its body size shortened to what is left of the body:
     * nothing but a clean refusal until the bank is whole */
    std::vector<uint8_t> events;
    fixture_se_note(events, 60, 100, 0, 9);
    fixture_se_slide(events, 4, 10, 0, 60, 9);
    // Velocity 0 makes this the note-off.
    fixture_se_note(events, 60, 0, 0, 0);
    fixture_se_end(events);
    std::vector<uint8_t> bank = effect_bank(simple_frames(), {events}).build();
    std::vector<uint8_t> tables = fixture_console_tables();
    for (size_t size = 0; size < bank.size(); size++) {
        std::vector<uint8_t> cut(bank.begin(), bank.begin() + (long)size);
        // The body offset occupies bytes 20 to 23, so it can be read only once 24 bytes are there.
        uint32_t body = cut.size() >= 24 ? plat_read_u32le(&cut[20]) : 0;
        // Without the second condition, size - body would wrap round to a huge number whenever the
        // cut falls before the body.
        if (body && body <= size)
            plat_write_u32le(&cut[16], (uint32_t)(size - body));
        SCOPED_TRACE(size);
        SoundSeqEvent parsed[SOUND_SEQ_MAX_EVENTS];
        uint64_t end;
        // The event data can be complete while the body is cut, so up to all three events are
        // allowed here.
        EXPECT_LE(parse(cut, 0, parsed, &end), 3u) << "the events need no body";
        // Expected for every prefix, even one that lacks only the last byte.
        EXPECT_FALSE(tone_loads(cut, 0, 60));
        OwnedPcm fast, plain, accurate;
        EXPECT_FALSE(sound_render_sequence(cut.data(), cut.size(), 0, &fast.pcm, &fast.frames));
        EXPECT_FALSE(sound_render_sequence_plain(cut.data(), cut.size(), 0, &plain.pcm, &plain.frames));
        EXPECT_FALSE(svoice_render_sequence(cut.data(), cut.size(), 0, tables.data(), nullptr, 0, &accurate.pcm,
                                            &accurate.frames));
        ASSERT_EQ(fast.pcm, nullptr);
    }
    OwnedPcm whole;
    // The same bank uncut must render, which shows that the refusals came from the cutting and not
    // from the bank's contents.
    EXPECT_TRUE(sound_render_sequence(bank.data(), bank.size(), 0, &whole.pcm, &whole.frames));
}
