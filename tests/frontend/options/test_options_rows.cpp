/* The option rows: the table's shape, getting and setting with wrapped
 * indexes, the resets of the upscaling, anti-aliasing and 3D resolution
 * rows, the master rows and their prerequisites, the stepped rows, the
 * preset row with the four built-in presets, personal presets marked
 * modified, and the settings parity over the Tweaks rows. */
#include "tests/frontend/options/options_test_support.h"

#include <string.h>

namespace {

class OptionsRowsTest : public OptionsTest {
  protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        load("");
    }
    // The text a row shows now. An index off the list gives "-" and does not read past the
    // choices. The row must be one from 0 to 60, as options_row returns null for others.
    std::string choice(int32_t row)
    {
        const OptionRow *r = options_row(row);
        int32_t index = options_row_get(&settings, row);
        return index >= 0 && index < r->choice_count ? r->choices[index] : "-";
    }
};

} // namespace

TEST_F(OptionsRowsTest, TableShape)
{
    EXPECT_EQ(options_row_count(), 61);
    EXPECT_EQ(options_row(61), nullptr);
    EXPECT_EQ(options_row(-1), nullptr);
    const OptionRow *field = options_row(59);
    // One choice for each value from 6 to 100, which makes 95; the index is the value less 6, so
    // 94 shows "100".
    ASSERT_EQ(field->choice_count, 95);
    EXPECT_STREQ(field->choices[0], "6");
    EXPECT_STREQ(field->choices[94], "100");
    EXPECT_STREQ(options_row(21)->choices[5], "125%");
    EXPECT_STREQ(options_row(30)->choices[24], "Course");
    EXPECT_STREQ(options_row(18)->label, "PC Preset");
    EXPECT_EQ(options_tweaks_first_row(), 45);
    // Tweaks covers rows 45 to 59. Row 60, the preview mode, comes after it in another category.
    EXPECT_EQ(options_tweaks_row_count(), 15);
    for (int32_t row = 0; row < 61; row++) {
        const OptionRow *r = options_row(row);
        EXPECT_TRUE(r->category && r->label && r->hint && r->hint[0]) << row;
        EXPECT_GT(r->choice_count, 1) << row;
        // The group is rows 46 to 54. Row 45, which opens and closes it, is not a member and stays
        // visible.
        EXPECT_EQ(options_row_in_speed_group(row), row >= 46 && row <= 54);
        EXPECT_EQ(std::string(r->category) == "Tweaks", row >= 45 && row <= 59) << row;
    }
    // 20 is the largest field size that is not experimental.
    EXPECT_EQ(options_field_size_experimental(20), 0);
    EXPECT_EQ(options_field_size_experimental(21), 1);
}

TEST_F(OptionsRowsTest, IndexesWrapAndReadBack)
{
    // An index past either end comes round: -1 gives the last choice, and 12 on row 47 lands on
    // "0°".
    struct Case {
        int32_t row, index;
        std::string shown;
    } cases[] = {
        {2, 6, "1280 x 720"},  {2, -1, "3840 x 2160"}, {47, 12, "0°"},       {47, -1, "30°"},
        {59, 94, "100"},       {19, 8, "Match Display"}, {53, 4, "35%"},     {7, 3, "75%"},
        {0, 1, "Vulkan"},      {30, -1, "Course"},       {21, 0, "35%"},     {20, 9, "Edge AA"},
    };
    for (const Case &c : cases) {
        // All cases share one record and rows can reset each other, so each is read back at once.
        options_row_set(&settings, c.row, c.index);
        EXPECT_EQ(choice(c.row), c.shown) << c.row << " " << c.index;
    }
    // The fields hold real values, not indexes. "Match Display" is stored as a limit of 1000.
    EXPECT_EQ(live().field_size, 100);
    EXPECT_EQ(live().fps_limit, 1000);
    EXPECT_EQ(live().speed_blur_amount, 35);
    EXPECT_EQ(live().text_sharpness, 75);
}

TEST_F(OptionsRowsTest, ValuesOffTheListsRead)
{
    // The member pointer lets one table write to different fields. Numbers beyond a row's range go
    // to its nearest end, as field size 150 does to index 94. Numbers between steps go to the step
    // below: sharpness 60 reads as index 2, since 75 is index 3. Modes that do not exist, such as
    // upscaling 7, read as the first choice.
    struct Case {
        int32_t AppOptionFields::*field;
        int32_t value, row, index;
    } cases[] = {
        {&AppOptionFields::width, 1366, 2, 0},         {&AppOptionFields::field_size, 3, 59, 0},
        {&AppOptionFields::field_size, 150, 59, 94},   {&AppOptionFields::text_sharpness, 60, 7, 2},
        {&AppOptionFields::text_sharpness, 125, 7, 4}, {&AppOptionFields::fps_limit, 59, 19, 0},
        {&AppOptionFields::speed_fov_degrees, 1, 47, 0}, {&AppOptionFields::speed_fov_degrees, 15, 47, 6},
        {&AppOptionFields::speed_blur_amount, 99, 53, 8}, {&AppOptionFields::scene_scale, 90, 21, 4},
        {&AppOptionFields::scene_scale, 125, 21, 5},   {&AppOptionFields::upscaling, 7, 5, 0},
        {&AppOptionFields::ui_filter, 3, 6, 0},        {&AppOptionFields::renderer, 2, 0, 0},
    };
    for (const Case &c : cases) {
        // A fresh load for each case, so that a value from an earlier one cannot colour the
        // reading.
        load("");
        // Setting the row would store only listed values, so the field is written directly.
        live().*c.field = c.value;
        EXPECT_EQ(options_row_get(&settings, c.row), c.index) << c.row << " " << c.value;
    }
    // An unknown row and null settings both read as index 0, the same as a row on its first
    // choice.
    EXPECT_EQ(options_row_get(&settings, 61), 0);
    EXPECT_EQ(options_row_get(nullptr, 2), 0);
}

TEST_F(OptionsRowsTest, ResetsBetweenUpscalingAntiAliasingAndResolution)
{
    options_row_set(&settings, 5, 2); /* FSR Quality */
    EXPECT_EQ(live().upscaling, 2);
    // Upscaling and anti-aliasing exclude each other, and the row set last wins: here
    // anti-aliasing falls back, two lines on upscaling does.
    EXPECT_EQ(choice(20), "Original");
    EXPECT_EQ(live().render_scale, 2);
    options_row_set(&settings, 20, 3); /* SSAA 200% */
    EXPECT_EQ(choice(5), "Native");
    options_row_set(&settings, 21, 2); /* 65% */
    // The row stores the percentage, and choosing one resets both of the others.
    EXPECT_EQ(live().scene_scale, 65);
    EXPECT_EQ(live().antialiasing, 0);
    EXPECT_EQ(live().upscaling, 0);
    options_row_set(&settings, 60, 1);
    EXPECT_EQ(live().benchmark, 1) << "the preview mode row writes the benchmark flag";
    // Setting a row writes the settings file at once.
    EXPECT_NE(text(front()->settings_path).find("interface.preview_mode=benchmark\n"), std::string::npos);
}

TEST_F(OptionsRowsTest, MastersAndPrerequisites)
{
    // Raised first, so that the master row has something to bring down to 0.
    options_row_set(&settings, 33, 2); /* sun rays volumetric */
    options_row_set(&settings, 28, 0); /* realistic lighting off */
    // A reference, so each check below sees the record as the latest row left it.
    const AppOptionFields &f = live();
    EXPECT_EQ(f.car_shadows + f.material_shading + f.hdr + f.ambient_occlusion + f.shadow_maps + f.sun_rays, 0);
    options_row_set(&settings, 29, 0); /* skybox off */
    EXPECT_EQ(f.daylight + f.night_sky + f.solar_cycle, 0);
    EXPECT_EQ(f.solar_hour, 5);
    // Ambient occlusion needs daylight and HDR, so turning it on brings back both, which the
    // masters had switched off.
    options_row_set(&settings, 36, 1); /* ambient occlusion on */
    EXPECT_EQ(f.daylight, 1);
    EXPECT_EQ(f.hdr, 1);
    options_row_set(&settings, 29, 0);
    options_row_set(&settings, 43, 1); /* night sky on needs daylight */
    EXPECT_EQ(f.daylight, 1);
    // The 1 is left over from the ambient occlusion row above.
    EXPECT_EQ(f.hdr, 1) << "night sky asks for no HDR of its own";
    EXPECT_EQ(memcmp(&front()->snapshot, &f, sizeof f), 0) << "the snapshot follows every row";
}

TEST_F(OptionsRowsTest, AudioRowsAndTheSenseOfSpeedFlagUseTheStore)
{
    EXPECT_EQ(options_row_get(&settings, 38), 0);
    EXPECT_EQ(options_row_get(&settings, 39), 1);
    options_row_set(&settings, 39, 0);
    // Audio rows have no field in the live record; their value is kept as text in the store.
    EXPECT_STREQ(options_get(&front()->store, "audio.jukebox_folders", nullptr), "0");
    // Taken after the audio row has been saved, so that row 45 is the only change the comparison
    // covers.
    std::string before = text(front()->settings_path);
    options_row_set(&settings, 45, 0);
    EXPECT_EQ(front()->screen.speed_open, 0);
    EXPECT_EQ(options_row_get(&settings, 45), 0);
    EXPECT_EQ(text(front()->settings_path), before) << "Sense of Speed is not stored";
}

TEST_F(OptionsRowsTest, BuiltInPresets)
{
    // The index on this row is the number of the preset, here 3 for Toaster.
    options_row_set(&settings, 18, 3);
    EXPECT_STREQ(front()->store.preset, "Toaster");
    EXPECT_EQ(front()->store.modified, 0);
    EXPECT_EQ(live().scene_scale, 65);
    EXPECT_EQ(choice(18), "Toaster");
    EXPECT_EQ(text(front()->settings_path).rfind("preset=Toaster\nmodified=0\n", 0), 0u);
    EXPECT_EQ(front()->applied_preset, -1);

    AppOptionFields before = live();
    // Modified is a state and not a set of values: the row shows it, while the store keeps the
    // name of the last preset.
    options_row_set(&settings, 18, 4);
    EXPECT_EQ(memcmp(&before, &live(), sizeof before), 0) << "Modified changes no option";
    EXPECT_EQ(choice(18), "Modified");
    EXPECT_STREQ(front()->store.preset, "Toaster");

    options_row_set(&settings, 18, 0);
    // Classic reaches beyond the live record and switches off audio keys in the store as well.
    EXPECT_STREQ(options_get(&front()->store, "audio.custom_music", nullptr), "0");
    EXPECT_STREQ(options_get(&front()->store, "audio.jukebox_groups", nullptr), "0");
    EXPECT_EQ(live().ui_filter, 2);
    EXPECT_EQ(live().solar_hour, 5);
    /* presets leave the window, the race and presence alone */
    live().width = 1920;
    live().field_size = 40;
    live().assist_line = 1;
    options_row_set(&settings, 18, 2);
    EXPECT_EQ(live().width, 1920);
    EXPECT_EQ(live().field_size, 40);
    EXPECT_EQ(live().assist_line, 1);
    EXPECT_EQ(live().shadow_filter, 1);
    EXPECT_EQ(live().modern_lighting, 0);
    options_row_set(&settings, 18, 1);
    EXPECT_EQ(live().modern_lighting, 1);
    EXPECT_EQ(choice(18), "Enhanced");
    options_row_set(&settings, 13, 0);
    EXPECT_EQ(choice(18), "Modified") << "any change makes it Modified";
}

TEST_F(OptionsRowsTest, PersonalPresetMarkedModified)
{
    // Stands in for an import: a personal preset is active and not yet modified.
    snprintf(front()->personal_name, sizeof front()->personal_name, "%s", "Mine");
    front()->personal_modified = 0;
    options_row_set(&settings, 22, 1);
    EXPECT_STREQ(front()->personal_name, "Mine");
    EXPECT_EQ(front()->personal_modified, 1);
    // The change carries the personal name into the store with the modified mark, so the name is
    // not lost.
    EXPECT_STREQ(front()->store.preset, "Mine");
    EXPECT_EQ(front()->store.modified, 1);
}

TEST_F(OptionsRowsTest, SettingsParityListsBothTweaksPages)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(studio_settings_parity(), 1);
    std::vector<std::string> lines = fixture_text_lines(testing::internal::GetCapturedStderr());
    // The open page lists all 15 rows. The closed one leaves out the 9 of the speed group, which
    // gives 6.
    EXPECT_EQ(fixture_lines_starting(lines, "parity: open ").size(), 15u);
    std::vector<std::string> closed = fixture_lines_starting(lines, "parity: closed ");
    ASSERT_EQ(closed.size(), 6u);
    EXPECT_EQ(lines[0], "parity: open row=0 Sense of Speed default=Open current=Open");
    // Rows are numbered within the page as shown: row 2 here is table row 47. Field Size is row 5
    // on the closed page, as the hidden rows are not counted.
    EXPECT_EQ(lines[2], "parity: open row=2 FOV Amount default=0° current=8°");
    EXPECT_EQ(closed[0], "parity: closed row=0 Sense of Speed default=Closed current=Closed");
    EXPECT_EQ(closed[5], "parity: closed row=5 Field Size default=6 current=6");
    // Both pages are printed by switching this flag, so it has to be put back afterwards.
    EXPECT_EQ(front()->screen.speed_open, 1) << "the live flag as it was";
    // The function takes no record and works on the published one. Without it there is nothing to
    // list, and it returns 0.
    app_publish_settings(nullptr);
    EXPECT_EQ(studio_settings_parity(), 0);
}
