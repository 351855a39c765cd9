/*
 * fuzz_settings_launcher_ini.cpp: launcher.ini from hostile bytes. A file
 * read whole and written again reads back the same record.
 */
#include "platform/app/config/app_config.h"
#include "fuzz/fuzz_temp_folder.h"

#include <stdio.h>
#include <string.h>

/* Field by field: a text field set twice keeps bytes of the longer value
 * after its terminator. */
static int same_record(const LauncherConfig *a, const LauncherConfig *b)
{
    return strcmp(a->disc, b->disc) == 0 && strcmp(a->saves, b->saves) == 0 && strcmp(a->path, b->path) == 0 &&
           strcmp(a->api, b->api) == 0 && strcmp(a->car, b->car) == 0 && strcmp(a->scene, b->scene) == 0 &&
           a->color == b->color && a->show == b->show && a->theme == b->theme && a->mood == b->mood;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string folder = fuzz_temp_folder("fuzz_settings_launcher_ini");
    if (folder.empty())
        return 0;
    std::string path = fuzz_folder_file(folder, "launcher.ini", data, size);
    LauncherConfig first, again;
    if (!settings_read_launcher_ini(&first, path.c_str()))
        return 0;
    std::string copy = folder + "copy.ini";
    snprintf(first.path, sizeof first.path, "%s", copy.c_str());
    if (settings_write_launcher_ini(&first)) {
        if (settings_read_launcher_ini(&again, copy.c_str()) != 1 || !same_record(&first, &again))
            __builtin_trap();
    }
    return 0;
}
