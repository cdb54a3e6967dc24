/*
 * switchlist.cpp: the shell's window list. The shell keeps it in a hidden window of class
 * "PlatWindowList" (identifier kSwitchListId), a child of the desktop folder; that window's
 * procedure runs in the shell. Frames join and leave with WinAddSwitchEntry /
 * WinRemoveSwitchEntry, which message that window; the list itself is the window's text, the
 * entries' frame handles in hexadecimal separated by blanks, so that every program reads it
 * (WinQuerySwitchList) without a round trip. Titles and processes are read from the frames
 * themselves when the list is queried, so they are always current; entries of frames that no
 * longer exist are left out.
 *
 * Ctrl+Esc (SC_TASKMANAGER) shows the list (ctl::ShowWindowList): the shell puts up its frame
 * "Window List", a list box of the entries' titles in list order, active with the focus on the
 * first entry. Enter (or a double click) on an entry hides the list and activates that frame,
 * restoring it when it is minimized; Esc or closing the list only hides it. Without a shell
 * there is no list, and Ctrl+Esc does nothing.
 */
#include "ctlpriv.h"
#include "sysclass.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr ULONG WLM_ADD = 0x0F80;     // mp1 the frame; result the entry handle
constexpr ULONG WLM_REMOVE = 0x0F81;  // mp1 the entry handle
constexpr ULONG WLM_SHOW = 0x0F82;    // show the list and give it the focus

// The shell's list window: a child of the desktop folder, the bottom-most top-level window.
HWND ListWindow() {
  HWND folder = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
  if (!folder || !ctl::IsClass(folder, "wpFolder window")) return NULLHANDLE;
  HWND list = WinWindowFromID(folder, ctl::kSwitchListId);
  return list && ctl::IsClass(list, ctl::kSwitchListClass) ? list : NULLHANDLE;
}

std::vector<HWND> ReadList(HWND list) {
  std::vector<HWND> out;
  LONG len = WinQueryWindowTextLength(list);
  if (len <= 0) return out;
  std::string text(static_cast<size_t>(len) + 1, '\0');
  text.resize(static_cast<size_t>(WinQueryWindowText(list, len + 1, text.data())));
  const char *p = text.c_str();
  while (*p) {
    char *end;
    unsigned long v = std::strtoul(p, &end, 16);
    if (end == p) break;
    if (v && WinIsWindow(NULLHANDLE, static_cast<HWND>(v))) out.push_back(static_cast<HWND>(v));
    p = end;
  }
  return out;
}

// ---- The shell side ----

struct WindowList {
  std::vector<HWND> entries;
};

void Publish(HWND hwnd, WindowList &wl) {
  std::erase_if(wl.entries, [](HWND h) { return !WinIsWindow(NULLHANDLE, h); });
  std::string text;
  char one[16];
  for (HWND h : wl.entries) {
    std::snprintf(one, sizeof one, "%s%08X", text.empty() ? "" : " ", static_cast<unsigned>(h));
    text += one;
  }
  WinSetWindowText(hwnd, text.c_str());
}

// The visible list: a frame of the shell with a list box as its client. One per shell, made the
// first time it is shown; `shown` holds the frames its items stand for, in item order.
struct ListView {
  HWND frame = NULLHANDLE;
  PFNWP frameProc = nullptr;  // the frame class's procedure, below ListFrameProc
  std::vector<HWND> shown;
};
ListView g_view;

void HideView() {
  if (g_view.frame) WinShowWindow(g_view.frame, FALSE);
}

// The window that comes up for a frame: the frame, or, when it is disabled (a modal dialog of
// it runs), the topmost visible and enabled frame it owns, which takes the keys in its stead.
HWND StandIn(HWND frame) {
  if (WinIsWindowEnabled(frame)) return frame;
  for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    if (!ctl::IsClass(h, WC_FRAME) || !WinIsWindowVisible(h) || !WinIsWindowEnabled(h)) continue;
    HWND o = h;
    for (int depth = 0; depth < 64 && o && o != frame; ++depth) {
      HWND owner = WinQueryWindow(o, QW_OWNER);
      o = owner ? ctl::TopLevelOf(owner) : NULLHANDLE;
      if (o == h) break;
    }
    if (o == frame) return h;
  }
  return frame;
}

// The chosen entry's frame comes up: restored when minimized, then active (or its modal
// dialog, StandIn).
void SwitchTo(HWND frame) {
  HideView();
  if (!WinIsWindow(NULLHANDLE, frame)) return;
  SWP swp{};
  if (WinQueryWindowPos(frame, &swp) && (swp.fl & SWP_MINIMIZE))
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
  if (!WinIsWindowVisible(frame)) WinShowWindow(frame, TRUE);
  WinSetActiveWindow(HWND_DESKTOP, StandIn(frame));
}

// The list frame's procedure over the frame's own: the list box's LN_ENTER switches, Esc (which
// the list box leaves to its owner, the frame) and WM_CLOSE hide the list.
MRESULT EXPENTRY ListFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == FID_CLIENT && SHORT2FROMMP(mp1) == LN_ENTER) {
        HWND lb = WinWindowFromID(hwnd, FID_CLIENT);
        LONG i = LONGFROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
        if (i >= 0 && static_cast<size_t>(i) < g_view.shown.size()) SwitchTo(g_view.shown[i]);
        return MRFROMLONG(0);
      }
      return MRFROMLONG(0);
    case WM_CHAR:
      if ((SHORT1FROMMP(mp1) & (KC_VIRTUALKEY | KC_KEYUP)) == KC_VIRTUALKEY &&
          SHORT2FROMMP(mp2) == VK_ESC) {
        HideView();
        return MRFROMLONG(TRUE);
      }
      break;
    case WM_CLOSE: HideView(); return MRFROMLONG(0);
    case WM_DESTROY: {
      PFNWP next = g_view.frameProc;
      g_view = ListView{};
      return next ? next(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
    }
  }
  return g_view.frameProc ? g_view.frameProc(hwnd, msg, mp1, mp2)
                          : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool MakeView() {
  if (g_view.frame && WinIsWindow(NULLHANDLE, g_view.frame)) return true;
  LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG cx = std::min<LONG>(320, cxScreen), cy = std::min<LONG>(240, cyScreen);
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, NULLHANDLE, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Window List", 0, (cxScreen - cx) / 2,
                               (cyScreen - cy) / 2, cx, cy, NULLHANDLE, HWND_TOP, 0, &fcd, nullptr);
  if (!frame) return false;
  if (!WinCreateWindow(frame, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                       nullptr, nullptr)) {
    WinDestroyWindow(frame);
    return false;
  }
  g_view.frame = frame;
  g_view.frameProc = WinSubclassWindow(frame, ListFrameProc);
  WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
  return true;
}

// WLM_SHOW: the list box gets the current entries, and the list comes up with the focus.
void ShowView(WindowList &wl) {
  std::erase_if(wl.entries, [](HWND h) { return !WinIsWindow(NULLHANDLE, h); });
  if (!MakeView()) return;
  HWND lb = WinWindowFromID(g_view.frame, FID_CLIENT);
  WinSendMsg(lb, LM_DELETEALL, MPVOID, MPVOID);
  g_view.shown = wl.entries;
  for (HWND h : g_view.shown) {
    char title[MAXNAMEL + 4] = {};
    WinQueryWindowText(h, sizeof title, title);
    WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(title));
  }
  if (!g_view.shown.empty()) WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
  WinShowWindow(g_view.frame, TRUE);
  WinSetActiveWindow(HWND_DESKTOP, g_view.frame);
  WinSetFocus(HWND_DESKTOP, lb);
}

}  // namespace

MRESULT EXPENTRY ctl::SwitchListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto wl = Record<WindowList>(hwnd, msg);
  switch (msg) {
    case WLM_ADD: {
      HWND frame = HWNDFROMMP(mp1);
      if (!wl || !WinIsWindow(NULLHANDLE, frame)) return MRFROMLONG(0);
      if (std::find(wl->entries.begin(), wl->entries.end(), frame) == wl->entries.end())
        wl->entries.push_back(frame);
      Publish(hwnd, *wl);
      return MRFROMLONG(frame);
    }
    case WLM_SHOW:
      if (wl) ShowView(*wl);
      return MRFROMLONG(0);
    case WLM_REMOVE: {
      if (!wl) return MRFROMLONG(FALSE);
      std::erase(wl->entries, HWNDFROMMP(mp1));
      Publish(hwnd, *wl);
      return MRFROMLONG(TRUE);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool ctl::ShowWindowList() {
  HWND list = ListWindow();
  // Posted: the shell shows it when it next reads its queue, the caller goes on.
  return list && WinPostMsg(list, WLM_SHOW, MPVOID, MPVOID);
}

extern "C" {

HSWITCH WinAddSwitchEntry(const SWCNTRL *pswctl) {
  HWND list = ListWindow();
  if (!list || !pswctl || !pswctl->hwnd) return NULLHANDLE;
  return LONGFROMMR(WinSendMsg(list, WLM_ADD, MPFROMHWND(pswctl->hwnd), MPVOID));
}

ULONG WinRemoveSwitchEntry(HSWITCH hsw) {
  HWND list = ListWindow();
  if (!list || !hsw) return 1;  // not a valid entry
  // Posted: a frame leaves the list while it is being destroyed, and a query already leaves out
  // frames that are gone.
  WinPostMsg(list, WLM_REMOVE, MPFROMHWND(hsw), MPVOID);
  return 0;
}

HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid) {
  HWND list = ListWindow();
  if (!list) return NULLHANDLE;
  for (HWND h : ReadList(list)) {
    PID p = 0;
    TID t = 0;
    WinQueryWindowProcess(h, &p, &t);
    if (hwnd ? h == hwnd : p == pid) return h;
  }
  return NULLHANDLE;
}

ULONG WinQuerySwitchList(HAB, PSWBLOCK pswblk, ULONG usDataLength) {
  HWND list = ListWindow();
  std::vector<HWND> entries = list ? ReadList(list) : std::vector<HWND>{};
  if (!pswblk || usDataLength < offsetof(SWBLOCK, aswentry))
    return static_cast<ULONG>(entries.size());
  size_t room = (usDataLength - offsetof(SWBLOCK, aswentry)) / sizeof(SWENTRY);
  size_t n = std::min(room, entries.size());
  for (size_t i = 0; i < n; ++i) {
    SWENTRY &e = pswblk->aswentry[i];
    e = SWENTRY{};
    e.hswitch = entries[i];
    e.swctl.hwnd = entries[i];
    TID t = 0;
    WinQueryWindowProcess(entries[i], &e.swctl.idProcess, &t);
    WinQueryWindowText(entries[i], sizeof e.swctl.szSwtitle, e.swctl.szSwtitle);
    e.swctl.uchVisibility = 1;
  }
  pswblk->cswentry = static_cast<ULONG>(n);
  return static_cast<ULONG>(n);
}

}  // extern "C"

PLAT_SYSTEM_CLASS(windowlist, ctl::kSwitchListClass, ctl::SwitchListWndProc, 0, ctl::kStateWords);
