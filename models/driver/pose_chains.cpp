/*
 * pose_chains.cpp: the closed-form chain solvers of the seated pose: the
 * two-bone limb by the law of cosines, the three-bone spine bent
 * symmetrically, the elbow's pole, and the two small turns they share.
 * Each works on local copies and writes its bones only when every new
 * value is finite.
 */
#include "models/driver/driver_local.h"

// Turns from about the normal of both vectors by f times the angle found; a negative f turns it
// away from to. Both must be unit length, because the length of their cross product is read as a
// sine.
void figure_rotate_toward(float out[3], const float from[3], const float to[3], float f, const float fallback[3])
{
    float axis[3];
    v3_cross(axis, from, to);
    float length = v3_length(axis), angle;
    if (length <= 0.0009999999f) {
        if (v3_dot(from, to) > 0.0f) {
            v3_copy(out, from);
            return;
        }
        // Opposite vectors leave the axis open, so the caller's fallback decides it; without one,
        // (-y, x, 0) serves, square to from since -xy + yx = 0.
        if (fallback)
            v3_copy(axis, fallback);
        else
            v3_set(axis, -from[1], from[0], 0.0f);
        angle = POSE_PI;
    } else {
        /* the length of the cross product of two unit vectors can round a
         * hair past 1 */
        angle = pose_asin(pose_clamp(length, -1.0f, 1.0f));
    }
    pose_vec3_normalize(axis);
    float q[4];
    pose_quat_axis_angle(q, axis, f * angle);
    pose_quat_rotate(out, q, from);
}

// The angle opposite side c: sides 3, 4, 5 give a cosine of (9 + 16 - 25) / 24 = 0 and so pi/2.
// Returns 0 when c is longer than a + b or when a or b is zero.
float figure_triangle_angle(float a, float b, float c)
{
    if (c > a + b || a * b == 0.0f)
        return 0.0f;
    return POSE_HALF_PI - pose_asin(pose_clamp((a * a + b * b - c * c) / (2.0f * a * b), -1.0f, 1.0f));
}

/* u turned by a quarter turn about n: the chain's bend direction. */
static void quarter_turn(float out[3], const float n[3], const float u[3])
{
    // The quaternion takes half the angle, hence pi/4. n must be unit length; with n along u x
    // pole the result is the pole's part across u: u = x and pole = y give n = z and the result y.
    float s, c;
    pose_sincos(POSE_QUARTER_PI, &s, &c);
    const float q[4] = {n[0] * s, n[1] * s, n[2] * s, c};
    pose_quat_rotate(out, q, u);
}

/* The rotation taking the bone's rest frame onto the chain's: rest axis to
 * u, the plane of the rest axis and reference to the plane (u, p). The
 * alignment measures its last turn against a unit rest axis. */
static void chain_base(float out[4], const float rest_axis[3], const float rest_reference[3], const float u[3],
                       const float n[3])
{
    float p[3], axis[3];
    quarter_turn(p, n, u);
    v3_copy(axis, rest_axis);
    pose_vec3_normalize(axis);
    pose_quat_align(out, axis, rest_reference, u, p);
}

// NaN fails this too. The solvers divide by these lengths, so zero is refused before any angle is
// computed.
static int lengths_ok(float a)
{
    return isfinite(a) && a > 0.0f;
}

// The return value tells whether the bones were written, *reached whether the limb can span the
// distance: a target far out of reach gives a straight limb, a return of 1 and *reached 0.
int figure_solve_limb(const LimbChain *chain, BonePose *upper, BonePose *lower, int *reached)
{
    if (!chain || !upper || !lower || !reached || upper == lower)
        return 0;
    const LimbChain *c = chain;
    float s = c->upper_length + c->lower_length;
    if (!all_finite(c->root, 3) || !all_finite(c->target, 3) || !all_finite(c->pole, 3) ||
        !all_finite(c->rest_axis, 3) || !all_finite(c->rest_reference, 3) || !all_finite(upper->vector, 3) ||
        !all_finite(lower->vector, 3) || !lengths_ok(c->upper_length) || !lengths_ok(c->lower_length) ||
        !isfinite(c->margin) || c->margin < 0.0f || !(c->margin < s) || !isfinite(c->min_angle) ||
        c->min_angle < 0.0f || c->min_angle > POSE_PI)
        return 0;
    float d[3];
    v3_sub(d, c->target, c->root);
    float e = v3_length(d);
    if (!isfinite(e))
        return 0;
    if (e == 0.0f) {
        /* no direction to the target: the limb folds along its current one */
        pose_quat_rotate(d, upper->rotation, upper->vector);
        e = v3_length(d);
        if (!(e > 0.0f) || !isfinite(e))
            return 0;
        // The tiny length keeps the direction and leaves e nonzero for the division l / e below.
        v3_scale(d, d, 1e-5f / e);
        e = 1e-5f;
    }
    float l = fmaxf(e, 1e-5f);
    // The limb spans distances from k, folded back on itself, to s, fully straight.
    float k = fabsf(c->upper_length - c->lower_length);
    int got = 0;
    if (l < c->margin + s) {
        if (l < k) {
            l = k;
        } else {
            got = 1;
            // Near full stretch the excess is halved, so the limb straightens gradually. With s =
            // 10 and margin = 1, distances 9 to 11 map to 9 to 10, and a target at 10 is solved at
            // 9.5.
            if (l > s - c->margin)
                l = (s - c->margin) + (l - s + c->margin) * 0.5f;
        }
    }
    if (l != e)
        v3_scale(d, d, l / e);
    float a = c->upper_length, b = c->lower_length;
    // alpha lies at the root between upper bone and target line, beta inside the middle joint; two
    // lengths of 1 at distance 1 give 60 degrees for both. Raising beta to min_angle leaves alpha
    // as it was.
    float alpha = pose_acos((a * a + l * l - b * b) / (2.0f * l * a));
    float beta = fmaxf(c->min_angle, pose_acos((b * b + a * a - l * l) / (2.0f * a * b)));

    float u[3], n[3];
    v3_scale(u, d, 1.0f / l);
    v3_cross(n, u, c->pole);
    pose_vec3_normalize(n);
    float base[4];
    chain_base(base, c->rest_axis, c->rest_reference, u, n);

    BonePose up = *upper, low = *lower;
    // base, applied first, lays the bone along u; the turn about n then swings it toward the pole
    // by alpha.
    pose_quat_axis_angle(up.rotation, n, alpha);
    pose_quat_mul(up.rotation, up.rotation, base);
    v3_copy(up.position, c->root);
    float middle[3], kn[3], rel[3];
    bone_end(middle, &up);
    v3_sub(rel, middle, c->root);
    // rel x u points against n, so the lower bone bends back toward the target line. It starts
    // from the upper bone's rotation: beta = 60 degrees turns it by 120, beta = pi leaves it in
    // line.
    v3_cross(kn, rel, u);
    pose_vec3_normalize(kn);
    pose_quat_axis_angle(low.rotation, kn, POSE_PI - beta);
    pose_quat_mul(low.rotation, low.rotation, up.rotation);
    v3_copy(low.position, middle);
    if (!bone_placed_finite(&up) || !bone_placed_finite(&low))
        return 0;
    *upper = up;
    *lower = low;
    *reached = got;
    return 1;
}

// Angles of the four-sided figure closed by the bones and the line x: out[0] and out[1] at the
// inner joints, held equal, out[2] at the target, out[3] at the root.
int figure_spine_angles(const float lengths[3], float x, float out[4])
{
    float b = lengths[0], a = lengths[1], c = lengths[2];
    float D = b + c;
    // With r the cosine of the joint angle, the figure closes when 4bc r^2 - 2aD r + a^2 + (b -
    // c)^2 - x^2 = 0, and g is the discriminant. Lengths 1, 1, 1 and x = 2 give g = 64 and roots
    // -0.5 and 1.5; -0.5 opens both joints to 120 degrees.
    float g = 4.0f * D * D * a * a - 16.0f * b * c * (a * a + b * b + c * c - x * x - 2.0f * b * c);
    if (g < 0.0f) {
        if (a < D) {
            float f = POSE_HALF_PI - pose_asin(pose_clamp(a / D, -1.0f, 1.0f));
            out[0] = f;
            out[1] = f;
            out[2] = 4.7123885f - f;
            out[3] = POSE_HALF_PI - f;
        } else {
            out[0] = out[1] = 0.0f;
            out[2] = out[3] = POSE_PI;
        }
        return 0;
    }
    float root = sqrtf(g), den = 8.0f * b * c;
    float r0 = (2.0f * a * D - root) / den, r1 = (2.0f * a * D + root) / den;
    int ok0 = r0 >= -1.0f && r0 <= 1.0f, ok1 = r1 >= -1.0f && r1 <= 1.0f;
    // The smaller cosine is the wider joint angle, so the more open of two shapes wins. With
    // neither root in range, -1 straightens the chain.
    float r = ok0 && ok1 ? fminf(r0, r1) : ok0 ? r0 : ok1 ? r1 : -1.0f;
    r = pose_clamp(r, -1.0f, 1.0f);
    float v = fabsf(POSE_HALF_PI - pose_asin(r));
    float w = pose_sin(v);
    float a2 = a - r * D;
    float A = (b - c) * w;
    float hyp = sqrtf(a2 * a2 + A * A);
    float C = hyp == 0.0f ? 0.0f : 1.0f / hyp;
    // a2 and A measure the target line along and across the middle bone; its dot product with the
    // first bone gives the root angle. In the example a2 = 2, A = 0 and E is 60 degrees.
    float E = fabsf(POSE_HALF_PI - pose_asin(pose_clamp(-a2 * C * r + A * C * w, -1.0f, 1.0f)));
    out[0] = v;
    out[1] = v;
    out[3] = E;
    out[2] = 6.283185f - out[0] - out[1] - E;
    return 1;
}

int figure_solve_spine(const SpineChain *chain, BonePose bones[3], int *reached)
{
    if (!chain || !bones || !reached)
        return 0;
    const SpineChain *c = chain;
    if (!all_finite(c->root, 3) || !all_finite(c->target, 3) || !all_finite(c->bend_axis, 3) ||
        !all_finite(c->rest_axis, 3) || !all_finite(c->rest_reference, 3))
        return 0;
    for (int i = 0; i < 3; i++)
        if (!all_finite(bones[i].vector, 3) || !lengths_ok(c->lengths[i]))
            return 0;
    float d[3];
    v3_sub(d, c->target, c->root);
    float distance = v3_length(d);
    // A target on the root gives no direction, and here, unlike in the limb, it is refused.
    if (!isfinite(distance) || distance == 0.0f)
        return 0;
    float angles[4];
    int closes = figure_spine_angles(c->lengths, distance, angles);
    float u[3], n[3];
    v3_scale(u, d, 1.0f / distance);
    v3_cross(n, u, c->bend_axis);
    pose_vec3_normalize(n);
    float base[4];
    chain_base(base, c->rest_axis, c->rest_reference, u, n);

    BonePose out[3] = {bones[0], bones[1], bones[2]};
    pose_quat_axis_angle(out[0].rotation, n, angles[3]);
    pose_quat_mul(out[0].rotation, out[0].rotation, base);
    v3_copy(out[0].position, c->root);
    bone_end(out[1].position, &out[0]);
    float rel[3], n2[3];
    v3_sub(rel, out[1].position, c->root);
    v3_cross(n2, rel, u);
    pose_vec3_normalize(n2);
    pose_quat_axis_angle(out[1].rotation, n2, POSE_PI - angles[0]);
    pose_quat_mul(out[1].rotation, out[1].rotation, out[0].rotation);
    bone_end(out[2].position, &out[1]);
    // The chain stays in one plane, so n2 serves again. Lengths 1, 1, 1 at distance 2 put the
    // bones at 60, 0 and -60 degrees to the target line.
    pose_quat_axis_angle(out[2].rotation, n2, POSE_PI - angles[1]);
    pose_quat_mul(out[2].rotation, out[2].rotation, out[1].rotation);
    for (int i = 0; i < 3; i++)
        if (!bone_placed_finite(&out[i]))
            return 0;
    for (int i = 0; i < 3; i++)
        bones[i] = out[i];
    *reached = closes;
    return 1;
}

int figure_elbow_pole(float out[3], const BonePose *shoulder, const float hint[3], const float shoulder_point[3],
                      const float hand_target[3], float amount, float bias)
{
    if (!out || !shoulder || !hint || !shoulder_point || !hand_target || !all_finite(shoulder->rotation, 4) ||
        !all_finite(hint, 3) || !all_finite(shoulder_point, 3) || !all_finite(hand_target, 3) || !isfinite(amount) ||
        !isfinite(bias) || fabsf(amount) > 1000.0f || fabsf(bias) > 1000.0f)
        return 0;
    /* the hand's direction in the shoulder bone's space, through the
     * transpose of its matrix */
    float world[3], m[9], d[3];
    v3_sub(world, hand_target, shoulder_point);
    pose_quat_to_mat3(m, shoulder->rotation);
    for (int i = 0; i < 3; i++)
        d[i] = m[3 * i] * world[0] + m[3 * i + 1] * world[1] + m[3 * i + 2] * world[2];
    pose_vec3_normalize(d);
    float y = d[1], z = d[2];
    float start[3];
    if (z <= 0.0f)
        v3_set(start, -z, 0.0f, y);
    else
        v3_set(start, 0.0f, -z, y);
    pose_vec3_normalize(start);
    // The share of the turn toward the hint grows with z, from 0 at -0.5 to the full amount at
    // 0.5. A positive bias sets a floor: pi/4 asks for at least 0.375.
    float E = pose_clamp(z + 0.5f, 0.0f, 1.0f) * amount;
    if (bias > 0.0f)
        E = pose_clamp(fmaxf(E, bias * 0.75f / POSE_HALF_PI), 0.0f, 1.0f);
    float turned[3], result[3];
    figure_rotate_toward(turned, start, hint, E, NULL);
    const float down[3] = {0.0f, -1.0f, 0.0f};
    // The share is the dot product of hand direction and hint, so a hand pointing against the hint
    // turns the pole away from down.
    figure_rotate_toward(result, turned, down, v3_dot(d, hint), hint);
    if (fabsf(v3_dot(result, d)) > 0.98999995f)
        v3_copy(result, d);
    pose_vec3_normalize(result);
    float pole[3];
    // The work so far was in the shoulder bone's space; the limb solver needs the pole in the
    // space of its root and target.
    pose_quat_rotate(pole, shoulder->rotation, result);
    if (!all_finite(pole, 3))
        return 0;
    v3_copy(out, pole);
    return 1;
}
