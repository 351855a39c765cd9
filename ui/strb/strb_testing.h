/*
 * strb_testing.h: the movie player's internals as its tests, benchmarks
 * and fuzz target see them (the player and clip records, the action
 * machine, the file layout). Nothing else includes this.
 */
#ifndef KIVO_UI_STRB_STRB_TESTING_H
#define KIVO_UI_STRB_STRB_TESTING_H

#include "ui/strb/strb_local.h"

#endif
