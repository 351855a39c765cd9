/*
 * The game image CORE.VX8: its container, guest address lookup, and the
 * six start-up tables with their build checks and refusals.
 */
#include "disc/data/disc_data.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_iso.h"

#include <gtest/gtest.h>

#include <cstring>

// Builds small synthetic game images and feeds them to the core readers at three depths: a whole
// disc image, the packed container alone, and the unpacked bytes. Most tests start from one
// accepted fixture, change a single detail and expect a refusal, so the accepted fixture is the
// baseline that gives each refusal its meaning. The loaded tables sit in process-wide slots that
// the load call and the setters change, so a test must read its slots before it loads or clears
// again.
static std::string disc_with_core(const FixtureTempDir &dir, const std::vector<uint8_t> &core_file)
{
    // The ";1" is the ISO 9660 file version suffix. SYSTEM.KZB is a one-byte neighbour, so the
    // reader has to pick CORE.VX8 out of more than one entry.
    return dir.write("disc.iso", fixture_iso_layer({{"SYSTEM.KZB;1", {1}}, {"CORE.VX8;1", core_file}}));
}

// Returns a fresh fixture by value, so a test can overwrite words or add splits without touching
// the next case.
static FixtureCore supported()
{
    FixtureCore c;
    fixture_core_supported(c);
    return c;
}

// Reads up to the first NUL, so the field must hold one. Whatever follows the NUL is ignored,
// which is why padding needs a check of its own.
static std::string name_at(const uint8_t *field)
{
    return std::string((const char *)field);
}

// Filled by position with brace lists, here and in the build check cases. Reordering these flags
// means reordering both.
struct Extracted {
    bool calendar, events, oil, prices, race, names;
};

// Runs every extractor on the same image whatever the others return, so one refusal cannot hide
// another.
static Extracted extract_all(const std::vector<uint8_t> &image)
{
    CoreCalendar cal;
    CoreEventTables ev;
    CoreOilTable oil;
    CoreUsedPrices pr;
    CoreRaceTables race;
    // Static storage keeps this large table, over 15 KB, off the stack. Calls share it, which does
    // no harm because only the return value is used.
    static CoreNameTables names;
    return {core_extract_calendar(image.data(), image.size(), &cal) == 1,
            core_extract_event_tables(image.data(), image.size(), &ev) == 1,
            core_extract_oil_table(image.data(), image.size(), &oil) == 1,
            core_extract_used_prices(image.data(), image.size(), &pr) == 1,
            core_extract_race_tables(image.data(), image.size(), &race) == 1,
            core_extract_name_tables(image.data(), image.size(), &names) == 1};
}

TEST(DiscCore, AllSixTablesFromTheDisc)
{
    FixtureTempDir dir;
    std::string image = disc_with_core(dir, supported().file());
    ASSERT_EQ(core_load_start_tables(image.c_str()), 1);

    const CoreCalendar *cal = core_calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->bytes[0], 1);
    EXPECT_EQ(cal->bytes[67], 68);

    const CoreEventTables *ev = core_event_tables();
    ASSERT_NE(ev, nullptr);
    // The offsets below follow from 24-byte name fields after 8 leading bytes: nine diary names
    // end at 8 + 216 = 224, five more at 344, eight more at 536, where the detail names begin.
    EXPECT_EQ(ev->bytes[7], 8);
    EXPECT_EQ(name_at(ev->bytes + 8), "diary0");
    EXPECT_EQ(name_at(ev->bytes + 8 + 24 * 8), "diary8");
    EXPECT_EQ(name_at(ev->bytes + 224 + 24 * 4), "five4");
    EXPECT_EQ(name_at(ev->bytes + 344 + 24 * 7), "eight7");
    EXPECT_EQ(name_at(ev->bytes + 536), "detail0");
    // "diary0" has its NUL at byte 6, so byte 7 is the first one that only zeroing can have set.
    EXPECT_EQ(ev->bytes[8 + 7], 0) << "names are copied into zeroed fields";

    const CoreOilTable *oil = core_oil_table();
    ASSERT_NE(oil, nullptr);
    EXPECT_EQ(oil->bytes[0], 0x11);
    EXPECT_EQ(oil->bytes[36], 0x22);
    EXPECT_EQ(oil->bytes[257], 0x33);
    EXPECT_EQ(plat_read_u16le(oil->bytes + 257 + 6), uint16_t(-1234));
    // The float is the signed 16-bit value times 1000. Reading that value as unsigned would give
    // 64302000 instead of -1234000.
    EXPECT_EQ(plat_read_f32le(oil->bytes + 253), -1234000.0f);

    const CoreUsedPrices *prices = core_used_prices();
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->bytes[79], 121);

    const CoreRaceTables *race = core_race_tables();
    ASSERT_NE(race, nullptr);
    EXPECT_STREQ((const char *)race->bytes + CORE_RACE_PREFIX_1, "AB");
    EXPECT_STREQ((const char *)race->bytes + CORE_RACE_PREFIX_2, "CD");
    EXPECT_EQ(race->bytes[CORE_RACE_RESULT_CODES + 15], 25);
    EXPECT_EQ(name_at(race->bytes + CORE_RACE_RESULT_NAMES + 16 * 15), "result15");
    EXPECT_EQ(int8_t(race->bytes[CORE_RACE_DRIVER_POINTS + 5]), -1);
    EXPECT_EQ(name_at(race->bytes + CORE_RACE_RECORD_NAMES + 16 * 3), "record3");
    EXPECT_EQ(race->bytes[CORE_RACE_METHOD_CODES + 14], 34);
    EXPECT_EQ(name_at(race->bytes + CORE_RACE_METHOD_NAMES + 16 * 14), "method14");

    const CoreNameTables *names = core_name_tables();
    ASSERT_NE(names, nullptr);
    const uint8_t *n = names->bytes;
    // Sections lie back to back: 31 words end at 124, 31 bytes at 155, two runs of 32 bytes at 187
    // and 219, then 24-byte names. 39 kinds end at 1155, 100 categories at 3555, one default at
    // 3579, two lists of 256 at 9723 and 15867, and four wheels at 15963.
    EXPECT_EQ(plat_read_u32le(n + 4 * 30), 0x44A338u);
    EXPECT_EQ(n[124 + 0], 0);
    EXPECT_EQ(n[124 + 1], 255);
    EXPECT_EQ(n[124 + 2], 7);
    EXPECT_EQ(n[124 + 30], 30);
    EXPECT_EQ(n[155], 0x40);
    EXPECT_EQ(n[187 + 31], 3);
    EXPECT_EQ(name_at(n + 219 + 24 * 38), "KIND38");
    EXPECT_EQ(name_at(n + 1155), "cat0");
    EXPECT_EQ(name_at(n + 1155 + 24 * 5), "cat5") << "the first name of an index stays";
    EXPECT_EQ(name_at(n + 3555), "Default");
    EXPECT_EQ(name_at(n + 3579), "Japan");
    EXPECT_EQ(name_at(n + 3579 + 24 * 255), "Elsewhere");
    EXPECT_EQ(name_at(n + 9723 + 24), "TunerOne");
    EXPECT_EQ(name_at(n + 9723 + 24 * 200), "TunerTwoHundred");
    EXPECT_EQ(name_at(n + 15867), "wheel0");
    EXPECT_EQ(name_at(n + 15867 + 24 * 3), "wheel3");
    EXPECT_EQ(n[15963], 0);

    /* each extractor on its own reads the same */
    CoreRaceTables again;
    // This must come before the second load below, which empties the slots that race and names
    // were read from. memcmp covers the whole struct, so bytes no name fills must match too.
    ASSERT_TRUE(core_read_race_tables(image.c_str(), &again));
    EXPECT_EQ(memcmp(&again, race, sizeof(again)), 0);
    static CoreNameTables names_again;
    ASSERT_TRUE(core_read_name_tables(image.c_str(), &names_again));
    EXPECT_EQ(memcmp(&names_again, names, sizeof(names_again)), 0);

    /* a disc without the file leaves every slot absent */
    std::string empty = dir.write("empty.iso", fixture_iso_layer({{"SYSTEM.KZB;1", {1}}}));
    // The slots were full a moment ago, so null here shows that a failed load also drops the
    // tables of the earlier disc.
    EXPECT_EQ(core_load_start_tables(empty.c_str()), 0);
    EXPECT_EQ(core_calendar(), nullptr);
    EXPECT_EQ(core_name_tables(), nullptr);
    EXPECT_EQ(core_race_tables(), nullptr);
}

// Checks the reader against an ISO written by a separate tool, so that a mistake shared by the
// reader and the fixture's own ISO writer would show up.
TEST(DiscCore, XorrisoRootFile)
{
    if (!fixture_have_tool("xorriso"))
        GTEST_SKIP() << "xorriso not installed";
    FixtureTempDir dir;
    dir.write("src/CORE.VX8", supported().file());
    dir.write("src/VX8.VOL", std::string("x"));
    std::string image = dir.file("disc.iso");
    ASSERT_EQ(fixture_run("xorriso -as mkisofs -quiet -o '" + image + "' '" + dir.file("src") + "' >/dev/null 2>&1"), 0);
    CoreUsedPrices prices;
    ASSERT_TRUE(core_read_used_prices(image.c_str(), &prices));
    EXPECT_EQ(prices.bytes[0], 200);
}

TEST(DiscCore, ContainerRefusals)
{
    std::vector<uint8_t> image = supported().image();
    std::vector<uint8_t> good = fixture_core_container(image);
    uint64_t size = 0;
    // The caller owns the returned buffer and releases it with free. Unpacking the good container
    // first shows that the refusals below come from the changes made to it.
    uint8_t *ok = core_unpack_image(good.data(), good.size(), &size);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(size, image.size());
    free(ok);

    std::vector<uint8_t> small_image(299, 0);
    // The magic is valid here, which leaves the size of 299 as the reason for refusal.
    plat_write_u32le(small_image.data() + 256, CORE_IMAGE_MAGIC);
    std::vector<uint8_t> bad_first = good;
    bad_first[0] = 2;
    std::vector<uint8_t> bad_second = good;
    bad_second[1] = 0;
    std::vector<uint8_t> wrong_magic_image = image;
    wrong_magic_image[256] ^= 1;
    // Two lead bytes of 1, then the little-endian size field at offset 2, set one above the limit.
    std::vector<uint8_t> big(6, 1);
    plat_write_u32le(big.data() + 2, CORE_IMAGE_MAX + 1);
    std::vector<uint8_t> truncated = good;
    truncated.resize(good.size() / 2);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"size field 299", fixture_core_container(small_image)},
        {"inflates one byte short", fixture_core_container(image, uint32_t(image.size() + 1))},
        {"first byte", bad_first},
        {"second byte", bad_second},
        {"wrong magic", fixture_core_container(wrong_magic_image)},
        {"above 32 MiB", big},
        {"stream cut", truncated},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 5)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core_unpack_image(c.bytes.data(), c.bytes.size(), &size), nullptr) << c.what;
    EXPECT_EQ(core_unpack_image(nullptr, 10, &size), nullptr);
}

TEST(DiscCore, GuestLookup)
{
    FixtureCore c;
    // Sixteen bytes are put, yet the record reaches 0x2000. The split then cuts it at 0x1800.
    c.put(0x1000, std::vector<uint8_t>(16, 0xAA));
    c.splits.push_back(0x1800);
    std::vector<uint8_t> image = c.image();
    /* two adjacent records [0x1000, 0x1800) and [0x1800, 0x2000) */
    const uint8_t *p = core_find_guest_bytes(image.data(), image.size(), 0x1000, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0xAA);
    // 0x17FC + 4 ends exactly on the record boundary and is found. With 8 bytes the last four fall
    // in the next record, and adjacency does not help, because a range must lie within one record.
    EXPECT_NE(core_find_guest_bytes(image.data(), image.size(), 0x17FC, 4), nullptr);
    EXPECT_EQ(core_find_guest_bytes(image.data(), image.size(), 0x17FC, 8), nullptr) << "straddles two records";
    EXPECT_NE(core_find_guest_bytes(image.data(), image.size(), 0x1800, 0x800), nullptr);
    EXPECT_EQ(core_find_guest_bytes(image.data(), image.size(), 0x1800, 0x801), nullptr);
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so an end computed that way would look small.
    // The lookup must still return null.
    EXPECT_EQ(core_find_guest_bytes(image.data(), image.size(), 0xFFFFFFF0u, 0x20), nullptr);
    /* a record that claims more bytes than the image holds ends the walk */
    std::vector<uint8_t> lying = image;
    // The same address was found in the unchanged image, so the null below comes from this one
    // size field.
    plat_write_u32le(lying.data() + 304, 0x7FFFFFFF);
    EXPECT_EQ(core_find_guest_bytes(lying.data(), lying.size(), 0x1800, 4), nullptr);
}

TEST(DiscCore, OtherBuildsAndBrokenChains)
{
    EXPECT_EQ(extract_all(supported().image()).names, true);

    struct Case {
        const char *what;
        uint32_t address;
        Extracted expect;
    } checks[] = {
        {"calendar check", 0x579910, {false, true, true, true, true, true}},
        {"oil check", 0x34392C, {true, true, false, true, true, true}},
        {"used price check", 0x44114C, {true, true, true, false, true, true}},
        {"race check", 0x430E94, {true, true, true, true, false, true}},
        {"name check", 0x44A2E0 + 48, {true, true, true, true, true, false}},
    };
    // Each case spoils one word and expects exactly one flag to drop. The five that stay true also
    // prove that the unchanged fixture is accepted for those tables.
    for (const Case &c : checks) {
        FixtureCore core = supported();
        core.put_u32(c.address, 0x12345678);
        Extracted got = extract_all(core.image());
        EXPECT_EQ(got.calendar, c.expect.calendar) << c.what;
        EXPECT_EQ(got.events, c.expect.events) << c.what;
        EXPECT_EQ(got.oil, c.expect.oil) << c.what;
        EXPECT_EQ(got.prices, c.expect.prices) << c.what;
        EXPECT_EQ(got.race, c.expect.race) << c.what;
        EXPECT_EQ(got.names, c.expect.names) << c.what;
    }
    /* a build check range split over two records fails as well */
    FixtureCore split = supported();
    // No byte of the range changes here, only the record layout, so matching contents alone are
    // not enough.
    split.splits.push_back(0x579900);
    EXPECT_FALSE(extract_all(split.image()).calendar);

    FixtureCore stray = supported();
    stray.stray = 5;
    Extracted s = extract_all(stray.image());
    EXPECT_FALSE(s.calendar);
    EXPECT_FALSE(s.events);
    EXPECT_FALSE(s.oil);
    EXPECT_FALSE(s.prices);
    EXPECT_FALSE(s.race);
    EXPECT_TRUE(s.names);
}

TEST(DiscCore, NameAndPairRules)
{
    std::vector<uint8_t> image;
    CoreRaceTables race;
    CoreEventTables ev;
    static CoreNameTables names;
    {
        /* a result name outside the record of the pairs */
        FixtureCore c = supported();
        // The pairs take 8 bytes each, and 0x6A5648 - 0x6A55C8 = 128, so the split falls right
        // after sixteen pairs. The name at 0x6A5700 exists but lies in the next record.
        c.splits.push_back(0x6A5648);
        c.put_pair(0x6A55C8, 10, 0x6A5700, "far");
        image = c.image();
        EXPECT_FALSE(core_extract_race_tables(image.data(), image.size(), &race));
    }
    {
        /* a prefix without its NUL */
        FixtureCore c = supported();
        // A prefix is two letters and a NUL. The third letter lands on the NUL.
        c.put(0x68BB20, {'A', 'B', 'C'});
        image = c.image();
        EXPECT_FALSE(core_extract_race_tables(image.data(), image.size(), &race));
    }
    {
        /* a result code above 255 */
        FixtureCore c = supported();
        // Result codes are stored as single bytes, so 256 would be cut to 0 if it were let
        // through.
        c.put_u32(0x6A55C8, 256);
        image = c.image();
        EXPECT_FALSE(core_extract_race_tables(image.data(), image.size(), &race));
    }
    {
        /* an event pair whose index is not its position; a name of 24 bytes without NUL */
        FixtureCore c = supported();
        // Pairs are 8 bytes apart, so this is the second one, whose index has to be 1.
        c.put_u32(0x6A5138 + 8, 7);
        image = c.image();
        EXPECT_FALSE(core_extract_event_tables(image.data(), image.size(), &ev));
        FixtureCore d = supported();
        d.put(0x700000, std::vector<uint8_t>(24, 'x'));
        image = d.image();
        EXPECT_FALSE(core_extract_event_tables(image.data(), image.size(), &ev));
        // Changing only the last byte gives 23 letters and a NUL, the longest name a 24-byte field
        // can take. The image is rebuilt because the earlier one was made before this change.
        d.put(0x700000 + 23, {0});
        image = d.image();
        EXPECT_TRUE(core_extract_event_tables(image.data(), image.size(), &ev));
    }
    {
        /* a category list without its zero pointer */
        FixtureCore c = supported();
        // Fills 0x200 / 8 = 64 pairs with usable names, so the missing end marker is what is
        // refused. The repeated index 1 is no fault, since the first name of an index stays.
        for (uint32_t at = 0x6A6FE0; at < 0x6A71E0; at += 8)
            c.put_pair(at, 1, 0x702000, "cat");
        image = c.image();
        EXPECT_FALSE(core_extract_name_tables(image.data(), image.size(), &names));
    }
    {
        /* a price rule out of range; a case target without its load word; a wheel index of 4 */
        const uint32_t bad[][2] = {{0x6A7B60, 0x44A460}, {0x6A6790 + 12, 0x43F800}, {0x68FB80, 4}};
        for (const auto &b : bad) {
            FixtureCore c = supported();
            c.put_u32(b[0], b[1]);
            image = c.image();
            EXPECT_FALSE(core_extract_name_tables(image.data(), image.size(), &names)) << std::hex << b[0];
        }
    }
    {
        /* the oil float: 0 gives +0.0 */
        FixtureCore c = supported();
        c.put_u16(0x620AF6, 0);
        image = c.image();
        CoreOilTable oil;
        ASSERT_TRUE(core_extract_oil_table(image.data(), image.size(), &oil));
        // Compares the raw bits, because -0.0f == 0.0f would let a negative zero pass.
        EXPECT_EQ(plat_read_u32le(oil.bytes + 253), 0u);
        c.put_u16(0x620AF6, 32767);
        image = c.image();
        ASSERT_TRUE(core_extract_oil_table(image.data(), image.size(), &oil));
        // 32767 is the largest signed 16-bit value. The product is above 2^24, where floats step
        // by 2, but it is even and so compares exactly.
        EXPECT_EQ(plat_read_f32le(oil.bytes + 253), 32767000.0f);
    }
}

TEST(DiscCore, SlotSetters)
{
    CoreUsedPrices p;
    memset(&p, 7, sizeof(p));
    core_set_used_prices(&p);
    ASSERT_NE(core_used_prices(), nullptr);
    EXPECT_EQ(core_used_prices()->bytes[10], 7);
    // Clears the slot while p is still alive, so no later reader can meet a table left behind by
    // this test.
    core_set_used_prices(nullptr);
    EXPECT_EQ(core_used_prices(), nullptr);
}
