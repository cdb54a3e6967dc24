/*
 * folder.cpp: the desktop folder, the shell's window of class "wpFolder window". It covers the
 * screen below every other window, holds the window list (a hidden child, see pmctl.h), and
 * takes the desktop's commands: 705 locks the desktop.
 *
 * Not handled yet: the lock itself (comes with the clipboard and the lock), icons of objects,
 * drawing.
 */
#include "shell.h"

namespace {

// How often the folder checks that it is still the bottom-most window (ms). Another program can
// put its window below it (WinSetWindowPos with HWND_BOTTOM, or a deactivation); the folder
// then goes back under it.
constexpr ULONG kBottomCheckMs = 200;
constexpr ULONG kBottomTimer = 1;

void KeepAtBottom(HWND hwnd) {
  if (WinQueryWindow(HWND_DESKTOP, QW_BOTTOM) != hwnd)
    WinSetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
}

MRESULT EXPENTRY FolderWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      WinStartTimer(NULLHANDLE, hwnd, kBottomTimer, kBottomCheckMs);
      return MRFROMLONG(FALSE);
    case WM_TIMER:
      if (LONGFROMMP(mp1) == kBottomTimer) KeepAtBottom(hwnd);
      return MRFROMLONG(0);
    case WM_DESTROY:
      WinStopTimer(NULLHANDLE, hwnd, kBottomTimer);
      return MRFROMLONG(0);
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == shell::kCmdLock) {
        // The desktop lock: the place where it will start (the lock window, the password from
        // the desktop's setting). Until then the command is taken and nothing is locked.
        return MRFROMLONG(0);
      }
      return MRFROMLONG(0);
    case WM_ACTIVATE:
      // Activation brings a window to the top; the desktop folder goes straight back down.
      if (SHORT1FROMMP(mp1)) KeepAtBottom(hwnd);
      return MRFROMLONG(0);
    case WM_CLOSE:
      return MRFROMLONG(0);  // the desktop folder stays as long as the desktop
    case WM_PAINT: {
      RECTL rcl;
      WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, &rcl));
      return MRFROMLONG(0);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

HWND shell::CreateDesktopFolder(HAB hab) {
  if (!WinRegisterClass(hab, kFolderClass, FolderWndProc, CS_SIZEREDRAW, 2 * sizeof(void *)))
    return NULLHANDLE;
  LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  HWND folder = WinCreateWindow(HWND_DESKTOP, kFolderClass, "Desktop", WS_VISIBLE, 0, 0, cx, cy,
                                NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
  if (!folder) return NULLHANDLE;
  if (!WinCreateWindow(folder, WC_WINDOWLIST, "", 0, 0, 0, 0, 0, folder, HWND_TOP, ID_WINDOWLIST,
                       nullptr, nullptr)) {
    WinDestroyWindow(folder);
    return NULLHANDLE;
  }
  return folder;
}
