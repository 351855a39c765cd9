/* The sequence player: building all or nothing, names on the disc, the
 * tempo as the gate to rendering, the synthesiser measured by sox, and
 * the mixers with their limits, loops and lists. */
#include "tests/audio/sound/sound_test_support.h"

#include "tools/fixture/fixture_volume.h"

#include <math.h>
#include <algorithm>
#include <string.h>

namespace {

/* A music bank of one program whose one tone spans every key on a
 * 1 kHz sine (44.1 kHz material, root 60). */
FixtureSoundBank music_bank(bool looping = true, size_t samples = 8820)
{
    FixtureSoundBank b;
    b.music = true;
    // 8,820 samples at 44.1 kHz are 0.2 s, or 200 whole periods of 1 kHz, so the default loop
    // joins without a step. The last argument is the loop start, with -1 for a sample that plays
    // once.
    b.samples = {fixture_adpcm_encode(fixture_sine(1000, 44100, samples, 20000), looping ? 0 : -1)};
    FixtureSoundProgram p;
    p.kind = 0;
    FixtureSoundTone t;
    t.envelope1 = 0x00FF; /* full level at once, the slowest decay */
    t.envelope2 = 0x1F00; /* held; released at once */
    p.tones = {t};
    b.programs = {p};
    return b;
}

/* One note of `quarters` quarter notes (0.5 s each at the written tempo). */
FixtureMidi held_note(int key = 60, int quarters = 2)
{
    // Times are deltas in ticks at 480 a quarter. With two quarters the note ends at tick 960,
    // which is 1 s or 48,000 output frames. Controller 7 at 127 sets full channel volume.
    FixtureMidi m;
    m.control(0, 0, 7, 127);
    m.note_on(0, 0, key, 100);
    m.note_off(480 * quarters, 0, key);
    m.end(0);
    return m;
}

// Owns the player for one scope. p is null when the build is refused, and the destructor passes
// that null on, so music_seq_destroy has to accept it.
struct Player {
    SequencePlayer *p = nullptr;
    Player(const std::vector<uint8_t> &bank, const std::vector<uint8_t> &seq, uint32_t index = 0)
        : p(music_seq_build(bank.data(), bank.size(), seq.data(), seq.size(), index))
    {
    }
    ~Player() { music_seq_destroy(p); }
    /* the whole sequence rendered at a tempo; its PCM mixed out */
    std::vector<int16_t> rendered(double tempo = 1.0)
    {
        // The order matters: the length depends on the tempo, the buffer on the length, and the
        // mix limit on the frames rendered. Output is interleaved stereo, hence two values a
        // frame. The mix moves the play position, so a caller that mixes again rewinds first.
        EXPECT_TRUE(music_seq_render_tempo(p, tempo, nullptr, nullptr));
        uint64_t n = music_seq_length(p);
        std::vector<int16_t> out(n * 2);
        music_seq_rewind(p);
        music_seq_mix(out.data(), (int32_t)n, p, (int32_t)music_seq_rendered(p));
        return out;
    }
};

bool builds(const std::vector<uint8_t> &bank, const std::vector<uint8_t> &seq, uint32_t index = 0)
{
    // The player is destroyed on return, so only the yes or no of the build is left.
    Player player(bank, seq, index);
    return player.p != nullptr;
}

std::vector<uint8_t> sequence_file(const FixtureMidi &m, uint32_t ticks = 480)
{
    // The file holds a single sequence, so index 0 is the only valid one.
    return fixture_ssqt({{ticks, m.bytes}});
}

double energy(const std::vector<int16_t> &pcm, size_t from, size_t to)
{
    // Sums the squares of both channels over the frames from..to-1. A result of exactly 0 means
    // each sample looked at was 0; frames past the end of the PCM add nothing.
    double e = 0;
    for (size_t i = from * 2; i < to * 2 && i < pcm.size(); i++)
        e += (double)pcm[i] * pcm[i];
    return e;
}

} // namespace

TEST(MusicSeq, BanksAreTakenWholeOrNotAtAll)
{
    std::vector<uint8_t> seq = sequence_file(held_note());
    // The unchanged bank has to build first, so that a refusal below can be put down to the one
    // thing each variant changes.
    ASSERT_TRUE(builds(music_bank().build(), seq));

    FixtureSoundBank many = music_bank();
    many.programs.resize(129, many.programs[0]);
    FixtureSoundBank most = music_bank();
    most.programs.resize(128, most.programs[0]);
    FixtureSoundBank backwards = music_bank();
    // Kind 0xFF makes the program a key map with one tone for each key from first to last; here
    // last lies one below first.
    backwards.programs[0].kind = 0xFF;
    backwards.programs[0].first = 62;
    backwards.programs[0].last = 61;
    FixtureSoundBank high_key = music_bank();
    high_key.programs[0].first = 128;
    FixtureSoundBank unusable = music_bank();
    unusable.programs[0].tones[0].flags = SOUND_TONE_UNUSABLE;
    FixtureSoundBank reversed_range = music_bank();
    reversed_range.programs[0].tones[0].low = 70;
    reversed_range.programs[0].tones[0].high = 69;
    FixtureSoundBank past_body = music_bank();
    // Sample addresses count blocks of 16 bytes, so size / 16 is the first block after the body.
    past_body.programs[0].tones[0].address = (int64_t)(past_body.samples[0].size() / 16);
    FixtureSoundBank empty_tones = music_bank();
    empty_tones.programs[0].kind = 0xFF;
    empty_tones.programs[0].first = 60;
    empty_tones.programs[0].last = 62;
    empty_tones.programs[0].tones.resize(3, empty_tones.programs[0].tones[0]);
    empty_tones.programs[0].tones[1].empty = true;
    empty_tones.programs[0].tones[2].flags = 0xFF; /* not all bytes 0xFF: a tone, and unusable */
    // Copied while tone 1 is still empty and tone 2 unusable; clearing tone 2's flags leaves just
    // the hole, which a key map may have.
    FixtureSoundBank keymap_holes = empty_tones;
    keymap_holes.programs[0].tones[2].flags = 0;

    /* 256 distinct samples and one more tone sharing the first: fine; 257
     * distinct: rejected */
    FixtureSoundBank shared = music_bank(false, 28);
    // Each sample is 28 frames, a single ADPCM block, which keeps a bank of 256 samples small.
    shared.samples.resize(256, shared.samples[0]);
    shared.programs[0].kind = 0xFF;
    shared.programs[0].first = 0;
    shared.programs[0].last = 127;
    shared.programs.resize(3, shared.programs[0]);
    for (int p = 0; p < 3; p++) {
        // Three key maps of 128 keys give 384 tones. Programs 0 and 1 use samples 0..255 once
        // each, and program 2 wraps round to 0..127, for example (2 x 128 + 5) % 256 = 5.
        shared.programs[p].tones.resize(128, shared.programs[0].tones[0]);
        for (int t = 0; t < 128; t++)
            shared.programs[p].tones[t].sample = (uint32_t)((p * 128 + t) % 256);
    }
    FixtureSoundBank too_many = shared;
    too_many.samples.push_back(too_many.samples[0]);
    // Program 0 still uses sample 0, so moving this tone to sample 256 adds a 257th distinct
    // sample instead of replacing one.
    too_many.programs[2].tones[0].sample = 256;

    const struct {
        const char *what;
        FixtureSoundBank bank;
        bool ok;
    } cases[] = {
        {"128 programs", most, true},
        {"129 programs", many, false},
        {"a key map whose last key is below its first", backwards, false},
        {"a first key above 127", high_key, false},
        {"a tone with flag bit 1", unusable, false},
        {"a range whose high key is below its low", reversed_range, false},
        {"a sample at the body's end", past_body, false},
        {"an unusable tone among empty ones", empty_tones, false},
        {"a key map with an empty tone", keymap_holes, true},
        {"256 samples shared by 384 tones", shared, true},
        {"a 257th sample", too_many, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(builds(c.bank.build(), seq), c.ok);
    }

    std::vector<uint8_t> bank = music_bank().build();
    /* the program moved to the file's last 16 bytes: its header fits, its
     * tone runs past the end */
    std::vector<uint8_t> cut_tones = bank;
    size_t last = bank.size() - 16;
    const uint8_t header[8] = {0, 127, 0, 0, 0, 0, 0, 0};
    memcpy(&cut_tones[last], header, sizeof header);
    // Bytes 162 and 163 hold the program's position as a little-endian 16-bit distance from byte
    // 160. After the 8-byte header only 8 bytes of the file remain for the tone.
    cut_tones[162] = (uint8_t)((last - 160) & 0xFF);
    cut_tones[163] = (uint8_t)((last - 160) >> 8);
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
    } broken[] = {
        {"159 bytes", std::vector<uint8_t>(bank.begin(), bank.begin() + 159)},
        {"tones past the end", cut_tones},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(builds(c.bytes, seq));
    }
    const struct {
        size_t at;
        uint32_t value;
    } fields[] = {{0, 0}, {44, 0}, {16, 0xFFFFFF}, {48, 0xFFFFFF}, {52, (uint32_t)bank.size() - 32 - 129}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.at);
        // A fresh copy for each case keeps one damaged field from hiding the effect of the next.
        std::vector<uint8_t> b = bank;
        plat_write_u32le(&b[f.at], f.value);
        EXPECT_FALSE(builds(b, seq));
    }
}

TEST(MusicSeq, EventStreamsAreChecked)
{
    std::vector<uint8_t> bank = music_bank().build();
    // Takes raw bytes, so a case can hold streams that the event helpers would not write.
    auto stream = [](std::initializer_list<uint8_t> bytes) {
        FixtureMidi m;
        m.bytes = bytes;
        return m;
    };
    FixtureMidi running = held_note();
    running.running_status = true;
    FixtureMidi running_notes;
    running_notes.running_status = true;
    running_notes.note_on(0, 0, 60, 100);
    running_notes.note_on(240, 0, 60, 0); /* a running note-on of velocity 0: the note-off */
    running_notes.end(0);
    // The sum is the first delta, the full note-on, the two-byte delta of 240, key and velocity
    // alone, and the four bytes of the end event.
    ASSERT_EQ(running_notes.bytes.size(), 1 + 3 + 2 + 2 + 4u) << "the second note-on without its status";
    FixtureMidi tempo = held_note();
    // Puts a tempo event before the note: 0x03D090 is 250,000 microseconds a quarter, half the
    // default of 500,000.
    tempo.bytes.insert(tempo.bytes.begin(), {0, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90});
    FixtureMidi long_one, too_long;
    long_one.note_on(0, 0, 60, 100);
    // These two are built at 1 tick a quarter, or 0.5 s a tick: 7,200 ticks are 3,600 s, and 7,201
    // are half a second too many.
    long_one.end(7200);
    too_long.note_on(0, 0, 60, 100);
    too_long.end(7201);
    FixtureMidi marker_at_end;
    marker_at_end.note_on(0, 0, 60, 100);
    // The marker sits on tick 480 and the end has delta 0, so the loop would have a length of
    // zero.
    marker_at_end.control(480, 0, 99, 20);
    marker_at_end.end(0);
    const struct {
        const char *what;
        FixtureMidi events;
        uint32_t ticks;
        bool ok;
    } cases[] = {
        {"a held note", held_note(), 480, true},
        {"running status", running, 480, true},
        {"running note-ons", running_notes, 480, true},
        {"a tempo", tempo, 480, true},
        {"no end of track", stream({0, 0x90, 60, 100}), 480, false},
        {"status 0xA0", stream({0, 0xA0, 60, 100, 0, 0xFF, 0x2F, 0}), 480, false},
        {"status 0xD0", stream({0, 0xD0, 60, 0, 0xFF, 0x2F, 0}), 480, false},
        {"status 0xF0", stream({0, 0xF0, 0, 0xFF, 0x2F, 0}), 480, false},
        {"a data byte of 0x80", stream({0, 0x90, 0x80, 100, 0, 0xFF, 0x2F, 0}), 480, false},
        {"a second data byte of 0x80", stream({0, 0xB0, 7, 0x80, 0, 0xFF, 0x2F, 0}), 480, false},
        {"a four-byte delta", stream({0x80, 0x80, 0x80, 0x01, 0x90, 60, 100, 0, 0xFF, 0x2F, 0}), 480, true},
        {"a delta whose fourth byte has the high bit", stream({0x80, 0x80, 0x80, 0x81, 0x01, 0x90, 60, 100, 0, 0xFF, 0x2F, 0}),
         480, false},
        {"a data byte before any status", stream({0, 60, 100, 0, 0xFF, 0x2F, 0}), 480, false},
        {"only the end of track", stream({0, 0xFF, 0x2F, 0}), 480, false},
        {"a tempo of length 2", stream({0, 0xFF, 0x51, 2, 1, 1, 0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0}), 480, false},
        {"a tempo of 0", stream({0, 0xFF, 0x51, 3, 0, 0, 0, 0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0}), 480, false},
        {"a meta event past the end", stream({0, 0x90, 60, 100, 0, 0xFF, 0x01, 0x40, 1}), 480, false},
        {"one hour exactly", long_one, 1, true},
        {"longer than one hour", too_long, 1, false},
        {"a loop marker with no time after it", marker_at_end, 480, false},
        {"0 ticks per quarter", held_note(), 0, false},
        {"100,001 ticks per quarter", held_note(), 100001, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The bank is known to be good, so a refusal comes from the events or from the ticks
        // value.
        EXPECT_EQ(builds(bank, sequence_file(c.events, c.ticks)), c.ok);
    }

    /* the event array holds 100,000 events, and the end of track is read
     * only while there is room for one more */
    auto notes = [](int count) {
        FixtureMidi m;
        m.running_status = true;
        for (int i = 0; i < count; i++)
            m.control(0, 0, 1, 1);
        m.note_on(1, 0, 60, 100);
        m.end(1);
        return m;
    };
    // 99,998 controls and the note make 99,999 events, leaving one place for the end of track. One
    // control more fills the array with 100,000, and the end is never read.
    EXPECT_TRUE(builds(bank, sequence_file(notes(99998))));
    EXPECT_FALSE(builds(bank, sequence_file(notes(99999))));

    std::vector<uint8_t> file = sequence_file(held_note());
    EXPECT_FALSE(builds(bank, file, 1)) << "past the last sequence";
    std::vector<uint8_t> big_index = file;
    plat_write_u32le(&big_index[4], 256);
    EXPECT_FALSE(builds(bank, big_index));
    std::vector<uint8_t> far = file;
    // Moves the sequence's offset to 4 bytes before the end of the file, too near for a header to
    // fit.
    plat_write_u32le(&far[8], (uint32_t)far.size() - 4);
    EXPECT_FALSE(builds(bank, far));
    std::vector<uint8_t> magic = file;
    magic[12] = 'X';
    EXPECT_FALSE(builds(bank, magic));
    EXPECT_FALSE(builds(bank, std::vector<uint8_t>(file.begin(), file.begin() + 11)));
}

TEST(MusicSeq, FilesCutAnywhereBuildNothing)
{
    // Mixes a tempo, running status, a loop marker and a note-off, so that the cuts below fall
    // inside different kinds of event.
    FixtureMidi m;
    m.running_status = true;
    m.tempo(0, 400000);
    m.note_on(0, 0, 60, 100);
    m.note_on(10, 0, 64, 100);
    m.control(10, 0, 99, 20);
    m.note_off(100, 0, 60);
    m.end(240);
    std::vector<uint8_t> bank = music_bank(false, 280).build(), seq = sequence_file(m);
    ASSERT_TRUE(builds(bank, seq));
    // The loop stops one byte short of the full size, because the whole file is the case that
    // builds.
    for (size_t size = 0; size < seq.size(); size++)
        EXPECT_FALSE(builds(bank, std::vector<uint8_t>(seq.begin(), seq.begin() + (long)size))) << size;
    /* the bank with its body size shortened to what is left of it */
    for (size_t size = 0; size < bank.size(); size += 3) {
        std::vector<uint8_t> cut(bank.begin(), bank.begin() + (long)size);
        // Bytes 16 and 20 hold the body's size and start, readable only once 24 bytes are left.
        // Without the shorter size, a mere comparison with the file length could turn down each
        // cut before the later checks were reached.
        uint32_t body = cut.size() >= 24 ? plat_read_u32le(&cut[20]) : 0;
        if (body && body <= size)
            plat_write_u32le(&cut[16], (uint32_t)(size - body));
        EXPECT_FALSE(builds(cut, seq)) << size;
    }
}

TEST(MusicSeq, NamesAndFilesOnTheDisc)
{
    FixtureTempDir dir;
    FixtureVolume volume;
    std::vector<uint8_t> bank = music_bank().build();
    volume.add_path("/music/us/map.ins", bank, true);
    // The two sequences share the bank but have different keys, 60 and 67; valid indices are
    // therefore 0 and 1.
    volume.add_path("/music/us/map.sqt", fixture_ssqt({{480, held_note().bytes}, {480, held_note(67).bytes}}), true);
    volume.add_path("/music/us/lonely.sqt", sequence_file(held_note()), false);
    std::string path = dir.write("VX8.VOL", volume.build());
    DiscVolume *disc = disc_open_volume(path.c_str(), nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(music_seq_count(disc, "map"), 2u);
    EXPECT_EQ(music_seq_count(disc, "lonely"), 1u);
    // A capital, a dot, a slash, an empty name, a missing file and an overlong name all have to
    // end the same way: a count of 0 and no player.
    for (const char *name : {"Map", "ma.p", "m/ap", "", "missing", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(music_seq_count(disc, name), 0u);
        EXPECT_EQ(music_seq_open(disc, name, 0), nullptr);
    }
    // Counting needs only the .sqt file, which is why "lonely" has one sequence and still cannot
    // be opened.
    EXPECT_EQ(music_seq_open(disc, "lonely", 0), nullptr) << "no bank";
    SequencePlayer *second = music_seq_open(disc, "map", 1);
    ASSERT_NE(second, nullptr);
    // Two quarters at the written tempo are 1 s, so the length is known here before a tempo has
    // been set.
    EXPECT_EQ(music_seq_length(second), 48000u);
    music_seq_destroy(second);
    EXPECT_EQ(music_seq_open(disc, "map", 2), nullptr);
    disc_close_volume(disc);
}

TEST(MusicSeq, TheTempoGatesRendering)
{
    std::vector<uint8_t> bank = music_bank().build();
    std::vector<uint8_t> seq = sequence_file(held_note());
    {
        Player player(bank, seq);
        ASSERT_NE(player.p, nullptr);
        EXPECT_EQ(music_seq_render(player.p, nullptr, nullptr), 0) << "no tempo, no buffer";
        // The buffer starts at 7 so that silence has to be written; a mixer that returned early
        // would leave the 7s.
        std::vector<int16_t> out(2048, 7);
        music_seq_mix(out.data(), 1024, player.p, 1024);
        EXPECT_EQ(out, std::vector<int16_t>(2048, 0));
    }
    const struct {
        double rate;
        bool ok;
        // The length is 48,000 divided by the rate, for example 48,000 / 1.5 = 32,000. Both ends
        // of 0.5..1.5 are allowed, and NaN and infinity are refused.
        uint64_t length;
    } cases[] = {{1.0, true, 48000}, {0.5, true, 96000}, {1.5, true, 32000}, {1.51, false, 0},
                 {0.49, false, 0}, {NAN, false, 0}, {INFINITY, false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        Player player(bank, seq);
        EXPECT_EQ(music_seq_set_tempo(player.p, c.rate), c.ok);
        if (c.ok) {
            EXPECT_EQ(music_seq_length(player.p), c.length);
            // 1.0 is a valid rate, so this refusal comes only from the tempo having been set
            // already.
            EXPECT_FALSE(music_seq_set_tempo(player.p, 1.0)) << "timed once";
        }
    }
    /* a tempo after rendering, or one that makes it longer than 600 s */
    Player rendered(bank, seq);
    ASSERT_TRUE(music_seq_set_tempo(rendered.p, 1.0));
    EXPECT_TRUE(music_seq_render(rendered.p, nullptr, nullptr));
    EXPECT_FALSE(music_seq_set_tempo(rendered.p, 1.0));
    FixtureMidi long_piece;
    long_piece.note_on(0, 0, 60, 100);
    // 310 s of two quarters each are within the hour that building allows. At 0.5 they become 620
    // s, above the 600 s that rendering allows.
    long_piece.end(310 * 2 * 480); /* 310 s */
    Player slow(bank, sequence_file(long_piece));
    ASSERT_NE(slow.p, nullptr);
    EXPECT_FALSE(music_seq_set_tempo(slow.p, 0.5)) << "620 s";
    // A refused tempo leaves the player without one, so there is still nothing to render.
    EXPECT_EQ(music_seq_render(slow.p, nullptr, nullptr), 0);
}

TEST(MusicSeq, TheSynthesiserPlaysTheSampleAtItsKeyAndTempo)
{
    ASSERT_TRUE(have_sox());
    FixtureTempDir dir;
    std::vector<uint8_t> bank = music_bank().build();
    const struct {
        const char *what;
        int key;
        double tempo, hz;
        uint64_t frames;
    } cases[] = {
        {"the root key", 60, 1.0, 1000, 48000},
        {"an octave up", 72, 1.0, 2000, 48000},
        {"tempo 0.5 doubles the length and halves the pitch", 60, 0.5, 500, 96000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Player player(bank, sequence_file(held_note(c.key)));
        std::vector<int16_t> pcm = player.rendered(c.tempo);
        ASSERT_EQ(pcm.size(), c.frames * 2);
        // Both channels are mixed to one, as the frequency count needs, and the half second from
        // 0.1 s on lies well inside the held note.
        std::map<std::string, double> stat = sox_stat(dir, "seq", pcm.data(), c.frames, "remix - trim 0.1 0.5");
        EXPECT_NEAR(stat["Rough frequency"], c.hz, c.hz * 0.01);
        /* 20,000 x gain 0.2 at full channel volume, each side at a centred pan */
        std::map<std::string, double> levels = sox_stat(dir, "seq", pcm.data(), c.frames, "remix 1 trim 0.1 0.5");
        // 20,000 x 0.2 = 4,000, and 4,000 / 32,768 is about 0.122 of full scale. Only the left
        // channel is measured, so a wrong pan would show as a wrong level.
        EXPECT_NEAR(levels["Maximum amplitude"], 20000 * 0.2 / 32768, 0.005);
    }
}

TEST(MusicSeq, RenderingReportsProgressBlockByBlock)
{
    Player player(music_bank().build(), sequence_file(held_note()));
    ASSERT_TRUE(music_seq_set_tempo(player.p, 1.0));
    std::vector<int32_t> reported;
    // The lambda captures nothing, so it converts to a plain function pointer; the vector reaches
    // it through the user argument.
    auto progress = [](void *user, int32_t frames) { ((std::vector<int32_t> *)user)->push_back(frames); };
    int calls = 0;
    while (music_seq_render(player.p, progress, &reported))
        calls++;
    // The call that finishes the last block already returns 0 and is not counted by the loop,
    // hence the 1. 48,000 / 512 = 93.75 rounds up to 94 blocks.
    EXPECT_EQ(calls + 1, (48000 + 511) / 512);
    ASSERT_EQ(reported.size(), (size_t)calls + 1);
    EXPECT_EQ(reported.front(), 512);
    // The callback gets the running total, not the size of the block: the last block adds only 384
    // frames to 47,616.
    EXPECT_EQ(reported.back(), 48000);
    EXPECT_EQ(music_seq_render(player.p, progress, &reported), 0) << "complete";
    EXPECT_EQ(reported.size(), (size_t)calls + 1);
}

TEST(MusicSeq, NotesEndByNoteOffPedalAndSampleEnd)
{
    std::vector<uint8_t> bank = music_bank().build();
    /* velocity 0 releases like a note-off */
    FixtureMidi zero;
    zero.note_on(0, 0, 60, 100);
    zero.note_on(480, 0, 60, 0);
    zero.end(480);
    std::vector<int16_t> a = Player(bank, sequence_file(zero)).rendered();
    EXPECT_GT(energy(a, 0, 24000), 0);
    // Tick 480 is frame 24,000. The check begins 100 frames later to leave room for the release,
    // and then demands exact silence.
    EXPECT_EQ(energy(a, 24100, 48000), 0) << "released at once";

    /* a note-off under the pedal sounds on until the pedal is released */
    FixtureMidi pedal;
    pedal.control(0, 0, 64, 127);
    pedal.note_on(0, 0, 60, 100);
    pedal.note_off(240, 0, 60);
    // The key goes up at tick 240, frame 12,000, and the pedal at tick 480, frame 24,000. Sound
    // between the two can come only from the pedal.
    pedal.control(240, 0, 64, 0);
    pedal.end(480);
    std::vector<int16_t> b = Player(bank, sequence_file(pedal)).rendered();
    EXPECT_GT(energy(b, 12100, 23900), 0);
    EXPECT_EQ(energy(b, 24100, 48000), 0);

    /* a sample without loop flag ends its voice at its last frame */
    std::vector<uint8_t> short_bank = music_bank(false, 2800).build();
    // The note is held for four quarters, 96,000 frames, so the early silence cannot come from its
    // note-off.
    std::vector<int16_t> c = Player(short_bank, sequence_file(held_note(60, 4))).rendered();
    // 0.91875 is 44,100 / 48,000, the sample frames used up per output frame: 2,800 / 0.91875 =
    // 3,047.6, so the voice is over by frame 3,048.
    uint64_t sample_frames = (uint64_t)ceil(2800 / 0.91875);
    EXPECT_GT(energy(c, sample_frames - 100, sample_frames - 1), 0);
    EXPECT_EQ(energy(c, sample_frames + 1, 96000), 0);
}

TEST(MusicSeq, RegionsAndVoices)
{
    /* two regions on one key sound together */
    FixtureSoundBank doubled = music_bank();
    doubled.programs[0].kind = 1;
    doubled.programs[0].tones.push_back(doubled.programs[0].tones[0]);
    std::vector<int16_t> one = Player(music_bank().build(), sequence_file(held_note())).rendered();
    std::vector<int16_t> two = Player(doubled.build(), sequence_file(held_note())).rendered();
    // Two identical voices double the amplitude, and energy grows with its square, hence the
    // factor 4. The 1% leaves room for rounding.
    EXPECT_NEAR(energy(two, 0, 48000), 4 * energy(one, 0, 48000), energy(one, 0, 48000) * 0.01);

    /* 64 voices: a 65th note is dropped */
    auto chord = [](int notes) {
        FixtureMidi m;
        for (int i = 0; i < notes; i++)
            m.note_on(0, 0, 40 + i, 1);
        m.end(480);
        return m;
    };
    FixtureSoundBank quiet = music_bank();
    quiet.velocity_set = true;
    // The lowest velocity curve, together with velocity 1, keeps the chord quiet. Sums cut off at
    // the 16-bit limit could hide the difference that a single voice makes.
    quiet.velocity.fill(1);
    std::vector<uint8_t> bank = quiet.build();
    std::vector<int16_t> full = Player(bank, sequence_file(chord(64))).rendered();
    std::vector<int16_t> over = Player(bank, sequence_file(chord(65))).rendered();
    std::vector<int16_t> under = Player(bank, sequence_file(chord(63))).rendered();
    EXPECT_EQ(full, over);
    // Proves that the 64th voice is heard. Without this, the equality above would also hold if the
    // limit were lower than 64.
    EXPECT_NE(full, under);
}

TEST(MusicSeq, MixingLoopsAtTheMarkerAndStopsAtTheLimit)
{
    std::vector<uint8_t> bank = music_bank().build();
    FixtureMidi marked;
    marked.note_on(0, 0, 60, 100);
    marked.control(240, 0, 99, 20); /* the loop starts at frame 12,000 */
    marked.note_off(240, 0, 60);
    marked.end(480);
    Player player(bank, sequence_file(marked));
    ASSERT_NE(player.p, nullptr);
    std::vector<int16_t> pcm = player.rendered();
    ASSERT_EQ(music_seq_loop_start(player.p), 12000u);
    ASSERT_EQ(music_seq_length(player.p), 48000u);
    // rendered() has already played the sequence through, so the position must go back to 0 before
    // a second mix.
    music_seq_rewind(player.p);
    std::vector<int16_t> out((48000 + 6000) * 2);
    music_seq_mix(out.data(), 48000 + 6000, player.p, 48000);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 96000, pcm.begin()));
    // Sample indices are twice the frame numbers: output goes on at frame 48,000 with the PCM of
    // frame 12,000, which is index 24,000.
    EXPECT_TRUE(std::equal(out.begin() + 96000, out.end(), pcm.begin() + 24000)) << "on at the loop's frame";

    /* without a marker the loop starts at 0 */
    Player unmarked(bank, sequence_file(held_note()));
    std::vector<int16_t> whole = unmarked.rendered();
    music_seq_rewind(unmarked.p);
    std::vector<int16_t> around((48000 + 100) * 2);
    music_seq_mix(around.data(), 48100, unmarked.p, 48000);
    EXPECT_TRUE(std::equal(around.begin() + 96000, around.end(), whole.begin()));

    /* a limit of 0 gives silence and keeps the position; a limit inside
     * leaves silence from there */
    music_seq_rewind(player.p);
    std::vector<int16_t> nothing(2048, 9);
    music_seq_mix(nothing.data(), 1024, player.p, 0);
    EXPECT_EQ(nothing, std::vector<int16_t>(2048, 0));
    std::vector<int16_t> part(2048, 9);
    music_seq_mix(part.data(), 1024, player.p, 500);
    // A limit of 500 frames gives 1,000 samples of sound; the other 524 frames, 1,048 samples,
    // have to overwrite the 9s with 0.
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + 1000, pcm.begin()));
    EXPECT_EQ(std::vector<int16_t>(part.begin() + 1000, part.end()), std::vector<int16_t>(1048, 0));
    music_seq_mix(nothing.data(), 1024, player.p, 600);
    // The position stayed at frame 500, so a limit of 600 releases exactly 100 more frames, 200
    // samples, beginning at index 1,000.
    EXPECT_TRUE(std::equal(nothing.begin(), nothing.begin() + 200, pcm.begin() + 1000)) << "on from the limit";
}

TEST(MusicSeq, ListsPlayOneSequenceAfterAnother)
{
    std::vector<uint8_t> bank = music_bank().build();
    FixtureMidi one_quarter = held_note(60, 1), two_quarters = held_note(67, 2);
    Player a(bank, sequence_file(one_quarter)), b(bank, sequence_file(two_quarters));
    std::vector<int16_t> pa = a.rendered(), pb = b.rendered();
    ASSERT_EQ(pa.size(), 24000u * 2);
    ASSERT_EQ(pb.size(), 48000u * 2);
    SequencePlayer *players[2] = {a.p, b.p};
    // Only the first player is rewound. The second was played through by rendered() and still has
    // to come in from its first frame.
    music_seq_rewind(a.p);
    std::vector<int16_t> out((24000 + 48000 + 1000) * 2);
    // 73,000 frames hold both sequences, 24,000 and 48,000, and 1,000 frames of the first again.
    // The return value is the index of the player that is current at the end.
    int32_t current = music_seq_mix_list(out.data(), 73000, players, nullptr, 2, 0);
    EXPECT_EQ(current, 0) << "back to the first";
    EXPECT_TRUE(std::equal(pa.begin(), pa.end(), out.begin()));
    EXPECT_TRUE(std::equal(pb.begin(), pb.end(), out.begin() + 48000));
    EXPECT_TRUE(std::equal(out.begin() + 144000, out.end(), pa.begin()));

    /* stops with silence at a limit, and at a missing player */
    int32_t limits[2] = {24000, 100};
    music_seq_rewind(a.p);
    std::vector<int16_t> limited(30000 * 2, 5);
    // Start index 2 with two players means player 0. It plays its full 24,000 frames, then the
    // second stops at its limit of 100 and stays current, so 1 comes back.
    EXPECT_EQ(music_seq_mix_list(limited.data(), 30000, players, limits, 2, 2), 1) << "current taken modulo the count";
    EXPECT_TRUE(std::equal(pa.begin(), pa.end(), limited.begin()));
    // Sound ends at frame 24,100, index 48,200. The remaining 5,900 of 30,000 frames are 11,800
    // zero samples.
    EXPECT_EQ(std::vector<int16_t>(limited.begin() + 48200, limited.end()), std::vector<int16_t>(11800, 0));
    SequencePlayer *gap[2] = {a.p, nullptr};
    music_seq_rewind(a.p);
    // The list does not skip a null entry: it halts there with index 1 and fills the last 6,000
    // frames with silence.
    EXPECT_EQ(music_seq_mix_list(limited.data(), 30000, gap, nullptr, 2, 0), 1);
    EXPECT_EQ(std::vector<int16_t>(limited.begin() + 48000, limited.end()), std::vector<int16_t>(12000, 0));
    // With no players there is nothing to take the index modulo, so 7 is returned unchanged.
    EXPECT_EQ(music_seq_mix_list(limited.data(), 100, nullptr, nullptr, 0, 7), 7);
    // The next index is a plain increment without wrapping; the list mixer brings it into range
    // with its modulo.
    EXPECT_EQ(music_seq_next_index(41), 42u);
}
