/*
 * Driving lines: relocation and conversion of both stored forms, passes A
 * to C, the drop rule, the pit lane, the accessors, in both builds.
 */
#include "course_test.h"

#include "platform/host/host.h"
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Builds straight test roads and stored driving lines, runs init_lines over them and reads the
// prepared points back from guest memory, in both builds. LineWorld loads course and lines into
// one guest image, and its init may be called again to act as the next race start. Preparation
// rewrites the stored block in place, so the tests also check that a second run changes nothing.
// Along these roads a section's distance equals its x, so a point's expected distance can be read
// from its x. The accessors work from the holder that init_lines fills, so init has to come first.
const float kPi = 3.14159265f;
const float kAlongX = -kPi / 2; /* a heading travelling +x: (-sin a, cos a) = (1, 0) */
// Each of the eight kinds stands here exactly once; LineWorld stores the order before init_lines
// can run.
const std::array<uint8_t, 8> kOrder = {3, 4, 6, 1, 2, 5, 7, 0};
// The two elements of POINT_WORK as plain fields, because LineWorld::get takes no element index.
const GuestField<uint32_t> POINT_WORK_0{56}, POINT_WORK_1{60};

/* A straight road along +x from 0 to `length`, z 0 ... 32 (v -32 ... 0):
 * the ground follows `height` (piecewise linear between its values every
 * `step` m), sections every 16 m with their x as their distance. */
FixtureRnw4 road(float length, float step, const std::function<float(float)> &height, int depth = 4)
{
    FixtureRnw4 r;
    // The course length, which the pit lane adds to distances beyond the start line.
    r.header_value = length;
    for (float x = 0; x < length; x += step)
        fixture_rnw4_add_quad(r, {x, height(x), 0}, {x + step, height(x + step), 0},
                              {x + step, height(x + step), 32}, {x, height(x), 32});
    for (float x = 0; x < length; x += 16) {
        FixtureSection s;
        // Left, middle and right of the road at the same x, so the section stands square to the
        // direction of travel.
        s.points = {{{x, height(x), 0}, {x, height(x), 16}, {x, height(x), 32}}};
        s.distance = x;
        r.sections.push_back(s);
    }
    r.depth = depth;
    return r;
}

float flat(float) { return 0.0f; }

// The default v of -8 is z = 8 on the ground, a quarter of the way across the road.
FixtureLinePoint pt(float x, float v = -8, float heading = kAlongX)
{
    FixtureLinePoint p;
    p.x = x;
    p.v = v;
    p.heading = heading;
    return p;
}

FixtureLine line_through(std::initializer_list<float> xs)
{
    FixtureLine l;
    for (float x : xs)
        l.points.push_back(pt(x));
    return l;
}

// The member order matters: course is built first, because the holder's address is asked from its
// world.
struct LineWorld {
    CourseWorld course;
    uint32_t holder;
    LineWorld(const FixtureRnw4 &r, const std::vector<uint8_t> &lines)
        : course(r, lines), holder(course.world.line_holder())
    {
        course.world.set_line_kind_order(kOrder);
    }
    void init(const CourseBuild &b) { b.init_lines(holder, course.course()); }
    // Gives 0 both for a holder without a set and for a kind whose entry was removed, so 0 means
    // that there is no line. The set is an array of 32-bit addresses indexed by kind.
    uint32_t line(int kind) const
    {
        uint32_t set = guest_get(holder, HOLDER_SET);
        return set ? guest_read_u32(set + 4u * (uint32_t)kind) : 0;
    }
    // The address comes from the accessor and not from a fixed stride, because the two stored
    // forms space their points differently.
    uint32_t point(int kind, int i) const { return sim_course_line_point(holder, line(kind), i); }
    template <typename T> T get(int kind, int i, GuestField<T> f) const { return guest_get(point(kind, i), f); }
    std::vector<uint8_t> bytes(uint32_t from, uint32_t size) const
    {
        // Guest addresses index the image directly.
        return std::vector<uint8_t>(course.world.image.begin() + from, course.world.image.begin() + from + size);
    }
};

} // namespace

// Relocation turns the block's stored offsets into guest addresses once and marks that by writing
// the block's own address into its base field. Odd headings are brought to finite values on the
// same pass.
TEST(CourseLines, AdlnStoredFormsAndRelocation)
{
    HostRoundToZero rz;
    FixtureLines lines;
    lines.lines[3] = line_through({100, 200});
    lines.lines[4] = line_through({300, 400});
    lines.lines[6] = line_through({10, 20, 30, 40});
    lines.lines[6].points[0].heading = INFINITY;
    lines.lines[6].points[1].heading = -INFINITY;
    lines.lines[6].points[2].heading = NAN;
    lines.lines[6].points[3].heading = 1.0f;
    lines.lines[6].points[3].v = -12;
    lines.lines[1].stored_count = 0;   /* removed from the set */
    lines.lines[2].stored_count = -3;  /* left alone */
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        LineWorld w(road(1000, 100, flat), fixture_adln(lines));
        // The first init changes the block, so each build gets a fresh copy.
        uint32_t block = w.course.world.lines;
        w.init(b);
        EXPECT_EQ(guest_get(block, ADLN_BASE), block);
        EXPECT_EQ(guest_get(w.holder, HOLDER_COUNT), 8u);
        EXPECT_EQ(guest_get(w.holder, HOLDER_SET), guest_get(block, ADLN_SET));
        EXPECT_EQ(guest_get(w.holder, HOLDER_VALID), 1);
        EXPECT_EQ(guest_get(w.holder, HOLDER_COURSE), w.course.course());
        EXPECT_EQ(w.line(1), 0u);
        EXPECT_NE(w.line(2), 0u);
        EXPECT_EQ(guest_get(w.line(2), LINE_POINT_COUNT), -3);
        EXPECT_EQ(bits_of(w.get(6, 0, POINT_HEADING)), 0x7F7FFFFFu) << "+inf: the largest float, + pi";
        /* -inf: the largest float's negation; pi is far below its last
         * place, which the float unit cuts away and the host's rounding
         * toward zero takes a unit off */
        EXPECT_EQ(bits_of(w.get(6, 1, POINT_HEADING)), b.name[0] == 'e' ? 0xFF7FFFFFu : 0xFF7FFFFEu);
        EXPECT_EQ(bits_of(w.get(6, 2, POINT_HEADING)), 0x7F7FFFFFu);
        EXPECT_NEAR(w.get(6, 3, POINT_HEADING), 1.0f, 1e-6);
        EXPECT_EQ(w.get(6, 3, POINT_X), 40.0f);
        EXPECT_EQ(w.get(6, 3, POINT_V), -12.0f);
        // Kinds 2, 3, 4 and 6. Kind 1 has no entry any more, while kind 2 still has one despite
        // its negative count.
        EXPECT_EQ(sim_course_count_lines(w.holder), 4);
        /* the next race start relocates nothing again */
        w.init(b);
        // Offsets added twice would point elsewhere, so reading the same x again shows that the
        // base mark was respected.
        EXPECT_EQ(w.get(6, 3, POINT_X), 40.0f);
        EXPECT_NEAR(w.get(6, 3, POINT_HEADING), 1.0f, 1e-6);
        EXPECT_EQ(guest_get(w.holder, HOLDER_SET), guest_get(block, ADLN_SET));
    }
}

// A symmetric hill gives the passes values that are easy to work out. Pass A sets each point's own
// height, distance, slopes and surface, pass B describes the segment to the next point, and pass C
// marks crests from those segments.
TEST(CourseLines, HeightsDistancesSlopesSegmentsAndCrests)
{
    HostRoundToZero rz;
    /* a hill: up at 1 in 10 to x = 100, then down again */
    auto hill = [](float x) { return x <= 100 ? x * 0.1f : (200 - x) * 0.1f; };
    FixtureRnw4 r = road(200, 50, hill);
    r.triangle_info.assign(r.triangles.size(), FixtureTriangleInfo{4, 0, {}});
    FixtureLines lines;
    lines.lines[3] = line_through({50, 100, 150});
    // One point half way up, one on the top and one half way down.
    lines.lines[4] = line_through({60, 70});
    lines.lines[5] = line_through({50, 100, 150});
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        LineWorld w(r, fixture_adln(lines));
        w.init(b);
        const float x[3] = {50, 100, 150}, height[3] = {5, 10, 5};
        const float slope = std::atan2(0.1f, 1.0f);
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(w.get(3, i, POINT_HEIGHT), height[i], 1e-4);
            // Distance follows the sections, so it is the x along the road and not the longer way
            // over the slope.
            EXPECT_NEAR(w.get(3, i, POINT_DISTANCE), x[i], 1e-3);
            EXPECT_EQ(w.get(3, i, POINT_SURFACE), 4);
            EXPECT_NEAR(w.get(3, i, POINT_BANK), 0.0f, 1e-5);
            EXPECT_NEAR(w.get(5, i, POINT_DISTANCE), x[i], 1e-3);
            EXPECT_EQ(w.get(5, i, POINT_HEIGHT), 0.0f) << "kind 5 has no heights or slopes";
            EXPECT_EQ(w.get(5, i, POINT_PITCH), 0.0f);
            EXPECT_EQ(w.get(5, i, POINT_SURFACE), 0);
        }
        EXPECT_NEAR(w.get(3, 0, POINT_PITCH), slope, 1e-5);
        EXPECT_NEAR(w.get(3, 1, POINT_PITCH), 0.0f, 1e-5) << "on the top: as high ahead as behind";
        EXPECT_NEAR(w.get(3, 2, POINT_PITCH), -slope, 1e-5);
        /* pass B: 0 -> 1 up, 1 -> 2 down, 2 -> 0 level back */
        const float length[3] = {50, 50, 100}, rise[3] = {5, -5, 0};
        for (int i = 0; i < 3; i++) {
            // Lengths are level ones: 50 for a 5 m climb, where the sloping distance would be
            // about 50.25. The last point's segment closes the line back to point 0.
            EXPECT_NEAR(w.get(3, i, POINT_SEGMENT_LENGTH), length[i], 1e-4);
            EXPECT_NEAR(w.get(3, i, POINT_RISE), rise[i], 1e-4);
            EXPECT_NEAR(w.get(3, i, POINT_SEGMENT_PITCH), std::atan2(rise[i], length[i]), 1e-5);
        }
        /* pass C: the pitch drops by more than a degree only at the top */
        EXPECT_EQ(w.get(3, 0, POINT_WORD_40), 0u);
        // The segment pitches are about 5.7, -5.7 and 0 degrees. Only the change at point 1 is a
        // fall, of about 11.4 degrees; at points 2 and 0 the pitch rises.
        EXPECT_EQ(w.get(3, 1, POINT_WORD_40), 1u);
        EXPECT_EQ(w.get(3, 2, POINT_WORD_40), 0u);
    }
}

// Lines of kinds 1, 2 and 7 are kept only if their distances start above 0 and then strictly rise;
// an equal neighbour is enough to drop the line. Kinds 3 and 6 may go back, as the last two rows
// show.
TEST(CourseLines, DropRule)
{
    HostRoundToZero rz;
    FixtureLines lines;
    lines.lines[3] = line_through({10, 20});
    lines.lines[4] = line_through({30, 40});
    const struct {
        const char *what;
        int kind;
        std::initializer_list<float> xs;
        bool kept;
    } cases[] = {
        {"kind 1 rising", 1, {10, 20, 30}, true},
        {"kind 1 going back", 1, {10, 30, 20}, false},
        {"kind 1 standing still", 1, {10, 20, 20}, false},
        {"kind 1 starting at distance 0", 1, {0, 20, 30}, false},
        {"kind 2 going back", 2, {10, 30, 20}, false},
        {"kind 7 going back", 7, {10, 30, 20}, false},
        {"kind 6 going back", 6, {10, 30, 20}, true},
        {"kind 3 going back", 3, {10, 30, 20}, true},
    };
    for (const CourseBuild &b : kCourseBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.what);
            FixtureLines l = lines;
            l.lines[c.kind] = line_through(c.xs);
            LineWorld w(road(1000, 100, flat), fixture_adln(l));
            w.init(b);
            // A dropped line loses its entry in the set, so the lookup gives 0.
            EXPECT_EQ(w.line(c.kind) != 0, c.kept);
        }
}

// Inner points of the kind-4 line move onto the nearest pit if it is at most 5 m away, and
// distances keep growing past the start line. Most pits are offset by 3 and 4 m, which makes
// exactly 5.
TEST(CourseLines, PitLane)
{
    HostRoundToZero rz;
    FixtureRnw4 r = road(5040, 630, flat, 6);
    /* the pit lane runs over the start line: 4000 ... 5000, then 100 ... */
    FixtureLines lines;
    lines.lines[3] = line_through({10, 20});
    lines.lines[4] = line_through({4000, 4200, 4400, 4600, 4800, 100, 300, 500, 3000});
    // Pits are stored in ground coordinates, so v changes sign to become z.
    auto pit = [](float x, float v, float heading) { return std::array<float, 4>{x, 0, -v, heading}; };
    r.pits = {
        pit(4003, -8 - 4, 0.5f),    /* point 0: never snapped */
        pit(4600, -8 + 5, 2.5f),    /* point 3: 5.0 m off */
        pit(4800 + 3, -8 + 4, 3.0f), /* point 4: 5.0 m off, taken ... */
        pit(4800 - 4, -8 - 3, 1.0f), /* ... the first of two as near */
        pit(100, -8 + 5.0001f, 0), /* point 5: 5.0001 m off */
        pit(3000, -8, 0),           /* the last point: never snapped */
    };
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        LineWorld w(r, fixture_adln(lines));
        w.init(b);
        // The snapped point 4 counts from its new x, 4803. Behind the start line the length of
        // 5040 is added: 100 becomes 5140 and 3000 becomes 8040.
        const float distance[9] = {4000, 4200, 4400, 4600, 4803, 5140, 5340, 5540, 8040};
        for (int i = 0; i < 9; i++)
            EXPECT_NEAR(w.get(4, i, POINT_DISTANCE), distance[i], 2e-3) << i;
        // The pit at (4003, -12) is within reach, so this shows that the first point is exempt.
        EXPECT_EQ(w.get(4, 0, POINT_X), 4000.0f);
        EXPECT_EQ(w.get(4, 3, POINT_X), 4600.0f);
        EXPECT_EQ(w.get(4, 3, POINT_V), -3.0f);
        // The stored heading is half a turn away from the pit's: 2.5 becomes about -0.64.
        EXPECT_NEAR(w.get(4, 3, POINT_HEADING), 2.5f - 3.1415925f, 1e-6) << "wrapped into one turn";
        EXPECT_EQ(w.get(4, 4, POINT_X), 4803.0f);
        EXPECT_EQ(w.get(4, 4, POINT_V), -4.0f);
        EXPECT_NEAR(w.get(4, 4, POINT_HEADING), 3.0f - 3.1415925f, 1e-6);
        // 5.0001 m is just out of reach, so x, v and distance stay as they were.
        EXPECT_EQ(w.get(4, 5, POINT_X), 100.0f);
        EXPECT_EQ(w.get(4, 5, POINT_V), -8.0f);
        EXPECT_EQ(w.get(4, 8, POINT_X), 3000.0f);
        // A pit with heading 0 lies exactly on the last point, so only the unchanged heading
        // proves that it was not taken.
        EXPECT_NEAR(w.get(4, 8, POINT_HEADING), kAlongX, 1e-6);

        // A negative index counts back from the end, so -1 is point 8.
        EXPECT_NEAR(sim_course_line_point_distance(w.holder, -1), 8040.0f, 2e-3);
        EXPECT_NEAR(sim_course_line_point_distance(w.holder, 2), 4400.0f, 2e-3);
        {
            /* a lying count: from the end wraps round as the guest's add does */
            int32_t count = guest_get(w.line(4), LINE_POINT_COUNT);
            guest_set(w.line(4), LINE_POINT_COUNT, INT32_MIN);
            EXPECT_EQ(sim_course_line_point_distance(w.holder, -1),
                      guest_get(sim_course_line_point(w.holder, w.line(4), INT32_MAX), POINT_DISTANCE));
            // Put back so that the calls below see the real nine points.
            guest_set(w.line(4), LINE_POINT_COUNT, count);
        }
        EXPECT_EQ(sim_course_line_point_field(w.holder, 4, POINT_X.offset), 4803.0f);
        // Markers of -1 show which outputs the call writes.
        float position[3] = {-1, -1, -1}, angles[3] = {-1, -1, -1};
        int32_t value = -1;
        // Slots run backwards through the line: with nine points, slot s reads point 8 - s.
        sim_course_grid_position(w.holder, 0, position, angles, &value);
        EXPECT_EQ(position[0], 3000.0f) << "slot 0 is point 8";
        sim_course_grid_position(w.holder, 8, position, angles, &value);
        EXPECT_EQ(position[0], 4000.0f) << "slot 8 is point 0";
        // The second component is v, not a height, and the heading comes back as the third angle.
        EXPECT_EQ(position[1], -8.0f);
        EXPECT_EQ(angles[0], 0.0f);
        EXPECT_NEAR(angles[2], kAlongX, 1e-6);
        EXPECT_EQ(value, 0);
    }
}

// On an arc the segment length is the size of the radius times the angle turned. Turn 1 means the
// heading grows and turn 2 that it falls, so one end is shifted by a full turn when the raw values
// run the other way: from 3 to -3 with turn 1 is 2 pi - 6 = 0.283185, not 6.
TEST(CourseLines, ArcsAndTurnBytes)
{
    HostRoundToZero rz;
    FixtureLines lines;
    lines.lines[3] = line_through({10, 20, 30});
    lines.lines[4] = line_through({10, 20});
    lines.lines[5] = line_through({10, 20});
    const struct {
        int kind;
        uint8_t turn;
        float radius, from, to;
        uint8_t prepared;
        float length; /* of the segment from point 0 to point 1 */
    } cases[] = {
        {3, 7, 40, 3.0f, -3.0f, 1, 40 * 0.283185f},        /* turn 1: a = 3 - 2 pi */
        {3, 7, 40, -3.0f, 3.0f, 1, 40 * 6.0f},             /* turn 1 already increasing */
        {3, 1, -40, -3.0f, 3.0f, 2, 40 * 0.283185f},       /* turn 2: b = 3 - 2 pi */
        {3, 2, 0, 1.0f, 0.5f, 2, 0 * 0.5f},                /* a radius of 0 turns the other way round */
        {5, 9, -40, 3.0f, -3.0f, 1, 40 * 0.283185f},       /* kind 5: always turn 1 */
        {3, 0, 40, 3.0f, -3.0f, 0, 10},                    /* straight: the chord */
    };
    for (const CourseBuild &b : kCourseBuilds)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(b.name) + " kind " + std::to_string(c.kind) + " turn " +
                         std::to_string(c.turn) + " " + std::to_string(c.from));
            FixtureLines l = lines;
            // Stored turn bytes such as 7 or 9 count only as nonzero; preparation replaces them
            // with 1 for a positive radius and 2 otherwise.
            l.lines[c.kind].points[0].turn = c.turn;
            l.lines[c.kind].points[0].radius = c.radius;
            LineWorld w(road(1000, 100, flat), fixture_adln(l));
            w.init(b);
            // Checked before the second init, which has to accept this prepared byte as its input
            // and use it for the length.
            EXPECT_EQ(w.get(c.kind, 0, POINT_TURN), c.prepared);
            /* headings of exactly these values, then the next race start */
            guest_set(w.point(c.kind, 0), POINT_HEADING, c.from);
            guest_set(w.point(c.kind, 1), POINT_HEADING, c.to);
            w.init(b);
            EXPECT_NEAR(w.get(c.kind, 0, POINT_SEGMENT_LENGTH), c.length, 2e-4);
        }
}

// Covers each step that could act twice: relocation or conversion, pit snapping, the turn bytes
// and the drop rule. Comparing whole blocks of bytes also catches changes in fields that no other
// check reads.
TEST(CourseLines, PreparingTwiceGivesTheSamePoints)
{
    HostRoundToZero rz;
    auto hill = [](float x) { return x <= 500 ? x * 0.02f : (1000 - x) * 0.02f; };
    FixtureRnw4 r = road(1000, 125, hill, 6);
    // The pit is at v = -12, so it is 2 m along and 4 m across from point 3, about 4.47 m away and
    // within reach.
    r.pits = {{402, 0, 12, 1.0f}};
    FixtureLines lines;
    lines.lines[3] = line_through({0, 100, 250, 400, 500, 650, 900});
    lines.lines[4] = line_through({100, 200, 300, 400, 500, 600, 700, 800, 950});
    lines.lines[6] = line_through({50, 150, 300, 450, 600, 750});
    // It goes back from 10 to 5, so the first run drops it and the second run meets a set without
    // it.
    lines.lines[1] = line_through({10, 5, 20});
    lines.lines[3].points[2].turn = 1;
    lines.lines[3].points[2].radius = 60;
    for (bool adln : {true, false})
        for (const CourseBuild &b : kCourseBuilds) {
            SCOPED_TRACE(std::string(b.name) + (adln ? " ADLN" : " older form"));
            std::vector<uint8_t> block = adln ? fixture_adln(lines) : fixture_old_lines(lines);
            LineWorld w(r, block);
            w.init(b);
            EXPECT_EQ(w.line(1), 0u);
            // Taken after the first init, because that one is expected to change the stored bytes.
            std::vector<uint8_t> once = w.bytes(w.course.world.lines, (uint32_t)block.size());
            std::vector<uint8_t> holder = w.bytes(w.holder, 16);
            w.init(b);
            EXPECT_EQ(w.bytes(w.course.world.lines, (uint32_t)block.size()), once);
            EXPECT_EQ(w.bytes(w.holder, 16), holder);
            EXPECT_NEAR(w.get(4, 3, POINT_X), 402.0f, 0) << "snapped both times";
        }
}

// The older form keeps 4 bytes ahead of its points and 40 bytes per point. Conversion happens in
// place and is recorded in the mark, so the next start can tell a converted block from a stored
// one.
TEST(CourseLines, OlderForm)
{
    HostRoundToZero rz;
    FixtureLines lines;
    lines.lines[3] = line_through({100, 200, 300});
    lines.lines[3].points[1].turn = 3;
    lines.lines[3].points[1].radius = -12.5f;
    lines.lines[3].points[1].heading = 1.0f;
    lines.lines[4] = line_through({100, 200, 300, 400, 500, 600, 700, 800, 900});
    lines.lines[4].points[0].value = -7;
    lines.lines[5] = line_through({10, 20});
    // Copied into the holder as it stands, although the set still has eight entries.
    lines.count_word = 77;
    // A mark is made negative once the block is converted. 0 has no negative, so it becomes -1,
    // while 12 becomes -12.
    for (int32_t mark : {0, 12})
        for (const CourseBuild &b : kCourseBuilds) {
            SCOPED_TRACE(std::string(b.name) + " mark " + std::to_string(mark));
            lines.mark = mark;
            std::vector<uint8_t> block = fixture_old_lines(lines);
            LineWorld w(road(1000, 100, flat), block);
            uint32_t at = w.course.world.lines;
            /* the work words of the kind-5 line's first point would be the
             * second point's value and distance: mark the value */
            uint32_t kind5 = at + plat_read_u32le(block.data() + 8 + 20);
            // The work words would lie at bytes 56 and 60 of a point. With a 40-byte stride these
            // are bytes 16 and 20 of the next one, its value and its distance.
            guest_write_u16(kind5 + 4 + 40 * 1 + 16, 0xA5A5u);
            w.init(b);
            EXPECT_EQ(guest_get(at, OLDLINES_MARK), mark == 0 ? -1 : -mark);
            EXPECT_EQ(guest_get(w.holder, HOLDER_COUNT), 77u);
            EXPECT_EQ(guest_get(w.holder, HOLDER_SET), at + 8);
            EXPECT_EQ(guest_get(w.holder, HOLDER_VALID), 1);
            uint32_t p1 = w.point(3, 1);
            EXPECT_EQ(p1, w.line(3) + 4 + 40);
            EXPECT_EQ(guest_get(p1, POINT_X), 200.0f);
            EXPECT_EQ(guest_get(p1, POINT_V), -8.0f);
            EXPECT_EQ(guest_get(p1, POINT_RADIUS), -12.5f);
            // The heading is stored in steps of 2 pi / 4096, about 0.00153, so the tolerance is a
            // little more than one step.
            EXPECT_NEAR(guest_get(p1, POINT_HEADING), 1.0f, 2e-3) << "1/4096 of a turn";
            // The stored 3 becomes 2 because the radius is negative.
            EXPECT_EQ(guest_get(p1, POINT_TURN), 2);
            EXPECT_NEAR(guest_get(p1, POINT_DISTANCE), 200.0f, 1e-3);
            /* passes B and C left the next point's first bytes alone */
            EXPECT_EQ(guest_get(w.point(3, 2), POINT_TURN), 0);
            EXPECT_NEAR(guest_get(w.point(3, 2), POINT_X), 300.0f, 0);
            EXPECT_EQ(guest_get(w.point(3, 2), POINT_VALUE), 0);
            // The call reports success for this form but must not write, which the two checks
            // after it confirm.
            EXPECT_EQ(sim_course_reset_line_marks(w.holder), 1);
            EXPECT_EQ(guest_read_u16(kind5 + 4 + 40 * 1 + 16), 0xA5A5u);
            EXPECT_NEAR(guest_get(kind5 + 4 + 40 * 1, POINT_DISTANCE), 20.0f, 1e-3);
            // Kinds 3, 4 and 5 are present. Counting up to the holder's 77 would run past the set.
            EXPECT_EQ(sim_course_count_lines(w.holder), 3) << "the older form's set has eight entries";
            float position[3], angles[3];
            int32_t value = 0;
            sim_course_grid_position(w.holder, 8, position, angles, &value);
            EXPECT_EQ(position[0], 100.0f);
            EXPECT_EQ(value, -7);
            /* marked: the next race start converts nothing */
            w.init(b);
            EXPECT_EQ(guest_get(p1, POINT_X), 200.0f);
            // A second conversion would have negated the mark again, turning -12 back into 12.
            EXPECT_EQ(guest_get(at, OLDLINES_MARK), mark == 0 ? -1 : -mark);
        }
}

// A holder is valid only with the kind-3 line present, which the second set lacks. The accessors
// then answer 0 or leave their outputs alone, while resetting marks and counting lines still work.
TEST(CourseLines, HolderValidityAndAccessors)
{
    HostRoundToZero rz;
    FixtureLines with;
    with.lines[3] = line_through({10, 20});
    with.lines[4] = line_through({10, 20, 30, 40, 50, 60, 70, 80, 90});
    with.lines[5] = line_through({10, 20, 30});
    FixtureLines without = with;
    // Taken out of a copy, so the two sets differ in nothing else.
    without.lines.erase(3);
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        LineWorld w(road(1000, 100, flat), fixture_adln(with));
        w.init(b);
        EXPECT_EQ(guest_get(w.holder, HOLDER_VALID), 1);
        for (int i = 0; i < 3; i++) {
            // Nonzero patterns in both work words, so that clearing just one of them would show.
            guest_set(w.point(5, i), POINT_WORK, 0, 0x11111111u);
            guest_set(w.point(5, i), POINT_WORK, 1, 0x22222222u);
        }
        guest_set(w.point(3, 0), POINT_WORK, 0, 0x33333333u);
        EXPECT_EQ(sim_course_reset_line_marks(w.holder), 1);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(w.get(5, i, POINT_WORK_0), 0u);
            EXPECT_EQ(w.get(5, i, POINT_WORK_1), 0u);
        }
        EXPECT_EQ(w.get(3, 0, POINT_WORK_0), 0x33333333u) << "only the kind-5 line's";
        EXPECT_EQ(sim_course_count_lines(w.holder), 3);

        LineWorld n(road(1000, 100, flat), fixture_adln(without));
        n.init(b);
        EXPECT_EQ(guest_get(n.holder, HOLDER_VALID), 0);
        EXPECT_EQ(sim_course_line_point_distance(n.holder, 1), 0.0f);
        EXPECT_EQ(sim_course_line_point_field(n.holder, 1, POINT_X.offset), 0.0f);
        float position[3] = {-1, -1, -1}, angles[3] = {-1, -1, -1};
        int32_t value = -1;
        sim_course_grid_position(n.holder, 0, position, angles, &value);
        EXPECT_EQ(position[0], -1.0f) << "nothing written";
        EXPECT_EQ(value, -1);
        EXPECT_EQ(sim_course_reset_line_marks(n.holder), 1) << "the marks do not need a valid holder";
        // Kinds 4 and 5 remain.
        EXPECT_EQ(sim_course_count_lines(n.holder), 2);
    }
    /* no line block at all */
    GuestWorld world;
    FixtureRnw4 r = road(1000, 100, flat);
    world.load_course(fixture_course({}, {}, r));
    uint32_t holder = world.line_holder();
    // A stale address from an earlier course must be replaced by 0, not kept.
    guest_set(holder, HOLDER_SET, 0x1234u);
    sim_course_init_lines(holder, world.course);
    EXPECT_EQ(guest_get(holder, HOLDER_SET), 0u);
    EXPECT_EQ(guest_get(holder, HOLDER_VALID), 0);
    // The missing block is passed on as address 0, which has to be treated as no block and not
    // written to.
    EXPECT_EQ(guest_read_u32(0), 0u) << "nothing written at guest address 0";
    EXPECT_EQ(sim_course_count_lines(holder), 0);
    EXPECT_EQ(sim_course_reset_line_marks(holder), 0);
}

// The car code reaches the AI's accessor only through a callback table, so the two modules need
// not call each other directly. The lambda passes holder, point and byte offset straight on, and
// without a table the hook answers 0.
TEST(CourseLines, TheCarSimulationReadsPitLanePointsThroughItsHook)
{
    HostRoundToZero rz;
    FixtureLines lines;
    lines.lines[3] = line_through({10, 20});
    lines.lines[4] = line_through({10, 20, 30});
    LineWorld w(road(1000, 100, flat), fixture_adln(lines));
    // One build is enough here, because the accessor is called the same way for both.
    w.init(kCourseBuilds[0]);
    SimCarHooks hooks = {};
    hooks.course_line_point_field = [](void *, uint32_t holder, int32_t point, uint32_t offset) {
        return sim_course_line_point_field(holder, point, offset);
    };
    sim_car_set_hooks(&hooks);
    EXPECT_EQ(sim_car_hook_course_line_point_field(w.holder, 2, POINT_X.offset), 30.0f);
    // The table is shared by later tests, so it is emptied again.
    sim_car_set_hooks(nullptr);
    EXPECT_EQ(sim_car_hook_course_line_point_field(w.holder, 2, POINT_X.offset), 0.0f);
}

// Slopes come from probes half a metre ahead, behind and to each side of the point. On the 0.8 m
// strip, 40.4 + 0.5 and 40.4 - 0.5 both fall off, so the result is 0 although the middle probe
// found the height. At x = 15.7 the probe behind still hits, and that is enough.
TEST(CourseLines, SlopeSamples)
{
    HostRoundToZero rz;
    /* ground: flat at 2 m for x 0 ... 16, z 0 ... 16, flagged 3, surface
     * kind 9; a 1-in-4 bank across z from 16 ... 17 (x 0 ... 16); a strip
     * 0.8 m wide at x 40 ... 40.8 */
    FixtureRnw4 r;
    fixture_rnw4_add_square(r, 0, 0, 16, 16, 2);
    fixture_rnw4_add_quad(r, {0, 2, 16}, {16, 2, 16}, {16, 2.25f, 17}, {0, 2.25f, 17});
    fixture_rnw4_add_square(r, 40, 0, 40.8f, 16, 2);
    // Flag value 2 turns surface kind 9 into 22, and flag value 1 comes back as the separate flag.
    r.triangle_info = {{9, 3, {}}, {9, 3, {}}, {12, 1, {}}, {12, 1, {}}};
    CourseWorld w(r);
    for (const CourseBuild &b : kCourseBuilds) {
        SCOPED_TRACE(b.name);
        const struct {
            const char *what;
            float x, v, heading;
            int result;
            float height, pitch, bank;
            uint8_t surface, flag;
        } cases[] = {
            {"flat, every probe hits", 8, -8, kAlongX, 1, 2, 0, 0, 22, 1}, /* kind 9 flagged 2: 22 */
            {"no ground", 60, -8, kAlongX, 0, 0, 0, 0, 0, 0},
            {"at the end of the course: only the probe behind hits", 15.7f, -8, kAlongX, 1, 2, 0, 0, 22, 1},
            {"ahead and behind both off a narrow strip", 40.4f, -8, kAlongX, 0, 2, 0, 0, 0, 0},
            {"at the foot of the bank", 8, -15.8f, kAlongX, 1, 2, 0, -std::atan2(0.075f, 1.0f), 22, 1},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // None of these start values is an expected result, so a call that fails is also shown
            // to write its outputs.
            float height = -1, pitch = -1, bank = -1;
            uint8_t surface = 99, flag = 99;
            ASSERT_EQ(b.sample_slopes(w.course(), c.x, c.v, 3, c.heading, &height, &pitch, &bank, &surface, &flag),
                      c.result);
            EXPECT_NEAR(height, c.height, 1e-5);
            EXPECT_NEAR(pitch, c.pitch, 1e-5);
            // At v = -15.8 the outer probe is at z = 16.3, which is 0.3 m up the bank and 0.075 m
            // higher, while the inner one is on the flat. Over the 1 m between them that is
            // atan2(0.075, 1).
            EXPECT_NEAR(bank, c.bank, 2e-3);
            EXPECT_EQ(surface, c.surface);
            EXPECT_EQ(flag, c.flag);
        }
        int32_t miss = -1;
        CourseHit hit;
        // z = 16.5 is half way up the bank: 2 + 0.5 * 0.25 = 2.125.
        EXPECT_NEAR(b.probe_height(w.course(), 8, -16.5f, 3, &miss, &hit), 2.125f, 1e-5);
        EXPECT_EQ(miss, 0);
        EXPECT_EQ(hit.surface, 12);
        // The probe starts at -3.1 + 5 = 1.9, just under the ground at 2, so it misses. The hit
        // record is optional.
        EXPECT_EQ(b.probe_height(w.course(), 8, -8, -3.1f, &miss, nullptr), 0.0f);
        EXPECT_EQ(miss, 1);
    }
}
