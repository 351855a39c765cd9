/* The in-game options screen on the test disc's option project, driven
 * through the menu host as a player's inputs drive it: the build from the
 * page's templates, entering with its page and row switches, the resets
 * and links while editing, built-in presets with the screen's own
 * values, tweaks saved at once and kept over Cancel, OK with a size off
 * the list, the Field Size marking, the Tweaks page's group, scrolling
 * and keys, and a preset file previewed without touching the settings. */
#include "frontend/options/screen/options_screen.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_option.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

// Each test works in three steps: SetUp puts the fixture project on a disc file, open() loads a
// settings text and builds the screen from it, and enter() starts the page. A test reads the
// outcome from four places: the widgets in s, the draft in front->snapshot, the applied values in
// settings.live and the text of options.ini. The slot number indexes both s->rows and s->widgets,
// and these are filled only after open() has succeeded.
class OptionsScreenTest : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    AppSettings settings = {};
    // Members are initialised in the order they are declared, so the owner has to stand before
    // front and s, which are both taken from it.
    std::unique_ptr<OptionsFrontend> front_owner{new OptionsFrontend()};
    OptionsFrontend *front = front_owner.get();
    OptionsScreenState *s = &front_owner->screen;

    void SetUp() override
    {
        // The environment belongs to the whole process and TearDown does not clear it. A page, row
        // or preset path set by one test would otherwise steer the next one run in the same
        // process. A new variable used in a test here belongs in this list too.
        for (const char *name : {"KIVO_SETTINGS_PAGE", "KIVO_SETTINGS_ROW", "KIVO_SETTINGS_TWEAKS_CLOSED",
                                 "KIVO_TEST_PRESET_PATH", "KIVO_WINDOW_HIDDEN", "KIVO_PREVIEW_MODE"})
            fixture_set_env(name, nullptr);
        FixtureVolume volume;
        std::string error;
        ASSERT_TRUE(fixture_option_project().add_to(volume, &error)) << error;
        std::string path = dir.write("VX8.VOL", volume.build());
        disc = disc_open_volume(path.c_str(), nullptr);
        ASSERT_NE(disc, nullptr);
        // The load, the build and the screen all reach their state through this pointer, so it is
        // set before any test body runs. It makes front and s views of the very state that the
        // code under test changes.
        settings.frontend = front;
    }
    void TearDown() override
    {
        // The host was opened on the disc and therefore goes first. The published record is this
        // fixture's own settings member, so it is withdrawn before the fixture object dies and
        // leaves a dangling pointer behind.
        menu_close(host);
        disc_close_volume(disc);
        app_publish_settings(nullptr);
    }
    /* The settings from this options.ini text, and the screen built. */
    void open(const std::string &options = "")
    {
        // Even the empty default text is written as a file, so the load runs with files switched
        // on and later saves have a path. The settings must be loaded before the build, which
        // takes its values from them. The function returns void because the ASSERT macros need
        // that, and a failed one leaves only this function.
        std::string path = dir.write("options.ini", options);
        options_load_settings(&settings, 1, path.c_str());
        char error[256] = "";
        host = menu_open_project_plain(disc, "option", error, sizeof error);
        ASSERT_NE(host, nullptr) << error;
        testing::internal::CaptureStderr();
        options_build_screen(&settings, host);
        build_err = testing::internal::GetCapturedStderr();
        ASSERT_NE(s->root, nullptr);
    }
    int32_t page(const char *name)
    {
        // Looks the page up by its exact name, so the tests do not depend on the order of pages in
        // the fixture project. An unknown name gives -1.
        UiProject *p = menu_get_ui_project(host);
        for (int32_t i = 0; i < ui_page_count(p); i++)
            if (strcmp(ui_page_name(p, i), name) == 0)
                return i;
        return -1;
    }
    /* Enters the screen as "OptionRoot" does; stderr of the entry. */
    std::string enter()
    {
        // The page and row variables have to be set before this call, because they are read on
        // entry. The captured text names the page that was chosen, which lets a test check the
        // choice without looking at the rows.
        testing::internal::CaptureStderr();
        menu_start_page(host, page("ScreenRoot"));
        return testing::internal::GetCapturedStderr();
    }
    /* The player opens the slot's popup, moves to `index` and takes it. */
    void choose(int32_t slot, int32_t index)
    {
        // Input goes to the focused widget, so focus comes first. The first activation opens the
        // popup and the second takes the highlighted item; the highlight is written directly
        // instead of being walked there with keys. The index is the item's position and not its
        // value: choose(SCENE, 2) gives a scene scale of 65.
        UiWidget *w = s->widgets[slot];
        ASSERT_NE(w, nullptr) << slot;
        menu_set_focus(host, w);
        menu_input(host, MENU_INPUT_ACTIVATE);
        ASSERT_EQ(w->popup_open, 1) << slot;
        w->popup_highlight = index;
        menu_input(host, MENU_INPUT_ACTIVATE);
    }
    std::string item_text(int32_t slot, int32_t index)
    {
        // A missing item, a missing label and a label without text all come back as an empty
        // string, so a comparison fails with a readable message instead of a crash. The slot's
        // widget itself has to exist.
        UiWidget *item = ui_option_menu_item(s->widgets[slot], index);
        UiWidget *label = item ? ui_find_child(item, "label") : nullptr;
        return label && label->text ? label->text : "";
    }
    std::string shown(int32_t slot) { return item_text(slot, s->widgets[slot]->selection); }
    std::string text(const std::string &path)
    {
        std::vector<uint8_t> b = fixture_read_file(path);
        return std::string(b.begin(), b.end());
    }
    std::string options_ini() { return text(front->settings_path); }
    bool focused(int32_t slot) { return s->widgets[slot] && s->widgets[slot]->focused; }
    std::string tooltip() { return ui_find_child(s->root, "tooltip")->text ? ui_find_child(s->root, "tooltip")->text : ""; }
    std::string build_err;
};

// Slot numbers as the screen's arrays use them, with gaps because only the slots named in these
// tests are listed. Some tests use further slots by bare number, such as 24, 27, 29 and 31. The
// values must stay in step with the screen's own numbering.
enum { ASPECT = 0, RESOLUTION = 2, UPSCALING = 6, PRESET = 8, AA = 17, SCENE = 18, LIGHTING = 25, SKYBOX = 26,
       NIGHT_SKY = 40, SPEED = 41, DYNAMIC_FOV = 42, FOV_AMOUNT = 43, PHANTOMS = 54, FIELD = 55 };

} // namespace

TEST_F(OptionsScreenTest, BuiltFromThePageTemplates)
{
    open();
    EXPECT_NE(build_err.find("fsr: unavailable on this platform\n"), std::string::npos);
    EXPECT_STREQ(s->rows[AA]->name, "AntiAliasing");
    EXPECT_STREQ(s->rows[FIELD]->name, "Field Size");
    // The row is 512 wide. The label ends at 248 and the menu runs from 256 to 504, which leaves 8
    // between the two and 8 at the right edge.
    EXPECT_EQ(s->rows[AA]->w, 512);
    EXPECT_EQ(s->rows[AA]->h, 22);
    EXPECT_EQ(s->rows[AA]->x, 24);
    EXPECT_EQ(s->widgets[AA]->x, 256);
    EXPECT_EQ(s->widgets[AA]->x + s->widgets[AA]->w, 504) << "the menu keeps the template's margin on the right";
    EXPECT_EQ(ui_option_menu_count(s->widgets[AA]), 5);
    // Seven items are the six listed sizes and, at index 6, the item for a size off the list. The
    // field sizes run from 6 to 100, one item each, which gives 95; item i therefore stands for i
    // + 6 cars. The popup's items are 24 apart, so item 3 lies at 72.
    EXPECT_EQ(ui_option_menu_count(s->widgets[RESOLUTION]), 7);
    EXPECT_EQ(ui_option_menu_count(s->widgets[FIELD]), 95);
    EXPECT_EQ(item_text(SCENE, 5), "125%");
    EXPECT_EQ(ui_option_menu_item(s->widgets[AA], 3)->y, 72);
    EXPECT_EQ(ui_option_menu_item(s->widgets[UPSCALING], 2)->insensitive, 1) << "no FSR here";
    UiWidget *popup_bg = ui_find_child(ui_find_child(ui_find_child(s->widgets[AA], "popup"), "vbox"), "bg");
    EXPECT_STREQ(popup_bg->kind, "ColorFace");
    EXPECT_EQ(popup_bg->color_override[2], 155);
    UiWidget *label = ui_find_child(s->rows[AA], "label");
    EXPECT_STREQ(label->text, "Anti-Aliasing");
    EXPECT_EQ(label->x + label->w, 248);
    EXPECT_EQ(s->pane->x, 40);
    EXPECT_EQ(s->pane->w, 560);
    EXPECT_EQ(ui_find_child(s->pane, "Wide"), nullptr);
    EXPECT_NE(s->load_preset, nullptr);
    EXPECT_STREQ(ui_find_child(s->save_preset, "label")->text, "Export preset...");
    EXPECT_EQ(s->widgets[66]->color_override[0], 0) << "the bars carry their colour in the layout";
}

TEST_F(OptionsScreenTest, ProjectsWithoutTheTemplatesStayUnbuilt)
{
    FixtureVolume volume;
    FixtureMenuProject p;
    p.name = "option";
    p.layout_name = "OptionProject";
    p.pages = {{"OptionRoot", "", {}}, {"ScreenRoot", "children [1] { Composite { name string {\"Pane\"} } }", {}}};
    ASSERT_TRUE(p.add_to(volume));
    // This test needs a project whose "ScreenRoot" holds nothing but an empty pane, so it swaps
    // the disc that SetUp opened. The old one is closed here and the new one is left in the same
    // member for TearDown to close.
    disc_close_volume(disc);
    disc = disc_open_volume(dir.write("other.vol", volume.build()).c_str(), nullptr);
    options_load_settings(&settings, 0, nullptr);
    char error[256];
    host = menu_open_project_plain(disc, "option", error, sizeof error);
    ASSERT_NE(host, nullptr);
    options_build_screen(&settings, host);
    // The build gives no result to test. A null root is the sign that it stopped, and the widget
    // slots must then be empty as well.
    EXPECT_EQ(s->root, nullptr);
    EXPECT_EQ(s->widgets[0], nullptr);
}

TEST_F(OptionsScreenTest, EnteringChoosesThePage)
{
    open();
    // The value -8 lies below the page numbers 0 to 6 used in these tests, and the entry still
    // ends on a valid page with a focused row.
    fixture_set_env("KIVO_SETTINGS_PAGE", "-8");
    EXPECT_EQ(enter(), "video settings: page Graphics\n");
    EXPECT_TRUE(focused(AA));
    EXPECT_TRUE(s->rows[AA]->visible);
    EXPECT_FALSE(s->rows[ASPECT]->visible);
    // Calling rfind with position 0 looks for the text at the very start only, so a result of 0
    // means "begins with". The same form is used below on the saved file.
    EXPECT_EQ(tooltip().rfind("Original retains the previous renderer.", 0), 0u);
    EXPECT_FALSE(s->load_preset->visible);
    // Seven rows of 22 and 50 more put the buttons at 204, and another 38 gives the pane a height
    // of 242. The Presets page further down has three rows, but 86 instead of 50 below them: 66 +
    // 86 = 152.
    EXPECT_EQ(s->buttons->y, 22 * 7 + 50);
    EXPECT_EQ(s->pane->h, 22 * 7 + 50 + 38);

    /* from "OptionRoot": the entry that has the focus names the page */
    fixture_set_env("KIVO_SETTINGS_PAGE", nullptr);
    // With the page variable unset the choice comes from the focus, so "OptionRoot" has to be
    // started and its entry focused before enter() leaves that page. The row variable, 55, then
    // picks the field size slot within the page.
    menu_start_page(host, page("OptionRoot"));
    UiWidget *tweaks = ui_find_child(ui_page_root(menu_get_ui_project(host), page("OptionRoot")), "PcTweaks");
    menu_set_focus(host, tweaks);
    fixture_set_env("KIVO_SETTINGS_ROW", "55");
    EXPECT_EQ(enter(), "video settings: page Tweaks\n");
    EXPECT_TRUE(focused(FIELD));
    // The view is 9 * 22 + 6 = 204 high. The focused row has fourteen rows above it, so it spans
    // 308 to 330. The content has to move to 204 - 330 = -126 for the row's lower edge to meet the
    // lower edge of the view.
    options_scroll_focus();
    EXPECT_EQ(s->space->y, s->scroll->h - (22 * 14 + 22)) << "the last row scrolled into view";
    EXPECT_EQ(s->scroll->h, 22 * 9 + 6);

    fixture_set_env("KIVO_SETTINGS_ROW", nullptr);
    fixture_set_env("KIVO_SETTINGS_PAGE", "5");
    EXPECT_EQ(enter(), "video settings: page Presets\n");
    EXPECT_TRUE(s->load_preset->visible);
    EXPECT_EQ(s->rows[PRESET]->y, 0);
    EXPECT_EQ(s->buttons->y, 22 * 3 + 86);
}

TEST_F(OptionsScreenTest, CustomSizeKeptThroughOk)
{
    // 1366 x 768 is not among the listed sizes, so the extra item at index 6 becomes visible,
    // carries the size as its text and is selected.
    open("graphics.width=1366\ngraphics.height=768\ngraphics.upscaling=0\n");
    fixture_set_env("KIVO_SETTINGS_PAGE", "0");
    enter();
    EXPECT_EQ(s->widgets[RESOLUTION]->selection, 6);
    UiWidget *custom = ui_option_menu_item(s->widgets[RESOLUTION], 6);
    EXPECT_EQ(custom->visible, 1);
    EXPECT_EQ(shown(RESOLUTION), "1366 x 768");
    // Another option is changed so that OK has something to apply. The extra item stays selected
    // meanwhile, and the size must come out of OK unchanged instead of snapping to a listed one.
    choose(ASPECT, 1);
    menu_set_focus(host, ui_find_child(s->buttons, "OK"));
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(settings.live.width, 1366);
    EXPECT_EQ(settings.live.aspect_ratio, 1);
    EXPECT_NE(options_ini().find("graphics.width=1366\n"), std::string::npos);
    EXPECT_EQ(menu_get_current_page(host), page("OptionRoot")) << "OK goes back to the option page";
    enter();
    choose(RESOLUTION, 3);
    EXPECT_EQ(front->snapshot.width, 1920);
    EXPECT_EQ(settings.live.width, 1366) << "only OK applies the size";
}

TEST_F(OptionsScreenTest, ResetsAndLinksWhileEditing)
{
    open("graphics.upscaling=2\ngraphics.scene_scale=50\n");
    fixture_set_env("KIVO_SETTINGS_PAGE", "1");
    enter();
    EXPECT_EQ(s->widgets[UPSCALING]->selection, 2);
    // Anti-aliasing, upscaling and scene scale exclude each other in part. Taking item 3 here sets
    // upscaling back to Native, and the scene scale shows the 50 that was loaded. Choosing a scene
    // scale next sets anti-aliasing back to Original. Both edits touch only the snapshot; the live
    // 4 is the default, as the file does not name that key.
    choose(AA, 3);
    EXPECT_EQ(shown(UPSCALING), "Native");
    EXPECT_EQ(shown(SCENE), "50%") << "the live scene scale";
    EXPECT_EQ(front->snapshot.antialiasing, 3);
    EXPECT_EQ(shown(PRESET), "Modified");
    EXPECT_EQ(tooltip(), "Custom settings (modified preset). Apply with OK.");
    choose(SCENE, 2);
    EXPECT_EQ(shown(AA), "Original");
    EXPECT_EQ(front->snapshot.scene_scale, 65);
    EXPECT_EQ(settings.live.antialiasing, 4) << "the live settings wait for OK";


    fixture_set_env("KIVO_SETTINGS_PAGE", "2");
    enter();
    // Lighting is a master switch: turning it off pulls slots 24 and 29 to their first item and
    // clears HDR and car shadows in the draft, though none of them was chosen by hand. The skybox
    // does the same for the time of day and the night sky.
    choose(LIGHTING, 0);
    EXPECT_EQ(s->widgets[24]->selection, 0) << "shadow maps follow";
    EXPECT_EQ(s->widgets[29]->selection, 0);
    EXPECT_EQ(front->snapshot.hdr, 0);
    EXPECT_EQ(front->snapshot.car_shadows, 0);
    choose(SKYBOX, 0);
    EXPECT_EQ(s->widgets[27]->selection, 5) << "12:00";
    EXPECT_EQ(s->widgets[NIGHT_SKY]->selection, 0);
    choose(SKYBOX, 1);
    EXPECT_EQ(s->widgets[27]->selection, 24) << "the course's own time";
    EXPECT_EQ(front->snapshot.solar_cycle, 1);
}

TEST_F(OptionsScreenTest, BuiltInPresetsWithTheScreensValues)
{
    // The file has no modified line, which counts as 0, so the preset is shown as Enhanced
    // although the assist line differs from it. Taking a built-in preset then overwrites that
    // tweak too, and assist_line goes back to 0.
    open("tweaks.assist_line=1\n");
    fixture_set_env("KIVO_SETTINGS_PAGE", "5");
    enter();
    EXPECT_EQ(shown(PRESET), "Enhanced");
    choose(PRESET, 3);
    EXPECT_EQ(front->snapshot.scene_scale, 65);
    EXPECT_EQ(front->snapshot.antialiasing, 4) << "Edge AA also for Toaster";
    EXPECT_EQ(front->snapshot.modern_lighting, 1);
    EXPECT_EQ(front->snapshot.assist_line, 0);
    menu_set_focus(host, ui_find_child(s->buttons, "OK"));
    menu_input(host, MENU_INPUT_ACTIVATE);
    // Nothing was edited between taking the preset and pressing OK, so the file starts with its
    // name and modified=0. The single edit after the next entry is enough to show Modified.
    EXPECT_EQ(options_ini().rfind("preset=Toaster\nmodified=0\n", 0), 0u);
    EXPECT_EQ(settings.live.scene_scale, 65);
    enter();
    EXPECT_EQ(shown(PRESET), "Toaster");
    choose(31, 0);
    EXPECT_EQ(shown(PRESET), "Modified");
    EXPECT_FALSE(s->load_preset->visible) << "Preset Files off hides the file buttons";
}

TEST_F(OptionsScreenTest, TweaksApplyAtOnceAndSurviveCancel)
{
    open();
    fixture_set_env("KIVO_SETTINGS_PAGE", "6");
    enter();
    EXPECT_EQ(s->widgets[FOV_AMOUNT]->insensitive, 1);
    EXPECT_FLOAT_EQ(s->rows[FOV_AMOUNT]->opacity, 0.4f);
    // Choosing the switch has two effects without OK: the dependent amount row becomes usable, and
    // the value reaches both the live record and the file.
    choose(DYNAMIC_FOV, 1);
    EXPECT_EQ(s->widgets[FOV_AMOUNT]->insensitive, 0);
    EXPECT_EQ(settings.live.speed_fov, 1);
    EXPECT_NE(options_ini().find("tweaks.speed_fov=1\n"), std::string::npos);
    // Phantoms sit on the same page but follow the OK rule. The draft now holds both kinds of
    // change, and the save made for a tweak must not carry this one along: after Cancel the file
    // still reads race.phantoms=0.
    choose(PHANTOMS, 1);
    EXPECT_EQ(settings.live.phantoms, 0) << "phantoms wait for OK";
    menu_set_focus(host, ui_find_child(s->buttons, "Cancel"));
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(settings.live.speed_fov, 1);
    EXPECT_NE(options_ini().find("tweaks.speed_fov=1\n"), std::string::npos);
    EXPECT_NE(options_ini().find("race.phantoms=0\n"), std::string::npos);
}

TEST_F(OptionsScreenTest, FieldSizeMarking)
{
    // 21 is the first size that gets the warning text and colour. Item 14 chosen below is 14 + 6 =
    // 20 cars, the largest size without them, so the two values test both sides of the limit.
    open("race.field_size=21\n");
    fixture_set_env("KIVO_SETTINGS_PAGE", "6");
    enter();
    UiWidget *label = s->widgets[65];
    EXPECT_EQ(s->widgets[FIELD]->insensitive, 1) << "dimmed while Phantom Opponents is off";
    EXPECT_FLOAT_EQ(s->rows[FIELD]->opacity, 0.4f);
    EXPECT_STREQ(label->text, "Field Size - Experimental above 20 cars");
    EXPECT_EQ(label->color_set, 1);
    EXPECT_EQ(label->color_override[0], 235);
    EXPECT_EQ(s->widgets[66]->visible, 1);
    choose(PHANTOMS, 1);
    EXPECT_EQ(s->widgets[FIELD]->insensitive, 0);
    choose(FIELD, 14);
    EXPECT_STREQ(label->text, "Field Size");
    EXPECT_EQ(label->color_set, 0);
    EXPECT_EQ(s->widgets[69]->visible, 0);
}

TEST_F(OptionsScreenTest, SenseOfSpeedGroupAndPageKeys)
{
    open();
    fixture_set_env("KIVO_SETTINGS_PAGE", "6");
    // Starts with the group closed, which leaves Phantoms after four rows, at 88. Opening the
    // group inserts nine rows and moves it to 22 * 13 = 286.
    fixture_set_env("KIVO_SETTINGS_TWEAKS_CLOSED", "1");
    enter();
    EXPECT_FALSE(s->rows[DYNAMIC_FOV]->visible);
    EXPECT_EQ(s->rows[PHANTOMS]->y, 22 * 4);
    choose(SPEED, 1);
    EXPECT_TRUE(s->rows[DYNAMIC_FOV]->visible);
    EXPECT_EQ(s->rows[PHANTOMS]->y, 22 * 13);
    EXPECT_EQ(shown(PRESET), "Enhanced") << "opening the group is no settings change";
    menu_set_focus(host, s->widgets[SPEED]);
    // The first key code moves the focus one row on and the second one moves it back. Slot 43 is
    // disabled because Dynamic FOV is off, so the focus goes from 42 to 44, and from there back to
    // 42.
    menu_key_event(host, 65492, 0);
    EXPECT_TRUE(focused(DYNAMIC_FOV));
    menu_key_event(host, 65492, 0);
    EXPECT_TRUE(focused(44)) << "FOV Amount is disabled and skipped";
    menu_key_event(host, 65490, 0);
    EXPECT_TRUE(focused(DYNAMIC_FOV));
    choose(SPEED, 0);
    EXPECT_TRUE(focused(SPEED));
    EXPECT_FALSE(s->rows[DYNAMIC_FOV]->visible);
}

TEST_F(OptionsScreenTest, PresetFileIsPreviewedWithoutTouchingTheSettings)
{
    std::string file = dir.write("night.kivopreset", "KivoEnginePreset=1\nname=Night\ngraphics.modern_lighting=0\n"
                                                     "graphics.antialiasing=1\n");
    open();
    // The load and save buttons take their file from this variable, so the test has no file dialog
    // to answer. It is pointed at another file before the export below.
    fixture_set_env("KIVO_TEST_PRESET_PATH", file.c_str());
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    fixture_set_env("KIVO_SETTINGS_PAGE", "5");
    enter();
    // Both copies are taken after entering and before the load, so any difference found later
    // comes from the preview. The record is compared as raw bytes, which covers fields that no
    // other check here names.
    std::string before = options_ini();
    AppOptionFields live = settings.live;
    menu_set_focus(host, s->load_preset);
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(tooltip(), "Preset loaded as a preview. Review the options, then OK to apply or Cancel.");
    EXPECT_EQ(memcmp(&live, &settings.live, sizeof live), 0);
    // During the preview the name Night exists only on the screen. The store keeps Enhanced until
    // OK, which then writes Night with modified=0 because the preset was not edited.
    EXPECT_STREQ(front->store.preset, "Enhanced");
    EXPECT_EQ(options_ini(), before);
    EXPECT_EQ(shown(PRESET), "Night");
    EXPECT_EQ(front->snapshot.modern_lighting, 0);
    EXPECT_EQ(front->snapshot.antialiasing, 1);
    menu_set_focus(host, ui_find_child(s->buttons, "OK"));
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(options_ini().rfind("preset=Night\nmodified=0\n", 0), 0u);
    EXPECT_EQ(settings.live.antialiasing, 1);

    std::string out = dir.file("out.kivopreset");
    fixture_set_env("KIVO_TEST_PRESET_PATH", out.c_str());
    enter();
    menu_set_focus(host, s->save_preset);
    menu_input(host, MENU_INPUT_ACTIVATE);
    EXPECT_EQ(tooltip(), "Preset saved. OK applies the current draft; Cancel keeps your settings.");
    // The exported file carries the name "Fixture preset" and not Night, the preset that is in
    // force at this point.
    EXPECT_NE(text(out).find("name=Fixture preset\n"), std::string::npos);
    menu_set_focus(host, s->save_preset);
    menu_key_event(host, 65364, 0);
    EXPECT_TRUE(ui_find_child(s->buttons, "OK")->focused);
}

TEST_F(OptionsScreenTest, MenuInputRewritesKeysAndFollowsTheDevice)
{
    open();
    // Each row gives a key, the text that came with it, whether a controller sent it, the desktop
    // menu switch and the key expected afterwards. W, A, S and D become arrows only with the
    // switch on, no text and no controller. A W that arrives with the text "w" stays a letter, so
    // typing still works.
    struct Case {
        int32_t key;
        const char *text;
        uint32_t pad;
        int desktop;
        int32_t after;
    } cases[] = {
        {SDLK_w, "", 0, 1, SDLK_UP},  {SDLK_a, "", 0, 1, SDLK_LEFT}, {SDLK_s, "", 0, 1, SDLK_DOWN},
        {SDLK_d, "", 0, 1, SDLK_RIGHT}, {SDLK_w, "", 0, 0, SDLK_w},  {SDLK_w, "w", 0, 1, SDLK_w},
        {SDLK_w, "", 1, 1, SDLK_w},   {SDLK_q, "", 0, 1, SDLK_q},
    };
    for (const Case &c : cases) {
        InputEvent e = {};
        e.key = c.key;
        snprintf(e.text, sizeof e.text, "%s", c.text);
        e.from_controller = c.pad;
        // The event is rewritten in place, and a return of 0 leaves it to be handled further. The
        // absolute mouse event below returns 1 instead.
        EXPECT_EQ(options_menu_desktop_input(host, c.desktop, &e), 0);
        EXPECT_EQ(e.key, c.after) << c.key << " " << c.text << " " << c.desktop;
    }
    InputEvent mouse = {};
    mouse.is_mouse = 1;
    mouse.absolute = 1;
    EXPECT_EQ(options_menu_desktop_input(host, 1, &mouse), 1);

    UiProject *project = menu_get_ui_project(host);
    InputEvent pad = {};
    pad.from_controller = 1;
    // The prompt style follows the last device: a controller brings its own style, here 2, and a
    // key brings 1. With the desktop switch off the style is 0 even for a controller. The last
    // call checks that the main loop's own input record leads to the same result.
    pad.controller_style = 2;
    options_menu_input_device(host, 1, &pad);
    EXPECT_EQ(project->prompt_style, 2);
    InputEvent key = {};
    key.key = SDLK_RETURN;
    options_menu_input_device(host, 1, &key);
    EXPECT_EQ(project->prompt_style, 1);
    options_menu_input_device(host, 0, &pad);
    EXPECT_EQ(project->prompt_style, 0);
    AppOptionsInput from_loop = {};
    from_loop.from_controller = 1;
    from_loop.controller_style = 2;
    options_menu_input(host, &from_loop, 1, 0);
    EXPECT_EQ(project->prompt_style, 2);

    /* a dialog: no mouse, or a mouse outside the screen, picks nothing */
    UiWidget *ok = ui_find_child(s->buttons, "OK");
    // The 9 is there so that the call has to write the 0; a click value left untouched would fail
    // the next check.
    int32_t click = 9;
    EXPECT_EQ(options_dialog_pick(project, 1, &ok, 1, &key, &click), -1);
    EXPECT_EQ(click, 0);
    EXPECT_EQ(project->pointer_active, 0);
    mouse.mouse_action = INPUT_MOUSE_LEFT_UP;
    EXPECT_EQ(options_dialog_pick(project, 1, &ok, 1, &mouse, &click), -1);
    mouse.absolute = 0;
    EXPECT_EQ(options_dialog_pick(project, 1, &ok, 1, &mouse, &click), -1);
}
