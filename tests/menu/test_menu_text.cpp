/* Text entry on InputTextFace widgets, tooltips with the network
 * entries' "Coming soon", and translation through `context`. */
#include "menu_page_support.h"

namespace {

// One option page is built from this layout text, its widgets are driven by script methods, focus
// changes and input, and their text, caret and tooltip are read back. The string tables loaded
// with the page feed both the tooltips and context.translate. Net, Bare and Sound differ in how
// their tooltip text is found: by widget name, not at all, and by tooltip_key. A script `page`
// object attached to a button turns it into a network entry, which changes both its tooltip and
// what activating it does.
const char *kOptionPage = "children [4] {"
                          " InputTextFace { name string {\"Entry\"} }"
                          " InputTextFace { name string {\"Short\"} max_input_length digit {4} }"
                          " ToolTipFace { name string {\"Tip\"} }"
                          " Composite { name string {\"Rows\"} children [3] {"
                          "   Button { name string {\"Net\"} geometry rectangle {0 0 80 20} }"
                          "   Button { name string {\"Bare\"} geometry rectangle {0 30 80 20} }"
                          "   Button { name string {\"Sound\"} tooltip_key string {\"SOUND\"}"
                          "     geometry rectangle {0 60 80 20} } } } }";

class MenuTextTest : public MenuPageTest {
  protected:
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // The table named after project and page holds the tooltips and KEY, while Words is a
        // separate category that translate must be given by name. Bare has no TOOLTIP entry on
        // purpose.
        open_pages("option", "OptionProject", {{"OptionRoot", kOptionPage}, {"Other", ""}},
                   {{"OptionProject::OptionRoot",
                     {{"TOOLTIP|Net", "Network: settings"}, {"TOOLTIP|SOUND", "Sound levels"}, {"KEY", "Key text"}}},
                    {"Words", {{"HELLO", "Hello there"}}}});
    }

    // A null text reads as empty here, so an entry that was never filled compares equal to one
    // that was emptied.
    std::string entry(UiWidget *w) { return w->text ? w->text : ""; }

    // The title sits on a script object stored as the widget's `page` member. One value is used
    // twice, first for the title and then for the object, so the title must be set before it is
    // overwritten.
    void network(UiWidget *w, const char *title)
    {
        AdhocObject *page = adhoc_new_object(host->vm, "page", nullptr, nullptr, nullptr);
        AdhocValue v = text(title);
        adhoc_set_member(host->vm, page, "title", &v);
        adhoc_make_object_value(&v, page);
        adhoc_set_member(host->vm, menu_widget_object(host, w), "page", &v);
    }

    // The "(none)" answer keeps a tooltip that was never set apart from one set to an empty
    // string.
    std::string tip() { return find("Tip")->text ? find("Tip")->text : "(none)"; }

    std::string translate(const std::vector<AdhocValue> &args)
    {
        AdhocValue out;
        // Calls with unusable arguments must succeed too; they are told apart by the empty answer.
        EXPECT_EQ(context_call("translate", args, &out), 0);
        return as_text(out);
    }
};

} // namespace

TEST_F(MenuTextTest, PutStringStopsAtTheLengthLimit)
{
    UiWidget *e = find("Entry");
    EXPECT_EQ(method(e, "putString", {text("0123456789")}), 0);
    EXPECT_EQ(entry(e), "0123456789");
    EXPECT_EQ(e->caret, 10);
    // Entry has no limit of its own in the layout and stops at 16. With 10 characters present, the
    // first 6 of the new ones go in and the rest are dropped.
    EXPECT_EQ(method(e, "putString", {text("abcdefghij")}), 0);
    EXPECT_EQ(entry(e), "0123456789abcdef");
    EXPECT_EQ(e->caret, 16);
    EXPECT_EQ(method(e, "putString", {text("z")}), 0); /* full: nothing */
    EXPECT_EQ(entry(e), "0123456789abcdef");

    UiWidget *s = find("Short");
    EXPECT_EQ(method(s, "putString", {integer(42)}), 0); /* the text form of any value */
    EXPECT_EQ(method(s, "putString", {}), 0);
    EXPECT_EQ(method(s, "left", {}), 0);
    // The limit here is 4. "42" with the caret moved back to 1 has room for two more characters,
    // so "true" is cut to "tr" and lands between them: "4tr2", with the caret after the inserted
    // part at 3.
    EXPECT_EQ(method(s, "putString", {truth(true)}), 0);
    EXPECT_EQ(entry(s), "4tr2");
    EXPECT_EQ(s->caret, 3);
}

TEST_F(MenuTextTest, CursorMovesAndBackspaceRemovesBytes)
{
    UiWidget *e = find("Entry");
    // Each row continues from the state the previous one left. Backspace removes the character
    // before the caret, so "abc" at 1 becomes "bc" at 0, and from there neither backspace nor left
    // changes anything. Likewise, right stops at the text length.
    const struct {
        const char *op, *arg, *text;
        int32_t caret;
    } steps[] = {
        {"putString", "abc", "abc", 3}, {"left", nullptr, "abc", 2},       {"left", nullptr, "abc", 1},
        {"backspace", nullptr, "bc", 0}, {"backspace", nullptr, "bc", 0},   {"left", nullptr, "bc", 0},
        {"right", nullptr, "bc", 1},     {"putString", "X", "bXc", 2},      {"right", nullptr, "bXc", 3},
        {"right", nullptr, "bXc", 3},    {"backspace", nullptr, "bX", 2},
    };
    for (const auto &step : steps) {
        std::vector<AdhocValue> args;
        if (step.arg)
            args.push_back(text(step.arg));
        EXPECT_EQ(method(e, step.op, args), 0);
        EXPECT_EQ(entry(e), step.text) << step.op;
        EXPECT_EQ(e->caret, step.caret) << step.op;
    }
    /* a cursor left past the end (or before the start) is put at the end
     * before the edit */
    AdhocValue xy = text("xy");
    adhoc_set_member(host->vm, menu_widget_object(host, e), "value", &xy);
    e->caret = 9;
    EXPECT_EQ(method(e, "backspace", {}), 0);
    EXPECT_EQ(entry(e), "x");
    // Inserting at the start would give "zx"; "xz" shows that a negative caret goes to the end as
    // well.
    e->caret = -4;
    EXPECT_EQ(method(e, "putString", {text("z")}), 0);
    EXPECT_EQ(entry(e), "xz");
}

TEST_F(MenuTextTest, NetworkEntriesComeSoon)
{
    UiWidget *net = find("Net"), *bare = find("Bare"), *sound = find("Sound");
    menu_set_focus(host, sound);
    EXPECT_EQ(tip(), "Sound levels"); /* the layout's tooltip_key */
    menu_set_focus(host, bare);
    EXPECT_EQ(tip(), "Sound levels"); /* no text for the key: unchanged */

    network(net, "Network");
    menu_set_focus(host, net);
    // Net has the text "Network: settings" and keeps its first part, while Bare below has no text
    // and shows the two words alone.
    EXPECT_EQ(tip(), "Network: Coming soon");
    network(bare, "LAN");
    menu_set_focus(host, bare);
    EXPECT_EQ(tip(), "Coming soon");
    network(bare, "Other");
    // The key is still SOUND at this point, so the tip returns to "Sound levels" and the last
    // check cannot pass on what Bare left behind.
    menu_set_focus(host, sound);
    sound->tooltip_key = heap_text("MISSING");
    network(sound, "LAN");
    // Sound already has the focus, so it is left and entered again to have its tooltip worked out
    // from the new key and page.
    menu_set_focus(host, bare);
    menu_set_focus(host, sound);
    EXPECT_EQ(tip(), "Coming soon");

    /* activating a network entry only says no */
    record_cues();
    log_handler(sound, "onActivate");
    menu_input(host, MENU_INPUT_ACTIVATE);
    // The logged onActivate handler must not run; the "disable" cue is the whole effect.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(cues, (std::vector<std::string>{"disable"}));
}

TEST_F(MenuTextTest, NoSoundWithoutTheAudioTable)
{
    network(find("Net"), "LAN");
    menu_set_focus(host, find("Net"));
    menu_input(host, MENU_INPUT_ACTIVATE);
    // No cue recorder is installed here, so the same cue ends up as a script line that names it.
    EXPECT_TRUE(saw_script_line("unsupported sound: disable"));
}

TEST_F(MenuTextTest, Translate)
{
    AdhocValue widget = widget_value(find("Entry")), project, nil;
    adhoc_make_object_value(&project, host->project_module);
    adhoc_make_nil(&nil);
    // A widget supplies its own page's table when no category is given, but the project module
    // does not, so {project, KEY} answers an empty string. A key without a match comes back in its
    // text form, as 12 does. A first argument that is no object, a missing key or a fourth
    // argument gives an empty answer.
    const struct {
        std::vector<AdhocValue> args;
        const char *answer;
    } cases[] = {
        {{widget, text("KEY")}, "Key text"},
        {{widget, text("NOPE")}, "NOPE"},
        {{widget, text("Words"), text("HELLO")}, "Hello there"},
        {{widget, text("CAT"), text("KEY"), text("x")}, ""},
        {{project, text("Words"), text("HELLO")}, "Hello there"},
        {{project, text("KEY")}, ""},
        {{project, text("Words"), integer(12)}, "12"},
        {{widget, nil}, "nil"},
        {{text("x"), text("KEY")}, ""},
        {{widget}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(translate(c.args), c.answer);
}
