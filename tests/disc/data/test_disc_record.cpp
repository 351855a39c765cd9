/*
 * Record codes: the cipher tables, the key in the game image, and codes
 * that are 32 digits, stable, time-tagged and pinned to the chosen time
 * base and folds.
 */
#include "disc/data/disc_data.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

static const uint8_t kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// Fills the buffer with 'x' first, so a missing terminator shows: strnlen then stops at 33 instead
// of running past the array, and the callers' check for 32 characters fails.
static std::string make_code(const uint32_t fields[10], int64_t now)
{
    char out[33];
    memset(out, 'x', sizeof(out));
    core_make_record_code(fields, kKey, now, out);
    return std::string(out, strnlen(out, 33));
}

// The exponent table holds powers of 45 modulo 257, for example 2025 % 257 = 226 at index 2. The
// power at 128 is 256, which does not fit a byte and becomes 0, so the logarithm of 0 is 128. The
// loop proves that the two tables are inverse over all 256 values.
TEST(DiscRecord, SaferTables)
{
    uint8_t exp_table[256], log_table[256];
    safer_make_tables(exp_table, log_table);
    EXPECT_EQ(exp_table[0], 1);
    EXPECT_EQ(exp_table[1], 45);
    EXPECT_EQ(exp_table[2], (45 * 45) % 257);
    EXPECT_EQ(exp_table[128], 0) << "256 is stored as 0";
    EXPECT_EQ(log_table[0], 128);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(log_table[exp_table[i]], i);
}

TEST(DiscRecord, CodesAreStableTaggedAndPinned)
{
    const uint32_t fields[10] = {0, 123, 1, 0, 1, 1, 1, 83456, 1, 1};
    std::string code = make_code(fields, 1800000000);
    ASSERT_EQ(code.size(), 32u);
    for (char c : code)
        EXPECT_TRUE(c >= '0' && c <= '9');
    EXPECT_EQ(make_code(fields, 1800000000), code);
    /* the time base (2000-01-01 UTC) and the two folds, pinned */
    EXPECT_EQ(code, "14863669907870957642862227471481");

    std::set<std::string> over_time;
    for (int64_t t = 0; t < 64; t++)
        over_time.insert(make_code(fields, 1800000000 + t * 977));
    // Different times may share a tag, so the test asks for more than one distinct code, not for
    // 64.
    EXPECT_GT(over_time.size(), 1u) << "the tag follows the time";

    /* a value wider than its field keeps only its low bits */
    uint32_t wide[10] = {32, 123 + 2048, 1 + 512, 2, 1 + 4096, 1, 1 + 8, 83456 + (1u << 22), 1 + 16, 1 + 32};
    // Nine of the ten values carry a bit beyond their field: 32 leaves 0, 123 + 2048 leaves 123, 2
    // leaves 0. The code must therefore equal the one made from the plain fields.
    EXPECT_EQ(make_code(wide, 1800000000), code);
    uint32_t other[10] = {0, 124, 1, 0, 1, 1, 1, 83456, 1, 1};
    EXPECT_NE(make_code(other, 1800000000), code);
}

// A number with fewer digits has to be padded with zeros on the left, or the code would come out
// shorter than 32 characters.
TEST(DiscRecord, LeadingZerosKeepThirtyTwoDigits)
{
    /* over many inputs the first digit is mostly 0..2 (2^104 < 3.3 x 10^31) */
    const uint32_t fields[10] = {1, 2, 3, 0, 4, 5, 6, 7, 8, 9};
    for (int64_t t = 0; t < 200; t++) {
        std::string code = make_code(fields, t);
        ASSERT_EQ(code.size(), 32u);
        EXPECT_LE(code[0], '3');
    }
}

TEST(DiscRecord, KeyFromTheGameImage)
{
    FixtureCore core;
    fixture_core_supported(core);
    core.put(CORE_RECORD_KEY_ADDRESS, std::vector<uint8_t>(kKey, kKey + 16));
    FixtureVolume fv;
    fv.add_path("/x.bin", {1}, false);
    fv.pad_to = 0;
    std::vector<uint8_t> volume = fv.build();
    volume.resize(volume.size() + 1024 * 1024);
    FixtureTempDir dir;
    std::string image = dir.write("disc.iso", fixture_iso_layer({{"VX8.VOL;1", volume}, {"CORE.VX8;1", core.file()}}));
    DiscVolume *v = disc_open_volume(image.c_str(), nullptr);
    ASSERT_NE(v, nullptr);
    uint8_t key[16] = {0};
    ASSERT_TRUE(core_read_record_key(v, key));
    EXPECT_EQ(memcmp(key, kKey, 16), 0);
    disc_close_volume(v);

    /* the key split over two records is not found */
    core.splits.push_back(CORE_RECORD_KEY_ADDRESS + 8);
    // The image is rebuilt from the same core with a record boundary after the key's eighth byte.
    // The key bytes are unchanged, but the reader needs all 16 inside one record.
    std::string split = dir.write("split.iso", fixture_iso_layer({{"VX8.VOL;1", volume}, {"CORE.VX8;1", core.file()}}));
    v = disc_open_volume(split.c_str(), nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(core_read_record_key(v, key));
    disc_close_volume(v);
    EXPECT_FALSE(core_read_record_key(nullptr, key));
}
