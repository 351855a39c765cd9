/* fuzz_font.cpp: FT01 fonts and KNJI cells from hostile bytes, measured
 * with texts taken from the input itself. */
#include "ui/data/ui_data.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

static float measure(void *user, const char *text)
{
    return font_kerned_width((const UiFont *)user, text, 1.0f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* the input's tail doubles as the text to measure */
    std::string text((const char *)data + (size > 64 ? size - 64 : 0), size > 64 ? 64 : size);
    text = text.c_str();
    UiFont font;
    const char *names[] = {"hm_16", "", "a"};
    for (const char *name : names) {
        if (font_open(data, size, name, &font) != 1)
            continue;
        volatile float sink = font_text_width(&font, text.c_str(), 1.0f) + font_kerned_width(&font, text.c_str(), 2.0f);
        float k;
        for (uint32_t c = 0; c < 0x320; c += 7)
            sink = sink + font_advance(&font, c ? c - 1 : 0, c, 1.0f, &k);
        char out[80];
        font_abbreviate(text.c_str(), out, sizeof(out), 30.0f, measure, &font);
        (void)sink;
        font_close(&font);
    }
    uint8_t img1[64 * 64 * 4], img2[64 * 64 * 4];
    uint32_t w, h;
    for (uint32_t set = 0; set < 3; set++)
        for (uint32_t code = 0x2FE; code < 0x306; code++)
            font_knji_glyph(data, size, set, code, &w, &h, img1, img2, sizeof(img1));
    return 0;
}
