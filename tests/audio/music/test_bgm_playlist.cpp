/* Play orders: the generator, the name hash, reset and pick against the
 * Part's worked examples and against an independent python writing of
 * the same rules (music_reference.py); and the builds that run the game's
 * playlist functions of a configuration script from the fixture script
 * writer. */
#include "music_test_support.h"

#include "tools/fixture/fixture_adhoc.h"
#include "tools/fixture/fixture_menu.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <bit>
#include <sstream>

namespace
{

/* The python reference's answers, one a line, to the requests. */
std::vector<std::string> reference(const std::vector<std::string> &requests)
{
    // An unset or empty variable gives no answers, as does a script run that ends with a non-zero
    // status. The callers assert the number of answers, so a machine without the reference fails
    // the test instead of passing it unchecked.
    const char *root = getenv("KIVO_TEST_SOURCE_DIR");
    if (!root || !*root)
        return {};
    FixtureTempDir dir;
    std::string text;
    // One request makes one line, and the callers match answers to requests by position, so the
    // order here must be kept.
    for (const std::string &r : requests)
        text += r + "\n";
    std::string in = dir.write("requests.txt", text), out = dir.file("answers.txt");
    std::string script = std::string(root) + "/tests/audio/music/music_reference.py";
    if (fixture_run("python3 " + fixture_shell_word(fixture_host_path(script)) + " " +
                    fixture_shell_word(fixture_host_path(in)) + " " + fixture_shell_word(fixture_host_path(out))) != 0)
        return {};
    std::vector<uint8_t> bytes = fixture_read_file(out);
    return fixture_text_lines(std::string(bytes.begin(), bytes.end()));
}

// Each character is one entry: '1' enables it, anything else disables it. Everything else stays
// zero, including the orders, so a record means nothing to the picker until
// bgm_playlist_reset_order has run. The string must not be longer than the record's entry array,
// since nothing here checks it.
BgmPlaylistState record_of(const char *enabled, uint16_t seed = 0)
{
    BgmPlaylistState s = {};
    s.count = (uint32_t)strlen(enabled);
    s.seed = seed;
    for (uint32_t i = 0; i < s.count; i++)
        s.entries[i].enabled = enabled[i] == '1';
    return s;
}

// The orders by entry index, parted by spaces: the record "101" gives "0 -1 1" after an unshuffled
// reset.
std::string orders(const BgmPlaylistState &s)
{
    std::string text;
    for (uint32_t i = 0; i < s.count; i++)
        text += (i ? " " : "") + std::to_string(s.entries[i].order);
    return text;
}

// Picking changes the record (cursor, played marks), so it is taken by reference and a second call
// goes on where the first one stopped.
std::string picks(BgmPlaylistState &s, int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += (i ? " " : "") + std::to_string(bgm_playlist_pick_next(&s));
    return text;
}

} // namespace

TEST(BgmPlaylist, TheGeneratorsFloatRecipe)
{
    /* state 0: next = 17, word 0x00110011, highest bit 20 (ten zero bits
     * below bit 30): exponent 115, mantissa (word << 13) >> 9 */
    uint32_t state = 0;
    // Word 0x00110011 has bits 20, 16, 4 and 0 set. Shifting left by 13 pushes bit 20 out of the
    // 32 bits and puts the rest at 29, 17 and 13; shifting right by 9 leaves 20, 8 and 4, which is
    // 0x00100110. The bits are compared, not the value, because a float tolerance would hide a
    // wrong low bit.
    EXPECT_EQ(std::bit_cast<uint32_t>(music_random_float(&state)), 115u << 23 | 0x00100110u);
    EXPECT_EQ(state, 17u);
    /* (0xFFFFFFFF + 1) x 17 wraps to 0: the word is 0 */
    state = 0xFFFFFFFFu;
    EXPECT_EQ(music_random_float(&state), 0.0f);
    state = 5;
    // The state becomes (5 + 1) x 17 = 102, and the word 102 ^ (102 << 16) is added whole to the
    // 1000.
    EXPECT_EQ(music_random_add(&state, 1000), 1000u + (102u ^ (102u << 16)));
    EXPECT_EQ(state, 102u);

    std::vector<std::string> requests;
    std::vector<uint32_t> states = {0, 1, 2, 100, 0x7FFF, 0x12345678u, 0x80000000u, 0xF0F0F0F0u, 0xFFFFFFF0u};
    // The multiplication wraps at 32 bits. Starting from 3 it gives 3, 12366, 98907 and so on up
    // to 1696908294; the next value wraps to 3288435811 and ends the loop, so eight states are
    // added to the nine above.
    for (uint32_t s = 3; s < 3000000000u; s = s * 7 + 12345)
        states.push_back(s);
    for (uint32_t s : states)
        requests.push_back("float " + std::to_string(s));
    std::vector<std::string> answers = reference(requests);
    ASSERT_EQ(answers.size(), states.size()) << "python3 and the reference";
    int high_bit = 0;
    for (size_t i = 0; i < states.size(); i++) {
        // The call advances the state it is given, so it works on a copy and states[i] stays good
        // for the failure message. The answer line holds the float's bits and then the new state.
        uint32_t s = states[i];
        float f = music_random_float(&s);
        std::ostringstream mine;
        mine << std::bit_cast<uint32_t>(f) << " " << s;
        EXPECT_EQ(mine.str(), answers[i]) << "state " << states[i];
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
        high_bit += f >= 0.5f;
    }
    EXPECT_GT(high_bit, 0) << "words with bit 31 set were among them";
}

TEST(BgmPlaylist, NameHash)
{
    EXPECT_EQ(bgm_name_hash(""), 0u);
    /* "a": 97, then 97 rotated by 7 plus 97 */
    EXPECT_EQ(bgm_name_hash("a"), 97u * 128 + 97);
    // The same letters in another order must hash differently, which a plain sum of the characters
    // would not achieve.
    EXPECT_NE(bgm_name_hash("ab.ads"), bgm_name_hash("ba.ads"));
    // The long name carries the rotation round the word more than once, and the last one has bytes
    // above 0x7F, where signed and unsigned characters part ways.
    const char *names[] = {"track00.ads", "BGM_RACE_THE_LONGEST_NAME_THAT_WRAPS_THE_ROTATION_AROUND.ads", "x",
                           "\xff\xfe"};
    std::vector<std::string> requests;
    for (const char *n : names) {
        std::string hex;
        for (const char *c = n; *c; c++) {
            char two[3];
            // Without the cast a signed char 0xFE would be widened to fffffffe, and the three-byte
            // buffer would keep only "ff", the wrong byte. Hex also lets arbitrary bytes pass
            // through the text file of requests.
            snprintf(two, sizeof two, "%02x", (unsigned char)*c);
            hex += two;
        }
        requests.push_back("hash " + hex);
    }
    std::vector<std::string> answers = reference(requests);
    // This has to stop the test, since the loop below indexes the answers.
    ASSERT_EQ(answers.size(), 4u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::to_string(bgm_name_hash(names[i])), answers[i]) << names[i];
}

TEST(BgmPlaylist, ResetAndPickInIndexOrder)
{
    BgmPlaylistState s = record_of("101");
    bgm_playlist_reset_order(&s, 0);
    // Enabled entries are numbered without gaps, so entry 2 gets order 1; the disabled one gets
    // -1.
    EXPECT_EQ(orders(s), "0 -1 1");
    EXPECT_EQ(s.shuffled, 0);
    EXPECT_EQ(s.nothing_playable, 0);
    EXPECT_EQ(s.entries[1].played, 1) << "a disabled entry counts as played";
    // A pick returns the entry's index and not its order: the second pick finds order 1 at index
    // 2.
    EXPECT_EQ(bgm_playlist_pick_next(&s), 0);
    EXPECT_EQ(bgm_playlist_pick_next(&s), 2);
    /* the cycle is over: every enabled entry is new again, the cursor 0 */
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(s.entries[0].played, 0);
    EXPECT_EQ(s.entries[2].played, 0);
    EXPECT_EQ(s.entries[1].played, 1);
    // Without shuffling, each new cycle repeats the same order, so four picks are two full cycles.
    EXPECT_EQ(picks(s, 4), "0 2 0 2");

    BgmPlaylistState none = record_of("000");
    bgm_playlist_reset_order(&none, 0);
    EXPECT_EQ(none.nothing_playable, 1);
    // The reset has already set the flag. Clearing it shows that a pick which finds nothing sets
    // it by itself.
    none.nothing_playable = 0;
    EXPECT_EQ(bgm_playlist_pick_next(&none), -1);
    EXPECT_EQ(none.nothing_playable, 1);

    BgmPlaylistState wild = record_of("11");
    // One more than the 128 entries a record may claim. The orders are still zero from record_of,
    // so a reset that went ahead in spite of the count would leave something other than 0 in entry
    // 0.
    wild.count = 129;
    bgm_playlist_reset_order(&wild, 1);
    EXPECT_EQ(wild.entries[0].order, 0) << "a record of 129 is not touched";
    EXPECT_EQ(bgm_playlist_pick_next(&wild), -1);
}

TEST(BgmPlaylist, ShuffledOrdersFollowTheSeed)
{
    // The records cover a zero seed, a single entry, gaps between enabled entries and none enabled
    // at all, where the picks have nothing to return.
    const struct {
        const char *enabled;
        uint16_t seed;
    } cases[] = {{"11111111", 0},     {"11111111", 1234}, {"1", 7},
                 {"1011001110", 500}, {"0000", 9},        {"1111111111111111111111111111111111111111", 32767}};
    std::vector<std::string> requests;
    // Two requests go out for each case, so case i finds its orders at answer 2i and its picks at
    // 2i + 1. The 1 after the seed asks for shuffling, like the second argument of
    // bgm_playlist_reset_order below.
    for (const auto &c : cases) {
        requests.push_back("order " + std::to_string(c.seed) + " 1 " + c.enabled);
        requests.push_back("picks " + std::to_string(c.seed) + " 1 " + c.enabled + " 12");
    }
    std::vector<std::string> answers = reference(requests);
    ASSERT_EQ(answers.size(), requests.size()) << "python3 and the reference";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(cases[i].enabled);
        BgmPlaylistState s = record_of(cases[i].enabled, cases[i].seed);
        bgm_playlist_reset_order(&s, 1);
        EXPECT_EQ(s.shuffled, 1);
        // The seed is read after the reset, so the shuffle must leave the generator where the
        // reference leaves it as well as agree on the orders.
        EXPECT_EQ(orders(s) + " seed " + std::to_string(s.seed), answers[i * 2]);
        /* the enabled entries hold the orders 0 .. enabled - 1 */
        std::vector<int> seen;
        size_t enabled = 0;
        for (uint32_t e = 0; e < s.count; e++)
            if (s.entries[e].enabled) {
                enabled++;
                seen.push_back(s.entries[e].order);
            }
        // Once sorted, a duplicate or a gap shows as a mismatch: 0, 2, 2 would fail at k = 0 + 1.
        // This holds without relying on the reference.
        std::sort(seen.begin(), seen.end());
        for (size_t k = 0; k < seen.size(); k++)
            EXPECT_EQ(seen[k], (int)k);
        // This comes after the checks on the orders because picking alters the record. Twelve
        // picks from the eight enabled entries of the first case run into a second cycle, so what
        // happens at the cycle's end is compared too.
        EXPECT_EQ(picks(s, 12), answers[i * 2 + 1]);
    }
}

/* ------------------------------------------------------------------ */
/* Builds from the configuration script                                 */

namespace
{

/* `path[j] = [values]` for each row. */
std::string store_rows(const std::vector<std::string> &path, const std::vector<std::vector<std::string>> &rows)
{
    // Each row pushes the target element first, then builds an array of the row's length value by
    // value, and ASSIGN_POP stores it and clears the stack. The values are whole listing
    // instructions, not bare numbers, which lets a test put a string or a fraction in place of an
    // integer.
    std::string code;
    for (size_t j = 0; j < rows.size(); j++) {
        code += fixture_listing_path(path) + "\nINT_CONST " + std::to_string(j) + "\nELEMENT_PUSH\nARRAY_CONST " +
                std::to_string(rows[j].size()) + "\n";
        for (const std::string &v : rows[j])
            code += v + "\nARRAY_PUSH\n";
        code += "ASSIGN_POP\n";
    }
    return code;
}

std::string call(const std::string &function)
{
    // The POP drops the function's result, so that calls can be strung together without leaving
    // values on the stack.
    return "VARIABLE_EVAL [" + function + "] -1\nCALL 0\nPOP\n";
}

// A call into the game's own objects whose result is dropped. The init functions below begin with
// it, so a build has to get past it before any playlist work starts.
const std::string kRegionCheck = "VARIABLE_EVAL [main menu MSystem \"main::menu::MSystem\"] -1\n"
                                 "ATTRIBUTE_EVAL [GetRegionCode]\nCALL 0\nPOP\n";

const std::string kThrow = "STRING_CONST \"thrown\"\nTHROW\n";

/* A configuration script: other top-level code that fails when it runs,
 * a function not of the playlist's, then the given definitions. */
std::vector<uint8_t> config_script(const std::vector<std::pair<std::string, std::string>> &definitions,
                                   const std::string &helper_body = "")
{
    // The throw stands before the definitions. Running the unit from its top would end there, so a
    // build can succeed only by taking the functions it wants out of the script.
    std::string listing = "unit main [] {\n" + kThrow + fixture_listing_function("helper", {}, helper_body);
    for (const auto &d : definitions)
        listing += fixture_listing_function(d.first, {}, d.second);
    std::string error;
    // A listing that fails to assemble gives no bytes, which build() treats as a disc without a
    // script. Unless it were reported here, the cases that expect a refusal would pass for the
    // wrong reason.
    std::vector<uint8_t> bytes = fixture_adhoc_assemble(listing + "}\n", &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

/* [index, played, enabled, order] rows: track j plays as count - 1 - j,
 * every third one disabled and played. */
std::vector<std::vector<std::string>> rows_for(int count)
{
    // For three tracks the rows are [0, 0, 1, 2], [1, 1, 0, 1] and [2, 0, 1, 0]. The reversed
    // orders make sure that an order copied from the index is noticed.
    std::vector<std::vector<std::string>> rows;
    for (int j = 0; j < count; j++) {
        int off = j % 3 == 1;
        rows.push_back({"INT_CONST " + std::to_string(j), "INT_CONST " + std::to_string(off),
                        "INT_CONST " + std::to_string(!off), "INT_CONST " + std::to_string(count - 1 - j)});
    }
    return rows;
}

const std::vector<std::string> kRacePlayData = {"main", "game", "option", "bgm_playlist", "play_data"};
const std::vector<std::string> kSlidePlayData = {"main", "game", "option", "slide_playlist", "play_data"};

/* The four functions of the race list, the rows written by "apply". */
std::vector<std::pair<std::string, std::string>> race_functions(const std::string &apply_body,
                                                                const std::string &init = "init_raceplaylist")
{
    // The init function calls make_range, which calls make_range_not_repeat, and then apply. The
    // positions matter to the tests: one erases the first pair to lose the init function, and
    // another appends to the second to make apply throw.
    return {{init, kRegionCheck + call("make_range") + call("apply")},
            {"apply", apply_body},
            {"make_range_not_repeat", ""},
            {"make_range", call("make_range_not_repeat")}};
}

struct Built {
    int ok = 0;
    BgmPlaylistState state = {};
};

// The track count sets the length of the disc's racing playlist and is independent of the rows in
// the script, so a test can make the two agree or differ. The record is returned by value and
// outlives the disc made here.
Built build(int tracks, const std::vector<uint8_t> &script, int slideshow = 0, uint32_t seed = 0)
{
    FixtureVolume v;
    v.add_path("/bgm/us/ads.inf", fixture_mads({racing_playlist(tracks)}), false);
    if (!script.empty())
        v.add_path("/config/config-main.adc", script, true);
    MusicDisc d(v);
    Built b;
    b.ok = slideshow ? music_build_slide_playlist(&b.state, d.disc, seed)
                     : music_build_race_playlist(&b.state, d.disc, seed);
    return b;
}

} // namespace

TEST(BgmPlaylistBuild, TheScriptsPlayDataFillsTheRecord)
{
    Built b = build(3, config_script(race_functions(store_rows(kRacePlayData, rows_for(3)))), 0, 0x12345);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.state.count, 3u);
    EXPECT_EQ(b.state.seed, 0x2345) << "the seed's low 16 bits";
    EXPECT_EQ(b.state.cursor, 0);
    for (int j = 0; j < 3; j++) {
        SCOPED_TRACE(j);
        const BgmPlaylistEntry &e = b.state.entries[j];
        // The hash comes from the file name in the disc's playlist; the script's rows carry only
        // the four numbers.
        EXPECT_EQ(e.hash, bgm_name_hash(("track" + std::to_string(j) + ".ads").c_str()));
        EXPECT_EQ(e.index, j);
        EXPECT_EQ(e.played, j == 1);
        EXPECT_EQ(e.enabled, j != 1);
        EXPECT_EQ(e.order, 2 - j);
    }
    // Entries past the count are not left zeroed: they read as enabled, without an order and
    // without an index, up to the last of the 128.
    EXPECT_EQ(b.state.entries[3].enabled, 1);
    EXPECT_EQ(b.state.entries[3].order, -1);
    EXPECT_EQ(b.state.entries[127].index, -1);

    FixtureVolume v;
    v.add_path("/bgm/us/ads.inf", fixture_mads({racing_playlist(3)}), false);
    MusicDisc d(v);
    EXPECT_EQ(bgm_playlist_find_track(d.disc, &b.state, 2), 2);
    BgmPlaylistState other = b.state;
    // The index is still in range on both sides, so only the hash that no longer matches the
    // disc's file name can cause the -1.
    other.entries[0].hash = 12345;
    EXPECT_EQ(bgm_playlist_find_track(d.disc, &other, 0), -1);
    EXPECT_EQ(bgm_playlist_find_track(d.disc, &b.state, 3), -1) << "beyond the count";
    EXPECT_EQ(bgm_playlist_find_track(d.disc, &b.state, -1), -1);

    Built slide =
        build(3, config_script(race_functions(store_rows(kSlidePlayData, rows_for(3)), "init_slideplaylist")), 1);
    EXPECT_TRUE(slide.ok) << "the slideshow list under option.slide_playlist";
    Built wrong = build(3, config_script(race_functions(store_rows(kRacePlayData, rows_for(3)))), 1);
    EXPECT_FALSE(wrong.ok) << "a race list's script has no init_slideplaylist";
}

TEST(BgmPlaylistBuild, RacingPlaylistsOfUpTo128Tracks)
{
    // The script has as many rows as the disc has tracks both times, which leaves the limit of 128
    // as the only difference.
    for (int tracks : {128, 129}) {
        Built b = build(tracks, config_script(race_functions(store_rows(kRacePlayData, rows_for(tracks)))));
        EXPECT_EQ(b.ok, tracks == 128) << tracks;
    }
}

TEST(BgmPlaylistBuild, ScriptsOfAnotherShapeBuildNothing)
{
    std::string good = store_rows(kRacePlayData, rows_for(3));
    std::vector<std::vector<std::string>> three_numbers = rows_for(3), one_fewer = rows_for(2), a_string = rows_for(3),
                                          a_fraction = rows_for(3), not_a_number = rows_for(3);
    // Row 1 loses its order and keeps the other three numbers.
    three_numbers[1].pop_back();
    a_string[2][0] = "STRING_CONST \"2\"";
    // Row 0 has the order 2 in the good script as well. Truncation of 2.75 keeps it at 2, where
    // rounding would give 3.
    a_fraction[0][3] = "DOUBLE_CONST 2.75";
    not_a_number[0][3] = "DOUBLE_CONST bits:0x7FF8000000000000";
    auto five = race_functions(good);
    five.push_back({"apply", good});
    auto only_range = std::vector<std::pair<std::string, std::string>>{{"make_range", ""}};
    auto no_init = race_functions(good);
    no_init.erase(no_init.begin());
    /* the rows written by a function that stays behind in the script */
    auto calls_helper = race_functions(call("helper"));
    auto script_error = race_functions(good);
    // The second pair is apply. It throws after all the rows are stored, so complete data does not
    // save a build whose script ended in an error.
    script_error[1].second += kThrow;
    // These bytes are not empty, so build() does put them on the disc, unlike the case without a
    // script.
    std::vector<uint8_t> broken = {'A', 'D', 'C', 'H', '0', '0', '5', 0, 1, 2, 3};
    const struct {
        const char *what;
        std::vector<uint8_t> script;
        int ok;
    } cases[] = {
        {"the four functions", config_script(race_functions(good)), 1},
        {"a fraction truncated", config_script(race_functions(store_rows(kRacePlayData, a_fraction))), 1},
        {"five matching definitions", config_script(five), 0},
        {"only make_range", config_script(only_range), 0},
        {"no init_raceplaylist", config_script(no_init), 0},
        {"a function left in the script", config_script(calls_helper, good), 0},
        {"a script error", config_script(script_error), 0},
        {"an item of three numbers", config_script(race_functions(store_rows(kRacePlayData, three_numbers))), 0},
        {"one item fewer",
         config_script(race_functions(store_rows(kRacePlayData, one_fewer) +
                                      fixture_listing_store(kRacePlayData, "ARRAY_CONST 0"))),
         0},
        {"a string", config_script(race_functions(store_rows(kRacePlayData, a_string))), 0},
        {"not a number", config_script(race_functions(store_rows(kRacePlayData, not_a_number))), 0},
        {"no script", {}, 0},
        {"a broken script", broken, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Built b = build(3, c.script);
        EXPECT_EQ(b.ok, c.ok);
        // The match is by label, so this text and the one in the table must change together.
        if (strcmp(c.what, "a fraction truncated") == 0) {
            EXPECT_EQ(b.state.entries[0].order, 2);
        }
    }
}

TEST(BgmPlaylistBuild, TheDefaultLibraryInTheScriptsOrder)
{
    std::string body =
        fixture_listing_store({"default_library_playlist"}, "VARIABLE_EVAL [main game \"main::game\"] -1\n"
                                                            "ATTRIBUTE_EVAL [getAllMusicList]\nCALL 0");
    // With four tracks, 3 and 1 are kept and 0.5 is truncated to 0; -1 and 99 name no track and
    // the string is no number. What remains is 3, 0, 1 in the order of the pushes.
    for (const char *v :
         {"INT_CONST 3", "DOUBLE_CONST 0.5", "INT_CONST -1", "INT_CONST 99", "STRING_CONST \"1\"", "INT_CONST 1"})
        body += fixture_listing_call("default_library_playlist", -1, "push", {v});
    // Pushes to the other two lists must not reach the library: its only 0 comes from the 0.5.
    body += fixture_listing_call("default_race_playlist", -1, "push", {"INT_CONST 0"});
    body += fixture_listing_call("default_slide_playlist", -1, "push", {"INT_CONST 0"});
    std::vector<uint8_t> script =
        config_script({{"init_baseplaylist", kRegionCheck + call("make_range") + body}, {"make_range", ""}});
    FixtureVolume v;
    v.add_path("/bgm/us/ads.inf", fixture_mads({racing_playlist(4)}), false);
    v.add_path("/config/config-main.adc", script, true);
    MusicDisc d(v);
    int32_t out[8] = {};
    /* four nil entries from getAllMusicList, then 3, 0.5, -1, 99, "1", 1 */
    ASSERT_EQ(music_build_library(d.disc, out, 8), 3);
    EXPECT_EQ(std::vector<int32_t>(out, out + 3), (std::vector<int32_t>{3, 0, 1}));
    // The capacity bounds the result, and the return value counts what was written, not what the
    // script listed.
    EXPECT_EQ(music_build_library(d.disc, out, 2), 2);
    EXPECT_EQ(music_build_library(d.disc, out, 0), 0);

    FixtureVolume empty;
    empty.add_path("/bgm/us/ads.inf", fixture_mads({racing_playlist(4)}), false);
    empty.add_path("/config/config-main.adc", config_script({{"init_baseplaylist", ""}}), true);
    MusicDisc nothing(empty);
    EXPECT_EQ(music_build_library(nothing.disc, out, 8), 0) << "an empty library";
    FixtureVolume no_tracks;
    // The same script that gave three entries gives none here, because there is no playlist for
    // its numbers to refer to.
    no_tracks.add_path("/config/config-main.adc", script, true);
    MusicDisc none(no_tracks);
    EXPECT_EQ(music_build_library(none.disc, out, 8), 0) << "no racing playlist";
}
