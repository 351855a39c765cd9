/* What the launcher's tests share: a user root of the test's own (the
 * per-user data folder pointed at a temporary folder), and disc images:
 * copies of the test disc, and small images that fail one check each. */
#ifndef KIVO_TESTS_LAUNCHER_SUPPORT_H
#define KIVO_TESTS_LAUNCHER_SUPPORT_H

#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_iso.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#ifdef _WIN32
static const char *const launcher_base_variable = "APPDATA";
#else
static const char *const launcher_base_variable = "XDG_DATA_HOME";
#endif

class LauncherRoot : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *old = getenv(launcher_base_variable);
        had_old = old != nullptr;
        if (old)
            old_value = old;
        fixture_set_env(launcher_base_variable, dir.file("data").c_str());
        dir.write("data/KivoEngine/KivoEngine/mods/.keep", std::string());
        /* the root as the program forms it (with the host's separators) */
        char formed[1024];
        root = plat_user_root_env(formed, sizeof formed) ? formed : "";
        mods = root + "mods";
    }
    void TearDown() override { fixture_set_env(launcher_base_variable, had_old ? old_value.c_str() : nullptr); }
    std::string text(const std::string &path)
    {
        std::vector<uint8_t> bytes = fixture_read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
    /* A copy of the test disc at dir/<relative>. */
    std::string good_disc(const std::string &relative)
    {
        return dir.write(relative, fixture_read_file(KIVO_FIXTURE_DISC_IMAGE));
    }
    FixtureTempDir dir;
    std::string root, mods, old_value;
    bool had_old = false;
};

/* An ISO holding these root files. */
static inline std::vector<uint8_t> launcher_iso(const std::vector<std::pair<std::string, std::string>> &files)
{
    std::vector<FixtureIsoFile> root;
    for (const auto &f : files)
        root.push_back({f.first + ";1", std::vector<uint8_t>(f.second.begin(), f.second.end())});
    return fixture_iso_layer(root);
}

/* A disc that names the supported build but whose game image is missing:
 * it passes the first three checks and fails "Game files readable". */
static inline std::vector<uint8_t> launcher_damaged_disc()
{
    return launcher_iso({{"SYSTEM.KZB", "BOOT2 = cdrom0:\\TVKU_481.06;1\nVER = 1.00\n"},
                         {"TVKU_481.06", std::string(4096, '\x7f')}});
}

#endif
