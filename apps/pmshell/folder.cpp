/*
 * folder.cpp: the desktop folder, the shell's window of class "wpFolder window". It covers the
 * screen below every other window (the desktop keeps it bottom-most), holds the window list (a
 * hidden child, see pmctl.h), and takes the desktop's commands: 705 locks the desktop (lock.cpp).
 *
 * It paints the desktop background (SYSCLR_BACKGROUND).
 *
 * Not handled yet: icons of objects.
 */
#include "shell.h"

namespace {

MRESULT EXPENTRY FolderWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == shell::kCmdLock) {
        shell::LockDesktop(WinQueryAnchorBlock(hwnd));
        return MRFROMLONG(0);
      }
      return MRFROMLONG(0);
    case WM_CLOSE: return MRFROMLONG(0);  // the desktop folder stays as long as the desktop
    case WM_PAINT: {                      // the desktop background, one colour
      RECTL rcl, all;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
      WinQueryWindowRect(hwnd, &all);
      WinFillRect(hps, &all, SYSCLR_BACKGROUND);
      WinEndPaint(hps);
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
