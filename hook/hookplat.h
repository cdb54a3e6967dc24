/*
 * hookplat.h: the few platform names the hook library needs beyond the ordinary PM and
 * control-program calls, in one place: the 32-byte queue-message record that journal hooks
 * exchange with the system, and the module definition (exports by ordinal, the shared data
 * object with its initial values). A platform without module definitions builds the library
 * with its procedures but without the definition; it then has no ordinals and no shared area.
 */
#ifndef KIRV_HOOKPLAT_H
#define KIRV_HOOKPLAT_H

#define INCL_WIN
#define INCL_DOS
#include "os2.h"

#include "playarea.h"

#ifdef MODEXP_PROC
#define HOOK_HAVE_MODDEF 1
typedef QMSG32 HOOKQMSG;
#else
#define HOOK_HAVE_MODDEF 0
typedef PlayRecord HOOKQMSG;
#endif
static_assert(sizeof(HOOKQMSG) == sizeof(PlayRecord), "the system's 32-byte queue message");

#endif
