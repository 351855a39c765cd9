/* The payload of the save game tree: literal bytes, every kind bit for
 * bit, and what the reader refuses (which the writer never writes). */
#include "game_test_env.h"

#include <chrono>

namespace {

/* {username: "Racer"} in an unnamed map */
const std::vector<uint8_t> kRacer = {
    0x56, 0x58, 0x38, 0x47, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 'u', 's', 'e', 'r',
    'n',  'a',  'm',  'e',  0x07, 0x05, 0x00, 0x00, 0x00, 'R',  'a',  'c',  'e', 'r',
};

// A refused payload comes back as an empty vector, so comparing it with the non-empty input fails
// the test instead of walking a null tree. The bytes are copied out before the tree is freed.
std::vector<uint8_t> round_trip(const std::vector<uint8_t> &bytes)
{
    SaveValue *v = save_parse_value(bytes.data(), bytes.size());
    if (!v)
        return {};
    std::vector<uint8_t> out = serialized(v);
    save_value_free(v);
    return out;
}

bool parses(const std::vector<uint8_t> &bytes)
{
    SaveValue *v = save_parse_value(bytes.data(), bytes.size());
    save_value_free(v);
    return v != nullptr;
}

/* a map value of members (key, value bytes) */
std::vector<uint8_t> map_value(const std::string &name, const std::vector<std::pair<std::string, std::vector<uint8_t>>> &members)
{
    // Lays out tag 9, a one-byte name length and the name, a four-byte count, then for each member
    // a one-byte key length, the key and its value bytes. map_value("", {{"a", {0}}}) is 9, 0, 1,
    // 0, 0, 0, 1, 'a', 0. Nothing is checked here, so duplicate keys, empty keys and overlong
    // names can be built for the reader to refuse. The header is added by payload().
    std::vector<uint8_t> b;
    b.push_back(9);
    b.push_back((uint8_t)name.size());
    append_text(b, name);
    append_u32(b, (uint32_t)members.size());
    for (const auto &m : members) {
        b.push_back((uint8_t)m.first.size());
        append_text(b, m.first);
        for (uint8_t byte : m.second)
            b.push_back(byte);
    }
    return b;
}

std::vector<uint8_t> nested_arrays(int depth)
{
    // Each array holds the next as its sole item and the innermost is empty but still counts as a
    // level. Depth 2 gives 8, 1, 0, 0, 0, 8, 0, 0, 0, 0.
    std::vector<uint8_t> b;
    for (int i = 0; i < depth; i++) {
        b.push_back(8);
        append_u32(b, i + 1 < depth ? 1 : 0);
    }
    return b;
}

} // namespace

TEST_F(SaveStateTest, UsernameRacerIsTheLiteralPayload)
{
    GameMachine m;
    AdhocObject *profile = m.object("");
    m.set_str(profile, "username", "Racer");
    ASSERT_EQ(save_pull_game_from_vm(m.vm, profile, SAVE_PULL_REPLACE), 1);
    EXPECT_EQ(serialized(save_game_tree()), kRacer);
    EXPECT_EQ(round_trip(kRacer), kRacer);

    // A second machine has never been given the name, so finding it there shows that it came from
    // the bytes.
    GameMachine back;
    ASSERT_EQ(save_replace_game(back.vm, back.game, kRacer.data(), kRacer.size()), 1);
    EXPECT_EQ(back.get_str(back.game, "username"), "Racer");
}

TEST(SavePayload, EveryKindRoundTripsBitForBit)
{
    // The values stay raw bytes because a NaN compares unequal to itself: as a number, even a
    // correct round trip would fail. The bytes are lowest first, so this one is 0x7FC00001.
    std::vector<uint8_t> nan_float = {5, 0x01, 0x00, 0xC0, 0x7F};              /* a NaN with payload */
    std::vector<uint8_t> min_long = {4, 0, 0, 0, 0, 0, 0, 0, 0x80};            /* -2^63 */
    std::vector<uint8_t> odd_double = {6, 0x01, 0, 0, 0, 0, 0, 0xF8, 0xFF};    /* negative NaN */
    // The zero in the middle catches code that takes the text for a C string, which would keep one
    // character of the four.
    std::vector<uint8_t> text = {7, 4, 0, 0, 0, 'a', 0, 0xFF, 'b'};            /* any bytes */
    std::vector<uint8_t> items = {8, 3, 0, 0, 0, 0, 1, 2};                     /* nil, false, true */
    std::vector<uint8_t> neg_int = {3, 0xFB, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> inner = map_value("car", {{"\x01\x7F", {0}}});
    // The keys are not in sorted order, so equal bytes also mean that members keep their order.
    // The key of 255 bytes is the longest that its one-byte length can state.
    std::vector<uint8_t> tree = map_value("game", {{"f", nan_float},
                                                   {"l", min_long},
                                                   {"d", odd_double},
                                                   {"s", text},
                                                   {"a", items},
                                                   {"i", neg_int},
                                                   {std::string(255, 'k'), inner},
                                                   {"e", map_value("", {})}});
    std::vector<uint8_t> bytes = payload(tree);
    EXPECT_EQ(round_trip(bytes), bytes);
    /* any kind may stand at the root */
    EXPECT_EQ(round_trip(payload(min_long)), payload(min_long));
    EXPECT_EQ(round_trip(payload(nested_arrays(32))), payload(nested_arrays(32)));
}

TEST(SavePayload, ReaderRefusesWhatTheWriterNeverWrites)
{
    std::vector<uint8_t> racer = kRacer;
    std::vector<uint8_t> trailing = kRacer;
    trailing.push_back(0);
    std::vector<uint8_t> newer = kRacer;
    newer[4] = 2;
    std::vector<uint8_t> magic = kRacer;
    magic[3] = 'H';
    std::vector<uint8_t> truncated(kRacer.begin(), kRacer.end() - 1);
    std::vector<uint8_t> big_array = {8};
    append_u32(big_array, 0xFFFFFFF0u); /* a count the bytes cannot hold */
    std::vector<uint8_t> lying_map = {9, 0};
    append_u32(lying_map, 1000);
    lying_map.insert(lying_map.end(), {1, 'a', 0, 1, 'b', 0});
    std::vector<uint8_t> long_string = {7};
    append_u32(long_string, (1u << 20) + 1);
    // The characters are really present, so the refusal comes from the length limit and not from
    // running past the end.
    long_string.resize(long_string.size() + (1u << 20) + 1, 'x');
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {"duplicate key", payload(map_value("", {{"a", {0}}, {"b", {1}}, {"a", {2}}}))},
        {"trailing byte", trailing},
        {"newer version", newer},
        {"wrong magic", magic},
        {"truncated", truncated},
        {"header only", payload({})},
        {"unknown tag", payload({10})},
        {"int past the end", payload({3, 1, 2})},
        {"empty key", payload(map_value("", {{"", {0}}}))},
        {"name of 64 bytes", payload(map_value(std::string(64, 'n'), {}))},
        {"array count past the end", payload(big_array)},
        {"map count past the end", payload(lying_map)},
        {"33 levels", payload(nested_arrays(33))},
        {"string over 1 MiB", payload(long_string)},
    };
    for (const auto &c : kCases)
        EXPECT_FALSE(parses(c.bytes)) << c.what;
    // The unchanged bytes must still parse; otherwise a reader that refused everything would pass
    // the loop above.
    EXPECT_TRUE(parses(racer));
}

TEST(SavePayload, DuplicateTestOfAFullMapIsNotQuadratic)
{
    /* keys "0", "1", ...; with `repeat` the last one is "7" again */
    auto big_map = [](uint32_t count, bool repeat) {
        std::vector<uint8_t> b = {9, 0};
        append_u32(b, count);
        for (uint32_t i = 0; i < count; i++) {
            // The repeat stands at the very end, so 65,535 different keys come before the second
            // "7" of the largest map.
            std::string key = std::to_string(repeat && i + 1 == count ? 7 : i);
            b.push_back((uint8_t)key.size());
            append_text(b, key);
            b.push_back(0);
        }
        return payload(b);
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parses(big_map(65536, true)));
    EXPECT_TRUE(parses(big_map(65536, false)));
    // The keys of this map all differ; it is refused for its count, one above the 65,536 members
    // accepted just before.
    EXPECT_FALSE(parses(big_map(65537, false)));
    /* a generous bound: a quadratic test takes minutes here */
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
}

TEST(SavePayload, PayloadsOverFourMebibytesAreRefused)
{
    // The size is 8 header bytes, 5 for the array, and 5 plus the length for each string. Four
    // full strings make 4,194,337, which is 33 over 4 MiB; 64 fewer characters in the last make
    // 4,194,273, which fits. No string is longer than 1 MiB, so the total is what decides.
    auto strings = [](uint32_t last_length) {
        std::vector<uint8_t> b = {8};
        append_u32(b, 4);
        for (int i = 0; i < 4; i++) {
            uint32_t length = i == 3 ? last_length : 1u << 20;
            b.push_back(7);
            append_u32(b, length);
            b.resize(b.size() + length, 'x');
        }
        return payload(b);
    };
    /* four strings of 1 MiB pass the limit by their headers */
    EXPECT_GT(strings(1u << 20).size(), (size_t)SAVE_PAYLOAD_MAX);
    EXPECT_FALSE(parses(strings(1u << 20)));
    std::vector<uint8_t> fits = strings((1u << 20) - 64);
    ASSERT_LE(fits.size(), (size_t)SAVE_PAYLOAD_MAX);
    EXPECT_EQ(round_trip(fits), fits);
}

TEST(SavePayload, LargeTreesEndingInAnyScalarSerializeAgainAndAgain)
{
    /* strings of 1,000 bytes up to about `bytes`, then one scalar */
    auto tree = [](size_t bytes, const std::vector<uint8_t> &last) {
        // A string costs 1,005 bytes: the tag, a four-byte length and 1,000 characters. 70,000
        // gives 69 strings and 3,000,000 gives 2,985. The count written below is one higher
        // because the scalar is an item too.
        uint32_t strings = (uint32_t)(bytes / 1005);
        std::vector<uint8_t> b = {8};
        append_u32(b, strings + 1);
        for (uint32_t i = 0; i < strings; i++) {
            b.push_back(7);
            append_u32(b, 1000);
            b.resize(b.size() + 1000, (uint8_t)('a' + i % 26));
        }
        b.insert(b.end(), last.begin(), last.end());
        return payload(b);
    };
    // One scalar for each tag from 0 to 6, with 0, 4 or 8 bytes after the tag, so the last write
    // of a large tree comes in each of these sizes.
    const std::vector<uint8_t> kScalars[] = {
        {0}, {1}, {2}, {3, 0x78, 0x56, 0x34, 0x12}, {4, 1, 2, 3, 4, 5, 6, 7, 8}, {5, 0, 0, 0x80, 0x3F},
        {6, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
    };
    for (const std::vector<uint8_t> &last : kScalars) {
        /* a small tree first makes the writer's first buffer as small as
         * it gets, so each large tree outgrows it */
        EXPECT_EQ(round_trip(kRacer), kRacer);
        for (size_t bytes : {(size_t)70 * 1000, (size_t)3 * 1000 * 1000}) {
            std::vector<uint8_t> big = tree(bytes, last);
            EXPECT_EQ(round_trip(big), big) << "tag " << (int)last[0] << ", " << big.size() << " bytes";
        }
    }
    /* after a large tree: the same again, and one that outgrows it */
    std::vector<uint8_t> career = tree(3 * 1000 * 1000, kScalars[3]);
    EXPECT_EQ(round_trip(career), career);
    EXPECT_EQ(round_trip(career), career);
    // This makes 3,731 strings, more than the tree serialized just before but still below the
    // payload limit.
    std::vector<uint8_t> larger = tree(3750 * 1000, kScalars[3]);
    EXPECT_EQ(round_trip(larger), larger);
}
