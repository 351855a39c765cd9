/*
 * The launcher photograph run: the four scenes and cars in order on the
 * project's last "ShootRoot" page, one line and one file per photograph
 * in the output folder's "photos" folder (made when missing), and every
 * failure ending the run with 1 after closing what it opened, the
 * photographs before it kept.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/game.h"
#include "menu/menu.h"
#include "models/photo/gallery/photo_gallery.h"
#include "tests/models/photo/gallery/gallery_photo_writer.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"
#include "tools/fixture/fixture_volume.h"
#include "ui/ui.h"

namespace {

/* Photo Outing as the run sees it: it keeps what it was asked and saves a
 * small picture through the photo files' writer when Shoot is pressed. */
struct FakeOuting {
    std::string disc_path;
    // A scene listed in `unloadable` makes `load_scene` return 0; one in `unsaved` loads, but its
    // press writes nothing, so `path` stays empty.
    std::set<std::string> unloadable, unsaved; /* scenes */
    bool refuse_create = false;
    // Kept from the last `load_scene`, because `press_shoot` gets no host of its own and needs one
    // to read the current page.
    MenuHost *host = nullptr;
    std::vector<std::string> loads;  /* "scene car colour" */
    std::vector<int32_t> shoot_pages;
    std::string path;
    uint32_t counter = 0;
    int destroyed = 0;
    // The save folder as it stood during `destroy`, which lets a test check the closing order
    // after the run has ended.
    std::string folder_at_destroy;

    // The opaque handle is the FakeOuting itself under another type, so only pointers handed out
    // by `create` may come in here.
    static FakeOuting *of(PhotoOuting *p) { return (FakeOuting *)p; }
};

// `create` receives nothing but the disc path, and lambdas turned into plain function pointers
// cannot capture, so the fake is reached through this global. SetUp must set it before a run.
FakeOuting *fake;

PhotoGalleryOuting fake_outing()
{
    PhotoGalleryOuting o = {};
    o.create = [](const char *disc) -> PhotoOuting * {
        fake->disc_path = disc;
        // The disc path is recorded before the refusal, so an empty `disc_path` means `create` was
        // not called at all.
        return fake->refuse_create ? nullptr : (PhotoOuting *)fake;
    };
    // Nothing is freed here: the object belongs to the fixture, which reads its records after the
    // run.
    o.destroy = [](PhotoOuting *p) {
        FakeOuting::of(p)->destroyed++;
        FakeOuting::of(p)->folder_at_destroy = save_folder();
    };
    o.load_scene = [](PhotoOuting *p, MenuHost *host, const char *scene, const char *car, int32_t colour,
                      void (*progress)(void *), void *) {
        FakeOuting *f = FakeOuting::of(p);
        EXPECT_EQ(progress, nullptr);
        f->host = host;
        // Cleared on each load, so a press that saves nothing cannot leave the previous scene's
        // path to be taken for a new photograph.
        f->path.clear();
        f->loads.push_back(std::string(scene) + " " + car + " " + std::to_string(colour));
        return f->unloadable.count(scene) ? 0 : 1;
    };
    o.press_shoot = [](PhotoOuting *p) {
        FakeOuting *f = FakeOuting::of(p);
        f->shoot_pages.push_back(menu_get_current_page(f->host));
        // The scene is the text before the first space of the latest load: "ss_gion <car> 1" gives
        // "ss_gion". It needs a load before the press.
        std::string scene = f->loads.back().substr(0, f->loads.back().find(' '));
        if (f->unsaved.count(scene))
            return;
        // The result is not looked at, since a failed write leaves `path` empty, as an unsaved
        // scene does.
        gallery_write_photo(save_folder(), &f->counter, &f->path);
    };
    o.saved_path = [](PhotoOuting *p) -> const char * { return FakeOuting::of(p)->path.c_str(); };
    return o;
}

class PhotoGalleryTest : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    FakeOuting outing;
    std::string disc, output;

    void SetUp() override
    {
        fake = &outing;
        output = dir.path() + "out"; /* not there yet */
    }
    void TearDown() override { fake = nullptr; }

    /* A photo project with these pages on a game volume of its own. */
    void write_disc(const std::vector<std::string> &pages, const char *project = "photo_shoot")
    {
        FixtureMenuProject p;
        p.name = project;
        p.layout_name = "PhotoShootProject";
        for (const std::string &page : pages)
            p.pages.push_back({page, "", {}});
        FixtureVolume volume;
        std::string error;
        // A failed ASSERT leaves only this helper, not the calling test; `disc` then keeps its
        // earlier value.
        ASSERT_TRUE(p.add_to(volume, &error)) << error;
        fixture_menu_add_font(volume);
        disc = dir.write("VX8.VOL", volume.build());
    }

    int run(std::string *out)
    {
        PhotoGalleryOuting o = fake_outing();
        testing::internal::CaptureStdout();
        int result = photo_gallery_run(&o, disc.c_str(), output.c_str());
        *out = testing::internal::GetCapturedStdout();
        return result;
    }

    /* every file in the photos folder, by name */
    std::vector<std::string> photos() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code a missing folder yields no entries instead of an exception, so runs
        // that saved nothing give an empty list.
        for (const auto &e : std::filesystem::directory_iterator(output + "/photos", ec))
            names.push_back(output + "/photos/" + e.path().filename().string());
        // Directory order is unspecified. The tests compare these names with the printed lines, so
        // file names must sort in the order they were saved.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PhotoGalleryTest, FourScenesAreShotOnTheLastShootPageAndSaved)
{
    // "ShootRoot" stands at indices 1 and 3; two of them tell the last match (3) from the first.
    write_disc({"SelectRoot", "ShootRoot", "PreviewRoot", "ShootRoot"});
    std::string out;
    ASSERT_EQ(run(&out), 0) << out;

    const std::string a = photo_gallery_car(0), b = photo_gallery_car(1);
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
    EXPECT_NE(a, b);
    // The two cars alternate over the four scenes, a b a b, each in colour 1.
    EXPECT_EQ(outing.loads, (std::vector<std::string>{"ss_brooklyn " + a + " 1", "ss_gion " + b + " 1",
                                                      "ss_fremont " + a + " 1", "ss_nanzenji " + b + " 1"}));
    EXPECT_EQ(outing.disc_path, disc);
    EXPECT_EQ(outing.shoot_pages, (std::vector<int32_t>{3, 3, 3, 3})) << "the last page named ShootRoot";

    std::vector<std::string> files = photos();
    ASSERT_EQ(files.size(), 4u) << "the photos folder is made inside the new output folder";
    std::string lines;
    for (const std::string &f : files)
        lines += "launcher photograph: " + f + "\n";
    EXPECT_EQ(out, lines);

    EXPECT_EQ(outing.destroyed, 1);
    EXPECT_EQ(outing.folder_at_destroy, output) << "Photo Outing goes before the save state";
    EXPECT_STREQ(save_folder(), "") << "the save state is closed at the end";
}

TEST_F(PhotoGalleryTest, AFailureStopsTheRunAndKeepsThePhotographsBefore)
{
    struct Case {
        const char *what;
        std::vector<std::string> pages;
        const char *project;
        const char *unloadable, *unsaved;
        bool refuse_create, missing_disc;
        // `loads` counts attempts, the failing one included: with the second scene missing there
        // are 2 loads but 1 printed line.
        size_t loads, lines;
        // 1 where the run gets as far as a created outing. Without a "ShootRoot" page it is still
        // 1, without the photo project 0.
        int created;
    } cases[] = {
        {"second scene missing", {"ShootRoot"}, "photo_shoot", "ss_gion", "", false, false, 2, 1, 1},
        {"first photo not saved", {"ShootRoot"}, "photo_shoot", "", "ss_brooklyn", false, false, 1, 0, 1},
        {"no ShootRoot page", {"SelectRoot", "PreviewRoot"}, "photo_shoot", "", "", false, false, 0, 0, 1},
        {"no photo project", {"ShootRoot"}, "vxmode", "", "", false, false, 0, 0, 0},
        {"Photo Outing does not start", {"ShootRoot"}, "photo_shoot", "", "", true, false, 0, 0, 0},
        {"no disc", {"ShootRoot"}, "photo_shoot", "", "", false, true, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTempDir here;
        // Assigned in place, so `fake` still points at it while the records and the photo counter
        // start afresh.
        outing = FakeOuting();
        outing.unloadable = {c.unloadable};
        outing.unsaved = {c.unsaved};
        outing.refuse_create = c.refuse_create;
        // A new folder for each case keeps photographs of earlier cases out of the count.
        output = here.path() + "out";
        write_disc(c.pages, c.project);
        // Must follow `write_disc`, which sets `disc` itself.
        if (c.missing_disc)
            disc = here.path() + "none.iso";

        std::string out;
        EXPECT_EQ(run(&out), 1);
        EXPECT_EQ(outing.loads.size(), c.loads);
        std::vector<std::string> files = photos();
        EXPECT_EQ(files.size(), c.lines);
        std::string lines;
        for (const std::string &f : files)
            lines += "launcher photograph: " + f + "\n";
        EXPECT_EQ(out, lines);
        EXPECT_EQ(outing.destroyed, c.created) << "what was created is destroyed once";
        EXPECT_STREQ(save_folder(), "");
    }
}

TEST_F(PhotoGalleryTest, AnIncompleteOutingIsRefusedBeforeAnyWindow)
{
    write_disc({"ShootRoot"});
    PhotoGalleryOuting o = fake_outing();
    o.saved_path = nullptr;
    EXPECT_EQ(photo_gallery_run(&o, disc.c_str(), output.c_str()), 1);
    EXPECT_EQ(photo_gallery_run(nullptr, disc.c_str(), output.c_str()), 1);
    // Neither the table lacking one callback nor the null table got as far as `create`, which
    // would have recorded the path.
    EXPECT_TRUE(outing.disc_path.empty());
}

} // namespace
