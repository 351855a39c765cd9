/*
 * photo_test_scene.h: photo scene courses for the shot tests: a flat
 * ground square at a given height with a placement block, opened as the
 * course surface the shot work reads.
 */
#ifndef KIVO_TESTS_PHOTO_TEST_SCENE_H
#define KIVO_TESTS_PHOTO_TEST_SCENE_H

#include "models/photo/shot/photo_shot.h"
#include "tools/fixture/fixture_crpm.h"
#include "tools/fixture/fixture_rnw4.h"

#include <gtest/gtest.h>

struct PhotoTestScene {
    std::vector<uint8_t> file;
    RunwayView course = {};

    /* ground from -half to half in x and z at `height` (no ground when
     * half is 0) */
    bool build(const FixtureCrpm &crpm, float height = 0, float half = 500)
    {
        FixtureRnw4 surface;
        if (half > 0)
            fixture_rnw4_add_square(surface, -half, -half, half, half, height);
        else
            fixture_rnw4_add_square(surface, 1e5f, 1e5f, 1e5f + 1, 1e5f + 1, height);
        file = fixture_course_with_crpm(fixture_course({}, {}, surface), fixture_crpm(crpm));
        return asset_open_runway(&course, file.data(), file.size()) == 1;
    }
};

/* The square from -s to s, counter-clockwise. */
inline std::vector<std::array<float, 2>> photo_test_square(float s, float cx = 0, float cz = 0)
{
    return {{cx - s, cz - s}, {cx + s, cz - s}, {cx + s, cz + s}, {cx - s, cz + s}};
}

#endif
