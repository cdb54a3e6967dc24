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

std::string Env(const char *name)
{
    const char *v = getenv(name);
    return v ? v : "";
}

// Starts the servers and waits (up to 10 s) until every one listens: the communications
// library renames a server's socket into the runtime folder once it listens.
void StartServers(const std::string &scratch, const std::string &bin, std::vector<Server> &servers,
                  std::vector<std::string> &notes)
{
    std::string kirv = FindProgram("kirv", bin);
    for (Server &s : servers) {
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
    for (Server &s : servers) {
        std::string sock = run + "/" + s.name.substr(0, 8) + ".sock";
        while (!s.ended && access(sock.c_str(), F_OK) != 0) {
            if (WaitFor(s.pid, 0, s.status)) {
                s.ended = true;
                notes.push_back("the server " + s.name +
                                " ended before it listened: " + Describe(s.status));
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
void TakeEvidence(const std::string &scratch, const std::string &bin)
{
    std::string tree = FindProgram("pmtree", bin);
    if (!tree.empty())
        RunTo({tree}, scratch + "/windows.txt", 10000);
    std::string shot = FindProgram("pmshot", bin);
    if (!shot.empty())
        RunTo({shot, scratch + "/screen.png"}, scratch + "/pmshot.log", 10000);
}

// The interpreter's run: how it ended and when each line of its output came.
struct ScriptRun {
    bool started = false, timedOut = false;
    int status = 0;
    double seconds = 0;
    std::vector<double> stamps; // one per output line, seconds since the start
};

// Runs the script under regina, its output (standard output and error together) into
// SCRATCH/output.txt, until it ends or the time-out; at the time-out the evidence is taken
// before the script's process group is killed.  Output of programs the script left behind is
// not waited for.
ScriptRun RunScript(const std::string &scratch, const std::string &script, const std::string &bin,
                    int timeoutSec, std::vector<std::string> &notes)
{
    ScriptRun r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        notes.push_back(std::string("no pipe for the interpreter: ") + strerror(errno));
        return r;
    }
    std::vector<std::string> env;
    std::string preload = Env("KIRVRUN_PRELOAD");
    if (!preload.empty()) {
        env.push_back("LD_PRELOAD=" + preload);
        env.push_back("ASAN_OPTIONS=" + Env("KIRVRUN_ASAN_OPTIONS"));
    }
    std::string dir = script.substr(0, script.find_last_of('/'));
    double start = Now();
    Spawned rx = Spawn({FindProgram("regina", ""), script, scratch, bin, dir}, fds[1], env, true);
    close(fds[1]);
    r.started = rx.pid > 0;
    if (!r.started) {
        notes.push_back("the interpreter could not be started: " + rx.error);
        close(fds[0]);
        return r;
    }
    std::ofstream out(scratch + "/output.txt", std::ios::binary);
    bool partial = false; // the last line written has no line end yet
    bool open = true;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] { // what the pipe holds now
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
                    r.stamps.push_back(t);
            }
        }
    };
    for (bool ended = false; !ended;) {
        pollfd p{fds[0], POLLIN, 0};
        if (open)
            poll(&p, 1, 50);
        else
            usleep(50000);
        drain();
        if (WaitFor(rx.pid, 0, r.status)) {
            ended = true;
        } else if (Now() - start >= timeoutSec) {
            r.timedOut = ended = true;
            TakeEvidence(scratch, bin);
            kill(-rx.pid, SIGKILL);
            WaitFor(rx.pid, -1, r.status);
        }
    }
    drain();
    close(fds[0]);
    if (partial)
        r.stamps.push_back(Now() - start);
    r.seconds = Now() - start;
    return r;
}

// Notes the servers that ended badly while the script ran, then ends the others.
void StopServers(std::vector<Server> &servers, std::vector<std::string> &notes)
{
    for (Server &v : servers) {
        if (v.ended || !WaitFor(v.pid, 0, v.status))
            continue;
        v.ended = true;
        if (!(WIFEXITED(v.status) && WEXITSTATUS(v.status) == 0))
            notes.push_back("the server " + v.name +
                            " ended during the script: " + Describe(v.status));
    }
    for (Server &v : servers)
        if (!v.ended)
            kill(-v.pid, SIGTERM);
    for (Server &v : servers)
        if (!v.ended && !WaitFor(v.pid, 2000, v.status)) {
            kill(-v.pid, SIGKILL);
            WaitFor(v.pid, -1, v.status);
        }
}

void WriteResult(const std::string &scratch, const ScriptRun &r,
                 const std::vector<std::string> &notes)
{
    std::ofstream res(scratch + "/result.tmp");
    res << std::fixed;
    res.precision(3);
    if (r.timedOut)
        res << "end timeout 0\n";
    else if (!r.started)
        res << "end notrun 0\n";
    else if (WIFSIGNALED(r.status))
        res << "end signal " << WTERMSIG(r.status) << "\n";
    else
        res << "end exit " << WEXITSTATUS(r.status) << "\n";
    res << "seconds " << r.seconds << "\n";
    for (const std::string &n : notes)
        res << "note " << n << "\n";
    for (double t : r.stamps)
        res << "stamp " << t << "\n";
    res.close();
    rename((scratch + "/result.tmp").c_str(), (scratch + "/result").c_str());
}

} // namespace

int RunInside(int argc, char **argv)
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
    ScriptRun r = RunScript(scratch, script, bin, timeoutSec, notes);

    // Did the script pass?  The same reading of its output as the runner's; the evidence of a
    // failure is taken while the servers and the application still run.
    Script s;
    s.out.end = r.timedOut              ? End::TimedOut
                : !r.started            ? End::NotRun
                : WIFSIGNALED(r.status) ? End::Signalled
                                        : End::Exited;
    s.out.code = WIFSIGNALED(r.status) ? WTERMSIG(r.status) : WEXITSTATUS(r.status);
    std::ifstream in(scratch + "/output.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);)
        ReadOutputLine(line, 0, s.out);
    if (!r.timedOut && !Passed(ReportCases(s, timeoutSec)))
        TakeEvidence(scratch, bin);

    StopServers(servers, notes);
    WriteResult(scratch, r, notes);
    return s.out.end == End::Exited ? s.out.code : 1;
}

} // namespace kirvrun
