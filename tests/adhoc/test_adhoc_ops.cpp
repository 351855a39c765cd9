/*
 * Checks value construction, the binary and unary operators, comparison, truth and text conversion
 * by calling the C API directly, with no script running. Small helpers build operands of a chosen
 * tag, and tables of cases run through loops that check the tag of a result as well as its number,
 * since 2 as an int and 2 as a long are different results. A test that needs a context makes its
 * own TestMachine, whose log collects the diagnostics that the tests look for.
 */
#include "adhoc/adhoc_testing.h"
#include "adhoc_test_machine.h"

#include <cmath>
#include <cstring>

static AdhocValue I(int64_t v)
{
    AdhocValue x;
    adhoc_make_int(&x, v);
    return x;
}
// adhoc_make_int picks the tag from the size of the number, so a small long can only be had by
// setting the tag afterwards: L(1) holds 1 but is still a long.
static AdhocValue L(int64_t v)
{
    AdhocValue x;
    adhoc_make_int(&x, v);
    x.tag = ADHOC_LONG;
    return x;
}
static AdhocValue F(double v)
{
    AdhocValue x;
    adhoc_make_float(&x, v);
    return x;
}
static AdhocValue D(double v)
{
    AdhocValue x;
    adhoc_make_double(&x, v);
    return x;
}
static AdhocValue B(int v)
{
    AdhocValue x;
    adhoc_make_bool(&x, v);
    return x;
}
static AdhocValue N()
{
    AdhocValue x;
    adhoc_make_nil(&x);
    return x;
}

TEST(AdhocValues, Making)
{
    AdhocValue v;
    // 2147483647 is the last value that stays an int. One above it, or one below -2147483648,
    // takes the long tag.
    adhoc_make_int(&v, 2147483647);
    EXPECT_EQ(v.tag, ADHOC_INT);
    adhoc_make_int(&v, 2147483648ll);
    EXPECT_EQ(v.tag, ADHOC_LONG);
    adhoc_make_int(&v, -2147483649ll);
    EXPECT_EQ(v.tag, ADHOC_LONG);
    adhoc_make_float(&v, 0.1);
    EXPECT_EQ(v.tag, ADHOC_FLOAT);
    // The double payload of a float holds the number already rounded to float precision, so it
    // equals the widened 0.1f and not 0.1.
    EXPECT_EQ(v.payload.d, (double)0.1f);
    EXPECT_NE(v.payload.d, 0.1);
    adhoc_make_bool(&v, 7);
    EXPECT_EQ(v.payload.i, 1);
    EXPECT_EQ(sizeof(AdhocValue), 32u);
    EXPECT_EQ(adhoc_value_type(nullptr), -1);
}

TEST(AdhocOps, Binary)
{
    TestMachine m;
    // Division and remainder truncate toward zero, so -7 / 2 is -3 and -7 % 3 is -1. A shift by 65
    // acts as a shift by 1. INT64_MIN / -1 has no representable result and is undefined in plain
    // C++, so the operator must handle it apart and give INT64_MIN back.
    struct Case {
        const char *op;
        AdhocValue l, r;
        int tag;
        double value;
    } cases[] = {
        {"/", I(7), I(2), ADHOC_INT, 3},
        {"/", I(-7), I(2), ADHOC_INT, -3},
        {"%", I(-7), I(3), ADHOC_INT, -1},
        {"%", D(-7.5), I(2), ADHOC_DOUBLE, -1.5},
        {"+", I(2147483647), I(1), ADHOC_LONG, 2147483648.0},
        {"+", L(1), I(1), ADHOC_LONG, 2},
        {"+", B(1), B(1), ADHOC_INT, 2},
        {"+", F(1.5), I(1), ADHOC_FLOAT, 2.5},
        {"+", F(1.5), D(1), ADHOC_DOUBLE, 2.5},
        {"*", I(65536), I(65536), ADHOC_LONG, 4294967296.0},
        {"<<", I(1), I(65), ADHOC_INT, 2},
        {">>", I(-8), I(1), ADHOC_INT, -4},
        {"&", I(6), I(3), ADHOC_INT, 2},
        {"|", I(6), I(3), ADHOC_INT, 7},
        {"^", I(6), I(3), ADHOC_INT, 5},
        {"/", F(1), I(0), ADHOC_FLOAT, INFINITY},
        {"/", L(INT64_MIN), I(-1), ADHOC_LONG, (double)INT64_MIN},
        {"%", L(INT64_MIN), I(-1), ADHOC_LONG, 0},
        {"<", I(1), D(1.5), ADHOC_BOOL, 1},
        {">=", D(NAN), D(NAN), ADHOC_BOOL, 0},
        {"==", I(1), D(1.0), ADHOC_BOOL, 1},
        {"==", N(), N(), ADHOC_BOOL, 1},
        {"==", F(0.1), D(0.1), ADHOC_BOOL, 0},
        {"!=", I(1), I(2), ADHOC_BOOL, 1},
    };
    for (const Case &c : cases) {
        AdhocValue out;
        adhoc_binary_op(&out, m.ctx, c.op, &c.l, &c.r);
        EXPECT_EQ(out.tag, c.tag) << c.op << " " << c.value;
        EXPECT_EQ(adhoc_to_double(&out), c.value) << c.op;
    }
    // None of the cases may log anything, not even the float division by zero, which yields
    // infinity.
    EXPECT_TRUE(m.log.empty()) << m.all();
}

TEST(AdhocOps, MixedAndWarnings)
{
    TestMachine m;
    AdhocValue s3, s10, abc, out;
    adhoc_make_string(&s3, m.ctx, "3");
    adhoc_make_string(&s10, m.ctx, "10");
    adhoc_make_string(&abc, m.ctx, "abc");
    AdhocValue i3 = I(3), i1 = I(1), d15 = D(1.5), nil = N(), i0 = I(0), f1 = F(1);

    // With a number on the left the numeric text is compared as a number, 3 < 10. Two strings are
    // not: "3" < "10" gives 0 below, though 3 < 10 holds. A string on the left of a number gives
    // nil and a diagnostic.
    adhoc_binary_op(&out, m.ctx, "<", &i3, &s10);
    EXPECT_EQ(out.tag, ADHOC_BOOL);
    EXPECT_EQ(out.payload.i, 1);
    adhoc_binary_op(&out, m.ctx, "<", &s3, &s10);
    EXPECT_EQ(out.payload.i, 0);
    adhoc_binary_op(&out, m.ctx, ">", &s10, &i3);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    EXPECT_TRUE(m.saw("?:0: operator '>' on non-numbers")) << m.all();

    struct Concat {
        AdhocValue l, r;
        const char *text;
    } concats[] = {{abc, i1, "abc1"}, {i1, abc, "1abc"}, {nil, abc, "nilabc"}, {d15, abc, "1.5abc"}};
    for (const Concat &c : concats) {
        adhoc_binary_op(&out, m.ctx, "+", &c.l, &c.r);
        EXPECT_STREQ(adhoc_string_chars(&out), c.text);
    }

    adhoc_binary_op(&out, m.ctx, "/", &i1, &i0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    EXPECT_TRUE(m.saw("?:0: integer division by zero"));
    // The same unknown operator gives two messages: with two ints it is unknown, with two floats
    // the demand for integers comes first.
    adhoc_binary_op(&out, m.ctx, "**", &i1, &i1);
    EXPECT_TRUE(m.saw("?:0: unknown operator '**'"));
    adhoc_binary_op(&out, m.ctx, "**", &f1, &f1);
    EXPECT_TRUE(m.saw("?:0: operator '**' needs integers"));
    adhoc_binary_op(&out, m.ctx, "&", &d15, &i1);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    adhoc_binary_op(&out, m.ctx, "", &i1, &i1);
    EXPECT_TRUE(m.saw("?:0: unknown operator ''"));

    /* equality of objects */
    AdhocValue abc2, arr1, arr2;
    adhoc_make_string(&abc2, m.ctx, "abc");
    adhoc_make_object_value(&arr1, adhoc_new_array(m.ctx));
    adhoc_make_object_value(&arr2, adhoc_new_array(m.ctx));
    // Strings are equal by content, arrays only by identity, so two empty arrays differ.
    EXPECT_TRUE(adhoc_compare(&abc, &abc2));
    EXPECT_FALSE(adhoc_compare(&arr1, &arr2));
    EXPECT_TRUE(adhoc_compare(&arr1, &arr1));
}

TEST(AdhocOps, Unary)
{
    TestMachine m;
    // Negation chooses the tag anew from the result: the long -5 becomes the int 5, and the
    // smallest int becomes a long. Unary plus leaves a bool a bool.
    struct Case {
        const char *op;
        AdhocValue v;
        int tag;
        double value;
    } cases[] = {
        {"-@", L(-5), ADHOC_INT, 5},
        {"-@", I(INT32_MIN), ADHOC_LONG, 2147483648.0},
        {"~", B(1), ADHOC_INT, -2},
        {"+@", B(1), ADHOC_BOOL, 1},
        {"-@", F(2.5), ADHOC_FLOAT, -2.5},
        {"!", N(), ADHOC_BOOL, 1},
        {"!", I(0), ADHOC_BOOL, 1},
    };
    for (const Case &c : cases) {
        AdhocValue out;
        adhoc_unary_op(&out, m.ctx, c.op, &c.v);
        EXPECT_EQ(out.tag, c.tag) << c.op;
        EXPECT_EQ(adhoc_to_double(&out), c.value) << c.op;
    }
    AdhocValue out, zero = D(0.0), empty, s;
    adhoc_unary_op(&out, m.ctx, "-@", &zero);
    // Negative zero compares equal to zero, so only the sign bit can show that the negation took
    // place.
    EXPECT_TRUE(std::signbit(out.payload.d));
    adhoc_make_string(&empty, m.ctx, "");
    adhoc_unary_op(&out, m.ctx, "!", &empty);
    EXPECT_EQ(out.payload.i, 0);
    adhoc_unary_op(&out, m.ctx, "~", &zero);
    EXPECT_TRUE(m.saw("?:0: unknown operator '~'"));
    adhoc_make_string(&s, m.ctx, "x");
    adhoc_unary_op(&out, m.ctx, "-@", &s);
    EXPECT_TRUE(m.saw("?:0: operator '-@' on a non-number"));
}

TEST(AdhocValues, TruthAndText)
{
    TestMachine m;
    AdhocValue v, s;
    char buffer[64];
    struct Case {
        AdhocValue v;
        int truth;
        const char *text;
    } cases[] = {
        {N(), 0, "nil"}, {B(1), 1, "true"}, {B(0), 0, "false"}, {I(-3), 1, "-3"},
        {L(1ll << 40), 1, "1099511627776"}, {D(NAN), 1, "nan"}, {D(0.0), 0, "0"}, {F(1.5), 1, "1.5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(adhoc_is_true(&c.v), c.truth) << c.text;
        EXPECT_STREQ(adhoc_value_to_text(&c.v, buffer, sizeof buffer), c.text);
    }
    // Nothing but the tag has been set in v here, so the text must come from the tag alone.
    v.tag = ADHOC_VOID;
    EXPECT_STREQ(adhoc_value_to_text(&v, buffer, sizeof buffer), "void");
    adhoc_make_string(&s, m.ctx, "");
    EXPECT_TRUE(adhoc_is_true(&s));
    adhoc_make_native(&v, m.ctx, "printer", nullptr, nullptr);
    EXPECT_STREQ(adhoc_value_to_text(&v, buffer, sizeof buffer), "native printer");
    // An object's text is the name it was created with; the array below was given none and reads
    // "object".
    adhoc_make_object_value(&v, adhoc_new_object(m.ctx, "menu", nullptr, nullptr, nullptr));
    EXPECT_STREQ(adhoc_value_to_text(&v, buffer, sizeof buffer), "menu");
    adhoc_make_object_value(&v, adhoc_new_array(m.ctx));
    EXPECT_STREQ(adhoc_value_to_text(&v, buffer, sizeof buffer), "object");
}
