/*
 * main.cpp: pmshell, the desktop's shell. It joins the desktop named by the environment, takes
 * over the desktop window (so that the desktop window's process is the shell's), shows the
 * desktop folder and keeps the window list, and runs until the desktop goes away.
 *
 *   pmshell        (no arguments; --help and --version only)
 * Exit code 0 when the desktop ended, 1 when it could not join or set up the desktop, 2 bad
 * usage.
 */
#include "shell.h"

#include <getopt.h>

#include <cstdio>
#include <string>

#include "plat.h"

namespace {

const char kHelp[] =
    "usage: pmshell\n"
    "\n"
    "The desktop's shell: pmdesk starts it with every desktop (from beside itself). It owns the\n"
    "desktop window, shows the desktop folder, keeps the window list and answers the lock\n"
    "command, until the desktop goes away. It joins the desktop named by PMDESK.\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "Exit codes: 0 the desktop ended; 1 it could not join or set up the desktop; 2 bad usage.\n";

int Usage(const std::string &what) {
  std::fprintf(stderr, "pmshell: %s\nusage: pmshell\nTry 'pmshell --help'.\n", what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  static const option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, "hV", kOptions, nullptr)) != -1) {
    if (c == 'h') {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (c == 'V') {
      std::printf("pmshell %s\n", KIRV_RELEASE);
      return 0;
    }
    return Usage(std::string("unknown option '") + argv[optind - 1] + "'");
  }
  if (optind < argc) return Usage(std::string("unexpected argument '") + argv[optind] + "'");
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
  if (!plat::ClaimDesktopWindow())
    std::fprintf(stderr, "pmshell: cannot take over the desktop window\n");
  if (!plat::SetBottomMost(folder))
    std::fprintf(stderr, "pmshell: cannot keep the folder at the bottom\n");
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  if (WinIsWindow(hab, folder)) WinDestroyWindow(folder);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
