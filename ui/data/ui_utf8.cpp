/*
 * ui_utf8.cpp: the one UTF-8 decoder of text measuring and drawing.
 *
 * A malformed sequence yields U+FFFD and consumes its lead byte only, so
 * every later byte gets its own chance to start a character.
 */
#include "ui/data/ui_data.h"

uint32_t font_utf8_next(const char **text)
{
    const uint8_t *p = (const uint8_t *)*text;
    uint32_t b = p[0];
    if (b == 0)
        return 0;
    *text = (const char *)(p + 1);
    if (b < 0x80)
        return b;
    uint32_t length, value;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
    } else {
        return UI_REPLACEMENT_CHAR;
    }
    for (uint32_t i = 1; i < length; i++) {
        uint32_t c = p[i]; /* a NUL stops here, so no read passes the end */
        if (c < 0x80 || c > 0xBF)
            return UI_REPLACEMENT_CHAR;
        value = (value << 6) | (c & 0x3F);
    }
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
        (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return UI_REPLACEMENT_CHAR;
    *text = (const char *)(p + length);
    return value;
}
