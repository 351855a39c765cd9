/* The car lamps' shadows in the race frame on Mesa: the player car's rear
 * lamp 2 m over a black course floor, pointing down, seen from 5 m above.
 * A card 1 m up (the car's body) hides the floor under it out to twice its
 * size: the ring beyond what the camera sees of the card is dark against
 * the same frame without the card, the floor further out lit the same.
 * A see-through field car casts nothing, a solid one does; a detailed car
 * casts its tyres, from a pit crew's wheel position while the crew holds
 * the wheel. */
#include "tests/render/view/view_test_bare.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

const float kBlackFloat[3] = {0, 0, 0};

/* A horizontal square of half size h at height y, lit, facing up. */
GpuModel *card(float h, float y, bool flat)
{
    TestModel m;
    const float grey[3] = {0.1f, 0.1f, 0.1f};
    const float a[3] = {-h, y, -h}, b[3] = {h, y, -h}, c[3] = {h, y, h}, d[3] = {-h, y, h};
    m.triangle(a, b, c, flat ? kBlackFloat : grey);
    m.triangle(a, c, d, flat ? kBlackFloat : grey);
    for (AssetTriangle &t : m.triangles)
        for (AssetVertex &v : t.v)
            v.normal[1] = 1, v.normal[2] = 0;
    if (flat)
        make_flat(m);
    return m.upload();
}

/* The pixel under floor point (x, z) from 5 m above. */
const uint8_t *floor_at(const Capture &c, float x, float z)
{
    return c.at_ndc(x / 5.0f, z / 5.0f);
}

/* The crew holds wheel 1 of its numbering (the car's wheel 0) at (-1, 1, 0). */
const int kCrewToken = 0;
int crew_phase(void *, const PitCrew *crew) { return crew == (const PitCrew *)&kCrewToken ? 1 : 0; }
int crew_wheel(void *, const PitCrew *, int wheel, float out[16])
{
    if (wheel != 1)
        return 0;
    memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
    out[12] = -1.0f;
    out[13] = 1.0f;
    return 1;
}

class ViewLampShadow : public ViewBareScene {
  protected:
    void SetUp() override
    {
        ViewBareScene::SetUp();
        if (IsSkipped())
            return;
        scene->night_mode = 1;
        scene->drivers[0].brake_lamps = 1;
        for (CarModel &c : cars)
            c.pitch_cosine = 1.0f;
        scene->cars[0] = &cars[0];
        /* the rear lamp 2 m up, pointing down: range 8, cone 65 degrees */
        CarLampSpot &lamp = scene->car_lamps[0][0];
        lamp.position[1] = 2.0f;
        lamp.direction[1] = -1.0f;
        lamp.colour[0] = lamp.colour[1] = lamp.colour[2] = 1.0f;
        lamp.kind = 1;
        scene->car_lamp_counts[0] = 1;
        view->course_models[0] = card(20.0f, 0.0f, true);
        CarSlotPose &p = view->player;
        p.shown = 1;
        p.basis[0] = p.basis[4] = p.basis[8] = 1.0f;
        look_down(5.0f);
        render_set_car_lamps(1);
    }
    void TearDown() override
    {
        render_set_car_lamps(0);
        render_set_car_lamp_list(nullptr, 0);
        view_set_present_hooks(nullptr);
        ViewBareScene::TearDown();
    }
    Capture shot() { return full_frame(); }
    /* the floor's lit ring out from the lamp and the dark one of a shadow */
    static void expect_lit(const Capture &c, float x, const char *what)
    {
        EXPECT_GT(floor_at(c, x, 0)[0], 40) << what << " at " << x << " " << rgb_text(floor_at(c, x, 0));
    }
    static void expect_dark(const Capture &c, float x, const char *what)
    {
        EXPECT_LT(floor_at(c, x, 0)[0], 8) << what << " at " << x << " " << rgb_text(floor_at(c, x, 0));
    }

    CarModel cars[2] = {};
};

} // namespace

TEST_F(ViewLampShadow, TheBodyHidesTheFloorFromItsOwnLamp)
{
    /* the 0.4 m card 1 m up hides the floor out to 0.4 m; from 5 m above
     * the camera sees the card out to 0.25 m */
    view->car_gpu[0].body = card(0.2f, 1.0f, false);
    Capture shadowed = shot();
    ASSERT_NE(view->lamp_shadow_atlas, nullptr) << "made on first use";
    EXPECT_EQ(view->lamp_shadow_atlas->mask, 1u) << "lamp 0's tile";
    EXPECT_EQ(render_lamps.active_atlas, view->lamp_shadow_atlas);
    render_free_model(view->car_gpu[0].body);
    view->car_gpu[0].body = nullptr;
    Capture open = shot();
    for (float x : {0.3f, -0.33f, 0.36f}) {
        expect_dark(shadowed, x, "in the card's shadow");
        expect_lit(open, x, "without the card");
    }
    for (float x : {0.6f, -1.5f})
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(floor_at(shadowed, x, 0)[k], floor_at(open, x, 0)[k], 1) << "beyond the shadow " << x;

    /* by day without braking the lamp is off: no pass, no atlas sampled */
    scene->night_mode = 0;
    scene->drivers[0].brake_lamps = 0;
    view->car_gpu[0].body = card(0.2f, 1.0f, false);
    shot();
    EXPECT_EQ(render_lamps.active_atlas, nullptr);
}

TEST_F(ViewLampShadow, SolidFieldCarsCastAndGhostsDoNot)
{
    /* the same card as the body of field slot 1 at the player's place */
    scene->cars[1] = &cars[1];
    view->car_gpu[1].body = card(0.2f, 1.0f, false);
    CarSlotPose &f = view->field_slots[0];
    f.shown = 1;
    f.basis[0] = f.basis[4] = f.basis[8] = 1.0f;
    f.opacity = 0.55f;
    Capture ghost = shot();
    f.opacity = 0.0f;
    Capture solid = shot();
    expect_lit(ghost, 0.33f, "a ghost's");
    expect_dark(solid, 0.33f, "a solid car's");
}

TEST_F(ViewLampShadow, ADetailedCarCastsItsTyresWhereTheCrewHoldsThem)
{
    /* the body a card in the middle; wheel 0's tyre a card 1 m up at
     * x = 1, whose shadow falls on x 1.6..2.4 */
    CarGpuSet &set = view->car_gpu[0];
    set.body = card(0.2f, 1.0f, false);
    set.body_without_wheels = card(0.2f, 1.0f, false);
    set.tyres[0] = card(0.2f, 0.0f, false);
    cars[0].wheel_centres[0][0] = 1.0f;
    cars[0].wheel_centres[0][1] = 1.0f;
    Capture whole = shot();
    expect_lit(whole, 2.0f, "a car drawn whole casts no tyre");
    view->player.has_body = 1;
    Capture detailed = shot();
    expect_dark(detailed, 2.0f, "the tyre's");
    expect_dark(detailed, 0.33f, "the body's");
    expect_lit(detailed, -2.0f, "nothing at the crew's place yet");

    /* the crew holds the wheel at (-1, 1, 0): the tyre's shadow moves there */
    ViewPresentHooks h = {};
    h.pit_crew_phase = crew_phase;
    h.pit_get_wheel_pose = crew_wheel;
    view_set_present_hooks(&h);
    view->car_states[0] = (void *)&kCrewToken;
    Capture pit = shot();
    view->car_states[0] = nullptr;
    expect_dark(pit, -2.0f, "the held tyre's");
    expect_lit(pit, 2.0f, "the wheel's own place");
}
