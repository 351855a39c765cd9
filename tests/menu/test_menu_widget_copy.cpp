/* Copies of widget subtrees: the script members of the source objects
 * carried over onto the copy's objects. */
#include "menu_test_support.h"

namespace {

// Row has one child with a name and one without. The nameless Composite holds "Deep", so a copy
// has to walk the widget tree to reach it and cannot rely on named members.
const char *kPage = "children [1] {"
                    " Composite { name string {\"Row\"} geometry rectangle {5 6 50 20} children [2] {"
                    "   TextFace { name string {\"label\"} text string {\"A\"} }"
                    "   Composite { children [1] { Button { name string {\"Deep\"} } } } } }"
                    "}";

class MenuWidgetCopyTest : public MenuTest {
  protected:
    // Opening the project already gives these widgets their script objects and stores named
    // children as members of their parents, which both tests depend on.
    void SetUp() override
    {
        MenuTest::SetUp();
        FixtureMenuProject p;
        p.name = "copy";
        p.layout_name = "CopyProject";
        p.pages = {{"Top", kPage, {}}};
        add(p);
        ASSERT_NE(open("copy"), nullptr);
        row = ui_find_child(root("Top"), "Row");
    }

    void set(AdhocObject *o, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, o, name, &v); }

    // Calls the native as a script method would be called, with the widget's object as self and no
    // arguments, and checks the return code.
    AdhocValue copy_of(UiWidget *w, int expect_rc = 0)
    {
        AdhocValue out;
        EXPECT_EQ(menu_native_widget_copy(host->vm, menu_widget_object(host, w), nullptr, 0, nullptr, &out),
                  expect_rc);
        return out;
    }

    UiWidget *row = nullptr;
};

} // namespace

TEST_F(MenuWidgetCopyTest, MembersFollowTheCopy)
{
    AdhocObject *source = menu_widget_object(host, row);
    UiWidget *label = ui_find_child(row, "label");
    // Reached by index because the Composite around it has no name.
    UiWidget *deep = ui_find_child(row->children[1], "Deep");
    AdhocValue v;
    /* a plain member, a nil member, a member naming a child (stored at
     * open), and members of a grandchild's object */
    set(source, "score", integer(7));
    adhoc_make_nil(&v);
    set(source, "gone", v);
    set(menu_widget_object(host, deep), "tag", text("deep"));

    AdhocValue copied = copy_of(row);
    UiWidget *copy = menu_widget_of(&copied);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, row);
    // The copy is detached; placing it in a page is left to the caller.
    EXPECT_EQ(copy->parent, nullptr);
    ASSERT_EQ(copy->child_count, 2);
    EXPECT_STREQ(copy->children[0]->text, "A");
    AdhocObject *q = adhoc_as_object(&copied, ADHOC_KIND_OBJECT);
    EXPECT_EQ(member(q, "score").payload.i, 7);
    // A nil member is not carried over, so the copy has no such member at all, while the source
    // keeps its own.
    EXPECT_FALSE(adhoc_get_own_member(host->vm, q, "gone", &v));
    ASSERT_TRUE(adhoc_get_own_member(host->vm, q, "label", &v));
    // A member that names a child is redirected to the matching child of the copy. Carrying the
    // value over unchanged would let a script on the copy alter the source's label.
    EXPECT_EQ(adhoc_as_object(&v, ADHOC_KIND_OBJECT), copy->children[0]->script_object);
    EXPECT_NE(adhoc_as_object(&v, ADHOC_KIND_OBJECT), label->script_object);
    UiWidget *deep_copy = copy->children[1]->children[0];
    ASSERT_NE(deep_copy->script_object, nullptr);
    EXPECT_EQ(as_text(member((AdhocObject *)deep_copy->script_object, "tag")), "deep");
    /* the source keeps its own */
    EXPECT_TRUE(adhoc_get_own_member(host->vm, source, "gone", &v));
    EXPECT_EQ(member(source, "label").payload.object, label->script_object);
}

TEST_F(MenuWidgetCopyTest, ACopyWithoutSourceObjectsAndNoWidget)
{
    /* a subtree whose widgets never had objects copies plainly */
    UiWidget *inner = row->children[1];
    ASSERT_NE(inner->script_object, nullptr); /* made at open */
    // ui_clone_widget copies the widgets without script objects. Cloning the clone gives a source
    // and a copy that both start with none.
    UiWidget *fresh = ui_clone_widget(host->ui, inner);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->script_object, nullptr);
    UiWidget *again = ui_clone_widget(host->ui, fresh);
    menu_copy_script_state(host, fresh, again);
    // The copy step leaves a source without an object as it was, but the copy's root gets one.
    EXPECT_EQ(fresh->script_object, nullptr);
    EXPECT_NE(again->script_object, nullptr);

    AdhocObject *plain = adhoc_new_object(host->vm, "plain", nullptr, nullptr, nullptr);
    AdhocValue out;
    // An object that belongs to no widget makes the native return a negative code and log a script
    // line.
    EXPECT_LT(menu_native_widget_copy(host->vm, plain, nullptr, 0, nullptr, &out), 0);
    EXPECT_TRUE(saw_script_line("doCopy failed"));
}
