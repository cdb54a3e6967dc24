// inside.cpp: the part of kirvrun that runs inside a script's private desktop, started by the
// desktop as its --exec program:
//     kirvrun --inside SCRATCH SCRIPT BIN TIMEOUT [SERVER...]
// It starts the server kirv under each connection name and waits until each listens, runs the
// script under regina with the arguments SCRATCH BIN SCRIPT-FOLDER, keeps its output
// (SCRATCH/output.txt) with the time of every line, stops it at the time-out, and when the
// script failed takes the evidence while the desktop still stands: the window tree
// (SCRATCH/windows.txt, by pmtree) and, where a screenshot program pmshot exists, a PNG
// (SCRATCH/screen.png).  Then it ends the servers and writes SCRATCH/result for the runner:
//     end exit N | end signal N | end timeout 0
//     seconds S
//     note TEXT            (a server that ended badly, a server that never listened, ...)
//     stamp S              (one per line of output.txt: seconds since the script's start)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "kirvrun.h"

namespace kirvrun {

namespace {

struct Server {
  std::string name;
  int pid = -1;
  bool ended = false;
  int status = 0;
};

std::string Env(const char* name)
{
  const char* v = getenv(name);
  return v ? v : "";
}

// Starts the servers and waits (up to 10 s) until every one listens: the communications
// library renames a server's socket into the runtime folder once it listens.
void StartServers(const std::string& scratch, const std::string& bin, std::vector<Server>& servers,
                  std::vector<std::string>& notes)
{
  std::string kirv = FindProgram("kirv", bin);
  for (Server& s : servers) {
    std::string log = scratch + "/kirv-" + s.name + ".log";
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Spawned p = Spawn({kirv, s.name}, fd, {}, true);
    if (fd >= 0)
      close(fd);
    s.pid = p.pid;
    if (p.pid < 0) {
      s.ended = true;
      notes.push_back("the server " + s.name + " could not be started: " + p.error);
    }
  }
  std::string run = Env("DACOMM_RUNTIME_DIR");
  double until = Now() + 10;
  for (Server& s : servers) {
    std::string sock = run + "/" + s.name.substr(0, 8) + ".sock";
    while (!s.ended && access(sock.c_str(), F_OK) != 0) {
      if (WaitFor(s.pid, 0, s.status)) {
        s.ended = true;
        notes.push_back("the server " + s.name + " ended before it listened: " +
                        Describe(s.status));
        break;
      }
      if (Now() > until) {
        notes.push_back("the server " + s.name + " did not listen within 10 s");
        break;
      }
      usleep(5000);
    }
  }
}

// The evidence of a failure, taken while the desktop and its programs still run.
void TakeEvidence(const std::string& scratch, const std::string& bin)
{
  std::string tree = FindProgram("pmtree", bin);
  if (!tree.empty())
    RunTo({tree}, scratch + "/windows.txt", 10000);
  std::string shot = FindProgram("pmshot", bin);
  if (!shot.empty())
    RunTo({shot, scratch + "/screen.png"}, scratch + "/pmshot.log", 10000);
}

}  // namespace

int RunInside(int argc, char** argv)
{
  if (argc < 6) {
    fprintf(stderr, "kirvrun --inside: SCRATCH SCRIPT BIN TIMEOUT [SERVER...] expected\n");
    return 2;
  }
  std::string scratch = argv[2], script = argv[3], bin = argv[4];
  int timeoutSec = atoi(argv[5]);
  std::vector<Server> servers;
  for (int i = 6; i < argc; i++)
    servers.push_back(Server{argv[i]});
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> notes;
  StartServers(scratch, bin, servers, notes);

  std::string dir = script.substr(0, script.find_last_of('/'));
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return 2;
  std::vector<std::string> env;
  std::string preload = Env("KIRVRUN_PRELOAD");
  if (!preload.empty()) {
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back("ASAN_OPTIONS=" + Env("KIRVRUN_ASAN_OPTIONS"));
  }
  std::string regina = FindProgram("regina", "");
  double start = Now();
  Spawned rx = Spawn({regina, script, scratch, bin, dir}, fds[1], env, true);
  close(fds[1]);
  std::ofstream out(scratch + "/output.txt", std::ios::binary);
  std::vector<double> stamps;
  bool partial = false;   // the last line written has no line end yet
  int status = 0;
  bool ended = rx.pid < 0, timedOut = false;
  if (rx.pid < 0)
    notes.push_back("the interpreter could not be started: " + rx.error);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  bool open = true;
  auto drain = [&] {   // what the pipe holds now
    char buf[65536];
    while (open) {
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        open = n < 0 && errno == EAGAIN;
        return;
      }
      out.write(buf, n);
      double t = Now() - start;
      for (ssize_t i = 0; i < n; i++) {
        partial = buf[i] != '\n';
        if (!partial)
          stamps.push_back(t);
      }
    }
  };
  // Until the interpreter ends; output of programs the script left behind is not waited for.
  while (!ended) {
    pollfd p{fds[0], POLLIN, 0};
    if (open)
      poll(&p, 1, 50);
    else
      usleep(50000);
    drain();
    if (WaitFor(rx.pid, 0, status)) {
      ended = true;
    } else if (Now() - start >= timeoutSec) {
      timedOut = true;
      TakeEvidence(scratch, bin);
      kill(-rx.pid, SIGKILL);
      WaitFor(rx.pid, -1, status);
      ended = true;
    }
  }
  drain();
  close(fds[0]);
  if (partial)
    stamps.push_back(Now() - start);
  out.close();
  double seconds = Now() - start;

  // Did the script pass?  The same reading of its output as the runner's.
  Script s;
  s.out.end = timedOut ? End::TimedOut : rx.pid < 0 ? End::NotRun
              : WIFSIGNALED(status) ? End::Signalled : End::Exited;
  s.out.code = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
  {
    std::ifstream in(scratch + "/output.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      ReadOutputLine(line, 0, s.out);
  }
  if (!timedOut && !Passed(ReportCases(s, timeoutSec)))
    TakeEvidence(scratch, bin);

  for (Server& v : servers) {
    if (!v.ended && WaitFor(v.pid, 0, v.status))
      v.ended = true;
    if (v.ended && v.pid > 0 && !(WIFEXITED(v.status) && WEXITSTATUS(v.status) == 0))
      notes.push_back("the server " + v.name + " ended during the script: " +
                      Describe(v.status));
  }
  for (Server& v : servers)
    if (!v.ended)
      kill(-v.pid, SIGTERM);
  for (Server& v : servers)
    if (!v.ended && !WaitFor(v.pid, 2000, v.status)) {
      kill(-v.pid, SIGKILL);
      WaitFor(v.pid, -1, v.status);
    }

  std::ofstream res(scratch + "/result.tmp");
  if (timedOut)
    res << "end timeout 0\n";
  else if (rx.pid < 0)
    res << "end notrun 0\n";
  else if (WIFSIGNALED(status))
    res << "end signal " << WTERMSIG(status) << "\n";
  else
    res << "end exit " << WEXITSTATUS(status) << "\n";
  res << "seconds " << seconds << "\n";
  for (const std::string& n : notes)
    res << "note " << n << "\n";
  for (double t : stamps)
    res << "stamp " << t << "\n";
  res.close();
  rename((scratch + "/result.tmp").c_str(), (scratch + "/result").c_str());
  return s.out.end == End::Exited ? s.out.code : 1;
}

}  // namespace kirvrun
