/*
 * Licence test ids and results, and the career's race blocks built from a
 * small game database on a disc image of our own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "race/lifted/race_career.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_guest_car.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

namespace {

/* --- licence tests --- */

TEST(RaceLicence, IndexOfIds)
{
    // Each index is the group's first index plus the number less one. From these cases b starts at
    // 0, a at 16, lia at 48, s at 64, c at 80 and m at 85, so l0a0016 gives 16 + 15 = 31 and
    // l0m0040 gives 85 + 39 = 124. A leading "us" does not change the result. Number 0 is refused
    // for b, yet l0c0000 comes out as 80 - 1 = 79, the same index as l0s0016.
    struct Case {
        const char *id;
        int index;
    } cases[] = {
        {"l0b0001", 0},   {"l0a0016", 31},  {"l0s0016", 79},  {"l0c0001", 80}, {"l0m0040", 124},
        {"uslia0002", 49}, {"lia0002", 49},  {"l0m0041", -1},  {"l0b0000", -1}, {"xyz0001", -1},
        {"l0c0000", 79},  {"l0bxx", -1},    {"l0b-001", -1},  {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(race_licence_index(c.id), c.index) << c.id;
    EXPECT_EQ(race_licence_index(nullptr), -1);
}

TEST(RaceLicence, NextId)
{
    // A next id exists within a group of sixteen. Number 16 ends its group instead of carrying
    // into another, and the c and m ids have no successor. The number stays four digits wide, so
    // 0009 becomes 0010, and a "us" prefix is carried over to the result.
    struct Case {
        const char *id;
        const char *next; /* null: none */
    } cases[] = {
        {"l0b0003", "l0b0004"},     {"l0b0015", "l0b0016"}, {"usl0s0009", "usl0s0010"}, {"l0b0016", nullptr},
        {"l0c0001", nullptr},       {"l0m0001", nullptr},   {"xyz0001", nullptr},       {"l0a", nullptr},
        {"usl0b00010000000000000000000000000", nullptr}, /* 32 characters or more */
    };
    for (const Case &c : cases) {
        // The buffer starts with text that matches none of the expected ids, so a call that
        // returned 1 without writing would fail the comparison below.
        char out[RACE_LICENCE_ID_SIZE] = "unchanged";
        int ok = race_licence_next_id(c.id, out);
        EXPECT_EQ(ok, c.next != nullptr) << c.id;
        if (c.next) {
            EXPECT_STREQ(out, c.next) << c.id;
        }
    }
}

TEST(RaceLicence, JinglesAndResults)
{
    // Pairs of finishing kind and music slot. Neighbouring kinds share a slot (1 with 2, 4 with
    // 5), zero and negative kinds fall to 24, and 6 has no slot, which is -1.
    const int32_t slots[][2] = {{-3, 24}, {0, 24}, {1, 21}, {2, 21}, {3, 22}, {4, 23}, {5, 23}, {6, -1}};
    for (const auto &s : slots)
        EXPECT_EQ(race_music_slot(s[0]), s[1]) << s[0];

    // The fields in order are the record word, the best result code and the best time. This is the
    // state before any result, for which race_licence_best_result returns 0.
    LicenceResult r = {0, RACE_LICENCE_NO_RESULT, RACE_NO_TIME};
    uint8_t code = 0;
    int32_t kind = 0;
    uint32_t time = 0;
    EXPECT_EQ(race_licence_best_result(&r, &code, &kind, &time), 0);
    // A counted kind becomes its code by adding 7: kind 3 gives 10 here, kind 2 gives 9 and kind 4
    // gives 11 below.
    EXPECT_EQ(race_licence_note_result(&r, 3, 65000), 10u);
    EXPECT_EQ(r.result_code, 10u);
    EXPECT_EQ(r.best_time_ms, 65000u);
    // A worse result still returns its own code, 9, but the stored best stays at code 10 and 65000
    // ms.
    EXPECT_EQ(race_licence_note_result(&r, 2, 66000), 9u);
    EXPECT_EQ(r.result_code, 10u);
    EXPECT_EQ(r.best_time_ms, 65000u);
    // The low four bits of the record word tell its kind, 1 for a licence. The two fields above
    // them both hold 9, the code of the second note, although the best code kept in result_code is
    // 10.
    EXPECT_EQ(r.record_word & 0xF, 1u);
    EXPECT_EQ((r.record_word >> 4) & 0xF, 9u);
    EXPECT_EQ((r.record_word >> 8) & 0xF, 9u);
    /* gold and bronze jingles without a result */
    LicenceResult before = r;
    // The time of 1 ms would beat the stored 65000, so a byte-for-byte equal record shows that
    // these kinds are turned away before the time is looked at.
    for (int32_t k : {1, 5, 0, 7}) {
        EXPECT_EQ(race_licence_note_result(&r, k, 1), RACE_LICENCE_NO_RESULT);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
    EXPECT_EQ(race_licence_best_result(&r, &code, &kind, &time), 1);
    EXPECT_EQ(code, 10);
    // The kind reported with a best result is on another scale from the one passed to
    // race_licence_note_result: kind 3 was noted, code 10 was stored, and 14 comes back.
    EXPECT_EQ(kind, 14);
    EXPECT_EQ(time, 65000u);
    /* a word of another kind keeps its bits */
    LicenceResult race = {0x2F2u, RACE_LICENCE_NO_RESULT, RACE_NO_TIME};
    // The low four bits of 0x2F2 are 2, not the licence's 1. The code is still worked out and
    // returned, 4 + 7 = 11, while the word itself must not be touched.
    EXPECT_EQ(race_licence_note_result(&race, 4, 100), 11u);
    EXPECT_EQ(race.record_word, 0x2F2u);
}

/* --- race blocks --- */

#define CAREER_COURSE "oval"
#define CAREER_COURSE_ID 7u
#define CAREER_PLAYER_CAR 100u
#define CAREER_ENEMY_BASE 20u /* ENEMY_CARS ids 20 ... 27, cars 200 ... 207 */

// Builds a RACE row with the fields these tests depend on: the course id in bytes 0 and 1, low
// byte first, the entry count in byte 62 and the laps in byte 67. The rest is zero but for the
// marker in byte 100, which shows that the row reached the block whole.
std::vector<uint8_t> race_row(uint16_t course, uint8_t entries, uint8_t laps)
{
    std::vector<uint8_t> row(RACE_ROW_SIZE, 0);
    row[0] = uint8_t(course);
    row[1] = uint8_t(course >> 8);
    row[62] = entries;
    row[67] = laps;
    row[100] = 0x5A; /* a byte the builders only copy */
    return row;
}

// Stores the value low byte first whatever the host's byte order. The vector must already hold at
// + 4 bytes, as nothing here grows it.
void put_u32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = uint8_t(v >> (8 * i));
}
// The low half goes first. For a spec code that puts the row id in bytes 0 to 3 and the table
// number in bytes 4 to 7.
void put_u64(std::vector<uint8_t> &b, size_t at, uint64_t v)
{
    put_u32(b, at, uint32_t(v));
    put_u32(b, at + 4, uint32_t(v >> 32));
}

/* A RACES list: count, an unread word, then {key, paint} per entry. */
std::vector<uint8_t> races_list(const std::vector<std::pair<uint64_t, uint64_t>> &entries, int32_t count = -1)
{
    std::vector<uint8_t> b(8 + 16 * entries.size(), 0);
    // A negative count means the true number of entries. A count of zero or more is written as
    // given, so a test can make the header disagree with the entries that follow, as past0001 does
    // with 2 over a single entry.
    put_u32(b, 0, count < 0 ? uint32_t(entries.size()) : uint32_t(count));
    put_u32(b, 4, 0xDEADBEEFu);
    for (size_t k = 0; k < entries.size(); k++) {
        put_u64(b, 8 + 16 * k, entries[k].first);
        // The paint is the second half of a 16-byte entry. For entry 1 the key is at 8 + 16 = 24
        // and the paint at 16 + 16 = 32.
        put_u64(b, 16 + 16 * k, entries[k].second);
    }
    return b;
}

// A spec code holds the table number in its upper 32 bits and the row id in the lower. ENEMY_CARS
// is table 38, so enemy(0) is 0x2600000014, while generic(150) is plain 0x96 because GENERIC_CAR
// is table 0. The python3 test at the end checks both values.
uint64_t enemy(uint32_t k) { return fixture_spec_code(SPEC_ENEMY_CARS, CAREER_ENEMY_BASE + k); }
uint64_t generic(uint32_t id) { return fixture_spec_code(SPEC_GENERIC_CAR, id); }

// A disc built in two stages. The constructor fills the tables with the races the tests name, a
// test may then add races or change members, and write() turns the result into an ISO image.
// Changes made after write() need another write() to reach the image.
struct CareerDisc {
    FixtureTempDir dir;
    std::vector<FixtureLabel> races;
    std::vector<FixtureDbRow> rows;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    FixtureCarRows spec;
    // Read by the constructor, so setting it on a finished object does not resize the rows already
    // in spec. The two flags below are read in write() and can be changed at any time before it.
    uint32_t enemy_width = 24;
    bool with_core = true, event_rng_word = true;

    CareerDisc()
    {
        /* ENEMY_CARS 20 ... 25: cars 200 ... 205; 26 names a row that is no
         * GENERIC_CAR key */
        for (uint32_t k = 0; k < 7; k++) {
            std::vector<uint8_t> row(enemy_width, uint8_t(k));
            // The car's key fills the first eight bytes of the row, and the other bytes keep the
            // filler k.
            put_u64(row, 0, k == 6 ? fixture_spec_code(SPEC_ENGINE, 5) : generic(200 + k));
            spec.add(SPEC_ENEMY_CARS, CAREER_ENEMY_BASE + k, row);
        }
        // Seven list entries for five opponent places, so the draw has a real choice. The last
        // entry repeats car 200 with paint 7, which lets a test tell entry 6 from entry 0.
        add_race("ev0001", 1, race_row(CAREER_COURSE_ID, 6, 3),
                 races_list({{enemy(0), 1}, {enemy(1), 2}, {enemy(2), 3}, {enemy(3), 4}, {enemy(4), 5},
                             {enemy(5), 6}, {enemy(0), 7}}));
        add_race("one0001", 2, race_row(CAREER_COURSE_ID, 1, 2), races_list({{enemy(0), 1}}));
        /* the row under a prefix, the RACES list under the exact code */
        add_race("ABpre0001", 3, race_row(CAREER_COURSE_ID, 3, 2), {});
        // No row goes under this label, so the row has to come from ABpre0001. The two races have
        // different ids, 3 and 4, and the list file is named by id, so taking the list by the
        // row's race would find none.
        add_race("pre0001", 4, {}, races_list({{enemy(1), 1}, {enemy(2), 2}}));
        // Three opponent places against a list of one entry.
        add_race("few0001", 5, race_row(CAREER_COURSE_ID, 4, 2), races_list({{enemy(0), 9}}));
        // The list itself is well formed. It fails one step later, when the ENEMY_CARS row it
        // names turns out to hold an ENGINE key.
        add_race("bad0001", 6, race_row(CAREER_COURSE_ID, 2, 2), races_list({{enemy(6), 1}}));
        // Course 99 has no label in COURSE.idi, which write() fills with the single id 7.
        add_race("nocourse1", 7, race_row(99, 2, 2), races_list({{enemy(0), 1}}));
        /* a championship of six rounds; round 3 has four entries */
        for (int round = 1; round <= 6; round++) {
            char code[16];
            std::snprintf(code, sizeof code, "ch06%02d", round);
            // Rounds take the ids 11 to 16 and the codes ch0601 to ch0606, where 06 is the number
            // of rounds and the last two digits are the round. Each list has five entries, exactly
            // the opponents of a field of six.
            add_race(code, 10 + round, race_row(CAREER_COURSE_ID, round == 3 ? 4 : 6, 2),
                     races_list({{enemy(0), 1}, {enemy(1), 2}, {enemy(2), 3}, {enemy(3), 4}, {enemy(4), 5}}));
        }
        /* licence tests and a mission */
        add_race("l0b0001", 30, race_row(CAREER_COURSE_ID, 6, 1), races_list({{enemy(2), 4}, {enemy(3), 5}}));
        // The middle entry names a GENERIC_CAR directly instead of an ENEMY_CARS row, a form that
        // examinations accept and career events refuse.
        add_race("l0b0005", 31, race_row(CAREER_COURSE_ID, 6, 1),
                 races_list({{enemy(0), 1}, {generic(150), 2}, {enemy(2), 3}}));
        add_race("l0s0005", 32, race_row(CAREER_COURSE_ID, 6, 1), races_list({{enemy(0), 1}, {enemy(1), 2}}));
        add_race("ABl0a0002", 33, race_row(CAREER_COURSE_ID, 2, 1), races_list({{generic(151), 3}}));
        add_race("ms0001", 34, race_row(CAREER_COURSE_ID, 3, 4),
                 races_list({{generic(160), 1}, {enemy(1), 2}, {enemy(2), 3}}));
        add_race("ms0002", 35, race_row(CAREER_COURSE_ID, 2, 4), races_list({{fixture_spec_code(SPEC_ENGINE, 1), 1}}));
    }

    // Enters the label in the RACE index in each case. An empty row or an empty list leaves that
    // part off the disc, which is how the races with a missing half are made.
    void add_race(const std::string &label, uint32_t id, const std::vector<uint8_t> &row,
                  const std::vector<uint8_t> &list)
    {
        races.push_back({label, id});
        if (!row.empty())
            rows.push_back({id, row});
        if (!list.empty())
            set_list(id, list);
    }
    // The file is named by the race's spec code as 16 hex digits. A second list for the same id
    // replaces the first, so the volume does not get two files with one path.
    void set_list(uint32_t id, const std::vector<uint8_t> &list)
    {
        char path[96];
        std::snprintf(path, sizeof path, DB_SPEC_DEFAULT_ROOT "/RACES/%016llX",
                      (unsigned long long)fixture_spec_code(SPEC_RACE, id));
        for (auto &f : files)
            if (f.first == path) {
                f.second = list;
                return;
            }
        files.push_back({path, list});
    }

    // Puts the current tables on the disc and returns the image's path. The file name is fixed, so
    // a later call writes to the same path, and a path from an earlier call then names the new
    // image.
    std::string write() const
    {
        FixtureVolume volume;
        spec.add_to(volume);
        volume.add_path(DB_SPEC_DEFAULT_ROOT "/RACE.idi", fixture_vxid(races), false);
        volume.add_path(DB_SPEC_DEFAULT_ROOT "/RACE.dbt", fixture_vxdb(RACE_ROW_SIZE, rows), false);
        volume.add_path(DB_SPEC_DEFAULT_ROOT "/COURSE.idi", fixture_vxid({{CAREER_COURSE, CAREER_COURSE_ID}}),
                        false);
        for (const auto &f : files)
            volume.add_path(f.first, f.second, false);
        std::vector<FixtureIsoFile> iso;
        if (with_core) {
            FixtureCore core;
            fixture_core_supported(core);
            // The event generator's seeding needs this word: with the zero put here
            // race_init_event_rng succeeds, and without it the call returns 0.
            if (event_rng_word)
                core.put_u32(0x621AE8, 0);
            iso.push_back({"CORE.VX8;1", core.file()});
        }
        iso.push_back({"VX8.VOL;1", volume.build()});
        return dir.write("career.iso", fixture_iso_layer(iso));
    }
};

// Two label prefixes of two letters, each with its NUL, in three bytes apiece: "AB" and "CD". The
// builders try them in front of a race code, so pre0001 can find its row as ABpre0001.
const char kPrefixes[6] = {'A', 'B', 0, 'C', 'D', 0};

// An owned car whose three setups name the cars 100, 101 and 102, with the given setup active. The
// fill of 0xFF stands for unset fields. An active value of 3 is one past the last setup, which the
// tests use for a record the builders must refuse.
FullCarRecord player_car(uint32_t active = 0)
{
    FullCarRecord car;
    std::memset(&car, 0xFF, sizeof car);
    for (int s = 0; s < 3; s++) {
        // All eight bytes of the car code are cleared first. With the fill left in the upper half
        // the table number would not be 0, and the code would not name a GENERIC_CAR.
        std::memset(car.setups[s].bytes, 0, 8);
        car.setups[s].bytes[0] = uint8_t(CAREER_PLAYER_CAR + s);
    }
    uint8_t *b = (uint8_t *)&car;
    std::memset(b + FULL_CAR_ACTIVE_SETUP, 0, 4);
    b[FULL_CAR_ACTIVE_SETUP] = uint8_t(active);
    return car;
}

bool all_zero(const void *p, size_t n)
{
    const uint8_t *b = (const uint8_t *)p;
    for (size_t i = 0; i < n; i++)
        if (b[i])
            return false;
    return true;
}

TEST(RaceBlocks, EventRngFromTheGameImage)
{
    CareerDisc disc;
    // Any value but the seeded one would do. The failures below must leave it at 7, which shows
    // that the state is written on success alone.
    uint32_t state = 7;
    EXPECT_EQ(race_init_event_rng(disc.write().c_str(), &state), 1);
    EXPECT_EQ(state, 0x12345678u);
    disc.event_rng_word = false;
    state = 7;
    EXPECT_EQ(race_init_event_rng(disc.write().c_str(), &state), 0);
    EXPECT_EQ(state, 7u);
    disc.with_core = false;
    EXPECT_EQ(race_init_event_rng(disc.write().c_str(), &state), 0);
    EXPECT_EQ(state, 7u);
    EXPECT_EQ(race_init_event_rng(nullptr, &state), 0);
}

TEST(RaceBlocks, RoundCodes)
{
    // The last four characters are two digits for the number of rounds and two for the round. The
    // argument counts from 0, so round 7 of xx0803 gives xx0808, and round 8 is refused because
    // the count is 8. A count of 00, a letter among the digits, a code under four characters and a
    // negative round are refused too.
    struct Case {
        const char *code;
        int32_t round;
        const char *out; /* null: refused */
        int32_t count;
    } cases[] = {
        {"ch0603", 0, "ch0601", 6}, {"xx0803", 7, "xx0808", 8}, {"xx0803", 8, nullptr, 0},
        {"ch0003", 0, nullptr, 0}, {"c12", 0, nullptr, 0},      {"cha603", 0, nullptr, 0},
        {"ch0603", -1, nullptr, 0}, {"a23456789012345678901234560201", 1, "a23456789012345678901234560202", 2},
        {"1234", 0, "1201", 12},
    };
    for (const Case &c : cases) {
        char out[32] = "";
        int32_t count = -5;
        int ok = race_next_round_code(c.code, c.round, out, &count);
        EXPECT_EQ(ok, c.out != nullptr) << c.code << " " << c.round;
        if (c.out) {
            EXPECT_STREQ(out, c.out);
            EXPECT_EQ(count, c.count);
        }
    }
    // The code with its NUL would take 33 bytes, one more than out has. The 30-character code
    // above still fits.
    char out[32];
    EXPECT_EQ(race_next_round_code("a2345678901234567890123456780601", 0, out, nullptr), 0); /* 32 characters */
}

TEST(RaceBlocks, CareerEvent)
{
    CareerDisc disc;
    std::string path = disc.write();
    // Setup 1 is active, so the player's car code must come out as 101 rather than the 100 of
    // setup 0.
    FullCarRecord car = player_car(1);
    static RaceBlock block;
    uint32_t state = 0x12345678u;
    char msg[160] = "x";
    ASSERT_EQ(race_prepare_event_block(&block, path.c_str(), kPrefixes, "ev0001", &car, 0, &state, msg, sizeof msg), 1)
        << msg;
    EXPECT_STREQ(msg, "");
    // A reference into the static block, so it shows whatever the latest prepare call left there.
    const RaceRequest &r = block.request;
    EXPECT_STREQ(r.course, CAREER_COURSE);
    EXPECT_EQ(r.official_count, 6);
    EXPECT_EQ(r.car_code[0], CAREER_PLAYER_CAR + 1);
    // The request points into its own block for the owned car and the race row, and at the
    // caller's variable for the random state. A copied block would still point at the first one,
    // and the state must live as long as the request is used.
    EXPECT_EQ(r.owned_car[0], &block.tail.car);
    EXPECT_EQ(std::memcmp(&block.tail.car, &car, sizeof car), 0);
    EXPECT_EQ(r.race_row, block.race_row);
    EXPECT_EQ(block.race_row[100], 0x5A);
    EXPECT_EQ(r.championship, 0);
    EXPECT_EQ(r.rng_state, &state);
    EXPECT_NE(state, 0x12345678u);

    /* the picks: five distinct entries of the seven, drawn from the
     * state as the game draws them */
    int32_t expect_state = 0x12345678, picks[5];
    uint8_t occupancy[7] = {};
    ASSERT_EQ(race_pick_opponent_slots(occupancy, 7, 5, &expect_state, picks), 1);
    EXPECT_EQ(state, uint32_t(expect_state));
    for (int i = 1; i < 6; i++) {
        int k = picks[i - 1];
        // Entry 6 names the same enemy as entry 0, so both give car 200. The paint k + 1 still
        // tells them apart, 7 against 1.
        uint32_t e = k == 6 ? 0 : uint32_t(k);
        EXPECT_EQ(r.car_code[i], 200 + e) << i;
        EXPECT_EQ(r.tuned_entry[i], enemy(e)) << i;
        EXPECT_EQ(r.entry_paint[i], uint64_t(k + 1)) << i;
    }

    /* a championship's first round keeps the flag */
    ASSERT_EQ(race_prepare_event_block(&block, path.c_str(), kPrefixes, "ch0601", &car, 1, &state, msg, sizeof msg), 1)
        << msg;
    EXPECT_EQ(block.request.championship, 1);

    /* a one-car event picks none and keeps the state */
    uint32_t kept = state;
    ASSERT_EQ(race_prepare_event_block(&block, path.c_str(), kPrefixes, "one0001", &car, 0, &state, msg, sizeof msg),
              1);
    EXPECT_EQ(block.request.official_count, 1);
    EXPECT_EQ(state, kept);

    /* a row through a prefix, the RACES list under the exact code */
    ASSERT_EQ(race_prepare_event_block(&block, path.c_str(), kPrefixes, "pre0001", &car, 0, &state, msg, sizeof msg),
              1)
        << msg;
    EXPECT_EQ(block.request.official_count, 3);
    // Two places and two entries: the order depends on the state left by the calls before, so each
    // place may hold either car, but not both the same one.
    for (int i = 1; i < 3; i++)
        EXPECT_TRUE(block.request.car_code[i] == 201 || block.request.car_code[i] == 202);
    EXPECT_NE(block.request.car_code[1], block.request.car_code[2]);

    /* a list shorter than the field repeats its entry */
    ASSERT_EQ(race_prepare_event_block(&block, path.c_str(), kPrefixes, "few0001", &car, 0, &state, msg, sizeof msg),
              1);
    for (int i = 1; i < 4; i++) {
        EXPECT_EQ(block.request.car_code[i], 200u);
        EXPECT_EQ(block.request.entry_paint[i], 9u);
    }
}

TEST(RaceBlocks, CareerEventFailures)
{
    CareerDisc disc;
    // The count and the file size agree, and repeated cars are accepted elsewhere, so it is the
    // length of 257 entries that is refused.
    disc.add_race("big0001", 40, race_row(CAREER_COURSE_ID, 2, 2), races_list(std::vector<std::pair<uint64_t, uint64_t>>(257, {enemy(0), 1})));
    // The header promises two entries, which need 8 + 32 = 40 bytes, but the file has 24.
    disc.add_race("past0001", 41, race_row(CAREER_COURSE_ID, 2, 2), races_list({{enemy(0), 1}}, 2));
    // Seven bytes do not even hold the eight-byte header.
    disc.add_race("short001", 42, race_row(CAREER_COURSE_ID, 2, 2), std::vector<uint8_t>(7, 1));
    disc.add_race("zero0001", 43, race_row(CAREER_COURSE_ID, 2, 2), races_list({{enemy(0), 1}}, 0));
    disc.add_race("nolist01", 44, race_row(CAREER_COURSE_ID, 2, 2), {});
    disc.add_race("seven001", 45, race_row(CAREER_COURSE_ID, 7, 2), races_list({{enemy(0), 1}}));
    // The key names a car directly. An event's opponents must come through ENEMY_CARS, so this
    // fails at the car table although the list can be read.
    disc.add_race("other001", 46, race_row(CAREER_COURSE_ID, 2, 2), races_list({{generic(5), 1}}));
    std::string path = disc.write();
    FullCarRecord car = player_car();
    FullCarRecord no_setup = player_car(3);
    FullCarRecord empty = player_car();
    // An active setup in range but with no car in it, unlike no_setup, whose active index is
    // itself out of range.
    std::memset(empty.setups[0].bytes, 0xFF, 8);
    FullCarRecord tuned = player_car();
    tuned.setups[0].bytes[4] = 38; /* an ENEMY_CARS key as the setup's car */
    struct Case {
        const char *code;
        const FullCarRecord *car;
        const char *disc;
        const char *reason;
    } cases[] = {
        {"ev0001", &no_setup, nullptr, "owned setup"},
        {"ev0001", &empty, nullptr, "owned setup"},
        {"ev0001", &tuned, nullptr, "owned setup"},
        {"ev0001", &car, "/nonexistent/disc.iso", "disc"},
        {"missing1", &car, nullptr, "race lookup"},
        {"nocourse1", &car, nullptr, "course or entry count"},
        {"seven001", &car, nullptr, "course or entry count"},
        {"big0001", &car, nullptr, "RACES list"},
        {"past0001", &car, nullptr, "RACES list"},
        {"short001", &car, nullptr, "RACES list"},
        {"zero0001", &car, nullptr, "RACES list"},
        {"nolist01", &car, nullptr, "RACES list"},
        {"bad0001", &car, nullptr, "prepared car table"},
        {"other001", &car, nullptr, "prepared car table"},
    };
    static RaceBlock block;
    for (const Case &c : cases) {
        // The fill makes a cleared block distinguishable from an untouched one. A failed prepare
        // must leave the whole block zero, with no pointers from a half-built request.
        std::memset(&block, 0x77, sizeof block);
        uint32_t state = 0x12345678u;
        char msg[160];
        EXPECT_EQ(race_prepare_event_block(&block, c.disc ? c.disc : path.c_str(), kPrefixes, c.code, c.car, 0,
                                           &state, msg, sizeof msg),
                  0)
            << c.code;
        EXPECT_EQ(std::string(msg), std::string("cannot prepare career event ") + c.code + ": " + c.reason);
        // The caller's random state must not advance on a failure, even on one found as late as
        // the car table, or a retry would draw a different field.
        EXPECT_EQ(state, 0x12345678u) << c.code;
        EXPECT_TRUE(all_zero(&block, sizeof block)) << c.code;
    }
    uint32_t state = 1;
    char msg[160];
    // Missing arguments are reported as well: a null code is printed as "(missing)", while a null
    // prefix table still names the code. The last call has no message buffer and must simply
    // return 0.
    EXPECT_EQ(race_prepare_event_block(&block, path.c_str(), kPrefixes, nullptr, &car, 0, &state, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare career event (missing): arguments");
    EXPECT_EQ(race_prepare_event_block(&block, path.c_str(), nullptr, "ev0001", &car, 0, &state, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare career event ev0001: arguments");
    EXPECT_EQ(race_prepare_event_block(nullptr, path.c_str(), kPrefixes, "ev0001", &car, 0, &state, nullptr, 0), 0);
}

TEST(RaceBlocks, NarrowEnemyRowsAreRefused)
{
    CareerDisc disc;
    // The constructor has already added rows of 24 bytes, so the table is emptied before the
    // narrow ones go in.
    disc.spec = FixtureCarRows();
    disc.enemy_width = 16;
    for (uint32_t k = 0; k < 6; k++) {
        std::vector<uint8_t> row(16, 0);
        // The key is whole and names the usual cars, so the refusal comes from the row's width of
        // 16 and not from its contents.
        put_u64(row, 0, generic(200 + k));
        disc.spec.add(SPEC_ENEMY_CARS, CAREER_ENEMY_BASE + k, row);
    }
    std::string path = disc.write();
    FullCarRecord car = player_car();
    static RaceBlock block;
    uint32_t state = 5;
    char msg[160];
    EXPECT_EQ(race_prepare_event_block(&block, path.c_str(), kPrefixes, "ev0001", &car, 0, &state, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare career event ev0001: prepared car table");
    EXPECT_EQ(race_prepare_licence_block(&block, path.c_str(), kPrefixes, "l0b0001", msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "cannot prepare licence l0b0001: examination car");
}

TEST(RaceBlocks, ChampionshipRounds)
{
    CareerDisc disc;
    std::string path = disc.write();
    FullCarRecord car = player_car();
    static RaceBlock first, later;
    uint32_t state = 0x12345678u;
    char msg[160];
    ASSERT_EQ(race_prepare_event_block(&first, path.c_str(), kPrefixes, "ch0601", &car, 1, &state, msg, sizeof msg), 1);
    std::memset(&later, 0, sizeof later);
    // A later round takes its field from the first round's request and just the course and row
    // from its own race. No draw is made: there is no state argument, and the cars must be the
    // same six.
    ASSERT_EQ(race_load_championship_round(&later, path.c_str(), kPrefixes, "ch0602", &first.request, msg, sizeof msg),
              1)
        << msg;
    EXPECT_EQ(later.request.championship, 1);
    EXPECT_EQ(later.request.race_row, later.race_row);
    // The owned car is not copied into the new block. The pointer still leads into first, which
    // therefore has to outlive later.
    EXPECT_EQ(later.request.owned_car[0], &first.tail.car);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(later.request.car_code[i], first.request.car_code[i]);
        EXPECT_EQ(later.request.tuned_entry[i], first.request.tuned_entry[i]);
    }
    /* round 3 has four entries, the field six */
    EXPECT_EQ(race_load_championship_round(&later, path.c_str(), kPrefixes, "ch0603", &first.request, msg, sizeof msg),
              0);
    EXPECT_STREQ(msg, "Cannot load championship round ch0603");
    EXPECT_EQ(race_load_championship_round(&later, path.c_str(), kPrefixes, nullptr, &first.request, msg, sizeof msg),
              0);
    EXPECT_STREQ(msg, "Cannot load championship round ");
    /* the request may be loaded over itself */
    ASSERT_EQ(race_load_championship_round(&first, path.c_str(), kPrefixes, "ch0604", &first.request, msg, sizeof msg),
              1);
    // Two refused loads into later came in between. Its cars still match, so a refused round keeps
    // the request it was given, unlike a failed prepare, which clears it.
    EXPECT_EQ(first.request.car_code[1], later.request.car_code[1]);
}

// Builds a saved championship: the code in bytes 0 to 31, the active flag in 32, the round's index
// in 33 and the last index in 34. Six 16-byte places follow from byte 40, key first and paint
// eight bytes on. Place 0 is the player's and stays zero.
std::vector<uint8_t> championship_context(const char *code, int round, int last)
{
    std::vector<uint8_t> c(RACE_CHAMPIONSHIP_CONTEXT_SIZE, 0);
    // At most 32 bytes are copied, so a code of that length or more fills the field and leaves no
    // NUL, which one of the refused cases relies on.
    std::memcpy(c.data(), code, std::strlen(code) < 32 ? std::strlen(code) : 32);
    c[32] = 1;
    c[33] = uint8_t(round);
    c[34] = uint8_t(last);
    for (uint32_t i = 1; i < 6; i++) {
        put_u64(c, 40 + 16 * i, enemy(i - 1));
        put_u32(c, 48 + 16 * i, 10 + i);
    }
    return c;
}

TEST(RaceBlocks, RestoredChampionship)
{
    CareerDisc disc;
    std::string path = disc.write();
    FullCarRecord car = player_car();
    static RaceBlock block;
    uint32_t state = 3;
    char msg[160];
    // The index counts from 0, so 3 means round ch0604, and the last index 5 is the count of 6
    // less one. The code's own last two digits, 00 here, do not choose the round.
    std::vector<uint8_t> context = championship_context("ch0600", 3, 5);
    ASSERT_EQ(race_restore_championship_block(&block, path.c_str(), kPrefixes, context.data(), &car, &state, msg,
                                              sizeof msg),
              1)
        << msg;
    const RaceRequest &r = block.request;
    EXPECT_EQ(r.official_count, 6);
    EXPECT_EQ(r.championship, 1);
    EXPECT_EQ(r.rng_state, &state);
    EXPECT_EQ(r.owned_car[0], &block.tail.car);
    EXPECT_EQ(r.car_code[0], CAREER_PLAYER_CAR);
    for (int i = 1; i < 6; i++) {
        EXPECT_EQ(r.car_code[i], 200u + i - 1);
        // The saved paint is one less than the one in the request: place 1 is saved as 10 + 1 = 11
        // and restored as 12.
        EXPECT_EQ(r.entry_paint[i], uint64_t(11 + i));
    }
    // The opponents are in the saved context, so restoring draws nothing and leaves the random
    // state alone.
    EXPECT_EQ(state, 3u);

    /* round 3 (index 2) has four entries */
    context = championship_context("ch0600", 2, 5);
    EXPECT_EQ(race_restore_championship_block(&block, path.c_str(), kPrefixes, context.data(), &car, &state, msg,
                                              sizeof msg),
              0);
    EXPECT_STREQ(msg, "Cannot restore championship ch0600");
    context = championship_context("ch0600", 0, 5);
    // Overwrites the key of place 3, at byte 88, with the enemy whose row names no car. The other
    // places stay valid, so one bad opponent is enough to refuse the whole field.
    put_u64(context, 40 + 16 * 3, enemy(6));
    EXPECT_EQ(race_restore_championship_block(&block, path.c_str(), kPrefixes, context.data(), &car, &state, msg,
                                              sizeof msg),
              0);
    EXPECT_STREQ(msg, "Cannot restore championship ch0600");

    /* refusals without a message */
    struct Case {
        std::vector<uint8_t> context;
        const char *why;
    } cases[] = {
        {championship_context("ch0600", 6, 5), "round past the last"},
        {championship_context("ch0600", 0, 4), "last round not the count's"},
        {championship_context("ch0000", 0, 0), "no rounds"},
        {championship_context("ch0600ch0600ch0600ch0600ch0600ch06", 0, 5), "32 bytes without a NUL"},
        {std::vector<uint8_t>(RACE_CHAMPIONSHIP_CONTEXT_SIZE, 0), "inactive"},
    };
    for (const Case &c : cases) {
        // Set to a non-empty text each time, so that an empty one afterwards shows the call
        // cleared the buffer.
        std::strcpy(msg, "x");
        EXPECT_EQ(race_restore_championship_block(&block, path.c_str(), kPrefixes, c.context.data(), &car, &state, msg,
                                                  sizeof msg),
                  0)
            << c.why;
        EXPECT_STREQ(msg, "") << c.why;
    }
    FullCarRecord no_setup = player_car(3);
    context = championship_context("ch0600", 0, 5);
    EXPECT_EQ(race_restore_championship_block(&block, path.c_str(), kPrefixes, context.data(), &no_setup, &state, msg,
                                              sizeof msg),
              0);
}

TEST(RaceBlocks, Examinations)
{
    CareerDisc disc;
    std::string path = disc.write();
    static RaceBlock block;
    char msg[160] = "x";
    // A licence test's field comes from its index, not its row: index 4 gets six cars and kind 2,
    // the others here two cars and kind 1, so l0b0001 has two although its row says 6. A mission
    // takes kind 3, and its three places match its row. A tuned entry of 0 marks a car that the
    // list names directly.
    struct Case {
        const char *label;
        int mission;
        int32_t count, kind, laps;
        uint32_t cars[6];
        uint64_t tuned[6];
        uint64_t paints[6];
    } cases[] = {
        /* two-car licence test: entry 0 on both places */
        {"l0b0001", 0, 2, 1, 1, {202, 202}, {enemy(2), enemy(2)}, {4, 4}},
        /* a six-car licence test (index 4); past the list, the last entry */
        {"l0b0005", 0, 6, 2, 1, {200, 150, 202, 202, 202, 202}, {enemy(0), 0, enemy(2), enemy(2), enemy(2), enemy(2)},
         {1, 2, 3, 3, 3, 3}},
        /* index 68: 68 % 16 is 4, but above 63, so two cars */
        {"l0s0005", 0, 2, 1, 1, {200, 200}, {enemy(0), enemy(0)}, {1, 1}},
        /* the row and race id under a prefix */
        {"l0a0002", 0, 2, 1, 1, {151, 151}, {0, 0}, {3, 3}},
        {"ms0001", 1, 3, 3, 4, {160, 201, 202}, {0, enemy(1), enemy(2)}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        std::memset(&block, 0, sizeof block);
        ASSERT_EQ(race_prepare_examination_block(&block, path.c_str(), kPrefixes, c.label, c.mission, msg, sizeof msg),
                  1)
            << c.label << ": " << msg;
        EXPECT_STREQ(msg, "");
        const RaceRequest &r = block.request;
        EXPECT_EQ(r.official_count, c.count) << c.label;
        EXPECT_EQ(r.exam_kind, c.kind) << c.label;
        EXPECT_EQ(r.laps, c.laps) << c.label;
        EXPECT_EQ(r.assist_asm, 1);
        EXPECT_EQ(r.assist_tcs, 1);
        EXPECT_STREQ(r.course, CAREER_COURSE);
        EXPECT_STREQ(r.exam_label, c.label);
        EXPECT_STREQ(block.tail.label, c.label);
        EXPECT_EQ(r.race_row, block.race_row);
        // An examination supplies the player's car from the list as well, so there is no owned car
        // to point to.
        EXPECT_EQ(r.owned_car[0], nullptr);
        for (int j = 0; j < c.count; j++) {
            EXPECT_EQ(r.car_code[j], c.cars[j]) << c.label << " " << j;
            EXPECT_EQ(r.tuned_entry[j], c.tuned[j]) << c.label << " " << j;
            EXPECT_EQ(r.entry_paint[j], c.paints[j]) << c.label << " " << j;
        }
    }
    // The two named builders must agree with the general one called with the mission flag as 1 and
    // as 0.
    EXPECT_EQ(race_prepare_mission_block(&block, path.c_str(), kPrefixes, "ms0001", msg, sizeof msg), 1);
    EXPECT_EQ(block.request.exam_kind, 3);
    EXPECT_EQ(race_prepare_licence_block(&block, path.c_str(), kPrefixes, "l0b0001", msg, sizeof msg), 1);
    EXPECT_EQ(block.request.exam_kind, 1);
}

TEST(RaceBlocks, ExaminationFailures)
{
    CareerDisc disc;
    disc.add_race("l0b0002", 50, race_row(CAREER_COURSE_ID, 2, 1), races_list({{enemy(0), 1}}, 2));
    // Sixteen zero bytes give a complete header with a count of 0.
    disc.add_race("l0b0003", 51, race_row(CAREER_COURSE_ID, 2, 1), std::vector<uint8_t>(16, 0));
    // An entry count of 0 in the row is refused even though a two-car test does not take its
    // number of cars from there.
    disc.add_race("l0b0004", 52, race_row(CAREER_COURSE_ID, 0, 1), races_list({{enemy(0), 1}}));
    disc.add_race("l0b0006", 53, race_row(99, 2, 1), races_list({{enemy(0), 1}}));
    disc.add_race("l0b0007", 54, race_row(CAREER_COURSE_ID, 2, 1), races_list({{enemy(6), 1}}));
    std::string path = disc.write();
    struct Case {
        const char *label;
        int mission;
        const char *disc;
        const char *message;
    } cases[] = {
        {"l0b0002", 0, nullptr, "cannot prepare licence l0b0002: examination car"},
        {"l0b0003", 0, nullptr, "cannot prepare licence l0b0003: examination car"},
        {"l0b0004", 0, nullptr, "cannot prepare licence l0b0004: examination car"},
        {"l0b0007", 0, nullptr, "cannot prepare licence l0b0007: examination car"},
        {"ms0002", 1, nullptr, "cannot prepare mission ms0002: examination car"},
        {"l0b0006", 0, nullptr, "cannot prepare licence l0b0006: COURSE label"},
        {"l0b0009", 0, nullptr, "cannot prepare licence l0b0009: RACE row"},
        {"ms0001", 1, "/nonexistent/disc.iso", "cannot prepare mission ms0001: disc"},
        {"", 1, nullptr, "cannot prepare mission : arguments"},
        {"l0b0001l0b0001l0b0001l0b0001l0b0001", 0, nullptr, "cannot prepare licence : arguments"},
    };
    static RaceBlock block;
    for (const Case &c : cases) {
        // Here the fill serves both ways: the request, the row and the label must turn to zero,
        // and the byte just after the label must still be 0x66. An event's failure clears the
        // entire block instead.
        std::memset(&block, 0x66, sizeof block);
        char msg[160];
        EXPECT_EQ(race_prepare_examination_block(&block, c.disc ? c.disc : path.c_str(), kPrefixes, c.label,
                                                 c.mission, msg, sizeof msg),
                  0)
            << c.label;
        EXPECT_STREQ(msg, c.message);
        EXPECT_TRUE(all_zero(&block.request, sizeof block.request)) << c.label;
        EXPECT_TRUE(all_zero(block.race_row, sizeof block.race_row)) << c.label;
        EXPECT_TRUE(all_zero(block.tail.label, sizeof block.tail.label)) << c.label;
        /* the rest of the car's place is not the examination's */
        EXPECT_EQ(((const uint8_t *)&block.tail)[RACE_EXAM_LABEL_SIZE], 0x66) << c.label;
    }
}

/* The RACES list as python3's struct packs it is the one the tests write. */
TEST(RaceBlocks, RacesListAgreesWithPythonStruct)
{
#ifdef _WIN32
    GTEST_SKIP() << "python3 is the Linux host's";
#else
    FixtureTempDir dir;
    std::string out = dir.file("list.bin");
    // The keys are written out as numbers, 0x26 being table 38 and 0x14 being id 20, so this
    // checks the spec codes as well as the list's layout. The "<" asks for little-endian fields
    // without padding.
    std::string cmd = "python3 -c \"import struct,sys;e=[(0x2600000014,1),(0x96,2)];"
                      "open(sys.argv[1],'wb').write(struct.pack('<II',len(e),0xDEADBEEF)+"
                      "b''.join(struct.pack('<QQ',k,p) for k,p in e))\" '" +
                      out + "'";
    // A host without a working python3 skips the test instead of failing it.
    if (fixture_run(cmd) != 0)
        GTEST_SKIP() << "python3 cannot run here";
    std::vector<uint8_t> bytes = fixture_read_file(out);
    EXPECT_EQ(bytes, races_list({{enemy(0), 1}, {generic(150), 2}}));
#endif
}

} // namespace
