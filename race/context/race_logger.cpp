/*
 * race_logger.cpp: the data logger's two traces. Trace A follows the
 * player's car, trace B the second official car when the session drives
 * it (a time trial's ghost); both are recorded live while a licence test
 * or time trial runs, and an analysis rebuilds them by replaying the
 * recorded commands, at once or a budget of wall time per menu tick.
 */
#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "race/context/race_context_local.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

namespace {

/* the analysis runs the cars 10 s past the last command */
constexpr uint64_t kStepsPastCommands = 600;

// Only the variable's presence counts, so an empty value turns the logging on too.
int logger_log_on(void) { return getenv("KIVO_LICENSE_LOGGER_LOG") != NULL; }

/* The lap length of the session's course: the float at +20 of its
 * surface (0 before a course is placed). */
float course_length(const RaceContext *c)
{
    // These are guest addresses followed one hop at a time. Once one of them is zero the later
    // ones become zero too, so the answer is 0 without a read through a null address.
    uint32_t context = guest_get(race_session_guest_race(c->session), RACE_CONTEXT);
    uint32_t course = context ? guest_read_u32(context + GUEST_CONTEXT_COURSE) : 0;
    uint32_t shape = course ? guest_read_u32(course + 4) : 0;
    uint32_t surface = shape ? guest_read_u32(shape + 0xDCu) : 0;
    return surface ? guest_read_f32(surface + 20) : 0.0f;
}

// Zero has to be refused as well as RACE_NO_TIME, because a zero in logger_times marks an entry
// that is still empty.
int has_time(int32_t ms) { return ms > 0 && ms != RACE_NO_TIME; }

int examination(const RaceContext *c)
{
    return c->prepared && (c->prepared_request.exam_kind == 1 || c->prepared_request.exam_kind == 2);
}

// With 3000 recorded commands the bound is 3600 steps. The count is widened first so that the sum
// is made in 64 bits.
uint64_t step_bound(const RaceContext *c) { return (uint64_t)c->commands.count + kStepsPastCommands; }

// The analysis ends as soon as the replay has used up its commands. The step bound is a ceiling
// that ends the loop when the cursor does not get that far.
int analysis_done(const RaceContext *c)
{
    return c->commands.cursor >= c->commands.count || c->analysis_steps >= step_bound(c);
}

/* The best-lap times of cars 0 and 1 into the times still empty. */
void fill_times(RaceContext *c)
{
    for (int32_t k = 0; k < 2 && k < race_session_official_count(c->session); k++) {
        RaceCarStatus st;
        // A time already stored by race_sample_logger at the player's finish is kept; this only
        // fills the gaps.
        if (!c->logger_times[k] && race_session_car_status(c->session, k, &st) && has_time(st.best_lap))
            c->logger_times[k] = (uint32_t)st.best_lap;
    }
}

// A recorder writes into its own points buffer, so recorder, buffer and time of a slot must move
// together. The published traces are built from the recorders and have to be refreshed last.
void swap_traces(RaceContext *c)
{
    TelemetryRecorder r = c->logger_recorder[0];
    c->logger_recorder[0] = c->logger_recorder[1];
    c->logger_recorder[1] = r;
    uint8_t *p = c->logger_points[0];
    c->logger_points[0] = c->logger_points[1];
    c->logger_points[1] = p;
    uint32_t t = c->logger_times[0];
    c->logger_times[0] = c->logger_times[1];
    c->logger_times[1] = t;
    race_logger_sync(c);
}

void log_analysis(const RaceContext *c, int stopped)
{
    if (logger_log_on())
        fprintf(stderr, "logger analysis%s: A %u points, B %u points\n", stopped ? " stopped" : "",
                c->logger_recorder[0].count, c->logger_recorder[1].count);
}

// A split battle needs the commands of both players, since a replay with one stream missing could
// not drive the second car.
int analysable(const RaceContext *c)
{
    return c && c->session && (c->time_trial || examination(c)) && c->commands.count > 0 &&
           (!c->split_battle || c->commands_2p.count > 0);
}

/* The recorded race started again as an analysis replay. */
int start_analysis(RaceContext *c, char *msg, size_t size)
{
    if (!analysable(c)) {
        race_message(msg, size, "no race to analyse");
        return 0;
    }
    // Both flags go up before the restart: race_logger_setup takes replay_requested without
    // analysis_mode for a plain replay and switches the recording off. If the restart fails both
    // are dropped again, so the context is not left in analysis.
    c->analysis_mode = 1;
    c->replay_requested = 1;
    c->keyframes[0].cursor = 0;
    c->keyframes[1].cursor = 0;
    if (!race_restart(c, msg, size)) {
        c->analysis_mode = 0;
        c->replay_requested = 0;
        return 0;
    }
    c->analysis_steps = 0;
    return 1;
}

/* One session step of the analysis with its sample: 0 when it failed. */
int analysis_step(RaceContext *c)
{
    if (!c->session || !race_session_step(c->session))
        return 0;
    c->analysis_steps++;
    // race_sample_logger clears telemetry_on once the player finishes, so any steps after that
    // move the cars without adding points.
    if (c->telemetry_on)
        race_sample_logger(c);
    return 1;
}

} // namespace

// Rebuilds the two published traces from the recorders. Whatever changes a recorder must call this
// afterwards, or readers of logger_trace see the old state.
void race_logger_sync(RaceContext *c)
{
    for (int k = 0; k < 2; k++)
        race_telemetry_trace(&c->logger_recorder[k], &c->logger_trace[k]);
}

void race_logger_start_trace(TelemetryRecorder *r, uint8_t *points, float course_length)
{
    race_telemetry_init(r, points, race_telemetry_interval(course_length), course_length);
}

// Returns 1 both when recording starts and when this race is not to be recorded; 0 means only that
// a buffer could not be allocated.
int race_logger_setup(RaceContext *c, const RaceRequest *r, char *msg, size_t size)
{
    int replay = c->replay_requested && !c->analysis_mode;
    if (!(r->time_trial || r->exam_kind != 0) || c->demonstration || replay) {
        c->telemetry_on = 0;
        return 1;
    }
    // The buffers are allocated on first need and reused by later races. If the second allocation
    // fails, the first buffer stays in the context for race_logger_free.
    for (int k = 0; k < 2; k++)
        if (!c->logger_points[k]) {
            c->logger_points[k] = (uint8_t *)calloc(RACE_TELEMETRY_SAMPLES, RACE_TELEMETRY_SAMPLE_BYTES);
            if (!c->logger_points[k]) {
                race_message(msg, size, "cannot allocate licence telemetry");
                return 0;
            }
        }
    float length = course_length(c);
    for (int k = 0; k < 2; k++)
        race_logger_start_trace(&c->logger_recorder[k], c->logger_points[k], length);
    c->logger_times[0] = c->logger_times[1] = 0;
    // Names put in by a replaced recording survive a replay or an analysis of the same race; only
    // a newly driven race clears them.
    if (!c->replay_requested && !c->analysis_mode)
        memset(c->logger_names, 0, sizeof c->logger_names);
    race_logger_sync(c);
    c->telemetry_on = 1;
    return 1;
}

// Can be called repeatedly, since freed pointers are set to NULL. The recorders are wiped too, so
// that none still refers to a freed buffer.
void race_logger_free(RaceContext *c)
{
    for (int k = 0; k < 2; k++) {
        free(c->logger_points[k]);
        c->logger_points[k] = NULL;
        memset(&c->logger_recorder[k], 0, sizeof c->logger_recorder[k]);
    }
    race_logger_sync(c);
    c->telemetry_on = 0;
}

void race_sample_logger(RaceContext *c)
{
    if (!c || !c->session || !c->logger_points[0] || !c->logger_points[1])
        return;
    // Reading and recording run with the FPU rounding toward zero, and the saved mode is put back
    // before anything else runs. The re-simulation of a chosen recording samples in the same way.
    int saved = plat_fpu_round_zero();
    TelemetryInput in;
    race_telemetry_read_car(&in, race_session_car_address(c->session, 0));
    race_telemetry_record(&c->logger_recorder[0], &in);
    int32_t officials = race_session_official_count(c->session);
    if (officials > 1 && race_session_map_dot(c->session, 1, NULL, NULL) > 1) {
        race_telemetry_read_car(&in, race_session_car_address(c->session, 1));
        race_telemetry_record(&c->logger_recorder[1], &in);
    }
    plat_fpu_restore(saved);
    race_logger_sync(c);
    // The finish is tested after recording, so the step on which the player finishes is still part
    // of the trace.
    if (!race_session_player_finished(c->session))
        return;
    if (logger_log_on())
        fprintf(stderr, "logger: finished at %u points\n", c->logger_recorder[0].count);
    c->telemetry_on = 0;
    // Unlike fill_times this overwrites: the laps of the race just finished replace whatever the
    // slots held.
    for (int32_t k = 0; k < 2 && k < officials; k++) {
        RaceCarStatus st;
        if (race_session_car_status(c->session, k, &st) && has_time(st.best_lap))
            c->logger_times[k] = (uint32_t)st.best_lap;
    }
    if (logger_log_on())
        fprintf(stderr, "licence logger: points=%u distance=%.6f max-speed=%.6f\n", c->logger_recorder[0].count,
                (double)race_telemetry_distance(&c->logger_recorder[0]), (double)c->logger_recorder[0].max_speed);
}

// Runs the whole analysis in one call. With keep at 0 the second car's trace, if it has points,
// ends up as trace A; otherwise the order stays as recorded.
int race_analyse_logger(RaceContext *c, int keep, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!start_analysis(c, msg, size))
        return 0;
    int stopped = 0;
    while (!analysis_done(c)) {
        if (!c->analysis_mode || !analysis_step(c)) {
            race_message(msg, size, "the analysis step failed");
            stopped = 1;
            break;
        }
    }
    // The times are read by car number, so they must be filled before a swap; swap_traces then
    // carries them along with their traces.
    if (!stopped)
        fill_times(c);
    c->telemetry_on = 0;
    c->analysis_mode = 0;
    if (!stopped && !keep && c->logger_recorder[1].count > 0)
        swap_traces(c);
    race_reset_presentation(c);
    log_analysis(c, stopped);
    return c->logger_recorder[0].count > 0;
}

// Only starts the analysis. The caller then repeats race_step_logger_analysis until it answers
// something other than 0, and closes with race_finish_logger_analysis, which clears the analysis
// mode.
int race_begin_logger_analysis(RaceContext *c, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    return start_analysis(c, msg, size);
}

// Answers 1 when the analysis is complete, 0 when more calls are needed and -1 on failure. On -1
// progress is left untouched and the analysis mode stays set until the finish call.
int race_step_logger_analysis(RaceContext *c, float budget, float *progress)
{
    if (!c || !c->analysis_mode || !c->session)
        return -1;
    uint64_t began = plat_now_ns();
    double budget_ns = budget > 0 ? (double)budget * 1e9 : 0.0;
    while (!analysis_done(c)) {
        if (!analysis_step(c))
            return -1;
        // The clock is checked after a step, so each call on an unfinished analysis advances at
        // least one step even with a budget of zero. A budget of 0.004 s is 4,000,000 ns, and the
        // last step may overrun it.
        if ((double)(plat_now_ns() - began) >= budget_ns)
            break;
    }
    // Progress counts commands, not time: a cursor at 1500 of 3000 gives 0.5.
    if (progress)
        *progress = c->commands.count > 0 ? (float)c->commands.cursor / (float)c->commands.count : 1.0f;
    return analysis_done(c);
}

// The stepwise counterpart of the end of race_analyse_logger: slot 0 asks for the swap, and ok at
// 0 leaves times and order alone.
void race_finish_logger_analysis(RaceContext *c, int32_t slot, int ok)
{
    if (!c || !c->analysis_mode)
        return;
    if (ok && c->session)
        fill_times(c);
    c->telemetry_on = 0;
    c->analysis_mode = 0;
    if (ok && slot == 0 && c->logger_recorder[1].count > 0)
        swap_traces(c);
    race_reset_presentation(c);
    log_analysis(c, !ok);
}

// Splits an exam label into a mode name and a number: "l0b3" gives "VXMODE_LICENSE_B" and 3. A
// label that ends before a number, or a null one, still writes the mode but returns -1.
int32_t race_logger_mode(const char *label, char *mode, size_t size)
{
    const char *p = label ? label : "";
    // Without this skip the zero of the prefix would end the letters at once and be read as the
    // number.
    if (p[0] == 'l' && p[1] == '0')
        p += 2;
    char letters[8];
    int n = 0;
    while (n < 7 && *p && (*p < '0' || *p > '9')) {
        char ch = *p++;
        letters[n++] = ch >= 'a' && ch <= 'z' ? (char)(ch - 'a' + 'A') : ch;
    }
    letters[n] = 0;
    if (mode && size)
        snprintf(mode, size, "VXMODE_LICENSE_%s", letters);
    if (!*p)
        return -1;
    long number = strtol(p, NULL, 10);
    return number < 0 ? 0 : number > INT32_MAX ? INT32_MAX : (int32_t)number;
}

// Returns 0 with a cleared answer and licence number -1 while trace A has no points. The trace
// pointers lead into the context, so they follow later changes there and must not outlive it.
int race_describe_logger_sources(RaceContext *c, RaceLoggerSources *out)
{
    if (!out)
        return 0;
    memset(out, 0, sizeof *out);
    out->licence_number = -1;
    if (!c || !c->session || c->logger_recorder[0].count == 0)
        return 0;
    race_logger_sync(c);
    out->trace_a = &c->logger_trace[0];
    int have_b = c->logger_recorder[1].count > 0;
    out->trace_b = have_b ? &c->logger_trace[1] : NULL;
    if (logger_log_on())
        fprintf(stderr, "logger source: A %u points %.1f m, B %u points, collecting %d\n", c->logger_recorder[0].count,
                (double)race_telemetry_distance(&c->logger_recorder[0]), c->logger_recorder[1].count,
                c->telemetry_on);
    uint32_t *times[2] = {&out->time_a, &out->time_b};
    char *names[2] = {out->name_a, out->name_b};
    int32_t *colours[2] = {&out->colour_a, &out->colour_b};
    QuickRaceInfo result;
    int have_result = race_get_result(c, &result);
    for (int32_t k = 0; k < 2; k++) {
        RaceCarStatus st;
        int have_status = race_session_car_status(c->session, k, &st);
        *times[k] = c->logger_times[k];
        // A time not yet stored, as during a live race, is taken from the car's current best lap.
        if (!*times[k] && have_status && has_time(st.best_lap))
            *times[k] = (uint32_t)st.best_lap;
        // The index is checked against both the number of results and the size of the entries
        // array, as the count alone does not bound the array.
        if (have_result && have_status && st.order_index >= 0 && st.order_index < result.entry_count &&
            st.order_index < MENU_QUICK_ENTRIES) {
            snprintf(names[k], sizeof out->name_a, "%s", result.entries[st.order_index].car);
            *colours[k] = result.entries[st.order_index].color_index;
        }
    }
    if (!out->name_a[0])
        snprintf(out->name_a, sizeof out->name_a, "%.31s", c->car_code);
    // With no result entry for the second car, trace B borrows the name and colour of A.
    if (!out->name_b[0] && have_b) {
        memcpy(out->name_b, out->name_a, sizeof out->name_b);
        out->colour_b = out->colour_a;
    }
    if (!out->name_b[0] && have_b)
        snprintf(out->name_b, sizeof out->name_b, "%.31s", c->car_code);
    // Applied last, so that the car and colour of a recording the player put into a slot win over
    // those of the race.
    for (int32_t k = 0; k < 2; k++)
        if (c->logger_names[k][0]) {
            snprintf(names[k], sizeof out->name_a, "%.31s", c->logger_names[k]);
            *colours[k] = c->logger_colours[k];
        }
    snprintf(out->course, sizeof out->course, "%s", c->course_code);
    if (logger_log_on())
        fprintf(stderr, "logger source: cars '%s' %d / '%s' %d, times %u / %u\n", out->name_a, out->colour_a,
                out->name_b, out->colour_b, out->time_a, out->time_b);
    if (examination(c))
        out->licence_number = race_logger_mode(c->prepared_request.exam_label, out->mode, sizeof out->mode);
    else
        snprintf(out->mode, sizeof out->mode, "%s", "ARCADE_TIME_TRIAL");
    return 1;
}
