/*
 * adhoc_ops.cpp: the binary and unary operators with the int / long /
 * float / double promotion rules, and text concatenation.
 */
#include "adhoc/adhoc_local.h"

#include <math.h>
#include <string.h>

AdhocObject *adhoc_concat_object(AdhocContext *ctx, const AdhocValue *left, const AdhocValue *right)
{
    char lbuf[64], rbuf[64];
    const char *l = adhoc_value_to_text(left, lbuf, sizeof lbuf);
    const char *r = adhoc_value_to_text(right, rbuf, sizeof rbuf);
    /* a string's text is its whole byte run, NULs included */
    size_t ln = left->tag == ADHOC_OBJECT && adhoc_string_chars(left) ? (size_t)adhoc_string_length(left) : strlen(l);
    size_t rn = right->tag == ADHOC_OBJECT && adhoc_string_chars(right) ? (size_t)adhoc_string_length(right) : strlen(r);
    if (ln > SIZE_MAX - rn - 1)
        adhoc_out_of_memory();
    AdhocObject *s = adhoc_new_string_buffer(ctx, ln + rn);
    memcpy(s->str.bytes, l, ln);
    memcpy(s->str.bytes + ln, r, rn);
    return s;
}

void adhoc_concat_text(AdhocValue *out, AdhocContext *ctx, const AdhocValue *left, const AdhocValue *right)
{
    adhoc_make_object_value(out, adhoc_concat_object(ctx, left, right));
}

int32_t adhoc_operator_code(const char *op)
{
    static const struct {
        const char *text;
        int32_t code;
    } table[] = {
        {"+", ADHOC_OPERATOR_ADD}, {"-", ADHOC_OPERATOR_SUB}, {"*", ADHOC_OPERATOR_MUL}, {"<", ADHOC_OPERATOR_LT}, {"<=", ADHOC_OPERATOR_LE},
        {">", ADHOC_OPERATOR_GT},  {">=", ADHOC_OPERATOR_GE}, {"==", ADHOC_OPERATOR_EQ}, {"!=", ADHOC_OPERATOR_NE},
    };
    for (const auto &entry : table)
        if (strcmp(op, entry.text) == 0)
            return entry.code;
    return ADHOC_OPERATOR_OTHER;
}

static int adhoc_is_relational(const char *op)
{
    return (op[0] == '<' || op[0] == '>') && (op[1] == 0 || (op[1] == '=' && op[2] == 0));
}

static int adhoc_relation(const char *op, int cmp)
{
    if (op[0] == '<')
        return op[1] ? cmp <= 0 : cmp < 0;
    return op[1] ? cmp >= 0 : cmp > 0;
}

/* the integer result of an integer pair: long when either side is long */
static void adhoc_int_result(AdhocValue *out, int64_t v, int force_long)
{
    adhoc_make_int(out, v);
    if (force_long)
        out->tag = ADHOC_LONG;
}

static void adhoc_real_result(AdhocValue *out, double v, int is_double)
{
    if (is_double)
        adhoc_make_double(out, v);
    else
        adhoc_make_float(out, v);
}

void adhoc_binary_op(AdhocValue *out, AdhocContext *ctx, const char *op, const AdhocValue *left,
                     const AdhocValue *right)
{
    adhoc_value_zero(out);
    if (op[0] == '=' && op[1] == '=' && op[2] == 0) {
        adhoc_make_bool(out, adhoc_compare(left, right));
        return;
    }
    if (op[0] == '!' && op[1] == '=' && op[2] == 0) {
        adhoc_make_bool(out, !adhoc_compare(left, right));
        return;
    }
    const char *ls = adhoc_string_chars(left), *rs = adhoc_string_chars(right);
    if (op[0] == '+' && op[1] == 0 && (ls || rs)) {
        adhoc_concat_text(out, ctx, left, right);
        return;
    }
    if (left->tag == ADHOC_INT && rs && adhoc_is_relational(op)) {
        int32_t l = (int32_t)left->payload.i;
        int32_t r = (int32_t)(uint32_t)(uint64_t)adhoc_leading_integer(rs);
        adhoc_make_bool(out, adhoc_relation(op, l < r ? -1 : l > r));
        return;
    }
    if (ls && rs && adhoc_is_relational(op)) {
        adhoc_make_bool(out, adhoc_relation(op, strcmp(ls, rs)));
        return;
    }
    if (!adhoc_tag_is_number(left->tag) || !adhoc_tag_is_number(right->tag)) {
        adhoc_warn(ctx, "operator '%s' on non-numbers", op);
        return;
    }
    double L = adhoc_number_of(left), R = adhoc_number_of(right);
    int int_pair = adhoc_tag_is_integer(left->tag) && adhoc_tag_is_integer(right->tag);
    int force_long = left->tag == ADHOC_LONG || right->tag == ADHOC_LONG;
    int is_double = left->tag == ADHOC_DOUBLE || right->tag == ADHOC_DOUBLE;
    int64_t l = left->payload.i, r = right->payload.i;
    uint64_t ul = (uint64_t)l, ur = (uint64_t)r;

    if (adhoc_is_relational(op)) {
        int result;
        if (op[0] == '<')
            result = op[1] ? L <= R : L < R;
        else
            result = op[1] ? L >= R : L > R;
        adhoc_make_bool(out, result);
        return;
    }
    if ((op[0] == '+' || op[0] == '-' || op[0] == '*') && op[1] == 0) {
        if (int_pair) {
            uint64_t v = op[0] == '+' ? ul + ur : op[0] == '-' ? ul - ur : ul * ur;
            adhoc_int_result(out, (int64_t)v, force_long);
        } else {
            adhoc_real_result(out, op[0] == '+' ? L + R : op[0] == '-' ? L - R : L * R, is_double);
        }
        return;
    }
    if ((op[0] == '/' || op[0] == '%') && op[1] == 0) {
        if (int_pair) {
            if (r == 0) {
                adhoc_warn(ctx, "integer division by zero");
                return;
            }
            /* the one overflowing pair: the quotient wraps to itself, no remainder */
            int64_t v;
            if (l == INT64_MIN && r == -1)
                v = op[0] == '/' ? INT64_MIN : 0;
            else
                v = op[0] == '/' ? l / r : l % r;
            adhoc_int_result(out, v, force_long);
        } else {
            adhoc_real_result(out, op[0] == '/' ? L / R : fmod(L, R), is_double);
        }
        return;
    }
    int bitwise = strcmp(op, "&") == 0 || strcmp(op, "|") == 0 || strcmp(op, "^") == 0 || strcmp(op, "<<") == 0 ||
                  strcmp(op, ">>") == 0;
    if (!int_pair) {
        adhoc_warn(ctx, "operator '%s' needs integers", op);
        return;
    }
    if (!bitwise) {
        adhoc_warn(ctx, "unknown operator '%s'", op);
        return;
    }
    uint64_t v;
    unsigned shift = (unsigned)(ur & 63);
    switch (op[0]) {
    case '&':
        v = ul & ur;
        break;
    case '|':
        v = ul | ur;
        break;
    case '^':
        v = ul ^ ur;
        break;
    case '<':
        v = ul << shift;
        break;
    default:
        /* arithmetic: the sign bit fills from the left */
        v = l < 0 ? ~(~ul >> shift) : ul >> shift;
        break;
    }
    adhoc_int_result(out, (int64_t)v, force_long);
}

void adhoc_unary_op(AdhocValue *out, AdhocContext *ctx, const char *op, const AdhocValue *operand)
{
    adhoc_value_zero(out);
    if (op[0] == '!' && op[1] == 0) {
        adhoc_make_bool(out, !adhoc_is_true(operand));
        return;
    }
    if (!adhoc_tag_is_number(operand->tag)) {
        adhoc_warn(ctx, "operator '%s' on a non-number", op);
        return;
    }
    int integer = adhoc_tag_is_integer(operand->tag);
    if (strcmp(op, "-@") == 0) {
        if (integer) {
            adhoc_make_int(out, (int64_t)(0 - (uint64_t)operand->payload.i));
        } else {
            *out = *operand;
            uint64_t bits;
            memcpy(&bits, &operand->payload.d, 8);
            bits ^= 1ull << 63;
            memcpy(&out->payload.d, &bits, 8);
        }
        return;
    }
    if (strcmp(op, "+@") == 0) {
        *out = *operand;
        return;
    }
    if (strcmp(op, "~") == 0 && integer) {
        adhoc_make_int(out, ~operand->payload.i);
        return;
    }
    adhoc_warn(ctx, "unknown operator '%s'", op);
}
