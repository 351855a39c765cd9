/*
 * The jukebox page with the custom library's extra lists: the clones of
 * the second list, their places and labels, the natives bound to them,
 * the wrapped page methods, the tooltips and the filled track lists.
 */
#include "tests/menu/menu_front_support.h"

namespace {

// Layout text of one play list, 200 x 60 at x 100. The label says Racing and the bg is 88 wide;
// the tests below check how the clones change both.
std::string list_widget(const std::string &name, float y)
{
    return layout_widget(
        "Composite", name,
        geometry(100, y, 200, 60) +
            layout_children({layout_widget("ImageFace", "bg", geometry(0, 0, 88, 60)),
                             layout_widget("TextFace", "label", geometry(0, 0, 200, 60) + "text string {\"Racing\"}"),
                             layout_widget("ImageFace", "cursor", geometry(0, 0, 10, 10)),
                             layout_widget("ImageFace", "to_race_arrow", geometry(0, 0, 10, 10))}));
}

class MenuJukeboxPageTest : public MenuTest {
  public:
    std::vector<std::string> tooltips;
    std::vector<std::string> page_calls;

    // Stands in for the page's set_tooltip. data is the test object bound in open_slide; "?"
    // records a call whose argument is missing or not a string.
    static int32_t record_tooltip(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
    {
        auto *t = static_cast<MenuJukeboxPageTest *>(data);
        const char *s = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
        t->tooltips.push_back(s ? s : "?");
        adhoc_make_nil(out);
        return 0;
    }

    // Records the text bound as data, followed by the number of arguments, not their values. It
    // returns 7 so that a test can see whether a wrapper passes the result on.
    static int32_t record_call(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
    {
        current->calls.push_back((const char *)data + std::string(" ") + std::to_string(argc));
        adhoc_make_int(out, 7);
        return 0;
    }

    // Opens a slide project whose MusicRoot has one or two lists. Append2 comes along with the
    // second list, since both are models for the clones. An empty tooltip leaves the project
    // without texts.
    void open_slide(bool with_list2, const std::string &tooltip)
    {
        std::vector<std::string> children = {list_widget("PlayList1", 10)};
        if (with_list2) {
            children.push_back(list_widget("PlayList2", 80));
            children.push_back(layout_widget("Button", "Append2", geometry(300, 80, 40, 40)));
        }
        children.push_back(layout_widget("ImageFace", "Dot1", geometry(0, 0, 4, 4)));
        FixtureMenuProject p;
        p.name = "slide";
        p.layout_name = "SlideProject";
        p.pages.push_back({"MusicRoot", layout_children(children), {}});
        if (!tooltip.empty())
            p.texts = {{"SlideProject::MusicRoot", {{"TOOLTIP|Append1", tooltip}}}};
        add(p);
        ASSERT_NE(open("slide"), nullptr);
        AdhocObject *page = menu_widget_object(host, root("MusicRoot"));
        // Stored after the opening and before any test calls menu_setup_jukebox_page, which has to
        // find the page's own methods in order to wrap them.
        menu_store_native(host->vm, page, "set_tooltip", record_tooltip, this);
        menu_store_native(host->vm, page, "set_mode_icons", record_call, (void *)"own set_mode_icons");
        menu_store_native(host->vm, page, "set_mode", record_call, (void *)"set_mode");
    }

    UiWidget *child(const char *name) { return ui_find_child(root("MusicRoot"), name); }
};

// Follows the page through setup, focus, activation, the wrapped method and the filling of the
// lists, then repeats the setup.
TEST_F(MenuJukeboxPageTest, ExtraListsAreClonedPlacedAndBound)
{
    open_slide(true, "Racing BGM");
    // Three menu tracks and one replay track; the filling below must append four times in all.
    const int32_t menu_tracks[3] = {5, 6, 0x10007}, replay_tracks[1] = {9};
    ASSERT_EQ(menu_set_jukebox_tracks(host, menu_tracks, 3, replay_tracks, 1), 1);
    menu_setup_jukebox_page(host, root("MusicRoot"));

    // All four lists are put in new places, 68 apart, so the two from the layout move as well from
    // their 10 and 80. The new buttons are 42 apart.
    struct {
        const char *name;
        float y;
    } places[] = {{"PlayList1", 135}, {"PlayList2", 203}, {"PlayList3", 271}, {"PlayList4", 339},
                  {"Append3", 233},   {"Append4", 275}};
    for (const auto &p : places) {
        UiWidget *w = child(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->y, p.y) << p.name;
    }
    EXPECT_STREQ(ui_widget_text(host->ui, ui_find_child(child("PlayList3"), "label")), "Menu");
    EXPECT_STREQ(ui_widget_text(host->ui, ui_find_child(child("PlayList4"), "label")), "Replay");
    UiWidget *bg = ui_find_child(child("PlayList3"), "bg");
    EXPECT_STREQ(bg->image_path, "image/vxmode/home/option.png");
    // Widened from 88 to 94 parts of 60, about 64.1. To keep the centre at 44, x moves from 0 to
    // about 11.95.
    EXPECT_FLOAT_EQ(bg->w, 60.0f * 94.0f / 88.0f);
    EXPECT_FLOAT_EQ(bg->x + bg->w / 2, 44.0f); /* kept centred */

    /* the tooltip of Append3 names its own list */
    AdhocValue out;
    ASSERT_EQ(call(menu_widget_object(host, child("Append3")), "onFocusEnter", {}, &out), 0);
    ASSERT_EQ(tooltips.size(), 1u);
    // Made from the tooltip of Append1, "Racing BGM", with the list's own label in place of
    // Racing.
    EXPECT_EQ(tooltips[0], "Menu BGM");
    ASSERT_EQ(call(menu_widget_object(host, child("PlayList4")), "onFocusEnter", {}, &out), 0);
    EXPECT_EQ(tooltips.back(), "Replay playlist0");

    /* the list buttons switch the page's mode to their list */
    calls.clear();
    ASSERT_EQ(call(menu_widget_object(host, child("PlayList4")), "onActivate", {}, &out), 0);
    // The 2 is the argument count that record_call writes, not the mode that was chosen.
    EXPECT_EQ(calls, (std::vector<std::string>{"set_mode 2"}));
    // The 7 from the page's set_mode comes back through onActivate.
    EXPECT_EQ(adhoc_to_double(&out), 7);

    /* set_mode_icons: the native, the page's own kept aside */
    AdhocObject *page = menu_widget_object(host, root("MusicRoot"));
    AdhocValue saved;
    // The page's own method is kept under this name, and the native calls it with the same
    // arguments: one goes in and "own set_mode_icons 1" is recorded.
    EXPECT_TRUE(adhoc_get_own_member(host->vm, page, "_set_mode_icons_kz7", &saved));
    calls.clear();
    ASSERT_EQ(call(page, "set_mode_icons", {integer(1)}), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"own set_mode_icons 1"}));
    EXPECT_EQ(child("Append3")->visible, 1); /* mode 0: no get_mode */

    /* the page's track lists grow by the menu and replay lists */
    AdhocObject *music_list = adhoc_new_array(host->vm);
    for (int i = 0; i < 3; i++) {
        AdhocValue v;
        adhoc_make_object_value(&v, adhoc_new_array(host->vm));
        adhoc_array_push(host->vm, music_list, &v);
    }
    AdhocObject *music_map = adhoc_new_array(host->vm), *map0 = adhoc_new_array(host->vm);
    AdhocValue v = integer(0);
    adhoc_array_push(host->vm, map0, &v);
    adhoc_array_push(host->vm, map0, &v);
    adhoc_make_object_value(&v, map0);
    adhoc_array_push(host->vm, music_map, &v);
    adhoc_make_object_value(&v, music_list);
    adhoc_set_member(host->vm, page, "music_list", &v);
    adhoc_make_object_value(&v, music_map);
    adhoc_set_member(host->vm, page, "music_map", &v);
    // Replaces the page's method with the recorder, so the calls can be counted.
    menu_store_native(host->vm, page, "append_music_list", record_call, (void *)"append");
    calls.clear();
    menu_fill_jukebox_lists(host, root("MusicRoot"));
    // Two lists are added to each array, one for menu and one for replay: 3 + 2 = 5 and 1 + 2 = 3.
    EXPECT_EQ(adhoc_array_length(music_list), 5);
    EXPECT_EQ(adhoc_array_length(music_map), 3);
    EXPECT_EQ(calls.size(), 4u);
    int32_t tracks[4];
    EXPECT_EQ(menu_get_music_list(host, 0, tracks, 4), 0);

    /* a second page start adds nothing more */
    int32_t before = root("MusicRoot")->child_count;
    menu_setup_jukebox_page(host, root("MusicRoot"));
    EXPECT_EQ(root("MusicRoot")->child_count, before);
}

// Without PlayList2 there is nothing to clone, so setup must leave the page as it was, methods
// included.
TEST_F(MenuJukeboxPageTest, APageWithoutItsSecondListKeepsItsOwnMethods)
{
    open_slide(false, "");
    const int32_t tracks[1] = {5};
    // Both track lists have a track, so empty lists can't be the reason why nothing is added.
    ASSERT_EQ(menu_set_jukebox_tracks(host, tracks, 1, tracks, 1), 1);
    menu_setup_jukebox_page(host, root("MusicRoot"));
    EXPECT_EQ(child("PlayList3"), nullptr);
    AdhocObject *page = menu_widget_object(host, root("MusicRoot"));
    AdhocValue saved;
    EXPECT_FALSE(adhoc_get_own_member(host->vm, page, "_set_mode_icons_kz7", &saved));
    calls.clear();
    ASSERT_EQ(call(page, "set_mode_icons", {}), 0);
    // Recorded by the page's own method, called directly with no arguments.
    EXPECT_EQ(calls, (std::vector<std::string>{"own set_mode_icons 0"}));
}

} // namespace
