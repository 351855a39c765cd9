/* The pit menu: the tyre lists a stop offers, the movie's item commands,
 * the answer taken once, and out-of-range entries from the movie. */
#include "present/screens/screens_testing.h"
#include "tests/present/screens/screens_support.h"

#include <math.h>

namespace {

// Builds a request with tyres, fuel and mode all open, so a test switches off only what it is
// about. In the masks bit n stands for compound n: 1 << 9 allows compound 9.
PitRequest stop(int32_t front, int32_t rear, int32_t front_mask = 0, int32_t rear_mask = 0)
{
    PitRequest r = {};
    r.tyre_change_allowed = 1;
    r.refuel_allowed = 1;
    r.mode_shown = 1;
    r.front_compound = front;
    r.rear_compound = rear;
    r.front_allowed = front_mask;
    r.rear_allowed = rear_mask;
    return r;
}

StrbValue command(PitMenu *m, const char *name, const std::vector<ScreenArg> &args, int *handled = nullptr)
{
    return screen_call(raceui_pitmenu_command, m, name, args, handled);
}

// Reads a list as a movie would, NITEM for the count and then ITEM for each index. Every answer
// has to be a string, since it is turned into a std::string.
std::vector<std::string> items(PitMenu *m, const char *item)
{
    std::vector<std::string> texts;
    int n = (int)command(m, "NITEM", {arg_text(item)}).number;
    for (int i = 0; i < n; i++)
        texts.push_back(command(m, "item", {arg_text(item), arg_number(i)}).string);
    return texts;
}

class PitTest : public ::testing::Test {
  protected:
    ScreenVolume disc;
    PitMenu *menu = nullptr;
    void SetUp() override
    {
        // Only three keys have text. A label without text comes back as its own key, so the lists
        // below mix Medium with a plain Tire_08.
        disc.add_race_text({{"Tire_07", "Medium"}, {"Tire_NoChange", "Keep"}, {"DoFeed", "Refuel"}});
        disc.add("/menu/common/pitmenu.strb", movie_with_actions(StrbActions()));
        ASSERT_NE(disc.open(), nullptr);
        menu = raceui_pitmenu_create(disc.volume, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override { raceui_pitmenu_destroy(menu); }
};

} // namespace

// With a zero mask the list is the whole class of the current compound: 7 gives 6 to 10, 2 gives 0
// to 5. A mask cuts it to the current compound plus the allowed ones of that class, so 7 with bit
// 9 gives 7 and 9, while bit 7 adds nothing for compound 0. The no-change entry comes last, and
// for 13 and -1 it is the only one.
TEST_F(PitTest, TyreListsFollowTheClassAndTheAllowedMask)
{
    const struct {
        PitRequest request;
        std::vector<std::string> front;
        double front_default;
        std::vector<std::string> rear;
    } cases[] = {
        {stop(7, 13), {"Tire_06", "Medium", "Tire_08", "Tire_09", "Tire_10", "Keep"}, 1, {"Keep"}},
        {stop(7, 11, 1 << 9, 0), {"Medium", "Tire_09", "Keep"}, 0, {"Tire_11", "Keep"}},
        {stop(2, 12, 0, 1 << 3), {"Tire_00", "Tire_01", "Tire_02", "Tire_03", "Tire_04", "Tire_05", "Keep"}, 2,
         {"Tire_12", "Keep"}},
        {stop(-1, 0, 0, 1 << 7), {"Keep"}, 0, {"Tire_00", "Keep"}},
    };
    for (const auto &c : cases) {
        // Closing first gives each row a fresh open. In the first round the menu has not been
        // opened yet, so close has to accept that too.
        raceui_pitmenu_close(menu);
        raceui_pitmenu_open(menu, &c.request);
        ASSERT_EQ(raceui_pitmenu_is_open(menu), 1);
        EXPECT_EQ(items(menu, "FTIRE"), c.front);
        // The default is the place of the current compound in the list, not its number: 7 sits at
        // 1 in 6 to 10, but at 0 once the mask has removed 6.
        EXPECT_EQ(command(menu, "DEFAULTVAL", {arg_text("ftire")}).number, c.front_default);
        EXPECT_EQ(items(menu, "rtire"), c.rear);
    }
    /* the restrict flag alone keeps the current compound only */
    PitRequest only = stop(7, 7);
    // Both masks are 0 here, which without the flag would give the full class 6 to 10.
    only.restrict_compounds = 1;
    raceui_pitmenu_close(menu);
    raceui_pitmenu_open(menu, &only);
    EXPECT_EQ(items(menu, "FTIRE"), std::vector<std::string>({"Medium", "Keep"}));
}

// Exit closes the menu and leaves one answer, which raceui_pitmenu_take_result hands over and
// removes. Before Exit, and after the answer is taken, it returns 0.
TEST_F(PitTest, ExitAnswersOnceWithTheChoices)
{
    PitRequest r = stop(7, 13);
    r.mode_choice = 1;
    raceui_pitmenu_open(menu, &r);
    PitChoice choice;
    EXPECT_EQ(raceui_pitmenu_take_result(menu, &choice), 0);
    // Items go by number: 0 front tyre, 1 rear tyre, 2 fuel, 3 driving mode. The value is a place
    // in the list, so 3 in 6, 7, 8, 9, 10 means compound 9.
    command(menu, "RETURNVAL", {arg_number(0), arg_number(3)});
    command(menu, "RETURNVAL", {arg_number(2), arg_number(0)});
    int handled = 0;
    command(menu, "Exit", {}, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(raceui_pitmenu_is_open(menu), 0);
    ASSERT_EQ(raceui_pitmenu_take_result(menu, &choice), 1);
    EXPECT_EQ(choice.front_compound, 9);
    EXPECT_EQ(choice.rear_compound, PIT_NO_CHANGE);
    EXPECT_EQ(choice.refuel, 0);
    EXPECT_EQ(choice.mode_choice, 1);
    EXPECT_EQ(raceui_pitmenu_take_result(menu, &choice), 0);

    /* preselected entries; nothing offered for the driving-mode item gives 255 */
    r.mode_shown = 0;
    raceui_pitmenu_open(menu, &r);
    command(menu, "EXIT", {});
    // A null choice still uses up the answer, so the menu has to be opened and left again to get
    // another.
    ASSERT_EQ(raceui_pitmenu_take_result(menu, nullptr), 1);
    raceui_pitmenu_open(menu, &r);
    command(menu, "EXIT", {});
    ASSERT_EQ(raceui_pitmenu_take_result(menu, &choice), 1);
    // The choices made at the first stop are not carried over; opening preselects from the request
    // again, compound 7 and refuelling.
    EXPECT_EQ(choice.front_compound, 7);
    EXPECT_EQ(choice.refuel, 1);
    EXPECT_EQ(choice.mode_choice, PIT_NO_CHANGE);
}

// Each item shows a single --- line, but the tyre default still counts through the list behind it:
// 6 to 10 take places 0 to 4, so 5 is the no-change entry.
TEST_F(PitTest, ItemsWhenNothingIsAllowed)
{
    PitRequest r = stop(7, 7);
    r.tyre_change_allowed = 0;
    r.refuel_allowed = 0;
    r.mode_shown = 0;
    raceui_pitmenu_open(menu, &r);
    const struct {
        const char *item;
        std::vector<std::string> texts;
        double fallback_default;
    } cases[] = {{"FTIRE", {"---"}, 5}, {"FEED", {"---"}, 0}, {"", {"---"}, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(items(menu, c.item), c.texts) << c.item;
        EXPECT_EQ(command(menu, "DEFAULTVAL", {arg_text(c.item)}).number, c.fallback_default) << c.item;
    }
    /* not allowed: the no-change entry even though 7 is listed */
    command(menu, "EXIT", {});
    PitChoice choice;
    ASSERT_EQ(raceui_pitmenu_take_result(menu, &choice), 1);
    EXPECT_EQ(choice.front_compound, PIT_NO_CHANGE);
    EXPECT_EQ(choice.refuel, 0);
}

// DEFAULTVAL gives the current selection, so it shows what RETURNVAL has stored. With the item
// left out, both work on the driving mode, and a missing value counts as 0.
TEST_F(PitTest, RefuelAndModeItems)
{
    PitRequest r = stop(13, 13);
    raceui_pitmenu_open(menu, &r);
    EXPECT_EQ(items(menu, "feed"), std::vector<std::string>({"DontFeed", "Refuel"}));
    EXPECT_EQ(items(menu, "MODE"), std::vector<std::string>({"AUvidMode", "VUvidMode"}));
    /* a number as the item names the driving-mode item */
    EXPECT_STREQ(command(menu, "ITEM", {arg_number(0), arg_number(1)}).string, "VUvidMode");
    EXPECT_EQ(command(menu, "DEFAULTVAL", {arg_text("FEED")}).number, 1.0);
    command(menu, "RETURNVAL", {arg_number(3), arg_number(1)});
    EXPECT_EQ(command(menu, "DEFAULTVAL", {}).number, 1.0);
    command(menu, "RETURNVAL", {});
    EXPECT_EQ(command(menu, "DEFAULTVAL", {}).number, 0.0);
    /* only the item: that item's value becomes 0 */
    command(menu, "RETURNVAL", {arg_number(2)});
    EXPECT_EQ(command(menu, "DEFAULTVAL", {arg_text("FEED")}).number, 0.0);
    command(menu, "progress", {});
    EXPECT_EQ(menu->progress, 0);
    EXPECT_EQ(command(menu, "NOSUCH", {}).kind, STRB_UNDEFINED);
    int handled = 1;
    command(menu, "NOSUCH", {}, &handled);
    EXPECT_EQ(handled, 0);
}

// The front list is 6 to 10 and the no-change entry, so indexes 0 to 5 are valid. NaN turns into 0
// and the text 1 into the number 1, whereas -1, 6 and 1e300 fall outside.
TEST_F(PitTest, EntriesOutsideTheListFromTheMovie)
{
    PitRequest r = stop(7, 7);
    raceui_pitmenu_open(menu, &r);
    /* ITEM outside 0..count, and NaN or huge indexes */
    const struct {
        ScreenArg index;
        const char *text;
    } cases[] = {{arg_number(-1), "---"}, {arg_number(6), "---"}, {arg_number(5), "Keep"},
                 {arg_number(NAN), "Tire_06"}, {arg_number(1e300), "---"}, {arg_text("1"), "Medium"}};
    for (const auto &c : cases)
        EXPECT_STREQ(command(menu, "ITEM", {arg_text("FTIRE"), c.index}).string, c.text);
    /* selections past either end give no change; a negative item changes nothing */
    command(menu, "RETURNVAL", {arg_number(0), arg_number(-3)});
    command(menu, "RETURNVAL", {arg_number(1), arg_number(1e12)});
    command(menu, "RETURNVAL", {arg_number(-1), arg_number(0)});
    // This writes item 0 a second time, so entry 2, compound 8, replaces the earlier -3. The rear
    // selection stays past the end of its list.
    command(menu, "RETURNVAL", {arg_text("RTIRE"), arg_number(2)});
    command(menu, "EXIT", {});
    PitChoice choice;
    ASSERT_EQ(raceui_pitmenu_take_result(menu, &choice), 1);
    EXPECT_EQ(choice.front_compound, 8) << "a name as the item is item 0";
    EXPECT_EQ(choice.rear_compound, PIT_NO_CHANGE);
    EXPECT_EQ(choice.mode_choice, 0);
}

TEST_F(PitTest, MovieCallsAndMissingMovie)
{
    /* a movie that reads the front list and leaves at once */
    StrbActions first;
    movie_call(first, "n", "NItem", {arg_text("FTIRE")});
    movie_call(first, "t", "ITEM", {arg_text("FTIRE"), arg_number(1)});
    // This exit arrives while raceui_pitmenu_open is still running the first frame, so the menu
    // has to cope with being closed from inside its own open.
    movie_call(first, "done", "exit", {});
    ScreenVolume other;
    other.add("/menu/common/pitmenu.strb", movie_with_actions(first));
    ASSERT_NE(other.open(), nullptr);
    PitMenu *m = raceui_pitmenu_create(other.volume, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    PitRequest r = stop(7, 7);
    raceui_pitmenu_open(m, &r);
    EXPECT_EQ(movie_variable(m->player, "n").number, 6.0);
    EXPECT_STREQ(movie_variable(m->player, "t").string, "Tire_07");
    EXPECT_EQ(raceui_pitmenu_is_open(m), 0);
    PitChoice choice;
    // The answer outlives the close and holds the preselected compound 7, since the movie sent no
    // RETURNVAL.
    EXPECT_EQ(raceui_pitmenu_take_result(m, &choice), 1);
    EXPECT_EQ(choice.front_compound, 7);
    EXPECT_STREQ(raceui_pitmenu_text(m, "Tire_07"), "Tire_07");
    raceui_pitmenu_destroy(m);

    ScreenVolume empty;
    ASSERT_NE(empty.open(), nullptr);
    // Unlike the photo screen, the pit menu is created without its movie being present. The movie
    // is read at open, which reports the failure and leaves the menu closed.
    m = raceui_pitmenu_create(empty.volume, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    testing::internal::CaptureStderr();
    raceui_pitmenu_open(m, &r);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/pitmenu.strb\n");
    EXPECT_EQ(raceui_pitmenu_is_open(m), 0);
    // A closed menu may still get keys, time and draw calls; they must pass without producing an
    // answer.
    raceui_pitmenu_key(m, 13);
    raceui_pitmenu_advance(m, 1.0);
    raceui_pitmenu_draw(m);
    EXPECT_EQ(raceui_pitmenu_take_result(m, &choice), 0);
    raceui_pitmenu_open(m, nullptr);
    raceui_pitmenu_destroy(m);
    // A null menu counts as closed, and its text lookup falls back to the key.
    raceui_pitmenu_destroy(nullptr);
    EXPECT_EQ(raceui_pitmenu_is_open(nullptr), 0);
    EXPECT_STREQ(raceui_pitmenu_text(nullptr, "Key"), "Key");
}
