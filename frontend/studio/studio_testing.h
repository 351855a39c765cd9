/*
 * studio_testing.h: the studio's internals (the loop's record, the
 * header's lines) as its tests see them. Nothing else includes this.
 */
#ifndef KIVO_FRONTEND_STUDIO_TESTING_H
#define KIVO_FRONTEND_STUDIO_TESTING_H

#include "frontend/studio/studio_local.h"

#endif
