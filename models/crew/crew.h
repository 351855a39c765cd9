/*
 * crew.h: the pit crew's and the licence staff's figures. A motion
 * package's two model sections hold them: section 0 the figure (bind
 * skeleton, skinned body, head and hand props, the crew's baked low-detail
 * poses and walk frames), section 1 the body drawn as the ground shadow.
 *
 * Scenes load on the main thread with the GL context current and are
 * all-or-nothing: every model of the kind, or no scene.
 */
#ifndef KIVO_MODELS_CREW_CREW_H
#define KIVO_MODELS_CREW_CREW_H

#include "models/driver/driver.h"
#include "present/pit/pit_motion.h"
#include "render/render.h"

#include <stdint.h>

#define CREW_BAKED_POSES 4
#define CREW_WALK_FRAMES 4
/* The fuel hose's triangles; its vertices are rewritten every frame. */
#define CREW_HOSE_TRIANGLES 92

typedef struct CrewScene {
    const MotionSet *motion;  /* the package the scene came from, not owned */
    DriverFigure skeleton;    /* section 0: palette, present, bind, bone count */
    DriverFigure shadow_skeleton;
    GpuModel *skin;           /* section 0's "SKINNING", own textures */
    GpuModel *head;           /* the rest share the skin's textures */
    GpuModel *pen, *board;    /* licence instructor's props */
    GpuModel *shadow_skin;    /* section 1's "SKINNING", own textures */
    GpuModel *gun, *fuel, *lollipop;
    GpuModel *hose;
    GpuModel *baked[CREW_BAKED_POSES]; /* "BAKE_FUEL", "BAKE_LOLI", "BAKE_GUN", "BAKE_GUN2" */
    GpuModel *walk[CREW_WALK_FRAMES];  /* frames 0..3 of "BC_WALK" */
    GpuModel *squat;                   /* frame 0 of "BC_SQUAT" */
    float walk_length, squat_length;   /* the decoder's clip lengths */
} CrewScene;

CrewScene *figure_load_pit_crew(const MotionSet *motion);
CrewScene *figure_load_licence_staff(const MotionSet *motion);
/* Frees every model and the record; the motion set is left alone. */
void figure_free_scene(CrewScene *scene);

/* The 20-node bind skeleton of a model section: each bone's palette index,
 * present flag and bind matrix, bone count 20. */
int figure_bind_skeleton(const uint8_t *section, uint64_t size, DriverFigure *out);
/* The part index of the first name-table entry of that name, or -1. */
int figure_find_part(const uint8_t *section, uint64_t size, const char *name);
/* The part decoded skinned and uploaded, with the share's textures when
 * one is given; null for a negative index or a failure. */
GpuModel *figure_load_part(const uint8_t *section, uint64_t size, int part, GpuModel *share);

#endif
