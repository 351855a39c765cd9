/*
 * Runs the built-in methods of strings, numbers, arrays and plain objects, and the Array function,
 * and compares the text of their results with expected text. The tests build receivers and
 * arguments in a TestMachine's context and mostly pass them to call, which folds a result, a
 * failure or an unknown method into one string. Numbers carry no object for call to use, so their
 * conversions run as small scripts. Sorting is checked on the stored items, with script functions
 * as comparators.
 */
#include "adhoc/adhoc_testing.h"
#include "adhoc_test_machine.h"

#include <cmath>
#include <cstring>

namespace {

AdhocValue S(TestMachine &m, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, m.ctx, text);
    return v;
}
AdhocValue I(int64_t n)
{
    AdhocValue v;
    adhoc_make_int(&v, n);
    return v;
}
// Sets the tag by hand after adhoc_make_int, so even a small number is a long here, whatever tag
// it had before.
AdhocValue L(int64_t n)
{
    AdhocValue v;
    adhoc_make_int(&v, n);
    v.tag = ADHOC_LONG;
    return v;
}
AdhocValue D(double d)
{
    AdhocValue v;
    adhoc_make_double(&v, d);
    return v;
}

// A string value is copied by its stored length, so bytes after an embedded NUL still count in a
// comparison. Other text ends at its NUL and is copied because it may lie in the local buffer.
std::string text_of(const AdhocValue &v)
{
    char buffer[64];
    const char *t = adhoc_value_to_text(&v, buffer, sizeof buffer);
    return adhoc_string_chars(&v) ? std::string(t, (size_t)adhoc_string_length(&v)) : std::string(t);
}

/* calls a built-in method; the result text, or "error: <last line>" */
std::string call(TestMachine &m, AdhocValue receiver, const char *method, std::vector<AdhocValue> args,
                 AdhocValue *result = nullptr)
{
    AdhocValue out;
    // Cleared first, so that the last log line read below can only come from this call.
    m.log.clear();
    // The payload is used as an object without a look at the tag, so the receiver must not be a
    // bare number.
    int rc = adhoc_call_method(m.ctx, receiver.payload.object, method, (int32_t)args.size(), args.data(), &out);
    if (result)
        *result = out;
    // Negative means failure, 0 that no such method exists, and positive that the method ran. back
    // on an empty log would be undefined, hence the check.
    if (rc < 0)
        return "error: " + (m.log.empty() ? std::string() : m.log.back());
    if (rc == 0)
        return "not found";
    return text_of(out);
}

} // namespace

TEST(AdhocLib, Format)
{
    TestMachine m;
    // Fractions are cut towards zero, so -3.9 prints as -3. With %.2t the integer counts
    // hundredths: 12345 gives 123.45. %K starts at KB and divides by 1024, so 1536 becomes 1.5MB,
    // but it stops at TB, which leaves 2048.0TB. INT64_MAX rounds up to 2^63 as a double, which %d
    // clamps and %t refuses, while INT64_MIN is exact and passes.
    struct Case {
        const char *format;
        std::vector<AdhocValue> args;
        const char *expect;
    } cases[] = {
        {"%05d", {I(42)}, "00042"},
        {"%5d", {I(42)}, "   42"},
        {"%d|%i", {D(-3.9), I(7)}, "-3|7"},
        {"%.2t", {I(12345)}, "123.45"},
        {"%.2t", {I(-5)}, "-0.05"},
        {"%t", {D(17.8)}, "17"},
        {"%K", {I(512)}, "512KB"},
        {"%K", {I(1536)}, "1.5MB"},
        {"%K", {I(1048576)}, "1.0GB"},
        {"%K", {D(1073741824.0 * 2048)}, "2048.0TB"},
        {"a%_b", {I(1)}, "ab"},
        {"100%%", {}, "100%"},
        {"%s and %s", {S(m, "cats"), D(2.5)}, "cats and 2.5"},
        {"%d", {D(INFINITY)}, "9223372036854775807"},
        /* integers are formatted through their value as a double */
        {"%d", {L(9007199254740993)}, "9007199254740992"},
        {"%i", {L(-9007199254740993)}, "-9007199254740992"},
        {"%.1t", {L(9007199254740993)}, "900719925474099.2"},
        {"%d", {L(INT64_MAX)}, "9223372036854775807"},
        {"%t", {L(INT64_MAX)}, "error: ?:0: error: invalid fixed decimal"},
        {"%t", {L(INT64_MIN)}, "-9223372036854775808"},
        {"%d", {}, "error: ?:0: error: format missing argument"},
        {"%x", {I(1)}, "error: ?:0: error: unsupported format conversion"},
        {"%", {I(1)}, "error: ?:0: error: unsupported format conversion"},
        {"%129d", {I(1)}, "error: ?:0: error: format width too large"},
        {"%.10t", {I(1)}, "error: ?:0: error: format precision too large"},
        {"%t", {D(NAN)}, "error: ?:0: error: invalid fixed decimal"},
        {"%t", {D(1e19)}, "error: ?:0: error: invalid fixed decimal"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(call(m, S(m, c.format), "format", c.args), c.expect) << c.format;

    std::string wide(4095, 'x');
    EXPECT_EQ(call(m, S(m, wide.c_str()), "format", {}), wide);
    wide += "y";
    EXPECT_EQ(call(m, S(m, wide.c_str()), "format", {}), "error: ?:0: error: format too long");
    // The limit of 4095 bytes holds for the output, not just the format: 40 directives take only
    // 200 characters but would print 40 * 128 = 5120. The 40 arguments rule out the missing
    // argument error, and 128 is still an accepted width.
    std::string directives;
    for (int i = 0; i < 40; i++)
        directives += "%128d";
    std::vector<AdhocValue> many(40, I(1));
    EXPECT_EQ(call(m, S(m, directives.c_str()), "format", many), "error: ?:0: error: format too long");
}

TEST(AdhocLib, BuildSubstrDowncase)
{
    TestMachine m;
    // In build, a selector past the last argument prints nothing, and a missing closing brace is
    // tolerated: {1{0} reads as selector 1, then selector 0, hence BA. substr cuts its numbers to
    // integers, so 1.9 and 2.9 take two characters from index 1, and it clamps at the end of the
    // string but refuses a negative or NaN start. toInt reads leading digits and keeps the low 32
    // bits, so -4294967297, which is -(2^32 + 1), becomes -1.
    struct Case {
        const char *receiver;
        const char *method;
        std::vector<AdhocValue> args;
        const char *expect;
    } cases[] = {
        {"{0}-{1}", "build", {I(3), S(m, "x")}, "3-x"},
        {"a{5}b", "build", {I(1)}, "ab"},
        {"{0", "build", {D(2.5)}, "2.5"},
        {"x{1}y{0}z{0}", "build", {S(m, "A"), S(m, "B")}, "xByAzA"},
        /* the selector's blanks and zeros may be of any length */
        {"{00000000000000000000000000000001}", "build", {S(m, "A"), S(m, "B")}, "B"},
        {"{                                        1}", "build", {S(m, "A"), S(m, "B")}, "B"},
        {"{1{0}", "build", {S(m, "A"), S(m, "B")}, "BA"},
        {"none", "build", {}, "nil"},
        {"hello", "substr", {I(1)}, "ello"},
        {"hello", "substr", {I(10)}, ""},
        {"hello", "substr", {I(1), I(100)}, "ello"},
        {"hello", "substr", {D(1.9), D(2.9)}, "el"},
        {"hello", "substr", {I(-1)}, "error: ?:0: error: invalid substring range"},
        {"hello", "substr", {D(NAN)}, "error: ?:0: error: invalid substring range"},
        {"hello", "substr", {}, "error: ?:0: error: substr requires start and optional length"},
        {"hello", "substr", {S(m, "1")}, "error: ?:0: error: substr requires start and optional length"},
        {"MiXeD 42", "downcase", {}, "mixed 42"},
        {"A", "downcase", {I(1)}, "error: ?:0: error: downcase takes no arguments"},
        {"12abc", "toInt", {}, "12"},
        {"abc", "toInt", {}, "0"},
        {" -4294967297", "toInt", {}, "-1"},
        {"12abc", "toFloat", {}, "error: ?:0: error: invalid numeric string"},
        {"1e3", "toFloat", {}, "1000"},
        {"inf", "toFloat", {}, "error: ?:0: error: non-finite numeric conversion"},
        {"text", "toString", {}, "text"},
        {"text", "toString", {I(1)}, "error: ?:0: error: conversion takes no arguments"},
        {"text", "nosuch", {}, "not found"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(call(m, S(m, c.receiver), c.method, c.args), c.expect) << c.receiver << " " << c.method;

    AdhocValue out;
    call(m, S(m, "1e3"), "toFloat", {}, &out);
    EXPECT_EQ(out.tag, ADHOC_FLOAT);
    call(m, S(m, "7"), "toInt", {}, &out);
    EXPECT_EQ(out.tag, ADHOC_INT);

    AdhocValue nul;
    // size counts all 5 bytes, whereas substr stops at the NUL and yields ab. Since text_of copies
    // by length, a result that kept the bytes after the NUL would not match.
    adhoc_new_string_n(&nul, m.ctx, "ab\0cd", 5);
    AdhocValue size;
    ASSERT_TRUE(adhoc_get_member(m.ctx, nul.payload.object, "size", &size));
    EXPECT_EQ(size.payload.i, 5);
    EXPECT_EQ(call(m, nul, "substr", {I(0)}), "ab");
}

TEST(AdhocLib, NumberConversions)
{
    TestMachine m;
    // The tag is compared as well because a long 5 and a float 5 both print as 5. 10000000000 does
    // not fit in 32 bits and comes back as a long.
    struct Case {
        const char *value;
        const char *method;
        const char *expect;
        int tag;
    } cases[] = {
        {"DOUBLE_CONST 3.9", "toInt", "3", ADHOC_INT},
        {"DOUBLE_CONST -2.5", "toInt", "-2", ADHOC_INT},
        {"DOUBLE_CONST 1e10", "toInt", "10000000000", ADHOC_LONG},
        {"LONG_CONST 5", "toFloat", "5", ADHOC_FLOAT},
        {"INT_CONST 12", "toString", "12", ADHOC_OBJECT},
    };
    for (const Case &c : cases) {
        TestMachine t;
        ASSERT_EQ(t.run_body(set_root("r", std::string(c.value) + "\nATTRIBUTE_PUSH " + c.method + "\nCALL 0")), 0)
            << t.all();
        EXPECT_EQ(t.text("r"), c.expect) << c.value;
        EXPECT_EQ(t.tag("r"), c.tag) << c.value;
    }
    struct Bad {
        const char *value;
        const char *error;
    } bad[] = {
        {"DOUBLE_CONST 1e19", "main:1: error: integer conversion overflow"},
        {"DOUBLE_CONST inf", "main:1: error: non-finite numeric conversion"},
    };
    for (const Bad &c : bad) {
        TestMachine t;
        EXPECT_EQ(t.run_body(std::string("1: ") + c.value + "\n1: ATTRIBUTE_PUSH toInt\n1: CALL 0"), -1);
        EXPECT_TRUE(t.saw(c.error)) << t.all();
    }
}

TEST(AdhocLib, ArrayMethods)
{
    TestMachine m;
    auto make = [&](std::vector<AdhocValue> items) {
        AdhocObject *a = adhoc_new_array(m.ctx);
        for (const AdhocValue &v : items)
            adhoc_array_push(m.ctx, a, &v);
        AdhocValue av;
        adhoc_make_object_value(&av, a);
        return av;
    };
    auto items = [&](AdhocValue av) {
        std::string s;
        for (int32_t i = 0; i < adhoc_count(av.payload.object); i++) {
            AdhocValue v;
            adhoc_array_get(&v, av.payload.object, i);
            if (i)
                s += ',';
            s += text_of(v);
        }
        return s;
    };
    AdhocValue a = S(m, "a"), b = S(m, "b"), c = S(m, "c"), out;
    AdhocValue arr = make({a, b, c});
    call(m, arr, "push", {I(1), I(2), I(3)}, &out);
    EXPECT_EQ(out.payload.object, arr.payload.object);
    EXPECT_EQ(items(arr), "a,b,c,1,2,3");

    // erase cuts its index to an integer, so 1.7 removes item 1. move takes the item out and puts
    // it back at the target index: 0 to 2 turns a,b,c into b,c,a. A bad index or a wrong number of
    // arguments changes nothing and still answers nil, without an error.
    struct Edit {
        const char *method;
        std::vector<AdhocValue> args;
        const char *expect;
    } edits[] = {
        {"erase", {D(1.7)}, "a,c"},
        {"erase", {I(-1)}, "a,b,c"},
        {"erase", {I(3)}, "a,b,c"},
        {"erase", {D(NAN)}, "a,b,c"},
        {"erase", {I(0), I(1)}, "a,b,c"},
        {"move", {I(0), I(2)}, "b,c,a"},
        {"move", {I(2), I(0)}, "c,a,b"},
        {"move", {I(0), I(3)}, "a,b,c"},
        {"move", {I(0)}, "a,b,c"},
    };
    for (const Edit &e : edits) {
        AdhocValue x = make({a, b, c});
        EXPECT_EQ(call(m, x, e.method, e.args), "nil") << e.method;
        EXPECT_EQ(items(x), e.expect) << e.method;
    }

    // Mixed kinds sort without an error: numbers go by value across int and float, and zz lands
    // between -1 and 2.5.
    AdhocValue mixed = make({I(10), D(2.5), S(m, "zz"), I(-1), I(3)});
    call(m, mixed, "sort", {});
    EXPECT_EQ(items(mixed), "-1,zz,2.5,3,10");
    AdhocValue words = make({S(m, "pear"), S(m, "apple"), S(m, "fig")});
    call(m, words, "sort", {});
    EXPECT_EQ(items(words), "apple,fig,pear");

    /* Array() */
    AdhocValue array_fn;
    ASSERT_TRUE(adhoc_get_own_member(m.ctx, adhoc_root_module(m.ctx), "Array", &array_fn));
    // The requested size is clamped to 0 to 1000000: -4 and NaN give an empty array, infinity
    // gives the maximum.
    struct Size {
        std::vector<AdhocValue> args;
        int32_t count;
    } sizes[] = {{{I(3)}, 3}, {{I(2000000)}, 1000000}, {{}, 0}, {{I(-4)}, 0}, {{D(NAN)}, 0}, {{D(INFINITY)}, 1000000}};
    for (const Size &s : sizes) {
        ASSERT_EQ(adhoc_call(m.ctx, &array_fn, (int32_t)s.args.size(), s.args.data(), &out), 0);
        EXPECT_EQ(adhoc_count(out.payload.object), s.count);
    }
}

TEST(AdhocLib, SortLargeAndWithComparators)
{
    TestMachine m;
    /* the default order over enough items for the quick-sort and heap paths */
    AdhocObject *big = adhoc_new_array(m.ctx);
    // A fixed seed and wrapping 32-bit arithmetic give the same numbers on each run, and 5000
    // items over 1000 possible values are sure to contain duplicates.
    uint32_t x = 1;
    for (int i = 0; i < 5000; i++) {
        x = x * 1103515245u + 12345u;
        AdhocValue v;
        adhoc_make_int(&v, (x >> 8) % 1000);
        adhoc_array_push(m.ctx, big, &v);
    }
    AdhocValue bv, out;
    adhoc_make_object_value(&bv, big);
    ASSERT_EQ(adhoc_call_method(m.ctx, big, "sort", 0, nullptr, &out), 1);
    for (int i = 1; i < 5000; i++)
        ASSERT_LE(big->list.items[i - 1].payload.i, big->list.items[i].payload.i) << i;

    /* comparators that always answer true, descend, or change the array
     * while it is being sorted: every item is kept */
    ASSERT_EQ(m.run(R"(
        unit main [] {
          1: FUNCTION_DEFINE always unit always [a b] locals 2 { 2: BOOL_CONST 1 2: POP_OLD }
          1: FUNCTION_DEFINE desc unit desc [a b] locals 2 { 3: VARIABLE_EVAL [a] 0 3: VARIABLE_EVAL [b] 1 3: BINARY_OPERATOR > 3: POP_OLD }
          1: FUNCTION_DEFINE meddle unit meddle [a b] locals 2 {
               4: VARIABLE_EVAL [victim] -1
               4: ATTRIBUTE_EVAL [push]
               4: INT_CONST 1
               4: INT_CONST 2
               4: INT_CONST 3
               4: CALL 3
               4: POP
               5: VARIABLE_EVAL [victim] -1
               5: ATTRIBUTE_EVAL [erase]
               5: INT_CONST 0
               5: CALL 1
               5: POP
               6: VARIABLE_EVAL [a] 0
               6: VARIABLE_EVAL [b] 1
               6: BINARY_OPERATOR <
               6: POP_OLD
             }
          1: FUNCTION_DEFINE boom unit boom [a b] locals 2 { 7: STRING_CONST cmp 7: THROW }
        })"),
              0)
        << m.all();
    for (const char *comparator : {"always", "desc", "meddle"}) {
        for (int n : {20, 300}) {
            AdhocObject *arr = adhoc_new_array(m.ctx);
            for (int i = 0; i < n; i++) {
                AdhocValue v;
                // 37 shares no factor with 20 or 300, so this yields each of 0 to n - 1 exactly
                // once in mixed order; for n = 20 it starts 0, 17, 14. The tally in seen relies on
                // that.
                adhoc_make_int(&v, (i * 37) % n);
                adhoc_array_push(m.ctx, arr, &v);
            }
            AdhocValue av, cmp = m.get(comparator);
            adhoc_make_object_value(&av, arr);
            // meddle looks the array up under this name, so it must be set before the sort.
            adhoc_set_member(m.ctx, adhoc_root_module(m.ctx), "victim", &av);
            ASSERT_EQ(adhoc_call_method(m.ctx, arr, "sort", 1, &cmp, &out), 1) << comparator << m.all();
            // Each call of meddle pushes three items and erases one, yet n items must remain, so
            // its changes may not survive the sort.
            ASSERT_EQ(adhoc_count(arr), n) << comparator;
            std::vector<int> seen(n, 0);
            for (int i = 0; i < n; i++)
                seen[arr->list.items[i].payload.i]++;
            for (int i = 0; i < n; i++)
                ASSERT_EQ(seen[i], 1) << comparator << " " << n << " " << i;
            // Only desc is checked for order, since always answers true for a pair either way
            // round and so defines none.
            if (std::string(comparator) == "desc") {
                for (int i = 1; i < n; i++)
                    ASSERT_GE(arr->list.items[i - 1].payload.i, arr->list.items[i].payload.i);
            }
        }
    }
    /* a failing comparator fails the sort once, keeping the items */
    AdhocObject *arr = adhoc_new_array(m.ctx);
    for (int i = 0; i < 30; i++) {
        AdhocValue v;
        adhoc_make_int(&v, 30 - i);
        adhoc_array_push(m.ctx, arr, &v);
    }
    AdhocValue cmp = m.get("boom");
    m.log.clear();
    EXPECT_EQ(adhoc_call_method(m.ctx, arr, "sort", 1, &cmp, &out), -1);
    EXPECT_EQ(m.count("boom:7: error: script throw: cmp"), 1) << m.all();
    EXPECT_EQ(adhoc_count(arr), 30);
}

TEST(AdhocLib, ObjectMembers)
{
    TestMachine m;
    AdhocObject *mod = adhoc_new_object(m.ctx, "mod", nullptr, nullptr, nullptr);
    AdhocValue mv;
    adhoc_make_object_value(&mv, mod);
    EXPECT_EQ(call(m, mv, "defineStatic", {S(m, "k"), I(5)}), "5");
    EXPECT_EQ(call(m, mv, "defined", {S(m, "k")}), "true");
    EXPECT_EQ(call(m, mv, "defined", {I(1)}), "false");
    EXPECT_EQ(call(m, mv, "defined", {}), "false");
    EXPECT_EQ(call(m, mv, "defineStatic", {}), "nil");
    EXPECT_EQ(call(m, mv, "defineStatic", {I(3)}), "nil");
    // More than k is counted at this point, so clearStatic has to drop everything counted, not
    // only k, to reach 0.
    EXPECT_EQ(adhoc_count(mod), 2);
    EXPECT_EQ(call(m, mv, "clearStatic", {I(1)}), "error: ?:0: error: clearStatic takes no arguments");
    EXPECT_EQ(call(m, mv, "clearStatic", {}), "nil");
    EXPECT_EQ(call(m, mv, "defined", {S(m, "k")}), "false");
    EXPECT_EQ(adhoc_count(mod), 0);
}
