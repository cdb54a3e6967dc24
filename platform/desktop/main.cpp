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

#include <getopt.h>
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
  if (fd < 0 ||
      connect(fd, (sockaddr *)&sa, (socklen_t)(offsetof(sockaddr_un, sun_path) + a.size()))) {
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
      for (size_t k = 0; k < (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int); k++)
        close(((int *)CMSG_DATA(cm))[k]);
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

const char kHelp[] =
    "usage: pmdesk --name NAME [settings] [--no-shell] [--ready-fd N] [--exec PROGRAM ARGS...]\n"
    "       pmdesk --check NAME | --stop NAME | --clipboard NAME [TEXT]\n"
    "       pmdesk --screenshot NAME FILE.png [--window HWND]\n"
    "\n"
    "The desktop daemon: one headless desktop under NAME, with its shell pmshell (from beside\n"
    "pmdesk). Programs join it through the environment variable PMDESK=NAME; the program of\n"
    "--exec (and everything it starts) runs inside it, and the desktop stops when it ends.\n"
    "\n"
    "Settings (applied in this order: defaults, --settings FILE, the options):\n"
    "  --screen WxH               screen size [1024x768]\n"
    "  --depth 8|16|24            bits per pel [24]\n"
    "  --dblclk MS                double-click time [500]\n"
    "  --codepage N               code page of texts: 850, 437 or 1252 [850]\n"
    "  --keyboard LAYOUT          XKB layout [us]\n"
    "  --drives MAP               drive letters [C=/], e.g. \"C=/;D=/srv/work\"\n"
    "  --lock-password-file FILE  the lock password (see docs/desktop.md)\n"
    "  --event-log FILE           the desktop's event log\n"
    "  --set KEY=VALUE            any setting by its key\n"
    "  --settings FILE            one KEY=VALUE per line, '#' starts a comment\n"
    "Other options:\n"
    "  --no-shell                 do not start pmshell\n"
    "  --ready-fd N               write one byte to file descriptor N when the desktop is ready\n"
    "  --exec PROGRAM ARGS...     run PROGRAM inside the desktop (the rest of the line)\n"
    "  --check NAME               is a desktop of that name running?\n"
    "  --stop NAME                stop that desktop\n"
    "  --clipboard NAME [TEXT]    print (or set) the text on its clipboard\n"
    "  --screenshot NAME FILE     write its screen (or one window's area) as PNG\n"
    "  -h, --help                 this text\n"
    "  -V, --version              the version\n"
    "\n"
    "Exit codes: 0 done (with --exec: the program's exit code, 128+N if signal N ended it);\n"
    "1 --check: not running, --stop: was not running, --screenshot: no such desktop or the file\n"
    "could not be written; 2 bad usage, a bad setting or an unreadable settings file; 3 the\n"
    "desktop could not start (the name is taken or cannot be bound, set-up failed).\n";

const char kUsage[] =
    "usage: pmdesk --name NAME [settings] [--no-shell] [--ready-fd N] [--exec PROGRAM ARGS...]\n"
    "       pmdesk --check NAME | --stop NAME | --clipboard NAME [TEXT]\n"
    "       pmdesk --screenshot NAME FILE.png [--window HWND]\n";

int Usage(const std::string &what) {
  fprintf(stderr, "pmdesk: %s\n%sTry 'pmdesk --help'.\n", what.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  pmdesk::Settings s;
  bool shell = true;
  int readyFd = -1;
  std::vector<std::string> exec;
  std::vector<std::pair<std::string, std::string>> opts;  // applied after the settings file
  std::string settingsFile;
  bool named = false;
  enum {
    kName = 256,
    kNoShell,
    kReadyFd,
    kSettings,
    kSet,
    kExec,
    kCheck,
    kStop,
    kClipboard,
    kScreenshot,
    kWindow,
    kSetting,  // kSetting + k: the k-th of kSettingOpts
  };
  // clang-format off
  static const struct { const char *opt; const char *key; } kSettingOpts[] = {
      {"screen", "screen"},     {"depth", "depth"},       {"dblclk", "dblclk"},
      {"codepage", "codepage"}, {"keyboard", "keyboard"},
      {"drives", "drives"},     {"lock-password-file", "lockfile"},
      {"event-log", "eventlog"},
  };
  // clang-format on
  std::vector<option> longopts = {
      {"name", required_argument, nullptr, kName},
      {"no-shell", no_argument, nullptr, kNoShell},
      {"ready-fd", required_argument, nullptr, kReadyFd},
      {"settings", required_argument, nullptr, kSettings},
      {"set", required_argument, nullptr, kSet},
      {"exec", required_argument, nullptr, kExec},
      {"check", required_argument, nullptr, kCheck},
      {"stop", required_argument, nullptr, kStop},
      {"clipboard", required_argument, nullptr, kClipboard},
      {"screenshot", required_argument, nullptr, kScreenshot},
      {"window", required_argument, nullptr, kWindow},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
  };
  for (size_t k = 0; k < sizeof kSettingOpts / sizeof kSettingOpts[0]; k++)
    longopts.push_back({kSettingOpts[k].opt, required_argument, nullptr, kSetting + (int)k});
  longopts.push_back({nullptr, 0, nullptr, 0});

  int mode = 0;  // kCheck, kStop, kClipboard, kScreenshot, or 0: run a desktop
  std::string modeName;
  const char *window = nullptr;
  opterr = 0;
  int c;
  while (exec.empty() && (c = getopt_long(argc, argv, "+:hV", longopts.data(), nullptr)) != -1) {
    switch (c) {
      case 'h': fputs(kHelp, stdout); return 0;
      case 'V': printf("pmdesk %s\n", KIRV_RELEASE); return 0;
      case kName:
        s.name = optarg;
        named = true;
        break;
      case kNoShell: shell = false; break;
      case kReadyFd:
        readyFd = ReadyFd(optarg);
        if (readyFd < 0)
          return Usage(std::string("--ready-fd needs the number of an open descriptor, not '") +
                       optarg + "'");
        break;
      case kSettings: settingsFile = optarg; break;
      case kSet: {
        std::string kv = optarg;
        size_t eq = kv.find('=');
        if (eq == std::string::npos) return Usage("--set wants KEY=VALUE, not '" + kv + "'");
        opts.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        break;
      }
      case kExec:
        exec.push_back(optarg);
        for (int k = optind; k < argc; k++) exec.push_back(argv[k]);
        optind = argc;
        break;
      case kCheck:
      case kStop:
      case kClipboard:
      case kScreenshot:
        if (mode != 0) return Usage("only one of --check, --stop, --clipboard, --screenshot");
        mode = c;
        modeName = optarg;
        break;
      case kWindow: window = optarg; break;
      case ':': return Usage(std::string(argv[optind - 1]) + " needs a value");
      case '?': return Usage(std::string("unknown option '") + argv[optind - 1] + "'");
      default:
        if (c >= kSetting) opts.emplace_back(kSettingOpts[c - kSetting].key, optarg);
        break;
    }
  }
  std::vector<std::string> rest(argv + optind, argv + argc);
  if (!exec.empty()) rest.clear();
  if (window && mode != kScreenshot) return Usage("--window goes with --screenshot");
  if (!exec.empty() && mode != 0) return Usage("--exec goes with --name");
  switch (mode) {
    case kCheck:
      if (!rest.empty()) return Usage("--check takes one name");
      return Bind(modeName, true) == 0 ? 0 : 1;
    case kStop:
      if (!rest.empty()) return Usage("--stop takes one name");
      return StopDesktop(modeName);
    case kScreenshot:
      // FILE stops the option scan, so a --window after it is read here.
      if (rest.size() == 3 && rest[1] == "--window" && !window)
        window = argv[argc - 1];
      else if (rest.size() != 1)
        return Usage("--screenshot wants NAME FILE.png [--window HWND]");
      return pmdesk::Screenshot(modeName, rest[0], window);
    case kClipboard: {
      if (rest.size() > 1) return Usage("--clipboard takes a name and at most one text");
      // The clipboard's text: pmclip, from beside pmdesk, does it inside the desktop.
      setenv("PMDESK", modeName.c_str(), 1);
      std::string clip = SelfDir() + "/pmclip";
      std::vector<char *> args = {const_cast<char *>(clip.c_str())};
      if (!rest.empty()) args.push_back(const_cast<char *>(rest[0].c_str()));
      args.push_back(nullptr);
      execv(clip.c_str(), args.data());
      perror("pmdesk: pmclip");
      return 3;
    }
    default: break;
  }
  if (!rest.empty())
    return Usage("unexpected argument '" + rest[0] + "' (a program to run goes after --exec)");
  if (!named || !ValidName(s.name)) {
    fprintf(stderr, "pmdesk: --name NAME is needed (letters, digits, '.', '_', '-')\n");
    return 2;
  }
  if (!settingsFile.empty()) {
    std::string text;
    std::string err = pmdesk::ReadSettingsFile(settingsFile, text);
    if (err.empty()) err = pmdesk::ApplySettingsText(s, text);
    if (!err.empty()) {
      fprintf(stderr, "pmdesk: %s\n", err.c_str());
      return 2;
    }
  }
  for (auto &kv : opts) {
    std::string err = pmdesk::ApplySetting(s, kv.first, kv.second);
    if (!err.empty()) {
      fprintf(stderr, "pmdesk: %s\n", err.c_str());
      return 2;
    }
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
  close(listener);  // programs still connected see the desktop go away
  pmdesk::EndGroup(execPid);
  pmdesk::EndGroup(shellPid);
  return code;
}
