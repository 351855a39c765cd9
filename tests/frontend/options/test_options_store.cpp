/* The options store: options.ini read from hand-written texts (a legacy
 * video.ini, long lines, NUL bytes, CR-only ends, many keys, numbers past
 * 64 bits), the key and value rules, the integer reader, the atomic save
 * with its failures, and the "--config-file" rule. */
#include "tests/frontend/options/options_test_support.h"

#include <string.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

namespace {

using OptionsStoreTest = OptionsTest;

// Lists the names directly inside the folder, without entering subfolders. The order of a
// directory listing is not defined and is not sorted here, so the tests compare only with an empty
// list or a single name.
std::vector<std::string> folder_names(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(std::filesystem::u8path(folder)))
        names.push_back(e.path().filename().string());
    return names;
}

} // namespace

TEST_F(OptionsStoreTest, LegacyVideoIniBecomesOptionsIni)
{
    std::string legacy = dir.write("video.ini", "width=1920\nfullscreen=1\nvsync=0\nrace.field_size=12\n");
    std::string path = dir.file("options.ini");
    // The conversion happens during the load: options.ini is on disk straight away, without a call
    // to save. Bare video keys gain the "graphics." prefix, while race.field_size, which already
    // has one, stays as it is.
    ASSERT_EQ(options_load(store, path.c_str(), legacy.c_str()), 1);
    EXPECT_STREQ(options_get(store, "graphics.width", nullptr), "1920");
    EXPECT_STREQ(options_get(store, "graphics.fullscreen", nullptr), "1");
    EXPECT_EQ(options_get(store, "width", nullptr), nullptr);
    EXPECT_EQ(store->modified, 1);
    EXPECT_EQ(text(path), "preset=Enhanced\nmodified=1\ngraphics.width=1920\ngraphics.fullscreen=1\n"
                          "graphics.vsync=0\nrace.field_size=12\n");
    /* the legacy file is read only while options.ini is missing */
    dir.write("video.ini", "width=640\n");
    ASSERT_EQ(options_load(store, path.c_str(), legacy.c_str()), 1);
    EXPECT_STREQ(options_get(store, "graphics.width", nullptr), "1920");
    EXPECT_EQ(store->modified, 1) << "the saved flag is read back";
}

TEST_F(OptionsStoreTest, LinesAsTheReaderTakesThem)
{
    // Each row gives the file's text, the entries in the order they must be stored, the modified
    // flag and the preset name. The preset and modified lines never appear as entries. A repeated
    // key keeps its first place and takes the last value, so a, b, a gives a=3 before b=2. A value
    // may have 255 characters and one of 256 drops the whole line, but a preset name that is too
    // long is cut to 63.
    struct Case {
        std::string file;
        std::vector<std::pair<std::string, std::string>> entries;
        int modified;
        std::string preset;
    } cases[] = {
        {"preset=Classic\nmodified=yes\na=1\n", {{"a", "1"}}, 0, "Classic"},
        {"modified=1\nmodified=0\nmodified=1\n", {}, 1, "Enhanced"},
        {"b=2\n", {{"b", "2"}}, 0, "Enhanced"},
        {"key =5\n=5\nnoequals\n" + std::string(64, 'k') + "=1\n", {{"key ", "5"}}, 0, "Enhanced"},
        {"v=" + std::string(255, 'x') + "\nw=" + std::string(256, 'x') + "\n", {{"v", std::string(255, 'x')}}, 0,
         "Enhanced"},
        {"a=1\nb=2\na=3\n", {{"a", "3"}, {"b", "2"}}, 0, "Enhanced"},
        /* CR LF, and CR alone, end a line's text; without LF the rest of
         * the file is one line */
        {"a=1\r\nb=2\rc=3\rd=4\n", {{"a", "1"}, {"b", "2"}}, 0, "Enhanced"},
        {"preset=" + std::string(100, 'P') + "\n", {}, 0, std::string(63, 'P')},
        {"fps_limit=60\nui_filter=2\ngraphics.renderer=vulkan\n",
         {{"graphics.fps_limit", "60"}, {"graphics.ui_filter", "2"}, {"graphics.renderer", "vulkan"}}, 0, "Enhanced"},
    };
    for (const Case &c : cases) {
        std::string path = dir.write("options.ini", c.file);
        ASSERT_EQ(options_load(store, path.c_str(), nullptr), 1);
        // The loop below indexes the entries by the expected count, so a wrong count has to end
        // the test here.
        ASSERT_EQ(store->count, (int32_t)c.entries.size()) << c.file.substr(0, 40);
        for (size_t i = 0; i < c.entries.size(); i++) {
            EXPECT_EQ(store->entries[i].key, c.entries[i].first);
            EXPECT_EQ(store->entries[i].value, c.entries[i].second);
        }
        EXPECT_EQ(store->modified, c.modified) << c.file.substr(0, 40);
        EXPECT_EQ(store->preset, c.preset);
    }
    EXPECT_EQ(options_get(store, "key", "none"), std::string("none")) << "the blank belongs to the key";
}

TEST_F(OptionsStoreTest, LongLinesAreReadInPiecesOf511Bytes)
{
    /* 600 bytes: "x=" and 509 letters, then 89 bytes "y=" and 87 letters */
    std::string first = "x=" + std::string(509, 'a'), second = "y=" + std::string(87, 'b');
    // The first piece is exactly "x=" with its letters, 2 + 509 = 511 bytes, and its value is over
    // the limit of 255. The rest of the same line is then read as a line of its own, which is how
    // y becomes a key.
    std::string path = dir.write("options.ini", first + second + "\n");
    ASSERT_EQ(options_load(store, path.c_str(), nullptr), 1);
    EXPECT_EQ(options_get(store, "x", nullptr), nullptr) << "509 bytes are too long a value";
    EXPECT_STREQ(options_get(store, "y", nullptr), std::string(87, 'b').c_str());

    /* 100,000 bytes: no piece after the first has an '=' to split at */
    std::string huge = "z=" + std::string(99998, 'c') + "\nafter=1\n";
    path = dir.write("options.ini", huge);
    ASSERT_EQ(options_load(store, path.c_str(), nullptr), 1);
    EXPECT_EQ(store->count, 1);
    EXPECT_STREQ(options_get(store, "after", nullptr), "1");
}

TEST_F(OptionsStoreTest, NulBytesAndManyKeys)
{
    // The NUL is added as a single character, because a string built from one literal would stop
    // at it. In the file it ends the text of its line: the junk after it is dropped and reading
    // goes on at the next line.
    std::string nul = std::string("a=1") + '\0' + "junk\nb=2\n";
    std::string path = dir.write("options.ini", nul);
    ASSERT_EQ(options_load(store, path.c_str(), nullptr), 1);
    EXPECT_STREQ(options_get(store, "a", nullptr), "1");
    EXPECT_STREQ(options_get(store, "b", nullptr), "2");

    std::string many;
    for (int i = 0; i < 10000; i++)
        many += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    path = dir.write("options.ini", many);
    ASSERT_EQ(options_load(store, path.c_str(), nullptr), 1);
    // The store is full after k0 to k127, so the limit is 128 entries. The first keys win, the
    // later ones are dropped without an error, and the load still returns 1.
    EXPECT_EQ(store->count, OPTIONS_ENTRY_MAX);
    EXPECT_STREQ(options_get(store, "k127", nullptr), "127");
    EXPECT_EQ(options_get(store, "k128", nullptr), nullptr);
}

TEST_F(OptionsStoreTest, SetKeepsTheStoreRules)
{
    // Keys may not be empty or hold an equals sign, CR or LF, and values may not hold CR or LF.
    // Each of these would change how the saved line is read back. A refused call adds no entry, so
    // only "ok" is counted afterwards.
    options_store_clear(store);
    struct Case {
        const char *key, *value;
        int result;
    } cases[] = {
        {"ok", "1", 1},      {"", "1", 0},         {"a=b", "1", 0}, {"a\rb", "1", 0}, {"a\nb", "1", 0},
        {"ok2", "x\ry", 0},  {"ok3", "x\ny", 0},   {nullptr, "1", 0}, {"ok4", nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(options_set(store, c.key, c.value), c.result) << (c.key ? c.key : "null");
    EXPECT_EQ(store->count, 1);
    // The flag is cleared by hand so that the next two calls show which of them raises it: storing
    // the same value leaves it at 0, and a new value sets it to 1.
    store->modified = 0;
    EXPECT_EQ(options_set(store, "ok", "1"), 1);
    EXPECT_EQ(store->modified, 0) << "the same value changes nothing";
    EXPECT_EQ(options_set(store, "ok", "2"), 1);
    EXPECT_EQ(store->modified, 1);
    for (int i = store->count; i < OPTIONS_ENTRY_MAX; i++)
        ASSERT_EQ(options_set(store, ("f" + std::to_string(i)).c_str(), "v"), 1);
    EXPECT_EQ(options_set(store, "one-too-many", "v"), 0);
    EXPECT_EQ(options_set(store, "ok", "3"), 1) << "a full store still takes new values of its keys";
    EXPECT_STREQ(options_get(store, "ok", nullptr), "3");
}

TEST_F(OptionsStoreTest, IntegersWholeAndInRange)
{
    struct Case {
        // The default of -1 lies outside the allowed 0 to 30, so a refusal cannot be mistaken for
        // a value that was read. A leading blank or plus sign is accepted, but anything after the
        // digits is not, not even a blank. 4294967297 is 2^32 + 1 and would pass as 1 if it were
        // cut to 32 bits. An out-of-range number gives the default and not the nearest limit.
        const char *value;
        int32_t expected;
    } cases[] = {
        {"12abc", -1}, {"", -1},      {"99", -1},         {" 7", 7},           {"+7", 7},
        {"30", 30},    {"0", 0},      {"-0", 0},          {"4294967297", -1},  {"-4294967297", -1},
        {"99999999999999999999999", -1}, {"7 ", -1},     {"--7", -1},
    };
    options_store_clear(store);
    for (const Case &c : cases) {
        options_set(store, "n", c.value);
        EXPECT_EQ(options_get_int(store, "n", -1, 0, 30), c.expected) << c.value;
    }
    EXPECT_EQ(options_get_int(store, "absent", 5, 0, 30), 5);
    options_set(store, "n", "2147483647");
    EXPECT_EQ(options_get_int(store, "n", 0, INT32_MIN, INT32_MAX), INT32_MAX);
    options_set(store, "n", "-2147483648");
    EXPECT_EQ(options_get_int(store, "n", 0, INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST_F(OptionsStoreTest, SaveWritesTheWholeStoreAtomically)
{
    options_store_clear(store);
    // An empty path counts as success, which is what lets a run without files use the same save
    // calls.
    EXPECT_EQ(options_save(store), 1) << "no path: nothing written";
    EXPECT_EQ(folder_names(dir.path()).size(), 0u);

    std::string path = dir.file("options.ini");
    snprintf(store->path, sizeof store->path, "%s", path.c_str());
    // The keys are set as b and then a, and the file must keep that order. The folder check after
    // the save shows that no helper file stays next to the target.
    options_set(store, "b", "2");
    options_set(store, "a", "1");
    snprintf(store->preset, sizeof store->preset, "%s", "Toaster");
    store->modified = 0;
    ASSERT_EQ(options_save(store), 1);
    EXPECT_EQ(text(path), "preset=Toaster\nmodified=0\nb=2\na=1\n");
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"options.ini"});

    /* a folder in the target's place: the save fails and leaves nothing */
    OptionsStore *other = new OptionsStore();
    options_store_clear(other);
    std::string folder = dir.file("taken/options.ini/");
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    // The slash at the end was only needed to create the folder. Without it the path looks like
    // that of an ordinary options file, but a folder already has the name.
    folder.pop_back();
    snprintf(other->path, sizeof other->path, "%s", folder.c_str());
    options_set(other, "x", "1");
    EXPECT_EQ(options_save(other), 0);
    EXPECT_EQ(folder_names(dir.file("taken/")), std::vector<std::string>{"options.ini"});
    // A save does not create the folders of its path, so a missing one is a failure.
    snprintf(other->path, sizeof other->path, "%s", (dir.path() + "missing/options.ini").c_str());
    EXPECT_EQ(options_save(other), 0);
    snprintf(other->path, sizeof other->path, "%s", (dir.path() + "bad\xff.ini").c_str());
    EXPECT_EQ(options_save(other), 0) << "a path that is not UTF-8";
    delete other;
}

#ifndef _WIN32
TEST_F(OptionsStoreTest, ReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    std::string path = dir.write("ro/options.ini", "preset=Classic\nmodified=0\nold=1\n");
    ASSERT_EQ(options_load(store, path.c_str(), nullptr), 1);
    options_set(store, "new", "1");
    // Without write permission on the folder no file can be created or renamed in it, but the old
    // file could still be written in place. The unchanged text checked below therefore also shows
    // that the save does not write over the target directly. The permission is given back before
    // the checks so that the folder can be removed later.
    chmod(dir.file("ro").c_str(), 0555);
    EXPECT_EQ(options_save(store), 0);
    chmod(dir.file("ro").c_str(), 0755);
    EXPECT_EQ(text(path), "preset=Classic\nmodified=0\nold=1\n");
    EXPECT_EQ(folder_names(dir.file("ro/")), std::vector<std::string>{"options.ini"});
}
#endif

TEST_F(OptionsStoreTest, MissingFilesAndBadPaths)
{
    EXPECT_EQ(options_load(store, nullptr, nullptr), 1);
    EXPECT_STREQ(store->path, "");
    EXPECT_STREQ(store->preset, "Enhanced");
    std::string path = dir.file("absent.ini");
    // Neither file exists, and that is no error: the load returns 1 with an empty store and the
    // defaults. It does not create the file either, but keeps its path.
    EXPECT_EQ(options_load(store, path.c_str(), dir.file("absent-video.ini").c_str()), 1);
    EXPECT_EQ(store->count, 0);
    EXPECT_EQ(store->modified, 0);
    EXPECT_STREQ(store->path, path.c_str()) << "kept for later saves";
    EXPECT_EQ(fixture_read_file(path).size(), 0u);
    // The byte C3 starts a two-byte UTF-8 character, and "(" cannot continue one. Loading such a
    // path still returns 1, as for a missing file, while opening it directly gives null. A name of
    // 2100 letters is refused in the same way.
    std::string bad = dir.path() + "\xc3(.ini";
    EXPECT_EQ(options_load(store, bad.c_str(), nullptr), 1);
    EXPECT_EQ(options_open_file(bad.c_str(), "rb"), nullptr);
    EXPECT_EQ(options_open_file((dir.path() + std::string(2100, 'a')).c_str(), "rb"), nullptr);
}

TEST(OptionsConfigPath, VideoIniMeansTheDefaultFiles)
{
    // The rule looks only at the last part of the path, split at either kind of slash on every
    // platform, and compares it exactly. Capitals, a longer name or a folder called video.ini
    // therefore do not count.
    struct Case {
        const char *path;
        bool kept;
    } cases[] = {
        {"video.ini", false},      {"/a/video.ini", false},   {"C:\\a\\video.ini", false}, {"a\\b/video.ini", false},
        {"/a/VIDEO.INI", true},    {"/a/video.ini.bak", true}, {"/video.ini/x.ini", true}, {"/a/my video.ini", true},
    };
    // Both sides are char pointers, so this compares addresses and not text: a kept path must come
    // back as the caller's own pointer and not as a copy.
    for (const Case &c : cases)
        EXPECT_EQ(options_config_path(c.path), c.kept ? c.path : nullptr) << c.path;
    EXPECT_EQ(options_config_path(nullptr), nullptr);
    // Held in a variable because two equal literals need not share an address. An empty path is
    // returned as it is and is not treated like null.
    const char *empty = "";
    EXPECT_EQ(options_config_path(empty), empty);
}
