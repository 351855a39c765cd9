/*
 * Menu projects from a synthesised game volume: loading with its pages and
 * text table, the widget defaults, tree operations, clones, imported pages
 * and snippets, and the package lookup with its caches.
 */
#include "ui/ui.h"
#include "ui/ui_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_gpb2.h"
#include "tools/fixture/fixture_mot1.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_rt03.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

// Copies the characters without a terminating zero, so bytes_of("x") is exactly one byte and a
// file's size equals the visible length of its literal.
static std::vector<uint8_t> bytes_of(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Owns one open volume and one project per test. load() overwrites both pointers without releasing
// what they held, so a test that loads twice must destroy, close and clear them itself in between.
class UiProjectTest : public ::testing::Test {
  protected:
    // The project goes before the volume it was loaded from, because packages are looked up in
    // that volume after loading. gtest also runs this when an ASSERT has ended the test early, and
    // project is null after a failed load.
    void TearDown() override
    {
        ui_destroy_project(project);
        disc_close_volume(volume);
    }
    /* Opens the volume of these projects and loads `name` from it. */
    UiProject *load(const std::vector<FixtureProject> &projects, const std::string &name, std::string *error = nullptr,
                    std::string *stderr_text = nullptr)
    {
        FixtureVolume fv;
        for (const FixtureProject &p : projects)
            p.add_to(fv);
        fv.add_path("/font/readme.txt", bytes_of("x"), false);
        // The volume file lives in dir, a member that is destroyed only after TearDown has closed
        // the volume.
        std::string path = dir.write("VX8.VOL", fv.build());
        volume = disc_open_volume(path.c_str(), nullptr);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_NE(volume, nullptr);
        char buffer[256];
        // The capture covers the load alone and must end here: gtest allows one stderr capture at
        // a time, and some tests start their own later. Warnings are dropped unless the caller
        // passes stderr_text.
        testing::internal::CaptureStderr();
        project = ui_load_project(volume, name.c_str(), buffer, sizeof buffer);
        std::string err = testing::internal::GetCapturedStderr();
        if (stderr_text)
            *stderr_text = err;
        // The buffer is uninitialised and is read only after a failure; a successful load yields
        // an empty error string.
        if (error)
            *error = project ? "" : buffer;
        return project;
    }
    // Loads a project that has a layout but no text table and no page packages, for tests that
    // look at widgets only. Loader warnings are discarded.
    UiProject *load_layout(const std::string &name, const std::string &layout)
    {
        FixtureProject p;
        p.name = name;
        p.layout = layout;
        return load({p}, name);
    }
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
};

// Of the four children only the three RootWindows become pages. Page indices count pages and not
// children, so ShopRoot is page 1 although it is child 2.
TEST_F(UiProjectTest, LoadsPagesTextsAndPackages)
{
    FixtureProject p;
    p.name = "vxmode";
    p.layout = "Project { children [4] {\n"
               "  RootWindow { name string {\"TopRoot\"} }\n"
               "  Composite { name string {\"NotAPage\"} }\n"
               "  RootWindow { name string {\"ShopRoot\"} }\n"
               "  RootWindow { }\n"
               "} }\n";
    p.text_table = fixture_rt03_write({{"vxmode::TopRoot", {{"Hello", "Welcome"}}}});
    // Both packages hold an entry called a.bin with different contents, so the bytes that come
    // back show which package answered.
    p.pages = {{"TopRoot", {{"a.bin", bytes_of("top"), false}}}, {"ShopRoot", {{"a.bin", bytes_of("shop"), true}}}};
    ASSERT_NE(load({p}, "vxmode"), nullptr);

    ASSERT_EQ(ui_page_count(project), 3);
    EXPECT_STREQ(ui_page_name(project, 0), "TopRoot");
    EXPECT_STREQ(ui_page_name(project, 1), "ShopRoot");
    EXPECT_EQ(ui_page_name(project, 2), nullptr); /* a page without a name */
    // An index outside 0..2 or a null project gives an empty string, whereas a valid page without
    // a name gives null. Callers have to handle both.
    EXPECT_STREQ(ui_page_name(project, 3), "");
    EXPECT_STREQ(ui_page_name(project, -1), "");
    EXPECT_STREQ(ui_page_name(nullptr, 0), "");
    EXPECT_STREQ(ui_text_lookup(&project->text_table, "vxmode::TopRoot", "Hello"), "Welcome");
    EXPECT_STREQ(ui_project_layout(project)->name, "Project");

    EXPECT_EQ(ui_page_root(project, -1), nullptr);
    EXPECT_EQ(ui_page_root(project, 3), nullptr);
    UiWidget *root = ui_page_root(project, 1);
    ASSERT_NE(root, nullptr);
    // The second call returns the same pointer: a page's tree is built once and kept, so changes
    // made to it are seen by later callers.
    EXPECT_EQ(ui_page_root(project, 1), root);
    EXPECT_STREQ(root->name, "ShopRoot");
    // The layout gives this page no geometry, so it falls back to the full 640 by 480 screen.
    EXPECT_EQ(root->w, 640);
    EXPECT_EQ(root->h, 480);

    /* the page's own package first, then the others in page order */
    uint64_t size = 0;
    uint8_t *a = ui_read_asset(project, 1, "a.bin", &size);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string((char *)a, size), "shop");
    // ui_read_asset hands out a heap buffer that the caller owns and releases with free().
    free(a);
    a = ui_read_asset(project, 0, "a.bin", &size);
    EXPECT_EQ(std::string((char *)a, size), "top");
    free(a);
    a = ui_read_asset(project, 2, "a.bin", &size); /* the nameless page has no package */
    EXPECT_EQ(std::string((char *)a, size), "top");
    free(a);
    EXPECT_EQ(ui_read_asset(project, 0, "missing.bin", &size), nullptr);
    // A miss also clears the size, which still held 3 from reading "top".
    EXPECT_EQ(size, 0u);
    // Page 5 does not exist, yet the asset is found, because the search goes on through the
    // packages of the other pages.
    EXPECT_TRUE(ui_asset_exists(project, 5, "a.bin"));
    EXPECT_FALSE(ui_asset_exists(project, 0, "b.bin"));

    /* a missing package is remembered as missing */
    UiPackage *nameless = ui_page_package(project, 2);
    // A valid page always gets a package record, and null bytes mark the package as absent. Only a
    // page index out of range gives a null record.
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->bytes, nullptr);
    EXPECT_STREQ(nameless->name, "");
    EXPECT_EQ(ui_page_package(project, 2), nameless);
    EXPECT_EQ(ui_page_package(project, 3), nullptr);
}

// A broken text table costs only a warning and the project still loads, while a missing or
// malformed layout fails the load with a message.
TEST_F(UiProjectTest, LoadFailuresAndBadTextTable)
{
    std::string error, err;
    FixtureProject good;
    good.name = "P";
    good.layout = "Project { }";
    good.text_table = bytes_of("RT03 but far too short");
    ASSERT_NE(load({good}, "P", &error, &err), nullptr);
    EXPECT_EQ(err, "ui: invalid translation table /projects/P/US/rtext.rt2\n");
    EXPECT_EQ(ui_page_count(project), 0); /* no children list: no pages */
    EXPECT_EQ(ui_page_root(project, 0), nullptr);
    EXPECT_EQ(ui_text_lookup(&project->text_table, "P::x", "y"), nullptr);
    // Clearing both pointers after release keeps TearDown from releasing them a second time if the
    // next load stops early.
    ui_destroy_project(project);
    project = nullptr;
    disc_close_volume(volume);
    volume = nullptr;

    // The volume holds only /projects/P, so asking for Q fails at its layout file. The failed load
    // returns null, which leaves just the volume to close.
    EXPECT_EQ(load({good}, "Q", &error), nullptr);
    EXPECT_EQ(error, "cannot read /projects/Q/Q.mproject");
    disc_close_volume(volume);
    volume = nullptr;

    FixtureProject bad = good;
    bad.layout = "Project {\n children [1] { RootWindow { x 5 } }\n}";
    EXPECT_EQ(load({bad}, "P", &error), nullptr);
    EXPECT_EQ(error, "line 2: unexpected token after name");
    ui_destroy_project(nullptr);
}

TEST_F(UiProjectTest, WidgetDefaults)
{
    // Box leaves most fields of its children unset to expose the defaults. The bare 12 sits among
    // the widgets although the list announces four entries.
    std::string body = "geometry rectangle {0 0 640 480} children [3] {\n"
                       "  Composite { name string {\"Box\"} geometry rectangle {10 20 300 100} children [4] {\n"
                       "    TextFace { name string {\"plain\"} text string {\"Hi\"} key string {\"K\"} }\n"
                       "    ImageFace { name string {\"McSlot\"} visible digit {1} image_path string {\"image/a.png\"} }\n"
                       "    12\n"
                       "    MovieFace { movie_name string {\"intro\"} audio digit {1} opacity digit {0.5} repeat digit {2} }\n"
                       "  } }\n"
                       "  SelectBar { geometry rectangle {1 2 3} insensitive digit {1} letter_spacing digit {3} }\n"
                       "  ModelFace { model_rotate digit {1 2} model_rotate_v digit {0 0 0} scale_x digit {2} }\n"
                       "}";
    ASSERT_NE(load_layout("arcade", fixture_project_layout({{"TopRoot", body}})), nullptr);
    UiWidget *root = ui_page_root(project, 0);
    ASSERT_NE(root, nullptr);
    // Root, Box, Box's three faces, the SelectBar and the ModelFace: 1 + 1 + 3 + 1 + 1 = 7.
    EXPECT_EQ(ui_count_widgets(root), 7);
    EXPECT_EQ(root->has_geometry, 1);
    EXPECT_STREQ(root->kind, "RootWindow");

    UiWidget *box = ui_find_child(root, "Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->child_count, 3); /* the number item is passed over */
    UiWidget *plain = box->children[0];
    // Without a geometry of its own a widget sits at 0,0 and takes its parent's size, but not its
    // position: Box is at 10,20.
    EXPECT_EQ(plain->x, 0);
    EXPECT_EQ(plain->y, 0);
    EXPECT_EQ(plain->w, 300); /* the parent's size */
    EXPECT_EQ(plain->h, 100);
    EXPECT_EQ(plain->has_geometry, 0);
    EXPECT_EQ(plain->visible, 1);
    EXPECT_EQ(plain->opacity, 1);
    EXPECT_EQ(plain->scale_x, 1);
    EXPECT_EQ(plain->scale_y, 1);
    EXPECT_EQ(plain->letter_spacing, 1);
    EXPECT_EQ(plain->drag_index, -1);
    EXPECT_EQ(plain->car_color_index, -1);
    EXPECT_EQ(plain->audio_track, 0);
    EXPECT_STREQ(plain->text, "Hi");
    EXPECT_STREQ(plain->key, "K");
    EXPECT_EQ(plain->parent, box);
    EXPECT_EQ(plain->page, 0);

    UiWidget *slot = box->children[1];
    // The name wins over the layout here, which asks for visible digit {1}.
    EXPECT_EQ(slot->visible, 0); /* McSlot starts hidden */
    EXPECT_STREQ(slot->image_path, "image/a.png");
    UiWidget *movie = box->children[2];
    EXPECT_STREQ(movie->movie_name, "intro");
    EXPECT_EQ(movie->audio_track, 1);
    EXPECT_EQ(movie->opacity, 0.5f);
    // The layout says 2, but repeat is stored as a flag and reads back as 1.
    EXPECT_EQ(movie->repeat, 1);

    UiWidget *select = root->children[1];
    // SelectBar is stored under the kind SelectBox, so code that compares kinds has to test for
    // SelectBox.
    EXPECT_STREQ(select->kind, "SelectBox");
    EXPECT_EQ(select->has_geometry, 0); /* three numbers are no geometry */
    // With its rectangle rejected, the widget falls back to the root's width and ignores the 1, 2
    // and 3 altogether.
    EXPECT_EQ(select->w, 640);
    EXPECT_EQ(select->insensitive, 1);
    EXPECT_EQ(select->letter_spacing, 3);

    UiWidget *model = root->children[2];
    EXPECT_EQ(model->model_rotate[0], 1);
    EXPECT_EQ(model->model_rotate[1], 2);
    // model_rotate lists two numbers; the missing third component stays 0.
    EXPECT_EQ(model->model_rotate[2], 0);
    // This widget has an all-zero model_rotate_v and ends up with target_mode 1. The one in the
    // next test turns about one axis and gets 0.
    EXPECT_EQ(model->target_mode, 1);
    EXPECT_EQ(model->scale_x, 2);
}

// The default letter spacing depends on the project: 1 under the name arcade, 0 under
// quick-arcade. Widgets parsed from text follow the same rule as those of the layout.
TEST_F(UiProjectTest, LetterSpacingOfQuickProjects)
{
    ASSERT_NE(load_layout("quick-arcade", fixture_project_layout({{"A", ""}})), nullptr);
    EXPECT_EQ(ui_page_root(project, 0)->letter_spacing, 0);
    UiWidget *spun = ui_widget_from_text(project, 0, "ModelFace { model_rotate_v digit {0 1 0} }");
    ASSERT_NE(spun, nullptr);
    EXPECT_EQ(spun->target_mode, 0);
    EXPECT_EQ(spun->letter_spacing, 0);
}

TEST_F(UiProjectTest, AppendDetachAndPages)
{
    std::string body = "children [2] { Composite { name string {\"a\"} children [1] { Composite { name string {\"a1\"} } } }"
                       " Composite { name string {\"b\"} } }";
    ASSERT_NE(load_layout("P", fixture_project_layout({{"One", body}, {"Two", "children [3] { Composite { name string {\"x\"} } "
                                                                          "Composite { name string {\"y\"} } Composite { name string {\"z\"} } }"}})),
              nullptr);
    UiWidget *one = ui_page_root(project, 0), *two = ui_page_root(project, 1);
    UiWidget *a = ui_find_child(one, "a"), *a1 = ui_find_child(a, "a1");
    ASSERT_NE(a1, nullptr);

    /* onto its own descendant, or itself: refused, nothing changes */
    ui_append_child(a1, a);
    ui_append_child(a, a);
    ui_append_child(a1, one);
    EXPECT_EQ(a->parent, one);
    EXPECT_EQ(a1->child_count, 0);
    EXPECT_EQ(one->child_count, 2);
    // A null parent or a null child is ignored.
    ui_append_child(nullptr, a);
    ui_append_child(a, nullptr);

    /* moving keeps the order of the others; the page follows, the resource page stays */
    UiWidget *y = ui_find_child(two, "y");
    // Appending a widget that already has a parent moves it: y leaves page Two without a separate
    // detach, and the gap between x and z closes.
    ui_append_child(a, y);
    ASSERT_EQ(two->child_count, 2);
    EXPECT_STREQ(two->children[0]->name, "x");
    EXPECT_STREQ(two->children[1]->name, "z");
    EXPECT_EQ(y->parent, a);
    EXPECT_EQ(y->page, 0);
    EXPECT_EQ(y->resource_page, 1);
    // The new page number has to reach the whole subtree. a, its child a1 and the y appended
    // earlier all change from 0 to 1.
    ui_append_child(two, a);
    EXPECT_EQ(a->page, 1);
    EXPECT_EQ(a1->page, 1);
    EXPECT_EQ(y->page, 1);
    EXPECT_EQ(one->child_count, 1);

    /* the children array grows past its first four */
    for (int i = 0; i < 9; i++)
        ui_append_child(a1, ui_widget_from_text(project, 0, "Composite { }"));
    EXPECT_EQ(a1->child_count, 9);

    ui_detach_widget(a);
    EXPECT_EQ(a->parent, nullptr);
    // Only x and z remain, as detaching takes a out of its parent's list together with everything
    // below it.
    EXPECT_EQ(two->child_count, 2);
    EXPECT_EQ(ui_find_child(two, "a"), nullptr);
    ui_detach_widget(a); /* already detached */
    ui_detach_widget(nullptr);
    ui_append_child(one, a); /* a detached tree can come back */
    EXPECT_EQ(ui_find_child(one, "a"), a);
    // a itself, a1 with its nine new children, and y: 1 + 1 + 9 + 1 = 12. Detaching and appending
    // again loses none of them.
    EXPECT_EQ(ui_count_widgets(a), 12);
}

TEST_F(UiProjectTest, ClonesAreDeep)
{
    ASSERT_NE(load_layout("P", fixture_project_layout({{"One", "children [1] { TextFace { name string {\"t\"} text string "
                                                                "{\"orig\"} children [1] { ImageFace { image_path string {\"i.png\"} } } } }"}})),
              nullptr);
    UiWidget *t = ui_find_child(ui_page_root(project, 0), "t");
    ASSERT_NE(t, nullptr);
    // These fields are filled by hand to imitate a widget that has been running, so the clone
    // shows which state is copied and which starts afresh.
    t->script_object = t;
    t->focused = 1;
    t->glow = 0.5f;
    t->drawn_stamp = 4;
    t->car_records = (uint8_t *)calloc(2, UI_CAR_RECORD_SIZE);
    t->car_record_count = 2;
    // Marks the first byte of the second record; a clone that copied only one record would lose
    // it.
    t->car_records[UI_CAR_RECORD_SIZE] = 7;
    // Two floats make one graph point, hence a count of 1.
    t->graph_points = (float *)calloc(2, sizeof(float));
    t->graph_point_count = 1;
    t->prompt_text = strdup("cached");
    t->flash_time = 3;

    UiWidget *c = ui_clone_widget(project, t);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parent, nullptr);
    // Script link, focus, glow, draw stamp, cached prompt and flash time belong to the running
    // widget and start empty in the clone.
    EXPECT_EQ(c->script_object, nullptr);
    EXPECT_EQ(c->focused, 0);
    EXPECT_EQ(c->glow, 0);
    EXPECT_EQ(c->drawn_stamp, 0);
    EXPECT_EQ(c->prompt_text, nullptr);
    EXPECT_EQ(c->flash_time, 0);
    // Pointer comparisons on purpose: node and name are shared with the source, so neither may be
    // released on behalf of a single widget.
    EXPECT_EQ(c->node, t->node);
    EXPECT_EQ(c->name, t->name);
    ASSERT_EQ(c->car_record_count, 2);
    // Car records, children and image paths are separate copies, so a change or release on one
    // side cannot reach the other.
    EXPECT_NE(c->car_records, t->car_records);
    EXPECT_EQ(c->car_records[UI_CAR_RECORD_SIZE], 7);
    ASSERT_EQ(c->child_count, 1);
    EXPECT_NE(c->children[0], t->children[0]);
    EXPECT_EQ(c->children[0]->parent, c);
    EXPECT_NE(c->children[0]->image_path, t->children[0]->image_path);

    ui_set_image_path(c->children[0], "other.png");
    EXPECT_STREQ(t->children[0]->image_path, "i.png");
    // text is a heap string owned by its widget; replacing it means freeing the old one and
    // storing another heap string.
    free(c->text);
    c->text = strdup("changed");
    EXPECT_STREQ(t->text, "orig");
    // A null path clears the image.
    ui_set_image_path(c->children[0], nullptr);
    EXPECT_EQ(c->children[0]->image_path, nullptr);
    EXPECT_EQ(ui_clone_widget(project, nullptr), nullptr);
}

TEST_F(UiProjectTest, ImportedPagesAndSnippets)
{
    FixtureProject p, other;
    p.name = "P";
    p.layout = fixture_project_layout({{"Main", ""}});
    other.name = "dialog";
    other.layout = fixture_project_layout({{"AskRoot", "children [1] { TextFace { name string {\"q\"} } }"}, {"Other", ""}});
    other.pages = {{"AskRoot", {{"ask.bin", bytes_of("ask"), false}}}};
    ASSERT_NE(load({p, other}, "P"), nullptr);

    // The project name must be a single folder name: "..", a slash or a backslash is refused,
    // which keeps the lookup among the projects.
    EXPECT_EQ(ui_import_page(project, 0, "..", "AskRoot"), nullptr);
    EXPECT_EQ(ui_import_page(project, 0, "a/b", "AskRoot"), nullptr);
    EXPECT_EQ(ui_import_page(project, 0, "a\\b", "AskRoot"), nullptr);
    // P has one page, so page 1 is out of range.
    EXPECT_EQ(ui_import_page(project, 1, "dialog", "AskRoot"), nullptr);
    EXPECT_EQ(ui_import_page(project, 0, "dialog", "Missing"), nullptr);
    EXPECT_EQ(ui_import_page(project, 0, "dialog", "Other"), nullptr); /* no package for it */
    EXPECT_EQ(ui_import_page(project, 0, "nothing", "AskRoot"), nullptr);
    // None of the seven refused imports leaves a layout behind in the project.
    EXPECT_EQ(project->extra_layout_count, 0);

    // The imported page comes back without a parent, and the caller decides where to append it.
    // The import also adds the page's package to those the project searches.
    UiWidget *ask = ui_import_page(project, 0, "dialog", "AskRoot");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->parent, nullptr);
    EXPECT_STREQ(ask->name, "AskRoot");
    EXPECT_EQ(ask->w, 640);
    EXPECT_NE(ui_find_child(ask, "q"), nullptr);
    uint64_t size;
    uint8_t *bytes = ui_read_asset(project, 0, "ask.bin", &size); /* found in the added package */
    ASSERT_NE(bytes, nullptr);
    free(bytes);

    testing::internal::CaptureStderr();
    // Text that does not parse gives null and one message on stderr. A bad page index or null text
    // gives null as well.
    EXPECT_EQ(ui_widget_from_text(project, 0, "Composite {"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "native UI: line 1: expected '}'\n");
    EXPECT_EQ(ui_widget_from_text(project, 1, "Composite { }"), nullptr);
    EXPECT_EQ(ui_widget_from_text(project, 0, nullptr), nullptr);
    UiWidget *snippet = ui_widget_from_text(project, 0, "ColorFace { name string {\"PCBody\"} }");
    ASSERT_NE(snippet, nullptr);
    EXPECT_STREQ(snippet->name, "PCBody");
    EXPECT_EQ(snippet->w, 640);
    // One layout for the imported page and one for the snippet that parsed; the rejected texts
    // added none.
    EXPECT_EQ(project->extra_layout_count, 2);
}

TEST_F(UiProjectTest, AddedPackagesAndCaches)
{
    // Both buffers start with the MDLS tag, but only the 128-byte one is accepted as a model, so
    // the tag alone is not enough.
    std::vector<uint8_t> model(128, 0), short_model(100, 0);
    memcpy(model.data(), "MDLS", 4);
    memcpy(short_model.data(), "MDLS", 4);
    // Two well-formed motions with different tracks: ready has nine values in track 11 and one in
    // track 10, pose has three values in track 5. Both load, but only the first passes
    // ui_load_motion_ready.
    FixtureMot1 ready;
    ready.end_time = 1;
    std::vector<FixtureMot1Value> nine(9);
    fixture_mot1_track(ready, 11, nine);
    fixture_mot1_track(ready, 10, {FixtureMot1Value{}});
    fixture_mot1_track(ready, 0);
    FixtureMot1 pose;
    pose.end_time = 1;
    fixture_mot1_track(pose, 5, {FixtureMot1Value{}, FixtureMot1Value{}, FixtureMot1Value{}});
    fixture_mot1_track(pose, 0);

    FixtureProject p, extra;
    p.name = "P";
    p.layout = fixture_project_layout({{"Main", ""}});
    p.pages = {{"Main", {{"car.mdl", model, true}, {"short.mdl", short_model, false}, {"cam.mot", fixture_mot1_write(ready), false},
                         {"pose.mot", fixture_mot1_write(pose), false}, {"junk.mot", bytes_of("junk"), false}}}};
    extra.name = "shared";
    extra.layout = "Project { }";
    // The second car.mdl is no model, so searching the added package before the page's own would
    // show up as a failed lookup.
    extra.pages = {{"Common", {{"common.bin", bytes_of("c"), false}, {"car.mdl", bytes_of("not this one"), false}}}};
    ASSERT_NE(load({p, extra}, "P"), nullptr);

    EXPECT_EQ(ui_add_package(project, "/projects/shared", "a/b"), 0);
    EXPECT_EQ(ui_add_package(project, "/projects/shared", ".."), 0);
    EXPECT_EQ(ui_add_package(project, nullptr, "Common"), 0);
    EXPECT_EQ(ui_add_package(project, "/projects/shared", "Nope"), 0);
    EXPECT_EQ(ui_add_package(project, "/projects/shared", "Common"), 1);
    // Adding the same package again reports success without a second entry, so callers need not
    // track what they have added.
    EXPECT_EQ(ui_add_package(project, "/projects/shared", "Common"), 1);
    EXPECT_EQ(project->extra_package_count, 1);
    EXPECT_TRUE(ui_asset_exists(project, 0, "common.bin"));

    uint64_t size = 0;
    const uint8_t *m = ui_find_model_data(project, 0, "car.mdl", &size);
    ASSERT_NE(m, nullptr); /* the page's package comes before the added one */
    EXPECT_EQ(size, 128u);
    // The same pointer comes back because the project caches the data. It stays the project's,
    // unlike the buffers of ui_read_asset, and must not be freed here.
    EXPECT_EQ(ui_find_model_data(project, 0, "car.mdl", &size), m);
    EXPECT_EQ(ui_find_model_data(project, 0, "short.mdl", &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The asset exists in the added package, but its single byte is not a model. Failed lookups
    // add nothing to the cache, whose count stays 1.
    EXPECT_EQ(ui_find_model_data(project, 0, "common.bin", &size), nullptr);
    EXPECT_EQ(project->model_data_count, 1);

    AssetMotion *cam = ui_load_motion(project, 0, "cam.mot");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(ui_load_motion(project, 0, "cam.mot"), cam);
    // Both loaders share one cache, so the stricter one returns the motion that is already loaded.
    EXPECT_EQ(ui_load_motion_ready(project, 0, "cam.mot"), cam);
    EXPECT_NE(ui_load_motion(project, 0, "pose.mot"), nullptr);
    EXPECT_EQ(ui_load_motion_ready(project, 0, "pose.mot"), nullptr);
    EXPECT_EQ(ui_load_motion(project, 0, "junk.mot"), nullptr);
    EXPECT_EQ(ui_load_motion(project, 0, "missing.mot"), nullptr);
    // cam.mot and pose.mot. The junk and missing files leave no entry, and pose.mot stays cached
    // although it is not ready.
    EXPECT_EQ(project->motion_count, 2);
}

TEST_F(UiProjectTest, SettingsAndSubtreeQueries)
{
    // Four lists for the compact setting: a SelectBox with direction 0 and a ListBox with spacing,
    // both holding a CarItem; a ListBox with a CarItem but no spacing; and a SelectBox without any
    // CarItem. Only the first two are scaled.
    std::string body = "children [4] {\n"
                       "  SelectBox { direction digit {0} children [1] { Composite { name string {\"CarItem\"} } } }\n"
                       "  ListBox { spacing digit {4} children [1] { Composite { name string {\"CarItem\"} } } }\n"
                       "  ListBox { children [1] { Composite { name string {\"CarItem\"} } } }\n"
                       "  SelectBox { direction digit {1} children [2] { ToolTipFace { text string {\"a\"} }"
                       "    Composite { visible_compare digit {4} children [1] { ToolTipFace { } } } } }\n"
                       "}";
    ASSERT_NE(load_layout("P", fixture_project_layout({{"Main", body}})), nullptr);
    UiWidget *root = ui_page_root(project, 0);
    ui_set_compact_car_items(project, 1);
    EXPECT_EQ(root->children[0]->item_scale, 0.8f);
    EXPECT_EQ(root->children[1]->item_scale, 0.8f);
    EXPECT_EQ(root->children[2]->item_scale, 0);
    EXPECT_EQ(root->children[3]->item_scale, 0);
    ui_set_compact_car_items(project, 0);
    // Switching off writes 1 to the lists it had scaled, while lists the setting passes over keep
    // 0.
    EXPECT_EQ(root->children[0]->item_scale, 1);
    EXPECT_EQ(project->compact_car_items, 0);

    project->pointer_velocity_x = 3;
    project->hover_amount = 0.5f;
    ui_set_pointer_effects(project, 1);
    EXPECT_EQ(project->pointer_velocity_x, 0);
    project->pointer_velocity_x = 3;
    ui_set_pointer_effects(project, 1); /* unchanged: velocities stay */
    EXPECT_EQ(project->pointer_velocity_x, 3);
    // Switching the effects off sets the image fade to 1 and drops the hover amount to 0, so no
    // half-finished effect remains.
    ui_set_pointer_effects(project, 0);
    EXPECT_EQ(project->pointer_image_fade, 1);
    EXPECT_EQ(project->hover_amount, 0);

    /* tooltips: a changed text restarts the scroller */
    UiWidget *list = root->children[3];
    UiWidget *tip = list->children[0], *inner = list->children[1]->children[0];
    tip->marquee.running = 1;
    tip->tooltip_time = 2;
    // tip already shows "a", so its scroller keeps running. The empty inner tooltip, one level
    // deeper, is filled by the same call.
    ui_set_tooltip_text(list, "a");
    EXPECT_EQ(tip->marquee.running, 1);
    EXPECT_STREQ(inner->text, "a");
    ui_set_tooltip_text(list, "b");
    EXPECT_STREQ(tip->text, "b");
    EXPECT_EQ(tip->marquee.running, 0);
    EXPECT_EQ(tip->tooltip_time, 0);
    // The text goes to the tooltips below the list and not to the list itself.
    EXPECT_EQ(list->text, nullptr);
    tip->tooltip_time = 5;
    ui_reset_tooltips(root);
    EXPECT_EQ(tip->tooltip_time, 0);

    // This list holds tooltips and a widget with visible_compare; the first list holds only a
    // plain CarItem.
    EXPECT_TRUE(ui_subtree_changes_with_focus(list));
    EXPECT_FALSE(ui_subtree_changes_with_focus(root->children[0]));
    EXPECT_FALSE(ui_subtree_changes_with_focus(nullptr));

    UiScaleRecord records[8];
    int32_t count = 0;
    list->w = 100;
    // Each widget is recorded before it is scaled, parents first: list, tip, the Composite, then
    // inner, which makes four. The record keeps the width of 100 while the widget goes to 200, so
    // the old size can be put back.
    ui_scale_subtree(list, 2, records, 8, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(records[0].widget, list);
    EXPECT_EQ(records[0].w, 100);
    EXPECT_EQ(list->w, 200);
    EXPECT_EQ(records[3].widget, inner);
    EXPECT_EQ(inner->scale_x, 2);

    double wa[4], lp[4], am[4], di[4], sp[4];
    ui_default_lights(wa, lp, am, di, sp);
    EXPECT_EQ(wa[3], 255);
    EXPECT_EQ(lp[1], 1);
    // On a scale of 255 this is 0.3 of full (76.5), and the specular value below is 0.5 (127.5).
    // Both are exact as doubles, so a plain comparison works.
    EXPECT_EQ(am[0], 76.5);
    EXPECT_EQ(sp[2], 127.5);
}

TEST_F(UiProjectTest, FontChoiceAndAlignment)
{
    // The two info faces differ only in their font entry: a font in the layout wins, otherwise the
    // surroundings decide. The same name on page Plain gets no font of its own.
    std::string maker = "children [2] { Composite { name string {\"Maker\"} children [2] { TextFace { name string {\"info\"} }"
                        " TextFace { name string {\"info\"} font string {\"hm_20\"} } } }"
                        " FBox { children [1] { TextFace { align digit {3} } } } }";
    ASSERT_NE(load_layout("labomode", fixture_project_layout({{"MakerRoot", maker}, {"Plain", "children [1] { TextFace { name string {\"info\"} } }"}})),
              nullptr);
    UiWidget *m = ui_page_root(project, 0);
    EXPECT_STREQ(ui_widget_font(m->children[0]->children[0]), "hn_14");
    EXPECT_STREQ(ui_widget_font(m->children[0]->children[1]), "hm_20");
    EXPECT_STREQ(ui_widget_font(m->children[1]->children[0]), "hn_14");
    EXPECT_EQ(ui_widget_font(ui_page_root(project, 1)->children[0]), nullptr);
    EXPECT_STREQ(ui_default_font_name(project), "hn_14");

    /* alignments 0..8 run left, centre, right by rows; labomode defaults to 4 */
    EXPECT_TRUE(ui_align_is_left(project, m->children[1]->children[0]));
    EXPECT_FALSE(ui_align_is_left(project, m->children[0]->children[0]));
    // align_set marks the override as valid, and 6 is the left column of the third row, so the
    // answer changes from the default's.
    m->children[0]->children[0]->align_set = 1;
    m->children[0]->children[0]->align_override = 6;
    EXPECT_TRUE(ui_align_is_left(project, m->children[0]->children[0]));
}

TEST(UiText, MemoryCardWording)
{
    // length is how many characters the match covers, 0 for none. Case is ignored, and spaces,
    // tabs, underscores and dashes may separate the words in any number: "Memory  Card" gives 6 +
    // 2 + 4 = 12, "MemCard slot" 3 + 4 = 7.
    struct Case {
        const char *text;
        int length;
    } cases[] = {
        {"Memory Card", 11}, {"memory_card (8MB)", 11}, {"MEMORY--CARD", 12}, {"Memory  Card", 12},
        {"memorycard", 10},  {"memory stick", 0},       {"MemCard slot", 7},  {"memo", 0},
        {"", 0},             {"Memory\tcard", 11},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui_match_memory_card(c.text), c.length) << c.text;
    EXPECT_EQ(ui_match_memory_card(nullptr), 0);
}

TEST(UiText, StorageIcon)
{
    uint8_t icon[30 * 30 * 4];
    ui_make_storage_icon(icon);
    // Row 12, column 12 of a 30-pixel row with four bytes each: (12 * 30 + 12) * 4 = 1488. Byte 3
    // of a pixel is its alpha, so the corner tested below is fully transparent.
    const uint8_t *hub = &icon[(12 * 30 + 12) * 4];
    EXPECT_EQ(hub[0], 255);
    EXPECT_EQ(hub[3], 255);
    EXPECT_EQ(icon[3], 0);
    const uint8_t *ring = &icon[(12 * 30 + 16) * 4]; /* 3.5 from the hub: cut out, only shadow */
    EXPECT_EQ(ring[0], 0);
    // 0.22 * 255 = 56.1, stored as 56.
    EXPECT_EQ(ring[3], 56); /* 0.22 of the full shadow */
}

// Serves twice: its address stands in for a loaded model, and its value counts how often that
// model was freed.
static int g_freed;
static void *test_load_model(const uint8_t *, uint64_t) { return &g_freed; }
static void test_free_model(void *model) { g_freed += model == &g_freed; }
static int test_face(void *, UiWidget *, float, float, float, float, float) { return 1; }
// Returns width plus height disguised as a pointer, so the caller can tell that the hook ran with
// its arguments. The result is never dereferenced.
static VideoTexture *test_capture(VideoTexture *previous, float x, float y, float w, float h)
{
    return (VideoTexture *)(uintptr_t)(w + h);
}

TEST_F(UiProjectTest, HooksAndTheirOwnership)
{
    ASSERT_NE(load_layout("P", fixture_project_layout({{"Main", ""}})), nullptr);
    VideoTexture *given = (VideoTexture *)(uintptr_t)8;
    EXPECT_EQ(ui_capture_screen(project, given, 0, 0, 640, 480), given); /* no hook: unchanged */
    EXPECT_EQ(ui_capture_screen(nullptr, given, 0, 0, 640, 480), given);
    ui_set_capture_hook(project, test_capture);
    EXPECT_EQ(ui_capture_screen(project, given, 0, 0, 640, 480), (VideoTexture *)(uintptr_t)1120);

    UiModelHooks hooks = {test_load_model, nullptr, test_free_model};
    EXPECT_EQ(ui_set_model_hooks(project, &hooks), 1);
    /* a model made through these hooks is freed through them with the project */
    project->models = (UiNamedModel *)calloc(1, sizeof(UiNamedModel));
    // The name is a heap copy because the project takes over the entry. The test loader ignores
    // its input, so null data will do.
    project->models[0] = {strdup("car.mdl"), hooks.load(nullptr, 0)};
    project->model_count = 1;
    UiModelHooks others = {test_load_model, nullptr, nullptr};
    // With a model loaded, the hooks can no longer be swapped: the project would otherwise free it
    // through a set that did not create it. The refusal leaves the old set in place.
    EXPECT_EQ(ui_set_model_hooks(project, &others), 0);
    EXPECT_EQ(project->hooks.model.free, test_free_model);

    /* each drawing hook keeps its own user; a null hook is the null default */
    ui_set_slideshow_hook(project, test_face, project);
    ui_set_logger_hook(project, test_face, nullptr);
    EXPECT_EQ(project->hooks.slideshow_user, project);
    EXPECT_EQ(project->hooks.logger, test_face);
    ui_set_slideshow_hook(project, nullptr, nullptr);
    EXPECT_EQ(project->hooks.slideshow, nullptr);
    EXPECT_EQ(project->hooks.logger_user, nullptr);

    /* without hooks the host draws nothing and loads no model */
    EXPECT_EQ(ui_host_draw_slideshow(project, nullptr, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(ui_host_draw_photo_face(project, nullptr, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(ui_host_draw_scene_view(project, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(ui_host_draw_movie(project, "m", 0, 0, 1, 1, 1, 1, 1, 0), 0);
    EXPECT_EQ(ui_host_draw_logger(project, nullptr, 0, 0, 1, 1, 1), 1) << "the logger hook set above";
    // These two return nothing; the check is that they come back without a hook set.
    ui_host_draw_car(project, nullptr, 0, 0, 1, 1, 1);
    ui_host_pump(project);
    // This model is not entered in project->models, so destroying the project frees only the one
    // entered above and the count ends at 1.
    EXPECT_EQ(ui_host_load_model(project, nullptr, 0), &g_freed);

    g_freed = 0;
    ui_destroy_project(project);
    // TearDown destroys whatever project still points to, so it has to be null by then.
    project = nullptr;
    EXPECT_EQ(g_freed, 1);
}

/* Read by path serves a project from a mod folder alone; packages are read
 * once whether they were there or not. */
TEST(UiProjectOverlay, PackagesAreReadOnce)
{
    FixtureTempDir dir;
    std::string root = dir.path() + "mod";
    dir.write("mod/projects/P/P.mproject", fixture_project_layout({{"Main", ""}, {"Side", ""}}));
    dir.write("mod/projects/shared/US/Common.gpb", fixture_gpb2_write({{"c.bin", bytes_of("c"), false}}));
    // The variable must be set before the reset, which makes the overlay roots be worked out again
    // from it.
    fixture_set_env("KIVO_OVERLAY", root.c_str());
    mods_reset_overlay_roots();

    char error[128];
    UiProject *project = ui_load_project(nullptr, "P", error, sizeof error);
    ASSERT_NE(project, nullptr) << error;
    // A null size pointer is allowed when the caller does not need the length.
    EXPECT_EQ(ui_read_asset(project, 0, "m.bin", nullptr), nullptr); /* both page packages missing */
    dir.write("mod/projects/P/US/Main.gpb", fixture_gpb2_write({{"m.bin", bytes_of("m"), false}}));
    EXPECT_EQ(ui_read_asset(project, 0, "m.bin", nullptr), nullptr); /* not tried again */

    EXPECT_EQ(ui_add_package(project, "/projects/shared", "Common"), 1);
    std::filesystem::remove(dir.path() + "mod/projects/shared/US/Common.gpb");
    EXPECT_EQ(ui_add_package(project, "/projects/shared", "Common"), 1); /* already added: no read */
    // The file is gone from disk by now, so the answer comes from the bytes read when the package
    // was added.
    EXPECT_TRUE(ui_asset_exists(project, 1, "c.bin"));
    ui_destroy_project(project);

    project = ui_load_project(nullptr, "P", error, sizeof error); /* a new project reads afresh */
    ASSERT_NE(project, nullptr);
    // Side has no package of its own; m.bin comes from Main's, which the new project finds because
    // it remembers no earlier miss.
    uint8_t *m = ui_read_asset(project, 1, "m.bin", nullptr);
    EXPECT_NE(m, nullptr);
    free(m);
    ui_destroy_project(project);

    // The environment is shared by the whole test process, so the overlay is removed and the roots
    // reset before other tests load projects.
    fixture_set_env("KIVO_OVERLAY", nullptr);
    mods_reset_overlay_roots();
}
