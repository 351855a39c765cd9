/*
 * app_main.cpp: the program from start-up to its exit code. Start-up is
 * one straight sequence of steps; the steps before chat presence and the
 * update check end the program at once when they fail, every later end
 * leaves through the shutdown, so that nothing started is left running
 * into the process's own teardown.
 */
#include "platform/app/app_local.h"

#include <string.h>

int app_main(int argc, char **argv)
{
    AppRun *run = app_run();
    memset(run, 0, sizeof *run);
    run->argc = argc;
    run->argv = argv;
    run->project = -1;
    if (!app_start_settings(run))
        return run->result;
    if (app_start_options(run) && app_start_window(run) && app_start_disc(run) && app_start_world(run)) {
        /* the main loop runs here */
    }
    return app_shutdown(run);
}
