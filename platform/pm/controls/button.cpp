/*
 * button.cpp: the button class "#3": push buttons, check boxes, radio buttons, three-state
 * boxes and user buttons. The kind is the low four bits of the style word; what a click does
 * and how the owner hears of it is one row of kKinds per kind. A click (BM_CLICK, and later the
 * mouse and the space bar) is one path, Click(), so that every source behaves alike.
 *
 * Drawing (Paint): a push button is a raised face with a dark outline (two for the default
 * button), pressed while highlighted (sunken, the text one pel down and right); check boxes,
 * radio buttons and 3-state boxes draw their box or disc at the left and the text after it.
 * The text of a disabled button is grey.
 *
 * The mouse: button 1 pressed on the button highlights it and captures the pointer; released
 * inside it clicks, released outside it does not. The press moves the focus to the button
 * (not with BS_NOPOINTERFOCUS). The keyboard: the space bar highlights the button and its
 * release clicks it; the button answers WM_MATCHMNEMONIC from its text, for the dialog
 * manager. Not handled yet: BS_ICON / BS_BITMAP / BS_MINIICON images, BM_AUTOSIZE, and BN_PAINT / BN_DBLCLICKED for user
 * buttons (a user button paints nothing).
 */
#include "ctlpriv.h"
#include "sysclass.h"

namespace {

// How the check state moves when the button is clicked.
enum class Check {
  None,    // no check state (push and user buttons)
  Manual,  // the application sets the state; a click only notifies
  Toggle,  // 0 <-> 1
  Cycle3,  // 0 -> 1 -> 2 -> 0
  Radio,   // becomes 1, the other auto radio buttons of the group become 0
};

// How the owner hears of a click.
enum class Notify {
  Command,  // WM_COMMAND with CMDSRC_PUSHBUTTON (WM_HELP / WM_SYSCOMMAND with BS_HELP / BS_SYSCOMMAND)
  Control,  // WM_CONTROL with BN_CLICKED
};

struct Kind {
  Check check;
  USHORT states;  // number of check states the kind holds (BM_SETCHECK clamps to it)
  Notify notify;
  ULONG dlgCode;  // answer to WM_QUERYDLGCODE, for the dialog manager
};

// One row per BS_ kind; kinds 8 to 15 are not defined and behave as push buttons.
// clang-format off
const Kind kKinds[8] = {
    /* BS_PUSHBUTTON      */ {Check::None,   0, Notify::Command, DLGC_BUTTON | DLGC_PUSHBUTTON},
    /* BS_CHECKBOX        */ {Check::Manual, 2, Notify::Control, DLGC_BUTTON | DLGC_CHECKBOX},
    /* BS_AUTOCHECKBOX    */ {Check::Toggle, 2, Notify::Control, DLGC_BUTTON | DLGC_CHECKBOX},
    /* BS_RADIOBUTTON     */ {Check::Manual, 2, Notify::Control, DLGC_BUTTON | DLGC_RADIOBUTTON},
    /* BS_AUTORADIOBUTTON */ {Check::Radio,  2, Notify::Control, DLGC_BUTTON | DLGC_RADIOBUTTON},
    /* BS_3STATE          */ {Check::Manual, 3, Notify::Control, DLGC_BUTTON | DLGC_CHECKBOX},
    /* BS_AUTO3STATE      */ {Check::Cycle3, 3, Notify::Control, DLGC_BUTTON | DLGC_CHECKBOX},
    /* BS_USERBUTTON      */ {Check::None,   0, Notify::Command, DLGC_BUTTON | DLGC_PUSHBUTTON},
};
// clang-format on

const Kind &KindOf(ULONG style) {
  ULONG k = style & BS_PRIMARYSTYLES;
  return kKinds[k < 8 ? k : BS_PUSHBUTTON];
}

struct Button {
  USHORT check = 0;  // 0, 1, 2 (indeterminate)
  bool hilite = false;
};

constexpr LONG kBox = 12;  // check box and radio disc size in pels

void PaintPush(ctl::PaintScope &p, HWND hwnd, ULONG style, const Button &b, LONG ink) {
  RECTL r = p.rect;
  WinFillRect(p.hps, &r, ctl::Color(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_BUTTONMIDDLE));
  LONG frame = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0);
  if (!(style & BS_NOBORDER)) {
    ctl::Outline(p.hps, r, frame);
    r = RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    if (style & BS_DEFAULT) {
      ctl::Outline(p.hps, r, frame);
      r = RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    }
    ctl::Bevel(p.hps, r, !b.hilite);
  }
  RECTL text = r;
  if (b.hilite) {
    text.xLeft += 1;
    text.xRight += 1;
    text.yBottom -= 1;
    text.yTop -= 1;
  }
  ctl::DrawWindowText(p.hps, hwnd, text, ink, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
}

void PaintCheck(ctl::PaintScope &p, HWND hwnd, ULONG kind, const Button &b, LONG ink) {
  WinFillRect(p.hps, &p.rect, ctl::Background(hwnd));
  LONG h = p.rect.yTop - p.rect.yBottom;
  LONG y = (h - kBox) / 2;
  LONG frame = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  LONG field = b.hilite ? WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)
                        : WinQuerySysColor(HWND_DESKTOP, SYSCLR_FIELDBACKGROUND, 0);
  if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
    ctl::Disc(p.hps, 0, y, kBox, frame);
    ctl::Disc(p.hps, 1, y + 1, kBox - 2, field);
    if (b.check) ctl::Disc(p.hps, 3, y + 3, kBox - 6, ink);
  } else {
    RECTL box{0, y, kBox, y + kBox};
    WinFillRect(p.hps, &box, field);
    ctl::Outline(p.hps, box, frame);
    if (b.check == 2) {  // indeterminate: a grey square
      RECTL in{3, y + 3, kBox - 3, y + kBox - 3};
      WinFillRect(p.hps, &in, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
    } else if (b.check) {  // a tick: two strokes, two pels thick
      POINTL a{2, y + 6}, m{4, y + 3}, e{9, y + 9};
      GpiSetColor(p.hps, ink);
      for (LONG d = 0; d < 2; d++) {
        POINTL a1{a.x, a.y + d}, m1{m.x, m.y + d}, e1{e.x, e.y + d};
        GpiMove(p.hps, &a1);
        GpiLine(p.hps, &m1);
        GpiLine(p.hps, &e1);
      }
    }
  }
  RECTL text{kBox + 4, p.rect.yBottom, p.rect.xRight, p.rect.yTop};
  ctl::DrawWindowText(p.hps, hwnd, text, ink, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
}

void Paint(HWND hwnd, const Button *b) {
  ctl::PaintScope p(hwnd);
  if (!p.hps || !b) return;
  ULONG style = ctl::StyleOf(hwnd);
  ULONG kind = style & BS_PRIMARYSTYLES;
  LONG ink = (style & WS_DISABLED)
                 ? ctl::Color(hwnd, PP_DISABLEDFOREGROUNDCOLOR, SYSCLR_MENUDISABLEDTEXT)
                 : ctl::Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT);
  switch (kind) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE: PaintCheck(p, hwnd, kind, *b, ink); break;
    case BS_USERBUTTON: break;
    default: PaintPush(p, hwnd, style, *b, ink);
  }
}

bool IsAutoRadio(HWND hwnd) {
  return ctl::IsClass(hwnd, WC_BUTTON) &&
         (ctl::StyleOf(hwnd) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON;
}

// Sets the check state of a sibling button, through its own procedure (it may be in another
// thread, though buttons of one dialog normally are not).
void Uncheck(HWND hwnd) { WinSendMsg(hwnd, BM_SETCHECK, MPFROMSHORT(0), MPVOID); }

// Clears the other auto radio buttons of hwnd's group. A group runs from a sibling with
// WS_GROUP (or the first sibling) to the window before the next sibling with WS_GROUP.
void ClearGroup(HWND hwnd) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  HWND first = WinEnumDlgItem(parent, hwnd, EDI_FIRSTGROUPITEM);
  for (HWND h = first ? first : hwnd; h; h = WinQueryWindow(h, QW_NEXT)) {
    if (h != first && (ctl::StyleOf(h) & WS_GROUP)) break;
    if (h != hwnd && IsAutoRadio(h)) Uncheck(h);
  }
}

void NotifyClick(HWND hwnd, const Kind &kind, bool byPointer) {
  HWND owner = ctl::OwnerOf(hwnd);
  if (kind.notify == Notify::Control) {
    ctl::NotifyOwner(hwnd, BN_CLICKED);
    return;
  }
  ULONG style = ctl::StyleOf(hwnd);
  ULONG msg = (style & BS_HELP) ? WM_HELP : (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
  // Push buttons post their command, as a menu does: the owner runs it after the click is over.
  WinPostMsg(owner, msg, MPFROMSHORT(ctl::IdOf(hwnd)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, byPointer));
}

// A click by the user, whatever its source (byPointer: the mouse, which the command tells the
// owner). A disabled button ignores it.
void Click(HWND hwnd, Button &b, bool byPointer = false) {
  if (!WinIsWindowEnabled(hwnd)) return;
  const Kind &kind = KindOf(ctl::StyleOf(hwnd));
  switch (kind.check) {
    case Check::None:
    case Check::Manual: break;
    case Check::Toggle: b.check = b.check ? 0 : 1; break;
    case Check::Cycle3: b.check = static_cast<USHORT>((b.check + 1) % 3); break;
    case Check::Radio:
      b.check = 1;
      ClearGroup(hwnd);
      break;
  }
  b.hilite = false;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  NotifyClick(hwnd, kind, byPointer);
}

// The space bar: pressed, the button shows pressed; released, it clicks. Other keys go on to the
// owner (the dialog manager takes Enter, Tab, the arrows and mnemonics).
MRESULT Key(HWND hwnd, Button &b, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  bool space = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) == VK_SPACE
                                    : ((fs & KC_CHAR) && SHORT1FROMMP(mp2) == ' ');
  if (!space || (fs & (KC_CTRL | KC_ALT))) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (!(fs & KC_KEYUP)) {
    if (!(fs & KC_PREVDOWN)) WinSendMsg(hwnd, BM_SETHILITE, MPFROMSHORT(TRUE), MPVOID);
  } else if (b.hilite && WinQueryCapture(HWND_DESKTOP) != hwnd) {
    Click(hwnd, b);  // not while the mouse holds the button down
  }
  return MRFROMLONG(TRUE);
}

// BM_QUERYCHECKINDEX: the index of the checked button among the radio buttons of the group.
LONG CheckIndex(HWND hwnd) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  HWND first = WinEnumDlgItem(parent, hwnd, EDI_FIRSTGROUPITEM);
  LONG index = 0;
  for (HWND h = first ? first : hwnd; h; h = WinQueryWindow(h, QW_NEXT)) {
    if (h != first && (ctl::StyleOf(h) & WS_GROUP)) break;
    ULONG k = ctl::StyleOf(h) & BS_PRIMARYSTYLES;
    if (k != BS_RADIOBUTTON && k != BS_AUTORADIOBUTTON) continue;
    if (LONGFROMMR(WinSendMsg(h, BM_QUERYCHECK, MPVOID, MPVOID))) return index;
    ++index;
  }
  return -1;
}

MRESULT EXPENTRY ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto b = ctl::Record<Button>(hwnd, msg);
  switch (msg) {
    case WM_CREATE:
      if (auto *cd = static_cast<const BTNCDATA *>(PVOIDFROMMP(mp1));
          cd && cd->cb >= sizeof(USHORT) * 3) {
        const Kind &kind = KindOf(ctl::StyleOf(hwnd));
        b->check = kind.states ? static_cast<USHORT>(cd->fsCheckState % kind.states) : 0;
        b->hilite = cd->fsHiliteState != 0;
      }
      return MRFROMLONG(FALSE);
  }
  if (!b) return WinDefWindowProc(hwnd, msg, mp1, mp2);

  switch (msg) {
    case BM_CLICK: Click(hwnd, *b); return MRFROMLONG(0);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (!(ctl::StyleOf(hwnd) & BS_NOPOINTERFOCUS) && WinQueryFocus(HWND_DESKTOP) != hwnd)
        WinSetFocus(HWND_DESKTOP, hwnd);
      WinSetCapture(HWND_DESKTOP, hwnd);
      WinSendMsg(hwnd, BM_SETHILITE, MPFROMSHORT(TRUE), MPVOID);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP: {
      if (WinQueryCapture(HWND_DESKTOP) != hwnd) return MRFROMLONG(TRUE);
      WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      WinSendMsg(hwnd, BM_SETHILITE, MPFROMSHORT(FALSE), MPVOID);
      SWP swp{};
      WinQueryWindowPos(hwnd, &swp);
      SHORT x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
      if (x >= 0 && y >= 0 && x < swp.cx && y < swp.cy) Click(hwnd, *b, true);
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR: return Key(hwnd, *b, mp1, mp2);
    case WM_MATCHMNEMONIC:
      return MRFROMLONG(ctl::HasMnemonic(hwnd, SHORT1FROMMP(mp1)) ? TRUE : FALSE);
    case BM_QUERYCHECK: return MRFROMSHORT(b->check);
    case BM_SETCHECK: {
      const Kind &kind = KindOf(ctl::StyleOf(hwnd));
      USHORT old = b->check;
      if (kind.states) {
        USHORT v = SHORT1FROMMP(mp1);
        b->check = v >= kind.states ? static_cast<USHORT>(kind.states - 1) : v;
        if (b->check != old) WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMSHORT(old);
    }
    case BM_QUERYCHECKINDEX: return MRFROMLONG(static_cast<ULONG>(CheckIndex(hwnd)));
    case BM_QUERYHILITE: return MRFROMLONG(b->hilite ? TRUE : FALSE);
    case BM_SETHILITE: {
      bool old = b->hilite;
      b->hilite = SHORT1FROMMP(mp1) != 0;
      if (b->hilite != old) WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case BM_SETDEFAULT: {
      ULONG style = ctl::StyleOf(hwnd);
      ULONG want =
          SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~static_cast<ULONG>(BS_DEFAULT));
      if (want != style) {
        WinSetWindowULong(hwnd, QWL_STYLE, want);
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMLONG(TRUE);
    }
    case BM_AUTOSIZE: return MRFROMLONG(0);
    case WM_QUERYDLGCODE: {
      ULONG code = KindOf(ctl::StyleOf(hwnd)).dlgCode;
      if (ctl::StyleOf(hwnd) & BS_DEFAULT) code |= DLGC_DEFAULT;
      return MRFROMLONG(code);
    }
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    case WM_SETWINDOWPARAMS:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;  // the desktop stores the text
    case WM_PAINT: Paint(hwnd, b.get()); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(button, WC_BUTTON, ButtonWndProc, CS_PARENTCLIP | CS_SYNCPAINT, ctl::kStateWords);
