/*
 * hookhost.cpp: pmhookhost, the process in which the daemon runs system-wide hook procedures
 * (see hookhost.h). It is an ordinary desktop program, so the platform calls a hook makes
 * (WinReleaseHook, DosQueryModuleHandle, semaphores, DosBeep) work as in any program; a
 * WinReleaseHook from inside a hook reaches the daemon before the call's answer does.
 */
#include <dlfcn.h>
#include <link.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bsedos.h"
#include "hookhost.h"
#include "pmwin.h"

using plat::hookhost::HookAnswer;
using plat::hookhost::HookCall;

namespace {

// The load address of a module, loaded on first use and kept.
bool BaseOf(const std::string &path, uintptr_t &base) {
  static std::map<std::string, uintptr_t> bases;
  auto it = bases.find(path);
  if (it != bases.end()) {
    base = it->second;
    return true;
  }
  HMODULE hm = 0;
  char fail[64];
  if (DosLoadModule(fail, sizeof fail, path.c_str(), &hm) != NO_ERROR) return false;
  void *h = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  struct link_map *lm = nullptr;
  if (!h || dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return false;
  dlclose(h);  // DosLoadModule holds it
  base = lm->l_addr;
  bases[path] = base;
  return true;
}

}  // namespace

const char kHelp[] =
    "usage: pmhookhost\n"
    "\n"
    "The process in which a desktop runs its system-wide hook procedures. pmdesk starts it from\n"
    "beside itself with the connection to the daemon as a file descriptor; it is not started by\n"
    "hand.\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "Exit codes: 0 the daemon has gone; 2 bad usage.\n";

int main(int argc, char **argv) {
  if (argc > 1) {
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
      fputs(kHelp, stdout);
      return 0;
    }
    if (strcmp(argv[1], "--version") == 0 || strcmp(argv[1], "-V") == 0) {
      printf("pmhookhost %s\n", KIRV_RELEASE);
      return 0;
    }
    fprintf(stderr,
            "pmhookhost: unexpected argument '%s'\nusage: pmhookhost\nTry 'pmhookhost --help'.\n",
            argv[1]);
    return 2;
  }
  HAB hab = WinInitialize(0);
  for (;;) {
    HookCall c;
    ssize_t n = recv(plat::hookhost::kFd, &c, sizeof c, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n != (ssize_t)sizeof c) return 0;  // the daemon has gone
    c.path[sizeof c.path - 1] = 0;
    HookAnswer a{};
    a.seq = c.seq;
    a.msg = c.msg;
    uintptr_t base = 0;
    if (!BaseOf(c.path, base)) {
      a.err = ERROR_MOD_NOT_FOUND;
    } else if (c.type == HK_JOURNALPLAYBACK) {
      // A fetch is handed the time at which the procedure is called: the daemon's time of the
      // request is older by what the call waited for (this process starting, the module loading).
      if (!c.skip) a.msg.time = WinGetCurrentTime(hab);
      a.passed = a.msg.time;
      auto fn = reinterpret_cast<PFNJOURNALPLAYBACK>(base + c.offset);
      a.result = fn(hab, c.skip ? TRUE : FALSE, &a.msg);
    } else if (c.type == HK_JOURNALRECORD) {
      auto fn = reinterpret_cast<PFNJOURNALRECORD>(base + c.offset);
      fn(hab, &a.msg);
    } else {
      a.err = ERROR_INVALID_FUNCTION;
    }
    if (send(plat::hookhost::kFd, &a, sizeof a, MSG_NOSIGNAL) != (ssize_t)sizeof a) return 0;
  }
}
