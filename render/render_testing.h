/*
 * render_testing.h: the renderer's internals as its tests and benchmarks
 * see them (the main program and its locations, the pass state, the
 * settings, every shader source). Nothing else includes this.
 */
#ifndef KIVO_RENDER_RENDER_TESTING_H
#define KIVO_RENDER_RENDER_TESTING_H

#include "render/render_local.h"

typedef struct RenderShaderSource {
    const char *name;
    const char *text;
    int fragment; /* 0 vertex stage, 1 fragment stage */
} RenderShaderSource;

static const RenderShaderSource render_shader_sources[] = {
    {"main.vert", render_main_vertex_text, 0},         {"main.frag", render_main_fragment_text, 1},
    {"fullscreen.vert", render_fullscreen_vertex_text, 0}, {"copy.frag", render_copy_fragment_text, 1},
    {"sheen.frag", render_sheen_fragment_text, 1},     {"quad.vert", render_quad_vertex_text, 0},
    {"quad.frag", render_quad_fragment_text, 1},       {"spin.vert", render_spin_vertex_text, 0},
    {"spin.frag", render_spin_fragment_text, 1},       {"mask.vert", render_mask_vertex_text, 0},
    {"black.frag", render_black_fragment_text, 1},     {"blur.frag", render_blur_fragment_text, 1},
    {"compose.frag", render_compose_fragment_text, 1}, {"cast.vert", render_cast_vertex_text, 0},
    {"wide_blur.frag", render_wide_blur_fragment_text, 1},
    {"caster.vert", render_caster_vertex_text, 0},     {"caster.frag", render_caster_fragment_text, 1},
    {"cloud.frag", render_cloud_fragment_text, 1},     {"linear_environment.frag", render_linear_environment_fragment_text, 1},
    {"env.vert", render_env_vertex_text, 0},           {"env_atlas.frag", render_env_atlas_fragment_text, 1},
    {"env_blend.frag", render_env_blend_fragment_text, 1},
};

/* Puts the quality settings, the switches the program pushes and the
 * readings of the developer variables back as a fresh process has them,
 * so that a test binary run as one process starts each case as ctest's
 * one process per case does. The GL objects stay: the process keeps one
 * context for the whole run. */
void render_reset_for_tests(void);
/* The overlay on or off without its variable, on a clock of the test's
 * (NULL: the real one). */
void render_overlay_set_testing(int on, uint64_t (*clock)(void));
/* 1 once the cloud cache's or the linear environment's program exists
 * (the process keeps them). */
int render_sky_programs_built(void);
/* The lines of the panel last drawn. */
const OverlayLine *render_overlay_lines(int *count);

#endif
