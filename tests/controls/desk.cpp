/*
 * desk.cpp: the private desktop, programs and window readers of the controls' desktop tests
 * (see desk.h). The desktop is started with the shell, as a desktop normally runs.
 */
#include "desk.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace desk {
namespace {

std::string g_name;
pid_t g_daemon = -1;
HAB g_hab = NULLHANDLE;
HMQ g_hmq = NULLHANDLE;
std::string g_tmp;

pid_t Spawn(const std::vector<std::string> &argv, int readyFd) {
  pid_t parent = getpid();
  pid_t p = fork();
  if (p != 0) {
    if (p > 0) setpgid(p, p);
    return p;
  }
  setpgid(0, 0);
  // Should the test process die without cleaning up, its desktop and programs end with it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  if (readyFd >= 0 && readyFd != 3) {
    dup2(readyFd, 3);
    close(readyFd);
  }
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  std::vector<char *> av;
  for (const auto &a : argv) av.push_back(const_cast<char *>(a.c_str()));
  av.push_back(nullptr);
  execv(av[0], av.data());
  _exit(127);
}

void EndGroup(pid_t pid) {
  if (pid <= 0) return;
  if (kill(-pid, SIGTERM) == 0) {
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(-pid, SIGKILL);
  }
  waitpid(pid, nullptr, 0);
}

class DesktopEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/ctltest.XXXXXX";
    g_tmp = mkdtemp(tmpl) ? tmpl : "/tmp";
    g_name = "ctl" + std::to_string(getpid());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    g_daemon = Spawn({std::string(CTL_BIN_DIR) + "/pmdesk", "--name", g_name, "--ready-fd", "3"}, fds[1]);
    close(fds[1]);
    pollfd pfd{fds[0], POLLIN, 0};
    char c;
    bool ready = poll(&pfd, 1, 10000) == 1 && read(fds[0], &c, 1) == 1;
    close(fds[0]);
    ASSERT_TRUE(ready) << "the desktop did not start";
    setenv("PMDESK", g_name.c_str(), 1);
    g_hab = WinInitialize(0);
    ASSERT_NE(g_hab, NULLHANDLE);
    g_hmq = WinCreateMsgQueue(g_hab, 0);
    ASSERT_NE(g_hmq, NULLHANDLE);
  }
  void TearDown() override {
    if (g_hmq) WinDestroyMsgQueue(g_hmq);
    if (g_hab) WinTerminate(g_hab);
    EndGroup(g_daemon);
    std::error_code ec;
    if (g_tmp != "/tmp") std::filesystem::remove_all(g_tmp, ec);
  }
};

[[maybe_unused]] ::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new DesktopEnv);

int g_probes = 0;

}  // namespace

const std::string &Name() { return g_name; }
pid_t DaemonPid() { return g_daemon; }
HAB Hab() { return g_hab; }

Program::Program(const std::vector<std::string> &argv) : pid_(Spawn(argv, -1)) {}

Program::~Program() {
  if (!reaped_) EndGroup(pid_);
}

void Program::End() {
  if (!reaped_) EndGroup(pid_);
  reaped_ = true;
}

int Program::Wait(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      kill(-pid_, SIGKILL);  // anything the program left in its group
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Probe::Probe(const std::string &scenario)
    : log_(g_tmp + "/probe" + std::to_string(++g_probes) + ".log"),
      prog_({std::string(CTL_BIN_DIR) + "/ctlprobe", log_, scenario}) {}

std::vector<std::string> Probe::Lines() const {
  std::ifstream in(log_);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

bool Probe::WaitLog(const std::string &line, int ms) {
  return WaitUntil([&] {
    for (const auto &l : Lines())
      if (l == line) return true;
    return false;
  }, ms);
}

bool WaitUntil(const std::function<bool()> &cond, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

HWND FindTop(const std::string &title) {
  HWND found = NULLHANDLE;
  HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
  for (HWND h; !found && (h = WinGetNextWindow(e));)
    if (TextOf(h) == title) found = h;
  WinEndEnumWindows(e);
  return found;
}

HWND WaitTop(const std::string &title, int ms) {
  HWND h = NULLHANDLE;
  WaitUntil([&] { return (h = FindTop(title)) != NULLHANDLE; }, ms);
  return h;
}

std::string ClassOf(HWND hwnd) {
  char buf[64] = "";
  WinQueryClassName(hwnd, sizeof buf, buf);
  return buf;
}

std::string TextOf(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  s.resize(static_cast<size_t>(std::max<LONG>(WinQueryWindowText(hwnd, static_cast<LONG>(s.size()), s.data()), 0)));
  return s;
}

SWP PosOf(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

std::vector<std::string> Children(HWND hwnd) {
  std::vector<std::string> out;
  char id[16];
  for (HWND h = WinQueryWindow(hwnd, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    std::snprintf(id, sizeof id, "%04X", WinQueryWindowUShort(h, QWS_ID));
    out.push_back(ClassOf(h) + " " + id + " " + TextOf(h));
  }
  return out;
}

}  // namespace desk
