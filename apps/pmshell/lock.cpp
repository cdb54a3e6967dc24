/*
 * lock.cpp: the shell's side of the desktop lock. On the lock command the shell puts up the lock
 * window, screen-sized, and asks the desktop to lock with it; the desktop keeps it above every
 * other window while locked. WinUnlockSystem (the shell library, pmwp.cpp) unlocks through the
 * desktop and then asks the lock window to close; it closes only once the desktop is unlocked,
 * so no program takes the lock down by closing the window.
 *
 * Not handled yet: keeping input away from every other window (comes with the input system),
 * drawing.
 */
#include "shell.h"

#include "plat.h"

namespace {

MRESULT EXPENTRY LockWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CLOSE: {
      uint32_t lockWindow = 0;
      if (!plat::DesktopLocked(&lockWindow) || lockWindow != hwnd) WinDestroyWindow(hwnd);
      return MRFROMLONG(0);
    }
    case WM_PAINT: {
      RECTL rcl;
      WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, &rcl));
      return MRFROMLONG(0);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void shell::LockDesktop(HAB hab) {
  if (plat::DesktopLocked()) return;  // a lock command while locked changes nothing
  static bool registered = false;
  if (!registered && !WinRegisterClass(hab, kLockClass, LockWndProc, 0, 0)) return;
  registered = true;
  LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  HWND lock = WinCreateWindow(HWND_DESKTOP, kLockClass, "Desktop locked", WS_VISIBLE, 0, 0, cx, cy,
                              NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  if (!lock) return;
  if (!plat::LockDesktop(lock)) WinDestroyWindow(lock);  // refused: locked, or no password
}
