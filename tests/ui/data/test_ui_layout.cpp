/*
 * Drives the layout parser with short texts and reads the resulting trees back through the query
 * calls. Refused texts must give a null node and an exact message with the line number; accepted
 * ones give a tree that the test queries and then releases with ui_layout_free. The queries cover
 * strings, numbers, colours, child lists and a search by name, with their answers for absent
 * properties and null nodes.
 */
#include "ui/data/ui_data.h"

#include <gtest/gtest.h>

#include <string>

// On success the caller owns the tree. The buffer is not initialised here, so it is read just when
// the parse gave null; otherwise error becomes empty.
static UiLayoutNode *parse(const std::string &text, std::string *error = nullptr)
{
    char buffer[256];
    UiLayoutNode *node = ui_layout_parse(text.data(), text.size(), buffer, sizeof buffer);
    if (error)
        *error = node ? "" : buffer;
    return node;
}

static std::string nested(int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; i++) {
        open += "A { ";
        close += "} ";
    }
    open.append(close);
    return open;
}

TEST(UiLayout, RefusesWithTheExactMessage)
{
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"", "line 1: expected one top-level object"},
        {"  \n\n ", "line 3: expected one top-level object"},
        {"A {} B {}", "line 1: expected one top-level object"},
        {"12", "line 1: expected one top-level object"},
        {"\"text\"", "line 1: expected one top-level object"},
        {"A {}\n}", "line 2: unexpected '}'"},
        {"A { name string {\"open\n\n", "line 3: unterminated string"},
        {"A { geometry rectangle {0, 100, 640, 132} }", "line 1: unexpected character"},
        {"A { x digit { + } }", "line 1: bad number"},
        {"A { x digit { 1 }", "line 1: expected '}'"},
        {"A { x digit 1 }", "line 1: expected '{' after property type"},
        {"A { children [2] x }", "line 1: expected '{' after list size"},
        {"A { x 5 }", "line 1: unexpected token after name"},
        {"A", "line 1: unexpected token after name"},
        {"A { ; }", "line 1: unexpected character"},
        {nested(65), "line 1: nesting too deep"},
    };
    for (const Case &c : cases) {
        std::string error;
        UiLayoutNode *node = parse(c.text, &error);
        EXPECT_EQ(node, nullptr) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        // node is null when the case passes, so this relies on ui_layout_free taking null; a text
        // that parsed by mistake is released too.
        ui_layout_free(node);
    }
}

TEST(UiLayout, MessageIsCutToTheBuffer)
{
    // Room for seven characters and the terminator, so the message ends after the colon.
    char small[8];
    EXPECT_EQ(ui_layout_parse("", 0, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "line 1:");
    EXPECT_EQ(ui_layout_parse("", 0, nullptr, 0), nullptr);
}

TEST(UiLayout, SixtyFourLevelsParse)
{
    UiLayoutNode *node = parse(nested(64));
    ASSERT_NE(node, nullptr);
    // Starts at 1 for the root and adds one per step down; with the refusal of 65 above this fixes
    // the limit at exactly 64.
    int depth = 1;
    for (const UiLayoutNode *n = node; n->child_count; n = n->children[0])
        depth++;
    EXPECT_EQ(depth, 64);
    ui_layout_free(node);
}

TEST(UiLayout, EngineSnippetsAndQueries)
{
    UiLayoutNode *node = parse("ColorFace { name string {\"PCBody\"} geometry rectangle {2 20 556 348} "
                               "color [1] { RGBA {150 150 155 255} } }");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, UI_NODE_OBJECT);
    EXPECT_STREQ(node->name, "ColorFace");
    EXPECT_STREQ(ui_node_string(node, "name"), "PCBody");
    EXPECT_STREQ(ui_node_property(node, "geometry")->type_name, "rectangle");

    double r[6] = {};
    // Returns how many numbers were stored, not the room offered: four of six slots here.
    EXPECT_EQ(ui_node_numbers(node, "geometry", r, 6), 4);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[3], 348);
    EXPECT_EQ(ui_node_numbers(node, "color", r, 6), 4); /* numbers inside the RGBA object */
    EXPECT_EQ(r[2], 155);
    EXPECT_EQ(ui_node_number(node, "geometry", -1), 2);
    EXPECT_EQ(ui_node_number(node, "name", -1), -1); /* only a string */
    EXPECT_EQ(ui_node_number(node, "missing", 7.5), 7.5);

    uint8_t c[4][4];
    // The list holds one colour, and the return value says so, yet all four corners must be filled
    // with it.
    EXPECT_EQ(ui_node_colors(node, "color", c), 1);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(c[i][0], 150);
        EXPECT_EQ(c[i][3], 255);
    }
    ui_layout_free(node);

    /* null nodes give empty results */
    EXPECT_EQ(ui_node_property(nullptr, "x"), nullptr);
    EXPECT_EQ(ui_node_string(nullptr, "x"), nullptr);
    EXPECT_EQ(ui_node_number(nullptr, "x", 3), 3);
    EXPECT_EQ(ui_node_children(nullptr, nullptr), 0);
}

TEST(UiLayout, TokensNumbersAndStrings)
{
    UiLayoutNode *node = parse("W { v digit {1.5 -2 +.5 1e3 12}}\n");
    ASSERT_NE(node, nullptr);
    double v[8];
    ASSERT_EQ(ui_node_numbers(node, "v", v, 8), 5);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], -2);
    EXPECT_EQ(v[2], 0.5);
    EXPECT_EQ(v[3], 1000);
    EXPECT_EQ(v[4], 12); /* directly followed by the brace */
    EXPECT_EQ(ui_node_numbers(node, "v", v, 2), 2);
    ui_layout_free(node);

    node = parse("W { s string {\"two\nlines\" \"second\"} }");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(ui_node_string(node, "s"), "two\nlines");
    ui_layout_free(node);

    /* the text need not be terminated: the parser stops at the length */
    const char text[] = "W { n digit {42} }garbage";
    // 18 characters end just after the closing brace. Reading on into "garbage" would meet a
    // second top-level item and fail the parse.
    node = ui_layout_parse(text, 18, nullptr, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ui_node_number(node, "n", 0), 42);
    ui_layout_free(node);
}

TEST(UiLayout, ChildrenList)
{
    UiLayoutNode *node = parse("Page { children [999] { Box { name string {\"a\"} } } }");
    ASSERT_NE(node, nullptr);
    UiLayoutNode *const *kids = nullptr;
    EXPECT_EQ(ui_node_children(node, &kids), 1); /* the bracketed size is ignored */
    EXPECT_STREQ(kids[0]->name, "Box");
    ui_layout_free(node);

    /* a property named children before the list hides it */
    node = parse("Page { children digit {3} children [1] { Box {} } }");
    ASSERT_NE(node, nullptr);
    // kids still holds the pointer from the tree just freed, so the call must set it to null even
    // when it returns 0.
    EXPECT_EQ(ui_node_children(node, &kids), 0);
    EXPECT_EQ(kids, nullptr);
    ui_layout_free(node);

    /* many children keep their text order */
    std::string many = "Page { children [300] {";
    for (int i = 0; i < 300; i++)
        many.append(" T { name string {\"t").append(std::to_string(i)).append("\"} }");
    many += " } }";
    node = parse(many);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(ui_node_children(node, &kids), 300);
    for (int i = 0; i < 300; i++) {
        char want[16];
        snprintf(want, sizeof want, "t%d", i);
        ASSERT_STREQ(ui_node_string(kids[i], "name"), want);
    }
    ui_layout_free(node);
}

TEST(UiLayout, ColoursRepeatAndSwap)
{
    UiLayoutNode *node = parse("F { three [3] { RGBA {1 1 1 1} RGBA {2 2 2 2} RGBA {3 3 3 3} } "
                               "four [4] { RGBA {1 0 0 0} RGBA {2 0 0 0} RGBA {3 0 0 0} RGBA {4 0 0 0} } "
                               "short [1] { RGBA {9 9 9} } }");
    ASSERT_NE(node, nullptr);
    uint8_t c[4][4];
    // The third colour is repeated in the fourth corner: 1, 2, 3 becomes 1, 2, 3, 3.
    EXPECT_EQ(ui_node_colors(node, "three", c), 3);
    EXPECT_EQ(c[2][0], 3);
    EXPECT_EQ(c[3][0], 3);
    EXPECT_EQ(ui_node_colors(node, "four", c), 4);
    EXPECT_EQ(c[0][0], 1);
    EXPECT_EQ(c[1][0], 2);
    EXPECT_EQ(c[2][0], 4); /* clockwise file order to TL, TR, BL, BR */
    EXPECT_EQ(c[3][0], 3);
    EXPECT_EQ(ui_node_colors(node, "short", c), 0); /* fewer than four items */
    ui_layout_free(node);
}

TEST(UiLayout, FindNamed)
{
    // A node's name field is the word before its brace, while the search compares the string in
    // its name property. The root itself counts, and a null type leaves the type open.
    UiLayoutNode *node = parse("Root { name string {\"root\"} children [2] { "
                               "Box { name string {\"target\"} } "
                               "Text { name string {\"target\"} children [1] { Text { name string {\"deep\"} } } } } }");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ui_node_find_named(node, nullptr, "root"), node);
    const UiLayoutNode *t = ui_node_find_named(node, "Text", "target");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "Text");
    // Both children are named target; without a type the earlier one in the text wins.
    EXPECT_STREQ(ui_node_find_named(node, nullptr, "target")->name, "Box");
    EXPECT_NE(ui_node_find_named(node, "Text", "deep"), nullptr);
    // The type must fit the node found: deep belongs to a Text, so asking for a Box gives null.
    EXPECT_EQ(ui_node_find_named(node, "Box", "deep"), nullptr);
    ui_layout_free(node);
}
