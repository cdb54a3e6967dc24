/*
 * static.cpp: the static class "#5": text (SS_TEXT), group boxes (SS_GROUPBOX), rectangles and
 * frames, icons and bitmaps. The text is the window text, which the desktop holds whole at any
 * length, so a static keeps no copy of its own; its state is the image handle of SS_ICON /
 * SS_BITMAP.
 *
 * Not handled yet: drawing (text alignment, word breaks, mnemonics, the rectangles), SS_AUTOSIZE,
 * and the mnemonic that moves the focus to the next control.
 */
#include "ctlpriv.h"
#include "sysclass.h"

namespace {

struct Static {
  LHANDLE image = NULLHANDLE;  // SM_SETHANDLE
};

MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto s = ctl::Record<Static>(hwnd, msg);
  switch (msg) {
    case SM_SETHANDLE: {
      if (!s) break;
      s->image = LONGFROMMP(mp1);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case SM_QUERYHANDLE:
      return MRFROMLONG(s ? s->image : 0);
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_STATIC);
    case WM_SETWINDOWPARAMS:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;  // the desktop stores the text
    case WM_PAINT:
      return ctl::ValidatePaint(hwnd);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(static, WC_STATIC, StaticWndProc, CS_PARENTCLIP | CS_SYNCPAINT, ctl::kStateWords);
