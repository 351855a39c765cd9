/* Tests of the strb action machine: values, operators, calls, limits. */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/strb/strb_support.h"

namespace {

// Opening a movie already runs its frame-0 action, so `recorder.out` is filled when the
// constructor returns and tests can inspect it at once.
struct MovieRun : StrbRecordedMovie {
    using StrbRecordedMovie::StrbRecordedMovie;
    explicit MovieRun(const StrbActions &code) : StrbRecordedMovie(strb_script_movie(code)) {}
};

// Takes its argument by value, so the output call is appended to a copy.
StrbActions out_of(StrbActions a)
{
    strb_emit_out(a);
    return a;
}

} // namespace

TEST(StrbAction, ArithmeticAndConversions)
{
    // `number` is compared for numbers and booleans (1 or 0) and `text` for strings; for undefined
    // only the kind counts.
    struct Case {
        const char *what;
        StrbActions code;
        int kind;
        double number;
        const char *text;
    };
    std::vector<Case> cases;
    // 1.5 has bits only in its high word, so reading the two words in the wrong order would give a
    // different number.
    cases.push_back({"double high word first", StrbActions().push_double(1.5), STRB_NUMBER, 1.5, ""});
    // Division by zero gives 0 here, not infinity, and modulo below does the same.
    cases.push_back({"divide by zero", StrbActions().push_int(1).push_int(0).op(0x0D), STRB_NUMBER, 0, ""});
    cases.push_back({"modulo by zero", StrbActions().push_int(5).push_int(0).op(0x3F), STRB_NUMBER, 0, ""});
    cases.push_back({"modulo", StrbActions().push_int(7).push_int(3).op(0x3F), STRB_NUMBER, 1, ""});
    // The operand pushed first is the left one: 7 - 3 = 4, not -4.
    cases.push_back({"subtract order", StrbActions().push_int(7).push_int(3).op(0x0B), STRB_NUMBER, 4, ""});
    // 0x47 joins as soon as one side is a string, while 0x0A in the next case converts strings to
    // numbers: 3 + 4 = 7.
    cases.push_back({"add2 string", StrbActions().push_string("lap").push_int(1).op(0x47), STRB_STRING, 0, "lap1"});
    cases.push_back({"add numeric string", StrbActions().push_string("3").push_int(4).op(0x0A), STRB_NUMBER, 7, ""});
    // Differs from ECMAScript, where an empty string equals 0.
    cases.push_back({"equals2 empty and 0", StrbActions().push_string("").push_int(0).op(0x49), STRB_BOOLEAN, 0, ""});
    cases.push_back({"equals2 undefined", StrbActions().push_undefined().push_undefined().op(0x49), STRB_BOOLEAN, 1, ""});
    cases.push_back({"equals2 trailing space", StrbActions().push_string("12 ").push_int(12).op(0x49), STRB_BOOLEAN, 1, ""});
    // Equality needs the whole string to be numeric apart from trailing space.
    // strb_value_to_number is looser and takes the leading number, as ValueConversions shows with
    // "2.5xyz".
    cases.push_back({"equals2 trailing letter", StrbActions().push_string("12a").push_int(12).op(0x49), STRB_BOOLEAN, 0, ""});
    cases.push_back({"strict equals kinds", StrbActions().push_string("1").push_int(1).op(0x66), STRB_BOOLEAN, 0, ""});
    cases.push_back({"typeof", StrbActions().push_bool(1).op(0x44), STRB_STRING, 0, "boolean"});
    cases.push_back({"tostring", StrbActions().push_f32(0.5f).op(0x4B), STRB_STRING, 0, "0.5"});
    // The string "0" counts as true, so its negation is false.
    cases.push_back({"not of string", StrbActions().push_string("0").op(0x12), STRB_BOOLEAN, 0, ""});
    cases.push_back({"less", StrbActions().push_int(2).push_int(3).op(0x0F), STRB_BOOLEAN, 1, ""});
    cases.push_back({"greater", StrbActions().push_int(2).push_int(3).op(0x67), STRB_BOOLEAN, 0, ""});
    cases.push_back({"host result", StrbActions().push_int(0).push_string("seven").op(0x3D), STRB_NUMBER, 7, ""});
    cases.push_back({"unknown call", StrbActions().push_int(0).push_string("nothing").op(0x3D), STRB_UNDEFINED, 0, ""});
    // Popping an empty stack is harmless and reads as undefined; the script goes on to make its
    // call.
    cases.push_back({"empty stack pop", StrbActions().op(0x17).op(0x4C), STRB_UNDEFINED, 0, ""});
    for (Case &c : cases) {
        // A new movie per case keeps stack, locals and recorded output from leaking into the next
        // one.
        MovieRun run(out_of(c.code));
        ASSERT_EQ(run.recorder.out.size(), 1u) << c.what;
        const StrbValue &v = run.recorder.out[0];
        EXPECT_EQ(v.kind, c.kind) << c.what;
        if (c.kind == STRB_NUMBER || c.kind == STRB_BOOLEAN) {
            EXPECT_EQ(v.number, c.number) << c.what;
        }
        if (c.kind == STRB_STRING) {
            EXPECT_STREQ(v.string, c.text) << c.what;
        }
    }
}

TEST(StrbAction, StringAddIsCutAt95Bytes)
{
    // Each operand fits within 95 bytes on its own, so only the joined 120 bytes can be what gets
    // cut.
    std::string sixty(60, 'x');
    MovieRun run(out_of(StrbActions().push_string(sixty).push_string(sixty).op(0x21)));
    ASSERT_EQ(run.recorder.out.size(), 1u);
    EXPECT_EQ(strlen(run.recorder.out[0].string), 95u);
}

TEST(StrbAction, ValueConversions)
{
    StrbValue v;
    strb_value_boolean(&v, 1);
    // NaN is not zero, so the boolean still reads as "true".
    v.number = NAN;
    char text[STRB_STRING_SIZE];
    strb_value_to_string(&v, text);
    EXPECT_STREQ(text, "true");
    strb_value_string(&v, "2.5xyz");
    EXPECT_EQ(strb_value_to_number(&v), 2.5);
    EXPECT_TRUE(strb_value_truthy(&v));
    strb_value_number(&v, NAN);
    // NaN is truthy here, unlike in ECMAScript.
    EXPECT_TRUE(strb_value_truthy(&v));
    strb_value_number(&v, 1.0 / 3.0);
    strb_value_to_string(&v, text);
    // Numbers are printed with 15 significant digits.
    EXPECT_STREQ(text, "0.333333333333333");
    strb_value_undefined(&v);
    EXPECT_FALSE(strb_value_truthy(&v));
}

TEST(StrbAction, InitArrayPopsAllAndKeeps32)
{
    StrbActions a;
    // Lies under the 40 elements to show that the eight values beyond the limit are popped as
    // well. Elements 0 to 31 hold 39 down to 8; the values 7 to 0 are dropped, and if they stayed
    // on the stack the last output would be 7 instead of the marker.
    a.push_string("marker");
    for (int i = 0; i < 40; i++)
        a.push_int(i);
    a.push_int(40).op(0x42);
    // 0x4C duplicates the array: one copy is used up by reading "length", the other by reading
    // element "0" below.
    a.op(0x4C).push_string("length").op(0x4E);
    strb_emit_out(a);
    a.push_string("0").op(0x4E);
    strb_emit_out(a); /* element 0 is the first popped: 39 */
    strb_emit_out(a); /* the marker is next on the stack */
    MovieRun run(a);
    ASSERT_EQ(run.recorder.out.size(), 3u);
    EXPECT_EQ(run.recorder.out[0].number, 32);
    EXPECT_EQ(run.recorder.out[1].number, 39);
    EXPECT_STREQ(run.recorder.out[2].string, "marker");
}

TEST(StrbAction, FunctionsBindEightParameters)
{
    std::vector<std::string> params;
    for (int i = 1; i <= 9; i++)
        params.push_back(strb_test_name("p", i));
    StrbActions body8 = StrbActions().push_string("p8").op(0x1C).op(0x3E);
    StrbActions body9 = StrbActions().push_string("p9").op(0x1C).op(0x3E);
    StrbActions a;
    a.define_function("f8", params, body8).define_function("f9", params, body9);
    for (const char *name : {"f8", "f9"}) {
        // Arguments are pushed last to first, so 10 is on top and binds to p1. That makes p8 equal
        // 80, while p9 gets no binding and reads as undefined even though nine arguments were
        // passed.
        for (int i = 9; i >= 1; i--)
            a.push_int(i * 10);
        a.push_int(9).push_string(name).op(0x3D);
        strb_emit_out(a);
    }
    MovieRun run(a);
    ASSERT_EQ(run.recorder.out.size(), 2u);
    EXPECT_EQ(run.recorder.out[0].kind, STRB_NUMBER);
    EXPECT_EQ(run.recorder.out[0].number, 80);
    EXPECT_EQ(run.recorder.out[1].kind, STRB_UNDEFINED);
}

TEST(StrbAction, RecursionStopsAtSeventeenRuns)
{
    /* r(n): out(n); return r(n + 1) */
    StrbActions body;
    // Each run outputs its n before recursing, so the recorded numbers count the runs. The refused
    // call yields undefined, which the returns hand back up to the outermost output as element 16.
    body.push_string("n").op(0x1C);
    strb_emit_out(body);
    body.push_string("n").op(0x1C).op(0x50).push_int(1).push_string("r").op(0x3D).op(0x3E);
    StrbActions a;
    a.define_function("r", {"n"}, body);
    a.push_int(1).push_int(1).push_string("r").op(0x3D);
    strb_emit_out(a);
    MovieRun run(a);
    /* The frame action is run 1; calls 1 to 16 run, the 17th does nothing. */
    ASSERT_EQ(run.recorder.out.size(), 17u);
    EXPECT_EQ(run.recorder.out[15].number, 16);
    EXPECT_EQ(run.recorder.out[16].kind, STRB_UNDEFINED);
    // The depth must return to 0 after the refused call as well, or later operations would start
    // closer to the limit.
    EXPECT_EQ(run.player->run_depth, 0);
}

TEST(StrbAction, BackwardJumpEndsAtTheBudget)
{
    StrbActions a;
    a.push_string("before");
    strb_emit_out(a);
    // The offset counts from the end of the jump record, which is 5 bytes long, so -5 lands on the
    // record's own start.
    a.jump(-5); /* jumps to itself */
    // Capture has to begin before the movie is built, because the loop runs while it is being
    // opened.
    testing::internal::CaptureStderr();
    MovieRun run(a);
    std::string err = testing::internal::GetCapturedStderr();
    // Running out of budget ends the action but does not make the open fail.
    ASSERT_NE(run.player, nullptr);
    EXPECT_EQ(run.recorder.out.size(), 1u);
    EXPECT_NE(err.find("strb: action budget exceeded"), std::string::npos);
    EXPECT_EQ(run.player->run_depth, 0);
    /* The next operation gets a fresh budget. */
    strb_key(run.player, 13);
    strb_advance(run.player, 1.0);
}

/* A player's own budget: out(1) and a jump back to it cost seven (five
 * records and two pushed values), so a loop of them calls out once per
 * seven instructions of the budget, in every operation anew. */
TEST(StrbAction, APlayersOwnBudgetEndsEachOperationsLoop)
{
    StrbActions a;
    strb_emit_out(a);
    // The size is taken before the jump is appended; adding the jump's own 5 bytes makes the
    // target offset 0.
    a.jump(-(int)(a.bytes.size() + 5));
    std::vector<uint8_t> movie = strb_script_movie(a).build();
    for (uint32_t budget : {700u, 7000u}) {
        StrbRecorder recorder;
        StrbHost host = strb_recording_host(&recorder);
        StrbLimits limits = strb_game_limits();
        limits.run_budget = budget;
        testing::internal::CaptureStderr();
        StrbPlayer *player = strb_open_bytes_limited(movie, limits, &host);
        ASSERT_NE(player, nullptr);
        // For 700 the open calls out 100 times; the restart below gets the full budget again and
        // brings the total to 200.
        EXPECT_EQ(recorder.out.size(), budget / 7) << budget;
        EXPECT_EQ(strb_restart(player), 1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(recorder.out.size(), 2 * (budget / 7)) << budget;
        EXPECT_NE(err.find("strb: action budget exceeded"), std::string::npos);
        EXPECT_EQ(player->run_depth, 0);
        strb_close(player);
    }
}

TEST(StrbAction, RegistersLocalsAndConstantPool)
{
    StrbActions a;
    a.constant_pool({"alpha", "beta"});
    // Storing to a register leaves the value on the stack, so 0x17 removes it; the output then
    // comes from the register alone.
    a.push_constant(1).store_register(2).op(0x17);
    a.push_register(2);
    strb_emit_out(a);
    a.push_constant(5); /* past the pool: empty string */
    strb_emit_out(a);
    a.push_string("v").push_int(3).op(0x3C); /* local v = 3 */
    a.push_string("V").op(0x1C);             /* names ignore case */
    strb_emit_out(a);
    // Nothing was stored in register 9, so it reads as undefined.
    a.push_register(9);
    strb_emit_out(a);
    MovieRun run(a);
    ASSERT_EQ(run.recorder.out.size(), 4u);
    EXPECT_STREQ(run.recorder.out[0].string, "beta");
    EXPECT_EQ(run.recorder.out[1].kind, STRB_STRING);
    EXPECT_STREQ(run.recorder.out[1].string, "");
    EXPECT_EQ(run.recorder.out[2].number, 3);
    EXPECT_EQ(run.recorder.out[3].kind, STRB_UNDEFINED);
}

TEST(StrbAction, FunctionsKeepTheirConstantPool)
{
    StrbActions body = StrbActions().push_constant(0).op(0x3E);
    StrbActions a;
    // The function is defined while "from pool" is active and called after "other" has replaced
    // it. Constant 0 must still come from the pool in force at the definition.
    a.constant_pool({"from pool"}).define_function("f", {}, body);
    a.constant_pool({"other"});
    a.push_int(0).push_string("f").op(0x3D);
    strb_emit_out(a);
    MovieRun run(a);
    ASSERT_EQ(run.recorder.out.size(), 1u);
    EXPECT_STREQ(run.recorder.out[0].string, "from pool");
}

TEST(StrbAction, IfBranchesAndStackSwap)
{
    StrbActions skip = StrbActions().push_string("skipped");
    strb_emit_out(skip);
    StrbActions a;
    // The branch distance is the byte length of the skipped code. If the branch were not taken,
    // "skipped" would be recorded too and the count would be 2.
    a.push_bool(1).branch_if((int16_t)skip.size());
    a.bytes.insert(a.bytes.end(), skip.bytes.begin(), skip.bytes.end());
    // Without the swap the subtraction would be 1 - 2 = -1.
    a.push_int(1).push_int(2).op(0x4D).op(0x0B); /* 2 - 1 */
    strb_emit_out(a);
    MovieRun run(a);
    ASSERT_EQ(run.recorder.out.size(), 1u);
    EXPECT_EQ(run.recorder.out[0].number, 1);
}

TEST(StrbAction, GotoFrame2NumbersAndLabels)
{
    StrbFixture f;
    StrbFixtureSprite root;
    root.frames = 5;
    root.labels.push_back({3, "intro"});
    f.sprites.push_back(root);
    MovieRun run(f);
    StrbClip *clip = run.player->root;
    StrbActivation act = {};
    act.self = clip;
    // The cases form a chain: each starts on the frame the previous one left, so their order
    // matters. Numbers on the stack count from 1, so 3 selects frame 2. An unknown label or 0
    // leaves the clip on frame 3, 99 is clamped to the last frame, 4, and a second 0x04 stays
    // there.
    struct Case {
        StrbActions code;
        int frame;
    } cases[] = {
        {StrbActions().push_int(1).goto_frame2(0), 0},
        {StrbActions().push_int(3).goto_frame2(0), 2},
        {StrbActions().push_string("intro").goto_frame2(1), 3},
        {StrbActions().push_string("missing").goto_frame2(0), 3},
        {StrbActions().push_int(0).goto_frame2(0), 3},
        {StrbActions().push_int(99).goto_frame2(0), 4},
        {StrbActions().goto_frame(0x8001), 0},
        {StrbActions().goto_label("INTRO"), 3},
        {StrbActions().op(0x04), 4},
        {StrbActions().op(0x04), 4},
        {StrbActions().op(0x05), 3},
    };
    for (auto &c : cases) {
        /* Run the code straight from a copy appended to the image. */
        uint64_t start = run.player->length;
        uint8_t *grown = (uint8_t *)realloc(run.player->bytes, run.player->length + c.code.size());
        ASSERT_NE(grown, nullptr);
        // realloc may move the block, so the new pointer is stored before anything else uses the
        // image. The check comes first because a failed realloc leaves the old block with the
        // player.
        run.player->bytes = grown;
        memcpy(grown + start, c.code.bytes.data(), c.code.size());
        run.player->length += c.code.size();
        strb_run_actions(run.player, &act, start, run.player->length, 0);
        EXPECT_EQ(clip->frame, c.frame);
    }
    EXPECT_EQ(clip->playing, 0);
}

TEST(StrbAction, RunActionChecksIndexAndClip)
{
    MovieRun run(out_of(StrbActions().push_int(4)));
    // Opening already ran the action once, so the checks compare against this count and not
    // against zero.
    size_t before = run.recorder.out.size();
    // The movie has only action 0, so index 5 must be ignored, and so must the null clip below.
    strb_run_action(run.player, run.player->root, 5);
    strb_run_action(run.player, nullptr, 0);
    EXPECT_EQ(run.recorder.out.size(), before);
    strb_run_action(run.player, run.player->root, 0);
    EXPECT_EQ(run.recorder.out.size(), before + 1);
}

TEST(StrbAction, DefineLocalKeepsEight)
{
    StrbActivation act = {};
    StrbValue v;
    // The ninth name, "local8", finds all eight places taken and is dropped without disturbing the
    // others.
    for (int i = 0; i < 9; i++) {
        strb_value_number(&v, i);
        strb_define_local(&act, strb_test_name("local", i).c_str(), &v);
    }
    EXPECT_EQ(act.local_count, 8);
    strb_value_number(&v, 42);
    // A full list still accepts a new value for an existing name, and the match ignores case, so
    // this overwrites "local0" instead of being dropped.
    strb_define_local(&act, "LOCAL0", &v);
    EXPECT_EQ(act.locals[0].value.number, 42);
    strb_define_local(&act, "a_name_much_longer_than_twenty_three", &v);
    EXPECT_EQ(act.local_count, 8);
}
