/*
 * fuzz_settings_game_options.cpp: the game-options file from hostile
 * bytes, read and then rewritten with every volume and pad line: the
 * rewrite keeps the other lines and reads back the same values.
 */
#include "platform/app/config/app_config.h"
#include "fuzz/fuzz_temp_file.h"

#include <stdio.h>
#include <string.h>

static std::string options_path;

static void remove_options(void)
{
    remove(options_path.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string video = fuzz_temp_file("fuzz_settings_game_options", nullptr, 0);
    if (options_path.empty()) {
        options_path = video + ".game_options";
        atexit(remove_options);
    }
    FILE *f = fopen(options_path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    VideoIniSettings first, again;
    settings_read_video_ini(&first, video.c_str(), nullptr);
    if (settings_write_video_ini(&first, video.c_str(), nullptr, 2 | 4 | 8)) {
        settings_read_video_ini(&again, video.c_str(), nullptr);
        if (memcmp(&first, &again, sizeof first) != 0)
            __builtin_trap();
    }
    return 0;
}
