/* The game state registered with the settings files: a state opened by
 * start-up survives a settings write on its own folder and is left alone
 * by one on another folder. */
#include "game/game.h"
#include "platform/app/config/app_config.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GameAppHooks : public ::testing::Test {
  protected:
    void SetUp() override
    {
        game_register_app_hooks();
        settings_video_defaults(&settings);
        video = dir.file("video.ini");
    }
    void TearDown() override
    {
        app_set_game_hooks(nullptr);
        save_reset();
    }
    /* the marker that tells the tree opened here from a fresh one */
    int marker()
    {
        int32_t value = 0;
        return save_get_option_ints("marker", &value, 1) ? value : -1;
    }
    FixtureTempDir dir;
    VideoIniSettings settings;
    std::string video;
};

} // namespace

TEST_F(GameAppHooks, OpenStateKeepsItsTree)
{
    std::string saves = dir.file("saves/"), other = dir.file("other/");
    save_open_folder(saves.c_str());
    const int32_t seven = 7;
    ASSERT_EQ(save_set_option_ints("marker", &seven, 1), 1);
    EXPECT_EQ(app_save_is_open(), 1);

    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), saves.c_str(), 2), 1);
    EXPECT_STREQ(save_folder(), saves.c_str());
    EXPECT_EQ(marker(), 7) << "not reopened, not reset";

    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), other.c_str(), 2), 0);
    VideoIniSettings read;
    EXPECT_EQ(settings_read_video_ini(&read, video.c_str(), other.c_str()), 1);
    EXPECT_STREQ(save_folder(), saves.c_str()) << "another folder leaves the state alone";
    EXPECT_EQ(marker(), 7);

    save_open_folder(nullptr); /* saving off */
    ASSERT_EQ(save_set_option_ints("marker", &seven, 1), 1);
    EXPECT_EQ(settings_read_video_ini(&read, video.c_str(), saves.c_str()), 1);
    EXPECT_EQ(marker(), 7) << "a state with saving off is left alone too";
}

TEST_F(GameAppHooks, ClosedStateStaysClosed)
{
    std::string saves = dir.file("saves/");
    VideoIniSettings read;
    EXPECT_EQ(settings_read_video_ini(&read, video.c_str(), saves.c_str()), 1);
    EXPECT_EQ(settings_write_video_ini(&settings, video.c_str(), saves.c_str(), 15), 1);
    EXPECT_EQ(app_save_is_open(), 0);
    EXPECT_EQ(save_game_tree(), nullptr);
}

TEST_F(GameAppHooks, SettingsReachTheActiveProfileOnDisk)
{
    std::string saves = dir.file("saves/");
    save_open_folder(saves.c_str());
    ASSERT_EQ(save_new_profile(3, "Racer", nullptr, nullptr), 1);
    save_reset();

    /* a closed state: the folder is opened, the active slot loaded, the
     * volumes merged in and written, the state closed again */
    settings.volumes[0] = 37;
    ASSERT_EQ(settings_write_video_ini(&settings, video.c_str(), saves.c_str(), 2), 1);
    EXPECT_EQ(app_save_is_open(), 0);
    save_startup(saves.c_str());
    EXPECT_EQ(save_current_slot(), 3);
    EXPECT_EQ(save_get_option_number("menu_bgm_volume_raw", -1), 37);
    save_reset();
    VideoIniSettings read;
    ASSERT_EQ(settings_read_video_ini(&read, video.c_str(), saves.c_str()), 1);
    EXPECT_EQ(read.volumes[0], 37);
}

TEST_F(GameAppHooks, StartUpAndShutdownServices)
{
    std::string saves = dir.file("saves/");
    save_open_folder(saves.c_str());
    ASSERT_EQ(save_new_profile(3, "Racer", nullptr, nullptr), 1);
    save_reset();
    app_save_open_folder(saves.c_str());
    EXPECT_EQ(app_save_is_open(), 1);
    EXPECT_STREQ(app_save_folder(), saves.c_str());
    EXPECT_EQ(app_save_active_slot(), 3) << "recorded, not loaded";
    EXPECT_EQ(app_save_current_slot(), 0);
    EXPECT_STREQ(app_save_status_text(), "");
    EXPECT_EQ(app_save_has_unsaved_changes(), 0);
    app_save_reset();
    EXPECT_EQ(app_save_is_open(), 0);

    /* the shutdown takes the evaluator's hooks out in two steps */
    GameMakeCarHook make = [](void *, const char *, int32_t, int64_t, uint32_t, uint8_t *, FullCarRecord *) { return 1; };
    game_set_make_car_hook(make, this);
    app_game_remove_eval_hooks();
    EXPECT_EQ(game_make_car_available(), 1) << "making cars stays until the rating service is gone";
    app_game_remove_make_car_hooks();
    EXPECT_EQ(game_make_car_available(), 0);
}
