/*
 * fuzz_launcher_mode.cpp: the launcher's scan of hostile command lines
 * (the arguments are the input split at NUL bytes). An accepted scan
 * names at most one disc, which is a plain argument, and its page and
 * shot fit their fields.
 */
#include "frontend/launcher/launcher.h"

#include <string.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> args = {"kivo"};
    std::string current;
    for (size_t i = 0; i < size && args.size() < 64; i++) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back((char)data[i]);
        }
    }
    args.push_back(current);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    LauncherLaunch launch;
    const char *ini = nullptr, *disc = nullptr;
    if (!launcher_scan_arguments((int)args.size(), argv.data(), &launch, &ini, &disc))
        return 0;
    if ((disc && disc[0] == '-') || strlen(launch.page) >= sizeof launch.page ||
        strlen(launch.shot) >= sizeof launch.shot || (launch.install != 0 && launch.install != 1))
        __builtin_trap();
    return 0;
}
