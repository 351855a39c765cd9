/*
 * The chain solvers: the two-bone limb checked in double against the law
 * of cosines, its reach rules (the half-speed margin, folding, a locked
 * middle joint, stretching toward a target out of reach), the spine
 * chain closing on its target, the spine angles of a chain that cannot
 * close, and the inputs that must fail without writing.
 */
#include "driver_support.h"

#include <gtest/gtest.h>

static BonePose straight_bone(float length)
{
    BonePose b;
    std::memset(&b, 0, sizeof b);
    b.rotation[3] = 1.0f;
    b.vector[1] = -length;
    b.length = length;
    b.inverse_length = 1.0f / length;
    return b;
}

static LimbChain arm_chain(D3 direction, double distance, float margin, float min_angle)
{
    LimbChain c;
    std::memset(&c, 0, sizeof c);
    v3_set(c.root, 0.1f, 0.2f, 0.3f);
    D3 u = unit(direction);
    for (int i = 0; i < 3; i++)
        c.target[i] = (float)(c.root[i] + u[i] * distance);
    v3_set(c.pole, 0.0f, 0.0f, 1.0f);
    v3_set(c.rest_axis, 0.0f, -0.3f, 0.0f);
    v3_set(c.rest_reference, 0.0f, 0.0f, 1.0f);
    c.upper_length = 0.3f;
    c.lower_length = 0.25f;
    c.margin = margin;
    c.min_angle = min_angle;
    return c;
}

TEST(PoseChains, LimbReachRules)
{
    struct Case {
        const char *name;
        D3 direction;
        double distance;
        float margin, min_angle;
        double want_length; /* root to the lower bone's end */
        int reached;
    } cases[] = {
        /* the last margin of reach is approached at half speed */
        {"margin at full reach", {1, -1, 0.2}, 0.55, 0.05f, 0.0f, 0.525, 1},
        {"inside the margin", {1, -1, 0.2}, 0.52, 0.05f, 0.0f, 0.5 + 0.01, 1},
        {"plain reach", {0.3, -1, -0.4}, 0.4, 0.0f, 0.0f, 0.4, 1},
        {"too close folds", {0.2, -1, 0.1}, 0.02, 0.0f, 0.0f, 0.05, 0},
        {"distance zero folds", {0, -1, 0}, 0.0, 0.0f, 0.0f, 0.05, 0},
        {"out of reach stretches", {1, 0.5, -0.2}, 1.0, 0.0f, 0.0f, 0.55, 0},
        {"locked middle joint", {1, -1, 0.2}, 0.3, 0.0f, POSE_PI, 0.55, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LimbChain chain = arm_chain(c.direction, c.distance, c.margin, c.min_angle);
        BonePose upper = straight_bone(0.3f), lower = straight_bone(0.25f);
        int reached = -1;
        ASSERT_EQ(figure_solve_limb(&chain, &upper, &lower, &reached), 1);
        EXPECT_EQ(reached, c.reached);

        D3 root = d3(chain.root), middle = bone_stop(upper), end = bone_stop(lower);
        EXPECT_NEAR(norm(bone_start(upper) - root), 0.0, 1e-6);
        EXPECT_NEAR(norm(bone_start(lower) - middle), 0.0, 1e-6);
        /* bone lengths kept, unit quaternions */
        EXPECT_NEAR(norm(middle - root), 0.3, 1e-5);
        EXPECT_NEAR(norm(end - middle), 0.25, 1e-5);
        EXPECT_NEAR(quat_norm(upper.rotation), 1.0, 1e-5);
        EXPECT_NEAR(quat_norm(lower.rotation), 1.0, 1e-5);

        double l = norm(end - root);
        EXPECT_NEAR(l, c.want_length, 2e-5);
        if (c.distance > 0.0 && c.min_angle == 0.0f) {
            /* the limb ends on the line to the target (a locked middle
             * joint keeps the root angle of the target's distance) */
            EXPECT_NEAR(angle_between(end - root, c.direction), 0.0, 2e-3);
            /* and bends in the plane of that line and the pole */
            D3 normal = unit(cross(unit(c.direction), d3(chain.pole)));
            EXPECT_NEAR(dot(middle - root, normal), 0.0, 1e-5);
        }
        /* the middle joint's angle by the law of cosines */
        double cosine = (0.3 * 0.3 + 0.25 * 0.25 - l * l) / (2 * 0.3 * 0.25);
        double beta = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
        EXPECT_NEAR(angle_between(root - middle, end - middle), beta, 2e-3);
    }
}

TEST(PoseChains, LimbRefusesBadChains)
{
    LimbChain good = arm_chain({1, -1, 0}, 0.4, 0.0f, 0.0f);
    struct Case {
        const char *name;
        void (*spoil)(LimbChain &);
    } cases[] = {
        {"non-finite target", [](LimbChain &c) { c.target[1] = NAN; }},
        {"infinite pole", [](LimbChain &c) { c.pole[0] = INFINITY; }},
        {"zero length", [](LimbChain &c) { c.lower_length = 0.0f; }},
        {"negative margin", [](LimbChain &c) { c.margin = -0.01f; }},
        {"margin as long as the limb", [](LimbChain &c) { c.margin = 0.55f; }},
        {"middle angle above pi", [](LimbChain &c) { c.min_angle = 3.2f; }},
        {"target out of float range", [](LimbChain &c) { c.target[0] = 3e38f, c.root[0] = -3e38f; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LimbChain chain = good;
        c.spoil(chain);
        BonePose upper = straight_bone(0.3f), lower = straight_bone(0.25f);
        BonePose upper0 = upper, lower0 = lower;
        int reached = 7;
        EXPECT_EQ(figure_solve_limb(&chain, &upper, &lower, &reached), 0);
        EXPECT_EQ(std::memcmp(&upper, &upper0, sizeof upper), 0);
        EXPECT_EQ(std::memcmp(&lower, &lower0, sizeof lower), 0);
        EXPECT_EQ(reached, 7);
    }
    BonePose one = straight_bone(0.3f);
    int reached;
    EXPECT_EQ(figure_solve_limb(&good, &one, &one, &reached), 0);
}

TEST(PoseChains, SpineClosesOnItsTarget)
{
    const float lengths[3] = {0.1f, 0.15f, 0.1f};
    for (double distance : {0.2, 0.3, 0.34}) {
        SCOPED_TRACE(distance);
        SpineChain chain;
        std::memset(&chain, 0, sizeof chain);
        v3_set(chain.root, 0.0f, 0.5f, 0.0f);
        D3 dir = unit({0.0, 1.0, 0.3});
        for (int i = 0; i < 3; i++)
            chain.target[i] = (float)(chain.root[i] + dir[i] * distance);
        v3_set(chain.bend_axis, 1.0f, 0.0f, 0.0f);
        v3_set(chain.rest_axis, 0.0f, 1.0f, 0.0f);
        v3_set(chain.rest_reference, 0.0f, 0.0f, -1.0f);
        std::memcpy(chain.lengths, lengths, sizeof lengths);
        BonePose bones[3];
        for (int i = 0; i < 3; i++) {
            bones[i] = straight_bone(lengths[i]);
            bones[i].vector[1] = lengths[i];
        }
        int reached = -1;
        ASSERT_EQ(figure_solve_spine(&chain, bones, &reached), 1);
        EXPECT_EQ(reached, 1);
        EXPECT_NEAR(norm(bone_stop(bones[2]) - d3(chain.target)), 0.0, 2e-4);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(norm(bone_stop(bones[i]) - bone_start(bones[i])), lengths[i], 1e-5);
            EXPECT_NEAR(quat_norm(bones[i].rotation), 1.0, 1e-5);
            if (i > 0) {
                EXPECT_NEAR(norm(bone_start(bones[i]) - bone_stop(bones[i - 1])), 0.0, 1e-6);
            }
        }
    }
}

TEST(PoseChains, SpineAnglesOfAChainThatCannotClose)
{
    float angles[4];
    /* the chain cannot close when the target lies too near for a long
     * first bone and a short last one */
    const float uneven[3] = {0.2f, 0.1f, 0.05f};
    EXPECT_EQ(figure_spine_angles(uneven, 0.1f, angles), 0);
    double g = std::acos(0.1 / 0.25);
    EXPECT_NEAR(angles[0], g, 2e-6);
    EXPECT_NEAR(angles[2], 4.7123885 - g, 2e-6);
    EXPECT_NEAR(angles[3], 1.5707963 - g, 2e-6);
    /* a target within the chain's reach closes */
    EXPECT_EQ(figure_spine_angles(uneven, 0.3f, angles), 1);
}

TEST(PoseChains, TriangleAngle)
{
    EXPECT_NEAR(figure_triangle_angle(3.0f, 4.0f, 5.0f), 1.5707963, 1e-6);
    EXPECT_NEAR(figure_triangle_angle(1.0f, 1.0f, 1.0f), std::acos(0.5), 2e-6);
    EXPECT_EQ(figure_triangle_angle(1.0f, 1.0f, 2.5f), 0.0f);
    EXPECT_EQ(figure_triangle_angle(0.0f, 1.0f, 0.5f), 0.0f);
}
