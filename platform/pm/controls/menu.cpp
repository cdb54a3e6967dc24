/*
 * menu.cpp: the menu class "#4", as far as frames need it now: the system menu (FID_SYSMENU),
 * the menu bar (FID_MENU) and the minimize/maximize control (FID_MINMAX) are real "#4" windows
 * with their identifiers, so that they can be found and enumerated.
 *
 * Not handled yet: menu items and every MM_ message (MM_INSERTITEM, MM_QUERYITEM,
 * MM_QUERYITEMCOUNT, MM_SELECTITEM, ...), menu templates, pull-downs, WM_MENUSELECT /
 * WM_COMMAND from a chosen item, drawing. Until items exist a menu answers MM_ messages with 0
 * (no item, nothing done).
 */
#include "ctlpriv.h"
#include "sysclass.h"

namespace {

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_MENU);
    case WM_PAINT:
      return ctl::ValidatePaint(hwnd);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(menu, WC_MENU, MenuWndProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_SAVEBITS, ctl::kStateWords);
