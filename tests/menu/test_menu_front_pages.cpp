/*
 * The changes made to three of the game's pages on their first entry:
 * the arcade top page's new entries and their order, the option page's
 * "Save Games" and PC settings entries with their places, labels and
 * pictures, the maker page's profile tab, and pages that lack a part or
 * already carry the change.
 */
#include "tests/menu/menu_front_support.h"

namespace {

// A button in the form the page changes work on: its picture is the child "bg" and its text the
// child "label", both as large as the button. Names matter, since copies are relabelled and given
// new pictures through these two children.
std::string labelled(const std::string &name, float x, float y, float w, float h, const std::string &label)
{
    return layout_widget("Button", name,
                         geometry(x, y, w, h) +
                             layout_children({layout_widget("ImageFace", "bg", geometry(0, 0, w, h)),
                                              layout_widget("TextFace", "label",
                                                            geometry(0, 0, w, h) + "text string {\"" + label + "\"}")}));
}

// Shared by the top page, option page and maker page tests. It records which entries were handed
// to the page's setButtonActor and reads back the order and labels of a list's entries.
class MenuFrontPagesTest : public MenuFrontTest {
  public:
    std::vector<std::string> actors;

    // The data pointer is the fixture itself, passed as this when the native is bound. An argument
    // that is no widget, or a widget without a name, is recorded as "?", so a wrong call still
    // shows in the list.
    static int32_t record_actor(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out)
    {
        UiWidget *w = argc > 0 ? menu_widget_of(&argv[0]) : nullptr;
        static_cast<MenuFrontPagesTest *>(data)->actors.push_back(w && w->name ? w->name : "?");
        adhoc_make_nil(out);
        return 0;
    }

    // Names come in child order, which is the order the tests check; an entry without a name gives
    // "-".
    std::vector<std::string> names(UiWidget *list)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->child_count; i++)
            out.push_back(list->children[i]->name ? list->children[i]->name : "-");
        return out;
    }

    // The entry must have a "label" child, as those made by labelled() do.
    std::string label_of(UiWidget *entry) { return ui_widget_text(host->ui, ui_find_child(entry, "label")); }
};

TEST_F(MenuFrontPagesTest, ArcadeTopGainsCareerEntries)
{
    std::string list = layout_widget(
        "Composite", "StartScroll",
        layout_children({layout_widget("SelectBox", "SelectBox",
                                       layout_children({labelled("Arcade", 0, 0, 100, 30, "Arcade"),
                                                        labelled("VXmode", 0, 30, 100, 30, "VX Mode"),
                                                        labelled("Options", 0, 60, 100, 30, "Options"),
                                                        labelled("Save", 0, 90, 100, 30, "Load")}))}));
    // A second "VXmode" button, the model for the new entries. It shares its name with an entry of
    // the visible list, so the test reaches it through its parent "hidden".
    std::string hidden =
        layout_widget("Composite", "hidden", layout_children({labelled("VXmode", 0, 0, 100, 30, "Career")}));
    FixtureMenuProject p;
    p.name = "arcade";
    p.layout_name = "ArcadeProject";
    p.pages = {{"TopRoot", layout_children({list, hidden}), {}}};
    add(p);
    ASSERT_NE(open("arcade"), nullptr);
    UiWidget *top = root("TopRoot");
    // Bound before the page starts, because the new entries are passed to setButtonActor while the
    // page is being adjusted.
    menu_bind_native(host, top, "setButtonActor", record_actor, this);
    UiWidget *model = ui_find_child(ui_find_child(top, "hidden"), "VXmode");
    AdhocValue v;
    adhoc_make_int(&v, 42);
    // A member set on the model alone. Finding it later on "QuitGame" shows that the script
    // members were copied along with the widget.
    adhoc_set_member(host->vm, menu_widget_object(host, model), "kept", &v);

    menu_start_page(host, page("TopRoot"));
    UiWidget *box = ui_find_child(ui_find_child(top, "StartScroll"), "SelectBox");
    // "Save" moves up to follow "VXmode", "NewCareer" comes next, and "QuitGame" goes behind
    // "Options" at the end.
    EXPECT_EQ(names(box), (std::vector<std::string>{"Arcade", "VXmode", "Save", "NewCareer", "Options", "QuitGame"}));
    UiWidget *career = ui_find_child(box, "NewCareer"), *quit = ui_find_child(box, "QuitGame");
    EXPECT_EQ(label_of(career), "New Career");
    EXPECT_EQ(label_of(quit), "Exit Game");
    EXPECT_EQ(actors, (std::vector<std::string>{"NewCareer", "QuitGame"}));
    /* copies of the hidden career button with its script members */
    EXPECT_EQ(career->parent, box);
    EXPECT_EQ(adhoc_to_double(&(v = member(menu_widget_object(host, quit), "kept"))), 42);
    // The test gave the model no onActivate, so the one found here was put on the entry when the
    // page was adjusted.
    AdhocValue action = member(menu_widget_object(host, career), "onActivate");
    EXPECT_NE(action.tag, ADHOC_NIL);
    // Relabelling a copy must not reach back to the button it was copied from.
    EXPECT_EQ(label_of(model), "Career");

    /* the page is adjusted once */
    menu_adjust_front_pages(host, page("TopRoot"));
    // A repeated call finds the page already changed: still four old and two new entries, and no
    // further setButtonActor calls.
    EXPECT_EQ(box->child_count, 6);
    EXPECT_EQ(actors.size(), 2u);
}

TEST_F(MenuFrontPagesTest, ArcadeTopOnlyInItsProjectAndWithItsParts)
{
    std::string list = layout_widget(
        "Composite", "StartScroll",
        layout_children({layout_widget("SelectBox", "SelectBox", layout_children({labelled("Arcade", 0, 0, 100, 30, "A")}))}));
    std::string hidden = layout_widget("Composite", "hidden", layout_children({labelled("VXmode", 0, 0, 100, 30, "C")}));
    FixtureMenuProject p;
    // The project name is "arcade" and the page has every part, but the layout name is another
    // one, and that is what keeps the page unchanged.
    p.name = "arcade";
    p.layout_name = "OtherProject";
    p.pages = {{"TopRoot", layout_children({list, hidden}), {}}, {"Bare", layout_children({list}), {}}};
    add(p);
    p.name = "quick";
    p.layout_name = "ArcadeProject";
    // Here the layout name fits, but "TopRoot" lacks the "hidden" composite with the model button,
    // so there is nothing to copy from.
    p.pages = {{"TopRoot", layout_children({list}), {}}, {"NoVXmode", layout_children({list, hidden}), {}}};
    add(p);
    ASSERT_NE(open("arcade"), nullptr);
    menu_start_page(host, page("TopRoot"));
    EXPECT_EQ(ui_find_child(ui_find_child(root("TopRoot"), "StartScroll"), "SelectBox")->child_count, 1);
    ASSERT_NE(open("quick"), nullptr);
    menu_start_page(host, page("TopRoot"));
    EXPECT_EQ(ui_find_child(ui_find_child(root("TopRoot"), "StartScroll"), "SelectBox")->child_count, 1);
    /* without a "VXmode" entry in the list the new entries stay at its end */
    ASSERT_NE(open("quick"), nullptr);
    UiWidget *no_vx = root("NoVXmode");
    // The change looks for a root widget called "TopRoot", so the root of the second page is
    // renamed to qualify. The page index is still found under the page's own name.
    no_vx->name = "TopRoot";
    menu_adjust_front_pages(host, page("NoVXmode"));
    EXPECT_EQ(names(ui_find_child(ui_find_child(no_vx, "StartScroll"), "SelectBox")),
              (std::vector<std::string>{"Arcade", "NewCareer", "QuitGame"}));
}

class MenuOptionPageTest : public MenuFrontPagesTest {
  public:
    // The "space" composite that holds the option entries. It belongs to the open project, so it
    // is valid only until another one is opened.
    UiWidget *list = nullptr;

    // Builds the nesting the change expects, ScrollWindow, clip and space, with the entries in the
    // innermost. The header model sits apart in "hidden" and can be left out to test a page
    // without it.
    void open_option_page(const std::vector<std::string> &entries, bool with_header = true)
    {
        std::string space = layout_widget("Composite", "space", geometry(0, 0, 600, 200) + layout_children(entries));
        std::string scroll = layout_widget(
            "Composite", "ScrollWindow",
            layout_children({layout_widget("Composite", "clip", geometry(0, 0, 600, 300) + layout_children({space}))}));
        std::vector<std::string> parts = {scroll};
        if (with_header)
            parts.push_back(layout_widget("Composite", "hidden",
                                          layout_children({labelled("Group", 0, 0, 300, 20, "Header")})));
        FixtureMenuProject p;
        p.name = "option";
        p.layout_name = "OptionProject";
        p.pages = {{"OptionRoot", layout_children(parts), {}}, {"Other", "", {}}};
        add(p);
        ASSERT_NE(open("option"), nullptr);
        list = ui_find_child(ui_find_child(ui_find_child(root("OptionRoot"), "ScrollWindow"), "clip"), "space");
    }

    // An empty label means that the text is not checked, which is used for entries that are only
    // moved.
    struct Place {
        std::string name;
        float x, y;
        std::string label;
    };

    // A missing entry ends this function at once, since its place could not be read, but the
    // calling test goes on.
    void expect_places(const std::vector<Place> &places)
    {
        for (const Place &p : places) {
            UiWidget *w = ui_find_child(list, p.name.c_str());
            ASSERT_NE(w, nullptr) << p.name;
            EXPECT_EQ(w->x, p.x) << p.name;
            EXPECT_EQ(w->y, p.y) << p.name;
            if (!p.label.empty()) {
                EXPECT_EQ(label_of(w), p.label) << p.name;
            }
        }
    }
};

TEST_F(MenuOptionPageTest, SaveGamesWithoutPictureQuality)
{
    open_option_page({labelled("Race", 0, 0, 100, 40, "Race"), labelled("Replay", 110, 0, 100, 40, "Replay"),
                      labelled("Screen", 220, 0, 100, 40, "Screen"), labelled("Sound", 330, 0, 100, 40, "Sound"),
                      labelled("Photo", 0, 50, 100, 40, "Photo Lab"), labelled("Wide", 0, 100, 300, 40, "Wide")});
    menu_start_page(host, page("OptionRoot"));
    /* b = 50 + 40 + 4; the header 20 high; d = 20 + 40 + 8 */
    expect_places({{"Photo", 0, 50, ""},
                   {"Wide", 0, 168, ""},
                   {"PlayerProfiles", 0, 94, "Player Profiles"},
                   {"ManageSaves", 0, 114, "Save Games"}});
    // The list grows by the same 68 that the lower entries move: 200 + 68.
    EXPECT_EQ(list->h, 268.0f);
    UiWidget *saves = ui_find_child(list, "ManageSaves");
    // The copy brings the picture of the entry it was made from, which is then replaced by its
    // own.
    EXPECT_STREQ(ui_find_child(saves, "bg")->image_path, "image/vxmode/home/garage.png");
    EXPECT_EQ(saves->w, 100.0f); /* a copy of the first small labelled entry */
    EXPECT_NE(member(menu_widget_object(host, saves), "onActivate").tag, ADHOC_NIL);
    // No entry is labelled "Picture Quality" here, and without one the PC block is not added.
    EXPECT_EQ(ui_find_child(list, "PcSettings"), nullptr);
    EXPECT_EQ(ui_find_child(list, "PcGraphics"), nullptr);

    /* adjusted once */
    int32_t count = list->child_count;
    menu_adjust_front_pages(host, page("OptionRoot"));
    EXPECT_EQ(list->child_count, count);
}

TEST_F(MenuOptionPageTest, PcSettingsEntries)
{
    open_option_page({labelled("Sound", 0, 0, 100, 40, "Sound"), labelled("Race", 110, 0, 100, 40, "Race"),
                      labelled("Replay", 220, 0, 100, 40, "Replay"), labelled("Screen", 330, 0, 100, 40, "Screen"),
                      labelled("Quality", 440, 0, 100, 40, "Picture Quality"),
                      labelled("Photo", 0, 50, 100, 40, "Photo Lab")});
    int32_t option = page("OptionRoot");
    UiWidget *screen = ui_find_child(list, "Screen");
    // The focus and the remembered entry name are set as if the player had left from "PcControls".
    // That entry does not exist yet, so the focus can move to it only after the block has been
    // added.
    host->page_focus[option] = screen;
    snprintf(host->page_labels[option], 64, "PcControls");
    menu_adjust_front_pages(host, option);
    /* Save Games first (below Photo Lab), then the PC block below the
     * five: b = 44, c = 20, the entries a row of 40 + 8 each */
    expect_places({{"PcSettings", 0, 44, "PC Settings"},
                   {"PcGraphics", 0, 64, "Graphics"},
                   {"PcLighting", 110, 64, "Light & Shadow"},
                   {"PcControls", 220, 64, "Controls"},
                   {"PcMusic", 330, 64, "Music"},
                   {"PcPresets", 440, 64, "Presets"},
                   {"PcTweaks", 0, 112, "Tweaks"},
                   {"Photo", 0, 50 + 116, ""},
                   {"PlayerProfiles", 0, 94 + 116, "Player Profiles"},
                   {"ManageSaves", 0, 114 + 116, "Save Games"}});
    // Entries have pictures of their own, though "PcTweaks" uses one named after the screen entry.
    EXPECT_STREQ(ui_find_child(ui_find_child(list, "PcMusic"), "bg")->image_path, "image/labo/folder_mus.png");
    EXPECT_STREQ(ui_find_child(ui_find_child(list, "PcTweaks"), "bg")->image_path, "image/option/Screen.png");
    EXPECT_EQ(ui_find_child(list, "PcTweaks")->w, screen->w);
    // Two insertions add up: 68 for "Save Games" with its header, then 20 + 2 * 48 = 116 for the
    // PC header and its two rows.
    EXPECT_EQ(list->h, 200.0f + 68 + 116);
    /* the entry chosen before the options were left takes the page's focus */
    EXPECT_EQ(host->page_focus[option], ui_find_child(list, "PcControls"));
}

TEST_F(MenuOptionPageTest, MissingPartsLeaveThePage)
{
    open_option_page({labelled("Wide", 0, 0, 300, 40, "Wide")});
    menu_start_page(host, page("OptionRoot"));
    // The only entry is 300 wide, so there is no small labelled one to copy and nothing is added,
    // not even "Save Games".
    EXPECT_EQ(list->child_count, 1);
    /* no header: "Save Games" still comes, below the list, and no PC entries */
    volume = FixtureVolume();
    // A second project called "option" is needed, so the disc is closed and the volume started
    // afresh, including the font, before open_option_page fills it again.
    disc_close_volume(disc);
    disc = nullptr;
    fixture_menu_add_font(volume);
    open_option_page({labelled("Race", 0, 0, 100, 40, "Race"), labelled("Replay", 110, 0, 100, 40, "Replay"),
                      labelled("Screen", 220, 0, 100, 40, "Screen"), labelled("Q", 330, 0, 100, 40, "Picture Quality"),
                      labelled("Sound", 440, 0, 100, 40, "Sound")},
                     false);
    menu_start_page(host, page("OptionRoot"));
    // With no header to measure, 24 is added in place of the header's height: 40 + 4 + 24 = 68.
    expect_places({{"ManageSaves", 0, 44 + 24, "Save Games"}});
    EXPECT_EQ(ui_find_child(list, "PlayerProfiles"), nullptr);
    // The "Picture Quality" entry is present this time, so it is the missing header that keeps the
    // PC block away.
    EXPECT_EQ(ui_find_child(list, "PcSettings"), nullptr);
}

TEST_F(MenuFrontPagesTest, MakerPageProfileTab)
{
    std::string tab = layout_widget(
        "Composite", "Tab2p",
        layout_children({labelled("Slot1", 0, 0, 100, 30, "Slot 1"), labelled("Slot2", 110, 0, 100, 30, "Slot 2")}));
    FixtureMenuProject p;
    p.name = "vxmode";
    // The second page has the same tab below a child called "MakerRoot". Only the name of the
    // page's root counts, so that one has to stay as it is.
    p.pages = {{"MakerRoot", layout_children({tab}), {}},
               {"OtherRoot", layout_children({layout_widget("Composite", "MakerRoot", layout_children({tab}))}), {}}};
    add(p);
    ASSERT_NE(open("vxmode"), nullptr);
    menu_start_page(host, page("MakerRoot"));
    UiWidget *slots = ui_find_child(root("MakerRoot"), "Tab2p");
    UiWidget *slot1 = ui_find_child(slots, "Slot1");
    EXPECT_EQ(ui_find_child(slots, "Slot2")->visible, 0);
    // The first slot becomes wide enough to cover the hidden second one, which ended at 110 + 100
    // = 210. Its picture and label are widened with it, or they would still fill only the old 100.
    EXPECT_EQ(slot1->w, 224.0f);
    EXPECT_EQ(ui_find_child(slot1, "bg")->w, 224.0f);
    EXPECT_EQ(ui_find_child(slot1, "label")->w, 224.0f);
    EXPECT_EQ(label_of(slot1), "Player Profiles");
    /* other pages are not touched */
    menu_start_page(host, page("OtherRoot"));
    EXPECT_EQ(ui_find_child(ui_find_child(ui_find_child(root("OtherRoot"), "MakerRoot"), "Tab2p"), "Slot2")->visible, 1);
}

} // namespace
