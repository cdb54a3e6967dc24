// later.cpp: WinAlarm, which is recorded in the event log (there is no sound device).

#include <string>

#include "client.h"
#include "plat.h"

using namespace plat;

extern "C" {

BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
  return LogEvent("WinAlarm " + std::to_string(rgfType)) ? TRUE : FALSE;
}

}  // extern "C"
