/*
 * The scripts' page transition objects: their members, the period the
 * methods use, the colour fade with and without frames to wait through,
 * the members a cross or block transition copies into the animator, and
 * the block seed carried from one transition to the next.
 */
#include "menu_page_support.h"

#include <cmath>
#include <cstring>

namespace {

class MenuTransitionTest : public MenuPageTest {
  protected:
    std::vector<float> waited;

    void SetUp() override
    {
        MenuPageTest::SetUp();
        open_pages("arcade", "ArcadeProject", {{"Page", ""}});
    }

    AdhocObject *make(const char *cls)
    {
        AdhocValue out;
        EXPECT_EQ(call(path({"main", "menu"}), cls, {}, &out), 0);
        return adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    }

    void set(AdhocObject *o, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, o, name, &v); }
    void run(AdhocObject *o, const char *method) { ASSERT_EQ(call(o, method, {}), 0) << method; }

    /* a wait hook that runs the toolkit's frames for the time asked */
    static void frames_wait(MenuHost *h, float seconds, void *user)
    {
        MenuTransitionTest *t = static_cast<MenuTransitionTest *>(user);
        t->waited.push_back(seconds);
        for (float left = seconds; left > 0; left -= 1.0f / 60.0f)
            ui_update(h->ui, menu_get_current_page(h), 1.0f / 60.0f);
    }
    void install_frames() { menu_set_wait_hook(host, frames_wait, this); }
};

TEST_F(MenuTransitionTest, ConstructorsSetTheirMembers)
{
    struct Case {
        const char *cls;
        const char *member;
        double value;
    } cases[] = {
        {"MColorTransition", "period", 0.25},     {"MCrossTransition", "period", 0.5},
        {"MCrossTransition", "type", 1},          {"MCrossTransition", "with_black", 1},
        {"MCrossTransition", "opacity", 0.1},     {"MCrossTransition", "magnify_ratio", 0.5},
        {"MCrossTransition", "magnify_diff", 0},  {"MBlockTransition", "period", 0.125},
        {"MBlockTransition", "_block_seed", 305419896}, {"MBlockTransition", "range", 0.125},
        {"MBlockTransition", "slope", 2.0},       {"MBlockTransition", "columns", 32},
        {"MBlockTransition", "rows", 24},
    };
    for (const Case &c : cases) {
        AdhocObject *o = make(c.cls);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(adhoc_object_name(o), c.cls);
        AdhocValue v = member(o, c.member);
        EXPECT_NEAR(adhoc_to_double(&v), c.value, 1e-6) << c.cls << "." << c.member;
    }
    /* the colour fade has only its period; every class has the five methods */
    AdhocObject *color = make("MColorTransition");
    EXPECT_EQ(member(color, "columns").tag, ADHOC_NIL);
    for (const char *m : {"panIn", "panOut", "panOutIn", "syncIn", "syncOut"})
        EXPECT_NE(member(make("MBlockTransition"), m).tag, ADHOC_NIL) << m;
    /* context.transition is a colour fade */
    AdhocObject *context_transition = member_object(host->context_module, "transition");
    ASSERT_NE(context_transition, nullptr);
    EXPECT_STREQ(adhoc_object_name(context_transition), "MColorTransition");
}

TEST_F(MenuTransitionTest, OutOfRangePeriodsUseAQuarterSecond)
{
    struct Case {
        double period;
        float seconds;
    } cases[] = {{3.0, 0.25f}, {-1, 0.25f}, {NAN, 0.25f}, {INFINITY, 0.25f}, {2.0, 2.0f}, {0.5, 0.5f}};
    AdhocObject *fade = make("MColorTransition");
    for (const Case &c : cases) {
        set(fade, "period", num(c.period));
        run(fade, "panOut");
        EXPECT_FLOAT_EQ(host->ui->fade_seconds, c.seconds) << c.period;
        EXPECT_EQ(host->ui->fade_to, 1.0f);
    }
}

TEST_F(MenuTransitionTest, ColourFadeCoversAndLeavesTheUncoverToTheEntry)
{
    AdhocObject *fade = make("MColorTransition");
    ui_start_fade(host->ui, 0, 0, 0); /* the first page's cover taken off */
    /* without frames to wait through, panOutIn starts the cover and returns */
    run(fade, "panOutIn");
    EXPECT_EQ(host->pending_fade, 0.25f);
    EXPECT_GT(ui_fade_remaining(host->ui), 0.0f);
    host->pending_fade = 0;

    /* with frames, it waits until the page is covered */
    install_frames();
    ui_start_fade(host->ui, 0, 0, 0);
    run(fade, "panOutIn");
    EXPECT_EQ(ui_fade_value(host->ui), 1.0f);
    EXPECT_EQ(ui_fade_remaining(host->ui), 0.0f);
    ASSERT_FALSE(waited.empty());
    EXPECT_EQ(host->pending_fade, 0.25f);

    /* period 0: nothing covered, nothing pending */
    set(fade, "period", num(0));
    run(fade, "panOutIn");
    EXPECT_EQ(ui_fade_value(host->ui), 0.0f);
    EXPECT_EQ(host->pending_fade, 0.0f);

    /* panIn inside a page entry holds the page covered for the host */
    set(fade, "period", num(0.5));
    host->page_entry_depth = 1;
    run(fade, "panIn");
    EXPECT_EQ(ui_fade_value(host->ui), 1.0f);
    EXPECT_EQ(host->pending_fade, 0.5f);
    host->page_entry_depth = 0;
    host->pending_fade = 0;
    run(fade, "panIn");
    EXPECT_EQ(host->ui->fade_from, 1.0f);
    EXPECT_EQ(host->ui->fade_to, 0.0f);
    waited.clear();
    run(fade, "syncIn");
    EXPECT_FALSE(waited.empty());
    EXPECT_EQ(ui_fade_value(host->ui), 0.0f);
}

TEST_F(MenuTransitionTest, BlockTransitionClampsItsGridAndCarriesItsSeed)
{
    AdhocObject *block = make("MBlockTransition");
    set(block, "columns", integer(100));
    set(block, "rows", integer(0));
    run(block, "panIn");
    UiTransition *t = ui_get_transition(host->ui);
    EXPECT_EQ(t->type, 2);
    EXPECT_EQ(t->columns, 32);
    EXPECT_EQ(t->rows, 1);
    std::vector<float> first;
    for (int i = 0; i < 32; i++)
        first.push_back(t->cells[i].timer);
    int64_t seed = member(block, "_block_seed").payload.i;
    EXPECT_NE(seed, 305419896);
    EXPECT_EQ((uint32_t)seed, t->seed);

    run(block, "panIn");
    std::vector<float> second;
    for (int i = 0; i < 32; i++)
        second.push_back(t->cells[i].timer);
    EXPECT_NE(first, second);

    /* panIn outside a page entry settles at once; inside one it is left to the host */
    EXPECT_EQ(t->state, 2);
    host->page_entry_depth = 1;
    run(block, "panIn");
    EXPECT_EQ(host->pending_fade, -1.0f);
    EXPECT_EQ(t->state, 1);
    host->page_entry_depth = 0;
}

TEST_F(MenuTransitionTest, CrossTransitionCopiesItsMembers)
{
    AdhocObject *cross = make("MCrossTransition");
    set(cross, "type", num(3.7));
    set(cross, "with_black", truth(false));
    set(cross, "opacity", num(0.4));
    set(cross, "magnify_ratio", num(0.75));
    set(cross, "magnify_diff", num(2));
    set(cross, "range", num(0.5));
    set(cross, "slope", num(-1));
    set(cross, "period", num(0.5));
    install_frames();
    run(cross, "panOutIn");
    UiTransition *t = ui_get_transition(host->ui);
    EXPECT_EQ(t->type, 1);
    EXPECT_EQ(t->effect, 3);
    EXPECT_EQ(t->darken, 0);
    EXPECT_FLOAT_EQ(t->trail_alpha, 0.75f);
    EXPECT_FLOAT_EQ(t->inset, 2.0f);
    EXPECT_FLOAT_EQ(t->spread, 0.5f);
    EXPECT_FLOAT_EQ(t->sweep, -1.0f);
    EXPECT_EQ(host->pending_fade, -1.0f);
    ASSERT_EQ(waited.size(), 1u);
    EXPECT_FLOAT_EQ(waited[0], 0.016666668f);
}

} // namespace
