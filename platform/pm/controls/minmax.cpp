/*
 * minmax.cpp: the minimize/maximize control of a frame (FID_MINMAX). As in PM it is a menu
 * ("#4") without text, owned by its frame, one item per button side by side from the left:
 * FCF_MINBUTTON (or FCF_HIDEBUTTON in its place) and FCF_MAXBUTTON. The items are MIS_SYSCOMMAND
 * items, so a click on a button (the press and the release on it, menuinput.cpp) posts its
 * WM_SYSCOMMAND to the frame, which carries it out. The button of the frame's current state
 * becomes SC_RESTORE: the maximize button while the frame is maximized, the minimize button
 * while it is minimized. The items follow the frame's state whenever the control is asked or
 * the frame changes size; the drawing (ctlpaint.cpp) follows the items.
 */
#include "menupriv.h"

namespace {

// The buttons that the creation flags can ask for, from the left. A state in restoreIn turns
// the button into SC_RESTORE.
struct Button {
  ULONG fcf;
  USHORT cmd;
  ULONG restoreIn;
};

// clang-format off
const Button kButtons[] = {
    {FCF_HIDEBUTTON, SC_HIDE,     0},             // in the minimize button's place
    {FCF_MINBUTTON,  SC_MINIMIZE, SWP_MINIMIZE},
    {FCF_MAXBUTTON,  SC_MAXIMIZE, SWP_MAXIMIZE},
};
// clang-format on

bool Wanted(const Button &b, ULONG fcf) {
  if (!(fcf & b.fcf)) return false;
  return b.fcf != FCF_MINBUTTON || !(fcf & FCF_HIDEBUTTON);
}

size_t CountButtons(ULONG fcf) {
  size_t n = 0;
  for (const Button &b : kButtons) n += Wanted(b, fcf);
  return n;
}

}  // namespace

LONG ctl::MinMaxButtonWidth() {
  LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
  return width > 0 ? width : 20;
}

void ctl::menu::RefreshMinMax(HWND hwnd, Menu &m) {
  SWP swp{};
  if (!m.minmaxFrame || !WinQueryWindowPos(m.minmaxFrame, &swp)) return;
  ULONG fcf = ctl::FrameFlags(m.minmaxFrame);
  // A control whose items the program changed is left as it made it.
  if (m.items.size() != CountButtons(fcf)) return;
  bool changed = false;
  size_t pos = 0;
  for (const Button &b : kButtons) {
    if (!Wanted(b, fcf)) continue;
    Item &it = m.items[pos++];
    USHORT id = (swp.fl & b.restoreIn) ? SC_RESTORE : b.cmd;
    if (it.id != id) {
      it.id = id;
      changed = true;
    }
  }
  if (changed) WinInvalidateRect(hwnd, nullptr, FALSE);
}

void ctl::UpdateMinMax(HWND hwndFrame) {
  HWND mm = WinWindowFromID(hwndFrame, FID_MINMAX);
  if (menu::Menu *m = menu::MenuOf(mm)) menu::RefreshMinMax(mm, *m);
}

HWND ctl::CreateMinMax(HWND hwndFrame, ULONG fcf) {
  LONG buttons = static_cast<LONG>(CountButtons(fcf));
  HWND mm = WinCreateWindow(hwndFrame, WC_MENU, "", WS_VISIBLE, 0, 0, buttons * MinMaxButtonWidth(),
                            0, hwndFrame, HWND_BOTTOM, FID_MINMAX, nullptr, nullptr);
  if (!mm) return mm;
  for (const Button &b : kButtons) {
    if (!Wanted(b, fcf)) continue;
    MENUITEM mi{MIT_END, MIS_BITMAP | MIS_SYSCOMMAND, 0, b.cmd, NULLHANDLE, 0};
    WinSendMsg(mm, MM_INSERTITEM, MPFROMP(&mi), MPVOID);
  }
  if (menu::Menu *m = menu::MenuOf(mm)) {
    m->minmaxFrame = hwndFrame;
    menu::RefreshMinMax(mm, *m);
  }
  return mm;
}
