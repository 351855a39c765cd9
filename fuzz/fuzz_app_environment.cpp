/*
 * fuzz_app_environment.cpp: the values start-up reads from the
 * environment (window sizes, seconds, the replacement-image folder) and
 * the automation switches' tokens and lists from hostile text. A value
 * that is accepted lies in its range and reads back the same when written
 * out again; a pointer pixel is only given for finite fractions.
 */
#include "platform/app/config/app_config.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* an environment value ends at its first NUL */
    std::string text((const char *)data, strnlen((const char *)data, size));
    const char *value = text.c_str();

    int32_t w = 0, h = 0;
    if (app_parse_window_size(value, &w, &h)) {
        if (w < 320 || w > 7680 || h < 240 || h > 4320)
            __builtin_trap();
        char again[32];
        snprintf(again, sizeof again, "%dx%d", w, h);
        int32_t w2 = 0, h2 = 0;
        if (!app_parse_window_size(again, &w2, &h2) || w2 != w || h2 != h)
            __builtin_trap();
    }
    double seconds = -1;
    if (app_parse_decimal(value, 0, 300, 0, &seconds) && !(seconds >= 0 && seconds <= 300))
        __builtin_trap();
    uint32_t whole = 0;
    if (app_parse_uint(value, 0, 1000, &whole) && whole > 1000)
        __builtin_trap();

    AppInputToken token;
    app_read_input_token(value, &token);
    int32_t px, py;
    if (token.kind == APP_TOKEN_MOUSE && token.mouse_ok && app_pointer_pixel(token.x, token.y, 7680, 4320, &px, &py) &&
        !(isfinite(token.x) && isfinite(token.y)))
        __builtin_trap();
    size_t at = 0;
    char part[APP_WIDGET_TOKEN_MAX + 1];
    while (app_next_list_token(value, &at, part, sizeof part, APP_QUICK_TOKEN_MAX))
        if (strlen(part) > APP_QUICK_TOKEN_MAX || at > text.size())
            __builtin_trap();
    int32_t money;
    if (app_env_money(value, &money) && money < 0)
        __builtin_trap();

    /* setenv would keep every value it was given, one per input. The
     * environment points at this buffer instead: each value is written
     * into it, and it grows only for a longer input than any before (the
     * environment is pointed at the new one before the old one goes). */
    static std::vector<char> variable;
    std::string entry = "KIVO_UI_HD=" + text;
    if (entry.size() + 1 > variable.size()) {
        std::vector<char> grown(entry.c_str(), entry.c_str() + entry.size() + 1);
        putenv(grown.data());
        variable.swap(grown);
    } else {
        memcpy(variable.data(), entry.c_str(), entry.size() + 1);
    }
    char folder[4200];
    app_choose_ui_hd_folder(folder, sizeof folder);
    int expected = text != "0" && text.size() < sizeof folder;
    if (strcmp(folder, expected ? value : "") != 0)
        __builtin_trap();
    return 0;
}
