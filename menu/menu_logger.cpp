/*
 * menu_logger.cpp: the data logger's menu side. After a time trial or a
 * licence test the "logger" project shows two recorded laps as graphs
 * drawn by the race presentation. The state is process-wide: the summary
 * the main loop hands over, the graph's recording, the analysis driven
 * through the main loop's hooks, and the last `MLoggerControl` made,
 * with the text widgets and map face its natives registered.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"
#include "platform/video.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* the graph lines are drawn a second time around a captured copy */
static const float LOGGER_BELOW_OPACITY = 0.328125f;
static const float LOGGER_ABOVE_OPACITY = 0.25f;
static const float LOGGER_KMPH_TO_MPH = 0.6213712f;

// The label size counts the terminator, so a stored label holds at most 31 characters.
enum { LOGGER_TRACKS = 2, LOGGER_LABEL_MAX = 32 };

// One instance serves the whole process. The script natives and menu_logger_tick change it, and
// menu_draw_logger_face reads it when the face is drawn.
typedef struct MenuLoggerState {
    MenuLoggerSummary summary;
    LoggerRecording recording;
    // analysing lasts from analyze_start until the tick reports the end or analyze_stop is called.
    // step_pending is set only while the step hook still has work, so analysing can be 1 with
    // step_pending 0 when there was nothing to step.
    int32_t analysing, step_pending;
    float progress;
    // Indexed by track. These and map_face are plain pointers to widgets owned elsewhere, so
    // logger_forget_widgets has to clear them when the control is replaced or its host goes.
    UiWidget *total[LOGGER_TRACKS], *average[LOGGER_TRACKS], *current[LOGGER_TRACKS];
    UiWidget *map_face;
    float levels[4];
    void *hook_user;
    int (*start)(void *user);
    int (*step)(void *user, float *progress);
    void (*finish)(void *user, int ok);
    // Pinned in the machine of control_host. The two fields are set and cleared together, and the
    // unpin must go through that same machine.
    AdhocObject *control;
    MenuHost *control_host; /* the host whose machine holds the control object */
    // Kept between draws and handed back to ui_capture_screen each time; menu_forget_logger_host
    // frees it.
    VideoTexture *capture;
} MenuLoggerState;

static MenuLoggerState g_logger;

const MenuLoggerSummary *menu_logger_summary(void)
{
    return &g_logger.summary;
}

LoggerRecording *menu_logger_recording(void)
{
    return &g_logger.recording;
}

// Null for a null host or one that did not make the current control, so callers also use it as an
// ownership test.
AdhocObject *menu_logger_control(MenuHost *host)
{
    return host && host == g_logger.control_host ? g_logger.control : nullptr;
}

// Each hook may be null: without start there is nothing to step, without step a pending analysis
// fails, and without finish nobody is told of the end.
void menu_set_logger_hooks(void *user, int (*start)(void *user), int (*step)(void *user, float *progress),
                           void (*finish)(void *user, int ok))
{
    g_logger.hook_user = user;
    g_logger.start = start;
    g_logger.step = step;
    g_logger.finish = finish;
}

// A null array keeps the previous levels.
void menu_set_logger_levels(MenuHost *host, const float levels[4])
{
    for (int i = 0; levels && i < 4; i++) {
        float v = levels[i];
        // NaN is tested first because it fails both comparisons and would otherwise be stored
        // unchanged. Other values are clamped to -1..1, so 1.7 is kept as 1.
        g_logger.levels[i] = isnan(v) ? 0.0f : v < -1 ? -1.0f : v > 1 ? 1.0f : v;
    }
}

static void logger_copy_label(char out[LOGGER_LABEL_MAX], const char *label)
{
    snprintf(out, LOGGER_LABEL_MAX, "%s", label);
}

// The old summary is wiped before anything is checked, so a null source, a missing first trace or
// one without samples leaves present at 0 and every label empty.
void menu_set_logger_data(const MenuLoggerSources *src)
{
    MenuLoggerSummary *s = &g_logger.summary;
    *s = MenuLoggerSummary{};
    const LoggerTrace *a = src ? (const LoggerTrace *)src->trace_a : nullptr;
    const LoggerTrace *b = src ? (const LoggerTrace *)src->trace_b : nullptr;
    if (!a || a->sample_count == 0)
        return;
    s->present = 1;
    s->trace_a = *a;
    s->two_traces = b && b->sample_count != 0;
    // With a single lap the second trace repeats the first, so trace_b always holds real samples
    // when present is set; two_traces tells the cases apart.
    s->trace_b = s->two_traces ? *b : *a;
    s->lap_time_a = src->lap_time_a;
    s->lap_time_b = src->lap_time_b;
    s->power_a = src->power_a;
    s->power_b = src->power_b;
    s->race_mode_number = src->race_mode_number;
    /* the sources' labels need not end inside their arrays */
    char label[LOGGER_LABEL_MAX + 1];
    const char *labels[4] = {src->car_a, src->car_b, src->course, src->race_mode};
    char *outs[4] = {s->car_a, s->car_b, s->course, s->race_mode};
    for (int i = 0; i < 4; i++) {
        // Exactly 32 bytes are read from each source label, so those arrays must be at least that
        // long. The extra byte in the buffer guarantees a terminator, and the copy that follows
        // then cuts a full 32-character label to 31.
        memcpy(label, labels[i], LOGGER_LABEL_MAX);
        label[LOGGER_LABEL_MAX] = 0;
        logger_copy_label(outs[i], label);
    }
}

// Builds the recording from the current summary. Without data it only clears ready, which makes
// the face draw nothing and the texts show zero.
void menu_logger_setup_display(void)
{
    const MenuLoggerSummary *s = &g_logger.summary;
    if (s->present)
        menu_present_setup(&g_logger.recording, &s->trace_a, &s->trace_b, s->two_traces, s->lap_time_a,
                           s->lap_time_b);
    else
        g_logger.recording.ready = 0;
}

static void logger_forget_widgets(void)
{
    for (int i = 0; i < LOGGER_TRACKS; i++)
        g_logger.total[i] = g_logger.average[i] = g_logger.current[i] = nullptr;
    g_logger.map_face = nullptr;
}

// The textures are released for whichever host is passed, even null; the control is dropped only
// when this host made it. It must run while host->vm still exists, because the unpin uses it.
void menu_forget_logger_host(MenuHost *host)
{
    /* the map's textures go while the video layer that made them is up;
     * the next map drawn reads its course again */
    menu_free_course_map();
    video_free_texture(g_logger.capture);
    g_logger.capture = nullptr;
    if (!host || g_logger.control_host != host)
        return;
    AdhocValue v;
    adhoc_make_object_value(&v, g_logger.control);
    adhoc_unpin(host->vm, &v);
    g_logger.control = nullptr;
    g_logger.control_host = nullptr;
    g_logger.analysing = g_logger.step_pending = 0;
    logger_forget_widgets();
}

// Depth-first search that tests a widget before its children, so the outermost match on the
// earliest branch wins. A widget without a kind is passed over, but its children are still
// searched.
UiWidget *menu_find_widget_of_kind(UiWidget *widget, const char *kind)
{
    if (!widget || !kind)
        return nullptr;
    if (widget->kind && strcmp(widget->kind, kind) == 0)
        return widget;
    for (int32_t i = 0; i < widget->child_count; i++)
        if (UiWidget *found = menu_find_widget_of_kind(widget->children[i], kind))
            return found;
    return nullptr;
}

// Null when the script passed too few arguments, which lets a setter called without a widget clear
// its slot.
UiWidget *menu_arg_widget(int32_t argc, const AdhocValue *argv, int32_t index)
{
    return index >= 0 && index < argc ? menu_widget_of(&argv[index]) : nullptr;
}

/* ------------------------------------------------------------------ */
/* MLoggerControl                                                       */

/* The track of the first argument: 0 or 1, with data, and track 1 only
 * with two traces; -1 otherwise. */
static int32_t logger_track(int32_t argc, const AdhocValue *argv)
{
    if (argc < 1 || !adhoc_is_number(&argv[0]))
        return -1;
    double d = adhoc_to_double(&argv[0]);
    // Written as a negated range so that NaN is refused too. The cast below truncates toward zero,
    // so -0.5 gives track 0 and 1.9 gives track 1; the check keeps the cast within range.
    if (!(d > -1 && d < 2))
        return -1;
    int32_t track = (int32_t)d;
    const MenuLoggerSummary *s = &g_logger.summary;
    if (!s->present || (track == 1 && !s->two_traces))
        return -1;
    return track;
}

// Gives the script an empty string, not nil, when the track has no data or the lookup finds no
// name.
static int32_t logger_native_car_name(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                      AdhocValue *argv, AdhocValue *out)
{
    int32_t track = logger_track(argc, argv);
    const char *name = nullptr;
    if (track >= 0)
        name = menu_lookup_car_name((MenuHost *)data, track ? g_logger.summary.car_b : g_logger.summary.car_a);
    adhoc_make_string(out, ctx, name ? name : "");
    return 0;
}

// Empty text for a track without data, "----" for a track whose power is zero or negative,
// otherwise the converted figure with its unit.
static int32_t logger_native_power(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out)
{
    int32_t track = logger_track(argc, argv);
    if (track < 0) {
        adhoc_make_string(out, ctx, "");
        return 0;
    }
    int32_t power = track ? g_logger.summary.power_b : g_logger.summary.power_a;
    int32_t unit = menu_power_unit_index((MenuHost *)data);
    char text[48] = "----";
    if (power > 0) {
        float p = (float)power * menu_power_unit_factor(unit);
        // Adding 0.5 before the cast rounds to the nearest whole number: 149.6 becomes 150.1 and
        // prints as 150.
        snprintf(text, sizeof text, "%d%s", (int32_t)(p + 0.5f), menu_power_unit_text(unit));
    }
    adhoc_make_string(out, ctx, text);
    return 0;
}

// Carried in the data pointer of each registration, so one native can serve all four setters.
enum { LOGGER_SET_TOTAL, LOGGER_SET_AVERAGE, LOGGER_SET_CURRENT, LOGGER_SET_MAP };

// The map setter takes the widget as its first argument; the others take a track and then the
// widget. Unlike logger_track this does not ask for data, so a script may register widgets for
// track 1 even when only one lap is present.
static int32_t logger_native_set_widget(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    intptr_t which = (intptr_t)data;
    if (which == LOGGER_SET_MAP) {
        g_logger.map_face = menu_arg_widget(argc, argv, 0);
        return 0;
    }
    if (argc < 1 || !adhoc_is_number(&argv[0]))
        return 0;
    double d = adhoc_to_double(&argv[0]);
    if (!(d > -1 && d < 2))
        return 0;
    UiWidget **slots = which == LOGGER_SET_TOTAL ? g_logger.total : which == LOGGER_SET_AVERAGE ? g_logger.average
                                                                                                : g_logger.current;
    slots[(int32_t)d] = menu_arg_widget(argc, argv, 1);
    return 0;
}

static void logger_report_progress(MenuHost *host)
{
    if (host && host->progress_hook)
        host->progress_hook(host, 2, nullptr, 0, g_logger.progress);
}

// Serves both analyze_start and analyze_stop: null data means start, anything else stop.
static int32_t logger_native_analyze(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    if (data == nullptr) {
        g_logger.recording.ready = 0;
        g_logger.progress = 0;
        // A missing start hook, or one that returns 0, means there is nothing to step, and the
        // display is set up at once from the summary already held.
        g_logger.step_pending = g_logger.start && g_logger.start(g_logger.hook_user) != 0;
        if (!g_logger.step_pending)
            menu_logger_setup_display();
        // Set even when no step is pending, so that the next tick still reports full progress and
        // calls the script's finish handler.
        g_logger.analysing = 1;
        logger_report_progress(menu_host_of(ctx));
        return 0;
    }
    // Stopping midway tells the main loop with ok = 0 and drops the recording. Once the analysis
    // has ended, analysing is 0 and a stop leaves the finished graph in place.
    if (g_logger.analysing) {
        if (g_logger.step_pending && g_logger.finish)
            g_logger.finish(g_logger.hook_user, 0);
        g_logger.recording.ready = 0;
    }
    g_logger.analysing = g_logger.step_pending = 0;
    return 0;
}

// Makes a fresh control and starts the recording, analysis flags and widget slots over, since
// those belonged to the previous control. The summary is kept, as it is the data the new control
// shows.
int32_t menu_native_logger_control(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    AdhocObject *control = adhoc_new_object(ctx, "MLoggerControl", nullptr, nullptr, nullptr);
    // Cleared before menu_present_init, which then sets the recording up for the host's speed
    // unit.
    g_logger.recording = LoggerRecording{};
    g_logger.analysing = g_logger.step_pending = 0;
    logger_forget_widgets();
    menu_present_init(&g_logger.recording, strcmp(menu_velocity_unit(host), "KMPH") == 0);

    menu_store_native(ctx, control, "getCarName", logger_native_car_name, host);
    menu_store_native(ctx, control, "getPower", logger_native_power, host);
    menu_store_native(ctx, control, "setTotalTime", logger_native_set_widget, (void *)(intptr_t)LOGGER_SET_TOTAL);
    menu_store_native(ctx, control, "setSpeedAverage", logger_native_set_widget,
                      (void *)(intptr_t)LOGGER_SET_AVERAGE);
    menu_store_native(ctx, control, "setSpeedCurrent", logger_native_set_widget,
                      (void *)(intptr_t)LOGGER_SET_CURRENT);
    menu_store_native(ctx, control, "setCourseMap", logger_native_set_widget, (void *)(intptr_t)LOGGER_SET_MAP);
    menu_store_native(ctx, control, "analyze_start", logger_native_analyze, nullptr);
    menu_store_native(ctx, control, "analyze_stop", logger_native_analyze, (void *)(intptr_t)1);
    const MenuLoggerSummary *s = &g_logger.summary;
    menu_set_int_member(ctx, control, "mode", 0);
    menu_set_int_member(ctx, control, "load_track", -1);
    menu_set_text_member(ctx, control, "course_label", s->course);
    menu_set_text_member(ctx, control, "race_mode_label", s->race_mode);
    menu_set_int_member(ctx, control, "race_mode_subnumber", s->present ? s->race_mode_number : -1);
    // logger_copy_switches reads these same names on every tick, so the two lists must match. All
    // start switched on.
    static const char *const switches[] = {"display_accel", "display_brake", "display_speed", "display_TrackA",
                                           "display_TrackB"};
    for (const char *name : switches)
        menu_set_int_member(ctx, control, name, 1);

    /* the control object outlives the scripts' references until its host
     * closes or a newer one replaces it */
    if (g_logger.control && g_logger.control_host) {
        // The old control may live in another host's machine, so it is unpinned through the host
        // recorded with it and not through ctx.
        AdhocValue old;
        adhoc_make_object_value(&old, g_logger.control);
        adhoc_unpin(g_logger.control_host->vm, &old);
    }
    adhoc_make_object_value(out, control);
    adhoc_pin(ctx, out);
    g_logger.control = control;
    g_logger.control_host = host;
    return 0;
}

/* ------------------------------------------------------------------ */
/* The tick                                                             */

static UiWidget *logger_find_face(MenuHost *host)
{
    // Pages are searched from index 0 and the first face found wins. A host without a UI skips the
    // loop and yields null.
    for (int32_t page = 0; host->ui && page < ui_page_count(host->ui); page++)
        if (UiWidget *face = menu_find_widget_of_kind(ui_page_root(host->ui, page), "LoggerFace"))
            return face;
    return nullptr;
}

// A null object, a missing member and a false value all give 0.
static int logger_member_true(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    return object && adhoc_get_member(host->vm, object, name, &v) && adhoc_is_true(&v);
}

// Runs every tick, so a switch the script flips takes effect on the graph without any call from
// the script.
static void logger_copy_switches(MenuHost *host)
{
    AdhocObject *c = g_logger.control;
    LoggerRecording *r = &g_logger.recording;
    r->show_trace_a = logger_member_true(host, c, "display_TrackA");
    r->show_trace_b = logger_member_true(host, c, "display_TrackB");
    r->show_speed = logger_member_true(host, c, "display_speed");
    r->show_throttle = logger_member_true(host, c, "display_accel");
    r->show_brake = logger_member_true(host, c, "display_brake");
}

/* 1 when the analysis is done this tick. */
static int logger_step_analysis(void)
{
    // Nothing to step: the analysis counts as complete, with progress forced to 1.
    if (!g_logger.step_pending) {
        g_logger.progress = 1;
        return 1;
    }
    // The step hook returns 0 to be called again next tick, a positive value when done and a
    // negative one on failure. A missing hook counts as failure.
    int r = g_logger.step ? g_logger.step(g_logger.hook_user, &g_logger.progress) : -1;
    if (r == 0)
        return 0;
    // The finish hook runs before the display is set up, so laps it hands to menu_set_logger_data
    // are the ones the graph shows.
    if (g_logger.finish)
        g_logger.finish(g_logger.hook_user, r > 0 ? 1 : 0);
    g_logger.step_pending = 0;
    if (r < 0)
        g_logger.recording.ready = 0;
    else
        menu_logger_setup_display();
    return 1;
}

// Advances the analysis by one step and passes the progress to the face's script object and the
// host's hook. Both get the last value before the finish handler runs.
static void logger_run_analysis(MenuHost *host, AdhocObject *face)
{
    int done = logger_step_analysis();
    AdhocValue v;
    AdhocObject *progress = nullptr;
    if (face && adhoc_get_member(host->vm, face, "progress", &v))
        progress = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    if (progress) {
        adhoc_make_float(&v, g_logger.progress);
        adhoc_set_member(host->vm, progress, "value", &v);
    }
    logger_report_progress(host);
    if (!done)
        return;
    // Cleared before the script is called, so that an analyze_start made inside the handler is not
    // undone afterwards.
    g_logger.analysing = 0;
    if (face) {
        AdhocValue context, result;
        adhoc_make_object_value(&context, host->context_module);
        menu_call_member(host, face, "LoggerFace", "onLoggerAnalyzeFinish", 1, &context, &result);
        menu_apply_pending(host);
    }
}

/* "m'ss.mmm" below an hour, "h:mm'ss.mmm" from an hour on */
static void logger_format_time(char *out, size_t size, uint32_t ms)
{
    // 83456 ms gives 1'23.456. 3723004 ms is 62 minutes, 3 seconds and 4 ms, and gives
    // 1:02'03.004.
    uint32_t minutes = ms / 60000, seconds = ms / 1000 % 60, rest = ms % 1000;
    if (minutes < 60)
        snprintf(out, size, "%u'%02u.%03u", minutes, seconds, rest);
    else
        snprintf(out, size, "%u:%02u'%02u.%03u", minutes / 60, minutes % 60, seconds, rest);
}


// Called every tick, so the widget is touched only when its text really changes.
static void logger_put_text(UiWidget *widget, const char *text)
{
    if (widget && (!widget->text || strcmp(widget->text, text) != 0))
        ui_set_widget_text(widget, text);
}

// Without a ready recording the lap time reads 0'00.000 and the speed 0.
static void logger_fill_track(int32_t track)
{
    const LoggerRecording *r = &g_logger.recording;
    char text[48];
    logger_format_time(text, sizeof text, r->ready ? (uint32_t)(track ? r->lap_time_b : r->lap_time_a) : 0);
    logger_put_text(g_logger.total[track], text);
    float s = r->ready ? menu_present_speed_at_cursor(r, track) : 0.0f;
    // The speed at the cursor is in km/h and is scaled only for display: 100 becomes about 62.1.
    if (!r->kmh)
        s *= LOGGER_KMPH_TO_MPH;
    snprintf(text, sizeof text, "%3d%s", plat_trunc_i32(s), r->kmh ? "km/h" : "mph");
    logger_put_text(g_logger.current[track], text);
}

// The switches are copied first so that this tick's work sees them, and the texts are written last
// so that they follow a cursor moved in the same tick.
void menu_logger_tick(MenuHost *host)
{
    /* the control object lives in its own host's machine */
    if (!menu_logger_control(host) || !menu_project_module_is(host, "LoggerProject"))
        return;
    UiWidget *face_widget = logger_find_face(host);
    AdhocObject *face = face_widget ? (AdhocObject *)face_widget->script_object : nullptr;
    logger_copy_switches(host);
    // The cursor can be grabbed only when no analysis is running, and then only with a ready
    // recording, the face's "grab" member true and a page depth of at most 1.
    if (g_logger.analysing)
        logger_run_analysis(host, face);
    else if (face && g_logger.recording.ready && logger_member_true(host, face, "grab") && host->page_depth <= 1)
        menu_present_grab(&g_logger.recording, g_logger.levels);
    if (!g_logger.summary.present)
        return;
    logger_fill_track(0);
    if (g_logger.summary.two_traces)
        logger_fill_track(1);
}

/* ------------------------------------------------------------------ */
/* The LoggerFace                                                       */

static void logger_draw_line(void *user, float x1, float y1, float x2, float y2, float width,
                             const uint8_t colour[4])
{
    float dx = x2 - x1, dy = y2 - y1, length = sqrtf(dx * dx + dy * dy);
    // Also catches NaN, and avoids the division by zero below for a line whose ends coincide.
    if (!(length > 0))
        return;
    // The line becomes a quad by moving both ends half the width along the normal. From (0,0) to
    // (10,0) with width 2 the normal is (0,1), giving corners (0,1), (10,1), (0,-1), (10,-1): two
    // on one side, then two on the other, not a walk round the edge.
    float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    const float points[8] = {x1 + nx, y1 + ny, x2 + nx, y2 + ny, x1 - nx, y1 - ny, x2 - nx, y2 - ny};
    video_fill_quad_points(points, colour);
}

static void logger_draw_quad(void *user, const float points[8], const uint8_t colour[4])
{
    video_fill_quad_points(points, colour);
}

static void logger_draw_text(void *user, const char *font, float x, float y, float scale, float width,
                             const uint8_t colour[4], const char *text)
{
    // user is the host that menu_draw_logger_face puts first in its LoggerDrawOps.
    MenuHost *host = (MenuHost *)user;
    ui_draw_text(host->ui, font, x, y, scale, width, colour, text);
}

static float logger_font_size(void *user, const char *font, float scale)
{
    MenuHost *host = (MenuHost *)user;
    return ui_font_line_height(host->ui, font, scale);
}

// Returns 1 even when there is no control or ready recording, in which case nothing is drawn.
int menu_draw_logger_face(MenuHost *host, UiWidget *face, float x, float y, float w, float h, float alpha)
{
    if (!g_logger.control || !g_logger.recording.ready)
        return 1;
    video_set_clip_rect(x, y, w, h);
    const LoggerDrawOps ops = {host, logger_draw_line, logger_draw_quad, logger_draw_text, logger_font_size};
    menu_present_draw_graph(&g_logger.recording, x, y, w, h, alpha, &ops);
    // Taken after the graph is drawn, so the copy contains its lines. The previous texture goes in
    // and the result replaces it; a null result just leaves out the two overlays.
    g_logger.capture = ui_capture_screen(host->ui, g_logger.capture, x, y, w, h);
    if (g_logger.capture) {
        static const uint8_t white[4] = {255, 255, 255, 255};
        /* captures are bottom-up */
        video_draw_quad_alpha(g_logger.capture, x, y + 1, w, h, 0, 1, 1, 0, white, LOGGER_BELOW_OPACITY);
        // The same copy again, shifted one unit the other way and fainter, which thickens the
        // lines softly on both sides. The swapped 1 and 0 turn the copy upright.
        video_draw_quad_alpha(g_logger.capture, x, y - 1, w, h, 0, 1, 1, 0, white, LOGGER_ABOVE_OPACITY);
    }
    video_set_clip_rect(0, 0, 0, 0);
    return 1;
}
