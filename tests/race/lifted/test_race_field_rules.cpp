/*
 * The phantom field's rules on sessions of the oval, with scripted
 * records: the native start and driving, the guest start's copies and
 * grid, the ranking of the whole field, the elimination mode and the
 * contacts of guest phantoms (checked against rigid-body sums in double).
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/lifted/race_session_state.h"
#include "sim/car/car.h"
#include "sim/core/guest_car_layout.h"
#include "tests/race/lifted/race_session_test.h"

namespace {

constexpr uint32_t kContext = 0x1C3F620u, kRace = 0x1CF8ED0u;
constexpr float kLength = SIM_TEST_OVAL_LENGTH;

// Keeps an environment variable set for one scope. It has to be declared before the Field it
// should affect, so that the session is created with the value in place and destroyed before the
// value is withdrawn. The name pointer is stored without a copy and used again in the destructor,
// so the string must outlive the object; the literals passed here do.
struct EnvSet {
    const char *name;
    EnvSet(const char *n, const char *v) : name(n) { fixture_set_env(n, v); }
    ~EnvSet() { fixture_set_env(name, nullptr); }
};

/* A session of `official` computer cars and field - official phantoms. */
struct Field {
    // Member order matters. The destructor's body destroys the session first, and then the members
    // go in reverse order, so hooks and disc still exist while the session is torn down.
    RaceHooks hooks;
    RaceDisc disc;
    RaceRequest r;
    RaceSession *s = nullptr;
    char msg[256] = {};
    Field(int official, int field, const char *const *names = nullptr)
    {
        r = disc.request(official);
        // The size counts official cars and phantoms together. Field(2, 5) therefore asks for two
        // computer cars and three phantoms, and a names array passed in must hold at least field -
        // official strings.
        r.field_size = field;
        for (int j = 0; j < field - official; j++)
            std::snprintf(r.phantom_name[j], sizeof r.phantom_name[j], "%s", names ? names[j] : "Phantom");
        s = race_session_create(disc.write().c_str(), &r, msg, sizeof msg);
        // An expectation, because gtest's fatal assertions return from the function and cannot be
        // used in a constructor. Construction can thus end with s null, which is why the tests
        // assert f.s before they touch it.
        EXPECT_NE(s, nullptr) << msg;
        // Entrant ids run through the official cars first and then the phantoms, so phantom j is
        // id official + j. With two official cars phantom 0 is id 2. Many checks below rely on
        // this mapping.
        if (s)
            for (int j = 0; j < field - official; j++)
                race_session_set_entrant(s, official + j, r.phantom_name[j], j);
    }
    ~Field() { race_session_destroy(s); }
    /* The count-down over. */
    void start() const
    {
        // Clears the count-down word and the six words at kRace + 52220. The elimination test
        // writes 10 into this same word to put the count-down back and calls start() to end it
        // again.
        guest_write_u32(kContext + 0xBC, 0);
        for (int p = 0; p < 6; p++)
            guest_write_i32(kRace + 52220 + 4 * p, 0);
    }
    // The session is held by a raw pointer that the destructor releases; a copy would release it a
    // second time.
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;
};

/* ------------------------------------------------------------------ */
/* Native phantoms                                                      */

TEST(RaceFieldNative, StartSidesAndDistances)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    Field f(2, 5);
    ASSERT_NE(f.s, nullptr);
    ASSERT_EQ(f.s->ph.native, 1u);
    // The starting distances are measured back from the first official car, so the expectation is
    // taken from where that car really stands and not from a constant.
    float p = guest_get(guest_race_car(kRace, 0), CAR_DISTANCE);
    const float side[3] = {-1.8f, 1.8f, -1.8f};
    for (int i = 0; i < 3; i++) {
        const NativePhantom &np = f.s->ph.native_phantom[i];
        // Phantoms line up 7 m apart behind car 0, and a place before distance 0 wraps to the end
        // of the lap. With car 0 at 10 m, phantom 0 is at 3 m and phantom 1 at -4 m, which becomes
        // kLength - 4.
        float want = p - 7.0f * (float)(i + 1);
        if (want < 0.0f)
            want += kLength;
        EXPECT_EQ(np.lateral, side[i]) << "phantom " << i;
        EXPECT_NEAR(np.dist, want, 1e-3f) << "phantom " << i;
        EXPECT_STREQ(np.name, "Phantom");
    }
    /* eight grid slots give the same sides: k = 2, 3, 4 */
    f.s->slot_count = 8;
    // Starting the field again on the same session makes it place the phantoms anew with the
    // changed slot count; without this call the old laterals would simply be compared with
    // themselves.
    race_session_start_field(f.s, &f.r);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(f.s->ph.native_phantom[i].lateral, side[i]) << "phantom " << i;
}

TEST(RaceFieldNative, PaceSpreadFollowingAndLaps)
{
    // Both variables must be in place before the session is created. Dropping the line keeps curve
    // speeds out of the exact paces expected below.
    EnvSet native("KIVO_PHANTOM_NATIVE", "1"), no_line("KIVO_PHANTOM_NO_LINE", "1");
    Field f(1, 12);
    ASSERT_NE(f.s, nullptr);
    f.start();
    RacePhantoms &ph = f.s->ph;
    /* far apart and above every target: each runs its own target */
    for (int i = 0; i < 11; i++) {
        // Eleven phantoms stand from 900 m down to 600 m, 30 m apart, well over the 12 m at which
        // following begins. Their speed of 100 is above each target, so one step is enough to
        // bring them down onto it.
        ph.native_phantom[i].dist = 900.0f - 30.0f * (float)i;
        ph.native_phantom[i].speed = 100.0f;
    }
    race_phantom_drive(f.s);
    // The three values fit a spread of 1.5 per index that starts again after nine phantoms: index
    // 8 gives 45 + 1.5 x 8 = 57, and index 10 gives 46.5, as index 1 would.
    EXPECT_EQ(ph.native_phantom[10].speed, 46.5f);
    EXPECT_EQ(ph.native_phantom[8].speed, 57.0f);
    EXPECT_EQ(ph.native_phantom[0].speed, 45.0f);

    /* 11.9 m behind phantom 1 runs 0.65 of the pace, 12 m behind does not
     * (phantom 0 moves first, its leader still where it was) */
    const struct {
        float gap;
        float factor;
    } follow[] = {{11.9f, 0.65f}, {12.0f, 1.0f}, {0.0f, 1.0f}, {-5.0f, 1.0f}};
    // Both phantoms are put back for each case because the previous drive moved them. At a gap of
    // 11.9 m phantom 0 stands at 488.1 m and runs 45 x 0.65 = 29.25. A gap of 0 or -5 m means that
    // nobody is ahead of it, so the full 45 applies. The other phantoms are near 600 m and beyond,
    // too far off to count as leaders.
    for (const auto &c : follow) {
        ph.native_phantom[1].dist = 500.0f;
        ph.native_phantom[1].speed = 100.0f;
        ph.native_phantom[0].dist = 500.0f - c.gap;
        ph.native_phantom[0].speed = 100.0f;
        race_phantom_drive(f.s);
        EXPECT_NEAR(ph.native_phantom[0].speed, 45.0f * c.factor, 1e-4f) << "gap " << c.gap;
    }

    /* laps 2 from lap 0: the third crossing finishes */
    guest_write_i32(kContext, 2);
    NativePhantom &np = ph.native_phantom[3];
    np.lap = 0;
    for (int crossing = 1; crossing <= 3; crossing++) {
        // Placed 0.1 m before the line at 45 m/s, the phantom crosses in any step longer than
        // about 2.2 ms. The reset is needed each round, since the crossing takes it on to the
        // start of the next lap.
        np.dist = kLength - 0.1f;
        np.speed = 45.0f;
        race_phantom_drive(f.s);
        EXPECT_EQ(np.lap, crossing);
        // With 2 laps to run, lap counts 1 and 2 still leave the phantom running, and only the
        // count of 3 exceeds the limit. From then on speed is 0 and the distance is frozen, as the
        // extra drive below confirms.
        EXPECT_EQ(np.finished, crossing == 3 ? 1u : 0u) << "crossing " << crossing;
    }
    EXPECT_EQ(np.speed, 0.0f);
    float dist = np.dist;
    race_phantom_drive(f.s);
    EXPECT_EQ(np.dist, dist) << "a finished phantom stays";
}

/* Phantoms standing while the start is held ask their line for the same
 * distances every step; each answer must still be the line's own at the
 * phantom's distance of that step, also after a contact moves it or the
 * line changes. */
TEST(RaceFieldNative, StandingPhantomsPlaceAsTheirLineSays)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    Field f(1, 4);
    ASSERT_NE(f.s, nullptr);
    RacePhantoms &ph = f.s->ph;
    // The session was not released with start(), so the start is still held. This first drive is
    // there to let the phantoms choose their line; the checks below need a valid ph.line.
    race_phantom_drive(f.s);
    ASSERT_GE(ph.line, 0);
    const uint32_t holder = kRace + 55888;
    NativePhantom &np = ph.native_phantom[0];
    // Works out the phantom's pose independently from two line points 3 m apart. A failed ASSERT
    // in here leaves the lambda alone, not the test, so the later steps still run and report under
    // their own label.
    auto expect_on_line = [&](const char *what) {
        float p[3], q[3];
        ASSERT_EQ(sim_ai_line_point_at(holder, ph.line, np.dist, p), 1) << what;
        ASSERT_EQ(sim_ai_line_point_at(holder, ph.line, np.dist + 3.0f, q), 1) << what;
        // The second line coordinate is negated to get the world's z, hence the swapped operands
        // in dz. The phantom sits lateral metres along the normal (-sn, c). For a line running
        // along +x, c is 1 and sn is 0, so x is the line's own, z is moved by lateral and the
        // heading is atan2(1, 0), a quarter turn.
        double dx = (double)q[0] - (double)p[0], dz = (double)p[1] - (double)q[1], len = std::hypot(dx, dz);
        ASSERT_GT(len, 1e-4) << what;
        double c = dx / len, sn = dz / len;
        EXPECT_EQ(np.speed, 0.0f) << what << ": the start is held";
        EXPECT_NEAR(np.x, (double)p[0] - sn * (double)np.lateral, 1e-3) << what;
        EXPECT_NEAR(np.z, -(double)p[1] + c * (double)np.lateral, 1e-3) << what;
        EXPECT_NEAR(np.heading, std::atan2(c, -sn), 1e-4) << what;
        // Compared exactly, not nearly: the stored cap has to be the very value that the curve
        // function gives for this line and distance, so one kept from another distance would show.
        EXPECT_EQ(ph.speed_cap[0], race_phantom_curve_speed(f.s, ph.line, np.dist)) << what;
    };
    /* on a bend, again standing there, moved back as a contact moves it,
     * on the other side, on the straight */
    const struct {
        // The order of the steps is the point. A repeated step must give the same answer, a move
        // of 0.8 m must be noticed, a change of side must matter with the distance unchanged, and
        // the return to 250 m follows a stay at 600 m, so an answer left from the straight would
        // be caught.
        float dist, lateral;
        const char *what;
    } steps[] = {{250.0f, -1.8f, "bend"},          {250.0f, -1.8f, "bend again"},
                 {249.2f, -1.8f, "pushed back"},   {249.2f, 1.8f, "the other side"},
                 {600.0f, 1.8f, "straight"},       {250.0f, -1.8f, "bend once more"}};
    for (const auto &c : steps) {
        np.dist = c.dist;
        np.lateral = c.lateral;
        race_phantom_drive(f.s);
        EXPECT_EQ(np.dist, c.dist) << c.what;
        expect_on_line(c.what);
    }
    /* another line at the same distance */
    float racing[3], other[3], ahead[3];
    ASSERT_EQ(sim_ai_line_point_at(holder, ph.line, 250.0f, racing), 1);
    int kind = -1;
    // Looks for a line kind that answers at both 250 m and 253 m, the two points the lambda needs,
    // and whose first point differs from the current line's. Without that difference the check
    // could not tell the two lines apart.
    for (int k = 0; k < 8 && kind < 0; k++)
        if (k != ph.line && sim_ai_line_point_at(holder, k, 250.0f, other) &&
            sim_ai_line_point_at(holder, k, 253.0f, ahead) && std::memcmp(other, racing, sizeof other) != 0)
            kind = k;
    ASSERT_GE(kind, 0);
    // The last step left the phantom at 250 m, so line and distance now differ in the line alone.
    // An answer remembered by distance only would fail here.
    ph.line = kind;
    race_phantom_drive(f.s);
    expect_on_line("another line");
}

TEST(RaceFieldNative, CurveCapAndSpeedSwitch)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    Field f(1, 3);
    ASSERT_NE(f.s, nullptr);
    /* distance 0 is the middle of a straight; the half circles begin 150 m on */
    EXPECT_EQ(race_phantom_curve_speed(f.s, 6, 50.0f), 1e9f);
    /* on the bend: 14 m/s2 across over the heading change of two 7.5 m
     * steps, sqrt(14 x 7.5 / delta) */
    for (float d : {200.0f, 250.0f, 300.0f}) {
        // Three line points 7.5 m apart give two chords, and delta is the turn between them. The
        // radius is then 7.5 / delta and the speed follows from v x v = 14 x radius. A turn of 0.1
        // rad means a radius of 75 m and a cap of about 32.4 m/s.
        float p[3][3];
        for (int k = 0; k < 3; k++)
            ASSERT_EQ(sim_ai_line_point_at(kRace + 55888, 6, d + 7.5f * (float)k, p[k]), 1);
        double h1 = std::atan2((double)(p[1][0] - p[0][0]), (double)(p[1][1] - p[0][1]));
        double h2 = std::atan2((double)(p[2][0] - p[1][0]), (double)(p[2][1] - p[1][1]));
        // The remainder brings the difference into -pi ... pi. Headings of 3.1 and -3.1 differ by
        // -6.2 as plain numbers but by only about 0.083 rad on the circle.
        double delta = std::fabs(std::remainder(h2 - h1, 2 * M_PI));
        ASSERT_GT(delta, 1e-4) << d;
        EXPECT_NEAR(race_phantom_curve_speed(f.s, 6, d), std::sqrt(14.0 * 7.5 / delta), 1e-3) << d;
    }
    // No line and no session both give 1e9, the same answer as on the straight, so a caller can
    // take the smaller of cap and pace without treating these cases apart.
    EXPECT_EQ(race_phantom_curve_speed(f.s, -1, 250.0f), 1e9f);
    EXPECT_EQ(race_phantom_curve_speed(nullptr, 6, 250.0f), 1e9f);

    const struct {
        // A text counts only if the whole of it is a positive number. "30x" is refused outright
        // instead of being read as 30, and zero, a negative value and nan also fall back to 45.
        const char *text;
        float base;
    } speeds[] = {{"abc", 45.0f}, {"0", 45.0f}, {"-5", 45.0f}, {"30x", 45.0f}, {"30", 30.0f}, {"nan", 45.0f}};
    for (const auto &c : speeds) {
        // Set inside the loop and before the field is started, since race_session_start_field is
        // where the value takes effect. All the cases share one session, so a value read once at
        // creation would fail on "30".
        EnvSet speed("KIVO_PHANTOM_SPEED", c.text);
        race_session_start_field(f.s, &f.r);
        EXPECT_EQ(f.s->ph.base_speed, c.base) << c.text;
    }
}

/* ------------------------------------------------------------------ */
/* Guest phantoms                                                       */

constexpr uint32_t kMarker = 12000; /* an entry word neither set-up nor start writes */
// The two entries lie 13792 bytes apart, so the word offsets used below, 12000, 13372 and 13380,
// all stay inside the first entry.
const uint32_t kEntries[2] = {0x1BD7710u, 0x1BDACF0u};

TEST(RaceFieldGuest, PhantomsCopyTheOpponentsEntries)
{
    for (int official : {1, 2}) {
        Field f(official, official + 3);
        ASSERT_NE(f.s, nullptr);
        ASSERT_EQ(f.s->ph.native, 0u);
        for (int k = 0; k < official; k++)
            guest_write_u32(kEntries[k] + kMarker, 0xA0 + k);
        // The markers were written after the session had already started its field once, so the
        // field is started again to have the marked entries copied.
        race_session_start_field(f.s, &f.r);
        for (int i = 0; i < 3; i++) {
            uint32_t entry = f.s->ph.guest_entry[i];
            // The copy comes from the last official car's entry: with one official car each
            // phantom carries 0xA0, with two it carries 0xA1. The word at 13380 is the exception
            // to the plain copy, as it must hold the phantom's own id.
            EXPECT_EQ(guest_read_u32(entry + kMarker), official == 1 ? 0xA0u : 0xA1u) << official << " " << i;
            EXPECT_EQ(guest_read_u32(entry + 13380), (uint32_t)(official + i));
            EXPECT_EQ(guest_read_u32(entry + 13372), 0x622B60u);
            uint32_t car = f.s->ph.guest_car[i];
            // Guest phantom cars follow one another at a stride of 4256 bytes, so phantom 1's car
            // is at 0x1D17738.
            EXPECT_EQ(car, 0x1D16698u + 4256u * (uint32_t)i);
            EXPECT_EQ(guest_read_u32(car + 248), 0x1D10000u);
            EXPECT_EQ(guest_read_u32(car + 256), 0x1D1DA50u);
        }
    }
}

/* The course data's cell of the grid table. */
uint32_t grid_cell()
{
    // Returns the address of the cell that holds the table pointer, not the table itself, so that
    // a test can see the pointer being replaced. A negative index selects the single cell at c +
    // 92; otherwise it picks a 32-byte record and the word 24 bytes into it, 88 bytes from the
    // base for index 2.
    int32_t v = guest_read_i32(0xBCD230u);
    uint32_t c = guest_read_u32(guest_read_u32(0xBCD184u) + 220u);
    return v < 0 ? c + 92u : guest_read_u32(c + 156u) + 32u * (uint32_t)v + 24u;
}

TEST(RaceFieldGuest, GridExtensionPitchAndRefusal)
{
    Field f(2, 6);
    ASSERT_NE(f.s, nullptr);
    uint32_t cell = grid_cell(), table = guest_read_u32(cell);
    ASSERT_NE(table, 0u);
    // A copy of the first twelve 16-byte slots, taken before anything is changed. It is the clean
    // state that each case below starts from.
    std::vector<uint8_t> slots(16 * 12);
    guest_copy_out(slots.data(), table, slots.size());

    /* slots 0 and 1 put on the racing line `pitch` apart; measured pitches
     * outside 5 ... 12 m become 8 */
    const struct {
        float pitch, used;
    } pitches[] = {{4.0f, 8.0f}, {6.0f, 6.0f}, {12.0f, 12.0f}, {14.0f, 8.0f}};
    for (const auto &c : pitches) {
        // Each start points the cell at the extended table, so both the slots and the pointer are
        // put back first. Otherwise the next case would measure the previous case's extension.
        guest_copy_in(table, slots.data(), slots.size());
        guest_write_u32(cell, table);
        float back = 100.0f, front = back + c.pitch;
        float p[3];
        for (int k = 0; k < 2; k++) {
            // Slot 0 gets the point further along and slot 1 the one at 100 m, as on a grid where
            // the first slot is in front. The words are written as p[0], p[2], -p[1], the order
            // the guest table uses.
            ASSERT_EQ(sim_ai_line_point_at(kRace + 55888, 6, k ? back : front, p), 1);
            guest_write_f32(table + 16 * k, p[0]);
            guest_write_f32(table + 16 * k + 4, p[2]);
            guest_write_f32(table + 16 * k + 8, -p[1]);
        }
        f.s->slot_count = 2;
        ::testing::internal::CaptureStderr();
        race_session_start_field(f.s, &f.r);
        std::string log = ::testing::internal::GetCapturedStderr();
        char want[128];
        std::snprintf(want, sizeof want, "phantom grid table: slots=2 -> 6 at 01e30900 (v=%d) pitch=%.2f base=%.1f",
                      guest_read_i32(0xBCD230u), (double)c.used, (double)back);
        EXPECT_NE(log.find(want), std::string::npos) << log;
        EXPECT_EQ(guest_read_u32(cell), 0x1E30900u);
        /* slot 2 lies one pitch behind slot 1 on the line */
        ASSERT_EQ(sim_ai_line_point_at(kRace + 55888, 6, back - c.used, p), 1);
        EXPECT_NEAR(guest_read_f32(0x1E30900u + 32), p[0], 1e-3f);
        EXPECT_NEAR(guest_read_f32(0x1E30900u + 40), -p[1], 1e-3f);
    }

    // A single slot has no neighbour to measure a pitch from. The start then logs the refusal and
    // leaves the cell pointing at the course's own table, which is why that pointer was restored
    // first.
    guest_copy_in(table, slots.data(), slots.size());
    guest_write_u32(cell, table);
    f.s->slot_count = 1;
    ::testing::internal::CaptureStderr();
    race_session_start_field(f.s, &f.r);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("phantom grid table: refused slots=1 want=6"), std::string::npos) << log;
    EXPECT_EQ(guest_read_u32(cell), table);
}

TEST(RaceFieldGuest, LargerFieldsRunNative)
{
    ::testing::internal::CaptureStderr();
    // Seven phantoms run native although no environment variable asks for it. Capturing has to
    // begin before this line because the message is written while the session is being created.
    Field f(6, 13);
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(f.s, nullptr);
    EXPECT_EQ(f.s->ph.native, 1u);
    EXPECT_NE(log.find("race: 7 phantoms run native"), std::string::npos) << log;
}

TEST(RaceFieldGuest, PositionTrace)
{
    EnvSet trace("KIVO_PHANTOM_POS_TRACE", "1");
    Field f(2, 4);
    ASSERT_NE(f.s, nullptr);
    ::testing::internal::CaptureStderr();
    // Frames are counted from 0, so 121 steps are the fewest that reach f=120, the latest frame
    // looked for below. With two official cars, id 2 is the first phantom, which is why i=2 is
    // reported as one.
    for (int k = 0; k < 121; k++)
        race_session_step(f.s);
    std::string log = ::testing::internal::GetCapturedStderr();
    for (const char *wanted : {"rank: n=4 spd=", " ph0: spd=", " wheels off c=", " aiobj off: st=", " | ph: st=",
                               " | 1", " prog=", "pos table: f=0 id=0 official name=", "pos table: f=30 id=3 phantom name=Phantom",
                               "phantom pace: f=120 i=2 kind=phantom", "phantom xyz: f=0 i=1 kind=official",
                               "phantom state: f=0 placed=2 rolling_start=0"})
        EXPECT_NE(log.find(wanted), std::string::npos) << wanted;
}

/* ------------------------------------------------------------------ */
/* Ranking                                                              */

RacePositionEntry row(int id, int official, int finished, int eliminated, int time, float total, int position = 0)
{
    // Value-initialised, so the fields not set here, among them the guest car address, start at
    // zero and not at whatever the stack held.
    RacePositionEntry e{};
    e.id = id;
    e.official = official;
    e.finished = finished;
    e.eliminated = eliminated;
    e.finish_time = time;
    e.total = total;
    e.position = position;
    return e;
}

/* An official car's row: the game's comparison reads its car. */
RacePositionEntry official_row(int id, uint32_t car, float total)
{
    // Unlike a plain row, this one must name a real guest car and its race, because two official
    // cars are compared by what the guest memory says and not by their totals.
    RacePositionEntry e = row(id, 1, 0, 0, 0, total);
    e.car = car;
    e.car_race = kRace;
    return e;
}

TEST(RaceFieldRanking, ScriptedTables)
{
    Field f(2, 3);
    ASSERT_NE(f.s, nullptr);
    /* car 1 ahead on the road, car 0 ahead by the totals */
    uint32_t car0 = guest_race_car(kRace, 0), car1 = guest_race_car(kRace, 1);
    guest_set(car0, CAR_LAPS, 1);
    guest_set(car0, CAR_DISTANCE, 100.0f);
    guest_set(car1, CAR_LAPS, 1);
    guest_set(car1, CAR_DISTANCE, 300.0f);
    // In the first table the pairwise rules run in a circle: car 1 beats car 0 by the road, car 0
    // beats the phantom by 5000 to 2000, and the phantom beats car 1 by 2000 to 10. The expected
    // order is thus tied to how the ranking walks the table, so a general sort put in its place
    // may give another answer.
    const struct {
        const char *name;
        std::vector<RacePositionEntry> rows;
        // order[k] is the id at place k. In the table of equal times, id 2 leads on 6000 despite
        // its place byte of 9, ids 1 and 3 tie on time and byte and go by id, and id 0 comes last
        // on byte 3.
        std::vector<int> order;
    } cases[] = {
        {"two official cars by the game, a phantom by the total",
         {official_row(0, car0, 5000), official_row(1, car1, 10), row(2, 0, 0, 0, 0, 2000)},
         {1, 0, 2}},
        {"a NaN total is level with none",
         {row(0, 0, 0, 0, 0, NAN), row(1, 0, 0, 0, 0, 30), row(2, 0, 0, 0, 0, 20)},
         {0, 1, 2}},
        {"eliminated below a finished car and a running one",
         {row(0, 0, 0, 1, 0, 900), row(1, 0, 1, 0, 5000, 10), row(2, 0, 0, 0, 0, 20)},
         {1, 2, 0}},
        {"among eliminated cars the same rules",
         {row(0, 0, 0, 1, 0, 10), row(1, 0, 0, 1, 0, 30), row(2, 0, 0, 0, 0, 5)},
         {2, 1, 0}},
        {"equal finish times by place byte, then id",
         {row(0, 0, 1, 0, 7000, 0, 3), row(1, 0, 1, 0, 7000, 0, 2), row(2, 0, 1, 0, 6000, 0, 9),
          row(3, 0, 1, 0, 7000, 0, 2)},
         {2, 1, 3, 0}},
        {"a phantom level with another by id", {row(0, 0, 0, 0, 0, 250.5f), row(1, 0, 0, 0, 0, 250.5f)}, {0, 1}},
        {"running by total", {row(0, 0, 0, 0, 0, 10), row(1, 0, 0, 0, 0, 30), row(2, 0, 0, 0, 0, 20)}, {1, 2, 0}},
        {"one entry", {row(0, 0, 0, 0, 0, 1)}, {0}},
    };
    /* each table ranked after a table of its size ranked the other way
     * round, and again after itself: the order is the table's alone */
    for (const auto &c : cases) {
        int n = (int)c.rows.size();
        // Run 0 starts from the expected order reversed, run 1 from the result of run 0, and run 2
        // from a damaged order. In the first table {1, 0, 2} becomes {2, 0, 2}, where id 1 is
        // missing and id 2 stands twice; the ranking must recover from that too.
        for (int again = 0; again < 3; again++) {
            RacePositions &p = f.s->pos;
            if (again == 0) {
                for (int k = 0; k < n; k++)
                    p.rank_order[k] = (uint8_t)c.order[(size_t)(n - 1 - k)];
                p.rank_count = n;
            } else if (again == 2) {
                p.rank_order[0] = (uint8_t)(n - 1); /* not an order of the table */
            }
            // The rows are copied in again for each run because the ranking writes its result into
            // them: merged receives the place counted from 1, so row order[0] ends with 1.
            for (int k = 0; k < n; k++)
                p.entry[k] = c.rows[(size_t)k];
            race_rank_positions(f.s, n);
            ASSERT_EQ(p.rank_count, n) << c.name;
            for (size_t k = 0; k < c.order.size(); k++) {
                EXPECT_EQ(p.rank_order[k], c.order[k]) << c.name << " place " << k << " run " << again;
                EXPECT_EQ(p.entry[c.order[k]].merged, (int)k + 1) << c.name;
            }
        }
    }
    race_rank_positions(f.s, 0);
    EXPECT_EQ(f.s->pos.rank_count, 0);
}

TEST(RaceFieldRanking, NativePhantomsAgainstOfficialCars)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    Field f(2, 4);
    ASSERT_NE(f.s, nullptr);
    uint32_t car0 = guest_race_car(kRace, 0), car1 = guest_race_car(kRace, 1);
    guest_set(car0, CAR_LAPS, 1);
    guest_set(car0, CAR_DISTANCE, 300.0f);
    guest_set(car1, CAR_LAPS, 1);
    guest_set(car1, CAR_DISTANCE, 100.0f);
    /* phantom 2 level with car 0, phantom 3 ahead of both */
    f.s->ph.native_phantom[0].lap = 1;
    f.s->ph.native_phantom[0].dist = 300.0f;
    f.s->ph.native_phantom[1].lap = 1;
    f.s->ph.native_phantom[1].dist = 400.0f;
    uint8_t ids[8];
    // Phantom 3 leads at 400 m, car 0 and phantom 2 are level at 300 m and go by id, and car 1 is
    // last at 100 m. The player's rank below counts from 0 and the guest car's place from 1, hence
    // 1 and 2 for the same car.
    ASSERT_EQ(race_session_rank_ids(f.s, ids, 8), 4);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], 2);
    EXPECT_EQ(ids[3], 1);
    EXPECT_EQ(race_session_player_rank(f.s), 1);
    EXPECT_EQ(guest_get(car0, CAR_PLACE), 2) << "the guest car told its place";
    EXPECT_STREQ(race_session_phantom_name(f.s, 1), "Phantom");
    EXPECT_STREQ(race_session_phantom_name(f.s, 2), "");
    // Ids outside the field are refused with 0, while a null name for a valid id is accepted and
    // leaves the name empty.
    EXPECT_EQ(race_session_set_entrant(f.s, 100, "x", 0), 0);
    EXPECT_EQ(race_session_set_entrant(f.s, -1, "x", 0), 0);
    std::string longer(200, 'n');
    ASSERT_EQ(race_session_set_entrant(f.s, 3, longer.c_str(), 7), 1);
    EXPECT_EQ(std::strlen(race_session_phantom_name(f.s, 1)), 95u) << "95 characters kept";
    ASSERT_EQ(race_session_set_entrant(f.s, 3, nullptr, 7), 1);
    EXPECT_STREQ(race_session_phantom_name(f.s, 1), "");
    EXPECT_EQ(custom_eliminate_car(f.s, 100, 1, 4, 0), 0) << "ids from 100 are never handled";

    /* a course of length 0 counts laps as 1,000,000 m; so do 1 and NaN */
    uint32_t surface = guest_read_u32(guest_read_u32(guest_read_u32(kContext + 0x80) + 4) + 0xDC);
    // With an unusable length a lap still has to outweigh any distance, so car 0 at lap 1 and 300
    // m totals 1,000,300. The expected value is formed in float as well, which allows an exact
    // comparison.
    for (float length : {0.0f, 1.0f, NAN}) {
        guest_write_f32(surface + 20, length);
        RacePositionEntry rows[4];
        ASSERT_EQ(race_session_copy_positions(f.s, rows, 4), 4);
        for (const RacePositionEntry &e : rows)
            EXPECT_EQ(e.total, (float)e.lap * 1000000.0f + e.distance) << "length " << length << " id " << e.id;
    }
    /* a car count word beyond the six cars or below 0: no rebuild, no fault */
    for (int32_t count : {7, -1}) {
        guest_set(kRace, RACE_CAR_COUNT, count);
        RacePositionEntry rows[4];
        EXPECT_EQ(race_session_copy_positions(f.s, rows, 4), 4) << count;
        f.s->pos.positions_final = 1;
        // With positions_final set, just the upper bound is checked: whatever the count word says,
        // no more than the caller's four rows may be reported.
        EXPECT_LE(race_session_copy_positions(f.s, rows, 4), 4) << count;
        f.s->pos.positions_final = 0;
    }
}

TEST(RaceFieldRanking, FinishesLatchOnce)
{
    Field f(2, 3);
    ASSERT_NE(f.s, nullptr);
    uint32_t car1 = guest_race_car(kRace, 1);
    guest_set(kRace, RACE_CLOCK, 30000u);
    guest_set(car1, CAR_FINISHED, 1);
    race_session_update_positions(f.s);
    // Car 1 is the first to finish, so its order is 1. Its time is 20000 below the clock: 30000
    // gives 10000. If the time were worked out again at 60000 it would become 40000.
    EXPECT_EQ(f.s->pos.finish_order[1], 1);
    EXPECT_EQ(f.s->pos.entry[1].finish_time, 10000);
    guest_set(kRace, RACE_CLOCK, 60000u);
    // Both the flag and the clock are changed, so the entry can keep its values only if the first
    // finish was stored and is not derived again from the guest car.
    guest_set(car1, CAR_FINISHED, 0);
    race_session_update_positions(f.s);
    EXPECT_EQ(f.s->pos.entry[1].finish_time, 10000);
    EXPECT_EQ(f.s->pos.entry[1].finished, 1);
}

/* ------------------------------------------------------------------ */
/* Elimination                                                          */

/* The player and four native phantoms at laps and distances of their own. */
struct Elim : Field {
    Elim(const char *const *names = nullptr) : Field(1, 5, names) { start(); }
    // Index 0 is the player's guest car and index j + 1 is native phantom j, matching the entrant
    // ids. The session must exist and run native phantoms, so tests create the EnvSet first and
    // assert s before calling this.
    void place(const int laps[5], const float dist[5]) const
    {
        uint32_t car0 = guest_race_car(kRace, 0);
        guest_set(car0, CAR_LAPS, (int16_t)laps[0]);
        guest_set(car0, CAR_DISTANCE, dist[0]);
        for (int j = 0; j < 4; j++) {
            s->ph.native_phantom[j].lap = laps[j + 1];
            s->ph.native_phantom[j].dist = dist[j + 1];
        }
    }
    std::string check() const
    {
        ::testing::internal::CaptureStderr();
        // The elimination check judges the ranking, so the positions have to be brought up to date
        // first; otherwise it would decide on where the cars were before place().
        race_session_update_positions(s);
        custom_check_elimination(s);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST(RaceFieldElimination, EveryOtherLapOfTheLeader)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    Elim e;
    ASSERT_NE(e.s, nullptr);
    const float dist[5] = {500, 400, 300, 200, 100};
    int laps[5] = {1, 1, 1, 1, 1};
    e.place(laps, dist);
    custom_arm_elimination(e.s, 1);
    EXPECT_EQ(guest_read_i32(kContext), 0) << "laps to run cleared";
    // This first check notes the lap on which the mode was armed. Counting from lap 1, the
    // eliminations then fall on laps 3 and 5, while laps 2, 4 and 6 pass without one.
    EXPECT_NE(e.check().find("custom modes: elim armed at lap=1 (first lap not counted)"), std::string::npos);
    std::vector<int> eliminated_at;
    for (int lap = 2; lap <= 6; lap++) {
        for (int &l : laps)
            l = lap;
        // All cars share the lap, so the distances alone order them: id 4 at 100 m goes on lap 3
        // and id 3 at 200 m on lap 5. Id 4 is native phantom 3, the one checked at the end.
        e.place(laps, dist);
        int before = e.s->elim.eliminated_count;
        e.check();
        if (e.s->elim.eliminated_count > before)
            eliminated_at.push_back(lap);
    }
    EXPECT_EQ(eliminated_at, (std::vector<int>{3, 5}));
    EXPECT_EQ(e.s->elim.eliminated[4], 1u) << "the last car first";
    EXPECT_EQ(e.s->elim.eliminated[3], 1u);
    EXPECT_EQ(race_session_elim_serial(e.s), 2);
    EXPECT_EQ(e.s->ph.native_phantom[3].finished, 1u) << "a native phantom stops as finished";
}

TEST(RaceFieldElimination, PlayerLastOfThreeFailsAndTheRaceEnds)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    const char *names[4] = {"Anna", "Bert", "", "Dora"};
    Elim e(names);
    ASSERT_NE(e.s, nullptr);
    race_session_set_entrant(e.s, 0, "me", 0);
    int laps[5] = {1, 1, 1, 1, 1};
    const float dist[5] = {250, 500, 400, 300, 200};
    e.place(laps, dist);
    custom_arm_elimination(e.s, 1);
    e.check();
    for (int &l : laps)
        l = 3;
    e.place(laps, dist);
    // The leader jumps from lap 1 to lap 3 without a check on lap 2. Dora at 200 m is behind the
    // player at 250 m, so she goes and not the player.
    e.check(); /* the last of five goes: phantom 3 ("Dora") */
    ASSERT_EQ(e.s->elim.eliminated[4], 1u);
    EXPECT_STREQ(e.s->elim.message, "Dora eliminated, 4 left");
    /* an empty name: the banner's unknown driver, the message's "car" */
    e.s->ph.native_phantom[2].dist = 50.0f;
    for (int &l : laps)
        l = 5;
    e.place(laps, dist);
    // Repeated after place(), which has just written 300 m back. At 50 m the unnamed phantom is
    // behind the player's 250 m; without this line the player would be last and go on lap 5
    // already.
    e.s->ph.native_phantom[2].dist = 50.0f;
    e.check();
    ASSERT_EQ(e.s->elim.eliminated[3], 1u);
    EXPECT_STREQ(e.s->elim.message, "car eliminated, 3 left");
    EXPECT_STREQ(e.s->elim.banner_name, "UNKNOWN DRIVER");
    EliminationStatus st;
    ASSERT_EQ(race_session_elimination_status(e.s, &st), 1);
    // The recent names run from the newest to the oldest and are in capitals, as are the other
    // banner names, while the message keeps the name as it was entered.
    EXPECT_STREQ(st.recent_names[0], "UNKNOWN DRIVER");
    EXPECT_STREQ(st.recent_names[1], "DORA");
    EXPECT_EQ(st.running, 3);
    EXPECT_EQ(st.last_id, 0);
    EXPECT_EQ(st.player_last, 1);
    EXPECT_STREQ(st.last_name, "ME");

    int32_t serial = race_session_elim_serial(e.s);
    for (int &l : laps)
        l = 7;
    e.place(laps, dist);
    e.s->ph.native_phantom[2].dist = 50.0f;
    // Running are Anna at 500 m, Bert at 400 m and the player at 250 m, so this time the player is
    // last. That ends the race in place of a normal elimination, and the serial therefore does not
    // move.
    std::string log = e.check();
    EXPECT_NE(log.find("custom modes: player failed running=3 lap=7"), std::string::npos) << log;
    EXPECT_EQ(race_session_elim_serial(e.s), serial);
    EXPECT_STREQ(e.s->elim.message, "Eliminated. Winner: Bert") << "the running car nearest the end";
    EXPECT_EQ(e.s->elim.over, 1);
    EXPECT_EQ(e.s->elim.banner_state, 3);
    // Taking the flag also clears it, so a failure is reported to the caller once. The running
    // count and the lap stay readable afterwards.
    EXPECT_EQ(race_session_take_player_failed(e.s), 1);
    EXPECT_EQ(race_session_take_player_failed(e.s), 0);
    EXPECT_EQ(race_session_player_failed_running(e.s), 3);
    EXPECT_EQ(race_session_player_failed_lap(e.s), 7);
    EXPECT_EQ(race_session_player_eliminated(e.s), 1);
}

TEST(RaceFieldElimination, FinalDuelAndSingleCar)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    Elim e;
    ASSERT_NE(e.s, nullptr);
    int laps[5] = {2, 2, 2, 2, 2};
    const float dist[5] = {500, 400, 300, 200, 100};
    e.place(laps, dist);
    custom_arm_elimination(e.s, 1);
    // Marks the three rear phantoms by hand so that the player and phantom 0 are left for the
    // duel, without driving through the laps that would remove them. The check that follows notes
    // lap 2 as the arming lap.
    for (int id : {4, 3, 2})
        e.s->elim.eliminated[id] = 1;
    e.check();
    for (int &l : laps)
        l = 3;
    e.place(laps, dist);
    // At lap 3 the player leads by 500 m to 400 m and wins. The banner state is 2 for this win,
    // against 3 for the player's failure above.
    std::string log = e.check();
    EXPECT_NE(log.find("custom modes: final lap 3 player first, win"), std::string::npos) << log;
    EXPECT_EQ(e.s->elim.banner_state, 2);
    EXPECT_EQ(e.s->elim.over, 1);
    EXPECT_EQ(e.s->ph.native_phantom[0].finished, 0u);
    /* a second winner changes nothing */
    int32_t frame = e.s->elim.banner_frame;
    // Names the other car as winner once the race is already over. The unchanged banner frame
    // shows that the first decision stands.
    custom_declare_winner(e.s, 1);
    EXPECT_EQ(e.s->elim.banner_frame, frame);
    EXPECT_EQ(e.s->ph.native_phantom[0].finished, 0u);

    /* one running car is the winner at the first check */
    custom_arm_elimination(e.s, 1);
    // The flags are set after arming, leaving the player alone, so the very next check has a
    // winner without another lap. The player was given no entrant name here, hence the unknown
    // driver on the banner.
    for (int id : {1, 2, 3, 4})
        e.s->elim.eliminated[id] = 1;
    e.check();
    EXPECT_EQ(e.s->elim.over, 1);
    EXPECT_EQ(e.s->elim.banner_state, 2);
    EXPECT_STREQ(e.s->elim.banner_name, "UNKNOWN DRIVER");

    /* the test actions do nothing while disarmed or in the count-down */
    custom_arm_elimination(e.s, 0);
    EXPECT_EQ(race_session_request_strike(e.s), 0);
    custom_arm_elimination(e.s, 1);
    guest_write_u32(kContext + 0xBC, 10);
    EXPECT_EQ(race_session_request_fail(e.s), 0);
    e.start();
    // The answer of 5 matches the whole field, although four cars were marked as eliminated before
    // the mode was armed again. The earlier marks therefore no longer count.
    EXPECT_EQ(race_session_request_fail(e.s), 5);
    EXPECT_EQ(race_session_player_eliminated(e.s), 1);
}

/* ------------------------------------------------------------------ */
/* Contacts                                                             */

/* Two guest cars laid out by hand: identity axes, a spec of half length
 * 2, width 1.8 and the given masses. */
struct Pair {
    uint32_t a, b;
    Pair(const RaceSession *s, float ma, float mb)
    {
        a = guest_race_car(kRace, 0);
        b = s->ph.guest_car[0];
        for (uint32_t car : {a, b}) {
            // Clears the eighteen words from 272 to 340 before two of them are set to 1, so that
            // nothing the session start left there can turn or move the cars in the sums below.
            for (uint32_t k = 272; k < 344; k += 4)
                guest_write_f32(car + k, 0.0f);
            guest_write_f32(car + 272, 1.0f);
            guest_write_f32(car + 288, 1.0f);
            // The masses differ only because each car has a spec of its own; with one shared spec,
            // b's values would overwrite those of a.
            uint32_t spec = guest_car_spec(car);
            guest_write_f32(spec + 0, 2.0f);
            guest_write_f32(spec + 8, 1.8f);
            guest_write_f32(spec + 72, car == a ? ma : mb);
            // A finished car takes no part in contacts. The flag is cleared here, so a case that
            // wants a finished car must set it after the Pair is built.
            guest_set(car, CAR_FINISHED, 0);
        }
    }
    void put(uint32_t car, float x, float v, float h, float vx, float vv) const
    {
        guest_set(car, CAR_POSITION, 0, x);
        guest_set(car, CAR_POSITION, 1, v);
        guest_set(car, CAR_POSITION, 2, h);
        guest_set(car, CAR_VELOCITY, 0, vx);
        guest_set(car, CAR_VELOCITY, 1, vv);
    }
};

TEST(RaceFieldContact, RigidBodyResponse)
{
    Field f(1, 2);
    ASSERT_NE(f.s, nullptr);
    ASSERT_NE(f.s->ph.guest_car[0], 0u);
    for (float e : {0.0f, 0.5f, 1.0f}) {
        Pair p(f.s, 1200.0f, 800.0f);
        /* B 3 m ahead along x, 0.5 m across: overlapping along x */
        p.put(p.a, 10.0f, 20.0f, 0.0f, 30.0f, 1.0f);
        // The overlap along x is 1 m; across, half widths of 0.9 each less 0.5 would leave 1.3 m.
        // The contact is expected along x, the direction of the smaller overlap. Cars are placed
        // anew for each restitution because the contact moves them.
        p.put(p.b, 13.0f, 20.5f, 0.0f, 20.0f, 0.0f);
        // Primes the drawing triple with the car's own place, the third word being -v. The shift
        // of 0.5 can then be checked there as well, which keeps the drawn car from lagging behind
        // the pushed one.
        guest_write_f32(p.b + 2184, 13.0f);
        guest_write_f32(p.b + 2192, -20.5f);
        ASSERT_EQ(race_phantom_resolve_contact(f.s, p.a, p.b, 0, 0, "player-phantom", e), 1) << e;
        /* overlap along x: 2 + 2 - 3 = 1, each pushed 0.5 */
        EXPECT_NEAR(guest_get(p.a, CAR_POSITION, 0), 9.5f, 1e-5f);
        EXPECT_NEAR(guest_get(p.b, CAR_POSITION, 0), 13.5f, 1e-5f);
        EXPECT_EQ(guest_get(p.b, CAR_POSITION, 1), 20.5f) << "no move across N";
        EXPECT_NEAR(guest_read_f32(p.b + 2184), 13.5f, 1e-5f) << "the drawing triple's first word";
        EXPECT_EQ(guest_read_f32(p.b + 2192), -20.5f) << "and its third, by -dv";
        double ma = 1200, mb = 800, va = 30, vb = 20;
        // The usual impulse along the normal, without a spin term despite the 0.5 m offset. For e
        // = 0.5: j = 1.5 x 10 / (1/1200 + 1/800) = 7200, so A drops from 30 to 24 and B rises from
        // 20 to 29. They part at 5, half of the closing 10, and the momentum stays 52000.
        double j = (1.0 + (double)e) * (va - vb) / (1 / ma + 1 / mb);
        double wa = va - j / ma, wb = vb + j / mb;
        EXPECT_NEAR(guest_get(p.a, CAR_VELOCITY, 0), wa, 1e-3) << e;
        EXPECT_NEAR(guest_get(p.b, CAR_VELOCITY, 0), wb, 1e-3) << e;
        double momentum = ma * (double)guest_get(p.a, CAR_VELOCITY, 0) + mb * (double)guest_get(p.b, CAR_VELOCITY, 0);
        // The wide tolerance allows for float velocities multiplied by masses around a thousand
        // and compared with a total of 52000.
        EXPECT_NEAR(momentum, ma * va + mb * vb, 1.0) << e;
        double rel = (double)guest_get(p.b, CAR_VELOCITY, 0) - (double)guest_get(p.a, CAR_VELOCITY, 0);
        EXPECT_NEAR(rel, (double)e * (va - vb), 1e-3) << "restitution " << e;
        EXPECT_EQ(guest_get(p.a, CAR_VELOCITY, 1), 1.0f) << "across N unchanged";
        EXPECT_NEAR(guest_get(p.a, CAR_FORWARD_SPEED), wa, 1e-3) << "the car's axes take the new velocity";
        EXPECT_NEAR(guest_get(p.a, CAR_SPEED), std::sqrt(wa * wa + 1.0), 1e-3);
    }
}

TEST(RaceFieldContact, CarsThatDoNotTouch)
{
    Field f(1, 2);
    ASSERT_NE(f.s, nullptr);
    const struct {
        // Each case spoils one condition of a pair that would otherwise touch. At 15 m the centres
        // are 5 m apart, more than the two half diagonals of about 2.19 m together. Centres 0.04 m
        // apart give no usable direction to push in.
        const char *name;
        float bx, bv, bh;
        int finished;
    } cases[] = {{"heights 2.1 apart", 11.0f, 20.0f, 2.1f, 0},
                 {"centres 0.04 apart", 10.04f, 20.0f, 0.0f, 0},
                 {"beyond both radii", 15.0f, 20.0f, 0.0f, 0},
                 {"a finished car", 11.0f, 20.0f, 0.0f, 1},
                 {"NaN position", NAN, 20.0f, 0.0f, 0}};
    for (const auto &c : cases) {
        Pair p(f.s, 1000.0f, 1000.0f);
        p.put(p.a, 10.0f, 20.0f, 0.0f, 10.0f, 0.0f);
        p.put(p.b, c.bx, c.bv, c.bh, 0.0f, 0.0f);
        guest_set(p.b, CAR_FINISHED, (uint8_t)c.finished);
        EXPECT_EQ(race_phantom_resolve_contact(f.s, p.a, p.b, 0, 0, "player-phantom", 0.5f), 0) << c.name;
        EXPECT_EQ(guest_get(p.a, CAR_POSITION, 0), 10.0f) << c.name;
        EXPECT_EQ(guest_get(p.a, CAR_VELOCITY, 0), 10.0f) << c.name;
    }
    /* moving apart: pushed, no impulse */
    Pair p(f.s, 1000.0f, 1000.0f);
    // A follows at 5 while B draws away at 9, so the gap is already opening. The overlap of 1 m is
    // still shared out as 0.5 each, but an impulse here would pull the cars together, so both
    // speeds must stay as they were.
    p.put(p.a, 10.0f, 20.0f, 0.0f, 5.0f, 0.0f);
    p.put(p.b, 13.0f, 20.0f, 0.0f, 9.0f, 0.0f);
    EXPECT_EQ(race_phantom_resolve_contact(f.s, p.a, p.b, 0, 0, "player-phantom", 0.5f), 1);
    EXPECT_NEAR(guest_get(p.a, CAR_POSITION, 0), 9.5f, 1e-5f);
    EXPECT_EQ(guest_get(p.a, CAR_VELOCITY, 0), 5.0f);
    EXPECT_EQ(guest_get(p.b, CAR_VELOCITY, 0), 9.0f);
}

} // namespace

/* ------------------------------------------------------------------ */
/* What the view and the map read of the phantoms                      */

namespace {

TEST(RaceFieldQueries, NativePhantomPosesSpeedsAndDots)
{
    EnvSet native("KIVO_PHANTOM_NATIVE", "1");
    Field f(2, 5);
    ASSERT_NE(f.s, nullptr);
    ASSERT_EQ(f.s->ph.native, 1u);
    NativePhantom &np = f.s->ph.native_phantom[1];
    np.x = 3.0f;
    np.y = 4.0f;
    np.z = -5.0f;
    np.heading = 0.5f;
    np.speed = 12.5f;
    float pos[3], m[9];
    RaceWheelSlot wheels[4];
    // Fills the slots with 0xFF so that the zeros checked below must have been written by the call
    // and were not there by chance.
    std::memset(wheels, 0xFF, sizeof wheels);
    ASSERT_EQ(race_session_phantom_pose(f.s, 1, pos, m, wheels), 1);
    EXPECT_EQ(pos[0], 3.0f);
    EXPECT_EQ(pos[1], 4.0f);
    EXPECT_EQ(pos[2], -5.0f);
    /* turned about the vertical: rows (c, 0, -s), (0, 1, 0), (s, 0, c) */
    const double c = std::cos(0.5), sn = std::sin(0.5);
    const double want[9] = {c, 0, -sn, 0, 1, 0, sn, 0, c};
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(m[k], want[k], 1e-6) << "element " << k;
    for (const RaceWheelSlot &w : wheels) {
        EXPECT_EQ(w.steer_bits, 0u);
        EXPECT_EQ(w.spin, 0.0f);
        EXPECT_EQ(w.travel, 0.0f);
    }
    // Each output of the pose may be left out; the return value still tells whether the phantom
    // exists.
    EXPECT_EQ(race_session_phantom_pose(f.s, 1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(race_session_native_phantom_speed(f.s, 1), 12.5f);
    EXPECT_EQ(race_session_phantom_car_address(f.s, 1), 0u) << "native phantoms have no car";

    /* the map: official cars first, then the phantoms */
    float x = 0, z = 0;
    // Map indices put the two official cars first, so phantom 1 is dot 3. The result of 3 happens
    // to equal the index but is the kind of dot: it turns to 2 once the phantom has finished.
    EXPECT_EQ(race_session_map_dot(f.s, 2 + 1, &x, &z), 3);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(z, -5.0f);
    np.finished = 1;
    EXPECT_EQ(race_session_map_dot(f.s, 2 + 1, nullptr, nullptr), 2);

    // The field has phantoms 0 to 2, so 3 is the first index past the end that still lies in the
    // range of possible phantoms, and RACE_PHANTOM_MAX is past that range too.
    struct Out {
        int32_t phantom;
    } outside[] = {{-1}, {3}, {RACE_PHANTOM_MAX}};
    for (const Out &o : outside) {
        EXPECT_EQ(race_session_phantom_pose(f.s, o.phantom, pos, m, wheels), 0) << o.phantom;
        EXPECT_EQ(race_session_native_phantom_speed(f.s, o.phantom), 0.0f) << o.phantom;
        // Phantom -1 is left out because 2 + (-1) is index 1, the dot of an official car that does
        // exist.
        if (o.phantom >= 0) {
            EXPECT_EQ(race_session_map_dot(f.s, 2 + o.phantom, &x, &z), 0) << o.phantom;
        }
    }
    EXPECT_EQ(race_session_map_dot(f.s, -1, &x, &z), 0);
    EXPECT_EQ(race_session_phantom_pose(nullptr, 0, pos, m, wheels), 0);
    EXPECT_EQ(race_session_native_phantom_speed(nullptr, 0), 0.0f);
    EXPECT_EQ(race_session_map_dot(nullptr, 0, &x, &z), 0);

    /* the racing line of the drawing is the line the phantoms drive */
    RacePhantoms &ph = f.s->ph;
    race_phantom_drive(f.s);
    ASSERT_GE(ph.line, 0);
    /* a kind whose answer at 250 m is not the racing line's */
    const uint32_t holder = kRace + 55888;
    float racing[3], p[3] = {};
    ASSERT_EQ(sim_ai_line_point_at(holder, 6, 250.0f, racing), 1);
    int kind = -1, found = 0;
    for (int k = 0; k < 8 && kind < 0; k++) {
        found = sim_ai_line_point_at(holder, k, 250.0f, p);
        // A kind with no answer at 250 m also counts as different. In that case the drawing query
        // must likewise report nothing, which the comparison with found covers.
        if (!found || std::memcmp(p, racing, sizeof p) != 0)
            kind = k;
    }
    ASSERT_GE(kind, 0);
    ph.line = kind;
    float got[3];
    ASSERT_EQ(race_session_line_point(f.s, 250.0f, got), found);
    if (found) {
        EXPECT_EQ(got[0], p[0]);
        // The query returns world coordinates: the line's third word becomes the height and its
        // second, negated, becomes z.
        EXPECT_EQ(got[1], p[2]);
        EXPECT_EQ(got[2], -p[1]);
    }
}

TEST(RaceFieldQueries, GuestPhantomsPoseAsTheirCars)
{
    Field f(2, 4);
    ASSERT_NE(f.s, nullptr);
    ASSERT_EQ(f.s->ph.native, 0u);
    for (int j = 0; j < 2; j++) {
        uint32_t car = race_session_phantom_car_address(f.s, j);
        ASSERT_NE(car, 0u) << j;
        EXPECT_EQ(car, f.s->ph.guest_car[j]);
        float pos[3], m[9], want_pos[3], want_m[9];
        RaceWheelSlot wheels[4], want_wheels[4];
        ASSERT_EQ(race_session_phantom_pose(f.s, j, pos, m, wheels), 1);
        ASSERT_EQ(race_session_pose_from_car(car, f.s->ph.wheel_ref[j], want_pos, want_m, want_wheels), 1);
        // Compared byte for byte, since a guest phantom's pose should come from the same
        // conversion as any car's, with this phantom's own wheel reference, and not merely be
        // close to it.
        EXPECT_EQ(std::memcmp(pos, want_pos, sizeof pos), 0);
        EXPECT_EQ(std::memcmp(m, want_m, sizeof m), 0);
        EXPECT_EQ(std::memcmp(wheels, want_wheels, sizeof wheels), 0);
        EXPECT_EQ(race_session_native_phantom_speed(f.s, j), 0.0f);

        /* blend factor 1: the map dot is the current body reference */
        guest_write_f32(car + 1364, 1.0f);
        guest_write_f32(car + 2184, 10.0f);
        // The two references get different x values, 10 and 20 + j. With the factor at 1 the one
        // at 2184 drops out of the blend, so a dot at 10 would mean that the ends were swapped.
        guest_write_f32(car + 2212, 20.0f + (float)j);
        float x = 0;
        EXPECT_EQ(race_session_map_dot(f.s, 2 + j, &x, nullptr), sim_car_control_class(car));
        EXPECT_EQ(x, 20.0f + (float)j);
    }
    EXPECT_EQ(race_session_phantom_car_address(f.s, 2), 0u);
    // Index 4 is 2 official cars plus phantom 2, one past the two phantoms of this field.
    EXPECT_EQ(race_session_map_dot(f.s, 4, nullptr, nullptr), 0);
}

} // namespace
