/*
 * The race session's particle members as the presentation fills them:
 * the sets made over the course's block, a wheel's 11-word contact and a
 * thrown-up wheel's 14 words reaching the smoke and the flakes exactly
 * as the sets' own events would, the steps handed on, and nothing from
 * null sets or records.
 */
#include "present/present.h"
#include "present/particles/particles.h"
#include "race/race.h"
#include "tools/fixture/fixture_course_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

/* A block whose six smoke emitters are opaque, white and rising. */
std::vector<uint8_t> particle_block()
{
    FixtureEnv0 env;
    env.smoke_far = 100.0f;
    env.smoke_base = 1.0f;
    for (FixtureEnv0Smoke &e : env.smoke) {
        e.colour[0] = e.colour[1] = e.colour[2] = 1.0f;
        e.opacity = 1.0f;
        e.size_scale = 1.0f;
        e.rise = 0.5f;
        e.fade = 0.5f;
    }
    return fixture_env0_block(env);
}

template <typename T, size_t N> void words_of(const T &record, uint32_t (&words)[N])
{
    static_assert(sizeof(T) == sizeof words, "one word a field");
    memcpy(words, &record, sizeof words);
}

} // namespace

TEST(PresentRaceParticles, TheWheelRecordsReachTheSetsAsTheirOwnEvents)
{
    RacePresentHooks h = {};
    present_fill_race_particle_hooks(&h);
    ASSERT_TRUE(h.envfx_create_particle_set && h.envfx_create_emitter_set && h.envfx_step_particles &&
                h.envfx_step_emitters && h.envfx_surface_contact && h.envfx_spawn);
    std::vector<uint8_t> block = particle_block();
    EnvParticleSet *smoke = h.envfx_create_particle_set(h.user, block.data(), block.size());
    EnvEmitterSet *flakes = h.envfx_create_emitter_set(h.user, block.data(), block.size());
    EnvParticleSet *own_smoke = envfx_create_particle_set(block.data(), block.size());
    EnvEmitterSet *own_flakes = envfx_create_emitter_set(block.data(), block.size());
    ASSERT_TRUE(smoke && flakes && own_smoke && own_flakes);
    ASSERT_EQ(memcmp(smoke, own_smoke, sizeof *smoke), 0);
    ASSERT_EQ(memcmp(flakes, own_flakes, sizeof *flakes), 0);

    /* a spinning puff of surface kind 3 on level ground; a plate thrown
     * from a metre over it by a wheel that slips by 6 m/s under a car
     * moving along x */
    EnvSmokeEvent puff = {1, 3, 1.5f, 0.0f, -2.0f, 0.7f, 0.0f, 1.0f, 0.0f, 0.0f, 0.6f};
    EnvFlakeEvent plate = {0.5f, 1.0f, 1.0f, 0.3f, 0.9f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 4.0f, 0.0f, 0.0f};
    uint32_t puff_words[11], plate_words[14];
    words_of(puff, puff_words);
    words_of(plate, plate_words);
    for (int step = 0; step < 3; step++) {
        h.envfx_surface_contact(h.user, smoke, puff_words);
        envfx_emit_smoke(own_smoke, &puff);
        h.envfx_spawn(h.user, flakes, plate_words);
        envfx_spawn(own_flakes, &plate);
        h.envfx_step_particles(h.user, smoke, 1.0f / 60.0f);
        envfx_step_smoke(own_smoke, 1.0f / 60.0f);
        h.envfx_step_emitters(h.user, flakes, 1.0f / 60.0f);
        envfx_step_emitter_set(own_flakes, 1.0f / 60.0f);
    }
    ASSERT_GE(smoke->active, 0) << "the contact made a puff";
    ASSERT_GE(flakes->active, 0) << "the wheel threw up a plate";
    EXPECT_EQ(smoke->puffs[smoke->active].spin_sign, 1);
    EXPECT_EQ(memcmp(smoke, own_smoke, sizeof *smoke), 0);
    EXPECT_EQ(memcmp(flakes, own_flakes, sizeof *flakes), 0);

    /* null sets and records change nothing */
    h.envfx_surface_contact(h.user, nullptr, puff_words);
    h.envfx_surface_contact(h.user, smoke, nullptr);
    h.envfx_spawn(h.user, nullptr, plate_words);
    h.envfx_spawn(h.user, flakes, nullptr);
    h.envfx_step_particles(h.user, nullptr, 1.0f / 60.0f);
    h.envfx_step_emitters(h.user, nullptr, 1.0f / 60.0f);
    EXPECT_EQ(memcmp(smoke, own_smoke, sizeof *smoke), 0);
    EXPECT_EQ(memcmp(flakes, own_flakes, sizeof *flakes), 0);
    EXPECT_EQ(h.envfx_create_particle_set(h.user, block.data(), 100), nullptr) << "a short block";
    free(smoke);
    free(flakes);
    free(own_smoke);
    free(own_flakes);
}
