/*
 * ui_text_draw_marquee.cpp: the scroller of a tooltip's text. A text that
 * fits slides up into its box and rests; a longer one slides up, waits,
 * scrolls out to the left, waits, and comes back from below.
 */
#include "ui/ui_local.h"

#include <string.h>

static const float ui_marquee_margin = 0.049999997f;

// Clears the tick accumulator as well, so each start begins anew. The timer of 0 ends state 1 on
// the first step.
void ui_marquee_start(UiMarquee *m, float box_w, float box_h, float text_w, float line_h, int32_t fast)
{
    if (!m)
        return;
    memset(m, 0, sizeof(*m));
    m->box_w = box_w;
    m->box_h = box_h;
    m->text_w = text_w;
    m->speed_units = 10;
    m->line_h = line_h > 0 ? line_h : 8;
    m->fast = fast;
    // In a box 200 wide, a text of 150 fits under 190 and rests centred at x 25; one of 195 starts
    // at 10.
    m->fits = text_w <= box_w * 0.95f;
    m->x_goal = m->x = m->fits ? (box_w - text_w) / 2 : box_w * ui_marquee_margin;
    m->y_goal = m->y = box_h;
    m->state = 1;
    m->timer = 0;
    m->running = 1;
}

void ui_marquee_step(UiMarquee *m)
{
    if (!m)
        return;
    int32_t wait = m->fast ? 30 : 60;
    switch (m->state) {
    case 1:
        if (--m->timer < 0)
            m->state = 2;
        break;
    case 2:
        if (m->y_goal > 0)
            m->y_goal -= m->fast ? 333.33334f : 166.66667f;
        if (m->y_goal <= 0) {
            m->y_goal = 0;
            if (m->fits) {
                m->state = 100;
            } else {
                m->state = 3;
                float ticks = m->box_w * 0.39999998f / m->line_h / 10.0f * 60.0f;
                // Converting a float outside the int32 range is undefined, so such a value, or a
                // NaN, waits 0 ticks. A box 300 wide with line height 20 gives 36 ticks, 18 when
                // fast.
                m->timer = ticks > -2147483648.0f && ticks < 2147483648.0f ? (int32_t)ticks : 0;
                if (m->fast)
                    m->timer /= 2;
            }
        }
        break;
    case 3:
        if (--m->timer < 0)
            m->state = 10;
        break;
    case 10:
        // A line height of 18 moves the goal 3 units a step, 6 when fast.
        m->x_goal -= (m->fast ? 2.0f : 1.0f) * 10.0f * m->line_h / 60.0f;
        if (m->x_goal < -m->text_w) {
            m->state = 11;
            m->timer = wait;
        }
        break;
    case 11:
        if (--m->timer < 0) {
            // Position and goal are set together, so the text jumps below the box instead of
            // easing back across it.
            m->y_goal = m->y = m->box_h;
            m->x_goal = m->x = m->box_w * ui_marquee_margin;
            m->state = 1;
            m->timer = wait;
        }
        break;
    default:
        break;
    }
    // The states move only the goals; the drawn position closes a tenth of the gap in x and three
    // tenths in y each step.
    m->x += (m->x_goal - m->x) * 0.099999994f;
    m->y += (m->y_goal - m->y) * 0.29999998f;
}

void ui_marquee_tick(UiMarquee *m, float seconds)
{
    if (!m || !m->running)
        return;
    int64_t ticks = ui_tick_accumulate(&m->tick, seconds);
    for (int64_t t = 0; t < ticks; t++) {
        ui_marquee_step(m);
        /* A resting text changes no more, however long the stall. */
        if (m->state == 100 && m->x == m->x_goal && m->y == m->y_goal)
            break;
    }
}
