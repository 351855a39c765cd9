/*
 * fuzz_options_video.cpp: the video-field pass over hostile bytes, line by
 * line as the settings loader reads a file. Every field it sets lies in
 * its range; the others keep their values.
 */
#include "frontend/options/options_testing.h"
#include "fuzz/fuzz_temp_file.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzz_temp_file("fuzz_options_video", data, size);
    AppOptionFields f;
    memset(&f, 0x7f, sizeof f);
    f.width = 1280;
    f.height = 960;
    AppOptionFields before = f;
    options_read_video_fields(&f, path.c_str());
    struct Range {
        int32_t AppOptionFields::*field;
        int32_t min, max;
    } ranges[] = {
        {&AppOptionFields::width, 640, 7680},      {&AppOptionFields::height, 480, 4320},
        {&AppOptionFields::fullscreen, 0, 1},      {&AppOptionFields::vsync, 0, 1},
        {&AppOptionFields::low_latency, 0, 1},     {&AppOptionFields::aspect_ratio, 0, 1},
        {&AppOptionFields::fps_limit, 0, 1000},    {&AppOptionFields::upscaling, 0, 4},
        {&AppOptionFields::ui_filter, 0, 2},       {&AppOptionFields::text_sharpness, 0, 100},
        {&AppOptionFields::renderer, 0, 1},
    };
    for (const Range &r : ranges)
        if (f.*r.field != before.*r.field && (f.*r.field < r.min || f.*r.field > r.max))
            __builtin_trap();
    if (f.scene_scale != before.scene_scale || f.field_size != before.field_size)
        __builtin_trap();
    return 0;
}
