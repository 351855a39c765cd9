/*
 * menu_present_hooks.cpp: the race presentation's logger graph as the
 * menus call it. The race presentation registers its table from the
 * process entry; until then the graph is never ready.
 */
#include "menu/menu_local.h"

#include <string.h>

// Forwards the logger calls to one process-wide table of function pointers, and does nothing or
// gives a plain default where an entry is empty.
static MenuPresentHooks g_present;

void menu_set_present_hooks(const MenuPresentHooks *hooks)
{
    // The table is copied, so the caller's struct need not outlive the call, but the user pointer
    // in it is handed to the hooks as it is. Null empties the table and brings the defaults back.
    g_present = hooks ? *hooks : MenuPresentHooks{};
}

void menu_present_draw_graph(LoggerRecording *recording, float x, float y, float w, float h, float alpha,
                             const LoggerDrawOps *ops)
{
    if (g_present.logger_draw_graph)
        g_present.logger_draw_graph(g_present.user, recording, x, y, w, h, alpha, ops);
}

void menu_present_grab(LoggerRecording *recording, const float levels[4])
{
    // The levels are passed on one by one, so the array must hold four values.
    if (g_present.logger_recording_grab)
        g_present.logger_recording_grab(g_present.user, recording, levels[0], levels[1], levels[2], levels[3]);
}

void menu_present_init(LoggerRecording *recording, int kmh)
{
    if (g_present.logger_recording_init) {
        g_present.logger_recording_init(g_present.user, recording, kmh);
        return;
    }
    // Without a hook the recording still gets defined contents: all zero except kmh, as given, and
    // the show flags, which start switched on.
    memset(recording, 0, sizeof *recording);
    recording->kmh = kmh;
    recording->show_trace_a = recording->show_trace_b = 1;
    recording->show_speed = recording->show_throttle = recording->show_brake = 1;
}

void menu_present_setup(LoggerRecording *recording, const LoggerTrace *trace_a, const LoggerTrace *trace_b,
                        int two_traces, int32_t lap_time_a, int32_t lap_time_b)
{
    if (g_present.logger_recording_setup)
        g_present.logger_recording_setup(g_present.user, recording, trace_a, trace_b, two_traces, lap_time_a,
                                         lap_time_b);
}

float menu_present_speed_at_cursor(const LoggerRecording *recording, int32_t trace)
{
    return g_present.logger_speed_at_cursor ? g_present.logger_speed_at_cursor(g_present.user, recording, trace)
                                            : 0.0f;
}

void menu_present_view_span(const LoggerRecording *recording, float *start, float *end, float *cursor)
{
    // Locals take the hook's results, so a caller may pass null for a value it does not want, and
    // reads 0 when no hook is set.
    float s = 0, e = 0, c = 0;
    if (g_present.logger_view_span)
        g_present.logger_view_span(g_present.user, recording, &s, &e, &c);
    if (start)
        *start = s;
    if (end)
        *end = e;
    if (cursor)
        *cursor = c;
}
