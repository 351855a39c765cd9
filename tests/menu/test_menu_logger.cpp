/*
 * The data logger: the summary the main loop hands over, the control
 * object's queries and widget slots, the analysis with and without the
 * main loop's hooks, the texts and graph moves of the tick, and the
 * LoggerFace drawn through the race presentation's graph (read back).
 */
#include "tests/menu/menu_front_support.h"

#include "tools/fixture/fixture_flash.h"
#include "tools/fixture/fixture_gpb2.h"

#include <cmath>

namespace {

/* A race presentation whose graph is ready once set up, with the speeds,
 * span and cursor the test gives. */
struct TestGraph {
    // Counters of hook calls. Tests compare them exactly, so a test with several cases has to
    // reset the one it checks, as HookDrivenAnalysis does with setups.
    int setups = 0, draws = 0, grabs = 0;
    float speed[2] = {0, 0};
    float span[3] = {0, 0, 0};
    float levels[4] = {0, 0, 0, 0};
    // Order is x, y, width, height, alpha, as the draw hook receives them.
    float drawn_box[5] = {0, 0, 0, 0, 0};
    LoggerDrawOps ops = {};
    std::function<void(const LoggerDrawOps &)> on_draw;
};

TestGraph *g_graph;

// Routes the race presentation's hooks to the given graph. The lambdas capture nothing so that
// they convert to plain function pointers; their state comes in through the user pointer, so the
// graph must live until the hooks are replaced or cleared.
void install_graph(TestGraph *graph)
{
    g_graph = graph;
    MenuPresentHooks hooks = {};
    hooks.user = graph;
    hooks.logger_recording_setup = [](void *user, LoggerRecording *r, const LoggerTrace *, const LoggerTrace *, int,
                                      int32_t lap_a, int32_t lap_b) {
        static_cast<TestGraph *>(user)->setups++;
        r->lap_time_a = lap_a;
        r->lap_time_b = lap_b;
        // Setup completes within the call, so a recording counts as ready straight after
        // analyze_start, before any tick has run.
        r->ready = 1;
    };
    // The trace number indexes speed directly, so it has to be 0 or 1.
    hooks.logger_speed_at_cursor = [](void *user, const LoggerRecording *, int32_t trace) {
        return static_cast<TestGraph *>(user)->speed[trace];
    };
    hooks.logger_view_span = [](void *user, const LoggerRecording *, float *s, float *e, float *c) {
        const float *span = static_cast<TestGraph *>(user)->span;
        *s = span[0];
        *e = span[1];
        *c = span[2];
    };
    hooks.logger_recording_grab = [](void *user, LoggerRecording *, float a, float b, float c, float d) {
        TestGraph *g = static_cast<TestGraph *>(user);
        g->grabs++;
        const float levels[4] = {a, b, c, d};
        memcpy(g->levels, levels, sizeof levels);
    };
    hooks.logger_draw_graph = [](void *user, LoggerRecording *, float x, float y, float w, float h, float alpha,
                                 const LoggerDrawOps *ops) {
        TestGraph *g = static_cast<TestGraph *>(user);
        g->draws++;
        const float box[5] = {x, y, w, h, alpha};
        memcpy(g->drawn_box, box, sizeof box);
        g->ops = *ops;
        // Lets a test issue drawing operations from inside the graph's draw call, while the face's
        // clipping is in force. Left empty, a draw is just counted and recorded.
        if (g->on_draw)
            g->on_draw(*ops);
    };
    menu_set_present_hooks(&hooks);
}

/* The main loop's analysis hooks, answering the steps the test lists. */
struct TestAnalysis {
    // 1 accepts the analysis; 0 refuses it, and the logger then sets the graph up at once as if no
    // hooks were installed.
    int start_answer = 1;
    // Answers handed out in order, one per step call: 0 is still running, 1 is finished, -1 is
    // failed.
    std::vector<int> steps;
    size_t next = 0;
    float progress = 0.5f;
    // The ok argument of each finish call: 1 after success, 0 after a failure or a stop while
    // running.
    std::vector<int> finishes;
};

TestAnalysis *g_analysis;

// Installs the start, step and finish hooks in that order. The logger keeps working through the
// given pointer, so each new analysis object has to be installed before the next start.
void install_analysis(TestAnalysis *analysis)
{
    g_analysis = analysis;
    menu_set_logger_hooks(
        analysis, [](void *user) { return static_cast<TestAnalysis *>(user)->start_answer; },
        [](void *user, float *progress) {
            TestAnalysis *a = static_cast<TestAnalysis *>(user);
            *progress = a->progress;
            // Once the list is used up the answer stays 0, so extra ticks leave the analysis
            // running instead of ending it by accident.
            return a->next < a->steps.size() ? a->steps[a->next++] : 0;
        },
        [](void *user, int ok) { static_cast<TestAnalysis *>(user)->finishes.push_back(ok); });
}

struct ProgressCall {
    int32_t kind;
    float value;
};
// Global because the progress hook is a captureless lambda that gets a host but no user pointer.
// SetUp empties it so that calls from an earlier test are not counted.
std::vector<ProgressCall> g_progress;

// Base of the logger tests. The usual order is install_graph, open_logger, menu_set_logger_data,
// make_control, register_texts where texts matter, then analyze_start and ticks. Sources start out
// with one trace; a test adds the second by setting sources.trace_b and handing the sources over
// again.
class MenuLoggerTest : public MenuFrontTest {
  public:
    TestGraph graph;
    // sources refers to the traces by pointer, so they are members and outlive every hand-over a
    // test makes.
    LoggerTrace trace_a = {}, trace_b = {};
    MenuLoggerSources sources = {};
    AdhocObject *control = nullptr;
    UiWidget *face = nullptr;

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        g_progress.clear();
        // Any count above 0 will do here; a count of 0 in trace A makes the logger treat the whole
        // hand-over as no data.
        trace_a.sample_count = 40;
        trace_a.lap_length = 500;
        trace_b.sample_count = 30;
        trace_b.lap_length = 500;
        sources.trace_a = &trace_a;
        // Lap times are in milliseconds: 83456 is 60000 + 23456 and shows as 1'23.456.
        sources.lap_time_a = 83456;
        sources.lap_time_b = 3600000;
        // Power is given in PS. 300 shows as 300PS, as 296HP (295.9 rounded) and as 221kW (220.6
        // rounded); a power of 0 shows as dashes.
        sources.power_a = 300;
        sources.power_b = 0;
        snprintf(sources.course, sizeof sources.course, "%s", "C_TEST");
        snprintf(sources.race_mode, sizeof sources.race_mode, "%s", "ARCADE_TIME_TRIAL");
        sources.race_mode_number = 3;
    }
    // The logger's data, hooks and levels are set without a host and so outlast it. They are
    // cleared here because they point into this fixture, which is gone when the next test runs.
    void TearDown() override
    {
        MenuFrontTest::TearDown();
        menu_set_logger_data(nullptr);
        menu_set_logger_hooks(nullptr, nullptr, nullptr, nullptr);
        menu_set_present_hooks(nullptr);
        const float zero[4] = {0, 0, 0, 0};
        menu_set_logger_levels(nullptr, zero);
    }

    /* The "logger" project: a LoggerFace inside a box, the text widgets
     * and a course map face. */
    void open_logger(const std::string &map_body = "")
    {
        // The graph sits one level down, in the box, so finding it takes two ui_find_child steps,
        // while the map and the texts are direct children of Top. map_body goes behind the map's
        // geometry and can add layout fields such as colours.
        std::vector<std::string> widgets = {
            layout_widget("Composite", "box",
                          geometry(0, 0, 640, 480) +
                              layout_children({layout_widget("LoggerFace", "graph", geometry(100, 100, 200, 100))})),
            layout_widget("RaceCourseMapFace", "map", geometry(0, 0, 200, 200) + map_body),
        };
        for (const char *name : {"timeA", "timeB", "speedA", "speedB"})
            widgets.push_back(layout_widget("TextFace", name, geometry(0, 0, 100, 20)));
        FixtureMenuProject p;
        p.name = "logger";
        p.layout_name = "LoggerProject";
        p.pages = {{"Empty", geometry(0, 0, 640, 480), {}}, {"Top", geometry(0, 0, 640, 480) + layout_children(widgets), {}}};
        add(p);
        // ASSERT macros need a function returning void, so the opened widget is handed back
        // through the face member instead of a return value.
        ASSERT_NE(open("logger"), nullptr);
        face = ui_find_child(ui_find_child(root("Top"), "box"), "graph");
        ASSERT_NE(face, nullptr);
        menu_set_progress_hook(host, [](MenuHost *, int32_t kind, const char *, int32_t, float value) {
            g_progress.push_back({kind, value});
        });
    }

    // Writes main.game.option, where the logger looks up unit_power and unit_velocity.
    void set_option(const char *key, const char *value)
    {
        AdhocValue v = text(value);
        adhoc_set_member(host->vm, path({"main", "game", "option"}), key, &v);
    }

    // Each call makes a fresh control object and points control at it, so ask() and
    // register_texts() work on the newest one. Widget slots have to be registered again
    // afterwards.
    AdhocObject *make_control()
    {
        AdhocValue out;
        EXPECT_EQ(call(path({"main", "menu"}), "MLoggerControl", {}, &out), 0);
        control = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
        EXPECT_NE(control, nullptr);
        return control;
    }

    // Calls a method of the current control object, expects the call itself to succeed and gives
    // the result as text. Also used for methods called just for their effect, such as
    // analyze_start.
    std::string ask(const char *name, const std::vector<AdhocValue> &args)
    {
        AdhocValue out;
        EXPECT_EQ(call(control, name, args, &out), 0);
        return as_text(out);
    }

    double number(AdhocObject *object, const char *name)
    {
        AdhocValue v = member(object, name);
        return adhoc_to_double(&v);
    }

    UiWidget *widget(const char *name) { return ui_find_child(root("Top"), name); }

    AdhocValue widget_value(UiWidget *w)
    {
        AdhocValue v;
        adhoc_make_object_value(&v, menu_widget_object(host, w));
        return v;
    }

    // Track 0 gets the A widgets and track 1 the B widgets.
    void register_texts()
    {
        const struct {
            const char *native, *name;
            int track;
        } slots[] = {{"setTotalTime", "timeA", 0}, {"setTotalTime", "timeB", 1}, {"setSpeedCurrent", "speedA", 0},
                     {"setSpeedCurrent", "speedB", 1}};
        for (const auto &s : slots)
            ask(s.native, {integer(s.track), widget_value(widget(s.name))});
    }

    /* onLoggerAnalyzeFinish calls on the face */
    int finish_calls()
    {
        // Stays 0 unless bind_finish() has been called after open_logger(), since the log entry
        // comes from the native bound there.
        return (int)std::count(calls.begin(), calls.end(), "graph.onLoggerAnalyzeFinish");
    }

    void bind_finish() { menu_bind_native(host, face, "onLoggerAnalyzeFinish", log_native, (void *)"onLoggerAnalyzeFinish"); }

    std::string text_of(const char *name)
    {
        const char *t = widget(name)->text;
        // Keeps a widget without any text apart from one whose text is empty.
        return t ? t : "(none)";
    }
};

} // namespace

TEST_F(MenuLoggerTest, TheSummaryAndTheTrackQueries)
{
    open_logger();
    const struct {
        const char *what;
        bool trace_b, no_data;
        const char *unit;
        // Argument lists for getPower with the answer to each. A fraction is cut to its whole
        // part, so 0.9 asks for track 0; a track without a trace, a negative one, a string or no
        // argument at all gives an empty text.
        std::vector<std::pair<std::vector<AdhocValue>, std::string>> powers;
    } cases[] = {
        {"one trace in HP", false, false, "HP",
         {{{integer(0)}, "296HP"}, {{num(0.9)}, "296HP"}, {{integer(1)}, ""}, {{integer(2)}, ""}, {{}, ""},
          {{text("0")}, ""}, {{integer(-1)}, ""}}},
        {"two traces in kW, the second of power 0", true, false, "kW", {{{integer(0)}, "221kW"}, {{integer(1)}, "----"}}},
        {"PS unchanged", false, false, "PS", {{{integer(0)}, "300PS"}}},
        {"no samples in trace A: no data", true, true, "HP", {{{integer(0)}, ""}, {{integer(1)}, ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying trace A alone is enough to lose everything: the last case does supply trace B
        // and still expects no power, no labels and a mode number of -1.
        trace_a.sample_count = c.no_data ? 0 : 40;
        sources.trace_b = c.trace_b ? &trace_b : nullptr;
        menu_set_logger_data(&sources);
        set_option("unit_power", c.unit);
        // Made after the hand-over, so that the labels read back below belong to this case's
        // summary.
        make_control();
        for (const auto &p : c.powers)
            EXPECT_EQ(ask("getPower", p.first), p.second);
        EXPECT_EQ(ask("getCarName", {integer(c.trace_b ? 1 : 0)}), "");
        EXPECT_EQ(as_text(member(control, "course_label")), c.no_data ? "" : "C_TEST");
        EXPECT_EQ(as_text(member(control, "race_mode_label")), c.no_data ? "" : "ARCADE_TIME_TRIAL");
        EXPECT_EQ(number(control, "race_mode_subnumber"), c.no_data ? -1 : 3);
        EXPECT_EQ(number(control, "load_track"), -1);
        for (const char *name : {"display_accel", "display_brake", "display_speed", "display_TrackA", "display_TrackB"})
            EXPECT_EQ(number(control, name), 1) << name;
        EXPECT_EQ(menu_logger_summary()->two_traces, c.trace_b && !c.no_data ? 1 : 0);
    }
    /* labels that fill their arrays are cut to 31 characters */
    memset(sources.course, 'K', sizeof sources.course);
    // The last case left trace A empty, which would turn this hand-over into no data.
    trace_a.sample_count = 40;
    sources.trace_b = nullptr;
    menu_set_logger_data(&sources);
    // The memset overwrote the terminator as well, so the copy has to stop by the array's size and
    // add its own end.
    EXPECT_EQ(std::string(menu_logger_summary()->course), std::string(31, 'K'));
    /* without trace B the summary holds trace A twice */
    EXPECT_EQ(menu_logger_summary()->trace_b.sample_count, 40u);
    menu_set_logger_data(nullptr);
    EXPECT_EQ(menu_logger_summary()->present, 0);
}

TEST_F(MenuLoggerTest, WithoutHooksTheGraphIsSetUpAtOnceAndTheNextTickFinishes)
{
    install_graph(&graph);
    open_logger();
    menu_set_logger_data(&sources);
    make_control();
    bind_finish();
    // A plain script object stands as the face's progress member; the logger writes its value
    // member, which has to read 1 at the end.
    AdhocObject *progress = adhoc_new_object(host->vm, "progress", nullptr, nullptr, nullptr);
    AdhocValue pv;
    adhoc_make_object_value(&pv, progress);
    adhoc_set_member(host->vm, menu_widget_object(host, face), "progress", &pv);

    ask("analyze_start", {});
    EXPECT_EQ(graph.setups, 1);
    EXPECT_EQ(menu_logger_recording()->ready, 1);
    // The finish is held back until the tick, so a script calling analyze_start is not re-entered
    // from within that call.
    EXPECT_EQ(finish_calls(), 0);
    menu_logger_tick(host);
    EXPECT_EQ(finish_calls(), 1);
    EXPECT_EQ(number(progress, "value"), 1.0);
    // A further tick must not report the same analysis twice.
    menu_logger_tick(host);
    EXPECT_EQ(finish_calls(), 1);
    ASSERT_EQ(g_progress.size(), 2u);
    EXPECT_EQ(g_progress[0].kind, 2);
    EXPECT_EQ(g_progress[0].value, 0.0f);
    EXPECT_EQ(g_progress[1].value, 1.0f);

    /* another project's tick leaves the logger alone */
    MenuHost *other = menu_open_project_plain(disc, "logger", nullptr, 0);
    ask("analyze_start", {});
    menu_logger_tick(other);
    // The 1 is the finish of the first analysis. The second one is still waiting, because a tick
    // of another host must not deliver it.
    EXPECT_EQ(finish_calls(), 0 + 1);
    // The fixture does not hold this second host, so the test closes it itself.
    menu_close(other);
}

TEST_F(MenuLoggerTest, HookDrivenAnalysis)
{
    const struct {
        const char *what;
        int start_answer;
        std::vector<int> steps;
        int ticks;
        bool stop_after;
        std::vector<int> finishes;
        // The two kinds of finish differ. A failure tells both the hook (with 0) and the face; a
        // stop tells the hook but not the face; a refused start tells the face but not the hook,
        // as no analysis ever ran there.
        int ready, setups, finish_calls;
    } cases[] = {
        {"runs, then finishes", 1, {0, 1}, 2, false, {1}, 1, 1, 1},
        {"still running", 1, {0}, 1, false, {}, 0, 0, 0},
        {"fails", 1, {-1}, 1, false, {0}, 0, 0, 1},
        {"stopped while running", 1, {0}, 1, true, {0}, 0, 0, 0},
        {"the start refuses: set up at once", 0, {}, 1, false, {}, 1, 1, 1},
    };
    install_graph(&graph);
    open_logger();
    bind_finish();
    menu_set_logger_data(&sources);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass, so the hooks are pointed at the new object before anything can step
        // the analysis.
        TestAnalysis analysis;
        analysis.start_answer = c.start_answer;
        analysis.steps = c.steps;
        install_analysis(&analysis);
        graph.setups = 0;
        calls.clear();
        make_control();
        register_texts();
        ask("analyze_start", {});
        for (int i = 0; i < c.ticks; i++)
            menu_logger_tick(host);
        if (c.stop_after) {
            ask("analyze_stop", {});
            // A tick after the stop shows that nothing is left pending: no second finish and no
            // call on the face.
            menu_logger_tick(host);
        }
        EXPECT_EQ(analysis.finishes, c.finishes);
        // Also checks that a new start drops the old recording: the second case follows a finished
        // one and still expects 0.
        EXPECT_EQ(menu_logger_recording()->ready, c.ready);
        EXPECT_EQ(graph.setups, c.setups);
        EXPECT_EQ(finish_calls(), c.finish_calls);
        if (!c.ready) {
            // Without a ready recording the tick writes a zero time, not the summary's 83456.
            EXPECT_EQ(text_of("timeA"), "0'00.000");
        }
    }
    /* a stop when idle calls nothing */
    TestAnalysis idle;
    install_analysis(&idle);
    ask("analyze_stop", {});
    EXPECT_TRUE(idle.finishes.empty());
}

TEST_F(MenuLoggerTest, TicksFillTheTextsAndMoveTheGraph)
{
    install_graph(&graph);
    open_logger();
    const struct {
        // Lap time in milliseconds. Hours appear from 3600000 on: 3723004 is one hour, two minutes
        // and 3.004 seconds, shown as 1:02'03.004, while 59999 still has a 0 for its minutes.
        int32_t lap_a;
        const char *unit;
        // Speed in km/h. It is converted, cut to a whole number and padded to three places: 100 is
        // 62.1 mph and shows as " 62mph", 123.9 as "123km/h", 5 as "  5km/h".
        float speed;
        const char *time, *shown_speed;
    } cases[] = {
        {83456, "MPH", 100.0f, "1'23.456", " 62mph"},
        {3600000, "KMPH", 123.9f, "1:00'00.000", "123km/h"},
        {59999, "KMPH", 5.0f, "0'59.999", "  5km/h"},
        {3723004, "MPH", 0.0f, "1:02'03.004", "  0mph"},
        {0, "KMPH", 250.5f, "0'00.000", "250km/h"},
        /* speeds no integer holds are clamped, not truncated past the range */
        {0, "KMPH", NAN, "0'00.000", "  0km/h"},
        {0, "KMPH", 1e30f, "0'00.000", "2147483647km/h"},
        {0, "KMPH", -1e30f, "0'00.000", "-2147483648km/h"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        sources.lap_time_a = c.lap_a;
        menu_set_logger_data(&sources);
        set_option("unit_velocity", c.unit);
        make_control();
        register_texts();
        graph.speed[0] = c.speed;
        ask("analyze_start", {});
        menu_logger_tick(host);
        // The first tick reports the finish; this second one runs with the analysis already over,
        // the state a player watches.
        menu_logger_tick(host);
        EXPECT_EQ(text_of("timeA"), c.time);
        EXPECT_EQ(text_of("speedA"), c.shown_speed);
    }
    /* one trace: the track-1 widgets keep their text; unchanged texts
     * are not replaced */
    ui_set_widget_text(widget("timeB"), "kept");
    const char *before = widget("timeA")->text;
    menu_logger_tick(host);
    // Compares addresses, not characters: the same pointer means that the text was left alone and
    // not replaced by an equal copy.
    EXPECT_EQ(widget("timeA")->text, before);
    EXPECT_EQ(text_of("timeB"), "kept");
    /* two traces: lap time B and speed B */
    sources.trace_b = &trace_b;
    menu_set_logger_data(&sources);
    make_control();
    register_texts();
    // The unit is still KMPH from the last case, hence " 80km/h" below.
    graph.speed[1] = 80.0f;
    ask("analyze_start", {});
    menu_logger_tick(host);
    menu_logger_tick(host);
    EXPECT_EQ(text_of("timeB"), "1:00'00.000");
    EXPECT_EQ(text_of("speedB"), " 80km/h");
    /* a cleared slot receives nothing */
    ask("setTotalTime", {integer(1)});
    // Calling setTotalTime with a track but no widget has emptied the slot, so this text has to
    // survive the next tick.
    ui_set_widget_text(widget("timeB"), "cleared");
    menu_logger_tick(host);
    EXPECT_EQ(text_of("timeB"), "cleared");

    /* the graph moves by the clamped levels while the face grabs */
    const float levels[4] = {2.0f, -3.0f, 0.25f, NAN};
    menu_set_logger_levels(host, levels);
    menu_logger_tick(host);
    // Levels alone move nothing; the face's grab member has to be true too.
    EXPECT_EQ(graph.grabs, 0);
    AdhocValue yes;
    adhoc_make_bool(&yes, 1);
    adhoc_set_member(host->vm, menu_widget_object(host, face), "grab", &yes);
    menu_logger_tick(host);
    EXPECT_EQ(graph.grabs, 1);
    // 2 and -3 are clamped to 1 and -1, and NAN becomes 0. A NAN let through would also fail the
    // comparison, since it equals nothing.
    EXPECT_EQ(std::vector<float>(graph.levels, graph.levels + 4), (std::vector<float>{1.0f, -1.0f, 0.25f, 0.0f}));
    host->page_depth = 2;
    menu_logger_tick(host);
    // With page_depth at 2 the graph is not moved, although grab is still set and the levels are
    // unchanged.
    EXPECT_EQ(graph.grabs, 1);
    /* switches follow the control object's members */
    AdhocValue no;
    adhoc_make_int(&no, 0);
    adhoc_set_member(host->vm, control, "display_brake", &no);
    menu_logger_tick(host);
    // page_depth is still 2, so the switches are followed even while grabbing is held off.
    EXPECT_EQ(menu_logger_recording()->show_brake, 0);
    EXPECT_EQ(menu_logger_recording()->show_speed, 1);
}

TEST_F(MenuLoggerTest, TheControlObjectAndWidgetsGoWithTheirHost)
{
    install_graph(&graph);
    open_logger();
    menu_set_logger_data(&sources);
    make_control();
    register_texts();
    // The test keeps the object in no script variable, so this checks that the menu itself holds
    // it through a collection.
    adhoc_collect_garbage(host->vm);
    EXPECT_EQ(menu_logger_control(host), control);
    ask("analyze_start", {});
    // Closes the host with an analysis started and its finish not yet delivered.
    menu_close(host);
    host = nullptr;
    EXPECT_EQ(menu_logger_control(nullptr), nullptr);
    /* a new host of the same project finds no control object of the old one */
    ASSERT_NE(open("logger"), nullptr);
    EXPECT_EQ(menu_logger_control(host), nullptr);
    menu_logger_tick(host);
    // The face counts as handled and answers 1 even without a control object, but the graph must
    // not be asked to draw.
    EXPECT_EQ(menu_draw_custom_face(host, ui_find_child(ui_find_child(root("Top"), "box"), "graph"), 0, 0, 10, 10, 1),
              1);
    EXPECT_EQ(graph.draws, 0);
}

TEST_F(MenuLoggerTest, TheFaceDrawsTheGraphClippedWithItsOperations)
{
    install_graph(&graph);
    open_logger();
    menu_set_logger_data(&sources);
    make_control();
    // An alpha of 0 answers 0, whereas a visible face whose graph is not ready answers 1 and draws
    // nothing.
    EXPECT_EQ(menu_draw_custom_face(host, face, 100, 100, 200, 100, 0.0f), 0);
    EXPECT_EQ(menu_draw_custom_face(host, face, 100, 100, 200, 100, 1.0f), 1);
    EXPECT_EQ(graph.draws, 0) << "not ready: nothing drawn";
    ask("analyze_start", {});

    // Static, so that the captureless lambda below can use them.
    static const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    graph.on_draw = [](const LoggerDrawOps &ops) {
        // Corners as x, y pairs: upper left, upper right, lower left, lower right. The quad covers
        // the whole 640 x 480 screen, so whatever shows outside the face means that clipping
        // failed.
        const float everywhere[8] = {0, 0, 640, 0, 0, 480, 640, 480};
        ops.quad(ops.user, everywhere, green);
        ops.line(ops.user, 120, 150, 220, 150, 4, red);
        ops.line(ops.user, 250, 110, 250, 190, 2, red);
        ops.line(ops.user, 130, 130, 130, 130, 8, red);
        EXPECT_EQ(ops.font_size(ops.user, "missing", 2.0f), 0.0f);
        EXPECT_GT(ops.font_size(ops.user, "menu", 2.0f), 0.0f);
    };
    /* the capture drawn again one unit lower and higher thickens lines */
    ui_set_capture_hook(host->ui, video_grab_region);
    // The face is drawn and read back inside one open frame; read_frame comes before
    // video_end_frame here and in draw().
    video_begin_frame();
    // The alpha of 0.5 is passed on to the graph, which has to apply it. The operations use their
    // colours as given, so the pixels below are at full strength.
    EXPECT_EQ(menu_draw_custom_face(host, face, 100, 100, 200, 100, 0.5f), 1);
    read_frame();
    video_end_frame();
    EXPECT_EQ(graph.draws, 1);
    EXPECT_EQ(std::vector<float>(graph.drawn_box, graph.drawn_box + 5),
              (std::vector<float>{100, 100, 200, 100, 0.5f}));
    const struct {
        int x, y;
        // Both copies come from the frame before either was drawn. Row 152 takes red from row 151:
        // 255 x 0.328125 is 84, and the second copy leaves three quarters, 63. Row 147 gets red
        // from the second copy alone, 255 x 0.25 = 64. Row 151 loses a quarter to the green of row
        // 152 and keeps 191.
        int r, g;
    } pixels[] = {
        {50, 50, 0, 0},     /* outside the face: clipped */
        {310, 150, 0, 0},   /* right of it */
        {150, 120, 0, 255}, /* the quad */
        {170, 149, 255, 0}, /* the horizontal line, 4 wide (rows 148 to 151) */
        /* the copies of the frame before them: one lower at 0.328125,
         * then one higher at 0.25 */
        {170, 151, 191, 64},
        {170, 152, 63, 192},
        {170, 147, 64, 191},
        {170, 154, 0, 255},
        {249, 150, 255, 0}, /* the vertical line, 2 wide */
        {252, 150, 0, 255},
        {130, 126, 0, 255}, /* a segment of no length draws nothing */
    };
    for (const auto &p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint8_t *px = at(p.x, p.y);
        EXPECT_NEAR(px[0], p.r, 8);
        EXPECT_NEAR(px[1], p.g, 8);
    }
}

namespace {

// Little-endian. The four bytes must already exist in the vector; nothing is grown here.
void put_u32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = uint8_t(v >> (8 * i));
}

void put_f32(std::vector<uint8_t> &b, size_t at, float f)
{
    uint32_t v;
    // Copies the bits of the float, not its value, so it is stored in its binary form.
    memcpy(&v, &f, sizeof v);
    put_u32(b, at, v);
}

/* A course file whose map block at 256 holds a 200 x 200 area, centre
 * (0, 0), scale 0.2, no rotation, an 8 x 8 white picture and six cross-
 * sections straight across x: section j spans x = -250 + 100 j, y -50 to
 * 50. On a face at (0, 0) a distance d of a 500 lap lands on screen x =
 * 50 + d / 5, the track between y 90 and 110. */
struct CourseFile {
    // Written at byte 132 of the file, the offset at which the map block is looked for; 0 means
    // that there is none.
    uint32_t block_word = 256;
    bool magic = true;
    // Goes into the header alone. build() writes six cross-sections whatever it says, so 7 claims
    // more than the file holds.
    uint32_t section_count = 6;
    // Counted from the start of the block, not of the file.
    uint32_t section_offset = 0; /* 0: right after the picture */

    std::vector<uint8_t> build() const
    {
        std::vector<uint8_t> picture = fixture_flash_tex1(8, 8, 1, 0xFFFFFFFFu);
        // 256 bytes in front of the block and 128 for its header, zeroed so that an omitted magic
        // reads as zeros.
        std::vector<uint8_t> b(256 + 128, 0);
        put_u32(b, 132, block_word);
        if (magic)
            memcpy(&b[256], "VXCM", 4);
        put_u32(b, 256 + 16, 200);
        put_u32(b, 256 + 20, 200);
        put_f32(b, 256 + 24, 0);
        put_f32(b, 256 + 28, 0);
        put_f32(b, 256 + 32, 0.2f);
        put_f32(b, 256 + 36, 0);
        // The picture follows the 128-byte header directly, at byte 384 of the file; the insert
        // below relies on the vector ending there.
        put_u32(b, 256 + 40, 128);
        put_u32(b, 256 + 44, section_count);
        put_u32(b, 256 + 48, section_offset ? section_offset : 128 + (uint32_t)picture.size());
        b.insert(b.end(), picture.begin(), picture.end());
        for (int j = 0; j < 6; j++)
            for (float f : {-250.0f + 100 * j, -50.0f, -250.0f + 100 * j, 50.0f}) {
                // Each cross-section is four floats, x and y of one edge and then of the other.
                // The space is added first because put_f32 does not grow the vector.
                b.resize(b.size() + 4);
                put_f32(b, b.size() - 4, f);
            }
        return b;
    }
};

class MenuCourseMapTest : public MenuLoggerTest {
  public:
    UiWidget *map = nullptr;

    // The files go into the volume before open_logger() opens the project. The course path ends in
    // the label that SetUp puts into sources.course, and the second file supplies the marker
    // picture. No tick is needed, since the graph hook makes the recording ready within
    // analyze_start.
    void open_map(const CourseFile &file, const std::string &map_body = "")
    {
        volume.add_path("/crs/C_TEST", file.build(), false);
        std::vector<uint8_t> marker = fixture_flash_tex1(4, 4, 1, 0xFFFFFFFFu);
        volume.add_path("/race_display/vx8/US/display.gpb", fixture_gpb2_write({{"image/point_target.png", marker}}),
                        false);
        install_graph(&graph);
        open_logger(map_body);
        map = widget("map");
        menu_set_logger_data(&sources);
        make_control();
        ask("analyze_start", {});
    }

    void show(const char *member, bool on)
    {
        AdhocValue v;
        adhoc_make_bool(&v, on);
        adhoc_set_member(host->vm, menu_widget_object(host, map), member, &v);
    }

    // Gives the face's own answer: 1 if it drew, 0 if it had nothing to draw.
    int draw(float alpha = 1.0f)
    {
        video_begin_frame();
        int r = menu_draw_custom_face(host, map, 0, 0, 200, 200, alpha);
        read_frame();
        video_end_frame();
        return r;
    }
};

} // namespace

TEST_F(MenuCourseMapTest, TheSpanIsPaintedInWholeLapsAndTheMarkerAtTheCursor)
{
    open_map(CourseFile{});
    const struct {
        const char *what;
        // Start, end and cursor as distances along the 500 lap; they may lie outside it and are
        // wrapped.
        float span[3];
        bool span_on, point_on;
        // With x = 50 + d / 5, 300 to 500 covers x 110 to 150 and the wrapped 0 to 200 covers 50
        // to 90, leaving 100 clear between them. For -300 to -100 the floor gives 200 to 400, x 90
        // to 130. Row 93 lies on the track but above the picture in the middle.
        std::vector<int> painted, clear; /* screen x on the track's row 93 */
        int marker_x;                    /* -1: none at row 100 */
    } cases[] = {
        {"300 to 700 on 500: 300 to 500 and 0 to 200", {300, 700, 0}, true, false, {60, 80, 120, 140}, {45, 100, 155}, -1},
        {"longer than the lap: the whole track once", {0, 900, 0}, true, false, {55, 100, 145}, {45, 155}, -1},
        {"two laps on", {1300, 1400, 0}, true, false, {115, 125}, {60, 100, 145}, -1},
        {"a lap back, by floor", {-300, -100, 0}, true, false, {95, 120}, {80, 145}, -1},
        {"not finite: nothing", {NAN, 100, 0}, true, false, {}, {60, 100, 140}, -1},
        {"the cursor at -50 is at 450", {300, 700, -50}, false, true, {}, {60, 120}, 140},
        {"the cursor at 1100 is at 100", {0, 0, 1100}, false, true, {}, {}, 70},
        {"both off", {300, 700, 100}, false, false, {}, {60, 120}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        memcpy(graph.span, c.span, sizeof c.span);
        show("display_span", c.span_on);
        show("display_main_point", c.point_on);
        ASSERT_EQ(draw(), 1);
        // 220 * 178 / 255 is 153 in whole numbers, so the bounds are 147 to 159.
        for (int x : c.painted)
            EXPECT_NEAR(at(x, 93)[0], 220 * 178 / 255, 6) << "x " << x;
        for (int x : c.clear)
            EXPECT_LT(at(x, 93)[0], 10) << "x " << x;
        if (c.marker_x >= 0) {
            // A marker is brighter than anything else on the track, so 240 tells it from the
            // painted span.
            EXPECT_GT(at(c.marker_x, 100)[2], 240);
        }
    }
    /* a graph not ready draws the picture only, in the course colour:
     * white at 203 */
    graph.span[0] = 0;
    graph.span[1] = 900;
    show("display_span", true);
    // Cleared by hand while the span is switched on and covers the whole lap, so a missing track
    // can be due to this flag alone.
    menu_logger_recording()->ready = 0;
    EXPECT_EQ(draw(), 1);
    EXPECT_LT(at(60, 93)[0], 10);
    EXPECT_NEAR(at(100, 100)[2], 203, 6);
    EXPECT_EQ(menu_draw_custom_face(host, map, 0, 0, 200, 200, 0.0f), 0);
}

TEST_F(MenuCourseMapTest, CrossSectionsBlendAlongTheLap)
{
    open_map(CourseFile{});
    // One draw first, because menu_course_map_point takes no course and works on the
    // cross-sections the face has loaded.
    draw();
    const struct {
        float d;
        // Six cross-sections make five gaps of 100 on a 500 lap. 125 lies a quarter of the way
        // from section 1 at -150 to section 2 at -50, giving -125. A distance of -50 is neither
        // wrapped nor clamped but extends the first gap backwards, to -300.
        float x;
    } cases[] = {{0, -250}, {250, 0}, {500, 250}, {125, -125}, {-50, -300}};
    for (const auto &c : cases) {
        float out[4];
        menu_course_map_point(c.d, 500, out);
        EXPECT_FLOAT_EQ(out[0], c.x) << c.d;
        EXPECT_FLOAT_EQ(out[2], c.x) << c.d;
        EXPECT_FLOAT_EQ(out[1], -50) << c.d;
        EXPECT_FLOAT_EQ(out[3], 50) << c.d;
    }
}

TEST_F(MenuCourseMapTest, FaceColoursComeFromTheLayout)
{
    open_map(CourseFile{}, "sector_color [1] { RGBA {0 0 255 255} } course_color [1] { RGBA {255 0 0 255} }");
    graph.span[0] = 0;
    // Paints x 50 to 70.
    graph.span[1] = 100; /* the track left of the picture */
    show("display_span", true);
    ASSERT_EQ(draw(0.5f), 1);
    // 255 at an alpha of 0.5 over black is 128; red near 0 shows that the two colours are not
    // swapped.
    EXPECT_NEAR(at(60, 93)[2], 128, 6);
    EXPECT_LT(at(60, 93)[0], 10);
    EXPECT_NEAR(at(100, 100)[0], 128, 6);
}

TEST_F(MenuCourseMapTest, BrokenCourseFilesDrawWhatTheyHave)
{
    const struct {
        const char *what;
        CourseFile file;
        // Follows the picture: 0 when it cannot be found, 1 when it is drawn, with or without a
        // track.
        int answer;
        // All cross-sections or none: a count of 7 drops the track altogether instead of drawing
        // the six present, and a single one spans no stretch to paint.
        bool track;
    } cases[] = {
        {"offset word 0: no picture", {0, true, 6, 0}, 0, false},
        {"no magic", {256, false, 6, 0}, 0, false},
        {"offset past the file", {100000, true, 6, 0}, 0, false},
        {"one cross-section: the picture alone", {256, true, 1, 0}, 1, false},
        {"cross-sections past the end", {256, true, 6, 0x7FFFFFF0u}, 1, false},
        {"more cross-sections than the file holds", {256, true, 7, 0}, 1, false},
        {"sound", {256, true, 6, 0}, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs its own file under the same path, so the volume is started afresh. That
        // also removes the font, which is added again, and the old host and disc are closed so
        // that open_map() opens both anew.
        volume = FixtureVolume();
        fixture_menu_add_font(volume);
        menu_close(host);
        host = nullptr;
        disc_close_volume(disc);
        disc = nullptr;
        open_map(c.file);
        graph.span[0] = 0;
        graph.span[1] = 900;
        show("display_span", true);
        EXPECT_EQ(draw(), c.answer);
        // 100 lies between the dark background, below 10, and the painted track at about 153.
        EXPECT_EQ(at(60, 93)[0] > 100, c.track);
    }
    /* another course label: its own (missing) file */
    snprintf(sources.course, sizeof sources.course, "%s", "C_NONE");
    // The case before loaded a sound course; answering 0 now shows that its picture is not kept
    // under the new label.
    menu_set_logger_data(&sources);
    EXPECT_EQ(draw(), 0);
}
