/*
 * studio_scene.cpp: the studio's backdrop scenes: the table of the
 * places the user can put behind the car, the scene's race view with the
 * studio car in it, loaded on the view's own thread while the room stays
 * on screen, and its drawing with the studio camera.
 *
 * Main thread only (the view's loader keeps its own thread).
 */
#include "frontend/studio/studio_scene_local.h"

#include "frontend/studio/studio_local.h"

#include "models/showroom/showroom.h"
#include "platform/app/app.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

// Keeps one static record of the chosen backdrop and takes its race view from selection through
// loading to drawing. scene_select clears the record, scene_update starts a load and polls it
// until the view is ready, and scene_draw carries the studio camera into the scene. Index 0 is the
// room and never gets a view. A failed load marks the scene unavailable until the next select or
// release. The update belongs before the draw in a frame, because it clears the drawn flag that
// the draw sets.
static const char *const scene_table[SCENE_COUNT][2] = {
    {"", "Room"},
    {"ss_gion", "Gion, Kyoto"},
    {"ss_nanzenji", "Nanzenji, Kyoto"},
    {"ss_sagano", "Sagano, Kyoto"},
    {"ss_tsumago", "Tsumago"},
    {"ss_tsukiji", "Tsukiji, Tokyo"},
    {"ss_shibuya", "Shibuya, Tokyo"},
    {"ss_times", "Times Square"},
    {"ss_brooklyn", "Brooklyn"},
    {"ss_louisburg", "Louisburg Square"},
    {"ss_fremont", "Fremont Street"},
    {"ss_grandcanyon", "Grand Canyon (Photo)"},
    {"ss_sanmarco", "San Marco, Venice"},
    {"ss_rialt", "Rialto, Venice"},
    {"ss_forum", "Forum"},
    {"ss_snow", "Snow"},
    {"tsukuba", "Tsukuba"},
    {"suzuka", "Suzuka"},
    {"motegi", "Motegi"},
    {"new_fisco", "Fuji Speedway"},
    {"laguna", "Laguna Seca"},
    {"infineon", "Infineon"},
    {"nurburgring", "Nurburgring"},
    {"sarthe", "Le Mans"},
    {"montecarlo", "Cote d'Azur"},
    {"newyork", "New York"},
    {"hongkong", "Hong Kong"},
    {"seattle", "Seattle"},
    {"cedarwood", "Cedar Wood"},
    {"ridgemt", "Ridge Mountain"},
    {"broadvale", "Broad Vale"},
    {"quince", "Quince Hill"},
    {"amberring", "Amber Ring"},
    {"fastring", "Fast Ring"},
    {"yosemite", "El Capitan"},
    {"lagoon_maze", "Lagoon Maze"},
};

enum { SCENE_CAR_BYTES = 48 };

typedef struct SceneState {
    int32_t index;
    // Owned here: destroyed by scene_select and scene_release, and kept but left alone after a
    // failed load.
    RaceView *view;
    int32_t loading, unavailable;
    // Counts draws since the last select; the thumbnail is taken at 3 and scene_preparing ends at
    // 4.
    int32_t frames_drawn;
    int32_t photo;
    char car[SCENE_CAR_BYTES];
    int32_t colour;
    ScenePlacement place;
    VideoTexture *thumbnail;
    int32_t drawn;
} SceneState;

static SceneState scene;

static int scene_wrap(int index)
{
    // The second modulo brings negative indices back into the table: -1 leaves remainder -1, and
    // adding SCENE_COUNT gives the last entry.
    return ((index % SCENE_COUNT) + SCENE_COUNT) % SCENE_COUNT;
}

const char *scene_code(int index)
{
    return scene_table[scene_wrap(index)][0];
}

const char *scene_name(int index)
{
    return scene_table[scene_wrap(index)][1];
}

int scene_index_by_code(const char *code)
{
    // A null, empty or unknown code gives 0, the room; the loop starts at 1 because the room's own
    // code is empty.
    if (!code || !code[0])
        return 0;
    for (int i = 1; i < SCENE_COUNT; i++)
        if (strcmp(scene_table[i][0], code) == 0)
            return i;
    return 0;
}

// Also the way to reload: clearing the record drops the view, the car and the unavailable mark, so
// the next scene_update starts afresh.
void scene_select(Showroom *showroom, int index)
{
    (void)showroom;
    if (scene.view)
        view_destroy(scene.view);
    // The texture is carried across the memset so that it is not lost and can be handed to the
    // next grab; with frames_drawn back at 0, scene_picture does not show the old picture.
    VideoTexture *thumbnail = scene.thumbnail;
    memset(&scene, 0, sizeof scene);
    scene.index = scene_wrap(index);
    scene.thumbnail = thumbnail;
}

int scene_selected(void)
{
    return scene.index;
}

static void scene_unavailable(void)
{
    // This mark stops scene_update from trying the same load again on each call.
    scene.unavailable = 1;
    scene.loading = 0;
    fprintf(stderr, "studio: scene %s is unavailable\n", scene_code(scene.index));
}

/* A new view with the studio car, its load started. */
static void scene_start(const char *disc, const char *car, int32_t colour)
{
    const char *code = scene_code(scene.index);
    int photo = strncmp(code, "ss_", 3) == 0;
    scene.view = view_create(disc);
    int started = 0;
    if (scene.view) {
        // The wheel and wing are given to the view before its load starts; either is null when the
        // status names none.
        view_set_player_parts(scene.view, studio_car_wheel(), studio_car_wing());
        started = photo ? view_start_photo_load(scene.view, code, car, colour)
                        : view_start_load(scene.view, code, car, colour);
    }
    if (!started) {
        scene_unavailable();
        return;
    }
    // A longer car code is cut to 47 characters, which is why scene_update compares no more than
    // that many; a full compare would see a change each time and reload without end.
    snprintf(scene.car, sizeof scene.car, "%s", car);
    scene.colour = colour;
    scene.loading = 1;
}

void scene_update(Showroom *showroom, const char *car)
{
    // Cleared ahead of the early returns, so scene_live_value falls to 0 whenever no draw follows
    // this update.
    scene.drawn = 0;
    const char *disc = app_image_path();
    if (scene.index == 0 || scene.unavailable || !disc || !disc[0] || !car || !car[0])
        return;
    int32_t colour = showroom ? showroom_get_car_colour(showroom) : 0;
    // A finished view is kept while car and colour match. A change during loading is noticed on
    // the first update after the load ends.
    if (scene.view && !scene.loading) {
        if (strncmp(scene.car, car, SCENE_CAR_BYTES - 1) == 0 && colour == scene.colour)
            return;
        // This empties scene.view, so the block below starts the new load in the same call.
        scene_select(showroom, scene.index);
    }
    if (!scene.view) {
        scene_start(disc, car, colour);
        if (!scene.loading)
            return;
    }
    // Below 0 is a failure and 1 is ready; other results leave the scene loading for the next
    // update.
    int polled = view_poll_loader(scene.view, 0);
    if (polled < 0) {
        scene_unavailable();
    } else if (polled == 1) {
        scene.loading = 0;
        scene.photo = strncmp(scene_code(scene.index), "ss_", 3) == 0;
        view_set_clock(scene.view, 0);
        scene_place_car(scene.view, scene.photo);
        // Read back from the view, so that the camera is mapped around the car's actual pose even
        // when scene_place_car returned 0 and set none.
        view_get_player_pose(scene.view, scene.place.car, scene.place.basis);
        printf("studio: scene %s, the car at %.2f %.2f %.2f\n", scene_code(scene.index), scene.place.car[0],
               scene.place.car[1], scene.place.car[2]);
        fflush(stdout);
    }
}

int scene_place_car(RaceView *view, int photo)
{
    // The placement is written to the shared record, so a view other than the scene's own is
    // refused.
    if (view != scene.view)
        return 0;
    if (!scene_place_on_course(view_get_course(view), photo, &scene.place))
        return 0;
    view_set_player_pose(view, scene.place.car, scene.place.basis);
    static const float body[12] = {0};
    view_set_player_body(view, body);
    return 1;
}

int scene_is_live(void)
{
    return scene.index != 0 && scene.view && !scene.loading && !scene.unavailable;
}

int scene_draw(const float eye[3], const float target[3], const float car[3], float turntable, float fov_degrees,
               float virtual_width)
{
    if (!scene_is_live())
        return 0;
    const RunwayView *course = view_get_course(scene.view);
    float e[3], t[3], basis[9];
    scene_map_point(&scene.place, eye, car, turntable, e);
    scene_map_point(&scene.place, target, car, turntable, t);
    // The eye is cleared in scene space, after mapping, since the course's ground means nothing in
    // room coordinates.
    if (course)
        scene_clear_eye(course, scene.photo, t, e);
    if (!scene_camera_basis(e, t, basis))
        return 0;
    float fov = fov_degrees > 1.0f ? fov_degrees : 32.0f;
    // Pi / 360 turns the full angle into half of it in radians. At 32 degrees f is about 3.49, and
    // a width of 640 gives a horizontal factor of about 2.44; a larger width lowers that factor
    // and shows more to the sides.
    float f = 1.0f / tanf(fov * 3.14159265f / 360.0f);
    float width = virtual_width > 0 ? virtual_width : 640.0f;
    view_set_camera(scene.view, e, basis, f * 448.0f / width, f, 0.1f);
    video_set_virtual_screen(640.0f, 448.0f);
    view_draw(scene.view);
    // The test is for equality, so the picture is grabbed once per load, on the third drawn frame.
    if (++scene.frames_drawn == 3) {
        scene.thumbnail = video_grab_region(scene.thumbnail, 0, 0, 640, 448);
        printf("studio: scene %s live\n", scene_code(scene.index));
        fflush(stdout);
    }
    scene.drawn = 1;
    return 1;
}

// Returns 1 with a picture, 0 for the room or while there is none yet, and -1 for an unavailable
// scene. The texture still belongs to the scene, so the caller must not free it.
int scene_picture(VideoTexture **thumbnail)
{
    if (thumbnail)
        *thumbnail = nullptr;
    if (scene.index == 0)
        return 0;
    if (scene.unavailable)
        return -1;
    if (scene.frames_drawn < 3 || !scene.thumbnail)
        return 0;
    if (thumbnail)
        *thumbnail = scene.thumbnail;
    return 1;
}

// Stays 1 through the third drawn frame, the one that grabs the thumbnail, and ends with the
// fourth.
int scene_preparing(void)
{
    return scene.index != 0 && !scene.unavailable && (!scene_is_live() || scene.frames_drawn < 4);
}

float scene_live_value(void)
{
    return scene.drawn ? 1.0f : 0.0f;
}

// Unlike scene_select this frees the thumbnail too, and the cleared record leaves the room
// selected.
void scene_release(void)
{
    if (scene.view)
        view_destroy(scene.view);
    if (scene.thumbnail)
        video_free_texture(scene.thumbnail);
    memset(&scene, 0, sizeof scene);
}
