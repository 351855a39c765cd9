/* The race view's life, load request, per-frame state and camera. */
#include "render/view/view_testing.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

namespace {

// Destroys its view when the scope ends, also when a failed ASSERT leaves the test early. The
// destructor owns the pointer, so keep each ViewPtr a plain local and do not copy it. The tests
// pass v to the view functions and use the arrow to read the stored fields.
struct ViewPtr {
    RaceView *v;
    explicit ViewPtr(const char *path = "/discs/vx8.iso") : v(view_create(path)) {}
    ~ViewPtr() { view_destroy(v); }
    RaceView *operator->() const { return v; }
};

// The identity basis, for calls where only the presence of a basis matters and not its values.
const float kBasis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(ViewContext, CreatesAnEmptyViewWithItsOwnPath)
{
    // A writable array rather than a literal, because the test changes it after the view is
    // created.
    char path[] = "/discs/vx8.iso";
    RaceView *view = view_create(path);
    ASSERT_NE(view, nullptr);
    // The caller's text now reads "Xdiscs/vx8.iso". A view that had kept the pointer instead of
    // its own copy would fail the next check.
    path[0] = 'X';
    EXPECT_STREQ(view->disc_path, "/discs/vx8.iso");
    EXPECT_FLOAT_EQ(view->orbit_distance, 6.5f);
    EXPECT_EQ(view->field_count, 0);
    EXPECT_EQ(view->camera_set, 0);
    EXPECT_TRUE(view_is_visible(view));
    float pos[3], basis[9], params[3];
    EXPECT_FALSE(view_get_player_pose(view, pos, basis));
    EXPECT_FALSE(view_get_camera(view, pos, basis, params));
    EXPECT_FLOAT_EQ(view_get_far(view), 20000.0f);
    view_destroy(view);
}

/* Every function takes a null view and gives its default. */
TEST(ViewContext, NullViewGivesTheDefaults)
{
    // The arguments from here on are well formed, so a refusal can only come from the null view.
    // Each geometry triple {1, 2, 1}, for example, is positive with its second value not below its
    // third, which a real view accepts.
    float pos[3] = {1, 2, 3}, params[3], basis[9];
    float geometry[4][3] = {{1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}};
    const char *codes[1] = {"car"};
    EXPECT_FALSE(view_set_player_parts(nullptr, "w", "w"));
    EXPECT_FALSE(view_set_slot_parts(nullptr, 0, "w", "w"));
    EXPECT_FALSE(view_set_slot_model(nullptr, 0, "m"));
    EXPECT_FALSE(view_set_slot_wheel_geometry(nullptr, 0, geometry));
    EXPECT_FALSE(view_set_field_cars(nullptr, codes, nullptr, 1));
    // These setters return nothing, so the test for them is simply that the calls come back
    // without touching the null pointer.
    view_set_player_pose(nullptr, pos, kBasis);
    view_set_opponent_pose(nullptr, 0, pos, kBasis, nullptr);
    view_set_player_body(nullptr, nullptr);
    view_set_slot_wheels(nullptr, 0, nullptr);
    view_set_wheel_spin(nullptr, 0, 4.0f);
    view_set_slot_opacity(nullptr, 0, 0.5f);
    view_set_slot_fx(nullptr, 0, pos, kBasis, 1, 2);
    view_set_slot_car_state(nullptr, 0, pos);
    view_set_slot_afterfire(nullptr, 0, nullptr, 0);
    view_set_env_particles(nullptr, pos);
    view_set_emitter_particles(nullptr, pos);
    view_set_color_grade(nullptr, nullptr);
    view_set_clock(nullptr, 1.0);
    view_set_visible(nullptr, 1);
    view_orbit_camera(nullptr, 1, 1);
    view_set_camera(nullptr, pos, kBasis, 1, 1, 0.1f);
    view_set_far(nullptr, 100.0f);
    view_set_camera_extra(nullptr, nullptr);
    view_destroy(nullptr);
    EXPECT_FLOAT_EQ(view_get_far(nullptr), 20000.0f);
    EXPECT_FALSE(view_get_camera(nullptr, pos, basis, params));
    EXPECT_FALSE(view_get_player_pose(nullptr, pos, basis));
    // The null default differs from a fresh view here: a new view starts out visible, a null one
    // counts as hidden.
    EXPECT_FALSE(view_is_visible(nullptr));
}

// The longest accepted code and one character more. Both strings stand before kCodeCases and stay
// unchanged, because the table keeps their c_str() pointers; constructing them later or altering
// them would leave those pointers wrong.
const std::string k31(31, 'c'), k32(32, 'c');

struct CodeCase {
    const char *what;
    int slot;
    const char *code;
    bool accepted;
};

// Slots run from 0, the player, to 99. A code has to be present, at most 31 characters long and
// free of both kinds of slash. Each refused row breaks just one of these rules.
const CodeCase kCodeCases[] = {
    {"a code of 31 characters", 0, k31.c_str(), true},
    {"the last slot", 99, "wheel_b", true},
    {"a code of 32 characters", 1, k32.c_str(), false},
    {"a code with '/'", 1, "../wheel", false},
    {"a code with '\\'", 1, "..\\wheel", false},
    {"no code", 1, nullptr, false},
    {"slot -1", -1, "wheel_b", false},
    {"slot 100", 100, "wheel_b", false},
};

TEST(ViewContext, SlotPartsAndModelsTakeOnlyValidCodes)
{
    for (const CodeCase &c : kCodeCases) {
        // A fresh view for each row, so after a refusal all the checked fields must still be
        // empty.
        ViewPtr view;
        // The code under test is tried first as the wheel and then as the wing, next to a valid
        // partner: one bad code is enough to refuse the pair. After an accepted row the second
        // call has the last word, which is why the wing is compared with c.code below.
        EXPECT_EQ(view_set_slot_parts(view.v, c.slot, c.code, "wing_a") != 0, c.accepted) << c.what;
        EXPECT_EQ(view_set_slot_parts(view.v, c.slot, "wheel_a", c.code) != 0, c.accepted) << c.what;
        EXPECT_EQ(view_set_slot_model(view.v, c.slot, c.code) != 0, c.accepted) << c.what;
        if (!c.accepted) {
            for (int s = 0; s < VIEW_SLOT_COUNT; s++)
                EXPECT_EQ(view->model_codes[s][0], 0) << c.what;
            EXPECT_EQ(view->wheel_code[0], 0) << c.what;
            continue;
        }
        EXPECT_STREQ(view->model_codes[c.slot], c.code) << c.what;
        // The player's parts have fields of their own, while slot n of the field is stored at
        // index n - 1, so slot 99 is read from field_wings[98]. model_codes has no such shift and
        // is indexed by the slot itself.
        const char *wing = c.slot == 0 ? view->wing_code : view->field_wings[c.slot - 1];
        EXPECT_STREQ(wing, c.code) << c.what;
    }
    ViewPtr view;
    ASSERT_TRUE(view_set_slot_parts(view.v, 0, "wheel_p", "wing_p"));
    ASSERT_TRUE(view_set_slot_parts(view.v, 7, "wheel_7", "wing_7"));
    EXPECT_STREQ(view->wheel_code, "wheel_p");
    EXPECT_STREQ(view->wing_code, "wing_p");
    EXPECT_STREQ(view->field_wheels[6], "wheel_7");
    EXPECT_STREQ(view->field_wings[6], "wing_7");
}

// Unlike view_set_slot_parts, which refuses the pair and returns 0, this setter succeeds and
// stores an empty code in place of a bad one.
TEST(ViewContext, PlayerPartsStoreAnEmptyCodeForAnInvalidOne)
{
    ViewPtr view;
    ASSERT_TRUE(view_set_player_parts(view.v, "wheel_a", "wing_a"));
    EXPECT_STREQ(view->wheel_code, "wheel_a");
    EXPECT_STREQ(view->wing_code, "wing_a");
    // Valid codes were stored just before, so the empty strings prove that the old values are
    // overwritten and not kept.
    ASSERT_TRUE(view_set_player_parts(view.v, k32.c_str(), nullptr));
    EXPECT_STREQ(view->wheel_code, "");
    EXPECT_STREQ(view->wing_code, "");
    // Each code is judged on its own: the wheel of 31 characters is stored although the wing
    // beside it is dropped for its slash.
    ASSERT_TRUE(view_set_player_parts(view.v, k31.c_str(), "a/b"));
    EXPECT_STREQ(view->wheel_code, k31.c_str());
    EXPECT_STREQ(view->wing_code, "");
}

TEST(ViewContext, WheelGeometryIsCheckedWhole)
{
    const float nan = NAN, inf = INFINITY;
    // The values a, b and c of one wheel. All three must be finite and above zero, and b may equal
    // c but not lie below it: 0.2 with 0.2 passes, 0.1 with 0.2 does not.
    struct Case {
        const char *what;
        float triple[3];
        bool accepted;
    } cases[] = {
        {"b equal to c", {0.3f, 0.2f, 0.2f}, true},
        {"b below c", {0.3f, 0.1f, 0.2f}, false},
        {"a NaN", {nan, 0.3f, 0.2f}, false},
        {"b infinite", {0.3f, inf, 0.2f}, false},
        {"a zero", {0.0f, 0.3f, 0.2f}, false},
        {"c negative", {0.3f, 0.3f, -0.2f}, false},
    };
    const float first[4][3] = {{1, 3, 2}, {1, 3, 2}, {1, 3, 2}, {1, 3, 2}};
    for (const Case &c : cases) {
        ViewPtr view;
        // A valid geometry goes in first, so that a refused one can be seen to leave it in place.
        ASSERT_TRUE(view_set_slot_wheel_geometry(view.v, 5, first));
        float wheels[4][3] = {{1, 3, 2}, {1, 3, 2}, {1, 3, 2}, {1, 3, 2}};
        // Only the last wheel carries the case. A setter that stored wheels while still checking
        // them would have replaced the first three by then, and the comparison of all twelve
        // floats would show it.
        memcpy(wheels[3], c.triple, sizeof wheels[3]);
        EXPECT_EQ(view_set_slot_wheel_geometry(view.v, 5, wheels) != 0, c.accepted) << c.what;
        EXPECT_EQ(view->wheel_geometry_set[5], 1) << c.what;
        EXPECT_EQ(memcmp(view->wheel_geometry[5], c.accepted ? wheels : first, sizeof first), 0) << c.what;
    }
    ViewPtr view;
    ASSERT_TRUE(view_set_slot_wheel_geometry(view.v, 99, first));
    EXPECT_FALSE(view_set_slot_wheel_geometry(view.v, 100, first));
    // A null geometry is a valid request that clears the slot's flag, not an error.
    EXPECT_TRUE(view_set_slot_wheel_geometry(view.v, 99, nullptr));
    EXPECT_EQ(view->wheel_geometry_set[99], 0);
}

TEST(ViewContext, FieldCarsAreRefusedWholeOrTakenWhole)
{
    ViewPtr view;
    // A null entry is allowed and becomes an empty code, so the car keeps its place in the count.
    const char *first[2] = {"car_a", nullptr};
    const int32_t colours[2] = {3, 4};
    // Parts are set before the field, since taking a new field clears the wheel and wing codes;
    // parts meant for the new cars have to be set after it.
    ASSERT_TRUE(view_set_slot_parts(view.v, 1, "wheel_a", "wing_a"));
    ASSERT_TRUE(view_set_field_cars(view.v, first, colours, 2));
    EXPECT_EQ(view->field_count, 2);
    EXPECT_STREQ(view->field_codes[0], "car_a");
    EXPECT_STREQ(view->field_codes[1], "");
    EXPECT_EQ(view->field_colours[1], 4);
    EXPECT_STREQ(view->field_wheels[0], "");
    EXPECT_STREQ(view->field_wings[0], "");

    const char *full[99];
    for (int i = 0; i < 99; i++)
        full[i] = "car_b";
    // The bad code sits in the middle, behind fifty good ones. If codes were stored as they were
    // checked, field_codes[0] would already read "car_b" when the refusal came.
    full[50] = k32.c_str();
    EXPECT_FALSE(view_set_field_cars(view.v, full, nullptr, 99));
    full[50] = "car/b";
    EXPECT_FALSE(view_set_field_cars(view.v, full, nullptr, 99));
    EXPECT_FALSE(view_set_field_cars(view.v, full, nullptr, -1));
    EXPECT_FALSE(view_set_field_cars(view.v, full, nullptr, 100));
    EXPECT_EQ(view->field_count, 2);
    EXPECT_STREQ(view->field_codes[0], "car_a");
    EXPECT_EQ(view->field_colours[0], 3);

    full[50] = "car_b";
    ASSERT_TRUE(view_set_field_cars(view.v, full, nullptr, 99));
    EXPECT_EQ(view->field_count, 99);
    EXPECT_STREQ(view->field_codes[98], "car_b");
    // Without a colour list the colours become 0; the 3 from the first field does not linger.
    EXPECT_EQ(view->field_colours[0], 0);

    // Slot 99 is field index 98, far beyond the new count of 0, so the checks below show that the
    // clearing covers the whole field and not just the cars in the new list.
    ASSERT_TRUE(view_set_slot_parts(view.v, 99, "wheel_z", "wing_z"));
    ASSERT_TRUE(view_set_field_cars(view.v, nullptr, nullptr, 0));
    EXPECT_EQ(view->field_count, 0);
    EXPECT_STREQ(view->field_wheels[98], "");
    EXPECT_STREQ(view->field_wings[98], "");
}

TEST(ViewContext, PosesGoToTheirSlots)
{
    ViewPtr view;
    // A quarter turn about y rather than the identity, so a basis that was transposed or left at a
    // default would not compare equal.
    const float pos[3] = {1, 2, 3}, basis[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    float body[12], wheels[4][8];
    for (int i = 0; i < 12; i++)
        body[i] = float(i) * 0.5f;
    for (int i = 0; i < 32; i++)
        wheels[i / 8][i % 8] = float(i);

    view_set_player_pose(view.v, pos, basis);
    float got_pos[3], got_basis[9];
    ASSERT_TRUE(view_get_player_pose(view.v, got_pos, got_basis));
    EXPECT_EQ(memcmp(got_pos, pos, sizeof pos), 0);
    EXPECT_EQ(memcmp(got_basis, basis, sizeof basis), 0);
    view_set_player_body(view.v, body);
    EXPECT_TRUE(view->player.has_body);
    EXPECT_EQ(memcmp(view->player.body, body, sizeof body), 0);
    // A null position withdraws the pose, and the getter then reports none.
    view_set_player_pose(view.v, nullptr, basis);
    EXPECT_FALSE(view_get_player_pose(view.v, got_pos, got_basis));

    // Two numberings meet here. The opponent pose takes a field index from 0 to 98, while
    // view_set_slot_wheels counts the player as slot 0, so index 98 and slot 99 are the same car.
    view_set_opponent_pose(view.v, 98, pos, basis, body);
    CarSlotPose &last = view->field_slots[98];
    EXPECT_TRUE(last.shown);
    EXPECT_TRUE(last.has_body);
    EXPECT_FALSE(last.has_wheels);
    EXPECT_EQ(memcmp(last.body, body, sizeof body), 0);
    view_set_slot_wheels(view.v, 99, wheels);
    EXPECT_TRUE(last.has_wheels && last.has_body);
    EXPECT_EQ(memcmp(last.wheels, wheels, sizeof wheels), 0);
    // A pose without a body also drops the wheels given earlier, so within a frame the wheels have
    // to be set after the pose.
    view_set_opponent_pose(view.v, 98, pos, basis, nullptr);
    EXPECT_FALSE(last.has_body || last.has_wheels);

    // Spin and opacity take the field index, like the opponent pose. The one spin value goes
    // unscaled to all four wheels and needs no scene.
    view_set_wheel_spin(view.v, 0, 6.0f);
    view_set_slot_opacity(view.v, 5, 0.55f);
    for (int k = 0; k < 4; k++)
        EXPECT_FLOAT_EQ(view->field_slots[0].spin[k], 6.0f);
    EXPECT_FLOAT_EQ(view->field_slots[5].opacity, 0.55f);

    /* out of range: nothing changes */
    ViewPtr untouched;
    view_set_opponent_pose(untouched.v, 99, pos, basis, body);
    view_set_opponent_pose(untouched.v, -1, pos, basis, body);
    view_set_slot_wheels(untouched.v, 100, wheels);
    view_set_wheel_spin(untouched.v, 99, 1.0f);
    view_set_slot_opacity(untouched.v, -1, 1.0f);
    view_set_slot_fx(untouched.v, 100, pos, basis, 1, 2);
    view_set_slot_afterfire(untouched.v, -1, nullptr, 1);
    EXPECT_FALSE(untouched->player.shown);
    for (int s = 0; s < VIEW_FIELD_COUNT; s++)
        EXPECT_FALSE(untouched->field_slots[s].shown || untouched->field_slots[s].spin[0] != 0 ||
                     untouched->field_slots[s].opacity != 0);
}

TEST(ViewContext, EffectPosesKeepTheirValuesUntilGiven)
{
    ViewPtr view;
    const float pos[3] = {4, 5, 6};
    view_set_slot_fx(view.v, 3, pos, kBasis, 0.25f, 0.75f);
    // A null position only hides the effect. The two 9s are not stored, and the earlier shades and
    // position remain.
    view_set_slot_fx(view.v, 3, nullptr, kBasis, 9, 9);
    EXPECT_FALSE(view->slot_fx[3].shown);
    EXPECT_FLOAT_EQ(view->slot_fx[3].shade_a, 0.25f);
    EXPECT_FLOAT_EQ(view->slot_fx[3].position[2], 6.0f);

    const float rows[3][4] = {{1, 0, 0, 7}, {0, 1, 0, 8}, {0, 0, 1, 9}};
    view_set_slot_afterfire(view.v, 4, rows, 1);
    // Switching the flame off leaves its rows as they were, so the 9 in the last row is still
    // there.
    view_set_slot_afterfire(view.v, 4, nullptr, 0);
    EXPECT_EQ(view->afterfire_on[4], 0);
    EXPECT_FLOAT_EQ(view->afterfire[4][2][3], 9.0f);

    ViewColourGrade grade = {{0.5f, 0.1f, 1.0f, 0.2f}, {1, 2}};
    view_set_color_grade(view.v, &grade);
    EXPECT_TRUE(view->colour_grade_on);
    EXPECT_EQ(view->colour_grade.words[1], 2);
    view_set_color_grade(view.v, nullptr);
    EXPECT_FALSE(view->colour_grade_on);
}

TEST(ViewContext, CameraOverrideAndFarPlane)
{
    ViewPtr view;
    const float eye[3] = {1, 2, 3}, basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    view_set_camera(view.v, eye, basis, 1.25f, 1.5f, 0.5f);
    view_set_far(view.v, 800.0f);
    EXPECT_FLOAT_EQ(view_get_far(view.v), 800.0f);
    // Each of these is refused and 800 stays: 0.5 merely equals the last value given to
    // view_set_camera, 0.25 lies below it, and the other two are not finite.
    for (float far_plane : {0.5f, 0.25f, NAN, INFINITY}) {
        view_set_far(view.v, far_plane);
        EXPECT_FLOAT_EQ(view_get_far(view.v), 800.0f) << far_plane;
    }
    float got_eye[3], got_basis[9], params[3];
    ASSERT_TRUE(view_get_camera(view.v, got_eye, got_basis, params));
    EXPECT_FLOAT_EQ(got_eye[2], 3.0f);
    EXPECT_FLOAT_EQ(params[0], 1.25f);
    EXPECT_FLOAT_EQ(params[1], 1.5f);
    EXPECT_FLOAT_EQ(params[2], 0.5f);

    /* a new camera brings the far plane back to its default */
    view_set_camera(view.v, eye, basis, 1, 1, 0.1f);
    EXPECT_FLOAT_EQ(view_get_far(view.v), 20000.0f);
    // A null eye removes the camera override, so the getter has nothing to report.
    view_set_camera(view.v, nullptr, basis, 1, 1, 0.1f);
    EXPECT_FALSE(view_get_camera(view.v, got_eye, got_basis, params));

    const float jitter[2] = {0.25f, -0.5f};
    view_set_camera_extra(view.v, jitter);
    EXPECT_FLOAT_EQ(view->projection_jitter[1], -0.5f);
    view_set_camera_extra(view.v, nullptr);
    EXPECT_FLOAT_EQ(view->projection_jitter[1], 0.0f);
}

TEST(ViewContext, OrbitDistanceStaysWithinThreeToFifteen)
{
    // The delta is added to the starting distance of 6.5 and the sum is clamped: -3.5 lands
    // exactly on 3 and 8.5 exactly on 15, while -100 and 100 stop at those limits.
    struct Case {
        float delta, distance;
    } cases[] = {{0, 6.5f}, {-3.5f, 3}, {-100, 3}, {8.5f, 15}, {100, 15}, {-1, 5.5f}};
    for (const Case &c : cases) {
        ViewPtr view;
        view_orbit_camera(view.v, 0.5f, c.delta);
        EXPECT_FLOAT_EQ(view->orbit_distance, c.distance) << c.delta;
        EXPECT_FLOAT_EQ(view->orbit_yaw, 0.5f);
    }
}

TEST(ViewContext, VisibilityAndClock)
{
    ViewPtr view;
    view_set_visible(view.v, 0);
    EXPECT_FALSE(view_is_visible(view.v));
    view_set_visible(view.v, 1);
    EXPECT_TRUE(view_is_visible(view.v));
    view_set_clock(view.v, 12.5);
    EXPECT_DOUBLE_EQ(view->clock, 12.5);
    // Any address will do, because the view keeps these pointers as given and copies nothing. The
    // caller has to keep the data alive for as long as the view uses it.
    int particles = 0;
    view_set_env_particles(view.v, &particles);
    view_set_emitter_particles(view.v, &particles);
    view_set_slot_car_state(view.v, 99, &particles);
    EXPECT_EQ(view->env_particles, &particles);
    EXPECT_EQ(view->emitter_particles, &particles);
    EXPECT_EQ(view->car_states[99], &particles);
}

} // namespace

namespace {

/* Spin blur and wheel overlays follow the installed scene's scales. */
TEST(ViewContext, WheelSpinAndOverlayNeedAScene)
{
    ViewPtr view;
    const float a[4] = {0.1f, 0.2f, 0.3f, 0.4f}, b[4] = {0.3f, 0.2f, 0.0f, 1.4f}, amount[4] = {0.5f, 1, 0, 2};
    // With no scene there are no scales to apply, so both calls leave the values at zero.
    view_set_wheel_spin_blend(view.v, 0, a, b, 0.25f);
    view_set_wheel_overlay(view.v, 0, amount);
    EXPECT_EQ(view->player.spin[0], 0.0f);
    EXPECT_EQ(view->player.wheel_overlay[0], 0.0f);

    CourseScene scene = {};
    scene.wheel_spin_scale = 0.5f;
    scene.overlay_scale = 0.75f;
    view->scene = &scene;
    for (float t : {0.0f, 0.25f, 0.9f}) {
        view_set_wheel_spin_blend(view.v, 99, a, b, t);
        for (int k = 0; k < 4; k++) {
            // The expected spin is the blended angle at t minus the one a whole step later, scaled
            // and turned from radians into degrees. The t cancels out and leaves a - b: wheel 0
            // gives (0.1 - 0.3) x 0.5 x 57.295776, about -5.73, for every t.
            double at = (1 - t) * a[k] + double(t) * b[k], next = (1 - (t + 1.0)) * a[k] + (t + 1.0) * b[k];
            EXPECT_NEAR(view->field_slots[98].spin[k], (at - next) * 0.5 * 57.295776, 1e-4) << t << " " << k;
        }
    }
    // Without a second set of angles there is no step to measure, so the spin falls back to zero
    // instead of keeping the last result.
    view_set_wheel_spin_blend(view.v, 99, a, nullptr, 0.5f);
    for (float s : view->field_slots[98].spin)
        EXPECT_EQ(s, 0.0f);
    view_set_wheel_overlay(view.v, 0, amount);
    // The amount is squared before scaling and not capped at 1: 0.5 gives 0.1875 and 2 gives 3.
    for (int k = 0; k < 4; k++)
        EXPECT_FLOAT_EQ(view->player.wheel_overlay[k], amount[k] * amount[k] * 0.75f);
    view_set_wheel_overlay(view.v, 0, nullptr);
    EXPECT_EQ(view->player.wheel_overlay[3], 0.0f);
    view_set_wheel_overlay(view.v, 100, amount);
    view_set_wheel_spin_blend(view.v, -1, a, b, 0);
    // The scene lives on this test's stack, so it is detached before ViewPtr hands the view to
    // view_destroy.
    view->scene = nullptr;
}

} // namespace
