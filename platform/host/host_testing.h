/*
 * host_testing.h: the host layer's internals as its tests see them (the
 * path text helpers and the back-end primitives). Nothing else includes
 * this.
 */
#ifndef KIVO_PLATFORM_HOST_HOST_TESTING_H
#define KIVO_PLATFORM_HOST_HOST_TESTING_H

#include "platform/host/host_local.h"

#endif
