/*
 * screens_monitor_fill.cpp: what the race monitor's movie shows each
 * frame, pushed by clip path: the pace panel, the standings rows, the
 * car markers spaced by their distance gaps, the pit panel, the race
 * speed and the totals.
 */
#include "present/screens/screens_monitor_local.h"

#include "present/hud/hud.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

const char *const kPaceKeys[7] = {"key_pace1", "key_pace2", "key_pace3", "key_pace4",
                                  "key_pace5", "key_overtake", "key_pitin"};

/* A clip path with one number (%d) or character (%c) filled in. Paths
 * are made by the thousand a frame, so without the printf machinery. */
struct Path {
    char text[64];
};

Path path(const char *format, int value)
{
    Path p;
    size_t n = 0;
    const size_t last = sizeof(p.text) - 1;
    for (const char *f = format; *f && n < last; f++) {
        if (f[0] == '%' && f[1] == 'c') {
            p.text[n++] = (char)value;
            f++;
        } else if (f[0] == '%' && f[1] == 'd') {
            char digits[12];
            size_t count = 0;
            unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
            do {
                digits[count++] = (char)('0' + magnitude % 10u);
                magnitude /= 10u;
            } while (magnitude);
            if (value < 0)
                p.text[n++] = '-';
            while (count && n < last)
                p.text[n++] = digits[--count];
            f++;
        } else {
            p.text[n++] = *f;
        }
    }
    p.text[n] = '\0';
    return p;
}

/* "BAR<n>." once per row, each field's name put after it: a row sets a
 * dozen fields, a hundred rows a frame. */
struct RowPath {
    char text[64];
    size_t head;
};

RowPath row_path(int n)
{
    RowPath r;
    int length = snprintf(r.text, sizeof(r.text), "BAR%d.", n);
    r.head = length > 0 ? (size_t)length : 0;
    return r;
}

const char *row_field(RowPath *r, const char *field)
{
    size_t length = strnlen(field, sizeof(r->text) - 1 - r->head);
    memcpy(r->text + r->head, field, length);
    r->text[r->head + length] = '\0';
    return r->text;
}

void set_time(StrbPlayer *player, const char *path, int32_t ms)
{
    char time[24];
    raceui_format_race_time((uint32_t)ms, time, sizeof(time));
    strb_set_text(player, path, time);
}

void set_number(StrbPlayer *player, const char *path, int32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    strb_set_text(player, path, text);
}

/* "%d Lap" or "%d Laps" in the race text's words. */
void laps_text(const RaceMonitor *m, int64_t laps, char *out, size_t size)
{
    snprintf(out, size, "%lld %s", (long long)laps,
             screens_text_or_empty(&m->text, laps == 1 ? "WordOfLap" : "WordOfLaps"));
}

/* A race text used as a format for two numbers or one word. */
void format_numbers(const RaceMonitor *m, const char *key, int32_t a, int32_t b, char *out, size_t size)
{
    char first[16], second[16];
    snprintf(first, sizeof(first), "%d", a);
    snprintf(second, sizeof(second), "%d", b);
    const char *const args[2] = {first, second};
    hud_format_text(out, size, screens_text_or_empty(&m->text, key), args, 2);
}

void fill_pace_panel(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    strb_set_visible(p, "PACEPANEL", m->selected == m->followed);
    for (int n = 1; n <= 7; n++) {
        int on = n <= 5 ? m->pace == n - 1 : n == 6 ? m->overtake > 0 : m->pit_in > 0;
        strb_goto_and_stop(p, path("PACEPANEL.PACE%d", n).text, on ? 1 : 0);
    }
    strb_set_text(p, "PACEPANEL.PACETEXT", screens_text_or_empty(&m->text, kPaceKeys[m->pace_text]));
}

void fill_row(RaceMonitor *m, int32_t i)
{
    StrbPlayer *p = m->player;
    const MonitorEntry *e = &m->snapshot.entries[i];
    int n = i + 1;
    RowPath row = row_path(n);
    strb_goto_and_stop(p, row_field(&row, "GRID"), e->marker);
    strb_goto_and_stop(p, row_field(&row, "ICON"), e->icon);
    int32_t c = e->car >= 0 && e->car < MONITOR_MAX_ENTRIES ? e->car : 0;
    if (e->laps != m->last_laps[c]) {
        m->last_laps[c] = e->laps;
        m->best_mark[c] = (uint32_t)e->best_lap_ms < (uint32_t)m->previous_best[c];
        m->previous_best[c] = e->best_lap_ms;
    }
    char name[64];
    memcpy(name, e->name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    strb_set_text_fitted(p, row_field(&row, "NAME"), name);
    set_time(p, row_field(&row, "TIME"), e->last_lap_ms);
    strb_set_visible(p, row_field(&row, "BESTMARK"), m->best_mark[c]);
    char diff[48] = "";
    if (e->laps_behind != 0)
        laps_text(m, e->laps_behind < 0 ? -(int64_t)e->laps_behind : e->laps_behind, diff, sizeof(diff));
    else if (e->gap_ms >= 0)
        raceui_format_race_time((uint32_t)e->gap_ms, diff, sizeof(diff));
    strb_set_text(p, row_field(&row, "DIFF"), diff);
    set_time(p, row_field(&row, "BEST"), e->best_lap_ms);
    set_number(p, row_field(&row, "LAP"), e->laps);
    set_number(p, row_field(&row, "PIT"), e->pit_stops);
    row.text[row.head - 1] = '\0'; /* "BAR<n>" itself */
    strb_set_visible(p, row.text, 1);
    strb_goto_and_stop(p, row.text, e->car == m->selected ? 1 : 0);
}

void fill_standings(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    const MonitorStandings *st = &m->snapshot;
    for (int32_t i = 0; i < st->count; i++)
        fill_row(m, i);
    for (int n = st->count + 1; n <= MONITOR_MAX_ENTRIES; n++)
        strb_set_visible(p, path("BAR%d", n).text, 0);
    for (int32_t i = 0; i < st->count; i++) {
        const MonitorEntry *e = &st->entries[i];
        if (e->car != m->selected)
            continue;
        char name[64];
        memcpy(name, e->name, sizeof(name));
        name[sizeof(name) - 1] = '\0';
        strb_set_text(p, "CURRENTCAR", name);
        strb_goto_and_stop(p, "CURRENTCARGRID", e->marker);
        char lap[96];
        format_numbers(m, st->total_laps > 0 ? "RaceMonitorLapFormat1" : "RaceMonitorLapFormat2", e->laps,
                       st->total_laps, lap, sizeof(lap));
        strb_set_text(p, "LAP", lap);
        break;
    }
    char total[32];
    if ((uint32_t)st->race_time_ms < 359999998u) {
        uint32_t ms = (uint32_t)st->race_time_ms > 35999999u ? 35999999u : (uint32_t)st->race_time_ms;
        snprintf(total, sizeof(total), "%u:%02u'%02u", ms / 3600000u, (ms / 60000u) % 60u, (ms / 1000u) % 60u);
    } else
        snprintf(total, sizeof(total), "\x7f:\x7f\x7f'\x7f\x7f");
    strb_set_text(p, "TOTAL", total);
}

float distance_of(const MonitorStandings *st, const MonitorEntry *e)
{
    return (float)e->lap_counter * st->lap_length + e->lap_distance;
}

/* The gap of entry i to the car ahead; 0 while either has no lap yet. */
float gap_of(const MonitorStandings *st, int32_t i)
{
    const MonitorEntry *a = &st->entries[i - 1], *b = &st->entries[i];
    if (a->lap_counter == 0 || b->lap_counter == 0)
        return 0.0f;
    return distance_of(st, a) - distance_of(st, b);
}

int32_t marker_of(const MonitorEntry *e) { return e->marker >= 0 && e->marker < MONITOR_MAX_ENTRIES ? e->marker : 0; }

void gap_text(const RaceMonitor *m, float d, char *out, size_t size)
{
    const MonitorStandings *st = &m->snapshot;
    out[0] = '\0';
    if (!(d > 0.0f))
        return;
    if (st->lap_length > 0.0f && d >= st->lap_length) {
        laps_text(m, screens_trunc(d / st->lap_length), out, size);
        return;
    }
    float shown = st->imperial ? d * 3.28084f : d;
    snprintf(out, size, "%d", screens_trunc(shown + 0.5f));
}

void fill_positions(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    const MonitorStandings *st = &m->snapshot;
    float steps[MONITOR_MAX_ENTRIES] = {0.0f}, gaps[MONITOR_MAX_ENTRIES] = {0.0f};
    float sum = 0.0f;
    for (int32_t i = 1; i < st->count; i++) {
        gaps[i] = gap_of(st, i);
        steps[i] = raceui_monitor_marker_step(gaps[i]);
        sum += steps[i];
    }
    uint8_t used[MONITOR_MAX_ENTRIES] = {0};
    float x = (640.0f - sum) / 2.0f + 20.0f, previous_x = x;
    for (int32_t i = 0; i < st->count; i++) {
        const MonitorEntry *e = &st->entries[i];
        if (i >= 1)
            x += steps[i];
        int32_t marker = marker_of(e);
        used[marker] = 1;
        char letter = (char)('A' + marker);
        Path car = path("CARPOS_%c", letter);
        strb_set_clip_x(p, car.text, x);
        strb_set_visible(p, car.text, 1);
        strb_goto_and_stop(p, path("CARPOS_%c.GRID", letter).text, 2 * marker + (e->car == m->selected ? 1 : 0));
        strb_set_visible(p, path("CARPOS_%c.PACEUP_MARK", letter).text, i >= 1 && e->pace_up);
        if (i >= 1) {
            char text[48];
            gap_text(m, gaps[i], text, sizeof(text));
            strb_set_text(p, path("GAP%d.TEXT", i).text, text);
            Path gap = path("GAP%d", i);
            strb_set_clip_x(p, gap.text, (x + previous_x) / 2.0f);
            strb_set_visible(p, gap.text, 1);
        }
        previous_x = x;
    }
    for (int n = st->count > 1 ? st->count : 1; n <= 99; n++)
        strb_set_visible(p, path("GAP%d", n).text, 0);
    for (int32_t marker = 0; marker < MONITOR_MAX_ENTRIES; marker++)
        if (!used[marker])
            strb_set_visible(p, path("CARPOS_%c", (char)('A' + marker)).text, 0);
    char unit[32];
    const char *const args[1] = {st->imperial ? "ft" : "m"};
    hud_format_text(unit, sizeof(unit), screens_text_or_empty(&m->text, "DistanceFormat"), args, 1);
    strb_set_text(p, "DISTUNIT", unit);
}

void tyre_text(const RaceMonitor *m, int32_t compound, char *out, size_t size)
{
    if (compound < 0 || compound > 12) {
        snprintf(out, size, "-");
        return;
    }
    char key[24];
    snprintf(key, sizeof(key), "TireShort_%02d", compound);
    snprintf(out, size, "%s", screens_text_or_empty(&m->text, key));
}

void fill_pit_panel(RaceMonitor *m)
{
    StrbPlayer *p = m->player;
    strb_set_visible(p, "PITPANEL", m->selected == m->followed);
    const MonitorEntry *e = NULL;
    for (int32_t i = 0; i < m->snapshot.count && !e; i++)
        if (m->snapshot.entries[i].car == m->selected)
            e = &m->snapshot.entries[i];
    if (!e)
        return;
    int32_t stops = 0;
    for (int32_t k = 0; k < 3; k++)
        stops += e->stop_laps[k] > 0;
    /* the latest stop on the first row */
    for (int row = 1; row <= 3; row++) {
        int32_t k = stops - row;
        char lap[16] = "-", front[32] = "-", rear[32] = "-";
        if (k >= 0) {
            if (e->stop_laps[k] >= 1)
                snprintf(lap, sizeof(lap), "%d", e->stop_laps[k]);
            tyre_text(m, e->stop_compounds[2 * k], front, sizeof(front));
            tyre_text(m, e->stop_compounds[2 * k + 1], rear, sizeof(rear));
        }
        strb_set_text(p, path("PITPANEL.PIT%dLAP", row).text, lap);
        strb_set_text(p, path("PITPANEL.PIT%dF", row).text, front);
        strb_set_text(p, path("PITPANEL.PIT%dR", row).text, rear);
    }
}

} // namespace

float raceui_monitor_marker_step(float gap)
{
    float t = (gap - 20.0f) * 0.0125f;
    t = !(t > 0.0f) ? 0.0f : t > 1.0f ? 1.0f : t;
    return t * 38.0f + 62.0f;
}

void raceui_monitor_fill(RaceMonitor *m)
{
    fill_pace_panel(m);
    fill_standings(m);
    fill_positions(m);
    char speed[16] = "";
    if (!(m->speed_held && (m->blink & 16)))
        snprintf(speed, sizeof(speed), "x %d", m->speed_factor);
    strb_set_text(m->player, "SPEED", speed);
    strb_set_visible(m->player, "MAP_PANEL", m->map_shown);
    fill_pit_panel(m);
}
