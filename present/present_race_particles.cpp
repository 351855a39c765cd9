/*
 * present_race_particles.cpp: the race session's course particle members,
 * over the smoke and flake sets: the sets made from the course file's
 * particle block, stepped with the race, and fed from the lifted race's
 * wheel records, which cross the table as words and are read here into
 * the sets' event records.
 */
#include "present/present_local.h"

#include "present/particles/particles.h"
#include "race/race.h"

#include <string.h>

namespace {

static_assert(sizeof(EnvSmokeEvent) == 11 * 4, "a wheel contact is 11 words");
static_assert(sizeof(EnvFlakeEvent) == 14 * 4, "a thrown-up wheel is 14 words");

EnvParticleSet *create_particle_set(void *, const uint8_t *block, size_t size)
{
    return envfx_create_particle_set(block, size);
}

EnvEmitterSet *create_emitter_set(void *, const uint8_t *block, size_t size)
{
    return envfx_create_emitter_set(block, size);
}

void step_particles(void *, EnvParticleSet *set, float dt) { envfx_step_smoke(set, dt); }

void step_emitters(void *, EnvEmitterSet *set, float dt) { envfx_step_emitter_set(set, dt); }

void surface_contact(void *, EnvParticleSet *set, const uint32_t record[11])
{
    if (!set || !record)
        return;
    EnvSmokeEvent event;
    memcpy(&event, record, sizeof event);
    envfx_emit_smoke(set, &event);
}

void spawn(void *, EnvEmitterSet *set, const uint32_t words[14])
{
    if (!set || !words)
        return;
    EnvFlakeEvent event;
    memcpy(&event, words, sizeof event);
    envfx_spawn(set, &event);
}

} // namespace

void present_fill_race_particle_hooks(RacePresentHooks *h)
{
    h->envfx_create_particle_set = create_particle_set;
    h->envfx_create_emitter_set = create_emitter_set;
    h->envfx_step_particles = step_particles;
    h->envfx_step_emitters = step_emitters;
    h->envfx_surface_contact = surface_contact;
    h->envfx_spawn = spawn;
}
