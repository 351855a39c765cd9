/* The settings record: the defaults each preset name gives, the master
 * rules over what the file holds, the hand-parsed field size and scene
 * scale, the video-field pass with its overflow refusal, the run without
 * files, the writer's keys and failure message, and the sense-of-speed
 * level. */
#include "tests/frontend/options/options_test_support.h"

#include <string.h>

namespace {

using OptionsSettingsTest = OptionsTest;

// Runs the given code with stderr captured and returns what it wrote, or an empty string. Only one
// capture of a stream can be active at a time in gtest, so the code passed in must not start its
// own.
std::string capture_stderr_of(const std::function<void()> &run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST_F(OptionsSettingsTest, PresetNamesGiveTheirDefaults)
{
    load("preset=Classic\n");
    // This refers to the live record itself and is no copy. It is used only until the next load,
    // and the later checks call live() again.
    const AppOptionFields &c = live();
    EXPECT_EQ(c.antialiasing, 0);
    EXPECT_EQ(c.texture_filtering, 0);
    EXPECT_EQ(c.modern_lighting, 0);
    EXPECT_EQ(c.daylight, 0);
    EXPECT_EQ(c.solar_hour, 5);
    EXPECT_EQ(c.ui_filter, 0);
    EXPECT_EQ(c.desktop_menu, 0);
    EXPECT_EQ(c.speed_fov_degrees, 0);
    EXPECT_EQ(c.reflection_quality, 0);
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.vsync, 1);
    EXPECT_EQ(c.field_size, 6);

    load("preset=Performance\n");
    EXPECT_EQ(live().modern_lighting, 0);
    EXPECT_EQ(live().shadow_filter, 1);
    EXPECT_EQ(live().antialiasing, 4);
    EXPECT_EQ(live().shadow_maps, 0) << "shadow maps follow the lighting master";

    // A file without a preset line and one with an unknown name both get the Enhanced defaults. A
    // player's own preset name therefore needs no entry in the code to load sensibly.
    for (const char *file : {"preset=Enhanced\n", "", "preset=My own\n"}) {
        load(file);
        EXPECT_EQ(live().modern_lighting, 1) << file;
        EXPECT_EQ(live().shadow_maps, 2);
        EXPECT_EQ(live().hdr, 1);
        EXPECT_EQ(live().solar_hour, 24);
        EXPECT_EQ(live().speed_fov_degrees, 8);
        EXPECT_EQ(live().speed_blur_amount, 35);
        EXPECT_EQ(live().desktop_menu, 1);
    }
    EXPECT_EQ(memcmp(&front()->snapshot, &live(), sizeof live()), 0) << "the snapshot starts equal";
    EXPECT_EQ(app_settings(), &settings);
}

TEST_F(OptionsSettingsTest, MastersOverrideWhatTheFileHolds)
{
    // The file contradicts its own master switches on purpose. With lighting on, HDR comes back as
    // 1 despite the 0 in the file and shadow maps 3 become 2. With daylight on, the fixed hour 3
    // gives way to 24. The second load turns both masters off, and the car shadows in the file are
    // dropped the same way.
    load("graphics.hdr=0\ngraphics.modern_lighting=1\ngraphics.sun_rays=2\ngraphics.night_sky=0\n"
         "graphics.daylight=1\ngraphics.solar_hour=3\ngraphics.shadow_maps=3\n");
    EXPECT_EQ(live().hdr, 1);
    EXPECT_EQ(live().sun_rays, 0);
    EXPECT_EQ(live().night_sky, 1);
    EXPECT_EQ(live().solar_hour, 24);
    EXPECT_EQ(live().shadow_maps, 2);
    load("graphics.modern_lighting=0\ngraphics.daylight=0\ngraphics.car_shadows=1\n");
    EXPECT_EQ(live().car_shadows, 0);
    EXPECT_EQ(live().ambient_occlusion, 0);
    EXPECT_EQ(live().solar_hour, 5);
    EXPECT_EQ(live().solar_cycle, 0);
}

TEST_F(OptionsSettingsTest, HandParsedFieldSizeAndSceneScale)
{
    struct Scale {
        const char *text;
        // A scale is a whole number with at most one percent sign after it. The values 25 and 200
        // are taken, while 20 and 201 are not. A refused value becomes 100 and is not pulled to
        // the nearest limit.
        int32_t expected;
    } scales[] = {{"65%", 65}, {"65", 65}, {"65x", 100}, {"20", 100}, {"201", 100}, {"25", 25},
                  {"200%", 200}, {"65%%", 100}, {"", 100}, {"99999999999999999999", 100}};
    for (const Scale &s : scales) {
        load(std::string("graphics.scene_scale=") + s.text + "\n");
        EXPECT_EQ(live().scene_scale, s.expected) << s.text;
    }
    std::string err = capture_stderr_of([&] { load("race.field_size=5\n"); });
    EXPECT_EQ(err, "race.field_size=5 refused: allowed 6..100; using 6\n");
    EXPECT_EQ(live().field_size, 6);
    err = capture_stderr_of([&] { load("race.field_size=100\n"); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(live().field_size, 100);
    // This number is 2^64 + 1, which would wrap to 1 in 64 bits. The message has to repeat the
    // text from the file, so a wrapped value would show up there. Too large a number also ends at
    // 6, the default, and not at 100.
    err = capture_stderr_of([&] { load("race.field_size=18446744073709551617\n"); });
    EXPECT_EQ(err, "race.field_size=18446744073709551617 refused: allowed 6..100; using 6\n");
    EXPECT_EQ(live().field_size, 6);
}

TEST_F(OptionsSettingsTest, VideoFieldsReadAsTheOldReaderDid)
{
    struct Case {
        const char *line;
        // A pointer to member names the field each row is about, so one table can cover different
        // fields of the record.
        int32_t AppOptionFields::*field;
        int32_t expected;
    } cases[] = {
        {"width=1920", &AppOptionFields::width, 1920},
        {"graphics.width=2560", &AppOptionFields::width, 2560},
        {"width=7681", &AppOptionFields::width, 1280},
        {"width=-1", &AppOptionFields::width, 1280},
        {"width=4294968576", &AppOptionFields::width, 1280},     /* 2^32 + 1280 would wrap into range */
        {"width=99999999999999999999999999", &AppOptionFields::width, 1280},
        {"width= 1600junk", &AppOptionFields::width, 1600},
        {"height=4321", &AppOptionFields::height, 960},
        {"fullscreen=2", &AppOptionFields::fullscreen, 0},
        {"fullscreen=1", &AppOptionFields::fullscreen, 1},
        {"fps_limit=1000", &AppOptionFields::fps_limit, 1000},
        {"fps_limit=1001", &AppOptionFields::fps_limit, 0},
        {"text_sharpness=100", &AppOptionFields::text_sharpness, 100},
        {"renderer=vulkan\r", &AppOptionFields::renderer, 1},
        {"graphics.renderer=metal", &AppOptionFields::renderer, 0},
        {"Width=1920", &AppOptionFields::width, 1280},
    };
    // Each load has to start from the defaults again: the second row leaves a width of 2560 and
    // the third expects 1280. These fields are read more loosely than others, since " 1600junk"
    // gives 1600, but an out-of-range value falls back to the default, and key names are
    // case-sensitive.
    for (const Case &c : cases) {
        load(std::string(c.line) + "\n");
        EXPECT_EQ(live().*c.field, c.expected) << c.line;
    }
}

TEST_F(OptionsSettingsTest, PreviewModeAndWithoutFiles)
{
    load("interface.preview_mode=benchmark\n");
    EXPECT_EQ(live().benchmark, 1);
    load("interface.preview_mode=Benchmark\n");
    EXPECT_EQ(live().benchmark, 0);
    // The variable switches the mode on although the file is empty. It is cleared right after the
    // load so that it does not reach the loads that follow.
    fixture_set_env("KIVO_PREVIEW_MODE", "benchmark");
    load("");
    EXPECT_EQ(live().benchmark, 1);
    fixture_set_env("KIVO_PREVIEW_MODE", nullptr);

    std::string path = dir.write("options.ini", "preset=Classic\n");
    // With the second argument 0 the path is ignored: the file says Classic, which would give 0
    // here, but the value is 4. The store's path stays empty, and a later save then does nothing
    // and reports no error. The width is changed first so that an unwanted write would be visible.
    options_load_settings(&settings, 0, path.c_str());
    EXPECT_EQ(live().antialiasing, 4) << "the pre-load values";
    EXPECT_STREQ(front()->store.path, "");
    live().width = 1600;
    options_store_settings(&settings);
    EXPECT_EQ(text(path), "preset=Classic\n") << "nothing is written without files";
    EXPECT_STREQ(front()->message, "");
}

TEST_F(OptionsSettingsTest, WriterStoresEveryFieldAndReportsAFailedSave)
{
    load("");
    live().width = 1920;
    live().renderer = 1;
    live().benchmark = 1;
    live().scene_scale = 65;
    options_store_settings(&settings);
    std::string written = text(front()->settings_path);
    for (const char *line : {"graphics.width=1920\n", "graphics.renderer=vulkan\n", "interface.preview_mode=benchmark\n",
                             "graphics.scene_scale=65\n", "race.field_size=6\n", "integrations.discord_presence=0\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_EQ(written.rfind("preset=Enhanced\nmodified=1\n", 0), 0u);

    /* read back, the record is the same */
    AppOptionFields before = live();
    options_load_settings(&settings, 1, front()->settings_path);
    for (size_t i = 0; i < sizeof before / 4; i++)
        EXPECT_EQ(((int32_t *)&before)[i], ((int32_t *)&live())[i]) << "field " << i;

    // The folder "gone" does not exist, so the save must fail. The new width stays in force for
    // the session and only the message tells of the failure.
    snprintf(front()->store.path, sizeof front()->store.path, "%s", (dir.path() + "gone/options.ini").c_str());
    live().width = 2560;
    options_store_settings(&settings);
    EXPECT_STREQ(front()->message, "Preferences applied; could not save settings.");
}

TEST_F(OptionsSettingsTest, GettersAndTheSenseOfSpeedLevel)
{
    // Has to run before the first load, because loading publishes the record that the getters
    // read.
    EXPECT_EQ(options_speed_fov(), 0) << "no record published";
    load("tweaks.speed_fov=1\ntweaks.speed_shake=1\ntweaks.assist_line=1\ngraphics.solar_hour=3\n");
    EXPECT_EQ(options_speed_fov(), 1);
    EXPECT_EQ(options_speed_shake(), 1);
    EXPECT_EQ(options_speed_fov_degrees(), 8);
    EXPECT_EQ(options_assist_line(), 1);
    fixture_set_env("KIVO_ASSIST_LINE", "0");
    EXPECT_EQ(options_assist_line(), 0);
    fixture_set_env("KIVO_ASSIST_LINE", nullptr);
    // 24 stands for the course's own time and comes out as -1. Other values are positions in a
    // list that starts at 7 o'clock: 20 gives (20 + 7) mod 24 = 3, just as item 5 is 12:00 on the
    // screen.
    live().solar_hour = 24;
    EXPECT_EQ(options_solar_hour(&settings), -1);
    live().solar_hour = 20;
    EXPECT_EQ(options_solar_hour(&settings), 3);

    // The level is kept between calls, so this first call brings it to 0 whatever was there
    // before. The target rises from 0 at 60 km/h to 1 at 240, so 150 gives 90 / 180 = 0.5. A
    // quarter of a second is enough for the full way from 0 to 1, and an eighth covers half of it.
    options_advance_speed_level(0, 1);
    EXPECT_FLOAT_EQ(options_advance_speed_level(240, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(options_advance_speed_level(60, 0.125f), 0.5f) << "half way toward 0";
    EXPECT_FLOAT_EQ(options_advance_speed_level(60, 0), 0.0f) << "no frame time: straight to the target";
    EXPECT_FLOAT_EQ(options_advance_speed_level(150, 1), 0.5f);
    // The forced level replaces the one from the speed, which is 0 here, and is limited to 1.
    fixture_set_env("KIVO_SPEED_FORCE_LEVEL", "2");
    EXPECT_FLOAT_EQ(options_advance_speed_level(0, 1), 1.0f);
    fixture_set_env("KIVO_SPEED_FORCE_LEVEL", nullptr);
    fixture_set_env("KIVO_SPEED_TRACE", "1");
    std::string err = capture_stderr_of([] { options_advance_speed_level(240, 1); });
    fixture_set_env("KIVO_SPEED_TRACE", nullptr);
    EXPECT_EQ(err, "speed: kmh=240 f=1.00 fov=68.0 blur=0 vignette=0 roar=1.00\n");
}

TEST_F(OptionsSettingsTest, UserRootFilesWithoutAGivenPath)
{
#ifdef _WIN32
    // The folder's path ends with a separator. On Windows that last character is cut off and the
    // rest is joined with backslashes, because the result is compared with the stored path as
    // text.
    const char *variable = "APPDATA";
    const std::string root = dir.path().substr(0, dir.path().size() - 1) + "\\KivoEngine\\KivoEngine\\";
#else
    const char *variable = "XDG_DATA_HOME";
    const std::string root = dir.path() + "KivoEngine/KivoEngine/";
#endif
    // The value is copied first, since the pointer from getenv may no longer be valid once the
    // variable changes. Afterwards the pointer only tells whether the variable was set at all, so
    // that it is either restored or removed.
    const char *old = getenv(variable);
    std::string kept = old ? old : "";
    fixture_set_env(variable, dir.path().c_str());
    dir.write("KivoEngine/KivoEngine/video.ini", "width=1920\nheight=1080\n");
    options_load_settings(&settings, 1, nullptr);
    fixture_set_env(variable, old ? kept.c_str() : nullptr);
    EXPECT_EQ(std::string(front()->settings_path), root + "options.ini");
    // Only the two keys from the old file are written, with their new prefix. Defaults are not
    // added to the file by a load.
    EXPECT_EQ(text(root + "options.ini"), "preset=Enhanced\nmodified=1\ngraphics.width=1920\ngraphics.height=1080\n");
    EXPECT_EQ(live().width, 1920);
    EXPECT_EQ(live().height, 1080);
}
