// pmtesting.cpp: the private desktop of a test (see pmtesting.h): starting the daemon and
// waiting for its readiness, starting programs in it, waiting for and killing them, and the
// clean-up that leaves nothing behind; the helper processes, temporary directories and file
// waits that the tests share.

#include "pmtesting.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <chrono>
#include <sstream>
#include <thread>

#ifndef PMTESTING_BIN_DIR
#define PMTESTING_BIN_DIR "."
#endif

namespace pmtest {

namespace {

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string UniqueName() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  char buf[64];
  snprintf(buf, sizeof buf, "t%d-%d-%04x", (int)getpid(), counter++, rd() & 0xFFFF);
  return buf;
}

void RemoveTree(const std::string &dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Waits for pid up to timeoutMs; the exit status or -1.
int WaitStatus(pid_t pid, int timeoutMs) {
  int64_t end = NowMs() + timeoutMs;
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (r < 0) return -2;  // not our child, or reaped already
    if (NowMs() >= end) return -1;
    usleep(2000);
  }
}

// What a helper process gets besides its arguments.
struct Launch {
  std::string desktop;           // PMDESK, when not empty
  std::vector<std::string> env;  // further "NAME=value" entries
  int inFd = -1, outFd = -1;     // standard input / output, when given
  int readyFd = -1;              // becomes fd 3 (the daemon's readiness pipe)
  std::string logFile;           // standard output and error appended here, when given
  std::string cwd;
  int deathSignal = SIGKILL;  // sent when the test process ends first
};

// Forks and execs argv in a process group of its own; the pid, or -1.
pid_t LaunchProgram(const std::vector<std::string> &argv, const Launch &l) {
  if (argv.empty()) return -1;
  pid_t p = fork();
  if (p == 0) {
    setpgid(0, 0);
    // A test killed by its runner's time-out never reaches its clean-up; what it started then
    // ends with it.
    prctl(PR_SET_PDEATHSIG, l.deathSignal);
    if (!l.cwd.empty() && chdir(l.cwd.c_str()) != 0) _exit(126);
    int in = l.inFd >= 0 ? l.inFd : open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (in > 2 && in != l.inFd) close(in);
    if (l.outFd >= 0) dup2(l.outFd, 1);
    if (!l.logFile.empty()) {
      int fd = open(l.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
    }
    if (l.readyFd == 3)
      fcntl(3, F_SETFD, 0);
    else if (l.readyFd >= 0)
      dup2(l.readyFd, 3);  // dup2 clears close-on-exec on the copy
    if (!l.desktop.empty()) setenv("PMDESK", l.desktop.c_str(), 1);
    for (auto &e : l.env) putenv(strdup(e.c_str()));
    std::vector<char *> av;
    for (auto &s : argv) av.push_back(const_cast<char *>(s.c_str()));
    av.push_back(nullptr);
    execvp(av[0], av.data());
    _exit(127);
  }
  if (p > 0) setpgid(p, p);
  return p;
}

}  // namespace

std::string BinDir() {
  const char *e = getenv("PMTEST_BIN_DIR");
  return e && *e ? e : PMTESTING_BIN_DIR;
}

bool ReadLine(int fd, std::string &line, int timeoutMs) {
  line.clear();
  int64_t end = NowMs() + timeoutMs;
  for (;;) {
    int left = (int)(end - NowMs());
    if (left < 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char c;
    ssize_t n = read(fd, &c, 1);  // one byte at a time: never read past the line
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

bool WriteAll(int fd, const std::string &text) {
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += (size_t)n;
  }
  return true;
}

Desktop::Desktop() : Desktop(Options{}) {}

Desktop::Desktop(const Options &opt) {
  signal(SIGPIPE, SIG_IGN);
  name_ = opt.name.empty() ? UniqueName() : opt.name;
  const char *tmp = getenv("TMPDIR");
  std::string tpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/pmtest-XXXXXX";
  std::vector<char> t(tpl.begin(), tpl.end());
  t.push_back(0);
  if (!mkdtemp(t.data())) {
    error_ = "cannot make a temporary directory";
    return;
  }
  temp_ = t.data();
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC)) {
    error_ = "pipe failed";
    return;
  }
  std::vector<std::string> args = {BinDir() + "/pmdesk", "--name", name_,
                                   "--ready-fd",         "3",      "--event-log",
                                   temp_ + "/events.log"};
  if (!opt.shell) args.push_back("--no-shell");
  for (auto &a : opt.args) args.push_back(a);
  Launch l;
  l.readyFd = pipefd[1];
  l.deathSignal = SIGTERM;  // the daemon ends the programs of the desktop as it goes
  pid_t p = LaunchProgram(args, l);
  close(pipefd[1]);
  if (p < 0) {
    close(pipefd[0]);
    error_ = "fork failed";
    return;
  }
  std::string line;
  bool ready = ReadLine(pipefd[0], line, opt.readyTimeoutMs) && line == "ready";
  close(pipefd[0]);
  if (!ready) {
    kill(-p, SIGKILL);
    int st = WaitStatus(p, 2000);
    error_ =
        "the desktop did not start (pmdesk in " + BinDir() + ", status " + std::to_string(st) + ")";
    return;
  }
  daemon_ = p;
}

Desktop::~Desktop() {
  for (pid_t c : children_) kill(-c, SIGKILL);
  for (pid_t c : children_) WaitStatus(c, 2000);
  children_.clear();
  Stop();
  for (int fd : fds_) close(fd);
  RemoveTree(temp_);
}

void Desktop::Stop() {
  if (daemon_ <= 0) return;
  kill(daemon_, SIGTERM);
  if (WaitStatus(daemon_, 3000) == -1) {
    kill(-daemon_, SIGKILL);
    WaitStatus(daemon_, 2000);
  }
  daemon_ = -1;
}

pid_t Desktop::Start(const std::string &program, const std::vector<std::string> &args,
                     const std::vector<std::string> &extraEnv, int inFd, int outFd) {
  if (!ok()) return -1;
  std::string path = program;
  if (program.find('/') == std::string::npos) {
    std::string local = BinDir() + "/" + program;
    if (access(local.c_str(), X_OK) == 0) path = local;
  }
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), args.begin(), args.end());
  Launch l;
  l.desktop = name_;
  l.env = extraEnv;
  l.env.push_back("PMTEST_TMP=" + temp_);
  l.inFd = inFd;
  l.outFd = outFd;
  pid_t p = LaunchProgram(argv, l);
  if (p > 0) children_.push_back(p);
  return p;
}

pid_t Desktop::Spawn(const std::string &program, const std::vector<std::string> &args,
                     const std::vector<std::string> &extraEnv) {
  return Start(program, args, extraEnv, -1, -1);
}

Desktop::Piped Desktop::SpawnPiped(const std::string &program, const std::vector<std::string> &args,
                                   const std::vector<std::string> &extraEnv) {
  Piped r;
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC)) return r;
  if (pipe2(out, O_CLOEXEC)) {
    close(in[0]);
    close(in[1]);
    return r;
  }
  r.pid = Start(program, args, extraEnv, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  r.in = in[1];
  r.out = out[0];
  fds_.push_back(r.in);
  fds_.push_back(r.out);
  return r;
}

int Desktop::Wait(pid_t pid, int timeoutMs) {
  int st = WaitStatus(pid, timeoutMs);
  if (st >= 0) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
      if (*it == pid) {
        children_.erase(it);
        break;
      }
    kill(-pid, SIGKILL);  // whatever the program left in its group
  }
  return st < 0 ? -1 : st;
}

void Desktop::Kill(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  Wait(pid, 2000);
}

std::string Desktop::EventLog() const { return ReadFile(temp_ + "/events.log"); }

bool WaitUntil(const std::function<bool()> &cond, int ms) {
  int64_t end = NowMs() + ms;
  for (;;) {
    if (cond()) return true;
    if (NowMs() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

pid_t SpawnProgram(const std::vector<std::string> &argv, const std::string &desktop,
                   const std::string &logFile, const std::string &cwd) {
  Launch l;
  l.desktop = desktop;
  l.logFile = logFile;
  l.cwd = cwd;
  return LaunchProgram(argv, l);
}

int WaitProgram(pid_t pid, int timeoutMs) {
  int st = WaitStatus(pid, timeoutMs);
  return st < 0 ? -1 : st;
}

void EndProgram(pid_t pid) {
  if (pid <= 0) return;
  if (kill(-pid, SIGTERM) == 0) {
    for (int i = 0; i < 100 && kill(-pid, 0) == 0; i++) {
      waitpid(pid, nullptr, WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
  }
  waitpid(pid, nullptr, 0);
}

TempDir::TempDir() {
  std::string tpl = "/tmp/kirvtest.XXXXXX";  // short: session sockets live below it
  if (mkdtemp(tpl.data())) path_ = tpl;
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

int CountText(const std::string &file, const std::string &text) {
  std::string all = ReadFile(file);
  int n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) n++;
  return n;
}

bool WaitForText(const std::string &file, const std::string &text, int timeoutMs, int times) {
  return WaitUntil([&] { return CountText(file, text) >= times; }, timeoutMs);
}

}  // namespace pmtest
