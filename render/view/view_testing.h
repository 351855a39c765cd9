/*
 * view_testing.h: the race view record as its tests see it. Nothing else
 * includes this.
 */
#ifndef KIVO_RENDER_VIEW_VIEW_TESTING_H
#define KIVO_RENDER_VIEW_VIEW_TESTING_H

#include "render/view/view_local.h"

#endif
