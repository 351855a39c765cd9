/*
 * fuzz_presence_escape.cpp: texts escaped for the JSON presence sends. The
 * result has no control bytes and no bare quote or backslash, fits the
 * buffer or is refused, and reads back as the text.
 */
#include "frontend/integrations/integrations_testing.h"

#include <stdlib.h>
#include <string.h>

static int fuzz_hex(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    size_t capacity = data[0] + 1u;
    char *text = (char *)malloc(size);
    memcpy(text, data + 1, size - 1);
    text[size - 1] = 0;
    char *out = (char *)malloc(capacity);
    int n = presence_json_escape(text, out, capacity);
    if (n < 0) {
        free(text);
        free(out);
        return 0;
    }
    if ((size_t)n >= capacity || strlen(out) != (size_t)n)
        __builtin_trap();
    /* read it back the way a JSON reader does */
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        unsigned char c = (unsigned char)out[i];
        if (c < 32 || c == '"')
            __builtin_trap();
        if (c != '\\') {
            if (text[at++] != (char)c)
                __builtin_trap();
            continue;
        }
        char e = out[++i];
        int value = e == 'b' ? 8 : e == 't' ? 9 : e == 'n' ? 10 : e == 'f' ? 12 : e == 'r' ? 13 : e;
        if (e == 'u') {
            if (i + 4 >= n)
                __builtin_trap();
            value = 0;
            for (int k = 1; k <= 4; k++)
                value = value * 16 + fuzz_hex(out[i + k]);
            i += 4;
        } else if (e != '"' && e != '\\' && e != 'b' && e != 't' && e != 'n' && e != 'f' && e != 'r') {
            __builtin_trap();
        }
        if ((unsigned char)text[at++] != value)
            __builtin_trap();
    }
    if (text[at] != 0)
        __builtin_trap();
    free(text);
    free(out);
    return 0;
}
