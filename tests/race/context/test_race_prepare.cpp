/*
 * Race preparation: the field size the settings ask for, the official
 * field of six cars, phantoms by rating, the field's refusals with their
 * messages, and the pad rumble of a vibration record.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/config/app_hooks.h"
#include "tests/race/context/race_context_test.h"

namespace {

// These tests drive the race context through its start, load and end calls and check the return
// value, the message buffer and the exact text on stderr. Field sizes come in two ways:
// race_read_field_size reads the environment setting, while race_set_next_field_size takes no
// context and is set just before a start. A start that succeeds leaves a session to ask for its
// cars and counts until race_end; a refused one must leave none. The last test needs no race and
// checks only how a vibration record becomes two motor strengths.
TEST(RacePrepare, TheFieldSizeSettingIsReadOrRefused)
{
    // A refused text falls back to 6 and logs one line, while an accepted one gives its own value
    // and logs nothing. 0 and 101 lie just outside the range and 100 on its upper end. "12x" is
    // refused although its leading 12 would be in range.
    const struct {
        const char *text;
        int32_t size;
        const char *line;
    } cases[] = {
        {"12x", 6, "race.field_size=12x refused: allowed 1..100 (not an integer; the conductor holds 6, phantoms fill "
                   "the rest)\n"},
        {"0", 6, "race.field_size=0 refused: allowed 1..100 (outside the allowed range; the conductor holds 6, "
                 "phantoms fill the rest)\n"},
        {"101", 6, "race.field_size=101 refused: allowed 1..100 (outside the allowed range; the conductor holds 6, "
                   "phantoms fill the rest)\n"},
        {"40", 40, ""},
        {"100", 100, ""},
    };
    // Has to live through the whole loop: without it even the valid 40 comes back as 6, as the
    // next test shows.
    PhantomsOn on;
    for (const auto &k : cases) {
        EnvSwitch env("KIVO_RACE_FIELD_SIZE", k.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_read_field_size(), k.size) << k.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.line);
    }
}

// 40 is a valid size, so the line logged here differs from a refusal: it says that phantoms are
// off and gives the size used instead.
TEST(RacePrepare, WithPhantomsOffTheFieldIsSix)
{
    EnvSwitch env("KIVO_RACE_FIELD_SIZE", "40");
    testing::internal::CaptureStderr();
    EXPECT_EQ(race_read_field_size(), 6);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "race: phantom opponents off; field_size=6\n");
}

TEST(RacePrepare, SixOpponentsGiveFiveOfficialOnesAndTheRestArePhantoms)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    ASSERT_NE(c.c, nullptr);
    std::string msg;
    testing::internal::CaptureStderr();
    int ok = start_arcade(c.c, 6, &msg);
    // The capture is closed before the assertion, because a failed ASSERT returns at once and
    // gtest allows only one stderr capture at a time.
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << msg;
    EXPECT_NE(log.find("race: 6 opponents requested; the conductor takes 5 official opponents, the rest are "
                       "phantoms\n"),
              std::string::npos)
        << log;
    // The official count includes the player: 1 + 5 opponents = 6.
    EXPECT_EQ(race_session_official_count(race_session_of(c.c)), 6);
    EXPECT_EQ(race_session_field_size(race_session_of(c.c)), 6) << "the next field size 0: the sixth is dropped";
    EXPECT_EQ(race_load_scene(c.c), 1) << "the headless view has loaded at once";
    // Loading again after the scene is ready still gives 1. Once race_end has removed the session,
    // the same call gives -1.
    EXPECT_EQ(race_load_scene(c.c), 1);
    race_end(c.c);
    EXPECT_EQ(race_session_of(c.c), nullptr);
    EXPECT_EQ(race_load_scene(c.c), -1);
}

/* Phantoms by rating: the catalogue rates the candidates with the
 * game's own car code. Three more plausible cars (rated as the player's
 * car is, since they are the same car) are the rated pool; a fourth label
 * has no rows. The phantoms keep the official car's setup (the fourth
 * could not be built): only the choice and its log are looked at. */
TEST(RacePrepare, PhantomsArePickedByRatingAndTheRestInIdOrder)
{
    RaceHooks hooks;
    EnvSwitch keep("KIVO_PHANTOM_KEEP_OFFICIAL_CAR", "1");
    RaceDisc disc;
    {
        // The runtime's base points at a zeroed scratch image while the rows and labels are made.
        // The saved copy must be put back before this block ends, or base would point into a freed
        // vector.
        GuestRuntime saved = *guest_runtime();
        std::vector<uint8_t> image(GUEST_IMAGE_SIZE);
        guest_runtime()->base = image.data();
        std::vector<FixtureLabel> labels = {{RACE_TEST_CAR, disc.car}};
        const char *rated[] = {"phantom_a", "phantom_b", "phantom_c"};
        for (uint32_t i = 0; i < 3; i++) {
            // Rows and label are made from the same number (0x110000, 0x120000, 0x130000), which
            // ties each name to its car.
            fixture_car_plausible(disc.rows, 2 + i, 0x110000u + 0x10000u * i);
            labels.push_back({rated[i], (uint32_t)fixture_car_code(0x110000u + 0x10000u * i)});
        }
        // An id 100 above phantom_c's puts this label after it in id order.
        labels.push_back({"phantom_z", labels.back().id + 100});
        *guest_runtime() = saved;
        disc.extra.push_back({std::string(DB_SPEC_DEFAULT_ROOT) + "/GENERIC_CAR.idi", fixture_vxid(labels)});
    }
    std::string path = disc.write();
    RaceContextPtr c(path);
    ASSERT_NE(c.c, nullptr);
    // Field 3 needs 2 phantoms, which the rated pool supplies. Field 5 needs 4, so the two picks
    // are followed by phantom_c and phantom_z.
    for (int field : {3, 5}) {
        SCOPED_TRACE(field);
        race_set_next_field_size(field);
        std::string msg;
        testing::internal::CaptureStderr();
        // With 0 opponents the player is the only official car, hence field - 1 phantoms below.
        int ok = start_arcade(c.c, 0, &msg);
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(ok, 1) << msg << log;
        const RaceSession *s = race_session_of(c.c);
        ASSERT_EQ(race_session_phantom_count(s), field - 1);
        // The rating is read from the log instead of being fixed here. As the rated cars are all
        // the same car, this one number must return in the official, phantom and spread lines.
        float player = 0;
        size_t at = log.find("race: phantom ratings: player=testcar ");
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(sscanf(log.c_str() + at, "race: phantom ratings: player=testcar %f offset=-0.025 range=0.005\n",
                         &player),
                  1);
        EXPECT_GT(player, 0.0f);
        char line[160];
        snprintf(line, sizeof line, "race: phantom ratings: official[0]=testcar %.6f\n", (double)player);
        EXPECT_NE(log.find(line), std::string::npos) << log;
        /* the catalogue's picks (at most two of this pool), each logged
         * with its rating; then the labels left, in id order, unlogged */
        int picked = 0;
        for (int i = 0; i < field - 1; i++) {
            std::string name = race_session_phantom_name(s, i);
            snprintf(line, sizeof line, "race: phantom ratings: phantom[%d]=%s %.6f\n", i, name.c_str(),
                     (double)player);
            // The line must match both index and name, so a phantom added in id order doesn't
            // count: 2 for either field size.
            picked += log.find(line) != std::string::npos;
        }
        EXPECT_EQ(picked, 2) << log;
        if (field == 5) {
            EXPECT_STREQ(race_session_phantom_name(s, 2), "phantom_c") << "the rated label not picked, first by id";
            EXPECT_STREQ(race_session_phantom_name(s, 3), "phantom_z");
            EXPECT_NE(log.find("race: rated phantom pool supplied 2 of 4 at offset -0.025 range 0.005; widening to "
                               "the nearest ratings\n"),
                      std::string::npos)
                << log;
        } else {
            EXPECT_EQ(log.find("widening"), std::string::npos) << log;
        }
        // Equal ratings make the lowest and highest of both ranges the same number.
        snprintf(line, sizeof line, "race: phantom ratings spread: official %.6f..%.6f phantom %.6f..%.6f\n",
                 (double)player, (double)player, (double)player, (double)player);
        EXPECT_NE(log.find(line), std::string::npos) << log;
        race_end(c.c);
    }
}

/* A phantom whose label has no car rows cannot be set up: the start
 * fails with its message and leaves no race and no guest image behind,
 * and the next race starts. */
TEST(RacePrepare, APhantomThatCannotBeSetUpFailsTheStartCleanly)
{
    RaceFlowDisc disc; /* phantom_a and phantom_b: labels without rows */
    RaceContextPtr c(disc.path);
    ASSERT_NE(c.c, nullptr);
    uint8_t *base = guest_runtime()->base;
    // Player plus one phantom, the smallest field that needs a car without rows.
    race_set_next_field_size(2);
    std::string msg;
    testing::internal::CaptureStderr();
    EXPECT_EQ(start_arcade(c.c, 0, &msg), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(msg, "phantom car setup failed") << log;
    EXPECT_EQ(race_session_of(c.c), nullptr);
    EXPECT_EQ(race_load_scene(c.c), -1) << "no race to load";
    EXPECT_EQ(guest_runtime()->base, base) << "the session's image is not left installed";

    // A field of 1 needs no phantom, so the context that just failed can start on the same disc.
    race_set_next_field_size(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(start_arcade(c.c, 0, &msg), 1) << msg;
    testing::internal::GetCapturedStderr();
    ASSERT_NE(race_session_of(c.c), nullptr);
    EXPECT_EQ(race_session_field_size(race_session_of(c.c)), 1);
    EXPECT_EQ(race_load_scene(c.c), 1);
    race_end(c.c);
}

TEST(RacePrepare, TheFieldIsRefusedWithItsReason)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    ASSERT_NE(c.c, nullptr);
    // Opponents and player must fit the field: 4 + 1 = 5 is more than 3. For 8 cars with 1
    // opponent, 8 - 1 - 1 = 6 phantoms are missing and the disc offers 2. The last row sets 0, so
    // no field size gets in the way of the car name's refusal.
    const struct {
        int32_t next_field, opponents;
        const char *car;
        const char *message;
    } cases[] = {
        {101, 1, RACE_TEST_CAR, "race.field_size=101 refused: allowed 1..100"},
        {3, 4, RACE_TEST_CAR, "race.field_size=3 refused: 4 opponents selected, but the field has 3 cars"},
        {8, 1, RACE_TEST_CAR, "race.field_size=8 refused: 6 phantoms requested, 2 distinct opponents available"},
        {0, 1, "nosuchcar", "unknown car nosuchcar"},
    };
    for (const auto &k : cases) {
        race_set_next_field_size(k.next_field);
        // Five names cover the largest opponent count in the table, 4.
        const char *names[] = {RACE_TEST_CAR, RACE_TEST_CAR, RACE_TEST_CAR, RACE_TEST_CAR, RACE_TEST_CAR};
        char msg[256];
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_start_arcade(c.c, RACE_TEST_COURSE, k.car, 0, names, nullptr, k.opponents, msg, sizeof msg), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(msg, k.message);
        EXPECT_EQ(race_session_of(c.c), nullptr) << "a refused race leaves none";
    }
    // A request taken straight from the disc fixture is not enough for the prepared start, which
    // refuses it with its own message.
    RaceRequest r = disc.disc.request(2);
    char msg[256];
    EXPECT_EQ(race_start_prepared(c.c, &r, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "incomplete prepared career race");
}

TEST(RacePrepare, AVibrationRecordRumblesThePad)
{
    // The low strength is the second byte times 516, capped at 65535: 127 gives 65532, while 128
    // would give 66048 and is capped. The high strength is 0x8000 for a first byte of 1 or 5
    // alike, and 0 for 0. With on at 0 both are 0, whatever the bytes hold.
    const struct {
        uint8_t high_byte, low_byte;
        int on;
        uint16_t low, high;
    } cases[] = {
        {0, 127, 1, 65532, 0}, {0, 128, 1, 65535, 0}, {1, 255, 1, 65535, 0x8000},
        {5, 1, 1, 516, 0x8000}, {5, 200, 0, 0, 0},     {0, 0, 1, 0, 0},
    };
    for (const auto &k : cases) {
        uint8_t record[16] = {};
        record[0] = k.high_byte;
        record[1] = k.low_byte;
        // Starting at 1 shows that an expected 0 was really written.
        uint16_t low = 1, high = 1;
        race_rumble_strengths(record, k.on, &low, &high);
        EXPECT_EQ(low, k.low) << (int)k.low_byte;
        EXPECT_EQ(high, k.high) << (int)k.high_byte;
    }
}

} // namespace
