/*
 * The line follower: target search and blend, look-ahead, sideways
 * offset, manoeuvres, steering and pedals, in both builds.
 */
#include "driver_test.h"

#include <cmath>

#include <gtest/gtest.h>

#include "sim/ai/collide/collide_layout.h"

namespace {

// The types come from the exact functions, so a native-float function whose signature differs will
// not compile into the table.
struct FollowBuild {
    const char *name;
    decltype(&sim_ai_follow_line) follow;
    decltype(&sim_ai_find_target_point) find;
    decltype(&sim_ai_blend_target_point) blend;
    decltype(&sim_ai_throttle_for_speed) throttle_for_speed;
};
const FollowBuild kBuilds[2] = {
    {"exact", sim_ai_follow_line, sim_ai_find_target_point, sim_ai_blend_target_point, sim_ai_throttle_for_speed},
    {"native-float", sim_ai_follow_line_nf, sim_ai_find_target_point_nf, sim_ai_blend_target_point_nf,
     sim_ai_throttle_for_speed_nf}};

// Velocity is (-sin h, cos h) times the speed, so a heading of minus this value points along +x,
// the way the line runs.
constexpr float kHalfPi = 1.5707963f;

/* A computer car at the start of a straight 1 km line along +x, facing
 * along it, twenty seconds into the race. */
struct FollowWorld : DriverWorld {
    FollowWorld() : DriverWorld(1000.0f)
    {
        set_plain_alternatives();
        std::vector<float> xs;
        for (int i = 0; i <= 10; i++)
            xs.push_back(100.0f * (float)i);
        add_line(6, straight_line(xs));
        uint32_t c = car(0), d = driver(0), spec = world.spec(0), p = params(0);
        four_wheel_layout();
        guest_set(guest_spec_tyre(spec, 0), TYRE_PEAK_ANGLE, 0.1f);
        guest_set(guest_spec_tyre(spec, 0), TYRE_BASE_GRIP, 1.0f);
        guest_set(spec, SPEC_MAX_STEER, 0.6f);
        // The step and its inverse are stored separately and must be changed together.
        guest_set(c, CAR_STEP, 1.0f / 60.0f);
        guest_set(c, CAR_INV_STEP, 60.0f);
        guest_set(c, CAR_HEADING, -kHalfPi);
        guest_set(c, CAR_CONTROL_KIND, (uint8_t)2);
        // These three give the look-ahead: 10 m at rest, 30 m from 40 m/s on, and in proportion
        // between, so 20 m/s looks 20 m ahead.
        guest_set(p, DRIVER_PARAMS_LOOK_SHORT, 10.0f);
        guest_set(p, DRIVER_PARAMS_LOOK_LONG, 30.0f);
        guest_set(p, DRIVER_PARAMS_LOOK_SPEED, 1.0f / 40.0f);
        guest_set(p, DRIVER_PARAMS_CLASS_FACTOR, 1.0f);
        guest_set(p, DRIVER_PARAMS_STEER_RATE, 3.0f);
        guest_set(p, DRIVER_PARAMS_MULTIPLIER, 1.0f);
        guest_set(d, DRIVER_LINE_KIND, (uint8_t)6);
        guest_set(d, DRIVER_START_KIND, (uint8_t)1);
        guest_set(d, DRIVER_FOLLOWED, (int8_t)-1);
        // Rooms of 1000 m mean no car is near on either side, so the sideways push stays out of
        // tests that do not ask for it.
        guest_set(d, DRIVER_ROOM_NEGATIVE, 1000.0f);
        guest_set(d, DRIVER_ROOM_POSITIVE, 1000.0f);
        guest_set(d, DRIVER_TARGET_SPEED, 50.0f);
        // The counter runs at 3000 a second, so this is well past the effects of the start. Tests
        // about the start set it lower.
        guest_set(world.race, RACE_TIME_COUNTER, 60000);
        // Clears the settings block, so optional behaviour is off until a test writes its own
        // values after construction.
        guest_fill(GUEST_AI_SETTINGS, 0, 356);
    }
    /* Forward speed, with the velocity along the heading. */
    void speed(float v)
    {
        // The heading is read at the time of the call, so turn() has to come before speed();
        // otherwise the velocity would still point along the old heading.
        double h = guest_get(car(0), CAR_HEADING);
        guest_set(car(0), CAR_FORWARD_SPEED, v);
        guest_set(car(0), CAR_VELOCITY, 0, (float)(-std::sin(h) * (double)v));
        guest_set(car(0), CAR_VELOCITY, 1, (float)(std::cos(h) * (double)v));
    }
    /* The heading turned from the line's by `a`. */
    void turn(float a) { guest_set(car(0), CAR_HEADING, -kHalfPi + a); }
    float target_x() const { return guest_get(car(0), CAR_TARGET_POINT, 0); }
    float target_z() const { return guest_get(car(0), CAR_TARGET_POINT, 1); }
};

// The search steps a metre at a time and stops at a sample 5 m or more from the car. After ten
// samples it gives up and uses the last, so a start at 0 ends at 9.
TEST(DriverFollow, TargetSearchUsesTheTenthSample)
{
    HostRoundToZero rz;
    for (const FollowBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        FollowWorld w;
        /* every sample from 0 to 9 m lies within 4.5 m of the car */
        guest_set(w.car(0), CAR_POSITION, 0, 4.5f);
        // Starting from -1 shows that the outputs are really written, since neither expected value
        // is -1.
        float dx = -1, dz = -1;
        EXPECT_EQ(b.find(w.holder, w.car(0), 6, 0, &dx, &dz, 0.0f), 9.0f);
        EXPECT_NEAR(dx, 4.5f, 1e-4f);
        EXPECT_EQ(dz, 0.0f);
        /* a first sample 5 m away or more is used as it is */
        EXPECT_EQ(b.find(w.holder, w.car(0), 6, 0, &dx, &dz, 9.6f), 9.6f);
        EXPECT_NEAR(dx, 5.1f, 1e-4f);
        /* no line: nothing sampled, the look-ahead walks on nine metres */
        EXPECT_EQ(b.find(w.holder, w.car(0), 5, 0, &dx, &dz, 1.0f), 10.0f);
    }
}

// The previous line runs 4 m to the side, so a weight of 0.5 puts the target 2 m across. By
// distance, the weight falls by what the car may move in one frame: 3 m/s for 1/60 s is 0.05 m,
// and 0.05 / 4 takes 0.5 to 0.4875.
TEST(DriverFollow, BlendFromThePreviousLine)
{
    HostRoundToZero rz;
    const struct {
        const char *what;
        uint8_t mode;
        float blend_speed, flag, weight, dz;
    } cases[] = {
        {"by time: the weight as it is", 0, 3.0f, 1, 0.5f, 2.0f},
        {"by distance: sideways at the blend speed", 1, 3.0f, 1, 0.5f - 0.05f / 4.0f, 4.0f * (0.5f - 0.05f / 4.0f)},
        {"by distance, flag clear", 1, 3.0f, 0, 0.5f, 2.0f},
        {"by distance, within a step", 1, 300.0f, 1, 0.0f, 0.0f},
    };
    for (const FollowBuild &b : kBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FollowWorld w;
            std::vector<LinePt> side = straight_line({0, 500, 1000});
            for (LinePt &p : side)
                p.v = 4.0f;
            w.add_line(1, side);
            uint32_t d = w.driver(0);
            guest_set(d, DRIVER_PREVIOUS_KIND, (uint8_t)1);
            guest_set(d, DRIVER_BLEND, 0.5f);
            guest_write_u8(GUEST_LINE_BLEND_MODE, c.mode);
            guest_write_f32(GUEST_BLEND_SPEED, c.blend_speed);
            float dx = 20.0f, dz = 0.0f;
            b.blend(d, w.car(0), w.holder, 20.0f, &dx, &dz, (int32_t)c.flag);
            EXPECT_NEAR(guest_get(d, DRIVER_BLEND), c.weight, 1e-6f);
            EXPECT_NEAR(dz, c.dz, 1e-5f);
            // Both lines have the same x at 20 m, so the blend may move the target sideways only.
            EXPECT_NEAR(dx, 20.0f, 1e-4f);
        }
}

// Each row starts from the 10 to 30 m speed rule and shows one thing that adds to it, scales it or
// replaces it.
TEST(DriverFollow, LookAhead)
{
    HostRoundToZero rz;
    const struct {
        const char *what;
        float speed = 0;
        uint8_t start_kind = 1, mode = 0, limited = 0, manoeuvre = 0, timer = 0;
        int16_t start_value = 0;
        uint32_t counter = 60000;
        float want;
    } cases[] = {
        {.what = "at rest: the shortest", .want = 10},
        {.what = "half the full speed", .speed = 20, .want = 20},
        {.what = "beyond the full speed", .speed = 50, .want = 30},
        {.what = "a standing start", .start_kind = 0, .counter = 0, .want = 10 + 200},
        {.what = "a rolling start", .counter = 0, .want = 10 + 40},
        {.what = "two seconds after a standing start at 2 s",
         .start_kind = 0, .start_value = 2, .counter = 15000, .want = 10 + 80},
        {.what = "a standing start long gone", .start_kind = 0, .counter = 21000, .want = 10},
        {.what = "the mode timer", .timer = 30, .want = 10 + 30 * 0.33333331f},
        {.what = "mode 3", .speed = 20, .mode = 3, .want = 5},
        {.what = "mode 4 on a fixed speed, slow", .mode = 4, .limited = 1, .want = 5},
        {.what = "mode 4 on a fixed speed", .speed = 10, .mode = 4, .limited = 1, .want = 10},
        {.what = "reversing out", .speed = 20, .manoeuvre = 1, .want = 10},
        {.what = "turning", .speed = 20, .manoeuvre = 2, .want = 40},
    };
    for (const FollowBuild &b : kBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FollowWorld w;
            uint32_t d = w.driver(0);
            w.speed(c.speed);
            guest_set(d, DRIVER_START_KIND, c.start_kind);
            guest_set(w.car(0), CAR_AI_MODE, c.mode);
            guest_set(d, DRIVER_SPEED_LIMITED, c.limited);
            guest_set(d, DRIVER_MANOEUVRE, c.manoeuvre);
            // A running hold keeps the follower from choosing another manoeuvre during the call,
            // so the row's own manoeuvre sets the look-ahead.
            guest_set(d, DRIVER_MANOEUVRE_HOLD, (uint8_t)100);
            guest_set(d, DRIVER_MODE_TIMER, c.timer);
            guest_set(w.world.race, RACE_START_VALUES, 0, c.start_value);
            guest_set(w.world.race, RACE_TIME_COUNTER, c.counter);
            /* a metre behind the line's start, so even 5 m lies beyond the
             * search's 5 m */
            guest_set(w.car(0), CAR_POSITION, 0, -1.0f);
            EXPECT_EQ(b.follow(d), 1);
            EXPECT_NEAR(w.target_x(), c.want, 1e-4f);
            EXPECT_EQ(w.target_z(), 0.0f);
        }
    /* A rolling start is marked rolling once the car is at 30 km/h. */
    for (const FollowBuild &b : kBuilds) {
        FollowWorld w;
        guest_set(w.driver(0), DRIVER_START_KIND, (uint8_t)7);
        // 8.4 m/s is 30.24 km/h, just past the threshold of about 8.33 m/s.
        w.speed(8.4f);
        b.follow(w.driver(0));
        EXPECT_EQ(guest_get(w.driver(0), DRIVER_START_KIND), 1) << b.name;
    }
}

// With these settings the rows fit a push of 2 minus the room on each side, the sides opposing
// each other. Rooms of 1 and 0.5 give +1 and -1.5, so the offset is -0.5; a room of -5 would give
// 7 and is cut to the limit of 2.
TEST(DriverFollow, SidewaysOffset)
{
    HostRoundToZero rz;
    const struct {
        const char *what;
        // The flags choose the sources of the offset: 1 the line's own offset, 2 the room beside
        // the car, 4 the surface under the wheels. With 0 a close car has no effect.
        uint8_t flags, by_slide = 0;
        float room_negative = 1000, room_positive = 1000, slide = 0;
        int marked_wheel = -1;
        float want;
    } cases[] = {
        {.what = "off", .flags = 0, .room_negative = 1, .want = 0},
        {.what = "pushed from a car close on the negative side", .flags = 2, .room_negative = 1, .want = 1},
        {.what = "both sides close", .flags = 2, .room_negative = 1, .room_positive = 0.5f, .want = -0.5f},
        {.what = "limited", .flags = 2, .room_negative = -5, .want = 2},
        {.what = "the limit falls with the slide", .flags = 2, .by_slide = 1, .room_negative = -5, .slide = 1.5f, .want = 0.5f},
        {.what = "no offset sliding hard", .flags = 2, .by_slide = 1, .room_negative = -5, .slide = -3, .want = 0},
        {.what = "a left wheel on a marked surface", .flags = 4, .marked_wheel = 0, .want = 0.5f},
        {.what = "a right wheel on a marked surface", .flags = 4, .marked_wheel = 1, .want = -0.5f},
        {.what = "a line offset gain on the straight line adds nothing", .flags = 1, .want = 0},
    };
    for (const FollowBuild &b : kBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FollowWorld w;
            uint32_t d = w.driver(0);
            guest_write_u8(GUEST_AI_SETTINGS + SETTINGS_OFFSET_FLAGS, c.flags);
            guest_write_u8(GUEST_AI_SETTINGS + SETTINGS_OFFSET_BY_SLIDE, c.by_slide);
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_GAIN, 1.0f);
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_LIMIT, 2.0f);
            // 600 m/s allows 10 m in a single frame, so one call reaches the final offset and the
            // rate does not blur the rows.
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_RATE, 600.0f);
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_SLIDE_LOW, 1.0f);
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_SLIDE_HIGH, 2.0f);
            // The slide counts by its size, so -3 lies beyond the high mark of 2 and removes the
            // offset altogether.
            guest_set(w.car(0), CAR_GRIP_USE, c.slide);
            guest_set(d, DRIVER_ROOM_NEGATIVE, c.room_negative);
            guest_set(d, DRIVER_ROOM_POSITIVE, c.room_positive);
            guest_set(w.car(0), CAR_BODY_AXIS_1, 1, 1.0f);
            // The table has four bytes per surface, and entry 5 matches the raw surface put under
            // the marked wheel below. The car steers away from it: +0.5 for wheel 0 and -0.5 for
            // wheel 1.
            guest_write_i32(GUEST_STEER_AWAY_SURFACES + 4 * 5, 1);
            if (c.marked_wheel >= 0)
                guest_set(guest_car_contact(w.car(0), c.marked_wheel), CONTACT_RAW_SURFACE, (uint8_t)5);
            b.follow(d);
            EXPECT_NEAR(guest_get(d, DRIVER_LATERAL_OFFSET), c.want, 1e-5f);
            // The line lies at z = 0 along x, so the target's z is the offset itself.
            EXPECT_NEAR(w.target_z(), c.want, 1e-5f);
        }
    /* The offset moves at its rate. */
    for (const FollowBuild &b : kBuilds) {
        FollowWorld w;
        guest_write_u8(GUEST_AI_SETTINGS + SETTINGS_OFFSET_FLAGS, 2);
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_LIMIT, 2.0f);
        // At 6 m/s one frame moves the offset by 6 / 60 = 0.1 m, although the room of 1 m asks for
        // more.
        guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_OFFSET_RATE, 6.0f);
        guest_set(w.driver(0), DRIVER_ROOM_NEGATIVE, 1.0f);
        b.follow(w.driver(0));
        EXPECT_NEAR(guest_get(w.driver(0), DRIVER_LATERAL_OFFSET), 0.1f, 1e-6f) << b.name;
    }
}

struct Drive {
    const char *what;
    float speed = 10, turn = 0;
    uint8_t manoeuvre = 0, control = 2, mode = 0;
    int front = 0;
    // NaN serves as "not checked" because 0 is a value some rows do expect. It has to be tested
    // with std::isnan, as NaN compares unequal even to itself.
    float steer = NAN;             /* expected steering, NAN: not checked */
    float throttle = NAN, brake = NAN;
    // Unlike the pedals this is checked for every row, so a row that leaves it out expects no gear
    // request.
    int gear_request = 0;
    int manoeuvre_after = -1;      /* -1: unchanged */
};

TEST(DriverFollow, DriveDecisions)
{
    HostRoundToZero rz;
    const Drive cases[] = {
        {.what = "at rest, target 30 degrees off: no steering", .speed = 0, .turn = 0.5235987f, .steer = 0},
        {.what = "moving, target 30 degrees off: steering toward it", .turn = 0.5235987f, .steer = -0.05f},
        {.what = "walking pace, target 90 degrees off: reverse at full throttle",
         .speed = 0.3f, .turn = kHalfPi, .throttle = 1, .brake = 0, .gear_request = 1, .manoeuvre_after = 2},
        {.what = "moving on, target behind: full brake", .turn = 2.0f, .throttle = 0, .brake = 1,
         .manoeuvre_after = 2},
        {.what = "a front hit at rest: reverse out", .speed = 0, .front = 1, .manoeuvre_after = 1},
        {.what = "a front hit moving: on", .front = 1, .manoeuvre_after = 0},
        {.what = "full throttle on a straight", .throttle = 1, .brake = 0},
        {.what = "a human car in mode 0 only gets its target", .control = 0, .steer = 0.25f, .throttle = 0},
        {.what = "a human car in a mode is driven", .control = 0, .mode = 1, .throttle = 1},
        {.what = "mode 7 stops the car", .speed = 0, .mode = 7, .throttle = 0},
    };
    for (const FollowBuild &b : kBuilds)
        for (const Drive &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FollowWorld w;
            uint32_t d = w.driver(0), car = w.car(0);
            // The turn comes first so that speed() lays the velocity along the new heading.
            w.turn(c.turn);
            w.speed(c.speed);
            // The human car in mode 0 has its steering input passed on unchanged, so it gets a
            // value that no other row produces.
            guest_set(car, CAR_STEER_INPUT, c.control == 0 && c.mode == 0 ? 0.25f : 0.0f);
            guest_set(car, CAR_CONTROL_KIND, c.control);
            guest_set(car, CAR_AI_MODE, c.mode);
            guest_set(d, DRIVER_MANOEUVRE, c.manoeuvre);
            guest_set(collide_contact(w.world.race, 0), CT_FRAME_FRONT, c.front);
            EXPECT_EQ(b.follow(d), 1);
            if (!std::isnan(c.steer)) {
                // 0 and 0.25 are compared as given. Any other value stands for one full step at
                // the steering rate, -3 / 60, so a new row with a different angle would not be
                // checked against its own number.
                if (c.steer == 0 || c.steer == 0.25f)
                    EXPECT_EQ(guest_get(d, DRIVER_STEER), c.steer);
                else
                    EXPECT_EQ(guest_get(d, DRIVER_STEER), -3.0f / 60.0f) << "at the steering rate";
            }
            if (!std::isnan(c.throttle)) {
                EXPECT_EQ(guest_get(d, DRIVER_THROTTLE), c.throttle);
            }
            if (!std::isnan(c.brake)) {
                EXPECT_EQ(guest_get(d, DRIVER_BRAKE), c.brake);
            }
            EXPECT_EQ(guest_get(d, DRIVER_GEAR_REQUEST), c.gear_request);
            // A row that names no result expects the manoeuvre it began with. The hold is then 0,
            // and 180 after a change.
            int after = c.manoeuvre_after < 0 ? c.manoeuvre : c.manoeuvre_after;
            EXPECT_EQ(guest_get(d, DRIVER_MANOEUVRE), after);
            EXPECT_EQ(guest_get(d, DRIVER_MANOEUVRE_HOLD), after != c.manoeuvre ? 180 : 0);
            if (c.mode == 7) {
                EXPECT_EQ(guest_get(car, CAR_AI_MODE), 8) << "at rest";
            }
        }
    /* A change holds for 180 frames. */
    for (const FollowBuild &b : kBuilds) {
        FollowWorld w;
        uint32_t d = w.driver(0);
        w.speed(0);
        guest_set(collide_contact(w.world.race, 0), CT_FRAME_FRONT, 1);
        b.follow(d);
        guest_set(collide_contact(w.world.race, 0), CT_FRAME_FRONT, 0);
        w.turn(2.0f);
        for (int i = 0; i < 180; i++)
            b.follow(d);
        EXPECT_EQ(guest_get(d, DRIVER_MANOEUVRE), 1) << b.name;
        EXPECT_EQ(guest_get(d, DRIVER_MANOEUVRE_HOLD), 0) << b.name;
    }
}

// With the drive cut the throttle of 0.7 is left as it was and the brake is cleared. The target
// point is still updated, at the shortest look-ahead of 10 m.
TEST(DriverFollow, HeldCarKeepsItsThrottle)
{
    HostRoundToZero rz;
    for (const FollowBuild &b : kBuilds) {
        FollowWorld w;
        uint32_t d = w.driver(0);
        guest_set(w.car(0), CAR_DRIVE_CUT, (uint8_t)1);
        guest_set(d, DRIVER_THROTTLE, 0.7f);
        guest_set(d, DRIVER_BRAKE, 0.3f);
        b.follow(d);
        EXPECT_EQ(guest_get(d, DRIVER_THROTTLE), 0.7f) << b.name;
        EXPECT_EQ(guest_get(d, DRIVER_BRAKE), 0.0f) << b.name;
        EXPECT_NEAR(w.target_x(), 10.0f, 1e-4f) << b.name;
    }
}

// The wheel headings of 0.1 give the steering error, and with a gain of 1 the rate is 0.1 / 60,
// about 0.00167. The limit of 3 leaves that alone and the limit of 0.001 cuts it.
TEST(DriverFollow, RateController)
{
    HostRoundToZero rz;
    for (const FollowBuild &b : kBuilds)
        for (float limit : {3.0f, 0.001f}) {
            SCOPED_TRACE(testing::Message() << b.name << " limit " << limit);
            FollowWorld w;
            uint32_t d = w.driver(0), car = w.car(0);
            guest_write_u8(GUEST_AI_SETTINGS + SETTINGS_STEER_LEVEL, 2);
            guest_write_f32(GUEST_AI_SETTINGS + SETTINGS_RATE_GAINS, 1.0f);
            guest_set(w.params(0), DRIVER_PARAMS_STEER_RATE, limit);
            w.speed(10.0f);
            for (uint32_t wheel : {0u, 1u})
                guest_set(guest_car_wheel(car, (int)wheel), WHEEL_GROUND_HEADING, 0.1f);
            b.follow(d);
            float rate = std::min(0.1f * (1.0f / 60.0f), limit);
            EXPECT_EQ(guest_get(d, DRIVER_LAST_STEER_ERROR), 0.1f);
            EXPECT_NEAR(guest_get(car, CAR_STEER_RATE), rate, 1e-9f);
            // The steering moves by the rate over one frame, about 0.000028 at most. Ordinary
            // steering toward the target could add up to 3 / 60 on top, which this would reveal.
            EXPECT_NEAR(guest_get(d, DRIVER_STEER), rate / 60.0f, 1e-9f) << "not moved on toward the target";
        }
}

// Counting down the held frames is part of the line change step, so 5 turning into 4 shows that
// the step ran, and 5 staying 5 that it was skipped.
TEST(DriverFollow, LineChangesWaitForTheStart)
{
    HostRoundToZero rz;
    const struct {
        const char *what;
        uint32_t counter;
        uint8_t barred;
        int16_t hold_after;
    } cases[] = {
        /* third place: 5.3 s */
        {"at 5.3 s", 15900, 0, 5},
        {"a millisecond later", 15903, 0, 4},
        {"barred by the race", 60000, 1, 5},
    };
    for (const FollowBuild &b : kBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << ": " << c.what);
            FollowWorld w;
            uint32_t d = w.driver(0);
            guest_set(w.car(0), CAR_PLACE, (uint8_t)3);
            guest_set(w.world.race, RACE_TIME_COUNTER, c.counter);
            guest_set(w.world.race, RACE_KEEPS_SPECIAL_LINE, c.barred);
            guest_set(d, DRIVER_HOLD_FRAMES, (int16_t)5);
            b.follow(d);
            EXPECT_EQ(guest_get(d, DRIVER_HOLD_FRAMES), c.hold_after);
        }
}

// The cap is checked through the throttle: following the line must give what throttle_for_speed
// gives for the capped speed. A limit of 0 or above 80 km/h falls back to 80.
TEST(DriverFollow, ModeFiveSpeedCap)
{
    HostRoundToZero rz;
    for (const FollowBuild &b : kBuilds) {
        SCOPED_TRACE(b.name);
        auto throttle = [&](uint8_t limit) {
            FollowWorld w;
            uint32_t car = w.car(0), spec = w.world.spec(0);
            // 21.5 m/s is 77.4 km/h, a little under both caps. With the torques below, the
            // throttle is then about 0.51 for 80 km/h and 0.31 for 79, so neither is clamped and
            // the two can be told apart.
            w.speed(21.5f);
            guest_set(car, CAR_AI_MODE, (uint8_t)5);
            guest_set(car, CAR_GEAR, (uint8_t)3);
            guest_set(car, CAR_FULL_TORQUE, 1000.0f);
            guest_set(car, CAR_FRICTION_TORQUE, -100.0f);
            guest_set(car, CAR_RESISTANCE, 50.0f);
            guest_set(spec, SPEC_RATIO_PER_RADIUS, 3, 10.0f);
            /* control kind 2 reads the second limit; the first is others' */
            guest_set(w.world.race, RACE_SPEED_LIMITS, 0, 40);
            guest_set(w.world.race, RACE_SPEED_LIMITS, 1, limit);
            b.follow(w.driver(0));
            return std::make_pair(guest_get(w.driver(0), DRIVER_THROTTLE),
                                  b.throttle_for_speed(car, limit == 0 || limit > 80 ? 22.222219f : limit * 0.27777776f));
        };
        auto none = throttle(0), over = throttle(81), set = throttle(79);
        EXPECT_EQ(none.first, none.second) << "80 km/h without a limit";
        EXPECT_EQ(over.first, none.first) << "81 km/h is no limit";
        EXPECT_EQ(set.first, set.second);
        // Without this, the equalities above could also hold if both throttles were stuck at the
        // same end of the range.
        EXPECT_LT(set.first, none.first);
    }
}

} // namespace
