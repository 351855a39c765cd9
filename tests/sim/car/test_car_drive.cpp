/*
 * From the engine to the tyres: the rev limiter and the economy figure,
 * free revving of the electric drive, the driveline's wheel marks, locks
 * and slots, the hybrid drive's motor curve and charge modes, and the
 * planar sum of a car with no load on its wheels.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

// Each table pairs two builds of one routine under a name. The tests loop over the pair with the
// same inputs and the same expectations, and stream the name into most failure texts so that the
// failing twin can be told apart.
const Twin<float (*)(uint32_t, float)> kOutput[] = {{"exact", sim_engine_output_torque}, {"native-float", sim_engine_output_torque_nf}};
const Twin<void (*)(uint32_t)> kEconomy[] = {{"exact", sim_engine_update_economy}, {"native-float", sim_engine_update_economy_nf}};
const Twin<void (*)(uint32_t)> kDriveline[] = {{"exact", sim_drive_update_driveline}, {"native-float", sim_drive_update_driveline_nf}};
const Twin<float (*)(uint32_t, float)> kMotor[] = {{"exact", sim_drive_motor_torque_at}, {"native-float", sim_drive_motor_torque_at_nf}};
const Twin<float (*)(uint32_t)> kHybrid[] = {{"exact", sim_drive_hybrid_torque}, {"native-float", sim_drive_hybrid_torque_nf}};

// The two patterns differ in the top bit alone, so as floats they have the same size and opposite
// signs. They are compared as bits, because a value that is merely close does not count as a
// sentinel.
const uint32_t kLockSentinel = 0x47BF67FF, kFreeSentinel = 0xC7BF67FF;

/* An engine of 300 N m at full throttle with 20 N m of friction,
 * limited at 7000 rpm, no boost and no power cap. */
void engine(const FrameCar &t, int16_t rpm)
{
    // This is 1/60 s cut off toward zero. The literal 1.0f / 60.0f rounds to the nearest float and
    // would give 0x3C888889, one unit higher.
    guest_set(t.car, CAR_STEP, float_of(0x3C888888));
    // Step and inverse step are separate fields, so a test that changes one by hand must keep the
    // other in line with it.
    guest_set(t.car, CAR_INV_STEP, 60.0f);
    guest_set(t.spec, SPEC_TOP_RPM, uint16_t(7000));
    guest_set(t.car, CAR_ENGINE_RPM, rpm);
    // The same speed in radians per second: 3000 rpm gives about 314.16. The two fields are
    // independent in memory, so both are filled from the one argument.
    guest_set(t.car, CAR_ENGINE_SPEED, float(rpm) * 2.0f * float(kPi) / 60.0f);
    // The full torque is net of friction. Throttle therefore scales 300 + 20 = 320, and friction
    // comes off afterwards: half throttle gives 0.5 x 320 - 20 = 140 N m, and a closed throttle
    // gives -20.
    guest_set(t.car, CAR_FULL_TORQUE, 300.0f);
    guest_set(t.car, CAR_FRICTION_TORQUE, 20.0f);
}

} // namespace

// The limiter is a latch with a wide release band. It engages at the limit and lets go once the
// rpm is more than 500 below it, so the same rpm can give either result depending on what came
// before.
TEST(CarEngineOutput, RevLimiterHoldsUntil500rpmBelowTheLimit)
{
    // Kept in scope to the end of the test, so that the setup and both twins run under the same
    // rounding.
    HostRoundToZero rz;
    /* one car's rpm over successive frames, and what the limiter gives */
    struct Step {
        int16_t rpm;
        bool cut;
    };
    // The order matters. 6900 passes before the limit is reached, 7000 engages the cut, 6600 and
    // even 6500 stay cut, and 6499 releases it. The second 6900 shows that the release lasts until
    // the limit is reached again.
    const Step steps[] = {{6900, false}, {7000, true}, {7200, true}, {6600, true}, {6500, true}, {6499, false}, {6900, false}};
    for (const auto &b : kOutput) {
        // One car serves the whole sequence, because the latch lives in its memory. With a fresh
        // car per step, 6600 would no longer be a case of a cut carried over.
        FrameCar t;
        engine(t, 0);
        for (const Step &s : steps) {
            // The integer rpm is all that changes between steps. The engine speed stays at the 0
            // that the setup gave it, so the limiter has to decide from this field.
            guest_set(t.car, CAR_ENGINE_RPM, s.rpm);
            float torque = b.fn(t.car, 0.5f);
            if (s.cut)
                EXPECT_EQ(torque, -20.0f) << b.name << " " << s.rpm;
            else
                EXPECT_NEAR(torque, 0.5f * 320.0f - 20.0f, 1e-4f) << b.name << " " << s.rpm;
        }
    }
}

// The figure is sampled by a countdown and covers just the fuel and distance since the last
// sample. The cases fix the units and the ends of the scale, where a division by almost nothing
// has to be avoided.
TEST(CarEngineOutput, EconomyFigureEveryThirtyFrames)
{
    HostRoundToZero rz;
    struct Case {
        // Written to the guest's unit setting before the call. Unit 3 divides by distance, so no
        // distance gives the cap of 999. Units 0 to 2 show 0 for almost no distance, and unit 0
        // shows 999 when no fuel was used.
        int32_t unit;
        // Amounts since the last sample, not totals. They are added to bases of 1 litre and 100 m
        // below. Floats near 100 lie less than a hundredth of a millimetre apart, so even 0.0005 m
        // survives the addition.
        float litres, metres;
        int16_t figure;
    };
    const Case cases[] = {
        {3, 0.5f, 10000.0f, 50},   /* 5 l per 100 km, in tenths */
        {3, 0.5f, 0.0005f, 999},   /* under a millimetre: the most it shows */
        {3, 0.0f, 0.0f, 999},
        {0, 0.5f, 0.005f, 0},      /* under a centimetre: nothing */
        {1, 0.5f, 0.005f, 0},
        {2, 0.5f, 0.005f, 0},
        {0, 0.0f, 500.0f, 999},    /* no fuel burned */
    };
    for (const auto &b : kEconomy) {
        for (const Case &k : cases) {
            FrameCar t;
            guest_write_i32(0x6244E8, k.unit);
            // A marker that none of the cases expects as a result. If it is still there after the
            // first call, the figure was left alone.
            guest_set(t.car, CAR_ECONOMY, int16_t(-7));
            // Two calls from a sample: the first takes the counter to 1 and changes nothing else
            // that is checked, the second uses it up, computes the figure and reloads it with 30.
            guest_set(t.car, CAR_ECONOMY_COUNTER, int8_t(2));
            guest_set(t.car, CAR_FUEL_BURNED, 1.0f + k.litres);
            guest_set(t.car, CAR_FUEL_AT_SAMPLE, 1.0f);
            guest_set(t.car, CAR_TRAVELLED, 100.0f + k.metres);
            guest_set(t.car, CAR_DISTANCE_AT_SAMPLE, 100.0f);
            b.fn(t.car); /* not yet */
            EXPECT_EQ(guest_get(t.car, CAR_ECONOMY), -7) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_ECONOMY_COUNTER), 1) << b.name;
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_ECONOMY), k.figure) << b.name << " unit " << k.unit << " " << k.metres;
            EXPECT_EQ(guest_get(t.car, CAR_ECONOMY_COUNTER), 30) << b.name;
            // The sample also moves the baselines up to the present totals. Without that the next
            // figure would average over everything since the start and not over the last thirty
            // frames.
            EXPECT_EQ(guest_get(t.car, CAR_FUEL_AT_SAMPLE), 1.0f + k.litres) << b.name;
            EXPECT_EQ(guest_get(t.car, CAR_DISTANCE_AT_SAMPLE), 100.0f + k.metres) << b.name;
        }
    }
}

// With the battery full there is nowhere to put energy, so free revving must give just what the
// plain engine output gives at the same throttle, and the stored charge must not move.
TEST(CarElectricDrive, FreeRevvingOnAFullBattery)
{
    HostRoundToZero rz;
    // An index picks the twin here, because each round needs a matching pair of functions: the
    // engine output and the free-rev torque.
    for (int nf = 0; nf < 2; nf++) {
        // The expected torque comes from the engine routine itself, about 0.3 x 320 - 20 = 76 N m,
        // so the two can be compared for equality. The inner block ends the first car's life
        // before the second is set up.
        float reference;
        {
            FrameCar t;
            engine(t, 3000);
            reference = (nf ? sim_engine_output_torque_nf : sim_engine_output_torque)(t.car, 0.3f);
        }
        FrameCar t;
        engine(t, 3000);
        guest_write_f32(0x8438DC, 40.0f); /* the battery's capacity */
        // Equal to the capacity written just before, which is what makes the battery full.
        guest_set(t.car, CAR_BATTERY, 40.0f);
        guest_set(t.car, CAR_THROTTLE, 0.3f);
        float torque = (nf ? sim_drive_free_rev_torque_nf : sim_drive_free_rev_torque)(t.car);
        EXPECT_EQ(torque, reference) << nf;
        // The throttle asked for must arrive in this field bit for bit, with no rounding on the
        // way.
        EXPECT_EQ(guest_read_u32(t.car + 1432), bits_of(0.3f)) << nf;
        EXPECT_EQ(guest_get(t.car, CAR_BATTERY), 40.0f) << nf;
    }
}

// The drive kind decides which axle is marked as driven and which as merely coupled. The marks are
// added to the wheel's flag byte, and they need a closed clutch.
TEST(CarDriveline, WheelMarksByDriveKind)
{
    HostRoundToZero rz;
    /* front wheels (layout end >= 1) and rear wheels (end < 0); 0x08 driven, 0x04 coupled */
    struct Case {
        uint8_t kind;
        uint8_t front, rear;
    };
    // Kind 0 drives the rear alone, kinds 1 and 9 the front alone. Kind 2 drives the front and
    // couples the rear, while 3, 7 and 10 drive the rear and couple the front.
    const Case cases[] = {{0, 0x00, 0x08}, {1, 0x08, 0x00}, {2, 0x08, 0x04}, {3, 0x04, 0x08},
                          {7, 0x04, 0x08}, {9, 0x08, 0x00}, {10, 0x04, 0x08}};
    for (const auto &b : kDriveline) {
        for (const Case &k : cases) {
            FrameCar t;
            engine(t, 3000);
            guest_set(t.spec, SPEC_DRIVE_KIND, k.kind);
            // State 1 closes the clutch. Without it no wheel would be marked, as the last part of
            // this test shows.
            guest_set(t.car, CAR_CLUTCH_STATE, uint8_t(1));
            guest_set(t.car, CAR_GEAR, uint8_t(1));
            guest_write_u8(t.wheel(0) + 70, 0x01); /* bits already set stay */
            b.fn(t.car);
            // Wheel 0 started with bit 0x01, so kind 1 must leave 0x08 | 0x01 = 0x09. Wheel 1
            // started clear and shows the mark by itself.
            EXPECT_EQ(guest_read_u8(t.wheel(0) + 70), k.front | 0x01) << b.name << " kind " << int(k.kind);
            EXPECT_EQ(guest_read_u8(t.wheel(1) + 70), k.front) << b.name << " kind " << int(k.kind);
            EXPECT_EQ(guest_read_u8(t.wheel(2) + 70), k.rear) << b.name << " kind " << int(k.kind);
            EXPECT_EQ(guest_read_u8(t.wheel(3) + 70), k.rear) << b.name << " kind " << int(k.kind);
        }
        /* an open clutch marks nothing */
        FrameCar t;
        // Kind 2 marks all four wheels when the clutch is closed, so four zeros here can be put
        // down to the clutch, which this car leaves open.
        guest_set(t.spec, SPEC_DRIVE_KIND, uint8_t(2));
        b.fn(t.car);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(guest_read_u8(t.wheel(i) + 70), 0) << b.name;
    }
}

// A locked centre makes both slots one body: one speed, with the torque halved between them.
// Unlocked, the slots keep different speeds and the torque need only add up.
TEST(CarDriveline, LockedCentreTurnsBothSlotsTogether)
{
    HostRoundToZero rz;
    struct Case {
        float coefficient;
        // The lock's state from the frame before. With coefficient 1, latch 1 stays locked while
        // latch 0 stays open, although the two slots start from the same speeds in both cases.
        uint8_t latch;
        bool locked;
    };
    /* kind 4: coefficient 1 is the lock sentinel; the latch keeps the lock */
    const Case cases[] = {{1.0f, 1, true}, {1.0f, 0, false}, {0.5f, 0, false}};
    for (const auto &b : kDriveline) {
        for (const Case &k : cases) {
            FrameCar t;
            engine(t, 3000);
            guest_set(t.spec, SPEC_DRIVE_KIND, uint8_t(4));
            guest_set(t.spec, SPEC_COUPLING, k.coefficient);
            // The ratio of gear 2, the gear engaged below. Full throttle gives 300 N m from the
            // engine, so 300 x 3 = 900 N m reaches the centre.
            guest_set(t.spec, SPEC_RATIO, 2, 3.0f);
            guest_set(t.spec, SPEC_SLOT_INERTIA, 0, 1.0f);
            guest_set(t.spec, SPEC_SLOT_INERTIA, 1, 1.0f);
            guest_set(t.spec, SPEC_DIFF_KIND, 0, uint8_t(1));
            guest_set(t.spec, SPEC_DIFF_KIND, 1, uint8_t(1));
            guest_set(t.car, CAR_CLUTCH_STATE, uint8_t(1));
            guest_set(t.car, CAR_GEAR, uint8_t(2));
            guest_set(t.car, CAR_THROTTLE, 1.0f);
            guest_set(t.car, CAR_LOCK_LATCH, k.latch);
            // The slots start apart, so that equal speeds afterwards must come from the lock and
            // not from the setup.
            guest_set(t.car, CAR_SLOT_SPEED, 0, 10.0f);
            guest_set(t.car, CAR_SLOT_SPEED, 1, 12.0f);
            b.fn(t.car);
            const float I = 300.0f * 3.0f;
            if (k.locked) {
                // Compared as bits: locked slots share one value, they do not just come close to
                // each other.
                EXPECT_EQ(guest_read_u32(t.car + 1588), guest_read_u32(t.car + 1584)) << b.name;
                // 900 N m on a joint inertia of 2 for 1/60 s adds 7.5, so the result is 17.5. The
                // common speed starts from slot 0's 10 and not from the mean of 11.
                EXPECT_NEAR(guest_read_f32(t.car + 1584), 10.0f + I / 2.0f / 60.0f, 1e-3f) << b.name;
                EXPECT_EQ(guest_read_f32(t.car + 1592), I * 0.5f) << b.name;
                EXPECT_EQ(guest_read_f32(t.car + 1596), I * 0.5f) << b.name;
                EXPECT_EQ(guest_get(t.car, CAR_LOCK_LATCH), 1) << b.name;
            } else {
                // The open centre must not bring the speeds together, even with a coefficient of
                // 1.
                EXPECT_NE(guest_read_u32(t.car + 1588), guest_read_u32(t.car + 1584)) << b.name;
                /* the whole torque goes to slot 1 through the open centre */
                EXPECT_EQ(guest_read_f32(t.car + 1596) + guest_read_f32(t.car + 1592), I) << b.name;
            }
            // This is the engine's torque before the gear ratio, so it is 300 and not 900, locked
            // or not.
            EXPECT_EQ(guest_get(t.car, CAR_DRIVE_TORQUE), 300.0f) << b.name;
        }
    }
}

// The lock function answers in two ways. With a lock torque in the spec it can return one of the
// two sentinels, and without one it returns a degree of locking that grows with the slip and stops
// at 1.
TEST(CarDriveline, LimitedSlipSentinelsAreExact)
{
    HostRoundToZero rz;
    const Twin<float (*)(uint32_t, float, float, float)> lock[] = {{"exact", sim_drive_lsd_lock}, {"native-float", sim_drive_lsd_lock_nf}};
    for (const auto &b : lock) {
        FrameCar t;
        // Any sentinel case needs this to be non-zero. The second half of the test clears it to
        // reach the proportional branch.
        guest_set(t.spec, SPEC_COUPLING_TORQUE, 50.0f);
        guest_set(t.car, CAR_GEAR, uint8_t(1));         /* reverse would turn the torque round */
        guest_set(t.car, CAR_CLUTCH_STATE, uint8_t(0)); /* clutch open: locked */
        EXPECT_EQ(bits_of(b.fn(t.car, 100.0f, 0.0f, 0.0f)), kLockSentinel) << b.name;
        guest_write_u8(0x62030A, 1); /* coasting frees the differential */
        EXPECT_EQ(bits_of(b.fn(t.car, -100.0f, 0.0f, 0.0f)), kFreeSentinel) << b.name;
        // Cleared again, since the byte would otherwise carry over into the proportional cases
        // below.
        guest_write_u8(0x62030A, 0);
        /* without a lock torque a full lock is 1.0, a partial one the slip times the coefficient */
        guest_set(t.spec, SPEC_COUPLING_TORQUE, 0.0f);
        // The slip is the difference in slot speed: (12 - 10) x 0.25 = 0.5. The clutch is still
        // set open here, but with no lock torque that does not bring back the sentinel.
        guest_set(t.spec, SPEC_COUPLING, 0.25f);
        guest_write_f32(0x62030C, 1.0f);
        guest_set(t.car, CAR_SLOT_SPEED, 0, 10.0f);
        guest_set(t.car, CAR_SLOT_SPEED, 1, 12.0f);
        EXPECT_EQ(b.fn(t.car, 100.0f, 0.0f, 0.0f), 0.5f) << b.name;
        // A slip of 20 would give 20 x 0.25 = 5, so this checks the cap at 1.
        guest_set(t.car, CAR_SLOT_SPEED, 1, 30.0f);
        EXPECT_EQ(b.fn(t.car, 100.0f, 0.0f, 0.0f), 1.0f) << b.name;
    }
}

// The rates are stored as whole percentages and turned into fractions on the first call. Later
// calls work from the fractions, so a change to the source bytes after that has no effect.
TEST(CarDriveline, CouplingRatesAreCopiedOncePerImage)
{
    HostRoundToZero rz;
    for (int nf = 0; nf < 2; nf++) {
        FrameCar t;
        engine(t, 3000);
        guest_set(t.spec, SPEC_TRANSMISSION, uint8_t(1));
        // Percentages: 50, 20, 80 and 5 must come out as 0.5, 0.2, 0.8 and 0.05.
        guest_write_u8(0x6220F4, 50);
        guest_write_u8(0x6220F5, 20);
        guest_write_u8(0x622100, 80);
        guest_write_u8(0x622101, 5);
        auto coupled = nf ? sim_gearbox_coupled_torque_nf : sim_gearbox_coupled_torque;
        coupled(t.car);
        EXPECT_NEAR(guest_read_f32(0x6220F8), 0.5f, 1e-7f) << nf;
        EXPECT_NEAR(guest_read_f32(0x6220FC), 0.2f, 1e-7f) << nf;
        EXPECT_NEAR(guest_read_f32(0x622104), 0.8f, 1e-7f) << nf;
        EXPECT_NEAR(guest_read_f32(0x622108), 0.05f, 1e-7f) << nf;
        // Non-zero once the copy is done.
        EXPECT_NE(guest_read_u8(0x62210C), 0) << nf;
        // Changed after the copy was made. The next call must still show 0.5; a second copy would
        // show 0.9.
        guest_write_u8(0x6220F4, 90);
        coupled(t.car);
        EXPECT_NEAR(guest_read_f32(0x6220F8), 0.5f, 1e-7f) << nf;
        /* an open clutch couples the engine straight through */
        EXPECT_EQ(guest_get(t.car, CAR_COUPLING_RATIO), 1.0f) << nf;
    }
}

// The motor's torque follows a different piecewise curve for each engine band. The cases take
// points on the flat, falling and fading stretches and past the end, where the torque is 0.
TEST(CarHybridDrive, MotorCurveByEngineBand)
{
    HostRoundToZero rz;
    struct Case {
        uint8_t band;
        float rpm, torque;
    };
    // In band 3 the torque is flat at 1000 rpm, follows a constant over rpm at 1400 (about 340.9),
    // and is about 153.7 at 3000. At 6000 it has faded to 500/600 of 72.8, about 60.7. In band 1
    // the drop at 700 counts 300 rpm, so the slope starts at 400.
    const Case cases[] = {
        {3, 1000.0f, 399.83994f},
        {3, 1400.0f, 477275.56f / 1400.0f},
        {3, 3000.0f, ((68.0f - 1500.0f * 0.0015454552f) * 716.19995f * 9.7999992f) / 3000.0f},
        {3, 6000.0f, (500.0f / 600.0f) * 72.80474f},
        {3, 7000.0f, 0.0f},
        {1, 300.0f, 349.85992f},
        {1, 700.0f, 349.85992f - 300.0f * 0.07212182f},
        {2, 3000.0f, 315844.13f / 3000.0f},
        {0, 5800.0f, (200.0f / 400.0f) * 56.400734f},
        {0, 6100.0f, 0.0f},
    };
    for (const auto &b : kMotor) {
        for (const Case &k : cases) {
            FrameCar t;
            guest_set(t.spec, SPEC_ENGINE_BAND, k.band);
            // The curve depends on the size of the speed alone. Turning backwards must give the
            // same torque, with the same sign.
            for (float sign : {1.0f, -1.0f}) {
                /* a hundredth of an rpm above the point keeps off the band edges */
                float speed = sign * (k.rpm + 0.01f) * 6.283185f / 60.0f;
                // The relative part follows the size of the torque, and the fixed part serves the
                // zero cases. Together they also cover the added hundredth of an rpm, which at
                // 1400 rpm moves the torque by about 0.0024.
                EXPECT_NEAR(b.fn(t.car, speed), k.torque, k.torque * 2e-5f + 3e-3f)
                    << b.name << " band " << int(k.band) << " rpm " << k.rpm;
            }
        }
    }
}

// The mode depends on the charge and on the mode before it. Each border has separate values for
// going up and down, so a charge hovering near one does not flip the mode every frame.
TEST(CarHybridDrive, ChargeModeHysteresis)
{
    HostRoundToZero rz;
    struct Case {
        uint8_t mode;
        float charge;
        uint8_t after;
    };
    // Between 0.72 and 0.78 both mode 0 and mode 1 hold, so the earlier mode decides. Mode 1 goes
    // to 0 at 0.79 and to 2 at 0.12, and mode 2 returns to 1 at 0.26. Even at 0.90, mode 2 stops
    // at 1 first.
    const Case cases[] = {
        {0, 0.80f, 0}, {0, 0.72f, 0}, {0, 0.70f, 1}, {0, 0.05f, 1}, /* one change a call */
        {1, 0.50f, 1}, {1, 0.79f, 0}, {1, 0.78f, 1}, {1, 0.12f, 2},
        {2, 0.20f, 2}, {2, 0.26f, 1}, {2, 0.90f, 1},
    };
    for (const auto &b : kHybrid) {
        for (const Case &k : cases) {
            FrameCar t;
            engine(t, 0);
            guest_set(t.spec, SPEC_TRANSMISSION, uint8_t(3));
            guest_set(t.car, CAR_BATTERY_CHARGE, k.charge);
            guest_set(t.car, CAR_CHARGE_MODE, k.mode);
            b.fn(t.car);
            EXPECT_EQ(guest_get(t.car, CAR_CHARGE_MODE), k.after) << b.name << " mode " << int(k.mode) << " charge " << k.charge;
            float charge = guest_get(t.car, CAR_BATTERY_CHARGE);
            // The call may itself move energy in or out, so the charge is read back and has to
            // remain a fraction.
            EXPECT_GE(charge, 0.0f) << b.name;
            EXPECT_LE(charge, 1.0f) << b.name;
        }
    }
}

// Runs the whole hybrid drive for two seconds from four starting states. Charge range and NaN are
// checked on every frame; the two flags add checks on the settled state where it is known.
TEST(CarHybridDrive, StatesOfTheDrive)
{
    HostRoundToZero rz;
    /* car speed, pedals, gear and what the drive must show */
    struct Case {
        const char *what;
        float speed, throttle, brake, charge;
        uint8_t gear;
        bool engine_target_cap; /* the generator heads for the engine's speed cap */
        bool no_motor_drive;    /* the motor adds no drive torque */
    };
    const Case cases[] = {
        {"standstill charge", 0.0f, 0.5f, 0.9f, 0.5f, 1, true, true},
        {"standing, pedals off", 0.0f, 0.0f, 0.0f, 0.9f, 1, false, false},
        {"cruising full charge", 25.0f, 0.3f, 0.0f, 1.0f, 1, false, false},
        {"empty battery", 10.0f, 1.0f, 0.0f, 0.0f, 1, false, false},
    };
    for (const auto &b : kHybrid) {
        for (const Case &k : cases) {
            FrameCar t;
            engine(t, 0);
            guest_set(t.spec, SPEC_TRANSMISSION, uint8_t(3));
            guest_set(t.spec, SPEC_ENGINE_BAND, uint8_t(3));
            guest_set(t.spec, SPEC_IDLE_RPM, 800);
            guest_set(t.spec, SPEC_RATIO, k.gear, 3.0f);
            guest_set(t.car, CAR_GEAR, k.gear);
            guest_set(t.car, CAR_FORWARD_SPEED, k.speed);
            // Keeps the driveline's speed in step with the road speed at 0.3 m per radian: 25 m/s
            // gives about 83.3 rad/s. A mismatch would start the run from a contradictory state.
            guest_set(t.car, CAR_SLOT_SPEED, 0, k.speed / 0.3f);
            guest_set(t.car, CAR_THROTTLE_PEDAL, k.throttle);
            guest_set(t.car, CAR_THROTTLE, k.throttle);
            guest_set(t.car, CAR_BRAKE_PEDAL, k.brake);
            guest_set(t.car, CAR_BATTERY_CHARGE, k.charge);
            // Only the empty battery starts in mode 2. The standstill case sits at exactly 0.5,
            // which is not below the border, and starts in mode 0.
            guest_set(t.car, CAR_CHARGE_MODE, uint8_t(k.charge < 0.5f ? 2 : 0));
            float torque = 0.0f;
            // 120 frames of 1/60 s give the engine and generator time to reach their targets. The
            // checks inside are fatal, so the first bad frame ends the test and does not fill the
            // log.
            for (int f = 0; f < 120; f++) {
                torque = b.fn(t.car);
                float charge = guest_get(t.car, CAR_BATTERY_CHARGE);
                ASSERT_GE(charge, 0.0f) << b.name << " " << k.what;
                ASSERT_LE(charge, 1.0f) << b.name << " " << k.what;
                ASSERT_FALSE(std::isnan(torque)) << b.name << " " << k.what;
            }
            if (k.engine_target_cap) {
                /* the target is the band's 5000 rpm cap; the generator's
                 * target 3.5 times that is clipped to 1047.1974, which
                 * puts the engine at a 3.5th of it */
                EXPECT_NEAR(guest_get(t.car, CAR_BATTERY), 1047.1974f, 1e-2f) << b.name << " " << k.what;
                // 1047.1974 / 3.5 is about 299.2 rad/s, or 2857 rpm, well short of the 5000 rpm
                // cap. In this drive the battery field checked just before holds the generator's
                // speed, while the charge has a field of its own.
                EXPECT_NEAR(guest_get(t.car, CAR_ENGINE_SPEED), 1047.1974f / 3.5f, 1e-2f) << b.name << " " << k.what;
            }
            if (k.no_motor_drive) {
                // An upper bound alone: a torque that holds the car back is allowed, one that
                // drives it is not.
                EXPECT_LE(torque, 1e-3f) << b.name << " " << k.what;
            }
        }
    }
}

// With no load on the wheels their forces must not reach the car. Summing and then integrating has
// to leave the velocity and yaw rate exactly as they were.
TEST(CarTyreForces, NoLoadLeavesTheVelocity)
{
    HostRoundToZero rz;
    for (int nf = 0; nf < 2; nf++) {
        FrameCar t;
        guest_set(t.car, CAR_STEP, float_of(0x3C888888));
        // Values left from an earlier frame. They are non-zero so that a sum which merely skips
        // its work would be noticed.
        guest_set(t.car, CAR_LATERAL_ACCEL, 3.0f);
        guest_set(t.car, CAR_GRIP_USE, 0.7f);
        guest_set(t.car, CAR_FORWARD_ACCEL, 2.0f);
        guest_set(t.car, CAR_VELOCITY, 0, 11.0f);
        guest_set(t.car, CAR_VELOCITY, 1, -4.0f);
        guest_set(t.car, CAR_YAW_RATE, 0.25f);
        // Side forces are present on all four wheels, so the unchanged velocity cannot come from a
        // lack of force.
        for (int i = 0; i < 4; i++)
            guest_set(t.wheel(i), WHEEL_LATERAL_FORCE, 100.0f);
        (nf ? sim_car_sum_tyre_forces_nf : sim_car_sum_tyre_forces)(t.car, 1);
        (nf ? sim_car_integrate_velocity_nf : sim_car_integrate_velocity)(t.car, 1);
        // Read as bits, so a negative zero would fail as well.
        EXPECT_EQ(guest_read_u32(t.car + 1624), 0u) << nf;
        EXPECT_EQ(guest_read_u32(t.car + 1680), 0u) << nf;
        EXPECT_EQ(guest_get(t.car, CAR_VELOCITY, 0), 11.0f) << nf;
        EXPECT_EQ(guest_get(t.car, CAR_VELOCITY, 1), -4.0f) << nf;
        EXPECT_EQ(guest_get(t.car, CAR_YAW_RATE), 0.25f) << nf;
    }
}

/* The planar sum of straight-ahead wheels: side forces push the car
 * sideways over its mass and turn it by their arms along the car, drive
 * forces turn it by their arms across it. */
TEST(CarTyreForces, SideAndDriveForcesSumIntoTheCar)
{
    HostRoundToZero rz;
    struct Case {
        const char *what;
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair, and wheel 2 is the left one of
        // the rear.
        float side[4], drive[4];
        float lateral_accel, yaw_accel;
    };
    const float m = 1000.0f, inv_inertia = 0.0005f, a = 1.2f, b = 1.4f, h = 0.8f;
    // A positive side force gives a negative lateral acceleration. Even forces of 500 N give -2
    // m/s² and (1200 - 1400) x 0.0005 = -0.1 of yaw, because the rear arm is longer. Drive on the
    // left rear alone gives -800 x 0.8 x 0.0005 = -0.32.
    const Case cases[] = {
        {"even side forces", {500, 500, 500, 500}, {0, 0, 0, 0}, -2000.0f / m, (2 * 500 * a - 2 * 500 * b) * inv_inertia},
        {"front only", {500, 500, 0, 0}, {0, 0, 0, 0}, -1000.0f / m, 2 * 500 * a * inv_inertia},
        {"rear only", {0, 0, -300, -300}, {0, 0, 0, 0}, 600.0f / m, 2 * 300 * b * inv_inertia},
        {"left wheels drive", {0, 0, 0, 0}, {0, 0, 800, 0}, 0.0f, -800 * h * inv_inertia},
        {"even drive", {0, 0, 0, 0}, {0, 0, 800, 800}, 0.0f, 0.0f},
    };
    const Twin<void (*)(uint32_t, int)> sum[] = {{"exact", sim_car_sum_tyre_forces}, {"native-float", sim_car_sum_tyre_forces_nf}};
    for (const auto &bd : sum) {
        for (const Case &k : cases) {
            FrameCar t;
            guest_set(t.car, CAR_STEP, float_of(0x3C888888));
            guest_set(t.car, CAR_MASS, m);
            // The yaw sum divides by way of this inverse inertia, so it has to be set even though
            // nothing pitches here.
            guest_set(t.spec, SPEC_INV_PITCH_INERTIA, inv_inertia);
            guest_set(t.spec, SPEC_AXLE_DISTANCE, 0, a);
            guest_set(t.spec, SPEC_AXLE_DISTANCE, 1, b);
            guest_set(t.spec, SPEC_HALF_TRACK, 0, h);
            guest_set(t.spec, SPEC_HALF_TRACK, 1, h);
            for (int i = 0; i < 4; i++) {
                guest_set(t.wheel(i), WHEEL_TYRE_MODE, uint8_t(1));
                guest_set(t.wheel(i), WHEEL_LATERAL_FORCE, k.side[i]);
                guest_set(t.wheel(i), WHEEL_DRIVE_FORCE, k.drive[i]);
            }
            bd.fn(t.car, 0);
            EXPECT_NEAR(guest_get(t.car, CAR_LATERAL_ACCEL), k.lateral_accel, 1e-5f) << bd.name << " " << k.what;
            EXPECT_NEAR(guest_get(t.car, CAR_YAW_ACCEL), k.yaw_accel, 1e-5f) << bd.name << " " << k.what;
            // The sum also advances the yaw rate by one step from 0: the front-only case has 0.6
            // of yaw acceleration and ends at 0.01.
            EXPECT_NEAR(guest_get(t.car, CAR_YAW_RATE), k.yaw_accel / 60.0f, 1e-6f) << bd.name << " " << k.what;
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(guest_get(t.wheel(i), WHEEL_CAR_LATERAL_FORCE), -k.side[i]) << bd.name << " " << k.what;
        }
    }
}
