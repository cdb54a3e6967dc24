/*
 * os2.h: the one header a desktop program includes. It brings in the basic types and every part
 * of the platform interface that exists in this tree: windowing (pmwin.h), controls and dialogs
 * (pmctl.h), graphics (pmgpi.h), shared memory and semaphores (bsemem.h), and the other
 * control-program services (bsedos.h); both take their return codes from bseerr.h.
 */
#ifndef OS2_H
#define OS2_H

#include "os2def.h"

#if __has_include("pmwin.h")
#include "pmwin.h"
#endif
#if __has_include("pmctl.h")
#include "pmctl.h"
#endif
#if __has_include("pmgpi.h")
#include "pmgpi.h"
#endif
#if __has_include("bsemem.h")
#include "bsemem.h"
#endif
#if __has_include("bsedos.h")
#include "bsedos.h"
#endif

#endif /* OS2_H */
