/*
 * The models subsystem's registration: the picture steer angle taken from
 * the environment at start-up.
 */
#include "models/car/car.h"
#include "models/models.h"
#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

// Runs the start-up registration once per row of picture and steer text: a picture gives -18
// whatever the steer says, an empty or unset one lets the text decide.
TEST(ModelsRegister, PictureSteerFromTheEnvironment)
{
    struct Case {
        const char *picture, *steer;
        float want;
    } cases[] = {
        {"shots/car", nullptr, -18.0f}, {"shots/car", "7.5", -18.0f}, {"", "7.5", 7.5f}, {nullptr, "-30", -30.0f},
        {nullptr, "left", 0.0f},        {nullptr, "nan", 0.0f},        {nullptr, nullptr, 4.0f},
    };
    for (const Case &c : cases) {
        // The last row expects this 4 back: with neither variable set, the registration leaves the
        // angle alone.
        model_set_picture_steer(4.0f);
        fixture_set_env("KIVO_PICTURE", c.picture);
        fixture_set_env("KIVO_PICTURE_STEER", c.steer);
        models_register_hooks();
        EXPECT_EQ(model_picture_steer(), c.want) << (c.picture ? c.picture : "-") << " " << (c.steer ? c.steer : "-");
    }
    // Later tests in this process would otherwise read the last row's values.
    fixture_set_env("KIVO_PICTURE", nullptr);
    fixture_set_env("KIVO_PICTURE_STEER", nullptr);
    model_set_picture_steer(0.0f);
}
