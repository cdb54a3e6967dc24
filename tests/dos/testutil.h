/*
 * testutil.h: what the control-program tests share: a private temporary directory, file helpers,
 * the path of the helper program, and waiting for a file or a child process with a time limit,
 * on the shared test harness (platform/testing).
 */
#ifndef DOS_TESTUTIL_H
#define DOS_TESTUTIL_H

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pmtesting.h"

namespace dostest {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with everything in it;
// `path` is its canonical name.
struct TempDir : pmtest::TempDir {
    std::string path = Path().empty() ? std::string() : fs::canonical(Path()).string();
    std::string operator/(const std::string &name) const
    {
        return path + "/" + name;
    }
};

// Keeps the current directory and the named environment variables as they were.
struct SavedState {
    std::string cwd = fs::current_path().string();
    std::map<std::string, std::pair<bool, std::string>> env;
    explicit SavedState(std::vector<std::string> names)
    {
        for (auto &n : names) {
            const char *v = getenv(n.c_str());
            env[n] = {v != nullptr, v ? v : ""};
        }
    }
    ~SavedState()
    {
        if (chdir(cwd.c_str()) != 0) {
        }
        for (auto &[n, v] : env) {
            if (v.first)
                setenv(n.c_str(), v.second.c_str(), 1);
            else
                unsetenv(n.c_str());
        }
    }
};

inline void WriteFile(const std::string &path, const std::string &data, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << data;
    chmod(path.c_str(), mode);
}

using pmtest::ReadFile;

// Waits up to `ms` for a file to exist.
inline bool WaitForFile(const std::string &path, int ms)
{
    return pmtest::WaitUntil([&] { return access(path.c_str(), F_OK) == 0; }, ms);
}

// The lines "key=value" of a helper's record, in order; repeated keys keep every value.
inline std::vector<std::pair<std::string, std::string>> ReadRecord(const std::string &path)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

inline std::string Get(const std::vector<std::pair<std::string, std::string>> &rec,
                       const std::string &key)
{
    for (auto &[k, v] : rec)
        if (k == key)
            return v;
    return "<missing>";
}

inline std::vector<std::string> Args(const std::vector<std::pair<std::string, std::string>> &rec)
{
    std::vector<std::string> out;
    for (auto &[k, v] : rec)
        if (k == "arg")
            out.push_back(v);
    return out;
}

// Runs the helper with arguments and waits for it (killed after `ms`). Returns its exit code,
// or -1 if it was killed or did not end normally.
inline int RunHelper(const std::vector<std::string> &args, int ms = 10000)
{
    std::vector<std::string> argv = {DOS_HELPER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = pmtest::SpawnProgram(argv, "");
    if (pid < 0)
        return -1;
    int code = pmtest::WaitProgram(pid, ms);
    if (code == -1)
        pmtest::EndProgram(pid);
    return code < 0 || code >= 128 ? -1 : code; // killed: by a signal or by the time-out
}

} // namespace dostest

#endif
