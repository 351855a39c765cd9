/*
 * The seated-pose solve: the default controls by posture kind, the figure
 * in its seat checked in double (hands on their rim points, feet on the
 * pedals, bone lengths kept, unit rotations), the excluded and upper-body
 * driver types, all-or-nothing failures, the caller's rounding mode, and
 * the worked values of the torso, arm, leg and head stages.
 */
#include "driver_support.h"

#include <gtest/gtest.h>

#include <cfenv>

// Bones that the upper-body driver types must leave byte for byte as they came, clavicles and
// hands included; DriverTypes walks this list and the next.
static const int ARM_BONES[] = {FIGURE_LUPARM,    FIGURE_LFOREARM, FIGURE_RUPARM, FIGURE_RFOREARM,
                                FIGURE_LCLAVICLE, FIGURE_RCLAVICLE, FIGURE_LHAND,  FIGURE_RHAND};
static const int LEG_BONES[] = {FIGURE_LTHIGH, FIGURE_LSHANK, FIGURE_LFOOT, FIGURE_RTHIGH, FIGURE_RSHANK, FIGURE_RFOOT};

// One call's return value with both of its outputs, so a test can look at the pose and matrices
// after a refusal as well as after a success.
struct Solved {
    int ok;
    SeatedPose pose;
    float matrices[FIGURE_BONES][16];
};

// Solves on a copy of start, so one rest or solved pose can serve many calls and still be compared
// with the result afterwards.
static Solved solve(const Car4Header &seat, const PoseControls &controls, const SeatedPose &start)
{
    Solved s;
    s.pose = start;
    // A recognisable fill: a float the solve did not write still reads 0x5a5a5a5a, which
    // FailuresWriteNothing checks after each refusal.
    std::memset(s.matrices, 0x5a, sizeof s.matrices);
    s.ok = figure_solve_seated_pose(&seat, &controls, &s.pose, s.matrices);
    return s;
}

static PoseControls default_controls(const Car4Header &seat)
{
    // EXPECT rather than ASSERT below, because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    PoseControls c;
    EXPECT_EQ(figure_make_pose_controls(&seat, &c), 1);
    return c;
}

/* The angle of b's rotation relative to a's, in double: from both parts
 * of b a^-1, which keeps small angles exact. */
static double relative_turn(const float a[4], const float b[4])
{
    D3 av = {a[0], a[1], a[2]}, bv = {b[0], b[1], b[2]};
    // The scalar part of b a^-1. Neither part is divided by the quaternions' lengths, since a
    // common scale cancels in the atan2 below.
    double w = (double)b[3] * a[3] + dot(av, bv);
    D3 v = av * -(double)b[3] + bv * (double)a[3] - cross(bv, av);
    // A quaternion and its negative are the same rotation, so the sign of w is dropped and the
    // angle lies between 0 and pi. An arccosine of w would lose digits close to zero, where the
    // vector part stays accurate.
    return 2.0 * std::atan2(norm(v), std::fabs(w));
}

TEST(PoseSolver, DefaultControlsByPosture)
{
    // Expected angles in radians: 1.0995573 is 63 degrees, 2.3561943 is 135 and 0.8726645 is 50.
    // Left and right mirror each other, and postures 0, 2 and 7 share one set.
    struct Case {
        int16_t posture;
        uint8_t driver_type;
        float left, right, side;
    } cases[] = {
        {0, 0, -1.0995573f, 1.0995573f, -0.8726645f}, {1, 0, -1.5707963f, 1.5707963f, 0.0f},
        {2, 0, -1.0995573f, 1.0995573f, -0.8726645f}, {3, 0, -2.3561943f, 2.3561943f, -1.0995573f},
        {4, 0, -3.1415925f, 3.1415925f, -1.5707963f}, {7, 0, -1.0995573f, 1.0995573f, -0.8726645f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.posture);
        Car4Header seat = test_seat();
        seat.figure_code = (uint16_t)c.posture;
        PoseControls k = default_controls(seat);
        // Slots 16 and 17 are the hands' target angles, 18 and 19 their current ones. They start
        // equal, so a default pose has no hand on the way to somewhere else.
        EXPECT_EQ(k.slot[16], c.left);
        EXPECT_EQ(k.slot[18], c.left);
        EXPECT_EQ(k.slot[17], c.right);
        EXPECT_EQ(k.slot[19], c.right);
        EXPECT_EQ(k.slot[45], c.side);
        // Equality pins the constants to the last bit: 0.29999998f is the float just below 0.3f,
        // and 0.099999994f the one just below 0.1f. Rounding them to the neat decimal would fail
        // here.
        EXPECT_EQ(k.slot[14], 0.29999998f);
        EXPECT_EQ(k.slot[15], 0.29999998f);
        EXPECT_EQ(k.slot[20], 1.0f);
        EXPECT_EQ(k.slot[33], 1.0f);
        EXPECT_EQ(k.slot[25], 0.5f);
        EXPECT_EQ(k.slot[47], 1.0f);
        EXPECT_EQ(k.slot[57], 0.099999994f);
        /* looking ahead of the hip point, in the car's frame */
        EXPECT_EQ(k.slot[22], seat.figures[13]);
        EXPECT_EQ(k.slot[23], seat.figures[14]);
        // Ahead is -z in the car's frame, so the look point lies 6.25 in front of the hip point at
        // the same height and side.
        EXPECT_EQ(k.slot[24], seat.figures[15] - 6.25f);
        EXPECT_EQ(k.slot[51], c.posture == 3 ? -1.5707963f : 0.0f);
    }

    /* a handlebar with a hand lever: the right hand's angle from the bar */
    Car4Header bar = test_seat();
    bar.figure_code = 5;
    float *f = bar.figures;
    // The legs 3 and 4 have hypotenuse 5, which gives the direction (0, 4/5, -3/5) and round
    // numbers in the checks below.
    f[4] = 3.0f, f[5] = 4.0f;             /* u = (0, 0.8, -0.6) */
    f[22] = 0.5f, f[23] = 1.0f, f[24] = 2.0f;
    f[25] = 0.7f, f[30] = 0.2f;
    f[0] = 1.0f, f[1] = 0.0f, f[2] = 0.0f;
    f[27] = 0.0f, f[28] = 0.0f, f[29] = 0.1f;
    PoseControls k = default_controls(bar);
    /* a wild anchor of the bar gives no controls */
    Car4Header wild = bar;
    wild.figures[28] = NAN;
    // Starts as a copy of the good controls, so the comparison after the refused call shows that
    // the output was left untouched.
    PoseControls none = k;
    EXPECT_EQ(figure_make_pose_controls(&wild, &none), 0);
    EXPECT_EQ(std::memcmp(&none, &k, sizeof k), 0);
    // The point (0.5, 1, 2) projected on u: 0.8 - 1.2 = -0.4. For this posture the right hand's
    // slot holds a value worked out from the seat's numbers, not one of the fixed angles above.
    EXPECT_NEAR(k.slot[17], 0.8 * 1.0 - 0.6 * 2.0, 1e-6);
    EXPECT_NEAR(k.slot[29], 0.5, 1e-6);
    // Comes to 0.06; one of the two 0.2 terms is f[30], set above.
    EXPECT_NEAR(k.slot[31], 0.5 - 0.2 - 0.2 - 0.04, 1e-6);
    // The lever changes the right hand alone; the left keeps the 63 degrees of posture 0.
    EXPECT_EQ(k.slot[16], -1.0995573f);
}

TEST(PoseSolver, FigureSitsInItsSeat)
{
    Car4Header seat = test_seat();
    PoseControls controls = default_controls(seat);
    SeatedPose rest = rest_pose();
    // Starts from the rest pose, which also serves below as the reference for the geometry that
    // the solve must not change.
    Solved s = solve(seat, controls, rest);
    ASSERT_EQ(s.ok, 1);

    for (int b = 0; b < FIGURE_BONES; b++) {
        SCOPED_TRACE(FIGURE_BONE_NAMES[b]);
        const BonePose &p = s.pose.bones[b], &r = rest.bones[b];
        EXPECT_NEAR(quat_norm(p.rotation), 1.0, 1e-5);
        /* the geometry of the bones is kept */
        EXPECT_EQ(std::memcmp(p.vector, r.vector, sizeof p.vector), 0);
        EXPECT_EQ(p.length, r.length);
        EXPECT_EQ(std::memcmp(p.child_offsets, r.child_offsets, sizeof p.child_offsets), 0);
        // Measured between the bone's two ends in the solved pose, so a rotation that is not of
        // unit length or a misplaced end would show up as stretch.
        EXPECT_NEAR(norm(bone_stop(p) - bone_start(p)), r.length, 1e-5);
    }
    /* the matrices are the pose's */
    float m[FIGURE_BONES][16];
    // The matrices are compared byte for byte, so this separate conversion has to round as the
    // solve does. Rounding to nearest could change last bits and fail the match with nothing wrong
    // in the pose.
    std::fesetround(FE_TOWARDZERO);
    ASSERT_EQ(figure_pose_to_matrices(&s.pose, m), 1);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(std::memcmp(m, s.matrices, sizeof m), 0);

    /* joined chains: each child starts where its parent ends */
    const int joined[][2] = {{FIGURE_LTHIGH, FIGURE_LSHANK},        {FIGURE_LSHANK, FIGURE_LFOOT},
                             {FIGURE_RTHIGH, FIGURE_RSHANK},        {FIGURE_RSHANK, FIGURE_RFOOT},
                             {FIGURE_LOWER_SPINE, FIGURE_MIDDLE_SPINE}, {FIGURE_MIDDLE_SPINE, FIGURE_SCAPULA},
                             {FIGURE_SCAPULA, FIGURE_NECK},         {FIGURE_NECK, FIGURE_CRANIUM},
                             {FIGURE_LUPARM, FIGURE_LFOREARM},      {FIGURE_RUPARM, FIGURE_RFOREARM}};
    for (const auto &j : joined)
        EXPECT_NEAR(norm(bone_start(s.pose.bones[j[1]]) - bone_stop(s.pose.bones[j[0]])), 0.0, 1e-4)
            << FIGURE_BONE_NAMES[j[0]];

    /* the hands hold the rim at their angles; the feet stand on the pedals */
    const float *f = seat.figures;
    // The expected grips come from the target angles in slots 16 and 17, which the default
    // controls also use as current angles, so no blend between the two enters here.
    D3 left_grip = rim_point_car(seat, controls.slot[16], f[6]);
    D3 right_grip = rim_point_car(seat, controls.slot[17], f[6]);
    EXPECT_NEAR(norm(bone_stop(s.pose.bones[FIGURE_LHAND]) - left_grip), 0.0, 1e-3);
    EXPECT_NEAR(norm(bone_stop(s.pose.bones[FIGURE_RHAND]) - right_grip), 0.0, 1e-3);
    // It is the start of the foot bone, where the shank ends, that is placed on the pedal point,
    // not the far end of the foot.
    EXPECT_NEAR(norm(bone_start(s.pose.bones[FIGURE_LFOOT]) - d3(f + 7)), 0.0, 1e-4);
    EXPECT_NEAR(norm(bone_start(s.pose.bones[FIGURE_RFOOT]) - d3(f + 10)), 0.0, 1e-4);

    /* the throttle takes the right foot down 0.08 */
    PoseControls pressed = controls;
    // Slot 5 is the throttle, 1 being fully pressed. The expected foot point moves straight down
    // in y from the same pedal point.
    pressed.slot[5] = 1.0f;
    Solved t = solve(seat, pressed, rest);
    ASSERT_EQ(t.ok, 1);
    EXPECT_NEAR(norm(bone_start(t.pose.bones[FIGURE_RFOOT]) - (d3(f + 10) + D3{0, -0.08, 0})), 0.0, 1e-4);
}

TEST(PoseSolver, HandsFollowTheirControls)
{
    Car4Header seat = test_seat();
    const float *f = seat.figures;
    PoseControls controls = default_controls(seat);
    // Slot 20 leads the left hand from its current angle to its target: at 0 it holds the rim at
    // slot 18's angle, at 1 at slot 16's.
    struct Case {
        const char *name;
        float left_current, left_target, left_release;
        // In the last case both angles are -1.7, past a quarter turn of 1.5708, so the expected
        // grip is the same whatever the blend.
        double left_angle; /* where the left hand holds the rim */
    } cases[] = {
        {"at the target", -1.0f, -0.6f, 1.0f, -0.6},
        {"at the current angle", -1.0f, -0.6f, 0.0f, -1.0},
        {"crossed over the top", -1.7f, -1.7f, 1.0f, -1.7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PoseControls k = controls;
        k.slot[18] = c.left_current;
        k.slot[16] = c.left_target;
        k.slot[20] = c.left_release;
        Solved s = solve(seat, k, rest_pose());
        ASSERT_EQ(s.ok, 1);
        EXPECT_NEAR(norm(bone_stop(s.pose.bones[FIGURE_LHAND]) - rim_point_car(seat, c.left_angle, f[6])), 0.0, 1e-3);
    }

    /* halfway through a shift the right hand (the knob lies right of the
     * wheel) is on the lever's knob, the left stays on the rim */
    PoseControls shift = controls;
    // Slot 7 is the progress of the shift and reaches the knob at 0.5, so 0.125 below is a quarter
    // of the way there.
    shift.slot[7] = 0.5f;
    Solved s = solve(seat, shift, rest_pose());
    ASSERT_EQ(s.ok, 1);
    EXPECT_NEAR(norm(bone_stop(s.pose.bones[FIGURE_RHAND]) - d3(f + 19)), 0.0, 1e-3);
    EXPECT_NEAR(norm(bone_stop(s.pose.bones[FIGURE_LHAND]) - rim_point_car(seat, controls.slot[16], f[6])), 0.0,
                1e-3);
    /* a quarter of the way it is between the rim and the knob */
    shift.slot[7] = 0.125f;
    Solved q = solve(seat, shift, rest_pose());
    ASSERT_EQ(q.ok, 1);
    D3 rim = rim_point_car(seat, controls.slot[17], f[6]), hand = bone_stop(q.pose.bones[FIGURE_RHAND]);
    // Checks that the hand has left the rim and not yet reached the knob; the shape of the path
    // between them is left open.
    EXPECT_GT(norm(hand - rim), 0.01);
    EXPECT_GT(norm(hand - d3(f + 19)), 0.01);
}

TEST(PoseSolver, SeatSink)
{
    /* up to 0.01 sinks the pelvis into the seat; beyond that the hip point
     * rises by the excess */
    Car4Header seat = test_seat();
    PoseControls controls = default_controls(seat);
    // Each case is measured against this solve with the default controls, so the pelvis offset
    // that every pose shares cancels out.
    Solved level = solve(seat, controls, rest_pose());
    ASSERT_EQ(level.ok, 1);
    struct Case {
        float sink;
        double rise;
    } cases[] = {{0.005f, -0.005}, {0.01f, -0.01}, {0.03f, 0.02 - 0.01}};
    for (const Case &c : cases) {
        PoseControls k = controls;
        k.slot[4] = c.sink;
        Solved s = solve(seat, k, rest_pose());
        ASSERT_EQ(s.ok, 1);
        D3 moved = bone_start(s.pose.bones[FIGURE_PELVIS]) - bone_start(level.pose.bones[FIGURE_PELVIS]);
        EXPECT_NEAR(moved[1], c.rise, 1e-6) << c.sink;
        EXPECT_NEAR(moved[0], 0.0, 1e-6);
        EXPECT_NEAR(moved[2], 0.0, 1e-6);
    }
}

TEST(PoseSolver, KneesSplayBothWays)
{
    Car4Header seat = test_seat();
    PoseControls controls = default_controls(seat);
    PoseControls straight = controls;
    // Slots 57 and 58 set the splay of the knees; zero in both gives the reference the turned
    // knees are measured from.
    straight.slot[57] = straight.slot[58] = 0.0f;
    Solved a = solve(seat, straight, rest_pose()), b = solve(seat, controls, rest_pose());
    ASSERT_EQ(a.ok, 1);
    ASSERT_EQ(b.ok, 1);
    double turn[2];
    for (int side = 0; side < 2; side++) {
        int thigh = side ? FIGURE_RTHIGH : FIGURE_LTHIGH;
        // Relies on each shank following its thigh in the bone numbering, so thigh + 1 is the
        // shank and its end is the ankle.
        D3 hip = bone_start(b.pose.bones[thigh]), foot = bone_stop(b.pose.bones[thigh + 1]);
        // The hip must be at the same place in both solves, or the two knee directions below would
        // not start from one point.
        EXPECT_NEAR(norm(hip - bone_start(a.pose.bones[thigh])), 0.0, 1e-6);
        D3 axis = unit(foot - hip);
        // Removes the part of a vector along the line from hip to ankle. What is left is how far
        // the knee stands out from that line, which is what the splay turns.
        auto across = [&](D3 v) { return v - axis * dot(v, axis); };
        D3 ka = across(bone_stop(a.pose.bones[thigh]) - hip), kb = across(bone_stop(b.pose.bones[thigh]) - hip);
        turn[side] = std::atan2(dot(cross(ka, kb), axis), dot(ka, kb));
        // The default splay of 0.1 is a tenth of a quarter turn: 0.1 * 1.5707963 = 0.15707963.
        EXPECT_NEAR(std::fabs(turn[side]), 0.15707963, 2e-4) << side;
    }
    // Opposite signs about the two hip-to-ankle lines mean the knees mirror each other; two knees
    // swinging to the same side would give a positive product.
    EXPECT_LT(turn[0] * turn[1], 0.0);
}

TEST(PoseSolver, DriverTypes)
{
    SeatedPose rest = rest_pose();
    Car4Header seat = test_seat();
    PoseControls controls = default_controls(seat);
    Solved first = solve(seat, controls, rest);
    ASSERT_EQ(first.ok, 1);

    for (uint8_t type : {10, 15}) {
        SCOPED_TRACE((int)type);
        Car4Header excluded = seat;
        excluded.car_tag[2] = type;
        PoseControls out, pattern;
        std::memset(&pattern, 0x33, sizeof pattern);
        // Prefilled with a pattern so that a refusal which still wrote defaults, or cleared the
        // output, would be seen.
        out = pattern;
        EXPECT_EQ(figure_make_pose_controls(&excluded, &out), 0);
        EXPECT_EQ(std::memcmp(&out, &pattern, sizeof out), 0);
        // Uses the controls made for the ordinary seat, so the refusal must come from the driver
        // type and not from bad controls.
        Solved s = solve(excluded, controls, first.pose);
        EXPECT_EQ(s.ok, 0);
        EXPECT_EQ(std::memcmp(&s.pose, &first.pose, sizeof s.pose), 0);
    }

    /* the upper body only: arms and legs keep the pose they came with */
    for (uint8_t type : {32, 33}) {
        SCOPED_TRACE((int)type);
        Car4Header upper = seat;
        upper.car_tag[2] = type;
        PoseControls k = default_controls(upper);
        // Without this change a repeat of the first solve could give the same arms and legs even
        // if they were solved again, and the comparison would prove nothing.
        k.slot[2] = 0.3f; /* a side lean moves the torso */
        // Starts from the solved pose, not the rest pose: the limbs must come through as handed
        // in, whatever pose that is.
        Solved s = solve(upper, k, first.pose);
        ASSERT_EQ(s.ok, 1);
        for (int b : ARM_BONES)
            EXPECT_EQ(std::memcmp(&s.pose.bones[b], &first.pose.bones[b], sizeof(BonePose)), 0) << b;
        for (int b : LEG_BONES)
            EXPECT_EQ(std::memcmp(&s.pose.bones[b], &first.pose.bones[b], sizeof(BonePose)), 0) << b;
        // The other half of the check: the torso did move, so the unchanged limbs are not the
        // result of a call that did nothing.
        EXPECT_NE(std::memcmp(&s.pose.bones[FIGURE_SCAPULA], &first.pose.bones[FIGURE_SCAPULA], sizeof(BonePose)),
                  0);
    }
}

TEST(PoseSolver, FailuresWriteNothing)
{
    SeatedPose rest = rest_pose();
    Car4Header seat = test_seat();
    PoseControls good = default_controls(seat);
    struct Case {
        const char *name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing. Each
        // one spoils a fresh copy of a good seat and good controls.
        void (*spoil)(Car4Header &, PoseControls &);
    } cases[] = {
        {"infinite slot", [](Car4Header &, PoseControls &c) { c.slot[40] = INFINITY; }},
        {"NaN steering", [](Car4Header &, PoseControls &c) { c.slot[13] = NAN; }},
        {"NaN unread slot", [](Car4Header &, PoseControls &c) { c.slot[63] = NAN; }},
        {"no seat block", [](Car4Header &s, PoseControls &) { s.figure_block = 0; }},
        {"NaN wheel", [](Car4Header &s, PoseControls &) { s.figures[1] = NAN; }},
        {"infinite pedal", [](Car4Header &s, PoseControls &) { s.figures[8] = -INFINITY; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Car4Header s = seat;
        PoseControls k = good;
        c.spoil(s, k);
        Solved r = solve(s, k, rest);
        EXPECT_EQ(r.ok, 0);
        EXPECT_EQ(std::memcmp(&r.pose, &rest, sizeof rest), 0);
        for (int b = 0; b < FIGURE_BONES; b++)
            for (int i = 0; i < 16; i++) {
                uint32_t bits;
                // The bits are copied out and compared as an integer, so the check is exact for
                // whatever the float holds, NaN included.
                std::memcpy(&bits, &r.matrices[b][i], 4);
                ASSERT_EQ(bits, 0x5a5a5a5au);
            }
    }
    SeatedPose pose = rest;
    float m[FIGURE_BONES][16];
    // Each pointer is null in turn while the others are valid, so each refusal has a single cause.
    EXPECT_EQ(figure_solve_seated_pose(nullptr, &good, &pose, m), 0);
    EXPECT_EQ(figure_solve_seated_pose(&seat, nullptr, &pose, m), 0);
    EXPECT_EQ(figure_solve_seated_pose(&seat, &good, nullptr, m), 0);
    EXPECT_EQ(figure_solve_seated_pose(&seat, &good, &pose, nullptr), 0);
    EXPECT_EQ(figure_make_pose_controls(nullptr, &good), 0);
}

TEST(PoseSolver, CallersRoundingModeKept)
{
    Car4Header seat = test_seat();
    PoseControls good = default_controls(seat), bad = good;
    // An infinite slot takes the failing path, where the caller's mode must be put back just as
    // after a success.
    bad.slot[3] = INFINITY;
    uint64_t nearest = 0;
    const SeatedPose rest = rest_pose();
    // Nearest has to come first: its hash is the reference that the other two modes are compared
    // with.
    const int modes[] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD};
    for (int mode : modes) {
        for (const PoseControls *k : {&good, &bad}) {
            ASSERT_EQ(std::fesetround(mode), 0);
            Solved s = solve(seat, *k, rest);
            // Read directly after the call, before anything else could change the mode.
            EXPECT_EQ(std::fegetround(), mode);
            EXPECT_EQ(s.ok, k == &good);
            if (k == &good) {
                /* the result does not depend on the caller's mode */
                uint64_t h = hash_bytes(1469598103934665603ull, &s.pose, sizeof s.pose);
                if (mode == FE_TONEAREST)
                    nearest = h;
                else
                    EXPECT_EQ(h, nearest);
            }
        }
    }
    // The mode belongs to the thread and outlives the test, so the last one in the list must not
    // leak into the tests that follow.
    std::fesetround(FE_TONEAREST);
}

/* The rest pose's head, looking at points given relative to the head. */
struct HeadLook {
    // inside tells whether the look fell within the cone. The values are both input and output:
    // the solve reads its settings there and leaves yaw and pitch behind.
    int ok, inside;
    float values[HEAD_VALUES];
};

static HeadLook look_from_rest(D3 direction)
{
    SeatedPose pose = rest_pose();
    D3 neck = bone_stop(pose.bones[FIGURE_SCAPULA]);
    // The neck's vector is added without a rotation, which holds for the rest pose but would not
    // for a bent neck.
    D3 head = neck + d3(pose.bones[FIGURE_NECK].vector);
    // So far away that the head's own movement hardly alters the direction: a shift of 0.1 at a
    // distance of 100000 is 0.000001 radians.
    D3 point = head + unit(direction) * 1e5;
    float look[3] = {(float)point[0], (float)point[1], (float)point[2]};
    HeadLook r;
    const float values[HEAD_VALUES] = {0.5f, 0.08726645f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(r.values, values, sizeof values);
    // Neither 0 nor 1, so a call that forgot to set the flag would fail both kinds of check.
    r.inside = -1;
    // This stage is called directly, so the test sets the rounding itself and puts nearest back
    // before the results are compared.
    std::fesetround(FE_TOWARDZERO);
    r.ok = figure_solve_head(&pose, r.values, look, &r.inside);
    std::fesetround(FE_TONEAREST);
    return r;
}

TEST(PoseSolver, HeadLooksWithinItsCone)
{
    HeadLook ahead = look_from_rest({0, 0, 1});
    ASSERT_EQ(ahead.ok, 1);
    EXPECT_EQ(ahead.inside, 1);
    EXPECT_NEAR(ahead.values[HEAD_YAW], 0.0, 1e-6);
    // A level look gives not zero but minus the second input value, 0.08726645 or 5 degrees, which
    // is taken off the pitch.
    EXPECT_NEAR(ahead.values[HEAD_PITCH], -0.08726645, 2e-5);

    /* behind and to the side: back onto the cone's edge */
    HeadLook behind = look_from_rest({1, 0, -1});
    ASSERT_EQ(behind.ok, 1);
    EXPECT_EQ(behind.inside, 0);
    // The direction lies 135 degrees from straight ahead; the cone ends at 1.4137166, or 81
    // degrees, so the yaw stops there.
    EXPECT_NEAR(behind.values[HEAD_YAW], 1.4137166, 2e-5);

    /* straight behind: up the cone's edge */
    HeadLook back = look_from_rest({0, 0, -1});
    ASSERT_EQ(back.ok, 1);
    EXPECT_EQ(back.inside, 0);
    // Straight behind favours neither side, so the limit shows up as pitch: 81 degrees less the 5
    // degree offset, about 1.32645.
    EXPECT_NEAR(back.values[HEAD_PITCH], 1.4137166 - 0.08726645, 2e-5);
}

TEST(PoseSolver, NeckNodsWithTheLook)
{
    /* looking along the neck or against it pitches the neck by an eighth
     * of a half turn, 0.39269906, one way or the other */
    SeatedPose rest = rest_pose();
    D3 neck = bone_stop(rest.bones[FIGURE_SCAPULA]);
    D3 nod_axis[2];
    int i = 0;
    for (double up : {1.0, -1.0}) {
        SeatedPose pose = rest;
        // Directly above or below the start of the neck, again far enough that the nod itself does
        // not change the direction.
        D3 p = neck + D3{0, up * 1e5, 0};
        float look[3] = {(float)p[0], (float)p[1], (float)p[2]};
        float values[HEAD_VALUES] = {0.5f, 0.08726645f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        int inside;
        std::fesetround(FE_TOWARDZERO);
        ASSERT_EQ(figure_solve_head(&pose, values, look, &inside), 1);
        std::fesetround(FE_TONEAREST);
        /* the neck's own axis, before it follows the head's yaw */
        D3 axis = rotate(pose.bones[FIGURE_NECK].rotation, unit(d3(rest.bones[FIGURE_NECK].vector)));
        EXPECT_NEAR(angle_between(axis, d3(rest.bones[FIGURE_NECK].vector)), 0.39269906, 2e-5) << up;
        // The axis the neck turned about. Nods in opposite directions give opposite axes, which
        // the dot product of -1 after the loop confirms.
        nod_axis[i++] = unit(cross(d3(rest.bones[FIGURE_NECK].vector), axis));
    }
    EXPECT_NEAR(dot(nod_axis[0], nod_axis[1]), -1.0, 1e-5);
}

TEST(PoseSolver, TorsoTurnsTowardTheLook)
{
    SeatedPose rest = rest_pose();
    PoseTargets targets;
    std::memset(&targets, 0, sizeof targets);
    v3_set(targets.pelvis, 0.0f, 0.3f, 0.0f);
    // The targets were cleared to zero, and an all-zero quaternion is no rotation; w = 1 makes it
    // the identity.
    targets.pelvis_rotation[3] = 1.0f;
    double spine = rest.bones[FIGURE_LOWER_SPINE].length + rest.bones[FIGURE_MIDDLE_SPINE].length +
                   rest.bones[FIGURE_SCAPULA].length;
    D3 root = D3{0, 0.3, 0} + d3(rest.bones[FIGURE_PELVIS].vector);
    // Placed at 0.95 of the three bones' summed length above the spine's root and slightly
    // forward, so the chain has some slack to bend.
    v3_set(targets.shoulder, (float)root[0], (float)(root[1] + 0.95 * spine), (float)(root[2] + 0.05));
    v3_set(targets.spine_direction, 0.0f, 0.0f, -1.0f);
    const float angles[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    std::fesetround(FE_TOWARDZERO);
    SeatedPose plain = rest;
    // With no look point the torso is solved without the extra turn; this is the reference for
    // each case below.
    ASSERT_EQ(figure_solve_torso(&plain, &targets, angles, 0, nullptr), 1);
    const BonePose &scapula = plain.bones[FIGURE_SCAPULA];
    D3 forward = rotate(scapula.rotation, {0, 0, 1});
    D3 axis = unit(d3(scapula.vector));
    axis = unit(rotate(scapula.rotation, axis));
    // Makes sure the spine's axis does not lie flat, as the sideways cases need a look direction
    // well across it.
    ASSERT_GT(axis[1], 0.2);
    struct Case {
        D3 toward;
        double turn;
    } cases[] = {{{0, 0, forward[2] > 0 ? 1.0 : -1.0}, -1.0}, {{1, 0, 0}, 0.3490658}, {{-1, 0, 0}, 0.3490658}};
    // Taken by value because the marked case has its turn replaced.
    for (Case c : cases) {
        if (c.turn < 0) {
            /* a quarter of the angle to the look point about the spine's
             * axis, measured across that axis */
            auto across = [&](D3 v) { return v - axis * dot(v, axis); };
            D3 a = across(forward), b = across(c.toward);
            c.turn = std::fabs(std::atan2(dot(cross(a, b), axis), dot(a, b))) / 4;
        }
        D3 p = bone_start(scapula) + c.toward * 50.0;
        float look[3] = {(float)p[0], (float)p[1], (float)p[2]};
        SeatedPose turned = rest;
        ASSERT_EQ(figure_solve_torso(&turned, &targets, angles, 0, look), 1);
        EXPECT_NEAR(relative_turn(scapula.rotation, turned.bones[FIGURE_SCAPULA].rotation), c.turn, 1e-4);
        // The middle spine takes half of the scapula's turn, so the twist builds up along the
        // back: 10 degrees against 20 at the limit.
        EXPECT_NEAR(relative_turn(plain.bones[FIGURE_MIDDLE_SPINE].rotation,
                                  turned.bones[FIGURE_MIDDLE_SPINE].rotation),
                    c.turn / 2, 1e-4);
    }
    std::fesetround(FE_TONEAREST);
}

TEST(PoseSolver, WristTwistSpreadsOverTheArm)
{
    struct Case {
        int side, crossed;
        float twist;
        double forearm, upper;
    } cases[] = {
        {1, 1, -2.0f, 0.66599995 * 4.283185, 0.33299997 * 4.283185},
        {1, 0, -2.0f, 0.66599995 * -2.0, 0.33299997 * -2.0},
        {1, 0, 1.0f, 0.66599995, 0.33299997},
        {0, 1, 2.0f, 0.7 * (2.0 - 6.283185), 0.25 * (2.0 - 6.283185)},
        {0, 1, -2.0f, 0.7 * -2.0, 0.25 * -2.0},
    };
    for (const Case &c : cases) {
        float out[2];
        figure_spread_wrist_twist(c.side, c.crossed, c.twist, out);
        EXPECT_NEAR(out[0], c.forearm, 2e-6) << c.side << c.crossed << c.twist;
        EXPECT_NEAR(out[1], c.upper, 2e-6);
    }
}

TEST(PoseSolver, LeverAnglesAndKnobOffset)
{
    float out[2];
    const float inputs[6] = {0.0f, 0.0f, 1.0f, -1.0f, 0.7f, 0.9f};
    ASSERT_EQ(figure_lever_angles(0, inputs, out), 1);
    EXPECT_NEAR(out[0], -0.19625, 1e-6);
    EXPECT_NEAR(out[1], 0.19625, 1e-6);
    // Kinds 3 and 4 give the same two numbers in swapped places, and exactly, so they are compared
    // for equality.
    ASSERT_EQ(figure_lever_angles(3, inputs, out), 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], -1.0f);
    ASSERT_EQ(figure_lever_angles(4, inputs, out), 1);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 0.0f);
    // A single NaN among the six inputs is enough for the call to report failure.
    const float bad[6] = {0.0f, NAN, 0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(figure_lever_angles(0, bad, out), 0);

    /* the knob of a shaft turned by the lever's pitch and yaw, in double */
    const float shaft[3] = {0.1f, 0.2f, 0.3f};
    double p = 0.2, q = -0.3, x = 0.1, y = 0.2, z = 0.3, s = 1.5;
    // The shaft is first turned by q in the x-y plane, then this y is turned by p together with z.
    double y2 = -x * std::sin(q) + y * std::cos(q);
    // x and z are the old position minus the turned one, y the turned minus the old. With both
    // angles zero the offset is zero; here x gives (0.1 - 0.03643) * 1.5 = 0.09536.
    double want[3] = {(x - (x * std::cos(q) + y * std::sin(q))) * s, (y2 * std::cos(p) + z * std::sin(p) - y) * s,
                      (y2 * std::sin(p) - z * std::cos(p) + z) * s};
    float knob[3];
    figure_knob_offset(knob, shaft, 1.5f, 0.2f, -0.3f);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(knob[i], want[i], 1e-6) << i;
}

TEST(PoseSolver, StageCheckAgreesWithTheMatrices)
{
    // field counts the bone's floats from 1, and 0 leaves the pose alone. No result is listed,
    // because the test asks for agreement between the two functions, not for a particular answer.
    struct Case {
        const char *name;
        int bone, field;
        float value;
    } cases[] = {
        {"rest", 0, 0, 0.0f},          {"NaN position", 3, 1, NAN},        {"infinite rotation", 7, 5, INFINITY},
        {"huge rotation", 12, 4, 1e20f}, {"just below the bound", 2, 6, 4e18f}, {"largest float", 19, 3, 3.4e38f},
    };
    // Overflow depends on the mode: to nearest it gives infinity, toward zero it stops at the
    // largest finite float. The check and the conversion must agree under both.
    for (int mode : {FE_TONEAREST, FE_TOWARDZERO}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SeatedPose pose = rest_pose();
            if (c.field)
                ((float *)&pose.bones[c.bone])[c.field - 1] = c.value;
            float m[FIGURE_BONES][16];
            std::fesetround(mode);
            int convertible = figure_pose_convertible(&pose), converted = figure_pose_to_matrices(&pose, m);
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(convertible, converted) << mode;
        }
    }
}
