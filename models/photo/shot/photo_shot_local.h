/*
 * photo_shot_local.h: what the files of models/photo/shot share: the
 * fields of a scene area record, read bounds-checked from the block.
 */
#ifndef KIVO_MODELS_PHOTO_SHOT_PHOTO_SHOT_LOCAL_H
#define KIVO_MODELS_PHOTO_SHOT_PHOTO_SHOT_LOCAL_H

#include "models/photo/shot/photo_shot.h"

#define PHOTO_DEG (57.2957795f)
#define PHOTO_RAD (0.0174532924f)

/* The fields of one 64-byte area record. */
typedef struct PhotoArea {
    uint8_t flags;            /* bit 0: round */
    uint16_t polygon;
    uint16_t angle_count;
    uint32_t angle_offset;    /* from the block start, 8 bytes a point */
    float look_x, look_z;
    float min_height;         /* above the ground */
    float max_height;         /* absolute */
} PhotoArea;

/* (0) 1 with area `index` of the shot's scene in *out. */
int photo_read_area(const PhotoShot *shot, int32_t index, PhotoArea *out);
/* The camera's height limits: an area's, else 0.1 and 500. */
void photo_height_limits(const PhotoShot *shot, int32_t area, float *lo, float *hi);
/* A polygon's list of contour offsets, bounds-checked. */
typedef struct PhotoContourList {
    const uint8_t *offsets;
    uint32_t count;
} PhotoContourList;
int photo_polygon_list(const PhotoShot *shot, uint32_t polygon, PhotoContourList *out);
int photo_list_contour(const PhotoShot *shot, const PhotoContourList *list, uint32_t contour, PhotoContour *out);

/* The free rail at (x, z). */
void photo_rail_free(PhotoRail *rail, float x, float z);

#endif
