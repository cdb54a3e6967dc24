/*
 * button.cpp: the button class "#3": push buttons, check boxes, radio buttons, three-state
 * boxes and user buttons. The kind is the low four bits of the style word; what a click does
 * and how the owner hears of it is one row of kKinds per kind. A click (BM_CLICK, and later the
 * mouse and the space bar) is one path, Click(), so that every source behaves alike.
 *
 * Not handled yet: mouse and keyboard input (WM_BUTTON1DOWN/UP, WM_CHAR, mnemonics), drawing
 * beyond validating the window, BS_ICON / BS_BITMAP / BS_MINIICON images, BM_AUTOSIZE, and
 * BN_PAINT / BN_DBLCLICKED for user buttons.
 */
#include "ctlpriv.h"
#include "sysclass.h"

namespace {

// How the check state moves when the button is clicked.
enum class Check {
  None,     // no check state (push and user buttons)
  Manual,   // the application sets the state; a click only notifies
  Toggle,   // 0 <-> 1
  Cycle3,   // 0 -> 1 -> 2 -> 0
  Radio,    // becomes 1, the other auto radio buttons of the group become 0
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

const Kind &KindOf(ULONG style) {
  ULONG k = style & BS_PRIMARYSTYLES;
  return kKinds[k < 8 ? k : BS_PUSHBUTTON];
}

struct Button {
  USHORT check = 0;    // 0, 1, 2 (indeterminate)
  bool hilite = false;
};

bool IsAutoRadio(HWND hwnd) {
  return ctl::IsClass(hwnd, WC_BUTTON) && (ctl::StyleOf(hwnd) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON;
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

void NotifyClick(HWND hwnd, const Kind &kind) {
  HWND owner = ctl::OwnerOf(hwnd);
  if (kind.notify == Notify::Control) {
    ctl::NotifyOwner(hwnd, BN_CLICKED);
    return;
  }
  ULONG style = ctl::StyleOf(hwnd);
  ULONG msg = (style & BS_HELP) ? WM_HELP : (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
  // Push buttons post their command, as a menu does: the owner runs it after the click is over.
  WinPostMsg(owner, msg, MPFROMSHORT(ctl::IdOf(hwnd)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

// A click by the user, whatever its source. A disabled button ignores it.
void Click(HWND hwnd, Button &b) {
  if (!WinIsWindowEnabled(hwnd)) return;
  const Kind &kind = KindOf(ctl::StyleOf(hwnd));
  switch (kind.check) {
    case Check::None:
    case Check::Manual:
      break;
    case Check::Toggle:
      b.check = b.check ? 0 : 1;
      break;
    case Check::Cycle3:
      b.check = static_cast<USHORT>((b.check + 1) % 3);
      break;
    case Check::Radio:
      b.check = 1;
      ClearGroup(hwnd);
      break;
  }
  b.hilite = false;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  NotifyClick(hwnd, kind);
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
      if (auto *cd = static_cast<const BTNCDATA *>(PVOIDFROMMP(mp1)); cd && cd->cb >= sizeof(USHORT) * 3) {
        const Kind &kind = KindOf(ctl::StyleOf(hwnd));
        b->check = kind.states ? static_cast<USHORT>(cd->fsCheckState % kind.states) : 0;
        b->hilite = cd->fsHiliteState != 0;
      }
      return MRFROMLONG(FALSE);
  }
  if (!b) return WinDefWindowProc(hwnd, msg, mp1, mp2);

  switch (msg) {
    case BM_CLICK:
      Click(hwnd, *b);
      return MRFROMLONG(0);
    case BM_QUERYCHECK:
      return MRFROMSHORT(b->check);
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
    case BM_QUERYCHECKINDEX:
      return MRFROMLONG(static_cast<ULONG>(CheckIndex(hwnd)));
    case BM_QUERYHILITE:
      return MRFROMLONG(b->hilite ? TRUE : FALSE);
    case BM_SETHILITE: {
      bool old = b->hilite;
      b->hilite = SHORT1FROMMP(mp1) != 0;
      if (b->hilite != old) WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case BM_SETDEFAULT: {
      ULONG style = ctl::StyleOf(hwnd);
      ULONG want = SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~static_cast<ULONG>(BS_DEFAULT));
      if (want != style) WinSetWindowULong(hwnd, QWL_STYLE, want);
      return MRFROMLONG(TRUE);
    }
    case BM_AUTOSIZE:
      return MRFROMLONG(0);
    case WM_QUERYDLGCODE: {
      ULONG code = KindOf(ctl::StyleOf(hwnd)).dlgCode;
      if (ctl::StyleOf(hwnd) & BS_DEFAULT) code |= DLGC_DEFAULT;
      return MRFROMLONG(code);
    }
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(0);
    case WM_PAINT:
      return ctl::ValidatePaint(hwnd);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(button, WC_BUTTON, ButtonWndProc, CS_PARENTCLIP | CS_SYNCPAINT, ctl::kStateWords);
