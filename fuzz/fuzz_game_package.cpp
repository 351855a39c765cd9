/* fuzz_game_package.cpp: player packages from hostile bytes, imported
 * into a scratch save folder of this process (in memory where the host
 * has that). Whatever the package, no unpack folder stays behind and
 * nothing appears beside the save folder; the folder is emptied again
 * after every input. */
#include "game/package/package.h"
#include "fuzz_temp_file.h"
#include "fuzz_temp_folder.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

static int replay_rule(void *, const char *name)
{
    size_t n = strlen(name);
    return n >= 6 && n <= 63 && strcmp(name + n - 5, ".ovx8") == 0 &&
           strspn(name, "abcdefghijklmnopqrstuvwxyz0123456789._") == n;
}

static std::string g_root;

static void fuzz_package_setup(void)
{
    g_root = fuzz_temp_folder("fuzz_game_package");
    if (g_root.empty())
        abort();
    g_root.pop_back(); /* the trailing '/' */
    GameRaceHooks hooks{};
    hooks.replay_check_name = replay_rule;
    game_set_race_hooks(&hooks);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (g_root.empty())
        fuzz_package_setup();
    std::string saves = g_root + "/saves";
    save_open_folder(saves.c_str());
    std::string file = fuzz_temp_file("fuzz_game_package_zip", data, size);
    char status[PACKAGE_STATUS_SIZE];
    package_import_player(1, file.c_str(), nullptr, nullptr, nullptr, status);
    for (const auto &entry : fs::directory_iterator(saves))
        if (entry.path().filename().string().rfind(".kivo-import-", 0) == 0)
            abort();
    for (const auto &entry : fs::directory_iterator(g_root))
        if (entry.path().filename() != "saves")
            abort();
    save_reset();
    std::error_code ec;
    fs::remove_all(saves, ec);
    return 0;
}
