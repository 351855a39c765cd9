/*
 * Texts of keys and widgets: the built-in storage texts, the rewording of
 * memory-card phrases, page categories of the text table, and prompt
 * tokens by prompt style.
 */
#include "ui/ui.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_rt03.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_support.h"
#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// Owns one project and the volume it was loaded from. Both pointers start as null and TearDown
// runs even after a failed load. The project is destroyed before its volume, and dir is a member
// so that it outlives both.
class UiTextTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        ui_destroy_project(project);
        disc_close_volume(volume);
    }
    // Builds a project of two pages, "Top" (page 0) and "Second" (page 1), around the given text
    // categories. Call it once per test: a second call would overwrite both pointers, and TearDown
    // would release just the last pair.
    UiProject *load(const std::vector<FixtureRt03Category> &texts)
    {
        FixtureProject p;
        p.name = "vxmode";
        p.layout = fixture_project_layout({{"Top", ""}, {"Second", ""}});
        p.text_table = fixture_rt03_write(texts);
        FixtureVolume fv;
        p.add_to(fv);
        project = ui_test_load_project(dir, fv, "vxmode", &volume);
        return project;
    }
    // The page decides which "::" category a key is looked up in later. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value, so a failed build still returns null
    // to the caller.
    UiWidget *widget(const std::string &text, int32_t page = 0)
    {
        UiWidget *w = ui_widget_from_text(project, page, text.c_str());
        EXPECT_NE(w, nullptr) << text;
        return w;
    }
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
};

TEST(UiStorageWording, PhrasesAndSuffix)
{
    // Matching ignores case, allows blanks, tabs, newlines, underscores and hyphens between the
    // two words, and swallows a following "(KZ7)". A plural "s" is not part of the phrase, so it
    // stays behind the replacement: "memcards" gives "local storages".
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Save to MEMORY CARD (KZ7) now", "Save to local storage now"},
        {"memory_card full", "local storage full"},
        {"a Memory - Card here", "a local storage here"},
        {"MemCard (kz7)", "local storage"},
        {"memory\t\ncard", "local storage"},
        {"two memcards and memory card", "two local storages and local storage"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(ui_storage_wording(c.in), c.out) << c.in;

    const char *unchanged[] = {"memories of a card", "Saved (KZ7)", "", "memory", "card memory"};
    // EXPECT_EQ on two char pointers compares addresses: a text without a phrase comes back as the
    // very same pointer, not as a copy. The suffix alone does not count as a phrase.
    for (const char *t : unchanged)
        EXPECT_EQ(ui_storage_wording(t), t) << t;
    EXPECT_EQ(ui_storage_wording(nullptr), nullptr);
}

TEST(UiStorageWording, RingAndLongTexts)
{
    /* A result stays valid for 31 further calls. */
    const char *first = ui_storage_wording("memcard 0");
    char text[32];
    for (int i = 1; i <= 31; i++) {
        snprintf(text, sizeof text, "memcard %d", i);
        ui_storage_wording(text);
    }
    EXPECT_STREQ(first, "local storage 0");
    // This is the 33rd call counting the first one, so it lands in the buffer that `first` points
    // to and the old result changes under its holder.
    ui_storage_wording("memcard 32");
    EXPECT_STREQ(first, "local storage 32");

    /* Copies stop at 8,191 bytes; a phrase that would not fit whole ends the copy. */
    std::string longer = "memcard" + std::string(9000, 'x');
    // The replacement would make 13 + 9000 = 9013 bytes, so the plain tail is cut at the limit.
    EXPECT_EQ(strlen(ui_storage_wording(longer.c_str())), 8191u);
    // After 13 + 8170 = 8183 bytes just 8 are left, too few for the 13 of a second "local
    // storage". The copy ends there instead of showing half a phrase.
    std::string tail = "memcard" + std::string(8170, 'y') + "memcard";
    const char *cut = ui_storage_wording(tail.c_str());
    EXPECT_EQ(strlen(cut), 13u + 8170u);
    EXPECT_EQ(std::string(cut).substr(0, 13), "local storage");
}

// The lookup order shows in the results: an invalid project or page gives null, then built-in
// texts win over the table, and table texts are reworded on the way out.
TEST_F(UiTextTest, TranslationOrder)
{
    ASSERT_NE(load({{"::Top",
                     {{"no_memorycard", "from the table"},
                      {"Greeting", "Hello"},
                      {"Saving", "Saving to memory card (KZ7)..."},
                      {"TOOLTIP|Load", "Load from a memory card"},
                      {"Slot2", "memcard slot 2"},
                      {"Plain", "Not on cards"}}},
                    {"::Second", {{"Greeting", "Second hello"}}},
                    {"Other", {{"Greeting", "Other hello"}}}}),
              nullptr);
    // The table has its own entry for this key, yet the built-in text is returned.
    EXPECT_STREQ(ui_translate(project, 0, nullptr, "no_memorycard"),
                 "No player profile selected.\nCreate or load a profile to save your progress.");
    EXPECT_STREQ(ui_translate(project, 1, "Other", "n_kbfree_slot_n"), "%K free : Hard Disk%_");
    EXPECT_STREQ(ui_translate(project, 0, nullptr, "Greeting"), "Hello");
    // With no category named, the page supplies it: page 1 is "Second", so "::Second" is searched.
    // A named category, as in the next check, takes the place of the page's own.
    EXPECT_STREQ(ui_translate(project, 1, nullptr, "Greeting"), "Second hello");
    EXPECT_STREQ(ui_translate(project, 1, "Other", "Greeting"), "Other hello");
    EXPECT_STREQ(ui_translate(project, 0, nullptr, "Saving"), "Saving to local storage...");
    // The whole text is replaced here. Rewording by phrase alone would have given "Load from a
    // local storage", and "local storage slot 2" for the next key.
    EXPECT_STREQ(ui_translate(project, 0, nullptr, "TOOLTIP|Load"), "Load a garage from a saved local player profile.");
    EXPECT_STREQ(ui_translate(project, 0, nullptr, "Slot2"), "Load a garage from a saved local player profile.");
    EXPECT_STREQ(ui_translate(project, 0, nullptr, "Plain"), "Not on cards");
    EXPECT_EQ(ui_translate(project, 0, nullptr, "Missing"), nullptr);
    EXPECT_EQ(ui_translate(project, 0, nullptr, nullptr), nullptr);
    // The project has pages 0 and 1, so 2 is just past the end.
    EXPECT_EQ(ui_translate(project, 2, nullptr, "Greeting"), nullptr);
    // The page is checked before the built-in texts, so even a key that needs no table gives null
    // on a bad page.
    EXPECT_EQ(ui_translate(project, -1, nullptr, "no_memorycard"), nullptr);
    EXPECT_EQ(ui_translate(nullptr, 0, nullptr, "no_memorycard"), nullptr);
}

TEST_F(UiTextTest, WidgetTexts)
{
    ASSERT_NE(load({{"::Top", {{"Greeting", "Hello"}}}, {"::Second", {{"Greeting", "Second"}}}}), nullptr);
    // A widget's own text beats its key, and it is reworded like a table text.
    EXPECT_STREQ(ui_widget_text(project, widget("TextFace { text string {\"On memory card\"} key string {\"Greeting\"} }")),
                 "On local storage");
    EXPECT_STREQ(ui_widget_text(project, widget("TextFace { key string {\"Greeting\"} }")), "Hello");
    EXPECT_STREQ(ui_widget_text(project, widget("TextFace { key string {\"Greeting\"} }", 1)), "Second");
    UiWidget *moved = widget("TextFace { key string {\"Greeting\"} }");
    // The key is resolved through resource_page at the time of the call. With no page 7 the lookup
    // fails, and ui_widget_text turns that into an empty string where ui_translate gives null.
    moved->resource_page = 7;
    EXPECT_STREQ(ui_widget_text(project, moved), "");
    EXPECT_STREQ(ui_widget_text(project, widget("TextFace { key string {\"Nothing\"} }")), "");
    EXPECT_STREQ(ui_widget_text(project, widget("TextFace { }")), "");
    EXPECT_STREQ(ui_widget_text(project, nullptr), "");
}

TEST_F(UiTextTest, PromptTokensByStyle)
{
    ASSERT_NE(load({}), nullptr);
    // "z" is no token letter and the last %B has no letter at all, so both must survive every
    // style unchanged.
    UiWidget *w = widget("TextFace { text string {\"%Be go %Bz, %Bc or %B\"} }");
    // Style 0 leaves the tokens as written.
    ui_set_prompt_style(project, 0);
    EXPECT_STREQ(ui_display_text(project, w), "%Be go %Bz, %Bc or %B");
    ui_set_prompt_style(project, 2);
    const char *pad = ui_display_text(project, w);
    EXPECT_STREQ(pad, "[A] go %Bz, [Y] or %B");
    EXPECT_EQ(ui_display_text(project, w), pad); /* cached for the same text and style */
    ui_set_prompt_style(project, 1);
    EXPECT_STREQ(ui_display_text(project, w), "[Enter] go %Bz, [F4] or %B");
    // A style number outside the known ones reads like style 1, the keyboard.
    ui_set_prompt_style(project, 5);
    EXPECT_STREQ(ui_display_text(project, w), "[Enter] go %Bz, [F4] or %B");

    struct Case {
        char letter;
        const char *keyboard, *pad;
    } cases[] = {{'a', "[Pause]", "[Menu]"}, {'b', "[Delete]", "[Back]"}, {'c', "[F4]", "[Y]"},
                 {'d', "[Esc]", "[B]"},      {'e', "[Enter]", "[A]"},     {'f', "[Insert]", "[X]"}};
    for (const Case &c : cases) {
        // The leading "x" puts the token in the middle of the text, so the check also covers what
        // is copied before it.
        std::string text = std::string("TextFace { text string {\"x%B") + c.letter + "\"} }";
        UiWidget *t = widget(text);
        ui_set_prompt_style(project, 1);
        EXPECT_EQ(std::string(ui_display_text(project, t)), std::string("x") + c.keyboard);
        ui_set_prompt_style(project, 2);
        EXPECT_EQ(std::string(ui_display_text(project, t)), std::string("x") + c.pad);
    }

    /* A changed text rebuilds the cache. */
    ui_set_prompt_style(project, 2);
    // The widget's text is heap memory released with free, so its replacement has to come from
    // strdup and not be a literal.
    free(w->text);
    w->text = strdup("%Bd");
    EXPECT_STREQ(ui_display_text(project, w), "[B]");
}

TEST_F(UiTextTest, BrokenFormWhileCurrent)
{
    ASSERT_NE(load({}), nullptr);
    UiWidget *w = widget("TextFace { text string {\"one two\"} }");
    // wrapped_text is shown only while wrap_source still equals the current text. Both are set by
    // hand here, so no line breaking has to run.
    w->wrapped_text = strdup("one\ntwo");
    w->wrap_source = strdup("one two");
    EXPECT_STREQ(ui_display_text(project, w), "one\ntwo");
    free(w->text);
    // wrap_source still says "one two", so the stale broken form is passed over and the new text
    // is shown.
    w->text = strdup("three");
    EXPECT_STREQ(ui_display_text(project, w), "three");
}

} // namespace
