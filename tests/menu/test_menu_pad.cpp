/*
 * The pad assignments the race reads every frame (from the loaded
 * profile, the game options file or the defaults, and from a host's
 * option lists) and the `context` module's two pad queries.
 */
#include "tests/menu/menu_test_support.h"

#include "game/game.h"
#include "game/profile/profile.h"

#include <cmath>
#include <fstream>

namespace {

// Checks how the 22 entries of a player's pad mapping, 16 buttons followed by 6 analog entries,
// are put together from several sources. Without a host a list saved in the profile comes before
// one in the options table, and the defaults come last; with a host its `option` lists are read
// instead. Buttons and analog entries are resolved as separate lists, so one can be replaced while
// the other stays at its default. The profile answers through the registered menu hooks, which the
// fixture therefore installs before each test and removes afterwards.
typedef std::vector<int32_t> Entries;

// -1 marks an entry with nothing assigned. The last six numbers, from index 16 on, are the analog
// part.
const Entries kDefaults1p = {9, -1, 15, 17, 16, 1, -1, 0, 2, 3, 10, 8, 7, 6, 4, 5, -2, -1, -1, -1, 4, 5};
// Differs from player 1 at index 4 (16) and index 11 (8), which are unassigned here.
const Entries kDefaults2p = {9, -1, 15, 17, -1, 1, -1, 0, 2, 3, 10, -1, 7, 6, 4, 5, -2, -1, -1, -1, 4, 5};

class MenuPadTest : public MenuTest {
  public:
    void SetUp() override
    {
        MenuTest::SetUp();
        menu_load_game_options(nullptr);
        // Starts with no save folder, so that no profile on disk can supply a list.
        save_open_folder(nullptr);
        profile_register_menu_hooks();
    }
    void TearDown() override
    {
        menu_load_game_options(nullptr);
        // The hooks are taken out before the save state is reset, so the menu cannot ask a profile
        // that is being cleared.
        menu_set_game_hooks(nullptr);
        save_reset();
        MenuTest::TearDown();
    }

    void load_table(const std::string &text)
    {
        std::string file = dir.path() + "/game_options.txt";
        std::ofstream(file, std::ios::binary) << text;
        menu_load_game_options(file.c_str());
    }

    Entries map_of(MenuHost *h, int player)
    {
        PadMapping map;
        const int32_t *analog = menu_get_pad_map(h, player, &map);
        // The returned pointer leads into `map` itself, to its analog part. It dies with this
        // function, so the entries are copied out.
        EXPECT_EQ(analog, map.entries + 16);
        return Entries(map.entries, map.entries + PAD_MAPPING_ENTRIES);
    }

    static Entries with(Entries base, const std::vector<std::pair<int, int32_t>> &changes)
    {
        // `base` is a copy, so the shared defaults stay unchanged.
        for (const auto &c : changes)
            base[c.first] = c.second;
        return base;
    }
};

} // namespace

TEST_F(MenuPadTest, WithoutAHostTheProfileThenTheTableThenTheDefaults)
{
    // Fifteen is one short of a button list, while six is exactly an analog list.
    const std::vector<int32_t> fifteen(15, 3), analog_2p = {1, 2, 3, 4, 5, 17};
    // Entries from -2 to 17 are valid. 18 and -3 lie outside and become -1, -2 is kept, and 14.9
    // is cut to 14. The analog part is not in this line and keeps its defaults.
    const std::string table_1p = "pad_buttons_1p 2 18 -3 -2 3 4 5 6 7 8 9 10 11 12 13 14.9 15\n";
    const Entries from_table_1p = {-1, -1, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -2, -1, -1, -1, 4, 5};
    const struct {
        const char *what;
        std::string table;
        const char *profile_key;
        std::vector<int32_t> profile_values;
        int player;
        Entries expected;
    } cases[] = {
        {"nothing saved: player 1's defaults", "", nullptr, {}, 0, kDefaults1p},
        {"nothing saved: player 2 has two buttons fewer", "", nullptr, {}, 1, kDefaults2p},
        {"the table's list, truncated, out of range unassigned", table_1p, nullptr, {}, 0, from_table_1p},
        {"a profile list of 15 numbers is ignored", table_1p, "pad_buttons_1p", fifteen, 0, from_table_1p},
        {"the profile's list before the table's", "pad_analog_2p 2 0 0 0 0 0 0\n", "pad_analog_2p", analog_2p, 1,
         with(kDefaults2p, {{16, 1}, {17, 2}, {18, 3}, {19, 4}, {20, 5}, {21, 17}})},
        {"a table entry of kind 0 is not a list", "pad_analog_1p 0 1 2 3 4 5 6\n", nullptr, {}, 0, kDefaults1p},
        {"a table list of 5 numbers is ignored", "pad_analog_1p 2 1 2 3 4 5\n", nullptr, {}, 0, kDefaults1p},
        {"player 1's table list is not player 2's", table_1p, nullptr, {}, 1, kDefaults2p},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        load_table(c.table);
        // Empties the options saved by the previous case, since the profile would otherwise win
        // over the table.
        save_open_folder(nullptr);
        if (c.profile_key) {
            // The profile stores a list of the wrong length without complaint; it is passed over
            // later, when the mapping is read.
            ASSERT_EQ(save_set_option_ints(c.profile_key, c.profile_values.data(), (int32_t)c.profile_values.size()), 1);
        }
        EXPECT_EQ(map_of(nullptr, c.player), c.expected);
    }
    /* with no game state registered the defaults are unknown: all unassigned */
    menu_set_game_hooks(nullptr);
    // The empty table and the removed hooks leave no source at all, so even the analog entries are
    // -1.
    load_table("");
    EXPECT_EQ(map_of(nullptr, 0), Entries(PAD_MAPPING_ENTRIES, -1));
}

TEST_F(MenuPadTest, AHostReadsItsOwnOptionLists)
{
    add_pages("arcade", "ArcadeProject", {"TopRoot"});
    ASSERT_NE(open("arcade"), nullptr);
    /* the table would say otherwise: the host's lists alone count */
    load_table("pad_buttons_1p 2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
    AdhocObject *option = path({"main", "game", "option"});
    ASSERT_NE(option, nullptr);
    // Stores doubles straight into the host's object, as a script could, without going through the
    // table.
    auto set_list = [&](const char *key, const std::vector<double> &values) {
        AdhocObject *array = adhoc_new_array(host->vm);
        for (double d : values) {
            AdhocValue item = num(d);
            adhoc_array_push(host->vm, array, &item);
        }
        AdhocValue v;
        adhoc_make_object_value(&v, array);
        adhoc_set_member(host->vm, option, key, &v);
    };
    // The host's list is one short and is ignored. The result is then the default and not the
    // table's sixteen ones.
    set_list("pad_buttons_1p", std::vector<double>(15, 2));
    // The same limits hold here: 18 and -3 become -1, -2 stays, 0.7 is cut to 0, and 17 and 16
    // pass.
    set_list("pad_analog_1p", {18, -3, -2, 0.7, 17, 16});
    EXPECT_EQ(map_of(host, 0), with(kDefaults1p, {{16, -1}, {17, -1}, {18, -2}, {19, 0}, {20, 17}, {21, 16}}));
}

TEST_F(MenuPadTest, ButtonStateAnswersPortZeroOnlyAndTheSticksAreSilent)
{
    add_pages("arcade", "ArcadeProject", {"TopRoot"});
    ASSERT_NE(open("arcade"), nullptr);
    // Three held buttons, 1 + 8 + 256 = 265, the value expected wherever the port counts as 0.
    host->held_buttons = 1 | 8 | 256;
    const struct {
        const char *what;
        std::vector<AdhocValue> args;
        int64_t expected;
    } cases[] = {
        {"no port", {}, 265},
        {"port 0", {integer(0)}, 265},
        {"port 0.0", {num(0.0)}, 265},
        {"a text counts as 0", {text("1")}, 265},
        {"port 1", {integer(1)}, 0},
        {"port 0.5", {num(0.5)}, 0},
        {"NaN", {num(std::nan(""))}, 0},
    };
    // The port is compared as a number, without cutting: 0.5 and NaN are not port 0. A text is not
    // converted, so "1" still counts as 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AdhocValue out;
        ASSERT_EQ(context_call("getPadButtonState", c.args, &out), 0);
        EXPECT_EQ(adhoc_to_double(&out), (double)c.expected);
    }
    AdhocValue out;
    // The answer is a float 0 even though buttons are held on that port.
    ASSERT_EQ(context_call("getPadAnalogChannel", {integer(0), integer(3)}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_FLOAT);
    EXPECT_EQ(adhoc_to_double(&out), 0.0);
}
