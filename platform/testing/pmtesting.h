/*
 * pmtesting.h: test support for programs that run on the desktop. A Desktop starts a private
 * desktop daemon under a unique name (so tests run in parallel), starts programs inside it (each
 * in its own process group, with PMDESK naming the desktop), waits for them with a time-out, and
 * on destruction kills everything it started and stops the desktop. Nothing is left running and
 * nothing is left on disk.
 *
 *   pmtest::Desktop desk;                       // or Desktop(Options{...})
 *   ASSERT_TRUE(desk.ok()) << desk.error();
 *   pid_t app = desk.Spawn("pmapp", {"--template", path});
 *   auto probe = desk.SpawnPiped("my_probe");   // talk to it over stdin / stdout
 *   std::string line;
 *   pmtest::ReadLine(probe.out, line, 5000);
 *   EXPECT_EQ(desk.Wait(app, 5000), 0);
 *
 * Helper processes that need no Desktop object (a server started with a desktop name of its
 * own, a program that is expected to fail to join) use the free functions: SpawnProgram starts
 * one in its own process group, WaitProgram waits with a time-out, EndProgram ends its group.
 * Waits are on conditions (WaitUntil, WaitForText), never fixed sleeps.
 */
#ifndef PMTESTING_H
#define PMTESTING_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace pmtest {

// Where the built programs are: $PMTEST_BIN_DIR, else the build's bin directory.
std::string BinDir();

// Reads one line (without its '\n') from fd, waiting at most timeoutMs. False on time-out or end.
bool ReadLine(int fd, std::string &line, int timeoutMs);

// Writes all of text to fd.
bool WriteAll(int fd, const std::string &text);

// Polls cond every 5 ms for at most ms; true as soon as it holds.
bool WaitUntil(const std::function<bool()> &cond, int ms = 5000);

// Starts argv[0] (a path) with argv in a new process group, with PMDESK=desktop when desktop is
// not empty, standard input from /dev/null, standard output and error appended to logFile when
// given, in cwd when given. The program ends with the test process. The pid, -1 on failure.
pid_t SpawnProgram(const std::vector<std::string> &argv, const std::string &desktop,
                   const std::string &logFile = "", const std::string &cwd = "");
// Waits at most timeoutMs for a child to end: its exit code, 128 + signal, or -1 on time-out.
int WaitProgram(pid_t pid, int timeoutMs);
// Ends the process group of pid (TERM, a short grace, KILL) and reaps pid.
void EndProgram(pid_t pid);

// A fresh temporary directory for one test; removed with everything in it by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &Path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reads a whole file ("" when it cannot be read).
std::string ReadFile(const std::string &path);
// Writes a whole file.
bool WriteFile(const std::string &path, const std::string &text);
// How often text occurs in file.
int CountText(const std::string &file, const std::string &text);
// Waits until file holds text (at least `times` times), for at most timeoutMs.
bool WaitForText(const std::string &file, const std::string &text, int timeoutMs, int times = 1);

class Desktop {
 public:
  struct Options {
    std::vector<std::string> args;  // further pmdesk options, e.g. {"--screen", "800x600"}
    bool shell = false;             // start pmshell (when it is built)
    int readyTimeoutMs = 10000;
    std::string name = {};  // the desktop's name; empty: a unique one
  };

  struct Piped {
    pid_t pid = -1;
    int in = -1;   // the program's standard input (we write)
    int out = -1;  // the program's standard output (we read)
  };

  Desktop();
  explicit Desktop(const Options &opt);
  ~Desktop();
  Desktop(const Desktop &) = delete;
  Desktop &operator=(const Desktop &) = delete;

  bool ok() const { return daemon_ > 0; }
  const std::string &error() const { return error_; }
  const std::string &name() const { return name_; }
  pid_t daemonPid() const { return daemon_; }
  const std::string &tempDir() const { return temp_; }  // private, removed at the end

  // Starts a program inside the desktop. A program name without '/' is taken from BinDir()
  // when it exists there, else from PATH. extraEnv holds "NAME=value" entries.
  pid_t Spawn(const std::string &program, const std::vector<std::string> &args = {},
              const std::vector<std::string> &extraEnv = {});
  Piped SpawnPiped(const std::string &program, const std::vector<std::string> &args = {},
                   const std::vector<std::string> &extraEnv = {});

  // Waits for a program started here: its exit code, 128 + signal when it was killed, or -1
  // when it did not end within timeoutMs (it keeps running; the destructor ends it).
  int Wait(pid_t pid, int timeoutMs);
  // Kills a program's process group at once and reaps it.
  void Kill(pid_t pid);
  // The desktop's event log as its daemon wrote it ("ms pid text" lines).
  std::string EventLog() const;
  // Stops the desktop now (programs in it end as their connection goes); idempotent.
  void Stop();

 private:
  pid_t Start(const std::string &program, const std::vector<std::string> &args,
              const std::vector<std::string> &extraEnv, int inFd, int outFd);
  std::string name_, error_, temp_;
  pid_t daemon_ = -1;
  std::vector<pid_t> children_;
  std::vector<int> fds_;
};

}  // namespace pmtest

#endif
