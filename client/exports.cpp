/*
** The routine names the interpreter looks up in this library.  The interpreter finds a routine
** by its exact name, so each one is exported under every spelling that a registration may use:
** the mixed-case names the package registers and the upper-case names of the package's export
** list.  exports.map keeps everything else out of the library's dynamic symbol table.
*/
#include "kirvext.h"

extern "C" {

KIRV_HANDLER(CONTROLFN)
{
    return ControlFn(name, argc, argv, queue, result);
}
KIRV_HANDLER(KIRVLOADFUNCS)
{
    return KIRVLoadFuncs(name, argc, argv, queue, result);
}
KIRV_HANDLER(KIRVDROPFUNCS)
{
    return KIRVDropFuncs(name, argc, argv, queue, result);
}
}
