/*
 * disc_test_env.h: setting and clearing environment variables in the disc
 * tests on both hosts.
 */
#ifndef KIVO_DISC_TEST_ENV_H
#define KIVO_DISC_TEST_ENV_H

#include <stdlib.h>

static inline void test_setenv(const char *name, const char *value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

static inline void test_unsetenv(const char *name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

#endif
