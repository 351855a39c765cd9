/* The widget methods: bound afresh on every read, in the read hook's
 * order, and the tree natives behind them: packing, insertion, children
 * by index, item lists and their registrations, option items. */
#include "menu_page_support.h"

#include <cmath>
#include <limits>

namespace {

// Widgets from these layouts are handed to the scripts' tree methods, and the results are checked
// in the widget structs and in the host's registration tables. A method name read on a widget's
// script object yields a native bound to that widget, and calling it edits the tree or answers a
// query. The containers here differ in packing, child kinds and geometry so that each rule has a
// widget to show it. Steps within a test share one tree and depend on their order, since later
// expectations count on earlier insertions and removals.
const char *kPage =
    "children [9] {"
    " VBox { name string {\"Stack\"} geometry rectangle {0 0 200 300} children [3] {"
    "   Composite { name string {\"R0\"} geometry rectangle {5 0 100 20} }"
    "   Composite { name string {\"R1\"} geometry rectangle {5 20 100 30} }"
    "   ImageFace { name string {\"Back\"} } } }"
    " VBox { name string {\"Packed\"} packing digit {1} geometry rectangle {0 0 200 300} }"
    " HBox { name string {\"Row\"} geometry rectangle {0 0 300 50} children [1] {"
    "   Composite { geometry rectangle {0 0 40 10} } } }"
    " Composite { name string {\"Pair\"} children [2] {"
    "   Button { name string {\"P0\"} } Button { name string {\"P1\"} } } }"
    " Composite { name string {\"List\"} }"
    " Composite { name string {\"Item\"} geometry rectangle {0 0 50 10} children [1] {"
    "   TextFace { name string {\"label\"} text string {\"item\"} } } }"
    " Composite { name string {\"Window\"} children [4] {"
    "   ImageFace { name string {\"Bg\"} } Button { } Button { } Button { } } }"
    " OptionMenu { name string {\"Menu\"} children [1] { Composite { name string {\"popup\"} children [1] {"
    "   VBox { name string {\"vbox\"} children [3] {"
    "   Button { name string {\"O0\"} } Button { name string {\"O1\"} } Button { name string {\"O2\"} } } } } } } }"
    " FlashFace { name string {\"Flash\"} setFlashPath digit {3} }"
    "}";

class MenuTreeTest : public MenuPageTest {
  protected:
    void SetUp() override
    {
        MenuPageTest::SetUp();
        std::string lists;
        // Nine lists are one more than the eight registrations the host keeps, which the bounds
        // test relies on. With the template T they make up the ten children declared below.
        for (int i = 0; i < 9; i++)
            lists += " Composite { name string {\"L" + std::to_string(i) + "\"} }";
        open_pages("arcade", "ArcadeProject",
                   {{"Page", kPage}, {"Lists", "children [10] {" + lists + " Composite { name string {\"T\"} } }"}});
    }

    // Goes through the script object, so the read hook answers just as it would for a script.
    AdhocValue read(UiWidget *w, const char *name) { return member(menu_widget_object(host, w), name); }

    std::vector<std::string> child_names(UiWidget *w)
    {
        std::vector<std::string> names;
        // Unnamed widgets show as "-", which keeps every child visible in the comparisons.
        for (int32_t i = 0; i < w->child_count; i++)
            names.push_back(w->children[i]->name ? w->children[i]->name : "-");
        return names;
    }

    // The copy brings its children along, and the tests rename, place or attach it without
    // changing the widget in the layout.
    UiWidget *copy(const char *name)
    {
        AdhocValue out;
        EXPECT_EQ(method(find(name), "doCopy", {}, &out), 0);
        return menu_widget_of(&out);
    }
};

} // namespace

TEST_F(MenuTreeTest, MethodsAreBoundAfreshOnEveryRead)
{
    UiWidget *stack = find("Stack");
    AdhocValue first = read(stack, "appendChild"), second = read(stack, "appendChild");
    ASSERT_EQ(adhoc_value_type(&first), ADHOC_OBJECT);
    EXPECT_NE(first.payload.object, second.payload.object);
    AdhocValue child = widget_value(copy("Item")), out;
    // The child is the sole argument, so the receiver must come from the binding made when the
    // name was read.
    EXPECT_EQ(adhoc_call(host->vm, &second, 1, &child, &out), 0);
    EXPECT_EQ(menu_widget_of(&child)->parent, stack);

    /* kinds: setFlashPath only on a FlashFace; elsewhere the name falls
     * through to layout numbers (here the FlashFace's own number is
     * hidden by the method) */
    EXPECT_EQ(read(find("Stack"), "setFlashPath").tag, ADHOC_NIL);
    // Assigning to out gives the returned value an address to take; the temporary itself has none.
    EXPECT_EQ(adhoc_value_type(&(out = read(find("Flash"), "setFlashPath"))), ADHOC_OBJECT);
    EXPECT_EQ(read(find("Stack"), "warp").tag, ADHOC_NIL);
    // Count exists on the OptionMenu but not on a VBox, where the name reads as nil.
    EXPECT_EQ(read(find("Menu"), "Count").tag, ADHOC_OBJECT);
    EXPECT_EQ(read(find("Stack"), "Count").tag, ADHOC_NIL);
    /* a child of the same name hides a later method, not an earlier one */
    UiWidget *named = copy("Item");
    named->children[0]->name = "getChild";
    // The child wins over getChild but loses to setColor below, so the hook looks up some methods
    // before the children and others after them.
    EXPECT_EQ(menu_widget_of(&(out = read(named, "getChild"))), named->children[0]);
    named->children[0]->name = "setColor";
    // What comes back is the bound method, which stands for no widget, hence null.
    EXPECT_EQ(menu_widget_of(&(out = read(named, "setColor"))), nullptr);

    /* methods that answer nothing yet, and doInitialize on either kind */
    for (const char *name : {"doInitialize", "setModelSetPath", "postRedraw"}) {
        ASSERT_EQ(method(stack, name, {}, &out), 0) << name;
        EXPECT_EQ(out.tag, ADHOC_NIL) << name;
    }
    UiWidget *flash = find("Flash");
    // A time other than 0 makes the reset by doInitialize visible; on the VBox above, the same
    // method changes nothing that is checked and answers nil.
    flash->flash_time = 3;
    EXPECT_EQ(method(flash, "doInitialize", {}), 0);
    EXPECT_EQ(flash->flash_time, 0);
    EXPECT_LT(method(flash, "setFlashPath", {}), 0);
    EXPECT_TRUE(saw_script_line("setFlashPath requires a path"));
    EXPECT_EQ(method(flash, "setFlashPath", {text("a.swf")}), 0);
    EXPECT_STREQ(flash->flash_path, "a.swf");
}

TEST_F(MenuTreeTest, AppendPacksVBoxesAndHBoxes)
{
    UiWidget *stack = find("Stack"), *packed = find("Packed"), *row = find("Row");
    UiWidget *a = copy("Item"), *b = copy("Item"), *c = copy("Item");
    // Odd starting positions show which coordinates the packing overwrites and which it leaves
    // alone.
    a->x = b->x = c->x = 7;
    a->y = b->y = c->y = 9;
    EXPECT_EQ(method(stack, "appendChild", {widget_value(a)}), 0);
    EXPECT_EQ(a->y, 50); /* after y 0 + 20 and y 20 + 30; the ImageFace without geometry does not count */
    EXPECT_EQ(a->x, 0);
    // This VBox carries packing 1 in its layout, and its child keeps its own position instead of
    // being stacked.
    EXPECT_EQ(method(packed, "appendChild", {widget_value(b)}), 0);
    EXPECT_EQ(b->x, 7);
    EXPECT_EQ(b->y, 9);
    // A leading argument that is no widget is skipped. The row's one child spans x 0 to 40, so the
    // copy starts at 40, and y is set to 0.
    EXPECT_EQ(method(row, "appendChild", {text("ignored"), widget_value(c)}), 0);
    EXPECT_EQ(c->x, 40);
    EXPECT_EQ(c->y, 0);

    /* a background ImageFace takes the size of its new parent */
    UiWidget *image = copy("Back");
    // The size is taken over from the parent when the image has no geometry of its own, so the
    // flag is cleared to make that certain for the copy.
    image->has_geometry = 0;
    EXPECT_EQ(method(row, "appendChild", {widget_value(image)}), 0);
    EXPECT_EQ(image->w, 300);
    EXPECT_EQ(image->h, 50);

    /* cycles are refused and leave the widget where it was */
    float y = stack->y;
    // The first widget has been inside Stack since the first append, so this would close a loop.
    // The call still returns 0, and the unchanged y shows that no packing was done before the
    // refusal.
    EXPECT_EQ(method(a, "appendChild", {widget_value(stack)}), 0);
    EXPECT_EQ(stack->parent, ui_page_root(host->ui, 0));
    EXPECT_EQ(stack->y, y);
    EXPECT_EQ(method(stack, "appendChild", {integer(3)}), 0);
}

TEST_F(MenuTreeTest, InsertMoveRemoveAndClear)
{
    UiWidget *pair = find("Pair"), *p0 = find("P0"), *p1 = find("P1"), *x = copy("Item");
    x->name = "X";
    AdhocValue out;
    // The child goes in front of the anchor, which is the second argument.
    EXPECT_EQ(method(pair, "insertChild", {widget_value(x), widget_value(p0)}), 0);
    EXPECT_EQ(child_names(pair), (std::vector<std::string>{"X", "P0", "P1"}));
    // A widget used as its own anchor moves nothing and answers nil.
    EXPECT_EQ(method(pair, "insertChild", {widget_value(p1), widget_value(p1)}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    // P1 is already in Pair, so this is a move: X, P0, P1 becomes X, P1, P0 with no second entry
    // for P1.
    EXPECT_EQ(method(pair, "insertChild", {widget_value(p1), widget_value(p0)}), 0);
    EXPECT_EQ(child_names(pair), (std::vector<std::string>{"X", "P1", "P0"}));
    // The last row asks for Page, which holds Pair, to become a child of Pair; that refusal is
    // reported with the allocation text.
    const struct {
        std::vector<AdhocValue> args;
        const char *error;
    } bad[] = {
        {{widget_value(x)}, "insertChild requires a child and an anchor"},
        {{widget_value(x), text("p")}, "insertChild requires widgets"},
        {{widget_value(x), widget_value(find("Stack"))}, "insertChild anchor belongs to another parent"},
        {{widget_value(find("Page")), widget_value(p0)}, "insertChild allocation failed"},
    };
    for (const auto &b : bad) {
        EXPECT_LT(method(pair, "insertChild", b.args), 0) << b.error;
        EXPECT_TRUE(saw_script_line(b.error)) << b.error;
    }

    EXPECT_EQ(method(pair, "movetoLast", {widget_value(x)}), 0);
    EXPECT_EQ(child_names(pair), (std::vector<std::string>{"P1", "P0", "X"}));
    // With no argument the receiver itself moves to the end of its parent, while with one it is
    // the given child of the receiver that moves.
    EXPECT_EQ(method(p1, "movetoLast", {}), 0);
    EXPECT_EQ(child_names(pair), (std::vector<std::string>{"P0", "X", "P1"}));
    // A non-widget is a script error here, whereas removeChild below quietly ignores a widget that
    // is not its child.
    EXPECT_LT(method(pair, "movetoLast", {integer(1)}), 0);
    EXPECT_EQ(method(pair, "removeChild", {widget_value(find("Stack"))}), 0); /* not its child */
    EXPECT_EQ(method(pair, "removeChild", {widget_value(x)}), 0);
    EXPECT_EQ(child_names(pair), (std::vector<std::string>{"P0", "P1"}));

    /* clearing forgets a focus inside; clearWindow keeps the faces */
    menu_set_focus(host, p1);
    // P1 holds the focus when its parent is emptied, and the focus must become null instead of
    // staying on a detached widget.
    EXPECT_EQ(method(pair, "clearChildren", {}), 0);
    EXPECT_EQ(pair->child_count, 0);
    EXPECT_EQ(focus(), nullptr);
    UiWidget *window = find("Window");
    EXPECT_EQ(method(window, "clearWindow", {}), 0);
    EXPECT_EQ(child_names(window), (std::vector<std::string>{"Bg"}));
    EXPECT_EQ(p1->page, 0); /* detached widgets stay the project's */
}

TEST_F(MenuTreeTest, ChildrenByIndexAndInterpolation)
{
    UiWidget *pair = find("Pair");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fraction is cut off, so 1.7 picks child 1, but the range is checked on the number
    // itself: -0.5 is nil although cutting it would give 0. NaN and 1e300 must be turned away
    // before any conversion to an integer, which C++ leaves undefined for them. With two children,
    // index 2 is already outside.
    const struct {
        AdhocValue index;
        const char *child; /* null: nil */
    } cases[] = {{num(1.7), "P1"}, {num(0), "P0"},       {num(-0.5), nullptr}, {num(2), nullptr},
                 {num(nan), nullptr}, {num(1e300), nullptr}, {truth(true), "P1"}};
    AdhocValue out;
    for (const auto &c : cases) {
        ASSERT_EQ(method(pair, "getChild", {c.index}, &out), 0);
        UiWidget *w = menu_widget_of(&out);
        EXPECT_EQ(w, c.child ? find(c.child) : nullptr) << as_text(c.index);
    }
    // Text is not converted to an index, so "1" is an error and not child 1.
    EXPECT_LT(method(pair, "getChild", {text("1")}), 0);
    EXPECT_TRUE(saw_script_line("getChild requires one index"));
    EXPECT_LT(method(pair, "getChild", {}), 0);
    ASSERT_EQ(method(pair, "countChild", {}, &out), 0);
    EXPECT_EQ(out.payload.i, 2);

    UiWidget *item = find("Item");
    item->y = 0;
    std::vector<float> ys;
    // The bound of 20 keeps the loop finite should the method never answer 1.
    for (int i = 0; i < 20; i++) {
        ASSERT_EQ(method(item, "interpolateY", {num(100), num(0.5)}, &out), 0);
        ys.push_back(item->y);
        if (out.payload.i == 1)
            break;
    }
    // Each call covers half of the distance left. After seven calls y is 99.21875; the eighth
    // would give 99.609375 but lands on 100 and answers 1, which makes eight entries.
    EXPECT_EQ(std::vector<float>(ys.begin(), ys.begin() + 4), (std::vector<float>{50, 75, 87.5f, 93.75f}));
    EXPECT_EQ(ys.back(), 100);
    EXPECT_EQ(ys.size(), 8u);
    EXPECT_LT(method(item, "interpolateY", {num(1)}), 0);
    EXPECT_TRUE(saw_script_line("interpolateY requires target and ratio"));
}

TEST_F(MenuTreeTest, ItemLists)
{
    UiWidget *list = find("List"), *item = find("Item");
    AdhocValue context, out;
    adhoc_make_object_value(&context, host->context_module);
    AdhocValue mark = integer(5);
    // A script member on the template shows later that the items copy its script side as well as
    // its widgets.
    adhoc_set_member(host->vm, menu_widget_object(host, item), "mark", &mark);

    // The count is refused until a template is set, so setItemTemplate has to come first.
    EXPECT_LT(method(list, "setItemCount", {integer(3)}), 0); /* no template yet */
    EXPECT_TRUE(saw_script_line("invalid item count"));
    EXPECT_LT(method(list, "setItemTemplate", {context, text("x")}), 0);
    EXPECT_TRUE(saw_script_line("invalid item template"));
    EXPECT_EQ(method(list, "setItemTemplate", {context, widget_value(item)}), 0);

    // A selection beyond the new end is pulled back to the last item: 7 with five items becomes 4.
    list->selection = 7;
    EXPECT_EQ(method(list, "setItemCount", {integer(5)}), 0);
    EXPECT_EQ(list->child_count, 5);
    EXPECT_EQ(list->selection, 4);
    UiWidget *made = list->children[2];
    EXPECT_EQ(member(menu_widget_object(host, made), "mark").payload.i, 5);
    // The item's label must lead to its own copied child, not to the template's.
    EXPECT_EQ(member(menu_widget_object(host, made), "label").payload.object, made->children[0]->script_object);
    ASSERT_EQ(method(list, "getItemWidget", {integer(2)}, &out), 0);
    EXPECT_EQ(menu_widget_of(&out), made);
    // Five items end at index 4, so index 5 answers false instead of raising an error.
    ASSERT_EQ(method(list, "getItemVisible", {integer(5)}, &out), 0);
    EXPECT_FALSE(adhoc_is_true(&out));
    ASSERT_EQ(method(list, "getItemCount", {}, &out), 0);
    EXPECT_EQ(out.payload.i, 5);
    EXPECT_EQ(host->visible_callback_count, 1);

    menu_set_focus(host, find("Pair")->children[0]);
    // A count over the limit is refused before anything is rebuilt, and the five items stay.
    EXPECT_LT(method(list, "setItemCount", {integer(2049)}), 0);
    EXPECT_EQ(list->child_count, 5);
    EXPECT_EQ(method(list, "setItemCount", {integer(0)}), 0);
    EXPECT_EQ(list->child_count, 0);
    // An empty list has no item to select, which is stored as -1.
    EXPECT_EQ(list->selection, -1);
    EXPECT_EQ(method(list, "setItemCount", {num(std::nan(""))}), 0); /* NaN counts as 0 */
    // The focus lies outside the list, so emptying it must leave P0 focused.
    EXPECT_EQ(focus_name(), "P0");

    /* a template holding the list would copy it into itself */
    EXPECT_LT(method(list, "setItemTemplate", {context, widget_value(ui_page_root(host->ui, 0))}), 0);
    // The template was accepted earlier and comes to hold the list only now, so the check made
    // when it was set is not enough; setItemCount has to repeat it before copying.
    ui_append_child(item, list);
    EXPECT_LT(method(list, "setItemCount", {integer(2)}), 0);
    EXPECT_EQ(list->child_count, 0);
}

TEST_F(MenuTreeTest, ItemRegistrationsAreBounded)
{
    // The lists are on the second page, which has to be the current one for find to reach them.
    menu_start_page(host, page("Lists"));
    AdhocValue context;
    adhoc_make_object_value(&context, host->context_module);
    UiWidget *t = find("T");
    for (int i = 0; i < 9; i++) {
        UiWidget *list = find(("L" + std::to_string(i)).c_str());
        ASSERT_EQ(method(list, "setItemTemplate", {context, widget_value(t)}), 0);
        ASSERT_EQ(method(list, "setItemCount", {integer(1)}), 0);
        ASSERT_EQ(method(list, "setItemCount", {integer(2)}), 0); /* no duplicate */
    }
    // The ninth list gets its items without an error but finds no free slot, so the table ends
    // with L7.
    EXPECT_EQ(host->visible_callback_count, 8);
    EXPECT_EQ(host->visible_callback_widgets[7], find("L7"));

    UiWidget *l0 = find("L0");
    for (int i = 0; i < 70; i++)
        ASSERT_EQ(method(l0, "setItemUpdate", {integer(i), integer(1)}), 0);
    // Items 0 to 63 fill the table, and the last six calls succeed without adding anything.
    EXPECT_EQ(host->item_update_count, 64);
    ASSERT_EQ(method(l0, "setItemUpdate", {integer(3), integer(1)}), 0);
    EXPECT_EQ(host->item_update_count, 64);
    // A 0 as second argument takes the pair out again. Removal does not keep the order: the entry
    // in the last slot is moved into the gap.
    ASSERT_EQ(method(l0, "setItemUpdate", {integer(0), integer(0)}), 0);
    EXPECT_EQ(host->item_update_count, 63);
    EXPECT_EQ(host->item_updates[0].item, 63); /* the last pair takes its place */
    ASSERT_EQ(method(l0, "setItemUpdate", {integer(5)}), 0); /* without a flag: off */
    EXPECT_EQ(host->item_update_count, 62);
}

TEST_F(MenuTreeTest, SmallQueries)
{
    UiWidget *menu = find("Menu"), *stack = find("Stack"), *item = find("Item");
    AdhocValue out;
    ASSERT_EQ(method(menu, "Count", {}, &out), 0);
    // The entries are counted inside popup and its vbox; the menu itself has a single child.
    EXPECT_EQ(out.payload.i, 3);
    ASSERT_EQ(method(menu, "getItem", {integer(1)}, &out), 0);
    EXPECT_EQ(menu_widget_of(&out), find("O1"));
    // A missing index answers nil here, while getChild treats it as an error.
    ASSERT_EQ(method(menu, "getItem", {}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);

    menu->selection = 0;
    // The array is matched with the entries in order: 1 disables O0, 0.5 counts as 0 and leaves O1
    // usable, and the fourth value has no entry to go to. The selection was on O0 and moves on to
    // O1, the first entry still usable.
    ASSERT_EQ(method(menu, "setInsensitive", {integer(0), array({integer(1), num(0.5), integer(0), integer(1)})}), 0);
    EXPECT_EQ(find("O0")->insensitive, 1);
    EXPECT_EQ(find("O1")->insensitive, 0);
    EXPECT_EQ(menu->selection, 1);
    EXPECT_LT(method(menu, "setInsensitive", {integer(0), integer(1)}), 0);
    EXPECT_TRUE(saw_script_line("setInsensitive requires an array"));

    /* "label" is defined only where there is one to show */
    const struct {
        UiWidget *w;
        const char *name;
        bool defined;
    } defined[] = {{stack, "label", false}, {item, "label", true}, {stack, "appendChild", true},
                   {stack, "nothing", false}, {stack, "R0", true}};
    for (const auto &d : defined) {
        // Both the names of children and the names of methods count as defined, as R0 and
        // appendChild show.
        ASSERT_EQ(method(d.w, "defined", {text(d.name)}, &out), 0);
        EXPECT_EQ(adhoc_is_true(&out), d.defined) << d.name;
    }
    EXPECT_EQ(read(stack, "label").tag, ADHOC_NIL);
    // Without a name the answer is false, not an error.
    ASSERT_EQ(method(stack, "defined", {}, &out), 0);
    EXPECT_FALSE(adhoc_is_true(&out));

    /* isClosed: false only on the entered top page */
    ASSERT_EQ(method(stack, "isClosed", {}, &out), 0);
    EXPECT_FALSE(adhoc_is_true(&out));
    // The Lists page exists but was never entered in this test, so its widgets count as closed.
    ASSERT_EQ(method(find("T", page("Lists")), "isClosed", {}, &out), 0);
    EXPECT_TRUE(adhoc_is_true(&out));

    ASSERT_EQ(method(item, "setItemActive", {integer(0), truth(false)}), 0);
    EXPECT_EQ(item->children[0]->active, 0);
    // Leaving the flag out means on, the reverse of setItemUpdate, where a missing flag means off.
    ASSERT_EQ(method(item, "setItemActive", {integer(0)}), 0);
    EXPECT_EQ(item->children[0]->active, 1);
    ASSERT_EQ(method(item, "setItemActive", {text("0"), truth(false)}), 0); /* not a number: nothing */
    EXPECT_EQ(item->children[0]->active, 1);

    EXPECT_EQ(read(stack, "setImagePath").tag, ADHOC_NIL); /* not an image */
    UiWidget *back = find("Back");
    EXPECT_LT(method(back, "setImagePath", {}), 0);
    EXPECT_TRUE(saw_script_line("setImagePath requires one path"));
    ASSERT_EQ(method(back, "setImagePath", {text("img/a.png")}), 0);
    EXPECT_STREQ(back->image_path, "img/a.png");

    UiWidget *row = find("Row");
    // Row shrinks from 300 by 50 to its one child, which starts at 0, 0 and measures 40 by 10.
    ASSERT_EQ(method(row, "adjustSize", {}), 0);
    EXPECT_EQ(row->w, 40); /* the children's extent */
    EXPECT_EQ(row->h, 10);
    // The second argument becomes the selection with its fraction cut off, 3.9 to 3. It is not
    // limited to the children, of which this widget has one.
    ASSERT_EQ(method(item, "setIndex", {integer(0), num(3.9)}), 0);
    EXPECT_EQ(item->selection, 3);
}
