/*
 * hookhost.h: the conversation between the daemon and its hook process (pmhookhost), the
 * desktop program in which system-wide hook procedures run. The daemon starts it with one end
 * of a SOCK_SEQPACKET socket pair as descriptor 3 and sends one HookCall at a time; the process
 * loads the module (DosLoadModule by path, kept loaded), calls the procedure and answers with a
 * HookAnswer. A procedure that crashes ends the process; one that does not return in time is
 * ended by the daemon. Either way the daemon releases that hook.
 */
#ifndef PLAT_HOOKHOST_H
#define PLAT_HOOKHOST_H

#include <cstdint>

#include "pmwin.h"

namespace plat::hookhost {

constexpr int kFd = 3;
constexpr uint32_t kPathMax = 512;

struct HookCall {
  uint32_t seq;
  int32_t type;   // HK_JOURNALPLAYBACK or HK_JOURNALRECORD
  uint32_t skip;  // playback: the skip flag
  uint32_t pad;
  uint64_t offset;  // the procedure's offset from the module's load address
  QMSG32 msg;
  char path[kPathMax];  // NUL-terminated
};

struct HookAnswer {
  uint32_t seq;
  uint32_t result;  // playback: the wait in ms
  int32_t err;      // 0, or why the procedure could not be called
  uint32_t passed;  // playback fetch: the time handed to the procedure in the record
  QMSG32 msg;
};

}  // namespace plat::hookhost

#endif
