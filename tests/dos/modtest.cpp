/*
 * modtest.cpp: a tiny shared library (libdosmodtest.so, module name DOSMODTEST) that the module
 * handle tests load, look up (by name, and by ordinal 7) and free.
 */
#include "os2.h"

extern "C" __attribute__((visibility("default"))) int DOSMODTEST_ANSWER()
{
    return 42;
}
PLAT_EXPORT_ORDINAL(7, DOSMODTEST_ANSWER);
