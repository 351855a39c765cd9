/* Personal presets: hand-written files read or refused as a whole (the
 * format, the keys and values, the combination rule and hostile bytes),
 * the name rules, export from the live settings and the snapshot, import
 * with the master rules, and failures that leave everything unchanged. */
#include "tests/frontend/options/options_test_support.h"

#include <string.h>

#include <filesystem>

namespace {

// One text for every fault in a file's content; a file that cannot be opened has its own message.
const char refused[] = "Invalid or unsupported preset; settings were not changed.";

class OptionsPresetsTest : public OptionsTest {
  protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        load("");
    }
    // Reads a file of this text into a store that holds just a marker. Afterwards the marker tells
    // what happened: gone if the store was replaced, still "1" if the file was refused.
    int read_preset(const std::string &file_text, char *message, size_t size)
    {
        std::string path = dir.write("p.kivopreset", file_text);
        options_store_clear(store);
        options_set(store, "untouched", "1");
        return preset_read(store, path.c_str(), message, size);
    }
};

} // namespace

TEST_F(OptionsPresetsTest, FilesReadWholeOrNotAtAll)
{
    const std::string head = "KivoEnginePreset=1\nname=Mine\n";
    // The file is a std::string so that the case with a zero byte keeps its full length. Values
    // are read as numbers, so "01" passes and "01x" does not. CRLF endings and a missing last line
    // break are fine, a lone or doubled CR is not. Of anti-aliasing, upscaling and render scale,
    // the cases that set two to non-zero values are refused.
    struct Case {
        std::string file;
        bool ok;
    } cases[] = {
        {head + "graphics.hdr=1\n", true},
        {head + "graphics.hdr=1", true},
        {"KivoEnginePreset=1\r\nname=Mine\r\ngraphics.hdr=1\r\n", true},
        {head + "graphics.render_scale=1\n", true},
        {head + "graphics.ui_filter=01\n", true},
        {"KivoEnginePreset=2\nname=Mine\ngraphics.hdr=1\n", false},
        {head + "\ngraphics.hdr=1\n", false},
        {head + "name=Other\ngraphics.hdr=1\n", false},
        {head + "graphics.hdr=2\n", false},
        {head + "graphics.ui_filter=01x\n", false},
        {head + "graphics.ui_filter=\n", false},
        {head + "graphics.ui_filter=-1\n", false},
        {head + "graphics.ui_filter=99999999999999999999999\n", false},
        {head + "tweaks.speed_fov=1\n", false},
        {head + "graphics.hdr=1\ngraphics.hdr=0\n", false},
        {head + "graphics.antialiasing=3\ngraphics.upscaling=1\n", false},
        {head + "graphics.render_scale=1\ngraphics.upscaling=2\n", false},
        {head + "graphics.antialiasing=2\ngraphics.render_scale=1\n", false},
        {head, false},
        {"KivoEnginePreset=1\ngraphics.hdr=1\n", false},
        {"name=Mine\nKivoEnginePreset=1\ngraphics.hdr=1\n", false},
        {"KivoEnginePreset=1\nname=Classic\ngraphics.hdr=1\n", false},
        {"KivoEnginePreset=1\rname=Mine\rgraphics.hdr=1\r", false},
        {head + "graphics.hdr=1\r\r\n", false},
        {head + std::string("graphics.hdr=1") + '\0' + "\n", false},
        {head + "graphics.hdr=1\n" + std::string(600, 'x') + "\n", false},
        {head + "graphics.hdr=" + std::string(100000, '1') + "\n", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // The old text shows that the reader clears the message on success and overwrites it on
        // refusal.
        char message[128] = "old";
        // The printed text is cut to 60 bytes, as one case is over 100000 bytes long.
        EXPECT_EQ(read_preset(c.file, message, sizeof message), c.ok) << c.file.substr(0, 60);
        if (c.ok) {
            EXPECT_STREQ(message, "");
            EXPECT_STREQ(store->preset, "Mine");
            // A good file replaces the store's content and is not merged into it.
            EXPECT_EQ(options_get(store, "untouched", nullptr), nullptr);
        } else {
            EXPECT_STREQ(message, refused);
            EXPECT_STREQ(options_get(store, "untouched", nullptr), "1") << "the out store is untouched";
        }
    }
    char message[128];
    EXPECT_EQ(preset_read(store, dir.file("none.kivopreset").c_str(), message, sizeof message), 0);
    EXPECT_STREQ(message, "Could not open the preset.");
    // The byte 0xff cannot occur in UTF-8. Such a path gives the same result as a file that is not
    // there.
    EXPECT_EQ(preset_read(store, (dir.path() + "bad\xff.kivopreset").c_str(), message, sizeof message), 0);
    EXPECT_STREQ(message, "Could not open the preset.") << "a path that is not UTF-8";
}

TEST_F(OptionsPresetsTest, NameAndValueRules)
{
    // Length is counted in bytes: 63 pass and 64 fail. The protected names are matched with their
    // case, so "classic" is allowed, and "Toaster" is not protected although it is a built-in
    // preset. An equals sign, control characters and spaces at either end are refused.
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"Mine", true},     {"Toaster", true},      {"Caf\xc3\xa9 \xe2\x80\x94 night", true}, {std::string(63, 'n'), true},
        {"Classic", false}, {"Enhanced", false},     {"Performance", false}, {"Modified", false},
        {" Mine", false},   {"Mine ", false},        {"", false},            {std::string(64, 'n'), false},
        {"a=b", false},     {"a\tb", false},         {"a\x7f", false},       {"classic", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(preset_name_valid(c.name.c_str()), c.ok) << c.name;
    // 24 is the highest value this key takes.
    EXPECT_EQ(preset_value_valid("graphics.solar_hour", "24"), 1);
    EXPECT_EQ(preset_value_valid("graphics.solar_hour", "25"), 0);
    EXPECT_EQ(preset_value_valid("graphics.width", "1280"), 0) << "not a portable key";
    // Leading zeros do not matter: "0100" is read as 100.
    EXPECT_EQ(preset_value_valid("graphics.text_sharpness", "0100"), 1);
}

TEST_F(OptionsPresetsTest, ExportFromTheLiveSettings)
{
    std::string path = dir.file("Mine.kivopreset");
    // The last argument picks the source: 0 exports the live settings, 1 the snapshot.
    ASSERT_EQ(preset_export(&settings, path.c_str(), "Mine", 0), 1);
    std::vector<std::string> lines = fixture_text_lines(text(path));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "KivoEnginePreset=1");
    EXPECT_EQ(lines[1], "name=Mine");
    // Two header lines and 32 options, 34 lines in all.
    EXPECT_EQ(lines.size() - 2, 32u);
    for (size_t i = 2; i < lines.size(); i++)
        EXPECT_NE(lines[i].rfind("tweaks.", 0), 0u) << lines[i];
    // Exporting the live settings also makes them that preset: the store takes the name and the
    // settings file is rewritten with it, marked as not modified.
    EXPECT_STREQ(front()->store.preset, "Mine");
    EXPECT_STREQ(front()->personal_name, "Mine");
    EXPECT_EQ(text(front()->settings_path).rfind("preset=Mine\nmodified=0\n", 0), 0u);
    // No half-made file may be left beside the finished preset.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::u8path(path + ".tmp")), false);

    /* it reads back as the same settings */
    OptionsStore *back = new OptionsStore();
    char message[128];
    // The exporter must obey the reader's rules, the combination rule included, or its own files
    // would be refused here.
    EXPECT_EQ(preset_read(back, path.c_str(), message, sizeof message), 1) << message;
    EXPECT_EQ(back->count, 32);
    delete back;
}

TEST_F(OptionsPresetsTest, ExportRefusals)
{
    std::string path = dir.file("x.kivopreset");
    // A protected name, a leading space and an empty name all end in the same message.
    for (const char *name : {"Classic", " Lead", ""}) {
        EXPECT_EQ(preset_export(&settings, path.c_str(), name, 0), 0) << name;
        EXPECT_STREQ(front()->message, "Choose a personal name (Classic, Enhanced and Performance are protected).");
    }
    EXPECT_EQ(preset_export(&settings, path.c_str(), "Toaster", 1), 1);
    EXPECT_STREQ(front()->store.preset, "Enhanced") << "from the snapshot the store keeps its name";
    // The personal name follows even though the store's does not.
    EXPECT_STREQ(front()->personal_name, "Toaster");
    // Written straight into the record, past the rows, so the exporter has to check the range
    // itself.
    live().text_sharpness = -5;
    EXPECT_EQ(preset_export(&settings, path.c_str(), "Bad", 0), 0);
    EXPECT_STREQ(front()->message, "An option contains an invalid value.");
    // Put back in range, so that the next refusal comes from the path and not from this value.
    live().text_sharpness = 0;
    // The exporter does not create a missing folder.
    EXPECT_EQ(preset_export(&settings, (dir.path() + "missing/x.kivopreset").c_str(), "Mine", 0), 0);
    EXPECT_STREQ(front()->message, "Could not create the preset file.");
    EXPECT_EQ(preset_export(&settings, (dir.path() + std::string(1100, 'p')).c_str(), "Mine", 0), 0);
    EXPECT_STREQ(front()->message, "Choose a personal name (Classic, Enhanced and Performance are protected).");

    OptionsStore *empty = new OptionsStore();
    options_store_clear(empty);
    // The store is not empty, but the window width is not a portable key, so nothing is left to
    // write.
    options_set(empty, "graphics.width", "1280");
    char message[128];
    EXPECT_EQ(preset_write(empty, path.c_str(), "Mine", message, sizeof message), 0);
    EXPECT_STREQ(message, "There are no portable options to export.");
    delete empty;
}

TEST_F(OptionsPresetsTest, ImportAppliesTheMasterRules)
{
    std::string path = dir.write("p.kivopreset", "KivoEnginePreset=1\nname=Night\ngraphics.modern_lighting=0\n"
                                                 "graphics.hdr=1\ngraphics.render_scale=1\ngraphics.daylight=1\n");
    // Live anti-aliasing at 4 conflicts with the file's render scale. The combination rule for
    // files looks only at keys in the file, so the import resolves this by a reset and does not
    // refuse.
    live().antialiasing = 4;
    live().upscaling = 0;
    // The last argument 1 asks for a preview: the result goes to the snapshot.
    ASSERT_EQ(preset_apply_file(&settings, path.c_str(), 1), 1);
    // The file asks for HDR, but it also turns modern_lighting off, and that master wins.
    EXPECT_EQ(front()->snapshot.hdr, 0);
    EXPECT_EQ(front()->snapshot.render_scale, 1);
    EXPECT_EQ(front()->snapshot.antialiasing, 0) << "the scale resets the anti-aliasing first";
    EXPECT_EQ(front()->snapshot.solar_hour, 24);
    EXPECT_EQ(live().antialiasing, 4) << "a preview keeps the live settings";
    // The personal name changes even for a preview.
    EXPECT_STREQ(front()->personal_name, "Night");

    // The same file again, now into the live settings, which take its name and count as
    // unmodified.
    ASSERT_EQ(preset_apply_file(&settings, path.c_str(), 0), 1);
    EXPECT_EQ(live().hdr, 0);
    EXPECT_STREQ(front()->store.preset, "Night");
    EXPECT_EQ(front()->store.modified, 0);

    // Both records are copied before the bad import, as either could be left half changed by it.
    AppOptionFields before = live(), snapshot = front()->snapshot;
    std::string bad = dir.write("bad.kivopreset", "KivoEnginePreset=1\nname=Bad\ngraphics.hdr=2\n");
    EXPECT_EQ(preset_apply_file(&settings, bad.c_str(), 0), 0);
    EXPECT_STREQ(front()->message, refused);
    // The record is walked as 32-bit integers so that a failure names the field's position. This
    // holds as long as every field is an int32_t.
    for (size_t i = 0; i < sizeof before / 4; i++)
        EXPECT_EQ(((int32_t *)&before)[i], ((int32_t *)&live())[i]) << "field " << i;
    EXPECT_EQ(memcmp(&snapshot, &front()->snapshot, sizeof snapshot), 0);
    EXPECT_STREQ(front()->personal_name, "Night");
}

TEST_F(OptionsPresetsTest, FillPresetValues)
{
    // The record is zeroed once and then filled three times without clearing, so what one preset
    // sets must be overwritten by the next.
    AppOptionFields f = {};
    options_fill_preset(&f, OPTIONS_PRESET_TOASTER);
    EXPECT_EQ(f.scene_scale, 65);
    EXPECT_EQ(f.antialiasing, 0);
    EXPECT_EQ(f.modern_lighting, 0);
    EXPECT_EQ(f.shadow_maps, 0);
    // Car shadows stay on in this preset although modern_lighting is 0, so it is not simply
    // everything off.
    EXPECT_EQ(f.car_shadows, 1);
    options_fill_preset(&f, OPTIONS_PRESET_CLASSIC);
    EXPECT_EQ(f.ui_filter, 2);
    EXPECT_EQ(f.solar_hour, 5);
    EXPECT_EQ(f.speed_blur_amount, 0);
    options_fill_preset(&f, OPTIONS_PRESET_ENHANCED);
    EXPECT_EQ(f.antialiasing, 4);
    EXPECT_EQ(f.material_shading, 1);
    EXPECT_EQ(f.speed_fov_degrees, 8);
    // The built-in presets are numbered 0 to 3. The preset row's fifth choice, Modified, is not
    // one of them.
    EXPECT_EQ(options_preset_name(4), nullptr);
}
