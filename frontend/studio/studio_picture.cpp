/*
 * studio_picture.cpp: the car preview of "--preview": one car in the
 * studio room with mouse orbit, pan and zoom, one screenshot with
 * "--shot", or with KIVO_PICTURE the picture set of the car on a plain
 * black and a plain white backdrop from a fixed angle.
 */
#include "frontend/studio/studio_local.h"

#include "platform/app/app.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Shows one car in the showroom and runs its frame loop until the window closes or a fixed number
// of frames is drawn. studio_picture_mode sets up the rig, waits for the car's assets, then
// handles events, picks the raster width, draws and takes the screenshots for each frame. The
// mouse changes only the rig in StudioPreview, and studio_preview_view must run after a change to
// hand it to the showroom. studio_raster_wait holds back width changes while the window is being
// resized.
int studio_raster_wait(StudioRaster *r, int wanted, uint64_t now_ms)
{
    // Zero means no width was applied yet, so the first one is taken at once.
    if (!r->applied) {
        r->applied = wanted;
        r->pending = 0;
        return 1;
    }
    if (wanted == r->applied) {
        r->pending = 0;
        return 0;
    }
    // A new width restarts the clock: with 640 applied, 700 at 0 ms and 720 at 100 ms, 720 is
    // applied only after 250 ms, and 700 never is.
    if (wanted != r->pending) {
        r->pending = wanted;
        r->since = now_ms;
        return 0;
    }
    if (now_ms - r->since <= 150)
        return 0;
    r->applied = wanted;
    r->pending = 0;
    return 1;
}

static float studio_env_float(const char *name, float fallback)
{
    // An unset variable gives the fallback, but text that is no number gives 0, as strtof does.
    const char *v = getenv(name);
    return v ? strtof(v, nullptr) : fallback;
}

typedef struct StudioPreview {
    Showroom *showroom;
    char car[STUDIO_CAR_BYTES];
    StudioRig rig;
    int drag_left, drag_right;
    float last_x, last_y;
    StudioRaster raster;
} StudioPreview;

static void studio_preview_view(StudioPreview *p)
{
    app_showroom_set_view(p->showroom, p->rig.camera, p->rig.target, p->rig.car, p->rig.car_angle, 0.0f);
}

/* 1 when the window was closed. */
static int studio_preview_events(StudioPreview *p)
{
    StudioRig *r = &p->rig;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        int changed = 0;
        if (e.type == SDL_QUIT)
            return 1;
        if (e.type == SDL_DROPFILE) {
            // SDL hands over the dropped file's name as memory the receiver must free, even though
            // it is not used here.
            SDL_free(e.drop.file);
        } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            int down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT)
                p->drag_left = down;
            if (e.button.button == SDL_BUTTON_RIGHT)
                p->drag_right = down;
            // Taken on press and release, so the next motion is measured from here and the view
            // does not jump.
            p->last_x = (float)e.button.x;
            p->last_y = (float)e.button.y;
        } else if (e.type == SDL_MOUSEMOTION && (p->drag_left || p->drag_right)) {
            float x = (float)e.motion.x, y = (float)e.motion.y;
            if (p->drag_left) {
                studio_rig_orbit(r->camera, r->target, (p->last_x - x) * 0.008f, (y - p->last_y) * 0.006f);
            } else {
                // The pan follows the view direction flattened to the floor, scaled to length 1 so
                // that the camera's tilt does not change the speed.
                float fx = r->target[0] - r->camera[0], fz = r->target[2] - r->camera[2];
                float h = sqrtf(fx * fx + fz * fz);
                // Looking straight down leaves no floor direction to divide by, so a fixed one
                // stands in.
                if (h < 1e-4f) {
                    fx = 0;
                    fz = -1;
                } else {
                    fx /= h;
                    fz /= h;
                }
                float forward = (y - p->last_y) * 0.006f, side = (x - p->last_x) * 0.006f;
                float dx = forward * fx - side * fz, dz = forward * fz + side * fx;
                // Camera and target move by the same amount, which keeps distance and angle.
                // Looking along -z, a drag of 100 pixels to the right gives side 0.6 and dx 0.6,
                // so the camera goes left and the scene follows the pointer.
                r->camera[0] -= dx;
                r->target[0] -= dx;
                r->camera[2] -= dz;
                r->target[2] -= dz;
            }
            p->last_x = x;
            p->last_y = y;
            changed = 1;
        } else if (e.type == SDL_MOUSEWHEEL && e.wheel.y != 0) {
            float d[3], length = 0;
            for (int i = 0; i < 3; i++) {
                d[i] = r->camera[i] - r->target[i];
                length += d[i] * d[i];
            }
            length = sqrtf(length);
            if (length >= 1e-4f) {
                // The factors are nearly inverse (0.92 * 1.087 is about 1), so a step in and a
                // step out cancel. The distance stops at 1.2: from 1.25 a step in would give 1.15
                // and is held at 1.2.
                float wanted = fmaxf(1.2f, length * (e.wheel.y > 0 ? 0.92f : 1.087f));
                for (int i = 0; i < 3; i++)
                    r->camera[i] = r->target[i] + d[i] / length * wanted;
                changed = 1;
            }
        }
        if (changed)
            studio_preview_view(p);
    }
    return 0;
}

static void studio_preview_shot(const char *path)
{
    video_flush_quads();
    app_save_screenshot(path);
}

int studio_picture_mode(Showroom *showroom, const char *car, const char *shot, int32_t colour)
{
    StudioPreview preview = {};
    StudioPreview *p = &preview;
    p->showroom = showroom;
    snprintf(p->car, sizeof p->car, "%s", car ? car : "");
    video_set_fit_width(1);
    studio_rig_default(&p->rig);
    const char *picture = getenv("KIVO_PICTURE");
    if (picture && !picture[0])
        picture = nullptr;
    if (picture) {
        /* the front wheels' turn of the picture set is the models layer's */
        shot = nullptr;
    } else {
        char *root = plat_user_root();
        if (root) {
            char path[1200];
            if (snprintf(path, sizeof path, "%sstudio-rig.txt", root) < (int)sizeof path) {
                // The read starts from the defaults, so values it leaves alone keep them; only
                // camera, target, car and angle are taken over.
                StudioRig read = p->rig;
                studio_rig_read(path, &read);
                memcpy(p->rig.camera, read.camera, sizeof read.camera);
                memcpy(p->rig.target, read.target, sizeof read.target);
                memcpy(p->rig.car, read.car, sizeof read.car);
                p->rig.car_angle = read.car_angle;
            }
            free(root);
        }
    }
    studio_preview_view(p);

    uint64_t since = SDL_GetTicks64();
    for (int state; (state = app_showroom_poll_car(showroom, p->car)) == 0;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT)
                return 0;
        // Empty frames and the event loop keep the window alive while the assets load; after 60
        // seconds the run gives up with 1.
        video_begin_frame();
        video_end_frame();
        app_presence_update("Launcher", "", nullptr, p->car, -1, -1);
        if (SDL_GetTicks64() - since > 60000) {
            fprintf(stderr, "preview: assets did not arrive for %s\n", p->car);
            return 1;
        }
        plat_sleep_ms(10);
    }
    if (colour >= 0)
        app_showroom_set_colour(showroom, colour);
    if (picture) {
        float yaw = studio_env_float("KIVO_PICTURE_YAW", 20.0f) * 0.0174533f;
        float pitch = studio_env_float("KIVO_PICTURE_PITCH", 8.0f) * 0.0174533f;
        float x, z;
        app_showroom_car_floor(showroom, &x, &z);
        const float target[3] = {x, 0.6f, z};
        // The eye lies on a sphere of radius 8.1 around the target. With yaw 20 and pitch 8 it is
        // about 2.74 off in x, 7.54 off in z and 1.73 high.
        const float eye[3] = {x - sinf(yaw) * cosf(pitch) * 8.1f, 0.6f + sinf(pitch) * 8.1f,
                              z - cosf(yaw) * cosf(pitch) * 8.1f};
        memcpy(p->rig.camera, eye, sizeof eye);
        memcpy(p->rig.target, target, sizeof target);
        studio_preview_view(p);
    }
    // A screenshot run ends right after frame 59, a picture run after 80 frames; -1 runs until the
    // window is closed.
    int budget = shot ? 60 : picture ? 80 : -1;
    char path[1200];
    for (int i = 0; budget < 0 || i < budget; i++) {
        if (studio_preview_events(p)) {
            printf("preview: closed %s\n", p->car);
            fflush(stdout);
            return 0;
        }
        int dw = 0, dh = 0;
        video_drawable_size(&dw, &dh);
        dw = dw > 0 ? dw : 640;
        dh = dh > 0 ? dh : 448;
        // The width that matches the window's shape at 448 lines: 1280x720 gives 796. It is held
        // between 320 and 1024.
        int wanted = (int)lroundf((float)dw * 448.0f / (float)dh);
        wanted = wanted < 320 ? 320 : wanted > 1024 ? 1024 : wanted;
        if (studio_raster_wait(&p->raster, wanted, SDL_GetTicks64()))
            app_showroom_set_screen_width(showroom, p->raster.applied);
        video_begin_frame();
        video_begin_scene();
        video_set_virtual_screen((float)p->raster.applied, 448.0f);
        app_showroom_draw(showroom, p->car, 1.0f / 60.0f);
        video_end_scene();
        if (shot && i == 59) {
            studio_preview_shot(shot);
            const char *name = app_showroom_colour_name(showroom);
            printf("preview: %s painted '%s'\n", p->car, name ? name : "");
        }
        if (picture && i == 60) {
            // Set after frame 60 is drawn, so black first shows in frame 61 and has six frames
            // before the shot at 66; white gets the same from 67 to 72.
            app_showroom_set_plain_backdrop(showroom, 1, 0, 0, 0);
        } else if (picture && i == 66) {
            snprintf(path, sizeof path, "%s-black.png", picture);
            studio_preview_shot(path);
            app_showroom_set_plain_backdrop(showroom, 1, 255, 255, 255);
        } else if (picture && i == 72) {
            snprintf(path, sizeof path, "%s-white.png", picture);
            studio_preview_shot(path);
            printf("preview: %s picture -> %s-{black,white}.png\n", p->car, picture);
        }
        video_end_frame();
        app_presence_update("Launcher", "", nullptr, p->car, -1, -1);
        if (i == 0)
            printf("preview: ready car=%s window=%dx%d\n", p->car, dw, dh);
        fflush(stdout);
        plat_sleep_ms(4);
    }
    printf("preview: closed %s\n", p->car);
    fflush(stdout);
    return 0;
}
