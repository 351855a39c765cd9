/*
 * ui_testing.h: the toolkit's internals as its tests see them (the
 * drawing steps and project helpers shared by the toolkit's files).
 * Nothing else includes this.
 */
#ifndef KIVO_UI_UI_TESTING_H
#define KIVO_UI_UI_TESTING_H

#include "ui/ui_local.h"

#endif
