/*
 * minmax.cpp: the minimize/maximize control of a frame (FID_MINMAX). As in PM it is a menu
 * ("#4") without text, as wide as the buttons the creation flags ask for: FCF_MINBUTTON (or
 * FCF_HIDEBUTTON in its place) and FCF_MAXBUTTON.
 *
 * Not handled yet: the buttons as menu items (MIS_SYSCOMMAND items that send SC_MINIMIZE,
 * SC_MAXIMIZE and SC_RESTORE, the restore button replacing the one of the current state)
 * come with the menus.
 */
#include "ctlpriv.h"

HWND ctl::CreateMinMax(HWND hwndFrame, ULONG fcf) {
  LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
  if (width <= 0) width = 20;
  LONG buttons =
      ((fcf & (FCF_MINBUTTON | FCF_HIDEBUTTON)) ? 1 : 0) + ((fcf & FCF_MAXBUTTON) ? 1 : 0);
  return WinCreateWindow(hwndFrame, WC_MENU, "", WS_VISIBLE, 0, 0, buttons * width, 0, hwndFrame,
                         HWND_BOTTOM, FID_MINMAX, nullptr, nullptr);
}
