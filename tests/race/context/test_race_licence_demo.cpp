/*
 * A licence test's demonstration on the oval: a fake console decoder
 * yields a record of commands the test car drove; the demonstration
 * plays as a replay of the examination, and leaving it prepares the
 * examination again with the player's recording as it was. Refused
 * demonstrations leave the recording and the examination untouched.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_replay.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"
#include "tests/race/context/race_context_test.h"

namespace {

// The hooks are lambdas without captures, so they reach their data through this one global: a test
// sets commands and fails beforehand and reads paths afterwards.
struct Decoder {
    std::vector<std::string> paths;
    std::vector<uint8_t> commands; /* what the record yields; empty: none */
    // Non-zero makes the decode hook refuse with a message. The path is still noted, because the
    // hook pushes it before looking here.
    int fails = 0;
};
Decoder decoder;

// Holds the fake hooks for a scope and puts null back at its end. The constructor also clears the
// global decoder, so a test has to fill it after making this object.
struct FakeDecoder {
    FakeDecoder()
    {
        decoder = Decoder{};
        RaceReplayDecoderHooks h = {};
        h.open_decoder = [](void *, DiscVolume *) { return malloc(1); };
        h.decode_disc_replay = [](void *, void *, const char *path, ReplayRecord *out, char *msg, size_t size) {
            decoder.paths.push_back(path);
            if (decoder.fails) {
                snprintf(msg, size, "no such demonstration");
                return 0;
            }
            // Zeroing first means an empty record goes out with a null commands pointer and a
            // count of 0, and still returns 1 as a successful read.
            memset(out, 0, sizeof *out);
            out->manual = 1;
            // A command takes 32 bytes, so 60 * 32 = 1920 bytes count as 60 commands.
            out->command_count = decoder.commands.size() / 32;
            if (!decoder.commands.empty()) {
                // The record gets its own heap copy, so decoder.commands stays whole for a second
                // decode and for comparison with what the race plays.
                out->commands = (uint8_t *)malloc(decoder.commands.size());
                memcpy(out->commands, decoder.commands.data(), decoder.commands.size());
            }
            return 1;
        };
        h.decode_stored_replay = h.decode_disc_replay;
        race_set_replay_decoder_hooks(&h);
    }
    ~FakeDecoder() { race_set_replay_decoder_hooks(nullptr); }
};

// An examination on its own disc. The order of the members matters: disc is built before c, which
// takes its path, and outlives it on the way down.
struct Exam {
    RaceFlowDisc disc;
    RaceContextPtr c{disc.path};
    uint8_t row[RACE_ROW_SIZE] = {};
    RaceRequest request;
    explicit Exam(const char *label) { request = licence_request(disc, row, label); }
    // Starts the examination afresh and runs n steps, so driving 90 and then 100 leaves a
    // recording of 100 commands, not 190. A failed ASSERT returns from this method alone; the
    // calling test goes on.
    void drive(int n)
    {
        char msg[256];
        ASSERT_EQ(race_start_prepared(c.c, &request, msg, sizeof msg), 1) << msg;
        ASSERT_EQ(race_load_scene(c.c), 1);
        for (int i = 0; i < n; i++)
            race_step(c.c, 1.0 / 60.0);
    }
    // Copies the bytes out, so the result can be compared after later calls have changed the
    // recording. A count of zero or less gives an empty vector.
    std::vector<uint8_t> recording() const
    {
        const uint8_t *commands = nullptr;
        int incomplete = 0;
        int32_t n = race_recorded_commands(c.c, &commands, &incomplete);
        return n > 0 ? std::vector<uint8_t>(commands, commands + 32 * (size_t)n) : std::vector<uint8_t>{};
    }
    // A null label asks for the examination's own. The error output is captured around the one
    // call, so err holds just what starting the demonstration wrote.
    int start_demo(const char *label, std::string *msg, std::string *err)
    {
        // The seed lets a caller tell a message that was written from a buffer nobody touched.
        char buffer[256] = "untouched";
        testing::internal::CaptureStderr();
        int ok = race_start_demonstration(c.c, label, buffer, sizeof buffer);
        *err = testing::internal::GetCapturedStderr();
        *msg = buffer;
        return ok;
    }
};

} // namespace

TEST(RaceLicenceDemo, TheDemonstrationPlaysAndTheRecordingComesBackAfterIt)
{
    FakeDecoder fake;
    Exam t("l0b0001");
    t.drive(90);
    decoder.commands = t.recording();
    ASSERT_EQ(decoder.commands.size(), 90u * 32u);
    // The demonstration is the first 60 of the 90 commands driven. With 60 there and 100 in the
    // player's own recording, the length alone tells the two apart.
    decoder.commands.resize(60 * 32);
    t.drive(100);
    std::vector<uint8_t> mine = t.recording();
    ASSERT_EQ(mine.size(), 100u * 32u);

    std::string msg, err;
    ASSERT_EQ(t.start_demo(nullptr, &msg, &err), 1) << msg;
    // With a null label the path comes from the examination's label, prefixed with "us". The
    // single entry also shows that one start decodes once.
    EXPECT_EQ(decoder.paths, std::vector<std::string>{"/replay/license/usl0b0001"});
    EXPECT_NE(err.find("demonstration: l0b0001, 60 original commands\n"), std::string::npos) << err;
    EXPECT_EQ(race_is_demonstration(t.c.c), 1);
    EXPECT_EQ(race_is_replay(t.c.c), 1);
    uint32_t context = guest_get(race_session_guest_race(race_session_of(t.c.c)), RACE_CONTEXT);
    EXPECT_EQ(guest_read_u32(context + 220), 1u) << "the lifted finish records no result";
    // While the demonstration plays, the recorded commands read back are the demonstration's own;
    // the player's 100 return when it ends.
    EXPECT_EQ(t.recording(), decoder.commands);
    EXPECT_EQ(t.start_demo(nullptr, &msg, &err), 0) << "one at a time";
    ASSERT_EQ(race_load_scene(t.c.c), 1);
    // 70 steps run past the 60 commands, so the demonstration is left after its input has run out.
    for (int i = 0; i < 70; i++)
        race_step(t.c.c, 1.0 / 60.0);

    char buffer[256];
    ASSERT_EQ(race_end_demonstration(t.c.c, buffer, sizeof buffer), 1) << buffer;
    EXPECT_EQ(race_is_demonstration(t.c.c), 0);
    EXPECT_EQ(race_is_replay(t.c.c), 0);
    EXPECT_EQ(t.recording(), mine) << "the player's recording as it was";
    EXPECT_EQ(race_end_demonstration(t.c.c, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "no demonstration is running");
    EXPECT_EQ(t.recording(), mine) << "a second return changes nothing";

    /* a context closed while a demonstration plays keeps nothing of the
     * recording set aside (the leak checker's part) */
    ASSERT_EQ(t.start_demo(nullptr, &msg, &err), 1) << msg;
}

TEST(RaceLicenceDemo, ALabelWithOrWithoutItsPrefixReadsTheSameFile)
{
    FakeDecoder fake;
    Exam t("l0b0001");
    t.drive(30);
    // Refusing each decode keeps a demonstration from starting, so one examination can take three
    // requests in a row while the paths still pile up.
    decoder.fails = 1;
    std::string msg, err;
    for (const char *label : {"usl0b0001", "l0b0001", "l0c0002"})
        EXPECT_EQ(t.start_demo(label, &msg, &err), 0);
    EXPECT_EQ(decoder.paths, (std::vector<std::string>{"/replay/license/usl0b0001", "/replay/license/usl0b0001",
                                                       "/replay/license/usl0c0002"}));
}

TEST(RaceLicenceDemo, ARefusedDemonstrationLeavesTheExaminationAsItWas)
{
    struct Case {
        const char *what;
        const char *label;
        int fails;
        // Counted in commands, not bytes: 40 becomes 1280 zero bytes. The empty label case has
        // them so that its refusal comes from the label and not from an empty record.
        size_t commands;
        bool game_decoder;
        // An empty string is found in any text, so the last case leaves the wording open and leans
        // on the check that some message was written.
        const char *message; /* a part of it */
    } cases[] = {
        {"the decoder cannot read it", nullptr, 1, 0, false, "no such demonstration"},
        {"a record without commands", nullptr, 0, 0, false, "holds no commands"},
        {"an empty label", "", 0, 40, false, "examination has no demonstration label"},
        {"the game's decoder (the console layout is not known)", nullptr, 0, 0, true, ""},
    };
    for (const Case &k : cases) {
        FakeDecoder fake;
        // Has to follow the construction of fake, which has just installed its own hooks.
        if (k.game_decoder)
            race_set_replay_decoder_hooks(nullptr);
        decoder.fails = k.fails;
        decoder.commands.assign(32 * k.commands, 0);
        Exam t("l0b0001");
        t.drive(50);
        std::vector<uint8_t> mine = t.recording();
        // Taken before the request: an unchanged count afterwards shows that the refusal neither
        // restarted nor advanced the race.
        uint32_t steps = race_step_count(t.c.c);
        std::string msg, err;
        EXPECT_EQ(t.start_demo(k.label, &msg, &err), 0) << k.what;
        EXPECT_NE(msg.find(k.message), std::string::npos) << k.what << ": " << msg;
        EXPECT_FALSE(msg.empty() || msg == "untouched") << k.what;
        EXPECT_EQ(race_is_demonstration(t.c.c), 0) << k.what;
        EXPECT_EQ(t.recording(), mine) << k.what;
        EXPECT_EQ(race_step_count(t.c.c), steps) << k.what << ": the examination's race goes on";
    }

    /* outside an examination: refused without a word */
    FakeDecoder fake;
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    std::string why;
    ASSERT_EQ(start_arcade(c.c, 0, &why), 1) << why;
    // Seeded with "x", so the empty string expected below proves that the refusal cleared the
    // buffer.
    char buffer[64] = "x";
    EXPECT_EQ(race_start_demonstration(c.c, "l0b0001", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(decoder.paths.empty());
}
