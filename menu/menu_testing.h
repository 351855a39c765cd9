/*
 * menu_testing.h: the menu host's internals as its tests and benchmarks see
 * them. Nothing else includes this.
 */
#ifndef KIVO_MENU_MENU_TESTING_H
#define KIVO_MENU_MENU_TESTING_H

#include "menu/menu_local.h"

#endif
