/*
 * hookplat.h: the platform names of the hook library beyond the ordinary PM and
 * control-program calls, in one place: the 32-byte queue-message record that journal hooks
 * exchange with the system (QMSG32), and the module definition (exports by ordinal, the shared
 * data object with its initial values, bsedos.h).
 */
#ifndef KIRV_HOOKPLAT_H
#define KIRV_HOOKPLAT_H

#define INCL_WIN
#define INCL_DOS
#include "os2.h"

#include "playarea.h"

static_assert(sizeof(QMSG32) == sizeof(PlayRecord), "the system's 32-byte queue message");

#endif
