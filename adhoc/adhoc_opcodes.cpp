/*
 * adhoc_opcodes.cpp: the names of the compiled format's opcodes as the
 * machine prints them, and the operand layout of each, in file order.
 */
#include "adhoc/adhoc_local.h"

typedef struct AdhocOpcodeInfo {
    AdhocOpcode opcode;
    const char *name;
    const char *layout;
} AdhocOpcodeInfo;

static constexpr AdhocOpcodeInfo adhoc_opcode_info[ADHOC_OPCODE_COUNT] = {
    {ADHOC_OP_ARRAY_CONST_OLD, "ARRAY_CONST_OLD", "i"},
    {ADHOC_OP_ASSIGN_OLD, "ASSIGN_OLD", ""},
    {ADHOC_OP_ATTRIBUTE_DEFINE, "ATTRIBUTE_DEFINE", "s"},
    {ADHOC_OP_ATTRIBUTE_PUSH, "ATTRIBUTE_PUSH", "s"},
    {ADHOC_OP_BINARY_ASSIGN_OPERATOR, "BINARY_ASSIGN_OPERATOR", "s"},
    {ADHOC_OP_BINARY_OPERATOR, "BINARY_OPERATOR", "s"},
    {ADHOC_OP_CALL, "CALL", "i"},
    {ADHOC_OP_CLASS_DEFINE, "CLASS_DEFINE", "sS"},
    {ADHOC_OP_EVAL, "EVAL", ""},
    {ADHOC_OP_FLOAT_CONST, "FLOAT_CONST", "f"},
    {ADHOC_OP_FUNCTION_DEFINE, "FUNCTION_DEFINE", "sF"},
    {ADHOC_OP_IMPORT, "IMPORT", "Ss"},
    {ADHOC_OP_INT_CONST, "INT_CONST", "i"},
    {ADHOC_OP_JUMP, "JUMP", "i"},
    {ADHOC_OP_JUMP_IF_TRUE, "JUMP_IF_TRUE", "i"},
    {ADHOC_OP_JUMP_IF_FALSE, "JUMP_IF_FALSE", "i"},
    {ADHOC_OP_LIST_ASSIGN_OLD, "LIST_ASSIGN_OLD", "i"},
    {ADHOC_OP_LOCAL_DEFINE, "LOCAL_DEFINE", "s"},
    {ADHOC_OP_LOGICAL_AND_OLD, "LOGICAL_AND_OLD", "i"},
    {ADHOC_OP_LOGICAL_OR_OLD, "LOGICAL_OR_OLD", "i"},
    {ADHOC_OP_METHOD_DEFINE, "METHOD_DEFINE", "sF"},
    {ADHOC_OP_MODULE_DEFINE, "MODULE_DEFINE", "S"},
    {ADHOC_OP_NIL_CONST, "NIL_CONST", ""},
    {ADHOC_OP_NOP, "NOP", ""},
    {ADHOC_OP_POP_OLD, "POP_OLD", ""},
    {ADHOC_OP_PRINT, "PRINT", "i"},
    {ADHOC_OP_REQUIRE, "REQUIRE", ""},
    {ADHOC_OP_SET_STATE_OLD, "SET_STATE_OLD", "b"},
    {ADHOC_OP_STATIC_DEFINE, "STATIC_DEFINE", "s"},
    {ADHOC_OP_STRING_CONST, "STRING_CONST", "s"},
    {ADHOC_OP_STRING_PUSH, "STRING_PUSH", "i"},
    {ADHOC_OP_THROW, "THROW", ""},
    {ADHOC_OP_TRY_CATCH, "TRY_CATCH", "i"},
    {ADHOC_OP_UNARY_ASSIGN_OPERATOR, "UNARY_ASSIGN_OPERATOR", "s"},
    {ADHOC_OP_UNARY_OPERATOR, "UNARY_OPERATOR", "s"},
    {ADHOC_OP_UNDEF, "UNDEF", "S"},
    {ADHOC_OP_VARIABLE_PUSH, "VARIABLE_PUSH", "Sv"},
    {ADHOC_OP_ATTRIBUTE_EVAL, "ATTRIBUTE_EVAL", "S"},
    {ADHOC_OP_VARIABLE_EVAL, "VARIABLE_EVAL", "Sv"},
    {ADHOC_OP_SOURCE_FILE, "SOURCE_FILE", "s"},
    {ADHOC_OP_FUNCTION_CONST, "FUNCTION_CONST", "F"},
    {ADHOC_OP_METHOD_CONST, "METHOD_CONST", "F"},
    {ADHOC_OP_MAP_CONST_OLD, "MAP_CONST_OLD", "i"},
    {ADHOC_OP_LONG_CONST, "LONG_CONST", "q"},
    {ADHOC_OP_ASSIGN, "ASSIGN", ""},
    {ADHOC_OP_LIST_ASSIGN, "LIST_ASSIGN", "i"},
    {ADHOC_OP_CALL_OLD, "CALL_OLD", "i"},
    {ADHOC_OP_OBJECT_SELECTOR, "OBJECT_SELECTOR", ""},
    {ADHOC_OP_SYMBOL_CONST, "SYMBOL_CONST", "s"},
    {ADHOC_OP_LEAVE, "LEAVE", "iv"},
    {ADHOC_OP_ARRAY_CONST, "ARRAY_CONST", "I"},
    {ADHOC_OP_ARRAY_PUSH, "ARRAY_PUSH", ""},
    {ADHOC_OP_MAP_CONST, "MAP_CONST", ""},
    {ADHOC_OP_MAP_INSERT, "MAP_INSERT", ""},
    {ADHOC_OP_POP, "POP", ""},
    {ADHOC_OP_SET_STATE, "SET_STATE", "b"},
    {ADHOC_OP_VOID_CONST, "VOID_CONST", ""},
    {ADHOC_OP_ASSIGN_POP, "ASSIGN_POP", ""},
    {ADHOC_OP_U_INT_CONST, "U_INT_CONST", "I"},
    {ADHOC_OP_U_LONG_CONST, "U_LONG_CONST", "Q"},
    {ADHOC_OP_DOUBLE_CONST, "DOUBLE_CONST", "d"},
    {ADHOC_OP_ELEMENT_PUSH, "ELEMENT_PUSH", ""},
    {ADHOC_OP_ELEMENT_EVAL, "ELEMENT_EVAL", ""},
    {ADHOC_OP_LOGICAL_AND, "LOGICAL_AND", "i"},
    {ADHOC_OP_LOGICAL_OR, "LOGICAL_OR", "i"},
    {ADHOC_OP_BOOL_CONST, "BOOL_CONST", "b"},
    {ADHOC_OP_MODULE_CONSTRUCTOR, "MODULE_CONSTRUCTOR", ""},
};

/* the table is indexed by opcode */
static constexpr bool adhoc_opcode_table_in_order()
{
    for (int i = 0; i < ADHOC_OPCODE_COUNT; i++)
        if (adhoc_opcode_info[i].opcode != i)
            return false;
    return true;
}
static_assert(adhoc_opcode_table_in_order(), "opcode table out of order");

const char *adhoc_opcode_name(int opcode)
{
    return opcode >= 0 && opcode < ADHOC_OPCODE_COUNT ? adhoc_opcode_info[opcode].name : "?";
}

const char *adhoc_opcode_layout(int opcode)
{
    return opcode >= 0 && opcode < ADHOC_OPCODE_COUNT ? adhoc_opcode_info[opcode].layout : nullptr;
}
