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

volatile sig_atomic_t g_stop = 0; // SIGINT, SIGTERM or SIGHUP came: stop everything
void OnStop(int sig)
{
    g_stop = sig;
}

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

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Ends every program that ran on the desktop: they all carry its name in their environment.
void EndDesktopPrograms(const std::string &desk)
{
    std::string entry = "PMDESK=" + desk;
    for (int round = 0; round < 100 && SignalMarked(entry, SIGKILL) > 0; round++)
        usleep(20000);
}

// Reads what the inside part left in the scratch folder into the script's outcome.
void ReadResult(const Job &j, int status, Script &s)
{
    Outcome &o = s.out;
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
            o.end = kind == "exit"      ? End::Exited
                    : kind == "signal"  ? End::Signalled
                    : kind == "timeout" ? End::TimedOut
                                        : End::NotRun;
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
    for (const std::string &note : o.notes)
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
std::string LogTails(const std::string &scratch)
{
    std::string r;
    std::error_code ec;
    std::vector<fs::path> logs;
    for (const fs::directory_entry &e : fs::directory_iterator(scratch, ec))
        if (e.is_regular_file() && e.path().extension() == ".log" && e.file_size(ec) > 0)
            logs.push_back(e.path());
    std::sort(logs.begin(), logs.end());
    for (const fs::path &p : logs) {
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
void KeepEvidence(const std::string &artifacts, const Job &j, const Script &s)
{
    fs::path dest = fs::path(artifacts) / s.name;
    std::error_code ec;
    fs::create_directories(dest, ec);
    for (const fs::directory_entry &e : fs::directory_iterator(j.scratch, ec)) {
        if (!e.is_regular_file() || e.path().filename() == "names")
            continue;
        fs::copy_file(e.path(), dest / e.path().filename(), fs::copy_options::overwrite_existing,
                      ec);
    }
}

std::string Fixed(double v, int digits)
{
    char b[32];
    snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

// One run of the suite: the environment of the scripts, the jobs, the counts, the output.
class Suite {
  public:
    Suite(const Options &o, std::vector<Script> &scripts) : o_(o), scripts_(scripts) {}
    int Run();

  private:
    bool SetUp();
    void Start(size_t i);
    bool Poll(Job &j); // true when the job has ended and is reported
    void Finish(Job &j, int status);
    void Report(const Script &s, const std::vector<ReportCase> &cases);
    void Live();
    void Stop();
    void Summary(double wall);

    const Options &o_;
    std::vector<Script> &scripts_;
    std::string self_, exeDir_, bin_, pmdesk_, tmpRoot_;
    bool haveServer_ = false, tty_ = false;
    double start_ = 0, lastLive_ = 0;
    size_t next_ = 0, done_ = 0;
    int failed_ = 0, passed_ = 0, skipped_ = 0;
    std::vector<Job> running_;
    std::vector<bool> failedScript_;
};

// Finds the programs and sets up the environment every script gets: the package and the
// programs of BIN first, the REXX routines of --macros and then the helper library, the
// sanitizer runtimes when the package is built with them.
bool Suite::SetUp()
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = 0;
    self_ = self;
    exeDir_ = fs::path(self_).parent_path();
    bin_ = o_.bin.empty() ? exeDir_ : o_.bin;
    pmdesk_ = FindProgram("pmdesk", bin_);
    if (pmdesk_.empty() || FindProgram("regina", "").empty()) {
        fprintf(stderr, "kirvrun: %s not found (give the folder of the desktop with --bin)\n",
                pmdesk_.empty() ? "pmdesk" : "regina (Debian package regina-rexx)");
        return false;
    }
    haveServer_ = !FindProgram("kirv", bin_).empty();
    const char *tmpdir = getenv("TMPDIR");
    tmpRoot_ = tmpdir && *tmpdir ? tmpdir : "/tmp";

    std::string lib = bin_;
    if (access((bin_ + "/libkirvext.so").c_str(), R_OK) != 0 &&
        access((bin_ + "/../lib/libkirvext.so").c_str(), R_OK) == 0)
        lib = bin_ + "/../lib";
    const char *oldLd = getenv("LD_LIBRARY_PATH");
    setenv("LD_LIBRARY_PATH", (lib + (oldLd && *oldLd ? ":" + std::string(oldLd) : "")).c_str(), 1);
    const char *oldPath = getenv("PATH");
    setenv("PATH", (bin_ + ":" + (oldPath ? oldPath : "/usr/bin:/bin")).c_str(), 1);
    std::string macros;
    for (const std::string &m : o_.macros)
        macros += fs::absolute(m).string() + ":";
    macros += (fs::path(exeDir_) / ".." / "share" / "kirv" / "rexx").lexically_normal().string();
    setenv("REGINA_MACROS", macros.c_str(), 1);
    setenv("KIRVRUN_TRACE", o_.trace ? "1" : "0", 1);

    std::string preload;
    std::string ldd = FindProgram("ldd", "");
    std::string list = tmpRoot_ + "/kirvrun-ldd." + std::to_string(getpid());
    if (!ldd.empty() && RunTo({ldd, lib + "/libkirvext.so"}, list, 10000) == 0) {
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);) {
            char name[512], path[512];
            if (sscanf(line.c_str(), " %511s => %511s", name, path) == 2 &&
                (strncmp(name, "libasan.so", 10) == 0 || strncmp(name, "libubsan.so", 11) == 0))
                preload += (preload.empty() ? "" : ":") + std::string(path);
        }
    }
    unlink(list.c_str());
    if (!preload.empty()) {
        const char *asan = getenv("ASAN_OPTIONS");
        std::string opts = asan && *asan ? std::string(asan) + ":" : "";
        opts += "detect_leaks=0";
        if (!o_.suppressions.empty())
            opts += ":suppressions=" + fs::absolute(o_.suppressions).string();
        setenv("KIRVRUN_PRELOAD", preload.c_str(), 1);
        setenv("KIRVRUN_ASAN_OPTIONS", opts.c_str(), 1);
    } else {
        unsetenv("KIRVRUN_PRELOAD");
    }
    return true;
}

// Starts script i on a desktop of its own, or reports it at once (skipped, no scratch folder).
void Suite::Start(size_t i)
{
    Script &s = scripts_[i];
    if (s.skipReason.empty() && !s.servers.empty() && !haveServer_)
        s.skipReason = "the server kirv is not built (not found in " + bin_ + ")";
    if (!s.skipReason.empty()) {
        skipped_++;
        done_++;
        Report(s, ReportCases(s, o_.timeoutSec));
        return;
    }
    Job j;
    j.index = i;
    j.desk = "kirvrun-" + std::to_string(getpid()) + "-" + std::to_string(i);
    std::string tmpl = tmpRoot_ + "/kirvrun-" + s.name + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        s.out.notes.push_back("no scratch folder in " + tmpRoot_ + ": " + strerror(errno));
        failed_++;
        done_++;
        failedScript_[i] = true;
        Report(s, ReportCases(s, o_.timeoutSec));
        return;
    }
    j.scratch = buf.data();
    mkdir((j.scratch + "/run").c_str(), 0700);
    close(open((j.scratch + "/names").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    std::vector<std::string> argv{pmdesk_, "--name", j.desk, "--event-log",
                                  j.scratch + "/desktop-events.log"};
    for (const std::string &v : DesktopOptionsOf(s.path, j.scratch)) // "@desktop" of the script
        argv.push_back(v);
    for (const char *v : {"--exec", self_.c_str(), "--inside", j.scratch.c_str()})
        argv.push_back(v);
    argv.push_back(fs::absolute(s.path).lexically_normal().string());
    argv.push_back(bin_);
    argv.push_back(std::to_string(o_.timeoutSec));
    for (const std::string &v : s.servers)
        argv.push_back(v);
    int fd =
        open((j.scratch + "/desktop.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Spawned p =
        Spawn(argv, fd,
              {"DACOMM_RUNTIME_DIR=" + j.scratch + "/run", "DACOMM_NAMES=" + j.scratch + "/names",
               "KIRVRUN_SERVER=" + (s.servers.empty() ? "" : s.servers[0])},
              true);
    if (fd >= 0)
        close(fd);
    j.start = Now();
    s.out.startedAt = time(nullptr);
    j.pid = p.pid;
    if (p.pid < 0)
        s.out.notes.push_back("the desktop could not be started: " + p.error);
    running_.push_back(j);
}

// Checks whether the job's desktop has ended, killing it past the hard limit.
bool Suite::Poll(Job &j)
{
    int status = 0;
    bool ended = j.pid < 0 || WaitFor(j.pid, 0, status);
    if (!ended && Now() - j.start > o_.timeoutSec + kGraceSec) {
        kill(-j.pid, SIGKILL);
        WaitFor(j.pid, -1, status);
        j.killed = ended = true;
    }
    if (ended)
        Finish(j, status);
    return ended;
}

// A desktop has ended: clean up after it, read what became of the script, report it.
void Suite::Finish(Job &j, int status)
{
    Script &s = scripts_[j.index];
    EndDesktopPrograms(j.desk);
    s.out.seconds = Now() - j.start;
    ReadResult(j, status, s);
    std::vector<ReportCase> cases = ReportCases(s, o_.timeoutSec);
    bool ok = Passed(cases);
    (ok ? passed_ : failed_)++;
    if (!ok) {
        failedScript_[j.index] = true;
        s.out.logTails = LogTails(j.scratch);
        if (!o_.artifacts.empty())
            KeepEvidence(o_.artifacts, j, s);
    }
    std::error_code ec;
    fs::remove_all(j.scratch, ec);
    done_++;
    Report(s, cases);
}

// The line of a finished script: PASS, FAIL or SKIP, its time, the first failure.
void Suite::Report(const Script &s, const std::vector<ReportCase> &cases)
{
    if (tty_)
        fputs("\r\033[K", stdout);
    std::string word = !s.skipReason.empty() ? "SKIP" : Passed(cases) ? "PASS" : "FAIL";
    std::string msg;
    for (const ReportCase &c : cases)
        if (c.kind == ReportCase::Failure || c.kind == ReportCase::Error) {
            msg =
                c.name == s.name ? c.message : c.name + (c.message.empty() ? "" : ": " + c.message);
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
}

// The live count on a terminal, at most twice a second unless something changed.
void Suite::Live()
{
    lastLive_ = Now();
    printf("\r\033[K[%zu/%zu done, %zu running, %d failed, %s s]", done_, scripts_.size(),
           running_.size(), failed_, Fixed(Now() - start_, 0).c_str());
    fflush(stdout);
}

// Interrupted: every desktop and everything on it ends, nothing stays behind.
void Suite::Stop()
{
    for (Job &j : running_) {
        int st;
        if (j.pid > 0) {
            kill(-j.pid, SIGKILL);
            WaitFor(j.pid, -1, st);
        }
        EndDesktopPrograms(j.desk);
        std::error_code ec;
        fs::remove_all(j.scratch, ec);
    }
    if (tty_)
        fputs("\r\033[K", stdout);
    fprintf(stderr, "kirvrun: stopped by %s; %zu of %zu scripts had finished\n",
            SignalName(g_stop).c_str(), done_, scripts_.size());
}

// The failures (and with --verbose the passing scripts too), each with its output and the
// ends of its logs, and the closing line.
void Suite::Summary(double wall)
{
    if (tty_)
        fputs("\r\033[K", stdout);
    for (size_t i = 0; i < scripts_.size(); i++) {
        const Script &s = scripts_[i];
        bool failed = failedScript_[i];
        if (!failed && !(o_.verbose && s.skipReason.empty()))
            continue;
        printf("--- %s (%s)\n", s.name.c_str(), failed ? "failed" : "passed");
        for (const ReportCase &c : ReportCases(s, o_.timeoutSec))
            if (c.kind == ReportCase::Failure || c.kind == ReportCase::Error)
                printf("  %s %s: %s\n", c.kind == ReportCase::Error ? "error" : "failure",
                       c.name.c_str(), c.message.c_str());
        std::istringstream out(s.out.output);
        for (std::string line; std::getline(out, line);)
            printf("    %s\n", line.c_str());
        if (failed) {
            fputs(s.out.logTails.c_str(), stdout);
            if (!o_.artifacts.empty())
                printf("  evidence: %s\n", (fs::path(o_.artifacts) / s.name).c_str());
        }
    }
    printf("%d passed, %d failed, %d skipped in %s s (-j %d)\n", passed_, failed_, skipped_,
           Fixed(wall, 1).c_str(), o_.jobs);
    fflush(stdout);
}

int Suite::Run()
{
    if (!SetUp())
        return kExitUsage;
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    tty_ = isatty(1);
    failedScript_.assign(scripts_.size(), false);
    if (!o_.artifacts.empty()) {
        std::error_code ec;
        fs::create_directories(o_.artifacts, ec);
        for (const Script &s : scripts_)
            fs::remove_all(fs::path(o_.artifacts) / s.name, ec);
    }

    start_ = Now();
    while ((next_ < scripts_.size() || !running_.empty()) && !g_stop) {
        while (running_.size() < static_cast<size_t>(o_.jobs) && next_ < scripts_.size())
            Start(next_++);
        bool changed = false;
        for (size_t r = 0; r < running_.size();) {
            if (Poll(running_[r])) {
                running_.erase(running_.begin() + r);
                changed = true;
            } else {
                r++;
            }
        }
        if (tty_ && (changed || Now() - lastLive_ > 0.5))
            Live();
        if (!running_.empty())
            usleep(20000);
    }
    if (g_stop) {
        Stop();
        return 128 + g_stop;
    }
    double wall = Now() - start_;
    Summary(wall);

    int rc = failed_ ? kExitFailed : passed_ == 0 && skipped_ > 0 ? kExitSkipped : kExitPassed;
    if (!o_.junit.empty()) {
        std::string error;
        if (!WriteJUnit(o_.junit, scripts_, o_.timeoutSec, wall, error)) {
            fprintf(stderr, "kirvrun: %s\n", error.c_str());
            if (rc == kExitPassed)
                rc = kExitUsage;
        }
    }
    return rc;
}

} // namespace

int RunSuite(const Options &o, std::vector<Script> &scripts)
{
    return Suite(o, scripts).Run();
}

} // namespace kirvrun
