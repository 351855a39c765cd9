/*
 * Feeds the script loader byte sequences, valid and damaged, and checks what it builds or where it
 * stops. Most damaged inputs are laid out by hand on top of unit_start, so the expected stop
 * offset can be worked out from field sizes; the larger scripts come from the assembler.
 * load_error reduces a load to its message, while tests that look inside a unit load it themselves
 * and free it.
 */
#include "adhoc/adhoc.h"
#include "tools/fixture/fixture_adhoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/* header, then a unit without name or parameters; the instruction count
 * is left for the caller (it ends at offset 26 with the standard header) */
static FixtureBuffer unit_start(uint32_t locals = 0, const std::string &version = "005")
{
    FixtureBuffer b;
    fixture_adhoc_header(b, version);
    fixture_adhoc_string(b, "");
    fixture_adhoc_list(b, {});
    b.u32le(0);
    b.u32le(locals);
    return b;
}

// An empty string stands for success; the loaded unit is freed here, so callers only learn whether
// and how loading failed.
static std::string load_error(const std::vector<uint8_t> &bytes)
{
    char error[128] = "";
    AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), error, sizeof error);
    if (unit) {
        adhoc_free_script(unit);
        return "";
    }
    return error;
}

TEST(AdhocLoad, Header)
{
    // Blanks, a plus sign and zeros before the 5 are accepted, and so is text after it, as long as
    // the value is 5. The NUL has to come within the first 16 bytes: ADCH plus 11 characters just
    // fits, one more does not.
    struct Case {
        std::string header;
        bool ok;
    } cases[] = {
        {"ADCH5", true},
        {"ADCH005", true},
        {"ADCH 5", true},
        {"ADCH+5x", true},
        {"ADCH00000000005", true},   /* NUL is the 16th byte */
        {"ADCH000000000005", false}, /* NUL is the 17th byte */
        {"ADCH006", false},
        {"ADCH", false},
        {"ADCX005", false},
    };
    for (const Case &c : cases) {
        FixtureBuffer b;
        b.str(c.header);
        b.u8(0);
        fixture_adhoc_string(b, "t");
        fixture_adhoc_list(b, {});
        b.u32le(0);
        b.u32le(0);
        b.u32le(0);
        EXPECT_EQ(load_error(b.bytes), c.ok ? "" : "not an ADCH005 script") << c.header;
    }
    EXPECT_EQ(load_error({}), "not an ADCH005 script");
    EXPECT_EQ(load_error({'A', 'D', 'C', 'H', '5'}), "not an ADCH005 script");
}

TEST(AdhocLoad, StopOffsets)
{
    /* a string length with bit 15 set stops right after the prefix */
    {
        FixtureBuffer b;
        fixture_adhoc_header(b);
        b.u16le(0x8000);
        // Enough bytes follow for a string of 0x8000, so the refusal comes from the length itself
        // and not from missing data.
        b.zeros(0x8000 + 16);
        EXPECT_EQ(load_error(b.bytes), "broken script near offset 0xa");
    }
    /* an instruction count above the remaining bytes / 5 stops after it */
    {
        FixtureBuffer b = unit_start();
        // Three instructions need at least 3 * 5 = 15 bytes, a line number and an opcode each, and
        // only 14 follow.
        b.u32le(3);
        b.zeros(14);
        EXPECT_EQ(load_error(b.bytes), "broken script near offset 0x1a");
    }
    /* a q operand with 5 bytes left stops after its first half */
    {
        FixtureBuffer b = unit_start();
        b.u32le(1);
        // The count ends at 26, the line number at 30 and the opcode at 31. The first half of the
        // operand fits and ends at 35, or 0x23; one byte is left for the second.
        b.u32le(1);
        b.u8(43);
        b.zeros(5);
        EXPECT_EQ(load_error(b.bytes), "broken script near offset 0x23");
    }
    /* an opcode above 66 stops right after the byte */
    {
        FixtureBuffer b = unit_start();
        b.u32le(1);
        b.u32le(1);
        b.u8(67);
        b.zeros(8);
        EXPECT_EQ(load_error(b.bytes), "broken script near offset 0x1f");
    }
    /* a name list of more than 4096 entries stops after the count */
    {
        FixtureBuffer b = unit_start();
        b.u32le(1);
        b.u32le(1);
        b.u8(21);
        b.u32le(4097);
        // Two bytes for each entry are enough for 4097 empty strings, so only the limit on the
        // count can stop the load.
        b.zeros(4097 * 2);
        EXPECT_EQ(load_error(b.bytes), "broken script near offset 0x23");
    }
    /* a string whose bytes do not fit stops after its prefix */
    {
        FixtureBuffer b = unit_start();
        b.u32le(1);
        b.u32le(1);
        b.u8(29);
        b.u16le(100);
        b.zeros(10);
        EXPECT_EQ(load_error(b.bytes), "broken script near offset 0x21");
    }
}

TEST(AdhocLoad, ExactEndAndTrailingBytes)
{
    FixtureBuffer b = unit_start();
    b.u32le(1);
    b.u32le(7);
    b.u8(43);
    b.u64le(5);
    EXPECT_EQ(load_error(b.bytes), "");
    // Loading ends with the top unit's last instruction, so bytes after it are ignored. The load
    // before this one shows that none are needed.
    b.zeros(40);
    EXPECT_EQ(load_error(b.bytes), "");
}

TEST(AdhocLoad, EveryTruncationIsRefused)
{
    std::vector<uint8_t> full = fixture_adhoc_assemble(R"(
        unit main ["a" "b"] locals 3 reserved 9 {
          1: CLASS_DEFINE C [Base]
          2: FUNCTION_DEFINE f unit f [x] locals 1 { 3: VARIABLE_EVAL [x] 0 4: POP_OLD }
          5: DOUBLE_CONST 1.5
          6: FLOAT_CONST 0.25
          7: U_LONG_CONST 0xFFFFFFFFFFFFFFFF
          8: IMPORT [a b c] "*"
          9: LEAVE -1 3
          10: BOOL_CONST 1
        })");
    ASSERT_FALSE(full.empty());
    char error[128];
    AdhocCodeUnit *unit = adhoc_load_script(full.data(), full.size(), error, sizeof error);
    ASSERT_NE(unit, nullptr) << error;
    EXPECT_EQ(unit->reserved, 9u);
    EXPECT_EQ(unit->param_count, 2);
    EXPECT_EQ(unit->instruction_count, 8);
    EXPECT_EQ(unit->instructions[1].nested->instruction_count, 2);
    EXPECT_EQ(unit->instructions[2].number, 1.5);
    // All 64 bits set read as -1, because the operand is signed even for an unsigned long
    // constant.
    EXPECT_EQ(unit->instructions[4].operand, -1);
    EXPECT_EQ(unit->instructions[6].operand, -1);
    EXPECT_EQ(unit->instructions[6].slot, 3);
    adhoc_free_script(unit);
    for (size_t n = 0; n < full.size(); n++) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
        std::string e = load_error(cut);
        EXPECT_TRUE(e == "not an ADCH005 script" || e.rfind("broken script near offset 0x", 0) == 0) << n;
        // The header takes 8 bytes, NUL included. From there on a cut must be reported as a broken
        // script, no longer as a wrong header.
        if (n >= 8) {
            EXPECT_EQ(e.rfind("broken", 0), 0u) << n;
        }
    }
}

TEST(AdhocLoad, FrameSlots)
{
    // Slot 9 needs slots 0 to 9, so the frame grows from 5 to 10, while slot 3 fits already. An
    // index of 70000, a negative one or a name of two parts does not enlarge the frame. The two
    // parameters add nothing to the declared 5.
    struct Case {
        const char *instruction;
        int32_t slots;
    } cases[] = {
        {"VARIABLE_PUSH [x] 9", 10},
        {"VARIABLE_EVAL [x] 9", 10},
        {"VARIABLE_PUSH [x] 70000", 5},
        {"VARIABLE_PUSH [m x] 9", 5},
        {"VARIABLE_PUSH [x] -1", 5},
        {"VARIABLE_PUSH [x] 3", 5},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes =
            fixture_adhoc_assemble(std::string("unit f [a b] locals 5 { ") + c.instruction + " }");
        AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), nullptr, 0);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->slot_count, c.slots) << c.instruction;
        adhoc_free_script(unit);
    }
    /* a hostile declared-locals count never asks for more slots than an
     * instruction could address */
    std::vector<uint8_t> bytes = fixture_adhoc_assemble("unit f [] locals 0xFFFFFFFF { NOP }");
    AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->slot_count, 65536);
    adhoc_free_script(unit);
}

TEST(AdhocLoad, NestingLimit)
{
    // Each level but the innermost holds one FUNCTION_CONST whose unit is the next level. The top
    // unit counts as a level, so 64 levels are the deepest script that loads.
    auto nested = [](int levels) {
        std::string s;
        for (int i = 0; i < levels; i++)
            s += "unit u [] { " + std::string(i + 1 < levels ? "FUNCTION_CONST " : "NOP ");
        for (int i = 0; i < levels; i++)
            s += "} ";
        return fixture_adhoc_assemble(s);
    };
    EXPECT_EQ(load_error(nested(64)), "");
    EXPECT_EQ(load_error(nested(65)).rfind("broken script near offset 0x", 0), 0u);
}

TEST(AdhocLoad, OpcodeNames)
{
    EXPECT_STREQ(adhoc_opcode_name(0), "ARRAY_CONST_OLD");
    EXPECT_STREQ(adhoc_opcode_name(36), "VARIABLE_PUSH");
    EXPECT_STREQ(adhoc_opcode_name(66), "MODULE_CONSTRUCTOR");
    EXPECT_STREQ(adhoc_opcode_name(67), "?");
    EXPECT_STREQ(adhoc_opcode_name(255), "?");
    EXPECT_STREQ(adhoc_opcode_layout(49), "iv");
}

TEST(AdhocLoad, ErrorTextIsCutToTheBuffer)
{
    char error[8];
    // Seven characters and the terminating NUL fill the 8 bytes, so the message is cut after the
    // second blank.
    EXPECT_EQ(adhoc_load_script("nope", 4, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "not an ");
}
