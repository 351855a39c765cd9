/*
 * Race preparation: the field size the settings ask for, the official
 * field of six cars, the field's refusals with their messages, and the
 * pad rumble of a vibration record.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/config/app_hooks.h"
#include "tests/race/context/race_context_test.h"

namespace {

/* The options store with race.phantoms on. */
struct PhantomsOn {
    PhantomsOn()
    {
        AppFrontendHooks h = {};
        h.options_get_int = [](void *, const char *key, int32_t fallback, int32_t, int32_t) {
            return strcmp(key, "race.phantoms") == 0 ? 1 : fallback;
        };
        app_set_frontend_hooks(&h);
    }
    ~PhantomsOn() { app_set_frontend_hooks(nullptr); }
};

TEST(RacePrepare, TheFieldSizeSettingIsReadOrRefused)
{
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
    PhantomsOn on;
    for (const auto &k : cases) {
        EnvSwitch env("KIVO_RACE_FIELD_SIZE", k.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_read_field_size(), k.size) << k.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), k.line);
    }
}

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
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << msg;
    EXPECT_NE(log.find("race: 6 opponents requested; the conductor takes 5 official opponents, the rest are "
                       "phantoms\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(race_session_official_count(race_session_of(c.c)), 6);
    EXPECT_EQ(race_session_field_size(race_session_of(c.c)), 6) << "the next field size 0: the sixth is dropped";
    EXPECT_EQ(race_load_scene(c.c), 1) << "the headless view has loaded at once";
    EXPECT_EQ(race_load_scene(c.c), 1);
    race_end(c.c);
    EXPECT_EQ(race_session_of(c.c), nullptr);
    EXPECT_EQ(race_load_scene(c.c), -1);
}

TEST(RacePrepare, TheFieldIsRefusedWithItsReason)
{
    RaceFlowDisc disc;
    RaceContextPtr c(disc.path);
    ASSERT_NE(c.c, nullptr);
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
        const char *names[] = {RACE_TEST_CAR, RACE_TEST_CAR, RACE_TEST_CAR, RACE_TEST_CAR, RACE_TEST_CAR};
        char msg[256];
        testing::internal::CaptureStderr();
        EXPECT_EQ(race_start_arcade(c.c, RACE_TEST_COURSE, k.car, 0, names, nullptr, k.opponents, msg, sizeof msg), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(msg, k.message);
        EXPECT_EQ(race_session_of(c.c), nullptr) << "a refused race leaves none";
    }
    RaceRequest r = disc.disc.request(2);
    char msg[256];
    EXPECT_EQ(race_start_prepared(c.c, &r, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "incomplete prepared career race");
}

TEST(RacePrepare, AVibrationRecordRumblesThePad)
{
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
        uint16_t low = 1, high = 1;
        race_rumble_strengths(record, k.on, &low, &high);
        EXPECT_EQ(low, k.low) << (int)k.low_byte;
        EXPECT_EQ(high, k.high) << (int)k.high_byte;
    }
}

} // namespace
