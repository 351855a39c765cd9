/* The pushes: the renderer's switches in their fixed order through a
 * recording VideoRendererHooks, the video layer's state they leave, the
 * Classic look of the graphics swap, and start-up's refused vsync and
 * upscaling switched off in the record. */
#include "frontend/options/screen/options_screen.h"
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The hook lambdas capture nothing, so they can only reach a list at namespace scope. It outlives
// each test, which is why SetUp empties it and tests clear it between two pushes.
std::vector<std::string> g_calls;

// Turns one hook call into a line of text, so that a whole sequence can be compared as a list. The
// value -99 stands for an argument the hook does not have: record("daylight", 1, 17, 1) gives
// "daylight 1 17 1", while an hour of -1 is still printed.
void record(const std::string &name, int a, int b = -99, int c = -99)
{
    std::string line = name + " " + std::to_string(a);
    if (b != -99)
        line += " " + std::to_string(b);
    if (c != -99)
        line += " " + std::to_string(c);
    g_calls.push_back(line);
}

class OptionsApplyTest : public ::testing::Test {
  protected:
    AppSettings settings = {};
    std::unique_ptr<OptionsFrontend> front{new OptionsFrontend()};
    void SetUp() override
    {
        g_calls.clear();
        VideoRendererHooks hooks = {};
        hooks.set_visibility_options = [](void *, int a, int b) { record("visibility", a, b); };
        hooks.set_texture_smoothing = [](void *, int v) { record("texture_smoothing", v); };
        hooks.set_texture_filtering = [](void *, int v) { record("texture_filtering", v); };
        hooks.set_car_shadows = [](void *, int v) { record("car_shadows", v); };
        hooks.set_car_lamps = [](void *, int v) { record("car_lamps", v); };
        hooks.set_night_sky = [](void *, int v) { record("night_sky", v); };
        hooks.set_material_shading = [](void *, int v) { record("material_shading", v); };
        hooks.set_reflection_quality = [](void *, int v) { record("reflection_quality", v); };
        hooks.set_shadow_maps = [](void *, int v) { record("shadow_maps", v); };
        hooks.set_shadow_filter = [](void *, int v) { record("shadow_filter", v); };
        hooks.set_modern_lighting = [](void *, int v) { record("modern_lighting", v); };
        hooks.set_daylight = [](void *, int on, int hour, int cycle) { record("daylight", on, hour, cycle); };
        video_set_renderer_hooks(&hooks);
        settings.frontend = front.get();
        // No file is named, so the tests begin from the values the loader fills in. The front end
        // is attached before the load, as in the shared fixture.
        options_load_settings(&settings, 0, nullptr);
    }
    void TearDown() override
    {
        // The hooks and the published settings are process-wide, while the record and its front
        // end die with the test object. Both are withdrawn here so that nothing later reaches
        // them.
        video_set_renderer_hooks(nullptr);
        app_publish_settings(nullptr);
    }
};

} // namespace

TEST_F(OptionsApplyTest, RendererSwitchesInTheirOrder)
{
    // A copy, so the edits below leave the loaded record alone. Fields not set here, such as
    // shadow_maps with its 2, keep their loaded value and show up in the expected calls too.
    AppOptionFields f = settings.live;
    f.texture_smoothing = 1;
    // The field is not passed on as it stands: 10 arrives at the daylight hook as 17.
    f.solar_hour = 10;
    f.shadow_filter = 1;
    f.ui_filter = 1;
    f.text_sharpness = 50;
    f.hdr = 1;
    f.sun_rays = 1;
    f.ambient_occlusion = 0;
    f.speed_blur = 1;
    f.speed_blur_amount = 40;
    options_apply_renderer(&f);
    // Comparing the whole list makes a missing, extra or swapped call fail. No visibility line is
    // expected, as that switch is not part of this push.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"texture_smoothing 1", "texture_filtering 3", "car_shadows 1",
                                                 "car_lamps 1", "night_sky 1", "material_shading 1",
                                                 "reflection_quality 1", "shadow_maps 2", "shadow_filter 1",
                                                 "modern_lighting 1", "daylight 1 17 1"}));
    // These options have no hook in the list; they are read from the video layer's own state. The
    // sharpness is a percentage in the record and a fraction there, 50 becoming 0.5.
    EXPECT_EQ(video_screen.filter_mode, 1);
    EXPECT_FLOAT_EQ(video_screen.text_sharpness, 0.5f);
    EXPECT_EQ(video_post.hdr, 1);
    EXPECT_EQ(video_post.light_mode, 1);
    EXPECT_EQ(video_post.ao, 0);
    EXPECT_EQ(video_post.speed_blur, 1);
    EXPECT_EQ(video_post.blur_amount, 40);
    g_calls.clear();
    // Null fields are accepted and push nothing; the list was emptied just before to show it.
    options_apply_renderer(nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(OptionsApplyTest, ClassicLookLeavesTheRecordAlone)
{
    AppOptionFields before = settings.live;
    options_apply_graphics(&settings, 1);
    // With the flag at 1 every switch goes out as 0, except the hour, which keeps the -1 of the
    // loaded record.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"texture_smoothing 0", "texture_filtering 0", "car_shadows 0",
                                                 "car_lamps 0", "night_sky 0", "material_shading 0",
                                                 "reflection_quality 0", "shadow_maps 0", "shadow_filter 0",
                                                 "modern_lighting 0", "daylight 0 -1 0"}))
        << "the solar hour stays the player's";
    EXPECT_EQ(video_screen.filter_mode, 2);
    EXPECT_EQ(memcmp(&before, &settings.live, sizeof before), 0);
    g_calls.clear();
    // With the flag at 0 the live values are pushed again. That works because the Classic look
    // never wrote to the record, so there is nothing to restore.
    options_apply_graphics(&settings, 0);
    EXPECT_EQ(g_calls.back(), "daylight 1 -1 1");
}

TEST_F(OptionsApplyTest, StartUpSwitchesOffWhatTheVideoLayerRefuses)
{
    // Upscaling starts at a non-zero value so that its fall to 0 below can only come from the
    // start-up call.
    settings.live.upscaling = 3;
    settings.live.vsync = 1;
    settings.live.fps_limit = 72;
    testing::internal::CaptureStderr();
    options_apply_at_start(&settings);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("pacing: fps_limit=72 source=setting"), std::string::npos) << err;
    // At start the visibility options go out ahead of the other switches.
    EXPECT_EQ(g_calls.front(), "visibility 1 1");
    EXPECT_EQ(settings.live.upscaling, 0) << "no upscaler without a window";
    // The start-up call also publishes the record, one more reason for TearDown to withdraw it.
    EXPECT_EQ(app_settings(), &settings);
}

TEST_F(OptionsApplyTest, SpeedLevelReachesThePostEffects)
{
    options_update_speed_level(240, 1);
    EXPECT_FLOAT_EQ(video_post.speed_level, 1.0f);
    // One call with 0 takes the level straight from 1 back to 0.
    options_update_speed_level(0, 1);
    EXPECT_FLOAT_EQ(video_post.speed_level, 0.0f);
}
