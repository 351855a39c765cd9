/* The pad configuration: defaults, the option lists over them, and a
 * pad's state as race input. */
#include "game_test_env.h"

#include <cmath>

namespace {

enum { SOUTH = 1 << 14, WEST = 1 << 15 };

struct Input {
    float out[RACE_INPUT_VALUES];
    float operator[](int i) const { return out[i]; }
    uint32_t mask() const { return (uint32_t)out[19]; }
};

Input race_input(const PadMapping &map, std::vector<float> axes, uint32_t buttons)
{
    axes.resize(6, 0.0f);
    Input in;
    game_pad_to_race_input(&map, axes.data(), buttons, in.out);
    return in;
}

} // namespace

TEST(GamePad, DefaultsOfBothPlayers)
{
    PadMapping one, two;
    game_reset_pad_config(&one, 0);
    game_reset_pad_config(&two, 1);
    const int32_t kOne[22] = {9, -1, 15, 17, 16, 1, -1, 0, 2, 3, 10, 8, 7, 6, 4, 5, -2, -1, -1, -1, 4, 5};
    for (int i = 0; i < 22; i++) {
        EXPECT_EQ(one.entries[i], kOne[i]) << i;
        EXPECT_EQ(two.entries[i], i == 4 || i == 11 ? -1 : kOne[i]) << i;
    }
}

TEST(GamePad, PlayerOneDefaultsAsRaceInput)
{
    PadMapping map;
    game_reset_pad_config(&map, 0);
    /* South (bit 14) drives channel 4 */
    Input south = race_input(map, {}, SOUTH);
    EXPECT_EQ(south[4], 1.0f);
    EXPECT_EQ(south.mask(), 0x31u); /* steering, and channels 4 and 5 on the right stick */
    /* West (bit 15): channel 5 with mask bits 0, 4 and 5 */
    Input west = race_input(map, {}, WEST);
    EXPECT_EQ(west[5], 1.0f);
    EXPECT_EQ(west.mask(), (1u << 0) | (1u << 4) | (1u << 5));
    /* the right stick up by half is channel 4 at one half */
    Input up = race_input(map, {0, 0, 0, -0.5f}, 0);
    EXPECT_EQ(up[4], 0.5f);
    EXPECT_EQ(up[5], 0.0f);
    EXPECT_NE(up.mask() & (1u << 4), 0u);
    /* the left stick to the right steers right (negative) */
    Input steer = race_input(map, {0.25f}, 0);
    EXPECT_EQ(steer[18], -0.25f);
    EXPECT_NE(steer.mask() & 1u, 0u);
    /* a button and the stick on one channel: the larger wins; no channel passes 1 */
    Input both = race_input(map, {-3.0f, 0, 0, 0.75f}, WEST);
    EXPECT_EQ(both[5], 1.0f);
    EXPECT_EQ(both[18], 1.0f);
    Input none = race_input(map, {NAN, NAN, NAN, NAN}, 0);
    for (int i = 0; i < 19; i++)
        EXPECT_EQ(none[i], 0.0f) << i;
    /* the right stick steers when the left one is at rest and entry 17 steers */
    map.entries[17] = -2;
    EXPECT_EQ(race_input(map, {0, 0, -0.5f}, 0)[18], 0.5f);
    EXPECT_EQ(race_input(map, {0.1f, 0, -0.5f}, 0)[18], -0.1f);
    map.entries[16] = map.entries[17] = -1;
    EXPECT_EQ(race_input(map, {0.5f}, 0)[18], 0.0f);
    EXPECT_EQ(race_input(map, {0.5f}, 0).mask(), 0x30u);
}

TEST(GamePad, OptionListsOverTheDefaults)
{
    GameMachine m;
    AdhocObject *option = m.child(m.game, "option");
    std::vector<int64_t> buttons = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18, -3};
    m.set_obj(option, "pad_buttons_2p", m.int_array(buttons));
    m.set_obj(option, "pad_analog_2p", m.int_array({-2, -2, 17, 16, 0, 1}));
    m.set_obj(option, "pad_buttons_1p", m.int_array({1, 2, 3})); /* not 16 numbers: ignored */
    m.set_obj(option, "pad_analog_1p", m.array({GameMachine::double_value(4.9), m.str("x"), GameMachine::int_value(0),
                                                GameMachine::int_value(0), GameMachine::int_value(0),
                                                GameMachine::int_value(0)}));
    PadMapping two, one;
    const int32_t *analog = game_read_pad_config(m.vm, option, 1, &two);
    EXPECT_EQ(analog, two.entries + 16);
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(two.entries[i], i);
    EXPECT_EQ(two.entries[14], -1); /* 18 */
    EXPECT_EQ(two.entries[15], -1); /* -3 */
    const int32_t kAnalog[6] = {-2, -2, 17, 16, 0, 1};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(analog[i], kAnalog[i]);
    game_read_pad_config(m.vm, option, 0, &one);
    PadMapping defaults;
    game_reset_pad_config(&defaults, 0);
    EXPECT_EQ(memcmp(&one, &defaults, sizeof one), 0);
    game_read_pad_config(m.vm, nullptr, 1, &two);
    game_reset_pad_config(&defaults, 1);
    EXPECT_EQ(memcmp(&two, &defaults, sizeof two), 0);
}
