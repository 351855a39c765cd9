/*
 * The setup slot builder, surface tyres and the paint list, over rows of
 * the fake database and of a VXDB volume read through the disc's own
 * spec database.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "car_test.h"

namespace {

// Kind SPEC_GENERIC_CAR with id 5 is the key stock_car_rows() files its car row under. The lookups
// match on that pair, so changing the 5 here means changing it in the rows as well.
const SpecCode kCar = fixture_spec_code(SPEC_GENERIC_CAR, 5);
// The variation row is filed under id 5, but its first eight bytes hold this code with id 77.
// Finding 77 in the slot at +16 therefore shows that the value was read out of the row and not
// made from the car's id.
const SpecCode kVariation = fixture_spec_code(SPEC_CAR_VARIATION_american, 77);
const uint32_t kSlot = 0x1D50000, kWork = 0x1D51000;

// Gives a part kind its own id, so kind 1 becomes id 101 and kind 26 becomes id 126. If the
// builder puts a code at the wrong slot offset, neither its kind nor its id matches.
SpecCode part_code(uint32_t kind) { return fixture_spec_code(kind, 100 + kind); }

// Builds a zeroed row and sets the given (offset, value) pairs in order, so a repeated offset
// keeps its last value. Offsets are not checked against the width, and values are cut to eight
// bits.
std::vector<uint8_t> row_of(size_t width, std::initializer_list<std::pair<size_t, int>> bytes)
{
    std::vector<uint8_t> r(width, 0);
    for (const auto &[at, v] : bytes)
        r[at] = uint8_t(v);
    return r;
}
// Stores the low byte first whatever the host's byte order is: 3000 is 0x0BB8 and goes in as B8,
// 0B. The row must have at least at + 2 bytes.
void put16(std::vector<uint8_t> &r, size_t at, uint16_t v)
{
    r[at] = uint8_t(v);
    r[at + 1] = uint8_t(v >> 8);
}
void put64(std::vector<uint8_t> &r, size_t at, uint64_t v) { std::memcpy(r.data() + at, &v, 8); }
// Puts the colour number at byte 4 and the colour at byte 36. The colour needs bytes 36 to 39, so
// a row under 40 bytes goes without it, and the number needs a width of at least 8.
std::vector<uint8_t> variation_row(uint32_t number, uint32_t colour, size_t width = 52)
{
    std::vector<uint8_t> r(width, 0);
    std::memcpy(r.data() + 4, &number, 4);
    if (width >= 40)
        std::memcpy(r.data() + 36, &colour, 4);
    return r;
}

/* A stock car with every part row the defaults read. */
FixtureCarRows stock_car_rows(bool variation = true)
{
    FixtureCarRows rows;
    // The car row's first code leads to the default parts row, and that row's codes lead to the
    // part rows. A lookup of the car code thus walks car, parts, then part by part.
    std::vector<uint8_t> car(24, 0);
    put64(car, 0, fixture_spec_code(SPEC_DEFAULT_PARTS, 5));
    rows.add(SPEC_GENERIC_CAR, 5, car);
    std::vector<uint8_t> parts(208, 0);
    // The column of kind k starts at byte 8 * (k - 1). Kind 1 sits at 0 and kind 26 at 200, which
    // fills the 208 bytes exactly.
    for (uint32_t k = 1; k <= 26; k++)
        put64(parts, 8 * (k - 1), part_code(k));
    rows.add(SPEC_DEFAULT_PARTS, 5, parts);

    std::vector<uint8_t> gear(80, 0);
    // The words run 1000, 1100 ... 2100. The slot keeps them in another order: the twelfth word,
    // 2100, is expected at +272 and the first, 1000, right after it at +274.
    for (uint32_t k = 0; k < 12; k++)
        put16(gear, 2 * k, uint16_t(1000 + 100 * k)); /* u16[0] ... u16[22] */
    // Low limit, high limit and default follow one another here, a layout that returns in other
    // part rows. The default 5000 lies outside 3000 ... 4500, so the slot must get 4500.
    put16(gear, 24, 3000);
    put16(gear, 26, 4500);
    put16(gear, 28, 5000); /* above the high limit */
    // The same trio in single bytes: limits 20 and 30 with a default of 10, which has to come out
    // as 20.
    gear[38] = 20, gear[39] = 30, gear[40] = 10; /* below the low limit */
    // Four different bytes, so that the computed-ratios test can tell both the position and the
    // byte order of the two words read from them.
    gear[68] = 0x11, gear[69] = 0x22, gear[70] = 0x33, gear[71] = 0x44;
    rows.add(SPEC_GEAR, 100 + SPEC_GEAR, gear);
    // Limits 5 and 3 with default 4 show the order of clamping. Raising to the low limit first
    // gives 5, then cutting to the high limit gives 3; the other order would end at 5.
    rows.add(SPEC_DRIVETRAIN, 100 + SPEC_DRIVETRAIN, row_of(24, {{18, 5}, {19, 3}, {20, 4}})); /* low above high */
    // Two pairs of a count and a default level three bytes later. Count 4 with level 0 expects 1,
    // and count 0 with level 3 expects 0, so the count of 0 wins over the rule that lifts a level
    // to 1.
    rows.add(SPEC_BRAKECONTROLLER, 100 + SPEC_BRAKECONTROLLER, row_of(16, {{3, 4}, {6, 0}, {7, 0}, {10, 3}}));
    // Two trios with the limits 1 and 9. The default 5 passes unchanged to slot +305, while 12 is
    // cut to 9 for +306.
    rows.add(SPEC_RACINGMODIFY, 100 + SPEC_RACINGMODIFY, row_of(32, {{13, 1}, {14, 9}, {15, 5}, {16, 1}, {17, 9}, {18, 12}}));
    rows.add(SPEC_TURBINEKIT, 100 + SPEC_TURBINEKIT, row_of(20, {{10, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16}}));
    // Trios come first, then counts with their levels. Bytes 15 to 17 hold 2, 8, 1 and give 2;
    // bytes 55 to 57 hold 10, 60, 5 and give 10. Among the levels, the count 5 at byte 72 serves
    // both 3 and 9, which give 3 and 5, and the count 1 at byte 106 cuts the 7 at byte 109 to 1.
    std::vector<uint8_t> susp = row_of(112, {{44, 44}, {41, 41}, {15, 2}, {16, 8}, {17, 1}, {18, 2}, {19, 8}, {20, 6},
                                             {52, 10}, {53, 60}, {54, 40}, {55, 10}, {56, 60}, {57, 5}, {58, 100}, {59, 90},
                                             {72, 5}, {75, 3}, {78, 9}, {79, 0}, {82, 2}, {85, 2}, {86, 3}, {89, 0},
                                             {92, 2}, {93, 2}, {96, 2}, {99, 1}, {102, 4}, {105, 4}, {106, 1}, {109, 7}});
    // The same limits, 50 and 200, stand before both 16-bit defaults: 120 passes as it is, and 250
    // is cut to 200.
    put16(susp, 0, 50), put16(susp, 2, 200), put16(susp, 4, 120);
    put16(susp, 6, 50), put16(susp, 8, 200), put16(susp, 10, 250);
    rows.add(SPEC_SUSPENSION, 100 + SPEC_SUSPENSION, susp);
    std::vector<uint8_t> lsd(32, 0);
    // Offsets of the six defaults in the order the slot holds them from +336 on. They alternate
    // between two groups 12 bytes apart, 6 with 18, 10 with 22 and 14 with 26, so a builder that
    // read straight through the row would mix up the values 10 to 15.
    const size_t lsd_d[6] = {6, 18, 10, 22, 14, 26};
    for (size_t i = 0; i < 6; i++)
        lsd[lsd_d[i] - 2] = 1, lsd[lsd_d[i] - 1] = 50, lsd[lsd_d[i]] = uint8_t(10 + i);
    rows.add(SPEC_LSD, 100 + SPEC_LSD, lsd);
    rows.add(SPEC_ASCC, 100 + SPEC_ASCC, row_of(32, {{4, 3}, {7, 2}, {10, 1}, {13, 0}, {15, 0}, {18, 5}, {21, 2}, {24, 9}}));
    rows.add(SPEC_TCSC, 100 + SPEC_TCSC, row_of(12, {{6, 4}, {9, 0}}));
    // Without this row the builder fills codes and settings but still returns 0, a case the
    // failure test needs.
    if (variation) {
        std::vector<uint8_t> v = variation_row(0, 0);
        // The code covers bytes 0 to 7 and so replaces the colour number that variation_row()
        // wrote at byte 4.
        put64(v, 0, kVariation);
        rows.add(SPEC_CAR_VARIATION_american, 5, v);
    }
    return rows;
}

/* The fake database and the VXDB volume over the same rows. */
struct Databases {
    FakeSpecDb fake;
    std::unique_ptr<FixtureCarDb> volume;
    // Both databases are set up from the rows at this point, so the tests finish editing their
    // rows before they construct this object.
    explicit Databases(const FixtureCarRows &rows) : volume(new FixtureCarDb(rows)) { rows.fill(fake); }
    // The list holds plain pointers to the operations of the two members, so it must not be used
    // after this object is gone.
    std::vector<std::pair<const char *, const SpecDbOps *>> all() const
    {
        return {{"fake", fake.ops()}, {"volume", volume->ops()}};
    }
};

// A host copy of the whole slot, which lets a test show that no byte changed, including those it
// does not check by name.
std::vector<uint8_t> slot_bytes()
{
    std::vector<uint8_t> b(GUEST_CAR_SETUP_SIZE);
    guest_copy_out(b.data(), kSlot, GUEST_CAR_SETUP_SIZE);
    return b;
}

// Marks the slot's bytes with 0xEE, so a field the builder skips is told apart from one it sets to
// 0 or 255. It also wipes the result of the previous database or routine before the next pass.
void pattern_slot()
{
    for (uint32_t k = 0; k < GUEST_CAR_SETUP_SIZE; k++)
        guest_write_u8(kSlot + k, 0xEE);
}

TEST(CarSetup, StockSlotFromTheCarCode)
{
    GuestWorld w;
    Databases dbs(stock_car_rows());
    for (const auto &[name, ops] : dbs.all()) {
        // The two routines must give the same slot, so both run against the same expected values,
        // and on both databases.
        for (auto apply : {sim_car_apply_setup, sim_car_apply_setup_nf}) {
            pattern_slot();
            // The filler is what the last loop of this test looks for. That loop samples one byte
            // in 97, so it shows that the area was cleared across its length without reading all
            // of it.
            guest_fill(kWork, 0x77, SIM_CAR_SETUP_WORK_SIZE);
            ASSERT_EQ(apply(kSlot, kCar, ops, kWork), 1) << name;
            EXPECT_EQ(guest_read_u64(kSlot + 0), kCar) << name;
            EXPECT_EQ(guest_read_u64(kSlot + 8), SPEC_CODE_NONE) << name;
            EXPECT_EQ(guest_read_u64(kSlot + 16), kVariation) << name;
            // This byte is 0 when the variation row was found. The failure test expects 255 here
            // when it was not.
            EXPECT_EQ(guest_read_u8(kSlot + 24), 0) << name;
            /* the parts row's codes in the slot's order */
            const struct {
                uint32_t slot, kind;
            } parts[] = {{32, SPEC_BRAKE}, {40, SPEC_BRAKECONTROLLER}, {80, SPEC_SUSPENSION}, {224, SPEC_ASCC},
                         {232, SPEC_TCSC}, {48, SPEC_CHASSIS}, {128, SPEC_RACINGMODIFY}, {120, SPEC_LIGHTWEIGHT},
                         {112, SPEC_STEER}, {64, SPEC_DRIVETRAIN}, {72, SPEC_GEAR}, {56, SPEC_ENGINE},
                         {168, SPEC_NATUNE}, {176, SPEC_TURBINEKIT}, {136, SPEC_PORTPOLISH}, {144, SPEC_ENGINEBALANCE},
                         {152, SPEC_DISPLACEMENT}, {160, SPEC_COMPUTER}, {216, SPEC_INTERCOOLER}, {208, SPEC_MUFFLER},
                         {192, SPEC_CLUTCH}, {184, SPEC_FLYWHEEL}, {200, SPEC_PROPELLERSHAFT}, {88, SPEC_LSD},
                         {96, SPEC_FRONTTIRE}, {104, SPEC_REARTIRE}};
            for (const auto &p : parts)
                EXPECT_EQ(guest_read_u64(kSlot + p.slot), part_code(p.kind)) << name << " slot +" << p.slot;
            // The default parts row in this fixture offers nothing for these four places, so they
            // must be set to the empty code and not left with the filler.
            for (uint32_t at : {240u, 248u, 256u, 264u})
                EXPECT_EQ(guest_read_u64(kSlot + at), SPEC_CODE_NONE) << name << " slot +" << at;
            /* GEAR: byte 37 is 0, so the row's ratios stay */
            EXPECT_EQ(guest_read_u16(kSlot + 274), 1000) << name;
            for (uint32_t k = 1; k <= 10; k++)
                EXPECT_EQ(guest_read_u16(kSlot + 274 + 2 * k), 1000 + 100 * k) << name;
            EXPECT_EQ(guest_read_u16(kSlot + 272), 2100) << name;
            EXPECT_EQ(guest_read_u16(kSlot + 296), 4500) << name << ": the high limit";
            EXPECT_EQ(guest_read_u8(kSlot + 298), 20) << name << ": the low limit";
            EXPECT_EQ(guest_read_u16(kSlot + 300), 4500) << name;
            EXPECT_EQ(guest_read_u8(kSlot + 302), 3) << name << ": low above high gives high";
            EXPECT_EQ(guest_read_u8(kSlot + 303), 1) << name << ": a default level 0 is 1";
            EXPECT_EQ(guest_read_u8(kSlot + 304), 0) << name << ": a count of 0 gives 0";
            EXPECT_EQ(guest_read_u8(kSlot + 305), 5) << name;
            EXPECT_EQ(guest_read_u8(kSlot + 306), 9) << name;
            for (uint32_t k = 0; k < 6; k++)
                EXPECT_EQ(guest_read_u8(kSlot + 307 + k), 11 + k) << name;
            const struct {
                uint32_t at;
                int v;
            } bytes[] = {{313, 2},   {314, 6},   {320, 41},  {321, 44},  {322, 40},  {323, 10},  {324, 100}, {325, 90},
                         {326, 3},   {327, 5},   {328, 0},   {329, 0},   {330, 1},   {331, 2},   {332, 2},   {333, 1},
                         {334, 4},   {335, 1},   {336, 10},  {337, 11},  {338, 12},  {339, 13},  {340, 14},  {341, 15},
                         {342, 1},   {343, 2},   {344, 1},   {345, 0},   {346, 2},   {347, 0},   {348, 0},   {350, 0},
                         {352, 255}, {353, 255}, {354, 100}, {355, 100}, {356, 100}, {357, 0},   {358, 1},   {359, 0},
                         {368, 0}};
            for (const auto &b : bytes)
                EXPECT_EQ(guest_read_u8(kSlot + b.at), b.v) << name << " slot +" << b.at;
            EXPECT_EQ(guest_read_u16(kSlot + 316), 120) << name;
            EXPECT_EQ(guest_read_u16(kSlot + 318), 200) << name;
            // The work area keeps rows that were read into it, so the test cannot ask for zeros
            // here. It can only ask that the filler is gone.
            for (uint32_t k = 0; k < SIM_CAR_SETUP_WORK_SIZE; k += 97)
                EXPECT_NE(guest_read_u8(kWork + k), 0x77) << name << ": the work area is cleared";
        }
    }
}

TEST(CarSetup, FailuresLeaveTheSlotAsFarAsItGot)
{
    GuestWorld w;
    {
        Databases dbs(stock_car_rows());
        for (const auto &[name, ops] : dbs.all()) {
            pattern_slot();
            auto before = slot_bytes();
            // None of the three codes leads to a row, and the builder has to find that out before
            // its first write to the slot.
            EXPECT_EQ(sim_car_apply_setup(kSlot, 0x2B00000000ull | 5, ops, kWork), 0) << name;
            EXPECT_EQ(sim_car_apply_tuned_setup(kSlot, 0x2B00000000ull, ops, kWork), 0) << name;
            EXPECT_EQ(sim_car_apply_setup(kSlot, fixture_spec_code(SPEC_GENERIC_CAR, 6), ops, kWork), 0) << name;
            EXPECT_EQ(slot_bytes(), before) << name << ": untouched";
            EXPECT_EQ(sim_setup_code_exists(ops, 0x2B00000000ull), 0) << name;
            EXPECT_EQ(sim_setup_code_exists(ops, kCar), 1) << name;
        }
    }
    {
        Databases dbs(stock_car_rows(false));
        for (const auto &[name, ops] : dbs.all()) {
            pattern_slot();
            // The return value alone tells a caller that this build is incomplete, because the
            // part codes and settings look just like those of a good slot.
            EXPECT_EQ(sim_car_apply_setup(kSlot, kCar, ops, kWork), 0) << name << ": no kind-41 row";
            EXPECT_EQ(guest_read_u64(kSlot + 16), SPEC_CODE_NONE) << name;
            EXPECT_EQ(guest_read_u8(kSlot + 24), 255) << name;
            EXPECT_EQ(guest_read_u64(kSlot + 72), part_code(SPEC_GEAR)) << name << ": codes filled";
            EXPECT_EQ(guest_read_u8(kSlot + 302), 3) << name << ": settings filled";
        }
    }
    {
        FixtureCarRows rows = stock_car_rows();
        // The settings are filled part by part, with GEAR ahead of DRIVETRAIN. A missing row ends
        // that run where it stands, yet the call still returns 1 because the variation was found.
        rows.kinds.erase(SPEC_DRIVETRAIN);
        Databases dbs(rows);
        for (const auto &[name, ops] : dbs.all()) {
            pattern_slot();
            EXPECT_EQ(sim_car_apply_setup(kSlot, kCar, ops, kWork), 1) << name;
            EXPECT_EQ(guest_read_u16(kSlot + 296), 4500) << name << ": GEAR still applied";
            // Runs from the DRIVETRAIN setting at +302 through +348. The assertion stops at the
            // first changed byte, which keeps one mistake from printing dozens of failures.
            for (uint32_t at = 302; at <= 348; at++)
                ASSERT_EQ(guest_read_u8(kSlot + at), 0xEE) << name << ": later settings as they were, +" << at;
        }
    }
}

TEST(CarSetup, GearRowAskingForComputedRatios)
{
    GuestWorld w;
    FixtureCarRows rows = stock_car_rows();
    // A nonzero byte 37 makes the builder take the ratios from the work area instead of the row's
    // first words. The rows are edited before the databases are built, so both see the change.
    rows.kinds[SPEC_GEAR][0].bytes[37] = 1;
    rows.kinds[SPEC_GEAR][0].bytes[36] = 6;
    Databases dbs(rows);
    for (const auto &[name, ops] : dbs.all()) {
        for (auto apply : {sim_car_apply_setup, sim_car_apply_setup_nf}) {
            pattern_slot();
            ASSERT_EQ(apply(kSlot, kCar, ops, kWork), 1) << name;
            // The row's copy starts at work +0, so the twelve words at +48 lie over its bytes 48
            // to 71. This loop proves that slot and work area agree, but not what the numbers are.
            for (uint32_t k = 0; k < 12; k++)
                EXPECT_EQ(guest_read_u16(kSlot + 272 + 2 * k), guest_read_u16(kWork + 48 + 2 * k)) << name << " " << k;
            // Slot +292 is word 10, which matches work +48 + 20 = +68. The two last words still
            // hold the row's own bytes, 0x11 and 0x22 read low byte first as 0x2211.
            EXPECT_EQ(guest_read_u16(kSlot + 292), 0x2211) << name << ": GEAR row bytes 68 ... 71";
            EXPECT_EQ(guest_read_u16(kSlot + 294), 0x4433) << name;
            EXPECT_EQ(guest_read_u8(kWork + 37), 1) << name << ": the GEAR row at work +0";
        }
    }
}

TEST(CarSetup, TunedEntryWithItsSettingsRow)
{
    GuestWorld w;
    FixtureCarRows rows = stock_car_rows();
    const SpecCode tuned = fixture_spec_code(SPEC_ENEMY_CARS, 9), narrow = fixture_spec_code(SPEC_KIND_39, 9);
    const SpecCode settings = fixture_spec_code(SPEC_DEFAULT_PARAM, 9);
    std::vector<uint8_t> entry(24, 0);
    // An entry is three codes: the car, its parts row and its settings row. The settings code
    // takes bytes 16 to 23, so a row of 23 bytes cuts it short and must be refused.
    put64(entry, 0, kCar);
    put64(entry, 8, fixture_spec_code(SPEC_DEFAULT_PARTS, 5));
    put64(entry, 16, settings);
    rows.add(SPEC_ENEMY_CARS, 9, entry);
    std::vector<uint8_t> untuned = entry;
    // An empty settings code is allowed and means that the defaults from the part rows stay in
    // force.
    put64(untuned, 16, SPEC_CODE_NONE);
    rows.add(SPEC_ENEMY_CARS, 10, untuned);
    rows.add(SPEC_KIND_39, 9, std::vector<uint8_t>(entry.begin(), entry.begin() + 23));
    std::vector<uint8_t> s(48, 0);
    // Each byte from 8 on carries its own offset plus 100, so a wrong source offset shows up in
    // the failure message as a readable number.
    for (size_t k = 8; k < 48; k++)
        s[k] = uint8_t(k + 100);
    put16(s, 0, 0xFFF6); /* -10 */
    put16(s, 2, 3777);
    put16(s, 4, 111);
    put16(s, 6, 222);
    rows.add(SPEC_DEFAULT_PARAM, 9, s);
    Databases dbs(rows);
    for (const auto &[name, ops] : dbs.all()) {
        pattern_slot();
        auto before = slot_bytes();
        EXPECT_EQ(sim_car_apply_tuned_setup(kSlot, narrow, ops, kWork), 0) << name;
        EXPECT_EQ(slot_bytes(), before) << name << ": a 23-byte entry row";

        ASSERT_EQ(sim_car_apply_tuned_setup_nf(kSlot, tuned, ops, kWork), 1) << name;
        EXPECT_EQ(guest_read_u64(kSlot + 0), kCar) << name;
        // Slot +8 records the entry the car was built from, while +0 takes the car code found
        // inside that entry. A build from a plain car code leaves +8 empty.
        EXPECT_EQ(guest_read_u64(kSlot + 8), tuned) << name;
        EXPECT_EQ(guest_read_u64(kSlot + 16), kVariation) << name;
        EXPECT_EQ(guest_read_i16(kSlot + 350), -10) << name;
        EXPECT_EQ(guest_read_u16(kSlot + 296), 3777) << name;
        EXPECT_EQ(guest_read_u16(kSlot + 316), 111) << name;
        // The SUSPENSION row limits this setting to 200, yet 222 is expected. Values from a
        // settings row go in as they are, without the clamping the defaults get.
        EXPECT_EQ(guest_read_u16(kSlot + 318), 222) << name;
        const struct {
            uint32_t row, slot;
        } map[] = {{8, 322},  {10, 323}, {12, 305}, {13, 306}, {14, 336}, {15, 338}, {16, 340}, {17, 337},
                   {18, 339}, {19, 341}, {20, 298}, {21, 313}, {22, 314}, {23, 320}, {24, 321}, {25, 326},
                   {32, 333}, {33, 334}, {34, 335}, {35, 343}, {36, 342}};
        // Row byte 8 holds 108 and must replace the default 40 at slot +322. The rest of the table
        // works the same way.
        for (const auto &m : map)
            EXPECT_EQ(guest_read_u8(kSlot + m.slot), m.row + 100) << name << " row " << m.row;
        EXPECT_EQ(guest_read_u8(kSlot + 344), 1) << name << ": not in the settings row";

        // The slot still holds the tuned values from the call above and is not reset here. Getting
        // 4500 and 40 back shows that the defaults overwrite what was there.
        ASSERT_EQ(sim_car_apply_tuned_setup(kSlot, fixture_spec_code(SPEC_ENEMY_CARS, 10), ops, kWork), 1) << name;
        EXPECT_EQ(guest_read_u16(kSlot + 296), 4500) << name << ": no settings row, the defaults";
        EXPECT_EQ(guest_read_u8(kSlot + 322), 40) << name;
    }
}

/* ------------------------------------------------------------------ */

const SpecCode kFront = fixture_spec_code(SPEC_FRONTTIRE, 201), kRear = fixture_spec_code(SPEC_REARTIRE, 202);

struct TyreSlot {
    // Must stay the first member: members are built in this order, and the constructor body writes
    // to guest memory.
    GuestWorld world;
    FixtureCarRows rows;
    std::unique_ptr<FakeSpecDb> db;
    TyreSlot(int front_kind, int rear_kind, std::vector<uint8_t> file)
    {
        // The tyre kind is at byte 58 of a front tyre row but at byte 56 of a rear one, so the two
        // cannot share one offset.
        rows.add(SPEC_FRONTTIRE, 201, row_of(64, {{58, front_kind}}));
        rows.add(SPEC_REARTIRE, 202, row_of(64, {{56, rear_kind}}));
        rows.car_files[kCar] = std::move(file);
        db.reset(new FakeSpecDb);
        rows.fill(*db);
        fixture_car_slot(kSlot);
        // These writes follow fixture_car_slot() so that they replace its values. The car code
        // must equal the key of the parts file above, or no file would be found.
        guest_write_u64(kSlot + 0, kCar);
        guest_write_u64(kSlot + 96, kFront);
        guest_write_u64(kSlot + 104, kRear);
        guest_write_u8(kSlot + 352, 255);
        guest_write_u8(kSlot + 353, 255);
    }
    SpecCode front() const { return guest_read_u64(kSlot + 96); }
    SpecCode rear() const { return guest_read_u64(kSlot + 104); }
};

std::vector<uint8_t> tyre_file()
{
    // Kind 11 exists for both ends, kind 12 for the front only, and kind 3 again for both. The LSD
    // and NOS entries carry the wanted numbers 11 and 12 on parts that are not tyres, so matching
    // by number alone would fit the wrong part.
    return fixture_car_parts_file({{fixture_spec_code(SPEC_LSD, 1), 11},
                                   {fixture_spec_code(SPEC_FRONTTIRE, 301), 11},
                                   {fixture_spec_code(SPEC_FRONTTIRE, 302), 12},
                                   {fixture_spec_code(SPEC_FRONTTIRE, 303), 3},
                                   {fixture_spec_code(SPEC_REARTIRE, 401), 11},
                                   {fixture_spec_code(SPEC_REARTIRE, 402), 3},
                                   {fixture_spec_code(SPEC_NOS, 1), 12}});
}

TEST(CarSurfaceTyres, FittedByRaceKindOrRestored)
{
    // Race kind 2 asks for tyre kind 11 and race kind 3 for kind 12, while 0 asks for none. An end
    // with no matching entry keeps its tyre, as the rear does in the snow race.
    struct Case {
        const char *name;
        bool restore_routine;
        int front_kind, rear_kind;
        int32_t race_kind;
        uint8_t restore, saved_front, saved_rear;
        uint32_t front_id, rear_id; /* 0: unchanged */
        uint8_t restore_after;
    } cases[] = {
        {"dirt race", false, 3, 3, 2, 0, 255, 255, 301, 401, 0},
        {"snow race: front only has snow tyres", false, 3, 3, 3, 0, 255, 255, 302, 0, 0},
        {"dirt race, dirt tyres on: no file read", false, 11, 11, 2, 0, 255, 255, 0, 0, 0},
        {"dirt race, dirt tyres front only", false, 11, 3, 2, 0, 255, 255, 301, 401, 0},
        {"tarmac race: nothing", false, 3, 3, 0, 1, 3, 3, 0, 0, 1},
        {"restore: tarmac, saved (3, 3)", true, 11, 11, 0, 1, 3, 3, 303, 402, 0},
        {"restore flag 0, tarmac: nothing", true, 3, 3, 0, 0, 255, 255, 0, 0, 0},
        {"restore routine in a dirt race", true, 3, 3, 2, 0, 255, 255, 301, 401, 0},
        {"restore with saved kinds nobody has: flag still cleared", true, 3, 3, 0, 1, 7, 8, 0, 0, 0},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> file = tyre_file();
        // Tyre 999 would turn up at the front if the routine read the file in spite of both ends
        // already having the right kind. With the right tyre on one end only, both ends are fitted
        // anew.
        if (c.front_kind == 11 && c.rear_kind == 11 && !c.restore_routine) /* a file that would change the slot */
            file = fixture_car_parts_file({{fixture_spec_code(SPEC_FRONTTIRE, 999), 11}});
        TyreSlot t(c.front_kind, c.rear_kind, file);
        guest_write_u8(kSlot + 357, c.restore);
        // Replaces the 255 that TyreSlot wrote. The restore routine looks for tyres of these saved
        // kinds, so (3, 3) leads to entries 303 and 402.
        guest_write_u8(kSlot + 352, c.saved_front);
        guest_write_u8(kSlot + 353, c.saved_rear);
        auto before = slot_bytes();
        (c.restore_routine ? sim_car_fit_or_restore_tyres : sim_car_fit_surface_tyres)(kSlot, c.race_kind, t.db->ops());
        EXPECT_EQ(t.front(), c.front_id ? fixture_spec_code(SPEC_FRONTTIRE, c.front_id) : kFront) << c.name;
        EXPECT_EQ(t.rear(), c.rear_id ? fixture_spec_code(SPEC_REARTIRE, c.rear_id) : kRear) << c.name;
        EXPECT_EQ(guest_read_u8(kSlot + 357), c.restore_after) << c.name;
        // The whole slot is compared only where nothing may change. The case with saved kinds 7
        // and 8 is left out because its flag goes from 1 to 0 although no tyre is found.
        if (!c.front_id && !c.rear_id && c.restore_after == c.restore) {
            EXPECT_EQ(slot_bytes(), before) << c.name;
        }
    }
}

TEST(CarSurfaceTyres, HostilePartsFiles)
{
    auto entry = [](uint32_t kind, uint32_t id, uint8_t stage) { return FixtureCarPart{fixture_spec_code(kind, id), stage}; };
    const std::vector<uint8_t> good = fixture_car_parts_file({entry(SPEC_FRONTTIRE, 301, 11), entry(SPEC_REARTIRE, 401, 11)});
    std::vector<uint8_t> lying = good;
    const int32_t big = 1000000;
    // The first four bytes are the signed entry count. With a million claimed and two present,
    // both tyres must still be fitted and the pass must end with the data.
    std::memcpy(lying.data(), &big, 4);
    std::vector<uint8_t> negative = good;
    const int32_t minus_five = -5;
    std::memcpy(negative.data(), &minus_five, 4);
    std::vector<uint8_t> cut = good;
    // The count still says two, but the second entry is no longer whole and has to be ignored,
    // while the first remains usable.
    cut.resize(good.size() - 1); /* the rear entry one byte short */
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
        bool front, rear;
    } cases[] = {
        {"empty", {}, false, false},
        {"seven bytes", std::vector<uint8_t>(good.begin(), good.begin() + 7), false, false},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8), false, false},
        {"count lying high", lying, true, true},
        {"last entry cut short", cut, true, false},
        {"count 0", fixture_car_parts_file({entry(SPEC_FRONTTIRE, 301, 11)}, 0), false, false},
        {"negative count", negative, false, false},
        {"unsorted: a later kind first ends the pass",
         fixture_car_parts_file({entry(SPEC_NOS, 1, 11), entry(SPEC_FRONTTIRE, 301, 11), entry(SPEC_REARTIRE, 401, 11)}),
         false, false},
        {"rear before front", fixture_car_parts_file({entry(SPEC_REARTIRE, 401, 11), entry(SPEC_FRONTTIRE, 301, 11)}), false,
         true},
    };
    for (const auto &c : cases) {
        TyreSlot t(3, 3, c.file);
        sim_car_fit_surface_tyres(kSlot, 2, t.db->ops());
        EXPECT_EQ(t.front(), c.front ? fixture_spec_code(SPEC_FRONTTIRE, 301) : kFront) << c.name;
        EXPECT_EQ(t.rear(), c.rear ? fixture_spec_code(SPEC_REARTIRE, 401) : kRear) << c.name;
    }
    {
        TyreSlot none(3, 3, good);
        // Works on a copy of the table, so clearing the entry leaves the fake database as it was.
        // A database without this operation must leave the tyres alone.
        SpecDbOps ops = *none.db->ops();
        ops.read_car_file = nullptr;
        sim_car_fit_surface_tyres(kSlot, 2, &ops);
        EXPECT_EQ(none.front(), kFront) << "no file operation";
    }
    {
        TyreSlot minus(3, 3, good);
        // Has to come after the constructor, which fits kFront. No tyre row belongs to this code,
        // so its kind cannot count as the right one already.
        guest_write_u64(kSlot + 96, SPEC_CODE_NONE); /* kind 0xFFFFFFFF: fitted */
        sim_car_fit_surface_tyres(kSlot, 2, minus.db->ops());
        EXPECT_EQ(minus.front(), fixture_spec_code(SPEC_FRONTTIRE, 301));
    }
}

TEST(CarSurfaceTyres, PartsFileThroughTheVolume)
{
    GuestWorld w;
    FixtureCarRows rows;
    rows.add(SPEC_FRONTTIRE, 201, row_of(64, {{58, 3}}));
    rows.add(SPEC_REARTIRE, 202, row_of(64, {{56, 3}}));
    rows.car_files[kCar] = tyre_file();
    FixtureCarDb db(rows);
    fixture_car_slot(kSlot);
    guest_write_u64(kSlot + 0, kCar);
    guest_write_u64(kSlot + 96, kFront);
    guest_write_u64(kSlot + 104, kRear);
    // Race kind 3 gives the two ends different results from one file: 302 at the front, and the
    // old tyre at the rear because the file has no kind 12 there.
    sim_car_fit_surface_tyres(kSlot, 3, db.ops());
    EXPECT_EQ(guest_read_u64(kSlot + 96), fixture_spec_code(SPEC_FRONTTIRE, 302));
    EXPECT_EQ(guest_read_u64(kSlot + 104), kRear);
}

/* ------------------------------------------------------------------ */

struct PaintCase {
    const char *name;
    std::vector<std::vector<uint8_t>> rows;
    int32_t drop;
    // With drop set, the routine consults the car row: bit 0x02 of byte 18 takes one colour off
    // the list, and a row that is not 24 bytes wide makes the result 0.
    int car_row_width, car_byte_18;
    int32_t count;
    std::vector<uint32_t> colours;
};

TEST(CarPaintList, ColoursByNumber)
{
    auto rows_of = [](std::initializer_list<std::pair<uint32_t, uint32_t>> v) {
        std::vector<std::vector<uint8_t>> r;
        for (const auto &[n, c] : v)
            r.push_back(variation_row(n, c));
        return r;
    };
    std::vector<std::vector<uint8_t>> r32, r33;
    for (uint32_t k = 0; k < 33; k++) {
        (k < 32 ? r32 : r33).push_back(variation_row(k + 1, 0x100 + k));
        if (k < 32)
            r33.push_back(variation_row(k + 1, 0x100 + k));
    }
    std::vector<uint32_t> c32;
    for (uint32_t k = 0; k < 32; k++)
        c32.push_back(0x100 + k);
    // The list is made by asking for numbers 1 up to the row count. With rows 1, 5 and 3, number 2
    // is missing and takes the last row's 0x33, number 3 finds 0x33 itself, and 5 is never asked
    // for.
    PaintCase cases[] = {
        {"in order, top byte cleared", rows_of({{1, 0xFF112233}, {2, 0x00445566}, {3, 0xAB778899}}), 0, 24, 0, 3,
         {0x112233, 0x445566, 0x778899}},
        {"by colour number", rows_of({{2, 0x22}, {1, 0x11}, {3, 0x33}}), 0, 24, 0, 3, {0x11, 0x22, 0x33}},
        {"a number no row carries: the last row", rows_of({{1, 0x11}, {5, 0x55}, {3, 0x33}}), 0, 24, 0, 3,
         {0x11, 0x33, 0x33}},
        {"drop flag with the car's bit", rows_of({{1, 0x11}, {2, 0x22}, {3, 0x33}}), 1, 24, 0x02, 2, {0x11, 0x22}},
        {"drop flag without it", rows_of({{1, 0x11}, {2, 0x22}}), 1, 24, 0x01, 2, {0x11, 0x22}},
        {"drop flag, car row not 24 wide", rows_of({{1, 0x11}}), 1, 32, 0x02, 0, {}},
        {"32 rows", r32, 0, 24, 0, 32, c32},
        {"33 rows", r33, 0, 24, 0, 0, {}},
        {"rows narrower than 52", {variation_row(1, 0x11, 40)}, 0, 24, 0, 0, {}},
        {"no rows", {}, 0, 24, 0, 0, {}},
    };
    for (const auto &c : cases) {
        GuestWorld w;
        FakeSpecDb db;
        for (const auto &r : c.rows)
            db.add_row(SPEC_CAR_VARIATION_american, 77, r);
        db.add_row(SPEC_GENERIC_CAR, 5, row_of(size_t(c.car_row_width), {{18, c.car_byte_18}}));
        fixture_car_slot(kSlot);
        guest_write_u64(kSlot + 0, kCar);
        guest_write_u64(kSlot + 16, kVariation);
        uint32_t out[32];
        // The filler makes the check on the tail meaningful: entries past the returned count must
        // have been zeroed by the routine.
        std::memset(out, 0xCD, sizeof(out));
        int32_t n = sim_car_read_paint_list(kSlot, db.ops(), c.drop, out);
        EXPECT_EQ(n, c.count) << c.name;
        // Keeps a wrong count from indexing past the end of colours; the expectation above has
        // already reported it.
        if (n == c.count && n > 0) {
            for (int32_t j = 0; j < n; j++)
                EXPECT_EQ(out[j], c.colours[size_t(j)]) << c.name << " colour " << j;
            for (int32_t j = n; j < 32; j++)
                EXPECT_EQ(out[j], 0u) << c.name;
        }
    }
}

} // namespace

namespace {

/* The plausible test car's code builds a slot from which the parameter
 * build makes the same block as from the hand-written slot: the harness
 * builds its cars that way. */
TEST(CarSetup, PlausibleCarFromItsCode)
{
    GuestWorld w;
    fixture_car_game_tables();
    FixtureCarRows rows;
    const uint32_t written = 0x1D60000, built = 0x1D61000, pa = 0x1D62000, pb = 0x1D63000;
    // Adds the car's rows and writes the reference slot in one call, so it has to run before the
    // databases are made from those rows.
    fixture_car_plausible(rows, 1, written);
    Databases dbs(rows);
    for (const auto &[name, ops] : dbs.all()) {
        for (int nf = 0; nf < 2; nf++) {
            guest_fill(built, 0, GUEST_CAR_SETUP_SIZE);
            ASSERT_EQ((nf ? sim_car_apply_setup_nf : sim_car_apply_setup)(built, fixture_car_code(written), ops, kWork), 1)
                << name;
            // Compares the 30 part codes one by one first, so a difference in the slot is named by
            // its offset before it shows up as two unequal parameter blocks.
            for (uint32_t at = 32; at <= 264; at += 8)
                EXPECT_EQ(guest_read_u64(built + at), guest_read_u64(written + at)) << name << " +" << at;
            EXPECT_EQ(guest_read_u64(built + 16), guest_read_u64(written + 16)) << name;
            sim_car_prepare_params(pa, written, 0, ops);
            sim_car_prepare_params(pb, built, 0, ops);
            std::vector<uint8_t> a(GUEST_CAR_PARAMS_SIZE), b(GUEST_CAR_PARAMS_SIZE);
            guest_copy_out(a.data(), pa, GUEST_CAR_PARAMS_SIZE);
            guest_copy_out(b.data(), pb, GUEST_CAR_PARAMS_SIZE);
            // Equal blocks matter more here than equal slots: they show that any slot fields not
            // compared above make no difference to the parameters.
            EXPECT_EQ(a, b) << name;
        }
    }
}

} // namespace
