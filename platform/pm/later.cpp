// later.cpp: the windowing calls whose machinery comes in later stages of the desktop: hooks
// (the system input queue); the clipboard is clipboard.cpp, the unlock the shell library's.
// Until then each answers with an error (PMERR_NOT_IMPLEMENTED through WinGetLastError).
// WinAlarm is recorded in the event log.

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




BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
  return LogEvent("WinAlarm " + std::to_string(rgfType)) ? TRUE : FALSE;
}

}  // extern "C"
