/*
 * The game options: the file read line by line into the saved table, the
 * table written back from a host's `option`, applied to a host, asked
 * with and without a host, kept in step with the profile, and the
 * options page's controller rows.
 */
#include "tests/menu/menu_front_support.h"

#include "platform/host/host.h"

#include <fstream>
#include <sstream>

namespace {

// Writes small option files, loads them into the one option table that the menu functions share,
// and checks what the getters answer, what reaches a host's `option` object and what a save writes
// back. With a null host the getters read the table and then the profile hooks, while with a host
// they read `main.game.option`. The table, the remembered file path and the hooks are not part of
// any host, so the fixture clears them around each test. Text loaded after a host is open reaches
// it through menu_apply_game_options or menu_sync_options, which is why many tests open first and
// load second.
class MenuOptionsTest : public MenuTest {
  public:
    std::string options_path;

    void SetUp() override
    {
        MenuTest::SetUp();
        options_path = dir.path() + "/game_options.txt";
        // A null path empties the table and leaves no file to save to, so each test starts from
        // the defaults whatever ran before it.
        menu_load_game_options(nullptr);
    }
    void TearDown() override
    {
        menu_load_game_options(nullptr);
        // The installed hooks hold a pointer to a ProfileLog that lives in the body of one test,
        // so they must not stay registered for the next one.
        menu_set_game_hooks(nullptr);
        MenuTest::TearDown();
    }

    void load(const std::string &text)
    {
        // Binary mode keeps "\r\n" and an embedded zero byte exactly as the cases spell them. The
        // stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the next line loads it.
        std::ofstream(options_path, std::ios::binary) << text;
        menu_load_game_options(options_path.c_str());
    }

    std::string saved_file()
    {
        // A file that was never written gives an empty string here, not a failure.
        std::ifstream in(options_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void open_arcade()
    {
        add_pages("arcade", "ArcadeProject", {"TopRoot"});
        // A failed ASSERT leaves this helper, not the test that called it; the test would run on
        // with a null host.
        ASSERT_NE(open("arcade"), nullptr);
    }

    /* `main.game.option` replaced by an object holding only `members` */
    AdhocObject *fresh_option(const std::vector<std::pair<const char *, AdhocValue>> &members)
    {
        // The new object takes the place of the one the environment filled, so a later save sees
        // the listed members and none of the environment's defaults.
        AdhocObject *option = adhoc_new_object(host->vm, "option", nullptr, nullptr, nullptr);
        AdhocValue v;
        adhoc_make_object_value(&v, option);
        adhoc_set_member(host->vm, menu_game_object(host), "option", &v);
        for (const auto &m : members)
            adhoc_set_member(host->vm, option, m.first, &m.second);
        return option;
    }

    AdhocValue list(const std::vector<double> &values)
    {
        AdhocObject *array = adhoc_new_array(host->vm);
        for (double d : values) {
            // The elements are doubles. A save accepts them inside a list, although it refuses a
            // double as the value of an option itself.
            AdhocValue item = num(d);
            adhoc_array_push(host->vm, array, &item);
        }
        AdhocValue v;
        adhoc_make_object_value(&v, array);
        return v;
    }

    std::vector<double> numbers_of(const AdhocValue &v)
    {
        std::vector<double> out;
        AdhocObject *array = adhoc_as_object(&v, ADHOC_KIND_ARRAY);
        // When the value is not an array the pointer is null and the loop does not run, so the
        // answer is an empty vector.
        for (int32_t i = 0; array && i < adhoc_array_length(array); i++) {
            AdhocValue item;
            adhoc_array_get(&item, array, i);
            out.push_back(adhoc_to_double(&item));
        }
        return out;
    }
};

} // namespace

TEST_F(MenuOptionsTest, NumbersAndTextsReadWithoutAHost)
{
    // A text of 63 characters is the longest one the reader takes; with 64 the whole line is
    // dropped and the default answers.
    const std::string long_text(64, 'k'), text_63(63, 'k');
    // A line may carry up to 16 numbers, and the number getter answers with the first: "race_laps
    // 0 1 2 ... 16" gives 1. One number more makes the line invalid.
    std::string sixteen = "race_laps 0", seventeen;
    for (int i = 1; i <= 16; i++)
        sixteen += " " + std::to_string(i);
    seventeen = sixteen + " 17";
    // A line is a key, a kind and the values, where kind 0 holds numbers, 1 a text and 2 a list.
    // One bad value spoils its line: "5 x" does not fall back to 5. Numbers are accepted up to
    // 100000 in size, so -100000 passes while 100000.5 does not. A text keeps its inner and
    // trailing spaces but loses the line end, "\r" included. An invalid line still replaces a
    // valid earlier one with the same key.
    const struct {
        std::string file;
        double laps; /* -1: not valid, the default answers */
        // "-" means that the default answers, and "k63" stands for the text of 63 letters, which
        // is built at run time.
        const char *velocity;
    } cases[] = {
        {"race_laps 0 5", 5, "-"},
        {"race_laps 0 5\n", 5, "-"},
        {"race_laps 0 5\r\nunit_velocity 1 KMPH\r\n", 5, "KMPH"},
        {"race_laps 0   -100000", -100000, "-"},
        {"race_laps 0 0x10", 16, "-"},
        {"race_laps 0 5 x", -1, "-"},
        {"race_laps 0 200000", -1, "-"},
        {"race_laps 0 100000.5", -1, "-"},
        {"race_laps 0 nan", -1, "-"},
        {"race_laps 0 1e999", -1, "-"},
        {"race_laps 0 junk", -1, "-"},
        {"race_laps 0 ", -1, "-"},
        {"race_laps 0", -1, "-"},
        {"race_laps x 5", -1, "-"},
        {"race_laps 3 5", -1, "-"},
        {"race_laps -1 5", -1, "-"},
        {"race_laps 1 5", -1, "-"}, /* a text now: the number getter passes it by */
        {sixteen, 1, "-"},
        {seventeen, -1, "-"},
        {"unknown_key 0 5\nrace_laps 0 4\n", 4, "-"},
        {"race_laps 0 4\nrace_laps 0 x\n", -1, "-"},  /* the later line replaces the earlier */
        {"race_laps 0 x\nrace_laps 0 6\n", 6, "-"},
        {"unit_velocity 1 KMPH", -1, "KMPH"},
        {"unit_velocity 1 two words ", -1, "two words "},
        {"unit_velocity 1 " + text_63, -1, "k63"},
        {"unit_velocity 1 " + long_text, -1, "-"},
        {"unit_velocity 0 3", -1, "-"},
        /* a line over 511 bytes is read in pieces: the tail reads as a line */
        {"unit_velocity 1 " + std::string(495, 'a') + "race_laps 0 9\n", 9, "-"},
        {std::string("\0race_laps 0 5\n", 15), -1, "-"},
        {"", -1, "-"},
    };
    // In the case of the long line, "unit_velocity 1 " takes 16 bytes and the 495 letters bring it
    // to 511, exactly one piece. The next piece therefore starts at "race_laps 0 9" and gives 9,
    // while the first piece is refused because its text is longer than 63.
    for (const auto &c : cases) {
        // Each load replaces the whole table, so no case sees the values of the one before.
        load(c.file);
        // The name of the case is cut to 80 characters because one of the files is longer than
        // 500.
        SCOPED_TRACE(c.file.substr(0, 80));
        EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", -1), c.laps);
        std::string velocity = menu_get_option_string(nullptr, "unit_velocity", "-");
        if (std::string(c.velocity) == "k63")
            EXPECT_EQ(velocity, text_63);
        else
            EXPECT_EQ(velocity, c.velocity);
    }
    /* no file, and an empty path, leave the table empty */
    load("race_laps 0 5");
    // The valid file loaded just before puts 5 in the table, so the -1 below shows that a path
    // without a file clears the table instead of leaving it as it was.
    std::string missing = dir.path() + "/absent.txt";
    menu_load_game_options(missing.c_str());
    EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", -1), -1);
    // Fills the table again, so that the next -1 can come only from the empty path.
    load("race_laps 0 5");
    menu_load_game_options("");
    EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", -1), -1);
}

TEST_F(MenuOptionsTest, ApplyStoresListsTextsAndTruncatedNumbers)
{
    open_arcade();
    // The host is already open, so these values wait in the table until the apply below. The first
    // list mixes commas and spaces, and both separate numbers. The last one ends in a word that is
    // no number, which makes the whole entry invalid.
    load("pad_buttons_1p 2 1,2, 3\nrace_laps 0 5.9\nunit_velocity 1 KMPH\npad_buttons_2p 2 1 2 x\n");
    menu_apply_game_options(host);
    AdhocObject *option = path({"main", "game", "option"});
    AdhocValue v = member(option, "pad_buttons_1p");
    EXPECT_EQ(numbers_of(v), (std::vector<double>{1, 2, 3}));
    AdhocValue item;
    // Elements of a list are stored as floats, whereas a single number such as race_laps becomes
    // an int.
    adhoc_array_get(&item, adhoc_as_object(&v, ADHOC_KIND_ARRAY), 0);
    EXPECT_EQ(item.tag, ADHOC_FLOAT);
    v = member(option, "race_laps");
    EXPECT_EQ(v.tag, ADHOC_INT);
    // 5.9 is cut to 5, not rounded to 6.
    EXPECT_EQ(v.payload.i, 5);
    EXPECT_EQ(as_text(member(option, "unit_velocity")), "KMPH");
    /* an invalid entry leaves the environment's value */
    EXPECT_NE(numbers_of(member(option, "pad_buttons_2p")), (std::vector<double>{1, 2}));
    /* with a host the getters read the host's option */
    EXPECT_EQ(menu_get_option_number(host, "race_laps", 0), 5);
}

TEST_F(MenuOptionsTest, DisplayFlagsAndTheGearbox)
{
    /* the defaults, without a host and without a profile */
    EXPECT_EQ(menu_get_race_display_flags(nullptr), 1018);
    // The gearbox getter answers the opposite of the option: a stored automatic_gear of 0 gives 1,
    // and the default gives 0.
    EXPECT_EQ(menu_get_automatic_gear(nullptr), 0);
    load("race_display_config 0 1");
    // 1018 is 2 + 8 + 16 + 32 + 64 + 128 + 256 + 512. Setting race_display_config to 1 takes away
    // 32, 128, 256 and 512 and adds 1024, which leaves 2 + 8 + 16 + 64 + 1024 = 1114.
    EXPECT_EQ(menu_get_race_display_flags(nullptr), 1114);
    load("automatic_gear 0 0\nrace_display_config 0 0\nrace_display_steering 0 1\nrace_display_map 0 0\n");
    EXPECT_EQ(menu_get_automatic_gear(nullptr), 1);
    // race_display_map at 0 removes the 2 and race_display_steering at 1 adds the 4, giving 1020.
    // A race_display_config of 0 changes nothing.
    EXPECT_EQ(menu_get_race_display_flags(nullptr), 1018 - 2 + 4);

    // Without this the steering, map and gearbox values loaded above would reach the new host and
    // hide its defaults.
    menu_load_game_options(nullptr); /* opening a host applies the table */
    open_arcade();
    /* the environment's defaults: automatic, steering off */
    EXPECT_EQ(menu_get_automatic_gear(host), 0);
    EXPECT_EQ(menu_get_race_display_flags(host), 1018);
    load("race_display_config 0 1\nrace_display_lap 0 1\n");
    menu_apply_game_options(host);
    AdhocObject *option = path({"main", "game", "option"});
    // The loaded file names none of these three keys. Applying race_display_config 1 is what
    // stores them as integer 0.
    for (const char *key : {"race_display_car_name", "race_display_suggested_gear", "race_display_g_meter"}) {
        AdhocValue v = member(option, key);
        EXPECT_EQ(v.tag, ADHOC_INT) << key;
        EXPECT_EQ(v.payload.i, 0) << key;
    }
    EXPECT_EQ(member(option, "race_display_lap").payload.i, 1);
    // The sum is 1146, which is the 1114 from above plus 32, because race_display_lap is set
    // explicitly here and so survives the change made by race_display_config.
    EXPECT_EQ(menu_get_race_display_flags(host), 2 + 8 + 16 + 32 + 64 + 1024);
    AdhocValue zero = integer(0), nan_value = num(NAN);
    // The members are changed directly and nothing is applied afterwards, so the answers below
    // show that the getters read the host's object at the time of the call.
    adhoc_set_member(host->vm, option, "automatic_gear", &zero);
    adhoc_set_member(host->vm, option, "race_display_steering", &nan_value);
    EXPECT_EQ(menu_get_automatic_gear(host), 1);
    EXPECT_EQ(menu_get_race_display_flags(host) & 4, 4); /* NaN is not 0 */
    // The table still holds race_display_config 1, yet the answer goes back to 1018: with a host,
    // an absent member means the default and not the table's entry.
    fresh_option({});
    EXPECT_EQ(menu_get_automatic_gear(host), 0);
    EXPECT_EQ(menu_get_race_display_flags(host), 1018);
    // Takes away the `option` object itself, which has to give the same defaults as an empty one.
    adhoc_remove_member(host->vm, menu_game_object(host), "option");
    EXPECT_EQ(menu_get_race_display_flags(host), 1018);
    EXPECT_EQ(menu_get_automatic_gear(host), 0);
}

TEST_F(MenuOptionsTest, SaveWritesValidEntriesInTableOrder)
{
    open_arcade();
    // These three entries are in the table before the save. They have to come out unchanged,
    // because the host offers no acceptable value for them: narration is absent there, and the
    // other two have a type that is refused.
    load("narration 0 1\ntire_damage 0 3\nunit_power 1 HP\n");
    AdhocValue yes, f;
    adhoc_make_bool(&yes, 1);
    adhoc_make_float(&f, 0.1);
    AdhocValue long_value;
    adhoc_make_int(&long_value, 7);
    // Only the tag differs from an ordinary int, so the refusal of unit_power comes from the type
    // and not from the number 7.
    long_value.tag = ADHOC_LONG;
    // The members are given in another order than the file shall have, so the result proves that
    // the table sets the order. unit_torque is one character over the limit of 63, and not_a_key
    // has no place in the table; neither produces a line.
    fresh_option({{"unit_velocity", text("KMPH")},
                  {"race_laps", integer(2)},
                  {"pad_buttons_1p", list({1, 2.5, -3})},
                  {"automatic_gear", yes},
                  {"wide_mode", f},
                  {"tire_damage", num(1.5)},      /* a double is not taken */
                  {"unit_power", long_value},     /* nor a long */
                  {"pad_buttons_2p", list({})},   /* an empty list is not taken */
                  {"unit_torque", text(std::string(64, 'x').c_str())},
                  {"not_a_key", integer(1)}});
    menu_save_game_options(host);
    // The true bool is written as 1. The float 0.1 gets nine significant digits, 0.100000001,
    // enough to read back to the same float. tire_damage 3 and unit_power HP are the values loaded
    // earlier, kept because the host's were refused.
    EXPECT_EQ(saved_file(), "pad_buttons_1p 2 1,2.5,-3\n"
                            "wide_mode 0 0.100000001\n"
                            "automatic_gear 0 1\n"
                            "race_laps 0 2\n"
                            "tire_damage 0 3\n"
                            "narration 0 1\n"
                            "unit_velocity 1 KMPH\n"
                            "unit_power 1 HP\n");
    /* the written file reads back to the same table */
    menu_load_game_options(options_path.c_str());
    menu_save_game_options(host);
    // The first line is 26 bytes long with its line break, so this compares exactly that line.
    EXPECT_EQ(saved_file().substr(0, 26), "pad_buttons_1p 2 1,2.5,-3\n");
    // Values that are refused are passed over silently; no script message is printed for them.
    EXPECT_TRUE(script_lines.empty()) << all_script_lines();

    /* the environment's own defaults write "race_laps 0 2" among them */
    ASSERT_NE(open("arcade"), nullptr);
    menu_save_game_options(host);
    std::string all = saved_file();
    // The leading line break ties the match to the start of a line, so a longer key that ends in
    // the same words would not count.
    EXPECT_NE(all.find("\nrace_laps 0 2\n"), std::string::npos);
    EXPECT_LT(all.find("automatic_gear "), all.find("race_laps "));
    EXPECT_LT(all.find("race_laps "), all.find("unit_velocity "));
}

TEST_F(MenuOptionsTest, SaveFailuresAndNoFile)
{
    open_arcade();
    /* a text with a line break would add a line of its own: not taken */
    load("unit_velocity 1 KMPH\n");
    // Written as it stands, this text would become two lines, and the second would load as
    // race_laps 99. The save keeps the table's KMPH instead.
    fresh_option({{"unit_velocity", text("MPH\nrace_laps 0 99")}, {"race_laps", integer(3)}});
    menu_save_game_options(host);
    EXPECT_EQ(saved_file(), "race_laps 0 3\nunit_velocity 1 KMPH\n");

    /* no path: the table takes the values, nothing is written */
    menu_load_game_options(nullptr);
    // The null path has emptied the table, so the 4 read below can only have come from this object
    // by way of the save.
    fresh_option({{"race_laps", integer(4)}});
    menu_save_game_options(host);
    EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", 0), 4);
    // Loading with a null path also forgot the earlier file name, so the file still has the 3 from
    // the first save.
    EXPECT_EQ(saved_file(), "race_laps 0 3\nunit_velocity 1 KMPH\n");

    /* a file that cannot be replaced stays; the table keeps the values */
    std::string folder = dir.path() + "/no/such/folder/options.txt";
    // Nothing can be read from this path, but it is remembered as the target of the next save. The
    // load also empties the table again, so the 4 found afterwards was stored by the save that
    // failed to write.
    menu_load_game_options(folder.c_str());
    menu_save_game_options(host);
    EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", 0), 4);
    EXPECT_TRUE(saw_script_line("failed to save game option preferences")) << all_script_lines();
    // A folder in the place of the file is a second way for the writing to fail, this time with a
    // parent folder that exists.
    std::string as_folder = dir.path() + "/a_folder";
    ASSERT_TRUE(plat_make_folder(as_folder.c_str()));
    // Drops the message of the first failure, which would otherwise satisfy the check below.
    script_lines.clear();
    menu_load_game_options(as_folder.c_str());
    menu_save_game_options(host);
    EXPECT_TRUE(saw_script_line("failed to save game option preferences"));

    /* without `option` nothing happens */
    script_lines.clear();
    adhoc_remove_member(host->vm, menu_game_object(host), "option");
    // The remembered path is still the folder, so a save that got as far as writing would print
    // the failure message. The empty log shows that it stops before that.
    menu_save_game_options(host);
    menu_apply_game_options(host);
    EXPECT_TRUE(script_lines.empty());
}

namespace {

// Records the order in which the menu calls the hooks. `copy_answer` is what the copy hook
// returns: 0 says that the profile had no saved options, 1 that it supplied them.
struct ProfileLog {
    std::vector<std::string> calls;
    int copy_answer = 0;
};

void install_profile(ProfileLog *log)
{
    // Hooks that are not assigned below stay null. The lambdas capture nothing, since they must
    // convert to plain function pointers, and reach the log through `user`, so the log has to live
    // as long as the hooks are installed.
    MenuGameHooks hooks = {};
    hooks.user = log;
    hooks.get_option_number = [](void *user, const char *key, double fallback) {
        static_cast<ProfileLog *>(user)->calls.push_back(std::string("number ") + key);
        // The profile knows race_laps alone. For another key it hands back the caller's own
        // default.
        return std::string(key) == "race_laps" ? 7.0 : fallback;
    };
    hooks.copy_saved_options = [](void *user, AdhocContext *, AdhocObject *) {
        static_cast<ProfileLog *>(user)->calls.push_back("copy");
        return static_cast<ProfileLog *>(user)->copy_answer;
    };
    hooks.get_option_blob = [](void *user, const char *key, void *out, size_t capacity) {
        static_cast<ProfileLog *>(user)->calls.push_back(std::string("blob ") + key + " " + std::to_string(capacity));
        // The buffer is filled for both keys, even for the one that is then answered with 0. A
        // caller that ignored the answer would write these bytes and show up in the log.
        memset(out, 0x5A, capacity);
        return std::string(key) == "slide_playlist_kz7" ? 1 : 0;
    };
    hooks.write_blob = [](void *user, AdhocContext *, AdhocObject *object, const char *key, const void *bytes,
                          size_t size) {
        // The last byte is logged as well: 0x5A is 90, which shows that the filled buffer was
        // passed on to its very end.
        static_cast<ProfileLog *>(user)->calls.push_back(std::string("write ") + adhoc_object_name(object) + "." + key +
                                                         " " + std::to_string(size) + " " +
                                                         std::to_string(((const uint8_t *)bytes)[size - 1]));
        return 1;
    };
    hooks.pull_game_from_vm = [](void *user, AdhocContext *, AdhocObject *, int32_t flags) {
        static_cast<ProfileLog *>(user)->calls.push_back("pull " + std::to_string(flags));
        return 1;
    };
    menu_set_game_hooks(&hooks);
}

} // namespace

TEST_F(MenuOptionsTest, TheProfileBehindTheTableAndTheSync)
{
    ProfileLog log;
    install_profile(&log);
    /* without a host: the table first, then the profile's numbers; texts
     * never ask the profile */
    EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", 1), 7);
    EXPECT_EQ(menu_get_option_number(nullptr, "tire_damage", 1), 1);
    load("race_laps 0 3\nunit_velocity 1 KMPH\n");
    // The table's 3 now wins over the profile's 7, and the list of calls below shows that the
    // profile was not even asked.
    EXPECT_EQ(menu_get_option_number(nullptr, "race_laps", 1), 3);
    EXPECT_STREQ(menu_get_option_string(nullptr, "unit_power", "PS"), "PS");
    // race_laps is in the table as a number, so asking for it as a text gives the default.
    EXPECT_STREQ(menu_get_option_string(nullptr, "race_laps", "x"), "x");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"number race_laps", "number tire_damage"}));

    open_arcade();
    // Discards what opening the host may have recorded, so that the next list belongs to the sync
    // alone.
    log.calls.clear();
    menu_sync_options(host);
    // Both blobs are asked for first, but only the playlist answered with 1 is written. The saved
    // options are copied next, and the game state is pulled from the VM last, when the option
    // values are final.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"blob bgm_playlist_kz7 2064", "blob slide_playlist_kz7 2064",
                                                   "write option.slide_playlist_kz7 2064 90", "copy", "pull 0"}));
    /* no saved options: the table applies */
    EXPECT_EQ(member(path({"main", "game", "option"}), "race_laps").payload.i, 3);

    log.calls.clear();
    log.copy_answer = 1;
    AdhocValue four = integer(4);
    // The table still says 3. Since the copy now answers 1, the table is not applied over the
    // host, and the 4 has to stay.
    adhoc_set_member(host->vm, path({"main", "game", "option"}), "race_laps", &four);
    menu_sync_options(host);
    EXPECT_EQ(log.calls.back(), "pull 0");
    EXPECT_EQ(member(path({"main", "game", "option"}), "race_laps").payload.i, 4);

    log.calls.clear();
    // With a save pending the direction turns round: the host's options go to the table and the
    // file, nothing is copied from the profile, and the pull gets flag 1. The sync clears
    // `need_save` itself.
    host->need_save = 1;
    menu_sync_options(host);
    EXPECT_EQ(host->need_save, 0);
    EXPECT_EQ(log.calls.back(), "pull 1");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "copy"), 0);
    EXPECT_NE(saved_file().find("race_laps 0 4\n"), std::string::npos);

    log.calls.clear();
    // While this is set, a sync returns without calling a hook, just as it does for a null host.
    host->jukebox_library = 1;
    menu_sync_options(host);
    menu_sync_options(nullptr);
    EXPECT_TRUE(log.calls.empty());
    host->jukebox_library = 0;
}

TEST_F(MenuOptionsTest, LoadingClearsTheDemoState)
{
    // This points at the menu's own state, not at a copy, so the checks after the load read the
    // same fields that are filled here.
    MenuDemoState *demo = menu_demo_state();
    demo->left = 3;
    demo->countdown = 2;
    demo->cursor = 1;
    demo->skipped = 1;
    snprintf(demo->replay, sizeof demo->replay, "replay/a.vrp");
    snprintf(demo->return_route, sizeof demo->return_route, "arcade:TopRoot");
    // Even a load without a file resets the demo state, both replay texts included.
    menu_load_game_options(nullptr);
    EXPECT_EQ(demo->left + demo->countdown + demo->cursor + demo->skipped, 0);
    EXPECT_STREQ(demo->replay, "");
    EXPECT_STREQ(demo->return_route, "");
}

namespace {

std::string option_row(const std::string &name, float y, const std::string &label)
{
    // The label is pasted between quotes without escaping, so it must not hold a quote itself. The
    // children's names matter, because the test finds the image and the text as "bg" and "label".
    return layout_widget("Button", name,
                         geometry(0, y, 300, 40) +
                             layout_children({layout_widget("ImageFace", "bg", geometry(0, 0, 300, 40)),
                                              layout_widget("TextFace", "label",
                                                            geometry(0, 0, 300, 40) + "text string {\"" + label + "\"}")}));
}

} // namespace

TEST_F(MenuOptionsTest, ControllerRowsFollowTheLayoutFlag)
{
    // The rows stand 50 apart in the order of the layout. `y` and `label` serve twice, to build
    // the page and to check later that everything has come back.
    struct Row {
        const char *name;
        float y;
        const char *label, *image;
    } rows[] = {
        {"Race", 0, "Race", "image/option/Race.png"},
        {"Pad", 50, "Pad", "image/option/Controller.png"},
        {"Port0", 100, "Port A", "image/option/GZ7_port0.png"},
        {"Port1", 150, "Port B", "image/option/GZ7_port1.png"},
        {"Wheel0", 200, "Wheel", "image/option/CTR_port0.png"},
        {"Wheel1", 250, "Wheel", "image/option/JGR_port1.png"},
        {"Sound", 300, "Sound", "image/option/Sound.png"},
        {"ManageSaves", 350, "Save Games", "image/vxmode/home/garage.png"},
    };
    std::vector<std::string> items;
    for (const Row &r : rows)
        items.push_back(option_row(r.name, r.y, r.label));
    // The rows sit in a 400 high "space" inside a 300 high "clip" inside "ScrollWindow". The test
    // walks down this same nesting to reach them.
    std::string space = layout_widget("Composite", "space", geometry(0, 0, 600, 400) + layout_children(items));
    std::string scroll = layout_widget(
        "Composite", "ScrollWindow",
        layout_children({layout_widget("Composite", "clip", geometry(0, 0, 600, 300) + layout_children({space}))}));
    FixtureMenuProject p;
    p.name = "option";
    p.layout_name = "OptionProject";
    p.pages = {{"OptionRoot", layout_children({scroll}), {}}};
    add(p);
    ASSERT_NE(open("option"), nullptr);
    UiWidget *list = ui_find_child(ui_find_child(ui_find_child(root("OptionRoot"), "ScrollWindow"), "clip"), "space");
    ASSERT_NE(list, nullptr);
    for (const Row &r : rows) {
        UiWidget *bg = ui_find_child(ui_find_child(list, r.name), "bg");
        // The widget owns its path as a C heap string, hence free and strdup and not a pointer
        // into the table above.
        free(bg->image_path);
        bg->image_path = strdup(r.image);
    }
    // The second line is there to show that the flag replaces the first line of a label and keeps
    // the rest, giving "Controller\nfirst".
    ui_set_widget_text(ui_find_child(ui_find_child(list, "Port0"), "label"), "Port A\nfirst");
    auto label = [&](const char *name) {
        // A widget may have no text at all, and a std::string must not be built from a null
        // pointer.
        const char *t = ui_find_child(ui_find_child(list, name), "label")->text;
        return std::string(t ? t : "");
    };
    std::string port0 = label("Port0");

    // Setting the flag moves nothing yet; the rows change in the update call that follows.
    menu_set_options_layout_flag(1);
    menu_update_option_rows(host, root("OptionRoot"));
    EXPECT_EQ(ui_find_child(list, "Wheel0")->visible, 0);
    EXPECT_EQ(ui_find_child(list, "Wheel1")->visible, 0);
    /* rows below the last hidden one move up by its distance to the
     * controller row */
    EXPECT_EQ(ui_find_child(list, "Sound")->y, 100);
    // The last hidden row is at 250 and the controller row at 50, so the shift is 200: Sound goes
    // from 300 to 100, ManageSaves from 350 to 150, and the list shrinks from 400 to 200. Port1
    // lies above the last hidden row and stays at 150.
    EXPECT_EQ(ui_find_child(list, "ManageSaves")->y, 150);
    EXPECT_EQ(ui_find_child(list, "Port1")->y, 150);
    EXPECT_EQ(list->h, 200);
    EXPECT_EQ(label("Port0"), "Controller" + port0.substr(port0.find('\n')));
    EXPECT_EQ(label("Port1"), "Controller2P");

    /* the same flag again changes nothing; off restores every row */
    ui_find_child(list, "Sound")->y = 1;
    // The 1 written just before is a mark. An update that laid the rows out again would overwrite
    // it.
    menu_update_option_rows(host, root("OptionRoot"));
    EXPECT_EQ(ui_find_child(list, "Sound")->y, 1);
    menu_set_options_layout_flag(0);
    menu_update_option_rows(host, root("OptionRoot"));
    // Sound has to return to 300 although it was at 1, so the original positions are remembered
    // and not worked out backwards from the present ones.
    for (const Row &r : rows) {
        EXPECT_EQ(ui_find_child(list, r.name)->y, r.y) << r.name;
        EXPECT_EQ(ui_find_child(list, r.name)->visible, 1) << r.name;
    }
    EXPECT_EQ(label("Port0"), port0);
    EXPECT_EQ(label("Port1"), "Port B");
    EXPECT_EQ(list->h, 400);

    /* a focus on a row that the flag hides moves to the first port row */
    menu_start_page(host, page("OptionRoot"));
    // Wheel0 is visible at this moment and can take the focus; the next update hides it.
    menu_set_focus(host, ui_find_child(list, "Wheel0"));
    menu_set_options_layout_flag(1);
    menu_update_option_rows(host, root("OptionRoot"));
    EXPECT_EQ(host->page_focus[page("OptionRoot")], ui_find_child(list, "Port0"));
    // The flag is set without naming a host, so it would carry over into later tests if it stayed
    // on.
    menu_set_options_layout_flag(0);
}
