/*
 * Replay records of the race flow: the race just run captured (its
 * header, duration and time, the borrowed recording; refused with
 * phantoms or nothing recorded), records installed for playback (refused
 * ones leave the recording; prepared and split-battle parameters come
 * back in the next capture), replays opened by name, and the best-lap
 * ghost taken from a file only for its own course and car, exported
 * again and installed into the next time trial there.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "race/lifted/race_replay.h"
#include "tests/race/context/race_context_test.h"

namespace {

// Races run in steps of a sixtieth of a second on a RaceContext, and ReplayRecord values go in
// through race_load_replay, race_import_ghost or a file and come back through race_capture_replay
// or race_export_ghost for comparison. The records mix borrowed and owned buffers: record_of
// points into a vector its caller keeps and a capture points into the context, while records
// filled by the parser or from a file are released with replay_record_free. Tests that write files
// open a save folder inside a temporary directory first and close it at their end, because that
// folder is not part of the context.
void steps(RaceContext *c, int n)
{
    // A count of zero or less runs nothing, so a caller that passes the difference of two step
    // totals has to keep its totals ascending.
    for (int i = 0; i < n; i++)
        race_step(c, 1.0 / 60.0);
}

/* A record of n distinct steps on the test course and car, whose buffers
 * the caller keeps. */
ReplayRecord record_of(std::vector<uint8_t> &commands, int n)
{
    // The buffer gets its final size here, before commands.data() is stored in the record, since
    // assign may move the storage and leave an earlier pointer dangling.
    commands.assign((size_t)n * REPLAY_COMMAND_BYTES, 0);
    // Byte 4 of each command carries the step's number from 1, so 30 steps hold 1 to 30 and the
    // first step is recognised by a 1. The cast wraps after 255 steps; the callers use at most 40.
    for (int i = 0; i < n; i++)
        commands[(size_t)i * REPLAY_COMMAND_BYTES + 4] = (uint8_t)(i + 1);
    // Starting from zero means no ghost, no split battle and no prepared race, so a test sets just
    // the fields its case needs.
    ReplayRecord r = {};
    snprintf(r.course, sizeof r.course, "%s", RACE_TEST_COURSE);
    snprintf(r.car, sizeof r.car, "%s", RACE_TEST_CAR);
    // One opponent also suits the split battle records below, which are refused when they name
    // two.
    r.opponent_count = 1;
    snprintf(r.opponent_car[0], sizeof r.opponent_car[0], "%s", RACE_TEST_CAR);
    r.laps = 2;
    // The record borrows the vector's storage: the vector has to outlive the record and must not
    // be resized while the record is in use.
    r.commands = commands.data();
    r.command_count = (uint64_t)n;
    return r;
}

} // namespace

TEST(RaceReplayRecord, TheRaceJustRunIsCapturedWithItsHeaderDurationAndTime)
{
    // Declared ahead of the disc and the context, the switch is destroyed after them, because
    // locals go in reverse order.
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    // Laps and options are set before start_arcade and read back from the capture further down: 3
    // laps, and the options 2, 1, 1, 0 as tyre choice 3, manual 1, ASM 1 and TCS 0.
    race_set_laps(c.c, 3);
    race_set_options(c.c, 2, 1, 1, 0);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    // The duration is the steps' time rounded down to whole milliseconds: 1 step is 16.67 ms and
    // gives 16, 61 steps are 1016.67 ms and give 1016, 90 steps are exactly 1500.
    const struct {
        int steps;
        uint32_t duration_ms;
    } cases[] = {{1, 16}, {61, 1016}, {90, 1500}};
    int run = 0;
    for (const auto &k : cases) {
        // The totals belong to one continuing race, so only the difference is run: 1, then 60,
        // then 29 steps. The cases must stay in ascending order.
        steps(c.c, k.steps - run);
        run = k.steps;
        ReplayRecord r;
        // Filling the record with 0xAB beforehand makes a field the capture forgets show up as a
        // wrong value instead of passing as a lucky zero.
        memset(&r, 0xAB, sizeof r);
        ASSERT_EQ(race_capture_replay(c.c, &r, 0), 1) << k.steps;
        EXPECT_EQ(r.duration_ms, k.duration_ms) << k.steps;
        EXPECT_EQ(r.command_count, (uint64_t)k.steps);
        const uint8_t *recorded = nullptr;
        race_recorded_commands(c.c, &recorded, nullptr);
        EXPECT_EQ(r.commands, recorded) << "the record borrows the context's recording";
    }
    ReplayRecord r;
    // The last argument chooses the record's kind: passing 1 gives kind 1, the best-lap kind,
    // whose time stays REPLAY_TIME_NONE until a lap is finished.
    ASSERT_EQ(race_capture_replay(c.c, &r, 1), 1);
    EXPECT_EQ(r.kind, 1u);
    EXPECT_EQ(r.time_ms, (uint32_t)REPLAY_TIME_NONE) << "no lap finished in a second and a half";
    EXPECT_STREQ(r.course, RACE_TEST_COURSE);
    EXPECT_STREQ(r.car, RACE_TEST_CAR);
    EXPECT_EQ(r.opponent_count, 1u);
    EXPECT_STREQ(r.opponent_car[0], RACE_TEST_CAR);
    EXPECT_STREQ(r.opponent_car[1], "");
    EXPECT_EQ(r.laps, 3u);
    EXPECT_EQ(r.tyre_choice, 3u) << "tyre index 2, plus one";
    EXPECT_EQ(r.manual, 1u);
    EXPECT_EQ(r.assist_asm, 1u);
    EXPECT_EQ(r.assist_tcs, 0u);
    EXPECT_EQ(r.prepared, 0u);
    EXPECT_EQ(r.split_battle, 0u);
    EXPECT_EQ(r.legacy_build, 0u);
    EXPECT_STREQ(r.player_name, "") << "no profile loaded";
    EXPECT_EQ(r.thumbnail, nullptr) << "no thumbnail taken";
    EXPECT_EQ(r.ghost_state, nullptr);

    /* what the capture gives, the writer takes */
    uint8_t *bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(replay_serialize(&r, &bytes, &size), 1);
    ReplayRecord back;
    ASSERT_EQ(replay_parse(bytes, size, &back), 1);
    // The bytes are released before the parsed record is read, so the checks below also require
    // that the record does not point into them.
    free(bytes);
    EXPECT_EQ(back.command_count, 90u);
    EXPECT_EQ(memcmp(back.commands, r.commands, 90 * REPLAY_COMMAND_BYTES), 0);
    EXPECT_EQ(back.duration_ms, 1500u);
    // Only the parsed record is released; the captured one borrows the context's recording and
    // must not be freed through replay_record_free.
    replay_record_free(&back);

    /* a thumbnail taken during the race goes with it */
    std::vector<uint8_t> frame(256 * 192 * 4, 200);
    // The frame is 256 by 192 pixels of four bytes, each byte 200, so a single byte is enough to
    // recognise it in the next capture.
    race_set_thumbnail(c.c, frame.data(), 256, 192);
    // A second capture is needed because the first one was filled while there was no thumbnail.
    // The pointer it gives is the context's own, borrowed like the commands.
    ASSERT_EQ(race_capture_replay(c.c, &r, 0), 1);
    EXPECT_EQ(r.thumbnail, race_thumbnail(c.c, nullptr));
    ASSERT_NE(r.thumbnail, nullptr);
    EXPECT_EQ(r.thumbnail[0], 200);
}

TEST(RaceReplayRecord, PhantomFieldsAndEmptyRecordingsAreNotCaptured)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    ReplayRecord r;
    char msg[256];
    // Before a race has started, the plain capture just returns 0, while the variant with a buffer
    // also says why.
    EXPECT_EQ(race_capture_replay(c.c, &r, 0), 0) << "no race";
    EXPECT_EQ(race_capture_replay_reason(c.c, &r, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "no replay");
    EXPECT_EQ(race_capture_replay(nullptr, &r, 0), 0);

    /* the phantoms' cars copy the official car (the disc's other cars have
     * no rows a race builds) */
    EnvSwitch keep("KIVO_PHANTOM_KEEP_OFFICIAL_CAR", "1");
    // The size has to be set before the start. Five opponents and the player make the 6 official
    // cars, so a field of 8 adds two phantoms.
    race_set_next_field_size(8);
    std::string started;
    testing::internal::CaptureStderr();
    ASSERT_EQ(start_arcade(c.c, 5, &started), 1) << started;
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(race_session_field_size(race_session_of(c.c)), 8);
    EXPECT_EQ(race_capture_replay(c.c, &r, 0), 0) << "nothing recorded yet";
    ASSERT_EQ(race_load_scene(c.c), 1);
    steps(c.c, 10);
    // Ten steps really are recorded, which shows that the refusal that follows comes from the size
    // of the field and not from an empty recording.
    ASSERT_EQ(race_recorded_commands(c.c, nullptr, nullptr), 10);
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_capture_replay(c.c, &r, 0), 0);
    // The plain capture prints the reason to stderr behind "replay: " and with a newline; the
    // reason variant hands back the same sentence bare.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "replay: This race had 8 cars; replays support the 6 official cars.\n");
    EXPECT_EQ(race_capture_replay_reason(c.c, &r, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "This race had 8 cars; replays support the 6 official cars.");
}

TEST(RaceReplayRecord, RefusedRecordsLeaveTheRecordingAndInstalledOnesComeBackInTheCapture)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::vector<uint8_t> steps_a, steps_b, steps_c;
    ReplayRecord good = record_of(steps_a, 30);
    ASSERT_EQ(race_load_replay(c.c, &good), 1);
    // Same size, so the storage stays where good.commands points, now full of 0xEE. Had the
    // context kept the pointer, or installed one of the refused copies of good, its byte 4 would
    // read 0xEE and not 1.
    steps_a.assign(steps_a.size(), 0xEE); /* the context took copies */

    // Both players share the steps_b buffer. Its 12 steps differ from the 30 already installed, so
    // a split record taken by mistake would change the count checked below.
    ReplayRecord split = record_of(steps_b, 12);
    split.split_battle = 1;
    split.split_commands = steps_b.data();
    split.split_command_count = 12;
    struct Refused {
        const char *why;
        ReplayRecord r;
    };
    std::vector<Refused> refused = {{"no commands", good}, {"no buffer", good}, {"split without its steps", split},
                                    {"split with two opponents", split}, {"six opponents", good}};
    // The indices follow the order of the list above, and each line spoils one thing in an
    // otherwise good record. Six opponents and the player would be seven cars, one above the
    // official six.
    refused[0].r.command_count = 0;
    refused[1].r.commands = nullptr;
    refused[2].r.split_commands = nullptr;
    refused[3].r.opponent_count = 2;
    refused[4].r.opponent_count = 6;
    for (const Refused &k : refused) {
        EXPECT_EQ(race_load_replay(c.c, &k.r), 0) << k.why;
        const uint8_t *kept = nullptr;
        ASSERT_EQ(race_recorded_commands(c.c, &kept, nullptr), 30) << k.why;
        EXPECT_EQ(kept[4], 1) << k.why;
        EXPECT_EQ(race_is_split_battle(c.c), 0) << k.why;
    }

    /* a prepared race's parameters, back in the capture of the race installed */
    ReplayRecord prepared = record_of(steps_c, 7);
    // From here the record carries what a prepared race was built from, set to values that differ
    // from those record_of leaves, such as 4 laps in place of 2.
    prepared.prepared = 1;
    prepared.championship = 1;
    prepared.official_count = 2;
    prepared.rng_state = 0x12345678u;
    prepared.laps = 4;
    prepared.tyre_choice = 3;
    prepared.time_trial = 0;
    // Each car gets its own values so that swapped slots show. The tuned entries start at
    // 0x100000000, which a cut to 32 bits would turn into 0, 1, 2 and so on, and the paints start
    // at 1 to differ from an unset field.
    for (int k = 0; k < REPLAY_CARS; k++) {
        prepared.car_code[k] = 100u + (uint32_t)k;
        prepared.tuned_entry[k] = 0x100000000ull + (uint64_t)k;
        prepared.entry_paint[k] = (uint64_t)k + 1;
    }
    // The row's pattern wraps in a byte: index 0 gives 1, index 36 gives 253 and index 37 gives
    // 260, stored as 4. Shifted or missing bytes therefore fail the comparison.
    for (int i = 0; i < REPLAY_RACE_ROW_BYTES; i++)
        prepared.race_row[i] = (uint8_t)(i * 7 + 1);
    // Only the second slot holds an owned car; the first must come back absent, so a capture that
    // mixes up the two slots is noticed.
    prepared.owned_car_present[1] = 1;
    memset(&prepared.owned_car[1], 0x5A, sizeof prepared.owned_car[1]);
    ASSERT_EQ(race_load_replay(c.c, &prepared), 1);
    ReplayRecord again;
    // No race is started in this test: the capture is filled from the installed record alone.
    ASSERT_EQ(race_capture_replay(c.c, &again, 0), 1);
    EXPECT_EQ(again.command_count, 7u);
    EXPECT_EQ(again.prepared, 1u);
    EXPECT_EQ(again.championship, 1u);
    EXPECT_EQ(again.official_count, 2u);
    EXPECT_EQ(again.rng_state, 0x12345678u);
    EXPECT_EQ(again.laps, 4u);
    EXPECT_EQ(again.tyre_choice, 3u);
    EXPECT_EQ(memcmp(again.car_code, prepared.car_code, sizeof again.car_code), 0);
    EXPECT_EQ(memcmp(again.tuned_entry, prepared.tuned_entry, sizeof again.tuned_entry), 0);
    EXPECT_EQ(memcmp(again.entry_paint, prepared.entry_paint, sizeof again.entry_paint), 0);
    EXPECT_EQ(memcmp(again.race_row, prepared.race_row, REPLAY_RACE_ROW_BYTES), 0);
    EXPECT_EQ(again.owned_car_present[0], 0u);
    EXPECT_EQ(again.owned_car_present[1], 1u);
    EXPECT_EQ(memcmp(&again.owned_car[1], &prepared.owned_car[1], sizeof prepared.owned_car[1]), 0);

    /* a split battle's second player, options (the default tyre too) and cars */
    split.split_options[0] = 0xFFFFFFFFu;
    for (int i = 1; i < REPLAY_SPLIT_OPTIONS; i++)
        split.split_options[i] = (uint32_t)i;
    // This time the first slot is filled. The prepared race before it used the second, so its car
    // left behind in the context would fail the check that this slot is absent.
    split.owned_car_present[0] = 1;
    memset(&split.owned_car[0], 0x3C, sizeof split.owned_car[0]);
    ASSERT_EQ(race_load_replay(c.c, &split), 1);
    EXPECT_EQ(race_is_split_battle(c.c), 1);
    ASSERT_EQ(race_capture_replay(c.c, &again, 0), 1);
    EXPECT_EQ(again.split_battle, 1u);
    EXPECT_EQ(again.split_command_count, 12u);
    EXPECT_NE(again.split_commands, steps_b.data()) << "a copy of the second player's steps";
    EXPECT_EQ(memcmp(again.split_commands, steps_b.data(), 12 * REPLAY_COMMAND_BYTES), 0);
    EXPECT_EQ(memcmp(again.split_options, split.split_options, sizeof split.split_options), 0);
    EXPECT_EQ(again.owned_car_present[0], 1u);
    EXPECT_EQ(again.owned_car_present[1], 0u);
    EXPECT_EQ(memcmp(&again.owned_car[0], &split.owned_car[0], sizeof split.owned_car[0]), 0);

    /* the battle written as a replay file keeps both players' steps */
    FixtureTempDir saves;
    save_open_folder(saves.file("saves").c_str());
    char name[64] = "";
    char why[256];
    // The save writes the chosen file name into the buffer, and the load below finds the file by
    // that name.
    ASSERT_EQ(race_save_replay_file(c.c, name, sizeof name, nullptr, why, sizeof why), 1) << why;
    ReplayRecord file;
    ASSERT_EQ(replay_load_file(name, &file), 1);
    EXPECT_EQ(file.split_battle, 1u);
    ASSERT_EQ(file.split_command_count, 12u);
    EXPECT_EQ(memcmp(file.split_commands, steps_b.data(), 12 * REPLAY_COMMAND_BYTES), 0);
    EXPECT_EQ(file.split_options[0], 0xFFFFFFFFu);
    replay_record_free(&file);
    // The folder is closed while the temporary directory still exists, since that directory goes
    // away with saves at the end of the test.
    save_open_folder(nullptr);
}

TEST(RaceReplayRecord, AReplayOfAVersionOneFileIsCapturedAsVersionOne)
{
    EnvSwitch drive("KIVO_RACE_TEST_DRIVE", "1");
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    steps(c.c, 20);
    ReplayRecord live;
    ASSERT_EQ(race_capture_replay(c.c, &live, 0), 1);
    // The live record borrows the context's recording, which the load in the loop replaces, so the
    // 20 steps are copied out first and both rounds load from the copy.
    std::vector<uint8_t> commands(live.commands, live.commands + 20 * REPLAY_COMMAND_BYTES);
    // Version one goes first and the current version second, so a flag that stuck in the context
    // after the first replay would fail the second round.
    for (uint32_t legacy : {1u, 0u}) {
        ReplayRecord r = live;
        r.commands = commands.data();
        r.legacy_build = legacy;
        ASSERT_EQ(race_load_replay(c.c, &r), 1);
        char buffer[256];
        ASSERT_EQ(race_start_replay(c.c, buffer, sizeof buffer), 1) << buffer;
        ASSERT_EQ(race_load_scene(c.c), 1);
        // Five of the 20 steps are played before the capture; a count of 5 would mean that playing
        // had overwritten the recording.
        steps(c.c, 5);
        ReplayRecord again;
        ASSERT_EQ(race_capture_replay(c.c, &again, 0), 1);
        EXPECT_EQ(again.legacy_build, legacy);
        EXPECT_EQ(again.command_count, 20u) << "a replay keeps the steps it plays";
    }
}

TEST(RaceReplayRecord, ReplaysOpenByNameFromTheFolderOrAsConsoleReplays)
{
    // The hook passes the name check on to the replay code. It is installed without reference to a
    // context, as the save folder is, so both are taken back at the end of the test.
    GameRaceHooks names = {};
    names.replay_check_name = [](void *, const char *name) { return replay_check_name(name); };
    game_set_race_hooks(&names);
    FixtureTempDir saves;
    save_open_folder(saves.file("saves").c_str());
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::vector<uint8_t> commands;
    ReplayRecord r = record_of(commands, 5);
    ASSERT_EQ(replay_save_file_as(&r, "kept.ovx8"), 1);
    // A plain name is looked up in the save folder, while the one beginning with a slash is looked
    // up on the disc, as the two messages tell apart.
    const struct {
        const char *name;
        int ok;
        const char *said;
    } cases[] = {
        {"kept.ovx8", 1, ""},
        {"missing.ovx8", 0, "replay: cannot read missing.ovx8"},
        {"/replay/demo/one", 0, "replay: /replay/demo/one is not on the disc"},
    };
    for (const auto &k : cases) {
        ReplayRecord out;
        char msg[256];
        EXPECT_EQ(race_open_replay_file(c.c, k.name, &out, msg, sizeof msg), k.ok) << k.name;
        // The buffer starts without a value, so a successful open has to write an empty message of
        // its own.
        EXPECT_STREQ(msg, k.said) << k.name;
        if (k.ok) {
            EXPECT_STREQ(out.course, RACE_TEST_COURSE);
            EXPECT_EQ(out.command_count, 5u);
        }
        // This runs after failed opens too, so a refused name must still leave a record that can
        // be released.
        replay_record_free(&out);
    }
    /* installed for the quick menu's replay: the steps, no race yet */
    char msg[256];
    ASSERT_EQ(race_install_replay_file(c.c, "kept.ovx8", msg, sizeof msg), 1) << msg;
    EXPECT_EQ(race_recorded_commands(c.c, nullptr, nullptr), 5);
    EXPECT_EQ(race_has_replay_commands(c.c), 1);
    EXPECT_EQ(race_session_of(c.c), nullptr);
    EXPECT_EQ(race_install_replay_file(c.c, "missing.ovx8", msg, sizeof msg), 0);
    // The install puts the name in front and the open's own message in brackets.
    EXPECT_STREQ(msg, "missing.ovx8 is not a readable replay (replay: cannot read missing.ovx8)");
    EXPECT_EQ(race_recorded_commands(c.c, nullptr, nullptr), 5) << "a replay that does not read changes nothing";
    game_set_race_hooks(nullptr);
    save_open_folder(nullptr);
}

TEST(RaceReplayRecord, AGhostFileIsTakenOnlyForItsCourseAndCarAndDrivesTheNextTimeTrial)
{
    FixtureTempDir saves;
    save_open_folder(saves.file("saves").c_str());
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    ReplayRecord none;
    EXPECT_EQ(race_export_ghost(c.c, &none), 0) << "no ghost kept";

    std::vector<uint8_t> commands;
    ReplayRecord ghost = record_of(commands, 40);
    ghost.kind = 1;
    ghost.opponent_count = 0;
    // The time is deliberately unlike the steps: 40 steps last only 666 ms, so 41234 in the export
    // can only come from this field.
    ghost.time_ms = 41234;
    std::vector<uint8_t> state(REPLAY_GHOST_STATE_BYTES);
    for (size_t i = 0; i < state.size(); i++)
        state[i] = (uint8_t)(i * 13);
    ghost.ghost_state = state.data();
    ghost.ghost_tick_offset = 17;
    float fraction = 0.25f;
    // The fraction's four bytes are copied unchanged into the record's field, and playback later
    // gives them back as the float 0.25.
    memcpy(&ghost.ghost_fraction, &fraction, sizeof fraction);
    char name[64];
    ASSERT_EQ(replay_save_file(&ghost, name, sizeof name), 1);
    // The record's kind 1 decides the prefix of the generated file name.
    EXPECT_EQ(std::string(name).substr(0, 8), "bestlap_");
    ReplayRecord file;
    ASSERT_EQ(replay_load_file(name, &file), 1);

    EXPECT_EQ(race_import_ghost(c.c, &file), 0) << "no race known";
    race_set_time_trial(c.c, 1);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 0, &msg), 1) << msg;
    // The four copies share the buffers file owns, so only file itself is released later. Each
    // copy then breaks one condition: the course, the car, the kind or the ghost state.
    ReplayRecord other_course = file, other_car = file, a_race = file, no_state = file;
    snprintf(other_course.course, sizeof other_course.course, "%s", "another_course");
    snprintf(other_car.car, sizeof other_car.car, "%s", "phantom_a");
    a_race.kind = 0;
    no_state.ghost_state = nullptr;
    for (const ReplayRecord *refused : {&other_course, &other_car, &a_race, &no_state})
        EXPECT_EQ(race_import_ghost(c.c, refused), 0) << refused->course << " " << refused->car;
    EXPECT_EQ(race_export_ghost(c.c, &none), 0) << "nothing taken";

    ASSERT_EQ(race_import_ghost(c.c, &file), 1);
    // Releasing the file's record before the export shows that the context holds the lap in memory
    // of its own.
    replay_record_free(&file);
    ReplayRecord out;
    ASSERT_EQ(race_export_ghost(c.c, &out), 1);
    EXPECT_EQ(out.kind, 1u);
    EXPECT_STREQ(out.course, RACE_TEST_COURSE);
    EXPECT_STREQ(out.car, RACE_TEST_CAR);
    // Time trial 1 and laps 1 belong to the ghost's form, not to the file's fields: record_of left
    // time_trial at 0 and laps at 2.
    EXPECT_EQ(out.time_trial, 1u);
    EXPECT_EQ(out.laps, 1u);
    EXPECT_EQ(out.time_ms, 41234u);
    EXPECT_EQ(out.duration_ms, 41234u);
    EXPECT_EQ(out.ghost_tick_offset, 17u);
    EXPECT_EQ(out.ghost_fraction, ghost.ghost_fraction);
    ASSERT_EQ(out.command_count, 40u);
    EXPECT_EQ(memcmp(out.commands, commands.data(), commands.size()), 0);
    EXPECT_EQ(memcmp(out.ghost_state, state.data(), state.size()), 0);

    /* the next time trial there races the kept lap */
    ASSERT_EQ(start_arcade(c.c, 0, &msg), 1) << msg;
    std::vector<uint8_t> installed(REPLAY_GHOST_STATE_BYTES);
    int32_t tick = 0, best = 0, count = 0;
    float installed_fraction = 0.0f;
    const uint8_t *controls = nullptr;
    ASSERT_EQ(race_session_ghost_playback(race_session_of(c.c), installed.data(), &tick, &installed_fraction, &best,
                                          &controls, &count),
              1);
    EXPECT_EQ(best, 41234);
    EXPECT_EQ(tick, 17);
    EXPECT_EQ(installed_fraction, 0.25f);
    ASSERT_EQ(count, 40);
    EXPECT_EQ(memcmp(controls, commands.data(), commands.size()), 0);
    EXPECT_EQ(installed, state);
    /* an equal lap kept at the race's end does not replace the ghost, and
     * a race that is no time trial gets none */
    race_end(c.c);
    race_set_time_trial(c.c, 0);
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    // Null for each output asks only whether the race has a ghost.
    EXPECT_EQ(race_session_ghost_playback(race_session_of(c.c), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(race_export_ghost(c.c, &out), 1) << "the ghost stays from race to race";
    EXPECT_EQ(out.time_ms, 41234u);
    save_open_folder(nullptr);
}
