/*
 * screens_testing.h: the race screens' records and shared rules as their
 * tests see them. Nothing else includes this.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_TESTING_H
#define KIVO_PRESENT_SCREENS_SCREENS_TESTING_H

#include "present/screens/screens_monitor_local.h"
#include "present/screens/screens_pause_local.h"
#include "present/screens/screens_photo_local.h"
#include "present/screens/screens_pit_local.h"
#include "present/screens/screens_result_local.h"

#endif
