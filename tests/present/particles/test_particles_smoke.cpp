/*
 * The smoke set: its lists and register, emitting from events (against a
 * short float32 model of the emit), the frame step, photo film records
 * and the quads drawn, clipped at the ground.
 */
#include "present/particles/particles.h"

#include "tools/fixture/fixture_course_env.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <math.h>
#include <string.h>

#include <vector>

// Checks the smoke particle calls through the set's own fields and the quads it returns, with
// expected floats written as numbers or bit patterns. Tests start from smoke_env, mostly wrap the
// set in SmokeSet, emit through event_at, and then overwrite chosen puff fields so that the
// arithmetic stays short. A set keeps two index chains through the puffs' link field, one active
// and one free, both ended by -1; active_list walks the first. Emitting must come before
// place_puff or other field changes, because stepping and drawing act on puffs in the active list.
static float as_float(uint32_t u)
{
    float f;
    memcpy(&f, &u, 4);
    return f;
}

/* Emitter 1 (event kinds 2) and emitter 0 of the model below. */
static FixtureEnv0 smoke_env(void)
{
    FixtureEnv0 env;
    env.smoke_far = 500.0f;
    env.smoke_base = 0.25f;
    // A reference into the array, so the writes below land in env itself and the later copy to
    // emitter 0 must come after the last of them.
    FixtureEnv0Smoke &e = env.smoke[1];
    e.colour[0] = 0.5f;
    e.colour[1] = 0.75f;
    e.colour[2] = 1.0f;
    e.opacity = 0.8f;
    e.size_scale = 2.0f;
    e.growth = 0.5f;
    e.rise = 1.5f;
    e.spin = 2.0f;
    e.fade = 0.4f;
    e.gravity = 0.1f;
    e.opacity_base = 0.6f;
    e.fade_spread = 3;
    // Emitter 0 differs only in the two values set next. Opacity 1 keeps it out of the level
    // arithmetic in the drawing tests, which leaves the puff's own life and opacity to decide the
    // level.
    env.smoke[0] = e;
    env.smoke[0].colour[0] = 3.0f; /* above the renderer's top */
    env.smoke[0].opacity = 1.0f;
    return env;
}

// Owns one set and the block it was built from. The set comes from envfx_create_particle_set and
// is released with free; block is a member, so it stays alive until after that. set is null if
// creation was refused, which a test can check with ASSERT_TRUE.
struct SmokeSet {
    std::vector<uint8_t> block;
    EnvParticleSet *set = nullptr;
    explicit SmokeSet(const FixtureEnv0 &env) : block(fixture_env0_block(env))
    {
        set = envfx_create_particle_set(block.data(), block.size());
    }
    ~SmokeSet() { free(set); }
};

// The last four numbers before the strength are a plane: normal (0, 1, 0) and offset -1, so the
// ground lies at y = 1 wherever x and z are. Tests that need other ground change the event
// afterwards.
static EnvSmokeEvent event_at(uint32_t kind, float x, float y, float z, float strength)
{
    EnvSmokeEvent ev = {1u, kind, x, y, z, 0.5f, 0.0f, 1.0f, 0.0f, -1.0f, strength};
    return ev;
}

/* The active list's indices in order. */
static std::vector<int32_t> active_list(const EnvParticleSet *set)
{
    std::vector<int32_t> out;
    // The size limit stops the walk if links ever form a loop. It lets one index more than
    // ENVFX_PUFFS through, so a looped list also shows up as a wrong length. The set must not be
    // null.
    for (int32_t i = set->active; i >= 0 && out.size() <= ENVFX_PUFFS; i = set->puffs[i].link)
        out.push_back(i);
    return out;
}

TEST(ParticlesSmoke, CreateNeedsTheWholeSmokeBlock)
{
    std::vector<uint8_t> block = fixture_env0_block(smoke_env());
    struct Case {
        size_t size;
        const char *magic;
        // 2336 bytes is the least that is accepted and 2335 is one short. The last case has plenty
        // of bytes but the wrong magic, so size alone is not enough.
        bool made;
    } cases[] = {{2335, "Env0", false}, {2336, "Env0", true}, {6132, "Env0", true}, {6132, "Env1", false}};
    for (const Case &c : cases) {
        // The iterator range needs the fixture's block to be at least as long as the largest size
        // in the table.
        std::vector<uint8_t> b(block.begin(), block.begin() + (long)c.size);
        // Copies the four letters without the terminator, so the byte after the magic keeps its
        // value.
        memcpy(b.data(), c.magic, 4);
        EnvParticleSet *set = envfx_create_particle_set(b.data(), b.size());
        EXPECT_EQ(set != nullptr, c.made) << c.size << " " << c.magic;
        if (set) {
            EXPECT_EQ(set->active, -1);
            EXPECT_EQ(set->free_head, 0);
            // A new set has all its puffs on the free list in index order: 0 links to 1, and so on
            // up to 255, which ends the chain with -1.
            for (int32_t i = 0; i < ENVFX_PUFFS; i++)
                ASSERT_EQ(set->puffs[i].link, i == ENVFX_PUFFS - 1 ? -1 : i + 1);
            EXPECT_EQ(set->random, 0x3fcccccdu);
            EXPECT_EQ(envfx_smoke_mode(set), 0);
        }
        // Refused cases arrive here with null, which free accepts.
        free(set);
    }
    EXPECT_EQ(envfx_create_particle_set(nullptr, 6132), nullptr);
    EXPECT_EQ(envfx_smoke_mode(nullptr), 0);
}

TEST(ParticlesSmoke, RegisterFromOnePointSix)
{
    // The same state a new set starts with, so the sequence below is also what the first emits
    // draw from.
    uint32_t state = 0x3fcccccdu;
    EXPECT_EQ(envfx_random(&state), 0.20000017f);
    EXPECT_EQ(as_float(state), 1.2000002f);
    /* the float32 model's states */
    const uint32_t next[] = {0x3fb33337u, 0x3fe6666fu, 0x3fccccdfu, 0x3f9999beu, 0x3fb3337du};
    for (uint32_t expected : next) {
        float r = envfx_random(&state);
        EXPECT_EQ(state, expected);
        // The result is the new state less 1. For a state from 1 up to 2 that subtraction is exact
        // in float32, so the values can be compared for equality.
        EXPECT_EQ(r, as_float(expected) - 1.0f);
    }
}

TEST(ParticlesSmoke, EmitFollowsTheModel)
{
    SmokeSet s(smoke_env());
    ASSERT_TRUE(s.set);
    EnvSmokeEvent ev = {1u, 2u, 10.0f, 2.0f, -30.0f, 0.5f, 0.0f, 1.0f, 0.0f, -1.0f, 0.9f};
    envfx_emit_smoke(s.set, &ev);
    ASSERT_EQ(active_list(s.set), std::vector<int32_t>{0});
    EXPECT_EQ(s.set->free_head, 1);
    const EnvPuff &p = s.set->puffs[0];
    EXPECT_EQ(p.size_class, 1);
    EXPECT_EQ(p.spin_sign, 1);
    EXPECT_EQ(p.variant, 0);
    EXPECT_EQ(p.emitter, 1);
    EXPECT_FLOAT_EQ(p.r, 0.3125f);
    EXPECT_FLOAT_EQ(p.g, 0.46875f);
    EXPECT_FLOAT_EQ(p.b, 0.625f);
    EXPECT_FLOAT_EQ(p.life, 0.0039669299f);
    // With size_scale 2 the size here is twice the life: 0.00396693 x 2 = 0.00793386.
    EXPECT_FLOAT_EQ(p.size, 0.0079338597f);
    EXPECT_FLOAT_EQ(p.opacity, 0.60158682f);
    EXPECT_FLOAT_EQ(p.rise, 1.5900003f);
    // 360 degrees times the third number drawn: state 0x3fe6666f is about 1.800001, so 0.800001 x
    // 360 = 288.0004.
    EXPECT_FLOAT_EQ(p.angle, 288.00037f);
    // Fade and growth land on whole steps, 747/256 here and 125/128 below, so they are compared
    // exactly. Film records use the same steps.
    EXPECT_EQ(p.fade, 2.91796875f);
    EXPECT_EQ(p.growth, 0.9765625f);
    // The event's plane solved for height at the puff: y - 1 = 0 gives 1, although the event
    // itself is at y = 2.
    EXPECT_EQ(p.ground, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    // The last state listed in RegisterFromOnePointSix, six draws from the start. One emit
    // therefore takes six numbers, and an added, dropped or reordered draw changes the puffs that
    // follow.
    EXPECT_EQ(s.set->random, 0x3fb3337du);

    /* the next free puff goes to the head; its variant is its index */
    envfx_emit_smoke(s.set, &ev);
    EXPECT_EQ(active_list(s.set), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(s.set->puffs[1].variant, 1);

    /* ignored: kind 24, strength 0.001, NaN strength, an emitter without opacity */
    FixtureEnv0 env = smoke_env();
    // Emitter 5 is the one kind 12 picks, so the last ignored event is a valid kind that fails on
    // its emitter's opacity alone.
    env.smoke[5].opacity = 0.005f;
    SmokeSet quiet(env);
    EnvSmokeEvent ignored[] = {event_at(24, 0, 0, 0, 1.0f), event_at(2, 0, 0, 0, 0.001f), event_at(2, 0, 0, 0, NAN),
                               event_at(12, 0, 0, 0, 1.0f)};
    for (const EnvSmokeEvent &e : ignored)
        envfx_emit_smoke(quiet.set, &e);
    envfx_emit_smoke(quiet.set, nullptr);
    envfx_emit_smoke(nullptr, &ev);
    EXPECT_EQ(quiet.set->active, -1);
    // Ignored events leave the register alone too, so they do not shift the random numbers of
    // later puffs.
    EXPECT_EQ(quiet.set->random, 0x3fcccccdu);
}

TEST(ParticlesSmoke, EventKindsPickTheirEmitters)
{
    FixtureEnv0 env = smoke_env();
    // Gives all emitters the same working values, opacity included, so that no kind is ignored and
    // the emitter index is the only thing that varies.
    for (FixtureEnv0Smoke &e : env.smoke)
        e = env.smoke[1];
    SmokeSet s(env);
    // Kinds 2 to 6 map to emitters 1 to 5 and kinds 12 to 23 to emitter 5; the others fall to
    // emitter 0.
    const int32_t emitter[ENVFX_EVENT_KINDS] = {0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0,
                                                5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (uint32_t kind = 0; kind < ENVFX_EVENT_KINDS; kind++) {
        EnvSmokeEvent ev = event_at(kind, 1.0f, 7.0f, 2.0f, 0.9f);
        ev.ny = 0.0f; /* an upright plane: the ground is the event's height */
        envfx_emit_smoke(s.set, &ev);
        // The newest puff is at the head of the list, so active is the index just emitted.
        const EnvPuff &p = s.set->puffs[s.set->active];
        EXPECT_EQ(p.emitter, emitter[kind]) << kind;
        EXPECT_EQ(p.ground, 7.0f) << kind;
        EXPECT_GE(p.size_class, 0);
        EXPECT_LE(p.size_class, 7);
    }
    EXPECT_EQ(active_list(s.set).size(), (size_t)ENVFX_EVENT_KINDS);
}

TEST(ParticlesSmoke, AFullSetReplacesTheWeakest)
{
    SmokeSet s(smoke_env());
    EnvSmokeEvent ev = event_at(2, 0.0f, 5.0f, -20.0f, 0.9f);
    for (int32_t i = 0; i < ENVFX_PUFFS; i++)
        envfx_emit_smoke(s.set, &ev);
    ASSERT_EQ(s.set->free_head, -1);
    std::vector<int32_t> order = active_list(s.set);
    // Levels the field: opacity times life is 1 for all puffs, whatever the emits gave them.
    for (EnvPuff &p : s.set->puffs) {
        p.opacity = 1.0f;
        p.life = 1.0f;
    }
    // The weakest puff is the one with the smallest opacity times life. 37 and 200 both come to
    // 0.25, one through each factor, so the tie is settled by list order; the list runs from 255
    // down to 0.
    s.set->puffs[37].life = 0.25f;
    s.set->puffs[200].opacity = 0.25f; /* equal; 200 comes first in the list */
    ev.x = 77.0f;
    envfx_emit_smoke(s.set, &ev);
    EXPECT_EQ(s.set->puffs[200].x, 77.0f);
    EXPECT_EQ(s.set->puffs[37].x, 0.0f);
    // The replaced puff is filled again where it stands. It does not move to the head as a puff
    // from the free list would.
    EXPECT_EQ(active_list(s.set), order);
    EXPECT_EQ(s.set->free_head, -1);
}

TEST(ParticlesSmoke, StepSpinsGrowsFadesAndFrees)
{
    SmokeSet s(smoke_env());
    EnvSmokeEvent ev = event_at(2, 0.0f, 5.0f, -20.0f, 0.9f);
    for (int i = 0; i < 3; i++)
        envfx_emit_smoke(s.set, &ev);
    /* list 2, 1, 0; emitter 1: spin 2, growth 0.5, fade 0.4, gravity 0.1 */
    struct Case {
        int32_t spin_sign;
        float size, angle, next_angle;
    } spins[] = {{1, 0.5f, 359.0f, 1.0f}, {0, 1.0f, 1.0f, 359.0f}, {1, 2.0f, 90.0f, 91.0f}};
    for (const Case &c : spins) {
        EnvPuff &p = s.set->puffs[2];
        p.size_class = 1;
        p.spin_sign = c.spin_sign;
        p.size = c.size;
        p.angle = c.angle;
        p.growth = 1.0f;
        p.life = 10.0f;
        p.fade = 1.0f;
        p.rise = 0.0f;
        p.y = 5.0f;
        p.ground = 0.0f;
        envfx_step_smoke(s.set, 1.0f);
        EXPECT_NEAR(p.angle, c.next_angle, 1e-4f) << c.angle << " size " << c.size;
        EXPECT_FLOAT_EQ(p.size, c.size + 0.5f);
        // 10 - 0.4 x 1 x 1 s: the emitter's fade times the puff's own fade.
        EXPECT_FLOAT_EQ(p.life, 9.6f);
        EXPECT_FLOAT_EQ(p.rise, -0.981f);
        // Gravity 0.1 x 9.81 is taken from rise first, and the height then moves by the new rise.
        // The other order would leave y at 5 in this step.
        EXPECT_FLOAT_EQ(p.y, 5.0f - 0.981f);
    }
    /* puff 1 fades out, puff 0 sinks below its ground: both freed, the
     * later first on the free list */
    s.set->puffs[2].life = 10.0f;
    s.set->puffs[1].life = 0.1f;
    s.set->puffs[1].fade = 1.0f;
    s.set->puffs[0].life = 10.0f;
    s.set->puffs[0].size = 0.0f;
    s.set->puffs[0].y = 1.0f;
    s.set->puffs[0].rise = 0.0f;
    s.set->puffs[0].ground = 1.0f;
    s.set->puffs[0].growth = 0.0f;
    // A NaN time step must be turned away before anything is written; the byte comparison covers
    // links, register and puffs alike.
    EnvParticleSet before = *s.set;
    envfx_step_smoke(s.set, NAN);
    EXPECT_EQ(memcmp(&before, s.set, sizeof before), 0);
    envfx_step_smoke(s.set, 0.5f);
    EXPECT_EQ(active_list(s.set), std::vector<int32_t>{2});
    EXPECT_EQ(s.set->free_head, 0);
    EXPECT_EQ(s.set->puffs[0].link, 1);
    EXPECT_EQ(s.set->puffs[1].link, 3);
}

static const float camera[3] = {0.0f, 5.0f, 0.0f};
// An identity basis makes view space the world position less the camera. The view looks along -z,
// so visible puffs have negative depth and a height of 20 becomes 15.
static const float basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

/* A live puff of emitter 0 at a view depth, angle 0. */
static void place_puff(EnvPuff &p, float x, float y, float z, float size)
{
    p.x = x;
    p.y = y;
    p.z = z;
    p.size = size;
    p.angle = 0.0f;
    p.life = 1.0f;
    p.opacity = 1.0f;
    p.emitter = 0;
    p.r = 3.0f;
    p.g = 0.5f;
    p.b = 1.0f;
    p.plane[0] = 0.0f;
    p.plane[1] = 1.0f;
    p.plane[2] = 0.0f;
    p.plane[3] = -1.0f; /* the ground at y = 1 */
}

TEST(ParticlesSmoke, DrawOrdersFadesAndLaysOutQuads)
{
    for (int32_t mode : {0, ENVFX_MODE_ADDITIVE}) {
        FixtureEnv0 env = smoke_env();
        env.smoke_mode = mode;
        SmokeSet s(env);
        EnvSmokeEvent ev = event_at(0, 0.0f, 5.0f, -20.0f, 0.9f);
        for (int i = 0; i < 6; i++)
            envfx_emit_smoke(s.set, &ev);
        /* list 5 .. 0 */
        const float depth[6] = {-30.0f, -10.0f, -50.0f, -600.0f, 4.0f, -0.005f};
        // x is the puff's index, which lets a quad be traced back to its puff. Height 20 is far
        // above the ground plane, so nothing is clipped here.
        for (int32_t i = 0; i < 6; i++)
            place_puff(s.set->puffs[i], (float)i, 20.0f, depth[i], 4.0f);
        s.set->puffs[2].variant = 2;
        EnvQuad quads[8];
        ASSERT_EQ(envfx_draw_smoke(s.set, camera, basis, quads, 8), 3); /* 3 too far, 4 behind, 5 too close */
        EXPECT_EQ(envfx_smoke_mode(s.set), mode);
        // Normal mode draws the farthest first: puffs 2, 0, 1 at depths -50, -30, -10. Additive
        // mode keeps the list order 2, 1, 0, since sums of light do not depend on order. The first
        // corner lies at x + size, hence the 4 added below.
        const float expected_x[3] = {mode ? 2.0f : 2.0f, mode ? 1.0f : 0.0f, mode ? 0.0f : 1.0f};
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(quads[k].corners[0][0], expected_x[k] + 4.0f) << "mode " << mode << " quad " << k;
        const EnvQuad &q = quads[0]; /* puff 2: angle 0, size 4, variant 2, view y 15 */
        const float corners[4][3] = {{6, 19, -50}, {-2, 19, -50}, {6, 11, -50}, {-2, 11, -50}};
        // A variant is a strip 64 texels wide in a 256 x 128 texture, inset by one texel. Variant
        // 2 starts at 128, so u runs from 129 to 191.
        const float uv[4][2] = {{129 / 256.0f, 1 / 128.0f},
                                {191 / 256.0f, 1 / 128.0f},
                                {129 / 256.0f, 127 / 128.0f},
                                {191 / 256.0f, 127 / 128.0f}};
        for (int c = 0; c < 4; c++) {
            for (int k = 0; k < 3; k++)
                EXPECT_FLOAT_EQ(q.corners[c][k], corners[c][k]) << c << "," << k;
            EXPECT_FLOAT_EQ(q.uv[c][0], uv[c][0]);
            EXPECT_FLOAT_EQ(q.uv[c][1], uv[c][1]);
        }
        // The puff's red of 3 is held to the top level, 255 / 128.
        EXPECT_EQ(q.r, 1.9921875f);
        EXPECT_EQ(q.g, 0.5f);
        EXPECT_EQ(q.opacity, 1.0f); /* 255 x 1 x 1 x 1, at most 128 */
    }
}

TEST(ParticlesSmoke, DepthSortIsStable)
{
    SmokeSet s(smoke_env());
    EnvSmokeEvent ev = event_at(0, 0.0f, 5.0f, -20.0f, 0.9f);
    const int32_t count = 45;
    for (int32_t i = 0; i < count; i++)
        envfx_emit_smoke(s.set, &ev);
    for (int32_t i = 0; i < count; i++) /* x is the puff's place in the list */
        place_puff(s.set->puffs[i], (float)(count - 1 - i), 20.0f, -10.0f - (float)((i * 7) % 5), 4.0f);
    EnvQuad q[count];
    ASSERT_EQ(envfx_draw_smoke(s.set, camera, basis, q, count), count);
    for (int32_t k = 1; k < count; k++) {
        float z0 = q[k - 1].corners[0][2], z1 = q[k].corners[0][2];
        ASSERT_LE(z0, z1) << k;
        if (z0 == z1) { /* equals keep the list order */
            EXPECT_LT(q[k - 1].corners[0][0], q[k].corners[0][0]) << k;
        }
    }
}

TEST(ParticlesSmoke, DrawOpacityByDistanceFade)
{
    struct Case {
        uint32_t flags;
        float depth, life;
        float opacity; /* 0: no quad */
    } cases[] = {
        {0, -240.0f, 0.25f, 63 / 128.0f},         /* 255 x 0.25 = 63.75 */
        {1u << 18, -240.0f, 0.25f, 51 / 128.0f},  /* (0.5 x 102 + 153.1) x 0.25 = 51.03 */
        {1u << 18, -60.0f, 0.25f, 63 / 128.0f},   /* near: 255.1 x 0.25 */
        {0, -240.0f, 0.003f, 0.0f},               /* 0.765: level 0 */
        {0, -240.0f, -1.0f, 0.0f},
    };
    for (const Case &c : cases) {
        FixtureEnv0 env = smoke_env();
        env.flags = c.flags;
        SmokeSet s(env);
        EnvSmokeEvent ev = event_at(0, 0.0f, 5.0f, -20.0f, 0.9f);
        envfx_emit_smoke(s.set, &ev);
        place_puff(s.set->puffs[0], 0.0f, 20.0f, c.depth, 4.0f);
        s.set->puffs[0].life = c.life;
        EnvQuad q;
        int32_t n = envfx_draw_smoke(s.set, camera, basis, &q, 1);
        EXPECT_EQ(n, c.opacity > 0.0f ? 1 : 0) << c.flags << " " << c.depth << " " << c.life;
        // q has no initial value and is filled only when a quad is returned.
        if (n) {
            EXPECT_EQ(q.opacity, c.opacity) << c.flags << " " << c.depth;
        }
    }
}

TEST(ParticlesSmoke, SmallPuffClippedAtTheGround)
{
    SmokeSet s(smoke_env());
    EnvSmokeEvent ev = event_at(0, 0.0f, 1.0f, -10.0f, 0.9f);
    envfx_emit_smoke(s.set, &ev);
    EnvPuff &p = s.set->puffs[0];
    // With the camera at y = 5 the centre is at view y -4 and the quad would reach from -2 to -6.
    // The plane at y = 1 is also at -4, so the lower half is cut off.
    place_puff(p, 0.0f, 1.0f, -10.0f, 2.0f); /* centred on the ground line */
    EnvQuad q[4];
    ASSERT_EQ(envfx_draw_smoke(s.set, camera, basis, q, 4), 2);
    /* view y: top -2, ground -4; the fan 0, 1, cut on 1-3, cut on 2-0 */
    const float fan[2][4][2] = {{{2, -2}, {-2, -2}, {-2, -4}, {-2, -4}}, {{2, -2}, {-2, -4}, {2, -4}, {2, -4}}};
    for (int t = 0; t < 2; t++)
        for (int c = 0; c < 4; c++) {
            EXPECT_FLOAT_EQ(q[t].corners[c][0], fan[t][c][0]) << t << "," << c;
            EXPECT_FLOAT_EQ(q[t].corners[c][1], fan[t][c][1]) << t << "," << c;
            EXPECT_FLOAT_EQ(q[t].corners[c][2], -10.0f);
        }
    // Texture positions are cut along with the corners: midway between 1/128 and 127/128 is
    // 64/128.
    EXPECT_FLOAT_EQ(q[0].uv[2][1], 0.5f); /* halfway down the strip */
    EXPECT_FLOAT_EQ(q[1].uv[2][0], 1 / 256.0f);
    EXPECT_EQ(envfx_draw_smoke(s.set, camera, basis, q, 1), 1); /* as many as fit */

    /* unclipped: larger than 3, the camera under the ground, all above */
    struct Case {
        float size, camera_y, puff_y;
    } whole[] = {{3.5f, 5.0f, 1.0f}, {2.0f, -5.0f, 1.0f}, {2.0f, 5.0f, 4.0f}};
    for (const Case &c : whole) {
        place_puff(p, 0.0f, c.puff_y, -10.0f, c.size);
        const float cam[3] = {0.0f, c.camera_y, 0.0f};
        ASSERT_EQ(envfx_draw_smoke(s.set, cam, basis, q, 4), 1) << c.size << " " << c.camera_y;
        EXPECT_FLOAT_EQ(q[0].corners[3][1], c.puff_y - c.camera_y - c.size);
    }
}

// Copies bytes because the record's floats start at offset 14, which is not a multiple of four.
static void put_f32(uint8_t *p, float v) { memcpy(p, &v, 4); }

TEST(ParticlesSmoke, FilmRecordsRestoreTheSet)
{
    SmokeSet s(smoke_env());
    uint8_t records[3][ENVFX_SMOKE_RECORD_SIZE] = {};
    uint8_t *r = records[1];
    // One byte holds three fields: size class 5 in the low bits, spin sign in bit 5 and variant 3
    // in the top two bits.
    r[0] = 5 | 1 << 5 | 3 << 6;
    r[1] = 4;
    r[2] = 64;
    r[3] = 128;
    r[4] = 255;
    r[6] = 51;
    r[7] = 255;
    r[8] = 51;
    r[9] = 0xc0; /* -64 */
    r[10] = 127;
    // Bytes 11 and 12 are the fade, low byte first, in 256ths: 0x0280 = 640, and 640 / 256 = 2.5.
    // Byte 13 is the growth as a signed byte in 128ths: -64 / 128 = -0.5.
    r[11] = 0x80;
    r[12] = 0x02;
    r[13] = 0xc0;
    put_f32(r + 14, 3.0f);
    put_f32(r + 18, 4.0f);
    put_f32(r + 22, 5.0f);
    put_f32(r + 26, 0.5f);
    r[30] = 0;
    // The normal is brought to unit length on reading, so (0, 100, 0) becomes (0, 1, 0).
    r[31] = 100;
    r[32] = 0;
    // 5 is the highest emitter accepted; 6 is refused further down.
    records[2][1] = 5;
    EnvSmokeEvent ev = event_at(2, 0.0f, 5.0f, -20.0f, 0.9f);
    // Leaves a used puff and an advanced register behind, so the checks below show that setup
    // replaces the old contents and starts the register again.
    envfx_emit_smoke(s.set, &ev);
    ASSERT_TRUE(envfx_setup_particle_set(s.set, &records[0][0], 3));
    // Records keep their own order in the list, unlike emits, which put the newest first.
    EXPECT_EQ(active_list(s.set), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(s.set->free_head, 3);
    EXPECT_EQ(s.set->puffs[255].link, -1);
    EXPECT_EQ(s.set->random, 0x3fcccccdu);
    const EnvPuff &p = s.set->puffs[1];
    EXPECT_EQ(p.size_class, 5);
    EXPECT_EQ(p.spin_sign, 1);
    EXPECT_EQ(p.variant, 3);
    EXPECT_EQ(p.emitter, 4);
    EXPECT_EQ(p.r, 0.5f);
    EXPECT_EQ(p.g, 1.0f);
    EXPECT_FLOAT_EQ(p.b, 255 / 128.0f);
    EXPECT_FLOAT_EQ(p.size, 2.0f);
    EXPECT_EQ(p.life, 1.0f);
    EXPECT_FLOAT_EQ(p.opacity, 0.2f);
    EXPECT_FLOAT_EQ(p.angle, -64 * 360 / 255.0f);
    EXPECT_EQ(p.rise, 2.0f);
    EXPECT_EQ(p.fade, 2.5f);
    EXPECT_EQ(p.growth, -0.5f);
    EXPECT_EQ(p.ground, 0.5f);
    EXPECT_EQ(p.plane[1], 1.0f);
    // The plane goes through the puff's position: -(1 x 4) for y = 4. The ground height of 0.5 is
    // stored apart from it.
    EXPECT_EQ(p.plane[3], -4.0f);
    EXPECT_EQ(s.set->puffs[0].plane[3], 0.0f); /* no normal: left zero */
    EXPECT_EQ(s.set->puffs[0].life, 0.0f);     /* the emitted puff, taken over by record 0 */

    /* refused whole: an emitter 6 anywhere, too many, none given */
    EnvParticleSet before = *s.set;
    // The bad emitter is in the last record, so all records have to be checked before the first is
    // written; otherwise the comparison below would find a half-changed set.
    records[2][1] = 6;
    EXPECT_FALSE(envfx_setup_particle_set(s.set, &records[0][0], 3));
    std::vector<uint8_t> many(257 * ENVFX_SMOKE_RECORD_SIZE, 0);
    EXPECT_FALSE(envfx_setup_particle_set(s.set, many.data(), 257));
    EXPECT_FALSE(envfx_setup_particle_set(s.set, nullptr, 1));
    EXPECT_FALSE(envfx_setup_particle_set(nullptr, many.data(), 1));
    EXPECT_EQ(memcmp(&before, s.set, sizeof before), 0);
    // Null records are accepted with a count of 0, and this empties the set.
    ASSERT_TRUE(envfx_setup_particle_set(s.set, nullptr, 0));
    EXPECT_EQ(s.set->active, -1);
    EXPECT_EQ(s.set->free_head, 0);
}

TEST(ParticlesSmoke, CallersRoundingModeKept)
{
    SmokeSet s(smoke_env());
    EnvSmokeEvent ev = event_at(0, 0.0f, 5.0f, -20.0f, 0.9f);
    EnvQuad q[4];
    // The results may not depend on a caller's mode being lost: each call has to hand back the
    // mode it was entered with, in both directions.
    for (int mode : {FE_UPWARD, FE_DOWNWARD}) {
        std::fesetround(mode);
        envfx_emit_smoke(s.set, &ev);
        EXPECT_EQ(std::fegetround(), mode);
        envfx_step_smoke(s.set, 1 / 60.0f);
        EXPECT_EQ(std::fegetround(), mode);
        envfx_draw_smoke(s.set, camera, basis, q, 4);
        EXPECT_EQ(std::fegetround(), mode);
    }
    // The mode belongs to the thread and would carry over into later tests. The checks above are
    // EXPECT, not ASSERT, so this line is reached even when one fails.
    std::fesetround(FE_TONEAREST);
}
