// suite.cpp: running the scripts of a suite, each on a private desktop of its own, up to -j at
// a time: the scratch folder with a private communications folder, the desktop (pmdesk with
// "kirvrun --inside" as its program), the hard time limit, the clean-up of every program that
// ran on the desktop, the progress lines and the summary, and the evidence of failed scripts
// kept in the artifacts folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kirvrun.h"

namespace fs = std::filesystem;

namespace kirvrun {

namespace {

volatile sig_atomic_t gStop = 0;   // SIGINT, SIGTERM or SIGHUP came: stop everything
void OnStop(int sig) { gStop = sig; }

// Beyond its time-out a script's desktop gets this long to end on its own (the inside part
// takes the evidence and stops the script; the servers may take 10 s to listen, the evidence
// 20 s) before the runner kills it.
constexpr int kGraceSec = 45;

struct Job {
  size_t index = 0;
  int pid = -1;
  std::string desk, scratch;
  double start = 0;
  bool killed = false;
};

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Ends every program that ran on the desktop: they all carry its name in their environment.
void EndDesktopPrograms(const std::string& desk)
{
  std::string entry = "PMDESK=" + desk;
  for (int round = 0; round < 100 && SignalMarked(entry, SIGKILL) > 0; round++)
    usleep(20000);
}

// Reads what the inside part left in the scratch folder into the script's outcome.
void ReadResult(const Job& j, int status, Script& s)
{
  Outcome& o = s.out;
  std::ifstream res(j.scratch + "/result");
  std::vector<double> stamps;
  bool haveResult = false;
  std::string line;
  while (std::getline(res, line)) {
    std::istringstream w(line);
    std::string key, kind;
    w >> key;
    if (key == "end") {
      int code = 0;
      w >> kind >> code;
      haveResult = true;
      o.code = code;
      o.end = kind == "exit" ? End::Exited : kind == "signal" ? End::Signalled
              : kind == "timeout" ? End::TimedOut : End::NotRun;
    } else if (key == "note") {
      o.notes.push_back(line.substr(5));
    } else if (key == "stamp") {
      double t = 0;
      w >> t;
      stamps.push_back(t);
    }
  }
  if (!haveResult) {
    o.end = j.killed ? End::TimedOut : End::NotRun;
    if (!j.killed && j.pid > 0) {
      std::string said = ReadFile(j.scratch + "/desktop.out");
      while (!said.empty() && said.back() == '\n')
        said.pop_back();
      o.notes.push_back("the desktop ended with " + Describe(status) +
                        (said.empty() ? "" : ": " + said));
    }
  }
  o.output = ReadFile(j.scratch + "/output.txt");
  std::string notes;
  for (const std::string& note : o.notes)
    notes += "kirvrun: " + note + "\n";
  size_t at = 0, n = 0;
  while (at < o.output.size()) {
    size_t e = o.output.find('\n', at);
    if (e == std::string::npos)
      e = o.output.size();
    ReadOutputLine(o.output.substr(at, e - at), n < stamps.size() ? stamps[n] : o.seconds, o);
    n++;
    at = e + 1;
  }
  if (!notes.empty())
    o.output += (o.output.empty() || o.output.back() == '\n' ? "" : "\n") + notes;
}

// The last 20 lines of every log in the scratch folder (the servers', the application's,
// the desktop's), for the summary of a failed script.
std::string LogTails(const std::string& scratch)
{
  std::string r;
  std::error_code ec;
  std::vector<fs::path> logs;
  for (const fs::directory_entry& e : fs::directory_iterator(scratch, ec))
    if (e.is_regular_file() && e.path().extension() == ".log" && e.file_size(ec) > 0)
      logs.push_back(e.path());
  std::sort(logs.begin(), logs.end());
  for (const fs::path& p : logs) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(p));
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    r += "  --- " + p.filename().string() + "\n";
    for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); i++)
      r += "    " + lines[i] + "\n";
  }
  return r;
}

// The evidence of a failed script: every file its scratch folder holds.
void KeepEvidence(const std::string& artifacts, const Job& j, const Script& s)
{
  fs::path dest = fs::path(artifacts) / s.name;
  std::error_code ec;
  fs::create_directories(dest, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(j.scratch, ec)) {
    if (!e.is_regular_file() || e.path().filename() == "names")
      continue;
    fs::copy_file(e.path(), dest / e.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
}

std::string Fixed(double v, int digits)
{
  char b[32];
  snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

}  // namespace

int RunSuite(const Options& o, std::vector<Script>& scripts)
{
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return kExitUsage;
  self[n] = 0;
  std::string exeDir = fs::path(self).parent_path();
  std::string bin = o.bin.empty() ? exeDir : o.bin;
  std::string pmdesk = FindProgram("pmdesk", bin);
  if (pmdesk.empty() || FindProgram("regina", "").empty()) {
    fprintf(stderr, "kirvrun: %s not found (give the folder of the desktop with --bin)\n",
            pmdesk.empty() ? "pmdesk" : "regina (Debian package regina-rexx)");
    return kExitUsage;
  }
  bool haveServer = !FindProgram("kirv", bin).empty();

  // The environment every script gets: the package and the programs of BIN first, the REXX
  // routines of --macros and then the helper library, the sanitizer runtimes when the package
  // is built with them.
  std::string lib = bin;
  if (access((bin + "/libkirvext.so").c_str(), R_OK) != 0 &&
      access((bin + "/../lib/libkirvext.so").c_str(), R_OK) == 0)
    lib = bin + "/../lib";
  const char* oldLd = getenv("LD_LIBRARY_PATH");
  setenv("LD_LIBRARY_PATH", (lib + (oldLd && *oldLd ? ":" + std::string(oldLd) : "")).c_str(), 1);
  const char* oldPath = getenv("PATH");
  setenv("PATH", (bin + ":" + (oldPath ? oldPath : "/usr/bin:/bin")).c_str(), 1);
  std::string macros;
  for (const std::string& m : o.macros)
    macros += fs::absolute(m).string() + ":";
  macros += (fs::path(exeDir) / ".." / "share" / "kirv" / "rexx").lexically_normal().string();
  setenv("REGINA_MACROS", macros.c_str(), 1);
  setenv("KIRVRUN_TRACE", o.trace ? "1" : "0", 1);
  std::string preload;
  if (FILE* p = popen(("ldd '" + lib + "/libkirvext.so' 2>/dev/null").c_str(), "r")) {
    char line[1024];
    while (fgets(line, sizeof line, p)) {
      char name[512], path[512];
      if (sscanf(line, " %511s => %511s", name, path) == 2 &&
          (strncmp(name, "libasan.so", 10) == 0 || strncmp(name, "libubsan.so", 11) == 0))
        preload += (preload.empty() ? "" : ":") + std::string(path);
    }
    pclose(p);
  }
  if (!preload.empty()) {
    const char* asan = getenv("ASAN_OPTIONS");
    std::string opts = asan && *asan ? std::string(asan) + ":" : "";
    opts += "detect_leaks=0";
    if (!o.suppressions.empty())
      opts += ":suppressions=" + fs::absolute(o.suppressions).string();
    setenv("KIRVRUN_PRELOAD", preload.c_str(), 1);
    setenv("KIRVRUN_ASAN_OPTIONS", opts.c_str(), 1);
  } else {
    unsetenv("KIRVRUN_PRELOAD");
  }

  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const char* tmpdir = getenv("TMPDIR");
  std::string tmpRoot = tmpdir && *tmpdir ? tmpdir : "/tmp";
  bool tty = isatty(1);
  double suiteStart = Now();
  size_t next = 0, done = 0;
  int failed = 0, passed = 0, skipped = 0;
  std::vector<Job> running;
  std::vector<size_t> failedList;
  double lastLive = 0;

  if (!o.artifacts.empty()) {
    std::error_code ec;
    fs::create_directories(o.artifacts, ec);
    for (const Script& s : scripts)
      fs::remove_all(fs::path(o.artifacts) / s.name, ec);
  }

  auto report = [&](const Script& s, const std::vector<ReportCase>& cases) {
    if (tty)
      fputs("\r\033[K", stdout);
    std::string word = !s.skipReason.empty() ? "SKIP" : Passed(cases) ? "PASS" : "FAIL";
    std::string msg;
    for (const ReportCase& c : cases)
      if (c.kind == ReportCase::Failure || c.kind == ReportCase::Error) {
        msg = c.name == s.name ? c.message : c.name + (c.message.empty() ? "" : ": " + c.message);
        break;
      }
    if (word == "SKIP")
      msg = s.skipReason;
    size_t cut = msg.find('\n');
    if (cut != std::string::npos)
      msg = msg.substr(0, cut) + " ...";
    printf("%s %s (%s s)%s%s\n", word.c_str(), s.name.c_str(), Fixed(s.out.seconds, 2).c_str(),
           msg.empty() ? "" : ": ", msg.c_str());
    fflush(stdout);
  };

  while ((next < scripts.size() || !running.empty()) && !gStop) {
    while (running.size() < static_cast<size_t>(o.jobs) && next < scripts.size()) {
      size_t i = next++;
      Script& s = scripts[i];
      if (s.skipReason.empty() && !s.servers.empty() && !haveServer)
        s.skipReason = "the server kirv is not built (not found in " + bin + ")";
      if (!s.skipReason.empty()) {
        skipped++;
        done++;
        report(s, ReportCases(s, o.timeoutSec));
        continue;
      }
      Job j;
      j.index = i;
      j.desk = "kirvrun-" + std::to_string(getpid()) + "-" + std::to_string(i);
      std::string tmpl = tmpRoot + "/kirvrun-" + s.name + ".XXXXXX";
      std::vector<char> buf(tmpl.begin(), tmpl.end());
      buf.push_back(0);
      if (!mkdtemp(buf.data())) {
        s.out.notes.push_back("no scratch folder in " + tmpRoot + ": " + strerror(errno));
        failed++;
        done++;
        failedList.push_back(i);
        report(s, ReportCases(s, o.timeoutSec));
        continue;
      }
      j.scratch = buf.data();
      mkdir((j.scratch + "/run").c_str(), 0700);
      close(open((j.scratch + "/names").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
      std::vector<std::string> argv{pmdesk, "--name", j.desk, "--event-log",
                                    j.scratch + "/desktop-events.log", "--exec", self, "--inside",
                                    j.scratch, fs::absolute(s.path).lexically_normal().string(),
                                    bin, std::to_string(o.timeoutSec)};
      for (const std::string& v : s.servers)
        argv.push_back(v);
      int fd = open((j.scratch + "/desktop.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                    0644);
      Spawned p = Spawn(argv, fd,
                        {"DACOMM_RUNTIME_DIR=" + j.scratch + "/run",
                         "DACOMM_NAMES=" + j.scratch + "/names",
                         "KIRVRUN_SERVER=" + (s.servers.empty() ? "" : s.servers[0])},
                        true);
      close(fd);
      j.start = Now();
      s.out.startedAt = time(nullptr);
      j.pid = p.pid;
      if (p.pid < 0)
        s.out.notes.push_back("the desktop could not be started: " + p.error);
      running.push_back(j);
    }

    bool changed = false;
    for (size_t r = 0; r < running.size();) {
      Job& j = running[r];
      Script& s = scripts[j.index];
      int status = 0;
      bool ended = j.pid < 0 || WaitFor(j.pid, 0, status);
      if (!ended && Now() - j.start > o.timeoutSec + kGraceSec) {
        kill(-j.pid, SIGKILL);
        WaitFor(j.pid, -1, status);
        j.killed = ended = true;
      }
      if (!ended) {
        r++;
        continue;
      }
      EndDesktopPrograms(j.desk);
      s.out.seconds = Now() - j.start;
      ReadResult(j, status, s);
      std::vector<ReportCase> cases = ReportCases(s, o.timeoutSec);
      bool ok = Passed(cases);
      (ok ? passed : failed)++;
      if (!ok)
        failedList.push_back(j.index);
      if (!ok)
        s.out.logTails = LogTails(j.scratch);
      if (!ok && !o.artifacts.empty())
        KeepEvidence(o.artifacts, j, s);
      std::error_code ec;
      fs::remove_all(j.scratch, ec);
      done++;
      report(s, cases);
      running.erase(running.begin() + r);
      changed = true;
    }
    if (tty && (changed || Now() - lastLive > 0.5)) {
      lastLive = Now();
      printf("\r\033[K[%zu/%zu done, %zu running, %d failed, %s s]", done, scripts.size(),
             running.size(), failed, Fixed(Now() - suiteStart, 0).c_str());
      fflush(stdout);
    }
    if (!running.empty())
      usleep(20000);
  }

  if (gStop) {   // interrupted: nothing may stay behind
    for (Job& j : running) {
      kill(-j.pid, SIGKILL);
      int st;
      WaitFor(j.pid, -1, st);
      EndDesktopPrograms(j.desk);
      std::error_code ec;
      fs::remove_all(j.scratch, ec);
    }
    if (tty)
      fputs("\r\033[K", stdout);
    fprintf(stderr, "kirvrun: stopped by %s; %zu of %zu scripts had finished\n",
            SignalName(gStop).c_str(), done, scripts.size());
    return 128 + gStop;
  }
  if (tty)
    fputs("\r\033[K", stdout);
  double wall = Now() - suiteStart;

  for (size_t i = 0; i < scripts.size(); i++) {
    const Script& s = scripts[i];
    bool isFailed = false;
    for (size_t f : failedList)
      isFailed = isFailed || f == i;
    if (!isFailed && !(o.verbose && s.skipReason.empty()))
      continue;
    printf("--- %s (%s)\n", s.name.c_str(), isFailed ? "failed" : "passed");
    for (const ReportCase& c : ReportCases(s, o.timeoutSec))
      if (c.kind == ReportCase::Failure || c.kind == ReportCase::Error)
        printf("  %s %s: %s\n", c.kind == ReportCase::Error ? "error" : "failure",
               c.name.c_str(), c.message.c_str());
    std::istringstream out(s.out.output);
    std::string line;
    while (std::getline(out, line))
      printf("    %s\n", line.c_str());
    if (isFailed)
      fputs(s.out.logTails.c_str(), stdout);
    if (isFailed && !o.artifacts.empty())
      printf("  evidence: %s\n", (fs::path(o.artifacts) / s.name).c_str());
  }
  printf("%d passed, %d failed, %d skipped in %s s (-j %d)\n", passed, failed, skipped,
         Fixed(wall, 1).c_str(), o.jobs);
  fflush(stdout);

  int rc = failed ? kExitFailed : passed == 0 && skipped > 0 ? kExitSkipped : kExitPassed;
  if (!o.junit.empty()) {
    std::string error;
    if (!WriteJUnit(o.junit, scripts, o.timeoutSec, wall, error)) {
      fprintf(stderr, "kirvrun: %s\n", error.c_str());
      if (rc == kExitPassed)
        rc = kExitUsage;
    }
  }
  return rc;
}

}  // namespace kirvrun
