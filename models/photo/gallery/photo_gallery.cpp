/*
 * photo_gallery.cpp: the launcher photograph run. Everything goes through
 * the same calls a player's frames make, so the photographs come out as
 * the game's own photo pages render and save them.
 */
#include "models/photo/gallery/photo_gallery.h"

#include "disc/fs/disc_fs.h"
#include "game/game.h"
#include "platform/app/config/app_config.h"
#include "platform/video.h"
#include "ui/ui.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>

// Takes a fixed list of photographs by feeding menu input and drawing frames in a hidden window.
// photo_gallery_run opens the window, disc, menu project and outing, then hands each entry of this
// table to gallery_take, which loads the scene, shoots, confirms and goes back. The pages do their
// work while they are drawn, so each input is followed by a run of gallery_frames. The first
// failure ends the run, and everything opened is closed on one common path.
const PhotoGalleryShot photo_gallery_shots[PHOTO_GALLERY_SHOTS] = {
    {"ss_brooklyn", 0},
    {"ss_gion", 1},
    {"ss_fremont", 0},
    {"ss_nanzenji", 1},
};

/* Two of the cars the program already chooses for races nobody set up. */
const char *photo_gallery_car(int32_t which)
{
    return which ? app_default_opponents[0] : app_default_car;
}

/* The last page of that name, -1 none. */
static int32_t gallery_find_page(MenuHost *host, const char *name)
{
    // Without a project the loop is skipped and the result is -1.
    UiProject *ui = menu_get_ui_project(host);
    int32_t found = -1;
    for (int32_t i = 0; ui && i < ui_page_count(ui); i++) {
        const char *page = ui_page_name(ui, i);
        if (page && strcmp(page, name) == 0)
            found = i;
    }
    return found;
}

static void gallery_frames(MenuHost *host, int count)
{
    for (int i = 0; i < count; i++) {
        menu_tick(host);
        // The step is fixed, so 60 frames are one second of menu time however long they take to
        // draw.
        menu_update(host, 1.0f / 60.0f);
        video_begin_frame();
        ui_draw_frame(menu_get_ui_project(host), menu_get_current_page(host), nullptr, nullptr);
        video_end_frame();
    }
}

/* One photograph; 1 when it was saved. */
static int gallery_take(const PhotoGalleryOuting *outing, PhotoOuting *photo, MenuHost *host, int32_t page,
                        const PhotoGalleryShot *shot)
{
    if (!outing->load_scene(photo, host, shot->scene, photo_gallery_car(shot->car), 1, nullptr, nullptr)) {
        fprintf(stderr, "launcher photograph: scene %s did not load\n", shot->scene);
        return 0;
    }
    // With a page already open, as after an earlier photograph, the change is requested instead of
    // started directly.
    if (menu_get_page_depth(host) > 0)
        menu_request_start_page(host, page);
    else
        menu_start_page(host, page);
    menu_tick(host);
    gallery_frames(host, 60);
    outing->press_shoot(photo);
    gallery_frames(host, 60);
    // The confirmed save is carried out while the page is drawn, so frames must follow before the
    // path is asked for.
    menu_input(host, MENU_INPUT_ACTIVATE);
    gallery_frames(host, 2);
    const char *path = outing->saved_path(photo);
    if (!path || !path[0]) {
        fprintf(stderr, "launcher photograph: %s was not saved\n", shot->scene);
        return 0;
    }
    printf("launcher photograph: %s\n", path);
    // Flushed so that a program reading the output through a pipe gets each path as soon as the
    // photograph exists.
    fflush(stdout);
    menu_input(host, MENU_INPUT_CANCEL);
    gallery_frames(host, 60);
    return 1;
}

int photo_gallery_run(const PhotoGalleryOuting *outing, const char *disc_path, const char *output)
{
    // Nothing is open yet, so this can return without the cleanup below.
    if (!outing || !outing->create || !outing->destroy || !outing->load_scene || !outing->press_shoot ||
        !outing->saved_path || !disc_path || !output)
        return 1;
    VideoConfig config = {};
    config.width = 1280;
    config.height = 960;
    if (video_init(&config) != 0) {
        fprintf(stderr, "launcher photograph: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_HideWindow(video_get_window());
    video_set_virtual_screen(640, 480);
    save_startup(output);

    int result = 1;
    char error[256] = "";
    DiscVolume *disc = disc_open_volume(disc_path, nullptr);
    // Each step runs only if the one before it succeeded, so the first null, or a page of -1,
    // tells the messages below which step failed.
    MenuHost *host = disc ? menu_open_project_plain(disc, "photo_shoot", error, sizeof error) : nullptr;
    PhotoOuting *photo = host ? outing->create(disc_path) : nullptr;
    int32_t page = photo ? gallery_find_page(host, "ShootRoot") : -1;
    if (!disc)
        fprintf(stderr, "launcher photograph: cannot open %s\n", disc_path);
    else if (!host)
        fprintf(stderr, "launcher photograph: no photo project: %s\n", error);
    else if (!photo)
        fprintf(stderr, "launcher photograph: Photo Outing did not start\n");
    else if (page < 0)
        fprintf(stderr, "launcher photograph: the photo project has no ShootRoot page\n");
    else {
        int taken = 0;
        // The loop stops at the first failure, so taken is both the next index and the number
        // saved.
        while (taken < PHOTO_GALLERY_SHOTS && gallery_take(outing, photo, host, page, &photo_gallery_shots[taken]))
            taken++;
        result = taken == PHOTO_GALLERY_SHOTS ? 0 : 1;
    }

    // Closed in reverse order of opening: the outing, then the menu, then the disc volume the menu
    // project was opened from.
    if (photo)
        outing->destroy(photo);
    menu_close(host);
    disc_close_volume(disc);
    save_reset();
    video_shutdown();
    return result;
}
