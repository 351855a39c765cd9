/*
 * The flake set: its plate kinds, throwing a flake (against a short
 * float32 model of the throw and of one step), the lists, photo film
 * records, the drawn quads and their light, and hostile input.
 */
#include "present/particles/particles.h"

#include "tools/fixture/fixture_course_env.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <math.h>
#include <string.h>

#include <vector>

// Owns the environment block and the set made from it, and frees the set at the end of the test.
// The block is kept as well, because a test can make a second set from it.
struct FlakeSet {
    std::vector<uint8_t> block;
    EnvEmitterSet *set = nullptr;
    explicit FlakeSet(const FixtureEnv0 &env = FixtureEnv0()) : block(fixture_env0_block(env))
    {
        set = envfx_create_emitter_set(block.data(), block.size());
    }
    ~FlakeSet() { free(set); }
};

/* Within the few units in the last place that round toward zero and the
 * library's sine and cosine may differ from the model by. */
static void expect_close(float got, double want, const char *what)
{
    // The tolerance is relative for values above 1 and fixed at 2e-6 below that: a wanted 6.0 may
    // be off by 1.2e-5, a wanted 0.8 by 2e-6.
    EXPECT_NEAR(got, want, 2e-6 * fmax(1.0, fabs(want))) << what;
}

// Walks the links from the head to the -1 that ends the list. The size limit stops a list that has
// become a ring: it returns 129 entries, more than there are flakes, so the comparison fails
// instead of the test hanging.
static std::vector<int32_t> active_list(const EnvEmitterSet *set)
{
    std::vector<int32_t> out;
    for (int32_t i = set->active; i >= 0 && out.size() <= ENVFX_FLAKES; i = set->flakes[i].link)
        out.push_back(i);
    return out;
}

static EnvFlakeEvent throw_event(float a, float b)
{
    // The order is position, one more value, the flake's value, the ground plane as normal and
    // offset, then A and B, then three direction values. Here the ground is the flat plane y = 0
    // and the throw starts 2 above it.
    EnvFlakeEvent ev = {1.0f, 2.0f, 3.0f, 0.5f, 0.8f, 0.0f, 1.0f, 0.0f, 0.0f, a, b, 4.0f, 0.0f, -2.0f};
    return ev;
}

TEST(ParticlesFlakes, CreateSetsKindsAndLists)
{
    std::vector<uint8_t> block = fixture_env0_block(FixtureEnv0());
    struct Case {
        size_t size;
        const char *magic;
        bool made;
    } cases[] = {{255, "Env0", false}, {256, "Env0", true}, {6132, "Env0", true}, {6132, "env0", false}};
    // 256 bytes are the least that is accepted, and the four-letter tag is case sensitive.
    for (const Case &c : cases) {
        // The copy has exactly the tested size, so a read past the accepted length would leave the
        // buffer.
        std::vector<uint8_t> b(block.begin(), block.begin() + (long)c.size);
        memcpy(b.data(), c.magic, 4);
        EnvEmitterSet *set = envfx_create_emitter_set(b.data(), b.size());
        EXPECT_EQ(set != nullptr, c.made) << c.size << " " << c.magic;
        if (set) {
            EXPECT_EQ(set->active, -1);
            EXPECT_EQ(set->free_head, 0);
            // The free list starts as 0, 1, 2 up to 127, ended by -1. Later tests count on this
            // order when they expect the first throw in slot 0 and free_head at 1.
            for (int32_t i = 0; i < ENVFX_FLAKES; i++)
                ASSERT_EQ(set->flakes[i].link, i == ENVFX_FLAKES - 1 ? -1 : i + 1);
            // Each new set starts from the same random state, which is what makes the exact
            // numbers of a throw repeatable.
            EXPECT_EQ(set->random, 0x3fcccccdu);
        }
        free(set);
    }
    EXPECT_EQ(envfx_create_emitter_set(nullptr, 6132), nullptr);

    /* the float32 model's records of kinds 0 to 3; 4 to 7 are kind 3's */
    struct Kind {
        // For a square plate of side a and mass m, the diagonal is a * sqrt(2), inertia x is m /
        // 12 * a^2 and inertia y is twice that. Face drag is -2 * a^2 and edge drag -0.02 * a.
        // With a = 0.12 this gives 0.1697, 1.2e-6, 2.4e-6, -0.0288 and -0.0024.
        float diagonal, inertia_x, inertia_y, face, edge, damping;
    } kinds[] = {
        {0.16970562934875488f, 1.2000000424450263e-06f, 2.4000000848900527e-06f, -0.02879999950528145f,
         -0.0023999998811632395f, -5.183999292057706e-07f},
        {0.18384775519371033f, 1.4083333326198044e-06f, 2.816666665239609e-06f, -0.033799998462200165f,
         -0.002599999774247408f, -7.140248499126756e-07f},
        {0.19798989593982697f, 1.6333334542650846e-06f, 3.266666908530169e-06f, -0.03920000046491623f,
         -0.00279999990016222f, -9.60399916039023e-07f},
        {0.1414213627576828f, 8.333334449162066e-07f, 1.6666668898324133e-06f, -0.020000001415610313f,
         -0.0020000000949949026f, -2.499999993688107e-07f},
    };
    const float side[8] = {0.12f, 0.13f, 0.14f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    FlakeSet s;
    for (int32_t k = 0; k < ENVFX_FLAKE_KINDS; k++) {
        const EnvFlakeKind &K = s.set->kinds[k];
        // Kinds 3 to 7 all have side 0.1, so they share the last row of the table.
        const Kind &want = kinds[k < 3 ? k : 3];
        // The id counts from 1, while a flake's kind is the index from 0.
        EXPECT_EQ(K.id, k + 1);
        EXPECT_EQ(K.mass, 0.001f);
        // 0.001f lies slightly above 0.001, so its inverse falls just short of 1000.
        EXPECT_FLOAT_EQ(K.inverse_mass, 999.99994f);
        EXPECT_FLOAT_EQ(K.diagonal, want.diagonal) << k;
        EXPECT_FLOAT_EQ(K.inertia[0], want.inertia_x) << k;
        EXPECT_FLOAT_EQ(K.inertia[1], want.inertia_y) << k;
        EXPECT_FLOAT_EQ(K.inertia[2], want.inertia_x) << k; /* square plates */
        EXPECT_FLOAT_EQ(K.face_drag, want.face) << k;
        EXPECT_FLOAT_EQ(K.edge_drag, want.edge) << k;
        EXPECT_FLOAT_EQ(K.damping_x, want.damping) << k;
        EXPECT_FLOAT_EQ(K.damping_z, want.damping) << k;
        EXPECT_EQ(K.width, side[k]);
        EXPECT_EQ(K.height, side[k]);
    }
    /* an oblong plate keeps its axes apart */
    EnvFlakeKind oblong;
    envfx_init_flake_kind(&oblong, 9, 0.002f, 0.2f, 0.1f);
    // Inertia x depends on the height (0.1^2 = 0.01) and inertia z on the width (0.2^2 = 0.04).
    // The damping follows the same pattern with cubes, width * height^3 for x and width^3 * height
    // for z. The square kinds can't show a swap of the two axes; this plate does.
    EXPECT_FLOAT_EQ(oblong.inertia[0], 0.002f / 12 * 0.01f);
    EXPECT_FLOAT_EQ(oblong.inertia[2], 0.002f / 12 * 0.04f);
    EXPECT_FLOAT_EQ(oblong.damping_x, -2 * 0.2f * 0.001f / 12 * 0.015f);
    EXPECT_FLOAT_EQ(oblong.damping_z, -2 * 0.2f * 0.04f * 0.1f / 12 * 0.015f);
    EXPECT_FLOAT_EQ(oblong.edge_drag, -0.003f);
}

TEST(ParticlesFlakes, EulerRowsAreARotation)
{
    float rows[9];
    const float flat[3] = {0.0f, 0.0f, 0.0f};
    envfx_euler_matrix(flat, rows);
    // Indexes 0, 4 and 8 are the diagonal of the three rows, so zero angles must give the exact
    // identity.
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(rows[i], i % 4 == 0 ? 1.0f : 0.0f) << i;
    /* a0 alone tips the normal (row 1) toward z */
    const float tipped[3] = {0.3f, 0.0f, 0.0f};
    envfx_euler_matrix(tipped, rows);
    const float want[9] = {1, 0, 0, 0, cosf(0.3f), -sinf(0.3f), 0, sinf(0.3f), cosf(0.3f)};
    for (int i = 0; i < 9; i++)
        EXPECT_FLOAT_EQ(rows[i], want[i]) << i;
    /* any angles: orthonormal rows, row 0 x row 1 = row 2 */
    const float angles[][3] = {{5.0283298f, 3.7734745f, 1.2637643f}, {1.0f, 2.0f, 3.0f}, {6.2f, 0.1f, 4.4f}};
    for (const auto &a : angles) {
        envfx_euler_matrix(a, rows);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                // The dot product of two rows must be 1 for a row with itself and 0 for two
                // different rows.
                float d = rows[3 * i] * rows[3 * j] + rows[3 * i + 1] * rows[3 * j + 1] + rows[3 * i + 2] * rows[3 * j + 2];
                EXPECT_NEAR(d, i == j ? 1.0f : 0.0f, 1e-6f) << a[0] << " rows " << i << "," << j;
            }
        // The dot products alone would also accept a mirrored matrix. The cross product fixes the
        // handedness, which a flake's lit and unlit sides depend on.
        const float *r0 = rows, *r1 = rows + 3;
        EXPECT_NEAR(r0[1] * r1[2] - r0[2] * r1[1], rows[6], 1e-6f);
        EXPECT_NEAR(r0[2] * r1[0] - r0[0] * r1[2], rows[7], 1e-6f);
        EXPECT_NEAR(r0[0] * r1[1] - r0[1] * r1[0], rows[8], 1e-6f);
    }
}

TEST(ParticlesFlakes, ThrowAndStepFollowTheModel)
{
    FlakeSet s;
    EnvFlakeEvent ev = throw_event(10.0f, 20.0f);
    envfx_spawn(s.set, &ev);
    ASSERT_EQ(active_list(s.set), std::vector<int32_t>{0});
    EXPECT_EQ(s.set->free_head, 1);
    // A throw takes a fixed number of draws in a fixed order. An added, dropped or moved draw
    // would change this state and with it the course of later throws.
    EXPECT_EQ(s.set->random, 0x3f99bec5u); /* thirteen draws */
    const EnvFlake &f = s.set->flakes[0];
    EXPECT_EQ(f.kind, 3);
    const double velocity[3] = {1.493953824043274, -5.508124828338623, -2.6151845455169678};
    const double position[3] = {1.0200004577636719, 1.9400008916854858, 2.98000168800354};
    const double spin[3] = {6.000354290008545, 0.8002834320068359, -5.99858283996582};
    const double angles[3] = {5.028329849243164, 3.7734744548797607, 1.2637642621994019};
    for (int k = 0; k < 3; k++) {
        expect_close(f.velocity[k], velocity[k], "velocity");
        expect_close(f.position[k], position[k], "position");
        expect_close(f.spin[k], spin[k], "spin");
        expect_close(f.angles[k], angles[k], "angles");
    }
    EXPECT_EQ(f.plane[1], 1.0f);
    // The plane offset is 0 plus the diagonal, so a flake is removed when its centre is 0.1414
    // below the ground, where no corner can still stick out.
    EXPECT_FLOAT_EQ(f.plane[3], 0.1414213627576828f); /* the ground lowered by kind 3's diagonal */
    EXPECT_EQ(f.value, 0.8f);

    envfx_step_emitter_set(s.set, 1 / 60.0f);
    ASSERT_EQ(active_list(s.set), std::vector<int32_t>{0});
    // The position moves by the velocity from before the step: 1.0200005 + 1.4939538 / 60 =
    // 1.0448997. Using the new velocity of 1.5638988 would end at about 1.0460664.
    const double stepped_position[3] = {1.0448997020721436, 1.8481987714767456, 2.936415195465088};
    const double stepped_velocity[3] = {1.5638988018035889, -5.506777286529541, -2.3692500591278076};
    const double stepped_spin[3] = {5.884452819824219, 0.7994831800460815, -6.042574405670166};
    const double stepped_angles[3] = {4.985390663146973, 4.067310333251953, 1.6430327892303467};
    for (int k = 0; k < 3; k++) {
        expect_close(f.position[k], stepped_position[k], "stepped position");
        expect_close(f.velocity[k], stepped_velocity[k], "stepped velocity");
        expect_close(f.spin[k], stepped_spin[k], "stepped spin");
        expect_close(f.angles[k], stepped_angles[k], "stepped angles");
    }
    /* thrown toward the ground from 2 above it: gone once below the
     * plane lowered by the diagonal */
    int down = 1;
    for (; down < 120 && s.set->active >= 0; down++)
        envfx_step_emitter_set(s.set, 1 / 60.0f);
    EXPECT_EQ(s.set->active, -1);
    EXPECT_GT(down, 15);
    EXPECT_LT(down, 60);
    // The landed flake goes back to the head of the free list, which restores the starting order.
    EXPECT_EQ(s.set->free_head, 0);
    EXPECT_EQ(s.set->flakes[0].link, 1);

    /* a sloping ground, B below A: the elevation turns over and the throw
     * leans along the slope (the same draws, so the same spins, kind and
     * angles) */
    FlakeSet tilted;
    // A is 30 and B is 22 here, and the ground plane leans with an offset of 1.5, so neither the
    // normal nor the offset can be mistaken for a default.
    EnvFlakeEvent slope = {-4.0f, 0.5f, 7.0f, 2.0f, 0.25f, 0.3f, 0.9f, -0.2f, 1.5f, 30.0f, 22.0f, -1.0f, 0.5f, 2.0f};
    envfx_spawn(tilted.set, &slope);
    ASSERT_EQ(tilted.set->active, 0);
    const EnvFlake &g = tilted.set->flakes[0];
    const double slope_velocity[3] = {0.24839138984680176, 4.081368923187256, -1.0754120349884033};
    // The start is shifted by the same (0.02, -0.06, -0.02) as in the first throw, since that
    // shift comes from the draws and not from the slope.
    const double slope_position[3] = {-3.979999542236328, 0.44000086188316345, 6.980001926422119};
    for (int k = 0; k < 3; k++) {
        expect_close(g.velocity[k], slope_velocity[k], "slope velocity");
        expect_close(g.position[k], slope_position[k], "slope position");
        expect_close(g.spin[k], spin[k], "slope spin");
    }
    EXPECT_EQ(g.kind, 3);
    EXPECT_EQ(g.plane[0], 0.3f);
    EXPECT_EQ(g.plane[2], -0.2f);
    // The offset is again raised by kind 3's diagonal: 1.5 + 0.1414 = 1.6414.
    EXPECT_FLOAT_EQ(g.plane[3], 1.6414213180541992f);
    EXPECT_EQ(g.value, 0.25f);

    /* a throw the other way (B below A) flies up first and comes down */
    FlakeSet up;
    EnvFlakeEvent back = throw_event(20.0f, 10.0f);
    envfx_spawn(up.set, &back);
    ASSERT_EQ(up.set->active, 0);
    EXPECT_GT(up.set->flakes[0].velocity[1], 3.0f);
    int frames = 0;
    float highest = 0.0f;
    // The limit of 600 frames, 10 s, ends the loop if the flake never lands; the check after it
    // then fails.
    while (up.set->active >= 0 && frames < 600) {
        envfx_step_emitter_set(up.set, 1 / 60.0f);
        highest = fmaxf(highest, up.set->flakes[0].position[1]);
        for (float a : up.set->flakes[0].angles) {
            // Angles are wrapped into one turn, from 0 up to but not including 2 * pi, however
            // long a flake spins.
            ASSERT_GE(a, 0.0f);
            ASSERT_LT(a, 6.2831855f);
        }
        frames++;
    }
    EXPECT_EQ(up.set->active, -1);
    EXPECT_GT(highest, 2.5f);
    EXPECT_GT(frames, 30);
}

TEST(ParticlesFlakes, ThrowNeedsSpeedAndAFreeFlake)
{
    /* B - A of 2 tops out at 1.9: never */
    FlakeSet slow;
    EnvFlakeEvent ev = throw_event(10.0f, 12.0f);
    for (int i = 0; i < 300; i++) {
        uint32_t before = slow.set->random;
        envfx_spawn(slow.set, &ev);
        // A copy of the state is moved on by one draw and compared, which shows that a refused
        // throw costs exactly one draw and never reaches the later ones.
        uint32_t one_draw = before;
        envfx_random(&one_draw);
        ASSERT_EQ(slow.set->random, one_draw) << i; /* only the speed's draw */
    }
    EXPECT_EQ(slow.set->active, -1);

    /* B - A of 3 throws when the first draw is at least 0.3704 */
    FlakeSet s;
    ev = throw_event(10.0f, 13.0f);
    int thrown = 0, held = 0;
    // No step is taken, so nothing lands and the free list only shrinks; the loop ends early if it
    // runs out.
    for (int i = 0; i < 200 && s.set->free_head >= 0; i++) {
        // Drawing from a copy shows the number the throw is about to get without using it up.
        uint32_t state = s.set->random;
        float r = envfx_random(&state);
        size_t before = active_list(s.set).size();
        envfx_spawn(s.set, &ev);
        bool flew = active_list(s.set).size() == before + 1;
        // Draws within 1e-4 of the threshold are skipped, because rounding could decide them
        // either way.
        if (fabsf(r - 0.3704f) > 1e-4f) {
            EXPECT_EQ(flew, r >= 0.3704f) << r;
            (flew ? thrown : held)++;
        }
    }
    // Both outcomes must have occurred, or the comparison inside the loop would have tested just
    // one side.
    EXPECT_GT(thrown, 0);
    EXPECT_GT(held, 0);

    /* 128 in flight: the 129th is dropped after its one draw */
    FlakeSet full;
    ev = throw_event(0.0f, 100.0f);
    for (int i = 0; i < ENVFX_FLAKES; i++)
        envfx_spawn(full.set, &ev);
    ASSERT_EQ(full.set->free_head, -1);
    std::vector<int32_t> order = active_list(full.set);
    ASSERT_EQ(order.size(), (size_t)ENVFX_FLAKES);
    // New flakes are put at the head of the list, so the last one thrown comes first.
    EXPECT_EQ(order.front(), ENVFX_FLAKES - 1);
    EnvEmitterSet before = *full.set;
    envfx_spawn(full.set, &ev);
    // With the copy moved on by one draw, the whole sets must match byte for byte. That covers the
    // lists and all flakes as well as the random state.
    envfx_random(&before.random);
    EXPECT_EQ(memcmp(&before, full.set, sizeof before), 0);
}

TEST(ParticlesFlakes, HostileEventsThrowNothing)
{
    FlakeSet s;
    EnvFlakeEvent good = throw_event(0.0f, 100.0f);
    std::vector<EnvFlakeEvent> events;
    // The event is walked as an array of floats starting at x, so each field in turn gets a NaN
    // and both infinities. This needs a struct made of floats alone; a field of another type would
    // break the indexing.
    for (size_t field = 0; field < sizeof good / sizeof(float); field++)
        for (float bad : {NAN, INFINITY, -INFINITY}) {
            EnvFlakeEvent ev = good;
            (&ev.x)[field] = bad;
            events.push_back(ev);
        }
    EnvEmitterSet before = *s.set;
    for (const EnvFlakeEvent &ev : events)
        envfx_spawn(s.set, &ev);
    envfx_spawn(s.set, nullptr);
    envfx_spawn(nullptr, &good);
    // The sets match including the random state, so a refused event may not even take a draw.
    EXPECT_EQ(memcmp(&before, s.set, sizeof before), 0);

    /* a ground normal of zero has no direction to throw along: the two
     * draws before that are taken, no flake */
    EnvFlakeEvent flat = good;
    // The other two parts of this normal are already 0, so clearing ny leaves a normal without
    // length.
    flat.ny = 0.0f;
    envfx_spawn(s.set, &flat);
    EXPECT_EQ(s.set->active, -1);
    envfx_random(&before.random);
    envfx_random(&before.random);
    EXPECT_EQ(s.set->random, before.random);
}

// Copies the bytes in the machine's own order, which also works at offsets that aren't aligned for
// a float.
static void put_f32(uint8_t *p, float v) { memcpy(p, &v, 4); }

// Builds one film record: the kind in byte 0, three angles in bytes 1 to 3, the position as floats
// at 4, 8 and 12, and the value in byte 16. The rest stays 0. An angle byte of 128 stands for half
// a turn, so 64 is a quarter turn, and the value is divided by 255, so 51 gives 0.2.
static std::vector<uint8_t> particle_record(uint8_t kind, const uint8_t angles[3], float x, float y, float z,
                                            uint8_t value)
{
    std::vector<uint8_t> r(ENVFX_FLAKE_RECORD_SIZE, 0);
    r[0] = kind;
    memcpy(&r[1], angles, 3);
    put_f32(&r[4], x);
    put_f32(&r[8], y);
    put_f32(&r[12], z);
    r[16] = value;
    return r;
}

TEST(ParticlesFlakes, FilmRecordsRestoreTheSet)
{
    FlakeSet s;
    EnvFlakeEvent ev = throw_event(0.0f, 100.0f);
    // Five flakes are thrown first, so that the restore has old contents to clear, beyond the two
    // slots it fills.
    for (int i = 0; i < 5; i++)
        envfx_spawn(s.set, &ev);
    uint32_t random = s.set->random;
    const uint8_t angles[3] = {64, 128, 255};
    std::vector<uint8_t> records = particle_record(2, angles, 1.0f, 0.5f, -3.0f, 51);
    std::vector<uint8_t> low = particle_record(7, angles, 0.0f, -0.1f, 0.0f, 255);
    records.insert(records.end(), low.begin(), low.end());
    ASSERT_TRUE(envfx_setup_emitter_set(s.set, records.data(), 2));
    // Records keep their order, with the first one at the head, unlike throws, which put the
    // newest first.
    EXPECT_EQ(active_list(s.set), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(s.set->free_head, 2);
    EXPECT_EQ(s.set->flakes[127].link, -1);
    // Restoring takes no draws and doesn't reset the random state.
    EXPECT_EQ(s.set->random, random);
    const EnvFlake &f = s.set->flakes[0];
    EXPECT_EQ(f.kind, 2);
    EXPECT_FLOAT_EQ(f.angles[0], 64 * 3.1415925f / 128);
    EXPECT_FLOAT_EQ(f.angles[1], 3.1415925f);
    EXPECT_FLOAT_EQ(f.angles[2], 255 * 3.1415925f / 128);
    EXPECT_EQ(f.position[2], -3.0f);
    EXPECT_FLOAT_EQ(f.value, 0.2f);
    // A restored flake gets the plain ground y = 0, not lowered by its diagonal. This is why the
    // second record, at y = -0.1, is removed by the first step; with kind 7's diagonal of 0.1414
    // it would have stayed.
    const float plane[4] = {0, 1, 0, 0};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(f.plane[k], plane[k]);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(f.velocity[k], 0.0f);
        EXPECT_EQ(f.spin[k], 0.0f);
    }
    EXPECT_EQ(s.set->flakes[4].value, 0.0f); /* thrown before, cleared */

    /* the one at y = -0.1 goes at the first step; the other falls */
    envfx_step_emitter_set(s.set, 1 / 60.0f);
    EXPECT_EQ(active_list(s.set), std::vector<int32_t>{0});
    EXPECT_EQ(s.set->free_head, 1);
    EXPECT_LT(s.set->flakes[0].velocity[1], 0.0f);

    /* refused whole, nothing changed */
    EnvEmitterSet before = *s.set;
    std::vector<uint8_t> bad_kind = records, bad_place = records, bad_inf = records;
    // The fault is put in the second record, while the first one is valid. A restore that wrote as
    // it read would have changed the set before refusing, and the byte comparison below would show
    // it.
    bad_kind[ENVFX_FLAKE_RECORD_SIZE] = 8;
    put_f32(&bad_place[ENVFX_FLAKE_RECORD_SIZE + 8], NAN);
    put_f32(&bad_inf[4], INFINITY);
    // Records of zeros are valid, so the count alone decides: 129 is refused and 128 fills the
    // set.
    std::vector<uint8_t> many(129 * ENVFX_FLAKE_RECORD_SIZE, 0);
    EXPECT_FALSE(envfx_setup_emitter_set(s.set, bad_kind.data(), 2));
    EXPECT_FALSE(envfx_setup_emitter_set(s.set, bad_place.data(), 2));
    EXPECT_FALSE(envfx_setup_emitter_set(s.set, bad_inf.data(), 2));
    EXPECT_FALSE(envfx_setup_emitter_set(s.set, many.data(), 129));
    EXPECT_FALSE(envfx_setup_emitter_set(s.set, many.data(), -1));
    EXPECT_FALSE(envfx_setup_emitter_set(s.set, nullptr, 1));
    EXPECT_FALSE(envfx_setup_emitter_set(nullptr, many.data(), 1));
    EXPECT_EQ(memcmp(&before, s.set, sizeof before), 0);
    ASSERT_TRUE(envfx_setup_emitter_set(s.set, many.data(), 128));
    EXPECT_EQ(s.set->free_head, -1);
    // A null pointer is accepted together with a count of 0 and empties the set.
    ASSERT_TRUE(envfx_setup_emitter_set(s.set, nullptr, 0));
    EXPECT_EQ(s.set->active, -1);
    EXPECT_EQ(s.set->free_head, 0);
}

TEST(ParticlesFlakes, StepIgnoresBadFrameTimes)
{
    FlakeSet s;
    std::vector<uint8_t> records;
    const uint8_t flat[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        std::vector<uint8_t> r = particle_record(1, flat, (float)i, 5.0f, 0.0f, 128);
        records.insert(records.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(envfx_setup_emitter_set(s.set, records.data(), 3));
    EnvEmitterSet before = *s.set;
    envfx_step_emitter_set(s.set, NAN);
    envfx_step_emitter_set(s.set, INFINITY);
    envfx_step_emitter_set(nullptr, 1.0f);
    EXPECT_EQ(memcmp(&before, s.set, sizeof before), 0);
    /* lying flat at rest: no spin, gravity against the face's drag; a
     * flake thrown up at the largest speed stays finite (round toward
     * zero holds it at the top) */
    s.set->flakes[2].velocity[1] = 3e38f;
    envfx_step_emitter_set(s.set, 1 / 60.0f);
    for (float a : s.set->flakes[0].angles)
        EXPECT_EQ(a, 0.0f);
    EXPECT_NEAR(s.set->flakes[0].velocity[1], -9.81f / 60, 1e-6f);
    // The flake already has a speed after this step but hasn't moved, since the position uses the
    // speed from before the step.
    EXPECT_EQ(s.set->flakes[1].position[1], 5.0f);
    // 1000 s of steps are enough for the two resting flakes to land, while the third is still up.
    for (int frame = 0; frame < 100; frame++)
        envfx_step_emitter_set(s.set, 10.0f);
    EXPECT_EQ(active_list(s.set), std::vector<int32_t>{2});
    for (float v : s.set->flakes[2].velocity)
        EXPECT_TRUE(isfinite(v));
}

static const float camera[3] = {0.0f, 5.0f, 0.0f};
static const float basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Makes a block with one known light: a direction, an ambient colour, a direct colour and a last
// row. The direction has length 2, so it must be normalized, or the direct part would count
// double. The last row holds large numbers that would saturate the colours if they were mixed in.
static FixtureEnv0 lit_env(float scale)
{
    FixtureEnv0 env;
    env.level_l = scale; /* the colour scale */
    const float light[4][3] = {{0, 2, 0}, {0.26f, 0.51f, 0.1f}, {0.5f, 0.25f, 2.0f}, {9, 9, 9}};
    memcpy(env.lights[0], light, sizeof light);
    return env;
}

TEST(ParticlesFlakes, DrawLightsAndLaysOutQuads)
{
    struct Case {
        // A colour is light / scale * 128, cut to a whole number, held at 128 and divided by 128.
        // Lit red is (0.26 + 0.5) / 2 * 128 = 48.64, so 48 / 128 = 0.375. The flake's value scales
        // the ambient part, and for the direct part 0 still leaves 0.3: red is then 0.5 * 0.3 *
        // 128 = 19.2, so 19 / 128 = 0.1484375.
        float scale, camera_y;
        uint8_t value;
        float rgb[3];
    } cases[] = {
        {2.0f, 5.0f, 255, {0.375f, 0.375f, 1.0f}},       /* lit face: s = 1; blue 134.4 held at 128 */
        {2.0f, -5.0f, 255, {0.125f, 0.25f, 0.046875f}},   /* seen from under: ambient alone */
        {1.0f, 5.0f, 0, {0.1484375f, 0.0703125f, 0.59375f}}, /* value 0: s = 0.3 */
        {0.0f, 5.0f, 255, {1.0f, 1.0f, 1.0f}},          /* no scale: saturated */
    };
    for (const Case &c : cases) {
        FlakeSet s(lit_env(c.scale));
        const uint8_t flat[3] = {0, 0, 0};
        std::vector<uint8_t> r = particle_record(3, flat, 1.0f, 2.0f, -10.0f, c.value);
        ASSERT_TRUE(envfx_setup_emitter_set(s.set, r.data(), 1));
        const float cam[3] = {0.0f, c.camera_y, 0.0f};
        EnvQuad q;
        ASSERT_EQ(envfx_draw_flakes(s.set, cam, basis, &q, 1), 1);
        // Exact comparison works because the results are whole multiples of 1/128, which a float
        // holds exactly.
        EXPECT_EQ(q.r, c.rgb[0]) << c.scale << " " << c.camera_y;
        EXPECT_EQ(q.g, c.rgb[1]) << c.scale << " " << c.camera_y;
        EXPECT_EQ(q.b, c.rgb[2]) << c.scale << " " << c.camera_y;
        // The opacity word carries the flake's kind, here 3, and not a transparency.
        EXPECT_EQ(q.opacity, 3.0f);
        // Corners are relative to the camera. A flat flake of side 0.1 reaches 0.05 to each side
        // of (1, -10), and its height is the flake's minus the camera's. The corner order matches
        // the texture coordinates below.
        const float corners[4][2] = {{0.95f, -10.05f}, {1.05f, -10.05f}, {0.95f, -9.95f}, {1.05f, -9.95f}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; k++) {
            EXPECT_FLOAT_EQ(q.corners[k][0], corners[k][0]) << k;
            EXPECT_FLOAT_EQ(q.corners[k][1], 2.0f - c.camera_y) << k;
            EXPECT_FLOAT_EQ(q.corners[k][2], corners[k][1]) << k;
            EXPECT_EQ(q.uv[k][0], uv[k][0]);
            EXPECT_EQ(q.uv[k][1], uv[k][1]);
        }
    }
    /* a turned camera: view x along world z */
    FlakeSet s(lit_env(1.0f));
    const uint8_t flat[3] = {0, 0, 0};
    std::vector<uint8_t> records;
    for (uint8_t kind : {0, 5}) {
        std::vector<uint8_t> r = particle_record(kind, flat, 1.0f, 2.0f, -10.0f, 255);
        records.insert(records.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(envfx_setup_emitter_set(s.set, records.data(), 2));
    // The first row makes view x the world's z, and the third makes view z the world's -x. Corner
    // 0 of the kind 0 flake, at x 0.94 and z -10.06, therefore ends up at (-10.06, -0.94).
    const float turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    EnvQuad q[2];
    ASSERT_EQ(envfx_draw_flakes(s.set, camera, turned, q, 2), 2);
    EXPECT_EQ(q[0].opacity, 0.0f); /* list order, the kind in the opacity word */
    EXPECT_EQ(q[1].opacity, 5.0f);
    EXPECT_FLOAT_EQ(q[0].corners[0][0], -10.06f); /* z - 0.06 */
    EXPECT_FLOAT_EQ(q[0].corners[0][2], -0.94f);  /* -(x - 0.06) */
    EXPECT_FLOAT_EQ(q[1].corners[3][0], -9.95f);
    EXPECT_EQ(envfx_draw_flakes(s.set, camera, turned, q, 1), 1); /* as many as fit */
    EXPECT_EQ(envfx_draw_flakes(s.set, camera, turned, q, 0), 0);
    EXPECT_EQ(envfx_draw_flakes(nullptr, camera, turned, q, 2), 0);
    EXPECT_EQ(envfx_draw_flakes(s.set, nullptr, turned, q, 2), 0);
}

TEST(ParticlesFlakes, CallersRoundingModeKept)
{
    FlakeSet s(lit_env(1.0f));
    EnvFlakeEvent ev = throw_event(20.0f, 10.0f);
    EnvQuad q[4];
    // Upward and downward are used because neither is the default nor the rounding toward zero
    // used inside. A function that put back a fixed mode instead of the caller's would be noticed.
    for (int mode : {FE_UPWARD, FE_DOWNWARD}) {
        std::fesetround(mode);
        envfx_spawn(s.set, &ev);
        EXPECT_EQ(std::fegetround(), mode);
        envfx_step_emitter_set(s.set, 1 / 60.0f);
        EXPECT_EQ(std::fegetround(), mode);
        envfx_draw_flakes(s.set, camera, basis, q, 4);
        EXPECT_EQ(std::fegetround(), mode);
        EnvEmitterSet *other = envfx_create_emitter_set(s.block.data(), s.block.size());
        EXPECT_EQ(std::fegetround(), mode);
        free(other);
        const uint8_t flat[3] = {0, 0, 0};
        std::vector<uint8_t> r = particle_record(1, flat, 0.0f, 1.0f, 0.0f, 9);
        envfx_setup_emitter_set(s.set, r.data(), 1);
        EXPECT_EQ(std::fegetround(), mode);
    }
    // The rounding mode belongs to the thread and not to the set, so it must be put back or it
    // would change the arithmetic of later tests.
    std::fesetround(FE_TONEAREST);
}

/* The step keeps the sines and cosines of the angles it leaves for the
 * drawing; angles set by hand after it (a film, a caller) are drawn as
 * they are, and the next step turns from them too. */
TEST(ParticlesFlakes, AnglesSetAfterAStepAreTheOnesDrawn)
{
    const uint8_t flat[3] = {0, 0, 0}, turned[3] = {32, 64, 16};
    FlakeSet a(lit_env(1.0f)), b(lit_env(1.0f));
    std::vector<uint8_t> ra = particle_record(2, flat, 0.0f, 2.0f, -10.0f, 200);
    std::vector<uint8_t> rb = particle_record(2, turned, 0.0f, 2.0f, -10.0f, 200);
    ASSERT_TRUE(envfx_setup_emitter_set(a.set, ra.data(), 1));
    ASSERT_TRUE(envfx_setup_emitter_set(b.set, rb.data(), 1));
    for (EnvEmitterSet *s : {a.set, b.set}) {
        // Motion and spin make the step change the flake, so the sines and cosines it keeps differ
        // between the two sets.
        s->flakes[0].velocity[0] = 1.0f;
        s->flakes[0].spin[0] = 3.0f;
        envfx_step_emitter_set(s, 1.0f / 60.0f);
    }
    /* a takes b's motion by hand, its kept sines and cosines left as they were */
    EnvFlake &fa = a.set->flakes[0];
    const EnvFlake &fb = b.set->flakes[0];
    // From here both flakes have the same angles and motion, but a still keeps the sines and
    // cosines of its own step. They no longer fit its angles and must be worked out anew.
    memcpy(fa.angles, fb.angles, sizeof fa.angles);
    memcpy(fa.position, fb.position, sizeof fa.position);
    memcpy(fa.velocity, fb.velocity, sizeof fa.velocity);
    memcpy(fa.spin, fb.spin, sizeof fa.spin);
    const float cam[3] = {0.0f, 5.0f, 0.0f}, rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The first pass checks the drawing right after the change by hand. The second checks that the
    // step in between also turned from the new angles.
    for (int frame = 0; frame < 2; frame++) {
        EnvQuad qa, qb;
        ASSERT_EQ(envfx_draw_flakes(a.set, cam, rows, &qa, 1), 1);
        ASSERT_EQ(envfx_draw_flakes(b.set, cam, rows, &qb, 1), 1);
        // The match must be exact to the bit: sines and cosines worked out for the drawing have to
        // equal those kept by the step.
        EXPECT_EQ(memcmp(&qa, &qb, sizeof qa), 0) << "frame " << frame;
        EXPECT_EQ(memcmp(a.set->flakes[0].angles, b.set->flakes[0].angles, sizeof(float) * 3), 0) << frame;
        envfx_step_emitter_set(a.set, 1.0f / 60.0f);
        envfx_step_emitter_set(b.set, 1.0f / 60.0f);
    }
}
