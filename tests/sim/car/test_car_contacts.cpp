/*
 * The wheel contact summary: surface-kind mapping and flags, the copies
 * into the wheels, the surface bumps, the excursion latch and the two
 * messages to the race manager through the car's hooks.
 */
#include "sim/car/car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/car/car_test.h"

namespace {

// Both versions return the answer to the last race message they send, which the message test
// relies on.
const Twin<int32_t (*)(uint32_t)> kRead[] = {{"exact", sim_wheel_read_contacts}, {"native-float", sim_wheel_read_contacts_nf}};

// One recorded call of the race hook. `out` keeps only whether a result pointer was passed, and
// `nf` tells which of the two hooks was called, so a test can check that each version of the stage
// uses its own.
struct Message {
    uint32_t race;
    int32_t id;
    uint32_t car;
    int32_t i[5];
    bool out;
    bool nf;
};

/* Records the race messages; answers `answer` to id 384. */
struct MessageHooks {
    // Messages are kept in the order sent and pile up over several calls until a test clears them.
    std::vector<Message> sent;
    int32_t answer = 0;
    MessageHooks()
    {
        SimCarHooks h = {};
        // The hooks carry a raw pointer to this object, so it must stay where it is while they are
        // installed. The destructor takes them out again, which keeps later tests from calling
        // into a dead recorder.
        h.user = this;
        h.race_message = record<false>;
        h.race_message_nf = record<true>;
        sim_car_set_hooks(&h);
    }
    ~MessageHooks() { sim_car_set_hooks(nullptr); }
    // The template argument gives two separate functions with the same body, one for each hook.
    // Answering 392 to other messages lets a test recognise that answer as the stage's return
    // value.
    template <bool NF>
    static int32_t record(void *user, uint32_t race, int32_t id, uint32_t car, int32_t i0, int32_t i1, int32_t i2,
                          int32_t i3, int32_t i4, float *out)
    {
        MessageHooks *m = static_cast<MessageHooks *>(user);
        m->sent.push_back({race, id, car, {i0, i1, i2, i3, i4}, out != nullptr, NF});
        return id == 384 ? m->answer : 392;
    }
};

/* A contact at the ground, raw surface kind and flags. */
void touch(const FrameCar &t, int i, uint8_t raw, uint8_t flags, float height = 0.5f)
{
    uint32_t c = t.contact(i);
    guest_set(c, CONTACT_NONE, 0);
    guest_set(c, CONTACT_RAW_SURFACE, raw);
    guest_set(c, CONTACT_FLAGS, flags);
    guest_set(c, CONTACT_GROUND_HEIGHT, height);
}

} // namespace

TEST(CarContacts, SurfaceKindMapping)
{
    FrameCar t;
    // Flag 0x02 selects the mapping: kinds 0 and 7 become 20, kinds 1, 10, 11 and 12 become 21,
    // and 9 becomes 22. Kinds 2 and 255 pass through even with the flag set, and without it the
    // raw kind comes back unchanged, as 9 does with flag 0x01 alone.
    const struct {
        uint8_t raw, flags, mapped;
    } cases[] = {
        {12, 0x02, 21}, {9, 0x02, 22}, {12, 0x00, 12}, {0, 0x02, 20}, {7, 0x03, 20}, {1, 0x02, 21},
        {10, 0x02, 21}, {11, 0x02, 21}, {2, 0x02, 2},  {9, 0x01, 9},  {255, 0x02, 255},
    };
    for (const auto &c : cases) {
        touch(t, 0, c.raw, c.flags);
        EXPECT_EQ(sim_course_contact_surface(t.contact(0)), c.mapped) << int(c.raw) << " " << int(c.flags);
    }
    /* the flag table is read by the raw kind, whatever flag 0x02 says */
    guest_write_i32(0x622430, 5);
    touch(t, 0, 0, 0x02);
    EXPECT_EQ(sim_course_surface_flag(t.contact(0)), 1);
    // Raw kind 0 with flag 0x02 maps to 20. Setting entry 20 and clearing entry 0 tells the two
    // apart: a lookup by the mapped kind would give 1 here. The entry of 5 above also shows that
    // any nonzero value is reported as 1.
    guest_write_i32(0x622430 + 4 * 20, 1);
    guest_write_i32(0x622430, 0);
    EXPECT_EQ(sim_course_surface_flag(t.contact(0)), 0);
}

TEST(CarContacts, CopiesBumpsAndWheelsInTheAir)
{
    HostRoundToZero rz;
    for (const auto &b : kRead) {
        FrameCar t;
        /* surface 3: a bump of amplitude 0.01 at frequency 0.5, signed square, scaled by the hub fraction */
        guest_write_f32(0x6209E4 + 4 * 3, 0.01f);
        guest_write_f32(0x620A44 + 4 * 3, 0.5f);
        guest_write_u8(0x620ABC + 3, 1);
        guest_write_u8(0x620AA4 + 3, 1);
        for (int i = 0; i < 4; i++) {
            touch(t, i, 3, 0x00, 0.25f + 0.125f * float(i));
            guest_set(t.contact(i), CONTACT_BYTE_50, uint8_t(40 + i));
            guest_set(t.contact(i), CONTACT_POINT, 0, 1.0f);
            guest_set(t.contact(i), CONTACT_POINT, 2, 2.0f);
            guest_set(t.wheel(i), WHEEL_HUB_FRACTION, 0.5f);
        }
        guest_set(t.contact(0), CONTACT_TRIANGLE, 0x1234);
        guest_set(t.contact(0), CONTACT_LEAF, -2);
        /* wheel 3 in the air keeps its height, kind and bytes */
        guest_set(t.contact(3), CONTACT_NONE, 1);
        guest_set(t.wheel(3), WHEEL_CONTACT_HEIGHT, -4.0f);
        guest_set(t.wheel(3), WHEEL_SURFACE, 9);
        guest_set(t.wheel(3), WHEEL_BUMP, 3.0f);
        b.fn(t.car);
        // The wave is sin(x x frequency) + cos(z x frequency) at the contact point (1, 2): 0.4794
        // + 0.5403 = 1.0197. Squared, then times the hub fraction 0.5 and the amplitude 0.01, it
        // gives about 0.0052.
        double u = std::sin(0.5) + std::cos(1.0);
        double bump = u * u * 0.5 * 0.01;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(guest_get(t.wheel(i), WHEEL_CONTACT_HEIGHT), 0.25f + 0.125f * float(i)) << b.name;
            EXPECT_EQ(guest_get(t.wheel(i), WHEEL_SURFACE), 3) << b.name;
            EXPECT_EQ(guest_get(t.wheel(i), WHEEL_CONTACT_BYTE), 40 + i) << b.name;
            EXPECT_NEAR(guest_get(t.wheel(i), WHEEL_BUMP), bump, 1e-6) << b.name;
        }
        EXPECT_EQ(guest_get(t.wheel(3), WHEEL_CONTACT_HEIGHT), -4.0f) << b.name;
        EXPECT_EQ(guest_get(t.wheel(3), WHEEL_SURFACE), 9) << b.name;
        // Unlike the height and the kind, the bump of a wheel in the air is cleared, so the old
        // 3.0 must not survive.
        EXPECT_EQ(guest_get(t.wheel(3), WHEEL_BUMP), 0.0f) << b.name;
        // Packed from contact 0: the triangle 0x1234 in the low half, and the leaf -2 as 0xFFFE in
        // the high half.
        EXPECT_EQ(guest_get(t.car, CAR_GROUND_WORD), 0xFFFE1234u) << b.name;
    }
}

TEST(CarContacts, FlaggedSurfacesHalveTheBumpOnlyOnAMix)
{
    HostRoundToZero rz;
    FrameCar t;
    guest_write_f32(0x6209E4 + 4 * 5, 1.0f);
    guest_write_f32(0x620A44 + 4 * 5, 1.0f);
    guest_write_i32(0x622430 + 4 * 5, 1); /* surface 5 is flagged, 6 is not */
    guest_write_f32(0x6209E4 + 4 * 6, 1.0f);
    guest_write_f32(0x620A44 + 4 * 6, 1.0f);
    // The contact points stay at the origin, so the wave is 0 + 1 = 1 and the bump equals the
    // amplitude of 1.
    double full = std::sin(0.0) + std::cos(0.0);
    for (int i = 0; i < 4; i++)
        touch(t, i, 5, 0);
    sim_wheel_read_contacts(t.car);
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(guest_get(t.wheel(i), WHEEL_BUMP), full, 1e-6) << "all flagged, wheel " << i;
    EXPECT_EQ(guest_get(t.car, CAR_FLAGGED_WHEELS), 4);
    // Moving only wheel 3 to an unflagged surface halves the bumps of wheels 0 to 2, while wheel 3
    // keeps its own in full. The flagged count over all four wheels must therefore be known before
    // the first bump is scaled.
    touch(t, 3, 6, 0);
    sim_wheel_read_contacts(t.car);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(guest_get(t.wheel(i), WHEEL_BUMP), full * 0.5, 1e-6) << "three of four, wheel " << i;
    EXPECT_NEAR(guest_get(t.wheel(3), WHEEL_BUMP), full, 1e-6);
    EXPECT_EQ(guest_get(t.car, CAR_FLAGGED_WHEELS), 3);
}

TEST(CarContacts, ExcursionLatchAndCount)
{
    FrameCar t;
    guest_write_i32(0x622430 + 4 * 5, 1);
    // Puts the first `flagged` wheels on surface 5 and the rest on kind 0, whose table entry must
    // be 0, then runs one step and returns the latch. The latch is bit 0 alone: it sets when all
    // four wheels are flagged, clears when none is, and leaves the 0xF0 bits as they were. The
    // excursion count rises only when the bit goes from clear to set.
    auto frame = [&](int flagged) {
        for (int i = 0; i < 4; i++)
            touch(t, i, i < flagged ? 5 : 0, 0);
        sim_wheel_read_contacts(t.car);
        return guest_get(t.car, CAR_EXCURSION_LATCH);
    };
    guest_set(t.car, CAR_EXCURSION_LATCH, 0xF0);
    EXPECT_EQ(frame(4), 0xF1);
    EXPECT_EQ(guest_get(t.car, CAR_EXCURSIONS), 1);
    EXPECT_EQ(frame(2), 0xF1); /* stays set while any wheel is flagged */
    EXPECT_EQ(frame(4), 0xF1);
    EXPECT_EQ(guest_get(t.car, CAR_EXCURSIONS), 1);
    EXPECT_EQ(frame(0), 0xF0);
    guest_set(t.car, CAR_EXCURSIONS, 99);
    frame(4);
    frame(0);
    frame(4);
    EXPECT_EQ(guest_get(t.car, CAR_EXCURSIONS), 100); /* the count stops at 100 */
    /* a car in an AI mode never moves the latch or the count */
    frame(0);
    // The latch was cleared by the step before, so a set bit here could only come from the AI
    // car's own step.
    guest_set(t.car, CAR_AI_MODE, 3);
    EXPECT_EQ(frame(4), 0xF0);
    EXPECT_EQ(guest_get(t.car, CAR_EXCURSIONS), 100);
}

TEST(CarContacts, MessagesGoThroughTheCarHooks)
{
    for (const auto &b : kRead) {
        FrameCar t;
        MessageHooks hooks;
        guest_write_i32(0x622430 + 4 * 5, 1);
        // The four contacts separate the two counts. Wheels 0 and 1 are marked by flag 0x01,
        // wheels 0 and 2 are on flagged surface 5, and wheel 3 is marked but has no contact. Each
        // count must come out as 2.
        touch(t, 0, 5, 0x01);
        touch(t, 1, 0, 0x01);
        touch(t, 2, 5, 0x00);
        touch(t, 3, 0, 0x01);
        guest_set(t.contact(3), CONTACT_NONE, 1); /* not counted */
        guest_set(t.car, CAR_RACE_FLAGS, 0x13);
        hooks.answer = 1;
        EXPECT_EQ(b.fn(t.car), 392) << b.name;
        ASSERT_EQ(hooks.sent.size(), 2u) << b.name;
        const Message &m384 = hooks.sent[0], &m392 = hooks.sent[1];
        bool nf = b.fn == sim_wheel_read_contacts_nf;
        EXPECT_EQ(m384.id, 384);
        EXPECT_EQ(m384.race, t.world.race);
        EXPECT_EQ(m384.car, t.world.race);
        // Or-ing the five arguments gives 0 only if each of them is 0.
        EXPECT_EQ(m384.i[0] | m384.i[1] | m384.i[2] | m384.i[3] | m384.i[4], 0);
        EXPECT_FALSE(m384.out);
        EXPECT_EQ(m384.nf, nf);
        EXPECT_EQ(m392.id, 392);
        EXPECT_EQ(m392.race, t.world.race);
        EXPECT_EQ(m392.car, t.car);
        EXPECT_EQ(m392.i[0], 2); /* marked contacts */
        EXPECT_EQ(m392.i[1], 2); /* wheels on flagged surfaces */
        EXPECT_EQ(m392.i[2] | m392.i[3] | m392.i[4], 0);
        EXPECT_FALSE(m392.out);
        EXPECT_EQ(m392.nf, nf);
        EXPECT_EQ(guest_get(t.car, CAR_RACE_FLAGS), 0x13);
        EXPECT_EQ(guest_get(t.car, CAR_MARKED_CONTACTS), 2);

        /* a zero answer clears the flag; no marked contact sends no 384 */
        hooks.answer = 0;
        b.fn(t.car);
        // Only bit 0x10 follows the answer to message 384; the low bits 0x03 stay.
        EXPECT_EQ(guest_get(t.car, CAR_RACE_FLAGS), 0x03);
        hooks.sent.clear();
        // The answer is now nonzero, but with no marked contact the question is not asked, so the
        // cleared bit must stay clear.
        hooks.answer = 1;
        for (int i = 0; i < 4; i++)
            guest_set(t.contact(i), CONTACT_FLAGS, 0);
        b.fn(t.car);
        ASSERT_EQ(hooks.sent.size(), 1u);
        EXPECT_EQ(hooks.sent[0].id, 392);
        EXPECT_EQ(guest_get(t.car, CAR_RACE_FLAGS), 0x03);
    }
}
