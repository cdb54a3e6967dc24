/*
 * sysmenu.cpp: the contents of a frame's system menu (FID_SYSMENU). The system menu window
 * holds one item (SC_SYSMENU) whose sub-menu is what the user sees: the system commands, one row
 * of kSysItems each. Choosing one posts WM_SYSCOMMAND to the frame (the items have
 * MIS_SYSCOMMAND), which carries it out. Which items are disabled follows the frame's state and
 * creation flags; the pull-down works it out from its frame whenever it is asked about an item,
 * so that it is right however the frame's state changed.
 */
#include "menupriv.h"

namespace {

struct FrameState {
  bool minimized, maximized;
  ULONG fcf;
};

struct SysItem {
  USHORT id;
  const char *text;
  USHORT style;
  bool (*disabled)(const FrameState &);
};

constexpr USHORT kSys = MIS_TEXT | MIS_SYSCOMMAND;

// In menu order. A null predicate: always enabled.
// clang-format off
const SysItem kSysItems[] = {
    {SC_RESTORE,     "~Restore\tAlt+F5",   kSys, [](const FrameState &s) { return !s.minimized && !s.maximized; }},
    {SC_MOVE,        "~Move\tAlt+F7",      kSys, [](const FrameState &s) { return s.maximized; }},
    {SC_SIZE,        "~Size\tAlt+F8",      kSys, [](const FrameState &s) { return s.minimized || s.maximized || !(s.fcf & FCF_SIZEBORDER); }},
    {SC_MINIMIZE,    "Mi~nimize\tAlt+F9",  kSys, [](const FrameState &s) { return s.minimized || !(s.fcf & FCF_MINBUTTON); }},
    {SC_MAXIMIZE,    "Ma~ximize\tAlt+F10", kSys, [](const FrameState &s) { return s.maximized || !(s.fcf & FCF_MAXBUTTON); }},
    {SC_HIDE,        "~Hide\tAlt+F11",     kSys, [](const FrameState &s) { return !(s.fcf & FCF_HIDEBUTTON); }},
    {SC_CLOSE,       "~Close\tAlt+F4",     kSys, nullptr},
    {0,              "",                   MIS_SEPARATOR, nullptr},
    {SC_TASKMANAGER, "~Window list\tCtrl+Esc", kSys, nullptr},
};
// clang-format on

}  // namespace

void ctl::menu::RefreshSysMenu(Menu &m) {
  if (!m.sysFrame) return;
  SWP swp{};
  if (!WinQueryWindowPos(m.sysFrame, &swp)) return;
  FrameState st{(swp.fl & SWP_MINIMIZE) != 0, (swp.fl & SWP_MAXIMIZE) != 0,
                ctl::FrameFlags(m.sysFrame)};
  for (const SysItem &row : kSysItems) {
    if (!row.disabled) continue;
    for (Item &it : m.items)
      if (it.id == row.id && (it.style & MIS_SYSCOMMAND)) {
        it.attr = static_cast<USHORT>(row.disabled(st) ? (it.attr | MIA_DISABLED)
                                                       : (it.attr & ~MIA_DISABLED));
      }
  }
}

void ctl::FillSysMenu(HWND hwndSysMenu, HWND hwndFrame) {
  HWND sub = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, hwndSysMenu, HWND_BOTTOM,
                             SC_SYSMENU, nullptr, nullptr);
  if (!sub) return;
  for (const SysItem &row : kSysItems) {
    MENUITEM mi{MIT_END, row.style, 0, row.id, NULLHANDLE, 0};
    WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(row.text));
  }
  if (menu::Menu *m = menu::MenuOf(sub)) m->sysFrame = hwndFrame;
  MENUITEM top{MIT_END, MIS_BITMAP | MIS_SUBMENU, 0, SC_SYSMENU, sub, 0};
  WinSendMsg(hwndSysMenu, MM_INSERTITEM, MPFROMP(&top), MPVOID);
}
