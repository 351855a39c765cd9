/*
 * Runs small programs written as instruction text through the script VM and checks the values, log
 * lines and stack counts they leave behind. Each test builds its own TestMachine, so root
 * variables, log and budget start fresh. Within one machine they carry over from run to run, and
 * several tests depend on that. A script passes its results out by storing them in root variables,
 * which the test then reads by name. A run returns 0 when it reaches its end, even if warnings
 * were logged, and -1 when an error stopped it.
 */
#include "adhoc/adhoc_testing.h"
#include "adhoc_test_machine.h"

#include <cmath>

// One constant of each kind is stored in its own root variable, so both the tag and the payload
// can be checked after a single run.
TEST(AdhocVm, Constants)
{
    TestMachine m;
    ASSERT_EQ(m.run_body(set_root("i", "INT_CONST 5") + set_root("l", "LONG_CONST 5") +
                         set_root("u", "U_INT_CONST 4294967295") + set_root("q", "U_LONG_CONST 0xFFFFFFFFFFFFFFFF") +
                         set_root("f", "FLOAT_CONST 0.1") + set_root("d", "DOUBLE_CONST 0.1") +
                         set_root("b", "BOOL_CONST 7") + set_root("v", "VOID_CONST") +
                         set_root("s", "STRING_CONST \"hi\"") + set_root("y", "SYMBOL_CONST sym")),
              0)
        << m.all();
    EXPECT_EQ(m.tag("i"), ADHOC_INT);
    EXPECT_EQ(m.tag("l"), ADHOC_LONG);
    // 4294967295 does not fit a signed 32-bit int, so the unsigned constant comes out tagged as a
    // long and keeps its positive value.
    EXPECT_EQ(m.tag("u"), ADHOC_LONG);
    EXPECT_EQ(m.get_int("u"), 4294967295ll);
    // The 64 one bits are kept as they are and read back as a signed number, which gives -1.
    EXPECT_EQ(m.get_int("q"), -1);
    EXPECT_EQ(m.tag("f"), ADHOC_FLOAT);
    // A float sits in the double payload but must be rounded to float precision first: 0.1f
    // widened is about 0.100000001, not the 0.1 that the double constant gives below.
    EXPECT_EQ(m.get("f").payload.d, (double)0.1f);
    EXPECT_EQ(m.tag("d"), ADHOC_DOUBLE);
    EXPECT_EQ(m.get("d").payload.d, 0.1);
    EXPECT_EQ(m.tag("b"), ADHOC_BOOL);
    // A bool constant is normalised, so 7 is stored as 1.
    EXPECT_EQ(m.get_int("b"), 1);
    EXPECT_EQ(m.tag("v"), ADHOC_VOID);
    EXPECT_EQ(m.text("s"), "hi");
    EXPECT_EQ(m.text("y"), "sym");
    EXPECT_TRUE(m.log.empty()) << m.all();
}

// Calls a two-parameter function first with one argument and then with three. In these listings
// slot -1 means look the name up, while 0 and above pick a local slot. Arguments fill the slots
// from 0, and POP_OLD hands the value on top of the stack back to the caller.
TEST(AdhocVm, FunctionsAndArguments)
{
    TestMachine m;
    ASSERT_EQ(m.run(R"(
        unit main [] {
          1: FUNCTION_DEFINE pair unit pair [a b] locals 2 {
            2: VARIABLE_PUSH [got_a] -1
            2: VARIABLE_EVAL [a] 0
            2: ASSIGN_POP
            3: VARIABLE_PUSH [got_b] -1
            3: VARIABLE_EVAL [b] 1
            3: ASSIGN_POP
            4: VARIABLE_EVAL [a] 0
            4: POP_OLD
          }
          5: VARIABLE_PUSH [r1] -1
          5: VARIABLE_EVAL [pair] -1
          5: INT_CONST 1
          5: CALL 1
          5: ASSIGN_POP
          6: VARIABLE_PUSH [b1] -1
          6: VARIABLE_EVAL [got_b] -1
          6: ASSIGN_POP
          7: VARIABLE_EVAL [pair] -1
          7: INT_CONST 7
          7: INT_CONST 8
          7: INT_CONST 9
          7: CALL 3
          7: POP
        })"),
              0)
        << m.all();
    // The call sits between the push of r1 and the ASSIGN_POP, so r1 gets what the function
    // returned: its first argument, 1.
    EXPECT_EQ(m.get_int("r1"), 1);
    // b1 copies got_b between the two calls. The first call passed no second argument, so b was
    // nil; the later call overwrites got_b with 8, and only b1 still shows the earlier result.
    EXPECT_EQ(m.tag("b1"), ADHOC_NIL);
    EXPECT_EQ(m.get_int("got_a"), 7);
    // The third argument, 9, has no parameter to land in and is dropped. The empty log below shows
    // that neither the short call nor the long one is reported.
    EXPECT_EQ(m.get_int("got_b"), 8);
    /* assigning an unknown simple name inside a function creates it in the
     * module the function was defined in */
    EXPECT_TRUE(m.log.empty()) << m.all();
}

// Covers the instruction limit of one entry and the host callback that runs every 1024
// instructions while a script executes.
TEST(AdhocVm, BudgetAndPump)
{
    TestMachine m;
    int pumps = 0;
    adhoc_set_pump(m.ctx, [](void *user) { ++*static_cast<int *>(user); }, &pumps);
    int32_t stack_before = m.ctx->stack_count;
    // The loop pushes a value each round and never pops it, so the stack is still loaded when the
    // budget runs out. The failing entry has to put the count back itself.
    EXPECT_EQ(m.run_body("3: INT_CONST 1\n3: JUMP 0"), -1);
    EXPECT_TRUE(m.saw("main:3: error: instruction budget exceeded (unsupported wait or script loop)")) << m.all();
    EXPECT_EQ(m.ctx->budget, 0u);
    // Integer division gives 976 calls: 976 * 1024 is 999424, which leaves 576 instructions
    // counted towards the next one.
    EXPECT_EQ(pumps, 1000000 / 1024);
    EXPECT_EQ(m.ctx->stack_count, stack_before);
    EXPECT_EQ(m.ctx->depth, 0);

    /* a fresh outermost entry gets a fresh budget; the pump counter goes on
     * until the pump is installed again */
    pumps = 0;
    // Without this second install the 576 left-over instructions would count, and the callback
    // would fire partway through the 1023 NOPs below.
    adhoc_set_pump(m.ctx, [](void *user) { ++*static_cast<int *>(user); }, &pumps);
    std::string body;
    for (int i = 0; i < 1023; i++)
        body += "NOP\n";
    EXPECT_EQ(m.run_body(body), 0);
    EXPECT_EQ(pumps, 0);
    // This single NOP is the 1024th instruction since the install. The callback fires although the
    // count is spread over two entries, so the counter is not reset per entry as the budget is.
    EXPECT_EQ(m.run_body("NOP"), 0);
    EXPECT_EQ(pumps, 1);
    // Setting a budget returns what was left of the old one. The last entry started with 1000000
    // and ran one NOP, hence 999999; reaching the end of the code costs nothing.
    EXPECT_EQ(adhoc_set_budget(m.ctx, 77), 999999u);
}

// The function adds one to n before it calls itself, so n ends up as the number of calls whose
// body really ran.
TEST(AdhocVm, CallDepth)
{
    TestMachine m;
    EXPECT_EQ(m.run(R"(
        unit main [] {
          1: FUNCTION_DEFINE dive unit dive [] {
            2: VARIABLE_PUSH [n] -1
            2: VARIABLE_EVAL [n] -1
            2: INT_CONST 1
            2: BINARY_OPERATOR +
            2: ASSIGN_POP
            3: VARIABLE_EVAL [dive] -1
            3: CALL 0
          }
          4: VARIABLE_PUSH [n] -1
          4: INT_CONST 0
          4: ASSIGN_POP
          5: VARIABLE_EVAL [dive] -1
          5: CALL 0
          6: VARIABLE_PUSH [after] -1
          6: INT_CONST 1
          6: ASSIGN_POP
        })"),
              -1);
    /* the top level is one frame, so 200 calls run and the 201st fails */
    EXPECT_EQ(m.get_int("n"), 200);
    // The error is logged once, by the frame that tried the call too many, and not again by the
    // 200 callers it unwinds through.
    EXPECT_EQ(m.count("dive:3: error: call depth exceeded"), 1) << m.all();
    // Nothing after the failing call runs at the top level either, so the variable is never
    // created and reads as nil.
    EXPECT_EQ(m.tag("after"), ADHOC_NIL);
    EXPECT_EQ(m.ctx->depth, 0);
    EXPECT_EQ(m.ctx->stack_count, 0);
    EXPECT_EQ(m.ctx->scope_count, 0);
}

// A warning is logged the first time its exact text appears, while an error is logged each time.
// The text starts with unit and line, so the same fault on two lines counts as two warnings.
TEST(AdhocVm, WarningsOncePerTextErrorsEveryTime)
{
    TestMachine m;
    EXPECT_EQ(m.run_body(R"(
        1: VARIABLE_PUSH [i] 0
        1: INT_CONST 0        1: ASSIGN_POP
        2: VARIABLE_EVAL [missing] -1
        2: POP
        3: VARIABLE_EVAL [missing] -1
        3: POP
        4: VARIABLE_PUSH [i] 0
        4: UNARY_ASSIGN_OPERATOR "++"
        4: INT_CONST 3
        4: BINARY_OPERATOR <
        4: JUMP_IF_TRUE 3
        5: TRY_CATCH 0
    )"),
              0);
    // Jump targets are instruction indexes counted from 0, so JUMP_IF_TRUE 3 goes back to the
    // first read of the missing name. With i going 1, 2, 3 the block runs three times, yet each
    // line is logged once.
    EXPECT_EQ(m.count("main:2: undefined 'missing' in value"), 1) << m.all();
    EXPECT_EQ(m.count("main:3: undefined 'missing' in value"), 1) << m.all();
    EXPECT_TRUE(m.saw("main:5: try/catch not implemented; errors end the call"));
    m.log.clear();
    // Both rounds produce the same text, which would be logged only once if it were a warning.
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(m.run_body("7: STRING_CONST boom\n7: THROW"), -1);
    EXPECT_EQ(m.count("main:7: error: script throw: boom"), 2);
}

// The chain is main, a, b, c. The throw in c must end all of them, including a, which still has
// the module scope it opened.
TEST(AdhocVm, ErrorUnwindsEveryFrame)
{
    TestMachine m;
    EXPECT_EQ(m.run(R"(
        unit main [] {
          1: FUNCTION_DEFINE c unit c [] { 2: STRING_CONST deep 2: THROW }
          1: FUNCTION_DEFINE b unit b [] { 3: VARIABLE_EVAL [c] -1 3: CALL 0 4: VARIABLE_PUSH [bdone] -1 4: INT_CONST 1 4: ASSIGN_POP }
          1: FUNCTION_DEFINE a unit a [] { 5: MODULE_DEFINE [inner] 5: VARIABLE_EVAL [b] -1 5: CALL 0 }
          6: VARIABLE_EVAL [a] -1
          6: CALL 0
          7: VARIABLE_PUSH [after] -1
          7: INT_CONST 1
          7: ASSIGN_POP
        })"),
              -1);
    EXPECT_TRUE(m.saw("c:2: error: script throw: deep")) << m.all();
    // A nil here means b did not go on after its call failed; the same check for the top level
    // follows.
    EXPECT_EQ(m.tag("bdone"), ADHOC_NIL);
    EXPECT_EQ(m.tag("after"), ADHOC_NIL);
    // The module opened in a is never closed by the script, so this is 0 only if unwinding closes
    // scopes as well as dropping values.
    EXPECT_EQ(m.ctx->scope_count, 0);
    EXPECT_EQ(m.ctx->stack_count, 0);

    /* the same through adhoc_call: the entry fails and puts the stacks back */
    AdhocValue a = m.get("a"), out;
    // The function value is still usable after the failed run, because it was stored in the root
    // module before the throw.
    EXPECT_EQ(adhoc_call(m.ctx, &a, 0, nullptr, &out), -1);
    EXPECT_EQ(m.ctx->scope_count, 0);
    EXPECT_EQ(m.ctx->stack_count, 0);
}

// A callee must not pop values that belong to its caller. While grab runs, main still has three
// entries waiting on the stack: the target kept, 42 and the target r.
TEST(AdhocVm, UnderflowStopsAtTheFrameBase)
{
    TestMachine m;
    EXPECT_EQ(m.run(R"(
        unit main [] {
          1: FUNCTION_DEFINE grab unit grab [] { 2: POP_OLD }
          3: VARIABLE_PUSH [kept] -1
          3: INT_CONST 42
          3: VARIABLE_PUSH [r] -1
          3: VARIABLE_EVAL [grab] -1
          3: CALL 0
          3: ASSIGN_POP
          4: ASSIGN_POP
          5: POP
          5: POP
        })"),
              0);
    // grab has nothing of its own to return, so it yields nil and logs a warning rather than
    // failing the run.
    EXPECT_EQ(m.tag("r"), ADHOC_NIL);
    EXPECT_TRUE(m.saw("grab:2: stack underflow")) << m.all();
    // If the callee had taken the 42, this second assignment would have stored the wrong value or
    // none.
    EXPECT_EQ(m.get_int("kept"), 42);
    EXPECT_TRUE(m.saw("main:5: stack underflow"));
}

// A number has no members, so the attribute named value refers to the variable that the last EVAL
// read from. The VM therefore remembers that place, and has to forget it once the frame owning it
// is gone.
TEST(AdhocVm, ValueAttributeOfTheLastEval)
{
    TestMachine m;
    /* x.value = 5 where x is a number: stores into x itself */
    EXPECT_EQ(m.run_body(R"(
        1: VARIABLE_PUSH [x] 0
        1: INT_CONST 3        1: ASSIGN_POP
        2: VARIABLE_PUSH [x] 0
        2: EVAL
        2: ATTRIBUTE_PUSH value
        2: INT_CONST 5
        2: ASSIGN_POP
    )" + set_root("r", "VARIABLE_EVAL [x] 0")),
              0)
        << m.all();
    // EVAL replaced the reference with the plain number 3, so the 5 can reach the local slot only
    // through the remembered place.
    EXPECT_EQ(m.get_int("r"), 5);

    /* an EVAL of a frame that has returned is never followed */
    TestMachine n;
    EXPECT_EQ(n.run(R"(
        unit main [] {
          1: FUNCTION_DEFINE f unit f [] locals 1 { 2: VARIABLE_PUSH [x] 0 2: EVAL 2: POP }
          3: VARIABLE_EVAL [f] -1
          3: CALL 0
          4: INT_CONST 7
          4: ATTRIBUTE_PUSH value
          4: INT_CONST 9
          4: ASSIGN_POP
        })"),
              0);
    // Following the stale place would write 9 into a stack slot that f no longer owns. Instead the
    // read and the store each log a warning and the run carries on to the end.
    EXPECT_TRUE(n.saw("main:4: 'value' of nil")) << n.all();
    EXPECT_TRUE(n.saw("main:4: assignment to a member of nil ('value')")) << n.all();
}

// Indexing of arrays, maps, strings, modules and nil, with good and bad indexes mixed in one run.
// A bad index logs a warning and does not stop the script, so the later steps still execute.
TEST(AdhocVm, Elements)
{
    TestMachine m;
    ASSERT_EQ(m.run_body(R"(
        1: VARIABLE_PUSH [a] -1
        1: ARRAY_CONST 0
        1: ASSIGN_POP
        2: VARIABLE_EVAL [a] -1
        2: INT_CONST 5
        2: ELEMENT_PUSH
        2: STRING_CONST five
        2: ASSIGN_POP
        3: VARIABLE_EVAL [a] -1
        3: INT_CONST 1000001
        3: ELEMENT_PUSH
        3: INT_CONST 1
        3: ASSIGN_POP
        4: VARIABLE_EVAL [a] -1
        4: INT_CONST -1
        4: ELEMENT_EVAL
        4: POP
        5: VARIABLE_EVAL [a] -1
        5: DOUBLE_CONST bits:0x7FF8000000000000
        5: ELEMENT_PUSH
        5: INT_CONST 1
        5: ASSIGN_POP
        6: VARIABLE_EVAL [a] -1
        6: DOUBLE_CONST inf
        6: ELEMENT_EVAL
        6: POP
    )" + set_root("n", "VARIABLE_EVAL [a] -1\nATTRIBUTE_EVAL [size]") +
                         set_root("e5", "VARIABLE_EVAL [a] -1\nDOUBLE_CONST 5.9\nELEMENT_EVAL") +
                         set_root("e0", "VARIABLE_EVAL [a] -1\nINT_CONST 0\nELEMENT_EVAL") + R"(
        7: VARIABLE_PUSH [m] -1
        7: MAP_CONST
        7: ASSIGN_POP
        8: VARIABLE_EVAL [m] -1
        8: STRING_CONST k
        8: BINARY_OPERATOR "[]"
        8: INT_CONST 11
        8: ASSIGN_POP
    )" + set_root("mk", "VARIABLE_EVAL [m] -1\nSTRING_CONST k\nELEMENT_EVAL") +
                         set_root("mz", "VARIABLE_EVAL [m] -1\nSTRING_CONST zz\nELEMENT_EVAL") +
                         set_root("s1", "STRING_CONST abc\nINT_CONST 1\nELEMENT_EVAL") +
                         set_root("s3", "STRING_CONST abc\nINT_CONST 3\nELEMENT_EVAL") + R"(
        9: VARIABLE_PUSH [o] -1
        9: MODULE_DEFINE [mod]
        9: SET_STATE 0
        9: VARIABLE_EVAL [mod] -1
        9: ASSIGN_POP
        10: VARIABLE_EVAL [o] -1
        10: INT_CONST 5
        10: ELEMENT_PUSH
        10: INT_CONST 55
        10: ASSIGN_POP
        11: NIL_CONST
        11: INT_CONST 1
        11: ELEMENT_EVAL
        11: POP
    )"),
              0)
        << m.all();
    // Writing index 5 into the empty array grows it to 6 items. The refused writes at 1000001 and
    // at NaN must leave that size alone.
    EXPECT_EQ(m.get_int("n"), 6);
    // A fractional index is cut towards zero, so 5.9 reads item 5.
    EXPECT_EQ(m.text("e5"), "five");
    // Items 0 to 4 were created only to fill the gap, and they read as nil.
    EXPECT_EQ(m.tag("e0"), ADHOC_NIL);
    EXPECT_TRUE(m.saw("main:3: bad array index 1000001")) << m.all();
    EXPECT_TRUE(m.saw("main:4: array index -1 out of range (size 6)"));
    // A NaN index becomes the lowest 64-bit integer and is then refused like any other negative
    // index; a plain cast from NaN would be undefined in C++.
    EXPECT_TRUE(m.saw("main:5: bad array index -9223372036854775808"));
    // Infinity is clamped to the largest 64-bit integer, which the ordinary range check then
    // catches.
    EXPECT_TRUE(m.saw("main:6: array index 9223372036854775807 out of range (size 6)"));
    // The "[]" binary operator gives something that can be assigned to, just as ELEMENT_PUSH does.
    EXPECT_EQ(m.get_int("mk"), 11);
    EXPECT_EQ(m.tag("mz"), ADHOC_NIL);
    EXPECT_EQ(m.text("s1"), "b");
    // Index 3 is one past the end of "abc" and gives nil.
    EXPECT_EQ(m.tag("s3"), ADHOC_NIL);
    AdhocValue five;
    AdhocObject *mod = m.obj("mod", ADHOC_KIND_OBJECT);
    ASSERT_NE(mod, nullptr);
    // An integer index on a module is turned into a member name, so o[5] = 55 creates the member
    // "5".
    EXPECT_TRUE(adhoc_get_own_member(m.ctx, mod, "5", &five));
    EXPECT_EQ(five.payload.i, 55);
    EXPECT_TRUE(m.saw("main:11: indexing nil or a number"));
}

// x goes 2147483647, 2147483648, 2147483647, 2147483657. Every operator leaves its result on the
// stack for the enclosing store, as well as changing x.
TEST(AdhocVm, IncrementsAndCompoundAssignment)
{
    TestMachine m;
    ASSERT_EQ(m.run_body(R"(
        1: VARIABLE_PUSH [x] 0
        1: INT_CONST 2147483647        1: ASSIGN_POP
    )" + set_root("post", "VARIABLE_PUSH [x] 0\nUNARY_ASSIGN_OPERATOR \"@++\"") +
                         set_root("after", "VARIABLE_EVAL [x] 0") +
                         set_root("pre", "VARIABLE_PUSH [x] 0\nUNARY_ASSIGN_OPERATOR \"--\"") +
                         set_root("sum", "VARIABLE_PUSH [x] 0\nINT_CONST 10\nBINARY_ASSIGN_OPERATOR \"+\"") +
                         set_root("x2", "VARIABLE_EVAL [x] 0")),
              0)
        << m.all();
    // The "@" form yields the value from before the increment, still an int, while x itself has
    // already moved on.
    EXPECT_EQ(m.get_int("post"), 2147483647);
    EXPECT_EQ(m.tag("post"), ADHOC_INT);
    EXPECT_EQ(m.get_int("after"), 2147483648ll);
    // Passing the largest 32-bit int turns the value into a long instead of wrapping to a negative
    // number.
    EXPECT_EQ(m.tag("after"), ADHOC_LONG);
    // Without the "@" the operator yields the new value.
    EXPECT_EQ(m.get_int("pre"), 2147483647);
    EXPECT_EQ(m.get_int("sum"), 2147483657ll);
    EXPECT_EQ(m.get_int("x2"), 2147483657ll);
}

// Builds arrays, maps and strings both from operands already on the stack (the forms with a count)
// and by adding to a collection that stays on the stack.
TEST(AdhocVm, Collections)
{
    TestMachine m;
    ASSERT_EQ(m.run_body(set_root("a", "INT_CONST 1\nINT_CONST 2\nINT_CONST 3\nARRAY_CONST_OLD 3") +
                         set_root("b", "ARRAY_CONST 0\nINT_CONST 4\nARRAY_PUSH\nSTRING_CONST x\nARRAY_PUSH") +
                         set_root("m", "INT_CONST 1\nSTRING_CONST first\nDOUBLE_CONST 1.0\nSTRING_CONST second\n"
                                       "MAP_CONST_OLD 2") +
                         set_root("n", "MAP_CONST\nSTRING_CONST k\nINT_CONST 9\nMAP_INSERT") +
                         set_root("s", "STRING_CONST a\nINT_CONST 7\nNIL_CONST\nDOUBLE_CONST 2.5\nSTRING_PUSH 4")),
              0)
        << m.all();
    AdhocObject *a = m.obj("a", ADHOC_KIND_ARRAY);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(adhoc_count(a), 3);
    AdhocValue v;
    adhoc_array_get(&v, a, 0);
    EXPECT_EQ(v.payload.i, 1);
    adhoc_array_get(&v, a, 2);
    EXPECT_EQ(v.payload.i, 3);
    AdhocObject *b = m.obj("b", ADHOC_KIND_ARRAY);
    ASSERT_EQ(adhoc_count(b), 2);
    AdhocObject *map = m.obj("m", ADHOC_KIND_MAP);
    // The keys 1 and 1.0 are the same key, so the second pair replaces the value of the first. The
    // key stored first stays, which is why its tag is still int below.
    ASSERT_EQ(adhoc_count(map), 1);
    adhoc_map_key_at(&v, map, 0);
    EXPECT_EQ(v.tag, ADHOC_INT);
    adhoc_item_at(&v, map, 0);
    EXPECT_STREQ(adhoc_string_chars(&v), "second");
    EXPECT_EQ(adhoc_count(m.obj("n", ADHOC_KIND_MAP)), 1);
    // STRING_PUSH joins its operands in the order they were pushed, and nil is written out as a
    // word.
    EXPECT_EQ(m.text("s"), "a7nil2.5");

    // Operand counts the stack cannot satisfy are errors that end the run, unlike the plain
    // underflow warning. A map needs two values per pair and a list assignment needs its source on
    // top of the targets, so one value is too few for a count of 1 in both.
    struct Bad {
        const char *code;
        const char *error;
    } bad[] = {
        {"INT_CONST 1\nARRAY_CONST_OLD 2", "main:1: error: bad array size"},
        {"INT_CONST 1\nMAP_CONST_OLD 1", "main:1: error: bad map size"},
        {"STRING_PUSH -1", "main:1: error: bad string count"},
        {"INT_CONST 1\nLIST_ASSIGN 1", "main:1: error: bad list assignment"},
        {"CALL 0", "main:1: error: bad call argument count"},
        {"LOGICAL_AND 0", "main:1: error: logical operator on an empty stack"},
    };
    for (const Bad &c : bad) {
        // A fresh machine per case keeps an earlier case's log from satisfying the check.
        TestMachine t;
        EXPECT_EQ(t.run_body(c.code), -1) << c.code;
        EXPECT_TRUE(t.saw(c.error)) << c.code << "\n" << t.all();
    }
}

// The targets are pushed first and the source last; the count says how many targets lie below the
// source.
TEST(AdhocVm, ListAssign)
{
    TestMachine m;
    ASSERT_EQ(m.run_body(R"(
        1: VARIABLE_PUSH [x] 0
        1: VARIABLE_PUSH [y] 1
        1: VARIABLE_PUSH [z] 2
        1: INT_CONST 10
        1: INT_CONST 20
        1: ARRAY_CONST_OLD 2
        1: LIST_ASSIGN 3
        1: POP
    )" + set_root("x", "VARIABLE_EVAL [x] 0") + set_root("y", "VARIABLE_EVAL [y] 1") +
                         set_root("z", "VARIABLE_EVAL [z] 2") + R"(
        2: VARIABLE_PUSH [src] -1
        2: VARIABLE_PUSH [p] 0
        2: VARIABLE_PUSH [q] 1
        2: INT_CONST 5
        2: LIST_ASSIGN_OLD 2
        2: ASSIGN_POP
    )" + set_root("p", "VARIABLE_EVAL [p] 0")),
              0)
        << m.all();
    EXPECT_EQ(m.get_int("x"), 10);
    EXPECT_EQ(m.get_int("y"), 20);
    // The array has two items for three targets, so the last one gets nil.
    EXPECT_EQ(m.tag("z"), ADHOC_NIL);
    // The operator removes the targets and leaves the source on the stack, and the final
    // ASSIGN_POP stores that 5 in src.
    EXPECT_EQ(m.get_int("src"), 5);
    // A source that is not an array has no items to hand out, so its targets become nil.
    EXPECT_EQ(m.tag("p"), ADHOC_NIL);
}

// Checks which values count as true for each kind of jump. Nil, void and an undefined variable are
// false, and NaN is true.
TEST(AdhocVm, JumpsAndLogic)
{
    TestMachine m;
    /* each case leaves r = 1 when the jump is taken */
    struct Case {
        const char *value;
        const char *jump;
        int taken;
    } cases[] = {
        {"NIL_CONST", "JUMP_IF_TRUE", 0},
        {"VOID_CONST", "JUMP_IF_TRUE", 0},
        {"VARIABLE_PUSH [nothing] -1", "JUMP_IF_TRUE", 0},
        {"DOUBLE_CONST bits:0x7FF8000000000000", "JUMP_IF_TRUE", 1},
        {"STRING_CONST \"\"", "JUMP_IF_TRUE", 1},
        {"INT_CONST 0", "JUMP_IF_FALSE", 1},
        {"INT_CONST 1", "LOGICAL_OR", 1},
        {"INT_CONST 0", "LOGICAL_OR", 0},
        {"INT_CONST 0", "LOGICAL_AND", 1},
        {"INT_CONST 1", "LOGICAL_AND_OLD", 0},
        {"INT_CONST 1", "LOGICAL_OR_OLD", 1},
    };
    for (const Case &c : cases) {
        TestMachine t;
        // The line numbers in this body match the instruction indexes. When the jump is not taken,
        // 2 to 4 prepare r = 0 and skip to 8; when it is taken, 5 to 7 prepare r = 1 and fall into
        // the same ASSIGN_POP. Adding an instruction means renumbering the targets 5 and 8.
        std::string body = std::string("0: ") + c.value + "\n1: " + c.jump + " 5\n2: " +
                           "VARIABLE_PUSH [r] -1\n3: INT_CONST 0\n4: JUMP 8\n5: VARIABLE_PUSH [r] -1\n6: INT_CONST 1\n"
                           "7: NOP\n8: ASSIGN_POP\n";
        ASSERT_EQ(t.run_body(body), 0) << t.all();
        EXPECT_EQ(t.get_int("r"), c.taken) << c.value << " " << c.jump;
        /* the logical forms leave the value for the next instruction */
        if (std::string(c.jump).rfind("LOGICAL", 0) == 0) {
            // That value may still lie on the stack when the code ends, so the frame has to drop
            // it on return.
            EXPECT_EQ(t.ctx->stack_count, 0);
        }
    }
    /* a jump past the end or to a negative target ends the call */
    EXPECT_EQ(m.run_body("JUMP 1000\n" + set_root("r", "INT_CONST 1")), 0);
    EXPECT_EQ(m.run_body("JUMP -1\n" + set_root("r", "INT_CONST 1")), 0);
    // Both runs used this machine and returned 0, so a nil r shows that neither of them reached
    // the store behind its jump.
    EXPECT_EQ(m.tag("r"), ADHOC_NIL);
}

// One script covers nested modules, inheritance, construction, imports and dotted name lists.
// SET_STATE 0 closes the module or class opened before it, so definitions between the two become
// its members.
TEST(AdhocVm, ModulesClassesAndImports)
{
    TestMachine m;
    ASSERT_EQ(m.run(R"(
        unit main [] {
          1: MODULE_DEFINE [game menu x]
          2: FUNCTION_DEFINE hello unit hello [] { 3: STRING_CONST hi 3: POP_OLD }
          2: STATIC_DEFINE counter
          2: ATTRIBUTE_DEFINE plain
          4: SET_STATE 0
          5: CLASS_DEFINE Base []
          6: ATTRIBUTE_DEFINE base_attr
          7: METHOD_DEFINE who unit who [] { 8: STRING_CONST base 8: POP_OLD }
          9: SET_STATE 0
          10: CLASS_DEFINE Car [Base]
          11: ATTRIBUTE_DEFINE speed
          12: METHOD_DEFINE __init__ unit __init__ [s] locals 1 {
                13: VARIABLE_PUSH [speed] -1
                13: VARIABLE_EVAL [s] 0
                13: ASSIGN_POP
              }
          14: METHOD_DEFINE get unit get [] { 15: VARIABLE_EVAL [speed] -1 15: POP_OLD }
          16: SET_STATE 0
          17: VARIABLE_PUSH [car] -1
          17: VARIABLE_EVAL [Car] -1
          17: INT_CONST 120
          17: CALL 1
          17: ASSIGN_POP
          18: VARIABLE_PUSH [speed] -1
          18: VARIABLE_EVAL [car] -1
          18: ATTRIBUTE_EVAL [get]
          18: CALL 0
          18: ASSIGN_POP
          19: VARIABLE_PUSH [who] -1
          19: VARIABLE_EVAL [car] -1
          19: ATTRIBUTE_EVAL [who]
          19: CALL 0
          19: ASSIGN_POP
          20: IMPORT [game menu x] hello
          21: VARIABLE_PUSH [greeting] -1
          21: VARIABLE_EVAL [hello] -1
          21: CALL 0
          21: ASSIGN_POP
          22: VARIABLE_PUSH [path] -1
          22: VARIABLE_EVAL [game menu counter] -1
          22: ASSIGN_POP
          23: IMPORT [nowhere] x
          24: IMPORT [game menu x] "*"
          25: VARIABLE_EVAL [game nothing x] -1
          25: POP
          25: VARIABLE_EVAL [game nothing more x] -1
          25: POP
          26: VARIABLE_EVAL [game] -1
          26: CALL 0
          27: UNDEF [car]
        })"),
              0)
        << m.all();
    // The 120 travels through the constructor into the attribute of the instance and back out
    // through get. The root variable of the same name is a separate one.
    EXPECT_EQ(m.get_int("speed"), 120);
    // Car does not define who, so the call finds the method of Base.
    EXPECT_EQ(m.text("who"), "base");
    EXPECT_EQ(m.text("greeting"), "hi");
    /* the last entry of a longer name list only names it in messages */
    EXPECT_STREQ(adhoc_object_name(m.obj("path", ADHOC_KIND_OBJECT)), "menu");
    EXPECT_EQ(m.tag("car"), ADHOC_NIL);
    EXPECT_TRUE(m.saw("main:23: import: no module 'nowhere'")) << m.all();
    // The lookup stops at the first name it cannot find and reports it together with the module
    // searched.
    EXPECT_TRUE(m.saw("main:25: undefined 'nothing' in game")) << m.all();
    EXPECT_TRUE(m.saw("main:25: undefined 'x'")) << m.all();
    EXPECT_TRUE(m.saw("main:26: call of module 'game'")) << m.all();
    /* "*" brought the module's members in */
    AdhocValue v;
    // No import names counter by itself, so only the "*" import can have put it in the root
    // module.
    EXPECT_TRUE(adhoc_get_own_member(m.ctx, adhoc_root_module(m.ctx), "counter", &v));

    AdhocObject *game = m.obj("game", ADHOC_KIND_OBJECT);
    ASSERT_NE(game, nullptr);
    EXPECT_STREQ(adhoc_object_name(game), "game");
    AdhocValue menu;
    ASSERT_TRUE(adhoc_get_own_member(m.ctx, game, "menu", &menu));
    // hello belongs to the inner module as well, which shows that the import did not move it out.
    EXPECT_TRUE(adhoc_get_own_member(m.ctx, adhoc_as_object(&menu, ADHOC_KIND_OBJECT), "hello", &v));
}

// Everything here logs a warning and lets the script continue, so unsupported instructions and
// failed imports do not end a run.
TEST(AdhocVm, FunctionImportsAndWarningsOnly)
{
    TestMachine m;
    std::string many;
    for (int i = 0; i < 17; i++)
        many += "2: IMPORT [lib] f" + std::to_string(i) + "\n";
    std::string defs;
    for (int i = 0; i < 17; i++)
        defs += "1: STATIC_DEFINE f" + std::to_string(i) + "\n";
    EXPECT_EQ(m.run("unit main [] { 1: MODULE_DEFINE [lib] " + defs +
                    " 1: SET_STATE 0 1: FUNCTION_DEFINE g unit g [] { " + many +
                    " 3: IMPORT [lib] nope } 4: VARIABLE_EVAL [g] -1 4: CALL 0 "
                    " 5: REQUIRE 6: INT_CONST 1 6: INT_CONST 2 6: OBJECT_SELECTOR 7: MODULE_CONSTRUCTOR "
                    " 8: INT_CONST 1 8: IMPORT [lib f0 z] x }"),
              0);
    EXPECT_TRUE(m.saw("g:2: too many imports in one function")) << m.all();
    // The missing name is still reported although the function has already gone over its import
    // limit.
    EXPECT_TRUE(m.saw("g:3: import: no 'nope' in 'lib'")) << m.all();
    EXPECT_TRUE(m.saw("main:5: require not implemented"));
    EXPECT_TRUE(m.saw("main:6: OBJECT_SELECTOR not implemented"));
    EXPECT_TRUE(m.saw("main:7: MODULE_CONSTRUCTOR not implemented"));
    // f0 is a plain static and not a module, but the message names z, the last entry of the list.
    EXPECT_TRUE(m.saw("main:8: import: 'z' is not a module")) << m.all();
}

// SET_STATE 0 closes a scope, but SET_STATE 1 ends the whole frame. The module is still open at
// that point, so leaving the frame has to close it, and the store to r must not run.
TEST(AdhocVm, SetStateEndsTheFrameWithAScopeOpen)
{
    TestMachine m;
    EXPECT_EQ(m.run_body("MODULE_DEFINE [open]\nSET_STATE 1\n" + set_root("r", "INT_CONST 1")), 0);
    EXPECT_EQ(m.ctx->scope_count, 0);
    EXPECT_EQ(m.tag("r"), ADHOC_NIL);
}

// Calling a class from the host runs __init__. That method fails with a module open and the
// instance half set up, and the host call must still return with both stacks empty.
TEST(AdhocVm, ClassInitFailureRestoresStacks)
{
    TestMachine m;
    EXPECT_EQ(m.run(R"(
        unit main [] {
          1: CLASS_DEFINE K []
          2: METHOD_DEFINE __init__ unit __init__ [] { 3: MODULE_DEFINE [m] 3: INT_CONST 1 3: THROW }
          4: SET_STATE 0
          5: VARIABLE_EVAL [K] -1
        })"),
              0);
    AdhocValue k = m.get("K"), out;
    EXPECT_EQ(adhoc_call(m.ctx, &k, 0, nullptr, &out), -1);
    EXPECT_EQ(m.ctx->scope_count, 0);
    EXPECT_EQ(m.ctx->stack_count, 0);
    // A thrown value that is not a string is converted to text for the message.
    EXPECT_TRUE(m.saw("__init__:3: error: script throw: 1"));
}

TEST(AdhocVm, HeapLimitStopsARunawayScript)
{
    TestMachine m;
    /* every round makes a new array of a million items; nothing can be
     * collected while the entry runs */
    EXPECT_EQ(m.run_body(R"(
        1: VARIABLE_EVAL [Array] -1
        1: INT_CONST 1000000
        1: CALL 1
        1: POP
        1: JUMP 0
    )"),
              -1);
    EXPECT_TRUE(m.saw("main:1: error: script memory limit exceeded")) << m.all();
    // The same run logs the budget message as well, so that line alone does not show that a script
    // used up its instructions.
    EXPECT_TRUE(m.saw("main:1: error: instruction budget exceeded (unsupported wait or script loop)"));
    /* after a collection the memory is back and scripts run again */
    m.ctx->gc_threshold = 0;
    // The script popped each array, and no entry is running now, so nothing keeps them alive.
    adhoc_collect_garbage(m.ctx);
    // A single surviving array of a million items would be far above this bound.
    EXPECT_LT(m.ctx->heap_bytes, 4096u);
    EXPECT_EQ(m.run_body(set_root("r", "INT_CONST 1")), 0);
    EXPECT_EQ(m.get_int("r"), 1);
}

// A function looks up and creates unknown names in the module it was defined in, not in the one it
// is called from. Here f belongs to game and is called from the top level.
TEST(AdhocVm, UnknownNamesInsideAModuleFunction)
{
    TestMachine m;
    ASSERT_EQ(m.run(R"(
        unit main [] {
          1: MODULE_DEFINE [game]
          2: FUNCTION_DEFINE f unit f [] {
               3: VARIABLE_PUSH [created] -1
               3: INT_CONST 1
               3: ASSIGN_POP
               4: VARIABLE_EVAL [unknown] -1
               4: POP
             }
          5: SET_STATE 0
          6: VARIABLE_EVAL [game f f] -1
          6: CALL 0
          6: POP
        })"),
              0)
        << m.all();
    AdhocValue v;
    AdhocObject *game = m.obj("game", ADHOC_KIND_OBJECT);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(adhoc_get_own_member(m.ctx, game, "created", &v));
    EXPECT_EQ(v.payload.i, 1);
    // The name must not leak into the root module, where the call was made.
    EXPECT_EQ(m.tag("created"), ADHOC_NIL);
    EXPECT_TRUE(m.saw("f:4: undefined 'unknown' in game")) << m.all();
}

// Recursion that passes only through the VM's own code never enters a script function, so it needs
// a depth limit of its own or it would use up the C++ stack.
TEST(AdhocVm, CallsWithoutScriptFramesAreBounded)
{
    /* a class that is its own __init__ */
    TestMachine m;
    // The member __init__ of K is set to K itself. Constructing a K then calls its __init__, which
    // constructs another K, and so on without end.
    EXPECT_EQ(m.run_body(R"(
        1: CLASS_DEFINE K []
        1: SET_STATE 0
        2: VARIABLE_PUSH [K __init__ x] -1
        2: VARIABLE_EVAL [K] -1
        2: ASSIGN_POP
        3: VARIABLE_EVAL [K] -1
        3: CALL 0
        3: POP
    )"),
              -1);
    EXPECT_TRUE(m.saw("main:3: error: call depth exceeded")) << m.all();
    // The counter for these calls must be back at 0 after the failure, or later entries would
    // start with part of the limit used up.
    EXPECT_EQ(m.ctx->native_depth, 0);

    /* a sort whose comparator and items are that same sort */
    TestMachine n;
    // s is the sort method bound to the array a, and a holds s twice because a sort needs two
    // items before it compares anything. The comparison calls s with s as its first argument,
    // which starts the same sort again.
    EXPECT_EQ(n.run_body(R"(
        1: VARIABLE_PUSH [a] 0
        1: ARRAY_CONST 0
        1: ASSIGN_POP
        2: VARIABLE_PUSH [s] 1
        2: VARIABLE_EVAL [a] 0
        2: ATTRIBUTE_EVAL [sort]
        2: ASSIGN_POP
        3: VARIABLE_EVAL [a] 0
        3: ATTRIBUTE_EVAL [push]
        3: VARIABLE_EVAL [s] 1
        3: VARIABLE_EVAL [s] 1
        3: CALL 2
        3: POP
        4: VARIABLE_EVAL [s] 1
        4: VARIABLE_EVAL [s] 1
        4: CALL 1
        4: POP
    )"),
              -1);
    EXPECT_TRUE(n.saw("main:4: error: call depth exceeded")) << n.all();
}
