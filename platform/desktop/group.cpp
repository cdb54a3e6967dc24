// group.cpp: ending the process groups the daemon started (the shell's, the --exec program's)
// on its way out. A group gets SIGTERM and a grace of half a second, then SIGKILL. The grace is
// spent waiting on the members themselves (a pidfd each, so a member that is not the daemon's
// child counts too), and ends as soon as the last one is gone: a stop costs what the programs
// take to end, not a polling step.

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "desktop.h"

namespace pmdesk {

namespace {

constexpr int kGraceMs = 500;

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int PidFd(pid_t pid) { return (int)syscall(SYS_pidfd_open, pid, 0); }

// The process group and state of pid from /proc, false when it is gone.
bool GroupOf(pid_t pid, pid_t &pgrp, char &state) {
  char path[64], buf[512];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE *f = fopen(path, "re");
  if (!f) return false;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  const char *p = strrchr(buf, ')');  // the name in parentheses may hold anything
  int ppid = 0, pg = 0;
  if (!p || sscanf(p + 1, " %c %d %d", &state, &ppid, &pg) != 3) return false;
  pgrp = pg;
  return true;
}

// The pidfds to wait on for group pg, into fds; false when no member is left that has not
// ended. While the leader (the daemon's child) is there, only its own: the others got the same
// signal and mostly end with it, and an ended leader makes its pidfd readable at once, to be
// reaped. Afterwards the members that still run are looked up in /proc; ended ones (zombies)
// wait for their new parent to reap them, which is not the daemon's business.
bool MemberFds(pid_t pg, std::vector<int> &fds) {
  pid_t g = 0;
  char state = 0;
  if (GroupOf(pg, g, state) && g == pg) {
    int fd = PidFd(pg);
    if (fd >= 0) fds.push_back(fd);
    return true;
  }
  bool running = false;
  DIR *d = opendir("/proc");
  if (!d) return true;
  while (dirent *e = readdir(d)) {
    char *end = nullptr;
    long pid = strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end) continue;
    if (!GroupOf((pid_t)pid, g, state) || g != pg || state == 'Z') continue;
    running = true;
    int fd = PidFd((pid_t)pid);
    if (fd >= 0) fds.push_back(fd);
  }
  closedir(d);
  return running;
}

// Waits until no process of group pg runs any more (the daemon's children among them reaped),
// at most until the deadline. True when none is left.
bool WaitGroupGone(pid_t pg, int64_t deadline) {
  for (;;) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
    if (kill(-pg, 0) != 0) return true;
    int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    std::vector<int> fds;
    if (!MemberFds(pg, fds)) return true;
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    // A member without a pidfd (it just ended, or none could be opened) is looked at again soon.
    poll(p.data(), p.size(), p.empty() ? 1 : (int)left);
    for (int fd : fds) close(fd);
  }
}

}  // namespace

void EndGroup(pid_t pg) {
  if (pg <= 0) return;
  if (kill(-pg, SIGTERM) != 0) return;
  if (WaitGroupGone(pg, NowMs() + kGraceMs)) return;
  kill(-pg, SIGKILL);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {}
}

}  // namespace pmdesk
