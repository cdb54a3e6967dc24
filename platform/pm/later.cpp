// later.cpp: the windowing calls whose machinery comes in later stages of the desktop: hooks
// (the system input queue) and painting (the clipboard is clipboard.cpp, the unlock the shell
// library's). Until then each
// answers with an error (PMERR_NOT_IMPLEMENTED through WinGetLastError), except the calls that
// only ask for a repaint, which have nothing to do while no window is painted. WinAlarm is
// recorded in the event log.

#include <string>

#include "client.h"
#include "plat.h"

using namespace plat;

namespace {
BOOL NotYet() {
  SetError(PMERR_NOT_IMPLEMENTED);
  return FALSE;
}
}  // namespace

extern "C" {

BOOL APIENTRY WinSetHook(HAB, HMQ, LONG, PFN, HMODULE) { return NotYet(); }
BOOL APIENTRY WinReleaseHook(HAB, HMQ, LONG, PFN, HMODULE) { return NotYet(); }


HPS APIENTRY WinBeginPaint(HWND, HPS, PRECTL prcl) {
  if (prcl) *prcl = RECTL{0, 0, 0, 0};
  NotYet();
  return NULLHANDLE;
}
BOOL APIENTRY WinEndPaint(HPS) { return NotYet(); }
HPS APIENTRY WinGetPS(HWND) { NotYet(); return NULLHANDLE; }
BOOL APIENTRY WinReleasePS(HPS) { return NotYet(); }
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL, BOOL) { return WinIsWindow(0, hwnd); }
BOOL APIENTRY WinUpdateWindow(HWND hwnd) { return WinIsWindow(0, hwnd); }


BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
  return LogEvent("WinAlarm " + std::to_string(rgfType)) ? TRUE : FALSE;
}

}  // extern "C"
