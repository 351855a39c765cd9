/*
 * fuzz_options_load.cpp: options.ini from hostile bytes. Whatever the
 * store keeps obeys its rules, and a save of it reads back the same.
 */
#include "frontend/options/options.h"
#include "fuzz/fuzz_options_entries.h"
#include "fuzz/fuzz_temp_folder.h"

#include <string.h>

// An input goes through a file into first, is checked against the store's limits, then saved and
// loaded into again, and the two stores must agree. Both are static, so a load is handed whatever
// the previous input left.
static OptionsStore first, again;

static void fuzz_check_store(const OptionsStore *s)
{
    if (s->count < 0 || s->count > OPTIONS_ENTRY_MAX || strlen(s->preset) >= OPTIONS_PRESET_BYTES)
        __builtin_trap();
    for (int32_t i = 0; i < s->count; i++) {
        const OptionsEntry *e = &s->entries[i];
        // strnlen gives the full array size when no terminator is found, so the >= tests trap on
        // unterminated text before strpbrk or strcmp can run past it.
        size_t k = strnlen(e->key, OPTIONS_KEY_BYTES), v = strnlen(e->value, OPTIONS_VALUE_BYTES);
        if (k == 0 || k >= OPTIONS_KEY_BYTES || v >= OPTIONS_VALUE_BYTES || strpbrk(e->key, "=\r\n") ||
            strpbrk(e->value, "\r\n"))
            __builtin_trap();
        for (int32_t j = 0; j < i; j++)
            if (strcmp(s->entries[j].key, e->key) == 0)
                __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string folder = fuzz_temp_folder("fuzz_options_load");
    if (folder.empty())
        return 0;
    std::string path = fuzz_folder_file(folder, "options.ini", data, size);
    std::string copy = folder + "copy.ini";
    options_load(&first, path.c_str(), nullptr);
    fuzz_check_store(&first);
    // options_save takes no path argument; the store's own path is pointed at the copy first.
    snprintf(first.path, sizeof first.path, "%s", copy.c_str());
    if (!options_save(&first))
        __builtin_trap();
    options_load(&again, copy.c_str(), nullptr);
    // Counts are compared first because fuzz_same_entries walks only the first store's count.
    if (again.count != first.count || again.modified != first.modified || strcmp(again.preset, first.preset) != 0 ||
        !fuzz_same_entries(&first, &again))
        __builtin_trap();
    return 0;
}
