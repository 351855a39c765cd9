/*
 * menu_garage_view.cpp: the career garage as the scripts see it. Its
 * `riding_car` is never a stored member: the "garage view" type serves it
 * from `cars` and `riding_index`, so a script that changes either sees the
 * new car at once, and a garage without one gets a stand-in car whose
 * natives answer like an empty car's.
 */
#include "menu/menu_local.h"

#include <initializer_list>
#include <string.h>

static const char *const GARAGE_RIDING_CAR = "riding_car";

static AdhocObject *garage_empty_riding_car(AdhocContext *ctx, AdhocObject *garage)
{
    AdhocValue v;
    AdhocObject *car = adhoc_get_own_member(ctx, garage, "_empty_riding_car", &v)
                           ? adhoc_as_object(&v, ADHOC_KIND_OBJECT)
                           : nullptr;
    if (!car) {
        car = adhoc_new_object(ctx, "empty riding car", nullptr, nullptr, nullptr);
        adhoc_make_int(&v, -1);
        adhoc_set_member(ctx, car, "garage_index", &v);
        adhoc_make_string(&v, ctx, "");
        adhoc_set_member(ctx, car, "car_code", &v);
        adhoc_make_object_value(&v, car);
        adhoc_set_member(ctx, garage, "_empty_riding_car", &v);
    }
    menu_game_register_car_setting_natives(ctx, car);
    return car;
}

static int32_t menu_garage_view_get(AdhocContext *ctx, AdhocObject *garage, const char *name, AdhocValue *out)
{
    if (strcmp(name, GARAGE_RIDING_CAR) != 0)
        return 0;
    AdhocValue cars, index;
    AdhocObject *list = adhoc_get_member(ctx, garage, "cars", &cars) ? adhoc_as_object(&cars, ADHOC_KIND_ARRAY)
                                                                      : nullptr;
    if (list && adhoc_get_member(ctx, garage, "riding_index", &index)) {
        int32_t at = menu_value_to_int(&index);
        if (at >= 0 && at < adhoc_array_length(list)) {
            adhoc_array_get(out, list, at);
            if (adhoc_value_type(out) != ADHOC_NIL)
                return 1;
        }
    }
    adhoc_make_object_value(out, garage_empty_riding_car(ctx, garage));
    return 1;
}

static int32_t menu_garage_view_set(AdhocContext *ctx, AdhocObject *garage, const char *name, AdhocValue *value)
{
    if (strcmp(name, GARAGE_RIDING_CAR) != 0)
        return 0;
    adhoc_remove_member(ctx, garage, GARAGE_RIDING_CAR);
    return 1;
}

const AdhocNativeType menu_garage_view_type = {
    "garage view", menu_garage_view_get, menu_garage_view_set, nullptr, nullptr, nullptr, nullptr,
};

void menu_bind_garage(MenuHost *host, AdhocObject *garage)
{
    if (!host || !garage)
        return;
    AdhocContext *vm = host->vm;
    menu_load_car_tables(host);
    adhoc_set_object_type(garage, &menu_garage_view_type);
    adhoc_remove_member(vm, garage, GARAGE_RIDING_CAR);
    intptr_t filter = 0;
    for (const char *name : {"pickupCountry", "pickupTuner", "pickup"})
        menu_store_bound_native(vm, garage, name, menu_native_garage_pickup, (void *)filter++);
    menu_store_native(vm, garage, "_getCarName", menu_native_car_name, host);
    menu_store_bound_native(vm, garage, "_bindCar", menu_native_bind_car, host);
    AdhocValue cars, item, bound;
    AdhocObject *list = adhoc_get_own_member(vm, garage, "cars", &cars) ? adhoc_as_object(&cars, ADHOC_KIND_ARRAY)
                                                                         : nullptr;
    for (int32_t i = 0; list && i < adhoc_array_length(list); i++) {
        adhoc_array_get(&item, list, i);
        /* a car that cannot be bound has said why; the others still bind */
        if (adhoc_value_type(&item) != ADHOC_NIL)
            menu_native_bind_car(vm, garage, host, 1, &item, &bound);
    }
    /* the script's own car change is kept once, under the name the wrap calls */
    AdhocValue own, kept;
    if (!adhoc_get_own_member(vm, garage, "_changeRidingCarNative", &kept) &&
        adhoc_get_own_member(vm, garage, "changeRidingCar", &own))
        adhoc_set_member(vm, garage, "_changeRidingCarNative", &own);
    menu_store_bound_native(vm, garage, "changeRidingCar", menu_native_change_riding_car, host);
}
