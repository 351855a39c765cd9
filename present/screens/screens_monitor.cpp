/*
 * screens_monitor.cpp: the race monitor of races where the player directs
 * a computer driver: its three display modes with their fade, the car
 * selection, pace, overtake and pit-in requests, race speed and camera
 * mode from the frame's buttons.
 */
#include "present/screens/screens_monitor_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* The race session's records as laid out word by word. */
static_assert(sizeof(MonitorEntry) == 38 * 4, "a monitor entry is 38 words");
// The count word, 100 entries and nine trailing words. Changing a field without its counterpart in
// the record stops the build here instead of shifting every later value.
static_assert(sizeof(MonitorStandings) == 4 + 100 * 38 * 4 + 9 * 4, "the monitor snapshot's layout");
static_assert(sizeof(PitRequest) == 9 * 4, "the pit request is nine words");

namespace {

void sound(RaceMonitor *m, int32_t code)
{
    if (m->callbacks.sound)
        m->callbacks.sound(m->callbacks.owner, code);
}

/* A new target fades the current mode out before switching. */
void set_target(RaceMonitor *m, int32_t target)
{
    m->target = target;
    // `fade` falls from 1 to -1 and its absolute value is the opacity; the mode switches as it
    // reaches 0. Taking the absolute value lets a change during fade-in, say at -0.4, carry on
    // from 0.4 without a jump.
    m->fade = fabsf(m->fade);
}

int32_t entry_of(const RaceMonitor *m, int32_t car)
{
    for (int32_t i = 0; i < m->snapshot.count; i++)
        if (m->snapshot.entries[i].car == car)
            return i;
    return -1;
}

void select_step(RaceMonitor *m, int32_t direction)
{
    int32_t n = m->snapshot.count;
    if (n <= 0)
        return;
    int32_t i = entry_of(m, m->selected);
    // Adding n keeps the remainder from going negative: stepping back from entry 0 of 20 gives 19.
    // A selected car that is not listed restarts at the first entry.
    i = i < 0 ? 0 : (i + direction + n) % n;
    m->selected = m->snapshot.entries[i].car;
    if (m->mode == 1)
        sound(m, 2);
}

void pace_command(RaceMonitor *m, uint32_t pressed)
{
    if (!(pressed & (MONITOR_PACE_DOWN | MONITOR_PACE_UP | MONITOR_OVERTAKE | MONITOR_PIT_IN)) ||
        !m->callbacks.command)
        return;
    // Commands go only to the followed car; with another car selected the press is answered by
    // sound 3 alone.
    if (m->selected != m->followed) {
        sound(m, 3);
        return;
    }
    void *owner = m->callbacks.owner;
    // Stays 3 unless some command is sent, so pace up at 4 or pace down at 0 sounds the refusal.
    // One sound is played however many buttons were pressed.
    int32_t s = 3;
    if ((pressed & MONITOR_PACE_DOWN) && m->pace > 0) {
        // `pace` is not changed here; it follows from a later snapshot, so the display shows what
        // the race reports.
        m->callbacks.command(owner, 4, m->pace - 1);
        s = 2;
    }
    if ((pressed & MONITOR_PACE_UP) && m->pace < 4) {
        m->callbacks.command(owner, 4, m->pace + 1);
        s = 2;
    }
    if (pressed & MONITOR_OVERTAKE) {
        // A toggle: it asks for 1 when overtaking is off and 0 when it is on, as pit-in does
        // below.
        m->callbacks.command(owner, 5, m->overtake == 0);
        s = 6;
    }
    if (pressed & MONITOR_PIT_IN) {
        m->callbacks.command(owner, 6, m->pit_in == 0);
        s = 6;
    }
    sound(m, s);
}

void full_monitor_input(RaceMonitor *m, uint32_t pressed, uint32_t held)
{
    if (pressed & MONITOR_PANEL) {
        // Goes back to whichever mode the panel was opened from, as noted by raceui_monitor_input.
        set_target(m, m->return_to_overlay ? 2 : 0);
        return;
    }
    // The speed buttons count only while the modifier is held. The factor stays within 1 to 3, and
    // a press at either end plays sound 3.
    if (held & MONITOR_MODIFIER) {
        if (pressed & MONITOR_MODIFIER) {
            m->blink = 0;
            sound(m, 2);
        }
        m->speed_held = 1;
        if (pressed & MONITOR_SPEED_DOWN) {
            if (m->speed_factor >= 2) {
                m->speed_factor--;
                sound(m, 2);
            } else
                sound(m, 3);
        }
        if (pressed & MONITOR_SPEED_UP) {
            if (m->speed_factor < 3) {
                m->speed_factor++;
                sound(m, 2);
            } else
                sound(m, 3);
        }
    } else
        m->speed_held = 0;
    if (pressed & MONITOR_MAP) {
        m->map_shown = !m->map_shown;
        sound(m, 2);
    }
    pace_command(m, pressed);
}

} // namespace

// Routes buttons by mode: 0 is hidden, 2 the overlay and 1 the full panel. Car stepping works in
// all three, the camera only outside the full panel.
void raceui_monitor_input(RaceMonitor *m, uint32_t pressed, uint32_t held)
{
    if (m->mode != m->target)
        return;
    if (pressed & MONITOR_PREVIOUS)
        select_step(m, -1);
    if (pressed & MONITOR_NEXT)
        select_step(m, 1);
    if (m->mode == 0 || m->mode == 2) {
        if (pressed & MONITOR_CAMERA_DOWN)
            m->camera = m->camera == 0 ? 2 : m->camera - 1;
        if (pressed & MONITOR_CAMERA_UP)
            m->camera = (m->camera + 1) % 3;
    }
    if (m->mode == 0) {
        // While hidden, the pace, overtake and pit-in buttons only bring up the overlay; no
        // command is sent until a later press there.
        const uint32_t show = MONITOR_SHOW | MONITOR_PACE_DOWN | MONITOR_PACE_UP | MONITOR_HIDE | MONITOR_OVERTAKE |
                              MONITOR_PIT_IN;
        if (pressed & MONITOR_PANEL) {
            set_target(m, 1);
            m->return_to_overlay = 0;
        } else if ((pressed & show) && m->target != 2)
            set_target(m, 2);
        return;
    }
    if (m->mode == 2) {
        if (pressed & MONITOR_PANEL) {
            set_target(m, 1);
            m->return_to_overlay = 1;
        } else if (pressed & MONITOR_HIDE)
            set_target(m, 0);
        pace_command(m, pressed);
        return;
    }
    full_monitor_input(m, pressed, held);
}

void raceui_monitor_place(void *user, const char *name, float x, float y, float w, float h, const uint8_t *colour)
{
    RaceMonitor *m = (RaceMonitor *)user;
    if (m && m->callbacks.draw)
        m->callbacks.draw(m->callbacks.owner, name, x, y, w, h, colour);
}

RaceMonitor *raceui_monitor_create(DiscVolume *volume, const RaceMonitorCallbacks *callbacks, int32_t followed)
{
    RaceMonitor *m = (RaceMonitor *)calloc(1, sizeof(RaceMonitor));
    MonitorFields *fields = (MonitorFields *)calloc(1, sizeof(MonitorFields));
    if (!m || !fields) {
        free(m);
        free(fields);
        return NULL;
    }
    raceui_monitor_name_fields(fields);
    m->fields = fields;
    // Copied before the movie opens, because raceui_monitor_place may already be called during the
    // opening and reads them.
    if (callbacks)
        m->callbacks = *callbacks;
    screens_text_read(volume, &m->text);
    StrbHost host = {};
    host.user = m;
    host.element_path = raceui_monitor_place;
    host.default_font_style = 1;
    host.size_flag = 1;
    m->player = screens_open_movie(volume, &m->text, "/menu/common/racemonitor.strb", &host);
    if (!m->player) {
        // The player never came to exist, so the pieces are freed one by one here;
        // raceui_monitor_destroy would also try to close it.
        screens_text_free(&m->text);
        free(m->fields);
        free(m);
        return NULL;
    }
    m->mode = m->target = 2;
    m->return_to_overlay = 1;
    // -1 is the settled, fully opaque end of the fade, so the overlay shows at once with no
    // transition.
    m->fade = -1.0f;
    m->followed = m->selected = followed;
    m->speed_factor = 1;
    m->map_shown = 1;
    m->camera = 2;
    // calloc left zeros, which would read as real times of 0 ms.
    for (int32_t i = 0; i < MONITOR_MAX_ENTRIES; i++)
        m->previous_best[i] = (int32_t)RACEUI_NO_TIME;
    strb_goto_and_stop(m->player, NULL, 1);
    return m;
}

void raceui_monitor_update(RaceMonitor *m, const MonitorStandings *snapshot, uint32_t pressed, uint32_t held,
                           double seconds)
{
    if (!m || !snapshot)
        return;
    // The whole record is copied, so the caller's snapshot need not outlive this call. The count
    // is then limited before entry_of loops over it.
    m->snapshot = *snapshot;
    MonitorStandings *st = &m->snapshot;
    st->count = st->count < 0 ? 0 : st->count > MONITOR_MAX_ENTRIES ? MONITOR_MAX_ENTRIES : st->count;
    m->have_snapshot = 1;
    if (entry_of(m, m->selected) < 0)
        m->selected = m->followed;
    /* the pace indexes the panel's texts */
    m->pace = st->pace < 0 ? 0 : st->pace > 4 ? 4 : st->pace;
    m->overtake = st->overtake;
    m->pit_in = st->pit_in;
    // Texts 0 to 4 are the paces, 5 is overtaking and 6 pitting; pitting wins when both are on.
    m->pace_text = m->pit_in ? 6 : m->overtake ? 5 : m->pace;
    // Phases 1 to 5 of a stop bring the overlay up from any other mode.
    int in_stop = st->pit_phase >= 1 && st->pit_phase <= 5;
    if (in_stop && m->target != 2)
        set_target(m, 2);
    /* input waits while the selected car's stop is shown and while fading */
    if (st->pit_phase == 0 && m->mode == m->target)
        raceui_monitor_input(m, pressed, held);
    // Each half of the fade lasts 0.2 seconds: an update of 0.05 lowers it by 0.25, so a full
    // change takes about 0.4 seconds.
    m->fade = fmaxf(m->fade - (float)(seconds / 0.2), -1.0f);
    if (m->fade <= 0.0f && m->mode != m->target) {
        m->mode = m->target;
        strb_goto_and_stop(m->player, NULL, m->mode == 1 ? 0 : 1);
    }
    m->blink = (m->blink + 1) % 32;
    // Filled after the mode, pace and blink are settled and before the movie advances, so it runs
    // with this update's values.
    raceui_monitor_fill(m);
    strb_advance(m->player, seconds);
}

float raceui_monitor_alpha(const RaceMonitor *m)
{
    // Hidden and staying hidden; once a new target is set, the fade decides again.
    if (!m || (m->mode == 0 && m->target == 0))
        return 0.0f;
    float a = fabsf(m->fade);
    return isfinite(a) && a < 1.0f ? a : 1.0f;
}

void raceui_monitor_draw(RaceMonitor *m)
{
    if (!m)
        return;
    float alpha = m->mode == 0 && m->target == 0 ? 0.0f : fminf(fabsf(m->fade), 1.0f);
    // Nothing is drawn before the first update has supplied a snapshot.
    if (m->have_snapshot && alpha > 0.0f)
        strb_draw_faded(m->player, alpha);
}

int32_t raceui_monitor_mode(const RaceMonitor *m) { return m ? m->mode : 0; }

const char *raceui_monitor_caption_key(const RaceMonitor *m)
{
    if (!m)
        return "";
    return m->mode == 1 ? "RaceMonitorToolTip1" : m->mode == 2 ? "Tool Tip1" : "";
}

int32_t raceui_monitor_selected_car(const RaceMonitor *m) { return m ? m->selected : 0; }
// Without a monitor, this and the camera getter return the values a new monitor starts with, 1 and
// 2.
int32_t raceui_monitor_speed_factor(const RaceMonitor *m) { return m ? m->speed_factor : 1; }
int32_t raceui_monitor_camera_mode(const RaceMonitor *m) { return m ? m->camera : 2; }

int32_t raceui_monitor_bar_car(const RaceMonitor *m, int32_t row)
{
    // Rows beyond the current count give -1, since entries past it hold no listed car.
    if (!m || !m->have_snapshot || row < 0 || row >= m->snapshot.count)
        return -1;
    return m->snapshot.entries[row].car;
}

void raceui_monitor_destroy(RaceMonitor *m)
{
    if (!m)
        return;
    // The player goes first because it was opened with the monitor as its user pointer and with
    // the text table inside it.
    strb_close(m->player);
    screens_text_free(&m->text);
    free(m->fields);
    free(m);
}
