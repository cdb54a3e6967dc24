/*
 * main.cpp: pmshell, the desktop's shell. It joins the desktop named by the environment, takes
 * over the desktop window (so that the desktop window's process is the shell's), shows the
 * desktop folder and keeps the window list, and runs until the desktop goes away.
 *
 *   pmshell        (no arguments)
 * Exit code 0 when the desktop ended, 1 when it could not join or set up the desktop.
 */
#include "shell.h"

#include <cstdio>

#include "plat.h"

int main(int argc, char **argv) {
  (void)argv;
  if (argc > 1) {
    std::fprintf(stderr, "usage: pmshell\n");
    return 1;
  }
  HAB hab = WinInitialize(0);
  if (!hab) {
    std::fprintf(stderr, "pmshell: cannot join the desktop\n");
    return 1;
  }
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    std::fprintf(stderr, "pmshell: no message queue\n");
    WinTerminate(hab);
    return 1;
  }
  HWND folder = shell::CreateDesktopFolder(hab);
  if (!folder) {
    std::fprintf(stderr, "pmshell: cannot create the desktop folder\n");
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 1;
  }
  // The last steps of the set-up: the desktop reports itself ready once the shell owns the
  // desktop window and the folder is bottom-most (the desktop then keeps it below every other
  // window, whatever programs do with the stacking order).
  if (!plat::ClaimDesktopWindow()) std::fprintf(stderr, "pmshell: cannot take over the desktop window\n");
  if (!plat::SetBottomMost(folder)) std::fprintf(stderr, "pmshell: cannot keep the folder at the bottom\n");
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  if (WinIsWindow(hab, folder)) WinDestroyWindow(folder);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
