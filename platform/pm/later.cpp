// later.cpp: the windowing calls whose machinery comes in later stages of the desktop: hooks
// (the system input queue), the clipboard and the shell's unlock. Until then each answers with
// an error (PMERR_NOT_IMPLEMENTED through WinGetLastError). WinAlarm is recorded in the event
// log.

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

BOOL APIENTRY WinOpenClipbrd(HAB) { return NotYet(); }
BOOL APIENTRY WinCloseClipbrd(HAB) { return NotYet(); }
BOOL APIENTRY WinEmptyClipbrd(HAB) { return NotYet(); }
BOOL APIENTRY WinSetClipbrdData(HAB, ULONG, ULONG, ULONG) { return NotYet(); }
ULONG APIENTRY WinQueryClipbrdData(HAB, ULONG) { NotYet(); return 0; }


BOOL APIENTRY WinUnlockSystem(HAB, PSZ) { return NotYet(); }

BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
  return LogEvent("WinAlarm " + std::to_string(rgfType)) ? TRUE : FALSE;
}

}  // extern "C"
