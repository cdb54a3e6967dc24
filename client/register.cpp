/*
** Registration and deregistration of the package's functions.  KIRVLoadFuncs registers every
** command name of the command table with the routine "ControlFn", then the package's own
** functions; KIRVDropFuncs drops the command names and a few of the others.  Both lists are
** data below, read by one loop each.  The results of the interpreter calls are not looked at:
** a name that is already registered stays as it is.
**
** KIRVLoadFuncs itself is registered by the script (RxFuncAdd) before it calls it.
*/
#include "kirvext.h"

#define MODULE_NAME "KIRVEXT"

struct FunctionName {
    const char *function; /* the name scripts call */
    const char *routine;  /* the exported routine the interpreter enters */
};

/* Registered after the command names, in this order. */
// clang-format off
static const FunctionName aOwnFunctions[] = {
  { "KIRVDropFuncs",  "KIRVDropFuncs"  },
  { "INIT_SESSION",   "INIT_SESSION"   },
  { "SELECT_SESSION", "SELECT_SESSION" },
  { "WAIT",           "WAIT"           },
  { "END_SESSION",    "END_SESSION"    },
};
// clang-format on

/* Dropped after the command names, in this order.  SELECT_SESSION, WAIT and KIRVDropFuncs
** stay registered. */
static const char *const DroppedOwnFunctions[] = {
    "INIT_SESSION",
    "END_SESSION",
    "KIRVLoadFuncs",
};

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

extern "C" KIRV_HANDLER(KIRVLoadFuncs)
{
    (void)name;
    (void)argv;
    (void)queue;
    SetResult(result, "", 0);
    if (argc > 0)
        return INCORRECT_CALL;
    for (int i = 0; i < COMMAND_COUNT; i++)
        RexxRegisterFunctionDll(CommandTable[i].name, MODULE_NAME, "ControlFn");
    for (size_t i = 0; i < COUNT(aOwnFunctions); i++)
        RexxRegisterFunctionDll(aOwnFunctions[i].function, MODULE_NAME, aOwnFunctions[i].routine);
    return VALID_CALL;
}

extern "C" KIRV_HANDLER(KIRVDropFuncs)
{
    (void)name;
    (void)argv;
    (void)queue;
    SetResult(result, "", 0);
    if (argc > 0)
        return INCORRECT_CALL;
    for (int i = 0; i < COMMAND_COUNT; i++)
        RexxDeregisterFunction(CommandTable[i].name);
    for (size_t i = 0; i < COUNT(DroppedOwnFunctions); i++)
        RexxDeregisterFunction(DroppedOwnFunctions[i]);
    return VALID_CALL;
}
