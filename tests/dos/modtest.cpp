/*
 * modtest.cpp: a tiny shared library (libdosmodtest.so, module name DOSMODTEST) that the module
 * handle tests load, look up and free.
 */
extern "C" __attribute__((visibility("default"))) int DOSMODTEST_ANSWER() { return 42; }
