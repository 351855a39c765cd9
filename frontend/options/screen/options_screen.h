/*
 * options_screen.h: the option system's side that needs the window: the
 * options pushed to the video layer and the 3D renderer, the in-game
 * options screen built into the option project's "ScreenRoot", and the
 * menus' mouse and device input.
 *
 * Main thread only.
 */
#ifndef KIVO_FRONTEND_OPTIONS_SCREEN_H
#define KIVO_FRONTEND_OPTIONS_SCREEN_H

#include <stdint.h>

#include "frontend/options/options.h"
#include "menu/menu.h"
#include "platform/app/config/app_hooks.h"
#include "platform/input.h"

/* ------------------------------------------------------------------ */
/* Pushes                                                               */

/* Frame limit, visibility, vsync and upscaling (a refused one switched
 * off in the record), the graphics options and chat presence; publishes
 * the record. */
void options_apply_at_start(AppSettings *settings);
/* The graphics options of any option-field block to the video layer and
 * the renderer, always in the same order; null does nothing. */
void options_apply_renderer(const AppOptionFields *fields);
/* The live graphics options, or with `classic` the console's look,
 * without changing the record. */
void options_apply_graphics(AppSettings *settings, int classic);
/* The sense-of-speed level advanced and handed to the video layer. */
void options_update_speed_level(float kmh, float frame_seconds);

/* ------------------------------------------------------------------ */
/* Options screen                                                       */

/* Builds the screen once into the option project's "ScreenRoot"; nothing
 * when the project lacks the pages or the template widgets. */
void options_build_screen(AppSettings *settings, MenuHost *host);
/* Once a frame: the focused row of the screen kept inside its scroll
 * area. */
void options_scroll_focus(void);

/* ------------------------------------------------------------------ */
/* Menu input                                                           */

/* The dialog button under the mouse (hovered), -1 for none; a click
 * writes 1 left or 2 right. */
int32_t options_dialog_pick(UiProject *dialog, int desktop_input, UiWidget *const *buttons, int32_t count,
                            const InputEvent *event, int32_t *out_click);
/* 1 when a mouse event went to the menu's pointer; with desktop input on
 * W, A, S and D become the arrows. */
int options_menu_desktop_input(MenuHost *host, int desktop_input, InputEvent *event);
/* The menu's button prompts follow the device just used. */
void options_menu_input_device(MenuHost *host, int input_hints, const InputEvent *event);
/* The main loop's form of both: the device in use and the desktop mouse. */
void options_menu_input(MenuHost *host, const AppOptionsInput *input, int input_hints, int desktop_input);

#endif
