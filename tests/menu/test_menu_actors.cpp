/*
 * The scripts' widget animators under a fixed 1/60 s step: fades in whole
 * frames, moves by a share of the distance, blinks that wait for the
 * widget to be drawn, eased scales and turns, anchors and chases, their
 * properties, methods, scroll-arrow pairing, cursor parking and life with
 * the collector.
 */
#include "menu_page_support.h"

#include <cmath>

namespace {

// Fifteen of these steps make 0.25 s, the default period of a fade, which is where the fifteenths
// in the expected opacities come from.
const float kFrame = 1.0f / 60.0f;

// The expected positions below start from these numbers, above all Box at 100, 40. Button sits
// inside Panel so that a focused widget can have a moving parent.
const char *kPage = "children [3] {"
                    " ImageFace { name string {\"Box\"} geometry rectangle {100 40 50 20} }"
                    " ImageFace { name string {\"Other\"} geometry rectangle {300 200 10 10} }"
                    " Composite { name string {\"Panel\"} geometry rectangle {0 0 640 100} children [1] {"
                    "   ImageFace { name string {\"Button\"} } } }"
                    "}";

// Makes actors through the script environment, as a menu script would, and steps them by hand
// without drawing. Tests check the widget's fields for the visible effect and the actor's record
// for state that scripts do not see.
class MenuActorTest : public MenuPageTest {
  protected:
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // Both pages have the same layout, so find() returns a different widget of the same name
        // once the second page is on top.
        open_pages("arcade", "ArcadeProject", {{"Page", kPage}, {"Second", kPage}});
    }

    /* main.menu.<cls>(args); the actor object, null after a failure */
    AdhocObject *make(const char *cls, const std::vector<AdhocValue> &args, int *rc = nullptr)
    {
        // The answer starts as nil so that it has a defined value even when the constructor fails
        // before writing one.
        AdhocValue out;
        adhoc_make_nil(&out);
        int r = call(path({"main", "menu"}), cls, args, &out);
        if (rc)
            *rc = r;
        return r < 0 ? nullptr : adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    }

    // The record belongs to the script object and goes with it, so the pointer is good only while
    // that object is alive.
    static MenuActor *record(AdhocObject *actor) { return (MenuActor *)adhoc_object_user_data(actor); }

    // Values pass through the script's member setter, so an actor can act on them at once or
    // refuse them, as the tests of "out" and "ratio" show.
    void set(AdhocObject *actor, const char *name, const AdhocValue &v) { adhoc_set_member(host->vm, actor, name, &v); }
    void run(AdhocObject *actor, const char *name) { ASSERT_EQ(call(actor, name, {}), 0) << name; }
    void steps(int n)
    {
        for (int i = 0; i < n; i++)
            menu_step_actors(host, kFrame);
    }
};

double number(const AdhocValue &v)
{
    return adhoc_to_double(&v);
}

TEST_F(MenuActorTest, FadeRestartsAndFadesInWholeFrames)
{
    UiWidget *box = find("Box");
    AdhocObject *fade = make("MFadeActor", {widget_value(box)});
    ASSERT_NE(fade, nullptr);
    /* a new fade already sits at its target */
    steps(5);
    EXPECT_EQ(box->opacity, 1.0f);

    run(fade, "restart");
    EXPECT_EQ(box->opacity, 0.0f);
    // Each step adds 1/15, so after fourteen the opacity is about 0.933 and only the next one
    // reaches 1.
    steps(14);
    EXPECT_LT(box->opacity, 1.0f);
    EXPECT_NEAR(box->opacity, 14.0f / 15.0f, 1e-5);
    steps(1);
    EXPECT_EQ(box->opacity, 1.0f);

    /* "out" fades it back; going down, the sum of fifteen float steps stays
     * a hair above 0, so the sixteenth frame lands on it */
    set(fade, "out", truth(true));
    steps(15);
    EXPECT_NEAR(box->opacity, 0.0f, 1e-6);
    steps(1);
    EXPECT_EQ(box->opacity, 0.0f);
    // Further steps at the end of the fade must leave the opacity alone.
    steps(3);
    EXPECT_EQ(box->opacity, 0.0f);

    /* warp jumps to the end of the present direction, reset to its start */
    run(fade, "reset");
    EXPECT_EQ(box->opacity, 1.0f);
    run(fade, "warp");
    EXPECT_EQ(box->opacity, 0.0f);
}

TEST_F(MenuActorTest, RepeatingFadeHoldsAtBothEnds)
{
    UiWidget *box = find("Box");
    AdhocObject *fade = make("MFadeActor", {widget_value(box), num(1), num(0)});
    set(fade, "repeat", truth(true));
    set(fade, "over", num(0.5));
    EXPECT_NEAR(number(member(fade, "over")), 0.5, 1e-9); /* also a plain member */
    set(fade, "out", truth(true));
    /* the runs of frames at each end and in between */
    std::vector<std::pair<float, int>> runs;
    // A fade takes about 15 frames and a hold 31, so a full cycle is about 92 frames and 200 steps
    // cover two of them.
    for (int i = 0; i < 200; i++) {
        steps(1);
        float o = box->opacity;
        // The ends are compared exactly: an opacity a hair above 0 still counts as in between, so
        // a hold begins only when the fade has truly arrived.
        float kind = o == 0.0f ? 0.0f : o == 1.0f ? 1.0f : 0.5f;
        if (runs.empty() || runs.back().first != kind)
            runs.push_back({kind, 0});
        runs.back().second++;
    }
    // The last run is cut off by the end of the loop. A fifth run proves that the fourth, whose
    // length is checked below, is complete.
    ASSERT_GE(runs.size(), 5u);
    std::string text;
    for (auto &r : runs)
        text += std::to_string(r.first) + "x" + std::to_string(r.second) + " ";
    EXPECT_EQ(runs[0].first, 0.5f) << text;
    EXPECT_EQ(runs[1].first, 0.0f) << text;
    EXPECT_EQ(runs[1].second, 31) << text; /* the hold of 0.5 s after the frame that arrived */
    EXPECT_EQ(runs[3].first, 1.0f) << text;
    EXPECT_EQ(runs[3].second, 31) << text;
}

TEST_F(MenuActorTest, MoveActorSlidesAndParksTheCursorOffScreen)
{
    /* a stack two deep, the focus on a button inside the panel */
    host->pending_page = 1;
    host->pending_op = MENU_OP_PUSH;
    // The two fields above only ask for the push; this call carries it out, and from here find()
    // searches the second page.
    menu_apply_pending(host);
    ASSERT_EQ(menu_get_page_depth(host), 2);
    UiWidget *panel = find("Panel"), *button = find("Button");
    // Index 1 is the pushed page. With the focus on Button, moving Panel carries the focused
    // widget along, which is the condition for parking the cursor.
    host->page_focus[1] = button;

    AdhocObject *move = make("MMoveActor", {widget_value(panel), num(0), num(480)});
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(number(member(move, "destinationX")), 0.0);
    EXPECT_EQ(number(member(move, "destinationY")), 480.0);
    set(move, "out", truth(true));
    // The cursor is parked as soon as "out" is set, before any step has moved the panel.
    EXPECT_EQ(host->ui->cursor_parked, 1);
    steps(1);
    // A step covers 0.3 of the distance that is left: 480 * 0.3 = 144 first, then 144 + 336 * 0.3
    // = 244.8.
    EXPECT_FLOAT_EQ(panel->y, 480.0f * 0.3f);
    steps(1);
    EXPECT_FLOAT_EQ(panel->y, 144.0f + (480.0f - 144.0f) * 0.3f);
    EXPECT_EQ(panel->zoom, 1.0f);

    set(move, "out", truth(false));
    EXPECT_EQ(host->ui->cursor_parked, 0);
    // After 60 steps only 0.7 to the power of 60 of the way back is left, far below the tolerance
    // of 0.01.
    steps(60);
    EXPECT_NEAR(panel->y, 0.0f, 0.01f);

    /* a widget outside the focused chain leaves the cursor alone */
    AdhocObject *other = make("MMoveActor", {widget_value(find("Other")), num(300), num(-50)});
    set(other, "out", truth(true));
    EXPECT_EQ(host->ui->cursor_parked, 0);
}

TEST_F(MenuActorTest, MoveAndScaleDestinations)
{
    UiWidget *box = find("Box");
    // `out` lists x, y and the third channel, zoom for a move. A single number serves both axes,
    // so {100} gives 100, 100. A third number that is missing or negative becomes 1, and a move
    // without numbers goes to 0, 0.
    struct Case {
        const char *cls;
        std::vector<double> args;
        float out[3];
    } cases[] = {
        {"MMoveActor", {100}, {100, 100, 1}},
        {"MMoveActor", {10, 20}, {10, 20, 1}},
        {"MMoveActor", {10, 20, 2}, {10, 20, 2}},
        {"MMoveActor", {10, 20, -2}, {10, 20, 1}},
        {"MMoveActor", {}, {0, 0, 1}},
        {"MScaleActor", {3}, {3, 3, 1}},
    };
    for (const Case &c : cases) {
        std::vector<AdhocValue> args = {widget_value(box)};
        for (double a : c.args)
            args.push_back(num(a));
        AdhocObject *actor = make(c.cls, args);
        ASSERT_NE(actor, nullptr) << c.cls;
        for (int ch = 0; ch < 3; ch++)
            EXPECT_EQ(record(actor)->out_value[ch], c.out[ch]) << c.cls << " " << c.args.size() << " ch " << ch;
        // The second letter of the class name tells MMoveActor from MScaleActor. The current value
        // starts from the widget itself, Box's x of 100 or its present scale, not from the
        // destination.
        EXPECT_EQ(record(actor)->current[0], c.cls[1] == 'M' ? 100.0f : box->scale_x);
    }
}

TEST_F(MenuActorTest, RotateDestinationTurnsByRepeat)
{
    // The flag picks the direction of the turn, and the destination is shifted by a full circle to
    // suit: 350 with false becomes 350 - 360 = -10, and -30 with true becomes -30 + 360 = 330. A
    // destination already on the right side stays as it is.
    struct Case {
        std::vector<AdhocValue> extra;
        double destination;
        float target;
    } cases[] = {
        {{}, 350, 350},              /* repeat without a2: turn up */
        {{truth(false)}, 350, -10},  /* the other way round */
        {{truth(true)}, -30, 330},
        {{truth(false)}, -30, -30},
    };
    UiWidget *box = find("Box");
    for (const Case &c : cases) {
        std::vector<AdhocValue> args = {widget_value(box), num(0)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        AdhocObject *rotate = make("MRotateActor", args);
        ASSERT_NE(rotate, nullptr);
        set(rotate, "destination", num(c.destination));
        // A rotate actor keeps its destination in in_value, whereas the numbers given to a move or
        // scale constructor land in out_value.
        EXPECT_EQ(record(rotate)->in_value[0], c.target) << c.destination;
        steps(200);
        EXPECT_EQ(box->rotation, c.target) << c.destination; /* eased, then snapped */
        // The actor outlives this pass of the loop until it is collected, so it has to be stopped
        // or it would go on turning the same box during the next case.
        run(rotate, "stop");
    }
}

TEST_F(MenuActorTest, BlinkFollowsItsPeriodAndWaitsForDrawing)
{
    UiWidget *box = find("Box");
    AdhocObject *blink = make("MBlinkActor", {widget_value(box)});
    set(blink, "period", num(0.5));
    std::vector<float> seen;
    // With a period of 0.5 s the box is shown for 30 frames and hidden for 30. The checks leave
    // out frames 29 and 59, where the sum of float steps may fall on either side of the change.
    for (int i = 0; i < 60; i++) {
        steps(1);
        seen.push_back(box->opacity);
    }
    EXPECT_EQ(seen[0], 1.0f);
    EXPECT_EQ(seen[28], 1.0f);
    EXPECT_EQ(seen[30], 0.0f);
    EXPECT_EQ(seen[58], 0.0f);

    /* once frames are drawn, a widget not drawn in the latest one freezes */
    host->ui->frame_stamp = 7;
    box->drawn_stamp = 6;
    float frozen = box->opacity;
    // The elapsed time is compared as well, because a blink that kept running could show the same
    // opacity again by chance.
    double elapsed = record(blink)->elapsed;
    steps(40);
    EXPECT_EQ(box->opacity, frozen);
    EXPECT_EQ(record(blink)->elapsed, elapsed);
    box->drawn_stamp = 7;
    steps(1);
    EXPECT_NE(record(blink)->elapsed, elapsed);
}

TEST_F(MenuActorTest, ChaseHopsInWholeDegreesAndStopsAtItsBase)
{
    UiWidget *box = find("Box");
    AdhocObject *chase = make("MChaseActor", {widget_value(box)});
    // The default advance is 8.5 degrees a frame, so a round takes 360 / 510, about 0.706 s.
    EXPECT_NEAR(number(member(chase, "period")), 360.0 / (8.5 * 60.0), 1e-6);
    // A new chase stands still at the widget's position until doStart.
    steps(10);
    EXPECT_EQ(box->x, 100.0f);
    EXPECT_EQ(box->y, 40.0f);

    run(chase, "doStart");
    steps(1);
    // The fraction is dropped on every frame and not carried over: 8.5 becomes 8, and 22 frames
    // give 22 * 8 = 176, not 187.
    EXPECT_EQ(record(chase)->angle, 8);
    EXPECT_FLOAT_EQ(box->y, 40.0f - sinf(8 * 0.017453292f) * 16.0f);
    steps(21);
    EXPECT_EQ(record(chase)->angle, 176);
    set(chase, "floating_range_x", num(4));
    steps(1);
    EXPECT_EQ(record(chase)->angle, 184 % 360);
    // Past 180 degrees the sine is negative, so the box sits slightly left of its base, at about
    // 99.72.
    EXPECT_FLOAT_EQ(box->x, 100.0f + sinf(184 * 0.017453292f) * 4.0f);

    run(chase, "doStop");
    // doStop puts the widget back at its base at once, without waiting for a step.
    EXPECT_EQ(box->x, 100.0f);
    EXPECT_EQ(box->y, 40.0f);
    steps(5);
    EXPECT_EQ(box->y, 40.0f);

    /* "period" sets the step; a bad one is ignored */
    set(chase, "period", num(0.5));
    // A round of 0.5 s is 30 frames, and 360 / 30 gives 12 degrees a frame.
    EXPECT_FLOAT_EQ(record(chase)->step, 12.0f);
    set(chase, "period", num(-1));
    EXPECT_FLOAT_EQ(record(chase)->step, 12.0f);
}

TEST_F(MenuActorTest, AnchorKeepsItsDistanceOnTheFollowedAxes)
{
    UiWidget *box = find("Box"), *other = find("Other");
    // The distance is taken when the anchor is made: Box is 200 left of Other. The single flag
    // follows x only, so moving Other to 350, 10 brings Box to 150 and leaves its y at 40.
    AdhocObject *anchor = make("MAnchorActor", {widget_value(box), widget_value(other), truth(true)});
    ASSERT_NE(anchor, nullptr);
    other->x = 350;
    other->y = 10;
    steps(1);
    EXPECT_EQ(box->x, 150.0f);
    EXPECT_EQ(box->y, 40.0f);
}

TEST_F(MenuActorTest, RejectedValuesAndConstructorErrors)
{
    UiWidget *box = find("Box");
    AdhocObject *fade = make("MFadeActor", {widget_value(box)});
    struct Case {
        const char *name;
        AdhocValue value;
    } rejected[] = {
        {"ratio", num(0)}, {"ratio", num(1.5)}, {"ratio", num(NAN)}, {"period", num(-1)},
        {"period", num(INFINITY)}, {"over", num(61)}, {"over", num(-1)},
    };
    for (const Case &c : rejected)
        set(fade, c.name, c.value);
    // The record must still hold the defaults after all the refused values. Zero is outside the
    // range of "ratio", but 1 is accepted below.
    EXPECT_FLOAT_EQ(record(fade)->ratio, 0.3f);
    EXPECT_FLOAT_EQ(record(fade)->period, 0.25f);
    EXPECT_EQ(record(fade)->over, 0.0f);
    set(fade, "ratio", num(1));
    EXPECT_FLOAT_EQ(number(member(fade, "ratio")), 1.0f);

    struct Error {
        const char *cls;
        std::vector<AdhocValue> args;
        const char *line;
    } errors[] = {
        {"MFadeActor", {}, "actor requires a widget"},
        {"MMoveActor", {num(3)}, "actor requires a widget"},
        {"MAnchorActor", {widget_value(box)}, "MAnchorActor requires two widgets"},
        {"MAnchorActor", {widget_value(box), num(1)}, "MAnchorActor requires two widgets"},
    };
    // Counted after the valid fade above was made, so an equal count at the end means that no
    // failed constructor left an actor behind.
    int32_t before = host->actor_count;
    for (const Error &e : errors) {
        int rc = 0;
        make(e.cls, e.args, &rc);
        EXPECT_LT(rc, 0) << e.cls;
        EXPECT_TRUE(saw_script_line(e.line)) << e.line;
    }
    EXPECT_EQ(host->actor_count, before);

    /* another class name answers a do-nothing object */
    AdhocValue out;
    AdhocValue arg = widget_value(box);
    // The native is called directly with the class name as its user data, because make() can reach
    // only names that main.menu has. An unknown class is reported as a script line, yet the call
    // succeeds, so a script using it carries on.
    ASSERT_EQ(menu_new_actor(host->vm, nullptr, (void *)"MSpinActor", 1, &arg, &out), 0);
    EXPECT_TRUE(saw_script_line("unsupported actor: MSpinActor"));
    EXPECT_EQ(call(adhoc_as_object(&out, ADHOC_KIND_OBJECT), "restart", {}), 0);
}

TEST_F(MenuActorTest, ActorsOfHiddenPagesWaitAndDroppedOnesEndAtCollection)
{
    UiWidget *box = find("Box");
    AdhocObject *move = make("MMoveActor", {widget_value(box), num(100), num(200)});
    set(move, "out", truth(true));
    /* the second page on top: the first page's actor waits */
    host->pending_page = 1;
    host->pending_op = MENU_OP_PUSH;
    menu_apply_pending(host);
    steps(3);
    EXPECT_EQ(box->y, 40.0f);
    // Lowering the depth by hand makes the first page current again without going through a
    // pending operation.
    host->page_depth = 1;
    steps(1);
    // The three steps spent waiting are not made up for: this one covers 0.3 of the 160 pixels, as
    // a first step would.
    EXPECT_FLOAT_EQ(box->y, 40.0f + 160.0f * 0.3f);

    /* nothing refers to the actor any more: it runs until the collector frees it */
    int32_t count = host->actor_count;
    move = nullptr;
    steps(1);
    EXPECT_GT(box->y, 40.0f + 160.0f * 0.3f);
    for (int i = 0; i < 25000; i++) /* past the collector's threshold */
        adhoc_new_array(host->vm);
    adhoc_collect_garbage(host->vm);
    // Collecting the script object also takes its actor out of the host, so later steps no longer
    // move the box, although it had not reached 200.
    EXPECT_EQ(host->actor_count, count - 1);
    float y = box->y;
    steps(3);
    EXPECT_EQ(box->y, y);
}

TEST_F(MenuActorTest, ScrollArrowFadesShowComplementaryStates)
{
    // Both glows have the same name, so each is reached through its own arrow. The box is attached
    // to the page before the fades are made.
    UiWidget *box = ui_widget_from_text(host->ui, 0,
                                        "ScrollBox { children [2] {"
                                        " Composite { name string {\"inc_arrow\"} children [1] {"
                                        "   ImageFace { name string {\"glow\"} } } }"
                                        " Composite { name string {\"dec_arrow\"} children [1] {"
                                        "   ImageFace { name string {\"glow\"} } } }"
                                        " } }");
    ASSERT_NE(box, nullptr);
    ui_append_child(root("Page"), box);
    UiWidget *inc = ui_find_child(ui_find_child(box, "inc_arrow"), "glow");
    UiWidget *dec = ui_find_child(ui_find_child(box, "dec_arrow"), "glow");
    AdhocObject *inc_fade = make("MFadeActor", {widget_value(inc)});
    AdhocObject *dec_fade = make("MFadeActor", {widget_value(dec)});
    ASSERT_TRUE(inc_fade && dec_fade);
    /* frames are drawn but the arrows were not: the dec arrow still runs */
    host->ui->frame_stamp = 3;
    // Only the dec fade is restarted; the inc glow follows as its complement. After six of fifteen
    // frames dec is at 0.4 and inc at 0.6.
    run(dec_fade, "restart");
    steps(6);
    EXPECT_NEAR(dec->opacity, 6.0f / 15.0f, 1e-5);
    EXPECT_NEAR(inc->opacity, 1.0f - dec->opacity, 1e-5);
    // The partner's direction is switched too: inc is marked as fading out while dec fades in.
    EXPECT_EQ(record(inc_fade)->out, 1);
}

} // namespace
