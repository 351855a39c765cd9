/*
 * app_test_run.h: what the tests that run app_main in this process share:
 * a home and data folder of the test's own, SDL's dummy audio, a hidden
 * window, a volume image with the one project "arcade", and a run with
 * its lines kept.
 */
#ifndef KIVO_TEST_APP_RUN_H
#define KIVO_TEST_APP_RUN_H

#include "platform/app/app.h"

#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_volume.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

/* Points HOME, XDG_DATA_HOME and APPDATA into `dir`, picks the dummy audio
 * driver and a hidden window, and writes the image "VX8.VOL" with the
 * project "arcade" into `dir`, its path to `image`. Returns "" or, when
 * this machine has no display for the window, SDL's reason (then nothing
 * is set). */
inline std::string app_test_prepare_run(FixtureTempDir &dir, std::string *image)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string why = SDL_GetError();
        return why.empty() ? "no video" : why;
    }
    SDL_Quit();
    fixture_set_env("HOME", dir.file("home/").c_str());
    fixture_set_env("XDG_DATA_HOME", dir.file("data/").c_str());
    fixture_set_env("APPDATA", dir.file("data").c_str());
    fixture_set_env("SDL_AUDIODRIVER", "dummy");
    fixture_set_env("KIVO_WINDOW_HIDDEN", "1");
    FixtureVolume volume;
    volume.add_path("/projects/arcade/arcade.mproject", {'P', 'r', 'o', 'j', 'e', 'c', 't', '\n'}, false);
    *image = dir.write("VX8.VOL", volume.build());
    return "";
}

/* app_main on "kivo" and `args`; what it printed on stdout and stderr,
 * as lines, goes to `out` and `err`. */
inline int app_test_run_main(std::vector<std::string> args, std::vector<std::string> *out,
                             std::vector<std::string> *err)
{
    args.insert(args.begin(), "kivo");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int code = app_main((int)args.size(), argv.data());
    *out = fixture_text_lines(testing::internal::GetCapturedStdout());
    *err = fixture_text_lines(testing::internal::GetCapturedStderr());
    return code;
}

#endif
