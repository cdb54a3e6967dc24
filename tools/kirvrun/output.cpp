// output.cpp: a script's output read as test cases, and the cases of the report: the ones the
// script printed ("ok NAME", "not ok NAME: reason", the closing line "N passed, N failed") plus
// the ones the runner adds for how the script ended (exit code, signal, time-out).  Also the
// script header that names the servers a script needs.
#include <signal.h>
#include <string.h>

#include <algorithm>
#include <fstream>

#include "kirvrun.h"

namespace kirvrun {

namespace {

std::string Trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Reads digits at s[at...] into n; false when there are none (or too many).
bool Digits(const std::string &s, size_t &at, int &n)
{
    size_t b = at;
    n = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - b < 9)
        n = n * 10 + (s[at++] - '0');
    return at > b && (at == s.size() || s[at] < '0' || s[at] > '9');
}

// The closing line "N passed, N failed" or "N passed, N failed, N skipped".
bool Closing(const std::string &line, int &passed, int &failed)
{
    size_t at = 0;
    int skipped;
    if (!Digits(line, at, passed) || line.compare(at, 9, " passed, ") != 0)
        return false;
    at += 9;
    if (!Digits(line, at, failed) || line.compare(at, 7, " failed") != 0)
        return false;
    at += 7;
    if (at == line.size())
        return true;
    if (line.compare(at, 2, ", ") != 0)
        return false;
    at += 2;
    return Digits(line, at, skipped) && line.compare(at, std::string::npos, " skipped") == 0;
}

} // namespace

void ReadOutputLine(const std::string &raw, double atSec, Outcome &out)
{
    std::string line = Trim(raw);
    if (line.empty())
        return;
    out.lastLine = line;
    auto add = [&](Case c) {
        c.seconds = atSec > out.lastCaseAt ? atSec - out.lastCaseAt : 0;
        out.lastCaseAt = std::max(out.lastCaseAt, atSec);
        out.cases.push_back(std::move(c));
    };
    if (line.rfind("ok ", 0) == 0 && line.size() > 3) {
        add(Case{Trim(line.substr(3)), true, "", 0});
    } else if (line.rfind("not ok ", 0) == 0 && line.size() > 7) {
        std::string rest = line.substr(7);
        size_t colon = rest.find(": ");
        Case c{Trim(rest.substr(0, colon)), false, "", 0};
        if (colon != std::string::npos)
            c.reason = Trim(rest.substr(colon + 2));
        if (c.name.empty())
            c.name = rest;
        add(c);
        out.lastFailedLine = line;
    } else if (int p, f; Closing(line, p, f)) {
        out.saidPassed = p;
        out.saidFailed = f;
    } else if (line.rfind("FAILED", 0) == 0) {
        out.lastFailedLine = line;
    }
    // A sanitizer in the interpreter (a sanitizer build of the package) reports a crash and
    // exits with 1 instead of dying of the signal.
    size_t at;
    if (out.sanitizer.empty() &&
        ((at = line.find("ERROR: AddressSanitizer")) != std::string::npos ||
         (at = line.find("ERROR: LeakSanitizer")) != std::string::npos))
        out.sanitizer = line.substr(at + 7);
    else if (out.sanitizer.empty() && line.find(": runtime error: ") != std::string::npos)
        out.sanitizer = line;
}

std::string SignalName(int sig)
{
    const char *abbrev = sigabbrev_np(sig);
    return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

std::vector<ReportCase> ReportCases(const Script &s, int timeoutSec)
{
    std::vector<ReportCase> r;
    const Outcome &o = s.out;
    if (!s.skipReason.empty()) {
        r.push_back({ReportCase::Skipped, s.name, s.skipReason, 0});
        return r;
    }
    int okLines = 0, notOkLines = 0;
    for (const Case &c : o.cases) {
        r.push_back({c.ok ? ReportCase::Pass : ReportCase::Failure, c.name, c.reason, c.seconds});
        (c.ok ? okLines : notOkLines)++;
    }
    // The closing line stands for cases the script did not list one by one.
    if (o.saidPassed >= 0 && o.cases.empty()) {
        for (int i = 1; i <= o.saidPassed; i++)
            r.push_back({ReportCase::Pass, s.name + " passed case " + std::to_string(i), "", 0});
        for (int i = 1; i <= o.saidFailed; i++)
            r.push_back({ReportCase::Failure, s.name + " failed case " + std::to_string(i),
                         "counted as failed by the closing line of the script", 0});
    } else if (o.saidPassed >= 0 && (o.saidPassed != okLines || o.saidFailed != notOkLines)) {
        r.push_back({ReportCase::Failure, s.name + " closing line",
                     "the closing line says " + std::to_string(o.saidPassed) + " passed, " +
                         std::to_string(o.saidFailed) + " failed; the script reported " +
                         std::to_string(okLines) + " ok, " + std::to_string(notOkLines) + " not ok",
                     0});
    }
    bool anyFailed = notOkLines > 0 || (o.cases.empty() && o.saidFailed > 0);
    double rest = o.seconds;
    for (const ReportCase &c : r)
        rest -= c.seconds;
    if (rest < 0)
        rest = 0;
    std::string notes;
    for (const std::string &n : o.notes)
        notes += "; " + n;
    std::string said = !o.lastFailedLine.empty() ? o.lastFailedLine : o.lastLine;
    // How the script ended: a case named after the script when the end says more than the cases.
    switch (o.end) {
    case End::Exited:
        if (o.code != 0 && !o.sanitizer.empty())
            r.push_back({ReportCase::Error, s.name,
                         "exit code " + std::to_string(o.code) +
                             ", the sanitizer reported: " + o.sanitizer + notes,
                         rest});
        else if (o.code != 0 && !anyFailed)
            r.push_back(
                {ReportCase::Failure, s.name,
                 "exit code " + std::to_string(o.code) + (said.empty() ? "" : ": " + said) + notes,
                 rest});
        else if (r.empty())
            r.push_back({ReportCase::Pass, s.name, "", rest});
        break;
    case End::Signalled:
        r.push_back({ReportCase::Error, s.name,
                     "the interpreter was killed by " + SignalName(o.code) + notes, rest});
        break;
    case End::TimedOut:
        r.push_back({ReportCase::Error, s.name,
                     "did not end within " + std::to_string(timeoutSec) + " s and was stopped" +
                         (said.empty() ? "" : "; last output: " + said) + notes,
                     rest});
        break;
    case End::NotRun:
        r.push_back({ReportCase::Error, s.name,
                     "the script did not run" + (notes.empty() ? std::string() : notes), rest});
        break;
    }
    // What the runner saw besides (a server that died, ...) goes with the first failure.
    if (!notes.empty() && o.end == End::Exited &&
        !(o.code != 0 && (!anyFailed || !o.sanitizer.empty())))
        for (ReportCase &c : r)
            if (c.kind == ReportCase::Failure || c.kind == ReportCase::Error) {
                c.message += notes;
                break;
            }
    return r;
}

bool Passed(const std::vector<ReportCase> &cases)
{
    for (const ReportCase &c : cases)
        if (c.kind == ReportCase::Failure || c.kind == ReportCase::Error)
            return false;
    return true;
}

// The words after `tag` in the first line of the script that has it (up to the end of the line
// or a comment's end); false when no line has it.
static bool HeaderWords(const std::string &path, const std::string &tag,
                        std::vector<std::string> &words)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find(tag);
        if (at == std::string::npos)
            continue;
        std::string rest = line.substr(at + tag.size());
        size_t end = rest.find("*/");
        if (end != std::string::npos)
            rest = rest.substr(0, end);
        words.clear();
        size_t i = 0;
        while (i < rest.size()) {
            size_t b = rest.find_first_not_of(" \t\r", i);
            if (b == std::string::npos)
                break;
            size_t e = rest.find_first_of(" \t\r", b);
            words.push_back(rest.substr(b, e == std::string::npos ? std::string::npos : e - b));
            i = e == std::string::npos ? rest.size() : e;
        }
        return true;
    }
    return false;
}

// The servers of a script: the words after "@servers"; PREFIX*N stands for PREFIX1 ... PREFIXN
// and "none" for no server.  A script without the line gets the default.
std::vector<std::string> ServersOf(const std::string &path, const std::vector<std::string> &dflt)
{
    std::vector<std::string> words, names;
    if (!HeaderWords(path, "@servers", words))
        return dflt;
    for (const std::string &w : words) {
        if (w == "none")
            continue;
        size_t star = w.find('*'), at = star + 1;
        int n;
        if (star != std::string::npos && star > 0 && Digits(w, at, n) && at == w.size()) {
            for (int k = 1; k <= n && k <= 1000; k++)
                names.push_back(w.substr(0, star) + std::to_string(k));
        } else {
            names.push_back(w);
        }
    }
    return names;
}

// Further options of the script's desktop: the words after "@desktop", with "TMP/" at the start
// of a word standing for the script's scratch folder.
std::vector<std::string> DesktopOptionsOf(const std::string &path, const std::string &scratch)
{
    std::vector<std::string> words;
    if (!HeaderWords(path, "@desktop", words))
        return {};
    for (std::string &w : words)
        if (w.compare(0, 4, "TMP/") == 0)
            w = scratch + w.substr(3);
    return words;
}

} // namespace kirvrun
