/*
 * Widget stepping and page transitions: tick accumulators at several
 * frame rates, easing and scrolling of lists, models and gliding widgets,
 * scroll bars, car clocks, the tooltip scroller, the transition animator
 * with its block grid, and the small numeric helpers.
 */
#include "ui/ui.h"
#include "ui/ui_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include "tests/ui/ui_support.h"
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

namespace {

// Drives the stepping code with chosen frame times and compares the resulting fields with values
// worked out by hand. Widget tests build a small tree from text, set its fields directly, call
// ui_step_widgets and read the fields back, so every expectation depends on how many 1/60 s ticks
// have run before it. Transition tests work on the one transition the project holds: start, step,
// release, then step until it is inactive. The number helpers and the marquee need no project and
// are tested on local values.
class UiStepTest : public UiPageTest {
};

// The accumulator holds the part of a tick left over between calls, and the return value is the
// number of whole ticks now due. At 60 ticks a second, 1/30 s gives 2.
TEST(UiTicks, FrameRatesAndBadTimes)
{
    double acc = 0;
    EXPECT_EQ(ui_tick_accumulate(&acc, 1.0f / 30.0f), 2);
    acc = 0;
    int64_t runs[4];
    for (int64_t &r : runs)
        r = ui_tick_accumulate(&acc, 1.0f / 120.0f);
    // Each call adds half a tick, so a pair yields one. The sums are checked in pairs, which
    // leaves open in which call of a pair the tick falls.
    EXPECT_EQ(runs[0] + runs[1], 1);
    EXPECT_EQ(runs[2] + runs[3], 1);
    // Start from a non-zero fraction so that a reset would show. A NaN or infinity that got into
    // acc would spoil all later sums.
    acc = 0.5;
    EXPECT_EQ(ui_tick_accumulate(&acc, NAN), 0);
    EXPECT_EQ(ui_tick_accumulate(&acc, INFINITY), 0);
    EXPECT_EQ(ui_tick_accumulate(&acc, -1.0f), 0);
    EXPECT_EQ(ui_tick_accumulate(&acc, 0.0f), 0);
    EXPECT_DOUBLE_EQ(acc, 0.5); /* the fraction is kept */
    /* 0.999999 counts as a whole tick */
    acc = 0.9999995;
    // 1e-9 s adds about 6e-8 of a tick, so the sum stays below 1 and the tick comes from the
    // 0.999999 threshold alone.
    EXPECT_EQ(ui_tick_accumulate(&acc, 1e-9f), 1);
    /* a stall of a day: every tick counted, at once */
    acc = 0;
    EXPECT_EQ(ui_tick_accumulate(&acc, 86400.0f), 86400 * 60);
    // What remains must lie below the threshold, or one more tick would already have been due.
    EXPECT_LT(acc, 0.999999);
}

TEST(UiNumbers, Helpers)
{
    // The step is signed and the result stops at the goal: 0.9 + 0.3 would be 1.2 and gives 1, 0.1
    // - 0.3 would be -0.2 and gives 0.
    EXPECT_FLOAT_EQ(ui_approach(0, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(ui_approach(0.9f, 1, 0.3f), 1);
    EXPECT_FLOAT_EQ(ui_approach(0.5f, 0, -0.3f), 0.2f);
    EXPECT_FLOAT_EQ(ui_approach(0.1f, 0, -0.3f), 0);

    // The return value is 1 when the step would pass the goal, not when it lands on it. 0.5 goes
    // to 0.75, then to exactly 1, both returning 0; the third call would reach 1.25, is held at 1
    // and returns 1.
    float v = 0.5f;
    EXPECT_EQ(ui_step_toward(&v, 1, 0.25f), 0);
    EXPECT_EQ(ui_step_toward(&v, 1, 0.25f), 0); /* lands exactly */
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_EQ(ui_step_toward(&v, 1, 0.25f), 1);
    EXPECT_FLOAT_EQ(v, 1);
    v = 0.2f;
    EXPECT_EQ(ui_step_toward(&v, 0, -0.3f), 1);
    EXPECT_FLOAT_EQ(v, 0);

    EXPECT_FLOAT_EQ(ui_lerp(2, 6, 0.25f), 3);
    // The values agree with 1 + t * t with t held at 1: 0.5 gives 1.25, and 3 gives 2 instead of
    // 10.
    EXPECT_FLOAT_EQ(ui_zoom_curve(0.5f), 1.25f);
    EXPECT_FLOAT_EQ(ui_zoom_curve(3), 2);
    EXPECT_FLOAT_EQ(ui_zoom_curve(0), 1);
    // 0.5 gives 64, which fits a scale where 128 stands for one; 3 would then be 384 and is held
    // at 255. NaN needs its own answer because converting it to an integer is undefined.
    EXPECT_EQ(ui_alpha_byte(0.5f), 64);
    EXPECT_EQ(ui_alpha_byte(3), 255);
    EXPECT_EQ(ui_alpha_byte(-1), 0);
    EXPECT_EQ(ui_alpha_byte(NAN), 0);

    UiFadeRecord fade = {0.5f};
    float value = 0;
    // 0.25 s of a 0.5 s fade gives 0.5. The step that completes the fade returns 1 once and clears
    // the duration, so the next call finds nothing to run and returns 0.
    EXPECT_EQ(ui_fade_step(&fade, &value, 0.25f), 0);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(ui_fade_step(&fade, &value, 0.5f), 1);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FLOAT_EQ(fade.duration, 0);
    EXPECT_EQ(ui_fade_step(&fade, &value, 0.5f), 0);
    // A negative duration fades out: value is still 1 here, and 2 s is more than the 1 s needed to
    // bring it down to 0.
    fade.duration = -1;
    EXPECT_EQ(ui_fade_step(&fade, &value, 2), 1);
    EXPECT_FLOAT_EQ(value, 0);

    const float rect[4] = {10, 20, 100, 50};
    int32_t px[4];
    // From 640 x 480 to 1280 x 720 the factors are 2 across and 1.5 down, so y 20 becomes 30 and
    // height 50 becomes 75.
    ui_rect_to_pixels(rect, 1280, 720, 0, px);
    EXPECT_EQ(px[0], 20);
    EXPECT_EQ(px[1], 30);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[3], 75);
    // With the flag set the vertical values are halved: 30 to 15, and 75 to 37 because 37.5 is
    // cut, not rounded up.
    ui_rect_to_pixels(rect, 1280, 720, 1, px);
    EXPECT_EQ(px[1], 15);
    EXPECT_EQ(px[3], 37);

    const float a[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3}, b[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    const float p[3] = {1, 2, 3};
    float out[3];
    // The result is a * p minus b * p: (1, 4, 9) - (2, 1, 3) = (-1, 3, 6). Both matrices are
    // symmetric, so the check does not tell row order from column order.
    ui_vector_difference(a, b, p, out);
    EXPECT_FLOAT_EQ(out[0], 1 - 2);
    EXPECT_FLOAT_EQ(out[1], 4 - 1);
    EXPECT_FLOAT_EQ(out[2], 9 - 3);
}

TEST_F(UiStepTest, CarouselMagnifiesAndScrolls)
{
    UiWidget *list = build("SelectBox { magnify_ratio digit {2} spacing digit {10} geometry rectangle {0 0 100 40} "
                           "children [5] {"
                           " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                           " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                           " Composite { geometry rectangle {0 0 50 20} } } }");
    ASSERT_TRUE(ui_is_carousel(list));
    list->selection = 0;
    /* the first step takes the goal at once */
    ui_step_widgets(project, list, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(list->children[0]->magnify, 2);
    EXPECT_FLOAT_EQ(list->children[1]->magnify, 1);
    EXPECT_EQ(list->scroll_valid, 1);
    EXPECT_FLOAT_EQ(list->scroll, ui_list_start_offset(list, 0));

    list->selection = 3;
    // Read the goal after changing the selection, on which it depends. It holds still while the
    // items ease, since the scroll must end on this very value.
    float goal = ui_list_start_offset(list, 0);
    float before = list->scroll;
    ui_step_widgets(project, list, 1.0f / 60.0f);
    // One tick closes a fifth of the gap, so the newly selected item goes from 1 to 1.2.
    EXPECT_FLOAT_EQ(list->children[3]->magnify, 1 + (2 - 1) * 0.19999999f);
    EXPECT_FLOAT_EQ(list->scroll, before + (goal - before) * 0.19999999f);
    int ticks = 1;
    // The loop ends on exact equality, which a fifth of an ever smaller gap need not reach in
    // floats, so the step has to settle on the goal. The limit of 200 keeps a failure from hanging
    // the test.
    while (list->scroll != goal && ticks < 200) {
        ui_step_widgets(project, list, 1.0f / 60.0f);
        ticks++;
    }
    EXPECT_GT(ticks, 5);
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(list->scroll, goal);

    /* a 1/30 s frame takes two ticks */
    list->selection = 0;
    UiWidget *item = list->children[0];
    // This item may still be shrinking from its earlier selection, so its current size is the
    // starting point. From 1 it would go to 1.2 and then 1.36.
    float m = item->magnify;
    ui_step_widgets(project, list, 1.0f / 30.0f);
    float once = m + (2 - m) * 0.19999999f;
    EXPECT_FLOAT_EQ(item->magnify, once + (2 - once) * 0.19999999f);
    /* a non-finite time runs nothing */
    float kept = item->magnify;
    ui_step_widgets(project, list, NAN);
    EXPECT_EQ(item->magnify, kept);
}

TEST_F(UiStepTest, ListScrollBar)
{
    UiWidget *parent = build("Composite { children [3] {"
                             " SelectBox { spacing digit {0} geometry rectangle {0 0 100 40} children [4] {"
                             "  Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                             "  Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                             " } }"
                             " ColorFace { name string {\"bg\"} geometry rectangle {10 0 80 4} }"
                             " ColorFace { name string {\"pinch\"} geometry rectangle {0 0 1 4} } } }");
    UiWidget *list = parent->children[0];
    list->scroll_target_set = 1;
    list->scroll_target = -50;
    ui_step_widgets(project, parent, 0); /* first value taken without a tick */
    EXPECT_FLOAT_EQ(list->scroll, -50);
    UiWidget *pinch = parent->children[2];
    // Four items 50 wide make 200 of content in a 100 wide list, so the pinch covers half of the
    // 80 wide bar. A scroll of -50 is half of the possible 100, which puts the pinch half way
    // along the remaining 40, at x 30.
    EXPECT_FLOAT_EQ(pinch->w, 0.5f * 80);
    EXPECT_FLOAT_EQ(pinch->x, 10 + 40 * 0.5f);
}

TEST_F(UiStepTest, VerticalSelectEases)
{
    UiWidget *list = build("SelectBox { direction digit {1} geometry rectangle {0 0 100 40} children [2] {"
                           " Composite { geometry rectangle {0 0 50 20} } Composite { geometry rectangle {0 0 50 20} }"
                           " } }");
    list->scroll_target_set = 1;
    list->scroll_target = 0;
    ui_step_widgets(project, list, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(list->scroll, 0);
    list->scroll_target = 10;
    ui_step_widgets(project, list, 1.0f / 60.0f);
    // With direction 1 the easing is exponential: one tick covers 1 - e^-0.3, about 0.259 of the
    // gap, so the scroll reaches about 2.59.
    EXPECT_FLOAT_EQ(list->scroll, (1 - expf(-18.0f / 60.0f)) * 10);
    for (int i = 0; i < 60; i++)
        ui_step_widgets(project, list, 1.0f / 60.0f);
    // The comparison is exact, so the small remainder must be closed and not left to rounding.
    EXPECT_EQ(list->scroll, 10);
}

TEST_F(UiStepTest, ModelsSpinOrEaseBack)
{
    UiWidget *eased = build("ModelFace { model_rotate rectangle {0 90 0} }");
    ASSERT_EQ(eased->target_mode, 1);
    // Only the current angle moves; the target stays at the 90 given in the text. One tick turns
    // 0.15 of the 10 degrees between them, to 81.5.
    eased->model_rotate[1] = 80;
    ui_step_widgets(project, eased, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(eased->model_rotate[1], 80 + 0.15f * 10);
    /* the short way round across 360 */
    eased->model_rotate[1] = 440; /* the target plus a whole turn: the remainder takes the short way */
    for (int i = 0; i < 200; i++)
        ui_step_widgets(project, eased, 1.0f / 60.0f);
    // 90 - 440 is -350, whose remainder over a turn is +10, so the model turns 10 forward and the
    // angle must come out as 90, not 450.
    EXPECT_FLOAT_EQ(eased->model_rotate[1], 90);

    UiWidget *spun = build("ModelFace { model_rotate_v rectangle {0 2 0} }");
    ASSERT_EQ(spun->target_mode, 0);
    spun->visible = 0; /* also when hidden */
    for (int i = 0; i < 200; i++)
        ui_step_widgets(project, spun, 1.0f / 60.0f);
    // The speed is counted per tick: 200 ticks of 2 degrees make 400, which wraps to 40.
    EXPECT_NEAR(spun->model_rotate[1], 40, 1e-3);
}

TEST_F(UiStepTest, CarClocksAndSpin)
{
    UiWidget *car = build("CarFace { }");
    car->car_code = strdup("car");
    car->car_state = 1;
    car->car_spin = 1;
    car->motion = car; /* any handle: the clock only asks whether one exists */
    car->motion_playing = 1;
    ui_step_widgets(project, car, 1.0f / 30.0f);
    // A 1/30 s frame is two ticks, and each adds 1/120 to the fade, while motion_time advances in
    // seconds by 1/60 a tick.
    EXPECT_FLOAT_EQ(car->car_fade, 2 * 0.008333333f);
    EXPECT_NEAR(car->motion_time, 2.0f / 60.0f, 1e-7);
    // The fade needs 120 ticks, so 600 also show that it stops at 1. The spin speed has settled at
    // its limit by then.
    for (int i = 0; i < 600; i++)
        ui_step_widgets(project, car, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(car->car_fade, 1);
    EXPECT_NEAR(car->car_spin_speed, 56.0f / 3.0f, 1e-3);

    /* car state 0 with the action type "normal": only the fade runs */
    UiWidget *still = build("CarFace { }");
    still->car_code = strdup("car");
    still->action_normal = 1;
    still->motion = still;
    still->motion_playing = 1;
    ui_step_widgets(project, still, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(still->car_fade, 0.008333333f);
    // The motion exists and is marked as playing, as for the first car, so it is not the lack of a
    // motion that keeps the clock at 0.
    EXPECT_EQ(still->motion_time, 0);
}

TEST_F(UiStepTest, MovingWidgetsAndScrollWindows)
{
    UiWidget *tree = build("Composite { interpolate_ratio digit {0.5} children [1] { Composite { children [1] {"
                           " Composite { geometry rectangle {0 0 10 10} } } } } }");
    UiWidget *w = tree->children[0]->children[0];
    // The ratio 0.5 is set two levels above this widget and still applies. x covers half of its
    // 100, but y lands at once: a gap as small as 0.3 is closed whole, not halved to 0.15.
    w->moving = 1;
    w->move_target_x = 100;
    w->move_target_y = 0.3f;
    ui_step_widgets(project, tree, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(w->x, 50);
    EXPECT_FLOAT_EQ(w->y, 0.3f);

    UiWidget *sw = build("ScrollWindow { children [2] {"
                         " Composite { name string {\"clip\"} geometry rectangle {0 0 100 50} children [1] {"
                         "  Composite { name string {\"space\"} geometry rectangle {0 -50 100 150} } } }"
                         " Composite { name string {\"vbar\"} children [2] {"
                         "  ColorFace { name string {\"base\"} geometry rectangle {0 10 4 60} }"
                         "  Composite { name string {\"pinch\"} children [1] { ColorFace { } } } } } } }");
    ui_step_widgets(project, sw, 1.0f / 60.0f);
    UiWidget *pinch = sw->children[1]->children[1];
    // The clip shows 50 of 150, a third, so the pinch is a third of the 60 high base. The space is
    // scrolled 50 of a possible 100, so the pinch sits half way along the 40 left over, at 10 + 20
    // = 30.
    EXPECT_FLOAT_EQ(pinch->h, 20);
    EXPECT_FLOAT_EQ(pinch->y, 10 + 0.5f * 40);
    EXPECT_FLOAT_EQ(pinch->children[0]->h, 20);
}

TEST(UiMarquee, FitsAndRests)
{
    UiMarquee m;
    ui_marquee_start(&m, 200, 20, 100, 16, 0);
    // A text 100 wide fits in 200 and is centred at x 50. It starts at y 20, a full frame height
    // down, and slides up to 0.
    EXPECT_EQ(m.fits, 1);
    EXPECT_FLOAT_EQ(m.x, 50);
    EXPECT_FLOAT_EQ(m.y, 20);
    ui_marquee_step(&m); /* wait: timer 0 -> -1 */
    EXPECT_EQ(m.state, 2);
    ui_marquee_step(&m);
    EXPECT_EQ(m.state, 100);
    EXPECT_FLOAT_EQ(m.y_goal, 0);
    ui_marquee_tick(&m, 10);
    EXPECT_NEAR(m.y, 0, 1e-3);
    EXPECT_FLOAT_EQ(m.x, 50);
}

TEST(UiMarquee, LongTextScrollsAndComesBack)
{
    UiMarquee m;
    ui_marquee_start(&m, 200, 20, 400, 16, 0);
    EXPECT_EQ(m.fits, 0);
    // A text that does not fit starts a twentieth of the width in, at 10, instead of centred.
    EXPECT_FLOAT_EQ(m.x, 200 * 0.049999997f);
    ui_marquee_step(&m);
    ui_marquee_step(&m);
    EXPECT_EQ(m.state, 3);
    EXPECT_EQ(m.timer, (int32_t)(200 * 0.39999998f / 16 / 10.0f * 60.0f)); /* 29: the product falls just short of 30 */
    int ticks = 0;
    while (m.state == 3) {
        ui_marquee_step(&m);
        ticks++;
    }
    // The timer counts from 29 down past 0 to -1, which takes 30 steps.
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(m.state, 10);
    float goal = m.x_goal;
    while (m.state == 10)
        ui_marquee_step(&m);
    EXPECT_EQ(m.state, 11);
    // The goal has moved more than the text's 400 to the left, so the text has left the frame
    // completely.
    EXPECT_LT(m.x_goal, -400);
    EXPECT_GT(goal, m.x_goal);
    // 61 steps are what a timer of 60 needs to fall to -1. Then the cycle starts again from its
    // wait, with y_goal back at the full height.
    for (int i = 0; i < 61; i++)
        ui_marquee_step(&m);
    EXPECT_EQ(m.state, 1);
    EXPECT_EQ(m.timer, 60);
    EXPECT_FLOAT_EQ(m.y_goal, 20);
    /* a stopped marquee is not ticked */
    UiMarquee idle = {};
    ui_marquee_tick(&idle, 1);
    EXPECT_EQ(idle.state, 0);
}

TEST_F(UiStepTest, TransitionInitialisationAndJitter)
{
    UiTransition *t = ui_get_transition(project);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ui_get_transition(nullptr), nullptr);
    EXPECT_EQ(t->state, 3);
    ui_transition_init(t, 2);
    // 32 x 24 cells of 20 x 20 cover the 640 x 480 virtual screen.
    EXPECT_EQ(t->columns, 32);
    EXPECT_EQ(t->rows, 24);
    EXPECT_EQ(t->seed, 0x12345678u);
    EXPECT_EQ(t->rate, 0.13333332f);
    EXPECT_EQ(t->effect, 1);
    EXPECT_EQ(t->darken, 1);
    ui_transition_init(t, 1);
    EXPECT_EQ(t->rate, 0.033333331f);

    uint32_t seed = 0x12345678u;
    // Every call advances the seed in place, so the three values are a fixed sequence and depend
    // on call order. The local copy leaves the transition's own seed alone.
    EXPECT_FLOAT_EQ(ui_transition_jitter(&seed), 0.58937204f);
    EXPECT_FLOAT_EQ(ui_transition_jitter(&seed), 0.091768704f);
    EXPECT_FLOAT_EQ(ui_transition_jitter(&seed), 0.68130004f);
}

TEST_F(UiStepTest, BlockGridSweep)
{
    ui_start_transition(project, 2, 2, 0.5f);
    UiTransition *t = ui_get_transition(project);
    // The rate is one over the duration in ticks: 0.5 s is 30 ticks.
    EXPECT_FLOAT_EQ(t->rate, 1.0f / 30.0f);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(ui_transition_time_left(project), 0); /* not running yet */
    EXPECT_EQ(project->cursor_hold_transition, 1);
    // Cells are stored row by row, 32 to a row: cell 31 ends the first row and cell 32 starts the
    // second.
    EXPECT_FLOAT_EQ(t->cells[31].x, 31 * 20);
    EXPECT_FLOAT_EQ(t->cells[32].y, 20);
    EXPECT_FLOAT_EQ(t->cells[0].w, 20);
    // A step must come before the release, since it takes the transition from state 0 to the held
    // state 1. The release then starts the sweep and gives the cursor back.
    ui_transition_step(t);
    EXPECT_EQ(t->state, 1);
    ui_reset_transition(project);
    EXPECT_EQ(t->state, 2);
    EXPECT_EQ(project->cursor_hold_transition, 0);
    EXPECT_GT(ui_transition_time_left(project), 0);

    int left_done = -1, right_done = -1, tick = 0;
    while (t->active && tick < 1000) {
        ui_transition_step(t);
        tick++;
        if (left_done < 0 && t->cells[0].timer <= 0)
            left_done = tick;
        if (right_done < 0 && t->cells[31].timer <= 0)
            right_done = tick;
    }
    EXPECT_EQ(t->state, 3);
    ASSERT_GT(left_done, 0);
    ASSERT_GT(right_done, 0);
    // 1.9375 is 31/16, a sixteenth for each column between cells 0 and 31, so the right edge ends
    // about 58 ticks after the left. The tolerance allows for the spread between cells and one
    // tick for counting in whole ticks.
    EXPECT_NEAR(right_done - left_done, 1.9375 * 30, 3.75 + 1);
}

TEST_F(UiStepTest, PlainTransitionsByMode)
{
    /* mode 0: held until released, then over at once */
    ui_start_transition(project, 0, 0, 0.5f);
    UiTransition *t = ui_get_transition(project);
    EXPECT_FLOAT_EQ(t->progress, 0);
    ui_reset_transition(project);
    EXPECT_EQ(t->state, 0); /* not yet waiting */
    // A release in state 0 changes nothing, so it has to be repeated after this step to take
    // effect.
    ui_transition_step(t);
    ui_reset_transition(project);
    EXPECT_EQ(t->state, 3);
    EXPECT_EQ(t->active, 0);

    /* mode 1: progress 1 to 0 at the rate, one tail tick, then done */
    project->fade_value = 0.7f;
    project->fade_done = 0;
    ui_start_transition(project, 1, 1, 0.25f);
    // Starting a transition overrides a fade in progress: the values set just above must be
    // replaced.
    EXPECT_EQ(project->fade_value, 0);
    EXPECT_EQ(project->fade_done, 1);
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(ui_transition_time_left(project), 0);
    ui_reset_transition(project);
    // The time left is 0 while held and counts from the release: 15 ticks at a rate of 1/15 plus
    // 2, so 17/60 s.
    EXPECT_FLOAT_EQ(ui_transition_time_left(project), (1.0f / (1.0f / 15.0f) + 2) / 60);
    int ticks = 0;
    while (t->active && ticks < 100) {
        ui_transition_step(t);
        ticks++;
    }
    // Fifteen subtractions of 1/15 may end at 0 or just above it in floats, which costs one more
    // tick; the tail tick comes on top.
    EXPECT_GE(ticks, 16);
    EXPECT_LE(ticks, 17);
    EXPECT_EQ(t->tail, 1);
    // The count begins anew at each start, so the step made in mode 0 is not included.
    EXPECT_EQ(t->steps, (uint64_t)ticks);

    /* no duration: inactive from the start */
    ui_start_transition(project, 1, 2, 0);
    EXPECT_EQ(t->active, 0);
    EXPECT_EQ(ui_transition_time_left(project), 0);
}

} // namespace
