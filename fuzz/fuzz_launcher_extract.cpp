/*
 * fuzz_launcher_extract.cpp: the mod archive extractor over hostile
 * archives, both the skipping and the strict run. Whatever the archive
 * holds, nothing appears outside the mod's folder, and no link is made.
 */
#include "frontend/launcher/launcher.h"
#include "fuzz/fuzz_temp_folder.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string folder = fuzz_temp_folder("fuzz_launcher_extract");
    if (folder.empty())
        return 0;
    std::string archive = fuzz_folder_file(folder, "in.zip", data, size);
    std::string target = folder + "out/mod";
    std::error_code ec;
    for (int strict = 0; strict < 2; strict++) {
        std::filesystem::remove_all(folder + "out", ec);
        LauncherExtract e = {};
        e.strict = strict;
        e.max_bytes = 16u << 20; /* the fuzzer's memory and time, not the program's bound */
        char message[256];
        launcher_extract_zip(archive.c_str(), target.c_str(), &e, message, sizeof message);
        for (auto &entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            std::string path = entry.path().string();
            bool inside = path == folder + "in.zip" || path == folder + "out" || path.rfind(target, 0) == 0;
            if (!inside || entry.is_symlink())
                __builtin_trap();
        }
    }
    return 0;
}
