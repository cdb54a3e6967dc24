// procstat.h: what the soak and load benchmarks read about processes from /proc: resident
// memory, open descriptors, the daemon of a desktop, and the processes still on a desktop.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

long RssKiB(pid_t pid);                     // VmRSS, -1 when the process is gone
int FdCount(pid_t pid);                     // entries of /proc/PID/fd, -1 when the process is gone
pid_t DaemonOf(const std::string &desktop); // the pmdesk serving --name desktop, or -1
// Processes whose environment names the desktop (PMDESK=desktop), and the daemon itself.
std::vector<pid_t> ProcessesOf(const std::string &desktop);
