/*
 * ctlwindow.cpp: the window helpers every control file uses: the notification to the owner,
 * the class test, whether a window is this program's or this thread's, the top-level window a
 * window is in, and the paint placeholder of controls that draw nothing yet.
 */
#include "ctlpriv.h"

#include <unistd.h>

#include <cstring>

MRESULT ctl::NotifyOwner(HWND hwnd, USHORT code) {
  return WinSendMsg(OwnerOf(hwnd), WM_CONTROL, MPFROM2SHORT(IdOf(hwnd), code), MPFROMHWND(hwnd));
}

MRESULT ctl::NotifyOwner(HWND hwnd, USHORT code, MPARAM data) {
  return WinSendMsg(OwnerOf(hwnd), WM_CONTROL, MPFROM2SHORT(IdOf(hwnd), code), data);
}

bool ctl::IsClass(HWND hwnd, PCSZ cls) {
  char buf[256];
  LONG n = WinQueryClassName(hwnd, sizeof buf, buf);
  return n > 0 && static_cast<size_t>(n) == std::strlen(cls) && std::strcmp(buf, cls) == 0;
}

bool ctl::IsOwnWindow(HWND hwnd) {
  PID pid = 0;
  TID tid = 0;
  return WinQueryWindowProcess(hwnd, &pid, &tid) && pid == static_cast<PID>(getpid());
}

bool ctl::IsOwnThreadWindow(HWND hwnd) {
  PID pid = 0;
  TID tid = 0;
  return WinQueryWindowProcess(hwnd, &pid, &tid) && pid == static_cast<PID>(getpid()) &&
         tid == static_cast<TID>(gettid());
}

HWND ctl::TopLevelOf(HWND hwnd) {
  HWND desktop = WinQueryDesktopWindow(NULLHANDLE, NULLHANDLE);
  for (HWND h = hwnd; h;) {
    HWND parent = WinQueryWindow(h, QW_PARENT);
    if (!parent || parent == desktop || parent == HWND_DESKTOP) return h;
    h = parent;
  }
  return hwnd;
}

MRESULT ctl::ValidatePaint(HWND hwnd) {
  RECTL rcl;
  WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, &rcl));
  return MRFROMLONG(0);
}
