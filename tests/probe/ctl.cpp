/*
 * ctl.cpp: the probe's controls set (probe ctl, see probe.h), that the controls tests start in a
 * private desktop. It builds the windows of one scenario and writes what its windows are told (commands, control
 * notifications, dialog results) to a log file, one line each, so that a test in another
 * process can drive the windows and see the effect.
 *
 *   probe ctl LOGFILE frames   frames for several FCF_ combinations
 *   probe ctl LOGFILE buttons  a modeless dialog with a button of every style and a long static
 *   probe ctl LOGFILE modal    a main window (in the window list) that opens a modal dialog
 *                              (OK / Cancel) with WinDlgBox, again each time it ends
 *   probe ctl LOGFILE leave-queue | leave-exit
 *                              a frame in the window list and a modeless dialog, both left up
 *                              when WM_QUIT comes: the program then destroys its queue and
 *                              waits to be killed, or returns from main with the queue still
 *                              there; the client and the dialog log their WM_DESTROY
 * Each scenario logs "READY" when its windows exist. For every frame of "frames" it logs first
 * "CLIENT title x y cx cy", where the client is when WinCreateStdWindow has returned.
 */
#include "os2.h"
#include "probe.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *g_log;
std::vector<HWND> g_windows;  // top-level windows to destroy before the program ends

void Log(const std::string &line) {
  if (FILE *f = std::fopen(g_log, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---- frames ----

struct FrameCase {
  const char *title;
  ULONG style;
  ULONG fcf;
};

const FrameCase kFrames[] = {
    {"server-like", 0, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION},
    {"standard", WS_VISIBLE, FCF_STANDARD},
    {"scrolling", WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_BORDER | FCF_VERTSCROLL | FCF_HORZSCROLL},
    {"bare", WS_VISIBLE, FCF_TITLEBAR | FCF_DLGBORDER},
};

void Frames() {
  for (const auto &c : kFrames) {
    ULONG fcf = c.fcf;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, c.style, &fcf, "ProbeClient", c.title, 0,
                                    NULLHANDLE, 1, &client);
    if (!frame) Log(std::string("FAILED ") + c.title);
    SWP swp{};
    WinQueryWindowPos(client, &swp);
    Log(std::string("CLIENT ") + c.title + " " + std::to_string(swp.x) + " " + std::to_string(swp.y) +
        " " + std::to_string(swp.cx) + " " + std::to_string(swp.cy));
    g_windows.push_back(frame);
  }
}

// ---- buttons ----

constexpr USHORT kDlgButtons = 200;

MRESULT EXPENTRY LoggingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  char line[64];
  switch (msg) {
    case WM_COMMAND:
      std::snprintf(line, sizeof line, "COMMAND %u %u", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
      Log(line);
      return MRFROMLONG(0);
    case WM_CONTROL:
      std::snprintf(line, sizeof line, "CONTROL %u %u", SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      Log(line);
      return MRFROMLONG(0);
    case WM_HELP:
      std::snprintf(line, sizeof line, "HELP %u %u", SHORT1FROMMP(mp1), SHORT1FROMMP(mp2));
      Log(line);
      return MRFROMLONG(0);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void Buttons() {
  using pm::DlgControl;
  pm::DlgItem d = pm::DlgFrame("Buttons", kDlgButtons, 100, 100, 400, 500, WS_VISIBLE,
                               FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
  const ULONG vis = WS_VISIBLE | WS_TABSTOP;
  struct Row { USHORT id; ULONG style; const char *text; };
  const Row rows[] = {
      {101, BS_PUSHBUTTON, "Push"},
      {102, BS_CHECKBOX, "Check"},
      {103, BS_AUTOCHECKBOX, "AutoCheck"},
      {104, BS_RADIOBUTTON, "Radio"},
      {105, BS_AUTORADIOBUTTON | WS_GROUP, "A1"},
      {106, BS_AUTORADIOBUTTON, "A2"},
      {107, BS_AUTORADIOBUTTON, "A3"},
      {108, BS_AUTORADIOBUTTON | WS_GROUP, "B1"},
      {109, BS_AUTORADIOBUTTON, "B2"},
      {110, BS_3STATE | WS_GROUP, "Three"},
      {111, BS_AUTO3STATE, "AutoThree"},
      {112, BS_USERBUTTON, "User"},
      {113, BS_PUSHBUTTON | WS_DISABLED, "DisabledPush"},
      {114, BS_AUTOCHECKBOX | WS_DISABLED, "DisabledCheck"},
      {115, BS_PUSHBUTTON | BS_HELP, "Help"},
  };
  SHORT y = 460;
  for (const auto &r : rows) {
    d.Add(DlgControl(WC_BUTTON, r.text, r.id, 10, y, 120, 20, vis | r.style));
    y = static_cast<SHORT>(y - 25);
  }
  d.Add(DlgControl(WC_STATIC, std::string(1500, 'x') + "END", 120, 200, 10, 150, 20,
                   WS_VISIBLE | SS_TEXT | DT_LEFT));
  std::vector<BYTE> t = pm::BuildDlgTemplate(d);
  HWND dlg = WinCreateDlg(HWND_DESKTOP, NULLHANDLE, LoggingDlgProc,
                          reinterpret_cast<const DLGTEMPLATE *>(t.data()), nullptr);
  if (!dlg) Log("FAILED buttons");
  g_windows.push_back(dlg);
}

// ---- modal ----

constexpr USHORT kDlgQuestion = 300;
constexpr ULONG WMP_ASK = WM_USER + 1;

MRESULT EXPENTRY MainClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WMP_ASK) {
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    ULONG r = WinDlgBox(HWND_DESKTOP, frame, WinDefDlgProc, NULLHANDLE, kDlgQuestion, nullptr);
    Log("RESULT " + std::to_string(r));
    Log(std::string("MAIN-ENABLED ") + (WinIsWindowEnabled(frame) ? "1" : "0"));
    WinPostMsg(hwnd, WMP_ASK, MPVOID, MPVOID);  // the next round
    return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Modal(HAB hab) {
  pm::DlgItem d = pm::DlgFrame("Question", kDlgQuestion, 200, 200, 240, 120, WS_VISIBLE,
                               FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER);
  d.Add(pm::DlgControl(WC_STATIC, "Really?", 10, 10, 70, 200, 20, WS_VISIBLE | SS_TEXT));
  d.Add(pm::DlgControl(WC_BUTTON, "OK", DID_OK, 10, 10, 80, 24,
                       WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT));
  d.Add(pm::DlgControl(WC_BUTTON, "Cancel", DID_CANCEL, 100, 10, 80, 24,
                       WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
  std::vector<BYTE> t = pm::BuildDlgTemplate(d);
  if (!PlatRegisterDlgTemplate(NULLHANDLE, kDlgQuestion, reinterpret_cast<const DLGTEMPLATE *>(t.data())))
    Log("FAILED register");
  WinRegisterClass(hab, "MainClient", MainClientProc, 0, 0);
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_SHELLPOSITION;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "MainClient", "Main", 0,
                                  NULLHANDLE, 1, &client);
  if (!frame) Log("FAILED main");
  g_windows.push_back(frame);
  WinPostMsg(client, WMP_ASK, MPVOID, MPVOID);
}

// ---- leave ----

// WM_DESTROY of a window still in the window table: "DESTROY what 1".
void LogDestroy(HWND hwnd, const char *what) {
  Log(std::string("DESTROY ") + what + (WinIsWindow(NULLHANDLE, hwnd) ? " 1" : " 0"));
}

MRESULT EXPENTRY LeavingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DESTROY) LogDestroy(hwnd, "client");
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY LeavingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_DESTROY) LogDestroy(hwnd, "dialog");
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void Leave(HAB hab) {
  WinRegisterClass(hab, "LeavingClient", LeavingClientProc, 0, 0);
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST;
  HWND client = NULLHANDLE;
  if (!WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "LeavingClient", "Leaving", 0, NULLHANDLE,
                          1, &client))
    Log("FAILED leaving");
  pm::DlgItem d = pm::DlgFrame("LeavingDlg", 400, 50, 50, 200, 100, WS_VISIBLE, FCF_TITLEBAR | FCF_DLGBORDER);
  d.Add(pm::DlgControl(WC_BUTTON, "OK", DID_OK, 10, 10, 80, 24, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON));
  std::vector<BYTE> t = pm::BuildDlgTemplate(d);
  if (!WinCreateDlg(HWND_DESKTOP, NULLHANDLE, LeavingDlgProc, reinterpret_cast<const DLGTEMPLATE *>(t.data()),
                    nullptr))
    Log("FAILED leaving dialog");
}

}  // namespace

int probe::CtlMain(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: probe ctl LOGFILE frames|buttons|modal|leave-queue|leave-exit\n");
    return 2;
  }
  g_log = argv[1];
  HAB hab;
  HMQ hmq;
  if (!probe::JoinDesktop(hab, hmq)) {
    std::fprintf(stderr, "probe ctl: no desktop\n");
    return 1;
  }
  WinRegisterClass(hab, "ProbeClient", ClientProc, 0, 0);
  std::string scenario = argv[2];
  if (scenario == "frames") Frames();
  else if (scenario == "buttons") Buttons();
  else if (scenario == "modal") Modal(hab);
  else if (scenario == "leave-queue" || scenario == "leave-exit") Leave(hab);
  else return 2;
  Log("READY");
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  Log("QUIT");
  if (scenario == "leave-exit") return 0;  // the queue and its windows go with the program
  if (scenario == "leave-queue") {
    WinDestroyMsgQueue(hmq);
    Log("QUEUE-DESTROYED");
    for (;;) pause();  // until the test ends the program
  }
  for (HWND h : g_windows)
    if (WinIsWindow(hab, h)) WinDestroyWindow(h);
  probe::LeaveDesktop(hab, hmq);
  return 0;
}
