/*
 * adhoc_testing.h: the script machine's internals as its tests see them.
 * Nothing else includes this.
 */
#ifndef KIVO_ADHOC_ADHOC_TESTING_H
#define KIVO_ADHOC_ADHOC_TESTING_H

#include "adhoc/adhoc_local.h"

#endif
