/*
 * race_particles.cpp: the course's smoke and flakes in a race. Once the
 * race scene has loaded, a course file whose word at +128 names a
 * particle block inside it gets the presentation's smoke set and flake
 * set over that block, both attached to the race view; the lifted car
 * code's effect hooks then hand every wheel's ground contact to the
 * smoke and every wheel that throws up the ground to the flakes. The sets
 * step with the race and go with its end. A course without the block, or
 * a presentation without the sets, races without them.
 */
#include "race/context/race_context_local.h"

#include "platform/host/host.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_runtime.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

/* the course file's word naming its particle block */
const size_t kParticleOffsetAt = 128;

/* A ghost car (official car 1 of a best-lap ghost race) makes none. */
bool makes_particles(const RaceContext *c, uint32_t car)
{
    if (!c->session)
        return false;
    return !(c->ghost_mode && car == race_session_car_address(c->session, 1));
}

/* The line printed the first time a race's hook reaches a set. */
void trace_once(RaceContext *c, uint32_t bit, const char *line)
{
    if (c->particle_traced & bit)
        return;
    c->particle_traced |= bit;
    fprintf(stderr, "%s", line);
}

void contact_hook(void *user, uint32_t car, uint32_t record)
{
    race_wheel_contact_hook((RaceContext *)user, car, record);
}

void effect_hook(void *user, uint32_t car, uint32_t record, uint32_t velocity)
{
    race_wheel_effect_hook((RaceContext *)user, car, record, velocity);
}

} // namespace

void race_particles_load(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    const uint8_t *bytes = NULL;
    size_t size = 0;
    if (!c || c->env_particles || !race_view_get_course_bytes(c->view, &bytes, &size) || !bytes ||
        size < kParticleOffsetAt + 4)
        return;
    uint32_t at = plat_read_u32le(bytes + kParticleOffsetAt);
    if (at == 0 || at >= size || !p->envfx_create_particle_set)
        return;
    c->particle_traced = 0;
    c->env_particles = p->envfx_create_particle_set(p->user, bytes + at, size - at);
    if (!c->env_particles)
        return;
    race_view_set_env_particles(c->view, c->env_particles);
    SimEffectHooks hooks = {};
    hooks.user = c;
    hooks.wheel_effect = contact_hook;
    if (p->envfx_create_emitter_set)
        c->particles = p->envfx_create_emitter_set(p->user, bytes + at, size - at);
    race_view_set_emitter_particles(c->view, c->particles);
    if (c->particles)
        hooks.surface_effect = effect_hook;
    sim_set_effect_hooks(&hooks);
    fprintf(stderr, "race: course particles: smoke%s\n", c->particles ? " and flakes" : "");
}

void race_step_particles(RaceContext *c)
{
    const RacePresentHooks *p = race_present_hooks();
    if (!c)
        return;
    if (c->env_particles && p->envfx_step_particles)
        p->envfx_step_particles(p->user, c->env_particles, (float)RACE_STEP_SECONDS);
    if (c->particles && p->envfx_step_emitters)
        p->envfx_step_emitters(p->user, c->particles, (float)RACE_STEP_SECONDS);
}

void race_particles_end(RaceContext *c)
{
    if (!c)
        return;
    if (sim_effect_hooks()->user == c)
        sim_set_effect_hooks(NULL);
    if (c->env_particles || c->particles) {
        race_view_set_env_particles(c->view, NULL);
        race_view_set_emitter_particles(c->view, NULL);
    }
    free(c->env_particles);
    free(c->particles);
    c->env_particles = NULL;
    c->particles = NULL;
}

void race_wheel_contact_hook(RaceContext *c, uint32_t car, uint32_t contact)
{
    const RacePresentHooks *p = race_present_hooks();
    if (!c || !c->env_particles || !p->envfx_surface_contact || !makes_particles(c, car))
        return;
    /* wheel, surface kind, point; then everything from +24 on */
    uint32_t words[11];
    for (uint32_t k = 0; k < 5; k++)
        words[k] = guest_read_u32(contact + 4 * k);
    for (uint32_t k = 0; k < 6; k++)
        words[5 + k] = guest_read_u32(contact + 24 + 4 * k);
    p->envfx_surface_contact(p->user, c->env_particles, words);
    trace_once(c, 1, "race: course smoke from the wheels\n");
}

void race_wheel_effect_hook(RaceContext *c, uint32_t car, uint32_t contact, uint32_t second)
{
    const RacePresentHooks *p = race_present_hooks();
    if (!c || !c->particles || !p->envfx_spawn || !makes_particles(c, car))
        return;
    /* point, heading to ground plane, the two speeds, the car's velocity */
    uint32_t words[14];
    for (uint32_t k = 0; k < 3; k++)
        words[k] = guest_read_u32(contact + 8 + 4 * k);
    for (uint32_t k = 0; k < 6; k++)
        words[3 + k] = guest_read_u32(contact + 20 + 4 * k);
    words[9] = guest_read_u32(contact + 52);
    words[10] = guest_read_u32(contact + 56);
    for (uint32_t k = 0; k < 3; k++)
        words[11 + k] = guest_read_u32(second + 4 * k);
    p->envfx_spawn(p->user, c->particles, words);
    trace_once(c, 2, "race: course flakes from the wheels\n");
}
