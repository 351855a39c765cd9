/* The race view's seated drivers without a figure model, and its frame
 * states: snapshots, the frozen frame and its blend toward the previous
 * race step, and the car transforms the drawing and shadows share. */
#include "tests/render/view/view_test_course.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

/* A view with a scene of the test's own: cars in the slots asked for. */
struct SceneView {
    RaceView *view = view_create("/no/disc");
    CourseScene scene = {};
    std::vector<DriverSlot> drivers = std::vector<DriverSlot>(VIEW_SLOT_COUNT);
    CarModel cars[2] = {};
    SceneView()
    {
        scene.drivers = drivers.data();
        scene.cars[0] = &cars[0];
        scene.cars[5] = &cars[1];
        view->scene = &scene;
    }
    ~SceneView()
    {
        view->scene = nullptr;
        view_destroy(view);
    }
};

const float kBasis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

TEST(ViewDriver, SteersTheFigureWithoutASeatWithinItsLimit)
{
    SceneView s;
    const uint32_t words[4] = {0, 0, 0, 0};
    RaceDriverFigure input = {};
    const struct {
        int slot;
        uint8_t driver_type;
        float steering, brake;
        int result;
        float steer;
        int lamps;
    } cases[] = {
        {0, 0, 10.0f, 0.0f, 1, 8.3775797f, 0},   {0, 0, -10.0f, 0.5f, 1, -8.3775797f, 1},
        {5, 1, 10.0f, 0.0f, 1, 1.5707963f, 0},   {5, 1, 0.25f, 1.0f, 1, 0.25f, 1},
        {0, 0, NAN, 1.0f, 0, 0.0f, 1},           {3, 0, 1.0f, 1.0f, 0, 0.0f, 1}, /* no car in slot 3 */
    };
    for (const auto &c : cases) {
        s.drivers[c.slot] = DriverSlot{};
        s.cars[c.slot == 5].info.car_tag[2] = c.driver_type;
        input.steering = c.steering;
        input.brake = c.brake;
        EXPECT_EQ(view_update_driver(s.view, c.slot, words, &input), c.result) << c.slot << " " << c.steering;
        EXPECT_EQ(s.drivers[c.slot].steer_angle, c.steer) << c.slot << " " << c.steering;
        EXPECT_EQ(s.drivers[c.slot].brake_lamps, c.lamps) << c.slot << " " << c.steering;
    }
    EXPECT_EQ(view_update_driver(s.view, 100, words, &input), 0);
    EXPECT_EQ(view_update_driver(s.view, 0, nullptr, &input), 0);

    /* a seat applied without a figure steers only; a non-finite seat
     * steering is refused */
    uint32_t seat[VIEW_SEAT_WORDS] = {};
    float steer = 0.5f;
    memcpy(&seat[VIEW_SEAT_STEER], &steer, sizeof steer);
    EXPECT_EQ(view_apply_driver_pose(s.view, 0, seat), 1);
    EXPECT_EQ(s.drivers[0].steer_angle, 0.5f);
    steer = INFINITY;
    memcpy(&seat[VIEW_SEAT_STEER], &steer, sizeof steer);
    EXPECT_EQ(view_apply_driver_pose(s.view, 0, seat), 0);
    EXPECT_EQ(s.drivers[0].steer_angle, 0.5f);
    EXPECT_EQ(view_set_driver_pose(s.view, 0, nullptr), 1);
    EXPECT_EQ(s.drivers[0].posed, 0);
}

TEST(ViewDriver, FrozenFrameBlendsTowardThePreviousStep)
{
    SceneView s;
    RaceView *v = s.view;
    const float p0[3] = {10, 0, 0}, p1[3] = {20, 2, 0};
    const float eye0[3] = {0, 5, 0}, eye1[3] = {4, 5, 0};
    view_set_player_pose(v, p0, kBasis);
    view_set_camera(v, eye0, kBasis, 1, 1, 0.1f);
    view_snapshot_frame(v);
    EXPECT_EQ(memcmp(&v->snapshot_current, &v->snapshot_previous, sizeof v->snapshot_current), 0)
        << "the first snapshot is both";

    view_set_player_pose(v, p1, kBasis);
    view_set_camera(v, eye1, kBasis, 1, 1, 0.1f);
    view_snapshot_frame(v);
    view_save_frame_state(v);
    FrameState saved = v->saved_state;
    /* while frozen, snapshots stop */
    view_snapshot_frame(v);
    EXPECT_EQ(v->snapshot_previous.poses[0].position[0], 10.0f);

    float eye[3], basis[9];
    view_blend_saved_frame(v, 0.0f, eye, basis);
    float pos[3], b[9];
    ASSERT_EQ(view_get_player_pose(v, pos, b), 1);
    EXPECT_EQ(memcmp(pos, p1, sizeof pos), 0) << "t = 0 installs the saved frame exactly";
    EXPECT_EQ(memcmp(eye, eye1, sizeof eye), 0);

    view_blend_saved_frame(v, 0.25f, eye, basis);
    view_get_player_pose(v, pos, b);
    EXPECT_FLOAT_EQ(pos[0], 17.5f);
    EXPECT_FLOAT_EQ(pos[1], 1.5f);
    EXPECT_FLOAT_EQ(eye[0], 3.0f);

    /* a slot shown in the saved frame but not in the previous step keeps
     * its pose */
    view_restore_frame_state(v);
    EXPECT_EQ(v->state_saved, 0);
    EXPECT_EQ(memcmp(&v->player, &saved.poses[0], sizeof v->player), 0);
    view_set_opponent_pose(v, 4, p1, kBasis, nullptr);
    view_snapshot_frame(v);
    view_save_frame_state(v);
    view_blend_saved_frame(v, 0.5f, nullptr, nullptr);
    EXPECT_EQ(v->field_slots[4].position[0], 20.0f);
    view_restore_frame_state(v);
}

TEST(ViewDriver, WheelAndBodyTransforms)
{
    CarModel car = {};
    car.wheel_centres[1][0] = -0.8f;
    car.wheel_centres[1][1] = 0.3f;
    car.wheel_centres[1][2] = -1.2f;
    car.axle_values[0] = 0.5f;
    car.pitch_sine = 0.6f;
    car.pitch_cosine = 0.8f;
    car.lift = 0.25f;
    ModelDraw d = {};
    memcpy(d.rot, kBasis, sizeof kBasis);
    d.pos[0] = 100.0f;

    /* steer s, spin e: columns (cos s, 0, -sin s), (sin e sin s, cos e,
     * sin e cos s), (cos e sin s, -sin e, cos e cos s) */
    const float s = 0.3f, e = 1.1f, state[3] = {s, e, 0.05f};
    ModelDraw w;
    view_wheel_transform(&car, state, nullptr, 1, &d, &w);
    const float want[9] = {cosf(s), sinf(e) * sinf(s), cosf(e) * sinf(s), 0, cosf(e), -sinf(e),
                           -sinf(s), sinf(e) * cosf(s), cosf(e) * cosf(s)};
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(w.rot[k], want[k], 1e-6) << k;
    EXPECT_FLOAT_EQ(w.pos[0], 99.2f);
    EXPECT_FLOAT_EQ(w.pos[1], 0.35f);
    EXPECT_FLOAT_EQ(w.pos[2], -1.2f);

    /* a placement's height is capped by its axle only through the models'
     * clamp; without it the height stays */
    const float placement[8] = {1, 0.9f, 2, 0, 0, 0, 0, 0.3f};
    view_wheel_transform(&car, state, placement, 0, &d, &w);
    EXPECT_FLOAT_EQ(w.pos[1], 0.9f);

    /* the parts frame: rows (x, c y - s z, s y + c z), raised along column 1 */
    ModelDraw parts;
    view_apply_body_offset(&parts, &car, &d);
    const float body_rows[9] = {1, 0, 0, 0, 0.8f, 0.6f, 0, -0.6f, 0.8f};
    for (int k = 0; k < 9; k++)
        EXPECT_FLOAT_EQ(parts.rot[k], body_rows[k]) << k;
    EXPECT_FLOAT_EQ(parts.pos[1], 0.25f);
    ModelDraw same;
    view_car_body_pose(&same, &car, &d, nullptr, 1);
    EXPECT_EQ(memcmp(&same, &d, sizeof d), 0);
}
