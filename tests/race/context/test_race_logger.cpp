/*
 * The data logger on the harness's oval: a time trial driven on the
 * test drive's controls records trace A live; an analysis replay of its
 * commands rebuilds the same trace, at once or a step at a time; a
 * chosen recording of the course replaces a trace, and one that does not
 * fit or cannot be re-run leaves the traces as they were.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"

namespace {

// At 1/60 s a step this is ten seconds of driving. It is also the command count the tests expect,
// because each step records one command, so the replay checks below depend on it as much as the
// live runs do.
constexpr int kLiveSteps = 600;

// Copies the trace's points, 8 bytes a sample, so that what a test saved earlier can still be
// compared after an analysis has rebuilt the traces. A null trace or one without samples gives an
// empty vector, which is why callers assert that the first copy is not empty.
std::vector<uint8_t> points_of(const LoggerTrace *t)
{
    if (!t || !t->samples)
        return {};
    return std::vector<uint8_t>(t->samples, t->samples + (size_t)t->sample_count * 8);
}

/* A one-car time trial of the test car driven for kLiveSteps steps. */
struct TimeTrial {
    // Members are initialised in this order: the test drive is switched on before the context
    // exists, and the disc's path is ready when the context takes it.
    EnvSwitch drive{"KIVO_RACE_TEST_DRIVE", "1"};
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    // With steps at 0 the car is left on the grid, which lets a test read its state before the
    // first step. With time_trial at 0 and an opponent the same fixture gives a plain arcade race.
    explicit TimeTrial(int opponents = 0, int time_trial = 1, int steps = kLiveSteps)
    {
        race_set_time_trial(c.c, time_trial);
        start(opponents, steps);
    }
    // Kept apart from the constructor so that a test can start a second race in the same context,
    // for example after importing a ghost into it.
    void start(int opponents, int steps)
    {
        std::string msg;
        EXPECT_EQ(start_arcade(c.c, opponents, &msg), 1) << msg;
        EXPECT_EQ(race_load_scene(c.c), 1);
        run(steps);
    }
    void run(int steps)
    {
        for (int i = 0; i < steps; i++)
            race_step(c.c, 1.0 / 60.0);
    }
    RaceLoggerSources sources()
    {
        RaceLoggerSources s;
        race_describe_logger_sources(c.c, &s);
        return s;
    }
};

/* The race so far as a record that owns its buffers. */
ReplayRecord own_capture(RaceContext *c)
{
    // The result starts zeroed, so when the capture or the serialising fails the caller gets a
    // record with no commands, and the callers' checks on command_count notice it. A filled result
    // has to be released with replay_record_free.
    ReplayRecord captured, owned;
    memset(&owned, 0, sizeof owned);
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (race_capture_replay(c, &captured, 0) && replay_serialize(&captured, &bytes, &size))
        replay_parse(bytes, size, &owned);
    // The pointer is still null when the capture failed, and free accepts that.
    free(bytes);
    return owned;
}

TEST(RaceLogger, ExaminationLabelsGiveTheModeAndNumber)
{
    char made[32];
    // Gives "l0b0003": the letter after "l0" becomes the mode's suffix B, and the digits 0003
    // become the number 3.
    snprintf(made, sizeof made, "l0%c%04d", 'b', 3);
    // A leading "l0" is dropped, the letters are put in upper case and the digits after them are
    // the number. No text after the letters gives -1. The long label is cut at seven letters, so
    // "hij" stands where the number would be and the answer is 0, not -1.
    const struct {
        const char *label, *mode;
        int32_t number;
    } cases[] = {
        {made, "VXMODE_LICENSE_B", 3},
        {"l0abc", "VXMODE_LICENSE_ABC", -1},
        {"l0a01", "VXMODE_LICENSE_A", 1},
        {"ia12", "VXMODE_LICENSE_IA", 12},
        {"l0abcdefghij", "VXMODE_LICENSE_ABCDEFG", 0},
        {"", "VXMODE_LICENSE_", -1},
    };
    for (const auto &k : cases) {
        // Filled beforehand so that a call which writes nothing fails the comparison, also for the
        // empty label, which must still give the bare prefix.
        char mode[32] = "?";
        EXPECT_EQ(race_logger_mode(k.label, mode, sizeof mode), k.number) << k.label;
        EXPECT_STREQ(mode, k.mode) << k.label;
    }
}

TEST(RaceLogger, ATimeTrialRecordsTraceALiveAndAnArcadeRaceNothing)
{
    TimeTrial trial;
    RaceLoggerSources s = trial.sources();
    ASSERT_NE(s.trace_a, nullptr);
    EXPECT_GT(s.trace_a->sample_count, 0u);
    EXPECT_EQ(s.trace_b, nullptr) << "a one-car trial has no second trace";
    EXPECT_GT(s.trace_a->spacing, 0.49f);
    EXPECT_STREQ(s.mode, "ARCADE_TIME_TRIAL");
    EXPECT_EQ(s.licence_number, -1);
    EXPECT_STREQ(s.course, RACE_TEST_COURSE);
    EXPECT_NE(s.name_a[0], 0);

    TimeTrial arcade(1, 0);
    RaceLoggerSources none = arcade.sources();
    // The fixture has already filled the struct once; this second call checks the return value, 0
    // when there is nothing to describe.
    EXPECT_EQ(race_describe_logger_sources(arcade.c.c, &none), 0);
    EXPECT_EQ(none.trace_a, nullptr);
    EXPECT_EQ(none.licence_number, -1);
    char msg[256];
    EXPECT_EQ(race_analyse_logger(arcade.c.c, 1, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "no race to analyse");
    EXPECT_EQ(race_begin_logger_analysis(arcade.c.c, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "no race to analyse");
    EXPECT_EQ(race_step_logger_analysis(arcade.c.c, 0.012f, nullptr), -1) << "not analysing";
}

TEST(RaceLogger, AnAnalysisRebuildsTheLiveTraceAtOnceAndStepByStep)
{
    TimeTrial trial;
    // The copy has to be taken before the analysis, which rebuilds the trace it is compared with.
    std::vector<uint8_t> live = points_of(trial.sources().trace_a);
    ASSERT_FALSE(live.empty());

    char msg[256];
    ASSERT_EQ(race_analyse_logger(trial.c.c, 0, msg, sizeof msg), 1) << msg;
    RaceLoggerSources s = trial.sources();
    EXPECT_EQ(points_of(s.trace_a), live) << "the replay drives the car the same way";
    EXPECT_EQ(s.trace_b, nullptr) << "no swap without points in trace B";

    /* a budget of 0 still runs one step a call; the run ends with the
     * commands, well inside the command count + 600 bound */
    ASSERT_EQ(race_begin_logger_analysis(trial.c.c, msg, sizeof msg), 1) << msg;
    // The 599 calls that return 0 are counted inside the loop and the one that returns 1 after it,
    // which makes 600. The cap of 1210 calls turns an analysis that never ends into a failed
    // assertion instead of a hang.
    int calls = 0, r = 0;
    float progress = -1, last = 0;
    while (calls < 2 * kLiveSteps + 10 && (r = race_step_logger_analysis(trial.c.c, 0.0f, &progress)) == 0) {
        calls++;
        EXPECT_GE(progress, last);
        last = progress;
        // Progress is the share of commands already run, so one step of 600 gives about 0.00167.
        // It starts at -1, below the first lower limit of 0, so a call that leaves it unwritten is
        // noticed.
        if (calls == 1) {
            EXPECT_FLOAT_EQ(progress, 1.0f / kLiveSteps);
        }
    }
    ASSERT_EQ(r, 1);
    calls++;
    EXPECT_FLOAT_EQ(progress, 1.0f);
    EXPECT_EQ(calls, kLiveSteps) << "one step per call, as many as commands";
    EXPECT_LE(calls, 2 * kLiveSteps);
    race_finish_logger_analysis(trial.c.c, 1, 1);
    EXPECT_EQ(points_of(trial.sources().trace_a), live);
    EXPECT_EQ(race_step_logger_analysis(trial.c.c, 0.012f, nullptr), -1) << "finished";

    /* a generous budget finishes in one call */
    ASSERT_EQ(race_begin_logger_analysis(trial.c.c, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(race_step_logger_analysis(trial.c.c, 60.0f, &progress), 1);
    // Slot 0 would swap the traces, but trace B has no points here, so trace A must still hold the
    // live drive.
    race_finish_logger_analysis(trial.c.c, 0, 1);
    EXPECT_EQ(points_of(trial.sources().trace_a), live);
}

TEST(RaceLogger, ARecordingOfThisCourseReplacesTraceB)
{
    TimeTrial trial;
    RaceLoggerSources before = trial.sources();
    std::vector<uint8_t> live = points_of(before.trace_a);
    ASSERT_FALSE(live.empty());
    uint32_t time_a = before.time_a;

    /* the race itself, written out and read back, as the chosen one */
    ReplayRecord chosen = own_capture(trial.c.c);
    ASSERT_EQ(chosen.command_count, (uint64_t)kLiveSteps);
    // Without a race time the logger has to fall back on the recording's duration, which is
    // checked as time_b below.
    chosen.time_ms = REPLAY_TIME_NONE;

    char msg[256];
    ASSERT_EQ(race_replace_logger_recording(trial.c.c, &chosen, 1, msg, sizeof msg), 1) << msg;
    RaceLoggerSources s = trial.sources();
    EXPECT_EQ(points_of(s.trace_a), live) << "trace A stays";
    ASSERT_NE(s.trace_b, nullptr);
    EXPECT_EQ(points_of(s.trace_b), live) << "the same commands drive the same trace";
    EXPECT_EQ(s.time_a, time_a);
    EXPECT_EQ(s.time_b, chosen.duration_ms) << "no race time: the duration";
    EXPECT_STREQ(s.name_b, chosen.car);
    EXPECT_EQ(race_recorded_commands(trial.c.c, nullptr, nullptr), kLiveSteps) << "the current recording stays";
    EXPECT_EQ(race_is_replay(trial.c.c), 1);

    /* recordings that do not fit leave everything as it was */
    const struct {
        const char *why;
        // Changes one thing in a copy of the good recording, so each refusal has a single cause.
        // The slot row changes nothing in the record and passes slot 2 instead, where 0 and 1
        // stand for traces A and B.
        void (*spoil)(ReplayRecord *);
        int32_t slot;
        const char *message;
    } refused[] = {
        {"slot", [](ReplayRecord *) {}, 2, "Choose a recording from this course."},
        {"course", [](ReplayRecord *r) { snprintf(r->course, sizeof r->course, "%s", "other"); }, 0,
         "Choose a recording from this course."},
        {"split", [](ReplayRecord *r) { r->split_battle = 1; }, 0, "Choose a recording from this course."},
        {"ghost without state", [](ReplayRecord *r) { r->kind = 1; }, 0, "Choose a recording from this course."},
        {"no commands", [](ReplayRecord *r) { r->command_count = 0; }, 0, "Choose a recording from this course."},
        {"too many opponents", [](ReplayRecord *r) { r->opponent_count = 99; }, 0,
         "Cannot reconstruct this recording."},
        {"unknown car", [](ReplayRecord *r) { snprintf(r->car, sizeof r->car, "%s", "nosuchcar"); }, 0,
         "Cannot reconstruct this recording."},
    };
    // The first five rows do not fit the course or the logger and get the first message. The last
    // two fit, but their race cannot be set up, which gives the second one.
    for (const auto &k : refused) {
        // A shallow copy that shares its buffers with the good recording. The changes may
        // therefore only overwrite plain fields, and the copy must not be freed; the one release
        // after the loop covers them all.
        ReplayRecord bad = chosen;
        k.spoil(&bad);
        EXPECT_EQ(race_replace_logger_recording(trial.c.c, &bad, k.slot, msg, sizeof msg), 0) << k.why;
        EXPECT_STREQ(msg, k.message) << k.why;
        RaceLoggerSources after = trial.sources();
        EXPECT_EQ(points_of(after.trace_a), live) << k.why;
        EXPECT_EQ(points_of(after.trace_b), live) << k.why;
        EXPECT_EQ(after.time_b, chosen.duration_ms) << k.why;
        EXPECT_EQ(race_recorded_commands(trial.c.c, nullptr, nullptr), kLiveSteps) << k.why;
    }
    replay_record_free(&chosen);
}

TEST(RaceLogger, AGhostDrivesTraceBAndOnlyAnAnalysisWithoutKeepSwapsTheTraces)
{
    /* the first trial's drive from the grid kept as the ghost of the next */
    TimeTrial trial(0, 1, 0);
    // Car 0's whole guest state is copied before the first step, because a ghost needs the state
    // its commands start from. The trial was made with 0 steps for this reason.
    std::vector<uint8_t> grid(GUEST_CAR_SIZE);
    guest_copy_out(grid.data(), race_session_car_address(race_session_of(trial.c.c), 0), grid.size());
    trial.run(kLiveSteps);
    ReplayRecord ghost = own_capture(trial.c.c);
    ASSERT_GT(ghost.command_count, 0u);
    ghost.kind = 1;
    ghost.time_ms = 10000;
    // Only borrowed: the bytes belong to the vector above. The pointer is cleared before the
    // record is released at the end, so that the release does not see memory it does not own.
    ghost.ghost_state = grid.data();
    ghost.ghost_tick_offset = 0;
    ASSERT_EQ(race_import_ghost(trial.c.c, &ghost), 1);
    trial.start(0, kLiveSteps);
    RaceLoggerSources live = trial.sources();
    std::vector<uint8_t> a = points_of(live.trace_a), b = points_of(live.trace_b);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty()) << "the ghost's car is recorded in trace B";
    EXPECT_STREQ(live.name_b, live.name_a);
    EXPECT_EQ(live.colour_b, live.colour_a);

    char msg[256];
    ASSERT_EQ(race_analyse_logger(trial.c.c, 1, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(points_of(trial.sources().trace_a), a) << "keep never swaps";
    EXPECT_EQ(points_of(trial.sources().trace_b), b);
    ASSERT_EQ(race_analyse_logger(trial.c.c, 0, msg, sizeof msg), 1) << msg;
    EXPECT_EQ(points_of(trial.sources().trace_a), b) << "without keep trace B has points: swapped";
    EXPECT_EQ(points_of(trial.sources().trace_b), a);

    /* the sliced analysis swaps for slot 0 only */
    for (int32_t slot : {1, 0}) {
        ASSERT_EQ(race_begin_logger_analysis(trial.c.c, msg, sizeof msg), 1) << msg;
        int r = 0;
        for (int i = 0; i < 4 * kLiveSteps && (r = race_step_logger_analysis(trial.c.c, 0.5f, nullptr)) == 0; i++) {
        }
        ASSERT_EQ(r, 1);
        race_finish_logger_analysis(trial.c.c, slot, 1);
        EXPECT_EQ(points_of(trial.sources().trace_a), slot == 0 ? b : a) << slot;
        EXPECT_EQ(points_of(trial.sources().trace_b), slot == 0 ? a : b) << slot;
    }

    /* the ghost itself chosen for trace B: re-run from its lap's start */
    ASSERT_EQ(race_replace_logger_recording(trial.c.c, &ghost, 1, msg, sizeof msg), 1) << msg;
    RaceLoggerSources s = trial.sources();
    EXPECT_EQ(points_of(s.trace_a), b) << "trace A stays";
    ASSERT_NE(s.trace_b, nullptr);
    EXPECT_GT(s.trace_b->sample_count, 0u);
    // The lap time set on the record is used here, unlike the recording without a race time, which
    // shows its duration.
    EXPECT_EQ(s.time_b, 10000u) << "the ghost's lap time";
    ghost.ghost_state = nullptr;
    replay_record_free(&ghost);
}

TEST(RaceLogger, ALicenceTestIsDescribedByItsLabelAndAnalysed)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    char label[16];
    snprintf(label, sizeof label, "l0%c%04d", 'b', 3);
    uint8_t row[RACE_ROW_SIZE];
    RaceRequest request = licence_request(disc, row, label);
    char msg[256];
    ASSERT_EQ(race_start_prepared(c.c, &request, msg, sizeof msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    for (int i = 0; i < kLiveSteps; i++)
        race_step(c.c, 1.0 / 60.0);
    RaceLoggerSources s;
    ASSERT_EQ(race_describe_logger_sources(c.c, &s), 1);
    EXPECT_STREQ(s.mode, "VXMODE_LICENSE_B");
    EXPECT_EQ(s.licence_number, 3);
    std::vector<uint8_t> live = points_of(s.trace_a);
    ASSERT_FALSE(live.empty());
    {
        // The switch and the capture cover both the analysis and the new description, so the lines
        // of either call end up in the checked text.
        EnvSwitch log("KIVO_LICENSE_LOGGER_LOG", "1");
        testing::internal::CaptureStderr();
        ASSERT_EQ(race_analyse_logger(c.c, 1, msg, sizeof msg), 1) << msg;
        ASSERT_EQ(race_describe_logger_sources(c.c, &s), 1);
        std::string err = testing::internal::GetCapturedStderr();
        // The live copy holds 8 bytes a point, so its size divided by 8 is the count the log must
        // give for trace A.
        std::string line = "logger analysis: A " + std::to_string(live.size() / 8) + " points, B 0 points\n";
        EXPECT_NE(err.find(line), std::string::npos) << err;
        EXPECT_NE(err.find("logger source: cars '"), std::string::npos) << err;
    }
    EXPECT_EQ(points_of(s.trace_a), live);
    EXPECT_STREQ(s.mode, "VXMODE_LICENSE_B") << "the analysis is the same examination";
}

} // namespace
