/*
 * A photo scene's placement block: the input is 16 bytes of stick axes
 * (four floats) and then the block, put into a course file behind the
 * placement offset. A block that reads is walked by the area and polygon
 * queries, the pan rail, the angle range and rig steps in every mode;
 * the bytes after the axes are also searched as a replay camera bank.
 */
#include "models/photo/presets/photo_presets.h"
#include "models/photo/shot/photo_shot.h"

#include <string.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    /* the queries walk every contour of every area: longer blocks only
     * repeat what these reach */
    if (size < 16 || size > 4096)
        return 0;
    float axes[4];
    memcpy(axes, data, sizeof axes);
    std::vector<uint8_t> file(PHOTO_PLACEMENT_OFFSET + 4, 0);
    uint32_t start = (uint32_t)file.size();
    memcpy(file.data() + PHOTO_PLACEMENT_OFFSET, &start, 4);
    file.insert(file.end(), data + 16, data + size);
    if (file.size() >= start + 4)
        memcpy(file.data() + start, "CRPM", 4);

    /* the same bytes as a replay camera bank, at the axes' course position */
    uint32_t cameras[63];
    photo_find_bank_cameras(data + 16, size - 16, axes[0], axes[1], cameras, 63);

    RunwayView course = {};
    course.bytes = file.data();
    course.size = file.size();
    PhotoShot shot;
    if (!photo_place_car(&shot, &course))
        return 0;
    for (uint32_t p = 0; p < shot.scene.polygon_count && p < 4; p++) {
        photo_point_in_polygon(&shot, p, axes[0], axes[1]);
        float startp[2] = {shot.camera[0], shot.camera[2]};
        float target[2] = {startp[0] + axes[2], startp[1] + axes[3]};
        PhotoRail rail = shot.rail;
        for (int i = 0; i < 2; i++)
            photo_slide_on_rail(&shot, p, startp, target, &rail);
    }
    float point[3] = {axes[0], 0, axes[1]};
    photo_find_area(&shot, point, axes[2]);
    float yaw = axes[3], fov = 40;
    int narrowed;
    photo_clamp_yaw_to_area(&shot, shot.area, shot.camera, &yaw, &fov, &narrowed);

    static const char *const modes[] = {"move", "roll", "climb", "pan", "car", "camera", "none"};
    for (int replay = 0; replay < 2; replay++)
        for (const char *mode : modes) {
            PhotoShot s = shot;
            s.replay = replay;
            strcpy(s.operate_mode, mode);
            /* a second step starts from the limits the first one set */
            for (int i = 0; i < 2; i++)
                photo_rig_step(&s, &course, axes[i], axes[i + 1], axes[3]);
        }
    return 0;
}
