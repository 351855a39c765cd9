/*
 * overlay_support.h: what the tests of read by path share: a fixture that
 * sets the overlay roots for one test and clears them after, and a read
 * that keeps the bytes and what was written to standard error.
 */
#ifndef KIVO_TESTS_DISC_OVERLAY_SUPPORT_H
#define KIVO_TESTS_DISC_OVERLAY_SUPPORT_H

#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

class OverlayTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        disc_set_read_hooks(nullptr);
        fixture_set_env("KIVO_OVERLAY", nullptr);
        fixture_set_env("KIVO_OVERLAY_TRACE", nullptr);
        fixture_set_env("APPDATA", nullptr);
        fixture_set_env("XDG_DATA_HOME", nullptr);
        mods_reset_overlay_roots();
    }
    void use_roots(const std::string &roots)
    {
        fixture_set_env("KIVO_OVERLAY", roots.c_str());
        mods_reset_overlay_roots();
    }
    DiscVolume *open_volume(const FixtureVolume &fv)
    {
        std::string path = dir.write("VX8.VOL", fv.build());
        return disc_open_volume(path.c_str(), nullptr);
    }
    std::string mod(const std::string &name) { return dir.path() + "mods/" + name; }
    FixtureTempDir dir;
};

inline std::vector<uint8_t> overlay_text(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct OverlayRead {
    std::vector<uint8_t> bytes;
    bool found = false;
    uint64_t size = 99;
    std::string err;
};

inline OverlayRead overlay_read(DiscVolume *v, const char *path)
{
    OverlayRead r;
    testing::internal::CaptureStderr();
    void *p = disc_read_file(v, path, &r.size);
    r.err = testing::internal::GetCapturedStderr();
    if (p) {
        r.found = true;
        r.bytes.assign((uint8_t *)p, (uint8_t *)p + r.size);
        free(p);
    }
    return r;
}

#endif
