/*
 * hud_testing.h: the race display's record as its tests see it. Nothing
 * else includes this.
 */
#ifndef KIVO_PRESENT_HUD_HUD_TESTING_H
#define KIVO_PRESENT_HUD_HUD_TESTING_H

#include "present/hud/hud_local.h"

#endif
