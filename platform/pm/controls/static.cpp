/*
 * static.cpp: the static class "#5": text (SS_TEXT), group boxes (SS_GROUPBOX), rectangles and
 * frames, icons and bitmaps. The text is the window text, which the desktop holds whole at any
 * length, so a static keeps no copy of its own; its state is the image handle of SS_ICON /
 * SS_BITMAP.
 *
 * Drawing: SS_TEXT draws the text with the DT_ flags of the style word (alignment, word
 * breaks, mnemonics, halftone) in PP_FOREGROUNDCOLOR on PP_BACKGROUNDCOLOR (the window text
 * colour on the dialog background by default); a group box draws an etched frame with the text
 * in its top edge; the rectangles and frames fill or outline in the foreground (the window
 * frame colour), background or halftone colour.
 *
 * Not handled yet: icons and bitmaps (SS_ICON, SS_BITMAP, SS_SYSICON draw nothing),
 * SS_AUTOSIZE, and the mnemonic that moves the focus to the next control.
 */
#include "ctlpriv.h"
#include "sysclass.h"

namespace {

struct Static {
  LHANDLE image = NULLHANDLE;  // SM_SETHANDLE
};

constexpr ULONG kDtFlags = DT_LEFT | DT_CENTER | DT_RIGHT | DT_TOP | DT_VCENTER | DT_BOTTOM |
                           DT_WORDBREAK | DT_MNEMONIC | DT_HALFTONE | DT_EXTERNALLEADING;

void Paint(HWND hwnd) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  ULONG style = ctl::StyleOf(hwnd);
  LONG back = ctl::Background(hwnd);
  LONG fore = ctl::Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWSTATICTEXT);
  LONG frame = ctl::Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWFRAME);
  LONG half = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  switch (style & 0x7F & ~SS_AUTOSIZE) {
    case SS_TEXT:
      WinFillRect(p.hps, &p.rect, back);
      ctl::DrawWindowText(p.hps, hwnd, p.rect, fore, style & kDtFlags);
      break;
    case SS_GROUPBOX: {
      WinFillRect(p.hps, &p.rect, back);
      FONTMETRICS fm{};
      GpiQueryFontMetrics(p.hps, sizeof fm, &fm);
      LONG top = p.rect.yTop - fm.lMaxBaselineExt / 2;
      RECTL outer{p.rect.xLeft, p.rect.yBottom, p.rect.xRight - 1, top};
      RECTL inner{p.rect.xLeft + 1, p.rect.yBottom - 1, p.rect.xRight, top - 1};
      ctl::Outline(p.hps, inner, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
      ctl::Outline(p.hps, outer, half);
      char text[256] = {};
      LONG n = WinQueryWindowText(hwnd, sizeof text, text);
      if (n > 0) {
        RECTL t{p.rect.xLeft + 6, p.rect.yTop - fm.lMaxBaselineExt, p.rect.xRight - 6, p.rect.yTop};
        RECTL ext = t;
        WinDrawText(p.hps, n, text, &ext, fore, back,
                    DT_LEFT | DT_TOP | DT_MNEMONIC | DT_QUERYEXTENT);
        RECTL gap{ext.xLeft - 2, t.yBottom, ext.xRight + 2, t.yTop};
        WinFillRect(p.hps, &gap, back);
        WinDrawText(p.hps, n, text, &t, fore, back, DT_LEFT | DT_TOP | DT_MNEMONIC);
      }
      break;
    }
    case SS_FGNDRECT: WinFillRect(p.hps, &p.rect, frame); break;
    case SS_HALFTONERECT: WinFillRect(p.hps, &p.rect, half); break;
    case SS_BKGNDRECT: WinFillRect(p.hps, &p.rect, back); break;
    case SS_FGNDFRAME:
      WinFillRect(p.hps, &p.rect, back);
      ctl::Outline(p.hps, p.rect, frame);
      break;
    case SS_HALFTONEFRAME:
      WinFillRect(p.hps, &p.rect, back);
      ctl::Outline(p.hps, p.rect, half);
      break;
    case SS_BKGNDFRAME: ctl::Outline(p.hps, p.rect, back); break;
    default: break;  // icons and bitmaps: not drawn yet
  }
}

MRESULT EXPENTRY StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto s = ctl::Record<Static>(hwnd, msg);
  switch (msg) {
    case SM_SETHANDLE: {
      if (!s) break;
      s->image = LONGFROMMP(mp1);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case SM_QUERYHANDLE: return MRFROMLONG(s ? s->image : 0);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_MATCHMNEMONIC:  // a text's mnemonic moves the focus to the next tab stop
      return MRFROMLONG((ctl::StyleOf(hwnd) & 0x7F & ~SS_AUTOSIZE) == SS_TEXT &&
                                ctl::HasMnemonic(hwnd, SHORT1FROMMP(mp1))
                            ? TRUE
                            : FALSE);
    case WM_SETWINDOWPARAMS:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;  // the desktop stores the text
    case WM_PAINT: Paint(hwnd); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(static, WC_STATIC, StaticWndProc, CS_PARENTCLIP | CS_SYNCPAINT, ctl::kStateWords);
