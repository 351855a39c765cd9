/*
 * pit_bystanders.cpp: the two mechanics beside every box: their home and
 * wheel places, the walk with its damped spring, the state machine of a
 * stop and the pushing out of cars' outlines.
 */
#include "present/pit/pit_local.h"

#include "platform/host/host.h"

#include <math.h>
#include <string.h>

// Headings are atan2(x, z): 0 looks along +z and this one along +x, which faces the car from its
// low-x side. The negative value serves the other side.
#define FACE_LEFT 1.5707959f
#define TURN_SPREAD 0.6283183f
// A squared distance: 0.05 from the target counts as arrived.
#define NEAR_PLACE 0.0024999995f
// Ground covered in one walk cycle, so walking at 1.25 plays about 0.91 cycles a second.
#define WALK_CYCLE 1.3723998f

// A stop runs through these in order, except that the three FIRST walking states are used only
// when the neighbouring crew is busy. WAIT_HOME must stay 0, because pit_bystanders_init clears
// the record and relies on that as the starting state.
enum {
    WAIT_HOME = 0,
    FACE_FIRST,
    WALK_FIRST,
    AT_FIRST,
    FACE_PLACE,
    WALK_PLACE,
    TURN_TO_CAR,
    WAIT_STOP,
    STEP_IN,
    FIRST_ACTION,
    WAIT_ACTION,
    SECOND_ACTION,
    RELEASE,
    WAIT_LEAVE,
    LINGER,
    SET_OFF,
    FACE_HOME,
    WAIT_CLEAR,
    WALK_HOME,
    AT_HOME,
};

void pit_bystander_place(uint32_t car, int32_t role, PitPlace *out)
{
    if (!out)
        return;
    // Odd roles are on the right, even ones on the left. The place lies one metre farther out than
    // the tyre man's stand.
    int32_t side = role & 1;
    float s[4];
    pit_wheel_stand(car, pit_map_wheel(car, role), side, s);
    int round = pit_round_zero();
    out->wheel = pit_map_wheel(car, role);
    out->side = side;
    out->x = side ? s[0] + 1.0f : s[0] - 1.0f;
    out->z = s[2];
    pit_round_restore(round);
}

void pit_bystander_home(PitBystander *b, int32_t package_flag, int32_t *seed)
{
    // Home z by index. The two present bystanders have indices of equal parity, so they get -1.5
    // and 1.5, or -0.5 and 0.5, each with up to 0.1 of scatter.
    static const float rows[PIT_BYSTANDERS] = {-1.5f, -0.5f, 1.5f, 0.5f};
    if (!b)
        return;
    b->home_x = package_flag == 1 ? pit_random_range(seed, 2.5f, 2.75f) : pit_random_range(seed, -2.75f, -2.5f);
    int round = pit_round_zero();
    b->home_z = pit_random_range(seed, -0.099999994f, 0.1f) + rows[b->index & 3];
    pit_round_restore(round);
}

static float home_turn(int32_t package_flag, int32_t *seed)
{
    // Home lies at positive x with package flag 1, so he looks towards -x there and towards +x
    // otherwise, turned by up to 0.63 radians either way.
    return pit_random_range(seed, -TURN_SPREAD, TURN_SPREAD) + (package_flag == 1 ? -FACE_LEFT : FACE_LEFT);
}

void pit_bystanders_init(PitCrew *crew, uint32_t car, int32_t f, int32_t phase, int32_t neighbour_class, int32_t *seed)
{
    if (!crew || !seed)
        return;
    int round = pit_round_zero();
    crew->neighbour_class = neighbour_class;
    int present[PIT_BYSTANDERS] = {1, 1, 1, 1}, left = PIT_BYSTANDERS;
    // Drops the indices whose parity equals the package flag, from the top down: flag 1 removes 3
    // and 1 and keeps 0 and 2, flag 0 keeps 1 and 3.
    for (int j = PIT_BYSTANDERS - 1; j >= 0 && left > 2; j--) {
        if ((j & 1) == f) {
            present[j] = 0;
            left--;
        }
    }
    for (int32_t j = 0; j < PIT_BYSTANDERS; j++) {
        PitBystander *b = &crew->bystanders[j];
        memset(b, 0, sizeof(*b));
        b->present = present[j];
        b->index = j;
        b->slot = 1;
        // For a present bystander places[0] is on the side of his home and places[1] across the
        // car. With flag 1, index 0 gets the right front and then the left front wheel.
        pit_bystander_place(car, (j & 1) != f ? (j + 1) % 4 : j, &b->places[0]);
        pit_bystander_place(car, j, &b->places[1]);
        // With neighbour class 2 both entries are the near place, so he does not cross the box
        // whichever slot is used.
        if (neighbour_class > 1)
            b->places[1] = b->places[0];
        b->motion_position = pit_random_range(seed, 0.0f, 1.0f);
        pit_bystander_home(b, f, seed);
        // Starting in the middle of a stop puts him at the wheel at once. In LINGER the cleared
        // rate is 0, so that state ends on its first step.
        if (phase != 0) {
            b->state = phase < 4 ? SECOND_ACTION : LINGER;
            b->x = b->places[1].x;
            b->z = b->places[1].z;
            b->heading = b->places[1].side == 0 ? FACE_LEFT : -FACE_LEFT;
        } else {
            b->x = b->home_x;
            b->z = b->home_z;
            b->heading = home_turn(f, seed);
            b->turn_heading = b->heading;
        }
    }
    pit_round_restore(round);
}

int pit_bystander_move(PitBystander *b, float dt, const float target[2], float speed, int *stuck)
{
    int dummy;
    if (!stuck)
        stuck = &dummy;
    *stuck = 0;
    if (!b || !target)
        return 0;
    int round = pit_round_zero();
    int arrived = 0;
    // The timer measures the whole walk, so it has to be 0 when a walk begins. From 20 seconds he
    // is put on the target, and the distance test below then reports arrival in the same call.
    b->timer = b->timer + dt;
    if (b->timer >= 20.0f) {
        b->x = target[0];
        b->z = target[1];
    } else if (b->timer >= 10.0f) {
        *stuck = 1;
    }
    float dx = target[0] - b->x, dz = target[1] - b->z;
    if (dx * dx + dz * dz < NEAR_PLACE) {
        arrived = 1;
    } else {
        // A spring towards the target with stiffness 25 speed² and damping 10 speed, which is
        // critical damping: he slows into the place without swinging about it. The velocity is
        // updated before the position that uses it.
        b->vx = b->vx + (dx * 25.0f * speed * speed - b->vx * 10.0f * speed) * dt;
        b->vz = b->vz + (dz * 25.0f * speed * speed - b->vz * 10.0f * speed) * dt;
        float q = b->vx * b->vx + b->vz * b->vz;
        // The spring pulls harder the farther the target is, so the pace is capped at 1.25 times
        // the speed argument, keeping its direction.
        float limit = 1.25f * speed;
        if (q > limit * limit) {
            float scale = limit / sqrtf(q);
            b->vx = b->vx * scale;
            b->vz = b->vz * scale;
        }
        b->x = b->x + b->vx * dt;
        b->z = b->z + b->vz * dt;
        float m = b->motion_position + sqrtf(q) / WALK_CYCLE * dt;
        // Keeps only the fraction, so the cycle wraps: 0.98 plus 0.05 becomes 0.03.
        b->motion_position = m - floorf(m);
    }
    pit_round_restore(round);
    return arrived;
}

float pit_bystander_car_distance2(const PitCrew *crew, const PitBystander *b)
{
    if (!crew || !b)
        return 0.0f;
    float p[3];
    pit_car_position(crew->car, p);
    int round = pit_round_zero();
    float dx = p[0] - (crew->box[0] + b->x), dz = p[2] - (crew->box[2] + b->z);
    // The volatile store makes the sum happen before the rounding mode is put back. The result is
    // a squared distance, so callers compare with 400 for 20 metres.
    volatile float d = dx * dx + dz * dz;
    pit_round_restore(round);
    return d;
}

void pit_bystander_avoid_cars(PitBystander *b, const PitCrew *crews, int32_t count, int32_t index, int send_home)
{
    if (!b || !crews || index < 0 || index >= count)
        return;
    int round = pit_round_zero();
    const float *box = crews[index].box;
    float ch = cosf(box[3]), sh = sinf(box[3]);
    for (int32_t c = 0; c < count; c++) {
        uint32_t car = crews[c].car;
        // A crew that has no car yet holds address 0.
        if (car == 0)
            continue;
        float p[3];
        pit_car_position(car, p);
        float dx = p[0] - (box[0] + b->x), dz = p[2] - (box[2] + b->z);
        // Skips cars more than 2 metres above or below the box or at least 20 metres away before
        // the costlier outline test.
        if (fabsf(p[1] - box[1]) > 2.0f || dx * dx + dz * dz >= 400.0f)
            continue;
        // Turns his place by the box's heading into the world. It is worked out anew for each car,
        // so a push by one car counts when the next is tested.
        float px = ch * b->x + sh * b->z + box[0], pz = ch * b->z - sh * b->x + box[2];
        float angles[3];
        pit_car_angles(car, angles);
        float cg = cosf(angles[2]), sg = sinf(angles[2]);
        float half = pit_spec_f32(car, 8) / 2.0f, front = pit_spec_f32(car, 0);
        float rear = pit_spec_f32(car, 4), centre = pit_spec_f32(car, 80);
        // The same point in the car's own frame: u to the right, v to the rear.
        float u = (px - p[0]) * cg - (pz - p[2]) * sg;
        float v = (px - p[0]) * sg + (pz - p[2]) * cg;
        if (!(-half - 0.25f < u && u < half + 0.25f && -(front + centre) - 0.25f < v && v < rear - centre + 0.25f))
            continue;
        // He leaves by the nearer side and keeps his v. With a half width of 1.0 and u = 0.3 he is
        // set at 1.26, where the extra 0.01 puts him just outside the outline tested above.
        float out = (half - u) > (u + half) ? -half - 0.25f - 0.01f : half + 0.25f + 0.01f;
        float wx = out * cg + v * sg + p[0] - box[0], wz = -out * sg + v * cg + p[2] - box[2];
        // The inverse of the turn that gave px and pz, back into the box frame in which x and z
        // are stored.
        b->x = ch * wx - sh * wz;
        b->z = sh * wx + ch * wz;
        // This replaces the state the step has just chosen. He walks back to the home already
        // drawn, since FACE_HOME does not draw a new one.
        if (send_home)
            b->state = FACE_HOME;
    }
    pit_round_restore(round);
}

static void face(PitBystander *b, float x, float z) { b->heading = atan2f(x - b->x, z - b->z); }

static void arrive(PitBystander *b, int32_t next)
{
    // Velocity and timer are cleared because the next walk uses the same fields: leftover time
    // would bring its 10 and 20 second limits forward.
    b->vx = b->vz = 0.0f;
    b->timer = 0.0f;
    b->state = next;
}

/* Walk to a place; a walk stuck for 10 s sends the bystander home. */
static void walk(PitBystander *b, float dt, const PitPlace *p, float speed, int32_t next)
{
    const float target[2] = {p->x, p->z};
    int stuck;
    if (pit_bystander_move(b, dt, target, speed, &stuck))
        arrive(b, next);
    else if (stuck)
        arrive(b, SET_OFF);
}

// What one update step knows about the stop, shared by the crew's bystanders. away means phase 0
// or 5, and neighbour means that the previous crew is in phase 1 and its box is near.
typedef struct Scene {
    const PitCrew *crew;
    int32_t phase;
    int away, neighbour, kind;
    float dt;
    int32_t *seed;
} Scene;

static void bystander_step(PitBystander *b, const Scene *s)
{
    float dt = s->dt;
    const PitPlace *place = &b->places[b->slot & 1];
    switch (b->state) {
    case WAIT_HOME:
        b->slot = 1;
        if (s->phase > 0) {
            b->timer = b->timer + dt;
            if (s->kind >= 2) {
                // The limit is drawn again on every step, so the two men set off at different
                // moments, at the latest after about 0.75 seconds. Each draw advances the shared
                // seed.
                if (b->timer >= pit_random_range(s->seed, 0.0f, 0.75f)) {
                    b->timer = 0.0f;
                    b->state = s->neighbour ? FACE_FIRST : FACE_PLACE;
                }
            } else {
                b->timer = 0.0f;
            }
        }
        break;
    case FACE_FIRST:
        face(b, b->places[0].x, b->places[0].z);
        b->state = WALK_FIRST;
        break;
    case WALK_FIRST:
        // If the neighbour's phase ends during the walk he breaks it off and heads straight for
        // places[1].
        if (s->neighbour) {
            walk(b, dt, &b->places[0], 1.0f, AT_FIRST);
        } else {
            b->vx = b->vz = 0.0f;
            b->slot = 1;
            b->state = FACE_PLACE;
            b->timer = 0.0f;
        }
        break;
    case AT_FIRST:
        if (!s->neighbour) {
            // The limit is a squared distance, about 111 metres. Only with the car farther away
            // than that does he go on to the place across the box; otherwise slot 0 keeps him
            // where he is.
            b->slot = pit_bystander_car_distance2(s->crew, b) > 12345.678f ? 1 : 0;
            b->state = FACE_PLACE;
        }
        break;
    case FACE_PLACE:
        face(b, place->x, place->z);
        b->state = WALK_PLACE;
        break;
    case WALK_PLACE:
        walk(b, dt, place, 1.0f, TURN_TO_CAR);
        break;
    case TURN_TO_CAR:
        b->heading = place->side == 0 ? FACE_LEFT : -FACE_LEFT;
        b->state = WAIT_STOP;
        break;
    case WAIT_STOP:
        if (s->away) {
            b->state = SET_OFF;
        } else if (s->phase >= 2) {
            // The car has stopped where it stopped, so the place is worked out again from its
            // wheel. It is written into the bystander's record, where STEP_IN reads it on the next
            // step.
            PitPlace *p = &b->places[b->slot & 1];
            float st[4];
            pit_wheel_stand(s->crew->car, p->wheel, p->side, st);
            p->x = p->side ? st[0] + 1.0f : st[0] - 1.0f;
            p->z = st[2];
            b->state = STEP_IN;
        }
        break;
    case STEP_IN:
        if (s->away) {
            b->state = SET_OFF;
        } else {
            const float target[2] = {place->x, place->z};
            // Passing no stuck flag means this walk is not given up at 10 seconds; the 20 second
            // limit in the move ends it.
            if (pit_bystander_move(b, dt, target, 1.5f, NULL))
                arrive(b, FIRST_ACTION);
        }
        break;
    case FIRST_ACTION:
        if (s->away) {
            b->state = SET_OFF;
        } else {
            // From here motion_position is the action's position instead of the walk cycle,
            // advancing by one a second.
            b->motion_position = b->motion_position + dt;
            if (b->motion_position >= 1.0f) {
                b->motion_position = 1.0f;
                b->state = WAIT_ACTION;
            }
        }
        break;
    case WAIT_ACTION:
        if (s->away) {
            b->state = SET_OFF;
        } else if (s->phase >= 3) {
            b->timer = b->timer + dt;
            if (b->timer >= pit_random_range(s->seed, 0.0f, 0.75f)) {
                b->timer = 0.0f;
                b->acting = 1;
                b->motion_position = 0.0f;
                // At 0.75 to 1 per second the action takes between 1 and about 1.33 seconds.
                b->rate = pit_random_range(s->seed, 0.75f, 1.0f);
                b->state = SECOND_ACTION;
            }
        }
        break;
    case SECOND_ACTION:
        b->motion_position = b->motion_position + dt * b->rate;
        if (b->motion_position >= 1.0f) {
            b->motion_position = 1.0f;
            // The action plays to its end even when the car is already away. rate then changes
            // meaning to the seconds RELEASE waits before moving: none when away, otherwise up to
            // one.
            if (s->away) {
                b->rate = 0.0f;
                b->state = RELEASE;
            } else if (s->phase >= 4) {
                b->rate = pit_random_range(s->seed, 0.0f, 1.0f);
                b->state = RELEASE;
            }
        }
        break;
    case RELEASE:
        b->timer = b->timer + dt;
        if (b->timer >= b->rate) {
            // Runs the action backwards, one a second, from 1 to 0.
            b->motion_position = b->motion_position - dt;
            if (b->motion_position <= 0.0f) {
                b->motion_position = 0.0f;
                b->state = WAIT_LEAVE;
            }
        }
        break;
    case WAIT_LEAVE:
        if (s->phase == 0 || (s->phase == 5 && pit_bystander_car_distance2(s->crew, b) >= 400.0f)) {
            b->timer = 0.0f;
            // rate now holds the seconds to linger. A neighbour's car coming in cuts that short in
            // LINGER.
            b->rate = pit_random_range(s->seed, 2.0f, 5.0f);
            b->state = LINGER;
        }
        break;
    case LINGER:
        b->timer = b->timer + dt;
        if (s->neighbour || b->timer >= b->rate) {
            b->timer = 0.0f;
            b->state = SET_OFF;
        }
        break;
    case SET_OFF:
        b->acting = 0;
        b->motion_position = 0.0f;
        b->state = FACE_HOME;
        // Draws a new home before the fall-through, so that FACE_HOME turns him to the new place
        // in this same step.
        pit_bystander_home(b, s->crew->package_flag, s->seed);
        [[fallthrough]];
    case FACE_HOME:
        face(b, b->home_x, b->home_z);
        b->state = WAIT_CLEAR;
        break;
    case WAIT_CLEAR:
        // From slot 1 the way home may lead through the box, so he waits until the car is 20
        // metres off. From slot 0 he is on the home side and leaves at once.
        if (b->slot != 1 || pit_bystander_car_distance2(s->crew, b) >= 400.0f)
            b->state = WALK_HOME;
        break;
    case WALK_HOME: {
        const float target[2] = {b->home_x, b->home_z};
        if (pit_bystander_move(b, dt, target, 1.5f, NULL)) {
            b->timer = 0.0f;
            b->vx = b->vz = 0.0f;
            b->turn_heading = home_turn(s->crew->package_flag, s->seed);
            b->state = AT_HOME;
        }
        break;
    }
    case AT_HOME:
        b->heading = b->turn_heading;
        // Waiting for phase 0 keeps the same stop from calling him out a second time.
        if (s->phase == 0)
            b->state = WAIT_HOME;
        break;
    default:
        break;
    }
}

void pit_bystanders_update(PitCrew *crews, int32_t count, int32_t index, int32_t kind, float dt, int32_t *seed)
{
    // A dt that is not finite is refused because it would stay in the timers, velocities and
    // positions for good.
    if (!crews || count < 1 || count > 6 || index < 0 || index >= count || !seed || !isfinite(dt))
        return;
    int round = pit_round_zero();
    PitCrew *r = &crews[index];
    Scene s;
    s.crew = r;
    s.phase = r->phase;
    s.away = r->phase == 0 || r->phase == 5;
    s.neighbour = r->neighbour_class != 0 && index > 0 && crews[index - 1].phase == 1;
    s.kind = kind;
    s.dt = dt;
    s.seed = seed;
    for (int j = 0; j < PIT_BYSTANDERS; j++) {
        PitBystander *b = &r->bystanders[j];
        if (!b->present)
            continue;
        // Taken before the step, which may move him out of WAIT_HOME. Only a man who was waiting
        // at home is sent back there when a car pushes him aside; one on his way keeps his state.
        int was_home = b->state == WAIT_HOME;
        bystander_step(b, &s);
        pit_bystander_avoid_cars(b, crews, count, index, was_home);
    }
    pit_round_restore(round);
}
