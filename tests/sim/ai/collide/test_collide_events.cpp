/*
 * Collision events: the reaction state by kind and part, message 400 and
 * the strongest hit kept for the sound, in both builds.
 */
#include "collide_test.h"

#include <gtest/gtest.h>

namespace {

/* Hold times 100 + state, and flags set for states 8 and 9. */
void write_reaction_tables()
{
    // Sixteen entries cover every state that a nibble of the packed state byte can hold. A hold of
    // 100 + state shows which entry was read: 109 can come from state 9 alone.
    for (uint32_t s = 0; s < 16; s++) {
        guest_write_u8(GUEST_REACTION_HOLD_TABLE + s, (uint8_t)(100 + s));
        guest_write_u8(GUEST_REACTION_FLAG_TABLE + s, s == 8 || s == 9 ? 1 : 0);
    }
}

struct Reaction {
    // history packs two states: the current one in the low nibble, the one before it in the high
    // nibble. Entering 9 from 0x12 gives 0x29.
    uint8_t state, history, hold;
    int8_t countdown;
};

Reaction reaction_of(uint32_t car)
{
    // The initialisers follow the member order of Reaction, so a member moved there must move here
    // too. The state comes from CAR_REACTION_ENTERED, while CAR_REACTION_STATE holds the packed
    // history.
    return {guest_get(car, CAR_REACTION_ENTERED), guest_get(car, CAR_REACTION_STATE), guest_get(car, CAR_REACTION_TIMER),
            guest_get(car, CAR_REACTION_BLEND)};
}

/* A car with a reaction state: vehicle kind 1, state 2 a while ago. */
void ready(uint32_t car)
{
    guest_set(guest_car_spec(car), SPEC_CATEGORY, (uint8_t)1);
    // Current state 2, previous state 1, so a shift of the nibbles shows up as 0x2n and an
    // untouched byte stays 0x12.
    guest_set(car, CAR_REACTION_STATE, (uint8_t)0x12);
    guest_set(car, CAR_REACTION_ENTERED, (uint8_t)2);
    // A hold of 255 or a running countdown would block the next event; zero in both leaves the car
    // free to react.
    guest_set(car, CAR_REACTION_TIMER, (uint8_t)0);
    guest_set(car, CAR_REACTION_BLEND, (int8_t)0);
    guest_set(car, CAR_SOUND_HIT, 0.0f);
    // 99 is a kind and part that no case posts, so finding it afterwards proves that no hit was
    // stored.
    guest_set(car, CAR_SOUND_HIT_KIND, (uint8_t)99);
    guest_set(car, CAR_SOUND_HIT_PART, (uint8_t)99);
}

} // namespace

TEST(CollideEvents, ReactionStateByKindAndPart)
{
    // Car parts 0 to 7 are outline vertices and 8 to 15 are edges, posted as edge + 8. Vertex hits
    // take their hold from the table (state 8 gives 108), but from part 8 up the hold is 210
    // whatever the state: parts 8, 11 and 12 enter states 5, 4 and 8 and share it. Parts -3 and 40
    // lie outside the outline and must still land in a defined state.
    const struct {
        int kind, part;
        uint8_t state, hold;
    } cases[] = {
        {COLLIDE_EVENT_WALL, 3, 9, 109},   {COLLIDE_EVENT_GADGET, 9, 5, 105},
        {COLLIDE_EVENT_CAR, 0, 4, 104},    {COLLIDE_EVENT_CAR, 1, 5, 105},  {COLLIDE_EVENT_CAR, 2, 5, 105},
        {COLLIDE_EVENT_CAR, 3, 4, 104},    {COLLIDE_EVENT_CAR, 4, 4, 104},  {COLLIDE_EVENT_CAR, 5, 8, 108},
        {COLLIDE_EVENT_CAR, 6, 8, 108},    {COLLIDE_EVENT_CAR, 7, 4, 104},  {COLLIDE_EVENT_CAR, -3, 4, 104},
        {COLLIDE_EVENT_CAR, 8, 5, 210},    {COLLIDE_EVENT_CAR, 9, 5, 210},  {COLLIDE_EVENT_CAR, 10, 5, 210},
        {COLLIDE_EVENT_CAR, 11, 4, 210},   {COLLIDE_EVENT_CAR, 15, 4, 210}, {COLLIDE_EVENT_CAR, 12, 8, 210},
        {COLLIDE_EVENT_CAR, 13, 8, 210},   {COLLIDE_EVENT_CAR, 14, 8, 210}, {COLLIDE_EVENT_CAR, 40, 8, 210},
    };
    for (const CollideBuild &b : kCollideBuilds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " kind " << c.kind << " part " << c.part);
            // A fresh world for each case keeps the countdown started by one event from blocking
            // the next.
            CollideWorld w(1);
            write_reaction_tables();
            uint32_t car = w.car(0);
            ready(car);
            b.post_event(car, c.kind, c.part, 1.0f);
            Reaction r = reaction_of(car);
            EXPECT_EQ(r.state, c.state);
            EXPECT_EQ(r.history, (uint8_t)(0x20 | c.state)) << "the old state moves to the high nibble";
            EXPECT_EQ(r.hold, c.hold);
            /* state 2's flag is clear: entering a flagged state counts 24 */
            EXPECT_EQ(r.countdown, c.state >= 8 ? 24 : 0);
        }
    }
}

TEST(CollideEvents, ReactionStateIsKeptWhileCountingDownLockedOrAbsent)
{
    for (const CollideBuild &b : kCollideBuilds) {
        SCOPED_TRACE(b.name);
        CollideWorld w(1);
        write_reaction_tables();
        uint32_t car = w.car(0);
        HitMessages messages;
        messages.install();
        const struct {
            const char *what;
            int8_t countdown;
            uint8_t hold;
            uint8_t kind;
        } cases[] = {
            {"counting down", 5, 0, 1},
            {"locked", 0, 255, 1},
            {"no reaction state", 0, 0, 2},
        };
        // Each case trips one guard and leaves the other two open, so a guard that stops working
        // cannot hide behind another.
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            ready(car);
            // These writes must follow ready(), which resets the same three fields.
            guest_set(car, CAR_REACTION_BLEND, c.countdown);
            guest_set(car, CAR_REACTION_TIMER, c.hold);
            guest_set(guest_car_spec(car), SPEC_CATEGORY, c.kind);
            // The recorder is shared by the cases and is not emptied, so each case counts from the
            // size it found.
            size_t posts = messages.posts.size();
            b.post_event(car, COLLIDE_EVENT_WALL, 2, 40000.0f);
            Reaction r = reaction_of(car);
            EXPECT_EQ(r.state, 2);
            EXPECT_EQ(r.history, 0x12);
            EXPECT_EQ(r.hold, c.hold);
            EXPECT_EQ(r.countdown, c.countdown);
            EXPECT_EQ(messages.posts.size(), posts + 1) << "the race manager still hears of it";
            // A wall strength becomes loudness at 1/50000: 40000 / 50000 = 0.8.
            EXPECT_NEAR(guest_get(car, CAR_SOUND_HIT), 0.8f, 1e-6f) << "and the sound";
        }
        /* leaving a flagged state for an unflagged one counts 36 */
        ready(car);
        // State 8 is flagged and the gadget hit leads to state 5, which is not, so the history
        // goes from 0x08 to 0x85.
        guest_set(car, CAR_REACTION_STATE, (uint8_t)0x08);
        b.post_event(car, COLLIDE_EVENT_GADGET, 9, 1.0f);
        EXPECT_EQ(reaction_of(car).history, 0x85);
        EXPECT_EQ(reaction_of(car).countdown, 36);
        /* the same state again: only the hold time is renewed */
        guest_set(car, CAR_REACTION_BLEND, (int8_t)0);
        // 77 is a marker that entering state 5 again would overwrite. The countdown of 36 has to
        // be cleared first, or it would block the event by itself and the check would prove
        // nothing about repeated states.
        guest_set(car, CAR_REACTION_ENTERED, (uint8_t)77);
        b.post_event(car, COLLIDE_EVENT_GADGET, 9, 1.0f);
        EXPECT_EQ(reaction_of(car).state, 77);
        EXPECT_EQ(reaction_of(car).history, 0x85);
        EXPECT_EQ(reaction_of(car).countdown, 0);
    }
}

TEST(CollideEvents, SoundKeepsTheStrongestHitOfEachKind)
{
    // The expected loudness is strength / 50000 for walls, strength * 2 for cars and |strength| /
    // 50 for gadgets, with 1 as the cap. Below about 0.2 the kinds differ: a wall hit of 5000
    // (0.1) is dropped, while a gadget hit of 1 (0.02) is raised to the floor.
    const struct {
        const char *what;
        int kind, part;
        float strength;
        uint8_t gadget_sound;
        float sound; /* 0: nothing kept */
    } cases[] = {
        {"wall 30000", COLLIDE_EVENT_WALL, 4, 30000.0f, 0, 0.6f},
        {"wall 5000 is below the floor", COLLIDE_EVENT_WALL, 4, 5000.0f, 0, 0.0f},
        {"wall 90000 is capped", COLLIDE_EVENT_WALL, 4, 90000.0f, 0, 1.0f},
        {"car 3000 / 15000", COLLIDE_EVENT_CAR, 9, 3000.0f / 15000.0f, 0, 0.4f},
        {"gadget, sound off", COLLIDE_EVENT_GADGET, 9, 30.0f, 0, 0.0f},
        {"gadget, weak hit raised to the floor", COLLIDE_EVENT_GADGET, 9, 1.0f, 1, 0.19999999f},
        {"gadget, negative impulse", COLLIDE_EVENT_GADGET, 9, -25.0f, 1, 0.5f},
        {"unknown kind", 5, 9, 1e6f, 1, 0.0f},
    };
    for (const CollideBuild &b : kCollideBuilds) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.what);
            HostRoundToZero rz;
            CollideWorld w(1);
            write_reaction_tables();
            HitMessages messages;
            // The hook keeps a pointer to this recorder, so it must stay in place while events are
            // posted; the world's destructor clears the hooks.
            messages.install();
            uint32_t car = w.car(0);
            ready(car);
            // The switch gates gadget hits alone: the wall and car cases run with it at 0 and are
            // still kept.
            guest_set(w.race(), RACE_GADGET_SOUND, c.gadget_sound);
            b.post_event(car, c.kind, c.part, c.strength);
            // One message goes out even when no sound is kept, and for the unknown kind 5 as well.
            ASSERT_EQ(messages.posts.size(), 1u);
            EXPECT_EQ(messages.posts[0].race, w.race());
            EXPECT_EQ(messages.posts[0].car, car);
            EXPECT_EQ(messages.posts[0].kind, c.kind);
            EXPECT_EQ(messages.posts[0].part, c.part);
            // The message carries the raw strength, neither scaled nor capped, and with its sign:
            // -25 arrives as -25.
            EXPECT_EQ(messages.posts[0].strength, c.strength);
            EXPECT_NEAR(guest_get(car, CAR_SOUND_HIT), c.sound, 1e-6f);
            if (c.sound > 0.0f) {
                EXPECT_EQ(guest_get(car, CAR_SOUND_HIT_KIND), c.kind);
                EXPECT_EQ(guest_get(car, CAR_SOUND_HIT_PART), c.part);
            } else {
                EXPECT_EQ(guest_get(car, CAR_SOUND_HIT_KIND), 99) << "nothing replaced";
            }
            if (c.kind == COLLIDE_EVENT_GADGET) {
                EXPECT_EQ(reaction_of(car).state, 5) << "a gadget hit reacts with or without sound";
            }
            /* a second, weaker hit keeps the kept kind and part */
            b.post_event(car, COLLIDE_EVENT_WALL, 1, 20000.0f);
            // The second hit is worth 20000 / 50000 = 0.4. The car case already stands at 0.4,
            // where rounding could decide the winner, so only clearly louder first hits are
            // checked.
            if (c.sound > 0.4f) {
                EXPECT_EQ(guest_get(car, CAR_SOUND_HIT_PART), c.part);
            }
        }
    }
}
