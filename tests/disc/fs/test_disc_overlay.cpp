/*
 * Read by path over the mod overlay: precedence, the merge hook, refused
 * paths, the root list from KIVO_OVERLAY or mods.ini, mod.txt values and
 * the mod car list.
 */
#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include "tests/disc/overlay_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// Each test lays out mod folders under a temporary directory, names them as overlay roots and
// reads paths back through overlay_read, comparing bytes, with or without a disc volume behind.
class DiscOverlay : public OverlayTest {};

TEST_F(DiscOverlay, ModFilesComeFirst)
{
    FixtureVolume fv;
    fv.add_path("/tex/a.tex", overlay_text("disc a"), true);
    fv.add_path("/tex/b.tex", overlay_text("disc b"), false);
    fv.add_path("/tex/zero.tex", overlay_text("disc zero"), false);
    DiscVolume *v = open_volume(fv);
    ASSERT_NE(v, nullptr);
    dir.write("mods/one/tex/a.tex", overlay_text("mod one a"));
    dir.write("mods/two/tex/a.tex", overlay_text("mod two a"));
    dir.write("mods/two/tex/only.tex", overlay_text("only in a mod"));
    dir.write("mods/one/tex/zero.tex", std::string());
    // The stray separators are deliberate: the list becomes ";one;;two;", and its empty items must
    // neither become a root nor stop the search. The order of the rest is the precedence, so
    // a.tex, held by both mods, comes from one.
    std::string roots = ";";
    roots.append(mod("one")).append(";;").append(mod("two")).append(";");
    use_roots(roots);
    fixture_set_env("KIVO_OVERLAY_TRACE", "1");

    OverlayRead a = overlay_read(v, "/tex/a.tex");
    EXPECT_EQ(a.bytes, overlay_text("mod one a"));
    // The count in the trace line is the length of the served file: "mod one a" is 9 bytes.
    EXPECT_EQ(a.err, "overlay: served /tex/a.tex from " + mod("one") + "/tex/a.tex (9 bytes)\n");
    EXPECT_EQ(overlay_read(v, "/tex/b.tex").bytes, overlay_text("disc b"));
    EXPECT_EQ(overlay_read(v, "/tex/zero.tex").bytes, overlay_text("disc zero")) << "an empty mod file is not served";
    EXPECT_EQ(overlay_read(v, "/tex/only.tex").bytes, overlay_text("only in a mod"));
    // A miss on both sides must report size 0 as well as not found.
    OverlayRead none = overlay_read(v, "/tex/none.tex");
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.size, 0u);
    EXPECT_FALSE(overlay_read(v, "/tex").found) << "a directory is no file";
    /* no volume: the overlay alone */
    EXPECT_EQ(overlay_read(nullptr, "/tex/a.tex").bytes, overlay_text("mod one a"));
    // b.tex exists only on the disc, so with no volume there is nothing left to fall back on.
    EXPECT_FALSE(overlay_read(nullptr, "/tex/b.tex").found);
    disc_close_volume(v);
}

TEST_F(DiscOverlay, ClimbingPathsAreNotServed)
{
    FixtureVolume fv;
    // On the disc ".." is just a name, so this entry must stay readable by its literal path even
    // though the overlay refuses that path.
    fv.add_path("/a/../secret", overlay_text("disc entry named .."), false);
    DiscVolume *v = open_volume(fv);
    ASSERT_NE(v, nullptr);
    // Makes the folder a real. Without it the paths that go through /a/.. could miss because the
    // folder is absent, not because they are refused.
    dir.write("mods/one/a/x", overlay_text("inside"));
    dir.write("mods/secret", overlay_text("outside the root"));
    dir.write("mods/one/a..b", overlay_text("dots inside a name"));
    use_roots(mod("one"));
    EXPECT_EQ(overlay_read(v, "/a/../secret").bytes, overlay_text("disc entry named .."));
    // Under the root mods/one this would resolve to mods/secret, which exists, so only the refusal
    // of ".." keeps it from being found.
    EXPECT_FALSE(overlay_read(nullptr, "/../secret").found);
    EXPECT_FALSE(overlay_read(nullptr, "/a/..").found);
    // The same climb with backslashes, which separate folders on Windows.
    EXPECT_FALSE(overlay_read(nullptr, "/a/..\\..\\secret").found);
    // Only a whole component ".." is refused; two dots inside a name are an ordinary file name. A
    // doubled leading slash, as in the next check, is accepted too.
    EXPECT_TRUE(overlay_read(nullptr, "/a..b").found);
    EXPECT_TRUE(overlay_read(nullptr, "//a/x").found);
    EXPECT_FALSE(overlay_read(nullptr, "/").found);
    disc_close_volume(v);
}

/* OverlayRead by path offers a file both hold to the merge hook and keeps what
 * it answers: the merged image, the disc's file, or the mod's. */
struct MergeCall {
    // Returned unchanged by fake_merge: 1 stands for a merged image, -1 for keeping the disc's
    // file, 0 for keeping the mod's.
    int answer;
    std::string path;
    // Copies of both inputs, so that they can be compared once the read has returned.
    std::string disc, mod;
};

// Records what the hook was offered in the MergeCall passed as user, then gives the answer chosen
// by the test. The output arguments are written only for a positive answer.
static int fake_merge(void *user, const char *path, const void *disc, uint64_t disc_size, const void *mod,
                      uint64_t mod_size, void **out, uint64_t *out_size)
{
    MergeCall *call = (MergeCall *)user;
    call->path = path;
    call->disc.assign((const char *)disc, disc_size);
    call->mod.assign((const char *)mod, mod_size);
    // The image comes from malloc and is not kept in MergeCall, so it belongs to the caller from
    // here on. It has no terminator; the size of 6 alone gives its length.
    if (call->answer > 0) {
        *out = malloc(6);
        memcpy(*out, "merged", 6);
        *out_size = 6;
    }
    return call->answer;
}

TEST_F(DiscOverlay, FilesOnBothSidesGoThroughTheMergeHook)
{
    FixtureVolume fv;
    fv.add_path("/a.bin", overlay_text("disc a"), false);
    fv.add_path("/b.bin", overlay_text("disc b"), true);
    DiscVolume *v = open_volume(fv);
    ASSERT_NE(v, nullptr);
    dir.write("mods/m/a.bin", overlay_text("mod a"));
    dir.write("mods/m/c.bin", overlay_text("mod c"));
    use_roots(mod("m"));

    // Must run before the loop installs a hook, since it checks the plain precedence.
    EXPECT_EQ(overlay_read(v, "/a.bin").bytes, overlay_text("mod a")) << "no hook: the mod's file wins";
    struct Case {
        int answer;
        const char *expected;
    } cases[] = {{1, "merged"}, {-1, "disc a"}, {0, "mod a"}};
    for (const Case &c : cases) {
        MergeCall call = {c.answer, "", "", ""};
        // Zeroed first so that the hooks this test does not use stay null.
        DiscReadHooks hooks = {};
        hooks.user = &call;
        hooks.merge = fake_merge;
        disc_set_read_hooks(&hooks);
        OverlayRead r = overlay_read(v, "/a.bin");
        EXPECT_EQ(r.bytes, overlay_text(c.expected)) << c.answer;
        EXPECT_EQ(r.size, strlen(c.expected));
        EXPECT_EQ(call.path, "/a.bin");
        EXPECT_EQ(call.disc, "disc a");
        EXPECT_EQ(call.mod, "mod a");
        // Cleared so that the check after the next two reads can tell whether the hook ran again:
        // b.bin is only on the disc and c.bin only in the mod, so path has to stay empty.
        call.path.clear();
        EXPECT_EQ(overlay_read(v, "/b.bin").bytes, overlay_text("disc b"));
        EXPECT_EQ(overlay_read(v, "/c.bin").bytes, overlay_text("mod c"));
        EXPECT_EQ(call.path, "") << "only files on both sides are offered";
    }
    // The installed hook's user pointer refers to a MergeCall local to the loop. It has to be
    // removed before any further read of a file held by both sides, such as the next one.
    disc_set_read_hooks(nullptr);
    EXPECT_EQ(overlay_read(v, "/a.bin").bytes, overlay_text("mod a"));
    disc_close_volume(v);
}

/* The user root that the host layer derives from the per-user data
 * folder (APPDATA on Windows, XDG_DATA_HOME elsewhere). */
static std::string user_root_for(const std::string &appdata)
{
    // Both variables are set, so the same test works on either platform whichever one is
    // consulted.
    fixture_set_env("APPDATA", appdata.c_str());
    fixture_set_env("XDG_DATA_HOME", appdata.c_str());
    char root[1024];
    // EXPECT and not ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(plat_user_root_env(root, sizeof(root)));
    return root;
}

static void write_text(const std::string &path, const std::string &s)
{
    // The folders have to exist first, as ofstream does not create them. Binary mode keeps the
    // \r\n in the test data as written on every platform.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << s;
}

TEST_F(DiscOverlay, ModsIniBuildsTheRootList)
{
    std::string root = user_root_for(dir.path() + "appdata");
    // The first entry must come out as "My Mod": the comment is cut off, the outer blanks and \r
    // are trimmed and the inner space stays. The lines with a slash or backslash are dropped,
    // since an entry has to be a plain folder name.
    write_text(root + "mods.ini", "# KIVO ENGINE - the mods that are on. Written by the manager, read by the engine.\n"
                                  "  My Mod  \t# the first\r\n"
                                  "\n"
                                  "../escape\n"
                                  "a/b\n"
                                  "a\\b\n"
                                  "second\n");
    write_text(root + "mods/My Mod/x.bin", "served");
    // Drops the list held from earlier, so that the next mods_overlay_roots call builds it from
    // the new mods.ini and, with tracing on, prints it inside the capture.
    mods_reset_overlay_roots();
    fixture_set_env("KIVO_OVERLAY_TRACE", "1");
    testing::internal::CaptureStderr();
    std::string roots = mods_overlay_roots();
    std::string err = testing::internal::GetCapturedStderr();
    // second is listed although no such folder was created, so the list follows mods.ini and not
    // what is on disk.
    EXPECT_EQ(roots, root + "mods/My Mod;" + root + "mods/second");
    EXPECT_EQ(err, "mods: " + roots + "\n");
    EXPECT_TRUE(overlay_read(nullptr, "/x.bin").found);
    char folder[1024];
    ASSERT_TRUE(mods_folder_path(folder, sizeof(folder)));
    EXPECT_EQ(std::string(folder), root + "mods");

    /* KIVO_OVERLAY wins and mods.ini is not read */
    use_roots("/elsewhere");
    EXPECT_STREQ(mods_overlay_roots(), "/elsewhere");
    /* no user root: empty list */
    const char *home = getenv("HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after the environment
    // changes.
    std::string saved_home = home ? home : "";
    fixture_set_env("KIVO_OVERLAY", nullptr);
    fixture_set_env("APPDATA", nullptr);
    fixture_set_env("XDG_DATA_HOME", nullptr);
    // HOME has to go too, or a user root could still be derived from it.
    fixture_set_env("HOME", nullptr);
    mods_reset_overlay_roots();
    EXPECT_STREQ(mods_overlay_roots(), "");
    EXPECT_FALSE(mods_folder_path(folder, sizeof(folder)));
    // The checks since HOME was cleared are all EXPECT, so a failure there still reaches this
    // restore. If HOME was unset at the start there is nothing to put back.
    if (home)
        fixture_set_env("HOME", saved_home.c_str());
}

TEST_F(DiscOverlay, ModInfoValues)
{
    // Covers an indented key with mixed blanks, a longer key that merely starts with "name", a
    // value hidden by a comment before the real one, and a key with no value.
    dir.write("mods/m/mod.txt", std::string("  name\t  Fast Pack  \r\n"
                                            "namex wrong\n"
                                            "version #hidden\n"
                                            "version 1.2\n"
                                            "author\t\n"
                                            "description A mod\n"));
    std::string m = mod("m");
    char out[64];
    ASSERT_TRUE(mods_read_info_value(m.c_str(), "name", out, sizeof(out)));
    EXPECT_STREQ(out, "Fast Pack");
    ASSERT_TRUE(mods_read_info_value(m.c_str(), "version", out, sizeof(out)));
    EXPECT_STREQ(out, "1.2");
    // A key that is present with an empty value succeeds and gives "", unlike the absent key image
    // below, which fails.
    ASSERT_TRUE(mods_read_info_value(m.c_str(), "author", out, sizeof(out)));
    EXPECT_STREQ(out, "");
    // Room for three characters and the terminator: "A mod" is cut to "A m", and the call still
    // succeeds.
    char small[4];
    ASSERT_TRUE(mods_read_info_value(m.c_str(), "description", small, sizeof(small)));
    EXPECT_STREQ(small, "A m");
    EXPECT_FALSE(mods_read_info_value(m.c_str(), "image", out, sizeof(out)));
    EXPECT_FALSE(mods_read_info_value(m.c_str(), "name", out, 0));
    EXPECT_FALSE(mods_read_info_value(nullptr, "name", out, sizeof(out)));
    EXPECT_FALSE(mods_read_info_value(mod("none").c_str(), "name", out, sizeof(out)));
}

TEST_F(DiscOverlay, ModCarList)
{
    // Two cars count here. The bare car line has no label, the 96-character label is refused, and
    // course is another keyword. one_car gets no maker, because its maker=No lies behind the
    // comment sign.
    dir.write("mods/one/mod.txt", std::string("name One\n"
                                              "car   shared_car \t maker=Kivo  extra\n"
                                              "car one_car # comment maker=No\n"
                                              "car\n"
                                              "course one_course\n"
                                              "car " + std::string(96, 'x') + "\n"));
    // The repeated shared_car is dropped and the maker from the first root stays. For two_car the
    // empty maker= is passed over in favour of the later one.
    dir.write("mods/two/mod.txt", std::string("car shared_car maker=Other\n"
                                              "car two_car maker= maker=Late\n"));
    use_roots(mod("one") + ";" + mod("two"));
    char *labels[8] = {};
    char *makers[8] = {};
    int n = mods_list_cars(labels, makers, 8);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(labels[0], "shared_car");
    EXPECT_STREQ(makers[0], "Kivo");
    EXPECT_STREQ(labels[1], "one_car");
    EXPECT_STREQ(makers[1], "");
    EXPECT_STREQ(labels[2], "two_car");
    EXPECT_STREQ(makers[2], "Late");
    // The strings are separate allocations owned by the caller, the empty maker included.
    for (int i = 0; i < n; i++) {
        free(labels[i]);
        free(makers[i]);
    }
    // Without a label array nothing can be returned, so the count is 0. A null maker array, as in
    // the next call, is allowed.
    EXPECT_EQ(mods_list_cars(nullptr, nullptr, 8), 0);
    char *only[1] = {};
    // The capacity of 1 ends the listing after the first car, though three are available.
    ASSERT_EQ(mods_list_cars(only, nullptr, 1), 1);
    EXPECT_STREQ(only[0], "shared_car");
    free(only[0]);

    // The collector behind a different keyword: label array, no makers, room for 8, none collected
    // yet, then the keyword to match. Only the course line of the first mod qualifies.
    ModInfoCollector courses = {labels, nullptr, 8, 0, "course"};
    ASSERT_EQ(mods_collect_entries(&courses), 1);
    EXPECT_STREQ(labels[0], "one_course");
    free(labels[0]);
}
