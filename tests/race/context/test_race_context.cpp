/*
 * The race context between races: its creation on a disc or a path that
 * is none, the setters' answers, the queries' once-only takes, and the
 * replay thumbnail's box filter.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "menu/menu.h"
#include "tests/race/context/race_context_test.h"

namespace {

TEST(RaceContext, APathThatIsNoDiscStillGivesAContextAndNullIsAccepted)
{
    // Locals are destroyed in reverse order, so the context declared after the directory goes away
    // before it.
    FixtureTempDir dir;
    // The file exists but holds only 64 zero bytes, so the context is created without a disc to
    // read from.
    RaceContextPtr c(dir.write("nothing.iso", std::vector<uint8_t>(64, 0)));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(race_set_spectator(c.c, 1), 0) << "no race is known";
    EXPECT_EQ(race_is_over(c.c), 0);
    EXPECT_EQ(race_load_scene(c.c), -1);
    race_end(c.c);
    // Ending again with no race running must be harmless.
    race_end(c.c);
    EXPECT_EQ(race_context_create(nullptr), nullptr);
    race_context_destroy(nullptr);
    race_step(nullptr, 1.0);
    EXPECT_EQ(race_player_position(nullptr), -1);
    EXPECT_EQ(race_time_since_finish(nullptr), -1.0);
    EXPECT_EQ(race_set_manual(nullptr, 1), 0);
}

TEST(RaceContext, SettersAnswerWhatChangedAndTakesAnswerOnce)
{
    FixtureTempDir dir;
    RaceContextPtr c(dir.write("nothing.iso", std::vector<uint8_t>(64, 0)));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(race_set_manual(c.c, 1), 1);
    // The answer reports a change, not success: repeating the stored value gives 0.
    EXPECT_EQ(race_set_manual(c.c, 1), 0);
    /* aids level 2: ASM and TCS; pending always answers 1 */
    EXPECT_EQ(race_set_driving_aids(c.c, 0, 0, 0, 0, 0, 0, 1, 2), 1);
    EXPECT_EQ(race_set_driving_aids(c.c, 0, 0, 0, 0, 0, 0, 1, 2), 0);
    EXPECT_EQ(race_set_driving_aids(c.c, 1, 90, 95, 1, 1, 30, 1, 2), 1);
    EXPECT_EQ(race_take_retry(c.c), 0);
    EXPECT_EQ(race_take_retry_request(c.c), 0) << "no custom race failed";
    // 7 is a marker: with no strike waiting, the take returns 0 and leaves the caller's variable
    // as it was.
    int32_t kind = 7;
    EXPECT_EQ(race_take_strike(c.c, &kind), 0u);
    EXPECT_EQ(kind, 7);
    FullCarRecord car = {};
    EXPECT_EQ(race_set_prepared_car(c.c, &car), 0) << "an arcade race has no prepared car";
}

TEST(RaceContext, TheThumbnailAveragesBoxesAndIgnoresSmallFrames)
{
    FixtureTempDir dir;
    RaceContextPtr c(dir.write("nothing.iso", std::vector<uint8_t>(64, 0)));
    ASSERT_NE(c.c, nullptr);
    int32_t kind = -1;
    // 127 is one column short of the 128-wide thumbnail while 96 rows are enough, so the width
    // alone causes the refusal. The temporary vector lives until the call returns.
    race_set_thumbnail(c.c, std::vector<uint8_t>(127 * 96 * 4, 200).data(), 127, 96);
    EXPECT_EQ(race_thumbnail(c.c, &kind), nullptr);
    // Unlike the strike's, this output is written even when there is nothing to return: -1 becomes
    // 0.
    EXPECT_EQ(kind, 0);

    /* 256 x 192: each output pixel is the truncated mean of a 2 x 2 box */
    const int w = 256, h = 192;
    std::vector<uint8_t> frame((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &frame[((size_t)y * w + x) * 4];
            p[0] = (uint8_t)(x & 1 ? 3 : 0);    /* box mean 1.5 -> 1 */
            p[1] = (uint8_t)(y & 1 ? 255 : 0);  /* 127.5 -> 127 */
            // Output column 5 covers x 10 and 11 on two rows: (10 + 11 + 10 + 11) / 4 = 10.5, cut
            // to 10. With w at 256 the cast never wraps.
            p[2] = (uint8_t)x;                  /* (2k + 2k + 1 + ...) / 4 */
            // The fourth byte has no place in the three-byte output pixels.
            p[3] = 99;
        }
    race_set_thumbnail(c.c, frame.data(), w, h);
    const uint8_t *t = race_thumbnail(c.c, &kind);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(kind, 1) << "taken while racing";
    const struct {
        int x, y;
        uint8_t rgb[3];
    } cases[] = {{0, 0, {1, 127, 0}}, {5, 7, {1, 127, 10}}, {127, 95, {1, 127, 254}}};
    for (const auto &k : cases) {
        // Rows are 128 pixels of three bytes without padding; the last case, (127, 95), starts at
        // (95 * 128 + 127) * 3 = 36861, the final pixel of 36864 bytes.
        const uint8_t *p = t + ((size_t)k.y * 128 + k.x) * 3;
        EXPECT_EQ(p[0], k.rgb[0]) << k.x;
        EXPECT_EQ(p[1], k.rgb[1]) << k.x;
        EXPECT_EQ(p[2], k.rgb[2]) << k.x;
    }
}

TEST(RaceContext, UnitsComeFromTheGameOptions)
{
    FixtureTempDir dir;
    RaceContextPtr c(dir.write("nothing.iso", std::vector<uint8_t>(64, 0)));
    const struct {
        const char *velocity, *power;
        int mph;
        int32_t power_unit;
    } cases[] = {
        {"KMPH", "kW", 0, 4}, {"MPH", "KW", 1, 4}, {nullptr, "PS", 1, 0},
        {"KMPH", "PF", 0, 6}, {"KMPH", "watts", 0, 1}, {"MPH", nullptr, 1, 1},
    };
    for (const auto &k : cases) {
        std::string file;
        // A null entry leaves its line out of the file, which tests the answer for an absent
        // option.
        if (k.velocity)
            file += std::string("unit_velocity 1 ") + k.velocity + "\n";
        if (k.power)
            file += std::string("unit_power 1 ") + k.power + "\n";
        menu_load_game_options(dir.write("options.txt", file).c_str());
        // The options must be loaded first, since the context takes its units from them here.
        race_read_units(c.c, nullptr);
        EXPECT_EQ(race_speed_in_mph(c.c), k.mph) << file;
        EXPECT_EQ(race_power_unit(c.c), k.power_unit) << file;
    }
    menu_load_game_options(nullptr);
    race_read_units(nullptr, nullptr);
    // With no race loaded, the queries still answer: 0 for a car's id and RACE_NO_TIME for the
    // lap.
    EXPECT_EQ(race_car_id(c.c, 6), 0);
    EXPECT_EQ(race_player_lap_time(c.c), RACE_NO_TIME);
    EXPECT_EQ(race_has_replay_commands(c.c), 0);
}

} // namespace
