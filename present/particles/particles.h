/*
 * particles.h: the course's smoke (tyre smoke, dust, spray) from its
 * environment block ("Env0"): a set of 256 camera-facing puffs that spin,
 * grow, rise or fall and fade, emitted from the lifted race's smoke
 * events, stepped once a race frame and drawn as view-space quads; and
 * the flakes thrown up by the cars: 128 small square plates of eight
 * kinds that fly, tumble and fall until they drop through their ground.
 *
 * The block is not copied: it must outlive the set. A set is one heap
 * record, released with free. Emitting, stepping and drawing compute
 * under round toward zero and put the caller's rounding mode back.
 */
#ifndef KIVO_PRESENT_PARTICLES_PARTICLES_H
#define KIVO_PRESENT_PARTICLES_PARTICLES_H

#include <stddef.h>
#include <stdint.h>

#define ENVFX_SMOKE_BLOCK_SIZE 2336 /* the block's bytes the smoke reads */
#define ENVFX_PUFFS 256
#define ENVFX_EMITTERS 6
#define ENVFX_EVENT_KINDS 24
#define ENVFX_SMOKE_RECORD_SIZE 33
#define ENVFX_MODE_ADDITIVE 72 /* additive, drawn in list order */

typedef struct EnvPuff {
    int32_t link; /* next puff of its list, -1 at the end */
    int32_t reserved;
    int32_t size_class; /* 0..7 */
    int32_t spin_sign;  /* 1 turns forward */
    int32_t variant;    /* strip of the texture, 0..3 */
    int32_t emitter;    /* 0..5 */
    float r, g, b;
    float size;    /* half width of the quad */
    float life;    /* dead at 0 or below */
    float opacity; /* opacity factor */
    float angle;   /* degrees */
    float rise;    /* vertical speed */
    float fade, growth;
    float x, y, z;
    float ground; /* the ground's height under the emit point */
    float plane[4];
} EnvPuff;

typedef struct EnvParticleSet {
    const uint8_t *block;
    EnvPuff puffs[ENVFX_PUFFS];
    int32_t active; /* head of the active list, -1 when empty */
    int32_t free_head;
    uint32_t random; /* a float in [1, 2) whose mantissa is a shift register */
    float fade_near, fade_span, fade_far;
} EnvParticleSet;

/* One smoke event of the lifted race (11 words). */
typedef struct EnvSmokeEvent {
    uint32_t flags; /* bit 0: the spin sign */
    uint32_t kind;  /* 0..23 */
    float x, y, z;
    float intensity;
    float nx, ny, nz, d; /* the ground plane */
    float strength;
} EnvSmokeEvent;

/* One quad for the renderer, in view space. Corners top-left, top-right,
 * bottom-left, bottom-right (drawn 0, 1, 3, 2); a clipped triangle repeats
 * its third corner as the fourth. Opacity 1 is the renderer's full 128. */
typedef struct EnvQuad {
    float corners[4][3];
    float uv[4][2];
    float r, g, b, opacity;
} EnvQuad;

/* Null for a null block, one under 2,336 bytes or without "Env0". All
 * puffs free, the register at 1.6. */
EnvParticleSet *envfx_create_particle_set(const uint8_t *block, size_t size);
/* Puts back the puffs of a photo film's smoke records (33 bytes each):
 * 0, nothing changed, for a null set, more than 256 records, null records
 * or an emitter above 5 in any record. */
int envfx_setup_particle_set(EnvParticleSet *set, const uint8_t *records, int32_t count);
/* At most one puff; with all in use the weakest is replaced. */
void envfx_emit_smoke(EnvParticleSet *set, const EnvSmokeEvent *event);
/* One frame of dt seconds; a non-finite dt changes nothing. */
void envfx_step_smoke(EnvParticleSet *set, float dt);
/* Quads of the live puffs in front of the camera, farthest first unless
 * the mode is additive; returns the number written, at most capacity.
 * The basis rows are the view's x, y and z axes (right, up, and z pointing
 * back, so that a puff in front has a negative depth). */
int32_t envfx_draw_smoke(const EnvParticleSet *set, const float camera[3], const float basis[9], EnvQuad *out,
                         int32_t capacity);
/* The block's smoke mode word; 0 for a null set. */
int32_t envfx_smoke_mode(const EnvParticleSet *set);
/* -1, 0 or 1 as a is below, equal to or above b. */
int envfx_compare_depth(float a, float b);
/* One draw of the register: a number in [0, 1). */
float envfx_random(uint32_t *state);

#define ENVFX_FLAKE_BLOCK_SIZE 256 /* the block's bytes the flakes read */
#define ENVFX_FLAKES 128
#define ENVFX_FLAKE_KINDS 8
#define ENVFX_FLAKE_RECORD_SIZE 17

/* A plate's constants, from its mass, width and height. */
typedef struct EnvFlakeKind {
    int32_t id; /* kind + 1 */
    float mass, inverse_mass;
    float diagonal;
    float inertia[3];
    float face_drag, edge_drag; /* against the speed across the face, along the edges */
    float damping_x, damping_z;
    float width, height;
} EnvFlakeKind;

typedef struct EnvFlake {
    int32_t link; /* next flake of its list, -1 at the end */
    int32_t kind; /* 0..7 */
    float angles[3]; /* radians, in [0, 2 pi) */
    float position[3];
    float velocity[3];
    float spin[3]; /* angular velocities */
    float plane[4]; /* the ground it falls through */
    float value;    /* brightness, 0..1 */
    /* the sines and cosines of turned_angles, kept by the step for the
     * drawing and the next step; used only while angles still equal them */
    int32_t turned;
    float turned_angles[3], turned_sin[3], turned_cos[3];
} EnvFlake;

typedef struct EnvEmitterSet {
    const uint8_t *block;
    EnvFlakeKind kinds[ENVFX_FLAKE_KINDS];
    EnvFlake flakes[ENVFX_FLAKES];
    int32_t active; /* head of the active list, -1 when empty */
    int32_t free_head;
    uint32_t random; /* the smoke's register, the set's own state */
} EnvEmitterSet;

/* One flake event of the lifted race (14 floats). */
typedef struct EnvFlakeEvent {
    float x, y, z;
    float heading; /* radians */
    float value;
    float nx, ny, nz, d; /* the ground plane */
    float speed_a, speed_b;
    float vx, vy, vz; /* the thrower's velocity */
} EnvFlakeEvent;

/* Null for a null block, one under 256 bytes or without "Env0". The
 * eight kinds set, all flakes free, the register at 1.6. */
EnvEmitterSet *envfx_create_emitter_set(const uint8_t *block, size_t size);
void envfx_init_flake_kind(EnvFlakeKind *kind, int32_t id, float mass, float width, float height);
/* Puts back the flakes of a photo film's particle records (17 bytes
 * each), lying on the ground y = 0 at rest: 0, nothing changed, for a
 * null set, a count outside 0..128, null records, or a kind above 7 or a
 * non-finite position in any record. The register is kept. */
int envfx_setup_emitter_set(EnvEmitterSet *set, const uint8_t *records, int32_t count);
/* At most one flake; none when the throw is too weak, all fly or the
 * ground has no direction along the heading. An event with a non-finite
 * field throws nothing and draws nothing. */
void envfx_spawn(EnvEmitterSet *set, const EnvFlakeEvent *event);
/* One frame of dt seconds; a non-finite dt changes nothing. A flake
 * below its ground afterwards is freed. */
void envfx_step_emitter_set(EnvEmitterSet *set, float dt);
/* The flying flakes as view-space quads, lit by the block's light 0, in
 * list order; the opacity word holds the kind. Returns the number
 * written, at most capacity. The basis is the smoke's. */
int32_t envfx_draw_flakes(const EnvEmitterSet *set, const float camera[3], const float basis[9], EnvQuad *out,
                          int32_t capacity);
/* The plate's rows from its angles: row 1 is its normal, width along
 * row 0 and height along row 2. */
void envfx_euler_matrix(const float angles[3], float rows[9]);

#endif
