/*
 * fuzz_settings_video_ini.cpp: video.ini from hostile bytes. Whatever is
 * read must be within range, so writing it succeeds and reads back the
 * same.
 */
#include "platform/app/config/app_config.h"
#include "fuzz/fuzz_temp_file.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz_temp_file("fuzz_settings_video_ini", data, size);
    VideoIniSettings first, again;
    settings_read_video_ini(&first, path.c_str(), nullptr);
    std::string copy = path + ".copy";
    if (!settings_write_video_ini(&first, copy.c_str(), nullptr, 1))
        __builtin_trap();
    settings_read_video_ini(&again, copy.c_str(), nullptr);
    remove(copy.c_str());
    if (memcmp(&first, &again, sizeof first) != 0)
        __builtin_trap();
    return 0;
}
