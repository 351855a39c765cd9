/*
 * The room's preview tiles in a hidden window, over a showroom table that
 * records what it is asked: the 40 frames' wait, one tile a frame in the
 * row's order at the START framing, the studio's camera and backdrop
 * given back after every tile, the tiles freed for another car or
 * raster width; and the room rows' steps setting the showroom's
 * backdrop of the running studio.
 */
#include "frontend/studio/pages/pages.h"
#include "frontend/studio/studio_testing.h"
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <utility>
#include <vector>

namespace {

/* What the recording showroom was asked. */
struct Seen {
    int shown = 1, drawn = 1;
    float eye[3] = {}, target[3] = {}, car[3] = {}, angle = 0, fov = 0;
    int dark = -1;
    float rgb[3] = {};
    /* at every draw: the backdrop and the camera it drew with */
    struct Draw {
        int dark;
        float rgb[3], eye[3], target[3], fov, step;
    };
    std::vector<Draw> draws;
};
Seen seen;

class StudioTiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        platform_reset_for_tests();
        fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
        VideoConfig config = {};
        config.width = 640;
        config.height = 480;
        window = video_init(&config) == 0;
        seen = Seen{};
        AppModelsHooks h = {};
        h.showroom_poll_car = [](void *, Showroom *, const char *) { return seen.shown; };
        h.showroom_drawn = [](void *, Showroom *) { return seen.drawn; };
        h.showroom_set_view = [](void *, Showroom *, const float eye[3], const float target[3], const float car[3],
                                 float angle, float fov) {
            memcpy(seen.eye, eye, sizeof seen.eye);
            memcpy(seen.target, target, sizeof seen.target);
            memcpy(seen.car, car, sizeof seen.car);
            seen.angle = angle;
            seen.fov = fov;
        };
        h.showroom_set_backdrop = [](void *, Showroom *, int dark, const float rgb[3]) {
            seen.dark = dark;
            memcpy(seen.rgb, rgb, sizeof seen.rgb);
        };
        h.showroom_draw = [](void *, Showroom *, const char *, float step) {
            Seen::Draw d = {};
            d.dark = seen.dark;
            memcpy(d.rgb, seen.rgb, sizeof d.rgb);
            memcpy(d.eye, seen.eye, sizeof d.eye);
            memcpy(d.target, seen.target, sizeof d.target);
            d.fov = seen.fov;
            d.step = step;
            seen.draws.push_back(d);
        };
        app_set_models_hooks(&h);
        studio_tiles_free();
        scene_select(nullptr, 0);
    }
    void TearDown() override
    {
        studio_tiles_free();
        app_set_models_hooks(nullptr);
        if (window)
            video_shutdown();
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
    }
    /* One frame of the page over the studio's look and camera. */
    int frame(int32_t row, int dark, int light, const char *car = "kivo_test_car", int32_t width = 640)
    {
        return studio_render_preview_tile(showroom, car, width, row, dark, light, pivot, angle, eye, target, 25.7f);
    }
    /* The studio's view and backdrop are the showroom's again. */
    void expect_studio_view(int dark, int light)
    {
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(seen.eye[k], eye[k]);
            EXPECT_EQ(seen.target[k], target[k]);
            EXPECT_EQ(seen.car[k], pivot[k]);
        }
        EXPECT_EQ(seen.angle, angle);
        EXPECT_EQ(seen.fov, 25.7f);
        float rgb[3];
        studio_light_rgb(light, rgb);
        EXPECT_EQ(seen.dark, dark);
        EXPECT_EQ(memcmp(seen.rgb, rgb, sizeof rgb), 0);
    }
    int tiles_made()
    {
        int n = 0;
        for (int d = 0; d < 2; d++)
            for (int l = 0; l < STUDIO_LIGHTS; l++)
                n += studio_preview_tile(d, l) != nullptr;
        return n;
    }
    Showroom *showroom = reinterpret_cast<Showroom *>(&seen);
    const float pivot[3] = {1.0f, 0.0f, -2.0f}, eye[3] = {7.0f, 1.5f, 3.0f}, target[3] = {0.5f, 0.9f, -1.0f};
    const float angle = 0.4f;
    bool window = false;
};

} // namespace

TEST_F(StudioTiles, EachRowWantsItsTilesFirstThenEveryTile)
{
    struct Case {
        int32_t row;
        int dark, light;
        std::vector<std::pair<int, int>> first;
    } cases[] = {
        {STUDIO_ROW_THEME, 1, 4, {{0, 4}, {1, 4}}},
        {STUDIO_ROW_SCENE, 0, 7, {{0, 7}}},
        {STUDIO_ROW_LIGHT, 1, 0, {{1, 9}, {1, 0}, {1, 1}}},
        {STUDIO_ROW_LIGHT, 0, 9, {{0, 8}, {0, 9}, {0, 0}}},
    };
    for (const Case &c : cases) {
        int32_t list[2 * STUDIO_LIGHTS + 3][2];
        int n = studio_tiles_wanted(c.row, c.dark, c.light, list);
        ASSERT_EQ(n, (int)c.first.size() + 2 * STUDIO_LIGHTS) << c.row;
        for (size_t i = 0; i < c.first.size(); i++)
            EXPECT_EQ(std::make_pair((int)list[i][0], (int)list[i][1]), c.first[i]) << c.row << " " << i;
        /* then the ten colours of the theme from the current one, then the other theme's */
        for (int i = 0; i < 2 * STUDIO_LIGHTS; i++) {
            const int32_t *t = list[c.first.size() + i];
            EXPECT_EQ(t[0], i < STUDIO_LIGHTS ? c.dark : !c.dark) << c.row << " " << i;
            EXPECT_EQ(t[1], (c.light + i) % STUDIO_LIGHTS) << c.row << " " << i;
        }
    }
    int32_t list[2 * STUDIO_LIGHTS + 3][2];
    for (int32_t row : {(int32_t)STUDIO_ROW_MUSIC, (int32_t)18, (int32_t)STUDIO_ROW_PLAYER})
        EXPECT_EQ(studio_tiles_wanted(row, 0, 0, list), 0) << row;
}

TEST_F(StudioTiles, OneTileAFrameAtTheStartFramingAndTheStudioViewGivenBack)
{
    if (!window)
        GTEST_SKIP() << "no display";
    const int dark = 1, light = 6;
    for (int i = 0; i < 40; i++)
        ASSERT_EQ(frame(STUDIO_ROW_LIGHT, dark, light), 0) << "the first 40 frames only count";
    EXPECT_TRUE(seen.draws.empty());
    /* a row that is not the room's makes nothing, and does not count */
    EXPECT_EQ(frame(18, dark, light), 0);
    EXPECT_TRUE(seen.draws.empty());

    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < 2 * STUDIO_LIGHTS; i++) {
        ASSERT_EQ(frame(STUDIO_ROW_LIGHT, dark, light), 1) << i;
        ASSERT_EQ(seen.draws.size(), (size_t)i + 1) << "one tile a frame";
        const Seen::Draw &d = seen.draws.back();
        int tile_light = -1;
        for (int l = 0; l < STUDIO_LIGHTS; l++) {
            float rgb[3];
            studio_light_rgb(l, rgb);
            if (memcmp(rgb, d.rgb, sizeof rgb) == 0)
                tile_light = l;
        }
        order.emplace_back(d.dark, tile_light);
        /* START: eye P + (-4.8 c - 5.6 s, 1.35, -5.6 c + 4.8 s), field of view 32, no turn */
        float c = cosf(angle), s = sinf(angle);
        EXPECT_NEAR(d.eye[0], pivot[0] - 4.8f * c - 5.6f * s, 1e-5);
        EXPECT_NEAR(d.eye[1], pivot[1] + 1.35f, 1e-5);
        EXPECT_NEAR(d.eye[2], pivot[2] - 5.6f * c + 4.8f * s, 1e-5);
        EXPECT_NEAR(d.target[0], pivot[0] + 0.27f * c - 0.23f * s, 1e-5);
        EXPECT_NEAR(d.target[1], pivot[1] + 0.55f, 1e-5);
        EXPECT_NEAR(d.target[2], pivot[2] - 0.23f * c - 0.27f * s, 1e-5);
        EXPECT_EQ(d.fov, 32.0f);
        EXPECT_EQ(d.step, 0.0f);
        expect_studio_view(dark, light);
    }
    std::vector<std::pair<int, int>> want = {{1, 5}, {1, 6}, {1, 7}};
    for (int i = 0; i < STUDIO_LIGHTS; i++)
        if (i != 0 && i != 1 && i != 9)
            want.emplace_back(1, (light + i) % 10);
    for (int i = 0; i < STUDIO_LIGHTS; i++)
        want.emplace_back(0, (light + i) % 10);
    EXPECT_EQ(order, want);
    EXPECT_EQ(tiles_made(), 20);
    EXPECT_EQ(studio_tiles_width(), 640);
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 3), 0) << "every tile is there";
    EXPECT_EQ(seen.draws.size(), 20u);
}

TEST_F(StudioTiles, TheWaitStartsOverAndTheTilesGoForAnotherCarOrWidth)
{
    if (!window)
        GTEST_SKIP() << "no display";
    /* a car that is not shown yet starts the wait again */
    for (int i = 0; i < 30; i++)
        frame(STUDIO_ROW_THEME, 0, 0);
    seen.shown = 0;
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 0), 0);
    seen.shown = 1;
    for (int i = 0; i < 40; i++)
        ASSERT_EQ(frame(STUDIO_ROW_THEME, 0, 0), 0) << i;
    EXPECT_TRUE(seen.draws.empty());

    /* a frame in which the car was not drawn keeps the tile missing */
    seen.drawn = 0;
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 0), 0);
    EXPECT_EQ(seen.draws.size(), 1u);
    EXPECT_EQ(studio_preview_tile(0, 0), nullptr);
    expect_studio_view(0, 0);
    seen.drawn = 1;
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 0), 1);
    EXPECT_NE(studio_preview_tile(0, 0), nullptr);
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 0), 1);
    EXPECT_EQ(tiles_made(), 2);

    /* the Scene row's Room waits for its one tile; theme and light rows for their last */
    EXPECT_EQ(studio_tiles_preparing(STUDIO_ROW_THEME, 0, 0), 0);
    EXPECT_EQ(studio_tiles_preparing(STUDIO_ROW_SCENE, 1, 0), 0);
    EXPECT_EQ(studio_tiles_preparing(STUDIO_ROW_LIGHT, 1, 0), 1) << "colour 1 of the dark room";
    EXPECT_EQ(studio_tiles_preparing(STUDIO_ROW_SCENE, 0, 5), 1);
    EXPECT_EQ(studio_tiles_preparing(18, 0, 5), 0);

    /* another raster width, or another car, frees them all first */
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 0, "kivo_test_car", 800), 1);
    EXPECT_EQ(tiles_made(), 1);
    EXPECT_EQ(studio_tiles_width(), 800);
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 0, "other_car", 800), 1);
    EXPECT_EQ(tiles_made(), 1);
    studio_tiles_free();
    EXPECT_EQ(tiles_made(), 0);
    EXPECT_EQ(frame(STUDIO_ROW_THEME, 0, 0), 0) << "freed: the wait starts over";
}

TEST_F(StudioTiles, RoomStepsSetTheRunningStudiosBackdrop)
{
    Studio *st = (Studio *)calloc(1, sizeof *st);
    ASSERT_NE(st, nullptr);
    st->showroom = showroom;
    snprintf(st->car, sizeof st->car, "%s", "kivo_test_car");
    studio_set_current(st);
    studio_set_room_look(0, 0);
    struct Step {
        int32_t row;
        int step, dark, light;
    } steps[] = {
        {STUDIO_ROW_LIGHT, -1, 0, 9},
        {STUDIO_ROW_THEME, 1, 1, 9},
        {STUDIO_ROW_LIGHT, 1, 1, 0},
        {STUDIO_ROW_THEME, -1, 0, 0},
    };
    for (const Step &s : steps) {
        seen.dark = -1;
        studio_room_step(s.row, s.step);
        float rgb[3];
        studio_light_rgb(s.light, rgb);
        EXPECT_EQ(seen.dark, s.dark) << s.row << " " << s.step;
        EXPECT_EQ(memcmp(seen.rgb, rgb, sizeof rgb), 0) << s.row << " " << s.step;
    }
    /* the view a tile gives back is the one the studio last set */
    StudioShowroomView v;
    ASSERT_EQ(studio_showroom_view(&v), 1);
    EXPECT_EQ(v.showroom, showroom);
    EXPECT_STREQ(v.car, "kivo_test_car");
    studio_set_current(nullptr);
    free(st);
    EXPECT_EQ(studio_showroom_view(&v), 0);
    seen.dark = -1;
    studio_room_step(STUDIO_ROW_THEME, 1);
    EXPECT_EQ(seen.dark, -1) << "no run, no showroom to set";
    studio_set_room_look(0, 0);
}
