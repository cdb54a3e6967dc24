// main.cpp: the desktop daemon's command line. Reads the settings (defaults, then a settings
// file, then options), binds the desktop's name, starts the shell and, once the shell has set
// up the desktop, the program given with --exec inside it, runs the event loop, and on the way
// out ends what it started.
//
//   pmdesk --name NAME [settings...] [--no-shell] [--ready-fd N] [--exec PROGRAM ARGS...]
//   pmdesk --check NAME        exit code 0 when a desktop of that name is running
//   pmdesk --stop NAME         stops that desktop (exit code 0 when it was running)
//   pmdesk --clipboard NAME [TEXT]  prints (or sets) the text on that desktop's clipboard
//   pmdesk --screenshot NAME FILE.png [--window HWND]
//                              writes the screen of that desktop, or where one window is, as PNG
//
// Settings: --screen WxH, --depth 8|16|24, --dblclk MS, --codepage N, --keyboard LAYOUT, --drives MAP
// ("C=/;D=/srv/work"), --lock-password-file FILE, --event-log FILE, --set KEY=VALUE,
// --settings FILE (one KEY=VALUE per line, '#' starts a comment).

#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop.h"
#include "input.h"

namespace {

bool ValidName(const std::string &n) {
  if (n.empty() || n.size() > 40) return false;
  for (char c : n)
    if (!isalnum((unsigned char)c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

int Bind(const std::string &name, bool probeOnly) {
  std::string a = plat::proto::DesktopAddress(name);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  memcpy(sa.sun_path, a.data(), a.size());
  socklen_t len = (socklen_t)(offsetof(sockaddr_un, sun_path) + a.size());
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (probeOnly) {
    int r = connect(fd, (sockaddr *)&sa, len);
    close(fd);
    return r == 0 ? 0 : -1;
  }
  if (bind(fd, (sockaddr *)&sa, len) || listen(fd, 128)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string SelfDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string s(buf);
  size_t k = s.rfind('/');
  return k == std::string::npos ? "." : s.substr(0, k);
}

// Starts a program in its own process group inside the desktop.
pid_t Spawn(const std::vector<std::string> &argv, const std::string &name, const sigset_t &old) {
  pid_t p = fork();
  if (p != 0) return p;
  setpgid(0, 0);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  setenv("PMDESK", name.c_str(), 1);
  std::vector<char *> av;
  for (auto &s : argv) av.push_back(const_cast<char *>(s.c_str()));
  av.push_back(nullptr);
  execvp(av[0], av.data());
  fprintf(stderr, "pmdesk: cannot start %s: %s\n", av[0], strerror(errno));
  _exit(127);
}

struct ExecStart {
  const std::vector<std::string> &argv;
  const std::string &name;
  const sigset_t &old;
};

pid_t StartExec(void *arg) {
  auto *e = static_cast<ExecStart *>(arg);
  return Spawn(e->argv, e->name, e->old);
}

// Asks a running desktop to stop and waits until it has closed the connection.
int StopDesktop(const std::string &name) {
  std::string a = plat::proto::DesktopAddress(name);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  memcpy(sa.sun_path, a.data(), a.size());
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, (sockaddr *)&sa, (socklen_t)(offsetof(sockaddr_un, sun_path) + a.size()))) {
    fprintf(stderr, "pmdesk: no desktop %s\n", name.c_str());
    return 1;
  }
  plat::proto::Hello h{};
  h.h = {plat::proto::HELLO, sizeof h};
  h.kind = plat::proto::kProcess;
  h.pid = (uint32_t)getpid();
  h.tid = (uint32_t)getpid();
  plat::proto::Hdr stop{plat::proto::STOP_DESKTOP, sizeof stop};
  char buf[256];
  alignas(cmsghdr) char cbuf[CMSG_SPACE(4 * sizeof(int))];
  iovec iov{buf, sizeof buf};
  msghdr mh{};
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  mh.msg_control = cbuf;
  mh.msg_controllen = sizeof cbuf;
  bool ok = send(fd, &h, sizeof h, MSG_NOSIGNAL) == (ssize_t)sizeof h &&
            recvmsg(fd, &mh, MSG_CMSG_CLOEXEC) > 0;
  // the hello answer carries the table and the arena; they are not wanted here
  for (cmsghdr *cm = CMSG_FIRSTHDR(&mh); ok && cm; cm = CMSG_NXTHDR(&mh, cm))
    if (cm->cmsg_type == SCM_RIGHTS)
      for (size_t k = 0; k < (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int); k++) close(((int *)CMSG_DATA(cm))[k]);
  ok = ok && send(fd, &stop, sizeof stop, MSG_NOSIGNAL) == (ssize_t)sizeof stop &&
       recv(fd, buf, sizeof buf, 0) > 0;
  while (ok && recv(fd, buf, sizeof buf, 0) > 0) {}
  close(fd);
  return ok ? 0 : 1;
}

// The descriptor of --ready-fd: a decimal number of an open descriptor. -1 when it is not.
int ReadyFd(const char *arg) {
  char *end = nullptr;
  errno = 0;
  long v = strtol(arg, &end, 10);
  if (arg[0] < '0' || arg[0] > '9' || *end != '\0' || errno != 0 || v > INT_MAX) return -1;
  if (fcntl((int)v, F_GETFD) < 0) return -1;
  return (int)v;
}

int Usage() {
  fprintf(stderr,
          "usage: pmdesk --name NAME [--screen WxH] [--depth 8|16|24] [--dblclk MS] [--codepage N] [--keyboard L]\n"
          "              [--drives MAP] [--lock-password-file F] [--event-log F] [--set K=V]\n"
          "              [--settings FILE] [--no-shell] [--ready-fd N] [--exec PROGRAM ARGS...]\n"
          "       pmdesk --check NAME | --stop NAME | --clipboard NAME [TEXT]\n"
          "       pmdesk --screenshot NAME FILE.png [--window HWND]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  pmdesk::Settings s;
  bool shell = true;
  int readyFd = -1;
  std::vector<std::string> exec;
  std::vector<std::pair<std::string, std::string>> opts;   // applied after the settings file
  std::string settingsFile;
  bool named = false;
  static const struct { const char *opt; const char *key; } kOpts[] = {
      {"--screen", "screen"},     {"--depth", "depth"},       {"--dblclk", "dblclk"},
      {"--codepage", "codepage"}, {"--keyboard", "keyboard"},
      {"--drives", "drives"},     {"--lock-password-file", "lockfile"},
      {"--event-log", "eventlog"},
  };
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool hasNext = i + 1 < argc;
    if (a == "--check" && hasNext) {
      return Bind(argv[i + 1], true) == 0 ? 0 : 1;
    } else if (a == "--screenshot" && i + 2 < argc) {
      const char *window = nullptr;
      if (i + 4 < argc && std::string(argv[i + 3]) == "--window") window = argv[i + 4];
      else if (i + 3 < argc) return Usage();
      return pmdesk::Screenshot(argv[i + 1], argv[i + 2], window);
    } else if (a == "--stop" && hasNext) {
      return StopDesktop(argv[i + 1]);
    } else if (a == "--clipboard" && hasNext && i + 3 >= argc) {
      // The clipboard's text: pmclip, from beside pmdesk, does it inside the desktop.
      setenv("PMDESK", argv[i + 1], 1);
      std::string clip = SelfDir() + "/pmclip";
      std::vector<char *> args = {const_cast<char *>(clip.c_str())};
      if (i + 2 < argc) args.push_back(argv[i + 2]);
      args.push_back(nullptr);
      execv(clip.c_str(), args.data());
      perror("pmdesk: pmclip");
      return 3;
    } else if (a == "--name" && hasNext) {
      s.name = argv[++i];
      named = true;
    } else if (a == "--no-shell") {
      shell = false;
    } else if (a == "--ready-fd" && hasNext) {
      readyFd = ReadyFd(argv[++i]);
      if (readyFd < 0) {
        fprintf(stderr, "pmdesk: --ready-fd needs the number of an open descriptor, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (a == "--settings" && hasNext) {
      settingsFile = argv[++i];
    } else if (a == "--set" && hasNext) {
      std::string kv = argv[++i];
      size_t eq = kv.find('=');
      if (eq == std::string::npos) return Usage();
      opts.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--exec" && hasNext) {
      for (int k = i + 1; k < argc; k++) exec.push_back(argv[k]);
      break;
    } else {
      bool found = false;
      for (auto &o : kOpts) {
        if (a == o.opt && hasNext) {
          opts.emplace_back(o.key, argv[++i]);
          found = true;
          break;
        }
      }
      if (!found) return Usage();
    }
  }
  if (!named || !ValidName(s.name)) {
    fprintf(stderr, "pmdesk: --name NAME is needed (letters, digits, '.', '_', '-')\n");
    return 2;
  }
  if (!settingsFile.empty()) {
    std::string text;
    std::string err = pmdesk::ReadSettingsFile(settingsFile, text);
    if (err.empty()) err = pmdesk::ApplySettingsText(s, text);
    if (!err.empty()) { fprintf(stderr, "pmdesk: %s\n", err.c_str()); return 2; }
  }
  for (auto &kv : opts) {
    std::string err = pmdesk::ApplySetting(s, kv.first, kv.second);
    if (!err.empty()) { fprintf(stderr, "pmdesk: %s\n", err.c_str()); return 2; }
  }

  sigset_t mask, old;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGHUP);
  sigaddset(&mask, SIGCHLD);
  sigprocmask(SIG_BLOCK, &mask, &old);
  signal(SIGPIPE, SIG_IGN);
  int sigfd = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);

  int listener = Bind(s.name, false);
  if (listener < 0) {
    fprintf(stderr, "pmdesk: desktop %s is already running (or the name cannot be bound)\n",
            s.name.c_str());
    return 3;
  }
  pmdesk::Desktop d(s);
  std::string err;
  if (!d.Init(err)) {
    fprintf(stderr, "pmdesk: %s\n", err.c_str());
    return 3;
  }
  if (readyFd >= 0) fcntl(readyFd, F_SETFD, FD_CLOEXEC);
  pmdesk::Input input(d, SelfDir() + "/pmhookhost");
  if (!input.Init(err)) {
    fprintf(stderr, "pmdesk: %s\n", err.c_str());
    return 2;
  }
  d.input = &input;

  pid_t shellPid = 0, execPid = 0;
  std::string shellPath = SelfDir() + "/pmshell";
  if (shell && access(shellPath.c_str(), X_OK) == 0) shellPid = Spawn({shellPath}, s.name, old);
  // The program of --exec starts when the desktop is ready (its shell set up).
  ExecStart start{exec, s.name, old};

  int code = 0;
  pmdesk::RunServer(d, listener, sigfd, readyFd, shellPid, exec.empty() ? nullptr : StartExec,
                    &start, execPid, code);
  close(listener);   // programs still connected see the desktop go away
  pmdesk::EndGroup(execPid);
  pmdesk::EndGroup(shellPid);
  return code;
}
