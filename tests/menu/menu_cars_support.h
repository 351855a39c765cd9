/*
 * menu_cars_support.h: what the tests of the car, course and record
 * natives share: a disc image (ISO with the game volume and a game image
 * holding the record key) with small spec-database tables, the game's
 * name lists, the car list script, and the game state's own table
 * registered with the menus.
 */
#ifndef KIVO_TESTS_MENU_CARS_SUPPORT_H
#define KIVO_TESTS_MENU_CARS_SUPPORT_H

#include "menu_test_support.h"

#include "game/game.h"
#include "game/profile/profile.h"
#include "tools/fixture/fixture_adhoc.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_iso.h"

#include <cstring>
#include <string>
#include <vector>

/* Builds a miniature game disc for menu tests: SetUp fills the inherited volume with spec tables
   whose rows refer to each other by id, and installs the name lists. A test then calls
   open_career, or adds the vxmode pages itself and calls open_career_project, which packs the
   volume and a game image into an ISO and opens the menu host on it. The volume is packed at that
   moment, so files added to it later are not on the disc. The helpers at the end need the host
   that this opening provides; they set options, build script values and turn results into text for
   comparison. */
static const uint8_t kRecordKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                       0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

/* little-endian row bytes */
struct RowBytes {
    /* Starts as zeros at the full row width, so a column no test sets reads as 0. The setters do
       not check their offset: offset plus field size must stay within the width, and a later write
       replaces bytes it overlaps. */
    std::vector<uint8_t> b;
    explicit RowBytes(size_t width) : b(width, 0) {}
    RowBytes &u8(size_t at, uint8_t v)
    {
        b[at] = v;
        return *this;
    }
    RowBytes &u16(size_t at, uint16_t v)
    {
        /* The lowest byte goes first whatever the host's own byte order: 1999 is 0x07CF and is
           stored as CF 07. */
        for (int i = 0; i < 2; i++)
            b[at + i] = uint8_t(v >> (8 * i));
        /* Returning the row itself lets a whole row be written as one chain ending in .b, whose
           bytes are copied out before the temporary row is gone. */
        return *this;
    }
    RowBytes &u32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            b[at + i] = uint8_t(v >> (8 * i));
        return *this;
    }
    RowBytes &u64(size_t at, uint64_t v)
    {
        for (int i = 0; i < 8; i++)
            b[at + i] = uint8_t(v >> (8 * i));
        return *this;
    }
};

/* Packs a reference to a row of another table: the kind in the upper 32 bits, the row id in the
   lower. With u64, spec_key(36, 500) lands as id bytes F4 01 00 00 followed by kind bytes 24 00 00
   00. */
inline uint64_t spec_key(uint32_t kind, uint32_t id)
{
    /* The kind is widened before the shift, as shifting a 32-bit value by 32 is undefined. */
    return (uint64_t(kind) << 32) | id;
}

class MenuCarsTest : public MenuTest {
  public:
    CoreNameTables names = {};
    std::string car_list_listing;

    /* Writes one 24-byte slot at a byte offset into the tables. strncpy fills the rest of the slot
       with zeros, but a text of 24 characters or more would be cut and left without a terminator.
       The offset is not checked. */
    static void put_name(CoreNameTables &t, size_t at, const char *text)
    {
        strncpy(reinterpret_cast<char *>(t.bytes + at), text, 24);
    }

    void SetUp() override
    {
        /* The base fixture comes first, since the lines below build on its members. */
        MenuTest::SetUp();
        profile_register_menu_hooks();
        save_open_folder(dir.file("saves").c_str());
        const std::string root = "/specdb/VX8_US2560/";
        /* The name "both" is here as id 102 and in TUNED_CAR as id 7, so a lookup by name can meet
           it in either table. */
        volume.add_path(root + "GENERIC_CAR.idi", fixture_vxid({{"car_a", 100}, {"car_b", 101}, {"both", 102}}),
                        false);
        /* The first eight bytes refer to the catalogue row: car_a and both share 500, car_b has
           501. The rows of car_b and both leave most columns at 0. */
        volume.add_path(root + "GENERIC_CAR.dbt",
                        fixture_vxdb(24, {{100, RowBytes(24)
                                                    .u64(0, spec_key(36, 500))
                                                    .u32(8, 25000)
                                                    .u16(12, 1999)
                                                    .u8(14, 2)
                                                    .u8(16, 1)
                                                    .u8(17, 101)
                                                    .u8(18, 0x01)
                                                    .u8(20, 3)
                                                    .b},
                                          {101, RowBytes(24).u64(0, spec_key(36, 501)).u8(17, 2).u8(23, 1).b},
                                          {102, RowBytes(24).u64(0, spec_key(36, 500)).u8(17, 1).b}}),
                        false);
        /* The number at offset 8 is a zero-based index into the string table added next: 1 is "Car
           A", 2 is "Car B" and 3 is "Both". Index 0, "Full A", is what offset 0 holds in each row. */
        volume.add_path(root + "CAR_NAME_american.dbt",
                        fixture_vxdb(16, {{100, RowBytes(16).u32(0, 0).u32(8, 1).u32(12, 77).b},
                                          {101, RowBytes(16).u32(8, 2).b},
                                          {102, RowBytes(16).u32(8, 3).b}}),
                        false);
        volume.add_path(root + "american_StrDB.sdb", fixture_vxst({"Full A", "Car A", "Car B", "Both"}), false);
        volume.add_path(root + "TUNED_CAR.idi", fixture_vxid({{"tuned_x", 5}, {"both", 7}, {"mod_car", 9}}), false);
        volume.add_path(root + "WHEEL.idi", fixture_vxid({{"w1", 3}}), false);
        volume.add_path(root + "WING.idi", fixture_vxid({{"g1", 4}}), false);
        /* Six courses have ids, but COURSE.dbt below has rows for 10 and 12 only, so the others,
           the r_ names among them, can be found by name and yet have no row. */
        volume.add_path(root + "COURSE.idi",
                        fixture_vxid({{"course_a", 10}, {"r_course_a", 11}, {"course_b", 12}, {"r_course_b", 13},
                                      {"course_c", 14}, {"lasvegas", 15}}),
                        false);
        volume.add_path(root + "COURSE.dbt",
                        fixture_vxdb(22, {{10, RowBytes(22).u8(17, 6).u8(16, 2).u32(8, 6).b},
                                          {12, RowBytes(22).u8(17, 4).u8(16, 9).b}}),
                        false);
        /* the catalogue's part rows of car_a (500) and car_b (501) */
        volume.add_path(root + "DEFAULT_PARTS.dbt",
                        fixture_vxdb(96, {{500, RowBytes(96)
                                                    .u64(40, spec_key(6, 600))
                                                    .u64(48, spec_key(7, 700))
                                                    .u64(72, spec_key(10, 800))
                                                    .u64(88, spec_key(12, 900))
                                                    .b},
                                          {501, RowBytes(96)
                                                    .u64(40, spec_key(6, 601))
                                                    .u64(48, spec_key(7, 700))
                                                    .u64(72, spec_key(10, 800))
                                                    .u64(88, spec_key(12, 901))
                                                    .b}}),
                        false);
        /* Row 601, which car_b's parts refer to, exists but is all zeros; that is a different case
           from a missing row. */
        volume.add_path(root + "CHASSIS.dbt",
                        fixture_vxdb(16, {{600, RowBytes(16).u16(8, 4400).u16(10, 1300).u16(12, 1250).b},
                                          {601, RowBytes(16).b}}),
                        false);
        volume.add_path(root + "RACINGMODIFY.dbt", fixture_vxdb(16, {{700, RowBytes(16).u16(8, 1800).b}}), false);
        volume.add_path(root + "DRIVETRAIN.dbt", fixture_vxdb(20, {{800, RowBytes(20).u8(16, 1).b}}), false);
        /* The 32-bit columns index UnistrDB.sdb below. Row 900 uses 0 to 4, from "2568cc" to
           "4400". Row 901 holds 99, past the end of its seven strings, and 5, the "-" entry,
           twice. */
        volume.add_path(root + "ENGINE.dbt",
                        fixture_vxdb(32, {{900, RowBytes(32)
                                                    .u32(0, 0)
                                                    .u32(4, 1)
                                                    .u32(8, 2)
                                                    .u32(16, 3)
                                                    .u32(20, 4)
                                                    .u16(26, 280)
                                                    .u16(28, 4000)
                                                    .b},
                                          {901, RowBytes(32).u32(0, 99).u32(16, 5).u32(20, 5).b}}),
                        false);
        /* The order is part of the test data, as rows refer to these strings by position: "Hilly"
           is index 6, the value course_a's row holds at offset 8. Add new strings at the end. */
        volume.add_path(root + "UnistrDB.sdb", fixture_vxst({"2568cc", "V6", "DOHC", "6800", "4400", "-", "Hilly"}),
                        false);
        /* part tables named by the game's kind names */
        volume.add_path(root + "GEAR.dbt", fixture_vxdb(59, {{20, RowBytes(59).u8(0, 7).u8(58, 2).b}}), false);
        volume.add_path(root + "TURBINEKIT.dbt", fixture_vxdb(58, {{30, RowBytes(58).u8(9, 1).b}}), false);
        /* An 8-byte head with the count, then two records of 16 bytes, 40 bytes in all. */
        RowBytes parts(8 + 2 * 16);
        /* The records start at 8 and 24, each with a row id and then a kind: row 20 of kind 11,
           and row 30 of kind 14. These are the rows given to GEAR and TURBINEKIT above. */
        parts.u32(0, 2).u32(8, 20).u32(12, 11).u32(16, 0).u32(24, 30).u32(28, 14).u32(32, 1);
        /* The file name is the car's id in 16 hexadecimal digits: 0x64 is 100, car_a. The next two
           are car_b and both. */
        volume.add_path(root + "CARS/0000000000000064", parts.b, false);
        /* Seven bytes, one short of the 8-byte head. */
        volume.add_path(root + "CARS/0000000000000065", std::vector<uint8_t>(7, 0), false);
        /* The count says two, but 24 bytes hold the head and a single record. */
        volume.add_path(root + "CARS/0000000000000066", RowBytes(24).u32(0, 2).b, false);

        /* Slots 11 and 14 match the kinds in car_a's part list, and their texts match the names of
           the .dbt files above. A change to one of the three needs the others changed too. */
        put_name(names, 219 + 24 * 11, "GEAR");
        put_name(names, 219 + 24 * 14, "TURBINEKIT");
        put_name(names, 1155 + 24 * 1, "Sports");
        put_name(names, 3555, "Other");
        put_name(names, 3579 + 24 * 2, "Japan");
        put_name(names, 9723 + 24 * 1, "Works");
        core_set_name_tables(&names);
    }

    void TearDown() override
    {
        /* What follows is set for the whole process, not for this object, and would otherwise
           reach the next test. The name tables in particular point at a member of this fixture,
           which is about to be destroyed. */
        MenuTest::TearDown();
        core_set_name_tables(nullptr);
        menu_set_game_hooks(nullptr);
        save_reset();
        fixture_set_env("KIVO_OVERLAY", nullptr);
        mods_reset_overlay_roots();
    }

    /* A car list script: InitData with the two lists. */
    static std::string car_list(const std::vector<std::string> &cars, const std::vector<std::string> &courses)
    {
        /* Pushes the strings in order and then gathers them by their count: car_a and both give
           two STRING_CONST lines and ARRAY_CONST_OLD 2, an empty list just ARRAY_CONST_OLD 0.
           Names are not escaped, so they must not contain a quote. */
        auto strings = [](const std::vector<std::string> &items) {
            std::string code;
            for (const std::string &s : items)
                code += "STRING_CONST \"" + s + "\"\n";
            return code + "ARRAY_CONST_OLD " + std::to_string(items.size());
        };
        return "unit list [] {\n" +
               fixture_listing_module({"InitData"}, fixture_listing_store({"car_carlist"}, strings(cars)) +
                                                        fixture_listing_store({"course_carlist"}, strings(courses))) +
               "}\n";
    }

    /* Opens a VX Mode host on an ISO holding the volume and a game image
     * with the record key. */
    MenuHost *open_career(const std::string &car_list_script = "")
    {
        /* Script and pages must be added before the project is opened, which packs the volume. An
           empty script leaves the file off the disc; a script that fails to build is reported, but
           the opening goes on. */
        if (!car_list_script.empty()) {
            std::string error;
            EXPECT_TRUE(fixture_menu_add_script(volume, "/projects/boot/US_carlist.adc", car_list_script, &error))
                << error;
        }
        add_pages("vxmode", "VXmodeProject", {"HomeRoot"}, "unit main [] { NOP }");
        return open_career_project();
    }

    /* Opens the "vxmode" project already added, as open_career does. */
    MenuHost *open_career_project()
    {
        FixtureCore core;
        fixture_core_supported(core);
        /* The key is placed in the game image before core.file() produces its bytes for the ISO. */
        core.put(CORE_RECORD_KEY_ADDRESS, std::vector<uint8_t>(kRecordKey, kRecordKey + 16));
        std::vector<uint8_t> vol = volume.build();
        std::string image = dir.write("disc.iso", fixture_iso_layer({{"VX8.VOL;1", vol}, {"CORE.VX8;1", core.file()}}));
        disc = disc_open_volume(image.c_str(), nullptr);
        EXPECT_NE(disc, nullptr);
        MenuHost *h = open("vxmode");
        if (h)
            menu_bind_career_natives(h);
        /* Null when the project did not open, and then no career natives are bound; callers should
           check it before using the host. */
        return h;
    }

    AdhocObject *game() { return menu_game_object(host); }

    void set_option(const char *key, const char *value)
    {
        /* Sets the member on the script object main.game.option, so a project must be open. The
           value is a string, even for a text of digits. */
        AdhocValue v;
        adhoc_make_string(&v, host->vm, value);
        adhoc_set_member(host->vm, path({"main", "game", "option"}), key, &v);
    }

    AdhocValue number(double d)
    {
        AdhocValue v;
        adhoc_make_double(&v, d);
        return v;
    }

    /* Kept apart from number because the tag differs: a script receives an int here and a double
       there, and the text helpers below print only int and long values as plain decimals. */
    AdhocValue integer(int64_t i)
    {
        AdhocValue v;
        adhoc_make_int(&v, i);
        return v;
    }

    /* an own member as text (ints in decimal), "(none)" when absent */
    std::string member_text(AdhocObject *object, const char *name)
    {
        AdhocValue v;
        /* Asks for the object's own member only. A member that holds the text "(none)" would look
           the same as an absent one. */
        if (!adhoc_get_own_member(host->vm, object, name, &v))
            return "(none)";
        if (v.tag == ADHOC_INT || v.tag == ADHOC_LONG)
            return std::to_string(v.payload.i);
        return as_text(v);
    }

    /* a script call's text answer, or "error: <line>" */
    std::string answer_of(AdhocObject *object, const char *name, const std::vector<AdhocValue> &args)
    {
        /* Cleared so that the last line after a failure belongs to this call; lines from earlier
           calls are lost, so read them first. */
        script_lines.clear();
        AdhocValue out;
        /* A negative result means the call failed and out is not read. The last script line is the
           answer, or "?" when the call left none. */
        if (call(object, name, args, &out) < 0)
            return "error: " + (script_lines.empty() ? std::string("?") : script_lines.back());
        if (out.tag == ADHOC_INT || out.tag == ADHOC_LONG)
            return std::to_string(out.payload.i);
        if (out.tag == ADHOC_BOOL)
            return out.payload.i ? "true" : "false";
        if (out.tag == ADHOC_NIL)
            return "nil";
        return as_text(out);
    }
};

#endif
