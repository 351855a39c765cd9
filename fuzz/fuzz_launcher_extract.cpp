/*
 * fuzz_launcher_extract.cpp: the mod archive extractor over hostile
 * archives, in the skipping and the strict run. Whatever the archive
 * holds, nothing appears outside the mod's folder, and no link is made.
 */
#include "frontend/launcher/launcher.h"
#include "fuzz/fuzz_temp_folder.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* Every input makes and removes files: in memory-backed storage that
     * measures the extractor rather than the disk. */
    static int placed =
        !getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm") && !setenv("TMPDIR", "/dev/shm", 0);
    (void)placed;
    std::string folder = fuzz_temp_folder("fuzz_launcher_extract");
    if (folder.empty())
        return 0;
    std::string archive = fuzz_folder_file(folder, "in.zip", data, size);
    std::string target = folder + "out/mod";
    std::error_code ec;
    std::filesystem::remove_all(folder + "out", ec);
    /* the skipping and the strict run take turns by the input's length */
    {
        LauncherExtract e = {};
        e.strict = (int)(size & 1);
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
