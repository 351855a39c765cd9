/*
 * menu_front_hooks.cpp: the front end's drawing hooks of the menu pages
 * and the small services natives reach through the host: the car shown
 * in a CarFace (with the two split-screen previews of "SplitRoot"), the
 * race running behind the quick-race selectors, the movie of a page
 * beneath a popup, the data-logger analysis hooks, the car rating, and
 * the page, sound and option-layout helpers.
 */
#include "menu/menu_local.h"

#include "platform/video.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#define IS(a, b) (strcmp((a), (b)) == 0)

#define MENU_DEG_TO_RAD 0.017453292f
#define MENU_RAD_TO_DEG 57.29578f
/* the studio's shade constant of the view description */
#define MENU_SHOP_SHADE 0.18f
/* a lap time the logger has not measured */
#define MENU_NO_TIME 359999999

enum { MENU_SPLIT_SHOWROOMS = 2, MENU_PREVIEW_CLOCKS = 3 };

// Index 0 belongs to "P1" and 1 to "P2". Each is created by menu_draw_split_preview the first time
// its side has a car to show, and is reused afterwards.
static Showroom *g_split_showrooms[MENU_SPLIT_SHOWROOMS];
/* ns of the last preview drawn: main showroom, "P1", "P2" */
static uint64_t g_preview_clocks[MENU_PREVIEW_CLOCKS];
// 0 means that no backdrop has been drawn yet; the first one then advances by 1/60 s.
static uint64_t g_backdrop_clock;
static int g_options_layout_flag;

// Gives an empty string when the page has no root or no name, so callers can compare the result
// without a null test.
static const char *menu_widget_page_name(MenuHost *host, const UiWidget *widget)
{
    const UiWidget *root = menu_page_root(host, widget->page);
    return root && root->name ? root->name : "";
}

/* ------------------------------------------------------------------ */
/* CarFace previews                                                     */

static void menu_node_floats(const UiLayoutNode *node, const char *name, int n, float *inout)
{
    // n may be at most 4, the size of this array. It is seeded with the caller's values, so
    // numbers the lookup leaves untouched keep their defaults.
    double v[4];
    for (int i = 0; i < n; i++)
        v[i] = inout[i];
    ui_node_numbers(node, name, v, n);
    for (int i = 0; i < n; i++)
        inout[i] = (float)v[i];
}

// Reads up to three lights and packs the enabled ones without gaps: with l1 off and l2 on, l2
// lands in lights[1].
static void menu_shop_lights(const UiLayoutNode *node, MenuShopView *view)
{
    float world[4] = {0, 0, 0, 255};
    menu_node_floats(node, "world_ambient", 4, world);
    for (int i = 0; i < 3; i++) {
        char name[16];
        snprintf(name, sizeof name, "l%d_enable", i);
        // Light 0 needs no switch; the others stay off unless the layout enables them.
        if (i > 0 && ui_node_number(node, name, 0) == 0)
            continue;
        float position[4] = {0, 1, 0, 0};
        float ambient[4] = {76.5f, 76.5f, 76.5f, 255}, diffuse[4] = {127.5f, 127.5f, 127.5f, 255};
        float specular[4] = {127.5f, 127.5f, 127.5f, 255};
        snprintf(name, sizeof name, "l%d_pos", i);
        menu_node_floats(node, name, 4, position);
        snprintf(name, sizeof name, "l%d_amb", i);
        menu_node_floats(node, name, 4, ambient);
        snprintf(name, sizeof name, "l%d_dif", i);
        menu_node_floats(node, name, 4, diffuse);
        snprintf(name, sizeof name, "l%d_spe", i);
        menu_node_floats(node, name, 4, specular);
        MenuShopLight *l = &view->lights[view->light_count];
        for (int c = 0; c < 3; c++) {
            l->position[c] = position[c];
            // The layout counts colours from 0 to 255 and the view from 0 to 1. The world ambient
            // goes into the first light only, so that it counts once however many lights are on:
            // 76.5 plus a world value of 25.5 gives 0.4.
            l->ambient[c] = (ambient[c] + (view->light_count == 0 ? world[c] : 0)) / 255.0f;
            l->diffuse[c] = diffuse[c] / 255.0f;
            l->specular[c] = specular[c] / 255.0f;
        }
        view->light_count++;
    }
}

/* The studio view of a face: its box, pose, camera and lights. */
static void menu_build_shop_view(const UiWidget *face, const char *page, float x, float y, float w, float h,
                                 float opacity, MenuShopView *view)
{
    *view = MenuShopView{};
    view->opacity = view->fade = view->shadow_opacity = 1;
    view->x = x;
    view->y = y;
    view->w = w;
    view->h = h;
    view->page = page;
    view->pose_dirty = face->car_pose_dirty;
    if (face->car_record_count > 0) {
        memcpy(&view->primary_model, face->car_records, sizeof view->primary_model);
        memcpy(&view->primary_model_size, face->car_records + 8, sizeof view->primary_model_size);
    }
    // The models and motions are pointers to the face's own data, so the view must not be used
    // after the face has changed or gone.
    view->models = face->car_records;
    view->model_count = face->car_record_count;
    view->motions = face->motion_slots;
    view->motion_count = face->motion_slot_count;
    view->first_motion = face->motion2;
    view->first_motion_time = face->motion2_time;
    view->position[0] = face->view_offset[0];
    view->position[1] = face->view_offset[1];
    // Without action_normal the depth is mirrored and the car turned half round: a depth of 2 and
    // a rotation of 30 degrees become -2 and 210 degrees, about 3.67 radians.
    view->position[2] = face->action_normal ? face->view_offset[2] : -face->view_offset[2];
    view->turn = (face->model_rotate[1] + (face->action_normal ? 0.0f : 180.0f)) * MENU_DEG_TO_RAD;
    // Defaults for a layout that does not place the camera itself. They have to be in the view
    // before menu_node_floats reads the layout over them.
    const float camera_translation[3] = {0, 0.98f, 9}, camera_rotation[3] = {-3, 0, 0};
    memcpy(view->camera_translation, camera_translation, sizeof camera_translation);
    memcpy(view->camera_rotation, camera_rotation, sizeof camera_rotation);
    view->view_angle = 25;
    menu_node_floats(face->node, "camera_trans", 3, view->camera_translation);
    menu_node_floats(face->node, "camera_rotate", 3, view->camera_rotation);
    menu_node_floats(face->node, "view_angle", 1, &view->view_angle);
    // The face's own motion drives the camera. When it can be evaluated, its angle replaces the
    // one from the layout.
    const AssetMotion *camera = (const AssetMotion *)face->motion;
    float time = 0;
    if (camera) {
        // A looping motion is wrapped into its length; any other gets the time as it stands.
        time = face->motion_loop ? asset_motion_wrap_time(camera, face->motion_time) : face->motion_time;
        float nine[9], angle = 0;
        // The nine numbers are eye, target and up vector, three each. The angle comes in radians
        // and is converted, since view_angle is in degrees like the layout's value.
        if (asset_motion_eval_all(camera, time, nine, &angle)) {
            view->view_angle = angle * MENU_RAD_TO_DEG;
            view->has_motion_camera = 1;
            memcpy(view->motion_eye, nine, sizeof view->motion_eye);
            memcpy(view->motion_target, nine + 3, sizeof view->motion_target);
            memcpy(view->motion_up, nine + 6, sizeof view->motion_up);
        }
        if (!asset_motion_eval_named(camera, "lift", time, &view->lift))
            view->lift = 0;
    }
    menu_shop_lights(face->node, view);
    view->shade = MENU_SHOP_SHADE;
    memcpy(view->car_extent, face->car_model_values, sizeof view->car_extent);
    view->placement_distance = face->car_model_scale;
    view->placement_enabled = face->car_model_values_ok;
    // This comes after the view has been filled, because the call works on the finished view. It
    // needs both a camera motion and at least one motion slot.
    if (camera && face->motion_slot_count > 0) {
        menu_showroom_apply_face_motion(view, camera, time);
        view->first_motion_time *= view->first_motion_time;
    }
    // Multiplied and not assigned, so an opacity the view already carries is kept.
    view->opacity *= opacity;
}

// Chooses the showroom and its clock, puts the widget's car into it, then draws either the studio
// view or the plain showroom scene. On "SplitRoot" each side has its own showroom, so the two cars
// do not replace each other.
void menu_draw_split_preview(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    MenuHost *host = (MenuHost *)user;
    if (!host || !widget)
        return;
    const MainMenuFrontState *front = menu_front_state();
    const char *page = menu_widget_page_name(host, widget);
    const char *code = widget->car_code && widget->car_code[0] ? widget->car_code : nullptr;
    Showroom *showroom = front->showroom;
    int clock = 0;
    if (IS(page, "SplitRoot"))
        for (int32_t i = 0; i < widget->child_count; i++) {
            const char *name = widget->children[i]->name;
            // The first child named "P1" or "P2" tells which side the face belongs to. Without one
            // the main showroom and clock 0 are used.
            int side = name && IS(name, "P1") ? 0 : name && IS(name, "P2") ? 1 : -1;
            if (side < 0)
                continue;
            // A side without a car creates nothing; its showroom stays null and the draw ends
            // below.
            if (!g_split_showrooms[side] && code)
                g_split_showrooms[side] = menu_showroom_create(front->disc_image_path);
            showroom = g_split_showrooms[side];
            clock = side + 1;
            break;
        }
    uint64_t now = menu_now_ns();
    // The first draw of a clock has no predecessor and advances the showroom by 0 seconds.
    float step = g_preview_clocks[clock] ? (float)((double)(now - g_preview_clocks[clock]) / 1e9) : 0.0f;
    // Stored before the early return, so that calls made while there is no car do not pile up into
    // one long step later.
    g_preview_clocks[clock] = now;
    if (!showroom || !code)
        return;
    menu_showroom_set_wheel(showroom, widget->car_wheel);
    menu_showroom_set_wing(showroom, widget->car_wing);
    menu_showroom_set_car(showroom, code, widget->car_color_index);
    // The studio view is for faces with action_normal or a changed pose; on "BuyCarRoot" a changed
    // pose alone is not enough.
    if (widget->action_normal || (widget->car_pose_dirty && !IS(page, "BuyCarRoot"))) {
        MenuShopView view;
        menu_build_shop_view(widget, page, x, y, w, h, opacity, &view);
        menu_showroom_draw_shop(showroom, code, step, &view);
        return;
    }
    video_begin_scene();
    menu_showroom_draw(showroom, code, step);
    video_end_scene();
}

// Does the same drawing as menu_draw_split_preview, but only for faces on "SplitRoot"; on other
// pages it draws nothing.
void menu_draw_arcade_split_preview(void *user, UiWidget *widget, float x, float y, float w, float h, float opacity)
{
    MenuHost *host = (MenuHost *)user;
    if (host && widget && IS(menu_widget_page_name(host, widget), "SplitRoot"))
        menu_draw_split_preview(host, widget, x, y, w, h, opacity);
}

/* ------------------------------------------------------------------ */
/* The race behind the menus                                            */

int menu_draw_race_backdrop(void *user, float x, float y, float w, float h, float alpha)
{
    const MainMenuFrontState *front = menu_front_state();
    // The race can only fill the whole 640 by 480 screen. For any other box, or when the backdrop
    // is not allowed, 0 is returned and the race does not advance.
    if (!front->backdrop_allowed || x != 0 || y != 0 || w != 640 || h != 480)
        return 0;
    uint64_t now = menu_now_ns();
    float dt = g_backdrop_clock ? (float)((double)(now - g_backdrop_clock) / 1e9) : 1.0f / 60.0f;
    g_backdrop_clock = now;
    // The race runs on even while it is not ready, and the result tells the caller whether there
    // is a picture to show.
    menu_race_run_menu_backdrop(front->race_context, dt);
    video_begin_scene();
    int ready = menu_race_backdrop_ready(front->race_context);
    video_end_scene();
    // The fade is a black quad over the race: an alpha of 0.25 gives the quad an opacity of 191. A
    // negative alpha counts as 0, which keeps the byte from overflowing.
    if (ready && alpha < 1) {
        const uint8_t black[4] = {0, 0, 0, (uint8_t)(int)((1 - fmaxf(alpha, 0.0f)) * 255)};
        video_draw_quad(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, black);
    }
    return ready;
}

/* ------------------------------------------------------------------ */
/* Movies of the pages beneath                                          */

static int menu_is_movie_face(const UiWidget *w)
{
    return w->kind && IS(w->kind, "MovieFace") && w->movie_name && w->movie_name[0];
}

// True when the page shows a car or a movie of its own. A hidden widget hides its children too, so
// they are not searched.
static int menu_page_has_own_face(const UiWidget *w)
{
    if (!w || !w->visible)
        return 0;
    if ((w->kind && IS(w->kind, "CarFace")) || menu_is_movie_face(w))
        return 1;
    for (int32_t i = 0; i < w->child_count; i++)
        if (menu_page_has_own_face(w->children[i]))
            return 1;
    return 0;
}

// Goes from the last child to the first and into each child before the next, so later siblings
// win. The widget passed in is not tested itself, which is why menu_play_background_movie checks
// the root first.
static UiWidget *menu_find_movie_face(UiWidget *w)
{
    for (int32_t i = w->child_count - 1; i >= 0; i--) {
        UiWidget *c = w->children[i];
        if (!c->visible)
            continue;
        if (menu_is_movie_face(c))
            return c;
        UiWidget *found = menu_find_movie_face(c);
        if (found)
            return found;
    }
    return nullptr;
}

void menu_play_background_movie(MenuHost *host, UiMovieHook hook, void *movie_state)
{
    // There must be a page beneath, and the top page must have no visible car or movie of its own.
    if (!host || !hook || host->page_depth < 2 ||
        menu_page_has_own_face(menu_page_root(host, menu_get_current_page(host))))
        return;
    UiWidget *face = nullptr;
    // Runs from the bottom of the stack to just below the top. Each find replaces the one before,
    // so the movie nearest the top page plays.
    for (int32_t position = 0; position < host->page_depth - 1; position++) {
        UiWidget *root = menu_page_root(host, host->page_stack[position]);
        if (!root || !root->visible)
            continue;
        UiWidget *found = menu_is_movie_face(root) ? root : menu_find_movie_face(root);
        if (found)
            face = found;
    }
    if (face)
        hook(movie_state, face->movie_name, 0, 0, 640, 448, 1.0f, (int32_t)ui_node_number(face->node, "interlace", 1),
             (int32_t)ui_node_number(face->node, "repeat", 1), face->audio_track);
}

/* ------------------------------------------------------------------ */
/* Data logger and car rating                                           */

int menu_logger_begin(void *ignored)
{
    // Starts empty, so the line printed on failure is valid even when no message was written.
    char message[160] = "";
    int r = menu_race_begin_logger_analysis(menu_front_state()->logger_race_context, message, sizeof message);
    if (!r)
        fprintf(stderr, "logger: %s\n", message);
    return r;
}

void menu_logger_finish(void *ignored, int ok)
{
    const MainMenuFrontState *front = menu_front_state();
    // The analysis is closed in the failed case as well, so this must stay ahead of the early
    // return. Logger data is only set after a success.
    menu_race_finish_logger_analysis(front->logger_race_context, 1, ok);
    MenuLoggerSources sources = {};
    if (!ok || !menu_race_describe_logger_sources(front->logger_race_context, &sources))
        return;
    // With both licence flags set, a lap time the logger lacks, 0 or MENU_NO_TIME, is filled in
    // from the licence run. A measured time is kept.
    if (front->licence_run_flags[0] && front->licence_run_flags[1] &&
        (sources.lap_time_a == 0 || sources.lap_time_a == MENU_NO_TIME))
        sources.lap_time_a = front->licence_run_ms;
    menu_set_logger_data(&sources);
}

int menu_logger_step(void *ignored, float *progress)
{
    return menu_race_step_logger_analysis(menu_front_state()->logger_race_context, 0.012f, progress);
}

int menu_rate_cars(void *evaluator, const uint64_t *codes, int32_t count, float *out_ratings)
{
    return menu_race_rate_cars(evaluator, codes, count, out_ratings);
}

/* ------------------------------------------------------------------ */
/* Pages, sounds, option layout                                         */

int menu_is_page_showing(MenuHost *host, const char *root_name)
{
    // A page also counts as showing when a single overlay covers it. With pages A and B and an
    // overlay on top, B is showing and A is not.
    if (!host || !root_name || host->page_depth < 1)
        return 0;
    const char *current = menu_current_root_name(host);
    if (IS(current, root_name))
        return 1;
    if (host->page_depth < 2 || !menu_is_overlay_name(current))
        return 0;
    const UiWidget *beneath = menu_page_root(host, host->page_stack[host->page_depth - 2]);
    return beneath && beneath->name && IS(beneath->name, root_name);
}

void menu_play_sound(MenuHost *host, const char *name)
{
    if (!host)
        return;
    AdhocValue main_module, sound, play, arg, out;
    // Looks up main.sound.play among the scripts at each call. If any link is missing, the sound
    // is skipped without an error.
    if (!adhoc_get_own_member(host->vm, adhoc_root_module(host->vm), "main", &main_module) ||
        !adhoc_get_own_member(host->vm, adhoc_as_object(&main_module, ADHOC_KIND_OBJECT), "sound", &sound) ||
        !adhoc_get_member(host->vm, adhoc_as_object(&sound, ADHOC_KIND_OBJECT), "play", &play))
        return;
    adhoc_make_string(&arg, host->vm, name);
    adhoc_call(host->vm, &play, 1, &arg, &out);
}

void menu_set_options_layout_flag(int flag)
{
    // Stored as 0 or 1, so a flag of 4 is read back as 1.
    g_options_layout_flag = flag != 0;
}

int menu_get_options_layout_flag(void)
{
    return g_options_layout_flag;
}
