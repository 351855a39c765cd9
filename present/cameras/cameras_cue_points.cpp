/*
 * cameras_cue_points.cpp: the dive cue director's camera-point shots:
 * one of the course's fixed camera positions that will see the car well
 * during the coming shot, turned towards the car like an operator, with
 * a changing field of view and an occasional roll swing.
 */
#include "present/cameras/cameras_local.h"

#include <stdio.h>

namespace {

// Picks a camera point for a shot, then films the car from it frame by frame. cam_cue_setup_points
// filters and scores the points that cover the car, draws one and stores the shot's random choices
// in d->cue_point. cam_cue_points_frame works from that state: on the first frame, marked by
// new_shot, it builds the lens keys and starts the springs and followers that later frames step,
// so setup has to succeed first. Rates are divided by 60, so a call stands for 1/60 s. Both draw
// from d->seed, which makes the number and order of draws part of the result.
enum { CANDIDATES_MAX = 16 };

// A point that covers the car now. The score starts at 0 and is only lowered, so the best possible
// is 0. In cls, 8 means the span's middle comes after the shot's first tenth, 16 that it comes
// before the last tenth.
typedef struct Candidate {
    uint32_t point;
    int32_t cls;
    float score;
} Candidate;

const uint8_t *point_at(const DiveCueDirector *d, uint32_t i) { return d->points + (uint64_t)i * REP4_POINT_SIZE; }

// Rising cubic over r from 0 to 1: 0 gives 0, 0.5 gives 0.45 and 1 gives 0.8 above the car's
// position.
float aim_height(float r) { return ((r * 2.9f - 4.6000004f) * r + 2.7f) * r * 0.8f; }

/* Stable: equal scores keep the earlier candidate first. */
void order_by_score(Candidate *list, int n)
{
    for (int i = 1; i < n; i++) {
        Candidate c = list[i];
        int j = i;
        while (j > 0 && list[j - 1].score < c.score) {
            list[j] = list[j - 1];
            j--;
        }
        list[j] = c;
    }
}

/* A framing width drawn for the shot and its fov at distance D. */
float framing_fov(DiveCueDirector *d, float distance)
{
    float u = cam_rand(&d->seed);
    // For u from 0 to 1 the width w + 1.5 runs from 1.5 to 11.5. At distance 30 that is a fov of
    // about 2.9 to 21.7 degrees.
    float w = ((u * 0.428571f - 0.428571f) * u * u + u) * 10.0f;
    return 2.0f * atanf((w + 1.5f) / (2.0f * distance)) / CAM_DEG;
}

float lens_at(const CuePointShot *p, float h)
{
    int last = p->lens_key_count - 1;
    for (int i = 0; i < last; i++) {
        // The last segment also takes any h beyond its end, so the loop returns whenever there are
        // two or more keys.
        if (h <= p->lens_key_time[i + 1] || i == last - 1) {
            float span = p->lens_key_time[i + 1] - p->lens_key_time[i];
            // Keys at the same time would divide by zero; the earlier key's fov is used instead.
            if (!(span > 0.0f))
                return p->lens_key_fov[i];
            return (p->lens_key_fov[i + 1] - p->lens_key_fov[i]) * (h - p->lens_key_time[i]) / span +
                   p->lens_key_fov[i];
        }
    }
    return p->lens_key_fov[0];
}

} // namespace

// Straight distance from a point to the driving line at a lap distance. Without a line, or when
// the lookup fails, 30 stands in so that framing_fov still has a usable distance.
float cam_cue_distance_to_line(const DiveCarState *car, const float point[3], float distance)
{
    float q[3];
    if (!car->line_point || !car->line_point(car->user, distance, q))
        return 30.0f;
    float d[3] = {q[0] - point[0], q[1] - point[1], q[2] - point[2]};
    return cam_length3(d);
}

// Returns 0 when no point covers the car, before the seed or the current shot has been touched.
int cam_cue_setup_points(DiveCueDirector *d, const DiveCarState *car, float length)
{
    float L = d->lap_length;
    float f = fmodf(car->lap_distance, L);
    // fmodf keeps the sign of its input: -20 on a lap of 5000 becomes 4980 here.
    if (f < 0.0f)
        f += L;
    // The floor keeps the divisions by v finite when the car stands still.
    float v = fmaxf(0.1f, car->speed);
    float reach = fminf(500.0f, L * 0.25f);

    int64_t a = -1;
    // Finds the last point starting at or before the car. This search and the early break below
    // rely on the table being sorted by rising start.
    for (int64_t i = (int64_t)d->point_count - 1; i >= 0; i--)
        if (cam_f32(point_at(d, (uint32_t)i) + PT_START) <= f) {
            a = i;
            break;
        }
    if (a < 0)
        return 0;
    float start_a = cam_f32(point_at(d, (uint32_t)a) + PT_START);

    Candidate all[CANDIDATES_MAX], best[CANDIDATES_MAX];
    int n = 0, nbest = 0;
    for (int64_t i = a; i >= 0 && n < CANDIDATES_MAX; i--) {
        const uint8_t *p = point_at(d, (uint32_t)i);
        float start = cam_f32(p + PT_START), end = cam_f32(p + PT_END);
        if (start_a - start >= reach)
            break;
        if (!(start <= f && f < end))
            continue;
        float m = (start + end) * 0.5f;
        float A = fmaxf(0.0f, (m - f) / v);
        // With length 10, v 50, span 1000 to 1600 and the car at 1100, the middle is 4 s away,
        // between 1 and 9, so cls is 24.
        int32_t cls = (A > length / 10.0f ? 8 : 0) + (A < length - length / 10.0f ? 16 : 0);
        float score = 0.0f;
        float B = (end - f) / v;
        if (length < B)
            score -= (B - length) * 0.5f;
        if (A > 0.0f && A > length)
            score -= (A - length) * 4.0f;
        float E = fmaxf(0.0f, m - f) / fmaxf(0.01f, m - start);
        // E is the share of the span's first half still to drive, F the share of the second half
        // driven by the shot's end. Equal shares centre the shot on the middle. In the example
        // above E is 0.667 and F is 1, which costs 1 point.
        float F = fmaxf(0.0f, length * v + f - m) / fmaxf(0.01f, end - m);
        if (E > 1.0f)
            score -= E - 1.0f;
        if (F > 1.0f)
            score -= (F - 1.0f) / 3.0f;
        score -= fabsf(E - F) * 3.0f;
        Candidate c = {(uint32_t)i, cls, score};
        all[n++] = c;
        if (cls == 24)
            best[nbest++] = c;
    }
    if (n == 0)
        return 0;
    // Candidates whose middle falls well inside the shot shut out the rest; the full list serves
    // only when there are none.
    Candidate *list = nbest ? best : all;
    int count = nbest ? nbest : n;
    order_by_score(list, count);
    float u = cam_clamp(cam_rand(&d->seed), 0.0f, 1.0f);
    // Mostly the best, sometimes the second or third. A rank the list doesn't have falls back to
    // the best: with two candidates, u = 0.97 gives 2 and then 0.
    int pick = u <= 0.7f ? 0 : (u <= 0.95f ? 1 : 2);
    if (pick >= count)
        pick = 0;

    CuePointShot *s = &d->cue_point;
    // Clears the previous shot's frame count, springs and followers. Roll start, end and kick stay
    // 0 unless drawn below.
    memset(s, 0, sizeof *s);
    const uint8_t *p = point_at(d, list[pick].point);
    s->point = (int32_t)list[pick].point;
    for (int i = 0; i < 3; i++)
        s->eye[i] = cam_f32(p + PT_EYE + 4 * i);
    s->span_start = cam_f32(p + PT_START);
    s->span_end = cam_f32(p + PT_END);
    s->length = length;
    s->new_shot = 1;
    s->zoom_in = cam_rand(&d->seed) >= 0.7f;
    // The triple adds up to 1 for any a, so the ease runs from 0 to 1 and a sets its starting
    // slope. A draw of 0.5 gives a = 1.5 and the triple -0.49, -0.01, 1.5.
    cam_ease3_from(s->aim_ease, (cam_rand(&d->seed) * 0.3f) / 0.1f);
    s->aim_height_first = aim_height(cam_clamp(cam_rand(&d->seed), 0.0f, 1.0f));
    s->aim_height_last = aim_height(cam_clamp(cam_rand(&d->seed), 0.0f, 1.0f));
    s->roll_ease[0] = 1.01f;
    s->roll_ease[1] = -3.0100002f;
    s->roll_ease[2] = 3.0f;
    s->roll_fraction = 0.5f;
    if (cam_rand(&d->seed) < 0.6f) {
        cam_ease3_from(s->roll_ease, (cam_rand(&d->seed) * 0.3f) / 0.1f);
        s->roll_end = cam_rand(&d->seed) * 40.0f - 20.0f;
        s->roll_start = cam_rand(&d->seed) * 40.0f - 20.0f;
        s->roll_fraction = cam_rand(&d->seed) * 0.5f + 0.2f;
    }
    if (cam_rand(&d->seed) < 0.15f)
        s->roll_kick = cam_rand(&d->seed) * 200.0f - 100.0f;
    s->weight_knee_start = cam_rand(&d->seed) * 0.2f + 0.5f;
    s->weight_knee_end = 1.0f - cam_rand(&d->seed) * 0.2f;
    // Knees at 1 and above switch the late fade off, because the shot's time fraction is clamped
    // to 1 and never passes the start knee.
    if (cam_rand(&d->seed) < 0.5f) {
        s->weight_knee_start = 1.0f;
        s->weight_knee_end = 1.05f;
    }
    // The results are dropped, but the draws move the seed on; without them every later draw would
    // change.
    for (int i = 0; i < 3; i++)
        cam_rand(&d->seed);
    return 1;
}

/* The first frame's lens keys from the line's distances at the span's
 * start, middle and end. */
static void setup_lens(DiveCueDirector *d, const DiveCarState *car, CuePointShot *s)
{
    s->span_middle = (s->span_start + s->span_end) * 0.5f;
    float A = cam_cue_distance_to_line(car, s->eye, s->span_start);
    float V = cam_cue_distance_to_line(car, s->eye, s->span_middle);
    float W = cam_cue_distance_to_line(car, s->eye, s->span_end);
    // The draw order is middle width, hold choice, start width, then end width if needed.
    // Reordering these calls changes the shots a seed gives.
    s->middle_fov = framing_fov(d, V);
    s->hold_middle = cam_rand(&d->seed) >= 0.5f;
    float fov_a = framing_fov(d, A);
    if (!s->hold_middle) {
        s->lens_key_count = 2;
        s->lens_key_time[0] = 0.0f;
        s->lens_key_time[1] = 1.0f;
        s->lens_key_fov[0] = fov_a;
        s->lens_key_fov[1] = framing_fov(d, W);
    } else {
        s->lens_key_count = 3;
        s->lens_key_time[0] = 0.0f;
        s->lens_key_time[1] = (s->span_middle - s->span_start) / (s->span_end - s->span_start);
        s->lens_key_time[2] = 1.0f;
        s->lens_key_fov[0] = fov_a;
        s->lens_key_fov[1] = s->middle_fov;
        // Equal second and third keys hold the fov steady after the middle.
        s->lens_key_fov[2] = s->middle_fov;
    }
}

// Fills the shot and returns 1 while the car is inside the span. The shot is filled on a 0 return
// too.
int cam_cue_points_frame(DiveCueDirector *d, const DiveCarState *car, CameraShot *shot)
{
    CuePointShot *s = &d->cue_point;
    float sp = cam_wrap_timeline(s->span_start, s->span_end, d->lap_length, car->lap_distance);
    float c = (sp - s->span_start) / (s->span_end - s->span_start);
    float h = cam_clamp(c, 0.0f, 1.0f);
    // h is the car's place along the span, f the elapsed part of the shot: frame 150 of a 10 s
    // shot gives 0.25. A shot without a length uses h for both.
    float f = s->length > 0.0f ? cam_clamp((float)s->frame / (s->length * 60.0f), 0.0f, 1.0f) : h;

    float lift = cam_ease3(s->aim_ease, h) * (s->aim_height_last - s->aim_height_first) + s->aim_height_first;
    float dv[3] = {car->position[0] - s->eye[0], car->position[1] + lift - s->eye[1], car->position[2] - s->eye[2]};
    float distance = cam_length3(dv);
    float pitch = cam_pitch_of(dv);
    float heading = cam_heading_of(dv, CAM_PI);

    // Has to run before the lens is read, as it fills the keys and span_middle.
    if (s->new_shot)
        setup_lens(d, car, s);
    float lens = (!s->hold_middle || sp < s->span_middle) ? lens_at(s, h) : s->middle_fov;
    lens = cam_clamp(lens, 2.0f, 70.0f);

    float back[3] = {car->previous_position[0] - s->eye[0], car->previous_position[1] - s->eye[1],
                     car->previous_position[2] - s->eye[2]};
    float turn = -cam_clamp(cam_wrap180(heading - cam_heading_of(back, CAM_PI)), -0.4f, 0.4f);
    if (s->new_shot)
        cam_spring_set(&s->heading_correction, turn, 0.033333335f, 20.0f, -20.0f, 1.0f, 120.0f, 120.0f);
    else
        cam_spring_step(&s->heading_correction, turn);

    float e = 1.0f;
    if (f > s->weight_knee_start)
        e = cam_clamp(1.0f - (f - s->weight_knee_start) / (s->weight_knee_end - s->weight_knee_start), 0.001f, 1.0f);
    // Near both ends of the span the target weight drops to 0, whatever the knees say.
    if (h > 0.95f || h < 0.01f)
        e = 0.0f;
    if (s->new_shot) {
        cam_spring_set(&s->weight_pitch, e, 0.025f, 50.0f, -20.0f, 1.0f, 100.0f, 100.0f);
        cam_spring_set(&s->weight_heading, e, 0.025f, 50.0f, -20.0f, 1.0f, 100.0f, 100.0f);
    } else {
        cam_spring_step(&s->weight_pitch, e);
        cam_spring_step(&s->weight_heading, e);
    }

    // Aims ahead in the direction of travel. A bearing growing by 0.4 degrees or more gives a turn
    // of -0.4, and a settled spring then adds 0.2 of the fov, 4 degrees at a lens of 20.
    heading -= lens * s->heading_correction.value * 0.5f;
    pitch -= sinf(pitch * CAM_PI / 180.0f) * lens * 0.5f * 0.3f;

    if (s->new_shot) {
        cam_follow_init(&s->pitch_follower, &d->seed, pitch, s->weight_pitch.value);
        cam_follow_init(&s->heading_follower, &d->seed, heading, s->weight_heading.value);
        cam_spring_set(&s->kick, s->roll_kick, 0.0f, 30.0f, -10.0f, 1.0f, 0.0f, 900.0f);
        // The shot opens at 3 times the fov or wider, up to 90, and the spring then closes it to
        // the plain lens from the next frame on.
        if (s->zoom_in)
            lens = cam_clamp((cam_rand(&d->seed) * 15.0f + 3.0f) * lens, 2.0f, 90.0f);
        s->fov = s->fov_target = fmaxf(0.001f, lens);
        s->fov_rate = 0.0f;
        s->fov_stiffness = 100.0f;
        s->fov_damping = -20.0f;
        s->fov_gain = 1.0f;
        s->fov_min_ratio = 0.91f;
        s->fov_max_ratio = 1.03f;
    } else {
        cam_follow_step(&s->pitch_follower, &d->seed, pitch, s->weight_pitch.value, 1);
        cam_follow_step(&s->heading_follower, &d->seed, heading, s->weight_heading.value, 1);
        cam_spring_step(&s->kick, 0.0f);
        s->fov_target = lens;
        s->fov_rate = ((lens - s->fov) * s->fov_stiffness + s->fov_rate * s->fov_damping) / 60.0f * s->fov_gain +
                      s->fov_rate;
        float next = fmaxf(0.001f, s->fov_rate / 60.0f + s->fov);
        // Limits the change per frame to 9 percent narrower or 3 percent wider: from 50 the next
        // value lies between 45.5 and 51.5.
        s->fov = cam_clamp(next, s->fov * s->fov_min_ratio, s->fov * s->fov_max_ratio);
    }

    float r = cam_clamp(cam_ease3(s->roll_ease, cam_clamp(f / s->roll_fraction, 0.0f, 1.0f)), 0.0f, 1.0f);
    float roll = r * (s->roll_end - s->roll_start) + s->roll_start + s->kick.value;
    if (s->frame < 2147483647)
        s->frame += 1;
    // Cleared last, since several steps above still branch on it.
    s->new_shot = 0;

    memcpy(shot->eye, s->eye, sizeof s->eye);
    cam_aim(s->eye, s->pitch_follower.angle, s->heading_follower.angle, distance, CAM_PI, shot->target);
    shot->roll = roll;
    shot->fov = s->fov;
    shot->index = s->point;
    cam_lens_from_fov(shot->fov, &shot->focal_x, &shot->focal_y);
    if (cam_dive_log() && s->frame % 20 == 1)
        fprintf(stderr,
                "dive pt %d cam %.1f %.1f %.1f car %.1f %.1f %.1f d %.1f span %.1f..%.1f along %.2f pitch %.1f "
                "head %.1f lens %.1f\n",
                s->point, (double)s->eye[0], (double)s->eye[1], (double)s->eye[2], (double)car->position[0],
                (double)car->position[1], (double)car->position[2], (double)car->lap_distance,
                (double)s->span_start, (double)s->span_end, (double)h, (double)s->pitch_follower.angle,
                (double)s->heading_follower.angle, (double)s->fov);
    // Tests the unclamped c; h would hide that the car has left the span.
    return c >= 0.0f && c <= 1.0f;
}
