// junit.cpp: the report in JUnit XML as CI systems read it (Jenkins, GitLab, GitHub Actions):
// one <testsuite> per script, one <testcase> per case, <failure> for a wrong answer, <error>
// for a script that crashed or was stopped, <skipped>, and the script's output in
// <system-out>.  The file is written whole to a temporary name and renamed into place.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "kirvrun.h"

namespace kirvrun {

namespace {

// Text made safe for XML 1.0: markup characters escaped, bytes that are not valid UTF-8 taken
// as Latin-1 (the scripts' code pages are close to it), control characters other than tab and
// line ends written as "\xNN" (XML cannot hold them at all).
std::string Xml(const std::string &s, bool attribute)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = s[i];
        if (c >= 0x80) {
            size_t len = c >= 0xF0 && c <= 0xF4  ? 4
                         : c >= 0xE0 && c < 0xF0 ? 3
                         : c >= 0xC2 && c < 0xE0 ? 2
                                                 : 0;
            bool valid = len > 0 && i + len <= s.size();
            for (size_t k = 1; valid && k < len; k++)
                valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
            if (valid) {
                r.append(s, i, len);
                i += len - 1;
            } else {
                r += static_cast<char>(0xC0 | (c >> 6));
                r += static_cast<char>(0x80 | (c & 0x3F));
            }
            continue;
        }
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += attribute ? "&quot;" : "\"";
            break;
        case '\n':
            r += attribute ? "&#10;" : "\n";
            break;
        case '\t':
            r += attribute ? "&#9;" : "\t";
            break;
        case '\r':
            r += "&#13;";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char b[8];
                snprintf(b, sizeof b, "\\x%02X", c);
                r += b;
            } else {
                r += static_cast<char>(c);
            }
        }
    }
    return r;
}

std::string Seconds(double s)
{
    char b[32];
    snprintf(b, sizeof b, "%.3f", s < 0 ? 0 : s);
    return b;
}

} // namespace

bool WriteJUnit(const std::string &file, const std::vector<Script> &scripts, int timeoutSec,
                double wallSec, std::string &error)
{
    char host[256] = "localhost";
    gethostname(host, sizeof host - 1);
    auto stampOf = [](time_t t) {
        char b[32];
        struct tm tm;
        strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S", localtime_r(&t, &tm));
        return std::string(b);
    };
    time_t now = time(nullptr);

    std::string body;
    int tests = 0, failures = 0, errors = 0, skipped = 0;
    for (size_t id = 0; id < scripts.size(); id++) {
        const Script &s = scripts[id];
        std::vector<ReportCase> cases = ReportCases(s, timeoutSec);
        int f = 0, e = 0, k = 0;
        for (const ReportCase &c : cases) {
            f += c.kind == ReportCase::Failure;
            e += c.kind == ReportCase::Error;
            k += c.kind == ReportCase::Skipped;
        }
        tests += cases.size();
        failures += f;
        errors += e;
        skipped += k;
        body += "  <testsuite name=\"" + Xml(s.name, true) + "\" tests=\"" +
                std::to_string(cases.size()) + "\" failures=\"" + std::to_string(f) +
                "\" errors=\"" + std::to_string(e) + "\" skipped=\"" + std::to_string(k) +
                "\" time=\"" + Seconds(s.out.seconds) + "\" timestamp=\"" +
                stampOf(s.out.startedAt ? s.out.startedAt : now) + "\" hostname=\"" +
                Xml(host, true) + "\" id=\"" + std::to_string(id) + "\" file=\"" +
                Xml(s.path, true) + "\">\n";
        for (const ReportCase &c : cases) {
            body += "    <testcase name=\"" + Xml(c.name, true) + "\" classname=\"" +
                    Xml(s.name, true) + "\" time=\"" + Seconds(c.seconds) + "\"";
            switch (c.kind) {
            case ReportCase::Pass:
                body += "/>\n";
                break;
            case ReportCase::Skipped:
                body += ">\n      <skipped message=\"" + Xml(c.message, true) +
                        "\"/>\n    </testcase>\n";
                break;
            case ReportCase::Failure:
            case ReportCase::Error: {
                const char *tag = c.kind == ReportCase::Failure ? "failure" : "error";
                body += std::string(">\n      <") + tag + " message=\"" + Xml(c.message, true) +
                        "\" type=\"" + (c.kind == ReportCase::Failure ? "failure" : "error") +
                        "\">" + Xml(c.message, false) + "</" + tag + ">\n    </testcase>\n";
                break;
            }
            }
        }
        body += "    <system-out>" + Xml(s.out.output, false) + "</system-out>\n  </testsuite>\n";
    }
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kirvrun\" tests=\"" +
        std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
        std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" +
        Seconds(wallSec) + "\" timestamp=\"" + stampOf(now - static_cast<time_t>(wallSec)) +
        "\">\n" + body + "</testsuites>\n";
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc;
        out.close();
        if (!out) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    if (rename(tmp.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + tmp + " to " + file;
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace kirvrun
