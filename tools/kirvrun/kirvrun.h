// kirvrun.h: what the pieces of the suite runner share: the options of a run, a script and
// what became of it, the reading of a script's output into test cases, the JUnit report and
// the part of the runner that runs inside a script's desktop.
#pragma once

#include <string>
#include <vector>

namespace kirvrun {

// Exit codes of kirvrun.
constexpr int kExitPassed = 0;   // every script that ran passed
constexpr int kExitFailed = 1;   // at least one script failed
constexpr int kExitUsage = 2;    // bad options, no scripts, a program that is needed is missing
constexpr int kExitSkipped = 77; // scripts were found but none could run (all skipped)

struct Options {
    int jobs = 0;                    // -j; 0 until the default (the number of cores) is set
    int timeoutSec = 300;            // --timeout, per script
    std::string junit;               // --junit FILE
    std::string artifacts;           // --artifacts DIR
    int shardK = 1, shardN = 1;      // --shard K/N (K counts from 1)
    std::string bin;                 // --bin DIR: pmdesk, kirv, libkirvext.so, pmtree
    std::vector<std::string> macros; // --macros DIR: REXX routines searched before the library
    std::string suppressions;        // --suppressions FILE, for sanitizer builds of the package
    bool trace = false;              // --trace: KIRVRUN_TRACE=1 for the scripts
    bool list = false;               // --list: print the scripts and stop
    bool verbose = false;            // --verbose: the output of passing scripts too
    std::vector<std::string> defaultServers{"KIRV"}; // when a script names none
};

// One test case that a script reported on its standard output.
struct Case {
    std::string name;
    bool ok = true;
    std::string reason; // after "not ok NAME: "
    double seconds = 0; // since the previous case (or the script's start)
};

// How the interpreter ended.
enum class End { Exited, Signalled, TimedOut, NotRun };

struct Outcome {
    End end = End::NotRun;
    int code = 0; // exit code, or signal number
    double seconds = 0;
    long long startedAt = 0; // wall clock (time_t) at the start
    std::vector<Case> cases;
    double lastCaseAt = 0;                // when the last case line came
    int saidPassed = -1, saidFailed = -1; // the closing line "N passed, N failed", if any
    std::vector<std::string> notes;       // what the runner saw besides (a server that died, ...)
    std::string output;                   // the script's standard output and error
    std::string lastFailedLine;           // the last line that starts with "FAILED"/"not ok"
    std::string lastLine;                 // the last line that is not empty
    std::string sanitizer;                // the first report line of a sanitizer, if any
    std::string logTails;                 // of a failed script: the end of each log it left
};

struct Script {
    std::string path;                 // as found
    std::string name;                 // file name without ".rex": the test suite's name
    std::vector<std::string> servers; // connection names to start the server under
    std::string skipReason;           // not empty: not run
    Outcome out;
};

// A case of the report: the reported cases plus the ones the runner adds for the script's end.
struct ReportCase {
    enum Kind { Pass, Failure, Error, Skipped } kind = Pass;
    std::string name;
    std::string message;
    double seconds = 0;
};

// output.cpp
void ReadOutputLine(const std::string &line, double atSec, Outcome &out);
std::vector<ReportCase> ReportCases(const Script &s, int timeoutSec);
bool Passed(const std::vector<ReportCase> &cases);
std::string SignalName(int sig);
std::vector<std::string> ServersOf(const std::string &path, const std::vector<std::string> &dflt);
std::vector<std::string> DesktopOptionsOf(const std::string &path, const std::string &scratch);

// junit.cpp
bool WriteJUnit(const std::string &file, const std::vector<Script> &scripts, int timeoutSec,
                double wallSec, std::string &error);

// proc.cpp: starting and ending processes.
struct Spawned {
    int pid = -1;
    std::string error; // why it could not start
};
// Starts argv[0] (a path) in a process group of its own, standard input from /dev/null,
// standard output and error into outFd (or /dev/null when -1), with the extra environment
// entries ("NAME=VALUE"); parentDeath: the child gets SIGTERM when the runner dies.
Spawned Spawn(const std::vector<std::string> &argv, int outFd, const std::vector<std::string> &env,
              bool parentDeath);
// Waits up to ms (forever when < 0) for pid; true with its wait status when it ended.
bool WaitFor(int pid, int ms, int &status);
// Runs a program to its end, at most ms, output into the file; its wait status or -1.
int RunTo(const std::vector<std::string> &argv, const std::string &outFile, int ms);
// Sends sig to every process of ours whose environment holds exactly the entry; the count.
int SignalMarked(const std::string &entry, int sig);
// The path of a program: in dir when given and there, else on PATH; empty when not found.
std::string FindProgram(const std::string &name, const std::string &dir);
double Now();                     // seconds on the monotonic clock
std::string Describe(int status); // "exit code 3", "killed by SIGSEGV"

// inside.cpp: kirvrun --inside SCRATCH SCRIPT BIN TIMEOUT [SERVER...]
int RunInside(int argc, char **argv);

// suite.cpp
int RunSuite(const Options &o, std::vector<Script> &scripts);

} // namespace kirvrun
