/*
 * The replay lab's files: listings by mode (the playlist kept against the
 * whole folder), replay file objects and their information, the replay
 * manager and file methods over a race session that keeps its replays in
 * a folder, console replays through the game state's decoder, and the
 * null answers without either.
 */
#include "tests/menu/menu_front_support.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <sstream>

namespace {

/* The test race session's replay file: "VXR" and key=value lines. */
struct StoredReplay {
    // The defaults describe a plain race outside the career, so a test sets only the fields it is
    // about. 83456 ms shows as 1'23.456.
    int kind = 0, time_trial = 0, career = 0, championship = 0, thumbnail = 0, icon = 0;
    uint32_t time_ms = 83456;
    int64_t stamp = 1781524800; /* 15 June 2026, noon UTC */
    // An empty display name makes the menu show the car label instead, so it is left empty unless
    // a test wants the longer name.
    std::string course = "c_tsukuba", car = "car_a", display, title;

    // Writes the form that load_record reads back; the keys in the two must match. A value may
    // contain an equals sign, but a line break would cut it short.
    std::string text() const
    {
        std::ostringstream o;
        o << "VXR\nkind=" << kind << "\ntt=" << time_trial << "\ncareer=" << career << "\nchamp=" << championship
          << "\nthumb=" << thumbnail << "\nicon=" << icon << "\ntime=" << time_ms << "\nstamp=" << stamp
          << "\ncourse=" << course << "\ncar=" << car << "\ndisplay=" << display << "\ntitle=" << title << "\n";
        return o.str();
    }
};

// The hooks are lambdas without captures, because they become plain function pointers, and they
// ignore their context argument. What they share with the tests therefore has to be static, and
// SetUp must clear it, since it outlives each test.
class MenuReplayTest : public MenuFrontTest {
  protected:
    static inline std::string replays;             /* the race session's folder */
    static inline std::vector<std::string> playlist; /* its playlist file */
    static inline int playlist_writes, loads, frees, decoders, disc_decodes, stored_decodes;
    static inline std::vector<std::string> saved; /* "<name>|<title>" */
    static inline std::vector<std::string> deleted;
    static inline int32_t last_listing_maximum;
    MenuRaceHooks race{};
    MenuGameHooks game{};

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        replays = dir.file("replays");
        ASSERT_TRUE(plat_make_folders(replays.c_str()));
        // These statics still hold what the previous test recorded, so lists and counters are
        // emptied before the hooks can add to them.
        playlist.clear();
        saved.clear();
        deleted.clear();
        playlist_writes = loads = frees = decoders = disc_decodes = stored_decodes = 0;
        race.replay_list_files = [](void *, char (*names)[64], int32_t maximum) {
            last_listing_maximum = maximum;
            // The 64 extra entries leave room for files renamed to .deleted. Those are skipped
            // below and must not use up places that belong to live replays.
            std::vector<FileListEntry> entries((size_t)maximum + 64);
            int n = plat_list_files(replays.c_str(), "", entries.data(), (int)entries.size());
            int32_t count = 0;
            for (int i = 0; i < n && count < maximum; i++)
                if (!strstr(entries[i].name, ".deleted"))
                    snprintf(names[count++], 64, "%s", std::string(entries[i].name).c_str());
            return count;
        };
        // Joins the folder and the name, so a disc path would miss here. The tests use the loads
        // count to show that such paths do not come this way.
        race.replay_load_file = [](void *, const char *name, ReplayRecord *out) {
            return load_record((replays + "/" + name).c_str(), out);
        };
        // A console replay cannot be written in this format and is refused. Others give a fixed
        // 5000 bytes, which the file size checks rely on. The buffer is allocated for the caller.
        race.replay_serialize = [](void *, const ReplayRecord *record, uint8_t **bytes, size_t *size) {
            if (record->console_data)
                return 0;
            *size = 5000;
            *bytes = (uint8_t *)calloc(1, *size);
            return 1;
        };
        // Picks the name from the number of saves so far, then records the save, so the first file
        // is replay_saved_0. The title is logged as it stands in the record passed in.
        race.replay_save_file = [](void *, const ReplayRecord *record, char *name, size_t size) {
            snprintf(name, size, "replay_saved_%s", std::to_string(saved.size()).c_str());
            saved.push_back(std::string(name) + "|" + record->title);
            return 1;
        };
        // Saves under a name the caller gives, as when an existing file is overwritten.
        race.replay_save_file_as = [](void *, const ReplayRecord *record, const char *name) {
            saved.push_back(std::string(name) + "|" + record->title);
            return 1;
        };
        // Logs the name before trying, so failed attempts are recorded too. Renaming keeps the
        // file on the disk but out of later listings, and a second delete fails because the old
        // name is gone.
        race.replay_delete_file = [](void *, const char *name) {
            deleted.push_back(name);
            std::string path = replays + "/" + name;
            return plat_rename_file(path.c_str(), (path + ".deleted").c_str());
        };
        // Releases the buffers a record owns and counts the call, to be matched against loads. The
        // buffers must come from malloc or calloc, and a null pointer is harmless. The pointers
        // are not reset, so a record may be freed just once.
        race.replay_record_free = [](void *, ReplayRecord *record) {
            frees++;
            free(record->thumbnail);
            free(record->icon);
            free(record->console_data);
        };
        race.replay_read_playlist = [](void *, char (*names)[64], int32_t maximum) {
            return copy_replay_names(playlist, names, maximum);
        };
        // Each row of 64 characters becomes one string. The counter lets a test prove that listing
        // alone does not write.
        race.replay_write_playlist = [](void *, const char (*names)[64], int32_t count) {
            playlist_writes++;
            playlist.assign(names, names + count);
            return 1;
        };
        // The hooks go in before the project is opened. The cached playlist is dropped as well,
        // since it would otherwise carry over from the previous test.
        menu_set_race_hooks(&race);
        menu_forget_replay_playlist();
        add_pages("labomode", "LaboProject", {"ReplayTheaterRoot"});
        ASSERT_NE(open("labomode"), nullptr);
    }

    void TearDown() override
    {
        // Some tests set a local record as the last replay. It no longer exists at this point, so
        // the menu must let go of it, and of hooks and names that would leak into the next test.
        menu_set_last_replay(nullptr);
        menu_set_game_hooks(nullptr);
        menu_forget_replay_playlist();
        menu_set_pending_replay("");
        // Takes queued entries until no replay action is left. The break is needed because a
        // pending action without an entry to take would keep the loop running for ever.
        while (menu_replay_action()) {
            char name[64];
            if (!menu_take_bestlap_entry(name, sizeof name))
                break;
        }
        menu_reset_bestlap_list();
        MenuFrontTest::TearDown();
    }

    // Reads the text form back into a record. The buffer pointers are set only when the file asks
    // for them, so the record must come in zeroed or the free hook would release stray pointers.
    static int load_record(const char *path, ReplayRecord *out)
    {
        std::vector<uint8_t> bytes = fixture_read_file(path);
        std::string text(bytes.begin(), bytes.end());
        // Refuses content without the header before loads is counted. The counter thus covers just
        // the records that need a matching free.
        if (text.rfind("VXR\n", 0) != 0)
            return 0;
        loads++;
        std::map<std::string, std::string> f;
        std::istringstream in(text.substr(4));
        for (std::string line; std::getline(in, line);) {
            // Splits at the first equals sign and skips lines without one. A missing key later
            // reads as empty text, which becomes 0 or an empty string.
            size_t eq = line.find('=');
            if (eq != std::string::npos)
                f[line.substr(0, eq)] = line.substr(eq + 1);
        }
        out->kind = atoi(f["kind"].c_str());
        out->time_trial = atoi(f["tt"].c_str());
        // The career flag of the file goes into the field named prepared, which
        // menu_replay_race_mode takes as the sign of a career race.
        out->prepared = atoi(f["career"].c_str());
        out->championship = atoi(f["champ"].c_str());
        out->time_ms = (uint32_t)strtoul(f["time"].c_str(), nullptr, 10);
        out->file_time = strtoull(f["stamp"].c_str(), nullptr, 10);
        snprintf(out->course, sizeof out->course, "%s", f["course"].c_str());
        snprintf(out->car, sizeof out->car, "%s", f["car"].c_str());
        snprintf(out->car_display_name, sizeof out->car_display_name, "%s", f["display"].c_str());
        snprintf(out->title, sizeof out->title, "%s", f["title"].c_str());
        // The thumbnail has three bytes per pixel, so the pattern gives every pixel the same
        // colour of 200, 100 and 50.
        if (atoi(f["thumb"].c_str())) {
            out->thumbnail = (uint8_t *)malloc(REPLAY_THUMBNAIL_BYTES);
            for (int i = 0; i < REPLAY_THUMBNAIL_BYTES; i++)
                out->thumbnail[i] = (uint8_t)(i % 3 == 0 ? 200 : i % 3 == 1 ? 100 : 50);
        }
        // Unlike the thumbnail, the icon has four bytes per pixel. It is left at zero because the
        // tests look at its name and not at its contents.
        if (atoi(f["icon"].c_str()))
            out->icon = (uint8_t *)calloc(REPLAY_ICON_SIZE * REPLAY_ICON_SIZE, 4);
        return 1;
    }

    // With the default record the call just creates a readable replay under that name.
    void put(const std::string &name, const StoredReplay &r = {}) { dir.write("replays/" + name, r.text()); }
    // The text lacks the header, so load_record refuses the file although the folder lists it.
    void put_broken(const std::string &name) { dir.write("replays/" + name, std::string("not a replay")); }

    // Runs the listing and copies the names out, so a later listing cannot change a result already
    // taken.
    std::vector<std::string> listing(const char *mode)
    {
        menu_list_replays(host, mode);
        std::vector<std::string> names;
        for (int32_t i = 0; i < menu_replay_file_count(); i++)
            names.push_back(menu_replay_file_name(i));
        return names;
    }

    // The menu lends out its own cached rows. They are copied into strings here, before another
    // call can replace the cache.
    std::vector<std::string> cached_playlist()
    {
        const char (*names)[64] = nullptr;
        int32_t n = menu_cached_replay_playlist(&names);
        return std::vector<std::string>(names, names + n);
    }

    // Calls the class as a function with the mode as its argument, the way a script creates the
    // manager, so the constructor and its first listing both run.
    AdhocObject *manager(const char *mode)
    {
        AdhocObject *cls = path({"main", "menu", "MMemoryCardManager"});
        EXPECT_NE(cls, nullptr);
        AdhocValue cls_value, out, arg = text(mode);
        adhoc_make_object_value(&cls_value, cls);
        EXPECT_EQ(adhoc_call(host->vm, &cls_value, 1, &arg, &out), 0) << all_script_lines();
        return adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    }

    /* a member as text: "<absent>", "<nil>", the string, or the number */
    std::string get(AdhocObject *o, const char *name)
    {
        // Absent and nil are kept apart because file objects leave some members out altogether,
        // such as _icon on an unreadable replay. Numbers lose their fraction.
        AdhocValue v;
        if (!adhoc_get_member(host->vm, o, name, &v))
            return "<absent>";
        if (v.tag == ADHOC_NIL)
            return "<nil>";
        const char *s = adhoc_string_chars(&v);
        if (s)
            return s;
        if (adhoc_is_number(&v))
            return std::to_string((long long)adhoc_to_double(&v));
        return adhoc_is_true(&v) ? "<true>" : "<other>";
    }

    // Checks that the method raised no script error and prints the collected script lines if it
    // did.
    AdhocValue invoke(AdhocObject *o, const char *method, const std::vector<AdhocValue> &args = {})
    {
        AdhocValue out;
        EXPECT_EQ(call(o, method, args, &out), 0) << method << all_script_lines();
        return out;
    }

    // Reduces an answer to text for comparison. Whatever is neither nil, text nor true reads as
    // "<false>".
    std::string invoke_text(AdhocObject *o, const char *method, const std::vector<AdhocValue> &args = {})
    {
        AdhocValue out = invoke(o, method, args);
        if (out.tag == ADHOC_NIL)
            return "<nil>";
        const char *s = adhoc_string_chars(&out);
        return s ? s : adhoc_is_true(&out) ? "<true>" : "<false>";
    }
};

/* ------------------------------------------------------------------ */
/* formats                                                              */

TEST(MenuReplayFormatTest, TimesDatesSizesAndModes)
{
    // 0 and anything from 359999999 upwards count as no time and give empty text. The largest time
    // shown is 359999998 ms, 5999'59.998: minutes run on past 60 and there is no hour part.
    struct Time {
        uint32_t ms;
        const char *text;
    } times[] = {
        {83456, "1'23.456"}, {359999999, ""}, {359999998, "5999'59.998"}, {0, ""},
        {1, "0'00.001"},     {60000, "1'00.000"}, {4294967295u, ""},
    };
    for (const Time &t : times) {
        char out[32];
        menu_format_replay_time(t.ms, out, sizeof out);
        EXPECT_STREQ(out, t.text) << t.ms;
    }
    char date[32];
    // Zero means no date, and a value too large for the calendar functions must give the same
    // dashes instead of failing.
    menu_format_replay_date(0, date, sizeof date);
    EXPECT_STREQ(date, "--/--/--");
    menu_format_replay_date(INT64_MAX, date, sizeof date);
    EXPECT_STREQ(date, "--/--/--");
    menu_format_replay_date(1781524800, date, sizeof date); /* noon UTC: that day in most zones */
    EXPECT_TRUE(strcmp(date, "15/06/26") == 0 || strcmp(date, "16/06/26") == 0 || strcmp(date, "14/06/26") == 0)
        << date;

    // Bytes are cut down to whole KiB, except that exactly 8000 KiB is reported as 7999. 8192000
    // and 8193023 bytes both fall on 8000, whereas 8193024 gives 8001 as it is.
    struct Free {
        uint64_t bytes;
        int64_t kib;
    } frees[] = {{8192000, 7999}, {8193024, 8001}, {8192000 + 1023, 7999}, {8191999, 7999}, {0, 0}, {1024, 1}};
    for (const Free &f : frees)
        EXPECT_EQ(menu_free_space_kib(f.bytes), f.kib) << f.bytes;

    uint8_t console[4] = {};
    // The rows fix the order of the checks. A time trial wins over everything, then console data
    // or a race outside the career makes it a single race, even with the championship flag set.
    // Within the career, that flag separates a championship from an event race.
    struct Mode {
        int time_trial, career, championship, console;
        const char *mode;
    } modes[] = {
        {1, 1, 1, 1, "ARCADE_TIME_TRIAL"},  {0, 0, 1, 0, "ARCADE_SINGLE_RACE"}, {0, 1, 1, 1, "ARCADE_SINGLE_RACE"},
        {0, 1, 1, 0, "VXMODE_CHAMPIONSHIP"}, {0, 1, 0, 0, "VXMODE_EVENT_RACE"},
    };
    for (const Mode &m : modes) {
        ReplayRecord r = {};
        r.time_trial = m.time_trial;
        r.prepared = m.career;
        r.championship = m.championship;
        r.console_data = m.console ? console : nullptr;
        EXPECT_STREQ(menu_replay_race_mode(&r), m.mode);
    }
    EXPECT_STREQ(menu_replay_race_mode(nullptr), "");

    // The target starts at 7, so an alpha of 255 must have been written. The first two pixels show
    // the step from three bytes to four, and the last shows that the whole 128 by 96 image is
    // covered.
    std::vector<uint8_t> rgb(REPLAY_THUMBNAIL_BYTES), rgba(REPLAY_THUMBNAIL_WIDTH * REPLAY_THUMBNAIL_HEIGHT * 4, 7);
    for (size_t i = 0; i < rgb.size(); i++)
        rgb[i] = (uint8_t)(i * 7);
    menu_expand_replay_thumbnail(rgb.data(), rgba.data());
    for (size_t p : {(size_t)0, (size_t)1, (size_t)(128 * 96 - 1)}) {
        EXPECT_EQ(rgba[p * 4 + 0], rgb[p * 3 + 0]);
        EXPECT_EQ(rgba[p * 4 + 1], rgb[p * 3 + 1]);
        EXPECT_EQ(rgba[p * 4 + 2], rgb[p * 3 + 2]);
        EXPECT_EQ(rgba[p * 4 + 3], 255);
    }
}

/* ------------------------------------------------------------------ */
/* listings                                                             */

TEST_F(MenuReplayTest, ListingsFollowTheMode)
{
    // Two replays, one best lap and one file with neither prefix. The last must not turn up in any
    // of the listings below.
    put("replay_20260101_000000");
    put("replay_20260301_000000");
    put("bestlap_20260201_000000");
    put("other");
    // Static because the hooks stay set until TearDown, which runs after the test's local
    // variables are gone.
    static MenuGameHooks demo{};
    demo.list_demo_replays = [](void *, DiscVolume *, char (*names)[64], int maximum) {
        EXPECT_EQ(maximum, 256);
        snprintf(names[0], 64, "/replay/demo/one");
        snprintf(names[1], 64, "/replay/demo/two");
        return 2;
    };
    menu_set_game_hooks(&demo);
    // Mixes both kinds of file with one that does not exist, in an order that differs from the
    // folder listing.
    playlist = {"bestlap_20260201_000000", "gone", "replay_20260101_000000"};
    // The load mode and an empty mode list files with the replay prefix, newest name first. The
    // demonstration mode must match exactly, so MODE_DEMONSTRATION_X falls back to the plain
    // listing. The playlist keeps its own order and both prefixes, and drops the missing file.
    struct Case {
        const char *mode;
        std::vector<std::string> names;
    } cases[] = {
        {"MODE_REPLAY_LOAD", {"replay_20260301_000000", "replay_20260101_000000"}},
        {"", {"replay_20260301_000000", "replay_20260101_000000"}},
        {"MODE_LOAD_BESTLAP_REPLAY", {"bestlap_20260201_000000"}},
        {"MODE_DEMONSTRATION", {"/replay/demo/one", "/replay/demo/two"}},
        {"MODE_DEMONSTRATION_X", {"replay_20260301_000000", "replay_20260101_000000"}},
        {"MODE_REPLAY_PLAYLIST", {"bestlap_20260201_000000", "replay_20260101_000000"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listing(c.mode), c.names) << c.mode;
    EXPECT_EQ(cached_playlist(), (std::vector<std::string>{"bestlap_20260201_000000", "replay_20260101_000000"}))
        << "the playlist keeps the names whose files exist";
    EXPECT_EQ(playlist_writes, 0) << "a listing never writes the playlist";
}

TEST_F(MenuReplayTest, APlaylistWhoseFilesAreAllGoneListsNothing)
{
    // Neither file is created. An empty result here must not make the listing fall back to the
    // whole folder.
    playlist = {"replay_a", "replay_b"};
    AdhocObject *m = manager("MODE_REPLAY_PLAYLIST");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(get(m, "count"), "0");
    EXPECT_TRUE(cached_playlist().empty());
    EXPECT_EQ(invoke_text(m, "isNoFile"), "<true>");
}

TEST_F(MenuReplayTest, APlaylistKeepsReplaysOlderThanTheNewestListed)
{
    // 300 files are more than one listing returns. Their content is no replay, which does not
    // matter because listing goes by name.
    for (int i = 0; i < 300; i++) {
        char name[64];
        snprintf(name, sizeof name, "replay_%03d", i);
        dir.write("replays/" + std::string(name), std::string("x"));
    }
    // Newest first, 256 names reach from replay_299 down to replay_044. replay_000 lies beyond
    // that, so it stays in the playlist only if the check covers the whole folder.
    playlist = {"replay_000", "replay_299", "replay_gone"};
    EXPECT_EQ(listing("MODE_REPLAY_PLAYLIST"), (std::vector<std::string>{"replay_000", "replay_299"}));
    EXPECT_EQ(cached_playlist(), (std::vector<std::string>{"replay_000", "replay_299"}));
    EXPECT_EQ(listing("MODE_REPLAY_LOAD").size(), 256u) << "other listings stop at 256";
    EXPECT_EQ(last_listing_maximum, 256);
}

/* ------------------------------------------------------------------ */
/* the manager                                                          */

TEST_F(MenuReplayTest, TheManagerHandsOutFileObjects)
{
    // A kind of 1 makes this a licence replay with its own icon, and the career flag gives it the
    // event race mode. The names run backwards from c to a, because listings put the highest name
    // first.
    StoredReplay licence;
    licence.kind = 1;
    licence.icon = 1;
    licence.title = "Licence B-3";
    licence.career = 1;
    put("replay_c", licence);
    StoredReplay full;
    full.thumbnail = 1;
    full.display = "Kestrel GT";
    put("replay_b", full);
    put_broken("replay_a");
    AdhocObject *m = manager("MODE_REPLAY_LOAD");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(get(m, "count"), "3");
    EXPECT_EQ(get(m, "_mode"), "MODE_REPLAY_LOAD");
    EXPECT_EQ(get(m, "list"), "<nil>");
    EXPECT_EQ(get(m, "free"), get(m, "realFree"));
    EXPECT_EQ(get(m, "autoloadPlayListResult"), "OK");
    AdhocObject *progress = member_object(m, "progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(get(progress, "value"), "0");

    // An index past the end, a missing one and a negative one answer nil and raise no script
    // error.
    EXPECT_EQ(invoke_text(m, "getFile", {integer(5)}), "<nil>");
    EXPECT_EQ(invoke_text(m, "getFile"), "<nil>");
    EXPECT_EQ(invoke_text(m, "getFile", {integer(-1)}), "<nil>");
    struct Answer {
        const char *method, *answer;
    } answers[] = {
        {"isNoFile", "<false>"}, {"isUseNewFile", "<false>"}, {"isChanged", "<false>"},
        {"isAutoSaveDisabled", "<false>"}, {"isConnect", "<true>"}, {"isFormat", "<true>"},
        {"waitPause", "<true>"}, {"requestPause", "<true>"}, {"clearAutoSaveDisabled", "<true>"},
        {"start", "<nil>"},
    };
    for (const Answer &a : answers)
        EXPECT_EQ(invoke_text(m, a.method), a.answer) << a.method;

    // The icon path depends on the record: disc/icon for an icon, pc/replay for a thumbnail. The
    // unreadable file still gets an object, with size 0, blank texts and no _icon member, so the
    // script can show it in the list.
    struct File {
        int index;
        const char *name, *object_name, *size, *time, *racemode, *title, *car, *icon;
    } files[] = {
        {0, "replay_c", "FileReplayLicense", "5", "1'23.456", "VXMODE_EVENT_RACE", "Licence B-3", "car_a",
         "disc/icon/replay_c"},
        {1, "replay_b", "FileReplayFull", "5", "1'23.456", "ARCADE_SINGLE_RACE", "", "Kestrel GT",
         "pc/replay/replay_b"},
        {2, "replay_a", "FileReplayFull", "0", "", "", "", "", "<absent>"},
    };
    for (const File &f : files) {
        // Passes 0.75, 1.75 and 2.75 to show that the index is cut and not rounded.
        AdhocValue out = invoke(m, "getFile", {num(f.index + 0.75)});
        AdhocObject *file = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
        ASSERT_NE(file, nullptr) << f.name;
        EXPECT_STREQ(adhoc_object_name(file), "native_replay_file");
        EXPECT_EQ(get(file, "_name"), f.name);
        EXPECT_EQ(get(file, "_index"), std::to_string(f.index));
        EXPECT_EQ(get(file, "objectName"), f.object_name) << f.name;
        EXPECT_EQ(get(file, "size"), f.size) << f.name; /* (5000 + 32 + 1023) / 1024 */
        EXPECT_EQ(get(file, "time"), f.time) << f.name;
        EXPECT_EQ(get(file, "racemode"), f.racemode) << f.name;
        EXPECT_EQ(get(file, "racesubmode"), "-1");
        EXPECT_EQ(get(file, "title"), f.title) << f.name;
        EXPECT_EQ(get(file, "carName"), f.car) << f.name;
        EXPECT_EQ(get(file, "_icon"), f.icon) << f.name;
        EXPECT_EQ(get(file, "spectatorMode"), "0");
        EXPECT_EQ(invoke_text(file, "isIconValid"), f.icon[0] == '<' ? "<false>" : "<true>") << f.name;
        EXPECT_EQ(invoke_text(file, "getIconTexture"), f.icon[0] == '<' ? "" : f.icon) << f.name;
        // The unreadable file has no time stamp to show, so its date stays dashed.
        if (f.index == 2)
            EXPECT_EQ(get(file, "date"), "--/--/--");
        else
            EXPECT_NE(get(file, "date"), "--/--/--");
    }
    EXPECT_EQ(loads, frees) << "every record read is freed";
    // Building the file object also registers the thumbnail as an image, under the same name that
    // _icon gives to the script.
    UiImage *thumb = ui_image(host->ui, 0, "pc/replay/replay_b");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->width, 128);
    EXPECT_EQ(thumb->height, 96);

    /* "start" lists the folder again */
    put("replay_d");
    EXPECT_EQ(invoke_text(m, "restart"), "<nil>");
    // The existing manager object is updated in place, so the script sees the new count without
    // making another.
    EXPECT_EQ(get(m, "count"), "4");
    EXPECT_EQ(invoke_text(manager("MODE_SAVE_FULL_REPLAY"), "isUseNewFile"), "<true>");
}

TEST_F(MenuReplayTest, FileMethodsLoadRemoveAndSave)
{
    put("replay_b");
    put_broken("replay_a");
    AdhocObject *m = manager("MODE_REPLAY_LOAD");
    ASSERT_NE(m, nullptr);
    // Names are listed in descending order, so index 0 is replay_b, which can be read, and index 1
    // is the broken replay_a.
    AdhocValue v = invoke(m, "getFile", {integer(0)});
    AdhocObject *good = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    v = invoke(m, "getFile", {integer(1)});
    AdhocObject *broken = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    ASSERT_TRUE(good && broken);

    // Loading only notes the name of the replay to be started. A file that cannot be read must
    // leave an earlier choice standing.
    EXPECT_EQ(invoke_text(good, "load"), "OK");
    EXPECT_STREQ(menu_pending_replay_name(), "replay_b");
    EXPECT_EQ(invoke_text(broken, "load"), "INVALID_FILE");
    EXPECT_STREQ(menu_pending_replay_name(), "replay_b") << "a failed load keeps the pending replay";
    EXPECT_EQ(invoke_text(good, "isExist"), "<true>");
    EXPECT_EQ(invoke_text(good, "setNewFile"), "<true>");

    /* the new file: no pending race replay, then one */
    v = invoke(m, "getNewFile");
    AdhocObject *fresh = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    ASSERT_NE(fresh, nullptr);
    // A new file has index -1 and no name. Without a last race there is nothing to save, but the
    // 32 added bytes still round up to 1 KiB.
    EXPECT_EQ(get(fresh, "_index"), "-1");
    EXPECT_EQ(get(fresh, "_name"), "<absent>");
    EXPECT_EQ(get(fresh, "size"), "1"); /* 0 + 32 */
    EXPECT_EQ(get(fresh, "racemode"), "");
    EXPECT_EQ(invoke_text(fresh, "load"), "DEVICE_ERROR");
    EXPECT_EQ(invoke_text(fresh, "saveNew"), "DEVICE_ERROR");
    // Stands in for the race just driven. Its file_time stays 0, which would be shown as dashes,
    // so the new file has to get its date from somewhere else.
    ReplayRecord last = {};
    last.time_ms = 61000;
    snprintf(last.title, sizeof last.title, "race");
    menu_set_last_replay(&last);
    // A second object is requested because the size and time shown belong to the moment it is
    // made.
    v = invoke(m, "getNewFile");
    fresh = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(get(fresh, "size"), "5"); /* 5000 + 32 */
    EXPECT_EQ(get(fresh, "time"), "1'01.000");
    EXPECT_NE(get(fresh, "date"), "--/--/--");
    EXPECT_EQ(invoke_text(fresh, "saveNew"), "OK");
    // The assignment yields v itself, so its address can be passed. A title member set by the
    // script takes the place of the record's own title in the next save.
    adhoc_set_member(host->vm, fresh, "title", &(v = text("My best run")));
    EXPECT_EQ(invoke_text(fresh, "saveNew"), "OK");
    EXPECT_EQ(saved, (std::vector<std::string>{"replay_saved_0|race", "replay_saved_1|My best run"}));
    EXPECT_STREQ(last.title, "race") << "the title goes into a copy";
    EXPECT_EQ(get(fresh, "_name"), "<absent>");

    /* overwriting a named file, and a disc replay that is never written */
    saved.clear();
    // Saving over a named file uses that name. The title comes from the file, which has none, and
    // not from the race, which is called "race".
    EXPECT_EQ(invoke_text(good, "saveNew"), "OK");
    AdhocObject *disc_file = menu_replay_file_object(host->vm, 0, "/replay/demo/one", nullptr, 0, 0);
    EXPECT_EQ(invoke_text(disc_file, "saveNew"), "DEVICE_ERROR");
    EXPECT_EQ(saved, (std::vector<std::string>{"replay_b|"})) << "its own (empty) title";

    // A disc replay is refused before the delete hook is reached, so its name is missing from the
    // deleted list. The second removal of replay_b does reach the hook and fails there.
    EXPECT_EQ(invoke_text(disc_file, "remove"), "<false>");
    EXPECT_EQ(invoke_text(good, "remove"), "<true>");
    EXPECT_EQ(invoke_text(good, "remove"), "<false>") << "already gone";
    EXPECT_EQ(deleted, (std::vector<std::string>{"replay_b", "replay_b"}));
    EXPECT_EQ(listing("MODE_REPLAY_LOAD"), std::vector<std::string>{"replay_a"});
    EXPECT_EQ(loads, frees);
}

TEST_F(MenuReplayTest, ConsoleReplaysGoThroughTheHostsDecoder)
{
    // Static so that the lambdas can reach it without a capture, and cleared because it would keep
    // its contents if the test ran again.
    static std::vector<std::string> asked;
    asked.clear();
    static MenuGameHooks hooks{};
    // Gives out a decoder only when there is a disc. The counter shows how often the menu asks for
    // one.
    hooks.open_replay_decoder = [](void *, DiscVolume *disc) {
        decoders++;
        return disc ? calloc(1, 16) : nullptr;
    };
    // Produces a record with 3000 console bytes. They are allocated with calloc because the race
    // hook later releases them with free.
    hooks.decode_disc_replay = [](void *, void *, const char *path, ReplayRecord *out, char *msg, size_t size) {
        disc_decodes++;
        asked.push_back(path);
        snprintf(msg, size, "a message nobody reads");
        out->console_data = (uint8_t *)calloc(1, 3000);
        out->console_size = 3000;
        out->time_trial = 0;
        snprintf(out->course, sizeof out->course, "demo_course");
        return 1;
    };
    // Fails on purpose, to show that a file refused by both the race session and this decoder ends
    // as a failed load.
    hooks.decode_stored_replay = [](void *, void *, const char *name, ReplayRecord *, char *, size_t) {
        stored_decodes++;
        asked.push_back(name);
        return 0;
    };
    menu_set_game_hooks(&hooks);
    put_broken("replay_kz7");
    ReplayRecord r;
    // The loader refuses the file for its missing header, so the name is passed on to the stored
    // replay decoder. The path beginning with a slash goes to the disc decoder.
    EXPECT_EQ(menu_load_replay(host, "replay_kz7", &r), 0);
    EXPECT_EQ(menu_load_replay(host, "/replay/demo/one", &r), 1);
    EXPECT_STREQ(r.course, "demo_course");
    menu_race_free_replay(&r);
    EXPECT_EQ(decoders, 1) << "opened on first use and kept";
    EXPECT_EQ(asked, (std::vector<std::string>{"replay_kz7", "/replay/demo/one"}));

    /* a disc replay's object counts the console bytes, and its loads go to the decoder only */
    AdhocObject *m = adhoc_new_object(host->vm, "m", nullptr, nullptr, nullptr);
    AdhocObject *files = adhoc_new_array(host->vm);
    AdhocValue v = text("/replay/demo/one");
    adhoc_array_push(host->vm, files, &v);
    adhoc_make_object_value(&v, files);
    adhoc_set_member(host->vm, m, "_files", &v);
    AdhocValue index = integer(0), out;
    // The method is called directly, with its name passed as the data pointer.
    ASSERT_EQ(menu_replay_manager_method(host->vm, m, (void *)"getFile", 1, &index, &out), 0);
    AdhocObject *file = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(file, nullptr);
    // Serialising refuses console data, so the size comes from the console bytes: 3000 + 32 + 1023
    // is 4055, and dividing by 1024 gives 3.
    EXPECT_EQ(get(file, "size"), "3"); /* 3000 + 32 */
    EXPECT_EQ(get(file, "racemode"), "ARCADE_SINGLE_RACE");
    EXPECT_EQ(loads, 0) << "disc names never reach the replays folder";
    // One decode for the direct load above and one for building the file object.
    EXPECT_EQ(disc_decodes, 2);
}

TEST_F(MenuReplayTest, WithoutTheRaceSessionThereAreNoReplays)
{
    put("replay_b");
    // The file is in the folder, but the menu can reach it only through the hooks. Without them
    // the listing is empty and nothing fails with a script error.
    menu_set_race_hooks(nullptr);
    AdhocObject *m = manager("MODE_REPLAY_LOAD");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(get(m, "count"), "0");
    AdhocObject *file = menu_replay_file_object(host->vm, 0, "replay_b", nullptr, 0, 0);
    EXPECT_EQ(invoke_text(file, "load"), "INVALID_FILE");
    EXPECT_EQ(invoke_text(file, "remove"), "<false>");
    // Even with a last replay set there is nothing that could write it, so saving reports a device
    // error. The new file's size is again 1, since no bytes can be produced.
    ReplayRecord last = {};
    menu_set_last_replay(&last);
    EXPECT_EQ(invoke_text(file, "saveNew"), "DEVICE_ERROR");
    AdhocValue v = invoke(m, "getNewFile");
    EXPECT_EQ(get(adhoc_as_object(&v, ADHOC_KIND_OBJECT), "size"), "1");
    EXPECT_EQ(loads, 0);
}

} // namespace
