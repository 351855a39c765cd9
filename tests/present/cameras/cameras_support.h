/*
 * What the camera tests share: float bits and the fixture's followed car
 * with stub course services.
 */
#ifndef KIVO_TESTS_PRESENT_CAMERAS_SUPPORT_H
#define KIVO_TESTS_PRESENT_CAMERAS_SUPPORT_H

#include "present/cameras/cameras.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_dive.h"
#include "tools/fixture/fixture_rep4.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

inline uint32_t float_bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

#endif
