/*
 * view_test_bare.h: a race view over a scene its test fills by hand
 * (driver slots included) on the hidden window, with the frame's camera
 * straight down; the GPU models the test gives the view go with it.
 */
#ifndef KIVO_TESTS_RENDER_VIEW_BARE_H
#define KIVO_TESTS_RENDER_VIEW_BARE_H

#include "tests/render/render_test_support.h"
#include "render/view/view_testing.h"

#include <stdlib.h>

class ViewBareScene : public RenderWindow {
  protected:
    void SetUp() override
    {
        RenderWindow::SetUp();
        if (IsSkipped())
            return;
        view = view_create("unused.vol");
        ASSERT_NE(view, nullptr);
        scene = (CourseScene *)calloc(1, sizeof(CourseScene));
        scene->drivers = (DriverSlot *)calloc(VIEW_SLOT_COUNT, sizeof(DriverSlot));
        view->scene = scene;
    }
    void TearDown() override
    {
        if (!view)
            return;
        view_release_scene_gpu(view);
        view->scene = nullptr;
        view_destroy(view);
        free(scene->drivers);
        free(scene);
    }
    /* The frame's camera height m above the origin looking down: world
     * (x, z) is the picture's (x / m, z / m). */
    void look_down(float height)
    {
        const float eye[3] = {0, height, 0}, down[9] = {1, 0, 0, 0, 0, 1, 0, 1, 0};
        view_set_camera(view, eye, down, 1.0f, 1.0f, 0.2f);
    }
    /* The view's full frame over black, read back. */
    Capture full_frame()
    {
        const uint8_t black[3] = {0, 0, 0};
        return frame(black, [&] { view_draw_full(view); }, false);
    }

    RaceView *view = nullptr;
    CourseScene *scene = nullptr;
};

#endif
