/* The shared launcher routines: the disc search over folder trees of the
 * test's own, the launcher font's bake and text widths, the button row's
 * places, the front door's text, the logos, wizard.log, the restart and
 * the folder opener. */
#include "frontend/launcher/launcher_testing.h"

#include "tests/frontend/launcher/launcher_test_support.h"

#include <filesystem>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

class Discs : public LauncherRoot {
  protected:
    // Copies the routine's list into strings of the test's own, in the order the search found
    // them, so that it can be compared as a whole.
    std::vector<std::string> found()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < launcher_found_disc_count(); i++)
            paths.push_back(launcher_found_disc(i));
        return paths;
    }
    // Gives a path the separators the search uses on this platform, since the results are compared
    // as plain strings.
    std::string native(const std::string &path)
    {
#ifdef _WIN32
        std::string p = path;
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
#else
        return path;
#endif
    }
};

} // namespace

TEST_F(Discs, SevenImagesGiveTheFirstSixDepthFirst)
{
    std::string top = dir.file("tree");
    /* listing order is the host's: the test asks the host for it */
    for (const char *p : {"tree/a/one.iso", "tree/a/b/two.ISO", "tree/a/b/c/three.iso", "tree/d/four.iso",
                          "tree/five.iso", "tree/e/six.iso", "tree/e/seven.iso"})
        good_disc(p);
    // A file without the .iso ending, which must not take one of the six places.
    dir.write("tree/a/notes.txt", std::string("x"));
    // Found discs pile up from one search to the next until this is called, which the repeated
    // searches below rely on.
    launcher_reset_disc_search();
    // Depth 3 is just enough for the deepest image: the top has 3 left, a has 2, b has 1 and c has
    // 0, so files in c are still seen but a folder inside it would not be entered.
    launcher_find_discs(top.c_str(), 3);
    std::vector<std::string> got = found();
    ASSERT_EQ(got.size(), 6u);
    /* the same walk done by the test over the host's listing order */
    std::vector<std::string> expected;
    // A std::function, because the lambda has to call itself. It stops at six paths like the
    // search, and keeps the host's order, so both must pick the same six out of seven.
    std::function<void(const std::string &, int)> walk = [&](const std::string &folder, int depth) {
        HostDir *d = plat_dir_open(folder.c_str(), nullptr);
        const char *name;
        while (d && expected.size() < 6 && plat_dir_next(d, &name) == 1) {
            std::string n = name, path = folder + native("/") + n;
            HostDirInfo info;
            plat_dir_info(d, 0, &info);
            // A folder is entered at the moment it is met, before the entries after it. That is
            // what makes the order depth first.
            if (info.kind == PLAT_ENTRY_FOLDER && depth > 0)
                walk(path, depth - 1);
            else if (launcher_ends_with_nocase(n.c_str(), ".iso"))
                expected.push_back(path);
        }
        plat_dir_close(d);
    };
    walk(top, 3);
    EXPECT_EQ(got, expected);
    launcher_find_discs(top.c_str(), 3);
    EXPECT_EQ(found().size(), 6u) << "a full list takes no more";

    // Starting afresh, tree/a holds one.iso, two.ISO and three.iso. The second search sees the
    // same three paths and must leave the count at 3.
    launcher_reset_disc_search();
    launcher_find_discs(dir.file("tree/a").c_str(), 3);
    launcher_find_discs(dir.file("tree/a").c_str(), 3);
    EXPECT_EQ(found().size(), 3u) << "a path already listed is not added twice";
}

TEST_F(Discs, SkippedFoldersDepthAndLinks)
{
    // Apart from shallow.iso, each of these has a reason to be passed over: five lie in folders
    // the search skips by name, deep.iso is one level below the depth limit, and fake.iso loses
    // its contents next.
    for (const char *p : {"t/$RECYCLE.BIN/r.iso", "t/.git/g.iso", "t/node_modules/n.iso", "t/windows/w.iso",
                          "t/.hidden/h.iso", "t/1/2/3/4/deep.iso", "t/1/2/3/shallow.iso", "t/fake.iso"})
        good_disc(p);
    // Overwrites the good image with 4096 filler bytes, so the name still fits but the contents
    // are no disc.
    dir.write("t/fake.iso", std::string(4096, 'f'));
#ifndef _WIN32
    // The link leads to the folder with the one good disc. Following it would list that disc a
    // second time under another path.
    std::filesystem::create_directory_symlink(dir.file("t/1/2/3"), std::filesystem::u8path(dir.file("t/link")));
    /* a folder that cannot be read (root reads any), and one whose name
     * is not UTF-8 */
    if (geteuid() != 0) {
        good_disc("t/locked/l.iso");
        std::filesystem::permissions(dir.file("t/locked"), std::filesystem::perms::none);
    }
    std::filesystem::create_directories(dir.file("t/\xff\xfe"));
    std::filesystem::copy_file(dir.file("t/1/2/3/shallow.iso"), dir.file("t/\xff\xfe/odd.iso"));
#endif
    // The text serves as a marker, so that a call which must not write to the buffer can be told
    // from one that does.
    char out[LAUNCHER_PATH_BYTES] = "unchanged";
    ASSERT_TRUE(launcher_resolve_disc_path(dir.file("t").c_str(), out, sizeof out));
    std::string shallow = dir.file("t") + native("/1/2/3/shallow.iso");
    EXPECT_EQ(found(), std::vector<std::string>{shallow});
    EXPECT_EQ(std::string(out), shallow);

#ifndef _WIN32
    // Gives the rights back so that the folder can be listed and removed again.
    if (geteuid() != 0)
        std::filesystem::permissions(dir.file("t/locked"), std::filesystem::perms::owner_all);
#endif
    dir.write("empty/readme.txt", std::string("r"));
    snprintf(out, sizeof out, "unchanged");
    // When nothing is found the call returns false and leaves the caller's buffer as it was.
    EXPECT_FALSE(launcher_resolve_disc_path(dir.file("empty").c_str(), out, sizeof out));
    EXPECT_STREQ(out, "unchanged");
    std::string file = dir.file("t/fake.iso");
    EXPECT_TRUE(launcher_resolve_disc_path(file.c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), file) << "a file is the caller's to check";
    // A path that does not exist also returns true, so success here does not mean that there is a
    // disc, or even a file.
    EXPECT_TRUE(launcher_resolve_disc_path(dir.file("nothing").c_str(), out, sizeof out));
}

TEST_F(Discs, ManyFoldersStopTheSearch)
{
    // The number has to stay above LAUNCHER_SEARCH_FOLDERS_MAX. With fewer folders the search
    // would end by itself and the limit would not be tested.
    for (int i = 0; i < 6100; i++)
        std::filesystem::create_directories(std::filesystem::u8path(dir.file("wide/" + std::to_string(i))));
    launcher_reset_disc_search();
    launcher_find_discs(dir.file("wide").c_str(), 3);
    // One more than the limit, because the folder that goes over it is counted before the search
    // gives up.
    EXPECT_EQ(launcher_visited_folder_count(), LAUNCHER_SEARCH_FOLDERS_MAX + 1);
}

TEST(LauncherFont, BakeWidthsAndButtonPlaces)
{
    ASSERT_TRUE(launcher_font_bake_glyphs(nullptr));
    float plain = launcher_text_width("CONTINUE", 1.0f);
    EXPECT_GT(plain, 100.0f) << "44-pixel glyphs";
    // The literal is split after \xc8 because a hex escape takes every hex digit that follows, and
    // E is one. The tab, the newline and the high byte must add no width.
    EXPECT_FLOAT_EQ(launcher_text_width("CON\tTI\nNU\xc8" "E", 1.0f), plain) << "bytes outside 32..127 are absent";
    EXPECT_FLOAT_EQ(launcher_text_width("CONTINUE", 0.5f), plain * 0.5f);
    EXPECT_FLOAT_EQ(launcher_text_width("", 1.0f), 0.0f);

    LauncherLayout l = {};
    l.scale = 2.0f;
    l.x_offset = 10.0f;
    l.y_offset = 100.0f;
    for (int count : {3, 4}) {
        l.count = count;
        for (int i = 0; i < count; i++) {
            // The centres divide a 640 wide design into count + 1 equal parts: 160, 320, 480 for
            // three buttons and 128, 256, 384, 512 for four. With scale 2 and offset 10 the three
            // lie at 330, 650 and 970.
            float design = count == 3 ? 160.0f * (float)(i + 1) : 128.0f * (float)(i + 1);
            EXPECT_FLOAT_EQ(launcher_button_centre(&l, i), design * 2.0f + 10.0f);
        }
    }
    l.count = 3;
    // Pairs of points just inside and just outside the edges. A button reaches between 127 and 129
    // pixels from its centre sideways; downwards it covers 790 to 936, and a miss gives -1.
    struct Case {
        float x, y;
        int slot;
    } cases[] = {{330.0f, 800.0f, 0},  {330.0f + 127.0f, 800.0f, 0}, {330.0f + 129.0f, 800.0f, -1},
                 {650.0f, 789.0f, -1}, {650.0f, 790.0f, 1},          {970.0f, 936.0f, 2},
                 {970.0f, 937.0f, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(launcher_button_at(&l, c.x, c.y), c.slot) << c.x << "," << c.y;
}

TEST(FrontdoorText, QuestionMarksSizesAndClipping)
{
    FrontdoorFace *face = frontdoor_font_load(launcher_face_body, (long)launcher_face_body_size);
    ASSERT_NE(face, nullptr);
    // Neither empty data nor bytes that are no font may yield a face; both give null.
    EXPECT_EQ(frontdoor_font_load(launcher_face_body, 0), nullptr);
    const unsigned char junk[64] = {1, 2, 3};
    EXPECT_EQ(frontdoor_font_load(junk, sizeof junk), nullptr);
    FrontdoorSize *s21 = frontdoor_font_size(face, 21);
    ASSERT_NE(s21, nullptr);
    // A height of 5 is refused, while asking for 21 again returns the same object and not a second
    // one.
    EXPECT_EQ(frontdoor_font_size(face, 5), nullptr);
    EXPECT_EQ(frontdoor_font_size(face, 21), s21);
    // Unlike the launcher font, which drops such bytes, this one measures the high byte as a
    // question mark.
    EXPECT_EQ(frontdoor_text_width(s21, "a\xc8" "b", 0), frontdoor_text_width(s21, "a?b", 0));
    int a = frontdoor_text_width(s21, "a", 0), b = frontdoor_text_width(s21, "b", 0);
    // The spacing is added after every character, the last one included: two characters at 2 make
    // 4.
    EXPECT_EQ(frontdoor_text_width(s21, "ab", 2), a + b + 4);
    EXPECT_EQ(frontdoor_text_width(nullptr, "ab", 0), 0);
    // Heights 30 to 36 are seven more sizes, which with 21 fill the table of eight. The refused
    // height of 5 took no place in it.
    for (int h = 30; h < 37; h++)
        frontdoor_font_size(face, h);
    EXPECT_EQ(frontdoor_font_size_count(face), 8);
    EXPECT_EQ(frontdoor_font_size(face, 60), s21) << "the ninth height draws with the first size";

    std::string wide(40, 'W');
    // Makes sure the text is far wider than the 100 pixels allowed, or the clipping below would
    // have nothing to do.
    ASSERT_GE(frontdoor_text_width(s21, wide.c_str(), 0), 300);
    char clipped[512];
    frontdoor_text_clip(s21, wide.c_str(), 0, 100, clipped, sizeof clipped);
    std::string c = clipped;
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c.substr(c.size() - 2), "..");
    // The limit holds for the result with its two dots, not just for the letters that were kept.
    EXPECT_LE(frontdoor_text_width(s21, clipped, 0), 100);
    frontdoor_text_clip(s21, "ok", 0, 100, clipped, sizeof clipped);
    EXPECT_STREQ(clipped, "ok");
    frontdoor_font_free(face);

    FrontdoorFace *title = frontdoor_font_load(launcher_face_title, (long)launcher_face_title_size);
    ASSERT_NE(title, nullptr);
    EXPECT_NE(frontdoor_font_size(title, 54), nullptr);
    frontdoor_font_free(title);
}

TEST(LauncherLogo, BothVariantsDecodeOnce)
{
    int w = 0, h = 0;
    const uint8_t *dark_mark = launcher_logo_pixels(0, &w, &h);
    ASSERT_NE(dark_mark, nullptr);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 395);
    const uint8_t *light_mark = launcher_logo_pixels(1, &w, &h);
    ASSERT_NE(light_mark, nullptr);
    // Also shows that the two size pointers may be null. The pixels stay with the routine: the
    // test compares the pointers and frees nothing.
    EXPECT_EQ(launcher_logo_pixels(7, nullptr, nullptr), light_mark) << "any non-zero variant is the white mark";
    EXPECT_EQ(launcher_logo_pixels(0, nullptr, nullptr), dark_mark) << "decoded once";
    /* the word-mark: black in one, white in the other, clear around */
    size_t mark = (size_t)(330 * 512 + 256) * 4;
    int dark = 0, light = 0;
    for (size_t i = 0; i < (size_t)512 * 395 * 4; i += 4) {
        // Counts fully opaque pixels by their red value alone, dark in one variant and bright in
        // the other, so that soft edges do not count.
        dark += dark_mark[i + 3] == 255 && dark_mark[i] < 40;
        light += light_mark[i + 3] == 255 && light_mark[i] > 220;
    }
    EXPECT_GT(dark, 2000);
    EXPECT_GT(light, 2000);
    EXPECT_EQ(dark_mark[3], 0) << "the corner is clear";
    (void)mark;
}

class Log : public LauncherRoot {};

TEST_F(Log, WizardLogOfSeventyThousandBytesHoldsOnlyTheNewLine)
{
    // Well over what the log may keep, and made of a letter run that would show at once in the
    // size if any of it survived.
    dir.write("data/KivoEngine/KivoEngine/wizard.log", std::string(70000, 'o'));
    wizard_log("wizard: drawable %dx%d -> %dx%d", 640, 448, 960, 720);
    std::string t = text(root + "wizard.log");
    // The time in the expected line is a sample: a real one has the same width, so comparing
    // lengths works at any moment. The text after it is checked next.
    EXPECT_EQ(t.size(), strlen("2026-01-01 00:00:00 wizard: drawable 640x448 -> 960x720\n")) << t;
    EXPECT_NE(t.find(" wizard: drawable 640x448 -> 960x720\n"), std::string::npos);
}

/* The restart runs this test program again with its own command line;
 * the copy finds the marker variable set and only writes the marker. */
TEST(LauncherRestart, StartsACopyWithTheSameCommandLine)
{
    const char *marker = getenv("KIVO_TEST_RESTART_MARKER");
    if (marker) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. Returning straight away keeps the copy from starting a copy of its own.
        std::ofstream(std::filesystem::u8path(marker)) << "copy";
        return;
    }
    FixtureTempDir dir;
    std::string path = dir.file("marker");
    // Set in this process so that the copy inherits it.
    fixture_set_env("KIVO_TEST_RESTART_MARKER", path.c_str());
#ifndef _WIN32
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    // Each argument in this file ends with a zero byte. For "a\0bc\0" the loop takes "a" at 0 and
    // "bc" at 2, then reaches 5, the size, and stops.
    for (size_t at = 0; at < all.size(); at = all.find('\0', at) + 1)
        args.push_back(all.substr(at, all.find('\0', at) - at));
    bool filtered = false;
    for (std::string &a : args)
        filtered = filtered || a.rfind("--gtest_filter=", 0) == 0;
    // Without a filter the copy would run the whole test program; this narrows it to the present
    // test.
    if (!filtered)
        args.push_back("--gtest_filter=LauncherRestart.StartsACopyWithTheSameCommandLine");
    // The pointers lead into the strings of args, so they are taken after the last push_back,
    // which could have moved those strings.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    launcher_keep_arguments((int)argv.size(), argv.data());
#endif
    EXPECT_TRUE(launcher_restart_self());
    // Cleared as soon as the copy is started, so that this process does not take the marker branch
    // if the test runs again.
    fixture_set_env("KIVO_TEST_RESTART_MARKER", nullptr);
    std::string seen;
    // Waits up to 600 * 50 ms = 30 seconds. Comparing with the whole word also covers a file that
    // exists but is not yet written.
    for (int i = 0; i < 600 && seen != "copy"; i++) {
        std::vector<uint8_t> bytes = fixture_read_file(path);
        seen.assign(bytes.begin(), bytes.end());
        if (seen != "copy")
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(seen, "copy");
}

#ifndef _WIN32
/* The folder opener hands the path to the desktop's opener as its only
 * argument: no shell sees it. */
TEST(LauncherFolders, TheOpenerGetsThePathAlone)
{
    FixtureTempDir dir;
    std::string log = dir.file("args.txt");
    std::string opener =
        dir.write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + log + "'\n");
    std::filesystem::permissions(std::filesystem::u8path(opener), std::filesystem::perms::owner_all);
    const char *old_path = getenv("PATH");
    std::string saved = old_path ? old_path : "";
    // The test's folder goes in front so that its opener is found first, while the rest of the old
    // PATH stays usable.
    fixture_set_env("PATH", (dir.file("bin") + ":" + saved).c_str());
    // Holds a space, a semicolon, a command substitution and backquotes. A shell reading it would
    // create the file "pwned", which is looked for below.
    std::string odd = dir.file("a mod; $(touch pwned) `x`");
    EXPECT_TRUE(launcher_open_folder(odd.c_str()));
    fixture_set_env("PATH", saved.c_str());
    std::string seen;
    // The opener runs as a process of its own, so its output is polled for, up to 200 * 25 ms = 5
    // seconds.
    for (int i = 0; i < 200 && seen.empty(); i++) {
        std::vector<uint8_t> bytes = fixture_read_file(log);
        seen.assign(bytes.begin(), bytes.end());
        if (seen.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(seen, "[" + odd + "]");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(launcher_open_folder(""));
}
#endif

/* The front door opens the program's window for its 2D renderer; when the
 * game then wants the Vulkan back end the video layer makes the window
 * again with Vulkan's flags, since SDL cannot change them in place. */
TEST(FrontdoorWindow, TheGameGetsAWindowWithItsBackEndsFlags)
{
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    VideoConfig config = {};
    config.width = 1280;
    config.height = 800;
    SDL_Window *front = video_open_window(&config);
    // Without a display there is nothing to test. The variable is cleared first because GTEST_SKIP
    // returns from the test at once.
    if (!front) {
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        GTEST_SKIP() << "no display: " << SDL_GetError();
    }
    EXPECT_NE(SDL_GetWindowFlags(front) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(video_open_window(&config), front) << "the same back end keeps the window";
    // The config started zeroed, which selected OpenGL; 1 asks for Vulkan and forces a new window.
    config.graphics_api = 1;
    SDL_Window *game = video_open_window(&config);
    // Both outcomes are valid. When no Vulkan window can be made the call returns null, but the
    // video layer must still hold the earlier window.
    if (game) {
        EXPECT_NE(SDL_GetWindowFlags(game) & SDL_WINDOW_VULKAN, 0u);
        EXPECT_EQ(video_get_window(), game);
    } else {
        EXPECT_EQ(video_get_window(), front) << "no Vulkan loader here: the old window stays";
    }
    video_shutdown();
    fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
}
