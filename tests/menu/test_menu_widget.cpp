/* Widget script objects: reads and writes of properties through the
 * widget type's hooks, children by name, and the objects' life with the
 * collector. */
#include "menu_test_support.h"

#include <cmath>
#include <limits>

namespace {

// The page that the tests below share. Its entries set up particular cases: Title has a one-number
// "speed" and a two-number "pair", Box has children named after things a script may also read as
// properties, Frame holds one 80 by 30 image inside 100 by 60, and Hidden is invisible around a
// Button. The order matters too, because the sibling tests expect Scale first, Last at the end and
// Map just before it.
const char *kPage =
    "children [14] {"
    " ScaleBar { name string {\"Scale\"} }"
    " SliderBar { name string {\"Slider\"} range digit {2 12} }"
    " TextFace { name string {\"Title\"} text string {\"Hello\"} text_color [1] { RGBA {255 0 0} } speed digit {3}"
    "   pair digit {1 2} }"
    " InputTextFace { name string {\"Entry\"} }"
    " ToolTipFace { name string {\"Tip\"} }"
    " Composite { name string {\"Box\"} geometry rectangle {10 20 100 40} children [2] {"
    "   Composite { name string {\"x\"} } Composite { name string {\"label\"} } } }"
    " Composite { name string {\"Header\"} children [1] { Composite { name string {\"Car\"} children [1] {"
    "   TextFace { name string {\"label\"} } } } } }"
    " Composite { name string {\"Frame\"} geometry rectangle {0 0 100 60} children [1] {"
    "   ImageFace { geometry rectangle {0 0 80 30} } } }"
    " Composite { name string {\"Hidden\"} visible digit {0} children [1] { Button { name string {\"Inner\"} } } }"
    " GraphFace { name string {\"Graph\"} }"
    " ModelFace { name string {\"Model\"} }"
    " OptionMenu { name string {\"Menu\"} children [1] { Composite { name string {\"popup\"} children [1] {"
    "   VBox { name string {\"vbox\"} children [2] {"
    "   Button { name string {\"First\"} } Button { name string {\"Second\"} } } } } } } }"
    " PhotoMapWindow { name string {\"Map\"} }"
    " Button { name string {\"Last\"} }"
    "}";

class MenuWidgetTest : public MenuTest {
  protected:
    // A failed ASSERT here returns with top still null, and gtest then skips the test body, so the
    // tests can use top without checking it.
    void SetUp() override
    {
        MenuTest::SetUp();
        FixtureMenuProject p;
        p.name = "arcade";
        p.layout_name = "ArcadeProject";
        p.pages = {{"Top", kPage, {}}};
        // The script stores max before value, so 150 meets a limit of 100. ValueByKind expects the
        // clamped value and BarRanges expects the upper end of 100, so a change here changes both.
        p.script = "unit main [] {\n" +
                   fixture_listing_store({"ArcadeProject", "Top", "Scale", "max"}, "INT_CONST 100") +
                   fixture_listing_store({"ArcadeProject", "Top", "Scale", "value"}, "INT_CONST 150") + "}\n";
        add(p);
        ASSERT_NE(open("arcade"), nullptr);
        top = root("Top");
    }

    // Starts from the page root; the tests reach nested widgets with a further ui_find_child from
    // the widget found here.
    UiWidget *find(const char *name) { return ui_find_child(top, name); }
    // Makes the script object when the widget has none yet, as for a fresh clone, so a get or set
    // through it also leaves script_object filled in.
    AdhocObject *object(UiWidget *w) { return menu_widget_object(host, w); }
    AdhocValue get(UiWidget *w, const char *name) { return member(object(w), name); }
    // Judges by script truth instead of by tag, so a property may answer with a bool or a number.
    bool truth(UiWidget *w, const char *name)
    {
        AdhocValue v = get(w, name);
        return adhoc_is_true(&v);
    }
    void set(UiWidget *w, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, object(w), name, &v); }

    // Blue is passed as a script value while the others are doubles, so a test can put a text or a
    // NaN in one component and keep the rest valid.
    AdhocValue color(double r, double g, AdhocValue b, double a)
    {
        AdhocObject *c = adhoc_new_object(host->vm, "c", nullptr, nullptr, nullptr);
        AdhocValue v = num(r);
        adhoc_set_member(host->vm, c, "r", &v);
        v = num(g);
        adhoc_set_member(host->vm, c, "g", &v);
        adhoc_set_member(host->vm, c, "b", &b);
        v = num(a);
        adhoc_set_member(host->vm, c, "a", &v);
        adhoc_make_object_value(&v, c);
        return v;
    }

    // Converts the four members to doubles in the order r, g, b, a, which is the order the
    // expected vectors are written in.
    std::vector<double> rgba(const AdhocValue &c)
    {
        AdhocObject *o = adhoc_as_object(&c, ADHOC_KIND_OBJECT);
        std::vector<double> out;
        for (const char *n : {"r", "g", "b", "a"}) {
            AdhocValue v = member(o, n);
            out.push_back(adhoc_to_double(&v));
        }
        return out;
    }

    AdhocValue array(const std::vector<AdhocValue> &items)
    {
        AdhocObject *a = adhoc_new_array(host->vm);
        for (const AdhocValue &v : items)
            adhoc_array_push(host->vm, a, &v);
        AdhocValue v;
        adhoc_make_object_value(&v, a);
        return v;
    }

    // Root widget of the page "Top", set at the end of SetUp.
    UiWidget *top = nullptr;
};

} // namespace

TEST_F(MenuWidgetTest, ValueByKind)
{
    /* written by the project script: 150 is clamped to the bar's maximum */
    UiWidget *scale = find("Scale");
    AdhocValue v = get(scale, "value");
    EXPECT_EQ(v.tag, ADHOC_FLOAT);
    EXPECT_EQ(v.payload.d, 100);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    set(scale, "value", num(nan));
    set(scale, "value", text("50"));
    set(scale, "min", num(60));
    // The NaN and the text "50" are ignored. Raising the minimum to 60 changes nothing either,
    // since 100 still lies within 60 to 100.
    EXPECT_EQ(scale->bar_value, 100);
    set(scale, "value", num(-5));
    // Clamping works at the lower end too: -5 becomes the new minimum of 60.
    EXPECT_EQ(scale->bar_value, 60);

    // Set directly on the widget, to show that a slider's "value" is its selection and reads as an
    // integer, unlike the float of the ScaleBar.
    find("Slider")->selection = 4;
    v = get(find("Slider"), "value");
    EXPECT_EQ(v.tag, ADHOC_INT);
    EXPECT_EQ(v.payload.i, 4);
    set(find("Entry"), "value", text("hello"));
    EXPECT_EQ(as_text(get(find("Entry"), "value")), "hello");
    // Writing the text also moves the caret behind its last character, here 5 for "hello".
    EXPECT_EQ(find("Entry")->caret, 5);
    set(find("Tip"), "value", text("help"));
    EXPECT_EQ(as_text(get(find("Tip"), "value")), "help");
    EXPECT_EQ(as_text(get(find("Title"), "value")), "Hello");
    /* "value" of other kinds is written as a plain member */
    set(find("Title"), "value", integer(3));
    // Before the write, "value" of a TextFace read its text. Now the plain member answers instead,
    // and the text itself is unchanged.
    EXPECT_EQ(get(find("Title"), "value").payload.i, 3);
    EXPECT_EQ(as_text(get(find("Title"), "text")), "Hello");
}

TEST_F(MenuWidgetTest, Colours)
{
    UiWidget *title = find("Title");
    // The layout gives colours as bytes and the script sees fractions: 255 0 0 reads as 1, 0, 0,
    // with an alpha of 1 when none is given. A shadow colour that was not set reads as opaque
    // white.
    EXPECT_EQ(rgba(get(title, "color")), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(rgba(get(title, "shadow_color")), (std::vector<double>{1, 1, 1, 1}));
    AdhocValue read_value = get(title, "color");
    AdhocObject *read = adhoc_as_object(&read_value, ADHOC_KIND_OBJECT);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(adhoc_object_name(read), "MColorObject");

    /* one bad component and nothing changes */
    set(title, "color", color(0.5, 0.5, text("x"), 1));
    set(title, "color", color(0.5, 0.5, num(std::nan("")), 1));
    set(title, "color", integer(7));
    // The components are checked before any is stored, so the valid red and green of 0.5 do not
    // get through, and a value that is no object is ignored as well.
    EXPECT_EQ(title->color_set, 0);
    set(title, "color", color(0.5, 2, num(-1), 0.25));
    EXPECT_EQ(title->color_set, 1);
    // Components are clamped to 0..1 and stored as rounded bytes: 0.5 gives 127.5 and so 128, 2
    // gives 255, -1 gives 0, and 0.25 gives 63.75 and so 64.
    EXPECT_EQ(std::vector<int>(title->color_override, title->color_override + 4), (std::vector<int>{128, 255, 0, 64}));
    std::vector<double> back = rgba(get(title, "color"));
    // The read comes from the stored byte, so 0.5 returns as 128/255, about 0.502, and not as the
    // number written.
    EXPECT_FLOAT_EQ((float)back[0], 128 / 255.0f);
    set(find("Box"), "shadow_color", color(0, 0, num(1), 1));
    EXPECT_EQ(rgba(get(find("Box"), "shadow_color")), (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(MenuWidgetTest, ChildrenHideProperties)
{
    UiWidget *box = find("Box");
    AdhocValue x = get(box, "x");
    // On a read, a child named "x" wins over the geometry property of the same name.
    EXPECT_EQ(menu_widget_of(&x), ui_find_child(box, "x"));
    set(box, "x", num(5));
    // A write does not follow the read: it reaches the widget's own x, while the next read still
    // returns the child.
    EXPECT_EQ(box->x, 5);
    x = get(box, "x");
    EXPECT_EQ(menu_widget_of(&x), ui_find_child(box, "x"));
    EXPECT_EQ(get(box, "y").payload.d, 20); /* no child of that name */

    set(box, "label", text("plain"));
    // "label" is no built-in property here, so the write replaces the member that named the child,
    // and the text is what reads back.
    EXPECT_EQ(as_text(get(box, "label")), "plain");
    set(box, "whatever", integer(12));
    EXPECT_EQ(get(box, "whatever").payload.i, 12);
    AdhocValue v;
    // An unknown name ends up as an own member of the script object, so it lives only as long as
    // that object does.
    EXPECT_TRUE(adhoc_get_own_member(host->vm, object(box), "whatever", &v));
}

TEST_F(MenuWidgetTest, GeneralProperties)
{
    UiWidget *title = find("Title"), *box = find("Box");
    const struct {
        const char *name;
        AdhocValue value;
        int32_t expect;
    } aligns[] = {{"align", integer(9), 1}, {"align", integer(-1), 1}, {"align", num(3.7), 3}, {"align", integer(-1), 3}};
    EXPECT_EQ(get(title, "align").payload.i, 1);
    for (const auto &c : aligns) {
        set(title, c.name, c.value);
        EXPECT_EQ(get(title, "align").payload.i, c.expect);
    }
    set(title, "letter_spacing", integer(40));
    // Out of range values are dropped, not clamped: 40 is refused and 32 is still accepted.
    EXPECT_NE(title->letter_spacing, 40);
    set(title, "letter_spacing", integer(32));
    EXPECT_EQ(title->letter_spacing, 32);

    /* the car name of a header reads "--" when emptied */
    UiWidget *car_label = ui_find_child(ui_find_child(find("Header"), "Car"), "label");
    AdhocValue nil;
    adhoc_make_nil(&nil);
    set(car_label, "text", nil);
    EXPECT_STREQ(car_label->text, "--");
    set(title, "text", text(""));
    // The "--" belongs to the car label of the header; another TextFace stays empty.
    EXPECT_STREQ(title->text, "");
    set(title, "key", text("KEY"));
    // Writing a key drops the literal text, so code that reads text after this must expect null.
    EXPECT_EQ(title->text, nullptr);
    EXPECT_EQ(as_text(get(title, "key")), "KEY");

    /* a single ImageFace child keeps its share of the size */
    UiWidget *frame = find("Frame");
    set(frame, "w", num(50));
    set(frame, "h", num(30));
    // The image had 80 of 100 in width and 30 of 60 in height. At the new size of 50 by 30 the
    // same shares give 40 and 15.
    EXPECT_EQ(frame->children[0]->w, 40);
    EXPECT_EQ(frame->children[0]->h, 15);
    EXPECT_EQ(frame->has_geometry, 1);

    UiWidget *inner = ui_find_child(find("Hidden"), "Inner");
    EXPECT_EQ(get(inner, "can_focus").tag, ADHOC_BOOL);
    // Inner is a Button like Last, but it sits inside an invisible Composite and so cannot take
    // the focus. Title is visible, yet a TextFace does not take focus until the script writes
    // can_focus.
    EXPECT_FALSE(truth(inner, "can_focus"));
    EXPECT_FALSE(truth(title, "can_focus"));
    EXPECT_TRUE(truth(find("Last"), "can_focus"));
    AdhocValue yes;
    adhoc_make_bool(&yes, 1);
    set(title, "can_focus", yes);
    EXPECT_TRUE(truth(title, "can_focus"));

    AdhocValue next = get(find("Last"), "next"), prev = get(find("Last"), "prev"), parent = get(box, "parent");
    EXPECT_EQ(next.tag, ADHOC_NIL);
    // The page root has neither siblings nor a parent, and both read as nil.
    EXPECT_EQ(get(top, "next").tag, ADHOC_NIL);
    EXPECT_EQ(get(top, "parent").tag, ADHOC_NIL);
    EXPECT_EQ(menu_widget_of(&prev), find("Map"));
    EXPECT_EQ(menu_widget_of(&parent), top);
    AdhocValue first = get(top, "first"), last = get(top, "last");
    EXPECT_EQ(menu_widget_of(&first), find("Scale"));
    EXPECT_EQ(menu_widget_of(&last), find("Last"));
    EXPECT_EQ(get(find("Last"), "first").tag, ADHOC_NIL);

    set(box, "name", text("Renamed"));
    EXPECT_STREQ(box->name, "Renamed");
    EXPECT_EQ(as_text(get(box, "name")), "Renamed");
    set(box, "name", integer(5));
    // A name that is no text becomes an empty string, not null. The test holds box as a pointer
    // from the start, since looking it up as "Box" would fail after the rename.
    EXPECT_STREQ(box->name, "");

    EXPECT_EQ(get(title, "visible").tag, ADHOC_INT);
    EXPECT_EQ(get(title, "insensitive").tag, ADHOC_BOOL);
    /* a layout property of one number reads as a float; of two, not at all */
    AdhocValue speed = get(title, "speed");
    EXPECT_EQ(speed.tag, ADHOC_FLOAT);
    EXPECT_EQ(speed.payload.d, 3);
    EXPECT_EQ(get(title, "pair").tag, ADHOC_NIL);
    EXPECT_EQ(get(title, "label").tag, ADHOC_NIL);

    // The focus is kept per page in the host, so reading it from any widget of the page, here
    // Title, gives the same answer.
    host->page_focus[top->page] = find("Last");
    AdhocValue focus = get(title, "focus_widget");
    EXPECT_EQ(menu_widget_of(&focus), find("Last"));
}

TEST_F(MenuWidgetTest, BarRanges)
{
    UiWidget *slider = find("Slider"), *scale = find("Scale");
    // Reads both ends as integers straight from the payload, so it suits ranges whose elements
    // carry integer tags.
    auto pair = [&](UiWidget *w, const char *name) {
        AdhocValue a = get(w, name), lo, hi;
        AdhocObject *o = adhoc_as_object(&a, ADHOC_KIND_ARRAY);
        EXPECT_EQ(adhoc_array_length(o), 2);
        adhoc_array_get(&lo, o, 0);
        adhoc_array_get(&hi, o, 1);
        return std::vector<int64_t>{lo.payload.i, hi.payload.i};
    };
    EXPECT_EQ(pair(slider, "range"), (std::vector<int64_t>{2, 12}));
    EXPECT_EQ(pair(scale, "range"), (std::vector<int64_t>{0, 100}));
    EXPECT_EQ(get(slider, "min").payload.i, 2);
    EXPECT_EQ(get(scale, "min").tag, ADHOC_FLOAT); /* the ScaleBar's own float */
    set(slider, "display_max", num(1.5));
    EXPECT_EQ(get(slider, "display_max").payload.d, 1.5);
    // Writing display_max overrides that end alone; display_min still falls back to the range's 2.
    EXPECT_EQ(get(slider, "display_min").payload.i, 2);
    set(slider, "range", array({integer(-3), text("7")}));
    EXPECT_EQ(pair(slider, "range"), (std::vector<int64_t>{-3, 7}));
    // A new range replaces the earlier display_max of 1.5 as well. The text "7" was converted to a
    // number on the way in.
    EXPECT_EQ(get(slider, "display_max").payload.i, 7);
    set(slider, "range", array({integer(1)}));
    // An array with fewer than two elements is ignored.
    EXPECT_EQ(pair(slider, "range"), (std::vector<int64_t>{-3, 7}));
    set(scale, "range", array({num(std::nan("")), num(1e300)}));
    // Ends that do not fit an int32 are still taken: NaN becomes 0 and 1e300 saturates at
    // INT32_MAX.
    EXPECT_EQ(pair(scale, "range"), (std::vector<int64_t>{0, INT32_MAX}));
    EXPECT_EQ(scale->range_set, 1);
}

TEST_F(MenuWidgetTest, FacesOfTheirOwnKind)
{
    UiWidget *graph = find("Graph");
    set(graph, "points", array({array({num(1), num(2)}), array({num(3), num(4)})}));
    ASSERT_EQ(graph->graph_point_count, 2);
    // Points are stored flat as x, y pairs, so index 3 is the y of the second point.
    EXPECT_EQ(graph->graph_points[3], 4);
    set(graph, "points", array({array({num(1), num(2)}), array({num(std::nan("")), num(4)})}));
    // One NaN refuses the whole list, and the two earlier points stay.
    EXPECT_EQ(graph->graph_point_count, 2);
    // 257 points are more than a graph takes. The list is refused as a whole, not cut short.
    std::vector<AdhocValue> many(257, array({num(0), num(0)}));
    set(graph, "points", array(many));
    EXPECT_EQ(graph->graph_point_count, 2);
    set(graph, "type", text("lines"));
    EXPECT_EQ(graph->graph_line_mode, 1);
    set(graph, "type", integer(1));
    // A value other than the text "lines" turns the mode off but still counts as set.
    EXPECT_EQ(graph->graph_line_mode, 0);
    EXPECT_EQ(graph->graph_line_mode_set, 1);
    set(graph, "points", integer(0));
    // A value that is no array empties the list, in contrast to a bad array, which leaves it
    // alone.
    EXPECT_EQ(graph->graph_point_count, 0);

    UiWidget *model = find("Model");
    set(model, "model_rotate", array({num(1), num(2), num(3)}));
    set(model, "rotate_v", array({num(1), num(std::nan("")), num(3)}));
    EXPECT_EQ(model->model_rotate[2], 3);
    // The vector is refused as a whole, so even its valid first component of 1 is not stored.
    EXPECT_EQ(model->model_rotate_speed[0], 0);
    set(model, "target_mode", num(std::nan("")));
    EXPECT_EQ(get(model, "target_mode").payload.i, 1);
    AdhocValue rotate = get(model, "model_rotate");
    EXPECT_EQ(adhoc_array_length(adhoc_as_object(&rotate, ADHOC_KIND_ARRAY)), 3);

    UiWidget *tip = find("Tip");
    AdhocValue lock = get(tip, "lock");
    AdhocObject *lock_object = adhoc_as_object(&lock, ADHOC_KIND_OBJECT);
    ASSERT_NE(lock_object, nullptr);
    EXPECT_STREQ(adhoc_object_name(lock_object), "tip_lock");
    EXPECT_EQ(member(lock_object, "value").payload.i, 0);
    AdhocValue again = get(tip, "lock");
    // The lock object is made once and then handed out again, so what a script stores on it is
    // still there at the next read.
    EXPECT_EQ(adhoc_as_object(&again, ADHOC_KIND_OBJECT), lock_object);

    UiWidget *menu = find("Menu");
    menu->selection = 1;
    AdhocValue item = get(menu, "selected_item");
    ASSERT_NE(menu_widget_of(&item), nullptr);
    // The selection counts the buttons inside popup and vbox from 0, so 1 is "Second". An index
    // past the end, such as 5, reads as nil.
    EXPECT_STREQ(menu_widget_of(&item)->name, "Second");
    menu->selection = 5;
    EXPECT_EQ(get(menu, "selected_item").tag, ADHOC_NIL);

    UiWidget *map = find("Map");
    EXPECT_EQ(get(map, "view_angle").payload.d, 70);
    set(map, "aperture", num(std::nan("")));
    set(map, "operate_mode", text("manual"));
    set(map, "can_shoot", integer(1));
    // The NaN leaves the aperture at 7.
    EXPECT_EQ(host->photo_shot.aperture, 7);
    EXPECT_EQ(as_text(get(map, "operate_mode")), "manual");
    EXPECT_EQ(get(map, "can_shoot").payload.i, 0); /* no shot is placed */
    host->photo_shot.active = 1;
    // The 1 written earlier was kept, but it reads as 0 until a shot is active.
    EXPECT_EQ(get(map, "can_shoot").payload.i, 1);
}

TEST_F(MenuWidgetTest, ObjectsLiveWithTheCollector)
{
    UiWidget *box = find("Box");
    /* a child without a name is no member of its parent, but its parent's
     * object keeps it through the mark hook */
    UiWidget *kept = ui_widget_from_text(host->ui, top->page, "Composite { }");
    ui_append_child(box, kept);
    AdhocObject *kept_object = object(kept);
    set(kept, "tag", integer(1));
    // The clone has no parent, so no marked object leads to the script object that the next write
    // makes for it.
    UiWidget *loose = ui_clone_widget(host->ui, find("Title"));
    set(loose, "tag", integer(2));
    ASSERT_NE(loose->script_object, nullptr);

    /* enough garbage to pass the collector's threshold */
    for (int i = 0; i < 25000; i++)
        adhoc_new_array(host->vm);
    adhoc_collect_garbage(host->vm);
    EXPECT_EQ(kept->script_object, kept_object);
    EXPECT_EQ(get(kept, "tag").payload.i, 1);
    // Collecting the object also clears the widget's pointer, so the widget is not left with a
    // dangling one. The read below gets a new object, and the tag is gone.
    EXPECT_EQ(loose->script_object, nullptr);
    EXPECT_EQ(get(loose, "tag").tag, ADHOC_NIL);
}
