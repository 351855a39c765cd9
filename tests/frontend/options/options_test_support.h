/*
 * options_test_support.h: what the option system's tests share: a
 * temporary folder with hand-written settings and preset files, a
 * settings record loaded from one, and files read back whole.
 */
#ifndef KIVO_TESTS_FRONTEND_OPTIONS_SUPPORT_H
#define KIVO_TESTS_FRONTEND_OPTIONS_SUPPORT_H

#include "frontend/options/options.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

class OptionsTest : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    std::unique_ptr<OptionsStore> store_owner{new OptionsStore()};
    OptionsStore *store = store_owner.get();
    AppSettings settings = {};
    std::unique_ptr<OptionsFrontend> front_owner{new OptionsFrontend()};

    void SetUp() override
    {
        settings.frontend = front_owner.get();
        for (const char *name : {"KIVO_PREVIEW_MODE", "KIVO_ASSIST_LINE", "KIVO_TEST_PRESET_PATH",
                                 "KIVO_WINDOW_HIDDEN", "KIVO_SPEED_FORCE_LEVEL", "KIVO_SPEED_TRACE"})
            fixture_set_env(name, nullptr);
    }
    void TearDown() override { app_publish_settings(nullptr); }

    std::string text(const std::string &path) const
    {
        std::vector<uint8_t> bytes = fixture_read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
    /* The record loaded from a settings file of this text. */
    void load(const std::string &file_text)
    {
        std::string path = dir.write("options.ini", file_text);
        options_load_settings(&settings, 1, path.c_str());
    }
    OptionsFrontend *front() { return options_frontend(&settings); }
    AppOptionFields &live() { return settings.live; }
};

#endif
