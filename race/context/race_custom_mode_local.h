/*
 * race_custom_mode_local.h: the Custom Modes state shared by the tile
 * and page builder (race_custom_mode.cpp), the course picker
 * (race_custom_picker.cpp) and the page header (race_custom_header.cpp).
 */
#ifndef KIVO_RACE_CONTEXT_RACE_CUSTOM_MODE_LOCAL_H
#define KIVO_RACE_CONTEXT_RACE_CUSTOM_MODE_LOCAL_H

#include "menu/menu.h"
#include "ui/ui.h"

#include <stddef.h>
#include <stdint.h>

enum { CUSTOM_PICKER_MAX = 128 };

/* One harvested course item: its course, its category and the clone of
 * its widget shown in the picker. */
typedef struct CustomPickerItem {
    char label[32];
    char category[32];
    UiWidget *item;
} CustomPickerItem;

typedef struct CustomModes {
    int32_t attached;
    MenuHost *host;
    int32_t top_page = -1, custom_page = -1, course_page = -1, home_page = -1, hall_page = -1;
    char car_code[64];
    int32_t car_colour;
    UiWidget *tile_bg, *tile_car;
    char page_music[32];
    int32_t page_request;
    int32_t picker_open;
    int32_t start_requested;
    char race_course[32], race_car[32];
    int32_t race_colour, race_field, race_thunder;
    MenuHost *picker_host;
    CustomPickerItem picker_items[CUSTOM_PICKER_MAX];
    int32_t picker_count;
    int32_t picker_list_count;
    char picker_stack_top[32];
    int32_t header_logged[3]; /* authored geometry, final geometry, money slot */
} CustomModes;

extern CustomModes g_custom;

/* The widget itself when so named, else the first match among its
 * children's subtrees, depth first. */
UiWidget *custom_find_widget(UiWidget *widget, const char *name);
UiWidget *custom_page_root(UiProject *ui, int32_t page);
void custom_copy_text(char *out, size_t size, const char *text);
void custom_show(UiWidget *w, int visible);
/* Explicit geometry. */
void custom_place(UiWidget *w, float x, float y, float width, float height);
void custom_set_text(UiWidget *w, const char *text);
/* The page fade from 0 to 1 over a quarter second. */
void custom_start_fade(MenuHost *host);
/* The riding car of player 0, else the garage car ("" none). */
const char *custom_player_car(MenuHost *host);

/* The course picker: the main loop opens it for page request 3, and
 * while it is open and the course page current, binds and refreshes it
 * every frame. */
void custom_open_course_picker(MenuHost *host);
int32_t custom_harvest_courses(MenuHost *host);
void custom_refresh_course_picker(MenuHost *host);
void custom_bind_course_items(MenuHost *host);
UiWidget *custom_find_course_list(MenuHost *host);
void custom_log_picker_item(MenuHost *host, UiWidget *item);
void custom_picker_frame(MenuHost *host);

/* The Custom Modes page's header: the car, its colour chip, the money
 * slot and the date. */
void custom_update_header(MenuHost *host);

#endif
