/*
 * menu_photo_outing.cpp: entering Photo Outing from the menus. The main
 * side reads the course and car the scripts chose, hands them back after
 * a drive, and once the scene is loaded asks for its default shot; the
 * shooting project then starts "ShootRoot" afresh with the zoom dial on
 * the scene map's extent.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

enum { PHOTO_COURSE_SIZE = 32, PHOTO_CAR_SIZE = 96 };

const float kZoomMinimum = 20, kZoomMaximum = 1000;

int member(MenuHost *host, AdhocObject *object, const char *name, AdhocValue *out)
{
    return object && adhoc_get_member(host->vm, object, name, out);
}

const char *member_string(MenuHost *host, AdhocObject *object, const char *name)
{
    AdhocValue v;
    return member(host, object, name, &v) ? adhoc_string_chars(&v) : nullptr;
}

/* The riding car's code and colour: a car object's "car_code", else its
 * "code"; a string stands for the code itself and has no colour. */
const char *riding_car_code(MenuHost *host, AdhocValue *colour)
{
    AdhocValue garage, car;
    if (!member(host, menu_game_object(host), "garage", &garage) ||
        !member(host, adhoc_as_object(&garage, ADHOC_KIND_OBJECT), "riding_car", &car))
        return nullptr;
    if (const char *code = adhoc_string_chars(&car))
        return code;
    AdhocObject *object = adhoc_as_object(&car, ADHOC_KIND_OBJECT);
    if (!object)
        return nullptr;
    member(host, object, "color_index", colour);
    const char *code = member_string(host, object, "car_code");
    return code ? code : member_string(host, object, "code");
}

int is_page(MenuHost *host, int32_t page, const char *name)
{
    const char *label = ui_page_name(host->ui, page);
    return label && strcmp(label, name) == 0;
}

/* The dial's range and value, in the form its kind keeps them. */
void set_zoom_dial(UiWidget *dial, float extent)
{
    float value = fminf(fmaxf(extent, kZoomMinimum), kZoomMaximum);
    if (menu_kind_is(dial, "SliderBar")) {
        dial->range_minimum = (int32_t)kZoomMinimum;
        dial->range_maximum = (int32_t)kZoomMaximum;
        dial->range_set = 1;
        dial->display_limit_flags = 0;
        dial->selection = (int32_t)value;
    } else {
        dial->bar_minimum = kZoomMinimum;
        dial->bar_maximum = kZoomMaximum;
        dial->bar_value = value;
    }
}

} // namespace

PhotoShot *menu_get_photo_scene(MenuHost *host)
{
    return host ? &host->photo_shot : nullptr;
}

int menu_get_photo_course(MenuHost *host, char course[32], char car[96], int32_t *colour)
{
    if (!host || !course || !car || !colour)
        return 0;
    AdhocObject *game = menu_game_object(host);
    AdhocValue colour_value;
    adhoc_make_nil(&colour_value);
    const char *course_code = member_string(host, game, "course_code");
    const char *car_code = member_string(host, game, "car_code");
    if (car_code && car_code[0]) {
        member(host, game, "color_index", &colour_value);
    } else {
        car_code = riding_car_code(host, &colour_value);
    }
    if (!course_code || strncmp(course_code, "ss_", 3) != 0 || strlen(course_code) >= PHOTO_COURSE_SIZE)
        return 0;
    if (!car_code || !car_code[0] || strlen(car_code) >= PHOTO_CAR_SIZE)
        return 0;
    memcpy(course, course_code, strlen(course_code) + 1);
    memcpy(car, car_code, strlen(car_code) + 1);
    *colour = adhoc_is_number(&colour_value) ? menu_number_to_int(adhoc_to_double(&colour_value)) : 0;
    return 1;
}

void menu_set_course_car(MenuHost *host, const char *course, const char *car, int32_t colour)
{
    AdhocObject *game = host ? menu_game_object(host) : nullptr;
    if (!game)
        return;
    menu_set_text_member(host->vm, game, "course_code", course ? course : "");
    menu_set_text_member(host->vm, game, "car_code", car ? car : "");
    menu_set_int_member(host->vm, game, "color_index", colour);
}

int menu_place_photo_scene(MenuHost *host, const PhotoScene *scene)
{
    if (!host)
        return 0;
    host->photo_shot.active = 0;
    if (!menu_showroom_place_photo_car(&host->photo_shot, scene)) {
        fprintf(stderr, "Photo Outing: invalid scene placement\n");
        return 0;
    }
    for (int32_t page = 0; page < host->page_count; page++) {
        if (!is_page(host, page, "ShootRoot"))
            continue;
        UiWidget *dial = ui_find_child(ui_find_child(ui_find_child(menu_page_root(host, page), "Map"), "PM"), "zoom");
        if (dial)
            set_zoom_dial(dial, host->photo_shot.scene.map_extent);
    }
    menu_pop_all_pages(host);
    host->pending_op = MENU_OP_NONE;
    host->pending_extra_count = 0;
    for (int32_t page = 0; page < host->page_count; page++)
        if (is_page(host, page, "ShootRoot"))
            host->page_entered[page] = 0;
    return 1;
}
