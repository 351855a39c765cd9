/*
 * launcher_testing.h: the launcher's internals (the front door's state
 * with its mods manager, its text, the embedded faces) as its tests and
 * fuzz targets see them. Nothing else includes this.
 */
#ifndef KIVO_FRONTEND_LAUNCHER_TESTING_H
#define KIVO_FRONTEND_LAUNCHER_TESTING_H

#include "frontend/launcher/launcher_local.h"

#endif
