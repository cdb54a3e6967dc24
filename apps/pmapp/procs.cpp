/*
 * procs.cpp: the window procedures of pmapp. The client of FRAME windows and the dialog
 * procedure log commands and notifications and hand them to the Host; the subclass put on
 * frames and controls logs activation, focus and destruction and looks for changed texts, check
 * states and frame states after the control has done its work; the timer window runs timed
 * actions and destroys closed frames.
 */
#include "host.h"

#include <cstdio>

namespace pmapp {

namespace {

std::string SourceName(uint16_t source) {
  switch (source) {
    case CMDSRC_PUSHBUTTON: return "PUSHBUTTON";
    case CMDSRC_MENU: return "MENU";
    case CMDSRC_ACCELERATOR: return "ACCELERATOR";
    case CMDSRC_OTHER: return "OTHER";
    default: return std::to_string(source);
  }
}

// COMMAND or SYSCOMMAND (event) of a WM_COMMAND or WM_SYSCOMMAND.
void LogCommand(Instance *inst, const char *event, MPARAM mp1, MPARAM mp2) {
  LogLine line(g_host->Now(), event);
  line.Field("win", WinId(inst)).Field("id", SHORT1FROMMP(mp1));
  line.Word("source", SourceName(SHORT1FROMMP(mp2)));
  if (SHORT2FROMMP(mp2)) line.Field("pointer", 1);  // chosen with the mouse, not a key
  g_host->Write(line);
}

void LogControl(Instance *inst, MPARAM mp1) {
  g_host->Write(LogLine(g_host->Now(), "CONTROL")
                    .Field("win", WinId(inst))
                    .Field("id", SHORT1FROMMP(mp1))
                    .Field("code", SHORT2FROMMP(mp1)));
}

void LogFocus(Instance *inst, HWND hwnd, uint16_t id) {
  g_host->Write(LogLine(g_host->Now(), "FOCUS")
                    .Field("win", WinId(inst))
                    .Field("id", id)
                    .Field("hwnd", hwnd));
}

void LogActivation(Instance *inst, HWND frame, bool active) {
  g_host->Write(LogLine(g_host->Now(), active ? "ACTIVATE" : "DEACTIVATE")
                    .Field("win", WinId(inst))
                    .Field("hwnd", frame));
}

// LOGINPUT: the keys and mouse buttons that reach a window of the instance (id 0 for the frame
// and the client window, else the control's).
void LogInput(Instance *inst, HWND hwnd, uint16_t id, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!inst || !inst->w->logInput) return;
  if (msg == WM_CHAR) {
    char flags[8];
    snprintf(flags, sizeof flags, "0x%04X", SHORT1FROMMP(mp1));
    g_host->Write(LogLine(g_host->Now(), "CHAR")
                      .Field("win", WinId(inst))
                      .Field("id", id)
                      .Field("hwnd", hwnd)
                      .Word("flags", flags)
                      .Field("repeat", CHAR3FROMMP(mp1))
                      .Field("scan", CHAR4FROMMP(mp1))
                      .Field("char", SHORT1FROMMP(mp2))
                      .Field("vk", SHORT2FROMMP(mp2)));
    return;
  }
  static const char *const kButtons[] = {"WM_BUTTON1DOWN", "WM_BUTTON1UP", "WM_BUTTON1DBLCLK",
                                         "WM_BUTTON2DOWN", "WM_BUTTON2UP", "WM_BUTTON2DBLCLK",
                                         "WM_BUTTON3DOWN", "WM_BUTTON3UP", "WM_BUTTON3DBLCLK"};
  if (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK)
    g_host->Write(LogLine(g_host->Now(), "BUTTON")
                      .Field("win", WinId(inst))
                      .Field("id", id)
                      .Field("hwnd", hwnd)
                      .Word("msg", kButtons[msg - WM_BUTTON1DOWN])
                      .Field("x", (SHORT)SHORT1FROMMP(mp1))
                      .Field("y", (SHORT)SHORT2FROMMP(mp1)));
}

bool IsInput(ULONG msg) {
  return msg == WM_CHAR || (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK);
}

bool HasCloseHandler(const Window &w) {
  for (const Handler &h : w.handlers)
    if (h.event == EventKind::Close) return true;
  return false;
}

void RunCloseHandlers(Instance *inst) {
  for (const Handler &h : inst->w->handlers)
    if (h.event == EventKind::Close) g_host->RunHandler(h, inst);
}

}  // namespace

MRESULT EXPENTRY Host::ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {  // the client area in the window colour; controls paint themselves
    RECTL rcl, all;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, SYSCLR_WINDOW);
    WinEndPaint(hps);
    return MRFROMLONG(0);
  }
  Instance *inst = static_cast<Instance *>(WinQueryWindowPtr(hwnd, QWL_USER));
  if (!inst || !g_host) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (IsInput(msg)) LogInput(inst, hwnd, 0, msg, mp1, mp2);
  switch (msg) {
    case WM_COMMAND:
      LogCommand(inst, "COMMAND", mp1, mp2);
      g_host->Command(inst, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
      return MRFROMLONG(0);
    case WM_CONTROL:
      LogControl(inst, mp1);
      g_host->Notify(inst, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
      return MRFROMLONG(0);
    case WM_CLOSE:
      if (HasCloseHandler(*inst->w))
        RunCloseHandlers(inst);
      else
        g_host->Close(inst, 0);
      return MRFROMLONG(0);
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) LogFocus(inst, hwnd, 0);
      break;
    case WM_INITMENU:
    case WM_MENUEND: g_host->MenuShown(inst, mp1, mp2, msg == WM_INITMENU); break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Host::DialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    Instance *inst = static_cast<Instance *>(PVOIDFROMMP(mp2));
    WinSetWindowPtr(hwnd, QWL_USER, inst);
    if (inst && g_host) {
      inst->frame = inst->client = hwnd;
      g_host->WatchWindow(hwnd, inst, 0, true, ClassKind::Other);
      g_host->FillControls(*inst, inst->w->controls, hwnd);
    }
    return MRFROMLONG(FALSE);
  }
  Instance *inst = static_cast<Instance *>(WinQueryWindowPtr(hwnd, QWL_USER));
  if (!inst || !g_host) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_COMMAND:
      LogCommand(inst, "COMMAND", mp1, mp2);
      // Without a handler a command dismisses the dialog, as the default dialog procedure does.
      if (!g_host->Command(inst, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)))
        g_host->Close(inst, SHORT1FROMMP(mp1));
      return MRFROMLONG(0);
    case WM_CONTROL:
      LogControl(inst, mp1);
      g_host->Notify(inst, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
      return MRFROMLONG(0);
    case WM_CLOSE:
      if (HasCloseHandler(*inst->w))
        RunCloseHandlers(inst);
      else
        g_host->Close(inst, DID_CANCEL);
      return MRFROMLONG(0);
    case WM_ACTIVATE: LogActivation(inst, hwnd, SHORT1FROMMP(mp1) != 0); break;
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) LogFocus(inst, hwnd, 0);
      break;
    case WM_INITMENU:
    case WM_MENUEND: g_host->MenuShown(inst, mp1, mp2, msg == WM_INITMENU); break;
    case WM_SIZE: {
      MRESULT r = WinDefDlgProc(hwnd, msg, mp1, mp2);
      g_host->CheckState(hwnd);
      return r;
    }
    case WM_SETWINDOWPARAMS: {
      MRESULT r = WinDefDlgProc(hwnd, msg, mp1, mp2);
      g_host->CheckText(hwnd);
      return r;
    }
    case WM_DESTROY: {
      MRESULT r = WinDefDlgProc(hwnd, msg, mp1, mp2);
      if (!inst->closed && inst->mode != Mode::Modal && !inst->page) {
        inst->closed = true;
        g_host->Write(LogLine(g_host->Now(), "CLOSE")
                          .Field("win", WinId(inst))
                          .Field("hwnd", hwnd)
                          .Field("result", 0));
      }
      g_host->Unwatch(hwnd);
      return r;
    }
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY Host::WatchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Watch *w = g_host ? g_host->Watched(hwnd) : nullptr;
  if (!w || !w->old) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  PFNWP old = w->old;
  Instance *inst = w->inst;
  bool frame = w->frame;
  uint16_t id = w->id;
  if (IsInput(msg)) LogInput(inst, hwnd, id, msg, mp1, mp2);  // frames and controls
  switch (msg) {
    case WM_ACTIVATE:
      if (frame) LogActivation(inst, hwnd, SHORT1FROMMP(mp1) != 0);
      break;
    case WM_SETFOCUS:
      if (!frame && SHORT1FROMMP(mp2)) LogFocus(inst, hwnd, id);
      break;
    case WM_SYSCOMMAND:
      if (frame) LogCommand(inst, "SYSCOMMAND", mp1, mp2);
      break;
    case WM_DESTROY: {
      MRESULT r = old(hwnd, msg, mp1, mp2);
      if (frame && !inst->closed && !inst->page) {
        inst->closed = true;
        g_host->Write(LogLine(g_host->Now(), "CLOSE")
                          .Field("win", WinId(inst))
                          .Field("hwnd", hwnd)
                          .Field("result", 0));
        if (inst->mode == Mode::Main) g_host->MainClosed();
      }
      g_host->Unwatch(hwnd);
      return r;
    }
  }
  MRESULT r = old(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_SETWINDOWPARAMS: g_host->CheckText(hwnd); break;
    case BM_SETCHECK: g_host->CheckButtons(inst); break;
    case WM_SIZE:
      if (frame) g_host->CheckState(hwnd);
      break;
  }
  return r;
}

MRESULT EXPENTRY Host::TimerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!g_host) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_TIMER: g_host->TimerFired(LONGFROMMP(mp1)); return MRFROMLONG(0);
    case WM_PMAPP_DESTROY: WinDestroyWindow(HWNDFROMMP(mp1)); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pmapp
