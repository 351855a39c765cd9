/*
 * view_local.h: the race view record as the view's own files share it.
 */
#ifndef KIVO_RENDER_VIEW_VIEW_LOCAL_H
#define KIVO_RENDER_VIEW_VIEW_LOCAL_H

#include "render/view/view.h"

/* One car slot's pose. Slot 0 (the player car) has no opacity of its own. */
typedef struct CarSlotPose {
    int32_t shown;
    int32_t has_body;
    int32_t has_wheels;
    float wheels[4][8];
    float spin[4]; /* degrees swept per step, for the tyres' motion blur */
    float wheel_overlay[4];
    float position[3];
    float basis[9];
    float body[12];
    float opacity; /* above 0: drawn see-through, without shadows and lamps */
} CarSlotPose;

typedef struct SlotFx {
    int32_t shown;
    float position[3];
    float basis[9];
    float shade_a;
    float shade_b;
} SlotFx;

/* The course image's environment block ("Env0", its file offset at
 * header offset 128) when it has at least min_size bytes to the end of the
 * image: 1 with *block and *block_size from its start. */
int view_env_find(const uint8_t *image, size_t size, size_t min_size, const uint8_t **block, size_t *block_size);

struct RaceView {
    char *disc_path; /* each loader opens its own volume from it */
    double clock;
    char wheel_code[VIEW_CODE_SIZE];
    char wing_code[VIEW_CODE_SIZE];
    float wheel_geometry[VIEW_SLOT_COUNT][4][3];
    uint8_t wheel_geometry_set[VIEW_SLOT_COUNT];
    char model_codes[VIEW_SLOT_COUNT][VIEW_CODE_SIZE];
    char field_codes[VIEW_FIELD_COUNT][VIEW_CODE_SIZE];
    char field_wheels[VIEW_FIELD_COUNT][VIEW_CODE_SIZE];
    char field_wings[VIEW_FIELD_COUNT][VIEW_CODE_SIZE];
    int32_t field_colours[VIEW_FIELD_COUNT];
    int32_t field_count;
    CourseScene *scene; /* the installed scene, or null */
    float orbit_yaw;
    float orbit_distance;
    CarSlotPose player;
    SlotFx slot_fx[VIEW_SLOT_COUNT];
    void *car_states[VIEW_SLOT_COUNT]; /* the race code's, not owned */
    CarSlotPose field_slots[VIEW_FIELD_COUNT];
    int32_t hidden;
    int32_t colour_grade_on;
    ViewColourGrade colour_grade;
    float projection_jitter[2];
    int32_t camera_set;
    float camera_eye[3];
    float camera_basis[9];
    float camera_focal_x;
    float camera_focal_y;
    float camera_near;
    float camera_far;
    void *env_particles;     /* the race presentation's, not owned */
    void *emitter_particles; /* the race presentation's, not owned */
    float afterfire[VIEW_SLOT_COUNT][3][4];
    int32_t afterfire_on[VIEW_SLOT_COUNT];
};

#endif
