/*
 * The game options file: the input is written as the file and read into
 * the saved table, then every kind of question is asked of the table.
 * Numbers the reader takes are finite and at most 100,000 in magnitude;
 * texts are shorter than 64 bytes. The file lies in memory.
 */
#include "fuzz/fuzz_temp_file.h"
#include "menu/menu.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    menu_load_game_options(fuzz_temp_file("fuzz_menu_options", data, size).c_str());
    static const char *const keys[] = {"race_laps", "pad_buttons_1p", "unit_velocity", "race_display_config",
                                       "automatic_gear", "replay_color_correction", "nope"};
    for (const char *key : keys) {
        double number = menu_get_option_number(nullptr, key, 0);
        if (!isfinite(number) || fabs(number) > 100000)
            abort();
        const char *text = menu_get_option_string(nullptr, key, "");
        if (strlen(text) >= 64)
            abort();
    }
    volatile int sink = menu_get_race_display_flags(nullptr) + menu_get_automatic_gear(nullptr);
    (void)sink;
    menu_load_game_options(nullptr);
    return 0;
}
