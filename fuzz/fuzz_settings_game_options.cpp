/*
 * fuzz_settings_game_options.cpp: the game-options file from hostile
 * bytes, read and then rewritten with every volume and pad line: the
 * rewrite keeps the other lines and reads back the same values.
 */
#include "platform/app/config/app_config.h"
#include "fuzz/fuzz_temp_folder.h"

#include <stdio.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string folder = fuzz_temp_folder("fuzz_settings_game_options");
    if (folder.empty())
        return 0;
    fuzz_folder_file(folder, "video.ini.game_options", data, size);
    std::string video = folder + "video.ini";
    VideoIniSettings first, again;
    settings_read_video_ini(&first, video.c_str(), nullptr);
    if (settings_write_video_ini(&first, video.c_str(), nullptr, 2 | 4 | 8)) {
        settings_read_video_ini(&again, video.c_str(), nullptr);
        if (memcmp(&first, &again, sizeof first) != 0)
            __builtin_trap();
    }
    return 0;
}
