/*
 * actions.cpp: what the ON handlers of a template do. A handler with AFTER waits on a timer;
 * the others act at once. Actions on controls name them by id within the window the handler
 * belongs to (inst); ON START handlers have no window. POPUP shows a fresh copy of its menu at
 * the pointer; the item actions change an item in every menu of the window (its menu bar and the
 * pop-ups it shows then or later).
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "host.h"

namespace pmapp {

void Host::RunHandler(const Handler &h, Instance *inst) {
  if (h.afterMs > 0)
    StartTimer(h, inst);
  else
    RunAction(h.action, inst, static_cast<uint16_t>(h.id));
}

void Host::RunAction(const Action &a, Instance *inst, uint16_t commandId) {
  uint32_t win = inst ? inst->w->templateId : 0;
  // The control an action names, or NULLHANDLE (with an ERROR line).
  auto control = [&](uint32_t id) -> HWND {
    if (inst) {
      auto it = inst->controls.find(static_cast<uint16_t>(id));
      if (it != inst->controls.end()) return it->second;
    }
    Error("line " + std::to_string(a.line) + ": window " + std::to_string(win) +
          " has no control " + std::to_string(id));
    return NULLHANDLE;
  };
  switch (a.kind) {
    case ActionKind::Open: Open(a.target, a.mode, inst); break;
    case ActionKind::Close:
      if (a.hasTarget)
        CloseAll(a.target);
      else if (inst)
        Close(inst, inst->w->dialog ? (commandId ? commandId : DID_CANCEL) : 0);
      break;
    case ActionKind::Quit: Quit(); break;
    case ActionKind::Enable:
    case ActionKind::Disable:
      if (HWND h = control(a.target)) WinEnableWindow(h, a.kind == ActionKind::Enable);
      break;
    case ActionKind::Show:
    case ActionKind::Hide:
      if (HWND h = control(a.target)) WinShowWindow(h, a.kind == ActionKind::Show);
      break;
    case ActionKind::SetText: {
      HWND h = a.target == 0 ? (inst ? inst->frame : NULLHANDLE) : control(a.target);
      if (!h) break;
      WinSetWindowText(h, a.text.c_str());
      CheckText(h);
      break;
    }
    case ActionKind::SetCheck:
      if (HWND h = control(a.target)) {
        WinSendMsg(h, BM_SETCHECK, MPFROMSHORT(a.value), MPVOID);
        CheckButtons(inst);
      }
      break;
    case ActionKind::Minimize:
    case ActionKind::Maximize:
    case ActionKind::Restore: {
      if (!inst || inst->closed) break;
      ULONG fl = a.kind == ActionKind::Minimize   ? SWP_MINIMIZE
                 : a.kind == ActionKind::Maximize ? SWP_MAXIMIZE
                                                  : SWP_RESTORE;
      WinSetWindowPos(inst->frame, NULLHANDLE, 0, 0, 0, 0, fl);
      CheckState(inst->frame);
      break;
    }
    case ActionKind::WaitPointer:
      // Busy as a program doing real work is: the queue is not read until the time is over.
      // Each line is written once the pointer shows what it says.
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
      Write(LogLine(Now(), "WAITPOINTER").Field("win", win).Field("ms", a.value));
      std::this_thread::sleep_for(std::chrono::milliseconds(a.value));
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      Write(LogLine(Now(), "ARROWPOINTER").Field("win", win));
      break;
    case ActionKind::Popup:
      if (inst && !inst->closed) ShowPopup(inst, a.target, a.line);
      break;
    case ActionKind::Dismiss:
      if (!inst) break;
      for (HWND p : std::vector<HWND>(inst->popups))
        WinSendMsg(p, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
      break;
    case ActionKind::CheckItem:
    case ActionKind::EnableItem:
    case ActionKind::DisableItem: {
      if (!inst || inst->closed) break;
      auto id = static_cast<uint16_t>(a.target);
      if (a.kind == ActionKind::CheckItem)
        inst->itemChecked[id] = a.value != 0;
      else
        inst->itemDisabled[id] = a.kind == ActionKind::DisableItem;
      if (HWND bar = WinWindowFromID(inst->frame, FID_MENU)) ApplyItemStates(inst, bar);
      for (HWND p : inst->popups) ApplyItemStates(inst, p);
      break;
    }
    case ActionKind::Log:
      Write(LogLine(Now(), "LOG").Field("win", win).Text("text", a.text));
      break;
    case ActionKind::Nothing: break;
  }
}

void Host::ApplyItemStates(Instance *inst, HWND menu) {
  auto set = [&](uint16_t id, USHORT mask, bool on) {
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(mask, on ? mask : 0));
  };
  for (const auto &[id, on] : inst->itemChecked) set(id, MIA_CHECKED, on);
  for (const auto &[id, on] : inst->itemDisabled) set(id, MIA_DISABLED, on);
}

void Host::ShowPopup(Instance *inst, uint32_t menuId, int line) {
  HWND menu = WinLoadMenu(HWND_OBJECT, NULLHANDLE, menuId);
  if (!menu) {
    Error("line " + std::to_string(line) + ": POPUP " + std::to_string(menuId) +
          ": the menu cannot be made");
    return;
  }
  ApplyItemStates(inst, menu);
  inst->popupMenu = menuId;
  inst->popups.push_back(menu);
  POINTL pt{0, 0};
  WinQueryPointerPos(HWND_DESKTOP, &pt);
  if (!WinPopupMenu(HWND_DESKTOP, inst->client, menu, pt.x, pt.y, 0,
                    PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD)) {
    Error("line " + std::to_string(line) + ": POPUP " + std::to_string(menuId) +
          ": the menu cannot be shown");
    inst->popups.pop_back();
    WinDestroyWindow(menu);
  }
}

void Host::MenuShown(Instance *inst, MPARAM mp1, MPARAM mp2, bool open) {
  HWND menu = HWNDFROMMP(mp2);
  Write(LogLine(Now(), "MENU")
            .Field("win", WinId(inst))
            .Field(open ? "open" : "close", SHORT1FROMMP(mp1))
            .Field("hwnd", menu));
  if (open) return;
  auto it = std::find(inst->popups.begin(), inst->popups.end(), menu);
  if (it == inst->popups.end()) return;
  inst->popups.erase(it);
  // The menu is inside its own procedure now: it goes once that is over.
  if (timerWindow_) WinPostMsg(timerWindow_, WM_PMAPP_DESTROY, MPFROMHWND(menu), MPVOID);
}

}  // namespace pmapp
