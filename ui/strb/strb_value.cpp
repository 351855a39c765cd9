/*
 * strb_value.cpp: values of the action machine (fixed-size, held by value)
 * and their conversions to number, string and truth.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_local.h"

// Builds the action machine's tagged values and converts them by switching on their kind. Each
// typed constructor first resets the value to undefined, then sets its kind and payload, so no
// earlier number or object reference survives. Booleans share the number field, as 1.0 or 0.0. The
// name helpers ignore ASCII case when comparing and cut long names when copying.
void strb_value_undefined(StrbValue *value)
{
    /* Field by field: values are made on every instruction, and the
     * string is only read up to its NUL. */
    value->kind = STRB_UNDEFINED;
    value->number = 0.0;
    value->string[0] = 0;
    value->object = NULL;
    value->object_id = -1;
    value->function_record = 0;
    value->constant_pool = 0;
}

void strb_value_number(StrbValue *value, double number)
{
    strb_value_undefined(value);
    value->kind = STRB_NUMBER;
    value->number = number;
}

void strb_value_boolean(StrbValue *value, int flag)
{
    strb_value_undefined(value);
    value->kind = STRB_BOOLEAN;
    value->number = flag ? 1.0 : 0.0;
}

void strb_value_string(StrbValue *value, const char *text)
{
    // Empties the string before text is read, so text must not point into this value's own buffer.
    strb_value_undefined(value);
    value->kind = STRB_STRING;
    snprintf(value->string, sizeof(value->string), "%s", text ? text : "");
}

void strb_value_object(StrbValue *value, void *object, int32_t id)
{
    strb_value_undefined(value);
    value->kind = STRB_OBJECT;
    value->object = object;
    value->object_id = id;
}

double strb_value_to_number(const StrbValue *value)
{
    switch (value->kind) {
    case STRB_NUMBER:
    case STRB_BOOLEAN:
        return value->number;
    case STRB_STRING:
        // Reads the leading number only: "12px" gives 12, "abc" gives 0.
        return atof(value->string);
    default:
        return 0.0;
    }
}

void strb_value_to_string(const StrbValue *value, char *out)
{
    switch (value->kind) {
    case STRB_STRING:
        // Copies the whole buffer, so out needs STRB_STRING_SIZE bytes; it may be value->string
        // itself.
        memmove(out, value->string, STRB_STRING_SIZE);
        out[STRB_STRING_SIZE - 1] = 0;
        break;
    case STRB_BOOLEAN:
        snprintf(out, STRB_STRING_SIZE, "%s", value->number != 0.0 ? "true" : "false");
        break;
    case STRB_NUMBER:
        // Whole numbers print without a decimal point: 3.0 becomes "3".
        snprintf(out, STRB_STRING_SIZE, "%.15g", value->number);
        break;
    default:
        out[0] = 0;
        break;
    }
}

int strb_value_truthy(const StrbValue *value)
{
    switch (value->kind) {
    case STRB_OBJECT:
    case STRB_FUNCTION:
        return 1;
    case STRB_STRING:
        // Only the length counts: "0" is true although it converts to 0.0.
        return value->string[0] != 0;
    case STRB_NUMBER:
    case STRB_BOOLEAN:
        return value->number != 0.0;
    default:
        return 0;
    }
}

static int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int strb_name_equal(const char *a, const char *b)
{
    for (;; a++, b++) {
        if (lower((unsigned char)*a) != lower((unsigned char)*b))
            return 0;
        // The characters matched, so b ends here too.
        if (!*a)
            return 1;
    }
}

void strb_copy_name(char *out, const char *name)
{
    snprintf(out, STRB_NAME_SIZE, "%s", name ? name : "");
}
