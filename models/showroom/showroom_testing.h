/*
 * showroom_testing.h: the showroom's internals as its tests see them (the
 * record, the loader's build seam, the rasteriser, shadow and backdrop
 * steps). Nothing else includes this.
 */
#ifndef KIVO_MODELS_SHOWROOM_SHOWROOM_TESTING_H
#define KIVO_MODELS_SHOWROOM_SHOWROOM_TESTING_H

#include "models/showroom/showroom_local.h"

#endif
