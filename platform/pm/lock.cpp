// lock.cpp: the desktop lock as desktop programs see it: the shell's lock request, the unlock
// with the password (under WinUnlockSystem, which the shell library PMWP exports), and the lock
// state. The password is checked by the desktop; this side only waits when the desktop says that
// a try must wait after repeated wrong passwords.

#include <time.h>

#include "client.h"
#include "plat.h"

namespace {

constexpr int kMaxWaits = 3;  // a wait the desktop asks for is at most 30 s; then one more try

}  // namespace

bool plat::LockDesktop(uint32_t hwndLock) {
  proto::HwndReq rq{{proto::SET_LOCK, sizeof rq}, hwndLock, 0};
  return SimpleRequest(&rq, sizeof rq) == 0;
}

bool plat::UnlockDesktop(std::string_view password) {
  proto::HdrReq rq{{proto::UNLOCK, 0}};
  for (int waits = 0;; waits++) {
    proto::Reply r{};
    rq.h.len = (uint32_t)(sizeof rq + password.size());
    if (RequestText(&rq, sizeof rq, password.data(), password.size(), &r, sizeof r) <
        (ssize_t)sizeof r)
      return false;
    if (r.err == PMERR_UNLOCK_WAIT && waits < kMaxWaits) {
      struct timespec ts = {(time_t)(r.value / 1000), (long)(r.value % 1000) * 1000000L};
      nanosleep(&ts, nullptr);
      continue;
    }
    if (r.err) return false;
    // Unlocked: the shell takes its lock window down when it is asked to close it.
    if (r.value) WinPostMsg(r.value, WM_CLOSE, MPVOID, MPVOID);
    return true;
  }
}

bool plat::DesktopLocked(uint32_t *hwndLock) {
  proto::HdrReq rq{{proto::QUERY_LOCK, sizeof rq}};
  proto::Reply r{};
  if (RequestText(&rq, sizeof rq, nullptr, 0, &r, sizeof r) < (ssize_t)sizeof r || r.err)
    return false;
  if (hwndLock) *hwndLock = r.value2;
  return r.value != 0;
}
