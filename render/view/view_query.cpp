/*
 * view_query.cpp: what callers read of the installed scene: the course,
 * a slot's car header, paint records and exhaust count, and the gadget
 * set the track pass draws.
 */
#include "render/view/view_local.h"

#include <string.h>

namespace {

const CarModel *slot_car(const RaceView *view, int slot)
{
    // Every per-slot query below goes through this check, so they share one answer for a missing
    // view, a missing scene or a slot out of range.
    if (!view || !view->scene || slot < 0 || slot >= VIEW_SLOT_COUNT)
        return NULL;
    return view->scene->cars[slot];
}

} // namespace

const RunwayView *view_get_course(const RaceView *view)
{
    // The pointer leads into the scene itself, so it is good only as long as that scene is.
    return view && view->scene ? &view->scene->runway : NULL;
}

const CarInfo *view_get_car_info(const RaceView *view, int slot)
{
    const CarModel *car = slot_car(view, slot);
    return car ? &car->info : NULL;
}

int view_get_car_paint(const RaceView *view, int slot, int index, uint8_t out[32])
{
    const CarModel *car = slot_car(view, slot);
    static_assert(sizeof(CarCameraMount) == 32, "32-byte paint records");
    // The index must lie below both the car's own count and the array's capacity, so a count
    // larger than the array cannot cause a read past its end. On 0, out is not written.
    if (!car || !out || index < 0 || (uint32_t)index >= car->camera_mount_count || index >= CAR_CAMERA_MOUNTS_MAX)
        return 0;
    memcpy(out, &car->camera_mounts[index], 32);
    return 1;
}

int view_get_player_paint(const RaceView *view, int index, uint8_t out[32])
{
    return view_get_car_paint(view, 0, index, out);
}

int32_t view_get_car_flag(const RaceView *view, int slot)
{
    const CarModel *car = slot_car(view, slot);
    // The value is the exhaust total; 0 can also mean that the slot has no car.
    return car ? car->exhaust_total : 0;
}

CourseGadgets *view_set_gadget_set(RaceView *view, int index)
{
    if (!view || !view->scene)
        return NULL;
    // The index is stored as given, and only when a scene is present.
    view->gadget_set = index;
    return view->scene->gadgets;
}
