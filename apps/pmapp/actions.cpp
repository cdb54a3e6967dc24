/*
 * actions.cpp: what the ON handlers of a template do. A handler with AFTER waits on a timer;
 * the others act at once. Actions on controls name them by id within the window the handler
 * belongs to (inst); ON START handlers have no window.
 */
#include <chrono>
#include <thread>

#include "host.h"

namespace pmapp {

void Host::RunHandler(const Handler &h, Instance *inst) {
  if (h.afterMs > 0) StartTimer(h, inst);
  else RunAction(h.action, inst, static_cast<uint16_t>(h.id));
}

void Host::RunAction(const Action &a, Instance *inst, uint16_t commandId) {
  uint32_t win = inst ? inst->w->templateId : 0;
  // The control an action names, or NULLHANDLE (with an ERROR line).
  auto control = [&](uint32_t id) -> HWND {
    if (inst) {
      auto it = inst->controls.find(static_cast<uint16_t>(id));
      if (it != inst->controls.end()) return it->second;
    }
    Error("line " + std::to_string(a.line) + ": window " + std::to_string(win) + " has no control " +
          std::to_string(id));
    return NULLHANDLE;
  };
  switch (a.kind) {
    case ActionKind::Open:
      Open(a.target, a.mode, inst);
      break;
    case ActionKind::Close:
      if (a.hasTarget) CloseAll(a.target);
      else if (inst) Close(inst, inst->w->dialog ? (commandId ? commandId : DID_CANCEL) : 0);
      break;
    case ActionKind::Quit:
      Quit();
      break;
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
      ULONG fl = a.kind == ActionKind::Minimize ? SWP_MINIMIZE
               : a.kind == ActionKind::Maximize ? SWP_MAXIMIZE : SWP_RESTORE;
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
      if (inst) inst->popupMenu = a.target;
      Error("line " + std::to_string(a.line) + ": POPUP " + std::to_string(a.target) +
            ": the desktop's menus cannot pop up yet");
      break;
    case ActionKind::Log:
      Write(LogLine(Now(), "LOG").Field("win", win).Text("text", a.text));
      break;
    case ActionKind::Nothing:
      break;
  }
}

}  // namespace pmapp
