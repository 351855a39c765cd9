/*
 * The studio's processor pictures and lights on a bare record: the room
 * backdrop blended from its four lighting variants (normalised when the
 * weights sum above 1), the environment blend (not normalised), and the
 * plain backdrop's tint on the studio lights.
 */
#include "showroom_support.h"

#include <cmath>

namespace {

/* A light motion of named constants only. */
AssetMotion *named_motion(const std::vector<std::pair<std::string, float>> &named)
{
    FixtureMot1 m;
    m.end_time = 10.0f;
    for (const auto &n : named)
        fixture_mot1_track(m, 16, {mot_constant(n.second)}, 0, n.first);
    fixture_mot1_track(m, 0);
    std::vector<uint8_t> bytes = fixture_mot1_write(m);
    return asset_parse_mot1(bytes.data(), bytes.size());
}

/* Level k of the room: every colour byte 40 (k + 1), as the four
 * software renders would leave them. */
struct RoomImages {
    std::vector<uint8_t> images[SHOWROOM_LEVELS];
    explicit RoomImages(Showroom *s)
    {
        for (int k = 0; k < SHOWROOM_LEVELS; k++) {
            images[k].assign((size_t)SHOWROOM_PIXELS * 4, (uint8_t)(40 * (k + 1)));
            s->room_images[k] = images[k].data();
        }
        s->room_images_state = 1;
    }
};

} // namespace

TEST(ShowroomStudioPictures, RoomBackdropBlend)
{
    struct Case {
        float w[4], scale;
        int expected; /* a colour byte */
    } cases[] = {
        {{0.5f, 0.5f, 0, 0}, 1, 60},                /* 0.5 x 40 + 0.5 x 80 */
        {{1, 1, 0, 0}, 1, 60},                      /* sum 2: as sum 1 with the same ratios */
        {{0.25f, 0.25f, 0, 0}, 1, 30},              /* sum 0.5: darker */
        {{0, 0, 0, 1}, 1, 160},
        {{0, 0, 0, 1}, 2, 255},                     /* clamped */
        {{-1, 0, 0.5f, 0}, 1, 60},                  /* negative weights count 0 */
        {{0, 0, 0, 0}, 1, 0},
    };
    for (const Case &c : cases) {
        BareShowroom s;
        RoomImages room(s.s);
        s.install_light(named_motion({{"Alpha0", c.w[0]}, {"Alpha1", c.w[1]}, {"Alpha2", c.w[2]}, {"Alpha3", c.w[3]},
                                      {"ColorScale", c.scale}}));
        const uint8_t *p = showroom_compose_backdrop(s.s);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p[0], c.expected, 1) << c.w[0] << " " << c.w[1] << " " << c.w[2] << " " << c.w[3];
        EXPECT_EQ(p[3], 255);
        size_t last = ((size_t)447 * 640 + 639) * 4;
        EXPECT_EQ(p[last + 2], p[0]);
        for (uint8_t *&image : s->room_images)
            image = nullptr;
        free(s->backdrop_image);
    }
    /* no room pictures yet: no backdrop (the floor is drawn instead) */
    BareShowroom s;
    s.install_light(named_motion({{"Alpha0", 1}}));
    EXPECT_EQ(showroom_compose_backdrop(s.s), nullptr);
}

TEST(ShowroomStudioPictures, EnvironmentBlendIsNotNormalised)
{
    BareShowroom s;
    std::vector<uint8_t> maps[SHOWROOM_LEVELS], composite(8 * 8 * 4);
    for (int k = 0; k < SHOWROOM_LEVELS; k++) {
        maps[k].assign(8 * 8 * 4, (uint8_t)(100 + 40 * k));
        s->env_maps[k] = maps[k].data();
    }
    s->env_maps_state = 1;
    s->env_composite.width = s->env_composite.height = 8;
    s->env_composite.used_width = s->env_composite.used_height = 8;
    s->env_composite.pixels = composite.data();
    s.install_light(named_motion({{"Alpha0", 0.5f}, {"Alpha1", 0.5f}, {"Alpha2", 0.5f}, {"Alpha3", 0.5f}}));
    const AssetTexture *env = showroom_compose_env(s.s, 0);
    ASSERT_EQ(env, &s->env_composite);
    EXPECT_EQ(composite[0], 255); /* (100 + 140 + 180 + 220) / 2 = 320, clamped */
    s.install_light(named_motion({{"Alpha0", 0.5f}, {"Alpha1", 0.5f}}));
    showroom_compose_env(s.s, 0);
    EXPECT_EQ(composite[4 * 10 + 1], 120); /* 50 + 70 */
    EXPECT_EQ(composite[3], 255);
    for (uint8_t *&map : s->env_maps)
        map = nullptr;
    s->env_composite.pixels = nullptr;
}

/* Plain mode: the lights follow the backdrop's tint (a tint of 0 counts
 * as 1); the dark style dims the ambient more. */
TEST(ShowroomStudioPictures, PlainLightsFollowTheTint)
{
    struct Case {
        float tint;
        int dark;
        float diffuse, specular, ambient; /* factors */
    } cases[] = {
        {0, 0, 1, 1, 1}, {1, 0, 1, 1, 1}, {0.5f, 0, 0.5f, 0.75f, 0.8f}, {0.5f, 1, 0.5f, 0.75f, 0.8f * 0.55f},
    };
    for (const Case &c : cases) {
        BareShowroom s;
        FixtureMot1 m;
        m.end_time = 10;
        auto four = [](float v) {
            return std::vector<FixtureMot1Value>{mot_constant(v), mot_constant(v), mot_constant(v), mot_constant(1)};
        };
        for (uint32_t i = 0; i < 4; i++) {
            fixture_mot1_track(m, 12, four(0.8f), i);
            fixture_mot1_track(m, 13, four(0.4f), i);
            fixture_mot1_track(m, 14, four(0.6f), i);
            fixture_mot1_track(m, 15, {mot_constant(0), mot_constant(1), mot_constant(0)}, i);
        }
        fixture_mot1_track(m, 0);
        std::vector<uint8_t> bytes = fixture_mot1_write(m);
        s.install_light(asset_parse_mot1(bytes.data(), bytes.size()));
        s->plain_backdrop = 1;
        s->backdrop_dark = c.dark;
        for (float &t : s->backdrop_tint)
            t = c.tint;
        showroom_eval_lights(s.s, 0);
        const SceneLights &l = s->studio_lights;
        ASSERT_EQ(l.light_count, 4);
        EXPECT_FLOAT_EQ(l.spec_scale, 0.18f);
        SCOPED_TRACE(testing::Message() << "tint " << c.tint << " dark " << c.dark);
        EXPECT_NEAR(l.diffuses[3][1], 0.8f * c.diffuse, 1e-6);
        EXPECT_NEAR(l.speculars[2][0], 0.6f * c.specular, 1e-6);
        EXPECT_NEAR(l.ambients[0][2], 0.4f * c.ambient, 1e-6);
        EXPECT_FLOAT_EQ(l.directions[1][1], 1);
    }
}
