/*
 * frame.cpp: the frame class "#1". A frame builds its chrome on WM_CREATE from the FCF_ flags of
 * its FRAMECDATA: title bar ("#9", FID_TITLEBAR) holding the frame's text, system menu ("#4",
 * FID_SYSMENU), minimize/maximize control (FID_MINMAX), menu bar ("#4", FID_MENU) and scroll bars
 * ("#8", FID_VERTSCROLL / FID_HORZSCROLL); the client (FID_CLIENT) is made by WinCreateStdWindow.
 * It lays them out whenever its size changes, keeps the title bar's text equal to its own,
 * minimizes, maximizes and restores itself (WM_SYSCOMMAND and WinSetWindowPos), hands WM_CLOSE
 * and commands to its client, and joins the shell's window list for FCF_TASKLIST
 * (WinCreateStdWindow places it for FCF_SHELLPOSITION). A dialog is a frame whose dialog
 * procedure sees every message first (dialog.cpp); FrameDefault is what WinDefDlgProc falls
 * back on.
 *
 * The system menu gets its system commands (sysmenu.cpp), the min/max control its buttons, which
 * send the frame SC_MINIMIZE, SC_MAXIMIZE, SC_HIDE or SC_RESTORE (minmax.cpp); FCF_MENU loads the
 * menu bar from the menu template registered under the frame's (hmodResources, idResources),
 * FCF_ACCELTABLE the accelerator table registered there. The frame holds its accelerator table
 * (WM_SETACCELTABLE, WM_QUERYACCELTABLE) and translates a key through it on WM_TRANSLATEACCEL; menu
 * messages (WM_INITMENU, WM_MENUSELECT, WM_MENUEND) go on to the client like commands.
 *
 * Moving and sizing: a press on the title bar sends the frame WM_TRACKFRAME with TF_MOVE, a press
 * on its sizing border WM_TRACKFRAME with the edges under the pointer; SC_MOVE (Alt+F7) and
 * SC_SIZE (Alt+F8) track from the keyboard. Both run the one tracker of track.cpp with what
 * WM_QUERYTRACKINFO answers (the minimum size keeps the chrome usable), and the frame follows.
 * SC_NEXTFRAME (Alt+Esc) activates the next frame in the stacking order and sends this one to
 * the bottom; SC_TASKMANAGER (Ctrl+Esc) shows the shell's window list (switchlist.cpp).
 *
 * Not handled yet: icons (FCF_ICON), TF_GRID and the screen boundary while tracking.
 *
 * The frame paints its border and, in the dialog background, its interior.
 */
#include "ctlpriv.h"
#include "menupriv.h"
#include "sysclass.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

struct Frame {
  ULONG fcf = 0;             // FCF_ creation flags
  HSWITCH hsw = NULLHANDLE;  // window list entry (FCF_TASKLIST)
  bool isDialog = false;
  ctl::DlgState dlg;
  HMODULE hmod = NULLHANDLE;  // where the frame's resources (menu, accelerators) are registered
  USHORT idResources = 0;
  HACCEL accel = NULLHANDLE;  // the accelerator table the frame holds
  bool ownsAccel = false;     // loaded for FCF_ACCELTABLE: destroyed with the frame
};

Frame *FrameOf(HWND hwnd) { return ctl::StateOf<Frame>(hwnd); }

LONG SysValue(LONG sv, LONG fallback) {
  LONG v = WinQuerySysValue(HWND_DESKTOP, sv);
  return v > 0 ? v : fallback;
}

// Width of the border the creation flags ask for.
LONG BorderWidth(ULONG fcf) {
  if (fcf & FCF_SIZEBORDER) return SysValue(SV_CXSIZEBORDER, 4);
  if (fcf & FCF_DLGBORDER) return SysValue(SV_CXDLGFRAME, 3);
  if (fcf & FCF_BORDER) return SysValue(SV_CXBORDER, 1);
  return 0;
}

// Moves a frame control to its place; one already there is left alone (reading the position
// is local, changing it is a request to the desktop).
void Place(HWND frame, USHORT id, LONG x, LONG y, LONG cx, LONG cy) {
  HWND h = WinWindowFromID(frame, id);
  if (!h) return;
  cx = std::max<LONG>(cx, 0);
  cy = std::max<LONG>(cy, 0);
  SWP now;
  if (WinQueryWindowPos(h, &now) && now.x == x && now.y == y && now.cx == cx && now.cy == cy)
    return;
  WinSetWindowPos(h, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

// The sizes of the frame's chrome, as its creation flags and controls ask for them: the one
// place that layout, the sizing border's hit test and the minimum track size read them from.
struct Chrome {
  LONG border = 0;   // the border on every side (BorderWidth)
  LONG title = 0;    // height of the title row (0: none); also the system menu's width
  LONG sysmenu = 0;  // width of the system menu at the left of the title row
  LONG minmax = 0;   // width of the min/max control at its right
  LONG menu = 0;     // height of the menu bar (0: none)
};

Chrome ChromeOf(HWND hwnd, const Frame &f) {
  Chrome c;
  c.border = BorderWidth(f.fcf);
  if (f.fcf & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_HIDEBUTTON)) {
    c.title = SysValue(SV_CYTITLEBAR, 20);
    if (f.fcf & FCF_SYSMENU) c.sysmenu = c.title;
    if (HWND mm = WinWindowFromID(hwnd, FID_MINMAX)) {
      SWP m;
      if (WinQueryWindowPos(mm, &m)) c.minmax = m.cx;
    }
  }
  // By the menu bar there is: one loaded later (WinLoadMenu onto the frame, WM_UPDATEFRAME)
  // takes its row as one made for FCF_MENU does.
  if (WinWindowFromID(hwnd, FID_MENU)) c.menu = SysValue(SV_CYMENU, 20);
  return c;
}

// Lays out the chrome and the client inside the frame's current size: the title row at the
// top (system menu, title bar, min/max), the menu bar below it, the scroll bars at the right
// and bottom, the client in what is left.
void FormatFrame(HWND hwnd, const Frame &f) {
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp) || (swp.fl & SWP_MINIMIZE)) return;
  Chrome c = ChromeOf(hwnd, f);
  LONG b = c.border;
  LONG left = b, right = swp.cx - b, bottom = b, top = swp.cy - b;
  if (c.title) {
    LONG th = c.title;
    LONG x = left, xr = right;
    if (c.sysmenu) {
      Place(hwnd, FID_SYSMENU, x, top - th, c.sysmenu, th);
      x += c.sysmenu;
    }
    if (c.minmax) {
      xr -= c.minmax;
      Place(hwnd, FID_MINMAX, xr, top - th, c.minmax, th);
    }
    Place(hwnd, FID_TITLEBAR, x, top - th, xr - x, th);
    top -= th;
  }
  if (c.menu) {
    Place(hwnd, FID_MENU, left, top - c.menu, right - left, c.menu);
    top -= c.menu;
  }
  LONG sv = (f.fcf & FCF_VERTSCROLL) ? SysValue(SV_CXVSCROLL, 16) : 0;
  LONG sh = (f.fcf & FCF_HORZSCROLL) ? SysValue(SV_CYHSCROLL, 16) : 0;
  if (sv) Place(hwnd, FID_VERTSCROLL, right - sv, bottom + sh, sv, top - bottom - sh);
  if (sh) Place(hwnd, FID_HORZSCROLL, left, bottom, right - left - sv, sh);
  Place(hwnd, FID_CLIENT, left, bottom + sh, right - left - sv, top - bottom - sh);
}

// ---- Moving and sizing ----

// One arrow key of SC_MOVE and SC_SIZE moves the frame or its edge this far.
constexpr LONG kKeyboardStep = 8;

// The smallest size that keeps the chrome usable: the border, the system menu, the min/max
// control and a title bar as wide as the title row is high; the title row and the menu bar.
POINTL MinTrackSize(const Chrome &c) {
  LONG cx = 2 * c.border + c.sysmenu + c.minmax + c.title;
  LONG cy = 2 * c.border + c.title + c.menu;
  return POINTL{std::max<LONG>(cx, 1), std::max<LONG>(cy, 1)};
}

// The edges a press at p (frame coordinates) on the sizing border takes: the side it is on,
// with the neighbouring side when it lies within a title row's height of a corner. 0 off the
// border, or for a frame without one.
ULONG BorderEdges(HWND hwnd, const Frame &f, POINTL p) {
  SWP swp;
  if (!(f.fcf & FCF_SIZEBORDER) || !WinQueryWindowPos(hwnd, &swp)) return 0;
  Chrome c = ChromeOf(hwnd, f);
  LONG b = c.border, corner = std::max(c.title, b);
  if (p.x >= b && p.x < swp.cx - b && p.y >= b && p.y < swp.cy - b) return 0;
  ULONG e = 0;
  if (p.x < corner)
    e |= TF_LEFT;
  else if (p.x >= swp.cx - corner)
    e |= TF_RIGHT;
  if (p.y < corner)
    e |= TF_BOTTOM;
  else if (p.y >= swp.cy - corner)
    e |= TF_TOP;
  return e;
}

// WM_QUERYTRACKINFO: the frame's rectangle in its parent, its border, the keyboard step and
// the minimum size its chrome needs.
bool QueryTrackInfo(HWND hwnd, const Frame &f, ULONG flags, TRACKINFO &ti) {
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp)) return false;
  Chrome c = ChromeOf(hwnd, f);
  ti = TRACKINFO{};
  ti.fs = flags;
  ti.cxBorder = ti.cyBorder = c.border;
  ti.cxGrid = ti.cyGrid = 1;
  ti.cxKeyboard = ti.cyKeyboard = kKeyboardStep;
  ti.rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  WinQueryWindowRect(WinQueryWindow(hwnd, QW_PARENT), &ti.rclBoundary);
  ti.ptlMinTrackSize = MinTrackSize(c);
  ti.ptlMaxTrackSize = POINTL{0x7FFF, 0x7FFF};
  return true;
}

// Moves (TF_MOVE) or sizes the frame with the mouse or the keyboard, the window following.
// A maximized frame does neither; a minimized one, or one without a sizing border, is not sized.
bool TrackFrame(HWND hwnd, const Frame &f, ULONG flags, bool byMouse) {
  SWP swp;
  if (!WinQueryWindowPos(hwnd, &swp) || (swp.fl & SWP_MAXIMIZE)) return false;
  bool move = (flags & TF_MOVE) == TF_MOVE;
  if (!move && ((swp.fl & SWP_MINIMIZE) || !(f.fcf & FCF_SIZEBORDER))) return false;
  TRACKINFO ti{};
  if (!LONGFROMMR(WinSendMsg(hwnd, WM_QUERYTRACKINFO, MPFROMLONG(flags), MPFROMP(&ti))))
    return false;
  return ctl::TrackRect(hwnd, ti, byMouse, [hwnd](const RECTL &r) {
    WinSetWindowPos(hwnd, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_MOVE | SWP_SIZE);
  });
}

// ---- Switching frames ----

// The frame at the root of hwnd's owners among the top-level windows: owned frames (dialogs)
// go with it.
HWND RootFrame(HWND hwnd) {
  HWND top = ctl::TopLevelOf(hwnd);
  for (int depth = 0; depth < 64; ++depth) {
    HWND owner = WinQueryWindow(top, QW_OWNER);
    if (!owner) break;
    HWND ownerTop = ctl::TopLevelOf(owner);
    if (ownerTop == top || !ctl::IsClass(ownerTop, WC_FRAME)) break;
    top = ownerTop;
  }
  return top;
}

// A top-level frame Alt+Esc may switch to from cur: visible and enabled, and nobody's owned
// window, or an owned one (a modal dialog) whose root frame is disabled: it stands for its
// program then, which could not be reached otherwise. cur's own owned frames are left out.
bool Switchable(HWND h, HWND cur) {
  if (!ctl::IsClass(h, WC_FRAME) || !WinIsWindowVisible(h) || !WinIsWindowEnabled(h)) return false;
  HWND root = RootFrame(h);
  return root == h || (root != cur && !WinIsWindowEnabled(root));
}

// SC_NEXTFRAME: the next frame below this one in the stacking order (else the topmost) becomes
// active, and this one goes to the bottom.
void NextFrame(HWND hwnd) {
  HWND cur = RootFrame(hwnd);
  HWND next = NULLHANDLE;
  for (HWND h = WinQueryWindow(cur, QW_NEXT); h && !next; h = WinQueryWindow(h, QW_NEXT))
    if (Switchable(h, cur)) next = h;
  for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h && h != cur && !next;
       h = WinQueryWindow(h, QW_NEXT))
    if (Switchable(h, cur)) next = h;
  if (!next) return;
  WinSetWindowPos(cur, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
  WinSetActiveWindow(HWND_DESKTOP, next);
}

HWND MakeChild(HWND frame, PCSZ cls, PCSZ text, ULONG style, USHORT id) {
  return WinCreateWindow(frame, cls, text, style | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM, id,
                         nullptr, nullptr);
}

void BuildChrome(HWND hwnd, Frame &f, PCSZ title) {
  if (f.fcf & FCF_SYSMENU)
    if (HWND sys = MakeChild(hwnd, WC_MENU, "", 0, FID_SYSMENU)) ctl::FillSysMenu(sys, hwnd);
  if (f.fcf & FCF_TITLEBAR) MakeChild(hwnd, WC_TITLEBAR, title, 0, FID_TITLEBAR);
  if (f.fcf & (FCF_MINMAX | FCF_HIDEBUTTON)) ctl::CreateMinMax(hwnd, f.fcf);
  if (f.fcf & FCF_MENU) {
    HWND bar = MakeChild(hwnd, WC_MENU, "", MS_ACTIONBAR, FID_MENU);
    std::vector<BYTE> t;
    if (bar && ctl::FindMenuTemplate(f.hmod, f.idResources, t))
      ctl::FillMenu(bar, reinterpret_cast<const MENUTEMPLATE *>(t.data()));
  }
  if (f.fcf & FCF_ACCELTABLE) {
    f.accel = WinLoadAccelTable(NULLHANDLE, f.hmod, f.idResources);
    f.ownsAccel = f.accel != NULLHANDLE;
  }
  if (f.fcf & FCF_VERTSCROLL) MakeChild(hwnd, WC_SCROLLBAR, "", SBS_VERT, FID_VERTSCROLL);
  if (f.fcf & FCF_HORZSCROLL) MakeChild(hwnd, WC_SCROLLBAR, "", SBS_HORZ, FID_HORZSCROLL);
}

void JoinWindowList(HWND hwnd, Frame &f) {
  SWCNTRL sw{};
  sw.hwnd = hwnd;
  TID tid;
  WinQueryWindowProcess(hwnd, &sw.idProcess, &tid);
  WinQueryWindowText(hwnd, sizeof sw.szSwtitle, sw.szSwtitle);
  sw.uchVisibility = 1;
  f.hsw = WinAddSwitchEntry(&sw);
}

// WM_SYSCOMMAND SC_MINIMIZE / SC_MAXIMIZE / SC_RESTORE. The desktop keeps the state and the
// position to restore, and gives a minimized window its icon size and a maximized one its
// parent's area; the frame lays itself out again on the WM_SIZE that follows.
void ChangeState(HWND hwnd, ULONG fl) {
  SWP cur;
  if (!WinQueryWindowPos(hwnd, &cur)) return;
  if ((fl & SWP_RESTORE) && !(cur.fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) return;
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fl);
  ctl::UpdateMinMax(hwnd);  // also when the size stayed as it was
}

HWND ClientOf(HWND hwnd) { return WinWindowFromID(hwnd, FID_CLIENT); }

// A minimized frame is its icon: its menu bar is not on the screen.
bool IsMinimized(HWND hwnd) {
  SWP swp;
  return WinQueryWindowPos(hwnd, &swp) && (swp.fl & SWP_MINIMIZE);
}

MRESULT Create(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Frame &fr = ctl::CreateState<Frame>(hwnd);
  auto *fcd = static_cast<const FRAMECDATA *>(PVOIDFROMMP(mp1));
  if (fcd && fcd->cb >= offsetof(FRAMECDATA, flCreateFlags) + sizeof(ULONG))
    fr.fcf = fcd->flCreateFlags;
  if (fcd && fcd->cb >= offsetof(FRAMECDATA, idResources) + sizeof(USHORT)) {
    fr.hmod = fcd->hmodResources;
    fr.idResources = fcd->idResources;
  }
  auto *cs = static_cast<const CREATESTRUCT *>(PVOIDFROMMP(mp2));
  std::string title;
  if (cs && cs->pszText) {
    title = cs->pszText;
  } else {
    title.resize(static_cast<size_t>(std::max<LONG>(WinQueryWindowTextLength(hwnd), 0)) + 1);
    title.resize(static_cast<size_t>(
        WinQueryWindowText(hwnd, static_cast<LONG>(title.size()), title.data())));
  }
  BuildChrome(hwnd, fr, title.c_str());
  if (fr.fcf & FCF_TASKLIST) JoinWindowList(hwnd, fr);
  // The client is made after WM_CREATE; WinCreateStdWindow sends WM_UPDATEFRAME once it exists.
  return MRFROMLONG(FALSE);
}

void Destroy(HWND hwnd, Frame *f) {
  if (!f) return;
  if (f->hsw) WinRemoveSwitchEntry(f->hsw);
  if (f->ownsAccel) WinDestroyAccelTable(f->accel);
  if (f->isDialog) ctl::DialogDestroyed(f->dlg);
  ctl::DestroyState<Frame>(hwnd);
}

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Frame *f = FrameOf(hwnd);
  if (f && f->isDialog && f->dlg.proc && msg != WM_CREATE) {
    MRESULT r = f->dlg.proc(hwnd, msg, mp1, mp2);
    // The state goes with the window even when the dialog procedure kept WM_DESTROY to itself.
    if (msg == WM_DESTROY && (f = FrameOf(hwnd))) Destroy(hwnd, f);
    return r;
  }
  return ctl::FrameDefault(hwnd, msg, mp1, mp2);
}

}  // namespace

MRESULT ctl::FrameDefault(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Frame *f = FrameOf(hwnd);
  switch (msg) {
    case WM_CREATE: return Create(hwnd, mp1, mp2);
    case WM_DESTROY: Destroy(hwnd, f); return MRFROMLONG(0);
  }
  if (!f) return WinDefWindowProc(hwnd, msg, mp1, mp2);

  switch (msg) {
    case WM_SIZE:
    case WM_UPDATEFRAME:
    case WM_FORMATFRAME:
      ctl::UpdateMinMax(hwnd);  // the state may have changed: the restore button shows it
      FormatFrame(hwnd, *f);
      return MRFROMLONG(0);
    case WM_SHOW:
      // A frame made with WinCreateWindow whose client came later is laid out when it shows.
      if (SHORT1FROMMP(mp1)) FormatFrame(hwnd, *f);
      break;
    case WM_SYSCOMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SC_MINIMIZE: ChangeState(hwnd, SWP_MINIMIZE); return MRFROMLONG(0);
        case SC_MAXIMIZE: ChangeState(hwnd, SWP_MAXIMIZE); return MRFROMLONG(0);
        case SC_RESTORE: ChangeState(hwnd, SWP_RESTORE); return MRFROMLONG(0);
        case SC_CLOSE: WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID); return MRFROMLONG(0);
        case SC_HIDE: WinShowWindow(hwnd, FALSE); return MRFROMLONG(0);
        case SC_MOVE: TrackFrame(hwnd, *f, TF_MOVE, false); return MRFROMLONG(0);
        case SC_SIZE: TrackFrame(hwnd, *f, 0, false); return MRFROMLONG(0);
        case SC_NEXTFRAME: NextFrame(hwnd); return MRFROMLONG(0);
        case SC_TASKMANAGER: ctl::ShowWindowList(); return MRFROMLONG(0);
        case SC_APPMENU:  // F10 or a lone Alt: the menu bar takes the keyboard
          if (HWND menu = IsMinimized(hwnd) ? NULLHANDLE : WinWindowFromID(hwnd, FID_MENU))
            WinSendMsg(menu, MM_STARTMENUMODE, MPFROM2SHORT(FALSE, FALSE), MPVOID);
          return MRFROMLONG(0);
        case SC_SYSMENU:  // Alt+Space or Shift+Esc: the system menu's pull-down opens
          if (HWND sys = WinWindowFromID(hwnd, FID_SYSMENU))
            WinSendMsg(sys, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, FALSE), MPVOID);
          return MRFROMLONG(0);
      }
      return MRFROMLONG(0);
    case WM_BUTTON1DOWN:
      // A press on the sizing border sizes the frame by the edges it is on.
      if (ULONG edges = BorderEdges(hwnd, *f, ctl::PointOf(mp1))) {
        WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(edges), MPVOID);
        return MRFROMLONG(TRUE);
      }
      break;
    case WM_TRACKFRAME:  // from the title bar (TF_MOVE) and the sizing border, button 1 down
      return MRFROMLONG(TrackFrame(hwnd, *f, SHORT1FROMMP(mp1), true) ? TRUE : FALSE);
    case WM_QUERYTRACKINFO: {
      auto *ti = static_cast<TRACKINFO *>(PVOIDFROMMP(mp2));
      TRACKINFO mine;
      if (!ti || !ctl::CanReach(ti, sizeof *ti) || !QueryTrackInfo(hwnd, *f, LONGFROMMP(mp1), mine))
        return MRFROMLONG(FALSE);
      return MRFROMLONG(ctl::WriteBytes(ti, &mine, sizeof mine) ? TRUE : FALSE);
    }
    case WM_CLOSE:
      // The application decides: the client's default processing ends the program.
      if (HWND client = ClientOf(hwnd)) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
      break;
    case WM_SETACCELTABLE:
      if (f->ownsAccel && f->accel != LONGFROMMP(mp1)) WinDestroyAccelTable(f->accel);
      f->accel = LONGFROMMP(mp1);
      f->ownsAccel = false;
      return MRFROMLONG(TRUE);
    case WM_QUERYACCELTABLE: return MRFROMLONG(f->accel);
    case WM_TRANSLATEACCEL: {
      // A key on its way to the focus window: the frame's own table, then (for a top-level
      // frame) the system table; else the frame's parent may know it.
      auto *q = static_cast<QMSG *>(PVOIDFROMMP(mp1));
      if (!q) return MRFROMLONG(FALSE);
      if (f->accel && ctl::TranslateAccel(f->accel, hwnd, *q)) return MRFROMLONG(TRUE);
      if (!IsMinimized(hwnd) && ctl::TranslateMenuMnemonic(hwnd, *q)) return MRFROMLONG(TRUE);
      if (ctl::TopLevelOf(hwnd) == hwnd)
        return MRFROMLONG(ctl::TranslateSystemAccel(hwnd, *q) ? TRUE : FALSE);
      break;
    }
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
      if (HWND client = ClientOf(hwnd)) return WinSendMsg(client, msg, mp1, mp2);
      return MRFROMLONG(msg == WM_MENUSELECT ? TRUE : 0);
    case WM_COMMAND:
    case WM_HELP:
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Commands of the frame's own controls (menu bar, scroll bars, buttons of a client-less
      // frame) are the client's to handle.
      if (HWND client = ClientOf(hwnd)) return WinSendMsg(client, msg, mp1, mp2);
      return MRFROMLONG(0);
    case WM_SETWINDOWPARAMS: {
      auto *wp = static_cast<const WNDPARAMS *>(PVOIDFROMMP(mp1));
      if (wp && (wp->fsStatus & WPM_TEXT)) {
        if (HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR)) {
          std::string text;
          if (wp->pszText)
            text = (wp->fsStatus & WPM_CCHTEXT) ? std::string(wp->pszText, wp->cchText)
                                                : std::string(wp->pszText);
          WinSetWindowText(tb, text.c_str());
        }
      }
      break;
    }
    case WM_ACTIVATE:
      if (HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR)) WinSendMsg(tb, TBM_SETHILITE, mp1, MPVOID);
      WinInvalidateRect(hwnd, nullptr, FALSE);  // the border's colour follows the activation
      break;
    case WM_QUERYFRAMECTLCOUNT: {
      ULONG n = 0;
      for (USHORT id :
           {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL})
        if (WinWindowFromID(hwnd, id)) ++n;
      return MRFROMLONG(n);
    }
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case WM_PAINT: {
      Frame *f = FrameOf(hwnd);
      ctl::PaintScope p(hwnd);
      if (!p.hps || !f) return MRFROMLONG(0);
      // the interior in the dialog background, the border: a dark outline, then the border
      // colour of the frame's state (dialog borders in the dialog background), a raised edge
      WinFillRect(p.hps, &p.rect, ctl::Background(hwnd));
      LONG b = BorderWidth(f->fcf);
      if (b > 0) {
        bool active = WinQueryActiveWindow(HWND_DESKTOP) == hwnd;
        LONG fill = (f->fcf & FCF_SIZEBORDER)
                        ? WinQuerySysColor(HWND_DESKTOP,
                                           active ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER, 0)
                        : ctl::Background(hwnd);
        RECTL in = p.rect;
        ctl::Outline(p.hps, in, WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWFRAME, 0));
        for (LONG i = 1; i < b; i++) {
          in = RECTL{in.xLeft + 1, in.yBottom + 1, in.xRight - 1, in.yTop - 1};
          if (i == 1 && b > 2)
            ctl::Bevel(p.hps, in, true);
          else
            ctl::Outline(p.hps, in, fill);
        }
      }
      return MRFROMLONG(0);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ULONG ctl::FrameFlags(HWND hwndFrame) {
  if (!IsOwnWindow(hwndFrame) || !IsClass(hwndFrame, WC_FRAME)) return 0;
  Frame *f = FrameOf(hwndFrame);
  return f ? f->fcf : 0;
}

ctl::DlgState *ctl::DialogOf(HWND hwndFrame) {
  if (!IsOwnThreadWindow(hwndFrame) || !IsClass(hwndFrame, WC_FRAME)) return nullptr;
  Frame *f = FrameOf(hwndFrame);
  return f && f->isDialog ? &f->dlg : nullptr;
}

bool ctl::MakeDialog(HWND hwndFrame, PFNWP proc) {
  if (!IsOwnWindow(hwndFrame)) return false;
  Frame *f = FrameOf(hwndFrame);
  if (!f) return false;
  f->isDialog = true;
  f->dlg.proc = proc ? proc : WinDefDlgProc;
  return true;
}

PLAT_SYSTEM_CLASS(frame, WC_FRAME, FrameWndProc, CS_FRAME | CS_CLIPSIBLINGS | CS_SAVEBITS,
                  ctl::kStateWords);
