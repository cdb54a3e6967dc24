/*
 * switchlist.cpp: the shell's window list. The shell keeps it in a hidden window of class
 * "PlatWindowList" (identifier kSwitchListId), a child of the desktop folder; that window's
 * procedure runs in the shell. Frames join and leave with WinAddSwitchEntry /
 * WinRemoveSwitchEntry, which message that window; the list itself is the window's text, the
 * entries' frame handles in hexadecimal separated by blanks, so that every program reads it
 * (WinQuerySwitchList) without a round trip. Titles and processes are read from the frames
 * themselves when the list is queried, so they are always current; entries of frames that no
 * longer exist are left out.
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
    case WLM_REMOVE: {
      if (!wl) return MRFROMLONG(FALSE);
      std::erase(wl->entries, HWNDFROMMP(mp1));
      Publish(hwnd, *wl);
      return MRFROMLONG(TRUE);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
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
