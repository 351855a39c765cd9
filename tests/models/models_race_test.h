/*
 * models_race_test.h: the models' race table filled as the registration
 * fills it, with the GL context current (llvmpipe under Xvfb).
 */
#ifndef KIVO_TESTS_MODELS_MODELS_RACE_TEST_H
#define KIVO_TESTS_MODELS_MODELS_RACE_TEST_H

#include "models/models.h"
#include "race/race.h"
#include "tests/render/render_test_support.h"

#include <gtest/gtest.h>

class ModelsRaceTable : public ::testing::Test {
  protected:
    RaceModelHooks h = {};
    void SetUp() override
    {
        if (!RenderWindowEnvironment::open())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
        models_fill_race_hooks(&h);
    }
};

#endif
