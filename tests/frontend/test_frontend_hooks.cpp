/* The front end as the layers below reach it: the platform's table
 * answered from the published settings' store, and the studio's save
 * summary over a game object: the header's line with its money grouping,
 * the riding car, and the saves that give no car. */
#include "frontend/frontend.h"
#include "frontend/options/options.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds small game objects in a script context and checks the summary taken from each, then
// checks that settings loaded from a file are answered through the registered hooks. A Save row
// goes through SummaryTest::game(), which turns it into script objects, and the result is handed
// to studio_summarize_game(). The second test publishes settings held in its own locals, so it
// takes them and the hooks down again before it returns.
struct GameCar {
    std::string code;
    int colour;
};

struct Save {
    const char *name;     /* null: no "username" */
    double money;         /* < -1e300: no "money" */
    std::vector<GameCar> cars;
    int riding;
};

class SummaryTest : public ::testing::Test {
  protected:
    AdhocContext *ctx = adhoc_create();
    ~SummaryTest() override { adhoc_destroy(ctx); }

    // Builds the game object for one row and leaves out the members the row marks as missing, so a
    // missing name and an empty one are separate cases. The riding index is stored as given, even
    // when it lies outside the list. Nothing is released here; the context goes as a whole when
    // the fixture ends.
    AdhocObject *game(const Save &save)
    {
        AdhocObject *root = adhoc_root_module(ctx);
        AdhocObject *g = adhoc_new_object(ctx, "game", root, nullptr, nullptr);
        AdhocValue v;
        if (save.name) {
            adhoc_make_string(&v, ctx, save.name);
            adhoc_set_member(ctx, g, "username", &v);
        }
        // The bound sits far below real debts: -1234 is still stored, while no_money at -1e308
        // leaves the member unset and the line shows "Cr. -".
        if (save.money > -1e300) {
            adhoc_make_int(&v, (int64_t)save.money);
            adhoc_set_member(ctx, g, "money", &v);
        }
        AdhocObject *garage = adhoc_new_object(ctx, "garage", g, nullptr, nullptr);
        AdhocObject *cars = adhoc_new_array(ctx);
        for (const GameCar &c : save.cars) {
            AdhocObject *car = adhoc_new_object(ctx, "car", nullptr, nullptr, nullptr);
            adhoc_make_string(&v, ctx, c.code.c_str());
            adhoc_set_member(ctx, car, "car_code", &v);
            adhoc_make_int(&v, c.colour);
            adhoc_set_member(ctx, car, "color_index", &v);
            adhoc_make_object_value(&v, car);
            adhoc_array_push(ctx, cars, &v);
        }
        adhoc_make_object_value(&v, cars);
        adhoc_set_member(ctx, garage, "cars", &v);
        adhoc_make_int(&v, save.riding);
        adhoc_set_member(ctx, garage, "riding_index", &v);
        adhoc_make_object_value(&v, garage);
        adhoc_set_member(ctx, g, "garage", &v);
        return g;
    }
};

const double no_money = -1e308;

} // namespace

TEST_F(SummaryTest, SaveLineAndRidingCar)
{
    struct Case {
        Save save;
        // The expected return value: 1 when the riding index gives a usable car. With 0 the line
        // can still be written, as for "Broke", whose index 3 is past its single car.
        int found;
        std::string line, car;
        int colour;
    } cases[] = {
        {{"Racer", 1234567, {{"vx_s15", 7}}, 0}, 1, "VX Mode: Racer   Cr. 1,234,567   1 car", "vx_s15", 7},
        {{nullptr, 1000, {{"a", 0}, {"b", 3}, {"c", 0}}, 1}, 1, "VX Mode: Player   Cr. 1,000   3 cars", "b", 3},
        {{"", 999, {{"a", 0}, {"b", 0}}, 0}, 1, "VX Mode: Player   Cr. 999   2 cars", "a", 0},
        {{"Zero", 0, {}, 0}, 0, "VX Mode: Zero   Cr. 0   0 cars", "", 5},
        {{"Broke", no_money, {{"a", 1}}, 3}, 0, "VX Mode: Broke   Cr. -   1 car", "", 5},
        {{"Owed", -1234, {{"a", 1}}, -1}, 0, "VX Mode: Owed   Cr. -1,234   1 car", "", 5},
        {{nullptr, 5, {}, 0}, 0, "kept", "", 5},
        {{"Long", 1, {{std::string(96, 'x'), 1}}, 0}, 0, "VX Mode: Long   Cr. 1   1 car", "", 5},
        {{"Empty", 1, {{"", 1}}, 0}, 0, "VX Mode: Empty   Cr. 1   1 car", "", 5},
    };
    for (const Case &c : cases) {
        AppStudioSummary summary = {};
        // The fields start with recognisable values, so the checks can tell untouched from
        // written. With neither name, money nor... cars to show, "kept" must survive, and colour 5
        // must survive wherever no car is found.
        snprintf(summary.line, sizeof summary.line, "kept");
        summary.colour = 5;
        snprintf(summary.wheel, sizeof summary.wheel, "old wheel");
        EXPECT_EQ(studio_summarize_game(ctx, game(c.save), nullptr, &summary), c.found) << c.line;
        EXPECT_EQ(summary.line, c.line);
        EXPECT_EQ(summary.car, c.car);
        EXPECT_EQ(summary.colour, c.colour) << c.line;
        EXPECT_STREQ(summary.wheel, "") << "the preview codes are cleared";
    }
}

TEST(FrontendHooks, PlatformTableReachesThePublishedStore)
{
    FixtureTempDir dir;
    AppSettings settings = {};
    std::unique_ptr<OptionsFrontend> front(new OptionsFrontend());
    settings.frontend = front.get();
    frontend_register_hooks();
    std::string path = dir.write("options.ini", "race.field_size=40\nupdates.auto=0\n");
    app_options_load_settings(&settings, 1, app_options_config_path(path.c_str(), ""));
    EXPECT_EQ(app_settings(), &settings);
    EXPECT_EQ(settings.live.field_size, 40);
    EXPECT_STREQ(app_options_get("updates.auto", "1"), "0");
    EXPECT_EQ(app_options_get_int("race.field_size", 6, 6, 100), 40);
    // The stored 40 is above this call's upper bound of 30 and comes back as 6, not cut down to
    // 30.
    EXPECT_EQ(app_options_get_int("race.field_size", 6, 6, 30), 6);
    EXPECT_EQ(app_options_config_path("/x/video.ini", ""), nullptr);
    // The modified state is read before the set and put back after it, so the save below runs with
    // the earlier state.
    int modified = app_options_modified();
    EXPECT_EQ(app_options_set("window.x", "10"), 1);
    app_options_set_modified(modified);
    EXPECT_EQ(app_options_save(), 1);
    EXPECT_NE(fixture_read_file(path).size(), 0u);
    EXPECT_EQ(app_options_speed_fov_degrees(), 8);
    EXPECT_EQ(app_studio_settings_parity(), 1);
    AppStudioSummary summary = {};
    EXPECT_EQ(app_studio_save_summary("", nullptr, &summary), 0) << "no profile is loaded";
    // Both globals are cleared because settings and front are locals of this test; a published
    // pointer left behind would dangle. The checks above are EXPECTs, so this is reached even when
    // one fails.
    app_set_frontend_hooks(nullptr);
    app_publish_settings(nullptr);
}
