/*
 * The car ratings on the race session's test disc: the plausible car
 * rated, weighed and its power read by the game's own car code in a
 * ratings image; the cache; refusals; and the caller's guest runtime,
 * float environment and missing-function record kept across.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cstring>

#include <bit>

#include "race/lifted/race_ratings.h"
#include "sim/core/guest_fpu.h"
#include "tests/race/lifted/race_eval_test.h"

namespace {

// Runs the car ratings against small disc images written by the tests and checks the figures, the
// cache, the messages and what a failed call leaves alone. Ratings owns one handle, made from a
// path and given back at the end of the scope. Making it needs no readable disc; a disc that
// cannot be used shows up at the first question the cache cannot answer. The EvalCaller beside it
// confirms through expect_kept that the caller's own state came back, after refusals as well as
// after answers.
struct Ratings {
    CarRatings *r;
    explicit Ratings(const std::string &path) : r(race_ratings_create(path.c_str())) {}
    ~Ratings() { race_ratings_destroy(r); }
};

TEST(RaceRatings, ThePlausibleCarRatedOnceAndCached)
{
    RaceDisc disc;
    std::string path = disc.write();
    EvalCaller caller;
    Ratings ratings(path);
    ASSERT_NE(ratings.r, nullptr);
    SpecCode car = disc.car, unknown = 0x7777;
    // The known car stands on both sides of an unknown code and the outputs start at -1, so every
    // slot shows that it was written. The unknown code does not fail the lookup.
    SpecCode codes[3] = {car, unknown, car};
    float rating[3] = {-1, -1, -1};
    int32_t power[3] = {-1, -1, -1}, weight[3] = {-1, -1, -1};
    ASSERT_EQ(race_ratings_lookup(ratings.r, codes, 3, rating, power, weight), 1);
    caller.expect_kept();
    EXPECT_GT(rating[0], 0.0f);
    EXPECT_LE(rating[0], 1.0f);
    EXPECT_GT(power[0], 100);
    EXPECT_LT(power[0], 400);
    EXPECT_EQ(weight[0], 1300 - 70);
    /* a car without rows: zeros, not -70 */
    EXPECT_EQ(rating[1], 0.0f);
    EXPECT_EQ(power[1], 0);
    EXPECT_EQ(weight[1], 0);
    EXPECT_EQ(rating[2], rating[0]);
    EXPECT_EQ(power[2], power[0]);
    EXPECT_EQ(weight[2], weight[0]);

    /* cached: answered without a disc */
    ASSERT_EQ(std::remove(path.c_str()), 0);
    int32_t p = 0, w = 0;
    float again = 0;
    EXPECT_EQ(race_ratings_figures(ratings.r, car, &p, &w), 1);
    EXPECT_EQ(p, power[0]);
    EXPECT_EQ(w, weight[0]);
    EXPECT_EQ(race_ratings_rate(ratings.r, &unknown, 1, &again), 1);
    EXPECT_EQ(again, 0.0f);
    // This code was not asked for before, so it needs the disc again and fails.
    SpecCode fresh = car + 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_ratings_rate(ratings.r, &fresh, 1, &again), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("car ratings: no CORE.VX8 on the disc"), std::string::npos) << err;
    caller.expect_kept();
}

TEST(RaceRatings, OpenFailuresNameTheGameImageFirst)
{
    /* the game image's message when it cannot be placed, the volume's
     * when only the volume is missing */
    EvalCaller caller;
    EvalDisc disc;
    std::string no_volume = disc.dir.write("novol.iso", fixture_iso_layer({{"CORE.VX8;1", disc.core}}));
    // Each image takes disc.core as it stands when written, so the order matters: whole for
    // novol.iso, empty for the next, eight bytes for badcore.iso.
    disc.core.clear();
    std::string no_core = disc.write();
    std::string neither = disc.dir.write("neither.iso", fixture_iso_layer({{"OTHER.BIN;1", {1, 2, 3}}}));
    // badcore.iso has no volume either, yet the message is about unpacking: the game image is
    // dealt with before the volume is looked for.
    disc.core = {1, 1, 0, 0, 0, 0, 0, 0};
    std::string bad_core = disc.dir.write("badcore.iso", fixture_iso_layer({{"CORE.VX8;1", disc.core}}));
    struct Case {
        std::string path;
        const char *message;
    } cases[] = {
        {no_volume, "car ratings: no VX8 RoFS index page found"},
        {no_core, "car ratings: no CORE.VX8 on the disc"},
        {neither, "car ratings: no CORE.VX8 on the disc"},
        {bad_core, "car ratings: CORE.VX8: cannot unpack"},
        {disc.dir.file("missing.iso"), "car ratings: no CORE.VX8 on the disc"},
    };
    for (const Case &c : cases) {
        // The handle is made before the capture starts, so the message must come from the rating
        // call.
        Ratings ratings(c.path);
        SpecCode code = disc.car;
        float rating = 5;
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_ratings_rate(ratings.r, &code, 1, &rating), 0) << c.path;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.path << ": " << err;
        // A failed call leaves the caller's output as it was.
        EXPECT_EQ(rating, 5.0f);
        caller.expect_kept();
    }
}

TEST(RaceRatings, RefusalsOpenNothing)
{
    EvalCaller caller;
    Ratings ratings("/nonexistent/disc.iso");
    SpecCode code = 1;
    float rating = 5;
    testing::internal::CaptureStderr();
    // No cars is a success with nothing to do, while a negative count is refused. The path does
    // not exist, so an attempt to open it would show up in the captured text.
    EXPECT_EQ(race_ratings_lookup(ratings.r, &code, 0, &rating, nullptr, nullptr), 1);
    EXPECT_EQ(race_ratings_lookup(ratings.r, &code, -1, &rating, nullptr, nullptr), 0);
    EXPECT_EQ(race_ratings_lookup(nullptr, &code, 1, &rating, nullptr, nullptr), 0);
    EXPECT_EQ(race_ratings_figures(nullptr, code, nullptr, nullptr), 0);
    EXPECT_EQ(race_ratings_evaluate_setup(ratings.r, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rating, 5.0f);
    caller.expect_kept();
    CarSetupSlot slot = {};
    testing::internal::CaptureStderr();
    // With a set-up given, the same call gets as far as the disc and reports it.
    EXPECT_EQ(race_ratings_evaluate_setup(ratings.r, &slot, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("car ratings: no CORE.VX8 on the disc"), std::string::npos);
    caller.expect_kept();
    race_ratings_destroy(nullptr);
}

TEST(RaceRatings, SetupPowerAndTyreBytes)
{
    EvalDisc disc;
    std::string path = disc.write();
    CarSetupSlot slot = disc.slot;
    EvalCaller caller;
    Ratings ratings(path);
    float power = 0;
    uint32_t front = 0, rear = 0;
    ASSERT_EQ(race_ratings_evaluate_setup(ratings.r, &slot, &power, &front, &rear), 1);
    caller.expect_kept();
    int32_t figure = 0;
    ASSERT_EQ(race_ratings_figures(ratings.r, disc.car, &figure, nullptr), 1);
    // The set-up call gives the power as a float and the figures call as an integer; they agree
    // once the float's bits go through the guest's own conversion.
    EXPECT_EQ(guest_float_to_int(std::bit_cast<uint32_t>(power)), figure);
    // The byte sits at a different offset in the two tyre rows: 58 in front, 56 at the rear.
    EXPECT_EQ(front, disc.rows.kinds.at(SPEC_FRONTTIRE)[0].bytes[58]);
    EXPECT_EQ(rear, disc.rows.kinds.at(SPEC_REARTIRE)[0].bytes[56]);

    /* no tyres: -1; the GENERIC_CAR row's flag: power -1 */
    std::memset(slot.bytes + 96, 0xFF, 16);
    ASSERT_EQ(race_ratings_evaluate_setup(ratings.r, &slot, &power, &front, &rear), 1);
    EXPECT_EQ(front, UINT32_MAX);
    EXPECT_EQ(rear, UINT32_MAX);
    RaceDisc flagged;
    flagged.rows.kinds[SPEC_GENERIC_CAR][0].bytes[18] = 8;
    std::string flagged_path = flagged.write();
    Ratings flagged_ratings(flagged_path);
    ASSERT_EQ(race_ratings_evaluate_setup(flagged_ratings.r, &slot, &power, nullptr, nullptr), 1);
    // -1 is an answer here, not a failure: the call still returns 1.
    EXPECT_EQ(power, -1.0f);
    caller.expect_kept();
}

} // namespace
