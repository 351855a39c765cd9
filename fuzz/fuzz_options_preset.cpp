/*
 * fuzz_options_preset.cpp: preset files from hostile bytes. An accepted
 * file holds only portable options with valid values under a valid name,
 * and writing it back gives a file that reads the same.
 */
#include "frontend/options/options.h"
#include "fuzz/fuzz_options_entries.h"
#include "fuzz/fuzz_temp_folder.h"

#include <string.h>

static OptionsStore read_store, again;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string folder = fuzz_temp_folder("fuzz_options_preset");
    if (folder.empty())
        return 0;
    std::string path = fuzz_folder_file(folder, "in.kivopreset", data, size);
    char message[128];
    if (!preset_read(&read_store, path.c_str(), message, sizeof message))
        return 0;
    if (!preset_name_valid(read_store.preset) || read_store.count < 1)
        __builtin_trap();
    for (int32_t i = 0; i < read_store.count; i++)
        if (!preset_value_valid(read_store.entries[i].key, read_store.entries[i].value))
            __builtin_trap();
    std::string copy = folder + "out.kivopreset";
    if (!preset_write(&read_store, copy.c_str(), read_store.preset, message, sizeof message) ||
        !preset_read(&again, copy.c_str(), message, sizeof message) || again.count != read_store.count ||
        strcmp(again.preset, read_store.preset) != 0 ||
        !fuzz_same_entries(&read_store, &again))
        __builtin_trap();
    return 0;
}
