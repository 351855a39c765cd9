/*
 * fuzz_settings_video_ini.cpp: video.ini from hostile bytes. Whatever is
 * read must be within range, so writing it succeeds and reads back the
 * same.
 */
#include "platform/app/config/app_config.h"
#include "fuzz/fuzz_temp_folder.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string folder = fuzz_temp_folder("fuzz_settings_video_ini");
    if (folder.empty())
        return 0;
    std::string path = fuzz_folder_file(folder, "video.ini", data, size);
    VideoIniSettings first, again;
    settings_read_video_ini(&first, path.c_str(), nullptr);
    std::string copy = path + ".copy";
    if (!settings_write_video_ini(&first, copy.c_str(), nullptr, 1))
        __builtin_trap();
    settings_read_video_ini(&again, copy.c_str(), nullptr);
    if (memcmp(&first, &again, sizeof first) != 0)
        __builtin_trap();
    return 0;
}
