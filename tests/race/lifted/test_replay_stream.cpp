/*
 * The replay stream: its byte layout against streams built field by
 * field, the run coding's worked bytes, what the reader refuses (lying
 * counts, long LEB128, repeated or unknown chunks, cut and flipped
 * streams) with nothing left allocated, and round trips of every field.
 */
#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

/* A stream written field by field, as the file layout lists them. */
struct StreamFields {
    // The defaults describe the same replay as the record in Steps, and the writer test compares
    // the two byte for byte. A change to one needs the same change in the other.
    uint32_t version = 2, kind = 0;
    std::string course = "oval", car = "car_a";
    uint32_t opponent_count = 0;
    // The car count is written only when `prepared` is set.
    uint32_t prepared = 0, official_count = 1;
    std::string player = "Kim";
    uint32_t count = 3;
    // A run of 1 keeps the zero step, mask 1 says that byte 0 changes, 5 is its new value, and a
    // final run of 1 repeats that step: three steps in four bytes.
    std::vector<uint8_t> commands = {0x01, 0x01, 0x05, 0x01};
    std::vector<uint8_t> chunks;
};

void text(FixtureBuffer &b, const std::string &s)
{
    b.u32le((uint32_t)s.size());
    b.str(s);
}

std::vector<uint8_t> build(const StreamFields &s)
{
    // Nothing is checked here: counts and lengths go out as given, which is how the refusal tests
    // make streams that lie.
    FixtureBuffer b;
    b.str("VX8R");
    b.u32le(s.version);
    b.u32le(s.kind);
    text(b, s.course);
    text(b, s.car);
    b.u32le(7);                /* colour */
    b.u32le(s.opponent_count);
    b.u32le(0);                /* colours given */
    // Five opponent slots are always written, used or not. An unused one has an empty name but
    // keeps its colour, which is why Steps fills in the colours 0 to 4 even with no opponents.
    for (int i = 0; i < 5; i++) {
        text(b, i < (int)s.opponent_count ? "car_b" : "");
        b.u32le(i);
    }
    for (uint32_t v : {2u, 0u, 1u, 0u, 0u, 0u})
        b.u32le(v); /* laps, tyre, manual, ASM, TCS, time trial */
    b.u32le(s.prepared);
    // This block is absent, not zeroed, when `prepared` is 0, so the flag alone decides where the
    // player name starts.
    if (s.prepared) {
        b.u32le(0);
        b.u32le(s.official_count);
        b.u32le(0x1234);
        for (int i = 0; i < 6; i++) {
            b.u32le(100 + i);
            b.u64le(0x0000000500000006ull);
            b.u64le(i + 1);
        }
        b.zeros(151);
        // Six words saying that no car record follows. A nonzero word would have to be followed by
        // a full record.
        for (int i = 0; i < 6; i++)
            b.u32le(0);
    }
    text(b, s.player);
    text(b, "");
    text(b, "");
    b.u32le(50);
    b.u32le(REPLAY_TIME_NONE);
    b.u32le(s.count);
    // The coded steps carry no byte length. The reader finds their end by decoding until `count`
    // steps are made, and the chunks begin right there.
    b.raw(s.commands);
    b.raw(s.chunks);
    return b.bytes;
}

std::vector<uint8_t> chunk(const char *tag, const std::vector<uint8_t> &body)
{
    // A chunk has no length field either: the reader must know each tag's body to find the next
    // one, so an unknown chunk cannot be skipped and has to be refused.
    FixtureBuffer b;
    b.raw(tag, 4);
    b.raw(body);
    return b.bytes;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    // `a` is taken by value, so it can be extended and returned without changing the caller's
    // vector.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> u32s(std::initializer_list<uint32_t> values)
{
    FixtureBuffer b;
    for (uint32_t v : values)
        b.u32le(v);
    return b.bytes;
}

std::vector<uint8_t> split_body(uint32_t count)
{
    FixtureBuffer b;
    // The step count, seven options numbered 0 to 6, then a flag for each of two cars. Only the
    // second flag is set, so one car record follows. The steps come last at 32 plain bytes each,
    // not run coded.
    b.u32le(count);
    for (int i = 0; i < 7; i++)
        b.u32le(i);
    b.u32le(0);
    b.u32le(1);
    b.zeros(FULL_CAR_RECORD_SIZE);
    b.zeros(32 * (size_t)count);
    return b.bytes;
}

bool parses(const std::vector<uint8_t> &bytes, ReplayRecord *kept = nullptr)
{
    ReplayRecord r;
    int ok = replay_parse(bytes.data(), bytes.size(), &r);
    // A refused stream must leave every buffer pointer null, whichever part failed and whatever
    // had been allocated by then.
    if (!ok) {
        EXPECT_EQ(r.commands, nullptr);
        EXPECT_EQ(r.thumbnail, nullptr);
        EXPECT_EQ(r.ghost_state, nullptr);
        EXPECT_EQ(r.poses, nullptr);
        EXPECT_EQ(r.split_commands, nullptr);
    }
    // With `kept` the caller takes over the buffers and has to free the record; otherwise it is
    // freed here.
    if (kept)
        *kept = r;
    else
        replay_record_free(&r);
    return ok;
}

std::vector<uint8_t> serialized(const ReplayRecord &r)
{
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!replay_serialize(&r, &bytes, &size))
        return {};
    std::vector<uint8_t> out(bytes, bytes + size);
    // The writer hands over a buffer from malloc, so it is freed once copied. A refusal shows as
    // an empty vector.
    free(bytes);
    return out;
}

/* A record of three steps {zeros; byte 0 = 5; the same}. */
struct Steps {
    // `record` points into this array, so a copied Steps would still refer to the steps of the one
    // it was copied from.
    uint8_t steps[3][32] = {};
    ReplayRecord record = {};
    Steps()
    {
        steps[1][0] = steps[2][0] = 5;
        snprintf(record.course, sizeof record.course, "oval");
        snprintf(record.car, sizeof record.car, "car_a");
        snprintf(record.player_name, sizeof record.player_name, "Kim");
        record.car_colour = 7;
        for (uint32_t i = 0; i < 5; i++)
            record.opponent_colour[i] = i;
        record.laps = 2;
        record.manual = 1;
        record.duration_ms = 50;
        record.time_ms = REPLAY_TIME_NONE;
        record.commands = &steps[0][0];
        record.command_count = 3;
    }
};

} // namespace

TEST(ReplayStream, WriterMatchesTheFieldLayoutAndTheWorkedSteps)
{
    Steps s;
    std::vector<uint8_t> bytes = serialized(s.record);
    std::vector<uint8_t> expected = build(StreamFields{});
    EXPECT_EQ(bytes, expected);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VX8R");
    EXPECT_EQ(plat_read_u32le(bytes.data() + 4), 2u);
    const uint8_t tail[4] = {0x01, 0x01, 0x05, 0x01};
    // No chunk follows, so the coded steps are the last bytes of the stream.
    EXPECT_EQ(memcmp(bytes.data() + bytes.size() - 4, tail, 4), 0) << "run 1, mask 1, the byte 5, run 1";
}

TEST(ReplayStream, RunCodingEnds)
{
    struct Case {
        const char *name;
        std::vector<std::vector<uint8_t>> steps; /* (index, value) pairs per step */
        // In the "two bytes" case bits 1 and 31 are set, a mask of 0x80000002. In groups of seven
        // bits, lowest first, that is 82 80 80 80 08, bit 31 being bit 3 of the fifth group. The
        // leading 0x00 is a run of no steps, since the first step already differs from zeros.
        std::vector<uint8_t> coded;
    };
    /* all zero: one run equal to N; a last step that differs: its mask and
     * bytes without a trailing run; a byte past the first LEB group */
    const Case cases[] = {
        {"zeros", {{}, {}, {}, {}}, {0x04}},
        {"last differs", {{}, {0, 9}}, {0x01, 0x01, 0x09}},
        {"two bytes", {{1, 3, 31, 4}}, {0x00, 0x82, 0x80, 0x80, 0x80, 0x08, 0x03, 0x04}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> steps(c.steps.size() * 32, 0);
        for (size_t i = 0; i < c.steps.size(); i++) {
            // Each step starts as a copy of the one before, so the pairs list only what changes;
            // the step before the first counts as all zeros.
            if (i)
                memcpy(&steps[i * 32], &steps[(i - 1) * 32], 32);
            for (size_t k = 0; k + 1 < c.steps[i].size(); k += 2)
                steps[i * 32 + c.steps[i][k]] = c.steps[i][k + 1];
        }
        Steps s;
        s.record.commands = steps.data();
        s.record.command_count = c.steps.size();
        std::vector<uint8_t> bytes = serialized(s.record);
        ASSERT_GE(bytes.size(), c.coded.size()) << c.name;
        // Only the tail is compared, as the coded steps close the stream; the round trip below
        // covers their decoding.
        EXPECT_EQ(std::vector<uint8_t>(bytes.end() - (long)c.coded.size(), bytes.end()), c.coded) << c.name;
        ReplayRecord back;
        ASSERT_EQ(replay_parse(bytes.data(), bytes.size(), &back), 1) << c.name;
        EXPECT_EQ(memcmp(back.commands, steps.data(), steps.size()), 0) << c.name;
        replay_record_free(&back);
    }
}

TEST(ReplayStream, LongAndPaddedNumbersReadTheSameWithAndWithoutBytesBehindThem)
{
    auto bytes = [](uint8_t first) {
        std::vector<uint8_t> b(32);
        for (int k = 0; k < 32; k++)
            b[(size_t)k] = (uint8_t)(first + k);
        return b;
    };
    auto step = [](std::vector<uint8_t> b, std::initializer_list<std::pair<int, uint8_t>> set) {
        // Fills a short vector up to 32 zero bytes, so step({}, ...) starts from an all-zero step.
        b.resize(32);
        for (auto [k, v] : set)
            b[(size_t)k] = v;
        return b;
    };
    struct Case {
        const char *name;
        std::vector<uint8_t> coded;
        std::vector<std::vector<uint8_t>> steps; /* empty: refused */
    };
    // A mask of 32 bits takes four groups of seven and four bits of a fifth, hence 0x0F. With 0x1F
    // bit 32 is set as well, which the reader must ignore.
    const std::vector<uint8_t> every = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, every_long = {0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
    // Padding is allowed up to five bytes: 82 80 80 00 is a run of 2. A sixth byte is refused even
    // when the value would be 0, and a zero mask is refused however it is padded.
    const Case cases[] = {
        {"a padded run, a mask of every byte with bits past 32, a run, a mask",
         std::vector<uint8_t>{0x80, 0x00} + every_long + bytes(1) + std::vector<uint8_t>{0x81, 0x00, 0x01, 0x77},
         {bytes(1), bytes(1), step(bytes(1), {{0, 0x77}})}},
        {"every byte, then a run to the end", std::vector<uint8_t>{0x00} + every + bytes(0xA0) + std::vector<uint8_t>{0x01},
         {bytes(0xA0), bytes(0xA0)}},
        {"a run in four bytes", {0x82, 0x80, 0x80, 0x00}, {{}, {}}},
        {"a mask whose fifth byte sets bit 32 only", {0x00, 0x81, 0x80, 0x80, 0x80, 0x10, 0x55}, {step({}, {{0, 0x55}})}},
        {"bit 31 in the fifth byte", {0x00, 0x80, 0x80, 0x80, 0x80, 0x08, 0x66}, {step({}, {{31, 0x66}})}},
        {"a six-byte run", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, {}},
        {"a six-byte mask", std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00} + bytes(1), {}},
        {"a padded zero mask", {0x00, 0x80, 0x00}, {}},
        {"a run past N", {0x83, 0x00}, {}},
    };
    std::vector<uint8_t> thumb(REPLAY_THUMBNAIL_BYTES, 3);
    for (const Case &c : cases)
        for (bool behind : {false, true}) {
            StreamFields s;
            // A refused case has no steps to count, so it claims 2; the run of 3 in 0x83 0x00 then
            // goes past the end.
            s.count = c.steps.empty() ? 2 : (uint32_t)c.steps.size();
            s.commands = c.coded;
            /* a chunk behind the steps: every number read with room to spare */
            if (behind)
                s.chunks = chunk("THMB", thumb);
            ReplayRecord back;
            // The result must be the same whether the numbers end the buffer or have a chunk
            // behind them, as a reader may treat the two situations differently.
            ASSERT_EQ(parses(build(s), &back), !c.steps.empty()) << c.name << (behind ? ", a chunk behind" : "");
            for (size_t i = 0; i < c.steps.size(); i++) {
                std::vector<uint8_t> want = c.steps[i];
                want.resize(32);
                EXPECT_EQ(std::vector<uint8_t>(back.commands + i * 32, back.commands + i * 32 + 32), want)
                    << c.name << " step " << i << (behind ? ", a chunk behind" : "");
            }
            // Reached for refused cases too, where the pointers are null and there is nothing to
            // release.
            replay_record_free(&back);
        }
}

TEST(ReplayStream, ReaderRefusesWhatTheLayoutForbids)
{
    // Each case changes the default stream, which is valid, in the one respect its name gives.
    auto with = [](auto change) {
        StreamFields s;
        change(s);
        return build(s);
    };
    // A ghost chunk has two words, the tick offset and the fraction, in front of its state bytes.
    std::vector<uint8_t> thumb(REPLAY_THUMBNAIL_BYTES), ghost(8 + REPLAY_GHOST_STATE_BYTES);
    // A pose chunk is a label, a count and 100 bytes for each pose.
    FixtureBuffer poses;
    text(poses, "L1");
    poses.u32le(1);
    poses.zeros(100);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    // With a repeated chunk the first copy may already be held when the second is refused, so
    // these cases also show that it is released. "TITL of 64" uses 0x40 both as the length byte,
    // 64, and as the text; 63 is the longest title that loads. The lying SP2R is a good body less
    // its last byte.
    const Case cases[] = {
        {"N 0", with([](StreamFields &s) { s.count = 0; })},
        {"N 5,400,001", with([](StreamFields &s) { s.count = 5400001; s.commands = {0xC1, 0xCC, 0xC9, 0x02}; })},
        {"version 0", with([](StreamFields &s) { s.version = 0; })},
        {"version 3", with([](StreamFields &s) { s.version = 3; })},
        {"32-byte course", with([](StreamFields &s) { s.course = std::string(32, 'c'); })},
        {"empty course", with([](StreamFields &s) { s.course = ""; })},
        {"96-byte car", with([](StreamFields &s) { s.car = std::string(96, 'c'); })},
        {"97-byte player name", with([](StreamFields &s) { s.player = std::string(97, 'p'); })},
        {"six opponents", with([](StreamFields &s) { s.opponent_count = 6; })},
        {"prepared with 0 cars", with([](StreamFields &s) { s.prepared = 1; s.official_count = 0; })},
        {"prepared with 7 cars", with([](StreamFields &s) { s.prepared = 1; s.official_count = 7; })},
        {"a zero mask", with([](StreamFields &s) { s.commands = {0x01, 0x00}; })},
        {"a run past N", with([](StreamFields &s) { s.commands = {0x04}; })},
        {"six-byte LEB128", with([](StreamFields &s) { s.commands = {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}; })},
        {"mask bytes cut", with([](StreamFields &s) { s.commands = {0x01, 0x03, 0x05}; })},
        {"two THMB", with([&](StreamFields &s) { s.chunks = chunk("THMB", thumb) + chunk("THMB", thumb); })},
        {"two GHST", with([&](StreamFields &s) { s.chunks = chunk("GHST", ghost) + chunk("GHST", ghost); })},
        {"two LGPS", with([&](StreamFields &s) { s.chunks = chunk("LGPS", poses.bytes) + chunk("LGPS", poses.bytes); })},
        {"LGPS of 0 poses", with([](StreamFields &s) { s.chunks = chunk("LGPS", {0, 0, 0, 0, 0, 0, 0, 0}); })},
        {"LGPS lying count", with([](StreamFields &s) { s.chunks = chunk("LGPS", u32s({0, 1000})); })},
        {"two WMOD", with([](StreamFields &s) { s.chunks = chunk("WMOD", u32s({11})) + chunk("WMOD", u32s({12})); })},
        {"WMOD 13", with([](StreamFields &s) { s.chunks = chunk("WMOD", u32s({13})); })},
        {"SP2R in kind 1", with([](StreamFields &s) { s.kind = 1; s.opponent_count = 1; s.chunks = chunk("SP2R", split_body(2)); })},
        {"SP2R without one opponent", with([](StreamFields &s) { s.chunks = chunk("SP2R", split_body(2)); })},
        {"two SP2R", with([](StreamFields &s) { s.opponent_count = 1; s.chunks = chunk("SP2R", split_body(1)) + chunk("SP2R", split_body(1)); })},
        {"SP2R lying count", with([](StreamFields &s) { s.opponent_count = 1; auto b = split_body(2); b.resize(b.size() - 1); s.chunks = chunk("SP2R", b); })},
        {"TITL of 64", with([](StreamFields &s) { s.chunks = chunk("TITL", std::vector<uint8_t>(65, 0x40)); })},
        {"unknown chunk", with([](StreamFields &s) { s.chunks = chunk("XTRA", {}); })},
        {"trailing bytes", with([](StreamFields &s) { s.chunks = {'T', 'H'}; })},
        {"short THMB", with([](StreamFields &s) { s.chunks = chunk("THMB", std::vector<uint8_t>(100)); })},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(parses(c.bytes)) << c.name;
    // Seven bytes: the mark and three of the version's four, so the stream ends inside a field.
    EXPECT_FALSE(parses({'V', 'X', '8', 'R', 2, 0, 0}));

    /* the inspection's reasons name the part that was refused */
    const struct {
        // The reasons pick their cases by position, so a case inserted higher up in the table
        // shifts the indices 3, 4, 11 and 15.
        const Case &stream;
        const char *reason;
    } reasons[] = {{cases[3], "version"}, {cases[4], "header"}, {cases[11], "steps"}, {cases[15], "chunk"}};
    for (const auto &r : reasons) {
        char why[128];
        EXPECT_EQ(replay_check_stream(r.stream.bytes.data(), r.stream.bytes.size(), why, sizeof why), 0);
        EXPECT_NE(strstr(why, r.reason), nullptr) << r.stream.name << ": " << why;
    }
    // Filled beforehand, so that success must clear the text and not merely leave it alone.
    char why[128] = "x";
    std::vector<uint8_t> good = build(StreamFields{});
    EXPECT_EQ(replay_check_stream(good.data(), good.size(), why, sizeof why), 1);
    EXPECT_STREQ(why, "");
}

TEST(ReplayStream, ReaderAcceptsTheLimitsAndKeepsTheLastTitle)
{
    StreamFields limits;
    // The longest texts accepted: the refused cases use 32, 96 and 97 bytes, one more than each of
    // these.
    limits.course = std::string(31, 'c');
    limits.car = std::string(95, 'a');
    limits.player = std::string(96, 'p');
    limits.opponent_count = 1;
    // A title's length is a single byte, unlike the four-byte lengths of the other texts. Two
    // titles are allowed, with another chunk in between, and the later one wins; a second chunk of
    // the other kinds tested is refused.
    limits.chunks = chunk("TITL", {3, 'o', 'n', 'e'}) + chunk("WMOD", u32s({15})) + chunk("TITL", {3, 't', 'w', 'o'}) +
                    chunk("SP2R", split_body(2));
    ReplayRecord r;
    ASSERT_TRUE(parses(build(limits), &r));
    EXPECT_EQ(std::string(r.course), limits.course);
    EXPECT_EQ(std::string(r.player_name), limits.player);
    EXPECT_STREQ(r.title, "two");
    EXPECT_EQ(r.mode_code, 15u) << "machine tests load";
    EXPECT_EQ(r.split_battle, 1u);
    EXPECT_EQ(r.split_command_count, 2u);
    EXPECT_EQ(r.owned_car_present[0], 0u);
    EXPECT_EQ(r.owned_car_present[1], 1u);
    EXPECT_EQ(r.split_options[6], 6u);
    EXPECT_EQ(r.command_count, 3u);
    // Index 32 is byte 0 of step 1, the byte that the mask in the default commands sets to 5.
    EXPECT_EQ(r.commands[32], 5u);
    EXPECT_EQ(r.legacy_build, 0u);
    replay_record_free(&r);
    // Freeing also clears the record, so a later look at it finds no stale pointer or count.
    EXPECT_EQ(r.commands, nullptr);
    EXPECT_EQ(r.command_count, 0u);

    StreamFields legacy;
    legacy.version = 1;
    ASSERT_TRUE(parses(build(legacy), &r));
    EXPECT_EQ(r.legacy_build, 1u);
    // The writer goes by legacy_build and writes version 1 again, so an old replay is not silently
    // turned into a current one.
    EXPECT_EQ(serialized(r), build(legacy)) << "version 1 stays 1";
    replay_record_free(&r);
}

TEST(ReplayStream, EveryFieldRoundTrips)
{
    std::vector<uint8_t> steps(32 * 40), split(32 * 5, 0x22), thumb(REPLAY_THUMBNAIL_BYTES), ghost(REPLAY_GHOST_STATE_BYTES),
        poses(100 * 3);
    for (size_t i = 0; i < steps.size(); i++)
        steps[i] = (uint8_t)(i / 97);
    for (size_t i = 0; i < thumb.size(); i++)
        thumb[i] = (uint8_t)i;
    ghost[4255] = 9;
    // The last byte of 3 * 100, so a copy that stops short is noticed; race_row[150] below does
    // the same for its 151 bytes.
    poses[299] = 3;
    ReplayRecord r = {};
    snprintf(r.course, sizeof r.course, "oval");
    snprintf(r.car, sizeof r.car, "car_a");
    snprintf(r.opponent_car[0], sizeof r.opponent_car[0], "car_b");
    r.opponent_count = 1;
    r.prepared = 1;
    r.championship = 1;
    r.official_count = 2;
    r.car_code[1] = 77;
    r.tuned_entry[5] = 0x123456789ull;
    r.entry_paint[2] = 3;
    r.race_row[150] = 0xEE;
    // Cars 0 and 3 are present with a gap between them, so a record must come back in its own slot
    // and not simply in the order read.
    r.owned_car_present[0] = r.owned_car_present[3] = 1;
    r.owned_car[3].rest[10] = 0x5A;
    snprintf(r.note, sizeof r.note, "note");
    snprintf(r.car_display_name, sizeof r.car_display_name, "Car A");
    snprintf(r.title, sizeof r.title, "%s", std::string(63, 't').c_str());
    snprintf(r.pose_label, sizeof r.pose_label, "L1");
    r.time_ms = 61234;
    r.commands = steps.data();
    r.command_count = 40;
    r.thumbnail = thumb.data();
    r.ghost_state = ghost.data();
    r.ghost_tick_offset = 20;
    r.ghost_fraction = 0x3F000000;
    r.poses = poses.data();
    r.pose_count = 3;
    // A split battle is written only with one opponent and kind 0; the opponent set above is
    // needed for this.
    r.split_battle = 1;
    r.split_options[0] = 2;
    r.split_commands = split.data();
    r.split_command_count = 5;
    r.mode_code = 12;
    std::vector<uint8_t> bytes = serialized(r);
    ReplayRecord back;
    ASSERT_TRUE(parses(bytes, &back));
    EXPECT_EQ(back.tuned_entry[5], r.tuned_entry[5]);
    EXPECT_EQ(back.owned_car[3].rest[10], 0x5A);
    EXPECT_EQ(back.race_row[150], 0xEE);
    EXPECT_EQ(memcmp(back.commands, steps.data(), steps.size()), 0);
    EXPECT_EQ(memcmp(back.thumbnail, thumb.data(), thumb.size()), 0);
    EXPECT_EQ(memcmp(back.ghost_state, ghost.data(), ghost.size()), 0);
    EXPECT_EQ(memcmp(back.poses, poses.data(), poses.size()), 0);
    EXPECT_EQ(memcmp(back.split_commands, split.data(), split.size()), 0);
    EXPECT_EQ(back.ghost_fraction, 0x3F000000u);
    EXPECT_EQ(back.mode_code, 12u);
    EXPECT_EQ(std::string(back.title), std::string(63, 't'));
    // Writing the loaded record again must give the same bytes, which also covers the fields that
    // are not compared one by one.
    EXPECT_EQ(serialized(back), bytes);

    /* cut at every byte, or with a byte flipped: refused or read, never
     * a fault and never a buffer left behind on refusal */
    for (size_t cut = 0; cut < bytes.size(); cut += (cut < 2000 ? 1 : 997))
        parses(std::vector<uint8_t>(bytes.begin(), bytes.begin() + (long)cut));
    // These bytes hold the header's counts and lengths. The result is not asserted, since a
    // flipped byte may still make a readable stream; parses itself checks that a refusal leaves no
    // buffers.
    for (size_t at = 0; at < 1200; at++) {
        // Starts from the good stream each time, so only one byte is wrong at once.
        std::vector<uint8_t> flipped = bytes;
        flipped[at] ^= 0xFF;
        parses(flipped);
    }
    replay_record_free(&back);
}

TEST(ReplayStream, WriterRefusesWhatTheReaderRefuses)
{
    auto refused = [](auto change) {
        Steps s;
        uint8_t console = 0;
        change(s.record, &console);
        // Both outputs start with a wrong value, so a refusal has to reset them to null and 0. The
        // pointer is never freed in that case.
        uint8_t *bytes = (uint8_t *)1;
        size_t size = 1;
        int ok = replay_serialize(&s.record, &bytes, &size);
        if (ok)
            free(bytes);
        else
            EXPECT_TRUE(bytes == nullptr && size == 0);
        return !ok;
    };
    // A record with console data has no place in this stream, so the writer refuses it and does
    // not drop the data.
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *c) { r.console_data = c; }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.commands = nullptr; }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.command_count = 0; }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.command_count = 5400001; }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.course[0] = 0; }));
    // The whole array is filled, which leaves no terminator; the writer must stay within the field
    // while looking for one.
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { memset(r.course, 'c', sizeof r.course); }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { memset(r.note, 'n', sizeof r.note); }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.opponent_count = 6; }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.prepared = 1; r.official_count = 7; }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.mode_code = 13; }));
    // The flag alone is not enough: there is no opponent and there are no second player's steps.
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *) { r.split_battle = 1; }));
    EXPECT_TRUE(refused([](ReplayRecord &r, uint8_t *c) {
        r.split_battle = 1;
        // Kind 1 is the only thing wrong here, as the opponent and the steps are given. `c` points
        // to a single byte while a step has 32, so the refusal must come before the steps are
        // read.
        r.kind = 1;
        r.opponent_count = 1;
        r.split_commands = c;
        r.split_command_count = 1;
    }));
    // A record that must pass, which shows that the helper does not report a refusal for
    // everything.
    EXPECT_FALSE(refused([](ReplayRecord &r, uint8_t *) { r.mode_code = 15; }));
    EXPECT_EQ(replay_serialize(nullptr, nullptr, nullptr), 0);
    replay_record_free(nullptr);
}
