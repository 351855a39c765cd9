/*
 * Checks that the text form of a script and its binary form carry the same information, and that
 * the assembler reports bad text with its line. One listing that uses every opcode is assembled,
 * loaded, turned back into text and assembled again. The same listing is also run, to see that a
 * senseless program ends with an error.
 */
#include "adhoc_test_machine.h"
#include "tools/adhoc/adhoc_listing.h"

/* one instruction of every opcode, with operands of every layout letter */
static const char *every_opcode = R"(
unit "all ops" ["p\"q" "r"] locals 3 reserved 77 {
  1: ARRAY_CONST_OLD 0
  2: ASSIGN_OLD
  3: ATTRIBUTE_DEFINE attr
  4: ATTRIBUTE_PUSH "a b"
  5: BINARY_ASSIGN_OPERATOR "+"
  6: BINARY_OPERATOR "-"
  7: CALL 2
  8: CLASS_DEFINE K [Base "x\ty"]
  9: EVAL
  10: FLOAT_CONST 0.1
  11: FUNCTION_DEFINE f unit f [a] locals 1 { 12: VARIABLE_EVAL [a] 0 }
  13: IMPORT [m n] "*"
  14: INT_CONST -2147483648
  15: JUMP 1
  16: JUMP_IF_TRUE 2
  17: JUMP_IF_FALSE 3
  18: LIST_ASSIGN_OLD 1
  19: LOCAL_DEFINE "local"
  20: LOGICAL_AND_OLD 4
  21: LOGICAL_OR_OLD 5
  22: METHOD_DEFINE g unit g [] { }
  23: MODULE_DEFINE [a b c]
  24: NIL_CONST
  25: NOP
  26: POP_OLD
  27: PRINT 0
  28: REQUIRE
  29: SET_STATE_OLD 255
  30: STATIC_DEFINE s
  31: STRING_CONST "\x01\xFFtext\n"
  32: STRING_PUSH 0
  33: THROW
  34: TRY_CATCH 0
  35: UNARY_ASSIGN_OPERATOR "@++"
  36: UNARY_OPERATOR "-@"
  37: UNDEF [u]
  38: VARIABLE_PUSH [v] 2
  39: ATTRIBUTE_EVAL [w]
  40: VARIABLE_EVAL [x y] -1
  41: SOURCE_FILE "file.ad"
  42: FUNCTION_CONST unit anon [] { 43: NOP }
  44: METHOD_CONST unit anon2 [] { }
  45: MAP_CONST_OLD 0
  46: LONG_CONST -9223372036854775808
  47: ASSIGN
  48: LIST_ASSIGN 0
  49: CALL_OLD 0
  50: OBJECT_SELECTOR
  51: SYMBOL_CONST sym
  52: LEAVE -7 4294967295
  53: ARRAY_CONST 4294967295
  54: ARRAY_PUSH
  55: MAP_CONST
  56: MAP_INSERT
  57: POP
  58: SET_STATE 0
  59: VOID_CONST
  60: ASSIGN_POP
  61: U_INT_CONST 4294967295
  62: U_LONG_CONST 18446744073709551615
  63: DOUBLE_CONST -0
  64: ELEMENT_PUSH
  65: ELEMENT_EVAL
  66: LOGICAL_AND 6
  67: LOGICAL_OR 7
  68: BOOL_CONST 1
  69: MODULE_CONSTRUCTOR
  70: DOUBLE_CONST bits:0x7FF0000000000001
  71: FLOAT_CONST bits:0xFF800000
  4294967295: DOUBLE_CONST 1e300
}
)";

TEST(AdhocListing, RoundTripOfEveryOpcode)
{
    std::string error;
    std::vector<uint8_t> first = fixture_adhoc_assemble(every_opcode, &error);
    ASSERT_FALSE(first.empty()) << error;
    AdhocCodeUnit *unit = adhoc_load_script(first.data(), first.size(), nullptr, 0);
    ASSERT_NE(unit, nullptr);
    std::vector<int> seen(ADHOC_OPCODE_COUNT, 0);
    // Only the top unit's instructions are counted, not those of nested units, so each opcode has
    // to appear at the top level of the listing. The opcode is a valid index because the loader
    // refuses unknown ones.
    for (int32_t i = 0; i < unit->instruction_count; i++)
        seen[unit->instructions[i].opcode]++;
    for (int op = 0; op < ADHOC_OPCODE_COUNT; op++)
        EXPECT_GE(seen[op], 1) << adhoc_opcode_name(op);
    std::string listing = adhoc_listing(unit);
    adhoc_free_script(unit);
    std::vector<uint8_t> second = fixture_adhoc_assemble(listing, &error);
    ASSERT_FALSE(second.empty()) << error << "\n" << listing;
    // Bytes are compared and not values, because -0 equals 0 and a NaN equals nothing. This way a
    // lost sign, NaN bit pattern, line number or reserved field shows up.
    EXPECT_EQ(first, second) << listing;
}

TEST(AdhocListing, EveryOpcodeRunsWithoutCrashing)
{
    /* the listing is not a sensible program; it still ends cleanly, at
     * the call that finds too few values on the stack */
    TestMachine m;
    EXPECT_EQ(m.run(every_opcode), -1);
    EXPECT_TRUE(m.saw("all ops:7: error: bad call argument count")) << m.all();
}

TEST(AdhocListing, AssemblerErrors)
{
    struct Case {
        const char *listing;
        const char *error;
    } cases[] = {
        {"unit main [] { FOO }", "line 1: unknown opcode FOO"},
        {"unit main [] {\n INT_CONST x }", "line 2: expected an integer in range"},
        {"unit main [] { BOOL_CONST 256 }", "line 1: expected an integer in range"},
        {"unit main [] { NOP", "line 1: unterminated unit"},
        {"unit main [] { } extra", "line 1: text after the top unit"},
        {"unit \"open", "line 1: unterminated string"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_TRUE(fixture_adhoc_assemble(c.listing, &error).empty()) << c.listing;
        EXPECT_EQ(error, c.error) << c.listing;
    }
}
