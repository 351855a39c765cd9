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
#include "present/pit/pit.h"
#include "present/pit/pit_motion.h"
#include "render/render.h"
#include "sim/ai/course/course.h"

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

/* ---- lighting and shadows ---- */

/* The environment block reaches its ambient addition at 3824. */
#define CREW_ENV_SIZE 3840

/* The lights of a figure at (x, y, z) standing on ground (its ground
 * query's hit): with the course's local lights on (the guest light table
 * `table`, the lifted course object; 0 for none), the strongest four of
 * its ground zone's first nine, a light whose record is not wholly inside
 * the block left out; without them, or without a zone, the block's
 * enabled directional lights shaded by the ground. Runs under round
 * toward zero. 0 with out zeroed for a block of under CREW_ENV_SIZE
 * bytes or without its magic. */
int figure_light_record(const uint8_t *env, size_t env_size, uint32_t table, const CourseHit *ground, float x,
                        float y, float z, SceneLights *out);
/* The planar shadow along (lx, ly, lz) onto the ground of normal
 * (nx, ny, nz), for row vectors: a point moves by y x (lx, lz), the
 * horizontal part cut to length 1.5. */
void figure_planar_shadow_matrix(float lx, float ly, float lz, float nx, float ny, float nz, float out[16]);
/* The figures' shadow direction from the block's sun angles and length;
 * 0 for a short block. */
int figure_shadow_direction(const uint8_t *env, size_t env_size, float out[3]);
/* The figure's draw with its transform followed by a bone's (column-major
 * 4x4): a head or prop carried by that bone. */
void figure_attach_draw(ModelDraw *out, const ModelDraw *figure, const float bone[16]);

/* ---- drawing ---- */

/* Both draw into the race view's frame after the cars, the GL context
 * current, and end with render_end_3d. templ: the view's draw record for
 * the camera, copied per draw. race: the lifted race record, whose course
 * object lights the figures and answers their ground queries. course:
 * the course file, its environment block found through its word at 128.
 * Nothing is drawn without a block of CREW_ENV_SIZE bytes or a course
 * object. */

/* The three staff at their places (heading in radians), each standing on
 * its ground record; staff 0 carries the pen and the board. */
void figure_draw_licence_staff(const CrewScene *scene, const ModelDraw *templ, const PitStand staff[3],
                               uint32_t race, const uint8_t *course, size_t course_size, const CourseHit ground[3]);
/* One car's bystanders and, with draw_crew, its six crew members (skinned,
 * or baked at the far detail levels) and the tyre men's hoses; a tyre man
 * at detail level 2 is not drawn and the bystander of his index is. */
void figure_draw_pit_crew(const CrewScene *scene, const ModelDraw *templ, const PitCrew *crew, uint32_t race,
                          const uint8_t *course, size_t course_size, int draw_crew);

#endif
