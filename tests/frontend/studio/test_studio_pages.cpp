/* The studio's options page and binding picker, in process: the rows of
 * every tab with and without a settings record, the value texts and the
 * steps of the studio's own rows, the page's keys and its hit test, the
 * picker's rules over pad maps, its keys and pointer, its self-check,
 * and video.ini written with only the changed parts. */
#include "frontend/studio/pages/pages.h"

#include "frontend/options/options.h"
#include "frontend/studio/studio_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_font.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shared state for the tests below. The studio keeps its status, launcher configuration, pad
// settings, scene and room look outside this object, so they would carry over from one test to the
// next if SetUp did not put them back.
class StudioPagesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // settings borrows the frontend record through a plain pointer, while the unique_ptr
        // member keeps the ownership. Tests read and write front directly and see the same record
        // that the studio reaches through settings.
        settings.frontend = front.get();
        studio_set_status(nullptr, "");
        studio_set_launcher_config(nullptr);
        studio_pad_settings_reset();
        scene_select(nullptr, 0);
        studio_set_room_look(0, 0);
    }
    void TearDown() override
    {
        // Some tests publish the address of the settings member, so it has to be withdrawn before
        // the fixture is destroyed.
        app_publish_settings(nullptr);
        studio_set_status(nullptr, "");
        studio_pad_settings_reset();
    }
    // Goes through a real options.ini in the temporary directory, so the rows are tested with
    // parsed settings. A test may call it several times, and each call loads the new text into the
    // same settings record.
    void load(const std::string &options)
    {
        std::string path = dir.write("options.ini", options);
        options_load_settings(&settings, 1, path.c_str());
    }
    std::vector<int32_t> rows(int category)
    {
        // The callee fills this array and returns how many entries it used, and just those are
        // copied out. The constant therefore has to cover the longest tab, and ADVANCED alone
        // lists 23 rows.
        int32_t ids[STUDIO_CATEGORY_ROWS];
        int n = studio_category_rows(category, ids);
        return std::vector<int32_t>(ids, ids + n);
    }
    std::string value(int32_t id)
    {
        // The look is read afresh on each call, so a value asked for straight after
        // studio_room_step already shows the new theme or colour.
        int32_t dark, light;
        studio_room_look(&dark, &light);
        char out[160];
        // The returned text may live in the local buffer. Converting it to std::string copies it
        // before that buffer goes out of scope.
        return studio_row_value_text(id, dark, light, out, sizeof out);
    }
    std::vector<std::string> labels(int category)
    {
        std::vector<std::string> out;
        for (int32_t id : rows(category))
            out.push_back(studio_row_label(id));
        return out;
    }
    static SDL_Event key(SDL_Keycode k, uint16_t mod = 0)
    {
        // Zeroing the event first leaves every field that is not set here, such as the repeat
        // count, at zero.
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        return e;
    }
    FixtureTempDir dir;
    AppSettings settings = {};
    std::unique_ptr<OptionsFrontend> front{new OptionsFrontend()};
};

} // namespace

TEST_F(StudioPagesTest, EveryTabListsItsRows)
{
    /* no settings record: no preset rows, all fifteen Tweaks rows, "-" values */
    EXPECT_EQ(rows(0), (std::vector<int32_t>{-1, -2, -3, 18}));
    EXPECT_EQ(rows(6).size(), 15u);
    EXPECT_EQ(value(18), "-");

    load("interface.preset_tools=1\n");
    // With the preset tools on, two rows are inserted between Scene and PC Preset, so PC Preset
    // moves from index 3 to index 5. Labels are compared here because they make that order
    // visible.
    EXPECT_EQ(labels(0), (std::vector<std::string>{"Theme", "Light Colour", "Scene", "Import preset...",
                                                   "Export preset...", "PC Preset"}));
    load("interface.preset_tools=0\n");
    EXPECT_EQ(rows(0), (std::vector<int32_t>{-1, -2, -3, 18})) << "Preset Files off";
    // Ids 1000 to 1006 are the studio's seven volume rows, -4 is the music folder and 38 to 40
    // come from the options table. Later tests rely on the positions: the folder is at index 7 and
    // the last row at index 10.
    EXPECT_EQ(rows(3), (std::vector<int32_t>{1000, 1001, 1002, 1003, 1004, 1005, 1006, -4, 38, 39, 40}));
    std::vector<int32_t> controls = rows(4);
    ASSERT_EQ(controls.size(), 12u);
    // Row 2000 chooses the player, and the binding rows follow it in function order, so the id is
    // 2001 plus the function number: Steering is 2001, Gas is 2002 and Brake is 2003.
    EXPECT_EQ(controls.front(), 2000);
    EXPECT_EQ(controls.back(), 2011);
    EXPECT_EQ(studio_row_label(2002), std::string("Gas"));

    std::vector<std::string> advanced = labels(7);
    ASSERT_EQ(advanced.size(), 23u);
    EXPECT_EQ(std::vector<std::string>(advanced.begin(), advanced.begin() + 11),
              (std::vector<std::string>{"3D Resolution", "Realistic Lighting", "Material Shading", "Shadow Maps",
                                        "Car Shadows", "Reflection Quality", "Anti-Aliasing", "HDR", "Sun Rays",
                                        "Ambient Occlusion", "Night Sky"}));
    EXPECT_EQ(advanced[11], "Desktop Input") << "then the Interface rows";

    /* Sense of Speed closed hides its nine switches; Enter on it opens
     * them and keeps the cursor on it */
    options_row_set(&settings, OPTIONS_ROW_SPEED, 0);
    // The switch itself, row 45, stays along with 55 to 59. That makes six rows out of fifteen,
    // with the nine in between left out.
    EXPECT_EQ(rows(6), (std::vector<int32_t>{45, 55, 56, 57, 58, 59}));
    StudioUi ui = {};
    studio_layout(&ui, 640, 448);
    ASSERT_EQ(studio_options_open(&ui, 6, 0), 1);
    SDL_Event enter = key(SDLK_RETURN);
    studio_options_event(&ui, &enter);
    // The page keeps its own count and id list, so this checks that the Enter event rebuilt them
    // and did not merely change the setting.
    EXPECT_EQ(studio_options_page()->count, 15);
    EXPECT_EQ(studio_options_page()->cursor, 0);
    /* closing it again with the cursor on the last row pulls the cursor in */
    studio_options_page()->cursor = 14;
    // This step changes the setting without going through a page event, so the open page first
    // meets the shorter list when the next key arrives. Down from 14 gives 15 modulo 15, which is
    // 0 and also lies within the six rows that remain.
    studio_row_step(OPTIONS_ROW_SPEED, 1);
    SDL_Event down = key(SDLK_DOWN);
    studio_options_event(&ui, &down);
    EXPECT_EQ(studio_options_page()->cursor, 0) << "Down wraps over fifteen rows";
}

TEST_F(StudioPagesTest, ValueTextsAndSteps)
{
    load("");
    // Pairs a value index of row 21 with the full text shown for it. The frame rate note appears
    // for the three low resolutions and is absent at 125%.
    struct Case {
        int32_t index;
        const char *text;
    } resolution[] = {{0, "35%  (about 143 fps on the reference card)"},
                      {1, "50%  (about 119 fps on the reference card)"},
                      {2, "65%  (about 99 fps on the reference card)"},
                      {5, "125%"}};
    for (const Case &c : resolution) {
        options_row_set(&settings, 21, c.index);
        EXPECT_EQ(value(21), c.text) << c.index;
    }
    // The flag alone adds the suffix. The preset name in front of it stays the same, so a change
    // made by hand does not hide which preset it started from.
    front->store.modified = 0;
    EXPECT_EQ(value(18), "Enhanced");
    front->store.modified = 1;
    EXPECT_EQ(value(18), "Enhanced (modified)");

    /* the game volumes in whole percent, 8 a step, within 0..128 */
    studio_load_pad_settings();
    // Row 1002 maps to volumes[2], that is, the id minus 1000. The percentage is rounded: 120 of
    // 128 is 93.75 and shows as 94%, and one step down gives 112, which is 87.5 and shows as 88%.
    studio_pad_settings()->volumes[2] = 120;
    EXPECT_EQ(value(1002), "94%");
    studio_row_step(1002, -1);
    EXPECT_EQ(studio_pad_settings()->volumes[2], 112);
    EXPECT_EQ(value(1002), "88%");
    // A step marks the part of the settings it touched. Saving depends on these marks, so a volume
    // step must not set the mark of a pad.
    EXPECT_EQ(*studio_pad_marks(), BINDING_MARK_VOLUMES);
    studio_pad_settings()->volumes[0] = 0;
    // A step down from 0 is held at 0, and the step up from 124 below would reach 132 but is held
    // at 128.
    studio_row_step(1000, -1);
    EXPECT_EQ(value(1000), "0%");
    studio_pad_settings()->volumes[0] = 124;
    studio_row_step(1000, 1);
    EXPECT_EQ(studio_pad_settings()->volumes[0], 128);

    /* the room's rows wrap */
    EXPECT_EQ(value(-1), "Light");
    studio_room_step(-1, 1);
    EXPECT_EQ(value(-1), "Dark");
    // SetUp left the colour at index 0, which is White, so one step back lands on the last colour
    // in the list and one step forward returns to White.
    studio_room_step(-2, -1);
    EXPECT_EQ(value(-2), "Pink");
    studio_room_step(-2, 1);
    EXPECT_EQ(value(-2), "White");
    EXPECT_EQ(value(-3), "Room");
    // One step back from Room at index 0 wraps to index 35, the last scene. The selection is
    // shared with the backdrop, so it is checked through scene_selected as well as through the
    // row's text.
    studio_room_step(-3, -1);
    EXPECT_EQ(scene_selected(), 35) << "the row chooses the backdrop";
    EXPECT_EQ(value(-3), "Lagoon Maze");
    EXPECT_EQ(scene_index_by_code("ss_times"), 7);
    // An unknown code falls back to index 0, the same index that Room has, so a stale or misspelt
    // scene code still gives a valid backdrop.
    EXPECT_EQ(scene_index_by_code("nowhere"), 0);

    EXPECT_EQ(value(2000), "Player 1");
    studio_row_step(2000, 1);
    // The binding values below are read after this switch, with Player 2 chosen and nothing
    // remapped.
    EXPECT_EQ(value(2000), "Player 2");
    EXPECT_EQ(value(2001), "Left Stick") << "the defaults steer with the left stick";
    EXPECT_EQ(value(2002), "South / A");

    char hint[512];
    EXPECT_STREQ(studio_row_hint_text(1002, hint, sizeof hint), "Race Music: The game's own volume for it.");
    EXPECT_STREQ(studio_row_hint_text(2003, hint, sizeof hint),
                 "Brake: Open the list, choose a button and confirm. Cancel keeps the current mapping.");
    EXPECT_STREQ(studio_row_hint_text(3000, hint, sizeof hint),
                 "Import or export a personal preset file. Display and save paths stay local.");
    // A message in the frontend record takes the place of the row's normal hint, which is how a
    // failed action reaches the user.
    snprintf(front->message, sizeof front->message, "Could not open the Music folder.");
    EXPECT_STREQ(studio_row_hint_text(3001, hint, sizeof hint), "Could not open the Music folder.");
}

TEST_F(StudioPagesTest, LauncherIniKeepsTheRoomsLook)
{
    // The studio holds a pointer to this record, and the record holds the path to write. No save
    // call follows the steps, so each room step has to write launcher.ini itself and keep what the
    // steps before it had set.
    LauncherConfig config = {};
    snprintf(config.path, sizeof config.path, "%s", dir.file("launcher.ini").c_str());
    studio_set_launcher_config(&config);
    studio_room_step(-2, 1);
    // Seven steps on from index 0 reach the scene whose code is ss_times. The file stores that
    // code and not the index.
    studio_room_step(-3, 7);
    studio_room_step(-1, 1);
    LauncherConfig back = {};
    ASSERT_EQ(settings_read_launcher_ini(&back, config.path), 1);
    EXPECT_EQ(back.theme, 1);
    EXPECT_EQ(back.mood, 1);
    EXPECT_STREQ(back.scene, "ss_times");
    // config is a local variable, so the studio has to drop its pointer before this function
    // returns.
    studio_set_launcher_config(nullptr);
}

TEST_F(StudioPagesTest, TabsRowsAndTheHitTest)
{
    load("interface.preset_tools=0\n");
    StudioUi ui = {};
    studio_layout(&ui, 960, 720);
    StudioPanelRect r;
    studio_options_rect(&r, &ui, 0);
    // The expected positions are given in layout units and multiplied by this scale, so they do
    // not depend on the window size chosen above.
    float s = studio_ui_scale(&ui);
    EXPECT_FLOAT_EQ(r.value_edge, r.x + 270.0f * s);
    EXPECT_FLOAT_EQ(studio_tab_x(&ui, 0), 12.0f * s);
    // The hit test answers with a row index from 0 upwards, -10 for the first tab and -1 for
    // nothing. A tab reaches 6 units beyond its text on either side, so 7 units to the left misses
    // and exactly 6 still hits.
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + studio_tab_x(&ui, 0) - 7.0f * s, r.tab_line), -1);
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + studio_tab_x(&ui, 0), r.tab_line), -10);
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + studio_tab_x(&ui, 0) - 6.0f * s, r.tab_line), -10);
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + studio_tab_x(&ui, 0) + studio_tab_width(&ui, 0) + 5.9f * s,
                                 r.tab_line),
              -10) << "no text width without a face: the 6-unit margins meet";
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + 20 * s, r.first_row), 0);
    // A row's band is not centred on its text line. It ends less than 0.29 of a row height below
    // that line, so this point already belongs to row 1.
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + 20 * s, r.first_row + r.row_height * 0.29f), 1);
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + 20 * s, r.first_row + 3 * r.row_height), 3);
    // With the preset tools off this tab has rows 0 to 3, so a fifth line hits nothing.
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x + 20 * s, r.first_row + 4 * r.row_height), -1) << "below the last row";
    // Far enough past the value edge the answer is -2 and not the row index. A point left of the
    // panel gives -1 instead.
    EXPECT_EQ(studio_options_hit(&ui, 0, r.value_edge + 7 * s, r.first_row), -2);
    EXPECT_EQ(studio_options_hit(&ui, 0, r.x - 1, r.first_row), -1);

    /* the keys: Tab, e and Page Down forward, Shift+Tab, q and Page Up back, wrapping */
    ASSERT_EQ(studio_options_open(&ui, 0, 2), 1);
    EXPECT_EQ(studio_options_page()->cursor, 2);
    // The steps run one after another on the same open page, so each expected category follows
    // from the one before it. The last step goes back from tab 0 and wraps to tab 7.
    struct Step {
        SDL_Keycode key;
        uint16_t mod;
        int category;
    } steps[] = {{SDLK_TAB, 0, 1}, {SDLK_e, 0, 2}, {SDLK_PAGEDOWN, 0, 3}, {SDLK_TAB, KMOD_LSHIFT, 2},
                 {SDLK_q, 0, 1},   {SDLK_PAGEUP, 0, 0}, {SDLK_q, 0, 7}};
    for (const Step &st : steps) {
        SDL_Event e = key(st.key, st.mod);
        EXPECT_EQ(studio_options_event(&ui, &e), 1);
        EXPECT_EQ(studio_options_page()->category, st.category);
        // Changing the tab puts the cursor on the first row, because an index from the previous
        // tab might not exist in the new one.
        EXPECT_EQ(studio_options_page()->cursor, 0);
    }
    SDL_Event up = key(SDLK_UP);
    studio_options_event(&ui, &up);
    EXPECT_EQ(studio_options_page()->cursor, 22) << "Up wraps to ADVANCED's last row";
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    // A negative wheel value moves down the list. Unlike the arrow keys, the wheel does not wrap,
    // so a long scroll comes to rest on the last row.
    wheel.wheel.y = -1;
    studio_options_event(&ui, &wheel);
    EXPECT_EQ(studio_options_page()->cursor, 22) << "the wheel stops at the end";
    wheel.wheel.y = 1;
    studio_options_event(&ui, &wheel);
    EXPECT_EQ(studio_options_page()->cursor, 21);

    /* Right does nothing on the music folder; Escape closes the page */
    studio_options_open(&ui, 3, 7);
    ASSERT_EQ(studio_options_page()->ids[7], -4);
    SDL_Event right = key(SDLK_RIGHT);
    // The key counts as handled although it has no effect on this row. The message staying empty
    // shows that no failed attempt to open the folder was reported.
    EXPECT_EQ(studio_options_event(&ui, &right), 1);
    EXPECT_EQ(front->message[0], 0);
    SDL_Event esc = key(SDLK_ESCAPE);
    studio_options_event(&ui, &esc);
    EXPECT_EQ(studio_options_page()->open, 0);
}

TEST_F(StudioPagesTest, PickerChoicesAndAssignments)
{
    VideoIniSettings defaults;
    settings_video_defaults(&defaults);
    BindingMap base;
    // Turns a pad into one flat array: buttons come first at their own index, and the analog
    // entries follow from 16. So buttons[14] is entry 14 and analog[4] is entry 20.
    binding_map_from_pad(&base, &defaults.pads[0]);
    EXPECT_EQ(binding_current_choice(&base, 0), 1) << "left stick steers";
    // The default map has Gas in two places, entry 14 for South and entry 20 for the right stick
    // pushed up. The picker shows one choice per function, and the button is the one reported.
    EXPECT_EQ(binding_current_choice(&base, 1), 15) << "Gas on South / A";
    EXPECT_EQ(binding_current_choice(&base, 2), 16) << "Brake on West / X";
    EXPECT_STREQ(binding_choice_name(1, 15), "South / A");
    EXPECT_STREQ(binding_choice_name(1, 20), "Right Stick Down");
    EXPECT_STREQ(binding_choice_name(0, 3), "Left / Right Buttons");

    // Each case starts from the default map. In the first, entry 14 changes from Gas (4) to Brake
    // (5), Brake's old entries 15 and 21 become -1, and Gas survives in entry 20.
    struct Case {
        int function, choice;
        // The value -1 is an empty entry, 4 is Gas and 5 is Brake. For steering, -2 in entry 17
        // makes the right stick steer, while 0 and 1 in entries 7 and 5 are the two D-pad
        // directions.
        std::vector<std::pair<int, int32_t>> expect; /* entry, value */
        int current;
    } cases[] = {
        /* Brake to South: Gas loses South, Brake leaves West and the right stick */
        {2, 15, {{14, 5}, {15, -1}, {21, -1}, {20, 4}}, 15},
        /* Gas to Right Stick Up: every other place of Gas is cleared */
        {1, 19, {{14, -1}, {20, 4}}, 19},
        {1, 0, {{14, -1}, {20, -1}}, 0},
        /* Steering: Right Stick clears the left stick, the D-pad keeps steering */
        {0, 2, {{16, -1}, {17, -2}, {7, 0}, {5, 1}}, 2},
        {0, 3, {{16, -1}, {17, -1}, {7, 0}, {5, 1}}, 3},
        {0, 0, {{16, -1}, {7, -1}, {5, -1}}, 0},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps an earlier assignment from affecting a later one.
        BindingMap map = base;
        binding_assign(&map, c.function, c.choice);
        for (auto [entry, v] : c.expect)
            EXPECT_EQ(map.entry[entry], v) << c.function << " to " << c.choice << " entry " << entry;
        EXPECT_EQ(binding_current_choice(&map, c.function), c.current);
        // Starts at 1 because Steering is spread over several entries with different codes, so
        // counting a single code would not describe it.
        for (int f = 1; f < BINDING_FUNCTIONS; f++) {
            int places = 0;
            for (int32_t e : map.entry)
                places += e == binding_function_code(f);
            // Gas and Brake may hold a button and a stick direction at the same time, as they do
            // by default. Any other function may occupy at most one entry, whatever was assigned.
            EXPECT_LE(places, f == 1 || f == 2 ? 2 : 1) << "function " << f << " after " << c.function;
        }
    }

    /* a hostile map: codes 99 and -7 read as nothing; a choice writes valid codes */
    BindingMap odd;
    // No entry holds a code that belongs to a function, so every function has to read as None and
    // must not index out of range.
    for (int32_t &e : odd.entry)
        e = 99;
    odd.entry[3] = -7;
    for (int f = 0; f < BINDING_FUNCTIONS; f++)
        EXPECT_STREQ(binding_choice_name(f, binding_current_choice(&odd, f)), "None");
    // Assigning into such a map must still work: South takes the code for Gas, and the same choice
    // can be read back from it.
    binding_assign(&odd, 1, 15);
    EXPECT_EQ(odd.entry[14], 4);
    EXPECT_EQ(binding_current_choice(&odd, 1), 15);
}

TEST_F(StudioPagesTest, PickerKeysFooterAndConfirm)
{
    StudioUi ui = {};
    studio_layout(&ui, 640, 448);
    studio_load_pad_settings();
    // Points into the studio's live pad settings, so the checks below see a confirmed choice
    // without loading anything again.
    VideoIniPad *pad = &studio_pad_settings()->pads[0];
    pad->buttons[14] = 5; /* Brake holds South / A; Gas sits on the right stick */
    pad->buttons[15] = -1;
    // This is entry 20 of the flat map. With no button holding Gas, the picker opens on choice 19,
    // Right Stick Up.
    pad->analog[4] = 4;
    pad->analog[5] = -1;
    // A copy of the second player's pad, compared at the end to show that editing the first player
    // leaves it untouched.
    VideoIniPad second = studio_pad_settings()->pads[1];
    binding_picker_open(1);
    EXPECT_EQ(binding_picker()->choice, 19);
    char footer[128];
    SDL_Event e = key(SDLK_UP);
    // Four steps up take the highlight from 19 to 15, South / A, which Brake holds at this point.
    for (int i = 0; i < 4; i++)
        binding_picker_event(&ui, &e);
    EXPECT_EQ(binding_picker()->choice, 15);
    EXPECT_STREQ(binding_picker_footer(footer, sizeof footer), "Used by Brake. Reassigned only when confirmed.");
    EXPECT_EQ(pad->buttons[14], 5) << "nothing changes before the choice is confirmed";
    // Right moves 11 choices on, half of the list, and wraps over the 21 choices: 15 + 11 = 26,
    // which gives 5.
    e = key(SDLK_RIGHT);
    binding_picker_event(&ui, &e);
    EXPECT_EQ(binding_picker()->choice, 5) << "26 modulo 21";
    EXPECT_STREQ(binding_picker_footer(footer, sizeof footer), "Used by Ghost. Reassigned only when confirmed.")
        << "D-pad Up holds Ghost";
    e = key(SDLK_UP);
    for (int i = 0; i < 3; i++)
        binding_picker_event(&ui, &e);
    EXPECT_STREQ(binding_picker_footer(footer, sizeof footer), "Enter / A: confirm    Esc / B: cancel")
        << "LS holds nothing";
    e = key(SDLK_DOWN);
    // Three steps down lead from LS at 2 back to 5. Left then takes away 11, and -6 wraps to 15,
    // so Return confirms South / A.
    for (int i = 0; i < 3; i++)
        binding_picker_event(&ui, &e);
    e = key(SDLK_LEFT);
    binding_picker_event(&ui, &e);
    e = key(SDLK_RETURN);
    binding_picker_event(&ui, &e);
    EXPECT_EQ(binding_picker()->open, 0);
    EXPECT_EQ(pad->buttons[14], 4);
    BindingMap map;
    binding_map_from_pad(&map, pad);
    // Brake's West button and right stick entry were emptied at the start, so losing South leaves
    // it without any place.
    EXPECT_STREQ(binding_choice_name(2, binding_current_choice(&map, 2)), "None") << "Brake lost South / A";
    EXPECT_EQ(*studio_pad_marks(), BINDING_MARK_PAD_1P);
    EXPECT_EQ(memcmp(&second, &studio_pad_settings()->pads[1], sizeof second), 0);

    /* the same button again changes nothing and marks nothing */
    *studio_pad_marks() = 0;
    // The list opens on the current choice, 15, and e still holds the Return key from above, so
    // the same choice is confirmed at once.
    binding_picker_open(1);
    binding_picker_event(&ui, &e);
    EXPECT_EQ(*studio_pad_marks(), 0);
    /* Up from None wraps to 20; Escape and a right click keep the map */
    binding_picker_open(2);
    EXPECT_EQ(binding_picker()->choice, 0);
    e = key(SDLK_UP);
    binding_picker_event(&ui, &e);
    EXPECT_EQ(binding_picker()->choice, 20);
    // Taken while the highlight stands on a different choice. Both ways of cancelling below have
    // to leave the pad identical to this copy.
    VideoIniPad kept = *pad;
    e = key(SDLK_ESCAPE);
    binding_picker_event(&ui, &e);
    EXPECT_EQ(binding_picker()->open, 0);
    binding_picker_open(2);
    SDL_Event click = {};
    click.type = SDL_MOUSEBUTTONDOWN;
    // The right button closes the list and counts as handled, so the page underneath does not
    // receive the same click.
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 100;
    click.button.y = 200;
    EXPECT_EQ(binding_picker_event(&ui, &click), 1);
    EXPECT_EQ(binding_picker()->open, 0);
    EXPECT_EQ(memcmp(&kept, pad, sizeof kept), 0);
    SDL_Event other = {};
    other.type = SDL_TEXTINPUT;
    binding_picker_open(2);
    EXPECT_EQ(binding_picker_event(&ui, &other), 0) << "other events go on to the page";
}

TEST_F(StudioPagesTest, PickerSelfCheck)
{
    StudioUi ui = {};
    studio_layout(&ui, 960, 720);
    for (int function : {1, 5, 10}) {
        // Resetting before each function gives all three the same starting map. Otherwise the
        // choice left behind by one check would be the start of the next.
        studio_pad_settings_reset();
        binding_picker_open(function);
        EXPECT_EQ(binding_picker_self_check(&ui, 1), 1) << function;
        BindingMap map;
        binding_map_from_pad(&map, &studio_pad_settings()->pads[0]);
        // The check works through the real picker and leaves the function on choice 17, so its
        // outcome can also be read from the pad and not just from its result.
        EXPECT_EQ(binding_current_choice(&map, function), 17);
    }
    studio_pad_settings_reset();
    binding_picker_open(1);
    // With 2 the picker assigns at every step and not just on confirmation. The check has to
    // report this as a failure, which proves that it can fail.
    EXPECT_EQ(binding_picker_self_check(&ui, 2), 0) << "assigning at every step must show";
}

TEST_F(StudioPagesTest, VideoIniGetsOnlyTheChangedParts)
{
    /* the volumes and pads live in video.ini's game-options companion */
    std::string video = dir.write("video.ini", "width 0 1024\n");
    std::string game = dir.write("video.ini.game_options", "race_bgm_volume_raw 0 120\nmenu_bgm_volume_raw 0 64\n");
    studio_set_status(nullptr, video.c_str());
    // No load call comes first, so the step itself has to read the companion file: 120 from the
    // file minus 8 gives the 112 found below.
    studio_row_step(1002, -1);
    EXPECT_EQ(studio_save_pad_settings(), 1);
    std::vector<uint8_t> bytes = fixture_read_file(game);
    std::string text(bytes.begin(), bytes.end());
    // A volume that was not stepped must keep the value it had in the file and must not fall back
    // to a default.
    EXPECT_NE(text.find("menu_bgm_volume_raw 0 64\n"), std::string::npos) << text;
    EXPECT_NE(text.find("race_bgm_volume_raw 0 112\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("pad_buttons_1p"), std::string::npos) << "the pads were not changed";
    // A successful save clears the marks, so a further save has nothing to write.
    EXPECT_EQ(*studio_pad_marks(), 0);

    /* a video.ini that cannot be replaced: the line, and the run goes on */
    std::string folder = dir.file("locked/");
    // A directory now stands where the companion file should go, so the write fails on every
    // platform without changing permissions.
    std::filesystem::create_directories(std::filesystem::u8path(folder + "video.ini.game_options"));
    // Drops the settings read from the first path. The studio would otherwise go on working with
    // those values under the new path.
    studio_pad_settings_reset();
    studio_set_status(nullptr, (folder + "video.ini").c_str());
    studio_row_step(1000, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(studio_save_pad_settings(), 0);
    // The failure is reported by the return value and one line on stderr, with no exception or
    // abort.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("studio: sound/controller settings could not be saved\n"),
              std::string::npos);
}

/* Once the page has closed, its frame in the loop writes what the rows
 * changed, also when the fade is already gone (the page opened by the
 * guide and closed before it ever showed). */
TEST_F(StudioPagesTest, TheClosedPagesFrameSavesTheChangedRows)
{
    std::string video = dir.write("video.ini", "width 0 1024\n");
    std::string game = dir.write("video.ini.game_options", "race_bgm_volume_raw 0 120\n");
    studio_set_status(nullptr, video.c_str());
    // The hooks are global and registering replaces them, so they are copied by value here and put
    // back at the end of the test.
    StudioPagesHooks saved = *studio_pages_hooks();
    studio_pages_register();
    const StudioPagesHooks *pages = studio_pages_hooks();
    ASSERT_NE(pages->frame, nullptr);
    StudioUi ui = {};
    studio_layout(&ui, 640, 448);
    studio_row_step(1002, -1);
    // The page was not opened in this test and the fade is 0, so this is the frame of a page that
    // is already closed and invisible. The save has to happen even so.
    pages->frame(pages->user, &ui, 0, 0.0f, 640, 640, 448);
    std::vector<uint8_t> bytes = fixture_read_file(game);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("race_bgm_volume_raw 0 112\n"), std::string::npos);
    EXPECT_EQ(*studio_pad_marks(), 0);
    /* nothing marked: the next closed frame leaves the file alone */
    dir.write("video.ini.game_options", "kept\n");
    pages->frame(pages->user, &ui, 0, 0.0f, 640, 640, 448);
    bytes = fixture_read_file(game);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "kept\n");
    studio_set_pages_hooks(&saved);
}

/* The loop's arrow test points at the cursor row's "<" and ">": a pointer
 * there lights that arrow, as the page's own hit test and value sides
 * read it; rows without arrows and a closed page give no point. */
TEST_F(StudioPagesTest, ArrowPointsOfTheCursorRowLightItsArrows)
{
    load("interface.preset_tools=1\n");
    FixtureFont face = fixture_font_from_ttf(fixture_dejavu_path(), "hm_16", 16.0f, 32, 126, 18);
    // The face is built from an installed system font. Without that font the test stops here,
    // before any position is measured.
    ASSERT_FALSE(face.name.empty()) << "DejaVu Sans (fonts-dejavu-core)";
    /* the face measures without a window; only its texture needs one */
    std::vector<uint8_t> file = fixture_ft01_write({face});
    StudioUi ui = {};
    ASSERT_EQ(font_open(file.data(), file.size(), "hm_16", &ui.face), 1);
    // Text measures zero without a face, and the arrow positions depend on text widths, so the
    // test makes sure that the face is really in use.
    ASSERT_GT(studio_text_width(&ui, "<"), 0);
    studio_layout(&ui, 960, 720);
    StudioPagesHooks saved = *studio_pages_hooks();
    studio_pages_register();
    const StudioPagesHooks *pages = studio_pages_hooks();
    ASSERT_NE(pages->options_row_arrows, nullptr);

    // Rows that step through values have arrows. Buttons and bindings do not, because they run an
    // action or open a list.
    struct Case {
        int category, row;
        bool arrows;
        const char *what;
    } cases[] = {{0, 0, true, "Theme"},          {0, 2, true, "Scene"},
                 {0, 3, false, "Import preset button"}, {3, 2, true, "Race Music"},
                 {3, 7, false, "music folder button"},  {4, 0, true, "player"},
                 {4, 2, false, "Gas's binding"},        {6, 0, true, "Sense of Speed"}};
    for (const Case &c : cases) {
        ASSERT_EQ(studio_options_open(&ui, c.category, c.row), 1);
        ASSERT_EQ(studio_options_page()->cursor, c.row) << c.what;
        // Each array holds an x and a y in window coordinates, filled in by the hook when it
        // returns 1.
        float left[2] = {}, right[2] = {};
        int got = pages->options_row_arrows(pages->user, &ui, left, right);
        ASSERT_EQ(got, c.arrows ? 1 : 0) << c.what;
        if (!c.arrows)
            continue;
        EXPECT_FLOAT_EQ(left[1], right[1]) << c.what;
        EXPECT_LT(left[0], right[0]) << c.what;
        struct Point {
            // The point for the right arrow is moved 2 pixels to the right, and side is the
            // value_side expected there: -1 for the left arrow and 1 for the right one.
            float x, y;
            int side;
        } points[] = {{left[0], left[1], -1}, {right[0] + 2.0f, right[1], 1}};
        for (const Point &p : points) {
            // The point has to hit the cursor's own row. A motion event there would otherwise move
            // the cursor and the arrow of another row would light up.
            EXPECT_EQ(studio_options_hit(&ui, c.category, p.x, p.y), c.row) << c.what;
            // The page takes the pointer position from ui. The motion event below carries no
            // coordinates and just tells the page to look again.
            ui.pointer_x = p.x;
            ui.pointer_y = p.y;
            SDL_Event motion = {};
            motion.type = SDL_MOUSEMOTION;
            EXPECT_EQ(studio_options_event(&ui, &motion), 1);
            EXPECT_EQ(studio_options_page()->cursor, c.row) << c.what;
            EXPECT_EQ(studio_options_page()->value_side, p.side) << c.what << " at " << p.x;
        }
    }
    SDL_Event esc = key(SDLK_ESCAPE);
    studio_options_event(&ui, &esc);
    float left[2], right[2];
    // A closed page has no cursor row to point at, so the return value is what callers must check
    // before they read the two points.
    EXPECT_EQ(pages->options_row_arrows(pages->user, &ui, left, right), 0) << "the page closed";
    studio_set_pages_hooks(&saved);
    font_close(&ui.face);
}

TEST_F(StudioPagesTest, PadOnThePageAndThePicker)
{
    load("interface.preset_tools=0\n");
    StudioUi ui = {};
    studio_layout(&ui, 640, 448);
    studio_load_pad_settings();
    studio_pad_settings()->volumes[0] = 64;
    studio_options_open(&ui, 3, 0);
    // Bits of the pressed buttons. Several may be set in one call, and each call counts as one
    // press.
    const int left = 1, right = 2, a = 4, b = 8, up = 32, down = 64, lb = 128, rb = 256;
    studio_options_pad(&ui, right);
    EXPECT_EQ(studio_pad_settings()->volumes[0], 72);
    studio_options_pad(&ui, left);
    studio_options_pad(&ui, left);
    EXPECT_EQ(studio_pad_settings()->volumes[0], 56);
    studio_options_pad(&ui, up);
    EXPECT_EQ(studio_options_page()->cursor, 10) << "up wraps to SOUND's last row";
    // Combining a bit with itself is still a single press, so this moves from row 10 to row 9. The
    // next two calls reach the music folder at row 7.
    studio_options_pad(&ui, up | up);
    studio_options_pad(&ui, up);
    studio_options_pad(&ui, up);
    ASSERT_EQ(studio_options_page()->ids[studio_options_page()->cursor], -4);
    studio_options_pad(&ui, right | left);
    EXPECT_EQ(front->message[0], 0) << "left and right do nothing on the music folder";
    studio_options_pad(&ui, down);
    EXPECT_EQ(studio_options_page()->cursor, 8);
    studio_options_pad(&ui, rb);
    EXPECT_EQ(studio_options_page()->category, 4);
    EXPECT_EQ(studio_options_page()->cursor, 0);
    // Movement is applied before the press: down goes from the player row to Steering, and A in
    // the same call then opens that row's list.
    studio_options_pad(&ui, down | a);
    ASSERT_EQ(binding_picker()->open, 1) << "A on Steering opens its list";
    EXPECT_EQ(binding_picker()->function, 0);
    studio_options_pad(&ui, down);
    EXPECT_EQ(binding_picker()->choice, 2);
    // Right moves 11 choices on here as well. From 2 that is 13, and modulo the four choices of
    // Steering it gives 1.
    studio_options_pad(&ui, right);
    EXPECT_EQ(binding_picker()->choice, 1) << "13 modulo Steering's four choices";
    // While the list is open it receives the pad first, so B closes the list and leaves the page
    // as it was. It takes a second B, further down, to close the page.
    studio_options_pad(&ui, b);
    EXPECT_EQ(binding_picker()->open, 0);
    EXPECT_EQ(studio_options_page()->open, 1) << "B closed only the list";
    // Five presses from tab 4 go through 3, 2, 1 and 0 and then wrap to tab 7.
    studio_options_pad(&ui, lb);
    studio_options_pad(&ui, lb);
    studio_options_pad(&ui, lb);
    studio_options_pad(&ui, lb);
    studio_options_pad(&ui, lb);
    EXPECT_EQ(studio_options_page()->category, 7) << "wraps below GENERAL";
    studio_options_pad(&ui, b);
    EXPECT_EQ(studio_options_page()->open, 0);
}

TEST_F(StudioPagesTest, ComparisonRowsNameOptionRowsAndOnlyPictureRowsGetAnIllustration)
{
    load("");
    // Functions such as options_value_name take no settings argument, so the record has to be
    // published before they are called.
    app_publish_settings(&settings);
    /* every comparison row names an option row; graphics rows are filmed */
    for (int i = 0; i < COMPARISON_GRAPHICS_ROWS + COMPARISON_MENU_ROWS; i++) {
        const ComparisonRow *c =
            i < COMPARISON_GRAPHICS_ROWS ? comparison_graphics_row(i) : comparison_menu_row(i - COMPARISON_GRAPHICS_ROWS);
        ASSERT_NE(c, nullptr);
        int32_t row = studio_option_row_by_label(c->row);
        ASSERT_GE(row, 0) << c->row;
        int film = -1;
        // The label is turned into a row id and the id back into a comparison row. Getting the
        // same pointer again shows that no two entries claim the same option row.
        EXPECT_EQ(comparison_find_row(row, &film), c) << c->row;
        EXPECT_EQ(film, i < COMPARISON_GRAPHICS_ROWS ? 1 : 0) << c->row;
    }
    // Starting at -1 shows that the flag is written even when no comparison exists. The calls
    // below pass null for it, which is allowed.
    int film = -1;
    EXPECT_EQ(comparison_find_row(studio_option_row_by_label("HDR"), &film), nullptr);
    EXPECT_EQ(film, 0);
    EXPECT_EQ(comparison_find_row(-1, nullptr), nullptr);
    EXPECT_EQ(comparison_find_row(61, nullptr), nullptr);
    EXPECT_STREQ(options_value_name("Aspect Ratio", 1), "16:9");
    // A value index past the end of the row's list gives the same "-" as an unknown row name.
    EXPECT_STREQ(options_value_name("Aspect Ratio", 2), "-");
    EXPECT_STREQ(options_value_name("No Such Row", 0), "-");
    EXPECT_NE(strstr(comparison_menu_row(1)->description, "keyboard keys, desktop pad or Korvane pad"), nullptr);

    /* rows without a picture draw nothing, so their notes start at the top */
    StudioUi ui = {};
    // HDR has no comparison, two of the others are the studio's own rows and -5 belongs to no row
    // listed here. A result of 0 means that no height was used.
    for (int32_t row : {studio_option_row_by_label("HDR"), (int32_t)STUDIO_ROW_VOLUME, (int32_t)STUDIO_ROW_MUSIC, -5})
        EXPECT_EQ(studio_draw_illustration(&ui, row, 0, 0, 0, 0, 300, 150, 1.0f), 0) << row;
}

TEST_F(StudioPagesTest, ComparisonSidesAndTheFramePlayedBack)
{
    // The left side shows the row at its value 0. The right side shows the user's own value if
    // there is one, and otherwise the value from Enhanced, so that the two sides differ. A right
    // of -1 stands for the Enhanced value.
    struct Case {
        const char *options, *row;
        int not_chosen; /* the right side took Enhanced's value */
        int left, right; /* the row's value on each side */
    } cases[] = {
        {"graphics.modern_lighting=0\n", "Realistic Lighting", 1, 0, 1},
        {"graphics.modern_lighting=1\n", "Realistic Lighting", 0, 0, 1},
        {"graphics.daylight=0\n", "Realistic Skybox", 1, 0, 1},
        {"graphics.antialiasing=0\ngraphics.render_scale=1\ngraphics.upscaling=2\n", "Anti-Aliasing", 1, 0, -1},
        {"graphics.antialiasing=2\ngraphics.render_scale=1\ngraphics.upscaling=2\n", "Anti-Aliasing", 0, 0, 2},
    };
    for (const Case &c : cases) {
        load(c.options);
        app_publish_settings(&settings);
        int32_t row = studio_option_row_by_label(c.row);
        // enhanced begins as a copy of the live fields, so anything the preset does not set stays
        // as the user has it.
        AppOptionFields left, right, enhanced = settings.live;
        options_fill_preset(&enhanced, OPTIONS_PRESET_ENHANCED);
        EXPECT_EQ(comparison_build_sides(&settings, &settings.live, row, &left, &right), c.not_chosen) << c.options;
        EXPECT_EQ(comparison_value(&settings, &left, row), c.left) << c.options;
        int32_t want = c.right >= 0 ? c.right : comparison_value(&settings, &enhanced, row);
        // If Enhanced also gave 0, both sides would show the same picture and the comparison would
        // have no point.
        EXPECT_GT(want, 0) << "Enhanced improves every filmed row";
        EXPECT_EQ(comparison_value(&settings, &right, row), want) << c.options;
        if (!c.not_chosen) {
            // The whole record is compared, so the user's side may not differ from the live
            // settings in any field, not just in this row.
            EXPECT_EQ(memcmp(&right, &settings.live, sizeof right), 0) << "the user's own choice: " << c.options;
        }
        if (strcmp(c.row, "Anti-Aliasing") == 0) {
            EXPECT_EQ(left.render_scale, 2) << "the original side at full size, no upscaler";
            EXPECT_EQ(left.upscaling, 0);
            // A user who has chosen anti-aliasing sees their own scale and upscaler on the right.
            // Otherwise the right side is drawn at full size too, so that anti-aliasing is the
            // difference on show.
            EXPECT_EQ(right.render_scale, c.not_chosen ? 2 : 1) << c.options;
            EXPECT_EQ(right.upscaling, c.not_chosen ? 0 : 2) << c.options;
        }
    }
    /* the master rows re-derive their fields on the original side */
    load("graphics.modern_lighting=1\ngraphics.hdr=1\n");
    AppOptionFields left, right, derived = settings.live;
    comparison_build_sides(&settings, &settings.live, studio_option_row_by_label("Realistic Lighting"), &left, &right);
    // The expected fields come from the same derivation with lighting off and not from fixed
    // numbers, so the test follows any change to that rule.
    options_derive_lighting(&derived, 0);
    EXPECT_EQ(left.hdr, derived.hdr);
    EXPECT_EQ(left.shadow_maps, derived.shadow_maps);
    EXPECT_EQ(left.car_shadows, derived.car_shadows);

    /* ten frames a second, forward then back */
    const std::pair<uint64_t, int> frames[] = {{0, 0},     {99, 0},    {100, 1},  {1500, 15},
                                               {1600, 14}, {2900, 1},  {3000, 0}, {3100, 1}};
    // A frame lasts 100 ms and a full cycle has 30 steps over frames 0 to 15. Step 16, at 1600 ms,
    // shows 30 - 16 = 14, and step 30 starts again at 0, so neither end frame is shown twice.
    for (const auto &f : frames)
        EXPECT_EQ(comparison_playback_frame(f.first), f.second) << f.first;
    // The variable holds one frame in place of the clock. The sign is dropped and the number is
    // taken modulo 16, so 35 gives 3 and -16 gives 0.
    const std::pair<const char *, int> held[] = {{"-3", 3}, {"35", 3}, {"-16", 0}, {"15", 15}};
    for (const auto &h : held) {
        fixture_set_env("KIVOSTUDIO_CLIP_FRAME", h.first);
        EXPECT_EQ(comparison_playback_frame(1500), h.second) << h.first;
    }
    // The environment belongs to the whole process, so the variable is removed to let later
    // playback follow the clock again.
    fixture_set_env("KIVOSTUDIO_CLIP_FRAME", nullptr);
}
