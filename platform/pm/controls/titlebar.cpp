/*
 * titlebar.cpp: the title bar class "#9". Its window text is the title; the frame keeps it
 * equal to the frame's own text. It is highlighted while its frame is active (TBM_SETHILITE).
 *
 * It paints its title centred in the active or inactive title colours.
 *
 * A press of button 1 on it moves the frame: it sends its frame WM_TRACKFRAME with TF_MOVE,
 * and the frame follows the pointer until the release (frame.cpp, track.cpp).
 *
 * Not handled yet: the double click that maximizes and restores.
 */
#include "ctlpriv.h"
#include "sysclass.h"

namespace {

struct TitleBar {
  bool hilite = false;
};

MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto t = ctl::Record<TitleBar>(hwnd, msg);
  switch (msg) {
    case TBM_SETHILITE:
      if (!t) break;
      if (t->hilite != (SHORT1FROMMP(mp1) != 0)) {
        t->hilite = SHORT1FROMMP(mp1) != 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMLONG(TRUE);
    case TBM_QUERYHILITE: return MRFROMLONG(t && t->hilite ? TRUE : FALSE);
    case WM_SETWINDOWPARAMS: WinInvalidateRect(hwnd, nullptr, FALSE); break;
    case WM_BUTTON1DOWN:
      if (HWND frame = WinQueryWindow(hwnd, QW_PARENT); ctl::IsClass(frame, WC_FRAME)) {
        WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), MPVOID);
        return MRFROMLONG(TRUE);
      }
      break;
    case WM_PAINT: {
      ctl::PaintScope p(hwnd);
      if (!p.hps) return MRFROMLONG(0);
      bool on = t && t->hilite;
      WinFillRect(p.hps, &p.rect,
                  ctl::Color(hwnd, on ? PP_ACTIVECOLOR : PP_INACTIVECOLOR,
                             on ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE));
      LONG ink = ctl::Color(hwnd, on ? PP_ACTIVETEXTFGNDCOLOR : PP_INACTIVETEXTFGNDCOLOR,
                            on ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT);
      ctl::DrawWindowText(p.hps, hwnd, p.rect, ink, DT_CENTER | DT_VCENTER);
      return MRFROMLONG(0);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(titlebar, WC_TITLEBAR, TitleBarWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
